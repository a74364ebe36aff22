/*
 * Shows the last entries of a stack of navigation items as a title, side buttons and a back
 * button. Changes to the stack, or to an item on display, go through rebuild, which discards the
 * old subviews, makes new ones and lays them out. layoutSubviews can also run alone after a
 * resize, and it then chooses the back title again. Items point back at the bar so they can report
 * changes, and that pointer is set and cleared as they enter and leave.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform
{

Ref<NavigationBar> NavigationBar::bar(float width)
{
    auto b = make<NavigationBar>();
    b->initWithFrame({0, 0, width, kHeight});
    return b;
}

bool NavigationBar::initWithFrame(Rect frame)
{
    View::initWithFrame(frame);
    setAutoresizingMask(AutoresizingFlexibleWidth);
    rebuild();
    return true;
}

NavigationBar::~NavigationBar()
{
    // Items are shared and may outlive the bar, so their pointers to it are cleared.
    for (auto& item : m_items)
        item->setBar(nullptr);
}

void NavigationBar::setItems(std::vector<Ref<NavigationItem>> items, bool)
{
    // Old items are released before new ones are attached, so an item found in both lists ends up
    // pointing at this bar. Entries must not be empty, as each is dereferenced.
    for (auto& item : m_items)
        item->setBar(nullptr);
    m_items = std::move(items);
    for (auto& item : m_items)
        item->setBar(this);
    rebuild();
}

bool NavigationBar::pushNavigationItem(Ref<NavigationItem> item, bool)
{
    if (!item)
        return false;
    // The delegate can refuse before anything changes; it hears of the push once the new item is
    // on display.
    if (m_delegate && !m_delegate->navigationBarShouldPushItem(*this, *item))
        return false;
    item->setBar(this);
    m_items.push_back(item);
    rebuild();
    if (m_delegate)
        m_delegate->navigationBarDidPushItem(*this, *item);
    return true;
}

Ref<NavigationItem> NavigationBar::popNavigationItemAnimated(bool)
{
    if (m_items.empty())
        return {};
    // This reference keeps the item alive after pop_back, for the delegate and the caller.
    Ref<NavigationItem> top = m_items.back();
    if (m_delegate && !m_delegate->navigationBarShouldPopItem(*this, *top))
        return {};
    m_items.pop_back();
    top->setBar(nullptr);
    rebuild();
    if (m_delegate)
        m_delegate->navigationBarDidPopItem(*this, *top);
    return top;
}

void NavigationBar::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    setNeedsDisplay();
}

void NavigationBar::setTintColor(Ref<Color> tint)
{
    m_tint = std::move(tint);
    setNeedsDisplay();
}

void NavigationBar::backTapped()
{
    // A handler replaces the default pop entirely. It is called through a copy, so it may replace
    // m_backHandler while it runs.
    if (m_backHandler)
    {
        auto handler = m_backHandler;
        handler();
        return;
    }
    // The first item stays: a tap pops when there is one to go back to, while
    // popNavigationItemAnimated itself would also remove the last one.
    if (m_items.size() >= 2)
        popNavigationItemAnimated(true);
}

void NavigationBar::itemDidChange(NavigationItem* item)
{
    // Other items are not on display; their changes are picked up when a later rebuild shows them.
    if (item == topItem() || item == backItem())
        rebuild();
}

Ref<View> NavigationBar::viewForItem(BarButtonItem* item)
{
    if (!item)
        return {};
    // A custom view is used as it is, without the styling or the tap action set up below.
    if (item->customView())
        return Ref<View>(item->customView());
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitleForAllStates(item->title());
    if (item->image())
        button->setImage(item->image(), ControlStateNormal);
    button->setTitleColorForAllStates(Color::whiteColor());
    button->setFont(Font::boldSystemFontOfSize(12));
    button->setEnabled(item->isEnabled());
    button->setTag(item->tag());
    // The button's action holds the item, so a tap can still reach it after the caller lets go.
    Ref<BarButtonItem> keep(item);
    button->addTarget(
        this, [keep](Control&, Event*) { keep->sendAction(); }, ControlEventTouchUpInside);
    return button;
}

void NavigationBar::rebuild()
{
    // Views leave the bar while the members still point at them; clearing the members first would
    // strand them as subviews.
    for (View* v : {static_cast<View*>(m_titleLabel.get()), static_cast<View*>(m_backButton.get()),
                    m_leftView.get(), m_rightView.get(), m_titleView})
        if (v)
            v->removeFromSuperview();
    m_titleLabel = nullptr;
    m_backButton = nullptr;
    m_leftView = nullptr;
    m_rightView = nullptr;
    m_titleView = nullptr;
    NavigationItem* top = topItem();
    if (!top)
    {
        setNeedsLayout();
        return;
    }
    // An item's own title view replaces the label, so at most one of m_titleView and m_titleLabel
    // is set.
    if (top->titleView())
    {
        m_titleView = top->titleView();
        addSubview(m_titleView);
    }
    else
    {
        m_titleLabel = Label::labelWithFrame({0, 0, 200, 30});
        m_titleLabel->setText(top->title());
        m_titleLabel->setFont(Font::boldSystemFontOfSize(20));
        m_titleLabel->setTextColor(Color::whiteColor());
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setBackgroundColor(Color::clearColor());
        // A title a little wider than the room between the side items shrinks to fit, down to 12 points.
        m_titleLabel->setAdjustsFontSizeToFitWidth(true);
        m_titleLabel->setMinimumFontSize(12);
        addSubview(m_titleLabel.get());
    }
    // A left item takes the place of the back button, even when there is a page to go back to.
    if (top->leftBarButtonItem())
    {
        m_leftView = viewForItem(top->leftBarButtonItem());
        addSubview(m_leftView.get());
    }
    else if (NavigationItem* back = backItem(); back && !top->hidesBackButton())
    {
        // The title comes from the item behind the top one, with its back bar button item taking
        // precedence over its own title.
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        m_backButton = Button::buttonWithType(ButtonType::Custom);
        m_backButton->setFont(Font::boldSystemFontOfSize(12));
        // The full title is kept so that a wider bar can show it again after "Back" was used. It
        // and the font must be set before showBackTitle, which measures with them.
        m_backTitle = title;
        m_backButton->setTitleColorForAllStates(Color::whiteColor());
        showBackTitle();
        m_backButton->addTarget(
            this, [this](Control&, Event*) { backTapped(); }, ControlEventTouchUpInside);
        addSubview(m_backButton.get());
    }
    if (top->rightBarButtonItem())
    {
        m_rightView = viewForItem(top->rightBarButtonItem());
        addSubview(m_rightView.get());
    }
    setNeedsLayout();
    // Laid out at once, so the new subviews have their frames when rebuild returns.
    layoutSubviews();
}

void NavigationBar::showBackTitle()
{
    // The previous page's title, or "Back" when there is none or it is too long for the button's
    // greatest width (a third of the bar), rather than a cut title.
    std::string title = m_backTitle;
    // The 12 matches the padding layoutSubviews adds. On a bar 320 wide the limit is about 106.7:
    // a title 90 wide needs 102 and stays, one 100 wide needs 112 and becomes "Back".
    if (title.empty() || sizeWithFont(title, *m_backButton->font()).width + 12 > bounds().size.width / 3)
        title = "Back";
    m_backButton->setTitleForAllStates(title);
    m_backButton->setAccessibilityLabel(title);
}

void NavigationBar::layoutSubviews()
{
    // The bar's width may have changed since the title was chosen, so it is decided again before
    // measuring.
    if (m_backButton)
        showBackTitle();
    const Rect b = bounds();
    const float w = b.size.width;
    const float h = b.size.height;
    // Places one side view and returns the room it takes with its 5 point margin, or 0 without a
    // view.
    auto side = [&](View* v, bool left)
    {
        if (!v)
            return 0.0f;
        Size s = v->sizeThatFits({w / 3, 30});
        // At least 50 and at most a third of the bar: at 320, a content width of 20 gives 50 and
        // 200 gives about 106.7. On a very narrow bar the third wins over the 50.
        float bw = std::min(std::max(s.width + 12, 50.0f), w / 3);
        float bh = 30;
        // Views other than buttons keep their own size, capped to a third of the width and the
        // bar's height.
        if (auto* custom = v; custom && custom != m_backButton.get() && !dynamic_cast<Button*>(custom))
        {
            bw = std::min(custom->frame().size.width, w / 3);
            bh = std::min(custom->frame().size.height, h);
        }
        v->setFrame({left ? 5 : w - 5 - bw, (h - bh) / 2, bw, bh});
        return bw + 5;
    };
    View* leftView = m_leftView ? m_leftView.get() : static_cast<View*>(m_backButton.get());
    float l = side(leftView, true);
    float r = side(m_rightView.get(), false);
    if (m_titleLabel)
    {
        // Centred on the bar, moved aside where a side item would cover it, and cut only when the
        // room between the side items is too small for the whole text.
        const float text =
            m_titleLabel->font() ? sizeWithFont(m_titleLabel->text(), *m_titleLabel->font()).width + 2 : 0;
        const float from = l + 5, to = w - r - 5;
        const float width = std::min(text, std::max(0.0f, to - from));
        float x = std::round((w - width) / 2);
        // With w 320, l 100, r 0 and a text of 200, the range runs from 105 to 315. Centring gives
        // x 60, which moves to 105 to clear the left item.
        x = std::min(std::max(x, from), to - width);
        m_titleLabel->setFrame({x, (h - 30) / 2, width, 30});
    }
    if (m_titleView)
    {
        // A custom title view keeps its size and is centred on the bar without regard to the side
        // items.
        Size s = m_titleView->frame().size;
        m_titleView->setFrame({(w - s.width) / 2, (h - s.height) / 2, s.width, s.height});
    }
}

void NavigationBar::drawRect(Rect)
{
    GraphicsContext* g = currentContext();
    if (!g)
        return;
    // A tint wins over the bar style, and an empty tint falls back to it.
    Ref<Color> c = m_tint ? m_tint
                          : (m_barStyle == BarStyle::Black ? Color::blackColor()
                                                           : Color::colorWithRed(0.43f, 0.52f, 0.64f, 1));
    g->setFillColorWithColor(*c);
    g->fillRect(bounds());
    // A translucent black line, one point high, marks the bottom edge and is drawn over the fill.
    g->setFillColorWithColor(*Color::colorWithWhite(0, 0.3f));
    g->fillRect({0, bounds().size.height - 1, bounds().size.width, 1});
}

} // namespace platform
