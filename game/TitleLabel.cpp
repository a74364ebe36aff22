/*
 * Makes the title label and works out the box it fills, both from the same constants, so the two
 * agree on the centre.
 */
#include "game/TitleLabel.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"

namespace host
{

platform::Ref<GXLabelTTF> makeTitleLabel(CGSize winSize)
{
    auto label = GXLabelTTF::labelWithString(kTitleText, kTitleFont, kTitleFontSize);
    if (!label)
        return {};
    label->setColor(kTitleColor);
    label->setPosition({winSize.width / 2, winSize.height - kTitleCentreBelowTop});
    return label;
}

CGRect titleRect(CGSize winSize, float contentScale)
{
    // Text is measured at the size it has in pixels. At scale 2 the font is 64, and a width of 300
    // pixels becomes 150 points, which starts at x = 85 in a window 320 wide.
    const auto font = platform::Font::fontWithName(kTitleFont, kTitleFontSize * contentScale);
    if (!font)
        return CGRectZero;
    const CGSize pixels = platform::sizeWithFont(kTitleText, *font);
    const CGSize points{pixels.width / contentScale, pixels.height / contentScale};
    return {winSize.width / 2 - points.width / 2, winSize.height - kTitleCentreBelowTop - points.height / 2,
            points.width, points.height};
}

} // namespace host
