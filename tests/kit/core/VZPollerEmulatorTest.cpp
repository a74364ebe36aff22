// The activity poller against the emulator: the last-seen ids it sends per kind, one notification per
// kind with what came back, at most one poll queued behind the outstanding one, a dropped poll that
// does not leave it stuck, failures, and polling at the interval the bootstrap stored.

#include "RequestPathSupport.h"

#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZPoller.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace kittest
{
namespace
{

using platform::Ref;

// The one kind of resource these tests register. Its resource name becomes part of the request
// parameter, last_seen_chat_message_id, and its notification name is the one the fixture observes,
// so changing either string here means changing the fixture as well.
class TestChatMessage : public VZResource
{
public:
    static const VZClass* record()
    {
        // Static, so the class is defined once and each later call returns the same pointer. The
        // tests rely on that: they pass the record to the poller repeatedly and compare it by
        // address.
        static const VZClass* cls = vz::ClassRegistry::shared().define<TestChatMessage>(
            "TestChatMessage", VZResource::resourceClass());
        return cls;
    }
    std::string getResourceName() const override { return "chat_message"; }
    std::string getResourceDiscoveredNotification() const override { return "test_chat_message_discovered"; }
    const VZResourceDataMap& getDataMap() const override
    {
        static const VZResourceDataMap map = []
        {
            VZResourceDataMap m;
            m.addField("message", &TestChatMessage::setMessage, &TestChatMessage::message);
            return m;
        }();
        return map;
    }
    const std::string& message() const { return mMessage; }
    void setMessage(const std::string& m) { mMessage = m; }

private:
    std::string mMessage;
};

// A platform object that does not derive from VZResource, for checking that the poller refuses to
// register such a class.
class NotAResource : public platform::Object
{
};

// Turns the poller's notifications into plain data the tests can count: one entry in m_batches for
// each discovery notification, holding the ids in the order they came, and one step of m_failures
// for each failed poll. The requests themselves are read back from the emulator's log by
// sentIds().
class PollerEmulatorTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the outcome has
        // to be checked here before the poller is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_poller = platform::ref_cast<VZPoller>(VadoZidor::poller());
        ASSERT_TRUE(m_poller) << "the kit made no poller";
        EXPECT_EQ(m_poller->sourceUrl(), "users/@me/activities.xml");
        m_discovered = platform::NotificationCenter::defaultCenter().addObserver(
            "test_chat_message_discovered", nullptr,
            [this](const platform::Notification& n)
            {
                auto* type = dynamic_cast<VZPollerResourceType*>(n.object);
                ASSERT_TRUE(type);
                std::vector<std::string> batch;
                // The ids are copied out during the callback because the poller empties
                // newResources right after the post. The reference cast throws if an entry is not
                // a VZResource.
                for (const auto& o : type->newResources())
                    batch.push_back(dynamic_cast<VZResource&>(*o).resourceId());
                const platform::Value* count = n.userInfo.find(VZPollerNotificationKeyForResources);
                // The count in the user info has to match the list the type holds at that moment.
                EXPECT_TRUE(count && count->integerValue() == static_cast<std::int64_t>(batch.size()));
                m_batches.push_back(batch);
            });
        m_failed =
            platform::NotificationCenter::defaultCenter().addObserver(VZPollingFailed, nullptr,
                                                                      [this](const platform::Notification& n)
                                                                      {
                                                                          EXPECT_EQ(n.object, m_poller.get());
                                                                          ++m_failures;
                                                                      });
    }
    void TearDown() override
    {
        // The callbacks capture this, so they are removed before the fixture goes away.
        platform::NotificationCenter::defaultCenter().removeObserver(m_discovered);
        platform::NotificationCenter::defaultCenter().removeObserver(m_failed);
        // gtest runs TearDown even after SetUp failed, so the poller may be null here.
        if (m_poller)
            m_poller->stopPolling();
        RequestPathTest::TearDown();
    }

    // The "last_seen_chat_message_id" values of the logged polls, in order.
    std::vector<std::string> sentIds() const
    {
        std::vector<std::string> out;
        for (const auto& line : loggedRequests("users/@me/activities.xml"))
        {
            // Matches the parameter as the log prints it, a quoted name and value in brackets. The
            // value runs from the end of the key to the next quote: for an id of 9 that is one
            // character. A poll without the parameter is listed as "none", so each logged poll
            // keeps its place in the result.
            const std::string key = "[\"last_seen_chat_message_id\", \"";
            auto at = line.find(key);
            out.push_back(
                at == std::string::npos
                    ? "none"
                    : line.substr(at + key.size(), line.find('"', at + key.size()) - at - key.size()));
        }
        return out;
    }

    Ref<VZPoller> m_poller;
    platform::NotificationCenter::Token m_discovered{};
    platform::NotificationCenter::Token m_failed{};
    std::vector<std::vector<std::string>> m_batches;
    int m_failures = 0;
};

TEST_F(PollerEmulatorTest, SendsLastSeenIdsAndAnnouncesWhatCameBack)
{
    ASSERT_TRUE(authenticate());
    m_poller->registerResourceClass(TestChatMessage::record());
    // The entry is fetched once and read again after each poll, so the checks below rely on the
    // poller updating it in place.
    const auto* type = m_poller->resourceTypeFor(TestChatMessage::record());
    ASSERT_TRUE(type);
    EXPECT_EQ(type->idParameterName(), "last_seen_chat_message_id");

    m_poller->pollNow();
    // pollNow marks the poller as polling before it returns, so this waits for the reply. Had the
    // poll been dropped, the wait would end at once and the batch count below would fail.
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    ASSERT_EQ(m_batches.size(), 1u);
    EXPECT_EQ(m_batches[0], (std::vector<std::string>{"9", "5"}))
        << "both in reply order, unknown kinds ignored";
    EXPECT_EQ(type->lastSeenId(), 9);
    EXPECT_TRUE(type->newResources().empty()) << "emptied right after the post";

    m_poller->pollNow();
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    ASSERT_EQ(m_batches.size(), 2u);
    EXPECT_EQ(m_batches[1], (std::vector<std::string>{"7"}));
    EXPECT_EQ(type->lastSeenId(), 9) << "a lower id does not lower the last seen id";
    // The first poll had seen nothing and sent 0. The second sent 9, the highest id of the first
    // reply, not 5, the last one in it.
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"0", "9"}));

    // Forcing an id may lower it, here from 9 to 3, which a reply cannot do. Clearing goes back to
    // 0, the state before any poll.
    m_poller->clearCacheAndForceLastSeenId(3, TestChatMessage::record());
    EXPECT_EQ(type->lastSeenId(), 3);
    m_poller->clearCacheForResourceClass(TestChatMessage::record());
    EXPECT_EQ(type->lastSeenId(), 0);
}

// The facade's names for the poller's calls reach the kit's poller.
TEST_F(PollerEmulatorTest, TheFacadesPollingCallsDriveTheKitsPoller)
{
    ASSERT_TRUE(authenticate());
    m_poller->registerResourceClass(TestChatMessage::record());
    const auto* type = m_poller->resourceTypeFor(TestChatMessage::record());
    ASSERT_TRUE(type);

    // The wait and the checks look at m_poller, so they pass only if the facade's call reached
    // that same object.
    VadoZidor::forceImmediatePoll();
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    ASSERT_EQ(m_batches.size(), 1u);
    EXPECT_EQ(type->lastSeenId(), 9);
    VadoZidor::clearPollingCacheForClassType(TestChatMessage::record());
    EXPECT_EQ(type->lastSeenId(), 0);

    VadoZidor::setPollingFrequency(7);
    EXPECT_EQ(m_poller->getPollingFrequency(), 7.0);
    VadoZidor::setPollingToDefaultFrequency();
    EXPECT_EQ(m_poller->getPollingFrequency(), static_cast<double>(VadoZidor::getPollingFrequencyDefault()));
    // A stopped poller reports a frequency of 0 instead of the last one set.
    VadoZidor::stopPolling();
    EXPECT_EQ(m_poller->getPollingFrequency(), 0.0);
}

TEST_F(PollerEmulatorTest, WithNothingRegisteredItSendsNoParameters)
{
    ASSERT_TRUE(authenticate());
    m_poller->pollNow();
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    // The poll still goes out and is logged, but without the parameter, and its reply leads to no
    // notification because no registered kind matches.
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"none"}));
    EXPECT_TRUE(m_batches.empty());
}

TEST_F(PollerEmulatorTest, PollsAskedForDuringAPollBecomeOneMore)
{
    ASSERT_TRUE(authenticate());
    m_poller->registerResourceClass(TestChatMessage::record());
    // The first call starts a poll, the second queues one, and the third and fourth are absorbed
    // by the queued one: four calls, two requests.
    for (int i = 0; i < 4; ++i)
        m_poller->pollNow();
    EXPECT_TRUE(m_poller->isInPoll());
    EXPECT_TRUE(m_poller->isPollQueued());
    // The batch count is part of the condition so that an idle moment between the two polls cannot
    // end the wait early.
    ASSERT_TRUE(waitUntil([&] { return m_batches.size() == 2 && !m_poller->isInPoll(); }));
    EXPECT_FALSE(m_poller->isPollQueued());
    // The queued poll sent 9, an id known only after the first reply, so its parameters are built
    // when it is sent and not when it is asked for.
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"0", "9"}));
}

TEST_F(PollerEmulatorTest, ADroppedPollDoesNotLeaveThePollerStuck)
{
    ASSERT_TRUE(authenticate());
    VadoZidor::setUserDeniedDedir();
    m_poller->pollNow();
    EXPECT_FALSE(m_poller->isInPoll()) << "the provider dropped the poll without calling back";
    VadoZidor::setUserApprovedDedir();
    m_poller->pollNow();
    EXPECT_TRUE(m_poller->isInPoll());
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    // Two polls were asked for but one reached the emulator, the one made after approval.
    EXPECT_EQ(sentIds().size(), 1u);
}

TEST_F(PollerEmulatorTest, UnauthenticatedPollsAreSkippedAndFailuresAnnounced)
{
    m_poller->registerResourceClass(TestChatMessage::record());
    m_poller->pollNow();
    EXPECT_FALSE(m_poller->isInPoll());
    ASSERT_TRUE(authenticate());
    // Destroying the emulator leaves nothing to answer, so the next poll fails.
    m_emulator.reset();
    m_poller->pollNow();
    ASSERT_TRUE(waitUntil([&] { return !m_poller->isInPoll(); }));
    // One failure for two calls: the poll skipped for want of authentication was not announced as
    // a failure. The failed poll also leaves the last seen id at 0.
    EXPECT_EQ(m_failures, 1);
    EXPECT_EQ(m_poller->resourceTypeFor(TestChatMessage::record())->lastSeenId(), 0);
}

TEST_F(PollerEmulatorTest, RegistrationOfANonResourceChangesNothing)
{
    static const VZClass* plain = vz::ClassRegistry::shared().define<NotAResource>("NotAResource");
    m_poller->registerResourceClass(plain);
    EXPECT_FALSE(m_poller->resourceTypeFor(plain));
    EXPECT_FALSE(m_poller->getRegisteredResourceClassWithName(""));
    m_poller->registerResourceClass(TestChatMessage::record());
    EXPECT_EQ(m_poller->getRegisteredResourceClassWithName("chat_message"), TestChatMessage::record());
}

TEST_F(PollerEmulatorTest, PollsAtTheIntervalTheBootstrapStored)
{
    VZBootstrapService::initializeService();
    auto receiver = platform::make<Receiver>();
    VZBootstrapService::doBootstrapWithNewAccount(false, std::nullopt,
                                                  VZDelegate(receiver.get(), &Receiver::onSeries),
                                                  VZDelegate(receiver.get(), &Receiver::onLoader));
    // Either outcome ends the wait, so a failed bootstrap is reported by the next line at once and
    // not after a timeout.
    ASSERT_TRUE(waitUntil([&] { return receiver->successes.load() + receiver->failures.load() > 0; }));
    ASSERT_EQ(receiver->successes.load(), 1);
    m_poller->registerResourceClass(TestChatMessage::record());

    // Virtual monotonic time for the heartbeat; the wall clock stays real, so requests stay signed
    // with a time the emulator accepts.
    // Static: the URL connections' own thread reads the installed clock, and may still do so just
    // after the test puts the real clock back.
    static platform::VirtualClock clock;
    clock.setWallTime(static_cast<double>(std::time(nullptr)));
    // From here on the checks are EXPECT and not ASSERT, because an early return would leave the
    // virtual clock installed for the tests that follow.
    platform::setClock(&clock);
    // Runs the loop once with no waiting time, so a timer that has come due on the virtual clock
    // fires and nothing else holds the test up.
    auto pass = [] { platform::RunLoop::current().runMode(platform::kDefaultRunLoopMode, 0); };
    auto waitVirtual = [&](const std::function<bool()>& done)
    {
        // The deadline uses the real steady clock. The virtual one moves only when the test
        // advances it, so a limit measured on it would never be reached.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            pass();
            std::this_thread::yield();
        }
        return done();
    };

    m_poller->resetToDefaultPollingFrequency();
    EXPECT_EQ(m_poller->getPollingFrequency(), 45.0);
    // 44.5 seconds is just short of the 45 second interval. The further second below makes 45.5
    // and brings the first poll.
    clock.advance(44.5);
    pass();
    EXPECT_FALSE(m_poller->isInPoll()) << "no poll before the interval";
    clock.advance(1.0);
    pass();
    EXPECT_TRUE(m_poller->isInPoll());
    EXPECT_TRUE(waitVirtual([&] { return !m_poller->isInPoll(); }));
    clock.advance(45.0);
    pass();
    EXPECT_TRUE(waitVirtual([&] { return m_batches.size() == 2 && !m_poller->isInPoll(); }));
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"0", "9"}));

    // A frequency of 0 stops the heartbeat: 100 seconds, more than two intervals, then pass
    // without a poll.
    m_poller->changePollingFrequency(0);
    EXPECT_EQ(m_poller->getPollingFrequency(), 0.0);
    clock.advance(100);
    pass();
    EXPECT_FALSE(m_poller->isInPoll());
    platform::setClock(nullptr);
    VZBootstrapService::shutdownService();
}

} // namespace
} // namespace kittest
