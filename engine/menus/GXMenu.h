#pragma once
// The layer that turns menu items into buttons. Its items are its children; it takes touches as a
// targeted, swallowing delegate at priority -128 (ahead of ordinary layers), tracks one touch at a
// time from the moment it lands on an enabled, visible item until it ends, keeps the item under the
// finger selected, and activates the item under the finger when the touch ends. It also lays its
// items out in a column, a row or a grid, and passes colour and opacity on to them.

#include "engine/base/GXProtocols.h"
#include "engine/menus/GXMenuItem.h"
#include "engine/nodes/GXLayer.h"

#include <initializer_list>
#include <vector>

enum class GXMenuState : std::int32_t
{
    Waiting = 0,
    TrackingTouch = 1,
};

class GXMenu : public GXLayer, public GXRGBAProtocol
{
public:
    static constexpr int kTouchPriority = -128;
    static constexpr float kDefaultPadding = 5.f;

    static platform::Ref<GXMenu> menuWithItems(std::initializer_list<GXMenuItem*> items);
    static platform::Ref<GXMenu> menuWithItems(const std::vector<GXMenuItem*>& items);

    // A menu is made from a list of items (possibly empty): plain init refuses.
    bool init() override { return false; }
    // Window-sized, centred in the window below the status bar; items get z 0, 1, 2 ... in order.
    bool initWithItems(const std::vector<GXMenuItem*>& items);

    void registerWithTouchDispatcher() override;
    bool gxTouchBegan(platform::Touch* touch, platform::Event* event) override;
    void gxTouchMoved(platform::Touch* touch, platform::Event* event) override;
    void gxTouchEnded(platform::Touch* touch, platform::Event* event) override;
    void gxTouchCancelled(platform::Touch* touch, platform::Event* event) override;
    // Unselects a tracked item and returns to waiting.
    void onExit() override;

    // The first enabled, visible item whose content box holds the touch, in children order.
    [[nodiscard]] GXMenuItem* itemForTouch(platform::Touch* touch);

    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows from the top, each holding the given number of items. Items past the counts stay where
    // they are.
    void alignItemsInColumns(const std::vector<int>& rows);
    // Columns from the left, each holding the given number of items. Items past the counts stay where
    // they are.
    void alignItemsInRows(const std::vector<int>& columns);

    [[nodiscard]] gxColor3B color() const override { return color_; }
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

    [[nodiscard]] GXMenuState state() const { return state_; }
    [[nodiscard]] GXMenuItem* selectedItem() const { return selectedItem_.get(); }

private:
    [[nodiscard]] std::vector<GXNode*> items() const;

    GXMenuState state_ = GXMenuState::Waiting;
    // Held while tracking, so that an item removed from the menu mid-touch is not used after it is gone.
    platform::Ref<GXMenuItem> selectedItem_;
    GLubyte opacity_ = 0;
    gxColor3B color_{0, 0, 0};
};
