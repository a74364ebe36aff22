// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The kit's user options: small persistent facts about the player and the game, one key each in the
// standard user defaults.

#include "kit/core/VadoZidor.h"

#include "platform/foundation/UserDefaults.h"

namespace
{

// Each access asks for the standard store again, so no reference to it is kept at file level
// between calls.
platform::Ref<platform::UserDefaults> defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Booleans kept as number objects: absent reads as false.
bool numberFlag(const char* key)
{
    const platform::Value v = defaults()->objectForKey(key);
    return !v.isNull() && v.boolValue();
}
// Writes the boolean as an object, the form numberFlag reads back. A stored false is present in
// the defaults but reads the same as a key that was never written.
void setNumberFlag(const char* key, bool value)
{
    defaults()->setObject(platform::Value(value), key);
}

// Counts are stored as signed integers but handed out unsigned. A negative stored value is
// clamped, so -3 reads as 0 instead of wrapping round to a huge number.
unsigned count(const char* key)
{
    const std::int64_t v = defaults()->integerForKey(key);
    return v < 0 ? 0u : unsigned(v);
}

std::optional<std::string> optionalString(const char* key)
{
    return defaults()->stringForKey(key);
}
// No value is expressed by removing the key, not by storing empty text, so optionalString can tell
// an option that is unset from one set to an empty string.
void setOptionalString(const char* key, const std::optional<std::string>& value)
{
    if (value)
        defaults()->setObject(platform::Value(*value), key);
    else
        defaults()->removeObjectForKey(key);
}

// These strings are the names under which the values are saved on the device. Changing one, even
// to tidy its wording, makes an installed app lose what it saved under the old name.
constexpr const char* kLocalUserKey = "VadoZidorUserOptionLocalUser";
constexpr const char* kLocalGameInfoKey = "VadoZidorUserOptionLocalGameInfo";
constexpr const char* kApprovalKey = "VadoZidorUserOptionUserDedirApproval";
constexpr const char* kPromptLoginKey = "VadoZidorSettingShouldAutomaticallyPromptLogin";
constexpr const char* kChatEnabledKey = "VadoZidorUserOptionLastLoggedInUserHasChatEnabled";
constexpr const char* kDistanceUnitKey = "VadoZidorUserOptionDistanceUnit";
constexpr const char* kUnreadIMKey = "VadoZidorUserOptionUnreadIMCount";
constexpr const char* kUnreadPostKey = "VadoZidorUserOptionUnreadPostCount";
constexpr const char* kUnreadInviteKey = "VadoZidorUserOptionUnreadInviteCount";
constexpr const char* kPendingFriendsKey = "VadoZidorSettingPendingFriendsCount";
constexpr const char* kUnviewedChallengesKey = "VadoZidorSettingUnviewedChallengesCount";
constexpr const char* kClientApplicationIdKey = "VadoZidorSettingClientApplicationId";
// The local user's id is appended, so each account on the device has its own date: id 42 gives a
// key ending in UserID42. With no local user the id is empty and the bare prefix is the key.
constexpr const char* kLastAnnouncementDatePrefix = "VadoZidorLastAnnouncementDate_UserID";

} // namespace

void VadoZidor::intiailizeUserOptions()
{
    // Registered defaults answer only for keys without a stored value, so running this at every
    // start does not overwrite saved choices. It has to run before the options are first read, or
    // the prompt and chat flags would start out false.
    defaults()->registerDefaults({{kPromptLoginKey, std::string("YES")},
                                  {kChatEnabledKey, std::string("YES")},
                                  {kLocalUserKey, VZUser::invalidUser()->archive()},
                                  {kLocalGameInfoKey, VZGameProfilePageInfo::defaultInfo()->archive()}});
}

// Each use defines a getter and a setter over one key. A flag that was never stored reads false,
// except the chat flag, whose registered default makes it start out true.
#define VZ_BOOL_OPTION(getter, setter, key)                                                                  \
    bool VadoZidor::getter()                                                                                 \
    {                                                                                                        \
        return defaults()->boolForKey(key);                                                                  \
    }                                                                                                        \
    void VadoZidor::setter(bool v)                                                                           \
    {                                                                                                        \
        defaults()->setBool(v, key);                                                                         \
    }
VZ_BOOL_OPTION(isSynchedWithGameCenterLeaderboards, setSynchWithGameCenterLeaderboards,
               "VadoZidorUserSynchedWithGameCenterLeaderboards")
VZ_BOOL_OPTION(isSynchedWithGameCenterAchievements, setSynchWithGameCenterAchievements,
               "VadoZidorUserSynchedWithGameCenterAchievements")
VZ_BOOL_OPTION(isDisabled, setDisabled, "VadoZidorUserOptionIsDisabled")
VZ_BOOL_OPTION(doneWithGetTheMost, setDoneWithGetTheMost, "VadoZidorUserOptionDoneWithGetTheMost")
VZ_BOOL_OPTION(loggedInUserHasChatEnabled, setLoggedInUserHasChatEnabled, kChatEnabledKey)
VZ_BOOL_OPTION(userAllowsNotifications, setUserAllowsNotifications,
               "VadoZidorUserOptionUserAllowsNotifications")
VZ_BOOL_OPTION(userHasRememberedChoiceForNotifications, setUserHasRememberedChoiceForNotifications,
               "VadoZidorUserOptionUserHasRememberedChoiceForNotifications")
#undef VZ_BOOL_OPTION

void VadoZidor::setShouldWarnOnIncompleteDelegates(bool v)
{
    defaults()->setBool(v, "VadoZidorUserOptionShouldWarnOnIncompleteDelegates");
}

// True until setDontAutomaticallyPromptLogin has stored its answer, because the registered default
// is the text YES and boolForKey reads that text as true.
bool VadoZidor::shouldAutomaticallyPromptLogin()
{
    return defaults()->boolForKey(kPromptLoginKey);
}

void VadoZidor::setDontAutomaticallyPromptLogin()
{
    // Stored as text, in the same form as the registered YES, and read back through boolForKey as
    // false.
    defaults()->setObject(platform::Value(std::string("NO")), kPromptLoginKey);
}

// The same kind of pair as VZ_BOOL_OPTION, but going through numberFlag and setNumberFlag. Moving
// an option from one macro to the other changes how its value is written, so check first that
// values already saved still read back.
#define VZ_NUMBER_OPTION(getter, setter, key)                                                                \
    bool VadoZidor::getter()                                                                                 \
    {                                                                                                        \
        return numberFlag(key);                                                                              \
    }                                                                                                        \
    void VadoZidor::setter(bool v)                                                                           \
    {                                                                                                        \
        setNumberFlag(key, v);                                                                               \
    }
VZ_NUMBER_OPTION(loggedInUserIsNewUser, setLoggedInUserIsNewUser,
                 "VadoZidorSettingsLastLoggedInUserIsNewUser")
VZ_NUMBER_OPTION(loggedInUserHasTwitterCredential, setLoggedInUserHasTwitterCredential,
                 "VadoZidorSettingLastLoggedInUserHasTwitterCredential")
VZ_NUMBER_OPTION(loggedInUserHasSnclientCredential, setLoggedInUserHasSnclientCredential,
                 "VadoZidorSettingLastLoggedInUserHasSnclientCredential")
VZ_NUMBER_OPTION(loggedInUserHasHttpBasicCredential, setLoggedInUserHasHttpBasicCredential,
                 "VadoZidorSettingLastLoggedInUserHasHttpBasicCredential")
VZ_NUMBER_OPTION(loggedInUserHasNonDeviceCredential, setLoggedInUserHasNonDeviceCredential,
                 "VadoZidorSettingLastLoggedInUserHasNonDeviceCredential")
VZ_NUMBER_OPTION(loggedInUserSharesOnlineStatus, setLoggedInUserSharesOnlineStatus,
                 "VadoZidorUserOptionLoggedInUserSharesOnlineStatus")
// The key's wording says "set name", but it has always held the friends flag.
VZ_NUMBER_OPTION(lastLoggedInUserHadFriendsOnBootup, setLoggedInUserHadFriendsOnBootup,
                 "VadoZidorSettingLastLoggedInUserHadSetNameOnBootup")
VZ_NUMBER_OPTION(lastLoggedInUserHasSetName, setLoggedInUserHasSetName,
                 "VadoZidorSettingLastLoggedInUserHasSetName")
#undef VZ_NUMBER_OPTION

std::int64_t VadoZidor::userDistanceUnit()
{
    return defaults()->integerForKey(kDistanceUnitKey);
}

// While location services are disabled the requested unit is ignored and 1 is stored. Without a
// shared instance there is no flag to consult, and the unit is stored as given.
void VadoZidor::setUserDistanceUnit(std::int64_t unit)
{
    if (auto self = sharedInstance())
    {
        // The lock covers only the reading of the flag. It is released before the defaults are
        // written and flushed, so threads waiting for the mutex do not wait for that too.
        std::lock_guard lock(self->m_mutex);
        if (self->mDisableLocationServices)
            unit = 1;
    }
    defaults()->setInteger(unit, kDistanceUnitKey);
    // Unlike the other setters for these options, this one flushes the defaults at once.
    defaults()->synchronize();
}

// Only stores. The public setters post the notifications themselves, after every count they change
// has been written.
void VadoZidor::setCount(const char* key, unsigned value)
{
    defaults()->setInteger(value, key);
}

unsigned VadoZidor::unreadIMCount()
{
    return count(kUnreadIMKey);
}
unsigned VadoZidor::unreadPostCount()
{
    return count(kUnreadPostKey);
}
unsigned VadoZidor::unreadInviteCount()
{
    return count(kUnreadInviteKey);
}
unsigned VadoZidor::pendingFriendsCount()
{
    return count(kPendingFriendsKey);
}
unsigned VadoZidor::unviewedChallengesCount()
{
    return count(kUnviewedChallengesKey);
}
// Added up from the stored counts at each call: 2 messages, 3 posts and 1 invite give 6. Pending
// friends and unviewed challenges are not part of it.
unsigned VadoZidor::unreadInboxTotal()
{
    return unreadIMCount() + unreadPostCount() + unreadInviteCount();
}

void VadoZidor::setUnreadIMCount(unsigned n)
{
    setCount(kUnreadIMKey, n);
    // The count must be stored before this line, because unreadInboxTotal reads the defaults
    // again. With 3 posts and 1 invite stored, raising the messages from 2 to 5 announces 9; in
    // the other order it would announce the old 6.
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadIMCountChangedTo(n);
}

void VadoZidor::setUnreadPostCount(unsigned n)
{
    setCount(kUnreadPostKey, n);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadPostCountChangedTo(n);
}

void VadoZidor::setUnreadInviteCount(unsigned n)
{
    setCount(kUnreadInviteKey, n);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadInviteCountChangedTo(n);
}

// All three counts are stored before anything is posted, so observers get a single total for the
// whole change. Calling the three single setters in turn would announce three totals, the first
// two of them passing values. The three single notifications go out even for a count that stayed
// the same.
void VadoZidor::setUnreadIMCount(unsigned im, unsigned posts, unsigned invites)
{
    setCount(kUnreadIMKey, im);
    setCount(kUnreadPostKey, posts);
    setCount(kUnreadInviteKey, invites);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadIMCountChangedTo(im);
    postUnreadPostCountChangedTo(posts);
    postUnreadInviteCountChangedTo(invites);
}

void VadoZidor::setPendingFriendsCount(unsigned n)
{
    setCount(kPendingFriendsKey, n);
    // Pending friends lie outside the inbox total, so no inbox notification goes with this one.
    postPendingFriendsCountChangedTo(n);
}

// On the main thread the badge is updated before this returns. From another thread the update is
// handed over to the main thread.
void VadoZidor::setUnviewedChallengesCount(unsigned n)
{
    setCount(kUnviewedChallengesKey, n);
    postUnviewedChallengeCountChangedTo(n);
    // The badge is application state the main thread owns.
    if (platform::RunLoop::isMainThread())
        updateApplicationBadge();
    else
        platform::performOnMainThread([] { updateApplicationBadge(); }, false);
}

std::string VadoZidor::duDodozBadge()
{
    // With 2 pending friends and 6 unread inbox items the text is 8. With nothing waiting it is 0,
    // not an empty string.
    return std::to_string(pendingFriendsCount() + unreadInboxTotal());
}

std::string VadoZidor::nowPlayingBadge()
{
    // Only the challenges come from the defaults; the announcement count is asked of the services
    // object, which must exist before this is called.
    return std::to_string(unviewedChallengesCount() + subsystems().services->unreadAnnouncements());
}

// The stored object is returned without a type check, and a caller must be ready for a null value
// when nothing was saved.
platform::Value VadoZidor::suggestionsForumId()
{
    return defaults()->objectForKey("VadoZidorUserOptionSuggestionsForumId");
}
void VadoZidor::setSuggestionsForumId(const platform::Value& v)
{
    defaults()->setObject(v, "VadoZidorUserOptionSuggestionsForumId");
}
std::optional<std::string> VadoZidor::clientApplicationIconUrl()
{
    return optionalString("VadoZidorSettingClientApplicationIconUrl");
}
void VadoZidor::setClientApplicationIconUrl(const std::optional<std::string>& v)
{
    setOptionalString("VadoZidorSettingClientApplicationIconUrl", v);
}
platform::Value VadoZidor::initialDashboardModalContentURL()
{
    return defaults()->objectForKey("VadoZidorUserOptionInitialDashboardModalContentURL");
}
void VadoZidor::setInitialDashboardModalContentURL(const platform::Value& v)
{
    defaults()->setObject(v, "VadoZidorUserOptionInitialDashboardModalContentURL");
}
std::optional<std::string> VadoZidor::initialDashboardScreen()
{
    return optionalString("VadoZidorUserOptionInitialDashboardScreen");
}
void VadoZidor::setInitialDashboardScreen(const std::optional<std::string>& v)
{
    setOptionalString("VadoZidorUserOptionInitialDashboardScreen", v);
}
std::optional<std::string> VadoZidor::clientApplicationId()
{
    return optionalString(kClientApplicationIdKey);
}
void VadoZidor::setClientApplicationId(const std::optional<std::string>& v)
{
    setOptionalString(kClientApplicationIdKey, v);
}

// Returns the cached user and unarchives it from the defaults when the cache is empty. The result
// is empty without a shared instance, and also when no user could be read.
platform::Ref<VZUser> VadoZidor::localUser()
{
    auto self = sharedInstance();
    if (!self)
        return {};
    // The lock is held during the load too, so two threads making the first call share one object
    // instead of each unarchiving its own.
    std::lock_guard lock(self->m_mutex);
    // Only a user that was found stays cached. After an empty result the next call reads the
    // defaults again.
    if (!self->mCachedLocalUser)
    {
        if (auto data = defaults()->dataForKey(kLocalUserKey))
            self->mCachedLocalUser = VZUser::unarchive(*data);
    }
    return self->mCachedLocalUser;
}

void VadoZidor::setLocalUser(const platform::Ref<VZUser>& user)
{
    // This fills the cache with the saved user before the defaults are overwritten. Without it the
    // exchange below could yield an empty previous user although one had been saved.
    platform::Ref<VZUser> previous = localUser();
    if (user)
        defaults()->setObject(platform::Value(user->archive()), kLocalUserKey);
    else
        defaults()->removeObjectForKey(kLocalUserKey);
    if (auto self = sharedInstance())
    {
        std::lock_guard lock(self->m_mutex);
        // The exchanged value replaces the earlier reading, so if another thread set a user in
        // between, that one is reported as the previous user.
        previous = std::exchange(self->mCachedLocalUser, user);
    }
    // Posted after the lock's scope has ended, so an observer may call localUser() from its
    // handler without meeting a mutex this call still holds.
    postUserChangedNotificationFromUser(previous, user);
}

void VadoZidor::loggedInUserChangedNameTo(const std::string& name)
{
    setLoggedInUserHasSetName(true);
    platform::Ref<VZUser> current = localUser();
    // A copy: the cached user may be read on another thread while it is renamed.
    auto renamed = current ? VZUser::unarchive(current->archive()) : VZUser::invalidUser();
    if (!renamed)
        renamed = VZUser::invalidUser();
    renamed->setName(name);
    // Going through setLocalUser saves the new archive, replaces the cached user and posts the
    // change. As the old and new users are separate objects, an observer can compare their names.
    setLocalUser(renamed);
}

std::string VadoZidor::lastLoggedInUserName()
{
    auto u = localUser();
    // An empty result can mean either that there is no local user or that the user's name is
    // empty.
    return u ? u->name() : std::string();
}
std::string VadoZidor::lastLoggedInUserId()
{
    auto u = localUser();
    return u ? u->resourceId() : std::string();
}
std::string VadoZidor::lastLoggedInUserProfilePictureUrl()
{
    auto u = localUser();
    return u ? u->profilePictureUrl() : std::string();
}
bool VadoZidor::lastLoggedInUserUsesFacebookProfilePicture()
{
    auto u = localUser();
    return u && u->usesFacebookProfilePicture();
}

// There is no cache here, unlike localUser: each call unarchives the stored data afresh. A change
// to the returned object is not saved until it is passed to setLocalGameProfileInfo.
platform::Ref<VZGameProfilePageInfo> VadoZidor::localGameProfileInfo()
{
    auto data = defaults()->dataForKey(kLocalGameInfoKey);
    return data ? VZGameProfilePageInfo::unarchive(*data) : nullptr;
}

void VadoZidor::setLocalGameProfileInfo(const platform::Ref<VZGameProfilePageInfo>& info)
{
    // Clearing the info removes only its own key; the client application id saved earlier stays.
    if (!info)
    {
        defaults()->removeObjectForKey(kLocalGameInfoKey);
        return;
    }
    defaults()->setObject(platform::Value(info->archive()), kLocalGameInfoKey);
    // An info without an id (the default one) leaves the client application id as it is.
    if (info->hasResourceId())
        setClientApplicationId(info->resourceId());
}

// Without a readable profile info the answer is no, here and in the three checks below. Each check
// unarchives the info again, so keep the object when several are needed together.
bool VadoZidor::appHasFeaturedApplication()
{
    auto i = localGameProfileInfo();
    return i && i->hasFeaturedApplication;
}
bool VadoZidor::appHasLeaderboards()
{
    auto i = localGameProfileInfo();
    return i && i->hasLeaderboards;
}
bool VadoZidor::appHasChallenges()
{
    auto i = localGameProfileInfo();
    return i && i->hasChallenges;
}
bool VadoZidor::appHasAchievements()
{
    auto i = localGameProfileInfo();
    return i && i->hasAchievements;
}

// Reading can also write: the first call for a user stores kDistantPast under that user's key and
// returns it, so later calls find a date.
platform::Date VadoZidor::lastAnnouncementDateForLocalUser()
{
    const std::string key = kLastAnnouncementDatePrefix + lastLoggedInUserId();
    const platform::Value v = defaults()->objectForKey(key);
    // A value that is not a date is treated like a missing one and is overwritten.
    if (v.isDate())
        return v.date();
    defaults()->setObject(platform::Value(kDistantPast), key);
    return kDistantPast;
}

void VadoZidor::setLastAnnouncementDateForLocalUser(platform::Date date)
{
    // The date only moves forward. With 1000 stored, 900 and 1000 are ignored and 1001 replaces
    // it, so an older announcement arriving late cannot set the mark back.
    if (date.secondsSince1970 <= lastAnnouncementDateForLocalUser().secondsSince1970)
        return;
    defaults()->setObject(platform::Value(date), kLastAnnouncementDatePrefix + lastLoggedInUserId());
}

// Tells whether there is an answer at all: a stored NO counts as much as a YES, and only a missing
// key gives false.
bool VadoZidor::hasUserSetDedirAccess()
{
    return defaults()->stringForKey(kApprovalKey).has_value();
}

bool VadoZidor::_hasUserApprovedDedir()
{
    // An absent string compares unequal to YES, so a user who has not answered counts as not
    // approved.
    return defaults()->stringForKey(kApprovalKey) == "YES";
}

void VadoZidor::setUserApprovedDedir()
{
    defaults()->setObject(platform::Value(std::string("YES")), kApprovalKey);
}

void VadoZidor::setUserDeniedDedir()
{
    defaults()->setObject(platform::Value(std::string("NO")), kApprovalKey);
}

// Takes back the answer, so hasUserSetDedirAccess() is false again, and also drops the local
// identity. Replacing the user posts a user change, and this happens before the provider's stored
// credentials are destroyed.
void VadoZidor::_resetHasUserSetDedirAccess()
{
    defaults()->removeObjectForKey(kApprovalKey);
    setLocalUser(VZUser::invalidUser());
    subsystems().services->providerDestroyLocalCredentials(provider().get());
}
