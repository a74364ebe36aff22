// The pages as a player meets them in a window: taps hit-tested through the view tree, typing
// through the keyboard, snapshots read back by libpng.

#include "OutreachTestSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/pages/social/VZInvitePages.h"
#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/pages/social/VZUserSettingController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/PNGReader.h"

using platform::Ref;

namespace
{

// Adds a UI driver to the shared outreach fixture. The driver is built on the fixture's window, so
// it is made after the base SetUp and destroyed before the base TearDown.
class OutreachOnScreen : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends that function alone, so this one has to
        // stop by itself before it dereferences the window.
        if (HasFatalFailure() || IsSkipped())
            return;
        driver = std::make_unique<platform::testing::UIDriver>(*window);
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZUserCell");
    }
    void TearDown() override
    {
        driver.reset();
        OutreachPageTest::TearDown();
    }
    std::unique_ptr<platform::testing::UIDriver> driver;
};

TEST_F(OutreachOnScreen, APostIsTypedTickedAndSentWithTaps)
{
    // Twitter is the one linked network in this reply, so Send depends on a single tick: taking it
    // off must disable the button and putting it back must enable it.
    reply("credentials.xml", "<resources><users_credential><credential_type>twitter</credential_type>"
                             "<is_linked>1</is_linked></users_credential></resources>");
    auto page = platform::ref_cast<VZSendSocialNotificationController>(
        VZControllerLoader::load("SendSocialNotification", nullptr));
    ASSERT_TRUE(page);
    // No starting words are given, so the field begins empty and what the driver types is the
    // whole of the player's part.
    page->setPrepopulatedText(std::string("I dived 40 m"), std::nullopt);
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitUntil([&] { return page->networkCell(vz::pages::kNetworkTwitter) != nullptr; }));
    driver->advance(0.1);
    EXPECT_TRUE(page->sendButton()->isEnabled());

    // The Facebook row is not linked: its connect text shows; Twitter's post text shows.
    const std::string tree = driver->dumpTree();
    EXPECT_NE(tree.find("\"text\":\"Connect to Facebook\""), std::string::npos);
    EXPECT_NE(tree.find("\"text\":\"Post to Twitter\""), std::string::npos);
    // The tap finds its target by the text on screen, so it also proves that the label can be seen
    // and reached. The same row is hit twice to flip the tick off and on.
    ASSERT_TRUE(driver->tap("Post to Twitter")) << "untick";
    EXPECT_FALSE(page->sendButton()->isEnabled());
    ASSERT_TRUE(driver->tap("Post to Twitter")) << "tick again";
    EXPECT_TRUE(page->sendButton()->isEnabled());

    platform::TextField* field = page->submitTextCell()->message.get();
    ASSERT_TRUE(field->becomeFirstResponder());
    {
        auto typed = driver->type("so deep");
        ASSERT_TRUE(typed) << typed.message;
    }
    EXPECT_EQ(field->text(), "so deep");
    const std::string shot = m_dir.file("post.png");
    ASSERT_TRUE(driver->snapshot(shot));
    platform::RGBAFrame frame = bdtest::readPNG(shot);
    ASSERT_EQ(frame.width, 320);
    // The ticked box (green check on white) on the Twitter row.
    VZSendSocialNotificationCell* twitter = page->networkCell(vz::pages::kNetworkTwitter);
    // Converting to a null view gives window coordinates. The frame width checked above lets them
    // serve as pixel positions without scaling. The point (6, 6) lies inside the box.
    const platform::Point box = twitter->sendToNetworkCheckBoxView->convertPointToView({6, 6}, nullptr);
    const std::uint8_t* white = frame.pixel(int(box.x), int(box.y));
    EXPECT_GT(int(white[0]), 200);
    EXPECT_GT(int(white[1]), 200);

    ASSERT_TRUE(driver->pressReturn()) << "the keyboard's Send key";
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == home.get(); }));
    auto sent = form("notifications.xml", 0);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "msg=I dived 40 m  so deep"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "networks[]=Twitter"), sent.end());
}

TEST_F(OutreachOnScreen, TheSettingsAndTheInvitationOpenAndSendFromTaps)
{
    // One section with one boolean setting that is off, so the switch cell used below is row 0 of
    // section 0.
    reply("settings.xml",
          "<resource_sections><resource_section><name>Privacy</name><identifier>p</identifier>"
          "<resources><user_setting><id>11</id><name>Share Location</name><value>0</value>"
          "<value_type>bool</value_type><key>location</key></user_setting></resources>"
          "</resource_section></resource_sections>");
    auto settings =
        platform::ref_cast<VZUserSettingController>(VZControllerLoader::load("UserSetting", nullptr));
    ASSERT_TRUE(settings);
    nav->pushViewController(settings, false);
    ASSERT_TRUE(waitUntil([&] { return settings->sections() && !settings->sections()->empty(); }));
    // The unit starts at 1 because the wait after the switch is flipped looks for 0. If it were 0
    // already, that wait would pass without the switch having done anything.
    VadoZidor::setUserDistanceUnit(1);
    driver->advance(0.1);
    const std::string shot = m_dir.file("settings.png");
    ASSERT_TRUE(driver->snapshot(shot));
    EXPECT_FALSE(bdtest::readPNG(shot).empty());
    // The table hands a touch inside a row to the row's content view, so the switch is flipped as
    // its action would be.
    auto cell = platform::ref_cast<VZUserSettingCell>(
        settings->cellForRowAtIndexPath(*settings->tableView(), {0, 0}));
    ASSERT_TRUE(cell);
    // The new state is set before the event goes out, so a handler that reads the switch sees it
    // on.
    cell->booleanSwitch->setOn(true);
    cell->booleanSwitch->sendActionsForControlEvents(platform::ControlEventValueChanged);
    ASSERT_TRUE(waitUntil([&] { return VadoZidor::userDistanceUnit() == 0; }));
    // The first entry of a form is the method and status of the request, not one of its fields.
    EXPECT_EQ(form("users/@me/settings.xml", 0, "POST")[0], "POST 200");

    (void)nav->popToRootViewControllerAnimated(false);
    auto invite = VZSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(std::nullopt);
    ASSERT_TRUE(invite);
    nav->pushViewController(invite, false);
    ASSERT_TRUE(waitUntil([&] { return invite->definition() != nullptr; }));
    auto friendOne = platform::make<VZUser>();
    friendOne->setResourceId("31");
    // The selection is handed to the page directly, with one friend who has no more than an id;
    // the taps start at the Invite button.
    invite->updateSelectedType(0, {friendOne});
    driver->advance(0.1);
    ASSERT_TRUE(driver->tap("Invite")) << driver->dumpTree();
    auto* compose = dynamic_cast<VZInviteFriendsController*>(nav->topViewController());
    ASSERT_TRUE(compose);
    // The compose page is on top as soon as the tap returns, but its header comes later, and the
    // Send tap below waits for it.
    ASSERT_TRUE(waitUntil([&] { return compose->header() != nullptr; }));
    driver->advance(0.1);
    ASSERT_TRUE(driver->snapshot(m_dir.file("compose.png")));
    ASSERT_TRUE(driver->tap("Send")) << driver->dumpTree();
    ASSERT_TRUE(
        waitUntil([&] { return dynamic_cast<VZInviteCompleteController*>(nav->topViewController()); }));
    EXPECT_EQ(form("invites.xml", 0, "POST")[0], "POST 200");
    driver->advance(0.1);
    ASSERT_TRUE(driver->tap("OK"));
    // Read without waiting: the tap on OK must have brought the home page back by the time it
    // returns.
    EXPECT_EQ(nav->topViewController(), home.get());
}

} // namespace
