/*
 * Fixes the texts by which the kit and the game recognise notifications, their entries, dashboard
 * pages and settings. The posting functions of VadoZidor send a notification name with a
 * dictionary filled under the matching info keys, and an observer has to look a value up under the
 * same constant. The constants are views over string literals, so they stay valid for the whole
 * run, and they are inline, so many sources can include the header and share one definition. Code
 * that needs an owning dictionary key converts them to std::string.
 */
#pragma once
// The kit's notification names and user-info keys (each text equals its name), the two plain names
// the account screens and the framed navigation exchange, and the names of the dashboard's tabs
// and pages a game opens it at, and the keys of the settings dictionary the game passes at
// initialisation.

#include <string_view>

// Notifications and their user-info keys.
inline constexpr std::string_view VZNSNotificationUserOnline = "VZNSNotificationUserOnline";
inline constexpr std::string_view VZNSNotificationUserOffline = "VZNSNotificationUserOffline";
// Posted by postUserChangedNotificationFromUser with up to two entries. A side that is null gets
// no entry, so a change from no user to a user carries only the current one.
inline constexpr std::string_view VZNSNotificationUserChanged = "VZNSNotificationUserChanged";
// The value is the user's archive as data, not a user object; VadoZidor::userFromNotification
// turns it back into one.
inline constexpr std::string_view VZNSNotificationInfoPreviousUser = "VZNSNotificationInfoPreviousUser";
inline constexpr std::string_view VZNSNotificationInfoCurrentUser = "VZNSNotificationInfoCurrentUser";
// The count notifications come in pairs, a name and its info key. For example,
// postUnviewedChallengeCountChangedTo(4) posts this name with a single entry, 4 under
// VZNSNotificationInfoUnviewedChallengeCount.
inline constexpr std::string_view VZNSNotificationUnviewedChallengeCountChanged =
    "VZNSNotificationUnviewedChallengeCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnviewedChallengeCount =
    "VZNSNotificationInfoUnviewedChallengeCount";
inline constexpr std::string_view VZNSNotificationPendingFriendCountChanged =
    "VZNSNotificationPendingFriendCountChanged";
inline constexpr std::string_view VZNSNotificationInfoPendingFriendCount =
    "VZNSNotificationInfoPendingFriendCount";
inline constexpr std::string_view VZNSNotificationAddFriend = "VZNSNotificationAddFriend";
inline constexpr std::string_view VZNSNotificationRemoveFriend = "VZNSNotificationRemoveFriend";
// Adding and removing a friend share this key, so an observer handling both has to tell them apart
// by the notification's name.
inline constexpr std::string_view VZNSNotificationInfoFriend = "VZNSNotificationInfoFriend";
inline constexpr std::string_view VZNSNotificationUnreadAnnouncementCountChanged =
    "VZNSNotificationUnreadAnnouncementCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnreadAnnouncementCount =
    "VZNSNotificationInfoUnreadAnnouncementCount";
inline constexpr std::string_view VZNSNotificationUnreadInboxCountChanged =
    "VZNSNotificationUnreadInboxCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnreadInboxCount =
    "VZNSNotificationInfoUnreadInboxCount";
inline constexpr std::string_view VZNSNotificationUnreadIMCountChanged =
    "VZNSNotificationUnreadIMCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnreadIMCount = "VZNSNotificationInfoUnreadIMCount";
inline constexpr std::string_view VZNSNotificationUnreadPostCountChanged =
    "VZNSNotificationUnreadPostCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnreadPostCount = "VZNSNotificationInfoUnreadPostCount";
inline constexpr std::string_view VZNSNotificationUnreadInviteCountChanged =
    "VZNSNotificationUnreadInviteCountChanged";
inline constexpr std::string_view VZNSNotificationInfoUnreadInviteCount =
    "VZNSNotificationInfoUnreadInviteCount";
// Its two entries are plain strings under the short keys "user" and "presence" further down, whose
// texts differ from their constants' names.
inline constexpr std::string_view VZNSNotificationFriendPresenceChanged =
    "VZNSNotificationFriendPresenceChanged";
inline constexpr std::string_view VZNSNotificationDashboardOrientationChanged =
    "VZNSNotificationDashboardOrientationChanged";
// Sent together with the old orientation, both as integers, so an observer need not remember the
// former one.
inline constexpr std::string_view VZNSNotificationInfoNewOrientation = "VZNSNotificationInfoNewOrientation";
inline constexpr std::string_view VZNSNotificationInfoOldOrientation = "VZNSNotificationInfoOldOrientation";
inline constexpr std::string_view VZNSNotificationBootstrapBegan = "VZNSNotificationBootstrapBegan";
// A user-info key, not a notification, though it is spelt like one. It holds the user id of the
// began notification and is absent when the bootstrap was announced without an id.
inline constexpr std::string_view VZNSNotificationBootstrapBeganUserId =
    "VZNSNotificationBootstrapBeganUserId";
inline constexpr std::string_view VZNSNotificationBootstrapSucceeded = "VZNSNotificationBootstrapSucceeded";
inline constexpr std::string_view VZNSNotificationBootstrapFailed = "VZNSNotificationBootstrapFailed";
// Posted right after either the succeeded or the failed notification, so an observer that only
// needs to know a bootstrap has ended can listen to this one name.
inline constexpr std::string_view VZNSNotificationBootstrapCompleted = "VZNSNotificationBootstrapCompleted";
// Posted with no object and no user info.
inline constexpr std::string_view VZNSNotificationFullscreenFrameOn = "VZNSNotificationFullscreenFrameOn";
inline constexpr std::string_view VZNSNotificationFullscreenFrameOff = "VZNSNotificationFullscreenFrameOff";
// Keys of the friend-presence notification.
inline constexpr std::string_view VZNSNotificationInfoUser = "user";
inline constexpr std::string_view VZNSNotificationInfoPresence = "presence";

// The names a game opens the dashboard with: its three tabs' controllers and the pages pushed on
// the game's tab.
inline constexpr std::string_view VadoZidorDashBoardTabNowPlaying = "GameProfile";
inline constexpr std::string_view VadoZidorDashBoardTabDuDodoz = "DuDodoz";
// The text is not the last word of the constant: "Games" written by hand would not equal
// "GameDiscovery", so refer to the constant.
inline constexpr std::string_view VadoZidorDashBoardTabGames = "GameDiscovery";
inline constexpr std::string_view VadoZidorControllerAchievementsList = "AchievementList";
inline constexpr std::string_view VadoZidorControllerLeaderboardsList = "Leaderboard";
inline constexpr std::string_view VadoZidorControllerChallengesList = "ChallengeList";
// Text and constant differ here as well: the page for finding friends goes by "ImportFriends".
inline constexpr std::string_view VadoZidorControllerFindFriends = "ImportFriends";
inline constexpr std::string_view VadoZidorControllerWhosPlaying = "WhosPlaying";
inline constexpr std::string_view VadoZidorControllerHighScores = "HighScore";

// Keys of the settings dictionary. The three short ones and the legacy-compression key (whose text
// lacks "Legacy") are as the service's games have always written them.
inline constexpr std::string_view VadoZidorSettingDashboardOrientation = "DashboardOrientation";
// The text has no prefix, so an entry written under the constant's full name is a different key
// and would not be found under this one.
inline constexpr std::string_view VadoZidorSettingShortDisplayName = "ShortDisplayName";
inline constexpr std::string_view VadoZidorSettingEnablePushNotifications = "EnablePushNotifications";
// From here to the end each text repeats its constant's name, save for the legacy-compression key.
inline constexpr std::string_view VadoZidorSettingDisableUserGeneratedContent =
    "VadoZidorSettingDisableUserGeneratedContent";
inline constexpr std::string_view VadoZidorSettingNotificationPosition =
    "VadoZidorSettingNotificationPosition";
inline constexpr std::string_view VadoZidorSettingAlwaysAskForApprovalInDebug =
    "VadoZidorSettingAlwaysAskForApprovalInDebug";
inline constexpr std::string_view VadoZidorSettingPresentationWindow = "VadoZidorSettingPresentationWindow";
inline constexpr std::string_view VadoZidorSettingInitialUserId = "VadoZidorSettingInitialUserId";
inline constexpr std::string_view VadoZidorSettingOverrideSuffixString =
    "VadoZidorSettingOverrideSuffixString";
inline constexpr std::string_view VadoZidorSettingOverrideClassNamePrefixString =
    "VadoZidorSettingOverrideClassNamePrefixString";
inline constexpr std::string_view VadoZidorSettingDisableCloudStorageCompression =
    "VadoZidorSettingDisableCloudStorageCompression";
inline constexpr std::string_view VadoZidorSettingOutputCloudStorageCompressionRatio =
    "VadoZidorSettingOutputCloudStorageCompressionRatio";
// Searching for the constant's name does not turn up a dictionary that spells out this text; look
// for both when tracing the option.
inline constexpr std::string_view VadoZidorSettingCloudStorageLegacyHeaderlessCompression =
    "VadoZidorSettingCloudStorageHeaderlessCompression";
inline constexpr std::string_view VadoZidorSettingGameCenterEnabled = "VadoZidorSettingGameCenterEnabled";
inline constexpr std::string_view VadoZidorSettingRequireOnlineStatus = "VadoZidorSettingRequireOnlineStatus";
inline constexpr std::string_view VadoZidorSettingPromptUserForLogin = "VadoZidorSettingPromptUserForLogin";
inline constexpr std::string_view VadoZidorSettingDisableLocationServices =
    "VadoZidorSettingDisableLocationServices";
inline constexpr std::string_view VadoZidorSettingSnapDashboardRotation =
    "VadoZidorSettingSnapDashboardRotation";
