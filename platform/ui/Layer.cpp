/*
 * Connects a view to its animated picture and its cached bitmap. Model values are read from the
 * view, and presentationValues lays the animations over them in the order they were added.
 * addAnimation registers an animation with an end timer, and endAnimation closes it, whether the
 * timer fired or it was removed early, and reports the stop. displayedContents redraws the bitmap
 * when it is marked stale or the scale changes. The view pointer is not owned, so detach must run
 * before the view dies; after that the getters return defaults.
 */
#include "platform/ui/Layer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform
{

namespace detail
{
// Set by View::drawRect (the base): the view has no drawing of its own.
thread_local bool t_baseDrawRectCalled = false;
} // namespace detail

Layer::~Layer()
{
    detach();
    releaseContents();
}

void Layer::detach()
{
    // The timers' callbacks hold a bare pointer to this layer, so they are invalidated before the
    // map that leads to them is cleared.
    for (auto& [key, r] : m_animations)
        if (r.endTimer)
            static_cast<Timer*>(r.endTimer.get())->invalidate();
    m_animations.clear();
    m_order.clear();
    releaseSnapshot();
    AnimationClock::shared().layerStopped(this);
    m_view = nullptr;
}

void Layer::releaseContents()
{
    if (m_contents)
        cairo_surface_destroy(m_contents);
    m_contents = nullptr;
}

void Layer::releaseSnapshot()
{
    if (m_transitionSnapshot)
        cairo_surface_destroy(m_transitionSnapshot);
    m_transitionSnapshot = nullptr;
}

Point Layer::position() const
{
    return m_view ? m_view->center() : Point{};
}

void Layer::setPosition(Point p)
{
    if (m_view)
        m_view->setCenter(p);
}

Rect Layer::bounds() const
{
    return m_view ? m_view->bounds() : Rect{};
}

float Layer::opacity() const
{
    return m_view ? m_view->alpha() : 1.f;
}

AffineTransform Layer::affineTransform() const
{
    return m_view ? m_view->transform() : AffineTransform{};
}

Layer::Values Layer::modelValues() const
{
    return {position(), bounds(), opacity(), affineTransform()};
}

// Starts from the model and lets each animation change v in turn, so a later one builds on the
// earlier ones. With the model at (10, 20) and position.x animated to 50, a following position
// animation without a from value starts at (50, 20).
Layer::Values Layer::presentationValues(double t) const
{
    Values v = modelValues();
    for (const std::string& key : m_order)
    {
        auto it = m_animations.find(key);
        if (it == m_animations.end())
            continue;
        // Transitions have no key path and change no values here; they work through the kept
        // snapshot.
        auto* basic = dynamic_cast<const BasicAnimation*>(it->second.animation.get());
        if (!basic)
            continue;
        const std::string& path = basic->keyPath();
        AnimationValue model;
        if (path == "position")
            model = AnimationValue::point(v.position);
        else if (path == "position.x")
            model = AnimationValue::number(v.position.x);
        else if (path == "position.y")
            model = AnimationValue::number(v.position.y);
        else if (path == "bounds")
            model = AnimationValue::rect(v.bounds);
        else if (path == "opacity")
            model = AnimationValue::number(v.opacity);
        else if (path == "transform")
            model = AnimationValue::transform(v.transform);
        else
            continue;
        // A missing end of the range is the value reached so far, so giving just one end animates
        // to or from the current state.
        AnimationValue from = basic->fromValue().value_or(model);
        AnimationValue to = basic->toValue().value_or(model);
        // An ended animation still in the map holds its final value, whatever t is.
        AnimationValue now =
            it->second.ended ? to : AnimationValue::interpolate(from, to, basic->progressAt(t));
        // A value with a different number of components than the property is dropped rather than
        // misread.
        if (now.count != model.count)
            continue;
        if (path == "position")
            v.position = now.asPoint();
        else if (path == "position.x")
            v.position.x = now.v[0];
        else if (path == "position.y")
            v.position.y = now.v[0];
        else if (path == "bounds")
            v.bounds = now.asRect();
        else if (path == "opacity")
            v.opacity = std::clamp(now.v[0], 0.f, 1.f);
        else
            v.transform = now.asTransform();
    }
    return v;
}

void Layer::addAnimation(Ref<Animation> animation, std::string key)
{
    if (!animation || !m_view)
        return;
    if (key.empty())
        key = "animation-" + std::to_string(++m_nextKey);
    // The old animation is stopped before the snapshot and the new entry are made, so its clean-up
    // cannot touch them.
    if (m_animations.count(key))
        endAnimation(key, false);
    if (auto* transition = dynamic_cast<Transition*>(animation.get()))
    {
        (void)transition;
        // The layer keeps one snapshot, so a new transition replaces the picture of an earlier
        // one. It is taken now to hold the subtree as it looks when the transition is added.
        releaseSnapshot();
        Window* w = m_view->window();
        m_snapshotScale = w ? w->screenScale() : m_view->contentScaleFactor();
        m_transitionSnapshot = compositor::snapshotSubtree(*m_view, m_snapshotScale);
    }
    // The start is shifted by the begin offset, and the timer below counts from now: an offset of
    // 0.5 and a duration of 2 end after 2.5 seconds.
    animation->setStartTime(platform::clock().now() + animation->beginTimeOffset());
    Running r;
    r.animation = animation;
    auto timer = Timer::timer(animation->beginTimeOffset() + animation->duration(), false,
                              [this, key](Timer&) { endAnimation(key, true); });
    r.endTimer = timer;
    m_animations[key] = std::move(r);
    m_order.push_back(key);
    RunLoop::main().addTimer(timer, kRunLoopCommonModes);
    AnimationClock::shared().layerStarted(this);
    if (Window* w = m_view->window())
        w->setNeedsCompose();
    // Told last, when the animation is already registered, so the delegate can find or remove it
    // by key.
    if (animation->delegate())
        animation->delegate()->animationDidStart(*animation);
}

// Shared end for timer, replacement and removal. The ended check keeps a stop from being reported
// again for an animation that was kept after finishing.
void Layer::endAnimation(const std::string& key, bool finished)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end() || it->second.ended)
        return;
    // This reference keeps the animation alive for the callbacks below once its map entry is
    // erased.
    Ref<Animation> anim = it->second.animation;
    if (it->second.endTimer)
        static_cast<Timer*>(it->second.endTimer.get())->invalidate();
    it->second.endTimer = {};
    // Three conditions must hold for the final value to stay. An animation cut short is erased
    // even with a Forwards fill mode.
    bool keep = finished && !anim->isRemovedOnCompletion() && anim->fillMode() == FillMode::Forwards;
    if (keep)
        it->second.ended = true;
    else
    {
        m_animations.erase(it);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
    }
    // Another transition may still be using the shared snapshot, so it is freed when none is
    // running.
    if (dynamic_cast<Transition*>(anim.get()) && !runningTransition())
        releaseSnapshot();
    if (!hasRunningAnimations())
        AnimationClock::shared().layerStopped(this);
    if (m_view)
        if (Window* w = m_view->window())
            w->setNeedsCompose();
    // A callback may drop the last outside reference to the layer; self keeps it alive until both
    // have returned.
    Ref<Layer> self(this);
    if (anim->delegate())
        anim->delegate()->animationDidStop(*anim, finished);
    if (anim->didStopHandler())
        anim->didStopHandler()(*anim, finished);
}

void Layer::removeAnimationForKey(const std::string& key)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    // A kept animation has already reported its stop, so it is erased without calling anyone.
    if (it->second.ended)
    {
        m_animations.erase(it);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
        return;
    }
    endAnimation(key, false);
}

void Layer::removeAllAnimations()
{
    // Works on a copy, since each removal edits m_order and its callbacks may do so too.
    std::vector<std::string> keys = m_order;
    for (const auto& k : keys)
        removeAnimationForKey(k);
}

Animation* Layer::animationForKey(const std::string& key) const
{
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : it->second.animation.get();
}

std::vector<std::string> Layer::animationKeys() const
{
    return m_order;
}

bool Layer::hasRunningAnimations() const
{
    return std::any_of(m_animations.begin(), m_animations.end(),
                       [](const auto& kv) { return !kv.second.ended; });
}

const Transition* Layer::runningTransition() const
{
    // The map is walked in key order, so with several running transitions the one whose key sorts
    // first is returned, not the one added first.
    for (const auto& [key, r] : m_animations)
        if (!r.ended)
            if (auto* t = dynamic_cast<const Transition*>(r.animation.get()))
                return t;
    return nullptr;
}

cairo_surface_t* Layer::displayedContents(float scale)
{
    if (!m_view)
        return nullptr;
    // m_drawsNothing caches an empty result as well, so a view without a picture is not asked to
    // draw on each call.
    if (!m_needsDisplay && scale == m_contentsScale)
        return m_drawsNothing ? nullptr : m_contents;
    // Cleared before drawRect runs, so a request made while drawing leads to another redraw on the
    // next call.
    m_needsDisplay = false;
    m_contentsScale = scale;
    releaseContents();
    // Set in advance so that each early return below is remembered as an empty result.
    m_drawsNothing = true;
    Rect b = m_view->bounds();
    // Rounds up to whole pixels, but the small subtraction absorbs float noise: 67.0004 gives 67,
    // not 68.
    int w = int(std::ceil(b.size.width * scale - 0.001f));
    int h = int(std::ceil(b.size.height * scale - 0.001f));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return nullptr;
    auto info = std::uint32_t(ImageAlphaInfo::PremultipliedFirst) | BitmapByteOrder32Little;
    auto ctx = GraphicsContext::createBitmap(nullptr, std::uint32_t(w), std::uint32_t(h), 8, 0,
                                             ColorSpace::deviceRGB(), info);
    if (!ctx)
        return nullptr;
    // Turns the bitmap's y-up space into y-down points from the bounds' origin. At scale 2 and h
    // 200, y 0 lands on 200 and y 100 on 0.
    ctx->translateCTM(0, float(h));
    ctx->scaleCTM(scale, -scale);
    ctx->translateCTM(-b.origin.x, -b.origin.y);
    bool drewBackground = false;
    if (const Ref<Color>& bg = m_view->backgroundColor())
    {
        if (Ref<PlatformImage> pattern = bg->patternImage())
        {
            ctx->saveGState();
            ctx->clipToRect(b);
            Size s = pattern->size();
            // Tiles start at the bounds' origin and the clip trims the last ones: a tile 32 wide
            // over 100 starts at 0, 32, 64 and 96. The size checks stop a zero-sized tile from
            // looping forever.
            for (float y = b.origin.y; s.height > 0 && y < b.origin.y + b.size.height; y += s.height)
                for (float x = b.origin.x; s.width > 0 && x < b.origin.x + b.size.width; x += s.width)
                    pattern->drawInRect(*ctx, {x, y, s.width, s.height});
            ctx->restoreGState();
            drewBackground = true;
        }
        else if (bg->alpha() > 0)
        {
            ctx->setFillColorWithColor(*bg);
            ctx->fillRect(b);
            drewBackground = true;
        }
    }
    // Reset right before the call, so that an earlier view's drawing does not count for this one.
    // The pushed context is what currentContext() gives drawRect.
    detail::t_baseDrawRectCalled = false;
    pushContext(ctx);
    m_view->drawRect(b);
    popContext();
    bool custom = !detail::t_baseDrawRectCalled;
    if (!custom && !drewBackground)
        return nullptr;
    m_drawsNothing = false;
    m_contents = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
    cairo_surface_flush(m_contents);
    unsigned char* dst = cairo_image_surface_get_data(m_contents);
    int stride = cairo_image_surface_get_stride(m_contents);
    // Copied row by row because the two buffers may pad their rows differently; each pixel takes 4
    // bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + std::size_t(y) * std::size_t(stride),
                    ctx->data() + std::size_t(y) * ctx->bytesPerRow(), std::size_t(w) * 4);
    cairo_surface_mark_dirty(m_contents);
    return m_contents;
}

void Layer::renderInContext(GraphicsContext& ctx) const
{
    if (!m_view)
        return;
    float scale = 2;
    cairo_surface_t* s = compositor::snapshotSubtree(*m_view, scale);
    if (!s)
        return;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_flush(s);
    auto info = std::uint32_t(ImageAlphaInfo::PremultipliedFirst) | BitmapByteOrder32Little;
    auto img = Image::create(std::uint32_t(w), std::uint32_t(h), 8, 32,
                             std::uint32_t(cairo_image_surface_get_stride(s)), ColorSpace::deviceRGB(), info,
                             cairo_image_surface_get_data(s),
                             std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(h));
    cairo_surface_destroy(s);
    if (!img)
        return;
    Rect b = m_view->bounds();
    // The context's user space is y-down for views: draw the picture upright over the bounds.
    ctx.saveGState();
    ctx.translateCTM(b.origin.x, b.origin.y + b.size.height);
    ctx.scaleCTM(1, -1);
    ctx.drawImage({0, 0, b.size.width, b.size.height}, *img);
    ctx.restoreGState();
}

} // namespace platform
