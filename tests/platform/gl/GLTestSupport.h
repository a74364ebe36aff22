#pragma once
// A current context with a framebuffer whose colour renderbuffer came from a layer, as the engine's
// renderer sets it up.

#include "platform/gl/GLContext.h"
#include "platform/gl/GLLayer.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

namespace bdtest
{

// Makes a framebuffer and a colour renderbuffer, binds both, attaches the renderbuffer and gives
// it the layer's storage, as the engine's renderer does. The context must be current.
inline bool attachLayerRenderbuffer(platform::GLContext& context, platform::GLLayer& layer,
                                    GLuint& framebuffer, GLuint& renderbuffer)
{
    glGenFramebuffersOES(1, &framebuffer);
    glGenRenderbuffersOES(1, &renderbuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 renderbuffer);
    return context.renderbufferStorage(GL_RENDERBUFFER_OES, &layer);
}

struct Surface
{
    platform::Ref<platform::GLContext> context;
    platform::Ref<platform::GLLayer> layer;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;

    bool make(float width, float height, float scale, const char* colorFormat,
              const platform::Ref<platform::ShareGroup>& group = {})
    {
        context = platform::GLContext::context(platform::RenderingAPI::OpenGLES1, group);
        if (!context || !platform::GLContext::setCurrentContext(context))
            return false;
        layer = platform::GLLayer::layer();
        layer->setBounds({{0, 0}, {width, height}});
        layer->setContentsScale(scale);
        layer->setOpaque(true);
        layer->setDrawableProperties({{platform::kEAGLDrawablePropertyRetainedBacking, false},
                                      {platform::kEAGLDrawablePropertyColorFormat, colorFormat}});
        if (!attachLayerRenderbuffer(*context, *layer, framebuffer, renderbuffer))
            return false;
        glViewport(0, 0, layer->pixelWidth(), layer->pixelHeight());
        return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }

    ~Surface()
    {
        if (context && platform::GLContext::setCurrentContext(context))
        {
            glDeleteFramebuffersOES(1, &framebuffer);
            glDeleteRenderbuffersOES(1, &renderbuffer);
        }
        platform::GLContext::setCurrentContext(nullptr);
    }
};

// Kept for callers written before bdtest::requireGL(): the same check.
#define BD_REQUIRE_GL()                                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (!bdtest::requireGL())                                                                            \
            return;                                                                                          \
    } while (0)

} // namespace bdtest
