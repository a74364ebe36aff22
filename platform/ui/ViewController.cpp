/*
 * Loads a controller's view on demand and moves modal controllers on and off the window.
 * Presenting and dismissing both settle who the presenter is, update the links, send the will-
 * calls, and leave the did- calls to a finish lambda that runs at once or from the animation's
 * stop callback. The presenter owns its modal through m_modal, while the modal's m_parent is a
 * plain pointer back. While a slide runs, the presenter's m_modalBusy turns away further presents
 * and dismissals.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace platform
{

namespace
{
double s_modalDuration = 0.4;
} // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

View* ViewController::view()
{
    if (!m_view)
    {
        loadView();
        if (!m_view)
            m_view = View::view();
        // m_view is already set here, so an override that calls view() gets it back instead of
        // loading again.
        viewDidLoad();
    }
    return m_view.get();
}

void ViewController::loadView()
{
    m_view = View::view();
}

void ViewController::setTitle(const std::string& title)
{
    m_title = title;
    if (m_navigationItem)
        m_navigationItem->setTitle(title);
}

NavigationItem* ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = NavigationItem::itemWithTitle(m_title);
    return m_navigationItem.get();
}

NavigationController* ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself; the
    // nearest one above wins.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

double ViewController::modalDuration()
{
    return s_modalDuration;
}

void ViewController::setModalDuration(double seconds)
{
    // Negative values and NaN fail the comparison and become 0, which makes animated transitions
    // immediate.
    s_modalDuration = seconds > 0 ? seconds : 0;
}

void ViewController::presentModalViewController(Ref<ViewController> controller, bool animated)
{
    ViewController* presenter = this;
    if (NavigationController* nav = navigationController())
        presenter = nav;
    if (!controller || presenter->m_modal || presenter->m_modalBusy || !presenter->isViewLoaded())
        return;
    Window* window = presenter->view()->window();
    presenter->m_modal = controller;
    controller->m_parent = presenter;
    // The parent link is set first, so loadView and viewDidLoad can already reach the presenter.
    View* v = controller->view();
    if (!window)
        return; // kept; shown when the presenter is
    Rect full = window->bounds();
    presenter->viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    window->addSubview(v);
    // The lambda holds both controllers, keeping them alive until the animation's stop callback
    // has run.
    Ref<ViewController> keepPresenter(presenter);
    auto finish = [keepPresenter, controller, animated]
    {
        keepPresenter->m_modalBusy = false;
        keepPresenter->viewDidDisappear(animated);
        controller->viewDidAppear(animated);
    };
    if (!animated || s_modalDuration <= 0)
    {
        v->setFrame(full);
        finish();
        return;
    }
    presenter->m_modalBusy = true;
    // Placed before the animation block opens, one window height down: in a 480-point-high window
    // at y 0 the slide runs from y 480 to 0.
    v->setFrame({full.origin.x, full.origin.y + full.size.height, full.size.width, full.size.height});
    View::beginAnimations("modalPresent");
    View::setAnimationDuration(s_modalDuration);
    View::setAnimationDidStopSelector([finish](const std::string&, bool, void*) { finish(); });
    v->setFrame(full);
    View::commitAnimations();
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    ViewController* presenter = this;
    if (NavigationController* nav = navigationController(); nav && !m_modal)
        presenter = nav;
    // Called on the modal itself, this steps up to its presenter; a parent that merely contains
    // this controller does not match.
    if (!presenter->m_modal && presenter->m_parent && presenter->m_parent->m_modal.get() == presenter)
        presenter = presenter->m_parent;
    if (!presenter->m_modal || presenter->m_modalBusy)
        return;
    // Clearing m_modal may drop the last other reference, so this one carries the modal through
    // the callbacks.
    Ref<ViewController> modal = presenter->m_modal;
    presenter->m_modal = nullptr;
    modal->m_parent = nullptr;
    // A modal that never reached a window is let go without appearance calls.
    if (!modal->isViewLoaded() || !modal->view()->window())
        return;
    View* v = modal->view();
    modal->viewWillDisappear(animated);
    presenter->viewWillAppear(animated);
    Ref<ViewController> keepPresenter(presenter);
    auto finish = [keepPresenter, modal, animated]
    {
        keepPresenter->m_modalBusy = false;
        // Removal waits for finish so the view stays visible while it slides out.
        modal->view()->removeFromSuperview();
        modal->viewDidDisappear(animated);
        keepPresenter->viewDidAppear(animated);
    };
    if (!animated || s_modalDuration <= 0)
    {
        finish();
        return;
    }
    presenter->m_modalBusy = true;
    Rect f = v->frame();
    View::beginAnimations("modalDismiss");
    View::setAnimationDuration(s_modalDuration);
    View::setAnimationDidStopSelector([finish](const std::string&, bool, void*) { finish(); });
    v->setFrame({f.origin.x, f.origin.y + f.size.height, f.size.width, f.size.height});
    View::commitAnimations();
}

} // namespace platform
