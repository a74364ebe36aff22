#pragma once
// A grid of button slots: each slot holds a real button (wrapped in an entry that can lay a
// decoration image over it) or a placeholder (the empty-slot image, or an empty view). Slots are
// laid out row by row, centred across, optionally centred down under an optional header.

#include "kit/kernel/VZSmartObject.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <vector>

class VZButtonPanelEntry : public platform::View
{
public:
    // Enables and shows the button; the entry takes the button's frame and holds it at (0, 0).
    static VZPointer<VZButtonPanelEntry> entryWithButton(VZPointer<platform::View> button);
    // The old decoration leaves; an image becomes a new one over the button (centre content mode).
    void replaceDecoration(VZPointer<platform::PlatformImage> image);
    [[nodiscard]] platform::View* button() const { return m_button.get(); }
    [[nodiscard]] platform::ImageView* decoration() const { return m_decoration.get(); }
    [[nodiscard]] const char* className() const override { return "VZButtonPanelEntry"; }

private:
    VZPointer<platform::View> m_button;
    VZPointer<platform::ImageView> m_decoration;
};

class VZButtonPanel : public platform::View
{
public:
    static VZPointer<VZButtonPanel> panelWithFrame(platform::Rect frame, int maxButtonCount,
                                                   platform::Size buttonSize, platform::Size buttonSpacing,
                                                   VZPointer<platform::PlatformImage> emptyImage);
    [[nodiscard]] bool initWithFrame(platform::Rect frame, int maxButtonCount, platform::Size buttonSize,
                                     platform::Size buttonSpacing,
                                     VZPointer<platform::PlatformImage> emptyImage);
    using platform::View::initWithFrame;
    void configureMaxButtonCount(int maxButtonCount, platform::Size buttonSize, platform::Size buttonSpacing,
                                 VZPointer<platform::PlatformImage> emptyImage);

    // Replaces the slot's view by an entry holding the button. A position outside 0 … slot count − 1
    // is ignored.
    void setButton(VZPointer<platform::View> button, int position);
    void removeAllButtons();
    // More slots get placeholders; fewer only lower the count.
    void setMaxButtons(int count);
    // Each entry of that button: the button is disabled and gets the decoration.
    void disableButton(platform::View* button, VZPointer<platform::PlatformImage> decoration);
    void setHeaderView(VZPointer<platform::View> header);
    [[nodiscard]] platform::View* headerView() const { return m_headerView.get(); }

    [[nodiscard]] int maxButtonCount() const { return m_maxButtonCount; }
    [[nodiscard]] const std::vector<VZPointer<platform::View>>& buttons() const { return m_buttons; }
    [[nodiscard]] bool centeredVertically() const { return m_centeredVertically; }
    void setCenteredVertically(bool on);
    [[nodiscard]] int fixedNumColumns() const { return m_fixedNumColumns; }
    void setFixedNumColumns(int columns);
    [[nodiscard]] bool withNavBar() const { return m_withNavBar; }
    void setWithNavBar(bool on);

    void setFrame(platform::Rect frame) override;
    void layoutSubviews() override;
    [[nodiscard]] const char* className() const override { return "VZButtonPanel"; }

private:
    void addPlaceholderButtons();

    int m_maxButtonCount = 0;
    platform::Size m_buttonSize{};
    platform::Size m_buttonSpacing{};
    VZPointer<platform::PlatformImage> m_emptyButtonSlotImage;
    std::vector<VZPointer<platform::View>> m_buttons;
    VZPointer<platform::View> m_headerView;
    bool m_centeredVertically = false;
    int m_fixedNumColumns = 0;
    bool m_withNavBar = false;
};
