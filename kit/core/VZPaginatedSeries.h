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

    VZPaginatedSeries() { mObjects.reserve(8); }

    [[nodiscard]] std::size_t count() const noexcept { return mObjects.size(); }
    [[nodiscard]] const platform::Ref<platform::Object>& objectAtIndex(std::size_t i) const
    {
        return mObjects.at(i);
    }
    void addObject(platform::Ref<platform::Object> o) { mObjects.push_back(std::move(o)); }
    void prependObject(platform::Ref<platform::Object> o) { mObjects.insert(mObjects.begin(), std::move(o)); }
    [[nodiscard]] auto begin() const noexcept { return mObjects.begin(); }
    [[nodiscard]] auto end() const noexcept { return mObjects.end(); }

    [[nodiscard]] const VZObjectList& objects() const noexcept { return mObjects; }
    // Also drops the header.
    void setObjects(VZObjectList objects)
    {
        mObjects = std::move(objects);
        mHeader = nullptr;
    }
    [[nodiscard]] const platform::Ref<VZPaginatedSeriesHeader>& header() const noexcept { return mHeader; }
    void setHeader(platform::Ref<VZPaginatedSeriesHeader> h) { mHeader = std::move(h); }
    [[nodiscard]] const std::optional<VZObjectList>& tableMetaDataObjects() const noexcept
    {
        return mTableMetaData;
    }
    void setTableMetaDataObjects(std::optional<VZObjectList> objects) { mTableMetaData = std::move(objects); }
    [[nodiscard]] int httpResponseStatusCode() const noexcept { return mHttpResponseStatusCode; }
    void setHttpResponseStatusCode(int status) noexcept { mHttpResponseStatusCode = status; }

private:
    VZObjectList mObjects;
    platform::Ref<VZPaginatedSeriesHeader> mHeader;
    std::optional<VZObjectList> mTableMetaData;
    int mHttpResponseStatusCode = -1;
};
