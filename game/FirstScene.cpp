#include "game/FirstScene.h"

#include "game/MenuScene.h"
#include "game/TitleLabel.h"

#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/EAGLView.h"
#include "engine/core/GXAnimation.h"
#include "engine/core/GXAnimationCache.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXLabelTTF.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteBatchNode.h"
#include "engine/core/GXSpriteFrameCache.h"
#include "engine/menus/GXMenu.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Touch.h"

#include <cstdint>
#include <vector>

namespace host
{
namespace
{

// The water's colour, and over it a translucent gradient from the surface (light, top) to the
// deep (dark, bottom). The gradient's colours are premultiplied by their alpha, as the layer's
// default blend function expects.
constexpr gxColor4B kWater{0x1e, 0x5a, 0x8c, 0xff};
constexpr gxColor4B kSurface{0x34, 0x4b, 0x5a, 0x60};
constexpr gxColor4B kDeep{0x09, 0x1a, 0x35, 0xe0};
constexpr float kBackFontSize = 24;
constexpr float kBackMargin = 8;

class SeaLayer : public GXLayerGradient
{
public:
    static platform::Ref<SeaLayer> layer()
    {
        auto layer = platform::make<SeaLayer>();
        if (!layer->initWithColor(kSurface, kDeep))
            return {};
        layer->setIsTouchEnabled(true);
        return layer;
    }

    void gxTouchesBegan(const GXTouchSet& touches, platform::Event*) override { report("began", touches); }
    void gxTouchesEnded(const GXTouchSet& touches, platform::Event*) override { report("ended", touches); }

private:
    static void report(const char* phase, const GXTouchSet& touches)
    {
        GXDirector* director = GXDirector::sharedDirector();
        for (platform::Touch* touch : touches)
        {
            const CGPoint gl = director->convertToGL(touch->locationInView(director->openGLView()));
            platform::logf("brinedash: the layer's touch %s at %g,%g", phase, double(gl.x), double(gl.y));
        }
    }
};

// A shoal of fish from the sprite sheet, drawn by one batch node: each fish swims across the window
// and turns at its edges, and its fins beat through the "swim" animation's frames; a star turns in
// the middle.
class Shoal : public GXNode
{
public:
    static constexpr int kFish = 6;
    static constexpr float kFrameDelay = 0.15f;

    static platform::Ref<Shoal> shoal()
    {
        auto shoal = platform::make<Shoal>();
        return shoal->initShoal() ? shoal : nullptr;
    }

    void swim(gxTime dt)
    {
        const CGSize win = GXDirector::sharedDirector()->winSize();
        for (auto& fish : m_fish)
        {
            CGPoint p = fish.sprite->position();
            p.x += fish.speed * dt;
            if ((p.x > win.width && fish.speed > 0) || (p.x < 0 && fish.speed < 0))
            {
                fish.speed = -fish.speed;
                fish.sprite->setFlipX(fish.speed > 0); // the art faces left
            }
            fish.sprite->setPosition(p);
        }
        m_star->setRotation(m_star->rotation() + 45 * dt);
    }

private:
    struct Fish
    {
        GXSprite* sprite;
        float speed; // points per second, negative when swimming left
    };

    bool initShoal()
    {
        if (!init())
            return false;
        GXSpriteFrameCache* frames = GXSpriteFrameCache::sharedSpriteFrameCache();
        frames->addSpriteFramesWithFile("sprites.plist");
        GXAnimation::Frames swimFrames;
        for (const char* name : {"fish-0.png", "fish-1.png", "fish-2.png", "fish-3.png"})
            if (GXSpriteFrame* frame = frames->spriteFrameByName(name))
                swimFrames.emplace_back(frame);
        auto batch = GXSpriteBatchNode::batchNodeWithFile("sprites.png");
        auto swimming = GXAnimation::animationWithName("swim", kFrameDelay, swimFrames);
        auto star = GXSprite::spriteWithSpriteFrameName("star.png");
        if (swimFrames.size() != 4 || !batch || !swimming || !star)
            return false;
        GXAnimationCache::sharedAnimationCache()->addAnimation(swimming.get(), "swim");
        addChild(batch.get());

        const CGSize win = GXDirector::sharedDirector()->winSize();
        for (int i = 0; i < kFish; ++i)
        {
            auto sprite = GXSprite::spriteWithSpriteFrameName("fish-0.png");
            if (!sprite)
                return false;
            sprite->addAnimation(swimming.get());
            sprite->setPosition({win.width * (i + 1) / (kFish + 1), win.height * (i + 1) / (kFish + 1)});
            const float speed = 20.f + 12.f * static_cast<float>(i);
            m_fish.push_back({sprite.get(), i % 2 ? -speed : speed});
            sprite->setFlipX(i % 2 == 0);
            // The fins beat through the animation's frames, for as long as the fish swims.
            sprite->runAction(
                GXRepeatForever::actionWithAction(GXAnimate::actionWithAnimation(swimming.get(), false)));
            batch->addChild(sprite.get());
        }
        star->setPosition({win.width / 2, win.height / 2});
        batch->addChild(star.get(), 1);
        m_star = star.get();
        schedule(&Shoal::swim);
        return true;
    }

    std::vector<Fish> m_fish;   // the sprites are the batch node's children
    GXSprite* m_star = nullptr; // likewise
};

} // namespace

platform::Ref<GXScene> makeFirstScene(GXMenuItem::Block back)
{
    const CGSize win = GXDirector::sharedDirector()->winSize();
    auto scene = GXScene::node();
    auto water = GXLayerColor::layerWithColor(kWater);
    auto sea = SeaLayer::layer();
    auto shoal = Shoal::shoal();
    auto title = makeTitleLabel(win);
    // Grown with a larger screen, as the title menu is.
    const float grow = MenuLayout::layoutScale(win.width, win.height);
    auto backLabel = GXLabelTTF::labelWithString("Back", kTitleFont, kBackFontSize * grow);
    auto backItem = backLabel ? GXMenuItemLabel::itemWithLabel(backLabel.get(), std::move(back)) : nullptr;
    auto menu = backItem ? GXMenu::menuWithItems({backItem.get()}) : nullptr;
    if (!scene || !water || !sea || !shoal || !title || !menu)
        return {};
    // In the bottom right corner, clear of the frame rate at the bottom left and the title above.
    const CGSize size = backItem->contentSize();
    menu->setPosition(CGPointZero);
    backItem->setPosition(
        {win.width - kBackMargin * grow - size.width / 2, kBackMargin * grow + size.height / 2});
    scene->addChild(water.get(), 0);
    scene->addChild(sea.get(), 1);
    scene->addChild(shoal.get(), 2);
    scene->addChild(title.get(), 3);
    scene->addChild(menu.get(), 4);
    return scene;
}

} // namespace host
