#pragma once
// The drawable that a GL view renders into: a size in points, a contents scale, whether it is
// opaque, and its drawable properties (colour format and retained backing). A context allocates a
// renderbuffer's storage from it and presents into it; the layer keeps the last presented frame and
// passes each one to its presenter (the window's compositor).

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/gl/Frame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{

// Drawable property keys and colour-format values (the values the engine compares against).
inline constexpr char kEAGLDrawablePropertyColorFormat[] = "EAGLDrawablePropertyColorFormat";
inline constexpr char kEAGLDrawablePropertyRetainedBacking[] = "EAGLDrawablePropertyRetainedBacking";
inline constexpr char kEAGLColorFormatRGB565[] = "EAGLColorFormat565";
inline constexpr char kEAGLColorFormatRGBA8[] = "EAGLColorFormatRGBA8";

class GLLayer : public Object
{
public:
    using Presenter = std::function<void(GLLayer&)>;

    GLLayer() = default;
    static Ref<GLLayer> layer() { return make<GLLayer>(); }

    [[nodiscard]] Rect bounds() const;
    void setBounds(Rect bounds);
    [[nodiscard]] float contentsScale() const;
    void setContentsScale(float scale);
    [[nodiscard]] bool isOpaque() const;
    void setOpaque(bool opaque);

    // {kEAGLDrawablePropertyRetainedBacking: boolean, kEAGLDrawablePropertyColorFormat: string}.
    [[nodiscard]] Dictionary drawableProperties() const;
    void setDrawableProperties(Dictionary properties);

    // The storage size: bounds × contents scale, rounded to whole pixels (0 when not positive).
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;
    // The colour format from the drawable properties: kEAGLColorFormatRGB565 when it says exactly
    // that, else kEAGLColorFormatRGBA8 (also when absent or not a string).
    [[nodiscard]] std::string colorFormat() const;
    [[nodiscard]] bool retainedBacking() const;

    // The last frame presented into this layer (empty before the first present).
    [[nodiscard]] RGBAFrame lastPresentedFrame() const;
    // The same without a copy (nullptr before the first present). A frame the context presented as
    // it read it back (a GLFrame) is converted here, once per present.
    [[nodiscard]] std::shared_ptr<const RGBAFrame> sharedLastPresentedFrame() const;
    // The last present as the context read it back, or nullptr when the last present was an
    // RGBAFrame (or there was none): the compositor draws it without converting it.
    [[nodiscard]] std::shared_ptr<const GLFrame> sharedLastGLFrame() const;
    // How many frames have been presented into this layer.
    [[nodiscard]] std::uint64_t presentCount() const;

    // Called after every present, on the presenting thread (the main thread in the engine).
    void setPresenter(Presenter presenter);

    // Used by GLContext::presentRenderbuffer (and by tests and benchmarks that present pictures of
    // their own).
    void present(std::shared_ptr<const RGBAFrame> frame);
    void present(std::shared_ptr<const GLFrame> frame);

private:
    mutable std::mutex m_mutex;
    Rect m_bounds{};
    float m_contentsScale = 1;
    bool m_opaque = false;
    Dictionary m_drawableProperties;
    void didPresent();

    // One of the two holds the last present; m_lastFrame is the GL frame's conversion once asked for.
    mutable std::shared_ptr<const RGBAFrame> m_lastFrame;
    // The conversion of the last present (when one was asked for), and that of an earlier one, kept
    // to be filled again by the next conversion once nobody else holds it. Under m_mutex.
    mutable std::shared_ptr<RGBAFrame> m_conversion;
    mutable std::shared_ptr<RGBAFrame> m_spareConversion;
    void retireConversion();
    std::shared_ptr<const GLFrame> m_lastGLFrame;
    std::uint64_t m_presentCount = 0;
    Presenter m_presenter;
};

// The last frame presented into any layer of the process (empty before the first), for tests.
[[nodiscard]] RGBAFrame lastPresentedFrame();

} // namespace platform
