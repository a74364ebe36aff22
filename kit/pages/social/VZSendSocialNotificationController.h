#pragma once
// The page that posts a short message about the game to the player's social networks through the
// kit's server: the game's fixed text, a field for the player's own words, and one row per network.
// A linked network can be ticked; an unlinked one opens that network's login page. When the server
// answers 430 because a network needs posting rights, the page runs each such network's
// extended-credential page in turn and sends once more.
//
// The typing limit is checked on the text the change would produce, in UTF-16 units, so a paste
// cannot pass it. A failed post re-enables Send and says so in an alert; the pass through the
// extended-credential pages starts afresh for each post the player sends.

#include "kit/kernel/VZDelegate.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableControllerHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <array>
#include <optional>
#include <string>

class OAuthAPIRequestLoader;
class VZSendSocialNotificationController;

namespace vz::pages
{
// Network types: array slots and the values a notification is sent to.
inline constexpr int kNetworkFacebook = 0;
inline constexpr int kNetworkTwitter = 1;
inline constexpr int kNoNetworkLeft = 2;
// The fixed text's share of the post and the post's whole length, in UTF-16 units.
inline constexpr std::size_t kMaxPrepopulatedCharacters = 100;
inline constexpr std::size_t kMaxPostCharacters = 120;
} // namespace vz::pages

// One network's row: what it shows when the network is linked and when it is not.
class VZSendSocialNotificationCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;

    void setChecked(bool checked);
    void setConnectedToNetwork(bool connected);
    void setNetworkType(int type) { m_networkType = type; }
    [[nodiscard]] bool checked() const { return m_checked; }
    [[nodiscard]] bool connectedToNetwork() const { return m_connectedToNetwork; }
    [[nodiscard]] int networkType() const { return m_networkType; }
    void onResourceChanged(const platform::Ref<platform::Object>&) override {}

    platform::Ref<platform::View> connetedView, notConnetedView;
    platform::Ref<platform::Label> connectToNeworkLabel, postToNetworkLabel;
    platform::Ref<platform::ImageView> connectToNetworkImage, connectedNetworkIcon, sendToNetworkCheckBoxView;

    [[nodiscard]] const char* className() const override { return "VZSendSocialNotificationCell"; }

private:
    bool m_connectedToNetwork = false;
    bool m_checked = false;
    int m_networkType = vz::pages::kNetworkFacebook;
};

// The game's icon and fixed text, and the field for the player's words.
class VZSendSocialNotificationSubmitTextCell : public VZTableCellHelper,
                                               public platform::TextFieldDelegate,
                                               public VZCallbackable
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void awakeFromNib();

    // Asks the server for the named notification image's address and shows that picture; the
    // game's own icon when there is none.
    void setSocialNotificationImageName(const std::string& name);
    void setDefaultImageName(const std::string& name);
    void setIconUrl(const std::string& url);

    bool shouldChangeCharactersInRange(platform::TextField& field, platform::Range range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    bool canReceiveCallbacksNow() override { return true; }

    platform::Ref<VZImageView> gameIcon;
    platform::Ref<platform::Label> prePopulatedText;
    platform::Ref<platform::TextField> message;
    std::size_t maxMessageCharacters = 20;
    VZSendSocialNotificationController* sendSocialNotificationController = nullptr; // not retained

    [[nodiscard]] const char* className() const override { return "VZSendSocialNotificationSubmitTextCell"; }

private:
    void _imageUrlLoaded(platform::Ref<VZPaginatedSeries> series);
    void _imageUrlFailed();
    void _useGameIcon();
};

class VZSendSocialNotificationController : public VZTableControllerHelper, public VZCustomLoader
{
public:
    VZSendSocialNotificationController();
    ~VZSendSocialNotificationController() override;

    // ---- Set-up by the opener, in this order, right after loading the page
    void setPrepopulatedText(const std::optional<std::string>& text,
                             const std::optional<std::string>& originalMessage);
    void setImageType(const std::optional<std::string>& imageType, const std::optional<std::string>& imageId,
                      const std::optional<std::string>& linkedUrl);
    void setImageName(const std::string& imageName, const std::optional<std::string>& linkedUrl);
    void setImageUrl(const std::optional<std::string>& imageUrl,
                     const std::optional<std::string>& defaultImage);
    static void setDismissDashboardWhenSent(bool dismiss);
    [[nodiscard]] static bool dismissDashboardWhenSent();
    void setUseNetwork(int networkType);
    // The dashboard's launch: "text", "message", "imageName" and "linkedUrl", then the dashboard
    // closes once the post is out.
    void customLoader(const platform::Dictionary& params) override;

    // ---- Operations
    // The Send button and the keyboard's Send key.
    void send();
    void dismiss();
    void activateSendButton();
    platform::Ref<VZSendSocialNotificationCell>
    createCell(int type, const std::string& connectText, const std::string& postText,
               const std::string& connectImageName, const std::string& connectedIconName, bool connected);

    // ---- State for the opener and tests
    [[nodiscard]] VZSendSocialNotificationSubmitTextCell* submitTextCell();
    [[nodiscard]] const platform::Ref<VZSocialNotification>& notification() const { return m_notification; }
    [[nodiscard]] platform::BarButtonItem* sendButton();
    [[nodiscard]] int onlyCheckNetwork() const { return m_onlyCheckNetwork; }
    [[nodiscard]] const std::string& prepopulatedText() const { return m_prepopulatedText; }
    // The row of a network type, or nullptr before the rows are built.
    [[nodiscard]] VZSendSocialNotificationCell* networkCell(int type) const;

    // ---- Framework hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    [[nodiscard]] bool autoLoadData() override { return false; }
    [[nodiscard]] bool shouldDisplayEmptyDataSet() override { return false; }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void configureCell(platform::TableViewCell* cell, bool asLeading, bool asTrailing, bool asOdd) override;

private:
    void ensureViewLoaded();
    void _sendSuccess();
    void _sendFailure(OAuthAPIRequestLoader* loader);
    void _sendFailedForGood();
    // True when no network is left that needs posting rights.
    bool _getNextCredential();
    void _extendedCredentialsSuccess();
    void _extendedCredentialsFailure();
    void _extendedCredentialsCancel();
    void _clearNeedingExtendedCredentials();
    void _dropCredentialsPage();
    void _openLogin(int type);
    void _sendNow(bool startsNewPass);

    platform::Ref<VZSendSocialNotificationSubmitTextCell> m_submitTextCell;
    platform::Ref<VZSocialNotification> m_notification;
    platform::Ref<platform::BarButtonItem> m_sendButton;
    platform::Ref<platform::ViewController> m_currentExtendedCredentialsController;
    std::string m_prepopulatedText;
    std::array<bool, 2> m_initChecked{true, true};
    std::array<bool, 2> m_needCredentialsForNetwork{false, false};
    int m_onlyCheckNetwork = -1;
    int m_currentGettingCredentialForNetwork = vz::pages::kNetworkFacebook;
    bool m_viewLoading = false;
};
