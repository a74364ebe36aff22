#pragma once
// The inbox areas: private two-person conversations (kept by the server as discussions with
// posts), the local user's subscriptions (followed threads and conversations with unread counts),
// and the service that only registers the server-pushed notice among its known resources.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <cstdint>
#include <optional>
#include <string>

class VZConversation : public vz::ResourceDeclaration<VZConversation, "VZConversation">
{
public:
    static constexpr const char* kResourceName = "conversation";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& subject() const noexcept { return m_subject; }
    void setSubject(const std::string& v) { m_subject = v; }
    [[nodiscard]] const platform::Ref<VZUser>& otherUser() const noexcept { return m_otherUser; }
    // Kept only when the user is not the local player, so either element names the other party.
    void setUser(platform::Ref<VZUser> user);
    [[nodiscard]] const std::optional<platform::Date>& lastMessageAt() const noexcept
    {
        return m_lastMessageAt;
    }
    void setLastMessageAtFromString(const std::string& v);
    [[nodiscard]] std::string lastMessageAtAsString() const;
    [[nodiscard]] std::int32_t messageCount() const noexcept { return m_messageCount; }
    void setMessageCountFromString(const std::string& v);
    [[nodiscard]] std::string messageCountAsString() const { return std::to_string(m_messageCount); }

private:
    std::string m_subject;
    platform::Ref<VZUser> m_otherUser;
    std::optional<platform::Date> m_lastMessageAt;
    std::int32_t m_messageCount = 0;
};

class VZSubscription : public vz::ResourceDeclaration<VZSubscription, "VZSubscription">
{
public:
    static constexpr const char* kResourceName = "subscription";
    enum Type : std::int32_t
    {
        kForumThread = 0,
        kConversation = 1
    };
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] std::int32_t type() const noexcept { return m_type; }
    // "Forum" or "Conversation"; any other text leaves the type.
    void setTypeFromString(const std::string& v);
    [[nodiscard]] std::string typeFromString() const;
    [[nodiscard]] bool isForumThread() const noexcept { return m_type == kForumThread; }
    [[nodiscard]] bool isConversation() const noexcept { return m_type == kConversation; }
    [[nodiscard]] const std::string& discussionId() const noexcept { return m_discussionId; }
    void setDiscussionId(const std::string& v) { m_discussionId = v; }
    [[nodiscard]] const std::string& title() const noexcept { return m_title; }
    void setTitle(const std::string& v) { m_title = v; }
    [[nodiscard]] const std::string& summary() const noexcept { return m_summary; }
    void setSummary(const std::string& v) { m_summary = v; }
    [[nodiscard]] const std::optional<platform::Date>& lastActivity() const noexcept
    {
        return m_lastActivity;
    }
    void setLastActivityFromString(const std::string& v);
    [[nodiscard]] std::string lastActivityAsString() const;
    [[nodiscard]] const std::optional<platform::Date>& lastViewed() const noexcept { return m_lastViewed; }
    void setLastViewedFromString(const std::string& v);
    [[nodiscard]] std::string lastViewedAsString() const;
    [[nodiscard]] std::int32_t unreadCount() const noexcept { return m_unreadCount; }
    void setUnreadCountFromString(const std::string& v);
    [[nodiscard]] std::string unreadCountAsString() const { return std::to_string(m_unreadCount); }
    [[nodiscard]] bool locked() const noexcept { return m_locked; }
    void setLockedFromString(const std::string& v);
    [[nodiscard]] std::string lockedAsString() const { return m_locked ? "true" : "false"; }
    [[nodiscard]] const std::string& topicId() const noexcept { return m_topicId; }
    void setTopicId(const std::string& v) { m_topicId = v; }
    [[nodiscard]] const platform::Ref<VZUser>& otherUser() const noexcept { return m_otherUser; }
    void setOtherUser(platform::Ref<VZUser> u) { m_otherUser = std::move(u); }
    [[nodiscard]] const platform::Ref<VZConversation>& conversation() const noexcept
    {
        return m_conversation;
    }
    void setConversation(platform::Ref<VZConversation> c) { m_conversation = std::move(c); }
    [[nodiscard]] const platform::Ref<VZForumThread>& discussion() const noexcept { return m_discussion; }
    void setDiscussion(platform::Ref<VZForumThread> d) { m_discussion = std::move(d); }

private:
    std::int32_t m_type = kForumThread;
    std::string m_discussionId;
    std::string m_title;
    std::string m_summary;
    std::optional<platform::Date> m_lastActivity;
    std::optional<platform::Date> m_lastViewed;
    std::int32_t m_unreadCount = 0;
    bool m_locked = false;
    std::string m_topicId;
    platform::Ref<VZUser> m_otherUser;
    platform::Ref<VZConversation> m_conversation;
    platform::Ref<VZForumThread> m_discussion;
};

class VZConversationService : public VZService, public vz::ServiceSingleton<VZConversationService>
{
public:
    static platform::Ref<VZRequestHandle> startConversationWithUser(const std::string& userId,
                                                                    const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> postMessage(const std::string& text,
                                                      const std::string& conversationId,
                                                      const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getConversationHistory(const std::string& conversationId,
                                                                 unsigned page, const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure);
    // Always sends the kit's own client application id.
    static platform::Ref<VZRequestHandle> deleteConversation(const std::string& conversationId,
                                                             const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZSubscriptionService : public VZService, public vz::ServiceSingleton<VZSubscriptionService>
{
public:
    static platform::Ref<VZRequestHandle> getSubscriptionsPage(unsigned page, const VZDelegate& onSuccess,
                                                               const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZServerNotificationService : public VZService, public vz::ServiceSingleton<VZServerNotificationService>
{
public:
    void populateKnownResources(VZResourceNameMap& map) override;
};
