/*
 * Drives the application's state changes and the network's reachability, and checks how the kit
 * reacts. The fixture puts in a recorder that hands the kit a real poller and a fake location fix
 * and keeps both, so a test can read the interval or see the fix stop. Subsystems are set before
 * the kit starts, since start-up is when it asks for them. Tests clear the recorded calls between
 * steps, so each check sees only what the last change caused.
 */
#include "tests/kit/core/KitTestSupport.h"

#include "kit/core/VZPoller.h"
#include "kit/kernel/VZReachability.h"
#include "tests/support/RunLoopWait.h"

#include "platform/foundation/Application.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace
{

// A location fix the test sees stop.
class FakeLocation : public platform::Object, public vz::LocationUpdater
{
public:
    bool updating = true;
    bool isLocationUpdating() const override { return updating; }
    void stopUpdatingLocation() override { updating = false; }
};

// The recorder with a real poller and a fake location.
class LifeCycleRecorder : public kittest::Recorder
{
public:
    // Keeps the poller for the tests to inspect. It is set up without a provider, and the one
    // passed in is ignored.
    platform::Ref<platform::Object> createPoller(platform::Object*, const std::string& url) override
    {
        poller = platform::make<VZPoller>();
        (void)poller->initWithProvider(nullptr, url);
        return poller;
    }
    // Each call makes a new fix and replaces the kept one, so a test that needs the earlier fix
    // must hold its own reference.
    platform::Ref<platform::Object> startLocation() override
    {
        record("startLocation");
        location = platform::make<FakeLocation>();
        return location;
    }
    platform::Ref<VZPoller> poller;
    platform::Ref<FakeLocation> location;
};

class LifeCycle : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        recorder = std::make_shared<LifeCycleRecorder>();
        m_recorder = recorder;
        VadoZidor::setSubsystems({m_recorder, m_recorder});
    }
    // Gives the recorded calls that begin with the prefix, in order: "session login" finds
    // "session loginUserId 0". Other calls made in the same step are left out and cannot upset a
    // check.
    std::vector<std::string> calls(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const auto& c : m_recorder->calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    std::shared_ptr<LifeCycleRecorder> recorder;
};

TEST_F(LifeCycle, ResigningActiveStopsPollingAndBecomingActiveRestoresTheInterval)
{
    auto& app = platform::Application::sharedApplication();
    app.finishLaunching();
    initializeKit();
    ASSERT_TRUE(recorder->poller);
    recorder->poller->changePollingFrequency(45);
    app.resignActive();
    // An interval of 0 means that polling is stopped; the 45 is kept aside until the application
    // is active again.
    EXPECT_EQ(recorder->poller->getPollingFrequency(), 0);
    EXPECT_EQ(VadoZidor::pollingFrequencyBeforeResigningActive(), 45);
    app.becomeActive();
    EXPECT_EQ(recorder->poller->getPollingFrequency(), 45);
}

TEST_F(LifeCycle, TheBackgroundStopsALocationFixAndTheForegroundRestartsItOnlyThen)
{
    auto& app = platform::Application::sharedApplication();
    app.finishLaunching();
    // These settings are in place before the kit starts, and start-up then takes the location fix
    // that the test needs.
    VadoZidor::setUserApprovedDedir();
    VadoZidor::setUserDistanceUnit(2);
    VadoZidor::setDoneWithGetTheMost(true);
    initializeKit();
    ASSERT_TRUE(recorder->location);
    // Held here because the return to the foreground replaces the recorder's fix with a new one.
    auto first = recorder->location;
    // Drops the startLocation of start-up, so the single call found below is the restart.
    m_recorder->clear();
    app.enterBackground();
    EXPECT_FALSE(first->updating);
    app.enterForeground();
    EXPECT_THAT(calls("startLocation"), ElementsAreArray({"startLocation"}));

    // A fix that had already stopped is not taken again.
    recorder->location->updating = false;
    m_recorder->clear();
    app.enterBackground();
    app.enterForeground();
    EXPECT_TRUE(calls("startLocation").empty());
}

TEST_F(LifeCycle, RegainingTheNetworkBootstrapsOnlyAnApprovedPlayer)
{
    struct Case
    {
        bool approved;
        std::vector<std::string> logins;
    };
    // The player who refused expects no login; the one who approved expects exactly one, for user
    // 0.
    for (const Case& c : std::vector<Case>{{false, {}}, {true, {"session loginUserId 0"}}})
    {
        if (c.approved)
            VadoZidor::setUserApprovedDedir();
        else
            VadoZidor::setUserDeniedDedir();
        initializeKit();
        // Ends any bootstrap begun at start-up. While one is in progress further requests are
        // dropped, and the login expected below would not come.
        VadoZidor::abortBootstrap();
        m_recorder->clear();
        // The network is first lost so that the later WiFi status is a real change.
        VZReachability::Instance()->source()->setStatus(platform::Reachability::NotReachable);
        // The change is reported through the run loop, not inside setStatus, so the test waits for
        // the recorder to hear it before it goes on.
        ASSERT_TRUE(bdtest::runUntil([&] { return !calls("gameServerReachabilityChanged").empty(); }, 10));
        m_recorder->clear();
        VZReachability::Instance()->source()->setStatus(platform::Reachability::ReachableViaWiFi);
        ASSERT_TRUE(bdtest::runUntil([&] { return !calls("gameServerReachabilityChanged").empty(); }, 10));
        EXPECT_EQ(calls("session login"), c.logins) << c.approved;
        // Losing the network does nothing here.
        m_recorder->clear();
        VZReachability::Instance()->source()->setStatus(platform::Reachability::NotReachable);
        ASSERT_TRUE(bdtest::runUntil([&] { return !calls("gameServerReachabilityChanged").empty(); }, 10));
        EXPECT_TRUE(calls("session login").empty());
        // Each round starts a kit of its own, so the approval of one does not meet a kit started
        // under the other.
        VadoZidor::shutdown();
    }
}

} // namespace
