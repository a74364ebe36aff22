/*
 * Builds a count badge from three images and a label, and keeps one in place beside a button that
 * is its sibling, not its parent. A count goes through setValue to setValueText, which resizes the
 * badge, and the autoresizing masks pass the change on to the centre image and the label. The
 * label's text is the only store of the count; value() parses it back. The button records the
 * badge's offset in awakeFromNib and applies it again whenever its own frame, centre or layout
 * changes.
 */
#include "kit/ui/VZBadgeView.h"

#include "kit/kernel/VZImageCache.h"
#include "platform/foundation/NumericText.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

using namespace platform;

VZPointer<VZBadgeView> VZBadgeView::redBadge()
{
    auto b = make<VZBadgeView>();
    if (!b->initWithLeftImage("VZBadgeLeftRed.png", "VZBadgeRightRed.png", "VZBadgeCenterRed.png"))
        return {};
    return b;
}

VZPointer<VZBadgeView> VZBadgeView::greenBadge()
{
    auto b = make<VZBadgeView>();
    if (!b->initWithLeftImage("VZBadgeLeftGreen.png", "VZBadgeRightGreen.png", "VZBadgeCenterGreen.png"))
        return {};
    return b;
}

bool VZBadgeView::initWithLeftImage(const std::string& left, const std::string& right,
                                    const std::string& center)
{
    if (!initWithFrame({}))
        return false;
    auto leftImage = VZImageLoader::loadImage(left);
    auto rightImage = VZImageLoader::loadImage(right);
    auto centerImage = VZImageLoader::loadImage(center);
    // A missing image counts as zero-sized; without a left cap, for example, the centre starts at
    // x = 0 and takes over its width.
    Size ls = leftImage ? leftImage->size() : Size{};
    Size rs = rightImage ? rightImage->size() : Size{};
    float c = centerImage ? centerImage->size().height : 0;
    // The frame is read back because the pieces below must fit the size the view really has, which
    // setFrame may have raised above the size asked for.
    Rect f = frame();
    float w = f.size.width, h = f.size.height;
    float y = std::floor((h - c) / 2);

    setBackgroundColor(Color::clearColor());
    setUserInteractionEnabled(false);
    setOpaque(false);

    m_leftCap = ImageView::imageViewWithImage(leftImage);
    m_leftCap->setImage(leftImage, left);
    m_leftCap->setFrame({0, y, ls.width, ls.height});
    m_leftCap->setAutoresizingMask(AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin |
                                   AutoresizingFlexibleBottomMargin);

    m_rightCap = ImageView::imageViewWithImage(rightImage);
    m_rightCap->setImage(rightImage, right);
    m_rightCap->setFrame({w - rs.width, y, rs.width, rs.height});
    m_rightCap->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin |
                                    AutoresizingFlexibleBottomMargin);

    m_center = ImageView::imageViewWithImage(centerImage);
    m_center->setImage(centerImage, center);
    m_center->setContentMode(ContentMode::ScaleToFill);
    m_center->setFrame({ls.width, y, w - ls.width - rs.width, c});
    // The centre's width is flexible and the caps' widths are not, so a wider badge stretches the
    // centre alone and leaves the end images undistorted.
    m_center->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight |
                                  AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);

    // The label reaches over three quarters of each cap's width. With caps 10 wide in a 29 wide
    // badge, n is 7 and the label is 15 wide, while the centre image gets only 9.
    float n = std::floor(0.75f * ls.width);
    m_valueLabel = platform::Label::labelWithFrame({n, -1, w - 2 * n, c});
    m_valueLabel->setFont(Font::boldSystemFontOfSize(14));
    m_valueLabel->setText("0");
    m_valueLabel->setTextAlignment(TextAlignment::Center);
    m_valueLabel->setTextColor(Color::whiteColor());
    m_valueLabel->setBackgroundColor(Color::clearColor());
    m_valueLabel->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

    // The label is added last so that the count is drawn over the images.
    addSubview(m_leftCap.get());
    addSubview(m_rightCap.get());
    addSubview(m_center.get());
    addSubview(m_valueLabel.get());
    // The badge starts hidden because its text starts as "0", the same rule that setValueText
    // keeps.
    setHidden(true);
    return true;
}

void VZBadgeView::setFrame(Rect frame)
{
    frame.size.width = std::max(frame.size.width, kMinimumSize.width);
    frame.size.height = std::max(frame.size.height, kMinimumSize.height);
    View::setFrame(frame);
}

void VZBadgeView::setValueText(const std::string& text)
{
    // Before initWithLeftImage has built the label the text is dropped, and value() goes on
    // answering 0.
    if (!m_valueLabel)
        return;
    float textWidth = sizeWithFont(text, *m_valueLabel->font()).width;
    // Growth is measured against the label's present width, not the last text. For a text 26 wide
    // in a label 15 wide, d is 11: the left edge moves out by ceil(5.5) = 6, the right edge by 5,
    // and the label's flexible width brings it to 26.
    float d = textWidth - m_valueLabel->frame().size.width;
    Rect f = frame();
    setFrame({f.origin.x - std::ceil(d / 2), f.origin.y, f.size.width + d, f.size.height});
    m_valueLabel->setText(text);
    // The comparison is on the text, not the number, so "00" or an empty text leaves the badge
    // visible.
    setHidden(text == "0");
}

void VZBadgeView::setValue(int value)
{
    setValueText(std::to_string(value));
}

int VZBadgeView::value() const
{
    return m_valueLabel ? platform::intValue(m_valueLabel->text()) : 0;
}

std::string VZBadgeView::displayedText() const
{
    return m_valueLabel ? m_valueLabel->text() : std::string();
}

bool VZRedBadgeView::initWithCoder(Rect frame)
{
    if (!initWithLeftImage("VZBadgeLeftRed.png", "VZBadgeRightRed.png", "VZBadgeCenterRed.png"))
        return false;
    // The frame is set once the pieces exist, so that their masks spread the change: from 29 to 49
    // wide, the centre and the label each gain 20.
    setFrame(frame);
    return true;
}

bool VZGreenBadgeView::initWithCoder(Rect frame)
{
    if (!initWithLeftImage("VZBadgeLeftGreen.png", "VZBadgeRightGreen.png", "VZBadgeCenterGreen.png"))
        return false;
    setFrame(frame);
    return true;
}

void VZBadgeButton::setBadgeNumber(int number)
{
    if (m_badgeView)
        m_badgeView->setValue(number);
}

int VZBadgeButton::badgeNumber() const
{
    return m_badgeView ? m_badgeView->value() : 0;
}

void VZBadgeButton::setFrame(Rect frame)
{
    // The base call comes first because placeBadge reads the button's new frame.
    Button::setFrame(frame);
    placeBadge();
}

void VZBadgeButton::setCenter(Point center)
{
    Button::setCenter(center);
    placeBadge();
}

void VZBadgeButton::layoutSubviews()
{
    Button::layoutSubviews();
    placeBadge();
}

void VZBadgeButton::didMoveToSuperview()
{
    Button::didMoveToSuperview();
    // The badge goes into the button's own superview, directly above the button. Both frames are
    // then in the same coordinates, which the offset sums rely on.
    if (m_badgeView && superview())
        superview()->insertSubviewAbove(m_badgeView.get(), this);
}

void VZBadgeButton::awakeFromNib()
{
    if (m_badgeView)
    {
        // A button at (100, 50) with its badge at (130, 40) records (30, -10); moved to (0, 50),
        // the button takes the badge to (30, 40).
        Rect b = m_badgeView->frame(), me = frame();
        m_badgeOffset = {b.origin.x - me.origin.x, b.origin.y - me.origin.y};
    }
    m_awaken = true;
    placeBadge();
}

void VZBadgeButton::placeBadge()
{
    // Until awakeFromNib has recorded the offset it is still (0, 0), and placing the badge then
    // would overwrite the position that is to be measured.
    if (!m_awaken || !m_badgeView)
        return;
    Rect me = frame();
    Size s = m_badgeView->frame().size;
    // Only the origin is set again; the size that setValueText has reached is kept.
    m_badgeView->setFrame({me.origin.x + m_badgeOffset.x, me.origin.y + m_badgeOffset.y, s.width, s.height});
}
