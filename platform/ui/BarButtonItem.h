#pragma once
// A button of a navigation bar or tool bar: a title, an image, a system item or a custom view,
// with a target action sent when it is tapped.

#include "platform/foundation/Object.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace platform
{

enum class BarButtonItemStyle
{
    Plain = 0,
    Bordered = 1,
    Done = 2,
};

enum class BarButtonSystemItem
{
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
};

class BarButtonItem : public Object
{
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    static Ref<BarButtonItem> itemWithTitle(const std::string& title, BarButtonItemStyle style,
                                            Action action = {});
    static Ref<BarButtonItem> itemWithImage(Ref<PlatformImage> image, BarButtonItemStyle style,
                                            Action action = {});
    static Ref<BarButtonItem> itemWithSystemItem(BarButtonSystemItem item, Action action = {});
    static Ref<BarButtonItem> itemWithCustomView(Ref<View> view);

    // The system items show their own titles ("Done", "Cancel", "Edit", ...).
    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    [[nodiscard]] const Ref<PlatformImage>& image() const { return m_image; }
    [[nodiscard]] BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle style) { m_style = style; }
    [[nodiscard]] View* customView() const { return m_customView.get(); }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void setAction(Action action) { m_action = std::move(action); }
    // What a tap does: the action, when enabled.
    void sendAction();

private:
    std::string m_title;
    Ref<PlatformImage> m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    Ref<View> m_customView;
    bool m_enabled = true;
    int m_tag = 0;
    Action m_action;
};

} // namespace platform
