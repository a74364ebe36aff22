/*
 * Builds a table row from a content view plus labels and backgrounds that exist only when asked
 * for or supplied. Setters record state and request layout or drawing; layoutSubviews and drawRect
 * later read that state. Selection also acts at once: setSelected, setHighlighted and
 * setSelectedBackgroundView call showSelection, which puts the selected background in or takes it
 * out. initWithStyle has to run before the label getters or layout, because they use m_contentView
 * without a check.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform
{

namespace
{
// Strip given up by the content view when an accessory is set. The mark in drawRect, 6 wide and
// starting 14 from the right edge, falls inside it.
constexpr float kAccessoryWidth = 20;
} // namespace

Ref<TableViewCell> TableViewCell::cellWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<TableViewCell>();
    cell->initWithStyle(style, reuseIdentifier);
    return cell;
}

Ref<TableViewCell> TableViewCell::cellWithFrame(Rect frame, const std::string& reuseIdentifier)
{
    auto cell = cellWithStyle(TableViewCellStyle::Default, reuseIdentifier);
    cell->setFrame(frame);
    return cell;
}

bool TableViewCell::initWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    // The frame comes first because the content view takes its size from bounds(). This size is a
    // starting value that cellWithFrame replaces afterwards.
    initWithFrame({0, 0, 320, 44});
    m_style = style;
    m_reuseIdentifier = reuseIdentifier;
    m_contentView = View::viewWithFrame(bounds());
    m_contentView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_contentView.get());
    setBackgroundColor(Color::whiteColor());
    return true;
}

Label* TableViewCell::textLabel()
{
    if (!m_textLabel)
    {
        // A provisional frame, 300 wide in a 320 cell. The layout requested below replaces it with
        // one that allows for the accessory.
        m_textLabel = Label::labelWithFrame({10, 0, bounds().size.width - 20, bounds().size.height});
        m_textLabel->setFont(Font::boldSystemFontOfSize(18));
        m_textLabel->setBackgroundColor(Color::clearColor());
        m_contentView->addSubview(m_textLabel.get());
        setNeedsLayout();
    }
    return m_textLabel.get();
}

Label* TableViewCell::detailTextLabel()
{
    if (!m_detailTextLabel)
    {
        m_detailTextLabel = Label::labelWithFrame({10, 0, bounds().size.width - 20, 20});
        m_detailTextLabel->setFont(Font::systemFontOfSize(14));
        m_detailTextLabel->setBackgroundColor(Color::clearColor());
        m_contentView->addSubview(m_detailTextLabel.get());
        setNeedsLayout();
    }
    return m_detailTextLabel.get();
}

void TableViewCell::setBackgroundView(Ref<View> view)
{
    // The old view has to leave the hierarchy before the member is overwritten, as the member is
    // what finds it. A null argument simply clears the background.
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts it behind the content view, and behind a selected background, which is inserted
    // directly below the content view.
    if (m_backgroundView)
        insertSubview(m_backgroundView.get(), 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(Ref<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // If the cell is already selected or highlighted, the new view appears now and not at the next
    // change of state.
    showSelection();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessory = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    showSelection();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    showSelection();
}

void TableViewCell::setEditing(bool editing, bool)
{
    m_editing = editing;
    setNeedsLayout();
}

void TableViewCell::prepareForReuse()
{
    // Going through the virtual setters lets subclass overrides see the reset. Text, accessory and
    // background views are kept, so whoever reuses the cell sets those again.
    setSelected(false);
    setHighlighted(false);
    setEditing(false);
}

void TableViewCell::showSelection()
{
    // Either flag is enough, so clearing the highlight on a selected row leaves it lit.
    const bool on = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (m_textLabel)
        m_textLabel->setHighlighted(on);
    if (m_selectedBackgroundView)
    {
        // The superview test avoids a second insertion when both flags come on in turn, such as
        // highlighted and then selected.
        if (on && m_selectedBackgroundView->superview() != this)
        {
            m_selectedBackgroundView->setFrame(bounds());
            insertSubviewBelow(m_selectedBackgroundView.get(), m_contentView.get());
        }
        else if (!on)
            m_selectedBackgroundView->removeFromSuperview();
    }
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews()
{
    const Rect b = bounds();
    const float accessory = m_accessory == TableViewCellAccessoryType::None ? 0 : kAccessoryWidth;
    // In a cell 320 wide with an accessory the content view gets 300, and the text label below
    // gets 280.
    m_contentView->setFrame({0, 0, b.size.width - accessory, b.size.height});
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
    const float w = m_contentView->bounds().size.width;
    if (m_textLabel && m_detailTextLabel && m_style == TableViewCellStyle::Subtitle)
    {
        m_textLabel->setFrame({10, 2, w - 20, b.size.height * 0.55f});
        m_detailTextLabel->setFrame({10, b.size.height * 0.55f, w - 20, b.size.height * 0.4f});
    }
    else if (m_textLabel)
        m_textLabel->setFrame({10, 0, w - 20, b.size.height});
}

void TableViewCell::drawRect(Rect)
{
    GraphicsContext* g = currentContext();
    if (!g)
        return;
    const Rect b = bounds();
    // The plain fill stands in only when there is no selected background view to show the state.
    const bool on = (m_selected || m_highlighted) && !m_selectedBackgroundView &&
                    m_selectionStyle != TableViewCellSelectionStyle::None;
    if (on)
    {
        g->setFillColorWithColor(m_selectionStyle == TableViewCellSelectionStyle::Gray
                                     ? *Color::colorWithWhite(0.6f, 1)
                                     : *Color::colorWithRed(0.02f, 0.45f, 0.92f, 1));
        g->fillRect(b);
    }
    // The separator.
    g->setFillColorWithColor(*Color::colorWithWhite(0.88f, 1));
    // Drawn after the selection fill, which covers the whole bounds and would otherwise hide it.
    g->fillRect({0, b.size.height - 1, b.size.width, 1});
    if (m_accessory != TableViewCellAccessoryType::None)
    {
        g->setFillColorWithColor(*Color::colorWithWhite(0.5f, 1));
        // In a 320 by 44 cell this covers x 306 to 312 and y 18 to 26, centred vertically.
        g->fillRect({b.size.width - 14, b.size.height / 2 - 4, 6, 8});
    }
}

std::string TableViewCell::displayedText() const
{
    return m_textLabel ? m_textLabel->text() : std::string();
}

} // namespace platform
