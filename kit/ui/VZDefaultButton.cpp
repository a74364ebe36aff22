/*
 * Styles buttons in two ways. The factories that go through initWithFrame choose a look by image
 * names alone, while initWithCoder sets a title colour and then lets the instance's own class
 * style it through the virtual runOwnSetup. The static setupButton functions do the styling and
 * also work on a plain Button. An icon, if set, lives outside the button's own view tree, so
 * hiding, layout and the title's left inset are kept in step with it by hand.
 */
#include "kit/ui/VZDefaultButton.h"

#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZSystem.h"
#include "kit/ui/VZUIContext.h"

#include <cmath>

using namespace platform;

namespace
{
// The left cap is half the width rounded down, so an image 25 wide gets a cap of 12 and stretches
// only around its middle. A missing image gives an empty reference.
Ref<PlatformImage> stretchedHalf(const std::string& name)
{
    auto image = VZImageLoader::loadImage(name);
    if (!image)
        return {};
    return image->stretchableImageWithLeftCapWidth(int(std::floor(image->size().width / 2)), 0);
}

Ref<PlatformImage> withCaps(const std::string& name, int left, int top)
{
    auto image = VZImageLoader::loadImage(name);
    return image ? image->stretchableImageWithLeftCapWidth(left, top) : Ref<PlatformImage>{};
}

// Compares by value with the colours that count as "not chosen". Black is listed in both its RGB
// and its grey form. No colour at all is not a default, so such a title is left alone.
bool isDefaultTitleColor(const Color* c)
{
    if (!c)
        return false;
    static const Ref<Color> rgbBlack = Color::colorWithRed(0, 0, 0, 1);
    static const Ref<Color> greyBlack = Color::colorWithWhite(0, 1);
    static const Ref<Color> blue = Color::colorWithRed(50 / 255.f, 79 / 255.f, 133 / 255.f, 1);
    return *c == *rgbBlack || *c == *greyBlack || *c == *blue;
}

// The shadow offset is set in either case, but the colours change only for a default title. After
// one run the title is white, which is not a default, so a second run keeps the colours as they
// are.
void titleAttributes(Button* b, Ref<Color> shadow)
{
    b->setTitleShadowOffsetSafe({0, -1});
    Ref<Color> current = b->titleColorForState(ControlStateNormal);
    if (isDefaultTitleColor(current.get()))
    {
        b->setTitleColorForAllStates(Color::whiteColor());
        b->setTitleShadowColorForAllStates(std::move(shadow));
    }
}
} // namespace

std::string VZDefaultButton::buttonImageName(const std::string& word)
{
    return "VZButton" + word + (vz::ui::isLargeScreen() ? "IPad" : "") + ".png";
}

// Also changes the button's height to that of the normal image: a frame 44 high with an image 30
// high ends up 30 high. If the normal image can't be loaded, the frame stays as it was.
void VZDefaultButton::setupBackgroundImage(Button* b, const std::string& normal, const std::string& hit)
{
    if (normal.empty())
    {
        // Both states are cleared, so a button styled before loses its old pictures.
        b->setBackgroundImage({}, ControlStateNormal);
        b->setBackgroundImage({}, ControlStateHighlighted);
        return;
    }
    Ref<PlatformImage> n = stretchedHalf(normal);
    if (n)
    {
        Rect f = b->frame();
        b->setFrame({f.origin.x, f.origin.y, f.size.width, n->size().height});
    }
    Ref<PlatformImage> h = hit.empty() ? Ref<PlatformImage>{} : stretchedHalf(hit);
    b->setBackgroundImage(n, ControlStateNormal);
    b->setBackgroundImage(h ? h : n, ControlStateHighlighted);
}

void VZDefaultButton::setupStandardButtonAttributes(Button* b)
{
    titleAttributes(b, Color::darkGrayColor());
}

void VZDefaultButton::setupBevelButtonAttributes(Button* b)
{
    titleAttributes(b, Color::colorWithRed(0, 0, 0, 0.5f));
}

// The unspecialised style is the green bordered one; the call is qualified because each style
// class has a static function of this same name.
void VZDefaultButton::setupButton(Button* b)
{
    VZGreenBorderedButton::setupButton(b);
}

void VZGreenBorderedButton::setupButton(Button* b)
{
    setupBackgroundImage(b, buttonImageName("Green"), buttonImageName("GreenHit"));
    setupStandardButtonAttributes(b);
}

void VZRedBorderedButton::setupButton(Button* b)
{
    setupBackgroundImage(b, buttonImageName("Red"), buttonImageName("RedHit"));
    setupStandardButtonAttributes(b);
}

void VZGreyBorderedButton::setupButton(Button* b)
{
    setupBackgroundImage(b, "VZButtonGrey.png", "VZButtonGrey.png");
    setupStandardButtonAttributes(b);
}

void VZGreenButton::setupButton(Button* b)
{
    setupBackgroundImage(b, "VZButtonSmallGreen.png", "VZButtonSmallGreenHit.png");
    setupStandardButtonAttributes(b);
}

void VZGreyButton::setupButton(Button* b)
{
    setupBackgroundImage(b, "VZButtonSmallGrey.png", "VZButtonSmallGreyHit.png");
    setupStandardButtonAttributes(b);
}

void VZTextButton::setupButton(Button* b)
{
    setupBackgroundImage(b, "", "");
    setupStandardButtonAttributes(b);
}

// Sets the normal background only. The title's colours and the frame's height stay as they are,
// since the image has caps on both axes and can stretch both ways.
void VZShadowedGreenButton::setupButton(Button* b)
{
    b->setBackgroundImage(withCaps("VZButtonShadowGreen.png", 20, 20), ControlStateNormal);
}

void VZShadowedGreyButton::setupButton(Button* b)
{
    b->setBackgroundImage(withCaps("VZButtonShadowGrey.png", 20, 20), ControlStateNormal);
}

// Both backgrounds have a top cap of 1 and no left cap, and the frame keeps its height. The title
// gets a half-transparent black shadow in place of dark grey.
void VZBevelButton::setupButton(Button* b)
{
    b->setBackgroundImage(withCaps("VZButtonBevel.png", 0, 1), ControlStateNormal);
    b->setBackgroundImage(withCaps("VZButtonBevelHit.png", 0, 1), ControlStateHighlighted);
    setupBevelButtonAttributes(b);
}

// setupButton is static and can't be overridden, so this virtual step picks the one that belongs
// to the instance's class.
void VZDefaultButton::runOwnSetup()
{
    setupButton(this);
}

namespace
{
// The result is a plain VZDefaultButton whatever the images, and runOwnSetup is not called, so the
// title attributes stay untouched.
VZPointer<VZDefaultButton> made(Rect frame, const std::string& normal, const std::string& hit)
{
    auto b = make<VZDefaultButton>();
    if (!b->initWithFrame(frame, normal, hit))
        return {};
    return b;
}
} // namespace

VZPointer<VZDefaultButton> VZDefaultButton::textButton(Rect frame)
{
    return made(frame, "", "");
}

VZPointer<VZDefaultButton> VZDefaultButton::greenButton(Rect frame)
{
    return made(frame, "VZButtonSmallGreen.png", "VZButtonSmallGreenHit.png");
}

VZPointer<VZDefaultButton> VZDefaultButton::greenBoderedButton(Rect frame)
{
    return made(frame, buttonImageName("Green"), "VZButtonGreenHit.png");
}

VZPointer<VZDefaultButton> VZDefaultButton::redBorderedButton(Rect frame)
{
    return made(frame, "VZButtonRed.png", "VZButtonRedHit.png");
}

VZPointer<VZDefaultButton> VZDefaultButton::darkTitledTextButton(Rect frame)
{
    VZPointer<VZDefaultButton> b = make<VZTextButton>();
    // initWithCoder is used because it runs the text style. The colour passed must not equal a
    // default title colour, or that style would turn it white.
    if (!b->initWithCoder(frame, VZColors::darkGreen()))
        return {};
    b->setTitleColor(Color::colorWithWhite(0.45f, 1), ControlStateDisabled);
    return b;
}

bool VZDefaultButton::initWithFrame(Rect frame, const std::string& normal, const std::string& hit)
{
    if (!Button::initWithFrame(frame))
        return false;
    setAccessibilityTraits(AccessibilityTraitButton);
    setupBackgroundImage(this, normal, hit);
    return true;
}

bool VZDefaultButton::initWithCoder(Rect frame, Ref<Color> titleColor)
{
    if (!Button::initWithFrame(frame))
        return false;
    setAccessibilityTraits(AccessibilityTraitButton);
    // A button of an interface file starts with the platform's default title blue.
    setTitleColor(titleColor ? titleColor : Color::colorWithRed(50 / 255.f, 79 / 255.f, 133 / 255.f, 1),
                  ControlStateNormal);
    // Must follow the title colour, because the styling reads it to decide whether the title
    // becomes white.
    runOwnSetup();
    return true;
}

void VZDefaultButton::setIconImageView(VZPointer<ImageView> icon)
{
    m_icon = std::move(icon);
    adjustTitleForIcon();
    setNeedsLayout();
}

void VZDefaultButton::setTitleForAllStates(const std::string& title)
{
    Button::setTitleForAllStates(title);
    adjustTitleForIcon();
}

// The icon is a sibling view, so hiding the button alone would leave it on screen.
void VZDefaultButton::setHidden(bool hidden)
{
    Button::setHidden(hidden);
    if (m_icon)
        m_icon->setHidden(hidden);
}

void VZDefaultButton::setFrame(Rect frame)
{
    Button::setFrame(frame);
    adjustTitleForIcon();
}

void VZDefaultButton::layoutSubviews()
{
    Button::layoutSubviews();
    if (!m_icon)
        return;
    Rect f = frame();
    Size s = m_icon->frame().size;
    // The centre is in the superview's coordinates, hence the button's origin is added. A button
    // at (20, 100), 44 high, with an icon 16 wide centres it at (38, 122), which puts the icon's
    // left edge 10 points inside the button.
    m_icon->setCenter(
        {f.origin.x + 10 + std::floor(s.width / 2), f.origin.y + std::floor(f.size.height / 2)});
}

void VZDefaultButton::awakeFromNib()
{
    adjustTitleForIcon();
    setNeedsLayout();
}

void VZDefaultButton::adjustTitleForIcon()
{
    if (!m_icon)
        return;
    EdgeInsets insets = contentEdgeInsets();
    // The left inset is replaced, not added to, so repeated calls give the same result: an icon 16
    // wide gives 20. The other three insets are kept.
    insets.left = m_icon->frame().size.width + 4;
    setContentEdgeInsets(insets);
}
