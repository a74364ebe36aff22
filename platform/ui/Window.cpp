/*
 * Tracks the key window, hosts the root controller's view, hands touches to views and supplies the
 * composed picture in two forms. The compositor draws into m_keptPicture, whose pixels
 * composedNativePicture exposes directly; composedPicture also fills m_lastFrame with RGBA, which
 * screenshots read. Both consult needsCompose, so an unchanged window is not drawn again. A native
 * composition leaves m_lastFrame behind, and the next RGBA request brings it up to date.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

namespace platform
{
namespace
{
// A plain pointer that owns nothing; the window's destructor takes it back.
std::atomic<Window*> g_keyWindow{nullptr};

} // namespace

Window::Window() = default;

Window::~Window()
{
    // A failed exchange overwrites its expected value, hence the local copy of this. The key
    // window is cleared only if it is still this one.
    Window* self = this;
    g_keyWindow.compare_exchange_strong(self, nullptr);
    Keyboard::shared().windowWillClose(*this);
}

Ref<Window> Window::windowWithFrame(Rect frame)
{
    auto w = make<Window>();
    if (!w->initWithFrame(frame))
        return {};
    return w;
}

void Window::makeKeyAndVisible()
{
    g_keyWindow.store(this);
    setHidden(false);
}

bool Window::isKeyWindow() const
{
    return g_keyWindow.load() == this;
}

Window* Window::keyWindow()
{
    return g_keyWindow.load();
}

void Window::setRootViewController(Ref<ViewController> controller)
{
    if (controller == m_rootViewController)
        return;
    // The local reference keeps the old controller alive through its callbacks. One whose view was
    // never loaded is skipped, since view() would build a view only to remove it.
    if (Ref<ViewController> old = m_rootViewController; old && old->isViewLoaded())
    {
        old->viewWillDisappear(false);
        old->view()->removeFromSuperview();
        old->viewDidDisappear(false);
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    // The window is a container: its root hears that it appears.
    Ref<ViewController> root = m_rootViewController;
    View* v = root->view();
    // Sized before viewWillAppear, so the controller sees its final bounds there.
    if (root->wantsFullScreenLayout())
        v->setFrame(bounds());
    root->viewWillAppear(false);
    // Index 0 puts the root view beneath subviews the window already has.
    insertSubview(v, 0);
    root->viewDidAppear(false);
}

void Window::setFirstResponder(View* view)
{
    // The responder is recorded even while the keyboard is held; only the notice is withheld.
    // Ending the hold sends none itself, so the next setFirstResponder call does.
    m_firstResponder = view;
    if (!m_holdKeyboard)
        Keyboard::shared().firstResponderChanged(*this);
}

void Window::sendEvent(Event* event)
{
    if (!event)
        return;
    TouchSet all = event->allTouches();
    // Phases go out in this fixed order, whatever order the touches came in: if one touch moved in
    // view A and another began in view B, B's touchesBegan runs before A's touchesMoved.
    // Stationary touches are not delivered.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
    {
        // Distinct views with a touch in this phase, in order of first appearance; touches that
        // belong to another window are left out.
        std::vector<View*> views;
        for (Touch* t : all)
            if (t->phase() == phase && t->view() && t->window() == this &&
                std::find(views.begin(), views.end(), t->view()) == views.end())
                views.push_back(t->view());
        for (View* v : views)
        {
            TouchSet mine;
            for (Touch* t : all)
                if (t->phase() == phase && t->view() == v)
                    mine.push_back(t);
            // A handler may take its own view out of the tree; this reference keeps the view alive
            // until the call returns.
            Ref<View> keep(v);
            switch (phase)
            {
            case TouchPhase::Began:
                v->touchesBegan(mine, event);
                break;
            case TouchPhase::Moved:
                v->touchesMoved(mine, event);
                break;
            case TouchPhase::Ended:
                v->touchesEnded(mine, event);
                break;
            case TouchPhase::Cancelled:
                v->touchesCancelled(mine, event);
                break;
            case TouchPhase::Stationary:
                break;
            }
        }
    }
}

void Window::setScreenScale(float scale)
{
    // Zero, negative, infinite and NaN scales are ignored and the previous one stays.
    if (scale > 0 && std::isfinite(scale))
        m_screenScale = scale;
}

namespace
{
bool anyRunningAnimation(const View& v)
{
    // A hidden view rules out its whole subtree, so animations under it do not keep the window
    // composing.
    if (v.isHidden())
        return false;
    if (v.layer()->hasRunningAnimations())
        return true;
    for (const auto& c : v.subviews())
        if (anyRunningAnimation(*c))
            return true;
    return false;
}
} // namespace

bool Window::needsCompose() const
{
    // A picture in either form counts as composed, so a window that has only been composed
    // natively is not redrawn for lacking an RGBA frame.
    const bool composed = !m_lastFrame.empty() || (m_keptPicture && m_keptPicture->pixels());
    return m_needsCompose || !composed || anyRunningAnimation(*this);
}

RGBAFrame Window::composedFrame() const
{
    return composedPicture();
}

const RGBAFrame& Window::composedPicture() const
{
    // m_lastFrame is reused only if nothing changed and no native composition has overtaken it.
    if (!m_lastFrameBehind && !m_lastFrame.empty() && !needsCompose())
        return m_lastFrame;
    // After a native composition with nothing changed since, this only copies what that one drew.
    if (needsCompose() || m_lastFrame.empty())
        ++m_composeCount;
    // Cleared before composing, so a change flagged while the compositor runs is kept for the next
    // request instead of being wiped.
    m_needsCompose = false;
    m_lastFrameBehind = false;
    if (!m_keptPicture)
        m_keptPicture = std::make_unique<compositor::KeptPicture>();
    compositor::composeWindow(const_cast<Window&>(*this), platform::clock().now(), m_lastFrame,
                              *m_keptPicture);
    return m_lastFrame;
}

Window::NativePicture Window::composedNativePicture() const
{
    if (!m_keptPicture)
        m_keptPicture = std::make_unique<compositor::KeptPicture>();
    if (needsCompose() || !m_keptPicture->pixels())
    {
        m_needsCompose = false;
        // Only the kept picture is refreshed here; the flag stops composedPicture from returning
        // its older RGBA frame.
        m_lastFrameBehind = true;
        ++m_composeCount;
        compositor::composeWindow(const_cast<Window&>(*this), platform::clock().now(), *m_keptPicture);
    }
    NativePicture p;
    p.pixels = m_keptPicture->pixels();
    p.width = m_keptPicture->width();
    p.height = m_keptPicture->height();
    p.stride = m_keptPicture->stride();
    // The changed box is taken on each call, even when nothing was composed just now.
    p.changed = m_keptPicture->takeChanged();
    return p;
}

namespace
{
std::string lowercaseExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "shots.v2/frame" has its dot at 5 and
    // slash at 8, so it has no extension, while "shots.v2/frame.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    // tolower is undefined for negative values other than EOF, so each byte passes through
    // unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool isJPEGPath(const std::string& path)
{
    const std::string ext = lowercaseExtension(path);
    return ext == ".jpg" || ext == ".jpeg";
}
} // namespace

bool Window::isScreenshotPathSupported(const std::string& path)
{
    return lowercaseExtension(path) == ".png" || isJPEGPath(path);
}

bool Window::writeScreenshot(const std::string& path, std::string* error) const
{
    // Checked first, so an unsupported name costs no composition.
    if (!isScreenshotPathSupported(path))
    {
        if (error)
            *error = "a screenshot is written as PNG (.png) or JPEG (.jpg, .jpeg), not as " + path;
        return false;
    }
    if (!isJPEGPath(path))
        return writePNG(composedPicture(), path, error);
    const RGBAFrame& frame = composedPicture();
    // Four bytes per pixel with the last one skipped, so a 320-pixel row takes 1280 bytes. An
    // empty frame gives no image and ends in the encoding error below.
    Ref<Image> image = frame.empty()
                           ? Ref<Image>()
                           : Image::create(std::uint32_t(frame.width), std::uint32_t(frame.height), 8, 32,
                                           std::uint32_t(frame.width) * 4, ColorSpace::deviceRGB(),
                                           std::uint32_t(ImageAlphaInfo::NoneSkipLast), frame.pixels.data(),
                                           frame.pixels.size());
    std::optional<Data> jpeg = image ? image->jpegRepresentation(0.9f) : std::nullopt;
    if (!jpeg)
    {
        if (error)
            *error = "the frame could not be encoded as JPEG";
        return false;
    }
    if (!jpeg->writeToFile(path))
    {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

void Window::glLayerDidPresent()
{
    ++m_frameCount;
    // Marked stale before the observer runs, so a picture requested from inside it includes the
    // new present.
    m_needsCompose = true;
    if (m_frameObserver)
        m_frameObserver(*this);
}

} // namespace platform
