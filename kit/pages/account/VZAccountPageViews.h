#pragma once
// Small pieces the account pages share: posting the set-up flow's notifications, and the centred,
// many-line labels of their pages.

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

#include <string_view>

namespace vz::account
{

inline void post(std::string_view name)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(name);
}

inline platform::Ref<platform::Label> pageLabel(platform::View& parent, platform::Rect frame, float size,
                                                bool bold)
{
    auto label = platform::Label::labelWithFrame(frame);
    label->setFont(bold ? platform::Font::boldSystemFontOfSize(size)
                        : platform::Font::systemFontOfSize(size));
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(0);
    parent.addSubview(label.get());
    return label;
}

} // namespace vz::account
