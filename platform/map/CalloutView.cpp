/*
 * Builds the bubble from left to right and borrows the annotation view's accessories while it
 * exists. The factory moves them in, measures the text, sets the final width and hooks up the
 * controls; releaseAccessories undoes the borrowing, on dismissal or on destruction. The new
 * bubble sits at the origin until placeAbove positions it.
 */
#include "platform/map/CalloutView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/map/MapView.h"

#include <algorithm>

namespace platform
{

Ref<CalloutView> CalloutView::calloutForAnnotationView(AnnotationView& view, AccessoryTapped tapped)
{
    auto callout = make<CalloutView>();
    (void)callout->initWithFrame({{0, 0}, {0, kHeight}});
    callout->setBackgroundColor(Color::colorWithWhite(0, 0.75f));
    const Ref<MapAnnotation>& annotation = view.annotation();
    const std::string title = annotation ? annotation->title() : std::string();
    const std::string subtitle = annotation ? annotation->subtitle() : std::string();

    const auto label = [](const std::string& text, Ref<Font> font)
    {
        auto l = Label::labelWithFrame({});
        l->setFont(std::move(font));
        l->setTextColor(Color::whiteColor());
        l->setBackgroundColor(Color::clearColor());
        l->setText(text);
        l->sizeToFit();
        return l;
    };
    callout->m_title = label(title, Font::boldSystemFontOfSize(17));
    if (!subtitle.empty())
        callout->m_subtitle = label(subtitle, Font::systemFontOfSize(12));
    callout->m_left = Ref<View>(view.leftCalloutAccessoryView());
    callout->m_right = Ref<View>(view.rightCalloutAccessoryView());

    // x is the left edge of the next item. With a left accessory 30 wide, text 100 wide and
    // nothing on the right, the text starts at 46 and the bubble ends up 154 wide.
    float x = kPadding;
    if (callout->m_left)
    {
        const Size s = callout->m_left->frame().size;
        callout->m_left->removeFromSuperview();
        callout->m_left->setFrame({{x, (kHeight - s.height) / 2}, s});
        callout->addSubview(callout->m_left.get());
        x += s.width + kPadding;
    }
    // Both labels get the wider width, so they share a left edge and the right accessory clears
    // the longer one.
    const float textWidth = std::max(callout->m_title->frame().size.width,
                                     callout->m_subtitle ? callout->m_subtitle->frame().size.width : 0.f);
    const float titleHeight = callout->m_title->frame().size.height;
    if (callout->m_subtitle)
    {
        const float subtitleHeight = callout->m_subtitle->frame().size.height;
        // The two lines are centred as one block: heights 20 and 14 give top 5, with the subtitle
        // at 25.
        const float top = (kHeight - titleHeight - subtitleHeight) / 2;
        callout->m_title->setFrame({{x, top}, {textWidth, titleHeight}});
        callout->m_subtitle->setFrame({{x, top + titleHeight}, {textWidth, subtitleHeight}});
        callout->addSubview(callout->m_subtitle.get());
    }
    else
        callout->m_title->setFrame({{x, (kHeight - titleHeight) / 2}, {textWidth, titleHeight}});
    callout->addSubview(callout->m_title.get());
    x += textWidth + kPadding;
    if (callout->m_right)
    {
        const Size s = callout->m_right->frame().size;
        callout->m_right->removeFromSuperview();
        callout->m_right->setFrame({{x, (kHeight - s.height) / 2}, s});
        callout->addSubview(callout->m_right.get());
        x += s.width + kPadding;
    }
    callout->setFrame({{0, 0}, {x, kHeight}});

    // Registered under the callout's own address, the key releaseAccessories later uses to remove
    // the handler again.
    for (const Ref<View>& accessory : {callout->m_left, callout->m_right})
        if (auto* control = dynamic_cast<Control*>(accessory.get()))
            control->addTarget(
                callout.get(),
                [tapped](Control& sender, Event*)
                {
                    if (tapped)
                        tapped(sender);
                },
                ControlEventTouchUpInside);
    return callout;
}

CalloutView::~CalloutView()
{
    // Covers a bubble dropped without dismiss; after a dismiss the references are empty and this
    // does nothing.
    releaseAccessories();
}

void CalloutView::dismiss()
{
    releaseAccessories();
    removeFromSuperview();
}

void CalloutView::releaseAccessories()
{
    for (const Ref<View>& accessory : {m_left, m_right})
    {
        if (!accessory)
            continue;
        // The control can outlive the bubble and be shown in another one, where a handler left
        // behind would report the tap a second time.
        if (auto* control = dynamic_cast<Control*>(accessory.get()))
            control->removeTarget(this, ControlEventTouchUpInside);
        // An accessory that has since moved into another view is left where it is.
        if (accessory->superview() == this)
            accessory->removeFromSuperview();
    }
    m_left = {};
    m_right = {};
}

void CalloutView::placeAbove(Point tip, const Rect& within)
{
    const Size s = frame().size;
    float x = tip.x - s.width / 2;
    // std::clamp needs its upper bound no lower than its lower one, hence the max: a bubble wider
    // than the area lines up with its left edge. In an area from 0 to 320, a bubble 154 wide with
    // its tip at 300 moves from 223 to 166.
    x = std::clamp(x, within.origin.x,
                   std::max(within.origin.x, within.origin.x + within.size.width - s.width));
    setFrame({{x, tip.y - s.height}, s});
}

} // namespace platform
