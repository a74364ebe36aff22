#pragma once
// The table page fed by a service's index request: sections from the reply's paginated series, each
// item's cell chosen by the item's exact resource class, further pages through a trailing "load
// more" row, or rows streamed around the visible ones for very long sets (a 0.1 s countdown after
// the table last showed a cell asks for the rows from five above the first visible one; the offset
// never goes below 0).

#include "kit/core/VZResource.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableControllerHelper.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

class VZTableSequenceControllerHelper : public VZTableControllerHelper
{
public:
    explicit VZTableSequenceControllerHelper(platform::TableViewStyle style = platform::TableViewStyle::Plain)
        : VZTableControllerHelper(style)
    {
    }
    ~VZTableSequenceControllerHelper() override;

    // ---- Overridables
    virtual void populateResourceMap(VZResourceControllerMap& map) {}
    virtual void populateSectionHeaderFooterResourceMap(VZResourceControllerMap& map) {}
    virtual void onBeforeResourcesProcessed(const platform::Ref<VZPaginatedSeries>& series) {}
    virtual void onSectionsCreated(SectionList& sections) {}
    virtual void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) {}
    void onRefreshingData() override { m_numLoadedPages = 1; }
    [[nodiscard]] virtual bool allowPagination() { return true; }
    virtual void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                       const VZDelegate& onFailure)
    {
    }
    virtual void doIndexActionWithOffset(unsigned offset, const VZDelegate& onSuccess,
                                         const VZDelegate& onFailure)
    {
    }
    [[nodiscard]] virtual std::string getCellControllerNameForStreamingCells() { return {}; }
    [[nodiscard]] virtual bool usesHeaderResource() { return false; }
    [[nodiscard]] virtual int getHeaderResourceSectionIndex() { return -1; }
    virtual void onHeaderResourceDownloaded(const platform::Ref<platform::Object>& resource) {}
    bool usePlainTableSectionHeaders() override { return isAlphabeticalList(); }
    void configureCell(platform::TableViewCell* cell, bool asLeading, bool asTrailing, bool asOdd) override;

    // ---- Operations
    // The meta-data objects of the last reply that are kinds of T, in order.
    template <class T> [[nodiscard]] std::vector<platform::Ref<T>> getMetaDataOfType() const
    {
        std::vector<platform::Ref<T>> found;
        for (const auto& o : m_metaDataObjects)
            if (auto t = platform::ref_cast<T>(o))
                found.push_back(t);
        return found;
    }
    [[nodiscard]] platform::Ref<platform::Object> getResourceAtIndexPath(const platform::IndexPath& path);
    [[nodiscard]] std::optional<platform::IndexPath>
    getFirstIndexPathForResource(const VZResource& resource) const;
    void doLoadMoreOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    void onTrailingCellWasClickedForSection(VZTableSectionDescription& section) override;
    void onTrailingCellWasClickedForSection(VZTableSectionDescription& section, const VZDelegate& onSuccess,
                                            const VZDelegate& onFailure);
    [[nodiscard]] unsigned numLoadedPages() const { return m_numLoadedPages; }
    [[nodiscard]] bool isLoadingNextPage() const { return m_isLoadingNextPage; }
    [[nodiscard]] bool _isDataPaginated() const;
    // The row offset the streaming request asks for when the first visible row is firstVisibleRow.
    [[nodiscard]] static unsigned streamingOffsetForFirstVisibleRow(int firstVisibleRow);

    // ---- Steps
    void viewDidLoad() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    platform::Ref<platform::Object> getResourceFromSection(const VZObjectList& objects,
                                                           std::size_t row) override;
    std::string getCellControllerNameFromSection(const VZObjectList& objects, std::size_t row) override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;
    [[nodiscard]] std::optional<SectionList>
    _sectionsFromResources(const platform::Ref<VZPaginatedSeries>& series);
    void _reloadTableData() override;
    void _paginationRequestSucceeded(platform::Ref<platform::Object> page, VZDelegateChained* chained);
    void _paginationRequestFailed(platform::Ref<platform::Object> failure, VZDelegateChained* chained);
    void _setPaginationCellIsLoading(bool loading);
    void _downloadCurrentStreamingPage();
    void _streamingPaginationSucceeded(platform::Ref<VZPaginatedSeries> series);
    void _streamingPaginationFailed() {}
    void willDisplayCell(platform::TableView&, platform::TableViewCell&, const platform::IndexPath&) override;
    [[nodiscard]] platform::Timer* streamingCountdown() const { return m_countdownToStreamingRequest.get(); }

private:
    [[nodiscard]] std::optional<platform::IndexPath> loadMorePath();

    platform::Ref<VZResourceControllerMap> m_resourceMap;
    bool m_isLoadingNextPage = false;
    unsigned m_numLoadedPages = 0;
    VZObjectList m_metaDataObjects;
    platform::Ref<platform::Timer> m_countdownToStreamingRequest;
};

// The trailing "load more" row ("TableSequenceControllerLoadMore"): indicator tag 1, main text
// tag 2, count text tag 3. Without an interface file it lays these out itself.
class VZTableSequenceControllerLoadMoreCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    // The resource is the section: its page's header becomes the cell's.
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void setIsLoading(bool loading);

    platform::Ref<VZPaginatedSeriesHeader> lastLoadedPageHeader;
    [[nodiscard]] platform::ActivityIndicatorView* indicator() const;
    [[nodiscard]] platform::Label* mainLabel() const;
    [[nodiscard]] platform::Label* countLabel() const;
    [[nodiscard]] const char* className() const override { return "VZTableSequenceControllerLoadMoreCell"; }
};
