/*
 * Builds calls to the service's API from a path, a method and arguments, and carries each one from
 * sending to its answer. The factories put the service root before the path and return a request
 * object even if that fails; the failure is kept and reported when execute() runs. execute() hands
 * the request to the session, which signs and starts it. When the reply is in, it is decoded on
 * the request's thread first, and the delegate callbacks then retry after a log-in or answer the
 * receivers. Answering ends in releaseRequest(), which cuts the links between the two request
 * objects and drops the receivers, so receivers have to be set before execute().
 */
#include "kit/core/VZXPRequest.h"

#include "kit/core/VZResource.h"
#include "kit/core/VZSession.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSettings.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/netlib/oauth/OAuthCrypto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <mutex>

using platform::Ref;

// ---- the HTTP request classes

namespace
{

// The configuration the XP layer sets or relies on, carried from one request to its copy.
void carryOver(const NLHTTPRequest& from, NLHTTPRequest& to)
{
    to.setRequestMethod(from.requestMethod());
    to.setPostBody(from.postBody());
    // The signature headers travel with these. signWithKey() does nothing once m_isSigned is set,
    // so a copy without them would go out unsigned.
    to.setRequestHeaders(from.requestHeaders());
    to.setRequestCookies(from.requestCookies());
    to.setUseCookiePersistence(from.useCookiePersistence());
    // The copy reports to the same delegate until setRequest() links it anew.
    to.setDelegate(from.delegate());
    to.setTimeOutSeconds(from.timeOutSeconds());
    to.setNumberOfTimesToRetryOnTimeout(from.numberOfTimesToRetryOnTimeout());
    to.setValidatesSecureCertificate(from.validatesSecureCertificate());
    to.setDefaultResponseEncoding(from.defaultResponseEncoding());
}

} // namespace

Ref<ExtendedGetRequest> ExtendedGetRequest::requestWithURL(const Ref<platform::URL>& url)
{
    auto r = platform::make<ExtendedGetRequest>();
    if (!r->initWithURL(url))
        return {};
    return r;
}

Ref<NLHTTPRequest> ExtendedGetRequest::copy() const
{
    // Starts from a fresh request for the same URL, so response state of the old one is not taken
    // over. An empty result makes retry() end in a failure with code 0.
    Ref<ExtendedGetRequest> r = requestWithURL(url());
    if (!r)
        return {};
    carryOver(*this, *r);
    r->m_xpRequest = m_xpRequest;
    return r;
}

void ExtendedGetRequest::setXpRequest(VZXPRequest* owner)
{
    m_xpRequest = owner;
}

void ExtendedGetRequest::requestFinished()
{
    // The owner decodes before the base class goes on, so the response fields are filled by the
    // time the delegate's requestFinished() hands them to the receivers. The pointer is null once
    // setRequest() has detached this request.
    if (m_xpRequest)
        m_xpRequest->requestFinishedOnRequestThread(*this);
    NLHTTPRequest::requestFinished();
}

Ref<ExtendedFormRequest> ExtendedFormRequest::requestWithURL(const Ref<platform::URL>& url)
{
    auto r = platform::make<ExtendedFormRequest>();
    if (!r->initWithURL(url))
        return {};
    return r;
}

Ref<NLHTTPRequest> ExtendedFormRequest::copy() const
{
    Ref<ExtendedFormRequest> r = requestWithURL(url());
    if (!r)
        return {};
    // The body was built (and signed) already: the copy sends those bytes as they are.
    const_cast<ExtendedFormRequest*>(this)->buildPostBody();
    // Has to follow buildPostBody(), because it reads postBody(). The copy gets the finished
    // bytes, not the separate form values.
    carryOver(*this, *r);
    r->m_xpRequest = m_xpRequest;
    return r;
}

void ExtendedFormRequest::setXpRequest(VZXPRequest* owner)
{
    m_xpRequest = owner;
}

void ExtendedFormRequest::requestFinished()
{
    if (m_xpRequest)
        m_xpRequest->requestFinishedOnRequestThread(*this);
    NLHTTPRequest::requestFinished();
}

// ---- arguments

namespace vz::xp
{

std::string escape(const std::string& text)
{
    return platform::percentEscapeUnreserved(text);
}

namespace
{

void walkArray(const platform::Array& items, const std::string& name, ArgBuilder& builder);

// Nested names are built on the way down: {"a": {"b": 1, "c": [2, 3]}} gives a[b]=1, a[c][]=2 and
// a[c][]=3. An empty dictionary or array adds no argument at all.
void walkDictionary(const platform::Dictionary& args, const std::string& outer, ArgBuilder& builder)
{
    for (const auto& [key, value] : args)
    {
        const std::string full = outer.empty() ? key : outer + "[" + key + "]";
        if (value.isDictionary())
            walkDictionary(value.dictionary(), full, builder);
        else if (value.isArray())
            walkArray(value.array(), full + "[]", builder);
        else
            builder.addArgument(value, full);
    }
}

// The name already ends in "[]" when it arrives here, so a dictionary item extends it directly:
// {"l": [{"x": 1}]} gives l[][x]=1. An array inside an array adds another pair, as in l[][].
void walkArray(const platform::Array& items, const std::string& name, ArgBuilder& builder)
{
    for (const platform::Value& item : items)
    {
        if (item.isDictionary())
            walkDictionary(item.dictionary(), name, builder);
        else if (item.isArray())
            walkArray(item.array(), name + "[]", builder);
        else
            builder.addArgument(item, name);
    }
}

// Guards rootCache(); hold it for every access to the cache.
std::mutex& rootMutex()
{
    static std::mutex m;
    return m;
}
// The outer optional tells whether the root was worked out, the inner one whether it is usable. An
// unusable setting is therefore remembered too, and is not read again until resetServiceRoot().
std::optional<std::optional<std::string>>& rootCache()
{
    static std::optional<std::optional<std::string>> cache;
    return cache;
}

} // namespace

void addArguments(const platform::Dictionary& args, ArgBuilder& builder)
{
    walkDictionary(args, "", builder);
}

std::string signedText(const std::string& path, const std::string& secret, const std::string& method,
                       const std::string& bodyText)
{
    return path + "+" + secret + "+" + method + "+" + bodyText;
}

std::string signature(const std::string& path, const std::string& secret, const std::string& method,
                      const std::string& bodyText)
{
    return oauth::hmacSHA1Signature(signedText(path, secret, method, bodyText), secret + "&");
}

std::optional<std::string> serviceRoot()
{
    // Held while the setting is read as well, so two threads do not work out the root at the same
    // time. The mutex is not recursive: nothing called from here may come back to serviceRoot() or
    // resetServiceRoot().
    std::lock_guard lock(rootMutex());
    if (rootCache())
        return *rootCache();
    std::optional<std::string> root;
    VZSettings* settings = VZSettings::Instance();
    const std::optional<std::string> setting = settings ? settings->getSetting("server-url") : std::nullopt;
    Ref<platform::URL> url = setting ? platform::URL::URLWithString(*setting) : Ref<platform::URL>();
    // A root needs both a scheme and a host, so a bare "example/api" is turned down here.
    if (url && !url->scheme().empty() && !url->host().empty())
    {
        root = url->absoluteURL()->absoluteString();
#ifdef NDEBUG
        // Passwords, sessions and signatures go to this root: only over TLS outside debug builds.
        if (url->scheme() != "https")
        {
            platform::log("VZXPRequest: refusing the server-url " + *root + ": it is not https");
            root.reset();
        }
#endif
    }
    else
        platform::log("VZXPRequest: no usable server-url setting");
    rootCache() = root;
    return root;
}

void resetServiceRoot()
{
    std::lock_guard lock(rootMutex());
    rootCache().reset();
}

} // namespace vz::xp

void QueryBuilder::addArgument(const platform::Value& value, const std::string& key)
{
    // Key and value are escaped one by one, which leaves "=" and "&" as the separators: a[b]=1
    // followed by c=x y becomes a%5Bb%5D=1&c=x%20y.
    m_accum += (m_accum.empty() ? "" : "&") + vz::xp::escape(key) + "=" + vz::xp::escape(value.stringValue());
}

void FormBuilder::addArgument(const platform::Value& value, const std::string& key)
{
    m_request.addPostValue(value, key);
}

// ---- making requests

template <class R>
void VZXPRequest::genRequestWithURL(const Ref<VZXPRequest>& request, const Ref<platform::URL>& url)
{
    Ref<R> http = url ? R::requestWithURL(url) : Ref<R>();
    if (!http)
    {
        // Not reported yet, because the caller has had no chance to set receivers. execute()
        // passes this text on to them.
        request->m_setupFailure = "Unable to make a request for " + request->m_path;
        return;
    }
    http->setTimeOutSeconds(kTimeOutSeconds);
    http->setNumberOfTimesToRetryOnTimeout(kRetriesOnTimeOut);
    request->setRequest(http);
}

template <class R> Ref<VZXPRequest> VZXPRequest::genRequestWithPath(const std::string& path)
{
    Ref<VZXPRequest> request = platform::make<VZXPRequest>();
    request->m_path = path;
    const std::optional<std::string> root = vz::xp::serviceRoot();
    if (!root)
    {
        request->m_setupFailure = "The server-url is missing or not https";
        return request;
    }
    const std::string relative = !path.empty() && path[0] == '/' ? path.substr(1) : path;
    genRequestWithURL<R>(request, platform::URL::URLWithString(*root + relative));
    return request;
}

Ref<VZXPRequest> VZXPRequest::request()
{
    return platform::make<VZXPRequest>();
}

Ref<VZXPRequest> VZXPRequest::getRequestWithPath(const std::string& path)
{
    return genRequestWithPath<ExtendedGetRequest>(path);
}

Ref<VZXPRequest> VZXPRequest::getRequestWithPath(const std::string& path, const std::string& queryString)
{
    // queryString is appended as it is; the caller has to have escaped it.
    return genRequestWithPath<ExtendedGetRequest>(path + "?" + queryString);
}

Ref<VZXPRequest> VZXPRequest::getRequestWithPath(const std::string& path, const platform::Dictionary& query)
{
    QueryBuilder builder;
    vz::xp::addArguments(query, builder);
    // Without arguments the path goes out with no "?" at its end.
    if (builder.queryString().empty())
        return getRequestWithPath(path);
    return getRequestWithPath(path, builder.queryString());
}

Ref<VZXPRequest> VZXPRequest::deleteRequestWithPath(const std::string& path)
{
    Ref<VZXPRequest> r = genRequestWithPath<ExtendedGetRequest>(path);
    // The HTTP request is missing when the setup failed; the request is still returned so that
    // execute() can report it.
    if (r->m_request)
        r->m_request->setRequestMethod("DELETE");
    return r;
}

namespace
{

Ref<VZXPRequest> withBodyString(Ref<VZXPRequest> r, const std::string& method, const std::string& body)
{
    // The body is sent as given, so the string has to be form-encoded already to match the content
    // type set here.
    if (NLHTTPRequest* http = r->httpRequest().get())
    {
        http->setRequestMethod(method);
        http->addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
        http->setPostBody(std::make_shared<platform::Data>(platform::Data::fromString(body)));
    }
    return r;
}

Ref<VZXPRequest> withBody(Ref<VZXPRequest> r, const std::string& method, const platform::Dictionary& body)
{
    // The cast also yields null when the setup left no HTTP request; the arguments are then
    // dropped and the recorded failure stands.
    if (auto* form = dynamic_cast<NLFormDataRequest*>(r->httpRequest().get()))
    {
        form->setRequestMethod(method);
        FormBuilder builder(*form);
        vz::xp::addArguments(body, builder);
    }
    return r;
}

} // namespace

Ref<VZXPRequest> VZXPRequest::postRequestWithPath(const std::string& path, const std::string& bodyString)
{
    return withBodyString(genRequestWithPath<ExtendedFormRequest>(path), "POST", bodyString);
}

Ref<VZXPRequest> VZXPRequest::putRequestWithPath(const std::string& path, const std::string& bodyString)
{
    return withBodyString(genRequestWithPath<ExtendedFormRequest>(path), "PUT", bodyString);
}

Ref<VZXPRequest> VZXPRequest::postRequestWithPath(const std::string& path, const platform::Dictionary& body)
{
    return withBody(genRequestWithPath<ExtendedFormRequest>(path), "POST", body);
}

Ref<VZXPRequest> VZXPRequest::putRequestWithPath(const std::string& path, const platform::Dictionary& body)
{
    return withBody(genRequestWithPath<ExtendedFormRequest>(path), "PUT", body);
}

Ref<VZXPRequest> VZXPRequest::requestWithPath(const std::string& path, const std::string& method,
                                              const std::string& argString)
{
    if (method == "GET")
        return getRequestWithPath(path, argString);
    if (method == "POST")
        return postRequestWithPath(path, argString);
    if (method == "PUT")
        return putRequestWithPath(path, argString);
    // DELETE takes no arguments here; argString is not used.
    if (method == "DELETE")
        return deleteRequestWithPath(path);
    return {};
}

Ref<VZXPRequest> VZXPRequest::requestWithPath(const std::string& path, const std::string& method,
                                              const platform::Dictionary& args)
{
    if (method == "GET")
        return getRequestWithPath(path, args);
    if (method == "POST")
        return postRequestWithPath(path, args);
    if (method == "PUT")
        return putRequestWithPath(path, args);
    if (method == "DELETE")
        return deleteRequestWithPath(path);
    return {};
}

void VZXPRequest::setRequest(const Ref<NLHTTPRequest>& request)
{
    // The old HTTP request may outlive this object's interest in it, for instance while it still
    // runs. With both links cleared it can no longer call back into an owner that moved on or was
    // destroyed.
    if (m_request)
    {
        m_request->setDelegate(nullptr);
        if (auto* ext = dynamic_cast<ExtendedRequest*>(m_request.get()))
            ext->setXpRequest(nullptr);
    }
    m_request = request;
    if (m_request)
    {
        m_request->setDelegate(this);
        if (auto* ext = dynamic_cast<ExtendedRequest*>(m_request.get()))
            ext->setXpRequest(this);
    }
}

// ---- running

void VZXPRequest::execute()
{
    Ref<VZSession> session = platform::ref_cast<VZSession>(VadoZidor::session());
    // Checked before the session, so a setup failure is reported with its own text and not as a
    // session failure. In both failure cases the receivers are called before execute() returns.
    if (m_setupFailure || !m_request)
    {
        failWithExceptionClass("", m_setupFailure.value_or("The request has no HTTP request"), 0);
        return;
    }
    if (!session)
    {
        forceFailure(0);
        return;
    }
    session->performRequest(Ref<VZXPRequest>(this));
}

void VZXPRequest::signWithKey(const std::string& key, const std::string& secret)
{
    // A retried request comes through here again with its copied headers; the flag keeps them from
    // being added a second time.
    if (m_isSigned || !m_requiresSignature || !m_request)
        return;
    const Ref<platform::URL> url = m_request->url();
    const std::string method = m_request->requestMethod();
    std::string bodyText;
    if (method == "GET")
        bodyText = url->query().value_or("");
    else
    {
        // Form values become bytes only when the body is built, so this comes before postBody() is
        // read. A missing body, or one that is not valid UTF-8, is signed as empty text.
        m_request->buildPostBody();
        if (auto body = m_request->postBody())
            bodyText = platform::stringFromData(*body, platform::Encoding::UTF8).value_or("");
    }
    const std::string path = url->encodedPath().empty() ? "/" : url->encodedPath();
    m_request->addRequestHeader("X-VZ-Signature", vz::xp::signature(path, secret, method, bodyText));
    m_request->addRequestHeader("X-VZ-Key", key);
    m_isSigned = true;
}

void VZXPRequest::forceFailure(int responseCode)
{
    failWithExceptionClass(VZServerException::kSessionFailureClass,
                           "Request failed due to device/user session failure.", responseCode);
}

void VZXPRequest::failWithExceptionClass(const std::string& className, const std::string& message,
                                         int responseCode)
{
    // Releasing the request at the end can drop the last reference to this object; keep holds it
    // until the method returns.
    Ref<VZXPRequest> keep(this);
    Ref<VZServerException> e = VZServerException::serverExceptionWithClass(className, message);
    // The coder escapes the message (quotes, backslashes) exactly once.
    const std::optional<std::string> text = VZJsonCoder::encodeObject(Ref<platform::Object>(e));
    // The same failure is stored in all three forms, so each kind of receiver gets it as it would
    // a server's answer. If encoding fails, text and data are empty but the JSON receiver still
    // gets the exception object.
    m_responseAsString = text;
    m_responseAsData = text ? std::optional<platform::Data>(platform::Data::fromString(*text)) : std::nullopt;
    m_responseAsJson = e;
    answerReceivers(responseCode);
    releaseRequest();
}

void VZXPRequest::retry()
{
    if (!m_request)
        return;
    // m_running is left alone, so a request that was started keeps holding itself while the
    // session deals with the copy. If copying fails, execute() finds no HTTP request and answers
    // with code 0.
    setRequest(m_request->copy());
    execute();
}

void VZXPRequest::requestFinishedOnRequestThread(NLHTTPRequest& request)
{
    const platform::Data raw = request.rawResponseData();
    // Text is decoded for a JSON receiver too, since the JSON is parsed from it. Without either
    // receiver both fields stay as they were.
    if (m_text || m_json)
    {
        m_responseAsString = platform::stringFromData(raw, request.responseEncoding());
        if (!m_responseAsString)
            m_responseAsString = platform::stringFromData(raw, platform::Encoding::ASCII);
        // Emptied first: after a retry, an answer that cannot be decoded would otherwise leave the
        // JSON of the earlier 401 in place.
        m_responseAsJson = {};
        if (m_json && m_responseAsString)
        {
            VZServerException::registerForJsonCoding();
            VZResource::registerForJsonCoding();
            m_responseAsJson = VZJsonCoder::decodeJson(*m_responseAsString);
        }
    }
    if (m_data)
        m_responseAsData = request.responseData().value_or(raw);
}

bool VZXPRequest::respondsToSelector(NLSelector s) const
{
    return s == NLSelector::RequestFinished || s == NLSelector::RequestFailed;
}

void VZXPRequest::requestFinished(NLHTTPRequest& request)
{
    Ref<VZXPRequest> keep(this);
    const int status = request.responseStatusCode();
    // Other statuses, such as 500, go to the receivers just like 200, which have to look at the
    // code themselves. So does a 401 that does not qualify for a retry.
    if (status == 401 && m_retryIfNotLoggedIn && !m_retriedAfter401)
    {
        const std::string userId = VadoZidor::lastLoggedInUserId();
        Ref<VZSession> session = platform::ref_cast<VZSession>(VadoZidor::session());
        // An empty id or "0" counts as no earlier user to log in again.
        if (!userId.empty() && userId != "0" && session)
        {
            // Once per request: a server that keeps answering 401 gets one new login, not a loop.
            m_retriedAfter401 = true;
            // The log-in is requested before retry() hands the copy to the session.
            session->loginUserId(userId, std::nullopt);
            retry();
            return;
        }
    }
    answerReceivers(status);
    releaseRequest();
}

void VZXPRequest::requestFailed(NLHTTPRequest& request)
{
    Ref<VZXPRequest> keep(this);
    std::string message = "Unknown connection failure";
    // Kept in a member because releaseRequest() lets go of the HTTP request that holds it.
    m_transportError = request.error();
    // A session request that cannot reach the server any more takes the kit offline.
    if (m_requiresUserSession && m_transportError)
        VadoZidor::connectionLostDuringSession(m_transportError);
    if (auto error = request.error())
    {
        const std::string description = error->localizedDescription();
        if (!description.empty())
            message = description;
    }
    // Code 0 tells receivers that no HTTP status was received.
    failWithExceptionClass("", message, 0);
}

void VZXPRequest::answerReceivers(int responseCode)
{
    // Each pointer is tested after the receiver before it has returned, so a receiver that calls
    // abandon() also stops the ones still to come.
    if (m_text)
        m_text->onResponseText(m_responseAsString, responseCode);
    if (m_data)
        m_data->onResponseData(m_responseAsData, responseCode);
    if (m_json)
        m_json->onResponseJSON(m_responseAsJson, responseCode);
}

void VZXPRequest::startHTTPRequest()
{
    if (!m_request)
        return;
    // Set before the start, because the HTTP request holds just a plain pointer back to this
    // object. releaseRequest() ends this hold, so each started request has to reach it.
    m_running = Ref<VZXPRequest>(this);
    // A reference of its own keeps the HTTP request alive through the call even if m_request is
    // replaced meanwhile.
    Ref<NLHTTPRequest> http = m_request;
    http->startAsynchronous();
}

void VZXPRequest::releaseRequest()
{
    // The holders and m_running may be the last references to this object; without keep it could
    // be destroyed in the middle of this method.
    Ref<VZXPRequest> keep(this);
    setRequest(nullptr);
    dropReceivers();
    m_running = {};
}

void VZXPRequest::dropReceivers()
{
    // Answered once: a resource request that is its own receiver lets itself go here.
    m_text = nullptr;
    // The plain pointers go before the holders, since emptying a holder can destroy the object
    // they point to.
    m_data = nullptr;
    m_json = nullptr;
    m_textHolder = {};
    m_dataHolder = {};
    m_jsonHolder = {};
}

// ---- resource requests

Ref<VZResourceRequest> VZResourceRequest::resourceRequest(const Ref<VZXPRequest>& built)
{
    // The path and the HTTP request move over; receivers and settings made on the built request do
    // not, so set them on the result.
    auto r = platform::make<VZResourceRequest>();
    if (!built)
        return r;
    r->m_path = built->path();
    // Detached from the built request first: detaching clears the HTTP request's links.
    Ref<NLHTTPRequest> http = built->httpRequest();
    // http is a reference of its own; httpRequest() returns the very member that is emptied here.
    built->setRequest(nullptr);
    r->setRequest(http);
    if (!r->m_request)
        r->m_setupFailure = "The server-url is missing or not https";
    return r;
}

void VZResourceRequest::execute()
{
    // The request becomes its own JSON receiver and so retains itself until dropReceivers(). A
    // retry passes here again and just sets the same receiver anew.
    onRespondJSON(Ref<VZResourceRequest>(this));
    VZXPRequest::execute();
}

void VZResourceRequest::onResponseJSON(const Ref<platform::Object>& json, int responseCode)
{
    Ref<platform::Object> value = json;
    if (auto plain = platform::ref_cast<vz::ValueObject>(json))
    {
        const platform::Value& v = plain->value();
        // A dictionary with a single entry is taken as a wrapper and replaced by its content:
        // {"user": {"id": 7}} gives {"id": 7}, while {"a": 1, "b": 2} stays whole. Objects of
        // registered classes, such as a server exception, pass unchanged.
        if (v.isDictionary() && v.dictionary().count() == 1)
        {
            const platform::Value inner = v.dictionary().begin()->second;
            value = vz::ValueObject::with(inner);
        }
    }
    m_resources = value;
    m_httpResponseCode = static_cast<unsigned>(responseCode);
    // The results are stored first, because the selector reads them from this request. The target
    // is not retained, so it has to outlive the request or abandon it.
    if (m_target && m_selector)
        m_selector(*this);
}
