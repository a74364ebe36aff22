#pragma once
// An on/off control of the platform's fixed size (94 × 27): a tap flips it and sends
// value-changed; setOn by code sends nothing.

#include "platform/ui/Control.h"

namespace platform
{

class Switch : public Control
{
public:
    static constexpr Size kSize{94, 27};
    static Ref<Switch> switchWithFrame(Rect frame);
    bool initWithFrame(Rect frame) override;
    void setFrame(Rect frame) override;

    [[nodiscard]] bool isOn() const { return m_on; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);

    void touchesEnded(const TouchSet& touches, Event* event) override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "Switch"; }
    [[nodiscard]] std::string displayedText() const override { return m_on ? "ON" : "OFF"; }

private:
    bool m_on = false;
};

} // namespace platform
