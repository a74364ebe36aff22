/*
 * Keeps three things in step: the page stack, the bar's items and the page view on show. A push or
 * pop edits m_stack first, then syncBar rebuilds the bar's items from it, and transition swaps the
 * views and sends the appearance calls. While a slide runs m_transitioning is set, and pushes and
 * pops are refused until the slide's last step clears it. Before the view is loaded only the stack
 * and the parent links change; loadView then builds the bar and puts in whichever page is on top.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform
{

namespace
{
// Seconds, shared by all controllers; at zero, transition takes its unanimated path.
double s_pushDuration = 0.35;
} // namespace

Ref<NavigationController> NavigationController::controllerWithRootViewController(Ref<ViewController> root)
{
    auto nav = make<NavigationController>();
    nav->initWithRootViewController(std::move(root));
    return nav;
}

void NavigationController::initWithRootViewController(Ref<ViewController> root)
{
    // A null root, or a stack that already has a page, leaves everything as it was.
    if (!root || !m_stack.empty())
        return;
    root->setParentViewController(this);
    m_stack.push_back(std::move(root));
}

NavigationController::~NavigationController()
{
    // Pages held elsewhere can outlive the stack and must not keep a destroyed parent.
    for (auto& c : m_stack)
        c->setParentViewController(nullptr);
}

double NavigationController::pushDuration()
{
    return s_pushDuration;
}

void NavigationController::setPushDuration(double seconds)
{
    // Zero, negative and NaN inputs all end as 0, since the comparison is false for each.
    s_pushDuration = seconds > 0 ? seconds : 0;
}

ViewController* NavigationController::visibleViewController() const
{
    // A modal of the top page wins over one presented by the controller itself; with neither, the
    // result is the top page, null on an empty stack.
    ViewController* top = topViewController();
    if (top && top->modalViewController())
        return top->modalViewController();
    if (modalViewController())
        return modalViewController();
    return top;
}

ViewController* NavigationController::previousViewController(const ViewController* controller) const
{
    // Starts at 1 because the root has nothing below it, which also keeps i - 1 in range.
    for (std::size_t i = 1; i < m_stack.size(); ++i)
        if (m_stack[i].get() == controller)
            return m_stack[i - 1].get();
    return nullptr;
}

// Goes through view() first, since m_bar is created only in loadView.
NavigationBar* NavigationController::navigationBar()
{
    (void)view();
    return m_bar.get();
}

void NavigationController::loadView()
{
    auto v = View::viewWithFrame({0, 0, 320, 480});
    v->setAutoresizesSubviews(true);
    m_bar = NavigationBar::bar(320);
    // The handler pops the page, and syncBar then drops its item, so the bar never pops one by
    // itself here.
    m_bar->setBackHandler([this] { popViewControllerAnimated(true); });
    m_bar->setHidden(m_barHidden); // a bar hidden before the view was made stays hidden
    v->addSubview(m_bar.get());
    // Must come before contentFrame() below, which reads view()->bounds().
    setView(v);
    syncBar();
    if (ViewController* top = topViewController())
    {
        View* tv = top->view();
        tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        tv->setFrame(contentFrame());
        // Index 0 puts the page underneath the bar.
        v->insertSubview(tv, 0);
    }
}

Rect NavigationController::contentFrame()
{
    Rect b = view()->bounds();
    if (m_barHidden)
        return b;
    // A 320 by 480 view gives {0, 44, 320, 436}; the max stops a view shorter than the bar from
    // yielding a negative height.
    return {b.origin.x, b.origin.y + NavigationBar::kHeight, b.size.width,
            std::max(0.0f, b.size.height - NavigationBar::kHeight)};
}

bool NavigationController::onScreen()
{
    // isViewLoaded() is asked first so that the question alone does not load the view.
    return isViewLoaded() && view()->window() != nullptr;
}

void NavigationController::syncBar()
{
    // Nothing is lost by returning here: loadView calls this again once the bar exists.
    if (!m_bar)
        return;
    std::vector<Ref<NavigationItem>> items;
    for (auto& c : m_stack)
        items.push_back(Ref<NavigationItem>(c->navigationItem()));
    m_bar->setItems(std::move(items));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // Stored before anything else, because loadView applies it later and contentFrame() reads it
    // below.
    m_barHidden = hidden;
    if (!isViewLoaded())
        return;
    m_bar->setHidden(hidden);
    if (ViewController* top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrame());
}

void NavigationController::transition(Ref<ViewController> from, Ref<ViewController> to, bool animated,
                                      int direction)
{
    if (!isViewLoaded())
        return; // the top page's view goes in at loadView
    // Read once, so that the will and did calls stay paired even if the view enters or leaves the
    // window during the slide.
    const bool visible = onScreen();
    // From here on animated means that a slide really happens, and that is what the pages and the
    // delegate are told.
    animated = animated && visible && s_pushDuration > 0;
    if (visible)
    {
        if (from)
            from->viewWillDisappear(animated);
        to->viewWillAppear(animated);
    }
    if (m_delegate)
        m_delegate->willShowViewController(*this, *to, animated);
    View* tv = to->view();
    tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    Rect content = contentFrame();
    view()->insertSubviewBelow(tv, m_bar.get());
    // The finish step holds the controller and both pages, since a popped page may have no other
    // owner while it slides out.
    Ref<NavigationController> self(this);
    auto finish = [self, from, to, animated, visible]
    {
        // Cleared before the callbacks below, so that they can push or pop again.
        self->m_transitioning = false;
        if (from && from != to && from->isViewLoaded() && from->view()->superview() == self->view())
            from->view()->removeFromSuperview();
        if (visible)
        {
            if (from)
                from->viewDidDisappear(animated);
            to->viewDidAppear(animated);
        }
        if (self->m_delegate)
            self->m_delegate->didShowViewController(*self, *to, animated);
    };
    if (!animated)
    {
        tv->setFrame(content);
        finish();
        return;
    }
    m_transitioning = true;
    const float w = content.size.width;
    // Placed outside the animation block, so the page jumps to its start instead of sliding there.
    // With width 320 and direction +1 it starts at x 320 and ends at 0, while the old page goes
    // from 0 to -320; direction -1 mirrors both.
    tv->setFrame({content.origin.x + direction * w, content.origin.y, w, content.size.height});
    View::beginAnimations("navigationSlide");
    View::setAnimationDuration(s_pushDuration);
    View::setAnimationDidStopSelector([finish](const std::string&, bool, void*) { finish(); });
    tv->setFrame(content);
    if (from && from->isViewLoaded())
    {
        Rect f = from->view()->frame();
        from->view()->setFrame({f.origin.x - direction * w, f.origin.y, f.size.width, f.size.height});
    }
    View::commitAnimations();
}

void NavigationController::pushViewController(Ref<ViewController> controller, bool animated)
{
    if (!controller || m_transitioning ||
        std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
    {
        log("navigation: push refused (nothing, already on the stack, or a slide is running)");
        return;
    }
    // Taken before the push; on an empty stack it is null, which transition accepts.
    Ref<ViewController> from = m_stack.empty() ? Ref<ViewController>() : m_stack.back();
    controller->setParentViewController(this);
    m_stack.push_back(controller);
    syncBar();
    transition(from, controller, animated, +1);
}

Ref<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2 || m_transitioning)
        return {};
    Ref<ViewController> top = m_stack.back();
    m_stack.pop_back();
    syncBar();
    transition(top, m_stack.back(), animated, -1);
    // Cleared after transition, so that the page's viewWillDisappear still finds its parent.
    top->setParentViewController(nullptr);
    return top;
}

std::vector<Ref<ViewController>> NavigationController::popToViewController(ViewController* controller,
                                                                           bool animated)
{
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](auto& c) { return c.get() == controller; });
    if (it == m_stack.end() || m_transitioning || it + 1 == m_stack.end())
        return {};
    // Copied out before the erase. With pages 1 to 4 popped to 2, this holds 3 and 4, and only 4
    // slides out against 2.
    std::vector<Ref<ViewController>> popped(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    syncBar();
    transition(popped.back(), m_stack.back(), animated, -1);
    for (auto& c : popped)
        c->setParentViewController(nullptr);
    return popped;
}

std::vector<Ref<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    // front() on an empty vector is undefined.
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front().get(), animated);
}

// This and the three methods below pass the controller's own appearance on to the top page;
// transition handles changes made while on screen.
void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController* top = topViewController())
        top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    if (ViewController* top = topViewController())
        top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController* top = topViewController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    if (ViewController* top = topViewController())
        top->viewDidDisappear(animated);
}

} // namespace platform
