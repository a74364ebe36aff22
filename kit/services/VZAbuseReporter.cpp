/*
 * Asks the player to confirm an abuse report about another user and, on a yes, posts it to the
 * service. The static calls go through start(), which fills a reporter and calls report(); the
 * sheet's tap, dismissal and cancellation all lead to actionSheetClickedButtonAtIndex, which sends
 * or drops the report. m_self keeps the object alive from report() on, and it is released in
 * finish(), so every path that ends a report has to go through there.
 */
#include "kit/services/VZAbuseReporter.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSerializer.h"
#include "kit/services/VZServiceSupport.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace
{
// Where the confirmation shows: the kit's root screen, else the asking screen, else the key window.
platform::View* sheetHost(platform::Object* asking)
{
    // A screen whose view is not in a window cannot carry a sheet, so the search moves on; the key
    // window at the end may be null, which report() handles.
    if (auto* root = dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()))
        if (root->isViewLoaded() && root->view()->window())
            return root->view();
    if (auto* screen = dynamic_cast<platform::ViewController*>(asking))
        if (screen->isViewLoaded() && screen->view()->window())
            return screen->view();
    return platform::Window::keyWindow();
}

platform::Ref<VZAbuseReporter> start(const std::string& userId, std::int32_t type,
                                     platform::Ref<platform::Object> controller,
                                     std::optional<std::string> id, std::optional<std::string> kind)
{
    auto r = platform::make<VZAbuseReporter>();
    (void)r->initWithUserId(userId, type, std::move(controller));
    // Set before report(), since the request takes both fields from the reporter once the answer
    // is in.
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
    // A type other than kForum is sent as chat, so a new Type value needs its own text here.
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
    // Taken first, because finish() returns at once while m_self is empty.
    m_self = platform::Ref<VZAbuseReporter>(this);
    if (m_userId.empty() || !m_viewController)
    {
        finish();
        return;
    }
    platform::View* host = sheetHost(m_viewController.get());
    if (!host)
    {
        // Without a screen to ask on, the answer may still come through actionSheetClickedButtonAtIndex.
        platform::log("VZAbuseReporter: no screen to show the confirmation on");
        // m_self stays set here, so isWaitingForConfirmation() remains true until an answer comes.
        return;
    }
    m_sheet = platform::ActionSheet::sheetWithTitle(kSheetTitle, this, kCancelTitle, kReportTitle, {});
    m_sheet->showInView(host);
}

void VZAbuseReporter::clickedButtonAtIndex(platform::AlertBase& sheet, int index)
{
    if (&sheet == m_sheet.get())
        (void)actionSheetClickedButtonAtIndex(index);
}

void VZAbuseReporter::didDismissWithButtonIndex(platform::AlertBase& sheet, int index)
{
    // Dismissed without a tap (by the program): the same answer.
    if (&sheet == m_sheet.get())
        (void)actionSheetClickedButtonAtIndex(index);
}

void VZAbuseReporter::alertCancelled(platform::AlertBase& sheet)
{
    if (&sheet == m_sheet.get())
        (void)actionSheetClickedButtonAtIndex(-1);
}

platform::Ref<VZRequestHandle> VZAbuseReporter::actionSheetClickedButtonAtIndex(int index)
{
    if (!m_self)
        return nullptr;
    // This empties m_sheet first, so the dismissal that follows a tap no longer matches and is not
    // taken as a second answer.
    closeSheet(index);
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
    // Tells finish() that the loading screen has to be hidden. It stays set when the request
    // fails, so reported() means that sending was tried, not that it worked.
    m_reported = true;
    if (auto* host = dynamic_cast<VZLoadingScreenHost*>(m_viewController.get()))
        host->showLoadingScreen();
    VZHttpNestedQueryStringWriter w;
    w.io("abuse_flag[abuse_type]", std::string(abuseTypeText(m_abuseType)));
    // The two belong together: an id without a type, or the reverse, is left out.
    if (flaggableId && !flaggableId->empty() && flaggableType && !flaggableType->empty())
    {
        w.io("abuse_flag[flaggable_id]", *flaggableId);
        w.io("abuse_flag[flaggable_type]", *flaggableType);
    }
    auto handle = provider->performAction(*path, w.getQueryParametersAsOAuthURLRequestParameters(), "POST",
                                          VZDelegate(this, &VZAbuseReporter::_finished),
                                          VZDelegate(this, &VZAbuseReporter::_finished), 0, nullptr, true);
    // Without a handle there is no request to wait for; unfinished, the loading screen and m_self
    // would stay.
    if (!handle)
        finish();
    return handle;
}

void VZAbuseReporter::closeSheet(int index)
{
    // The answer is in: the sheet no longer calls back, and one answered another way goes too.
    if (!m_sheet)
        return;
    // Emptied before the dismissal, so a call back into this object finds no sheet. An index of -1
    // is passed on as the cancel button.
    auto sheet = std::move(m_sheet);
    m_sheet = nullptr;
    sheet->setDelegate(nullptr);
    if (sheet->isVisible())
        sheet->dismissWithClickedButtonIndex(index >= 0 ? index : sheet->cancelButtonIndex(), false);
}

void VZAbuseReporter::_finished(platform::Object*)
{
    finish();
}

void VZAbuseReporter::finish()
{
    if (!m_self)
        return;
    closeSheet(-1);
    if (m_reported)
        if (auto* host = dynamic_cast<VZLoadingScreenHost*>(m_viewController.get()))
            host->hideLoadingScreen();
    // Moved to a local, the reference keeps the object alive until the function returns, even if
    // it was the last one.
    auto self = std::move(m_self);
    m_self = nullptr;
}
