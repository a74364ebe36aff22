#pragma once
// The insertion point of an editable text: a thin bar that shows while its text is first
// responder and blinks on the run loop's clock (half a second on, half off), held solid for a
// moment after each edit as it moves.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace platform
{

class TextCaret : public View
{
public:
    static constexpr double kBlinkInterval = 0.5;
    static constexpr float kWidth = 2;

    static Ref<TextCaret> caret();
    ~TextCaret() override;

    // Shows the bar and starts its blinking; stop hides it.
    void start();
    void stop();
    [[nodiscard]] bool isBlinking() const { return m_timer != nullptr; }
    // The text changed: the bar shows solid and its blinking starts over.
    void restart();

    [[nodiscard]] const char* className() const override { return "TextCaret"; }

private:
    Ref<Timer> m_timer;
};

} // namespace platform
