/*
 * Runs the screens for sending a challenge to friends and for showing a challenge's result. The
 * challenge service opens them through the two functions registered at the end, which fill the
 * page's fields before presenting it, because the table, its header and the first requests read
 * them. The page keeps the chosen friends and sends; its header, either the send or the result
 * one, holds the message field and the buttons and calls back into the page. The result header can
 * also be presented alone, without a page. Closing and sending are reported to the game's
 * challenge delegate.
 */
#include "kit/pages/compete/VZSendChallengePages.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZCheckableCell.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "platform/foundation/Log.h"

#include <algorithm>

using platform::Ref;

namespace
{

// Calls one method of the game's delegate, and does nothing when there is no delegate, it is of
// another type, or it does not respond to the selector. Selector and method are passed separately,
// so a caller must name a matching pair.
void tellGame(VZChallengeCalls::Selector selector, void (VZChallengeCalls::*call)())
{
    auto delegate = vz::compete::challengeDelegate();
    if (auto* calls = dynamic_cast<VZChallengeCalls*>(delegate.get()); calls && calls->respondsTo(selector))
        (calls->*call)();
}

// A selectable user row of another area, ticked through the checkable row it is.
void setChecked(platform::TableViewCell& cell, bool checked)
{
    if (auto* checkable = dynamic_cast<vz::pages::VZCheckableCell*>(&cell))
        checkable->setChecked(checked);
}

Ref<platform::Label> textLabel(platform::View& parent, platform::Rect frame, float size)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    parent.addSubview(l.get());
    return l;
}

// The lower edge in the parent's coordinates: a button at y 120 with height 36 gives 156. Both
// resizeView methods size their header from it.
float bottomOf(const platform::View& v)
{
    return v.frame().origin.y + v.frame().size.height;
}

} // namespace

// ---------------------------------------------------------------- the send page

VZSendChallengeController::~VZSendChallengeController()
{
    if (m_stall)
        m_stall->invalidate();
}

Ref<VZService> VZSendChallengeController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZSendChallengeController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "SelectableUser");
}

std::optional<std::string> VZSendChallengeController::getTableHeaderControllerName()
{
    // isCompleted picks the header, so it has to be set before the table asks for one.
    // onTableHeaderCreated then recognises which of the two it got.
    return std::string(isCompleted ? "CompletedChallengeHeader" : "SendChallengeHeader");
}

void VZSendChallengeController::onTableHeaderCreated(platform::Object& header)
{
    if (auto* send = dynamic_cast<VZSendChallengeHeaderController*>(&header))
        send->sendChallengeController = this;
    if (auto* done = dynamic_cast<VZCompletedChallengeHeaderController*>(&header))
    {
        // The link to the page must come before setChallenge, which copies it into the button's
        // action and uses it to select the challenger.
        done->sendChallengeController = this;
        if (isCompleted && userChallenge)
            done->setChallenge(userChallenge);
    }
}

void VZSendChallengeController::onSectionsCreated(SectionList& sections)
{
    // The title is given only to a lone section on the send page. The result page, or a list with
    // several sections, keeps the titles it came with.
    if (!isCompleted && sections.size() == 1 && sections.front())
        sections.front()->title = "Friends To Challenge";
}

std::string VZSendChallengeController::getNoDataFoundMessage()
{
    return "You have no friends with " + vz::compete::applicationDisplayName() + ".";
}

Ref<platform::ViewController> VZSendChallengeController::getNoDataFoundViewController()
{
    return VZControllerLoader::load("FullscreenImportFriendsMessage", this);
}

void VZSendChallengeController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                       const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
    // Set once the first page has been requested, so a _refreshData after this point waits for the
    // timer instead of loading at once.
    stallNextRefresh = true;
}

void VZSendChallengeController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    std::optional<std::string> challenger;
    // The challenger's id goes with the request only on the result page, and only when the
    // challenger is someone else. A local player who made the challenge is left out, and
    // challenger stays empty.
    if (isCompleted && userChallenge && userChallenge->challenge())
        if (const auto& who = userChallenge->challenge()->challenger(); who && !who->isLocalUser())
            challenger = who->resourceId();
    VZChallengeService::getUsersToChallenge(challenger, page, onSuccess, onFailure);
}

void VZSendChallengeController::_refreshData()
{
    if (!stallNextRefresh)
    {
        _refreshDataNow();
        return;
    }
    showLoadingScreen();
    // A refresh during the wait starts the wait again, so several in a row end in one load instead
    // of one each.
    if (m_stall)
        m_stall->invalidate();
    // The timer's closure holds a reference, which keeps the page alive until the delayed refresh
    // has run.
    platform::Ref<VZSendChallengeController> self(this);
    m_stall = platform::Timer::scheduledTimer(kStallSeconds, false,
                                              [self](platform::Timer&)
                                              {
                                                  self->m_stall = nullptr;
                                                  self->_refreshDataNow();
                                              });
}

void VZSendChallengeController::_refreshDataNow()
{
    // The call names the base class on purpose: _refreshData is overridden here, and a plain call
    // would go back to the stall test.
    VZTableSequenceControllerHelper::_refreshData();
}

void VZSendChallengeController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                 const platform::IndexPath&)
{
    if (auto user = platform::ref_cast<VZUser>(resource))
        toggleSelectionOfUser(user);
}

void VZSendChallengeController::onCellResourceChanged(VZTableCellHelper& cell,
                                                      const Ref<platform::Object>& resource)
{
    // The selection lives in mSelectedUsers and not in the cells, so the tick is set again
    // whenever a cell is given another user.
    if (auto user = platform::ref_cast<VZUser>(resource))
        setChecked(cell, isSelected(*user));
}

bool VZSendChallengeController::isSelected(const VZUser& user) const
{
    // Compared by id, because the same player can be a different object after a reload or when
    // coming from a challenge record.
    return std::any_of(mSelectedUsers.begin(), mSelectedUsers.end(),
                       [&](const Ref<VZUser>& u) { return u->resourceId() == user.resourceId(); });
}

// Serves both a tap on a row and the result header, which passes the challenger. The user must be
// in the table: without a row for them nothing is selected.
void VZSendChallengeController::toggleSelectionOfUser(const Ref<VZUser>& user)
{
    if (!user)
        return;
    auto path = getFirstIndexPathForResource(*user);
    if (!path)
        return;
    // The object stored is the row's own, not the one passed in, which may be a separate copy from
    // a challenge record.
    auto shown = platform::ref_cast<VZUser>(getResourceAtIndexPath(*path));
    if (!shown)
        return;
    platform::TableView* table = tableView();
    // The cell can be null. The selection changes all the same, and onCellResourceChanged sets the
    // tick when a cell receives this user.
    platform::TableViewCell* cell = table ? table->cellForRowAtIndexPath(*path) : nullptr;
    if (!isSelected(*shown))
    {
        mSelectedUsers.push_back(shown);
        if (cell)
            setChecked(*cell, true);
    }
    else
    {
        std::erase_if(mSelectedUsers,
                      [&](const Ref<VZUser>& u) { return u->resourceId() == shown->resourceId(); });
        if (cell)
            setChecked(*cell, false);
    }
    // Removes the table's own highlight, leaving the tick as the sign of selection.
    if (table)
        table->deselectRowAtIndexPath(*path, true);
}

std::string VZSendChallengeController::getUserMessage(const platform::TextField* field)
{
    if (!field)
        return {};
    // An untouched field sends its placeholder, so on the send page the friend gets "Can you beat
    // my challenge?" when nothing was typed. Without a field the message is empty.
    return field->text().empty() ? field->placeholder() : field->text();
}

// Sends the challenge to the selected friends; back means that the player answers a received
// challenge with their own result. Both checks come before the loading screen goes up, so an early
// return leaves nothing to take down.
void VZSendChallengeController::submit(bool back)
{
    if (mSelectedUsers.empty())
    {
        vz::compete::showAlert("No Friends Selected", "You must select at least one friend to challenge.",
                               "OK");
        return;
    }
    if (!vz::compete::isGameServerReachable())
    {
        vz::compete::showAlert("No internet connection",
                               "You must have an internet connection to submit challenges.", "OK");
        return;
    }
    std::vector<std::string> ids;
    for (const auto& u : mSelectedUsers)
        ids.push_back(u->resourceId());
    // The message field belongs to whichever header the table has. With neither, field stays null
    // and getUserMessage returns an empty text.
    const platform::TextField* field = nullptr;
    if (auto* send = dynamic_cast<VZSendChallengeHeaderController*>(tableHeaderController()))
        field = send->userMessageTextField.get();
    else if (auto* done = dynamic_cast<VZCompletedChallengeHeaderController*>(tableHeaderController()))
        field = done->userMessageTextField.get();
    std::optional<std::string> responseTo;
    // Only an answer names the record it responds to. A challenge sent the ordinary way leaves
    // responseTo empty, even when userChallenge is set.
    if (back && userChallenge)
        responseTo = userChallenge->resourceId();
    showLoadingScreen();
    // The data follows the direction too: resultData for an answer, challengeData for a new
    // challenge. The remaining fields are the same for both.
    VZChallengeService::sendChallenge(
        challengeDefinitionId, challengeText, back ? resultData : challengeData, getUserMessage(field),
        hiddenText, ids, responseTo, VZDelegate(this, &VZSendChallengeController::challengeSubmittedSuccess),
        VZDelegate(this, &VZSendChallengeController::challengeSubmittedFailure));
}

void VZSendChallengeController::challengeSubmittedSuccess()
{
    hideLoadingScreen();
    // The game hears that the challenges were sent first, and then, through cancel, that the
    // screen closed.
    tellGame(VZChallengeCalls::Selector::userSentChallenges, &VZChallengeCalls::userSentChallenges);
    cancel();
}

void VZSendChallengeController::challengeSubmittedFailure()
{
    // The page stays open with its selection and message, so the player can press send again.
    vz::compete::showAlert("An error occurred", "Your challenge was not submitted. Please try again.", "OK");
    hideLoadingScreen();
}

// Also what the close button runs, so leaving by hand and leaving after a successful send end the
// same way.
void VZSendChallengeController::cancel()
{
    vz::compete::dismissDashboard();
    tellGame(VZChallengeCalls::Selector::sendChallengeScreenClosed,
             &VZChallengeCalls::sendChallengeScreenClosed);
}

void VZSendChallengeController::tryChallengeAgain()
{
    // Closes the dashboard before the game restarts the challenge. Unlike cancel, it sends no
    // notice that the screen closed.
    vz::compete::dismissDashboard();
    auto delegate = vz::compete::challengeDelegate();
    if (auto* calls = dynamic_cast<VZChallengeCalls*>(delegate.get()))
        calls->userRestartedChallenge();
}

// ---------------------------------------------------------------- the send header

void VZSendChallengeHeaderController::loadView()
{
    auto root = platform::make<platform::View>();
    (void)root->initWithFrame({0, 0, 320, 200});
    challengeIconImageView = platform::make<VZImageView>();
    (void)challengeIconImageView->initWithFrame({10, 10, 48, 48});
    root->addSubview(challengeIconImageView.get());
    titleLabel = textLabel(*root, {66, 10, 244, 20}, 15);
    descriptionContainer = platform::make<platform::View>();
    (void)descriptionContainer->initWithFrame({66, 32, 244, 40});
    root->addSubview(descriptionContainer.get());
    descriptionLabel = textLabel(*descriptionContainer, {0, 0, 244, 40}, 12);
    userMessageTextField = VZDefaultTextField::fieldWithFrame({10, 80, 300, 31});
    userMessageTextField->setPlaceholder("Can you beat my challenge?");
    root->addSubview(userMessageTextField.get());
    sendChallengeButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    sendChallengeButton->setFrame({10, 120, 300, 36});
    sendChallengeButton->setTitle("Send Challenge", platform::ControlStateNormal);
    sendChallengeButton->addTarget(
        this,
        [this](platform::Control&, platform::Event*)
        {
            // The link to the page is set by onTableHeaderCreated; without it a press does
            // nothing.
            if (sendChallengeController)
                sendChallengeController->submitChallenge();
        },
        platform::ControlEventTouchUpInside);
    root->addSubview(sendChallengeButton.get());
    tryAgainButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    tryAgainButton->setFrame({10, 164, 300, 36});
    tryAgainButton->setTitle("Create A Stronger Challenge", platform::ControlStateNormal);
    tryAgainButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { createStrongerChallenge(); },
        platform::ControlEventTouchUpInside);
    root->addSubview(tryAgainButton.get());
    // The header takes the page's width (resizeView): the texts, the field and the buttons with it.
    for (platform::View* v : {static_cast<platform::View*>(titleLabel.get()), descriptionContainer.get(),
                              static_cast<platform::View*>(descriptionLabel.get()),
                              static_cast<platform::View*>(userMessageTextField.get()),
                              static_cast<platform::View*>(sendChallengeButton.get()),
                              static_cast<platform::View*>(tryAgainButton.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    setView(root);
    // Until the type has arrived (and when it does not), the challenges' own icon.
    challengeIconImageView->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    // Stands until setChallenge puts in the definition's title. If the download fails, this text
    // remains behind the alert.
    titleLabel->setText("Loading...");
    descriptionLabel->setText("");
}

void VZSendChallengeHeaderController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // Keeps the header and its page alive while the definition request is under way, even if the
    // screen is closed meanwhile. Both are taken before the request goes out, and dropHolds gives
    // them up once it is answered.
    m_selfRetainer = Ref<platform::Object>(this);
    m_parentRetainer = Ref<platform::Object>(sendChallengeController);
    VZChallengeDefinitionService::getChallengeDefinitionWithId(
        sendChallengeController ? sendChallengeController->challengeDefinitionId : std::nullopt,
        VZDelegate(this, &VZSendChallengeHeaderController::onDefinitionLoaded),
        VZDelegate(this, &VZSendChallengeHeaderController::onDefinitionFailed));
    userMessageTextField->setCloseKeyboardOnReturn(true);
    // With no flexible edges the header keeps the frame that resizeView gives it; its subviews
    // still stretch with its width.
    view()->setAutoresizingMask(0);
    tryAgainButton->setHidden(!allowCreateStrongerChallenge());
}

void VZSendChallengeHeaderController::onDefinitionLoaded(Ref<VZPaginatedSeries> series)
{
    Ref<VZChallengeDefinition> definition;
    // The first object is taken as the definition. An empty series or an object of another type
    // shows the same alert as a failed request.
    if (series && !series->objects().empty())
        definition = platform::ref_cast<VZChallengeDefinition>(series->objects().front());
    if (definition)
        setChallenge(*definition);
    else
        onDefinitionFailed();
    dropHolds();
}

void VZSendChallengeHeaderController::onDefinitionFailed()
{
    vz::compete::showAlert("Error Occurred",
                           "VadoZidor failed downloading data. Please check your connection and try again.",
                           "OK");
    dropHolds();
}

// Moves both references into locals, so they are released when the method ends and not halfway
// through. Locals go in reverse order: the page is let go first, then this header.
void VZSendChallengeHeaderController::dropHolds()
{
    // Last: the page may be the only owner of this header.
    Ref<platform::Object> self = std::move(m_selfRetainer), parent = std::move(m_parentRetainer);
}

void VZSendChallengeHeaderController::setChallenge(const VZChallengeDefinition& definition)
{
    (void)view();
    finishedDownloadingChallenge = true;
    challengeIconImageView->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    challengeIconImageView->setImageUrl(definition.iconUrl());
    titleLabel->setText(definition.title());
    // Title and icon come from the downloaded definition, but the description is the text the game
    // passed for this particular challenge, kept on the page.
    descriptionLabel->setText(sendChallengeController ? sendChallengeController->challengeText
                                                      : std::string());
}

// Applies the same test as tellGame, so the button is shown only when a press would reach the
// game. resizeView asks it as well, to leave room for the button.
bool VZSendChallengeHeaderController::allowCreateStrongerChallenge()
{
    auto delegate = vz::compete::challengeDelegate();
    auto* calls = dynamic_cast<VZChallengeCalls*>(delegate.get());
    return calls && calls->respondsTo(VZChallengeCalls::Selector::userRestartedCreateChallenge);
}

void VZSendChallengeHeaderController::createStrongerChallenge()
{
    // The game is told while the dashboard is still up. cancel then closes it and reports the
    // closing, so the game may get two calls.
    tellGame(VZChallengeCalls::Selector::userRestartedCreateChallenge,
             &VZChallengeCalls::userRestartedCreateChallenge);
    cancel();
}

void VZSendChallengeHeaderController::cancel()
{
    vz::compete::dismissDashboard();
    tellGame(VZChallengeCalls::Selector::sendChallengeScreenClosed,
             &VZChallengeCalls::sendChallengeScreenClosed);
}

void VZSendChallengeHeaderController::resizeView(platform::View& pageView)
{
    (void)view();
    // The send button lies under the message field: the header ends below it (or below the
    // try-again button under it), or the list's first section would cover the button.
    const float bottom =
        allowCreateStrongerChallenge() ? bottomOf(*tryAgainButton) : bottomOf(*sendChallengeButton);
    // The width is the page's, and 20 is left under the last button. With the send button last the
    // height is 120 + 36 + 20 = 176; with the second button shown it is 164 + 36 + 20 = 220.
    view()->setFrame({0, 0, pageView.bounds().size.width, bottom + 20});
}

// ---------------------------------------------------------------- the result header

void VZCompletedChallengeHeaderController::loadView()
{
    auto root = platform::make<platform::View>();
    (void)root->initWithFrame({0, 0, 320, 260});
    challengeDescriptionContainer = platform::make<VZChallengeDetailFrame>();
    (void)challengeDescriptionContainer->initWithFrame({0, 0, 320, 155});
    root->addSubview(challengeDescriptionContainer.get());
    personalMessageLabel = textLabel(*root, {10, 160, 300, 18}, 12);
    personalMessageLabel->setText("Add a personal message:");
    userMessageTextField = VZDefaultTextField::fieldWithFrame({10, 180, 300, 31});
    root->addSubview(userMessageTextField.get());
    actionButton = VZDefaultButton::greenButton({10, 218, 300, 36});
    // The target stays the same for the header's whole life. What a press does is decided later,
    // when setChallenge fills in action.
    actionButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { onActionButtonPressed(); },
        platform::ControlEventTouchUpInside);
    root->addSubview(actionButton.get());
    setView(root);
}

// Chooses the button's title and action from the record. A definition that allows several attempts
// gives "Send Result As Challenge" for a result of 1 and "Try Again" for any other; a definition
// that does not, or a missing one, gives "OK".
void VZCompletedChallengeHeaderController::setChallenge(const Ref<VZChallengeToUser>& record)
{
    if (!record)
        return;
    (void)view();
    challengeDescriptionContainer->setChallengeToUser(*record);
    const auto& challenge = record->challenge();
    const bool multi =
        challenge && challenge->challengeDefinition() && challenge->challengeDefinition()->multiAttempt();
    if (multi && record->result() == 1)
    {
        actionButton->setTitleForAllStates("Send Result As Challenge");
        // The pointer is copied into the closure here, so a page linked after this call would not
        // be used by the button.
        VZSendChallengeController* page = sendChallengeController;
        action = [page]
        {
            if (page)
                page->submitChallengeBack();
        };
        // Preselects the player to answer. This is a toggle, so it counts on the challenger not
        // being selected yet; a null challenger or one not in the list changes nothing.
        if (page && challenge)
            page->toggleSelectionOfUser(challenge->challenger());
        userMessageTextField->setCloseKeyboardOnReturn(true);
        userMessageTextField->setManageScrollViewOnFocus(true);
        // The early return keeps the message label and field visible, since this is the one case
        // in which a message is sent.
        return;
    }
    if (multi)
    {
        actionButton->setTitleForAllStates("Try Again");
        action = [this] { tryAgainPressed(); };
    }
    else
    {
        actionButton->setTitleForAllStates("OK");
        action = [this] { cancel(); };
    }
    // Nothing is sent in the other two cases, so the message parts go and the button moves up into
    // the space they leave.
    personalMessageLabel->setHidden(true);
    userMessageTextField->setHidden(true);
    platform::Rect f = actionButton->frame();
    const platform::Rect bubble = challengeDescriptionContainer->speechBubble->frame();
    // The bubble's frame counts from its container, so the container's own y is added, and 20 is
    // left between. A bubble at y 60 with height 80 in a container at 0 puts the button at 160.
    f.origin.y = challengeDescriptionContainer->frame().origin.y + bubble.origin.y + bubble.size.height + 20;
    actionButton->setFrame(f);
}

void VZCompletedChallengeHeaderController::onActionButtonPressed()
{
    // Calling an empty std::function throws, and action is empty until setChallenge has been given
    // a record.
    if (action)
        action();
}

void VZCompletedChallengeHeaderController::tryAgainPressed()
{
    if (auto delegate = vz::compete::challengeDelegate())
        if (auto* calls = dynamic_cast<VZChallengeCalls*>(delegate.get()))
            calls->userRestartedChallenge();
    cancel();
}

void VZCompletedChallengeHeaderController::cancel()
{
    vz::compete::dismissDashboard();
    // A different notice from the send page's, so the game can tell which of the two screens was
    // closed.
    tellGame(VZChallengeCalls::Selector::completedChallengeScreenClosed,
             &VZChallengeCalls::completedChallengeScreenClosed);
}

void VZCompletedChallengeHeaderController::resizeView(platform::View& pageView)
{
    (void)view();
    // Measured from the button, so the height follows when setChallenge has moved it. At its first
    // place it is 218 + 36 + 10 = 264. Call this after setChallenge for the right height.
    view()->setFrame({0, 0, pageView.bounds().size.width, bottomOf(*actionButton) + 10});
}

namespace
{

// Over the game, in a framed navigation controller, with a close button that cancels the screen.
template <class Screen> void presentModally(const Ref<Screen>& screen)
{
    // The closure goes into a button attached to this same screen, so it takes a plain pointer; a
    // reference there could keep the screen alive through its own button. Any Screen used here
    // must have a cancel method.
    Screen* raw = screen.get();
    VZNavigationController::addCloseButtonToViewController(raw, [raw](platform::BarButtonItem&)
                                                           { raw->cancel(); });
    VZDashboard::presentRootControllerWithModal(Ref<platform::ViewController>(
        VZFramedNavigationController::controllerWithRootViewController(screen)));
}

Ref<VZSendChallengeController> loadSendPage()
{
    auto page =
        platform::ref_cast<VZSendChallengeController>(VZControllerLoader::load("SendChallenge", nullptr));
    // Null covers both a screen that did not load and one of another class. The log line is the
    // only sign of it, because the openers just return.
    if (!page)
        platform::log("VadoZidor: the screen \"SendChallenge\" does not load");
    return page;
}

void openSendChallenge(const std::string& definitionId, const std::string& challengeText,
                       const std::optional<platform::Data>& challengeData)
{
    auto page = loadSendPage();
    if (!page)
        return;
    page->challengeDefinitionId = definitionId;
    page->challengeText = challengeText;
    page->challengeData = challengeData;
    // Selects the send header. The fields have to be complete before presentModally, as the
    // header's viewDidLoad requests the definition by the id set here.
    page->isCompleted = false;
    page->setTitle("Challenge Friends");
    presentModally(page);
}

// Opens the result in one of two forms: with sendOn, the whole page with its list of friends,
// otherwise the result header alone. With sendOn the record must not be null, because its
// challenge is read straight away.
void openChallengeResult(const Ref<VZChallengeToUser>& record,
                         const std::optional<platform::Data>& resultData,
                         const std::string& reChallengeDescription, bool sendOn)
{
    if (sendOn)
    {
        auto page = loadSendPage();
        if (!page)
            return;
        const auto& challenge = record->challenge();
        // Without a challenge or definition the id stays as the page had it, and the rest of the
        // page is still filled and shown.
        if (challenge && challenge->challengeDefinition())
            page->challengeDefinitionId = challenge->challengeDefinition()->resourceId();
        page->challengeText = reChallengeDescription;
        page->resultData = resultData;
        page->userChallenge = record;
        // A record that is not completed gets the ordinary send header, and its challenger is not
        // passed when the friends are requested.
        page->isCompleted = record->isCompleted();
        page->setTitle("Challenge Result");
        presentModally(page);
        return;
    }
    auto header = platform::ref_cast<VZCompletedChallengeHeaderController>(
        VZControllerLoader::load("CompletedChallengeHeader", nullptr));
    if (!header)
    {
        platform::log("VadoZidor: the screen \"CompletedChallengeHeader\" does not load");
        return;
    }
    // There is no list of friends behind the header in this form, so it has no page to submit
    // through.
    header->sendChallengeController = nullptr;
    // Builds the view and settles the button's title, action and place before the header is shown.
    header->setChallenge(record);
    presentModally(header);
}

} // namespace

namespace vz::compete
{

void registerSendChallengePages()
{
    auto& r = vz::ClassRegistry::shared();
    r.define<VZSendChallengeController>("VZSendChallengeController");
    r.define<VZSendChallengeHeaderController>("VZSendChallengeHeaderController");
    r.define<VZCompletedChallengeHeaderController>("VZCompletedChallengeHeaderController");
    // The order matters: the first function opens the send page, the second the result. The
    // classes are registered first, so they are known by name before the service can open either
    // screen.
    VZChallengeService::setScreens({openSendChallenge, openChallengeResult});
}

} // namespace vz::compete
