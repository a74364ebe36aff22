/*
 * Handles touches and layout for a layer whose children are menu items. A touch passes from began
 * through moved to ended or cancelled, and state_ and selectedItem_ carry it between those calls:
 * a handler that finds the wrong state returns at once. itemForTouch does the hit test for the
 * first two, while the end of a touch relies on the item they left selected. The alignment methods
 * place the items around the point (0, 0), which initWithItems puts at the centre of the usable
 * window area.
 */
#include "engine/menus/GXMenu.h"

#include "engine/core/GXDirector.h"
#include "engine/touch/GXTouchDispatcher.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cstdint>

using platform::Ref;

Ref<GXMenu> GXMenu::menuWithItems(std::initializer_list<GXMenuItem*> items)
{
    return menuWithItems(std::vector<GXMenuItem*>(items));
}

// Creation has two steps, make and then init. A failed init gives the caller null instead of a
// half-built menu.
Ref<GXMenu> GXMenu::menuWithItems(const std::vector<GXMenuItem*>& items)
{
    auto menu = platform::make<GXMenu>();
    return menu->initWithItems(items) ? menu : nullptr;
}

bool GXMenu::initWithItems(const std::vector<GXMenuItem*>& items)
{
    if (!GXLayer::init())
        return false;
    setIsTouchEnabled(true);
    setIsRelativeAnchorPoint(false);
    anchorPoint_ = CGPoint{0.5f, 0.5f};
    GXDirector* director = GXDirector::sharedDirector();
    const CGSize win = director->winSize();
    setContentSize(win);

    const platform::Rect bar = platform::Application::sharedApplication().statusBarFrame();
    auto* phone = dynamic_cast<GXDirectorIOS*>(director);
    const int orientation = phone ? phone->deviceOrientation() : kGXDeviceOrientationPortrait;
    // The status bar frame does not turn with the device here: in landscape its thickness is its
    // width, in portrait its height. A director that is not a GXDirectorIOS counts as portrait.
    const bool landscape =
        orientation == kGXDeviceOrientationLandscapeLeft || orientation == kGXDeviceOrientationLandscapeRight;
    const float t = landscape ? bar.size.width : bar.size.height;
    // Half the bar's thickness moves the centre down. In a 480 x 320 landscape window with a bar
    // 20 thick, the menu sits at (240, 150).
    setPosition(CGPoint{win.width * 0.5f, (win.height - t) * 0.5f});

    int z = 0;
    // Null entries are skipped without using up a z value: {a, null, b} gives a z 0 and b z 1.
    for (GXMenuItem* item : items)
        if (item)
            addChild(item, z++);
    selectedItem_.reset();
    state_ = GXMenuState::Waiting;
    return true;
}

void GXMenu::registerWithTouchDispatcher()
{
    GXTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Builds a new list on every call, so a loop over it is not disturbed when the children change.
// The pointers in it do not keep the nodes alive. A menu that has no child array yet gives an
// empty list.
std::vector<GXNode*> GXMenu::items() const
{
    std::vector<GXNode*> list;
    if (GXArray* kids = children())
        for (platform::Object* child : *kids)
            list.push_back(static_cast<GXNode*>(child));
    return list;
}

GXMenuItem* GXMenu::itemForTouch(platform::Touch* touch)
{
    // The touch arrives in view coordinates and is converted to GL coordinates once. Each item
    // then maps the point into its own space.
    const CGPoint location = GXDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view()));
    for (GXNode* child : items())
    {
        // Children of other kinds may be in the menu; the cast passes over them.
        auto* item = dynamic_cast<GXMenuItem*>(child);
        if (!item || !item->visible() || !item->isEnabled())
            continue;
        const CGPoint local = item->convertToNodeSpace(location);
        CGRect r = item->rect();
        // rect() is measured in the parent's space, but the point is now in the item's own space,
        // where the box starts at zero. Only the size is wanted.
        r.origin = CGPointZero;
        if (CGRectContainsPoint(r, local))
            return item;
    }
    return nullptr;
}

// Returning true claims the touch, so that its later moves and its end come here. While one touch
// is tracked, a second one is refused by the state test.
bool GXMenu::gxTouchBegan(platform::Touch* touch, platform::Event*)
{
    if (state_ != GXMenuState::Waiting || !visible_)
        return false;
    selectedItem_ = Ref<GXMenuItem>(itemForTouch(touch));
    if (!selectedItem_)
        return false;
    selectedItem_->selected();
    state_ = GXMenuState::TrackingTouch;
    return true;
}

// Moves the selection when the finger passes from one item to another. Off all items the selection
// is null but tracking goes on, so sliding back onto an item selects it again, and lifting the
// finger outside activates nothing.
void GXMenu::gxTouchMoved(platform::Touch* touch, platform::Event*)
{
    if (state_ != GXMenuState::TrackingTouch)
        return;
    GXMenuItem* current = itemForTouch(touch);
    if (current == selectedItem_.get())
        return;
    // The old item is released before the new one is highlighted, so at most one item shows as
    // selected.
    if (selectedItem_)
        selectedItem_->unselected();
    selectedItem_ = Ref<GXMenuItem>(current);
    if (selectedItem_)
        selectedItem_->selected();
}

void GXMenu::gxTouchEnded(platform::Touch*, platform::Event*)
{
    if (state_ != GXMenuState::TrackingTouch)
        return;
    // The activation may take the menu out of the scene; both stay alive until it returns.
    Ref<GXMenu> keep(this);
    // The selection and the state are cleared before the callback runs. If the callback takes the
    // menu out of the scene, onExit finds no tracking to undo, and the menu can already accept a
    // new touch.
    Ref<GXMenuItem> item = std::move(selectedItem_);
    state_ = GXMenuState::Waiting;
    if (item)
    {
        // Unselecting has to come first: a label item starts its zoom back here, and activate then
        // cuts that short and restores the scale at once.
        item->unselected();
        item->activate();
    }
}

// Undoes the highlight as the end of a touch does, but does not activate the item.
void GXMenu::gxTouchCancelled(platform::Touch*, platform::Event*)
{
    if (state_ != GXMenuState::TrackingTouch)
        return;
    Ref<GXMenuItem> item = std::move(selectedItem_);
    state_ = GXMenuState::Waiting;
    if (item)
        item->unselected();
}

// Once the state is back to waiting, a late move, end or cancel of the same touch is ignored.
void GXMenu::onExit()
{
    if (state_ == GXMenuState::TrackingTouch)
    {
        if (selectedItem_)
            selectedItem_->unselected();
        selectedItem_.reset();
        state_ = GXMenuState::Waiting;
    }
    GXLayer::onExit();
}

// ---------------------------------------------------------------------------------------------------
// Layout

void GXMenu::alignItemsVerticallyWithPadding(float padding)
{
    const std::vector<GXNode*> list = items();
    if (list.empty())
        return;
    // Starting at minus one padding cancels the extra one added after the last item. Two items 40
    // high with padding 5 give 85.
    float height = -padding;
    for (GXNode* item : list)
        height += item->contentSize().height * item->scaleY() + padding;
    float y = height / 2.f;
    for (GXNode* item : list)
    {
        const float h = item->contentSize().height * item->scaleY();
        // y is the top edge of the item, and the position is its centre. With the same two items y
        // starts at 42.5, so the centres land at 22.5 and -22.5.
        item->setPosition(CGPoint{0, y - h / 2.f});
        y -= h + padding;
    }
}

void GXMenu::alignItemsHorizontallyWithPadding(float padding)
{
    const std::vector<GXNode*> list = items();
    if (list.empty())
        return;
    float width = -padding;
    for (GXNode* item : list)
        width += item->contentSize().width * item->scaleX() + padding;
    // x is the left edge of the next item. Widths 100 and 50 with padding 5 total 155, so x starts
    // at -77.5 and the centres land at -27.5 and 52.5.
    float x = -width / 2.f;
    for (GXNode* item : list)
    {
        const float w = item->contentSize().width * item->scaleX();
        item->setPosition(CGPoint{x + w / 2.f, 0});
        x += w + padding;
    }
}

// Works in two passes over the items. The first adds up the row heights to find the top edge, the
// second places the items. Both must split the items into rows in the same way.
void GXMenu::alignItemsInColumns(const std::vector<int>& rows)
{
    const std::vector<GXNode*> list = items();
    int height = -5;
    std::size_t row = 0;
    std::uint32_t rowHeight = 0;
    int columnsOccupied = 0;
    for (GXNode* item : list)
    {
        if (row >= rows.size())
            break;
        rowHeight = std::max(rowHeight, static_cast<std::uint32_t>(item->contentSize().height));
        if (++columnsOccupied >= rows[row])
        {
            // A row is as high as its tallest item, plus a gap of 5. Two full rows 30 high give -5
            // + 35 + 35 = 65.
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const CGSize win = GXDirector::sharedDirector()->winSize();
    row = 0;
    rowHeight = 0;
    int rowColumns = 0;
    columnsOccupied = 0;
    float w = 0.f, x = 0.f;
    int y = height / 2;
    for (GXNode* item : list)
    {
        if (row >= rows.size())
            break;
        if (rowColumns == 0)
        {
            // Zero marks the start of a row. The window width is divided by the item count plus
            // one, so in a window 320 wide a row of three starts at x = 80.
            rowColumns = rows[row];
            w = win.width / static_cast<float>(1 + rowColumns);
            x = w;
        }
        const float itemHeight = item->contentSize().height;
        rowHeight = std::max(rowHeight, static_cast<std::uint32_t>(itemHeight));
        // x counts from the window's left edge and is shifted to the menu's centred origin. Items
        // hang from the row's top edge y, so items of different heights line up at the top.
        item->setPosition(CGPoint{x - win.width / 2.f, static_cast<float>(y) - itemHeight / 2.f});
        x += w + 10.f;
        if (++columnsOccupied >= rowColumns)
        {
            y -= static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void GXMenu::alignItemsInRows(const std::vector<int>& columns)
{
    const std::vector<GXNode*> list = items();
    std::vector<std::uint32_t> columnWidths;
    std::vector<int> columnHeights;
    int width = -10;
    int columnHeight = -5;
    std::size_t column = 0;
    std::uint32_t columnWidth = 0;
    int rowsOccupied = 0;
    for (GXNode* item : list)
    {
        if (column >= columns.size())
            break;
        columnWidth = std::max(columnWidth, static_cast<std::uint32_t>(item->contentSize().width));
        columnHeight = static_cast<int>(static_cast<float>(columnHeight) + item->contentSize().height + 5.f);
        if (++rowsOccupied >= columns[column])
        {
            // Only a filled column is recorded, and both vectors grow together, so one index
            // serves for both in the second pass.
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const CGSize win = GXDirector::sharedDirector()->winSize();
    column = 0;
    columnWidth = 0;
    int columnRows = 0;
    rowsOccupied = 0;
    int x = -width / 2;
    float y = 0.f;
    for (GXNode* item : list)
    {
        // Only whole columns were measured.
        if (column >= columnWidths.size())
            break;
        if (columnRows == 0)
        {
            columnRows = columns[column];
            // The window height added here is taken off again when the item is placed, so a
            // column's first item sits at half its measured height: 100 gives y = 50.
            y = (static_cast<float>(columnHeights[column]) + win.height) / 2.f;
        }
        columnWidth = std::max(columnWidth, static_cast<std::uint32_t>(item->contentSize().width));
        // x is the column's left edge. Half the width measured in the first pass centres narrow
        // and wide items on the same line.
        item->setPosition(CGPoint{static_cast<float>(x + static_cast<int>(columnWidths[column] / 2)),
                                  y - win.height / 2.f});
        y -= item->contentSize().height + 10.f;
        if (++rowsOccupied >= columnRows)
        {
            x += static_cast<int>(columnWidth) + 5;
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Colour

void GXMenu::setColor(gxColor3B color)
{
    // The menu keeps the value for color() and passes it to its present children. Children without
    // a colour interface are skipped, and items added later do not receive it.
    color_ = color;
    for (GXNode* item : items())
        if (auto* p = dynamic_cast<GXRGBAProtocol*>(item))
            p->setColor(color);
}

void GXMenu::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    for (GXNode* item : items())
        if (auto* p = dynamic_cast<GXRGBAProtocol*>(item))
            p->setOpacity(opacity);
}
