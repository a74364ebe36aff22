#include "kit/pages/social/VZUserSettingController.h"

#include "kit/core/VZPresenceService.h"
#include "kit/core/VZSession.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumericText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using platform::Ref;

namespace
{

// The setting a switch change was sent for, the value sent and the page that showed it (kept until
// the reply, so that its loading screen can go).
class ToggledSetting : public platform::Object
{
public:
    Ref<VZUserSetting> setting;
    bool value = false;
    Ref<VZTableControllerHelper> owner;
};

bool isBool(const VZUserSetting& s)
{
    return s.valueType == "bool";
}

platform::NavigationController* activeNavigation(platform::NavigationController* fallback)
{
    if (platform::NavigationController* nav = VZDashboard::getActiveNavigationController())
        return nav;
    return fallback;
}

// Pushes a credential page by name with addingAdditionalCredential YES.
void pushCredentialPage(const char* name, platform::NavigationController* nav)
{
    Ref<platform::ViewController> page = VZControllerLoader::load(name, nullptr);
    if (!page || !nav)
    {
        platform::log(std::string("VZUserSettingDelegate: cannot open \"") + name + "\"");
        return;
    }
    if (auto* login = dynamic_cast<VZCredentialLoginPage*>(page.get()))
        login->setAddingAdditionalCredential(true);
    nav->pushViewController(page, true);
}

} // namespace

// ---------------------------------------------------------------- reactions

void VZUserSettingDelegate::settingValueToggled(const VZUserSetting& setting, bool value,
                                                platform::NavigationController* fallback)
{
    const std::string& key = setting.key;
    platform::NavigationController* nav = activeNavigation(fallback);
    if (key == "location")
    {
        if (value)
        {
            VadoZidor::setUserDistanceUnit(0);
            VadoZidor::startLocationManagerIfAllowed();
        }
        else
        {
            VadoZidor::setUserDistanceUnit(1);
            VadoZidor::setUserLocation(nullptr);
        }
    }
    else if (key == "facebookstream")
    {
        if (value && !VadoZidor::loggedInUserHasSnclientCredential())
            pushCredentialPage("FacebookAccountLogin", nav);
    }
    else if (key == "twitterstream")
    {
        if (value && !VadoZidor::loggedInUserHasTwitterCredential())
            pushCredentialPage("TwitterAccountLogin", nav);
    }
    else if (key == "presence")
    {
        if (auto presence = VZPresenceService::sharedInstance())
        {
            if (value)
                presence->connect();
            else
                presence->disconnect();
        }
    }
    else if (key == "newsletter_open_dedir")
    {
        if (value && !VadoZidor::loggedInUserHasHttpBasicCredential())
        {
            pushCredentialPage("HttpCredentialsCreate", nav);
            platform::AlertView::alertWithTitle(
                "Enable Account Retrieval",
                "In order to subscribe, you must first enable account retrieval with an email address and "
                "password.",
                nullptr, "OK", {})
                ->show();
        }
    }
}

// ---------------------------------------------------------------- switch row

void VZUserSettingCell::initVZTableCellHelper(const std::string& cellName)
{
    VZTableCellHelper::initVZTableCellHelper(cellName);
    setFrame({0, 0, 320, 44});
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    name = platform::Label::labelWithFrame({10, 11, 200, 22});
    name->setBackgroundColor(platform::Color::clearColor());
    booleanSwitch =
        platform::Switch::switchWithFrame({320 - 10 - platform::Switch::kSize.width, 8,
                                           platform::Switch::kSize.width, platform::Switch::kSize.height});
    booleanSwitch->addTarget(
        this, [this](platform::Control&, platform::Event*) { switchToggled(); },
        platform::ControlEventValueChanged);
    // The switch keeps to the row's right edge whatever width the table gives the row.
    booleanSwitch->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    contentView()->addSubview(name.get());
    contentView()->addSubview(booleanSwitch.get());
}

void VZUserSettingCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto* setting = dynamic_cast<VZUserSetting*>(resource.get());
    if (!setting)
        return;
    if (name)
        name->setText(setting->name);
    // The newsletter needs an e-mail credential: without one it reads as off.
    if (setting->key == "newsletter_open_dedir" && setting->value == "1" &&
        !VadoZidor::loggedInUserHasHttpBasicCredential())
        setting->value = "0";
    showSetting(*setting);
}

void VZUserSettingCell::showSetting(const VZUserSetting& setting)
{
    if (!booleanSwitch)
        return;
    if (isBool(setting))
    {
        booleanSwitch->setOn(platform::boolValue(setting.value));
        booleanSwitch->setEnabled(true);
    }
    else
    {
        booleanSwitch->setOn(false);
        booleanSwitch->setEnabled(false);
    }
}

void VZUserSettingCell::switchToggled()
{
    auto setting = platform::ref_cast<VZUserSetting>(resource());
    if (!setting || !booleanSwitch)
        return;
    auto toggled = platform::make<ToggledSetting>();
    toggled->setting = setting;
    toggled->value = booleanSwitch->isOn();
    toggled->owner = Ref<VZTableControllerHelper>(owningTable());
    if (toggled->owner)
        toggled->owner->showLoadingScreen();
    (void)VZUserSettingService::setUserSettingWithId(
        setting->resourceId(), toggled->value, VZDelegate(this, &VZUserSettingCell::onSubmitSuccess, toggled),
        VZDelegate(this, &VZUserSettingCell::onSubmitFailure, toggled));
}

void VZUserSettingCell::onSubmitSuccess(Ref<platform::Object>, Ref<platform::Object> user)
{
    auto* toggled = dynamic_cast<ToggledSetting*>(user.get());
    if (!toggled || !toggled->setting)
        return;
    if (toggled->owner)
        toggled->owner->hideLoadingScreen();
    if (isBool(*toggled->setting))
        toggled->setting->value = toggled->value ? "1" : "0";
    VZUserSettingDelegate::settingValueToggled(
        *toggled->setting, toggled->value, toggled->owner ? toggled->owner->navigationController() : nullptr);
}

void VZUserSettingCell::onSubmitFailure(Ref<platform::Object>, Ref<platform::Object> user)
{
    auto* toggled = dynamic_cast<ToggledSetting*>(user.get());
    if (!toggled || !toggled->setting)
        return;
    if (toggled->owner)
        toggled->owner->hideLoadingScreen();
    // The row may show another setting by now; the stored value of this one never changed.
    if (resource().get() == toggled->setting.get())
        showSetting(*toggled->setting);
    platform::AlertView::alertWithTitle(
        "Oops! There was a problem",
        "Something went wrong and we weren't able to save your change. Please "
        "try again later.",
        nullptr, "OK", {})
        ->show();
    setNeedsLayout();
}

// ---------------------------------------------------------------- action row

void VZUserSettingActionCell::initVZTableCellHelper(const std::string& cellName)
{
    VZTableCellHelper::initVZTableCellHelper(cellName);
    setFrame({0, 0, 320, 44});
    auto title = platform::Label::labelWithFrame({10, 11, 280, 22});
    title->setTag(1);
    title->setBackgroundColor(platform::Color::clearColor());
    // It ends where the row's content ends, before the disclosure arrow.
    title->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    contentView()->addSubview(title.get());
    setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
}

void VZUserSettingActionCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto* row = dynamic_cast<VZUserSettingPushController*>(resource.get());
    if (!row)
        return;
    if (auto* title = dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(contentView(), 1)))
        title->setText(row->settingTitle);
}

// ---------------------------------------------------------------- list

VZUserSettingController::VZUserSettingController()
    : VZTableSequenceControllerHelper(platform::TableViewStyle::Grouped)
{
    setTitle("Settings");
}

VZUserSettingController::~VZUserSettingController()
{
    releaseLogoutSheet();
    if (m_orientationToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_orientationToken);
}

void VZUserSettingController::registerAllowedScreens()
{
    // The pages a settings row may open, and the only actions it may run on them.
    for (const char* screen :
         {"NewsLetter", "ShareLocation", "RemoveDeviceFromAccount", "FacebookAccountLogin",
          "TwitterAccountLogin", "HttpCredentialsCreate", "VadoZidorAccountLogin"})
        VZUserSettingPushController::registerScreen(screen);
    VZUserSettingPushController::registerScreen("RemoveCredential");
}

Ref<VZService> VZUserSettingController::getService()
{
    return VZUserSettingService::sharedInstance();
}

void VZUserSettingController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUserSetting::resourceClassRecord(), "UserSetting");
    map.addResource(VZUserSettingPushController::resourceClassRecord(), "UserSettingAction");
}

void VZUserSettingController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    (void)VZUserSettingService::getIndexOnSuccess(onSuccess, onFailure);
}

void VZUserSettingController::removeSettingNamed(const std::string& settingName,
                                                 VZTableSectionDescription& section)
{
    if (!section.page)
        return;
    section.matchupExpandedViews();
    VZObjectList objects = section.page->objects();
    for (std::size_t i = 0; i < objects.size();)
    {
        auto* setting = dynamic_cast<VZUserSetting*>(objects[i].get());
        if (setting && setting->name == settingName)
        {
            objects.erase(objects.begin() + std::ptrdiff_t(i));
            if (i < section.expandedViews.size())
                section.expandedViews.eraseAt(i);
            continue;
        }
        ++i;
    }
    auto header = section.page->header();
    section.page->setObjects(std::move(objects));
    section.page->setHeader(header);
}

void VZUserSettingController::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool isIncremental)
{
    if (series)
        for (const auto& o : *series)
            if (auto* section = dynamic_cast<VZTableSectionDescription*>(o.get()))
            {
                if (section->title == "Twitter Permissions")
                    removeSettingNamed("Stream Integration", *section);
                else if (section->title == "Facebook Permissions")
                    removeSettingNamed("News Feed Integration", *section);
            }
    VZTableSequenceControllerHelper::_onDataLoaded(series, isIncremental);
}

void VZUserSettingController::onCellWasClicked(const Ref<platform::Object>& resource,
                                               const platform::IndexPath&)
{
    auto* row = dynamic_cast<VZUserSettingPushController*>(resource.get());
    if (!row)
        return;
    auto page = platform::ref_cast<platform::ViewController>(row->getController());
    if (!page)
        return;
    if (auto* login = dynamic_cast<VZCredentialLoginPage*>(page.get()))
    {
        if (row->controllerName == "VadoZidorAccountLogin")
            login->setHideIntroFlowSpacer(true);
        else
            login->setAddingAdditionalCredential(true);
    }
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

void VZUserSettingController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Logout", platform::BarButtonItemStyle::Plain, [this](platform::BarButtonItem&) { logout(); }));
}

void VZUserSettingController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    if (!m_orientationToken)
        m_orientationToken = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(VZNSNotificationDashboardOrientationChanged), nullptr,
            [this](const platform::Notification&)
            {
                // A rotation takes the sheet away as if cancelled.
                if (m_logoutSheet && m_logoutSheet->isVisible())
                    m_logoutSheet->dismissWithClickedButtonIndex(m_logoutSheet->cancelButtonIndex(), false);
                releaseLogoutSheet();
            });
}

void VZUserSettingController::viewWillDisappear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillDisappear(animated);
    if (m_orientationToken)
    {
        platform::NotificationCenter::defaultCenter().removeObserver(m_orientationToken);
        m_orientationToken = 0;
    }
}

void VZUserSettingController::logout()
{
    releaseLogoutSheet();
    m_logoutSheet = platform::ActionSheet::sheetWithTitle(kLogoutTitle, this, "Cancel", "Logout", {});
    platform::View* in = VZDashboard::getTopLevelView();
    if (!in)
        in =
            view()->window() ? static_cast<platform::View*>(view()->window()) : platform::Window::keyWindow();
    m_logoutSheet->showInView(in);
}

void VZUserSettingController::releaseLogoutSheet()
{
    if (!m_logoutSheet)
        return;
    m_logoutSheet->setDelegate(nullptr);
    m_logoutSheet = nullptr;
}

void VZUserSettingController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (m_logoutSheet && &alert == m_logoutSheet.get())
    {
        const bool logOut = index == m_logoutSheet->destructiveButtonIndex();
        releaseLogoutSheet();
        if (logOut)
            _logoutNow();
        return;
    }
    VZTableSequenceControllerHelper::clickedButtonAtIndex(alert, index);
}

void VZUserSettingController::_logoutNow()
{
    if (auto session = platform::ref_cast<VZSession>(VadoZidor::session()))
        session->logoutUser();
    VadoZidor::dismissDashboard();
}
