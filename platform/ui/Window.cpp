#include "platform/ui/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform
{
namespace
{
std::atomic<Window*> g_keyWindow{nullptr};

} // namespace

Window::Window() = default;

Window::~Window()
{
    Window* self = this;
    g_keyWindow.compare_exchange_strong(self, nullptr);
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
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->removeFromSuperview();
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    View* v = m_rootViewController->view();
    if (m_rootViewController->wantsFullScreenLayout())
        v->setFrame(bounds());
    insertSubview(v, 0);
}

void Window::sendEvent(Event* event)
{
    if (!event)
        return;
    TouchSet all = event->allTouches();
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
    {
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
    if (scale > 0 && std::isfinite(scale))
        m_screenScale = scale;
}

namespace
{
bool anyRunningAnimation(const View& v)
{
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
    return m_needsCompose || m_lastFrame.empty() || anyRunningAnimation(*this);
}

RGBAFrame Window::composedFrame() const
{
    if (!needsCompose())
        return m_lastFrame;
    m_needsCompose = false;
    ++m_composeCount;
    m_lastFrame = compositor::composeWindow(const_cast<Window&>(*this), platform::clock().now());
    return m_lastFrame;
}

bool Window::writeScreenshot(const std::string& path, std::string* error) const
{
    return writePNG(composedFrame(), path, error);
}

void Window::glLayerDidPresent()
{
    ++m_frameCount;
    m_needsCompose = true;
    if (m_frameObserver)
        m_frameObserver(*this);
}

} // namespace platform
