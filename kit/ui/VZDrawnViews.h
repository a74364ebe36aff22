#pragma once
// Small views that give the kit's pages their look: backgrounds drawn as a grey gradient under a
// tiled pattern, a translucent rounded panel, a two-image toggle and a view that reports single
// taps.

#include "kit/kernel/VZSmartObject.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <string>

class VZPatternedGradientView : public platform::View
{
public:
    static constexpr float kIntroAngle = 1.2740904f; // 73 degrees

    // Opaque, flexible width and height; the pattern (a kit image name, or empty) is loaded now.
    [[nodiscard]] bool initWithFrame(platform::Rect frame, VZPointer<platform::Gradient> gradient,
                                     const std::string& patternImage);
    using platform::View::initWithFrame;
    static VZPointer<VZPatternedGradientView> defaultView(platform::Rect frame);
    static VZPointer<VZPatternedGradientView> introView();
    // Two-stop device-grey gradients: light 230/255 → 155/255, default 128/255 → 87/255.
    static VZPointer<platform::Gradient> createLightGradient();
    static VZPointer<platform::Gradient> createDefaultGradient();

    // The gradient runs along (cos, sin) of the angle.
    void setGradientAngle(float radians);
    [[nodiscard]] platform::Point direction() const { return m_direction; }
    [[nodiscard]] const VZPointer<platform::PlatformImage>& patternImage() const { return m_pattern; }
    [[nodiscard]] platform::Gradient* gradient() const { return m_gradient.get(); }
    // Not owned: while it shows, drawing keeps 8 points inside it.
    void setContentFrameView(platform::View* view) { m_contentFrameView = view; }
    [[nodiscard]] platform::View* contentFrameView() const { return m_contentFrameView; }

    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "VZPatternedGradientView"; }

private:
    VZPointer<platform::Gradient> m_gradient;
    VZPointer<platform::PlatformImage> m_pattern;
    platform::Point m_direction{0, 1};
    platform::View* m_contentFrameView = nullptr;
};

// The variants differ only in how they are set up when made from an interface file.
class VZButtonPanelPatternedGradientView : public VZPatternedGradientView
{
public:
    [[nodiscard]] bool initWithCoder(platform::Rect frame);
};

class VZProfilePatternedGradientView : public VZPatternedGradientView
{
public:
    [[nodiscard]] bool initWithCoder(platform::Rect frame);
};

class VZUnframedIntroPatternedGradientView : public VZPatternedGradientView
{
public:
    [[nodiscard]] bool initWithCoder(platform::Rect frame);
};

// Adds a content frame view over its whole frame (tag 101, flexible width and height). The
// framed navigation's content frame view takes that place once it exists; a plain view stands
// there now.
class VZIntroPatternedGradientView : public VZUnframedIntroPatternedGradientView
{
public:
    static constexpr int kContentFrameTag = 101;
    [[nodiscard]] bool initWithCoder(platform::Rect frame);

private:
    VZPointer<platform::View> m_frameView;
};

// A translucent rounded panel: its fill colour (black at 0.4 unless set) clipped to a rounded
// path, under a stretched border image. The view's own background stays clear.
class VZRoundedRectView : public platform::View
{
public:
    bool initWithFrame(platform::Rect frame) override;
    [[nodiscard]] bool initWithCoder(platform::Rect frame) { return initWithFrame(frame); }
    // Stores the fill colour.
    void setBackgroundColor(platform::Ref<platform::Color> color) override;
    [[nodiscard]] const platform::Ref<platform::Color>& fillColor() const { return m_fillColor; }
    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "VZRoundedRectView"; }

private:
    VZPointer<platform::PlatformImage> m_roundedRect;
    platform::Ref<platform::Color> m_fillColor;
};

// Two images: a single tap flips the side and sends value-changed.
class VZToggleControl : public platform::Control
{
public:
    bool initWithFrame(platform::Rect frame) override;
    [[nodiscard]] bool isLeftSelected() const { return m_isLeftSelected; }
    void setLeftSelected(bool left);
    void setImageForLeftSelected(VZPointer<platform::PlatformImage> image);
    void setImageForRightSelected(VZPointer<platform::PlatformImage> image);
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "VZToggleControl"; }

private:
    VZPointer<platform::PlatformImage> m_imageLeftSelected, m_imageRightSelected;
    bool m_isLeftSelected = true;
};

class VZTouchReceiverView;

class VZTouchReceiverDelegate
{
public:
    virtual ~VZTouchReceiverDelegate() = default;
    virtual void touchReceiverWasTapped(VZTouchReceiverView* view) {}
};

// Tells its delegate (not retained) of each single tap.
class VZTouchReceiverView : public platform::View
{
public:
    [[nodiscard]] VZTouchReceiverDelegate* delegate() const { return m_delegate; }
    void setDelegate(VZTouchReceiverDelegate* delegate) { m_delegate = delegate; }
    void touchesBegan(const platform::TouchSet&, platform::Event*) override {}
    void touchesEnded(const platform::TouchSet& touches, platform::Event* event) override;
    [[nodiscard]] const char* className() const override { return "VZTouchReceiverView"; }

private:
    VZTouchReceiverDelegate* m_delegate = nullptr;
};

// The friendship marker beside a user: shown when the local user follows them.
class VZUserRelationshipIndicator : public platform::ImageView
{
public:
    // A player resource (or nothing).
    void setUser(const platform::Object* user);
    [[nodiscard]] const char* className() const override { return "VZUserRelationshipIndicator"; }
};
