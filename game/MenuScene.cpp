/*
 * Builds the title screen as a scene of two layers, a plain sea and a title layer that owns the
 * label and the menu. The menu's handlers either animate the title label or build another scene
 * and pass it to changeScene with the transition name the menu was made with. That name travels
 * along with the scenes, so Back returns through the same transition. Positions are written for a
 * 320 x 480 phone and multiplied by one scale at the end of the set-up.
 */
#include "game/MenuScene.h"

#include "game/ContentScene.h"
#include "game/FirstScene.h"
#include "game/SceneTransitions.h"

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/GXActionInterval.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXLabelBMFont.h"
#include "engine/core/GXLabelTTF.h"
#include "engine/menus/GXMenu.h"
#include "engine/menus/GXMenuItem.h"
#include "engine/nodes/GXLayer.h"
#include "game/DashboardMenuItem.h"
#include "game/SceneNames.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <tuple>

namespace host
{
namespace
{

constexpr gxColor4B kSea{0x1e, 0x5a, 0x8c, 0xff};
constexpr const char* kFont = "menu-font.fnt";

// Text-font items draw their text in a TrueType font.
platform::Ref<GXNode> trueTypeLabel(const std::string& text, const std::string& fontName, float fontSize)
{
    return GXLabelTTF::labelWithString(text, fontName, fontSize);
}

class TitleLayer : public GXLayer
{
public:
    static platform::Ref<TitleLayer> layer(const std::string& transition)
    {
        // The transition is stored before initTitle runs. When initTitle fails, the half-built
        // layer is dropped and the caller gets null.
        auto layer = platform::make<TitleLayer>();
        layer->m_transition = transition;
        return layer->initTitle() ? layer : nullptr;
    }

    void dive(GXMenuItem*)
    {
        platform::log("brinedash: menu item Dive");
        // The Back handler captures this copy and not the layer, because the title layer may be
        // gone by the time Back is tapped.
        const std::string transition = m_transition;
        // Back makes a new title menu and goes to it through the same transition.
        auto back = [transition](GXMenuItem*)
        {
            platform::log("brinedash: menu item Back");
            if (platform::Ref<GXScene> menu = makeMenuScene(transition))
                changeScene(transition, menu.get());
        };
        // When the scene cannot be made, the menu simply stays.
        if (platform::Ref<GXScene> first = makeFirstScene(back))
            changeScene(m_transition, first.get());
    }

    void bubbles(GXMenuItem*)
    {
        platform::log("brinedash: menu item Bubbles");
        // This ends the endless bobbing as well as a running spin or fade.
        m_title->stopAllActions();
        // The jump is relative, so without this reset a bob cut off halfway would leave the title
        // resting off its place.
        m_title->setPosition(m_titleHome);
        // The jump has no net movement: two hops 30 points high that land where they began. The
        // two tints follow in turn, to light blue and back to white, 1.2 seconds in all.
        m_title->runAction(GXSequence::actions({GXJumpBy::actionWithDuration(0.6f, CGPointMake(0, 0), 30, 2),
                                                GXTintTo::actionWithDuration(0.3f, 140, 220, 255),
                                                GXTintTo::actionWithDuration(0.3f, 255, 255, 255)}));
    }

    void spin(GXMenuItem*)
    {
        platform::log("brinedash: menu item Spin");
        // A full turn relative to the current angle leaves the title as it was. The bobbing goes
        // on meanwhile, since nothing is stopped here.
        m_title->runAction(GXEaseBackInOut::actionWithAction(GXRotateBy::actionWithDuration(0.8f, 360)));
    }

    void sound(GXMenuItem* sender)
    {
        // Index 0 is the "Sound: on" item because initTitle lists it first. The cast relies on
        // this handler being bound to the toggle alone.
        const bool on = static_cast<GXMenuItemToggle*>(sender)->selectedIndex() == 0;
        platform::logf("brinedash: menu item Sound %s", on ? "on" : "off");
        // The title shows the state: fully opaque for on, about half for off.
        m_title->runAction(GXFadeTo::actionWithDuration(0.3f, on ? 255 : 128));
    }

    void scores(GXMenuItem*) { platform::log("brinedash: menu item Scores"); }

    void show(GXMenuItem* sender)
    {
        // The tags are given in initTitle's loop: 1 is Fire, and anything else opens the tile map.
        // Change both places together.
        const bool fire = sender->tag() == 1;
        platform::logf("brinedash: menu item %s", fire ? "Fire" : "Reef");
        if (auto scene = fire ? makeParticleScene(m_transition) : makeTileMapScene(m_transition))
            changeScene(m_transition, scene.get());
    }

private:
    // Builds the label first, then the items, then the menu that holds them. Any missing part
    // makes the whole layer fail, except the dashboard item, which is optional.
    bool initTitle()
    {
        if (!init())
            return false;
        const CGSize win = GXDirector::sharedDirector()->winSize();
        auto title = GXLabelBMFont::labelWithString("Brinedash", kFont);
        if (!title)
            return false;
        const float grow = MenuLayout::layoutScale(win.width, win.height);
        // Kept for bubbles, which puts the title back here. On a 320 x 480 screen it is (160,
        // 384).
        m_titleHome = CGPointMake(win.width / 2, win.height * 0.8f);
        title->setPosition(m_titleHome);
        title->setScale(1.5f * grow);
        // The moves up and down cancel out, so the title does not drift however often the
        // three-second cycle repeats.
        title->runAction(GXRepeatForever::actionWithAction(GXSequence::actionOne(
            GXEaseSineInOut::actionWithAction(GXMoveBy::actionWithDuration(1.5f, CGPointMake(0, 8 * grow))),
            GXEaseSineInOut::actionWithAction(
                GXMoveBy::actionWithDuration(1.5f, CGPointMake(0, -8 * grow))))));
        addChild(title.get(), 1);
        m_title = title.get();

        // The label maker is shared by all text-font items, so one that is already set is left
        // alone. It has to be in place before "Spin", "Fire" and "Reef" are made below.
        if (!GXMenuItemFont::hasLabelMaker())
            GXMenuItemFont::setLabelMaker(trueTypeLabel);
        auto dive = NamedMenuItemImage::itemFromNormalImage("Dive", "button.png", "button-pressed.png",
                                                            "button-off.png", this, &TitleLayer::dive);
        auto bubbles = GXMenuItemLabel::itemWithLabel(GXLabelBMFont::labelWithString("Bubbles", kFont).get(),
                                                      this, &TitleLayer::bubbles);
        auto spin = GXMenuItemFont::itemFromString("Spin", this, &TitleLayer::spin);
        auto soundOn =
            GXMenuItemLabel::itemWithLabel(GXLabelBMFont::labelWithString("Sound: on", kFont).get());
        auto soundOff =
            GXMenuItemLabel::itemWithLabel(GXLabelBMFont::labelWithString("Sound: off", kFont).get());
        if (!dive || !bubbles || !spin || !soundOn || !soundOff)
            return false;
        // The order of the two items sets the indexes that the sound handler reads.
        auto sound = GXMenuItemToggle::itemWithTarget(this, &TitleLayer::sound,
                                                      {platform::Ref<GXMenuItem>(soundOn), soundOff});
        auto scores = GXMenuItemLabel::itemWithLabel(GXLabelBMFont::labelWithString("Scores", kFont).get(),
                                                     this, &TitleLayer::scores);
        if (!sound || !scores)
            return false;
        scores->setIsEnabled(false); // until the game keeps scores
        dive->setPosition(CGPointMake(0, MenuLayout::kDiveY));
        bubbles->setPosition(CGPointMake(0, MenuLayout::kBubblesY));
        spin->setPosition(CGPointMake(0, MenuLayout::kSpinY));
        sound->setPosition(CGPointMake(0, MenuLayout::kSoundY));
        scores->setPosition(CGPointMake(0, MenuLayout::kScoresY));
        auto menu = GXMenu::menuWithItems({dive.get(), bubbles.get(), spin.get(), sound.get(), scores.get()});
        if (!menu)
            return false;
        // Both items share the show handler, which tells them apart by the tag.
        for (const auto& [name, tag, y] :
             {std::tuple{"Fire", 1, MenuLayout::kFireY}, {"Reef", 2, MenuLayout::kReefY}})
        {
            auto item = GXMenuItemFont::itemFromString(name, this, &TitleLayer::show);
            if (!item)
                return false;
            item->setTag(tag);
            item->setPosition(CGPointMake(0, y));
            menu->addChild(item.get(), 0);
        }
        // Added before the scaling below so that it grows with the other items; an item added
        // after that loop would keep its phone size and place.
        if (auto dashboard = makeDashboardMenuItem())
            menu->addChild(dashboard.get(), 0);
        // On a larger screen the phone's layout grows to fill it.
        if (grow != 1)
            for (platform::Object* child : *menu->children())
                if (auto* item = dynamic_cast<GXNode*>(child))
                {
                    // Places are offsets from the window's centre, so multiplying them spreads the
                    // items out around it. At a scale of 2, Dive stays at 0 and Fire moves from
                    // -170 to -340. The loop must run once only, as it multiplies what is already
                    // set.
                    item->setPosition(CGPointMake(item->position().x * grow, item->position().y * grow));
                    item->setScale(item->scale() * grow);
                }
        addChild(menu.get(), 2);
        return true;
    }

    std::string m_transition;
    GXLabelBMFont* m_title = nullptr; // a child
    CGPoint m_titleHome{};
};

} // namespace

// The smaller ratio wins so that the layout fits both ways: 768 x 1024 gives 2.4 and about 2.13,
// hence 2.13. A screen smaller than the phone's gets 1, so nothing ever shrinks.
float MenuLayout::layoutScale(float width, float height)
{
    const float grow = std::min(width / 320, height / 480);
    return grow > 1 ? grow : 1;
}

// Returns an empty reference when any of the three parts cannot be made; the Back handler tests
// for that before it changes scenes.
platform::Ref<GXScene> makeMenuScene(const std::string& transition)
{
    auto scene = GXScene::node();
    auto sea = GXLayerColor::layerWithColor(kSea);
    auto title = TitleLayer::layer(transition);
    if (!scene || !sea || !title)
        return {};
    scene->addChild(sea.get(), 0);
    scene->addChild(title.get(), 1);
    return scene;
}

} // namespace host
