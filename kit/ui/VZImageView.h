#pragma once
// The control that shows a picture which may come from the network: a default image at once,
// then the kit image cache's picture or a download (cross-faded in at 1/30 s steps), clipped to
// a rounded rectangle, with an optional photo frame, social-network badge and a wait indicator.
// A single tap sends touch-up-inside.

#include "kit/kernel/VZDelegate.h"
#include "kit/kernel/VZHttpService.h"
#include "kit/kernel/VZImageViewHttpServiceObserver.h"
#include "kit/kernel/VZSmartObject.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

#include <cstdint>
#include <functional>
#include <string>

class VZImageView : public platform::Control, public VZCallbackable
{
public:
    // Sides a downloaded picture may have (profile pictures and banners are far smaller).
    static constexpr std::uint32_t kMaxDownloadedImageSide = 2048;

    // The clipping path: adds a closed path to the context (in the view's own coordinates).
    using ClipPath = std::function<void(platform::GraphicsContext&)>;

    VZImageView();
    ~VZImageView() override;
    // Made in code: no indicator, no cross-fade, no scaling.
    static VZPointer<VZImageView> imageViewWithFrame(platform::Rect frame);
    // Made from an interface file: indicator on, a 0.25 s cross-fade, scaling on.
    [[nodiscard]] bool initWithCoder(platform::Rect frame);

    bool canReceiveCallbacksNow() override { return true; }

    void setImageUrl(const std::string& url) { setImageUrl(url, false); }
    void setImageUrl(const std::string& url, bool crossFading);
    void setImage(VZPointer<platform::PlatformImage> image);
    void setDefaultImage(VZPointer<platform::PlatformImage> image);
    // The user's picture: their own default image, the badge when they use the social network's
    // picture, then their picture's URL. Nothing (or an object that is not a player): the
    // other-player default and no URL.
    void useProfilePictureFromUser(const platform::Object* user);
    void useLocalPlayerProfilePictureDefault();
    void useOtherPlayerProfilePictureDefault();
    void useGameCenterProfilePicture();
    void setUseFacebookOverlay(bool on);
    void setUnframed(bool on);
    void setUseSharpCorners(bool on);
    // An empty path rebuilds the default one.
    void setCustomClippingPath(ClipPath path);
    void setImageDownloadFinishedDelegate(VZDelegate delegate) { m_delegate = std::move(delegate); }
    void showLoadingIndicator();

    [[nodiscard]] const VZPointer<platform::PlatformImage>& image() const { return m_image; }
    [[nodiscard]] const VZPointer<platform::PlatformImage>& defaultImage() const { return m_defaultImage; }
    [[nodiscard]] const VZPointer<platform::PlatformImage>& imageFadingIn() const { return m_imageFadingIn; }
    [[nodiscard]] float fadingImageAlpha() const { return m_fadingImageAlpha; }
    [[nodiscard]] const std::string& imageUrl() const { return m_imageUrl; }
    [[nodiscard]] bool shouldScaleImageToFillRect() const { return m_scaleToFill; }
    void setShouldScaleImageToFillRect(bool on);
    [[nodiscard]] bool shouldShowLoadingIndicator() const { return m_showLoadingIndicator; }
    void setShouldShowLoadingIndicator(bool on) { m_showLoadingIndicator = on; }
    [[nodiscard]] float crossFadeDuration() const { return m_crossFadeDuration; }
    void setCrossFadeDuration(float seconds) { m_crossFadeDuration = seconds > 0 ? seconds : 0; }
    [[nodiscard]] bool unframed() const { return m_unframed; }
    [[nodiscard]] bool useSharpCorners() const { return m_useSharpCorners; }
    [[nodiscard]] bool useFacebookOverlay() const { return m_useFacebookOverlay; }
    [[nodiscard]] bool hasClippingPath() const { return bool(m_borderPath); }
    [[nodiscard]] platform::ImageView* imageFrame() const { return m_imageFrame.get(); }
    [[nodiscard]] platform::ImageView* facebookOverlay() const { return m_facebookOverlay.get(); }
    [[nodiscard]] platform::ActivityIndicatorView* loadingView() const { return m_loadingView.get(); }
    [[nodiscard]] VZHttpService* httpService() const { return m_httpService.get(); }

    void setFrame(platform::Rect frame) override;
    void setHidden(bool hidden) override;
    // No tracking: a single tap (tap count 1 when the touch ends) sends touch-up-inside.
    void touchesBegan(const platform::TouchSet&, platform::Event*) override {}
    void touchesMoved(const platform::TouchSet&, platform::Event*) override {}
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "VZImageView"; }

private:
    void imageDownloaded(VZHttpRequest* request);
    void imageDownloadFailed();
    void destroyHttpService();
    void fadeToNewImage(VZPointer<platform::PlatformImage> image);
    void tickFading(platform::Timer& timer);
    void resetView(VZPointer<platform::PlatformImage> image);
    void show(VZPointer<platform::PlatformImage> image, bool crossFading);
    void addImageFrame();
    void removeImageFrame();
    void updateImageFrame();
    void addFacebookOverlay();
    void removeFacebookOverlay();
    void applyFacebookOverlaySetting();
    void recreateBorderPath();
    void stopLoadingIndicator();
    void drawImage(platform::GraphicsContext& ctx, const platform::PlatformImage& image, float alpha);

    VZPointer<platform::PlatformImage> m_defaultImage;
    std::string m_imageUrl;
    VZPointer<platform::PlatformImage> m_image;
    bool m_scaleToFill = false;
    bool m_showLoadingIndicator = false;
    float m_crossFadeDuration = 0;
    VZPointer<platform::PlatformImage> m_imageFadingIn;
    float m_fadingImageAlpha = 0;
    platform::Ref<platform::Timer> m_fadingTimer;
    VZPointer<platform::ActivityIndicatorView> m_loadingView;
    VZPointer<VZHttpService> m_httpService;
    VZPointer<VZImageViewHttpServiceObserver> m_httpServiceObserver;
    ClipPath m_borderPath;
    bool m_useSharpCorners = false;
    bool m_usingCustomBorderPath = false;
    VZDelegate m_delegate;
    bool m_useFacebookOverlay = false;
    VZPointer<platform::ImageView> m_facebookOverlay;
    std::string m_imageFrameFileName;
    bool m_unframed = false;
    VZPointer<platform::ImageView> m_imageFrame;
};
