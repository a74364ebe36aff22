/*
 * Both pages show a warning, submit a form with hidden parameters, and bring the local state into
 * line in onFormSubmitted. They differ in the sheet shown to a player without an e-mail
 * credential: on the credential page it follows the submit button and its Continue sends the form,
 * while on the device page it comes up as the page appears and its Continue only closes it.
 * setupForFacebook or setupForTwitter has to run before the credential page appears, since the
 * warnings and the request use what they store.
 */
#include "kit/pages/social/VZAccountRemovalPages.h"

#include "kit/core/VZSession.h"
#include "kit/core/VadoZidor.h"
#include "kit/facebook/SNSession.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using platform::Ref;

namespace
{

// Puts the name in place of the first "%@" only and returns a format without one unchanged:
// "disconnect %@ from" with "twitter" gives "disconnect twitter from".
std::string withName(const std::string& format, const std::string& name)
{
    std::string out = format;
    const auto at = out.find("%@");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

Ref<platform::Label> wrappedLabel(platform::Rect frame, float size)
{
    auto l = platform::Label::labelWithFrame(frame);
    // Zero lines means no limit, so the long warnings wrap instead of being cut to one line.
    l->setNumberOfLines(0);
    l->setLineBreakMode(platform::LineBreakMode::WordWrap);
    l->setBackgroundColor(platform::Color::clearColor());
    // On the pages' grey backdrop: white and bold over a dark shadow (so that it reads on the
    // backdrop's lighter top too), as wide as the page leaves it.
    l->setFont(platform::Font::boldSystemFontOfSize(size));
    l->setTextColor(platform::Color::whiteColor());
    l->setShadowColor(platform::Color::colorWithWhite(0, 0.5f));
    l->setShadowOffset({0, 1});
    l->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    return l;
}

// The page's scroll view, over the whole page whatever the size the frame gives it.
Ref<platform::ScrollView> pageScroller()
{
    auto scroll = platform::ScrollView::scrollViewWithFrame({0, 0, 320, 416});
    scroll->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    return scroll;
}

// Where the removal pages show their sheets: the kit's top-level view, else the page's window.
platform::View* sheetParent(platform::ViewController& page)
{
    if (platform::View* top = VZDashboard::getTopLevelView())
        return top;
    // The page may not be on screen yet (a sheet shown as it appears): its navigation's window, else
    // the key window.
    for (platform::ViewController* c :
         {&page, static_cast<platform::ViewController*>(page.navigationController())})
        if (c && c->isViewLoaded() && c->view()->window())
            return c->view()->window();
    // Reached when neither the page nor its navigation controller, if it has one, has a loaded
    // view inside a window. The loop asks isViewLoaded() before view() so that the search itself
    // does not create a view.
    return platform::Window::keyWindow();
}

void popPage(platform::ViewController& page)
{
    if (platform::NavigationController* nav = page.navigationController())
        (void)nav->popViewControllerAnimated(true);
}

} // namespace

// ---------------------------------------------------------------- credential

void VZRemoveCredentialController::setUp(const std::string& type, const std::string& spoken,
                                         const std::string& title)
{
    m_credentialType = type;
    m_credentialSpokenName = spoken;
    setTitle(title);
    (void)view();
    // The view() call above has loadView make the header and the button if the page has no view
    // yet; only after that can the title be put on them.
    if (headerTitle)
        headerTitle->setText(title);
    if (submitButton)
        submitButton->setTitleForAllStates(title);
}

// The logout is stored here and not run: it happens in onFormSubmitted, so going back from the
// page leaves the network's session logged in.
void VZRemoveCredentialController::setupForFacebook()
{
    setUp("SnclientCredential", "facebook", "Remove Facebook");
    // The app's own session with the network ends with the link.
    m_submitted = []
    {
        if (SNSession* session = SNSession::session())
            session->logout();
    };
}

void VZRemoveCredentialController::setupForTwitter()
{
    setUp("TwitterCredential", "twitter", "Remove Twitter");
    // Clears the step an earlier setupForFacebook may have left, so that removing Twitter does not
    // log the Facebook session out.
    m_submitted = nullptr;
}

// The header and the button stay without text here: setUp writes both, and the warnings wait for
// viewWillAppear.
void VZRemoveCredentialController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 416});
    auto scroll = pageScroller();
    headerTitle = wrappedLabel({20, 20, 280, 30}, 20);
    warningText = wrappedLabel({20, 60, 280, 60}, 15);
    warningTextTwo = wrappedLabel({20, 125, 280, 60}, 15);
    submitButton = VZDefaultButton::redBorderedButton({20, 200, 280, 44});
    submitButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { onSubmitPressed(); },
        platform::ControlEventTouchUpInside);
    for (platform::View* sub : std::initializer_list<platform::View*>{
             headerTitle.get(), warningText.get(), warningTextTwo.get(), submitButton.get()})
        scroll->addSubview(sub);
    v->addSubview(scroll.get());
    setView(v);
}

void VZRemoveCredentialController::viewWillAppear(bool animated)
{
    // A navigation controller may ask before the page's view is made.
    (void)view();
    if (warningText)
        warningText->setText(
            withName("You are about to disconnect %@ from your account.", m_credentialSpokenName));
    if (warningTextTwo)
        warningTextTwo->setText(
            withName("You will no longer be able use your %@ profile picture.", m_credentialSpokenName));
    VZFormControllerHelper::viewWillAppear(animated);
}

void VZRemoveCredentialController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("credential_type", m_credentialType);
}

void VZRemoveCredentialController::onSubmitPressed()
{
    // A player with an e-mail credential can still get back into the account without the linked
    // one, so the form goes out with no further question.
    if (VadoZidor::loggedInUserHasHttpBasicCredential())
    {
        submitForm();
        return;
    }
    // An earlier sheet may still be held if the button is pressed again. Taking its delegate away
    // keeps it from calling this page once m_sheet points to the new one.
    if (m_sheet)
        m_sheet->setDelegate(nullptr);
    m_sheet = platform::ActionSheet::sheetWithTitle(
        withName(
            "By disconnecting %@ you will have no way of recovering your account if you lose your device. "
            "You may secure your account by tapping 'Go Back' and choosing 'Secure Account'.",
            m_credentialSpokenName),
        this, "Go Back", "Continue", {});
    m_sheet->showInView(sheetParent(*this));
}

void VZRemoveCredentialController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (&alert != m_sheet.get())
        return;
    // The index is compared while m_sheet still holds the sheet, because dropping the reference
    // below may destroy it. A button other than "Continue" goes back without sending the form.
    const bool go = index == m_sheet->destructiveButtonIndex();
    m_sheet->setDelegate(nullptr);
    m_sheet = nullptr;
    if (go)
        submitForm();
    else
        popPage(*this);
}

void VZRemoveCredentialController::onFormSubmitted()
{
    if (m_submitted)
        m_submitted();
    // Only a picture that came from this very credential is dropped: after Twitter is removed, a
    // picture whose source is SnclientCredential stays.
    if (Ref<VZUser> me = VadoZidor::localUser(); me && me->profilePictureSource() == m_credentialType)
    {
        // The picture came from the credential that is gone.
        me->changeProfilePictureUrl(std::string(), false, false, false);
        VadoZidor::setLocalUser(me);
    }
    // These names must match the ones the set-up methods pass to setUp; a type that matches
    // neither clears no flag.
    if (m_credentialType == "TwitterCredential")
        VadoZidor::setLoggedInUserHasTwitterCredential(false);
    else if (m_credentialType == "SnclientCredential")
        VadoZidor::setLoggedInUserHasSnclientCredential(false);
    popPage(*this);
}

// ---------------------------------------------------------------- device

void VZRemoveDeviceFromAccountController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 416});
    auto scroll = pageScroller();
    titleLabel = wrappedLabel({20, 20, 280, 30}, 20);
    warningText = wrappedLabel({20, 60, 280, 120}, 15);
    submitButton = VZDefaultButton::redBorderedButton({20, 200, 280, 44});
    submitButton->setTitleForAllStates("Remove Account");
    // The button submits at once, because the warning sheet, if one was due, came up when the page
    // appeared.
    submitButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { submitForm(); },
        platform::ControlEventTouchUpInside);
    scroll->addSubview(titleLabel.get());
    scroll->addSubview(warningText.get());
    scroll->addSubview(submitButton.get());
    v->addSubview(scroll.get());
    setView(v);
}

void VZRemoveDeviceFromAccountController::viewWillAppear(bool animated)
{
    // A navigation controller may ask before the page's view is made.
    (void)view();
    VZFormControllerHelper::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(false);
    if (!warningText)
        return;
    if (VadoZidor::loggedInUserHasHttpBasicCredential())
        warningText->setText("You are about to remove your account from this device and log out. You will be "
                             "able to log in to this account at any time with the email address and password "
                             "you used to secure this account.");
    else
    {
        warningText->setText(
            "You are about to remove your account from this device and log out. You will not "
            "be able to recover your account unless you first secure it in the Settings tab!");
        // A new sheet is made on each appearance without an e-mail credential, so one left from
        // before loses its delegate first.
        if (m_sheet)
            m_sheet->setDelegate(nullptr);
        m_sheet = platform::ActionSheet::sheetWithTitle(
            "Warning! Your account will be lost and you will not be able to recover it. Tap 'Go Back' to "
            "return to the Settings tab and choose 'Secure Account'.",
            this, "Go Back", "Continue", {});
        m_sheet->showInView(sheetParent(*this));
    }
    if (!vz::ui::isInLandscapeMode() && titleLabel)
        titleLabel->setText("Remove Account");
}

void VZRemoveDeviceFromAccountController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("user_id", VadoZidor::lastLoggedInUserId());
    writer.io("udid", platform::Device::currentDevice()->uniqueIdentifier());
}

void VZRemoveDeviceFromAccountController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (&alert != m_sheet.get())
        return;
    const bool goBack = index != m_sheet->destructiveButtonIndex();
    m_sheet->setDelegate(nullptr);
    m_sheet = nullptr;
    // "Continue" only closes the sheet, and the player must still tap "Remove Account" to send the
    // form. The other choice leaves the page without sending it.
    if (goBack)
        popPage(*this);
}

void VZRemoveDeviceFromAccountController::onFormSubmitted()
{
    // The local logout waits for this point, so leaving the page without submitting keeps the
    // player logged in. If the session is not a VZSession the cast gives null, and just the
    // dashboard is closed.
    if (auto session = platform::ref_cast<VZSession>(VadoZidor::session()))
        session->logoutUser();
    VadoZidor::dismissDashboard();
}
