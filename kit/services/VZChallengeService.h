#pragma once
// The kit's client for challenges: sending, result submission and rejection, the lists the
// challenge pages show, the download of a challenge's game data (one at a time), saving and
// loading a received challenge to a file, and the entries used when the game is opened from a
// challenge push. VZChallengeDefinitionService supplies the definitions and per-definition stats.

#include "kit/core/VZService.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/services/VZChallenge.h"
#include "kit/services/VZServiceSingleton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The send page and the result screen, which the compete pages install (the service sits below the
// pages). Each is presented modally over the game.
struct VZChallengeScreens
{
    std::function<void(const std::string& definitionId, const std::string& challengeText,
                       const std::optional<platform::Data>& challengeData)>
        openSendChallenge;
    // sendOn: a won attempt at a multi-attempt challenge, whose result goes out as a new challenge.
    std::function<void(const platform::Ref<VZChallengeToUser>& record,
                       const std::optional<platform::Data>& resultData,
                       const std::string& reChallengeDescription, bool sendOn)>
        openChallengeResult;
};

class VZChallengeService : public VZService, public vz::ServiceSingleton<VZChallengeService>
{
public:
    using Id = std::optional<std::string>;

    static void setScreens(VZChallengeScreens screens);
    // The send page of a new challenge ("Challenge Friends").
    static void displaySendChallengeModal(const std::string& definitionId, const std::string& challengeText,
                                          const std::optional<platform::Data>& challengeData);
    // The record takes the result description, and is completed unless it is a lost or tied attempt
    // at a multi-attempt challenge (which stays open); then the result screen opens: a win at a
    // multi-attempt challenge on the send page ("Challenge Result"), anything else on the result
    // header alone.
    static void displayChallengeCompletedModal(const platform::Ref<VZChallengeToUser>& record,
                                               const std::optional<platform::Data>& resultData,
                                               const std::string& resultDescription,
                                               const std::string& reChallengeDescription);

    // Its shutdown cancels the challenge data downloads still running.
    void serviceDidShutDown();

    static constexpr const char* kInformationText = "Downloaded Challenge Information";
    static constexpr const char* kHistoryText = "Downloading Challenge Information";
    static constexpr const char* kErrorText = "Error downloading challenge.";

    // A missing or empty definition id fails at once (failure with nothing) and sends nothing.
    static platform::Ref<VZRequestHandle>
    sendChallenge(const Id& definitionId, const std::string& challengeText,
                  const std::optional<platform::Data>& challengeData, const Id& userMessage,
                  const std::string& hiddenText, const std::vector<std::string>& toUsers,
                  const Id& inResponseToChallenge, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> submitChallengeResult(const Id& challengeToUserId,
                                                                std::int32_t result,
                                                                const std::string& resultDescription,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    rejectChallenge(const Id& challengeToUserId, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getChallengeToUserWithId(const std::string& id, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getPendingChallengesForLocalUserAndApplication(const Id& applicationId, unsigned pageIndex,
                                                   const Id& comparedToUserId, const VZDelegate& onSuccess,
                                                   const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getPendingChallengesForLocalUserAndApplication(const Id& applicationId, unsigned pageIndex,
                                                   const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getPendingChallengesForLocalUserAndApplication(applicationId, pageIndex, std::nullopt,
                                                              onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle>
    getPendingChallengesForLocalUserAndLocalApplication(unsigned pageIndex, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
    {
        return getPendingChallengesForLocalUserAndApplication(std::nullopt, pageIndex, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle>
    getCompletedChallengesForLocalUserAndLocalApplication(unsigned pageIndex, const VZDelegate& onSuccess,
                                                          const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getSentChallengesForLocalUserAndLocalApplication(unsigned pageIndex, const VZDelegate& onSuccess,
                                                     const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getChallengeHistoryForType(const std::string& definitionId, const Id& clientApplicationId,
                               unsigned pageIndex, const Id& comparedToUserId, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getChallengeHistoryForType(const std::string& definitionId, const Id& clientApplicationId,
                               unsigned pageIndex, const VZDelegate& onSuccess, const VZDelegate& onFailure)
    {
        return getChallengeHistoryForType(definitionId, clientApplicationId, pageIndex, std::nullopt,
                                          onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getChallengeHistoryAcrossAllTypes(unsigned pageIndex,
                                                                            const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getUsersWhoReceivedChallengeWithId(const std::string& challengeId,
                                                                             const Id& clientApplicationId,
                                                                             unsigned pageIndex,
                                                                             const VZDelegate& onSuccess,
                                                                             const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getUsersToChallenge(const Id& challengerUserId, unsigned pageIndex,
                                                              const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure);

    // Nothing for an empty URL. A path ("/challenge_data/1.blob") is fetched from the kit server;
    // any other URL only over https (the loopback test switch of the cloud storage admits
    // 127.0.0.1), else it fails at once. Starting a download stops the one before, whose callbacks are
    // then never called. Success: the data unpacked from the blob format, as a value object.
    static platform::Ref<VZRequestHandle>
    downloadChallengeData(const std::string& url, const VZDelegate& onSuccess, const VZDelegate& onFailure);

    // The record's resource XML, as UTF-8, written atomically.
    static bool writeChallengeToUserToFile(const std::string& path, const VZChallengeToUser& challengeToUser);
    // Nothing when the file does not exist, does not parse or holds no record.
    [[nodiscard]] static platform::Ref<VZChallengeToUser>
    readChallengeToUserFromFile(const std::string& path);

    // Push entries: the record is fetched; its notice is shown ("New Challenge!", category 3,
    // type 5), a failure shows "Error downloading challenge.". The detail-view entry waits for the
    // bootstrap while the kit is offline and then fetches; the screens it opens come with the
    // dashboard pages.
    static platform::Ref<VZRequestHandle> getChallengeToUserAndShowNotification(const std::string& id);
    static void getChallengeToUserAndShowDetailView(const std::string& id);

    void populateKnownResources(VZResourceNameMap& map) override;
    void _onPushedChallengeForNotice(platform::Object* page);
    void _onPushedChallengeForDetail(platform::Object* page);
    void _onPushedChallengeFailed(platform::Object*);
    void _onBootstrapEndedForDetail(platform::Object*, platform::Object* id);

    // The HTTP service of the challenge data download under way, if any.
    [[nodiscard]] const VZPointer<VZHttpService>& httpService() const noexcept { return mHttpService; }

private:
    void createHttpService(bool absoluteURL);
    VZPointer<VZHttpService> mHttpService;
};

class VZChallengeDefinitionService : public VZService,
                                     public vz::ServiceSingleton<VZChallengeDefinitionService>
{
public:
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    // A missing or empty id fails at once.
    static platform::Ref<VZRequestHandle> getChallengeDefinitionWithId(const std::optional<std::string>& id,
                                                                       const VZDelegate& onSuccess,
                                                                       const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getChallengeDefinitionStatsForLocalUser(unsigned page,
                                            const std::optional<std::string>& clientApplicationId,
                                            const std::optional<std::string>& comparedToUserId,
                                            const VZDelegate& onSuccess, const VZDelegate& onFailure);

    void populateKnownResources(VZResourceNameMap& map) override;
};
