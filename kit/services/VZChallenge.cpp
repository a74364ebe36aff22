#include "kit/services/VZChallenge.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

#include <atomic>

namespace
{
std::atomic<VZChallengeClassDelegate*> sChallengeDelegate{nullptr};
std::atomic<VZChallengeToUserDelegate*> sRecordDelegate{nullptr};
std::atomic<VZChallengeDefinitionDelegate*> sDefinitionDelegate{nullptr};

platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle, const char* module)
{
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, module);
    return handle;
}

std::string flagText(bool v)
{
    return v ? "1" : "0";
}

// The definitions' public-class receiver (their class methods have no instance).
platform::Ref<VZChallengeDefinition> definitionReceiver()
{
    static const platform::Ref<VZChallengeDefinition> r = platform::make<VZChallengeDefinition>();
    return r;
}
} // namespace

// --- VZChallengeDefinition

void VZChallengeDefinition::describeFields(VZResourceDataMap& m)
{
    m.addField("name", &VZChallengeDefinition::setTitle, &VZChallengeDefinition::title);
    m.addField("client_application_id", &VZChallengeDefinition::setClientApplicationId,
               &VZChallengeDefinition::clientApplicationId);
    m.addField("image_url", &VZChallengeDefinition::setIconUrl, &VZChallengeDefinition::iconUrl);
    m.addField("multi_attempt", &VZChallengeDefinition::setMultiAttemptFromString,
               &VZChallengeDefinition::getMultiAttemptAsString);
}

void VZChallengeDefinition::setMultiAttemptFromString(const std::string& v)
{
    m_multiAttempt = platform::boolValue(v);
}

std::string VZChallengeDefinition::getMultiAttemptAsString() const
{
    return flagText(m_multiAttempt);
}

void VZChallengeDefinition::setDelegate(VZChallengeDefinitionDelegate* delegate)
{
    sDefinitionDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZChallengeDefinition::downloadChallengeDefinitionWithId(const std::string& id)
{
    auto r = definitionReceiver();
    return registered(VZChallengeDefinitionService::getChallengeDefinitionWithId(
                          id, VZDelegate(r.get(), &VZChallengeDefinition::_downloadSuccess),
                          VZDelegate(r.get(), &VZChallengeDefinition::_downloadFailure)),
                      kModule);
}

platform::Ref<VZRequestHandle> VZChallengeDefinition::downloadAllChallengeDefinitions()
{
    auto r = definitionReceiver();
    return registered(VZChallengeDefinitionService::getIndexOnSuccess(
                          VZDelegate(r.get(), &VZChallengeDefinition::_downloadAllSuccess),
                          VZDelegate(r.get(), &VZChallengeDefinition::_downloadAllFailure)),
                      kModule);
}

void VZChallengeDefinition::_downloadSuccess(platform::Object* page)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    auto* first = series && series->count() > 0
                      ? dynamic_cast<VZChallengeDefinition*>(series->objectAtIndex(0).get())
                      : nullptr;
    if (!first)
    {
        _downloadFailure(nullptr);
        return;
    }
    if (auto* d = sDefinitionDelegate.load())
        d->didDownloadChallengeDefinition(first);
}

void VZChallengeDefinition::_downloadFailure(platform::Object*)
{
    if (auto* d = sDefinitionDelegate.load())
        d->didFailDownloadChallengeDefinition();
}

void VZChallengeDefinition::_downloadAllSuccess(platform::Object* page)
{
    std::vector<platform::Ref<VZChallengeDefinition>> all;
    if (auto* series = dynamic_cast<VZPaginatedSeries*>(page))
        for (const auto& o : *series)
            if (auto* d = dynamic_cast<VZChallengeDefinition*>(o.get()))
                all.emplace_back(d);
    if (all.empty())
    {
        _downloadAllFailure(nullptr);
        return;
    }
    if (auto* d = sDefinitionDelegate.load())
        d->didDownloadAllChallengeDefinitions(all);
}

void VZChallengeDefinition::_downloadAllFailure(platform::Object*)
{
    if (auto* d = sDefinitionDelegate.load())
        d->didFailDownloadChallengeDefinitions();
}

// --- VZChallenge

void VZChallenge::describeFields(VZResourceDataMap& m)
{
    m.addField("description", &VZChallenge::setChallengeDescription, &VZChallenge::challengeDescription);
    m.addField("hidden_text", &VZChallenge::setHiddenText, &VZChallenge::hiddenText);
    m.addField("user_message", &VZChallenge::setUserMessage, &VZChallenge::userMessage);
    m.addField("user_data_url", &VZChallenge::setChallengeDataUrl, &VZChallenge::challengeDataUrl);
    m.addNestedResourceField("challenge_definition", &VZChallenge::setChallengeDefinition,
                             &VZChallenge::challengeDefinition, VZChallengeDefinition::resourceClassRecord());
    m.addNestedResourceField("user", &VZChallenge::setChallenger, &VZChallenge::challenger,
                             VZUser::resourceClassRecord());
}

bool VZChallenge::initWithDefinition(platform::Ref<VZChallengeDefinition> definition,
                                     const std::string& challengeDescription,
                                     std::optional<platform::Data> challengeData)
{
    m_definition = std::move(definition);
    m_description = challengeDescription;
    m_data = std::move(challengeData);
    return true;
}

bool VZChallenge::usesChallengeData() const
{
    return !m_dataUrl.empty() && m_dataUrl != kEmptyBlobUrl;
}

void VZChallenge::setDelegate(VZChallengeClassDelegate* delegate)
{
    sChallengeDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZChallenge::downloadChallengeData()
{
    if (m_dataUrl.empty())
        return nullptr;
    return registered(VZChallengeService::downloadChallengeData(
                          m_dataUrl, VZDelegate(this, &VZChallenge::_downloadChallengeDataSuccess),
                          VZDelegate(this, &VZChallenge::_downloadChallengeDataFailure)),
                      kModule);
}

platform::Ref<VZRequestHandle>
VZChallenge::sendChallenge(const std::vector<std::string>& toUsers,
                           const platform::Ref<VZChallenge>& inResponseToChallenge)
{
    VZChallengeService::Id answered;
    if (inResponseToChallenge)
        answered = inResponseToChallenge->resourceId();
    VZChallengeService::Id definitionId;
    if (m_definition)
        definitionId = m_definition->resourceId();
    return registered(VZChallengeService::sendChallenge(
                          definitionId, m_description, m_data, m_userMessage, m_hiddenText, toUsers, answered,
                          VZDelegate(this, &VZChallenge::_sendChallengeSuccess),
                          VZDelegate(this, &VZChallenge::_sendChallengeFailure)),
                      kModule);
}

void VZChallenge::displayAndSendChallenge()
{
    VZChallengeService::displaySendChallengeModal(m_definition ? m_definition->resourceId() : std::string(),
                                                  m_description, m_data);
}

void VZChallenge::_downloadChallengeDataSuccess(platform::Object* data)
{
    auto* value = dynamic_cast<vz::ValueObject*>(data);
    if (!value)
    {
        _downloadChallengeDataFailure(nullptr);
        return;
    }
    if (auto* d = sChallengeDelegate.load())
        d->didDownloadChallengeData(value->value().data(), this);
}

void VZChallenge::_downloadChallengeDataFailure(platform::Object*)
{
    if (auto* d = sChallengeDelegate.load())
        d->didFailDownloadChallengeData(this);
}

void VZChallenge::_sendChallengeSuccess(platform::Object*)
{
    if (auto* d = sChallengeDelegate.load())
        d->didSendChallenge(this);
}

void VZChallenge::_sendChallengeFailure(platform::Object*)
{
    if (auto* d = sChallengeDelegate.load())
        d->didFailSendChallenge(this);
}

// --- VZChallengeToUser

void VZChallengeToUser::describeFields(VZResourceDataMap& m)
{
    m.addField("result_text", &VZChallengeToUser::setResultDescription,
               &VZChallengeToUser::resultDescription);
    m.addField("result", &VZChallengeToUser::setResultFromString, &VZChallengeToUser::getResultAsString);
    m.addField("completed_at", &VZChallengeToUser::setIsCompletedFromString,
               &VZChallengeToUser::getIsCompletedAsString);
    m.addField("viewed", &VZChallengeToUser::setHasBeenViewed, &VZChallengeToUser::getHasBeenViewedAsString);
    m.addField("attempts", &VZChallengeToUser::setNumAttempts, &VZChallengeToUser::getNumAttemptsAsString);
    m.addNestedResourceField("challenge", &VZChallengeToUser::setChallenge, &VZChallengeToUser::challenge,
                             VZChallenge::resourceClassRecord());
    m.addNestedResourceField("user", &VZChallengeToUser::setRecipient, &VZChallengeToUser::recipient,
                             VZUser::resourceClassRecord());
}

std::string VZChallengeToUser::getResultAsString() const
{
    switch (m_result)
    {
    case kResultWin:
        return "win";
    case kResultLose:
        return "lose";
    case kResultTie:
        return "tie";
    default:
        return "";
    }
}

std::string VZChallengeToUser::getNumAttemptsAsString() const
{
    return std::to_string(m_attempts);
}

std::string VZChallengeToUser::getHasBeenViewedAsString() const
{
    return flagText(m_hasBeenViewed);
}

std::string VZChallengeToUser::getIsCompletedAsString() const
{
    return flagText(m_isCompleted);
}

void VZChallengeToUser::setResultFromString(const std::string& v)
{
    if (v == "win")
        m_result = kResultWin;
    else if (v == "lose")
        m_result = kResultLose;
    else if (v == "tie")
        m_result = kResultTie;
}

void VZChallengeToUser::setNumAttempts(const std::string& v)
{
    m_attempts = static_cast<std::uint32_t>(platform::intValue(v));
}

void VZChallengeToUser::setHasBeenViewed(const std::string& v)
{
    m_hasBeenViewed = platform::boolValue(v);
}

void VZChallengeToUser::setIsCompletedFromString(const std::string& v)
{
    m_isCompleted = platform::boolValue(v);
}

std::string VZChallengeToUser::formattedResultDescription() const
{
    const auto at = m_resultDescription.find("%@");
    if (at == std::string::npos)
        return m_resultDescription;
    std::string who = "You";
    if (m_recipient)
    {
        auto local = VadoZidor::localUser();
        const bool isLocal = local && local->userId() == m_recipient->userId();
        if (!isLocal)
            who = m_recipient->name();
    }
    std::string out = m_resultDescription;
    out.replace(at, 2, who);
    return out;
}

std::optional<std::string> VZChallengeToUser::getChallengeResultIconName(std::int32_t result)
{
    switch (result)
    {
    case kResultWin:
        return std::string("VZChallengeIconWon.png");
    case kResultLose:
        return std::string("VZChallengeIconLost.png");
    case kResultTie:
        return std::string("VZChallengeIconTied.png");
    default:
        return std::nullopt;
    }
}

void VZChallengeToUser::setDelegate(VZChallengeToUserDelegate* delegate)
{
    sRecordDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZChallengeToUser::reject()
{
    return registered(VZChallengeService::rejectChallenge(
                          resourceId(), VZDelegate(this, &VZChallengeToUser::_rejectSuccess),
                          VZDelegate(this, &VZChallengeToUser::_rejectFailure)),
                      kModule);
}

platform::Ref<VZRequestHandle> VZChallengeToUser::completeWithResult(std::int32_t result)
{
    if (result == kResultNone)
        return nullptr;
    m_result = result;
    return registered(
        VZChallengeService::submitChallengeResult(resourceId(), result, m_resultDescription,
                                                  VZDelegate(this, &VZChallengeToUser::_completeSuccess),
                                                  VZDelegate(this, &VZChallengeToUser::_completeFailure)),
        kModule);
}

void VZChallengeToUser::displayCompletionWithData(const std::optional<platform::Data>& resultData,
                                                  const std::string& reChallengeDescription)
{
    if (m_result == kResultNone)
        return;
    VZChallengeService::displayChallengeCompletedModal(platform::Ref<VZChallengeToUser>(this), resultData,
                                                       m_resultDescription, reChallengeDescription);
}

bool VZChallengeToUser::writeToFile(const std::string& path) const
{
    return VZChallengeService::writeChallengeToUserToFile(path, *this);
}

platform::Ref<VZChallengeToUser> VZChallengeToUser::readFromFile(const std::string& path)
{
    return VZChallengeService::readChallengeToUserFromFile(path);
}

void VZChallengeToUser::_rejectSuccess(platform::Object*)
{
    if (auto* d = sRecordDelegate.load())
        d->didRejectChallenge(this);
}

void VZChallengeToUser::_rejectFailure(platform::Object*)
{
    if (auto* d = sRecordDelegate.load())
        d->didFailRejectChallenge(this);
}

void VZChallengeToUser::_completeSuccess(platform::Object*)
{
    if (auto* d = sRecordDelegate.load())
        d->didCompleteChallenge(this);
}

void VZChallengeToUser::_completeFailure(platform::Object*)
{
    if (auto* d = sRecordDelegate.load())
        d->didFailCompleteChallenge(this);
}

// --- VZChallengeDefinitionStats

void VZChallengeDefinitionStats::describeFields(VZResourceDataMap& m)
{
    m.addNestedResourceField("challenge_definition", &VZChallengeDefinitionStats::setChallengeDefinition,
                             VZChallengeDefinition::resourceClassRecord());
    vz::bindField<VZChallengeDefinitionStats>(m, "local_users_wins",
                                              &VZChallengeDefinitionStats::m_localWins);
    m.addField("local_users_losses", &VZChallengeDefinitionStats::setLocalUsersLosses);
    m.addField("local_users_ties", &VZChallengeDefinitionStats::setLocalUsersTies);
    m.addField("compared_users_wins", &VZChallengeDefinitionStats::setComparedUsersWins);
    m.addField("compared_users_losses", &VZChallengeDefinitionStats::setComparedUsersLosses);
}

void VZChallengeDefinitionStats::setLocalUsersLosses(const std::string& v)
{
    m_localLosses = platform::intValue(v);
}

void VZChallengeDefinitionStats::setLocalUsersTies(const std::string& v)
{
    m_localTies = platform::intValue(v);
}

void VZChallengeDefinitionStats::setComparedUsersWins(const std::string& v)
{
    if (v.empty())
        return;
    m_comparedWins = platform::intValue(v);
    m_comparison = true;
}

void VZChallengeDefinitionStats::setComparedUsersLosses(const std::string& v)
{
    if (v.empty())
        return;
    m_comparedLosses = platform::intValue(v);
    m_comparison = true;
}

platform::Ref<VZRequestHandle> VZChallengeDefinition::getIcon()
{
    VZChallengeDefinition* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZChallengeDefinition>(this), m_imageDownload, m_iconUrl,
                               kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   auto* d = sDefinitionDelegate.load();
                                   if (d && icon)
                                       d->didGetIcon(*icon, self);
                                   else if (d)
                                       d->getFailGetIconVZChallengeDefinition(self);
                               });
}
