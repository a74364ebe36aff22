/*
 * Checks the player banner cell by giving it a user and reading back the texts, images and frames
 * of the views it builds, then by tapping it and counting what reaches its provider. The fixture
 * nests window and strip but leaves the cell out, because where a test adds the cell decides
 * whether the picture gets a frame around it. Screen size is a shared setting, so it is switched
 * before the calls whose results depend on it. A last test covers the comparison view, which fills
 * a label and an image view handed to it.
 */
#include "kit/ui/VZPlayerBannerCell.h"
#include "kit/core/VZUser.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/ui/KitUITestSupport.h"

using namespace platform;

namespace
{

// Ada, not the local player (her id is not "0" nor the last logged-in user's), offline.
Ref<VZUser> ada()
{
    auto user = make<VZUser>();
    user->setResourceId(std::string("12"));
    user->setName("Ada");
    user->setGamerScore(1234);
    user->setLastPlayedGameName("Brine Dash");
    return user;
}

// Counts what the cell reports. With answersPicture false the picture touch is declined and not
// counted, which lets a test see the cell fall back to an ordinary banner click.
struct Provider : VZBannerProvider
{
    int clicks = 0, pictureTouches = 0;
    bool answersPicture = false;
    void onBannerClicked() override { ++clicks; }
    bool bannerProfilePictureTouched() override
    {
        if (answersPicture)
            ++pictureTouches;
        return answersPicture;
    }
};

// The strip sits directly in the window, so a cell added to the strip has the window two levels
// up, while a cell added to the window has nothing there.
class PlayerBanner : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        window = Window::windowWithFrame({0, 0, 320, 480});
        strip = View::viewWithFrame({0, 20, 320, 44});
        window->addSubview(strip.get());
        cell = make<VZPlayerBannerCell>();
        ASSERT_TRUE(cell->initWithFrame({0, 0, 320, 44}));
        cell->setBannerProvider(&provider);
        player = ada();
    }
    Ref<Window> window;
    Ref<View> strip;
    Ref<VZPlayerBannerCell> cell;
    Ref<VZUser> player;
    Provider provider;
};

TEST_F(PlayerBanner, TheBannerThePagesNameLoadsFromItsInterfaceFileAndShowsThePlayer)
{
    // Class registration and the bundle answer both come before the loop, since loading the banner
    // by name draws on them.
    vz::ui::registerDashboardClasses();
    vz::ui::FacadeAnswers answers;
    answers.resourceBundle = []
    { return Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle"); };
    vz::ui::setFacadeAnswers(answers);
    for (const char* suffix : {"", "Of"})
    {
        SCOPED_TRACE(std::string("suffix \"") + suffix + "\"");
        VZControllerLoader::setAssetFileSuffix(suffix);
        Ref<View> loaded = VZControllerLoader::loadView("PlayerBanner", nullptr);
        auto* banner = dynamic_cast<VZPlayerBannerCell*>(loaded.get());
        ASSERT_TRUE(banner);
        // The height of 58 comes with the loaded banner; the cells built in code here are 44 or 66
        // high.
        EXPECT_EQ(banner->frame().size.height, 58);
        banner->setBannerProvider(&provider);
        banner->changeResource(player);
        strip->addSubview(banner);
        banner->layoutIfNeeded();
        ASSERT_TRUE(banner->playerNameLabel());
        EXPECT_EQ(banner->playerNameLabel()->text(), "Ada");
        // Each round takes its banner out again, so the next one is laid out in an empty strip.
        banner->removeFromSuperview();
    }
    // The suffix belongs to the loader class and not to this test, so it would otherwise stay at
    // "Of" for whatever loads next.
    VZControllerLoader::setAssetFileSuffix("");
}

TEST_F(PlayerBanner, TheStatusTextFollowsWhoThePlayerIs)
{
    struct Case
    {
        const char* name;
        bool local, online;
        const char* status;
        bool onlineMark;
    };
    for (const Case& c : {Case{"local", true, false, "Playing Brine Dash", false},
                          Case{"online friend", false, true, "playing Brine Dash", true},
                          Case{"offline", false, false, "Last played Brine Dash", false}})
    {
        player->setResourceId(std::string(c.local ? "0" : "12")); // "0" is the local player
        player->setOnline(c.online);
        // One cell serves all the cases, so each call must also undo the last: the offline case
        // expects no online mark although the case before it had one.
        cell->changeResource(player);
        EXPECT_EQ(cell->nowPlayingLabel()->text(), c.status) << c.name;
        EXPECT_EQ(bool(cell->onlineStatusLabel()), c.onlineMark) << c.name;
        EXPECT_EQ(cell->playerNameLabel()->text(), "Ada") << c.name;
        EXPECT_EQ(cell->dedirPtsLabel()->text(), "1234") << c.name;
        if (c.onlineMark)
        {
            EXPECT_EQ(cell->onlineStatusLabel()->text(), "ONLINE");
            // The mark sits before the status text.
            EXPECT_EQ(cell->nowPlayingLabel()->frame().origin.x,
                      cell->onlineStatusLabel()->frame().maxX() + 4);
        }
    }
}

TEST_F(PlayerBanner, WithoutAUserOnlyTheOfflineBackgroundShows)
{
    cell->changeResource(player);
    // The cell is filled first, so this shows that clearing the user takes away the views built
    // for Ada and not just that a new cell is empty.
    cell->changeResource({});
    ASSERT_EQ(cell->subviews().size(), 1u);
    EXPECT_EQ(cell->bgView(), cell->subviews()[0].get());
    EXPECT_EQ(cell->bgView()->imageName(), "VZNowPlayingBannerOffline.png");
    EXPECT_FALSE(cell->profileView());
    EXPECT_FALSE(cell->user());
}

TEST_F(PlayerBanner, PhoneLayoutWithoutAPlaceTwoLevelsUp)
{
    window->addSubview(cell.get()); // the window has no superview: nowhere two levels up
    cell->changeResource(player);
    EXPECT_FALSE(cell->frameView());
    // The expected width is measured with the font the label should use, so the frames below hold
    // whatever the font's metrics are.
    float t = sizeWithFont("1234", *Font::boldSystemFontOfSize(10)).width;
    EXPECT_EQ(cell->dedirPtsLabel()->frame(), Rect(320 - t - 15, 0, t + 15, 44));
    EXPECT_EQ(cell->profileView()->frame(), Rect(3, 3, 36, 36));
    // With no picture frame the texts start 9 from the cell's left edge; with one, the 9 is
    // counted from the frame's right edge.
    EXPECT_EQ(cell->playerNameLabel()->frame().origin.x, 9);
    EXPECT_EQ(cell->nowPlayingLabel()->frame().origin.x, 9);
    Size name = sizeWithFont("Ada", *Font::boldSystemFontOfSize(15));
    // Both texts are placed from the middle of the cell, 44 / 2 = 22: the name ends 4 below it and
    // the status starts 2 below it.
    EXPECT_EQ(cell->playerNameLabel()->frame().origin.y, 22 - name.height + 4);
    EXPECT_EQ(cell->nowPlayingLabel()->frame().origin.y, 24);
    // Everything is measured back from the right edge. For t = 25 the separator covers 252 to 256,
    // the points view 261 to 320 and the points label 280 to 320.
    EXPECT_EQ(cell->separatorView()->frame(), Rect(320 - (t + 15 + 28), 0, 4, 44));
    EXPECT_EQ(cell->dedirPtsView()->frame(), Rect(320 - (t + 34), 0, t + 34, 44));
    // The label overlaps the points view, so it has to be the last subview to be drawn on top.
    EXPECT_EQ(cell->subviews().back().get(), cell->dedirPtsLabel());
}

TEST_F(PlayerBanner, ThePictureFrameGoesTwoLevelsUpAndTheTextsFollowIt)
{
    strip->addSubview(cell.get());
    cell->changeResource(player);
    ASSERT_TRUE(cell->frameView());
    EXPECT_EQ(cell->frameView()->superview(), window.get());
    Rect f = cell->frameView()->frame();
    // VZPlayerFrame is 42 × 42, centred on the picture's centre (21, 21) of the cell at y 20.
    EXPECT_EQ(f, Rect(0, 20, 42, 42));
    EXPECT_EQ(cell->playerNameLabel()->frame().origin.x, 42 + 9);
    // The frame view is the window's child and not the cell's, so it doesn't leave along with the
    // cell by itself; the cell has to take it out.
    cell->removeFromSuperview();
    EXPECT_EQ(cell->frameView()->superview(), nullptr);
}

TEST_F(PlayerBanner, LargeScreenValues)
{
    // SetUp has already initialised the cell at phone size, so it is initialised again once the
    // large-screen setting is on.
    setLargeScreen(true);
    strip->setFrame({0, 20, 768, 66});
    ASSERT_TRUE(cell->initWithFrame({0, 0, 768, 66}));
    strip->addSubview(cell.get());
    player->setOnline(true);
    cell->changeResource(player);
    EXPECT_EQ(cell->profileView()->frame(), Rect(6, 6, 50, 50));
    Rect fr = cell->frameView()->frame();
    // The frame reaches 6 beyond the picture on each side, 50 + 12 = 62, against 3 on the phone,
    // 36 + 6 = 42.
    EXPECT_EQ(fr.size, (Size{62, 62}));
    float x0 = fr.maxX();
    // Mark and status are centred as one block: (66 - 20 - 14) * 0.5 = 16, and the mark comes
    // after the 20, at y 36.
    EXPECT_EQ(cell->onlineStatusLabel()->frame(), Rect(x0 + 8, 20 + (66 - 20 - 14) * 0.5f, 55, 14));
    EXPECT_EQ(cell->nowPlayingLabel()->frame().origin.y, 33 - 2);
    float t = sizeWithFont("1234", *Font::boldSystemFontOfSize(12)).width;
    EXPECT_EQ(cell->separatorView()->frame().origin.x, 768 - (t + 15 + 38));
}

TEST_F(PlayerBanner, TouchesGoToTheProvider)
{
    strip->addSubview(cell.get());
    cell->changeResource(player);
    platform::testing::UIDriver driver(*window);
    // The point (200, 30) is inside the cell, which covers y 20 to 64 of the window, and well to
    // the right of the picture.
    ASSERT_TRUE(driver.tapAt({200, 30}));
    EXPECT_EQ(provider.clicks, 1);
    ASSERT_TRUE(driver.tap("VZImageView[0]"));
    EXPECT_EQ(provider.clicks, 2); // no picture answer: as a banner click
    provider.answersPicture = true;
    ASSERT_TRUE(driver.tap("VZImageView[0]"));
    EXPECT_EQ(provider.pictureTouches, 1);
    // A picture touch that the provider accepts ends there, so the click count stays at 2.
    EXPECT_EQ(provider.clicks, 2);
}

TEST_F(PlayerBanner, TheComparisonSideShowsTheScoreAndTurnsInLandscape)
{
    auto side = make<VZProfileComparisonUser>();
    ASSERT_TRUE(side->initWithFrame({0, 0, 100, 100}));
    auto score = platform::Label::labelWithFrame({0, 0, 50, 20});
    auto avatar = VZImageView::imageViewWithFrame({0, 20, 50, 50});
    side->setScore(score);
    side->setAvatar(avatar);
    side->setUser(player);
    EXPECT_EQ(score->text(), "1234");
    EXPECT_TRUE(avatar->defaultImage());
    EXPECT_FALSE(avatar->useFacebookOverlay());
    // The view is built in code, so awakeFromNib is called by hand, after the avatar it may turn
    // has been set.
    side->awakeFromNib();
    EXPECT_TRUE(avatar->transform().isIdentity());
    setLargeScreen(true);
    side->awakeFromNib();
    // This matrix is a quarter turn with no scaling or shift. The same view gave the identity
    // before the large-screen setting was on.
    EXPECT_EQ(avatar->transform(), (AffineTransform{0, 1, -1, 0, 0, 0}));
}

} // namespace
