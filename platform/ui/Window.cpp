#include "platform/ui/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform
{
namespace
{
std::atomic<Window*> g_keyWindow{nullptr};

int pixelsOf(float points, float scale)
{
    float v = std::round(points * scale);
    return v > 0 && v < 65536 ? int(v) : 0;
}

// Draws src over the frame's pixel rectangle [x0, x0+w) × [y0, y0+h), scaling by nearest pixel.
void drawFrame(RGBAFrame& into, const RGBAFrame& src, int x0, int y0, int w, int h, float alpha, bool opaque)
{
    if (src.empty() || w <= 0 || h <= 0 || alpha <= 0)
        return;
    int xs = std::max(0, x0), ys = std::max(0, y0);
    int xe = std::min(into.width, x0 + w), ye = std::min(into.height, y0 + h);
    const bool sameSize = src.width == w && src.height == h;
    for (int y = ys; y < ye; ++y)
    {
        if (sameSize && opaque && alpha >= 1)
        {
            // The common case: a full-size opaque frame, copied row by row with alpha made opaque.
            const std::uint8_t* in = src.pixels.data() + (std::size_t(y - y0) * src.width + (xs - x0)) * 4;
            std::uint8_t* out = into.pixels.data() + (std::size_t(y) * into.width + xs) * 4;
            std::size_t bytes = std::size_t(xe - xs) * 4;
            std::memcpy(out, in, bytes);
            for (std::size_t i = 3; i < bytes; i += 4)
                out[i] = 255;
            continue;
        }
        int sy = int((long long)(y - y0) * src.height / h);
        std::uint8_t* out = into.pixels.data() + (std::size_t(y) * into.width + xs) * 4;
        for (int x = xs; x < xe; ++x, out += 4)
        {
            int sx = int((long long)(x - x0) * src.width / w);
            const std::uint8_t* in = src.pixels.data() + (std::size_t(sy) * src.width + sx) * 4;
            if (opaque && alpha >= 1)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            // Premultiplied source over an opaque destination.
            float a = (opaque ? 1.f : in[3] / 255.f) * alpha;
            for (int c = 0; c < 3; ++c)
            {
                float v = in[c] * alpha + out[c] * (1 - a);
                out[c] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
}

void composeView(const View* view, float parentAlpha, RGBAFrame& into, float scale)
{
    if (view->isHidden())
        return;
    float alpha = parentAlpha * view->alpha();
    if (GLLayer* layer = view->glLayer())
    {
        auto shared = layer->sharedLastPresentedFrame();
        static const RGBAFrame none;
        const RGBAFrame& frame = shared ? *shared : none;
        Rect b = view->bounds();
        Point origin = view->convertPointToView(b.origin, nullptr);
        int x0 = int(std::lround(origin.x * scale));
        int y0 = int(std::lround(origin.y * scale));
        drawFrame(into, frame, x0, y0, pixelsOf(b.size.width, scale), pixelsOf(b.size.height, scale), alpha,
                  layer->isOpaque());
    }
    for (const auto& child : view->subviews())
        composeView(child.get(), alpha, into, scale);
}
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

RGBAFrame Window::composedFrame() const
{
    RGBAFrame out;
    Rect b = bounds();
    out.width = pixelsOf(b.size.width, m_screenScale);
    out.height = pixelsOf(b.size.height, m_screenScale);
    if (out.width == 0 || out.height == 0)
        return {};
    out.pixels.assign(std::size_t(out.width) * out.height * 4, 0);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4)
        out.pixels[i] = 255;
    if (isHidden())
        return out;
    for (const auto& child : subviews())
        composeView(child.get(), alpha(), out, m_screenScale);
    return out;
}

bool Window::writeScreenshot(const std::string& path, std::string* error) const
{
    return writePNG(composedFrame(), path, error);
}

void Window::glLayerDidPresent()
{
    ++m_frameCount;
    if (m_frameObserver)
        m_frameObserver(*this);
}

} // namespace platform
