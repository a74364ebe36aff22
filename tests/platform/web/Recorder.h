#pragma once
// A web view delegate that writes down every call, and vetoes the navigations it is told to.

#include "platform/web/WebView.h"

#include <functional>
#include <string>
#include <vector>

namespace webtest
{

struct Recorder : platform::WebViewDelegate
{
    struct Navigation
    {
        std::string url;
        std::string method;
        platform::WebViewNavigationType type;
        platform::WebNavigationSource source; // the frame the engine named as asking
    };
    std::vector<Navigation> navigations;
    std::vector<std::string> events; // "start", "finish", "fail"
    std::vector<platform::Error> errors;
    // Navigations for which this answers true are refused.
    std::function<bool(const std::string& url)> veto = [](const std::string&) { return false; };
    std::function<void()> onFinish;

    bool shouldStartLoadWithRequest(platform::WebView& webView,
                                    const platform::Ref<platform::URLRequest>& request,
                                    platform::WebViewNavigationType type) override
    {
        const std::string url = request->URL()->absoluteString();
        navigations.push_back({url, request->HTTPMethod(), type, webView.navigationSource()});
        return !veto(url);
    }
    void webViewDidStartLoad(platform::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(platform::WebView&) override
    {
        events.push_back("finish");
        if (onFinish)
            onFinish();
    }
    void didFailLoadWithError(platform::WebView&, const platform::Error& error) override
    {
        events.push_back("fail");
        errors.push_back(error);
    }
    [[nodiscard]] int count(const std::string& event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == event;
        return n;
    }
    [[nodiscard]] bool ended() const { return count("finish") + count("fail") > 0; }
};

} // namespace webtest
