/*
 * Builds, signs and sends one request and reports its reply to a delegate. A call fills in the
 * URL, method and parameters and hands the request to the session, which runs connect at once or
 * later from its queue. Connection callbacks then gather the reply in m_responseText; at the end
 * it is parsed, finish clears the transfer state, and the delegate is told of a result or an
 * error. Whether m_method is set decides the form: with it a multipart POST, without it a GET
 * whose parameters go in the URL.
 */
#include "kit/facebook/SNRequest.h"

#include "kit/facebook/SNSession.h"
#include "kit/facebook/SNXMLHandler.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/net/URL.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <strings.h>

using platform::Ref;

namespace
{
// These two calls carry no session key or call id and are signed with the API secret, not the
// session secret.
bool isSpecialMethod(const std::string& method)
{
    return method == "facebook.auth.getSession" || method == "facebook.auth.createToken";
}

// A call id that grows with every call: the wall clock in milliseconds, or one more than the last
// id when two calls fall in the same millisecond.
std::string nextCallId()
{
    static std::mutex lock;
    static long long last = 0;
    std::lock_guard guard(lock);
    auto now = static_cast<long long>(std::floor(platform::clock().wallTime() * 1000.0));
    // With last at 5000 and the clock also at 5000 this gives 5001; if the clock is then set back
    // to 4000, the next id is 5002.
    last = std::max(last + 1, now);
    return std::to_string(last);
}

void append(platform::Data& data, std::string_view text)
{
    data.append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
} // namespace

std::string snMD5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Sets length to the 16 bytes of an MD5 digest, so the text returned has 32 characters.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return platform::hexString(digest, length);
}

Ref<SNRequest> SNRequest::requestWithSession(SNSession* session, SNRequestDelegate* delegate)
{
    auto request = platform::make<SNRequest>(session);
    request->setDelegate(delegate);
    return request;
}

Ref<SNRequest> SNRequest::requestWithDelegate(SNRequestDelegate* delegate)
{
    return requestWithSession(SNSession::session(), delegate);
}

SNRequest::SNRequest(SNSession* session) : m_session(session) {}

SNRequest::~SNRequest()
{
    // The connection was given this object as its delegate, so the transfer is stopped before the
    // object goes.
    if (m_connection)
        m_connection->cancel();
}

void SNRequest::call(const std::string& method, const platform::Dictionary& params,
                     std::optional<platform::Data> dataParam)
{
    const SNEndpoints& ends = SNSession::endpoints();
    m_url = method == "facebook.video.upload" ? ends.videoSecureBase + "/restserver.php"
                                              : SNSession::apiSecureURL();
    m_method = method;
    m_params = params;
    m_dataParam = std::move(dataParam);
    // Set after the caller's parameters are copied, so these entries replace any of the same name
    // the caller passed.
    m_params.set("method", method);
    m_params.set("api_key", m_session ? m_session->apiKey() : std::string());
    m_params.set("v", kAPIVersion);
    m_params.set("format", kAPIFormat);
    if (!isSpecialMethod(method))
    {
        m_params.set("session_key",
                     m_session && m_session->sessionKey() ? *m_session->sessionKey() : std::string());
        m_params.set("call_id", nextCallId());
        // Goes with the choice of secret in generateSig: "ss" is sent when the session secret
        // signs the call.
        if (m_session && m_session->sessionSecret())
            m_params.set("ss", "1");
    }
    // Must come after the other parameters are set, since the digest covers them; one added later
    // would not be signed.
    m_params.set("sig", generateSig());
    // The session may hold the request back, so connect can run after call has returned. With no
    // session the request is filled in but not sent, and the delegate hears nothing.
    if (m_session)
        m_session->send(this);
}

void SNRequest::call(const std::string& method, const platform::Dictionary& params,
                     Ref<platform::PlatformImage> imageParam)
{
    // Stored before the common path runs, because the session may connect, and so build the body,
    // before that call returns.
    m_imageParam = std::move(imageParam);
    call(method, params, std::nullopt);
}

bool SNRequest::isSafeMultipartPart(std::string_view name, std::string_view value)
{
    const std::string_view boundary = kStringBoundary;
    // Values may hold quotes and line breaks, since they stand in the part's content; names stand
    // inside a quoted header field and may not.
    return name.find_first_of("\"\r\n") == std::string_view::npos &&
           name.find(boundary) == std::string_view::npos && value.find(boundary) == std::string_view::npos;
}

void SNRequest::post(const std::string& url, const platform::Dictionary& params)
{
    m_url = url;
    // Having no method is what makes connect put the parameters in the URL and send a GET,
    // unsigned.
    m_method.reset();
    m_params = params;
    if (m_session)
        m_session->send(this);
}

std::string SNRequest::generateSig() const
{
    std::vector<std::string> names = m_params.keys();
    // Names are ordered without regard to case; the stable sort leaves names that differ only in
    // case in the dictionary's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b)
                     { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    // Pairs are joined with no separator: format "XML", method "a.b" and v "1.0" give
    // "format=XMLmethod=a.bv=1.0", and the secret follows directly.
    std::string text;
    for (const std::string& name : names)
    {
        // An old signature left in the parameters must not become part of the new one.
        if (name == "sig")
            continue;
        const platform::Value& value = m_params[name];
        if (value.isString())
            text += name + "=" + value.string();
    }
    if (m_session)
    {
        // The two special calls use the API secret alone. Others prefer the session secret and
        // fall back on the API secret; when the session has neither, the digest covers just the
        // parameters.
        if (m_method && isSpecialMethod(*m_method))
        {
            if (m_session->apiSecret())
                text += *m_session->apiSecret();
        }
        else if (m_session->sessionSecret())
            text += *m_session->sessionSecret();
        else if (m_session->apiSecret())
            text += *m_session->apiSecret();
    }
    return snMD5Hex(text);
}

std::string SNRequest::getURL() const
{
    std::string url = m_url;
    url += url.find('?') != std::string::npos ? "&" : "?";
    bool first = true;
    for (const auto& [name, value] : m_params)
    {
        if (!first)
            url += "&";
        first = false;
        url += platform::url::percentEncode(name) + "=" + platform::url::percentEncode(value.stringValue());
    }
    return url;
}

platform::Data SNRequest::generatePostBody() const
{
    platform::Data body;
    const std::string boundary = kStringBoundary;
    // The body opens with one boundary, and each part then writes the boundary that opens the
    // next, so a new kind of part must end in the same way.
    append(body, "--" + boundary + "\r\n");
    for (const auto& [name, value] : m_params)
    {
        append(body, "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
        append(body, value.stringValue());
        append(body, "\r\n--" + boundary + "\r\n");
    }
    // An image wins over data: at most one of the two is sent.
    if (m_imageParam)
    {
        append(body, "Content-Disposition: form-data; filename=\"photo\"\r\n");
        append(body, "Content-Type: image/png\r\n\r\n");
        // An image that has no PNG form leaves the part in place with empty content.
        if (auto png = platform::imagePNGRepresentation(*m_imageParam))
            body.append(png->bytes(), png->length());
        append(body, "\r\n--" + boundary + "\r\n");
    }
    else if (m_dataParam)
    {
        append(body, "Content-Disposition: form-data; filename=\"data\"\r\n");
        append(body, "Content-Type: content/unknown\r\n\r\n");
        body.append(m_dataParam->bytes(), m_dataParam->length());
        append(body, "\r\n--" + boundary + "\r\n");
    }
    return body;
}

void SNRequest::connect()
{
    // A delegate told of a failure here may drop its last reference to the request.
    Ref<SNRequest> keep(this);
    // Told before the URL and the parameters are checked, so a delegate can hear of loading and
    // then of a failure with no transfer in between.
    if (m_delegate)
        m_delegate->requestLoading(*this);
    // A method call posts its parameters in the body, so its URL stays bare.
    const std::string text = m_method ? m_url : getURL();
    auto request = platform::URLRequest::requestWithURL(
        platform::URL::URLWithString(text), platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
        kTimeoutInterval);
    if (!request || !request->URL())
    {
        m_timestamp = platform::clock().wallTime();
        if (m_delegate)
            m_delegate->requestDidFailWithError(*this,
                                                platform::net::urlError(platform::kURLErrorBadURL, nullptr));
        return;
    }
    request->setValue(kUserAgent, "User-Agent");
    if (m_method)
    {
        bool safe = true;
        // Tests the same text generatePostBody will write, before the body is built. One bad
        // parameter refuses the whole request.
        for (const auto& [name, value] : m_params)
            safe = safe && isSafeMultipartPart(name, value.stringValue());
        // Raw data is tested only when it will be sent, that is, when there is no image; it has no
        // part name, hence the empty one.
        if (m_dataParam && !m_imageParam)
            safe = safe && isSafeMultipartPart(
                               {}, std::string_view(reinterpret_cast<const char*>(m_dataParam->bytes()),
                                                    m_dataParam->length()));
        if (!safe)
        {
            m_timestamp = platform::clock().wallTime();
            if (m_delegate)
                m_delegate->requestDidFailWithError(
                    *this, platform::Error(SNSession::endpoints().errorDomain, kInvalidParameterCode,
                                           std::string("A parameter holds the multipart boundary or a part "
                                                       "name holds a quote or a line break.")));
            return;
        }
        request->setHTTPMethod("POST");
        // Must name the same boundary generatePostBody uses, or the server cannot split the body
        // into parts.
        request->setValue(std::string("multipart/form-data; boundary=") + kStringBoundary, "Content-Type");
        request->setHTTPBody(generatePostBody());
    }
    m_timestamp = platform::clock().wallTime();
    // From here until finish or cancel loading() is true.
    m_connection = platform::URLConnection::connectionWithRequest(request, this);
}

void SNRequest::cancel()
{
    // Acts on a running transfer only; a request that has not connected yet is left as it is and
    // its delegate is not told.
    if (!m_connection)
        return;
    m_connection->cancel();
    // Cleared before the delegate is told, so loading() is already false in the callback and a
    // second cancel there returns at once.
    m_connection = Ref<platform::URLConnection>();
    m_responseText = platform::Data();
    if (m_delegate)
        m_delegate->requestWasCancelled(*this);
}

std::string SNRequest::description() const
{
    return "<SNRequest " + (m_method ? *m_method : m_url) + ">";
}

// Writes *error on failure only, and then returns an empty value, so callers must look at the
// error and not at the result. The error pointer must not be null.
platform::Value SNRequest::parseXMLResponse(const platform::Data& body, std::optional<platform::Error>* error)
{
    if (body.length() > SNXMLHandler::kMaxBytes)
    {
        *error = platform::Error(platform::kXMLParserErrorDomain, platform::kXMLParserInternalError,
                                 "The reply is larger than " + std::to_string(SNXMLHandler::kMaxBytes) +
                                     " bytes.");
        return {};
    }
    // Declared before the parser, so it is still there for as long as the parser may refer to it.
    SNXMLHandler handler;
    auto parser = platform::XMLParser::parserWithData(body);
    parser->setDelegate(&handler);
    parser->parse();
    // The handler's own error comes first, as the more specific one. The empty document error is
    // used only when the parser reported nothing itself.
    if (handler.parseError())
    {
        *error = *handler.parseError();
        return {};
    }
    if (!parser->parserError() && handler.rootName().empty())
    {
        *error = platform::Error(platform::kXMLParserErrorDomain, platform::kXMLParserEmptyDocumentError,
                                 std::string("The reply held no XML document."));
        return {};
    }
    if (parser->parserError())
    {
        *error = *parser->parserError();
        return {};
    }
    // The network reports a refused call as a well-formed document, so it is found by its root
    // name. An error_code of "7" becomes an error of code 7 in the network's domain, with
    // error_msg as its description.
    if (handler.rootName() == "error_response")
    {
        const platform::Value& root = handler.rootObject();
        platform::Dictionary info;
        info.set("NSLocalizedDescription", root["error_msg"].stringValue());
        info.set("request_args", root["request_args"]);
        *error = platform::Error(SNSession::endpoints().errorDomain, root["error_code"].intValue(),
                                 std::move(info));
        return {};
    }
    return handler.rootObject();
}

void SNRequest::didReceiveResponse(platform::URLConnection&, const Ref<platform::URLResponse>& response)
{
    // A new response starts the body afresh, so bytes of an earlier one do not run into it.
    m_responseText = platform::Data();
    if (m_delegate)
        m_delegate->requestDidReceiveResponse(*this, response);
}

void SNRequest::didReceiveData(platform::URLConnection&, const platform::Data& data)
{
    // A reply is parsed whole, so it is kept only up to the most that is parsed; past that it fails.
    if (m_responseText.length() + data.length() > SNXMLHandler::kMaxBytes)
    {
        // Holds the request through the callback, where the delegate may drop its last reference.
        // The transfer is cancelled before finish, which lets go of the connection.
        Ref<SNRequest> keep(this);
        if (m_connection)
            m_connection->cancel();
        finish();
        if (m_delegate)
            m_delegate->requestDidFailWithError(
                *this, platform::Error(platform::kXMLParserErrorDomain, platform::kXMLParserInternalError,
                                       "The reply is larger than " + std::to_string(SNXMLHandler::kMaxBytes) +
                                           " bytes."));
        return;
    }
    m_responseText.append(data.bytes(), data.length());
}

void SNRequest::didFinishLoading(platform::URLConnection&)
{
    Ref<SNRequest> keep(this);
    std::optional<platform::Error> error;
    // Parsed before finish, which empties m_responseText. The delegate is told after it, when
    // loading() is already false.
    platform::Value result = parseXMLResponse(m_responseText, &error);
    finish();
    if (!m_delegate)
        return;
    if (error)
        m_delegate->requestDidFailWithError(*this, *error);
    else
        m_delegate->requestDidLoad(*this, result);
}

void SNRequest::didFailWithError(platform::URLConnection&, const platform::Error& error)
{
    Ref<SNRequest> keep(this);
    // Whatever part of the reply had arrived is dropped unparsed.
    finish();
    if (m_delegate)
        m_delegate->requestDidFailWithError(*this, error);
}

// Ends a transfer without telling the delegate; each caller does that itself afterwards.
void SNRequest::finish()
{
    m_responseText = platform::Data();
    m_connection = Ref<platform::URLConnection>();
}
