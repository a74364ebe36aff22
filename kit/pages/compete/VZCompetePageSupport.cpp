/*
 * Helpers that read users from a page's navigation controller, push pages, show alerts and format
 * numbers. pushPostPage turns a PostSetup into a dictionary, has the loader build the page from it
 * and hands the result to pushPage.
 */
#include "kit/pages/compete/VZCompetePageSupport.h"

#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

#include <cstdio>

namespace vz::compete
{

namespace
{
const VZFramedNavigationController* framedOf(const platform::ViewController& page)
{
    // The cast of a null pointer is null, so a page without a navigation controller and one in an
    // unframed controller end up the same.
    return dynamic_cast<const VZFramedNavigationController*>(page.navigationController());
}
} // namespace

VZUser* pageContextUser(const platform::ViewController& page)
{
    const auto* nav = framedOf(page);
    return nav ? nav->currentUser() : nullptr;
}

VZUser* pageComparisonUser(const platform::ViewController& page)
{
    const auto* nav = framedOf(page);
    return nav ? nav->comparisonUser() : nullptr;
}

std::optional<std::string> idOf(const VZUser* user)
{
    if (!user)
        return std::nullopt;
    return user->resourceId();
}

void pushPage(platform::ViewController& from, const platform::Ref<platform::ViewController>& page)
{
    // An empty page is dropped silently, which also covers pushPostPage when the loader returns
    // none.
    if (auto* nav = from.navigationController(); nav && page)
        nav->pushViewController(page, true);
}

void showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    platform::AlertView::alertWithTitle(title, message, nullptr, button, {})->show();
}

platform::Dictionary postParameters(const PostSetup& s)
{
    platform::Dictionary d;
    d.set("prepopulatedText", s.prepopulatedText);
    // Optional fields are set only when they hold a value, so an empty string stays distinct from
    // an absent key.
    if (s.originalMessage)
        d.set("originalMessage", *s.originalMessage);
    d.set("imageType", s.imageType);
    d.set("imageId", s.imageId);
    if (s.linkedUrl)
        d.set("linkedUrl", *s.linkedUrl);
    if (s.imageUrl)
        d.set("imageUrl", *s.imageUrl);
    if (s.defaultImage)
        d.set("defaultImage", *s.defaultImage);
    return d;
}

void pushPostPage(platform::ViewController& from, const PostSetup& setup)
{
    pushPage(from, VZControllerLoader::loadWithParamsDictionary("SendSocialNotification",
                                                                postParameters(setup), nullptr));
}

std::string fixed(double value, int decimals)
{
    char buf[64];
    // The result is cut at 63 characters; fixed(3.14159, 1) gives "3.1".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

} // namespace vz::compete
