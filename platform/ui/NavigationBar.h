#pragma once
// The 44-point bar over a navigation stack: a real view tree of the top item's title (or title
// view), the back button named after the item below, and the left and right bar items. Used
// stand-alone, it keeps its own stack of items and asks its delegate before each push and pop.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace platform
{

class NavigationBar;

class NavigationBarDelegate
{
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void navigationBarDidPushItem(NavigationBar&, NavigationItem&) {}
    // Answering false keeps the item (a tap on back then does nothing).
    virtual bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void navigationBarDidPopItem(NavigationBar&, NavigationItem&) {}
};

enum class BarStyle
{
    Default = 0,
    Black = 1,
};

class NavigationBar : public View
{
public:
    static constexpr float kHeight = 44;
    static Ref<NavigationBar> bar(float width = 320);
    bool initWithFrame(Rect frame) override;
    ~NavigationBar() override;

    [[nodiscard]] const std::vector<Ref<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<Ref<NavigationItem>> items, bool animated = false);
    [[nodiscard]] NavigationItem* topItem() const { return m_items.empty() ? nullptr : m_items.back().get(); }
    [[nodiscard]] NavigationItem* backItem() const
    {
        return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2].get();
    }
    // False when the delegate refuses.
    bool pushNavigationItem(Ref<NavigationItem> item, bool animated);
    // The popped item, or nullptr when there is one item or less or the delegate refuses.
    Ref<NavigationItem> popNavigationItemAnimated(bool animated);

    void setDelegate(NavigationBarDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] NavigationBarDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);
    [[nodiscard]] const Ref<Color>& tintColor() const { return m_tint; }
    void setTintColor(Ref<Color> tint);

    // Instead of popping an item itself, a tap on back calls this (a navigation controller pops a
    // page, and through it the item).
    void setBackHandler(std::function<void()> handler) { m_backHandler = std::move(handler); }
    // The back button's tap.
    void backTapped();

    // The bar's own views (nullptr when not shown).
    [[nodiscard]] Label* titleLabel() const { return m_titleLabel.get(); }
    [[nodiscard]] Button* backButton() const { return m_backButton.get(); }

    void itemDidChange(NavigationItem* item);
    void layoutSubviews() override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "NavigationBar"; }

private:
    void rebuild();
    void showBackTitle();
    Ref<View> viewForItem(BarButtonItem* item);

    std::vector<Ref<NavigationItem>> m_items;
    NavigationBarDelegate* m_delegate = nullptr;
    BarStyle m_barStyle = BarStyle::Default;
    Ref<Color> m_tint;
    std::function<void()> m_backHandler;
    Ref<Label> m_titleLabel;
    Ref<Button> m_backButton;
    std::string m_backTitle; // the previous page's title, shown on the back button when it fits
    Ref<View> m_leftView;
    Ref<View> m_rightView;
    View* m_titleView = nullptr;
};

} // namespace platform
