#pragma once
// The base of every kit page that edits fields and sends them to the server. The page numbers its
// editable views with tags 1, 2, 3 … in the order of entry, names the server field of each tag and
// the resource the form writes, and chooses the action path. The helper moves from field to field
// on return (return in the last one submits), keeps the active field visible above the keyboard,
// sends the values as nested parameters (resource[field]) through the kit's provider, and turns the
// server's error list into one alert.

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/kernel/VZViewDataMap.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class OAuthAPIRequestLoader;

namespace VZViewDataGetter
{
// For each (field name, tag) of the map, in order, the value of the view with that tag below view:
// a switch's on state, the text of a text view, text field or label. Views of other kinds and
// missing tags write nothing.
void getData(platform::View* view, const VZViewDataMap& map, VZISerializer& writer);
} // namespace VZViewDataGetter

class VZFormControllerHelper : public VZViewController,
                               public VZCallbackable,
                               public platform::TextFieldDelegate,
                               public platform::TextViewDelegate
{
public:
    ~VZFormControllerHelper() override;

    // ---- Overridables
    virtual void populateViewDataMap(VZViewDataMap& map) {}
    virtual void registerActionsNow() {}
    [[nodiscard]] virtual std::string singularResourceName() { return {}; }
    [[nodiscard]] virtual std::string getFormSubmissionUrl() { return {}; }
    [[nodiscard]] virtual std::string getHTTPMethod() { return "POST"; }
    virtual void addHiddenParameters(VZHttpNestedQueryStringWriter& writer) {}
    // NO: the form is sent unsigned and needs no approval of the kit (a log-in with a password).
    [[nodiscard]] virtual bool shouldUseOAuth() { return true; }
    [[nodiscard]] std::string getLoadingScreenText() const override { return "Submitting"; }
    [[nodiscard]] virtual bool shouldShowLoadingScreenWhileSubmitting() { return true; }
    [[nodiscard]] virtual bool shouldDismissKeyboardWhenSubmitting() { return true; }
    virtual void onBeforeFormSubmitted() {}
    virtual void onAfterFormSubmitted() {}
    virtual void onFormSubmitted() {}
    virtual void onPresentingErrorDialog() {}

    // ---- Operations
    // The first action registered for a tag stays. A delegate keeps its target alive, so a page
    // registers its own member functions with the member form, which does not keep the page.
    void registerAction(const VZDelegate& action, int tag);
    template <class M> void registerAction(void (M::*action)(), int tag)
    {
        m_tagActions.emplace(tag, [this, action] { (dynamic_cast<M&>(*this).*action)(); });
    }
    void onTriggerAction(platform::View& sender);
    void onTriggerBarAction(platform::View& sender) { onTriggerAction(sender); }
    // Nothing while a submission is under way.
    void onSubmitForm(platform::View* sender);
    virtual void submitForm();
    // The parameters submitForm sends: the fields inside the resource's scope, then the hidden ones.
    [[nodiscard]] platform::Ref<VZHttpNestedQueryStringWriter> formParameters();
    bool canReceiveCallbacksNow() override;
    [[nodiscard]] bool isSubmitting() const { return m_isSubmitting; }
    // The body of the reply that reached onFormSubmitted (empty before the first).
    [[nodiscard]] const std::string& lastReplyBody() const { return m_lastReplyBody; }
    [[nodiscard]] bool isKeyboardShown() const { return m_isKeyboardShown; }
    [[nodiscard]] platform::View* activeTextField() const { return m_activeTextField; }
    [[nodiscard]] platform::ScrollView* scrollContainerView() const { return m_scrollContainerView.get(); }

    // The error list of a failed submission as the alert shows it; empty when the body holds none.
    [[nodiscard]] static std::string errorTextFromReply(const std::string& body);
    // The alert's text and button for a failed request (the loader may be empty).
    static void errorMessageFor(OAuthAPIRequestLoader* loader, std::string& message, std::string& button);
    static constexpr const char* kErrorAlertTitle = "Oops! There was a problem:";

    // ---- Steps
    void _requestRespondedBehavior(platform::Ref<platform::Object> loader);
    void _requestErroredBehavior(platform::Ref<platform::Object> loader);

    // ---- Controller and delegate calls
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool textFieldShouldReturn(platform::TextField& field) override;
    void textFieldDidBeginEditing(platform::TextField& field) override;
    void textFieldDidEndEditing(platform::TextField& field) override;
    void textViewDidBeginEditing(platform::TextView& view) override;
    void textViewDidEndEditing(platform::TextView& view) override;

protected:
    void keyboardDidShow(const platform::Notification& n);
    void keyboardDidHide(const platform::Notification& n);

private:
    void beginEditing(platform::View& field);
    void endEditing(platform::View& field);
    void scrollToActiveField(bool animated);
    void stopObservingKeyboard();

    std::map<int, std::function<void()>> m_tagActions;
    platform::Ref<platform::ScrollView> m_scrollContainerView;
    platform::View* m_activeTextField = nullptr;
    platform::Ref<VZViewDataMap> m_viewDataMap;
    VZPointer<VZHttpService> m_httpService;
    bool m_isKeyboardShown = false;
    float m_viewHeightWithoutKeyboard = 0;
    bool m_isSubmitting = false;
    std::string m_lastReplyBody;
    std::vector<std::uint64_t> m_keyboardTokens;
};
