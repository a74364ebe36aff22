/*
 * Renders table cell backgrounds and drives a single-resource table page, checking the results
 * through pixels, cells and recorded calls. One fixture composes a small window and reads single
 * pixels back from it. The other shows a page that stores the success delegate it is given, so the
 * test decides when a reply arrives and with what. Control runs from showing the page, to its
 * request, to the invoked delegate, to the rows of the table. The clock is virtual, so pending
 * work runs only when the driver advances it, and each check comes after such a step.
 */
#include "kit/ui/VZTableCellHelper.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZClass.h"
#include "kit/ui/VZTableSimpleControllers.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using platform::IndexPath;
using platform::Ref;

using platform::ScopedVirtualClock;

namespace
{

// Premultiplied alpha last with big-endian 32-bit order lays the bytes out as R, G, B, A, the
// order in which solidImage writes them.
constexpr std::uint32_t kRGBA =
    static_cast<std::uint32_t>(platform::ImageAlphaInfo::PremultipliedLast) | platform::BitmapByteOrder32Big;

Ref<platform::PlatformImage> solidImage(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // 4 by 4 pixels at 4 bytes each give 64 bytes, and one row takes 16, the stride passed to the
    // image. Alpha is 255, so the premultiplied colours equal the plain ones.
    std::vector<std::uint8_t> px(4 * 4 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return platform::PlatformImage::imageWithCGImage(platform::Image::create(
        4, 4, 8, 32, 16, platform::ColorSpace::deviceRGB(), kRGBA, px.data(), px.size()));
}

class CellHelpers : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        window = platform::Window::windowWithFrame({0, 0, 100, 100});
        // White shows wherever the view leaves a corner uncovered, so a rounded corner reads as
        // exactly 255, 255, 255, 255.
        window->setBackgroundColor(platform::Color::whiteColor());
    }
    std::array<std::uint8_t, 4> px(int x, int y)
    {
        // The window is composed anew on each call, so a read reflects the views present at that
        // moment.
        platform::RGBAFrame frame = window->composedFrame();
        const std::uint8_t* p = frame.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // Members are destroyed in reverse order, so the window goes while the virtual clock is still
    // in place.
    ScopedVirtualClock clock;
    Ref<platform::Window> window;
};

TEST_F(CellHelpers, BackgroundsRoundTheCornersOfTheirEdgeStyle)
{
    const std::array<std::uint8_t, 4> red{220, 0, 0, 255}, white{255, 255, 255, 255};
    // The flags give the expected corners for a style: style 0 must leave (0, 0) and (99, 0) white
    // but (0, 99) and (99, 99) red.
    struct Case
    {
        int style;
        bool topRounded, bottomRounded;
    };
    for (const Case& c :
         std::vector<Case>{{0, true, false}, {1, false, true}, {2, true, true}, {3, false, false}})
    {
        SCOPED_TRACE(c.style);
        auto v = VZTableCellBackgroundView::viewWithFrame({0, 0, 100, 100}, "", c.style);
        v->setImage(solidImage(220, 0, 0));
        window->addSubview(v.get());
        // The corner pixel is outside a radius-10 rounding; the middle is always drawn.
        EXPECT_EQ(px(50, 50), red);
        EXPECT_EQ(px(0, 0), c.topRounded ? white : red);
        EXPECT_EQ(px(99, 0), c.topRounded ? white : red);
        EXPECT_EQ(px(0, 99), c.bottomRounded ? white : red);
        EXPECT_EQ(px(99, 99), c.bottomRounded ? white : red);
        // The top edge is straight again 10 points in, so this pixel is red for every style. A
        // larger radius would turn it white.
        EXPECT_EQ(px(10, 0), red);
        // Without the removal the next view would lie over this one, and its cut corners would
        // show red instead of white.
        v->removeFromSuperview();
    }
}

// A single-resource page: the reply's resource becomes sections of described cells.
class ProfilePage : public VZTableSingleControllerHelper
{
public:
    std::vector<std::string> asked;
    VZDelegate success;
    std::vector<std::pair<int, IndexPath>> actions;
    void getShowWithId(const std::string& id, const VZDelegate& s, const VZDelegate&) override
    {
        // The request is only noted. Nothing is answered until the test invokes the stored
        // delegate.
        asked.push_back(id);
        success = s;
    }
    std::optional<SectionList> tableSectionDescriptionsForResource(const Ref<platform::Object>& r) override
    {
        auto page = VZPaginatedSeries::paginatedSeries();
        // Three rows share one name and one resource, so the test can expect three rows from a
        // reply holding a single user.
        for (const char* name : {"Plain", "Plain", "Plain"})
            page->addObject(VZTableSectionCellDescription::cellController(name, r));
        return SectionList{VZTableSectionDescription::sectionWithTitle("Profile", page)};
    }
    std::optional<std::string> actionCellClassName() override { return "Buttons"; }
    void actionPressedForTag(int tag, const IndexPath& path) override { actions.emplace_back(tag, path); }
};

class SingleTables : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        vz::ui::registerTableClasses();
        // The short names the page uses, "Plain" and "Buttons", resolve to these classes once the
        // prefix "VZ" and the ending "Cell" are added.
        vz::ClassRegistry::shared().define<VZTableCellHelper>("VZPlainCell");
        vz::ClassRegistry::shared().define<VZTableCellHelperActionCell>("VZButtonsCell");
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        driver.emplace(*window);
        page = platform::make<ProfilePage>();
        // The id has to be set before the page is shown, because showing it sends the request that
        // carries the id.
        page->resourceId = "77";
        window->setRootViewController(VZNavigationController::controllerWithRootViewController(page));
        driver->advance(0.5);
    }
    void TearDown() override
    {
        // The page keeps the delegate it was handed, and the delegate keeps the page.
        page->success = VZDelegate();
        window->setRootViewController(nullptr);
        KitScreen::TearDown();
    }
    ScopedVirtualClock clock;
    Ref<platform::Window> window;
    std::optional<platform::testing::UIDriver> driver;
    Ref<ProfilePage> page;
};

TEST_F(SingleTables, TheResourceOfTheIdBecomesItsSectionsAndAnActionRowReportsItsButton)
{
    ASSERT_EQ(page->asked, (std::vector<std::string>{"77"}));
    auto u = platform::make<VZUser>();
    u->setResourceId("77");
    VZDelegate s = page->success;
    s.invoke(VZPaginatedSeries::paginatedSeriesWithObject(u));
    driver->advance(0.5);
    platform::TableView* t = page->tableView();
    ASSERT_EQ(t->numberOfRowsInSection(0), 3);
    auto* cell = dynamic_cast<VZTableCellHelper*>(t->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Plain");
    EXPECT_EQ(cell->resource().get(), u.get());
    EXPECT_EQ(cell->owningTable(), page.get());

    // The item at row 2 expands: its action row (row 3) reports the pressed button's tag and path.
    page->toggleExpansionAtIndexPath({0, 2});
    driver->advance(0.5);
    ASSERT_TRUE(page->isExpandedAtIndexPath({0, 2}));
    ASSERT_EQ(t->numberOfRowsInSection(0), 4);
    auto* action = dynamic_cast<VZTableCellHelperActionCell*>(t->cellForRowAtIndexPath({0, 3}));
    ASSERT_TRUE(action);
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setTag(3);
    action->buttonPressed(*button);
    ASSERT_EQ(page->actions.size(), 1u);
    // The reported path is that of the action row itself, row 3, not that of the expanded item in
    // row 2.
    EXPECT_EQ(page->actions[0], (std::pair<int, IndexPath>{3, {0, 3}}));
    page->toggleExpansionAtIndexPath({0, 2});
    driver->advance(0.5);
    EXPECT_EQ(t->numberOfRowsInSection(0), 3);

    // A reply without objects leaves no sections: the empty data set shows.
    s = page->success;
    page->reloadDataFromServer();
    // The reload stores a new delegate in the page, so it is read again here before the empty
    // reply is sent.
    VZDelegate again = page->success;
    again.invoke(VZPaginatedSeries::paginatedSeries());
    driver->advance(0.5);
    EXPECT_FALSE(page->sections());
    EXPECT_TRUE(page->emptyTableController());
    EXPECT_EQ(t->numberOfRowsInSection(0), 0);
}

} // namespace
