#pragma once
// One OAuth request before it is sent: URL, HTTP method and parameters. Signing turns it into a
// platform request with the parameters in the query (GET, PUT, DELETE), in a form body (POST) or
// in a multipart body (POST with binary parameters), the signature travelling as the parameter
// "oauth_signature".

#include "kit/kernel/oauth_parameter/OAuthURLRequestParameter.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/net/URL.h"
#include "platform/net/URLRequest.h"

#include <functional>
#include <optional>
#include <string>

inline constexpr const char* kOAuthUnsupportedSignatureMethodException = "Unsupported Signature Method";

namespace oauth
{

// The client information parameters every request carries after the caller's own.
struct ClientInformation
{
    std::string applicationVersion; // "info_client_application_version"
    std::string bundleIdentifier;   // "info_client_application_bundle_id"
    std::string kitVersion;         // "info_client_vadozidor_version"
    std::string deviceLocale;       // "info_client_device_locale"
    std::string sessionId;          // "session_id"
};
// Where the values come from: the kit's facade installs its source at start-up. Until one is
// installed the bundle values and the locale come from VZSettings (empty before it is
// initialised), the kit version is "3072011" and the session id "0" (the kit without an instance).
void setClientInformationSource(std::function<ClientInformation()> source);
ClientInformation currentClientInformation();

// Why a request could not be built (the signer returns an empty request).
enum class SigningFailure
{
    None,
    MultipartUnsafeName,        // a part name or data type with CR, LF or a double quote
    MultipartBoundaryInContent, // a part's content holds the boundary text
    BadURL,
};

} // namespace oauth

class OAuthURLRequest : public platform::Object
{
public:
    OAuthURLRequest() = default;

    // Copies parameters, appends the client information parameters, sets the method "GET".
    bool initWithURL(platform::Ref<platform::URL> url, const OAuthURLRequestParameter::List& parameters = {});

    void addParameters(const OAuthURLRequestParameter::List& parameters);

    [[nodiscard]] const platform::Ref<platform::URL>& url() const { return m_url; }
    void setUrl(platform::Ref<platform::URL> url) { m_url = std::move(url); }
    [[nodiscard]] const std::string& HTTPMethod() const { return m_method; }
    void setHTTPMethod(std::string method) { m_method = std::move(method); }
    [[nodiscard]] const OAuthURLRequestParameter::List& parameters() const { return m_parameters; }
    void setParameters(OAuthURLRequestParameter::List parameters) { m_parameters = std::move(parameters); }
    [[nodiscard]] const platform::Ref<platform::URLRequest>& urlRequest() const { return m_urlRequest; }
    void setUrlRequest(platform::Ref<platform::URLRequest> r) { m_urlRequest = std::move(r); }

    // Signs with the key (escaped consumer secret "&" escaped token secret) and method
    // ("HMAC-SHA1", or "PLAINTEXT" for https URLs only), the extra parameters (the store's OAuth
    // parameters) following the request's own. Returns the request, also kept in urlRequest();
    // empty when the body cannot be built safely (see lastSigningFailure()). An unsupported method
    // raises "Unsupported Signature Method".
    platform::Ref<platform::URLRequest>
    urlRequestSignedWithSecret(const std::string& secret, const std::string& method,
                               const OAuthURLRequestParameter::List& extra = {});
    [[nodiscard]] oauth::SigningFailure lastSigningFailure() const { return m_lastFailure; }

    // The same platform request with the request's own parameters only: no OAuth parameters, no
    // signature and no blob signatures (a request the service takes without signing, such as a
    // log-in that carries a password and so goes over https only).
    platform::Ref<platform::URLRequest> urlRequestUnsigned();
    // Whether the connection signs the request when it opens (by default it does).
    [[nodiscard]] bool isSigned() const { return m_signed; }
    void setSigned(bool sign) { m_signed = sign; }

    // The multipart body of the parameters in order; nothing when a part could break its structure.
    [[nodiscard]] std::optional<platform::Data>
    createMultipartFormContent(const OAuthURLRequestParameter::List& parameters,
                               oauth::SigningFailure* why = nullptr) const;
    [[nodiscard]] static std::string getBoundaryMarkerStart();
    [[nodiscard]] static std::string getBoundaryMarkerEnd();
    static constexpr const char* kBoundary = "ezhq3yc7jqm8hrgzw0yk";

private:
    // The parameters in the query (GET, PUT, DELETE), a form body or a multipart body (POST).
    platform::Ref<platform::URLRequest> buildPlatformRequest(const OAuthURLRequestParameter::List& full,
                                                             bool hasBinary);

    platform::Ref<platform::URL> m_url;
    std::string m_method = "GET";
    OAuthURLRequestParameter::List m_parameters;
    platform::Ref<platform::URLRequest> m_urlRequest;
    oauth::SigningFailure m_lastFailure = oauth::SigningFailure::None;
    bool m_signed = true;
};

// The "oauth_signature" parameter.
class OAuthSignatureParameter : public OAuthURLRequestParameter
{
public:
    OAuthSignatureParameter() = default;

    // text: the sorted parameter string; secret: the signing key.
    bool initWithText(const std::string& text, const std::string& secret, const OAuthURLRequest& request,
                      const std::string& method);
    bool initUsingHMAC_SHA1WithText(const std::string& text, const std::string& secret,
                                    const OAuthURLRequest& request);

    // "METHOD&escaped normalised URL&escaped parameter string"; a query in the URL stays in the URL part.
    static std::string signatureBaseStringUsingParameterString(const std::string& text,
                                                               const OAuthURLRequest& request);
    static std::string HMAC_SHA1SignatureForText(const std::string& text, const std::string& secret);
};
