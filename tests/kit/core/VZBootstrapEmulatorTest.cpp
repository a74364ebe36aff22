// The bootstrap against the service emulator: what it sends, the reply applied on the kit's
// bootstrap thread (the access token included), completion on the main thread, and the starts
// that fail at once.

#include "RequestPathSupport.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZDelegatesContainer.h"
#include "kit/netlib/oauth/OAuthPlatformBridge.h"

#include <gtest/gtest.h>

namespace kittest
{
namespace
{

using platform::Ref;

class BootstrapEmulatorTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        VZBootstrapService::initializeService();
        ASSERT_TRUE(VZBootstrapService::sharedInstance());
        m_tokenObserver = oauth::bridge::addObserver(OAuthNotificationAccessTokenReceived,
                                                     [this](const platform::Dictionary&)
                                                     { m_tokenThread = std::this_thread::get_id(); });
    }
    void TearDown() override
    {
        oauth::bridge::removeObserver(m_tokenObserver);
        VZBootstrapService::shutdownService();
        RequestPathTest::TearDown();
    }

    // Starts a bootstrap and waits for its outcome.
    Ref<Receiver> bootstrap(bool newAccount, const std::optional<std::string>& userId)
    {
        auto receiver = platform::make<Receiver>();
        VZBootstrapService::doBootstrapWithNewAccount(newAccount, userId,
                                                      VZDelegate(receiver.get(), &Receiver::onSeries),
                                                      VZDelegate(receiver.get(), &Receiver::onLoader));
        EXPECT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }));
        return receiver;
    }

    // The parameter names of the latest logged bootstrap request.
    std::string lastBootstrapParams()
    {
        auto lines = loggedRequests("bootstrap.xml");
        if (lines.empty())
            return {};
        auto at = lines.back().find("\"params\": ");
        return at == std::string::npos ? std::string() : lines.back().substr(at);
    }

    oauth::bridge::ObserverId m_tokenObserver{};
    std::atomic<std::thread::id> m_tokenThread{};
};

TEST_F(BootstrapEmulatorTest, ReplyIsAppliedOnTheBootstrapThreadAndCompletesOnMain)
{
    const auto bootstrapId = idOf(*VadoZidor::getBootstrapThread());
    auto receiver = bootstrap(false, std::nullopt);
    ASSERT_EQ(receiver->successes.load(), 1);
    EXPECT_EQ(receiver->failures.load(), 0);
    EXPECT_EQ(receiver->successThread.load(), std::this_thread::get_id());
    EXPECT_EQ(m_tokenThread.load(), bootstrapId) << "the access token is set on the bootstrap thread";
    EXPECT_FALSE(VZBootstrapService::bootstrapInProgress());
    ASSERT_TRUE(receiver->series && receiver->series->count() == 1);
    auto reply = platform::ref_cast<VZBootstrap>(receiver->series->objectAtIndex(0));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->minimumVadoZidorVersionSupported, 3000000u);
    EXPECT_EQ(reply->unfulfilledInvitesCount, 1u);

    EXPECT_TRUE(VZProvider::shared()->isAuthenticated());
    EXPECT_EQ(VadoZidor::getPollingFrequencyDefault(), 45);
    EXPECT_EQ(VadoZidor::getPollingFrequencyInChat(), 5);
    EXPECT_EQ(VadoZidor::unviewedChallengesCount(), 3u);
    EXPECT_EQ(VadoZidor::pendingFriendsCount(), 2u);
    EXPECT_EQ(VadoZidor::unreadIMCount(), 4u);
    EXPECT_EQ(VadoZidor::unreadPostCount(), 5u);
    EXPECT_EQ(VadoZidor::unreadInviteCount(), 6u);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 2);
    EXPECT_TRUE(VadoZidor::loggedInUserHasTwitterCredential());
    EXPECT_TRUE(VadoZidor::loggedInUserHasNonDeviceCredential()) << "HTTP basic NO, Facebook NO, Twitter YES";
    EXPECT_TRUE(VadoZidor::loggedInUserHasChatEnabled());
    EXPECT_EQ(VadoZidor::clientApplicationId().value_or(""), "777");
    EXPECT_EQ(VadoZidor::initialDashboardScreen().value_or(""), "leaderboards");
    // The game's profile nested in the reply is stored as the local game's (its buttons follow it).
    auto game = VadoZidor::localGameProfileInfo();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->resourceId(), "777");
    EXPECT_EQ(game->shortName, "Brinedash");
    EXPECT_EQ(game->suggestionsForumId, "88");
    EXPECT_TRUE(game->hasLeaderboards);
    EXPECT_TRUE(game->hasAchievements);
    EXPECT_TRUE(game->hasChallenges);
    EXPECT_TRUE(game->hasiPurchase);
    EXPECT_TRUE(game->ownedByLocalPlayer);
    EXPECT_FALSE(game->hasFeaturedApplication);
    EXPECT_TRUE(VadoZidor::appHasLeaderboards());
    ASSERT_TRUE(reply->gameProfilePageInfo);
    EXPECT_EQ(reply->gameProfilePageInfo->resourceId(), "777");
    auto user = VadoZidor::localUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId(), "4242");
    EXPECT_EQ(user->name(), "Emulated Player");

    // An authenticated service call now goes through with the bootstrap's token.
    auto service = platform::make<TestScoreService>();
    ASSERT_TRUE(service->init());
    auto call = platform::make<Receiver>();
    ASSERT_TRUE(service->getAction("resources/scores.xml", nullptr,
                                   VZDelegate(call.get(), &Receiver::onSeries),
                                   VZDelegate(call.get(), &Receiver::onLoader), 0, nullptr));
    ASSERT_TRUE(waitUntil([&] { return call->successes.load() + call->failures.load() > 0; }));
    EXPECT_EQ(call->successes.load(), 1);
}

struct ParamCase
{
    const char* label;
    bool newAccount;
    std::optional<std::string> userId;
    bool sendsUserId;
    bool sendsNewAccount;
};

class BootstrapParams : public BootstrapEmulatorTest, public ::testing::WithParamInterface<ParamCase>
{
};

TEST_P(BootstrapParams, SendsTheDeviceAndOnlyTheAskedForUser)
{
    const ParamCase& c = GetParam();
    auto receiver = bootstrap(c.newAccount, c.userId);
    ASSERT_EQ(receiver->successes.load(), 1);
    const std::string params = lastBootstrapParams();
    EXPECT_NE(params.find("[\"udid\", \""), std::string::npos) << params;
    EXPECT_NE(params.find("[\"device_hardware_version\", \""), std::string::npos) << params;
    EXPECT_NE(params.find("[\"device_os_version\", \"4.2.1\"]"), std::string::npos) << params;
    EXPECT_EQ(params.find("\"user_id\"") != std::string::npos, c.sendsUserId) << params;
    if (c.sendsUserId)
    {
        EXPECT_NE(params.find("[\"user_id\", \"" + *c.userId + "\"]"), std::string::npos) << params;
    }
    EXPECT_EQ(params.find("[\"create_new_account\", \"true\"]") != std::string::npos, c.sendsNewAccount)
        << params;
}

INSTANTIATE_TEST_SUITE_P(Cases, BootstrapParams,
                         ::testing::Values(ParamCase{"NoUser", false, std::nullopt, false, false},
                                           ParamCase{"UserZero", false, std::string("0"), false, false},
                                           // "No user" as it comes through the session's text id.
                                           ParamCase{"EmptyUser", false, std::string(), false, false},
                                           ParamCase{"GivenUser", false, std::string("77"), true, false},
                                           ParamCase{"NewAccount", true, std::nullopt, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BootstrapEmulatorTest, SecondStartFailsAtOnceAndLeavesTheFirstInPlace)
{
    auto first = platform::make<Receiver>();
    auto second = platform::make<Receiver>();
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(first.get(), &Receiver::onSeries),
                                                  VZDelegate(first.get(), &Receiver::onLoader));
    EXPECT_TRUE(VZBootstrapService::bootstrapInProgress());
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(second.get(), &Receiver::onSeries),
                                                  VZDelegate(second.get(), &Receiver::onLoader));
    EXPECT_EQ(second->failures.load(), 1) << "failed at once, on the main thread";
    EXPECT_FALSE(second->failed.present);
    ASSERT_TRUE(waitUntil([&] { return first->successes.load() + first->failures.load() > 0; }));
    EXPECT_EQ(first->successes.load(), 1);
    EXPECT_EQ(second->successes.load(), 0);
    EXPECT_EQ(loggedRequests("bootstrap.xml").size(), 1u);
}

// The flag set from outside holds a start back as a running bootstrap does; cleared, starts go on.
TEST_F(BootstrapEmulatorTest, TheInProgressFlagSetByHandHoldsAStartBack)
{
    auto service = VZBootstrapService::sharedInstance();
    ASSERT_TRUE(service);
    service->setBootstrapInProgress(true);
    EXPECT_TRUE(VZBootstrapService::bootstrapInProgress());
    auto held = platform::make<Receiver>();
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(held.get(), &Receiver::onSeries),
                                                  VZDelegate(held.get(), &Receiver::onLoader));
    EXPECT_EQ(held->failures.load(), 1);
    EXPECT_TRUE(loggedRequests("bootstrap.xml").empty());

    service->setBootstrapInProgress(false);
    auto going = platform::make<Receiver>();
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(going.get(), &Receiver::onSeries),
                                                  VZDelegate(going.get(), &Receiver::onLoader));
    ASSERT_TRUE(waitUntil([&] { return going->successes.load() + going->failures.load() > 0; }));
    EXPECT_EQ(going->successes.load(), 1);
}

TEST_F(BootstrapEmulatorTest, WithoutApprovalItFailsAtOnceAndSendsNothing)
{
    VadoZidor::setUserDeniedDedir();
    auto receiver = platform::make<Receiver>();
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(receiver.get(), &Receiver::onSeries),
                                                  VZDelegate(receiver.get(), &Receiver::onLoader));
    EXPECT_EQ(receiver->failures.load(), 1);
    EXPECT_FALSE(VZBootstrapService::bootstrapInProgress());
    EXPECT_TRUE(loggedRequests("bootstrap.xml").empty());
}

// The game's delegate, refusing one user.
class RefusingDelegate : public VadoZidorDelegate
{
public:
    bool respondsToSelector(Selector s) const override { return s == Selector::userAttemptingToLogin; }
    bool userAttemptingToLogin(const VZUser& user) override
    {
        asked = user.userId();
        return user.userId() != "4242";
    }
    std::string asked;
};

class BootstrapUserCheckTest : public BootstrapEmulatorTest
{
protected:
    Ref<VZDelegatesContainer> delegates() override
    {
        auto container = VZDelegatesContainer::container();
        container->vadoZidorDelegate = m_delegate;
        return container;
    }
    Ref<RefusingDelegate> m_delegate = platform::make<RefusingDelegate>();
};

TEST_F(BootstrapUserCheckTest, ALoginTheGameRefusesFailsWithNothingApplied)
{
    VadoZidor::setMForceUserCheckOnBootstrap(true);
    auto receiver = bootstrap(false, std::nullopt);
    EXPECT_EQ(m_delegate->asked, "4242");
    EXPECT_EQ(receiver->successes.load(), 0);
    ASSERT_EQ(receiver->failures.load(), 1);
    EXPECT_FALSE(receiver->failed.present) << "failed with nothing";
    EXPECT_FALSE(VadoZidor::mForceUserCheckOnBootstrap());
    EXPECT_FALSE(VZProvider::shared()->isAuthenticated()) << "the reply was not applied";
    EXPECT_FALSE(VZBootstrapService::bootstrapInProgress());

    // Without the check the same reply logs in.
    auto again = bootstrap(false, std::nullopt);
    EXPECT_EQ(again->successes.load(), 1);
    EXPECT_TRUE(VZProvider::shared()->isAuthenticated());
}

} // namespace
} // namespace kittest
