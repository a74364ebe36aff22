#include "kit/core/VZUser.h"

#include "platform/foundation/NumericText.h"

#include "kit/core/VadoZidor.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{

// Names the kind of object an archive holds, so that one kind never reads as another.
constexpr const char* kClassKey = "$class";

platform::Data archiveDictionary(platform::Dictionary fields, const char* className)
{
    fields.set(kClassKey, std::string(className));
    auto data = platform::dataFromPropertyList(platform::Value(std::move(fields)),
                                               platform::PropertyListFormat::Binary);
    return data ? *data : platform::Data();
}

std::optional<platform::Dictionary> unarchiveDictionary(const platform::Data& data, const char* className)
{
    if (data.empty())
        return std::nullopt;
    auto value = platform::propertyListFromData(data);
    if (!value || !value->isDictionary())
        return std::nullopt;
    const platform::Dictionary& fields = value->dictionary();
    const platform::Value* kind = fields.find(kClassKey);
    if (!kind || !kind->isString() || kind->string() != className)
        return std::nullopt;
    return fields;
}

std::string text(const platform::Dictionary& d, const char* key)
{
    const platform::Value* v = d.find(key);
    return v && v->isString() ? v->string() : std::string();
}

bool flag(const platform::Dictionary& d, const char* key)
{
    const platform::Value* v = d.find(key);
    return v && v->boolValue();
}

std::string flagText(bool flag)
{
    return flag ? "1" : "0";
}

std::string coordinateText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// A gamer score is never below 0 nor above what it holds: a removal larger than the score would
// otherwise wrap around to about four billion points.
std::uint32_t clampedGamerScore(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
}

} // namespace

platform::Ref<VZUser> VZUser::invalidUser()
{
    auto user = platform::make<VZUser>();
    user->setResourceId("0");
    user->mName = "Not Logged In";
    user->mLastPlayedGameName = "VadoZidor Game";
    return user;
}

platform::Data VZUser::archive() const
{
    return archiveDictionary({{"resourceId", resourceId()},
                              {"name", mName},
                              {"profilePictureUrl", mProfilePictureUrl},
                              {"profilePictureSource", mProfilePictureSource},
                              {"usesFacebookProfilePicture", mUsesFacebookProfilePicture},
                              {"lastPlayedGameId", mLastPlayedGameId},
                              {"lastPlayedGameName", mLastPlayedGameName},
                              {"followsLocalUser", mFollowsLocalUser},
                              {"followedByLocalUser", mFollowedByLocalUser},
                              {"gamerScore", static_cast<std::int64_t>(mGamerScore)},
                              {"online", mOnline},
                              {"latitude", mLatitude},
                              {"longitude", mLongitude}},
                             "VZUser");
}

platform::Ref<VZUser> VZUser::unarchive(const platform::Data& data)
{
    auto fields = unarchiveDictionary(data, "VZUser");
    if (!fields)
        return {};
    const platform::Dictionary& d = *fields;
    // The key, or the name an earlier archive used for it.
    auto key = [&](const char* keyed, const char* earlier) { return d.find(keyed) ? keyed : earlier; };
    auto number = [&](const char* k) { return d.find(k); };
    auto user = platform::make<VZUser>();
    user->setResourceId(text(d, key("resourceId", "id")));
    user->mName = text(d, "name");
    user->mProfilePictureUrl = text(d, key("profilePictureUrl", "profile_picture_url"));
    user->mProfilePictureSource = text(d, "profilePictureSource");
    user->mUsesFacebookProfilePicture =
        flag(d, key("usesFacebookProfilePicture", "uses_facebook_profile_picture"));
    user->mLastPlayedGameId = text(d, "lastPlayedGameId");
    user->mLastPlayedGameName = text(d, key("lastPlayedGameName", "last_played_game_name"));
    user->mFollowsLocalUser = flag(d, "followsLocalUser");
    user->mFollowedByLocalUser = flag(d, "followedByLocalUser");
    if (const platform::Value* v = number("gamerScore"))
        user->mGamerScore = clampedGamerScore(v->integerValue());
    user->mOnline = flag(d, "online");
    if (const platform::Value* v = number("latitude"))
        user->mLatitude = v->doubleValue();
    if (const platform::Value* v = number("longitude"))
        user->mLongitude = v->doubleValue();
    return user;
}

bool VZUser::isLocalUser() const
{
    return resourceId() == "0" || resourceId() == VadoZidor::lastLoggedInUserId();
}

bool VZUser::online() const
{
    return isLocalUser() ? VadoZidor::isOnline() : mOnline;
}

void VZUser::setGamerScoreText(const std::string& text)
{
    mGamerScore = clampedGamerScore(platform::intValue(text));
}

std::string VZUser::getGamerScoreAsString() const
{
    return std::to_string(mGamerScore);
}

void VZUser::adjustGamerscore(int amount)
{
    mGamerScore = clampedGamerScore(static_cast<std::int64_t>(mGamerScore) + amount);
}

void VZUser::setFollowsLocalUserAsString(const std::string& text)
{
    mFollowsLocalUser = platform::boolValue(text);
}

std::string VZUser::getFollowsLocalUserAsString() const
{
    return flagText(mFollowsLocalUser);
}

void VZUser::setFollowedByLocalUserAsString(const std::string& text)
{
    mFollowedByLocalUser = platform::boolValue(text);
}

std::string VZUser::getFollowedByLocalUserAsString() const
{
    return flagText(mFollowedByLocalUser);
}

void VZUser::setOnlineAsString(const std::string& text)
{
    mOnline = platform::boolValue(text);
}

std::string VZUser::getOnlineAsString() const
{
    return flagText(mOnline);
}

std::string VZUser::getUsesFacebookProfilePictureAsString() const
{
    return flagText(mUsesFacebookProfilePicture);
}

void VZUser::setLatitudeText(const std::string& text)
{
    mLatitude = platform::doubleValue(text);
}

std::string VZUser::getLatitudeAsString() const
{
    return coordinateText(mLatitude);
}

void VZUser::setLongitudeText(const std::string& text)
{
    mLongitude = platform::doubleValue(text);
}

std::string VZUser::getLongitudeAsString() const
{
    return coordinateText(mLongitude);
}

void VZUser::changeProfilePictureUrl(std::string url, bool facebook, bool twitter, bool uploaded)
{
    mProfilePictureUrl = std::move(url);
    mUsesFacebookProfilePicture = facebook;
    mProfilePictureSource = facebook   ? "SnclientCredential"
                            : twitter  ? "TwitterCredential"
                            : uploaded ? "Upload"
                                       : "";
}

platform::Ref<VZGameProfilePageInfo> VZGameProfilePageInfo::defaultInfo()
{
    auto info = platform::make<VZGameProfilePageInfo>();
    info->name = VadoZidor::applicationDisplayName().value_or("");
    info->shortName = VadoZidor::applicationShortDisplayName().value_or("");
    info->ownedByLocalPlayer = true;
    info->suggestionsForumId = "0";
    return info;
}

platform::Data VZGameProfilePageInfo::archive() const
{
    return archiveDictionary({{"id", resourceId},
                              {"name", name},
                              {"short_name", shortName},
                              {"icon_url", iconUrl},
                              {"suggestions_forum_id", suggestionsForumId},
                              {"has_featured_application", hasFeaturedApplication},
                              {"has_leaderboards", hasLeaderboards},
                              {"has_challenges", hasChallenges},
                              {"has_achievements", hasAchievements},
                              {"has_ipurchase", hasiPurchase},
                              {"owned_by_local_player", ownedByLocalPlayer}},
                             "VZGameProfilePageInfo");
}

platform::Ref<VZGameProfilePageInfo> VZGameProfilePageInfo::unarchive(const platform::Data& data)
{
    auto fields = unarchiveDictionary(data, "VZGameProfilePageInfo");
    if (!fields)
        return {};
    auto info = platform::make<VZGameProfilePageInfo>();
    info->resourceId = text(*fields, "id");
    info->name = text(*fields, "name");
    info->shortName = text(*fields, "short_name");
    info->iconUrl = text(*fields, "icon_url");
    info->suggestionsForumId = text(*fields, "suggestions_forum_id");
    info->hasFeaturedApplication = flag(*fields, "has_featured_application");
    info->hasLeaderboards = flag(*fields, "has_leaderboards");
    info->hasChallenges = flag(*fields, "has_challenges");
    info->hasAchievements = flag(*fields, "has_achievements");
    info->hasiPurchase = flag(*fields, "has_ipurchase");
    info->ownedByLocalPlayer = flag(*fields, "owned_by_local_player");
    return info;
}

const VZClass* VZUser::resourceClassRecord()
{
    static const VZClass* cls =
        vz::ClassRegistry::shared().define<VZUser>("VZUser", VZResource::resourceClass());
    return cls;
}

void VZUser::setUsesFacebookProfilePictureText(const std::string& text)
{
    mUsesFacebookProfilePicture = platform::boolValue(text);
}

const VZResourceDataMap& VZUser::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        VZResourceDataMap m;
        m.addField("name", &VZUser::setName, &VZUser::name);
        m.addField("profile_picture_url", &VZUser::setProfilePictureUrl, &VZUser::profilePictureUrl);
        m.addField("profile_picture_source", &VZUser::setProfilePictureSource, &VZUser::profilePictureSource);
        m.addField("uses_facebook_profile_picture", &VZUser::setUsesFacebookProfilePictureText,
                   &VZUser::getUsesFacebookProfilePictureAsString);
        m.addField("last_played_game_id", &VZUser::setLastPlayedGameId, &VZUser::lastPlayedGameId);
        m.addField("last_played_game_name", &VZUser::setLastPlayedGameName, &VZUser::lastPlayedGameName);
        m.addField("gamer_score", &VZUser::setGamerScoreText, &VZUser::getGamerScoreAsString);
        m.addField("following_local_user", &VZUser::setFollowsLocalUserAsString,
                   &VZUser::getFollowsLocalUserAsString);
        m.addField("followed_by_local_user", &VZUser::setFollowedByLocalUserAsString,
                   &VZUser::getFollowedByLocalUserAsString);
        m.addField("online", &VZUser::setOnlineAsString, &VZUser::getOnlineAsString);
        m.addField("lat", &VZUser::setLatitudeText, &VZUser::getLatitudeAsString);
        m.addField("lng", &VZUser::setLongitudeText, &VZUser::getLongitudeAsString);
        return m;
    }();
    return map;
}
