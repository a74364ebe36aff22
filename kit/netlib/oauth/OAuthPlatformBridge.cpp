/*
 * Thin wrappers that pass the OAuth client's notifications, stored numbers and tokens to the
 * platform's shared services. They keep no state of their own; the keychain functions all build
 * their search through query(), so an item is written, found and deleted by the same domain,
 * server and account.
 */
#include "kit/netlib/oauth/OAuthPlatformBridge.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"

namespace oauth::bridge
{

namespace
{

// The full form adds authentication type and item type, and is used to add and to read. Deletion
// uses the short form, so it does not narrow the match by those two attributes.
platform::Dictionary query(const KeychainKey& key, bool full)
{
    platform::Dictionary q;
    q.set(platform::keychain::kClass, platform::keychain::kClassInternetPassword);
    q.set(platform::keychain::kSecurityDomain, key.securityDomain);
    q.set(platform::keychain::kServer, key.server);
    q.set(platform::keychain::kAccount, key.account);
    if (full)
    {
        q.set(platform::keychain::kAuthenticationType, platform::keychain::kAuthenticationTypeDefault);
        q.set(platform::keychain::kType, platform::keychain::fourCharCode("oaut"));
    }
    return q;
}

} // namespace

void postNotification(const std::string& name, const platform::Dictionary& userInfo)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(name, nullptr, userInfo);
}

ObserverId addObserver(const std::string& name, std::function<void(const platform::Dictionary&)> handler)
{
    // The handler is moved into the wrapper, which lives with the registration and hands on only
    // the userInfo dictionary.
    return platform::NotificationCenter::defaultCenter().addObserver(
        name, nullptr,
        [handler = std::move(handler)](const platform::Notification& n) { handler(n.userInfo); });
}

void removeObserver(ObserverId id)
{
    platform::NotificationCenter::defaultCenter().removeObserver(id);
}

void setUserDefaultDouble(const std::string& key, double value)
{
    auto defaults = platform::UserDefaults::standardUserDefaults();
    defaults->setDouble(value, key);
    defaults->synchronize();
}

std::optional<double> userDefaultDouble(const std::string& key)
{
    platform::Value v = platform::UserDefaults::standardUserDefaults()->objectForKey(key);
    // Testing for null first keeps a missing key apart from a stored 0.
    if (v.isNull())
        return std::nullopt;
    return v.doubleValue();
}

bool keychainWrite(const KeychainKey& key, const std::optional<std::string>& value)
{
    platform::Keychain chain = platform::Keychain::defaultKeychain();
    // The old item is deleted first so that the add below does not meet an existing item under the
    // same key.
    platform::KeychainStatus removed = chain.remove(query(key, false));
    // With no value the deletion is the whole job, and an item that was not there counts as
    // success.
    if (!value)
        return removed == platform::KeychainStatus::Success ||
               removed == platform::KeychainStatus::ItemNotFound;
    return chain.add(query(key, true), platform::Data::fromString(*value)) ==
           platform::KeychainStatus::Success;
}

std::optional<std::string> keychainRead(const KeychainKey& key)
{
    platform::KeychainItem item;
    if (platform::Keychain::defaultKeychain().findOne(query(key, true), &item) !=
        platform::KeychainStatus::Success)
        return std::nullopt;
    return item.value.toString();
}

void keychainRemove(const KeychainKey& key)
{
    platform::Keychain::defaultKeychain().remove(query(key, false));
}

} // namespace oauth::bridge
