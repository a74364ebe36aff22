/*
 * Places and paints the strip from the application's shared state. statusBarView builds it and
 * runs update() once; a later change of hiding or orientation shows after another update(), which
 * redoes visibility, geometry and repaint together. drawRect reads the style itself at each paint.
 */
#include "platform/ui/StatusBar.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/StringDrawing.h"

namespace platform
{

Rect StatusBar::frameFor(Size s, InterfaceOrientation o)
{
    switch (o)
    {
    case InterfaceOrientation::Portrait:
        return {0, 0, s.width, kHeight};
    case InterfaceOrientation::PortraitUpsideDown:
        return {0, s.height - kHeight, s.width, kHeight};
    // On a 320 × 480 screen this is {300, 0, 20, 480}, the right edge of the upright window.
    case InterfaceOrientation::LandscapeRight:
        return {s.width - kHeight, 0, kHeight, s.height};
    case InterfaceOrientation::LandscapeLeft:
        return {0, 0, kHeight, s.height};
    }
    return {};
}

Ref<StatusBar> StatusBar::statusBarView()
{
    auto v = make<StatusBar>();
    if (!v->initWithFrame({}))
        return {};
    v->setUserInteractionEnabled(false);
    v->update();
    return v;
}

void StatusBar::update()
{
    Application& app = Application::sharedApplication();
    setHidden(app.isStatusBarHidden());
    int n = app.statusBarOrientation();
    // A number outside 1 to 4 is not cast; portrait stands in.
    auto o = n >= 1 && n <= 4 ? InterfaceOrientation(n) : InterfaceOrientation::Portrait;
    Size s = Device::profile().screenSize();
    Rect f = frameFor(s, o);
    // Bounds hold the unturned strip, and the transform turns it about the centre. For
    // LandscapeRight on 320 × 480 the bounds are 480 × 20 and the centre (310, 240), which covers
    // the frame above.
    setTransform(transformForOrientation(o));
    setBounds({0, 0, isLandscape(o) ? s.height : s.width, kHeight});
    setCenter({f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    setNeedsDisplay();
}

void StatusBar::drawRect(Rect)
{
    GraphicsContext* ctx = currentContext();
    if (!ctx)
        return;
    Rect b = bounds();
    int style = Application::sharedApplication().statusBarStyle();
    // Style 0 is grey with black text; 1 is half-clear black and other values solid black, both
    // with white text.
    if (style == 0)
        ctx->setRGBFillColor(0.75f, 0.77f, 0.8f, 1);
    else
        ctx->setRGBFillColor(0, 0, 0, style == 1 ? 0.5f : 1);
    ctx->fillRect(b);
    auto font = Font::boldSystemFontOfSize(12);
    if (style == 0)
        ctx->setRGBFillColor(0, 0, 0, 1);
    else
        ctx->setRGBFillColor(1, 1, 1, 1);
    drawInRect("9:41", {b.origin.x, b.origin.y + 3, b.size.width, 16}, *font, LineBreakMode::Clip,
               TextAlignment::Center);
}

} // namespace platform
