#include "kit/services/VZAnnouncementService.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSystem.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<VZAnnouncementDelegate*> sDelegate{nullptr};

platform::Ref<VZAnnouncement> receiver()
{
    static const platform::Ref<VZAnnouncement> r = platform::make<VZAnnouncement>();
    return r;
}

double secondsOf(const std::optional<platform::Date>& d)
{
    return d ? d->secondsSince1970 : -1e300;
}

VZAnnouncementList announcementsOf(const VZPaginatedSeries* page)
{
    VZAnnouncementList list;
    if (page)
        for (const auto& o : *page)
            if (auto* a = dynamic_cast<VZAnnouncement*>(o.get()))
                list.emplace_back(a);
    return list;
}

void sortList(VZAnnouncementList& list, bool (*less)(const VZAnnouncement&, const VZAnnouncement&))
{
    std::stable_sort(list.begin(), list.end(), [less](const auto& a, const auto& b) { return less(*a, *b); });
}

platform::Ref<VZPaginatedSeries> seriesOf(const VZAnnouncementList& list)
{
    auto s = VZPaginatedSeries::paginatedSeries();
    for (const auto& a : list)
        s->addObject(a);
    return s;
}
} // namespace

// --- VZAnnouncement

const VZClass* VZAnnouncement::resourceClassRecord()
{
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZAnnouncement>(
        "VZAnnouncement", VZForumThread::resourceClassRecord());
    return cls;
}

const VZResourceDataMap& VZAnnouncement::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        VZResourceDataMap m;
        VZForumThread::addThreadFields(m);
        m.addField("important", &VZAnnouncement::setImportantFromString, &VZAnnouncement::importantAsString);
        m.addField("unread", &VZAnnouncement::setUnreadFromString, &VZAnnouncement::unreadAsString);
        m.addNestedResourceField("post", &VZAnnouncement::setBodyFromPost,
                                 VZForumPost::resourceClassRecord());
        m.addField("linked_client_application_id", &VZAnnouncement::setLinkedClientApplicationId,
                   &VZAnnouncement::linkedClientApplicationId);
        m.addField("created_at", &VZAnnouncement::setOriginalPostDateFromString);
        return m;
    }();
    return map;
}

void VZAnnouncement::setBodyFromPost(platform::Ref<VZForumPost> post)
{
    m_body = post ? post->body() : std::string();
}

void VZAnnouncement::setOriginalPostDateFromString(const std::string& v)
{
    m_originalPostDate = vz::railsDate(v);
}

void VZAnnouncement::setImportantFromString(const std::string& v)
{
    m_important = platform::boolValue(v);
}

void VZAnnouncement::setUnreadFromString(const std::string& v)
{
    m_unread = platform::boolValue(v);
}

bool VZAnnouncement::compareByCreationDate(const VZAnnouncement& a, const VZAnnouncement& b)
{
    return secondsOf(a.m_originalPostDate) > secondsOf(b.m_originalPostDate);
}

bool VZAnnouncement::compareByUpdateDate(const VZAnnouncement& a, const VZAnnouncement& b)
{
    return secondsOf(a.date()) > secondsOf(b.date());
}

bool VZAnnouncement::compareByCreationDateAndSticky(const VZAnnouncement& a, const VZAnnouncement& b)
{
    if (a.isSticky() != b.isSticky())
        return a.isSticky();
    return compareByCreationDate(a, b);
}

void VZAnnouncement::setDelegate(VZAnnouncementDelegate* delegate)
{
    sDelegate = delegate;
    if (!delegate)
        VZRequestHandlesForModule::cancelAllRequestsForModule(kModule);
}

platform::Ref<VZRequestHandle> VZAnnouncement::downloadAnnouncementsAndSortBy(unsigned sortType)
{
    auto r = receiver();
    auto handle = VZAnnouncementService::downloadAnnouncementsOnSuccess(
        VZDelegate(r.get(), &VZAnnouncement::_downloadSucceeded,
                   vz::ValueObject::with(platform::Value(static_cast<std::int64_t>(sortType)))),
        VZDelegate(r.get(), &VZAnnouncement::_downloadFailed));
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, kModule);
    return handle;
}

void VZAnnouncement::_downloadSucceeded(platform::Object* page, platform::Object* sortType)
{
    auto* series = dynamic_cast<VZPaginatedSeries*>(page);
    VZAnnouncementList lists[2];
    if (series)
        for (std::size_t i = 0; i < 2 && i < series->count(); ++i)
            if (auto* section = dynamic_cast<VZTableSectionDescription*>(series->objectAtIndex(i).get()))
                lists[i] = announcementsOf(section->page.get());
    auto* sort = dynamic_cast<vz::ValueObject*>(sortType);
    const std::int64_t type = sort ? sort->value().intValue() : 2;
    for (auto& list : lists)
    {
        if (type == 0)
            sortList(list, &VZAnnouncement::compareByCreationDate);
        else if (type == 1)
            sortList(list, &VZAnnouncement::compareByUpdateDate);
    }
    if (auto* d = sDelegate.load())
        d->didDownloadAnnouncements(lists[0], lists[1]);
}

void VZAnnouncement::_downloadFailed(platform::Object*)
{
    if (auto* d = sDelegate.load())
        d->didFailDownloadAnnouncements();
}

platform::Ref<VZRequestHandle> VZAnnouncement::getPosts()
{
    auto handle =
        VZForumService::getPostsForThread(resourceId(), 1, VZDelegate(this, &VZAnnouncement::_postsArrived),
                                          VZDelegate(this, &VZAnnouncement::_postsFailed));
    if (handle)
        VZRequestHandlesForModule::addHandle(handle, kModule);
    return handle;
}

void VZAnnouncement::_postsArrived(platform::Object* page)
{
    std::vector<platform::Ref<VZForumPost>> posts;
    if (auto* series = dynamic_cast<VZPaginatedSeries*>(page))
        for (const auto& o : *series)
            if (auto* p = dynamic_cast<VZForumPost*>(o.get()))
                posts.emplace_back(p);
    if (posts.empty())
    {
        _postsFailed(nullptr);
        return;
    }
    // The first post is the announcement's own text.
    posts.erase(posts.begin());
    if (auto* d = sDelegate.load())
        d->didGetPosts(posts, this);
}

void VZAnnouncement::_postsFailed(platform::Object*)
{
    if (auto* d = sDelegate.load())
        d->didFailGetPosts(this);
}

void VZAnnouncement::markAsRead()
{
    if (!m_unread)
        return;
    if (auto service = VZAnnouncementService::sharedInstance())
        service->decrementUnreadCount();
    if (m_originalPostDate)
        VadoZidor::setLastAnnouncementDateForLocalUser(*m_originalPostDate);
    m_unread = false;
}

// --- VZAnnouncementService

void VZAnnouncementService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZAnnouncement::kResourceName, VZAnnouncement::resourceClassRecord());
    map.addResource(VZForumPost::kResourceName, VZForumPost::resourceClassRecord());
}

platform::Ref<VZPaginatedSeries> VZAnnouncementService::combineSections(platform::Object* reply)
{
    auto out = VZPaginatedSeries::paginatedSeries();
    auto* series = dynamic_cast<VZPaginatedSeries*>(reply);
    if (!series || series->count() == 0)
        return out;
    if (!dynamic_cast<VZTableSectionDescription*>(series->objectAtIndex(0).get()))
    {
        for (const auto& o : *series)
            out->addObject(o);
        return out;
    }
    for (const auto& o : *series)
        if (auto* section = dynamic_cast<VZTableSectionDescription*>(o.get()); section && section->page)
            for (const auto& item : *section->page)
                out->addObject(item);
    return out;
}

platform::Ref<VZRequestHandle>
VZAnnouncementService::downloadAnnouncementsOnSuccess(const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    return vz::call<VZAnnouncementService, vz::Api::announcementsSince>(
        {VadoZidor::clientApplicationId().value_or("")}, onSuccess, onFailure,
        httpFormatter().stringFromDate(VadoZidor::lastAnnouncementDateForLocalUser()));
}

platform::Ref<VZRequestHandle> VZAnnouncementService::downloadAnnouncements()
{
    auto self = sharedInstance();
    if (!self)
        return nullptr;
    return downloadAnnouncementsOnSuccess(VZDelegate(self.get(), &VZAnnouncementService::_storeDownload),
                                          VZDelegate());
}

void VZAnnouncementService::_storeDownload(platform::Object* reply)
{
    auto list = announcementsOf(combineSections(reply).get());
    sortList(list, &VZAnnouncement::compareByCreationDateAndSticky);
    m_announcements = seriesOf(list);
    setUnseenCount(static_cast<std::uint32_t>(
        std::count_if(list.begin(), list.end(), [](const auto& a) { return a->isUnread(); })));
}

void VZAnnouncementService::setUnseenCount(std::uint32_t count)
{
    m_unseenAnnouncementCount = count;
    VadoZidor::postUnreadAnnouncementCountChangedTo(count);
}

void VZAnnouncementService::decrementUnreadCount()
{
    if (m_unseenAnnouncementCount > 0)
        setUnseenCount(m_unseenAnnouncementCount - 1);
}

platform::Ref<VZRequestHandle> VZAnnouncementService::recentAnnouncementsForApplication(
    const std::string& applicationId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    return vz::call<VZAnnouncementService, vz::Api::announcementsOfApplication>(
        {applicationId}, VZDelegate(self.get(), &VZAnnouncementService::_combineByCreationDate, onSuccess),
        onFailure);
}

void VZAnnouncementService::_combineByCreationDate(platform::Object* reply, VZDelegateChained* nextCall)
{
    auto list = announcementsOf(combineSections(reply).get());
    sortList(list, &VZAnnouncement::compareByCreationDate);
    if (nextCall)
        nextCall->invokeWith(seriesOf(list));
}

void VZAnnouncementService::getIndexOnSuccess(const VZDelegate& onSuccess, const VZDelegate&)
{
    auto self = sharedInstance();
    onSuccess.invoke(self ? self->m_announcements : nullptr);
}

void VZAnnouncementService::getIndexDownloadingFirstOnSuccess(const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self || self->m_announcements)
    {
        getIndexOnSuccess(onSuccess, onFailure);
        return;
    }
    if (!downloadAnnouncementsOnSuccess(
            VZDelegate(self.get(), &VZAnnouncementService::_storeDownloadThenAnswer, onSuccess), onFailure))
        onFailure.invoke();
}

void VZAnnouncementService::_storeDownloadThenAnswer(platform::Object* reply, VZDelegateChained* nextCall)
{
    _storeDownload(reply);
    if (nextCall)
        nextCall->invokeWith(m_announcements);
}

unsigned VZAnnouncementService::unreadAnnouncements()
{
    auto self = sharedInstance();
    return self ? self->m_unseenAnnouncementCount : 0;
}

platform::Ref<VZRequestHandle>
VZAnnouncementService::getPostsForAnnouncement(const std::string& announcementId, int page,
                                               const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return VZForumService::getPostsForThread(announcementId, page, onSuccess, onFailure);
}

void VZAnnouncementService::markAllAnnouncementsAsRead()
{
    if (auto self = sharedInstance())
        self->setUnseenCount(0);
}

void VZAnnouncementService::clearLocalAnnouncements()
{
    markAllAnnouncementsAsRead();
    if (auto self = sharedInstance())
        self->m_announcements = nullptr;
}
