/*
 * Builds the leaderboard list, the high-score page behind it and the rows of both, and registers
 * the classes by name. A tap in the list hands its leaderboard to a new high-score page, which
 * asks for Game Center scores on appearing and sends the kit's requests from
 * doIndexActionOnSuccess. Both replies and the Game Center notification meet in checkLoadFinished,
 * which waits, restarts for another tab or gives the merged scores to the table. loadingInProcess
 * and m_loadGeneration decide which replies still count, so a path that ends a load has to clear
 * the flag. Rows reach their page through owningTable.
 */
#include "kit/pages/compete/VZHighScorePages.h"

#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZGameCenterScores.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZScoreQueries.h"
#include "kit/ui/VZSegmentedView.h"
#include "kit/ui/VZUIContext.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

using platform::Ref;

namespace
{

// Which load a reply belongs to, and the time scope that load asked for.
class LoadTag : public platform::Object
{
public:
    LoadTag(std::uint64_t g, unsigned s) : generation(g), scope(s) {}
    // isCurrentLoad compares this with m_loadGeneration; a reply carrying an older number is
    // dropped.
    std::uint64_t generation;
    unsigned scope;
};

std::string rankAndName(int rank, const std::string& name)
{
    return std::to_string(rank) + ". " + name;
}

// Skips objects of other classes and gives null for a section with no page or no score, so callers
// test the result before use.
Ref<VZHighScore> firstScoreOf(const VZTableSectionDescription& section)
{
    if (!section.page)
        return {};
    for (const auto& o : section.page->objects())
        if (auto score = platform::ref_cast<VZHighScore>(o))
            return score;
    return {};
}

} // namespace

// ---------------------------------------------------------------- leaderboard list

Ref<VZService> VZLeaderboardController::getService()
{
    return VZLeaderboardService::sharedInstance();
}

void VZLeaderboardController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZLeaderboard::resourceClassRecord(), "Leaderboard");
}

std::string VZLeaderboardController::getNoDataFoundMessage()
{
    return "There are no leaderboards for " + (gameProfileInfo ? gameProfileInfo->name : std::string());
}

void VZLeaderboardController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    VZUser* compared = vz::compete::pageComparisonUser(*this);
    isComparison = compared != nullptr;
    // Stays empty when the page has no gameProfileInfo; the request then goes out without a game
    // id.
    std::optional<std::string> gameId;
    if (gameProfileInfo)
        gameId = gameProfileInfo->resourceId();
    VZLeaderboardService::getLeaderboardsForApplication(gameId, vz::compete::idOf(compared), onSuccess,
                                                        onFailure);
}

void VZLeaderboardController::onCellWasClicked(const Ref<platform::Object>& resource,
                                               const platform::IndexPath&)
{
    auto board = platform::ref_cast<VZLeaderboard>(resource);
    if (!board)
        return;
    auto page = platform::ref_cast<VZHighScoreController>(VZControllerLoader::load("HighScore", nullptr));
    if (!page)
        return;
    // Set before the push, because the page's viewWillAppear and doIndexActionOnSuccess both
    // return at once while it has no leaderboard.
    page->leaderboard = board;
    // The score rows compare this game with the local one to decide whether to offer the download
    // button.
    page->gameProfileInfo = gameProfileInfo;
    vz::compete::pushPage(*this, page);
}

void VZLeaderboardCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    const float w = bounds().size.width;
    leaderboardIcon = platform::make<platform::ImageView>();
    (void)leaderboardIcon->initWithFrame({8, 7, 30, 30});
    leaderboardIcon->setImage(VZImageLoader::loadImage("VZLeaderboardIcon.png"));
    contentView()->addSubview(leaderboardIcon.get());
    // The title starts 8 points right of the icon (8 + 30 + 8 = 46) and ends 24 points before the
    // right edge: in a row 320 wide it is 250 wide and ends at 296.
    titleLabel = platform::Label::labelWithFrame({46, 12, w - 70, 20});
    titleLabel->setFont(platform::Font::boldSystemFontOfSize(16));
    titleLabel->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(titleLabel.get());
}

void VZLeaderboardCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    if (auto board = platform::ref_cast<VZLeaderboard>(resource))
        titleLabel->setText(board->name());
}

// ---------------------------------------------------------------- high scores

unsigned VZHighScoreController::serviceTimeScope(unsigned scope)
{
    // Indexed by the page's scope: 0 gives 1 day, 1 gives 7 days, 2 gives 0. A scope of 3 or more
    // also gives 0 instead of reading past the table.
    static constexpr unsigned kDays[] = {1, 7, 0};
    return scope < 3 ? kDays[scope] : 0;
}

VZHighScoreController::~VZHighScoreController()
{
    // Covers a page destroyed without viewDidUnload; m_observing keeps the observer from being
    // removed twice.
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(m_gameCenterObserver);
}

Ref<VZService> VZHighScoreController::getService()
{
    return VZHighScoreService::sharedInstance();
}

void VZHighScoreController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZHighScore::resourceClassRecord(), "HighScore");
}

void VZHighScoreController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    timeScope = 2;
    // The view can load again after an unload. The flag keeps a single registration, and
    // viewDidUnload clears it so that the next load registers anew.
    if (!m_observing)
    {
        m_gameCenterObserver = platform::NotificationCenter::defaultCenter().addObserver(
            this, &VZHighScoreController::gameCenterScoresLoaded, VZNSNotificationGameCenterScoresLoaded);
        m_observing = true;
    }
}

void VZHighScoreController::viewDidUnload()
{
    VZTableSequenceControllerHelper::viewDidUnload();
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(m_gameCenterObserver);
    m_observing = false;
}

void VZHighScoreController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    if (!leaderboard)
        return;
    setTitle(leaderboard->name());
    // checkLoadFinished holds back the table until the Game Center scores of the scope count as
    // loaded, so this request belongs to the online load although doIndexActionOnSuccess does not
    // send it.
    VadoZidorGameCenter::loadGameCenterScores(leaderboard->resourceId());
    if (vz::compete::isOnline())
    {
        // The map button needs a known player location as well as a distance unit other than 1.
        if (vz::compete::userDistanceUnit() != 1 && vz::compete::userLocation())
            navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithImage(
                VZImageLoader::loadImage("VZMapButton.png"), platform::BarButtonItemStyle::Plain,
                [this](platform::BarButtonItem&) { clickedMap(); }));
    }
    else
    {
        noDataFoundMessage = "All of your high scores for " + leaderboard->name() +
                             " will show up here. You have not posted any yet.";
    }
}

void VZHighScoreController::onTableHeaderCreated(platform::Object& header)
{
    auto* tabs = dynamic_cast<VZTabbedPageHeaderController*>(&header);
    if (!tabs)
        return;
    if (!vz::compete::isOnline())
    {
        tabs->addTab("My Scores", [this] { nullyMethod(); });
        return;
    }
    // The scopes keep the segmented view's centred titles: titles left-aligned 28 points into
    // their segments would leave "This week" no room in a third of a phone's page.
    tabs->addTab("All Time", [this] { setTimeScopingAll(); });
    // The tabs' order differs from the scope numbers (2, 0, 1 from left to right), so each tab
    // calls its own setter and a tab's position must not be used as a scope.
    tabs->addTab("Today", [this] { setTimeScopingDay(); });
    tabs->addTab("This week", [this] { setTimeScopingWeek(); });
}

std::optional<std::string> VZHighScoreController::getTrailingCellControllerNameForSection(std::size_t index)
{
    if (!m_sections || index >= m_sections->size() || !(*m_sections)[index])
        return std::nullopt;
    const VZTableSectionDescription& section = *(*m_sections)[index];
    // The share row depends on this exact title, here and in onTrailingCellWasClickedForSection; a
    // changed or translated section title has to be changed in both places.
    if (section.title != "My Score")
        return std::nullopt;
    auto first = firstScoreOf(section);
    // Rank -1 marks a score without a rank, and the row is offered only for a ranked one.
    if (!first || first->rank() == -1)
        return std::nullopt;
    return std::string("ShareHighScore");
}

void VZHighScoreController::onTrailingCellWasClickedForSection(VZTableSectionDescription& section)
{
    if (section.title != "My Score" || !leaderboard)
        return;
    auto score = firstScoreOf(section);
    if (!score)
        return;
    VZBragTexts texts;
    auto brag = vz::compete::bragDelegate();
    if (auto* calls = dynamic_cast<VZBragCalls*>(brag.get());
        calls && calls->respondsTo(VZBragCalls::Selector::bragAboutHighScore))
        calls->bragAboutHighScore(*score, *leaderboard, texts);
    vz::compete::PostSetup post;
    post.prepopulatedText = texts.prepopulatedText.value_or("I scored " + score->displayText() + " on the " +
                                                            leaderboard->name() + " leaderboard in " +
                                                            vz::compete::applicationDisplayName() + ".");
    post.originalMessage = texts.originalMessage;
    post.imageType = "achievement_definitions";
    post.imageId = "game_icon";
    if (auto info = vz::compete::localGameProfileInfo())
        post.imageUrl = info->iconUrl;
    vz::compete::pushPostPage(*this, post);
}

void VZHighScoreController::onCellWasClicked(const Ref<platform::Object>& resource,
                                             const platform::IndexPath& indexPathInTable)
{
    auto score = platform::ref_cast<VZHighScore>(resource);
    if (!score || !vz::compete::isOnline())
        return;
    // A score may come without a user, for which there is no profile to open; the row is then
    // deselected so that it does not stay highlighted.
    if (score->user())
        vz::pages::showProfileForUser(score->user());
    else if (auto* table = tableView())
        table->deselectRowAtIndexPath(indexPathInTable, false);
}

void VZHighScoreController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    if (!leaderboard)
        return;
    const std::string boardId = leaderboard->resourceId();
    // Offline the caller's delegates go straight to the local store. The online path below uses
    // its own tagged delegates instead and delivers through checkLoadFinished, so loadingInProcess
    // concerns online loads alone.
    if (!vz::compete::isOnline())
    {
        VZHighScoreService::getLocalHighScores(boardId, onSuccess, onFailure);
        return;
    }
    // One load at a time. A tab change during a load ends here too, having already changed
    // timeScope; checkLoadFinished notices the difference when the next reply arrives and starts
    // the load for the new tab.
    if (loadingInProcess)
        return;
    friendResources = nullptr;
    globalResources = nullptr;
    // Set before the requests go out: a request that fails at once reports inside the call.
    loadingInProcess = true;
    // Kept apart from timeScope, which a tab can change while the requests are out; the difference
    // between the two is what reveals stale scores.
    m_loadScope = timeScope;
    auto tag = platform::make<LoadTag>(++m_loadGeneration, timeScope);
    const auto compared = vz::compete::idOf(vz::compete::pageComparisonUser(*this));
    const unsigned scope = serviceTimeScope(timeScope);
    VZHighScoreQueries::getPage(1, boardId, compared, true, false, scope,
                                VZDelegate(this, &VZHighScoreController::onFriendsLoadSuccess, tag),
                                VZDelegate(this, &VZHighScoreController::onLoadFailed, tag));
    // onLoadFailed may already have run inside the call above and cleared loadingInProcess.
    // Sending the second request then would fetch scores whose reply is bound to be dropped.
    if (!isCurrentLoad(tag))
        return; // the first request failed at once
    VZHighScoreQueries::getPage(1, boardId, compared, false, false, scope,
                                VZDelegate(this, &VZHighScoreController::onGlobalLoadSuccess, tag),
                                VZDelegate(this, &VZHighScoreController::onLoadFailed, tag));
}

// A reply counts only while a load is out and its tag has the newest generation. Both tests
// matter: the flag rejects replies after a load has ended, the number rejects those of an earlier
// load while a newer one runs.
bool VZHighScoreController::isCurrentLoad(const Ref<platform::Object>& tag) const
{
    auto t = platform::ref_cast<LoadTag>(tag);
    return t && loadingInProcess && t->generation == m_loadGeneration;
}

void VZHighScoreController::onFriendsLoadSuccess(Ref<VZPaginatedSeries> series, Ref<platform::Object> tag)
{
    if (!isCurrentLoad(tag))
        return;
    // Null means "not arrived yet" to checkLoadFinished, so a successful reply without a series is
    // stored as an empty one; otherwise the load would wait for it for ever.
    friendResources = series ? series : VZPaginatedSeries::paginatedSeries();
    checkLoadFinished();
}

void VZHighScoreController::onGlobalLoadSuccess(Ref<VZPaginatedSeries> series, Ref<platform::Object> tag)
{
    if (!isCurrentLoad(tag))
        return;
    globalResources = series ? series : VZPaginatedSeries::paginatedSeries();
    checkLoadFinished();
}

void VZHighScoreController::onLoadFailed(Ref<platform::Object>, Ref<platform::Object> tag)
{
    if (!isCurrentLoad(tag))
        return;
    ++m_loadGeneration; // the other reply of this load is no longer wanted
    hideLoadingScreen();
    loadingInProcess = false;
    friendResources = nullptr;
    globalResources = nullptr;
}

void VZHighScoreController::gameCenterScoresLoaded(const platform::Notification&)
{
    // The notification carries no load tag and may come at any time. That does no harm, since
    // checkLoadFinished returns when no load is out and otherwise tests all the conditions again.
    checkLoadFinished();
}

// Called after each arrival, in whatever order they come; the last of the three to arrive
// completes the load. Example of a tab change: load 5 is out for scope 2 and the player taps
// "Today", so timeScope becomes 0. The next reply finds 2 != 0, raises the generation to 6 and
// starts load 7 for scope 0; the other reply, tagged 5, is then ignored.
void VZHighScoreController::checkLoadFinished()
{
    if (!loadingInProcess || !leaderboard)
        return;
    if (m_loadScope != timeScope)
    {
        // The tab changed while this load was out: its scores belong to another scope.
        ++m_loadGeneration;
        // Must be cleared before doIndexActionOnSuccess, which returns without sending anything
        // while it is set.
        loadingInProcess = false;
        friendResources = nullptr;
        globalResources = nullptr;
        doIndexActionOnSuccess(getOnSuccessDelegate(), getOnFailureDelegate());
        return;
    }
    const std::string boardId = leaderboard->resourceId();
    if (!friendResources || !globalResources ||
        !vz::compete::isGameCenterScoreLoaded(boardId, static_cast<int>(timeScope)))
        return;
    hideLoadingScreen();
    // Cleared before the scores are handed on, so that a reload asked for from then on is not
    // turned away.
    loadingInProcess = false;
    auto combined = VadoZidorGameCenterScores::combinedGameCenterForLeaderboardId(
        boardId, static_cast<int>(timeScope), globalResources, friendResources);
    _onDataLoadedWrapperIsIncremental(combined, false);
}

void VZHighScoreController::changeTimeScope(unsigned scope)
{
    noDataFoundMessage =
        "No one has posted high scores for " + (leaderboard ? leaderboard->name() : std::string()) + " yet.";
    // Shown before the requests: one that fails at once hides the loading screen inside the call,
    // and showing it afterwards would leave it up with no load to end it.
    showLoadingScreen();
    timeScope = scope;
    doIndexActionOnSuccess(getOnSuccessDelegate(), getOnFailureDelegate());
}

void VZHighScoreController::downloadBlobForHighScore(const Ref<VZHighScore>& score)
{
    if (!score || !score->hasBlob())
        return;
    showLoadingScreen();
    VZHighScoreQueries::downloadBlobForHighScore(
        score, VZDelegate(this, &VZHighScoreController::onBlobDownloadedForHighScore),
        VZDelegate(this, &VZHighScoreController::onBlobFailedDownloading));
}

void VZHighScoreController::onBlobDownloadedForHighScore(Ref<VZHighScore> score)
{
    // A missing score, missing data and data over the limit all end in the same alert; data of
    // exactly the limit's length is accepted.
    if (!score || !score->blob() || score->blob()->length() > vz::compete::kMaxUntrustedDataLength)
    {
        // Another player's data beyond the cap never reaches the game.
        onBlobFailedDownloading();
        return;
    }
    hideLoadingScreen();
    auto delegate = vz::compete::kitDelegate();
    if (auto* calls = dynamic_cast<VZBlobCalls*>(delegate.get());
        calls && calls->respondsToUserDownloadedBlob())
        calls->userDownloadedBlob(*score->blob(), *score);
}

void VZHighScoreController::onBlobFailedDownloading()
{
    hideLoadingScreen();
    vz::compete::showAlert(
        "Error!", "There was a problem downloading the data for this high score. Please try again later.",
        "OK");
}

void VZHighScoreController::clickedMap()
{
    if (!leaderboard)
        return;
    auto page = VZControllerLoader::load("Mapping", nullptr);
    auto* map = dynamic_cast<VZScoreMapOpening*>(page.get());
    if (!map)
        return;
    // The leaderboard has to be set first, as getScores takes no id of its own. The page is known
    // here only through VZScoreMapOpening, so a loaded page without that interface is not pushed.
    map->setLeaderboard(leaderboard->resourceId());
    map->getScores();
    vz::compete::pushPage(*this, page);
}

// ---------------------------------------------------------------- score rows

void VZHighScoreCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, bounds().size.width, kHeight});
    const float w = bounds().size.width;
    profilePictureView = platform::make<VZImageView>();
    (void)profilePictureView->initWithFrame({5, 5, 50, 50});
    contentView()->addSubview(profilePictureView.get());
    relationshipIndicator = platform::make<VZUserRelationshipIndicator>();
    (void)relationshipIndicator->initWithFrame({41, 41, 16, 16});
    // Added after the picture so that it lies over its lower right corner: the picture ends at 55,
    // the indicator spans 41 to 57 both ways.
    contentView()->addSubview(relationshipIndicator.get());
    // The name and the distance end a little left of the score, so that neither runs into it.
    const float scoreLeft = w - 130;
    // In a row 320 wide the score starts at 190 and the name and distance span 62 to 186, leaving
    // a gap of 4 points.
    nameLabel = platform::Label::labelWithFrame({62, 8, scoreLeft - 4 - 62, 20});
    nameLabel->setFont(platform::Font::boldSystemFontOfSize(15));
    distLabel = platform::Label::labelWithFrame({62, 34, scoreLeft - 4 - 62, 16});
    distLabel->setFont(platform::Font::systemFontOfSize(12));
    scoreLabel = platform::Label::labelWithFrame({scoreLeft, 20, 100, 20});
    scoreLabel->setTextAlignment(platform::TextAlignment::Right);
    scoreLabel->setFont(platform::Font::boldSystemFontOfSize(15));
    for (const auto& label : {nameLabel, distLabel, scoreLabel})
    {
        label->setBackgroundColor(platform::Color::clearColor());
        contentView()->addSubview(label.get());
    }
    disclosureIndicator = platform::make<platform::ImageView>();
    (void)disclosureIndicator->initWithFrame({w - 22, 22, 12, 16});
    disclosureIndicator->setImage(VZImageLoader::loadImage("VZDisclosureIndicator.png"));
    contentView()->addSubview(disclosureIndicator.get());
    downloadBlobButton = platform::Button::buttonWithType(platform::ButtonType::Custom);
    downloadBlobButton->setFrame({w - 54, 16, 28, 28});
    downloadBlobButton->setImage(VZImageLoader::loadImage("VZDownloadBlobButton.png"),
                                 platform::ControlStateNormal);
    downloadBlobButton->setAccessibilityLabel("Download");
    downloadBlobButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { downloadBlobClicked(); },
        platform::ControlEventTouchUpInside);
    // Hidden until onResourceChanged finds a score with data to download.
    downloadBlobButton->setHidden(true);
    contentView()->addSubview(downloadBlobButton.get());
    awakeFromNib();
}

void VZHighScoreCell::awakeFromNib()
{
    if (!vz::compete::isOnline())
        setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

VZHighScoreCell::Texts VZHighScoreCell::textsForScore(const VZHighScore& score, bool online, bool miles)
{
    Texts t;
    const std::string userName = score.user() ? score.user()->name() : std::string();
    if (!online)
    {
        // Locally stored scores may have no user. The offline texts return before the distance is
        // looked at, so it stays empty.
        t.name = score.user() ? rankAndName(score.rank(), userName) : std::string("Unregistered User");
        t.score = score.displayText();
        return t;
    }
    // This test has to precede the plain rank -1 test, which would also match and show a player
    // without a score as if there were one.
    if (score.rank() == -1 && score.score() == 0)
    {
        t.name = userName;
        t.score = "Not Ranked";
    }
    else if (score.rank() == -1)
    {
        t.name = score.toHighRankText() + " " + userName;
        t.score = score.displayText();
    }
    else
    {
        t.name = rankAndName(score.rank(), userName);
        t.score = score.displayText();
    }
    // A distance of 0 counts as not given and leaves the text empty, which makes onResourceChanged
    // hide the label. Otherwise 5 miles read as 5 miles or about 8.05 kilometres.
    if (score.distance() != 0)
        t.distance = miles ? vz::compete::fixed(score.distance(), 2) + " miles away"
                           : vz::compete::fixed(score.distance() * kKilometresPerMile, 2) + " kms away";
    return t;
}

// Changes only the width, so that the score ends 10 points before the given view. In a row 320
// wide the score starts at 190: it gets 66 points beside the download button (at 266) and 98
// beside the disclosure indicator (at 298).
void VZHighScoreCell::placeScoreLabelLeftOf(const platform::View& view)
{
    platform::Rect f = scoreLabel->frame();
    const float width = view.frame().origin.x - 10 - f.origin.x;
    if (width != f.size.width)
    {
        f.size.width = width;
        scoreLabel->setFrame(f);
    }
}

void VZHighScoreCell::fillGameCenterScore(const Ref<VZHighScore>& score)
{
    profilePictureView->useGameCenterProfilePicture();
    nameLabel->setText("Loading...");
    if (!score->gameCenterName().empty())
        nameLabel->setText(rankAndName(score->rank(), score->gameCenterName()));
    else
    {
        // The name may arrive after the row has gone or been reused, so the callback holds its own
        // references to the cell and the score.
        Ref<VZHighScoreCell> cell(this);
        VadoZidorGameCenter::loadGameCenterPlayerName(
            score->gameCenterId(),
            [cell, score](std::optional<std::string> name, std::optional<platform::Error> error)
            {
                // Stored even if the row has moved on, so that the next row for this score shows
                // the name without another request.
                if (!error && name && score->gameCenterName().empty())
                    score->setGameCenterName(*name);
                if (cell->resource() != score)
                    return; // the row shows another score now
                cell->nameLabel->setText(error || !name ? std::string("Loading Error")
                                                        : rankAndName(score->rank(), *name));
            });
    }
    scoreLabel->setText(score->displayText());
    distLabel->setText("");
    platform::Rect nf = nameLabel->frame();
    nf.origin.y = (bounds().size.height - nf.size.height) * 0.5f;
    nameLabel->setFrame(nf);
    disclosureIndicator->setHidden(true);
    downloadBlobButton->setHidden(true);
    relationshipIndicator->setHidden(true);
    platform::Rect sf = scoreLabel->frame();
    sf.size.width = disclosureIndicator->frame().origin.x - 10 - sf.origin.x;
    scoreLabel->setFrame(sf);
    // A Game Center row cannot be tapped. As rows are reused, onResourceChanged has to switch this
    // back on for a kit score, just as it sets the hidden views and label positions again.
    setUserInteractionEnabled(false);
}

void VZHighScoreCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto score = platform::ref_cast<VZHighScore>(resource);
    if (!score)
        return;
    if (!score->gameCenterId().empty())
    {
        fillGameCenterScore(score);
        return;
    }
    setUserInteractionEnabled(true);
    profilePictureView->useProfilePictureFromUser(score->user().get());
    const bool online = vz::compete::isOnline();
    const Texts t = textsForScore(*score, online, vz::compete::distancesInMiles());
    nameLabel->setText(t.name);
    scoreLabel->setText(t.score);
    distLabel->setText(t.distance);
    if (online)
    {
        relationshipIndicator->setHidden(false);
        relationshipIndicator->setUser(score->user().get());
    }
    disclosureIndicator->setHidden(!online);

    bool mayOfferBlob = disclosureIndicator && downloadBlobButton;
    // On the page of a known game, data is offered only if that game is the local one. A page
    // without gameProfileInfo skips this test, and the score's own hasBlob decides.
    if (auto* page = dynamic_cast<VZHighScoreController*>(owningTable()); page && page->gameProfileInfo)
    {
        auto local = vz::compete::localGameProfileInfo();
        mayOfferBlob = mayOfferBlob && local && page->gameProfileInfo->resourceId() == local->resourceId();
    }
    const bool offersBlob = mayOfferBlob && score->hasBlob();
    downloadBlobButton->setHidden(!offersBlob);
    placeScoreLabelLeftOf(offersBlob ? static_cast<const platform::View&>(*downloadBlobButton)
                                     : static_cast<const platform::View&>(*disclosureIndicator));

    const float h = bounds().size.height;
    platform::Rect nf = nameLabel->frame();
    // With a distance, two lines share the height: in a row of 60 the name (20 high) goes to about
    // 13.3 and the distance (16 high) to about 36.7. Without one, the name is centred at 20. Both
    // cases set the position, since the row may come from the other.
    if (!t.distance.empty())
    {
        distLabel->setHidden(false);
        nf.origin.y = (h - nf.size.height) / 3;
        platform::Rect df = distLabel->frame();
        df.origin.y = (h - df.size.height) * 2.5f / 3;
        distLabel->setFrame(df);
    }
    else
    {
        distLabel->setHidden(true);
        nf.origin.y = (h - nf.size.height) * 0.5f;
    }
    nameLabel->setFrame(nf);
}

void VZHighScoreCell::downloadBlobClicked()
{
    if (auto* page = dynamic_cast<VZHighScoreController*>(owningTable()))
        page->downloadBlobForHighScore(platform::ref_cast<VZHighScore>(resource()));
}

void VZShareHighScoreCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    label = platform::Label::labelWithFrame({10, 12, bounds().size.width - 20, 20});
    label->setText("Brag about your score");
    label->setFont(platform::Font::boldSystemFontOfSize(15));
    label->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(label.get());
}

namespace vz::compete
{

void registerHighScorePages()
{
    auto& r = vz::ClassRegistry::shared();
    r.define<VZLeaderboardController>("VZLeaderboardController");
    r.define<VZLeaderboardCell>("VZLeaderboardCell");
    // Opened by name for one leaderboard (the facade's high-score entry): the board the offline store
    // holds under that id.
    r.define<VZHighScoreController>("VZHighScoreController")
        ->addPropertySetter("leaderboardId",
                            [](platform::Object& o, const platform::Value& id)
                            {
                                // The store may know no board under the id; leaderboard is then
                                // null and the page neither sets a title nor loads.
                                if (auto* page = dynamic_cast<VZHighScoreController*>(&o))
                                    page->leaderboard =
                                        VZLeaderboardService::getLeaderboard(id.stringValue());
                            });
    r.define<VZHighScoreCell>("VZHighScoreCell");
    r.define<VZShareHighScoreCell>("VZShareHighScoreCell");
    // Defined only if the name is still free, so a registration made elsewhere is kept.
    if (!r.named("VZTabbedPageHeaderController"))
        r.define<VZTabbedPageHeaderController>("VZTabbedPageHeaderController");
}

} // namespace vz::compete
