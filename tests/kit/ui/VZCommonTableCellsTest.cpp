/*
 * Loads table cells and a header by name through the controller loader, then checks how they lay
 * out and react. The fixture registers the classes and sets the name prefix before it loads a
 * fresh leading cell for each test. The tests call the cell's methods directly and read back
 * frames, hidden flags and callback counts.
 */
#include "kit/ui/VZCommonTableCells.h"

#include "kit/core/VZUser.h"
#include "kit/ui/VZControllerLoader.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Rect;
using platform::Ref;

namespace
{

class CommonCells : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        // The kit's own set-up has to run first, so that the bundle paths and the image cache are
        // in place when the cell is loaded.
        KitScreen::SetUp();
        vz::ui::registerCommonTableCells();
        VZControllerLoader::setClassNamePrefix("VZ");
        cell =
            platform::ref_cast<VZDefaultLeadingCell>(VZControllerLoader::loadCell("DefaultLeading", nullptr));
        // A fatal failure during SetUp keeps the test body from running, so the tests can use cell
        // without checking it for null.
        ASSERT_TRUE(cell);
    }
    Rect container() const { return cell->headerContainerView()->frame(); }
    Ref<VZDefaultLeadingCell> cell;
};

TEST_F(CommonCells, IconsMakeRoomInTheTitleContainerAndGiveItBack)
{
    // The cell is 320 wide; the container starts at 10 and ends at 310, the icons are 30 wide at
    // x 10 (left), 240 (second from right) and 280 (right).
    ASSERT_EQ(container(), (Rect{10, 0, 300, 44}));
    struct Step
    {
        const char* what;
        void (VZDefaultLeadingCell::*call)();
        Rect container;
        bool left, second, right; // shown
    };
    // The steps share one cell and each starts from the state the last one left, so their order
    // matters. The left icon moves x from 10 to 50 and the width from 300 to 260. The container
    // then ends 10 short of the nearest right icon: at 270 for the one at 280, and at 230 for the
    // one at 240.
    const std::vector<Step> steps = {
        {"left icon", &VZDefaultLeadingCell::enableLeftIconView, {50, 0, 260, 44}, true, false, false},
        {"right icon", &VZDefaultLeadingCell::enableRightIconView, {50, 0, 220, 44}, true, false, true},
        {"second icon",
         &VZDefaultLeadingCell::enableSecondFromRightIconView,
         {50, 0, 180, 44},
         true,
         true,
         true},
        // The second icon stays: the container widens to that icon's right edge (270).
        {"right icon off", &VZDefaultLeadingCell::disableRightIconView, {50, 0, 220, 44}, true, true, false},
        // Both off: the reference is the right icon (ends at 310).
        {"second icon off",
         &VZDefaultLeadingCell::disableSecondFromRightIconView,
         {50, 0, 260, 44},
         true,
         false,
         false},
        {"both on", &VZDefaultLeadingCell::enableBothRightIconViews, {50, 0, 180, 44}, true, true, true},
        // Equal margins: the width is the cell's less twice the container's x.
        {"both off", &VZDefaultLeadingCell::disableBothRightIconViews, {50, 0, 220, 44}, true, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        ((*cell).*s.call)();
        EXPECT_EQ(container(), s.container);
        EXPECT_EQ(!cell->leftIconView()->isHidden(), s.left);
        EXPECT_EQ(!cell->secondFromRightIconView()->isHidden(), s.second);
        EXPECT_EQ(!cell->rightIconView()->isHidden(), s.right);
    }
    // After the last step the right edge is 50 + 220 = 270, which leaves 50 on either side of the
    // 320.
    const Rect c = container();
    EXPECT_EQ(c.origin.x, cell->bounds().size.width - (c.origin.x + c.size.width));
}

TEST_F(CommonCells, TheLeftIconCallsItsTargetOnlyWithBothTargetAndSelector)
{
    auto target = platform::make<platform::Object>();
    int calls = 0;
    cell->onClickedLeftIcon();
    // Adds 1 for the very object set as target and 100 for another, so a wrong argument shows in
    // the count.
    cell->setLeftIconSelector([&](platform::Object& t) { calls += &t == target.get() ? 1 : 100; });
    cell->onClickedLeftIcon();
    EXPECT_EQ(calls, 0) << "no target yet";
    cell->setCallbackTarget(target.get());
    cell->onClickedLeftIcon();
    EXPECT_EQ(calls, 1);
    // An empty selector switches the callback off although the target is still set.
    cell->setLeftIconSelector({});
    cell->onClickedLeftIcon();
    EXPECT_EQ(calls, 1);
}

TEST_F(CommonCells, ComparisonShowsTheOtherPlayerOnTheRight)
{
    auto other = platform::make<VZUser>();
    other->setResourceId("42");
    struct Case
    {
        const char* what;
        const platform::Object* user;
        bool second;
    };
    // Both users go to the same cell, the null one first, so the second icon has to change from
    // hidden to shown.
    for (const Case& c : std::vector<Case>{{"no user", nullptr, false}, {"another user", other.get(), true}})
    {
        SCOPED_TRACE(c.what);
        cell->populateRightIconsAsComparison(c.user);
        EXPECT_FALSE(cell->rightIconView()->isHidden());
        EXPECT_EQ(!cell->secondFromRightIconView()->isHidden(), c.second);
    }
}

TEST_F(CommonCells, ThePlainHeaderIsSixtyHighAcrossTheTable)
{
    auto header = platform::ref_cast<VZPlainTableHeaderController>(
        VZControllerLoader::load("PlainTableHeader", nullptr));
    ASSERT_TRUE(header);
    // The table is 480 wide, unlike the 320 of a cell, which shows that the header takes its width
    // from the table but not its height of 300.
    auto table = platform::View::viewWithFrame({0, 0, 480, 300});
    header->resizeView(*table);
    EXPECT_EQ(header->view()->frame(), (Rect{0, 0, 480, 60}));
    EXPECT_TRUE(header->headerLabel());
    auto message = platform::ref_cast<VZPlainMessageTrailingCell>(
        VZControllerLoader::loadCell("PlainMessageTrailing", nullptr));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->messageLabel());
}

} // namespace
