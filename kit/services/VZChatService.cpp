/*
 * Binds chat reply fields to resource objects and runs the requests for listing, joining and
 * recalling rooms. The join and last-room calls route a successful reply through a callback on the
 * shared service instance, which updates its state before the caller's delegate runs. That state,
 * the last room and the time it was set, lets a later lookup be answered without a request. A join
 * that is not a rejoin also restarts the polling of messages.
 */
#include "kit/services/VZChatService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZServiceSupport.h"

#include "platform/foundation/Clock.h"

#include <limits>

// The type is compared by content, case included, so a room with an empty or unknown type answers
// false to all three tests.
bool VZChatRoomKind::isGlobalRoom() const
{
    return m_roomType == VZChatRoomDefinition::getGlobalRoomTypeId();
}

bool VZChatRoomKind::isDeveloperRoom() const
{
    return m_roomType == VZChatRoomDefinition::getDeveloperRoomTypeId();
}

bool VZChatRoomKind::isApplicationRoom() const
{
    return m_roomType == VZChatRoomDefinition::getApplicationRoomTypeId();
}

void VZChatRoomDefinition::describeFields(VZResourceDataMap& m)
{
    m.addField("room_name", &VZChatRoomDefinition::setRoomName);
    m.addField("room_type", &VZChatRoomDefinition::setRoomType);
}

// Name and type are private to VZChatRoomKind and so go through its setters; the two counts belong
// to this class and are bound by member pointer.
void VZChatRoomInstance::describeFields(VZResourceDataMap& m)
{
    m.addField("room_name", &VZChatRoomInstance::setRoomName);
    vz::bindField<VZChatRoomInstance>(m, "num_users_in_room", &VZChatRoomInstance::m_numUsers);
    vz::bindField<VZChatRoomInstance>(m, "max_num_users_in_room", &VZChatRoomInstance::m_maxNumUsers);
    m.addField("room_type", &VZChatRoomInstance::setRoomType);
}

void VZChatMessage::describeFields(VZResourceDataMap& m)
{
    m.addField("message", &VZChatMessage::setMessage);
    vz::bindField<VZChatMessage>(m, "date", &VZChatMessage::m_date);
    vz::bindField<VZChatMessage>(m, "player_current_game_icon_url", &VZChatMessage::m_iconUrl);
    vz::bindField<VZChatMessage>(m, "local_user_owns_application", &VZChatMessage::m_ownsGame);
    m.addNestedResourceField("user", &VZChatMessage::setUser, VZUser::resourceClassRecord());
}

// --- Room definitions

void VZChatRoomDefinitionService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZChatRoomDefinition::kResourceName, VZChatRoomDefinition::resourceClassRecord());
    map.addResource(VZChatRoomInstance::kResourceName, VZChatRoomInstance::resourceClassRecord());
}

platform::Ref<VZRequestHandle>
VZChatRoomDefinitionService::getPage(int, bool includeGlobalRooms, bool includeDeveloperRooms,
                                     bool includeApplicationRooms, bool includeLastVisitedRoom,
                                     const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The application flag is passed before the developer flag, the reverse of this function's
    // parameters. All four are bool, so the compiler would not notice a swap.
    return vz::call<VZChatRoomDefinitionService, vz::Api::chatRoomDefinitions>(
        {}, onSuccess, onFailure, includeGlobalRooms, includeApplicationRooms, includeDeveloperRooms,
        includeLastVisitedRoom);
}

// --- Room instances

void VZChatRoomInstanceService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZChatRoomInstance::kResourceName, VZChatRoomInstance::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZChatRoomInstanceService::getPage(int page,
                                                                  const VZChatRoomDefinition& definition,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    return vz::call<VZChatRoomInstanceService, vz::Api::chatRoomInstances>({}, onSuccess, onFailure,
                                                                           definition.resourceId(), page);
}

platform::Ref<VZRequestHandle>
VZChatRoomInstanceService::attemptToJoinRoom(const platform::Ref<VZChatRoomInstance>& room, bool rejoining,
                                             const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self || !room)
        return vz::refuse(onFailure);
    // Stored before the request goes out, because _onJoined takes the room from here and not from
    // the reply.
    self->mRoomJoining = room;
    self->mRejoiningRoom = rejoining;
    return vz::call<VZChatRoomInstanceService, vz::Api::chatRoomJoin>(
        {}, VZDelegate(self.get(), &VZChatRoomInstanceService::_onJoined, onSuccess), onFailure,
        room->resourceId());
}

void VZChatRoomInstanceService::_onJoined(platform::Object* reply, VZDelegateChained* nextCall)
{
    // Entering another room makes the poller forget its messages and fetch again; a rejoin keeps
    // them.
    if (!mRejoiningRoom)
        VZChatMessageService::clearCacheAndPollNow();
    mLastRoom = mRoomJoining;
    mRoomJoining = nullptr;
    mRejoiningRoom = false;
    // Restarts the cache window, so a loadLastRoomJoined soon after the join answers with this
    // room.
    mLastUpdateOfLastRoom = platform::clock().now();
    if (nextCall)
        nextCall->invokeWith(platform::Ref<platform::Object>(reply));
}

platform::Ref<VZRequestHandle> VZChatRoomInstanceService::loadLastRoomJoined(const VZDelegate& onSuccess,
                                                                             const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    // With the room set at clock 100, a call at 105 sees 5 < 10 and answers from memory; at 110
    // the test fails and a request is sent. The remembered room may be null, and the success runs
    // before the null handle is returned.
    if (getTimeSinceLastRoomUpdated() < kLastRoomCacheSeconds)
    {
        onSuccess.invoke(self->mLastRoom);
        return nullptr;
    }
    return vz::call<VZChatRoomInstanceService, vz::Api::chatRoomLast>(
        {}, VZDelegate(self.get(), &VZChatRoomInstanceService::_onLastRoomLoaded, onSuccess), onFailure);
}

void VZChatRoomInstanceService::_onLastRoomLoaded(platform::Object* reply, VZDelegateChained* nextCall)
{
    mLastUpdateOfLastRoom = platform::clock().now();
    auto* series = dynamic_cast<VZPaginatedSeries*>(reply);
    // Only a series of exactly one entry gives a room. Otherwise null stays, and since the time is
    // already stamped, having no last room is remembered for the same 10 seconds.
    mLastRoom = nullptr;
    if (series && series->count() == 1)
        mLastRoom = platform::ref_cast<VZChatRoomInstance>(series->objectAtIndex(0));
    // Hands on the room, not the series, so the caller receives the same type as from the cached
    // path.
    if (nextCall)
        nextCall->invokeWith(mLastRoom);
}

platform::Ref<VZChatRoomInstance> VZChatRoomInstanceService::getCachedLastRoomJoined()
{
    auto self = sharedInstance();
    return self ? self->mLastRoom : nullptr;
}

double VZChatRoomInstanceService::getTimeSinceLastRoomUpdated()
{
    auto self = sharedInstance();
    // The largest double fails the age test in loadLastRoomJoined, so a room never set leads to a
    // request.
    if (!self || !self->mLastUpdateOfLastRoom)
        return std::numeric_limits<double>::max();
    return platform::clock().now() - *self->mLastUpdateOfLastRoom;
}

// --- Messages

void VZChatMessageService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZChatMessage::kResourceName, VZChatMessage::resourceClassRecord());
}

void VZChatMessageService::registerPolledResources(VZPoller& poller)
{
    poller.registerResourceClass(VZChatMessage::resourceClassRecord());
}

void VZChatMessageService::clearCacheAndPollNow()
{
    auto poller = platform::ref_cast<VZPoller>(VadoZidor::poller());
    if (!poller)
        return;
    // Cleared before polling, so that this very poll runs without the old record of seen messages.
    poller->clearCacheForResourceClass(VZChatMessage::resourceClassRecord());
    poller->pollNow();
}

void VZChatMessageService::getIndexOnSuccess(const VZDelegate& onSuccess, const VZDelegate&)
{
    onSuccess.invoke(nullptr);
}
