#include "KitTestSupport.h"

#include "kit/core/VZLoginFailure.h"
#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/SocketStream.h"
#include "platform/net/URLConnection.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <set>

using kittest::KitTest;
using ::testing::ElementsAreArray;

namespace
{

namespace net = platform::net;

// An error of the kit's HTTP client wrapping a transport error, as the client reports it.
platform::Error wrapped(const std::string& domain, long code, const std::string& description)
{
    platform::Error e(NLHTTPRequestErrorDomain, NLConnectionFailureErrorType,
                      "A connection failure occurred");
    platform::Dictionary u;
    u.set("domain", domain);
    u.set("code", static_cast<long long>(code));
    u.set(platform::kLocalizedDescriptionKey, description);
    e.userInfo.set(platform::kUnderlyingErrorKey, platform::Value(std::move(u)));
    return e;
}

TEST(VZLoginFailure, EachTransportErrorAndStatusHasItsCause)
{
    using C = vz::LoginFailureCause;
    struct Case
    {
        const char* name;
        std::optional<platform::Error> error;
        int status;
        C cause;
        std::string detail;
        std::string reply = {};
    };
    const std::vector<Case> cases = {
        {"client: chain not trusted",
         wrapped(net::kOSStatusErrorDomain, net::kSSLCertificateChainInvalid,
                 "unable to get local issuer certificate"),
         0, C::CertificateUntrusted, "unable to get local issuer certificate"},
        {"client: connection refused", wrapped(net::kPOSIXErrorDomain, ECONNREFUSED, "Connection refused"), 0,
         C::ServerUnreachable, "Connection refused"},
        {"client: no such host", wrapped(net::kNetDBErrorDomain, -2, "Name or service not known"), 0,
         C::ServerUnreachable, "Name or service not known"},
        {"client: reset", wrapped(net::kPOSIXErrorDomain, ECONNRESET, "Connection reset by peer"), 0,
         C::ConnectionDropped, "Connection reset by peer"},
        {"client: closed early", wrapped(net::kCFNetworkErrorDomain, net::kCFNetworkConnectionLost, "lost"),
         0, C::ConnectionDropped, "lost"},
        {"client: timed out",
         platform::Error(NLHTTPRequestErrorDomain, NLRequestTimedOutErrorType, "The request timed out"), 0,
         C::ServerUnreachable, "The request timed out"},
        // A TLS failure other than the chain's is not called a trust problem.
        {"client: other TLS failure",
         wrapped(net::kOSStatusErrorDomain, net::kSSLProtocolError, "wrong version"), 0, C::Other,
         "wrong version"},
        {"URL connection: untrusted",
         platform::Error(platform::kURLErrorDomain, platform::kURLErrorServerCertificateUntrusted,
                         "untrusted"),
         0, C::CertificateUntrusted, "untrusted"},
        {"URL connection: cannot connect",
         platform::Error(platform::kURLErrorDomain, platform::kURLErrorCannotConnectToHost, "refused"), 0,
         C::ServerUnreachable, "refused"},
        {"URL connection: lost",
         platform::Error(platform::kURLErrorDomain, platform::kURLErrorNetworkConnectionLost, "lost"), 0,
         C::ConnectionDropped, "lost"},
        {"401", std::nullopt, 401, C::KeyRefused, "HTTP 401"},
        // The reply's oauth_problem tells the player's token from the game's key.
        {"401 token rejected", std::nullopt, 401, C::TokenRejected, "HTTP 401, oauth_problem=token_rejected",
         "oauth_problem=token_rejected"},
        {"401 token expired", std::nullopt, 401, C::TokenRejected, "HTTP 401, oauth_problem=token_expired",
         "oauth_problem=token_expired&oauth_problem_advice=renew"},
        {"401 key unknown", std::nullopt, 401, C::KeyRefused, "HTTP 401, oauth_problem=consumer_key_unknown",
         "oauth_problem=consumer_key_unknown"},
        {"401 signature", std::nullopt, 401, C::KeyRefused, "HTTP 401, oauth_problem=signature_invalid",
         "oauth_problem=signature_invalid\n"},
        {"401 other body", std::nullopt, 401, C::KeyRefused, "HTTP 401", "<error>token_rejected</error>"},
        {"503", std::nullopt, 503, C::ServerError, "HTTP 503"},
        // A transport error says more than a status that came with it.
        {"error and status", wrapped(net::kPOSIXErrorDomain, EPIPE, "Broken pipe"), 401, C::ConnectionDropped,
         "Broken pipe"},
    };
    for (const Case& c : cases)
    {
        auto f = vz::loginFailureFor(c.error, c.status, "https://127.0.0.1:8800/", c.reply);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->cause, c.cause) << c.name;
        EXPECT_EQ(f->detail, c.detail) << c.name;
        EXPECT_EQ(f->host, "127.0.0.1:8800") << c.name;
    }
    EXPECT_FALSE(vz::loginFailureFor(std::nullopt, 200, "https://127.0.0.1/")) << "a success is no failure";
    EXPECT_FALSE(vz::loginFailureFor(std::nullopt, 0, "https://127.0.0.1/"));
    // The scheme's port when the URL names none.
    EXPECT_EQ(vz::loginFailureFor(std::nullopt, 401, "https://service.example/")->host,
              "service.example:443");
}

TEST(VZLoginFailure, TheLinesNameCauseHostAndRemedyAndTellTheCausesApart)
{
    using C = vz::LoginFailureCause;
    struct Case
    {
        C cause;
        const char* logPart;
        const char* noticePart;
    };
    const Case cases[] = {
        {C::KeyRefused,
         "refused the game's product key or secret (d); check \"product-key\" and \"product-secret\"",
         "the game's key was refused"},
        {C::ServerUnreachable,
         "the server h:1 cannot be reached (d); check that it runs and that \"server-url\"",
         "Cannot reach h:1: you are OFFLINE"},
        {C::CertificateUntrusted,
         "the certificate of the server h:1 is not trusted (d); name its CA file with the setting "
         "\"extra-ca-file\"",
         "h:1's certificate is not trusted"},
        {C::ConnectionDropped, "the connection to h:1 dropped (d); the kit is offline",
         "Connection to h:1 lost: you are OFFLINE"},
        {C::ServerError, "the service at h:1 answered with an error (d)", "the server answered d"},
        {C::TokenRejected,
         "the service at h:1 rejected the player's access token (d); the player logs in again",
         "please log in again"},
    };
    std::set<std::string> notices;
    for (const Case& c : cases)
    {
        const vz::LoginFailure f{c.cause, "h:1", "d", 0};
        EXPECT_NE(vz::loginFailureLogLine(f).find(c.logPart), std::string::npos)
            << vz::loginFailureLogLine(f);
        EXPECT_EQ(vz::loginFailureLogLine(f).find('\n'), std::string::npos);
        EXPECT_NE(vz::loginFailureNotice(f).find(c.noticePart), std::string::npos)
            << vz::loginFailureNotice(f);
        notices.insert(vz::loginFailureNotice(f));
    }
    EXPECT_EQ(notices.size(), std::size(cases)) << "no two causes share a notice";
}

TEST_F(KitTest, AFailedLoginShowsItsCauseOnceAndASuccessForgetsIt)
{
    vz::clearLoginFailure();
    platform::UserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("YES")),
                                                              "VadoZidorUserOptionUserDedirApproval");
    initializeKit();
    ASSERT_TRUE(VadoZidor::isBootstrapInProgress());
    auto instance = VadoZidor::sharedInstance();
    const vz::LoginFailure untrusted{vz::LoginFailureCause::CertificateUntrusted, "127.0.0.1:8800", "d", 0};
    vz::reportLoginFailure(untrusted);
    m_recorder->clear();
    instance->sessionFailureWithException(true);
    ASSERT_FALSE(m_recorder->calls().empty());
    EXPECT_EQ(m_recorder->calls().front(),
              "notice Not Logged In: 127.0.0.1:8800's certificate is not trusted 2/4 failure");
    EXPECT_FALSE(vz::takeLoginFailure()) << "the notice took the failure";

    // A failure whose cause is not known keeps the general notice.
    VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(), VZDelegate());
    m_recorder->clear();
    instance->sessionFailureWithException(false);
    ASSERT_FALSE(m_recorder->calls().empty());
    EXPECT_EQ(m_recorder->calls().front(), "notice Not Logged In To VadoZidor 2/4 failure");

    // A new attempt forgets what failed before it, and a success forgets a kept failure.
    vz::reportLoginFailure(untrusted);
    VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(), VZDelegate());
    m_recorder->clear();
    instance->sessionFailureWithException(false);
    ASSERT_FALSE(m_recorder->calls().empty());
    EXPECT_EQ(m_recorder->calls().front(), "notice Not Logged In To VadoZidor 2/4 failure");
    VadoZidor::doBootstrapAsUserId(std::string("7"), VZDelegate(), VZDelegate());
    vz::reportLoginFailure(untrusted);
    instance->sessionDidLoginUser(VZUser::invalidUser(), nullptr);
    EXPECT_FALSE(vz::takeLoginFailure());
    VadoZidor::shutdown();
}

} // namespace
