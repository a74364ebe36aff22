#include "kit/ui/VZViewController.h"

#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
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
