#pragma once
// An achievement definition with the local player's progress, as the offline store and the
// service's replies describe it, and one entry of the service's answer to an unlock.

#include "kit/core/VZImageDownloadHolders.h"
#include "kit/core/VZRequestHandle.h"
#include "kit/core/VZResource.h"
#include "kit/services/VZResourceDeclaration.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VZSqlQuery;
class VZAchievement;
namespace platform
{
class PlatformImage;
}

// The game's listener for the achievement class's results; each method is optional (the default
// does nothing). Called on the main thread.
class VZAchievementDelegate
{
public:
    virtual ~VZAchievementDelegate() = default;
    virtual void didUpdateProgressionCompleteVZAchievement(VZAchievement& /*achievement*/) {}
    virtual void didFailUpdateProgressionCompleteVZAchievement(VZAchievement& /*achievement*/) {}
    virtual void didSubmitDeferredAchievements() {}
    virtual void didFailSubmittingDeferredAchievements() {}
    virtual void didForceSyncGameCenterAchievements() {}
    virtual void didFailForceSyncGameCenterAchievements() {}
    virtual void didGetIcon(platform::PlatformImage& /*icon*/, VZAchievement& /*achievement*/) {}
    virtual void didFailGetIconVZAchievement(VZAchievement& /*achievement*/) {}
};

class VZAchievement : public vz::ResourceDeclaration<VZAchievement, "VZAchievement">
{
public:
    static constexpr const char* kResourceName = "achievement";
    static constexpr const char* kDiscoveredNotification = "vadozidor_achievement_discovered";

    static void describeFields(VZResourceDataMap& m);

    // Reads an achievement_definitions row (with its unlocked_date column): texts, numbers, the
    // unlock date when above 0, and the stored percentage of the last logged-in user.
    void initWithLocalSQL(const VZSqlQuery& row);

    [[nodiscard]] bool isUnlocked() const noexcept { return percentComplete >= 100; }
    // "yyy-MM-dd HH:mm:ss zzz"; a text of exactly 19 characters has no zone and is read as GMT; an
    // empty or unreadable text clears the date.
    void setUnlockDate(const std::string& text);

    // --- The game's operations (main thread). The request handles are registered for the module
    // "VZAchievement"; the results go to the shared delegate.
    platform::Ref<VZRequestHandle> unlock();
    platform::Ref<VZRequestHandle> updateProgressionComplete(double percentComplete, bool showNotification);
    void unlockAndDefer();
    void deferUpdateProgressionComplete(double percentComplete, bool showNotification);
    static platform::Ref<VZRequestHandle> submitDeferredAchievements();
    static void forceSyncGameCenterAchievements();
    // Not retained; setting none also drops the module's registered handles (their requests run on).
    static void setDelegate(VZAchievementDelegate* delegate);
    [[nodiscard]] static VZAchievementDelegate* delegate();
    // The stored achievement with its unlock information, or a new one with only the id.
    [[nodiscard]] static platform::Ref<VZAchievement> achievement(const std::string& achievementId);
    [[nodiscard]] static std::vector<platform::Ref<VZAchievement>> achievements();
    static void setCustomUrlForSocialNotificaion(const std::string& url);

    // The icon, through the facade's image loader (see VZPictureDownload.h): from the image cache
    // during the call (no handle), else downloaded, kept in the cache under its URL and given to the
    // shared delegate; anything that is not a picture of at most 1024 pixels a side fails. Returns
    // the download's handle, registered for the module.
    platform::Ref<VZRequestHandle> getIcon();

    // The reply's texts, as the data map hands them over.
    void setTitle(const std::string& text) { title = text; }
    void setDescription(const std::string& text) { description = text; }
    void setGamerscoreText(const std::string& text);
    void setIconUrl(const std::string& text) { iconUrl = text; }
    void setPercentCompleteText(const std::string& text);
    void setComparedToUserId(const std::string& text) { comparedToUserId = text; }
    void setEndVersion(const std::string& text) { endVersion = text; }
    void setStartVersion(const std::string& text) { startVersion = text; }

    std::string title;
    std::string description;
    std::uint32_t gamerscore = 0;
    std::string iconUrl;
    bool isSecret = false;
    double percentComplete = 0;
    bool isUnlockedByComparedToUser = false;
    std::string comparedToUserId;
    std::optional<platform::Date> unlockDate;
    std::int32_t position = 0;
    std::string endVersion;
    std::string startVersion;

private:
    vz::ImageDownloadHolders m_imageDownload;
};

class VZUnlockedAchievement : public vz::ResourceDeclaration<VZUnlockedAchievement, "VZUnlockedAchievement">
{
public:
    static constexpr const char* kResourceName = "unlocked_achievement";

    static void describeFields(VZResourceDataMap& m);

    void setAchievement(platform::Ref<VZAchievement> a) { achievement = std::move(a); }
    void setResultText(const std::string& text) { isInvalidResult = text == "invalid"; }
    void setPercentCompleteText(const std::string& text);

    platform::Ref<VZAchievement> achievement;
    // The service refused the unlock (its "result" was "invalid").
    bool isInvalidResult = false;
    double percentComplete = 0;
};
