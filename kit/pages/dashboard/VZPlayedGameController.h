#pragma once
// The games lists: the games a player plays (all or favourites, the local player's own list
// editable), the games the local player's friends play, and a named discovery page of the
// service. On the discovery page "dedir_five" a shake of the device (or "Shuffle") loads a new
// selection. Rows are played-game cells: the game, how many friends have it, the gamer scores
// and favourite marks of the player and the compared player, and a cart for a game not owned.

#include "kit/kernel/VZDelegate.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/ui/VZTableCellHelper.h"
#include "kit/ui/VZTableSequenceControllerHelper.h"
#include "platform/input/Accelerometer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <array>
#include <optional>
#include <string>

class VZUser;
class VZResource;

// Sees a shake in the last ten readings of each axis: on one axis a reading above +1 g and one
// below -1 g (exactly 1 does not count). Axes are checked x, then y, then z.
class VZShakeDetector
{
public:
    static constexpr std::size_t kWindow = 10;
    // Adds a reading (newest first, the oldest falls out); true when the windows now hold a shake.
    bool addReading(float x, float y, float z);
    // Every window value back to 0.
    void clear();
    [[nodiscard]] const std::array<float, kWindow>& previousX() const { return m_x; }

private:
    std::array<float, kWindow> m_x{}, m_y{}, m_z{};
};

class VZPlayedGameController : public VZTableSequenceControllerHelper,
                               public VZBannerProvider,
                               public VZCustomLoader,
                               public platform::AccelerometerDelegate
{
public:
    static constexpr const char* kShufflePage = "dedir_five";
    static constexpr double kShakeRestDelay = 1.0;

    ~VZPlayedGameController() override;

    // 0 a player's games, 1 the local player's friends' games, 2 a discovery page.
    [[nodiscard]] int scope() const { return m_scope; }
    void setScope(int scope) { m_scope = scope; }
    [[nodiscard]] const std::string& targetDiscoveryPageName() const { return m_targetDiscoveryPageName; }
    // Also makes the page a discovery page.
    void setTargetDiscoveryPageName(const std::string& name);
    void customLoader(const platform::Dictionary& params) override;
    // The player whose games show (the framed navigation's current user unless set).
    void setContextUser(platform::Ref<VZUser> user) { m_contextUser = std::move(user); }
    [[nodiscard]] VZUser* getPageContextUser() const;
    [[nodiscard]] bool localUsersPage() const;
    [[nodiscard]] bool inFavoriteTab() const { return m_inFavoriteTab; }
    [[nodiscard]] bool reloadWhenShownNext() const { return m_reloadWhenShownNext; }
    [[nodiscard]] bool enableShake() const { return m_enableShake; }
    [[nodiscard]] VZResource* headerBannerResource() const { return m_headerBannerResource.get(); }

    // --- framework hooks ---
    platform::Ref<VZService> getService() override;
    bool usePlainTableSectionHeaders() override { return true; }
    std::optional<std::string> getTableHeaderControllerName() override;
    std::optional<std::string> getLeadingCellControllerNameForSection(std::size_t section) override;
    void onLeadingCellWasLoaded(platform::TableViewCell& cell, VZTableSectionDescription& section) override;
    std::string getNoDataFoundMessage() override;
    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override
    {
        doIndexActionWithPage(1, onSuccess, onFailure);
    }
    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void onBeforeResourcesProcessed(const platform::Ref<VZPaginatedSeries>& series) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& path) override;
    bool allowEditing() override { return localUsersPage(); }
    bool shouldConfirmResourceDeletion() override { return true; }
    std::string getResourceDeletePromptText(const platform::Ref<platform::Object>& resource) override;
    std::string getResourceDeleteCancelText() override { return "Cancel"; }
    std::string getResourceDeleteConfirmText() override { return "OK"; }
    void onResourceWasDeleted(const platform::Ref<platform::Object>& resource) override;
    void hideLoadingScreen() override;

    void onTableHeaderCreated(platform::Object& header) override;
    void onAllGamesSelected();
    void onFavoriteGamesSelected();
    // The right bar button: "Edit" (system item 2) or "Done" (item 0) while editing, or none.
    void showEditButton();
    void showDoneButton();
    void hideEditButton();
    void _toggleEditing();
    void _updateEditButtonState();

    // --- banner ---
    bool isBannerAvailableNow() override { return bool(m_headerBannerResource); }
    std::string bannerCellControllerName() override { return "GameDiscoveryImageHyperlink"; }
    platform::Ref<platform::Object> getBannerResource() override;
    void onBannerClicked() override;

    // --- shake to shuffle ---
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void accelerometer(platform::Accelerometer* accelerometer, platform::Acceleration* acceleration) override;
    void dedirFiveShuffle();
    void enableShakeAgain() { m_enableShake = true; }
    [[nodiscard]] const VZShakeDetector& shakeDetector() const { return m_shake; }

private:
    [[nodiscard]] bool isShufflePage() const { return m_targetDiscoveryPageName == kShufflePage; }
    void pushAnimated(const platform::Ref<platform::ViewController>& page);

    int m_scope = 0;
    std::string m_targetDiscoveryPageName;
    platform::Ref<VZResource> m_headerBannerResource;
    platform::Ref<VZUser> m_contextUser;
    bool m_inFavoriteTab = false;
    bool m_reloadWhenShownNext = false;
    double m_defaultUpdateInterval = 0.1;
    platform::AccelerometerDelegate* m_defaultDelegate = nullptr;
    bool m_ownsAccelerometer = false;
    bool m_enableShake = false;
    VZShakeDetector m_shake;
};

// A game's row.
class VZPlayedGameCell : public VZTableCellHelper
{
public:
    [[nodiscard]] bool hasConstantHeight() const override { return true; }
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] bool respondsToSetOwner() const override { return true; }
    void setOwner(platform::Object* owner) override { m_owner = owner; }

    [[nodiscard]] const std::string& clientApplicationId() const { return m_clientApplicationId; }
    [[nodiscard]] bool cartIsOn() const { return m_cart; }
    // The cart: the game's purchase page in the kit when the service knows the game, else its
    // store page outside the kit.
    void cartPressed();
    // The game's description page ("playedGameCell") on the owner's navigation controller.
    void showIPurchasePage();
    // The game's store address, opened by the platform.
    void showAppStorePage();

    platform::Ref<platform::Label> nameLabel, friendsWithAppLabel, firstGamerScoreLabel,
        secondGamerScoreLabel;
    platform::Ref<VZImageView> iconView, miniScreenshotOneView, miniScreenshotTwoView;
    platform::Ref<platform::View> firstStatView, secondStatView;
    platform::Ref<platform::Button> shoppingCartButton;
    platform::Ref<platform::ImageView> firstGamerScoreIcon, secondGamerScoreIcon, firstFavoritedIcon,
        secondFavoritedIcon, comparisonDividerIcon;

private:
    void build();
    platform::Object* m_owner = nullptr;
    std::string m_clientApplicationId;
    std::string m_appStoreUrl;
    bool m_cart = false;
};
