/*
 * Builds a player's banner out of image views and labels and reports taps to a provider. A new
 * resource makes onResourceChanged drop the old pieces, create new ones for what the user object
 * says and lay them out at once. The photo frame is the exception: layoutSubviews creates it and
 * hangs it in the superview's superview, so it has to be removed separately from the cell. A
 * smaller view at the end fills in an avatar and a score for a comparison.
 */
#include "kit/ui/VZPlayerBannerCell.h"

#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"

#include <cmath>

using namespace platform;
using platform::Label;

void VZBannerCell::touchesEnded(const TouchSet&, Event*)
{
    if (m_provider)
        m_provider->onBannerClicked();
}

void VZBannerCell::layoutSubviews()
{
    if (contentView())
        VZTableCellHelper::layoutSubviews();
    else
        View::layoutSubviews();
}

namespace
{
// A negative leftCap leaves the image unstretched, and topCap counts only when leftCap is 0 or
// more. The frame that the new view starts with matters, because layoutSubviews reads the photo
// frame's size from it.
VZPointer<ImageView> imageView(const std::string& name, int leftCap = -1, int topCap = -1)
{
    auto image = VZImageLoader::loadImage(name);
    if (image && leftCap >= 0)
        image = image->stretchableImageWithLeftCapWidth(leftCap, topCap);
    auto v = ImageView::imageViewWithImage(image);
    v->setImage(image, name);
    return v;
}

VZPointer<Label> line(Ref<Font> font, Ref<Color> colour)
{
    auto l = Label::labelWithFrame({});
    l->setFont(std::move(font));
    l->setTextColor(std::move(colour));
    l->setBackgroundColor(Color::clearColor());
    return l;
}
} // namespace

void VZPlayerBannerCell::removePieces()
{
    for (View* v : std::initializer_list<View*>{m_bgView.get(), m_separatorView.get(), m_dedirPtsView.get(),
                                                m_profileView.get(), m_frameView.get(), m_dedirPtsLabel.get(),
                                                m_playerNameLabel.get(), m_onlineStatusLabel.get(),
                                                m_nowPlayingLabel.get()})
        if (v)
            v->removeFromSuperview();
    // The pointers are cleared as well as the views removed, since layoutSubviews decides by them.
    // A leftover m_onlineStatusLabel would still push the game text to the right for a player who
    // is offline.
    m_bgView = m_separatorView = m_dedirPtsView = m_frameView = {};
    m_profileView = {};
    m_dedirPtsLabel = m_playerNameLabel = m_onlineStatusLabel = m_nowPlayingLabel = {};
}

void VZPlayerBannerCell::onResourceChanged(const Ref<Object>& resource)
{
    removePieces();
    m_user = resource;
    const auto* facts = dynamic_cast<const VZUser*>(resource.get());
    const bool large = vz::ui::isLargeScreen();
    // Null or an object of another type gets the offline background alone. layoutSubviews repeats
    // this cast and returns before it touches the labels, which are null in this state.
    if (!facts)
    {
        m_bgView = imageView("VZNowPlayingBannerOffline.png");
        addSubview(m_bgView.get());
        setNeedsLayout();
        return;
    }
    m_bgView = imageView("VZPlayerBanner.png", 10, 21);
    m_dedirPtsView = imageView("VZDedirPointsWhite.png");
    m_separatorView = imageView("VZPlayerDedirPts.png", 0, 1);
    m_profileView = VZImageView::imageViewWithFrame({});
    m_profileView->useProfilePictureFromUser(resource.get());
    m_profileView->addTarget(
        this, [this](Control&, Event*) { profilePictureTouched(); }, ControlEventTouchUpInside);

    m_dedirPtsLabel = line(Font::boldSystemFontOfSize(large ? 12 : 10), Color::whiteColor());
    m_dedirPtsLabel->setText(std::to_string(facts->gamerScore()));

    m_playerNameLabel = line(Font::boldSystemFontOfSize(large ? 17 : 15), Color::whiteColor());
    m_playerNameLabel->setShadowColor(Color::blackColor());
    m_playerNameLabel->setShadowOffset({0, -1});
    m_playerNameLabel->setText(facts->name());

    m_nowPlayingLabel =
        line(Font::fontWithName("Helvetica-BoldOblique", large ? 14 : 12), Color::colorWithWhite(0.8f, 1));
    m_nowPlayingLabel->setShadowColor(Color::blackColor());
    m_nowPlayingLabel->setShadowOffset({0, -1});
    std::string game = facts->lastPlayedGameName();
    // The online label is made just for another player who is online, so the two texts read on as
    // "ONLINE playing ...". In the other cases it stays null.
    if (facts->isLocalUser())
        m_nowPlayingLabel->setText("Playing " + game);
    else if (facts->online())
    {
        m_nowPlayingLabel->setText("playing " + game);
        m_onlineStatusLabel = line(Font::boldSystemFontOfSize(large ? 14 : 12),
                                   Color::colorWithRed(90 / 255.f, 180 / 255.f, 90 / 255.f, 1));
        m_onlineStatusLabel->setShadowColor(Color::blackColor());
        m_onlineStatusLabel->setShadowOffset({0, -1});
        m_onlineStatusLabel->setText("ONLINE");
    }
    else
        m_nowPlayingLabel->setText("Last played " + game);

    // The order of this list is the stacking order: the background comes first so that the other
    // pieces lie above it.
    for (View* v :
         std::initializer_list<View*>{m_bgView.get(), m_dedirPtsView.get(), m_separatorView.get(),
                                      m_profileView.get(), m_dedirPtsLabel.get(), m_playerNameLabel.get(),
                                      m_onlineStatusLabel.get(), m_nowPlayingLabel.get()})
        if (v)
            addSubview(v);
    setNeedsLayout();
    // removePieces has taken the photo frame away and layoutSubviews is what makes a new one, so
    // the layout runs now instead of waiting for the next pass.
    layoutIfNeeded();
}

void VZPlayerBannerCell::layoutSubviews()
{
    const bool large = vz::ui::isLargeScreen();
    Size s = bounds().size;
    float w = s.width, h = s.height;
    if (m_bgView)
    {
        m_bgView->setFrame({0, 0, w, h});
        m_bgView->setContentMode(ContentMode::ScaleToFill);
    }
    if (!dynamic_cast<const VZUser*>(m_user.get()))
        return;

    // The right end is measured back from the score's text width t. On a small screen with w = 320
    // and t = 40, the score starts at 265, the icon at 246 and the separator at 237.
    float t = m_dedirPtsLabel->sizeThatFits({}).width;
    m_dedirPtsLabel->setFrame({w - t - 15, 0, t + 15, h});
    m_dedirPtsLabel->setContentMode(ContentMode::Left);

    m_profileView->setFrame(large ? Rect{6, 6, 50, 50} : Rect{3, 3, 36, 36});
    m_profileView->setContentMode(ContentMode::Center);
    m_profileView->setShouldScaleImageToFillRect(true);
    m_profileView->setUnframed(true);

    float x0 = 0;
    // Each pass makes a new frame view, so the previous one goes first; otherwise they would pile
    // up in the host.
    if (m_frameView)
        m_frameView->removeFromSuperview();
    m_frameView = {};
    // Until the cell sits two levels deep there is no host. The photo frame is then left out and
    // x0 stays 0, so the texts start near the cell's left edge.
    View* host = superview() ? superview()->superview() : nullptr;
    if (host)
    {
        m_frameView = imageView(large ? "VZPlayerFrameIPad.png" : "VZPlayerFrame.png");
        Rect pic = m_profileView->frame();
        // The frame is centred on the picture in the host's coordinates, with its origin rounded
        // to whole points.
        Point c = convertPointToView({pic.midX(), pic.midY()}, host);
        Size fs = m_frameView->frame().size;
        m_frameView->setFrame(
            {std::round(c.x - fs.width / 2), std::round(c.y - fs.height / 2), fs.width, fs.height});
        host->addSubview(m_frameView.get());
        // The frame's right edge, converted back to the cell, is where the texts begin. On a small
        // screen, with the cell at the host's left edge and a frame 44 wide, the picture's centre
        // is 21, the frame spans -1 to 43 and the name starts at 52.
        Rect inCell = host->convertRectToView(m_frameView->frame(), this);
        x0 = inCell.origin.x + inCell.size.width;
    }

    float a = large ? 20 : 18;
    float statusX = x0 + 9;
    if (m_onlineStatusLabel)
    {
        // Centred in the space between a and the bottom: h = 42 and a = 18 give y = 18 + (42 - 18
        // - 14) / 2 = 23. The game text then starts at x0 + 67 instead of x0 + 9.
        m_onlineStatusLabel->setFrame({x0 + 8, a + (h - a - 14) * 0.5f, 55, 14});
        statusX = m_onlineStatusLabel->frame().maxX() + 4;
    }
    Size nameSize = m_playerNameLabel->sizeThatFits({});
    // The name is placed by its bottom edge, 4 points below the middle on a small screen and 3
    // above it on a large one. With h = 42 and a name 19 high, y is 6 and the bottom is at 25.
    m_playerNameLabel->setFrame(
        {x0 + 9, h * 0.5f - nameSize.height + (large ? -3.f : 4.f), nameSize.width, nameSize.height});
    Size statusSize = m_nowPlayingLabel->sizeThatFits({});
    m_nowPlayingLabel->setFrame(
        {statusX, h * 0.5f + (large ? -2.f : 2.f), statusSize.width, statusSize.height});

    float sepWidth = m_separatorView->image() ? m_separatorView->image()->size().width : 0;
    m_separatorView->setFrame({w - (t + 15 + (large ? 38 : 28)), 0, sepWidth, h});
    m_dedirPtsView->setFrame({w - (t + 34), 0, t + 34, h});
    m_dedirPtsView->setContentMode(ContentMode::Left);
    // The icon view reaches the right edge too and overlaps the score, which has to stay on top.
    bringSubviewToFront(m_dedirPtsLabel.get());
}

// A provider that answers false has not handled the picture, so the tap counts as one on the
// banner itself.
void VZPlayerBannerCell::profilePictureTouched()
{
    if (VZBannerProvider* p = bannerProvider())
        if (!p->bannerProfilePictureTouched())
            p->onBannerClicked();
}

void VZPlayerBannerCell::removeFromSuperview()
{
    if (m_frameView)
        m_frameView->removeFromSuperview();
    VZBannerCell::removeFromSuperview();
}

// Either outlet may be absent. The outlets have to be set before the user, because setting them
// later does not fill them in. A user that is not a VZUser shows a score of 0.
void VZProfileComparisonUser::setUser(const Ref<Object>& user)
{
    m_user = user;
    if (m_avatar)
    {
        m_avatar->useProfilePictureFromUser(user.get());
        m_avatar->setUseFacebookOverlay(false);
    }
    if (m_score)
    {
        const auto* facts = dynamic_cast<const VZUser*>(user.get());
        m_score->setText(std::to_string(facts ? int(facts->gamerScore()) : 0));
    }
}

void VZProfileComparisonUser::awakeFromNib()
{
    // The matrix sends the point (1, 0) to (0, 1), which is the quarter turn.
    if (m_avatar && vz::ui::isInLandscapeMode())
        m_avatar->setTransform({0, 1, -1, 0, 0, 0});
}
