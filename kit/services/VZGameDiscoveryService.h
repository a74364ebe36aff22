/*
 * Requests server-defined pages one at a time and describes the objects found on them. Every
 * request declared here ends in getDiscoveryPageNamed; the shorter ones only fix the page name and
 * ask for page 1. Each resource type ties reply field names to its members in describeFields, and
 * populateKnownResources enters the types under their kResourceName. The answer goes to the
 * delegates passed in, while the returned handle stands for the request itself.
 */
#pragma once
// Discovery pages chosen by the server for the dashboard's games tab: categories leading to
// further pages, banner images, news items and games.

#include "kit/core/VZResource.h"
#include "kit/core/VZService.h"
#include "kit/services/VZResourceDeclaration.h"
#include "kit/services/VZServiceSingleton.h"

#include <optional>
#include <string>

class VZGameDiscoveryCategory
    : public vz::ResourceDeclaration<VZGameDiscoveryCategory, "VZGameDiscoveryCategory">
{
public:
    static constexpr const char* kResourceName = "game_discovery_category";
    static void describeFields(VZResourceDataMap& m);
    // Plain strings, so a field that the reply leaves out and one that it sends empty look the
    // same afterwards.
    std::string iconUrl, name, subtext, secondaryText, targetDiscoveryActionName, targetDiscoveryPageTitle;
};

class VZGameDiscoveryImageHyperlink
    : public vz::ResourceDeclaration<VZGameDiscoveryImageHyperlink, "VZGameDiscoveryImageHyperlink">
{
public:
    static constexpr const char* kResourceName = "game_discovery_image_hyperlink";
    static void describeFields(VZResourceDataMap& m);
    float secondsToDisplay = 0;
    void setSecondsToDisplayFromString(const std::string& v);
    std::string imageUrl, targetApplicationIPurchaseId, targetDiscoveryPageTitle, targetDiscoveryActionName,
        appBannerPlacement;
    // The two link tests are independent: both are true when the reply fills both targets, and
    // both are false for a banner that leads nowhere. A caller has to decide which one to ask
    // first.
    [[nodiscard]] bool isIPurchaseLink() const { return !targetApplicationIPurchaseId.empty(); }
    [[nodiscard]] bool isCategoryLink() const { return !targetDiscoveryActionName.empty(); }
};

class VZGameDiscoveryNewsItem
    : public vz::ResourceDeclaration<VZGameDiscoveryNewsItem, "VZGameDiscoveryNewsItem">
{
public:
    static constexpr const char* kResourceName = "game_discovery_news_item";
    static void describeFields(VZResourceDataMap& m);
    std::string iconUrl, title, subtitle;
};

class VZGameDiscoveryService : public VZService, public vz::ServiceSingleton<VZGameDiscoveryService>
{
public:
    // "game_discovery_categories/<name>.xml", or "game_discovery_categories" for no name; sent
    // also without the player's approval.
    static platform::Ref<VZRequestHandle> getDiscoveryPageNamed(const std::optional<std::string>& pageName,
                                                                int page, const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure);
    // The index is asked for with nullopt and not with an empty string, because an empty string
    // still counts as a name and would select the named-page request.
    static platform::Ref<VZRequestHandle> getGameDiscoveryCategories(const VZDelegate& onSuccess,
                                                                     const VZDelegate& onFailure)
    {
        return getDiscoveryPageNamed(std::nullopt, 1, onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getIndexOnSuccess(const VZDelegate& onSuccess,
                                                            const VZDelegate& onFailure)
    {
        return getGameDiscoveryCategories(onSuccess, onFailure);
    }
    static platform::Ref<VZRequestHandle> getNowPlayingFeaturedPlacement(const VZDelegate& onSuccess,
                                                                         const VZDelegate& onFailure)
    {
        return getDiscoveryPageNamed(std::string("now_playing_featured_placement"), 1, onSuccess, onFailure);
    }
    // "ipad" on a large screen, else "landscape" or "portrait" by the dashboard's orientation.
    [[nodiscard]] static std::string orientationText();

    void populateKnownResources(VZResourceNameMap& map) override;
};
