/*
 * Lists the invitations a player received, opens one on its own web page and shows an overlay
 * notice for a single invitation. The list controller asks VZInviteService for pages of invites;
 * each downloaded page lowers the unread count, and each row is drawn by the cell from its
 * VZInvite. Tapping a row pushes the web page, whose ignore action marks the list below for a
 * reload and pops itself, so the list refetches when it appears again. The overlay notice is
 * separate from that path: a static method loads it, fills it in and hands it to the dashboard.
 */
#include "kit/pages/social/VZReceivedInvitations.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZDashboard.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

using platform::Ref;

// ---- The list

void VZInvitationsController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    setTitle("Invitations");
}

void VZInvitationsController::viewWillAppear(bool animated)
{
    if (m_reloadOnWillAppear)
        reloadDataFromServer();
    VZTableSequenceControllerHelper::viewWillAppear(animated);
}

Ref<VZService> VZInvitationsController::getService()
{
    return VZInviteService::sharedInstance();
}

void VZInvitationsController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZInvite::resourceClassRecord(), "Invite");
}

void VZInvitationsController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure)
{
    doIndexActionWithPage(1, onSuccess, onFailure);
}

void VZInvitationsController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                    const VZDelegate& onFailure)
{
    VZInviteService::getInvitesForUser(VadoZidor::localUser(), page, onSuccess, onFailure);
}

void VZInvitationsController::onResourcesDownloaded(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::onResourcesDownloaded(series);
    // Held as a signed long so that the subtraction may pass zero: with 2 unread and 3 unviewed
    // invites on the page it reaches -1, which is stored as 0 instead of wrapping to a huge
    // unsigned value.
    long count = VadoZidor::unreadInviteCount();
    bool any = false;
    if (series)
        for (const auto& o : series->objects())
        {
            // Counts an object of whatever type, while only a VZInvite in state "unviewed" lowers
            // the count.
            any = true;
            if (auto invite = platform::ref_cast<VZInvite>(o); invite && invite->state == "unviewed")
                --count;
        }
    VadoZidor::setUnreadInviteCount(count < 0 ? 0u : static_cast<unsigned>(count));
    // The button is first set once a page brings at least one object, so this method gives an
    // empty list no Edit button.
    if (any)
        _updateEditButtonState();
}

void VZInvitationsController::onResourceWasDeleted(const Ref<platform::Object>& resource)
{
    auto invite = platform::ref_cast<VZInvite>(resource);
    if (!invite)
        return;
    // The row is already gone; should the server keep the invitation, reloading brings it back.
    VZInviteService::ignoreInvite(invite->resourceId(),
                                  VZDelegate(this, &VZInvitationsController::_ignoreSucceeded),
                                  VZDelegate(this, &VZInvitationsController::_ignoreFailed));
}

void VZInvitationsController::_ignoreFailed()
{
    platform::log("Ignoring an invitation failed; reloading the invitations");
    reloadDataFromServer();
}

void VZInvitationsController::onCellWasClicked(const Ref<platform::Object>& resource,
                                               const platform::IndexPath&)
{
    auto invite = platform::ref_cast<VZInvite>(resource);
    if (!invite || !navigationController())
        return;
    // The loader gives an empty Ref when the name makes no page of this type; the tap then does
    // nothing.
    if (auto page = VZViewInviteController::viewInviteControllerWithInviteId(invite->resourceId()))
        navigationController()->pushViewController(page, true);
}

// The id is not needed, because the whole list is fetched again. The fetch waits for
// viewWillAppear, as the invitation's page still covers the list at this point.
void VZInvitationsController::notifyInviteIgnored(const std::string&)
{
    m_reloadOnWillAppear = true;
}

void VZInvitationsController::_toggleEditing()
{
    if (platform::TableView* table = tableView())
        table->setEditing(!table->isEditing(), true);
    _updateEditButtonState();
}

void VZInvitationsController::_updateEditButtonState()
{
    // Without a table the state counts as not editing, so the button reads Edit. A new button item
    // is made on each call, and its handler holds a plain pointer to this controller.
    platform::TableView* table = tableView();
    const bool editing = table && table->isEditing();
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        editing ? platform::BarButtonSystemItem::Done : platform::BarButtonSystemItem::Edit,
        [this](platform::BarButtonItem&) { _toggleEditing(); }));
}

// ---- The row

void VZInviteCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // As high as the sender's picture and its margins (5 + 50 + 5), the three lines beside it.
    platform::Rect row = frame();
    // A frame already taller than 60 is kept; only a lower one is raised.
    row.size.height = std::max(row.size.height, 60.0f);
    setFrame(row);
    platform::View* content = contentView();
    inviteIcon = VZImageView::imageViewWithFrame({5, 5, 50, 50});
    gameTitle = platform::Label::labelWithFrame({62, 4, 220, 18});
    invitedBy = platform::Label::labelWithFrame({62, 22, 220, 16});
    userMessage = platform::Label::labelWithFrame({62, 38, 220, 18});
    // Sized to their lines: the game bold, the sender and the message smaller.
    gameTitle->setFont(platform::Font::boldSystemFontOfSize(15));
    invitedBy->setFont(platform::Font::systemFontOfSize(12));
    userMessage->setFont(platform::Font::systemFontOfSize(13));
    for (platform::Label* l : {gameTitle.get(), invitedBy.get(), userMessage.get()})
        l->setBackgroundColor(platform::Color::clearColor());
    freshnessIndicator = platform::View::viewWithFrame({290, 24, 10, 10});
    freshnessIndicator->setBackgroundColor(platform::Color::colorWithRed(0.2f, 0.6f, 1.0f, 1.0f));
    // The casts give the list one element type, as the braces hold pointers to different view
    // classes and a range-for cannot deduce a common one.
    for (platform::View* v :
         {static_cast<platform::View*>(inviteIcon.get()), static_cast<platform::View*>(gameTitle.get()),
          static_cast<platform::View*>(invitedBy.get()), static_cast<platform::View*>(userMessage.get()),
          freshnessIndicator.get()})
        content->addSubview(v);
}

// Each assignment overwrites what the previous invitation left, including the dot's hidden state,
// which is set both ways. An invite without a sender passes a null user to the picture and leaves
// the name after "Invited by " empty.
void VZInviteCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto invite = platform::ref_cast<VZInvite>(resource);
    if (!invite)
        return;
    if (inviteIcon)
        inviteIcon->useProfilePictureFromUser(invite->senderUser.get());
    if (gameTitle)
        gameTitle->setText(invite->clientApplicationName);
    if (invitedBy)
        invitedBy->setText("Invited by " + (invite->senderUser ? invite->senderUser->name() : std::string()));
    if (userMessage)
        userMessage->setText(invite->userMessage);
    if (freshnessIndicator)
        freshnessIndicator->setHidden(invite->state != "unviewed");
}

// ---- One invitation's page

Ref<VZViewInviteController>
VZViewInviteController::viewInviteControllerWithInviteId(const std::string& inviteId)
{
    // The id has to be set before the page asks getAction for its address, since the path is built
    // from it: id "42" gives "client_webviews/invites/42".
    auto page = platform::ref_cast<VZViewInviteController>(VZControllerLoader::load("ViewInvite", nullptr));
    if (page)
        page->resourceId = inviteId;
    return page;
}

// Maps the action name used by the web page to a method name, which webActionForMethod then turns
// into a callable. The string here and the one compared there must stay identical, colon included;
// the base class's actions are kept.
std::map<std::string, std::string> VZViewInviteController::getDispatchDictionary()
{
    auto actions = VZWebViewController::getDispatchDictionary();
    actions["ignoreInvite"] = "_webActionIgnoreInvite:";
    return actions;
}

VZWebViewController::WebAction VZViewInviteController::webActionForMethod(const std::string& methodName)
{
    if (methodName == "_webActionIgnoreInvite:")
        return [this](const Arguments& arguments) { return _webActionIgnoreInvite(arguments); };
    return VZWebViewController::webActionForMethod(methodName);
}

// Sends nothing to the server; it only tells the list and leaves the page.
bool VZViewInviteController::_webActionIgnoreInvite(const Arguments&)
{
    // Popping can drop the navigation controller's hold on this page while its own method is still
    // running, so this reference keeps it alive until the return.
    Ref<VZViewInviteController> keep(this);
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return true;
    // The list is looked up before the pop, while this page is still on the stack and has a
    // predecessor. Any other kind of page below is simply not told.
    if (auto* list = dynamic_cast<VZInvitationsController*>(nav->previousViewController(this)))
        list->notifyInviteIgnored(resourceId);
    nav->popViewControllerAnimated(true);
    return true;
}

// ---- The overlay notice

void VZInviteNotificationController::showInviteNotification(const std::string& text, const Ref<VZUser>& user,
                                                            const std::string& header)
{
    auto notice = platform::ref_cast<VZInviteNotificationController>(
        VZControllerLoader::load("InviteNotification", nullptr));
    if (!notice)
        return;
    (void)notice->view();
    // The labels and the picture exist only once the view() call above has run loadView; without
    // it these checks would skip every text.
    if (notice->headerText)
        notice->headerText->setText(header);
    if (notice->notificationText)
        notice->notificationText->setText(text);
    if (notice->userIcon)
        notice->userIcon->useProfilePictureFromUser(user.get());
    VZDashboard::presentModalOverlay(notice);
}

void VZInviteNotificationController::dismiss()
{
    VadoZidor::dismissDashboard();
}

void VZInviteNotificationController::loadView()
{
    auto root = platform::View::viewWithFrame({0, 0, 300, 100});
    bgImage = platform::make<platform::ImageView>();
    (void)bgImage->initWithFrame({0, 0, 300, 100});
    // The background is also the first subview added below, so the picture and the texts lie on
    // top of it.
    bgImage->setImage(Ref<platform::PlatformImage>(VZImageLoader::loadImage("VZNotificationBackground.png")));
    userIcon = VZImageView::imageViewWithFrame({10, 25, 50, 50});
    // An unknown player's picture until the invitation's sender is known.
    userIcon->useProfilePictureFromUser(nullptr);
    headerText = platform::Label::labelWithFrame({70, 20, 220, 20});
    notificationText = platform::Label::labelWithFrame({70, 44, 220, 36});
    root->addSubview(bgImage.get());
    root->addSubview(userIcon.get());
    root->addSubview(headerText.get());
    root->addSubview(notificationText.get());
    setView(root);
}

void VZInviteNotificationController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    if (!bgImage)
        return;
    if (const Ref<platform::PlatformImage>& image = bgImage->image())
    {
        // Half the size, cut to whole points, becomes the caps: a 41 by 21 picture gets 20 and 10,
        // so its corners keep their shape while the middle stretches. Without a picture only the
        // content mode is set.
        const platform::Size size = image->size();
        bgImage->setImage(image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                  static_cast<int>(size.height / 2)));
    }
    bgImage->setContentMode(platform::ContentMode::ScaleToFill);
}
