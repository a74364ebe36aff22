/*
 * Counts the rows of a table section and turns a row number into a cell type and a data index.
 * Both rest on one layout in which an expanded item takes two rows, so expandedViews must hold one
 * flag per page item. gatherDataForRow appends missing flags before it hands its fields to the
 * static mapRow, which reads the flags as they are.
 */
#include "kit/ui/VZTableSectionRows.h"

namespace vz
{

void TableSectionRows::setPage(std::size_t itemCount, std::size_t total)
{
    pageItemCount = itemCount;
    totalObjects = total;
    expandedViews.assign(itemCount, false);
}

void TableSectionRows::matchupExpandedViews()
{
    if (expandedViews.size() < pageItemCount)
        expandedViews.resize(pageItemCount, false);
}

std::size_t TableSectionRows::countWithAssumption(std::size_t n) const
{
    return n + (hasLeadingRow ? 1 : 0) + (hasTrailingRow ? 1 : 0) + expandedViews.setCount();
}

std::size_t TableSectionRows::countPageItems() const
{
    return countWithAssumption(staticRowCount + pageItemCount);
}

std::size_t TableSectionRows::countEntireItemSet() const
{
    return countWithAssumption(totalObjects);
}

bool TableSectionRows::isRowFirstObject(std::size_t row) const
{
    return row == (hasLeadingRow ? 1u : 0u);
}

bool TableSectionRows::isRowLastObject(std::size_t row) const
{
    const std::size_t all = countEntireItemSet();
    const std::size_t lastBeforeTrailing = hasTrailingRow ? 2 : 1;
    return all >= lastBeforeTrailing && row == all - lastBeforeTrailing;
}

TableSectionRows::CellType TableSectionRows::gatherDataForRow(std::size_t row, std::size_t& dataRow,
                                                              std::size_t* itemHint)
{
    matchupExpandedViews();
    return mapRow(hasLeadingRow, hasTrailingRow, staticRowCount, pageItemCount, expandedViews, row, dataRow,
                  itemHint);
}

TableSectionRows::CellType TableSectionRows::mapRow(bool hasLeadingRow, bool hasTrailingRow,
                                                    std::size_t staticRowCount, std::size_t pageItemCount,
                                                    const ExpandedFlags& expandedViews, std::size_t row,
                                                    std::size_t& dataRow, std::size_t* itemHint)
{
    if (hasLeadingRow)
    {
        if (row == 0)
            return kLeadingRow;
        // From here on row counts from the first static row, and once the static rows are taken
        // off, from the first item.
        --row;
    }
    if (row < staticRowCount)
    {
        dataRow = row;
        return kStaticRow;
    }
    row -= staticRowCount;
    // Item i starts at row i + (expanded items before it); the last item starting at or before the
    // row is found by halving, and the row is that item's own row or its action row.
    auto start = [&](std::size_t i) { return i + expandedViews.setBefore(i); };
    // The first row past the items and their action rows. With 3 items and only item 1 expanded
    // the starts are 0, 1 and 3, and this is 4.
    const std::size_t afterItems = start(pageItemCount);
    if (row >= afterItems)
    {
        dataRow = pageItemCount;
        return hasTrailingRow && row == afterItems ? kTrailingRow : kNoSuchRow;
    }
    std::size_t low = 0, high = pageItemCount; // start(low) <= row < start(high)
    bool hinted = false;
    if (itemHint)
        for (std::size_t i = *itemHint; !hinted && i < pageItemCount && i <= *itemHint + 1; ++i)
            if (start(i) <= row && row < start(i + 1))
            {
                low = i;
                hinted = true;
            }
    // start rises with i, so halving finds the item. In that example row 2 moves low to 1 (start
    // 1), then high to 2 (start 3); row 2 is not start(1), so it is item 1's action row.
    while (!hinted && high - low > 1)
    {
        const std::size_t mid = low + (high - low) / 2;
        (start(mid) <= row ? low : high) = mid;
    }
    // Only item and action rows get here; the other rows return earlier and leave the hint alone.
    if (itemHint)
        *itemHint = low;
    dataRow = low;
    return row == start(low) ? kItemRow : kActionRow;
}

} // namespace vz
