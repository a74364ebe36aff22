/*
 * Shows a game's achievements, either the player's own or beside another player's, and lets the
 * player brag about unlocked ones. Whether a comparison is on decides the row kind, the data
 * source and the sections of the main list. Data arrives as a series, from the local store or the
 * service; _onDataLoaded adds the sections for the own list, and each row fills itself from its
 * achievement in onResourceChanged. The bragging list reads the local store only and hands a
 * prepared post to the post page. registerAchievementPages makes the pages and rows known under
 * the names the loader asks for.
 */
#include "kit/pages/compete/VZAchievementPages.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/compete/VZCompeteContext.h"
#include "kit/pages/compete/VZCompeteDelegates.h"
#include "kit/pages/compete/VZCompetePageSupport.h"
#include "kit/services/VZAchievementService.h"
#include "kit/services/VZProfileService.h"
#include "kit/ui/VZCommonTableCells.h"

#include <algorithm>

using platform::Ref;

namespace
{

constexpr const char* kUnlockedNotSquare = "VZUnlockedAchievementIconNotSquare.png";
constexpr const char* kUnlocked = "VZUnlockedAchievementIcon.png";
constexpr const char* kLocked = "VZLockedAchievementIcon.png";

// Objects of other types are dropped and a null series gives an empty list, so callers may use
// each element without a null check.
std::vector<Ref<VZAchievement>> achievementsOf(const Ref<VZPaginatedSeries>& series)
{
    std::vector<Ref<VZAchievement>> out;
    if (series)
        for (const auto& o : series->objects())
            if (auto a = platform::ref_cast<VZAchievement>(o))
                out.push_back(a);
    return out;
}

Ref<VZPaginatedSeries> seriesOf(const std::vector<Ref<VZAchievement>>& achievements)
{
    auto series = VZPaginatedSeries::paginatedSeries();
    for (const auto& a : achievements)
        series->addObject(a);
    return series;
}

// A picture from a URL with a default while it loads, or a named picture; name records which.
void showIcon(VZImageView& view, std::string& name, const std::optional<std::string>& url,
              const std::string& picture)
{
    name = url ? *url + " " + picture : picture;
    // The default goes in before the URL is set, so it is already there when the picture starts to
    // load.
    view.setDefaultImage(VZImageLoader::loadImage(picture));
    if (url)
        view.setImageUrl(*url);
    else
        view.setImage(VZImageLoader::loadImage(picture));
}

Ref<platform::Label> label(platform::Rect frame, float size, bool bold)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(bold ? platform::Font::boldSystemFontOfSize(size) : platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    return l;
}

Ref<platform::View> plainView(platform::Rect frame)
{
    auto v = platform::make<platform::View>();
    (void)v->initWithFrame(frame);
    return v;
}

Ref<VZImageView> imageView(platform::Rect frame)
{
    auto v = platform::make<VZImageView>();
    (void)v->initWithFrame(frame);
    return v;
}

// The game's text for a post, else the page's own.
vz::compete::PostSetup bragPost(const std::function<void(VZBragCalls&, VZBragTexts&)>& ask,
                                VZBragCalls::Selector selector, std::string fallback)
{
    VZBragTexts texts;
    // The reference is held for the whole call because calls points into the same object.
    auto delegate = vz::compete::bragDelegate();
    // Without a delegate, or with one that does not answer this selector, texts stays empty and
    // the fallback is used. A delegate that leaves the text unset gets the fallback too.
    if (auto* calls = dynamic_cast<VZBragCalls*>(delegate.get()); calls && calls->respondsTo(selector))
        ask(*calls, texts);
    vz::compete::PostSetup post;
    post.prepopulatedText = texts.prepopulatedText.value_or(std::move(fallback));
    post.originalMessage = texts.originalMessage;
    post.imageType = "achievement_definitions";
    post.defaultImage = kUnlocked;
    return post;
}

} // namespace

namespace vz::compete
{

// Only exactly 100 counts, so 99.9 is still locked. The elements must not be null. The bragging
// list filters by the same test, which keeps its numbers in step with these.
int countUnlocked(const std::vector<Ref<VZAchievement>>& achievements)
{
    return static_cast<int>(std::count_if(achievements.begin(), achievements.end(),
                                          [](const Ref<VZAchievement>& a)
                                          { return a->percentComplete == 100.0; }));
}

} // namespace vz::compete

// ---------------------------------------------------------------- the list

bool VZAchievementListController::isComparingToOtherUser() const
{
    VZUser* compared = vz::compete::pageComparisonUser(*this);
    // No player, a player without an id and the local player all mean the own list. A true result
    // also guarantees that pageComparisonUser is not null, which doIndexActionWithPage relies on.
    return compared && !compared->resourceId().empty() &&
           compared->resourceId() != vz::compete::lastLoggedInUserId();
}

void VZAchievementListController::postPushAchievementListController()
{
    // The row kind is fixed here once, so the comparison player has to be known before this call.
    // Until then getCellControllerNameFromSection uses the progress row.
    m_rowCellName = isComparingToOtherUser() ? "AchievementCompareList" : "AchievementProgressionList";
}

void VZAchievementListController::populateContextualDataFromPlayedGame(const VZPlayedGame& game)
{
    applicationName = game.name;
    applicationId = game.clientApplicationId;
    applicationIconUrl = game.iconUrl;
    const std::string me = vz::compete::lastLoggedInUserId();
    // Only the local player's entry matters; if there is none, doesUserHaveApplication keeps its
    // earlier value.
    for (const auto& stat : game.userGameStats)
        if (stat && stat->userId == me)
            doesUserHaveApplication = stat->userHasGame;
}

Ref<VZService> VZAchievementListController::getService()
{
    return VZAchievementService::sharedInstance();
}

std::string VZAchievementListController::getNoDataFoundMessage()
{
    return "There are no achievements for " + applicationName;
}

std::optional<std::string> VZAchievementListController::getLeadingCellControllerNameForSection(std::size_t)
{
    // The own list names no leading cell here, as its leading row is a section of its own that
    // _onDataLoaded adds.
    if (isComparingToOtherUser())
        return std::string("DefaultLeading");
    return std::nullopt;
}

void VZAchievementListController::onLeadingCellWasLoaded(platform::TableViewCell& cell,
                                                         VZTableSectionDescription&)
{
    auto* leading = dynamic_cast<VZDefaultLeadingCell*>(&cell);
    // The cell comes from the loader by name and may be of another class; it is then left as it
    // was loaded.
    if (!leading || !isComparingToOtherUser())
        return;
    leading->enableLeftIconViewWithImageUrl(applicationIconUrl, "VZDefaultApplicationIcon.png");
    if (leading->headerLabel())
        leading->headerLabel()->setText(applicationName);
    leading->populateRightIconsAsComparison(vz::compete::pageComparisonUser(*this));
}

bool VZAchievementListController::usePlainTableSectionHeaders()
{
    // The own list has plain headers for its "unlocked" count; a comparison leaves the choice to
    // the base.
    return !isComparingToOtherUser() || VZTableSequenceControllerHelper::usePlainTableSectionHeaders();
}

void VZAchievementListController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                         const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZAchievementListController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                        const VZDelegate& onFailure)
{
    // A comparison is tested first, since even for the running game it needs the other player's
    // progress, which has to be requested. An own list for another game is requested without a
    // compared id.
    std::optional<std::string> compared;
    if (isComparingToOtherUser())
        compared = vz::compete::pageComparisonUser(*this)->resourceId();
    else if (auto local = vz::compete::localGameProfileInfo(); local && applicationId == local->resourceId())
    {
        // The running game's own list: the local store, without a request.
        onSuccess.invoke(seriesOf(VZAchievement::achievements()));
        return;
    }
    // The blocks hold copies of the delegates, because the answer may come after this call has
    // returned.
    VZAchievementService::getAchievementsForApplication(
        applicationId, compared, static_cast<int>(page), false,
        [onSuccess](Ref<VZPaginatedSeries> s) { onSuccess.invoke(s); },
        [onFailure](Ref<VZPaginatedSeries> s) { onFailure.invoke(s); });
}

void VZAchievementListController::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool isIncremental)
{
    // The comparison list goes to the base unchanged; the counted title and the bragging row
    // belong to the own list.
    if (isComparingToOtherUser())
    {
        VZTableSequenceControllerHelper::_onDataLoaded(series, isIncremental);
        return;
    }
    const auto all = achievementsOf(series);
    const int unlocked = vz::compete::countUnlocked(all);
    // With 3 of 12 unlocked the title reads "3/12 Achievements Unlocked". A null series becomes an
    // empty section with "0/0", so the base still gets a valid list.
    auto achievements = VZTableSectionDescription::sectionWithTitle(
        std::to_string(unlocked) + "/" + std::to_string(all.size()) + " Achievements Unlocked",
        series ? series : VZPaginatedSeries::paginatedSeries());
    auto sections = VZPaginatedSeries::paginatedSeries();
    // Cleared at each load, or onCellWasClicked could go on comparing with a row that the new
    // sections no longer hold.
    achievementProgressionListLeading = nullptr;
    // Bragging needs something unlocked and a connection, so otherwise the list starts directly
    // with the achievements.
    if (unlocked > 0 && vz::compete::isOnline())
    {
        achievementProgressionListLeading =
            VZControllerLoader::loadCell("AchievementProgressionListLeading", this);
        // The row goes in as a ready-made cell in an untitled section, ahead of the achievements
        // added below.
        if (achievementProgressionListLeading)
            sections->addObject(VZTableSectionDescription::sectionWithTitleAndStaticCells(
                "", {Ref<platform::Object>(achievementProgressionListLeading)}));
    }
    sections->addObject(achievements);
    VZTableSequenceControllerHelper::_onDataLoaded(sections, isIncremental);
}

std::string VZAchievementListController::getCellControllerNameFromSection(const VZObjectList& objects,
                                                                          std::size_t row)
{
    // The bragging section holds a cell and not an achievement, so it falls through to the base,
    // as does a row past the end.
    if (row < objects.size() && platform::ref_cast<VZAchievement>(objects[row]))
        return m_rowCellName.empty() ? std::string("AchievementProgressionList") : m_rowCellName;
    return VZTableSequenceControllerHelper::getCellControllerNameFromSection(objects, row);
}

void VZAchievementListController::onCellWasClicked(const Ref<platform::Object>&,
                                                   const platform::IndexPath& path)
{
    if (!achievementProgressionListLeading || !tableView())
        return;
    // The bragging row is recognised by being the very cell at that path; taps on the achievement
    // rows do nothing in this list.
    if (tableView()->cellForRowAtIndexPath(path) == achievementProgressionListLeading.get())
        vz::compete::pushPage(*this, VZControllerLoader::load("SelectAchievementToShare", nullptr));
}

// ---------------------------------------------------------------- bragging list

void VZSelectAchievementToShareController::populateResourceMap(VZResourceControllerMap& map)
{
    // Uses the same row as the own list; configureCell below makes it look tappable.
    map.addResource(VZAchievement::resourceClassRecord(), "AchievementProgressionList");
}

void VZSelectAchievementToShareController::configureCell(platform::TableViewCell* cell, bool asLeading,
                                                         bool asTrailing, bool asOdd)
{
    VZTableSequenceControllerHelper::configureCell(cell, asLeading, asTrailing, asOdd);
    // Set after the base has configured the cell, so that this value stands. The progress row
    // reads it in layoutSubviews and then shows the disclosure arrow in place of the score.
    if (cell)
        cell->setUserInteractionEnabled(true);
}

void VZSelectAchievementToShareController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                                  const VZDelegate&)
{
    const auto all = VZAchievement::achievements();
    // Both counts are kept from this load for the post about all achievements, so that post
    // matches the list on screen. The total includes locked ones, which the list leaves out.
    totalAchievementCount = static_cast<int>(all.size());
    std::vector<Ref<VZAchievement>> unlocked;
    for (const auto& a : all)
        if (a->percentComplete == 100.0)
            unlocked.push_back(a);
    unlockedAchievementCount = static_cast<int>(unlocked.size());
    // There is no request that could fail, so the failure delegate is not used.
    onSuccess.invoke(seriesOf(unlocked));
}

void VZSelectAchievementToShareController::onLeadingCellWasClickedForSection(VZTableSectionDescription&)
{
    const int total = totalAchievementCount, unlocked = unlockedAchievementCount;
    auto post =
        bragPost([&](VZBragCalls& c, VZBragTexts& t) { c.bragAboutAllAchievements(total, unlocked, t); },
                 VZBragCalls::Selector::bragAboutAllAchievements,
                 "I unlocked " + std::to_string(unlocked) + " out of " + std::to_string(total) +
                     " achievements in " + vz::compete::applicationDisplayName() + ".");
    // This post is about the game and not one achievement, so it carries a fixed image id and the
    // game's icon, if the game's profile is known.
    post.imageId = "game_icon";
    if (auto info = vz::compete::localGameProfileInfo())
        post.imageUrl = info->iconUrl;
    vz::compete::pushPostPage(*this, post);
}

void VZSelectAchievementToShareController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                            const platform::IndexPath&)
{
    // Rows that hold something other than an achievement open no post.
    auto achievement = platform::ref_cast<VZAchievement>(resource);
    if (!achievement)
        return;
    auto post = bragPost([&](VZBragCalls& c, VZBragTexts& t) { c.bragAboutAchievement(*achievement, t); },
                         VZBragCalls::Selector::bragAboutAchievement,
                         "I unlocked the achievement " + achievement->title + " in " +
                             vz::compete::applicationDisplayName() + ".");
    post.imageId = achievement->resourceId();
    // The link is set only when the service has a custom address; otherwise the post keeps its
    // default.
    if (auto service = VZAchievementService::sharedInstance();
        service && !service->customUrlWithSocialNotification().empty())
        post.linkedUrl = service->customUrlWithSocialNotification();
    post.imageUrl = achievement->iconUrl;
    vz::compete::pushPostPage(*this, post);
}

// ---------------------------------------------------------------- rows

void VZAchievementCompareListCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, 60});
    titleLabel = label({10, 6, 180, 18}, 14, true);
    descriptionLabel = label({10, 26, 180, 16}, 12, false);
    // Zero means as many lines as needed, which lets onResourceChanged grow the row with the text.
    descriptionLabel->setNumberOfLines(0);
    // 190 fits the comparing layout, 235 - 5 - 40; onResourceChanged moves it for a row with one
    // icon.
    gamerScoreContainer = plainView({190, 18, 40, 24});
    gamerScoreLabel = label({0, 0, 40, 24}, 13, true);
    gamerScoreContainer->addSubview(gamerScoreLabel.get());
    // The second (the player's own, when comparing) sits left of the first.
    firstIconContainer = plainView({276, 8, 36, 36});
    secondIconContainer = plainView({235, 8, 36, 36});
    firstUnlockedIcon = imageView({0, 0, 36, 36});
    secondUnlockedIcon = imageView({0, 0, 36, 36});
    firstIconContainer->addSubview(firstUnlockedIcon.get());
    secondIconContainer->addSubview(secondUnlockedIcon.get());
    for (const auto& v : {Ref<platform::View>(titleLabel), Ref<platform::View>(descriptionLabel),
                          gamerScoreContainer, firstIconContainer, secondIconContainer})
        contentView()->addSubview(v.get());
}

void VZAchievementCompareListCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto a = platform::ref_cast<VZAchievement>(resource);
    if (!a)
        return;
    // Taken from the achievement and not from the page, so the row can lay itself out without
    // knowing which list it is in.
    const bool comparing =
        !a->comparedToUserId.empty() && a->comparedToUserId != vz::compete::lastLoggedInUserId();
    // When comparing, the first icon belongs to the other player and the own one moves to the
    // second; otherwise the own icon takes the first place.
    VZImageView& own = comparing ? *secondUnlockedIcon : *firstUnlockedIcon;
    std::string& ownName = comparing ? secondIconName : firstIconName;
    secondIconContainer->setHidden(!comparing);
    if (comparing)
    {
        // The other player's icon shows the achievement's own picture only if the local player has
        // unlocked it too; if not, a general unlocked picture stands in.
        if (!a->isUnlockedByComparedToUser)
            showIcon(*firstUnlockedIcon, firstIconName, std::nullopt, kLocked);
        else if (a->isUnlocked())
            showIcon(*firstUnlockedIcon, firstIconName, a->iconUrl, kUnlockedNotSquare);
        else
            showIcon(*firstUnlockedIcon, firstIconName, std::nullopt, kUnlockedNotSquare);
    }
    if (a->isUnlocked())
        showIcon(own, ownName, a->iconUrl, kUnlockedNotSquare);
    else
        showIcon(own, ownName, std::nullopt, kLocked);

    // Score and texts are placed from the leftmost visible icon. Comparing, the score sits at 235
    // - 5 - 40 = 190 and the texts are 190 - 10 - 10 = 170 wide; alone, the score sits at 231 and
    // the texts are 211 wide.
    const platform::View& leftIcons = comparing ? *secondIconContainer : *firstIconContainer;
    platform::Rect g = gamerScoreContainer->frame();
    g.origin.x = leftIcons.frame().origin.x - 5 - g.size.width;
    gamerScoreContainer->setFrame(g);
    for (const auto& l : {titleLabel, descriptionLabel})
    {
        platform::Rect f = l->frame();
        f.size.width = g.origin.x - 10 - f.origin.x;
        l->setFrame(f);
    }
    // A secret keeps its title and description hidden until the local player has unlocked it, even
    // if the other player has.
    if (!a->isSecret || a->isUnlocked())
    {
        titleLabel->setText(a->title);
        descriptionLabel->setText(a->description);
    }
    else
    {
        titleLabel->setText("Secret");
        descriptionLabel->setText("You must unlock this achievement to view its description.");
    }
    // Measured only now, because the height depends on both the new width and the new text. An
    // empty description keeps the height it had.
    platform::Rect d = descriptionLabel->frame();
    if (!descriptionLabel->text().empty())
    {
        d.size.height = descriptionLabel->sizeThatFits({d.size.width, 1000}).height;
        descriptionLabel->setFrame(d);
    }
    const platform::Rect icon = firstIconContainer->frame();
    // The row fits the taller of text and icon. The icon needs 2 * 8 + 36 = 52; a description 16
    // high needs 26 + 16 + 10 = 52 as well, and one 30 high makes the row 66.
    const float height = std::max(d.origin.y + d.size.height + 10, 2 * icon.origin.y + icon.size.height);
    setFrame({frame().origin.x, frame().origin.y, frame().size.width, height});
    gamerScoreLabel->setText(std::to_string(a->gamerscore));
}

void VZAchievementProgressionList::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kProgressRowHeight});
    unlockedIcon = imageView({10, 10, 48, 48});
    titleLabel = label({65, 5, 200, 19}, 14, true);
    descriptionLabel = label({65, 50, 200, 27}, 12, false);
    descriptionLabel->setNumberOfLines(0);
    gamerScoreContainer = plainView({270, 20, 40, 24});
    gamerScoreLabel = label({0, 0, 40, 24}, 13, true);
    gamerScoreContainer->addSubview(gamerScoreLabel.get());
    progressBackground = imageView({65, 30, 200, 12});
    // Starts with the background's frame; layoutSubviews then narrows it to the progress reached.
    progressBar = imageView({65, 30, 200, 12});
    progressionBubbleContainer = plainView({0, 0, 36, 18});
    progressAmountBubbleLabel = label({0, 0, 36, 18}, 11, true);
    progressionBubbleContainer->addSubview(progressAmountBubbleLabel.get());
    disclosureIcon = platform::make<platform::ImageView>();
    (void)disclosureIcon->initWithFrame({295, 33, 12, 16});
    disclosureIcon->setImage(VZImageLoader::loadImage("VZDisclosureIndicator.png"));
    // Later views lie on top, so the bar covers its background and the bubble covers the bar.
    for (const auto& v :
         {Ref<platform::View>(unlockedIcon), Ref<platform::View>(titleLabel),
          Ref<platform::View>(descriptionLabel), gamerScoreContainer, Ref<platform::View>(progressBackground),
          Ref<platform::View>(progressBar), progressionBubbleContainer, Ref<platform::View>(disclosureIcon)})
        contentView()->addSubview(v.get());
}

void VZAchievementProgressionList::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto a = platform::ref_cast<VZAchievement>(resource);
    if (!a)
        return;
    // showIcon wants a place for the picture's name, which this row does not keep.
    std::string ignored;
    if (a->isUnlocked())
        showIcon(*unlockedIcon, ignored, a->iconUrl, kUnlocked);
    else
        showIcon(*unlockedIcon, ignored, std::nullopt, kLocked);
    // This row reveals a secret as soon as there is some progress, while the compare row waits
    // until it is unlocked.
    if (a->isSecret && a->percentComplete == 0)
    {
        titleLabel->setText("Secret");
        descriptionLabel->setText("You must unlock this achievement to view its description.");
    }
    else
    {
        titleLabel->setText(a->title);
        descriptionLabel->setText(a->description);
    }
    // placeTexts may have moved and shrunk the labels for the previous achievement. It sets their
    // y only when rearranging, so a reused row has to start again from the usual places.
    descriptionLabel->setFrame({65, 50, 200, 27});
    titleLabel->setFrame({65, 5, 200, 19});
    gamerScoreLabel->setText(std::to_string(a->gamerscore));
    // The bar shows from 1 up to just below 100: 0.5 and 100 hide it, and 99.9 shows it with
    // "99%", as the number is cut and not rounded.
    const bool hideProgress = a->percentComplete < 1 || a->percentComplete == 100.0;
    textNeedsRearrangement = hideProgress;
    // The row is as high as its description needs (a long one, such as a secret's, takes more lines
    // than the row's usual two), never lower than the usual row.
    const float descriptionBottom = placeTexts();
    setFrame({frame().origin.x, frame().origin.y, frame().size.width,
              std::max(kProgressRowHeight, descriptionBottom + 5)});
    progressBackground->setHidden(hideProgress);
    progressBar->setHidden(hideProgress);
    progressionBubbleContainer->setHidden(hideProgress);
    if (!hideProgress)
    {
        progressBackground->setImage(VZImageLoader::loadImage("VZAchievementProgressBackground.png"));
        progressBar->setImage(VZImageLoader::loadImage("VZAchievementProgressBar.png"));
        progressAmountBubbleLabel->setText(std::to_string(static_cast<int>(a->percentComplete)) + "%");
        // Kept for layoutSubviews, which reads it only while the bar is visible, so a stale value
        // from an earlier achievement does no harm.
        percentComplete = a->percentComplete;
    }
    setNeedsLayout();
}

// Fits both labels between icon and score and returns the bottom of the description.
// onResourceChanged uses that for the row's height and layoutSubviews runs it again, so repeated
// calls must give the same result.
float VZAchievementProgressionList::placeTexts()
{
    const platform::Rect icon = unlockedIcon->frame();
    // With the frames set at creation this is 270 - 15 - (10 + 48 + 15) = 182.
    const float width = gamerScoreContainer->frame().origin.x - 15 - (icon.origin.x + icon.size.width + 15);
    // The title keeps to one line; the description takes the lines its text needs.
    for (auto& [l, maxHeight] : {std::pair{titleLabel, 19.0f}, std::pair{descriptionLabel, 1000.0f}})
    {
        platform::Rect f = l->frame();
        const auto fits = l->sizeThatFits({width, maxHeight});
        f.size = {std::min(fits.width, width), std::min(fits.height, maxHeight)};
        l->setFrame(f);
    }
    // Without a progress bar the gap between the texts would stay empty, so the title moves to the
    // icon's top at 10 and the description follows directly: a title 19 high puts it at 29 and not
    // 50.
    if (textNeedsRearrangement)
    {
        platform::Rect t = titleLabel->frame();
        t.origin.y = icon.origin.y;
        titleLabel->setFrame(t);
        platform::Rect d = descriptionLabel->frame();
        d.origin.y = t.origin.y + t.size.height;
        descriptionLabel->setFrame(d);
    }
    const platform::Rect d = descriptionLabel->frame();
    return d.origin.y + d.size.height;
}

void VZAchievementProgressionList::layoutSubviews()
{
    VZTableCellHelper::layoutSubviews();
    placeTexts();
    if (!progressBar->isHidden())
    {
        // Worked out from the background's full width each time, not from the bar's own, so
        // repeated layouts do not shrink it further. At 40 percent it is 200 * 0.4 = 80 wide.
        platform::Rect bar = progressBackground->frame();
        bar.size.width = static_cast<float>(bar.size.width * percentComplete / 100.0);
        progressBar->setFrame(bar);
        if (!progressionBubbleContainer->isHidden())
        {
            platform::Rect b = progressionBubbleContainer->frame();
            // The bubble is centred on the bar's end and its bottom rests on the bar's middle
            // line: at 40 percent x is 65 + 80 - 18 = 127 and y is 30 + 6 - 18 = 18.
            b.origin.x = bar.origin.x + bar.size.width - b.size.width / 2;
            b.origin.y = bar.origin.y + bar.size.height / 2 - b.size.height;
            progressionBubbleContainer->setFrame(b);
        }
    }
    // Score and arrow share the right end of the row, so just one of them shows: the arrow where
    // the row can be tapped.
    const bool touches = isUserInteractionEnabled();
    gamerScoreContainer->setHidden(touches);
    disclosureIcon->setHidden(!touches);
}

void VZSelectAchievementToShareLeadingCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    gameIcon = imageView({8, 6, 32, 32});
    // The leading colons are needed because the member of the same name hides the file's helper
    // function.
    label = ::label({48, 12, 250, 20}, 14, true);
    contentView()->addSubview(gameIcon.get());
    contentView()->addSubview(label.get());
}

void VZSelectAchievementToShareLeadingCell::onResourceChanged(const Ref<platform::Object>&)
{
    // The passed resource is not used; the counts come from the local store, as they do for the
    // list below this row.
    const auto all = VZAchievement::achievements();
    label->setText(std::to_string(vz::compete::countUnlocked(all)) + " out of " + std::to_string(all.size()) +
                   " achievements unlocked");
    std::string ignored;
    auto info = vz::compete::localGameProfileInfo();
    // Without a game profile there is no URL, and the general unlocked picture is shown.
    showIcon(*gameIcon, ignored, info ? std::optional(info->iconUrl) : std::nullopt, kUnlocked);
}

namespace
{
// The leading row of the own-progress list that opens the bragging list.
class VZAchievementProgressionListLeadingCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override
    {
        VZTableCellHelper::initVZTableCellHelper(name);
        auto l = label({10, 12, 280, 20}, 15, true);
        // The text never changes, so the row needs no resource; the tap is handled by the list's
        // onCellWasClicked.
        l->setText("Brag about your achievements");
        contentView()->addSubview(l.get());
    }
};
} // namespace

namespace vz::compete
{

void registerAchievementPages()
{
    // The strings must fit the names the pages ask for: "AchievementProgressionListLeading" is
    // found as "VZAchievementProgressionListLeadingCell". The progress row's class lacks the
    // "Cell" ending, so its string adds it.
    auto& r = vz::ClassRegistry::shared();
    r.define<VZAchievementListController>("VZAchievementListController");
    r.define<VZSelectAchievementToShareController>("VZSelectAchievementToShareController");
    r.define<VZAchievementCompareListCell>("VZAchievementCompareListCell");
    r.define<VZAchievementProgressionList>("VZAchievementProgressionListCell");
    r.define<VZAchievementProgressionListLeadingCell>("VZAchievementProgressionListLeadingCell");
    r.define<VZSelectAchievementToShareLeadingCell>("VZSelectAchievementToShareLeadingCell");
    // Another area may have defined this shared row already, and its definition is then kept.
    if (!r.named("VZDefaultLeadingCell"))
        r.define<VZDefaultLeadingCell>("VZDefaultLeadingCell");
}

} // namespace vz::compete
