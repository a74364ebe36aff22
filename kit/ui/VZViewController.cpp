/*
 * Gives the kit's pages their common behaviour and runs the navigation controller that holds them.
 * A page passes its loading calls up to that controller, which owns the loading screen, so the two
 * share one indicator. The controller is its own delegate: as a page starts to show it schedules a
 * reordering of the bar's layers, and once the page is shown it slides the tab bar if the need for
 * it has changed. The slide works by relative moves, so it depends on the remembered hidden state
 * being right.
 */
#include "kit/ui/VZViewController.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Application.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

using platform::Ref;

// The content size is measured once, at load, from the scroll view's direct subviews. If the
// lowest of them ends at 420, the content height becomes 430. Subviews added or moved later are
// not counted unless the page sets the size again.
void VZViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (platform::ScrollView* scroll = VZViewHelper::findFirstScrollView(view()))
    {
        platform::Size s = VZViewHelper::sizeThatFitsTight(scroll);
        s.height += 10;
        scroll->setContentSize(s);
    }
}

void VZViewController::showLoadingScreen()
{
    // The cast gives null both when the page has no navigation controller and when it sits in one
    // of another type; either way the call does nothing.
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->showLoadingIndicator();
}

void VZViewController::hideLoadingScreen()
{
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
}

// The indicator belongs to the navigation controller, not to the page, so without this it would
// stay over whichever page comes next.
void VZViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    hideLoadingScreen();
}

void VZResourceViewHelper::changeResource(Ref<platform::Object> resource)
{
    m_resource = std::move(resource);
    // Called after the member is set, so resource() already returns the new value inside the hook.
    // It also runs when the same resource, or a null one, is passed.
    onResourceChanged(m_resource);
}

bool VZViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == vz::ui::dashboardOrientation();
}

Ref<VZNavigationController>
VZNavigationController::controllerWithRootViewController(Ref<platform::ViewController> root)
{
    auto nav = platform::make<VZNavigationController>();
    nav->initWithRootViewController(std::move(root));
    return nav;
}

// The pending timer's callback holds a bare this, so it must be cancelled before the controller
// goes.
VZNavigationController::~VZNavigationController()
{
    if (m_orderDepths)
        m_orderDepths->invalidate();
}

void VZNavigationController::viewDidLoad()
{
    platform::NavigationController::viewDidLoad();
    // Without this the willShow and didShow calls below would not arrive, and neither the layer
    // order nor the tab bar would follow the pages.
    setDelegate(this);
    platform::NavigationBar* bar = navigationBar();
    bar->setBarStyle(platform::BarStyle::Black);
    bar->setTintColor(platform::Color::colorWithRed(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
    VZPointer<platform::PlatformImage> image = VZImageLoader::loadImage("VZNavBar.png");
    // A failed load passes the null image on instead of calling through it.
    addBackgroundAndOverlayImage(image ? image->stretchableImageWithLeftCapWidth(5, 0) : image);
}

void VZNavigationController::addBackgroundAndOverlayImage(VZPointer<platform::PlatformImage> image)
{
    platform::NavigationBar* bar = navigationBar();
    auto background = platform::ImageView::imageViewWithImage(std::move(image));
    background->setFrame({0, 0, bar->frame().size.width, bar->frame().size.height});
    background->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                    platform::AutoresizingFlexibleHeight);
    background->setUserInteractionEnabled(false);
    bar->addSubview(background.get());
    bar->sendSubviewToBack(background.get());
    m_navBarBackgroundView = background;
    // The old gradient leaves the view first, so a repeated call does not stack one on another.
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = VZPatternedGradientView::defaultView(view()->frame());
    if (m_backgroundView)
    {
        view()->addSubview(m_backgroundView.get());
        view()->sendSubviewToBack(m_backgroundView.get());
    }
}

// The gradient is detached but still referenced, so backgroundView() goes on returning it.
void VZNavigationController::hideBackground()
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
}

void VZNavigationController::willShowViewController(platform::NavigationController&,
                                                    platform::ViewController&, bool)
{
    // A page change within the 0.05 s wait cancels the earlier call and starts the wait again, so
    // a quick series of changes ends in one reordering, for the page then on top.
    if (m_orderDepths)
        m_orderDepths->invalidate();
    // Invalidated by the destructor, so the call never outlives the controller.
    m_orderDepths =
        platform::Timer::scheduledTimer(0.05, false, [this](platform::Timer&) { _orderViewDepths(); });
}

void VZNavigationController::_orderViewDepths()
{
    // The one-shot timer has fired; dropping it leaves nothing for the next page or the destructor
    // to cancel.
    m_orderDepths = nullptr;
    if (m_navBarBackgroundView && m_navBarBackgroundView->superview())
        m_navBarBackgroundView->superview()->sendSubviewToBack(m_navBarBackgroundView.get());
    platform::ViewController* top = topViewController();
    platform::View* title = top ? top->navigationItem()->titleView() : nullptr;
    if (title && title->superview())
        title->superview()->bringSubviewToFront(title);
}

void VZNavigationController::didShowViewController(platform::NavigationController&,
                                                   platform::ViewController& page, bool animated)
{
    mIsTabBarHidden = dynamic_cast<VZCustomBottomView*>(&page) != nullptr;
    // Slides only on a change. Two pages in a row of the same kind leave the bar where it is; a
    // second slide in the same direction would shift its frame twice.
    if (mIsTabBarHidden != mWasTabBarHidden)
        slideTabBarInController(page, mIsTabBarHidden, animated);
    mWasTabBarHidden = mIsTabBarHidden;
}

// Adds to or subtracts from the current frames, so each call with down true needs one with down
// false to restore them. Does nothing if the page's view is not loaded, is not inside a tab bar
// container, or the container has no tab bar.
void VZNavigationController::slideTabBarInController(platform::ViewController& page, bool down, bool animated)
{
    if (!page.isViewLoaded())
        return;
    auto* container = VZViewHelper::findSuperviewOfType<VZTabBarContainer>(page.view());
    if (!container)
        return;
    VZTabBar* bar = nullptr;
    for (const auto& v : container->subviews())
        if (auto* b = dynamic_cast<VZTabBar*>(v.get()))
            bar = b;
    if (!bar)
        return;
    const float h = bar->frame().size.height;
    if (animated)
    {
        platform::View::beginAnimations("tabBarSlide");
        platform::View::setAnimationDuration(0.325);
    }
    // With a 49-point bar and a 20-point minimum badge, the bar moves 69 points on a phone and 445
    // on a large screen, while its siblings grow or shrink by 49 on both.
    const float barMove = h + VZBadgeView::minimumSize().height + (vz::ui::isLargeScreen() ? 376 : 0);
    float g = 0;
    for (const auto& v : container->subviews())
    {
        platform::Rect f = v->frame();
        if (v.get() == bar)
            f.origin.y += down ? barMove : -barMove;
        else
        {
            f.size.height += down ? h : -h;
            // Ends as the new height of the last sibling that is not the bar; the page's height is
            // worked out from it below.
            g = f.size.height;
        }
        v->setFrame(f);
    }
    platform::NavigationController* nav = page.navigationController();
    const float navOffset = (!nav || nav->isNavigationBarHidden()) ? 0 : platform::NavigationBar::kHeight;
    platform::Rect pf = page.view()->frame();
    const platform::Rect sbf = platform::Application::sharedApplication().statusBarFrame();
    // The status bar's thickness is its frame's width in phone landscape. With no landscape answer
    // set, isInLandscapeMode() equals isLargeScreen(), so this case arises only when a host
    // supplies one.
    const float statusOffset =
        vz::ui::isInLandscapeMode() && !vz::ui::isLargeScreen() ? sbf.size.width : sbf.size.height;
    // For example, a sibling height of 480 with the navigation bar hidden and a 20-point status
    // bar gives a page height of 460.
    pf.size.height = g - navOffset - statusOffset;
    page.view()->setFrame(pf);
    // Closes the block opened above; the early returns all come before it is opened, so none
    // leaves it unbalanced.
    if (animated)
        platform::View::commitAnimations();
}

bool VZNavigationController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == vz::ui::dashboardOrientation();
}

void VZNavigationController::addCloseButtonToViewController(platform::ViewController* page,
                                                            platform::BarButtonItem::Action action,
                                                            bool leftSide, platform::BarButtonSystemItem item)
{
    if (!page)
        return;
    auto button = platform::BarButtonItem::itemWithSystemItem(item, std::move(action));
    if (leftSide)
        page->navigationItem()->setLeftBarButtonItem(button);
    else
        page->navigationItem()->setRightBarButtonItem(button);
}

void VZNavigationController::addCloseButtonToViewController(platform::ViewController* page,
                                                            platform::BarButtonItem::Action action)
{
    addCloseButtonToViewController(page, std::move(action), false, platform::BarButtonSystemItem::Cancel);
}

void VZNavigationController::addTitleLabelToViewController(platform::ViewController* page)
{
    if (!page)
        return;
    auto label = platform::Label::labelWithFrame({0, 0, 250, 30});
    // The title is read once, so it must be set on the page before this call; a later change needs
    // another call.
    label->setText(page->title());
    label->setFont(platform::Font::boldSystemFontOfSize(18));
    label->setTextColor(platform::Color::colorWithRed(24 / 255.0f, 81 / 255.0f, 80 / 255.0f, 1));
    label->setShadowColor(platform::Color::colorWithRed(174 / 255.0f, 242 / 255.0f, 184 / 255.0f, 1));
    label->setShadowOffset({-2, 2});
    label->setLineBreakMode(platform::LineBreakMode::MiddleTruncation);
    label->setBackgroundColor(platform::Color::clearColor());
    // Measured last because the result depends on the text, font and line-break mode set above.
    label->setFrame(label->textRectForBounds({0, 0, 250, 30}, 1));
    page->navigationItem()->setTitleView(label);
}

void VZNavigationController::showLoadingIndicator()
{
    // The existing screen counts as showing only while its view is loaded and still under this
    // controller's view. Otherwise a new one replaces it.
    if (mLoadingController && mLoadingController->isViewLoaded() &&
        mLoadingController->view()->isDescendantOfView(view()))
        return;
    mLoadingController = VZLoadingController::loadingControllerWithText("");
    if (!mLoadingController)
        return;
    platform::View* loading = mLoadingController->view();
    loading->setFrame(view()->bounds());
    loadingViewParent()->insertSubviewBelow(loading, navigationBar());
    mLoadingController->showLoadingScreen();
}

void VZNavigationController::hideLoadingIndicator()
{
    if (!mLoadingController)
        return;
    mLoadingController->hide();
    // Dropping the reference makes the next show build a fresh screen, and makes repeated hides
    // harmless, which matters because each disappearing page asks for one.
    mLoadingController = nullptr;
}

platform::View* VZNavigationController::loadingView() const
{
    return mLoadingController && mLoadingController->isViewLoaded() ? mLoadingController->view() : nullptr;
}
