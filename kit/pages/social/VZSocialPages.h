#pragma once

namespace vz::pages
{

// Registers this area's pages, headers and cells with the kit's class registry: the lists where
// players talk (friends, forums, chat, conversations, inbox, invitations received) and the pages
// that reach out (sending invitations, contacts, the profile picture, posts, account settings).
void registerSocialPages();
void registerSocialListPages();
void registerOutreachPages();

} // namespace vz::pages
