/*
 * Exercises table and scroll views with real controllers as data sources that count and log every
 * request. The fixture puts a page of 100 equal rows in a window, which loads the table once; the
 * tests then scroll, tap, drag or change rows and compare both the view's state and the logged
 * requests. Time is virtual, so a deceleration runs only as far as the driver advances it. A data
 * source must change its own rows before it tells the table of an insertion or a deletion.
 */
#include "platform/foundation/Clock.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// A table page of numbered rows that counts what the table asks.
class Rows : public TableViewController
{
public:
    int rows = 100;
    // The counters start at zero with each test's new page and already include the load done in
    // SetUp.
    int heightAsks = 0;
    int cellAsks = 0;
    int cellsMade = 0;
    bool vetoSelection = false;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deleted;
    // Compared by address, so a reused cell counts once however many rows it has shown.
    std::set<const TableViewCell*> distinctCells;

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        ++heightAsks;
        return 48.0f;
    }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        ++cellAsks;
        // Gives back a cell that has scrolled away, or nothing when none is free; a new one must
        // carry the same identifier to be found here later.
        Ref<TableViewCell> cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell)
        {
            ++cellsMade;
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "row");
        }
        distinctCells.insert(cell.get());
        // Set on new and reused cells alike, since a reused one still holds the text of its former
        // row.
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override
    {
        // An empty answer refuses the tap and leaves the earlier selection in place.
        if (vetoSelection)
            return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
    // Row 0 is the one row that cannot be swiped away.
    bool canEditRowAtIndexPath(TableView&, const IndexPath& p) override { return p.row != 0; }
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, const IndexPath& p) override
    {
        // ASSERT leaves only this function, not the test that caused the call; the rows then stay
        // as they were.
        ASSERT_EQ(style, TableViewCellEditingStyle::Delete);
        deleted.push_back(p);
        // The count drops before the table is told, because the table compares its own count, less
        // the deleted row, with what the data source answers.
        --rows;
        t.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Fade);
    }
};

// Members are destroyed in reverse order, so the driver goes before the window it refers to, and
// the virtual clock outlasts them all.
class Tables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({0, 0, 320, 480});
        page = make<Rows>();
        window->setRootViewController(page);
        // The driver needs a window to be built with, so it is held in an optional and made once
        // the window exists.
        driver.emplace(*window);
    }
    TableView* table() { return page->tableView(); }
    ScopedVirtualClock clock;
    Ref<Window> window;
    Ref<Rows> page;
    std::optional<platform::testing::UIDriver> driver;
};

TEST_F(Tables, AReloadAsksEveryHeightButOnlyAScreenfulOfCells)
{
    // The content height needs every row's height, 100 × 48 = 4800, whereas cells are wanted only
    // for rows on screen.
    EXPECT_EQ(page->heightAsks, 100);
    // 480 / 48 = 10 rows fill the view exactly.
    EXPECT_EQ(page->cellAsks, 10);
    EXPECT_EQ(table()->contentSize(), (Size{320, 4800}));
    EXPECT_EQ(table()->visibleCells().size(), 10u);
    // Row 10 starts at y = 480, exactly the lower edge, so it is not visible and has no cell.
    EXPECT_EQ(table()->cellForRowAtIndexPath({0, 10}), nullptr);
    EXPECT_EQ(table()->rectForRowAtIndexPath({0, 3}), (Rect{0, 144, 320, 48}));
    // 100 / 48 is a little over 2, so the point falls in row 2, which covers 96 to 144.
    EXPECT_EQ(table()->indexPathForRowAtPoint({5, 100}), (IndexPath{0, 2}));
}

TEST_F(Tables, ScrollingReusesCellsByIdentifier)
{
    // Goes by half rows up to the last offset, 4800 - 480 = 4320, so rows are also seen half out
    // at both ends.
    for (float y = 0; y <= 4320; y += 24)
        table()->setContentOffset({0, y});
    // Ten asks came from the first load and one for each of the 90 rows scrolled in; a row that
    // stays on screen is not asked for again.
    EXPECT_EQ(page->cellAsks, 100);
    // Never more cells than fit a screen and a row that is half out.
    EXPECT_LE(page->cellsMade, 11);
    // Every cell made was handed to the table, and each reuse brought back one of the same
    // objects.
    EXPECT_EQ(page->distinctCells.size(), std::size_t(page->cellsMade));
    ASSERT_NE(table()->cellForRowAtIndexPath({0, 99}), nullptr);
    EXPECT_EQ(table()->cellForRowAtIndexPath({0, 99})->textLabel()->text(), "Row 99");
}

TEST_F(Tables, ATapSelectsUnlessWillSelectAnswersNil)
{
    ASSERT_TRUE(driver->tap("Row 2"));
    EXPECT_EQ(page->selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(table()->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table()->cellForRowAtIndexPath({0, 2})->isSelected());
    page->vetoSelection = true;
    ASSERT_TRUE(driver->tap("Row 5"));
    // The tap was delivered, yet nothing was added to the log and row 2 is still the selected one.
    EXPECT_EQ(page->selected.size(), 1u);
    EXPECT_EQ(table()->indexPathForSelectedRow(), (IndexPath{0, 2}));
    // Appearing again clears the selection.
    page->viewWillAppear(false);
    EXPECT_FALSE(table()->indexPathForSelectedRow());
}

TEST_F(Tables, ADragScrollsWithoutSelectingAndDecelerates)
{
    TouchInput input(window.get());
    const double t0 = platform::clock().now();
    // The touch times are passed in by hand, and the release speed follows from them: 40 points
    // every 0.02 seconds.
    input.send({{1, TouchPhase::Began, {160, 400}}}, t0);
    for (int i = 1; i <= 5; ++i)
        input.send({{1, TouchPhase::Moved, {160, 400.0f - 40 * i}}}, t0 + 0.02 * i);
    input.send({{1, TouchPhase::Ended, {160, 200}}}, t0 + 0.1);
    // The finger went down on a row, but once the drag scrolls, that touch may no longer select
    // it.
    EXPECT_TRUE(page->selected.empty());
    const float released = table()->contentOffset().y;
    EXPECT_NEAR(released, 200, 1);
    EXPECT_TRUE(table()->isDecelerating());
    // The second argument bounds the wait, so a scroll that never settles fails the test instead
    // of hanging it. The content ends at offset 4320, far enough that its edge does not cut the
    // throw short.
    ASSERT_TRUE(driver->runUntil([&] { return !table()->isDecelerating(); }, 10));
    // 2000 points a second, slowing exponentially: about 1000 points further.
    EXPECT_NEAR(table()->contentOffset().y, released + 1000, 5);
}

TEST_F(Tables, SwipeDeleteCommitsThroughTheDataSource)
{
    // Row 1 covers y 48 to 96, so the swipe starts in its middle; its 130 points sideways against
    // 2 down make it a swipe, not a scroll.
    ASSERT_TRUE(driver->drag({250, 72}, {120, 74}));
    ASSERT_EQ(table()->rowShowingDelete(), (IndexPath{0, 1}));
    ASSERT_TRUE(driver->tap("Delete"));
    EXPECT_EQ(page->deleted, (std::vector<IndexPath>{{0, 1}}));
    // The tap on Delete went through commitEditingStyle, which lowered the count from 100 and
    // removed the row from the table.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 99);
    EXPECT_FALSE(table()->rowShowingDelete());
    // Row 0 cannot be edited: a swipe there shows nothing, and nothing is selected.
    ASSERT_TRUE(driver->drag({250, 24}, {120, 24}));
    EXPECT_FALSE(table()->rowShowingDelete());
    EXPECT_TRUE(page->selected.empty());
}

TEST_F(Tables, ADataSourceWithoutACellGetsAnEmptyOne)
{
    struct Holes : TableViewDataSource
    {
        int numberOfRowsInSection(TableView&, int) override { return 3; }
        // An empty reference stands for no cell; the table has to fill in one of its own for each
        // of the three rows.
        Ref<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return {}; }
    } holes;
    auto t = TableView::tableViewWithFrame({0, 0, 320, 480});
    t->setDataSource(&holes);
    t->reloadData();
    EXPECT_EQ(t->visibleCells().size(), 3u);
}

// Lets a test wait for a scroll to come to rest, by running the clock until the count goes up.
struct Pager : ScrollViewDelegate
{
    int ended = 0;
    void scrollViewDidEndDecelerating(ScrollView&) override { ++ended; }
};

// Rows of their own heights (the row's value), in two sections, counting which rows are measured.
class Heights : public TableViewController
{
public:
    // Heights differ from row to row, so a height, and the cell text made from it, tells which row
    // it is. Tests change this directly and then tell the table.
    std::vector<std::vector<float>> rows{{30, 40, 50, 60, 70}, {20, 25}};
    std::vector<IndexPath> measured;

    int numberOfSectionsInTableView(TableView&) override { return int(rows.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return int(rows[std::size_t(s)].size()); }
    std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath& p) override
    {
        // Logged in the order asked, so a test can compare the exact rows and not just their
        // number.
        measured.push_back(p);
        return rows[std::size_t(p.section)][std::size_t(p.row)];
    }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override
    {
        Ref<TableViewCell> cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(std::to_string(int(rows[std::size_t(p.section)][std::size_t(p.row)])));
        return cell;
    }
};

// Inserts rows in several ways and checks that known heights are kept where possible, with every
// row still in its right place. Only a plain insertion whose counts add up may keep them; a delete
// in the batch or a surplus row leads to measuring everything anew.
TEST_F(Tables, InsertingRowsMeasuresOnlyTheInsertedRows)
{
    const struct
    {
        const char* what;
        // In ascending order, because each path counts the rows inserted before it: {0, 6} fits a
        // section of five only after {0, 5} has gone in.
        std::vector<IndexPath> paths; // where the new rows end up
        bool batched;                 // inside begin/end updates
        bool alsoDelete;              // a delete in the same batch
        bool countsDisagree;          // the data source holds one row more than inserted
    } cases[] = {
        {"at the top", {{0, 0}, {0, 1}, {0, 2}}, false, false, false},
        {"in the middle", {{0, 2}}, false, false, false},
        {"at the end, in a batch", {{0, 5}, {0, 6}}, true, false, false},
        {"in both sections, in a batch", {{0, 1}, {1, 2}}, true, false, false},
        {"with a delete in the batch", {{0, 0}}, true, true, false},
        {"with counts that disagree", {{0, 0}}, false, false, true},
    };
    for (const auto& c : cases)
    {
        auto rows = make<Heights>();
        window->setRootViewController(rows);
        TableView& t = *rows->tableView();
        t.reloadData();
        t.selectRowAtIndexPath(IndexPath{0, 3}, false, TableViewScrollPosition::None); // the row of 60
        // Drops the asks of the reload, leaving only what the update itself measures.
        rows->measured.clear();
        // New rows are at least 100 high, so none can be mistaken for the selected one of 60.
        for (const IndexPath& p : c.paths)
            rows->rows[std::size_t(p.section)].insert(rows->rows[std::size_t(p.section)].begin() + p.row,
                                                      float(100 + p.row));
        // Section 1 grows by a row nobody announces, so the table's own count cannot match the
        // data source's.
        if (c.countsDisagree)
            rows->rows[1].push_back(5);
        if (c.batched)
            t.beginUpdates();
        if (c.alsoDelete)
        {
            // Takes out the row of 25, which is row 1 of section 1 both before and after the
            // insertion in section 0.
            rows->rows[1].pop_back();
            t.deleteRowsAtIndexPaths({{1, 1}}, TableViewRowAnimation::Fade);
        }
        t.insertRowsAtIndexPaths(c.paths, TableViewRowAnimation::Fade);
        if (c.batched)
            t.endUpdates();

        std::size_t all = 0;
        for (const auto& s : rows->rows)
            all += s.size();
        if (c.alsoDelete || c.countsDisagree)
            EXPECT_EQ(rows->measured.size(), all) << c.what << ": every row is measured again";
        else
            EXPECT_EQ(rows->measured, c.paths) << c.what;
        // Every row stands where the heights before it put it.
        float y = 0;
        // The sum runs on through both sections, with no gap between them. For the insertion in
        // the middle, section 0 holds 30, 40, 102, 50, 60, 70, so the row of 50 must stand at 172
        // and section 1 begin at 352.
        for (int s = 0; s < int(rows->rows.size()); ++s)
        {
            ASSERT_EQ(t.numberOfRowsInSection(s), int(rows->rows[std::size_t(s)].size())) << c.what;
            for (int r = 0; r < int(rows->rows[std::size_t(s)].size()); ++r)
            {
                const float h = rows->rows[std::size_t(s)][std::size_t(r)];
                EXPECT_EQ(t.rectForRowAtIndexPath({s, r}), (Rect{0, y, 320, h}))
                    << c.what << " " << s << "," << r;
                y += h;
            }
        }
        EXPECT_EQ(t.contentSize().height, y) << c.what;
        // The selected row is still the one of 60, wherever it went.
        if (!c.alsoDelete && !c.countsDisagree)
        {
            ASSERT_TRUE(t.indexPathForSelectedRow()) << c.what;
            // After three rows go in at the top, the selection has moved from row 3 to row 6, so
            // it is checked by height and not by index.
            const IndexPath sel = *t.indexPathForSelectedRow();
            EXPECT_EQ(rows->rows[std::size_t(sel.section)][std::size_t(sel.row)], 60) << c.what;
        }
        // The cells on screen show their rows.
        for (TableViewCell* cell : t.visibleCells())
        {
            const std::optional<IndexPath> p = t.indexPathForCell(cell);
            ASSERT_TRUE(p) << c.what;
            // Text and frame are checked apart: a cell could be moved to the right place and still
            // show another row.
            EXPECT_EQ(cell->textLabel()->text(),
                      std::to_string(int(rows->rows[std::size_t(p->section)][std::size_t(p->row)])))
                << c.what;
            EXPECT_EQ(cell->frame(), t.rectForRowAtIndexPath(*p)) << c.what;
        }
    }
}

TEST(ScrollViews, PagingSnapsToTheNextPageAndScrollToVisibleMovesTheLeast)
{
    ScopedVirtualClock clock;
    auto window = Window::windowWithFrame({0, 0, 320, 480});
    auto scroll = ScrollView::scrollViewWithFrame({0, 0, 320, 200});
    scroll->setContentSize({960, 200});
    scroll->setPagingEnabled(true);
    Pager pager;
    scroll->setDelegate(&pager);
    window->addSubview(scroll.get());
    platform::testing::UIDriver driver(*window);
    TouchInput input(window.get());
    const double t0 = platform::clock().now();
    input.send({{1, TouchPhase::Began, {200, 100}}}, t0);
    // The drag covers 60 points, less than half a page of 320, so the nearest page would be the
    // first; the speed of the last stretch, 40 points in 0.05 seconds, carries it on to the
    // second.
    input.send({{1, TouchPhase::Moved, {180, 100}}}, t0 + 0.05);
    input.send({{1, TouchPhase::Moved, {140, 100}}}, t0 + 0.1);
    input.send({{1, TouchPhase::Ended, {140, 100}}}, t0 + 0.1);
    ASSERT_TRUE(driver.runUntil([&] { return pager.ended == 1; }, 2));
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    // A slow short drag back snaps to the nearest page (still the second).
    input.send({{1, TouchPhase::Began, {100, 100}}}, t0 + 2);
    // Thirty points in a whole second leave the offset at 290 with hardly any speed, so it returns
    // to 320. That short way back also ends in the delegate's callback.
    input.send({{1, TouchPhase::Moved, {130, 100}}}, t0 + 3);
    input.send({{1, TouchPhase::Ended, {130, 100}}}, t0 + 3);
    ASSERT_TRUE(driver.runUntil([&] { return pager.ended == 2; }, 2));
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));

    struct Case
    {
        Rect rect;
        Point offset;
    };
    auto v = ScrollView::scrollViewWithFrame({0, 0, 100, 100});
    v->setContentSize({1000, 1000});
    // The cases build on each other, as the offset is not reset. The second lines up right edges,
    // 170 - 100 = 70; the third goes back to x = 0 and, being taller than the view, shows its top;
    // the last would need 940 but stops at the content's end, 1000 - 100 = 900.
    for (const Case& c : std::vector<Case>{{{10, 10, 20, 20}, {0, 0}},
                                           {{150, 0, 20, 20}, {70, 0}},
                                           {{0, 500, 10, 300}, {0, 500}},
                                           {{990, 990, 50, 50}, {900, 900}}})
    {
        v->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(v->contentOffset(), c.offset) << c.rect.origin.x << "," << c.rect.origin.y;
    }
}

} // namespace
