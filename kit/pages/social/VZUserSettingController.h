#pragma once
// The player's account settings as the kit's server sends them: on/off switches and rows that open
// further pages, with the kit's reactions to a switched setting and the logout sheet.
//
// A switch change goes to the server at once; the kit reacts to it (distance unit, location,
// presence, the login pages of the networks and of account retrieval) only once the server has
// saved it, and a refused change puts the switch back without any reaction. A row opens only a
// page, and runs only an action, that the settings allow.

#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"

#include <cstdint>
#include <string>

class VZUserSettingController;

// The kit's reactions to a setting the server saved.
class VZUserSettingDelegate
{
public:
    VZUserSettingDelegate() = delete;
    // Login pages open on the dashboard's active navigation, else on fallback.
    static void settingValueToggled(const VZUserSetting& setting, bool value,
                                    platform::NavigationController* fallback = nullptr);
};

// Cell "UserSetting": one switch setting.
class VZUserSettingCell : public VZTableCellHelper, public VZCallbackable
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    bool canReceiveCallbacksNow() override { return true; }
    void switchToggled();

    platform::Ref<platform::Label> name;
    platform::Ref<platform::Switch> booleanSwitch;

    [[nodiscard]] const char* className() const override { return "VZUserSettingCell"; }

private:
    void onSubmitSuccess(platform::Ref<platform::Object> reply, platform::Ref<platform::Object> toggled);
    void onSubmitFailure(platform::Ref<platform::Object> reply, platform::Ref<platform::Object> toggled);
    void showSetting(const VZUserSetting& setting);
};

// Cell "UserSettingAction": a row that opens a page; its tag 1 label shows the row's title.
class VZUserSettingActionCell : public VZTableCellHelper, public VZCallbackable
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    bool canReceiveCallbacksNow() override { return true; }
    [[nodiscard]] const char* className() const override { return "VZUserSettingActionCell"; }
};

class VZUserSettingController : public VZTableSequenceControllerHelper
{
public:
    static constexpr const char* kLogoutTitle = "Logging out will disable all Dedir features.  Are you sure?";

    VZUserSettingController();
    ~VZUserSettingController() override;

    // The pages and actions a settings row may name (registered with the kit's services).
    static void registerAllowedScreens();

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    std::string getNoDataFoundMessage() override { return "There are no settings available right now"; }
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    void _onDataLoaded(const platform::Ref<VZPaginatedSeries>& series, bool isIncremental) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;

    // Takes the item of that setting name out of the section's page (and its expanded flag).
    static void removeSettingNamed(const std::string& name, VZTableSectionDescription& section);

    // The logout sheet in the kit's top-level view.
    void logout();
    void _logoutNow();
    [[nodiscard]] platform::ActionSheet* logoutSheet() const { return m_logoutSheet.get(); }

private:
    void releaseLogoutSheet();
    platform::Ref<platform::ActionSheet> m_logoutSheet;
    std::uint64_t m_orientationToken = 0;
};
