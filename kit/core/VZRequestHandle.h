#pragma once
// What a service call hands back: a handle on its loader, through which the caller can cancel it.

#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"

class VZRequestHandle : public platform::Object
{
public:
    [[nodiscard]] static platform::Ref<VZRequestHandle>
    requestHandle(platform::Ref<OAuthAPIRequestLoader> loader)
    {
        auto handle = platform::make<VZRequestHandle>();
        handle->mLoader = std::move(loader);
        return handle;
    }
    [[nodiscard]] const platform::Ref<OAuthAPIRequestLoader>& loader() const noexcept { return mLoader; }
    // Cancels the loader through the kit's provider (nothing when it is no longer pending).
    void cancel();

private:
    platform::Ref<OAuthAPIRequestLoader> mLoader;
};
