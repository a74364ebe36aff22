#pragma once
// A plain HTTP download service over the platform URL connection: requests relative to a base URL (or
// absolute URLs with an empty base), reported to an observer on the run loop of the thread that
// started them. A reply whose status is outside 200-299 is reported as a failure, with its status
// and body kept on the request.

#include "kit/kernel/VZSmartObject.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/net/URLConnection.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VZHttpRequest;
class VZHttpService;

class VZHttpServiceObserver : public VZSmartObject
{
public:
    // The request carries the reply: status, body, user data.
    virtual void onFinishedDownloading(const VZPointer<VZHttpRequest>& request) = 0;
    virtual void onFailedDownloading(const VZPointer<VZHttpRequest>& request) = 0;
};

class VZHttpRequest : public VZSmartObject, public platform::URLConnectionDelegate
{
public:
    // Drops the observer first, then cancels a running connection; no callback follows.
    void cancelImmediately();

    [[nodiscard]] bool isRunning() const noexcept { return static_cast<bool>(m_connection); }
    [[nodiscard]] const platform::Data& data() const noexcept { return m_data; }
    // 0 when no response arrived.
    [[nodiscard]] int statusCode() const noexcept { return m_statusCode; }
    [[nodiscard]] const std::optional<platform::Error>& error() const noexcept { return m_error; }
    [[nodiscard]] const VZPointer<platform::Object>& userData() const noexcept { return m_userData; }
    [[nodiscard]] const std::string& url() const noexcept { return m_url; }
    [[nodiscard]] bool succeeded() const noexcept
    {
        return m_finished && !m_error && m_statusCode >= 200 && m_statusCode <= 299;
    }

    // URLConnectionDelegate
    void didReceiveResponse(platform::URLConnection&,
                            const platform::Ref<platform::URLResponse>& response) override;
    void didReceiveData(platform::URLConnection&, const platform::Data& data) override;
    void didFinishLoading(platform::URLConnection&) override;
    void didFailWithError(platform::URLConnection&, const platform::Error& error) override;

    // Largest reply body kept; a longer one fails the request.
    static constexpr std::size_t kMaxReplyBytes = 32 * 1024 * 1024;

    VZHttpRequest() = default;

private:
    friend class VZHttpService;
    void complete(bool failed);

    VZHttpService* m_service = nullptr; // cleared when the service goes
    VZPointer<VZHttpServiceObserver> m_observer;
    VZPointer<platform::Object> m_userData;
    platform::Ref<platform::URLConnection> m_connection;
    std::string m_url;
    platform::Data m_data;
    int m_statusCode = 0;
    bool m_finished = false;
    std::optional<platform::Error> m_error;
};

class VZHttpService : public VZSmartObject
{
public:
    VZHttpService(std::string baseURL, bool handleCookies);
    ~VZHttpService() override;

    // Starts method on base URL + path (or path alone when the base is empty) and returns the
    // request. Every started request reports to its observer: a URL that does not parse or a
    // connection that cannot be made fails it on the calling thread's run loop, after this returns.
    VZPointer<VZHttpRequest> startRequest(const std::string& path, const std::string& method,
                                          const std::optional<platform::Data>& body,
                                          const VZPointer<VZHttpServiceObserver>& observer);
    // The same with HTTP basic credentials (when an e-mail is given), a user data object kept on the
    // request, and a multipart boundary for the body (when not empty).
    VZPointer<VZHttpRequest> startRequest(const std::string& path, const std::string& method,
                                          const std::optional<platform::Data>& body, const std::string& email,
                                          const std::string& password,
                                          const VZPointer<platform::Object>& userData,
                                          const std::string& multipartBoundary,
                                          const VZPointer<VZHttpServiceObserver>& observer);
    // Stops every running request with cancelImmediately: none reports back.
    void cancelAllRequests();

    [[nodiscard]] const std::string& baseURL() const noexcept { return m_baseURL; }
    [[nodiscard]] std::size_t runningRequestCount() const noexcept { return m_requests.size(); }

    // Called with each request after its observer has been told it finished or failed (the kit's
    // request-handle registry installs it).
    static void setRequestCompletionHook(std::function<void(VZHttpRequest*)> hook);

private:
    friend class VZHttpRequest;
    void requestEnded(VZHttpRequest* request);
    static void failLater(const VZPointer<VZHttpRequest>& request, platform::Error error);

    std::string m_baseURL;
    bool m_handleCookies;
    std::vector<VZPointer<VZHttpRequest>> m_requests;
};

// The result of a storage-server request: the body, the caller's pass-through object and the status.
class VZS3Response : public VZSmartObject
{
public:
    VZS3Response() = default;
    bool initWithData(std::optional<platform::Data> data, VZPointer<platform::Object> userParam,
                      int statusCode);
    [[nodiscard]] const std::optional<platform::Data>& data() const noexcept { return m_data; }
    void setData(std::optional<platform::Data> d) { m_data = std::move(d); }
    [[nodiscard]] const VZPointer<platform::Object>& userParam() const noexcept { return m_userParam; }
    [[nodiscard]] int statusCode() const noexcept { return m_statusCode; }

private:
    std::optional<platform::Data> m_data;
    VZPointer<platform::Object> m_userParam;
    int m_statusCode = 0;
};
