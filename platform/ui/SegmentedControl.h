#pragma once
// A row of equal segments, each a title or an image. A tap selects the segment under the finger
// and sends value-changed; a momentary control shows the touch only while it lasts.

#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Control.h"

#include <string>
#include <variant>
#include <vector>

namespace platform
{

enum class SegmentedControlStyle
{
    Plain = 0,
    Bordered = 1,
    Bar = 2,
    Bezeled = 3,
};

class SegmentedControl : public Control
{
public:
    using Item = std::variant<std::string, Ref<PlatformImage>>;
    static constexpr int kNoSegment = -1;
    static Ref<SegmentedControl> controlWithItems(std::vector<Item> items);

    [[nodiscard]] int numberOfSegments() const { return int(m_items.size()); }
    [[nodiscard]] std::string titleForSegmentAtIndex(int index) const;
    void setTitle(const std::string& title, int index);
    void setImage(Ref<PlatformImage> image, int index);
    void insertSegmentWithTitle(const std::string& title, int index);
    void removeSegmentAtIndex(int index);
    [[nodiscard]] int selectedSegmentIndex() const { return m_selected; }
    // Out of range selects none. Setting it in code sends nothing.
    void setSelectedSegmentIndex(int index);
    [[nodiscard]] bool isMomentary() const { return m_momentary; }
    void setMomentary(bool on) { m_momentary = on; }
    [[nodiscard]] SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    void setSegmentedControlStyle(SegmentedControlStyle s);
    void setTintColor(Ref<Color> tint);
    [[nodiscard]] int segmentAtPoint(Point p) const;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "SegmentedControl"; }
    [[nodiscard]] std::string displayedText() const override;

private:
    std::vector<Item> m_items;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
    bool m_momentary = false;
    SegmentedControlStyle m_style = SegmentedControlStyle::Plain;
    Ref<Color> m_tint;
};

} // namespace platform
