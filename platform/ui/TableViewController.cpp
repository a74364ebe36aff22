/*
 * Makes the controller its table's data source and delegate, then on appearing either loads the
 * data or clears the selection.
 */
#include "platform/ui/TableViewController.h"

namespace platform
{

TableView* TableViewController::tableView()
{
    // The static cast relies on the view being a TableView, as setTableView installs.
    return static_cast<TableView*>(view());
}

void TableViewController::setTableView(Ref<TableView> table)
{
    // Wired before the move below empties the reference.
    table->setDataSource(this);
    table->setTableDelegate(this);
    setView(std::move(table));
}

void TableViewController::loadView()
{
    setTableView(TableView::tableViewWithFrame({0, 0, 320, 480}, m_style));
}

void TableViewController::viewWillAppear(bool animated)
{
    TableView* t = tableView();
    if (!t->hasLoadedData())
        t->reloadData();
    else if (m_clearsSelection)
        if (auto selected = t->indexPathForSelectedRow())
            t->deselectRowAtIndexPath(*selected, animated);
}

} // namespace platform
