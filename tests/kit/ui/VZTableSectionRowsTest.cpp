/*
 * Turns row numbers of a table section into text such as "2:0" (row type, then data index) and
 * compares whole layouts at once. Small shapes are spelled out by hand in a table of cases. Random
 * shapes are compared with a plain walk over the section's public fields, both with and without a
 * search hint. The remaining tests cover what happens to the expansion flags when the page
 * changes, and which rows hold the first and last object of the entire set.
 */
#include "kit/ui/VZTableSectionRows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Rows = vz::TableSectionRows;

// "type" or "type:index" for each row from 0 to n - 1.
std::vector<std::string> map(Rows& rows, std::size_t n)
{
    std::vector<std::string> out;
    for (std::size_t r = 0; r < n; ++r)
    {
        // 99 stands for "no index was written". It cannot be mistaken for a real index here, since
        // the largest page has 39 items.
        std::size_t data = 99;
        auto type = rows.gatherDataForRow(r, data);
        // A leading row leaves data alone, so it prints as "0" without a colon.
        out.push_back(std::to_string(type) + (data == 99 ? "" : ":" + std::to_string(data)));
    }
    return out;
}

// The same with hints: one carried from row to row as a table asks for them (in order, then back
// from the end), and a hint from anywhere (past the items too) for every row.
std::vector<std::string> mapWithHints(Rows& rows, std::size_t n, std::mt19937& random)
{
    std::vector<std::string> carried(n), anywhere(n);
    // The hint is not reset between the two passes, so the pass back from the end starts with
    // whatever the last row left in it.
    std::size_t hint = 0;
    auto one = [&](std::size_t r, std::size_t* h)
    {
        std::size_t data = 99;
        auto type = rows.gatherDataForRow(r, data, h);
        return std::to_string(type) + (data == 99 ? "" : ":" + std::to_string(data));
    };
    for (std::size_t r = 0; r < n; ++r)
        carried[r] = one(r, &hint);
    // The test compares before it decrements, so the body sees n - 1 down to 0 and the unsigned
    // index does not wrap, even when n is 0.
    for (std::size_t r = n; r-- > 0;)
        EXPECT_EQ(one(r, &hint), carried[r]) << "back from the end, row " << r;
    for (std::size_t r = 0; r < n; ++r)
    {
        // With 5 items this gives hints 0 to 7, of which 5 to 7 name no item. The added 3 also
        // keeps the divisor above zero on an empty page.
        std::size_t any = random() % (rows.pageItemCount + 3);
        anywhere[r] = one(r, &any);
    }
    EXPECT_EQ(anywhere, carried);
    return carried;
}

struct Case
{
    const char* what;
    bool leading;
    bool trailing;
    std::size_t statics;
    std::vector<bool> flags; // one per page item
    std::vector<std::string> rows;
    // Expected countPageItems. In the first case it is 1 leading + 3 items + 1 action row + 1
    // trailing = 6, while rows lists a seventh entry that lies past the end.
    std::size_t shown;
};

TEST(VZTableSectionRows, RowMappingTable)
{
    const Case cases[] = {
        {"leading, trailing, three items, the first expanded",
         true,
         true,
         0,
         {true, false, false},
         {"0", "2:0", "3:0", "2:1", "2:2", "4:3", "5:3"},
         6},
        {"no leading row",
         false,
         true,
         0,
         {true, false, false},
         {"2:0", "3:0", "2:1", "2:2", "4:3", "5:3"},
         5},
        {"two static rows and a trailing row, no page", false, true, 2, {}, {"1:0", "1:1", "4:0", "5:0"}, 3},
        {"an empty page", false, false, 0, {}, {"5:0", "5:0"}, 0},
        {"the last item expanded", false, false, 1, {false, true}, {"1:0", "2:0", "2:1", "3:1", "5:2"}, 4},
        {"leading and statics before the items",
         true,
         false,
         1,
         {true},
         {"0", "1:0", "2:0", "3:0", "5:1"},
         4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rows rows;
        rows.hasLeadingRow = c.leading;
        rows.hasTrailingRow = c.trailing;
        rows.staticRowCount = c.statics;
        // The flags go in after setPage, because setPage resets them to false.
        rows.setPage(c.flags.size(), c.flags.size());
        rows.expandedViews = c.flags;
        EXPECT_EQ(map(rows, c.rows.size()), c.rows);
        EXPECT_EQ(rows.countPageItems(), c.shown);
    }
}

TEST(VZTableSectionRows, FlagsFollowThePage)
{
    Rows rows;
    rows.setPage(3, 3);
    rows.expandedViews[1] = true;
    rows.setPage(5, 5);
    EXPECT_EQ(rows.expandedViews, std::vector<bool>(5, false));
    // Items that arrive without a new page get NO flags when rows are mapped; none are removed.
    rows.expandedViews[4] = true;
    rows.pageItemCount = 7;
    std::size_t data = 0;
    // Items 0 to 4 take rows 0 to 4 and the action row of item 4 takes row 5, so row 6 is item 5.
    // Asking for it is also what extends the flags to seven.
    EXPECT_EQ(rows.gatherDataForRow(6, data), Rows::kItemRow);
    EXPECT_EQ(data, 5u);
    EXPECT_EQ(rows.expandedViews, (std::vector<bool>{false, false, false, false, true, false, false}));
    rows.pageItemCount = 2;
    rows.matchupExpandedViews();
    EXPECT_EQ(rows.expandedViews.size(), 7u);
}

TEST(VZTableSectionRows, FirstAndLastOfTheWholeSet)
{
    struct Case
    {
        bool leading;
        bool trailing;
        std::size_t total;
        std::size_t first;
        std::size_t last;
    };
    // A leading row moves both ends down by one: 25 items then span rows 1 to 25. A trailing row
    // moves neither, as it comes after the last object.
    for (const auto& c : {Case{false, false, 25, 0, 24}, Case{true, false, 25, 1, 25},
                          Case{true, true, 25, 1, 25}, Case{false, true, 25, 0, 24}})
    {
        Rows rows;
        rows.hasLeadingRow = c.leading;
        rows.hasTrailingRow = c.trailing;
        // The page holds 10 items of 25, so the last object has to come from the total and not
        // from the page.
        rows.setPage(10, c.total);
        EXPECT_EQ(rows.countEntireItemSet(), c.total + c.leading + c.trailing);
        for (std::size_t r = 0; r < 30; ++r)
        {
            EXPECT_EQ(rows.isRowFirstObject(r), r == c.first) << r;
            EXPECT_EQ(rows.isRowLastObject(r), r == c.last) << r;
        }
    }
    Rows empty;
    for (std::size_t r = 0; r < 3; ++r)
        EXPECT_FALSE(empty.isRowLastObject(r));
}

// Row by row, the way the rows are laid out: each item's row, then its action row when expanded.
std::vector<std::string> walk(const Rows& rows, std::size_t n)
{
    std::vector<std::string> out;
    if (rows.hasLeadingRow)
        out.push_back(std::to_string(Rows::kLeadingRow));
    for (std::size_t i = 0; i < rows.staticRowCount; ++i)
        out.push_back(std::to_string(Rows::kStaticRow) + ":" + std::to_string(i));
    // Reads one flag per page item, so expandedViews must hold at least pageItemCount entries.
    for (std::size_t i = 0; i < rows.pageItemCount; ++i)
    {
        out.push_back(std::to_string(Rows::kItemRow) + ":" + std::to_string(i));
        if (rows.expandedViews[i])
            out.push_back(std::to_string(Rows::kActionRow) + ":" + std::to_string(i));
    }
    if (rows.hasTrailingRow)
        out.push_back(std::to_string(Rows::kTrailingRow) + ":" + std::to_string(rows.pageItemCount));
    // Rows past the end carry the page item count as their index, as the trailing row does.
    while (out.size() < n)
        out.push_back(std::to_string(Rows::kNoSuchRow) + ":" + std::to_string(rows.pageItemCount));
    return out;
}

// The row map agrees with a walk over the rows for random shapes, and follows each change of the
// flags made after a row was mapped (flags written one by one, replaced, inserted and erased).
TEST(VZTableSectionRows, RowMapAgreesWithAWalkAndFollowsEveryChangeOfTheFlags)
{
    // The fixed seed gives the same shapes on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        Rows rows;
        rows.hasLeadingRow = random() % 2;
        rows.hasTrailingRow = random() % 2;
        rows.staticRowCount = random() % 3;
        rows.setPage(random() % 40, 0);
        for (std::size_t i = 0; i < rows.pageItemCount; ++i)
            if (random() % 4 == 0)
                rows.expandedViews[i] = true;
        // Counted after the flags are set, since each action row adds to the count. The extra 2
        // rows look past the end.
        const std::size_t n = rows.countPageItems() + 2;
        ASSERT_EQ(map(rows, n), walk(rows, n));
        ASSERT_EQ(mapWithHints(rows, n, random), walk(rows, n));
        // An empty page has no flag to flip, and the modulus below would divide by zero.
        if (rows.pageItemCount == 0)
            continue;
        const std::size_t at = random() % rows.pageItemCount;
        rows.expandedViews[at] = !rows.expandedViews[at];
        // Flipping a flag on adds a row, so one more row is asked for to still reach past the end.
        ASSERT_EQ(map(rows, n + 1), walk(rows, n + 1)) << "after flipping " << at;
        ASSERT_EQ(mapWithHints(rows, n + 1, random), walk(rows, n + 1)) << "after flipping " << at;
        // The number of flags stays the same while those before the erased place shift by one:
        // {0,1,0} with at = 2 becomes {1,0,1}.
        rows.expandedViews.eraseAt(at);
        rows.expandedViews.insertAt(0, 1, true);
        ASSERT_EQ(map(rows, n + 1), walk(rows, n + 1)) << "after moving the flags";
        rows.expandedViews = std::vector<bool>(rows.pageItemCount, true);
        // With each item expanded there are two rows per item, which 2 * n covers with rows to
        // spare.
        ASSERT_EQ(map(rows, 2 * n), walk(rows, 2 * n)) << "after replacing the flags";
    }
}

} // namespace
