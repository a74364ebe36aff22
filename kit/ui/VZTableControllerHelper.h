#pragma once
// The base of every table page of the kit. It owns the page's sections (VZTableSectionDescription),
// answers the table's questions from them, makes cells by short name through the controller loader,
// asks the page's index request for data, shows the empty-data page as the table footer when nothing
// came back, adds a table header, deletes rows (with a confirmation sheet when the page asks) and
// expands items into action rows. Pages change it only through the hooks below, whose defaults are
// part of the contract.
//
// A missing section list (never loaded) differs from an empty one: the table then shows one empty
// section. A row the section model cannot map is shown as an empty cell and logged; the item's
// expanded flag leaves with a deleted item, so the flags of the remaining items stay in place.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZService.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZLoadingScreenHost.h"
#include "kit/ui/VZTableSectionRows.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class VZTableCellHelper;

// A table header controller that sizes itself to the page.
class VZTableControllerHeader
{
public:
    virtual ~VZTableControllerHeader() = default;
    virtual void resizeView(platform::View& pageView) = 0;
};

namespace vz
{
// The section's row model (leading, static, items with their action rows, trailing) over its
// current page; the expanded flags are brought up to the page's item count first.
// A hint: see TableSectionRows::gatherDataForRow.
TableSectionRows::CellType gatherDataForRow(VZTableSectionDescription& section, std::size_t row,
                                            std::size_t& dataRow, std::size_t* itemHint = nullptr);
[[nodiscard]] std::size_t countPageItems(const VZTableSectionDescription& section);
[[nodiscard]] std::size_t countEntireItemSet(const VZTableSectionDescription& section);
} // namespace vz

// The table class of the kit's table pages: while it is not decelerating or editing, a touch on a
// cell goes to the cell's content view.
class VZTableView : public platform::TableView
{
public:
    [[nodiscard]] static platform::Ref<VZTableView> tableViewWithFrame(platform::Rect frame,
                                                                       platform::TableViewStyle style);
    platform::View* hitTest(platform::Point point, platform::Event* event) override;
    [[nodiscard]] const char* className() const override { return "VZTableView"; }
};

class VZTableControllerHelper : public platform::TableViewController,
                                public VZCallbackable,
                                public platform::AlertDelegate,
                                public VZLoadingScreenHost
{
public:
    using SectionList = std::vector<platform::Ref<VZTableSectionDescription>>;

    explicit VZTableControllerHelper(platform::TableViewStyle style = platform::TableViewStyle::Plain);
    ~VZTableControllerHelper() override;

    // ---- Overridables (defaults as the kit's pages rely on them)
    [[nodiscard]] virtual std::string getTextToShowWhileLoading() { return "Downloading"; }
    virtual platform::Ref<platform::ViewController> getNoDataFoundViewController() { return {}; }
    [[nodiscard]] virtual std::string getNoDataFoundMessage() { return "No data results were found"; }
    [[nodiscard]] virtual std::string getDataNotLoadedYetMessage() { return {}; }
    [[nodiscard]] virtual std::optional<std::string> getTableHeaderViewName() { return std::nullopt; }
    [[nodiscard]] virtual std::optional<std::string> getTableHeaderControllerName() { return std::nullopt; }
    virtual void onTableHeaderCreated(platform::Object& header) {}
    virtual void onTableFooterCreated(platform::ViewController& footer) {}
    virtual void onCellResourceChanged(VZTableCellHelper& cell,
                                       const platform::Ref<platform::Object>& resource)
    {
    }
    virtual platform::Ref<VZService> getService() { return {}; }
    [[nodiscard]] virtual bool shouldDisplayEmptyDataSet() { return true; }
    virtual void onLeadingCellWasClickedForSection(VZTableSectionDescription& section) {}
    virtual void onTrailingCellWasClickedForSection(VZTableSectionDescription& section) {}
    virtual void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                                  const platform::IndexPath& indexPathInTable)
    {
    }
    virtual void onRefreshingData() {}
    [[nodiscard]] virtual bool shouldAlwaysRefreshWhenShown() { return false; }
    virtual void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) {}
    virtual void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) {}
    [[nodiscard]] virtual bool isNewContentShownAtBottom() { return false; }
    virtual platform::Ref<platform::Object> getResourceFromSection(const VZObjectList& objects,
                                                                   std::size_t row)
    {
        return {};
    }
    [[nodiscard]] virtual std::string getCellControllerNameFromSection(const VZObjectList& objects,
                                                                       std::size_t row)
    {
        return {};
    }
    [[nodiscard]] virtual bool shouldRefreshAfterNotification() { return false; }
    [[nodiscard]] virtual std::string getNotificationToRefreshAfter() { return {}; }
    [[nodiscard]] virtual bool isNotificationResourceValid(const platform::Ref<platform::Object>&)
    {
        return true;
    }
    [[nodiscard]] virtual std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t)
    {
        return std::nullopt;
    }
    [[nodiscard]] virtual std::optional<std::string> getTrailingCellControllerNameForSection(std::size_t)
    {
        return std::nullopt;
    }
    virtual void onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) {}
    virtual void onTrailingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) {}
    [[nodiscard]] virtual bool autoLoadData() { return true; }
    virtual platform::Ref<platform::View> getBackgroundView() { return {}; }
    [[nodiscard]] virtual bool hasStreamingSections() { return false; }
    [[nodiscard]] virtual bool isAlphabeticalList() { return false; }
    [[nodiscard]] virtual bool allowEditing() { return false; }
    [[nodiscard]] virtual bool shouldConfirmResourceDeletion() { return false; }
    [[nodiscard]] virtual std::string getResourceDeletePromptText(const platform::Ref<platform::Object>&)
    {
        return "Are you sure?";
    }
    [[nodiscard]] virtual std::string getResourceDeleteCancelText() { return "Cancel"; }
    [[nodiscard]] virtual std::string getResourceDeleteConfirmText() { return "Confirm"; }
    virtual void onResourceWasDeleted(const platform::Ref<platform::Object>& resource) {}
    [[nodiscard]] virtual std::optional<std::string> actionCellClassName() { return std::nullopt; }
    virtual void actionPressedForTag(int tag, const platform::IndexPath& indexPath) {}
    virtual void configureCell(platform::TableViewCell* cell, bool asLeading, bool asTrailing, bool asOdd);
    [[nodiscard]] virtual bool usePlainTableSectionHeaders() { return false; }
    // "PlainTableSectionHeader" with the section's title in its subview of tag 1; empty when the
    // section does not exist or has no title.
    virtual platform::Ref<platform::View> createPlainTableSectionHeader(std::size_t section);

    // ---- Operations
    void reloadDataFromServer() { _refreshData(); }
    void insertSection(platform::Ref<VZTableSectionDescription> section, std::size_t index);
    [[nodiscard]] VZTableSectionDescription* getSectionWithIdentifier(const std::string& identifier) const;
    [[nodiscard]] VZTableSectionDescription* getSectionForIndexPath(const platform::IndexPath& path) const;
    [[nodiscard]] std::size_t getNumCellsInSection(std::size_t section);
    [[nodiscard]] std::size_t getNumCellsInTable() const;
    // The resource shown at the path (item and action rows), or empty.
    [[nodiscard]] platform::Ref<platform::Object> getCellAtIndexPath(const platform::IndexPath& path);
    [[nodiscard]] vz::TableSectionRows::CellType cellTypeAtIndexPath(const platform::IndexPath& path);
    [[nodiscard]] bool isCellAtPathLeadingCell(const platform::IndexPath& path);
    [[nodiscard]] bool isCellAtPathTrailingCell(const platform::IndexPath& path);
    [[nodiscard]] bool isExpandedAtIndexPath(const platform::IndexPath& path);
    void toggleExpansionAtIndexPath(const platform::IndexPath& path);
    // The cell of that name with this page as its owning table, as wide as the table.
    platform::Ref<platform::TableViewCell> loadCell(const std::string& name);
    platform::Ref<platform::TableViewCell> getCellForIndex(const platform::IndexPath& path,
                                                           platform::TableView& table, bool useHelperCell);
    void showLoadingScreen() override;
    void hideLoadingScreen() override;
    [[nodiscard]] bool isInHiddenTab() const;
    bool canReceiveCallbacksNow() override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    [[nodiscard]] VZDelegate getOnSuccessDelegate();
    [[nodiscard]] VZDelegate getOnFailureDelegate();

    [[nodiscard]] const std::optional<SectionList>& sections() const { return m_sections; }
    void setSections(std::optional<SectionList> sections) { m_sections = std::move(sections); }
    [[nodiscard]] platform::ViewController* emptyTableController() const
    {
        return m_emptyTableController.get();
    }
    [[nodiscard]] platform::ViewController* tableHeaderController() const
    {
        return m_tableHeaderController.get();
    }
    [[nodiscard]] platform::View* tableHeaderView() const { return m_tableHeaderView.get(); }
    [[nodiscard]] const std::optional<platform::IndexPath>& deletingIndexPath() const
    {
        return m_deletingIndexPath;
    }
    // The table, also when the page's view became a container around it.
    [[nodiscard]] platform::TableView* tableView();

    // ---- Steps (pages and subclasses call or extend them)
    // Pages may put a refresh off (the base reloads at once).
    virtual void _refreshData();
    void _onDataLoadedWrapper(platform::Ref<VZPaginatedSeries> series);
    virtual void _onDataLoadedWrapperIsIncremental(const platform::Ref<VZPaginatedSeries>& series,
                                                   bool isIncremental);
    void _onDataFailedLoading();
    // The resources a discovery notification brings, as an incremental load.
    void _refreshDataIncrementally(const VZObjectList& resources);
    virtual void _reloadTableData();
    void _displayEmptyDataSetView(platform::Ref<platform::ViewController> controller,
                                  const std::string& message);
    void _removeEmptyDataSetView();
    void _createAndDisplayTableHeader();
    // Forgets the header controller, so that the next header step builds a fresh one.
    void _releaseTableHeaderController() { m_tableHeaderController = nullptr; }
    void _confirmDelete();
    void _scrollToTableHead(bool animated);
    [[nodiscard]] bool _isScrolledToHead();
    // Streaming pages hand the resource with the row; the others through changeResource.
    virtual void _changeResourceForCell(const platform::Ref<platform::Object>& resource,
                                        platform::TableViewCell& cell, std::size_t row);
    [[nodiscard]] bool _shouldRefresh();
    // The first section's page offset when streaming, else 0.
    [[nodiscard]] std::size_t _getLoadedBaseRowIndex() const;

    // ---- Controller and table calls
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int numberOfSectionsInTableView(platform::TableView&) override;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&,
                                                                 const platform::IndexPath&) override;
    std::string titleForHeaderInSection(platform::TableView&, int section) override;
    bool canEditRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle,
                            const platform::IndexPath&) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    std::optional<float> heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    std::optional<float> heightForHeaderInSection(platform::TableView&, int section) override;
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
    void accessoryButtonTappedForRowWithIndexPath(platform::TableView&, const platform::IndexPath&) override;
    void clickedButtonAtIndex(platform::AlertBase&, int index) override;

protected:
    std::optional<SectionList> m_sections;

private:
    struct RowInfo
    {
        VZTableSectionDescription* section = nullptr;
        vz::TableSectionRows::CellType type = vz::TableSectionRows::kNoSuchRow;
        std::size_t dataRow = 0;
    };
    RowInfo rowInfo(const platform::IndexPath& path);

    platform::TableViewStyle m_style;
    platform::Ref<platform::ViewController> m_tableHeaderController;
    platform::Ref<platform::View> m_tableHeaderView;
    platform::Ref<platform::ViewController> m_emptyTableController;
    // The cells that measure rows, one per cell name, with the kit cell each is (nullptr for a
    // platform cell), so that measuring a row casts nothing.
    struct MeasuringCell
    {
        platform::Ref<platform::TableViewCell> cell;
        VZTableCellHelper* helper = nullptr;
        std::optional<float> constantHeight; // read once, for a cell of constant height
    };
    std::map<std::string, MeasuringCell, std::less<>> m_helperCellsForHeight;
    // The kept measuring cell of that name, once made (nullptr before: getCellForIndex makes it);
    // the last one found is remembered, as a page's rows are mostly of one kind.
    MeasuringCell* keptMeasuringCell(const std::string& name);
    // Tells a kept measuring cell the row's resource (and, when it configures itself, its place)
    // and answers its height then.
    float measureWithResource(MeasuringCell& measuring, const VZObjectList& objects, std::size_t dataRow,
                              bool odd);
    std::string m_lastMeasuringName;
    MeasuringCell* m_lastMeasuring = nullptr;
    // The item of the row mapped last: rows are asked for in order, so the next is near it.
    std::size_t m_rowItemHint = 0;
    platform::Ref<platform::TableView> m_myTableView;
    platform::Ref<platform::View> m_containerView;
    std::optional<platform::IndexPath> m_deletingIndexPath;
    platform::Ref<platform::ActionSheet> m_deleteSheet;
    std::uint64_t m_refreshToken = 0;
};
