#pragma once
// The game's side of the score, achievement and challenge pages. The facade holds the game's brag,
// challenge and kit delegates as opaque objects; a delegate that also derives from one of these
// classes answers the calls below. Every call is optional: respondsTo() says which the game
// implements (default: none). Main thread.
//
// Untrusted input: a score's attachment and a challenge's data were written by other players and
// fetched from addresses the service chose. They reach the game only when at most
// vz::compete::kMaxUntrustedDataLength bytes long; the game must still parse them defensively (check
// every length, count and offset it reads) and never run or load them as code.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>

class VZHighScore;
class VZLeaderboard;
class VZAchievement;
class VZChallengeToUser;

// Texts of a post about a result: both stay empty unless the game fills them in.
struct VZBragTexts
{
    std::optional<std::string> prepopulatedText;
    std::optional<std::string> originalMessage;
};

class VZBragCalls
{
public:
    enum class Selector
    {
        bragAboutHighScore,
        bragAboutAchievement,
        bragAboutAllAchievements,
    };
    virtual ~VZBragCalls() = default;
    [[nodiscard]] virtual bool respondsTo(Selector) const { return false; }
    virtual void bragAboutHighScore(const VZHighScore& score, const VZLeaderboard& leaderboard,
                                    VZBragTexts& texts)
    {
    }
    virtual void bragAboutAchievement(const VZAchievement& achievement, VZBragTexts& texts) {}
    virtual void bragAboutAllAchievements(int total, int unlocked, VZBragTexts& texts) {}
};

// The kit delegate's optional hand-over of a downloaded score attachment (untrusted, see above).
class VZBlobCalls
{
public:
    virtual ~VZBlobCalls() = default;
    [[nodiscard]] virtual bool respondsToUserDownloadedBlob() const { return false; }
    virtual void userDownloadedBlob(const platform::Data& blob, VZHighScore& score) {}
};

class VZChallengeCalls
{
public:
    enum class Selector
    {
        userLaunchedChallenge,
        userRestartedChallenge,
        userSentChallenges,
        sendChallengeScreenClosed,
        completedChallengeScreenClosed,
        userRestartedCreateChallenge,
    };
    virtual ~VZChallengeCalls() = default;
    [[nodiscard]] virtual bool respondsTo(Selector) const { return false; }
    // The challenge data is untrusted (see above); nullopt when the challenge carries none.
    virtual void userLaunchedChallenge(VZChallengeToUser& challenge,
                                       const std::optional<platform::Data>& data)
    {
    }
    virtual void userRestartedChallenge() {}
    virtual void userSentChallenges() {}
    virtual void sendChallengeScreenClosed() {}
    virtual void completedChallengeScreenClosed() {}
    virtual void userRestartedCreateChallenge() {}
};
