#pragma once
// What the notices read of a received challenge (the kit's challenge-to-user resource answers
// this; the achievement and server notices read their resources directly).

#include "platform/foundation/Object.h"

#include <string>

namespace vz::ui
{

// What the notices read of a received challenge (the kit's challenge-to-user resource).
class ChallengeFacts
{
public:
    virtual ~ChallengeFacts() = default;
    // The challenging player (a resource that answers PlayerFacts).
    [[nodiscard]] virtual platform::Ref<platform::Object> challenger() const = 0;
    [[nodiscard]] virtual std::string challengerName() const = 0;
    // The challenge definition's icon URL; empty for none.
    [[nodiscard]] virtual std::string definitionIconUrl() const = 0;
};

} // namespace vz::ui
