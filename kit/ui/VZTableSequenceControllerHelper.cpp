/*
 * Turns loaded series into table sections and fetches further data, either page by page from a
 * load-more row or by row offset while a streaming table scrolls. Replies to both kinds of request
 * go to the base's incremental wrapper, and _onDataLoaded decides whether sections are replaced,
 * swapped under the visible cells or merged into the last one. That last section carries the
 * paging header and the load-more row. m_isLoadingNextPage admits one page request at a time,
 * while a single timer gathers a burst of shown cells into one offset request.
 */
#include "kit/ui/VZTableSequenceControllerHelper.h"

#include "kit/core/VZResource.h"
#include "kit/kernel/VZClass.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cstdio>

using platform::IndexPath;
using platform::Ref;

namespace
{

constexpr const char* kLoadMoreCellName = "TableSequenceControllerLoadMore";
constexpr double kStreamingCountdown = 0.1;
constexpr int kStreamingRowsAbove = 5;

std::string format(const char* f, unsigned a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

std::string format(const char* f, unsigned a, unsigned b)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

} // namespace

VZTableSequenceControllerHelper::~VZTableSequenceControllerHelper()
{
    // The timer's callback holds a bare pointer to this page, so it must not fire once the page is
    // gone.
    if (m_countdownToStreamingRequest)
        m_countdownToStreamingRequest->invalidate();
}

void VZTableSequenceControllerHelper::viewDidLoad()
{
    VZTableControllerHelper::viewDidLoad();
    m_countdownToStreamingRequest = nullptr;
    m_isLoadingNextPage = false;
    m_numLoadedPages = 0;
    // Made anew with each view load, so populateResourceMap fills an empty map. Until the first
    // one exists, getCellControllerNameFromSection cannot look a class up and answers an empty
    // name.
    m_resourceMap = platform::make<VZResourceControllerMap>();
    populateResourceMap(*m_resourceMap);
}

void VZTableSequenceControllerHelper::doIndexActionOnSuccess(const VZDelegate&, const VZDelegate&)
{
    // The services offer no common index call; each page's service is asked by the page itself.
}

Ref<platform::Object> VZTableSequenceControllerHelper::getResourceFromSection(const VZObjectList& objects,
                                                                              std::size_t row)
{
    if (hasStreamingSections())
    {
        // A streaming section holds one window of the set, so the row is shifted by the window's
        // offset. With base 20 and 10 items, row 25 gives objects[5], while rows 19 and 30 give an
        // empty resource.
        const std::size_t base = _getLoadedBaseRowIndex();
        const std::size_t n = m_sections && !m_sections->empty() && m_sections->front()->page
                                  ? m_sections->front()->page->count()
                                  : 0;
        if (row < base || row >= base + n || row - base >= objects.size())
            return {};
        return objects[row - base];
    }
    return row < objects.size() ? objects[row] : Ref<platform::Object>();
}

std::string VZTableSequenceControllerHelper::getCellControllerNameFromSection(const VZObjectList& objects,
                                                                              std::size_t row)
{
    Ref<platform::Object> resource = getResourceFromSection(objects, row);
    // A row outside the loaded window has no resource yet, so it gets the streaming cell name;
    // when its data arrives, _onDataLoaded hands the visible cell its resource.
    if (hasStreamingSections() && !resource)
        return getCellControllerNameForStreamingCells();
    if (!resource || !m_resourceMap)
        return {};
    return m_resourceMap->getControllerName(vz::ClassRegistry::shared().classOf(*resource))
        .value_or(std::string());
}

void VZTableSequenceControllerHelper::configureCell(platform::TableViewCell* cell, bool asLeading,
                                                    bool asTrailing, bool asOdd)
{
    // The load-more cell sets its own texts and selection style in setIsLoading, so the common row
    // styling is kept off it; other trailing cells get the usual treatment.
    if (asTrailing && dynamic_cast<VZTableSequenceControllerLoadMoreCell*>(cell))
        return;
    VZTableControllerHelper::configureCell(cell, asLeading, asTrailing, asOdd);
}

// Answers the sections a series makes, or nullopt when there is nothing to show, but not an empty
// list; _onDataLoaded relies on that when it calls fresh->back().
std::optional<VZTableControllerHelper::SectionList>
VZTableSequenceControllerHelper::_sectionsFromResources(const Ref<VZPaginatedSeries>& series)
{
    // Cleared first, so that a missing or empty series leaves no metadata of the earlier load.
    m_metaDataObjects.clear();
    if (!series)
        return std::nullopt;
    if (series->tableMetaDataObjects())
    {
        m_metaDataObjects = *series->tableMetaDataObjects();
        series->setTableMetaDataObjects(std::nullopt);
    }
    if (series->count() == 0)
        return std::nullopt;
    // The type of the first object decides for the whole series: either it is a list of ready
    // sections, or its objects are the items of one new section.
    if (!platform::ref_cast<VZTableSectionDescription>(series->objectAtIndex(0)))
    {
        auto section = VZTableSectionDescription::create();
        section->setPage(VZPaginatedSeries::paginatedSeriesFromSeries(*series));
        return SectionList{section};
    }
    SectionList kept;
    for (const auto& o : *series)
    {
        auto section = platform::ref_cast<VZTableSectionDescription>(o);
        if (!section)
            continue;
        const bool hasItems = section->page && section->page->count() > 0;
        // kept.size() is the index this section takes if it stays, as dropped sections leave no
        // gap. A section without items survives through its static cells or through a leading cell
        // named for that index.
        if (hasItems || !section->staticCells.empty() || getLeadingCellControllerNameForSection(kept.size()))
            kept.push_back(section);
    }
    if (kept.empty())
        return std::nullopt;
    return kept;
}

bool VZTableSequenceControllerHelper::_isDataPaginated() const
{
    if (!m_sections || m_sections->empty())
        return false;
    const auto& page = m_sections->back()->page;
    return const_cast<VZTableSequenceControllerHelper*>(this)->allowPagination() && page && page->header();
}

void VZTableSequenceControllerHelper::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool isIncremental)
{
    // A missing list means nothing was loaded so far, while an empty one counts as loaded. This
    // and the scroll position are read now because the steps below change them.
    const bool firstLoad = !m_sections;
    const bool atHead = _isScrolledToHead();
    onBeforeResourcesProcessed(series);
    std::optional<SectionList> fresh = _sectionsFromResources(series);
    if (fresh)
        onSectionsCreated(*fresh);
    // The first item is taken out as the header resource on page 1 only, so later pages keep all
    // their items.
    if (fresh && usesHeaderResource() && series && series->header() && series->header()->currentPage == 1)
    {
        const int index = getHeaderResourceSectionIndex();
        if (index >= 0 && std::size_t(index) < fresh->size())
        {
            auto& section = (*fresh)[std::size_t(index)];
            if (section->page && section->page->count() > 0)
            {
                VZObjectList objects = section->page->objects();
                Ref<platform::Object> header = objects.front();
                objects.erase(objects.begin());
                // The paging header is held across setObjects and set again, as _isDataPaginated
                // and the load-more cell still need it.
                auto pageHeader = section->page->header();
                section->page->setObjects(std::move(objects));
                section->page->setHeader(pageHeader);
                section->matchupExpandedViews();
                // The flag leaves with its item: the flags of items 0, 1 and 2 become those of the
                // old items 1 and 2, which now stand at 0 and 1.
                if (!section->expandedViews.empty())
                    section->expandedViews.eraseAt(0);
                onHeaderResourceDownloaded(header);
                if (section->page->count() == 0)
                    fresh->erase(fresh->begin() + index);
                if (fresh->empty())
                    fresh.reset();
            }
        }
    }
    platform::TableView* table = tableView();
    const auto replace = [&]
    {
        m_sections = fresh;
        if (m_sections && !m_sections->empty())
            _reloadTableData();
    };
    if (firstLoad)
        replace();
    else if (allowPagination() && fresh && m_sections && fresh->size() == m_sections->size() &&
             hasStreamingSections())
    {
        // The new window takes the place of the old one without a reload, and only cells the table
        // has at hand are given a new resource. With offset 20, item 0 belongs to row 20.
        m_sections = fresh;
        const auto& page = m_sections->back()->page;
        const unsigned offset = page && page->header() ? page->header()->currentOffset : 0;
        const int last = int(m_sections->size()) - 1;
        for (std::size_t i = 0; page && i < page->count(); ++i)
        {
            const std::size_t r = offset + i;
            if (table)
                if (platform::TableViewCell* cell = table->cellForRowAtIndexPath({last, int(r)}))
                    _changeResourceForCell(page->objectAtIndex(i), *cell, r);
        }
    }
    else if (isIncremental)
    {
        if (fresh && m_sections && !m_sections->empty())
        {
            VZTableSectionDescription& current = *m_sections->back();
            const std::size_t before = current.page ? current.page->count() : 0;
            const unsigned added =
                current.addContentsOfSectionWhereUnique(*fresh->back(), true, !_isDataPaginated());
            const bool prepended = !_isDataPaginated();
            // New items went in front, so the old flags move back by as many places: with 2 added,
            // yes/no becomes no/no/yes/no. Without this the expansion would jump to other items.
            // Items added behind get their flags from matchupExpandedViews.
            if (prepended && added > 0)
                current.expandedViews.insertAt(0, added, false);
            current.matchupExpandedViews();
            const std::size_t items = current.page ? current.page->count() : 0;
            const bool shortTable = table && table->contentSize().height <= table->frame().size.height;
            // A paginated table is reloaded whole, which also gives the last section its load-more
            // row. So is a table of at most 15 items whose content fits the frame; others only get
            // the new rows.
            if (_isDataPaginated() || (shortTable && items <= 15))
                _reloadTableData();
            else if (added > 0 && table)
            {
                // The new items' rows: at the top when they were put before the old ones, else after.
                const int section = int(m_sections->size()) - 1;
                const int lead = current.leadingCellName ? 1 : 0;
                const int staticRows = int(current.staticCells.size());
                // With a leading cell and 2 static cells, items put in front start at row 3. One
                // row per item is enough, as new items come with their flags off.
                const int first = prepended ? lead + staticRows : lead + staticRows + int(before);
                std::vector<IndexPath> rows;
                for (unsigned i = 0; i < added; ++i)
                    rows.push_back({section, first + int(i)});
                table->beginUpdates();
                table->insertRowsAtIndexPaths(rows, platform::TableViewRowAnimation::Fade);
                table->endUpdates();
            }
        }
        else if (fresh && (!m_sections || m_sections->empty()))
            replace();
    }
    else
        replace();
    // The position was read before the change: a table at its head is brought to the new head, one
    // scrolled further down is left alone. The first load does this without animation.
    if (atHead)
        _scrollToTableHead(!firstLoad);
    onResourcesDownloaded(series);
}

void VZTableSequenceControllerHelper::_reloadTableData()
{
    // The name is set before the base reloads, so the load-more row is part of the section by
    // then. A trailing cell chosen earlier stays, and streaming tables load by scrolling instead.
    if (_isDataPaginated() && !hasStreamingSections() && !m_sections->back()->trailingCellName)
        m_sections->back()->trailingCellName = kLoadMoreCellName;
    VZTableControllerHelper::_reloadTableData();
}

std::optional<IndexPath> VZTableSequenceControllerHelper::loadMorePath()
{
    platform::TableView* table = tableView();
    if (!table || !m_sections || m_sections->empty())
        return std::nullopt;
    const int section = int(m_sections->size()) - 1;
    const int rows = table->numberOfRowsInSection(section);
    if (rows <= 0)
        return std::nullopt;
    // This is the last row of the last section, whatever cell it holds;
    // _setPaginationCellIsLoading therefore checks the cell's type before using it.
    return IndexPath{section, rows - 1};
}

void VZTableSequenceControllerHelper::onTrailingCellWasClickedForSection(VZTableSectionDescription& section)
{
    onTrailingCellWasClickedForSection(section, VZDelegate(), VZDelegate());
}

// Does what a tap on the load-more row does, with the caller's delegates chained behind the page's
// own handling. When there is nothing more to load, or a page request is under way, neither
// delegate is called.
void VZTableSequenceControllerHelper::doLoadMoreOnSuccess(const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure)
{
    if (m_sections && !m_sections->empty())
        onTrailingCellWasClickedForSection(*m_sections->back(), onSuccess, onFailure);
}

void VZTableSequenceControllerHelper::onTrailingCellWasClickedForSection(VZTableSectionDescription& section,
                                                                         const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
{
    if (!m_sections || m_sections->empty() || m_sections->back().get() != &section || m_isLoadingNextPage)
        return;
    if (!section.page || !section.page->header() || section.page->header()->isLastPageLoaded())
        return;
    ++m_numLoadedPages;
    // Marked as loading before the request goes out, so that a reply given at once finds the mark
    // and clears it; set afterwards, it would stay on and block every later page.
    _setPaginationCellIsLoading(true);
    doIndexActionWithPage(
        m_numLoadedPages,
        VZDelegate(this, &VZTableSequenceControllerHelper::_paginationRequestSucceeded, onSuccess),
        VZDelegate(this, &VZTableSequenceControllerHelper::_paginationRequestFailed, onFailure));
}

void VZTableSequenceControllerHelper::_paginationRequestSucceeded(Ref<platform::Object> page,
                                                                  VZDelegateChained* chained)
{
    // Taken before the load changes the rows, while the last row is still the load-more row. The
    // loading state is cleared before the load for the same reason: afterwards loadMorePath may
    // lead to another cell.
    std::optional<IndexPath> path = loadMorePath();
    _setPaginationCellIsLoading(false);
    _onDataLoadedWrapperIsIncremental(platform::ref_cast<VZPaginatedSeries>(page), true);
    if (path)
        if (platform::TableView* table = tableView())
        {
            table->beginUpdates();
            table->deleteRowsAtIndexPaths({*path}, platform::TableViewRowAnimation::Fade);
            table->insertRowsAtIndexPaths({*path}, platform::TableViewRowAnimation::Fade);
            table->endUpdates();
        }
    if (chained)
        chained->invokeWith(page);
}

void VZTableSequenceControllerHelper::_paginationRequestFailed(Ref<platform::Object> failure,
                                                               VZDelegateChained* chained)
{
    _setPaginationCellIsLoading(false);
    auto alert = platform::AlertView::alertWithTitle(
        "", "VadoZidor was unable to load more items. Please try again", nullptr, "Ok", {});
    alert->show();
    getOnFailureDelegate().invoke(failure);
    if (chained)
        chained->invokeWith(failure);
}

void VZTableSequenceControllerHelper::_setPaginationCellIsLoading(bool loading)
{
    std::optional<IndexPath> path = loadMorePath();
    platform::TableView* table = tableView();
    if (path && table)
    {
        if (loading)
            table->deselectRowAtIndexPath(*path, true);
        if (auto* cell =
                dynamic_cast<VZTableSequenceControllerLoadMoreCell*>(table->cellForRowAtIndexPath(*path)))
            cell->setIsLoading(loading);
    }
    m_isLoadingNextPage = loading;
}

// Row 12 gives offset 7. The limit is applied to signed numbers before the cast, since 3 - 5 taken
// as unsigned would be a huge offset.
unsigned VZTableSequenceControllerHelper::streamingOffsetForFirstVisibleRow(int firstVisibleRow)
{
    // Five rows above the first visible one; rows 1 to 4 would give a negative offset, which is no
    // row of the set, so the request starts at 0 as it does for row 0.
    return unsigned(std::max(0, firstVisibleRow - kStreamingRowsAbove));
}

void VZTableSequenceControllerHelper::willDisplayCell(platform::TableView&, platform::TableViewCell&,
                                                      const IndexPath&)
{
    if (!hasStreamingSections())
        return;
    if (m_countdownToStreamingRequest && m_countdownToStreamingRequest->isValid())
    {
        // Each newly shown cell moves the pending request back, so it goes out once the scrolling
        // pauses: cells shown at 0, 0.05 and 0.12 seconds lead to a single request at 0.22.
        m_countdownToStreamingRequest->setFireDate(platform::clock().now() + kStreamingCountdown);
        return;
    }
    m_countdownToStreamingRequest = platform::Timer::scheduledTimer(
        kStreamingCountdown, false, [this](platform::Timer&) { _downloadCurrentStreamingPage(); });
}

void VZTableSequenceControllerHelper::_downloadCurrentStreamingPage()
{
    int first = 0;
    if (platform::TableView* table = tableView())
    {
        std::vector<IndexPath> visible = table->indexPathsForVisibleRows();
        if (!visible.empty())
            first = visible.front().row;
    }
    doIndexActionWithOffset(streamingOffsetForFirstVisibleRow(first),
                            VZDelegate(this, &VZTableSequenceControllerHelper::_streamingPaginationSucceeded),
                            VZDelegate(this, &VZTableSequenceControllerHelper::_streamingPaginationFailed));
    if (m_countdownToStreamingRequest)
        m_countdownToStreamingRequest->invalidate();
    m_countdownToStreamingRequest = nullptr;
}

void VZTableSequenceControllerHelper::_streamingPaginationSucceeded(Ref<VZPaginatedSeries> series)
{
    _onDataLoadedWrapperIsIncremental(series, true);
}

Ref<platform::Object> VZTableSequenceControllerHelper::getResourceAtIndexPath(const IndexPath& path)
{
    if (!m_sections || path.section < 0 || std::size_t(path.section) >= m_sections->size())
        return {};
    VZTableSectionDescription& section = *(*m_sections)[std::size_t(path.section)];
    std::size_t dataRow = 0;
    if (path.row < 0)
        return {};
    vz::gatherDataForRow(section, std::size_t(path.row), dataRow);
    // Rows past the items are mapped to the item count, so this test turns them into an empty
    // answer; an action row gives the item it belongs to.
    if (!section.page || dataRow >= section.page->count())
        return {};
    return section.page->objectAtIndex(dataRow);
}

std::optional<IndexPath>
VZTableSequenceControllerHelper::getFirstIndexPathForResource(const VZResource& resource) const
{
    if (!m_sections)
        return std::nullopt;
    for (std::size_t s = 0; s < m_sections->size(); ++s)
    {
        const auto& section = (*m_sections)[s];
        if (!section->page)
            continue;
        for (std::size_t i = 0; i < section->page->count(); ++i)
        {
            auto* r = dynamic_cast<const VZResource*>(section->page->objectAtIndex(i).get());
            // Compared by id, so a different object for the same resource is found too; the first
            // match in section order wins.
            if (r && r->resourceId() == resource.resourceId())
                return IndexPath{int(s), int(i) + (section->leadingCellName ? 1 : 0)};
        }
    }
    return std::nullopt;
}

// ---- the load-more cell

void VZTableSequenceControllerLoadMoreCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    const float w = bounds().size.width;
    auto indicator =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::Gray);
    // The tags 1, 2 and 3 are how indicator(), mainLabel() and countLabel() find these views
    // again, so both places must change together.
    indicator->setTag(1);
    indicator->setFrame({10, 12, 20, 20});
    contentView()->addSubview(indicator.get());
    auto main = platform::Label::labelWithFrame({40, 4, w - 50, 15});
    main->setTag(2);
    main->setFont(platform::Font::boldSystemFontOfSize(14));
    main->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(main.get());
    auto count = platform::Label::labelWithFrame({40, 22, w - 50, 15});
    count->setTag(3);
    count->setFont(platform::Font::systemFontOfSize(12));
    count->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(count.get());
}

platform::ActivityIndicatorView* VZTableSequenceControllerLoadMoreCell::indicator() const
{
    return dynamic_cast<platform::ActivityIndicatorView*>(VZViewHelper::findViewByTag(contentView(), 1));
}

platform::Label* VZTableSequenceControllerLoadMoreCell::mainLabel() const
{
    return dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(contentView(), 2));
}

platform::Label* VZTableSequenceControllerLoadMoreCell::countLabel() const
{
    return dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(contentView(), 3));
}

void VZTableSequenceControllerLoadMoreCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto section = platform::ref_cast<VZTableSectionDescription>(resource);
    // For this cell the resource is the section itself. Any other object leaves no header, and the
    // cell then reads as having no more to load. The header is kept for later calls of
    // setIsLoading.
    lastLoadedPageHeader = section && section->page ? section->page->header() : nullptr;
    setIsLoading(false);
}

void VZTableSequenceControllerLoadMoreCell::setIsLoading(bool loading)
{
    platform::Label* main = mainLabel();
    platform::Label* count = countLabel();
    const auto setHeight = [](platform::Label* l, float h)
    {
        platform::Rect f = l->frame();
        f.size.height = h;
        l->setFrame(f);
    };
    if (loading)
    {
        if (auto* i = indicator())
            i->startAnimating();
        if (main)
        {
            main->setText("Loading");
            setHeight(main, 26);
        }
        if (count)
            count->setText("");
    }
    else
    {
        if (auto* i = indicator())
            i->stopAnimating();
        if (main)
            setHeight(main, 15);
        const VZPaginatedSeriesHeader* h = lastLoadedPageHeader.get();
        const unsigned c = h ? h->currentPage : 0, p = h ? h->perPage : 0, t = h ? h->totalObjects : 0;
        const unsigned pages = h ? h->totalPages : 0;
        unsigned shown = 0;
        std::string text;
        if (!h || h->isLastPageLoaded())
        {
            text = "No More To Load";
            setSelectionStyle(platform::TableViewCellSelectionStyle::None);
            shown = t;
        }
        else
        {
            // A row that loads more shows its selection again (a cell used again after the last
            // page was loaded had lost it).
            setSelectionStyle(platform::TableViewCellSelectionStyle::Blue);
            // The last page holds what the earlier ones leave (none when the totals disagree).
            const unsigned left = t > p * c ? t - p * c : 0;
            // With 45 objects, 20 a page and 3 pages, the cell offers 20 after page 1 and shows 20
            // of 45. After page 2 only the last page is left (3 == 2 + 1), so it offers 45 - 40 =
            // 5 and shows 40 of 45.
            text = format("Load %d More", pages == c + 1 ? left : p);
            shown = p * c;
        }
        if (main)
            main->setText(text);
        if (count)
            count->setText(format("Showing %d of %d", shown, t));
    }
    // A tap can leave the row selected; each change of state takes that off.
    setSelected(false, true);
}
