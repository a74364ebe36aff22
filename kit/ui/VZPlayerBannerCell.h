#pragma once
// The player banner shown above a player's profile pages: their picture in a photo frame, name,
// gamer score with its icon, and what they play now or played last ("ONLINE" for another player
// who is online). And one side of a profile comparison.
//
// The banner cell base (a provider told of taps, and a resource handed over by changeResource)
// is the part the framed navigation uses; its pages build on it.

#include "kit/kernel/VZSmartObject.h"
#include "kit/ui/VZImageView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class VZBannerProvider
{
public:
    virtual ~VZBannerProvider() = default;
    virtual void onBannerClicked() {}
    // Optional: false means the provider does not answer it.
    virtual bool bannerProfilePictureTouched() { return false; }
    // What a framed page's banner shows: whether it has one now, the cell's name for the
    // controller loader and the resource handed to the cell.
    [[nodiscard]] virtual bool isBannerAvailableNow() { return false; }
    [[nodiscard]] virtual std::string bannerCellControllerName() { return {}; }
    [[nodiscard]] virtual platform::Ref<platform::Object> getBannerResource() { return {}; }
};

// A kit table cell, so that a list can show one as a row; as a banner it is handed the page's
// resource by changeResource and told by viewDidAppear/viewDidDisappear when the banner strip
// shows it or stops.
class VZBannerCell : public VZTableCellHelper
{
public:
    [[nodiscard]] VZBannerProvider* bannerProvider() const { return m_provider; }
    // Not retained.
    void setBannerProvider(VZBannerProvider* provider) { m_provider = provider; }
    // A touch ending on the cell tells the provider.
    void touchesBegan(const platform::TouchSet&, platform::Event*) override {}
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    // A banner made from its frame alone (not as a row) has no content view to lay out.
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "VZBannerCell"; }

private:
    VZBannerProvider* m_provider = nullptr;
};

class VZPlayerBannerCell : public VZBannerCell
{
public:
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;
    [[nodiscard]] const platform::Ref<platform::Object>& user() const { return m_user; }
    void profilePictureTouched();
    // Also removes the picture frame, which lives two levels up.
    void removeFromSuperview() override;
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "VZPlayerBannerCell"; }

    [[nodiscard]] platform::ImageView* bgView() const { return m_bgView.get(); }
    [[nodiscard]] platform::ImageView* separatorView() const { return m_separatorView.get(); }
    [[nodiscard]] platform::ImageView* dedirPtsView() const { return m_dedirPtsView.get(); }
    [[nodiscard]] VZImageView* profileView() const { return m_profileView.get(); }
    [[nodiscard]] platform::ImageView* frameView() const { return m_frameView.get(); }
    [[nodiscard]] platform::Label* dedirPtsLabel() const { return m_dedirPtsLabel.get(); }
    [[nodiscard]] platform::Label* playerNameLabel() const { return m_playerNameLabel.get(); }
    [[nodiscard]] platform::Label* onlineStatusLabel() const { return m_onlineStatusLabel.get(); }
    [[nodiscard]] platform::Label* nowPlayingLabel() const { return m_nowPlayingLabel.get(); }

private:
    void removePieces();
    VZPointer<platform::ImageView> m_bgView, m_separatorView, m_dedirPtsView;
    VZPointer<VZImageView> m_profileView;
    VZPointer<platform::ImageView> m_frameView;
    VZPointer<platform::Label> m_dedirPtsLabel, m_playerNameLabel, m_onlineStatusLabel, m_nowPlayingLabel;
    platform::Ref<platform::Object> m_user;
};

class VZProfileComparisonUser : public platform::View
{
public:
    // The outlets of its interface file.
    void setScore(VZPointer<platform::Label> score) { m_score = std::move(score); }
    void setAvatar(VZPointer<VZImageView> avatar) { m_avatar = std::move(avatar); }
    void setUser(const platform::Ref<platform::Object>& user);
    [[nodiscard]] const platform::Ref<platform::Object>& user() const { return m_user; }
    // In landscape mode the avatar turns by a quarter.
    void awakeFromNib();
    [[nodiscard]] const char* className() const override { return "VZProfileComparisonUser"; }

private:
    platform::Ref<platform::Object> m_user;
    VZPointer<platform::Label> m_score;
    VZPointer<VZImageView> m_avatar;
};
