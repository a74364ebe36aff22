/*
 * Builds a menu row of icon, title and badge, and refits the title at each layout to the space the
 * badge leaves.
 */
#include "kit/pages/common/VZIconBadgeCell.h"

#include "platform/graphics/Font.h"

#include <algorithm>

namespace vz::pages
{

void VZIconBadgeCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    iconView = platform::make<platform::ImageView>();
    (void)iconView->initWithFrame({10, 7, 30, 30});
    contentView()->addSubview(iconView.get());
    titleLabel = platform::Label::labelWithFrame({50, 0, 200, 44});
    titleLabel->setFont(platform::Font::boldSystemFontOfSize(16));
    titleLabel->setBackgroundColor(platform::Color::clearColor());
    // A wider row (a tablet's) gives the title the room and keeps the badge at the row's end.
    titleLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    contentView()->addSubview(titleLabel.get());
    badgeView = VZBadgeView::redBadge();
    // The row works without a badge, so each use of badgeView has to check for null.
    if (badgeView)
    {
        badgeView->setFrame({250, 7, VZBadgeView::minimumSize().width, VZBadgeView::minimumSize().height});
        badgeView->setValue(0);
        badgeView->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
        contentView()->addSubview(badgeView.get());
    }
}

void VZIconBadgeCell::layoutSubviews()
{
    VZTableCellHelper::layoutSubviews();
    // Layout may run before the views are made.
    if (!titleLabel)
        return;
    // With the badge at 250 the title, starting at 50, is 200 wide; with the badge hidden in a 320
    // wide row it gets 320 - 10 - 50 = 260. A very narrow row gives 0, not a negative width.
    const float end = badgeView && !badgeView->isHidden() ? badgeView->frame().origin.x
                                                          : contentView()->bounds().size.width - 10;
    platform::Rect f = titleLabel->frame();
    f.size.width = std::max(0.0f, end - f.origin.x);
    titleLabel->setFrame(f);
}

} // namespace vz::pages
