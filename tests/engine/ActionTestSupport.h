#pragma once
// Pieces shared by the action tests: probe actions that record what they are sent into one event
// list, and a fixture that starts and ends with fresh engine singletons, the action manager included.

#include "EngineTestSupport.h"

#include "engine/actions/GXActionInstant.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXActionManager.h"
#include "engine/core/GXNode.h"

#include "platform/foundation/Log.h"

#include <functional>
#include <string>
#include <vector>

namespace actiontest
{

using platform::Ref;

using Events = std::vector<std::string>;

// "0.25" for 0.25f, "1" for 1.f: short enough to compare event lists by eye.
inline std::string num(float v)
{
    return platform::format("%g", static_cast<double>(v));
}

// An interval action that records start, update (with its progress) and stop; its reverse is a probe
// named with a trailing "'". It moves its target's x to 100 × progress when asked to.
class Probe : public GXActionInterval
{
public:
    static Ref<Probe> make(float d, std::string name, Events* events, bool moves = false)
    {
        auto p = platform::make<Probe>();
        p->initWithDuration(d);
        p->name = std::move(name);
        p->events = events;
        p->moves = moves;
        return p;
    }
    void startWithTarget(GXNode* t) override
    {
        GXActionInterval::startWithTarget(t);
        ++starts;
        record("start");
    }
    void update(float t) override
    {
        updates.push_back(t);
        record("update " + num(t));
        if (moves && target_)
            target_->setPosition(CGPointMake(100.f * t, target_->position().y));
    }
    void stop() override
    {
        ++stops;
        record("stop");
        GXActionInterval::stop();
    }
    [[nodiscard]] Ref<GXAction> copy() const override { return make(duration_, name, events, moves); }
    [[nodiscard]] Ref<GXFiniteTimeAction> reverse() const override
    {
        return make(duration_, name + "'", events, moves);
    }

    std::string name;
    Events* events = nullptr;
    bool moves = false;
    int starts = 0;
    int stops = 0;
    std::vector<float> updates;

private:
    void record(const std::string& what)
    {
        if (events)
            events->push_back(name + " " + what);
    }
};

// An instant action that records its start and stop.
class InstantProbe : public GXActionInstant
{
public:
    static Ref<InstantProbe> make(std::string name, Events* events)
    {
        auto p = platform::make<InstantProbe>();
        p->init();
        p->name = std::move(name);
        p->events = events;
        return p;
    }
    void startWithTarget(GXNode* t) override
    {
        GXActionInstant::startWithTarget(t);
        if (events)
            events->push_back(name + " start");
    }
    void stop() override
    {
        if (events)
            events->push_back(name + " stop");
        GXActionInstant::stop();
    }
    [[nodiscard]] Ref<GXAction> copy() const override { return make(name, events); }
    [[nodiscard]] Ref<GXFiniteTimeAction> reverse() const override { return make(name + "'", events); }

    std::string name;
    Events* events = nullptr;
};

// Starts the action on the target, then steps it with dt for the given number of frames, as the
// action manager would (stopping once it is done). Answers the number of frames stepped.
inline int drive(GXAction* action, GXNode* target, float dt, int maxFrames)
{
    action->startWithTarget(target);
    for (int frame = 1; frame <= maxFrames; ++frame)
    {
        action->step(dt);
        if (action->isDone())
        {
            action->stop();
            return frame;
        }
    }
    return maxFrames;
}

class ActionTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        enginetest::EngineTest::SetUp();
        GXActionManager::purgeSharedManager();
        node = GXNode::node();
    }
    void TearDown() override
    {
        node.reset();
        GXActionManager::purgeSharedManager();
        enginetest::EngineTest::TearDown();
    }

    Ref<GXNode> node;
    Events events;
};

} // namespace actiontest
