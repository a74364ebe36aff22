#pragma once
// An interval action that animates a float property of its target, named by a key, from one value
// to another. The keys are those of a registry of the float properties nodes have ("rotation",
// "scale", "scaleX", "scaleY", "opacity", "vertexZ", a progress timer's "percentage"); a kind of node can
// register more. An unknown key is refused when the action is made, not at its first step, and a target that
// lacks the property (a node without opacity) is left alone.

#include "engine/core/GXActionInterval.h"

#include <functional>
#include <memory>
#include <string>

class GXActionTween : public GXActionInterval
{
public:
    // Empty for a key that no kind of node has registered.
    static platform::Ref<GXActionTween> actionWithDuration(gxTime d, const std::string& key, float from,
                                                           float to);
    bool initWithDuration(gxTime d, const std::string& key, float from, float to);

    // A copy carries the key and the values.
    [[nodiscard]] platform::Ref<GXAction> copy() const override;
    void startWithTarget(GXNode* target) override;
    // Sets to - (1 - t) x (to - from): exactly to at 1 and from at 0.
    void update(float t) override;
    [[nodiscard]] platform::Ref<GXFiniteTimeAction> reverse() const override;

    [[nodiscard]] const std::string& key() const { return key_; }
    [[nodiscard]] float from() const { return from_; }
    [[nodiscard]] float to() const { return to_; }

    // Sets the value on the node when it has the property; answers whether it did.
    using Setter = std::function<bool(GXNode* node, float value)>;
    // Adds (or replaces) a key. Main thread, at start-up.
    static void registerFloatProperty(const std::string& key, Setter setter);
    [[nodiscard]] static bool isRegisteredFloatProperty(const std::string& key);

protected:
    using GXActionInterval::initWithDuration;
    std::string key_;
    float from_ = 0.f;
    float to_ = 0.f;
    float delta_ = 0.f;
    std::shared_ptr<const Setter> setter_; // kept alive even if the key is registered again
};
