/*
 * Builds the forum screens as a chain of pages: a topic's row opens its threads, a thread's row
 * opens its posts, and the post form is pushed from either of the last two. The static factories
 * load a page by name and hand it its topic or thread before it is shown, because the list
 * requests, titles and form address are read from those fields. Lists fetch through
 * VZForumService, and the resource maps tie each kind of result to the cell that draws it. In the
 * form, a set thread means a reply and a null one means a new discussion. The thread object also
 * carries the subscribed flag that the button, the request choice and the row's star read.
 */
#include "kit/pages/social/VZForumPages.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDefaultButton.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Ref;

namespace
{

void showAlert(const std::string& title, const std::string& message)
{
    platform::AlertView::alertWithTitle(title, message, nullptr, "Ok", {})->show();
}

} // namespace

// ---- The topics

Ref<VZForumTopicListController> VZForumTopicListController::topicBrowser()
{
    // The cast gives null when the loader yields nothing or another class, so callers test the
    // result before pushing it.
    return platform::ref_cast<VZForumTopicListController>(
        VZControllerLoader::load("ForumTopicList", nullptr));
}

Ref<VZService> VZForumTopicListController::getService()
{
    return VZForumService::sharedInstance();
}

void VZForumTopicListController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZForumTopic::resourceClassRecord(), "ForumTopic");
}

// Picks the game in two steps: the context of the framed navigation controller, when the page sits
// in one, then the local game profile. With neither, the optional goes to the service unset.
void VZForumTopicListController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    std::optional<std::string> game;
    if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
        if (VZGameProfilePageInfo* context = framed->currentGameContext())
            game = context->resourceId();
    if (!game)
        if (auto local = VadoZidor::localGameProfileInfo())
            game = local->resourceId();
    VZForumService::getTopicsForApplication(game, onSuccess, onFailure);
}

void VZForumTopicListController::viewWillAppear(bool animated)
{
    setTitle("Forums & Chat");
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

void VZForumTopicListController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                  const platform::IndexPath&)
{
    // The cast filters out rows that hold something other than a topic, and without a navigation
    // controller there is nowhere to push a page.
    auto topic = platform::ref_cast<VZForumTopic>(resource);
    platform::NavigationController* nav = navigationController();
    if (!topic || !nav)
        return;
    // An empty id is what marks the chat entry among the topics; VZForumTopicCell makes the same
    // test to choose its icon, so the two must change together.
    if (!topic->resourceId().empty())
    {
        if (auto threads = VZForumThreadListController::threadBrowser(topic))
            nav->pushViewController(threads, true);
        return;
    }
    // The chat entry asks for global rooms only; application and developer rooms are switched off
    // explicitly.
    platform::Dictionary rooms;
    rooms.set("includeGlobalRooms", platform::Value(true));
    rooms.set("includeApplicationRooms", platform::Value(false));
    rooms.set("includeDeveloperRooms", platform::Value(false));
    if (auto chat = VZControllerLoader::loadWithParamsDictionary("SelectChatRoomDefinition", rooms, nullptr))
        nav->pushViewController(chat, true);
}

void VZForumTopicCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    titleLabel = platform::Label::labelWithFrame({50, 10, 250, 20});
    topicIcon = platform::make<platform::ImageView>();
    (void)topicIcon->initWithFrame({10, 7, 30, 30});
    contentView()->addSubview(titleLabel.get());
    contentView()->addSubview(topicIcon.get());
}

// Runs whenever the cell is given a resource, so it sets both title and icon each time; a resource
// of another type leaves the previous content in place.
void VZForumTopicCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    if (auto topic = platform::ref_cast<VZForumTopic>(resource))
    {
        titleLabel->setText(topic->title());
        topicIcon->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage(
            topic->resourceId().empty() ? "VZIconChat.png" : "VZForumTopicSmall.png")));
    }
}

// ---- The threads of a topic

Ref<VZForumThreadListController> VZForumThreadListController::threadBrowser(Ref<VZForumTopic> topic)
{
    auto page =
        platform::ref_cast<VZForumThreadListController>(VZControllerLoader::load("ForumThreadList", nullptr));
    // The topic is stored before the page is returned, since the first request takes its id from
    // this field. A failed load returns null untouched.
    if (page)
        page->topic = std::move(topic);
    return page;
}

Ref<VZService> VZForumThreadListController::getService()
{
    return VZForumService::sharedInstance();
}

void VZForumThreadListController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZForumThread::resourceClassRecord(), "ForumThread");
}

// The plain index action is page 1 of the paged one, so both kinds of request go through a single
// service call. Pages therefore count from 1, not 0.
void VZForumThreadListController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZForumThreadListController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    // A page without a topic asks with an empty id instead of dereferencing null.
    VZForumService::getThreadsForTopic(topic ? topic->resourceId() : std::string(), static_cast<int>(page),
                                       onSuccess, onFailure);
}

void VZForumThreadListController::viewWillAppear(bool animated)
{
    if (topic)
        setTitle(topic->title());
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Compose, [this](platform::BarButtonItem&) { _post(); }));
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

void VZForumThreadListController::viewDidAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidAppear(animated);
    // Cleared only after the list has fully appeared, because shouldAlwaysRefreshWhenShown returns
    // this flag and it has to stay true while the page is coming back. Clearing it earlier, in
    // viewWillAppear before the base call, would hide the request to reload.
    justPostedNewThread = false;
}

void VZForumThreadListController::_post()
{
    // Set when the compose button is tapped, not when a post succeeds, so backing out of the form
    // also reloads the list. The form itself does not reload this page; this flag is what brings a
    // new thread into view.
    justPostedNewThread = true;
    if (platform::NavigationController* nav = navigationController())
        if (auto form = VZPostNewMessage::postNewMessageInTopic(topic))
            nav->pushViewController(form, true);
}

void VZForumThreadListController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                   const platform::IndexPath&)
{
    auto thread = platform::ref_cast<VZForumThread>(resource);
    platform::NavigationController* nav = navigationController();
    if (!thread || !nav)
        return;
    // The page receives the same thread object that the row holds, not a copy, so a subscription
    // changed there is what the row reads the next time it is filled.
    if (auto page = VZForumThreadViewController::threadView(thread, topic))
        nav->pushViewController(page, true);
}

// ---- The posts of a thread

Ref<VZForumThreadViewController> VZForumThreadViewController::threadView(Ref<VZForumThread> thread,
                                                                         Ref<VZForumTopic> topic)
{
    auto page =
        platform::ref_cast<VZForumThreadViewController>(VZControllerLoader::load("ForumThreadView", nullptr));
    if (!page)
        return page;
    page->topic = std::move(topic);
    // Goes through setThread instead of assigning the field, so that the title follows. The
    // subscribe button does not exist yet at this point; its state is applied later, when the
    // leading cell arrives.
    page->setThread(std::move(thread));
    return page;
}

Ref<VZService> VZForumThreadViewController::getService()
{
    return VZForumService::sharedInstance();
}

void VZForumThreadViewController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZForumPost::resourceClassRecord(), "ForumPost");
}

void VZForumThreadViewController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZForumThreadViewController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    VZForumService::getPostsForThread(thread ? thread->resourceId() : std::string(), static_cast<int>(page),
                                      onSuccess, onFailure);
}

// Joins the list's leading cell to this page: the cell only creates the button, while its action,
// visibility and title are managed here. Leading cells of another class are ignored.
void VZForumThreadViewController::onLeadingCellWasLoaded(platform::TableViewCell& cell,
                                                         VZTableSectionDescription&)
{
    if (auto* leading = dynamic_cast<VZForumSubscribeButtonCell*>(&cell))
        setSubscribeButton(leading->button);
}

// May be called before or after the button is loaded. With no button the status call returns at
// once, and setSubscribeButton later catches up from the stored thread. Null clears the thread but
// leaves the old title standing.
void VZForumThreadViewController::setThread(Ref<VZForumThread> t)
{
    thread = std::move(t);
    if (!thread)
        return;
    setTitle(thread->title());
    setSubscribeButtonForSubscriptionStatus(thread->isSubscribed());
}

void VZForumThreadViewController::setSubscribeButton(Ref<platform::Button> button)
{
    // The same button can be handed over again when its cell is loaded again. Returning here keeps
    // a second target from being added, which would make one tap run _subscribe twice: subscribing
    // and unsubscribing at once.
    if (button == subscribeButton)
        return;
    subscribeButton = std::move(button);
    if (!subscribeButton)
        return;
    subscribeButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { _subscribe(); },
        platform::ControlEventTouchUpInside);
    // The hide flag is read here, when the button arrives. Changing it afterwards does not touch a
    // button already taken.
    subscribeButton->setHidden(hideSubscribeAndReplyButtons);
    if (thread)
        setSubscribeButtonForSubscriptionStatus(thread->isSubscribed());
}

// Only draws the given status; it neither changes the thread nor sends anything. Label and star
// describe opposite things: the label names what a tap will do, the star shows how matters stand.
// A subscribed thread thus reads "Remove" beside a filled star.
void VZForumThreadViewController::setSubscribeButtonForSubscriptionStatus(bool subscribed)
{
    if (!subscribeButton)
        return;
    subscribeButton->setTitleForAllStates(subscribed ? "Remove From My Conversations    "
                                                     : "Add To My Conversations    ");
    Ref<platform::PlatformImage> star(
        VZImageLoader::loadImage(subscribed ? "VZButtonStarFilledSmall.png" : "VZButtonStarEmptySmall.png"));
    // Images are stored per control state, so the star is replaced in all four; otherwise a
    // pressed or disabled button could still show the star of the former status.
    for (unsigned state :
         {unsigned(platform::ControlStateNormal), unsigned(platform::ControlStateHighlighted),
          unsigned(platform::ControlStateSelected), unsigned(platform::ControlStateDisabled)})
        subscribeButton->setImage(star, state);
}

void VZForumThreadViewController::viewWillAppear(bool animated)
{
    if (thread)
        setTitle(thread->title());
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    // A locked thread gets no reply button. The check runs at each appearance, but it only adds
    // the button and never takes away one set earlier, which is why _reply tests the lock again.
    if (!hideSubscribeAndReplyButtons && thread && !thread->isLocked())
    {
        Ref<platform::PlatformImage> image(VZImageLoader::loadImage("VZButtonReplyToThread.png"));
        navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithImage(
            image, platform::BarButtonItemStyle::Plain, [this](platform::BarButtonItem&) { _reply(); }));
    }
    // Refreshes the button from the thread in case the flag changed while another page covered
    // this one.
    if (thread)
        setSubscribeButtonForSubscriptionStatus(thread->isSubscribed());
}

void VZForumThreadViewController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                   const platform::IndexPath&)
{
    auto post = platform::ref_cast<VZForumPost>(resource);
    if (post && post->author())
        vz::pages::showProfileForPostAuthor(post->author(), post, Ref<platform::ViewController>(this));
}

// Sends the opposite of the current status and leaves the flag alone until the answer comes. The
// loading screen raised here is taken down by both callbacks, so any new way out of the request
// must hide it as well.
void VZForumThreadViewController::_subscribe()
{
    if (!thread)
        return;
    showLoadingScreen();
    const std::string threadId = thread->resourceId();
    // The topic may be missing when the page was opened with a thread alone; an empty id is sent
    // then.
    const std::string topicId = topic ? topic->resourceId() : std::string();
    const VZDelegate ok(this, &VZForumThreadViewController::_subscribeSucceeded);
    const VZDelegate failed(this, &VZForumThreadViewController::_subscribeFailed);
    if (thread->isSubscribed())
        VZForumService::unsubscribeFromThread(threadId, topicId, ok, failed);
    else
        VZForumService::subscribeToThread(threadId, topicId, ok, failed);
}

void VZForumThreadViewController::_subscribeSucceeded()
{
    hideLoadingScreen();
    if (!thread)
        return;
    // The answer carries no status to this callback, so the local flag is flipped to match the
    // request just made: false becomes "true" after a subscribe. This holds only because nothing
    // here changes the flag while the request runs.
    thread->setSubscribedFromString(thread->isSubscribed() ? "false" : "true");
    setSubscribeButtonForSubscriptionStatus(thread->isSubscribed());
}

void VZForumThreadViewController::_subscribeFailed()
{
    hideLoadingScreen();
    // The flag still has its value from before the request, so it tells which action failed: a
    // thread that is still subscribed means the unsubscribe did not go through.
    const bool subscribed = thread && thread->isSubscribed();
    showAlert("Error Occurred", std::string("Could not ") +
                                    (subscribed ? "unsubscribe from" : "subscribe to") +
                                    " thread. Please try again later.");
}

void VZForumThreadViewController::_reply()
{
    if (!thread)
        return;
    // Tested at the moment of the tap, since the thread may have become locked after the button
    // was put up.
    if (thread->isLocked())
    {
        showAlert("Thread is Locked", "Cannot post in thread. It is locked.");
        return;
    }
    if (platform::NavigationController* nav = navigationController())
        if (auto form = VZPostNewMessage::postNewMessageInThread(thread, topic))
            nav->pushViewController(form, true);
}

// ---- The form

Ref<VZPostNewMessage> VZPostNewMessage::postNewMessageInTopic(Ref<VZForumTopic> topic)
{
    auto form = platform::ref_cast<VZPostNewMessage>(VZControllerLoader::load("PostNewMessage", nullptr));
    if (!form)
        return form;
    // The view is forced to load after the topic is set and before the subject row is toggled.
    // toggleSubjectView does nothing while the rows are null, so the order matters; for a new
    // discussion the row is already visible and the call leaves the layout as built.
    form->topic = std::move(topic);
    (void)form->view();
    form->toggleSubjectView(true);
    return form;
}

Ref<VZPostNewMessage> VZPostNewMessage::postNewMessageInThread(Ref<VZForumThread> thread,
                                                               Ref<VZForumTopic> topic)
{
    auto form = platform::ref_cast<VZPostNewMessage>(VZControllerLoader::load("PostNewMessage", nullptr));
    if (!form)
        return form;
    form->topic = std::move(topic);
    // The thread must be set before the form appears, as it turns the form into a reply. Here
    // loading the view first is essential: without it the toggle would return early and loadView
    // would later show a subject field that a reply does not use.
    form->thread = std::move(thread);
    (void)form->view();
    form->toggleSubjectView(false);
    return form;
}

void VZPostNewMessage::loadView()
{
    // Builds the layout for a new discussion: the subject row covers 0 to 45 and the body row 45
    // to 245. toggleSubjectView starts from these frames, so a change of the subject's height must
    // keep the body's origin equal to it.
    auto root = platform::View::viewWithFrame({0, 0, 320, 416});
    subjectView = platform::View::viewWithFrame({0, 0, 320, 45});
    subjectField = platform::make<platform::TextField>();
    (void)subjectField->initWithFrame({10, 8, 300, 30});
    subjectField->setPlaceholder("Subject");
    // A white box like the body's, so that the subject reads as a field on the dark backdrop.
    subjectField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    subjectView->addSubview(subjectField.get());
    bodyView = platform::View::viewWithFrame({0, 45, 320, 200});
    bodyField = platform::make<platform::TextView>();
    (void)bodyField->initWithFrame({10, 5, 300, 190});
    bodyView->addSubview(bodyField.get());
    // Both rows take the page's width, their fields with them.
    for (platform::View* v :
         {subjectView.get(), bodyView.get(), static_cast<platform::View*>(subjectField.get()),
          static_cast<platform::View*>(bodyField.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    root->addSubview(subjectView.get());
    root->addSubview(bodyView.get());
    setView(root);
}

void VZPostNewMessage::viewDidLoad()
{
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Post", platform::BarButtonItemStyle::Plain, [this](platform::BarButtonItem&) { submit(); }));
    VZFormControllerHelper::viewDidLoad();
}

void VZPostNewMessage::viewDidAppear(bool animated)
{
    VZFormControllerHelper::viewDidAppear(animated);
    // Title and keyboard focus both follow the thread: a reply starts in the body, because its
    // subject field is hidden, and a new post starts in the subject.
    setTitle(thread ? "Reply" : "New Post");
    if (thread)
        bodyField->becomeFirstResponder();
    else
        subjectField->becomeFirstResponder();
}

// Shows or hides the subject row and lets the body take up the difference, with its bottom edge
// kept in place. Hiding moves the body from y 45 to 5 and grows it from 200 to 240; showing
// reverses both, and the bottom is at 245 either way.
void VZPostNewMessage::toggleSubjectView(bool show)
{
    // The new size is computed from the current one, so asking for the state already in force must
    // do nothing. A second hide would otherwise grow the body by another 40 points.
    if (!subjectView || !bodyView || subjectView->isHidden() == !show)
        return;
    const float subjectHeight = subjectView->frame().size.height;
    platform::Rect body = bodyView->frame();
    subjectView->setHidden(!show);
    if (show)
    {
        body.origin.y = subjectHeight;
        body.size.height -= subjectHeight - 5;
    }
    else
    {
        body.origin.y = 5;
        body.size.height += subjectHeight - 5;
    }
    bodyView->setFrame(body);
}

// Checks the subject first and stops at the first missing field, so one tap raises at most one
// alert. A reply skips the subject test because its row is hidden. Only empty text counts as
// missing; blanks pass.
void VZPostNewMessage::submit()
{
    if (!thread && subjectField->text().empty())
    {
        showAlert("Incomplete", "Please enter a subject and try again.");
        return;
    }
    if (bodyField->text().empty())
    {
        showAlert("Incomplete", "Please enter a message body and try again.");
        return;
    }
    onSubmitForm(nullptr);
}

std::string VZPostNewMessage::getFormSubmissionUrl()
{
    // Nothing when the thread's or topic's id names no path segment: the form then sends nothing.
    if (thread)
        return vz::endpointPath(vz::endpoint(vz::Api::forumReply), {thread->resourceId()})
            .value_or(std::string());
    // A missing topic gives an empty path segment, handled like an id that cannot form one: the
    // result is an empty address.
    return vz::endpointPath(vz::endpoint(vz::Api::forumNewThread),
                            {topic ? topic->resourceId() : std::string()})
        .value_or(std::string());
}

// Writes the fields under the name that fits the address chosen in getFormSubmissionUrl: "post"
// for a reply, "discussion" for a new thread. Both methods, and singularResourceName, must branch
// on the thread in the same way.
void VZPostNewMessage::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    if (thread)
    {
        writer.io("post[body]", bodyField->text());
        return;
    }
    writer.io("discussion[subject]", subjectField->text());
    writer.io("discussion[body]", bodyField->text());
}

void VZPostNewMessage::onFormSubmitted()
{
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Popping may drop the navigation stack's reference to this form while its method is still
    // running; this one keeps it alive until the return.
    Ref<VZPostNewMessage> keep(this);
    // The page below is looked up before the pop, while this form is still on the stack to search
    // from. Only a thread page is reloaded here; a thread list fails the cast and refreshes
    // through its own flag when it reappears.
    if (auto* below = dynamic_cast<VZForumThreadViewController*>(nav->previousViewController(this)))
        below->reloadDataFromServer();
    nav->popViewControllerAnimated(true);
}

// ---- Cells

void VZForumThreadCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    stickyLabel = platform::Label::labelWithFrame({10, 4, 50, 18});
    stickyLabel->setText("Sticky:");
    // As wide as its word and a gap, so that the title after it starts clear of it.
    platform::Rect sticky = stickyLabel->frame();
    // The width is rounded up so that a fraction of a point does not cut the word. A word
    // measuring 43.2 gives 44 + 5 = 49, and a sticky title then starts at 10 + 49 = 59.
    sticky.size.width =
        std::ceil(platform::sizeWithFont(stickyLabel->text(), *stickyLabel->font()).width) + 5;
    stickyLabel->setFrame(sticky);
    titleLabel = platform::Label::labelWithFrame({10, 4, 270, 18});
    // The count and the marks stand at the row's end (as on a 320-point row), whatever its width.
    const float w = contentView()->bounds().size.width;
    // On a 320-point row this line runs from 10 to 250, the star stands at 255, the count at 280
    // and the lock at 285. The width is provisional: onResourceChanged stretches it to the first
    // mark in use.
    lastPostByLabel = platform::Label::labelWithFrame({10, 24, w - 80, 16});
    postsCountLabel = platform::Label::labelWithFrame({w - 40, 10, 30, 20});
    favoritedIcon = platform::make<platform::ImageView>();
    (void)favoritedIcon->initWithFrame({w - 65, 24, 16, 16});
    favoritedIcon->setImage(
        Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZButtonStarFilledSmall.png")));
    threadStatusIcon = platform::make<platform::ImageView>();
    (void)threadStatusIcon->initWithFrame({w - 35, 10, 20, 20});
    threadStatusIcon->setImage(
        Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZForumThreadLockedIcon.png")));
    // A row made narrower or wider later keeps them so.
    for (platform::View* v : {static_cast<platform::View*>(postsCountLabel.get()),
                              static_cast<platform::View*>(favoritedIcon.get()),
                              static_cast<platform::View*>(threadStatusIcon.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    lastPostByLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    for (platform::View* v :
         {static_cast<platform::View*>(stickyLabel.get()), static_cast<platform::View*>(titleLabel.get()),
          static_cast<platform::View*>(lastPostByLabel.get()),
          static_cast<platform::View*>(postsCountLabel.get()),
          static_cast<platform::View*>(favoritedIcon.get()),
          static_cast<platform::View*>(threadStatusIcon.get())})
        contentView()->addSubview(v);
}

void VZForumThreadCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto thread = platform::ref_cast<VZForumThread>(resource);
    if (!thread)
        return;
    const platform::Rect sticky = stickyLabel->frame();
    // The sticky label keeps its frame even when hidden, so a plain title can start at the label's
    // own left edge and a sticky one right after it.
    const float x = thread->isSticky() ? sticky.origin.x + sticky.size.width : sticky.origin.x;
    platform::Rect title = titleLabel->frame();
    // A cell that has no width yet is laid out as a 320-point row. The title stops 40 points
    // before the end, where the count begins: a plain one is 320 - 10 - 40 = 270 wide.
    const float width = frame().size.width > 0 ? frame().size.width : 320;
    titleLabel->setFrame({x, title.origin.y, width - x - 40, title.size.height});
    titleLabel->setText(thread->title());
    lastPostByLabel->setText("Last post by " +
                             (thread->lastPostAuthor() ? thread->lastPostAuthor()->name() : std::string()));
    postsCountLabel->setText(std::to_string(thread->postCount()));
    postsCountLabel->setHidden(thread->isLocked());
    // Count and lock share the same corner, so exactly one is visible: a locked thread shows the
    // lock in place of its number of posts.
    threadStatusIcon->setHidden(!postsCountLabel->isHidden());
    favoritedIcon->setHidden(!thread->isSubscribed());
    stickyLabel->setHidden(!thread->isSticky());
    // The last poster's line runs up to the first mark beside it: the star, else the lock or the count.
    platform::Rect last = lastPostByLabel->frame();
    const float end = thread->isSubscribed() ? favoritedIcon->frame().origin.x
                      : thread->isLocked()   ? threadStatusIcon->frame().origin.x
                                             : postsCountLabel->frame().origin.x;
    // With a 320-point row the width is 245 up to the star, 275 up to the lock or 270 up to the
    // count. The floor of zero keeps a very narrow row from producing a negative width.
    last.size.width = std::max(end - last.origin.x, 0.0f);
    lastPostByLabel->setFrame(last);
}

void VZForumPostCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // The cell's content view holds the post, so a tap anywhere but the picture selects the row.
    contentWrapperView = Ref<platform::View>(contentView());
    authorPictureView = VZImageView::imageViewWithFrame({8, 6, 42, 42});
    authorPictureView->addTarget(
        this, [this](platform::Control&, platform::Event*) { _goToProfile(); },
        platform::ControlEventTouchUpInside);
    authorLabel = platform::Label::labelWithFrame({58, 4, 100, 16});
    gameLabel = platform::Label::labelWithFrame({158, 4, 130, 16});
    bodyLabel = platform::Label::labelWithFrame({58, 22, 250, 30});
    // Zero lifts the limit on lines, so the body wraps and its measured height can grow with the
    // text.
    bodyLabel->setNumberOfLines(0);
    for (platform::View* v :
         {static_cast<platform::View*>(authorPictureView.get()),
          static_cast<platform::View*>(authorLabel.get()), static_cast<platform::View*>(gameLabel.get()),
          static_cast<platform::View*>(bodyLabel.get())})
        contentWrapperView->addSubview(v);
}

// Lays the post out from top to bottom: the author's label is sized first, the game starts where
// it ends, the body goes beneath, and the row's height follows from the body. Each step uses the
// frame computed before it, so the order must stay.
void VZForumPostCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto post = platform::ref_cast<VZForumPost>(resource);
    if (!post)
        return;
    // Replaced with every post, even by null, so that a reused cell does not keep pointing at the
    // author of an earlier one.
    author = post->author().get();
    const std::string name = author ? author->name() : std::string();
    const std::string game = author ? author->lastPlayedGameName() : std::string();
    const float cellWidth = frame().size.width > 0 ? frame().size.width : 320;
    constexpr float unbounded = std::numeric_limits<float>::max();

    // The separator belongs to the author's label and is measured with it, so the game's name
    // follows directly. Without a game it is left out.
    authorLabel->setText(game.empty() ? name : name + " | ");
    platform::Rect a = authorLabel->frame();
    a.size.width = authorLabel->sizeThatFits({unbounded, a.size.height}).width;
    authorLabel->setFrame(a);

    const float gameX = a.origin.x + a.size.width;
    platform::Rect g = gameLabel->frame();
    // An author label 60 wide puts the game at 58 + 60 = 118 and leaves it 320 - 118 - 32 = 170. A
    // name too long for the row leaves zero, not a negative width.
    gameLabel->setFrame({gameX, g.origin.y, std::max(cellWidth - gameX - 32, 0.0f), g.size.height});
    gameLabel->setText(game);

    authorPictureView->useProfilePictureFromUser(author);

    bodyLabel->setText(post->body());
    platform::Rect b = bodyLabel->frame();
    b.origin.y = a.origin.y + a.size.height + 2;
    // The width stays fixed and the height is left open, which yields the full height of the
    // wrapped text.
    b.size.height = bodyLabel->sizeThatFits({b.size.width, unbounded}).height;
    bodyLabel->setFrame(b);

    platform::Rect cell = frame();
    // With the body at 22, a text 30 high needs 22 + 30 + 4 = 56 and is raised to the minimum of
    // 58; one 50 high makes the row 76. The minimum also leaves room for the picture, which ends
    // at 48.
    cell.size.height = std::max(b.origin.y + b.size.height + 4, kMinimumHeight);
    setFrame(cell);
}

void VZForumPostCell::layoutSubviews()
{
    // The base class lays out first, so the body's position set below is the one that stands. The
    // formula is the same as in onResourceChanged and has to stay so, or the body would no longer
    // fit the height computed there.
    VZTableCellHelper::layoutSubviews();
    const platform::Rect a = authorLabel->frame();
    platform::Rect b = bodyLabel->frame();
    b.origin.y = a.origin.y + a.size.height + 2;
    bodyLabel->setFrame(b);
}

void VZForumPostCell::_goToProfile()
{
    // A post without an author leaves the picture tappable but without effect.
    if (author)
        vz::pages::showProfileForUser(Ref<VZUser>(author));
}

void VZForumSubscribeButtonCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // The row is white: the button's title is dark.
    // The button keeps a 4-point margin on both sides at the row's width, whatever the list's width: on a
    // phone's framed list (308) that leaves it the 300 points its longer title and star need.
    button = VZDefaultButton::darkTitledTextButton(
        {4, 5, std::max(contentView()->bounds().size.width - 8, 0.0f), 34});
    // Only the width flexes, so both side margins survive a later change of the row's width.
    button->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    contentView()->addSubview(button.get());
}
