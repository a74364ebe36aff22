/*
 * Builds the platform request from a URL, an HTTP method and a list of parameters. initWithURL
 * fills the list and adds the client information; the signing call then splits off binary
 * parameters, sorts the rest, signs the result and hands the unsorted list to
 * buildPlatformRequest, which places it in the query, a form body or a multipart body.
 * urlRequestUnsigned takes the same last step without a signature. URL, method and parameters must
 * be final before signing, because the signature is computed over them. Unusable data gives an
 * empty request; an unsupported signature method throws.
 */
#include "kit/netlib/oauth/OAuthURLRequest.h"

#include "kit/kernel/VZSettings.h"
#include "kit/kernel/oauth_parameter/OAuthURLAdditions.h"
#include "kit/netlib/oauth/OAuthCrypto.h"
#include "platform/foundation/Error.h"

#include <algorithm>
#include <mutex>

using platform::Ref;

namespace oauth
{

namespace
{
std::mutex gClientInfoMutex;
std::function<ClientInformation()> gClientInfoSource;
} // namespace

void setClientInformationSource(std::function<ClientInformation()> source)
{
    std::lock_guard lock(gClientInfoMutex);
    gClientInfoSource = std::move(source);
}

ClientInformation currentClientInformation()
{
    // The source is copied under the lock and called after it is released. The mutex is not
    // recursive, so a source that itself called setClientInformationSource or
    // currentClientInformation under the lock would deadlock, and a slow one would hold up other
    // threads.
    std::function<ClientInformation()> source;
    {
        std::lock_guard lock(gClientInfoMutex);
        source = gClientInfoSource;
    }
    if (source)
        return source();
    // Values go in by position, in the order in which ClientInformation declares its fields, so
    // reordering the all-string struct would mix them up without a compile error.
    ClientInformation info{"", "", "3072011", "", "0"};
    if (const VZSettings* settings = VZSettings::Instance())
    {
        info.applicationVersion = settings->clientBundleVersion();
        info.bundleIdentifier = settings->clientBundleIdentifier();
        info.deviceLocale = settings->localeIdentifier();
    }
    return info;
}

} // namespace oauth

// The client information is read once, here, so a session id that changes later does not reach a
// request already initialised. Calling this again starts a new list, because the parameters are
// assigned before the five additions.
bool OAuthURLRequest::initWithURL(Ref<platform::URL> url, const OAuthURLRequestParameter::List& parameters)
{
    m_url = std::move(url);
    m_parameters = parameters;
    oauth::ClientInformation info = oauth::currentClientInformation();
    m_parameters.push_back(OAuthURLRequestParameter::parameterWithName("info_client_application_version",
                                                                       info.applicationVersion));
    m_parameters.push_back(OAuthURLRequestParameter::parameterWithName("info_client_application_bundle_id",
                                                                       info.bundleIdentifier));
    m_parameters.push_back(
        OAuthURLRequestParameter::parameterWithName("info_client_vadozidor_version", info.kitVersion));
    m_parameters.push_back(
        OAuthURLRequestParameter::parameterWithName("info_client_device_locale", info.deviceLocale));
    m_parameters.push_back(OAuthURLRequestParameter::parameterWithName("session_id", info.sessionId));
    // Overwrites an HTTP method set earlier, so setHTTPMethod has to follow this call.
    m_method = "GET";
    return true;
}

void OAuthURLRequest::addParameters(const OAuthURLRequestParameter::List& parameters)
{
    m_parameters.insert(m_parameters.end(), parameters.begin(), parameters.end());
}

std::string OAuthURLRequest::getBoundaryMarkerStart()
{
    return std::string("--") + kBoundary + "\r\n";
}
std::string OAuthURLRequest::getBoundaryMarkerEnd()
{
    return std::string("--") + kBoundary + "--";
}

namespace
{

bool unsafeInHeader(std::string_view s)
{
    return s.find_first_of("\r\n\"") != std::string_view::npos;
}

} // namespace

std::optional<platform::Data>
OAuthURLRequest::createMultipartFormContent(const OAuthURLRequestParameter::List& parameters,
                                            oauth::SigningFailure* why) const
{
    auto fail = [&](oauth::SigningFailure f) -> std::optional<platform::Data>
    {
        if (why)
            *why = f;
        return std::nullopt;
    };
    const std::string start = getBoundaryMarkerStart();
    platform::Data body;
    auto append = [&](std::string_view s) { body.append(s.data(), s.size()); };
    for (const auto& p : parameters)
    {
        if (!p)
            continue;
        // A name, file name or type with a quote or a line end would end the header early; content
        // that holds the boundary would end the part early. Either lets the text rewrite the body.
        if (unsafeInHeader(p->name()))
            return fail(oauth::SigningFailure::MultipartUnsafeName);
        append(start);
        if (p->isBinary())
        {
            if (unsafeInHeader(p->blobDataType()))
                return fail(oauth::SigningFailure::MultipartUnsafeName);
            // The boundary is a constant, so content holding it is refused instead of being sent
            // with another boundary. The whole blob is searched, at a cost that grows with its
            // size.
            if (p->blob()->view().find(kBoundary) != std::string_view::npos)
                return fail(oauth::SigningFailure::MultipartBoundaryInContent);
            append("Content-Disposition: form-data; name=\"" + p->name() + "\"; filename=\"" + p->name() +
                   "." + p->blobDataType() + "\"\r\n");
            append("Content-Type: " + p->blobDataType() + "\r\n");
            append("Content-Transfer-Encoding: binary\r\n");
            append("\r\n");
            body.append(*p->blob());
            // This line end belongs to the next marker and not to the blob, so a reader of the
            // body gets back exactly the bytes appended above.
            append("\r\n");
        }
        else
        {
            const std::string value = p->value().value_or(std::string());
            if (value.find(kBoundary) != std::string::npos)
                return fail(oauth::SigningFailure::MultipartBoundaryInContent);
            append("Content-Disposition: form-data; name=\"" + p->name() + "\"\r\n");
            append("\r\n");
            append(value);
            append("\r\n");
        }
    }
    // Closes the body even when the list is empty; the dashes after the boundary tell the reader
    // that no further part follows.
    append(getBoundaryMarkerEnd());
    if (why)
        *why = oauth::SigningFailure::None;
    return body;
}

Ref<platform::URLRequest>
OAuthURLRequest::urlRequestSignedWithSecret(const std::string& secret, const std::string& method,
                                            const OAuthURLRequestParameter::List& extra)
{
    // Cleared first so that the reason read afterwards belongs to this call. m_urlRequest is
    // replaced on success alone: after a failure urlRequest() still returns the earlier request.
    m_lastFailure = oauth::SigningFailure::None;
    if (!m_url)
    {
        m_lastFailure = oauth::SigningFailure::BadURL;
        return {};
    }
    if (method != "HMAC-SHA1" && !(method == "PLAINTEXT" && m_url->scheme() == "https"))
    {
        // PLAINTEXT sends the signing key itself: over plain HTTP that hands both secrets to anyone
        // on the path, so it is only accepted for https.
        throw platform::Exception(kOAuthUnsupportedSignatureMethodException,
                                  "The signature method \"" + method +
                                      "\" is not currently support by OAuthConnection" +
                                      (method == "PLAINTEXT" ? " over a non-https URL" : ""));
    }

    // 1-3: the full list, the signature list, the blob signatures.
    OAuthURLRequestParameter::List full;
    full.reserve(m_parameters.size() + extra.size() + 2);
    full.insert(full.end(), m_parameters.begin(), m_parameters.end());
    full.insert(full.end(), extra.begin(), extra.end());
    // Empty references go first, because the loop below and the sort dereference entries without a
    // test.
    std::erase(full, Ref<OAuthURLRequestParameter>());

    OAuthURLRequestParameter::List signatureList;
    OAuthURLRequestParameter::List blobSignatures;
    bool hasBinary = false;
    signatureList.reserve(full.size() + 1);
    for (const auto& p : full)
    {
        if (p->isBinary())
        {
            hasBinary = true;
            // A blob enters the signature through a companion parameter that signs its length as
            // decimal text. A blob "photo" of length 1024 adds "photo_signature", the HMAC-SHA1 of
            // "1024" under the same secret, and this holds for PLAINTEXT requests too.
            blobSignatures.push_back(OAuthURLRequestParameter::parameterWithName(
                p->name() + "_signature", OAuthSignatureParameter::HMAC_SHA1SignatureForText(
                                              std::to_string(p->blob()->length()), secret)));
        }
        else
        {
            signatureList.push_back(p);
        }
    }
    signatureList.insert(signatureList.end(), blobSignatures.begin(), blobSignatures.end());
    // The companions go into the sent list as well; the receiver could not rebuild the signed text
    // without them.
    full.insert(full.end(), blobSignatures.begin(), blobSignatures.end());

    // 4-5: sorted on the unescaped texts.
    std::stable_sort(signatureList.begin(), signatureList.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    // Sorting touches signatureList alone. The request is sent in the order of full, since an
    // OAuth receiver sorts the parameters itself before it checks the signature.
    const std::string parameterString = OAuthURLRequestParameter::parameterStringForParameters(signatureList);

    // 6-7.
    auto signature = platform::make<OAuthSignatureParameter>();
    signature->initWithText(parameterString, secret, *this, method);
    full.push_back(signature);

    // 8-12.
    return buildPlatformRequest(full, hasBinary);
}

Ref<platform::URLRequest> OAuthURLRequest::urlRequestUnsigned()
{
    m_lastFailure = oauth::SigningFailure::None;
    if (!m_url)
    {
        m_lastFailure = oauth::SigningFailure::BadURL;
        return {};
    }
    OAuthURLRequestParameter::List full = m_parameters;
    std::erase(full, Ref<OAuthURLRequestParameter>());
    const bool hasBinary = std::any_of(full.begin(), full.end(), [](const auto& p) { return p->isBinary(); });
    return buildPlatformRequest(full, hasBinary);
}

Ref<platform::URLRequest> OAuthURLRequest::buildPlatformRequest(const OAuthURLRequestParameter::List& full,
                                                                bool hasBinary)
{
    const std::string& urlText = m_url->absoluteString();
    Ref<platform::URLRequest> request;
    // PUT counts as a query method here, so it goes out without a body; hasBinary has an effect
    // for POST alone.
    const bool inQuery = m_method == "GET" || m_method == "PUT" || m_method == "DELETE";
    if (inQuery)
    {
        // A URL that already has a query gets the parameters after "&", so that its own last pair
        // keeps its value.
        std::string text = urlText;
        // Text after "#" is a fragment and is not sent to a server, so parameters appended behind
        // it would be lost.
        std::size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        // With the parameter a=1, "/list" becomes "/list?a=1", "/list?" becomes "/list?a=1" and
        // "/list?x=2#top" becomes "/list?x=2&a=1".
        text += m_url->query() ? (m_url->query()->empty() ? "" : "&") : "?";
        text += OAuthURLRequestParameter::parameterStringForParameters(full);
        auto url = platform::URL::URLWithString(text);
        if (!url)
        {
            m_lastFailure = oauth::SigningFailure::BadURL;
            return {};
        }
        request = platform::URLRequest::requestWithURL(url);
    }
    else
    {
        request = platform::URLRequest::requestWithURL(m_url);
    }
    request->setCachePolicy(platform::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    request->setHTTPMethod(m_method);
    if (m_method == "POST")
    {
        platform::Data body;
        if (hasBinary)
        {
            oauth::SigningFailure why = oauth::SigningFailure::None;
            auto multipart = createMultipartFormContent(full, &why);
            if (!multipart)
            {
                m_lastFailure = why;
                return {};
            }
            body = std::move(*multipart);
            request->setValue(std::string("multipart/form-data; boundary=") + kBoundary, "Content-Type");
        }
        else
        {
            body = platform::Data::fromString(OAuthURLRequestParameter::parameterStringForParameters(full));
            request->setValue("application/x-www-form-urlencoded", "Content-Type");
        }
        // The length is read before the body is moved away in the next statement; the other order
        // would measure a moved-from object.
        request->setValue(std::to_string(body.length()), "Content-Length");
        request->setHTTPBody(std::move(body));
    }
    m_urlRequest = request;
    return request;
}

// Checks the method and the scheme again, because this can be called without going through
// urlRequestSignedWithSecret. For PLAINTEXT the parameter's value is the secret and text is not
// used; a request without a URL is refused in that case.
bool OAuthSignatureParameter::initWithText(const std::string& text, const std::string& secret,
                                           const OAuthURLRequest& request, const std::string& method)
{
    if (method == "HMAC-SHA1")
        return initUsingHMAC_SHA1WithText(text, secret, request);
    if (method == "PLAINTEXT" && request.url() && request.url()->scheme() == "https")
        return OAuthURLRequestParameter::initWithName("oauth_signature", secret);
    throw platform::Exception(kOAuthUnsupportedSignatureMethodException,
                              "The signature method \"" + method +
                                  "\" is not currently support by OAuthConnection");
}

bool OAuthSignatureParameter::initUsingHMAC_SHA1WithText(const std::string& text, const std::string& secret,
                                                         const OAuthURLRequest& request)
{
    return OAuthURLRequestParameter::initWithName(
        "oauth_signature",
        HMAC_SHA1SignatureForText(signatureBaseStringUsingParameterString(text, request), secret));
}

std::string OAuthSignatureParameter::signatureBaseStringUsingParameterString(const std::string& text,
                                                                             const OAuthURLRequest& request)
{
    std::string url =
        request.url() ? oauth::absoluteNormalizedString(request.url()->absoluteString()) : std::string();
    std::string out;
    out.reserve(request.HTTPMethod().size() + url.size() * 2 + text.size() * 2 + 2);
    out += request.HTTPMethod();
    out += '&';
    out += oauth::stringByAddingURIPercentEscapesUsingEncoding(url);
    out += '&';
    // The whole string is escaped once more, so its own separators cannot be taken for those of
    // the base string: "a=1&b=2" becomes "a%3D1%26b%3D2".
    out += oauth::stringByAddingURIPercentEscapesUsingEncoding(text);
    return out;
}

std::string OAuthSignatureParameter::HMAC_SHA1SignatureForText(const std::string& text,
                                                               const std::string& secret)
{
    return oauth::hmacSHA1Signature(text, secret);
}
