/*
 * Holds two independent process-wide handlers, one for a plain profile and one for a post's
 * author, and calls them only for an existing player.
 */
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
// Being a function's static, the handler is made on first use, so an area may register it during
// start-up in whatever order.
ShowPostAuthorProfileHandler& postAuthorHandler()
{
    static ShowPostAuthorProfileHandler h;
    return h;
}
} // namespace

void setShowPostAuthorProfileHandler(ShowPostAuthorProfileHandler h)
{
    postAuthorHandler() = std::move(h);
}

void showProfileForPostAuthor(const platform::Ref<VZUser>& author,
                              const platform::Ref<platform::Object>& post,
                              const platform::Ref<platform::ViewController>& threadPage)
{
    if (author && postAuthorHandler())
        postAuthorHandler()(author, post, threadPage);
}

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
