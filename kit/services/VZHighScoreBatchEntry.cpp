/*
 * Builds a batch's score entries and writes their fields through a serializer, and fills the
 * separate object that holds an attachment's bytes with its board and score.
 */
#include "kit/services/VZHighScoreBatchEntry.h"

VZHighScoreBatchEntry::VZHighScoreBatchEntry(std::string leaderboardId, std::int64_t score,
                                             std::optional<std::string> displayText,
                                             std::optional<std::string> customData,
                                             std::optional<platform::Data> blob)
    : leaderboardId(std::move(leaderboardId)), displayText(std::move(displayText)),
      customData(std::move(customData)), blob(std::move(blob)), score(score)
{
}

void VZHighScoreBatchEntry::serialize(VZISerializer& serializer) const
{
    serializer.io("leaderboard_id", leaderboardId);
    serializer.io("score", static_cast<long long>(score));
    // An absent text leaves its key out altogether, while a present but empty one is still
    // written.
    if (displayText)
        serializer.io("display_text", *displayText);
    if (customData)
        serializer.io("custom_data", *customData);
    // Only this flag is written, not the bytes; a present blob of zero length still gives true.
    serializer.io("has_blob", blob.has_value());
    if (gameCenterDate)
        serializer.io("gamecenter_timestamp", static_cast<unsigned int>(static_cast<std::uint32_t>(
                                                  gameCenterDate->secondsSince1970)));
}

// Overwrites all three fields and cannot report failure: the result is true even for an empty
// blob.
bool VZPendingBlob::initWithLeaderboardId(std::string leaderboardId, std::int64_t score, platform::Data blob)
{
    m_leaderboardId = std::move(leaderboardId);
    m_score = score;
    m_blob = std::move(blob);
    return true;
}
