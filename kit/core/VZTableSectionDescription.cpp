#include "kit/core/VZTableSectionDescription.h"

#include "kit/core/VZResource.h"
#include "platform/foundation/NumericText.h"

#include <cstdint>
#include <unordered_set>

namespace
{

// A resource's id as a 64-bit number; 0 for no id, a non-number or an object that is no resource.
std::uint64_t idOf(const platform::Ref<platform::Object>& o)
{
    auto* resource = dynamic_cast<const VZResource*>(o.get());
    if (!resource)
        return 0;
    return static_cast<std::uint64_t>(platform::integerValue(resource->resourceId()));
}

} // namespace

platform::Ref<VZTableSectionDescription>
VZTableSectionDescription::sectionWithTitle(const std::string& title, platform::Ref<VZPaginatedSeries> page)
{
    auto s = create();
    s->title = title;
    s->setPage(std::move(page));
    return s;
}

platform::Ref<VZTableSectionDescription>
VZTableSectionDescription::sectionWithTitleAndCell(const std::string& title,
                                                   platform::Ref<platform::Object> cell)
{
    return sectionWithTitle(title, VZPaginatedSeries::paginatedSeriesWithObject(std::move(cell)));
}

platform::Ref<VZTableSectionDescription>
VZTableSectionDescription::sectionWithTitleAndStaticCells(const std::string& title,
                                                          std::vector<platform::Ref<platform::Object>> cells)
{
    auto s = create();
    s->title = title;
    s->staticCells = std::move(cells);
    return s;
}

void VZTableSectionDescription::setPage(platform::Ref<VZPaginatedSeries> newPage)
{
    page = std::move(newPage);
    expandedViews.assign(page ? page->count() : 0, false);
}

void VZTableSectionDescription::matchupExpandedViews()
{
    const std::size_t items = page ? page->count() : 0;
    if (expandedViews.size() < items)
        expandedViews.resize(items, false);
}

VZObjectList VZTableSectionDescription::arrayWithoutDuplicates(const VZTableSectionDescription& other,
                                                               bool areSortedDescending) const
{
    VZObjectList fresh;
    if (!other.page)
        return fresh;
    // The shown ids are gathered once, so a poll's few new rows are checked against a long list in
    // time that grows with the list once, not once per new row. For a list sorted by descending id
    // the answer is the same as a scan that stops at the first smaller id.
    (void)areSortedDescending;
    std::unordered_set<std::uint64_t> known;
    if (page)
    {
        known.reserve(page->count());
        for (const auto& o : page->objects())
            if (const std::uint64_t id = idOf(o))
                known.insert(id);
    }
    for (const auto& candidate : other.page->objects())
    {
        const std::uint64_t id = idOf(candidate);
        if (id != 0 && known.count(id))
            return fresh; // everything from the first repeated object on is already known
        fresh.push_back(candidate);
    }
    return fresh;
}

unsigned VZTableSectionDescription::addContentsOfSectionWhereUnique(const VZTableSectionDescription& other,
                                                                    bool areSortedDescending,
                                                                    bool shouldPrependContents)
{
    if (!page)
    {
        page = other.page;
        return page ? static_cast<unsigned>(page->count()) : 0;
    }
    VZObjectList fresh = arrayWithoutDuplicates(other, areSortedDescending);
    if (fresh.empty())
        return 0;
    auto header = other.page ? other.page->header() : nullptr;
    VZObjectList merged;
    if (shouldPrependContents)
    {
        merged = fresh;
        merged.insert(merged.end(), page->objects().begin(), page->objects().end());
    }
    else
    {
        merged = page->objects();
        merged.insert(merged.end(), fresh.begin(), fresh.end());
    }
    page->setObjects(std::move(merged));
    page->setHeader(header);
    return static_cast<unsigned>(fresh.size());
}
