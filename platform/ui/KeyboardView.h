#pragma once
// The drawn on-screen keyboard: rows of letter keys (or digits and punctuation), shift, delete,
// the layer switch, space and return titled after the first responder's return key type. A tap
// on a key types into the window's first responder. Keys answer hit testing like any control, so
// a finger, a mouse click or a scripted tap on "keyboard q" all type; they show no text to text
// searches, which would otherwise find a key before a page's own button of the same title.

#include "platform/ui/Control.h"
#include "platform/ui/TextEditing.h"

#include <string>
#include <vector>

namespace platform
{

class KeyboardKey : public Control
{
public:
    enum class Kind
    {
        Character,
        Shift,
        Delete,
        Layer,
        Space,
        Return,
    };

    static Ref<KeyboardKey> keyWithKind(Kind kind, std::string title);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    // A toggle key (shift) drawn as held.
    void setLatched(bool on);

    void setHighlighted(bool highlighted) override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "KeyboardKey"; }

private:
    Kind m_kind = Kind::Character;
    std::string m_title;
    bool m_latched = false;
};

class KeyboardView : public View
{
public:
    static Ref<KeyboardView> keyboardWithFrame(Rect frame);
    bool initWithFrame(Rect frame) override;

    // The return key's title for a return key type ("return", "Go", "Send", …).
    [[nodiscard]] static std::string returnKeyTitle(ReturnKeyType type);
    // Titles the return key after the responder's return key type.
    void setReturnKeyType(ReturnKeyType type);
    // Back to lower-case letters (each time the keyboard comes up).
    void reset();
    [[nodiscard]] bool isShifted() const { return m_shift; }
    [[nodiscard]] bool showsDigits() const { return m_digits; }
    [[nodiscard]] const std::vector<Ref<KeyboardKey>>& keys() const { return m_keys; }

    void layoutSubviews() override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "KeyboardView"; }

private:
    void buildKeys();
    void showLayer();
    void keyTapped(KeyboardKey& key);

    std::vector<Ref<KeyboardKey>> m_keys;
    std::vector<KeyboardKey*> m_characters; // 26 in three rows: 10, 9, 7
    KeyboardKey* m_shiftKey = nullptr;
    KeyboardKey* m_layerKey = nullptr;
    KeyboardKey* m_returnKey = nullptr;
    bool m_shift = false;
    bool m_digits = false;
};

} // namespace platform
