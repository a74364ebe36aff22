#pragma once
// The game's fan club: a static list of what a fan can do for the game (make it a favourite, invite
// a friend, read the developer's announcements, subscribe to the newsletter, suggest a feature,
// see more games), each row opening a page by name or running one of the page's own steps.

#include "kit/pages/common/VZIconBadgeCell.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZTableSimpleControllers.h"

#include <functional>
#include <optional>
#include <string>

class VZGameProfilePageInfo;

// One row of the fan club: the page it opens by name, or the page's own step it runs.
class VZFanClubCell : public vz::pages::VZIconBadgeCell
{
public:
    std::optional<std::string> controllerName;
    std::function<void()> createControllerSelector;
};

class VZFanClubController : public VZTableStaticControllerHelper, public VZBannerProvider
{
public:
    std::optional<SectionList> buildTableSectionDescriptions() override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& path) override;
    void viewWillAppear(bool animated) override;

    bool isBannerAvailableNow() override { return false; }
    std::string bannerCellControllerName() override { return "GameDiscoveryImageHyperlink"; }

    void inviteFriends();
    void createSuggestionBrowser();
    void createDeveloperRecommendationsBrowser();

    // The game the page is about (the framed stack's game context unless set).
    void setPageContextGame(platform::Ref<VZGameProfilePageInfo> game) { m_game = std::move(game); }
    [[nodiscard]] VZGameProfilePageInfo* getPageContextGame() const;
    [[nodiscard]] bool registeredView() const { return m_registeredView; }
    [[nodiscard]] const std::vector<platform::Ref<VZFanClubCell>>& rows() const { return m_rows; }

private:
    void pushAnimated(const platform::Ref<platform::ViewController>& page);
    platform::Ref<VZGameProfilePageInfo> m_game;
    std::vector<platform::Ref<VZFanClubCell>> m_rows;
    bool m_registeredView = false;
};
