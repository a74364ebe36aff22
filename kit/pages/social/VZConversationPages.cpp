/*
 * Runs an instant-message page against one other player: it obtains a conversation id, loads the
 * history, then polls that conversation's posts while the page is visible. The message box submits
 * new posts through its own form and reports height changes, so the page can relayout and scroll.
 * Polled posts reach the table as notifications filtered by discussion id, while presence changes
 * become extra rows. The id lives in both page and box and is set through one method. Observers
 * and polling follow the page's appearance, and most steps rely on viewDidLoad having created the
 * box.
 */
#include "kit/pages/social/VZConversationPages.h"

#include "kit/core/VZPresenceService.h"
#include "kit/core/VZProvider.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZSystem.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZEndpointCall.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZUIContext.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Ref;

// ---- The message box

void VZConversationMessageBoxController::loadView()
{
    // At one line the box is 43 high: a 31-point field with 6 above and below. Across 320 points
    // the field ends at 250, Send runs from 256 to 314, and 6 points remain at the right edge.
    auto root = platform::View::viewWithFrame({0, 0, 320, 43});
    root->setBackgroundColor(platform::Color::colorWithRed(233 / 255.0f, 233 / 255.0f, 233 / 255.0f, 1.0f));
    // The members are used directly here because messageField() and sendButton() go through
    // view(), which has no view to give until setView() runs at the end.
    m_messageField = VZExpandableSinglelineTextField::fieldWithFrame({6, 6, 244, 31});
    m_messageField->awakeFromNib(); // its text view and border, as an interface file would finish it
    m_messageField->minLines = 1;
    m_messageField->maxLines = 5;
    m_messageField->multilineTextFieldDelegate = this;
    m_sendButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    m_sendButton->setFrame({256, 6, 58, 31});
    m_sendButton->setTitleForAllStates("Send");
    // The framed navigation gives the box the page's width: the field takes what Send leaves.
    m_messageField->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    m_sendButton->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    m_sendButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { send(); }, platform::ControlEventTouchUpInside);
    root->addSubview(m_messageField.get());
    root->addSubview(m_sendButton.get());
    setView(root);
}

VZConversationMessageBoxController::~VZConversationMessageBoxController()
{
    // The delayed block captures this, so one still waiting must not outlive the controller.
    platform::cancelPreviousPerformRequests(this);
}

void VZConversationMessageBoxController::viewWillAppear(bool animated)
{
    VZFormControllerHelper::viewWillAppear(animated);
    // Cancelling comes before the early return: appearing twice within the delay leaves a single
    // pending block, and an older one does not linger once the initial text is empty.
    platform::cancelPreviousPerformRequests(this);
    if (initialText.empty())
        return;
    // The text is read when the delay ends: a keyboard hidden meanwhile has cleared it.
    platform::performAfterDelay(
        this,
        [this]
        {
            if (!initialText.empty())
                messageField()->setText(initialText);
        },
        kInitialTextDelay);
}

void VZConversationMessageBoxController::addHiddenParameters(VZHttpNestedQueryStringWriter& writer)
{
    // The body is whatever the field holds at this call. onBeforeFormSubmitted() empties the
    // field, so the parameters have to be gathered before it runs.
    writer.io("post[body]", messageField()->text());
}

std::string VZConversationMessageBoxController::getFormSubmissionUrl()
{
    // Nothing when the conversation's id names no path segment: the form then sends nothing.
    return vz::endpointPath(vz::endpoint(vz::Api::conversationPost), {conversationId.value_or("")})
        .value_or(std::string());
}

void VZConversationMessageBoxController::send()
{
    // Only a field with no characters counts as empty; a single space is submitted.
    if (messageField()->text().empty())
    {
        messageField()->resignFirstResponder();
        return;
    }
    onSubmitForm(sendButton());
}

void VZConversationMessageBoxController::onBeforeFormSubmitted()
{
    // The text is kept before the field is cleared. onFormSubmitted() drops this copy, and
    // onPresentingErrorDialog() puts it back into the field.
    m_unsent = messageField()->text();
    messageField()->setText("");
    messageField()->resignFirstResponder();
}

void VZConversationMessageBoxController::onPresentingErrorDialog()
{
    // With no message waiting, an error dialog leaves the field's current text alone.
    if (m_unsent.empty())
        return;
    const std::string typedSince = messageField()->text();
    // If "hello" failed and "you" was typed meanwhile, the field becomes "hello you".
    messageField()->setText(typedSince.empty() ? m_unsent : m_unsent + " " + typedSince);
    // Forgetting the copy keeps a second error dialog from inserting the same message again.
    m_unsent.clear();
}

void VZConversationMessageBoxController::multilineTextFieldDidResize(VZExpandableSinglelineTextField& field)
{
    // The bottom edge stays fixed, so the box grows upwards. With its top at 400 and height 43 the
    // bottom is 443; a field 60 high gives max(66, 43) = 66, so the top moves to 377 and grown is
    // 23. A one-line field gives max(37, 43) = 43.
    platform::Rect f = view()->frame();
    const float bottom = f.origin.y + f.size.height;
    // Never lower than Send with its margins, so a box shrunk to one line still holds the button.
    const float height = std::max(field.frame().size.height + 6, m_sendButton->frame().size.height + 12);
    const float grown = height - f.size.height;
    view()->setFrame({f.origin.x, bottom - height, f.size.width, height});
    // The listener is called after the new frame is set, since it lays out the page from that
    // frame. The amount is negative when the box shrinks.
    if (onResize)
        onResize(grown);
}

// ---- The conversation page

Ref<VZConversationController>
VZConversationController::conversationWithId(const std::optional<std::string>& id, Ref<VZUser> user,
                                             const std::string& initialText)
{
    auto page = platform::make<VZConversationController>();
    page->initWithConversationId(id, std::move(user), initialText);
    return page;
}

void VZConversationController::initWithConversationId(const std::optional<std::string>& id, Ref<VZUser> user,
                                                      const std::string& initialText)
{
    (void)view(); // loads the message box
    // This follows the view load because viewDidLoad() creates messageBox; without the box the id
    // would reach only the page and the initial text would be dropped.
    setConversationId(id);
    conversationUser = std::move(user);
    if (messageBox && !initialText.empty())
        messageBox->initialText = initialText;
}

VZConversationController::~VZConversationController()
{
    // The box may outlive the page (a send still out): it must not call back into it.
    if (messageBox)
        messageBox->onResize = nullptr;
    // The observers and the poller are stopped here as well as in viewWillDisappear(), for a page
    // destroyed without disappearing first.
    stopObserving();
    if (poller)
        poller->stopPolling();
}

void VZConversationController::setConversationId(const std::optional<std::string>& id)
{
    // Two copies are kept in step: the page uses its own for history, polling and filtering, the
    // box uses its own for the submission URL. Writing either field directly would let them drift
    // apart.
    conversationId = id;
    if (messageBox)
        messageBox->conversationId = id;
}

void VZConversationController::setConversationIdText(const std::string& id)
{
    // Empty text becomes no id at all, so doIndexActionOnSuccess() starts a conversation instead
    // of asking for the history of an empty id.
    setConversationId(id.empty() ? std::nullopt : std::optional<std::string>(id));
}

void VZConversationController::setOtherUserId(const std::string& id)
{
    // The user is created by whichever of the id and the name arrives first, so the two setters
    // work in either order.
    if (!conversationUser)
        conversationUser = platform::make<VZUser>();
    conversationUser->setResourceId(id);
}

void VZConversationController::setOtherUserName(const std::string& name)
{
    if (!conversationUser)
        conversationUser = platform::make<VZUser>();
    conversationUser->setName(name);
}

void VZConversationController::setInitialText(const std::string& text)
{
    (void)view(); // loads the message box
    if (messageBox)
        messageBox->initialText = text;
}

std::int64_t VZConversationController::largestPostId(const VZObjectList& objects)
{
    // Ids are compared as numbers: of "9", "10" and "100" the result is 100, where text order
    // would pick "9". Objects that are not posts are skipped.
    std::int64_t largest = 0;
    for (const auto& o : objects)
        if (auto post = platform::ref_cast<VZForumPost>(o))
            largest = std::max(largest, platform::integerValue(post->resourceId()));
    return largest;
}

void VZConversationController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    // A box already present is kept. The cast yields null when the loaded controller is of another
    // type, which is why later uses check messageBox.
    if (!messageBox)
        messageBox = platform::ref_cast<VZConversationMessageBoxController>(
            VZControllerLoader::load("ConversationMessageBox", this));
    // The id may have been set before the box existed, so it is copied over now.
    if (messageBox)
        messageBox->conversationId = conversationId;
    if (messageBox)
        messageBox->onResize = [this](float grown)
        {
            // The frame is refreshed before the scroll, because _adjustTableOffsetY() limits the
            // offset by the table's current height.
            if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
                framed->refreshBottomView();
            // Growth scrolls the table by the same amount to keep the last rows above the taller
            // box; shrinking leaves the offset as it is.
            if (grown > 0)
                _adjustTableOffsetY(grown, true);
        };
}

Ref<VZService> VZConversationController::getService()
{
    return VZConversationService::sharedInstance();
}

void VZConversationController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZForumPost::resourceClassRecord(), "Conversation");
    // This class is looked up by name at run time, and its row is mapped only if the registry has
    // it.
    if (const VZClass* status = vz::ClassRegistry::shared().named("VZOnlineStatus"))
        map.addResource(status, "OnlineStatus");
}

bool VZConversationController::isNotificationResourceValid(const Ref<platform::Object>& resource)
{
    // Discovered posts can belong to other discussions, so only those carrying this conversation's
    // id may refresh the table. Before an id is known, none qualifies.
    auto post = platform::ref_cast<VZForumPost>(resource);
    return post && conversationId && post->discussionId() == *conversationId;
}

void VZConversationController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    // A known id leads straight to the history, with onSuccess chained behind
    // _initialIndexComplete(). Without one, a conversation is started first;
    // _startedConversation() then stores the id and refreshes, so that this branch applies.
    if (conversationId)
    {
        VZConversationService::getConversationHistory(
            *conversationId, 1, VZDelegate(this, &VZConversationController::_initialIndexComplete, onSuccess),
            onFailure);
        return;
    }
    VZConversationService::startConversationWithUser(
        conversationUser ? conversationUser->resourceId() : std::string(),
        VZDelegate(this, &VZConversationController::_startedConversation),
        VZDelegate(this, &VZConversationController::_errorStartingConversation));
}

void VZConversationController::_startedConversation(Ref<VZPaginatedSeries> page)
{
    // Success means exactly one object with a non-empty id. A missing page, an empty one, several
    // objects or a blank id all end in the error message.
    if (page && page->count() == 1)
    {
        auto started = platform::ref_cast<VZResource>(page->objectAtIndex(0));
        if (started && !started->resourceId().empty())
        {
            // The id has to be stored before the refresh, otherwise the load would find none and
            // start a conversation again.
            setConversationId(started->resourceId());
            _refreshData();
            return;
        }
    }
    _errorStartingConversation();
}

void VZConversationController::_errorStartingConversation()
{
    // The start request is given neither onSuccess nor onFailure, so the loading screen is taken
    // down here.
    hideLoadingScreen();
    if (auto* screens = VadoZidor::subsystems().screens.get())
        screens->showErrorMessage("An error occurred while initiating your IM.", false);
}

void VZConversationController::_initialIndexComplete(Ref<VZPaginatedSeries> page, VZDelegateChained* nextCall)
{
    // The largest id, not the last one, is taken, so the order of the history does not matter:
    // 101, 105, 103 gives 105. A missing page gives 0.
    const std::int64_t largest = page ? largestPostId(page->objects()) : 0;
    // The poller is made once and reused by later loads. It is kept only if its initialization
    // succeeds; id 42 polls "discussions/42/posts.xml".
    if (!poller && conversationId)
    {
        auto made = platform::make<VZPoller>();
        auto provider = platform::ref_cast<VZProvider>(VadoZidor::provider());
        if (provider && made->initWithProvider(provider, "discussions/" + *conversationId + "/posts.xml"))
            poller = made;
    }
    if (poller)
    {
        // The poller gets its class and the last seen id before its frequency, so that polling at
        // the chat interval starts from the end of the history rather than repeating it.
        poller->registerResourceClass(VZForumPost::resourceClassRecord());
        poller->clearCacheAndForceLastSeenId(largest, VZForumPost::resourceClassRecord());
        poller->changePollingFrequency(static_cast<double>(VadoZidor::getPollingFrequencyInChat()));
    }
    // From here on shouldAlwaysRefreshWhenShown() answers false, and viewWillAppear() may resume
    // the poller.
    hasCompletedInitialIndex = true;
    if (nextCall)
        nextCall->invokeWith(page);
    // The presence row goes last: it is added to the sections as they stand, so the chained call
    // must have handled the history first.
    if (conversationUser)
        _updateOnlineStatusWithUser(conversationUser, conversationUser->online());
}

void VZConversationController::_updateOnlineStatusWithUser(const Ref<VZUser>& user, bool online)
{
    auto status = platform::make<VZOnlineStatus>();
    (void)status->initWithUser(user, online);
    // With no section yet, the status gets one of its own and the empty-list view is removed,
    // since the table now has a row. Otherwise the status joins the first section. Earlier
    // presence rows are left in place, so every call adds one.
    if (!m_sections || m_sections->empty())
    {
        auto series = VZPaginatedSeries::paginatedSeriesWithObject(status);
        m_sections = SectionList{VZTableSectionDescription::sectionWithTitle("", series)};
        _removeEmptyDataSetView();
    }
    else
    {
        auto& first = m_sections->front();
        if (!first->page)
            first->page = VZPaginatedSeries::paginatedSeries();
        first->page->prependObject(status);
    }
    platform::TableView* table = tableView();
    if (!table)
        return;
    // The reload precedes the count so that the new row is included. With 12 rows the table
    // scrolls to row 11; with none, the check avoids asking for row -1.
    table->reloadData();
    const int rows = table->numberOfRowsInSection(0);
    if (rows > 0)
        table->scrollToRowAtIndexPath({0, rows - 1}, platform::TableViewScrollPosition::Bottom, true);
}

void VZConversationController::_userDidChangePresence(const platform::Notification& n)
{
    if (!conversationUser)
        return;
    // The poller sends its kind of resource as the object; presence sends the pushed user's fields
    // ("id", "name", "online") first in the user info's list.
    Ref<VZUser> user;
    // The sender's type tells the two forms apart. In both, only the first user is looked at, and
    // an empty list leaves user null, so nothing is shown.
    if (auto* type = dynamic_cast<VZPollerResourceType*>(n.object))
    {
        if (!type->newResources().empty())
            user = platform::ref_cast<VZUser>(type->newResources().front());
    }
    else if (const platform::Value* list = n.userInfo.find(VZPollerNotificationKeyResources);
             list && list->isArray() && list->count() > 0 && (*list)[0].isDictionary())
    {
        const platform::Value& fields = (*list)[0];
        user = platform::make<VZUser>();
        user->setResourceId(fields["id"].stringValue());
        user->setName(fields["name"].stringValue());
        user->setOnline(fields["online"].boolValue());
    }
    // Presence is announced for other players too; only a matching id adds a row here.
    if (user && user->resourceId() == conversationUser->resourceId())
        _updateOnlineStatusWithUser(user, user->online());
}

void VZConversationController::_pollingFailed(const platform::Notification& n)
{
    // Another page's poller failing says nothing about this conversation, and one failed poll may
    // be a passing fault: only a run of this poller's failures closes the page.
    if (!poller || n.object != poller.get())
        return;
    // With a limit of 3, the first two failures in a row return here and the third closes the
    // page.
    if (poller->consecutiveFailures() < kFailedPollsBeforeClosing)
        return;
    platform::log("Conversation: closing after " + std::to_string(poller->consecutiveFailures()) +
                  " failed polls of " + poller->sourceUrl());
    poller->stopPolling();
    // The pop comes last because it may release the page; no member is used after it.
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(false);
}

void VZConversationController::_adjustTableOffsetY(float dy, bool animated)
{
    platform::TableView* table = tableView();
    if (!table)
        return;
    const platform::Point offset = table->contentOffset();
    // The offset is held between 0 and the end of the content. With content 900 high in a table of
    // 400, moving 450 by 85 gives min(535, 500) = 500. Content of 300 gives a limit of -100, which
    // becomes 0.
    const float y = std::min(offset.y + dy, table->contentSize().height - table->frame().size.height);
    table->setContentOffsetAnimated({offset.x, y > 0 ? y : 0}, animated);
}

void VZConversationController::onCellWasClicked(const Ref<platform::Object>&, const platform::IndexPath& path)
{
    // Tapping a row serves only to drop the keyboard; the selection is removed at once.
    if (messageBox)
        messageBox->messageField()->resignFirstResponder();
    if (platform::TableView* table = tableView())
        table->deselectRowAtIndexPath(path, false);
}

Ref<platform::View> VZConversationController::getBottomView()
{
    return messageBox ? Ref<platform::View>(messageBox->view()) : nullptr;
}

void VZConversationController::observe()
{
    // Held tokens mean the page is already registered. Registering again would deliver each
    // notification twice and, for presence, add two rows.
    if (!m_tokens.empty())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(this, &VZConversationController::_pollingFailed, VZPollingFailed));
    m_tokens.push_back(center.addObserver(this, &VZConversationController::_userDidChangePresence,
                                          VZUser::kDiscoveredNotification));
    m_tokens.push_back(center.addObserver(this, &VZConversationController::keyboardWillShow,
                                          platform::KeyboardWillShowNotification));
    m_tokens.push_back(center.addObserver(this, &VZConversationController::keyboardWillHide,
                                          platform::KeyboardWillHideNotification));
}

void VZConversationController::keyboardWillShow(const platform::Notification& n)
{
    // A repeated show notification must not shift the table a second time.
    if (isKeyboardShown)
        return;
    // A large screen only scrolls by a fixed amount. A small one also hides the navigation bar and
    // has the frame make room for the keyboard.
    if (vz::ui::isLargeScreen())
        _adjustTableOffsetY(_keyboardAdjustment(), true);
    else
    {
        if (platform::NavigationController* nav = navigationController())
            nav->setNavigationBarHidden(true, true);
        const float keyboard = platform::Keyboard::sizeFromUserInfo(n.userInfo).height;
        // The frame is adjusted before the table scrolls, since the scroll limit depends on the
        // table's height at that moment.
        if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(true, keyboard);
        _adjustTableOffsetY(keyboard, false);
    }
    isKeyboardShown = true;
}

void VZConversationController::keyboardWillHide(const platform::Notification& n)
{
    // A hide without a matching show, such as one after viewWillDisappear() reset the flag, has
    // nothing to undo.
    if (!isKeyboardShown)
        return;
    if (!vz::ui::isLargeScreen())
    {
        // The returning navigation bar takes room at the top, so the table moves by the bar's
        // height. Without a bar this stays 0 and the scroll only applies the limits.
        float bar = 0;
        if (platform::NavigationController* nav = navigationController())
        {
            nav->setNavigationBarHidden(false, true);
            if (platform::NavigationBar* b = nav->navigationBar())
                bar = b->frame().size.height;
        }
        const float keyboard = platform::Keyboard::sizeFromUserInfo(n.userInfo).height;
        if (auto* framed = dynamic_cast<VZFramedNavigationController*>(navigationController()))
            framed->adjustForKeyboard(false, keyboard);
        _adjustTableOffsetY(bar, true);
    }
    // A later appearance does not put the first text back.
    if (messageBox)
        messageBox->initialText.clear();
    isKeyboardShown = false;
}

void VZConversationController::stopObserving()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : m_tokens)
        center.removeObserver(token);
    // Emptying the list is what lets observe() register again at the next appearance.
    m_tokens.clear();
}

void VZConversationController::viewWillAppear(bool animated)
{
    observe();
    // Before the first history load is complete the poller is left alone; _initialIndexComplete()
    // sets its frequency then. Afterwards this undoes the stopPolling() of viewWillDisappear().
    if (hasCompletedInitialIndex && poller)
        poller->changePollingFrequency(static_cast<double>(VadoZidor::getPollingFrequencyInChat()));
    if (conversationUser)
        setTitle(conversationUser->name());
    if (messageBox)
    {
        // The box returns to its one-line height from loadView(), keeping its position and width.
        platform::Rect f = messageBox->view()->frame();
        messageBox->view()->setFrame({f.origin.x, f.origin.y, f.size.width, 43});
        // The box's appearance calls are forwarded by hand; this one schedules its initial text.
        messageBox->viewWillAppear(animated);
    }
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

void VZConversationController::viewDidAppear(bool animated)
{
    if (messageBox)
        messageBox->viewDidAppear(animated);
    VZTableSequenceControllerHelper::viewDidAppear(animated);
}

void VZConversationController::viewWillDisappear(bool animated)
{
    // The field gives up the keyboard while the page still observes, so a hide notification sent
    // at once can reach keyboardWillHide() and bring the navigation bar back.
    if (messageBox)
        messageBox->messageField()->resignFirstResponder();
    stopObserving();
    if (poller)
        poller->stopPolling();
    // The hide notification may come after the observers are gone. A flag left true would make the
    // next keyboardWillShow() return early.
    isKeyboardShown = false;
    if (messageBox)
        messageBox->viewWillDisappear(animated);
    VZTableSequenceControllerHelper::viewWillDisappear(animated);
}

void VZConversationController::viewDidDisappear(bool animated)
{
    if (messageBox)
        messageBox->viewDidDisappear(animated);
    VZTableSequenceControllerHelper::viewDidDisappear(animated);
}

// ---- The bubble

void VZConversationCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    platform::View* content = contentView();
    // Both bubbles are created up front and each row hides one, so a reused cell can switch sides.
    // The sizes are those of a 320-point row: 320 - 42 - 28 - 7 = 243 wide, with the grey one
    // starting at 42 + 28 = 70.
    greenBubbleView = platform::View::viewWithFrame({7, 5, 243, 54});
    greyBubbleView = platform::View::viewWithFrame({70, 5, 243, 54});
    greenBubbleView->setBackgroundColor(platform::Color::colorWithRed(0.75f, 0.9f, 0.7f, 1.0f));
    greyBubbleView->setBackgroundColor(platform::Color::colorWithWhite(0.9f, 1.0f));
    arrowView = platform::View::viewWithFrame({0, 20, 8, 12});
    authorPictureView = VZImageView::imageViewWithFrame({14, 5, 42, 42});
    authorLabel = platform::Label::labelWithFrame({0, 8, 100, 16});
    dateLabel = platform::Label::labelWithFrame({0, 8, 120, 16});
    bodyLabel = platform::Label::labelWithFrame({0, 26, 227, 25});
    // Zero means no limit on lines, which the height measurement in onResourceChanged() relies on.
    bodyLabel->setNumberOfLines(0);
    // The name and date head the bubble in a smaller type than the message; the bubble grows with
    // its row, which grows with the message.
    authorLabel->setFont(platform::Font::boldSystemFontOfSize(12));
    dateLabel->setFont(platform::Font::systemFontOfSize(11));
    bodyLabel->setFont(platform::Font::systemFontOfSize(15));
    // Subviews added later draw on top, so the bubbles go in before the picture and the labels.
    for (platform::View* v :
         {greenBubbleView.get(), greyBubbleView.get(), arrowView.get(),
          static_cast<platform::View*>(authorPictureView.get()),
          static_cast<platform::View*>(authorLabel.get()), static_cast<platform::View*>(dateLabel.get()),
          static_cast<platform::View*>(bodyLabel.get())})
        content->addSubview(v);
}

void VZConversationCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto post = platform::ref_cast<VZForumPost>(resource);
    if (!post)
        return;
    author = post->author().get();
    // A cell not yet given a width is laid out as 320 points wide.
    const float width = frame().size.width > 0 ? frame().size.width : 320;
    const float picture = authorPictureView->frame().size.width;
    // A post without an author is treated as the other player's and gets the grey bubble.
    const bool mine = author && author->isLocalUser();
    greyBubbleView->setHidden(mine);
    greenBubbleView->setHidden(!mine);
    bubbleView = mine ? greenBubbleView.get() : greyBubbleView.get();
    platform::Rect bubble = bubbleView->frame();
    // At width 320 with a 42-point picture the bubble is 243 wide. The local user's spans 7 to 250
    // with the picture at 264; the other player's spans 70 to 313 with the picture at 14.
    bubble.size.width = width - picture - 28 - 7;
    bubble.origin.x = mine ? 7 : picture + 28;
    bubbleView->setFrame(bubble);
    platform::Rect arrow = arrowView->frame();
    // The arrow overlaps the bubble's edge slightly to leave no gap: its x is 7 + 243 - 1 = 249 on
    // the local user's side and 70 - 8 + 2 = 64 on the other.
    arrow.origin.x = mine ? bubble.origin.x + bubble.size.width - 1 : bubble.origin.x - arrow.size.width + 2;
    arrowView->setFrame(arrow);
    platform::Rect pic = authorPictureView->frame();
    pic.origin.x = mine ? width - picture - 14 : 14;
    authorPictureView->setFrame(pic);
    authorPictureView->useProfilePictureFromUser(author);
    authorLabel->setText((author ? author->name() : std::string()) + " | ");
    dateLabel->setText(post->date() ? normalFormatter().stringFromDate(*post->date()) : std::string());
    bodyLabel->setText(post->body());
    // The author label is as wide as its text, separator included, rounded up so it is not cut
    // short, but at most the bubble less 8 points on each side.
    platform::Rect a = authorLabel->frame();
    a.origin.x = bubble.origin.x + 8;
    a.size.width =
        std::min(std::ceil(platform::sizeWithFont(authorLabel->text(), *authorLabel->font()).width),
                 bubble.size.width - 16);
    authorLabel->setFrame(a);
    platform::Rect d = dateLabel->frame();
    d.origin.x = a.origin.x + a.size.width;
    // The date takes what the name leaves. In the grey bubble a 60-point name puts the date at 138
    // with 305 - 138 = 167 points; a name filling all 227 leaves 0, and the floor prevents a
    // negative width.
    d.size.width = std::max(bubble.origin.x + bubble.size.width - 8 - d.origin.x, 0.0f);
    dateLabel->setFrame(d);
    platform::Rect b = bodyLabel->frame();
    b.origin.x = bubble.origin.x + 8;
    b.size.width = bubble.size.width - 16;
    // The body is measured at its final width with unlimited height, so the width has to be set
    // first. Short messages still get 25 points.
    b.size.height =
        std::max(bodyLabel->sizeThatFits({b.size.width, std::numeric_limits<float>::max()}).height, 25.0f);
    bodyLabel->setFrame(b);
    platform::Rect cell = frame();
    // A body 40 high at y 26 makes the row 40 + 26 + 14 = 80, and the bubble below then becomes 80
    // - 2 * 5 = 70.
    cell.size.height = std::max(b.size.height + b.origin.y + 14, 64.0f);
    setFrame(cell);
    // The bubble keeps its margin above and below inside the row, however high the message makes it.
    bubble.size.height = cell.size.height - 2 * bubble.origin.y;
    bubbleView->setFrame(bubble);
}

void VZConversationCell::clickedAuthorProfileView()
{
    // The author comes from the last post shown; without one the tap does nothing.
    if (author)
        vz::pages::showProfileForUser(Ref<VZUser>(author));
}

// ---- The presence row

void VZOnlineStatusCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // The text keeps a 10-point margin on both sides at the row's width, whatever the list's width.
    label =
        platform::Label::labelWithFrame({10, 5, std::max(contentView()->bounds().size.width - 20, 0.0f), 20});
    label->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    contentView()->addSubview(label.get());
}

std::string VZOnlineStatusCell::statusText(const VZOnlineStatus& s)
{
    // For a user named Ann this gives "Ann is ONLINE" or "Ann is offline"; without a user the name
    // part is empty.
    return (s.user ? s.user->name() : std::string()) + " is " + (s.isOnline ? "ONLINE" : "offline");
}

void VZOnlineStatusCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    // The cell holds its own reference to the status, and the label changes only when the resource
    // is one.
    status = platform::ref_cast<VZOnlineStatus>(resource);
    if (status)
        label->setText(statusText(*status));
}
