/*
 * Turns a failed exchange with the server into a cause a person can act on, words it for the log,
 * the notice and a page, and remembers it. loginFailureFor classifies the transport error, or else
 * the HTTP status, into a LoginFailure whose host and detail the text functions insert. The two
 * report functions share one lock and one last logged line, process-wide. A failed log-in is also
 * kept until it is replaced, taken or cleared, while a failed request is only logged.
 */
#include "kit/core/VZLoginFailure.h"

#include "kit/kernel/VZSettings.h"
#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/Log.h"
#include "platform/net/SocketStream.h"
#include "platform/net/URL.h"
#include "platform/net/URLConnection.h"

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace vz
{

namespace
{

struct Cause
{
    std::string domain;
    long code = 0;
    std::string description;
};

// The error and the one it wraps, innermost last.
std::vector<Cause> chain(const platform::Error& error)
{
    std::vector<Cause> causes{{error.domain, error.code, error.localizedDescription()}};
    // Just one level of wrapping is unpacked, so the list holds one or two entries. An inner error
    // with missing keys is still added, with empty text or code 0.
    if (const platform::Value* u = error.userInfo.find(platform::kUnderlyingErrorKey); u && u->isDictionary())
    {
        const platform::Dictionary& d = u->dictionary();
        Cause inner;
        if (const platform::Value* v = d.find("domain"))
            inner.domain = v->stringValue();
        if (const platform::Value* v = d.find("code"))
            inner.code = static_cast<long>(v->integerValue());
        if (const platform::Value* v = d.find(platform::kLocalizedDescriptionKey))
            inner.description = v->stringValue();
        causes.push_back(std::move(inner));
    }
    return causes;
}

// The domain is tested before the code because a code has meaning only within its domain. An empty
// result lets the caller try the next cause outwards.
std::optional<LoginFailureCause> causeOf(const Cause& c)
{
    namespace net = platform::net;
    if (c.domain == platform::kURLErrorDomain)
    {
        switch (c.code)
        {
        case platform::kURLErrorServerCertificateUntrusted:
        case -1201: // certificate has a bad date
        case -1203: // certificate has an unknown root
        case -1204: // certificate not yet valid
        case -1205: // certificate rejected
            return LoginFailureCause::CertificateUntrusted;
        case platform::kURLErrorCannotFindHost:
        case platform::kURLErrorCannotConnectToHost:
        case platform::kURLErrorTimedOut:
        case -1009: // not connected to the internet
            return LoginFailureCause::ServerUnreachable;
        case platform::kURLErrorNetworkConnectionLost:
            return LoginFailureCause::ConnectionDropped;
        default:
            return std::nullopt;
        }
    }
    if (c.domain == net::kOSStatusErrorDomain && c.code == net::kSSLCertificateChainInvalid)
        return LoginFailureCause::CertificateUntrusted;
    if (c.domain == net::kNetDBErrorDomain)
        return LoginFailureCause::ServerUnreachable;
    if (c.domain == net::kCFNetworkErrorDomain && c.code == net::kCFNetworkConnectionLost)
        return LoginFailureCause::ConnectionDropped;
    if (c.domain == net::kPOSIXErrorDomain)
    {
        // The first group counts as no connection made, the second as one that went away. The
        // split decides whether the log line advises checking "server-url" or says that the kit
        // waits for the server.
        switch (c.code)
        {
        case ECONNREFUSED:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case ENETDOWN:
            return LoginFailureCause::ServerUnreachable;
        case EPIPE:
        case ECONNRESET:
        case ECONNABORTED:
        case ENOTCONN:
            return LoginFailureCause::ConnectionDropped;
        default:
            return std::nullopt;
        }
    }
    if (c.domain == NLHTTPRequestErrorDomain && c.code == NLRequestTimedOutErrorType)
        return LoginFailureCause::ServerUnreachable;
    return std::nullopt;
}

// Names the server in messages: host h with port 8443 gives "h:8443", and a port of 0 or less
// gives "h". Text that yields no host is shown as given, so a mistyped setting stays visible.
std::string hostOf(const std::string& serverURL)
{
    auto url = platform::URL::URLWithString(serverURL);
    if (!url || url->host().empty())
        return serverURL.empty() ? std::string("the server") : serverURL;
    const int port = url->effectivePort();
    return url->host() + (port > 0 ? ":" + std::to_string(port) : std::string());
}

// Guards both keptFailure() and lastLine(), which return references, so callers hold it for as
// long as they use either one.
std::mutex& failureMutex()
{
    static std::mutex m;
    return m;
}
std::optional<LoginFailure>& keptFailure()
{
    static std::optional<LoginFailure> kept;
    return kept;
}
// Duplicates are found by comparing finished lines, so a change of host, cause or detail makes a
// failure distinct, but a change of httpStatus alone does not.
std::string& lastLine()
{
    static std::string line;
    return line;
}

} // namespace

// The key must open the body; further on it is not found. In "oauth_problem=token_rejected&x=1"
// the key takes 14 characters and the ampersand is at 28, so 14 characters are copied from
// position 14. Without a terminator the value runs to the end.
std::string oauthProblemOf(const std::string& replyBody)
{
    const std::string key = "oauth_problem=";
    if (replyBody.rfind(key, 0) != 0)
        return {};
    const std::size_t end = replyBody.find_first_of("&\r\n", key.size());
    return replyBody.substr(key.size(), end == std::string::npos ? std::string::npos : end - key.size());
}

// An error takes precedence over the status: with one given there is always a result, and the
// status is merely recorded. Without one, a status below 400 gives nothing.
std::optional<LoginFailure> loginFailureFor(const std::optional<platform::Error>& error, int httpStatus,
                                            const std::string& serverURL, const std::string& replyBody)
{
    LoginFailure f;
    f.host = hostOf(serverURL);
    f.httpStatus = httpStatus;
    if (error)
    {
        const std::vector<Cause> causes = chain(*error);
        // The innermost cause that says what happened wins; the outer ones are wrappers.
        for (auto it = causes.rbegin(); it != causes.rend(); ++it)
            if (auto cause = causeOf(*it))
            {
                f.cause = *cause;
                f.detail = it->description;
                return f;
            }
        f.cause = LoginFailureCause::Other;
        // No level was recognised, so the innermost description is kept, with the outermost
        // standing in when that is empty.
        f.detail = causes.back().description.empty() ? causes.front().description : causes.back().description;
        return f;
    }
    if (httpStatus == 401)
    {
        // Only the three token problems blame the player's log-in. A 401 with another problem, or
        // with no reply body passed in, counts as a refused key.
        const std::string problem = oauthProblemOf(replyBody);
        // The tokens the service issued are the player's; a refused consumer is the game's key.
        const bool token =
            problem == "token_rejected" || problem == "token_expired" || problem == "token_revoked";
        f.cause = token ? LoginFailureCause::TokenRejected : LoginFailureCause::KeyRefused;
        f.detail = problem.empty() ? std::string("HTTP 401") : "HTTP 401, oauth_problem=" + problem;
        return f;
    }
    if (httpStatus >= 400)
    {
        f.cause = LoginFailureCause::ServerError;
        f.detail = "HTTP " + std::to_string(httpStatus);
        return f;
    }
    return std::nullopt;
}

std::string loginFailureLogLine(const LoginFailure& f)
{
    // Carries its own leading space and parentheses, so an empty detail leaves no trace in the
    // sentence.
    const std::string why = f.detail.empty() ? std::string() : " (" + f.detail + ")";
    switch (f.cause)
    {
    case LoginFailureCause::KeyRefused:
        return "VadoZidor: log-in failed: the service at " + f.host +
               " refused the game's product key or secret" + why +
               "; check \"product-key\" and \"product-secret\" in the kit settings";
    case LoginFailureCause::TokenRejected:
        return "VadoZidor: the service at " + f.host + " rejected the player's access token" + why +
               "; the player logs in again to get a new one";
    case LoginFailureCause::ServerUnreachable:
        return "VadoZidor: log-in failed: the server " + f.host + " cannot be reached" + why +
               "; check that it runs and that \"server-url\" names it; the kit stays offline";
    case LoginFailureCause::CertificateUntrusted:
        return "VadoZidor: log-in failed: the certificate of the server " + f.host + " is not trusted" + why +
               "; name its CA file with the setting \"" + kExtraCASetting + "\" in the kit settings";
    case LoginFailureCause::ConnectionDropped:
        return "VadoZidor: the connection to " + f.host + " dropped" + why +
               "; the kit is offline until the server answers again";
    case LoginFailureCause::ServerError:
        return "VadoZidor: log-in failed: the service at " + f.host + " answered with an error" + why +
               "; try again later";
    case LoginFailureCause::Other:
        break;
    }
    return "VadoZidor: log-in failed with the server " + f.host + why;
}

std::string loginFailureNotice(const LoginFailure& f)
{
    switch (f.cause)
    {
    case LoginFailureCause::KeyRefused:
        return "Not Logged In: the game's key was refused";
    case LoginFailureCause::ServerUnreachable:
        return "Cannot reach " + f.host + ": you are OFFLINE";
    case LoginFailureCause::CertificateUntrusted:
        return "Not Logged In: " + f.host + "'s certificate is not trusted";
    case LoginFailureCause::TokenRejected:
        return "Not Logged In: please log in again";
    case LoginFailureCause::ConnectionDropped:
        return "Connection to " + f.host + " lost: you are OFFLINE";
    case LoginFailureCause::ServerError:
        return "Not Logged In: the server answered " + f.detail;
    case LoginFailureCause::Other:
        break;
    }
    return "Not Logged In To VadoZidor";
}

std::string loginFailureSentence(const LoginFailure& f)
{
    const std::string server = "The VadoZidor server (" + f.host + ")";
    switch (f.cause)
    {
    case LoginFailureCause::KeyRefused:
        return server + " refused this game's key.";
    case LoginFailureCause::ServerUnreachable:
        return server + " cannot be reached.";
    case LoginFailureCause::CertificateUntrusted:
        return "The certificate of the VadoZidor server (" + f.host + ") is not trusted.";
    case LoginFailureCause::TokenRejected:
        return server + " no longer knows this device's log-in; log in again.";
    case LoginFailureCause::ConnectionDropped:
        return "The connection to the VadoZidor server (" + f.host + ") was lost.";
    case LoginFailureCause::ServerError:
        return server + " answered with an error (" + f.detail + ").";
    case LoginFailureCause::Other:
        break;
    }
    return {};
}

void reportLoginFailure(const LoginFailure& failure)
{
    const std::string line = loginFailureLogLine(failure);
    {
        std::lock_guard lock(failureMutex());
        // Stored before the duplicate test: a retry that fails alike logs nothing, but
        // takeLoginFailure may have emptied the slot since and must find the failure again.
        keptFailure() = failure;
        if (line == lastLine())
            return;
        lastLine() = line;
    }
    // The lock is released by now, so a slow log does not hold up other threads that report or
    // take a failure.
    platform::log(line);
}

// Leaves the kept failure alone, so a failing request does not replace one waiting for the log-in
// notice. The last line is shared with reportLoginFailure, so a repeat through either function is
// dropped.
void reportRequestFailure(const LoginFailure& failure)
{
    const std::string line = loginFailureLogLine(failure);
    {
        std::lock_guard lock(failureMutex());
        if (line == lastLine())
            return;
        lastLine() = line;
    }
    platform::log(line);
}

std::optional<LoginFailure> takeLoginFailure()
{
    std::lock_guard lock(failureMutex());
    // Reading and emptying happen under one lock, so two callers cannot both get the same failure.
    return std::exchange(keptFailure(), std::nullopt);
}

void clearLoginFailure()
{
    std::lock_guard lock(failureMutex());
    keptFailure().reset();
    // With the last line gone, the same failure is logged again if it returns after a success.
    lastLine().clear();
}

std::string serverURLSetting()
{
    VZSettings* s = VZSettings::Instance();
    return s ? s->getSetting("server-url").value_or("") : std::string();
}

} // namespace vz
