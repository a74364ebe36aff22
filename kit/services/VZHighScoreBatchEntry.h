#pragma once
// One score of a batch submission, as the batch POST writes it, and a score attachment waiting for
// the server to ask for it.

#include "kit/kernel/VZSerializer.h"
#include "kit/kernel/VZSmartObject.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class VZHighScoreBatchEntry : public VZSmartObject
{
public:
    VZHighScoreBatchEntry() = default;
    VZHighScoreBatchEntry(std::string leaderboardId, std::int64_t score,
                          std::optional<std::string> displayText, std::optional<std::string> customData,
                          std::optional<platform::Data> blob);

    // In order: "leaderboard_id", "score", "display_text" and "custom_data" when present, "has_blob",
    // and "gamecenter_timestamp" (whole seconds since 1970) when Game Center accepted the score.
    void serialize(VZISerializer& serializer) const;

    std::string leaderboardId;
    std::optional<std::string> displayText;
    std::optional<std::string> customData;
    std::optional<platform::Data> blob;
    std::optional<platform::Date> gameCenterDate;
    std::int64_t score = 0;
};

class VZPendingBlob : public platform::Object
{
public:
    [[nodiscard]] bool initWithLeaderboardId(std::string leaderboardId, std::int64_t score,
                                             platform::Data blob);

    [[nodiscard]] const std::string& leaderboardId() const noexcept { return m_leaderboardId; }
    [[nodiscard]] std::int64_t score() const noexcept { return m_score; }
    [[nodiscard]] const platform::Data& blob() const noexcept { return m_blob; }

private:
    std::string m_leaderboardId;
    std::int64_t m_score = 0;
    platform::Data m_blob;
};
