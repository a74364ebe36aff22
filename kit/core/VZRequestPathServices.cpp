#include "kit/core/VZRequestPathServices.h"

#include "kit/kernel/VZCompressableData.h"

#include "kit/core/VZPoller.h"
#include "kit/core/VZProvider.h"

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

} // namespace vz
