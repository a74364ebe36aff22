#pragma once
// The kit's OAuth client object: consumer credentials, tokens (kept between runs in the keychain),
// the service's token URLs, and the maker of one loader per service call.

#include "kit/kernel/VZDelegate.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/netlib/oauth/OAuthCredentialConcreteStore.h"
#include "kit/netlib/oauth/OAuthPlatformBridge.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URL.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kOAuthNilMethodRequestException = "OAuthNilMethodRequestException";
inline constexpr const char* kOAuthAutomaticTokenRefreshLastExpiryDate =
    "OAuthAutomaticTokenRefreshLastExpiryDate";

// Keychain item names.
inline constexpr const char* kOAuthKeychainConsumerKey = "kOAuthCredentialConsumerKey";
inline constexpr const char* kOAuthKeychainRequestToken = "oauth_token_request";
inline constexpr const char* kOAuthKeychainRequestTokenSecret = "oauth_token_request_secret";
inline constexpr const char* kOAuthKeychainAccessToken = "oauth_token_access";
inline constexpr const char* kOAuthKeychainAccessTokenSecret = "oauth_token_access_secret";
inline constexpr const char* kOAuthKeychainSessionHandle = "oauth_session_handle";

class OAuthAPIDelegate
{
public:
    virtual ~OAuthAPIDelegate() = default;
};

class OAuthAPI : public platform::Object, public VZCallbackable
{
public:
    enum SignatureScheme
    {
        PLAINTEXT = 0,
        HMAC_SHA1 = 1,
        RSA_SHA1 = 2
    };

    OAuthAPI();
    ~OAuthAPI() override;

    // credentials: "kOAuthCredentialConsumerKey" and "kOAuthCredentialConsumerSecret".
    bool initWithCredentials(const platform::Dictionary& credentials, platform::Ref<platform::URL> baseURL);
    bool initWithCredentials(const platform::Dictionary& credentials,
                             platform::Ref<platform::URL> authenticationURL,
                             platform::Ref<platform::URL> baseURL);

    // A loader not yet started. With a method path, the URL is the path resolved against url;
    // without one, url itself, which must have a path or a query ("OAuthNilMethodRequestException").
    platform::Ref<OAuthAPIRequestLoader>
    createLoaderForMethod(const std::optional<std::string>& method, const platform::Ref<platform::URL>& url,
                          const OAuthURLRequestParameter::List& parameters, const std::string& httpMethod,
                          const VZDelegate& success, const VZDelegate& failure);
    // The same, started asynchronously.
    platform::Ref<OAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method,
                                                       const platform::Ref<platform::URL>& url,
                                                       const OAuthURLRequestParameter::List& parameters,
                                                       const std::string& httpMethod,
                                                       const VZDelegate& success, const VZDelegate& failure);
    platform::Ref<OAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method,
                                                       const platform::Ref<platform::URL>& url,
                                                       const OAuthURLRequestParameter::List& parameters,
                                                       const VZDelegate& success, const VZDelegate& failure);
    platform::Ref<OAuthAPIRequestLoader> performMethod(const std::optional<std::string>& method,
                                                       const VZDelegate& success, const VZDelegate& failure);

    // Synchronous "GET" loads: the reply bytes, nothing when the load failed or the status was not 2xx.
    std::optional<platform::Data> dataForURL(const platform::Ref<platform::URL>& url,
                                             const std::optional<std::string>& method,
                                             const OAuthURLRequestParameter::List& parameters);
    std::optional<platform::Data> dataForMethod(const std::optional<std::string>& method,
                                                const OAuthURLRequestParameter::List& parameters);
    std::optional<platform::Data> dataForMethod(const std::optional<std::string>& method);

    platform::Ref<OAuthAPIRequestLoader> createLoaderForRequestToken();
    platform::Ref<OAuthAPIRequestLoader> createLoaderForAccessToken();

    // Stores both and posts "OAuthNotificationAccessTokenReceived" (which writes the keychain).
    void setAccessToken(const std::string& token, const std::string& secret);
    [[nodiscard]] std::optional<std::string> getAccessToken() const;
    [[nodiscard]] std::optional<std::string> getRequestToken() const;
    [[nodiscard]] bool isAuthenticated() const;
    [[nodiscard]] bool shouldAccessTokenBeRefreshed() const { return false; }
    void removeAllCredentials();

    // Keychain category. A write deletes the item and adds it again when a value is given; it
    // answers false (and logs the item's name, never its value) when the keychain refused it.
    bool addToKeychainUsingName(const std::string& name, const std::optional<std::string>& value);
    [[nodiscard]] std::optional<std::string> findValueFromKeychainUsingName(const std::string& name) const;
    void removeValueFromKeychainUsingName(const std::string& name);
    // Number of keychain writes refused since creation.
    [[nodiscard]] int keychainWriteFailures() const { return m_keychainWriteFailures; }

    bool canReceiveCallbacksNow() override { return true; }
    void _authenticationRequestForRequestTokenSuccessfulLoad(OAuthAPIRequestLoader* loader) {}
    void _performedLoad(OAuthAPIRequestLoader* loader, platform::Data* data) {}
    void _authenticationRequestForUserPermissionsConfirmationAtURL(const platform::Ref<platform::URL>& url);

    [[nodiscard]] const platform::Ref<OAuthCredentialConcreteStore>& credentials() const
    {
        return m_credentials;
    }
    [[nodiscard]] const platform::Ref<platform::URL>& baseURL() const { return m_baseURL; }
    void setBaseURL(platform::Ref<platform::URL> u) { m_baseURL = std::move(u); }
    [[nodiscard]] const platform::Ref<platform::URL>& authenticationURL() const
    {
        return m_authenticationURL;
    }
    void setAuthenticationURL(platform::Ref<platform::URL> u) { m_authenticationURL = std::move(u); }
    [[nodiscard]] const platform::Ref<platform::URL>& oauthRequestTokenURL() const
    {
        return m_requestTokenURL;
    }
    void setOauthRequestTokenURL(platform::Ref<platform::URL> u) { m_requestTokenURL = std::move(u); }
    [[nodiscard]] const platform::Ref<platform::URL>& oauthAuthorizeTokenURL() const
    {
        return m_authorizeTokenURL;
    }
    void setOauthAuthorizeTokenURL(platform::Ref<platform::URL> u) { m_authorizeTokenURL = std::move(u); }
    [[nodiscard]] const platform::Ref<platform::URL>& oauthGetAccessTokenURL() const
    {
        return m_accessTokenURL;
    }
    void setOauthGetAccessTokenURL(platform::Ref<platform::URL> u) { m_accessTokenURL = std::move(u); }
    [[nodiscard]] int signatureScheme() const { return m_signatureScheme; }
    void setSignatureScheme(int scheme);
    [[nodiscard]] OAuthAPIDelegate* delegate() const { return m_delegate; }
    void setDelegate(OAuthAPIDelegate* d) { m_delegate = d; }
    [[nodiscard]] const platform::Ref<platform::Timer>& refreshTimer() const { return m_refreshTimer; }

private:
    struct Life;
    oauth::bridge::KeychainKey keychainKey(const std::string& name) const;
    void _requestTokenReceived(const platform::Dictionary& userInfo);
    void _accessTokenReceived(const platform::Dictionary& userInfo);
    void _accessTokenRefreshed(const platform::Dictionary& userInfo);
    void _automaticallyRefreshAccessToken();
    void reportKeychainFailure(const std::string& name);

    platform::Ref<OAuthCredentialConcreteStore> m_credentials;
    platform::Ref<platform::URL> m_baseURL;
    platform::Ref<platform::URL> m_authenticationURL;
    platform::Ref<platform::URL> m_requestTokenURL;
    platform::Ref<platform::URL> m_authorizeTokenURL;
    platform::Ref<platform::URL> m_accessTokenURL;
    int m_signatureScheme = HMAC_SHA1;
    std::vector<platform::Ref<OAuthAPIRequestLoader>> m_activeLoaders;
    OAuthAPIDelegate* m_delegate = nullptr;
    platform::Ref<platform::Timer> m_refreshTimer;
    std::vector<oauth::bridge::ObserverId> m_observers;
    std::shared_ptr<Life> m_life;
    std::atomic<int> m_keychainWriteFailures{0};
};
