#pragma once
// The holder of a view that a window shows as its root: made on first use by loadView.

#include "platform/foundation/Object.h"
#include "platform/ui/View.h"

namespace platform
{

class ViewController : public Object
{
public:
    ViewController() = default;
    static Ref<ViewController> controller() { return make<ViewController>(); }

    // The controller's view, made by loadView on first use.
    [[nodiscard]] View* view();
    void setView(Ref<View> view) { m_view = std::move(view); }
    [[nodiscard]] bool isViewLoaded() const { return bool(m_view); }
    // Makes an empty view; subclasses make their own.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // Full-screen layout: the view fills the window it is shown in (the default).
    [[nodiscard]] bool wantsFullScreenLayout() const { return m_fullScreen; }
    void setWantsFullScreenLayout(bool fullScreen) { m_fullScreen = fullScreen; }

private:
    Ref<View> m_view;
    bool m_fullScreen = true;
};

} // namespace platform
