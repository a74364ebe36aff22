#pragma once
// What a kit call hands back: a handle on its request (an OAuth request loader of the kit's API, or a
// plain kit HTTP request to a storage server), through which the caller can cancel it. The registry
// of handles by public class is VZRequestHandlesForModule (kit/services).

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

    // An OAuth loader is cancelled through the kit's provider (which drops it from its pending
    // requests; one it does not know is left), or directly when no provider exists; a plain HTTP
    // request is stopped at once; anything else, or none, is left.
    void cancel();

    [[nodiscard]] const platform::Ref<platform::Object>& request() const noexcept { return m_request; }
    void setRequest(platform::Ref<platform::Object> request) { m_request = std::move(request); }
    // The request as an OAuth loader, or null.
    [[nodiscard]] platform::Ref<OAuthAPIRequestLoader> loader() const
    {
        return platform::ref_cast<OAuthAPIRequestLoader>(m_request);
    }

private:
    platform::Ref<platform::Object> m_request;
};
