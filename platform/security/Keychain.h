#pragma once
// The keychain stand-in: password items (attributes plus a secret value) kept in one file per
// application, mode 0600 in a folder made with mode 0700, rewritten atomically on each change.
// Operations are safe from several threads and from several processes (a lock file is held while
// the file is read and rewritten). Item values never appear in a log line or an error text.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// The platform's status codes.
enum class KeychainStatus : int
{
    Success = 0,
    IO = -36,               // the file could not be read or written
    Param = -50,            // a malformed query (no class, a value of the wrong kind)
    NotAvailable = -25291,  // no keychain file has been set
    DuplicateItem = -25299, // an item with the same primary key exists
    ItemNotFound = -25300,
    Decode = -26275, // the file is damaged; it is left untouched
};

namespace keychain
{
// Attribute keys. Text values except kType and kPort, which are integers.
inline constexpr const char* kClass = "class";
inline constexpr const char* kServer = "server";
inline constexpr const char* kSecurityDomain = "securityDomain";
inline constexpr const char* kAccount = "account";
inline constexpr const char* kAuthenticationType = "authenticationType";
inline constexpr const char* kType = "type"; // four-character code, e.g. 'oaut' = 0x6F617574
inline constexpr const char* kLabel = "label";
inline constexpr const char* kDescription = "description";
inline constexpr const char* kComment = "comment";
inline constexpr const char* kProtocol = "protocol";
inline constexpr const char* kPort = "port";
inline constexpr const char* kPath = "path";
inline constexpr const char* kService = "service"; // generic passwords

// Values of kClass and kAuthenticationType.
inline constexpr const char* kClassInternetPassword = "internetPassword";
inline constexpr const char* kClassGenericPassword = "genericPassword";
inline constexpr const char* kAuthenticationTypeDefault = "default";

// A four-character code as the integer the platform stores ("oaut" -> 0x6F617574).
[[nodiscard]] constexpr std::int64_t fourCharCode(const char (&c)[5])
{
    return (std::int64_t{static_cast<unsigned char>(c[0])} << 24) | (static_cast<unsigned char>(c[1]) << 16) |
           (static_cast<unsigned char>(c[2]) << 8) | static_cast<unsigned char>(c[3]);
}
} // namespace keychain

struct KeychainItem
{
    Dictionary attributes;
    Data value;
};

class Keychain
{
public:
    // A keychain kept in the file at path (its folder is made when missing).
    explicit Keychain(std::string path);

    // The application's keychain: the file set with setDefaultPath ("" until set: every operation
    // then answers NotAvailable).
    static Keychain defaultKeychain();
    static void setDefaultPath(std::string path);
    [[nodiscard]] static std::string defaultPath();

    // Adds an item. attributes must hold kClass. DuplicateItem when an item of the same class has
    // the same primary key (internet passwords: account, security domain, server, protocol,
    // authentication type, port, path; generic passwords: account, service).
    KeychainStatus add(const Dictionary& attributes, const Data& value);
    // The first item (in the order added) whose attributes hold every attribute of query.
    KeychainStatus findOne(const Dictionary& query, KeychainItem* item) const;
    KeychainStatus findAll(const Dictionary& query, std::vector<KeychainItem>* items) const;
    // Changes the attributes (and the value, when newValue is given) of every matching item.
    KeychainStatus update(const Dictionary& query, const Dictionary& changes, const Data* newValue = nullptr);
    // Deletes every matching item.
    KeychainStatus remove(const Dictionary& query);

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace platform
