#pragma once
// Two pages reached from the settings: the developer newsletter subscription, and location sharing
// (a page another page hosts). The location page reloads its host once a location was found, or
// after at most 15 more checks a second apart; every use of the switch has its own checks.

#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

#include <optional>
#include <string>

class VZNewsLetterController : public VZViewController, public VZCallbackable, public platform::AlertDelegate
{
public:
    ~VZNewsLetterController() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool canReceiveCallbacksNow() override { return true; }
    void clickedButtonAtIndex(platform::AlertBase& alert, int index) override;

    // The switch's action.
    void subscriptionChanged();
    void setSubscriptionState(bool subscribed);
    [[nodiscard]] bool securingAccount() const { return m_securingAccount; }
    [[nodiscard]] platform::ActionSheet* retrievalSheet() const { return m_sheet.get(); }

    platform::Ref<platform::Label> summaryLabel, descriptionLabel;
    platform::Ref<platform::Switch> subscriptionSwitch;

private:
    void doServerAction();
    void onRetrievedSetting(platform::Ref<platform::Object> reply);
    void onServerDone();
    [[nodiscard]] std::optional<std::string> applicationId() const;

    platform::Ref<platform::ActionSheet> m_sheet;
    bool m_securingAccount = false;
};

// What hosts the location page.
class VZShareLocationHost
{
public:
    virtual ~VZShareLocationHost() = default;
    virtual void showLoadingScreen() = 0;
    virtual void userSharedLocation() = 0;
};

class VZShareLocationController : public VZViewController, public VZCallbackable
{
public:
    static constexpr double kFirstCheck = 3.0;
    static constexpr double kCheckInterval = 1.0;
    static constexpr int kMoreChecks = 15;

    ~VZShareLocationController() override;
    void loadView() override;
    bool canReceiveCallbacksNow() override { return true; }

    // The switch's action.
    void shareLocationChanged();
    void _reloadHostingView();
    void setDelegate(VZShareLocationHost* host) { m_delegate = host; }
    [[nodiscard]] int checksLeft() const { return m_checksLeft; }
    [[nodiscard]] bool isWaiting() const { return bool(m_timer); }

    platform::Ref<platform::Label> descriptionLabel;
    platform::Ref<platform::Switch> shareLocationSwitch;

private:
    void schedule(double seconds);
    VZShareLocationHost* m_delegate = nullptr; // not retained: the hosting page
    platform::Ref<platform::Timer> m_timer;
    int m_checksLeft = kMoreChecks;
};
