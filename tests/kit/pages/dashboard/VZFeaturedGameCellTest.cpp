/*
 * The tests run the featured-game banner on a simulated clock, with links handed over by the test
 * in place of a download. make() puts the pictures in the cache and loads the cell from its
 * interface file; deliver() then passes it a series of links. Whether the cell is on screen
 * decides when a link is shown, so the order of viewDidAppear(), viewDidDisappear() and deliver()
 * is what the first two tests vary. The last one checks the background picture for each layout and
 * connection state.
 */
#include "DashboardTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/dashboard/VZFeaturedGameCell.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/foundation/NotificationCenter.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// Makes one link with its picture address and its own display time in seconds.
Ref<VZGameDiscoveryImageHyperlink> link(const std::string& url, float seconds)
{
    auto l = platform::make<VZGameDiscoveryImageHyperlink>();
    l->imageUrl = url;
    l->secondsToDisplay = seconds;
    l->targetDiscoveryActionName = "featured";
    return l;
}

class FeaturedGame : public DashboardTest
{
protected:
    void TearDown() override
    {
        if (cell)
            cell->removeFromSuperview();
        cell = nullptr;
        DashboardTest::TearDown();
    }
    VZFeaturedGameCell& make()
    {
        // The featured pictures are in the image cache: the banner shows them without a download.
        auto picture = VZImageLoader::loadImage("VZNowPlayingBanner.png");
        // One picture is stored under all three addresses, so the tests tell the games apart by
        // imageUrl(), not by what is drawn.
        for (const char* url :
             {"http://127.0.0.1:9/a.png", "http://127.0.0.1:9/b.png", "http://127.0.0.1:9/c.png"})
            VZImageCache::sharedInstance()->store(picture, url);
        makeWindow();
        Ref<platform::View> loaded = VZControllerLoader::loadView("FeaturedGame", nullptr);
        cell = platform::ref_cast<VZFeaturedGameCell>(loaded);
        EXPECT_TRUE(cell) << "the banner's interface file makes the featured-game cell";
        if (cell)
            window->addSubview(cell.get());
        return *cell;
    }
    void deliver(std::vector<Ref<VZGameDiscoveryImageHyperlink>> links)
    {
        // The series takes a list of general objects, so the typed links are copied into one
        // first. An empty list is a valid delivery too.
        VZObjectList objects(links.begin(), links.end());
        cell->onFeaturedGamesDownloaded(VZPaginatedSeries::paginatedSeriesFromArray(objects));
    }
    std::string shownUrl() const { return cell->imageView()->imageUrl(); }
    Ref<VZFeaturedGameCell> cell;
};

TEST_F(FeaturedGame, ThreeGamesCycleEachForItsOwnTimeAndResumeWithWhatWasLeft)
{
    online = false; // no request: the test hands the links over
    VZFeaturedGameCell& c = make();
    if (HasFatalFailure())
        return;
    // The cell is on screen before the links arrive, so the first one shows at once, with no clock
    // step in between.
    c.viewDidAppear();
    deliver({link("http://127.0.0.1:9/a.png", 2), link("http://127.0.0.1:9/b.png", 3),
             link("http://127.0.0.1:9/c.png", 4)});
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/a.png") << "the first change shows the first game";
    EXPECT_EQ(c.currentHyperlinkIndex(), 0u);
    EXPECT_EQ(c.link()->imageUrl, "http://127.0.0.1:9/a.png") << "a click opens the shown game";
    // The first link has 2 s: at 1.9 s it must still show, and at 2.1 s the second must have
    // replaced it.
    driver->advance(1.9);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/a.png");
    driver->advance(0.2);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/b.png");
    driver->advance(3.0);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/c.png");
    // Off screen with 1.5 s left of c's 4: the time is kept and nothing changes meanwhile.
    driver->advance(2.5);
    c.viewDidDisappear();
    // The third link's 4 s less the 2.5 s just passed leaves 1.5 s, compared with a small
    // tolerance because the times are floating point.
    EXPECT_NEAR(c.inProgressTransitionRemainingSeconds(), 1.5, 1e-3);
    EXPECT_FALSE(c.cyclingTimer());
    // Thirty seconds is far more than the 2 + 3 + 4 = 9 s of a whole round, so a timer still
    // running would have changed the picture.
    driver->advance(30);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/c.png");
    c.viewDidAppear();
    // After coming back only the kept 1.5 s count, not a fresh 4 s: nothing changes at 1.4 s, and
    // by 1.6 s the cycle has wrapped to index 0.
    driver->advance(1.4);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/c.png");
    driver->advance(0.2);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/a.png") << "after the last comes the first again";
    EXPECT_EQ(c.currentHyperlinkIndex(), 0u);
}

TEST_F(FeaturedGame, LinksThatArriveOffScreenWaitForTheBannerToShow)
{
    online = false;
    VZFeaturedGameCell& c = make();
    if (HasFatalFailure())
        return;
    deliver({link("http://127.0.0.1:9/a.png", 2)});
    EXPECT_EQ(shownUrl(), "");
    // With one link the index 1 is one past the end. The first change therefore wraps to 0, which
    // makes the first link the first one shown.
    EXPECT_EQ(c.currentHyperlinkIndex(), 1u) << "the index starts at the count";
    c.viewDidAppear();
    // A tiny step is enough: the waiting link is due as soon as the banner appears, not after its
    // 2 s.
    driver->advance(0.01);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/a.png");
    // No links at all: nothing changes and nothing is scheduled.
    deliver({});
    driver->advance(5);
    EXPECT_EQ(shownUrl(), "http://127.0.0.1:9/a.png");
}

TEST_F(FeaturedGame, TheBackgroundFollowsTheConnectionAndTheLayout)
{
    struct Case
    {
        bool large, landscape;
        const char* online;
        const char* offline;
        float height;
    };
    // The last column is the height of the background: 42 in both small layouts and 62 in the
    // large one.
    for (const Case k :
         {Case{false, false, "VZNowPlayingBanner.png", "VZNowPlayingBannerOffline.png", 42},
          Case{false, true, "VZNowPlayingBannerLandscape.png", "VZNowPlayingBannerLandscapeOffline.png", 42},
          Case{true, true, "VZNowPlayingBannerIPad.png", "VZNowPlayingBannerIPadOffline.png", 62}})
    {
        SCOPED_TRACE(k.online);
        large = k.large;
        landscape = k.landscape;
        // The cell is made offline, so the offline picture is the first one expected.
        online = false;
        answer();
        VZFeaturedGameCell& c = make();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(c.bgImageView()->imageName(), k.offline);
        EXPECT_TRUE(c.bgImageView()->image());
        EXPECT_EQ(c.bgImageView()->frame().size.height, k.height);
        // Only the notice is posted and the online flag stays false, so it is the notice that
        // switches the picture. The second notice checks the way back.
        platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationUserOnline);
        EXPECT_EQ(c.bgImageView()->imageName(), k.online);
        EXPECT_TRUE(c.bgImageView()->image());
        platform::NotificationCenter::defaultCenter().postNotificationName(VZNSNotificationUserOffline);
        EXPECT_EQ(c.bgImageView()->imageName(), k.offline);
        // Each case gets a fresh fixture and cell. Ending on SetUp() leaves a fixture in place for
        // the TearDown() that the test framework runs after the test.
        TearDown();
        SetUp();
    }
}

} // namespace
