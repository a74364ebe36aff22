#pragma once
// What the notices read of an achievement and of a received challenge (the kit's resources
// answer these).

#include "platform/foundation/Object.h"

#include <string>

namespace vz::ui
{

class AchievementFacts
{
public:
    virtual ~AchievementFacts() = default;
    [[nodiscard]] virtual std::string title() const = 0;
    [[nodiscard]] virtual int gamerscore() const = 0;
    [[nodiscard]] virtual std::string resourceId() const = 0;
    [[nodiscard]] virtual std::string iconUrl() const = 0;
};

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

// What the notices read of a notification pushed by the server (the kit's server-notification
// resource). Empty texts stand for absent fields.
class ServerNoticeFacts
{
public:
    virtual ~ServerNoticeFacts() = default;
    [[nodiscard]] virtual std::string text() const = 0;
    [[nodiscard]] virtual std::string detail() const = 0;
    [[nodiscard]] virtual std::string score() const = 0;
    [[nodiscard]] virtual std::string backgroundDefaultImage() const = 0;
    [[nodiscard]] virtual std::string backgroundImage() const = 0;
    [[nodiscard]] virtual std::string statusDefaultImage() const = 0;
    [[nodiscard]] virtual std::string statusImage() const = 0;
    [[nodiscard]] virtual std::string iconDefaultImage() const = 0;
    [[nodiscard]] virtual std::string iconImage() const = 0;
};

} // namespace vz::ui
