/*
 * Hosts a GL surface in a view: it sets up a layer and a renderer, presents finished frames and
 * keeps the surface in step with the view's size. The shorter factories and initialisers fill in
 * defaults and end in the full initWithFrame, which stores the settings before
 * setupSurfaceWithSharegroup reads them. From then on swapBuffers shows each frame, and
 * layoutSubviews refreshes size_, the surface size the point conversions depend on. Both return at
 * once while there is no renderer.
 */
#include "engine/core/EAGLView.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/gxMacros.h"
#include "engine/core/ES1Renderer.h"
#include "engine/core/GXDirector.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using platform::Ref;

EAGLView::EAGLView() = default;
EAGLView::~EAGLView() = default;

Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame)
{
    return viewWithFrame(frame, platform::kEAGLColorFormatRGB565, 0);
}
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format)
{
    return viewWithFrame(frame, format, 0);
}
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format, std::uint32_t depth)
{
    return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}
Ref<EAGLView> EAGLView::viewWithFrame(CGRect frame, const std::string& format, std::uint32_t depth,
                                      bool retained, const Ref<platform::ShareGroup>& sharegroup,
                                      bool multisampling, std::uint32_t samples)
{
    // A view whose setup fails is dropped here, so callers get null rather than a view without a
    // renderer.
    auto view = platform::make<EAGLView>();
    if (!view->initWithFrame(frame, format, depth, retained, sharegroup, multisampling, samples))
        return nullptr;
    return view;
}

bool EAGLView::initWithFrame(CGRect frame)
{
    return initWithFrame(frame, platform::kEAGLColorFormatRGB565);
}
bool EAGLView::initWithFrame(CGRect frame, const std::string& format)
{
    return initWithFrame(frame, format, 0, false, nullptr, false, 0);
}

bool EAGLView::initWithFrame(CGRect frame, const std::string& format, std::uint32_t depth, bool retained,
                             const Ref<platform::ShareGroup>& sharegroup, bool multisampling,
                             std::uint32_t samples)
{
    // The base class needs the frame first, because bounds() sizes the layer just below.
    if (!View::initWithFrame(frame))
        return false;
    auto layer = platform::GLLayer::layer();
    layer->setBounds(bounds());
    layer->setContentsScale(contentScaleFactor());
    setGLLayer(layer);
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    return setupSurfaceWithSharegroup(sharegroup);
}

bool EAGLView::setupSurfaceWithSharegroup(const Ref<platform::ShareGroup>& sharegroup)
{
    layer()->setOpaque(true);
    platform::Dictionary properties;
    // The layer gets its drawable properties before renderbufferStorage below uses it as storage
    // for the colour buffer.
    properties.set(platform::kEAGLDrawablePropertyRetainedBacking, platform::Value(preserveBackbuffer_));
    properties.set(platform::kEAGLDrawablePropertyColorFormat, platform::Value(pixelformat_));
    layer()->setDrawableProperties(std::move(properties));

    auto renderer = platform::make<ES1Renderer>();
    if (!renderer->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), sharegroup,
                                       multiSampling_, requestedSamples_))
        return false;
    // Stored only after its init has succeeded, so a non-null renderer_ is one that was set up;
    // swapBuffers and layoutSubviews rely on that.
    renderer_ = renderer;
    context_ = renderer_->context();
    // renderbufferStorage works on the bound renderbuffer, so the colour buffer is bound first.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderer_->colorRenderBuffer());
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer());
    discardFramebufferSupported_ = GXConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

void EAGLView::swapBuffers()
{
    if (!renderer_)
        return;
    // The framebuffer is checked as well as the setting, because asking for multisampling does not
    // prove that the renderer has such a buffer.
    const bool multisampled = multiSampling_ && renderer_->msaaFrameBuffer();
    if (multisampled)
    {
        // The resolve reads from the read framebuffer and writes single samples to the draw
        // framebuffer, whose colour buffer is then presented.
        glBindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFrameBuffer());
        glBindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFrameBuffer());
        glResolveMultisampleFramebufferAPPLE();
    }
    // Discarding tells GL that the contents need not be kept, which can save memory traffic. It
    // has to follow the resolve, which still reads the multisampled colour. Without multisampling
    // the colour buffer is about to be shown, so only depth is given up.
    if (discardFramebufferSupported_)
    {
        if (multisampled)
        {
            if (depthFormat_)
            {
                const GLenum attachments[] = {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES};
                glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 2, attachments);
            }
            else
            {
                const GLenum attachments[] = {GL_COLOR_ATTACHMENT0_OES};
                glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 1, attachments);
            }
            glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderer_->colorRenderBuffer());
        }
        else if (depthFormat_)
        {
            const GLenum attachments[] = {GL_DEPTH_ATTACHMENT_OES};
            glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, attachments);
        }
    }
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderer_->colorRenderBuffer());
    // presentRenderbuffer stands first in the condition so that it still runs on every frame after
    // a failure has been logged.
    if (!context_->presentRenderbuffer(GL_RENDERBUFFER_OES) && !presentFailureLogged_)
    {
        // Reported once: a view whose frames never reach the screen should not go unnoticed, nor
        // flood the log at sixty lines a second.
        presentFailureLogged_ = true;
        platform::log("EAGLView: could not present the frame");
    }
    // The resolve left other framebuffers bound; the next frame has to draw into the multisampled
    // one again.
    if (multisampled)
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, renderer_->msaaFrameBuffer());
    CHECK_GL_ERROR_DEBUG();
}

void EAGLView::layoutSubviews()
{
    if (!renderer_)
        return;
    // The layer takes the new size and scale first, since the renderer resizes from it; only after
    // that is backingSize read.
    layer()->setBounds({CGPointZero, bounds().size});
    layer()->setContentsScale(contentScaleFactor());
    renderer_->resizeFromLayer(layer());
    size_ = renderer_->backingSize();
    GXDirector* director = GXDirector::sharedDirector();
    // A view that is not the director's current one still resizes its own surface but must not
    // alter the director's projection.
    if (director->openGLView() != this)
        return;
    director->reshapeProjection(size_);
    platform::performOnMainThread([director] { director->drawScene(); }, true);
}

GLenum EAGLView::convertPixelFormat(const std::string& format)
{
    // Every format other than RGB565 becomes RGBA8.
    return format == platform::kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
}

// Removes the bounds origin, then scales by surface size over view size. With bounds of 320 × 480
// at the origin and a surface of 640 × 960, the point (100, 50) becomes (200, 100). The bounds
// need a width and height other than 0, as both are divisors.
CGPoint EAGLView::convertPointFromViewToSurface(CGPoint p) const
{
    const CGRect b = bounds();
    return {(p.x - b.origin.x) / b.size.width * size_.width,
            (p.y - b.origin.y) / b.size.height * size_.height};
}

CGRect EAGLView::convertRectFromViewToSurface(CGRect r) const
{
    // The size is only scaled; the bounds origin is subtracted from the position alone.
    const CGRect b = bounds();
    return {convertPointFromViewToSurface(r.origin),
            {r.size.width * size_.width / b.size.width, r.size.height * size_.height / b.size.height}};
}

// Without a delegate the touches are dropped, here and in the three handlers below.
void EAGLView::touchesBegan(const GXTouchSet& touches, platform::Event* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesBegan(touches, event);
}

void EAGLView::touchesMoved(const GXTouchSet& touches, platform::Event* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesMoved(touches, event);
}

void EAGLView::touchesEnded(const GXTouchSet& touches, platform::Event* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesEnded(touches, event);
}

void EAGLView::touchesCancelled(const GXTouchSet& touches, platform::Event* event)
{
    if (touchDelegate_)
        touchDelegate_->touchesCancelled(touches, event);
}
