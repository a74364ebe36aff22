#include "kit/ui/VZTableControllerHelper.h"

#include "kit/core/VZPoller.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewController.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <utility>

using platform::IndexPath;
using platform::Ref;
using platform::TableView;
using platform::TableViewCell;
using platform::View;
using Rows = vz::TableSectionRows;

namespace vz
{

namespace
{

// The section's shape as the row model reads it; the flags move in and out, so nothing is copied.
template <class F> auto withRows(VZTableSectionDescription& section, F&& f)
{
    Rows rows;
    rows.hasLeadingRow = section.leadingCellName.has_value();
    rows.hasTrailingRow = section.trailingCellName.has_value();
    rows.staticRowCount = section.staticCells.size();
    rows.pageItemCount = section.page ? section.page->count() : 0;
    rows.totalObjects = section.page && section.page->header() ? section.page->header()->totalObjects : 0;
    rows.expandedViews.swap(section.expandedViews);
    rows.matchupExpandedViews();
    auto result = f(rows);
    section.expandedViews.swap(rows.expandedViews);
    return result;
}

} // namespace

TableSectionRows::CellType gatherDataForRow(VZTableSectionDescription& section, std::size_t row,
                                            std::size_t& dataRow, std::size_t* itemHint)
{
    // Flags that already hold one per page item are read where they are (a table maps every row
    // of a reload through here).
    const std::size_t items = section.page ? section.page->count() : 0;
    if (section.expandedViews.size() >= items)
        return Rows::mapRow(section.leadingCellName.has_value(), section.trailingCellName.has_value(),
                            section.staticCells.size(), items, section.expandedViews, row, dataRow, itemHint);
    return withRows(section, [&](Rows& r) { return r.gatherDataForRow(row, dataRow, itemHint); });
}

std::size_t countPageItems(const VZTableSectionDescription& section)
{
    auto& s = const_cast<VZTableSectionDescription&>(section);
    return withRows(s, [](Rows& r) { return r.countPageItems(); });
}

std::size_t countEntireItemSet(const VZTableSectionDescription& section)
{
    auto& s = const_cast<VZTableSectionDescription&>(section);
    return withRows(s, [](Rows& r) { return r.countEntireItemSet(); });
}

} // namespace vz

// ---- VZTableView

Ref<VZTableView> VZTableView::tableViewWithFrame(platform::Rect frame, platform::TableViewStyle style)
{
    auto t = platform::make<VZTableView>();
    t->initWithFrame(frame);
    t->setStyle(style);
    t->setClipsToBounds(true);
    t->setBackgroundColor(platform::Color::whiteColor());
    return t;
}

View* VZTableView::hitTest(platform::Point point, platform::Event* event)
{
    View* hit = TableView::hitTest(point, event);
    if (!hit || isDecelerating() || isEditing())
        return hit;
    // What lies inside a cell goes to its content view, unless the cell is being edited (the
    // swipe's Delete button keeps its touch) or it is a control the row holds (a switch, a button,
    // a text field), which would otherwise never take a tap; the table's own views keep theirs.
    for (View* v = hit; v && v != this; v = v->superview())
        if (auto* cell = dynamic_cast<TableViewCell*>(v))
        {
            if (!cell->contentView() || cell->isEditing())
                return hit;
            for (View* c = hit; c && c != cell->contentView() && c != cell; c = c->superview())
                if (auto* control = dynamic_cast<platform::Control*>(c); control && control->isEnabled())
                    return control;
            return cell->contentView();
        }
    return hit;
}

// ---- VZTableControllerHelper

VZTableControllerHelper::VZTableControllerHelper(platform::TableViewStyle style)
    : platform::TableViewController(style), m_style(style)
{
}

VZTableControllerHelper::~VZTableControllerHelper()
{
    if (m_refreshToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_refreshToken);
    if (m_deleteSheet)
        m_deleteSheet->setDelegate(nullptr);
    if (TableView* t = tableView())
    {
        t->setDataSource(nullptr);
        t->setTableDelegate(nullptr);
        t->setTableHeaderView(nullptr);
    }
    if (m_tableHeaderController && m_tableHeaderController->isViewLoaded())
        m_tableHeaderController->view()->removeFromSuperview();
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
}

TableView* VZTableControllerHelper::tableView()
{
    if (auto* t = dynamic_cast<TableView*>(view()))
        return t;
    // A framed navigation controller wraps the page's own view when it pushes the page.
    if (auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(view()))
        if (auto* t = dynamic_cast<TableView*>(wrapper->wrappedView()))
            return t;
    return m_myTableView.get();
}

void VZTableControllerHelper::loadView()
{
    auto table = VZTableView::tableViewWithFrame({0, 0, 320, 480}, m_style);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // Kept also for when the page's view becomes a wrapper around the table (the framed
    // navigation's content frame), so the page still reaches its table.
    m_myTableView = table;
    setTableView(table);
}

void VZTableControllerHelper::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    TableView* table = tableView();
    table->setDataSource(this);
    m_helperCellsForHeight.clear();
    m_lastMeasuring = nullptr;
    table->setBackgroundColor(platform::Color::clearColor());
    table->setOpaque(false);
    // Kept also without a container: a framed navigation controller wraps the page's view later.
    m_myTableView = Ref<TableView>(table);
    m_containerView = getBackgroundView();
    if (m_containerView)
    {
        m_containerView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                             platform::AutoresizingFlexibleHeight);
        m_containerView->setAutoresizesSubviews(true);
        platform::Rect f = table->frame();
        table->setFrame({0, 0, f.size.width, f.size.height});
        m_containerView->addSubview(table);
        setView(m_containerView);
    }
}

bool VZTableControllerHelper::_shouldRefresh()
{
    return !m_sections || shouldAlwaysRefreshWhenShown();
}

void VZTableControllerHelper::viewWillAppear(bool animated)
{
    TableView* table = tableView();
    if (m_sections && !m_sections->empty())
    {
        if (auto selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, animated);
    }
    else
        table->reloadData();
    if (shouldRefreshAfterNotification() && !m_refreshToken)
    {
        m_refreshToken = platform::NotificationCenter::defaultCenter().addObserver(
            getNotificationToRefreshAfter(), nullptr,
            [this](const platform::Notification& n)
            {
                if (auto* type = dynamic_cast<VZPollerResourceType*>(n.object))
                    _refreshDataIncrementally(type->newResources());
            });
    }
    if (!autoLoadData() && _shouldRefresh())
    {
        _createAndDisplayTableHeader();
        _displayEmptyDataSetView(nullptr, getDataNotLoadedYetMessage());
    }
}

void VZTableControllerHelper::viewDidAppear(bool animated)
{
    platform::TableViewController::viewDidAppear(animated);
    if (autoLoadData() && _shouldRefresh())
        _refreshData();
}

void VZTableControllerHelper::viewWillDisappear(bool animated)
{
    platform::TableViewController::viewWillDisappear(animated);
    VZViewHelper::resignFirstResponder(view());
    hideLoadingScreen();
    if (m_refreshToken)
    {
        platform::NotificationCenter::defaultCenter().removeObserver(m_refreshToken);
        m_refreshToken = 0;
    }
}

void VZTableControllerHelper::_refreshData()
{
    showLoadingScreen();
    onRefreshingData();
    doIndexActionOnSuccess(getOnSuccessDelegate(), getOnFailureDelegate());
}

VZDelegate VZTableControllerHelper::getOnSuccessDelegate()
{
    return VZDelegate(this, &VZTableControllerHelper::_onDataLoadedWrapper);
}

VZDelegate VZTableControllerHelper::getOnFailureDelegate()
{
    return VZDelegate(this, &VZTableControllerHelper::_onDataFailedLoading);
}

void VZTableControllerHelper::_onDataLoadedWrapper(Ref<VZPaginatedSeries> series)
{
    _onDataLoadedWrapperIsIncremental(series, false);
}

void VZTableControllerHelper::_onDataLoadedWrapperIsIncremental(const Ref<VZPaginatedSeries>& series,
                                                                bool isIncremental)
{
    hideLoadingScreen();
    _onDataLoaded(series, isIncremental);
    _createAndDisplayTableHeader();
    if (m_sections && !m_sections->empty())
    {
        _removeEmptyDataSetView();
        return;
    }
    if (shouldDisplayEmptyDataSet())
        _displayEmptyDataSetView(getNoDataFoundViewController(), getNoDataFoundMessage());
    _reloadTableData();
}

void VZTableControllerHelper::_onDataFailedLoading()
{
    hideLoadingScreen();
}

void VZTableControllerHelper::_refreshDataIncrementally(const VZObjectList& resources)
{
    auto series = VZPaginatedSeries::paginatedSeries();
    for (const auto& r : resources)
        if (isNotificationResourceValid(r))
            series->addObject(r);
    _onDataLoadedWrapperIsIncremental(series, true);
}

void VZTableControllerHelper::_reloadTableData()
{
    if (m_sections)
        for (std::size_t i = 0; i < m_sections->size(); ++i)
        {
            VZTableSectionDescription& s = *(*m_sections)[i];
            if (!s.leadingCellName)
                s.leadingCellName = getLeadingCellControllerNameForSection(i);
            if (!s.trailingCellName)
                s.trailingCellName = getTrailingCellControllerNameForSection(i);
        }
    if (TableView* t = tableView())
        t->reloadData();
}

void VZTableControllerHelper::insertSection(Ref<VZTableSectionDescription> section, std::size_t index)
{
    if (!m_sections)
        m_sections.emplace();
    index = std::min(index, m_sections->size());
    m_sections->insert(m_sections->begin() + static_cast<std::ptrdiff_t>(index), std::move(section));
}

VZTableSectionDescription*
VZTableControllerHelper::getSectionWithIdentifier(const std::string& identifier) const
{
    if (!m_sections)
        return nullptr;
    for (const auto& s : *m_sections)
        if (s->identifier == identifier)
            return s.get();
    return nullptr;
}

VZTableSectionDescription* VZTableControllerHelper::getSectionForIndexPath(const IndexPath& path) const
{
    if (!m_sections || path.section < 0 || std::size_t(path.section) >= m_sections->size())
        return nullptr;
    return (*m_sections)[std::size_t(path.section)].get();
}

std::size_t VZTableControllerHelper::getNumCellsInSection(std::size_t section)
{
    if (!m_sections || section >= m_sections->size())
        return 0;
    const VZTableSectionDescription& s = *(*m_sections)[section];
    return hasStreamingSections() ? vz::countEntireItemSet(s) : vz::countPageItems(s);
}

std::size_t VZTableControllerHelper::getNumCellsInTable() const
{
    std::size_t n = 0;
    if (m_sections)
        for (const auto& s : *m_sections)
            n += vz::countPageItems(*s);
    return n;
}

int VZTableControllerHelper::numberOfSectionsInTableView(TableView&)
{
    return m_sections ? int(m_sections->size()) : 1;
}

int VZTableControllerHelper::numberOfRowsInSection(TableView&, int section)
{
    return section < 0 ? 0 : int(getNumCellsInSection(std::size_t(section)));
}

std::string VZTableControllerHelper::titleForHeaderInSection(TableView&, int section)
{
    VZTableSectionDescription* s = getSectionForIndexPath({section, 0});
    return s ? s->title : std::string();
}

VZTableControllerHelper::RowInfo VZTableControllerHelper::rowInfo(const IndexPath& path)
{
    RowInfo info;
    info.section = getSectionForIndexPath(path);
    if (!info.section || path.row < 0)
        return info;
    std::size_t r = std::size_t(path.row);
    if (isNewContentShownAtBottom())
    {
        const std::size_t count = hasStreamingSections() ? vz::countEntireItemSet(*info.section)
                                                         : vz::countPageItems(*info.section);
        if (r >= count)
            return info;
        r = count - r - 1;
    }
    if (hasStreamingSections())
    {
        // Streaming rows are absolute: every item of the whole set has its row, loaded or not.
        VZTableSectionDescription& s = *info.section;
        const std::size_t lead = s.leadingCellName ? 1 : 0;
        const std::size_t statics = s.staticCells.size();
        const std::size_t total = s.page && s.page->header() ? s.page->header()->totalObjects : 0;
        if (lead && r == 0)
            info.type = Rows::kLeadingRow;
        else if (r < lead + statics)
        {
            info.type = Rows::kStaticRow;
            info.dataRow = r - lead;
        }
        else if (r < lead + statics + total)
        {
            info.type = Rows::kItemRow;
            info.dataRow = r - lead - statics;
        }
        else if (s.trailingCellName && r == lead + statics + total)
            info.type = Rows::kTrailingRow;
        return info;
    }
    info.type = vz::gatherDataForRow(*info.section, r, info.dataRow, &m_rowItemHint);
    return info;
}

Rows::CellType VZTableControllerHelper::cellTypeAtIndexPath(const IndexPath& path)
{
    return rowInfo(path).type;
}

bool VZTableControllerHelper::isCellAtPathLeadingCell(const IndexPath& path)
{
    return cellTypeAtIndexPath(path) == Rows::kLeadingRow;
}

bool VZTableControllerHelper::isCellAtPathTrailingCell(const IndexPath& path)
{
    return cellTypeAtIndexPath(path) == Rows::kTrailingRow;
}

std::size_t VZTableControllerHelper::_getLoadedBaseRowIndex() const
{
    if (!m_sections || m_sections->empty())
        return 0;
    const auto& page = m_sections->front()->page;
    return page && page->header() ? page->header()->currentOffset : 0;
}

Ref<platform::Object> VZTableControllerHelper::getCellAtIndexPath(const IndexPath& path)
{
    RowInfo info = rowInfo(path);
    if (!info.section || !info.section->page)
        return {};
    std::size_t index = info.dataRow;
    if (hasStreamingSections())
    {
        const std::size_t base = _getLoadedBaseRowIndex();
        if (index < base)
            return {};
        index -= base;
    }
    if (index >= info.section->page->count())
        return {};
    return info.section->page->objectAtIndex(index);
}

Ref<TableViewCell> VZTableControllerHelper::loadCell(const std::string& name)
{
    const VZTableCellHelper::RowWidth rows(tableView() ? tableView()->bounds().size.width : 0);
    Ref<TableViewCell> cell = VZControllerLoader::loadCell(name, this);
    if (!cell)
        return {};
    if (auto* helper = dynamic_cast<VZTableCellHelper*>(cell.get()))
        helper->setOwningTable(this);
    if (TableView* t = tableView())
    {
        platform::Rect f = cell->frame();
        f.size.width = t->bounds().size.width;
        cell->setFrame(f);
    }
    return cell;
}

void VZTableControllerHelper::_changeResourceForCell(const Ref<platform::Object>& resource,
                                                     TableViewCell& cell, std::size_t row)
{
    // The measuring cell of the row being measured is known for what it is; any other is cast.
    auto* helper = m_lastMeasuring && m_lastMeasuring->cell.get() == &cell
                       ? m_lastMeasuring->helper
                       : dynamic_cast<VZTableCellHelper*>(&cell);
    if (helper)
        helper->changeResourceWithCellIndex(resource, row);
}

Ref<TableViewCell> VZTableControllerHelper::getCellForIndex(const IndexPath& path, TableView& table,
                                                            bool useHelperCell)
{
    RowInfo info = rowInfo(path);
    const bool odd = path.row % 2 == 1;
    std::string name;
    Ref<platform::Object> resource;
    const VZObjectList empty;
    const VZObjectList& objects = info.section && info.section->page ? info.section->page->objects() : empty;
    switch (info.type)
    {
    case Rows::kLeadingRow:
        name = info.section->leadingCellName.value_or(std::string());
        resource = Ref<platform::Object>(info.section);
        break;
    case Rows::kStaticRow:
    {
        auto* cell = dynamic_cast<TableViewCell*>(info.section->staticCells[info.dataRow].get());
        if (!cell)
            break;
        configureCell(cell, false, false, odd);
        return Ref<TableViewCell>(cell);
    }
    case Rows::kItemRow:
        name = getCellControllerNameFromSection(objects, info.dataRow);
        resource = getResourceFromSection(objects, info.dataRow);
        break;
    case Rows::kActionRow:
        name = actionCellClassName().value_or(std::string());
        resource = getResourceFromSection(objects, info.dataRow);
        break;
    case Rows::kTrailingRow:
        name = info.section->trailingCellName.value_or(std::string());
        resource = Ref<platform::Object>(info.section);
        break;
    case Rows::kNoSuchRow:
        break;
    }
    const bool leading = info.type == Rows::kLeadingRow;
    const bool trailing = info.type == Rows::kTrailingRow;
    Ref<TableViewCell> cell;
    if (info.type == Rows::kNoSuchRow || info.type == Rows::kStaticRow)
    {
        // A row the section cannot map (stale counts, a cell that is no cell): an empty cell, never
        // an exception that would take the page down.
        platform::log("VZTableControllerHelper: no row " + path.description() +
                      " in the sections; empty cell");
        return TableViewCell::cellWithStyle(platform::TableViewCellStyle::Default, std::string());
    }
    if (useHelperCell)
    {
        auto it = m_helperCellsForHeight.find(name);
        bool fresh = false;
        VZTableCellHelper* helper = nullptr;
        if (it == m_helperCellsForHeight.end() || !it->second.cell)
        {
            cell = loadCell(name);
            helper = dynamic_cast<VZTableCellHelper*>(cell.get());
            if (cell)
                m_helperCellsForHeight[name] = MeasuringCell{cell, helper, std::nullopt};
            fresh = true;
        }
        else
        {
            cell = it->second.cell;
            helper = it->second.helper;
        }
        if (cell && (fresh || !helper || !helper->hasConstantHeight()))
        {
            // The background pictures never change a cell's height: the measuring cell gets them
            // once, when made, instead of looking them up by name for every row. A cell that
            // configures itself is still told its place on every row.
            if (fresh || (helper && helper->wantsToConfigureSelf()))
                configureCell(cell.get(), leading, trailing, odd);
            if (helper)
                helper->changeResource(resource);
            _changeResourceForCell(resource, *cell, info.dataRow);
        }
    }
    else
    {
        cell = table.dequeueReusableCellWithIdentifier(name);
        if (!cell)
            cell = loadCell(name);
        if (cell)
        {
            configureCell(cell.get(), leading, trailing, odd);
            if (hasStreamingSections())
                _changeResourceForCell(resource, *cell, info.dataRow);
            else if (auto* helper = dynamic_cast<VZTableCellHelper*>(cell.get()))
                helper->changeResource(resource);
            if (leading)
                onLeadingCellWasLoaded(*cell, *info.section);
            else if (trailing)
                onTrailingCellWasLoaded(*cell, *info.section);
        }
    }
    if (!cell)
    {
        platform::log("VZTableControllerHelper: no cell named \"" + name + "\" for row " +
                      path.description());
        return TableViewCell::cellWithStyle(platform::TableViewCellStyle::Default, name);
    }
    return cell;
}

Ref<TableViewCell> VZTableControllerHelper::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    return getCellForIndex(path, table, false);
}

std::optional<float> VZTableControllerHelper::heightForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Item and action rows (nearly every row) measure with the kept cell of their name in place, as
    // getCellForIndex does once the cell is made: a cell of constant height answers its height as it
    // is; any other is told the row's resource (and, when it configures itself, its place) first.
    RowInfo info = rowInfo(path);
    if (info.type == Rows::kItemRow || info.type == Rows::kActionRow)
    {
        const VZObjectList empty;
        const VZObjectList& objects = info.section->page ? info.section->page->objects() : empty;
        const std::string name = info.type == Rows::kItemRow
                                     ? getCellControllerNameFromSection(objects, info.dataRow)
                                     : actionCellClassName().value_or(std::string());
        if (MeasuringCell* measuring = keptMeasuringCell(name))
        {
            VZTableCellHelper* helper = measuring->helper;
            if (helper && helper->hasConstantHeight())
            {
                // Nothing changes a kept cell of constant height after it was made and measured.
                if (!measuring->constantHeight)
                    measuring->constantHeight = measuring->cell->frame().size.height;
                return *measuring->constantHeight;
            }
            return measureWithResource(*measuring, objects, info.dataRow, path.row % 2 == 1);
        }
    }
    Ref<TableViewCell> cell = getCellForIndex(path, table, true);
    return cell ? cell->frame().size.height : 0.0f;
}

float VZTableControllerHelper::measureWithResource(MeasuringCell& measuring, const VZObjectList& objects,
                                                   std::size_t dataRow, bool odd)
{
    // Held here: what the resource change calls may let the kept cells go.
    Ref<TableViewCell> cell = measuring.cell;
    VZTableCellHelper* helper = measuring.helper;
    if (helper && helper->wantsToConfigureSelf())
        configureCell(cell.get(), false, false, odd);
    Ref<platform::Object> resource = getResourceFromSection(objects, dataRow);
    if (helper)
        helper->changeResource(resource);
    _changeResourceForCell(resource, *cell, dataRow);
    return cell->frame().size.height;
}

VZTableControllerHelper::MeasuringCell* VZTableControllerHelper::keptMeasuringCell(const std::string& name)
{
    // Names are short: compared in place rather than through a library call per row.
    auto same = [](const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    if (m_lastMeasuring && same(m_lastMeasuringName, name))
        return m_lastMeasuring;
    auto it = m_helperCellsForHeight.find(name);
    if (it == m_helperCellsForHeight.end() || !it->second.cell)
        return nullptr;
    m_lastMeasuringName = name;
    m_lastMeasuring = &it->second;
    return m_lastMeasuring;
}

void VZTableControllerHelper::configureCell(TableViewCell* cell, bool asLeading, bool asTrailing, bool asOdd)
{
    if (!cell)
        return;
    auto* helper = dynamic_cast<VZTableCellHelper*>(cell);
    if (helper && helper->wantsToConfigureSelf())
    {
        helper->configureSelfAsLeading(asLeading, asTrailing, asOdd);
        return;
    }
    if (!dynamic_cast<VZTableCellBackgroundView*>(cell->backgroundView()))
    {
        cell->setBackgroundView(VZTableCellBackgroundView::defaultBackgroundView());
        cell->setSelectedBackgroundView(VZTableCellBackgroundView::defaultBackgroundView());
    }
    auto* background = dynamic_cast<VZTableCellBackgroundView*>(cell->backgroundView());
    auto* selected = dynamic_cast<VZTableCellBackgroundView*>(cell->selectedBackgroundView());
    std::string normal, highlighted;
    if (asLeading && !cell->isUserInteractionEnabled())
        normal = highlighted = "VZLeadingCellBackground.png";
    else if (asTrailing && !cell->isUserInteractionEnabled())
        normal = highlighted = "VZTableCellDefaultBackground.png";
    else
    {
        normal = asOdd ? "VZTableCellDefaultBackgroundOdd.png" : "VZTableCellDefaultBackground.png";
        highlighted = asOdd ? "VZTableCellDefaultBackgroundOddSelected.png"
                            : "VZTableCellDefaultBackgroundSelected.png";
    }
    if (background)
        background->setImage(VZImageLoader::loadImage(normal));
    if (selected)
        selected->setImage(VZImageLoader::loadImage(highlighted));
}

void VZTableControllerHelper::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    RowInfo info = rowInfo(path);
    if (!info.section)
        return;
    if (info.type == Rows::kLeadingRow)
        onLeadingCellWasClickedForSection(*info.section);
    else if (info.type == Rows::kTrailingRow)
        onTrailingCellWasClickedForSection(*info.section);
    else
        onCellWasClicked(getCellAtIndexPath(path), path);
}

void VZTableControllerHelper::accessoryButtonTappedForRowWithIndexPath(TableView& table,
                                                                       const IndexPath& path)
{
    didSelectRowAtIndexPath(table, path);
}

bool VZTableControllerHelper::isExpandedAtIndexPath(const IndexPath& path)
{
    RowInfo info = rowInfo(path);
    return info.type == Rows::kItemRow && info.dataRow < info.section->expandedViews.size() &&
           info.section->expandedViews.test(info.dataRow);
}

void VZTableControllerHelper::toggleExpansionAtIndexPath(const IndexPath& path)
{
    RowInfo info = rowInfo(path);
    if (info.type != Rows::kItemRow && info.type != Rows::kActionRow)
        return;
    info.section->matchupExpandedViews();
    if (info.dataRow >= info.section->expandedViews.size())
        return;
    const bool wasExpanded = info.section->expandedViews.test(info.dataRow);
    info.section->expandedViews[info.dataRow] = !wasExpanded;
    TableView* table = tableView();
    if (!table)
        return;
    const IndexPath below{path.section, path.row + 1};
    if (wasExpanded)
        table->deleteRowsAtIndexPaths({below}, platform::TableViewRowAnimation::Fade);
    else
        table->insertRowsAtIndexPaths({below}, platform::TableViewRowAnimation::Fade);
}

bool VZTableControllerHelper::canEditRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (!allowEditing() || hasStreamingSections())
        return false;
    const Rows::CellType type = cellTypeAtIndexPath(path);
    return type != Rows::kLeadingRow && type != Rows::kTrailingRow && type != Rows::kNoSuchRow;
}

void VZTableControllerHelper::commitEditingStyle(TableView&, platform::TableViewCellEditingStyle style,
                                                 const IndexPath& path)
{
    if (style != platform::TableViewCellEditingStyle::Delete)
        return;
    m_deletingIndexPath = path;
    if (!shouldConfirmResourceDeletion())
    {
        _confirmDelete();
        return;
    }
    if (m_deleteSheet)
        m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = platform::ActionSheet::sheetWithTitle(
        getResourceDeletePromptText(getCellAtIndexPath(path)), this, getResourceDeleteCancelText(),
        getResourceDeleteConfirmText(), {});
    m_deleteSheet->showInView(view());
}

void VZTableControllerHelper::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (&alert != m_deleteSheet.get())
        return;
    const bool confirmed = index == m_deleteSheet->destructiveButtonIndex();
    m_deleteSheet->setDelegate(nullptr);
    m_deleteSheet = nullptr;
    if (confirmed)
        _confirmDelete();
    else
        m_deletingIndexPath.reset();
}

void VZTableControllerHelper::_confirmDelete()
{
    if (!m_deletingIndexPath)
        return;
    const IndexPath path = *m_deletingIndexPath;
    m_deletingIndexPath.reset();
    RowInfo info = rowInfo(path);
    Ref<platform::Object> resource = getCellAtIndexPath(path);
    if (info.type != Rows::kItemRow || !info.section->page || info.dataRow >= info.section->page->count())
        return;
    VZObjectList objects = info.section->page->objects();
    auto header = info.section->page->header();
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(info.dataRow));
    info.section->page->setObjects(std::move(objects));
    info.section->page->setHeader(header);
    // The item's expanded flag leaves with it, so the later items keep theirs; an expanded item's
    // action row goes too.
    std::vector<IndexPath> gone{path};
    if (info.dataRow < info.section->expandedViews.size())
    {
        if (info.section->expandedViews.test(info.dataRow))
            gone.push_back({path.section, path.row + 1});
        info.section->expandedViews.eraseAt(info.dataRow);
    }
    if (TableView* table = tableView())
        table->deleteRowsAtIndexPaths(gone, platform::TableViewRowAnimation::Fade);
    onResourceWasDeleted(resource);
}

std::vector<std::string> VZTableControllerHelper::sectionIndexTitlesForTableView(TableView&)
{
    if (!isAlphabeticalList() || getNumCellsInTable() == 0)
        return {};
    std::vector<std::string> titles;
    for (char c = 'A'; c <= 'Z'; ++c)
        titles.emplace_back(1, c);
    titles.emplace_back("#");
    return titles;
}

int VZTableControllerHelper::sectionForSectionIndexTitle(TableView&, const std::string& title, int)
{
    if (!m_sections || m_sections->empty())
        return 0;
    if (title.empty())
        return 0;
    for (std::size_t i = 0; i < m_sections->size(); ++i)
    {
        const std::string& t = (*m_sections)[i]->title;
        if (t == title)
            return int(i);
        if (title[0] != '#' && !t.empty() && t[0] > title[0])
            return int(i);
    }
    return int(m_sections->size() - 1);
}

Ref<View> VZTableControllerHelper::createPlainTableSectionHeader(std::size_t section)
{
    if (!m_sections || section >= m_sections->size() || (*m_sections)[section]->title.empty())
        return {};
    Ref<View> header = VZControllerLoader::loadView("PlainTableSectionHeader", nullptr);
    if (!header)
        return {};
    if (auto* label = dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(header.get(), 1)))
        label->setText((*m_sections)[section]->title);
    return header;
}

Ref<View> VZTableControllerHelper::viewForHeaderInSection(TableView& table, int section)
{
    VZTableSectionDescription* s = getSectionForIndexPath({section, 0});
    if (!s)
        return {};
    if (!s->headerView && table.style() == platform::TableViewStyle::Plain && usePlainTableSectionHeaders())
        s->headerView = createPlainTableSectionHeader(std::size_t(section));
    return platform::ref_cast<View>(s->headerView);
}

std::optional<float> VZTableControllerHelper::heightForHeaderInSection(TableView& table, int section)
{
    VZTableSectionDescription* s = getSectionForIndexPath({section, 0});
    if (!s)
        return 0.0f;
    if (auto* header = dynamic_cast<View*>(s->headerView.get()))
        return header->frame().size.height;
    if (table.style() == platform::TableViewStyle::Plain && !usePlainTableSectionHeaders())
        return 0.0f;
    return s->title.empty() ? 0.0f : 38.0f;
}

void VZTableControllerHelper::_displayEmptyDataSetView(Ref<platform::ViewController> controller,
                                                       const std::string& message)
{
    m_emptyTableController = std::move(controller);
    if (!m_emptyTableController)
    {
        m_emptyTableController = VZControllerLoader::load("EmptyDataSet", nullptr);
        if (!m_emptyTableController)
        {
            platform::log("VZTableControllerHelper: no \"EmptyDataSet\" page to show");
            return;
        }
        if (const VZClass* cls = vz::ClassRegistry::shared().classOf(*m_emptyTableController))
            if (const auto* setter = cls->setterFor("message"))
                (*setter)(*m_emptyTableController, platform::Value(message));
    }
    TableView* table = tableView();
    m_emptyTableController->viewWillAppear(false);
    View* v = m_emptyTableController->view();
    v->setFrame({0, v->frame().origin.y, table->bounds().size.width, table->bounds().size.height});
    table->setTableFooterView(Ref<View>(v));
    onTableFooterCreated(*m_emptyTableController);
    table->reloadData();
}

void VZTableControllerHelper::_removeEmptyDataSetView()
{
    if (!m_emptyTableController)
        return;
    m_emptyTableController = nullptr;
    if (TableView* table = tableView())
        table->setTableFooterView(nullptr);
}

void VZTableControllerHelper::_createAndDisplayTableHeader()
{
    TableView* table = tableView();
    if (!table)
        return;
    if (auto name = getTableHeaderControllerName())
    {
        if (m_tableHeaderController)
            return;
        m_tableHeaderView = nullptr;
        m_tableHeaderController = VZControllerLoader::load(*name, this);
        if (!m_tableHeaderController)
            return;
        onTableHeaderCreated(*m_tableHeaderController);
        if (auto* sizing = dynamic_cast<VZTableControllerHeader*>(m_tableHeaderController.get()))
            sizing->resizeView(*view());
        table->setTableHeaderView(Ref<View>(m_tableHeaderController->view()));
        return;
    }
    if (auto name = getTableHeaderViewName())
    {
        if (m_tableHeaderView)
            return;
        m_tableHeaderController = nullptr;
        m_tableHeaderView = VZControllerLoader::loadView(*name, this);
        if (!m_tableHeaderView)
            return;
        onTableHeaderCreated(*m_tableHeaderView);
        table->setTableHeaderView(m_tableHeaderView);
        return;
    }
    if (table->tableHeaderView())
        table->setTableHeaderView(nullptr);
}

bool VZTableControllerHelper::_isScrolledToHead()
{
    if (!m_sections)
        return true;
    TableView* table = tableView();
    if (!table)
        return true;
    std::vector<IndexPath> visible = table->indexPathsForVisibleRows();
    if (isNewContentShownAtBottom())
    {
        if (visible.empty() || m_sections->empty())
            return false;
        const int lastSection = int(m_sections->size()) - 1;
        return visible.back() ==
               IndexPath{lastSection, int(getNumCellsInSection(std::size_t(lastSection))) - 1};
    }
    return visible.empty() || visible.back() == IndexPath{0, 0};
}

void VZTableControllerHelper::_scrollToTableHead(bool animated)
{
    TableView* table = tableView();
    if (!m_sections || m_sections->empty() || !table)
        return;
    platform::Rect target{};
    if (isNewContentShownAtBottom())
    {
        if (View* footer = table->tableFooterView())
            target = footer->frame();
        else
        {
            const int s = int(m_sections->size()) - 1;
            const int rows = int(getNumCellsInSection(std::size_t(s)));
            if (rows > 0)
                target = table->rectForRowAtIndexPath({s, rows - 1});
        }
    }
    else if (View* header = table->tableHeaderView())
        target = header->frame();
    else if (getNumCellsInSection(0) > 0)
        target = table->rectForRowAtIndexPath({0, 0});
    if (target.size.width == 0 && target.size.height == 0 && target.origin.x == 0 && target.origin.y == 0)
        return;
    table->scrollRectToVisible(target, animated);
}

void VZTableControllerHelper::showLoadingScreen()
{
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->showLoadingIndicator();
}

void VZTableControllerHelper::hideLoadingScreen()
{
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
}

bool VZTableControllerHelper::isInHiddenTab() const
{
    auto* nav = dynamic_cast<VZNavigationController*>(navigationController());
    return nav && nav->isInHiddenTab();
}

bool VZTableControllerHelper::canReceiveCallbacksNow()
{
    return navigationController() != nullptr;
}

bool VZTableControllerHelper::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == vz::ui::dashboardOrientation();
}
