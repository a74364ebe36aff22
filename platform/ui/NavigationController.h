#pragma once
// A stack of pages under a 44-point navigation bar. Pushes and pops slide over pushDuration when
// animated; the outgoing and incoming pages get their appearance calls while the controller's view
// is on screen (the pages skipped by a pop-to get none). A change asked for while one slides is
// refused.

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <vector>

namespace platform
{

class NavigationController;

class NavigationControllerDelegate
{
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool animated) {}
    virtual void didShowViewController(NavigationController&, ViewController&, bool animated) {}
};

class NavigationController : public ViewController
{
public:
    static Ref<NavigationController> controllerWithRootViewController(Ref<ViewController> root);
    // For subclasses made with make<>: the first page, before the view is loaded.
    void initWithRootViewController(Ref<ViewController> root);
    ~NavigationController() override;

    [[nodiscard]] const std::vector<Ref<ViewController>>& viewControllers() const { return m_stack; }
    [[nodiscard]] ViewController* topViewController() const
    {
        return m_stack.empty() ? nullptr : m_stack.back().get();
    }
    // The top page, or the modal it presents.
    [[nodiscard]] ViewController* visibleViewController() const;
    // The page below controller (nullptr for the root or a page not on the stack).
    [[nodiscard]] ViewController* previousViewController(const ViewController* controller) const;

    virtual void pushViewController(Ref<ViewController> controller, bool animated);
    // The popped page; nullptr at the root.
    virtual Ref<ViewController> popViewControllerAnimated(bool animated);
    // The popped pages, bottom to top; empty when controller is not on the stack.
    virtual std::vector<Ref<ViewController>> popToViewController(ViewController* controller, bool animated);
    virtual std::vector<Ref<ViewController>> popToRootViewControllerAnimated(bool animated);

    [[nodiscard]] NavigationBar* navigationBar();
    [[nodiscard]] bool isNavigationBarHidden() const { return m_barHidden; }
    virtual void setNavigationBarHidden(bool hidden, bool animated = false);
    void setDelegate(NavigationControllerDelegate* delegate) { m_delegate = delegate; }

    [[nodiscard]] static double pushDuration();
    static void setPushDuration(double seconds);
    // A slide is running.
    [[nodiscard]] bool isTransitioning() const { return m_transitioning; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    [[nodiscard]] bool onScreen();
    [[nodiscard]] Rect contentFrame();
    void syncBar();
    // Replaces the shown page from → to; direction +1 slides in from the right, -1 from the left.
    void transition(Ref<ViewController> from, Ref<ViewController> to, bool animated, int direction);

    std::vector<Ref<ViewController>> m_stack;
    Ref<NavigationBar> m_bar;
    bool m_barHidden = false;
    bool m_transitioning = false;
    NavigationControllerDelegate* m_delegate = nullptr;
};

} // namespace platform
