#pragma once
// The bubble a map shows above a selected annotation view: the annotation's title (bold) and
// subtitle, with the view's left and right callout accessory views at its ends. A tap on an
// accessory that is a control is reported through the callback given at creation.

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform
{

class AnnotationView;

class CalloutView : public View
{
public:
    using AccessoryTapped = std::function<void(Control& control)>;

    // The accessory views move into the callout while it is shown (removeFromSuperview gives
    // them back to nobody; the annotation view keeps them).
    static Ref<CalloutView> calloutForAnnotationView(AnnotationView& view, AccessoryTapped tapped);
    ~CalloutView() override;

    [[nodiscard]] Label* titleLabel() const { return m_title.get(); }
    [[nodiscard]] Label* subtitleLabel() const { return m_subtitle.get(); }

    // Gives the accessories back and leaves the map.
    void dismiss();
    // Touches on the bubble stay with it (they do not reach the map beneath).
    void touchesBegan(const TouchSet&, Event*) override {}
    void touchesMoved(const TouchSet&, Event*) override {}
    void touchesEnded(const TouchSet&, Event*) override {}
    void touchesCancelled(const TouchSet&, Event*) override {}

    // Bottom centre at `tip` (the top centre of the annotation view), kept inside `within`.
    void placeAbove(Point tip, const Rect& within);

    [[nodiscard]] const char* className() const override { return "CalloutView"; }

    static constexpr float kHeight = 44;
    static constexpr float kPadding = 8;

    CalloutView() = default;

private:
    void releaseAccessories();

    Ref<Label> m_title;
    Ref<Label> m_subtitle;
    Ref<View> m_left;
    Ref<View> m_right;
};

} // namespace platform
