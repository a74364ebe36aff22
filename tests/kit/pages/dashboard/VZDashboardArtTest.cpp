// The pictures the dashboard asks for are in the kit bundle, at both scales, and no image view
// of a built dashboard is left without its picture.

#include "DashboardTestSupport.h"

#include <filesystem>
#include <set>

namespace
{

using dashtest::DashboardTest;

// The visible image views without a picture; `skip` is one whose background is drawn otherwise.
void collectEmptyImageViews(const platform::View& view, const std::string& path,
                            std::vector<std::string>& out, const platform::View* skip = nullptr)
{
    if (view.isHidden() || &view == skip)
        return;
    const std::string here = path + "/" + view.className();
    if (const auto* iv = dynamic_cast<const platform::ImageView*>(&view); iv && !iv->image())
        out.push_back(here);
    for (const auto& sub : view.subviews())
        collectEmptyImageViews(*sub, here, out, skip);
}

class DashboardArt : public DashboardTest
{
};

TEST_F(DashboardArt, EveryPictureAskedForIsInTheBundleAtBothScalesAndEveryImageViewHasOne)
{
    struct Layout
    {
        const char* what;
        bool large, landscape;
    };
    std::set<std::string> asked;
    for (const Layout l : {Layout{"phone portrait", false, false}, Layout{"phone landscape", false, true},
                           Layout{"tablet", true, true}})
    {
        SCOPED_TRACE(l.what);
        large = l.large;
        landscape = l.landscape;
        answer();
        VZTabbedDashboardController& d = show();
        ASSERT_EQ(d.tabBarItems().size(), 3u);
        for (const auto& item : d.tabBarItems())
            d.showTabViewControllerNamed(*item->viewControllerName());
        std::vector<std::string> empty;
        collectEmptyImageViews(*d.tickerView(), "", empty);
        // The bar's own background is its colour (233/255 grey), not a picture.
        collectEmptyImageViews(*d.tabBar(), "", empty, d.tabBar()->backgroundImageView());
        ASSERT_TRUE(d.tabBar()->backgroundColor());
        EXPECT_EQ(d.tabBar()->backgroundColor()->alpha(), 1);
        EXPECT_EQ(empty, std::vector<std::string>{});
        for (const std::string& key : VZImageCache::sharedInstance()->keysInUseOrder())
            asked.insert(key);
        TearDown();
        SetUp();
    }
    // The ticker's bar and close button, the divider, and each tab's three pictures in each layout.
    EXPECT_GE(asked.size(), 3u * 3u * 3u + 5u);
    for (const std::string& name : asked)
    {
        SCOPED_TRACE(name);
        const std::filesystem::path one = std::filesystem::path(dashtest::kitBundlePath()) / name;
        EXPECT_TRUE(std::filesystem::exists(one));
        std::string two = name;
        two.insert(two.rfind('.'), "@2x");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dashtest::kitBundlePath()) / two));
    }
}

} // namespace
