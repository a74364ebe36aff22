#include "kit/services/VZSocialNotificationService.h"

#include "kit/core/VadoZidor.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/services/VZFieldBinding.h"
#include "kit/services/VZServiceSupport.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"

#include <algorithm>

#ifndef BD_PUSH_ENVIRONMENT
#define BD_PUSH_ENVIRONMENT "sandbox"
#endif

bool VZSocialNotification::initWithText(const std::string& t, const std::optional<std::string>& type,
                                        const std::optional<std::string>& identifier,
                                        const std::optional<std::string>& linkedUrl)
{
    text = t;
    imageType = type;
    imageIdentifier = identifier;
    url = linkedUrl && !linkedUrl->empty() ? linkedUrl : std::nullopt;
    imageUrl = std::nullopt;
    sendToNetworks.clear();
    return true;
}

bool VZSocialNotification::initWithTextImageNamed(const std::string& t, const std::string& imageName,
                                                  const std::optional<std::string>& linkedUrl)
{
    return initWithText(t, std::string(kNotificationImages), imageName, linkedUrl);
}

void VZSocialNotification::addSendToNetwork(int network)
{
    if (std::find(sendToNetworks.begin(), sendToNetworks.end(), network) == sendToNetworks.end())
        sendToNetworks.push_back(network);
}

void VZImageUrl::describeFields(VZResourceDataMap& m)
{
    vz::bindField<VZImageUrl>(m, "url", &VZImageUrl::url);
}

void VZTicker::describeFields(VZResourceDataMap& m)
{
    vz::bindField<VZTicker>(m, "message", &VZTicker::message);
    vz::bindField<VZTicker>(m, "date", &VZTicker::date);
}

// --- Services

void VZSocialNotificationService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZImageUrl::kResourceName, VZImageUrl::resourceClassRecord());
}

platform::Ref<VZRequestHandle>
VZSocialNotificationService::sendSocialNotification(const VZSocialNotification& n,
                                                    const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    auto self = sharedInstance();
    if (!self)
        return vz::refuse(onFailure);
    VZHttpNestedQueryStringWriter w;
    w.io("msg", n.text);
    w.io("image_type", n.imageType.value_or(""));
    for (int network : n.sendToNetworks)
    {
        if (network == 0)
            w.io("networks[]", std::string("Snclient"));
        else if (network == 1)
            w.io("networks[]", std::string("Twitter"));
    }
    if (n.imageType == std::string(VZSocialNotification::kNotificationImages))
        w.io("image_name", n.imageIdentifier.value_or(""));
    else
        w.io("image_id", n.imageIdentifier.value_or(""));
    w.io("url", n.url.value_or(""));
    return self->postAction("notifications.xml", &w, onSuccess, onFailure, 1,
                            VZNotificationData::dataWithText("Published Game Event: " + n.text, 7, 1));
}

platform::Ref<VZRequestHandle> VZSocialNotificationService::getImageUrlForNotificationImageNamed(
    const std::string& name, const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    return vz::call<VZSocialNotificationService, vz::Api::notificationImage>(
        {VadoZidor::clientApplicationId().value_or("")}, onSuccess, onFailure, name);
}

void VZTickerService::populateKnownResources(VZResourceNameMap& map)
{
    map.addResource(VZTicker::kResourceName, VZTicker::resourceClassRecord());
}

platform::Ref<VZRequestHandle> VZTickerService::getPage(int page, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    return vz::call<VZTickerService, vz::Api::tickers>({}, onSuccess, onFailure, page);
}

const char* VZPushNotificationService::pushEnvironment()
{
    return BD_PUSH_ENVIRONMENT;
}

std::string VZPushNotificationService::deviceTokenText(const platform::Data& token)
{
    std::string described = platform::describeData(token);
    described.erase(
        std::remove_if(described.begin(), described.end(), [](char c) { return c == '<' || c == '>'; }),
        described.end());
    return platform::addingPercentEscapes(described).value_or(std::string());
}

platform::Ref<VZRequestHandle>
VZPushNotificationService::setDeviceToken(const std::optional<platform::Data>& token,
                                          const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    if (!token)
        return vz::refuse(onFailure);
    return vz::call<VZPushNotificationService, vz::Api::pushDeviceToken>(
        {}, onSuccess, onFailure, std::string(pushEnvironment()),
        platform::Device::currentDevice()->uniqueIdentifier(), deviceTokenText(*token));
}
