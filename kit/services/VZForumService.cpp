/*
 * Models a forum as topics, which may hold child topics, threads and posts, and sends the requests
 * that read or change them. Each describeFields ties the elements of a reply to setters, which
 * turn text into counts, flags and dates. The service's request methods name a row of the endpoint
 * table, put one id into its path and pass any other values in the row's order. They return the
 * request's handle, while the outcome goes to one of the two delegates; the service code here
 * keeps no copy of the results.
 */
#include "kit/services/VZForumService.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZServiceSupport.h"

void VZForumTopic::describeFields(VZResourceDataMap& m)
{
    m.addField("name", &VZForumTopic::setTitle, &VZForumTopic::title);
    m.addField("parent_id", &VZForumTopic::setParentId, &VZForumTopic::parentId);
    m.addField("discussions_count", &VZForumTopic::setThreadCountFromString,
               &VZForumTopic::threadCountAsString);
    // Children are topics themselves, so the same description reads a tree of any depth.
    m.addNestedResourceArrayField("children", &VZForumTopic::setChildren, &VZForumTopic::childrenObjects);
}

void VZForumTopic::setThreadCountFromString(const std::string& v)
{
    m_threadCount = platform::intValue(v);
}

// Replaces the former children. Entries that are null or not topics are skipped, since the cast
// gives null for both.
void VZForumTopic::setChildren(const VZObjectList& children)
{
    m_children.clear();
    for (const auto& o : children)
        if (auto* t = dynamic_cast<VZForumTopic*>(o.get()))
            m_children.emplace_back(t);
    // The new children may carry levels from before they were attached, so the whole subtree is
    // numbered again from this topic's level. With this topic at 0, a child becomes 1 and its own
    // child 2.
    setIndentLevel(m_indentLevel);
}

VZObjectList VZForumTopic::childrenObjects() const
{
    // A new list that refers to the same topic objects: changing the list leaves m_children alone,
    // changing a topic does not.
    return VZObjectList(m_children.begin(), m_children.end());
}

// Recurses through all descendants, so the children must form a tree; a topic that contained
// itself would never finish.
void VZForumTopic::setIndentLevel(std::int32_t level)
{
    m_indentLevel = level;
    for (const auto& child : m_children)
        child->setIndentLevel(level + 1);
}

// Built in code, not from a reply. Its id is a word, so code that handles topic ids must not
// expect a number.
platform::Ref<VZForumTopic> VZForumTopic::announcementsTopic()
{
    auto t = platform::make<VZForumTopic>();
    t->setResourceId(std::string("announcements"));
    t->setTitle("Announcements");
    return t;
}

platform::Ref<VZForumTopic> VZForumTopic::suggestionsTopic(const std::optional<std::string>& topicId)
{
    auto t = platform::make<VZForumTopic>();
    // Only an absent id falls back to the kit's suggestions forum; an empty string that is present
    // is used as it stands.
    t->setResourceId(topicId ? *topicId : VadoZidor::suggestionsForumId().stringValue());
    t->setTitle("Suggestions");
    return t;
}

void VZForumThread::addThreadFields(VZResourceDataMap& m)
{
    m.addField("subject", &VZForumThread::setTitle, &VZForumThread::title);
    // The thread's "user" element is taken as the author of the last post, not as the one who
    // opened the thread.
    m.addNestedResourceField("user", &VZForumThread::setLastPostAuthor, &VZForumThread::lastPostAuthor,
                             VZUser::resourceClassRecord());
    m.addField("updated_at", &VZForumThread::setDateFromString, &VZForumThread::dateAsString);
    m.addField("locked", &VZForumThread::setLockedFromString, &VZForumThread::lockedAsString);
    m.addField("posts_count", &VZForumThread::setPostCountFromString, &VZForumThread::postCountAsString);
    m.addField("sticky", &VZForumThread::setStickyFromString, &VZForumThread::stickyAsString);
    m.addField("subscribed", &VZForumThread::setSubscribedFromString, &VZForumThread::subscribedAsString);
}

void VZForumThread::describeFields(VZResourceDataMap& m)
{
    addThreadFields(m);
}

void VZForumThread::setDateFromString(const std::string& v)
{
    // Text that does not parse yields no date, which also replaces a date set earlier.
    m_date = vz::railsDate(v);
}

std::string VZForumThread::dateAsString() const
{
    return vz::railsText(m_date);
}

void VZForumThread::setPostCountFromString(const std::string& v)
{
    m_postCount = platform::intValue(v);
}

void VZForumThread::setLockedFromString(const std::string& v)
{
    m_locked = platform::boolValue(v);
}

std::string VZForumThread::lockedAsString() const
{
    return vz::boolText(m_locked);
}

void VZForumThread::setStickyFromString(const std::string& v)
{
    m_sticky = platform::boolValue(v);
}

std::string VZForumThread::stickyAsString() const
{
    return vz::boolText(m_sticky);
}

void VZForumThread::setSubscribedFromString(const std::string& v)
{
    m_subscribed = platform::boolValue(v);
}

std::string VZForumThread::subscribedAsString() const
{
    return vz::boolText(m_subscribed);
}

void VZForumPost::describeFields(VZResourceDataMap& m)
{
    m.addField("body", &VZForumPost::setBody, &VZForumPost::body);
    m.addNestedResourceField("user", &VZForumPost::setAuthor, &VZForumPost::author,
                             VZUser::resourceClassRecord());
    m.addField("created_at", &VZForumPost::setDateFromXml, &VZForumPost::dateToXml);
    m.addField("discussion_id", &VZForumPost::setDiscussionId, &VZForumPost::discussionId);
    // bindField defaults to readOnly, so this flag is read from replies but not written out,
    // unlike the fields above that have getters.
    vz::bindField<VZForumPost>(m, "is_discussion_conversation", &VZForumPost::m_isConversation);
}

void VZForumPost::setDateFromXml(const std::string& v)
{
    m_date = vz::railsDate(v);
}

std::string VZForumPost::dateToXml() const
{
    return vz::railsText(m_date);
}

// --- Service

void VZForumService::populateKnownResources(VZResourceNameMap& map)
{
    // The names registered here let elements of a reply be matched to the classes that describe
    // them; a resource class added to this service needs its line too.
    map.addResource(VZForumTopic::kResourceName, VZForumTopic::resourceClassRecord());
    map.addResource(VZForumThread::kResourceName, VZForumThread::resourceClassRecord());
    map.addResource(VZForumPost::kResourceName, VZForumPost::resourceClassRecord());
}

platform::Ref<VZRequestHandle>
VZForumService::getTopicsForApplication(const std::optional<std::string>& applicationId,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // An absent and an empty id both mean the running game. If that has no id either, the empty
    // string names no path segment, so the call is refused and onFailure hears it.
    const std::string id = applicationId && !applicationId->empty()
                               ? *applicationId
                               : VadoZidor::clientApplicationId().value_or("");
    return vz::call<VZForumService, vz::Api::forumTopics>({id}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZForumService::getThreadsForTopic(const std::string& topicId, int page,
                                                                  const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    // Topic 12 and page 2 give a GET of topics/12/discussions.xml with page set to 2.
    return vz::call<VZForumService, vz::Api::forumThreads>({topicId}, onSuccess, onFailure, page);
}

platform::Ref<VZRequestHandle> VZForumService::getPostsForThread(const std::string& threadId, int page,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure)
{
    return vz::call<VZForumService, vz::Api::forumPosts>({threadId}, onSuccess, onFailure, page);
}

platform::Ref<VZRequestHandle> VZForumService::replyToThread(const std::string& threadId,
                                                             const std::string& body,
                                                             const VZDelegate& onSuccess,
                                                             const VZDelegate& onFailure)
{
    return vz::call<VZForumService, vz::Api::forumReply>({threadId}, onSuccess, onFailure, body);
}

platform::Ref<VZRequestHandle> VZForumService::postNewThreadInTopic(const std::string& topicId,
                                                                    const std::string& subject,
                                                                    const std::string& body,
                                                                    const VZDelegate& onSuccess,
                                                                    const VZDelegate& onFailure)
{
    // Both values are strings, so their order is what matters: the first goes out as
    // discussion[subject], the second as discussion[body].
    return vz::call<VZForumService, vz::Api::forumNewThread>({topicId}, onSuccess, onFailure, subject, body);
}

platform::Ref<VZRequestHandle> VZForumService::subscribeToThread(const std::string& threadId,
                                                                 const std::string& topicId,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure)
{
    // The thread belongs in the path and the topic in topic_id; both are plain strings, so the
    // compiler would accept them swapped.
    return vz::call<VZForumService, vz::Api::forumSubscribe>({threadId}, onSuccess, onFailure, topicId);
}

platform::Ref<VZRequestHandle> VZForumService::unsubscribeFromThread(const std::string& threadId,
                                                                     const std::string& topicId,
                                                                     const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure)
{
    // Unsubscribing is a POST to its own path, with the same arguments as subscribing.
    return vz::call<VZForumService, vz::Api::forumUnsubscribe>({threadId}, onSuccess, onFailure, topicId);
}
