/*
 * Builds bar items through four factories, which start from a default item (plain style, enabled,
 * tag 0) and fill in just what their kind needs. System items go through the title factory, so
 * they are ordinary titled items afterwards. The action stored by a factory or by setAction runs
 * only from sendAction, which checks the enabled flag first.
 */
#include "platform/ui/BarButtonItem.h"

namespace platform
{

namespace
{
const char* systemTitle(BarButtonSystemItem item)
{
    // The two spaces have no text, so they share the empty string.
    switch (item)
    {
    case BarButtonSystemItem::Done:
        return "Done";
    case BarButtonSystemItem::Cancel:
        return "Cancel";
    case BarButtonSystemItem::Edit:
        return "Edit";
    case BarButtonSystemItem::Save:
        return "Save";
    case BarButtonSystemItem::Add:
        return "+";
    case BarButtonSystemItem::Compose:
        return "Compose";
    case BarButtonSystemItem::Reply:
        return "Reply";
    case BarButtonSystemItem::Action:
        return "Action";
    case BarButtonSystemItem::Organize:
        return "Organize";
    case BarButtonSystemItem::Bookmarks:
        return "Bookmarks";
    case BarButtonSystemItem::Search:
        return "Search";
    case BarButtonSystemItem::Refresh:
        return "Refresh";
    case BarButtonSystemItem::Stop:
        return "Stop";
    case BarButtonSystemItem::Camera:
        return "Camera";
    case BarButtonSystemItem::Trash:
        return "Trash";
    case BarButtonSystemItem::FlexibleSpace:
    case BarButtonSystemItem::FixedSpace:
        return "";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "";
}
} // namespace

Ref<BarButtonItem> BarButtonItem::itemWithTitle(const std::string& title, BarButtonItemStyle style,
                                                Action action)
{
    auto item = make<BarButtonItem>();
    item->m_title = title;
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

Ref<BarButtonItem> BarButtonItem::itemWithImage(Ref<PlatformImage> image, BarButtonItemStyle style,
                                                Action action)
{
    auto item = make<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

Ref<BarButtonItem> BarButtonItem::itemWithSystemItem(BarButtonSystemItem system, Action action)
{
    // Bordered is the default for system items, and Done alone is restyled afterwards: Add gives
    // "+" with Bordered, Done gives "Done" with the Done style.
    auto item = itemWithTitle(systemTitle(system), BarButtonItemStyle::Bordered, std::move(action));
    if (system == BarButtonSystemItem::Done)
        item->m_style = BarButtonItemStyle::Done;
    return item;
}

Ref<BarButtonItem> BarButtonItem::itemWithCustomView(Ref<View> view)
{
    auto item = make<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

void BarButtonItem::sendAction()
{
    // Calling an empty std::function would throw, so an item without an action ignores the tap.
    if (m_enabled && m_action)
    {
        // The action may release the last outside reference to this item; this one keeps the
        // sender alive until the call returns.
        Ref<BarButtonItem> keep(this);
        m_action(*this);
    }
}

} // namespace platform
