/*
 * Runs two settings pages, each built around one switch. The newsletter page reads the
 * subscription from the server when it appears, except on the return from the page that adds an
 * e-mail and password, where a flag makes it complete the subscription the player had asked for.
 * The location page stores the choice through VadoZidor and, when sharing is turned on, rearms a
 * one-shot timer until it hands control back to its host. The sheet and the timer both refer back
 * to their page, so each destructor cuts that tie.
 */
#include "kit/pages/social/VZSettingsSubpages.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/ui/NavigationController.h"

using platform::Ref;

namespace
{

Ref<platform::Label> wrapped(platform::Rect frame, float size, bool bold)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(bold ? platform::Font::boldSystemFontOfSize(size) : platform::Font::systemFontOfSize(size));
    // Zero means no line limit, so the text wraps within the frame's width instead of stopping
    // after one line.
    l->setNumberOfLines(0);
    l->setLineBreakMode(platform::LineBreakMode::WordWrap);
    l->setBackgroundColor(platform::Color::clearColor());
    return l;
}

} // namespace

// ---------------------------------------------------------------- newsletter

VZNewsLetterController::~VZNewsLetterController()
{
    if (m_sheet)
        m_sheet->setDelegate(nullptr);
}

void VZNewsLetterController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 416});
    summaryLabel = wrapped({20, 20, 280, 26}, 18, true);
    descriptionLabel = wrapped({20, 52, 280, 90}, 14, false);
    subscriptionSwitch = platform::Switch::switchWithFrame({20, 152, 94, 27});
    subscriptionSwitch->addTarget(
        this, [this](platform::Control&, platform::Event*) { subscriptionChanged(); },
        platform::ControlEventValueChanged);
    v->addSubview(summaryLabel.get());
    v->addSubview(descriptionLabel.get());
    v->addSubview(subscriptionSwitch.get());
    setView(v);
}

void VZNewsLetterController::viewWillAppear(bool animated)
{
    (void)view();
    VZViewController::viewWillAppear(animated);
    if (vz::ui::isInLandscapeMode())
        return;
    summaryLabel->setText("Subscribe to new updates!");
    std::string text =
        "Subscribe to email updates from the developer of %@.  Don't worry, your email address "
        "is stored securely and won't be shared with any third parties.";
    // The placeholder is part of the literal above, so the search succeeds; without an application
    // name it is replaced by nothing.
    text.replace(text.find("%@"), 2, VadoZidor::applicationDisplayName().value_or(""));
    descriptionLabel->setText(text);
}

void VZNewsLetterController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    // When the flag is set, the player is back from the credential page: with a credential the
    // subscription is sent, and after backing out nothing is. Clearing the flag at the end makes
    // the next appearance read from the server again.
    if (!m_securingAccount)
    {
        showLoadingScreen();
        doServerAction();
    }
    else if (VadoZidor::loggedInUserHasHttpBasicCredential())
        setSubscriptionState(true);
    m_securingAccount = false;
}

// Gives no id when the page is outside a framed navigation controller, or when that has no current
// game or one with an empty id.
std::optional<std::string> VZNewsLetterController::applicationId() const
{
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        if (VZGameProfilePageInfo* game = framed->currentGameContext(); game && !game->resourceId().empty())
            return game->resourceId();
    return std::nullopt;
}

void VZNewsLetterController::doServerAction()
{
    (void)VZUserSettingService::getSubscribingToDeveloperNewsLetter(
        applicationId(), VZDelegate(this, &VZNewsLetterController::onRetrievedSetting),
        VZDelegate(this, &VZNewsLetterController::onServerDone));
}

void VZNewsLetterController::onRetrievedSetting(Ref<platform::Object> reply)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(reply.get());
    // The reply's item count is the answer: 0 items, or a reply of another type, turns the switch
    // off, and 1 or more turn it on.
    subscriptionSwitch->setOn(series && series->count() > 0);
    hideLoadingScreen();
}

// Ends a failed read as well as both outcomes of a save.
void VZNewsLetterController::onServerDone()
{
    hideLoadingScreen();
}

void VZNewsLetterController::subscriptionChanged()
{
    // Only turning the switch on needs the e-mail credential. The switch goes back off while the
    // sheet asks, and viewDidAppear turns it on once the credential exists.
    if (subscriptionSwitch->isOn() && !VadoZidor::loggedInUserHasHttpBasicCredential())
    {
        subscriptionSwitch->setOn(false);
        if (m_sheet)
            m_sheet->setDelegate(nullptr);
        m_sheet = platform::ActionSheet::sheetWithTitle(
            "To subscribe you must first enable account retrieval with an e-mail and password.", this,
            "Cancel", "Enable Account Retrieval", {});
        m_sheet->showInView(view());
        return;
    }
    setSubscriptionState(subscriptionSwitch->isOn());
}

void VZNewsLetterController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (&alert != m_sheet.get())
        return;
    // The index must be compared before the sheet is released below.
    const bool secure = index == m_sheet->destructiveButtonIndex();
    m_sheet->setDelegate(nullptr);
    m_sheet = nullptr;
    // Set before the push, because viewDidAppear reads it when the player returns.
    m_securingAccount = secure;
    if (!secure)
        return;
    Ref<platform::ViewController> page = VZControllerLoader::load("HttpCredentialsCreate", nullptr);
    if (auto* login = dynamic_cast<VZCredentialLoginPage*>(page.get()))
        login->setAddingAdditionalCredential(true);
    if (page && navigationController())
        navigationController()->pushViewController(page, true);
}

void VZNewsLetterController::setSubscriptionState(bool subscribed)
{
    showLoadingScreen();
    // Needed on the return from the credential page, where the switch is still off from
    // subscriptionChanged.
    subscriptionSwitch->setOn(subscribed);
    (void)VZUserSettingService::setSubscribeToDeveloperNewsLetter(
        subscribed, applicationId(), VZDelegate(this, &VZNewsLetterController::onServerDone),
        VZDelegate(this, &VZNewsLetterController::onServerDone));
}

// ---------------------------------------------------------------- location

VZShareLocationController::~VZShareLocationController()
{
    if (m_timer)
        m_timer->invalidate();
}

void VZShareLocationController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 416});
    descriptionLabel = wrapped({20, 20, 280, 80}, 14, false);
    shareLocationSwitch = platform::Switch::switchWithFrame({20, 110, 94, 27});
    // Any unit other than 1 shows as on; the switch itself writes 0 for on and 1 for off.
    shareLocationSwitch->setOn(VadoZidor::userDistanceUnit() != 1);
    shareLocationSwitch->addTarget(
        this, [this](platform::Control&, platform::Event*) { shareLocationChanged(); },
        platform::ControlEventValueChanged);
    v->addSubview(descriptionLabel.get());
    v->addSubview(shareLocationSwitch.get());
    setView(v);
}

void VZShareLocationController::schedule(double seconds)
{
    // Keeps at most one check pending.
    if (m_timer)
        m_timer->invalidate();
    // The page stops the timer when it goes, so the timer need not keep it.
    m_timer =
        platform::Timer::scheduledTimer(seconds, false, [this](platform::Timer&) { _reloadHostingView(); });
}

void VZShareLocationController::shareLocationChanged()
{
    if (m_delegate)
        m_delegate->showLoadingScreen();
    if (m_timer)
    {
        m_timer->invalidate();
        m_timer = nullptr;
    }
    if (shareLocationSwitch->isOn())
    {
        VadoZidor::setUserDistanceUnit(0);
        VadoZidor::startLocationManagerIfAllowed();
        // Each use has its own checks.
        m_checksLeft = kMoreChecks;
        schedule(kFirstCheck);
    }
    else
    {
        VadoZidor::setUserDistanceUnit(1);
        VadoZidor::setUserLocation(nullptr);
    }
}

void VZShareLocationController::_reloadHostingView()
{
    m_timer = nullptr;
    // Waiting goes on only while the unit is still 0. With 15 checks left, the call at 3 seconds
    // leaves 14, the one at 17 seconds leaves 0, and the one at 18 seconds reaches the host. A
    // changed unit ends the wait at the next check.
    if (VadoZidor::userDistanceUnit() == 0 && m_checksLeft > 0)
    {
        --m_checksLeft;
        schedule(kCheckInterval);
        return;
    }
    if (m_delegate)
        m_delegate->userSharedLocation();
}
