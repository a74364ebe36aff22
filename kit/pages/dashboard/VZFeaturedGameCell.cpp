/*
 * Shows a linked picture as a banner and opens what the link names when it is touched. The plain
 * cell takes its link from the resource it is given; the featured cell downloads a list of links
 * and moves through it with a one-shot timer that each step sets anew. Both keep the current link
 * in m_link, so the same click code serves them. Leaving the screen stops the timer and stores the
 * time left, and coming back resumes from there.
 */
#include "kit/pages/dashboard/VZFeaturedGameCell.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Clock.h"

using platform::Rect;
using platform::Ref;

// --- one linked image ---

bool VZGameDiscoveryImageHyperlinkCell::initWithFrame(Rect frame)
{
    if (!VZBannerCell::initWithFrame(frame))
        return false;
    setImageView(VZImageView::imageViewWithFrame(bounds()));
    return true;
}

void VZGameDiscoveryImageHyperlinkCell::setImageView(Ref<VZImageView> view)
{
    // The old view leaves the cell before the new one is added, so the two never lie on top of
    // each other. Passing null just removes the picture.
    if (m_imageView)
        m_imageView->removeFromSuperview();
    m_imageView = std::move(view);
    if (m_imageView)
        addSubview(m_imageView.get());
}

void VZGameDiscoveryImageHyperlinkCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    // An object of another type makes the link null, and a click then opens nothing.
    m_link = platform::ref_cast<VZGameDiscoveryImageHyperlink>(resource);
    if (!m_link || !m_imageView)
        return;
    m_imageView->setImageUrl(m_link->imageUrl);
    m_imageView->setUseSharpCorners(true);
    m_imageView->setUnframed(true);
    m_imageView->setShouldScaleImageToFillRect(false);
    m_imageView->setContentMode(platform::ContentMode::Center);
}

void VZGameDiscoveryImageHyperlinkCell::touchesEnded(const platform::TouchSet&, platform::Event*)
{
    platform::NavigationController* nav = nullptr;
    // The banner's own page is asked for its navigation controller first; the dashboard's active
    // one is used only if that gives none.
    if (auto* page = dynamic_cast<platform::ViewController*>(bannerProvider()))
        nav = page->navigationController();
    if (!nav)
        nav = VZDashboard::getActiveNavigationController();
    onCellWasClicked(nav);
}

void VZGameDiscoveryImageHyperlinkCell::onCellWasClicked(platform::NavigationController* nav)
{
    if (!m_link || !nav)
        return;
    Ref<platform::ViewController> page;
    // The purchase link is tested first and wins if a link is of both kinds. A placement of "top"
    // is reported as "gameDiscoveryImageHyperlink_top". A link of neither kind leaves the page
    // null, and nothing is pushed.
    if (m_link->isIPurchaseLink())
        page = VZControllerLoader::loadWithParamsDictionary(
            "ApplicationDescription",
            platform::Dictionary{
                {"applicationId", m_link->targetApplicationIPurchaseId},
                {"appBannerPlacement", "gameDiscoveryImageHyperlink_" + m_link->appBannerPlacement}},
            nullptr);
    else if (m_link->isCategoryLink())
    {
        page = VZControllerLoader::loadWithParamsDictionary(
            "PlayedGame",
            platform::Dictionary{{"targetDiscoveryPageName", m_link->targetDiscoveryActionName}}, nullptr);
        if (page)
            page->setTitle(m_link->targetDiscoveryPageTitle);
    }
    if (page)
        nav->pushViewController(page, true);
}

void VZGameDiscoveryImageHyperlinkCell::layoutSubviews()
{
    VZBannerCell::layoutSubviews();
    if (!m_imageView)
        return;
    Rect f = bounds();
    // On large screens the picture sits 4 points higher at the same size, so an origin of 0
    // becomes -4. This runs after the base class's layout so that its frame is the one that stays.
    if (vz::ui::isLargeScreen())
        f.origin.y -= 4;
    m_imageView->setFrame(f);
}

// --- the featured games ---

std::string VZFeaturedGameCell::backgroundImageName(bool online)
{
    // A large screen is tested before orientation, so landscape matters only on the phone. Offline
    // this gives "VZNowPlayingBannerIPadOffline.png" on a large screen, and online
    // "VZNowPlayingBannerLandscape.png" on a phone held sideways.
    const std::string suffix =
        vz::ui::isLargeScreen() ? "IPad" : (vz::ui::isInLandscapeMode() ? "Landscape" : std::string());
    return "VZNowPlayingBanner" + suffix + (online ? "" : "Offline") + ".png";
}

VZFeaturedGameCell::~VZFeaturedGameCell()
{
    // The observers and the timer hold the cell by bare pointer. Left registered, they would call
    // into a destroyed cell.
    for (auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    if (m_timer)
        m_timer->invalidate();
}

bool VZFeaturedGameCell::initWithFrame(Rect frame)
{
    // Calls the banner base directly and skips the image cell's version, because commonInit()
    // makes its own image view.
    if (!VZBannerCell::initWithFrame(frame))
        return false;
    commonInit();
    return true;
}

void VZFeaturedGameCell::commonInit()
{
    // A second call must not register the observers again or stack another set of views on the
    // cell.
    if (m_built)
        return;
    m_built = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Block observers are removed by their tokens when the cell goes.
    m_observers.push_back(center.addObserver(VZNSNotificationUserOnline, nullptr,
                                             [this](const platform::Notification&)
                                             { _changeBannerToOnline(); }));
    m_observers.push_back(center.addObserver(VZNSNotificationUserOffline, nullptr,
                                             [this](const platform::Notification&)
                                             { _changeBannerToOffline(); }));
    const float height = vz::ui::isLargeScreen() ? 62 : 42;
    const unsigned mask = platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleWidth |
                          platform::AutoresizingFlexibleRightMargin;
    m_bgImageView = platform::make<platform::ImageView>();
    (void)m_bgImageView->initWithFrame({0, 0, 320, height});
    m_bgImageView->setUserInteractionEnabled(false);
    m_bgImageView->setAutoresizingMask(mask);
    m_bgImageView->setContentMode(platform::ContentMode::Center);
    m_bgImageView->setBackgroundColor(platform::Color::clearColor());
    const std::string bg = backgroundImageName(VZDashboard::isOnline());
    m_bgImageView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(bg).get()), bg);
    // The background goes in first and the featured picture is brought in front of it. Both are
    // clear behind their images and ignore touches, so the touch reaches the cell.
    addSubview(m_bgImageView.get());
    setAutoresizesSubviews(true);

    auto image = VZImageView::imageViewWithFrame({0, 0, 320, height});
    image->setUnframed(true);
    image->setUseSharpCorners(true);
    image->setUserInteractionEnabled(false);
    image->setContentMode(platform::ContentMode::ScaleToFill);
    image->setAutoresizingMask(mask);
    image->setShouldShowLoadingIndicator(false);
    image->setShouldScaleImageToFillRect(false);
    image->setCrossFadeDuration(1.0f);
    image->setBackgroundColor(platform::Color::clearColor());
    // Until a featured picture is there, the image view has the same picture as the background
    // behind it.
    image->setDefaultImage(m_bgImageView->image());
    setImageView(image);
    bringSubviewToFront(image.get());

    // The list is requested only here, and only if the dashboard is online while the cell is being
    // built.
    if (VZDashboard::isOnline())
        (void)VZGameDiscoveryService::getNowPlayingFeaturedPlacement(
            VZDelegate(this, &VZFeaturedGameCell::onFeaturedGamesDownloaded),
            VZDelegate(this, &VZFeaturedGameCell::onFeaturedGamesFailed));
}

void VZFeaturedGameCell::_changeBannerToOnline()
{
    const std::string bg = backgroundImageName(true);
    m_bgImageView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(bg).get()), bg);
}

void VZFeaturedGameCell::_changeBannerToOffline()
{
    const std::string bg = backgroundImageName(false);
    m_bgImageView->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(bg).get()), bg);
}

void VZFeaturedGameCell::onFeaturedGamesDownloaded(Ref<VZPaginatedSeries> page)
{
    m_links.clear();
    if (page)
        for (const auto& o : page->objects())
            if (auto link = platform::ref_cast<VZGameDiscoveryImageHyperlink>(o))
                m_links.push_back(link);
    // Starts one past the end so that the first step wraps to the first game: with three links the
    // index goes 3, 4, then back to 0, and after that 1, 2, 0.
    m_index = static_cast<std::uint32_t>(m_links.size());
    // If the cell is off screen, the cycle waits: m_hasDownloadedLinks lets viewDidAppear() start
    // it later.
    if (m_viewIsAppeared)
        _fadeToNextFeaturedGame();
    m_hasDownloadedLinks = true;
}

void VZFeaturedGameCell::_fadeToNextFeaturedGame()
{
    // With no links no timer is set either, so the cycle ends here and the background stays.
    if (m_links.empty())
        return;
    if (++m_index >= m_links.size())
        m_index = 0;
    const Ref<VZGameDiscoveryImageHyperlink> link = m_links[m_index];
    if (m_imageView)
        m_imageView->setImageUrl(link->imageUrl, true);
    _scheduleNextHyperlinkTransitionIn(link->secondsToDisplay);
    // The shown game is what a click opens.
    m_link = link;
}

void VZFeaturedGameCell::_scheduleNextHyperlinkTransitionIn(double seconds)
{
    // The pending timer is cancelled first, so at most one step is ever waiting. The new one fires
    // once, since each game has its own display time.
    if (m_timer)
        m_timer->invalidate();
    m_timer = platform::Timer::scheduledTimer(seconds, false,
                                              [this](platform::Timer&) { _fadeToNextFeaturedGame(); });
}

void VZFeaturedGameCell::viewDidDisappear()
{
    if (m_timer && m_timer->isValid())
    {
        // A game shown for 10 seconds and left after 4 keeps 6 seconds for the next appearance.
        // The value is read before the timer is invalidated.
        m_remaining = static_cast<float>(m_timer->fireDate() - platform::clock().now());
        m_timer->invalidate();
    }
    m_timer = nullptr;
    m_viewIsAppeared = false;
}

void VZFeaturedGameCell::viewDidAppear()
{
    m_viewIsAppeared = true;
    // If the links came while the cell was hidden and no timer had run, the remaining time is
    // still 0, so the first game is due at once.
    if (m_hasDownloadedLinks)
        _scheduleNextHyperlinkTransitionIn(m_remaining);
}
