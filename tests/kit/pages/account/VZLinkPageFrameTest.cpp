// The social-network link page on a phone takes the screen once it has appeared, as far as the
// view that holds it reaches: all of it in the set-up's full-screen container, only the holder's
// frame when the dashboard shows it between its strip and its tab bar.

#include "kit/pages/account/VZAccountSetup.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "tests/kit/pages/account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

using platform::Rect;

std::string text(const Rect& r)
{
    char out[96];
    std::snprintf(out, sizeof out, "[%g, %g, %g, %g]", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return out;
}

class LinkPageFrame : public accounttest::AccountPagesTest
{
protected:
    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        RequestPathTest::TearDown();
    }
};

TEST_F(LinkPageFrame, ThePageTakesTheScreenAsFarAsItsHolderReaches)
{
    struct Case
    {
        const char* what;
        Rect holder;   // in the window
        Rect expected; // the page's view after it appeared, in the window
    } cases[] = {
        {"the whole screen", {0, 0, 320, 480}, {0, 0, 320, 480}},
        {"below the status bar", {0, 20, 320, 460}, {0, 20, 320, 460}},
        {"the dashboard's frame between its strip and its tab bar", {0, 24, 320, 420}, {0, 24, 320, 420}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto page =
            platform::ref_cast<VZLinkSocialNetworksController>(VZDashboard::loadPage("LinkSocialNetworks"));
        ASSERT_TRUE(page);
        auto nav = VZFramedNavigationController::controllerWithRootViewController(page);
        auto holder = platform::View::viewWithFrame(c.holder);
        holder->setClipsToBounds(true);
        window->addSubview(holder.get());
        nav->view()->setFrame(holder->bounds());
        holder->addSubview(nav->view());
        page->viewWillAppear(false);
        page->viewDidAppear(false);
        platform::View* shown = page->view();
        ASSERT_EQ(shown->superview() ? shown->superview()->window() : nullptr, window.get());
        const Rect inWindow = shown->superview()->convertRectToView(shown->frame(), nullptr);
        EXPECT_EQ(text(inWindow), text(c.expected));
        // The page's own content (inside the framed wrapper) ends inside the holder too, so the
        // frame's border below it shows.
        auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(shown);
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(wrapper->wrappedView(), nullptr);
        const Rect content = wrapper->convertRectToView(wrapper->wrappedView()->frame(), nullptr);
        EXPECT_LE(content.origin.y + content.size.height, c.holder.origin.y + c.holder.size.height);
        holder->removeFromSuperview();
    }
}

} // namespace
