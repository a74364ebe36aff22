/*
 * Checks the scrolling ticker strip, the proxy that deals out its messages, and the dashboard that
 * joins the two. The strip reports to a delegate when a text has scrolled out, and the dashboard
 * then asks the proxy for the next message. The proxy either answers at once or remembers the
 * recipient until a reply arrives. Time moves only when a test advances the driver, so the
 * durations can be checked to within a fraction of a second.
 */
#include "DashboardTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/ui/VZRootController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"

using platform::Ref;

namespace
{

using dashtest::DashboardTest;

// Stands in for the dashboard on both sides, as the strip's delegate and as the proxy's recipient,
// and merely records what it is told.
class Strip : public VZTickerViewDelegate, public VZTickerProxyRecipient
{
public:
    int finished = 0, closed = 0;
    std::vector<std::string> messages;
    void textFinishedScrolling() override { ++finished; }
    void onXPressed() override { ++closed; }
    void newTickerMessage(const std::string& text) override { messages.push_back(text); }
};

class Ticker : public DashboardTest
{
protected:
    VZTickerView& strip(float width = 320)
    {
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        // The driver works on the window, so it is created anew for each window and after it.
        driver.emplace(*window);
        view = platform::make<VZTickerView>();
        EXPECT_TRUE(view->initWithDelegate(&delegate, {0, 0, width, 24}));
        window->addSubview(view.get());
        return *view;
    }
    static float widthOf(const std::string& text)
    {
        // Has to match the font of the ticker's label: the expected label widths and scroll times
        // below are computed from it.
        return platform::sizeWithFont(text, *platform::Font::italicSystemFontOfSize(10)).width;
    }
    void TearDown() override
    {
        // The strip is taken out of the window and released before the base fixture tears down.
        if (view)
            view->removeFromSuperview();
        view = nullptr;
        DashboardTest::TearDown();
    }
    // Declared before the view, so it is destroyed after it and the strip's delegate stays valid.
    Strip delegate;
    Ref<VZTickerView> view;
};

TEST_F(Ticker, AMessageScrollsAt75PointsASecondAndOneGivenMeanwhileIsDropped)
{
    struct Case
    {
        std::string text;
        float stripWidth;
    };
    for (const Case& c : {Case{"Second Player beat your score", 320}, Case{"Hi", 480},
                          Case{std::string(60, 'W') + " a long one", 320}})
    {
        SCOPED_TRACE(c.text);
        VZTickerView& t = strip(c.stripWidth);
        const float w = widthOf(c.text);
        // The text travels its own width plus the strip's. A text 55 points wide on a 320-point
        // strip covers 375 points and takes 5 seconds.
        const double duration = (w + c.stripWidth) / 75.0;
        t.setText(c.text);
        ASSERT_TRUE(t.label());
        EXPECT_EQ(t.text(), c.text);
        EXPECT_EQ(t.label()->frame().size.width, w);
        EXPECT_EQ(t.label()->superview(), t.cropView());
        // The label ends moved left by its own width (model value; the picture runs there).
        EXPECT_FLOAT_EQ(t.label()->transform().tx, -w);
        t.setText("dropped while scrolling");
        EXPECT_EQ(t.text(), c.text);

        // Stops 0.05 seconds short of the end, then steps 0.05 past it, so a wrong speed or
        // distance fails on one side or the other.
        driver->advance(duration - 0.05);
        EXPECT_TRUE(t.scrollInProgress());
        EXPECT_EQ(delegate.finished, 0);
        driver->advance(0.1);
        EXPECT_FALSE(t.scrollInProgress());
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_EQ(t.text(), "");
        EXPECT_FALSE(t.label());
        // The delegate belongs to the fixture object, so SetUp() doesn't clear its count.
        delegate.finished = 0;
        TearDown();
        SetUp();
    }
}

TEST_F(Ticker, TheStripLaysOutItsBarCropAndCloseButtonPerScreen)
{
    struct Case
    {
        bool large;
        float cropX, cropInset, closeWidth;
    };
    // On a phone the crop view starts at 25 and is 320 - 54 = 266 wide, so it ends at 291, exactly
    // where the 29-point close button begins.
    for (const Case c : {Case{false, 25, 54, 29}, Case{true, 34, 63, 38}})
    {
        SCOPED_TRACE(c.large ? "large" : "phone");
        large = c.large;
        answer();
        VZTickerView& t = strip(320);
        EXPECT_EQ(t.cropView()->frame(), (platform::Rect{c.cropX, 0, 320 - c.cropInset, 24}));
        EXPECT_TRUE(t.cropView()->clipsToBounds());
        EXPECT_EQ(t.xButton()->frame(), (platform::Rect{320 - c.closeWidth, 0, c.closeWidth, 24}));
        EXPECT_EQ(t.barView()->frame(), (platform::Rect{0, 0, 320 - c.closeWidth, 24}));
        ASSERT_TRUE(t.barView()->image());
        EXPECT_EQ(t.xButton()->autoresizingMask(), 5u);
        driver->tap("Close");
        EXPECT_EQ(delegate.closed, 1);
        delegate.closed = 0;
        TearDown();
        SetUp();
    }
}

TEST_F(Ticker, TheProxyHandsOutMessagesInTurnAndLoops)
{
    Strip r;
    VZTickerProxy::queueNewMessage("first");
    VZTickerProxy::queueNewMessage("newest"); // queued ones go in front
    // Five requests on two messages wrap round twice. Each is answered at once, so no recipient is
    // left waiting.
    for (int i = 0; i < 5; ++i)
        VZTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"newest", "first", "newest", "first", "newest"}));
    EXPECT_EQ(VZTickerProxy::instance().recipient(), nullptr);
}

TEST_F(Ticker, AReplyReplacesTheMessagesKeepsTheIndexAndServesTheWaitingRecipient)
{
    online = false; // nothing is asked of the server
    Strip r;
    // Nothing has been loaded yet, so the proxy can't answer and keeps the recipient.
    VZTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(VZTickerProxy::instance().recipient(), &r);

    // Wraps plain texts in the paginated series that the proxy expects as a reply.
    auto reply = [](std::vector<std::string> texts)
    {
        VZObjectList objects;
        for (auto& t : texts)
        {
            auto ticker = platform::make<VZTicker>();
            ticker->message = t;
            objects.push_back(ticker);
        }
        return VZPaginatedSeries::paginatedSeriesFromArray(objects);
    };
    // The waiting recipient gets "a" at once and is then forgotten. The next request takes "b",
    // which leaves the index at 2, so the new list continues with "z".
    VZTickerProxy::instance()._tickerMessagesRecieved(reply({"a", "b", "c"}));
    EXPECT_EQ(r.messages, (std::vector<std::string>{"a"}));
    EXPECT_EQ(VZTickerProxy::instance().recipient(), nullptr);
    VZTickerProxy::getNextMessage(&r);
    VZTickerProxy::instance()._tickerMessagesRecieved(reply({"x", "y", "z"}));
    VZTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"a", "b", "z"})) << "the index is not reset";
    VZTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.messages.back(), "x") << "past the end it wraps";

    // An empty reply leaves an empty list: nothing shows and the server is not asked again.
    VZTickerProxy::instance()._tickerMessagesRecieved(reply({}));
    r.messages.clear();
    VZTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(VZTickerProxy::instance().recipient(), nullptr);

    // With the empty list still loaded the recipient would not be kept, and neverMind() would have
    // nothing to drop.
    VZTickerProxy::reset();
    VZTickerProxy::getNextMessage(&r);
    VZTickerProxy::neverMind(&r);
    EXPECT_EQ(VZTickerProxy::instance().recipient(), nullptr);
}

TEST_F(Ticker, TheDashboardAsksForTheNextMessageWhenOneHasScrolledOutButNotUnderAModal)
{
    // Queued in reverse, because each new message goes in front: the list reads "one", "two".
    VZTickerProxy::queueNewMessage("two");
    VZTickerProxy::queueNewMessage("one");
    makeWindow();
    dashboard = platform::make<VZTabbedDashboardController>();
    VZTabbedDashboardController& d = *dashboard;
    // Presented through VZDashboard and not show(), because the test needs the root controller to
    // put a modal over the dashboard.
    VZDashboard::presentRootControllerWithModal(dashboard);
    VZRootController* root = VZDashboard::getRootController();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->contentController(), dashboard.get());
    EXPECT_EQ(d.tickerView()->text(), "one");
    const double first = (widthOf("one") + 320) / 75.0;
    driver->advance(first + 0.01);
    // Going online asked again while "one" was scrolling: "two" was handed out then and dropped,
    // so the loop comes round to "one" first.
    EXPECT_EQ(d.tickerView()->text(), "one");

    // With a modal over the dashboard the next message waits, retried every 5 seconds.
    root->presentModalViewController(platform::make<platform::ViewController>(), false);
    ASSERT_TRUE(root->modalViewController());
    driver->advance(first + 0.01);
    EXPECT_EQ(d.tickerView()->text(), "");
    // Advances of 4.9 and then 0.2 seconds bracket a retry: nothing may happen before it, and its
    // effect must be visible after it.
    driver->advance(4.9);
    EXPECT_EQ(d.tickerView()->text(), "");
    driver->advance(0.2);
    EXPECT_EQ(d.tickerView()->text(), "") << "still under the modal at the first retry";
    // Dismissing the modal doesn't restart the ticker by itself; the message appears only at the
    // next retry.
    root->dismissModalViewControllerAnimated(false);
    driver->advance(4.9);
    EXPECT_EQ(d.tickerView()->text(), "");
    driver->advance(0.2);
    // The order dealt out was "one", "two" (dropped), "one", so "two" is next. The retry under the
    // modal used up no message.
    EXPECT_EQ(d.tickerView()->text(), "two");
    VZDashboard::reset();
}

} // namespace
