#pragma once
// A plain table: sections of rows in a scroll view. At reload it asks the section and row counts,
// then the height of every row, and makes cells lazily for the visible rows only; a cell that
// scrolls out waits in a queue by its reuse identifier for dequeueReusableCellWithIdentifier. A
// tap (a touch that did not drag) selects a row: willSelect may answer nil (nullopt) to stop it,
// then the cell highlights and didSelect follows. A horizontal swipe on an editable row shows its
// Delete button, which commits the deletion through the data source.

#include "platform/foundation/IndexPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class TableView;

enum class TableViewCellEditingStyle
{
    None = 0,
    Delete = 1,
    Insert = 2,
};

enum class TableViewScrollPosition
{
    None = 0,
    Top = 1,
    Middle = 2,
    Bottom = 3,
};

enum class TableViewRowAnimation
{
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
};

enum class TableViewStyle
{
    Plain = 0,
    Grouped = 1,
};

enum class TableViewCellSeparatorStyle
{
    None = 0,
    SingleLine = 1,
};

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual Ref<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::string titleForHeaderInSection(TableView&, int section) { return {}; }
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual int sectionForSectionIndexTitle(TableView&, const std::string& title, int index) { return index; }
};

class TableViewDelegate : public ScrollViewDelegate
{
public:
    // The table's rowHeight unless answered.
    virtual std::optional<float> heightForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<float> heightForHeaderInSection(TableView&, int section) { return std::nullopt; }
    virtual Ref<View> viewForHeaderInSection(TableView&, int section) { return {}; }
    // nullopt (nil) stops the selection; another path selects that row instead.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) { return p; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
};

class TableView : public ScrollView
{
public:
    static Ref<TableView> tableViewWithFrame(Rect frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    [[nodiscard]] TableViewDataSource* dataSource() const { return m_dataSource; }
    void setTableDelegate(TableViewDelegate* delegate);
    [[nodiscard]] TableViewDelegate* tableDelegate() const { return m_delegate; }
    [[nodiscard]] TableViewStyle style() const { return m_style; }

    [[nodiscard]] float rowHeight() const { return m_rowHeight; }
    void setRowHeight(float h) { m_rowHeight = h; }
    [[nodiscard]] float sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(float h) { m_headerHeight = h; }
    [[nodiscard]] TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { m_separatorStyle = s; }
    [[nodiscard]] View* tableHeaderView() const { return m_tableHeader.get(); }
    void setTableHeaderView(Ref<View> view);
    [[nodiscard]] View* tableFooterView() const { return m_tableFooter.get(); }
    void setTableFooterView(Ref<View> view);

    void reloadData();
    [[nodiscard]] bool hasLoadedData() const { return m_loaded; }
    [[nodiscard]] Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    [[nodiscard]] int numberOfSections() const { return int(m_sections.size()); }
    [[nodiscard]] int numberOfRowsInSection(int section) const;

    // Between begin and end, inserts and deletes are gathered; the table then asks again. Rows
    // only inserted (no delete among them) are measured alone: the rows already there keep their
    // heights and only move.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);

    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows();
    [[nodiscard]] std::vector<TableViewCell*> visibleCells();
    // Visible cells only; nullptr otherwise.
    [[nodiscard]] TableViewCell* cellForRowAtIndexPath(const IndexPath& path);
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    [[nodiscard]] std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    [[nodiscard]] Rect rectForRowAtIndexPath(const IndexPath& path) const;
    [[nodiscard]] Rect rectForHeaderInSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    [[nodiscard]] bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);
    // The row showing its Delete button after a swipe (nullopt when none).
    [[nodiscard]] std::optional<IndexPath> rowShowingDelete() const { return m_deleteRow; }

    void setContentOffset(Point offset) override;
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    [[nodiscard]] const char* className() const override { return "TableView"; }

protected:
    void dragDidBegin() override;
    // For subclasses' factories, before the first reload.
    void setStyle(TableViewStyle style) { m_style = style; }

private:
    struct Section
    {
        float top = 0;
        float headerHeight = 0;
        Ref<View> header;
        std::vector<float> rowTops;
        std::vector<float> rowHeights;
    };
    void measure();
    // Adds the rows at paths (their places after the insert) asking heights for them alone; false
    // when the data source's counts do not match the rows inserted, so the caller reloads.
    bool measureInserted(std::vector<IndexPath> paths);
    void tile();
    void recycle(const IndexPath& path);
    void hideDelete();
    void showDelete(const IndexPath& path);
    [[nodiscard]] bool validPath(const IndexPath& p) const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    TableViewStyle m_style = TableViewStyle::Plain;
    float m_rowHeight = 44;
    float m_headerHeight = 22;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Ref<View> m_tableHeader;
    Ref<View> m_tableFooter;
    bool m_loaded = false;
    bool m_tiling = false;
    int m_updates = 0;
    std::vector<IndexPath> m_pendingInserts;
    bool m_pendingReload = false;
    std::vector<Section> m_sections;
    std::map<IndexPath, Ref<TableViewCell>> m_visible;
    std::map<std::string, std::vector<Ref<TableViewCell>>> m_reuse;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_touchRow;
    bool m_editing = false;
    std::optional<IndexPath> m_deleteRow;
    Ref<Button> m_deleteButton;
    Point m_touchStart{};
    bool m_swiped = false;
};

} // namespace platform
