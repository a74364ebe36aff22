/*
 * Answers the presence connection's questions from the kit's current state and sends its queue
 * request through the provider. Nothing is cached: each call asks the provider, the settings or
 * the kit again, so a login or a changed setting shows at the next call. When the provider or the
 * settings are missing, the text answers are empty and the login answer is false.
 */
#include "kit/services/VZKitPresence.h"

#include "kit/core/VZProvider.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSettings.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

#include <cstdint>
#include <string>

namespace vz
{

namespace
{

// Receives the queue request's reply (delegates need a callbackable target).
class QueueRequest : public platform::Object, public VZCallbackable
{
public:
    std::function<void(const std::vector<platform::Ref<platform::Object>>&)> success;
    std::function<void()> failure;
    bool canReceiveCallbacksNow() override { return true; }
    // A missing loader counts as a failure, so success always has a reply to parse. The text is
    // built with its length, since the bytes need not end in a zero.
    void loaded(OAuthAPIRequestLoader* loader)
    {
        if (!loader)
        {
            failed();
            return;
        }
        const platform::Data& data = loader->data();
        const std::string xml(reinterpret_cast<const char*>(data.bytes()), data.length());
        if (success)
            success(presenceResourcesFromXml(xml));
    }
    void failed()
    {
        if (failure)
            failure();
    }
};

} // namespace

bool KitPresence::isAuthenticated()
{
    auto provider = VZProvider::shared();
    return provider && provider->isAuthenticated();
}

std::string KitPresence::accessToken()
{
    auto provider = VZProvider::shared();
    // No provider and no token look the same to the caller: an empty string.
    return provider ? provider->getAccessToken().value_or("") : std::string();
}

std::string KitPresence::localUserId()
{
    return VadoZidor::lastLoggedInUserId();
}

std::string KitPresence::presenceHost()
{
    VZSettings* settings = VZSettings::Instance();
    return settings ? settings->getSetting("presence-host").value_or("") : std::string();
}

std::uint32_t KitPresence::presencePort()
{
    VZSettings* settings = VZSettings::Instance();
    const std::string text = settings ? settings->getSetting("presence-port").value_or("") : std::string();
    // Only a whole number from 1 to 65535 names a port; anything else keeps the usual one.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return VZPresenceKit::presencePort();
    // The check above keeps std::stoul from throwing, as it would on text without digits or on a
    // number too large. "70000" has five digits and gets this far, but fails the range test;
    // "123456" is already turned away by its length.
    const unsigned long port = std::stoul(text);
    return port >= 1 && port <= 65535 ? std::uint32_t(port) : VZPresenceKit::presencePort();
}

void KitPresence::requestPresenceQueue(
    std::function<void(const std::vector<platform::Ref<platform::Object>>&)> success,
    std::function<void()> failure)
{
    auto provider = VZProvider::shared();
    if (!provider)
    {
        // Without a provider there is no request to report back, so the failure is passed on from
        // here.
        if (failure)
            platform::performOnMainThread(failure, false);
        return;
    }
    auto request = platform::make<QueueRequest>();
    // Both functions are stored before the action starts, so a reply finds them in place however
    // soon it comes.
    request->success = std::move(success);
    request->failure = std::move(failure);
    provider->performAction("presence/queue.xml", std::nullopt, "POST",
                            VZDelegate(request.get(), &QueueRequest::loaded),
                            VZDelegate(request.get(), &QueueRequest::failed), 0, nullptr);
}

void KitPresence::showBackgroundNotice(const std::string& text, int category, int type)
{
    // Without screens the notice is dropped.
    if (auto* screens = VadoZidor::subsystems().screens.get())
        screens->showNotice(text, category, type, true);
}

} // namespace vz
