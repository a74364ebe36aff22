#pragma once
// The pages around the player and the game that the dashboard opens by name: the player's own tab
// (friends, messages, settings, help and games, with the pending-friend and inbox badges) and the
// three server-rendered pages (an application's description, the developer's featured games and
// the help page).

#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZViewController.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"

#include <optional>
#include <string>

class VZDuDodozController : public VZViewController, public VZBannerProvider
{
public:
    ~VZDuDodozController() override;
    void loadView() override;
    void awakeFromNib();

    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    platform::Ref<platform::Object> getBannerResource() override;
    void onBannerClicked() override;

    void onMyFriends() { push("Friends"); }
    void onMessageCenter() { push("InboxTopLevel"); }
    void onSettings() { push("UserSetting"); }
    void onHelp() { push("Help"); }
    void onMyGames();

    [[nodiscard]] VZBadgeView* friendsBadge() const { return m_friendsBadge.get(); }
    [[nodiscard]] VZBadgeView* inboxBadge() const { return m_inboxBadge.get(); }

private:
    platform::Ref<platform::ViewController> push(const std::string& name);
    void _pendingFriendsChanged(const platform::Notification& n);
    void _inboxCountChanged(const platform::Notification& n);
    void updateTabBadge();

    platform::Ref<VZBadgeView> m_friendsBadge, m_inboxBadge;
    bool m_awake = false;
};

class VZApplicationDescriptionController : public VZWebViewController, public VZCustomLoader
{
public:
    // The page of that application (not pushed).
    static platform::Ref<VZApplicationDescriptionController>
    applicationDescriptionForId(const std::string& resourceId,
                                const std::optional<std::string>& appBannerPlacement);
    // "applicationId" and "appBannerPlacement" (pages that open it by name).
    void customLoader(const platform::Dictionary& params) override;

    std::string getAction() override;
    std::optional<OAuthURLRequestParameter::List> getParameters() override;
    std::string getTitle() override { return "Info"; }
    std::string notificationString() override { return "Downloaded Application Description"; }

    std::string resourceId;
    std::optional<std::string> appBannerPlacement;
};

class VZFeaturedGamesController : public VZWebViewController
{
public:
    std::string getAction() override { return "featured_apps_by_dev.iphone"; }
    // Always the game's own id, whatever game the page is shown for.
    std::optional<OAuthURLRequestParameter::List> getParameters() override;
    std::string getTitle() override { return "Featured Games"; }
};

class VZHelpController : public VZWebViewController
{
public:
    std::string getAction() override { return "help.iphone"; }
    std::string getTitle() override { return "Help"; }
};
