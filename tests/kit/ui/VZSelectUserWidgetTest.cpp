/*
 * Puts a user-picking table widget on a 320 by 480 window and checks it through its page
 * controller and through simulated touches. The fixture installs facade answers, table classes and
 * loader names first; make() then builds a widget holding Ann and Bo with a recording delegate
 * attached. Tests reach the table through the current widget's controller, so anything taken from
 * it belongs to the widget built last. Time is virtual and moves when a test advances the driver.
 */
#include "kit/ui/VZSelectUserWidget.h"

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Ref;

namespace
{

// Keeps the names in tap order. One recorder serves every widget a test builds, so the list grows
// across make() calls and a test looks at the last entry.
class Picked : public VZSelectUserWidgetDelegate
{
public:
    std::vector<std::string> users;
    void selectUserWidgetDidSelectUser(VZSelectUserWidget&, VZUser& user) override
    {
        users.push_back(user.name());
    }
};

Ref<VZUser> user(const std::string& id, const std::string& name)
{
    auto u = platform::make<VZUser>();
    u->setResourceId(id);
    u->setName(name);
    return u;
}

class SelectUser : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [] { return false; };
        a.isInLandscapeMode = [] { return false; };
        a.resourceBundle = [] {
            return platform::Bundle::bundleWithPath(bdtest::sourceDir() +
                                                    "/assets/VZResources_Universal.bundle");
        };
        vz::ui::setFacadeAnswers(a);
        vz::ui::registerTableClasses();
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZUserCell");
        VZControllerLoader::setClassNamePrefix("VZ");
        VZControllerLoader::setAssetFileSuffix("Of");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver.emplace(*window);
    }
    void TearDown() override
    {
        // Alerts are not owned by the fixture, so each is cancelled in turn. The loop ends only
        // because a cancelled alert stops being the topmost one.
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
        if (widget)
            widget->removeFromSuperview();
        // Released here, while the delegate is still alive: picked is declared after widget and so
        // is destroyed before it.
        widget = nullptr;
        KitScreen::TearDown();
    }
    // May be called repeatedly in a test. The previous widget leaves the window first, so touches
    // reach only the new one, and both switches are set before awakeFromNib runs.
    void make(bool hideHeader, bool disallowEdit)
    {
        if (widget)
            widget->removeFromSuperview();
        widget = platform::make<VZSelectUserWidget>();
        widget->initWithFrame({0, 20, 320, 300});
        widget->setHideHeader(hideHeader);
        widget->setDisallowEdit(disallowEdit);
        widget->awakeFromNib();
        widget->setDelegate(&picked);
        window->addSubview(widget.get());
        widget->setUserResources({user("11", "Ann"), user("12", "Bo")});
        driver->advance(0.1);
    }
    // Looked up on each call because make() replaces the widget and its controller.
    platform::TableView* table() { return widget->widgetController()->tableView(); }
    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
    std::optional<platform::testing::UIDriver> driver;
    Ref<VZSelectUserWidget> widget;
    Picked picked;
};

TEST_F(SelectUser, TheDeviceUsersSectionAndItsHeaderFollowHideHeader)
{
    struct Case
    {
        bool hideHeader;
        std::string title;
        bool headerView;
    };
    for (const Case& c : std::vector<Case>{{false, "Device Users", true}, {true, "", false}})
    {
        SCOPED_TRACE(c.hideHeader);
        make(c.hideHeader, false);
        VZSelectUserController& page = *widget->widgetController();
        ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
        EXPECT_EQ(page.titleForHeaderInSection(*table(), 0), c.title);
        // A hidden header must give no view and a height of exactly zero; a shown one must be as
        // tall as the height the controller reports.
        Ref<platform::View> header = page.viewForHeaderInSection(*table(), 0);
        EXPECT_EQ(bool(header), c.headerView);
        if (header)
            EXPECT_EQ(header->frame().size.height, page.heightForHeaderInSection(*table(), 0));
        else
            EXPECT_EQ(page.heightForHeaderInSection(*table(), 0), 0.0f);
    }
}

TEST_F(SelectUser, ATapTellsTheDelegateAndDisallowEditOffersNoDelete)
{
    for (bool disallow : {false, true})
    {
        SCOPED_TRACE(disallow);
        make(false, disallow);
        // Row 1 is Bo. The middle of the row is converted to window coordinates, which the driver
        // works in.
        const platform::Rect r = table()->rectForRowAtIndexPath({0, 1});
        const platform::Point at =
            table()->convertPointToView({150, r.origin.y + r.size.height / 2}, nullptr);
        ASSERT_TRUE(driver->tapAt(at));
        EXPECT_EQ(picked.users.back(), "Bo");
        // A swipe of 130 points to the left along the row, from x + 100 to x - 30.
        ASSERT_TRUE(driver->drag({at.x + 100, at.y}, {at.x - 30, at.y}));
        EXPECT_EQ(bool(table()->rowShowingDelete()), !disallow);
    }
}

TEST_F(SelectUser, TheRemovalPromptNamesTheUserTwiceAndAnEmptyListShowsTheEmptyState)
{
    make(false, false);
    VZSelectUserController& page = *widget->widgetController();
    EXPECT_EQ(
        page.getResourceDeletePromptText(user("12", "Bo")),
        "You are about to remove Bo from this device. If Bo is not secured then the account will be lost!");
    EXPECT_EQ(page.getResourceDeleteConfirmText(), "Remove");
    // With no users the controller drops its sections altogether and supplies an empty-state
    // controller instead.
    widget->setUserResources({});
    driver->advance(0.1);
    EXPECT_FALSE(page.sections());
    EXPECT_TRUE(page.emptyTableController());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);

    // The busy overlay covers the page and goes again.
    page.showLoadingScreen();
    page.showLoadingScreen();
    ASSERT_TRUE(page.loadingView());
    EXPECT_EQ(page.loadingView()->frame(), page.view()->bounds());
    int overlays = 0;
    for (const auto& v : page.view()->subviews())
        overlays += v.get() == page.loadingView() ? 1 : 0;
    EXPECT_EQ(overlays, 1);
    // One hide undoes both shows: the calls are not counted.
    page.hideLoadingScreen();
    EXPECT_FALSE(page.loadingView());
}

} // namespace
