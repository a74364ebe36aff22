/*
 * Lists the followed players who have one game and opens a player's profile when a row is tapped.
 * The loader's parameters choose the game, the request goes out through the friends service, and
 * the cell draws the players that come back. While the page is on screen it listens for presence
 * changes, and each one fetches the list from the server again. When the list is empty,
 * credentials in the reply's metadata can bring up an import page instead.
 */
#include "kit/pages/dashboard/VZWhosPlayingController.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"
#include "kit/pages/common/VZProfileLink.h"
#include "kit/services/VZFriendsService.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/graphics/Font.h"

#include <algorithm>

using platform::Ref;

VZWhosPlayingController::~VZWhosPlayingController()
{
    // A page can be destroyed while still registered, with no viewWillDisappear before it, so it
    // unregisters here too; otherwise the centre would keep an observer that no longer exists.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// A key missing from the parameters leaves its field as it was, so a second call can change one
// value and keep the others.
void VZWhosPlayingController::customLoader(const platform::Dictionary& params)
{
    if (const platform::Value* v = params.find("applicationName"))
        applicationName = v->stringValue();
    if (const platform::Value* v = params.find("applicationId"))
        applicationId = v->stringValue();
    if (const platform::Value* v = params.find("applicationIconUrl"))
        applicationIconUrl = v->stringValue();
}

Ref<VZService> VZWhosPlayingController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZWhosPlayingController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZGamePlayer::resourceClassRecord(), "WhosPlaying");
}

// A page of 0 is asked for as 1, so 0 and 1 fetch the same rows and 3 fetches the third page. An
// empty applicationId is sent as no value at all rather than as an empty id.
void VZWhosPlayingController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                    const VZDelegate& onFailure)
{
    (void)VZFriendsService::getUsersWithAppFollowedByUser(
        applicationId.empty() ? std::nullopt : std::optional<std::string>(applicationId), userId,
        int(page ? page : 1), onSuccess, onFailure);
}

Ref<platform::View> VZWhosPlayingController::createPlainTableSectionHeader(std::size_t section)
{
    const std::optional<SectionList>& sections = this->sections();
    // Both a missing list and an index past its end give no header; with two sections, index 2 is
    // already past the end.
    if (!sections || section >= sections->size())
        return {};
    Ref<platform::View> header = VZControllerLoader::loadView("WhosPlayingSectionHeaderView", nullptr);
    if (!header)
        return {};
    if (auto* title = dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(header.get(), 1)))
        title->setText((*sections)[section]->title);
    return header;
}

void VZWhosPlayingController::onCellWasClicked(const Ref<platform::Object>& resource,
                                               const platform::IndexPath&)
{
    if (auto player = platform::ref_cast<VZGamePlayer>(resource))
        vz::pages::showProfileForUser(player->user());
}

platform::Ref<platform::ViewController> VZWhosPlayingController::getNoDataFoundViewController()
{
    const auto credentials = getMetaDataOfType<VZUsersCredential>();
    if (credentials.empty())
        return {};
    auto page = platform::ref_cast<VZFullScreenImportFriendsMessage>(
        VZControllerLoader::load("FullscreenImportFriendsMessage", nullptr));
    if (!page)
        return page;
    page->setMissingCredentials(credentials, getNoDataFoundMessage());
    page->owner = this;
    return page;
}

void VZWhosPlayingController::viewWillAppear(bool animated)
{
    (void)view();
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    // The flag keeps one registration per appearance: a second viewWillAppear without a
    // viewWillDisappear between them would otherwise add the observer twice and could reload the
    // list twice for one change.
    if (!m_observing)
    {
        m_observing = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, &VZWhosPlayingController::friendPresenceDidChange, VZNSNotificationFriendPresenceChanged);
    }
}

void VZWhosPlayingController::viewWillDisappear(bool animated)
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared together with the removal: left true, it would stop the next viewWillAppear from
    // registering, and presence changes would go unnoticed.
    m_observing = false;
    VZTableSequenceControllerHelper::viewWillDisappear(animated);
}

void VZWhosPlayingCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // As high as the picture and its margins (6 + 50 + 6): the name, the game and "Online" beside it.
    platform::Rect row = frame();
    // A taller row keeps its height: 44 becomes 62, 80 stays 80.
    row.size.height = std::max(row.size.height, 62.0f);
    setFrame(row);
    platform::View& content = *contentView();
    profilePictureView = VZImageView::imageViewWithFrame({6, 6, 50, 50});
    content.addSubview(profilePictureView.get());
    auto label = [&content](platform::Rect f, float size, bool bold)
    {
        auto l = platform::Label::labelWithFrame(f);
        l->setFont(bold ? platform::Font::boldSystemFontOfSize(size)
                        : platform::Font::systemFontOfSize(size));
        l->setBackgroundColor(platform::Color::clearColor());
        content.addSubview(l.get());
        return l;
    };
    nameLabel = label({64, 6, 170, 20}, 15, true);
    lastPlayedGameLabel = label({64, 28, 170, 16}, 12, false);
    onlineLabel = label({64, 44, 100, 14}, 11, true);
    onlineLabel->setText("Online");
    // The scores end 6 points before the row's end, whatever its width.
    const float w = content.bounds().size.width;
    // The player's own points (bold) with the points mark beside them, as the played games' rows
    // show points; the points in this game under them.
    gamerScoreLabel = label({w - 80, 8, 56, 18}, 13, true);
    gamerScoreIconView = platform::make<platform::ImageView>();
    (void)gamerScoreIconView->initWithFrame({w - 22, 9, 16, 16});
    gamerScoreIconView->setImage(VZImageLoader::loadImage("VZTableDedirPoints.png"),
                                 "VZTableDedirPoints.png");
    content.addSubview(gamerScoreIconView.get());
    // In a row 320 wide the player's points span 240 to 296, their mark 298 to 314 and this label
    // 240 to 314, so the lower label ends where the mark does.
    appGamerScoreLabel = label({w - 80, 32, 74, 18}, 13, false);
    // Both end at the row's right: the points next to their mark, the game's points under them.
    gamerScoreLabel->setTextAlignment(platform::TextAlignment::Right);
    appGamerScoreLabel->setTextAlignment(platform::TextAlignment::Right);
    for (platform::View* v : {static_cast<platform::View*>(gamerScoreLabel.get()),
                              static_cast<platform::View*>(gamerScoreIconView.get()),
                              static_cast<platform::View*>(appGamerScoreLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    // At 320 wide these end at 234, 6 points short of the scores at 240. Stretching their width
    // while the scores keep to the right end holds that gap as the row widens.
    for (platform::View* v : {static_cast<platform::View*>(nameLabel.get()),
                              static_cast<platform::View*>(lastPlayedGameLabel.get())})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
}

void VZWhosPlayingCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto player = platform::ref_cast<VZGamePlayer>(resource);
    if (!player || !player->user())
        return;
    const VZUser& user = *player->user();
    // The local player counts as present whatever online() says, so the player's own row shows
    // "Online" and "Playing".
    const bool present = user.online() || user.isLocalUser();
    onlineLabel->setHidden(!present);
    nameLabel->setText(user.name());
    profilePictureView->useProfilePictureFromUser(&user);
    lastPlayedGameLabel->setText((present ? "Playing " : "Last played ") + user.lastPlayedGameName());
    appGamerScoreLabel->setText(std::to_string(player->applicationGamerscore()));
    gamerScoreLabel->setText(std::to_string(user.gamerScore()));
}
