/*
 * Holds a GL view's frame, layer and surface settings, and maps view coordinates to surface
 * coordinates. The short viewWithFrame and initWithFrame forms fill in defaults and end in the
 * full initWithFrame, whose result is that of setupSurfaceWithSharegroup. That call returns false
 * here, so viewWithFrame yields nullptr. Until initWithFrame has made the layer, the frame and
 * scale setters only record their values.
 */
#include "engine/EAGLView.h"

#include "engine/GXDirector.h"

using platform::Ref;

EAGLView::EAGLView() = default;
EAGLView::~EAGLView() = default;

Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame) { return viewWithFrame(frame, platform::kEAGLColorFormatRGB565, 0); }
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format) { return viewWithFrame(frame, format, 0); }
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format, std::uint32_t depth)
{
    return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format, std::uint32_t depth, bool retained,
                                      const Ref<platform::ShareGroup>& sharegroup, bool multisampling,
                                      std::uint32_t samples)
{
    auto view = platform::make<EAGLView>();
    if (!view->initWithFrame(frame, format, depth, retained, sharegroup, multisampling, samples))
        return nullptr;
    return view;
}

bool EAGLView::initWithFrame(CGRect frame) { return initWithFrame(frame, platform::kEAGLColorFormatRGB565); }
bool EAGLView::initWithFrame(CGRect frame, const std::string& format)
{
    return initWithFrame(frame, format, 0, false, nullptr, false, 0);
}

// Only the share group is passed on to the setup; the other settings go into members, which stay
// set even when the result is false.
bool EAGLView::initWithFrame(CGRect frame, const std::string& format, std::uint32_t depth, bool retained,
                             const Ref<platform::ShareGroup>& sharegroup, bool multisampling, std::uint32_t samples)
{
    frame_ = frame;
    layer_ = platform::GLLayer::layer();
    layer_->setBounds({CGPointZero, frame.size});
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    return setupSurfaceWithSharegroup(sharegroup);
}

// A move without a size change leaves the layer alone, as its bounds start at zero whatever the
// frame's origin.
void EAGLView::setFrame(CGRect frame)
{
    const bool resized = !(frame.size == frame_.size);
    frame_ = frame;
    if (resized && layer_)
    {
        layer_->setBounds({CGPointZero, frame.size});
        layoutSubviews();
    }
}

void EAGLView::setContentScaleFactor(float scale)
{
    // An unchanged scale returns early, so it costs no new layout.
    if (scale == contentScaleFactor_)
        return;
    contentScaleFactor_ = scale;
    if (layer_)
    {
        layer_->setContentsScale(scale);
        layoutSubviews();
    }
}

bool EAGLView::setupSurfaceWithSharegroup(const Ref<platform::ShareGroup>&) { return false; }

void EAGLView::swapBuffers() {}

void EAGLView::layoutSubviews() {}

// Any string other than the RGB565 one gives RGBA8.
GLenum EAGLView::convertPixelFormat(const std::string& format)
{
    return format == platform::kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
}

// Takes the point's share of the bounds and scales it to the surface: with bounds 320 x 480 at the
// origin and a 640 x 960 surface, (160, 120) becomes (320, 240). The bounds need a non-zero width
// and height.
CGPoint EAGLView::convertPointFromViewToSurface(CGPoint p) const
{
    const CGRect b = bounds();
    return {(p.x - b.origin.x) / b.size.width * size_.width, (p.y - b.origin.y) / b.size.height * size_.height};
}

// The bounds' origin shifts only the rectangle's origin; its size is just scaled.
CGRect EAGLView::convertRectFromViewToSurface(CGRect r) const
{
    const CGRect b = bounds();
    return {convertPointFromViewToSurface(r.origin),
            {r.size.width * size_.width / b.size.width, r.size.height * size_.height / b.size.height}};
}
