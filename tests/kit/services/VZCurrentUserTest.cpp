// The local player's public class: the facade's counts, and the friend actions against the service
// emulator on loopback, reported to the class's one delegate; clearing the delegate drops the
// class's handles.

#include "../core/RequestPathSupport.h"

#include "kit/services/VZCurrentUser.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZRequestHandle.h"

#include <gtest/gtest.h>

namespace
{

class Messages : public VZCurrentUserDelegate
{
public:
    void didUnfriend() override { seen.push_back("didUnfriend"); }
    void didFailUnfriend() override { seen.push_back("didFailUnfriend"); }
    void didSendFriendRequest() override { seen.push_back("didSendFriendRequest"); }
    void didFailSendFriendRequest() override { seen.push_back("didFailSendFriendRequest"); }
    std::vector<std::string> seen;
};

class CurrentUserTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (!m_emulator)
            return;
        ASSERT_TRUE(authenticate());
        VZFriendsService::initializeService();
        VZCurrentUser::setDelegate(&m_messages);
    }
    void TearDown() override
    {
        VZCurrentUser::setDelegate(nullptr);
        VZFriendsService::shutdownService();
        RequestPathTest::TearDown();
    }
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
    ASSERT_GT(VadoZidor::unreadInboxTotal(), 0u);

    ASSERT_TRUE(VZCurrentUser::currentUser());
    EXPECT_EQ(VZCurrentUser::currentUser()->userId(), "4242");
    EXPECT_TRUE(VZCurrentUser::hasFriends());
    EXPECT_TRUE(VZCurrentUser::allowsAutoSocialNotifications());
    EXPECT_EQ(VZCurrentUser::unviewedChallengesCount(), 2u);
    EXPECT_EQ(VZCurrentUser::VadoZidorBadgeCount(), 2u + 3u + VadoZidor::unreadInboxTotal());
}

TEST_F(CurrentUserTest, FriendActionsReachTheServiceAndTheDelegate)
{
    if (!m_emulator)
        return;
    auto request = VZCurrentUser::sendFriendRequest(*user("7"));
    ASSERT_TRUE(request);
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !m_messages.seen.empty(); }));
    auto unfriend = VZCurrentUser::unfriend(*user("7"));
    ASSERT_TRUE(unfriend);
    ASSERT_TRUE(waitUntil([&] { return m_messages.seen.size() == 2; }));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didSendFriendRequest", "didUnfriend"}));
    const auto posts = loggedRequests("users/7/following.xml");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[0].find("\"POST\""), std::string::npos) << posts[0];
    EXPECT_NE(posts[1].find("\"DELETE\""), std::string::npos) << posts[1];

    // An id that is no user id sends nothing and fails at once.
    m_messages.seen.clear();
    EXPECT_FALSE(VZCurrentUser::unfriend(*user("../7")));
    EXPECT_FALSE(VZCurrentUser::sendFriendRequest(*user("")));
    EXPECT_EQ(m_messages.seen, (std::vector<std::string>{"didFailUnfriend", "didFailSendFriendRequest"}));
}

TEST_F(CurrentUserTest, ClearingTheDelegateDropsTheClassesHandlesWithoutCancellingTheRequest)
{
    if (!m_emulator)
        return;
    ASSERT_TRUE(VZCurrentUser::sendFriendRequest(*user("7")));
    EXPECT_EQ(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).size(), 1u);
    VZCurrentUser::setDelegate(nullptr);
    EXPECT_TRUE(VZRequestHandlesForModule::handlesForModule(VZCurrentUser::kModule).empty());
    // The request still goes out: dropping a handle cancels nothing.
    ASSERT_TRUE(waitUntil([&] { return loggedRequests("users/7/following.xml").size() == 1; }));
}

} // namespace
