/*
 * Feeds finger reports straight into TouchInput and checks what reaches the views. The view under
 * a finger is chosen when the finger begins and stays the receiver until it ends or is cancelled,
 * wherever the finger goes. The views append to one shared log, so its order is the order of
 * delivery across views. begin, move, end and send return whether anything was accepted, and a
 * finger number can be used again once that finger has ended. The scripted touch test stands
 * apart: it parses text and needs no window.
 */
#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace platform;

namespace
{

// One call to one view. The positions are copied during the call because the same Touch object is
// updated by later reports; read afterwards, it would give the newest position for each entry.
struct Delivery
{
    std::string view;
    TouchPhase phase;
    std::vector<Touch*> touches;
    Point location;         // of the first touch, in the receiving view
    Point previousLocation; // same
};

struct RecordingView : View
{
    std::string name;
    std::vector<Delivery>* log = nullptr;
    void record(TouchPhase phase, const TouchSet& touches)
    {
        log->push_back({name, phase, touches, touches.front()->locationInView(this),
                        touches.front()->previousLocationInView(this)});
    }
    void touchesBegan(const TouchSet& t, Event*) override { record(TouchPhase::Began, t); }
    void touchesMoved(const TouchSet& t, Event*) override { record(TouchPhase::Moved, t); }
    void touchesEnded(const TouchSet& t, Event*) override { record(TouchPhase::Ended, t); }
    void touchesCancelled(const TouchSet& t, Event*) override { record(TouchPhase::Cancelled, t); }
};

class TouchDelivery : public testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::windowWithFrame({{0, 0}, {320, 480}});
        back = add("back", {{0, 0}, {320, 240}});
        // Added last, so it lies on top: (150, 150) is inside both frames and hits this view.
        front = add("front", {{100, 100}, {100, 100}}); // overlaps back
        window->makeKeyAndVisible();
    }
    Ref<RecordingView> add(const char* name, Rect frame)
    {
        auto v = make<RecordingView>();
        v->initWithFrame(frame);
        v->name = name;
        // Set before the view joins the window, as record() writes through this pointer on the
        // first touch.
        v->log = &log;
        window->addSubview(v.get());
        return v;
    }
    std::vector<Delivery> log;
    Ref<Window> window;
    Ref<RecordingView> back, front;
    // No window is given here; touches still reach the one that SetUp makes key and visible.
    TouchInput input{nullptr};
};

TEST_F(TouchDelivery, OneTouchObjectFromBeganToEndedStaysWithTheViewItBeganOn)
{
    ASSERT_TRUE(input.begin(7, {150, 150}));
    Touch* touch = input.touchForFinger(7);
    ASSERT_NE(touch, nullptr);
    // TouchInput forgets the touch when it ends, so this reference keeps the object alive for the
    // checks at the bottom.
    Ref<Touch> kept(touch);
    ASSERT_TRUE(input.move(7, {20, 20})); // now over back only
    ASSERT_TRUE(input.move(7, {25, 30}));
    ASSERT_TRUE(input.end(7, {26, 31}));
    EXPECT_EQ(input.touchForFinger(7), nullptr);

    ASSERT_EQ(log.size(), 4u);
    TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended};
    for (std::size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ(log[i].view, "front") << i;
        EXPECT_EQ(log[i].phase, phases[i]) << i;
        ASSERT_EQ(log[i].touches.size(), 1u);
        EXPECT_EQ(log[i].touches[0], touch) << i;
    }
    // front starts at (100, 100), so (150, 150) is (50, 50) inside it. The second move to (25, 30)
    // gives (-75, -70), and the position before it, (20, 20), gives (-80, -80): positions outside
    // the view simply become negative.
    EXPECT_EQ(log[0].location, (Point{50, 50}));
    EXPECT_EQ(log[2].location, (Point{-75, -70}));
    EXPECT_EQ(log[2].previousLocation, (Point{-80, -80}));
    EXPECT_EQ(kept->view(), front.get());
    EXPECT_EQ(kept->phase(), TouchPhase::Ended);
    // Without a view the position is in window coordinates.
    EXPECT_EQ(kept->locationInView(nullptr), (Point{26, 31}));
}

TEST_F(TouchDelivery, HiddenOrDisabledViewsAreSkippedWhenATouchBegins)
{
    front->setHidden(true);
    input.begin(1, {150, 150});
    input.end(1, {150, 150});
    front->setHidden(false);
    front->setUserInteractionEnabled(false);
    input.begin(2, {150, 150});
    input.end(2, {150, 150});
    // Each of the two taps logs a Began and an Ended, both on the view beneath.
    ASSERT_EQ(log.size(), 4u);
    for (auto& d : log)
        EXPECT_EQ(d.view, "back");
}

TEST_F(TouchDelivery, ATouchOnNoViewGoesNowhereButIsStillTracked)
{
    back->removeFromSuperview();
    // (10, 10) is outside front and back is gone, so the window itself would be the last
    // candidate; disabling it leaves no view to hit.
    window->setUserInteractionEnabled(false);
    EXPECT_TRUE(input.begin(1, {10, 10}));
    EXPECT_EQ(input.activeTouchCount(), 1u);
    EXPECT_EQ(input.touchForFinger(1)->view(), nullptr);
    EXPECT_TRUE(input.end(1, {10, 10}));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDelivery, TwoFingersInOneEventAndAStationaryOne)
{
    front->setMultipleTouchEnabled(true);
    // Compares the touches handed to the view with those of the whole event, and notes the phase
    // of each touch that is in the event but not in the set.
    struct EventSpy : RecordingView
    {
        std::vector<std::size_t> allCounts;
        std::vector<TouchPhase> otherPhase;
        void touchesMoved(const TouchSet& t, Event* e) override
        {
            allCounts.push_back(e->allTouches().size());
            for (Touch* x : e->allTouches())
                if (!touchSetContains(t, x))
                    otherPhase.push_back(x->phase());
            RecordingView::touchesMoved(t, e);
        }
    };
    front->removeFromSuperview();
    auto spy = make<EventSpy>();
    spy->initWithFrame({{100, 100}, {100, 100}});
    spy->name = "spy";
    spy->log = &log;
    spy->setMultipleTouchEnabled(true);
    window->addSubview(spy.get());

    // Two reports in one send() arrive as one call with two touches, not as two calls.
    ASSERT_TRUE(input.send({{1, TouchPhase::Began, {110, 110}}, {2, TouchPhase::Began, {120, 120}}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].touches.size(), 2u);
    // Finger 1 is not reported here, yet the event still carries it, marked as stationary.
    ASSERT_TRUE(input.move(2, {130, 130}));
    ASSERT_EQ(spy->allCounts.size(), 1u);
    EXPECT_EQ(spy->allCounts[0], 2u);
    ASSERT_EQ(spy->otherPhase.size(), 1u);
    EXPECT_EQ(spy->otherPhase[0], TouchPhase::Stationary);
    // A "move" to the same place is no move.
    EXPECT_FALSE(input.move(2, {130, 130}));
    ASSERT_TRUE(input.send({{1, TouchPhase::Ended, {110, 110}}, {2, TouchPhase::Ended, {130, 130}}}));
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

TEST_F(TouchDelivery, AViewWithoutMultipleTouchGetsOnlyTheFirstFinger)
{
    input.begin(1, {150, 150});
    input.begin(2, {160, 160});
    // The second finger is tracked but has no view, so the two log entries below are the first
    // finger's Began and Ended.
    EXPECT_EQ(input.touchForFinger(2)->view(), nullptr);
    input.end(2, {160, 160});
    input.end(1, {150, 150});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].touches[0], log[1].touches[0]);
}

TEST_F(TouchDelivery, ReportsThatDoNotFitAreDropped)
{
    EXPECT_FALSE(input.move(3, {1, 1})); // never began
    EXPECT_FALSE(input.end(3, {1, 1}));
    EXPECT_FALSE(input.cancel(3));
    EXPECT_TRUE(input.begin(3, {1, 1}));
    EXPECT_FALSE(input.begin(3, {2, 2})); // already down
    EXPECT_FALSE(input.move(3, {std::nanf(""), 2}));
    // The same finger twice in one event: the first report wins.
    EXPECT_TRUE(input.send({{3, TouchPhase::Moved, {5, 5}}, {3, TouchPhase::Ended, {6, 6}}}));
    // The finger is still down because its Ended report was dropped; the log holds one Began and
    // one Moved.
    EXPECT_EQ(input.touchForFinger(3)->phase(), TouchPhase::Moved);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchDelivery, CancelAllEndsEveryFingerAsCancelled)
{
    // Without this the second finger would get no view and the cancel would carry one touch
    // instead of two.
    back->setMultipleTouchEnabled(true);
    input.begin(1, {10, 10});
    input.begin(2, {20, 20});
    input.cancelAll();
    EXPECT_EQ(input.activeTouchCount(), 0u);
    // Two separate begins, then a single cancel call for both fingers.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].phase, TouchPhase::Cancelled);
    EXPECT_EQ(log[2].touches.size(), 2u);
}

TEST_F(TouchDelivery, QuickTapsAtOnePlaceCountUp)
{
    struct Tap
    {
        double time;
        Point at;
        unsigned expected;
    };
    // Both time and distance count. (52, 51) is about 2.2 points from the first tap, so the count
    // goes on. The tap at 11.0 begins 0.55 seconds after the last one ended, so it starts again at
    // 1. The tap at 11.1 is quick enough but 40 points away on each axis, so it is a first tap
    // too.
    const Tap taps[] = {{10.0, {50, 50}, 1},
                        {10.2, {52, 51}, 2},
                        {10.4, {50, 50}, 3},
                        {11.0, {50, 50}, 1},
                        {11.1, {90, 90}, 1}};
    for (const Tap& t : taps)
    {
        // The time is passed in, so the result does not depend on how fast the test runs.
        input.send({{1, TouchPhase::Began, t.at}}, t.time);
        EXPECT_EQ(input.touchForFinger(1)->tapCount(), t.expected) << t.time;
        input.send({{1, TouchPhase::Ended, t.at}}, t.time + 0.05);
    }
}

TEST(ScriptedTouch, ParsesTapsDragsAndFrames)
{
    struct Case
    {
        const char* text;
        bool ok;
        Point from, to;
        bool drag;
        int frame;
    };
    // A tap is "x,y" and a drag "x,y>x,y", each with an optional frame that must be a whole number
    // and not negative. Without a frame it is 0, and for a tap both points are the same. "1,2,3,4"
    // fails because one number at most may follow the point.
    const Case cases[] = {
        {"10,20", true, {10, 20}, {10, 20}, false, 0},
        {"10.5,20,7", true, {10.5f, 20}, {10.5f, 20}, false, 7},
        {"1,2>3,4", true, {1, 2}, {3, 4}, true, 0},
        {"1,2>3,4,12", true, {1, 2}, {3, 4}, true, 12},
        {"", false, {}, {}, false, 0},
        {"10", false, {}, {}, false, 0},
        {"10,", false, {}, {}, false, 0},
        {"a,b", false, {}, {}, false, 0},
        {"1,2,-1", false, {}, {}, false, 0},
        {"1,2,1.5", false, {}, {}, false, 0},
        {"1,2,3,4", false, {}, {}, false, 0},
        {"inf,2", false, {}, {}, false, 0},
        {"nan,2", false, {}, {}, false, 0},
        {"1,2>", false, {}, {}, false, 0},
    };
    for (const Case& c : cases)
    {
        auto t = parseScriptedTouch(c.text);
        // Past this check an empty result is an expected refusal, so the remaining columns of the
        // failing rows are not read.
        ASSERT_EQ(t.has_value(), c.ok) << c.text;
        if (!t)
            continue;
        EXPECT_EQ(t->from, c.from) << c.text;
        EXPECT_EQ(t->to, c.to) << c.text;
        EXPECT_EQ(t->drag, c.drag) << c.text;
        EXPECT_EQ(t->frame, c.frame) << c.text;
    }
}

} // namespace
