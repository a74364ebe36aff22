#pragma once
// A player's profile ("Profile"): the banner with the player's picture, how many friends and played
// games the player has (each opening its list) and, for another player, buttons to add or remove the
// friend, start a conversation or report the player. The player shown is the page's context user,
// set by pushing the page in that user's context. Main thread.

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

class VZProfileController : public VZViewController, public VZBannerProvider, public VZCallbackable
{
public:
    // Opens the player's profile on the kit's active navigation controller (nothing without one, or
    // when that player's profile is already on top).
    static void showProfileForUser(const platform::Ref<VZUser>& user);
    // Nothing when the visible page is the profile of the same player; else a new "Profile" page
    // titled with the player's name.
    [[nodiscard]] static platform::Ref<VZProfileController>
    getProfileControllerForUser(const VZUser& user, platform::NavigationController* nav);
    // The author's profile opened from a post of a thread page: a report from it names the post.
    static void showProfileForPostAuthor(const platform::Ref<VZUser>& author,
                                         const platform::Ref<platform::Object>& post,
                                         const platform::Ref<platform::ViewController>& threadPage);
    // Looks the player up first (the "Failed to Load User" alert when that fails).
    static void showProfileForUserId(const std::string& userId);

    // The navigation controller showProfileForUser pushes on (the dashboard's active one unless set).
    static void setActiveNavigationControllerSource(std::function<platform::NavigationController*()> source);

    // The friends and games lines for the player's totals.
    [[nodiscard]] static std::string friendsLine(bool localPlayer, const std::string& name, unsigned friends);
    [[nodiscard]] static std::string gamesLine(bool localPlayer, const std::string& name, unsigned games);

    platform::Ref<VZPaginatedSeriesHeader> friendsInfo, gamesInfo;
    // The forum post a report names, when opened from a post.
    platform::Ref<platform::Object> reportUserForumPost;
    platform::Ref<platform::ViewController> forumThreadView;

    platform::Ref<platform::Label> friendsSubtextLabel, gamesSubtextLabel;
    platform::Ref<platform::View> actionPanelView;
    platform::Ref<VZDefaultButton> toggleFriendButton, instantMessageButton, flagButton;
    platform::Ref<platform::Button> friendsButton, gamesButton;

    bool canReceiveCallbacksNow() override { return true; }
    // The banner.
    [[nodiscard]] bool isBannerAvailableNow() override { return true; }
    [[nodiscard]] std::string bannerCellControllerName() override { return "PlayerBanner"; }
    [[nodiscard]] platform::Ref<platform::Object> getBannerResource() override;
    void onBannerClicked() override {}
    bool bannerProfilePictureTouched() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Button actions.
    void onToggleFollowing();
    void onInstantMessage();
    void onFlag();
    void onFriendsClicked();
    void onGamesClicked();

    // Replies.
    void _profileDownloadSucceeded(platform::Ref<VZPaginatedSeries> sections);
    void _profileDownloadFailed();
    void onFollowChangedState();
    void onFollowFailedChangingState();
    void _conversationStarted(platform::Ref<VZPaginatedSeries> page);
    void _conversationError();
    void _updateFriendButtonState(bool followed);
    // The friends and games rows take taps only while their counts are above 0.
    void _updateListRows();

    [[nodiscard]] VZUser* contextUser() const;

private:
    static void showProfileForPaginatedSeries(platform::Ref<VZPaginatedSeries> series);
    static void failedToLoadUser();
};

namespace vz::compete
{
void registerProfilePage();
} // namespace vz::compete
