#pragma once
// The widget of the account screens that lists the kit accounts used on this device: a small table
// page (owned by the widget) tells the widget's delegate which user was tapped and lets the player
// remove an account from the device after a confirmation. The removal is a signed request.

#include "kit/core/VZUser.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/ui/View.h"

class VZSelectUserWidget;

class VZSelectUserWidgetDelegate
{
public:
    virtual ~VZSelectUserWidgetDelegate() = default;
    virtual void selectUserWidgetDidSelectUser(VZSelectUserWidget& widget, VZUser& user) = 0;
};

class VZSelectUserController : public VZTableSequenceControllerHelper
{
public:
    VZSelectUserController() : VZTableSequenceControllerHelper(platform::TableViewStyle::Plain) {}

    platform::Ref<VZService> getService() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    bool allowPagination() override { return false; }
    bool allowEditing() override;
    bool usePlainTableSectionHeaders() override;
    platform::Ref<platform::View> createPlainTableSectionHeader(std::size_t section) override;
    bool shouldConfirmResourceDeletion() override { return true; }
    std::string getResourceDeletePromptText(const platform::Ref<platform::Object>& user) override;
    std::string getResourceDeleteConfirmText() override { return "Remove"; }
    std::string getResourceDeleteCancelText() override { return "Cancel"; }
    bool canReceiveCallbacksNow() override { return true; }
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& path) override;
    // Asks the service to forget the account on this device: POST "users/remove_from_device.xml"
    // with user_id and udid, signed; the answer is not looked at.
    void onResourceWasDeleted(const platform::Ref<platform::Object>& resource) override;
    void showLoadingScreen() override;
    void hideLoadingScreen() override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;

    // Shows exactly these users, as a complete load, without a request.
    void replaceUsers(const std::vector<platform::Ref<VZUser>>& users);
    [[nodiscard]] platform::View* loadingView() const { return m_loadingView.get(); }
    void setOwner(VZSelectUserWidget* owner) { m_owner = owner; }
    [[nodiscard]] VZSelectUserWidget* owner() const { return m_owner; }

private:
    platform::Ref<platform::View> m_loadingView;
    VZSelectUserWidget* m_owner = nullptr;
};

class VZSelectUserWidget : public platform::View, public VZNibParticipant
{
public:
    ~VZSelectUserWidget() override;
    // Made in code; an interface file's widget gets the same from awakeFromNib.
    [[nodiscard]] static platform::Ref<VZSelectUserWidget> widgetWithFrame(platform::Rect frame);
    void awakeFromNib() override;

    void setEditing(bool editing);
    void setUserResources(const std::vector<platform::Ref<VZUser>>& users);
    void reloadUserList();
    void clickedUser(VZUser& user);

    // Not retained.
    void setDelegate(VZSelectUserWidgetDelegate* delegate) { m_delegate = delegate; }
    [[nodiscard]] VZSelectUserWidgetDelegate* delegate() const { return m_delegate; }
    [[nodiscard]] bool hideHeader() const { return m_hideHeader; }
    void setHideHeader(bool hide) { m_hideHeader = hide; }
    [[nodiscard]] bool disallowEdit() const { return m_disallowEdit; }
    void setDisallowEdit(bool disallow) { m_disallowEdit = disallow; }
    [[nodiscard]] VZSelectUserController* widgetController() const { return m_widgetController.get(); }
    [[nodiscard]] const char* className() const override { return "VZSelectUserWidget"; }

private:
    platform::Ref<VZSelectUserController> m_widgetController;
    VZSelectUserWidgetDelegate* m_delegate = nullptr;
    bool m_hideHeader = false;
    bool m_disallowEdit = false;
};
