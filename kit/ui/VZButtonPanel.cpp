/*
 * Arranges a grid of slot views, each a placeholder or an entry that wraps a real button.
 * m_buttons holds the slots in reading order, so a button's position is its index there. Changes
 * to the slots or the settings only ask for a layout; layoutSubviews then works out from the frame
 * how many rows and columns fit, places the slots and hides the rest. The grid steps by the
 * configured button size, not by the size of the view in the slot.
 */
#include "kit/ui/VZButtonPanel.h"

#include "platform/ui/Control.h"

#include <cmath>

using namespace platform;

VZPointer<VZButtonPanelEntry> VZButtonPanelEntry::entryWithButton(VZPointer<View> button)
{
    if (!button)
        return {};
    // This undoes an earlier disableButton when the same button is put into a slot again. A view
    // that is not a control is accepted too and is only shown.
    if (auto* control = dynamic_cast<Control*>(button.get()))
        control->setEnabled(true);
    button->setHidden(false);
    auto entry = make<VZButtonPanelEntry>();
    // The frame is copied before the button is moved to the entry's origin: a button at (12, 8)
    // sized 60 by 60 gives an entry at (12, 8) and itself ends at (0, 0).
    Rect f = button->frame();
    if (!entry->initWithFrame(f))
        return {};
    entry->m_button = button;
    button->setFrame({0, 0, f.size.width, f.size.height});
    entry->addSubview(button.get());
    return entry;
}

// A null image just takes the present decoration off.
void VZButtonPanelEntry::replaceDecoration(VZPointer<PlatformImage> image)
{
    if (m_decoration)
        m_decoration->removeFromSuperview();
    m_decoration = {};
    if (!image)
        return;
    m_decoration = ImageView::imageViewWithImage(image);
    m_decoration->setContentMode(ContentMode::Center);
    // The button's frame is already in the entry's coordinates, so it can serve unchanged for the
    // image view that covers it.
    m_decoration->setFrame(m_button ? m_button->frame() : bounds());
    addSubview(m_decoration.get());
    bringSubviewToFront(m_decoration.get());
}

VZPointer<VZButtonPanel> VZButtonPanel::panelWithFrame(Rect frame, int maxButtonCount, Size buttonSize,
                                                       Size buttonSpacing,
                                                       VZPointer<PlatformImage> emptyImage)
{
    auto p = make<VZButtonPanel>();
    if (!p->initWithFrame(frame, maxButtonCount, buttonSize, buttonSpacing, std::move(emptyImage)))
        return {};
    return p;
}

bool VZButtonPanel::initWithFrame(Rect frame, int maxButtonCount, Size buttonSize, Size buttonSpacing,
                                  VZPointer<PlatformImage> emptyImage)
{
    if (!View::initWithFrame(frame))
        return false;
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // A negative count becomes 0, a panel without slots. The count, size and image must be stored
    // before addPlaceholderButtons, which reads them.
    m_maxButtonCount = std::max(0, maxButtonCount);
    m_buttonSize = buttonSize;
    m_buttonSpacing = buttonSpacing;
    m_emptyButtonSlotImage = std::move(emptyImage);
    addPlaceholderButtons();
    return true;
}

void VZButtonPanel::configureMaxButtonCount(int maxButtonCount, Size buttonSize, Size buttonSpacing,
                                            VZPointer<PlatformImage> emptyImage)
{
    m_maxButtonCount = std::max(0, maxButtonCount);
    m_buttonSize = buttonSize;
    m_buttonSpacing = buttonSpacing;
    m_emptyButtonSlotImage = std::move(emptyImage);
    // A fresh slot array; the old slot views still leave the panel.
    std::vector<VZPointer<View>> old;
    old.swap(m_buttons);
    for (auto& v : old)
        v->removeFromSuperview();
    // m_buttons is empty by now, so this call only fills it with placeholders of the new size and
    // image. Real buttons set earlier are gone and have to be set again.
    removeAllButtons();
}

void VZButtonPanel::addPlaceholderButtons()
{
    // Counting starts at the present slot number, so filled slots are untouched: with 4 slots and
    // a maximum of 6 it adds two, and with 6 slots and a maximum of 4 it adds none and removes
    // none.
    for (int i = int(m_buttons.size()); i < m_maxButtonCount; ++i)
    {
        VZPointer<View> slot;
        if (m_emptyButtonSlotImage)
        {
            auto iv = ImageView::imageViewWithImage(m_emptyButtonSlotImage);
            iv->setContentMode(ContentMode::Center);
            slot = iv;
        }
        else
            slot = View::view();
        slot->setFrame({0, 0, m_buttonSize.width, m_buttonSize.height});
        m_buttons.push_back(slot);
        addSubview(slot.get());
    }
    setNeedsLayout();
}

// Both limits are checked because m_buttons can be longer than the maximum after setMaxButtons has
// lowered it: with 6 slots and a maximum of 4, position 5 exists but is refused.
void VZButtonPanel::setButton(VZPointer<View> button, int position)
{
    // The caller is to keep to the slot count; a position outside it is ignored.
    if (position < 0 || std::size_t(position) >= m_buttons.size() || position >= m_maxButtonCount || !button)
        return;
    m_buttons[std::size_t(position)]->removeFromSuperview();
    auto entry = VZButtonPanelEntry::entryWithButton(std::move(button));
    if (!entry)
        return;
    m_buttons[std::size_t(position)] = entry;
    addSubview(entry.get());
    setNeedsLayout();
}

void VZButtonPanel::removeAllButtons()
{
    for (auto& v : m_buttons)
        v->removeFromSuperview();
    m_buttons.clear();
    addPlaceholderButtons();
}

// After a lower count the surplus views stay in m_buttons and layoutSubviews still places them;
// removeAllButtons or configureMaxButtonCount drops them. Raising the count again uses them before
// new placeholders are made.
void VZButtonPanel::setMaxButtons(int count)
{
    count = std::max(0, count);
    bool more = count > m_maxButtonCount;
    m_maxButtonCount = count;
    if (more)
        addPlaceholderButtons();
    setNeedsLayout();
}

void VZButtonPanel::disableButton(View* button, VZPointer<PlatformImage> decoration)
{
    // Buttons are compared by address inside their entries; placeholders fail the cast and are
    // passed over.
    for (auto& v : m_buttons)
        if (auto* entry = dynamic_cast<VZButtonPanelEntry*>(v.get()); entry && entry->button() == button)
        {
            if (auto* control = dynamic_cast<Control*>(entry->button()))
                control->setEnabled(false);
            entry->replaceDecoration(decoration);
        }
}

void VZButtonPanel::setHeaderView(VZPointer<View> header)
{
    if (m_headerView)
        m_headerView->removeFromSuperview();
    m_headerView = std::move(header);
    if (m_headerView)
        addSubview(m_headerView.get());
    setNeedsLayout();
}

void VZButtonPanel::setCenteredVertically(bool on)
{
    m_centeredVertically = on;
    setNeedsLayout();
}

void VZButtonPanel::setFixedNumColumns(int columns)
{
    m_fixedNumColumns = std::max(0, columns);
    setNeedsLayout();
}

void VZButtonPanel::setWithNavBar(bool on)
{
    m_withNavBar = on;
    setNeedsLayout();
}

void VZButtonPanel::setFrame(Rect frame)
{
    View::setFrame(frame);
    setNeedsLayout();
}

void VZButtonPanel::layoutSubviews()
{
    if (!m_headerView && m_buttons.empty())
        return;
    Rect f = frame();
    float wp = f.size.width, hp = f.size.height;
    float hh = 0;
    if (m_headerView)
    {
        Size hs = m_headerView->frame().size;
        m_headerView->setFrame({std::round((bounds().size.width - hs.width) / 2), 0, hs.width, hs.height});
        hh = hs.height;
    }
    float sw = m_buttonSpacing.width, sh = m_buttonSpacing.height;
    float bw = m_buttonSize.width, bh = m_buttonSize.height;
    // One spacing is added to the space because n rows have only n - 1 gaps. With 320 high, a 50
    // high header, rows of 60 and gaps of 10, (10 + 270) / 70 gives 4 rows, which fill the 270
    // exactly; 270 / 70 would give 3. The test before it avoids dividing by zero.
    int rows = sh + bh > 0 ? int(std::floor((sh + hp - hh) / (sh + bh))) : 0;
    int columns = m_fixedNumColumns;
    if (columns == 0)
        columns = sw + bw > 0 ? int(std::floor((sw + wp) / (sw + bw))) : 0;
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Four columns of 60 with gaps of 10 take 270, so in a width of 320 the first starts at 25. A
    // fixed column count is not checked against the width, and too many columns make this
    // negative.
    float firstX = std::round((wp - (float(columns - 1) * sw + float(columns) * bw)) / 2);
    // Centring uses the rows that fit, not the rows that are filled. At 300 high with a 50 high
    // header, three rows of 60 with gaps of 10 take 200 of the 250 left, so y is 75.
    float y =
        m_centeredVertically ? std::round(hh + (hp - hh - (float(rows - 1) * sh + float(rows) * bh)) / 2) : 0;
    std::size_t i = 0;
    for (int r = 0; r < rows && i < m_buttons.size(); ++r)
    {
        float x = firstX;
        // Only the first row is raised, since y itself is unchanged and the later rows stay where
        // they were.
        float rowY = y - (r == 0 && m_withNavBar && m_maxButtonCount > 3 ? 15 : 0);
        for (int c = 0; c < columns && i < m_buttons.size(); ++c, ++i)
        {
            View* v = m_buttons[i].get();
            Size s = v->frame().size;
            v->setFrame({x, rowY, s.width, s.height});
            v->setHidden(false);
            x += bw + sw;
        }
        y += bh + sh;
    }
    // i carries on from the grid, so these are the slots that did not fit. They are hidden, not
    // removed, and a later layout with more room shows them again.
    for (; i < m_buttons.size(); ++i)
        m_buttons[i]->setHidden(true);
}
