/*
 * Draws simple backgrounds, panels and controls from kit images and device-grey gradients. Setup
 * stores the images, colours and direction, setters ask for a redraw, and drawRect paints from
 * that stored state. The gradient views share one drawing routine and differ in the gradient,
 * pattern and angle they pass up to the base class. Touch handling in the toggle and the tap
 * receiver acts only on a tap count of one.
 */
#include "kit/ui/VZDrawnViews.h"

#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"

#include <cmath>
#include <numbers>

using namespace platform;

namespace
{
// Each stop is a pair of grey level and alpha, so both ends are fully opaque. The stops sit at the
// start and the end of the line.
VZPointer<Gradient> greyGradient(float from, float to)
{
    const float components[] = {from, 1, to, 1};
    const float locations[] = {0, 1};
    return Gradient::createWithColorComponents(ColorSpace::deviceGray(), components, locations, 2);
}
} // namespace

bool VZPatternedGradientView::initWithFrame(Rect frame, VZPointer<Gradient> gradient,
                                            const std::string& patternImage)
{
    if (!View::initWithFrame(frame))
        return false;
    setOpaque(true);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_gradient = std::move(gradient);
    m_pattern = patternImage.empty() ? VZPointer<PlatformImage>{} : VZImageLoader::loadImage(patternImage);
    setNeedsDisplay();
    return true;
}

VZPointer<VZPatternedGradientView> VZPatternedGradientView::defaultView(Rect frame)
{
    auto v = make<VZPatternedGradientView>();
    if (!v->initWithFrame(frame, createDefaultGradient(), "VZIntroPattern.png"))
        return {};
    // A quarter turn gives a direction of about (0, 1), so the grey runs from top to bottom.
    v->setGradientAngle(std::numbers::pi_v<float> / 2);
    return v;
}

VZPointer<VZPatternedGradientView> VZPatternedGradientView::introView()
{
    auto v = make<VZPatternedGradientView>();
    if (!v->initWithFrame(vz::ui::dashboardBounds(), createLightGradient(), "VZIntroPattern.png"))
        return {};
    v->setGradientAngle(kIntroAngle);
    return v;
}

VZPointer<Gradient> VZPatternedGradientView::createLightGradient()
{
    return greyGradient(230 / 255.f, 155 / 255.f);
}

VZPointer<Gradient> VZPatternedGradientView::createDefaultGradient()
{
    return greyGradient(128 / 255.f, 87 / 255.f);
}

// The stored direction has length one, which drawRect relies on when it works out where the
// gradient ends.
void VZPatternedGradientView::setGradientAngle(float radians)
{
    m_direction = {std::cos(radians), std::sin(radians)};
    setNeedsDisplay();
}

void VZPatternedGradientView::drawRect(Rect rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect r = rect;
    // Leaves an 8 point margin on each side while the content frame shows: 320 by 480 becomes 304
    // by 464. Hiding that frame gives the full area at the next drawing.
    if (m_contentFrameView && !m_contentFrameView->isHidden())
        r = rectInset(r, 8, 8);
    // The clip and blend mode are undone by the restore at the end, so they don't leak into later
    // drawing.
    ctx->saveGState();
    ctx->clipToRect(r);
    ctx->setBlendMode(BlendMode::Normal);
    if (m_gradient)
    {
        float dx = m_direction.x, dy = m_direction.y;
        // This is the rectangle's diagonal projected on the direction, so the last shade falls on
        // the far corner. Straight down it equals the height. At the intro angle, about (0.292,
        // 0.956), a 320 by 480 area gives about 553.
        float length = dy * r.size.height + dx * r.size.width;
        ctx->drawLinearGradient(*m_gradient, r.origin, {r.origin.x + dx * length, r.origin.y + dy * length},
                                0);
    }
    if (m_pattern)
        m_pattern->drawAsPatternInRect(r);
    ctx->restoreGState();
}

// Passes no gradient, so drawRect paints the pattern alone.
bool VZButtonPanelPatternedGradientView::initWithCoder(Rect frame)
{
    return VZPatternedGradientView::initWithFrame(frame, {}, "VZButtonPanelBackgroundPattern.png");
}

bool VZProfilePatternedGradientView::initWithCoder(Rect frame)
{
    return VZPatternedGradientView::initWithFrame(frame, {}, "VZProfileBackgroundPattern.png");
}

bool VZUnframedIntroPatternedGradientView::initWithCoder(Rect frame)
{
    if (!VZPatternedGradientView::initWithFrame(frame, createLightGradient(), "VZIntroPattern.png"))
        return false;
    setGradientAngle(kIntroAngle);
    if (vz::ui::isLargeScreen())
        View::setBackgroundColor(Color::clearColor());
    return true;
}

bool VZIntroPatternedGradientView::initWithCoder(Rect frame)
{
    if (!VZUnframedIntroPatternedGradientView::initWithCoder(frame))
        return false;
    m_frameView = View::viewWithFrame(bounds());
    // The tag lets the frame view be found by number among the subviews.
    m_frameView->setTag(kContentFrameTag);
    m_frameView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_frameView.get());
    // The base class keeps a bare pointer, so m_frameView must hold the view for as long as this
    // one draws. From here on the gradient is drawn inside the margin.
    setContentFrameView(m_frameView.get());
    return true;
}

bool VZRoundedRectView::initWithFrame(Rect frame)
{
    if (!View::initWithFrame(frame))
        return false;
    auto border = VZImageLoader::loadImage("VZRoundedRectBorder.png");
    m_roundedRect = border ? border->stretchableImageWithLeftCapWidth(10, 10) : VZPointer<PlatformImage>{};
    m_fillColor = Color::colorWithRed(0, 0, 0, 0.4f);
    // Calls the base class on purpose: this class's own setBackgroundColor would replace the fill
    // colour just set with clear.
    View::setBackgroundColor(Color::clearColor());
    setOpaque(false);
    return true;
}

// The colour goes to drawRect, not to the view's background, which would fill the square corners
// too. An empty colour leaves just the border image.
void VZRoundedRectView::setBackgroundColor(Ref<Color> color)
{
    m_fillColor = std::move(color);
    setNeedsDisplay();
}

void VZRoundedRectView::drawRect(Rect rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Size s = bounds().size;
    float w = s.width, h = s.height, minX = rect.minX(), minY = rect.minY();
    constexpr float r = 10.5f;
    ctx->saveGState();
    ctx->beginPath();
    // Starts halfway up the left side and rounds the corners in turn. Each arc joins the straight
    // edges by itself, so no separate line calls are needed.
    ctx->moveToPoint(minX, h / 2);
    ctx->addArcToPoint(minX, minY, w / 2, minY, r);
    ctx->addArcToPoint(w, minY, w, h / 2, r);
    ctx->addArcToPoint(w, h, w / 2, h, r);
    ctx->addArcToPoint(minX, h, minX, h / 2, r);
    ctx->closePath();
    ctx->clip();
    if (m_fillColor)
    {
        ctx->setFillColorWithColor(*m_fillColor);
        ctx->fillRect(rect);
    }
    // The clip ends here, so the border image is drawn whole and over the fill.
    ctx->restoreGState();
    if (m_roundedRect)
        m_roundedRect->drawInRect(rect);
}

bool VZToggleControl::initWithFrame(Rect frame)
{
    if (!Control::initWithFrame(frame))
        return false;
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    return true;
}

// Sends value-changed even if the side stays the same, so a handler of that event should not call
// this without checking first.
void VZToggleControl::setLeftSelected(bool left)
{
    m_isLeftSelected = left;
    sendActionsForControlEvents(ControlEventValueChanged);
    setNeedsDisplay();
}

void VZToggleControl::setImageForLeftSelected(VZPointer<PlatformImage> image)
{
    m_imageLeftSelected = std::move(image);
    setNeedsDisplay();
}

void VZToggleControl::setImageForRightSelected(VZPointer<PlatformImage> image)
{
    m_imageRightSelected = std::move(image);
    setNeedsDisplay();
}

void VZToggleControl::touchesEnded(const TouchSet& touches, Event* event)
{
    Control::touchesEnded(touches, event);
    if (!touches.empty() && touches.front()->tapCount() == 1)
    {
        // The side flips before the event goes out, so handlers read the new state. The second
        // touch of a double tap has a tap count of 2 and doesn't flip it back.
        m_isLeftSelected = !m_isLeftSelected;
        sendActionsForControlEvents(ControlEventValueChanged, event);
    }
    setNeedsDisplay();
}

void VZToggleControl::drawRect(Rect)
{
    const auto& image = m_isLeftSelected ? m_imageLeftSelected : m_imageRightSelected;
    if (image)
        image->drawAtPoint({0, 0});
}

// The delegate is a bare pointer: whoever sets it must clear it before the delegate goes away.
void VZTouchReceiverView::touchesEnded(const TouchSet& touches, Event*)
{
    if (m_delegate && !touches.empty() && touches.front()->tapCount() == 1)
        m_delegate->touchReceiverWasTapped(this);
}

void VZUserRelationshipIndicator::setUser(const Object* user)
{
    // A null user and an object that is not a VZUser both fail the cast and end in the hidden
    // state.
    const auto* facts = dynamic_cast<const VZUser*>(user);
    if (facts && facts->followedByLocalUser())
    {
        setImage(VZImageLoader::loadImage("VZFriendshipIndicatorFollowedByLocalUser.png"),
                 "VZFriendshipIndicatorFollowedByLocalUser.png");
        setHidden(false);
    }
    else
    {
        // The image is dropped as well as hidden, so a reused indicator doesn't keep the previous
        // user's marker.
        setImage({});
        setHidden(true);
    }
    setNeedsDisplay();
}
