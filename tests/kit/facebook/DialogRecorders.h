/*
 * Turns delegate callbacks into strings, so one vector comparison checks which calls came, how
 * often and in what order.
 */
#pragma once
// What a dialog and a session tell their delegates, as one text line each.

#include "kit/facebook/SNDialog.h"
#include "kit/facebook/SNSession.h"

#include <string>
#include <vector>

namespace sntest
{

class DialogRecorder : public SNDialogDelegate
{
public:
    void dialogDidSucceed(SNDialog&) override { events.push_back("succeed"); }
    void dialogDidCancel(SNDialog&) override { events.push_back("cancel"); }
    void dialogDidFailWithError(SNDialog&, const platform::Error& e) override
    {
        events.push_back("fail " + std::to_string(e.code));
    }
    bool dialogShouldOpenURLInExternalBrowser(SNDialog&, const std::string&) override
    {
        return openExternally;
    }
    // Read at each question, so a test can change the answer between two links of the same dialog.
    bool openExternally = true;
    std::vector<std::string> events;
};

class SessionEvents : public SNSessionDelegate
{
public:
    void sessionDidLogin(SNSession&, std::uint64_t uid) override
    {
        // The uid is written in decimal, as in "login 4242000000001".
        events.push_back("login " + std::to_string(uid));
    }
    void sessionDidNotLogin(SNSession&) override { events.push_back("not-login"); }
    std::vector<std::string> events;
};

} // namespace sntest
