#include "kit/services/VZAbuseReporter.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/services/VZServiceSupport.h"

namespace
{
platform::Ref<VZAbuseReporter> start(const std::string& userId, std::int32_t type,
                                     platform::Ref<platform::Object> controller,
                                     std::optional<std::string> id, std::optional<std::string> kind)
{
    auto r = platform::make<VZAbuseReporter>();
    (void)r->initWithUserId(userId, type, std::move(controller));
    r->flaggableId = std::move(id);
    r->flaggableType = std::move(kind);
    r->report();
    return r;
}
} // namespace

platform::Ref<VZAbuseReporter> VZAbuseReporter::reportAbuseByUser(const std::string& userId,
                                                                  platform::Ref<platform::Object> controller)
{
    return start(userId, kChat, std::move(controller), std::nullopt, std::nullopt);
}

platform::Ref<VZAbuseReporter>
VZAbuseReporter::reportAbuseByUserForumThread(const std::string& userId, const std::string& threadId,
                                              platform::Ref<platform::Object> controller)
{
    return start(userId, kForum, std::move(controller), threadId, std::string("Discussion"));
}

platform::Ref<VZAbuseReporter>
VZAbuseReporter::reportAbuseByUserForumPost(const std::string& userId, const std::string& postId,
                                            platform::Ref<platform::Object> controller)
{
    return start(userId, kForum, std::move(controller), postId, std::string("Post"));
}

const char* VZAbuseReporter::abuseTypeText(std::int32_t type)
{
    return type == kForum ? "forum" : "chat";
}

bool VZAbuseReporter::initWithUserId(const std::string& userId, std::int32_t type,
                                     platform::Ref<platform::Object> controller)
{
    m_userId = userId;
    m_abuseType = type;
    m_viewController = std::move(controller);
    m_reported = false;
    return true;
}

void VZAbuseReporter::report()
{
    m_self = platform::Ref<VZAbuseReporter>(this);
    if (m_userId.empty() || !m_viewController)
        finish();
}

platform::Ref<VZRequestHandle> VZAbuseReporter::actionSheetClickedButtonAtIndex(int index)
{
    if (!m_self)
        return nullptr;
    if (index != 0)
    {
        finish();
        return nullptr;
    }
    auto path = vz::pathWithId("users/", m_userId, "/abuse_flags.xml");
    auto provider = VZProvider::shared();
    if (!path || !provider)
    {
        finish();
        return nullptr;
    }
    m_reported = true;
    if (auto* host = dynamic_cast<VZLoadingScreenHost*>(m_viewController.get()))
        host->showLoadingScreen();
    VZHttpNestedQueryStringWriter w;
    w.io("abuse_flag[abuse_type]", std::string(abuseTypeText(m_abuseType)));
    if (flaggableId && !flaggableId->empty() && flaggableType && !flaggableType->empty())
    {
        w.io("abuse_flag[flaggable_id]", *flaggableId);
        w.io("abuse_flag[flaggable_type]", *flaggableType);
    }
    auto handle = provider->performAction(*path, w.getQueryParametersAsOAuthURLRequestParameters(), "POST",
                                          VZDelegate(this, &VZAbuseReporter::_finished),
                                          VZDelegate(this, &VZAbuseReporter::_finished), 0, nullptr, true);
    if (!handle)
        finish();
    return handle;
}

void VZAbuseReporter::_finished(platform::Object*)
{
    finish();
}

void VZAbuseReporter::finish()
{
    if (!m_self)
        return;
    if (m_reported)
        if (auto* host = dynamic_cast<VZLoadingScreenHost*>(m_viewController.get()))
            host->hideLoadingScreen();
    auto self = std::move(m_self);
    m_self = nullptr;
}
