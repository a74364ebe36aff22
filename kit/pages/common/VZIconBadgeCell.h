#pragma once
// A row of a static menu page: an icon on the left, a bold title and a red badge on the right for
// a count (zero hides it). The inbox's top page and the fan club build their rows on it and add
// what a row opens.

#include "kit/ui/VZBadgeView.h"
#include "kit/ui/VZTableCellHelper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

namespace vz::pages
{

class VZIconBadgeCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    // The title runs to the badge while the badge shows, else to the row's end.
    void layoutSubviews() override;
    platform::Ref<platform::ImageView> iconView;
    platform::Ref<platform::Label> titleLabel;
    platform::Ref<VZBadgeView> badgeView; // none when the badge's pictures are missing
};

} // namespace vz::pages
