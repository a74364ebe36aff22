#pragma once
// What the GL view asks of its renderer: a context with a framebuffer and a colour renderbuffer
// (optionally a depth buffer and a multisample set) that is rebuilt from the drawable layer.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"
#include "platform/gl/GL.h"

namespace platform
{
class GLContext;
class GLLayer;
class ShareGroup;
} // namespace platform

class ESRenderer : public platform::Object
{
public:
    virtual bool initWithDepthFormat(std::uint32_t depthFormat, std::uint32_t pixelFormat,
                                     const platform::Ref<platform::ShareGroup>& sharegroup,
                                     bool multiSampling, std::uint32_t requestedSamples) = 0;
    // True when the framebuffer is complete.
    virtual bool resizeFromLayer(platform::GLLayer* layer) = 0;
    [[nodiscard]] virtual CGSize backingSize() const = 0;
    [[nodiscard]] virtual platform::GLContext* context() const = 0;
    [[nodiscard]] virtual GLuint defaultFrameBuffer() const = 0;
    [[nodiscard]] virtual GLuint colorRenderBuffer() const = 0;
    [[nodiscard]] virtual GLuint msaaFrameBuffer() const = 0;
    [[nodiscard]] virtual GLuint msaaColorBuffer() const = 0;
};
