/*
 * Builds one fixed set of keys and retitles them as the layer or shift changes, instead of
 * swapping views. buildKeys runs once from initWithFrame and must come before reset,
 * setReturnKeyType or layoutSubviews, which use the key pointers it stores. A touch-up inside a
 * key reaches keyTapped, which edits the window's first responder or flips m_shift and m_digits,
 * then calls showLayer to bring the titles in line. Keys draw themselves from their kind, title
 * and highlight.
 */
#include "platform/ui/KeyboardView.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace platform
{
namespace
{

// The keys of the three character rows in each layer, one UTF-8 character per key.
const std::vector<std::vector<std::string>>& letterRows()
{
    // Rows of 10, 9 and 7, the same as in digitRows: showLayer writes either table onto the same
    // 26 keys, and layoutSubviews places them by these counts.
    static const std::vector<std::vector<std::string>> rows = {
        {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
        {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
        {"z", "x", "c", "v", "b", "n", "m"},
    };
    return rows;
}
const std::vector<std::vector<std::string>>& digitRows()
{
    static const std::vector<std::vector<std::string>> rows = {
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
        {"-", "/", ":", ";", "(", ")", "&", "@", "\""},
        {".", ",", "?", "!", "'", "#", "_"},
    };
    return rows;
}

std::string upper(const std::string& s)
{
    // Only a single ASCII letter changes; anything longer than one byte is returned as it is, so a
    // multi-byte character is never split.
    if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z')
        return std::string(1, char(s[0] - 'a' + 'A'));
    return s;
}

void fillRoundedRect(GraphicsContext& g, Rect r, float radius)
{
    const float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    g.beginPath();
    // Starts one radius in from the top-left corner, which is where the last arc ends, so the
    // outline closes without a spur.
    g.moveToPoint(x0 + radius, y0);
    g.addArcToPoint(x1, y0, x1, y1, radius);
    g.addArcToPoint(x1, y1, x0, y1, radius);
    g.addArcToPoint(x0, y1, x0, y0, radius);
    g.addArcToPoint(x0, y0, x1, y0, radius);
    g.closePath();
    g.fillPath();
}

} // namespace

Ref<KeyboardKey> KeyboardKey::keyWithKind(Kind kind, std::string title)
{
    auto key = make<KeyboardKey>();
    key->initWithFrame({});
    key->m_kind = kind;
    key->m_title = std::move(title);
    key->setBackgroundColor(Color::clearColor());
    key->setOpaque(false);
    // Indexed by Kind, so the order must follow the enum. The null slot belongs to Character,
    // which uses its title instead. setTitle leaves the label alone: the return key stays
    // "keyboard return" even when it reads "Go".
    static const char* const names[] = {nullptr, "shift", "delete", "layer", "space", "return"};
    key->setAccessibilityLabel(std::string("keyboard ") +
                               (kind == Kind::Character ? key->m_title : names[int(kind)]));
    return key;
}

void KeyboardKey::setTitle(std::string title)
{
    m_title = std::move(title);
    setNeedsDisplay();
}

void KeyboardKey::setLatched(bool on)
{
    m_latched = on;
    setNeedsDisplay();
}

void KeyboardKey::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    setNeedsDisplay();
}

void KeyboardKey::drawRect(Rect)
{
    GraphicsContext* g = currentContext();
    if (!g)
        return;
    const Rect b = bounds();
    const bool plain = m_kind == Kind::Character || m_kind == Kind::Space;
    // A darker edge under the key, then its face.
    g->setFillColorWithColor(*Color::colorWithRed(0.45f, 0.47f, 0.51f, 1));
    // Edge and face have the same size, but the edge sits one point lower. On a key 42 high it
    // spans 1 to 42 and the face 0 to 41, leaving a one-point dark strip at the bottom.
    fillRoundedRect(*g, {0, 1, b.size.width, b.size.height - 1}, 5);
    Ref<Color> face = plain ? Color::whiteColor() : Color::colorWithRed(0.68f, 0.70f, 0.74f, 1);
    // Pressing swaps the two greys: white keys darken and grey ones turn white. The later tests
    // override this, so a latched key is white whether pressed or not, and the return key has its
    // own pair of colours.
    if (isHighlighted())
        face = plain ? Color::colorWithRed(0.68f, 0.70f, 0.74f, 1) : Color::whiteColor();
    if (m_latched)
        face = Color::whiteColor();
    if (m_kind == Kind::Return)
        face = isHighlighted() ? Color::colorWithRed(0.68f, 0.70f, 0.74f, 1)
                               : Color::colorWithRed(0.16f, 0.44f, 0.89f, 1);
    g->setFillColorWithColor(*face);
    fillRoundedRect(*g, {0, 0, b.size.width, b.size.height - 1}, 5);

    // Shift and delete show a symbol; their titles serve only as names.
    std::string text = m_title;
    if (m_kind == Kind::Shift)
        text = "\u21E7";
    else if (m_kind == Kind::Delete)
        text = "\u232B";
    // Letters shrink with the key: at a height of 42 the 0.55 share is 23.1 and is capped at 22,
    // while at 32 it gives 17.6.
    const Ref<Font> font =
        m_kind == Kind::Character
            ? Font::systemFontOfSize(std::min(22.f, b.size.height * 0.55f))
            : Font::systemFontOfSize(m_kind == Kind::Shift || m_kind == Kind::Delete ? 20 : 14);
    g->setFillColorWithColor(m_kind == Kind::Return && !isHighlighted() ? *Color::whiteColor()
                                                                        : *Color::blackColor());
    const float lineHeight = font->lineHeight();
    // Centres the line on the face, which is one point shorter than the key, and rounds down to a
    // whole point so the text doesn't start between points.
    drawInRect(*g, text, {2, std::floor((b.size.height - 1 - lineHeight) / 2), b.size.width - 4, lineHeight},
               *font, LineBreakMode::TailTruncation, TextAlignment::Center);
}

Ref<KeyboardView> KeyboardView::keyboardWithFrame(Rect frame)
{
    auto v = make<KeyboardView>();
    v->initWithFrame(frame);
    return v;
}

bool KeyboardView::initWithFrame(Rect frame)
{
    View::initWithFrame(frame);
    setBackgroundColor(Color::colorWithRed(0.82f, 0.84f, 0.86f, 1));
    buildKeys();
    return true;
}

std::string KeyboardView::returnKeyTitle(ReturnKeyType type)
{
    switch (type)
    {
    case ReturnKeyType::Go:
        return "Go";
    case ReturnKeyType::Google:
    case ReturnKeyType::Yahoo:
    case ReturnKeyType::Search:
        return "Search";
    case ReturnKeyType::Join:
        return "Join";
    case ReturnKeyType::Next:
        return "Next";
    case ReturnKeyType::Route:
        return "Route";
    case ReturnKeyType::Send:
        return "Send";
    case ReturnKeyType::Done:
        return "Done";
    case ReturnKeyType::EmergencyCall:
        return "Emergency Call";
    case ReturnKeyType::Default:
        // Falls through to the return after the switch, which also covers a value outside the
        // enum.
        break;
    }
    return "return";
}

void KeyboardView::setReturnKeyType(ReturnKeyType type)
{
    m_returnKey->setTitle(returnKeyTitle(type));
}

void KeyboardView::buildKeys()
{
    auto add = [this](KeyboardKey::Kind kind, std::string title)
    {
        Ref<KeyboardKey> key = KeyboardKey::keyWithKind(kind, std::move(title));
        // The cast holds because this action is added to KeyboardKey objects only. It captures the
        // bare view pointer, not a Ref, so the keys don't keep their owner alive.
        key->addTarget(
            this, [this](Control& sender, Event*) { keyTapped(static_cast<KeyboardKey&>(sender)); },
            ControlEventTouchUpInside);
        addSubview(key.get());
        // m_keys holds the references; the raw pointers in m_characters and the named members rely
        // on it and stay valid only while it is unchanged.
        m_keys.push_back(key);
        return key.get();
    };
    for (const auto& row : letterRows())
        for (const auto& c : row)
            m_characters.push_back(add(KeyboardKey::Kind::Character, c));
    // The order of these five calls matters: layoutSubviews finds delete and space by their
    // position after the characters in m_keys.
    m_shiftKey = add(KeyboardKey::Kind::Shift, "shift");
    add(KeyboardKey::Kind::Delete, "delete");
    m_layerKey = add(KeyboardKey::Kind::Layer, "123");
    add(KeyboardKey::Kind::Space, "space");
    m_returnKey = add(KeyboardKey::Kind::Return, "return");
}

void KeyboardView::showLayer()
{
    const auto& rows = m_digits ? digitRows() : letterRows();
    // Runs on across the rows, matching the flat order in which buildKeys filled m_characters.
    std::size_t k = 0;
    for (const auto& row : rows)
        for (const auto& c : row)
        {
            // Named by the character of the layer, whether shift is held or not.
            m_characters[k]->setAccessibilityLabel("keyboard " + c);
            m_characters[k++]->setTitle(m_shift && !m_digits ? upper(c) : c);
        }
    m_shiftKey->setLatched(m_shift && !m_digits);
    // Digits have no upper case, so shift is disabled there and ignores taps until the letters
    // return.
    m_shiftKey->setEnabled(!m_digits);
    m_layerKey->setTitle(m_digits ? "ABC" : "123");
}

void KeyboardView::reset()
{
    m_shift = false;
    m_digits = false;
    showLayer();
}

void KeyboardView::keyTapped(KeyboardKey& key)
{
    Ref<KeyboardKey> keep(&key);
    View* responder = window() ? window()->firstResponder() : nullptr;
    switch (key.kind())
    {
    case KeyboardKey::Kind::Character:
        // The key's title already has the right case, so with shift on "q" types "Q". It has to be
        // read before showLayer below puts the lower-case titles back.
        if (responder)
            responder->insertText(key.title());
        if (m_shift)
        {
            // Shift holds for one character.
            m_shift = false;
            showLayer();
        }
        break;
    case KeyboardKey::Kind::Shift:
        m_shift = !m_shift;
        showLayer();
        break;
    case KeyboardKey::Kind::Delete:
        if (responder)
            responder->deleteBackward();
        break;
    case KeyboardKey::Kind::Layer:
        m_digits = !m_digits;
        // Dropping shift on each switch means that coming back from the digits shows lower-case
        // letters.
        m_shift = false;
        showLayer();
        break;
    case KeyboardKey::Kind::Space:
        if (responder)
            responder->insertText(" ");
        break;
    case KeyboardKey::Kind::Return:
        if (responder)
            responder->returnKey();
        break;
    }
}

void KeyboardView::layoutSubviews()
{
    // Four rows of equal height; ten key units across, each key a unit less its gaps.
    const Rect b = bounds();
    const float unit = b.size.width / 10;
    const float rowHeight = b.size.height / 4;
    // In a 320x216 view a unit is 32 and a row 54, so the gaps are 3 and 12 and a letter key
    // measures 29x42. The minimum of 3 keeps keys apart in narrow views.
    const float gapX = std::max(3.f, std::round(unit * 0.09f)), gapY = std::round(rowHeight * 0.22f);
    // Half of each gap goes before the key and the rest after it, so neighbours are a full gap
    // apart, give or take the rounding to whole points.
    auto place = [&](KeyboardKey* key, float fromUnit, float units, int row)
    {
        key->setFrame({std::round(fromUnit * unit + gapX / 2), std::round(float(row) * rowHeight + gapY / 2),
                       std::round(units * unit - gapX), std::round(rowHeight - gapY)});
    };
    std::size_t k = 0;
    for (int i = 0; i < 10; ++i)
        place(m_characters[k++], float(i), 1, 0);
    // Nine keys leave one unit over; starting at 0.5 centres the row.
    for (int i = 0; i < 9; ++i)
        place(m_characters[k++], 0.5f + float(i), 1, 1);
    // Seven keys from 1.5 to 8.5 leave 1.5 units at each end. Shift and delete take 1.35 of that,
    // and the other 0.15 sets them slightly apart from the letters.
    for (int i = 0; i < 7; ++i)
        place(m_characters[k++], 1.5f + float(i), 1, 2);
    place(m_shiftKey, 0, 1.35f, 2);
    // After the 26 characters (0 to 25) m_keys holds shift at 26, delete at 27, layer at 28, space
    // at 29 and return at 30, hence the offsets 1 and 3.
    place(m_keys[m_characters.size() + 1].get(), 8.65f, 1.35f, 2); // delete
    place(m_layerKey, 0, 2.5f, 3);
    place(m_keys[m_characters.size() + 3].get(), 2.5f, 5, 3); // space
    place(m_returnKey, 7.5f, 2.5f, 3);
}

void KeyboardView::drawRect(Rect)
{
    GraphicsContext* g = currentContext();
    if (!g)
        return;
    // A hairline along the top edge parts the keyboard from the page.
    g->setFillColorWithColor(*Color::colorWithRed(0.55f, 0.57f, 0.6f, 1));
    g->fillRect({0, 0, bounds().size.width, 1});
}

} // namespace platform
