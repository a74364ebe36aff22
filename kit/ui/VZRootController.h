#pragma once
// The root view controller of the kit's dashboard: it holds the content controller (the tabbed
// dashboard or one modal flow), slides it in and out over a dimming overlay, shows modals as
// half-screen sheets on a large screen, rotates only to the dashboard's orientation and, on a large
// screen, moves the dashboard and its framed pages out of the keyboard's way.
//
// Whether a transition that ends belonged to a show or a hide is kept as an explicit state set by
// showController and hideController, so the end of a hide always lets the content controller go.
// And the resume view: a small tappable view with a background image that runs an action.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <vector>

// A page that wants to be moved up by some height while the keyboard shows.
class VZKeyboardAdjustment
{
public:
    virtual ~VZKeyboardAdjustment() = default;
    [[nodiscard]] virtual float _keyboardAdjustment() = 0;
};

class VZRootController : public platform::ViewController
{
public:
    enum class TransitionState
    {
        Idle,
        Showing,
        Hiding,
    };

    VZRootController();
    ~VZRootController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    [[nodiscard]] bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    void showController(platform::Ref<platform::ViewController> controller);
    void hideController();
    // The end of the show or hide transition; then the facade's end-of-transition step.
    void animationDidStop(bool finished);

    // Half-screen sheets on a large screen, the platform's modals otherwise.
    void presentModalViewController(platform::Ref<platform::ViewController> controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated);
    void presentNonFullScreenModalViewController(platform::Ref<platform::ViewController> controller,
                                                 bool animated);
    void dismissNonFullScreenModalViewControllerAnimated(bool animated);
    [[nodiscard]] platform::ViewController* modalViewController() const;
    void cleanupSubviews();

    [[nodiscard]] platform::View* containerView() { return (void)view(), m_containerView.get(); }
    [[nodiscard]] platform::View* bgOverlay() { return (void)view(), m_bgOverlay.get(); }
    [[nodiscard]] platform::ImageView* bgDropShadow() const { return m_bgDropShadow.get(); }
    void removeBgDropShadow();
    [[nodiscard]] platform::ViewController* contentController() const { return m_contentController.get(); }
    [[nodiscard]] platform::ViewController* nonFullscreenModalController() const
    {
        return m_nonFullscreenModalController.get();
    }
    [[nodiscard]] platform::TransitionSubtype transitionIn() const { return m_transitionIn; }
    void setTransitionIn(platform::TransitionSubtype s) { m_transitionIn = s; }
    [[nodiscard]] platform::TransitionSubtype transitionOut() const { return m_transitionOut; }
    void setTransitionOut(platform::TransitionSubtype s) { m_transitionOut = s; }
    [[nodiscard]] bool isKeyboardShowing() const { return m_keyboardShowing; }
    [[nodiscard]] TransitionState transitionState() const { return m_state; }

    // Where the end of a transition is reported, with the controller whose it was (the dashboard's
    // own step); nothing by default.
    using TransitionEnded = std::function<void(VZRootController& root, bool finished)>;
    static void setTransitionEndedHandler(TransitionEnded handler);

    // Large screen keyboard handling.
    void adjustForKeyboard(int orientation);
    // Where the dashboard's frame rests on a large screen while no keyboard shows: across the
    // middle, its centre 491 points down in portrait and 373 in landscape.
    [[nodiscard]] platform::Point restingCenter(int orientation);
    static void adjustControllerToCompensateForKeyboard(platform::ViewController* controller,
                                                        bool compensate);
    [[nodiscard]] const char* className() const { return "VZRootController"; }

private:
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void dashboardWillRotate(const platform::Notification& n);
    void addTransition(platform::View* view, platform::TransitionType type,
                       platform::TransitionSubtype subtype, bool reportEnd);

    platform::Ref<platform::View> m_containerView;
    platform::Ref<platform::View> m_bgOverlay;
    platform::Ref<platform::ImageView> m_bgDropShadow;
    platform::Ref<platform::ViewController> m_contentController;
    platform::Ref<platform::ViewController> m_nonFullscreenModalController;
    platform::TransitionSubtype m_transitionIn = platform::TransitionSubtype::FromTop;
    platform::TransitionSubtype m_transitionOut = platform::TransitionSubtype::FromBottom;
    bool m_keyboardShowing = false;
    TransitionState m_state = TransitionState::Idle;
    unsigned m_transitionGeneration = 0;
    std::vector<platform::NotificationCenter::Token> m_tokens;
};

class VZResumeView : public platform::View
{
public:
    [[nodiscard]] bool initWithAction(std::function<void()> action);
    void touchesBegan(const platform::TouchSet&, platform::Event*) override {}
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    [[nodiscard]] platform::ImageView* backgroundView() const { return m_backgroundView.get(); }
    [[nodiscard]] const char* className() const override { return "VZResumeView"; }

private:
    platform::Ref<platform::ImageView> m_backgroundView;
    std::function<void()> m_action;
};
