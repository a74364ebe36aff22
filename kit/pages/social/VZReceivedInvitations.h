#pragma once
// The invitations other players sent: the list (opened from the inbox), its row cell, the service
// page that shows one invitation with its "ignoreInvite" action, and the overlay notice that shows
// one invitation over the game. Main thread.

#include "kit/services/VZInviteService.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "kit/ui/VZWebViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

class VZInvitationsController : public VZTableSequenceControllerHelper
{
public:
    void viewDidLoad() override;
    // Reloads from the server first once an invitation was ignored from its page.
    void viewWillAppear(bool animated) override;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowEditing() override { return true; }
    std::string getNoDataFoundMessage() override
    {
        return "You have no unviewed game invitations at this time.";
    }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    // Lowers the kit's unread invitation count by the page's unviewed invitations (never below 0).
    void onResourcesDownloaded(const platform::Ref<VZPaginatedSeries>& series) override;
    // Ignores the invitation on the server; when that fails the list reloads, so the row comes back.
    void onResourceWasDeleted(const platform::Ref<platform::Object>& resource) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;

    void notifyInviteIgnored(const std::string& inviteId);
    [[nodiscard]] bool reloadOnWillAppear() const { return m_reloadOnWillAppear; }
    void _toggleEditing();
    void _updateEditButtonState();
    void _ignoreSucceeded() {}
    void _ignoreFailed();

private:
    bool m_reloadOnWillAppear = false;
};

class VZInviteCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    VZPointer<VZImageView> inviteIcon;
    platform::Ref<platform::Label> gameTitle, invitedBy, userMessage;
    platform::Ref<platform::View> freshnessIndicator;
    [[nodiscard]] const char* className() const override { return "VZInviteCell"; }
};

class VZViewInviteController : public VZWebViewController
{
public:
    // The page made by name "ViewInvite" for that invitation; empty when the name makes no such page.
    [[nodiscard]] static platform::Ref<VZViewInviteController>
    viewInviteControllerWithInviteId(const std::string& inviteId);

    std::string getTitle() override { return "Invitation"; }
    std::string getAction() override { return "client_webviews/invites/" + resourceId; }
    std::map<std::string, std::string> getDispatchDictionary() override;
    WebAction webActionForMethod(const std::string& methodName) override;
    // The list below (when it is one) learns of the ignore; the page pops.
    bool _webActionIgnoreInvite(const Arguments& arguments);

    std::string resourceId;
};

class VZInviteNotificationController : public platform::ViewController
{
public:
    static void showInviteNotification(const std::string& text, const platform::Ref<VZUser>& user,
                                       const std::string& headerText);
    void dismiss();
    void loadView() override;
    // The background picture stretches from its middle and fills the view.
    void viewDidLoad() override;

    platform::Ref<platform::Label> headerText, notificationText;
    VZPointer<VZImageView> userIcon;
    platform::Ref<platform::ImageView> bgImage;
};
