#pragma once
// One call of the service's JSON ("XP") API: an HTTP request of the kit's own client built from a
// path, a method and arguments, signed with the product key and secret, run through the kit's XP
// session, its answer decoded on the request's thread and handed, on the main thread, as text,
// bytes or decoded JSON to up to three receivers.
//
// The signature ("X-VZ-Signature", with the key in "X-VZ-Key") is the Base64 HMAC-SHA1, keyed with
// "<secret>&", of "<path>+<secret>+<method>+<body text>" (the body text is the URL query for GET,
// the UTF-8 body otherwise). The server checks exactly this text, so it stays as it is: it covers
// no host, time or nonce (a captured request can be replayed) and for methods other than GET not
// the URL query; adding either needs the server to agree.

#include "kit/core/VZServerException.h"
#include "kit/netlib/http/NLFormDataRequest.h"
#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>

class VZXPRequest;

class VZXPResponseText
{
public:
    virtual ~VZXPResponseText() = default;
    virtual void onResponseText(const std::optional<std::string>& text, int responseCode) = 0;
};
class VZXPResponseData
{
public:
    virtual ~VZXPResponseData() = default;
    virtual void onResponseData(const std::optional<platform::Data>& data, int responseCode) = 0;
};
class VZXPResponseJSON
{
public:
    virtual ~VZXPResponseJSON() = default;
    // json: a registered class (VZServerException), a vz::ValueObject holding plain JSON, or empty.
    virtual void onResponseJSON(const platform::Ref<platform::Object>& json, int responseCode) = 0;
};

// The HTTP request classes an XP request uses: they tell their owner first when the answer is in.
// The link back to the owner is not retained (a request that is never sent would otherwise keep
// itself and its owner forever); the owner holds itself while its HTTP request runs.
class ExtendedRequest
{
public:
    virtual ~ExtendedRequest() = default;
    [[nodiscard]] virtual VZXPRequest* xpRequest() const = 0;
    virtual void setXpRequest(VZXPRequest* owner) = 0;
};

class ExtendedGetRequest : public NLHTTPRequest, public ExtendedRequest
{
public:
    static platform::Ref<ExtendedGetRequest> requestWithURL(const platform::Ref<platform::URL>& url);
    [[nodiscard]] platform::Ref<NLHTTPRequest> copy() const override;
    [[nodiscard]] VZXPRequest* xpRequest() const override { return m_xpRequest; }
    void setXpRequest(VZXPRequest* owner) override;
    void requestFinished() override;

private:
    // Not retained: the XP request keeps itself alive while this request runs.
    VZXPRequest* m_xpRequest = nullptr;
};

class ExtendedFormRequest : public NLFormDataRequest, public ExtendedRequest
{
public:
    static platform::Ref<ExtendedFormRequest> requestWithURL(const platform::Ref<platform::URL>& url);
    [[nodiscard]] platform::Ref<NLHTTPRequest> copy() const override;
    [[nodiscard]] VZXPRequest* xpRequest() const override { return m_xpRequest; }
    void setXpRequest(VZXPRequest* owner) override;
    void requestFinished() override;

private:
    // Not retained: the XP request keeps itself alive while this request runs.
    VZXPRequest* m_xpRequest = nullptr;
};

// Receives the arguments of a dictionary, walked with nested names.
class ArgBuilder
{
public:
    virtual ~ArgBuilder() = default;
    virtual void addArgument(const platform::Value& value, const std::string& key) = 0;
};

class QueryBuilder : public ArgBuilder
{
public:
    void addArgument(const platform::Value& value, const std::string& key) override;
    [[nodiscard]] const std::string& queryString() const { return m_accum; }

private:
    std::string m_accum;
};

class FormBuilder : public ArgBuilder
{
public:
    explicit FormBuilder(NLFormDataRequest& request) : m_request(request) {}
    void addArgument(const platform::Value& value, const std::string& key) override;

private:
    NLFormDataRequest& m_request;
};

namespace vz::xp
{
// Walks a dictionary's arguments with nested names ("outer[inner]", "list[]").
void addArguments(const platform::Dictionary& args, ArgBuilder& builder);
// Every byte of the UTF-8 text but ASCII letters, digits, "-", ".", "_" and "~" as "%XX".
[[nodiscard]] std::string escape(const std::string& text);
// The text that is signed, and the signature of it with the secret.
[[nodiscard]] std::string signedText(const std::string& path, const std::string& secret,
                                     const std::string& method, const std::string& bodyText);
[[nodiscard]] std::string signature(const std::string& path, const std::string& secret,
                                    const std::string& method, const std::string& bodyText);
// The service root ("server-url", standardized), worked out on first use. Outside debug builds a
// root that is not https is refused (nothing is sent there) and this answers none.
[[nodiscard]] std::optional<std::string> serviceRoot();
// Forgets the root, so the next request reads "server-url" again (a changed setting, tests).
void resetServiceRoot();
} // namespace vz::xp

class VZXPRequest : public platform::Object, public NLHTTPRequestDelegate
{
public:
    static constexpr double kTimeOutSeconds = 20;
    static constexpr int kRetriesOnTimeOut = 2;

    [[nodiscard]] static platform::Ref<VZXPRequest> request();
    [[nodiscard]] static platform::Ref<VZXPRequest> getRequestWithPath(const std::string& path);
    [[nodiscard]] static platform::Ref<VZXPRequest> getRequestWithPath(const std::string& path,
                                                                       const std::string& queryString);
    [[nodiscard]] static platform::Ref<VZXPRequest> getRequestWithPath(const std::string& path,
                                                                       const platform::Dictionary& query);
    [[nodiscard]] static platform::Ref<VZXPRequest> deleteRequestWithPath(const std::string& path);
    [[nodiscard]] static platform::Ref<VZXPRequest> postRequestWithPath(const std::string& path,
                                                                        const std::string& bodyString);
    [[nodiscard]] static platform::Ref<VZXPRequest> putRequestWithPath(const std::string& path,
                                                                       const std::string& bodyString);
    [[nodiscard]] static platform::Ref<VZXPRequest> postRequestWithPath(const std::string& path,
                                                                        const platform::Dictionary& body);
    [[nodiscard]] static platform::Ref<VZXPRequest> putRequestWithPath(const std::string& path,
                                                                       const platform::Dictionary& body);
    // "GET", "POST", "PUT", "DELETE"; any other method gives none.
    [[nodiscard]] static platform::Ref<VZXPRequest>
    requestWithPath(const std::string& path, const std::string& method, const std::string& argString);
    [[nodiscard]] static platform::Ref<VZXPRequest>
    requestWithPath(const std::string& path, const std::string& method, const platform::Dictionary& args);

    // Receivers (retained); each returns the request, so calls chain.
    template <class T> VZXPRequest* onRespondText(const platform::Ref<T>& receiver)
    {
        m_textHolder = receiver;
        m_text = receiver.get();
        return this;
    }
    template <class T> VZXPRequest* onRespondData(const platform::Ref<T>& receiver)
    {
        m_dataHolder = receiver;
        m_data = receiver.get();
        return this;
    }
    template <class T> VZXPRequest* onRespondJSON(const platform::Ref<T>& receiver)
    {
        m_jsonHolder = receiver;
        m_json = receiver.get();
        return this;
    }

    // Hands the request to the kit's session (VadoZidor::session()); without a session, or without an
    // HTTP request (a refused service root), it fails at once with code 0.
    virtual void execute();
    // Adds the signature headers once, when a signature is required.
    void signWithKey(const std::string& key, const std::string& secret);
    void forceFailure(int responseCode);
    void failWithExceptionClass(const std::string& className, const std::string& message, int responseCode);
    // A copy of the HTTP request (headers and body, the signature included) becomes the request and is
    // executed again.
    void retry();
    // Lets the request go unanswered (its HTTP request and receivers are released).
    void abandon() { releaseRequest(); }
    // Starts the HTTP request (the session's gate does); the request holds itself until answered.
    void startHTTPRequest();

    // Called by the HTTP request classes on the thread that ran the request.
    void requestFinishedOnRequestThread(NLHTTPRequest& request);

    [[nodiscard]] const platform::Ref<NLHTTPRequest>& httpRequest() const { return m_request; }
    void setRequest(const platform::Ref<NLHTTPRequest>& request);
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::optional<std::string>& responseAsString() const { return m_responseAsString; }
    [[nodiscard]] const platform::Ref<platform::Object>& responseAsJson() const { return m_responseAsJson; }
    [[nodiscard]] const std::optional<platform::Data>& responseAsData() const { return m_responseAsData; }
    // The transport's error when the request failed without a reply (kept after the HTTP request
    // is let go), so that a log-in step can say why it failed.
    [[nodiscard]] const std::optional<platform::Error>& transportError() const { return m_transportError; }
    [[nodiscard]] bool retryIfNotLoggedIn() const { return m_retryIfNotLoggedIn; }
    void setRetryIfNotLoggedIn(bool v) { m_retryIfNotLoggedIn = v; }
    [[nodiscard]] bool requiresSignature() const { return m_requiresSignature; }
    void setRequiresSignature(bool v) { m_requiresSignature = v; }
    [[nodiscard]] bool requiresUserSession() const { return m_requiresUserSession; }
    void setRequiresUserSession(bool v) { m_requiresUserSession = v; }
    [[nodiscard]] bool requiresDeviceSession() const { return m_requiresDeviceSession; }
    void setRequiresDeviceSession(bool v) { m_requiresDeviceSession = v; }
    [[nodiscard]] bool isSigned() const { return m_isSigned; }

    // NLHTTPRequestDelegate, main thread.
    [[nodiscard]] bool respondsToSelector(NLSelector s) const override;
    void requestFinished(NLHTTPRequest& request) override;
    void requestFailed(NLHTTPRequest& request) override;

protected:
    // Builds the HTTP request of the class for the path (the service root before it).
    template <class R> static platform::Ref<VZXPRequest> genRequestWithPath(const std::string& path);
    template <class R>
    static void genRequestWithURL(const platform::Ref<VZXPRequest>& request,
                                  const platform::Ref<platform::URL>& url);
    void answerReceivers(int responseCode);
    void releaseRequest();
    void dropReceivers();

    platform::Ref<NLHTTPRequest> m_request;
    platform::Ref<VZXPRequest> m_running;
    std::string m_path;
    std::optional<std::string> m_setupFailure;
    platform::Ref<platform::Object> m_textHolder, m_dataHolder, m_jsonHolder;
    VZXPResponseText* m_text = nullptr;
    VZXPResponseData* m_data = nullptr;
    VZXPResponseJSON* m_json = nullptr;
    std::optional<std::string> m_responseAsString;
    platform::Ref<platform::Object> m_responseAsJson;
    std::optional<platform::Data> m_responseAsData;
    bool m_retryIfNotLoggedIn = true;
    bool m_requiresSignature = true;
    bool m_requiresUserSession = true;
    bool m_requiresDeviceSession = true;
    bool m_isSigned = false;
    bool m_retriedAfter401 = false;
    std::optional<platform::Error> m_transportError;
};

// An XP request whose JSON answer becomes resources for a target's member function.
class VZResourceRequest : public VZXPRequest, public VZXPResponseJSON, public VZXPResponseText
{
public:
    using Selector = std::function<void(VZResourceRequest&)>;

    [[nodiscard]] static platform::Ref<VZResourceRequest>
    resourceRequest(const platform::Ref<VZXPRequest>& built);
    // target is not retained; the selector is a member function of it.
    template <class T> VZResourceRequest* onRespondTarget(T* target, void (T::*selector)(VZResourceRequest&))
    {
        m_target = target;
        m_selector = target ? Selector([target, selector](VZResourceRequest& r) { (target->*selector)(r); })
                            : Selector();
        return this;
    }
    void execute() override;
    [[nodiscard]] const platform::Ref<platform::Object>& resources() const { return m_resources; }
    [[nodiscard]] unsigned httpResponseCode() const { return m_httpResponseCode; }

    void onResponseJSON(const platform::Ref<platform::Object>& json, int responseCode) override;
    void onResponseText(const std::optional<std::string>&, int) override {}

private:
    void* m_target = nullptr;
    Selector m_selector;
    platform::Ref<platform::Object> m_resources;
    unsigned m_httpResponseCode = 0;
};
