/*
 * Sends the requests for challenges, their definitions and their results, and opens the screens
 * that go with them. The request methods fill a query writer or pass values to an endpoint call;
 * answers come back through the caller's two delegates, and a returned handle can be null.
 * Challenge data takes its own path: one slot shared by the whole process holds the current
 * download, and a newer download cancels and replaces it. A pushed challenge id is fetched first
 * and then shown as a notice or a dashboard page, after waiting for the bootstrap if the player is
 * offline. Records can also be saved to a file as XML and read back through the same resource
 * parser.
 */
#include "kit/services/VZChallengeService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZBlobDownloadObserver.h"
#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZServiceSupport.h"
#include "platform/foundation/Log.h"

#include <mutex>

namespace
{
// Treats a missing id and an empty one alike. Code that dereferences an id tests it with this
// first, and optional filters tested with it are left out of the query instead of being sent
// empty.
bool present(const VZChallengeService::Id& id)
{
    return id && !id->empty();
}

// One challenge data download: the caller's callbacks, reported at most once. A download that a
// newer one replaces reports its failure (nothing) instead of staying silent.
class ChallengeDataDownload : public platform::Object, public VZCallbackable
{
public:
    ChallengeDataDownload(VZDelegate s, VZDelegate f) : m_success(std::move(s)), m_failure(std::move(f)) {}
    bool canReceiveCallbacksNow() override { return true; }
    void onSuccess(platform::Object* data)
    {
        // The right to report is claimed before the callback runs, and the lock is already
        // released by then. The callback may therefore start another download, which calls
        // replaced() on this same object: finish() then returns false and nothing is reported
        // twice.
        if (finish())
            m_success.invoke(platform::Ref<platform::Object>(data));
    }
    void onFailure(platform::Object*)
    {
        if (finish())
            m_failure.invoke(nullptr);
    }
    // Takes the same gate as a real failure, so replacing a download that has already reported
    // does nothing.
    void replaced() { onFailure(nullptr); }

private:
    // Returns true for the first caller and false for those after it. If the data arrives and the
    // download is then replaced, onSuccess gets true and replaced() gets false, so the caller
    // hears of the success alone.
    bool finish()
    {
        std::lock_guard lock(m_mutex);
        const bool first = !m_done;
        m_done = true;
        return first;
    }
    VZDelegate m_success;
    VZDelegate m_failure;
    std::mutex m_mutex;
    bool m_done = false;
};

// Guards the slot below. Hold it just for the swap, not while a delegate runs.
std::mutex sDownloadMutex;
// Keeps the latest download object referenced while its request runs. It is not cleared when the
// download ends, so the next download may find a finished object here, which the gate in finish()
// makes harmless.
platform::Ref<ChallengeDataDownload> sCurrentDownload;

// Does nothing when no screens subsystem is set.
void showNotice(const std::string& text, int category, int type, bool success)
{
    if (auto screens = VadoZidor::subsystems().screens)
        screens->showNotice(text, category, type, success);
}

// Picks the first challenge record out of a parsed answer, skipping objects of other types. The
// result is null for a null page, for an object that is not a series and for a series without such
// a record, so callers need one test.
platform::Ref<VZChallengeToUser> firstRecord(platform::Object* page)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    if (!series)
        return nullptr;
    for (const auto& o : *series)
        if (auto* r = dynamic_cast<VZChallengeToUser*>(o.get()))
            return platform::Ref<VZChallengeToUser>(r);
    return nullptr;
}
} // namespace

// --- VZChallengeService

void VZChallengeService::serviceDidShutDown()
{
    // The HTTP service is made on demand by createHttpService and can still be null at shutdown.
    if (mHttpService)
        mHttpService->cancelAllRequests();
}

void VZChallengeService::populateKnownResources(VZResourceNameMap& map)
{
    // Ties the element names in an answer to the classes built from them.
    // readChallengeToUserFromFile works with a map of its own, so a kind of resource added here is
    // not known there until it is added to both.
    map.addResource(VZChallenge::kResourceName, VZChallenge::resourceClassRecord());
    map.addResource(VZChallengeToUser::kResourceName, VZChallengeToUser::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
}

platform::Ref<VZRequestHandle>
VZChallengeService::sendChallenge(const Id& definitionId, const std::string& challengeText,
                                  const std::optional<platform::Data>& challengeData, const Id& userMessage,
                                  const std::string& hiddenText, const std::vector<std::string>& toUsers,
                                  const Id& inResponseToChallenge, const VZDelegate& onSuccess,
                                  const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    // The id is dereferenced below, so a missing or empty one ends here: the failure delegate runs
    // during the call and no request is made.
    if (!present(definitionId))
    {
        onFailure.invoke(nullptr);
        return nullptr;
    }
    VZHttpNestedQueryStringWriter w;
    w.io("challenge_hidden_text", hiddenText);
    w.io("challenger_id", std::string("me"));
    w.io("challenge_description", challengeText);
    w.io("challenge_definition_id", *definitionId);
    // Tested for presence alone, as is the message below: an id that is set but empty still goes
    // out as an empty field, while an unset one leaves the field out.
    if (inResponseToChallenge)
        w.io("challenge_response_to_challenge_id", *inResponseToChallenge);
    if (userMessage)
        w.io("challenge_user_message", *userMessage);
    // The field is written even when the challenge has no data; an empty block is then serialized
    // in its place.
    w.io("challenge_user_data",
         VZCompressableData::serializedDataFromData(challengeData.value_or(platform::Data())));
    {
        // The writer's list form: each id as one repeated "challenge_user_ids[]".
        VZISerializer::Scope list(w, "challenge_user_ids", true);
        // The empty name makes each value an entry of the enclosing list. For the ids "12" and
        // "34" the field is written twice; an empty list writes no entry.
        for (const auto& id : toUsers)
            w.io("", id);
    }
    return self->postAction("challenges.xml", &w, onSuccess, onFailure, 1,
                            VZNotificationData::dataWithText("Challenge Sent", 3, 1));
}

// Reports the outcome of a received challenge. The record's id is handed to the endpoint
// separately, while the text and the result word travel as fields nested under "challenges_user".
platform::Ref<VZRequestHandle> VZChallengeService::submitChallengeResult(const Id& challengeToUserId,
                                                                         std::int32_t result,
                                                                         const std::string& resultDescription,
                                                                         const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
{
    if (!present(challengeToUserId))
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    {
        // The inner block closes this scope before the writer is handed on, so the nesting is
        // complete when the request is made.
        VZISerializer::Scope scope(w, "challenges_user");
        w.io("result_text", resultDescription);
        // Indexed by VZChallengeToUser::Result, so the order must follow that enum. Slot 0 is null
        // because kResultNone has no word.
        static const char* const words[] = {nullptr, "win", "lose", "tie"};
        // The range test keeps the index inside the table and keeps the null entry out of
        // std::string. A result of 2 sends "lose"; 0 or 7 sends the text with no result field.
        if (result >= 1 && result <= 3)
            w.io("result", std::string(words[result]));
    }
    return vz::callWithParameters<VZChallengeService, vz::Api::challengeResult>({*challengeToUserId}, w,
                                                                                onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeService::rejectChallenge(const Id& challengeToUserId,
                                                                   const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    // Checked before the id is dereferenced for the endpoint below.
    if (!present(challengeToUserId))
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    {
        // Scoped like the result above: the block must end before the writer is used.
        VZISerializer::Scope scope(w, "challenges_user");
        w.io("ignored", true);
    }
    return vz::callWithParameters<VZChallengeService, vz::Api::challengeReject>({*challengeToUserId}, w,
                                                                                onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeService::getChallengeToUserWithId(const std::string& id,
                                                                            const VZDelegate& onSuccess,
                                                                            const VZDelegate& onFailure)
{
    return vz::call<VZChallengeService, vz::Api::challengeToUser>({id}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeService::getPendingChallengesForLocalUserAndApplication(
    const Id& applicationId, unsigned pageIndex, const Id& comparedToUserId, const VZDelegate& onSuccess,
    const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("incomplete", true);
    w.io("page", pageIndex);
    // This makes the fetch more than a read: it asks the server to mark the challenges as viewed.
    // Calling it just to refresh or count would change that state too.
    w.io("mark_as_viewed", true);
    if (present(applicationId))
        w.io("client_application_id", *applicationId);
    if (present(comparedToUserId))
        w.io("compared_user_id", *comparedToUserId);
    return vz::callWithParameters<VZChallengeService, vz::Api::challengesPending>({}, w, onSuccess,
                                                                                  onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeService::getCompletedChallengesForLocalUserAndLocalApplication(
    unsigned pageIndex, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The values after the delegates are matched to the endpoint's parameters by position, so
    // their order and types must stay in step with its declaration.
    return vz::call<VZChallengeService, vz::Api::challengesCompleted>({}, onSuccess, onFailure, true,
                                                                      pageIndex);
}

platform::Ref<VZRequestHandle> VZChallengeService::getSentChallengesForLocalUserAndLocalApplication(
    unsigned pageIndex, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return vz::call<VZChallengeService, vz::Api::challengesSent>({}, onSuccess, onFailure, pageIndex);
}

platform::Ref<VZRequestHandle>
VZChallengeService::getChallengeHistoryForType(const std::string& definitionId, const Id& clientApplicationId,
                                               unsigned pageIndex, const Id& comparedToUserId,
                                               const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("history", true);
    w.io("page", pageIndex);
    w.io("challenge_definition_id", definitionId);
    // Presence alone decides here, so an empty application id is sent as an empty field, whereas
    // an empty compared user below is left out.
    if (clientApplicationId)
        w.io("client_application_id", *clientApplicationId);
    if (present(comparedToUserId))
        w.io("compared_user_id", *comparedToUserId);
    return vz::callWithParameters<VZChallengeService, vz::Api::challengeHistory>({}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle>
VZChallengeService::getChallengeHistoryAcrossAllTypes(unsigned pageIndex, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    return vz::call<VZChallengeService, vz::Api::challengeHistoryAll>({}, onSuccess, onFailure, true,
                                                                      pageIndex);
}

platform::Ref<VZRequestHandle> VZChallengeService::getUsersWhoReceivedChallengeWithId(
    const std::string& challengeId, const Id& clientApplicationId, unsigned pageIndex,
    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Without an application id the running game's own id is used, or an empty string if that is
    // not set. An id passed in as empty is kept and does not trigger the fallback.
    return vz::call<VZChallengeService, vz::Api::challengeReceivers>(
        {}, onSuccess, onFailure, challengeId,
        clientApplicationId ? *clientApplicationId : VadoZidor::clientApplicationId().value_or(""),
        pageIndex);
}

platform::Ref<VZRequestHandle> VZChallengeService::getUsersToChallenge(const Id& challengerUserId,
                                                                       unsigned pageIndex,
                                                                       const VZDelegate& onSuccess,
                                                                       const VZDelegate& onFailure)
{
    // The literals are positional values of the endpoint, sent as they stand. The challenger's id
    // is passed on as an optional, unset or not.
    return vz::call<VZChallengeService, vz::Api::usersToChallenge>(
        {}, onSuccess, onFailure, pageIndex, std::string("me"), std::string("people-of-interest"),
        VadoZidor::clientApplicationId().value_or(""), std::string("yes"), challengerUserId);
}

void VZChallengeService::createHttpService(bool absoluteURL)
{
    // Requests on the old service are cancelled before it is replaced, so that an earlier transfer
    // does not run on beside the new one.
    if (mHttpService)
        mHttpService->cancelAllRequests();
    // A path is the kit server's; a full URL (a storage server's) goes as it is.
    if (absoluteURL)
        mHttpService = platform::make<VZHttpService>("", false);
    else
        mHttpService = VZProvider::createHttpService();
}

// Checks the URL, takes over the download slot, builds a fresh HTTP service, reports the replaced
// download and then starts the request. The order matters: a refused URL returns before the slot
// is touched, so it leaves a running download alone.
platform::Ref<VZRequestHandle> VZChallengeService::downloadChallengeData(const std::string& url,
                                                                         const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
{
    // An empty URL returns null without calling either delegate, unlike the failures below. A
    // caller that waits for a callback must test the URL first.
    if (url.empty())
        return nullptr;
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    // A URL counts as absolute if it contains "://" or begins with "//"; rfind with position 0 is
    // a starts-with test. So "//host/x" is absolute and "/blobs/7" is a path on the kit server.
    const bool absoluteURL = url.find("://") != std::string::npos || url.rfind("//", 0) == 0;
    // Only a path with a leading slash skips the storage check. "blobs/7" is not absolute but has
    // no slash in front, so it must pass the check as well. Reading front() relies on the empty
    // URL having returned above.
    if ((absoluteURL || url.front() != '/') && !VZCloudStorageService::isAllowedStorageURL(url))
    {
        platform::log("VadoZidor: refusing a challenge data download that is not over https.");
        onFailure.invoke(nullptr);
        return nullptr;
    }
    auto download = platform::make<ChallengeDataDownload>(onSuccess, onFailure);
    platform::Ref<ChallengeDataDownload> previous;
    {
        // The lock covers the swap alone. The old download's failure delegate runs later, outside
        // it, because that delegate may start another download and would deadlock on this
        // non-recursive mutex.
        std::lock_guard lock(sDownloadMutex);
        previous = std::move(sCurrentDownload);
        sCurrentDownload = download;
    }
    // Cancels the old transfer before its caller is told. If the cancelling already reported a
    // failure, the replaced() call below finds the gate closed.
    self->createHttpService(absoluteURL);
    if (previous)
        previous->replaced();
    // The provider may hand back no service. The failure goes through the download object, not
    // straight to the caller's delegate, so that it too counts as the one report.
    if (!self->mHttpService)
    {
        download->onFailure(nullptr);
        return nullptr;
    }
    // The observer reports to the download object and not to the caller, which puts success,
    // failure and replacement behind the same gate.
    auto observer = platform::make<VZBlobDownloadObserver>(
        VZDelegate(download.get(), &ChallengeDataDownload::onSuccess),
        VZDelegate(download.get(), &ChallengeDataDownload::onFailure), false);
    auto request = self->mHttpService->startRequest(url, "GET", std::nullopt, observer);
    return VZRequestHandle::requestHandle(request);
}

// Saves the record in the array form, which readChallengeToUserFromFile parses as a page and takes
// the first record from. Both sides must keep to that form. Returns whether the write succeeded.
bool VZChallengeService::writeChallengeToUserToFile(const std::string& path,
                                                    const VZChallengeToUser& challengeToUser)
{
    return platform::Data::fromString(challengeToUser.toResourceArrayXml()).writeToFile(path, true);
}

// Returns null when the file cannot be read, is not valid XML or holds no challenge record; the
// three cases are not told apart.
platform::Ref<VZChallengeToUser> VZChallengeService::readChallengeToUserFromFile(const std::string& path)
{
    auto bytes = platform::Data::contentsOfFile(path);
    if (!bytes)
        return nullptr;
    auto document = VZXmlDocument::xmlDocumentWithData(*bytes);
    if (!document)
        return nullptr;
    // Four classes are registered because the resources nest: the record holds a challenge and a
    // recipient, and the challenge holds its definition and its challenger.
    VZResourceNameMap map;
    map.addResource(VZChallenge::kResourceName, VZChallenge::resourceClassRecord());
    map.addResource(VZChallengeToUser::kResourceName, VZChallengeToUser::resourceClassRecord());
    map.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    map.addResource(VZChallengeDefinition::kResourceName, VZChallengeDefinition::resourceClassRecord());
    auto page = VZResource::resourcesFromXml(*document, map);
    return page ? firstRecord(page.get()) : nullptr;
}

// Fetches a pushed challenge and shows it as a notice, or shows the error notice if the fetch
// fails. Without the shared service it returns null and shows nothing.
platform::Ref<VZRequestHandle>
VZChallengeService::getChallengeToUserAndShowNotification(const std::string& id)
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    return getChallengeToUserWithId(id,
                                    VZDelegate(self.get(), &VZChallengeService::_onPushedChallengeForNotice),
                                    VZDelegate(self.get(), &VZChallengeService::_onPushedChallengeFailed));
}

namespace
{
VZChallengeScreens& challengeScreens()
{
    // Built on first use, so setScreens works however early it is called. The set is shared
    // without a lock.
    static VZChallengeScreens screens;
    return screens;
}
} // namespace

void VZChallengeService::setScreens(VZChallengeScreens screens)
{
    // Replaces the whole set: a screen left empty in the new value is no longer installed, even if
    // it was before.
    challengeScreens() = std::move(screens);
}

void VZChallengeService::displaySendChallengeModal(const std::string& definitionId,
                                                   const std::string& challengeText,
                                                   const std::optional<platform::Data>& challengeData)
{
    // The page function may be unset, and calling an empty one would fail, so the request is
    // logged and dropped.
    if (!challengeScreens().openSendChallenge)
    {
        platform::log("VZChallengeService: no send-challenge page is installed");
        return;
    }
    challengeScreens().openSendChallenge(definitionId, challengeText, challengeData);
}

void VZChallengeService::displayChallengeCompletedModal(const platform::Ref<VZChallengeToUser>& record,
                                                        const std::optional<platform::Data>& resultData,
                                                        const std::string& resultDescription,
                                                        const std::string& reChallengeDescription)
{
    if (!record)
        return;
    // A record without a challenge, or a challenge without a definition, counts as single-attempt.
    const auto& challenge = record->challenge();
    const bool multiAttempt =
        challenge && challenge->challengeDefinition() && challenge->challengeDefinition()->multiAttempt();
    const bool won = record->result() == VZChallengeToUser::kResultWin;
    // A lost or tied multi-attempt challenge stays open for another try. A win completes either
    // kind, and a single-attempt challenge is completed by any result.
    if (!multiAttempt || won)
        record->setIsCompleted(true);
    // The record is updated before the screen is looked up, so the completion and the text hold
    // even when no result screen is installed.
    record->setResultDescription(resultDescription);
    if (!challengeScreens().openChallengeResult)
    {
        platform::log("VZChallengeService: no challenge result screen is installed");
        return;
    }
    // The last argument is true just for a win in a multi-attempt challenge.
    challengeScreens().openChallengeResult(record, resultData, reChallengeDescription, multiAttempt && won);
}

void VZChallengeService::getChallengeToUserAndShowDetailView(const std::string& id)
{
    auto self = sharedInstance();
    if (!self)
        return;
    if (!VadoZidor::isOnline())
    {
        // Offline, the work is put off until the bootstrap ends. The id is boxed in a value object
        // so that it comes back as the second argument of _onBootstrapEndedForDetail, which calls
        // this method again.
        VadoZidor::addBootstrapDelegates(
            VZDelegate(self.get(), &VZChallengeService::_onBootstrapEndedForDetail,
                       vz::ValueObject::with(id)),
            VZDelegate(self.get(), &VZChallengeService::_onPushedChallengeFailed));
        return;
    }
    (void)getChallengeToUserWithId(id,
                                   VZDelegate(self.get(), &VZChallengeService::_onPushedChallengeForDetail),
                                   VZDelegate(self.get(), &VZChallengeService::_onPushedChallengeFailed));
}

void VZChallengeService::_onBootstrapEndedForDetail(platform::Object*, platform::Object* id)
{
    auto* value = dynamic_cast<vz::ValueObject*>(id);
    // The online test stops a loop: if the bootstrap ended while still offline, calling back would
    // register the same delegates again. In that case nothing is opened.
    if (value && VadoZidor::isOnline())
        getChallengeToUserAndShowDetailView(value->value().stringValue());
}

void VZChallengeService::_onPushedChallengeForNotice(platform::Object* page)
{
    auto record = firstRecord(page);
    // An answer without a challenge record is dropped silently; the error notice is kept for
    // failed requests.
    if (!record)
        return;
    if (auto screens = VadoZidor::subsystems().screens)
        screens->showChallengeNotice(record);
}

void VZChallengeService::_onPushedChallengeForDetail(platform::Object* page)
{
    if (!firstRecord(page))
        return;
    auto screens = VadoZidor::subsystems().screens;
    if (!screens)
        return;
    std::vector<platform::Ref<platform::Object>> stack;
    // The list is added first so that it lies beneath the detail page. A controller that cannot be
    // loaded is skipped, and the dashboard opens with whatever is left.
    for (const char* name : {"ChallengeList", "ChallengeDetail"})
        if (auto c = screens->loadController(name))
            stack.push_back(c);
    screens->launchDashboard("GameProfile", stack);
}

// Shared failure handler for both pushed-challenge fetches and for the bootstrap wait. The
// argument is ignored, so the player sees the same text for each.
void VZChallengeService::_onPushedChallengeFailed(platform::Object*)
{
    showNotice(kErrorText, 3, 3, false);
}

// --- VZChallengeDefinitionService

void VZChallengeDefinitionService::populateKnownResources(VZResourceNameMap& map)
{
    // The statistics class is registered along with the definition because each statistics entry
    // holds a definition of its own.
    map.addResource(VZChallengeDefinition::kResourceName, VZChallengeDefinition::resourceClassRecord());
    map.addResource(VZChallengeDefinitionStats::kResourceName,
                    VZChallengeDefinitionStats::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZChallengeDefinitionService::getIndexOnSuccess(const VZDelegate& onSuccess,
                                                                               const VZDelegate& onFailure)
{
    return vz::call<VZChallengeDefinitionService, vz::Api::challengeDefinitions>({}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeDefinitionService::getChallengeDefinitionWithId(
    const std::optional<std::string>& id, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return vz::call<VZChallengeDefinitionService, vz::Api::challengeDefinition>({id.value_or(std::string())},
                                                                                onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(
    unsigned page, const std::optional<std::string>& clientApplicationId,
    const std::optional<std::string>& comparedToUserId, const VZDelegate& onSuccess,
    const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    w.io("challenge_definition_stats", true);
    // The page size is fixed at 20, so a caller needs further pages for a game with more kinds of
    // challenge than that.
    w.io("per_page", 20);
    w.io("page", page);
    // This field is sent in every case: the given id, else the running game's id, else an empty
    // string. The compared user below is left out when missing or empty.
    w.io("client_application_id",
         clientApplicationId ? *clientApplicationId : VadoZidor::clientApplicationId().value_or(""));
    if (comparedToUserId && !comparedToUserId->empty())
        w.io("compared_user_id", *comparedToUserId);
    return vz::callWithParameters<VZChallengeDefinitionService, vz::Api::challengeDefinitionStats>(
        {}, w, onSuccess, onFailure);
}
