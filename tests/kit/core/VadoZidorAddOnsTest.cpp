/*
 * Checks which calls reach registered add-ons, and in what order. Two add-ons, A and B, are
 * registered once for the process and write what they hear through a global pointer, which the
 * fixture aims at its own list for the length of a test. A answers the optional calls and refuses
 * push notifications; B does the reverse, so a missing or extra line shows which rule was broken.
 * The last test goes through the facade's push entry points, where a challenge is handled by the
 * kit and another notification is passed on to the add-ons.
 */
#include "tests/kit/core/KitTestSupport.h"

#include "kit/core/VadoZidorAddOns.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace
{

// The registry lives for the process: the add-ons write only while a test listens.
std::vector<std::string>* g_heard = nullptr;

class TestAddOn : public VZAddOn
{
public:
    TestAddOn(std::string name, bool optional, bool takesPush)
        : m_name(std::move(name)), m_optional(optional), m_takesPush(takesPush)
    {
    }
    // Gives the same answer for whichever optional call is asked about. B answers false and so
    // misses preInitialize, userLoggedIn and userLoggedInPostIntro, yet still hears initialize,
    // userLoggedOut, push and shutdown, which do not depend on this answer.
    bool respondsTo(Optional) const override { return m_optional; }
    void preInitializeAddOn(const platform::Dictionary&) override { hear("preInitialize"); }
    void initializeAddOn(const platform::Dictionary&) override { hear("initialize"); }
    void userLoggedIn() override { hear("userLoggedIn"); }
    void userLoggedInPostIntro() override { hear("userLoggedInPostIntro"); }
    void userLoggedOut() override { hear("userLoggedOut"); }
    // Records the call before answering, so an add-on that refuses the notification still shows
    // that it was asked.
    bool respondToPushNotification(const platform::Dictionary&, bool launch) override
    {
        hear(std::string("push") + (launch ? " at launch" : ""));
        return m_takesPush;
    }
    void shutdownAddOn() override { hear("shutdown"); }

private:
    // Does nothing while no test listens: the add-ons outlive each fixture, and with it the list
    // that the pointer refers to.
    void hear(const std::string& what)
    {
        if (g_heard)
            g_heard->push_back(m_name + " " + what);
    }
    std::string m_name;
    bool m_optional, m_takesPush;
};

class AddOns : public kittest::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // A static local is initialised once per process, so the second and later tests skip the
        // registration and do not add A and B again.
        static const bool registered = []
        {
            VadoZidorAddOns::registerAddOn(std::make_shared<TestAddOn>("A", true, false));
            VadoZidorAddOns::registerAddOn(std::make_shared<TestAddOn>("B", false, true));
            return true;
        }();
        (void)registered;
        g_heard = &heard;
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so calls made during that step are not
        // recorded and the pointer does not outlast the list.
        g_heard = nullptr;
        KitTest::TearDown();
    }
    std::vector<std::string> heard;
};

TEST_F(AddOns, TheyHearInitialisationLogInsAndShutdownInRegistrationOrder)
{
    // The kit's own add-on calls (the services' defaults reach the registry).
    VadoZidor::setSubsystems({std::make_shared<vz::KitServices>(), m_recorder});
    // Comes after setSubsystems, because start-up already makes the initialise calls that the list
    // below begins with.
    initializeKit();
    VadoZidorAddOns::notifyAddOnsUserLoggedIn();
    VadoZidorAddOns::notifyAddOnsUserLoggedInPostIntro();
    VadoZidorAddOns::notifyAddOnsUserLoggedOut();
    VadoZidor::shutdown();
    EXPECT_THAT(heard, ElementsAreArray({"A preInitialize", "A initialize", "B initialize", "A userLoggedIn",
                                         "A userLoggedInPostIntro", "A userLoggedOut", "B userLoggedOut",
                                         "A shutdown", "B shutdown"}));
}

TEST_F(AddOns, APushNotificationGoesToTheFirstAddOnThatTakesIt)
{
    // A is asked first and refuses, then B takes it, which makes the result true.
    EXPECT_TRUE(VadoZidorAddOns::allowAddOnsToRespondToPushNotification({}, true));
    EXPECT_THAT(heard, ElementsAreArray({"A push at launch", "B push at launch"}));
}

} // namespace

namespace
{

// Uses different words for the two ways to show a challenge, so the test can tell a launch from a
// push received while running.
class ChallengeRecorder : public kittest::Recorder
{
public:
    void challengeGetAndShowDetailView(const std::string& id) override { record("detail " + id); }
    void challengeGetAndShowNotification(const std::string& id) override { record("notice " + id); }
};

TEST_F(AddOns, PushedChallengesOpenTheirChallengeAndTheRestGoesToTheAddOns)
{
    auto recorder = std::make_shared<ChallengeRecorder>();
    m_recorder = recorder;
    VadoZidor::setSubsystems({m_recorder, m_recorder});
    initializeKit();
    m_recorder->clear();
    const platform::Dictionary challenge{{"notification_type", std::string("challenge")},
                                         {"resource_id", std::string("77")}};
    const platform::Dictionary other{{"notification_type", std::string("forum")}};
    EXPECT_EQ(VadoZidor::getChallengeIdIfExist(challenge), "77");
    EXPECT_FALSE(VadoZidor::getChallengeIdIfExist(other));

    // Launch options without a remote notification are not handled, and neither is a null
    // notification further down.
    EXPECT_FALSE(VadoZidor::respondToApplicationLaunchOptions({}));
    EXPECT_TRUE(VadoZidor::respondToApplicationLaunchOptions(
        platform::Dictionary{{"UIApplicationLaunchOptionsRemoteNotificationKey", challenge}}));
    EXPECT_TRUE(VadoZidor::respondToApplicationLaunchOptions(
        platform::Dictionary{{"UIApplicationLaunchOptionsRemoteNotificationKey", other}})); // B takes it
    EXPECT_FALSE(VadoZidor::applicationDidReceiveRemoteNotification(nullptr));
    // The count is compared with its earlier value, so the test does not depend on where it
    // starts.
    const unsigned before = VadoZidor::unviewedChallengesCount();
    EXPECT_TRUE(VadoZidor::applicationDidReceiveRemoteNotification(&challenge));
    EXPECT_EQ(VadoZidor::unviewedChallengesCount(), before + 1);
    // The same challenge opens its detail view at launch but gives a notice when it arrives in the
    // running application.
    EXPECT_THAT(m_recorder->calls(), ElementsAreArray({"detail 77", "notice 77"}));
    // Only the forum notification got this far; neither challenge was offered to the add-ons.
    EXPECT_THAT(heard, ElementsAreArray({"A push at launch", "B push at launch"}));
}

} // namespace
