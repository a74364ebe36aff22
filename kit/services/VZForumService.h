/*
 * Declares the forum's resource types and the static calls that fetch and change them. Topics,
 * threads and posts share a pattern: a value goes in through a setter, often as text, is held as a
 * typed member and is read back through a getter or converted to text again. Links upwards are
 * plain ids (a topic's parent, a post's discussion), while child topics and users are held by Ref.
 * The calls of VZForumService take one delegate for success and one for failure and return a
 * request handle.
 */
#pragma once
// A game's forums: a tree of topics, the threads (discussions) of a topic and the posts of a thread,
// with replying, starting threads and subscribing. The thread is also the base of an announcement,
// the post its body.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The children are held as Refs and the parent only as an id, so the tree has no reference going
// back up. Code that needs the parent object has to look it up by that id.
class VZForumTopic : public vz::ResourceDeclaration<VZForumTopic, "VZForumTopic">
{
public:
    static constexpr const char* kResourceName = "topic";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& title() const noexcept { return m_title; }
    void setTitle(const std::string& v) { m_title = v; }
    [[nodiscard]] const std::string& parentId() const noexcept { return m_parentId; }
    void setParentId(const std::string& v) { m_parentId = v; }
    [[nodiscard]] std::int32_t threadCount() const noexcept { return m_threadCount; }
    // Takes the count as text, the form in which threadCountAsString() gives it back. Until it is
    // called the count reads 0, the same as for a topic without threads.
    void setThreadCountFromString(const std::string& v);
    [[nodiscard]] std::string threadCountAsString() const { return std::to_string(m_threadCount); }
    // Returns the member itself, not a copy, so a later setChildren() changes what a holder of
    // this reference sees. childrenObjects() gives the same topics as the list type that
    // setChildren() takes.
    [[nodiscard]] const std::vector<platform::Ref<VZForumTopic>>& children() const noexcept
    {
        return m_children;
    }
    // Keeps the sub-topics and gives them this topic's level + 1 downward.
    void setChildren(const VZObjectList& children);
    [[nodiscard]] VZObjectList childrenObjects() const;
    [[nodiscard]] bool hasChildren() const { return !m_children.empty(); }
    // Tests the id alone: a topic with the parent id "12" has a parent even if no object for topic
    // 12 is at hand.
    [[nodiscard]] bool hasParent() const { return !m_parentId.empty(); }
    [[nodiscard]] std::int32_t indentLevel() const noexcept { return m_indentLevel; }
    void setIndentLevel(std::int32_t level);
    // Starts false and has no accessor, so whoever holds the topic may change it. The child
    // getters take no account of it: hasChildren() can be true while this is false.
    bool isShowingChildren = false;

    [[nodiscard]] static platform::Ref<VZForumTopic> announcementsTopic();
    // The given id, or else the facade's suggestions forum id.
    [[nodiscard]] static platform::Ref<VZForumTopic>
    suggestionsTopic(const std::optional<std::string>& topicId);

private:
    std::string m_title;
    std::vector<platform::Ref<VZForumTopic>> m_children;
    std::int32_t m_threadCount = 0;
    // Depth in the tree, 0 until a level is given. With this topic at 1, setChildren() puts its
    // sub-topics at 2 and theirs at 3.
    std::int32_t m_indentLevel = 0;
    std::string m_parentId;
};

// The data members are private, so a type built on the thread reaches them through these
// accessors. Locked and subscribed can be set from text alone; sticky also has a setter that takes
// a bool.
class VZForumThread : public vz::ResourceDeclaration<VZForumThread, "VZForumThread">
{
public:
    // The resource name is "discussion" although the class says thread, so a search for one word
    // misses the other.
    static constexpr const char* kResourceName = "discussion";
    static void describeFields(VZResourceDataMap& m);
    // The thread's fields, for maps that extend it.
    static void addThreadFields(VZResourceDataMap& m);

    [[nodiscard]] const std::string& title() const noexcept { return m_title; }
    void setTitle(const std::string& v) { m_title = v; }
    // Unset until setLastPostAuthor() has run, so test the Ref before using the user.
    [[nodiscard]] const platform::Ref<VZUser>& lastPostAuthor() const noexcept { return m_lastPostAuthor; }
    void setLastPostAuthor(platform::Ref<VZUser> u) { m_lastPostAuthor = std::move(u); }
    // Empty until a date has been set, which keeps "no date" apart from any real date.
    [[nodiscard]] const std::optional<platform::Date>& date() const noexcept { return m_date; }
    void setDateFromString(const std::string& v);
    [[nodiscard]] std::string dateAsString() const;
    [[nodiscard]] std::int32_t postCount() const noexcept { return m_postCount; }
    void setPostCountFromString(const std::string& v);
    [[nodiscard]] std::string postCountAsString() const { return std::to_string(m_postCount); }
    [[nodiscard]] bool isLocked() const noexcept { return m_locked; }
    void setLockedFromString(const std::string& v);
    [[nodiscard]] std::string lockedAsString() const;
    [[nodiscard]] bool isSticky() const noexcept { return m_sticky; }
    void setSticky(bool v) { m_sticky = v; }
    void setStickyFromString(const std::string& v);
    [[nodiscard]] std::string stickyAsString() const;
    [[nodiscard]] bool isSubscribed() const noexcept { return m_subscribed; }
    void setSubscribedFromString(const std::string& v);
    [[nodiscard]] std::string subscribedAsString() const;

private:
    std::string m_title;
    platform::Ref<VZUser> m_lastPostAuthor;
    std::optional<platform::Date> m_date;
    std::int32_t m_postCount = 0;
    bool m_locked = false;
    bool m_sticky = false;
    bool m_subscribed = false;
};

class VZForumPost : public vz::ResourceDeclaration<VZForumPost, "VZForumPost">
{
public:
    static constexpr const char* kResourceName = "post";
    static constexpr const char* kDiscoveredNotification = "post_discovered";
    static void describeFields(VZResourceDataMap& m);

    [[nodiscard]] const platform::Ref<VZUser>& author() const noexcept { return m_author; }
    void setAuthor(platform::Ref<VZUser> u) { m_author = std::move(u); }
    [[nodiscard]] const std::string& body() const noexcept { return m_body; }
    void setBody(const std::string& v) { m_body = v; }
    [[nodiscard]] const std::optional<platform::Date>& date() const noexcept { return m_date; }
    void setDateFromXml(const std::string& v);
    [[nodiscard]] std::string dateToXml() const;
    [[nodiscard]] const std::string& discussionId() const noexcept { return m_discussionId; }
    void setDiscussionId(const std::string& v) { m_discussionId = v; }
    // No setter is declared for this flag: code outside the class can read it but not assign it.
    // It starts false.
    [[nodiscard]] bool isDiscussionConversation() const noexcept { return m_isConversation; }

private:
    platform::Ref<VZUser> m_author;
    std::string m_body;
    std::optional<platform::Date> m_date;
    std::string m_discussionId;
    bool m_isConversation = false;
};

// A user with an online flag, for the conversation pages.
class VZOnlineStatus : public VZResource
{
public:
    [[nodiscard]] bool initWithUser(platform::Ref<VZUser> user, bool onlineStatus)
    {
        // The parameter hides the member of the same name. Without this-> the line would move the
        // parameter onto itself and leave the member unset.
        this->user = std::move(user);
        isOnline = onlineStatus;
        return true;
    }
    platform::Ref<VZUser> user;
    bool isOnline = false;
};

class VZForumService : public VZService, public vz::ServiceSingleton<VZForumService>
{
public:
    // An empty id asks for the kit's own application's forums.
    static platform::Ref<VZRequestHandle>
    getTopicsForApplication(const std::optional<std::string>& applicationId, const VZDelegate& onSuccess,
                            const VZDelegate& onFailure);
    // Asks for one page of threads; for more, the caller calls again with another page number.
    static platform::Ref<VZRequestHandle> getThreadsForTopic(const std::string& topicId, int page,
                                                             const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure);
    // Sent without authentication.
    static platform::Ref<VZRequestHandle> getPostsForThread(const std::string& threadId, int page,
                                                            const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> replyToThread(const std::string& threadId, const std::string& body,
                                                        const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure);
    // Three strings in a row: the compiler accepts them in any order, so keep to topic, subject,
    // body.
    static platform::Ref<VZRequestHandle>
    postNewThreadInTopic(const std::string& topicId, const std::string& subject, const std::string& body,
                         const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // The thread id comes first and the topic id second. Both are plain strings, so a swapped pair
    // still compiles.
    static platform::Ref<VZRequestHandle> subscribeToThread(const std::string& threadId,
                                                            const std::string& topicId,
                                                            const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> unsubscribeFromThread(const std::string& threadId,
                                                                const std::string& topicId,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);

    // The one method of this class that is not static: as a virtual override it runs on an
    // instance.
    void populateKnownResources(VZResourceNameMap& map) override;
};
