/*
 * Implements the items a menu can select, enable and activate: a base that runs a callback, and
 * kinds that show a label, up to three images, or one of several sub-items. The factories make an
 * object and return null when its init fails, and the more specific inits end in initWithCallback,
 * which sets the shared flags. Subclasses override selected, unselected, setIsEnabled and activate
 * to change their look, and call the base version for the state itself. An item takes its content
 * size from what it shows, because hit testing uses that size.
 */
#include "engine/menus/GXMenuItem.h"

#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/GXSprite.h"

using platform::Ref;

// ---------------------------------------------------------------------------------------------------
// GXMenuItem

Ref<GXMenuItem> GXMenuItem::itemWithBlock(Block block)
{
    auto item = platform::make<GXMenuItem>();
    return item->initWithBlock(std::move(block)) ? item : nullptr;
}

bool GXMenuItem::initWithCallback(Block callback)
{
    if (!GXNode::init())
        return false;
    // A centred anchor makes the item's position its middle, which the menu's layout arithmetic
    // counts on.
    anchorPoint_ = CGPoint{0.5f, 0.5f};
    callback_ = std::move(callback);
    isEnabled_ = true;
    isSelected_ = false;
    return true;
}

void GXMenuItem::activate()
{
    if (!isEnabled_ || !callback_)
        return;
    // The callback may drop the last other reference to this item (by leaving the scene).
    Ref<GXMenuItem> keep(this);
    // Calls a copy, so that the callback may replace callback_ while it is still running.
    Block call = callback_;
    call(this);
}

// Gives the box in the parent's space, without scale or rotation. At position (100, 50) with size
// 40 x 20 and a centred anchor, the origin is (80, 40).
CGRect GXMenuItem::rect() const
{
    return CGRectMake(position_.x - contentSize_.width * anchorPoint_.x,
                      position_.y - contentSize_.height * anchorPoint_.y, contentSize_.width,
                      contentSize_.height);
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemLabel

namespace
{
// Gives null both for a null node and for a node without the colour interface.
GXRGBAProtocol* colourOf(GXNode* node)
{
    return dynamic_cast<GXRGBAProtocol*>(node);
}
} // namespace

Ref<GXMenuItemLabel> GXMenuItemLabel::itemWithLabel(GXNode* label)
{
    return itemWithLabel(label, Block{});
}

Ref<GXMenuItemLabel> GXMenuItemLabel::itemWithLabel(GXNode* label, Block block)
{
    auto item = platform::make<GXMenuItemLabel>();
    return item->initWithLabel(label, std::move(block)) ? item : nullptr;
}

bool GXMenuItemLabel::initWithLabel(GXNode* label, Block block)
{
    // setLabel makes the same checks but only ignores a bad label, so they are repeated here to
    // make the init fail. Passing them guarantees that label_ is set, and the methods below use it
    // without a test.
    if (!label || !dynamic_cast<GXLabelProtocol*>(label) || !colourOf(label) ||
        !initWithCallback(std::move(block)))
        return false;
    originalScale_ = 1.f;
    colorBackup_ = gxWHITE;
    disabledColor_ = gxColor3B{126, 126, 126};
    setLabel(label);
    return true;
}

void GXMenuItemLabel::setLabel(GXNode* label)
{
    // A label that is null or lacks an interface leaves the old one in place, so label_ never goes
    // back to null.
    if (label == label_ || !label || !dynamic_cast<GXLabelProtocol*>(label) || !colourOf(label))
        return;
    if (label_)
        removeChild(label_, true);
    addChild(label);
    // With its anchor at the lower left corner, the label fills the item's box exactly from the
    // item's origin.
    label->setAnchorPoint(CGPoint{0, 0});
    setContentSize(label->contentSize());
    label_ = label;
}

void GXMenuItemLabel::setString(const std::string& text)
{
    dynamic_cast<GXLabelProtocol*>(label_)->setString(text);
    // New text changes the label's size. The item has to follow, or touches would be tested
    // against the old box.
    setContentSize(label_->contentSize());
}

gxColor3B GXMenuItemLabel::color() const
{
    return colourOf(label_)->color();
}

void GXMenuItemLabel::setColor(gxColor3B color)
{
    colourOf(label_)->setColor(color);
}

GLubyte GXMenuItemLabel::opacity() const
{
    return colourOf(label_)->opacity();
}

void GXMenuItemLabel::setOpacity(GLubyte opacity)
{
    colourOf(label_)->setOpacity(opacity);
}

void GXMenuItemLabel::setIsEnabled(bool enabled)
{
    // Acts only on a real change. Disabling twice would otherwise back up the grey as the item's
    // colour. A red label stores red and turns (126, 126, 126), and enabling it brings red back.
    if (enabled != isEnabled_)
    {
        if (enabled)
            setColor(colorBackup_);
        else
        {
            colorBackup_ = color();
            setColor(disabledColor_);
        }
    }
    GXMenuItem::setIsEnabled(enabled);
}

void GXMenuItemLabel::selected()
{
    if (!isEnabled_)
        return;
    GXMenuItem::selected();
    // The shared tag lets each new zoom stop the one still running, so that two do not pull at the
    // scale together.
    stopActionByTag(kGXZoomActionTag);
    originalScale_ = scale();
    // Grows by a fifth in 0.1 seconds: scale 1 becomes 1.2. The scale read just before is the one
    // that unselected and activate return to.
    Ref<GXAction> zoom = GXScaleTo::actionWithDuration(0.1f, originalScale_ * 1.2f);
    zoom->setTag(kGXZoomActionTag);
    runAction(zoom);
}

void GXMenuItemLabel::unselected()
{
    if (!isEnabled_)
        return;
    GXMenuItem::unselected();
    stopActionByTag(kGXZoomActionTag);
    Ref<GXAction> zoom = GXScaleTo::actionWithDuration(0.1f, originalScale_);
    zoom->setTag(kGXZoomActionTag);
    runAction(zoom);
}

void GXMenuItemLabel::activate()
{
    if (!isEnabled_)
        return;
    // Ends any zoom and jumps to the resting scale before the callback runs, so an item that
    // leaves the scene in the callback is not left enlarged.
    stopAllActions();
    setScale(originalScale_);
    GXMenuItem::activate();
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemAtlasFont

Ref<GXMenuItemAtlasFont> GXMenuItemAtlasFont::itemFromString(const std::string& value,
                                                             const std::string& charMapFile, int itemWidth,
                                                             int itemHeight, char startCharMap, Block block)
{
    auto item = platform::make<GXMenuItemAtlasFont>();
    return item->initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block))
               ? item
               : nullptr;
}

bool GXMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile,
                                         int itemWidth, int itemHeight, char startCharMap, Block block)
{
    Ref<GXLabelAtlas> label =
        GXLabelAtlas::labelWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
    // The local reference ends with this call. From then on the label lives as a child of the
    // item.
    return label && initWithLabel(label.get(), std::move(block));
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemFont

namespace
{
// Settings shared by all font items. They are read when an item is made, so a change affects only
// items created afterwards.
struct FontSettings
{
    int size = 32;
    std::string name = "Marker Felt";
    GXMenuItemFont::LabelMaker maker;
};

FontSettings& fontSettings()
{
    // Built on first use, so the settings can be reached from other static initialisers whatever
    // order those run in.
    static FontSettings settings;
    return settings;
}
} // namespace

void GXMenuItemFont::setLabelMaker(LabelMaker maker)
{
    fontSettings().maker = std::move(maker);
}

bool GXMenuItemFont::hasLabelMaker()
{
    return static_cast<bool>(fontSettings().maker);
}

void GXMenuItemFont::setFontSize(int size)
{
    fontSettings().size = size;
}

int GXMenuItemFont::fontSize()
{
    return fontSettings().size;
}

void GXMenuItemFont::setFontName(const std::string& name)
{
    fontSettings().name = name;
}

// The reference is to the shared string itself, so it shows later calls of setFontName.
const std::string& GXMenuItemFont::fontName()
{
    return fontSettings().name;
}

Ref<GXMenuItemFont> GXMenuItemFont::itemFromString(const std::string& value, Block block)
{
    auto item = platform::make<GXMenuItemFont>();
    return item->initFromString(value, std::move(block)) ? item : nullptr;
}

bool GXMenuItemFont::initFromString(const std::string& value, Block block)
{
    const FontSettings& settings = fontSettings();
    // Font items depend on a label maker set beforehand. Without one, or when it returns null,
    // creation fails and the caller gets null.
    if (!settings.maker)
        return false;
    Ref<GXNode> label = settings.maker(value, settings.name, static_cast<float>(settings.size));
    return label && initWithLabel(label.get(), std::move(block));
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemSprite

Ref<GXMenuItemSprite> GXMenuItemSprite::itemFromNormalSprite(GXNode* normal, GXNode* selected,
                                                             GXNode* disabled, Block block)
{
    auto item = platform::make<GXMenuItemSprite>();
    return item->initFromNormalSprite(normal, selected, disabled, std::move(block)) ? item : nullptr;
}

bool GXMenuItemSprite::initFromNormalSprite(GXNode* normal, GXNode* selected, GXNode* disabled, Block block)
{
    // All three images are checked before anything is set up, because the setters ignore an image
    // without a colour interface instead of reporting it.
    for (GXNode* image : {normal, selected, disabled})
        if (image && !colourOf(image))
            return false;
    if (!normal || !initWithCallback(std::move(block)))
        return false;
    // The normal image is required and its setter refuses null, so normalImage_ stays set for
    // good. The state methods below use it untested, while the other two are optional.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setContentSize(normalImage_->contentSize());
    return true;
}

// Swaps the child held in one of the three slots and updates the slot through the reference. A
// null image just empties it. The same image returns early, since it would otherwise be removed
// and added again.
void GXMenuItemSprite::replaceImage(GXNode*& slot, GXNode* image, bool visible)
{
    if (image == slot)
        return;
    if (image)
    {
        image->setAnchorPoint(CGPoint{0, 0});
        image->setVisible(visible);
    }
    // The slot is a plain pointer, so the old child has to be removed while the slot still names
    // it.
    if (slot)
        removeChild(slot, true);
    if (image)
        addChild(image);
    slot = image;
}

void GXMenuItemSprite::setNormalImage(GXNode* image)
{
    if (image && colourOf(image))
        replaceImage(normalImage_, image, true);
}

void GXMenuItemSprite::setSelectedImage(GXNode* image)
{
    // Null is accepted here and clears the image. A new one starts hidden until the item is next
    // selected.
    if (!image || colourOf(image))
        replaceImage(selectedImage_, image, false);
}

void GXMenuItemSprite::setDisabledImage(GXNode* image)
{
    if (!image || colourOf(image))
        replaceImage(disabledImage_, image, false);
}

void GXMenuItemSprite::selected()
{
    GXMenuItem::selected();
    if (disabledImage_)
        disabledImage_->setVisible(false);
    // Without a selected image the normal one stays visible, so the item never goes blank.
    if (selectedImage_)
    {
        normalImage_->setVisible(false);
        selectedImage_->setVisible(true);
    }
    else
        normalImage_->setVisible(true);
}

void GXMenuItemSprite::unselected()
{
    GXMenuItem::unselected();
    normalImage_->setVisible(true);
    if (selectedImage_)
        selectedImage_->setVisible(false);
    if (disabledImage_)
        disabledImage_->setVisible(false);
}

void GXMenuItemSprite::setIsEnabled(bool enabled)
{
    GXMenuItem::setIsEnabled(enabled);
    if (selectedImage_)
        selectedImage_->setVisible(false);
    // The disabled image replaces the normal one only if there is one; otherwise a disabled item
    // looks the same as an enabled one.
    if (enabled || !disabledImage_)
    {
        normalImage_->setVisible(true);
        if (disabledImage_)
            disabledImage_->setVisible(false);
    }
    else
    {
        normalImage_->setVisible(false);
        disabledImage_->setVisible(true);
    }
}

gxColor3B GXMenuItemSprite::color() const
{
    return colourOf(normalImage_)->color();
}

void GXMenuItemSprite::setColor(gxColor3B color)
{
    // Hidden images are coloured too, so the colour stays the same when the state changes which
    // one shows.
    for (GXNode* image : {normalImage_, selectedImage_, disabledImage_})
        if (image)
            colourOf(image)->setColor(color);
}

GLubyte GXMenuItemSprite::opacity() const
{
    return colourOf(normalImage_)->opacity();
}

void GXMenuItemSprite::setOpacity(GLubyte opacity)
{
    for (GXNode* image : {normalImage_, selectedImage_, disabledImage_})
        if (image)
            colourOf(image)->setOpacity(opacity);
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemImage

Ref<GXMenuItemImage> GXMenuItemImage::itemFromNormalImage(const std::string& normal,
                                                          const std::string& selected,
                                                          const std::string& disabled, Block block)
{
    auto item = platform::make<GXMenuItemImage>();
    return item->initFromNormalImage(normal, selected, disabled, std::move(block)) ? item : nullptr;
}

bool GXMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, Block block)
{
    Ref<GXSprite> normalSprite = GXSprite::spriteWithFile(normal);
    // An empty name means no such image. A missing normal sprite makes the init fail, while a
    // missing selected or disabled sprite only leaves its slot empty.
    Ref<GXSprite> selectedSprite = selected.empty() ? nullptr : GXSprite::spriteWithFile(selected);
    Ref<GXSprite> disabledSprite = disabled.empty() ? nullptr : GXSprite::spriteWithFile(disabled);
    return initFromNormalSprite(normalSprite.get(), selectedSprite.get(), disabledSprite.get(),
                                std::move(block));
}

// ---------------------------------------------------------------------------------------------------
// GXMenuItemToggle

Ref<GXMenuItemToggle> GXMenuItemToggle::itemWithItems(const std::vector<Ref<GXMenuItem>>& items, Block block)
{
    auto item = platform::make<GXMenuItemToggle>();
    return item->initWithItems(items, std::move(block)) ? item : nullptr;
}

bool GXMenuItemToggle::initWithItems(const std::vector<Ref<GXMenuItem>>& items, Block block)
{
    if (items.empty() || !initWithCallback(std::move(block)))
        return false;
    subItems_.clear();
    subItems_.reserve(2);
    for (const Ref<GXMenuItem>& item : items)
        if (item)
            subItems_.push_back(item);
    // The list may have held nothing but nulls. At least one sub-item is required, because
    // activate divides by their number.
    if (subItems_.empty())
        return false;
    // An index that matches no sub-item, so that setSelectedIndex(0) is not taken for a repeat and
    // does add the first one.
    selectedIndex_ = 0xFFFFFFFFu;
    setSelectedIndex(0);
    return true;
}

// Only the chosen sub-item is a child of the toggle; subItems_ keeps the others alive. An index
// out of range or already current changes nothing.
void GXMenuItemToggle::setSelectedIndex(std::uint32_t index)
{
    if (index == selectedIndex_ || index >= subItems_.size())
        return;
    selectedIndex_ = index;
    // Removes without cleanup, because the sub-item may be shown again later.
    removeChildByTag(kGXCurrentItemTag, false);
    GXMenuItem* item = subItems_[index].get();
    addChild(item, 0, kGXCurrentItemTag);
    const CGSize s = item->contentSize();
    // The toggle takes the size of the sub-item it shows, so the touch area changes with it.
    // Sub-items are anchored at their middle: size 60 x 20 puts one at (30, 10).
    setContentSize(s);
    item->setPosition(CGPoint{s.width / 2, s.height / 2});
}

GXMenuItem* GXMenuItemToggle::selectedItem() const
{
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void GXMenuItemToggle::activate()
{
    // Steps to the next sub-item and wraps round: with three, index 2 goes to 3 % 3 = 0. This
    // comes before the callback, which therefore sees the new choice. The sub-items' own callbacks
    // are not run.
    if (isEnabled_)
        setSelectedIndex(static_cast<std::uint32_t>((std::size_t(selectedIndex_) + 1) % subItems_.size()));
    GXMenuItem::activate();
}

void GXMenuItemToggle::selected()
{
    GXMenuItem::selected();
    // Passes the highlight on to the sub-item shown. A menu unselects before it activates, so the
    // highlight is taken off the old sub-item before the index moves on.
    if (GXMenuItem* item = selectedItem())
        item->selected();
}

void GXMenuItemToggle::unselected()
{
    GXMenuItem::unselected();
    if (GXMenuItem* item = selectedItem())
        item->unselected();
}

void GXMenuItemToggle::setIsEnabled(bool enabled)
{
    GXMenuItem::setIsEnabled(enabled);
    // Hidden sub-items are switched as well, so one that is shown later agrees with the toggle.
    for (const Ref<GXMenuItem>& item : subItems_)
        item->setIsEnabled(enabled);
}

void GXMenuItemToggle::setColor(gxColor3B color)
{
    // Kept in the toggle itself, since a sub-item need not have a colour interface; those without
    // one are skipped.
    color_ = color;
    for (const Ref<GXMenuItem>& item : subItems_)
        if (GXRGBAProtocol* p = colourOf(item.get()))
            p->setColor(color);
}

void GXMenuItemToggle::setOpacity(GLubyte opacity)
{
    opacity_ = opacity;
    for (const Ref<GXMenuItem>& item : subItems_)
        if (GXRGBAProtocol* p = colourOf(item.get()))
            p->setOpacity(opacity);
}
