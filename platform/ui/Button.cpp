/*
 * Stores a button's titles, colours and images in maps keyed by control state, and resolves them
 * through one shared fallback lookup. Setters write an entry and request a redraw. Measuring and
 * drawing then read the values for the state at that moment, so a state change needs no copying
 * between maps. The title label serves as a drawing tool: it holds the font permanently, but
 * receives its text, colours, shadow and frame at each draw.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// Single states only. A combination such as highlighted and selected reaches these entries through
// the fallback in lookup.
constexpr unsigned kAllStates[] = {ControlStateNormal, ControlStateHighlighted, ControlStateDisabled,
                                   ControlStateSelected};
}

Button::Button() : m_titleLabel(Label::labelWithFrame({}))
{
    m_titleLabel->setFont(Font::boldSystemFontOfSize(15));
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    // A null colour; buttonWithType puts white in its place for RoundedRect.
    setBackgroundColor({});
}

Ref<Button> Button::buttonWithType(ButtonType type)
{
    auto b = make<Button>();
    // When initialisation fails the caller gets a null reference, so the result needs a check.
    if (!b->initWithFrame({}))
        return {};
    b->m_type = type;
    // RoundedRect and Custom keep the empty frame and must be given one by the caller; the other
    // types get a fixed 29 by 31.
    if (type == ButtonType::RoundedRect)
    {
        // Stored for the normal state, so the other states inherit it until they get a colour of
        // their own.
        b->setTitleColor(Color::colorWithRed(50 / 255.f, 79 / 255.f, 133 / 255.f, 1), ControlStateNormal);
        b->setBackgroundColor(Color::whiteColor());
    }
    else if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight ||
             type == ButtonType::InfoDark || type == ButtonType::ContactAdd)
        b->setFrame({0, 0, 29, 31});
    b->setAccessibilityTraits(AccessibilityTraitButton);
    b->setIsAccessibilityElement(true);
    return b;
}

// Tries the exact state, then its single bits in the order highlighted, selected, disabled, then
// normal. With entries for normal and selected, the state highlighted plus selected finds no exact
// entry and no highlighted one, and returns the selected value. A stored entry counts even when it
// is empty: a title of "" for highlighted hides the title there instead of showing the normal one.
template <class T> T Button::lookup(const std::map<unsigned, T>& m, unsigned state)
{
    if (auto it = m.find(state); it != m.end())
        return it->second;
    // Highlighted and selected together fall back on each alone, then on normal.
    for (unsigned bit :
         {unsigned(ControlStateHighlighted), unsigned(ControlStateSelected), unsigned(ControlStateDisabled)})
        if (state & bit)
            if (auto it = m.find(bit); it != m.end())
                return it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end())
        return it->second;
    // An empty string or a null reference, depending on the map; callers handle both.
    return T{};
}

void Button::setTitle(const std::string& title, unsigned state)
{
    m_titles[state] = title;
    setNeedsDisplay();
}

std::string Button::titleForState(unsigned state) const
{
    return lookup(m_titles, state);
}

void Button::setTitleColor(Ref<Color> color, unsigned state)
{
    m_titleColors[state] = std::move(color);
    setNeedsDisplay();
}

Ref<Color> Button::titleColorForState(unsigned state) const
{
    Ref<Color> c = lookup(m_titleColors, state);
    // White also replaces a null colour stored for the state; it does not fall through to the
    // normal colour.
    return c ? c : Color::whiteColor();
}

void Button::setTitleShadowColor(Ref<Color> color, unsigned state)
{
    m_shadowColors[state] = std::move(color);
    setNeedsDisplay();
}

Ref<Color> Button::titleShadowColorForState(unsigned state) const
{
    // May be null, unlike the title colour: there is no default shadow colour.
    return lookup(m_shadowColors, state);
}

void Button::setImage(Ref<PlatformImage> image, unsigned state)
{
    m_images[state] = std::move(image);
    setNeedsDisplay();
}

Ref<PlatformImage> Button::imageForState(unsigned state) const
{
    return lookup(m_images, state);
}

void Button::setBackgroundImage(Ref<PlatformImage> image, unsigned state)
{
    m_backgrounds[state] = std::move(image);
    setNeedsDisplay();
}

Ref<PlatformImage> Button::backgroundImageForState(unsigned state) const
{
    return lookup(m_backgrounds, state);
}

void Button::setFont(Ref<Font> font)
{
    // The label is the only place the font is kept; font() reads it back from there, so measuring
    // and drawing use the same one.
    m_titleLabel->setFont(std::move(font));
    setNeedsDisplay();
}

void Button::setTitleShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Button::setContentEdgeInsets(EdgeInsets insets)
{
    m_contentInsets = insets;
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(EdgeInsets insets)
{
    m_titleInsets = insets;
    setNeedsDisplay();
}

void Button::setImageEdgeInsets(EdgeInsets insets)
{
    m_imageInsets = insets;
    setNeedsDisplay();
}

void Button::setShowsTouchWhenHighlighted(bool on)
{
    m_showsTouch = on;
}

void Button::setTitleForAllStates(const std::string& title)
{
    // Writes the map directly to request one redraw instead of four. Entries stored under combined
    // states are left alone and still win for those states.
    for (unsigned s : kAllStates)
        m_titles[s] = title;
    setNeedsDisplay();
}

void Button::setTitleColorForAllStates(Ref<Color> color)
{
    // The colour is copied, not moved, because the four entries share the same object.
    for (unsigned s : kAllStates)
        m_titleColors[s] = color;
    setNeedsDisplay();
}

void Button::setTitleShadowColorForAllStates(Ref<Color> color)
{
    for (unsigned s : kAllStates)
        m_shadowColors[s] = color;
    setNeedsDisplay();
}

// Ignores the proposed size. A 60 by 18 title, a 20 by 20 image and content insets of 5 on each
// side give 90 by 30; a 100 by 25 background raises that to 100 by 30. Title and image insets do
// not count, as they only shift things when drawn.
Size Button::sizeThatFits(Size) const
{
    std::string title = currentTitle();
    Size t = title.empty() ? Size{} : sizeWithFont(title, *font());
    Size i = currentImage() ? currentImage()->size() : Size{};
    Size s{t.width + i.width + m_contentInsets.left + m_contentInsets.right,
           std::max(t.height, i.height) + m_contentInsets.top + m_contentInsets.bottom};
    if (auto bg = currentBackgroundImage())
        s = {std::max(s.width, bg->size().width), std::max(s.height, bg->size().height)};
    return s;
}

void Button::drawRect(Rect rect)
{
    // Without a current graphics context there is nothing to draw into.
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect b = bounds();
    // Painted first, so it lies under the rest, and over the full bounds: content insets do not
    // affect it.
    if (auto bg = currentBackgroundImage())
        bg->drawInRect(b);
    Rect content{b.origin.x + m_contentInsets.left, b.origin.y + m_contentInsets.top,
                 b.size.width - m_contentInsets.left - m_contentInsets.right,
                 b.size.height - m_contentInsets.top - m_contentInsets.bottom};
    std::string title = currentTitle();
    Size t = title.empty()
                 ? Size{}
                 : sizeWithFont(title, *font(), content.size.width, LineBreakMode::MiddleTruncation);
    Ref<PlatformImage> image = currentImage();
    Size i = image ? image->size() : Size{};
    float total = t.width + i.width;
    // Image and title are centred as one block. In a content width of 100, a 21 wide image and a
    // 50 wide title leave 29, so the image starts at 14 and the title at 35. When the block is
    // wider than the content, the offset turns negative and it overhangs on both sides.
    float x = content.origin.x + std::floor((content.size.width - total) / 2);
    if (image)
    {
        float y = content.origin.y + std::floor((content.size.height - i.height) / 2);
        // Insets move the image without resizing it: left 4 and right 1 shift it 3 to the right.
        image->drawInRect({x + m_imageInsets.left - m_imageInsets.right,
                           y + m_imageInsets.top - m_imageInsets.bottom, i.width, i.height});
        // Advances by the image width alone, so image insets never move the title.
        x += i.width;
    }
    if (!title.empty())
    {
        float y = content.origin.y + std::floor((content.size.height - t.height) / 2);
        Rect tr{x + m_titleInsets.left - m_titleInsets.right, y + m_titleInsets.top - m_titleInsets.bottom,
                t.width, t.height};
        // Set again at each draw, so text, colours or a shadow put on the label from outside are
        // overwritten here; its font is kept.
        m_titleLabel->setText(title);
        m_titleLabel->setTextColor(currentTitleColor());
        m_titleLabel->setShadowColor(currentTitleShadowColor());
        m_titleLabel->setShadowOffset(m_shadowOffset);
        m_titleLabel->setFrame(tr);
        m_titleLabel->drawTextInRect(tr);
    }
    // Drawn last, so the half-transparent white circle covers the title and image. Its diameter is
    // the shorter side: bounds of 100 by 40 give a radius of 20, spanning x from 30 to 70.
    if (m_showsTouch && isHighlighted())
    {
        ctx->setRGBFillColor(1, 1, 1, 0.5f);
        float r = std::min(b.size.width, b.size.height) / 2;
        ctx->fillEllipseInRect(
            {b.origin.x + b.size.width / 2 - r, b.origin.y + b.size.height / 2 - r, 2 * r, 2 * r});
    }
}

} // namespace platform
