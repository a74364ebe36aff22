#include "kit/pages/common/VZProfileLink.h"

#include "kit/core/VZUser.h"

namespace vz::pages
{

namespace
{
ShowProfileHandler& handler()
{
    static ShowProfileHandler h;
    return h;
}
} // namespace

void setShowProfileHandler(ShowProfileHandler h)
{
    handler() = std::move(h);
}

void showProfileForUser(const platform::Ref<VZUser>& user)
{
    if (user && handler())
        handler()(user);
}

} // namespace vz::pages
