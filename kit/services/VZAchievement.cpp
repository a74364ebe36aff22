/*
 * Fills achievements from store rows and reply fields, and gives the game its calls to unlock,
 * defer, submit and list them. The work itself is done by VZAchievementService; results go to one
 * delegate shared by the whole class, which is looked up when an answer arrives. Request handles
 * are registered under kModule, so that clearing the delegate can drop them together.
 */
#include "kit/services/VZAchievement.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZRequestHandlesForModule.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumericText.h"

// The query must stand on a row. The percentage is not taken from that row but from a second
// lookup with its own statement, so readAll can call this while its query is still stepping.
void VZAchievement::initWithLocalSQL(const VZSqlQuery& row)
{
    title = row.getText("title");
    description = row.getText("description");
    gamerscore = static_cast<std::uint32_t>(row.getInt("gamerscore"));
    iconUrl = row.getText("icon_file_name");
    isSecret = row.getBool("is_secret");
    position = row.getInt("position");
    startVersion = row.getText("start_version");
    endVersion = row.getText("end_version");
    std::int64_t unlocked = row.getInt64("unlocked_date");
    // The plain definition query selects a constant 0 as unlocked_date, which leaves the date
    // unset.
    if (unlocked > 0)
        unlockDate = platform::Date{static_cast<double>(unlocked)};
    // The id has to be in place before the lookup below, which asks for resourceId().
    setResourceId(row.getText("id"));
    const std::string user = VadoZidor::lastLoggedInUserId();
    if (!user.empty())
        percentComplete = VZAchievementService::getPercentComplete(resourceId(), user);
}

void VZAchievement::setUnlockDate(const std::string& text)
{
    if (text.empty())
    {
        unlockDate.reset();
        return;
    }
    platform::DateFormatter formatter;
    formatter.setDateFormat("yyy-MM-dd HH:mm:ss zzz");
    // The pattern wants a zone. A text like "yyyy-MM-dd HH:mm:ss" has 10 + 1 + 8 = 19 characters
    // and gets " GMT" added; one that brings its own zone is longer and is parsed unchanged.
    unlockDate = formatter.dateFromString(text.size() == 19 ? text + " GMT" : text);
}

void VZAchievement::setGamerscoreText(const std::string& text)
{
    gamerscore = static_cast<std::uint32_t>(platform::intValue(text));
}

void VZAchievement::setPercentCompleteText(const std::string& text)
{
    percentComplete = platform::doubleValue(text);
}

// The names are those of the service's reply, not of the store: the icon is "icon_url" here and
// "icon_file_name" in initWithLocalSQL. A new field that has to be there offline as well needs a
// column, a place in the sync statement and a line in initWithLocalSQL.
void VZAchievement::describeFields(VZResourceDataMap& m)
{
    m.addField("title", &VZAchievement::setTitle);
    m.addField("description", &VZAchievement::setDescription);
    m.addField("gamerscore", &VZAchievement::setGamerscoreText);
    m.addField("icon_url", &VZAchievement::setIconUrl);
    vz::bindField<VZAchievement>(m, "is_secret", &VZAchievement::isSecret);
    m.addField("percent_complete", &VZAchievement::setPercentCompleteText);
    vz::bindField<VZAchievement>(m, "is_unlocked_by_compared_to_user",
                                 &VZAchievement::isUnlockedByComparedToUser);
    m.addField("compared_to_user_id", &VZAchievement::setComparedToUserId);
    m.addField("unlock_date", &VZAchievement::setUnlockDate);
    vz::bindField<VZAchievement>(m, "position", &VZAchievement::position);
    m.addField("end_version", &VZAchievement::setEndVersion);
    m.addField("start_version", &VZAchievement::setStartVersion);
}

void VZUnlockedAchievement::setPercentCompleteText(const std::string& text)
{
    percentComplete = platform::doubleValue(text);
}

// The nested definition supplies the id and points, while the percentage stands in the entry
// itself; syncOfflineAchievements combines the two into one store row.
void VZUnlockedAchievement::describeFields(VZResourceDataMap& m)
{
    m.addNestedResourceField("achievement_definition", &VZUnlockedAchievement::setAchievement,
                             VZAchievement::resourceClassRecord());
    m.addField("result", &VZUnlockedAchievement::setResultText);
    m.addField("percent_complete", &VZUnlockedAchievement::setPercentCompleteText);
}

namespace
{

constexpr const char* kModule = "VZAchievement";

// Returns a reference so that setDelegate can assign through it. The pointer is not owned: the
// game has to set none before its delegate is destroyed.
VZAchievementDelegate*& sharedDelegate()
{
    static VZAchievementDelegate* delegate = nullptr;
    return delegate;
}

platform::Ref<VZRequestHandle> registered(platform::Ref<VZRequestHandle> handle)
{
    // The handle is empty when the call was refused or went to Game Center alone, and then there
    // is nothing to register.
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, kModule);
    return handle;
}

} // namespace

platform::Ref<VZRequestHandle> VZAchievement::unlock()
{
    return updateProgressionComplete(100, false);
}

// The parameter hides the member of the same name. This object keeps its old percentComplete; a
// new value that was stored shows in achievements read from the store afterwards.
platform::Ref<VZRequestHandle> VZAchievement::updateProgressionComplete(double percentComplete,
                                                                        bool showNotification)
{
    // The delegate is read when the answer arrives: one set to none meanwhile hears nothing.
    platform::Ref<VZAchievement> self(this);
    return registered(VZAchievementService::updateAchievement(
        resourceId(), percentComplete, showNotification,
        [self](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didUpdateProgressionCompleteVZAchievement(*self);
        },
        [self](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didFailUpdateProgressionCompleteVZAchievement(*self);
        }));
}

void VZAchievement::unlockAndDefer()
{
    deferUpdateProgressionComplete(100, false);
}

// The delegate hears nothing of this step, not even when the value is dropped for being no higher
// than the stored one.
void VZAchievement::deferUpdateProgressionComplete(double percentComplete, bool showNotification)
{
    VZAchievementService::queueUpdateAchievement(resourceId(), percentComplete, showNotification);
}

platform::Ref<VZRequestHandle> VZAchievement::submitDeferredAchievements()
{
    return registered(VZAchievementService::submitQueuedUpdateAchievements(
        [](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didSubmitDeferredAchievements();
        },
        [](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didFailSubmittingDeferredAchievements();
        }));
}

void VZAchievement::forceSyncGameCenterAchievements()
{
    VZAchievementService::forceSyncGameCenterAchievements(
        [](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didForceSyncGameCenterAchievements();
        },
        [](platform::Ref<VZPaginatedSeries>)
        {
            if (auto* d = sharedDelegate())
                d->didFailForceSyncGameCenterAchievements();
        });
}

void VZAchievement::setDelegate(VZAchievementDelegate* delegate)
{
    // Cleared before the handles are dropped, so an answer that still arrives finds no delegate.
    sharedDelegate() = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

VZAchievementDelegate* VZAchievement::delegate()
{
    return sharedDelegate();
}

platform::Ref<VZAchievement> VZAchievement::achievement(const std::string& achievementId)
{
    // The lookup finds a definition only when its version range covers the running app; another id
    // gives a fresh object with an empty title and 0 percent.
    if (auto stored = VZAchievementService::getAchievementLocalWithUnlockInfo(achievementId))
        return stored;
    auto fresh = platform::make<VZAchievement>();
    (void)fresh->initWithId(achievementId);
    return fresh;
}

std::vector<platform::Ref<VZAchievement>> VZAchievement::achievements()
{
    return VZAchievementService::getAchievementsLocal();
}

void VZAchievement::setCustomUrlForSocialNotificaion(const std::string& url)
{
    if (auto service = VZAchievementService::sharedInstance())
        service->setCustomUrlWithSocialNotification(url);
}

platform::Ref<VZRequestHandle> VZAchievement::getIcon()
{
    VZAchievement* self = this; // kept alive by the download until it has answered
    return vz::downloadPicture(platform::Ref<VZAchievement>(this), m_imageDownload, iconUrl, kModule,
                               [self](platform::PlatformImage* icon)
                               {
                                   // A null icon stands for a failed download; without a delegate
                                   // the result goes unreported either way.
                                   auto* d = sharedDelegate();
                                   if (d && icon)
                                       d->didGetIcon(*icon, *self);
                                   else if (d)
                                       d->didFailGetIconVZAchievement(*self);
                               });
}
