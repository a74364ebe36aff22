/*
 * Declares a row whose child views are held by Ref, while callers receive plain pointers that do
 * not keep them alive. Selection, highlight and editing change through virtual setters, so a
 * subclass can react, and prepareForReuse passes through them too. Both factories call
 * initWithStyle; a cell made any other way needs that call before its labels are used.
 */
#pragma once
// One row of a table: a content view holding the text label, optional background and selected
// background views, an accessory, and the identifier it is reused by.

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>

namespace platform
{

enum class TableViewCellStyle
{
    Default = 0,
    Value1 = 1,
    Value2 = 2,
    Subtitle = 3,
};

// None turns off both the fill and the selected background view, though the selected and
// highlighted flags still change.
enum class TableViewCellSelectionStyle
{
    None = 0,
    Blue = 1,
    Gray = 2,
};

// Anything but None narrows the content view and adds the mark at the right edge.
enum class TableViewCellAccessoryType
{
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
};

class TableViewCell : public View
{
public:
    static Ref<TableViewCell> cellWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier);
    // The older form: a frame instead of a style.
    static Ref<TableViewCell> cellWithFrame(Rect frame, const std::string& reuseIdentifier);
    // cellWithStyle builds a plain TableViewCell, so a subclass has to create its own object and
    // then call this.
    virtual bool initWithStyle(TableViewCellStyle style, const std::string& reuseIdentifier);

    [[nodiscard]] const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    [[nodiscard]] View* contentView() const { return m_contentView.get(); }
    // Made on first use, in the content view.
    [[nodiscard]] Label* textLabel();
    // Asking for it is enough to add the label. With the Subtitle style and a text label present,
    // the next layout then moves the text label into the upper part.
    [[nodiscard]] Label* detailTextLabel();
    [[nodiscard]] View* backgroundView() const { return m_backgroundView.get(); }
    void setBackgroundView(Ref<View> view);
    [[nodiscard]] View* selectedBackgroundView() const { return m_selectedBackgroundView.get(); }
    void setSelectedBackgroundView(Ref<View> view);
    [[nodiscard]] TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    [[nodiscard]] TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType type);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    [[nodiscard]] bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawRect(Rect rect) override;
    [[nodiscard]] const char* className() const override { return "TableViewCell"; }
    // Gives an empty string when no text label has been made, and does not create one.
    [[nodiscard]] std::string displayedText() const override;

private:
    void showSelection();

    std::string m_reuseIdentifier;
    TableViewCellStyle m_style = TableViewCellStyle::Default;
    Ref<View> m_contentView;
    Ref<Label> m_textLabel;
    Ref<Label> m_detailTextLabel;
    Ref<View> m_backgroundView;
    // In the view hierarchy only while the selection shows; this reference keeps it alive in
    // between.
    Ref<View> m_selectedBackgroundView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
};

} // namespace platform
