/*
 * Takes a player from a list of room kinds to a list of rooms and into a chat room, and draws the
 * rows for all three. A tap on a kind loads its rooms; a single room is joined at once, while
 * several are offered as a list. Both lists join through the same base class, whose callbacks open
 * the room taken from the instance service's cache or show an error page. The room page owns the
 * message box, forwards its own appearance calls to it and runs kit polling while on screen. Page
 * and box each watch the keyboard with their own tokens and their own shown flag, so every change
 * made on show is undone once on hide.
 */
#include "kit/pages/social/VZChatRoomPages.h"

#include "kit/core/VZPoller.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZGameProfileLink.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/ui/VZCommonScreens.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <limits>

using platform::Ref;

namespace
{

// Failure handlers ask this first, so that a second failure does not stack another error page on
// the one already on top. A null controller counts as not showing one.
bool isShowingErrorScreen(platform::NavigationController* nav)
{
    return nav && dynamic_cast<VZDeadEndErrorController*>(nav->topViewController());
}

// Gives up silently when there is no navigation controller or the loaded page is not a dead-end
// error page, so callers need no checks of their own.
void pushErrorPage(platform::NavigationController* nav, const std::string& message)
{
    if (!nav)
        return;
    auto page =
        platform::ref_cast<VZDeadEndErrorController>(VZControllerLoader::load("DeadEndError", nullptr));
    if (!page)
        return;
    page->setMessage(message);
    nav->pushViewController(page, true);
}

// A positive value sets the polling interval; zero or less stops polling, which is how the room
// page switches it off on leaving. Nothing happens when the kit's poller is absent or of another
// type.
void setKitPolling(double seconds)
{
    if (auto* poller = dynamic_cast<VZPoller*>(VadoZidor::poller().get()))
    {
        if (seconds > 0)
            poller->changePollingFrequency(seconds);
        else
            poller->stopPolling();
    }
}

} // namespace

namespace vz::pages::social
{

void pushRoomFullScreen(platform::NavigationController* nav)
{
    pushErrorPage(nav, "The room you attempted to join is full. Please try another room.");
}

// Opens a room that has already been joined; it makes no join request itself. A null room, as when
// the service has none cached, opens nothing.
void pushChatRoom(const Ref<VZChatRoomInstance>& room, platform::NavigationController* nav)
{
    if (!nav || !room)
        return;
    auto page = platform::ref_cast<VZChatRoomController>(VZControllerLoader::load("ChatRoom", nullptr));
    if (!page)
        return;
    // Set before the push because the page reads it while appearing: for its title, and later to
    // ask for the same room again.
    page->roomInstance = room;
    nav->pushViewController(page, true);
}

} // namespace vz::pages::social

// ---- Joining

void VZChatRoomJoiningList::attemptToJoinRoom(const Ref<VZChatRoomInstance>& room)
{
    // Callers put the loading screen up before calling, and each way out takes it down: the early
    // return here, or one of the two callbacks. With the tab hidden no request is sent at all.
    if (isInHiddenTab())
    {
        hideLoadingScreen();
        return;
    }
    VZChatRoomInstanceService::attemptToJoinRoom(
        room, false, VZDelegate(this, &VZChatRoomJoiningList::onJoinedRoom),
        VZDelegate(this, &VZChatRoomJoiningList::onFailedToJoinRoom));
}

// The delegate carries no room, so the joined one is read from the service's cache. The tab is
// tested again because the player may have switched away during the request; the join then stands
// but no page is opened.
void VZChatRoomJoiningList::onJoinedRoom()
{
    hideLoadingScreen();
    if (!isInHiddenTab())
        vz::pages::social::pushChatRoom(VZChatRoomInstanceService::getCachedLastRoomJoined(),
                                        navigationController());
}

// No reason is passed in, so every failed join shows the room-full message, unless an error page
// is already on top.
void VZChatRoomJoiningList::onFailedToJoinRoom()
{
    hideLoadingScreen();
    if (!isShowingErrorScreen(navigationController()))
        vz::pages::social::pushRoomFullScreen(navigationController());
}

// ---- Room kinds

Ref<VZService> VZSelectChatRoomDefinitionController::getService()
{
    return VZChatRoomDefinitionService::sharedInstance();
}

// Two record types share this table: room kinds from the service, and the single room instance
// that viewWillAppear puts in the first section.
void VZSelectChatRoomDefinitionController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZChatRoomDefinition::resourceClassRecord(), "ChatRoomDefinition");
    map.addResource(VZChatRoomInstance::resourceClassRecord(), "ChatRoomInstance");
}

// Asks for page 1 only; the three include flags on this controller choose which sorts of room are
// requested.
void VZSelectChatRoomDefinitionController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                                  const VZDelegate& onFailure)
{
    VZChatRoomDefinitionService::getPage(1, includeGlobalRooms, includeDeveloperRooms,
                                         includeApplicationRooms, true, onSuccess, onFailure);
}

// Puts the last joined room at the head of the table. It does nothing until a room has been joined
// and the table has at least one section, so a first showing with no sections yet stays as it is.
void VZSelectChatRoomDefinitionController::viewWillAppear(bool animated)
{
    VZChatRoomJoiningList::viewWillAppear(animated);
    Ref<VZChatRoomInstance> last = VZChatRoomInstanceService::getCachedLastRoomJoined();
    if (!last || !m_sections || m_sections->empty())
        return;
    auto& first = m_sections->front();
    // A first section holding exactly one room instance is taken to be the last-visited section
    // from an earlier appearance, and only its page is replaced. Otherwise the section is inserted
    // at index 0. Without this test, coming back with the sections still in place would add a
    // second "Last Visited Room".
    if (first->page && first->page->count() == 1 &&
        platform::ref_cast<VZChatRoomInstance>(first->page->objectAtIndex(0)))
        first->page = VZPaginatedSeries::paginatedSeriesWithObject(last);
    else
        insertSection(VZTableSectionDescription::sectionWithTitle(
                          "Last Visited Room", VZPaginatedSeries::paginatedSeriesWithObject(last)),
                      0);
    // The sections were changed directly, so the table has to be told to read them again.
    if (platform::TableView* table = tableView())
        table->reloadData();
}

// A kind needs a further download before there is a room to join, while an instance, the last
// visited one, can be joined straight away. Both show the loading screen first and leave it to the
// later callbacks to hide it.
void VZSelectChatRoomDefinitionController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                            const platform::IndexPath&)
{
    if (auto definition = platform::ref_cast<VZChatRoomDefinition>(resource))
    {
        showLoadingScreen();
        VZChatRoomInstanceService::getPage(
            1, *definition, VZDelegate(this, &VZSelectChatRoomDefinitionController::onLoadedInstances),
            VZDelegate(this, &VZSelectChatRoomDefinitionController::onFailedLoadingInstances));
        return;
    }
    if (auto room = platform::ref_cast<VZChatRoomInstance>(resource))
    {
        showLoadingScreen();
        attemptToJoinRoom(room);
    }
}

// Chooses by the number of rooms found: none is treated as a failed download, one is joined
// without asking, and two or more open the list. A null series, or one holding no room instances,
// counts as none.
void VZSelectChatRoomDefinitionController::onLoadedInstances(Ref<VZPaginatedSeries> instances)
{
    if (isInHiddenTab())
    {
        hideLoadingScreen();
        return;
    }
    std::vector<Ref<VZChatRoomInstance>> rooms;
    if (instances)
        for (const auto& o : instances->objects())
            if (auto room = platform::ref_cast<VZChatRoomInstance>(o))
                rooms.push_back(room);
    if (rooms.empty())
    {
        onFailedLoadingInstances();
        return;
    }
    if (rooms.size() == 1)
    {
        // The loading screen stays up here on purpose: attemptToJoinRoom and its callbacks expect
        // it and take it down.
        attemptToJoinRoom(rooms.front());
        return;
    }
    hideLoadingScreen();
    auto list = platform::ref_cast<VZSelectChatRoomInstanceController>(
        VZControllerLoader::load("SelectChatRoomInstance", nullptr));
    if (!list || !navigationController())
        return;
    // The list page answers its index request from this vector instead of the network, so it is
    // filled before the page is pushed.
    list->preLoadedChatRoomInstances = std::move(rooms);
    navigationController()->pushViewController(list, true);
}

// Also reached from onLoadedInstances when the download worked but held no rooms, so it has to
// hide the loading screen for both cases.
void VZSelectChatRoomDefinitionController::onFailedLoadingInstances()
{
    hideLoadingScreen();
    if (!isShowingErrorScreen(navigationController()))
        pushErrorPage(navigationController(),
                      "An error occurred when trying to download available rooms. Please try again.");
}

// Joins the cached last room again, and does nothing when no room has been joined yet.
void VZSelectChatRoomDefinitionController::onClickedButton()
{
    if (auto last = VZChatRoomInstanceService::getCachedLastRoomJoined())
    {
        showLoadingScreen();
        attemptToJoinRoom(last);
    }
}

// ---- Room instances

Ref<VZService> VZSelectChatRoomInstanceController::getService()
{
    return VZChatRoomInstanceService::sharedInstance();
}

void VZSelectChatRoomInstanceController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZChatRoomInstance::resourceClassRecord(), "ChatRoomInstance");
}

// No request is made: the rooms handed over by the previous page are wrapped in a series and
// delivered before this returns. The failure delegate is therefore never used.
void VZSelectChatRoomInstanceController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                                const VZDelegate&)
{
    auto series = VZPaginatedSeries::paginatedSeries();
    for (const auto& room : preLoadedChatRoomInstances)
        series->addObject(room);
    onSuccess.invoke(series);
}

void VZSelectChatRoomInstanceController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                          const platform::IndexPath&)
{
    if (auto room = platform::ref_cast<VZChatRoomInstance>(resource))
    {
        showLoadingScreen();
        attemptToJoinRoom(room);
    }
}

// ---- The message box

void VZChatRoomMessageBoxController::loadView()
{
    auto root = platform::View::viewWithFrame({0, 0, 320, 43});
    // A bar under the room, as the navigation bar is above it, with a boxed field on it; the box
    // takes the page's width (the field what the keyboard button leaves).
    backgroundView = platform::make<platform::ImageView>();
    (void)backgroundView->initWithFrame({0, 0, 320, 43});
    backgroundView->setImage(VZImageLoader::loadImage("VZNavBar.png"));
    backgroundView->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    root->addSubview(backgroundView.get());
    textEntryField = platform::make<platform::TextField>();
    (void)textEntryField->initWithFrame({6, 6, 270, 33});
    // This tag is what populateViewDataMap uses to tie the field to the form's "message" value;
    // the two numbers must stay the same.
    textEntryField->setTag(1);
    textEntryField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    textEntryField->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    root->addSubview(textEntryField.get());
    hideKeyboardButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    // At the base width of 320 the field spans 6 to 276 and the button 282 to 314, leaving 6
    // points at each edge. On a wider bar the field grows and the button keeps its distance from
    // the right.
    hideKeyboardButton->setFrame({282, 6, 32, 30});
    hideKeyboardButton->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    hideKeyboardButton->setImage(VZImageLoader::loadImage("VZKeyboardUp.png"), platform::ControlStateNormal);
    hideKeyboardButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { toggleKeyboardNow(); },
        platform::ControlEventTouchUpInside);
    root->addSubview(hideKeyboardButton.get());
    setView(root);
}

// Fits the box, built 320 wide, to the dashboard's width and adjusts the field for it.
void VZChatRoomMessageBoxController::viewDidLoad()
{
    VZFormControllerHelper::viewDidLoad();
    view()->setFrame({0, 0, VZDashboard::getDashboardBounds().size.width, 43});
    // Read after the resize above, so a width changed by the autoresizing masks is kept. The field
    // goes from y 6 and height 33 to y 4 and height 35: it grows upward while its bottom edge
    // stays at 39.
    const platform::Rect f = textEntryField->frame();
    textEntryField->setFrame({f.origin.x, f.origin.y - 2, f.size.width, 35});
    view()->setBackgroundColor(platform::Color::clearColor());
    m_keyboardShown = false;
}

// Sets the alpha of the three parts rather than of the whole view. When animated, the changes must
// fall between the begin and commit calls to be part of the quarter-second fade.
void VZChatRoomMessageBoxController::fadeControls(float alpha, bool animated)
{
    if (animated)
    {
        platform::View::beginAnimations("chatMessageBoxFade");
        platform::View::setAnimationDuration(0.25);
    }
    // The casts give the list one element type; the null test lets this run before loadView has
    // created the parts.
    for (platform::View* v : {static_cast<platform::View*>(textEntryField.get()),
                              static_cast<platform::View*>(hideKeyboardButton.get()),
                              static_cast<platform::View*>(backgroundView.get())})
        if (v)
            v->setAlpha(alpha);
    if (animated)
        platform::View::commitAnimations();
}

void VZChatRoomMessageBoxController::viewWillAppear(bool animated)
{
    (void)view();
    // The view is asked for first so that loadView has run; otherwise fadeControls would find only
    // null parts and change nothing.
    fadeControls(1, animated);
    VZFormControllerHelper::viewWillAppear(animated);
    // Tokens already held mean the box is observing. Registering again would deliver each
    // notification twice.
    if (!m_keyboardTokens.empty())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_keyboardTokens.push_back(center.addObserver(this, &VZChatRoomMessageBoxController::keyboardWillShow,
                                                  platform::KeyboardWillShowNotification));
    m_keyboardTokens.push_back(center.addObserver(this, &VZChatRoomMessageBoxController::keyboardWillHide,
                                                  platform::KeyboardWillHideNotification));
}

// Can be called repeatedly. Emptying the list matters as much as removing the observers, since
// viewWillAppear registers only when it is empty.
void VZChatRoomMessageBoxController::stopObservingKeyboard()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : m_keyboardTokens)
        center.removeObserver(token);
    m_keyboardTokens.clear();
}

void VZChatRoomMessageBoxController::viewWillDisappear(bool animated)
{
    fadeControls(0, animated);
    stopObservingKeyboard();
    VZFormControllerHelper::viewWillDisappear(animated);
}

// Changes only the focus and leaves m_keyboardShown to the notification handlers, so the flag is
// also right when the keyboard is opened by tapping the field.
void VZChatRoomMessageBoxController::toggleKeyboardNow()
{
    if (m_keyboardShown)
        textEntryField->resignFirstResponder();
    else
        textEntryField->becomeFirstResponder();
}

// The icon changes to the "down" one and the button moves 3 points lower, from y 6 to 9. The flag
// test makes a repeated notification harmless; without it each one would push the button further
// down.
void VZChatRoomMessageBoxController::keyboardWillShow(const platform::Notification&)
{
    if (m_keyboardShown)
        return;
    hideKeyboardButton->setImage(VZImageLoader::loadImage("VZKeyboardDown.png"),
                                 platform::ControlStateNormal);
    const platform::Rect f = hideKeyboardButton->frame();
    hideKeyboardButton->setFrame({f.origin.x, f.origin.y + 3, f.size.width, f.size.height});
    m_keyboardShown = true;
}

// Exact reverse of keyboardWillShow. It acts only after a show was recorded, so the 3-point moves
// cancel out.
void VZChatRoomMessageBoxController::keyboardWillHide(const platform::Notification&)
{
    if (!m_keyboardShown)
        return;
    hideKeyboardButton->setImage(VZImageLoader::loadImage("VZKeyboardUp.png"), platform::ControlStateNormal);
    const platform::Rect f = hideKeyboardButton->frame();
    hideKeyboardButton->setFrame({f.origin.x, f.origin.y - 3, f.size.width, f.size.height});
    m_keyboardShown = false;
}

void VZChatRoomMessageBoxController::populateViewDataMap(VZViewDataMap& map)
{
    map.addFieldReference("message", 1);
}

// Empties the box and sets the text aside in m_unsent, from where onPresentingErrorDialog can
// restore it. Only the latest submitted text is held.
void VZChatRoomMessageBoxController::onBeforeFormSubmitted()
{
    m_unsent = textEntryField->text();
    textEntryField->setText("");
}

// Gives a failed message back without losing what was typed meanwhile: with "hello" unsent and
// "again" in the field, the field becomes "hello again".
void VZChatRoomMessageBoxController::onPresentingErrorDialog()
{
    if (m_unsent.empty())
        return;
    const std::string typedSince = textEntryField->text();
    textEntryField->setText(typedSince.empty() ? m_unsent : m_unsent + " " + typedSince);
    // Cleared so that a second error dialog does not insert the same text once more.
    m_unsent.clear();
}

// ---- The room

Ref<VZService> VZChatRoomController::getService()
{
    return VZChatMessageService::sharedInstance();
}

void VZChatRoomController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZChatMessage::resourceClassRecord(), "ChatRoomChatMessage");
}

void VZChatRoomController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZChatMessageService::getIndexOnSuccess(onSuccess, onFailure);
}

// The observers were registered with this object, so they must not outlive it. After a normal
// disappearance the token list is already empty and this does nothing.
VZChatRoomController::~VZChatRoomController()
{
    stopObservingKeyboard();
}

void VZChatRoomController::stopObservingKeyboard()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : m_keyboardTokens)
        center.removeObserver(token);
    m_keyboardTokens.clear();
}

// The test compares the bar's hidden state with the opposite of the wanted one, so a bar already
// as wanted is left alone. After a change the bar is given the width of this page's view.
void VZChatRoomController::setTopBarsVisible(bool visible)
{
    platform::NavigationController* nav = navigationController();
    if (!nav || nav->isNavigationBarHidden() == !visible)
        return;
    nav->setNavigationBarHidden(!visible, true);
    if (platform::NavigationBar* bar = nav->navigationBar())
    {
        platform::Rect f = bar->frame();
        f.size.width = view()->frame().size.width;
        bar->setFrame(f);
    }
}

// On a large screen the table is only scrolled by a fixed adjustment. On a small one the framed
// navigation controller makes way for the keyboard, the navigation bar is hidden in landscape, and
// the table is then scrolled.
void VZChatRoomController::keyboardWillShow(const platform::Notification& n)
{
    if (mIsKeyboardShown)
        return;
    platform::TableView* table = tableView();
    if (vz::ui::isLargeScreen())
    {
        if (table)
        {
            const platform::Point o = table->contentOffset();
            table->setContentOffsetAnimated({o.x, o.y + _keyboardAdjustment()}, true);
        }
    }
    else
    {
        const float keyboard = platform::Keyboard::sizeFromUserInfo(n.userInfo).height;
        if (vz::ui::isInLandscapeMode())
            setTopBarsVisible(false);
        if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(true, keyboard);
        if (table)
        {
            // A room shorter than its table stays at the top rather than scrolling above it.
            const platform::Point o = table->contentOffset();
            // Measured after the bar and frame changes above, so a table height they alter is the
            // one used. With offset 100, keyboard 216 and a table 200 tall: content of 600 gives
            // min(316, 400) = 316, content of 250 gives 50, and content of 150 gives -50, which is
            // raised to 0 below.
            const float y =
                std::min(o.y + keyboard, table->contentSize().height - table->frame().size.height);
            table->setContentOffsetAnimated({o.x, std::max(y, 0.0f)}, false);
        }
    }
    mIsKeyboardShown = true;
}

// Undoes the small-screen changes; on a large screen only the flag is reset.
void VZChatRoomController::keyboardWillHide(const platform::Notification& n)
{
    if (!mIsKeyboardShown)
        return;
    if (!vz::ui::isLargeScreen())
    {
        const float keyboard = platform::Keyboard::sizeFromUserInfo(n.userInfo).height;
        // Stays 0 in portrait, where the bar was never hidden for the keyboard. In landscape the
        // returning bar's height is added to the scroll position.
        float bar = 0;
        if (vz::ui::isInLandscapeMode())
        {
            setTopBarsVisible(true);
            if (platform::NavigationController* nav = navigationController())
                if (platform::NavigationBar* b = nav->navigationBar())
                    bar = b->frame().size.height;
        }
        if (platform::TableView* table = tableView())
        {
            const platform::Point o = table->contentOffset();
            // Takes the keyboard's height off the offset without going above the top: 316 with a
            // keyboard of 216 and a bar of 32 gives 132, while 100 in portrait would give -116 and
            // becomes 0.
            table->setContentOffsetAnimated({o.x, std::max(o.y - keyboard + bar, 0.0f)}, true);
        }
        if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(false, keyboard);
    }
    mIsKeyboardShown = false;
}

// The message box is loaded once per page. If that yields no message box, the page works without
// one, which is why its uses are guarded.
void VZChatRoomController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    mChatRoomMessageBoxController = platform::ref_cast<VZChatRoomMessageBoxController>(
        VZControllerLoader::load("ChatRoomMessageBox", this));
}

// Jumps to the newest end of the list once, on the first download that has rows. Later downloads
// leave the position alone, so someone reading older messages is not pulled away. An empty
// download does not use up the one jump.
void VZChatRoomController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    if (mDidScrollToBottom || vz::ui::isLargeScreen())
        return;
    platform::TableView* table = tableView();
    const int rows = table && table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : 0;
    if (rows <= 0)
        return;
    mDidScrollToBottom = true;
    // Row indexes start at 0, so with 20 rows the target is row 19.
    table->scrollToRowAtIndexPath({0, rows - 1}, platform::TableViewScrollPosition::Bottom, true);
}

// Wraps the box in a container of its own size and moves it to y 0 inside, whatever y it had
// before. Without a message box an empty reference is returned.
Ref<platform::View> VZChatRoomController::getBottomView()
{
    if (!mChatRoomMessageBoxController)
        return {};
    platform::View* box = mChatRoomMessageBoxController->view();
    const platform::Rect f = box->frame();
    auto container = platform::View::viewWithFrame({0, 0, f.size.width, f.size.height});
    box->setFrame({f.origin.x, 0, f.size.width, f.size.height});
    container->addSubview(box);
    return container;
}

void VZChatRoomController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    if (roomInstance)
        setTitle(roomInstance->roomName());
    // Registers once per appearance; viewWillDisappear empties the list, so the next appearance
    // registers again.
    if (m_keyboardTokens.empty())
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        m_keyboardTokens.push_back(center.addObserver(this, &VZChatRoomController::keyboardWillShow,
                                                      platform::KeyboardWillShowNotification));
        m_keyboardTokens.push_back(center.addObserver(this, &VZChatRoomController::keyboardWillHide,
                                                      platform::KeyboardWillHideNotification));
    }
    // The box is not on the navigation stack itself, so this page passes on all four appearance
    // calls. This one makes the box fade in and start watching the keyboard.
    if (mChatRoomMessageBoxController)
        mChatRoomMessageBoxController->viewWillAppear(animated);
}

// The first time, the room has just been joined, so polling starts directly. On a return, polling
// was stopped and the place may be gone, so the room is requested again with the flag set to true,
// and polling resumes only in onRejoinedRoom.
void VZChatRoomController::viewDidAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidAppear(animated);
    if (!mHasAppearedBefore)
        setKitPolling(static_cast<double>(VadoZidor::getPollingFrequencyInChat()));
    else if (roomInstance)
        VZChatRoomInstanceService::attemptToJoinRoom(
            roomInstance, true, VZDelegate(this, &VZChatRoomController::onRejoinedRoom),
            VZDelegate(this, &VZChatRoomController::onFailedToRejoinRoom));
    mHasAppearedBefore = true;
    if (mChatRoomMessageBoxController)
        mChatRoomMessageBoxController->viewDidAppear(animated);
}

void VZChatRoomController::onRejoinedRoom()
{
    setKitPolling(static_cast<double>(VadoZidor::getPollingFrequencyInChat()));
}

// Stays quiet when an error page is already on top. Otherwise it leaves the room only if a chat
// room is the visible page, so a player who has moved on is not sent back a page, but the alert is
// shown either way.
void VZChatRoomController::onFailedToRejoinRoom()
{
    platform::NavigationController* nav = navigationController();
    if (isShowingErrorScreen(nav))
        return;
    if (nav && dynamic_cast<VZChatRoomController*>(nav->visibleViewController()))
        nav->popViewControllerAnimated(true);
    platform::AlertView::alertWithTitle("Room Full!", "Sorry, you've lost your spot due to inactivity.",
                                        nullptr, "OK", {})
        ->show();
}

void VZChatRoomController::viewWillDisappear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillDisappear(animated);
    // The keyboard may have hidden the navigation bar in landscape. The bar belongs to the shared
    // navigation controller, so it is restored before another page uses it.
    if (vz::ui::isInLandscapeMode())
        setTopBarsVisible(true);
    if (mChatRoomMessageBoxController)
        mChatRoomMessageBoxController->viewWillDisappear(animated);
    setKitPolling(0);
    stopObservingKeyboard();
    // With the observers gone, the keyboard's hide notification no longer reaches this page. Left
    // true, the flag would make the next keyboardWillShow return without doing anything.
    mIsKeyboardShown = false;
}

void VZChatRoomController::viewDidDisappear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidDisappear(animated);
    if (mChatRoomMessageBoxController)
        mChatRoomMessageBoxController->viewDidDisappear(animated);
}

// ---- Cells

void VZChatRoomDefinitionCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    nameLabel = platform::Label::labelWithFrame({50, 10, 250, 20});
    nameLabel->setTag(1);
    iconView = platform::make<platform::ImageView>();
    (void)iconView->initWithFrame({10, 7, 30, 30});
    iconView->setTag(5);
    contentView()->addSubview(nameLabel.get());
    contentView()->addSubview(iconView.get());
}

Ref<platform::PlatformImage> VZChatRoomDefinitionCell::getChatIconForChatType(const std::string&, bool full)
{
    return Ref<platform::PlatformImage>(
        VZImageLoader::loadImage(std::string("VZIconChat") + (full ? "Full" : "") + ".png"));
}

void VZChatRoomDefinitionCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto definition = platform::ref_cast<VZChatRoomDefinition>(resource);
    if (!definition)
        return;
    nameLabel->setText(definition->roomName());
    // A kind of room has no user count of its own, so its icon is always the one for a room that
    // is not full.
    iconView->setImage(getChatIconForChatType(definition->roomType(), false));
}

void VZChatRoomInstanceCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // The count stands at the row's end (10 points in, on a 320-point row), the name before it.
    const float w = contentView()->bounds().size.width;
    // On a row 320 wide the name spans 50 to 240 and the count 240 to 310, so the two meet without
    // overlapping.
    nameLabel = platform::Label::labelWithFrame({50, 10, w - 130, 20});
    nameLabel->setTag(1);
    countLabel = platform::Label::labelWithFrame({w - 80, 10, 70, 20});
    countLabel->setTag(2);
    iconView = platform::make<platform::ImageView>();
    (void)iconView->initWithFrame({10, 7, 30, 30});
    iconView->setTag(4);
    // A row made narrower or wider later keeps them so.
    nameLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    countLabel->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    contentView()->addSubview(nameLabel.get());
    contentView()->addSubview(countLabel.get());
    contentView()->addSubview(iconView.get());
}

void VZChatRoomInstanceCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto room = platform::ref_cast<VZChatRoomInstance>(resource);
    if (!room)
        return;
    nameLabel->setText(room->roomName());
    countLabel->setText(std::to_string(room->numUsersInRoom()) + "/" +
                        std::to_string(room->maxNumUsersInRoom()));
    // Full means the two counts are equal: 8 of 8 gives a red "8/8" and the full icon, 7 of 8 a
    // grey "7/8" and the usual one.
    const bool full = room->numUsersInRoom() == room->maxNumUsersInRoom();
    countLabel->setTextColor(full ? platform::Color::redColor()
                                  : platform::Color::colorWithRed(0.278f, 0.278f, 0.278f, 1.0f));
    iconView->setImage(VZChatRoomDefinitionCell::getChatIconForChatType(room->roomType(), full));
}

// ---- A message of the room

void VZChatRoomChatMessageCell::initVZTableCellHelper(const std::string& name)
{
    // Lays out a 320-point row: player picture at the left, text from 60 to 290, game icon at the
    // right. The widths given to the two name labels are only starting values, since
    // onResourceChanged measures the text and replaces them.
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kMinimumHeight});
    profilePictureView = platform::make<VZImageView>();
    profilePictureView->setFrame({5, 5, 48, 48});
    gamePictureView = platform::make<VZImageView>();
    gamePictureView->setFrame({294, 5, 20, 20});
    playerNameLabel = platform::Label::labelWithFrame({60, 4, 120, 16});
    playerNameLabel->setFont(platform::Font::boldSystemFontOfSize(13));
    gameNameLabel = platform::Label::labelWithFrame({180, 4, 110, 16});
    gameNameLabel->setFont(platform::Font::systemFontOfSize(13));
    chatMessageLabel = platform::Label::labelWithFrame({60, 22, 230, 18});
    chatMessageLabel->setFont(platform::Font::systemFontOfSize(14));
    // Zero means no limit on lines, so a long message wraps and the row can grow with it.
    chatMessageLabel->setNumberOfLines(0);
    // Makes an untitled button that calls the given method of this cell. It has no frame yet;
    // onResourceChanged lays it over its label.
    auto tapTarget = [this](void (VZChatRoomChatMessageCell::*action)())
    {
        auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
        button->addTarget(
            this, [this, action](platform::Control&, platform::Event*) { (this->*action)(); },
            platform::ControlEventTouchUpInside);
        return button;
    };
    playerNameButton = tapTarget(&VZChatRoomChatMessageCell::onClickedDedirName);
    gameNameButton = tapTarget(&VZChatRoomChatMessageCell::onClickedGameName);
    // The buttons come last in the list so that they lie above the labels and receive the taps.
    for (platform::View* v : {static_cast<platform::View*>(profilePictureView.get()),
                              static_cast<platform::View*>(gamePictureView.get()),
                              static_cast<platform::View*>(playerNameLabel.get()),
                              static_cast<platform::View*>(gameNameLabel.get()),
                              static_cast<platform::View*>(chatMessageLabel.get()),
                              static_cast<platform::View*>(playerNameButton.get()),
                              static_cast<platform::View*>(gameNameButton.get())})
        contentView()->addSubview(v);
}

// Fills the row and sets its height. The message is kept in m_message because the tap handlers
// read it later; a resource of another type leaves it null, which turns both handlers off.
void VZChatRoomChatMessageCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    m_message = platform::ref_cast<VZChatMessage>(resource);
    if (!m_message)
        return;
    const Ref<VZUser>& user = m_message->user();
    profilePictureView->useProfilePictureFromUser(user.get());
    gamePictureView->setDefaultImage(VZImageLoader::loadImage("VZDefaultApplicationIcon.png"));
    gamePictureView->setImageUrl(m_message->playerCurrentGameIconUrl());

    const std::string game = user ? user->lastPlayedGameName() : std::string();
    const std::string name = user ? user->name() : std::string();
    // The separator is part of the player's text, so it is included in the measured width and
    // disappears when there is no game to follow it. A message without a user gives empty strings
    // for both.
    const std::string player = game.empty() ? name : name + " | ";

    platform::Rect frame = playerNameLabel->frame();
    frame.size.width = platform::sizeWithFont(player, *playerNameLabel->font()).width;
    playerNameLabel->setFrame(frame);
    const platform::Rect gameFrame = gameNameLabel->frame();
    // The game name starts where the player text ends and takes what is left of the message's
    // width. A player text 80 wide runs from 60 to 140, and the game name gets 230 - 80 = 150,
    // ending at 290 like the message below.
    gameNameLabel->setFrame({frame.maxX(), gameFrame.origin.y,
                             chatMessageLabel->frame().size.width - frame.size.width, gameFrame.size.height});

    platform::Rect messageFrame = chatMessageLabel->frame();
    // Measured with the label's own font and width and no height limit, so the result is the
    // height of the wrapped text.
    messageFrame.size.height =
        platform::sizeWithFont(m_message->message(), *chatMessageLabel->font(),
                               platform::Size{messageFrame.size.width, std::numeric_limits<float>::max()})
            .height;
    chatMessageLabel->setFrame(messageFrame);

    playerNameLabel->setText(player);
    gameNameLabel->setText(game);
    chatMessageLabel->setText(m_message->message());
    // Copied only after both labels have their final frames, so the tap areas match the text
    // shown.
    playerNameButton->setFrame(playerNameLabel->frame());
    gameNameButton->setFrame(gameNameLabel->frame());
    // Set for every message, both ways, because the same cell can be given another message whose
    // game does or does not link.
    gameNameButton->setHidden(!shouldGameNameLink(*m_message));

    platform::Rect own = this->frame();
    // The message starts at 22, so one 51 points tall ends at 73 and asks for a row of 78; shorter
    // ones are held to the minimum height. This must follow the message label's resize.
    own.size.height = std::max(chatMessageLabel->frame().maxY() + 5.0f, kMinimumHeight);
    setFrame(own);
}

// A user without a resource id has no profile to open, so the tap is ignored.
void VZChatRoomChatMessageCell::onClickedDedirName()
{
    if (m_message && m_message->user() && !m_message->user()->resourceId().empty())
        vz::pages::showProfileForUser(m_message->user());
}

void VZChatRoomChatMessageCell::onClickedGameName()
{
    // Checked again at the tap, not only when the button was shown or hidden. A true result also
    // guarantees a user, which the lines below rely on.
    if (!m_message || !shouldGameNameLink(*m_message))
        return;
    const std::string game = m_message->user()->lastPlayedGameId();
    if (m_message->doesLocalPlayerOwnGame())
    {
        vz::pages::showGameProfile(game, m_message->user());
        return;
    }
    // The game's store page, opened by name with the game and where the player came from.
    auto* page = dynamic_cast<platform::ViewController*>(owner);
    platform::NavigationController* nav = page ? page->navigationController() : nullptr;
    if (!nav)
        return;
    platform::Dictionary params;
    params.set("applicationId", game);
    params.set("appBannerPlacement", std::string("chatRoomChatMessageCell"));
    if (auto store = VZControllerLoader::loadWithParamsDictionary("ApplicationDescription", params, nullptr))
        nav->pushViewController(store, true);
}

// Decides both whether the game button is shown and whether its tap is acted on. It needs a user
// with a last played game; an owned game then always links, and one not owned links only when the
// message carries an icon address for it.
bool VZChatRoomChatMessageCell::shouldGameNameLink(const VZChatMessage& message)
{
    const Ref<VZUser>& user = message.user();
    if (!user)
        return false;
    const std::string& game = user->lastPlayedGameId();
    // The text "null" is treated like an empty id, so it never becomes a link.
    if (game.empty() || game == "null")
        return false;
    return message.doesLocalPlayerOwnGame() || !message.playerCurrentGameIconUrl().empty();
}
