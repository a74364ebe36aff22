#pragma once
// The holder of a view that a window or a container shows: made on first use by loadView. Only
// containers (the window's root, the navigation controller, modal presentation) send the
// appearance calls: will-(dis)appear before a change, did-(dis)appear after its animation ends, or
// at once when not animated. The outgoing controller hears first in each pair.

#include "platform/foundation/Object.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

class NavigationController;
class NavigationItem;

class ViewController : public Object
{
public:
    ViewController();
    ~ViewController() override;
    static Ref<ViewController> controller() { return make<ViewController>(); }

    // The controller's view, made by loadView on first use.
    [[nodiscard]] View* view();
    void setView(Ref<View> view) { m_view = std::move(view); }
    [[nodiscard]] bool isViewLoaded() const { return bool(m_view); }
    // Makes an empty view; subclasses make their own.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}

    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // Orientations 1-4 (portrait, upside down, landscape left and right); portrait by default.
    [[nodiscard]] virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const
    {
        return orientation == 1;
    }

    [[nodiscard]] const std::string& title() const { return m_title; }
    // Also the navigation item's title.
    virtual void setTitle(const std::string& title);
    // Made on first use, titled with the controller's title.
    [[nodiscard]] NavigationItem* navigationItem();
    [[nodiscard]] NavigationController* navigationController() const;
    // The container or presenter holding this controller (nullptr when none).
    [[nodiscard]] ViewController* parentViewController() const { return m_parent; }
    [[nodiscard]] ViewController* modalViewController() const { return m_modal.get(); }

    // Covers the window with controller's view (sliding up over modalDuration when animated). A
    // controller inside a navigation controller presents from that container.
    void presentModalViewController(Ref<ViewController> controller, bool animated);
    // Ends this controller's modal, or the one this controller is shown by.
    void dismissModalViewControllerAnimated(bool animated);
    [[nodiscard]] static double modalDuration();
    static void setModalDuration(double seconds);

    // Full-screen layout: the view fills the window it is shown in (the default).
    [[nodiscard]] bool wantsFullScreenLayout() const { return m_fullScreen; }
    void setWantsFullScreenLayout(bool fullScreen) { m_fullScreen = fullScreen; }

    // For containers: who holds this controller.
    void setParentViewController(ViewController* parent) { m_parent = parent; }

private:
    Ref<View> m_view;
    bool m_fullScreen = true;
    std::string m_title;
    Ref<NavigationItem> m_navigationItem;
    ViewController* m_parent = nullptr;
    Ref<ViewController> m_modal;
    bool m_modalBusy = false;
};

} // namespace platform
