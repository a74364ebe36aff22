#pragma once
// One page of resources as a reply delivers it: the objects in reply order, the server's paging
// header and the reply's table meta data.

#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Object.h"

#include <cstddef>
#include <optional>

class VZPaginatedSeriesHeader : public platform::Object
{
public:
    [[nodiscard]] static const char* getElementName() { return "pagination_header"; }
    // Reads the five values from the first unread children of those names (a missing one is 0).
    [[nodiscard]] static platform::Ref<VZPaginatedSeriesHeader>
    paginationHeaderWithXmlElement(VZXmlElement& element);
    [[nodiscard]] static platform::Ref<VZPaginatedSeriesHeader>
    paginationHeaderClonedFrom(const platform::Ref<VZPaginatedSeriesHeader>& other);

    // Also true for a header with no pages.
    [[nodiscard]] bool isLastPageLoaded() const noexcept { return currentPage >= totalPages; }

    unsigned currentOffset = 0;
    unsigned currentPage = 0;
    unsigned totalPages = 0;
    unsigned perPage = 0;
    unsigned totalObjects = 0;
};

class VZPaginatedSeries : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZPaginatedSeries> paginatedSeries();
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    paginatedSeriesWithObject(platform::Ref<platform::Object> o);
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    paginatedSeriesFromArray(const VZObjectList& objects);
    // The same objects and a cloned header; table meta data and status are not copied.
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    paginatedSeriesFromSeries(const VZPaginatedSeries& other);

    VZPaginatedSeries() { m_objects.reserve(8); }

    [[nodiscard]] std::size_t count() const noexcept { return m_objects.size(); }
    [[nodiscard]] const platform::Ref<platform::Object>& objectAtIndex(std::size_t i) const
    {
        return m_objects.at(i);
    }
    void addObject(platform::Ref<platform::Object> o) { m_objects.push_back(std::move(o)); }
    void prependObject(platform::Ref<platform::Object> o)
    {
        m_objects.insert(m_objects.begin(), std::move(o));
    }
    [[nodiscard]] auto begin() const noexcept { return m_objects.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_objects.end(); }

    [[nodiscard]] const VZObjectList& objects() const noexcept { return m_objects; }
    // Also drops the header.
    void setObjects(VZObjectList objects)
    {
        m_objects = std::move(objects);
        m_header = nullptr;
    }
    [[nodiscard]] const platform::Ref<VZPaginatedSeriesHeader>& header() const noexcept { return m_header; }
    void setHeader(platform::Ref<VZPaginatedSeriesHeader> h) { m_header = std::move(h); }
    [[nodiscard]] const std::optional<VZObjectList>& tableMetaDataObjects() const noexcept
    {
        return m_tableMetaData;
    }
    void setTableMetaDataObjects(std::optional<VZObjectList> objects)
    {
        m_tableMetaData = std::move(objects);
    }
    [[nodiscard]] int httpResponseStatusCode() const noexcept { return m_httpResponseStatusCode; }
    void setHttpResponseStatusCode(int status) noexcept { m_httpResponseStatusCode = status; }

private:
    VZObjectList m_objects;
    platform::Ref<VZPaginatedSeriesHeader> m_header;
    std::optional<VZObjectList> m_tableMetaData;
    int m_httpResponseStatusCode = -1;
};
