#pragma once
// The kit's count badge, drawn from three images (left cap, stretched centre, right cap) with
// the count centred over them; it widens with its text and keeps centred. And the button that
// carries such a badge at a fixed offset from its own origin.

#include "kit/kernel/VZSmartObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

class VZBadgeView : public platform::View
{
public:
    static constexpr platform::Size kMinimumSize{29, 29};
    [[nodiscard]] static platform::Size minimumSize() { return kMinimumSize; }

    static VZPointer<VZBadgeView> redBadge();
    static VZPointer<VZBadgeView> greenBadge();
    // Three image names; a zero frame (held at the minimum size).
    [[nodiscard]] bool initWithLeftImage(const std::string& left, const std::string& right,
                                         const std::string& center);

    // The badge frame changes by the text's width growth, half of it (rounded up) to the left.
    // The badge hides exactly when the text is "0".
    void setValueText(const std::string& text);
    void setValue(int value);
    [[nodiscard]] int value() const;
    [[nodiscard]] platform::Label* label() const { return m_valueLabel.get(); }
    [[nodiscard]] platform::ImageView* leftCap() const { return m_leftCap.get(); }
    [[nodiscard]] platform::ImageView* rightCap() const { return m_rightCap.get(); }
    [[nodiscard]] platform::ImageView* centerView() const { return m_center.get(); }

    // Never below the minimum size.
    void setFrame(platform::Rect frame) override;
    [[nodiscard]] const char* className() const override { return "VZBadgeView"; }
    [[nodiscard]] std::string displayedText() const override;

private:
    VZPointer<platform::ImageView> m_leftCap, m_rightCap, m_center;
    VZPointer<platform::Label> m_valueLabel;
};

// The red and green forms only choose the images when made from an interface file.
class VZRedBadgeView : public VZBadgeView
{
public:
    [[nodiscard]] bool initWithCoder(platform::Rect frame);
};

class VZGreenBadgeView : public VZBadgeView
{
public:
    [[nodiscard]] bool initWithCoder(platform::Rect frame);
};

class VZBadgeButton : public platform::Button
{
public:
    // The badge as connected from the interface file.
    void setBadgeView(VZPointer<VZBadgeView> badge) { m_badgeView = std::move(badge); }
    [[nodiscard]] VZBadgeView* badgeView() const { return m_badgeView.get(); }
    [[nodiscard]] platform::Point badgeOffset() const { return m_badgeOffset; }
    [[nodiscard]] bool isAwaken() const { return m_awaken; }

    void setBadgeNumber(int number);
    [[nodiscard]] int badgeNumber() const;

    void setFrame(platform::Rect frame) override;
    void setCenter(platform::Point center) override;
    void layoutSubviews() override;
    // After the interface file was loaded: the offset is the badge's origin less the button's.
    void awakeFromNib();
    [[nodiscard]] const char* className() const override { return "VZBadgeButton"; }

protected:
    void didMoveToSuperview() override;

private:
    void placeBadge();
    VZPointer<VZBadgeView> m_badgeView;
    platform::Point m_badgeOffset{};
    bool m_awaken = false;
};
