/*
 * Implements a node that takes touch and accelerometer input while it is running, and three kinds
 * built on it: a plain coloured quad, a gradient quad and a holder that shows one of several
 * layers. The input flags can be set at any time, but registration follows the node's life:
 * setters act at once on a running layer, otherwise the enter and exit callbacks do it. For the
 * quads, size changes rewrite the vertex positions and colour changes go through updateColor, so
 * draw only submits two ready arrays. The holder keeps references to its layers and attaches just
 * the shown one as a child.
 */
#include "engine/nodes/GXLayer.h"

#include "engine/base/GXPointExtension.h"
#include "engine/base/gxMacros.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXTextureAtlas.h"
#include "engine/touch/GXTouchDispatcher.h"

#include <cmath>

using platform::Ref;

// --- GXLayer -----------------------------------------------------------------------------------------

Ref<GXLayer> GXLayer::node()
{
    auto l = platform::make<GXLayer>();
    return l->init() ? l : nullptr;
}

bool GXLayer::init()
{
    if (!GXNode::init())
        return false;
    anchorPoint_ = {0.5f, 0.5f};
    setContentSize(GXDirector::sharedDirector()->winSize());
    setIsRelativeAnchorPoint(false);
    isTouchEnabled_ = false;
    isAccelerometerEnabled_ = false;
    return true;
}

void GXLayer::registerWithTouchDispatcher()
{
    GXTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

bool GXLayer::gxTouchBegan(platform::Touch*, platform::Event*)
{
    return true;
}

// The early return on an unchanged flag keeps a running layer from being registered twice. On a
// layer that is not running only the flag changes, and onEnter registers it later.
void GXLayer::setIsTouchEnabled(bool enabled)
{
    if (enabled == isTouchEnabled_)
        return;
    isTouchEnabled_ = enabled;
    if (isRunning_)
    {
        if (enabled)
            registerWithTouchDispatcher();
        else
            GXTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    }
}

// There is one shared accelerometer with a single delegate, so enabling this on a running layer
// replaces whichever delegate was set before.
void GXLayer::setIsAccelerometerEnabled(bool enabled)
{
    if (enabled == isAccelerometerEnabled_)
        return;
    isAccelerometerEnabled_ = enabled;
    if (isRunning_)
        platform::Accelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

GXLayer::~GXLayer()
{
    // The accelerometer does not retain its delegate: never leave it pointing at a layer that is gone.
    platform::Accelerometer* accelerometer = platform::Accelerometer::sharedAccelerometer();
    // The comparison matters: another layer may have become the delegate since, and it must keep
    // its place when this one is destroyed.
    if (accelerometer->delegate() == static_cast<platform::AccelerometerDelegate*>(this))
        accelerometer->setDelegate(nullptr);
}

void GXLayer::onEnter()
{
    // Registering before the base call puts this layer in the dispatcher ahead of anything that
    // registers during GXNode::onEnter.
    if (isTouchEnabled_)
        registerWithTouchDispatcher();
    GXNode::onEnter();
}

// The accelerometer is claimed here and not in onEnter, because onExit of an accelerometer layer
// sets the shared delegate to null. A claim made earlier could be wiped by a layer that exits
// later in the same transition.
void GXLayer::onEnterTransitionDidFinish()
{
    if (isAccelerometerEnabled_)
        platform::Accelerometer::sharedAccelerometer()->setDelegate(this);
    GXNode::onEnterTransitionDidFinish();
}

void GXLayer::onExit()
{
    if (isTouchEnabled_)
        GXTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (isAccelerometerEnabled_)
        platform::Accelerometer::sharedAccelerometer()->setDelegate(nullptr);
    GXNode::onExit();
}

// --- GXLayerColor ------------------------------------------------------------------------------------

Ref<GXLayerColor> GXLayerColor::layerWithColor(gxColor4B color, float width, float height)
{
    auto l = platform::make<GXLayerColor>();
    return l->initWithColor(color, width, height) ? l : nullptr;
}

Ref<GXLayerColor> GXLayerColor::layerWithColor(gxColor4B color)
{
    auto l = platform::make<GXLayerColor>();
    return l->initWithColor(color) ? l : nullptr;
}

bool GXLayerColor::init()
{
    return initWithColor(gxc4(0, 0, 0, 0));
}

bool GXLayerColor::initWithColor(gxColor4B color, float width, float height)
{
    if (!GXLayer::init())
        return false;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    // Must come before setContentSize, which writes only the far coordinates. Corner 0, the y of
    // corner 1 and the x of corner 2 rely on this zeroing.
    for (gxVertex2F& v : squareVertices_)
        v = {0, 0};
    updateColor();
    setContentSize(CGSizeMake(width, height));
    return true;
}

bool GXLayerColor::initWithColor(gxColor4B color)
{
    const CGSize s = GXDirector::sharedDirector()->winSize();
    return initWithColor(color, s.width, s.height);
}

void GXLayerColor::setColor(gxColor3B color)
{
    color_ = color;
    updateColor();
}

void GXLayerColor::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    updateColor();
}

// Vertices are in pixels while the content size stays in points: at a scale factor of 2, a 480 x
// 320 layer gets a 960 x 640 quad. The corners run lower left, lower right, upper left, upper
// right, the order that the triangle strip and the gradient weights expect.
void GXLayerColor::setContentSize(CGSize size)
{
    const float s = GX_CONTENT_SCALE_FACTOR();
    squareVertices_[1].x = size.width * s;
    squareVertices_[2].y = size.height * s;
    squareVertices_[3].x = size.width * s;
    squareVertices_[3].y = size.height * s;
    GXLayer::setContentSize(size);
}

void GXLayerColor::changeWidth(float width, float height)
{
    setContentSize(CGSizeMake(width, height));
}
void GXLayerColor::changeWidth(float width)
{
    setContentSize(CGSizeMake(width, contentSize_.height));
}
void GXLayerColor::changeHeight(float height)
{
    setContentSize(CGSizeMake(contentSize_.width, height));
}

void GXLayerColor::updateColor()
{
    for (gxColor4B& c : squareColors_)
        c = {color_.r, color_.g, color_.b, opacity_};
}

void GXLayerColor::draw()
{
    // The quad has no texture coordinates, so both texture states go off for the draw and are put
    // back at the end for the nodes drawn afterwards.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);

    glVertexPointer(2, GL_FLOAT, 0, squareVertices_);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, squareColors_);

    const bool isDefault = blendFunc_.src == GL_ONE && blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA;
    gx::countDrawCall();
    // This path sets no blend function and relies on the default pair being current.
    if (isDefault && opacity_ == 255)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    else
    {
        // The stored colours are not multiplied by opacity, so the default pair is swapped for one
        // that does it while blending: red 200 at opacity 128 contributes about 100.
        if (isDefault)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(blendFunc_.src, blendFunc_.dst);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Restores the default pair, which the opaque path above depends on.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    CHECK_GL_ERROR_DEBUG();
}

// --- GXLayerGradient ---------------------------------------------------------------------------------

Ref<GXLayerGradient> GXLayerGradient::layerWithColor(gxColor4B start, gxColor4B end)
{
    auto l = platform::make<GXLayerGradient>();
    return l->initWithColor(start, end) ? l : nullptr;
}

Ref<GXLayerGradient> GXLayerGradient::layerWithColor(gxColor4B start, gxColor4B end, CGPoint vector)
{
    auto l = platform::make<GXLayerGradient>();
    return l->initWithColor(start, end, vector) ? l : nullptr;
}

bool GXLayerGradient::initWithColor(gxColor4B start, gxColor4B end)
{
    // With (0, -1) the start colour is at the top and the end colour at the bottom.
    return initWithColor(start, end, gxp(0, -1));
}

bool GXLayerGradient::initWithColor(gxColor4B start, gxColor4B end, CGPoint vector)
{
    // These fields are set before the base init because that calls updateColor, which reads them.
    // The base gets an alpha of 255, so opacity_ acts as an overall factor on top of the separate
    // start and end opacities.
    endColor_ = {end.r, end.g, end.b};
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    vector_ = vector;
    compressedInterpolation_ = true;
    return GXLayerColor::initWithColor(gxc4(start.r, start.g, start.b, 255));
}

void GXLayerGradient::setEndColor(gxColor3B color)
{
    endColor_ = color;
    updateColor();
}

void GXLayerGradient::setStartOpacity(GLubyte opacity)
{
    startOpacity_ = opacity;
    updateColor();
}

void GXLayerGradient::setEndOpacity(GLubyte opacity)
{
    endOpacity_ = opacity;
    updateColor();
}

void GXLayerGradient::setVector(CGPoint vector)
{
    vector_ = vector;
    updateColor();
}

void GXLayerGradient::setCompressedInterpolation(bool compressed)
{
    compressedInterpolation_ = compressed;
    updateColor();
}

void GXLayerGradient::updateColor()
{
    // Fills the corners with the flat colour first, which is what remains when the vector has zero
    // length and so gives no direction.
    GXLayerColor::updateColor();

    const float h = gxpLength(vector_);
    if (h == 0.f)
        return;
    CGPoint u = gxp(vector_.x / h, vector_.y / h);
    if (compressedInterpolation_)
    {
        // Stretches the unit vector until |x| + |y| is sqrt(2), so the full colour range fits
        // inside the quad at any angle. For (0, -1) the upper weights become 1 and the lower ones
        // 0; uncompressed they would be about 0.85 and 0.15.
        const float c = 1.4142135f / (std::fabs(u.x) + std::fabs(u.y));
        u = gxpMult(u, c);
    }

    // The layer's opacity scales both ends: a start opacity of 200 at opacity 128 gives 100, with
    // the fraction dropped.
    const float opacityf = static_cast<float>(opacity_) / 255.0f;
    const gxColor4B S = {color_.r, color_.g, color_.b,
                         static_cast<GLubyte>(static_cast<float>(startOpacity_) * opacityf)};
    const gxColor4B E = {endColor_.r, endColor_.g, endColor_.b,
                         static_cast<GLubyte>(static_cast<float>(endOpacity_) * opacityf)};

    // sqrt(2) in single precision: the same value as the compression constant, so the corners a
    // compressed vector points at get weights of exactly 0 and 1.
    const double r = static_cast<double>(std::sqrt(2.0f));
    const double ux = u.x, uy = u.y;
    const double weights[4] = {
        (r + ux + uy) / (2 * r), // lower left
        (r - ux + uy) / (2 * r), // lower right
        (r + ux - uy) / (2 * r), // upper left
        (r - ux - uy) / (2 * r), // upper right
    };
    // The weight t is the share of the start colour: 1 gives s, 0 gives e. The subtraction is done
    // in int, so s below e works: e = 200, s = 100, t = 0.5 gives 150.
    auto channel = [](GLubyte e, GLubyte s, double t)
    { return static_cast<GLubyte>(static_cast<int>(e + (s - e) * t)); };
    for (int i = 0; i < 4; ++i)
    {
        const double t = weights[i];
        squareColors_[i] = {channel(E.r, S.r, t), channel(E.g, S.g, t), channel(E.b, S.b, t),
                            channel(E.a, S.a, t)};
    }
}

// --- GXLayerMultiplex --------------------------------------------------------------------------------

Ref<GXLayerMultiplex> GXLayerMultiplex::layerWithLayers(const std::vector<Ref<GXLayer>>& layers)
{
    auto m = platform::make<GXLayerMultiplex>();
    return m->initWithLayers(layers) ? m : nullptr;
}

bool GXLayerMultiplex::initWithLayers(const std::vector<Ref<GXLayer>>& layers)
{
    // Only the first layer has to exist, as it is shown at once. Null entries further on are
    // accepted here and refused when switched to.
    if (layers.empty() || !layers.front() || !GXLayer::init())
        return false;
    layers_ = layers;
    enabledLayer_ = 0;
    addChild(layers_[0].get());
    return true;
}

void GXLayerMultiplex::switchTo(unsigned n)
{
    // An index past the layers, or of a released layer, is refused rather than read out of bounds.
    if (n >= layers_.size() || !layers_[n])
        return;
    // The reference in layers_ keeps the removed layer alive, so it can be shown again later.
    if (enabledLayer_ < layers_.size() && layers_[enabledLayer_])
        removeChild(layers_[enabledLayer_].get(), true);
    enabledLayer_ = n;
    addChild(layers_[n].get());
}

// Like switchTo, but gives up the reference to the layer being replaced. Its slot is emptied and
// not erased, so the other indexes keep their meaning and a later switch to the emptied one is
// refused.
void GXLayerMultiplex::switchToAndReleaseMe(unsigned n)
{
    if (n >= layers_.size() || !layers_[n])
        return;
    if (enabledLayer_ < layers_.size() && layers_[enabledLayer_])
    {
        // The local reference keeps the layer alive through removeChild and is dropped at the end
        // of this block.
        Ref<GXLayer> shown = std::move(layers_[enabledLayer_]);
        layers_[enabledLayer_].reset();
        removeChild(shown.get(), true);
    }
    enabledLayer_ = n;
    addChild(layers_[n].get());
}
