#pragma once
// Opening a player's profile page from any page: the profile page's area installs the handler when
// it registers; until then (or for no player) nothing opens.

#include "platform/foundation/Object.h"
#include "platform/ui/ViewController.h"

#include <functional>

class VZUser;

namespace vz::pages
{

using ShowProfileHandler = std::function<void(const platform::Ref<VZUser>& user)>;

void setShowProfileHandler(ShowProfileHandler handler);
void showProfileForUser(const platform::Ref<VZUser>& user);

// Opening the author's profile from a forum post: a report made there names the post, and the
// thread page shows the report's progress.
using ShowPostAuthorProfileHandler =
    std::function<void(const platform::Ref<VZUser>& author, const platform::Ref<platform::Object>& post,
                       const platform::Ref<platform::ViewController>& threadPage)>;

void setShowPostAuthorProfileHandler(ShowPostAuthorProfileHandler handler);
void showProfileForPostAuthor(const platform::Ref<VZUser>& author,
                              const platform::Ref<platform::Object>& post,
                              const platform::Ref<platform::ViewController>& threadPage);

} // namespace vz::pages
