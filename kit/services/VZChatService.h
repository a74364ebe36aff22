/*
 * Declares the chat resources and the services that fetch them. Each resource lists its reply
 * fields in describeFields, and the services map resource names to these classes so that replies
 * become typed objects. Callers use the static functions, which report through success and failure
 * delegates. Only the room instance service keeps state of its own: a join first marks the room as
 * being joined, and the reply turns it into the last room, which stays available from memory.
 */
#pragma once
// Chat: room definitions (kinds of room), room instances (open rooms with their occupants) and
// messages. The room services list and join rooms; the message service lets the poller fetch new
// messages. Messages are sent by the chat page's form, not by a service call.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>

// The room kinds and their tests, shared by definitions and instances.
class VZChatRoomKind
{
public:
    [[nodiscard]] const std::string& roomName() const noexcept { return m_roomName; }
    void setRoomName(const std::string& v) { m_roomName = v; }
    [[nodiscard]] const std::string& roomType() const noexcept { return m_roomType; }
    void setRoomType(const std::string& v) { m_roomType = v; }
    // The three tests compare the room type with the ids that VZChatRoomDefinition returns, for
    // definitions and instances alike.
    [[nodiscard]] bool isGlobalRoom() const;
    [[nodiscard]] bool isDeveloperRoom() const;
    [[nodiscard]] bool isApplicationRoom() const;

protected:
    // Protected and not virtual: the class is only a base for sharing members, and nobody outside
    // can delete a room through a VZChatRoomKind pointer.
    ~VZChatRoomKind() = default;

private:
    std::string m_roomName;
    std::string m_roomType;
};

class VZChatRoomDefinition : public vz::ResourceDeclaration<VZChatRoomDefinition, "VZChatRoomDefinition">,
                             public VZChatRoomKind
{
public:
    static constexpr const char* kResourceName = "chat_room_definition";
    static constexpr const char* kDiscoveredNotification = "vadozidor_chat_room_definition_discovered";
    static void describeFields(VZResourceDataMap& m);

    // These three ids are matched against the room_type value of a reply, so changing one here
    // alone makes its test in VZChatRoomKind fail.
    [[nodiscard]] static const char* getGlobalRoomTypeId() { return "global_room"; }
    [[nodiscard]] static const char* getDeveloperRoomTypeId() { return "developer_room"; }
    [[nodiscard]] static const char* getApplicationRoomTypeId() { return "application_room"; }
};

class VZChatRoomInstance : public vz::ResourceDeclaration<VZChatRoomInstance, "VZChatRoomInstance">,
                           public VZChatRoomKind
{
public:
    static constexpr const char* kResourceName = "chat_room_instance";
    static constexpr const char* kDiscoveredNotification = "vadozidor_chat_room_instance_discovered";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] std::int32_t numUsersInRoom() const noexcept { return m_numUsers; }
    [[nodiscard]] std::int32_t maxNumUsersInRoom() const noexcept { return m_maxNumUsers; }

private:
    // Both counts stay 0 until a reply supplies them, so 0 can also mean that nothing was
    // received.
    std::int32_t m_numUsers = 0;
    std::int32_t m_maxNumUsers = 0;
};

class VZChatMessage : public vz::ResourceDeclaration<VZChatMessage, "VZChatMessage">
{
public:
    static constexpr const char* kResourceName = "chat_message";
    static constexpr const char* kDiscoveredNotification = "vadozidor_chat_message_discovered";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& message() const noexcept { return m_message; }
    void setMessage(const std::string& v) { m_message = v; }
    // As the server sent it.
    [[nodiscard]] const std::string& date() const noexcept { return m_date; }
    [[nodiscard]] const std::string& playerCurrentGameIconUrl() const noexcept { return m_iconUrl; }
    [[nodiscard]] bool doesLocalPlayerOwnGame() const noexcept { return m_ownsGame; }
    [[nodiscard]] const platform::Ref<VZUser>& user() const noexcept { return m_user; }
    // Taken by value and moved into the member, which saves a second change of the reference
    // count.
    void setUser(platform::Ref<VZUser> u) { m_user = std::move(u); }

private:
    std::string m_message;
    std::string m_date;
    std::string m_iconUrl;
    bool m_ownsGame = false;
    // Null until setUser is called, so readers of user() must check it.
    platform::Ref<VZUser> m_user;
};

class VZChatRoomDefinitionService : public VZService, public vz::ServiceSingleton<VZChatRoomDefinitionService>
{
public:
    // The page argument is not sent.
    static platform::Ref<VZRequestHandle> getPage(int page, bool includeGlobalRooms,
                                                  bool includeDeveloperRooms, bool includeApplicationRooms,
                                                  bool includeLastVisitedRoom, const VZDelegate& onSuccess,
                                                  const VZDelegate& onFailure);
    // Asks for every kind of room and the last visited one; the 1 is only a filler for the unsent
    // page.
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure)
    {
        return getPage(1, true, true, true, true, onSuccess, onFailure);
    }
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZChatRoomInstanceService : public VZService, public vz::ServiceSingleton<VZChatRoomInstanceService>
{
public:
    // The limit is exclusive: at exactly 10.0 seconds the room counts as old and is requested
    // again.
    static constexpr double kLastRoomCacheSeconds = 10.0;

    static platform::Ref<VZRequestHandle> getPage(int page, const VZChatRoomDefinition& definition,
                                                  const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // Fails through onFailure when the service or the room is missing. Pass rejoining as true to
    // keep the chat messages already polled; false makes the poller drop them and poll at once.
    static platform::Ref<VZRequestHandle> attemptToJoinRoom(const platform::Ref<VZChatRoomInstance>& room,
                                                            bool rejoining, const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    // The cached room while it is younger than 10 seconds (nothing is sent); else asks the server.
    static platform::Ref<VZRequestHandle> loadLastRoomJoined(const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure);
    // Ignores the age of the room, unlike loadLastRoomJoined, and never sends anything. Null when
    // the service does not exist or no last room is known.
    [[nodiscard]] static platform::Ref<VZChatRoomInstance> getCachedLastRoomJoined();
    // Seconds since the last room was set from the server (very large when it never was).
    [[nodiscard]] static double getTimeSinceLastRoomUpdated();

    [[nodiscard]] const platform::Ref<VZChatRoomInstance>& lastRoom() const noexcept { return mLastRoom; }
    [[nodiscard]] const platform::Ref<VZChatRoomInstance>& roomJoining() const noexcept
    {
        return mRoomJoining;
    }
    [[nodiscard]] bool rejoiningRoom() const noexcept { return mRejoiningRoom; }

    void populateKnownResources(VZResourceNameMap& map) override;
    // Success callbacks of the two requests, public so that a delegate can be made from them.
    // nextCall carries the caller's own success delegate and may be null.
    void _onJoined(platform::Object* reply, VZDelegateChained* nextCall);
    void _onLastRoomLoaded(platform::Object* reply, VZDelegateChained* nextCall);

private:
    // Set by a join or by a last-room reply; a reply without exactly one room resets it to null.
    platform::Ref<VZChatRoomInstance> mLastRoom;
    // Holds the requested room between attemptToJoinRoom and _onJoined, which moves it to
    // mLastRoom and clears it.
    platform::Ref<VZChatRoomInstance> mRoomJoining;
    // Remembers the rejoining argument for _onJoined, which sets it back to false after use.
    bool mRejoiningRoom = false;
    // Empty until the first join or last-room reply; an optional keeps that state apart from a
    // clock reading of 0.
    std::optional<double> mLastUpdateOfLastRoom;
};

class VZChatMessageService : public VZService, public vz::ServiceSingleton<VZChatMessageService>
{
public:
    // Forgets what the poller saw of chat messages and polls at once.
    static void clearCacheAndPollNow();
    // No request: the success is called at once with nothing.
    static void getIndexOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure);

    void populateKnownResources(VZResourceNameMap& map) override;
    // Registers the same class record that clearCacheAndPollNow clears, so the two must continue
    // to name the same class.
    void registerPolledResources(VZPoller& poller) override;
};
