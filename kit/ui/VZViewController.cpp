#include "kit/ui/VZViewController.h"

#include "platform/ui/ActivityIndicatorView.h"

#include "kit/ui/TextLabel.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/graphics/Font.h"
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

void VZNavigationController::viewDidLoad()
{
    platform::NavigationController::viewDidLoad();
    platform::NavigationBar* bar = navigationBar();
    bar->setBarStyle(platform::BarStyle::Black);
    bar->setTintColor(platform::Color::colorWithRed(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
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
    auto label = vz::ui::TextLabel::lineWithFrame({0, 0, 250, 30});
    label->setText(page->title());
    label->setFont(platform::Font::boldSystemFontOfSize(18));
    label->setTextColor(platform::Color::colorWithRed(24 / 255.0f, 81 / 255.0f, 80 / 255.0f, 1));
    label->setShadowColor(platform::Color::colorWithRed(174 / 255.0f, 242 / 255.0f, 184 / 255.0f, 1));
    label->setShadowOffset({-2, 2});
    label->setBackgroundColor(platform::Color::clearColor());
    const platform::Size s = label->sizeThatFits({250, 30});
    label->setFrame({0, 0, std::min(s.width, 250.0f), std::min(s.height, 30.0f)});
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
