#pragma once
// The status bar's view: a 20-point drawn strip along the top of the interface, following the
// application's status-bar state (hidden, orientation, style). In landscape it runs down the
// window's side (turned a quarter, width and height swapped), as the window stays portrait.

#include "platform/ui/Orientation.h"
#include "platform/ui/View.h"

namespace platform
{

class StatusBar : public View
{
public:
    static constexpr float kHeight = 20;

    // The bar's frame in window coordinates for a portrait screen of that size.
    [[nodiscard]] static Rect frameFor(Size screen, InterfaceOrientation o);

    static Ref<StatusBar> statusBarView();
    // Follows the application's state: frame, turn and visibility.
    void update();
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "StatusBar"; }
};

} // namespace platform
