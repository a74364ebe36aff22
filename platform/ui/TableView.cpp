/*
 * Lays out sections of rows as plain numbers and keeps cells only for the rows in view. measure()
 * asks the data source and delegate for counts, headers and heights and stores every position in
 * m_sections; tile() compares those with the bounds, sends cells that left to the reuse queues and
 * asks for the missing ones. Scrolling and layout lead to tile(), while changes of data go through
 * reloadData() or, for pure inserts, measureInserted(). Touches are sorted into drag, sideways
 * swipe and tap, and only a tap selects. The data source must change its own data before it
 * reports inserted or deleted rows, since the counts are asked again.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// A swipe: this far sideways, and clearly more sideways than up or down.
constexpr float kSwipeDistance = 30;
} // namespace

Ref<TableView> TableView::tableViewWithFrame(Rect frame, TableViewStyle style)
{
    auto t = make<TableView>();
    t->initWithFrame(frame);
    t->m_style = style;
    t->setClipsToBounds(true);
    t->setBackgroundColor(Color::whiteColor());
    return t;
}

TableView::~TableView() = default;

// The scroll view gets the same object, so one delegate hears both scrolling and table events. The
// table keeps a plain pointer and does not own it.
void TableView::setTableDelegate(TableViewDelegate* delegate)
{
    m_delegate = delegate;
    setDelegate(delegate);
}

void TableView::setTableHeaderView(Ref<View> view)
{
    if (m_tableHeader)
        m_tableHeader->removeFromSuperview();
    m_tableHeader = std::move(view);
    if (m_tableHeader)
        addSubview(m_tableHeader.get());
    // Before the first load there is nothing to move; reloadData() will measure with the new view.
    if (m_loaded)
        measure();
}

void TableView::setTableFooterView(Ref<View> view)
{
    if (m_tableFooter)
        m_tableFooter->removeFromSuperview();
    m_tableFooter = std::move(view);
    if (m_tableFooter)
        addSubview(m_tableFooter.get());
    if (m_loaded)
        measure();
}

// Answers from the last measure, not from the data source, so it can lag behind the data until a
// reload.
int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[std::size_t(section)].rowHeights.size());
}

bool TableView::validPath(const IndexPath& p) const
{
    return p.section >= 0 && p.section < int(m_sections.size()) && p.row >= 0 &&
           p.row < int(m_sections[std::size_t(p.section)].rowHeights.size());
}

// Rebuilds m_sections from top to bottom with a running y. One section with a 22-point header and
// three 44-point rows gets row tops 22, 66 and 110 and a content height of 154. Cells are not
// touched here; that is left to tile().
void TableView::measure()
{
    // The old header views must leave the table before the records are cleared, as only those
    // records tell which views they are.
    for (auto& s : m_sections)
        if (s.header)
            s.header->removeFromSuperview();
    m_sections.clear();
    float y = 0;
    const float width = bounds().size.width;
    if (m_tableHeader)
    {
        Rect f = m_tableHeader->frame();
        m_tableHeader->setFrame({0, 0, width, f.size.height});
        y = f.size.height;
    }
    // Without a data source, or with a negative count, there are no sections, and just the table's
    // header and footer are laid out.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInTableView(*this)) : 0;
    std::vector<int> rows;
    for (int s = 0; s < sections; ++s)
        rows.push_back(std::max(0, m_dataSource->numberOfRowsInSection(*this, s)));
    for (int s = 0; s < sections; ++s)
    {
        Section sec;
        sec.top = y;
        Ref<View> header = m_delegate ? m_delegate->viewForHeaderInSection(*this, s) : Ref<View>();
        // A view from the delegate wins; the title is asked for only without one, and an empty
        // title means no header.
        std::string title = header ? std::string() : m_dataSource->titleForHeaderInSection(*this, s);
        std::optional<float> hh = m_delegate ? m_delegate->heightForHeaderInSection(*this, s) : std::nullopt;
        if (!header && !title.empty())
        {
            auto label = Label::labelWithFrame({0, 0, width, m_headerHeight});
            label->setText(title);
            label->setFont(Font::boldSystemFontOfSize(16));
            label->setTextColor(Color::whiteColor());
            // A slate grey dark enough for the white title to read (above 4:1).
            label->setBackgroundColor(Color::colorWithRed(0.44f, 0.49f, 0.56f, 1));
            header = label;
        }
        // The delegate's height comes first, then the view's own if above zero, then the table's
        // default. A delegate height without any header still leaves that much blank space, and a
        // header of height 0 is never added.
        sec.headerHeight =
            hh ? std::max(0.0f, *hh)
               : (header ? (header->frame().size.height > 0 ? header->frame().size.height : m_headerHeight)
                         : 0);
        if (header && sec.headerHeight > 0)
        {
            sec.header = header;
            header->setFrame({0, y, width, sec.headerHeight});
            addSubview(header.get());
        }
        y += sec.headerHeight;
        for (int r = 0; r < rows[std::size_t(s)]; ++r)
        {
            std::optional<float> h =
                m_delegate ? m_delegate->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            // A negative answer from the delegate counts as 0. Otherwise rowTops could run
            // backwards, and the binary searches over it need it sorted.
            float height = h ? std::max(0.0f, *h) : m_rowHeight;
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(height);
            y += height;
        }
        m_sections.push_back(std::move(sec));
    }
    if (m_tableFooter)
    {
        Rect f = m_tableFooter->frame();
        m_tableFooter->setFrame({0, y, width, f.size.height});
        y += f.size.height;
    }
    setContentSize({width, y});
}

void TableView::reloadData()
{
    // Must come before m_visible is emptied, because hideDelete() looks up the cell there to
    // restore its editing state.
    hideDelete();
    for (auto& [path, cell] : m_visible)
    {
        cell->removeFromSuperview();
        m_reuse[cell->reuseIdentifier()].push_back(cell);
    }
    m_visible.clear();
    // Set before tile(), which does nothing until the table has loaded.
    m_loaded = true;
    measure();
    // The selection is a position, not an item: it survives a reload as long as that position
    // exists.
    if (m_selected && !validPath(*m_selected))
        m_selected.reset();
    // Fewer or shorter rows can leave the old offset past the end of the content.
    const Point c = clampOffset(contentOffset());
    if (c != contentOffset())
        setContentOffset(c);
    tile();
}

// Hands out the cell queued last under this identifier. An empty result tells the data source to
// make a new one.
Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_reuse.find(identifier);
    if (it == m_reuse.end() || it->second.empty())
        return {};
    Ref<TableViewCell> cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const
{
    if (!validPath(p))
        return {};
    const Section& s = m_sections[std::size_t(p.section)];
    return {0, s.rowTops[std::size_t(p.row)], bounds().size.width, s.rowHeights[std::size_t(p.row)]};
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return {};
    const Section& s = m_sections[std::size_t(section)];
    return {0, s.top, bounds().size.width, s.headerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const
{
    for (int s = 0; s < int(m_sections.size()); ++s)
    {
        const Section& sec = m_sections[std::size_t(s)];
        // Finds the last row that starts at or above the point. With tops 22, 66, 110 and y = 70
        // the search stops at 110, so r is 1. A y of 10 lies above the first row, and a y of
        // exactly 66 belongs to the lower row.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
        if (it == sec.rowTops.begin())
            continue;
        int r = int(it - sec.rowTops.begin()) - 1;
        if (p.y < sec.rowTops[std::size_t(r)] + sec.rowHeights[std::size_t(r)])
            return IndexPath{s, r};
    }
    return std::nullopt;
}

void TableView::recycle(const IndexPath& path)
{
    auto it = m_visible.find(path);
    if (it == m_visible.end())
        return;
    // This reference keeps the cell alive between leaving the map and joining the queue.
    Ref<TableViewCell> cell = it->second;
    m_visible.erase(it);
    cell->removeFromSuperview();
    m_reuse[cell->reuseIdentifier()].push_back(cell);
}

void TableView::tile()
{
    // The data source and delegate are called below and may scroll the table, which leads back
    // here. The flag turns such a nested call away, so m_visible is not changed in the middle of
    // the loops.
    if (!m_loaded || !m_dataSource || m_tiling)
        return;
    m_tiling = true;
    const Rect b = bounds();
    const float top = b.origin.y;
    const float bottom = b.origin.y + b.size.height;
    std::vector<IndexPath> wanted;
    for (int s = 0; s < int(m_sections.size()); ++s)
    {
        const Section& sec = m_sections[std::size_t(s)];
        // Starts at the last row whose top is at or above the visible edge. With tops 0, 44, 88,
        // 132 and an edge of 100 that is row 2, so the rows before it are not walked.
        auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), top);
        int r = first == sec.rowTops.begin() ? 0 : int(first - sec.rowTops.begin()) - 1;
        // Rows that only touch an edge, and rows of height 0, get no cell.
        for (; r < int(sec.rowTops.size()) && sec.rowTops[std::size_t(r)] < bottom; ++r)
            if (sec.rowTops[std::size_t(r)] + sec.rowHeights[std::size_t(r)] > top &&
                sec.rowHeights[std::size_t(r)] > 0)
                wanted.push_back({s, r});
    }
    // Collected first, since recycle() erases from the map being walked. The binary search works
    // because wanted was filled section by section, row by row.
    std::vector<IndexPath> gone;
    for (auto& [path, cell] : m_visible)
        if (!std::binary_search(wanted.begin(), wanted.end(), path))
            gone.push_back(path);
    for (auto& p : gone)
    {
        // Done before the cell is queued, or it would come back for another row with the Delete
        // button still on it.
        if (m_deleteRow == p)
            hideDelete();
        recycle(p);
    }
    for (const IndexPath& p : wanted)
    {
        if (m_visible.count(p))
            continue;
        Ref<TableViewCell> cell = m_dataSource->cellForRowAtIndexPath(*this, p);
        if (!cell)
        {
            // A data source that gives no cell gets an empty one, not a crash.
            log("table: no cell for row " + p.description() + "; an empty cell stands in");
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "");
        }
        // A reused cell may carry the frame and state of its former row, so all three are set
        // anew. The delegate is called after them and can change the look last.
        cell->setFrame(rectForRowAtIndexPath(p));
        cell->setSelected(m_selected == p);
        cell->setEditing(m_editing);
        if (m_delegate)
            m_delegate->willDisplayCell(*this, *cell, p);
        insertSubview(cell.get(), 0);
        m_visible[p] = cell;
    }
    // Headers above the cells.
    for (auto& sec : m_sections)
        if (sec.header)
            bringSubviewToFront(sec.header.get());
    m_tiling = false;
}

void TableView::setContentOffset(Point offset)
{
    // The base class goes first: tile() takes the visible part from the bounds, which have to show
    // the new offset by then.
    ScrollView::setContentOffset(offset);
    tile();
}

void TableView::layoutSubviews()
{
    // The first layout does the first load, so a new table needs no explicit reloadData().
    if (!m_loaded)
    {
        reloadData();
        return;
    }
    // A width change moves nothing vertically; the cells follow the width.
    for (auto& [path, cell] : m_visible)
        cell->setFrame(rectForRowAtIndexPath(path));
    tile();
}

// All checks come before any change, so a false answer leaves the table as it was, ready for a
// full reload. An empty list also answers false.
bool TableView::measureInserted(std::vector<IndexPath> paths)
{
    if (!m_loaded || !m_dataSource || paths.empty())
        return false;
    if (m_dataSource->numberOfSectionsInTableView(*this) != int(m_sections.size()))
        return false;
    // The merge below needs ascending rows, and a path given twice would make the expected count
    // one too high.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // Each section's new rows, in order; the counts must be the old ones plus these.
    std::vector<std::vector<int>> inserted(m_sections.size());
    for (const IndexPath& p : paths)
    {
        if (p.section < 0 || p.section >= int(m_sections.size()) || p.row < 0)
            return false;
        inserted[std::size_t(p.section)].push_back(p.row);
    }
    for (std::size_t s = 0; s < m_sections.size(); ++s)
    {
        const int now = m_dataSource->numberOfRowsInSection(*this, int(s));
        // With 5 rows and inserts at 0 and 3, the data source must now report 7, and the last
        // insert must lie below 7.
        const std::size_t expected = m_sections[s].rowHeights.size() + inserted[s].size();
        if (now < 0 || std::size_t(now) != expected || (!inserted[s].empty() && inserted[s].back() >= now))
            return false;
    }
    hideDelete();
    // The cells on screen stand for rows that move: they go back for reuse and come again.
    for (auto& [path, cell] : m_visible)
    {
        cell->removeFromSuperview();
        m_reuse[cell->reuseIdentifier()].push_back(cell);
    }
    m_visible.clear();
    for (std::size_t s = 0; s < m_sections.size(); ++s)
    {
        if (inserted[s].empty())
            continue;
        Section& sec = m_sections[s];
        std::vector<float> heights;
        heights.reserve(sec.rowHeights.size() + inserted[s].size());
        std::size_t old = 0, next = 0;
        std::optional<int> selectedRow;
        // Walks the new row numbers and takes each height from the delegate or from the old list.
        // Three old rows with inserts at 1 and 3 come out as old 0, new, old 1, new, old 2.
        for (int r = 0; r < int(sec.rowHeights.size() + inserted[s].size()); ++r)
        {
            if (next < inserted[s].size() && inserted[s][next] == r)
            {
                ++next;
                std::optional<float> h =
                    m_delegate ? m_delegate->heightForRowAtIndexPath(*this, {int(s), r}) : std::nullopt;
                heights.push_back(h ? std::max(0.0f, *h) : m_rowHeight);
                continue;
            }
            // The selection follows its row: with an insert at 1, a selected row 1 becomes row 2.
            if (m_selected && m_selected->section == int(s) && m_selected->row == int(old))
                selectedRow = r;
            heights.push_back(sec.rowHeights[old++]);
        }
        // Stored only after the loop. Changed inside it, a selection moved from 1 to 2 would match
        // again when old reaches 2.
        if (m_selected && m_selected->section == int(s))
            m_selected =
                selectedRow ? std::optional<IndexPath>(IndexPath{int(s), *selectedRow}) : std::nullopt;
        sec.rowHeights = std::move(heights);
    }
    // Every row after the first insert moves down; only the tops are counted again.
    float y = m_tableHeader ? m_tableHeader->frame().size.height : 0;
    const float width = bounds().size.width;
    for (Section& sec : m_sections)
    {
        sec.top = y;
        // Headers keep their view and height here and only move; the delegate is not asked about
        // them again.
        if (sec.header)
            sec.header->setFrame({0, y, width, sec.headerHeight});
        y += sec.headerHeight;
        sec.rowTops.resize(sec.rowHeights.size());
        for (std::size_t r = 0; r < sec.rowHeights.size(); ++r)
        {
            sec.rowTops[r] = y;
            y += sec.rowHeights[r];
        }
    }
    if (m_tableFooter)
    {
        Rect f = m_tableFooter->frame();
        m_tableFooter->setFrame({0, y, width, f.size.height});
        y += f.size.height;
    }
    setContentSize({width, y});
    const Point c = clampOffset(contentOffset());
    // Calls the base class directly to skip the tile() in the override, as one follows anyway.
    if (c != contentOffset())
        ScrollView::setContentOffset(c);
    tile();
    return true;
}

void TableView::beginUpdates()
{
    ++m_updates;
}

void TableView::endUpdates()
{
    // Pairs may nest, and only the outermost end does the work. An end without a begin is ignored.
    if (m_updates == 0 || --m_updates > 0)
        return;
    // The gathered state is taken out and cleared before the data source is called, so a batch
    // begun from one of its calls starts empty.
    std::vector<IndexPath> inserts = std::move(m_pendingInserts);
    const bool reload = m_pendingReload;
    m_pendingInserts.clear();
    m_pendingReload = false;
    // A batch with nothing gathered ends in a full reload too, because measureInserted() refuses
    // an empty list.
    if (reload || !measureInserted(std::move(inserts)))
        reloadData();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    if (m_updates > 0)
    {
        m_pendingInserts.insert(m_pendingInserts.end(), paths.begin(), paths.end());
        return;
    }
    if (!measureInserted(paths))
        reloadData();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    // Otherwise the row that moves up into this position would appear selected.
    if (m_selected && std::find(paths.begin(), paths.end(), *m_selected) != paths.end())
        m_selected.reset();
    if (m_updates > 0)
    {
        m_pendingReload = true;
        return;
    }
    reloadData();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    // Visible cells go back to their queue, and tile() asks for them again. Outside a batch the
    // rows keep their measured heights; rows out of view have no cell to replace.
    for (const IndexPath& p : paths)
        recycle(p);
    if (m_updates == 0)
        tile();
    else
        m_pendingReload = true; // their heights may change: the batch measures every row again
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated,
                                     TableViewScrollPosition position)
{
    if (m_selected)
        if (TableViewCell* old = cellForRowAtIndexPath(*m_selected))
            old->setSelected(false, animated);
    // Cleared before the new path is checked, so no path or an invalid one leaves nothing
    // selected.
    m_selected.reset();
    if (!path || !validPath(*path))
        return;
    // Set before scrolling, so a cell that tile() makes on the way already comes up selected.
    m_selected = path;
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, animated);
    if (TableViewCell* cell = cellForRowAtIndexPath(*path))
        cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated)
{
    // Paths other than the selected one are ignored.
    if (m_selected != path)
        return;
    m_selected.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    // The map is ordered by path, so the rows come out in table order.
    std::vector<IndexPath> out;
    for (auto& [path, cell] : m_visible)
        out.push_back(path);
    return out;
}

std::vector<TableViewCell*> TableView::visibleCells()
{
    std::vector<TableViewCell*> out;
    for (auto& [path, cell] : m_visible)
        out.push_back(cell.get());
    return out;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path)
{
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto& [path, c] : m_visible)
        if (c.get() == cell)
            return path;
    return std::nullopt;
}

// Top, Middle and Bottom work out an offset and clamp it to the content. For a row at 440 of
// height 44 in a table 400 tall, Middle gives 440 + 22 - 200 = 262.
void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated)
{
    if (!validPath(path))
        return;
    const Rect r = rectForRowAtIndexPath(path);
    const float h = bounds().size.height;
    Point o = contentOffset();
    switch (position)
    {
    case TableViewScrollPosition::Top:
        o.y = r.origin.y;
        break;
    case TableViewScrollPosition::Middle:
        o.y = r.origin.y + r.size.height / 2 - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        o.y = r.origin.y + r.size.height - h;
        break;
    case TableViewScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    setContentOffsetAnimated(clampOffset(o), animated);
}

void TableView::setEditing(bool editing, bool animated)
{
    m_editing = editing;
    // Runs after m_editing is set, because it puts the swiped cell back to that value.
    hideDelete();
    for (auto& [path, cell] : m_visible)
        cell->setEditing(editing, animated);
}

void TableView::hideDelete()
{
    if (m_deleteButton)
        m_deleteButton->removeFromSuperview();
    m_deleteButton = nullptr;
    if (m_deleteRow)
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_deleteRow))
            cell->setEditing(m_editing);
    // Reset last, as the lines above need the path to find the cell.
    m_deleteRow.reset();
}

void TableView::showDelete(const IndexPath& path)
{
    // Only one row shows Delete at a time. A row without a visible cell gets no button.
    hideDelete();
    TableViewCell* cell = cellForRowAtIndexPath(path);
    if (!cell)
        return;
    m_deleteRow = path;
    cell->setEditing(true);
    m_deleteButton = Button::buttonWithType(ButtonType::Custom);
    m_deleteButton->setTitleForAllStates("Delete");
    m_deleteButton->setTitleColorForAllStates(Color::whiteColor());
    m_deleteButton->setBackgroundColor(Color::colorWithRed(0.8f, 0.1f, 0.1f, 1));
    const Rect b = cell->bounds();
    // In a cell of 320 × 44 the button lies at (248, 7), leaving 8 points to its right.
    m_deleteButton->setFrame({b.size.width - 72, (b.size.height - 30) / 2, 64, 30});
    m_deleteButton->addTarget(
        this,
        [this](Control&, Event*)
        {
            if (!m_deleteRow)
                return;
            // Copied because hideDelete() clears m_deleteRow. The extra reference then keeps the
            // table alive if the data source lets go of it during the commit.
            IndexPath p = *m_deleteRow;
            hideDelete();
            Ref<TableView> keep(this);
            if (m_dataSource)
                m_dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, p);
        },
        ControlEventTouchUpInside);
    cell->addSubview(m_deleteButton.get());
}

// Once the touch scrolls, its row is forgotten, so lifting the finger selects nothing.
void TableView::dragDidBegin()
{
    if (m_touchRow)
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_touchRow))
            cell->setHighlighted(false);
    m_touchRow.reset();
}

void TableView::touchesBegan(const TouchSet& touches, Event* event)
{
    ScrollView::touchesBegan(touches, event);
    m_swiped = false;
    m_touchRow.reset();
    if (touches.empty())
        return;
    // Kept in window coordinates, which do not shift when the content scrolls under the finger.
    m_touchStart = touches.front()->locationInWindow();
    if (m_deleteRow)
    {
        // A touch elsewhere while Delete shows only hides it.
        hideDelete();
        // Marks the touch as used up: touchesMoved and touchesEnded then neither scroll nor select
        // for it.
        m_swiped = true;
        return;
    }
    m_touchRow = indexPathForRowAtPoint(convertPointFromView(m_touchStart, nullptr));
}

void TableView::touchesMoved(const TouchSet& touches, Event* event)
{
    if (m_swiped || touches.empty())
        return;
    const Point p = touches.front()->locationInWindow();
    const float dx = p.x - m_touchStart.x;
    const float dy = p.y - m_touchStart.y;
    // A move of 40 across and 15 down counts as a swipe (40 > 30 and 40 > 2 × 15); with 25 down it
    // does not and goes to the scroll view. A touch that already drags stays a drag.
    if (!touchIsDrag() && m_touchRow && std::fabs(dx) > kSwipeDistance && std::fabs(dx) > 2 * std::fabs(dy))
    {
        IndexPath row = *m_touchRow;
        m_touchRow.reset();
        // Set even when the row cannot be edited, so a swipe never ends as a tap.
        m_swiped = true;
        if (!m_editing && m_dataSource && m_dataSource->canEditRowAtIndexPath(*this, row))
            showDelete(row);
        return;
    }
    ScrollView::touchesMoved(touches, event);
}

void TableView::touchesEnded(const TouchSet& touches, Event* event)
{
    // Read before the base class handles the end of the touch, which may reset it.
    const bool dragged = touchIsDrag();
    ScrollView::touchesEnded(touches, event);
    if (m_swiped || dragged || !m_touchRow)
    {
        m_touchRow.reset();
        return;
    }
    IndexPath row = *m_touchRow;
    m_touchRow.reset();
    std::optional<IndexPath> target = m_delegate ? m_delegate->willSelectRowAtIndexPath(*this, row) : row;
    // The delegate may name any row, or reload the table while answering, so the path is checked
    // against the current layout.
    if (!target || !validPath(*target))
        return;
    // A tap on the row already selected skips this and reports only didSelect.
    if (m_selected && m_selected != target && m_delegate)
    {
        IndexPath old = *m_selected;
        selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
        m_delegate->didDeselectRowAtIndexPath(*this, old);
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    // The delegate may drop the last outside reference to the table in didSelect, for instance by
    // changing screens; this one holds it until the call returns.
    Ref<TableView> keep(this);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesCancelled(const TouchSet& touches, Event* event)
{
    // A cancelled touch must leave no row behind that could still be selected.
    m_touchRow.reset();
    ScrollView::touchesCancelled(touches, event);
}

} // namespace platform
