/*
 * Shows a content page by adding two views to the anchor's window, a shield of the window's size
 * and a panel above it, and takes both away again. m_panel doubles as the shown flag: presenting
 * sets it, dismissing clears it. A touch ending on the shield reaches outsideTapped, which asks
 * the delegate, dismisses and then reports.
 */
#include "platform/ui/PopoverController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform
{

namespace
{
// A clear layer over the window that reports a touch outside the panel.
class Shield : public View
{
public:
    PopoverController* owner = nullptr;
    void touchesEnded(const TouchSet&, Event*) override
    {
        if (owner)
            owner->outsideTapped();
    }
    [[nodiscard]] const char* className() const override { return "PopoverShield"; }
};
} // namespace

bool PopoverController::isAvailable()
{
    return userInterfaceIdiom() == UserInterfaceIdiom::Pad;
}

Ref<PopoverController> PopoverController::controllerWithContentViewController(Ref<ViewController> content)
{
    auto p = make<PopoverController>();
    p->m_content = std::move(content);
    return p;
}

Rect PopoverController::panelFrame() const
{
    return m_panel ? m_panel->frame() : Rect{};
}

void PopoverController::presentPopoverFromRect(Rect rect, View* view, unsigned, bool animated)
{
    Window* window = view ? view->window() : nullptr;
    if (!window || !m_content || m_panel)
    {
        log("popover: nothing to show, no window, or already shown");
        return;
    }
    // Converted to window coordinates, in which the panel and shield are placed.
    const Rect anchor = view->convertRectToView(rect, nullptr);
    const Rect wb = window->bounds();
    // Capped to the window so that the clamp's upper limit below cannot fall under its lower one,
    // which std::clamp forbids.
    const Size s{std::min(m_contentSize.width, wb.size.width),
                 std::min(m_contentSize.height, wb.size.height)};
    // Centred on the anchor, then kept inside the window: an anchor centred at 743 in a 768-wide
    // window wants x 583 for a 320-wide panel and gets 448.
    float x =
        std::clamp(anchor.origin.x + anchor.size.width / 2 - s.width / 2, 0.0f, wb.size.width - s.width);
    float below = anchor.origin.y + anchor.size.height;
    // With a window height of 1024, a panel height of 480 and an anchor from 600 to 640, below
    // would end at 1120, so y becomes 120. If above is too short as well, the panel starts at 0.
    float y = below + s.height <= wb.size.height ? below : std::max(0.0f, anchor.origin.y - s.height);
    auto shield = make<Shield>();
    shield->initWithFrame(wb);
    shield->owner = this;
    m_shield = shield;
    m_panel = View::viewWithFrame({x, y, s.width, s.height});
    m_panel->setBackgroundColor(Color::colorWithWhite(0.1f, 0.95f));
    View* content = m_content->view();
    content->setFrame({0, 0, s.width, s.height});
    m_content->setParentViewController(nullptr);
    m_content->viewWillAppear(animated);
    m_panel->addSubview(content);
    // The shield goes in first, so the panel lies over it and touches on the panel do not count as
    // outside.
    window->addSubview(m_shield.get());
    window->addSubview(m_panel.get());
    m_content->viewDidAppear(animated);
}

void PopoverController::presentPopoverFromBarButtonItem(BarButtonItem*, View* barView,
                                                        unsigned arrowDirections, bool animated)
{
    // The item's button sits in the bar: the panel hangs from the bar's right end.
    if (!barView)
        return;
    const Rect b = barView->bounds();
    presentPopoverFromRect({b.size.width - 50, 0, 50, b.size.height}, barView, arrowDirections, animated);
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!m_panel)
        return;
    // The page's callbacks may drop the last outside reference to this object.
    Ref<PopoverController> keep(this);
    m_content->viewWillDisappear(animated);
    m_content->view()->removeFromSuperview();
    m_panel->removeFromSuperview();
    m_shield->removeFromSuperview();
    // Cleared before viewDidDisappear, so the page may present the popover again from there.
    m_panel = nullptr;
    m_shield = nullptr;
    m_content->viewDidDisappear(animated);
}

void PopoverController::outsideTapped()
{
    if (!m_panel)
        return;
    if (m_delegate && !m_delegate->popoverControllerShouldDismissPopover(*this))
        return;
    // Held here as well, because the reference inside the dismissal ends before the delegate is
    // told.
    Ref<PopoverController> keep(this);
    dismissPopoverAnimated(true);
    if (m_delegate)
        m_delegate->popoverControllerDidDismissPopover(*this);
}

} // namespace platform
