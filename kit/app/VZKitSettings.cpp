#include "kit/app/VZKitSettings.h"

#include "kit/core/VZLoginFailure.h"

#include "platform/foundation/Text.h"
#include "platform/net/URL.h"

#include <unistd.h>

namespace vz::app
{

Settings Settings::fromDictionary(const platform::Dictionary& dictionary)
{
    auto text = [&](const char* key) -> std::optional<std::string>
    {
        const platform::Value* v = dictionary.find(key);
        if (!v || !v->isString() || v->string().empty())
            return std::nullopt;
        return v->string();
    };
    Settings settings;
    settings.productKey = text("product-key").value_or("");
    settings.productSecret = text("product-secret").value_or("");
    settings.serverUrl = text("server-url");
    settings.presenceHost = text("presence-host");
    settings.presencePort = text("presence-port");
    settings.extraCAFile = text(kExtraCASetting);
    return settings;
}

std::string Settings::fault() const
{
    if (productKey.empty() || productSecret.empty())
        return "the settings lack \"product-key\" or \"product-secret\"";
    if (serverUrl)
    {
        const std::string& url = *serverUrl;
        auto parsed = platform::URL::URLWithString(url);
        const std::string scheme = parsed ? platform::lowercase(parsed->scheme()) : std::string();
        if (!parsed || (scheme != "http" && scheme != "https") || parsed->host().empty())
            return "the \"server-url\" " + url + " is not an http:// or https:// URL";
        // The kit appends its paths to the base URL as they are: without the final "/" every
        // request would go to a path that does not exist.
        if (url.back() != '/')
            return "the \"server-url\" " + url + " lacks its final \"/\"";
    }
    if (presencePort)
    {
        const std::string& port = *presencePort;
        const bool digits =
            !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long number = digits ? std::stoul(port) : 0;
        if (number < 1 || number > 65535)
            return "the \"presence-port\" " + port + " is not a port (a whole number from 1 to 65535)";
    }
    if (extraCAFile && ::access(extraCAFile->c_str(), R_OK) != 0)
        return "the \"" + std::string(kExtraCASetting) + "\" file " + *extraCAFile + " cannot be read";
    return {};
}

} // namespace vz::app
