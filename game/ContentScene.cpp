/*
 * Builds two scenes with a common frame: a dark background, one content node and a layer with a
 * Back item on top. makeParticleScene and makeTileMapScene prepare their content and hand it to
 * sceneWith, which stacks the three, or gives an empty reference when a piece could not be made.
 * The transition name passes through unchanged to the Back layer, which uses it when the item is
 * activated and gives it to the new title screen.
 */
#include "game/ContentScene.h"

#include "game/MenuScene.h"
#include "game/SceneTransitions.h"

#include "engine/core/GXDirector.h"
#include "engine/core/GXLabelBMFont.h"
#include "engine/core/GXTextureCache.h"
#include "engine/menus/GXMenu.h"
#include "engine/menus/GXMenuItem.h"
#include "engine/nodes/GXLayer.h"
#include "engine/particles/GXParticleExamples.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/tilemaps/GXTMXTiledMap.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace host
{
namespace
{

constexpr gxColor4B kDeep{0x0c, 0x2a, 0x48, 0xff};

class BackLayer : public GXLayer
{
public:
    static platform::Ref<BackLayer> layer(const std::string& transition)
    {
        auto layer = platform::make<BackLayer>();
        if (!layer->init())
            return nullptr;
        layer->m_transition = transition;
        // The layer is the target of its own item, so init() has to succeed before the item is
        // built on it.
        auto back = GXMenuItemLabel::itemWithLabel(
            GXLabelBMFont::labelWithString("Back", "menu-font.fnt").get(), layer.get(), &BackLayer::back);
        if (!back)
            return nullptr;
        // As large as on a phone in the phone's place, grown with a larger screen as the menu is.
        const CGSize win = GXDirector::sharedDirector()->winSize();
        const float grow = MenuLayout::layoutScale(win.width, win.height);
        back->setScale(grow);
        // Measured from the centre of the screen: at a height of 480 and a grow of 1, y is 240 -
        // 30 = 210, which is 30 points below the top edge.
        back->setPosition(CGPointMake(0, win.height / 2 - 30 * grow));
        auto menu = GXMenu::menuWithItems({back.get()});
        if (!menu)
            return nullptr;
        layer->addChild(menu.get(), 10);
        return layer;
    }

    void back(GXMenuItem*)
    {
        platform::log("brinedash: menu item Back");
        // When no title scene can be made, the current scene simply stays.
        if (auto title = makeMenuScene(m_transition))
            changeScene(m_transition, title.get());
    }

private:
    std::string m_transition;
};

platform::Ref<GXScene> sceneWith(GXNode* content, const char* name, const std::string& transition)
{
    auto scene = GXScene::node();
    auto sea = GXLayerColor::layerWithColor(kDeep);
    auto back = BackLayer::layer(transition);
    // All pieces are checked before the first addChild, so a failure never leaves the content
    // attached to a scene that is then dropped.
    if (!scene || !sea || !back || !content)
        return {};
    scene->addChild(sea.get(), 0);
    scene->addChild(content, 1);
    scene->addChild(back.get(), 2);
    platform::logf("brinedash: showing %s", name);
    return scene;
}

} // namespace

platform::Ref<GXScene> makeParticleScene(const std::string& transition)
{
    auto fire = GXParticleFire::node();
    if (!fire)
        return {};
    // A quad-drawn trail of bubbles rising beside the fire.
    auto bubbles = platform::make<GXParticleSystemQuad>();
    if (!bubbles->initWithTotalParticles(60))
        return {};
    const CGSize win = GXDirector::sharedDirector()->winSize();
    bubbles->setDuration(kGXParticleDurationInfinity);
    bubbles->setLife(4);
    bubbles->setLifeVar(1);
    // At 12 a second and a life of 4 ± 1 seconds, about 48 bubbles are alive, and at most 12 * 5 =
    // 60, the total given above. Raising the rate or the life calls for a larger total.
    bubbles->setEmissionRate(12);
    bubbles->setAngle(90);
    bubbles->setAngleVar(10);
    bubbles->setSpeed(50);
    bubbles->setSpeedVar(10);
    bubbles->setStartSize(14);
    bubbles->setStartSizeVar(6);
    // Each bubble keeps the size it was born with; only its alpha changes, from 0.9 to 0.
    bubbles->setEndSize(kGXParticleStartSizeEqualToEndSize);
    bubbles->setStartColor({0.7f, 0.85f, 1, 0.9f});
    bubbles->setEndColor({0.7f, 0.85f, 1, 0});
    bubbles->setPosition(CGPointMake(win.width * 0.75f, 20));
    bubbles->setPosVar(CGPointMake(20, 0));
    bubbles->setTexture(GXTextureCache::sharedTextureCache()->addImage("fire.png").get());
    // As a child of the fire, the trail reaches the scene with it, since sceneWith takes a single
    // content node.
    fire->addChild(bubbles.get());
    bubbles->setPosition(CGPointMake(win.width * 0.25f, -40)); // relative to the fire
    return sceneWith(fire.get(), "particles", transition);
}

platform::Ref<GXScene> makeTileMapScene(const std::string& transition)
{
    auto map = GXTMXTiledMap::tiledMapWithTMXFile("reef.tmx");
    if (map)
    {
        // The map covers the screen, whatever its size: scaled up to the larger of the two ratios
        // (a tablet's screen is larger than the phone's the map was drawn for) and centred.
        const CGSize win = GXDirector::sharedDirector()->winSize();
        const CGSize size = map->contentSize();
        // An empty map would make the ratios below divide by zero.
        if (size.width > 0 && size.height > 0)
        {
            // A 320x480 map on a 768x1024 screen gives max(2.4, 2.13) = 2.4. It is then 768x1152,
            // placed at y = (1024 - 1152) / 2 = -64, so equal strips are cut off above and below.
            const float cover = std::max(win.width / size.width, win.height / size.height);
            if (cover > 1)
            {
                map->setScale(cover);
                map->setPosition(CGPointMake((win.width - size.width * cover) / 2,
                                             (win.height - size.height * cover) / 2));
            }
        }
    }
    return map ? sceneWith(map.get(), "tile map", transition) : nullptr;
}

} // namespace host
