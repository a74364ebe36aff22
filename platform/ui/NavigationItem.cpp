/*
 * Stores what one level shows and passes changes on to the bar the item is in, if any. The setters
 * store first and call changed() after, because the bar is handed only the item and has to read
 * the new values from it.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/NavigationBar.h"

namespace platform
{

Ref<NavigationItem> NavigationItem::itemWithTitle(const std::string& title)
{
    auto item = make<NavigationItem>();
    // Written directly, as a new item has no bar to tell.
    item->m_title = title;
    return item;
}

void NavigationItem::changed()
{
    if (m_bar)
        m_bar->itemDidChange(this);
}

void NavigationItem::setTitle(const std::string& title)
{
    m_title = title;
    changed();
}

void NavigationItem::setTitleView(Ref<View> view)
{
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(Ref<BarButtonItem> item)
{
    m_left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(Ref<BarButtonItem> item)
{
    m_right = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(Ref<BarButtonItem> item)
{
    m_back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBack = hides;
    changed();
}

} // namespace platform
