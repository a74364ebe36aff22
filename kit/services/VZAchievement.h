#pragma once
// An achievement definition with the local player's progress, as the offline store and the
// service's replies describe it, and one entry of the service's answer to an unlock.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class VZSqlQuery;

class VZAchievement : public platform::Object
{
public:
    static constexpr const char* kResourceName = "achievement";
    static constexpr const char* kDiscoveredNotification = "vadozidor_achievement_discovered";

    // Reads an achievement_definitions row (with its unlocked_date column): texts, numbers, the
    // unlock date when above 0, and the stored percentage of the last logged-in user.
    void initWithLocalSQL(const VZSqlQuery& row);

    [[nodiscard]] bool isUnlocked() const noexcept { return percentComplete >= 100; }
    // "yyy-MM-dd HH:mm:ss zzz"; a text of exactly 19 characters has no zone and is read as GMT; an
    // empty or unreadable text clears the date.
    void setUnlockDate(const std::string& text);

    std::string resourceId;
    std::string title;
    std::string description;
    std::uint32_t gamerscore = 0;
    std::string iconUrl;
    bool isSecret = false;
    double percentComplete = 0;
    bool isUnlockedByComparedToUser = false;
    std::string comparedToUserId;
    std::optional<platform::Date> unlockDate;
    std::int32_t position = 0;
    std::string endVersion;
    std::string startVersion;
};

class VZUnlockedAchievement : public platform::Object
{
public:
    static constexpr const char* kResourceName = "unlocked_achievement";

    platform::Ref<VZAchievement> achievement;
    // The service refused the unlock (its "result" was "invalid").
    bool isInvalidResult = false;
    double percentComplete = 0;
};
