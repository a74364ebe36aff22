/*
 * Fills leaderboard definitions and aggregate links from two kinds of source. A row of the
 * leaderboards table is read column by column, while a reply or file element arrives as texts,
 * which the field maps route by element name to the setters. Both routes end in the same members,
 * so a definition reads alike wherever it came from.
 */
#include "kit/services/VZLeaderboardSync.h"

#include "kit/kernel/VZSqlQuery.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumericText.h"

// Score, reach date, display text and custom data have no column in the table, so they keep the
// values they had before the call. The result is true whatever the row holds, so it says nothing
// about absent columns.
bool VZLeaderboard_Sync::initWithLocalSQL(const VZSqlQuery& row)
{
    setResourceId(row.getText("id"));
    m_name = row.getText("name");
    m_active = row.getBool("active");
    m_allowPostingLowerScores = row.getBool("allow_posting_lower_scores");
    m_descendingSortOrder = row.getBool("descending_sort_order");
    m_isAggregate = row.getBool("is_aggregate");
    m_endVersion = row.getText("end_version");
    m_startVersion = row.getText("start_version");
    m_visible = row.getBool("visible");
    return true;
}

void VZLeaderboard_Sync::setActive(const std::string& text)
{
    m_active = platform::boolValue(text);
}

void VZLeaderboard_Sync::setAllowPostingLowerScores(const std::string& text)
{
    m_allowPostingLowerScores = platform::boolValue(text);
}

void VZLeaderboard_Sync::setDescendingSortOrder(const std::string& text)
{
    m_descendingSortOrder = platform::boolValue(text);
}

void VZLeaderboard_Sync::setIsAggregate(const std::string& text)
{
    m_isAggregate = platform::boolValue(text);
}

void VZLeaderboard_Sync::setVisible(const std::string& text)
{
    m_visible = platform::boolValue(text);
}

void VZLeaderboard_Sync::setReachedAt(const std::string& text)
{
    platform::DateFormatter formatter;
    formatter.setDateFormat("yyy-MM-dd HH:mm:ss zzz");
    // A zoneless text counts 10 characters of date, 1 space and 8 of time, 19 in all; the added
    // zone gives the zzz part of the format something to match. Texts of other lengths are parsed
    // unchanged.
    m_reachedAt = formatter.dateFromString(text.size() == 19 ? text + " GMT" : text);
}

void VZLeaderboard_Sync::setScore(const std::string& text)
{
    m_score = platform::integerValue(text);
}

// Flags, score and date are bound to the setters that take text, not to the typed ones, because
// conversion happens there.
void VZLeaderboard_Sync::describeFields(VZResourceDataMap& m)
{
    m.addField("name", &VZLeaderboard_Sync::setName);
    m.addField("active", &VZLeaderboard_Sync::setActive);
    m.addField("allow_posting_lower_scores", &VZLeaderboard_Sync::setAllowPostingLowerScores);
    m.addField("descending_sort_order", &VZLeaderboard_Sync::setDescendingSortOrder);
    m.addField("is_aggregate", &VZLeaderboard_Sync::setIsAggregate);
    m.addField("reached_at", &VZLeaderboard_Sync::setReachedAt);
    m.addField("score", &VZLeaderboard_Sync::setScore);
    m.addField("end_version", &VZLeaderboard_Sync::setEndVersion);
    m.addField("start_version", &VZLeaderboard_Sync::setStartVersion);
    m.addField("visible", &VZLeaderboard_Sync::setVisible);
    m.addField("display_text", &VZLeaderboard_Sync::setDisplayText);
    m.addField("custom_data", &VZLeaderboard_Sync::setCustomData);
}

void VZLeaderboardAggregation::describeFields(VZResourceDataMap& m)
{
    m.addField("aggregate_leaderboard_id", &VZLeaderboardAggregation::setAggregateLeaderboardId);
    m.addField("leaderboard_pushing_changes_id", &VZLeaderboardAggregation::setLeaderboardPushingChangesId);
}
