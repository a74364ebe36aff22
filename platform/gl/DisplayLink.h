#pragma once
// The display link: calls its target once every frameInterval screen refreshes (60 refreshes a
// second) on the run loops and in the modes it was added to, until invalidated.
//
// How refreshes come depends on the process's pacing:
// - Timed (the default): refreshes follow the process clock. With the real clock that is real time
//   (a window); under a VirtualClock a link fires as the test advances the clock and runs the loop.
// - Manual: refreshes happen only when DisplayLink::refresh() is called: the headless host calls it
//   once per pass of its loop (frames as fast as they can be made), tests call it to step by hand.
//
// A link added to a run loop is kept alive by that run loop until invalidate() (and it keeps its
// target alive when the target is a platform::Object).

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform
{

class DisplayLink : public Object
{
public:
    using Callback = std::function<void(DisplayLink&)>;

    enum class Pacing
    {
        Timed,
        Manual
    };

    // The refreshes per second of the screen.
    static constexpr double kRefreshRate = 60.0;

    // A link that calls fire(link) at each of its frames. It does nothing until added to a run loop.
    static Ref<DisplayLink> displayLink(Callback fire);
    // A link that calls (target->*method)(link); keeps target alive when it is an Object.
    template <class T, class M>
    static Ref<DisplayLink> displayLink(T* target, void (M::*method)(DisplayLink*))
    {
        Ref<Object> keep;
        if constexpr (std::is_base_of_v<Object, T>)
            keep = Ref<Object>(target);
        return displayLink([target, method, keep](DisplayLink& link)
                           { (static_cast<M*>(target)->*method)(&link); });
    }

    explicit DisplayLink(Callback fire);
    ~DisplayLink() override;
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Refreshes between two calls. Values below 1 are ignored (the interval stays as it was).
    [[nodiscard]] int frameInterval() const;
    void setFrameInterval(int interval);

    // Starts firing on runLoop in mode (several loops and modes may be added). Ignored after invalidate().
    void addToRunLoop(RunLoop& runLoop, std::string_view mode = kDefaultRunLoopMode);
    void removeFromRunLoop(RunLoop& runLoop, std::string_view mode = kDefaultRunLoopMode);
    // Stops for good: removed from every run loop, callback (and target) released. Idempotent.
    void invalidate();
    [[nodiscard]] bool isValid() const;

    // A paused link keeps its place on its run loops but does not fire.
    [[nodiscard]] bool isPaused() const;
    void setPaused(bool paused);

    // Clock time (Clock::now()) of the frame last fired, 0 before the first.
    [[nodiscard]] double timestamp() const;
    // Seconds between two screen refreshes (1/60).
    [[nodiscard]] double duration() const { return 1.0 / kRefreshRate; }

    // Process-wide pacing of every link (see above). Set it before adding links.
    static void setPacing(Pacing pacing);
    [[nodiscard]] static Pacing pacing();
    // Manual pacing: one screen refresh. Every valid, unpaused link whose interval is due fires: at
    // once when it was added to the calling thread's run loop, else posted to its run loop. Returns
    // how many links fired at once. Does nothing under timed pacing.
    static int refresh();

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace platform
