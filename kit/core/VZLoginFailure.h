#pragma once
// Why a log-in (the device session, the bootstrap, the user session) or a running session failed,
// told apart so that a person can act on it: the line logged and the notice shown name the cause,
// the server's host and what to do.

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace vz
{

// The host's kit setting naming a CA file trusted in addition to the system's CAs.
inline constexpr const char* kExtraCASetting = "extra-ca-file";

enum class LoginFailureCause
{
    KeyRefused,           // the service answered 401: the game's product key or secret is wrong
    TokenRejected,        // the service answered 401 for the player's access token, which it does not know
    ServerUnreachable,    // no connection (refused, no route, no such host, timed out)
    CertificateUntrusted, // the server's certificate chain is not trusted, or does not name the host
    ConnectionDropped,    // the connection went away during the exchange
    ServerError,          // the service answered with another error status
    Other,                // any other failure (its description is kept)
};

struct LoginFailure
{
    LoginFailureCause cause = LoginFailureCause::Other;
    std::string host;   // "host:port" of the server
    std::string detail; // the transport's own description, or the HTTP status
    int httpStatus = 0;
};

// The cause of a failed exchange with the server at `serverURL`: from its transport error (an
// error of the kit's HTTP client, of the URL connection or of the socket layer, underlying errors
// included) or else its HTTP status, told apart by the reply's "oauth_problem" when the reply body
// is given. Nothing when there is neither error nor error status.
[[nodiscard]] std::optional<LoginFailure> loginFailureFor(const std::optional<platform::Error>& error,
                                                          int httpStatus, const std::string& serverURL,
                                                          const std::string& replyBody = {});

// The "oauth_problem" of an OAuth error reply ("oauth_problem=token_rejected&..."), or "".
[[nodiscard]] std::string oauthProblemOf(const std::string& replyBody);

// The line logged for a failed log-in, naming cause, host and remedy.
[[nodiscard]] std::string loginFailureLogLine(const LoginFailure& failure);
// The short text of the on-screen notice for it.
[[nodiscard]] std::string loginFailureNotice(const LoginFailure& failure);
// A sentence for a page that shows the failure ("" when the cause is not known).
[[nodiscard]] std::string loginFailureSentence(const LoginFailure& failure);

// Logs the failure (once per distinct failure in a row: a retry that fails alike adds no line) and
// keeps it for the notice that ends the log-in.
void reportLoginFailure(const LoginFailure& failure);
// The failure kept since the last log-in attempt began, taken away.
[[nodiscard]] std::optional<LoginFailure> takeLoginFailure();
// Logs the failure of a request in a running session, once per distinct failure in a row (a
// dashboard whose every request is refused alike adds one line).
void reportRequestFailure(const LoginFailure& failure);
// Forgets the kept failure and the last line logged (a log-in that succeeded, tests).
void clearLoginFailure();

// The "server-url" setting's value ("" when absent).
[[nodiscard]] std::string serverURLSetting();

} // namespace vz
