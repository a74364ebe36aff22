#pragma once
// The cell side of the kit's tables. VZTableCellHelper is the base of every kit table cell: bound to
// one resource (retained) and to the table page that owns it (not retained). Its action-row
// subclass reports button presses to that page with the row's index path, and
// VZTableCellBackgroundView draws the backgrounds the default cell look installs, clipped to the
// rounded corners of its edge style.

#include "kit/kernel/VZSmartObject.h"
#include "kit/kernel/VZViewDataMap.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

#include <string>

class VZTableControllerHelper;

class VZTableCellHelper : public platform::TableViewCell, public VZLoadableCell
{
public:
    // The default style from system version 3.0 on, else a zero frame; the name is the reuse
    // identifier. Inside a RowWidth scope the cell starts as wide as that row, so that what it lays
    // out from its own width (labels along it, items at its right end) fits the row it goes in.
    void initVZTableCellHelper(const std::string& name) override;

    // While one lives, new cells start as wide as the given row (the table that loads them sets it;
    // 0 keeps the platform's width).
    class RowWidth
    {
    public:
        explicit RowWidth(float width);
        ~RowWidth();
        RowWidth(const RowWidth&) = delete;
        RowWidth& operator=(const RowWidth&) = delete;

    private:
        float m_previous;
    };

    // Overridables.
    virtual void populateViewDataMap(VZViewDataMap& map) {}
    virtual void onResourceChanged(const platform::Ref<platform::Object>& resource) {}
    virtual void onResourceChangedWithCellIndex(const platform::Ref<platform::Object>& resource,
                                                std::size_t row)
    {
        onResourceChanged(resource);
    }
    [[nodiscard]] virtual bool wantsToConfigureSelf() const { return false; }
    virtual void configureSelfAsLeading(bool leading, bool trailing, bool odd) {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    // Cells that answer YES are measured once per cell name.
    [[nodiscard]] virtual bool hasConstantHeight() const { return false; }

    // Keeps the resource, tells the cell, then tells the owning table (onCellResourceChanged).
    void changeResource(platform::Ref<platform::Object> resource);
    // Keeps the resource and tells the cell with the row; the table is not told.
    void changeResourceWithCellIndex(platform::Ref<platform::Object> resource, std::size_t row);
    // Passed to both background views when they are the kit's.
    void setEdgeStyle(int style);

    [[nodiscard]] const platform::Ref<platform::Object>& resource() const { return m_resource; }
    [[nodiscard]] VZTableControllerHelper* owningTable() const { return m_owningTable; }
    void setOwningTable(VZTableControllerHelper* table) { m_owningTable = table; }

    [[nodiscard]] const char* className() const override { return "VZTableCellHelper"; }

private:
    VZTableControllerHelper* m_owningTable = nullptr;
    platform::Ref<platform::Object> m_resource;
};

// The row under an expanded item; its buttons (from the page's action cell file) report here.
class VZTableCellHelperActionCell : public VZTableCellHelper
{
public:
    // The owning table hears actionPressedForTag with the button's tag and this row's path.
    void buttonPressed(platform::View& button);
    [[nodiscard]] const char* className() const override { return "VZTableCellHelperActionCell"; }
};

class VZTableCellBackgroundView : public platform::View
{
public:
    enum EdgeStyle
    {
        kTopCornersRounded = 0,
        kBottomCornersRounded = 1,
        kAllCornersRounded = 2,
        kNoCornersRounded = 3,
    };
    static constexpr float kCornerRadius = 10;

    // A non-empty image name is loaded through the kit's image loader.
    [[nodiscard]] static platform::Ref<VZTableCellBackgroundView>
    viewWithFrame(platform::Rect frame, const std::string& imageName, int edgeStyle);
    // A zero frame, no image, no rounding.
    [[nodiscard]] static platform::Ref<VZTableCellBackgroundView> defaultBackgroundView();

    // Each redraws only when the value changes.
    void setImage(VZPointer<platform::PlatformImage> image);
    void setEdgeStyle(int style);
    void setTileImage(bool tile);
    [[nodiscard]] const VZPointer<platform::PlatformImage>& image() const { return m_image; }
    [[nodiscard]] int edgeStyle() const { return m_edgeStyle; }
    [[nodiscard]] bool tileImage() const { return m_tileImage; }

    void drawRect(platform::Rect rect) override;
    [[nodiscard]] const char* className() const override { return "VZTableCellBackgroundView"; }

private:
    VZPointer<platform::PlatformImage> m_image;
    int m_edgeStyle = kNoCornersRounded;
    bool m_tileImage = false;
};
