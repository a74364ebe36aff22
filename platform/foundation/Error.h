#pragma once
// Errors as values ({domain, code, userInfo}), and the named exception raised for programming errors.

#include "platform/foundation/Value.h"

#include <exception>
#include <string>

namespace platform
{

// userInfo key of the human-readable description, as the platform names it.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
// userInfo key of an underlying error (a Value dictionary with "domain", "code", "userInfo").
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

struct Error
{
    std::string domain;
    long code = 0;
    Dictionary userInfo;

    Error() = default;
    Error(std::string d, long c, Dictionary info = {})
        : domain(std::move(d)), code(c), userInfo(std::move(info))
    {
    }
    Error(std::string d, long c, const std::string& description) : domain(std::move(d)), code(c)
    {
        userInfo.set(kLocalizedDescriptionKey, description);
    }

    [[nodiscard]] std::string localizedDescription() const
    {
        if (const Value* v = userInfo.find(kLocalizedDescriptionKey))
            return v->stringValue();
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
};

// A named exception (the platform's exception with a name and a reason). Raised only for
// programming errors; outside data never raises.
class Exception : public std::exception
{
public:
    Exception(std::string name, std::string reason)
        : m_name(std::move(name)), m_reason(std::move(reason)), m_what(m_name + ": " + m_reason)
    {
    }
    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    [[nodiscard]] const std::string& reason() const noexcept { return m_reason; }
    [[nodiscard]] const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_name;
    std::string m_reason;
    std::string m_what;
};

inline constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* kRangeException = "NSRangeException";
inline constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";

} // namespace platform
