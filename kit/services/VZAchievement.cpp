#include "kit/services/VZAchievement.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSqlQuery.h"
#include "kit/services/VZAchievementService.h"

#include "platform/foundation/DateFormatter.h"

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
    if (unlocked > 0)
        unlockDate = platform::Date{static_cast<double>(unlocked)};
    resourceId = row.getText("id");
    const std::string user = VadoZidor::lastLoggedInUserId();
    if (!user.empty())
        percentComplete = VZAchievementService::getPercentComplete(resourceId, user);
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
    unlockDate = formatter.dateFromString(text.size() == 19 ? text + " GMT" : text);
}
