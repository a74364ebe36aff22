/*
 * Builds pages of resources and their paging headers, from XML, from loose objects or from another
 * page. The factories for series go through paginatedSeries() and then fill the result, so a new
 * page starts without a header unless one is cloned into it.
 */
#include "kit/core/VZPaginatedSeries.h"

#include "platform/foundation/NumericText.h"

namespace
{

// A missing element reads as 0, so a header with none of the values counts as having its last page
// loaded.
unsigned readCount(VZXmlElement& element, std::string_view name)
{
    std::string text;
    if (!element.getValueWithName(name, text))
        return 0;
    return static_cast<unsigned>(platform::intValue(text));
}

} // namespace

platform::Ref<VZPaginatedSeriesHeader>
VZPaginatedSeriesHeader::paginationHeaderWithXmlElement(VZXmlElement& element)
{
    auto header = platform::make<VZPaginatedSeriesHeader>();
    header->currentOffset = readCount(element, "current_offset");
    header->currentPage = readCount(element, "current_page");
    header->totalPages = readCount(element, "total_pages");
    header->perPage = readCount(element, "per_page");
    header->totalObjects = readCount(element, "total_entries");
    return header;
}

platform::Ref<VZPaginatedSeriesHeader>
VZPaginatedSeriesHeader::paginationHeaderClonedFrom(const platform::Ref<VZPaginatedSeriesHeader>& other)
{
    // A page may have no header, and its copy then has none either.
    if (!other)
        return nullptr;
    auto header = platform::make<VZPaginatedSeriesHeader>();
    header->currentOffset = other->currentOffset;
    header->currentPage = other->currentPage;
    header->totalPages = other->totalPages;
    header->perPage = other->perPage;
    header->totalObjects = other->totalObjects;
    return header;
}

platform::Ref<VZPaginatedSeries> VZPaginatedSeries::paginatedSeries()
{
    return platform::make<VZPaginatedSeries>();
}

platform::Ref<VZPaginatedSeries>
VZPaginatedSeries::paginatedSeriesWithObject(platform::Ref<platform::Object> o)
{
    auto series = paginatedSeries();
    series->addObject(std::move(o));
    return series;
}

platform::Ref<VZPaginatedSeries> VZPaginatedSeries::paginatedSeriesFromArray(const VZObjectList& objects)
{
    auto series = paginatedSeries();
    // Entries are added in order and unchecked, so null ones and duplicates stay in the page.
    for (const auto& o : objects)
        series->addObject(o);
    return series;
}

platform::Ref<VZPaginatedSeries> VZPaginatedSeries::paginatedSeriesFromSeries(const VZPaginatedSeries& other)
{
    auto series = paginatedSeries();
    // The list is copied but the objects in it are shared: adding to one page leaves the other
    // alone, while a changed object shows in both.
    series->m_objects = other.m_objects;
    series->m_header = VZPaginatedSeriesHeader::paginationHeaderClonedFrom(other.m_header);
    return series;
}
