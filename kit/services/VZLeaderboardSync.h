#pragma once
// Leaderboard definitions and aggregate links as the offline store keeps them, read from the
// bootstrap reply and the offline configuration file through their data maps.

#include "kit/core/VZResource.h"
#include "kit/services/VZResourceDeclaration.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class VZSqlQuery;

class VZLeaderboard_Sync : public vz::ResourceDeclaration<VZLeaderboard_Sync, "VZLeaderboard_Sync">
{
public:
    static constexpr const char* kResourceName = "leaderboard";
    static constexpr const char* kDiscoveredNotification = "vadozidor_leaderboard_discovered";
    // Every field under its element name, read only.
    static void describeFields(VZResourceDataMap& m);

    // Reads a leaderboards row: id (as the resource id), name, the flags and both versions.
    [[nodiscard]] bool initWithLocalSQL(const VZSqlQuery& row);
    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    [[nodiscard]] bool active() const noexcept { return m_active; }
    [[nodiscard]] bool allowPostingLowerScores() const noexcept { return m_allowPostingLowerScores; }
    [[nodiscard]] bool descendingSortOrder() const noexcept { return m_descendingSortOrder; }
    [[nodiscard]] bool isAggregate() const noexcept { return m_isAggregate; }
    [[nodiscard]] bool visible() const noexcept { return m_visible; }
    // Flag setters take text and keep its boolean value.
    void setActive(const std::string& text);
    void setAllowPostingLowerScores(const std::string& text);
    void setDescendingSortOrder(const std::string& text);
    void setIsAggregate(const std::string& text);
    void setVisible(const std::string& text);

    // When the current user reached `score`.
    [[nodiscard]] const std::optional<platform::Date>& reachedAt() const noexcept { return m_reachedAt; }
    // "yyy-MM-dd HH:mm:ss zzz"; a text of exactly 19 characters has no zone and is read as GMT. An
    // unreadable text leaves none.
    void setReachedAt(const std::string& text);
    void setReachedAtDate(std::optional<platform::Date> date) { m_reachedAt = date; }

    // The current user's best on the server.
    [[nodiscard]] std::int64_t score() const noexcept { return m_score; }
    void setScore(const std::string& text);
    void setScoreValue(std::int64_t score) { m_score = score; }

    [[nodiscard]] const std::string& endVersion() const noexcept { return m_endVersion; }
    void setEndVersion(std::string v) { m_endVersion = std::move(v); }
    [[nodiscard]] const std::string& startVersion() const noexcept { return m_startVersion; }
    void setStartVersion(std::string v) { m_startVersion = std::move(v); }
    [[nodiscard]] const std::string& displayText() const noexcept { return m_displayText; }
    void setDisplayText(std::string v) { m_displayText = std::move(v); }
    [[nodiscard]] const std::string& customData() const noexcept { return m_customData; }
    void setCustomData(std::string v) { m_customData = std::move(v); }

private:
    std::string m_name;
    bool m_active = false;
    bool m_allowPostingLowerScores = false;
    bool m_descendingSortOrder = false;
    bool m_isAggregate = false;
    bool m_visible = false;
    std::optional<platform::Date> m_reachedAt;
    std::int64_t m_score = 0;
    std::string m_endVersion;
    std::string m_startVersion;
    std::string m_displayText;
    std::string m_customData;
};

// Scores of the board leaderboardPushingChangesId are added into aggregateLeaderboardId.
class VZLeaderboardAggregation
    : public vz::ResourceDeclaration<VZLeaderboardAggregation, "VZLeaderboardAggregation">
{
public:
    static constexpr const char* kResourceName = "leaderboard_aggregation";
    static constexpr const char* kDiscoveredNotification = "vadozidor_leaderboard_aggregations_discovered";
    // "aggregate_leaderboard_id", "leaderboard_pushing_changes_id".
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& aggregateLeaderboardId() const noexcept
    {
        return m_aggregateLeaderboardId;
    }
    void setAggregateLeaderboardId(std::string id) { m_aggregateLeaderboardId = std::move(id); }
    [[nodiscard]] const std::string& leaderboardPushingChangesId() const noexcept
    {
        return m_leaderboardPushingChangesId;
    }
    void setLeaderboardPushingChangesId(std::string id) { m_leaderboardPushingChangesId = std::move(id); }

private:
    std::string m_aggregateLeaderboardId;
    std::string m_leaderboardPushingChangesId;
};
