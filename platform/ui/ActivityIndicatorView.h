#pragma once
// The spinning wait indicator: twelve spokes that step round every 1/12 s on the main run loop
// while animating. White-large is 37 × 37 points, white and grey 20 × 20. Hidden while stopped
// when hidesWhenStopped (the default).

#include "platform/ui/View.h"

namespace platform
{

enum class ActivityIndicatorViewStyle
{
    WhiteLarge = 0,
    White = 1,
    Gray = 2,
};

class ActivityIndicatorView : public View
{
public:
    ActivityIndicatorView();
    ~ActivityIndicatorView() override;
    static Ref<ActivityIndicatorView> indicatorWithStyle(ActivityIndicatorViewStyle style);
    [[nodiscard]] bool initWithActivityIndicatorStyle(ActivityIndicatorViewStyle style);

    [[nodiscard]] ActivityIndicatorViewStyle style() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return bool(m_timer); }
    [[nodiscard]] bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    [[nodiscard]] int step() const { return m_step; }

    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "ActivityIndicatorView"; }

private:
    ActivityIndicatorViewStyle m_style = ActivityIndicatorViewStyle::White;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    Ref<Object> m_timer; // a Timer
};

} // namespace platform
