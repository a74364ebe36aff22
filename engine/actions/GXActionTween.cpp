/*
 * Drives a named float property of a node from one value to another, using a table that maps names
 * to setters. Init looks the name up and keeps its setter, start works out the span, and update
 * hands the setter one value per step. The table is shared by all tweens, so a new name must be
 * registered before an action using it is made.
 */
#include "engine/actions/GXActionTween.h"

#include "engine/actions/GXActionNodeChange.h"
#include "engine/base/GXProtocols.h"
#include "engine/core/GXNode.h"
#include "engine/nodes/GXProgressTimer.h"

#include <map>
#include <memory>

using platform::Ref;

namespace
{

using Registry = std::map<std::string, std::shared_ptr<const GXActionTween::Setter>>;

Registry makeRegistry()
{
    Registry r;
    auto add = [&r](const char* key, GXActionTween::Setter s)
    { r[key] = std::make_shared<const GXActionTween::Setter>(std::move(s)); };
    add("rotation", [](GXNode* n, float v) { return n->setRotation(v), true; });
    add("scale", [](GXNode* n, float v) { return n->setScale(v), true; });
    add("scaleX", [](GXNode* n, float v) { return n->setScaleX(v), true; });
    add("scaleY", [](GXNode* n, float v) { return n->setScaleY(v), true; });
    add("vertexZ", [](GXNode* n, float v) { return n->setVertexZ(v), true; });
    // A setter reports whether the node could take the value; here a node without colour support
    // is left as it is.
    add("opacity",
        [](GXNode* n, float v)
        {
            auto* p = dynamic_cast<GXRGBAProtocol*>(n);
            if (p)
                p->setOpacity(gxActionByte(v));
            return p != nullptr;
        });
    add("percentage",
        [](GXNode* n, float v)
        {
            auto* timer = dynamic_cast<GXProgressTimer*>(n);
            if (timer)
                timer->setPercentage(v);
            return timer != nullptr;
        });
    return r;
}

Registry& registry()
{
    static Registry r = makeRegistry();
    return r;
}

} // namespace

void GXActionTween::registerFloatProperty(const std::string& key, Setter setter)
{
    // Replaces an existing key, built-in ones included. Actions already made share the old setter
    // and go on using it.
    registry()[key] = std::make_shared<const Setter>(std::move(setter));
}

bool GXActionTween::isRegisteredFloatProperty(const std::string& key)
{
    return registry().count(key) != 0;
}

Ref<GXActionTween> GXActionTween::actionWithDuration(gxTime d, const std::string& key, float from, float to)
{
    auto a = platform::make<GXActionTween>();
    return a->initWithDuration(d, key, from, to) ? a : nullptr;
}

bool GXActionTween::initWithDuration(gxTime d, const std::string& key, float from, float to)
{
    auto found = registry().find(key);
    // Refusing unknown keys means setter_ is set after a successful init, which update relies on.
    if (found == registry().end() || !GXActionInterval::initWithDuration(d))
        return false;
    key_ = key;
    from_ = from;
    to_ = to;
    setter_ = found->second;
    return true;
}

Ref<GXAction> GXActionTween::copy() const
{
    return actionWithDuration(duration_, key_, from_, to_);
}

void GXActionTween::startWithTarget(GXNode* target)
{
    GXActionInterval::startWithTarget(target);
    delta_ = to_ - from_;
}

// Counting back from to_ makes t = 1 give exactly to_. From 10 to 30, t = 0.25 gives 30 - 0.75 *
// 20 = 15.
void GXActionTween::update(float t)
{
    (*setter_)(target_, to_ - (1.f - t) * delta_);
}

Ref<GXFiniteTimeAction> GXActionTween::reverse() const
{
    return actionWithDuration(duration_, key_, to_, from_);
}
