#pragma once
// The few platform services the OAuth client posts to and reads from, in one place: the
// notification centre, the user defaults and the keychain. Tokens pass through here only on
// their way to the keychain; nothing here logs a value.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace oauth::bridge
{

using ObserverId = std::uint64_t;
// Posts synchronously on the calling thread to every observer of the name (no object).
void postNotification(const std::string& name, const platform::Dictionary& userInfo = {});
ObserverId addObserver(const std::string& name,
                       std::function<void(const platform::Dictionary& userInfo)> handler);
void removeObserver(ObserverId id);

void setUserDefaultDouble(const std::string& key, double value);
std::optional<double> userDefaultDouble(const std::string& key);

// Internet-password items of type "oaut" keyed by security domain, server and account.
struct KeychainKey
{
    std::string securityDomain;
    std::string server;
    std::string account;
};
// Deletes the item, then adds it when a value is given. False when the add failed.
bool keychainWrite(const KeychainKey& key, const std::optional<std::string>& value);
std::optional<std::string> keychainRead(const KeychainKey& key);
void keychainRemove(const KeychainKey& key);

} // namespace oauth::bridge
