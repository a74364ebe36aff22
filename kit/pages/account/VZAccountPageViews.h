#pragma once
// Small pieces the account pages share: posting the set-up flow's notifications, the centred,
// many-line labels of their pages and their buttons.

#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZDefaultButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

#include <string>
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

// A button of a set-up sheet: the sheet's light grey stands behind it, so it is a text button
// with a dark title. A page's main button puts its green picture (and white title) on top.
inline platform::Ref<platform::Button> sheetButton(platform::Rect frame, const std::string& title)
{
    platform::Ref<platform::Button> button = VZDefaultButton::darkTitledTextButton(frame);
    button->setIsAccessibilityElement(true);
    button->setTitleForAllStates(title);
    return button;
}

// Makes a sheet's button its main one: the green picture (stretched by its corners) behind a white
// title.
inline void makeMainSheetButton(platform::Button& button)
{
    if (auto image = VZImageLoader::loadImage("VZButtonGreen.png"))
        button.setBackgroundImage(image->stretchableImageWithLeftCapWidth(7, 7),
                                  platform::ControlStateNormal);
    button.setTitleColorForAllStates(platform::Color::whiteColor());
}

} // namespace vz::account
