/*
 * Keeps a row of equally wide segments, each holding a title or an image, with at most one
 * selected. A touch marks the segment under it as pressed, and a release inside the control turns
 * that into the selection and sends the value-changed action. Edits to the row keep the selected
 * index in step, and drawing derives the segments' geometry from the bounds and the item count.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>

namespace platform
{

Ref<SegmentedControl> SegmentedControl::controlWithItems(std::vector<Item> items)
{
    auto c = make<SegmentedControl>();
    // Sixty points a segment, so three items give 180 by 44; an empty list still gets the width of
    // one.
    c->initWithFrame({0, 0, 60.0f * float(std::max<std::size_t>(1, items.size())), 44});
    c->m_items = std::move(items);
    return c;
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return {};
    const auto* s = std::get_if<std::string>(&m_items[std::size_t(index)]);
    return s ? *s : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int index)
{
    if (index >= 0 && index < int(m_items.size()))
        m_items[std::size_t(index)] = title;
    setNeedsDisplay();
}

void SegmentedControl::setImage(Ref<PlatformImage> image, int index)
{
    if (index >= 0 && index < int(m_items.size()))
        m_items[std::size_t(index)] = std::move(image);
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index)
{
    index = std::clamp(index, 0, int(m_items.size()));
    m_items.insert(m_items.begin() + index, title);
    // Keeps the same segment selected: with 1 selected, an insertion at 0 or 1 makes it 2, and one
    // at 2 leaves it alone.
    if (m_selected >= index)
        ++m_selected;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items.erase(m_items.begin() + index);
    if (m_selected == index)
        m_selected = kNoSegment;
    else if (m_selected > index)
        --m_selected;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection. No action is sent for a change made in code.
    m_selected = index >= 0 && index < int(m_items.size()) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle s)
{
    m_style = s;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(Ref<Color> tint)
{
    m_tint = std::move(tint);
    setNeedsDisplay();
}

int SegmentedControl::segmentAtPoint(Point p) const
{
    const Rect b = bounds();
    if (m_items.empty() || p.x < 0 || p.x >= b.size.width || p.y < 0 || p.y >= b.size.height)
        return kNoSegment;
    // At 180 points and three items a segment is 60 wide, so x = 130 gives index 2. The min guards
    // against float rounding at the right edge, and the empty check above against dividing by
    // zero.
    return std::min(int(m_items.size()) - 1, int(p.x / (b.size.width / float(m_items.size()))));
}

void SegmentedControl::touchesBegan(const TouchSet& touches, Event* event)
{
    Control::touchesBegan(touches, event);
    if (!touches.empty() && isEnabled())
        m_pressed = segmentAtPoint(convertPointFromView(touches.front()->locationInWindow(), nullptr));
    setNeedsDisplay();
}

void SegmentedControl::touchesEnded(const TouchSet& touches, Event* event)
{
    // Taken and cleared up front, so actions that redraw or query the control no longer find a
    // pressed segment.
    const int pressed = m_pressed;
    m_pressed = kNoSegment;
    const bool inside = isHighlighted();
    // The value changes before the control's touch-up actions, as the platform sends them.
    if (inside && pressed != kNoSegment && isEnabled())
    {
        // A momentary control reads as the tapped segment during its actions only.
        m_selected = pressed;
        // An action may drop the last outside reference to the control, and members are still used
        // after it returns.
        Ref<SegmentedControl> keep(this);
        sendActionsForControlEvents(ControlEventValueChanged, event);
        if (m_momentary)
            m_selected = kNoSegment;
    }
    Control::touchesEnded(touches, event);
    setNeedsDisplay();
}

void SegmentedControl::drawRect(Rect)
{
    GraphicsContext* g = currentContext();
    if (!g || m_items.empty())
        return;
    const Rect b = bounds();
    const float w = b.size.width / float(m_items.size());
    Ref<Color> tint = m_tint ? m_tint : Color::colorWithRed(0.43f, 0.52f, 0.64f, 1);
    for (int i = 0; i < int(m_items.size()); ++i)
    {
        const Rect seg{w * float(i), 0, w, b.size.height};
        // Until release, the pressed segment and the earlier selection are both drawn as on.
        const bool on = i == m_selected || i == m_pressed;
        g->setFillColorWithColor(on ? *tint : *Color::colorWithWhite(0.95f, 1));
        g->fillRect(seg);
        g->setFillColorWithColor(*Color::colorWithWhite(0.5f, 1));
        g->fillRect({seg.origin.x + seg.size.width - 1, 0, 1, b.size.height});
        const Item& item = m_items[std::size_t(i)];
        if (const auto* title = std::get_if<std::string>(&item))
        {
            g->setFillColorWithColor(on ? *Color::whiteColor() : *Color::darkGrayColor());
            Ref<Font> font = Font::boldSystemFontOfSize(13);
            drawInRect(*title, {seg.origin.x, (b.size.height - 16) / 2, seg.size.width, 18}, *font,
                       LineBreakMode::TailTruncation, TextAlignment::Center);
        }
        else if (const auto* image = std::get_if<Ref<PlatformImage>>(&item); image && *image)
        {
            const Size s = (*image)->size();
            (*image)->drawInRect(
                {seg.origin.x + (w - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height});
        }
    }
}

std::string SegmentedControl::displayedText() const
{
    // Gives an empty string when nothing is selected or the selected segment holds an image.
    return titleForSegmentAtIndex(m_selected);
}

} // namespace platform
