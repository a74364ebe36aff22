#pragma once
// A page that is a table: its view is the table, and it is the table's data source and delegate.
// The first time it appears it loads the table's data; each time, it clears the selection.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform
{

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : m_style(style) {}

    [[nodiscard]] TableView* tableView();
    void setTableView(Ref<TableView> table);
    [[nodiscard]] bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool on) { m_clearsSelection = on; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView&, int) override { return 0; }
    Ref<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return {}; }

private:
    TableViewStyle m_style;
    bool m_clearsSelection = true;
};

} // namespace platform
