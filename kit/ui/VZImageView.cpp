/*
 * Draws a picture clipped to a border path, with optional frame, badge and loading spinner as
 * subviews, and fills it from a ready image, the image cache or a download. Each new picture ends
 * in resetView(), either directly or after a timer-driven cross-fade that holds it in
 * m_imageFadingIn until its alpha reaches 1. At most one request and one fade are kept at a time,
 * and starting another cancels the previous one. The subviews depend on the current image, the
 * default image and the flags, so they are rebuilt whenever one of these changes.
 */
#include "kit/ui/VZImageView.h"

#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZImageDimensions.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>

using namespace platform;

VZImageView::VZImageView()
{
    setBackgroundColor({});
    setOpaque(false);
}

VZImageView::~VZImageView()
{
    // The request's observer and the timer's callback both point back at this view, so both are
    // stopped before it goes away.
    destroyHttpService();
    if (m_fadingTimer)
        m_fadingTimer->invalidate();
}

VZPointer<VZImageView> VZImageView::imageViewWithFrame(Rect frame)
{
    auto v = make<VZImageView>();
    if (!v->initWithFrame(frame))
        return {};
    v->recreateBorderPath();
    return v;
}

bool VZImageView::initWithCoder(Rect frame)
{
    if (!initWithFrame(frame))
        return false;
    m_showLoadingIndicator = true;
    m_crossFadeDuration = 0.25f;
    m_scaleToFill = true;
    recreateBorderPath();
    return true;
}

void VZImageView::setShouldScaleImageToFillRect(bool on)
{
    m_scaleToFill = on;
    setNeedsDisplay();
}

void VZImageView::show(VZPointer<PlatformImage> image, bool crossFading)
{
    if (crossFading)
        fadeToNewImage(std::move(image));
    else
        resetView(std::move(image));
}

// Shows the cached picture if there is one, otherwise the default image or the spinner while a
// download runs. The delegate is invoked on a cache hit and when a download ends either way, but
// not for an empty URL.
void VZImageView::setImageUrl(const std::string& url, bool crossFading)
{
    m_imageUrl = url;
    VZPointer<PlatformImage> cached;
    if (auto cache = VZImageCache::sharedInstance(); cache && !url.empty())
        cached = cache->fetch(url);
    destroyHttpService();

    // On a cache miss this passes null, so without cross-fading the old picture is gone at once
    // instead of standing in for the new URL. It must come before showLoadingIndicator(), because
    // resetView() removes the spinner.
    show(cached, crossFading);
    setNeedsDisplay();

    if (url.empty())
    {
        if (m_defaultImage)
            show(m_defaultImage, crossFading);
        return;
    }
    if (cached)
    {
        m_delegate.invoke(nullptr);
        return;
    }
    if (m_defaultImage)
        show(m_defaultImage, crossFading);
    else
        showLoadingIndicator();

    VZPointer<VZHttpService> service;
    // Absolute addresses ("http", which also matches "https", or "www") use a plain service;
    // anything else, such as "/pics/1.png", goes through the provider's.
    if (url.rfind("http", 0) == 0 || url.rfind("www", 0) == 0)
        service = make<VZHttpService>("", false);
    else
        service = vz::ui::createProviderHttpService();
    m_httpServiceObserver = make<VZImageViewHttpServiceObserver>(
        VZDelegate(this, &VZImageView::imageDownloaded), VZDelegate(this, &VZImageView::imageDownloadFailed));
    m_httpService = service;
    if (!service || !service->startRequest(url, "GET", std::nullopt, m_httpServiceObserver))
    {
        // No way to fetch it: as a failed download.
        m_httpService = {};
        imageDownloadFailed();
    }
}

void VZImageView::imageDownloaded(VZHttpRequest* request)
{
    // A missing request and undecodable data both give null here and end as a failed download.
    VZPointer<PlatformImage> image =
        request ? vz::decodeDownloadedImage(request->data(), kMaxDownloadedImageSide) : nullptr;
    if (!image)
    {
        imageDownloadFailed();
        return;
    }
    // m_imageUrl still names this download, since both methods that change it also drop the
    // running request.
    if (auto cache = VZImageCache::sharedInstance())
        cache->store(image, m_imageUrl);
    fadeToNewImage(image);
    setNeedsDisplay();
    m_delegate.invoke(nullptr);
    m_httpServiceObserver = {};
    m_httpService = {};
}

void VZImageView::imageDownloadFailed()
{
    fadeToNewImage(m_defaultImage);
    setNeedsDisplay();
    m_delegate.invoke(nullptr);
    m_httpServiceObserver = {};
    m_httpService = {};
}

void VZImageView::destroyHttpService()
{
    if (m_httpService)
        m_httpService->cancelAllRequests();
    m_httpService = {};
    m_httpServiceObserver = {};
}

void VZImageView::setImage(VZPointer<PlatformImage> image)
{
    // Forgetting the URL and cancelling its request keeps an earlier download from replacing the
    // image set here.
    m_imageUrl.clear();
    destroyHttpService();
    resetView(image ? image : m_defaultImage);
    setNeedsDisplay();
}

// Also replaces the picture now showing, but leaves a running request alone. Call it before
// setImageUrl(), as useProfilePictureFromUser() does, or it will cover the picture just loaded.
void VZImageView::setDefaultImage(VZPointer<PlatformImage> image)
{
    m_defaultImage = image;
    resetView(image);
    setNeedsDisplay();
}

void VZImageView::useProfilePictureFromUser(const Object* user)
{
    const auto* facts = dynamic_cast<const VZUser*>(user);
    if (!facts)
    {
        setDefaultImage(VZImageLoader::loadImage("VZProfileIconDefault.png"));
        setImageUrl("");
        return;
    }
    // Cleared first because setDefaultImage() rebuilds the frame from this name; a frame set by
    // useGameCenterProfilePicture() would otherwise stay.
    m_imageFrameFileName.clear();
    setDefaultImage(VZImageLoader::loadImage(facts->isLocalUser() ? "VZProfileIconDefaultSelf.png"
                                                                  : "VZProfileIconDefault.png"));
    setUseFacebookOverlay(facts->usesFacebookProfilePicture());
    setImageUrl(facts->profilePictureUrl());
}

void VZImageView::useLocalPlayerProfilePictureDefault()
{
    setDefaultImage(VZImageLoader::loadImage("VZProfileIconDefaultSelf.png"));
}

void VZImageView::useOtherPlayerProfilePictureDefault()
{
    setDefaultImage(VZImageLoader::loadImage("VZProfileIconDefault.png"));
}

void VZImageView::useGameCenterProfilePicture()
{
    m_imageFrameFileName = "VZGameCenterProfileFrame.png";
    removeImageFrame();
    addImageFrame();
    setDefaultImage(VZImageLoader::loadImage("VZProfileIconDefault.png"));
}

// m_image stays in place under the incoming picture until the last tick. A null image is allowed:
// the old picture then stays fully visible and vanishes when the fade ends.
void VZImageView::fadeToNewImage(VZPointer<PlatformImage> image)
{
    m_imageFadingIn = std::move(image);
    m_fadingImageAlpha = 0;
    if (m_fadingTimer)
        m_fadingTimer->invalidate();
    m_fadingTimer = Timer::timer(1.0 / 30, true, [this](Timer& t) { tickFading(t); });
    // The common modes keep the fade running while the user scrolls.
    RunLoop::main().addTimer(m_fadingTimer, kRunLoopCommonModes);
    applyFacebookOverlaySetting();
}

void VZImageView::tickFading(Timer& timer)
{
    if (&timer != m_fadingTimer.get())
    {
        // A late tick of an older fade.
        timer.invalidate();
        return;
    }
    // With a duration of 0.25 each tick adds about 0.133, so the eighth tick passes 1 and ends the
    // fade. A zero duration ends it on the first tick.
    m_fadingImageAlpha += m_crossFadeDuration > 0 ? float((1.0 / 30) / m_crossFadeDuration) : 1.f;
    if (m_fadingImageAlpha < 1)
    {
        setNeedsDisplay();
        return;
    }
    // resetView() drops m_fadingTimer, so this reference keeps the timer alive until its own
    // callback is done.
    Ref<Timer> keep = m_fadingTimer;
    m_fadingImageAlpha = 0;
    resetView(m_imageFadingIn);
    setNeedsDisplay();
    keep->invalidate();
}

// Makes the image current and ends any fade. It does not request a redraw; callers do that
// themselves.
void VZImageView::resetView(VZPointer<PlatformImage> image)
{
    removeFacebookOverlay();
    removeImageFrame();
    stopLoadingIndicator();
    // Set before the badge and frame are added, as both depend on it. The default image gets no
    // badge.
    m_image = std::move(image);
    if (m_useFacebookOverlay && m_image && m_image != m_defaultImage)
        addFacebookOverlay();
    addImageFrame();
    m_imageFadingIn = {};
    m_fadingImageAlpha = 0;
    if (m_fadingTimer)
        m_fadingTimer->invalidate();
    m_fadingTimer = {};
}

void VZImageView::stopLoadingIndicator()
{
    if (!m_loadingView)
        return;
    m_loadingView->stopAnimating();
    m_loadingView->removeFromSuperview();
    m_loadingView = {};
}

void VZImageView::showLoadingIndicator()
{
    if (!m_showLoadingIndicator)
        return;
    stopLoadingIndicator();
    m_loadingView = ActivityIndicatorView::indicatorWithStyle(ActivityIndicatorViewStyle::Gray);
    m_loadingView->setHidesWhenStopped(true);
    Size s = m_loadingView->frame().size;
    Rect b = bounds();
    m_loadingView->setFrame(
        {(b.size.width - s.width) * 0.5f, (b.size.height - s.height) * 0.5f, s.width, s.height});
    m_loadingView->startAnimating();
    addSubview(m_loadingView.get());
}

void VZImageView::removeImageFrame()
{
    if (m_imageFrame)
        m_imageFrame->removeFromSuperview();
    m_imageFrame = {};
}

void VZImageView::addImageFrame()
{
    removeImageFrame();
    if (!m_image || m_useSharpCorners || m_unframed)
        return;
    std::string name = m_imageFrameFileName.empty() ? "VZProfilePhotoFrame.png" : m_imageFrameFileName;
    m_imageFrame = ImageView::imageViewWithImage(VZImageLoader::loadImage(name));
    m_imageFrame->setContentMode(ContentMode::ScaleToFill);
    updateImageFrame();
    addSubview(m_imageFrame.get());
    bringSubviewToFront(m_imageFrame.get());
}

void VZImageView::updateImageFrame()
{
    if (!m_imageFrame)
        return;
    Size s = bounds().size;
    // The frame picture overhangs the view: at 50 x 50 it is 62 x 64, reaching 7 past the left
    // edge, 5 past the top and right, and 9 past the bottom.
    m_imageFrame->setFrame({-7, -5, s.width + 12, s.height + 14});
}

void VZImageView::removeFacebookOverlay()
{
    if (m_facebookOverlay)
        m_facebookOverlay->removeFromSuperview();
    m_facebookOverlay = {};
}

void VZImageView::addFacebookOverlay()
{
    removeFacebookOverlay();
    Size s = bounds().size;
    // Views with a side under 36 go without the badge; larger ones have it 1 point in from the
    // bottom right corner.
    if (s.width < 36 || s.height < 36)
        return;
    auto icon = VZImageLoader::loadImage("VZProfilePictureFacebookIcon.png");
    if (!icon)
        return;
    m_facebookOverlay = ImageView::imageViewWithImage(icon);
    Size i = icon->size();
    m_facebookOverlay->setFrame({s.width - i.width - 1, s.height - i.height - 1, i.width, i.height});
    addSubview(m_facebookOverlay.get());
}

void VZImageView::applyFacebookOverlaySetting()
{
    removeFacebookOverlay();
    // A fade that starts from the default image shows the badge straight away; resetView() decides
    // again when the fade ends.
    if (m_useFacebookOverlay && m_image && (m_image != m_defaultImage || m_imageFadingIn))
        addFacebookOverlay();
}

void VZImageView::setUseFacebookOverlay(bool on)
{
    removeFacebookOverlay();
    m_useFacebookOverlay = on;
    applyFacebookOverlaySetting();
}

void VZImageView::setUnframed(bool on)
{
    if (on == m_unframed)
        return;
    m_unframed = on;
    removeImageFrame();
    addImageFrame();
}

void VZImageView::setUseSharpCorners(bool on)
{
    m_useSharpCorners = on;
    recreateBorderPath();
    removeImageFrame();
    addImageFrame();
    setNeedsDisplay();
}

// A custom path stays through resizes and corner changes, and is not rescaled to new bounds. An
// empty one brings back the built-in shape.
void VZImageView::setCustomClippingPath(ClipPath path)
{
    m_usingCustomBorderPath = bool(path);
    m_borderPath = std::move(path);
    if (!m_usingCustomBorderPath)
        recreateBorderPath();
    setNeedsDisplay();
}

void VZImageView::recreateBorderPath()
{
    if (m_usingCustomBorderPath)
        return;
    m_borderPath = {};
    // With no path, drawImage() does not clip, which leaves the corners square.
    if (m_useSharpCorners)
        return;
    Size s = bounds().size;
    // The size is captured by value, so setFrame() has to build the path again. Starting halfway
    // up the left edge gives all four corners, of radius 5, a straight run on both sides.
    m_borderPath = [s](GraphicsContext& ctx)
    {
        float w = s.width, h = s.height;
        ctx.beginPath();
        ctx.moveToPoint(0, h / 2);
        ctx.addArcToPoint(0, 0, w / 2, 0, 5);
        ctx.addArcToPoint(w, 0, w, h / 2, 5);
        ctx.addArcToPoint(w, h, w / 2, h, 5);
        ctx.addArcToPoint(0, h, 0, h / 2, 5);
        ctx.closePath();
    };
}

void VZImageView::setFrame(Rect frame)
{
    Control::setFrame(frame);
    recreateBorderPath();
    updateImageFrame();
    applyFacebookOverlaySetting();
}

void VZImageView::setHidden(bool hidden)
{
    bool wasHidden = isHidden();
    Control::setHidden(hidden);
    if (wasHidden && !hidden)
        setNeedsDisplay();
}

void VZImageView::touchesEnded(const TouchSet& touches, Event* event)
{
    // The second touch of a double tap has a tap count of 2 and sends nothing.
    if (!touches.empty() && touches.front()->tapCount() == 1)
        sendActionsForControlEvents(ControlEventTouchUpInside, event);
}

void VZImageView::drawImage(GraphicsContext& ctx, const PlatformImage& image, float alpha)
{
    // Saving and restoring the state confines the clip to this image; drawRect() may draw two in
    // one pass.
    ctx.saveGState();
    if (m_borderPath)
    {
        m_borderPath(ctx);
        ctx.clip();
    }
    Rect b = bounds();
    Rect r = m_scaleToFill ? b : ImageView::imageRect(ContentMode::Center, image.size(), b);
    image.drawInRect(r, BlendMode::Normal, alpha);
    ctx.restoreGState();
}

void VZImageView::drawRect(Rect rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    if (m_image)
        drawImage(*ctx, *m_image, 1);
    else
        ctx->clearRect(rect);
    // Drawn over the current image, which stays at full alpha, so the old picture is covered
    // gradually rather than faded out.
    if (m_imageFadingIn)
        drawImage(*ctx, *m_imageFadingIn, m_fadingImageAlpha);
}
