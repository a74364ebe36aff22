#include "kit/core/VZRequestHandle.h"

#include "kit/core/VZProvider.h"
#include "kit/kernel/VZHttpService.h"

void VZRequestHandle::cancel()
{
    // Held while cancelling: a completion that detaches this handle must not free the request
    // under the call.
    platform::Ref<platform::Object> request = m_request;
    if (!request)
        return;
    if (auto* loader = dynamic_cast<OAuthAPIRequestLoader*>(request.get()))
    {
        if (auto provider = VZProvider::shared())
            provider->cancelRequest(loader);
        else
            loader->cancel();
    }
    else if (auto* http = dynamic_cast<VZHttpRequest*>(request.get()))
        http->cancelImmediately();
}
