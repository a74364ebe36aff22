#pragma once
// What a service call hands back: a handle on its request, through which the caller can cancel it.
// A finished request detaches from its handles (see VZRequestHandlesForModule), so a handle never
// names a request that has gone.

#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

class VZRequestHandle : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZRequestHandle> requestHandle(platform::Ref<platform::Object> request)
    {
        auto handle = platform::make<VZRequestHandle>();
        (void)handle->initWithRequest(std::move(request));
        return handle;
    }
    [[nodiscard]] bool initWithRequest(platform::Ref<platform::Object> request)
    {
        m_request = std::move(request);
        return true;
    }

    [[nodiscard]] const platform::Ref<platform::Object>& request() const noexcept { return m_request; }
    void setRequest(platform::Ref<platform::Object> request) { m_request = std::move(request); }
    // The request when it is an OAuth loader.
    [[nodiscard]] platform::Ref<OAuthAPIRequestLoader> loader() const
    {
        return platform::ref_cast<OAuthAPIRequestLoader>(m_request);
    }

    // An OAuth loader is cancelled through the kit's provider (nothing when it is no longer
    // pending there; directly when there is no provider), a plain kit HTTP request at once;
    // anything else, or none, is left. The handle stays registered until the request reports its
    // completion.
    void cancel();

private:
    platform::Ref<platform::Object> m_request;
};
