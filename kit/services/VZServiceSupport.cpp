#include "kit/services/VZServiceSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSystem.h"

namespace vz
{
std::optional<platform::Date> railsDate(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return railsFormatter().dateFromString(text);
}

std::string railsText(const std::optional<platform::Date>& date)
{
    return date ? railsFormatter().stringFromDate(*date) : std::string();
}

bool isLocalUser(const platform::Ref<VZUser>& user)
{
    if (!user || user->userId().empty())
        return false;
    auto local = VadoZidor::localUser();
    return local && local->userId() == user->userId();
}

bool isLocalUserId(const std::optional<std::string>& id)
{
    return !id || *id == VadoZidor::lastLoggedInUserId();
}
} // namespace vz
