#pragma once
// The dashboard's games tab: the server's game discovery categories, from which the player browses
// categories of games, news items and linked images (the games list page's machinery), with a
// footer inviting to the service's web site; the category and news rows; the news page.

#include "kit/pages/dashboard/VZPlayedGameController.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/ui/VZWebViewController.h"

class VZGameDiscoveryController : public VZPlayedGameController
{
public:
    static constexpr const char* kFooterText = "More games at www.vadozidor.example";

    void doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                               const VZDelegate& onFailure) override;
    std::string getNoDataFoundMessage() override
    {
        return "No game categories were found. This is probably an error.";
    }
    bool allowEditing() override { return false; }
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;
    [[nodiscard]] platform::View* footerView() const { return m_footer.get(); }

private:
    void addFooter();
    platform::Ref<platform::View> m_footer;
};

class VZGameDiscoveryCategoryCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    [[nodiscard]] bool wantsToConfigureSelf() const override { return true; }
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    void layoutSubviews() override;

    platform::Ref<VZImageView> iconView;
    platform::Ref<platform::ImageView> iconFrame, disclosureView;
    platform::Ref<platform::View> textContentView, topDividerView, bottomDividerView;
    platform::Ref<platform::Label> nameLabel, subtextLabel, secondaryTextLabel;
};

class VZGameDiscoveryNewsItemCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    platform::Ref<platform::ImageView> iconFrame;
    platform::Ref<VZImageView> iconView;
    platform::Ref<platform::Label> titleLabel, subtitleLabel;
};

class VZGameDiscoveryNewsItemController : public VZWebViewController, public VZCustomLoader
{
public:
    void setNewsItem(platform::Ref<VZGameDiscoveryNewsItem> item) { m_newsItem = std::move(item); }
    [[nodiscard]] VZGameDiscoveryNewsItem* newsItem() const { return m_newsItem.get(); }
    // "newsItemId" names the item (the rows' pages are opened by name).
    void customLoader(const platform::Dictionary& params) override;
    std::string getAction() override;
    std::string getTitle() override { return "News"; }

private:
    platform::Ref<VZGameDiscoveryNewsItem> m_newsItem;
};
