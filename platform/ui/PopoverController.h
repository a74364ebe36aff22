#pragma once
// A content page shown in a floating panel next to a rectangle or a bar button, over a clear
// layer that ends it when touched outside (then the delegate hears popoverControllerDidDismiss;
// a dismiss asked for in code tells nobody). The class exists only in the tablet profile:
// isAvailable() answers for the lookup the kit's pages branch on.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"

namespace platform
{

class PopoverController;

class PopoverControllerDelegate
{
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

enum PopoverArrowDirection : unsigned
{
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionAny = 15,
};

class PopoverController : public Object
{
public:
    // True in the tablet profile only.
    [[nodiscard]] static bool isAvailable();
    static Ref<PopoverController> controllerWithContentViewController(Ref<ViewController> content);

    [[nodiscard]] ViewController* contentViewController() const { return m_content.get(); }
    [[nodiscard]] Size popoverContentSize() const { return m_contentSize; }
    void setPopoverContentSize(Size size) { m_contentSize = size; }
    void setDelegate(PopoverControllerDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] bool isPopoverVisible() const { return bool(m_panel); }
    // The panel's frame in the window while shown.
    [[nodiscard]] Rect panelFrame() const;

    // rect is in view's coordinates; the panel goes below it when there is room, else above.
    void presentPopoverFromRect(Rect rect, View* view, unsigned arrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(BarButtonItem* item, View* barView, unsigned arrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);

    // The outside layer was touched.
    void outsideTapped();

private:
    Ref<ViewController> m_content;
    Size m_contentSize{320, 480};
    PopoverControllerDelegate* m_delegate = nullptr;
    Ref<View> m_shield;
    Ref<View> m_panel;
};

} // namespace platform
