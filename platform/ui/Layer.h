#pragma once
// A view's layer: the model values it shows (read from its view), the animations that move its
// picture away from them (by key), the presentation values at a clock time, its backing bitmap
// (a Cairo ARGB32 surface of bounds × scale, drawn by the view's drawRect) and the picture kept by
// a running transition. Every view has one; only views that draw keep a bitmap.

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Animation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform
{

class View;
class GraphicsContext;
class Timer;

class Layer : public Object
{
public:
    explicit Layer(View* view) : m_view(view) {}
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    [[nodiscard]] View* view() const { return m_view; }

    // Model values (the view's).
    [[nodiscard]] Point position() const;
    void setPosition(Point p);
    [[nodiscard]] Rect bounds() const;
    [[nodiscard]] float opacity() const;
    [[nodiscard]] AffineTransform affineTransform() const;

    struct Values
    {
        Point position;
        Rect bounds;
        float opacity = 1;
        AffineTransform transform;
    };
    [[nodiscard]] Values modelValues() const;
    // The model values with the running animations applied at clock time t.
    [[nodiscard]] Values presentationValues(double t) const;

    // Adds (a copy of the settings is not made: the animation object is kept). A key already in
    // use ends its old animation first, not finished. An empty key gets a unique one.
    void addAnimation(Ref<Animation> animation, std::string key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    [[nodiscard]] Animation* animationForKey(const std::string& key) const;
    [[nodiscard]] std::vector<std::string> animationKeys() const;
    // Whether some animation of the layer has not yet ended.
    [[nodiscard]] bool hasRunningAnimations() const;

    // Composes the view's subtree (model values) into a context, its origin at the bounds' origin.
    void renderInContext(GraphicsContext& ctx) const;

    // --- for the compositor ---
    [[nodiscard]] bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay() { m_needsDisplay = true; }
    // Redraws the bitmap when needed at the given pixels per point; nullptr when the view draws nothing.
    cairo_surface_t* displayedContents(float scale);
    // The running transition and the picture it keeps, or nullptr.
    [[nodiscard]] const Transition* runningTransition() const;
    [[nodiscard]] cairo_surface_t* transitionSnapshot() const { return m_transitionSnapshot; }
    [[nodiscard]] float transitionSnapshotScale() const { return m_snapshotScale; }

    // The view is going away: its animations stop without telling anyone.
    void detach();

private:
    struct Running
    {
        Ref<Animation> animation;
        Ref<Object> endTimer; // a Timer
        bool ended = false;
    };
    void endAnimation(const std::string& key, bool finished);
    void releaseContents();
    void releaseSnapshot();

    View* m_view;
    std::map<std::string, Running> m_animations;
    std::vector<std::string> m_order; // keys in the order added
    std::uint64_t m_nextKey = 0;
    bool m_needsDisplay = true;
    bool m_drawsNothing = false;
    cairo_surface_t* m_contents = nullptr;
    float m_contentsScale = 0;
    cairo_surface_t* m_transitionSnapshot = nullptr;
    float m_snapshotScale = 1;
};

} // namespace platform
