#pragma once
// The game's profile page, the root of the dashboard's game tab: a panel of large buttons, one per
// feature the game has (leaderboards, achievements, challenges, forums, fan club, who's playing),
// with the challenge and announcement badges of the player's own game, and the featured-game banner
// above it. Offline it greys out what needs the server. Each button pushes its feature's page.
//
// The buttons are the page's own when no interface file connects them: titled, in the grid's
// backgrounds. In the long-button layout (a game with none of leaderboards, achievements and
// challenges) the long buttons stay usable offline, as the grid's fan club, forums and who's
// playing buttons do not: offline the long layout greys out the same features as the grid.

#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZButtonPanel.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZTabBar.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"

#include <optional>
#include <string>

class VZGameProfilePageInfo;
class VZPaginatedSeries;
class VZUser;

class VZGameProfileController : public VZViewController,
                                public VZBannerProvider,
                                public VZCallbackable,
                                public VZOnlineStatusFollower
{
public:
    enum Feature : unsigned
    {
        Leaderboards = 1,
        Achievements = 2,
        Challenges = 4,
        Forums = 8,
        FanClub = 16,
        WhosPlaying = 32,
    };

    ~VZGameProfileController() override;

    // --- opening ---
    static platform::Ref<VZGameProfileController>
    showGameProfileWithClientApplicationId(const std::optional<std::string>& gameId, VZUser* compareToUser);
    static platform::Ref<VZGameProfileController>
    showGameProfileWithClientApplicationId(const std::optional<std::string>& gameId)
    {
        return showGameProfileWithClientApplicationId(gameId, nullptr);
    }
    static platform::Ref<VZGameProfileController> showGameProfileWithLocalApplication();
    // Prepares a feature page for a game (the dashboard launch uses it too).
    static void setPushControllerData(platform::ViewController& page, VZGameProfilePageInfo* info);

    // --- the page ---
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setOwningTabBarItem(VZTabBarItem* item) override;
    void setOnlineStatus(bool online) override;
    bool canReceiveCallbacksNow() override { return true; }
    void refreshView() { _refreshView(); }

    void pressedLeaderboards() { (void)pushControllerByName("Leaderboard"); }
    void pressedAchievements();
    void pressedChallenges() { (void)pushControllerByName("ChallengeList"); }
    void pressedDiscussions();
    void pressedFanClub() { (void)pushControllerByName("FanClub"); }
    void pressedWhosPlaying() { (void)pushControllerByName("WhosPlaying"); }
    void pressedEnableVadoZidor();
    platform::Ref<platform::ViewController> pushControllerByName(const std::string& name);
    void pushController(const platform::Ref<platform::ViewController>& page);

    // --- banner ---
    bool isBannerAvailableNow() override;
    std::string bannerCellControllerName() override { return "FeaturedGame"; }

    // --- service replies ---
    void _downloadedGameProfile(platform::Ref<VZPaginatedSeries> page);
    void _failedDownloadingGameProfile();
    void _switchToOnlineMode();
    void _stayInOfflineMode();
    void _approvedNothing() {}
    void _deniedHideLoading() { hideLoadingScreen(); }

    // (width, height) of each button for a layout of that many buttons, by screen and orientation.
    [[nodiscard]] static platform::Size _buttonSizeForMaxButtons(int maxButtons);
    // The feature flags of a refresh.
    [[nodiscard]] unsigned featureFlags() const;
    // Whether the process has shown the forums warning.
    [[nodiscard]] static bool forumWarningShown();
    // Forgets that it was shown (tests).
    static void resetForumWarning();

    void setClientApplicationId(std::optional<std::string> id) { m_clientApplicationId = std::move(id); }
    [[nodiscard]] const std::optional<std::string>& clientApplicationId() const
    {
        return m_clientApplicationId;
    }
    [[nodiscard]] VZGameProfilePageInfo* gameProfileInfo() const { return m_gameProfileInfo.get(); }
    void setGameProfileInfo(platform::Ref<VZGameProfilePageInfo> info)
    {
        m_gameProfileInfo = std::move(info);
    }
    [[nodiscard]] bool wasOfflineLastRefresh() const { return m_wasOfflineLastRefresh; }
    [[nodiscard]] bool usingLongButtons() const { return m_usingLongButtons; }
    [[nodiscard]] VZButtonPanel* buttonPanel() const { return m_buttonPanel.get(); }

    // The buttons (outlets of an interface file, else the page's own).
    platform::Ref<platform::Button> leaderboardsButton, achievementsButton, discussionsButton,
        whosPlayingButton;
    platform::Ref<VZBadgeButton> challengesButton, fanClubButton;
    platform::Ref<platform::Button> discussionsLongButton, whosPlayingLongButton;
    platform::Ref<VZBadgeButton> fanClubLongButton;

private:
    void _downloadGameProfileInfo();
    void _refreshView();
    void makeMissingButtons();
    bool isOwnGame() const;
    void unviewedChallengesChanged(const platform::Notification& n);
    void unreadAnnouncementsChanged(const platform::Notification& n);

    platform::Ref<VZButtonPanel> m_buttonPanel;
    std::optional<std::string> m_clientApplicationId;
    platform::Ref<VZGameProfilePageInfo> m_gameProfileInfo;
    bool m_wasOfflineLastRefresh = false;
    bool m_usingLongButtons = false;
    bool m_observingBadges = false;
};
