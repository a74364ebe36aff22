#pragma once
// The OpenGL ES 1.1 renderer of the GL view: its context, the default framebuffer with a colour
// renderbuffer whose storage comes from the drawable layer, an optional depth buffer and, where the
// multisample extension exists, a multisample framebuffer resolved at each present.

#include "engine/core/ESRenderer.h"

#include <string>

class ES1Renderer : public ESRenderer
{
public:
    ES1Renderer();
    ~ES1Renderer() override;

    bool initWithDepthFormat(std::uint32_t depthFormat, std::uint32_t pixelFormat,
                             const platform::Ref<platform::ShareGroup>& sharegroup, bool multiSampling,
                             std::uint32_t requestedSamples) override;
    bool resizeFromLayer(platform::GLLayer* layer) override;
    [[nodiscard]] CGSize backingSize() const override;
    [[nodiscard]] platform::GLContext* context() const override { return context_.get(); }
    [[nodiscard]] GLuint defaultFrameBuffer() const override { return defaultFramebuffer_; }
    [[nodiscard]] GLuint colorRenderBuffer() const override { return colorRenderbuffer_; }
    [[nodiscard]] GLuint msaaFrameBuffer() const override { return msaaFramebuffer_; }
    [[nodiscard]] GLuint msaaColorBuffer() const override { return msaaColorbuffer_; }

    [[nodiscard]] std::uint32_t samplesToUse() const { return samplesToUse_; }
    [[nodiscard]] std::uint32_t depthFormat() const { return depthFormat_; }
    [[nodiscard]] bool multiSampling() const { return multiSampling_; }
    [[nodiscard]] std::string description() const;

private:
    GLint backingWidth_ = 0;
    GLint backingHeight_ = 0;
    std::uint32_t samplesToUse_ = 0;
    bool multiSampling_ = false;
    std::uint32_t depthFormat_ = 0;
    std::uint32_t pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    platform::Ref<platform::GLContext> context_;
};
