#include "kit/ui/VZTableSectionRows.h"

#include <gtest/gtest.h>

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
        std::size_t data = 99;
        auto type = rows.gatherDataForRow(r, data);
        out.push_back(std::to_string(type) + (data == 99 ? "" : ":" + std::to_string(data)));
    }
    return out;
}

struct Case
{
    const char* what;
    bool leading;
    bool trailing;
    std::size_t statics;
    std::vector<bool> flags; // one per page item
    std::vector<std::string> rows;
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
    for (const auto& c : {Case{false, false, 25, 0, 24}, Case{true, false, 25, 1, 25},
                          Case{true, true, 25, 1, 25}, Case{false, true, 25, 0, 24}})
    {
        Rows rows;
        rows.hasLeadingRow = c.leading;
        rows.hasTrailingRow = c.trailing;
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

} // namespace
