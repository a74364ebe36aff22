#include "kit/core/VZUser.h"

#include "platform/foundation/NumericText.h"

#include "kit/core/VadoZidor.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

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
    return archiveDictionary({{"id", resourceId()},
                              {"name", mName},
                              {"last_played_game_name", mLastPlayedGameName},
                              {"profile_picture_url", mProfilePictureUrl},
                              {"uses_facebook_profile_picture", mUsesFacebookProfilePicture},
                              {"online", mOnline}},
                             "VZUser");
}

platform::Ref<VZUser> VZUser::unarchive(const platform::Data& data)
{
    auto fields = unarchiveDictionary(data, "VZUser");
    if (!fields)
        return {};
    auto user = platform::make<VZUser>();
    user->setResourceId(text(*fields, "id"));
    user->mName = text(*fields, "name");
    user->mLastPlayedGameName = text(*fields, "last_played_game_name");
    user->mProfilePictureUrl = text(*fields, "profile_picture_url");
    user->mUsesFacebookProfilePicture = flag(*fields, "uses_facebook_profile_picture");
    user->mOnline = flag(*fields, "online");
    return user;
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

void VZUser::setOnlineText(const std::string& text)
{
    mOnline = platform::boolValue(text);
}

const VZResourceDataMap& VZUser::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        VZResourceDataMap m;
        m.addField("name", &VZUser::setName, &VZUser::name);
        m.addField("last_played_game_name", &VZUser::setLastPlayedGameName, &VZUser::lastPlayedGameName);
        m.addField("profile_picture_url", &VZUser::setProfilePictureUrl, &VZUser::profilePictureUrl);
        m.addField("uses_facebook_profile_picture", &VZUser::setUsesFacebookProfilePictureText);
        m.addField("online", &VZUser::setOnlineText);
        return m;
    }();
    return map;
}
