// NLHTTPRequest's response: the body decoded (and inflated within its limits), the response
// headers as they arrive (status, length, cookies, authentication challenges, keep-alive) and the
// redirects they ask for.

#include "kit/netlib/http/NLHTTPRequest.h"

#include "kit/netlib/http/NLCompression.h"
#include "kit/netlib/http/NLHTTPRequestInternal.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdlib>

using platform::Data;
using platform::Error;
using platform::Ref;
using platform::URL;
namespace net = platform::net;
using namespace nl::detail;

namespace
{

bool sameOrigin(const URL& a, const URL& b)
{
    return a.scheme() == b.scheme() && platform::lowercase(a.host()) == platform::lowercase(b.host()) &&
           a.effectivePort() == b.effectivePort();
}

std::optional<std::uint64_t> parseLength(const std::string& text)
{
    std::string t = platform::trim(text);
    if (t.empty() || t.size() > 19 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(t.c_str(), nullptr, 10);
}

} // namespace

// ---------------------------------------------------------------- response

bool NLHTTPRequest::isResponseCompressed() const
{
    auto enc = responseHeader("Content-Encoding");
    return enc && platform::contains(platform::lowercase(*enc), "gzip");
}

std::optional<Data> NLHTTPRequest::responseData() const
{
    {
        std::lock_guard props(m_propsMutex);
        if (m_inflatedResponseData)
            return m_inflatedResponseData;
    }
    Data raw = rawResponseData();
    if (isResponseCompressed())
        return nl::uncompressZippedData(raw, maxInflatedMemorySize());
    return raw;
}

std::optional<std::string> NLHTTPRequest::responseString() const
{
    auto data = responseData();
    if (!data)
        return std::nullopt;
    return platform::stringFromData(*data, m_responseEncoding);
}

void NLHTTPRequest::setMaxInflatedSize(std::uint64_t memoryBytes, std::uint64_t fileBytes)
{
    g().maxInflatedMemory = memoryBytes;
    g().maxInflatedFile = fileBytes;
}
std::uint64_t NLHTTPRequest::maxInflatedMemorySize()
{
    return g().maxInflatedMemory;
}
std::uint64_t NLHTTPRequest::maxInflatedFileSize()
{
    return g().maxInflatedFile;
}

Error NLHTTPRequest::errorWithCode(long code, const std::string& description)
{
    return makeError(code, description);
}

// ---------------------------------------------------------------- response headers and redirects

void NLHTTPRequest::readResponseHeaders()
{
    m_authenticationNeeded = 0;
    const net::HTTPResponseHead* head = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (!head)
        return;
    m_haveExaminedHeaders = true;
    platform::HTTPHeaders headers;
    for (const auto& f : head->fields)
        headers.add(f.first, f.second);
    {
        std::lock_guard props(m_propsMutex);
        m_responseHeaders = headers;
        m_responseStatusMessage = head->statusLine();
    }
    m_responseStatusCode = head->statusCode;

    // Credentials are kept for the session only once the server accepted them.
    if (!username().empty() && !password().empty() && m_useSessionPersistence &&
        m_responseStatusCode >= 200 && m_responseStatusCode < 300 && m_domain.empty())
    {
        SessionCredentials entry;
        entry.credentials =
            std::make_shared<const std::pair<std::string, std::string>>(username(), password());
        entry.url = url();
        storeAuthenticationCredentialsInSessionStore(entry);
    }

    NLHTTPRequest* measured = m_mainRequest ? m_mainRequest : this;
    if (auto cl = headers.value("Content-Length"))
    {
        std::uint64_t length = parseLength(*cl).value_or(0);
        if (m_mainRequest && m_allowCompressedResponse && length == 20 && m_showAccurateProgress &&
            m_shouldResetDownloadProgress)
        {
            m_mainRequest->m_showAccurateProgress = false;
            m_mainRequest->incrementDownloadSizeBy(1);
        }
        else
        {
            measured->m_contentLength = length;
            if (measured->m_showAccurateProgress && measured->m_shouldResetDownloadProgress)
                measured->incrementDownloadSizeBy(
                    static_cast<std::int64_t>(measured->m_contentLength + measured->m_partialDownloadSize));
        }
    }
    else if (measured->m_showAccurateProgress && measured->m_shouldResetDownloadProgress)
    {
        measured->m_showAccurateProgress = false;
        measured->incrementDownloadSizeBy(1);
    }

    m_responseEncoding = m_defaultResponseEncoding;
    if (auto type = headers.value("Content-Type"))
    {
        auto at = type->find("charset=");
        if (at != std::string::npos && at > 0)
        {
            std::string name = type->substr(at + 8);
            name = name.substr(0, name.find(';'));
            name = platform::trimCharacters(platform::trim(name), "\"");
            if (auto enc = platform::encodingFromIANAName(name))
                m_responseEncoding = *enc;
        }
    }

    Ref<URL> current = url();
    {
        auto cookies = platform::HTTPCookie::cookiesWithResponseHeaderFields(headers, *current);
        {
            std::lock_guard props(m_propsMutex);
            m_responseCookies = cookies;
        }
        if (m_useCookiePersistence && !cookies.empty())
        {
            platform::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, current.get(),
                                                                              nullptr);
            for (const auto& c : cookies)
                addSessionCookie(c);
        }
    }

    const int status = m_responseStatusCode;
    auto location = headers.value("Location");
    if (m_shouldRedirect && location && ((status > 300 && status < 304) || status == 307))
    {
        Ref<URL> target = URL::URLWithString(*location, current);
        if (target)
            target = target->absoluteURL();
        if (target)
        {
            const bool crossOrigin = !sameOrigin(*current, *target);
            if (status == 307 || (m_shouldUseRFC2616RedirectBehaviour && status != 303))
            {
                if (crossOrigin)
                {
                    // Credentials and cookies of one origin never travel to another.
                    std::lock_guard props(m_propsMutex);
                    if (m_requestHeaders)
                        std::erase_if(*m_requestHeaders, [](const auto& h)
                                      { return h.first == "Authorization" || h.first == "Cookie"; });
                }
                else
                {
                    applyCookieHeader();
                }
            }
            else
            {
                std::lock_guard props(m_propsMutex);
                m_requestMethod = "GET";
                m_postBody.reset();
                m_compressedPostBody.reset();
                m_postLength = 0;
                m_requestHeaders.reset();
                m_haveBuiltRequestHeaders = false;
            }
            setURL(target);
            m_needsRedirect = true;
            setRequestCookies({});
            if (crossOrigin && m_haveBuiltRequestHeaders)
                applyCookieHeader(); // the new origin's own stored cookies
        }
    }

    if (m_shouldAttemptPersistentConnection)
    {
        std::string connection = platform::lowercase(headers.value("Connection").value_or(""));
        const bool http10 = head->versionMajor == 1 && head->versionMinor == 0;
        if ((!http10 || connection == "keep-alive") && connection != "close")
        {
            if (auto keepAlive = headers.value("Keep-Alive"))
            {
                const std::string& ka = *keepAlive;
                std::size_t pos = ka.find_first_not_of(" \t");
                int timeout = 0;
                int max = 0;
                if (pos != std::string::npos && ka.compare(pos, 8, "timeout=") == 0)
                {
                    pos += 8;
                    timeout = std::atoi(ka.c_str() + pos);
                }
                else
                {
                    pos = pos == std::string::npos ? ka.size() : pos;
                }
                std::size_t m = ka.find("max=", pos);
                if (m != std::string::npos)
                    max = std::atoi(ka.c_str() + m + 4);
                if (max > 5)
                {
                    m_connectionCanBeReused = true;
                    m_persistentConnectionTimeoutSeconds = timeout;
                }
            }
            else
            {
                m_connectionCanBeReused = true;
            }
        }
    }
    requestReceivedResponseHeaders();
}

void NLHTTPRequest::performRedirect()
{
    {
        std::lock_guard lock(m_cancelledLock);
        m_complete = true;
        m_needsRedirect = false;
        ++m_redirectCount;
        if (m_redirectCount >= 6)
        {
            failWithError(makeError(NLTooMuchRedirectionErrorType,
                                    "The request failed because it redirected too many times"));
            m_complete = true;
            return;
        }
    }
    main();
}

bool NLHTTPRequest::sameOriginAsCredentials() const
{
    Ref<URL> u = url();
    return u && m_credentialsOrigin && sameOrigin(*u, *m_credentialsOrigin);
}
