#pragma once
// The challenge resources: a challenge as sent (VZChallenge), its game-defined kind
// (VZChallengeDefinition), the challenge as one player received it with that player's result
// (VZChallengeToUser), and a player's win, loss and tie counts per kind (VZChallengeDefinitionStats).
// The first three are also the game's public classes, each reporting to one delegate set on its
// class; clearing a class's delegate drops the class's request handles.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/services/VZResourceDeclaration.h"

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{
class PlatformImage;
}

class VZChallenge;
class VZChallengeDefinition;
class VZChallengeToUser;

class VZChallengeClassDelegate
{
public:
    virtual ~VZChallengeClassDelegate() = default;
    virtual void didDownloadChallengeData(const platform::Data& /*data*/, VZChallenge* /*challenge*/) {}
    virtual void didFailDownloadChallengeData(VZChallenge* /*challenge*/) {}
    virtual void didSendChallenge(VZChallenge* /*challenge*/) {}
    virtual void didFailSendChallenge(VZChallenge* /*challenge*/) {}
};

class VZChallengeToUserDelegate
{
public:
    virtual ~VZChallengeToUserDelegate() = default;
    virtual void didRejectChallenge(VZChallengeToUser* /*record*/) {}
    virtual void didFailRejectChallenge(VZChallengeToUser* /*record*/) {}
    virtual void didCompleteChallenge(VZChallengeToUser* /*record*/) {}
    virtual void didFailCompleteChallenge(VZChallengeToUser* /*record*/) {}
};

class VZChallengeDefinitionDelegate
{
public:
    virtual ~VZChallengeDefinitionDelegate() = default;
    virtual void didDownloadChallengeDefinition(VZChallengeDefinition* /*definition*/) {}
    virtual void didFailDownloadChallengeDefinition() {}
    virtual void didDownloadAllChallengeDefinitions(const std::vector<platform::Ref<VZChallengeDefinition>>&)
    {
    }
    virtual void didFailDownloadChallengeDefinitions() {}
    virtual void didGetIcon(platform::PlatformImage& /*icon*/, VZChallengeDefinition* /*definition*/) {}
    virtual void getFailGetIconVZChallengeDefinition(VZChallengeDefinition* /*definition*/) {}
};

class VZChallengeDefinition : public vz::ResourceDeclaration<VZChallengeDefinition, "VZChallengeDefinition">,
                              public VZCallbackable
{
public:
    static constexpr const char* kResourceName = "challenge_definition";
    static constexpr const char* kDiscoveredNotification = "vadozidor_challenge_definition_discovered";
    static constexpr const char* kModule = "VZChallengeDefinition";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& title() const noexcept { return m_title; }
    void setTitle(const std::string& v) { m_title = v; }
    [[nodiscard]] const std::string& clientApplicationId() const noexcept { return m_clientApplicationId; }
    void setClientApplicationId(const std::string& v) { m_clientApplicationId = v; }
    [[nodiscard]] const std::string& iconUrl() const noexcept { return m_iconUrl; }
    void setIconUrl(const std::string& v) { m_iconUrl = v; }
    [[nodiscard]] bool multiAttempt() const noexcept { return m_multiAttempt; }
    void setMultiAttempt(bool v) { m_multiAttempt = v; }
    void setMultiAttemptFromString(const std::string& v);
    // "0" or "1".
    [[nodiscard]] std::string getMultiAttemptAsString() const;

    // Not retained.
    static void setDelegate(VZChallengeDefinitionDelegate* delegate);
    static platform::Ref<VZRequestHandle> downloadChallengeDefinitionWithId(const std::string& id);
    static platform::Ref<VZRequestHandle> downloadAllChallengeDefinitions();
    // The icon, through the facade's image loader (see VZPictureDownload.h): from the image cache
    // during the call (no handle), else downloaded, kept in the cache under its URL and given to the
    // delegate; anything that is not a picture of at most 1024 pixels a side fails. The download's
    // handle is registered for the module.
    platform::Ref<VZRequestHandle> getIcon();

    bool canReceiveCallbacksNow() override { return true; }
    void _downloadSuccess(platform::Object* page);
    void _downloadFailure(platform::Object*);
    void _downloadAllSuccess(platform::Object* page);
    void _downloadAllFailure(platform::Object*);

private:
    vz::ImageDownloadHolders m_imageDownload;
    std::string m_title;
    std::string m_clientApplicationId;
    std::string m_iconUrl;
    bool m_multiAttempt = false;
};

class VZChallenge : public vz::ResourceDeclaration<VZChallenge, "VZChallenge">, public VZCallbackable
{
public:
    static constexpr const char* kResourceName = "challenge";
    static constexpr const char* kDiscoveredNotification = "vadozidor_challenge_discovered";
    static constexpr const char* kModule = "VZChallenge";
    static constexpr const char* kEmptyBlobUrl = "/empty.blob";
    static void describeFields(VZResourceDataMap& m);

    // A new challenge to send.
    [[nodiscard]] bool initWithDefinition(platform::Ref<VZChallengeDefinition> definition,
                                          const std::string& challengeDescription,
                                          std::optional<platform::Data> challengeData);

    [[nodiscard]] const platform::Ref<VZChallengeDefinition>& challengeDefinition() const noexcept
    {
        return m_definition;
    }
    void setChallengeDefinition(platform::Ref<VZChallengeDefinition> d) { m_definition = std::move(d); }
    [[nodiscard]] const platform::Ref<VZUser>& challenger() const noexcept { return m_challenger; }
    void setChallenger(platform::Ref<VZUser> u) { m_challenger = std::move(u); }
    [[nodiscard]] const std::string& challengeDescription() const noexcept { return m_description; }
    void setChallengeDescription(const std::string& v) { m_description = v; }
    [[nodiscard]] const std::string& userMessage() const noexcept { return m_userMessage; }
    void setUserMessage(const std::string& v) { m_userMessage = v; }
    [[nodiscard]] const std::string& challengeDataUrl() const noexcept { return m_dataUrl; }
    void setChallengeDataUrl(const std::string& v) { m_dataUrl = v; }
    [[nodiscard]] const std::string& hiddenText() const noexcept { return m_hiddenText; }
    void setHiddenText(const std::string& v) { m_hiddenText = v; }
    [[nodiscard]] const std::optional<platform::Data>& challengeData() const noexcept { return m_data; }

    // The data URL is set, not empty and not "/empty.blob".
    [[nodiscard]] bool usesChallengeData() const;

    static void setDelegate(VZChallengeClassDelegate* delegate);
    // Nothing without a data URL.
    platform::Ref<VZRequestHandle> downloadChallengeData();
    // The challenge sends its own fields; the answered challenge's id goes along when given.
    platform::Ref<VZRequestHandle> sendChallenge(const std::vector<std::string>& toUsers,
                                                 const platform::Ref<VZChallenge>& inResponseToChallenge);
    // Opens the send page with the definition's id, the description and the data.
    void displayAndSendChallenge();

    bool canReceiveCallbacksNow() override { return true; }
    void _downloadChallengeDataSuccess(platform::Object* data);
    void _downloadChallengeDataFailure(platform::Object*);
    void _sendChallengeSuccess(platform::Object*);
    void _sendChallengeFailure(platform::Object*);

private:
    platform::Ref<VZChallengeDefinition> m_definition;
    platform::Ref<VZUser> m_challenger;
    std::string m_description;
    std::string m_userMessage;
    std::string m_dataUrl;
    std::string m_hiddenText;
    std::optional<platform::Data> m_data;
};

class VZChallengeToUser : public vz::ResourceDeclaration<VZChallengeToUser, "VZChallengeToUser">,
                          public VZCallbackable
{
public:
    static constexpr const char* kResourceName = "challenges_user";
    static constexpr const char* kDiscoveredNotification = "vadozidor_challenge_to_user_discovered";
    static constexpr const char* kModule = "VZChallengeToUser";
    enum Result : std::int32_t
    {
        kResultNone = 0,
        kResultWin = 1,
        kResultLose = 2,
        kResultTie = 3
    };
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const platform::Ref<VZChallenge>& challenge() const noexcept { return m_challenge; }
    void setChallenge(platform::Ref<VZChallenge> c) { m_challenge = std::move(c); }
    [[nodiscard]] const platform::Ref<VZUser>& recipient() const noexcept { return m_recipient; }
    void setRecipient(platform::Ref<VZUser> u) { m_recipient = std::move(u); }
    [[nodiscard]] std::int32_t result() const noexcept { return m_result; }
    void setResult(std::int32_t r) { m_result = r; }
    [[nodiscard]] const std::string& resultDescription() const noexcept { return m_resultDescription; }
    void setResultDescription(const std::string& v) { m_resultDescription = v; }
    [[nodiscard]] std::uint32_t attempts() const noexcept { return m_attempts; }
    [[nodiscard]] bool isCompleted() const noexcept { return m_isCompleted; }
    void setIsCompleted(bool v) { m_isCompleted = v; }
    [[nodiscard]] bool hasBeenViewed() const noexcept { return m_hasBeenViewed; }
    [[nodiscard]] bool hasDecrementedChallengeCount() const noexcept { return m_hasDecremented; }
    void setHasDecrementedChallengeCount(bool v) { m_hasDecremented = v; }

    // The data map's readers and writers.
    [[nodiscard]] std::string getResultAsString() const;
    [[nodiscard]] std::string getNumAttemptsAsString() const;
    [[nodiscard]] std::string getHasBeenViewedAsString() const;
    [[nodiscard]] std::string getIsCompletedAsString() const;
    // "win", "lose", "tie"; any other text leaves the result as it was.
    void setResultFromString(const std::string& v);
    void setNumAttempts(const std::string& v);
    void setHasBeenViewed(const std::string& v);
    void setIsCompletedFromString(const std::string& v);

    // The description with a "%@" replaced by "You" (the local player's record) or the
    // recipient's name; a description without it unchanged. Only the placeholder is replaced:
    // the text is never used as a format.
    [[nodiscard]] std::string formattedResultDescription() const;
    [[nodiscard]] static std::optional<std::string> getChallengeResultIconName(std::int32_t result);

    static void setDelegate(VZChallengeToUserDelegate* delegate);
    platform::Ref<VZRequestHandle> reject();
    // 0 does nothing.
    platform::Ref<VZRequestHandle> completeWithResult(std::int32_t result);
    // Opens the result screen with the data and the re-challenge text; nothing before a result.
    void displayCompletionWithData(const std::optional<platform::Data>& resultData,
                                   const std::string& reChallengeDescription);
    bool writeToFile(const std::string& path) const;
    [[nodiscard]] static platform::Ref<VZChallengeToUser> readFromFile(const std::string& path);

    bool canReceiveCallbacksNow() override { return true; }
    void _rejectSuccess(platform::Object*);
    void _rejectFailure(platform::Object*);
    void _completeSuccess(platform::Object*);
    void _completeFailure(platform::Object*);

private:
    platform::Ref<VZChallenge> m_challenge;
    platform::Ref<VZUser> m_recipient;
    std::int32_t m_result = kResultNone;
    std::string m_resultDescription;
    std::uint32_t m_attempts = 0;
    bool m_isCompleted = false;
    bool m_hasBeenViewed = false;
    bool m_hasDecremented = false;
};

class VZChallengeDefinitionStats
    : public vz::ResourceDeclaration<VZChallengeDefinitionStats, "VZChallengeDefinitionStats">
{
public:
    static constexpr const char* kResourceName = "challenge_definition_stats";
    static constexpr const char* kDiscoveredNotification = "vadozidor_challenge_definition_stats_discovered";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const platform::Ref<VZChallengeDefinition>& challengeDefinition() const noexcept
    {
        return m_definition;
    }
    [[nodiscard]] std::int32_t localUsersWins() const noexcept { return m_localWins; }
    [[nodiscard]] std::int32_t localUsersLosses() const noexcept { return m_localLosses; }
    [[nodiscard]] std::int32_t localUsersTies() const noexcept { return m_localTies; }
    [[nodiscard]] std::int32_t comparedUsersWins() const noexcept { return m_comparedWins; }
    [[nodiscard]] std::int32_t comparedUsersLosses() const noexcept { return m_comparedLosses; }
    [[nodiscard]] bool comparison() const noexcept { return m_comparison; }

    void setChallengeDefinition(platform::Ref<VZChallengeDefinition> d) { m_definition = std::move(d); }
    void setLocalUsersLosses(const std::string& v);
    void setLocalUsersTies(const std::string& v);
    void setComparedUsersWins(const std::string& v);
    void setComparedUsersLosses(const std::string& v);

private:
    platform::Ref<VZChallengeDefinition> m_definition;
    std::int32_t m_localWins = 0, m_localLosses = 0, m_localTies = 0, m_comparedWins = 0,
                 m_comparedLosses = 0;
    bool m_comparison = false;
};
