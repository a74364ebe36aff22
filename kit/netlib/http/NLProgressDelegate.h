#pragma once
// The delegates of the kit's HTTP client. Every method is optional: a delegate says which ones it
// implements through respondsToSelector(), and the client calls only those (always on the main
// thread).

#include "platform/foundation/Data.h"

#include <cstdint>

class NLHTTPRequest;

// The optional methods, named as the client's selector fields name them.
enum class NLSelector
{
    RequestStarted,
    RequestReceivedResponseHeaders,
    RequestFinished,
    RequestFailed,
    RequestDidReceiveData,
    AuthenticationNeededForRequest,
    ProxyAuthenticationNeededForRequest,
    IncrementUploadSizeBy,
    IncrementDownloadSizeBy,
    DidSendBytes,
    DidReceiveBytes,
    SetProgress,
};

class NLProgressDelegate
{
public:
    virtual ~NLProgressDelegate() = default;
    [[nodiscard]] virtual bool respondsToSelector(NLSelector) const { return false; }
    virtual void requestIncrementUploadSizeBy(NLHTTPRequest&, std::int64_t) {}
    virtual void requestIncrementDownloadSizeBy(NLHTTPRequest&, std::int64_t) {}
    virtual void requestDidSendBytes(NLHTTPRequest&, std::int64_t) {}
    virtual void requestDidReceiveBytes(NLHTTPRequest&, std::int64_t) {}
    virtual void setProgress(float) {}
};

class NLHTTPRequestDelegate
{
public:
    virtual ~NLHTTPRequestDelegate() = default;
    [[nodiscard]] virtual bool respondsToSelector(NLSelector) const { return false; }
    virtual void requestStarted(NLHTTPRequest&) {}
    virtual void requestReceivedResponseHeaders(NLHTTPRequest&) {}
    virtual void requestFinished(NLHTTPRequest&) {}
    virtual void requestFailed(NLHTTPRequest&) {}
    virtual void requestDidReceiveData(NLHTTPRequest&, const platform::Data&) {}
    virtual void authenticationNeededForRequest(NLHTTPRequest&) {}
    virtual void proxyAuthenticationNeededForRequest(NLHTTPRequest&) {}
};

// What a queue is to its requests: both kinds of delegate at once.
class NLRequestQueueDelegate : public NLHTTPRequestDelegate, public NLProgressDelegate
{
public:
    [[nodiscard]] bool respondsToSelector(NLSelector) const override { return false; }
};
