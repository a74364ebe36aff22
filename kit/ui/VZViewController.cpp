#include "kit/ui/VZViewController.h"

#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Application.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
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
    setDelegate(this);
}

void VZNavigationController::willShowViewController(platform::NavigationController&,
                                                    platform::ViewController&, bool)
{
}

void VZNavigationController::didShowViewController(platform::NavigationController&,
                                                   platform::ViewController& page, bool animated)
{
    mIsTabBarHidden = dynamic_cast<VZCustomBottomView*>(&page) != nullptr;
    if (mIsTabBarHidden != mWasTabBarHidden)
        slideTabBarInController(page, mIsTabBarHidden, animated);
    mWasTabBarHidden = mIsTabBarHidden;
}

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
            g = f.size.height;
        }
        v->setFrame(f);
    }
    platform::NavigationController* nav = page.navigationController();
    const float navOffset = (!nav || nav->isNavigationBarHidden()) ? 0 : platform::NavigationBar::kHeight;
    platform::Rect pf = page.view()->frame();
    const platform::Rect sbf = platform::Application::sharedApplication().statusBarFrame();
    const float statusOffset =
        vz::ui::isInLandscapeMode() && !vz::ui::isLargeScreen() ? sbf.size.width : sbf.size.height;
    pf.size.height = g - navOffset - statusOffset;
    page.view()->setFrame(pf);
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
    mLoadingController = nullptr;
}
