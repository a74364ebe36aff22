/*
 * Shows a game's challenges as a list page, a detail page with a header, and the table cells for
 * both. The list page's listType picks the request, the titles and the row type: 0 is pending, 2
 * is statistics per challenge type, and 1 is the history of one type, opened from a row of 2. A
 * tapped challenge opens the detail page, which takes one record as userChallenge, from its reply,
 * and hands it to the header. The header's start button calls back into the detail page, where a
 * one-attempt warning and a data download may both have to end before the game's delegate is told
 * to launch. The cells find their subviews by tag or by field and are refilled whenever their
 * resource changes.
 */
#include "kit/pages/compete/VZChallengePages.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZChallengeService.h"
#include "kit/ui/VZSegmentedView.h"
#include "kit/ui/VZViewHelper.h"

#include <cmath>

using platform::Ref;

namespace
{

// Adds the label to the parent and also returns it, so a caller can either keep the reference or
// find the label later by its tag. Callers that pass tag 0 keep it in a field instead.
Ref<platform::Label> taggedLabel(platform::View& parent, int tag, platform::Rect frame, float size)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setTag(tag);
    l->setFont(platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    parent.addSubview(l.get());
    return l;
}

// V must be default-constructible through platform::make and be a view with initWithFrame(). The
// result of initWithFrame() is ignored, so the view is added to the parent in any case.
template <class V> Ref<V> taggedView(platform::View& parent, int tag, platform::Rect frame)
{
    auto v = platform::make<V>();
    (void)v->initWithFrame(frame);
    v->setTag(tag);
    parent.addSubview(v.get());
    return v;
}

// Answers null both when no view has the tag and when the view found is not a V, which is why the
// cells test each result before use. The pointer is not owning; the view hierarchy keeps the view.
template <class V> V* byTag(platform::View* parent, int tag)
{
    return dynamic_cast<V*>(VZViewHelper::findViewByTag(parent, tag));
}

// False when there is no running game id at all, so such a state never makes a challenge startable
// and never lowers the unviewed count.
bool isRunningGame(const std::string& clientApplicationId)
{
    auto running = vz::compete::clientApplicationId();
    return running && *running == clientApplicationId;
}

// The pointer borrows from the delegate reference, so the caller has to hold that reference for as
// long as it uses the result. Null when the delegate is null or does not implement
// VZChallengeCalls.
VZChallengeCalls* challengeCalls(const Ref<VZChallengeDelegate>& delegate)
{
    return dynamic_cast<VZChallengeCalls*>(delegate.get());
}

} // namespace

namespace vz::compete
{
// Turns a result recorded from the recipient's side into the challenger's: 1 and 2 change places
// and any other value stays as it is. So 1 becomes 2, 2 becomes 1, and 0 or 3 come back unchanged;
// applying it twice gives the original.
std::int32_t resultSeenByChallenger(std::int32_t result)
{
    return result == 1 ? 2 : result == 2 ? 1 : result;
}
} // namespace vz::compete

// ---------------------------------------------------------------- the list

Ref<VZService> VZChallengeListController::getService()
{
    return VZChallengeService::sharedInstance();
}

// The resource's class decides the cell, so one page can show three kinds of rows. The detail page
// maps VZChallengeToUser to a cell of its own, "ChallengeDetail".
void VZChallengeListController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZChallengeToUser::resourceClassRecord(), "ChallengeToUser");
    map.addResource(VZChallenge::resourceClassRecord(), "ChallengeSent");
    map.addResource(VZChallengeDefinitionStats::resourceClassRecord(), "ChallengeDefinitionStats");
}

// The history of a single type (1) has no tabs: it is pushed on top of the tabbed page, and
// switching tabs there would change its listType and lose the chosen type.
std::optional<std::string> VZChallengeListController::getTableHeaderControllerName()
{
    if (listType == 1)
        return std::nullopt;
    return std::string("TabbedPageHeader");
}

// The tab callbacks hold a plain pointer to this page, so the page has to outlive its header.
void VZChallengeListController::onTableHeaderCreated(platform::Object& header)
{
    if (auto* tabs = dynamic_cast<VZTabbedPageHeaderController*>(&header))
    {
        tabs->addTab("Pending", [this] { onPendingSelected(); });
        tabs->addTab("History", [this] { onHistorySelected(); });
    }
}

// listType is set before the reload because the request, the section title and the empty message
// all read it.
void VZChallengeListController::onPendingSelected()
{
    listType = 0;
    reloadDataFromServer();
}

// The History tab shows statistics per challenge type (2), not single challenges; those appear at
// 1, once a type's row is tapped.
void VZChallengeListController::onHistorySelected()
{
    listType = 2;
    reloadDataFromServer();
}

// Only the statistics list uses its own header view, whose label with tag 1 takes the section's
// title. The other lists fall back to the base class. An index past the sections, or no sections
// yet, gives an empty reference.
Ref<platform::View> VZChallengeListController::createPlainTableSectionHeader(std::size_t section)
{
    if (listType != 2)
        return VZTableSequenceControllerHelper::createPlainTableSectionHeader(section);
    if (!m_sections || section >= m_sections->size())
        return {};
    auto view = VZControllerLoader::loadView("ChallengeListSectionHeaderView", this);
    if (auto* label = view ? byTag<platform::Label>(view.get(), 1) : nullptr)
        label->setText((*m_sections)[section]->title);
    return view;
}

// Titles the section only when there is exactly one; a reply with several sections keeps the
// titles it came with. kTitles is indexed by listType, so its order must follow 0, 1, 2, and the
// range test keeps another value from reading past it.
void VZChallengeListController::onSectionsCreated(SectionList& sections)
{
    if (sections.size() != 1 || !sections.front())
        return;
    static const char* const kTitles[] = {"Pending Challenges", "Challenge History", "Challenge Types"};
    if (listType >= 0 && listType <= 2)
        sections.front()->title = kTitles[listType];
}

VZUser* VZChallengeListController::getComparisonUser() const
{
    return vz::compete::pageComparisonUser(*this);
}

// An index action without a page asks for page 1, as page numbers start at 1 here.
void VZChallengeListController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                       const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

// Each listType has its own service call, and all of them carry the page, the game and the
// compared user's id. Any other listType sends nothing and calls neither delegate.
void VZChallengeListController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                      const VZDelegate& onFailure)
{
    const auto compared = vz::compete::idOf(getComparisonUser());
    switch (listType)
    {
    case 0:
        VZChallengeService::getPendingChallengesForLocalUserAndApplication(clientApplicationId, page,
                                                                           compared, onSuccess, onFailure);
        break;
    case 1:
        VZChallengeService::getChallengeHistoryForType(
            challengeDefinitionStats ? challengeDefinitionStats->resourceId() : std::string(),
            clientApplicationId, page, compared, onSuccess, onFailure);
        break;
    case 2:
        VZChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(page, clientApplicationId,
                                                                              compared, onSuccess, onFailure);
        break;
    default:
        break;
    }
}

// The comparison user is looked at first, so the texts naming both players win over those about
// the game. Without one, a page for a game other than the running one says "this game", since the
// display name at hand is used only for the running game.
std::string VZChallengeListController::getNoDataFoundMessage()
{
    const std::string game = vz::compete::applicationDisplayName();
    if (VZUser* compared = getComparisonUser())
    {
        if (listType == 0)
            return "There are no pending challenges between you and " + compared->name() + ".";
        if (listType == 1)
            return "There have not been any challenges between you and " + compared->name() + ".";
        return "There are no available challenge types for " + game + " at this moment.";
    }
    if (clientApplicationId && vz::compete::clientApplicationId() != clientApplicationId)
        return listType == 0 ? "You have no pending challenges for this game."
                             : "You have not sent or received any challenges of this type.";
    return "You don't have any pending challenges for " + game + ".";
}

// A row of the statistics list opens this same page class again as the history of that type; any
// other accepted row opens the detail. A resource of an unexpected class, or a page that does not
// load as the expected class, leaves the tap without effect.
void VZChallengeListController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                 const platform::IndexPath&)
{
    if (listType == 2)
    {
        auto stats = platform::ref_cast<VZChallengeDefinitionStats>(resource);
        if (!stats)
            return;
        auto page =
            platform::ref_cast<VZChallengeListController>(VZControllerLoader::load("ChallengeList", nullptr));
        if (!page)
            return;
        // All fields are filled in before the push, because the new page's request and header
        // choice read them. With listType still unset the page would ask for a different list.
        page->clientApplicationId = clientApplicationId;
        page->listType = 1;
        page->challengeDefinitionStats = stats;
        vz::compete::pushPage(*this, page);
        return;
    }
    // A row holds either one recipient's record or a challenge as sent. The second kind opens only
    // from the history of a type, so elsewhere a bare VZChallenge is ignored.
    auto record = platform::ref_cast<VZChallengeToUser>(resource);
    auto sent = platform::ref_cast<VZChallenge>(resource);
    if (!record && !(listType == 1 && sent))
        return;
    auto page =
        platform::ref_cast<VZChallengeDetailController>(VZControllerLoader::load("ChallengeDetail", nullptr));
    if (!page)
        return;
    page->clientApplicationId = clientApplicationId;
    page->list = listType;
    if (record)
    {
        // The detail page asks by the challenge's id, not by the record's own, because it lists
        // everyone who received that challenge.
        page->challengeId = record->challenge() ? record->challenge()->resourceId() : std::string();
        page->challengeCompleted = listType == 1 && record->isCompleted();
    }
    else
    {
        // A sent challenge is not one recipient's record and has no completed state to pass on, so
        // the flag is false here, whatever the single recipients have done.
        page->challengeId = sent->resourceId();
        page->challengeCompleted = false;
    }
    vz::compete::pushPage(*this, page);
}

// ---------------------------------------------------------------- the detail

Ref<VZService> VZChallengeDetailController::getService()
{
    return VZChallengeService::sharedInstance();
}

void VZChallengeDetailController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZChallengeToUser::resourceClassRecord(), "ChallengeDetail");
}

void VZChallengeDetailController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle("Challenge");
}

void VZChallengeDetailController::onSectionsCreated(SectionList& sections)
{
    if (sections.size() == 1 && sections.front())
        sections.front()->title = "People Who Received This Challenge";
}

std::string VZChallengeDetailController::getNoDataFoundMessage()
{
    return "You have not received any challenges yet. You can send challenges to your friends from within " +
           vz::compete::applicationDisplayName() + ".";
}

void VZChallengeDetailController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

// Pages through the recipients of challengeId, so the opener must have set challengeId and
// clientApplicationId before the first load.
void VZChallengeDetailController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    VZChallengeService::getUsersWhoReceivedChallengeWithId(challengeId, clientApplicationId, page, onSuccess,
                                                           onFailure);
}

// Chooses the record that the header shows and the start button acts on. A record in the reply's
// metadata comes first, and the first listed recipient stands in for it otherwise. When neither is
// found, userChallenge keeps its earlier value.
void VZChallengeDetailController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    auto own = getMetaDataOfType<VZChallengeToUser>();
    if (!own.empty())
        userChallenge = own.front();
    else if (series && !series->objects().empty())
    {
        // The first listed recipient (the reply may come in sections).
        Ref<platform::Object> first = series->objects().front();
        // The first object may be a section whose page holds the records, so it is opened one
        // level. If that page is empty, first remains the section, the cast below fails and
        // userChallenge is left alone.
        if (auto section = platform::ref_cast<VZTableSectionDescription>(first);
            section && section->page && !section->page->objects().empty())
            first = section->page->objects().front();
        if (auto record = platform::ref_cast<VZChallengeToUser>(first))
            userChallenge = record;
    }
    // On the first reply the header may not exist yet; then nothing happens here and
    // onTableHeaderCreated() passes the record on. Later replies refresh the header through this
    // branch.
    if (auto* header = dynamic_cast<VZChallengeDetailHeaderController*>(tableHeaderController());
        header && userChallenge)
        header->setChallengeToUser(*userChallenge);
}

// The header comes after the first reply (the list's own data arrives first): it is told of this
// page, for its start button, and shows the record already at hand.
void VZChallengeDetailController::onTableHeaderCreated(platform::Object& object)
{
    auto* header = dynamic_cast<VZChallengeDetailHeaderController*>(&object);
    if (!header)
        return;
    // A plain back pointer, read by the start button and by the header's viewDidLoad(). The page
    // must therefore outlive the header's use of it.
    header->challengeDetailController = this;
    if (userChallenge)
        header->setChallengeToUser(*userChallenge);
}

void VZChallengeDetailController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                   const platform::IndexPath&)
{
    if (auto record = platform::ref_cast<VZChallengeToUser>(resource))
        vz::pages::showProfileForUser(record->recipient());
}

// Starts a challenge once up to two waits are over: the player closing the one-attempt warning,
// and the download of the challenge's data. Both may run at once, and whichever ends last calls
// startChallenge(). With neither needed, the start is immediate. The loading screen shown here is
// taken down by startChallenge() or by the failed download.
void VZChallengeDetailController::acceptChallenge()
{
    if (!userChallenge || !userChallenge->challenge())
        return;
    const auto& challenge = userChallenge->challenge();
    showLoadingScreen();
    // A challenge without a definition counts as single-attempt, so the player is warned rather
    // than left unaware.
    if (!challenge->challengeDefinition() || !challenge->challengeDefinition()->multiAttempt())
    {
        // An earlier warning loses its delegate before it is replaced, so that its dismissal
        // cannot come back to this page. oneShotAlertView being set is also the sign that the
        // player has not yet answered.
        if (oneShotAlertView)
            oneShotAlertView->setDelegate(nullptr);
        oneShotAlertView = platform::AlertView::alertWithTitle(
            "One Shot Challenge", "You only have one attempt to beat this challenge!", this, "OK", {});
        oneShotAlertView->show();
    }
    if (challenge->usesChallengeData())
    {
        // Set before the download begins: if a callback came back at once, setting the flag
        // afterwards would leave it true and the warning's dismissal would wait for data that had
        // already arrived.
        m_waitingForData = true;
        challengeData.reset();
        VZChallengeService::downloadChallengeData(
            challenge->challengeDataUrl(),
            VZDelegate(this, &VZChallengeDetailController::_challengeDataDownloaded),
            VZDelegate(this, &VZChallengeDetailController::_challengeDataDownloadFailed));
    }
    else if (!oneShotAlertView)
        startChallenge();
}

// Ends the download wait. If the warning is still up, the data is only stored and
// willDismissWithButtonIndex() starts the challenge later; if it is gone or was never shown, the
// start happens here.
void VZChallengeDetailController::_challengeDataDownloaded(Ref<platform::Object> data)
{
    auto value = platform::ref_cast<vz::ValueObject>(data);
    // The reply must be a ValueObject holding data, of at most kMaxUntrustedDataLength. Data of
    // exactly that length is accepted and one more is refused.
    if (!value || !value->value().isData() ||
        value->value().data().length() > vz::compete::kMaxUntrustedDataLength)
    {
        // Another player's data the game cannot take fails as a download would.
        _challengeDataDownloadFailed();
        return;
    }
    m_waitingForData = false;
    challengeData = value->value().data();
    if (!oneShotAlertView)
        startChallenge();
}

void VZChallengeDetailController::_challengeDataDownloadFailed()
{
    m_waitingForData = false;
    challengeData.reset();
    if (oneShotAlertView)
    {
        // Nothing is left to start once the warning goes.
        oneShotAlertView->setDelegate(nullptr);
        // The delegate has to be off by now: a cancel that reached willDismissWithButtonIndex()
        // would find m_waitingForData already false and start the challenge without its data.
        oneShotAlertView->cancelBySystem();
        oneShotAlertView = nullptr;
    }
    hideLoadingScreen();
    vz::compete::showAlert("Error downloading data", "Please try again.", "OK");
}

// Only the current warning counts, so the dismissal of any other alert is ignored. The button
// index does not matter, since the warning has just "OK".
void VZChallengeDetailController::willDismissWithButtonIndex(platform::AlertBase& alert, int)
{
    if (&alert != oneShotAlertView.get())
        return;
    oneShotAlertView->setDelegate(nullptr);
    // Cleared whether or not the data is here, because _challengeDataDownloaded() takes an empty
    // reference as the player's answer and then starts the challenge itself.
    oneShotAlertView = nullptr;
    if (!m_waitingForData)
        startChallenge();
}

// The single place where the game is told to launch. A delegate that is absent or does not respond
// to the selector leaves the dashboard open, and the data is dropped either way, so a further
// start has to fetch it again.
void VZChallengeDetailController::startChallenge()
{
    hideLoadingScreen();
    // This reference keeps the delegate alive while the borrowed calls pointer is in use.
    auto delegate = vz::compete::challengeDelegate();
    if (auto* calls = challengeCalls(delegate);
        calls && userChallenge && calls->respondsTo(VZChallengeCalls::Selector::userLaunchedChallenge))
    {
        // The dashboard is dismissed before the game is called, so the game gets the launch with
        // the dashboard already told to go.
        vz::compete::dismissDashboard();
        calls->userLaunchedChallenge(*userChallenge, challengeData);
    }
    challengeData.reset();
}

// ---------------------------------------------------------------- the header and its block

bool VZChallengeDetailFrame::initWithFrame(platform::Rect frame)
{
    if (!platform::View::initWithFrame(frame))
        return false;
    // The texts and the bubble are laid out from the width so that a right margin remains: the
    // title starts at 66 and is w - 76 wide, ending at w - 10. At w = 320 that is 244 wide, ending
    // at 310. The challenger's texts end at w - 20, ten points inside the bubble's edge.
    const float w = frame.size.width;
    challengeIconPictureView = taggedView<VZImageView>(*this, 0, {10, 10, 48, 48});
    titleLabel = taggedLabel(*this, 0, {66, 10, w - 76, 20}, 15);
    descriptionLabel = taggedLabel(*this, 0, {66, 32, w - 76, 32}, 12);
    resultIcon = taggedView<platform::ImageView>(*this, 0, {10, 70, 24, 24});
    resultLabel = taggedLabel(*this, 0, {40, 72, w - 50, 20}, 13);
    speechBubble = taggedView<platform::ImageView>(*this, 0, {60, 100, w - 70, 50});
    speechBubbleArrow = taggedView<platform::ImageView>(*this, 0, {50, 115, 10, 16});
    frameArrow = taggedView<platform::ImageView>(*this, 0, {w - 30, 0, 16, 10});
    challengerProfilePictureView = taggedView<VZImageView>(*this, 0, {10, 102, 36, 36});
    challengerNameLabel = taggedLabel(*this, 0, {70, 104, w - 90, 18}, 13);
    challengerUserMessageLabel = taggedLabel(*this, 0, {70, 124, w - 90, 22}, 12);
    // The block takes its page's width: the texts and the bubble grow with it, the corner arrow
    // keeps to the right.
    for (platform::View* v :
         {static_cast<platform::View*>(titleLabel.get()),
          static_cast<platform::View*>(descriptionLabel.get()),
          static_cast<platform::View*>(resultLabel.get()), static_cast<platform::View*>(speechBubble.get()),
          static_cast<platform::View*>(challengerNameLabel.get()),
          static_cast<platform::View*>(challengerUserMessageLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    frameArrow->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    // The challenger's words stand in a light bubble, so that they read on the dark backdrop; the
    // bundle has no art for the bubble's and the corner's arrows, which stay hidden.
    if (auto bubble = VZImageLoader::loadImage("VZTextViewFrame.png"))
        speechBubble->setImage(bubble->stretchableImageWithLeftCapWidth(7, 7));
    speechBubbleArrow->setHidden(true);
    frameArrow->setHidden(true);
    // Until a record comes: the challenges' icon, an unknown challenger's picture, no result.
    challengeIconPictureView->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    challengerProfilePictureView->useProfilePictureFromUser(nullptr);
    resultIcon->setHidden(true);
    resultLabel->setHidden(true);
    // Called by hand because the block is built in code. It has to come after all subviews are
    // made, since it uses the arrow and the labels without testing them.
    awakeFromNib();
    return true;
}

void VZChallengeDetailFrame::awakeFromNib()
{
    // The matrix negates both axes, which turns the arrow by 180 degrees about its centre.
    speechBubbleArrow->setTransform({-1, 0, 0, -1, 0, 0});
    // A record that has already been shown keeps its texts; without this test a later call would
    // blank them.
    if (hasChallengeToUserBeenSet)
        return;
    for (const auto& l : {descriptionLabel, resultLabel, titleLabel, challengerUserMessageLabel})
        l->setText("");
    challengerNameLabel->setText("From ");
}

// Fills the block from the record, whose challenge, definition and challenger may each be missing.
// Missing texts become empty, except the title, which changes only when there is a definition.
void VZChallengeDetailFrame::setChallengeToUser(const VZChallengeToUser& record)
{
    hasChallengeToUserBeenSet = true;
    const auto& challenge = record.challenge();
    const auto definition = challenge ? challenge->challengeDefinition() : nullptr;
    challengeIconPictureView->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    if (definition)
    {
        challengeIconPictureView->setImageUrl(definition->iconUrl());
        titleLabel->setText(definition->title());
    }
    descriptionLabel->setText(challenge ? challenge->challengeDescription() : std::string());
    resultLabel->setText(record.formattedResultDescription());
    resultLabel->setHidden(false);
    // The icon name is optional: a result with no icon shows its description alone. The result is
    // shown as recorded for the recipient, without resultSeenByChallenger().
    const auto icon = VZChallengeToUser::getChallengeResultIconName(record.result());
    resultIcon->setImage(icon ? VZImageLoader::loadImage(*icon) : nullptr);
    // A result without an icon of its own leaves no empty square beside its text.
    resultIcon->setHidden(!icon);
    const auto challenger = challenge ? challenge->challenger() : nullptr;
    challengerNameLabel->setText(challenger ? challenger->name() : std::string());
    challengerUserMessageLabel->setText(challenge ? challenge->userMessage() : std::string());
    challengerProfilePictureView->useProfilePictureFromUser(challenger.get());
}

// Builds the view in code at a width of 320; the flexible widths let the block and the button
// follow the page. The button starts hidden and appears only when setChallengeToUser() finds the
// record startable.
void VZChallengeDetailHeaderController::loadView()
{
    auto root = platform::make<platform::View>();
    (void)root->initWithFrame({0, 0, 320, 220});
    challengeDescriptionContainer = platform::make<VZChallengeDetailFrame>();
    (void)challengeDescriptionContainer->initWithFrame({0, 0, 320, 155});
    challengeDescriptionContainer->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    root->addSubview(challengeDescriptionContainer.get());
    startChallengeButton = platform::Button::buttonWithType(platform::ButtonType::RoundedRect);
    startChallengeButton->setFrame({20, 165, 280, 40});
    startChallengeButton->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    startChallengeButton->setTitle("Start Challenge", platform::ControlStateNormal);
    // The back pointer is read at the time of the tap, not when the button is made, so
    // challengeDetailController may be set after the view is loaded. Until then a tap does
    // nothing.
    startChallengeButton->addTarget(
        this,
        [this](platform::Control&, platform::Event*)
        {
            if (challengeDetailController)
                challengeDetailController->acceptChallenge();
        },
        platform::ControlEventTouchUpInside);
    startChallengeButton->setHidden(true);
    root->addSubview(startChallengeButton.get());
    setView(root);
}

// Covers the case where the page was set before the view was loaded and already has a record.
void VZChallengeDetailHeaderController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (challengeDetailController && challengeDetailController->userChallenge)
        setChallengeToUser(*challengeDetailController->userChallenge);
}

void VZChallengeDetailHeaderController::setChallengeToUser(const VZChallengeToUser& record)
{
    (void)view();
    // The view is asked for first because loadView() creates the block and the button; both would
    // be null before it.
    challengeDescriptionContainer->setChallengeToUser(record);
    const auto& challenge = record.challenge();
    const auto definition = challenge ? challenge->challengeDefinition() : nullptr;
    // A challenge can be started only by its recipient, on their own device, while it is not
    // completed, and only inside the game it belongs to. If any of the recipient, the definition
    // or the running game's id is missing, the button stays hidden.
    const bool startable = record.recipient() && record.recipient()->isLocalUser() && !record.isCompleted() &&
                           definition && isRunningGame(definition->clientApplicationId());
    startChallengeButton->setHidden(!startable);
    const platform::Rect bottom =
        startable ? startChallengeButton->frame() : challengeDescriptionContainer->frame();
    platform::Rect f = view()->frame();
    // The view ends 20 points under its lowest visible part. With the button that is 165 + 40 + 20
    // = 225; without it, the block's 0 + 155 + 20 = 175.
    f.size.height = bottom.origin.y + bottom.size.height + 20;
    view()->setFrame(f);
    view()->setNeedsLayout();
}

// Fits the header to the page's width. With the button hidden it measures from the speech bubble,
// not from the whole block as setChallengeToUser() does: 100 + 50 + 20 = 170 instead of 175.
void VZChallengeDetailHeaderController::resizeView(platform::View& pageView)
{
    (void)view();
    platform::Rect bottom = startChallengeButton->isHidden()
                                ? challengeDescriptionContainer->speechBubble->frame()
                                : startChallengeButton->frame();
    // The bubble's frame is relative to the block, while the button's is relative to the root
    // view, so only the bubble needs the block's own offset added.
    if (startChallengeButton->isHidden())
        bottom.origin.y += challengeDescriptionContainer->frame().origin.y;
    view()->setFrame({0, 0, pageView.bounds().size.width, bottom.origin.y + bottom.size.height + 20});
    view()->layoutIfNeeded();
}

// ---------------------------------------------------------------- cells

void VZChallengeToUserCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, 60});
    platform::View& c = *contentView();
    taggedView<platform::ImageView>(c, 1, {4, 4, 14, 14});
    taggedLabel(c, 2, {62, 4, 200, 18}, 14);
    taggedLabel(c, 3, {62, 22, 200, 16}, 12);
    taggedLabel(c, 8, {62, 40, 200, 16}, 12);
    taggedView<VZImageView>(c, 4, {8, 8, 44, 44});
    taggedView<platform::ImageView>(c, 5, {280, 18, 24, 24});
}

// Shows the record from the local player's side: a challenge they sent names and pictures the
// recipient, any other the challenger. Showing an unviewed challenge also has a lasting effect, as
// it can lower the unviewed count.
void VZChallengeToUserCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto record = platform::ref_cast<VZChallengeToUser>(resource);
    if (!record)
        return;
    platform::View* c = contentView();
    const auto& challenge = record->challenge();
    const auto challenger = challenge ? challenge->challenger() : nullptr;
    const auto definition = challenge ? challenge->challengeDefinition() : nullptr;
    const bool sentByMe = challenger && challenger->isLocalUser();
    if (auto* v = byTag<platform::View>(c, 1))
        v->setHidden(!sentByMe);
    if (auto* l = byTag<platform::Label>(c, 2))
        l->setText(definition ? definition->title() : std::string());
    // The challenger's own message goes first; the challenge's description stands in when that
    // message is empty.
    if (auto* l = byTag<platform::Label>(c, 3))
        l->setText(challenge ? (!challenge->userMessage().empty() ? challenge->userMessage()
                                                                  : challenge->challengeDescription())
                             : std::string());
    if (auto* l = byTag<platform::Label>(c, 8))
        l->setText(sentByMe ? "To " + (record->recipient() ? record->recipient()->name() : std::string())
                            : "From " + (challenger ? challenger->name() : std::string()));
    if (auto* picture = byTag<VZImageView>(c, 4))
        picture->useProfilePictureFromUser(sentByMe ? record->recipient().get() : challenger.get());

    auto* status = byTag<platform::ImageView>(c, 5);
    if (!status)
        return;
    // The status is cleared first because the cell may have shown another record; the early
    // returns below then leave no old icon behind.
    status->setHidden(true);
    statusIconName.clear();
    if (record->isCompleted())
    {
        // The result is stored from the recipient's side. When the recipient is not the local
        // player it is turned round, so a result of 1 shows the icon for 2.
        const bool mine = record->recipient() && record->recipient()->isLocalUser();
        const auto icon = VZChallengeToUser::getChallengeResultIconName(
            mine ? record->result() : vz::compete::resultSeenByChallenger(record->result()));
        statusIconName = icon.value_or("");
        status->setImage(icon ? VZImageLoader::loadImage(*icon) : nullptr);
        status->setHidden(false);
        return;
    }
    // Only a received, uncompleted and not yet viewed challenge gets the "new" icon and can be
    // counted down.
    if (sentByMe || record->hasBeenViewed())
        return;
    statusIconName = "VZChallengeIconNew.png";
    status->setImage(VZImageLoader::loadImage(statusIconName));
    status->setHidden(false);
    // The flag sits on the record, not on the cell, so scrolling the row away and back does not
    // count it twice. Challenges of other games leave the running game's count alone.
    if (!record->hasDecrementedChallengeCount() && definition &&
        isRunningGame(definition->clientApplicationId()))
    {
        // The count is unsigned, so 0 must stay 0 instead of wrapping to a huge number, while 3
        // becomes 2. The record is marked in both cases.
        const unsigned count = vz::compete::unviewedChallengesCount();
        if (count > 0)
            vz::compete::setUnviewedChallengesCount(count - 1);
        record->setHasDecrementedChallengeCount(true);
    }
}

void VZChallengeSentCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    platform::View& c = *contentView();
    taggedView<VZImageView>(c, 1, {8, 4, 36, 36});
    taggedLabel(c, 2, {52, 4, 240, 18}, 14);
    taggedLabel(c, 3, {52, 22, 240, 16}, 12);
}

// This row stands for the challenge itself, not for one recipient, so it shows no other player and
// no result, and its second line is the description even when there is a user message.
void VZChallengeSentCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto challenge = platform::ref_cast<VZChallenge>(resource);
    if (!challenge)
        return;
    platform::View* c = contentView();
    const auto& definition = challenge->challengeDefinition();
    if (auto* icon = byTag<VZImageView>(c, 1))
    {
        icon->setDefaultImage(VZImageLoader::loadImage("VZMultiPeopleChallengeIcon.png"));
        if (definition)
            icon->setImageUrl(definition->iconUrl());
    }
    if (auto* l = byTag<platform::Label>(c, 2))
        l->setText(definition ? definition->title() : std::string());
    if (auto* l = byTag<platform::Label>(c, 3))
        l->setText(challenge->challengeDescription());
}

// 1 gives "1 try" and 3 gives "3 tries". 0 would give "0 try", but onResourceChanged() hides the
// label in that case.
std::string VZChallengeDetailCell::attemptsText(unsigned attempts)
{
    return std::to_string(attempts) + (attempts <= 1 ? " try" : " tries");
}

void VZChallengeDetailCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    platform::View& c = *contentView();
    taggedView<VZImageView>(c, 1, {8, 4, 36, 36});
    taggedLabel(c, 2, {52, 4, 200, 18}, 14);
    taggedView<platform::ImageView>(c, 4, {280, 10, 24, 24});
    taggedLabel(c, 5, {52, 22, 200, 16}, 12);
    taggedLabel(c, 7, {230, 24, 80, 16}, 12);
}

// One recipient's row on the detail page. The result is shown as that recipient's own, so unlike
// VZChallengeToUserCell it is not turned round for the challenger.
void VZChallengeDetailCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto record = platform::ref_cast<VZChallengeToUser>(resource);
    if (!record)
        return;
    platform::View* c = contentView();
    if (auto* l = byTag<platform::Label>(c, 2))
        l->setText(record->recipient() ? record->recipient()->name() : std::string());
    if (auto* l = byTag<platform::Label>(c, 5))
        l->setText(record->isCompleted() ? record->formattedResultDescription()
                                         : std::string("Challenge not completed yet."));
    const auto& challenge = record->challenge();
    // The number of tries is shown only for a definition that allows several attempts, and only
    // once there has been at least one.
    const bool multi =
        challenge && challenge->challengeDefinition() && challenge->challengeDefinition()->multiAttempt();
    if (auto* l = byTag<platform::Label>(c, 7))
    {
        l->setHidden(!(multi && record->attempts() != 0));
        l->setText(attemptsText(record->attempts()));
    }
    if (auto* picture = byTag<VZImageView>(c, 1))
        picture->useProfilePictureFromUser(record->recipient().get());
    if (auto* icon = byTag<platform::ImageView>(c, 4))
    {
        icon->setHidden(!record->isCompleted());
        const auto name = VZChallengeToUser::getChallengeResultIconName(record->result());
        icon->setImage(name ? VZImageLoader::loadImage(*name) : nullptr);
    }
}

// The subviews are kept in fields, so all of them carry tag 0 and are not looked up by tag. The
// headers "Wins" and "Ties" are fixed here, while the middle column's header depends on whether
// there is a comparison.
void VZChallengeDefinitionStatsCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, 64});
    platform::View& c = *contentView();
    challengeIcon = taggedView<VZImageView>(c, 0, {8, 8, 40, 40});
    titleLabel = taggedLabel(c, 0, {56, 4, 250, 18}, 14);
    winsHeader = taggedLabel(c, 0, {56, 24, 60, 16}, 11);
    winsHeader->setText("Wins");
    winsLabel = taggedLabel(c, 0, {56, 40, 60, 18}, 14);
    lossesOrComparisonHeader = taggedLabel(c, 0, {136, 24, 60, 16}, 11);
    lossesOrComparisonLabel = taggedLabel(c, 0, {136, 40, 60, 18}, 14);
    tiesHeader = taggedLabel(c, 0, {216, 24, 60, 16}, 11);
    tiesHeader->setText("Ties");
    tiesLabel = taggedLabel(c, 0, {216, 40, 60, 18}, 14);
    // Each column's header and count are centred on the column: the winner icon stands just left
    // of a centred header's text (moved right by half the icon), never over it.
    for (platform::Label* l : {winsHeader.get(), winsLabel.get(), lossesOrComparisonHeader.get(),
                               lossesOrComparisonLabel.get(), tiesHeader.get(), tiesLabel.get()})
        l->setTextAlignment(platform::TextAlignment::Center);
    winnerIcon = taggedView<platform::ImageView>(c, 0, {0, 0, 16, 16});
    winnerIcon->setImage(VZImageLoader::loadImage("VZChallengeWinnerIcon.png"));
}

// Without a comparison the columns are the local player's wins, losses and ties. With one, the
// first column becomes the compared player's wins and the middle one the local player's wins; the
// ties column is filled from the same value in both cases.
void VZChallengeDefinitionStatsCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto stats = platform::ref_cast<VZChallengeDefinitionStats>(resource);
    if (!stats)
        return;
    const auto& definition = stats->challengeDefinition();
    challengeIcon->setDefaultImage(VZImageLoader::loadImage("VZDefaultChallengeIcon.png"));
    if (definition)
        challengeIcon->setImageUrl(definition->iconUrl());
    titleLabel->setText(definition ? definition->title() : std::string());
    tiesLabel->setText(std::to_string(stats->localUsersTies()));
    winnerIcon->setHidden(true);
    auto centreOn = [](platform::Label& header, const platform::Label& label, float dx = 0) {
        header.setCenter({label.center().x + dx, header.center().y});
    };
    // Undoes the shift a winner's header may have got from an earlier resource, by centring every
    // header on its count again. The counts themselves are never moved, so they serve as the
    // reference.
    centreOn(*winsHeader, *winsLabel);
    centreOn(*lossesOrComparisonHeader, *lossesOrComparisonLabel);
    centreOn(*tiesHeader, *tiesLabel);
    // The ties count is never recoloured, so its colour is the normal one to which a former
    // winner's count returns.
    winsLabel->setTextColor(tiesLabel->textColor());
    lossesOrComparisonLabel->setTextColor(tiesLabel->textColor());
    if (!stats->comparison())
    {
        winsLabel->setText(std::to_string(stats->localUsersWins()));
        lossesOrComparisonHeader->setText("Losses");
        lossesOrComparisonLabel->setText(std::to_string(stats->localUsersLosses()));
        return;
    }
    winsLabel->setText(std::to_string(stats->comparedUsersWins()));
    lossesOrComparisonHeader->setText("Wins");
    lossesOrComparisonLabel->setText(std::to_string(stats->localUsersWins()));
    // With equal wins there is no winner: the icon stays hidden and both headers stay centred.
    if (stats->comparedUsersWins() == stats->localUsersWins())
        return;
    // The loaded picture's width is used, or the icon view's own 16 points when the picture is
    // missing.
    const float w = winnerIcon->image() ? winnerIcon->image()->size().width : winnerIcon->frame().size.width;
    const float s = std::round(w / 2) + 3;
    const bool comparedWins = stats->comparedUsersWins() > stats->localUsersWins();
    platform::Label& header = comparedWins ? *winsHeader : *lossesOrComparisonHeader;
    platform::Label& label = comparedWins ? *winsLabel : *lossesOrComparisonLabel;
    // With w = 16, s is 8 + 3 = 11. The first column's count is centred at 56 + 30 = 86, so its
    // header moves to 86 - 2 + 11 = 95 and the icon's centre goes to 95 - 22 = 73. In the middle
    // column, centred at 166, they become 175 and 153.
    const float x = label.center().x - 2 + s;
    header.setCenter({x, header.center().y});
    winnerIcon->setCenter({x - 2 * s, header.center().y});
    winnerIcon->setHidden(false);
    label.setTextColor(platform::Color::colorWithRed(6 / 255.0f, 37 / 255.0f, 11 / 255.0f, 1));
}

namespace vz::compete
{

// Registers each page, header and cell class under its own name. VZChallengeDetailFrame is not
// among them because the header's loadView() makes it directly.
void registerChallengePages()
{
    auto& r = vz::ClassRegistry::shared();
    r.define<VZChallengeListController>("VZChallengeListController");
    r.define<VZChallengeDetailController>("VZChallengeDetailController");
    r.define<VZChallengeDetailHeaderController>("VZChallengeDetailHeaderController");
    r.define<VZChallengeToUserCell>("VZChallengeToUserCell");
    r.define<VZChallengeSentCell>("VZChallengeSentCell");
    r.define<VZChallengeDetailCell>("VZChallengeDetailCell");
    r.define<VZChallengeDefinitionStatsCell>("VZChallengeDefinitionStatsCell");
}

} // namespace vz::compete
