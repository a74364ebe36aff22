/*
 * Builds the small recurring screens of the dashboard, most of them loaded by name through loadAs,
 * which yields null when no screen of the wanted class comes back. Texts are kept in members and
 * copied into the labels when a view is built or about to appear, so they can be set before there
 * is a view. The loading overlay is a small state machine: flags record a running slide or a
 * waiting hide, and the animation stop callbacks move it on. The friend picker is shown in a
 * popover, as a modal or on a navigation stack, and dismiss() finds the way back that fits.
 * Pickers and delegates point at each other without ownership, so a list of live pickers lets a
 * dying delegate clear itself from them.
 */
#include "kit/ui/VZCommonScreens.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/services/VZFriendsService.h"
#include "kit/ui/VZCommonTableCells.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

namespace
{
// Registers the dashboard classes before asking for the screen, because the loader has to make an
// instance from a name. A missing screen and a screen of another class both end as a null Ref, so
// callers need just one check. The result takes its own reference before the local one is dropped.
template <class T> Ref<T> loadAs(const std::string& name)
{
    vz::ui::registerDashboardClasses();
    Ref<ViewController> loaded = VZControllerLoader::load(name, nullptr);
    return Ref<T>(dynamic_cast<T*>(loaded.get()));
}
} // namespace

// --- dead-end error ---

Ref<VZDeadEndErrorController> VZDeadEndErrorController::loadNamed(const std::string& name,
                                                                  const std::string& message)
{
    auto page = loadAs<VZDeadEndErrorController>(name);
    if (!page)
    {
        platform::logf("VadoZidor: no screen \"%s\" for the error page", name.c_str());
        return {};
    }
    // Only stores the text; viewWillAppear copies it to the label, so the view need not be loaded
    // here.
    page->setMessage(message);
    return page;
}

Ref<VZDeadEndErrorController> VZDeadEndErrorController::deadEndErrorWithMessage(const std::string& message)
{
    return loadNamed("DeadEndError", message);
}

Ref<VZDeadEndErrorController>
VZDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(const std::string& message)
{
    auto page = deadEndErrorWithMessage(message);
    // The offlineButton() accessor loads the view first, and that load hides the button through
    // awakeFromNib. The button can therefore be revealed only after the load, which this call
    // order ensures.
    if (page)
        page->offlineButton()->setHidden(false);
    return page;
}

void VZDeadEndErrorController::loadView()
{
    const Rect screen = platform::Screen::mainScreen()->bounds();
    auto v = View::viewWithFrame(screen);
    v->setBackgroundColor(platform::Color::colorWithWhite(0.15f, 1));
    // Room for a message of a few lines, shown whole.
    m_messageView = platform::Label::labelWithFrame({10, 20, screen.size.width - 20, 100});
    m_messageView->setNumberOfLines(0);
    m_messageView->setTextColor(platform::Color::whiteColor());
    m_messageView->setTextAlignment(platform::TextAlignment::Center);
    m_messageView->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    v->addSubview(m_messageView.get());
    auto button = VZDefaultButton::greenButton({60, 140, screen.size.width - 120, 44});
    button->setTitleForAllStates("Offline");
    button->addTarget(
        this, [this](platform::Control&, platform::Event*) { offlinePressed(); },
        platform::ControlEventTouchUpInside);
    m_offlineButton = Ref<platform::Button>(button.get());
    v->addSubview(m_offlineButton.get());
    setView(v);
    // The view is built in code, so this hook is called by hand. It has to come after the button
    // is made, since it hides it.
    awakeFromNib();
}

// Makes the hidden button the default; deadEndErrorWithMessageAndOfflineButton is what shows it
// again.
void VZDeadEndErrorController::awakeFromNib()
{
    if (m_offlineButton)
        m_offlineButton->setHidden(true);
}

void VZDeadEndErrorController::viewDidLoad()
{
    VZViewController::viewDidLoad();
    platform::NavigationController* nav = navigationController();
    // Only a navigation controller that reports a modal gets the Done button here; elsewhere the
    // page is left without one.
    if (nav && nav->modalViewController())
    {
        // The button lives in this page's navigation item: a plain pointer, no cycle.
        VZDeadEndErrorController* self = this;
        VZNavigationController::addCloseButtonToViewController(
            this, [self](platform::BarButtonItem&) { self->dismiss(); }, false,
            platform::BarButtonSystemItem::Done);
    }
    // The page covers the top 40% of the screen. On a screen 480 high that is 192, which still
    // holds the offline button, whose lower edge is at 140 + 44 = 184.
    const Rect screen = platform::Screen::mainScreen()->bounds();
    view()->setFrame({0, 0, screen.size.width, screen.size.height * 0.4f});
}

void VZDeadEndErrorController::viewWillAppear(bool animated)
{
    VZViewController::viewWillAppear(animated);
    setTitle("Error");
    messageView()->setText(m_message);
}

void VZDeadEndErrorController::offlinePressed()
{
    VZDashboard::switchToOfflineDashboard();
}

void VZDeadEndErrorController::dismiss()
{
    VZDashboard::dismissDashboard();
}

Ref<VZMustBeOnlineErrorController>
VZMustBeOnlineErrorController::mustBeOnlineErrorWithMessage(const std::string& message)
{
    auto page = loadAs<VZMustBeOnlineErrorController>("MustBeOnlineError");
    if (page)
        page->setMessage(message);
    return page;
}

// The base class runs first because it sets the title to "Error", which is then replaced. The
// observer is made anew at each appearance and takes the place of the one before; the page holds
// it in a member, so it can report for as long as the page keeps it.
void VZMustBeOnlineErrorController::viewWillAppear(bool animated)
{
    VZDeadEndErrorController::viewWillAppear(animated);
    mReachabilityObserver = VZPointer<VZReachabilityObserver>(platform::make<VZReachabilityObserver>(
        VZDelegate(this, &VZMustBeOnlineErrorController::_onReachabilityStatusChanged)));
    setTitle("You're Offline");
    navigationItem()->setHidesBackButton(true);
}

// Leaves the page by itself once a connection is reported. A status that is not a value object, or
// whose integer is 0, changes nothing.
void VZMustBeOnlineErrorController::_onReachabilityStatusChanged(const Ref<platform::Object>& status)
{
    auto* value = dynamic_cast<vz::ValueObject*>(status.get());
    if (!value || value->value().integerValue() == 0)
        return;
    // Pops only while this page is on top, so a late report cannot remove some other page that was
    // pushed over it.
    if (platform::NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

// Parses the reply as XML and takes the notice text from it. Data that cannot be parsed, or that
// has no such element, still gives a page, with an empty message; null comes back only when the
// screen itself cannot be loaded.
Ref<VZServerMaintenanceNoticeController>
VZServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(const platform::Data& data)
{
    auto page = loadAs<VZServerMaintenanceNoticeController>("ServerMaintenanceNotice");
    if (!page)
        return {};
    std::string message;
    if (auto doc = VZXmlDocument::xmlDocumentWithData(data))
    {
        // The notice may be the root element or one of its children.
        const auto& root = doc->root();
        if (root && root->name() == "server_interruption_notice")
            message = root->text();
        else if (root)
            if (auto e = root->firstChildNamed("server_interruption_notice"))
                message = e->text();
    }
    page->setMessage(message);
    return page;
}

// The title is set after the base call, which would otherwise leave it as "Error".
void VZServerMaintenanceNoticeController::viewWillAppear(bool animated)
{
    VZDeadEndErrorController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
    setTitle("Maintenance");
    messageView()->setFont(platform::Font::systemFontOfSize(14));
}

// --- loading overlay ---

bool VZLoadingView::initWithFrame(Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    m_backgroundView = View::viewWithFrame({0, 0, frame.size.width, frame.size.height});
    m_backgroundView->setBackgroundColor(platform::Color::blackColor());
    m_backgroundView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                          platform::AutoresizingFlexibleHeight);
    // The overlay starts out unseen: the background is fully transparent and the container's top
    // edge lies on the lower edge of the view. playAppearTransition brings both in.
    m_backgroundView->setAlpha(0);
    addSubview(m_backgroundView.get());
    m_contentContainer = View::viewWithFrame({0, frame.size.height, frame.size.width, 60});
    addSubview(m_contentContainer.get());
    m_centerImage = platform::make<platform::ImageView>();
    // Centers the 60-wide image: in a frame 320 wide its x is 160 - 30 = 130. layoutStrips later
    // reads this position to place the strips on either side.
    m_centerImage->setFrame({frame.size.width / 2 - 30, 0, 60, 60});
    m_contentContainer->addSubview(m_centerImage.get());
    return true;
}

// Gives the x that the container takes in both transitions. With the view at x = 0 this centers
// it: view and container both 320 wide give 160 - 0 - 160 = 0. An origin other than 0 moves the
// result left by half of it, so x = 20 gives 180 - 30 - 160 = -10.
float VZLoadingView::containerX() const
{
    const Rect f = frame();
    const float midX = f.origin.x + f.size.width / 2;
    return midX - 1.5f * f.origin.x - m_contentContainer->frame().size.width * 0.5f;
}

void VZLoadingView::playAppearTransition(bool animated)
{
    // A second request during the slide is dropped, so the running animation is not restarted from
    // the bottom.
    if (m_appearing)
        return;
    const float h = frame().size.height;
    const float ch = m_contentContainer->frame().size.height;
    const float x = containerX();
    // The stop callback captures this reference, which keeps the view alive until the slide has
    // ended even if its owner lets go of it.
    Ref<VZLoadingView> self(this);
    if (animated)
    {
        // The starting state is set before the animation block opens, so it takes effect at once
        // and only the change to the end state is animated.
        Rect c = m_contentContainer->frame();
        m_contentContainer->setFrame({x, h, c.size.width, c.size.height});
        m_backgroundView->setAlpha(0);
        m_appearing = true;
        View::beginAnimations("loadingAppear");
        View::setAnimationDuration(0.25);
        View::setAnimationDelegate(self);
        View::setAnimationDidStopSelector([self](const std::string&, bool, void*) { self->appearDidStop(); });
    }
    // These end values serve both cases: inside the open block they are animated, without one they
    // apply immediately. With a height of 480 and a container of 60, the container goes from y =
    // 480 to y = 420.
    Rect c = m_contentContainer->frame();
    m_contentContainer->setFrame({x, h - ch, c.size.width, c.size.height});
    m_backgroundView->setAlpha(0.75f);
    if (animated)
        View::commitAnimations();
}

// Slides the container out and fades the background, then tells the delegate. While a hide is
// running or waiting, further calls are ignored, and so are their delegates: the first one is
// kept.
void VZLoadingView::playDisappearTransition(const VZDelegate& delegate)
{
    if (m_disappearing || m_disappearQueued)
        return;
    // Stored before the check below, because a queued hide gets its delegate from this member when
    // appearDidStop starts it.
    m_disappearDelegate = delegate;
    if (m_appearing)
    {
        m_disappearQueued = true;
        return;
    }
    const float h = frame().size.height;
    const float ch = m_contentContainer->frame().size.height;
    const float x = containerX();
    // Puts the view in its fully shown state before the block opens, so the hide starts from the
    // same place whatever came before.
    m_backgroundView->setAlpha(0.75f);
    Rect c = m_contentContainer->frame();
    m_contentContainer->setFrame({x, h - ch, c.size.width, c.size.height});
    m_disappearing = true;
    Ref<VZLoadingView> self(this);
    View::beginAnimations("loadingDisappear");
    View::setAnimationDuration(0.5);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector([self](const std::string&, bool, void*) { self->disappearDidStop(); });
    m_contentContainer->setFrame({x, h, c.size.width, c.size.height});
    m_backgroundView->setAlpha(0);
    View::commitAnimations();
}

void VZLoadingView::appearDidStop()
{
    // Both flags must be cleared before playDisappearTransition is called: with m_disappearQueued
    // still set it would return at once, and with m_appearing still set it would only queue itself
    // again.
    m_appearing = false;
    if (m_disappearQueued)
    {
        m_disappearQueued = false;
        // playDisappearTransition takes its argument by reference and assigns it to this same
        // member, so a copy is passed rather than the member itself.
        const VZDelegate copy = m_disappearDelegate;
        playDisappearTransition(copy);
    }
}

// Clears the state before calling out, so the delegate finds no hide in progress. The delegate
// runs when the slide is over but while the view is still in its superview; the removal follows.
// The reference held by the stop callback keeps the view valid through that last step.
void VZLoadingView::disappearDidStop()
{
    m_disappearing = false;
    const VZDelegate delegate = std::move(m_disappearDelegate);
    m_disappearDelegate = VZDelegate();
    delegate.invoke(nullptr);
    removeFromSuperview();
}

// The strips depend on the width, so they are placed again on a frame change.
void VZLoadingView::setFrame(Rect frame)
{
    View::setFrame(frame);
    layoutStrips();
}

// Fills the space on both sides of the image with whole pattern tiles, so that a tile edge meets
// the image on the left and starts at it on the right. With the image at x = 130, 60 wide, tiles
// of 50 and a view of 320, the left strip needs ceil(2.6) = 3 tiles and runs from -20 to 130, and
// the right one runs from 190 to 340.
void VZLoadingView::layoutStrips()
{
    // A frame can be set before the image or the strips exist; there is nothing to place then.
    if (!m_leftView || !m_centerImage)
        return;
    const auto& pattern = m_leftView->patternImage();
    if (!pattern)
        return;
    const float pw = pattern->size().width, ph = pattern->size().height;
    // Guards the divisions by the tile width below.
    if (pw <= 0)
        return;
    const float cx = m_centerImage->frame().origin.x;
    const float leftW = std::ceil(cx / pw) * pw;
    m_leftView->setFrame({cx - leftW, 0, leftW, ph});
    const float right = cx + m_centerImage->frame().size.width;
    const float w = frame().size.width;
    if (m_rightView)
        m_rightView->setFrame({right, 0, std::ceil((w - right) / pw) * pw, ph});
}

Ref<VZLoadingController> VZLoadingController::loadingControllerWithText(const std::string& text)
{
    auto c = loadAs<VZLoadingController>("Loading");
    if (!c)
        return {};
    c->setLoadingText(text);
    c->viewWillAppear(true);
    return c;
}

void VZLoadingController::loadView()
{
    auto v = platform::make<VZLoadingView>();
    (void)v->initWithFrame(vz::ui::dashboardBounds());
    setView(v);
}

void VZLoadingController::viewDidLoad()
{
    ViewController::viewDidLoad();
    VZLoadingView* v = loadingView();
    for (bool left : {true, false})
    {
        // Made with an empty frame, since the size comes from the pattern image and is worked out
        // in layoutStrips. The container shows the strip, while the reference in the view lets
        // layoutStrips find it.
        auto strip = platform::make<VZPatternedGradientView>();
        (void)strip->initWithFrame({}, {}, "VZLoadingScreenEdge.png");
        strip->setOpaque(false);
        v->contentContainer()->addSubview(strip.get());
        if (left)
            v->setLeftView(Ref<VZPatternedGradientView>(strip.get()));
        else
            v->setRightView(Ref<VZPatternedGradientView>(strip.get()));
    }
    // Sets the same bounds as loadView, but now that both strips are attached the call runs
    // layoutStrips with them and gives them their real frames.
    v->setFrame(vz::ui::dashboardBounds());
}

void VZLoadingController::showLoadingScreen(bool animated)
{
    loadingView()->playAppearTransition(animated);
}

void VZLoadingController::hide()
{
    // No one needs to hear of the end of the hide, so the delegate is a method that does nothing.
    loadingView()->playDisappearTransition(VZDelegate(this, &VZLoadingController::_noop));
}

// --- message page ---

void VZShowMessageAndReturnController::loadView()
{
    // The stored texts are copied into the new labels and button below, so values set before the
    // view was loaded are not lost.
    auto v = View::viewWithFrame(vz::ui::dashboardBounds());
    const float w = v->bounds().size.width;
    auto label = [&v](Rect frame, float size, bool bold, const char* name)
    {
        auto l = platform::Label::labelWithFrame(frame);
        l->setFont(bold ? platform::Font::boldSystemFontOfSize(size)
                        : platform::Font::systemFontOfSize(size));
        l->setBackgroundColor(platform::Color::clearColor());
        l->setTextAlignment(platform::TextAlignment::Center);
        l->setNumberOfLines(0);
        l->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
        l->setAccessibilityLabel(name);
        v->addSubview(l.get());
        return l;
    };
    m_messageTitleLabel = label({10, 30, w - 20, 30}, 18, true, "messageTitleLabel");
    m_messageTitleLabel->setText(m_messageTitle);
    m_messageLabel = label({10, 70, w - 20, 120}, 14, false, "messageLabel");
    m_messageLabel->setText(m_message);
    m_continueButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    m_continueButton->setFrame({20, 210, w - 40, 44});
    m_continueButton->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_continueButton->setTitleForAllStates(m_continueButtonTitle);
    // Captures a plain pointer: the page holds the button, and a counted reference in the button's
    // action would keep both alive.
    m_continueButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedContinue(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(m_continueButton.get());
    setView(v);
}

// Keeps the text for a view still to be built and updates the label if there is one. The two
// setters that follow work the same way.
void VZShowMessageAndReturnController::setMessage(const std::string& text)
{
    m_message = text;
    if (m_messageLabel)
        m_messageLabel->setText(text);
}

void VZShowMessageAndReturnController::setMessageTitle(const std::string& text)
{
    m_messageTitle = text;
    if (m_messageTitleLabel)
        m_messageTitleLabel->setText(text);
}

void VZShowMessageAndReturnController::setContinueButtonTitle(const std::string& text)
{
    m_continueButtonTitle = text;
    if (m_continueButton)
        m_continueButton->setTitleForAllStates(text);
}

// The notification posted here is paired with the one in viewWillDisappear, so the frame is in its
// full-screen form just while the page is shown.
void VZShowMessageAndReturnController::viewWillAppear(bool)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOn);
}

void VZShowMessageAndReturnController::viewWillDisappear(bool)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationFullscreenFrameOff);
}

// Tries the ways to leave in a fixed order: an explicit target page, then the caller's function,
// then closing the modal that the page is in, then the root of the stack. The first that applies
// wins, so a target page set together with a function means the function is not run.
void VZShowMessageAndReturnController::clickedContinue()
{
    platform::NavigationController* nav = navigationController();
    if (controllerToPopTo)
    {
        // Moved to a local so that the target stays alive during the pop, after which this page
        // may be gone. With a target but no navigation controller the tap ends here and does not
        // fall through to the other ways.
        Ref<ViewController> to = std::move(controllerToPopTo);
        if (nav)
            nav->popToViewController(to.get(), true);
        return;
    }
    if (continueInvocation)
    {
        continueInvocation();
        return;
    }
    if (nav && nav->parentViewController() && nav->parentViewController()->modalViewController())
    {
        nav->parentViewController()->dismissModalViewControllerAnimated(true);
        return;
    }
    if (nav)
        nav->popToRootViewControllerAnimated(true);
}

// --- friend picker ---

void VZFriendPickerController::launchPickerWithDelegate(VZFriendPickerDelegate* delegate)
{
    launchPickerWithDelegate(delegate, "Select Friend");
}

void VZFriendPickerController::launchPickerWithDelegate(VZFriendPickerDelegate* delegate,
                                                        const std::string& prompt)
{
    launchPickerWithDelegate(delegate, prompt, std::nullopt);
}

// The shorter overloads end up here. When the dashboard is offline or the screen cannot be loaded,
// it returns quietly and the delegate is not called.
void VZFriendPickerController::launchPickerWithDelegate(VZFriendPickerDelegate* delegate,
                                                        const std::string& prompt,
                                                        const std::optional<std::string>& applicationId)
{
    if (!VZDashboard::isOnline())
        return;
    auto picker = loadAs<VZFriendPickerController>("FriendPicker");
    if (!picker)
        return;
    picker->delegate = delegate;
    picker->promptText = prompt;
    picker->setTitle("Select Friend");
    // An empty id counts as no id. Otherwise doIndexActionOnSuccess, which tests only whether a
    // value is present, would ask for the users of an app with an empty id.
    picker->scopedByApplicationId =
        applicationId && !applicationId->empty() ? applicationId : std::optional<std::string>();
    // The button lives in the picker's navigation item: a plain pointer, no cycle.
    VZFriendPickerController* self = picker.get();
    VZNavigationController::addCloseButtonToViewController(picker.get(), [self](platform::BarButtonItem&)
                                                           { self->cancel(); });
    VZRootController* root = VZDashboard::getRootController();
    // With no dashboard open there is nothing to present on, so the dashboard is opened with the
    // picker as its modal.
    if (!root)
    {
        VZDashboard::presentRootControllerWithModal(
            Ref<ViewController>(VZFramedNavigationController::controllerWithRootViewController(picker)));
        return;
    }
    if (vz::ui::isLargeScreen() && platform::PopoverController::isAvailable())
    {
        // The popover form goes without the right bar button, so this must come after the close
        // button was added above.
        picker->navigationItem()->setRightBarButtonItem({});
        auto nav = VZNavigationController::controllerWithRootViewController(picker);
        // The picker holds the popover for as long as it is up; popoverControllerDidDismissPopover
        // releases it. owningPopoverController is a bare pointer to the same object, and dismiss()
        // uses it to tell that it is in a popover.
        picker->m_popover = platform::PopoverController::controllerWithContentViewController(nav);
        picker->owningPopoverController = picker->m_popover.get();
        picker->m_popover->setDelegate(picker.get());
        // The popover points at the delegate's button if it offers one, else at a 40 by 44 area in
        // the top right corner: x = 728 in a view 768 wide.
        platform::BarButtonItem* from = delegate ? delegate->rightBarButtonItem() : nullptr;
        if (from)
            picker->m_popover->presentPopoverFromBarButtonItem(from, root->view(), 0xF, true);
        else
            picker->m_popover->presentPopoverFromRect({root->view()->bounds().size.width - 40, 0, 40, 44},
                                                      root->view(), 0xF, true);
        return;
    }
    root->presentModalViewController(
        Ref<ViewController>(VZFramedNavigationController::controllerWithRootViewController(picker)), true);
}

void VZFriendPickerController::viewWillAppear(bool animated)
{
    // Turned off while the picker is up, since it shows its own page on failure; dismiss() turns
    // it on again.
    VadoZidor::allowErrorScreens(false);
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

// The failure delegate passed in is deliberately left unnamed: _customFailHandler takes its place,
// so a failed download leads to the picker's own error page.
void VZFriendPickerController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate&)
{
    const VZDelegate failed(this, &VZFriendPickerController::_customFailHandler);
    if (scopedByApplicationId)
        VZFriendsService::getAllUsersWithApp(*scopedByApplicationId, std::nullopt, onSuccess, failed);
    else
        VZFriendsService::getAllUsersFollowedByLocalUserAlphabetical(onSuccess, failed);
}

Ref<VZService> VZFriendPickerController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZFriendPickerController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
}

void VZFriendPickerController::onTableHeaderCreated(platform::Object& header)
{
    if (auto* plain = dynamic_cast<VZPlainTableHeaderController*>(&header))
        if (platform::Label* label = ((void)plain->view(), plain->headerLabel()))
            label->setText(promptText);
}

void VZFriendPickerController::onLeadingCellWasLoaded(platform::TableViewCell& cell,
                                                      VZTableSectionDescription&)
{
    if (auto* leading = dynamic_cast<VZDefaultLeadingCell*>(&cell))
        if (platform::Label* label = leading->headerLabel())
            label->setText(promptText);
}

Ref<ViewController> VZFriendPickerController::getNoDataFoundViewController()
{
    // The importer finds the page it works for through its owner.
    return VZControllerLoader::load("ImportFriends", this);
}

void VZFriendPickerController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                const platform::IndexPath& indexPathInTable)
{
    // Only a row showing the user picks it (not the load-more row, say).
    platform::TableView* table = tableView();
    // A row with no cell, or with a cell of another kind, gives null and so counts as no user
    // cell. The cell must also show the very same object that was tapped, not just an equal one.
    auto* cell =
        table ? dynamic_cast<VZTableCellHelper*>(table->cellForRowAtIndexPath(indexPathInTable)) : nullptr;
    onCellWasClicked(resource, cell && cell->resource().get() == resource.get());
}

namespace
{
// The pickers alive (main thread), so that a delegate that goes can be forgotten by them.
std::vector<VZFriendPickerController*>& livePickers()
{
    static std::vector<VZFriendPickerController*> pickers;
    return pickers;
}
} // namespace

VZFriendPickerDelegate::~VZFriendPickerDelegate()
{
    // Goes through the whole list, as more than one picker may point at the same delegate.
    for (VZFriendPickerController* picker : livePickers())
        if (picker->delegate == this)
            picker->delegate = nullptr;
}

VZFriendPickerController::VZFriendPickerController()
{
    livePickers().push_back(this);
}

// Must take the picker off the list: a delegate destroyed later reads the delegate field of the
// pickers it finds there.
VZFriendPickerController::~VZFriendPickerController()
{
    auto& pickers = livePickers();
    pickers.erase(std::remove(pickers.begin(), pickers.end(), this), pickers.end());
}

void VZFriendPickerController::onCellWasClicked(const Ref<platform::Object>& resource, bool isUserCell)
{
    auto* user = dynamic_cast<VZUser*>(resource.get());
    if (!user || !isUserCell)
        return;
    // The user and the delegate are copied to locals because dismiss() may release the picker
    // along with its rows. After that call no member is touched. The delegate hears of the pick
    // once the picker has been told to go, so it can show something of its own.
    Ref<VZUser> picked(user);
    VZFriendPickerDelegate* d = delegate;
    dismiss();
    if (d)
        d->pickerFinishedWithSelectedUser(picked);
}

void VZFriendPickerController::cancel()
{
    // Read before dismiss() for the same reason as in onCellWasClicked.
    VZFriendPickerDelegate* d = delegate;
    dismiss();
    if (d)
        d->pickerCancelled();
}

void VZFriendPickerController::dismiss()
{
    VadoZidor::allowErrorScreens(true);
    // Pushed on a page of the dashboard (a game opens it there by name), the picker goes back to
    // that page (with the error page it may have pushed), the dashboard staying open.
    platform::ViewController* below = nullptr;
    platform::NavigationController* nav = navigationController();
    if (nav)
    {
        const auto& pages = nav->viewControllers();
        // Starts at 1 because the first page has none below it. In a stack of A, B, picker the
        // result is B; a picker that is the root of its own navigation leaves below null and is
        // closed through the dashboard.
        for (std::size_t i = 1; i < pages.size(); ++i)
            if (pages[i].get() == this)
                below = pages[i - 1].get();
    }
    // The popover is tested first, then the stack; only a picker in neither closes the dashboard
    // or its modal. Popping to the page below also removes an error page lying over the picker.
    if (owningPopoverController)
        owningPopoverController->dismissPopoverAnimated(true);
    else if (below)
        (void)nav->popToViewController(below, true);
    else
        VZDashboard::dismissRootControllerOrItsModal();
}

void VZFriendPickerController::_customFailHandler()
{
    // The list will not arrive any more, so the loading indicator is taken down before the error
    // page goes up.
    if (auto* nav = dynamic_cast<VZNavigationController*>(navigationController()))
        nav->hideLoadingIndicator();
    auto page = VZDeadEndErrorController::deadEndErrorWithMessage("Unable to download your friends list.");
    if (!page)
        return;
    // A counted reference this time: the button belongs to the error page, not to the picker, so
    // the picker has to stay alive for as long as the button can call cancel() on it.
    Ref<VZFriendPickerController> self(this);
    VZNavigationController::addCloseButtonToViewController(page.get(), [self](platform::BarButtonItem&)
                                                           { self->cancel(); });
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

// Enables the delegate's button again and forgets the popover. The bare pointer is cleared before
// the reference that keeps its object alive, so it is never left pointing at a freed popover.
void VZFriendPickerController::popoverControllerDidDismissPopover(platform::PopoverController&)
{
    if (delegate)
        if (platform::BarButtonItem* item = delegate->rightBarButtonItem())
            item->setEnabled(true);
    owningPopoverController = nullptr;
    m_popover = nullptr;
}
