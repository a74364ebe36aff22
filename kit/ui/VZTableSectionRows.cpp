#include "kit/ui/VZTableSectionRows.h"

#include <algorithm>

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
    return n + (hasLeadingRow ? 1 : 0) + (hasTrailingRow ? 1 : 0) +
           static_cast<std::size_t>(std::count(expandedViews.begin(), expandedViews.end(), true));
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

TableSectionRows::CellType TableSectionRows::gatherDataForRow(std::size_t row, std::size_t& dataRow)
{
    matchupExpandedViews();
    if (hasLeadingRow)
    {
        if (row == 0)
            return kLeadingRow;
        --row;
    }
    if (row < staticRowCount)
    {
        dataRow = row;
        return kStaticRow;
    }
    row -= staticRowCount;
    std::size_t item = 0;
    while (row != 0 && item < pageItemCount)
    {
        --row; // the item's own row
        if (expandedViews[item])
        {
            if (row == 0)
            {
                dataRow = item;
                return kActionRow;
            }
            --row; // its action row
        }
        ++item;
    }
    dataRow = item;
    if (item < pageItemCount)
        return kItemRow;
    return hasTrailingRow && row == 0 ? kTrailingRow : kNoSuchRow;
}

} // namespace vz
