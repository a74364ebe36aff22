/*
 * Carries the facade's session calls to real VZSession objects. The facade holds the session as a
 * plain platform object, so the calls that get it back cast it first and do nothing when it is
 * null or of another type.
 */
#include "kit/core/VZKitSubsystems.h"

#include "kit/core/VZSession.h"

namespace vz
{

platform::Ref<platform::Object> KitServices::createSession(const std::string& productKey,
                                                           const std::string& secret, VadoZidor& observer)
{
    platform::Ref<VZSession> session = VZSession::sessionWithProductKey(productKey, secret);
    // The observer knows the facade it reports to, which is how sessionRemoveObserver finds it
    // again.
    session->addPriorityObserver(platform::make<VZFacadeSessionObserver>(observer));
    return session;
}

void KitServices::sessionRemoveObserver(platform::Object* session, VadoZidor& observer)
{
    auto* s = dynamic_cast<VZSession*>(session);
    if (!s)
        return;
    // The facade's observer is the one that reports to this facade.
    std::vector<const platform::Object*> mine;
    // Matches are gathered first and removed afterwards, so the observer list is not changed while
    // it is being walked.
    s->forEachObserver(
        [&](const platform::Object* holder)
        {
            auto* o = dynamic_cast<const VZFacadeSessionObserver*>(holder);
            if (o && o->facade() == &observer)
                mine.push_back(holder);
        });
    for (const platform::Object* o : mine)
        s->removeObserver(o);
}

void KitServices::sessionLoginNewUser(platform::Object* session)
{
    if (auto* s = dynamic_cast<VZSession*>(session))
        s->loginNewUser();
}

void KitServices::sessionLoginUserId(platform::Object* session, const std::string& userId)
{
    if (auto* s = dynamic_cast<VZSession*>(session))
        s->loginUserId(userId, std::nullopt);
}

void KitServices::sessionBootstrap(bool, const std::optional<std::string>&, const VZDelegate&,
                                   const VZDelegate& onFailed)
{
    // Fails at once, with a result object where the base class passes null.
    onFailed.invoke(platform::make<VZSessionBootstrapResult>());
}

} // namespace vz
