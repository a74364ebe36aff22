/*
 * The tests check the discovery pages and their table rows by what they lay out, without waiting
 * for any reply. Pages and cells are mostly made through VZControllerLoader by name, so a name
 * that no longer leads to the right class fails here as well. Row tests fill a cell with made-up
 * data, force a layout and compare frames for each orientation. expectInside() is the shared check
 * that walks a cell's view tree and keeps each visible view within the row's height.
 */
#include "DashboardTestSupport.h"

#include "kit/pages/dashboard/VZGameDiscoveryController.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/ui/TableView.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class GameDiscovery : public DashboardTest
{
};

TEST_F(GameDiscovery, TheGamesTabAlwaysShowsTheTopLevelWithItsFooter)
{
    online = false;
    makeWindow();
    Ref<platform::ViewController> loaded = VZControllerLoader::load("GameDiscovery", nullptr);
    auto page = platform::ref_cast<VZGameDiscoveryController>(loaded);
    ASSERT_TRUE(page) << "the games tab's name loads the discovery page";
    // A page name is set on purpose before the page appears. viewWillAppear() has to clear it
    // again and leave scope 2, the top level, whatever was asked for.
    page->setTargetDiscoveryPageName("developers_picks");
    page->viewWillAppear(false);
    EXPECT_EQ(page->scope(), 2);
    EXPECT_EQ(page->targetDiscoveryPageName(), "");
    EXPECT_FALSE(page->allowEditing());
    EXPECT_EQ(page->getNoDataFoundMessage(), "No game categories were found. This is probably an error.");
    // No value here means that the table gets no header.
    EXPECT_EQ(page->getTableHeaderControllerName(), std::nullopt);

    platform::View* footer = page->footerView();
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame(), (platform::Rect{0, 0, page->view()->frame().size.width, 32}));
    EXPECT_EQ(footer->autoresizingMask(), 2u);
    ASSERT_TRUE(footer->backgroundColor());
    EXPECT_EQ(page->tableView()->tableFooterView(), footer);
    // The order of the subviews matters, as they are looked up by index: two lines first, then the
    // label. The lines are 1 high, at the top edge and at 32 - 1 = 31, so the second ends exactly
    // at the footer's lower edge.
    ASSERT_EQ(footer->subviews().size(), 3u);
    EXPECT_EQ(footer->subviews()[0]->frame(), (platform::Rect{0, 0, footer->frame().size.width, 1}));
    EXPECT_EQ(footer->subviews()[1]->frame(), (platform::Rect{0, 31, footer->frame().size.width, 1}));
    auto* text = dynamic_cast<platform::Label*>(footer->subviews()[2].get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), VZGameDiscoveryController::kFooterText);
    EXPECT_EQ(text->autoresizingMask(), 18u);
    EXPECT_TRUE(text->adjustsFontSizeToFitWidth());
}

TEST_F(GameDiscovery, ACategoryRowLaysOutItsIconTextAndArrowByOrientation)
{
    struct Case
    {
        bool large, landscape;
        float frameWidth, iconWidth;
        const char* arrow;
    };
    // The widths follow the orientation and the arrow follows the screen size. In both
    // orientations the frame is 14 wider than the icon: 118 - 104 and 164 - 150.
    for (const Case c : {Case{false, false, 118, 104, "VZCustomDisclosure.png"},
                         Case{false, true, 164, 150, "VZCustomDisclosure.png"},
                         Case{true, true, 164, 150, "VZCustomDisclosureIPad.png"}})
    {
        // The first two cases share an arrow name, so the orientation is added to tell their
        // failures apart.
        SCOPED_TRACE(c.arrow + std::string(c.landscape ? " landscape" : " portrait"));
        // The layout flags must be set, and answer() called, before the cell is made.
        large = c.large;
        landscape = c.landscape;
        answer();
        auto cell = platform::make<VZGameDiscoveryCategoryCell>();
        cell->initVZTableCellHelper("GameDiscoveryCategory");
        auto category = platform::make<VZGameDiscoveryCategory>();
        category->name = "Puzzle";
        category->subtext = "12 games";
        category->secondaryText = "New this week";
        category->iconUrl = "http://127.0.0.1:9/icon.png";
        cell->onResourceChanged(category);
        cell->setFrame({0, 0, c.landscape ? 480.0f : 320.0f, 76});
        // This cell is in no window, so the test asks for the layout itself once the frame is set.
        cell->layoutSubviews();
        EXPECT_EQ(cell->nameLabel->text(), "Puzzle");
        EXPECT_EQ(cell->subtextLabel->text(), "12 games");
        EXPECT_EQ(cell->secondaryTextLabel->text(), "New this week");
        EXPECT_EQ(cell->iconFrame->frame().size.width, c.frameWidth);
        EXPECT_EQ(cell->iconView->frame().size.width, c.iconWidth);
        if (!c.landscape)
        {
            // The text column ends at 137 + 143 = 280, clear of the arrow, which starts at 320 -
            // 22 = 298.
            EXPECT_EQ(cell->textContentView->frame(), (platform::Rect{137, 0, 143, 76}));
        }
        EXPECT_EQ(cell->disclosureView->frame().origin.x, cell->frame().size.width - 22);
        EXPECT_EQ(cell->disclosureView->imageName(), c.arrow);
        EXPECT_TRUE(cell->disclosureView->image());
        EXPECT_TRUE(dynamic_cast<VZTableCellBackgroundView*>(cell->backgroundView()));
        EXPECT_TRUE(cell->wantsToConfigureSelf());
        ASSERT_TRUE(cell->iconFrame->image());
        // The caps are the parts of the picture that aren't stretched, so the frame can grow from
        // 118 to 164 without distorting its left and top edges.
        EXPECT_EQ(cell->iconFrame->image()->leftCapWidth(), 21);
        EXPECT_EQ(cell->iconFrame->image()->topCapHeight(), 19);
    }
}

// The rows lie inside the cell's own frame (the height the table gives the row): none spills into
// the next row.
void expectInside(const platform::View& view, const platform::View& cell, const std::string& path)
{
    for (const auto& sub : view.subviews())
    {
        // A hidden view is skipped with everything below it, since nothing in it is drawn.
        if (sub->isHidden())
            continue;
        // Frames are relative to the parent, so bounds are converted to the cell's coordinates.
        // This way a deeply nested view is measured against the row itself.
        const platform::Rect f = sub->convertRectToView(sub->bounds(), &cell);
        const std::string here = path + "/" + sub->className();
        // Half a point of slack on each side absorbs rounding: a row 76 high accepts a lower edge
        // up to 76.5. Only the vertical extent is checked.
        EXPECT_GE(f.origin.y, -0.5f) << here;
        EXPECT_LE(f.origin.y + f.size.height, cell.frame().size.height + 0.5f) << here;
        // The path grows by one class name per level, so a failure names the view that spills out.
        expectInside(*sub, cell, here);
    }
}

TEST_F(GameDiscovery, EveryDiscoveryRowLoadsByItsCellNameAndKeepsItsContentInsideItsHeight)
{
    makeWindow();
    for (const char* name : {"GameDiscoveryCategory", "GameDiscoveryNewsItem", "GameDiscoveryImageHyperlink"})
    {
        SCOPED_TRACE(name);
        Ref<platform::TableViewCell> cell = VZControllerLoader::loadCell(name, nullptr);
        ASSERT_TRUE(cell) << "a table cell of that name";
        // Only the width is imposed. The height stays the one the cell was loaded with, as that is
        // the height under test.
        cell->setFrame({0, 0, 308, cell->frame().size.height});
        cell->layoutIfNeeded();
        expectInside(*cell, *cell, "");
    }
}

TEST_F(GameDiscovery, TheNewsPageAsksForItsItemsPage)
{
    // The id arrives through the parameter dictionary, under the name newsItemId, and must end up
    // in the path the page asks for.
    Ref<platform::ViewController> loaded = VZControllerLoader::loadWithParamsDictionary(
        "GameDiscoveryNewsItem", platform::Dictionary{{"newsItemId", "31"}}, nullptr);
    auto page = platform::ref_cast<VZGameDiscoveryNewsItemController>(loaded);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getAction(), "game_discovery_news_items/31.iphone");
    EXPECT_EQ(page->getTitle(), "News");
}

} // namespace
