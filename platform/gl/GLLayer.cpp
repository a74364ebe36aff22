/*
 * Holds a drawable's settings and the last picture presented to it, with m_mutex guarding both.
 * GLContext sizes a renderbuffer from the pixel size and colour format, then hands each read-back
 * frame to present, which stores it, counts it and calls the presenter. A GL frame becomes RGBA
 * only when somebody asks for that form, and the result is kept until the next present.
 */
#include "platform/gl/GLLayer.h"

#include <cmath>

namespace platform
{
namespace
{
// Rounds to whole pixels: 160.25 points at scale 2 give 320.5, hence 321. A result of 0 makes
// renderbufferStorage refuse the layer.
int pixels(float points, float scale)
{
    float v = std::round(points * scale);
    // The negated test also catches NaN, and the upper limit keeps the cast to int in range.
    if (!(v > 0) || v > 1e6f)
        return 0;
    return static_cast<int>(v);
}
} // namespace

Rect GLLayer::bounds() const
{
    std::lock_guard lock(m_mutex);
    return m_bounds;
}

void GLLayer::setBounds(Rect bounds)
{
    std::lock_guard lock(m_mutex);
    m_bounds = bounds;
}

float GLLayer::contentsScale() const
{
    std::lock_guard lock(m_mutex);
    return m_contentsScale;
}

void GLLayer::setContentsScale(float scale)
{
    std::lock_guard lock(m_mutex);
    m_contentsScale = scale;
}

bool GLLayer::isOpaque() const
{
    std::lock_guard lock(m_mutex);
    return m_opaque;
}

void GLLayer::setOpaque(bool opaque)
{
    std::lock_guard lock(m_mutex);
    m_opaque = opaque;
}

Dictionary GLLayer::drawableProperties() const
{
    std::lock_guard lock(m_mutex);
    return m_drawableProperties;
}

void GLLayer::setDrawableProperties(Dictionary properties)
{
    std::lock_guard lock(m_mutex);
    m_drawableProperties = std::move(properties);
}

int GLLayer::pixelWidth() const
{
    std::lock_guard lock(m_mutex);
    // The sign of the size is dropped, so a width of -320 at scale 2 still gives 640; a negative
    // scale gives 0.
    return pixels(std::fabs(m_bounds.size.width), m_contentsScale);
}

int GLLayer::pixelHeight() const
{
    std::lock_guard lock(m_mutex);
    return pixels(std::fabs(m_bounds.size.height), m_contentsScale);
}

std::string GLLayer::colorFormat() const
{
    std::lock_guard lock(m_mutex);
    const Value* v = m_drawableProperties.find(kEAGLDrawablePropertyColorFormat);
    if (v && v->isString() && v->string() == kEAGLColorFormatRGB565)
        return kEAGLColorFormatRGB565;
    return kEAGLColorFormatRGBA8;
}

bool GLLayer::retainedBacking() const
{
    std::lock_guard lock(m_mutex);
    const Value* v = m_drawableProperties.find(kEAGLDrawablePropertyRetainedBacking);
    return v && v->isNumber() && v->boolValue();
}

RGBAFrame GLLayer::lastPresentedFrame() const
{
    std::shared_ptr<const RGBAFrame> frame = sharedLastPresentedFrame();
    return frame ? *frame : RGBAFrame{};
}

std::shared_ptr<const RGBAFrame> GLLayer::sharedLastPresentedFrame() const
{
    std::lock_guard lock(m_mutex);
    if (!m_lastFrame && m_lastGLFrame)
    {
        // An earlier conversion that nobody holds any more is filled again rather than a new one
        // made, so that asking after every present does not allocate a frame each time.
        std::shared_ptr<RGBAFrame> converted = std::move(m_spareConversion);
        // A count of 1 means only this local pointer is left; refilling a frame a reader still
        // holds would change its pixels.
        if (!converted || converted.use_count() != 1)
            converted = std::make_shared<RGBAFrame>();
        m_lastGLFrame->toRGBA(*converted);
        // This second, non-const reference is what lets the buffer be refilled later.
        m_conversion = converted;
        m_lastFrame = std::move(converted);
    }
    return m_lastFrame;
}

// Call with m_mutex held. m_lastFrame goes first so that it no longer counts as a holder of the
// spare.
void GLLayer::retireConversion()
{
    m_lastFrame.reset();
    if (m_conversion)
        m_spareConversion = std::move(m_conversion);
}

std::shared_ptr<const GLFrame> GLLayer::sharedLastGLFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_lastGLFrame;
}

std::uint64_t GLLayer::presentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_presentCount;
}

void GLLayer::setPresenter(Presenter presenter)
{
    std::lock_guard lock(m_mutex);
    m_presenter = std::move(presenter);
}

void GLLayer::present(std::shared_ptr<const RGBAFrame> frame)
{
    if (!frame)
        return;
    {
        std::lock_guard lock(m_mutex);
        retireConversion();
        m_lastFrame = std::move(frame);
        m_lastGLFrame.reset();
        ++m_presentCount;
    }
    didPresent();
}

void GLLayer::present(std::shared_ptr<const GLFrame> frame)
{
    if (!frame)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_lastGLFrame = std::move(frame);
        retireConversion();
        ++m_presentCount;
    }
    didPresent();
}

// The presenter is copied and called with the lock released, because it may call getters that take
// m_mutex.
void GLLayer::didPresent()
{
    Presenter presenter;
    {
        std::lock_guard lock(m_mutex);
        presenter = m_presenter;
    }
    if (presenter)
        presenter(*this);
}

} // namespace platform
