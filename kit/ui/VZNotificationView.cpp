/*
 * Builds, places and animates the banners that show notices. The static show calls store their
 * data and window in a zero-delay timer on the main run loop; when it fires, a banner is loaded
 * from its interface file, or laid out in code, and then configured. Configuring computes the
 * frame and transform, fills the outlets, and presents at once or after a request or download
 * ends. Presenting slides the banner in; the end of that slide schedules dismiss, and the end of
 * the slide out removes the view. The presentation view must be set first, since presenting uses
 * it up.
 */
#include "kit/ui/VZNotificationView.h"

#include "kit/core/VZServerNotification.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/services/VZAchievement.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZNotification.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace platform;

namespace
{
// Position numbers run 0 top left, 1 bottom left, 2 top right, 3 bottom right: here 0 and 2 are
// the top ones, and placementFor takes 0 and 1 as the left ones. Another value counts as bottom.
bool isTop(int p)
{
    return p == 0 || p == 2;
}

// A large screen for the notices: the main screen reaches 768 points across.
bool largeScreen()
{
    return Screen::mainScreen()->bounds().size.width >= 768;
}

// A hidden bar gives a zero size, so placementFor leaves no gap for it.
Size statusBarSize()
{
    Application& app = Application::sharedApplication();
    if (app.isStatusBarHidden())
        return {};
    return app.statusBarFrame().size;
}
} // namespace

std::string VZNotificationView::backgroundImageName(int p, bool large)
{
    if (large)
    {
        // The table's order is the position number, so the two must change together. The clamp
        // keeps a stray number inside the table: 7 gives the bottom right picture. A small screen
        // needs just top and bottom pictures, as placementFor centres the banner there.
        static const char* names[] = {
            "VZNotificationBackgroundIPadTopLeft.png", "VZNotificationBackgroundIPadBottomLeft.png",
            "VZNotificationBackgroundIPadTopRight.png", "VZNotificationBackgroundIPadBottomRight.png"};
        return names[std::clamp(p, 0, 3)];
    }
    return isTop(p) ? "VZNotificationBackgroundIPhoneTop.png" : "VZNotificationBackgroundIPhoneBottom.png";
}

void vz::ui::registerNotificationViewClasses()
{
    // UIView has to be in the registry before it is looked up below as the parent of the banner
    // classes.
    VZNibLoader::registerPlatformClasses();
    auto& r = vz::ClassRegistry::shared();
    // This is the last class defined below, so finding it means the whole set is in place and a
    // repeated call can stop here. A class added after it would break that test.
    if (r.named("VZServerNotificationView"))
        return;
    const VZClass* view = r.named("UIView");
    if (!r.named("VZImageView"))
        r.define<VZImageView>("VZImageView", view);
    const VZClass* base = r.define<VZNotificationView>("VZNotificationView", view);
    r.define<VZAchievementNotificationView>("VZAchievementNotificationView", base);
    r.define<VZChallengeNotificationView>("VZChallengeNotificationView", base);
    r.define<VZServerNotificationView>("VZServerNotificationView", base);
}

namespace
{
// The banner laid out in code: the fallback when its interface file cannot be used.
template <class T> VZPointer<T> buildBanner()
{
    bool large = vz::ui::isLargeScreen();
    // These sizes serve the layout in buildContent. calcFrameAndTransform later keeps the height
    // but sets a new width, and the autoresizing masks then stretch or move the contents.
    float h = large ? 60 : 44, w = large ? 480 : 320;
    auto v = make<T>();
    if (!v->initWithFrame({0, 0, w, h}))
        return {};
    v->buildContent(w, h, large);
    return v;
}

// The banner from its interface file; the code's layout (and a log line saying why) when there is
// no such file, it does not hold a banner of the class, or an outlet is left unconnected.
template <class T> VZPointer<T> loadBanner()
{
    // The interface file names its classes as strings, so they must be registered before it is
    // loaded.
    vz::ui::registerNotificationViewClasses();
    const std::string name = T::notificationViewName();
    Ref<View> loaded = VZControllerLoader::loadView(name, nullptr);
    auto* banner = dynamic_cast<T*>(loaded.get());
    // The tests below depend on their order: className needs a loaded view, and missingOutlets
    // needs a banner. The typeid test asks for the exact class, because a cast alone would let an
    // achievement banner pass as the plain VZNotificationView it derives from. An empty why never
    // reaches the log, since the good case returns.
    std::string why;
    if (!loaded)
        why = "is missing or cannot be read";
    else if (!banner || typeid(*banner) != typeid(T))
        why = std::string("holds a ") + loaded->className() + ", not the banner";
    else if (std::string missing = banner->missingOutlets(); !missing.empty())
        why = "leaves " + missing + " unconnected or outside the banner";
    else
    {
        // The banner never takes touches: the controls under it stay reachable.
        banner->setUserInteractionEnabled(false);
        // The banner needs a reference of its own here, because loaded gives up its reference when
        // the function returns.
        return Ref<T>(banner);
    }
    platform::log("notice: the interface file \"" + name + "\" " + why + "; the notice is laid out in code");
    return buildBanner<T>();
}

// Connects an outlet of type T; false when the object is not one.
template <class T> bool connect(VZPointer<T>& slot, Object* object)
{
    // An object of another class, or a null one, leaves the slot as it was. An outlet that stays
    // empty for this reason is later listed by missingOutlets, which sends loadBanner to the
    // layout in code.
    auto* t = dynamic_cast<T*>(object);
    if (!t)
        return false;
    slot = Ref<T>(t);
    return true;
}

// Builds the list for the log line: with notice and viewToMove missing, out ends as "notice,
// viewToMove". An empty list is what loadBanner takes as a complete banner.
void noteMissing(std::string& out, bool connected, const char* name)
{
    if (connected)
        return;
    if (!out.empty())
        out += ", ";
    out += name;
}
} // namespace

VZPointer<VZNotificationView> VZNotificationView::loadNotificationView()
{
    return loadBanner<VZNotificationView>();
}

// The strings are the outlet names used in the interface file and must match it. The derived
// banners test their own names first and pass the rest on to this method; false means an unknown
// name or an object of the wrong class.
bool VZNotificationView::setOutlet(const std::string& name, Object* object)
{
    if (name == "notice")
        return connect(m_notice, object);
    if (name == "statusIndicator")
        return connect(m_statusIndicator, object);
    if (name == "backgroundImage")
        return connect(m_backgroundImage, object);
    if (name == "notificationImage")
        return connect(m_notificationImage, object);
    if (name == "viewToMove")
        return connect(m_viewToMove, object);
    return false;
}

bool VZNotificationView::inBanner(const View* outlet) const
{
    // Being connected is not enough: a view outside the banner's own tree would neither slide with
    // it nor leave with it, so it is treated like a missing one.
    return outlet && outlet->isDescendantOfView(this);
}

std::string VZNotificationView::missingOutlets() const
{
    std::string out;
    noteMissing(out, inBanner(m_notice.get()), "notice");
    noteMissing(out, inBanner(m_statusIndicator.get()), "statusIndicator");
    noteMissing(out, inBanner(m_backgroundImage.get()), "backgroundImage");
    noteMissing(out, inBanner(m_notificationImage.get()), "notificationImage");
    noteMissing(out, inBanner(m_viewToMove.get()), "viewToMove");
    return out;
}

// Makes the same outlets an interface file would connect. The background lies directly in the
// banner and the rest goes into m_viewToMove, which lets calcFrameAndTransform shift the contents
// without the background. Derived banners call this first and then adjust the frames it has set.
void VZNotificationView::buildContent(float w, float h, bool large)
{
    VZNotificationView* v = this;
    v->m_backgroundImage = VZImageView::imageViewWithFrame({0, 0, w, h});
    v->m_backgroundImage->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    v->m_backgroundImage->setUserInteractionEnabled(false);
    // Added before m_viewToMove, because later subviews are drawn over earlier ones.
    v->addSubview(v->m_backgroundImage.get());
    v->m_viewToMove = View::viewWithFrame({0, 0, w, h});
    v->m_viewToMove->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    v->addSubview(v->m_viewToMove.get());
    // In a 320 by 44 banner the icon is 32 points square and spans 8 to 40; the text starts at 48
    // and is 320 - 48 - 36 = 236 wide, so it ends at 284.
    float icon = h - 12;
    v->m_notificationImage = VZImageView::imageViewWithFrame({8, 6, icon, icon});
    v->m_notificationImage->setUserInteractionEnabled(false);
    v->m_viewToMove->addSubview(v->m_notificationImage.get());
    // The text runs from the icon to the status icon's place, on two lines when one is not enough,
    // and smaller before it is cut: the kit's notices show whole.
    v->m_notice = platform::Label::labelWithFrame({16 + icon, 0, w - (16 + icon) - 36, h});
    v->m_notice->setFont(Font::boldSystemFontOfSize(large ? 17 : 14));
    v->m_notice->setNumberOfLines(2);
    v->m_notice->setLineBreakMode(platform::LineBreakMode::WordWrap);
    v->m_notice->setAdjustsFontSizeToFitWidth(true);
    v->m_notice->setMinimumFontSize(large ? 12 : 10);
    v->m_notice->setTextColor(Color::whiteColor());
    v->m_notice->setShadowColor(Color::blackColor());
    v->m_notice->setAutoresizingMask(AutoresizingFlexibleWidth);
    v->m_viewToMove->addSubview(v->m_notice.get());
    // In the same 320 by 44 banner the status icon starts at 292 and 12 points down, which leaves
    // 8 points free on either side of it.
    float status = 20;
    v->m_statusIndicator =
        VZImageView::imageViewWithFrame({w - 8 - status, (h - status) / 2, status, status});
    v->m_statusIndicator->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    v->m_statusIndicator->setUserInteractionEnabled(false);
    v->m_viewToMove->addSubview(v->m_statusIndicator.get());
    // loadBanner turns touches off just for a banner from a file, so the layout in code has to do
    // it for itself.
    v->setUserInteractionEnabled(false);
}

void VZNotificationView::showNotificationWithText(const std::string& text, const std::string& imageName,
                                                  const std::string& status, Window* view)
{
    // Held as a reference and copied into the timer's block, so the window still exists when the
    // timer fires.
    Ref<Window> window(view);
    // On the main thread's next pass, whatever thread asked.
    auto timer = Timer::timer(0, false,
                              [text, imageName, status, window](Timer&)
                              {
                                  auto banner = loadNotificationView();
                                  if (banner)
                                      banner->configureWithText(text, imageName, status, window.get());
                              });
    RunLoop::main().addTimer(timer, kDefaultRunLoopMode);
}

void VZNotificationView::showNotificationWithRequest(Ref<OAuthAPIRequestLoader> loader,
                                                     const std::string& text, Window* view)
{
    Ref<Window> window(view);
    auto timer = Timer::timer(0, false,
                              [loader, text, window](Timer&)
                              {
                                  auto banner = loadNotificationView();
                                  // The request must go out even when no banner can be made, so
                                  // the loader is then started without one. With a banner,
                                  // configureWithRequest starts it.
                                  if (banner && loader)
                                      banner->configureWithRequest(*loader, text, window.get());
                                  else if (loader)
                                      loader->loadSynchronously(false);
                              });
    RunLoop::main().addTimer(timer, kDefaultRunLoopMode);
}

// Prepares the banner out of sight and puts its two handlers in front of the loader's own. The
// delegates already set are passed along as the next in the chain, so whoever made the request
// still hears the outcome after the banner has reacted.
void VZNotificationView::configureWithRequest(OAuthAPIRequestLoader& loader, const std::string& text,
                                              View* view)
{
    setupDefaultImages();
    setPresentationView(view);
    buildViewWithText(text);
    // Nothing shows while the request runs; its end slides the banner in, then hands on.
    loader.setOnSuccess(VZDelegate(this, &VZNotificationView::requestSucceeded, loader.getOnSuccess()));
    loader.setOnFailure(VZDelegate(this, &VZNotificationView::requestFailed, loader.getOnFailure()));
    // Started last, when text, placement and both handlers are ready, so that an outcome reported
    // at once finds them in place.
    loader.loadSynchronously(false);
}

// Presents the banner with its outcome first, then passes the loader to the handler that was set
// before configureWithRequest, if there was one.
void VZNotificationView::requestSucceeded(OAuthAPIRequestLoader* loader, VZDelegateChained* next)
{
    makeStatusIconActiveAndDismiss(VZNotificationStatusSuccess);
    if (next)
        next->invokeWith(Ref<Object>(loader));
}

void VZNotificationView::requestFailed(OAuthAPIRequestLoader* loader, VZDelegateChained* next)
{
    makeStatusIconActiveAndDismiss(VZNotificationStatusFailure);
    if (next)
        next->invokeWith(Ref<Object>(loader));
}

void VZNotificationView::setupDefaultImages()
{
    // The outlets are used without a null test here and in the configure methods. That rests on
    // loadBanner, which returns a banner from a file only when missingOutlets is empty, and
    // otherwise one whose outlets buildContent has made.
    m_backgroundImage->setDefaultImage(
        VZImageLoader::loadImage(backgroundImageName(vz::ui::notificationPosition(), largeScreen())));
    m_backgroundImage->setUnframed(true);
    m_backgroundImage->setUseSharpCorners(true);
    m_statusIndicator->setUnframed(true);
}

void VZNotificationView::configureWithText(const std::string& text, const std::string& imageName,
                                           const std::string& status, View* view)
{
    setupDefaultImages();
    // Without a name the icon view keeps what it came with; if that is no picture,
    // makeStatusIconActiveAndDismiss hides the view.
    if (!imageName.empty())
    {
        m_notificationImage->setDefaultImage(VZImageLoader::loadImage(imageName));
        m_notificationImage->setUnframed(true);
        m_notificationImage->setUseSharpCorners(true);
        m_notificationImage->setShouldScaleImageToFillRect(false);
    }
    // Must precede makeStatusIconActiveAndDismiss, which presents the banner in this view and then
    // lets go of it.
    setPresentationView(view);
    buildViewWithText(text);
    makeStatusIconActiveAndDismiss(status);
}

void VZNotificationView::setPresentationView(View* view)
{
    m_presentationView = Ref<View>(view);
    // Placed as soon as the view is known, because presentForDuration takes the layer's current
    // position as the place where the slide ends.
    calcFrameAndTransform();
}

void VZNotificationView::buildViewWithText(const std::string& text)
{
    // Kept hidden until the outcome is known; makeStatusIconActiveAndDismiss decides whether it
    // appears.
    m_statusIndicator->setHidden(true);
    m_notice->setText(text);
    m_backgroundImage->setContentMode(ContentMode::ScaleToFill);
    m_backgroundImage->setShouldScaleImageToFillRect(true);
    // The left cap takes in all but the last 50 points, so a 320-point picture gets a cap of 270
    // and widens near its right end, leaving the left part undistorted. A picture narrower than 50
    // gets a cap of 0, not a negative one.
    if (auto image = m_backgroundImage->image())
        m_backgroundImage->setImage(
            image->stretchableImageWithLeftCapWidth(int(std::max(0.f, image->size().width - 50)), 0));
}

void VZNotificationView::makeStatusIconActiveAndDismiss(const std::string& status)
{
    presentForDuration(kPlainDuration);
    // An icon view with no picture does not show.
    if (!m_notificationImage->image())
        m_notificationImage->setHidden(true);
    // A status icon keeps its place beside the text, and the early return leaves the text's frame
    // alone. The widening further down is for a banner with neither status nor icon.
    if (!status.empty())
    {
        m_statusIndicator->setDefaultImage(VZImageLoader::loadImage(status));
        m_statusIndicator->setHidden(false);
        return;
    }
    m_statusIndicator->setHidden(true);
    if (!m_notificationImage->image())
    {
        // The text spreads over the icon's place.
        Rect f = m_notice->frame();
        // The left edge moves out by the icon's width while the right edge stays. In the 320 by 44
        // layout the text goes from x 48, width 236 to x 16, width 268, and still ends at 284.
        float w = m_notificationImage->frame().size.width;
        m_notice->setFrame({f.origin.x - w, f.origin.y, f.size.width + w, f.size.height});
    }
}

// Tells whether the window keeps upright coordinates while the interface lies sideways (3 or 4),
// in which case the banner must be turned by its own transform. The limit is the mean of the
// screen's sides, so it does not matter which way round they are reported: for 320 by 480 it is
// 400, a window 320 wide counts as turned internally and one 480 wide does not.
bool VZNotificationView::isParentViewRotatedInternally(Size window, int o)
{
    Size screen = Screen::mainScreen()->bounds().size;
    return (o == 3 || o == 4) && window.width <= (screen.width + screen.height) / 2;
}

// Works out the placement from its arguments and the main screen's size, without touching the
// view. A window that needs no quarter turn gets a plain frame in its own coordinates, with a half
// turn for orientation 2. A window turned internally gets a frame centred on the origin and a
// matrix that both turns the banner and carries its centre into place.
VZNotificationView::Placement VZNotificationView::placementFor(Size window, float h, Size sb, int o, int p,
                                                               bool large, const AffineTransform& current)
{
    Placement out;
    float pw = window.width, ph = window.height;
    out.rotatedInternally = isParentViewRotatedInternally(window, o);
    if (!out.rotatedInternally)
    {
        float w = std::min(pw, kMaxWidth);
        out.transform = o == 2 ? current.rotate(std::numbers::pi_v<float>) : current;
        bool up = o != 2;
        float x = 0, y = 0;
        bool top = isTop(p);
        bool left = p == 0 || p == 1;
        // A small screen centres the banner. On a large one left and right swap for orientation 2,
        // because the window's right edge is then on the viewer's left: with a banner 480 wide in
        // a window of 768, a left position gives x 0 upright and x 288 upside down.
        if (!large)
            x = (pw - w) / 2;
        else if (up)
            x = left ? 0 : pw - w;
        else
            x = left ? pw - w : 0;
        if (up)
        {
            // In a window 480 high with a 20-point status bar, a banner of 44 gets y 20 at the top
            // and 436 at the bottom.
            y = top ? sb.height : ph - h;
            out.nudge = top ? -2.f : 2.f;
        }
        else
        {
            // Upside down, the viewer's top is the window's far end: with the same numbers the top
            // position gives 480 - 44 - 20 = 416 and the bottom one 0.
            y = top ? ph - h - sb.height : 0;
            out.nudge = top ? 2.f : -2.f;
        }
        out.frame = {x, y, w, h};
        return out;
    }
    // The banner runs along the window's height here, so that side limits its width.
    float w = std::min(ph, kMaxWidth);
    out.frame = {-w / 2, -h / 2, w, h};
    bool top = isTop(p);
    float tx = 0, ty = 0;
    if (o == 3)
    {
        // tx and ty are the banner's centre in window coordinates. With a window 320 by 480, a bar
        // 20 wide and a banner 44 high, the top position gives 320 - 20 - 22 = 278, so the banner
        // spans 256 to 300 and the bar's strip stays free; the bottom position gives 22.
        tx = top ? pw - sb.width - h / 2 : h / 2;
        out.nudge = top ? -2.f : 2.f;
        if (!large)
            ty = ph / 2;
        else
            ty = (p == 0 || p == 1) ? w / 2 : ph - w / 2;
        // This matrix sends the banner's x axis down the window's y axis, so a left position with
        // ty = w / 2 has its left end at y 0.
        out.transform = {0, 1, -1, 0, tx, ty};
    }
    else
    {
        // The opposite quarter turn mirrors both axes: with the numbers used for orientation 3,
        // the top centre is at 20 + 22 = 42 and the bottom one at 298. A left position now starts
        // from the window's far end, hence ph - w / 2.
        tx = top ? sb.width + h / 2 : pw - h / 2;
        out.nudge = top ? 2.f : -2.f;
        if (!large)
            ty = ph / 2;
        else
            ty = (p == 0 || p == 1) ? ph - w / 2 : w / 2;
        out.transform = {0, -1, 1, 0, tx, ty};
    }
    return out;
}

// Gives the position one banner height beyond the resting place, on the side of the edge the
// banner belongs to. It serves as the start of the slide in and as the end of the slide out, and
// moves along one axis only, which animateFromPosition relies on.
Point VZNotificationView::offScreenPosition(Point at, float h, bool rotated, int o, int p)
{
    bool top = isTop(p);
    if (!rotated)
    {
        // A top banner leaves upwards and a bottom one downwards, and orientation 2 swaps them.
        // For a bottom banner 44 high in a window of 480, the centre goes from 458 to 502, so its
        // upper edge lies exactly on the window's end.
        bool up = (top && o != 2) || (!top && o == 2);
        return {at.x, up ? at.y - h : at.y + h};
    }
    Point shift;
    // The shifts are those of a bottom banner, and a top one takes the opposite below. For
    // orientation 3 a bottom banner resting at x 22 goes to -22 when it is 44 high, just past the
    // window's left edge.
    switch (o)
    {
    case 1:
        shift = {0, h};
        break;
    case 2:
        shift = {0, -h};
        break;
    case 3:
        shift = {-h, 0};
        break;
    case 4:
        shift = {h, 0};
        break;
    default:
        break;
    }
    if (top)
        shift = {-shift.x, -shift.y};
    return {at.x + shift.x, at.y + shift.y};
}

void VZNotificationView::calcFrameAndTransform()
{
    if (!m_presentationView)
        return;
    Size window = m_presentationView->bounds().size;
    float h = bounds().size.height;
    int o = vz::ui::dashboardOrientation(), p = vz::ui::notificationPosition();
    // The transform is read here as the base for the unturned case, so this call must come before
    // the reset below.
    Placement pl = placementFor(window, h, statusBarSize(), o, p, largeScreen(), transform());
    m_parentViewIsRotatedInternally = pl.rotatedInternally;
    // A view's frame is not meaningful under a transform other than the identity, so the transform
    // is cleared, the frame set, and the new transform applied last.
    setTransform({});
    setFrame(pl.frame);
    setTransform(pl.transform);
    // The shift is added to the centre as it stands, so placing the same banner twice would move
    // its contents by 4 points instead of 2.
    Point c = m_viewToMove->center();
    if (pl.rotatedInternally)
        m_viewToMove->setCenter({c.x + pl.nudge, c.y});
    else
        m_viewToMove->setCenter({c.x, c.y + pl.nudge});
}

void VZNotificationView::animateKeypath(const char* keyPath, float from, float to, double seconds,
                                        bool removeOnCompletion, FillMode fillMode)
{
    auto anim = BasicAnimation::animationWithKeyPath(keyPath);
    anim->setFromValue(AnimationValue::number(from));
    anim->setToValue(AnimationValue::number(to));
    anim->setDuration(seconds);
    anim->setTimingFunction(TimingFunction::functionWithName(kMediaTimingFunctionEaseOut));
    anim->setDelegate(this);
    anim->setRemovedOnCompletion(removeOnCompletion);
    anim->setFillMode(fillMode);
    // The key path doubles as the animation's key, which is how animationDidStop finds the
    // animation to remove.
    layer()->addAnimation(anim, keyPath);
}

void VZNotificationView::animateFromPosition(Point from, Point to, double seconds, bool removeOnCompletion,
                                             FillMode fillMode)
{
    // Just an axis that changes gets an animation. The slides change one axis, so one animation
    // runs and animationDidStop is called once for each slide; with two, the slide in would
    // schedule dismiss twice.
    if (from.x != to.x)
        animateKeypath("position.x", from.x, to.x, seconds, removeOnCompletion, fillMode);
    if (from.y != to.y)
        animateKeypath("position.y", from.y, to.y, seconds, removeOnCompletion, fillMode);
}

Point VZNotificationView::calcOffScreenPosition(Point at) const
{
    // The turned flag is the one saved when the banner was placed, while orientation and position
    // are read afresh. That is how offScreenPosition can meet orientation 1 or 2 with the flag
    // set, although placementFor sets it for 3 and 4 alone.
    return offScreenPosition(at, bounds().size.height, m_parentViewIsRotatedInternally,
                             vz::ui::dashboardOrientation(), vz::ui::notificationPosition());
}

void VZNotificationView::presentForDuration(double seconds)
{
    m_presenting = true;
    m_notificationDuration = seconds;
    Point at = layer()->position();
    Point off = calcOffScreenPosition(at);
    // The layer already holds the resting position and the animation merely plays towards it, so
    // it can be removed at its end without a jump.
    animateFromPosition(off, at, kSlideIn, true, FillMode::Removed);
    // From here the superview holds the banner, which must outlast the timer block that made it.
    if (m_presentationView)
        m_presentationView->addSubview(this);
    // Releases the window once the banner is in it. A second call would find no view to add the
    // banner to, so each banner is presented once.
    m_presentationView = {};
}

void VZNotificationView::dismiss()
{
    m_dismissing = true;
    Point at = layer()->position();
    Point off = calcOffScreenPosition(at);
    // The layer's own position stays at the resting place, so the finished animation is kept and
    // filled forwards. Otherwise the banner would flash back into view before animationDidStop
    // removes it.
    animateFromPosition(at, off, kSlideOut, false, FillMode::Forwards);
}

void VZNotificationView::animationDidStop(Animation& animation, bool)
{
    // Removing the animation or the view can release the last other reference to the banner, so
    // this one holds it to the end of the call. The delayed block copies it and so keeps the
    // banner until dismiss has run.
    Ref<VZNotificationView> keep(this);
    auto* basic = dynamic_cast<BasicAnimation*>(&animation);
    // Both slides end here, and m_dismissing tells them apart. The time on screen is counted from
    // the end of the slide in, not from its start.
    if (!m_dismissing)
    {
        m_presenting = false;
        performAfterDelay(
            this, [keep] { keep->dismiss(); }, m_notificationDuration);
        return;
    }
    // The slide out was added so as to stay after its end, so it has to be taken off the layer by
    // hand.
    if (basic)
        layer()->removeAnimationForKey(basic->keyPath());
    removeFromSuperview();
}

VZPointer<VZDashboardNotificationView>
VZDashboardNotificationView::notificationWithText(const std::string& text)
{
    auto v = make<VZDashboardNotificationView>();
    if (!v->initWithText(text))
        return {};
    return v;
}

bool VZDashboardNotificationView::initWithText(const std::string& text)
{
    Size screen = Screen::mainScreen()->bounds().size;
    // The strip is as long as the screen's side that lies across: the height in landscape, the
    // width otherwise.
    float b = vz::ui::isInLandscapeMode() ? screen.height : screen.width;
    if (!initWithFrame({0, 0, b, 21}))
        return false;
    auto backgroundImage = VZImageLoader::loadImage("VadoZidorDashboardNotificationBackground.png");
    m_background = ImageView::imageViewWithImage(backgroundImage);
    m_background->setImage(backgroundImage, "VadoZidorDashboardNotificationBackground.png");
    m_background->setFrame({0, 0, b, 21});
    m_background->setAutoresizingMask(AutoresizingFlexibleWidth);
    addSubview(m_background.get());

    auto font = Font::boldSystemFontOfSize(11);
    auto arrowImage = VZImageLoader::loadImage("VadoZidorNotificationDisclosureArrow.png");
    // A missing picture counts as having no size, and a missing background as 21 high, so the text
    // is still laid out.
    Size arrowSize = arrowImage ? arrowImage->size() : Size{};
    float backgroundHeight = backgroundImage ? backgroundImage->size().height : 21;
    float textWidth = sizeWithFont(text, *font, Size{b, backgroundHeight}).width;
    // Text and arrow are centred as one group with 2 points between them. With b 320, text 200 and
    // an arrow 10 wide, e is 212 and x is 54; the text ends at 254 and the arrow starts at 256.
    // For text too long to fit, e stops at b, x is 0 and the arrow sits at the right end.
    float e = std::min(textWidth + arrowSize.width + 2, b);
    float x = std::floor((b - e) / 2);

    m_label = platform::Label::labelWithFrame({x, 2, b, 21});
    m_label->setFont(font);
    m_label->setText(text);
    m_label->setTextColor(Color::colorWithWhite(0.615686f, 1));
    m_label->setShadowColor(Color::colorWithWhite(0.168627f, 1));
    m_label->setShadowOffset({1, 0});
    m_label->setBackgroundColor(Color::clearColor());
    m_label->setOpaque(false);
    addSubview(m_label.get());

    m_arrow = ImageView::imageViewWithImage(arrowImage);
    m_arrow->setImage(arrowImage, "VadoZidorNotificationDisclosureArrow.png");
    // The arrow's middle falls at 12.5, which is also the middle of the label that spans 2 to 23.
    m_arrow->setFrame(
        {x + e - arrowSize.width, 10.5f - arrowSize.height / 2 + 2, arrowSize.width, arrowSize.height});
    addSubview(m_arrow.get());

    setAutoresizesSubviews(true);
    setAutoresizingMask(AutoresizingFlexibleTopMargin);
    return true;
}

VZPointer<VZAchievementNotificationView> VZAchievementNotificationView::loadAchievementNotificationView()
{
    return loadBanner<VZAchievementNotificationView>();
}

bool VZAchievementNotificationView::setOutlet(const std::string& name, Object* object)
{
    if (name == "achievementValueText")
        return connect(m_valueText, object);
    return VZNotificationView::setOutlet(name, object);
}

std::string VZAchievementNotificationView::missingOutlets() const
{
    // The base class's list comes first, so noteMissing puts its comma in the right place when
    // both levels lack something.
    std::string out = VZNotificationView::missingOutlets();
    noteMissing(out, inBanner(m_valueText.get()), "achievementValueText");
    return out;
}

void VZAchievementNotificationView::buildContent(float w, float h, bool large)
{
    // Has to run first, since the frames read below are the ones it sets.
    VZNotificationView::buildContent(w, h, large);
    VZAchievementNotificationView* v = this;
    Rect status = v->m_statusIndicator->frame();
    Rect notice = v->m_notice->frame();
    // Makes room for the value. In a 320 by 44 banner the text shrinks from 236 to 196 and ends at
    // 244; the value label spans 248 to 290, and the status icon follows at 292.
    v->m_notice->setFrame({notice.origin.x, notice.origin.y, notice.size.width - 40, notice.size.height});
    v->m_valueText = platform::Label::labelWithFrame({status.origin.x - 44, 0, 42, v->bounds().size.height});
    v->m_valueText->setFont(Font::boldSystemFontOfSize(14));
    v->m_valueText->setTextColor(Color::whiteColor());
    v->m_valueText->setTextAlignment(TextAlignment::Right);
    v->m_valueText->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    v->m_viewToMove->addSubview(v->m_valueText.get());
}

void VZAchievementNotificationView::showAchievementNotice(
    VZPointer<VZUnlockedAchievementNotificationData> notice, Window* view)
{
    if (!notice)
        return;
    // The timer's block holds both notice and window, so the data passed to the banner by
    // reference is still there when it is configured.
    Ref<Window> window(view);
    auto timer = Timer::timer(0, false,
                              [notice, window](Timer&)
                              {
                                  auto banner = loadAchievementNotificationView();
                                  if (banner)
                                      banner->configureWithNotificationData(*notice, window.get());
                              });
    RunLoop::main().addTimer(timer, kDefaultRunLoopMode);
}

void VZAchievementNotificationView::configureWithNotificationData(
    const VZUnlockedAchievementNotificationData& notice, View* view)
{
    setPresentationView(view);
    // A general text that stands when the notice carries no VZAchievement; otherwise the quoted
    // title replaces it further down.
    m_notice->setText(notice.notificationText());
    setupDefaultImages();
    m_notificationImage->setDefaultImage(VZImageLoader::loadImage("VZUnlockedAchievementIcon.png"));
    m_notificationImage->setUnframed(true);
    const auto* achievement = dynamic_cast<const VZAchievement*>(notice.unlockedAchievement().get());
    if (!achievement)
    {
        m_statusIndicator->setHidden(true);
        m_valueText->setHidden(true);
        // Called directly when there is no download to wait for, so that the banner is presented
        // from one place in either case.
        iconFinishedDownloading();
        return;
    }
    m_achievement = notice.unlockedAchievement();
    m_notice->setText("'" + achievement->title + "'");
    double percent = notice.percentComplete();
    std::string icon;
    // Exactly 100 shows the achievement's score. From 0 up to that the percentage is cut to a
    // whole number, so 99.9 reads "99%" and not yet the score. A negative value shows neither
    // number nor status icon.
    if (percent == 100)
    {
        m_valueText->setText(std::to_string(achievement->gamerscore));
        icon = "VZDedirPointsWhite.png";
    }
    else if (percent >= 0)
    {
        m_valueText->setText(std::to_string(static_cast<long long>(percent)) + "%");
        icon = "ODedirPercentLockWhite.png";
    }
    else
        m_valueText->setHidden(true);
    m_statusIndicator->setDefaultImage(icon.empty() ? VZPointer<PlatformImage>{}
                                                    : VZImageLoader::loadImage(icon));
    m_statusIndicator->setUnframed(true);
    // Without an icon the status view has nothing to show.
    m_statusIndicator->setHidden(!m_statusIndicator->image());

    // A bundled picture wins over the address, so it needs no download and the banner appears at
    // once. With neither, the default icon set above stays.
    if (auto bundled = VZImageLoader::loadImage("AchievementIcon_" + achievement->resourceId() + ".jpg"))
        m_notificationImage->setDefaultImage(bundled);
    else if (const std::string& url = achievement->iconUrl; !url.empty())
    {
        // Shown once the picture has arrived (or failed).
        m_notificationImage->setImageDownloadFinishedDelegate(
            VZDelegate(this, &VZAchievementNotificationView::iconFinishedDownloading));
        // Set after the delegate, so that a picture available at once still leads to
        // iconFinishedDownloading.
        m_notificationImage->setImageUrl(url);
        return;
    }
    iconFinishedDownloading();
}

void VZAchievementNotificationView::iconFinishedDownloading()
{
    presentForDuration(kDuration);
    // Emptied so that a later download in the same view cannot present the banner again.
    m_notificationImage->setImageDownloadFinishedDelegate(VZDelegate());
}

VZPointer<VZChallengeNotificationView> VZChallengeNotificationView::loadChallengeNotificationView()
{
    return loadBanner<VZChallengeNotificationView>();
}

bool VZChallengeNotificationView::setOutlet(const std::string& name, Object* object)
{
    // Another name for the base's icon slot. The file may also use the base's name for it, and
    // missingOutlets reports it under that one.
    if (name == "challengeIcon")
        return connect(m_notificationImage, object);
    if (name == "challengerProfileImage")
        return connect(m_challengerProfileImage, object);
    if (name == "challengerText")
        return connect(m_challengerText, object);
    return VZNotificationView::setOutlet(name, object);
}

std::string VZChallengeNotificationView::missingOutlets() const
{
    std::string out = VZNotificationView::missingOutlets();
    noteMissing(out, inBanner(m_challengerProfileImage.get()), "challengerProfileImage");
    noteMissing(out, inBanner(m_challengerText.get()), "challengerText");
    return out;
}

void VZChallengeNotificationView::buildContent(float w, float h, bool large)
{
    VZNotificationView::buildContent(w, h, large);
    VZChallengeNotificationView* v = this;
    Rect notice = v->m_notice->frame();
    // In a 320 by 44 banner the picture is 32 square and spans 254 to 286, clear of the status
    // icon's place at 292. The title then gets 254 - 4 - 48 = 202 points and ends 4 short of the
    // picture.
    float side = h - 12, pictureX = w - side - 34;
    // The title on the upper half, the challenger's line under it, their picture on the right.
    notice.size.width = pictureX - 4 - notice.origin.x;
    v->m_notice->setFrame({notice.origin.x, 0, notice.size.width, h / 2});
    v->m_notice->setNumberOfLines(1);
    v->m_challengerText = platform::Label::labelWithFrame({notice.origin.x, h / 2, notice.size.width, h / 2});
    v->m_challengerText->setAdjustsFontSizeToFitWidth(true);
    v->m_challengerText->setMinimumFontSize(9);
    v->m_challengerText->setFont(Font::systemFontOfSize(12));
    v->m_challengerText->setTextColor(Color::colorWithWhite(0.85f, 1));
    v->m_challengerText->setAutoresizingMask(AutoresizingFlexibleWidth);
    v->m_viewToMove->addSubview(v->m_challengerText.get());
    v->m_challengerProfileImage = VZImageView::imageViewWithFrame({pictureX, 6, side, side});
    v->m_challengerProfileImage->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    v->m_challengerProfileImage->setUserInteractionEnabled(false);
    v->m_viewToMove->addSubview(v->m_challengerProfileImage.get());
}

void VZChallengeNotificationView::showChallengeNotice(VZPointer<VZReceivedChallengeNotificationData> notice,
                                                      Window* view)
{
    if (!notice)
        return;
    // The block keeps the window and the notice alive until the banner has been configured from
    // them.
    Ref<Window> window(view);
    auto timer = Timer::timer(0, false,
                              [notice, window](Timer&)
                              {
                                  auto banner = loadChallengeNotificationView();
                                  if (banner)
                                      banner->configureWithNotificationData(*notice, window.get());
                              });
    RunLoop::main().addTimer(timer, kDefaultRunLoopMode);
}

void VZChallengeNotificationView::configureWithNotificationData(
    const VZReceivedChallengeNotificationData& notice, View* view)
{
    setPresentationView(view);
    m_notice->setText(notice.notificationText());
    setupDefaultImages();
    m_notificationImage->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    // A challenge's banner has no status to show.
    m_statusIndicator->setHidden(true);
    const auto& challengeToUser = notice.receivedChallengeToUser();
    // A missing challengeToUser and one without a challenge are handled alike: the banner still
    // appears, with the general title and default icon but without the challenger's line and
    // picture.
    const VZChallenge* challenge = challengeToUser ? challengeToUser->challenge().get() : nullptr;
    if (!challenge)
    {
        m_statusIndicator->setHidden(true);
        m_challengerProfileImage->setHidden(true);
        m_challengerText->setHidden(true);
        iconFinishedDownloading();
        return;
    }
    m_challenge = challengeToUser;
    m_notificationImage->setImageDownloadFinishedDelegate(
        VZDelegate(this, &VZChallengeNotificationView::iconFinishedDownloading));
    m_challengerProfileImage->setUseSharpCorners(true);
    const auto& challenger = challenge->challenger();
    // The banner does not wait for this picture; the delegate that presents it is attached to the
    // challenge's icon alone.
    m_challengerProfileImage->useProfilePictureFromUser(challenger.get());
    m_challengerText->setText((challenger ? challenger->name() : std::string()) + " has challenged you!");
    const auto& definition = challenge->challengeDefinition();
    // With no definition, or one without an address, there is nothing to wait for and the default
    // icon is presented at once.
    if (std::string url = definition ? definition->iconUrl() : std::string(); !url.empty())
        m_notificationImage->setImageUrl(url);
    else
        iconFinishedDownloading();
}

void VZChallengeNotificationView::iconFinishedDownloading()
{
    presentForDuration(kDuration);
    // Cleared after presenting, so that the icon view cannot trigger a second presentation.
    m_notificationImage->setImageDownloadFinishedDelegate(VZDelegate());
}

VZPointer<VZServerNotificationView> VZServerNotificationView::loadServerNotificationView()
{
    return loadBanner<VZServerNotificationView>();
}

bool VZServerNotificationView::setOutlet(const std::string& name, Object* object)
{
    // The base's icon slot under this banner's own name; the four names after it belong to this
    // class alone.
    if (name == "icon")
        return connect(m_notificationImage, object);
    if (name == "twoLineTopLabel")
        return connect(m_top, object);
    if (name == "twoLineBottomLabel")
        return connect(m_bottom, object);
    if (name == "numberLabel")
        return connect(m_number, object);
    if (name == "smallDedirIconForNumber")
        return connect(m_smallDedirIcon, object);
    return VZNotificationView::setOutlet(name, object);
}

std::string VZServerNotificationView::missingOutlets() const
{
    std::string out = VZNotificationView::missingOutlets();
    noteMissing(out, inBanner(m_top.get()), "twoLineTopLabel");
    noteMissing(out, inBanner(m_bottom.get()), "twoLineBottomLabel");
    noteMissing(out, inBanner(m_number.get()), "numberLabel");
    noteMissing(out, inBanner(m_smallDedirIcon.get()), "smallDedirIconForNumber");
    return out;
}

void VZServerNotificationView::awakeFromNib()
{
    // The score's icon is the kit's points picture unless the file names one.
    if (m_smallDedirIcon && !m_smallDedirIcon->image())
        m_smallDedirIcon->setImage(VZImageLoader::loadImage("VZDedirPointsWhite.png"),
                                   "VZDedirPointsWhite.png");
}

void VZServerNotificationView::buildContent(float w, float h, bool large)
{
    VZNotificationView::buildContent(w, h, large);
    VZServerNotificationView* v = this;
    Rect notice = v->m_notice->frame();
    // Makes one of the two lines that stand where m_notice does. The three labels share that
    // place, and updateText shows either the single one or the pair.
    auto line = [&](float y, float height, float size)
    {
        auto l = platform::Label::labelWithFrame({notice.origin.x, y, notice.size.width - 40, height});
        l->setFont(Font::boldSystemFontOfSize(size));
        l->setTextColor(Color::whiteColor());
        l->setAutoresizingMask(AutoresizingFlexibleWidth);
        v->m_viewToMove->addSubview(l.get());
        return l;
    };
    v->m_top = line(2, h / 2 - 2, 13);
    v->m_bottom = line(h / 2, h / 2 - 2, 11);
    Rect status = v->m_statusIndicator->frame();
    // Counted back from the status icon: in a 320 by 44 banner that starts at 292, the number ends
    // at 272 and the small icon spans 274 to 290.
    v->m_number = platform::Label::labelWithFrame({status.origin.x - 60, 0, 40, h});
    v->m_number->setFont(Font::boldSystemFontOfSize(14));
    v->m_number->setTextColor(Color::whiteColor());
    v->m_number->setTextAlignment(TextAlignment::Right);
    v->m_number->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    v->m_viewToMove->addSubview(v->m_number.get());
    auto points = VZImageLoader::loadImage("VZDedirPointsWhite.png");
    v->m_smallDedirIcon = ImageView::imageViewWithImage(points);
    v->m_smallDedirIcon->setFrame({status.origin.x - 18, (h - 16) / 2, 16, 16});
    v->m_smallDedirIcon->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    v->m_viewToMove->addSubview(v->m_smallDedirIcon.get());
}

void VZServerNotificationView::showServerNotification(Ref<Object> serverNotification, Window* view)
{
    if (!serverNotification)
        return;
    // Cleared during the call itself and not in the timer, so a showDefaultNotice that follows
    // finds nothing and does not add a second banner.
    VZNotification::sharedInstance().clearDefaultNotice();
    Ref<Window> window(view);
    auto timer = Timer::timer(0, false,
                              [serverNotification, window](Timer&)
                              {
                                  auto banner = loadServerNotificationView();
                                  if (banner)
                                      banner->configureServerNotification(*serverNotification, window.get());
                              });
    RunLoop::main().addTimer(timer, kDefaultRunLoopMode);
}

// Fills one picture slot in stages: the fallback first, then the named picture if it can be
// loaded, then a download that reports to imageFinishedDownloading. With neither name nor address
// the view is hidden, and the fallback is not used.
void VZServerNotificationView::setImageViewImage(VZImageView& view, const std::string& fallback,
                                                 const std::string& defaultName, const std::string& url)
{
    if (defaultName.empty() && url.empty())
    {
        view.setHidden(true);
        return;
    }
    view.setDefaultImage(VZImageLoader::loadImage(fallback));
    if (!defaultName.empty())
        if (auto image = VZImageLoader::loadImage(defaultName))
        {
            // The cap is measured against the banner's background picture, not the one being set:
            // a background 320 wide gives 302. With no background picture, or one narrower than
            // 18, it is 0.
            float width = m_backgroundImage->image() ? m_backgroundImage->image()->size().width : 0;
            view.setDefaultImage(image->stretchableImageWithLeftCapWidth(int(std::max(0.f, width - 18)), 0));
            view.setContentMode(ContentMode::ScaleToFill);
        }
    if (!url.empty())
    {
        // Counted before the download begins, so that one ending at once cannot put the finished
        // count ahead of the needed one.
        ++m_downloadsNeeded;
        view.setImageDownloadFinishedDelegate(
            VZDelegate(this, &VZServerNotificationView::imageFinishedDownloading));
        view.setImageUrl(url);
    }
}

void VZServerNotificationView::configureServerNotification(const Object& serverNotification, View* view)
{
    const auto* facts = dynamic_cast<const VZServerNotification*>(&serverNotification);
    if (!facts)
        return;
    setPresentationView(view);
    // While this is set, a finished download is counted but does not present. Without it, a first
    // picture that arrives at once would make the counts 1 and 1 and show the banner before the
    // other pictures and the text are ready.
    m_settingUpView = true;
    loadImagesWithNotification(*facts);
    updateText(*facts);
    updateNumber(*facts);
    m_settingUpView = false;
    // Equal counts mean that nothing had to be downloaded or that it has already arrived, so the
    // banner is presented here. Otherwise the last download to end presents it.
    if (m_downloadsNeeded == m_downloadsDone)
        presentForDuration(kDuration);
}

void VZServerNotificationView::loadImagesWithNotification(const VZServerNotification& n)
{
    m_backgroundImage->setUnframed(true);
    m_statusIndicator->setUnframed(true);
    m_notificationImage->setUnframed(true);
    // The background goes first because setImageViewImage reads its picture's width when it
    // stretches the other two.
    setImageViewImage(*m_backgroundImage, "VZNotificationBackground.png", n.backgroundDefaultImage(),
                      n.backgroundImage());
    // The failure icon is a mere stand-by for a status picture that was named or addressed; a
    // notification with neither hides the status view.
    setImageViewImage(*m_statusIndicator, "VadoZidorStatusIconNotificationFailure.png",
                      n.statusDefaultImage(), n.statusImage());
    setImageViewImage(*m_notificationImage, "VZProfileIconDefaultSelf.png", n.iconDefaultImage(),
                      n.iconImage());
}

void VZServerNotificationView::updateText(const VZServerNotification& n)
{
    // The labels start hidden and the text decides which return: text and detail use the two
    // lines, text alone uses the single label, and a detail without text shows none.
    m_notice->setHidden(true);
    m_top->setHidden(true);
    m_bottom->setHidden(true);
    const std::string &text = n.text(), &detail = n.detail();
    if (!text.empty() && !detail.empty())
    {
        m_top->setText(text);
        m_bottom->setText(detail);
        m_top->setHidden(false);
        m_bottom->setHidden(false);
    }
    else if (!text.empty())
    {
        m_notice->setText(text);
        m_notice->setHidden(false);
    }
}

void VZServerNotificationView::updateNumber(const VZServerNotification& n)
{
    if (const std::string& score = n.score(); !score.empty())
        m_number->setText(score);
    else
    {
        // The points icon belongs to the number, so without a score both go.
        m_number->setHidden(true);
        m_smallDedirIcon->setHidden(true);
    }
}

void VZServerNotificationView::imageFinishedDownloading()
{
    ++m_downloadsDone;
    // With two downloads the first makes the counts 1 and 2 and nothing happens; the second makes
    // them equal and presents the banner. During set-up the decision is left to
    // configureServerNotification.
    if (m_downloadsDone == m_downloadsNeeded && !m_settingUpView)
    {
        presentForDuration(kDuration);
        m_backgroundImage->setImageDownloadFinishedDelegate(VZDelegate());
        m_statusIndicator->setImageDownloadFinishedDelegate(VZDelegate());
    }
}
