#include "kit/services/VZConversationService.h"

#include "kit/core/VZServerNotification.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZServiceSupport.h"

void VZConversation::describeFields(VZResourceDataMap& m)
{
    m.addField("subject", &VZConversation::setSubject, &VZConversation::subject);
    m.addField("updated_at", &VZConversation::setLastMessageAtFromString,
               &VZConversation::lastMessageAtAsString);
    m.addField("posts_count", &VZConversation::setMessageCountFromString,
               &VZConversation::messageCountAsString);
    m.addNestedResourceField("user", &VZConversation::setUser, &VZConversation::otherUser,
                             VZUser::resourceClassRecord());
    m.addNestedResourceField("other_user", &VZConversation::setUser, &VZConversation::otherUser,
                             VZUser::resourceClassRecord());
}

void VZConversation::setUser(platform::Ref<VZUser> user)
{
    if (!vz::isLocalUser(user))
        m_otherUser = std::move(user);
}

void VZConversation::setLastMessageAtFromString(const std::string& v)
{
    m_lastMessageAt = vz::railsDate(v);
}

std::string VZConversation::lastMessageAtAsString() const
{
    return vz::railsText(m_lastMessageAt);
}

void VZConversation::setMessageCountFromString(const std::string& v)
{
    m_messageCount = platform::intValue(v);
}

void VZSubscription::describeFields(VZResourceDataMap& m)
{
    m.addField("discussion_id", &VZSubscription::setDiscussionId, &VZSubscription::discussionId);
    m.addField("summary", &VZSubscription::setSummary, &VZSubscription::summary);
    m.addField("title", &VZSubscription::setTitle, &VZSubscription::title);
    m.addField("updated_at", &VZSubscription::setLastActivityFromString,
               &VZSubscription::lastActivityAsString);
    m.addField("last_viewed_at", &VZSubscription::setLastViewedFromString,
               &VZSubscription::lastViewedAsString);
    m.addField("unread_count", &VZSubscription::setUnreadCountFromString,
               &VZSubscription::unreadCountAsString);
    m.addField("locked", &VZSubscription::setLockedFromString, &VZSubscription::lockedAsString);
    m.addField("topic_id", &VZSubscription::setTopicId, &VZSubscription::topicId);
    m.addField("discussion_type", &VZSubscription::setTypeFromString, &VZSubscription::typeFromString);
    m.addNestedResourceField("user", &VZSubscription::setOtherUser, &VZSubscription::otherUser,
                             VZUser::resourceClassRecord());
    m.addNestedResourceField("discussion", &VZSubscription::setDiscussion, &VZSubscription::discussion,
                             VZForumThread::resourceClassRecord());
    m.addNestedResourceField("conversation", &VZSubscription::setConversation, &VZSubscription::conversation,
                             VZConversation::resourceClassRecord());
}

void VZSubscription::setTypeFromString(const std::string& v)
{
    if (v == "Forum")
        m_type = kForumThread;
    else if (v == "Conversation")
        m_type = kConversation;
}

std::string VZSubscription::typeFromString() const
{
    return m_type == kConversation ? "Conversation" : "Forum";
}

void VZSubscription::setLastActivityFromString(const std::string& v)
{
    m_lastActivity = vz::railsDate(v);
}

std::string VZSubscription::lastActivityAsString() const
{
    return vz::railsText(m_lastActivity);
}

void VZSubscription::setLastViewedFromString(const std::string& v)
{
    m_lastViewed = vz::railsDate(v);
}

std::string VZSubscription::lastViewedAsString() const
{
    return vz::railsText(m_lastViewed);
}

void VZSubscription::setUnreadCountFromString(const std::string& v)
{
    m_unreadCount = platform::intValue(v);
}

void VZSubscription::setLockedFromString(const std::string& v)
{
    m_locked = platform::boolValue(v);
}

// --- Services

void VZConversationService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZConversation::kResourceName, VZConversation::resourceClassRecord());
    map.addResource(VZForumPost::kResourceName, VZForumPost::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZConversationService::startConversationWithUser(const std::string& userId,
                                                                                const VZDelegate& onSuccess,
                                                                                const VZDelegate& onFailure)
{
    return vz::call<VZConversationService, vz::Api::conversationStart>({}, onSuccess, onFailure, userId);
}

platform::Ref<VZRequestHandle> VZConversationService::postMessage(const std::string& text,
                                                                  const std::string& conversationId,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    return vz::call<VZConversationService, vz::Api::conversationPost>({conversationId}, onSuccess, onFailure,
                                                                      text);
}

platform::Ref<VZRequestHandle>
VZConversationService::getConversationHistory(const std::string& conversationId, unsigned page,
                                              const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return vz::call<VZConversationService, vz::Api::conversationHistory>({conversationId}, onSuccess,
                                                                         onFailure, page);
}

platform::Ref<VZRequestHandle> VZConversationService::deleteConversation(const std::string& conversationId,
                                                                         const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
{
    return vz::call<VZConversationService, vz::Api::conversationDelete>(
        {conversationId}, onSuccess, onFailure, VadoZidor::clientApplicationId().value_or(""));
}

void VZSubscriptionService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZSubscription::kResourceName, VZSubscription::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZSubscriptionService::getSubscriptionsPage(unsigned page,
                                                                           const VZDelegate& onSuccess,
                                                                           const VZDelegate& onFailure)
{
    return vz::call<VZSubscriptionService, vz::Api::subscriptions>({}, onSuccess, onFailure, page);
}

void VZServerNotificationService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZServerNotification::kResourceName, VZServerNotification::resourceClassRecord());
}
