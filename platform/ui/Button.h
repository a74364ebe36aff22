#pragma once
// A control with a title, an image and a background image per state (normal, highlighted,
// disabled, selected; a state with nothing of its own shows the normal one). The background image
// is stretched over the bounds (stretchable images keep their caps); the image and then the title
// are centred within the content insets. The title is drawn by the button's title label (its
// font, the state's title colour over its shadow colour at the shadow offset, truncated in the
// middle); the label is the button's own and not one of its subviews.

#include "platform/graphics/Font.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <map>
#include <string>

namespace platform
{

struct EdgeInsets
{
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class ButtonType
{
    Custom = 0,
    RoundedRect = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5,
};

class Button : public Control
{
public:
    Button();
    static Ref<Button> buttonWithType(ButtonType type);
    [[nodiscard]] ButtonType buttonType() const { return m_type; }

    void setTitle(const std::string& title, unsigned state);
    [[nodiscard]] std::string titleForState(unsigned state) const;
    void setTitleColor(Ref<Color> color, unsigned state);
    [[nodiscard]] Ref<Color> titleColorForState(unsigned state) const;
    void setTitleShadowColor(Ref<Color> color, unsigned state);
    [[nodiscard]] Ref<Color> titleShadowColorForState(unsigned state) const;
    void setImage(Ref<PlatformImage> image, unsigned state);
    [[nodiscard]] Ref<PlatformImage> imageForState(unsigned state) const;
    void setBackgroundImage(Ref<PlatformImage> image, unsigned state);
    [[nodiscard]] Ref<PlatformImage> backgroundImageForState(unsigned state) const;

    [[nodiscard]] std::string currentTitle() const { return titleForState(state()); }
    [[nodiscard]] Ref<Color> currentTitleColor() const { return titleColorForState(state()); }
    [[nodiscard]] Ref<Color> currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    [[nodiscard]] Ref<PlatformImage> currentImage() const { return imageForState(state()); }
    [[nodiscard]] Ref<PlatformImage> currentBackgroundImage() const
    {
        return backgroundImageForState(state());
    }

    // The label that draws the title; its text, colours and shadow follow the state when drawn.
    [[nodiscard]] Label* titleLabel() const { return m_titleLabel.get(); }
    // The title's font (what "titleLabel.font" and "font" set). Bold 15 unless set.
    [[nodiscard]] const Ref<Font>& font() const { return m_titleLabel->font(); }
    void setFont(Ref<Font> font);
    [[nodiscard]] Size titleShadowOffset() const { return m_shadowOffset; }
    void setTitleShadowOffset(Size offset);
    [[nodiscard]] EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    [[nodiscard]] EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    [[nodiscard]] EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(EdgeInsets insets);
    [[nodiscard]] bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool on);

    // The same value for the normal, highlighted, disabled and selected states.
    void setTitleForAllStates(const std::string& title);
    void setTitleColorForAllStates(Ref<Color> color);
    void setTitleShadowColorForAllStates(Ref<Color> color);
    // The title shadow offset, on every system this runs on.
    void setTitleShadowOffsetSafe(Size offset) { setTitleShadowOffset(offset); }

    // Title + image + content insets (at least the background image's size).
    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "Button"; }
    [[nodiscard]] std::string displayedText() const override { return currentTitle(); }

private:
    template <class T> static T lookup(const std::map<unsigned, T>& m, unsigned state);
    ButtonType m_type = ButtonType::Custom;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Ref<Color>> m_titleColors;
    std::map<unsigned, Ref<Color>> m_shadowColors;
    std::map<unsigned, Ref<PlatformImage>> m_images;
    std::map<unsigned, Ref<PlatformImage>> m_backgrounds;
    Ref<Label> m_titleLabel;
    Size m_shadowOffset{0, 0};
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    bool m_showsTouch = false;
};

} // namespace platform
