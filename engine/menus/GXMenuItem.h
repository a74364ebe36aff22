#pragma once
// Menu items: nodes that a GXMenu highlights while a finger is on them and activates when it lifts.
// The base holds the callback and the enabled and selected flags; the kinds differ in what they show
// and how they react to selection: a label that zooms while pressed (on a character map or on any
// text label), a sprite or image with normal, selected and disabled looks, and a toggle that cycles
// through sub-items.
//
// A callback is a member function of a target or a function object. The target is not retained (it
// is usually the layer that owns the menu); it is watched instead, so an item whose target has been
// destroyed calls nothing. Targets are nodes or other gx::WeakTarget kinds.

#include "engine/base/GXProtocols.h"
#include "engine/base/gxWeakTarget.h"
#include "engine/core/GXLabelAtlas.h"
#include "engine/core/GXNode.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

inline constexpr int kGXCurrentItemTag = static_cast<int>(0xC0C05001u);
inline constexpr int kGXZoomActionTag = static_cast<int>(0xC0C05002u);

class GXMenuItem : public GXNode
{
public:
    // Called with the item that was activated.
    using Block = std::function<void(GXMenuItem* sender)>;

    // A target's member function that takes the sender, or none.
    template <class T>
    static platform::Ref<GXMenuItem> itemWithTarget(T* target, void (T::*selector)(GXMenuItem*))
    {
        auto item = platform::make<GXMenuItem>();
        return item->initWithTarget(target, selector) ? item : nullptr;
    }
    template <class T> static platform::Ref<GXMenuItem> itemWithTarget(T* target, void (T::*selector)())
    {
        auto item = platform::make<GXMenuItem>();
        return item->initWithTarget(target, selector) ? item : nullptr;
    }
    static platform::Ref<GXMenuItem> itemWithBlock(Block block);

    // An item is made with a callback (or an empty one): plain init refuses.
    bool init() override { return false; }
    template <class T> bool initWithTarget(T* target, void (T::*selector)(GXMenuItem*))
    {
        return initWithCallback(bind(target, selector));
    }
    template <class T> bool initWithTarget(T* target, void (T::*selector)())
    {
        return initWithCallback(bind(target, selector));
    }
    bool initWithBlock(Block block) { return initWithCallback(std::move(block)); }

    // When enabled, calls the callback (nothing when there is none or its target is gone).
    virtual void activate();
    virtual void selected() { isSelected_ = true; }
    virtual void unselected() { isSelected_ = false; }
    [[nodiscard]] bool isSelected() const { return isSelected_; }
    [[nodiscard]] bool isEnabled() const { return isEnabled_; }
    virtual void setIsEnabled(bool enabled) { isEnabled_ = enabled; }
    // The content box in the parent's points, placed by the anchor point.
    [[nodiscard]] CGRect rect() const;

protected:
    // Chains GXNode init; anchored at the middle; enabled, not selected.
    bool initWithCallback(Block callback);

    // A callback that asks the watched target first.
    template <class T, class M> static Block bind(T* target, M selector)
    {
        static_assert(std::is_base_of_v<gx::WeakTarget, T>, "a menu item's target must be a gx::WeakTarget");
        if (!target || !selector)
            return {};
        gx::WeakTargetRef<T> weak(target);
        return [weak, selector](GXMenuItem* sender)
        {
            T* t = weak.get();
            if (!t)
                return;
            if constexpr (std::is_invocable_v<M, T*, GXMenuItem*>)
                (t->*selector)(sender);
            else
                (t->*selector)();
        };
    }

    Block callback_;
    bool isEnabled_ = true;
    bool isSelected_ = false;
};

// An item showing a label node (any node that shows a string and a colour), which zooms to 1.2 times
// the item's scale while pressed and is greyed while disabled.
class GXMenuItemLabel : public GXMenuItem, public GXRGBAProtocol
{
public:
    static platform::Ref<GXMenuItemLabel> itemWithLabel(GXNode* label);
    static platform::Ref<GXMenuItemLabel> itemWithLabel(GXNode* label, Block block);
    template <class T, class M>
    static platform::Ref<GXMenuItemLabel> itemWithLabel(GXNode* label, T* target, M selector)
    {
        auto item = platform::make<GXMenuItemLabel>();
        return item->initWithLabel(label, bind(target, selector)) ? item : nullptr;
    }

    // Refused unless the label shows a string and a colour (GXLabelProtocol and GXRGBAProtocol).
    bool initWithLabel(GXNode* label, Block block);

    [[nodiscard]] GXNode* label() const { return label_; }
    // Replaces the label child; the item takes the label's size.
    void setLabel(GXNode* label);
    void setString(const std::string& text);

    [[nodiscard]] gxColor3B color() const override;
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override;
    void setOpacity(GLubyte opacity) override;
    [[nodiscard]] gxColor3B disabledColor() const { return disabledColor_; }
    void setDisabledColor(gxColor3B color) { disabledColor_ = color; }

    void setIsEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

protected:
    GXNode* label_ = nullptr; // a child
    gxColor3B colorBackup_ = gxWHITE;
    gxColor3B disabledColor_{126, 126, 126};
    float originalScale_ = 1.f;
};

// A label item on a character map (GXLabelAtlas).
class GXMenuItemAtlasFont : public GXMenuItemLabel
{
public:
    static platform::Ref<GXMenuItemAtlasFont> itemFromString(const std::string& value,
                                                             const std::string& charMapFile, int itemWidth,
                                                             int itemHeight, char startCharMap,
                                                             Block block = {});
    template <class T, class M>
    static platform::Ref<GXMenuItemAtlasFont>
    itemFromString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                   char startCharMap, T* target, M selector)
    {
        return itemFromString(value, charMapFile, itemWidth, itemHeight, startCharMap,
                              bind(target, selector));
    }
    bool initFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                        int itemHeight, char startCharMap, Block block);
};

// A label item on a text label in the class-wide font name and size (initially "Marker Felt", 32);
// the settings apply to items made afterwards. The label comes from the class-wide label maker, so
// that any text label kind can serve: the host installs the one it has.
class GXMenuItemFont : public GXMenuItemLabel
{
public:
    // A node that shows a string and a colour, or nullptr when it cannot be made.
    using LabelMaker = std::function<platform::Ref<GXNode>(const std::string& text,
                                                           const std::string& fontName, float fontSize)>;
    static void setLabelMaker(LabelMaker maker);
    [[nodiscard]] static bool hasLabelMaker();

    static void setFontSize(int size);
    [[nodiscard]] static int fontSize();
    static void setFontName(const std::string& name);
    [[nodiscard]] static const std::string& fontName();

    static platform::Ref<GXMenuItemFont> itemFromString(const std::string& value, Block block = {});
    template <class T, class M>
    static platform::Ref<GXMenuItemFont> itemFromString(const std::string& value, T* target, M selector)
    {
        return itemFromString(value, bind(target, selector));
    }
    // Refused when no label maker is installed or it makes nothing.
    bool initFromString(const std::string& value, Block block);
};

// An item showing one of three nodes: the normal one, the selected one while pressed (when given),
// the disabled one while disabled (when given).
class GXMenuItemSprite : public GXMenuItem, public GXRGBAProtocol
{
public:
    static platform::Ref<GXMenuItemSprite> itemFromNormalSprite(GXNode* normal, GXNode* selected,
                                                                GXNode* disabled = nullptr, Block block = {});
    template <class T, class M>
    static platform::Ref<GXMenuItemSprite> itemFromNormalSprite(GXNode* normal, GXNode* selected,
                                                                GXNode* disabled, T* target, M selector)
    {
        return itemFromNormalSprite(normal, selected, disabled, bind(target, selector));
    }
    // Refused without a normal image; every image must show a colour (GXRGBAProtocol).
    bool initFromNormalSprite(GXNode* normal, GXNode* selected, GXNode* disabled, Block block);

    [[nodiscard]] GXNode* normalImage() const { return normalImage_; }
    [[nodiscard]] GXNode* selectedImage() const { return selectedImage_; }
    [[nodiscard]] GXNode* disabledImage() const { return disabledImage_; }
    void setNormalImage(GXNode* image);
    void setSelectedImage(GXNode* image);
    void setDisabledImage(GXNode* image);

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

    [[nodiscard]] gxColor3B color() const override;
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override;
    void setOpacity(GLubyte opacity) override;

protected:
    void replaceImage(GXNode*& slot, GXNode* image, bool visible);

    GXNode* normalImage_ = nullptr; // children
    GXNode* selectedImage_ = nullptr;
    GXNode* disabledImage_ = nullptr;
};

// A sprite item whose images are read from files (the selected and disabled ones only when named).
class GXMenuItemImage : public GXMenuItemSprite
{
public:
    static platform::Ref<GXMenuItemImage> itemFromNormalImage(const std::string& normal,
                                                              const std::string& selected,
                                                              const std::string& disabled = {},
                                                              Block block = {});
    template <class T, class M>
    static platform::Ref<GXMenuItemImage>
    itemFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                        T* target, M selector)
    {
        return itemFromNormalImage(normal, selected, disabled, bind(target, selector));
    }
    // Refused when the normal image cannot be read.
    bool initFromNormalImage(const std::string& normal, const std::string& selected,
                             const std::string& disabled, Block block);
};

// Shows one of its sub-items, centred; each activation moves to the next one (wrapping) before the
// callback runs.
class GXMenuItemToggle : public GXMenuItem, public GXRGBAProtocol
{
public:
    static platform::Ref<GXMenuItemToggle> itemWithItems(const std::vector<platform::Ref<GXMenuItem>>& items,
                                                         Block block = {});
    template <class T, class M>
    static platform::Ref<GXMenuItemToggle> itemWithTarget(T* target, M selector,
                                                          const std::vector<platform::Ref<GXMenuItem>>& items)
    {
        return itemWithItems(items, bind(target, selector));
    }
    // Refused without a sub-item.
    bool initWithItems(const std::vector<platform::Ref<GXMenuItem>>& items, Block block);

    // An index past the sub-items is ignored.
    void setSelectedIndex(std::uint32_t index);
    [[nodiscard]] std::uint32_t selectedIndex() const { return selectedIndex_; }
    [[nodiscard]] GXMenuItem* selectedItem() const;
    [[nodiscard]] const std::vector<platform::Ref<GXMenuItem>>& subItems() const { return subItems_; }
    void setSubItems(const std::vector<platform::Ref<GXMenuItem>>& items) { subItems_ = items; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

    [[nodiscard]] gxColor3B color() const override { return color_; }
    void setColor(gxColor3B color) override;
    [[nodiscard]] GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

protected:
    std::uint32_t selectedIndex_ = 0xFFFFFFFFu;
    std::vector<platform::Ref<GXMenuItem>> subItems_;
    GLubyte opacity_ = 0; // until set, as a fresh object's fields are
    gxColor3B color_{0, 0, 0};
};
