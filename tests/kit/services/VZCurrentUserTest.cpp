// The local player's public class: the facade's counts, the friend actions, the social-network
// check and the favourite against the service emulator on loopback, reported to the class's one
// delegate; clearing the delegate drops the class's handles.

#include "../core/RequestPathSupport.h"

#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZCurrentUser.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZUsersCredentialService.h"

#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Writes down the delegate messages of VZCurrentUser as strings, so a test can compare which ones
// came and in what order. The fixture signs in, starts three services, names a running game and
// installs this recorder as the delegate. A test then calls the class's static functions, waits
// for `seen` to fill and compares the outcome with the emulator's request log. Calls that send
// nothing write their failure into the same list before they return, so those checks need no wait.
// The delegate, the services and the application id are shared by the whole process, so the order
// of setup and teardown matters.
class Messages : public VZCurrentUserDelegate
{
public:
    void didUnfriend() override { seen.push_back("didUnfriend"); }
    void didFailUnfriend() override { seen.push_back("didFailUnfriend"); }
    void didSendFriendRequest() override { seen.push_back("didSendFriendRequest"); }
    void didFailSendFriendRequest() override { seen.push_back("didFailSendFriendRequest"); }
    void didCheckConnectedToSocialNetwork(bool connected) override
    {
        seen.push_back(connected ? "didCheckConnectedToSocialNetwork YES"
                                 : "didCheckConnectedToSocialNetwork NO");
    }
    void didFailCheckConnectedToSocialNetwork() override
    {
        seen.push_back("didFailCheckConnectedToSocialNetwork");
    }
    void didFavoriteCurrentGame() override { seen.push_back("didFavoriteCurrentGame"); }
    void didFailFavoriteCurrentGame() override { seen.push_back("didFailFavoriteCurrentGame"); }
    std::vector<std::string> seen;
};

class CurrentUserTest : public kittest::RequestPathTest
{
protected:
    // Returning early here does not stop the test body from running, which is why each test checks
    // `m_emulator` again before it touches a service.
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        VZFriendsService::initializeService();
        VZUsersCredentialService::initializeService();
        VZClientApplicationService::initializeService();
        VadoZidor::setClientApplicationId(std::string("app-9"));
        // The class is given the plain address of a fixture member, so it has to be taken back
        // before the fixture is destroyed.
        VZCurrentUser::setDelegate(&m_messages);
    }
    // The delegate goes first, so nothing can reach `m_messages` while the services stop, and the
    // services stop in the reverse of their starting order. One test has already stopped all three
    // by the time this runs, so stopping a service twice must stay harmless.
    void TearDown() override
    {
        VZCurrentUser::setDelegate(nullptr);
        VZClientApplicationService::shutdownService();
        VZUsersCredentialService::shutdownService();
        VZFriendsService::shutdownService();
        RequestPathTest::TearDown();
    }
    // The emulator reads its replies from the test's folder first, and answers 503 while the
    // "service-down" file exists.
    std::vector<std::string> emulatorArguments() override
    {
        // The folder has to exist before its path is handed to the emulator; create_directories
        // accepts one that is already there. The flag file is only named here, not created, so the
        // service begins in the working state.
        std::filesystem::create_directories(replies());
        return {"--fixture-dir", replies(), "--unavailable-file", m_dir.file("service-down")};
    }
    [[nodiscard]] std::string replies() const { return m_dir.file("replies"); }
    // Only the existence of the file counts, not its content. The temporary stream closes at the
    // end of its statement, so the file is on disk when this returns. Removing a file that is not
    // there is no error, so `serviceDown(false)` may be called at any time.
    void serviceDown(bool down) const
    {
        if (down)
            std::ofstream(m_dir.file("service-down")).put('\n');
        else
            std::filesystem::remove(m_dir.file("service-down"));
    }
    // The credential list the emulator answers next: `resources` inside the reply's root.
    void credentialsReply(const std::string& body) const
    {
        // Opening the stream empties the previous reply, and the temporary closes at the end of
        // the statement, so the whole body is written before the next request can read it.
        std::ofstream(replies() + "/credentials.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << body;
    }
    // The method and form of the last request to the path, decoded by Python's parser, without the
    // client information every request carries.
    std::vector<std::string> lastForm(const std::string& path) const
    {
        // The script walks the log and keeps overwriting `last`, so the latest request whose path
        // ends in `path` wins. With no match `last` stays None, the script fails, and the exit
        // code check below reports it. Strict parsing also makes a malformed form fail instead of
        // dropping the bad piece.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "last = None\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e['path'].endswith(sys.argv[2]):\n"
             "        last = e\n"
             "print(last['method'])\n"
             "for k, v in urllib.parse.parse_qsl(last.get('raw_form', ''),\n"
             "                                   keep_blank_values=True, strict_parsing=True):\n"
             "    if not k.startswith('info_') and k != 'session_id':\n"
             "        print(k + '=' + v)\n",
             m_dir.file("requests.log"), path});
        std::vector<std::string> lines;
        // The output is read before the wait, because a child blocked on a full pipe would never
        // exit.
        std::string out = python.readAll();
        EXPECT_EQ(python.wait(), 0);
        std::size_t at = 0;
        // Cuts the output at newlines: "POST\na=b\n" gives "POST" and "a=b", with no empty entry
        // after the last newline. If the final newline is missing, `end` is npos and substr clamps
        // the length to what is left.
        while (at < out.size())
        {
            auto end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return lines;
    }
    // Gives a user that has nothing but an id, which is all the friend actions are handed here.
    static platform::Ref<VZUser> user(const std::string& id)
    {
        auto u = platform::make<VZUser>();
        u->setResourceId(id);
        return u;
    }
    Messages m_messages;
};

TEST_F(CurrentUserTest, CountsComeFromTheFacade)
{
    if (!m_emulator)
        return;
    auto me = user("4242");
    VadoZidor::setLocalUser(me);
    VadoZidor::setLoggedInUserHadFriendsOnBootup(true);
    VadoZidor::setUserAllowsNotifications(true);
    VadoZidor::setUnviewedChallengesCount(2);
    VadoZidor::setPendingFriendsCount(3);
    VadoZidor::setUnreadIMCount(1, 2, 4);
    // A zero inbox total would let the badge sum below pass even if that term were left out.
    ASSERT_GT(VadoZidor::unreadInboxTotal(), 0u);

    ASSERT_TRUE(VZCurrentUser::currentUser());
    EXPECT_EQ(VZCurrentUser::currentUser()->userId(), "4242");
    EXPECT_TRUE(VZCurrentUser::hasFriends());
    EXPECT_TRUE(VZCurrentUser::allowsAutoSocialNotifications());
    EXPECT_EQ(VZCurrentUser::unviewedChallengesCount(), 2u);
    // With 2 unviewed challenges and 3 pending friends the badge must be 5 plus the inbox total,
    // which is asked for again instead of being written as a number.
    EXPECT_EQ(VZCurrentUser::VadoZidorBadgeCount(), 2u + 3u + VadoZidor::unreadInboxTotal());
}

TEST_F(CurrentUserTest, FriendActionsReachTheServiceAndTheDelegate)
{
    if (!m_emulator)
        return;
    auto request = VZCurrentUser::sendFriendRequest(*user("7"));
    ASSERT_TRUE(request);
    // Counted before the first wait, while the request is still under way.
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
    // The second action starts only after the first has been answered, which fixes the order of
    // both the messages and the logged requests.
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    auto unfriend = VZCurrentUser::unfriend(*user("7"));
    ASSERT_TRUE(unfriend);
    ASSERT_TRUE(waitUntil([&] { return m_messages.seen.size() == 2; }));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didSendFriendRequest", "didUnfriend"}));
    // Both actions use the same path, so only the HTTP method tells them apart: POST asks for the
    // friendship and DELETE ends it.
    const auto posts = loggedRequests("users/7/following.xml");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[0].find("\"POST\""), std::string::npos) << posts[0];
    EXPECT_NE(posts[1].find("\"DELETE\""), std::string::npos) << posts[1];

    // An id that is no user id sends nothing and fails at once.
    m_messages.seen.clear();
    // Put into the path as it stands, "../7" would step out of the users folder. The two failures
    // are compared without a wait, so they must be reported inside the calls, in call order.
    EXPECT_FALSE(VZCurrentUser::unfriend(*user("../7")));
    EXPECT_FALSE(VZCurrentUser::sendFriendRequest(*user("")));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didFailUnfriend", "didFailSendFriendRequest"}));
}

TEST_F(CurrentUserTest, ClearingTheDelegateDropsTheClassesHandlesWithoutCancellingTheRequest)
{
    if (!m_emulator)
        return;
    // The returned handle is not kept here, so the one counted below is held by the class's own
    // list.
    ASSERT_TRUE(VZCurrentUser::sendFriendRequest(*user("7")));
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
    VZCurrentUser::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).empty());
    // The request still goes out: dropping a handle cancels nothing.
    ASSERT_TRUE(waitUntil([&] { return loggedRequests("users/7/following.xml").size() == 1; }));
}

TEST_F(CurrentUserTest, TheSocialNetworkCheckLooksForASocialNetworkAmongTheLinkedCredentials)
{
    if (!m_emulator)
        return;
    // Each credential is marked as linked, so the type is the only thing that can change the
    // answer.
    auto credential = [](const char* type)
    {
        return std::string("<users_credential><credential_type>") + type +
               "</credential_type><is_linked>true</is_linked></users_credential>";
    };
    // Wraps credentials in a named section, the other shape of reply the check must read; empty
    // `items` gives a section with no credentials.
    auto section = [](const char* name, const std::string& items)
    {
        return std::string("<resource_section><name>") + name + "</name><resources>" + items +
               "</resources></resource_section>";
    };
    // Each row pairs a reply with the one message it must lead to. The last two section rows show
    // that place matters: a twitter login in the first section answers YES, the same login in the
    // second answers NO.
    const struct
    {
        const char* name;
        std::string reply; // empty: the service is down
        const char* heard;
    } cases[] = {
        {"a linked second-network login",
         "<resources>" + credential("http_basic") + credential("twitter") + "</resources>",
         "didCheckConnectedToSocialNetwork YES"},
        {"a linked first-network login", "<resources>" + credential("snclient") + "</resources>",
         "didCheckConnectedToSocialNetwork YES"},
        {"only the e-mail login", "<resources>" + credential("http_basic") + "</resources>",
         "didCheckConnectedToSocialNetwork NO"},
        {"nothing linked", "<resources></resources>", "didCheckConnectedToSocialNetwork NO"},
        {"an unknown type", "<resources>" + credential("email") + "</resources>",
         "didCheckConnectedToSocialNetwork NO"},
        {"sections: the first holds the login",
         "<resource_sections>" + section("Linked", credential("twitter")) + section("Other", "") +
             "</resource_sections>",
         "didCheckConnectedToSocialNetwork YES"},
        {"sections: only the first one counts",
         "<resource_sections>" + section("Linked", credential("http_basic")) +
             section("Other", credential("twitter")) + "</resource_sections>",
         "didCheckConnectedToSocialNetwork NO"},
        {"the service fails", "", "didFailCheckConnectedToSocialNetwork"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_messages.seen.clear();
        // Set or removed in every round, so a failing case cannot leak into the one after it.
        serviceDown(c.reply.empty());
        if (!c.reply.empty())
            credentialsReply(c.reply);
        // The log grows over all rounds, so each round compares with its own starting count and
        // expects exactly one more request.
        const auto before = loggedRequests("/users_credentials").size();
        auto handle = VZCurrentUser::checkConnectedToSocialNetwork();
        ASSERT_TRUE(handle);
        EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
        ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
        EXPECT_EQ(m_messages.seen, std::vector<std::string>{c.heard});
        const auto sent = loggedRequests("/users_credentials");
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_NE(sent.back().find("only_include_linked_credentials=true"), std::string::npos) << sent.back();
        // The message can arrive before the finished handle has left the list. Without this wait
        // the next round could count two handles where it expects one.
        ASSERT_TRUE(waitUntil(
            [] { return VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).empty(); }));
    }
}

TEST_F(CurrentUserTest, TheFavouritePostsTheReviewTextForTheRunningGame)
{
    if (!m_emulator)
        return;
    // The text holds spaces and an ampersand on purpose: unescaped, the ampersand would split the
    // form into two fields and the comparison below would fail.
    ASSERT_TRUE(VZCurrentUser::favoriteCurrentGame("Great fun & short levels"));
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    EXPECT_EQ(m_messages.seen, std::vector<std::string>{"didFavoriteCurrentGame"});
    // The first entry is the method, and the fields follow in the order they were sent.
    EXPECT_EQ(lastForm("/client_applications/app-9/users/review.xml"),
              (std::vector<std::string>{"POST", "client_application_user[review]=Great fun & short levels",
                                        "client_application_user[favorite]=true"}));

    // The service fails: the failure message.
    m_messages.seen.clear();
    serviceDown(true);
    // A handle still comes back, because the request does go out; the failure is only known once
    // the 503 reply arrives, hence the wait.
    ASSERT_TRUE(VZCurrentUser::favoriteCurrentGame("again"));
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    EXPECT_EQ(m_messages.seen, std::vector<std::string>{"didFailFavoriteCurrentGame"});
}

TEST_F(CurrentUserTest, CallsThatSendNothingReportTheirFailureAtOnce)
{
    if (!m_emulator)
        return;
    // An empty path matches every logged request. Counting here leaves out whatever the setup has
    // already sent.
    const auto before = loggedRequests("").size();
    // No running game to name.
    VadoZidor::setClientApplicationId(std::nullopt);
    EXPECT_FALSE(VZCurrentUser::favoriteCurrentGame("text"));
    // The id is put back so that the next favourite call can fail only because its service is
    // stopped.
    VadoZidor::setClientApplicationId(std::string("app-9"));
    // The services are not started.
    VZUsersCredentialService::shutdownService();
    VZClientApplicationService::shutdownService();
    VZFriendsService::shutdownService();
    EXPECT_FALSE(VZCurrentUser::checkConnectedToSocialNetwork());
    EXPECT_FALSE(VZCurrentUser::favoriteCurrentGame("text"));
    EXPECT_FALSE(VZCurrentUser::sendFriendRequest(*user("7")));
    EXPECT_FALSE(VZCurrentUser::unfriend(*user("7")));
    // Five refused calls give five messages in call order, read without a wait. The favourite
    // appears twice, once for the missing game and once for the stopped service.
    EXPECT_EQ(m_messages.seen,
              (std::vector<std::string>{"didFailFavoriteCurrentGame", "didFailCheckConnectedToSocialNetwork",
                                        "didFailFavoriteCurrentGame", "didFailSendFriendRequest",
                                        "didFailUnfriend"}));
    // A refused call must not leave a handle behind, since no reply would ever come to remove it.
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).empty());
    EXPECT_EQ(loggedRequests("").size(), before) << "nothing was sent";
}

} // namespace
