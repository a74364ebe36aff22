#pragma once
// Three outward channels: a game event posted to the player's linked social networks, the
// dashboard ticker's pages of short messages, and the registration of the device's push token.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <vector>

// The message to post: a plain object, not a resource. Networks: 0 the first social network,
// 1 the second (sent as "Snclient" and "Twitter").
class VZSocialNotification : public platform::Object
{
public:
    static constexpr const char* kNotificationImages = "notification_images";

    [[nodiscard]] bool initWithText(const std::string& text, const std::optional<std::string>& imageType,
                                    const std::optional<std::string>& imageIdentifier,
                                    const std::optional<std::string>& linkedUrl);
    [[nodiscard]] bool initWithText(const std::string& text)
    {
        return initWithText(text, std::nullopt, std::nullopt, std::nullopt);
    }
    // The image by name among the game's notification images; an empty link is none.
    [[nodiscard]] bool initWithTextImageNamed(const std::string& text, const std::string& imageName,
                                              const std::optional<std::string>& linkedUrl = std::nullopt);

    void addSendToNetwork(int network);
    void clearSendToNetworks() { sendToNetworks.clear(); }

    std::string text;
    std::optional<std::string> imageType, imageIdentifier, imageUrl, url;
    std::vector<int> sendToNetworks;
};

class VZImageUrl : public vz::ResourceDeclaration<VZImageUrl, "VZImageUrl">
{
public:
    static constexpr const char* kResourceName = "image_url";
    static void describeFields(VZResourceDataMap& m);
    std::string url;
};

class VZTicker : public vz::ResourceDeclaration<VZTicker, "VZTicker">
{
public:
    static constexpr const char* kResourceName = "ticker";
    static constexpr const char* kDiscoveredNotification = "vadozidor_ticker_discovered";
    static void describeFields(VZResourceDataMap& m);
    std::string message, date;
};

class VZSocialNotificationService : public VZService, public vz::ServiceSingleton<VZSocialNotificationService>
{
public:
    // The notice "Published Game Event: <text>" (category 7, type 1) shows while it is sent.
    static platform::Ref<VZRequestHandle> sendSocialNotification(const VZSocialNotification& notification,
                                                                 const VZDelegate& onSuccess,
                                                                 const VZDelegate& onFailure);
    static platform::Ref<VZRequestHandle> getImageUrlForNotificationImageNamed(const std::string& name,
                                                                               const VZDelegate& onSuccess,
                                                                               const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZTickerService : public VZService, public vz::ServiceSingleton<VZTickerService>
{
public:
    static platform::Ref<VZRequestHandle> getPage(int page, const VZDelegate& onSuccess,
                                                  const VZDelegate& onFailure);
    void populateKnownResources(VZResourceNameMap& map) override;
};

class VZPushNotificationService : public VZService, public vz::ServiceSingleton<VZPushNotificationService>
{
public:
    // The push environment this build registers tokens for ("sandbox" or "production"), set by the
    // build configuration.
    [[nodiscard]] static const char* pushEnvironment();
    // The token as the server reads it: the data's description without "<" and ">", escaped.
    [[nodiscard]] static std::string deviceTokenText(const platform::Data& token);
    // No token: the failure hears it at once and nothing is sent.
    static platform::Ref<VZRequestHandle> setDeviceToken(const std::optional<platform::Data>& token,
                                                         const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure);
};
