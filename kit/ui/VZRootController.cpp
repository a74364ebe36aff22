/*
 * Shows one content controller in a container above a dimming overlay, and slides it in and out
 * with layer transitions. showController and hideController record the direction in m_state, and
 * animationDidStop uses it to finish the appearance or the removal when the transition ends. On
 * large screens modal controllers are placed inside the content's view, and keyboard and rotation
 * notifications move the container and are passed down to the framed pages. These are observed
 * from viewWillAppear until viewWillDisappear. A small resume button that runs a given action
 * closes the code.
 */
#include "kit/ui/VZRootController.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZTabBar.h"
#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace
{
constexpr double kTransitionDuration = 0.5;

// The handler is a function-local static, so all root controllers share one, and setting it again
// replaces the previous one.
VZRootController::TransitionEnded& transitionEnded()
{
    static VZRootController::TransitionEnded handler;
    return handler;
}

bool isLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

// The dashboard's frame with its shadow around it: the dashboard bounds (inset in the container by
// their own origin) grown by that origin on every side. On a phone the dashboard is the screen.
Rect containerBounds()
{
    // Dashboard bounds of {10, 10, 480, 600} give a container of 500 by 620, which leaves 10
    // points for the shadow on each side.
    const Rect b = vz::ui::dashboardBounds();
    return {0, 0, b.size.width + 2 * b.origin.x, b.size.height + 2 * b.origin.y};
}
} // namespace

void VZRootController::setTransitionEndedHandler(TransitionEnded handler)
{
    transitionEnded() = std::move(handler);
}

VZRootController::VZRootController() = default;

VZRootController::~VZRootController()
{
    // Tokens are left here when the controller goes away without viewWillDisappear. Removing them
    // keeps the centre from calling a destroyed object.
    for (auto token : m_tokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void VZRootController::loadView()
{
    const Rect screen = platform::Screen::mainScreen()->bounds();
    auto v = View::viewWithFrame(screen);
    v->setAutoresizesSubviews(true);
    m_bgOverlay = View::viewWithFrame(screen);
    m_bgOverlay->setBackgroundColor(platform::Color::colorWithWhite(0, 0.5f));
    m_bgOverlay->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
    // Alpha scales a colour that is already half transparent, so an alpha of 1 dims what lies
    // behind by half. The overlay goes in before the container and therefore never covers the
    // content.
    m_bgOverlay->setAlpha(0);
    v->addSubview(m_bgOverlay.get());
    if (vz::ui::isLargeScreen())
    {
        // A frame of its own over the dimmed game, where it rests when no keyboard shows.
        m_containerView = View::viewWithFrame(containerBounds());
        m_containerView->setAutoresizingMask(
            platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
            platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
    }
    else
    {
        m_containerView = View::viewWithFrame(screen);
        m_containerView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                             platform::AutoresizingFlexibleHeight);
    }
    v->addSubview(m_containerView.get());
    setView(v);
    // restingCenter reads view(), so this has to come after setView.
    if (vz::ui::isLargeScreen())
        m_containerView->setCenter(restingCenter(vz::ui::dashboardOrientation()));
}

// The x follows the root view's width while the y is fixed for each kind of orientation. A
// landscape view 1024 wide gives (512, 373).
platform::Point VZRootController::restingCenter(int orientation)
{
    return {view()->bounds().size.width / 2, isLandscape(orientation) ? 373.0f : 491.0f};
}

void VZRootController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (!vz::ui::isLargeScreen())
        return;
    m_containerView->setBackgroundColor(platform::Color::clearColor());
    auto image = VZImageLoader::loadImage("VZDashboardShadow.png");
    m_bgDropShadow = platform::make<platform::ImageView>();
    if (image)
        m_bgDropShadow->setImage(image->stretchableImageWithLeftCapWidth(30, 30), "VZDashboardShadow.png");
    m_bgDropShadow->setFrame(containerBounds());
    // Index 0 keeps the shadow beneath whatever showController adds to the container. On small
    // screens m_bgDropShadow stays null, which is why removeBgDropShadow tests it.
    m_containerView->insertSubview(m_bgDropShadow.get(), 0);
}

void VZRootController::removeBgDropShadow()
{
    if (m_bgDropShadow)
        m_bgDropShadow->removeFromSuperview();
}

bool VZRootController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == vz::ui::dashboardOrientation();
}

// Showing and hiding pass reportEnd as true. Modal transitions pass false, so they neither advance
// the generation nor reach animationDidStop, and leave m_state alone.
void VZRootController::addTransition(View* view, platform::TransitionType type,
                                     platform::TransitionSubtype subtype, bool reportEnd)
{
    auto t = platform::Transition::animation();
    t->setType(type);
    t->setSubtype(subtype);
    t->setDuration(kTransitionDuration);
    t->setTimingFunction(
        platform::TimingFunction::functionWithName(platform::kMediaTimingFunctionEaseInEaseOut));
    if (reportEnd)
    {
        // A transition replaced by a newer one (a hide during the show) ends unfinished; only the
        // newest one's end is the end of the show or hide.
        const unsigned generation = ++m_transitionGeneration;
        // The captured reference keeps the controller alive until the transition stops. If a show
        // takes generation 1 and a hide during it takes 2, the end of 1 is ignored; otherwise it
        // would use up the Hiding state before the hide is over.
        Ref<VZRootController> self(this);
        t->setDidStopHandler(
            [self, generation](platform::Animation&, bool finished)
            {
                if (generation == self->m_transitionGeneration)
                    self->animationDidStop(finished);
            });
    }
    // Adding an animation under a key already in use replaces the one running on that layer.
    view->layer()->addAnimation(t, "transition");
}

// A null controller is ignored. The view is loaded before anything else because the container and
// the overlay do not exist until loadView has run.
void VZRootController::showController(Ref<ViewController> controller)
{
    if (!controller)
        return;
    (void)view();
    m_contentController = std::move(controller);
    m_state = TransitionState::Showing;
    m_contentController->viewWillAppear(true);
    View* content = m_contentController->view();
    content->setFrame(vz::ui::dashboardBounds());
    // The transition keeps the container's picture as it is now and brings the new one in over it.
    addTransition(m_containerView.get(), platform::TransitionType::MoveIn, m_transitionIn, true);
    m_containerView->setHidden(false);
    m_containerView->addSubview(content);
    if (View* parent = m_containerView->superview())
        parent->bringSubviewToFront(m_containerView.get());
    // Starting from 0 makes the fade run its whole way even when an earlier one left the overlay
    // partly visible.
    m_bgOverlay->setAlpha(0);
    View::beginAnimations("rootOverlayIn");
    View::setAnimationDuration(kTransitionDuration);
    m_bgOverlay->setAlpha(1);
    View::commitAnimations();
}

// This just starts the hide. The controller and its view stay in place through the transition, and
// animationDidStop lets go of them.
void VZRootController::hideController()
{
    if (!m_contentController)
        return;
    m_state = TransitionState::Hiding;
    m_contentController->viewWillDisappear(true);
    addTransition(m_containerView.get(), platform::TransitionType::Reveal, m_transitionOut, true);
    m_containerView->setHidden(true);
    View::beginAnimations("rootOverlayOut");
    View::setAnimationDuration(kTransitionDuration);
    m_bgOverlay->setAlpha(0);
    View::commitAnimations();
}

void VZRootController::animationDidStop(bool finished)
{
    // The state is copied and reset before any callback, so a show or hide started from one of
    // them is not overwritten afterwards.
    const TransitionState ended = m_state;
    m_state = TransitionState::Idle;
    if (m_contentController)
    {
        if (ended == TransitionState::Hiding)
        {
            // The local reference keeps the controller alive while it is told and its view is
            // detached. isViewLoaded is asked first so that view() does not load a view merely to
            // remove it. Emptying the view means that it has to be loaded again for another show.
            Ref<ViewController> gone = std::move(m_contentController);
            gone->viewDidDisappear(true);
            if (gone->isViewLoaded())
                gone->view()->removeFromSuperview();
            gone->setView({});
        }
        else
            m_contentController->viewDidAppear(true);
    }
    // An unfinished transition still completes the steps above; the finished flag is just passed
    // on to the handler.
    if (transitionEnded())
        transitionEnded()(*this, finished);
    // The content is tested again because the callbacks above may have hidden or replaced it.
    if (ended == TransitionState::Showing && m_contentController)
        if (dynamic_cast<VZTabbedDashboard*>(m_contentController.get()))
        {
            const platform::Value url = VadoZidor::initialDashboardModalContentURL();
            if (!url.stringValue().empty())
            {
                // The delayed call holds its own reference, since the root may let go of the
                // dashboard within that half second.
                Ref<ViewController> content = m_contentController;
                platform::performAfterDelay(
                    this, "presentModalContent",
                    [content]
                    {
                        if (auto* dashboard = dynamic_cast<VZTabbedDashboard*>(content.get()))
                            dashboard->_presentModalContentController();
                    },
                    0.5);
                // Cleared as soon as the call is scheduled, so that the end of a later show does
                // not schedule it again.
                VadoZidor::setInitialDashboardModalContentURL(platform::Value());
            }
        }
}

// Large screens keep the modal within the dashboard's frame by adding its view to the content;
// small screens use the platform's own presentation.
void VZRootController::presentModalViewController(Ref<ViewController> controller, bool animated)
{
    if (vz::ui::isLargeScreen())
        presentNonFullScreenModalViewController(std::move(controller), animated);
    else
        ViewController::presentModalViewController(std::move(controller), animated);
}

void VZRootController::dismissModalViewControllerAnimated(bool animated)
{
    if (vz::ui::isLargeScreen())
        dismissNonFullScreenModalViewControllerAnimated(animated);
    else
        ViewController::dismissModalViewControllerAnimated(animated);
}

// Without a content controller there is no view to hold the modal, so the call does nothing and
// the controller is not kept.
void VZRootController::presentNonFullScreenModalViewController(Ref<ViewController> controller, bool animated)
{
    if (!controller || !m_contentController)
        return;
    m_nonFullscreenModalController = std::move(controller);
    View* content = m_contentController->view();
    View* modal = m_nonFullscreenModalController->view();
    // Dismissing hides the modal's view, so a controller presented a second time has to be made
    // visible again.
    modal->setHidden(false);
    content->addSubview(modal);
    m_nonFullscreenModalController->viewWillAppear(true);
    modal->setFrame(content->bounds());
    if (animated)
        addTransition(modal, platform::TransitionType::MoveIn, platform::TransitionSubtype::FromTop, false);
}

void VZRootController::dismissNonFullScreenModalViewControllerAnimated(bool animated)
{
    if (!m_nonFullscreenModalController)
        return;
    View* modal = m_nonFullscreenModalController->view();
    modal->setHidden(true);
    if (animated)
        addTransition(modal, platform::TransitionType::Reveal, platform::TransitionSubtype::FromBottom,
                      false);
}

ViewController* VZRootController::modalViewController() const
{
    if (m_nonFullscreenModalController)
        return m_nonFullscreenModalController.get();
    return ViewController::modalViewController();
}

// An unloaded view is left unloaded. Each removal changes the list of subviews, so the loop takes
// the first one until none remain instead of iterating.
void VZRootController::cleanupSubviews()
{
    if (!isViewLoaded())
        return;
    while (!view()->subviews().empty())
        view()->subviews().front()->removeFromSuperview();
}

void VZRootController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Tokens already present mean that the observers are registered, and a second call must not
    // add them twice, or each notification would arrive twice.
    if (!vz::ui::isLargeScreen() || !m_tokens.empty())
        return;
    // The root's view has turned to the dashboard's orientation by now.
    if (!m_keyboardShowing)
        m_containerView->setCenter(restingCenter(vz::ui::dashboardOrientation()));
    auto& center = platform::NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(this, &VZRootController::keyboardWillShow,
                                          platform::KeyboardWillShowNotification));
    m_tokens.push_back(center.addObserver(this, &VZRootController::keyboardWillHide,
                                          platform::KeyboardWillHideNotification));
    m_tokens.push_back(center.addObserver(this, &VZRootController::dashboardWillRotate,
                                          VZNSNotificationDashboardOrientationChanged));
}

void VZRootController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    for (auto token : m_tokens)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    // The empty list is what lets the next viewWillAppear register again.
    m_tokens.clear();
}

void VZRootController::keyboardWillShow(const platform::Notification&)
{
    if (m_keyboardShowing)
        return;
    // The flag changes before the call because adjustForKeyboard reads it. Repeated notifications
    // of the same kind return above and move nothing.
    m_keyboardShowing = true;
    adjustForKeyboard(vz::ui::dashboardOrientation());
}

void VZRootController::keyboardWillHide(const platform::Notification&)
{
    if (!m_keyboardShowing)
        return;
    m_keyboardShowing = false;
    adjustForKeyboard(vz::ui::dashboardOrientation());
}

// The target orientation comes from the notification instead of dashboardOrientation(). With the
// keyboard up, a turn from 3 to 4 stays landscape and needs no move, while one from 1 to 3 does.
void VZRootController::dashboardWillRotate(const platform::Notification& n)
{
    const platform::Value* now = n.userInfo.find(VZNSNotificationInfoNewOrientation);
    const platform::Value* old = n.userInfo.find(VZNSNotificationInfoOldOrientation);
    if (!m_keyboardShowing || !now || !old)
        return;
    const int to = int(now->integerValue()), from = int(old->integerValue());
    if (isLandscape(to) != isLandscape(from))
        adjustForKeyboard(to);
}

void VZRootController::adjustForKeyboard(int orientation)
{
    const bool landscape = isLandscape(orientation);
    View* c = containerView();
    // In landscape with the keyboard up, the container's top edge lies 30 points below the root
    // view's top: a height of 620 gives y = 340 instead of 373. In portrait the keyboard does not
    // move it.
    const float y =
        m_keyboardShowing && landscape ? c->bounds().size.height / 2 + 30 : restingCenter(orientation).y;
    c->setCenter({c->center().x, y});
    adjustControllerToCompensateForKeyboard(m_contentController.get(), landscape && m_keyboardShowing);
}

// Walks down through tab bars to the framed controllers. Tabs that are not in front are adjusted
// too, so that they fit when selected. A null controller fails both casts and nothing happens.
void VZRootController::adjustControllerToCompensateForKeyboard(ViewController* controller, bool compensate)
{
    if (auto* tabs = dynamic_cast<VZTabBarController*>(controller))
    {
        for (const auto& item : tabs->tabBarItems())
            adjustControllerToCompensateForKeyboard(item->viewController(), compensate);
        return;
    }
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(controller))
    {
        // A page without the interface, or one that answers 0, gets no compensation. The call is
        // made in those cases as well, which is how an earlier adjustment is undone.
        auto* page = dynamic_cast<VZKeyboardAdjustment*>(framed->topViewController());
        const float height = page ? page->_keyboardAdjustment() : 0;
        framed->adjustForKeyboard(height > 0 && compensate, height);
    }
}

bool VZResumeView::initWithAction(std::function<void()> action)
{
    if (!View::initWithFrame({}))
        return false;
    m_action = std::move(action);
    m_backgroundView = platform::make<platform::ImageView>();
    if (auto image = VZImageLoader::loadImage("VadoZidorResumeButtonBackground.png"))
        (void)m_backgroundView->initWithImage(image);
    m_backgroundView->setAutoresizingMask(platform::AutoresizingNone);
    // The view takes the size of its background image. The copy in bf still holds the original
    // frame when the background is moved below.
    const Rect bf = m_backgroundView->frame();
    setFrame(bf);
    const float top = vz::ui::isInLandscapeMode() ? 39 : 44;
    // Placed so that the bottom edge lies at top: an image 60 high in landscape gets y = 39 - 60 =
    // -21 and ends at 39.
    m_backgroundView->setFrame({bf.origin.x + 5, top - bf.size.height, bf.size.width, bf.size.height});
    setAutoresizingMask(platform::AutoresizingNone);
    addSubview(m_backgroundView.get());
    return true;
}

void VZResumeView::touchesEnded(const platform::TouchSet&, platform::Event*)
{
    // Calling an empty std::function would throw, so a button without an action ignores the touch.
    if (m_action)
        m_action();
}
