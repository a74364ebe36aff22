#pragma once
// The view the engine draws in: backed by a GL drawable layer, it owns a renderer (context,
// framebuffer, renderbuffers), presents each finished frame, rebuilds its buffers at layout (then
// has the director re-apply its projection and draw) and forwards touches to its touch delegate.

#include "engine/base/GXTypes.h"
#include "engine/core/ESRenderer.h"
#include "engine/touch/GXTouchDelegateProtocol.h"

#include "platform/foundation/Object.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLLayer.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <string>

class EAGLView : public platform::View
{
public:
    static platform::Ref<EAGLView> viewWithFrame(CGRect frame);
    static platform::Ref<EAGLView> viewWithFrame(CGRect frame, const std::string& format);
    static platform::Ref<EAGLView> viewWithFrame(CGRect frame, const std::string& format,
                                                 std::uint32_t depth);
    static platform::Ref<EAGLView> viewWithFrame(CGRect frame, const std::string& format, std::uint32_t depth,
                                                 bool retained,
                                                 const platform::Ref<platform::ShareGroup>& sharegroup,
                                                 bool multisampling, std::uint32_t samples);

    EAGLView();
    ~EAGLView() override;
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    bool initWithFrame(CGRect frame) override;
    bool initWithFrame(CGRect frame, const std::string& format);
    bool initWithFrame(CGRect frame, const std::string& format, std::uint32_t depth, bool retained,
                       const platform::Ref<platform::ShareGroup>& sharegroup, bool multisampling,
                       std::uint32_t samples);

    // The drawable layer (the view's GL layer).
    [[nodiscard]] platform::GLLayer* layer() const { return glLayer(); }

    // --- GL ---
    [[nodiscard]] platform::GLContext* context() const { return context_; }
    [[nodiscard]] const std::string& pixelFormat() const { return pixelformat_; }
    [[nodiscard]] std::uint32_t depthFormat() const { return depthFormat_; }
    [[nodiscard]] CGSize surfaceSize() const { return size_; }
    [[nodiscard]] bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool on) { multiSampling_ = on; }
    [[nodiscard]] ESRenderer* renderer() const { return renderer_.get(); }

    // Not retained.
    [[nodiscard]] EAGLTouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(EAGLTouchDelegate* delegate) { touchDelegate_ = delegate; }
    // The platform's touches, passed on unchanged to the touch delegate.
    void touchesBegan(const GXTouchSet& touches, platform::Event* event) override;
    void touchesMoved(const GXTouchSet& touches, platform::Event* event) override;
    void touchesEnded(const GXTouchSet& touches, platform::Event* event) override;
    void touchesCancelled(const GXTouchSet& touches, platform::Event* event) override;

    void swapBuffers();
    // Rebuilds the buffers at the view's size and scale, re-applies the director's projection and
    // draws a frame of the new size.
    void layoutSubviews() override;
    [[nodiscard]] static GLenum convertPixelFormat(const std::string& format);
    bool setupSurfaceWithSharegroup(const platform::Ref<platform::ShareGroup>& sharegroup);
    [[nodiscard]] CGPoint convertPointFromViewToSurface(CGPoint p) const;
    [[nodiscard]] CGRect convertRectFromViewToSurface(CGRect r) const;

private:
    platform::Ref<ESRenderer> renderer_;
    platform::GLContext* context_ = nullptr; // the renderer's
    std::string pixelformat_;
    std::uint32_t depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    CGSize size_{};
    bool discardFramebufferSupported_ = false;
    std::uint32_t requestedSamples_ = 0;
    bool multiSampling_ = false;
    bool presentFailureLogged_ = false;
    EAGLTouchDelegate* touchDelegate_ = nullptr;
};
