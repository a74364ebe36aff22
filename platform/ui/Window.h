#pragma once
// The root of the view tree. It delivers touch events to the views that the touches began on,
// composes the picture of its views (the GL views' presented frames, then - later - the other
// views' drawings over them) and hands it to whatever shows it: an SDL window when there is a
// display (WindowHost), nothing when headless. Screenshots read the same composed picture.

#include "platform/gl/Frame.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform
{

namespace compositor
{
class KeptPicture;
}

class Window : public View
{
public:
    Window();
    ~Window() override;

    static Ref<Window> windowWithFrame(Rect frame);

    // Makes this the key window (the one that receives touches) and shows it.
    void makeKeyAndVisible();
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] static Window* keyWindow();

    [[nodiscard]] ViewController* rootViewController() const { return m_rootViewController.get(); }
    // Shows the controller's view as the window's first subview, over the window's bounds when the
    // controller wants a full-screen layout.
    void setRootViewController(Ref<ViewController> controller);

    // Delivers an event: for each phase, each view gets its own touches of that phase (one call per
    // view, in the order the touches were reported). Touches on no view go nowhere.
    void sendEvent(Event* event);

    // Pixels per point of the composed picture (the screen's scale).
    [[nodiscard]] float screenScale() const { return m_screenScale; }
    void setScreenScale(float scale);

    // The picture as it is now (composed by the compositor at the clock's time): window bounds ×
    // screen scale pixels, black where nothing is drawn, each visible GL view's last presented
    // frame in its frame (scaled to fit when the sizes differ), then each view's drawing, alpha and
    // transforms applied, views in tree order. Opaque everywhere.
    [[nodiscard]] RGBAFrame composedFrame() const;
    // The same picture without a copy: valid until the next composition, which writes it again.
    [[nodiscard]] const RGBAFrame& composedPicture() const;
    // The same picture as the compositor keeps it, without turning it into RGBA: width × height
    // 32-bit words 0xAARRGGBB in native byte order (opaque), rows stride bytes apart, valid until the
    // next composition; changed is the box (x0, y0, x1, y1) of the pixels redrawn since the last
    // call (all of them at the first). What the SDL window shows.
    struct NativePicture
    {
        const std::uint8_t* pixels = nullptr; // nullptr when the window has no size
        int width = 0, height = 0, stride = 0;
        std::array<int, 4> changed{};
    };
    [[nodiscard]] NativePicture composedNativePicture() const;
    // Writes composedFrame() as PNG, or as JPEG when the path ends in ".jpg" or ".jpeg" (any case);
    // another extension is refused with the error.
    bool writeScreenshot(const std::string& path, std::string* error = nullptr) const;
    // Whether writeScreenshot writes a file of that name.
    [[nodiscard]] static bool isScreenshotPathSupported(const std::string& path);

    // Something in the window changed: the next composedFrame() composes again (otherwise it
    // returns the last picture). Running animations keep the window composing.
    void setNeedsCompose() { m_needsCompose = true; }
    [[nodiscard]] bool needsCompose() const;
    // How many times the picture was composed (not served from the last one).
    [[nodiscard]] std::uint64_t composeCount() const { return m_composeCount; }

    // The first responder (typed text goes there), or nullptr.
    [[nodiscard]] View* firstResponder() const { return m_firstResponder; }
    // Shows or hides the keyboard, unless held (while first responder moves between views).
    void setFirstResponder(View* view);
    void holdKeyboard(bool hold) { m_holdKeyboard = hold; }

    [[nodiscard]] const char* className() const override { return "Window"; }

    // Counts the presents of every GL view in the window (the picture changed).
    [[nodiscard]] std::uint64_t frameCount() const { return m_frameCount; }
    // Called on the presenting thread after each present into a GL view of this window (the host
    // shows the new picture from here).
    using FrameObserver = std::function<void(Window&)>;
    void setFrameObserver(FrameObserver observer) { m_frameObserver = std::move(observer); }

    // Used by the GL views' layers.
    void glLayerDidPresent();

private:
    Ref<ViewController> m_rootViewController;
    float m_screenScale = 1;
    std::uint64_t m_frameCount = 0;
    FrameObserver m_frameObserver;
    mutable std::atomic<bool> m_needsCompose{true};
    mutable std::uint64_t m_composeCount = 0;
    mutable RGBAFrame m_lastFrame;
    mutable bool m_lastFrameBehind = false; // a native composition came after m_lastFrame's
    mutable std::unique_ptr<compositor::KeptPicture> m_keptPicture;
    View* m_firstResponder = nullptr;
    bool m_holdKeyboard = false;
};

} // namespace platform
