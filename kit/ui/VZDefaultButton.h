#pragma once
// The kit's styled buttons: stretchable background images from the kit bundle, a white title
// over a shadow unless the interface file chose a colour, and an optional icon beside the title
// (a sibling image view of the button). Each style class styles a button its own way
// (setupButton); one made from an interface file is styled by its own class.

#include "kit/kernel/VZSmartObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <string>

class VZDefaultButton : public platform::Button
{
public:
    // Styles a given button as this class does (green bordered).
    static void setupButton(platform::Button* button);
    // "VZButton" + word + ("IPad" on a large screen) + ".png".
    [[nodiscard]] static std::string buttonImageName(const std::string& word);

    static VZPointer<VZDefaultButton> textButton(platform::Rect frame);
    static VZPointer<VZDefaultButton> greenButton(platform::Rect frame);
    static VZPointer<VZDefaultButton> greenBoderedButton(platform::Rect frame);
    static VZPointer<VZDefaultButton> redBorderedButton(platform::Rect frame);
    // A text button (class VZTextButton) for a light page or row: no background, its title in the
    // kit's dark green (grey while disabled), which reads on light grey and white alike.
    static VZPointer<VZDefaultButton> darkTitledTextButton(platform::Rect frame);

    // Image names; an empty normal name leaves the button without backgrounds.
    [[nodiscard]] bool initWithFrame(platform::Rect frame, const std::string& normalImage,
                                     const std::string& hitImage);
    using platform::Button::initWithFrame;
    // Made from an interface file with that frame (and the title colour the file chose, if any):
    // the instance's own class styles it.
    [[nodiscard]] bool initWithCoder(platform::Rect frame, platform::Ref<platform::Color> titleColor = {});

    [[nodiscard]] platform::ImageView* iconImageView() const { return m_icon.get(); }
    void setIconImageView(VZPointer<platform::ImageView> icon);

    void setTitleForAllStates(const std::string& title);
    // Hides the icon too.
    void setHidden(bool hidden) override;
    void setFrame(platform::Rect frame) override;
    void layoutSubviews() override;
    void awakeFromNib();
    [[nodiscard]] const char* className() const override { return "VZDefaultButton"; }

    // --- shared by the style classes ---
    // Backgrounds from images: left cap half the image's width, top cap 0, the frame's height the
    // image's; without a hit image the normal one serves as highlighted.
    static void setupBackgroundImage(platform::Button* button, const std::string& normal,
                                     const std::string& hit);
    // Shadow offset (0, −1); a black or default-blue title becomes white over the shadow colour.
    static void setupStandardButtonAttributes(platform::Button* button);
    static void setupBevelButtonAttributes(platform::Button* button);

protected:
    // The style of the instance's own class.
    virtual void runOwnSetup();

private:
    void adjustTitleForIcon();
    VZPointer<platform::ImageView> m_icon;
};

#define BD_VZ_BUTTON_STYLE(Name)                                                                             \
    class Name : public VZDefaultButton                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        static void setupButton(platform::Button* button);                                                   \
        [[nodiscard]] const char* className() const override { return #Name; }                               \
                                                                                                             \
    protected:                                                                                               \
        void runOwnSetup() override { setupButton(this); }                                                   \
    };

BD_VZ_BUTTON_STYLE(VZGreenBorderedButton)
BD_VZ_BUTTON_STYLE(VZRedBorderedButton)
BD_VZ_BUTTON_STYLE(VZGreyBorderedButton)
BD_VZ_BUTTON_STYLE(VZGreenButton)
BD_VZ_BUTTON_STYLE(VZGreyButton)
BD_VZ_BUTTON_STYLE(VZTextButton)
BD_VZ_BUTTON_STYLE(VZShadowedGreenButton)
BD_VZ_BUTTON_STYLE(VZShadowedGreyButton)
BD_VZ_BUTTON_STYLE(VZBevelButton)

#undef BD_VZ_BUTTON_STYLE
