/*
 * Checks that the device, the screen and the status bar follow the active profile, and that the
 * device keeps its identifier and reports orientation changes. Profile, device, application and
 * notification center are shared by the whole process, so what one test sets would be seen by the
 * next. The fixture resets the profile and orientation, while tests that show the status bar hide
 * it again themselves. The identifier is tied to the data directory, which is new for each test.
 */
#include "platform/foundation/Device.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace platform;

namespace
{

// The profile is reset both before and after a test, so neither an earlier leftover nor this
// test's own choice leaks through. The fresh data directory means no identifier file exists at the
// start.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileLocations::setDataDirectory(data.path());
        Device::setProfile(DeviceProfile{});
    }
    void TearDown() override
    {
        Device::setProfile(DeviceProfile{});
        Device::currentDevice()->setOrientation(DeviceOrientation::Portrait);
    }
    bdtest::TempDir data;
};

TEST_F(DeviceTest, ThePhoneAndTabletProfiles)
{
    // The same object is kept across the profile changes below, which shows that it answers from
    // the current profile and not from a copy taken when it was obtained.
    Ref<Device> d = Device::currentDevice();
    EXPECT_EQ(d->systemName(), "iPhone OS");
    EXPECT_EQ(d->systemVersion(), "4.2.1");
    EXPECT_EQ(d->model(), "iPhone");
    EXPECT_EQ(d->localizedModel(), "iPhone");
    EXPECT_EQ(d->hardwareModel(), "iPhone2,1");
    EXPECT_EQ(d->userInterfaceIdiom(), UserInterfaceIdiom::Phone);
    EXPECT_EQ(Screen::mainScreen()->bounds(), Rect(0, 0, 320, 480));
    EXPECT_EQ(Screen::mainScreen()->scale(), 1.0f);

    // Scale changes the pixel density, not the bounds, which stay in points.
    Device::setProfile(DeviceProfile::phone(2));
    EXPECT_EQ(Screen::mainScreen()->scale(), 2.0f);
    EXPECT_EQ(d->hardwareModel(), "iPhone3,1");

    DeviceProfile tablet = DeviceProfile::tablet();
    tablet.systemVersion = "3.2";
    Device::setProfile(tablet);
    EXPECT_EQ(d->model(), "iPad");
    EXPECT_EQ(d->systemVersion(), "3.2");
    EXPECT_EQ(static_cast<int>(userInterfaceIdiom()), 1);
    EXPECT_EQ(Screen::mainScreen()->bounds(), Rect(0, 0, 768, 1024));
}

TEST_F(DeviceTest, TheApplicationFrameLeavesOutAShownStatusBar)
{
    Application& app = Application::sharedApplication();
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(0, 0, 320, 480)) << "hidden by default";
    // A bar along the top takes its height off the frame, 480 - 20 = 460. One down the left side
    // takes its width instead, so the frame starts at x = 20 and is 320 - 20 = 300 wide.
    app.setStatusBarFrameWhenShown(Rect(0, 0, 320, 20));
    app.setStatusBarHidden(false);
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(0, 20, 320, 460));
    app.setStatusBarFrameWhenShown(Rect(0, 0, 20, 480));
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(20, 0, 300, 480));
    Device::setProfile(DeviceProfile::tablet());
    app.setStatusBarFrameWhenShown(Rect(0, 0, 768, 20));
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(0, 20, 768, 1004));
    // Once the bar is hidden its frame no longer counts, and the whole tablet screen is available.
    app.setStatusBarHidden(true);
    app.setStatusBarFrameWhenShown(Rect(0, 0, 320, 20));
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(0, 0, 768, 1024));
}

TEST_F(DeviceTest, AShownStatusBarRunsAcrossTheDevicesScreenUnlessPlacedElsewhere)
{
    Application& app = Application::sharedApplication();
    // An empty rectangle clears any placement left in the shared application, so the bar's frame
    // is derived from the profile. Otherwise the result would depend on which test ran before.
    app.setStatusBarFrameWhenShown(Rect());
    app.setStatusBarHidden(false);
    // The bar is 20 points high on each profile and as wide as the screen. Scale 2 gives the same
    // frame as scale 1 because these are points; the tablet leaves 1024 - 20 = 1004.
    const struct
    {
        const char* name;
        DeviceProfile profile;
        Rect frame;
    } cases[] = {
        {"phone", DeviceProfile::phone(1), Rect(0, 20, 320, 460)},
        {"phone at scale 2", DeviceProfile::phone(2), Rect(0, 20, 320, 460)},
        {"tablet", DeviceProfile::tablet(), Rect(0, 20, 768, 1004)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device::setProfile(c.profile);
        EXPECT_EQ(app.statusBarFrame(), Rect(0, 0, c.frame.size.width, 20));
        EXPECT_EQ(Screen::mainScreen()->applicationFrame(), c.frame);
    }
    app.setStatusBarHidden(true);
}

TEST_F(DeviceTest, TheIdentifierIsRandomPerInstallAndKept)
{
    const std::string id = Device::currentDevice()->uniqueIdentifier();
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(Device::currentDevice()->uniqueIdentifier(), id) << "stable";

    const std::string file = data.path() + "/Library/DeviceIdentifier";
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file-type bits, leaving the permissions: read and write for the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another install (data directory) has another identifier; the first one comes back with its folder.
    bdtest::TempDir other;
    FileLocations::setDataDirectory(other.path());
    const std::string second = Device::currentDevice()->uniqueIdentifier();
    EXPECT_NE(second, id);
    FileLocations::setDataDirectory(data.path());
    // Going back to the first folder must bring back its identifier, so a value remembered from
    // the second folder would fail here.
    EXPECT_EQ(Device::currentDevice()->uniqueIdentifier(), id);

    // A damaged file is replaced, with a log line.
    std::ofstream(file) << "not an identifier";
    LogCapture log;
    const std::string fresh = Device::currentDevice()->uniqueIdentifier();
    EXPECT_EQ(fresh.size(), 40u);
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(log.contains("DeviceIdentifier"));
    // Asking again shows that the replacement was kept and is not generated anew on each call.
    EXPECT_EQ(Device::currentDevice()->uniqueIdentifier(), fresh);

    DeviceProfile fixed;
    // An identifier set in the profile takes precedence over the one stored in the data directory.
    fixed.uniqueIdentifier = "test-udid";
    Device::setProfile(fixed);
    EXPECT_EQ(Device::currentDevice()->uniqueIdentifier(), "test-udid");
}

TEST_F(DeviceTest, OrientationChangesAreNotifiedOnlyWhileGenerating)
{
    Ref<Device> d = Device::currentDevice();
    int heard = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        kDeviceOrientationDidChangeNotification, d.get(), [&](const Notification&) { ++heard; });
    d->setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(heard, 0);
    d->beginGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(d->isGeneratingDeviceOrientationNotifications());
    // The first call is a change from LandscapeLeft and is heard; the repeat sets the same value
    // and is not, so the count stays at 1.
    d->setOrientation(DeviceOrientation::LandscapeRight);
    d->setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(heard, 1) << "only changes are notified";
    EXPECT_EQ(static_cast<int>(d->orientation()), 4);
    d->endGeneratingDeviceOrientationNotifications();
    d->setOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(heard, 1);
    // The observer captures a local counter by reference, so it must be removed before the test
    // returns or a later notification would write to a dead variable.
    NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace
