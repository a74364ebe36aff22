/*
 * Checks how a VZImageView picks, fetches, fades in and decorates its picture. Most tests put a
 * picture in the shared VZImageCache first, so that setImageUrl finds it without a request; the
 * download tests serve files from a loopback HTTP server and wait until the view settles. A
 * Listener set as the download delegate counts finished loads, which separates a picture that
 * arrived from a default that merely stands in. Fade tests add a virtual clock and driver, so each
 * timer tick can be stepped exactly.
 */
#include "kit/ui/VZImageView.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZImageDimensions.h"
#include "platform/foundation/Clock.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/kit/kernel/KernelTestSupport.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace
{

// Counts the image view's delegate calls.
struct Listener : Object, VZCallbackable
{
    // Answering true lets each callback through, so the count is not thinned out by a listener
    // that was not ready.
    bool canReceiveCallbacksNow() override { return true; }
    int calls = 0;
    void done() { ++calls; }
};

// Draws an opaque one-colour picture at scale 1, so its pixels equal its points. The image has to
// be taken before the context ends. The green part of 0.5 comes out as 0x80 when pixels are
// compared later.
VZPointer<PlatformImage> solid(int w, int h)
{
    beginImageContext({float(w), float(h)}, true, 1);
    currentContext()->setRGBFillColor(0, 0.5f, 1, 1);
    currentContext()->fillRect({0, 0, float(w), float(h)});
    auto image = imageFromCurrentImageContext();
    endImageContext();
    return image;
}

Data pngData(int w, int h)
{
    return *imagePNGRepresentation(*solid(w, h));
}

// A PNG signature and header that claim a picture of w × h (the rest is missing).
Data claimedPNG(std::uint32_t w, std::uint32_t h)
{
    // The signature is followed by the header chunk's length, 13, and its name; the size comes
    // next.
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the highest byte first: 100000 is 0x000186A0 and goes out as 00 01
    // 86 A0.
    for (std::uint32_t v : {w, h})
        for (int shift : {24, 16, 8, 0})
            b.push_back(std::uint8_t(v >> shift));
    // Five bytes complete the 13 of the header (8 bits per channel, colour type 6 for RGBA, then
    // three zeros), and four zero bytes stand where the checksum belongs.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return Data(b.data(), b.size());
}

class ImageViews : public kituitest::KitScreen
{
protected:
    void SetUp() override
    {
        KitScreen::SetUp();
        // The view covers 10 to 60 on both axes of the window, so its middle is at (35, 35), the
        // point the tap and pixel tests use.
        window = Window::windowWithFrame({0, 0, 320, 480});
        view = VZImageView::imageViewWithFrame({10, 10, 50, 50});
        window->addSubview(view.get());
        listener = make<Listener>();
        view->setImageDownloadFinishedDelegate(VZDelegate(listener.get(), &Listener::done));
    }
    Ref<Window> window;
    VZPointer<VZImageView> view;
    Ref<Listener> listener;
};

TEST_F(ImageViews, ACachedPictureShowsAtOnceAndTellsTheDelegateWithoutARequest)
{
    auto picture = solid(50, 50);
    // The store has to come before setImageUrl, which looks in the cache as soon as it gets the
    // address.
    VZImageCache::sharedInstance()->store(picture, "http://127.0.0.1:1/cached.png");
    view->setImageUrl("http://127.0.0.1:1/cached.png");
    EXPECT_EQ(view->image(), picture);
    EXPECT_FALSE(view->httpService());
    EXPECT_EQ(listener->calls, 1);
    ASSERT_TRUE(view->imageFrame());
    // The frame picture reaches past the 50 point view on all sides: 7 left, 5 above, -7 + 62 - 50
    // = 5 right and -5 + 64 - 50 = 9 below.
    EXPECT_EQ(view->imageFrame()->frame(), Rect(-7, -5, 62, 64));
}

// One view is reused for three subjects in a row, so each step also shows that the previous
// subject's badge, default or address does not linger.
TEST_F(ImageViews, APlayersPictureComesFromTheirRecord)
{
    auto picture = solid(50, 50);
    VZImageCache::sharedInstance()->store(picture, "http://127.0.0.1:1/ada.png");
    auto ada = make<VZUser>();
    ada->setResourceId(std::string("12"));
    ada->setProfilePictureUrl("http://127.0.0.1:1/ada.png");
    ada->setUsesFacebookProfilePicture(true);
    view->useProfilePictureFromUser(ada.get());
    EXPECT_EQ(view->image(), picture);
    EXPECT_TRUE(view->useFacebookOverlay());
    EXPECT_EQ(view->defaultImage(), VZImageLoader::loadImage("VZProfileIconDefault.png"));

    // The local player ("0") without a picture: their own default.
    auto self = make<VZUser>();
    // The id "0" alone selects the other default here, as this user has no picture set.
    self->setResourceId(std::string("0"));
    view->useProfilePictureFromUser(self.get());
    EXPECT_FALSE(view->useFacebookOverlay());
    EXPECT_EQ(view->defaultImage(), VZImageLoader::loadImage("VZProfileIconDefaultSelf.png"));
    EXPECT_EQ(view->image(), view->defaultImage());

    // Something that is not a player: the other-player default and no address.
    view->useProfilePictureFromUser(make<Object>().get());
    EXPECT_EQ(view->defaultImage(), VZImageLoader::loadImage("VZProfileIconDefault.png"));
    EXPECT_TRUE(view->imageUrl().empty());
}

TEST_F(ImageViews, NoURLShowsTheDefaultImage)
{
    auto fallback = solid(20, 20);
    view->setDefaultImage(fallback);
    view->setImageUrl("");
    EXPECT_EQ(view->image(), fallback);
    // Showing the default for an empty address is not a finished download, so the delegate hears
    // nothing.
    EXPECT_EQ(listener->calls, 0);
}

TEST_F(ImageViews, TheCrossFadeStepsEveryThirtiethAndEndsAfterItsDuration)
{
    ScopedVirtualClock clock;
    platform::testing::UIDriver driver(*window);
    view->setCrossFadeDuration(0.25f);
    auto first = solid(50, 50);
    VZImageCache::sharedInstance()->store(first, "local:first");
    // The second argument asks for a fade even though the picture is cached; without it a cached
    // picture shows at once.
    view->setImageUrl("local:first", true);
    EXPECT_EQ(view->imageFadingIn(), first);
    // Until the fade ends, the new picture is held only as the one fading in.
    EXPECT_EQ(view->image(), nullptr);
    // (1/30) / 0.25 per tick: 7 ticks reach 0.933…, the 8th (0.267 s) ends the fade.
    for (int tick = 1; tick <= 7; ++tick)
    {
        driver.advance(1.0 / 30);
        // The first tick gives 0.0333 / 0.25 = 0.133, and each later one adds the same amount.
        EXPECT_NEAR(view->fadingImageAlpha(), tick * (1.0 / 30) / 0.25, 1e-4) << tick;
        EXPECT_EQ(view->imageFadingIn(), first) << tick;
    }
    driver.advance(1.0 / 30);
    EXPECT_EQ(view->image(), first);
    EXPECT_EQ(view->imageFadingIn(), nullptr);
    EXPECT_EQ(view->fadingImageAlpha(), 0);

    // A new fade replaces the running one: the old timer's ticks do nothing.
    auto second = solid(50, 50), third = solid(50, 50);
    VZImageCache::sharedInstance()->store(second, "local:second");
    VZImageCache::sharedInstance()->store(third, "local:third");
    view->setImageUrl("local:second", true);
    driver.advance(1.0 / 30);
    view->setImageUrl("local:third", true);
    // The second picture had already reached 0.133; the third must start again from 0 instead of
    // taking over that progress.
    EXPECT_EQ(view->fadingImageAlpha(), 0);
    for (int tick = 0; tick < 8; ++tick)
        driver.advance(1.0 / 30);
    EXPECT_EQ(view->image(), third);
}

// The test sets no duration and relies on the view's initial one. The step is a tick divided by
// the duration, so zero needs an end of its own.
TEST_F(ImageViews, ADurationOfZeroEndsAtTheFirstTick)
{
    ScopedVirtualClock clock;
    platform::testing::UIDriver driver(*window);
    auto picture = solid(50, 50);
    VZImageCache::sharedInstance()->store(picture, "local:p");
    view->setImageUrl("local:p", true);
    driver.advance(1.0 / 30);
    EXPECT_EQ(view->image(), picture);
}

TEST_F(ImageViews, TheBadgeNeedsThirtySixPointsAndARealPicture)
{
    view->setDefaultImage(solid(10, 10));
    view->setUseFacebookOverlay(true);
    EXPECT_FALSE(view->facebookOverlay()); // over the default image
    view->setImage(solid(50, 50));
    ASSERT_TRUE(view->facebookOverlay());
    // The badge is 14 points wide and keeps 1 point from the right and bottom edges, so it starts
    // at 50 - 14 - 1 = 35.
    EXPECT_EQ(view->facebookOverlay()->frame(), Rect(50 - 14 - 1, 50 - 14 - 1, 14, 14));
    // Only the width drops below 36 while the height stays 50, so one short side is enough to lose
    // the badge.
    view->setFrame({10, 10, 35, 50});
    EXPECT_FALSE(view->facebookOverlay());
}

// Sharp corners remove both the clip and the frame, while being unframed removes the frame alone
// and keeps the rounded clip.
TEST_F(ImageViews, SharpCornersHaveNoClippingPathAndNoFrame)
{
    view->setImage(solid(50, 50));
    EXPECT_TRUE(view->hasClippingPath());
    EXPECT_TRUE(view->imageFrame());
    view->setUseSharpCorners(true);
    EXPECT_FALSE(view->hasClippingPath());
    EXPECT_FALSE(view->imageFrame());
    view->setUseSharpCorners(false);
    view->setUnframed(true);
    EXPECT_TRUE(view->hasClippingPath());
    EXPECT_FALSE(view->imageFrame());
}

TEST_F(ImageViews, TheRoundedClipLeavesTheCornersClear)
{
    // At scale 1 a pixel of the composed frame has the same coordinates as a point of the window.
    window->setScreenScale(1);
    view->setShouldScaleImageToFillRect(true);
    view->setUnframed(true);
    view->setImage(solid(50, 50));
    RGBAFrame f = window->composedFrame();
    EXPECT_EQ(f.rgba(10, 10), 0x000000FFu); // the corner, clipped away
    EXPECT_EQ(f.rgba(35, 35), 0x0080FFFFu); // the middle
}

TEST_F(ImageViews, OnlyASingleTapSendsTheAction)
{
    int actions = 0;
    view->addTarget(
        nullptr, [&](Control&, Event*) { ++actions; }, ControlEventTouchUpInside);
    platform::testing::UIDriver driver(*window);
    ASSERT_TRUE(driver.tap("VZImageView[0]"));
    EXPECT_EQ(actions, 1);
    // A second tap at once at the same place has tap count 2.
    TouchInput input(window.get());
    input.begin(1, {35, 35});
    input.end(1, {35, 35});
    input.begin(1, {35, 35});
    input.end(1, {35, 35});
    // The first of these two taps adds one to the earlier count of 1; the second, with tap count
    // 2, adds nothing.
    EXPECT_EQ(actions, 2);
}

TEST(DownloadedImages, TheClaimedSizeIsReadFromTheHeaderAndCapped)
{
    struct Case
    {
        const char* name;
        Data data;
        bool decodes;
    };
    // The sides differ, so a mix-up of width and height would be noticed.
    Data jpeg = *imageJPEGRepresentation(*solid(30, 20), 0.8f);
    auto size = vz::encodedImageDimensions(jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 30u);
    EXPECT_EQ(size->height, 20u);
    const std::string garbage = "not a picture at all";
    // The size is judged from the header before decoding. 4096 x 1 is few pixels but one side is
    // over the cap, and the cut PNG's 20 bytes end right after the width, so no height can be
    // read.
    for (const Case& c :
         {Case{"small PNG", pngData(8, 8), true}, Case{"JPEG", jpeg, true},
          Case{"PNG claiming 100000 x 100000", claimedPNG(100000, 100000), false},
          Case{"PNG claiming 4096 x 1", claimedPNG(4096, 1), false},
          Case{"PNG claiming 0 x 10", claimedPNG(0, 10), false},
          Case{"cut PNG", Data(pngData(8, 8).bytes(), 20), false},
          Case{"text", Data(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()), false}})
        EXPECT_EQ(bool(vz::decodeDownloadedImage(c.data, VZImageView::kMaxDownloadedImageSide)), c.decodes)
            << c.name;
}

class ImageDownloads : public ImageViews
{
protected:
    void SetUp() override
    {
        ImageViews::SetUp();
        auto write = [&](const std::string& name, const Data& d)
        {
            std::ofstream(dir.path() + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(d.bytes()), std::streamsize(d.length()));
        };
        write("avatar.png", pngData(40, 40));
        write("huge.png", claimedPNG(60000, 60000));
        // The server starts once its files exist. A failed ASSERT in SetUp makes GoogleTest skip
        // the test body, so no test runs without a server.
        server.emplace(dir.path());
        ASSERT_NE(server->port(), 0) << "python3's HTTP server could not start";
        // 5 x 5 differs from the 40 x 40 avatar, so the size tells which of the two is showing.
        view->setDefaultImage(solid(5, 5));
    }
    // Declared before the server, so the server is destroyed first and its folder outlives it.
    bdtest::TempDir dir;
    std::optional<kerneltest::LoopbackHttpServer> server;
};

TEST_F(ImageDownloads, APictureIsFetchedCachedAndFadedIn)
{
    std::string url = server->baseURL() + "avatar.png";
    view->setImageUrl(url);
    EXPECT_EQ(view->image(), view->defaultImage());
    ASSERT_TRUE(view->httpService());
    // The picture can be null while a fade runs, hence the null check before the comparison with
    // the default.
    ASSERT_TRUE(kerneltest::runUntil([&] { return view->image() && view->image() != view->defaultImage(); }));
    EXPECT_EQ(view->image()->size(), (Size{40, 40}));
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(VZImageCache::sharedInstance()->fetch(url), view->image());
    EXPECT_FALSE(view->httpService());
}

TEST_F(ImageDownloads, APictureClaimingAHugeSizeEndsInTheDefaultImage)
{
    view->setImageUrl(server->baseURL() + "huge.png");
    // The delegate is told about a refused picture too. The fade to the default may still be
    // running then, so a second wait follows.
    ASSERT_TRUE(kerneltest::runUntil([&] { return listener->calls > 0; }));
    ASSERT_TRUE(kerneltest::runUntil([&] { return !view->imageFadingIn(); }));
    EXPECT_EQ(view->image(), view->defaultImage());
    EXPECT_FALSE(VZImageCache::sharedInstance()->fetch(server->baseURL() + "huge.png"));
}

TEST_F(ImageDownloads, AMissingPictureAndANewURLWhileWaiting)
{
    view->setImageUrl(server->baseURL() + "missing.png");
    // Holding the first service keeps it alive after the view drops it, so its request count can
    // still be read and its address cannot be reused by the new one.
    VZPointer<VZHttpService> first(view->httpService());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->runningRequestCount(), 1u);
    // A new URL stops the running download first: only the new one reports.
    view->setImageUrl(server->baseURL() + "avatar.png");
    EXPECT_NE(view->httpService(), first.get());
    EXPECT_EQ(first->runningRequestCount(), 0u);
    ASSERT_TRUE(kerneltest::runUntil([&] { return listener->calls > 0 && !view->imageFadingIn(); }));
    // Exactly one call shows that the stopped download did not report as well.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(view->image()->size(), (Size{40, 40}));

    view->setImageUrl(server->baseURL() + "missing.png");
    ASSERT_TRUE(kerneltest::runUntil([&] { return listener->calls > 1 && !view->imageFadingIn(); }));
    EXPECT_EQ(view->image(), view->defaultImage());
}

} // namespace
