#include "kit/core/VZRequestPathServices.h"

#include "kit/kernel/VZCompressableData.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZBootstrapService.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZPoller.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZSession.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

namespace vz
{

platform::Ref<platform::Object> RequestPathServices::createProvider(const std::string& productKey,
                                                                    const std::string& secret)
{
    return VZProvider::providerWithProductKey(productKey, secret);
}

void RequestPathServices::providerDestroyAllPendingRequests(platform::Object* provider)
{
    if (auto* p = dynamic_cast<VZProvider*>(provider))
        p->destroyAllPendingRequests();
}

void RequestPathServices::providerDestroyLocalCredentials(platform::Object* provider)
{
    if (auto* p = dynamic_cast<VZProvider*>(provider))
        p->destroyLocalCredentials();
}

platform::Ref<platform::Object> RequestPathServices::createPoller(platform::Object* provider,
                                                                  const std::string& sourceUrl)
{
    auto* p = dynamic_cast<VZProvider*>(provider);
    if (!p)
        return nullptr;
    auto poller = platform::make<VZPoller>();
    if (!poller->initWithProvider(platform::Ref<VZProvider>(p), sourceUrl))
        return nullptr;
    return poller;
}

void RequestPathServices::compressableDataSetDisableCompression(bool disable)
{
    VZCompressableData::setDisableCompression(disable);
}

void RequestPathServices::compressableDataSetVerbose(bool verbose)
{
    VZCompressableData::setVerbose(verbose);
}

platform::Ref<platform::Object> RequestPathServices::createSession(const std::string& productKey,
                                                                   const std::string& secret,
                                                                   VadoZidor& observer)
{
    platform::Ref<VZSession> session = VZSession::sessionWithProductKey(productKey, secret);
    session->addPriorityObserver(platform::make<VZFacadeSessionObserver>(observer));
    return session;
}

void RequestPathServices::sessionRemoveObserver(platform::Object* session, VadoZidor& observer)
{
    auto* s = dynamic_cast<VZSession*>(session);
    if (!s)
        return;
    // The facade's observer is the one that reports to this facade.
    std::vector<const platform::Object*> mine;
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

void RequestPathServices::sessionLoginNewUser(platform::Object* session)
{
    if (auto* s = dynamic_cast<VZSession*>(session))
        s->loginNewUser();
}

void RequestPathServices::sessionLoginUserId(platform::Object* session, const std::string& userId)
{
    if (auto* s = dynamic_cast<VZSession*>(session))
        s->loginUserId(userId, std::nullopt);
}

namespace
{

// Turns the bootstrap service's outcome (its reply's resources, or the failed loader) into what
// the XP session reads: the bootstrapped user's id, or the transport error code.
class BootstrapRelay : public platform::Object, public VZCallbackable
{
public:
    BootstrapRelay(VZDelegate succeeded, VZDelegate failed)
        : m_succeeded(std::move(succeeded)), m_failed(std::move(failed))
    {
    }
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(platform::Ref<VZPaginatedSeries> series)
    {
        auto result = platform::make<VZSessionBootstrapResult>();
        for (std::size_t i = 0; series && i < series->count(); ++i)
            if (auto b = platform::ref_cast<VZBootstrap>(series->objectAtIndex(i)))
            {
                if (b->user)
                    result->userId = b->user->userId();
                break;
            }
        m_succeeded.invoke(result);
    }
    void failed(platform::Ref<platform::Object> loaderOrNothing)
    {
        auto result = platform::make<VZSessionBootstrapResult>();
        if (auto loader = platform::ref_cast<OAuthAPIRequestLoader>(loaderOrNothing))
        {
            if (loader->error())
            {
                result->transportErrorCode = loader->error()->code;
                result->transportError = loader->error();
            }
            if (auto response = loader->oauthResponse(); response && response->statusCode() >= 400)
            {
                result->httpStatus = response->statusCode();
                result->replyBody.assign(reinterpret_cast<const char*>(loader->data().bytes()),
                                         loader->data().length());
            }
        }
        m_failed.invoke(result);
    }

private:
    VZDelegate m_succeeded, m_failed;
};

} // namespace

void RequestPathServices::sessionBootstrap(bool newAccount, const std::optional<std::string>& userId,
                                           const VZDelegate& onSucceeded, const VZDelegate& onFailed)
{
    auto relay = platform::make<BootstrapRelay>(onSucceeded, onFailed);
    VZBootstrapService::doBootstrapWithNewAccount(newAccount, userId,
                                                  VZDelegate(relay.get(), &BootstrapRelay::succeeded),
                                                  VZDelegate(relay.get(), &BootstrapRelay::failed));
}

} // namespace vz
