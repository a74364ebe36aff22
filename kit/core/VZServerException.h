#pragma once
// The error object of the kit's JSON (XP) API: a class name and a message. Decoded from the
// server's {"exception": {"class": ..., "message": ...}} answers and also made on the device for
// failures that never reached the server.

#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/Object.h"

#include <string>

class VZServerException : public platform::Object, public VZJsonCodable
{
public:
    static constexpr const char* kDefaultClass = "ServerException";
    static constexpr const char* kStaleObjectClass = "StaleObjectError";
    static constexpr const char* kSslFailureClass = "SSLFailure";
    static constexpr const char* kSessionFailureClass = "SessionFailure";

    // An absent or empty class name becomes "ServerException".
    [[nodiscard]] static platform::Ref<VZServerException>
    serverExceptionWithClass(const std::string& className, const std::string& message);
    [[nodiscard]] static platform::Ref<VZServerException> sslFailureException();
    // Registers the class with the JSON coder under "exception" (idempotent).
    static void registerForJsonCoding();

    [[nodiscard]] bool isStaleObjectException() const { return m_className == kStaleObjectClass; }
    [[nodiscard]] bool isSslFailureException() const { return m_className == kSslFailureClass; }
    [[nodiscard]] std::string description() const;

    [[nodiscard]] const std::string& className() const { return m_className; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    void setClassName(const std::string& v) { m_className = v; }
    void setMessage(const std::string& v) { m_message = v; }

    [[nodiscard]] std::string classNameForJsonCoding() const override { return "exception"; }
    void encodeWithJsonCoder(VZJsonCoder& coder) const override;

private:
    std::string m_className = kDefaultClass;
    std::string m_message;
};
