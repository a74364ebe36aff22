#pragma once
// OpenGL ES 1.1 rendering contexts over EGL, with no window system: every context renders into
// framebuffer objects, and what reaches a window or a screenshot is read back at present time.
//
// A context belongs to a share group; contexts of one group share textures, buffers and
// renderbuffers (the texture cache loads on a worker thread with a second context of the view's
// group). Each thread has its own current context.

#include "platform/foundation/Object.h"
#include "platform/gl/GL.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{

class GLLayer;

enum class RenderingAPI : int
{
    OpenGLES1 = 1
};

// The objects shared by a group of contexts. Kept alive by every context in it.
class ShareGroup : public Object
{
public:
    ShareGroup();
    ~ShareGroup() override;
    ShareGroup(const ShareGroup&) = delete;
    ShareGroup& operator=(const ShareGroup&) = delete;

    // False when the group could not be made (no EGL display, no ES 1 context).
    [[nodiscard]] bool isValid() const;
    // The EGLContext that the group's contexts share with (as an opaque pointer).
    [[nodiscard]] void* nativeShareContext() const;

private:
    friend class GLContext;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class GLContext : public Object
{
public:
    GLContext();
    ~GLContext() override;
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // A new context in a new share group; empty when no context can be made.
    static Ref<GLContext> context(RenderingAPI api = RenderingAPI::OpenGLES1);
    // A new context in the given group (a new group when sharegroup is empty).
    static Ref<GLContext> context(RenderingAPI api, const Ref<ShareGroup>& sharegroup);

    bool initWithAPI(RenderingAPI api);
    bool initWithAPI(RenderingAPI api, const Ref<ShareGroup>& sharegroup);

    [[nodiscard]] RenderingAPI API() const { return m_api; }
    [[nodiscard]] const Ref<ShareGroup>& sharegroup() const { return m_sharegroup; }

    // Makes the context current on the calling thread (nullptr: none). False when EGL refuses, in
    // which case the thread's current context is left as it was.
    static bool setCurrentContext(GLContext* context);
    static bool setCurrentContext(const Ref<GLContext>& context) { return setCurrentContext(context.get()); }
    // The calling thread's current context, or nullptr.
    [[nodiscard]] static GLContext* currentContext();

    // Allocates the storage of the renderbuffer bound to target (GL_RENDERBUFFER_OES) in this context
    // from the drawable layer: its bounds × contents scale in pixels, in the layer's colour format
    // (RGB565 or RGBA8). The context must be current. False, with the binding's storage unchanged,
    // when the layer has no pixels, no renderbuffer is bound, or the GL refuses.
    bool renderbufferStorage(GLenum target, GLLayer* drawable);

    // Shows the bound renderbuffer's contents: reads them back and hands them to the layer they were
    // allocated from, which keeps them as its last presented frame and passes them on to whoever
    // shows the layer. False when the bound renderbuffer did not come from renderbufferStorage.
    // The read is a GLFrame in the renderbuffer's own layout where the driver reads it so (RGB565),
    // else RGBA, rows from the bottom either way: nothing is converted or turned over here.
    bool presentRenderbuffer(GLenum target);

    // The EGLContext (as an opaque pointer), for code that must talk to EGL itself.
    [[nodiscard]] void* nativeContext() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RenderingAPI m_api = RenderingAPI::OpenGLES1;
    Ref<ShareGroup> m_sharegroup;
};

namespace gl
{
// Whether an OpenGL ES 1 context can be made here at all (EGL display initialised, a configuration
// for ES 1). Tests use it to skip with a clear message on machines without Mesa.
[[nodiscard]] bool isAvailable();
// "OpenGL ES-CM 1.1 Mesa ..." and the renderer name, for the start-up log; empty when unavailable.
[[nodiscard]] std::string describe();
} // namespace gl

} // namespace platform
