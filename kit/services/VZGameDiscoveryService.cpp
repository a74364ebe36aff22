// The game discovery service and its resources: categories, image links and news items.

#include "kit/services/VZGameDiscoveryService.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidor.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZPictureDownload.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZRequestHandlesForModule.h"
#include "kit/services/VZServiceSupport.h"
#include "kit/services/VZUsersCredentialService.h"

#include "platform/graphics/PlatformImage.h"

// --- Discovery

void VZGameDiscoveryCategory::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryCategory;
    // The text is the field's name in the resource data and the member pointer is where its value
    // goes. The two are tied only here, so renaming a member is harmless while changing the text
    // breaks the match with the data.
    vz::bindField<T>(m, "icon_url", &T::iconUrl);
    vz::bindField<T>(m, "name", &T::name);
    vz::bindField<T>(m, "subtext", &T::subtext);
    vz::bindField<T>(m, "secondary_text", &T::secondaryText);
    vz::bindField<T>(m, "target_discovery_action_name", &T::targetDiscoveryActionName);
    vz::bindField<T>(m, "target_discovery_page_title", &T::targetDiscoveryPageTitle);
}

void VZGameDiscoveryImageHyperlink::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryImageHyperlink;
    // Goes through a setter instead of a direct binding, because the value arrives as text and is
    // stored as a number.
    m.addField("seconds_to_display", &T::setSecondsToDisplayFromString);
    vz::bindField<T>(m, "image_url", &T::imageUrl);
    vz::bindField<T>(m, "target_application_ipurchase_id", &T::targetApplicationIPurchaseId);
    vz::bindField<T>(m, "target_discovery_page_title", &T::targetDiscoveryPageTitle);
    vz::bindField<T>(m, "target_discovery_action_name", &T::targetDiscoveryActionName);
    vz::bindField<T>(m, "app_banner_placement", &T::appBannerPlacement);
}

void VZGameDiscoveryImageHyperlink::setSecondsToDisplayFromString(const std::string& v)
{
    // The text is parsed as a floating-point value, so parts of a second such as "2.5" can be
    // given.
    secondsToDisplay = platform::floatValue(v);
}

void VZGameDiscoveryNewsItem::describeFields(VZResourceDataMap& m)
{
    using T = VZGameDiscoveryNewsItem;
    vz::bindField<T>(m, "icon_url", &T::iconUrl);
    vz::bindField<T>(m, "title", &T::title);
    vz::bindField<T>(m, "subtitle", &T::subtitle);
}

void VZGameDiscoveryService::populateKnownResources(VZResourceNameMap& map)
{
    // Each resource name is registered with the record of its own class. A resource type added to
    // this service needs its own entry here as well as its describeFields.
    map.addResource(VZGameDiscoveryImageHyperlink::kResourceName,
                    VZGameDiscoveryImageHyperlink::resourceClassRecord());
    map.addResource(VZGameDiscoveryNewsItem::kResourceName, VZGameDiscoveryNewsItem::resourceClassRecord());
    map.addResource(VZGameDiscoveryCategory::kResourceName, VZGameDiscoveryCategory::resourceClassRecord());
    map.addResource(VZPlayedGame::kResourceName, VZPlayedGame::resourceClassRecord());
}

std::string VZGameDiscoveryService::orientationText()
{
    // Screen size is tested first, so a large screen gives "ipad" whichever way it is held.
    if (VadoZidor::isLargeScreen())
        return "ipad";
    const int o = VadoZidor::dashboardOrientation();
    // Only 3 and 4 give "landscape"; any other value, including one not expected, falls to
    // "portrait".
    return o == 3 || o == 4 ? "landscape" : "portrait";
}

platform::Ref<VZRequestHandle>
VZGameDiscoveryService::getDiscoveryPageNamed(const std::optional<std::string>& pageName, int page,
                                              const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    // The name may come from a server reply: one segment, escaped.
    if (pageName)
        return vz::call<VZGameDiscoveryService, vz::Api::discoveryCategory>(
            {*pageName}, onSuccess, onFailure, page, orientationText(),
            VadoZidor::clientApplicationId().value_or(""));
    // Without a name the request goes to the endpoint for all categories, which has no path
    // segment to fill. A name that is present but empty still takes the branch above. Both calls
    // pass the page, orientation and application id in the same order, and a missing id is sent as
    // empty text, so a change to these arguments belongs in both places.
    return vz::call<VZGameDiscoveryService, vz::Api::discoveryCategories>(
        {}, onSuccess, onFailure, page, orientationText(), VadoZidor::clientApplicationId().value_or(""));
}
