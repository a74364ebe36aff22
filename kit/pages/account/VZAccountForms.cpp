/*
 * Builds the account form pages, sends their input through a shared form helper and shows what
 * follows a reply. A page lays out tagged fields in loadView, and populateViewDataMap ties the
 * same tag numbers to request parameters, so the two must change together. Around a submission,
 * the hooks save typed values, add hidden parameters, blank password fields and push a message
 * page. Pages with a password field first pass a check of the server address. The sign-in pages
 * hand their completion and cancel delegates on to the next page, so the flow ends where its
 * starter asked. The credential cell at the end draws its rows from one static table.
 */
#include "kit/pages/account/VZAccountForms.h"

#include "kit/pages/account/VZAccountPageViews.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSettings.h"
#include "platform/foundation/Log.h"

#include "kit/facebook/SNSession.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include <cctype>

using platform::Label;
using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace
{
using vz::account::post;

// The parent view holds the label once it is added; the returned reference lets a page keep it and
// change its text later. Callers that pass an empty text fill it in when the page appears or a
// reply arrives.
Ref<Label> formLabel(View& parent, Rect frame, const std::string& text)
{
    auto label = Label::labelWithFrame(frame);
    label->setFont(platform::Font::systemFontOfSize(13));
    label->setBackgroundColor(platform::Color::clearColor());
    // Zero lifts the limit on lines, as in UIKit, so longer notices wrap within the frame's width.
    label->setNumberOfLines(0);
    label->setText(text);
    parent.addSubview(label.get());
    return label;
}

// The size is taken from the dashboard's bounds when the page loads, less 12 points each way. The
// pages derive their control widths from this view, so a change here moves them all.
Ref<View> formView()
{
    const Rect b = vz::ui::dashboardBounds();
    auto v = View::viewWithFrame({0, 0, b.size.width - 12, b.size.height - 12});
    v->setBackgroundColor(platform::Color::colorWithWhite(0.93f, 1));
    return v;
}

// Gives null both when no view has the tag and when the tagged view is not a text field. Asking
// for page.view() also needs the form to be built, so loadView calls this after buildFormView.
platform::TextField* fieldTagged(ViewController& page, int tag)
{
    return dynamic_cast<platform::TextField*>(page.view()->viewWithTag(tag));
}

// Shared by buildFormView and by the pages that place their own button. The parent must belong to
// the page's own view, since the button keeps a plain pointer to the page.
Ref<platform::Button> submitButtonFor(VZFormControllerHelper& page, View& parent, Rect frame,
                                      const std::string& title)
{
    auto button = vz::account::sheetButton(frame, title);
    vz::account::makeMainSheetButton(*button);
    // The handler captures a plain pointer: the page owns the view that owns the button, and a
    // counted reference back would keep the page alive for good.
    VZFormControllerHelper* form = &page;
    button->addTarget(
        form, [form](platform::Control& sender, platform::Event*) { form->onSubmitForm(&sender); },
        platform::ControlEventTouchUpInside);
    parent.addSubview(button.get());
    return button;
}

VZDelegate action(std::function<void()> fn)
{
    return vz::account::VZFlowAction::delegate(std::move(fn));
}

// One row per credential type: its button image, the screen that handles it and its cell text. A
// row has an image or a text, not both, because the cell draws the two in the same place. The
// table is static, so the row pointers that getKnownCredential returns stay valid after the call.
const std::vector<VZKnownCredential>& knownCredentials()
{
    static const std::vector<VZKnownCredential> table{
        {"twitter", std::string("VadoZidorAccountSetupTwitterConnectButton.png"), "TwitterAccountLogin",
         std::nullopt},
        {"snclient", std::string("VadoZidorAccountSetupSNClientButton.png"), "FacebookAccountLogin",
         std::nullopt},
        {"http_basic", std::nullopt, "HttpCredentialsCreate", std::string("Create New Password")},
    };
    return table;
}
} // namespace

namespace vz::account
{

// Stacks the fields from the top and sets the finished view on the page, so a caller may use
// view() right after it. Each field takes 60 points: label at y, text box at y + 20, 31 high. Two
// fields start at 20 and 80 and leave y at 140, which puts the submit button at 150 to 194. Pages
// that add controls of their own place them by these numbers.
void buildFormView(VZFormControllerHelper& page, const std::vector<FieldSpec>& fields,
                   const std::string& submitTitle)
{
    auto v = formView();
    const float w = v->bounds().size.width;
    float y = 20;
    for (const auto& f : fields)
    {
        formLabel(*v, {20, y, w - 40, 18}, f.label);
        auto field = platform::TextField::textFieldWithFrame({20, y + 20, w - 40, 31});
        field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        // The tag is the link between the box and its request parameter: populateViewDataMap names
        // the same number, and fieldTagged finds the box by it.
        field->setTag(f.tag);
        field->setSecureTextEntry(f.secure);
        field->setAccessibilityLabel(f.label);
        field->setDelegate(&page);
        v->addSubview(field.get());
        y += 60;
    }
    // An empty title means no button here. The Twitter login and password reset pages use this to
    // place a button themselves and keep a reference to it.
    if (!submitTitle.empty())
        submitButtonFor(page, *v, {20, y + 10, w - 40, 44}, submitTitle);
    page.setView(v);
}

// Walks the whole view tree, root included, and blanks the boxes marked as secure. Other boxes
// keep their text, so after a failed login the e-mail need not be typed again. A password field
// built without the secure flag would be passed over.
void clearSecureFields(View& root)
{
    if (auto* field = dynamic_cast<platform::TextField*>(&root); field && field->isSecureTextEntry())
        field->setText("");
    for (const Ref<View>& sub : root.subviews())
        clearSecureFields(*sub);
}

// Decides from the server address alone whether a form with a password may be sent. An https
// address passes with whatever host it names; an http address passes when its host part matches a
// loopback name. Other schemes and an empty address give false.
bool mayCarryPassword(const std::string& serverUrl)
{
    auto lower = serverUrl;
    // Scheme and host are compared without regard to case. The cast to unsigned char is needed
    // because std::tolower is undefined for negative values, which a plain char may hold.
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("https://", 0) == 0)
        return true;
    if (lower.rfind("http://", 0) != 0)
        return false;
    const std::string rest = lower.substr(7);
    const std::string host = rest.substr(0, rest.find_first_of("/?#"));
    for (const char* loopback : {"127.0.0.1", "localhost", "[::1]"})
    {
        const std::string h = loopback;
        // The name must be the whole host part or be followed by a colon. "localhost:3000"
        // matches, while "localhost.example.com" does not, although it starts with the same
        // letters.
        if (host == h || host.rfind(h + ":", 0) == 0)
            return true;
    }
    return false;
}

// Returns true when the form was refused, and the caller must then not submit it. The submitForm
// overrides at the end of the file ask this before they pass the call to their base class.
bool refuseInsecurePasswordForm(VZFormControllerHelper& form)
{
    VZSettings* settings = VZSettings::Instance();
    // Missing settings and an unset address both become an empty string, which mayCarryPassword
    // turns down, so the form is refused rather than sent.
    const std::string url = settings ? settings->getSetting("server-url").value_or("") : std::string();
    if (mayCarryPassword(url))
        return false;
    platform::log("VadoZidor: \"" + form.getFormSubmissionUrl() +
                  "\" carries a password and is sent only over https; nothing was sent");
    // A refused form is taken through the error step and the after-submit step as well, so the
    // page does not stay in a half-submitted state. The second call is also what blanks the
    // password boxes on the pages that override it.
    form._requestErroredBehavior(nullptr);
    form.onAfterFormSubmitted();
    return true;
}

} // namespace vz::account

// --- kit account login ---

void VZVadoZidorAccountLoginController::loadView()
{
    // The two fields put "Log In" at 150 to 194; the three further buttons follow at 200, 240 and
    // 280. A third field would push the submit button down onto them.
    vz::account::buildFormView(*this, {{1, "E-mail", false}, {2, "Password", true}}, "Log In");
    View* v = view();
    const float w = v->bounds().size.width;
    contentView = Ref<View>(v);
    introFlowSpacer = View::viewWithFrame({0, 0, w, 10});
    v->addSubview(introFlowSpacer.get());
    // Takes a member function pointer so that the three buttons share one set-up. The handler
    // copies the pointer, as it runs long after this lambda's arguments are gone.
    auto add = [&](const char* title, void (VZVadoZidorAccountLoginController::*fn)(), float y)
    {
        auto button = vz::account::sheetButton({20, y, w - 40, 36}, title);
        button->addTarget(
            this, [this, fn](platform::Control&, platform::Event*) { (this->*fn)(); },
            platform::ControlEventTouchUpInside);
        v->addSubview(button.get());
    };
    add("Create a new account", &VZVadoZidorAccountLoginController::createNewAccount, 200);
    add("Use Facebook or Twitter", &VZVadoZidorAccountLoginController::usedOtherAccountType, 240);
    add("Cancel", &VZVadoZidorAccountLoginController::cancelSetup, 280);
}

void VZVadoZidorAccountLoginController::viewWillAppear(bool animated)
{
    VZAccountSetupBaseController::viewWillAppear(animated);
    // Paired with the Off notification in viewWillDisappear. The two must stay balanced, or
    // listeners keep the full-screen frame state of a page that has gone.
    post(VZNSNotificationFullscreenFrameOn);
}

void VZVadoZidorAccountLoginController::viewWillDisappear(bool animated)
{
    VZAccountSetupBaseController::viewWillDisappear(animated);
    post(VZNSNotificationFullscreenFrameOff);
}

void VZVadoZidorAccountLoginController::populateViewDataMap(VZViewDataMap& map)
{
    // Tags 1 and 2 are those given to the boxes in loadView.
    map.addFieldReference("email", 1);
    map.addFieldReference("password", 2);
}

void VZVadoZidorAccountLoginController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    VZAccountSetupBaseController::addHiddenParameters(writer);
    writer.io("credential_type", std::string("http_basic"));
}

void VZVadoZidorAccountLoginController::onAfterFormSubmitted()
{
    VZAccountSetupBaseController::onAfterFormSubmitted();
    vz::account::clearSecureFields(*view());
}

// Shows the loading screen and leaves the rest to one of two callbacks, both of which hide it
// again. The back button is taken away while the request runs; _bootstrapFailed restores it, while
// _bootstrapSucceeded moves on to a new page.
void VZVadoZidorAccountLoginController::createNewAccount()
{
    showLoadingScreen();
    VadoZidor::doBootstrapAsNewUserOnSuccess(
        VZDelegate(this, &VZVadoZidorAccountLoginController::_bootstrapSucceeded),
        VZDelegate(this, &VZVadoZidorAccountLoginController::_bootstrapFailed));
    navigationItem()->setHidesBackButton(true);
}

void VZVadoZidorAccountLoginController::usedOtherAccountType()
{
    // The cast gives null when no page is loaded or the page is not an account set-up page; the
    // tap then does nothing.
    auto page = platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage("SelectAccountType"));
    if (!page)
        return;
    // Both delegates go along, so finishing or cancelling on the later page reports to whoever
    // started this one.
    page->setCancelDelegate(mCancelDelegate);
    page->setCompletionDelegate(mCompletionDelegate);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

void VZVadoZidorAccountLoginController::cancelSetup()
{
    hideLoadingScreen();
    VZAccountSetupBaseController::cancelSetup();
}

// The call to view() makes sure loadView has run; before that, introFlowSpacer is null. This lets
// a caller use the setter on a page that is not yet on screen.
void VZVadoZidorAccountLoginController::setHideIntroFlowSpacer(bool hide)
{
    (void)view();
    introFlowSpacer->setHidden(hide);
}

void VZVadoZidorAccountLoginController::_bootstrapSucceeded()
{
    hideLoadingScreen();
    // A Facebook session left from an earlier player is ended, so that it does not carry over to
    // the account just created.
    if (SNSession* session = SNSession::session())
        session->logout();
    auto page = platform::ref_cast<VZNewAccountController>(VZDashboard::loadPage("NewAccount"));
    if (!page)
        return;
    // A valid completion delegate is passed on and decides how the flow ends. Without one, the new
    // page gets an action that pops the account flow through this page, which has to stay below it
    // on the stack until then.
    if (mCompletionDelegate.isValid())
        page->setCompleteDelegate(mCompletionDelegate);
    else
    {
        // The new page stands above this one: a plain pointer, no cycle.
        VZVadoZidorAccountLoginController* self = this;
        page->setCompleteDelegate(action([self] { self->popOutOfAccountFlow(); }));
    }
    page->setCancelDelegate(mCancelDelegate);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
    if (VZDashboard::isShowingFullScreen())
        page->hideIntroFlowViews();
}

void VZVadoZidorAccountLoginController::_bootstrapFailed()
{
    hideLoadingScreen();
    platform::AlertView::alertWithTitle("Error", kNewAccountFailedMessage, nullptr, "Ok", {})->show();
    navigationItem()->setHidesBackButton(false);
}

// --- securing the account ---

void VZHttpCredentialsCreateController::loadView()
{
    // The tags start at 2 here, not at 1 as on the login page; populateViewDataMap counts on the
    // same 2, 3 and 4.
    vz::account::buildFormView(*this,
                               {{2, "E-mail", false}, {3, "Password", true}, {4, "Confirm Password", true}},
                               "Secure Account");
}

void VZHttpCredentialsCreateController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("email", 2);
    map.addFieldReference("password", 3);
    map.addFieldReference("password_confirmation", 4);
}

void VZHttpCredentialsCreateController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    VZAccountSetupBaseController::addHiddenParameters(writer);
    writer.io("credential_type", std::string("http_basic"));
}

void VZHttpCredentialsCreateController::onAfterFormSubmitted()
{
    VZAccountSetupBaseController::onAfterFormSubmitted();
    vz::account::clearSecureFields(*view());
}

void VZHttpCredentialsCreateController::onFormSubmitted()
{
    // Set before the base class runs its completion, so that whatever it shows next already sees
    // the account as having a password credential.
    VadoZidor::setLoggedInUserHasHttpBasicCredential(true);
    VZAccountSetupBaseController::onFormSubmitted();
}

Ref<ViewController> VZHttpCredentialsCreateController::controllerToPushOnCompletion()
{
    return vz::account::messagePage("Account Secured", "Secure Account",
                                    "Your account is secured! You may now login from any device.");
}

// --- account type ---

void VZSelectAccountTypeController::loadView()
{
    auto v = formView();
    const float w = v->bounds().size.width;
    socialNetworkNotice =
        formLabel(*v, {20, 20, w - 40, 40}, "Log in with the social network you secured your account with.");
    vadoZidorNotice = formLabel(*v, {20, 170, w - 40, 40}, "");
    twitterButton = vz::account::sheetButton({20, 70, w - 40, 40}, "Twitter");
    v->addSubview(twitterButton.get());
    facebookButton = vz::account::sheetButton({20, 120, w - 40, 40}, "Facebook");
    v->addSubview(facebookButton.get());
    setView(v);
}

// loadView only creates the two buttons; they react to taps once this has run. Asking for view()
// first makes sure that they exist.
void VZSelectAccountTypeController::registerActionsNow()
{
    (void)view();
    twitterButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { _onPressedTwitter(); },
        platform::ControlEventTouchUpInside);
    facebookButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { _onPressedFacebook(); },
        platform::ControlEventTouchUpInside);
}

void VZSelectAccountTypeController::viewWillAppear(bool animated)
{
    VZAccountSetupBaseController::viewWillAppear(animated);
    post(VZNSNotificationFullscreenFrameOn);
}

void VZSelectAccountTypeController::viewWillDisappear(bool animated)
{
    VZAccountSetupBaseController::viewWillDisappear(animated);
    post(VZNSNotificationFullscreenFrameOff);
}

// Makes the screen name from the network's name: "Twitter" gives "TwitterAccountLogin". The result
// must be a name the dashboard can load, as in the credential table's screen names; otherwise
// nothing is pushed.
void VZSelectAccountTypeController::_pushAccountSetupControllerFor(const std::string& network)
{
    auto page =
        platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage(network + "AccountLogin"));
    if (!page)
        return;
    page->setCancelDelegate(mCancelDelegate);
    page->setCompletionDelegate(mCompletionDelegate);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// --- Twitter ---

void VZTwitterAccountLoginController::loadView()
{
    // No submit title, because two notices go between the fields and the button. The fields end at
    // y = 140, where the first notice starts; the button sits at 230, under the second, and is
    // kept so that viewWillAppear can move it.
    vz::account::buildFormView(*this, {{1, "Twitter user name", false}, {2, "Twitter password", true}}, "");
    View* v = view();
    const float w = v->bounds().size.width;
    contentView = Ref<View>(v);
    integrationInfoLabel = formLabel(*v, {20, 140, w - 40, 40}, "");
    privacyDisclosure = formLabel(*v, {20, 185, w - 40, 30}, "VadoZidor never shares your password.");
    submitButton = submitButtonFor(*this, *v, {20, 230, w - 40, 44}, "Submit");
}

// The page has two uses, told apart by mAddingAdditionalCredential: connecting Twitter to the
// current account, or logging in with it. The flag also picks the address, a hidden parameter, the
// loading text and the page that follows, so it must be set before the page appears and stay as it
// is until the reply.
void VZTwitterAccountLoginController::viewWillAppear(bool animated)
{
    (void)view();
    if (mAddingAdditionalCredential)
        integrationInfoLabel->setText(
            "Connect Twitter to find friends with VadoZidor and import your profile picture.");
    else
    {
        integrationInfoLabel->setText(
            "Enter the Twitter credentials you used to secure your VadoZidor account.");
        if (!vz::ui::isInLandscapeMode() && privacyDisclosure)
        {
            const Rect d = privacyDisclosure->frame();
            Rect f = submitButton->frame();
            // Worked out from the notice's frame, not from the button's own, so the result is the
            // same each time the page appears. With the frames from loadView this is 185 + 30 - 5
            // = 210, which lifts the button by 20 points.
            f.origin.y = d.origin.y + d.size.height - 5.0f;
            submitButton->setFrame(f);
        }
    }
    VZAccountSetupBaseController::viewWillAppear(animated);
    post(VZNSNotificationFullscreenFrameOn);
}

void VZTwitterAccountLoginController::viewWillDisappear(bool animated)
{
    VZAccountSetupBaseController::viewWillDisappear(animated);
    post(VZNSNotificationFullscreenFrameOff);
}

void VZTwitterAccountLoginController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("username", 1);
    map.addFieldReference("password", 2);
}

std::string VZTwitterAccountLoginController::getFormSubmissionUrl()
{
    return mAddingAdditionalCredential ? vz::endpoint(vz::Api::credentialAdd).path
                                       : vz::endpoint(vz::Api::logIn).path;
}

void VZTwitterAccountLoginController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    VZAccountSetupBaseController::addHiddenParameters(writer);
    writer.io("credential_type", std::string("twitter"));
    // Sent when connecting an account and left out at login.
    if (mAddingAdditionalCredential)
        writer.io("enable_stream_integration", std::string("true"));
}

std::string VZTwitterAccountLoginController::getLoadingScreenText() const
{
    return mAddingAdditionalCredential ? "Connecting To Twitter" : "Logging In To VadoZidor";
}

void VZTwitterAccountLoginController::onAfterFormSubmitted()
{
    VZAccountSetupBaseController::onAfterFormSubmitted();
    vz::account::clearSecureFields(*view());
}

Ref<ViewController> VZTwitterAccountLoginController::controllerToPushOnCompletion()
{
    // Holds for both uses, since a login with Twitter also proves that the account has that
    // credential; hence it stands before the branch.
    VadoZidor::setLoggedInUserHasTwitterCredential(true);
    if (mAddingAdditionalCredential)
        return vz::account::messagePage("Finding Friends", "Connected to Twitter",
                                        "Your VadoZidor and Twitter accounts are now connected! Everyone "
                                        "you're following who has an VadoZidor "
                                        "account will be added to your My Friends list.");
    return getStandardLoggedInController();
}

ViewController* VZTwitterAccountLoginController::getControllerToPopTo()
{
    // A page set by the caller wins over the base class's choice.
    return controllerToPopTo ? controllerToPopTo.get() : VZAccountSetupBaseController::getControllerToPopTo();
}

// Asks for the password alone; the request carries the credential type but no user name. The page
// reports to its opener through three delegates instead of pushing a next page.
void VZTwitterExtendedCredentialController::loadView()
{
    vz::account::buildFormView(*this, {{1, "Twitter password", true}}, "Submit");
}

void VZTwitterExtendedCredentialController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    auto item = platform::BarButtonItem::itemWithSystemItem(platform::BarButtonSystemItem::Cancel,
                                                            [this](platform::BarButtonItem&) { cancel(); });
    navigationItem()->setLeftBarButtonItem(item);
}

void VZTwitterExtendedCredentialController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("password", 1);
}

void VZTwitterExtendedCredentialController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("credential_type", std::string("twitter"));
}

void VZTwitterExtendedCredentialController::onAfterFormSubmitted()
{
    vz::account::clearSecureFields(*view());
}

void VZTwitterExtendedCredentialController::onFormSubmitted()
{
    // Dismissing may drop the last other reference to this page, and m_onSuccess is read after it.
    // The local reference keeps the page alive to the end of the method.
    Ref<VZTwitterExtendedCredentialController> keep(this);
    dismiss();
    m_onSuccess.invoke(nullptr);
}

// The page is not dismissed here, so the player can try again. The failure delegate may therefore
// be invoked more than once, and a success or cancel may still follow it.
void VZTwitterExtendedCredentialController::onPresentingErrorDialog()
{
    m_onFailure.invoke(nullptr);
}

// Stores the delegates and shows the page as a modal inside a navigation controller of its own,
// where it is the first page. dismiss relies on that position. Without a root controller nothing
// is shown and no delegate is invoked.
void VZTwitterExtendedCredentialController::getExtendedCredentials(const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure,
                                                                   const VZDelegate& onCancel)
{
    m_onSuccess = onSuccess;
    m_onFailure = onFailure;
    m_onCancel = onCancel;
    VZRootController* root = VZDashboard::getRootController();
    if (!root)
        return;
    setTitle("Settings");
    auto nav = VZNavigationController::controllerWithRootViewController(Ref<ViewController>(this));
    root->presentModalViewController(nav, true);
}

void VZTwitterExtendedCredentialController::cancel()
{
    // Needed for the same reason as in onFormSubmitted: m_onCancel is used after the page has been
    // taken down.
    Ref<VZTwitterExtendedCredentialController> keep(this);
    dismiss();
    m_onCancel.invoke(nullptr);
}

void VZTwitterExtendedCredentialController::dismiss()
{
    // Pushed on a page of the dashboard (opened there by name) rather than shown over it, the page
    // goes back to the page below it.
    if (platform::NavigationController* nav = navigationController())
    {
        const auto& pages = nav->viewControllers();
        // The search starts at 1 because a page to go back to must exist below this one. In a
        // stack of settings page and this page, it is found at 1 and the stack pops to index 0.
        // Shown by getExtendedCredentials, the page is at index 0, the loop finds nothing and the
        // modal is closed below.
        for (std::size_t i = 1; i < pages.size(); ++i)
            if (pages[i].get() == this)
            {
                (void)nav->popToViewController(pages[i - 1].get(), true);
                return;
            }
    }
    if (VZRootController* root = VZDashboard::getRootController())
        root->dismissModalViewControllerAnimated(true);
}

// --- account forms ---

void VZChangeEmailController::loadView()
{
    vz::account::buildFormView(*this, {{1, "New e-mail", false}}, "Change Email");
    currentEmailLabel = formLabel(*view(), {20, 150, view()->bounds().size.width - 40, 20}, "");
    // Kept as a direct reference, since viewWillAppear and onFormSubmitted write to this box.
    newEmailField = Ref<platform::TextField>(fieldTagged(*this, 1));
}

void VZChangeEmailController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    (void)view();
    // Both are blanked before the request, so an address from an earlier visit is not shown while
    // the new answer is awaited.
    currentEmailLabel->setText("");
    newEmailField->setText("");
    VZUserService::getEmailForUser(std::string("me"),
                                   VZDelegate(this, &VZChangeEmailController::onGetEmailSuccess),
                                   VZDelegate(this, &VZChangeEmailController::onGetEmailFailure));
}

// A missing or empty series, or a first entry that is not a password credential, shows an empty
// label rather than the error text. An account without an e-mail is thus not treated as a failure.
void VZChangeEmailController::onGetEmailSuccess(Ref<VZPaginatedSeries> series)
{
    std::string email;
    if (series && series->count() > 0)
        if (auto credential = platform::ref_cast<VZHttpBasicCredential>(series->objectAtIndex(0)))
            email = credential->email;
    currentEmailLabel->setText(email);
}

void VZChangeEmailController::onGetEmailFailure()
{
    currentEmailLabel->setText("error getting email for user");
}

void VZChangeEmailController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("email", 1);
}

void VZChangeEmailController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("id", std::string("me"));
}

// Saves the address as typed at the moment of sending. The box can change before the reply
// arrives, and the success message must name what was actually sent.
void VZChangeEmailController::onBeforeFormSubmitted()
{
    if (auto* field = fieldTagged(*this, 1))
        m_emailAttemptingToClaim = field->text();
}

void VZChangeEmailController::onFormSubmitted()
{
    newEmailField->setText(m_emailAttemptingToClaim);
    VZDashboard::reloadInactiveTabBars();
    if (auto* nav = navigationController())
        nav->pushViewController(
            vz::account::messagePage("", "Change Email",
                                     "Your email has been changed to\n" + m_emailAttemptingToClaim + "."),
            true);
    // Cleared last, because both the box and the message above are filled from it.
    m_emailAttemptingToClaim.clear();
}

void VZChangeNameController::loadView()
{
    vz::account::buildFormView(*this, {{1, "New name", false}}, "Change Name");
    currentNameLabel = formLabel(*view(), {20, 150, view()->bounds().size.width - 40, 20}, "");
    auto note = formLabel(*view(), {20, 175, view()->bounds().size.width - 40, 40},
                          "Secure your account to keep your name on every device.");
    // Tag 5 keeps the note apart from the input box, which has tag 1, and lets viewWillAppear find
    // it without a member of its own.
    note->setTag(5);
}

void VZChangeNameController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    (void)view();
    currentNameLabel->setText(VadoZidor::lastLoggedInUserName());
    // The advice to secure the account is dropped once the player has a credential beyond the
    // device. It is hidden and not shown again while this view lives.
    if (VadoZidor::loggedInUserHasNonDeviceCredential())
        if (View* v = view()->viewWithTag(5))
            v->setHidden(true);
}

void VZChangeNameController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("name", 1);
}

void VZChangeNameController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("id", std::string("me"));
}

void VZChangeNameController::onBeforeFormSubmitted()
{
    if (auto* field = fieldTagged(*this, 1))
        m_nameAttemptingToClaim = field->text();
}

void VZChangeNameController::onFormSubmitted()
{
    // The kit learns the new name before the other tabs are reloaded, so their reload comes after
    // the change.
    VadoZidor::loggedInUserChangedNameTo(m_nameAttemptingToClaim);
    currentNameLabel->setText(m_nameAttemptingToClaim);
    VZDashboard::reloadInactiveTabBars();
    if (auto* nav = navigationController())
        nav->pushViewController(vz::account::messagePage("", "Change Name",
                                                         "You have changed your VadoZidor name to " +
                                                             m_nameAttemptingToClaim + "."),
                                true);
    m_nameAttemptingToClaim.clear();
}

void VZChangePasswordController::loadView()
{
    vz::account::buildFormView(
        *this, {{1, "Current password", true}, {2, "New password", true}, {3, "Confirm new password", true}},
        "Change Password");
    // The three references are used to blank the boxes on each appearance and to read them before
    // sending.
    oldPasswordField = Ref<platform::TextField>(fieldTagged(*this, 1));
    passwordField = Ref<platform::TextField>(fieldTagged(*this, 2));
    passwordConfirmationField = Ref<platform::TextField>(fieldTagged(*this, 3));
}

void VZChangePasswordController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    (void)view();
    for (auto* field : {oldPasswordField.get(), passwordField.get(), passwordConfirmationField.get()})
        field->setText("");
}

void VZChangePasswordController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("old_password", 1);
    map.addFieldReference("password", 2);
    map.addFieldReference("password_confirmation", 3);
}

void VZChangePasswordController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("id", std::string("me"));
}

void VZChangePasswordController::onBeforeFormSubmitted()
{
    // Noted before sending because onAfterFormSubmitted blanks both boxes, and by the time of the
    // reply they can no longer tell. It records that both were filled in, not that they match.
    m_bothGiven = !passwordField->text().empty() && !passwordConfirmationField->text().empty();
}

void VZChangePasswordController::onAfterFormSubmitted()
{
    vz::account::clearSecureFields(*view());
}

// The server's own message wins when the reply parses and the message is not empty. Otherwise the
// text depends on bothGiven: with one of the new password boxes left empty, even an accepted
// request is reported as "has not been changed".
std::string VZChangePasswordController::successMessage(const std::string& replyBody, bool bothGiven)
{
    if (auto document = VZXmlDocument::xmlDocumentWithString(replyBody))
        if (auto message = document->getElementValue("message"); message && !message->empty())
            return *message;
    return bothGiven ? "Your password has been successfully changed!" : "Your password has not been changed.";
}

void VZChangePasswordController::onFormSubmitted()
{
    const std::string message = successMessage(lastReplyBody(), m_bothGiven);
    // Reset after the message is made, so that the next submission starts from its own value.
    m_bothGiven = false;
    if (auto* nav = navigationController())
        nav->pushViewController(vz::account::messagePage("", "Change Password", message), true);
}

void VZResetPasswordController::loadView()
{
    // With no fields and no title this gives just the empty background. The button is made
    // separately to keep a reference to it, as its title is set in viewWillAppear.
    vz::account::buildFormView(*this, {}, "");
    resetButton = submitButtonFor(*this, *view(), {20, 40, view()->bounds().size.width - 40, 44}, "");
}

void VZResetPasswordController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    (void)view();
    resetButton->setTitleForAllStates("Reset Your Password");
}

void VZResetPasswordController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    // Names the player by the stored id of the last login, unlike the change forms above, which
    // send "me".
    writer.io("id", VadoZidor::lastLoggedInUserId());
}

void VZResetPasswordController::onFormSubmitted()
{
    if (auto* nav = navigationController())
        nav->pushViewController(
            vz::account::messagePage("", "Password Reset",
                                     "We generated a new password and sent an email to the address "
                                     "we have on file. It should be there in a few minutes."),
            true);
}

// --- credential rows ---

void VZUsersCredentialCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    View& content = *contentView();
    // The tag checks make the method repeatable: called again on the same cell, it finds the views
    // and does not stack second copies.
    if (!content.viewWithTag(1))
    {
        auto image = platform::make<platform::ImageView>();
        (void)image->initWithFrame({10, 6, 200, 32});
        image->setTag(1);
        content.addSubview(image.get());
    }
    if (!content.viewWithTag(2))
    {
        // The label shares its origin with the image. They do not clash, because onResourceChanged
        // fills at most one of them for the types in the table.
        auto label = Label::labelWithFrame({10, 6, 280, 32});
        label->setTag(2);
        content.addSubview(label.get());
    }
}

// A cell may be given one credential after another, so both the image and the label are set each
// time, also when there is nothing to show. For "http_basic" the image is emptied and the text
// shown; for "twitter" it is the reverse; an unknown type shows neither. A resource of another
// class leaves the cell as it was.
void VZUsersCredentialCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto credential = platform::ref_cast<VZUsersCredential>(resource);
    if (!credential)
        return;
    const std::string& type = credential->credentialType();
    if (auto* image = dynamic_cast<platform::ImageView*>(contentView()->viewWithTag(1)))
    {
        if (auto name = getCredentialImage(type))
            image->setImage(VZImageLoader::loadImage(*name), *name);
        else
            image->setImage(nullptr, "");
    }
    if (auto* label = dynamic_cast<Label*>(contentView()->viewWithTag(2)))
    {
        const auto text = getCredentialCellText(type);
        label->setText(text.value_or(""));
        label->setHidden(!text);
    }
}

// Looks for an exact match, case included, and gives null for an unknown type. The three getters
// below turn that null into an empty optional.
const VZKnownCredential* VZUsersCredentialCell::getKnownCredential(const std::string& type)
{
    for (const auto& row : knownCredentials())
        if (row.credentialType == type)
            return &row;
    return nullptr;
}

// An empty result has two meanings: the type is unknown, or it is known but drawn as text, as
// "http_basic" is.
std::optional<std::string> VZUsersCredentialCell::getCredentialImage(const std::string& type)
{
    const auto* row = getKnownCredential(type);
    return row ? row->buttonImage : std::nullopt;
}

std::optional<std::string> VZUsersCredentialCell::getCredentialCellText(const std::string& type)
{
    const auto* row = getKnownCredential(type);
    return row ? row->cellText : std::nullopt;
}

// The screen to open for a row, for instance "FacebookAccountLogin" for "snclient". Every known
// type has one, so an empty result here does mean an unknown type.
std::optional<std::string> VZUsersCredentialCell::getCredentialControllerName(const std::string& type)
{
    const auto* row = getKnownCredential(type);
    return row ? std::optional<std::string>(row->screenName) : std::nullopt;
}

// The pages in this file with a password box override submitForm in this way, so the address is
// checked before the base class sends anything. A new page that asks for a password needs the same
// override.
void VZVadoZidorAccountLoginController::submitForm()
{
    if (!vz::account::refuseInsecurePasswordForm(*this))
        VZAccountSetupBaseController::submitForm();
}

void VZHttpCredentialsCreateController::submitForm()
{
    if (!vz::account::refuseInsecurePasswordForm(*this))
        VZAccountSetupBaseController::submitForm();
}

void VZTwitterAccountLoginController::submitForm()
{
    if (!vz::account::refuseInsecurePasswordForm(*this))
        VZAccountSetupBaseController::submitForm();
}

// This page and the password change page build directly on the form helper, so an accepted form
// goes to that class and not to the account set-up base.
void VZTwitterExtendedCredentialController::submitForm()
{
    if (!vz::account::refuseInsecurePasswordForm(*this))
        VZFormControllerHelper::submitForm();
}

void VZChangePasswordController::submitForm()
{
    if (!vz::account::refuseInsecurePasswordForm(*this))
        VZFormControllerHelper::submitForm();
}
