/*
 * Walks the scene's node tree to find menu items by the text they show. namedMenuItems lists them
 * with their frames for a UI script, and findMenuItemNamed returns a single item; both take names
 * from menuItemName and skip hidden branches. Neither looks inside a menu item, whose children
 * count as part of it.
 */
#include "game/SceneNames.h"

#include "engine/base/GXProtocols.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXNode.h"
#include "engine/effects/GXTransition.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace host
{
namespace
{

// dynamic_cast also succeeds for a base class, so a derived type must be tested before its base. A
// NamedMenuItemImage has no entry of its own and is reported as "GXMenuItemImage".
const char* kindOf(GXMenuItem* item)
{
    if (dynamic_cast<GXMenuItemToggle*>(item))
        return "GXMenuItemToggle";
    if (dynamic_cast<GXMenuItemFont*>(item))
        return "GXMenuItemFont";
    if (dynamic_cast<GXMenuItemAtlasFont*>(item))
        return "GXMenuItemAtlasFont";
    if (dynamic_cast<GXMenuItemLabel*>(item))
        return "GXMenuItemLabel";
    if (dynamic_cast<GXMenuItemImage*>(item))
        return "GXMenuItemImage";
    if (dynamic_cast<GXMenuItemSprite*>(item))
        return "GXMenuItemSprite";
    return "GXMenuItem";
}

// A node is on screen only if its ancestors are visible too. collect looks downwards only, so
// namedMenuItems checks this once for the root.
bool shown(GXNode* node)
{
    for (; node; node = node->parent())
        if (!node->visible())
            return false;
    return true;
}

void collect(GXNode* node, const GXDirector& director, platform::View* glView,
             std::vector<platform::testing::NamedFrame>& out)
{
    if (!node->visible())
        return;
    if (auto* item = dynamic_cast<GXMenuItem*>(node))
    {
        // An item's own children (its label or pictures) are part of it.
        std::string name = menuItemName(item);
        // An item without a name is left out, and its children are not searched either.
        if (name.empty())
            return;
        const CGSize size = item->contentSize();
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool first = true;
        // All four corners are converted because a turned or flipped item's own lower-left corner
        // need not be the smallest in the window. An item of 100 x 40 turned by 90 degrees gets a
        // frame of 40 x 100.
        for (CGPoint corner : {CGPointMake(0, 0), CGPointMake(size.width, 0), CGPointMake(0, size.height),
                               CGPointMake(size.width, size.height)})
        {
            const CGPoint ui = director.convertToUI(item->convertToWorldSpace(corner));
            const platform::Point p =
                glView ? glView->convertPointToView({ui.x, ui.y}, nullptr) : platform::Point{ui.x, ui.y};
            // The first corner starts the box, so the zeros above never count as a point.
            minX = first ? p.x : std::min(minX, p.x);
            maxX = first ? p.x : std::max(maxX, p.x);
            minY = first ? p.y : std::min(minY, p.y);
            maxY = first ? p.y : std::max(maxY, p.y);
            first = false;
        }
        out.push_back({std::move(name),
                       kindOf(item),
                       item->isEnabled(),
                       {minX, minY, maxX - minX, maxY - minY},
                       glView});
        return;
    }
    if (GXArray* children = node->children())
        for (platform::Object* child : *children)
            if (auto* c = dynamic_cast<GXNode*>(child))
                collect(c, director, glView, out);
}

} // namespace

std::string menuItemName(GXMenuItem* item)
{
    if (!item)
        return {};
    if (auto* named = dynamic_cast<NamedMenuItemImage*>(item))
        return named->name();
    // A toggle goes by the item it shows now, so its name changes from "Sound: on" to "Sound: off"
    // when it is switched.
    if (auto* toggle = dynamic_cast<GXMenuItemToggle*>(item))
        return menuItemName(toggle->selectedItem());
    if (auto* labelled = dynamic_cast<GXMenuItemLabel*>(item))
        if (auto* text = dynamic_cast<GXLabelProtocol*>(labelled->label()))
            return text->string();
    return {};
}

// Searches depth first in child order, so of two items with the same name the earlier one is
// returned.
GXMenuItem* findMenuItemNamed(GXNode* root, const std::string& name)
{
    // Nothing is activated while one scene gives way to the next.
    if (!root || !root->visible() || dynamic_cast<GXTransitionScene*>(root))
        return nullptr;
    // The search ends at a menu item whether it matches or not; null sends the caller on to the
    // next sibling.
    if (auto* item = dynamic_cast<GXMenuItem*>(root))
        return item->isEnabled() && menuItemName(item) == name ? item : nullptr;
    if (GXArray* children = root->children())
        for (platform::Object* child : *children)
            if (auto* c = dynamic_cast<GXNode*>(child))
                if (GXMenuItem* found = findMenuItemNamed(c, name))
                    return found;
    return nullptr;
}

std::vector<platform::testing::NamedFrame> namedMenuItems(GXNode* root, const GXDirector& director,
                                                          platform::View* glView)
{
    std::vector<platform::testing::NamedFrame> out;
    // A null root, or one under a hidden ancestor, gives an empty list.
    if (root && shown(root))
        collect(root, director, glView, out);
    // Collected in drawing order: the last drawn is in front.
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace host
