/*
 * Turns user and game-profile records into tagged binary property lists and back, and supplies the
 * tables through which reply fields reach their members. The two archive methods pass their fields
 * to one shared helper, which adds a kind tag; the matching unarchive methods accept a dictionary
 * only if that tag fits, then read it through helpers that tolerate missing keys. Reply text takes
 * a separate path, through data maps built once per class whose entries call setters on the object
 * handed to them. Archive keys and reply element names are separate sets, and several fields
 * differ between them. Whether a user is the local one, and online, is worked out from facade
 * state at each call.
 */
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

// Takes the dictionary by value, so the tag goes into this function's own copy. The tag is set
// after the caller's fields and must be the same text that the matching unarchive passes in. A
// failed write gives empty data, which unarchiveDictionary answers with no value.
platform::Data archiveDictionary(platform::Dictionary fields, const char* className)
{
    fields.set(kClassKey, std::string(className));
    auto data = platform::dataFromPropertyList(platform::Value(std::move(fields)),
                                               platform::PropertyListFormat::Binary);
    return data ? *data : platform::Data();
}

// Gives the dictionary only when the data parses, its root is a dictionary and its tag is a string
// equal to className. Thus a game-profile archive handed to VZUser::unarchive yields nothing
// rather than a user with mostly blank fields.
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
    // Returned as a copy, because fields refers into value, which ends with this function.
    return fields;
}

// A missing key and a value of another type both read as empty, so an id stored as a number would
// not come back as text.
std::string text(const platform::Dictionary& d, const char* key)
{
    const platform::Value* v = d.find(key);
    return v && v->isString() ? v->string() : std::string();
}

// A missing key reads as false, so a flag absent from an archive needs no special handling by the
// callers.
bool flag(const platform::Dictionary& d, const char* key)
{
    const platform::Value* v = d.find(key);
    return v && v->boolValue();
}

std::string flagText(bool flag)
{
    return flag ? "1" : "0";
}

// Gives six decimals: 37.5 becomes "37.500000". Ordinary coordinates need far less than the 64
// bytes, and snprintf cuts off anything longer instead of writing past the buffer.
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

// The id "0" is the one isLocalUser tests for, so this placeholder counts as the local user and
// its online() follows the facade, not the stored flag.
platform::Ref<VZUser> VZUser::invalidUser()
{
    auto user = platform::make<VZUser>();
    user->setResourceId("0");
    user->m_name = "Not Logged In";
    user->m_lastPlayedGameName = "VadoZidor Game";
    return user;
}

platform::Data VZUser::archive() const
{
    // Each key here must also be read in unarchive, or its field falls back to a default after a
    // reload. The score is widened to a signed 64-bit number so that its full unsigned 32-bit
    // range fits. The online entry is the stored member, not the answer of online().
    return archiveDictionary({{"resourceId", resourceId()},
                              {"name", m_name},
                              {"profilePictureUrl", m_profilePictureUrl},
                              {"profilePictureSource", m_profilePictureSource},
                              {"usesFacebookProfilePicture", m_usesFacebookProfilePicture},
                              {"lastPlayedGameId", m_lastPlayedGameId},
                              {"lastPlayedGameName", m_lastPlayedGameName},
                              {"followsLocalUser", m_followsLocalUser},
                              {"followedByLocalUser", m_followedByLocalUser},
                              {"gamerScore", static_cast<std::int64_t>(m_gamerScore)},
                              {"online", m_online},
                              {"latitude", m_latitude},
                              {"longitude", m_longitude}},
                             "VZUser");
}

// Accepts both key spellings field by field, so one archive may mix them. The newer key wins
// whenever it is present, even if its value is empty; the earlier one is looked up only when the
// newer is absent. With neither there, texts become empty and flags false.
platform::Ref<VZUser> VZUser::unarchive(const platform::Data& data)
{
    auto fields = unarchiveDictionary(data, "VZUser");
    if (!fields)
        return {};
    const platform::Dictionary& d = *fields;
    // The key, or the name an earlier archive used for it.
    auto key = [&](const char* keyed, const char* earlier) { return d.find(keyed) ? keyed : earlier; };
    // Gives null for an absent key, so the score and the coordinates below keep the new user's
    // initial 0.
    auto number = [&](const char* k) { return d.find(k); };
    auto user = platform::make<VZUser>();
    user->setResourceId(text(d, key("resourceId", "id")));
    user->m_name = text(d, "name");
    user->m_profilePictureUrl = text(d, key("profilePictureUrl", "profile_picture_url"));
    user->m_profilePictureSource = text(d, "profilePictureSource");
    user->m_usesFacebookProfilePicture =
        flag(d, key("usesFacebookProfilePicture", "uses_facebook_profile_picture"));
    user->m_lastPlayedGameId = text(d, "lastPlayedGameId");
    user->m_lastPlayedGameName = text(d, key("lastPlayedGameName", "last_played_game_name"));
    user->m_followsLocalUser = flag(d, "followsLocalUser");
    user->m_followedByLocalUser = flag(d, "followedByLocalUser");
    // The stored number passes through the same clamp as the other score paths, so an archived -5
    // loads as 0.
    if (const platform::Value* v = number("gamerScore"))
        user->m_gamerScore = clampedGamerScore(v->integerValue());
    user->m_online = flag(d, "online");
    if (const platform::Value* v = number("latitude"))
        user->m_latitude = v->doubleValue();
    if (const platform::Value* v = number("longitude"))
        user->m_longitude = v->doubleValue();
    return user;
}

bool VZUser::isLocalUser() const
{
    // Looked up at each call, so the answer for the same object can change when another user logs
    // in.
    return resourceId() == "0" || resourceId() == VadoZidor::lastLoggedInUserId();
}

bool VZUser::online() const
{
    return isLocalUser() ? VadoZidor::isOnline() : m_online;
}

void VZUser::setGamerScoreText(const std::string& text)
{
    m_gamerScore = clampedGamerScore(platform::intValue(text));
}

std::string VZUser::getGamerScoreAsString() const
{
    return std::to_string(m_gamerScore);
}

void VZUser::adjustGamerscore(int amount)
{
    // Widened before the addition, so the sum can neither wrap nor overflow before it is clamped:
    // a score of 100 with -250 gives -150 and is stored as 0, while 4294967290 with 10 gives
    // 4294967300 and is stored as 4294967295.
    m_gamerScore = clampedGamerScore(static_cast<std::int64_t>(m_gamerScore) + amount);
}

void VZUser::setFollowsLocalUserAsString(const std::string& text)
{
    m_followsLocalUser = platform::boolValue(text);
}

std::string VZUser::getFollowsLocalUserAsString() const
{
    return flagText(m_followsLocalUser);
}

void VZUser::setFollowedByLocalUserAsString(const std::string& text)
{
    m_followedByLocalUser = platform::boolValue(text);
}

std::string VZUser::getFollowedByLocalUserAsString() const
{
    return flagText(m_followedByLocalUser);
}

void VZUser::setOnlineAsString(const std::string& text)
{
    m_online = platform::boolValue(text);
}

std::string VZUser::getOnlineAsString() const
{
    // Writes the stored flag, so for the local user the text can differ from what online()
    // answers.
    return flagText(m_online);
}

std::string VZUser::getUsesFacebookProfilePictureAsString() const
{
    return flagText(m_usesFacebookProfilePicture);
}

void VZUser::setLatitudeText(const std::string& text)
{
    m_latitude = platform::doubleValue(text);
}

std::string VZUser::getLatitudeAsString() const
{
    return coordinateText(m_latitude);
}

void VZUser::setLongitudeText(const std::string& text)
{
    m_longitude = platform::doubleValue(text);
}

std::string VZUser::getLongitudeAsString() const
{
    return coordinateText(m_longitude);
}

void VZUser::changeProfilePictureUrl(std::string url, bool facebook, bool twitter, bool uploaded)
{
    m_profilePictureUrl = std::move(url);
    m_usesFacebookProfilePicture = facebook;
    // The first true flag wins: with facebook and twitter both set, the source is
    // "SnclientCredential". With none set, the previous source is cleared, so it never outlives
    // the picture it described.
    m_profilePictureSource = facebook   ? "SnclientCredential"
                             : twitter  ? "TwitterCredential"
                             : uploaded ? "Upload"
                                        : "";
}

platform::Ref<VZGameProfilePageInfo> VZGameProfilePageInfo::defaultInfo()
{
    auto info = platform::make<VZGameProfilePageInfo>();
    // A display name the facade does not have becomes an empty string.
    info->name = VadoZidor::applicationDisplayName().value_or("");
    info->shortName = VadoZidor::applicationShortDisplayName().value_or("");
    info->ownedByLocalPlayer = true;
    info->suggestionsForumId = "0";
    return info;
}

platform::Data VZGameProfilePageInfo::archive() const
{
    // These keys are read back by unarchive below and are not all the element names of getDataMap:
    // the forum id and the ownership flag are named differently there.
    return archiveDictionary({{"id", resourceId()},
                              {"name", name},
                              {"short_name", shortName},
                              {"icon_url", iconUrl},
                              {"suggestions_forum_id", suggestionsForumId},
                              {"has_featured_application", hasFeaturedApplication},
                              {"has_leaderboards", hasLeaderboards},
                              {"has_challenges", hasChallenges},
                              {"has_achievements", hasAchievements},
                              {"has_chat_rooms", hasChatRooms},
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
    // The id is set only when the archive holds one; otherwise the new object keeps the id state
    // it was created with.
    if (std::string id = text(*fields, "id"); !id.empty())
        info->setResourceId(id);
    info->name = text(*fields, "name");
    info->shortName = text(*fields, "short_name");
    info->iconUrl = text(*fields, "icon_url");
    info->suggestionsForumId = text(*fields, "suggestions_forum_id");
    info->hasFeaturedApplication = flag(*fields, "has_featured_application");
    info->hasLeaderboards = flag(*fields, "has_leaderboards");
    info->hasChallenges = flag(*fields, "has_challenges");
    info->hasAchievements = flag(*fields, "has_achievements");
    info->hasChatRooms = flag(*fields, "has_chat_rooms");
    info->hasiPurchase = flag(*fields, "has_ipurchase");
    info->ownedByLocalPlayer = flag(*fields, "owned_by_local_player");
    return info;
}

bool VZGameProfilePageInfo::isLocalGameInfo() const
{
    auto local = VadoZidor::localGameProfileInfo();
    // Compares ids, not objects, so a separately loaded copy of the current game's record also
    // counts. Without a current record the answer is false.
    return local && local->resourceId() == resourceId();
}

const VZClass* VZGameProfilePageInfo::resourceClassRecord()
{
    // The static local makes the registration run once, on the first call; later calls return the
    // same record.
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZGameProfilePageInfo>(
        "VZGameProfilePageInfo", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZGameProfilePageInfo::getDataMap() const
{
    // One map serves every instance, so its setters take the target object as an argument and must
    // not capture this.
    static const VZResourceDataMap map = []
    {
        using G = VZGameProfilePageInfo;
        VZResourceDataMap m;
        auto textAt = [&m](const char* element, std::string G::*member)
        {
            VZFieldDescription f;
            f.elementName = element;
            // The member pointer is captured by value because the setter outlives textAt. An
            // object of another class fails the cast and is left untouched.
            f.textSetter = [member](platform::Object& o, const std::string& t)
            {
                if (auto* g = dynamic_cast<G*>(&o))
                    g->*member = t;
            };
            m.addFieldDescription(std::move(f));
        };
        // Same scheme as textAt, but the reply's text is converted to a bool before it is stored.
        auto flagAt = [&m](const char* element, bool G::*member)
        {
            VZFieldDescription f;
            f.elementName = element;
            f.textSetter = [member](platform::Object& o, const std::string& t)
            {
                if (auto* g = dynamic_cast<G*>(&o))
                    g->*member = platform::boolValue(t);
            };
            m.addFieldDescription(std::move(f));
        };
        textAt("name", &G::name);
        textAt("short_name", &G::shortName);
        textAt("icon_url", &G::iconUrl);
        flagAt("has_chat_rooms", &G::hasChatRooms);
        flagAt("has_leaderboards", &G::hasLeaderboards);
        flagAt("has_challenges", &G::hasChallenges);
        flagAt("has_achievements", &G::hasAchievements);
        flagAt("has_ipurchase", &G::hasiPurchase);
        // This element name and the next differ from the archive's "owned_by_local_player" and
        // "suggestions_forum_id"; renaming one side does not change the other.
        flagAt("is_owned_by_local_player", &G::ownedByLocalPlayer);
        textAt("suggestions_topic_id", &G::suggestionsForumId);
        flagAt("has_featured_application", &G::hasFeaturedApplication);
        return m;
    }();
    return map;
}

const VZClass* VZUser::resourceClassRecord()
{
    static const VZClass* cls =
        vz::ClassRegistry::shared().define<VZUser>("VZUser", VZResource::resourceClass());
    return cls;
}

void VZUser::setUsesFacebookProfilePictureText(const std::string& text)
{
    m_usesFacebookProfilePicture = platform::boolValue(text);
}

const VZResourceDataMap& VZUser::getDataMap() const
{
    // Entries pair a setter from text with a getter to text, so non-text fields go through their
    // text forms. Built once and shared by all users.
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
        // Reply scores enter through the clamping setter, so a negative text value is stored as 0.
        m.addField("gamer_score", &VZUser::setGamerScoreText, &VZUser::getGamerScoreAsString);
        m.addField("following_local_user", &VZUser::setFollowsLocalUserAsString,
                   &VZUser::getFollowsLocalUserAsString);
        m.addField("followed_by_local_user", &VZUser::setFollowedByLocalUserAsString,
                   &VZUser::getFollowedByLocalUserAsString);
        m.addField("online", &VZUser::setOnlineAsString, &VZUser::getOnlineAsString);
        // Replies say "lat" and "lng", while the archive uses "latitude" and "longitude".
        m.addField("lat", &VZUser::setLatitudeText, &VZUser::getLatitudeAsString);
        m.addField("lng", &VZUser::setLongitudeText, &VZUser::getLongitudeAsString);
        return m;
    }();
    return map;
}
