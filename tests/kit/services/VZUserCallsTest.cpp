// VZUser's public calls against the service emulator on loopback: a user's friends (the "Online Now"
// section left out), those who play this game (the facade's application id in the request), a user
// by id (a reply without one is a failure), the calls that send nothing still telling the failure,
// and clearing the delegate dropping the module's handles without cancelling the requests.

#include "../core/RequestPathSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZOfflineService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZUserService.h"

#include <gtest/gtest.h>

namespace
{

using platform::Ref;

// Turns each message from VZUser to its delegate into a line of text, so that one comparison
// covers which message came, for which user, with which friends and in what order. UserMessages
// does the recording; UserCallsTest signs in player 4242, starts the services and registers the
// recorder. The request log then shows what was sent, or that nothing was. The friends-reply test
// stands apart: it passes pages made by hand straight to the function that pulls the users out.
Ref<VZUser> user(const std::string& id)
{
    auto u = platform::make<VZUser>();
    u->setResourceId(id);
    return u;
}

// Joins the ids with commas and no spaces, as in \"31,77\"; an empty list gives an empty string.
std::string idsOf(const std::vector<Ref<VZUser>>& users)
{
    std::string text;
    for (const auto& u : users)
        text += (text.empty() ? "" : ",") + u->userId();
    return text;
}

// Messages about friends end with the id of the user the call was made on. For a user with an
// empty id this leaves a space at the end of the text, which the expected strings have to repeat.
class UserMessages : public VZUserDelegate
{
public:
    void didGetFriends(const std::vector<Ref<VZUser>>& friends, VZUser& u) override
    {
        seen.push_back("didGetFriends " + idsOf(friends) + " of " + u.userId());
    }
    void didFailGetFriendsVZUser(VZUser& u) override { seen.push_back("didFailGetFriends " + u.userId()); }
    void didGetFriendsWithThisApplication(const std::vector<Ref<VZUser>>& friends, VZUser& u) override
    {
        seen.push_back("didGetFriendsWithThisApplication " + idsOf(friends) + " of " + u.userId());
    }
    void didFailGetFriendsWithThisApplicationVZUser(VZUser& u) override
    {
        seen.push_back("didFailGetFriendsWithThisApplication " + u.userId());
    }
    void didGetUser(VZUser& u) override { seen.push_back("didGetUser " + u.userId()); }
    void didFailGetUser() override { seen.push_back("didFailGetUser"); }
    std::vector<std::string> seen;
};

TEST(VZUserFriendsReply, SectionsAreJoinedWithoutTheOnlineNowSection)
{
    auto page = [](std::initializer_list<const char*> ids)
    {
        auto series = VZPaginatedSeries::paginatedSeries();
        for (const char* id : ids)
            series->addObject(user(id));
        return series;
    };
    // Builds the sectioned form of a reply: a series whose objects are titled sections, each
    // holding a page of its own or null.
    auto sectioned = [&](std::vector<std::pair<const char*, Ref<VZPaginatedSeries>>> sections)
    {
        auto series = VZPaginatedSeries::paginatedSeries();
        for (auto& [title, p] : sections)
            series->addObject(VZTableSectionDescription::sectionWithTitle(title, p));
        return series;
    };
    // A series with a user, a section and an unrelated object side by side. The user and the
    // section's user are taken in the order they stand, and the object is passed over, which gives
    // \"1,2\".
    auto mixed = page({"1"});
    mixed->addObject(VZTableSectionDescription::sectionWithTitle("Friends", page({"2"})));
    mixed->addObject(platform::make<platform::Object>()); // neither a user nor a section
    // In the first case 77 stands under both titles and must come out once: the online section is
    // dropped as a whole, and the entry under \"Friends\" remains. The title has to match exactly,
    // so \"online now\" in small letters is an ordinary section and its user 5 is kept. A section
    // without a page adds nothing, and a null series gives no users.
    const struct
    {
        const char* what;
        Ref<VZPaginatedSeries> series;
        const char* ids;
    } cases[] = {
        {"online now first", sectioned({{"Online Now", page({"77"})}, {"Friends", page({"31", "77"})}}),
         "31,77"},
        {"online now between",
         sectioned({{"A-M", page({"1", "2"})}, {"Online Now", page({"2"})}, {"N-Z", page({"9"})}}), "1,2,9"},
        {"only online now", sectioned({{"Online Now", page({"5"})}}), ""},
        {"a title that only looks alike", sectioned({{"online now", page({"5"})}}), "5"},
        {"a section without a page", sectioned({{"Friends", nullptr}, {"More", page({"3"})}}), "3"},
        {"not sectioned", page({"4", "6"}), "4,6"},
        {"users and a section", mixed, "1,2"},
        {"empty", VZPaginatedSeries::paginatedSeries(), ""},
        {"none", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(VZUser::_extractUsersFromPaginatedSeries(c.series.get())), c.ids) << c.what;
}

class UserCallsTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        VZOfflineService::initializeService();
        VZUserService::initializeService();
        VZFriendsService::initializeService();
        auto me = user("4242");
        // The player is put in place by direct calls, with no wait for the bootstrap's answer and
        // with empty delegates. The check of isOnline() below makes sure that this was enough
        // before a test relies on it.
        VadoZidor::doBootstrapAsUserId(std::string("4242"), VZDelegate(), VZDelegate());
        VadoZidor::sharedInstance()->sessionDidLoginUser(me, nullptr);
        VadoZidor::setLocalUser(me);
        // The value expected later in the query as with_client_application=app-9.
        VadoZidor::setClientApplicationId(std::string("app-9"));
        ASSERT_TRUE(VadoZidor::isOnline());
        VZUser::setDelegate(&m_messages);
    }
    void TearDown() override
    {
        // Cleared before the services stop, because the recorder belongs to this fixture and must
        // not get a message after it is gone.
        VZUser::setDelegate(nullptr);
        VZFriendsService::shutdownService();
        VZUserService::shutdownService();
        VZOfflineService::shutdownService();
        RequestPathTest::TearDown();
    }
    // The query of the last request to /users.xml, as it arrived.
    std::string lastUsersQuery() const
    {
        // No request so far gives an empty string, the same result as a logged line without the
        // key. Tests can therefore wait for a non-empty result.
        const auto lines = loggedRequests("/users.xml");
        if (lines.empty())
            return {};
        const std::string key = "\"raw_query\": \"";
        const auto at = lines.back().find(key);
        if (at == std::string::npos)
            return {};
        // Takes the text from behind the key up to the next quotation mark: from \"raw_query\":
        // \"user_id=77\" it returns user_id=77.
        return lines.back().substr(at + key.size(),
                                   lines.back().find('"', at + key.size()) - at - key.size());
    }
    UserMessages m_messages;
};

TEST_F(UserCallsTest, FriendsLeaveOutTheOnlineNowSectionAndTheApplicationsFriendsNameThisGame)
{
    if (!m_emulator)
        return;
    auto u = user("77");
    auto handle = u->getFriends();
    ASSERT_TRUE(handle);
    // The newest handle stands at the end of the module's list, so back() must be the one just
    // returned.
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZUser::kModule).back(), handle);
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didGetFriends 31,77 of 77"}));
    EXPECT_NE(lastUsersQuery().find("full_alphabetical_list=true"), std::string::npos) << lastUsersQuery();
    EXPECT_NE(lastUsersQuery().find("user_id=77"), std::string::npos) << lastUsersQuery();

    // The recorder appends, so it is emptied before the next call; otherwise the wait below would
    // end at once on the earlier message.
    m_messages.seen.clear();
    ASSERT_TRUE(u->getFriendsWithThisApplication());
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    // Not sectioned: the reply's users as they are.
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didGetFriendsWithThisApplication 4242 of 77"}));
    EXPECT_NE(lastUsersQuery().find("with_client_application=app-9"), std::string::npos) << lastUsersQuery();
    EXPECT_NE(lastUsersQuery().find("not_sectioned=yes"), std::string::npos) << lastUsersQuery();
}

TEST_F(UserCallsTest, AUserByIdAndAnEmptyPageAsAFailure)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(VZUser::getUser("77"));
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    // The emulator answers with its one player, whoever is asked for.
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didGetUser 4242"}));

    m_messages.seen.clear();
    auto handle = VZUser::getUser("999001");
    ASSERT_TRUE(handle);
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZUser::kModule).back(), handle);
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    // The request itself went through, as the log shows; it is the page without a user that turns
    // the answer into a failure.
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didFailGetUser"}));
    EXPECT_EQ(loggedRequests("/users/999001/").size(), 1u);

    // The local user is answered without a request.
    m_messages.seen.clear();
    // An empty handle does not mean failure here: the delegate already has its didGetUser message
    // when the call returns, so nothing is waited for.
    EXPECT_FALSE(VZUser::getUser("4242"));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didGetUser 4242"}));
    EXPECT_TRUE(loggedRequests("/users/4242/").empty());
}

TEST_F(UserCallsTest, CallsThatSendNothingStillTellTheFailure)
{
    if (!m_emulator)
        return;
    // The log may already hold requests from the setup, so the test compares with this count and
    // not with zero.
    const auto before = loggedRequests("/users.xml").size();
    // A user without an id: the service would ask for the local player's friends instead.
    auto nobody = user("");
    EXPECT_FALSE(nobody->getFriends());
    EXPECT_FALSE(nobody->getFriendsWithThisApplication());
    // Ids that name no user or no path segment.
    EXPECT_FALSE(user("../7")->getFriends());
    EXPECT_FALSE(VZUser::getUser(".."));
    // The services not started.
    VZFriendsService::shutdownService();
    // Stopped by the test itself, so the failures below come from the services being absent and
    // not from the ids. TearDown will call shutdownService() on them a second time.
    VZUserService::shutdownService();
    EXPECT_FALSE(user("77")->getFriends());
    EXPECT_FALSE(user("77")->getFriendsWithThisApplication());
    EXPECT_FALSE(VZUser::getUser("77"));
    // One message per call, in call order and without waiting, so the failures are told before the
    // calls return. The first two end in a space because that user's id is empty.
    EXPECT_EQ(m_messages.seen,
              (std::vector<std::string>{"didFailGetFriends ", "didFailGetFriendsWithThisApplication ",
                                        "didFailGetFriends ../7", "didFailGetUser", "didFailGetFriends 77",
                                        "didFailGetFriendsWithThisApplication 77", "didFailGetUser"}));
    EXPECT_EQ(loggedRequests("/users.xml").size(), before);
    // A refused call must not leave a handle behind in the module's list.
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZUser::kModule).empty());
}

TEST_F(UserCallsTest, ClearingTheDelegateDropsTheHandlesWithoutCancellingTheRequests)
{
    if (!m_emulator)
        return;
    // The two calls go to different paths, /users.xml and /users/999002/, so the log can show
    // later that each of them was sent.
    ASSERT_TRUE(user("77")->getFriends());
    ASSERT_TRUE(VZUser::getUser("999002"));
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZUser::kModule).size(), 2u);
    // Drops the module's handles while the requests may still be under way. Letting go of a handle
    // is not a cancel, which the waits below confirm.
    VZUser::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZUser::kModule).empty());
    // Both requests still go out; their answers reach no delegate.
    ASSERT_TRUE(
        waitUntil([&] { return loggedRequests("/users/999002/").size() == 1 && !lastUsersQuery().empty(); }));
    // Both answers arrive (nothing is left in flight when the kit shuts down) and reach no delegate.
    ASSERT_TRUE(
        waitUntil([&] { return VZProvider::shared() && VZProvider::shared()->pendingRequestCount() == 0; }));
    // Meaningful because the pending count has reached 0: the answers have come in by now, and the
    // recorder still holds nothing.
    EXPECT_TRUE(m_messages.seen.empty());
}

} // namespace
