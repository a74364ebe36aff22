/*
 * Makes the error objects, either from a class name and a message or ready-made for a failed
 * certificate check, and ties them to the JSON coder. The keys "class" and "message" appear in
 * both the registration and the encoding; a key changed in one place only would no longer survive
 * a round trip.
 */
#include "kit/core/VZServerException.h"

#include "kit/kernel/VZClass.h"

#include <cstdio>

platform::Ref<VZServerException> VZServerException::serverExceptionWithClass(const std::string& className,
                                                                             const std::string& message)
{
    auto e = platform::make<VZServerException>();
    // The replacement happens here, while setClassName stores an empty name as it comes.
    e->m_className = className.empty() ? kDefaultClass : className;
    e->m_message = message;
    return e;
}

platform::Ref<VZServerException> VZServerException::sslFailureException()
{
    return serverExceptionWithClass(
        kSslFailureClass,
        "Unable to authenticate SSL certificate. Please check your date and time settings!");
}

void VZServerException::registerForJsonCoding()
{
    auto& classes = vz::ClassRegistry::shared();
    const VZClass* cls = classes.named("VZServerException");
    // The record is looked up before it is defined, so a repeated call reuses it; the registration
    // with the coder runs every time.
    if (!cls)
        cls = classes.define<VZServerException>("VZServerException");
    VZJsonCoder::registerClass(
        cls, "exception",
        VZJsonValueMap{{"class", VZJsonObjectValue::valueWithSelector(&VZServerException::setClassName)},
                       {"message", VZJsonObjectValue::valueWithSelector(&VZServerException::setMessage)}});
}

std::string VZServerException::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "0x%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    return std::string("<VZServerException: ") + address + ", class: " + m_className +
           ", message: " + m_message + ">";
}

void VZServerException::encodeWithJsonCoder(VZJsonCoder& coder) const
{
    coder.encodeObject(platform::Value(m_className), "class");
    coder.encodeObject(platform::Value(m_message), "message");
}
