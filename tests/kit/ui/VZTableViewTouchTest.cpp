// Touches in the kit's table rows: a touch on a row goes to the row's content view, while a control
// the row holds takes its own tap.

#include "kit/ui/VZTableControllerHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using platform::IndexPath;
using platform::Ref;

// Row 0 holds a switch, row 1 a disabled switch, row 2 a button, row 3 text only.
struct SwitchRows : platform::TableViewDataSource, platform::TableViewDelegate
{
    std::vector<Ref<platform::TableViewCell>> cells;
    std::vector<IndexPath> selected;
    int switchChanges = 0, buttonTaps = 0;
    Ref<platform::Switch> on, off;

    SwitchRows()
    {
        for (int row = 0; row < 4; ++row)
        {
            auto cell = platform::TableViewCell::cellWithStyle(platform::TableViewCellStyle::Default, "row");
            cell->textLabel()->setText("Row " + std::to_string(row));
            cells.push_back(cell);
        }
        on = platform::Switch::switchWithFrame({200, 8, 94, 27});
        on->addTarget(
            this, [this](platform::Control&, platform::Event*) { ++switchChanges; },
            platform::ControlEventValueChanged);
        cells[0]->contentView()->addSubview(on.get());
        off = platform::Switch::switchWithFrame({200, 8, 94, 27});
        off->setEnabled(false);
        cells[1]->contentView()->addSubview(off.get());
        auto button = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
        button->setFrame({200, 8, 90, 30});
        button->setTitleForAllStates("Get");
        button->addTarget(
            this, [this](platform::Control&, platform::Event*) { ++buttonTaps; },
            platform::ControlEventTouchUpInside);
        cells[2]->contentView()->addSubview(button.get());
    }
    int numberOfRowsInSection(platform::TableView&, int) override { return int(cells.size()); }
    Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&, const IndexPath& p) override
    {
        return cells[std::size_t(p.row)];
    }
    std::optional<float> heightForRowAtIndexPath(platform::TableView&, const IndexPath&) override
    {
        return 44;
    }
    void didSelectRowAtIndexPath(platform::TableView&, const IndexPath& p) override { selected.push_back(p); }
};

TEST(VZTableViewTouches, AControlInARowTakesItsTapAndTheRestOfTheRowGoesToItsContentView)
{
    platform::ScopedVirtualClock clock;
    auto window = platform::Window::windowWithFrame({0, 0, 320, 480});
    auto table = VZTableView::tableViewWithFrame({0, 0, 320, 480}, platform::TableViewStyle::Plain);
    SwitchRows rows;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window->addSubview(table.get());
    table->reloadData();
    platform::testing::UIDriver driver(*window);

    // The switch flips and says so; its row is not selected.
    ASSERT_TRUE(driver.tapAt({247, 22}));
    EXPECT_TRUE(rows.on->isOn());
    EXPECT_EQ(rows.switchChanges, 1);
    EXPECT_TRUE(rows.selected.empty());

    // The button in row 2 takes its tap as well.
    ASSERT_TRUE(driver.tapAt({245, 44 * 2 + 23}));
    EXPECT_EQ(rows.buttonTaps, 1);
    EXPECT_TRUE(rows.selected.empty());

    // A disabled switch takes nothing: the touch is the row's content view's, as is one on a row's
    // text.
    ASSERT_TRUE(driver.tapAt({247, 44 + 22}));
    EXPECT_FALSE(rows.off->isOn());
    EXPECT_EQ(table->hitTest({247, 44 + 22}, nullptr), rows.cells[1]->contentView());
    EXPECT_EQ(table->hitTest({40, 44 * 3 + 22}, nullptr), rows.cells[3]->contentView());
    EXPECT_EQ(table->hitTest({40, 22}, nullptr), rows.cells[0]->contentView());
    EXPECT_EQ(table->hitTest({247, 22}, nullptr), rows.on.get());
}

} // namespace
