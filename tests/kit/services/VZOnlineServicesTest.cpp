// The requests of the user and leaderboard services against the service emulator: each call's
// method, path and parameters as they arrived (ids in the path as one escaped segment), calls that
// send nothing reporting failure, and the replies read into users and leaderboards.

#include "../core/RequestPathSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/foundation/Device.h"

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace
{

// Counts outcomes so a test can tell one reply from none, from a failure or from a repeated one. A
// delegate is built from the raw pointer, so the test holds its own Ref until the counts have been
// read.
class Callbacks : public platform::Object, public VZCallbackable
{
public:
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<VZPaginatedSeries> s)
    {
        // Stored before the count goes up: tests wait on successes and then read series, so the
        // reverse order could let them see the count while series is still null.
        series = s;
        ++successes;
    }
    void failed(platform::Ref<platform::Object>) { ++failures; }
    platform::Ref<VZPaginatedSeries> series;
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
};

// Runs the services against the emulator that the base fixture provides. Without an emulator SetUp
// returns early with no service started, and since a plain return does not skip the test body,
// each test repeats the m_emulator check.
class OnlineServicesTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (!m_emulator)
            return;
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(authenticate());
        VZOfflineService::initializeService();
        VZUserService::initializeService();
        VZLeaderboardService::initializeService();
        ASSERT_TRUE(VZUserService::sharedInstance());
        ASSERT_TRUE(VZLeaderboardService::sharedInstance());
    }
    void TearDown() override
    {
        // Stops the services in the reverse of their starting order, and before the base fixture
        // takes down what they were started on.
        VZLeaderboardService::shutdownService();
        VZUserService::shutdownService();
        VZOfflineService::shutdownService();
        RequestPathTest::TearDown();
    }
    // Puts the session in one of two states, with player 4242 as the local user in both. Tests
    // rely on that id: it is the owner of the score in the leaderboard reply and the user that
    // getUser answers while offline.
    static void setOnline(bool online)
    {
        auto user = platform::make<VZUser>();
        user->setResourceId(std::string("4242"));
        if (online)
        {
            // The bootstrap gets empty delegates and is not waited for; the login is reported
            // directly by the next call.
            VadoZidor::doBootstrapAsUserId(std::string("4242"), VZDelegate(), VZDelegate());
            VadoZidor::sharedInstance()->sessionDidLoginUser(user, nullptr);
        }
        else
        {
            VadoZidor::sharedInstance()->sessionFailureWithException(false);
        }
        VadoZidor::setLocalUser(user);
    }

    // The last request of the emulator's log: "METHOD path name=value&..." (path as sent, without
    // the base; OAuth and client-information parameters left out).
    std::string lastRequest() const
    {
        // Rebuilds one log entry as text. The first character of the path is cut, and the four
        // parts are joined by single spaces, so a request without parameters shows two spaces
        // before the status: "GET", "users/77/", "" and 200 give "GET users/77/  200". Parameter
        // values are printed as logged, with no escaping added, which is why a name reads "Ann &
        // Bo". An empty log makes the script fail, and the exit code check reports it.
        bdtest::ChildProcess python({"/usr/bin/python3", "-c",
                                     "import json, sys\n"
                                     "lines = open(sys.argv[1], encoding='utf-8').read().splitlines()\n"
                                     "e = json.loads(lines[-1])\n"
                                     "p = [n + '=' + v for n, v in e.get('params', [])\n"
                                     "     if not n.startswith(('oauth_', 'info_')) and n != 'session_id']\n"
                                     "print(e['method'] + ' ' + e['path'][1:] + ' ' + '&'.join(p) + ' ' +\n"
                                     "      str(e.get('status')))\n",
                                     m_dir.file("requests.log")});
        // Output is drained before wait(), so the child cannot block on a full pipe while the test
        // waits for it to end.
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    std::size_t requestCount() const { return loggedRequests(".xml").size() + loggedRequests("/").size(); }
};

// One call with the log text it must produce. A null expected value marks a request whose text
// depends on the machine, and the loop then compares just its beginning.
struct RequestCase
{
    const char* name;
    std::function<platform::Ref<VZRequestHandle>(const VZDelegate&, const VZDelegate&)> call;
    const char* expected; // "METHOD path parameters status"
};

TEST_F(OnlineServicesTest, EachCallSendsItsRequest)
{
    if (!m_emulator)
        return;
    setOnline(true);
    // The hostile id "../x?y=1#z" must arrive as "..%2Fx%3Fy%3D1%23z": slash, question mark,
    // equals sign and hash are escaped, so none of them can start a new segment, a query or a
    // fragment, while the dots stay as they are. An absent id becomes @me in the path. A location
    // that is not shared still sends its POST, but with neither coordinates nor the allowed flag.
    const std::vector<RequestCase> cases = {
        {"a user", [](auto& s, auto& f) { return VZUserService::getUser("77", s, f); }, "GET users/77/  200"},
        {"an id that would leave its segment",
         [](auto& s, auto& f) { return VZUserService::getUser("../x?y=1#z", s, f); },
         "GET users/..%2Fx%3Fy%3D1%23z/  200"},
        {"an id with a slash and a space",
         [](auto& s, auto& f) { return VZUserService::getEmailForUser(std::string("a/b c"), s, f); },
         "GET http_basic_credentials/a%2Fb%20c.xml  200"},
        {"the e-mail of the player",
         [](auto& s, auto& f) { return VZUserService::getEmailForUser(std::nullopt, s, f); },
         "GET http_basic_credentials/@me.xml  200"},
        {"a location the player shares",
         [](auto& s, auto& f)
         { return VZUserService::setUserLocation(std::nullopt, 51.5, -0.25, true, s, f); },
         "POST users/@me/set_location.xml lat=51.5&lng=-0.25&allowed=1 200"},
        {"a location the player does not share",
         [](auto& s, auto& f)
         { return VZUserService::setUserLocation(std::string("9"), 51.5, -0.25, false, s, f); },
         "POST users/9/set_location.xml  200"},
        {"players by name",
         [](auto& s, auto& f) { return VZUserService::findUsersByName("Ann & Bo", 2, s, f); },
         "GET users.xml name=Ann & Bo&page=2 200"},
        {"players of this device",
         [](auto& s, auto& f) { return VZUserService::findUsersForLocalDevice(s, f); }, nullptr},
        {"leaderboards of the game", [](auto& s, auto& f) { return VZLeaderboardService::getIndex(s, f); },
         "GET client_applications/@me/leaderboards.xml  200"},
        {"leaderboards compared with a player",
         [](auto& s, auto& f) { return VZLeaderboardService::getLeaderboardsComparisonWithUser("31", s, f); },
         "GET client_applications/@me/leaderboards.xml compared_user_id=31 200"},
        {"leaderboards of another game",
         [](auto& s, auto& f) {
             // The given application id takes the place of @me and is escaped like a user id. The
             // empty optional is the player to compare with, so no compared_user_id is sent.
             return VZLeaderboardService::getLeaderboardsForApplication(std::string("7?x"), std::nullopt, s,
                                                                        f);
         },
         "GET client_applications/7%3Fx/leaderboards.xml  200"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case starts both counts at zero, so a reply to an earlier case
        // cannot satisfy this wait.
        auto callbacks = platform::make<Callbacks>();
        auto handle = c.call(VZDelegate(callbacks.get(), &Callbacks::succeeded),
                             VZDelegate(callbacks.get(), &Callbacks::failed));
        ASSERT_TRUE(handle);
        // Waiting for either outcome lets a failed request end the wait at once; the check that
        // follows then tells the two apart. The log is read after this point, when the request has
        // been answered.
        ASSERT_TRUE(waitUntil([&] { return callbacks->successes + callbacks->failures > 0; }));
        EXPECT_EQ(callbacks->successes, 1);
        const std::string got = lastRequest();
        if (c.expected)
            EXPECT_EQ(got, c.expected);
        else
            EXPECT_EQ(got.rfind("GET users/for_device.xml udid=", 0), 0u) << got;
    }
}

TEST_F(OnlineServicesTest, AnAccountLeavesTheDeviceByASignedPostNeverAGet)
{
    if (!m_emulator)
        return;
    setOnline(true);
    // Read at run time because the identifier belongs to the device running the test. The expected
    // texts are built from it, so unlike the table above this one can compare the whole listing
    // request.
    const std::string udid = platform::Device::currentDevice()->uniqueIdentifier();
    struct Case
    {
        const char* name;
        std::function<platform::Ref<VZRequestHandle>(const VZDelegate&, const VZDelegate&)> call;
        // Needed because one case must fail: the removal sent as a GET is answered with 404.
        bool succeeds;
        std::string expected;
    } cases[] = {
        {"the removal", [](auto& s, auto& f) { return VZUserService::removeUserFromDevice("77", s, f); },
         true, "POST users/remove_from_device.xml user_id=77&udid=" + udid + " 200"},
        {"the listing", [](auto& s, auto& f) { return VZUserService::findUsersForLocalDevice(s, f); }, true,
         "GET users/for_device.xml udid=" + udid + " 200"},
        // The emulator, like the service it stands for, takes the removal as POST or DELETE only.
        {"a removal as a GET",
         [](auto& s, auto& f)
         {
             // Bypasses removeUserFromDevice to send the same path with another method. The two
             // spaces in the expected text mean that the log entry for this GET lists no
             // parameters.
             VZHttpNestedQueryStringWriter p;
             p.io("user_id", std::string("77"));
             return VZUserService::sharedInstance()->getAction("users/remove_from_device.xml", &p, s, f, 0,
                                                               nullptr);
         },
         false, "GET users/remove_from_device.xml  404"},
        {"a removal as a DELETE",
         [](auto& s, auto& f)
         {
             // The parameters are written by hand here, so the expected text has user_id alone,
             // without the udid that removeUserFromDevice adds.
             VZHttpNestedQueryStringWriter p;
             p.io("user_id", std::string("77"));
             return VZUserService::sharedInstance()->deleteAction("users/remove_from_device.xml", &p, s, f, 0,
                                                                  nullptr);
         },
         true, "DELETE users/remove_from_device.xml user_id=77 200"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto callbacks = platform::make<Callbacks>();
        ASSERT_TRUE(c.call(VZDelegate(callbacks.get(), &Callbacks::succeeded),
                           VZDelegate(callbacks.get(), &Callbacks::failed)));
        ASSERT_TRUE(waitUntil([&] { return callbacks->successes + callbacks->failures > 0; }));
        // When a failure is expected, zero successes after the wait means that the failure
        // callback is what ended it.
        EXPECT_EQ(callbacks->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(lastRequest(), c.expected);
    }
}

// Escaping leaves dots unchanged, so an id of "." or ".." would still act as a step in the path.
// Such ids are refused before sending, and the caller learns it in two ways: a null handle and a
// call to the failure delegate.
TEST_F(OnlineServicesTest, CallsThatSendNothingReportFailure)
{
    if (!m_emulator)
        return;
    setOnline(true);
    const std::vector<std::pair<
        const char*, std::function<platform::Ref<VZRequestHandle>(const VZDelegate&, const VZDelegate&)>>>
        cases = {
            {"..", [](auto& s, auto& f) { return VZUserService::getUser("..", s, f); }},
            {".", [](auto& s, auto& f) { return VZUserService::getEmailForUser(std::string("."), s, f); }},
            {"location of ..", [](auto& s, auto& f)
             { return VZUserService::setUserLocation(std::string(".."), 1, 2, true, s, f); }},
            {"leaderboards of ..",
             [](auto& s, auto& f) {
                 return VZLeaderboardService::getLeaderboardsForApplication(std::string(".."), std::nullopt,
                                                                            s, f);
             }},
        };
    // Baseline for both size checks in this test, the one after the refused ids and the one after
    // the services are stopped.
    const auto before = loggedRequests("").size();
    for (const auto& [name, call] : cases)
    {
        SCOPED_TRACE(name);
        auto callbacks = platform::make<Callbacks>();
        EXPECT_FALSE(call(VZDelegate(callbacks.get(), &Callbacks::succeeded),
                          VZDelegate(callbacks.get(), &Callbacks::failed)));
        // Waits for the failure alone, so a call that wrongly succeeded would let the wait run out
        // and fail here.
        ASSERT_TRUE(waitUntil([&] { return callbacks->failures > 0; }));
        EXPECT_EQ(callbacks->successes, 0);
    }
    EXPECT_EQ(loggedRequests("").size(), before) << "nothing was sent";

    // Online, with the services not started.
    VZUserService::shutdownService();
    VZLeaderboardService::shutdownService();
    auto user = platform::make<Callbacks>();
    EXPECT_FALSE(VZUserService::getUser("77", VZDelegate(user.get(), &Callbacks::succeeded),
                                        VZDelegate(user.get(), &Callbacks::failed)));
    auto boards = platform::make<Callbacks>();
    EXPECT_FALSE(VZLeaderboardService::getIndex(VZDelegate(boards.get(), &Callbacks::succeeded),
                                                VZDelegate(boards.get(), &Callbacks::failed)));
    // Read with no wait, unlike the refused ids above: with the service stopped, the failure has
    // to be delivered before the call returns.
    EXPECT_EQ(user->failures + boards->failures, 2);
    EXPECT_EQ(user->successes + boards->successes, 0);
    EXPECT_EQ(loggedRequests("").size(), before) << "nothing was sent";
}

TEST_F(OnlineServicesTest, RepliesAreReadIntoLeaderboardsAndUsers)
{
    if (!m_emulator)
        return;
    setOnline(true);
    auto boards = platform::make<Callbacks>();
    ASSERT_TRUE(VZLeaderboardService::getIndex(VZDelegate(boards.get(), &Callbacks::succeeded),
                                               VZDelegate(boards.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitUntil([&] { return boards->successes + boards->failures > 0; }));
    ASSERT_TRUE(boards->series);
    // Fatal on a wrong count, because the next lines index both entries.
    ASSERT_EQ(boards->series->objects().size(), 2u);
    auto first = platform::ref_cast<VZLeaderboard>(boards->series->objects()[0]);
    auto second = platform::ref_cast<VZLeaderboard>(boards->series->objects()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->leaderboardId(), "11");
    EXPECT_EQ(first->name(), "Deepest Dive");
    EXPECT_TRUE(first->descendingScoreOrder());
    ASSERT_TRUE(first->currentUserScore());
    // Nine billion does not fit in 32 bits, whose unsigned maximum is 4294967295, so a score cut
    // to an int anywhere on the way would show up here.
    EXPECT_EQ(first->currentUserScore()->score(), 9000000000LL);
    EXPECT_EQ(first->currentUserScore()->rank(), 3);
    EXPECT_EQ(first->currentUserScore()->displayText(), "9000000000") << "an empty text answers the score";
    ASSERT_TRUE(first->currentUserScore()->user());
    EXPECT_EQ(first->currentUserScore()->user()->resourceId(), "4242");
    EXPECT_FALSE(first->isComparison());
    EXPECT_FALSE(second->descendingScoreOrder());
    // A board on which the player has no score answers null, so code that reads currentUserScore()
    // must check it first.
    EXPECT_FALSE(second->currentUserScore());

    auto users = platform::make<Callbacks>();
    // An id other than the local user's 4242, which getUser can answer without a request, as the
    // offline test shows.
    ASSERT_TRUE(VZUserService::getUser("4243", VZDelegate(users.get(), &Callbacks::succeeded),
                                       VZDelegate(users.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitUntil([&] { return users->successes + users->failures > 0; }));
    ASSERT_TRUE(users->series);
    ASSERT_EQ(users->series->objects().size(), 1u);
    auto user = platform::ref_cast<VZUser>(users->series->objects()[0]);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name(), "Emulated Player");

    // The e-mail lookup answers the player's login as the service knows it.
    auto email = platform::make<Callbacks>();
    ASSERT_TRUE(VZUserService::getEmailForUser(std::nullopt, VZDelegate(email.get(), &Callbacks::succeeded),
                                               VZDelegate(email.get(), &Callbacks::failed)));
    ASSERT_TRUE(waitUntil([&] { return email->successes + email->failures > 0; }));
    ASSERT_TRUE(email->series);
    ASSERT_EQ(email->series->objects().size(), 1u);
    auto login = platform::ref_cast<VZHttpBasicCredential>(email->series->objects()[0]);
    ASSERT_TRUE(login);
    // The credential has an id of its own, 31, separate from userId, which names the player it
    // belongs to.
    EXPECT_EQ(login->resourceId(), "31");
    EXPECT_EQ(login->userId, "4242");
    EXPECT_EQ(login->email, "player@example.org");
    EXPECT_TRUE(login->verified);
    EXPECT_EQ(login->lastLoginAt, "2010-06-01T00:00:00Z");
}

TEST_F(OnlineServicesTest, TheLocalUserAndOfflineAnswersSendNothing)
{
    if (!m_emulator)
        return;
    // Offline, yet setOnline still sets 4242 as the local user, which the first lookup below
    // depends on.
    setOnline(false);
    // One board for every application version.
    auto board = platform::make<VZLeaderboard_Sync>();
    board->setResourceId("1");
    board->setName("Board 1");
    board->setActive("true");
    board->setVisible("true");
    board->setStartVersion("0000.00.00");
    board->setEndVersion("9999.99.99");
    // Supplies the list that getIndex must answer from while offline; the single board given here
    // is the one entry expected at the end.
    VZLeaderboardService::synchLeaderboardsList({board}, {}, std::nullopt, false);
    // Makes 55 known on the device. Id 56 is left out on purpose, so that its lookup has nothing
    // to find.
    VZUserService::createLocalUser("55", "Stored Player", "");
    const auto before = loggedRequests("").size();

    auto self = platform::make<Callbacks>();
    // A null handle means that no request was started, not that the call failed: this lookup and
    // the one for 55 return null and still call the success delegate. The delegates alone tell the
    // outcome.
    EXPECT_FALSE(VZUserService::getUser("4242", VZDelegate(self.get(), &Callbacks::succeeded),
                                        VZDelegate(self.get(), &Callbacks::failed)));
    auto stored = platform::make<Callbacks>();
    EXPECT_FALSE(VZUserService::getUser("55", VZDelegate(stored.get(), &Callbacks::succeeded),
                                        VZDelegate(stored.get(), &Callbacks::failed)));
    // Neither the local user nor a stored one, so with no connection the lookup must end in
    // failure.
    auto unknown = platform::make<Callbacks>();
    EXPECT_FALSE(VZUserService::getUser("56", VZDelegate(unknown.get(), &Callbacks::succeeded),
                                        VZDelegate(unknown.get(), &Callbacks::failed)));
    auto boards = platform::make<Callbacks>();
    EXPECT_FALSE(VZLeaderboardService::getIndex(VZDelegate(boards.get(), &Callbacks::succeeded),
                                                VZDelegate(boards.get(), &Callbacks::failed)));
    // Names the outcome wanted from each of the four calls, in whatever order they arrive. One
    // that ends the other way keeps the condition false until the wait gives up, and the fatal
    // check stops the test before a null series is read.
    ASSERT_TRUE(waitUntil(
        [&] { return self->successes && stored->successes && unknown->failures && boards->successes; }));
    auto me = platform::ref_cast<VZUser>(self->series->objects().at(0));
    ASSERT_TRUE(me);
    EXPECT_EQ(me->resourceId(), "4242");
    auto other = platform::ref_cast<VZUser>(stored->series->objects().at(0));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->name(), "Stored Player");
    ASSERT_EQ(boards->series->objects().size(), 1u);
    EXPECT_EQ(loggedRequests("").size(), before);
}

} // namespace
