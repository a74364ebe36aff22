#pragma once
// The host application's title screen, the scene it starts on: the game's name in the bitmap font
// over the sea, and a menu of an image button that dives into the first scene, a bitmap-font label
// item and a text-font item that set the title moving, a sound toggle, a disabled scores item,
// two items that open the particle and tile map showcases, and the kit's dashboard item.
// Every tapped item logs "brinedash: menu item <name>".

#include "engine/core/GXScene.h"

#include "platform/foundation/Object.h"

#include <string>

namespace host
{

// Where the items sit, in points from the window's centre (y up), on a phone's 320 x 480 points;
// a larger screen (a tablet) scales the places and the items by layoutScale.
struct MenuLayout
{
    // How much larger than a phone's the screen is: the smaller of its width over 320 and its
    // height over 480 (1 on a phone), so that the phone's layout fills it.
    [[nodiscard]] static float layoutScale(float width, float height);

    static constexpr float kDiveY = 0;
    static constexpr float kBubblesY = 60;
    static constexpr float kSpinY = -50;
    static constexpr float kSoundY = -90;
    static constexpr float kScoresY = -130;
    static constexpr float kFireY = -170; // the particle and tile map showcases
    static constexpr float kReefY = -205;
};

// With a transition name (see SceneTransitions.h), the Dive button opens the first scene through it.
[[nodiscard]] platform::Ref<GXScene> makeMenuScene(const std::string& transition = {});

} // namespace host
