#pragma once
// Names for what the running scene draws, so that a UI script can tap the game's own menu items by
// the text they show: a label item is named by its label's text, a toggle by the item it shows,
// and a picture item that carries its words in the picture (the Dive button) by the name it was
// made with.

#include "engine/menus/GXMenuItem.h"
#include "platform/ui/testing/UIDriver.h"

#include <string>
#include <vector>

class GXDirector;
class GXNode;

namespace platform
{
class View;
} // namespace platform

namespace host
{

// A picture item whose picture shows its name.
class NamedMenuItemImage : public GXMenuItemImage
{
public:
    template <class T, class M>
    static platform::Ref<NamedMenuItemImage>
    itemFromNormalImage(std::string name, const std::string& normal, const std::string& selected,
                        const std::string& disabled, T* target, M selector)
    {
        auto item = platform::make<NamedMenuItemImage>();
        item->m_name = std::move(name);
        return item->initFromNormalImage(normal, selected, disabled, bind(target, selector)) ? item : nullptr;
    }
    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

// The name a menu item shows, or "" when it shows none.
[[nodiscard]] std::string menuItemName(GXMenuItem* item);

// The visible named menu items under root, front to back, framed in the window's points through the
// director's view (glView).
[[nodiscard]] std::vector<platform::testing::NamedFrame>
namedMenuItems(GXNode* root, const GXDirector& director, platform::View* glView);

// The first visible, enabled menu item under root that shows the name, or null (also while root
// is a transition from one scene to the next).
[[nodiscard]] GXMenuItem* findMenuItemNamed(GXNode* root, const std::string& name);

} // namespace host
