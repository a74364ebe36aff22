#pragma once
// Credentials (e-mail and password, the two social networks) with their display names, the
// service that lists them, imports friends and chooses or uploads the profile picture, and the
// user's server-side settings with the developer newsletter subscription.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/core/VZUser.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include "platform/foundation/Data.h"

#include <functional>
#include <optional>
#include <string>

class VZUsersCredential : public vz::ResourceDeclaration<VZUsersCredential, "VZUsersCredential">
{
public:
    static constexpr const char* kResourceName = "users_credential";
    static constexpr const char* kDiscoveredNotification = "vadozidor_users_credential_discovered";
    static void describeFields(VZResourceDataMap& m);

    // "Twitter", "Facebook", "Email & Password"; none for any other type.
    [[nodiscard]] static std::optional<std::string> getDisplayNameForCredentialType(const std::string& type);

    [[nodiscard]] const std::string& credentialType() const noexcept { return m_type; }
    [[nodiscard]] const std::string& credentialProfilePictureUrl() const noexcept { return m_pictureUrl; }
    [[nodiscard]] const std::string& profilePictureUpdatedAt() const noexcept { return m_pictureUpdatedAt; }
    [[nodiscard]] bool hasGlobalPermissions() const noexcept { return m_globalPermissions; }
    [[nodiscard]] bool isLinked() const noexcept { return m_linked; }
    [[nodiscard]] bool isHttpBasic() const { return m_type == "http_basic"; }
    [[nodiscard]] bool isTwitter() const { return m_type == "twitter"; }
    [[nodiscard]] bool isFacebook() const { return m_type == "snclient"; }

    void setCredentialType(const std::string& v) { m_type = v; }
    void setCredentialProfilePictureUrl(const std::string& v) { m_pictureUrl = v; }
    void setProfilePictureUpdatedAt(const std::string& v) { m_pictureUpdatedAt = v; }
    // Only the exact text "true".
    void setHasGlobalPermissions(const std::string& v) { m_globalPermissions = v == "true"; }
    void setIsLinked(const std::string& v);

private:
    std::string m_type, m_pictureUrl, m_pictureUpdatedAt;
    bool m_globalPermissions = false;
    bool m_linked = false;
};

// An e-mail and password login as the server describes it. The password hash and its salt that a
// reply may carry are never kept, and the login token flag is neither archived nor written out:
// no copy of them reaches a file or a log.
class VZHttpBasicCredential : public vz::ResourceDeclaration<VZHttpBasicCredential, "VZHttpBasicCredential">
{
public:
    static constexpr const char* kResourceName = "http_basic_credential";
    static void describeFields(VZResourceDataMap& m);

    std::string userId, email, rememberTokenExpiresAt, createdAt, updatedAt, lastLoginAt;
    bool rememberToken = false;
    bool verified = false;
    void setRememberTokenAsString(const std::string& v);
    void setVerifiedAsString(const std::string& v);
    [[nodiscard]] std::string getVerifiedAsString() const { return verified ? "1" : "0"; }

    [[nodiscard]] platform::Data archive() const;
    [[nodiscard]] static platform::Ref<VZHttpBasicCredential> unarchive(const platform::Data& data);
};

class VZUserSetting : public vz::ResourceDeclaration<VZUserSetting, "VZUserSetting">
{
public:
    static constexpr const char* kResourceName = "user_setting";
    static constexpr const char* kDiscoveredNotification = "vadozidor_user_setting_discovered";
    static void describeFields(VZResourceDataMap& m);
    std::string name, value, valueType, key;
};

// A settings row that opens a screen. The server names the screen and a message for it; only a
// screen registered here opens, and only a message registered for that screen is sent.
class VZUserSettingPushController
    : public vz::ResourceDeclaration<VZUserSettingPushController, "VZUserSettingPushController">
{
public:
    static constexpr const char* kResourceName = "user_setting_push_controller";
    static void describeFields(VZResourceDataMap& m);
    std::string controllerName, settingTitle;
    std::optional<std::string> selectorToCall;
    void setSelectorToCall(const std::string& v);

    using Action = std::function<void(platform::Object& controller)>;
    // A screen the settings may open; with an action name, a zero-argument action of it.
    static void registerScreen(const std::string& screen);
    static void registerAction(const std::string& screen, const std::string& action, Action run);
    static void clearRegistry();
    // The screen loaded by name (nothing for a screen that is not registered), after its
    // registered action ran.
    [[nodiscard]] platform::Ref<platform::Object> getController() const;
};

class VZNewsletterSubscription
    : public vz::ResourceDeclaration<VZNewsletterSubscription, "VZNewsletterSubscription">
{
public:
    static constexpr const char* kResourceName = "news_letter_subscription";
    static constexpr const char* kDiscoveredNotification = "news_letter_subscription_discovered";
    static void describeFields(VZResourceDataMap& m);
    platform::Ref<VZUser> user, developer;
    void setUser(platform::Ref<VZUser> u) { user = std::move(u); }
    void setDeveloper(platform::Ref<VZUser> u) { developer = std::move(u); }
};

class VZUsersCredentialService : public VZService, public vz::ServiceSingleton<VZUsersCredentialService>
{
public:
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure,
                                                            bool onlyIncludeLinkedCredentials);
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure,
                                                            bool onlyIncludeNotLinkedCredentials,
                                                            bool onlyIncludeFriendsCredentials);
    static platform::Ref<VZRequestHandle> importFriendsFromCredentialType(const std::string& type,
                                                                          const VZDelegate& onSuccess,
                                                                          const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getProfilePictureCredentialsForLocalUser(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    requestProfilePictureUpdateForLocalUser(const VZDelegate& onSuccess, const VZDelegate& onFailure);
    // An empty type means "http_basic".
    static platform::Ref<VZRequestHandle> selectProfilePictureSourceForLocalUser(const std::string& type,
                                                                                 const VZDelegate& onSuccess,
                                                                                 const VZDelegate& onFailure);
    // The picture as JPEG data, or an empty text when there is none.
    static platform::Ref<VZRequestHandle>
    uploadProfilePictureLocalUser(const std::optional<platform::Data>& jpeg, const VZDelegate& onSuccess,
                                  const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZUserSettingService : public VZService, public vz::ServiceSingleton<VZUserSettingService>
{
public:
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getUserSettingWithKey(const std::string& key, const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> setUserSettingWithId(const std::string& id, bool value,
                                                               const VZDelegate& onSuccess,
                                                               const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> setUserSettingWithKey(const std::string& key, bool value,
                                                                const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    getSubscribingToDeveloperNewsLetter(const std::optional<std::string>& applicationId,
                                        const VZDelegate& onSuccess, const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle>
    setSubscribeToDeveloperNewsLetter(bool subscribe, const std::optional<std::string>& applicationId,
                                      const VZDelegate& onSuccess, const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};
