#pragma once
// The friends who play a game: a paged list of the players the given (or local) player follows
// who have the game, with their presence, the game they play or played last and their scores.

#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>

class VZWhosPlayingController : public VZTableSequenceControllerHelper, public VZCustomLoader
{
public:
    ~VZWhosPlayingController() override;

    std::string applicationName, applicationId, applicationIconUrl;
    // None: the local player.
    std::optional<std::string> userId;
    // "applicationName", "applicationId", "applicationIconUrl" (the game profile's data).
    void customLoader(const platform::Dictionary& params) override;

    platform::Ref<VZService> getService() override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override
    {
        doIndexActionWithPage(1, onSuccess, onFailure);
    }
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override
    {
        return "None of your friends have played this game.  Why don't you tell them about it?";
    }
    // With credentials the player could import friends from (the reply's metadata): the import
    // message naming them; else the framework's empty page.
    platform::Ref<platform::ViewController> getNoDataFoundViewController() override;
    bool usePlainTableSectionHeaders() override { return true; }
    // "WhosPlayingSectionHeaderView" with the section's title in its tag 1 label; none past the
    // last section.
    platform::Ref<platform::View> createPlainTableSectionHeader(std::size_t section) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& path) override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void friendPresenceDidChange(const platform::Notification&) { reloadDataFromServer(); }
    [[nodiscard]] bool observingPresence() const { return m_observing; }

private:
    bool m_observing = false;
};

class VZWhosPlayingCell : public VZTableCellHelper
{
public:
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    platform::Ref<VZImageView> profilePictureView;
    platform::Ref<platform::Label> nameLabel, lastPlayedGameLabel, gamerScoreLabel, appGamerScoreLabel,
        onlineLabel;
    platform::Ref<platform::ImageView> gamerScoreIconView; // the points mark beside gamerScoreLabel
};
