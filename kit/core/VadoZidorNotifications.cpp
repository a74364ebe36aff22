// One of the sources of VadoZidor (declared in VadoZidor.h), each holding one of its concerns.
// The facade's notifications and its settings in the user defaults.

#include "kit/core/VadoZidor.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <deque>
#include <mutex>

namespace
{
// The same two keys serve the registered defaults, the stored values and the reads below. Changing
// a text would leave a value already stored on a device unread.
constexpr const char* kPollingFrequencyDefaultKey = "VadoZidorSettingPollingFrequencyDefault";
constexpr const char* kPollingFrequencyChatKey = "VadoZidorSettingPollingFrequencyChat";

// Users travel as archived data, which userFromNotification reads back. A null user gives an empty
// value, so the caller's key is still present but holds no user.
platform::Value userValue(const platform::Ref<VZUser>& user)
{
    return user ? platform::Value(user->archive()) : platform::Value();
}

// The notifications posted on kit threads that the main thread has not delivered yet, oldest first.
struct PendingPosts
{
    // Guards posts, and is held only while the queue is changed, never while observers run.
    std::mutex mutex;
    std::deque<std::pair<std::string, platform::Dictionary>> posts;
};

PendingPosts& pendingPosts()
{
    // Created on first use and shared by the posting threads and the main thread.
    static PendingPosts pending;
    return pending;
}

// One at a time, outside the lock: an observer may post again.
void deliverPendingPosts()
{
    PendingPosts& pending = pendingPosts();
    for (;;)
    {
        // Moved out of the queue so that the lock can be released before the observers run. With A
        // and B queued, an observer of A that posts C on the main thread enters this function
        // again: B is delivered, then C, and the outer loop then finds the queue empty. Holding
        // the mutex across the post would make that nested call lock it a second time.
        std::pair<std::string, platform::Dictionary> next;
        {
            std::lock_guard lock(pending.mutex);
            // An empty queue is an ordinary case: a post made on the main thread may already have
            // delivered what this call was scheduled for.
            if (pending.posts.empty())
                return;
            next = std::move(pending.posts.front());
            pending.posts.pop_front();
        }
        platform::NotificationCenter::defaultCenter().postNotificationName(next.first, nullptr,
                                                                           std::move(next.second));
    }
}
} // namespace

void VadoZidor::postOnMainThread(std::string_view name, platform::Dictionary userInfo)
{
    // Observers are the kit's screens (badges, the framed navigation, the inbox): they run on the
    // main thread only. A post from a kit thread is queued there rather than waited for, so the
    // posting thread never blocks on the main thread. A post on the main thread delivers the queued
    // ones first, so that observers hear changes in the order they were made: a log-out on the
    // main thread is never followed by the user an earlier bootstrap set.
    if (platform::RunLoop::isMainThread())
    {
        deliverPendingPosts();
        platform::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                           std::move(userInfo));
        // A main-thread post has reached its observers by the time this returns; one from another
        // thread may not have.
        return;
    }
    {
        PendingPosts& pending = pendingPosts();
        std::lock_guard lock(pending.mutex);
        pending.posts.emplace_back(std::string(name), std::move(userInfo));
    }
    // Scheduled after the lock is released, once for each queued post. The first of these calls to
    // run empties the queue and the others return at once.
    platform::performOnMainThread(deliverPendingPosts, false);
}

void VadoZidor::dropPendingPosts()
{
    // Discards only what is still queued. Deliveries already scheduled on the main thread still
    // run and find nothing, and a post already taken off the queue still reaches its observers.
    PendingPosts& pending = pendingPosts();
    std::lock_guard lock(pending.mutex);
    pending.posts.clear();
}

platform::Ref<VZUser> VadoZidor::userFromNotification(const platform::Notification& n, std::string_view key)
{
    // A missing key and a value that is not data both give a null user, so callers have to check
    // the result.
    const platform::Value* v = n.userInfo.find(key);
    if (!v || !v->isData())
        return {};
    return VZUser::unarchive(v->data());
}

void VadoZidor::postUserChangedNotificationFromUser(const platform::Ref<VZUser>& from,
                                                    const platform::Ref<VZUser>& to)
{
    // A null side is left out rather than sent as an empty value. From no user to user U, the
    // dictionary holds just the current-user key; from U to no user, just the previous-user key.
    platform::Dictionary info;
    if (from)
        info.set(std::string(VZNSNotificationInfoPreviousUser), userValue(from));
    if (to)
        info.set(std::string(VZNSNotificationInfoCurrentUser), userValue(to));
    postOnMainThread(VZNSNotificationUserChanged, std::move(info));
}

// Generates one posting method per count, so that they differ only in the notification's name and
// its key. For example, postUnreadInboxCountChangedTo(3) posts
// VZNSNotificationUnreadInboxCountChanged with 3 under VZNSNotificationInfoUnreadInboxCount.
#define VZ_POST_COUNT(method, name, key)                                                                     \
    void VadoZidor::method(unsigned count)                                                                   \
    {                                                                                                        \
        postOnMainThread(name, {{std::string(key), platform::Value(count)}});                                \
    }
VZ_POST_COUNT(postUnviewedChallengeCountChangedTo, VZNSNotificationUnviewedChallengeCountChanged,
              VZNSNotificationInfoUnviewedChallengeCount)
VZ_POST_COUNT(postPendingFriendsCountChangedTo, VZNSNotificationPendingFriendCountChanged,
              VZNSNotificationInfoPendingFriendCount)
VZ_POST_COUNT(postUnreadAnnouncementCountChangedTo, VZNSNotificationUnreadAnnouncementCountChanged,
              VZNSNotificationInfoUnreadAnnouncementCount)
VZ_POST_COUNT(postUnreadInboxCountChangedTo, VZNSNotificationUnreadInboxCountChanged,
              VZNSNotificationInfoUnreadInboxCount)
VZ_POST_COUNT(postUnreadIMCountChangedTo, VZNSNotificationUnreadIMCountChanged,
              VZNSNotificationInfoUnreadIMCount)
VZ_POST_COUNT(postUnreadPostCountChangedTo, VZNSNotificationUnreadPostCountChanged,
              VZNSNotificationInfoUnreadPostCount)
VZ_POST_COUNT(postUnreadInviteCountChangedTo, VZNSNotificationUnreadInviteCountChanged,
              VZNSNotificationInfoUnreadInviteCount)
#undef VZ_POST_COUNT

void VadoZidor::postAddFriend(const platform::Ref<VZUser>& user)
{
    // Unlike the user-changed notification, the key is set even for a null user, with an empty
    // value.
    postOnMainThread(VZNSNotificationAddFriend, {{std::string(VZNSNotificationInfoFriend), userValue(user)}});
}

void VadoZidor::postRemoveFriend(const platform::Ref<VZUser>& user)
{
    postOnMainThread(VZNSNotificationRemoveFriend,
                     {{std::string(VZNSNotificationInfoFriend), userValue(user)}});
}

void VadoZidor::postFriendPresenceChanged(const std::string& user, const std::string& presence)
{
    platform::logf("User: %s, Presence: %s", user.c_str(), presence.c_str());
    postOnMainThread(VZNSNotificationFriendPresenceChanged,
                     {{std::string(VZNSNotificationInfoUser), user},
                      {std::string(VZNSNotificationInfoPresence), presence}});
}

void VadoZidor::postDashboardOrientationChangedTo(int newOrientation, int oldOrientation)
{
    postOnMainThread(VZNSNotificationDashboardOrientationChanged,
                     {{std::string(VZNSNotificationInfoNewOrientation), newOrientation},
                      {std::string(VZNSNotificationInfoOldOrientation), oldOrientation}});
}

void VadoZidor::postBootstrapBegan(const std::optional<std::string>& userId)
{
    // With no user id the dictionary stays empty, so observers tell that case by the missing key.
    platform::Dictionary info;
    if (userId)
        info.set(std::string(VZNSNotificationBootstrapBeganUserId), *userId);
    postOnMainThread(VZNSNotificationBootstrapBegan, std::move(info));
}

void VadoZidor::postBootstrapSucceeded()
{
    // The outcome goes first and the completion second; the queue keeps that order when this runs
    // on the bootstrap thread.
    postOnMainThread(VZNSNotificationBootstrapSucceeded);
    postOnMainThread(VZNSNotificationBootstrapCompleted);
}

void VadoZidor::postBootstrapFailed()
{
    postOnMainThread(VZNSNotificationBootstrapFailed);
    postOnMainThread(VZNSNotificationBootstrapCompleted);
}

void VadoZidor::intiailizeSettings()
{
    // Registered defaults answer only while nothing has been stored under the key, so this does
    // not overwrite a chosen frequency. They are texts, "30" and "3", while the store functions
    // write integers; the getters read both through integerForKey.
    platform::UserDefaults::standardUserDefaults()->registerDefaults(
        {{kPollingFrequencyDefaultKey, std::string("30")}, {kPollingFrequencyChatKey, std::string("3")}});
}

void VadoZidor::storePollingFrequencyDefault(unsigned seconds)
{
    // Only the stored value changes here; a running poller is altered through setPollingFrequency.
    // The value is kept as an int, so seconds has to fit in one.
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(int(seconds)),
                                                              kPollingFrequencyDefaultKey);
}

void VadoZidor::storePollingFrequencyInChat(unsigned seconds)
{
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(int(seconds)),
                                                              kPollingFrequencyChatKey);
}

std::int64_t VadoZidor::getPollingFrequencyDefault()
{
    return platform::UserDefaults::standardUserDefaults()->integerForKey(kPollingFrequencyDefaultKey);
}

std::int64_t VadoZidor::getPollingFrequencyInChat()
{
    return platform::UserDefaults::standardUserDefaults()->integerForKey(kPollingFrequencyChatKey);
}

std::optional<std::string> VadoZidor::applicationDisplayName()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    // The name is copied into the result while the lock is held, so the caller may keep it however
    // the instance changes later.
    std::lock_guard lock(self->m_mutex);
    return self->mDisplayName;
}

std::optional<std::string> VadoZidor::applicationShortDisplayName()
{
    auto self = sharedInstance();
    if (!self)
        return std::nullopt;
    std::lock_guard lock(self->m_mutex);
    return self->mShortDisplayName;
}
