#pragma once
// The rows of one table section and the mapping of a row number to a cell type and a data index:
// [leading row] [static rows] [for each page item: the item, then its action row when expanded]
// [trailing row]. The section description keeps one of these next to its page and cells.

#include "kit/core/VZExpandedFlags.h"

#include <cstddef>

namespace vz
{

class TableSectionRows
{
public:
    enum CellType
    {
        kLeadingRow = 0,
        kStaticRow = 1,
        kItemRow = 2,
        kActionRow = 3,
        kTrailingRow = 4,
        kNoSuchRow = 5,
    };

    bool hasLeadingRow = false;
    bool hasTrailingRow = false;
    std::size_t staticRowCount = 0;
    // The items of the section's page, and the items of every page (the paging header's total).
    std::size_t pageItemCount = 0;
    std::size_t totalObjects = 0;
    // One flag per page item: whether it shows its action row.
    ExpandedFlags expandedViews;

    // A new page: its item count, and one NO flag per item.
    void setPage(std::size_t itemCount, std::size_t total);
    // Appends NO flags until there is one per page item; never removes one.
    void matchupExpandedViews();

    // n, plus the leading and trailing rows, plus one action row per expanded item.
    [[nodiscard]] std::size_t countWithAssumption(std::size_t n) const;
    // The rows the table shows.
    [[nodiscard]] std::size_t countPageItems() const;
    // The rows the section would have with every page loaded.
    [[nodiscard]] std::size_t countEntireItemSet() const;
    [[nodiscard]] bool isRowFirstObject(std::size_t row) const;
    // The row is the last before the trailing row of the whole set.
    [[nodiscard]] bool isRowLastObject(std::size_t row) const;

    // The cell type of a row and, for static, item and action rows, the data index (left as it was
    // for the leading row; the item count for rows past the items). With a hint (the item of an
    // earlier row, as a table asks for its rows in order), the hinted item and the one after it are
    // tried before the search; the hint becomes this row's item. Any hint gives the same answer.
    CellType gatherDataForRow(std::size_t row, std::size_t& dataRow, std::size_t* itemHint = nullptr);

    // The same mapping over a section's shape given part by part, with flags that hold one per page
    // item already (nothing is brought up to date here), so that a section can be mapped in place.
    [[nodiscard]] static CellType mapRow(bool hasLeadingRow, bool hasTrailingRow, std::size_t staticRowCount,
                                         std::size_t pageItemCount, const ExpandedFlags& expandedViews,
                                         std::size_t row, std::size_t& dataRow, std::size_t* itemHint);
};

} // namespace vz
