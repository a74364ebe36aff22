/*
 * Runs a navigation stack whose pages sit inside a decorative border, with an optional banner
 * above and an optional page-supplied view below. Each pushed page gets an info record holding its
 * users, game context and banner cell; the records stay parallel to the stack. Two sets of flags
 * drive the layout: m_should is what the current page wants, m_does is what is laid out now.
 * genRects turns flags into rectangles, repositionViews applies them, and page wrappers get
 * matching insets. Animated changes first slide out what is no longer wanted, then swap the
 * contents, then slide in what is missing.
 */
#include "kit/ui/VZFramedNavigationController.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <algorithm>

using platform::Rect;
using platform::Ref;
using platform::View;
using platform::ViewController;

// --- frame views ---

bool VZContentFrameView::initWithFrame(Rect frame)
{
    if (!ImageView::initWithFrame(frame))
        return false;
    setContentMode(platform::ContentMode::ScaleToFill);
    setRoundedCorners(vz::ui::isLargeScreen());
    return true;
}

// The 25-point caps keep the image's corners at their own size while the middle stretches to fill.
// When the image can't be loaded the border becomes empty instead of keeping the previous one.
void VZContentFrameView::setRoundedCorners(bool rounded)
{
    m_roundedCorners = rounded;
    const char* name = rounded ? "VZContentFrameBorderRound.png" : "VZContentFrameBorder.png";
    if (auto image = VZImageLoader::loadImage(name))
        setImage(image->stretchableImageWithLeftCapWidth(25, 25), name);
    else
        setImage({});
}

// Order is top, left, bottom, right. On a large screen the bottom inset is 0, since there the
// frame's bottom border is pushed out of sight by genRects and the content may reach the view's
// edge.
platform::EdgeInsets VZContentFrameView::getContentInsets()
{
    return {8, 6, vz::ui::isLargeScreen() ? 0.0f : 8.0f, 6};
}

// The wrapper takes over the frame of the view it wraps, so it can stand in that view's place. A
// null view is accepted and gives an empty wrapper with an empty frame.
bool VZFramedContentWrapperView::initWithWrappedView(Ref<View> view)
{
    if (!View::initWithFrame(view ? view->frame() : Rect{}))
        return false;
    m_wrappedView = std::move(view);
    if (m_wrappedView)
        addSubview(m_wrappedView.get());
    layoutWrapped();
    return true;
}

void VZFramedContentWrapperView::setContentInsets(platform::EdgeInsets insets)
{
    m_insets = insets;
    layoutWrapped();
}

// A delegate that answers true has already set new insets, and setContentInsets does the layout.
// With no delegate, or one that answers false, the wrapper lays out its view with the insets it
// has.
void VZFramedContentWrapperView::setFrame(Rect frame)
{
    View::setFrame(frame);
    if (!m_delegate || !m_delegate->frameWasSet(*this))
        layoutWrapped();
}

// Shrinks the wrapped view by the insets: a wrapper 320 wide with 6 on each side gives a view 308
// wide at x = 6.
void VZFramedContentWrapperView::layoutWrapped()
{
    if (!m_wrappedView)
        return;
    const Rect f = frame();
    const float w = f.size.width - m_insets.left - m_insets.right;
    m_wrappedView->setFrame({m_insets.left, m_insets.top, w, f.size.height - m_insets.top - m_insets.bottom});
    // A scroll view's content width must follow its new width, or the page could be dragged
    // sideways. The content height belongs to the page and is kept.
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(m_wrappedView.get()))
    {
        platform::Size s = scroll->contentSize();
        s.width = w;
        scroll->setContentSize(s);
    }
}

// A touch that lands on the wrapper itself, in the margin around the content, is not claimed, so
// views behind it can receive it. Touches on the wrapped view work as usual.
platform::View* VZFramedContentWrapperView::hitTest(platform::Point p, platform::Event* event)
{
    View* hit = View::hitTest(p, event);
    return hit == this ? nullptr : hit;
}

bool VZBannerFrame::initWithFrame(Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    auto border = platform::make<VZContentFrameView>();
    (void)border->initWithFrame({0, 0, frame.size.width, frame.size.height});
    border->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    border->setRoundedCorners(false);
    addSubview(border.get());
    return true;
}

// Replaces the cell together with its wrapper; an empty reference just clears the banner. The old
// cell and wrapper must leave the view tree before the references to them are dropped.
void VZBannerFrame::setBannerSubview(Ref<VZBannerCell> cell)
{
    if (m_bannerSubview)
        m_bannerSubview->removeFromSuperview();
    if (m_wrapperView)
        m_wrapperView->removeFromSuperview();
    m_wrapperView = nullptr;
    m_bannerSubview = std::move(cell);
    if (!m_bannerSubview)
        return;
    auto wrapper = platform::make<VZFramedContentWrapperView>();
    Ref<View> content(m_bannerSubview.get());
    content->setFrame(bounds());
    (void)wrapper->initWithWrappedView(content);
    wrapper->setFrame(bounds());
    // On a small screen a 320 x 58 banner leaves the cell 308 x 42 (58 - 8 - 8); on a large one
    // 640 x 78 leaves 628 x 70.
    wrapper->setContentInsets(VZContentFrameView::getContentInsets());
    m_wrapperView = wrapper;
    // Index 0 puts the cell beneath the border made in initWithFrame, so the border is drawn over
    // the cell's edges.
    insertSubview(wrapper.get(), 0);
}

void VZBannerFrame::setFrame(Rect frame)
{
    View::setFrame(frame);
    if (m_wrapperView)
        m_wrapperView->setFrame(bounds());
}

// Fills in only the page and the game context. The two users stay unset here; pushInContext
// assigns them right after.
Ref<VZFramedControllerInfo>
VZFramedControllerInfo::withController(Ref<ViewController> controller,
                                       Ref<VZGameProfilePageInfo> clientApplicationInfo)
{
    auto info = platform::make<VZFramedControllerInfo>();
    info->m_controller = std::move(controller);
    info->clientApplicationInfo = std::move(clientApplicationInfo);
    return info;
}

// --- the controller ---

namespace
{
// In seconds, for each of the two phases, so a change that slides something out and something else
// in takes 0.65 s.
constexpr float kSlideDuration = 0.325f;

bool isWrapper(ViewController& page)
{
    return dynamic_cast<VZFramedContentWrapperView*>(page.view()) != nullptr;
}
} // namespace

Ref<VZFramedNavigationController>
VZFramedNavigationController::controllerWithRootViewController(Ref<ViewController> root)
{
    auto nav = platform::make<VZFramedNavigationController>();
    nav->pushViewController(std::move(root), false);
    return nav;
}

VZFramedNavigationController::VZFramedNavigationController()
{
    sharedInit();
}

void VZFramedNavigationController::sharedInit()
{
    // Starting in full screen makes bottomPadding 0 until fullscreenFrameOff is called.
    m_fullscreenFrame = true;
    m_infos.reserve(16);
    m_userToken = platform::NotificationCenter::defaultCenter().addObserver(
        this, &VZFramedNavigationController::userChanged, VZNSNotificationUserChanged);
}

// The full-screen observers capture a bare this, so they must be gone before the object is. A zero
// token means that observer isn't registered.
VZFramedNavigationController::~VZFramedNavigationController()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : {m_userToken, m_fullOnToken, m_fullOffToken})
        if (token)
            center.removeObserver(token);
    if (m_bannerView)
        m_bannerView->removeFromSuperview();
    // The bottom view may have been added to the superview of this controller's view, where it
    // would stay on screen after the controller is gone.
    if (m_customBottomView)
        m_customBottomView->removeFromSuperview();
}

// The frame and banner views must exist before makeBarCoherent and repositionViews run, as
// repositionViews uses m_frameView without a check.
void VZFramedNavigationController::viewDidLoad()
{
    VZNavigationController::viewDidLoad();
    View* v = view();
    m_frameView = View::viewWithFrame(v->bounds());
    m_frameView->setAutoresizesSubviews(true);
    m_frameView->setClipsToBounds(true);
    // The frame lies over the page's content, so it must let touches through to the page.
    m_frameView->setUserInteractionEnabled(false);
    m_frameView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
    if (Ref<View> content = VZControllerLoader::loadView("ContentFrame", nullptr))
    {
        if (auto* frame = dynamic_cast<VZContentFrameView*>(content.get()))
            frame->setRoundedCorners(false);
        content->setFrame(m_frameView->bounds());
        content->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
        m_frameView->addSubview(content.get());
    }
    // If the resource is missing or holds another kind of view, m_bannerView stays null and a
    // plain banner frame is built below.
    if (Ref<View> banner = VZControllerLoader::loadView("BannerFrame", nullptr))
        m_bannerView = Ref<VZBannerFrame>(dynamic_cast<VZBannerFrame*>(banner.get()));
    if (!m_bannerView)
    {
        m_bannerView = platform::make<VZBannerFrame>();
        (void)m_bannerView->initWithFrame({0, 0, 320, 58});
    }
    m_does = {false, false, true};
    m_should = {};
    makeBarCoherent();
    repositionViews();
    v->setClipsToBounds(true);
    v->addSubview(m_frameView.get());
    v->addSubview(m_bannerView.get());
    // Stacking from back to front is now frame, banner, navigation bar, so the banner covers the
    // frame's upper edge and slides out of sight behind the bar.
    v->bringSubviewToFront(navigationBar());
}

// Computes what a page wants without changing anything. A page that insists on the bar, or has a
// right bar button, gets it even when hiding was requested. Otherwise the first page has no bar,
// and later pages have one unless setNavigationBarHidden(true) was called.
VZFramedNavigationControllerVisibilityFlags
VZFramedNavigationController::visibilityFlagsForController(ViewController& page)
{
    VZFramedNavigationControllerVisibilityFlags f;
    if (auto* provider = dynamic_cast<VZBannerProvider*>(&page))
        f.showBanner = provider->isBannerAvailableNow();
    auto* framed = dynamic_cast<VZFramedPage*>(&page);
    const bool always = framed && framed->shouldAlwaysShowNavBar();
    const bool right = page.navigationItem()->rightBarButtonItem() != nullptr;
    const auto& stack = viewControllers();
    const bool notFirst = !stack.empty() && stack.front().get() != &page;
    f.showNavBar = always || right || (notFirst && !m_viewControllerSpecificallyWantsTheNavBarHidden);
    f.showBottomView = dynamic_cast<VZCustomBottomView*>(&page) != nullptr;
    return f;
}

// Space left free below the frame when the full-screen frame is off: 55 on a large screen,
// otherwise 40 in landscape and 50 in portrait.
float VZFramedNavigationController::bottomPadding() const
{
    if (m_fullscreenFrame)
        return 0;
    if (vz::ui::isLargeScreen())
        return 55;
    return vz::ui::isInLandscapeMode() ? 40 : 50;
}

// Only calculates; the caller applies the result. Example for a small portrait view 320 x 460 with
// a 44-point bar, a banner and no keyboard or padding: bar at 0, banner at 44 with height 58,
// frame at 44 + 58 - 9 = 93 with height 367. A bottom view 50 high then goes to y = 410 and the
// frame shrinks to 317.
VZFramedNavigationController::Rects
VZFramedNavigationController::genRects(VZFramedNavigationControllerVisibilityFlags flags)
{
    Rects r;
    const Rect bounds = view()->bounds();
    r.navBar = navigationBar()->frame();
    r.banner = m_bannerView ? m_bannerView->frame() : Rect{};
    r.frame = bounds;
    r.bottom = m_customBottomView ? m_customBottomView->frame() : Rect{};
    // A hidden bar is placed just above the view, not left out, so that it can slide in and out.
    // Its bottom edge is then 0 and everything below moves up.
    r.navBar.origin.y = flags.showNavBar ? 0 : -r.navBar.size.height;
    const bool large = vz::ui::isLargeScreen();
    r.banner.origin.x = 0;
    r.banner.size.height = large ? 78 : 58;
    r.banner.size.width = large ? 640 : (vz::ui::isInLandscapeMode() ? 480 : 320);
    const float barBottom = r.navBar.origin.y + r.navBar.size.height;
    float overlap = 0;
    if (flags.showBanner)
    {
        r.banner.origin.y = barBottom;
        // The frame is drawn up 9 points under a visible banner so that their borders meet without
        // a gap.
        overlap = 9;
    }
    else
        r.banner.origin.y = barBottom - r.banner.size.height;
    r.frame.origin.x = 0;
    r.frame.size.width = bounds.size.width;
    r.frame.origin.y = r.banner.origin.y + r.banner.size.height - overlap;
    // On a large screen the frame's border runs 7 points past the view's bottom, out of sight.
    const float pastTheEdge = large ? 7 : 0;
    r.frame.size.height = bounds.size.height - r.frame.origin.y - (m_isKeyboardShown ? m_keyboardHeight : 0) -
                          bottomPadding() + pastTheEdge;
    if (flags.showBottomView && m_customBottomView)
    {
        // The bottom view stands on the view's edge, not on the border past it.
        r.bottom.origin.y = r.frame.origin.y + r.frame.size.height - pastTheEdge - r.bottom.size.height;
        r.frame.size.height -= r.bottom.size.height;
    }
    return r;
}

// Works from m_does, not m_should. Called inside an animation block, it makes the views glide to
// the new flags; outside one they jump.
void VZFramedNavigationController::repositionViews()
{
    const Rects r = genRects(m_does);
    navigationBar()->setFrame(r.navBar);
    m_frameView->setFrame(r.frame);
    if (m_bannerView)
        m_bannerView->setFrame(r.banner);
    if (m_customBottomView)
        m_customBottomView->setFrame(r.bottom);
}

// Uses the page's own flags, not m_does, so a page gets its final insets even while the frame is
// still moving. The top inset is the border's 8 plus the frame's offset below the bar: with the
// frame at 93 and a visible 44-point bar, 8 + 93 - 44 = 57.
platform::EdgeInsets VZFramedNavigationController::calculateInsetsFor(ViewController& page)
{
    const VZFramedNavigationControllerVisibilityFlags flags = visibilityFlagsForController(page);
    const Rects r = genRects(flags);
    platform::EdgeInsets in = VZContentFrameView::getContentInsets();
    // A bar that is not hidden already pushes the page down by its height, so that height is taken
    // off here and must not be counted twice.
    in.top += r.frame.origin.y - (isNavigationBarHidden() ? 0 : navigationBar()->frame().size.height);
    if (m_isKeyboardShown)
        in.bottom += m_keyboardHeight;
    if (flags.showBottomView && m_customBottomView)
        in.bottom += m_customBottomView->frame().size.height;
    return in;
}

// Checks isViewLoaded first so that asking for the insets doesn't force a page's view to load.
// Pages whose view isn't a wrapper manage their own layout and are left alone.
void VZFramedNavigationController::safeSetContentInsets(ViewController* page)
{
    if (!page || !page->isViewLoaded())
        return;
    if (auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(page->view()))
        wrapper->setContentInsets(calculateInsetsFor(*page));
}

void VZFramedNavigationController::repositionContent()
{
    safeSetContentInsets(topViewController());
}

// Finds the page that owns the wrapper and renews its insets for the new size. Setting insets
// changes the wrapped view's frame, not the wrapper's, so this doesn't call itself again. False
// tells a wrapper of no page on the stack to lay itself out.
bool VZFramedNavigationController::frameWasSet(VZFramedContentWrapperView& wrapper)
{
    for (const auto& c : viewControllers())
        if (c->isViewLoaded() && c->view() == &wrapper)
        {
            wrapper.setContentInsets(calculateInsetsFor(*c));
            return true;
        }
    return false;
}

// A plain push inherits the context of the page on top: the same user and the same comparison.
// With no page, or none with a user, the local user is taken.
void VZFramedNavigationController::pushViewController(Ref<ViewController> page, bool animated)
{
    VZFramedControllerInfo* top = topInfo();
    Ref<VZUser> user = top && top->user ? top->user : VadoZidor::localUser();
    pushInContext(std::move(page), animated, user, top ? top->comparedToUser : Ref<VZUser>());
}

// Starts a context of its own: the given user, and no comparison carried over from the page below.
void VZFramedNavigationController::pushViewControllerInContextOfUser(Ref<ViewController> page, bool animated,
                                                                     Ref<VZUser> user)
{
    pushInContext(std::move(page), animated, std::move(user), {});
}

void VZFramedNavigationController::pushViewControllerInContextOfLocalUserComparedTo(Ref<ViewController> page,
                                                                                    bool animated,
                                                                                    Ref<VZUser> compared)
{
    pushInContext(std::move(page), animated, VadoZidor::localUser(), std::move(compared));
}

// All pushes end here. It wraps the page's view, records the context, lets the base push, then
// loads the banner.
void VZFramedNavigationController::pushInContext(Ref<ViewController> page, bool animated, Ref<VZUser> user,
                                                 Ref<VZUser> compared)
{
    // A null page, a push during a transition and a page already on the stack are passed to the
    // base without adding an info, which would put m_infos out of step with the stack.
    if (!page || isTransitioning() ||
        std::find(viewControllers().begin(), viewControllers().end(), page) != viewControllers().end())
    {
        VZNavigationController::pushViewController(page, animated); // refused there, with its log line
        return;
    }
    // While this is set, adjustForKeyboard only stores its values, since the stack and the infos
    // may differ in length for a moment.
    m_pushingOrPopping = true;
    // Asking for view() also loads it if needed, so viewDidLoad has created m_frameView before it
    // is used below.
    view()->bringSubviewToFront(navigationBar());
    auto* framed = dynamic_cast<VZFramedPage*>(page.get());
    const bool apply = !framed || framed->framedNavigationControllerShouldApplyFrame(*this);
    m_frameView->setHidden(!apply);
    // A page that was pushed before still has its wrapper; the test keeps it from being wrapped a
    // second time.
    if (apply && !isWrapper(*page))
    {
        // This reference keeps the page's own view alive while the wrapper takes its place in
        // setView.
        Ref<View> own(page->view());
        auto wrapper = platform::make<VZFramedContentWrapperView>();
        (void)wrapper->initWithWrappedView(own);
        page->setView(wrapper);
        wrapper->setContentInsets(VZContentFrameView::getContentInsets());
    }
    VZFramedControllerInfo* previous = topInfo();
    // The info is added before the base push, so calls the base makes back to this controller
    // already find the new page's context. The game context is inherited from the page below.
    m_infos.push_back(VZFramedControllerInfo::withController(page, previous ? previous->clientApplicationInfo
                                                                            : Ref<VZGameProfilePageInfo>()));
    m_infos.back()->user = std::move(user);
    m_infos.back()->comparedToUser = std::move(compared);
    VZNavigationController::pushViewController(page, animated);
    // Must follow the push_back above, because the cell is stored in the page's info. An
    // unanimated push is then positioned here with its cell at hand; an animated one is positioned
    // when didShowViewController arrives.
    loadBannerFromController(*page);
    if (!animated)
        positionViewsForController(*page);
    m_pushingOrPopping = false;
}

// The count is an upper limit. If popping from four pages to the root runs through another pop
// that already removed three infos, the outer call finds one info for one page and removes
// nothing.
void VZFramedNavigationController::removeInfos(std::size_t count)
{
    // The base's pops may run through one another; the infos stay parallel to the stack.
    while (count-- > 0 && m_infos.size() > viewControllers().size())
        m_infos.pop_back();
}

Ref<ViewController> VZFramedNavigationController::popViewControllerAnimated(bool animated)
{
    m_pushingOrPopping = true;
    Ref<ViewController> popped = VZNavigationController::popViewControllerAnimated(animated);
    // A null result means the base popped nothing, so the info must stay.
    if (popped)
        removeInfos(1);
    m_pushingOrPopping = false;
    return popped;
}

std::vector<Ref<ViewController>> VZFramedNavigationController::popToViewController(ViewController* page,
                                                                                   bool animated)
{
    m_pushingOrPopping = true;
    auto popped = VZNavigationController::popToViewController(page, animated);
    removeInfos(popped.size());
    m_pushingOrPopping = false;
    return popped;
}

std::vector<Ref<ViewController>> VZFramedNavigationController::popToRootViewControllerAnimated(bool animated)
{
    m_pushingOrPopping = true;
    auto popped = VZNavigationController::popToRootViewControllerAnimated(animated);
    removeInfos(popped.size());
    m_pushingOrPopping = false;
    return popped;
}

VZUser* VZFramedNavigationController::currentUser() const
{
    return topInfo() ? topInfo()->user.get() : nullptr;
}

VZUser* VZFramedNavigationController::comparisonUser() const
{
    return topInfo() ? topInfo()->comparedToUser.get() : nullptr;
}

VZGameProfilePageInfo* VZFramedNavigationController::currentGameContext() const
{
    return topInfo() ? topInfo()->clientApplicationInfo.get() : nullptr;
}

// Affects the top page, and pages pushed on it later, which copy its context. Pages further down
// keep theirs.
void VZFramedNavigationController::changeGameContext(Ref<VZGameProfilePageInfo> info)
{
    if (VZFramedControllerInfo* top = topInfo())
        top->clientApplicationInfo = std::move(info);
}

// Compares pointers, not ids, so another object for the same user counts as a change. Null is
// allowed and clears the entry. The page is told once, after both users are set, and only if
// something changed.
void VZFramedNavigationController::changeUserTo(VZUser* user, VZUser* compared, bool notify)
{
    VZFramedControllerInfo* top = topInfo();
    if (!top)
        return;
    bool changed = false;
    if (top->user.get() != user)
    {
        top->user = Ref<VZUser>(user);
        changed = true;
    }
    if (top->comparedToUser.get() != compared)
    {
        top->comparedToUser = Ref<VZUser>(compared);
        changed = true;
    }
    if (notify && changed)
        if (auto* profile = dynamic_cast<VZProfileFrame*>(top->controller()))
            profile->profileUsersChanged(top->user.get(), top->comparedToUser.get());
}

// Builds a new cell for the page and keeps it in the page's info; it isn't shown until
// postSlideOut puts it in the banner. If the load fails, or the banner isn't available, the info
// keeps the cell it had.
void VZFramedNavigationController::loadBannerFromController(ViewController& page)
{
    auto* provider = dynamic_cast<VZBannerProvider*>(&page);
    if (!provider || !provider->isBannerAvailableNow())
        return;
    Ref<View> loaded = VZControllerLoader::loadView(provider->bannerCellControllerName(), nullptr);
    auto* cell = dynamic_cast<VZBannerCell*>(loaded.get());
    if (!cell)
    {
        platform::logf("An %s isn't an VZTableViewCell", loaded ? loaded->className() : "(nil)");
        return;
    }
    cell->setBannerProvider(provider);
    cell->changeResource(provider->getBannerResource());
    for (const auto& info : m_infos)
        if (info->controller() == &page)
            info->banner = Ref<VZBannerCell>(cell);
}

// Null when the page has no info or no cell was loaded; postSlideOut then treats the banner as
// unwanted.
VZBannerCell* VZFramedNavigationController::bannerCellForViewController(ViewController& page)
{
    for (const auto& info : m_infos)
        if (info->controller() == &page)
            return info->banner.get();
    return nullptr;
}

// The reload yields a new cell object, which postSlideOut sees as different from the one shown and
// swaps in.
void VZFramedNavigationController::refreshBanner()
{
    if (ViewController* top = topViewController())
    {
        loadBannerFromController(*top);
        positionViewsForController(*top);
    }
}

// Updates the cell in place, and only when it is a player banner showing the local user. Users are
// matched by id, as the local user may now be a different object.
void VZFramedNavigationController::refreshProfile()
{
    auto* cell = m_bannerView ? dynamic_cast<VZPlayerBannerCell*>(m_bannerView->bannerSubview()) : nullptr;
    Ref<VZUser> local = VadoZidor::localUser();
    if (!cell || !local)
        return;
    auto* shown = dynamic_cast<VZUser*>(cell->user().get());
    if (shown && shown->resourceId() == local->resourceId())
        cell->changeResource(local);
}

// Fetches the top page's bottom view, replaces the present one if it differs, and lays everything
// out again. A page without one yields null, which removes the old view.
void VZFramedNavigationController::refreshBottomView()
{
    ViewController* top = topViewController();
    auto* provider = top ? dynamic_cast<VZCustomBottomView*>(top) : nullptr;
    Ref<View> bottom = provider ? provider->getBottomView() : Ref<View>();
    if (bottom != m_customBottomView)
    {
        if (m_customBottomView)
            m_customBottomView->removeFromSuperview();
        m_customBottomView = bottom;
    }
    if (m_customBottomView)
    {
        const Rect b = view()->bounds();
        Rect f = m_customBottomView->frame();
        // Parks the view just below the bottom edge at full width, keeping its own height;
        // repositioning then moves it up to its place.
        m_customBottomView->setFrame({f.origin.x, b.size.height, b.size.width, f.size.height});
        // The superview is preferred as host, with the frame converted to its coordinates. With no
        // superview, or directly in a window, the controller's own view is the host.
        View* host = view()->superview();
        if (!host || dynamic_cast<platform::Window*>(host))
            host = view();
        if (host != view())
            m_customBottomView->setFrame(view()->convertRectToView(m_customBottomView->frame(), host));
        host->addSubview(m_customBottomView.get());
    }
    // positionViewsForController runs postSlideOut, which may call this method again, for instance
    // when the page returns no bottom view. The flag breaks that circle.
    if (top && !m_refreshingBottomView)
    {
        m_refreshingBottomView = true;
        positionViewsForController(*top);
        m_refreshingBottomView = false;
    }
}

void VZFramedNavigationController::setOnlineStatus(bool online)
{
    refreshBanner();
    for (const auto& c : viewControllers())
        if (auto* follower = dynamic_cast<VZOnlineStatusFollower*>(c.get()))
            follower->setOnlineStatus(online);
}

// During a push or pop the values are only stored; genRects and calculateInsetsFor read them at
// the next positioning.
void VZFramedNavigationController::adjustForKeyboard(bool shown, float height)
{
    m_isKeyboardShown = shown;
    m_keyboardHeight = height;
    if (!m_pushingOrPopping && topViewController())
        positionViewsForController(*topViewController());
}

// Records a wish, not a command: visibilityFlagsForController weighs it against the page's other
// reasons for a bar. It is a single value for the whole stack, and no push or pop here resets it.
void VZFramedNavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    m_viewControllerSpecificallyWantsTheNavBarHidden = hidden;
    // Without the frame view nothing can be repositioned, so the request goes straight to the
    // base, unanimated.
    if (!isViewLoaded() || !m_frameView)
    {
        VZNavigationController::setNavigationBarHidden(hidden, false);
        return;
    }
    Ref<VZFramedNavigationController> self(this);
    if (animated)
    {
        View::beginAnimations("navBarAdjustment");
        View::setAnimationDuration(0.22);
        View::setAnimationDelegate(self);
        View::setAnimationDidStopSelector([self](const std::string& name, bool, void*)
                                          { self->animationDidStop(name); });
    }
    if (ViewController* top = topViewController())
    {
        m_should = visibilityFlagsForController(*top);
        m_does = m_should;
        makeBarCoherent();
        repositionViews();
        repositionContent();
    }
    if (animated)
        View::commitAnimations();
}

// Repeating the current value does nothing, which prevents double registration. Switching off also
// returns to the full-screen layout; otherwise the padding would remain with no observer left to
// remove it.
void VZFramedNavigationController::setShouldHandleFullscreenFrame(bool handle)
{
    if (handle == m_shouldHandleFullscreenFrame)
        return;
    m_shouldHandleFullscreenFrame = handle;
    auto& center = platform::NotificationCenter::defaultCenter();
    if (handle)
    {
        m_fullOnToken = center.addObserver(VZNSNotificationFullscreenFrameOn, nullptr,
                                           [this](const platform::Notification&) { fullscreenFrameOn(); });
        m_fullOffToken = center.addObserver(VZNSNotificationFullscreenFrameOff, nullptr,
                                            [this](const platform::Notification&) { fullscreenFrameOff(); });
        return;
    }
    for (auto* token : {&m_fullOnToken, &m_fullOffToken})
        if (*token)
        {
            // Clearing the token below keeps the destructor from removing the same observer again.
            center.removeObserver(*token);
            *token = 0;
        }
    if (!m_fullscreenFrame)
        fullscreenFrameOn();
}

void VZFramedNavigationController::fullscreenFrameOn()
{
    m_fullscreenFrame = true;
    if (ViewController* top = topViewController())
        positionViewsForController(*top);
}

void VZFramedNavigationController::fullscreenFrameOff()
{
    m_fullscreenFrame = false;
    if (ViewController* top = topViewController())
        positionViewsForController(*top);
}

// Passes the item on to the visible page of the item's navigation controller, if that page can
// hold one. A null item is stored here but not passed on.
void VZFramedNavigationController::setOwningTabBarItem(VZTabBarItem* item)
{
    VZTabBarOwned::setOwningTabBarItem(item);
    if (!item)
        return;
    if (auto* nav = dynamic_cast<VZNavigationController*>(item->viewController()))
        if (auto* owned = dynamic_cast<VZTabBarOwned*>(nav->visibleViewController()))
            owned->setOwningTabBarItem(item);
}

// Turns the top page into a comparison of the local user with the picked one and tells the page if
// that is a change.
void VZFramedNavigationController::pickerFinishedWithSelectedUser(Ref<VZUser> user)
{
    changeUserTo(VadoZidor::localUser().get(), user.get(), true);
    if (ViewController* top = topViewController())
        positionViewsForController(*top);
}

// When the full-screen frame is handled here, the indicator goes inside the frame, behind the
// border, and so moves and is clipped with it. Otherwise it lies in the main view directly beneath
// the frame.
void VZFramedNavigationController::showLoadingIndicator()
{
    VZNavigationController::showLoadingIndicator();
    VZLoadingController* loading = loadingController();
    if (!loading || !m_frameView)
        return;
    View* v = loading->view();
    if (m_shouldHandleFullscreenFrame)
    {
        m_frameView->addSubview(v);
        m_frameView->sendSubviewToBack(v);
    }
    else
        view()->insertSubviewBelow(v, m_frameView.get());
}

// The banner cell isn't a page on the stack, so its appearance calls have to be forwarded by hand.
void VZFramedNavigationController::viewDidAppear(bool animated)
{
    VZNavigationController::viewDidAppear(animated);
    if (m_bannerView && m_bannerView->bannerSubview())
        m_bannerView->bannerSubview()->viewDidAppear();
}

void VZFramedNavigationController::viewDidDisappear(bool animated)
{
    VZNavigationController::viewDidDisappear(animated);
    if (m_bannerView && m_bannerView->bannerSubview())
        m_bannerView->bannerSubview()->viewDidDisappear();
}

// Sets the insets before the page comes into view, so it arrives laid out for its final place
// instead of shifting afterwards.
void VZFramedNavigationController::willShowViewController(platform::NavigationController& nav,
                                                          ViewController& page, bool animated)
{
    safeSetContentInsets(&page);
    VZNavigationController::willShowViewController(nav, page, animated);
}

void VZFramedNavigationController::didShowViewController(platform::NavigationController& nav,
                                                         ViewController& page, bool animated)
{
    VZNavigationController::didShowViewController(nav, page, animated);
    if (animated)
        slideStuffOut(page);
    else
        positionViewsForController(page);
}

// Takes a page's flags at once, without the two slides. postSlideOut must run before the
// repositioning, as it swaps the contents and may withdraw the banner flag.
void VZFramedNavigationController::positionViewsForController(ViewController& page)
{
    m_should = visibilityFlagsForController(page);
    m_does = m_should;
    postSlideOut(page);
    repositionViews();
    repositionContent();
}

// Brings the base's hidden state into line with m_does. It calls the base's setNavigationBarHidden
// by name, because the override would record this as the page's wish. Insets depend on the hidden
// state, so the content is laid out again after a change.
void VZFramedNavigationController::makeBarCoherent()
{
    if (m_does.showNavBar && isNavigationBarHidden())
        VZNavigationController::setNavigationBarHidden(false, false);
    else if (!m_does.showNavBar && !isNavigationBarHidden())
        VZNavigationController::setNavigationBarHidden(true, false);
    else
        return;
    repositionViews();
    repositionContent();
}

// The swap between the two slides, when unwanted parts are out of sight: drops the old bottom
// view, fetches a new one, settles the bar and changes the banner cell.
void VZFramedNavigationController::postSlideOut(ViewController& page)
{
    if (!m_does.showBottomView && m_customBottomView)
    {
        m_customBottomView->removeFromSuperview();
        m_customBottomView = nullptr;
    }
    // A page that wants its bottom view gets it also when it is shown without animation.
    if (!m_refreshingBottomView && (m_does.showBottomView != m_should.showBottomView ||
                                    (m_should.showBottomView && !m_customBottomView)))
    {
        refreshBottomView();
        repositionContent();
    }
    makeBarCoherent();
    if (!m_should.showBanner)
    {
        if (m_bannerView && m_bannerView->bannerSubview())
        {
            // The cell is told it has gone and leaves the banner, but its page's info still holds
            // it, so it can return when that page is shown again.
            m_bannerView->bannerSubview()->viewDidDisappear();
            m_bannerView->setBannerSubview({});
        }
        return;
    }
    VZBannerCell* cell = bannerCellForViewController(page);
    if (!cell)
    {
        // The page wants a banner but has no cell. Clearing both flags gives its space back to the
        // frame and keeps slideStuffIn from sliding in an empty banner.
        m_should.showBanner = false;
        m_does.showBanner = false;
        return;
    }
    // A cell that is already shown is left alone, so it gets no second viewDidAppear.
    if (m_bannerView->bannerSubview() != cell)
    {
        if (m_bannerView->bannerSubview())
            m_bannerView->bannerSubview()->viewDidDisappear();
        m_bannerView->setBannerSubview(Ref<VZBannerCell>(cell));
        cell->viewDidAppear();
    }
}

// Here m_does still describes the page before. Going from a banner without a bar to a bar without
// a banner, this phase leaves neither, and slideStuffIn then brings the bar. If both pages have a
// banner it stays in place and only its cell is swapped.
void VZFramedNavigationController::slideStuffOut(ViewController& page)
{
    m_should = visibilityFlagsForController(page);
    const bool out = (m_does.showBanner && !m_should.showBanner) ||
                     (m_does.showBottomView && !m_should.showBottomView) ||
                     (m_does.showNavBar && !m_should.showNavBar);
    if (!out)
    {
        postSlideOut(page);
        slideStuffIn(page);
        return;
    }
    // The callback holds the controller and the page, so both live until the animation ends even
    // if the page is popped meanwhile.
    Ref<VZFramedNavigationController> self(this);
    Ref<ViewController> keep(&page);
    View::beginAnimations("slidingOut");
    View::setAnimationDuration(kSlideDuration);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector(
        [self, keep](const std::string&, bool, void*)
        {
            self->postSlideOut(*keep);
            self->slideStuffIn(*keep);
        });
    // Keeps only what is both shown and wanted; nothing new may appear in this phase.
    m_does.showBanner = m_does.showBanner && m_should.showBanner;
    m_does.showBottomView = m_does.showBottomView && m_should.showBottomView;
    m_does.showNavBar = m_does.showNavBar && m_should.showNavBar;
    repositionViews();
    View::commitAnimations();
}

void VZFramedNavigationController::slideStuffIn(ViewController& page)
{
    const bool in = (!m_does.showBanner && m_should.showBanner) ||
                    (!m_does.showBottomView && m_should.showBottomView) ||
                    (!m_does.showNavBar && m_should.showNavBar);
    if (!in)
        return;
    // The bar is unhidden before the animation starts. m_does still says it isn't shown, so
    // repositionViews places it just above the view, and the slide starts from there.
    if (m_should.showNavBar && isNavigationBarHidden())
    {
        VZNavigationController::setNavigationBarHidden(false, false);
        repositionViews();
        repositionContent();
    }
    Ref<VZFramedNavigationController> self(this);
    View::beginAnimations("slidingIn");
    View::setAnimationDuration(kSlideDuration);
    View::setAnimationDelegate(self);
    View::setAnimationDidStopSelector([self](const std::string& name, bool, void*)
                                      { self->animationDidStop(name); });
    // Adds what is wanted to what is already shown, so after this phase m_does covers all that
    // m_should asks for.
    m_does.showBanner = m_does.showBanner || m_should.showBanner;
    m_does.showBottomView = m_does.showBottomView || m_should.showBottomView;
    m_does.showNavBar = m_does.showNavBar || m_should.showNavBar;
    repositionViews();
    View::commitAnimations();
}

// Only the bar adjustment needs work at its end; the name lets the end of slidingIn pass without
// effect.
void VZFramedNavigationController::animationDidStop(const std::string& name)
{
    if (name == "navBarAdjustment")
        makeBarCoherent();
}

// Replaces the previous user with the current one in the info of each page on the stack, so pages
// further down are right when the user goes back to them.
void VZFramedNavigationController::userChanged(const platform::Notification& n)
{
    Ref<VZUser> previous = VadoZidor::userFromNotification(n, VZNSNotificationInfoPreviousUser);
    Ref<VZUser> current = VadoZidor::userFromNotification(n, VZNSNotificationInfoCurrentUser);
    const std::string previousId = previous ? previous->resourceId() : std::string();
    for (const auto& info : m_infos)
    {
        if (info->user && info->user->resourceId() == previousId)
        {
            info->user = current;
            // The comparison belonged to the previous user, so it is dropped. A page on A compared
            // with B becomes a page on C alone when C replaces A, while a page on B compared with
            // A becomes B compared with C.
            info->comparedToUser = nullptr;
        }
        if (info->comparedToUser && info->comparedToUser->resourceId() == previousId)
            info->comparedToUser = current;
        if (auto* cell = dynamic_cast<VZPlayerBannerCell*>(info->banner.get()))
            cell->changeResource(current);
    }
    if (ViewController* top = topViewController())
        positionViewsForController(*top);
}
