/*
 * Sets up the GL objects a view draws into, in two stages: initialisation makes the context and
 * framebuffer names, and a resize gives the buffers storage. The layer fixes the size of the
 * colour renderbuffer; that size is read back and used for the multisample and depth buffers.
 * initWithDepthFormat() therefore has to succeed before resizeFromLayer() is called, which can
 * then be repeated for each new layout. Both work on the current context and on whatever is bound
 * in it, so the order of the bind calls matters.
 */
#include "engine/core/ES1Renderer.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/gxMacros.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLLayer.h"

#include <algorithm>

using platform::GLContext;
using platform::Ref;

namespace
{
bool multisampleAvailable()
{
    return platform::gl::hasExtension("GL_APPLE_framebuffer_multisample");
}
} // namespace

ES1Renderer::ES1Renderer() = default;

ES1Renderer::~ES1Renderer()
{
    // Without a context, initialisation did not succeed and no GL names were made, so there is
    // nothing to delete.
    if (!context_)
        return;
    GLContext* previous = GLContext::currentContext();
    // GL names belong to a context, so this one has to be current while they are deleted. The
    // caller's context is noted first and put back afterwards.
    const bool madeCurrent = GLContext::setCurrentContext(context_.get());
    if (madeCurrent)
    {
        if (defaultFramebuffer_)
            glDeleteFramebuffersOES(1, &defaultFramebuffer_);
        if (colorRenderbuffer_)
            glDeleteRenderbuffersOES(1, &colorRenderbuffer_);
        if (depthBuffer_)
            glDeleteRenderbuffersOES(1, &depthBuffer_);
        if (msaaColorbuffer_)
            glDeleteRenderbuffersOES(1, &msaaColorbuffer_);
        if (msaaFramebuffer_)
            glDeleteFramebuffersOES(1, &msaaFramebuffer_);
    }
    defaultFramebuffer_ = colorRenderbuffer_ = depthBuffer_ = msaaColorbuffer_ = msaaFramebuffer_ = 0;
    // The renderer's context was current or is dropped: leave no current context pointing at it.
    GLContext::setCurrentContext(previous == context_.get() ? nullptr : previous);
    context_.reset();
}

bool ES1Renderer::initWithDepthFormat(std::uint32_t depthFormat, std::uint32_t pixelFormat,
                                      const Ref<platform::ShareGroup>& sharegroup, bool multiSampling,
                                      std::uint32_t requestedSamples)
{
    context_ = GLContext::context(platform::RenderingAPI::OpenGLES1, sharegroup);
    if (!context_ || !GLContext::setCurrentContext(context_.get()))
    {
        // Dropping the context here makes the destructor return early after a failed
        // initialisation.
        context_.reset();
        return false;
    }

    glGenFramebuffersOES(1, &defaultFramebuffer_);
    glGenRenderbuffersOES(1, &colorRenderbuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    // The renderbuffer is attached while it still has no storage. The attachment goes by name, so
    // resizeFromLayer() can supply or replace the storage later without attaching it again.
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 colorRenderbuffer_);

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    multiSampling_ = multiSampling;

    if (multiSampling_)
    {
        // Without the multisample extension there is no sample limit to ask for (asking is a GL
        // error) and no multisample framebuffer: the view's buffers then cannot be completed.
        GLint maxSamples = 0;
        if (multisampleAvailable())
        {
            glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
            glGenFramebuffersOES(1, &msaaFramebuffer_);
            glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
        }
        // The request is cut down to what the device offers: 8 samples asked with a maximum of 4
        // gives 4. Without the extension the maximum stays 0 and so does the result. The inner max
        // keeps a negative value from turning into a huge unsigned one.
        samplesToUse_ =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(maxSamples, 0)), requestedSamples);
    }

    gx::checkGLError("-[ES1Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:"
                     "withNumberOfSamples:]");
    return true;
}

bool ES1Renderer::resizeFromLayer(platform::GLLayer* layer)
{
    GLContext::setCurrentContext(context_.get());
    // renderbufferStorage() works on the bound renderbuffer, so the colour one must be bound
    // before the layer supplies its storage.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth_);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight_);

    if (multiSampling_)
    {
        // No multisample framebuffer was made at initialisation, so multisampling was asked for on
        // a device without the extension.
        if (!msaaFramebuffer_)
            return false;
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
        // The name is made at the first resize and kept; later resizes just replace its storage.
        if (!msaaColorbuffer_)
            glGenRenderbuffersOES(1, &msaaColorbuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, msaaColorbuffer_);
        glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, static_cast<GLsizei>(samplesToUse_),
                                              pixelFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                     msaaColorbuffer_);
        if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
            return false;
    }

    if (depthFormat_)
    {
        // The depth buffer is attached to the framebuffer bound at this point: the multisample one
        // bound above or, without multisampling, the default one that initialisation or the last
        // resize left bound. Its size and sample count must match the colour buffer drawn with it,
        // hence the two storage calls.
        if (!depthBuffer_)
            glGenRenderbuffersOES(1, &depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
        if (multiSampling_)
            glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, static_cast<GLsizei>(samplesToUse_),
                                                  depthFormat_, backingWidth_, backingHeight_);
        else
            glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                     depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    }

    // The default framebuffer is checked last and stays bound on return.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
        return false;

    gx::checkGLError("-[ES1Renderer resizeFromLayer:]");
    return true;
}

CGSize ES1Renderer::backingSize() const
{
    // In pixels as reported by GL; 0 x 0 until the first resize.
    return {static_cast<float>(backingWidth_), static_cast<float>(backingHeight_)};
}

std::string ES1Renderer::description() const
{
    return gx::describePrefix(*this) + platform::format(" | size = %ix%i>", backingWidth_, backingHeight_);
}
