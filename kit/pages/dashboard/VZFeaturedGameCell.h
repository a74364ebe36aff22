/*
 * Declares a banner cell that shows and opens one link, and a subclass that keeps replacing that
 * link from a downloaded list. The subclass reuses the image view, the link and the click
 * handling, and adds a background, a timer and its connection observers. Its appear and disappear
 * calls have to come in pairs, because they resume and pause the cycle.
 */
#pragma once
// The banner cells: one linked image (a game's page or a games list), and the game tab's banner
// that cycles through the featured games with cross-fades over its online or offline background.

#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

#include <vector>

class VZPaginatedSeries;

class VZGameDiscoveryImageHyperlinkCell : public VZBannerCell
{
public:
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    // Opens what the link names on that navigation controller.
    void onCellWasClicked(platform::NavigationController* nav);
    void layoutSubviews() override;

    [[nodiscard]] VZImageView* imageView() const { return m_imageView.get(); }
    void setImageView(platform::Ref<VZImageView> view);
    [[nodiscard]] VZGameDiscoveryImageHyperlink* link() const { return m_link.get(); }
    [[nodiscard]] const char* className() const override { return "VZGameDiscoveryImageHyperlinkCell"; }

protected:
    platform::Ref<VZImageView> m_imageView;
    // Null until a link is set; clicks do nothing while it is. In the featured cell it follows the
    // game on screen.
    platform::Ref<VZGameDiscoveryImageHyperlink> m_link;
};

// VZCallbackable is the base that lets the download service call back into the cell through
// VZDelegate.
class VZFeaturedGameCell : public VZGameDiscoveryImageHyperlinkCell, public VZCallbackable
{
public:
    ~VZFeaturedGameCell() override;
    [[nodiscard]] bool initWithFrame(platform::Rect frame) override;
    // The cell chooses its own picture.
    void onResourceChanged(const platform::Ref<platform::Object>&) override {}
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void onFeaturedGamesDownloaded(platform::Ref<VZPaginatedSeries> page);
    // A failed download needs no handling: the list stays empty and the background remains
    // visible.
    void onFeaturedGamesFailed() {}
    bool canReceiveCallbacksNow() override { return true; }

    [[nodiscard]] platform::ImageView* bgImageView() const { return m_bgImageView.get(); }
    [[nodiscard]] const std::vector<platform::Ref<VZGameDiscoveryImageHyperlink>>& imageHyperlinks() const
    {
        return m_links;
    }
    // Equals the number of links between a download and the first step, so check it against the
    // list's size before using it as an index.
    [[nodiscard]] std::uint32_t currentHyperlinkIndex() const { return m_index; }
    // Null before the first step is scheduled and again after the cell has disappeared.
    [[nodiscard]] platform::Timer* cyclingTimer() const { return m_timer.get(); }
    // Measured when the cell disappears, not a live countdown.
    [[nodiscard]] float inProgressTransitionRemainingSeconds() const { return m_remaining; }
    [[nodiscard]] const char* className() const override { return "VZFeaturedGameCell"; }

    // "VZNowPlayingBanner%@.png" (offline "…%@Offline.png") with "IPad", "Landscape" or "".
    [[nodiscard]] static std::string backgroundImageName(bool online);

private:
    void commonInit();
    void _changeBannerToOnline();
    void _changeBannerToOffline();
    void _fadeToNextFeaturedGame();
    void _scheduleNextHyperlinkTransitionIn(double seconds);

    platform::Ref<platform::ImageView> m_bgImageView;
    std::vector<platform::Ref<VZGameDiscoveryImageHyperlink>> m_links;
    std::uint32_t m_index = 0;
    platform::Ref<platform::Timer> m_timer;
    float m_remaining = 0;
    bool m_viewIsAppeared = false;
    // Set even when the downloaded list is empty; the step that follows then finds nothing to show
    // and stops.
    bool m_hasDownloadedLinks = false;
    bool m_built = false;
    // Tokens of the two connection observers, kept because the destructor needs them to
    // unregister.
    std::vector<platform::NotificationCenter::Token> m_observers;
};
