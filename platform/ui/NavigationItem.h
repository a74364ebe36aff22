#pragma once
// What a navigation bar shows for one level: a title or a title view, the left and right bar
// items, and the back item the next level shows.

#include "platform/foundation/Object.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

class NavigationBar;

class NavigationItem : public Object
{
public:
    static Ref<NavigationItem> itemWithTitle(const std::string& title);

    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    [[nodiscard]] View* titleView() const { return m_titleView.get(); }
    void setTitleView(Ref<View> view);
    [[nodiscard]] BarButtonItem* leftBarButtonItem() const { return m_left.get(); }
    void setLeftBarButtonItem(Ref<BarButtonItem> item);
    [[nodiscard]] BarButtonItem* rightBarButtonItem() const { return m_right.get(); }
    void setRightBarButtonItem(Ref<BarButtonItem> item);
    // Shown by the next level's back button (default: a button with this item's title).
    [[nodiscard]] BarButtonItem* backBarButtonItem() const { return m_back.get(); }
    void setBackBarButtonItem(Ref<BarButtonItem> item);
    [[nodiscard]] bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar showing the item, told of every change.
    void setBar(NavigationBar* bar) { m_bar = bar; }

private:
    void changed();

    std::string m_title;
    Ref<View> m_titleView;
    Ref<BarButtonItem> m_left;
    Ref<BarButtonItem> m_right;
    Ref<BarButtonItem> m_back;
    bool m_hidesBack = false;
    NavigationBar* m_bar = nullptr;
};

} // namespace platform
