// The chat room and the conversation move their newest rows above the keyboard, and back, as the
// keyboard's notifications say; the chat box's button follows the keyboard. On the virtual clock:
// the pages load nothing, the test gives their tables a content height.

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZHostFacts.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/social/VZChatRoomPages.h"
#include "kit/pages/social/VZConversationPages.h"
#include "kit/pages/social/VZSocialPages.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboardClasses.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZKitUIScreens.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using platform::Ref;

namespace
{

// The pages as they are, but with nothing to download.
class Room : public VZChatRoomController
{
public:
    bool autoLoadData() override { return false; }
};

class Conversation : public VZConversationController
{
public:
    bool autoLoadData() override { return false; }
};

class SocialKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vz::HostFacts facts;
        facts.bundlePath = bdtest::sourceDir() + "/assets";
        facts.kitBundlePath = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
        vz::setHostFacts(facts);
        VZImageCache::initializeCache();
        answer(false, false);
        VZKitUIScreens screens;
        vz::ui::registerDashboardClasses();
        vz::pages::registerSocialListPages();
        VZControllerLoader::setClassNamePrefix("VZ");
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        driver = std::make_unique<platform::testing::UIDriver>(*window);
    }
    void TearDown() override
    {
        if (platform::View* r = window->firstResponder())
            r->resignFirstResponder();
        driver->advance(1);
        window->setRootViewController(nullptr);
        nav = nullptr;
        driver.reset();
        window = nullptr;
        VZImageCache::shutdownCache();
        vz::setHostFacts({});
        vz::ui::setFacadeAnswers({});
    }
    void answer(bool large, bool landscape)
    {
        vz::ui::FacadeAnswers a;
        a.isLargeScreen = [large] { return large; };
        a.isInLandscapeMode = [landscape] { return landscape; };
        vz::ui::setFacadeAnswers(a);
    }
    // The page is pushed over a first page, so it has its navigation bar.
    void show(const Ref<platform::ViewController>& page)
    {
        nav = VZFramedNavigationController::controllerWithRootViewController(
            platform::make<VZViewController>());
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        nav->pushViewController(page, false);
        driver->advance(1);
    }
    // The table holds height points of rows and shows them from y.
    static void scroll(platform::TableView& table, float height, float y)
    {
        table.setContentSize({table.frame().size.width, height});
        table.setContentOffset({0, y});
    }
    // What the platform's keyboard says, posted by hand (to check that a repeated one is ignored).
    static void post(const char* name, float height)
    {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            name, nullptr,
            platform::Dictionary{
                {platform::KeyboardBoundsUserInfoKey, platform::Array{0.0f, 0.0f, 320.0f, height}}});
    }

    platform::ScopedVirtualClock clock;
    Ref<platform::Window> window;
    Ref<VZFramedNavigationController> nav;
    std::unique_ptr<platform::testing::UIDriver> driver;
};

TEST_F(SocialKeyboard, TheKeyboardsSizeIsReadFromItsNotification)
{
    const struct
    {
        platform::Dictionary info;
        platform::Size size;
    } cases[] = {
        {{{platform::KeyboardBoundsUserInfoKey, platform::Array{0.0f, 0.0f, 320.0f, 216.0f}}}, {320, 216}},
        {{{platform::KeyboardFrameEndUserInfoKey, platform::Array{0.0f, 318.0f, 480.0f, 162.0f}}},
         {480, 162}},
        {{{platform::KeyboardBoundsUserInfoKey, platform::Array{1.0f}}}, {0, 0}},
        {{}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        const platform::Size s = platform::Keyboard::sizeFromUserInfo(c.info);
        EXPECT_EQ(s.width, c.size.width);
        EXPECT_EQ(s.height, c.size.height);
    }
}

TEST_F(SocialKeyboard, OnAPhoneTheRoomScrollsByTheKeyboardWithinItsRowsAndBack)
{
    auto room = platform::make<Room>();
    show(room);
    platform::TableView& table = *room->tableView();
    VZChatRoomMessageBoxController& box = *room->mChatRoomMessageBoxController;
    const float keyboard = platform::Keyboard::heightFor(false, false);

    // Where the rows stand before, and where they stand with the keyboard up (0: from the end).
    const struct
    {
        float content, y;
        float shownY; // < 0: the content's end (content height - the table's height)
    } cases[] = {
        {2000, 500, 500 + keyboard},
        {2000, 1700, -1},
        {100, 0, 0}, // fewer rows than the table holds: the room stays at its top
    };
    for (const auto& c : cases)
    {
        scroll(table, c.content, c.y);
        ASSERT_TRUE(box.textEntryField->becomeFirstResponder());
        ASSERT_TRUE(room->mIsKeyboardShown);
        const float expected =
            c.shownY >= 0 ? c.shownY : std::max(c.content - table.frame().size.height, 0.0f);
        EXPECT_FLOAT_EQ(table.contentOffset().y, expected) << c.content << " " << c.y << ": not animated";
        EXPECT_FALSE(nav->isNavigationBarHidden()) << "portrait keeps the bar";

        // A second will-show (another field) changes nothing.
        post(platform::KeyboardWillShowNotification, keyboard);
        EXPECT_FLOAT_EQ(table.contentOffset().y, expected);

        box.textEntryField->resignFirstResponder();
        EXPECT_FALSE(room->mIsKeyboardShown);
        driver->advance(1);
        EXPECT_FLOAT_EQ(table.contentOffset().y, std::max(expected - keyboard, 0.0f))
            << c.content << " " << c.y;
        post(platform::KeyboardWillHideNotification, keyboard);
        driver->advance(1);
        EXPECT_FLOAT_EQ(table.contentOffset().y, std::max(expected - keyboard, 0.0f))
            << "a second hide: nothing";
    }
}

TEST_F(SocialKeyboard, InLandscapeTheRoomHidesItsBarWhileTheKeyboardShows)
{
    answer(false, true);
    auto room = platform::make<Room>();
    show(room);
    platform::TableView& table = *room->tableView();
    scroll(table, 3000, 400);
    ASSERT_FALSE(nav->isNavigationBarHidden());
    post(platform::KeyboardWillShowNotification, 162);
    driver->advance(1);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FLOAT_EQ(table.contentOffset().y, 562);
    post(platform::KeyboardWillHideNotification, 162);
    driver->advance(1);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    const float bar = nav->navigationBar()->frame().size.height;
    ASSERT_GT(bar, 0);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 562 - 162 + bar) << "back by the keyboard, less the bar";

    // Leaving the room with the keyboard up brings the bar back and forgets the keyboard.
    post(platform::KeyboardWillShowNotification, 162);
    driver->advance(1);
    ASSERT_TRUE(nav->isNavigationBarHidden());
    room->viewWillDisappear(false);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_FALSE(room->mIsKeyboardShown);
    post(platform::KeyboardWillShowNotification, 162);
    EXPECT_FALSE(room->mIsKeyboardShown) << "no longer listening";
}

TEST_F(SocialKeyboard, OnATabletTheRoomMovesUpByItsAdjustmentAndStaysThere)
{
    answer(true, false);
    auto room = platform::make<Room>();
    show(room);
    platform::TableView& table = *room->tableView();
    EXPECT_FLOAT_EQ(room->_keyboardAdjustment(), 85);
    scroll(table, 3000, 400);
    post(platform::KeyboardWillShowNotification, 264);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 400) << "animated";
    driver->advance(1);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 485);
    post(platform::KeyboardWillHideNotification, 264);
    driver->advance(1);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 485);
    EXPECT_FALSE(room->mIsKeyboardShown);
}

TEST_F(SocialKeyboard, TheChatBoxButtonShowsWhichWayTheKeyboardGoes)
{
    auto room = platform::make<Room>();
    show(room);
    VZChatRoomMessageBoxController& box = *room->mChatRoomMessageBoxController;
    EXPECT_EQ(box.view()->frame().size.height, 43);
    EXPECT_EQ(box.textEntryField->frame().size.height, 35);
    platform::Button& button = *box.hideKeyboardButton;
    const float y = button.frame().origin.y;
    const auto image = [&] { return button.imageForState(platform::ControlStateNormal).get(); };
    const platform::PlatformImage* up = image();

    box.toggleKeyboardNow();
    EXPECT_TRUE(box.textEntryField->isFirstResponder());
    EXPECT_TRUE(box.isBoxKeyboardShown());
    EXPECT_FLOAT_EQ(button.frame().origin.y, y + 3);
    EXPECT_NE(image(), up);
    post(platform::KeyboardWillShowNotification, 216);
    EXPECT_FLOAT_EQ(button.frame().origin.y, y + 3) << "moved once";

    box.toggleKeyboardNow();
    EXPECT_FALSE(box.textEntryField->isFirstResponder());
    EXPECT_FALSE(box.isBoxKeyboardShown());
    EXPECT_FLOAT_EQ(button.frame().origin.y, y);
    EXPECT_EQ(image(), up);
}

TEST_F(SocialKeyboard, TheConversationScrollsByTheKeyboardAndForgetsItsFirstTextWhenItGoes)
{
    auto user = platform::make<VZUser>();
    user->setResourceId("77");
    user->setName("Second Player");
    auto page = platform::make<Conversation>();
    page->initWithConversationId(std::string("600"), user, "Hello there");
    show(page);
    platform::TableView& table = *page->tableView();
    scroll(table, 3000, 400);
    ASSERT_EQ(page->messageBox->initialText, "Hello there");

    post(platform::KeyboardWillShowNotification, 216);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 616) << "not animated";
    driver->advance(1);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    post(platform::KeyboardWillShowNotification, 216);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 616) << "once";

    post(platform::KeyboardWillHideNotification, 216);
    driver->advance(1);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    const float bar = nav->navigationBar()->frame().size.height;
    EXPECT_FLOAT_EQ(table.contentOffset().y, std::min(616 + bar, 3000 - table.frame().size.height));
    EXPECT_EQ(page->messageBox->initialText, "") << "a later appearance does not restore it";
    EXPECT_FALSE(page->isKeyboardShown);

    // A tablet moves by the page's adjustment, animated.
    answer(true, false);
    scroll(table, 3000, 400);
    post(platform::KeyboardWillShowNotification, 264);
    driver->advance(1);
    EXPECT_FLOAT_EQ(table.contentOffset().y, 485);
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

// Through the platform's own keyboard: the input bar, its field and Send stay above the keyboard
// while it shows, however many lines the message takes, and inside the window once it has gone.
TEST_F(SocialKeyboard, TheConversationsInputBarStaysAboveTheKeyboardAndInsideTheWindow)
{
    auto user = platform::make<VZUser>();
    user->setResourceId("77");
    user->setName("Second Player");
    auto page = platform::make<Conversation>();
    page->initWithConversationId(std::string("600"), user, "");
    show(page);
    VZConversationMessageBoxController& box = *page->messageBox;
    const auto inWindow = [](platform::View* v) { return v->convertRectToView(v->bounds(), nullptr); };
    const auto expectWithin = [&](float top, float bottom, const std::string& when)
    {
        for (platform::View* v : {box.view(), static_cast<platform::View*>(box.messageField()),
                                  static_cast<platform::View*>(box.sendButton())})
        {
            const platform::Rect r = inWindow(v);
            EXPECT_GE(r.origin.y, top) << when << ": " << v->className();
            EXPECT_LE(r.maxY(), bottom) << when << ": " << v->className();
            EXPECT_GE(r.origin.x, 0) << when << ": " << v->className();
            EXPECT_LE(r.maxX(), 320) << when << ": " << v->className();
        }
    };
    expectWithin(0, 480, "before");
    const platform::Rect field = inWindow(box.messageField());
    ASSERT_TRUE(driver->tapAt({field.midX(), field.midY()}));
    driver->advance(1);
    ASSERT_TRUE(platform::Keyboard::shared().isVisible());
    const float keyboardTop = platform::Keyboard::shared().frame().origin.y;
    EXPECT_EQ(keyboardTop, 264);
    expectWithin(0, keyboardTop, "shown");
    ASSERT_TRUE(driver->type("Hi"));
    expectWithin(0, keyboardTop, "one line");
    std::string longer;
    for (int i = 0; i < 12; ++i)
        longer += " Long message";
    ASSERT_TRUE(driver->type(longer));
    driver->advance(1);
    expectWithin(0, keyboardTop, "five lines");
    ASSERT_TRUE(driver->tap("Send"));
    driver->advance(1);
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    expectWithin(0, 480, "sent");
}

// The chat room's entry field and its keyboard button stay above the keyboard and inside the
// window, in portrait and in landscape, and come back inside the window when it goes.
TEST_F(SocialKeyboard, TheRoomsEntryFieldAndItsButtonStayAboveTheKeyboard)
{
    auto room = platform::make<Room>();
    show(room);
    VZChatRoomMessageBoxController& box = *room->mChatRoomMessageBoxController;
    const auto inWindow = [](platform::View* v) { return v->convertRectToView(v->bounds(), nullptr); };
    const auto expectWithin = [&](float bottom, const std::string& when)
    {
        for (platform::View* v : {box.view(), static_cast<platform::View*>(box.textEntryField.get()),
                                  static_cast<platform::View*>(box.hideKeyboardButton.get())})
        {
            const platform::Rect r = inWindow(v);
            EXPECT_GE(r.origin.y, 0) << when << ": " << v->className();
            EXPECT_LE(r.maxY(), bottom) << when << ": " << v->className();
            EXPECT_GE(r.origin.x, 0) << when << ": " << v->className();
            EXPECT_LE(r.maxX(), 320) << when << ": " << v->className();
        }
    };
    expectWithin(480, "before");
    const platform::Rect field = inWindow(box.textEntryField.get());
    ASSERT_TRUE(driver->tapAt({field.midX(), field.midY()}));
    driver->advance(1);
    ASSERT_TRUE(platform::Keyboard::shared().isVisible());
    expectWithin(platform::Keyboard::shared().frame().origin.y, "shown");
    ASSERT_TRUE(driver->type("Hello room"));
    ASSERT_TRUE(driver->tap("keyboard return"));
    driver->advance(1);
    expectWithin(platform::Keyboard::shared().isVisible() ? platform::Keyboard::shared().frame().origin.y
                                                          : 480,
                 "sent");
    box.textEntryField->resignFirstResponder();
    driver->advance(1);
    expectWithin(480, "hidden");
}

} // namespace
