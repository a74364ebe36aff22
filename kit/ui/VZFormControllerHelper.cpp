/*
 * Runs a form page from loading to reply. viewDidLoad prepares the tag actions, the map from
 * parameter names to view tags, and the scroll view; the keyboard handlers live from appearance to
 * disappearance and shrink or restore that scroll view. Submitting reads the tagged views into a
 * query writer, sends it through the provider, and ends in the responded or the errored behaviour.
 * m_isSubmitting spans that whole path and blocks a second submission, so each outcome has to
 * clear it.
 */
#include "kit/ui/VZFormControllerHelper.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

using platform::Ref;
using platform::View;

namespace VZViewDataGetter
{

// Looks up each tag under the given view and writes the value its kind of view holds: a switch's
// state, or the text of a text view, field or label. If no view has the tag, the casts fail and
// the name is left out of the parameters.
void getData(View* view, const VZViewDataMap& map, VZISerializer& writer)
{
    for (const auto& [name, tag] : map)
    {
        View* v = VZViewHelper::findViewByTag(view, tag);
        if (auto* s = dynamic_cast<platform::Switch*>(v))
            writer.io(name.c_str(), s->isOn());
        else if (auto* t = dynamic_cast<platform::TextView*>(v))
            writer.io(name.c_str(), t->text());
        else if (auto* f = dynamic_cast<platform::TextField*>(v))
            writer.io(name.c_str(), f->text());
        else if (auto* l = dynamic_cast<platform::Label*>(v))
            writer.io(name.c_str(), l->text());
    }
}

} // namespace VZViewDataGetter

namespace
{

// The search resumes after the inserted text, so a replacement is not itself replaced. The text
// searched for must not be empty, since an empty one matches everywhere and the loop would not
// end.
void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool isTextInput(View* v)
{
    return dynamic_cast<platform::TextField*>(v) || dynamic_cast<platform::TextView*>(v);
}

} // namespace

// The keyboard handlers capture this object, so they must be gone before it is destroyed.
VZFormControllerHelper::~VZFormControllerHelper()
{
    stopObservingKeyboard();
}

void VZFormControllerHelper::stopObservingKeyboard()
{
    for (auto token : m_keyboardTokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    // An empty list tells viewDidAppear to register again, and makes a second call here do
    // nothing.
    m_keyboardTokens.clear();
}

void VZFormControllerHelper::viewDidLoad()
{
    // The view controller base's own set-up is not run: the form sizes its scroll view itself.
    m_httpService = VZProvider::createHttpService();
    // Emptied first, so that loading the view again doesn't keep actions from the earlier load.
    m_tagActions.clear();
    registerActionsNow();
    m_viewDataMap = platform::make<VZViewDataMap>();
    populateViewDataMap(*m_viewDataMap);
    VZViewHelper::setAsDelegateForAllTextFields(this, this, view());
    VZViewHelper::setReturnKeyForAllTextFields(platform::ReturnKeyType::Send, view());
    // Stays empty on a page without a scroll view; the keyboard and scrolling code checks for
    // that.
    m_scrollContainerView = Ref<platform::ScrollView>(VZViewHelper::findFirstScrollView(view()));
    if (m_scrollContainerView)
        m_scrollContainerView->setContentSize(VZViewHelper::sizeThatFitsTight(m_scrollContainerView.get()));
}

void VZFormControllerHelper::viewDidAppear(bool animated)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Appearing twice without disappearing between must not add the handlers twice.
    if (m_keyboardTokens.empty())
    {
        m_keyboardTokens.push_back(center.addObserver(platform::KeyboardDidShowNotification, nullptr,
                                                      [this](const platform::Notification& n)
                                                      { keyboardDidShow(n); }));
        m_keyboardTokens.push_back(center.addObserver(platform::KeyboardDidHideNotification, nullptr,
                                                      [this](const platform::Notification& n)
                                                      { keyboardDidHide(n); }));
    }
    VZViewController::viewDidAppear(animated);
}

void VZFormControllerHelper::viewWillDisappear(bool animated)
{
    if (m_httpService)
        m_httpService->cancelAllRequests();
    // The keyboard observers are still in place here and go only in viewDidDisappear, so a hide
    // notice that arrives in between is still handled.
    VZViewHelper::resignFirstResponder(view());
    VZViewController::viewWillDisappear(animated);
}

void VZFormControllerHelper::viewDidDisappear(bool animated)
{
    VZViewController::viewDidDisappear(animated);
    stopObservingKeyboard();
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
}

void VZFormControllerHelper::registerAction(const VZDelegate& action, int tag)
{
    // The delegate is copied into the action, so the caller's own need not outlive this call. It
    // is invoked with a null argument, not with the view that was touched.
    m_tagActions.emplace(tag, [action] { action.invoke(nullptr); });
}

// The sender's tag picks the action; a tag without one is ignored.
void VZFormControllerHelper::onTriggerAction(View& sender)
{
    auto it = m_tagActions.find(sender.tag());
    if (it != m_tagActions.end())
        it->second();
}

// True only while the page sits in a navigation controller.
bool VZFormControllerHelper::canReceiveCallbacksNow()
{
    return navigationController() != nullptr;
}

// Tags give the order of the fields. From a field with tag 3, return looks for tag 4: a text input
// there takes the focus, another kind of view just closes the keyboard, and no view at all means
// this was the last field, so the form is submitted.
bool VZFormControllerHelper::textFieldShouldReturn(platform::TextField& field)
{
    View* next = VZViewHelper::findViewByTag(view(), field.tag() + 1);
    if (next && isTextInput(next))
        next->becomeFirstResponder();
    else if (next)
        field.resignFirstResponder();
    else
        onSubmitForm(&field);
    return true;
}

void VZFormControllerHelper::beginEditing(View& field)
{
    m_activeTextField = &field;
    scrollToActiveField(true);
}

void VZFormControllerHelper::endEditing(View& field)
{
    // Clears only its own entry: if another field has already become the active one, a late end
    // notice from the old field must not erase it.
    if (m_activeTextField == &field)
        m_activeTextField = nullptr;
}

void VZFormControllerHelper::textFieldDidBeginEditing(platform::TextField& field)
{
    beginEditing(field);
}

void VZFormControllerHelper::textFieldDidEndEditing(platform::TextField& field)
{
    endEditing(field);
}

void VZFormControllerHelper::textViewDidBeginEditing(platform::TextView& v)
{
    beginEditing(v);
}

void VZFormControllerHelper::textViewDidEndEditing(platform::TextView& v)
{
    endEditing(v);
}

void VZFormControllerHelper::scrollToActiveField(bool animated)
{
    if (!m_activeTextField || !m_scrollContainerView)
        return;
    platform::Rect f = m_activeTextField->frame();
    View* parent = m_activeTextField->superview();
    // A frame is relative to its parent. For a field directly in the scroll view it can be used as
    // it is; otherwise the parent's origin is added, so a field at y 10 in a row at y 120 is
    // sought at 130. Only the immediate parent's offset is counted.
    if (parent && parent != m_scrollContainerView.get())
    {
        f.origin.x += parent->frame().origin.x;
        f.origin.y += parent->frame().origin.y;
    }
    m_scrollContainerView->scrollRectToVisible(f, animated);
}

void VZFormControllerHelper::keyboardDidShow(const platform::Notification& n)
{
    // A repeated show notice must stop here: the scroll view is already shortened, and its height
    // would be saved below as the full one.
    if (m_isKeyboardShown)
        return;
    // Nothing is resized on a large screen or without a scroll view, but the flag still follows
    // the keyboard.
    if (vz::ui::isLargeScreen() || !m_scrollContainerView)
    {
        m_isKeyboardShown = true;
        return;
    }
    View* top = m_scrollContainerView.get();
    // Climbs to the view just below the window, so that the scroll view's position and the full
    // height are measured in the same view.
    while (top->superview() && !dynamic_cast<platform::Window*>(top->superview()))
        top = top->superview();
    const platform::Size keyboard =
        platform::Keyboard::rectFromUserInfo(n.userInfo, platform::KeyboardBoundsUserInfoKey).size;
    // On a small screen in landscape, the width of the reported rectangle is taken as the
    // keyboard's height: 162 by 480 counts as 162.
    const float keyboardHeight =
        vz::ui::isInLandscapeMode() && !vz::ui::isLargeScreen() ? keyboard.width : keyboard.height;
    const platform::Point origin = m_scrollContainerView->superview()
                                       ? m_scrollContainerView->superview()->convertPointToView(
                                             m_scrollContainerView->frame().origin, top)
                                       : m_scrollContainerView->frame().origin;
    // Saved before the frame changes; keyboardDidHide puts this height back.
    m_viewHeightWithoutKeyboard = m_scrollContainerView->frame().size.height;
    platform::Rect f = m_scrollContainerView->frame();
    // What remains between the scroll view's top and the keyboard. With a top view 480 high, a
    // keyboard of 216 and the scroll view starting at 64, the height becomes 200.
    f.size.height = top->frame().size.height - keyboardHeight - origin.y;
    View::beginAnimations("");
    View::setAnimationDuration(0.3);
    m_scrollContainerView->setFrame(f);
    // Comes after the new frame, because what counts as visible depends on the shortened height.
    // It asks for no animation of its own as it runs inside the animation block.
    scrollToActiveField(false);
    View::commitAnimations();
    m_isKeyboardShown = true;
}

void VZFormControllerHelper::keyboardDidHide(const platform::Notification&)
{
    if (!m_isKeyboardShown)
        return;
    m_isKeyboardShown = false;
    // The same test as in keyboardDidShow: in these cases no height was saved, so there is none to
    // restore.
    if (vz::ui::isLargeScreen() || !m_scrollContainerView)
        return;
    platform::Rect f = m_scrollContainerView->frame();
    f.size.height = m_viewHeightWithoutKeyboard;
    View::beginAnimations("");
    View::setAnimationDuration(0.3);
    m_scrollContainerView->setFrame(f);
    View::commitAnimations();
}

void VZFormControllerHelper::onSubmitForm(View*)
{
    // A second press while a request is under way is dropped.
    if (m_isSubmitting)
        return;
    if (shouldShowLoadingScreenWhileSubmitting())
        if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
            nav->showLoadingIndicator();
    if (shouldDismissKeyboardWhenSubmitting())
        VZViewHelper::resignFirstResponder(view());
    // Set before submitForm, which can fail at once and clear the flag through
    // _requestErroredBehavior. Set afterwards, it would stay true and block further submissions.
    m_isSubmitting = true;
    submitForm();
}

// The values of the mapped views go inside a scope named after the resource.
Ref<VZHttpNestedQueryStringWriter> VZFormControllerHelper::formParameters()
{
    auto writer = platform::make<VZHttpNestedQueryStringWriter>();
    const std::string scope = singularResourceName();
    writer->openScope(scope.c_str(), false);
    if (m_viewDataMap)
        VZViewDataGetter::getData(view(), *m_viewDataMap, *writer);
    writer->closeScope();
    // Added after the scope is closed, so these parameters stand beside the resource's own and not
    // within it.
    addHiddenParameters(*writer);
    return writer;
}

void VZFormControllerHelper::submitForm()
{
    // The views are read before onBeforeFormSubmitted runs, so text that hook changes in them is
    // not part of this request. The path is asked for after the hook.
    Ref<VZHttpNestedQueryStringWriter> writer = formParameters();
    onBeforeFormSubmitted();
    Ref<VZProvider> provider = VZProvider::shared();
    const std::string path = getFormSubmissionUrl();
    if (path.empty())
    {
        // A page whose path takes an id that names no path segment has none: nothing is sent
        // (not a post to the service's root), and the submission fails as any other would.
        platform::log("VZFormControllerHelper: the form has no path to be sent to; nothing is sent");
        _requestErroredBehavior(nullptr);
    }
    else if (!provider)
    {
        // Without the kit's provider nothing can be sent: the submission fails as any other would.
        platform::log("VZFormControllerHelper: the kit is not started; \"" + path + "\" is not sent");
        _requestErroredBehavior(nullptr);
    }
    else if (shouldUseOAuth())
        provider->performAction(
            path, writer->getQueryParametersAsOAuthURLRequestParameters(), getHTTPMethod(),
            VZDelegate(this, &VZFormControllerHelper::_requestRespondedBehavior),
            VZDelegate(this, &VZFormControllerHelper::_requestErroredBehavior),
            // No notice object: the kit's screens have a notice class of their own under the same
            // name, and making the request path's one here would clash with it in one program.
            VZProvider::kRequestWithNoticeToo, nullptr, true);
    // A form that does not use OAuth (a log-in with a password) goes unsigned. One that cannot be
    // sent (a plain-http "server-url" off this machine) fails as any other submission would,
    // rather than leaving the form waiting.
    else if (!provider->performUnsignedAction(
                 path, writer->getQueryParametersAsOAuthURLRequestParameters(), getHTTPMethod(),
                 VZDelegate(this, &VZFormControllerHelper::_requestRespondedBehavior),
                 VZDelegate(this, &VZFormControllerHelper::_requestErroredBehavior),
                 VZProvider::kRequestWithNoticeToo, nullptr))
        _requestErroredBehavior(nullptr);
    // Reached on each branch, even when the submission has already failed above, so it is no sign
    // that a request went out.
    onAfterFormSubmitted();
}

void VZFormControllerHelper::_requestRespondedBehavior(Ref<platform::Object> loader)
{
    // Cleared ahead of onFormSubmitted, so that hook may submit again.
    m_isSubmitting = false;
    // Emptied first, so a reply from a loader of another type doesn't leave the previous body
    // behind. The body is filled in before onFormSubmitted, which can then read it.
    m_lastReplyBody.clear();
    if (auto* request = dynamic_cast<OAuthAPIRequestLoader*>(loader.get()))
        m_lastReplyBody.assign(reinterpret_cast<const char*>(request->data().bytes()),
                               request->data().length());
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
    onFormSubmitted();
}

// Turns an "errors" element into one line for each child. A field "login" with the reason "is
// taken" gives "- login: is taken", while the field "base" gives the reason alone. Data that
// doesn't parse or has no such element gives empty text, which errorMessageFor takes as a cue to
// use the general message.
std::string VZFormControllerHelper::errorTextFromReply(const std::string& body)
{
    std::string text;
    auto document = VZXmlDocument::xmlDocumentWithData(body);
    if (!document || !document->pushNextUnreadScopeWithNameIfAvailable("errors"))
        return text;
    while (auto error = document->readNextElement())
    {
        std::string field, reason;
        error->getValueWithName("field", field);
        error->getValueWithName("reason", reason);
        replaceAll(reason, "&lt;", "<");
        replaceAll(reason, "&gt;", ">");
        // The ampersand comes last: done first, it would turn "&amp;lt;" into "&lt;" and then into
        // "<", one step too far.
        replaceAll(reason, "&amp;", "&");
        if (field == "base")
            text += reason + "\n";
        else
            text += "- " + field + ": " + reason + "\n";
    }
    document->popScope();
    return text;
}

// Prefers the reasons in the server's reply. With no loader, or a reply that names no errors, it
// describes the loader's error, or a general one if there is none, and adds the domain and code:
// domain D with code 0 ends in "(D[0])".
void VZFormControllerHelper::errorMessageFor(OAuthAPIRequestLoader* loader, std::string& message,
                                             std::string& button)
{
    if (loader)
    {
        const platform::Data& data = loader->data();
        message = errorTextFromReply(std::string(reinterpret_cast<const char*>(data.bytes()), data.length()));
    }
    else
        message.clear();
    if (!message.empty())
    {
        button = "Ok";
        return;
    }
    const platform::Error error = loader && loader->error() ? *loader->error()
                                                            : platform::Error("VZFormControllerHelper", 0,
                                                                              "The form could not be sent");
    message = error.localizedDescription() + " (" + error.domain + "[" + std::to_string(error.code) + "])";
    button = "Ok.";
}

// Also called directly by submitForm with null when nothing could be sent; the cast then gives no
// loader and the general message is shown.
void VZFormControllerHelper::_requestErroredBehavior(Ref<platform::Object> failed)
{
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
    onPresentingErrorDialog();
    std::string message, button;
    errorMessageFor(dynamic_cast<OAuthAPIRequestLoader*>(failed.get()), message, button);
    platform::AlertView::alertWithTitle(kErrorAlertTitle, message, nullptr, button, {})->show();
    // Cleared last, so a submission attempted from onPresentingErrorDialog is still refused; after
    // the alert has been shown the form can be sent again.
    m_isSubmitting = false;
}
