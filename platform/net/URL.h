#pragma once
// URLs: parsed once into their parts (RFC 3986), resolved against a base, and file URLs made from
// paths. A URL that cannot be parsed is not made (the factories return an empty Ref).

#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform
{

class URL : public Object
{
public:
    // Empty when the text is not a URL: characters outside RFC 3986 (space, quote, '<', '>', '\\',
    // '^', '`', '{', '|', '}', controls, non-ASCII), a '%' not followed by two hex digits, a bad
    // scheme, a bad port or an empty text.
    static Ref<URL> URLWithString(std::string_view text);
    // The text resolved against base (RFC 3986 section 5); baseURL() keeps base and
    // relativeString() the text as given.
    static Ref<URL> URLWithString(std::string_view text, const Ref<URL>& base);
    // "file://" followed by the absolute path, percent-escaped; a relative path is taken from the
    // current directory. A path ending in "/" is a directory URL.
    static Ref<URL> fileURLWithPath(std::string_view path);

    // Lower-case scheme without ":", "" for a relative reference without base.
    [[nodiscard]] const std::string& scheme() const { return m_scheme; }
    // Host as written, without the brackets of an IPv6 literal; "" when there is none.
    [[nodiscard]] const std::string& host() const { return m_host; }
    // The port written in the URL, if any.
    [[nodiscard]] std::optional<int> port() const { return m_port; }
    // The port written, or the scheme's default (80, 443), or -1.
    [[nodiscard]] int effectivePort() const;
    [[nodiscard]] const std::string& user() const { return m_user; }
    [[nodiscard]] const std::string& password() const { return m_password; }
    // Percent-decoded path without a trailing "/" (except the root "/"), as the platform reports it.
    [[nodiscard]] std::string path() const;
    // The path as written, percent escapes kept ("" when empty).
    [[nodiscard]] const std::string& encodedPath() const { return m_path; }
    // The query after "?" as written; nullopt when there is no "?".
    [[nodiscard]] const std::optional<std::string>& query() const { return m_query; }
    [[nodiscard]] const std::optional<std::string>& fragment() const { return m_fragment; }
    // Path plus "?query", as sent on the request line ("/" when the path is empty).
    [[nodiscard]] std::string pathAndQuery() const;
    [[nodiscard]] std::string lastPathComponent() const;
    [[nodiscard]] std::string pathExtension() const;

    // The whole URL after resolution against its base.
    [[nodiscard]] const std::string& absoluteString() const { return m_absolute; }
    // The text this URL was made from.
    [[nodiscard]] const std::string& relativeString() const { return m_relative; }
    [[nodiscard]] const Ref<URL>& baseURL() const { return m_base; }
    // This URL with no base (the same object when it has none).
    [[nodiscard]] Ref<URL> absoluteURL() const;
    [[nodiscard]] bool isFileURL() const { return m_scheme == "file"; }
    [[nodiscard]] bool isEqual(const URL& other) const { return m_absolute == other.m_absolute; }

    URL() = default;

private:
    bool parse(std::string_view text);
    void recompose();

    std::string m_scheme;
    std::string m_user;
    std::string m_password;
    bool m_hasAuthority = false;
    std::string m_authority;
    std::string m_host;
    bool m_ipv6Host = false;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
    std::string m_absolute;
    std::string m_relative;
    Ref<URL> m_base;
};

namespace url
{
// Decodes %XX escapes (invalid ones are kept as they are).
[[nodiscard]] std::string percentDecode(std::string_view text);
// Escapes every byte outside RFC 3986 unreserved characters and the (ASCII) characters in keep.
[[nodiscard]] std::string percentEncode(std::string_view text, std::string_view keep = "");
// True for a dotted IPv4 or an IPv6 literal (without brackets).
[[nodiscard]] bool isIPAddress(std::string_view host);
// True for a host that is this machine by address: an IPv4 literal in 127.0.0.0/8, the IPv6
// loopback ::1 (or an IPv4-mapped 127.x address), or the name "localhost" (any case, with or
// without a final dot). A name that merely begins with "127." is not loopback.
[[nodiscard]] bool isLoopbackHost(std::string_view host);
} // namespace url

} // namespace platform
