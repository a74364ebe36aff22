#pragma once
// The settings a host gives the kit at its start, typed: the game's credentials on the service and
// where the service is. They come from the host's own settings file (a property list whose keys
// are the names below) and replace nothing of the kit's bundle settings file but the three that
// name the service ("server-url", "presence-host", "presence-port").

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace vz::app
{

struct Settings
{
    std::string productKey;    //!< "product-key": the game's key on the service
    std::string productSecret; //!< "product-secret": its secret, never logged
    std::optional<std::string>
        serverUrl; //!< "server-url": the service's base URL, http or https, ending in "/"
    std::optional<std::string> presenceHost; //!< "presence-host": where the presence server listens
    std::optional<std::string> presencePort; //!< "presence-port": its port, a whole number from 1 to 65535
    std::optional<std::string>
        extraCAFile; //!< "extra-ca-file": a CA certificate (PEM) trusted besides the system's

    // The settings under their keys in a dictionary (the host's settings file): a key that is
    // absent, empty or not a text is left out. Nothing is checked here; fault() does it.
    [[nodiscard]] static Settings fromDictionary(const platform::Dictionary& dictionary);

    // The first fault of these settings, in words that name the key (and its value, never the
    // secret's), or "" when the kit can start with them: a key or secret missing, a "server-url"
    // that is not an http or https URL with a host or lacks its final "/", a "presence-port" that is
    // not a port, an "extra-ca-file" that cannot be read.
    [[nodiscard]] std::string fault() const;
};

} // namespace vz::app
