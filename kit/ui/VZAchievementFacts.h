#pragma once
// What the notices read of an achievement (the kit's achievement resource answers these).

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

} // namespace vz::ui
