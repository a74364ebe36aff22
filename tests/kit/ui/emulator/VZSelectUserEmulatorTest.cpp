/*
 * Removes one of two accounts through the user selection widget's table and its confirmation, then
 * reads the service emulator's request log to check what was sent. The fixture authenticates
 * before anything else, starts the user service that sends the removal, and puts the widget in a
 * visible window. The table changes as soon as the confirmation button is pressed, while the
 * request is only awaited afterwards.
 */
#include "kit/kernel/VZClass.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZSelectUserWidget.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

class SelectUserAgainstTheEmulator : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // A failed assertion or a skip in the base set-up returns only from that function, so it
        // has to be asked for here. The tear-down still runs after this early return, with no
        // widget made.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        // The removal goes through the user service, which the kit's service layer starts.
        VZUserService::initializeService();
        vz::ui::registerTableClasses();
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZUserCell");
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        widget = platform::make<VZSelectUserWidget>();
        widget->initWithFrame({0, 0, 320, 300});
        widget->awakeFromNib();
        window->addSubview(widget.get());
    }
    void TearDown() override
    {
        // Each cancel has to take the topmost alert away, or this loop would not end.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (widget)
            widget->removeFromSuperview();
        // The last reference held here is dropped while the user service is still running.
        widget = nullptr;
        VZUserService::shutdownService();
        RequestPathTest::TearDown();
    }
    Ref<platform::Window> window;
    Ref<VZSelectUserWidget> widget;
};

TEST_F(SelectUserAgainstTheEmulator, ARemovedAccountIsForgottenBySignedRequestAfterTheConfirmation)
{
    auto ann = platform::make<VZUser>(), bo = platform::make<VZUser>();
    ann->setResourceId("11");
    ann->setName("Ann");
    bo->setResourceId("12");
    bo->setName("Bo");
    widget->setUserResources({ann, bo});
    VZSelectUserController& page = *widget->widgetController();
    platform::TableView* table = page.tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);

    // The path {0, 1} is the second row, Bo. The deletion has to be confirmed, so the next step
    // looks for the sheet.
    page.commitEditingStyle(*table, platform::TableViewCellEditingStyle::Delete, {0, 1});
    platform::AlertBase* sheet = platform::AlertBase::topmost();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(
        sheet->title(),
        "You are about to remove Bo from this device. If Bo is not secured then the account will be lost!");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Remove");
    sheet->pressButtonAtIndex(0);
    // Checked before any wait, so the row goes without waiting for the service's reply.
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);

    ASSERT_TRUE(waitUntil([&] { return !loggedRequests("users/remove_from_device.xml").empty(); }));
    const std::string line = loggedRequests("users/remove_from_device.xml").front();
    EXPECT_NE(line.find("\"method\": \"POST\""), std::string::npos) << line;
    EXPECT_NE(line.find("[\"user_id\", \"12\"]"), std::string::npos) << line;
    const std::string udid = platform::Device::currentDevice()->uniqueIdentifier();
    EXPECT_NE(line.find("[\"udid\", \"" + udid + "\"]"), std::string::npos) << line;
    // The emulator answers this path only for a request signed with the player's access token.
    EXPECT_NE(line.find("\"status\": 200"), std::string::npos) << line;
    // The log masks the token's value, so this shows only that a token was sent.
    EXPECT_NE(line.find("[\"oauth_token\", \"(hidden)\"]"), std::string::npos) << line;
}

} // namespace
