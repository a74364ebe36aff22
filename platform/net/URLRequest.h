#pragma once
// HTTP header lists, URL requests and URL responses.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/net/URL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{

// Header fields in the order received or set; names compare without regard to case. A field that
// occurs several times (Set-Cookie) keeps every occurrence.
class HTTPHeaders
{
public:
    using Field = std::pair<std::string, std::string>;

    // All occurrences joined with ", " (as the platform reports a repeated field), or nullopt.
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> values(std::string_view name) const;
    [[nodiscard]] bool contains(std::string_view name) const;
    // Replaces every occurrence of name by one field (the first one's spelling of the name is kept).
    void set(std::string_view name, std::string_view value);
    // Appends an occurrence.
    void add(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    [[nodiscard]] const std::vector<Field>& fields() const { return m_fields; }
    [[nodiscard]] bool empty() const { return m_fields.empty(); }
    // One entry per name, repeated fields joined with ", ".
    [[nodiscard]] Dictionary toDictionary() const;

private:
    std::vector<Field> m_fields;
};

enum class URLRequestCachePolicy
{
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

// A request (the platform's mutable URL request). There is no URL cache, so every policy loads.
class URLRequest : public Object
{
public:
    static constexpr double kDefaultTimeoutInterval = 60.0;

    static Ref<URLRequest> requestWithURL(const Ref<platform::URL>& url);
    static Ref<URLRequest> requestWithURL(const Ref<platform::URL>& url, URLRequestCachePolicy policy,
                                          double timeoutInterval);
    [[nodiscard]] Ref<URLRequest> copy() const;

    [[nodiscard]] const Ref<platform::URL>& URL() const { return m_url; }
    void setURL(const Ref<platform::URL>& url) { m_url = url; }
    [[nodiscard]] URLRequestCachePolicy cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(URLRequestCachePolicy p) { m_cachePolicy = p; }
    // Seconds a load may stay idle (no byte sent or received) before it fails with a time-out.
    [[nodiscard]] double timeoutInterval() const { return m_timeout; }
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }
    // "GET" unless set.
    [[nodiscard]] const std::string& HTTPMethod() const { return m_method; }
    void setHTTPMethod(std::string method) { m_method = std::move(method); }
    [[nodiscard]] const Data& HTTPBody() const { return m_body; }
    void setHTTPBody(Data body) { m_body = std::move(body); }
    [[nodiscard]] bool HTTPShouldHandleCookies() const { return m_handleCookies; }
    void setHTTPShouldHandleCookies(bool yes) { m_handleCookies = yes; }

    [[nodiscard]] const HTTPHeaders& allHTTPHeaderFields() const { return m_headers; }
    [[nodiscard]] std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const
    {
        return m_headers.value(name);
    }
    // Replaces the field.
    void setValue(std::string_view value, std::string_view field) { m_headers.set(field, value); }
    // Appends to an existing field with a comma, or sets it.
    void addValue(std::string_view value, std::string_view field);
    void removeHTTPHeaderField(std::string_view field) { m_headers.remove(field); }

private:
    Ref<platform::URL> m_url;
    URLRequestCachePolicy m_cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double m_timeout = kDefaultTimeoutInterval;
    std::string m_method = "GET";
    Data m_body;
    bool m_handleCookies = true;
    HTTPHeaders m_headers;
};

// A response's metadata: URL, MIME type, expected length and text encoding name.
class URLResponse : public Object
{
public:
    URLResponse(Ref<platform::URL> url, std::string mimeType, std::int64_t expectedLength,
                std::string encodingName)
        : m_url(std::move(url)), m_mimeType(std::move(mimeType)), m_expectedLength(expectedLength),
          m_encodingName(std::move(encodingName))
    {
    }

    [[nodiscard]] const Ref<platform::URL>& URL() const { return m_url; }
    // Lower-case type/subtype from Content-Type, "" when absent.
    [[nodiscard]] const std::string& MIMEType() const { return m_mimeType; }
    // Content-Length, or -1 when unknown (also when the body was content-decoded, since the bytes
    // handed over then differ from the length on the wire).
    [[nodiscard]] std::int64_t expectedContentLength() const { return m_expectedLength; }
    // The charset parameter of Content-Type as written (without quotes), "" when absent.
    [[nodiscard]] const std::string& textEncodingName() const { return m_encodingName; }

private:
    Ref<platform::URL> m_url;
    std::string m_mimeType;
    std::int64_t m_expectedLength;
    std::string m_encodingName;
};

class HTTPURLResponse : public URLResponse
{
public:
    HTTPURLResponse(Ref<platform::URL> url, int statusCode, HTTPHeaders headers, std::int64_t expectedLength);

    // Overridable: a response made from another transport may report its own status.
    [[nodiscard]] virtual int statusCode() const { return m_statusCode; }
    [[nodiscard]] const HTTPHeaders& headerFields() const { return m_headers; }
    // One entry per field, repeated fields joined with ", " (as the platform reports them).
    [[nodiscard]] Dictionary allHeaderFields() const { return m_headers.toDictionary(); }
    [[nodiscard]] std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const
    {
        return m_headers.value(name);
    }
    // The status text used by the platform for a code ("not found", "no error", ...).
    [[nodiscard]] static std::string localizedStringForStatusCode(int code);

private:
    int m_statusCode;
    HTTPHeaders m_headers;
};

namespace net
{
// Splits a Content-Type value into its lower-cased MIME type and its charset parameter.
[[nodiscard]] std::pair<std::string, std::string> parseContentType(std::string_view value);
} // namespace net

} // namespace platform
