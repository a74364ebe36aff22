#include "platform/gl/GLContext.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLLayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

extern "C"
{
#define PLATFORM_GL_DEFINE_POINTER(name, type) type platform_##name = nullptr;
    PLATFORM_GL_EXTENSION_FUNCTIONS(PLATFORM_GL_DEFINE_POINTER)
#undef PLATFORM_GL_DEFINE_POINTER
}

namespace platform
{
namespace
{

bool hasWord(const char* list, std::string_view word)
{
    if (!list || word.empty())
        return false;
    std::string_view all(list);
    std::size_t pos = 0;
    while (pos < all.size())
    {
        std::size_t end = all.find(' ', pos);
        if (end == std::string_view::npos)
            end = all.size();
        if (all.substr(pos, end - pos) == word)
            return true;
        pos = end + 1;
    }
    return false;
}

// The one EGL display of the process. Surfaceless when Mesa offers it (no window system needed,
// DISPLAY or not); else the default display with a small pbuffer per context.
struct EglDisplay
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool surfaceless = false;
    bool ok = false;
};

void loadExtensionFunctions()
{
#define PLATFORM_GL_LOAD_POINTER(name, type)                                                                 \
    platform_##name = reinterpret_cast<type>(eglGetProcAddress(#name));
    PLATFORM_GL_EXTENSION_FUNCTIONS(PLATFORM_GL_LOAD_POINTER)
#undef PLATFORM_GL_LOAD_POINTER
}

EglDisplay openDisplay()
{
    EglDisplay d;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasWord(clientExtensions, "EGL_MESA_platform_surfaceless") &&
        hasWord(clientExtensions, "EGL_EXT_platform_base"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (d.display != EGL_NO_DISPLAY && !eglInitialize(d.display, &major, &minor))
        d.display = EGL_NO_DISPLAY;
    if (d.display == EGL_NO_DISPLAY)
    {
        d.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor))
        {
            log("gl: no EGL display");
            return d;
        }
    }
    d.surfaceless = hasWord(eglQueryString(d.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        log("gl: EGL has no OpenGL ES");
        return d;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT,
                                 EGL_SURFACE_TYPE,
                                 d.surfaceless ? 0 : EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d.display, attributes, &d.config, 1, &count) || count < 1)
    {
        log("gl: no EGL configuration for OpenGL ES 1");
        return d;
    }
    loadExtensionFunctions();
    d.ok = true;
    return d;
}

EglDisplay& display()
{
    static EglDisplay d = openDisplay();
    return d;
}

// The API is per thread, and other code on the thread (a window library) may bind another one:
// bind ES each time before making or switching contexts.
void bindAPIOnThisThread()
{
    if (eglQueryAPI() != EGL_OPENGL_ES_API)
        eglBindAPI(EGL_OPENGL_ES_API);
}

struct NativeContext
{
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE; // only without surfaceless contexts

    bool create(EGLContext shareWith)
    {
        EglDisplay& d = display();
        if (!d.ok)
            return false;
        bindAPIOnThisThread();
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        context = eglCreateContext(d.display, d.config, shareWith, attributes);
        if (context == EGL_NO_CONTEXT)
            return false;
        if (!d.surfaceless)
        {
            const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = eglCreatePbufferSurface(d.display, d.config, pbuffer);
            if (surface == EGL_NO_SURFACE)
            {
                destroy();
                return false;
            }
        }
        return true;
    }

    void destroy()
    {
        EglDisplay& d = display();
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(d.display, surface);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(d.display, context);
        surface = EGL_NO_SURFACE;
        context = EGL_NO_CONTEXT;
    }
};

// The calling thread's current context; it is kept alive while current. When the thread ends, its
// context is released there and EGL forgets the thread.
struct ThreadCurrent
{
    Ref<GLContext> context;
    ~ThreadCurrent()
    {
        if (!context)
            return;
        EGLDisplay d = eglGetCurrentDisplay();
        if (d != EGL_NO_DISPLAY)
            eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        context.reset();
        eglReleaseThread();
    }
};
thread_local ThreadCurrent t_current;

std::mutex g_lastFrameMutex;
std::shared_ptr<const GLFrame> g_lastFrame;

} // namespace

// ---- ShareGroup ----

struct ShareGroup::Impl
{
    // A context that is never made current: every context of the group shares with it, so the
    // group's objects outlive any one of its contexts.
    NativeContext anchor;
    bool valid = false;
    std::mutex mutex;
    // Renderbuffers whose storage came from a layer, by GL name.
    std::map<GLuint, Ref<GLLayer>> drawables;
};

ShareGroup::ShareGroup() : m_impl(std::make_unique<Impl>())
{
    m_impl->valid = m_impl->anchor.create(EGL_NO_CONTEXT);
}

ShareGroup::~ShareGroup()
{
    m_impl->anchor.destroy();
}

bool ShareGroup::isValid() const
{
    return m_impl->valid;
}

void* ShareGroup::nativeShareContext() const
{
    return m_impl->anchor.context;
}

// ---- GLContext ----

// The frames a context presents into, kept for reuse: a frame is written again only once nobody
// else holds it (the layer and the process's last frame let go of it after the next present), so a
// steady run allocates nothing per frame.
class FramePool
{
public:
    std::shared_ptr<GLFrame> take(int width, int height, GLFrame::Format format)
    {
        for (auto& frame : m_frames)
        {
            if (frame.use_count() == 1 && frame->width == width && frame->height == height &&
                frame->format == format)
            {
                frame->serial = nextSerial();
                return frame;
            }
        }
        auto frame = std::make_shared<GLFrame>();
        frame->serial = nextSerial();
        frame->width = width;
        frame->height = height;
        frame->format = format;
        frame->pixels.resize(frame->rowBytes() * std::size_t(height));
        // Two frames are in use at most in a steady run (the shown one and the next); one more held
        // elsewhere for a while is simply not reused.
        if (m_frames.size() >= kKept)
            m_frames.erase(m_frames.begin());
        m_frames.push_back(frame);
        return frame;
    }

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> serial{0};
        return ++serial;
    }

    static constexpr std::size_t kKept = 3;
    std::vector<std::shared_ptr<GLFrame>> m_frames;
};

struct GLContext::Impl
{
    NativeContext native;
    GLuint readFramebuffer = 0;
    bool initialised = false;
    FramePool frames;
};

GLContext::GLContext() : m_impl(std::make_unique<Impl>()) {}

GLContext::~GLContext()
{
    // A context is never destroyed while current on this thread (the thread holds a reference), but
    // it may still be current elsewhere: EGL then deletes it once it is released there.
    if (m_impl->readFramebuffer && m_impl->native.context != EGL_NO_CONTEXT &&
        eglGetCurrentContext() == m_impl->native.context)
        glDeleteFramebuffersOES(1, &m_impl->readFramebuffer);
    m_impl->native.destroy();
}

Ref<GLContext> GLContext::context(RenderingAPI api)
{
    return context(api, Ref<ShareGroup>());
}

Ref<GLContext> GLContext::context(RenderingAPI api, const Ref<ShareGroup>& sharegroup)
{
    auto c = make<GLContext>();
    if (!c->initWithAPI(api, sharegroup))
        return {};
    return c;
}

bool GLContext::initWithAPI(RenderingAPI api)
{
    return initWithAPI(api, Ref<ShareGroup>());
}

bool GLContext::initWithAPI(RenderingAPI api, const Ref<ShareGroup>& sharegroup)
{
    if (m_impl->initialised || api != RenderingAPI::OpenGLES1)
        return false;
    Ref<ShareGroup> group = sharegroup ? sharegroup : make<ShareGroup>();
    if (!group->isValid())
        return false;
    if (!m_impl->native.create(static_cast<EGLContext>(group->nativeShareContext())))
        return false;
    m_api = api;
    m_sharegroup = std::move(group);
    m_impl->initialised = true;
    return true;
}

void* GLContext::nativeContext() const
{
    return m_impl->native.context;
}

bool GLContext::setCurrentContext(GLContext* context)
{
    EglDisplay& d = display();
    // Nothing to do when it is already current (and nobody made another context current behind
    // our back, which would send the GL calls elsewhere).
    if (context == t_current.context.get() &&
        (!context || eglGetCurrentContext() == static_cast<EGLContext>(context->nativeContext())))
        return context == nullptr || d.ok;
    if (!d.ok)
        return context == nullptr;
    bindAPIOnThisThread();
    bool made;
    if (context)
    {
        if (!context->m_impl->initialised)
            return false;
        EGLSurface s = context->m_impl->native.surface;
        made = eglMakeCurrent(d.display, s, s, context->m_impl->native.context);
    }
    else
        made = eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!made)
        return false;
    t_current.context = Ref<GLContext>(context);
    return true;
}

GLContext* GLContext::currentContext()
{
    return t_current.context.get();
}

namespace
{
// Makes a context current for the life of the guard, restoring the previous one after.
class CurrentContextGuard
{
public:
    explicit CurrentContextGuard(GLContext* c) : m_previous(GLContext::currentContext())
    {
        m_switched = c != m_previous;
        m_ok = GLContext::setCurrentContext(c);
    }
    ~CurrentContextGuard()
    {
        if (m_switched && m_ok)
            GLContext::setCurrentContext(m_previous.get());
    }
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    Ref<GLContext> m_previous;
    bool m_switched = false;
    bool m_ok = false;
};

GLuint boundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &name);
    return static_cast<GLuint>(name);
}
} // namespace

bool GLContext::renderbufferStorage(GLenum target, GLLayer* drawable)
{
    if (!m_impl->initialised || !drawable || target != GL_RENDERBUFFER_OES)
        return false;
    CurrentContextGuard guard(this);
    if (!guard.ok() || !gl::hasExtension("GL_OES_framebuffer_object"))
        return false;
    GLuint renderbuffer = boundRenderbuffer();
    int width = drawable->pixelWidth();
    int height = drawable->pixelHeight();
    if (renderbuffer == 0 || width <= 0 || height <= 0)
        return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maxSize);
    if (width > maxSize || height > maxSize)
        return false;
    GLenum format = drawable->colorFormat() == kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glRenderbufferStorageOES(target, format, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    std::lock_guard lock(m_sharegroup->m_impl->mutex);
    m_sharegroup->m_impl->drawables[renderbuffer] = Ref<GLLayer>(drawable);
    return true;
}

bool GLContext::presentRenderbuffer(GLenum target)
{
    if (!m_impl->initialised || target != GL_RENDERBUFFER_OES)
        return false;
    CurrentContextGuard guard(this);
    if (!guard.ok() || !gl::hasExtension("GL_OES_framebuffer_object"))
        return false;
    GLuint renderbuffer = boundRenderbuffer();
    Ref<GLLayer> layer;
    {
        std::lock_guard lock(m_sharegroup->m_impl->mutex);
        auto it = m_sharegroup->m_impl->drawables.find(renderbuffer);
        if (renderbuffer != 0 && it != m_sharegroup->m_impl->drawables.end())
            layer = it->second;
    }
    if (!layer)
        return false;
    GLint width = 0, height = 0;
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    if (width <= 0 || height <= 0)
        return false;

    // Read through a framebuffer of our own, so whatever the caller has bound stays as it was.
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previousFramebuffer);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    if (!m_impl->readFramebuffer)
        glGenFramebuffersOES(1, &m_impl->readFramebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_impl->readFramebuffer);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 renderbuffer);
    bool complete = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    std::shared_ptr<GLFrame> frame;
    if (complete)
    {
        // A 16-bit renderbuffer is read as it is stored when the driver offers that as its own read
        // format (no conversion to RGBA inside the driver, half the bytes); anything else as RGBA.
        // Either way the rows stay in GL's order: whoever needs them top first turns them over.
        GLint internalFormat = 0, readFormat = 0, readType = 0;
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES,
                                        &internalFormat);
        if (internalFormat == GL_RGB565_OES)
        {
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
        }
        const bool packed = readFormat == GL_RGB && readType == GL_UNSIGNED_SHORT_5_6_5;
        frame =
            m_impl->frames.take(width, height, packed ? GLFrame::Format::RGB565 : GLFrame::Format::RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, packed ? GL_RGB : GL_RGBA,
                     packed ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, frame->pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    }
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previousFramebuffer));
    if (!complete)
        return false;
    {
        std::lock_guard lock(g_lastFrameMutex);
        g_lastFrame = frame;
    }
    layer->present(std::move(frame));
    return true;
}

RGBAFrame lastPresentedFrame()
{
    std::shared_ptr<const GLFrame> frame;
    {
        std::lock_guard lock(g_lastFrameMutex);
        frame = g_lastFrame;
    }
    RGBAFrame out;
    if (frame)
        frame->toRGBA(out);
    return out;
}

namespace gl
{

std::string extensions()
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return {};
    const GLubyte* s = glGetString(GL_EXTENSIONS);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

bool hasExtension(std::string_view name)
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return false;
    return hasWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool isAvailable()
{
    if (!display().ok)
        return false;
    static const bool canMake = []
    {
        auto group = make<ShareGroup>();
        return group->isValid();
    }();
    return canMake;
}

std::string describe()
{
    auto c = GLContext::context();
    if (!c)
        return {};
    CurrentContextGuard guard(c.get());
    if (!guard.ok())
        return {};
    auto text = [](GLenum what)
    {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + ", " + text(GL_RENDERER);
}

} // namespace gl

} // namespace platform
