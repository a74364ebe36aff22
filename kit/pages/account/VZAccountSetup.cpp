/*
 * Runs the pages on which a player names a new account, confirms or switches an existing one, and
 * links social networks. The credential forms' base and the account chooser copy the current
 * login, destroy it, bootstrap as the other user, and put the copy back if that fails. Pages open
 * the login form by name and give it completion and cancel delegates, which take precedence over
 * the form's own navigation. The new and existing account pages can hand their completion delegate
 * on to the link page, which invokes it at the end. Those delegates hold plain pointers to pages
 * that stay below the form on the stack.
 */
#include "kit/pages/account/VZAccountSetup.h"

#include "kit/pages/account/VZAccountPageViews.h"

#include "kit/core/VZPresenceService.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/account/VZAccountFlow.h"
#include "kit/pages/account/VZIntroNavigationController.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"

using platform::Label;
using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace
{
using vz::account::post;

using vz::account::pageLabel;

// The handler captures the page as a plain pointer, so the button must not outlive it. The callers
// here add the button to the page's own view, which ties the two together. The button is returned
// for callers that retitle, hide or disable it later.
template <class Page>
Ref<platform::Button> pageButton(View& parent, Page* page, void (Page::*action)(), Rect frame,
                                 const std::string& title)
{
    auto button = vz::account::sheetButton(frame, title);
    button->addTarget(
        page, [page, action](platform::Control&, platform::Event*) { (page->*action)(); },
        platform::ControlEventTouchUpInside);
    parent.addSubview(button.get());
    return button;
}

// The page is 12 points smaller each way than the dashboard: bounds of 320 by 480 give a view of
// 308 by 468. The loadView methods lay their controls out from this width.
Ref<View> pageView()
{
    const Rect b = vz::ui::dashboardBounds();
    auto v = View::viewWithFrame({0, 0, b.size.width - 12, b.size.height - 12});
    v->setBackgroundColor(platform::Color::colorWithWhite(0.93f, 1));
    return v;
}

// Does nothing when the tag is absent, belongs to something other than a button, or the button has
// no normal picture. The existing account page relies on this, since its several-users form has no
// button with tag 1.
void stretchTagged(View& root, int tag)
{
    if (auto* button = dynamic_cast<platform::Button*>(root.viewWithTag(tag)))
        if (auto image = button->backgroundImageForState(platform::ControlStateNormal))
            button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7),
                                       platform::ControlStateNormal);
}

// Without a display name the text is just the prefix.
std::string nowPlaying()
{
    return "Now Playing " + VadoZidor::applicationDisplayName().value_or("");
}

// Lets a lambda stand where a VZDelegate is expected, as with the login page's cancel and
// completion delegates.
VZDelegate action(std::function<void()> fn)
{
    return vz::account::VZFlowAction::delegate(std::move(fn));
}

// Lives as long as the process and is not stored: set when the link page has appeared, cleared by
// invalidateSessionSeenLinkSocialNetworksScreen.
bool gSessionSeenLinkSocialNetworks = false;
} // namespace

namespace vz::account
{

// Has to be called before destroyLocalCredentials, because it reads the token pair from the
// provider's live credential store. With no provider or no store the pair stays empty, and only
// the local user is kept.
KeptLogin KeptLogin::current()
{
    KeptLogin kept;
    if (auto provider = VZProvider::shared())
        if (const auto& store = provider->oauthApi()->credentials())
        {
            kept.token = store->accessToken();
            kept.secret = store->accessTokenSecret();
        }
    kept.user = VadoZidor::localUser();
    return kept;
}

// The token and its secret go back only as a pair; if either is missing the provider is left as it
// is. The user is put back independently, so a copy without tokens still restores who was playing.
// An empty copy changes nothing.
void KeptLogin::restore() const
{
    auto provider = VZProvider::shared();
    if (provider && token && secret)
        provider->setAccessToken(*token, *secret);
    if (user)
        VadoZidor::setLocalUser(user);
}

// An empty pageTitle leaves the title the loaded page already has. The result is null when the
// page could not be loaded, so callers have to check it before use.
Ref<ViewController> messagePage(const std::string& pageTitle, const std::string& messageTitle,
                                const std::string& message)
{
    Ref<ViewController> page = VZDashboard::loadPageWithParams(
        "ShowMessageAndReturn", {{"messageTitle", messageTitle}, {"message", message}});
    if (page && !pageTitle.empty())
        page->setTitle(pageTitle);
    return page;
}

// Slides the bar between y = 4 and just above that spot. For a bar 44 high, animating in starts at
// 4 - 44 = -40 and ends at 4, and animating out runs the other way. Pages call it with false once
// they have appeared and with true once they have disappeared, so the next page finds the bar
// again.
void customAnimateNavigationController(platform::NavigationController* nav, bool animateIn)
{
    if (!nav)
        return;
    View* bar = nav->navigationBar();
    if (!bar)
        return;
    Rect f = bar->frame();
    // The hidden state is switched without its own animation, and the start frame is set after it,
    // before the animation block opens; only the second setFrame is therefore animated.
    nav->setNavigationBarHidden(!animateIn, false);
    f.origin.y = animateIn ? 4 - f.size.height : 4;
    bar->setFrame(f);
    View::beginAnimations(animateIn ? "slidingIn" : "slidingOut");
    View::setAnimationDuration(0.5);
    f.origin.y = animateIn ? 4 : 4 - f.size.height;
    bar->setFrame(f);
    View::commitAnimations();
}

} // namespace vz::account

// --- account form base ---

Ref<ViewController> VZAccountSetupBaseController::getStandardLoggedInController()
{
    // The user name is read while the page is being built, so this has to be called after the new
    // login has taken effect, or the message would name the previous player.
    auto page = vz::account::messagePage("", "Switch Accounts",
                                         "You are now logged into VadoZidor as:\n " +
                                             VadoZidor::lastLoggedInUserName());
    // Without a back button the player cannot step back into the login form that has just been
    // completed.
    if (page)
        page->navigationItem()->setHidesBackButton(true);
    return page;
}

// An override replaces this, so a form that adds its own parameters has to call the base as well
// if it still wants the device identifier sent.
void VZAccountSetupBaseController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("udid", platform::Device::currentDevice()->uniqueIdentifier());
}

// Splits on the adding flag. When a credential is being added, the present login stays and the
// page finishes at once. Otherwise the reply means a change of login: the old credentials are
// dropped and a bootstrap is started, whose two callbacks finish or undo the change.
void VZAccountSetupBaseController::onFormSubmitted()
{
    if (mAddingAdditionalCredential)
    {
        VadoZidor::setLoggedInUserHasNonDeviceCredential(true);
        // A form that still has work to do after its submission holds the page back by reporting
        // that it is not complete.
        if (isComplete())
            pushCompletionControllerOrPopOut();
        return;
    }
    showLoadingScreen();
    // The copy must be taken before the next step destroys the credentials; onBootstrapFailed has
    // nothing to restore otherwise.
    m_keptLogin = vz::account::KeptLogin::current();
    if (auto provider = VZProvider::shared())
        provider->destroyLocalCredentials();
    VadoZidor::doBootstrapAsUserId(overrideUserIdToBootstrapWith(),
                                   VZDelegate(this, &VZAccountSetupBaseController::onBootstrapDone),
                                   VZDelegate(this, &VZAccountSetupBaseController::onBootstrapFailed));
}

// The kept login is emptied first, since the old token and secret are of no use once the new login
// stands. The inactive tabs are reloaded because they may still show the previous player's data.
void VZAccountSetupBaseController::onBootstrapDone()
{
    m_keptLogin = {};
    hideLoadingScreen();
    VZDashboard::reloadInactiveTabBars();
    pushCompletionControllerOrPopOut();
}

// Puts the previous login back before showing the dead end, so the player is still logged in as
// before the attempt. The copy is then cleared, so a later attempt starts from a fresh one.
void VZAccountSetupBaseController::onBootstrapFailed()
{
    hideLoadingScreen();
    m_keptLogin.restore();
    m_keptLogin = {};
    vz::account::pushDeadEnd(navigationController(), kLoginFailedMessage);
}

// Three ways out, tried in order: a valid completion delegate, then the form's own completion
// page, then leaving the flow. A delegate takes over entirely: nothing is pushed or popped here,
// so its owner must move the player on.
void VZAccountSetupBaseController::pushCompletionControllerOrPopOut()
{
    if (mCompletionDelegate.isValid())
    {
        mCompletionDelegate.invoke(nullptr);
        return;
    }
    if (Ref<ViewController> page = controllerToPushOnCompletion())
    {
        page->navigationItem()->setHidesBackButton(true);
        // A message page gets the same return target as popOutOfAccountFlow uses. The target can
        // be null, when no particular page was found or asked for.
        if (auto* message = dynamic_cast<VZShowMessageAndReturnController*>(page.get()))
            message->controllerToPopTo = Ref<ViewController>(getControllerToPopTo());
        if (auto* nav = navigationController())
            nav->pushViewController(page, true);
        return;
    }
    popOutOfAccountFlow();
}

// A modal flow is dismissed as a whole through the navigation controller's parent. Otherwise the
// stack is popped to the chosen page, or to the root when there is none.
void VZAccountSetupBaseController::popOutOfAccountFlow()
{
    platform::NavigationController* nav = navigationController();
    if (isInModalController())
    {
        // The navigation controller needs no check here, because isInModalController is true only
        // when it and its parent exist.
        nav->parentViewController()->dismissModalViewControllerAnimated(true);
        return;
    }
    if (!nav)
        return;
    if (ViewController* to = getControllerToPopTo())
        nav->popToViewController(to, true);
    else
        nav->popToRootViewControllerAnimated(true);
}

// An explicitly set page wins. Without one, a plain login returns null, which callers take as the
// root, while an added credential goes back to the page that opened the forms.
ViewController* VZAccountSetupBaseController::getControllerToPopTo()
{
    if (m_controllerToPopTo)
        return m_controllerToPopTo.get();
    if (!mAddingAdditionalCredential)
        return nullptr;
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return nullptr;
    const auto& stack = nav->viewControllers();
    // Walks down from the top and stops before index 0. With the stack root, settings, form, form
    // it tests indexes 3, 2 and 1 and returns settings. If only the root lies below the forms the
    // result is null, which leads popOutOfAccountFlow to the root all the same. An empty stack
    // never enters the loop.
    for (std::size_t i = stack.size(); i-- > 1;)
        if (!dynamic_cast<VZAccountSetupBaseController*>(stack[i].get()))
            return stack[i].get();
    return nullptr;
}

// Looks at the parent of the navigation controller, not at this page, because the whole navigation
// stack is what gets presented and dismissed.
bool VZAccountSetupBaseController::isInModalController()
{
    platform::NavigationController* nav = navigationController();
    return nav && nav->parentViewController() && nav->parentViewController()->modalViewController();
}

// A cancel delegate replaces the default, which dismisses the modal flow. A page that is neither
// modal nor given a delegate stays where it is.
void VZAccountSetupBaseController::cancelSetup()
{
    if (mCancelDelegate.isValid())
    {
        mCancelDelegate.invoke(nullptr);
        return;
    }
    if (isInModalController())
        navigationController()->parentViewController()->dismissModalViewControllerAnimated(true);
}

// --- new account ---

void VZNewAccountController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    // The controls sit in an inner view instead of the page's own, so that hideIntroFlowViews can
    // later make that inner view the page's view.
    contentView = View::viewWithFrame(v->bounds());
    // The form is as big as the frame the page is shown in (its controls fit a phone's), not the
    // full-screen size the page's view starts at.
    contentView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
    v->addSubview(contentView.get());
    auto header = View::viewWithFrame({0, 0, w, 30});
    // Tags 101 to 104 mark pieces that hideContentFrame and hideIntroFlowViews look up to hide or
    // move, so the numbers must match in those methods.
    header->setTag(101);
    contentView->addSubview(header.get());
    dedirLogoLargeView = View::viewWithFrame({w / 2 - 40, 4, 80, 24});
    contentView->addSubview(dedirLogoLargeView.get());
    appNameLabel = pageLabel(*contentView, {10, 34, w - 20, 24}, 16, true);
    profileImageView = platform::make<VZImageView>();
    (void)profileImageView->initWithFrame({20, 70, 50, 50});
    contentView->addSubview(profileImageView.get());
    nameEntryField = platform::TextField::textFieldWithFrame({80, 80, w - 100, 31});
    nameEntryField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    nameEntryField->setTag(kNameFieldTag);
    nameEntryField->setDelegate(this);
    nameEntryField->setAccessibilityLabel("name");
    contentView->addSubview(nameEntryField.get());
    acceptNameButton = pageButton(*contentView, this, &VZNewAccountController::onSubmitName,
                                  {20, 140, w - 40, 44}, "Accept");
    acceptNameButton->setTag(1);
    vz::account::makeMainSheetButton(*acceptNameButton);
    useDefaultNameButton = pageButton(*contentView, this, &VZNewAccountController::_useDefaultName,
                                      {20, 194, w - 40, 44}, "Use");
    useDefaultNameButton->setHidden(true);
    alreadyHaveAccountButton = pageButton(*contentView, this, &VZNewAccountController::_alreadyCreatedAccount,
                                          {20, 248, w - 40, 44}, "I already have an account");
    // Gives three thin strips at y = 300, 310 and 320.
    for (int tag : {102, 103, 104})
    {
        auto marker = View::viewWithFrame({0, 300.0f + float(tag - 102) * 10, w, 8});
        marker->setTag(tag);
        contentView->addSubview(marker.get());
    }
    setView(v);
}

// Runs on each return to the page too, for example from the login page, and starts it afresh: the
// field goes back to the last logged-in name and the loading cover is removed.
void VZNewAccountController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    setTitle("Creating New Account");
    stretchTagged(*view(), 1);
    appNameLabel->setText(nowPlaying());
    profileImageView->useLocalPlayerProfilePictureDefault();
    removeNameLoadingView();
    const std::string name = VadoZidor::lastLoggedInUserName();
    useDefaultNameButton->setTitleForAllStates("Use " + name);
    nameEntryField->setText(name);
    // The placeholder is more than a hint: onSubmitName takes it as the name when the field has
    // been emptied.
    nameEntryField->setPlaceholder(name);
    navigationItem()->setHidesBackButton(!m_allowNavigatingBack);
    post(m_areIntroFlowViewsHidden ? VZNSNotificationFullscreenFrameOn : VZNSNotificationFullscreenFrameOff);
    // Re-arms dismiss, which acts once for each time the page is shown.
    m_hasBeenDismissed = false;
}

void VZNewAccountController::viewDidAppear(bool animated)
{
    VZFormControllerHelper::viewDidAppear(animated);
    if (m_hideNavigationBar)
        vz::account::customAnimateNavigationController(navigationController(), false);
}

void VZNewAccountController::viewWillDisappear(bool animated)
{
    VZFormControllerHelper::viewWillDisappear(animated);
    post(VZNSNotificationFullscreenFrameOn);
}

void VZNewAccountController::viewDidDisappear(bool animated)
{
    VZFormControllerHelper::viewDidDisappear(animated);
    if (m_hideNavigationBar)
        vz::account::customAnimateNavigationController(navigationController(), true);
}

// Once the player edits, the main button submits a typed name, and the second button appears as
// the way to keep the default one.
void VZNewAccountController::textFieldDidBeginEditing(platform::TextField& field)
{
    VZFormControllerHelper::textFieldDidBeginEditing(field);
    acceptNameButton->setTitleForAllStates("Submit");
    useDefaultNameButton->setHidden(false);
}

// The form refers to the field by its tag and not to m_desiredName, so onSubmitName has to write a
// fallback name into the field for it to be sent.
void VZNewAccountController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("name", kNameFieldTag);
}

void VZNewAccountController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    writer.io("id", std::string("me"));
}

// Settles the name, then takes one of three ways: a blank one is refused with an alert, an
// unchanged one skips the request, and a new one is submitted. With the last name Ann and an
// emptied field, the placeholder puts Ann back and the flow goes on without a request. Surrounding
// spaces are not trimmed, so a name with a trailing space counts as new.
void VZNewAccountController::onSubmitName()
{
    (void)view();
    m_desiredName.clear();
    if (nameEntryField->text().empty())
        nameEntryField->setText(nameEntryField->placeholder());
    m_desiredName = nameEntryField->text();
    removeNameLoadingView();
    // A blank name (no text and no placeholder to stand for it) is neither sent nor taken as the
    // player's name: the player is told and stays on the page.
    if (m_desiredName.find_first_not_of(" \t\r\n") == std::string::npos)
    {
        m_desiredName.clear();
        platform::AlertView::alertWithTitle(kErrorAlertTitle, kBlankNameMessage, nullptr, "OK", {})->show();
        return;
    }
    if (m_desiredName == VadoZidor::lastLoggedInUserName())
    {
        continueFlow();
        return;
    }
    // Both buttons are locked while the request runs, so the name cannot be sent twice nor the
    // page left for the login form; onPresentingErrorDialog unlocks them.
    acceptNameButton->setEnabled(false);
    alreadyHaveAccountButton->setEnabled(false);
    showNameLoadingView("Submitting name...");
    onSubmitForm(acceptNameButton.get());
}

// Uses the name captured at submission, not the field's present text, so what is recorded locally
// is the name the request was started with.
void VZNewAccountController::onFormSubmitted()
{
    removeNameLoadingView();
    VadoZidor::loggedInUserChangedNameTo(m_desiredName);
    nameEntryField->setText(m_desiredName);
    m_desiredName.clear();
    continueFlow();
}

// Undoes what onSubmitName did before sending, so the player can correct the name and try again.
void VZNewAccountController::onPresentingErrorDialog()
{
    removeNameLoadingView();
    acceptNameButton->setEnabled(true);
    alreadyHaveAccountButton->setEnabled(true);
}

void VZNewAccountController::_useDefaultName()
{
    continueFlow();
}

// When the dashboard need not be closed, the page is finished here through dismiss. Otherwise the
// link page comes next, but only after the bootstrap has completed; until then the call has no
// effect.
void VZNewAccountController::continueFlow()
{
    if (!m_closeDashboardOnCompletion)
    {
        dismiss();
        return;
    }
    if (!VadoZidor::hasBootstrapCompleted())
        return;
    auto page =
        platform::ref_cast<VZLinkSocialNetworksController>(VZDashboard::loadPage("LinkSocialNetworks"));
    if (!page)
        return;
    // The link page now carries the completion delegate and invokes it in onSkip, so dismiss must
    // not be called here as well, or the caller would be told twice.
    page->setCompleteDelegate(mOnCompletionDelegate);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// The flag makes repeated calls harmless, as when both a button and a login page's completion lead
// here.
void VZNewAccountController::dismiss()
{
    if (m_hasBeenDismissed)
        return;
    m_hasBeenDismissed = true;
    // Closing the dashboard may release the last other reference to this page, yet the completion
    // delegate, a member, is invoked after it.
    Ref<VZNewAccountController> keep(this);
    VadoZidor::allowErrorScreens(true);
    if (m_closeDashboardOnCompletion)
        VZDashboard::dismissRootControllerOrItsModal();
    mOnCompletionDelegate.invoke(nullptr);
}

void VZNewAccountController::cancelled()
{
    mOnCancelDelegate.invoke(nullptr);
}

void VZNewAccountController::popBackToMe()
{
    if (auto* nav = navigationController())
        nav->popToViewController(this, true);
}

// Opens the login form with this page as its owner: cancelling pops back here, and a completed
// login ends this page through dismiss, without the link page that continueFlow may push.
void VZNewAccountController::_alreadyCreatedAccount()
{
    auto page =
        platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage("VadoZidorAccountLogin"));
    if (!page)
        return;
    // The login page is above this one on the stack: a plain pointer, no cycle.
    VZNewAccountController* self = this;
    page->setCancelDelegate(action([self] { self->popBackToMe(); }));
    page->setCompletionDelegate(action([self] { self->dismiss(); }));
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// Loads the view first, as the controls do not exist before that. All but the logo move up by 5,
// so the accept button goes from y = 140 to 135. The move is relative to the current frames.
void VZNewAccountController::hideContentFrame()
{
    (void)view();
    if (View* frame = view()->viewWithTag(101))
        frame->setHidden(true);
    for (const Ref<View>& sub : contentView->subviews())
        if (sub != dedirLogoLargeView)
        {
            Rect f = sub->frame();
            f.origin.y -= 5;
            sub->setFrame(f);
        }
}

// Lifts the whole form by 42 inside the intro navigation and by 32 elsewhere: the accept button at
// y = 140 ends at 98 or 108. The flag set near the end makes viewWillAppear post the full-screen
// notification from then on.
void VZNewAccountController::hideIntroFlowViews()
{
    (void)view();
    if (View* frame = view()->viewWithTag(101))
        frame->setHidden(true);
    const float up = VZIntroNavigationController::activeIntroNavigationController() ? 42 : 32;
    for (const Ref<View>& sub : contentView->subviews())
    {
        Rect f = sub->frame();
        f.origin.y -= up;
        sub->setFrame(f);
    }
    // Done after the shift, since it sets an absolute place: the strip tagged 102 ends flush with
    // its parent's bottom edge, whatever the loop did to it.
    if (View* bottom = view()->viewWithTag(102))
        if (View* parent = bottom->superview())
        {
            Rect f = bottom->frame();
            f.origin.y = parent->bounds().size.height - f.size.height;
            bottom->setFrame(f);
        }
    for (int tag : {103, 104})
        if (View* v = view()->viewWithTag(tag))
            v->setHidden(true);
    m_areIntroFlowViewsHidden = true;
    post(VZNSNotificationFullscreenFrameOn);
    setView(contentView);
}

// Covers the name field with a dimmed view of the same frame, added beside it in the same parent.
// A cover still in place would be forgotten and not removed, so removeNameLoadingView has to be
// called first, as onSubmitName does.
void VZNewAccountController::showNameLoadingView(const std::string& text)
{
    const Rect field = nameEntryField->frame();
    m_loadingView = View::viewWithFrame(field);
    m_loadingView->setBackgroundColor(platform::Color::colorWithWhite(0, 0.5f));
    m_loadingView->setOpaque(false);
    auto indicator =
        platform::ActivityIndicatorView::indicatorWithStyle(platform::ActivityIndicatorViewStyle::White);
    indicator->startAnimating();
    auto label = Label::labelWithFrame({0, 0, field.size.width, field.size.height});
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextColor(platform::Color::whiteColor());
    label->setText(text);
    const float textWidth = label->sizeThatFits({field.size.width, field.size.height}).width;
    Rect ind = indicator->frame();
    // Centres spinner, a gap of 4 and text as one group. In a field 200 wide, with a spinner of 20
    // and text of 100, the spinner starts at (200 - 124) / 2 = 38 and the label at 38 + 20 + 4 =
    // 62.
    ind.origin.x = (field.size.width - (ind.size.width + textWidth + 4)) / 2;
    ind.origin.y = (field.size.height - ind.size.height) / 2;
    indicator->setFrame(ind);
    label->setFrame({ind.origin.x + ind.size.width + 4, 0, field.size.width, field.size.height});
    m_loadingView->addSubview(indicator.get());
    m_loadingView->addSubview(label.get());
    if (View* parent = nameEntryField->superview())
        parent->addSubview(m_loadingView.get());
}

// May be called with no cover present; the pointer is cleared so that a second call does nothing.
void VZNewAccountController::removeNameLoadingView()
{
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    m_loadingView = nullptr;
}

// --- existing account ---

void VZExistingAccountController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    appNameLabel = pageLabel(*v, {10, 10, w - 20, 24}, 16, true);
    // Only one set of controls is built, the user picker or the single player's card, and the
    // members of the other stay null. Later methods tell the two forms apart by whether
    // selectUserWidget exists.
    if (m_multiple)
    {
        selectUserWidget = VZSelectUserWidget::widgetWithFrame({10, 40, w - 20, 220});
        selectUserWidget->setDelegate(this);
        v->addSubview(selectUserWidget.get());
        editButton = pageButton(*v, this, &VZExistingAccountController::_edit, {w - 90, 264, 80, 30}, "Edit");
    }
    else
    {
        profileImageView = platform::make<VZImageView>();
        (void)profileImageView->initWithFrame({20, 50, 50, 50});
        v->addSubview(profileImageView.get());
        usernameLabel = pageLabel(*v, {80, 50, w - 100, 24}, 16, true);
        scoreLabel = pageLabel(*v, {80, 76, w - 100, 20}, 13, false);
        okButton = pageButton(*v, this, &VZExistingAccountController::_ok, {20, 200, w - 40, 44}, "OK");
        okButton->setTag(1);
        vz::account::makeMainSheetButton(*okButton);
    }
    pageButton(*v, this, &VZExistingAccountController::_thisIsntMe, {20, 300, w - 40, 44}, "This isn't me");
    setView(v);
}

void VZExistingAccountController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    // The page keeps its light backdrop on a large screen too: cleared, it would stand on the
    // dashboard's dark frame, on which its dark titled buttons do not read.
}

void VZExistingAccountController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    post(VZNSNotificationFullscreenFrameOff);
    stretchTagged(*view(), 1);
    appNameLabel->setText(nowPlaying());
    // Only the single-player form has these labels and this picture. The default picture is set
    // first and stays if there is no picture address; a missing local user shows a score of 0.
    if (!selectUserWidget)
    {
        usernameLabel->setText(VadoZidor::lastLoggedInUserName());
        auto local = VadoZidor::localUser();
        scoreLabel->setText(std::to_string(local ? static_cast<int>(local->gamerScore()) : 0));
        profileImageView->useLocalPlayerProfilePictureDefault();
        const std::string url = VadoZidor::lastLoggedInUserProfilePictureUrl();
        if (!url.empty())
            profileImageView->setImageUrl(url);
    }
}

void VZExistingAccountController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    vz::account::customAnimateNavigationController(navigationController(), false);
}

void VZExistingAccountController::viewDidDisappear(bool animated)
{
    VZViewController::viewDidDisappear(animated);
    vz::account::customAnimateNavigationController(navigationController(), true);
}

void VZExistingAccountController::_ok()
{
    continueFlow();
}

// Reached from the OK button, from a picked user's bootstrap and from the login form's completion,
// which is why it first takes down a loading screen. Without a completed bootstrap the page is
// simply dismissed; otherwise the link page follows and takes over the completion delegate.
void VZExistingAccountController::continueFlow()
{
    hideLoadingScreen();
    if (!VadoZidor::hasBootstrapCompleted())
    {
        dismiss();
        return;
    }
    auto page =
        platform::ref_cast<VZLinkSocialNetworksController>(VZDashboard::loadPage("LinkSocialNetworks"));
    if (!page)
        return;
    page->setCompleteDelegate(mOnCompletionDelegate);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

void VZExistingAccountController::dismiss()
{
    if (m_hasBeenDismissed)
        return;
    m_hasBeenDismissed = true;
    // Keeps the page alive until its completion delegate has been invoked, since closing the
    // dashboard may drop the other references.
    Ref<VZExistingAccountController> keep(this);
    VadoZidor::allowErrorScreens(true);
    VZDashboard::dismissRootControllerOrItsModal();
    mOnCompletionDelegate.invoke(nullptr);
}

// The picked user becomes the local user at once, before the bootstrap for the same id is started.
// Success goes on through continueFlow, failure to the dead end.
void VZExistingAccountController::selectUserWidgetDidSelectUser(VZSelectUserWidget&, VZUser& user)
{
    VadoZidor::setLocalUser(Ref<VZUser>(&user));
    VadoZidor::doBootstrapAsUserId(user.resourceId(),
                                   VZDelegate(this, &VZExistingAccountController::continueFlow),
                                   VZDelegate(this, &VZExistingAccountController::onBootstrapFailure));
    showLoadingScreen();
}

void VZExistingAccountController::onBootstrapFailure()
{
    hideLoadingScreen();
    vz::account::pushDeadEnd(navigationController(), VZAccountSetupBaseController::kLoginFailedMessage);
}

// The button's normal title is the only record of the editing state, so the text compared here
// must stay equal to the one given in loadView.
void VZExistingAccountController::_edit()
{
    if (!editButton || !selectUserWidget)
        return;
    if (editButton->titleForState(platform::ControlStateNormal) == "Edit")
    {
        editButton->setTitle("Done", platform::ControlStateNormal);
        editButton->setTitle("Done", platform::ControlStateHighlighted);
        selectUserWidget->setEditing(true);
    }
    else
    {
        editButton->setTitle("Edit", platform::ControlStateNormal);
        editButton->setTitle("Edit", platform::ControlStateHighlighted);
        selectUserWidget->setEditing(false);
    }
}

void VZExistingAccountController::popBackToMe()
{
    if (auto* nav = navigationController())
        nav->popToViewController(this, true);
}

// Unlike the new account page, a completed login here goes through continueFlow, so the player is
// still offered the link page.
void VZExistingAccountController::_thisIsntMe()
{
    auto page =
        platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage("VadoZidorAccountLogin"));
    if (!page)
        return;
    VZExistingAccountController* self = this;
    page->setCancelDelegate(action([self] { self->popBackToMe(); }));
    page->setCompletionDelegate(action([self] { self->continueFlow(); }));
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// --- switch account ---

VZUseNewOrOldAccountController::VZUseNewOrOldAccountController()
    : VZTableSequenceControllerHelper(platform::TableViewStyle::Plain)
{
    setTitle("Choose Account");
}

void VZUseNewOrOldAccountController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    const float w = view()->bounds().size.width;
    auto header = Label::labelWithFrame({0, 0, w, 44});
    header->setText("Choose the account to play with");
    header->setTextAlignment(platform::TextAlignment::Center);
    tableView()->setTableHeaderView(header);
    // The footer's height of 64 is the 44 of the button with 10 above and 10 below.
    auto footer = View::viewWithFrame({0, 0, w, 64});
    footerButton = pageButton(*footer, this, &VZUseNewOrOldAccountController::clickedUseOld,
                              {20, 10, w - 40, 44}, "Use another account");
    vz::account::makeMainSheetButton(*footerButton);
    if (auto image = footerButton->currentBackgroundImage())
        footerButton->setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7),
                                         platform::ControlStateNormal);
    tableView()->setTableFooterView(footer);
}

Ref<VZService> VZUseNewOrOldAccountController::getService()
{
    return VZUserService::sharedInstance();
}

void VZUseNewOrOldAccountController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure)
{
    VZUserService::findUsersForLocalDevice(onSuccess, onFailure);
}

void VZUseNewOrOldAccountController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
}

// Rows that are not users are ignored. For a user it follows the same order as the credential
// forms: copy the login, destroy the credentials, then bootstrap as the chosen id.
void VZUseNewOrOldAccountController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                      const platform::IndexPath&)
{
    auto user = platform::ref_cast<VZUser>(resource);
    if (!user)
        return;
    showLoadingScreen();
    m_keptLogin = vz::account::KeptLogin::current();
    if (auto provider = VZProvider::shared())
        provider->destroyLocalCredentials();
    VadoZidor::doBootstrapAsUserId(user->resourceId(),
                                   VZDelegate(this, &VZUseNewOrOldAccountController::_bootstrapSuccess),
                                   VZDelegate(this, &VZUseNewOrOldAccountController::_bootstrapFailure));
}

// Serves both this page's own bootstrap and the login form opened by clickedUseOld. In the second
// case the kept login here is already empty, as the form holds its own copy.
void VZUseNewOrOldAccountController::_bootstrapSuccess()
{
    m_keptLogin = {};
    hideLoadingScreen();
    VZDashboard::reloadInactiveTabBars();
    auto page = VZAccountSetupBaseController::getStandardLoggedInController();
    // The message returns to the bottom page of the stack, passing over this chooser and a login
    // form that may still lie above it.
    if (auto* message = dynamic_cast<VZShowMessageAndReturnController*>(page.get()))
        if (auto* nav = navigationController(); nav && !nav->viewControllers().empty())
            message->controllerToPopTo = nav->viewControllers().front();
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// The old login is put back before the dead end is shown, since onCellWasClicked had already
// destroyed it.
void VZUseNewOrOldAccountController::_bootstrapFailure()
{
    hideLoadingScreen();
    m_keptLogin.restore();
    m_keptLogin = {};
    vz::account::pushDeadEnd(navigationController(), VZAccountSetupBaseController::kLoginFailedMessage);
}

void VZUseNewOrOldAccountController::_popBackToRoot()
{
    VZDashboard::reloadInactiveTabBars();
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}

// Only success and cancel are wired, because the login form restores the previous login itself
// when its bootstrap fails. Cancelling goes to the root and not back to this chooser.
void VZUseNewOrOldAccountController::clickedUseOld()
{
    auto page =
        platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage("VadoZidorAccountLogin"));
    if (!page)
        return;
    page->setHideIntroFlowSpacer(true);
    VZUseNewOrOldAccountController* self = this;
    page->setCompletionDelegate(action([self] { self->_bootstrapSuccess(); }));
    page->setCancelDelegate(action([self] { self->_popBackToRoot(); }));
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

// --- link social networks ---

bool VZLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen()
{
    return gSessionSeenLinkSocialNetworks;
}

void VZLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen()
{
    gSessionSeenLinkSocialNetworks = false;
}

void VZLinkSocialNetworksController::loadView()
{
    auto v = pageView();
    const float w = v->bounds().size.width;
    mAppNameLabel = pageLabel(*v, {10, 10, w - 20, 24}, 16, true);
    mBtnConnectFacebook = pageButton(*v, this, &VZLinkSocialNetworksController::onImportFromFacebook,
                                     {20, 50, w - 40, 44}, "Connect Facebook");
    mBtnConnectTwitter = pageButton(*v, this, &VZLinkSocialNetworksController::onImportFromTwitter,
                                    {20, 104, w - 40, 44}, "Connect Twitter");
    auto locationLabel = pageLabel(*v, {20, 164, w - 140, 27}, 14, false);
    locationLabel->setText("Share my location");
    // The switch spans w - 114 to w - 20, leaving the page's margin of 20. Its label starts at 20
    // and ends at w - 120, so a gap of 6 remains between them.
    mShareLocationSwitch = platform::Switch::switchWithFrame({w - 114, 164, 94, 27});
    mShareLocationSwitch->setAccessibilityLabel("Share my location");
    v->addSubview(mShareLocationSwitch.get());
    auto onlineLabel = pageLabel(*v, {20, 204, w - 140, 27}, 14, false);
    onlineLabel->setText("Share my online status");
    mShareOnlineStatusSwitch = platform::Switch::switchWithFrame({w - 114, 204, 94, 27});
    mShareOnlineStatusSwitch->setAccessibilityLabel("Share my online status");
    v->addSubview(mShareOnlineStatusSwitch.get());
    auto done = pageButton(*v, this, &VZLinkSocialNetworksController::onSkip, {20, 250, w - 40, 44}, "Done");
    vz::account::makeMainSheetButton(*done);
    setView(v);
}

void VZLinkSocialNetworksController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    (void)view();
    // Distance unit 1 stands for not sharing the location, matching what onSkip writes. Both
    // states are remembered so that onSkip can tell which switches were changed.
    mShareLocationOriginalState = VadoZidor::userDistanceUnit() != 1;
    mShareOnlineStatusOriginalState = VadoZidor::loggedInUserSharesOnlineStatus();
    mAppNameLabel->setText(nowPlaying());
    // Read again each time the page appears, so a network linked on a credential page has its
    // button disabled on the way back.
    mBtnConnectTwitter->setEnabled(!VadoZidor::loggedInUserHasTwitterCredential());
    mBtnConnectFacebook->setEnabled(!VadoZidor::loggedInUserHasSnclientCredential());
    mShareLocationSwitch->setOn(mShareLocationOriginalState);
    mShareOnlineStatusSwitch->setOn(mShareOnlineStatusOriginalState);
}

void VZLinkSocialNetworksController::viewDidAppear(bool animated)
{
    VZViewController::viewDidAppear(animated);
    // Set only once the page has really appeared; loading it alone does not count as having been
    // seen.
    gSessionSeenLinkSocialNetworks = true;
    vz::account::customAnimateNavigationController(navigationController(), false);
    if (!vz::ui::isLargeScreen())
    {
        Rect b = platform::Screen::mainScreen()->bounds();
        // The width and height are swapped in landscape, so 320 by 480 becomes 480 by 320.
        if (vz::ui::isInLandscapeMode())
            std::swap(b.size.width, b.size.height);
        // The screen as far as the page's holder reaches: the whole of it in the set-up's
        // full-screen container, the holder's own frame when the dashboard shows the page between
        // its strip and its tab bar (past it the page would run under the tab bar, cut off).
        if (platform::View* holder = view()->superview(); holder && holder->window())
        {
            // Turns the screen into the holder's coordinates and cuts it to the holder. For a 480
            // by 320 screen and a holder of 480 by 230 at y = 40, the screen is at y = -40 there
            // and the result is 480 by 230 at the origin. An empty result is not used, so the page
            // keeps the screen's size.
            const Rect inside = holder->convertRectFromView(b, nullptr).intersection(holder->bounds());
            if (inside.size.width > 0 && inside.size.height > 0)
                b = inside;
        }
        view()->setFrame(b);
    }
}

void VZLinkSocialNetworksController::viewDidDisappear(bool animated)
{
    VZViewController::viewDidDisappear(animated);
    vz::account::customAnimateNavigationController(navigationController(), true);
}

void VZLinkSocialNetworksController::pushCredentialPage(const std::string& name)
{
    auto page = platform::ref_cast<VZAccountSetupBaseController>(VZDashboard::loadPage(name));
    if (!page)
        return;
    // Set before the page is shown, so that its submission adds to the present login and does not
    // replace it. The flag also makes the form look down the stack for the page to return to.
    page->setAddingAdditionalCredential(true);
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

void VZLinkSocialNetworksController::onImportFromFacebook()
{
    pushCredentialPage("FacebookAccountLogin");
}

void VZLinkSocialNetworksController::onImportFromTwitter()
{
    pushCredentialPage("TwitterAccountLogin");
}

// Saves the switches and ends the flow. A setting is sent only when its switch differs from the
// state recorded in viewWillAppear, and the empty delegates mean that the player is not held up by
// the reply.
void VZLinkSocialNetworksController::onSkip()
{
    Ref<VZLinkSocialNetworksController> keep(this);
    if (mShareLocationSwitch->isOn() != mShareLocationOriginalState)
    {
        VZUserSettingService::setUserSettingWithKey("location", mShareLocationSwitch->isOn(), VZDelegate(),
                                                    VZDelegate());
        // Updates the local value without waiting for the server: 0 for sharing, 1 for not
        // sharing, the same coding viewWillAppear reads.
        VadoZidor::setUserDistanceUnit(mShareLocationSwitch->isOn() ? 0 : 1);
    }
    if (mShareOnlineStatusSwitch->isOn() != mShareOnlineStatusOriginalState)
    {
        VZUserSettingService::setUserSettingWithKey("presence", mShareOnlineStatusSwitch->isOn(),
                                                    VZDelegate(), VZDelegate());
        // Switching the status off also drops a live presence connection at once.
        if (!mShareOnlineStatusSwitch->isOn())
            if (auto presence = VZPresenceService::sharedInstance())
                presence->disconnect();
    }
    VadoZidor::setDoneWithGetTheMost(true);
    // With Game Center in use the flow has one more page, so the dashboard stays open; otherwise
    // it is closed here.
    if (VadoZidor::isUsingGameCenter())
    {
        if (auto* nav = navigationController())
            nav->pushViewController(VZDashboard::loadPage("GameCenterIntegration"), true);
    }
    else
    {
        VadoZidor::startLocationManagerIfAllowed();
        VadoZidor::allowErrorScreens(true);
        VZDashboard::dismissRootControllerOrItsModal();
    }
    // Invoked on both branches and last, after the page has been covered or dismissed; the
    // reference taken at the top keeps this member valid until then.
    mOnCompletionDelegate.invoke(nullptr);
}
