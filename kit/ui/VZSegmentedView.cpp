/*
 * Draws a segmented control out of the tab bar and puts it into a page header that maps each tab
 * name to a callback. Setup runs through the base bar first, then applies the segment look. A tap
 * travels from the bar through the delegate call to the callback stored under the tab's name,
 * while a selection made in code stays silent.
 */
#include "kit/ui/VZSegmentedView.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"

using platform::Ref;

float VZSegmentedView::segmentedViewHeight()
{
    return vz::ui::isLargeScreen() ? 40 : 33;
}

bool VZSegmentedView::initWithFrame(platform::Rect frame)
{
    if (!VZTabBar::initWithFrame(frame))
        return false;
    // Runs after the base setup, because it reads and corrects the frame the base has just stored.
    setupDefaults();
    return true;
}

void VZSegmentedView::setupDefaults()
{
    style = 1;
    activeTextColor = platform::Color::colorWithWhite(98 / 255.0f, 1);
    inactiveTextColor = platform::Color::colorWithWhite(98 / 255.0f, 1);
    setBackgroundImage({});
    // The height passed by the caller is overridden; origin and width stay.
    platform::Rect f = frame();
    f.size.height = segmentedViewHeight();
    setFrame(f);
    const std::string suffix = vz::ui::isLargeScreen() ? "IPad" : "";
    auto stretch = [](const std::string& name) -> Ref<platform::PlatformImage>
    {
        auto image = VZImageLoader::loadImage(name);
        return image ? image->stretchableImageWithLeftCapWidth(27, 0) : Ref<platform::PlatformImage>();
    };
    inactiveItemBackgroundImage = stretch("VZTabBarOverlappingSegment" + suffix + ".png");
    activeItemBackgroundImage = stretch("VZTabBarOverlappingSegmentActive" + suffix + ".png");
    dividerImage = {};
    // Negative padding widens the segments past the bar's edges. With a 320 wide bar and two tabs
    // each gets (320 + 1 + 3 + 1) / 2 = 162.5 points before rounding.
    leftPadding = -1;
    rightPadding = -3;
    overlap = -1;
    textAlignment = platform::TextAlignment::Center;
    labelPadding = {31, 1, 0, 0};
    badgeOffset = {-10, 2};
}

VZTabbedPageHeaderController::~VZTabbedPageHeaderController()
{
    // The bar is reference counted and may outlive this header, so its plain delegate pointer is
    // cleared.
    if (m_tabBar)
        m_tabBar->setDelegate(nullptr);
}

void VZTabbedPageHeaderController::loadView()
{
    const float h = VZSegmentedView::segmentedViewHeight();
    auto v = platform::View::viewWithFrame({0, 0, 320, h});
    m_tabBar = platform::make<VZSegmentedView>();
    (void)m_tabBar->initWithFrame({0, 0, 320, h});
    m_tabBar->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_tabBar->setDelegate(this);
    v->addSubview(m_tabBar.get());
    setView(v);
}

void VZTabbedPageHeaderController::addTab(const std::string& name, std::function<void()> selectedCallback)
{
    VZTabBar* bar = tabBar();
    // Must be read before the callback is stored, since the map is not empty afterwards.
    const bool first = mTabCallbacks.empty() && bar->items().empty();
    mTabCallbacks[name] = std::move(selectedCallback);
    bar->addSegmentNamed(name);
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    if (first)
        showTab(name);
}

void VZTabbedPageHeaderController::showTab(const std::string& name)
{
    // The last argument turns off the named-tab notification, so the callback does not run.
    tabBar()->showTabNamed(name, false, false);
}

void VZTabbedPageHeaderController::setBadgeValue(int value, const std::string& tabName)
{
    tabBar()->setBadgeValue(value, tabName);
}

void VZTabbedPageHeaderController::tabBarDidSelectTabNamed(VZTabBar&, const std::string& name)
{
    auto it = mTabCallbacks.find(name);
    if (it != mTabCallbacks.end() && it->second)
        it->second();
}

void VZTabbedPageHeaderController::resizeView(platform::View& other)
{
    platform::Rect f = view()->frame();
    view()->setFrame({0, 0, other.frame().size.width, f.size.height});
}
