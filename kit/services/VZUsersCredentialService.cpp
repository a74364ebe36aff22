/*
 * Maps credential and settings replies onto resource objects and sends the requests that read or
 * change them. The describeFields methods tie element names to setters or members, and the
 * populateKnownResources methods tie resource names to the class records of those types. The
 * service methods keep no state of their own: they pass path parts, parameters and both delegates
 * to vz::call or vz::callWithParameters and return the request handle. Settings rows that open
 * screens depend on one process-wide registry behind a mutex, which has to be filled before
 * getController can open anything.
 */
#include "kit/services/VZUsersCredentialService.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZServiceSupport.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Log.h"

#include <map>
#include <mutex>
#include <set>

namespace
{

// Fields a reply may carry that the kit never keeps.
void addIgnored(VZResourceDataMap& m, const char* name)
{
    VZFieldDescription f;
    f.elementName = name;
    // The empty setter accepts the element and drops its text, so the value reaches no member of
    // the resource.
    f.textSetter = [](platform::Object&, const std::string&) {};
    m.addFieldDescription(std::move(f));
}

// The outer key is a screen name, the inner key an action name. A screen with an empty inner map
// may be opened but has nothing to run. Hold m for every access to screens.
struct ScreenActions
{
    std::mutex m;
    std::map<std::string, std::map<std::string, VZUserSettingPushController::Action>> screens;
};

// The local static is built on the first call, so code that registers during static initialisation
// does not depend on the order of files. The reference comes back unlocked; callers take the mutex
// themselves.
ScreenActions& screenActions()
{
    static ScreenActions s;
    return s;
}

// archive writes this text under "$class" and unarchive demands it, so changing it makes unarchive
// reject data saved earlier.
constexpr const char* kBasicArchiveClass = "VZHttpBasicCredential";
} // namespace

// --- VZUsersCredential

void VZUsersCredential::describeFields(VZResourceDataMap& m)
{
    using T = VZUsersCredential;
    m.addField("credential_type", &T::setCredentialType);
    m.addField("profile_picture_url", &T::setCredentialProfilePictureUrl);
    m.addField("profile_picture_updated_at", &T::setProfilePictureUpdatedAt);
    m.addField("has_global_permissions", &T::setHasGlobalPermissions);
    m.addField("is_linked", &T::setIsLinked);
}

// Parsing is left to platform::boolValue, while setHasGlobalPermissions compares with one exact
// text; do not assume that both flags accept the same spellings.
void VZUsersCredential::setIsLinked(const std::string& v)
{
    m_linked = platform::boolValue(v);
}

// The match is exact and case-sensitive: "snclient" gives "Facebook", but "Facebook" gives
// nothing. The keys are the same texts that isTwitter, isFacebook and isHttpBasic compare with, so
// change them together.
std::optional<std::string> VZUsersCredential::getDisplayNameForCredentialType(const std::string& type)
{
    static const std::pair<const char*, const char*> table[] = {
        {"twitter", "Twitter"}, {"snclient", "Facebook"}, {"http_basic", "Email & Password"}};
    for (const auto& [t, name] : table)
        if (type == t)
            return std::string(name);
    return std::nullopt;
}

// --- VZHttpBasicCredential

void VZHttpBasicCredential::describeFields(VZResourceDataMap& m)
{
    using T = VZHttpBasicCredential;
    vz::bindField<T>(m, "user_id", &T::userId, vz::Field::writtenBack);
    vz::bindField<T>(m, "email", &T::email, vz::Field::writtenBack);
    addIgnored(m, "crypted_password");
    addIgnored(m, "salt");
    // Unlike "verified" below, this field gets no getter; that keeps the token flag out of written
    // output.
    m.addField("remember_token", &T::setRememberTokenAsString);
    m.addField("verified", &T::setVerifiedAsString, &T::getVerifiedAsString);
    vz::bindField<T>(m, "remember_token_expires_at", &T::rememberTokenExpiresAt, vz::Field::writtenBack);
    vz::bindField<T>(m, "created_at", &T::createdAt, vz::Field::writtenBack);
    vz::bindField<T>(m, "updated_at", &T::updatedAt, vz::Field::writtenBack);
    vz::bindField<T>(m, "last_login_at", &T::lastLoginAt, vz::Field::writtenBack);
}

void VZHttpBasicCredential::setRememberTokenAsString(const std::string& v)
{
    rememberToken = platform::boolValue(v);
}

void VZHttpBasicCredential::setVerifiedAsString(const std::string& v)
{
    verified = platform::boolValue(v);
}

// Packs the fields into a binary property list. The keys are a contract with unarchive, so a
// renamed or added key has to change in both. rememberToken is left out on purpose.
platform::Data VZHttpBasicCredential::archive() const
{
    platform::Dictionary fields{{"$class", std::string(kBasicArchiveClass)},
                                {"resourceId", resourceId()},
                                {"userId", userId},
                                {"email", email},
                                {"verified", verified},
                                {"rememberTokenExpiresAt", rememberTokenExpiresAt},
                                {"createdAt", createdAt},
                                {"updatedAt", updatedAt},
                                {"lastLoginAt", lastLoginAt}};
    auto data = platform::dataFromPropertyList(platform::Value(std::move(fields)),
                                               platform::PropertyListFormat::Binary);
    // A failed conversion gives empty data, not an error, so a caller that stores the result can
    // only detect failure by its emptiness.
    return data ? *data : platform::Data();
}

// Returns null when the data is no property list, its root is no dictionary or the class marker
// differs. Past those checks it is lenient: a missing field takes an empty or false value and the
// object is still returned.
platform::Ref<VZHttpBasicCredential> VZHttpBasicCredential::unarchive(const platform::Data& data)
{
    auto value = platform::propertyListFromData(data);
    if (!value || !value->isDictionary())
        return nullptr;
    const auto& d = value->dictionary();
    const auto* kind = d.find("$class");
    if (!kind || !kind->isString() || kind->string() != kBasicArchiveClass)
        return nullptr;
    // A missing key and a value of another type both read as empty text, which also keeps string()
    // from being called on a non-string.
    auto text = [&](const char* key)
    {
        const auto* v = d.find(key);
        return v && v->isString() ? v->string() : std::string();
    };
    auto c = platform::make<VZHttpBasicCredential>();
    // The id is set only from non-empty text; otherwise the new object keeps the id state it was
    // made with.
    if (const auto* id = d.find("resourceId"); id && id->isString() && !id->string().empty())
        c->setResourceId(id->string());
    c->userId = text("userId");
    c->email = text("email");
    const auto* verified = d.find("verified");
    c->verified = verified && verified->boolValue();
    c->rememberTokenExpiresAt = text("rememberTokenExpiresAt");
    c->createdAt = text("createdAt");
    c->updatedAt = text("updatedAt");
    c->lastLoginAt = text("lastLoginAt");
    // rememberToken was never assigned, so it is false after a round trip even if it was true when
    // archived.
    return c;
}

// --- Settings resources

void VZUserSetting::describeFields(VZResourceDataMap& m)
{
    using T = VZUserSetting;
    vz::bindField<T>(m, "name", &T::name);
    // The value stays text whatever value_type says; nothing here converts it.
    vz::bindField<T>(m, "value", &T::value);
    vz::bindField<T>(m, "value_type", &T::valueType);
    vz::bindField<T>(m, "key", &T::key);
}

void VZUserSettingPushController::describeFields(VZResourceDataMap& m)
{
    using T = VZUserSettingPushController;
    vz::bindField<T>(m, "controller_name", &T::controllerName);
    vz::bindField<T>(m, "setting_title", &T::settingTitle);
    m.addField("selector_to_call", &T::setSelectorToCall);
}

// Empty text becomes "no action". Kept as an engaged empty string, it would make getController
// look for an action named "".
void VZUserSettingPushController::setSelectorToCall(const std::string& v)
{
    selectorToCall = v.empty() ? std::nullopt : std::optional<std::string>(v);
}

// The subscript creates an empty entry or leaves the existing one alone, so registering a screen
// again, or after its actions, loses none of them.
void VZUserSettingPushController::registerScreen(const std::string& screen)
{
    auto& r = screenActions();
    std::lock_guard lock(r.m);
    r.screens[screen];
}

// Registering an action also makes its screen openable, since the subscript creates the missing
// entry. A second action under the same two names replaces the first.
void VZUserSettingPushController::registerAction(const std::string& screen, const std::string& action,
                                                 Action run)
{
    auto& r = screenActions();
    std::lock_guard lock(r.m);
    r.screens[screen][action] = std::move(run);
}

void VZUserSettingPushController::clearRegistry()
{
    auto& r = screenActions();
    std::lock_guard lock(r.m);
    r.screens.clear();
}

// Looks the names up under the lock, then loads the screen and runs the action with the lock
// released.
platform::Ref<platform::Object> VZUserSettingPushController::getController() const
{
    // A copy of the action outlives the lock. Run under it, an action that registers another
    // screen would lock the same non-recursive mutex twice, and clearRegistry could not be allowed
    // to run meanwhile.
    Action action;
    {
        auto& r = screenActions();
        std::lock_guard lock(r.m);
        auto screen = r.screens.find(controllerName);
        if (screen == r.screens.end())
        {
            platform::logf("VadoZidor: a settings row names the screen \"%s\", which settings may not open.",
                           controllerName.c_str());
            return nullptr;
        }
        if (selectorToCall)
        {
            // An unknown action does not stop the screen: if only "reload" is registered and the
            // row names "reset", action stays empty and the screen opens without it.
            auto found = screen->second.find(*selectorToCall);
            if (found != screen->second.end())
                action = found->second;
        }
    }
    // Without a screens subsystem the result is null. The action takes the controller by
    // reference, so it runs only once loading has given one.
    auto screens = VadoZidor::subsystems().screens;
    auto controller = screens ? screens->loadController(controllerName) : nullptr;
    if (controller && action)
        action(*controller);
    return controller;
}

void VZNewsletterSubscription::describeFields(VZResourceDataMap& m)
{
    // Both nested elements are read as VZUser; only the element name decides which member receives
    // the object.
    m.addNestedResourceField("user", &VZNewsletterSubscription::setUser, VZUser::resourceClassRecord());
    m.addNestedResourceField("developer", &VZNewsletterSubscription::setDeveloper,
                             VZUser::resourceClassRecord());
}

// --- VZUsersCredentialService

void VZUsersCredentialService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZUsersCredential::kResourceName, VZUsersCredential::resourceClassRecord());
}

// The overloads differ in meaning, not just in detail: (s, f, true) filters for linked
// credentials, while (s, f, true, false) filters for those not linked.
platform::Ref<VZRequestHandle> VZUsersCredentialService::getIndexOnSuccess(const VZDelegate& onSuccess,
                                                                           const VZDelegate& onFailure,
                                                                           bool onlyIncludeLinkedCredentials)
{
    return vz::call<VZUsersCredentialService, vz::Api::credentialsLinked>(
        {}, onSuccess, onFailure, onlyIncludeLinkedCredentials, std::string("me"));
}

platform::Ref<VZRequestHandle>
VZUsersCredentialService::getIndexOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure,
                                            bool onlyIncludeNotLinkedCredentials,
                                            bool onlyIncludeFriendsCredentials)
{
    // The two flags are passed by position and share a type, so swapping them would still compile.
    return vz::call<VZUsersCredentialService, vz::Api::credentials>(
        {}, onSuccess, onFailure, onlyIncludeNotLinkedCredentials, onlyIncludeFriendsCredentials,
        std::string("me"));
}

platform::Ref<VZRequestHandle> VZUsersCredentialService::importFriendsFromCredentialType(
    const std::string& type, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The type is passed on as given, without a check against the display name table.
    return vz::call<VZUsersCredentialService, vz::Api::importFriends>({}, onSuccess, onFailure, type,
                                                                      std::string("me"));
}

platform::Ref<VZRequestHandle>
VZUsersCredentialService::getProfilePictureCredentialsForLocalUser(const VZDelegate& onSuccess,
                                                                   const VZDelegate& onFailure)
{
    // The path list and the writer are both empty; the endpoint constant alone sets this call
    // apart from the refresh request below.
    return vz::callWithParameters<VZUsersCredentialService, vz::Api::profilePictureCredentials>(
        {}, VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle>
VZUsersCredentialService::requestProfilePictureUpdateForLocalUser(const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    return vz::callWithParameters<VZUsersCredentialService, vz::Api::profilePictureRefresh>(
        {}, VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUsersCredentialService::selectProfilePictureSourceForLocalUser(
    const std::string& type, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Both arms are string views, so the choice copies no text; the view refers to the caller's
    // string or to a literal.
    return vz::callWithParameters<VZUsersCredentialService, vz::Api::profilePictureSelect>(
        {type.empty() ? std::string_view("http_basic") : std::string_view(type)},
        VZHttpNestedQueryStringWriter(), onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUsersCredentialService::uploadProfilePictureLocalUser(
    const std::optional<platform::Data>& jpeg, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    // An absent picture and a present but empty one are treated alike, and the field is written
    // under the same name in either case.
    if (jpeg && !jpeg->empty())
        w.io("uploaded_profile_picture", *jpeg, "image/jpeg");
    else
        w.io("uploaded_profile_picture", std::string());
    return vz::callWithParameters<VZUsersCredentialService, vz::Api::profilePictureUpload>({}, w, onSuccess,
                                                                                           onFailure);
}

// --- VZUserSettingService

void VZUserSettingService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZUserSetting::kResourceName, VZUserSetting::resourceClassRecord());
    // A second name for the same class, so "setting" and "user_setting" both lead to
    // VZUserSetting.
    map.addResource("setting", VZUserSetting::resourceClassRecord());
    map.addResource(VZUserSettingPushController::kResourceName,
                    VZUserSettingPushController::resourceClassRecord());
    map.addResource(VZNewsletterSubscription::kResourceName, VZNewsletterSubscription::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZUserSettingService::getIndexOnSuccess(const VZDelegate& onSuccess,
                                                                       const VZDelegate& onFailure)
{
    // The list request carries the device identifier; the request for a single setting below
    // carries only the key.
    return vz::call<VZUserSettingService, vz::Api::settings>(
        {}, onSuccess, onFailure, platform::Device::currentDevice()->uniqueIdentifier());
}

platform::Ref<VZRequestHandle> VZUserSettingService::getUserSettingWithKey(const std::string& key,
                                                                           const VZDelegate& onSuccess,
                                                                           const VZDelegate& onFailure)
{
    return vz::call<VZUserSettingService, vz::Api::setting>({key}, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUserSettingService::setUserSettingWithId(const std::string& id, bool value,
                                                                          const VZDelegate& onSuccess,
                                                                          const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    {
        // The scope groups the fields under "user_setting" for as long as it lives. The inner
        // braces close it before the writer is handed over.
        VZISerializer::Scope scope(w, "user_setting");
        w.io("id", id);
        w.io("value", value);
    }
    return vz::callWithParameters<VZUserSettingService, vz::Api::settingUpdate>({}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUserSettingService::setUserSettingWithKey(const std::string& key, bool value,
                                                                           const VZDelegate& onSuccess,
                                                                           const VZDelegate& onFailure)
{
    VZHttpNestedQueryStringWriter w;
    {
        VZISerializer::Scope scope(w, "user_setting");
        // The endpoint is the one setUserSettingWithId uses; sending "key" in place of "id" is
        // what tells how the setting is named.
        w.io("key", key);
        w.io("value", value);
    }
    return vz::callWithParameters<VZUserSettingService, vz::Api::settingUpdate>({}, w, onSuccess, onFailure);
}

platform::Ref<VZRequestHandle> VZUserSettingService::getSubscribingToDeveloperNewsLetter(
    const std::optional<std::string>& applicationId, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // Only an absent id falls back to the client application's own, and to empty text if that is
    // absent too. A present but empty id is used as it is.
    return vz::call<VZUserSettingService, vz::Api::newsLetter>(
        {applicationId ? *applicationId : VadoZidor::clientApplicationId().value_or("")}, onSuccess,
        onFailure);
}

platform::Ref<VZRequestHandle> VZUserSettingService::setSubscribeToDeveloperNewsLetter(
    bool subscribe, const std::optional<std::string>& applicationId, const VZDelegate& onSuccess,
    const VZDelegate& onFailure)
{
    const std::string id = applicationId ? *applicationId : VadoZidor::clientApplicationId().value_or("");
    // The choice is made by endpoint; the flag itself is not sent as a parameter.
    if (subscribe)
        return vz::call<VZUserSettingService, vz::Api::newsLetterSubscribe>({id}, onSuccess, onFailure);
    return vz::call<VZUserSettingService, vz::Api::newsLetterUnsubscribe>({id}, onSuccess, onFailure);
}
