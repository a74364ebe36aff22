#pragma once
// Whether a page's texts can be read: the WCAG 2 contrast ratio of a button title's or a one-line
// label's colour against every pixel drawn behind the text (the window composed once with the text
// drawn clear), at least 4.5:1, or 3:1 for large text (18 points, or bold of 14 points).

#include "platform/foundation/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kituitest
{

// WCAG 2 relative luminance of an sRGB colour with components in [0, 1].
inline double relativeLuminance(double r, double g, double b)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double contrastRatio(double luminanceA, double luminanceB)
{
    const double hi = std::max(luminanceA, luminanceB), lo = std::min(luminanceA, luminanceB);
    return (hi + 0.05) / (lo + 0.05);
}

inline bool isLargeText(const platform::Font& font)
{
    const bool bold = font.fontName().find("Bold") != std::string::npos;
    return font.pointSize() >= 18 || (bold && font.pointSize() >= 14);
}

// The lowest contrast of a text colour against the picture's pixels under a window rectangle.
inline double lowestContrast(const platform::RGBAFrame& behind, float scale, platform::Rect r,
                             const platform::Color& colour)
{
    const double text = relativeLuminance(colour.red(), colour.green(), colour.blue());
    double lowest = 21;
    for (int y = int(std::floor(r.origin.y * scale));
         y < int(std::ceil((r.origin.y + r.size.height) * scale)); ++y)
        for (int x = int(std::floor(r.origin.x * scale));
             x < int(std::ceil((r.origin.x + r.size.width) * scale)); ++x)
            if (const std::uint8_t* p = behind.pixel(x, y))
                lowest = std::min(
                    lowest, contrastRatio(text, relativeLuminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0)));
    return lowest;
}

// Where a one-line label's text lies, in window points: its measured width (at most the label's),
// placed by the label's alignment, one line high and centred in the label's height.
inline platform::Rect oneLineTextRect(const platform::Label& label)
{
    using namespace platform;
    const Rect b = label.bounds();
    const Size t = sizeWithFont(label.text(), *label.font());
    const float w = std::min(t.width, b.size.width), h = std::min(t.height, b.size.height);
    float x = 0;
    if (label.textAlignment() == TextAlignment::Center)
        x = (b.size.width - w) / 2;
    else if (label.textAlignment() == TextAlignment::Right)
        x = b.size.width - w;
    return label.convertRectToView({x, (b.size.height - h) / 2, w, h}, nullptr);
}

// The contrast of a one-line label's text against what the window draws behind it.
inline double labelContrast(platform::Window& window, platform::Label& label)
{
    using namespace platform;
    (void)compositor::composeWindow(window, platform::clock().now());
    const Ref<Color> colour = label.textColor(), shadow = label.shadowColor();
    const Rect r = oneLineTextRect(label);
    label.setTextColor(Color::clearColor());
    label.setShadowColor({});
    const RGBAFrame behind = compositor::composeWindow(window, platform::clock().now());
    label.setTextColor(colour);
    label.setShadowColor(shadow);
    return lowestContrast(behind, window.screenScale(), r, colour ? *colour : *Color::blackColor());
}

// Whether nothing shown in the view's tree slides or fades any more (a loading view let go still
// fades out over the page): contrast is measured where things come to rest.
inline bool isStill(platform::View& view)
{
    if (view.isHidden())
        return true;
    if (view.layer()->hasRunningAnimations())
        return false;
    for (const auto& sub : view.subviews())
        if (!isStill(*sub))
            return false;
    return true;
}

struct TitleContrast
{
    std::string title;
    double ratio = 0;    // the lowest over the pixels behind the title
    double required = 0; // 4.5 or 3
};

inline void collectButtons(platform::View& view, std::vector<platform::Button*>& out)
{
    if (view.isHidden() || view.alpha() <= 0.01f)
        return;
    if (auto* button = dynamic_cast<platform::Button*>(&view); button && !button->currentTitle().empty())
        out.push_back(button);
    for (const auto& sub : view.subviews())
        collectButtons(*sub, out);
}

// The contrast of every visible button title in the window. The window is composed once as it
// is (which places each title) and once with the titles and their shadows clear (what lies behind
// them); the titles get their normal colours back afterwards, for every state.
inline std::vector<TitleContrast> buttonTitleContrasts(platform::Window& window)
{
    using namespace platform;
    (void)compositor::composeWindow(window, platform::clock().now());
    std::vector<Button*> buttons;
    collectButtons(window, buttons);
    struct Kept
    {
        Button* button;
        Ref<Color> colour, shadow;
        Rect titleInWindow;
    };
    std::vector<Kept> kept;
    for (Button* b : buttons)
    {
        const Rect t = b->titleLabel()->frame();
        kept.push_back({b, b->titleColorForState(ControlStateNormal),
                        b->titleShadowColorForState(ControlStateNormal), b->convertRectToView(t, nullptr)});
        b->setTitleColorForAllStates(Color::clearColor());
        b->setTitleShadowColorForAllStates(Color::clearColor());
        b->setNeedsDisplay();
    }
    const RGBAFrame behind = compositor::composeWindow(window, platform::clock().now());
    const float scale = window.screenScale();
    std::vector<TitleContrast> out;
    for (const Kept& k : kept)
    {
        out.push_back({k.button->currentTitle(), lowestContrast(behind, scale, k.titleInWindow, *k.colour),
                       isLargeText(*k.button->font()) ? 3.0 : 4.5});
        k.button->setTitleColorForAllStates(k.colour);
        k.button->setTitleShadowColorForAllStates(k.shadow);
        k.button->setNeedsDisplay();
    }
    return out;
}

} // namespace kituitest
