#include "kit/ui/VZViewController.h"

#include "platform/ui/ActivityIndicatorView.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZDrawnViews.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

using platform::Ref;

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
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->showLoadingIndicator();
}

void VZViewController::hideLoadingScreen()
{
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
}

void VZViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    hideLoadingScreen();
}

void VZResourceViewHelper::changeResource(Ref<platform::Object> resource)
{
    m_resource = std::move(resource);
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

VZNavigationController::~VZNavigationController()
{
    if (m_orderDepths)
        m_orderDepths->invalidate();
}

void VZNavigationController::viewDidLoad()
{
    platform::NavigationController::viewDidLoad();
    setDelegate(this);
    platform::NavigationBar* bar = navigationBar();
    bar->setBarStyle(platform::BarStyle::Black);
    bar->setTintColor(platform::Color::colorWithRed(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
    VZPointer<platform::PlatformImage> image = VZImageLoader::loadImage("VZNavBar.png");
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
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = VZPatternedGradientView::defaultView(view()->frame());
    if (m_backgroundView)
    {
        view()->addSubview(m_backgroundView.get());
        view()->sendSubviewToBack(m_backgroundView.get());
    }
}

void VZNavigationController::hideBackground()
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
}

void VZNavigationController::willShowViewController(platform::NavigationController&,
                                                    platform::ViewController&, bool)
{
    if (m_orderDepths)
        m_orderDepths->invalidate();
    // Invalidated by the destructor, so the call never outlives the controller.
    m_orderDepths =
        platform::Timer::scheduledTimer(0.05, false, [this](platform::Timer&) { _orderViewDepths(); });
}

void VZNavigationController::_orderViewDepths()
{
    m_orderDepths = nullptr;
    if (m_navBarBackgroundView && m_navBarBackgroundView->superview())
        m_navBarBackgroundView->superview()->sendSubviewToBack(m_navBarBackgroundView.get());
    platform::ViewController* top = topViewController();
    platform::View* title = top ? top->navigationItem()->titleView() : nullptr;
    if (title && title->superview())
        title->superview()->bringSubviewToFront(title);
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
    label->setText(page->title());
    label->setFont(platform::Font::boldSystemFontOfSize(18));
    label->setTextColor(platform::Color::colorWithRed(24 / 255.0f, 81 / 255.0f, 80 / 255.0f, 1));
    label->setShadowColor(platform::Color::colorWithRed(174 / 255.0f, 242 / 255.0f, 184 / 255.0f, 1));
    label->setShadowOffset({-2, 2});
    label->setLineBreakMode(platform::LineBreakMode::MiddleTruncation);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setFrame(label->textRectForBounds({0, 0, 250, 30}, 1));
    page->navigationItem()->setTitleView(label);
}

void VZNavigationController::showLoadingIndicator()
{
    if (m_loadingView && m_loadingView->superview())
        return;
    platform::View* parent = m_loadingViewParent ? m_loadingViewParent.get() : view();
    m_loadingView = platform::View::viewWithFrame(view()->bounds());
    m_loadingView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
    m_loadingView->setBackgroundColor(platform::Color::colorWithWhite(0, 0.5f));
    m_loadingView->setOpaque(false);
    auto indicator =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::WhiteLarge);
    const platform::Rect b = m_loadingView->bounds();
    const platform::Rect f = indicator->frame();
    indicator->setFrame({(b.size.width - f.size.width) / 2, (b.size.height - f.size.height) / 2, f.size.width,
                         f.size.height});
    indicator->startAnimating();
    m_loadingView->addSubview(indicator.get());
    if (navigationBar()->superview() == parent)
        parent->insertSubviewBelow(m_loadingView.get(), navigationBar());
    else
        parent->addSubview(m_loadingView.get());
}

void VZNavigationController::hideLoadingIndicator()
{
    if (!m_loadingView)
        return;
    m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}
