/*
 * Lists the player's picture sources as table rows, changes the source on a tap, and polls the
 * server until the changed picture has arrived. A tap leads to a login page, a source change, an
 * upload of nothing (the default icon) or a picked image that is squared and sent as JPEG. Uploads
 * and the refresh button meet in _refreshProfilePictures, which remembers the credentials now in
 * the table. _redownloadCredentials and _refreshSuccess then compare their update times with those
 * in the replies, so the snapshot must be taken before the new list is shown. The rows work out
 * their checkmark from the local user, which has to be updated before the table reloads.
 */
#include "kit/pages/social/VZProfilePicturePages.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using platform::Ref;

namespace
{

// Shared by the two failure handlers. The alert has no delegate, so dismissing it calls nothing
// back on the page.
void problem(const std::string& message)
{
    platform::AlertView::alertWithTitle("Oops! There was a problem", message, nullptr, "Ok", {})->show();
}

Ref<platform::ImageView> imageView(platform::Rect frame)
{
    auto v = platform::make<platform::ImageView>();
    (void)v->initWithFrame(frame);
    return v;
}

// Where a modal goes when there is no dashboard: over the key window's root page.
platform::ViewController* modalPresenter()
{
    // The root controller is cast because it need not be a view controller. If the cast fails, the
    // key window's root is used, and with no key window the result is null, which show() accepts.
    if (auto* root = dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()))
        return root;
    platform::Window* key = platform::Window::keyWindow();
    return key ? key->rootViewController() : nullptr;
}

} // namespace

// Returns null when the image has no bitmap behind it or no drawing context is available.
// _imageSelected reports that as a failed change.
Ref<platform::PlatformImage> vz::pages::profilePictureFromImage(const platform::PlatformImage& image)
{
    const Ref<platform::Image>& source = image.CGImage();
    if (!source)
        return {};
    // A scale of 1 makes one point one pixel, so the result is 50 × 50 pixels on high-density
    // screens too.
    platform::beginImageContext({kProfilePictureSide, kProfilePictureSide}, false, 1.0f);
    platform::GraphicsContext* ctx = platform::currentContext();
    Ref<platform::PlatformImage> result;
    if (ctx)
    {
        // The mirror and the half turn together flip the y axis and leave x alone. The point (10,
        // -50) turns to (-10, 50) and is mirrored to (10, 50), so the rectangle from y = -50 to 0
        // lands on the bitmap's 0 to 50. Without the negative origin the picture would be drawn
        // outside the bitmap.
        ctx->scaleCTM(-1, 1);
        ctx->rotateCTM(kProfilePictureRotation);
        ctx->drawImage({0, -kProfilePictureSide, kProfilePictureSide, kProfilePictureSide}, *source);
        result = platform::imageFromCurrentImageContext();
    }
    // Stands outside the null check so that the begun context is popped on both paths. The result
    // has to be read before this call.
    platform::endImageContext();
    return result;
}

// An empty result tells the row to show text in place of an icon. The type strings must stay in
// step with credentialControllerName, as an unlinked network row needs both its icon and its login
// page.
std::optional<std::string> vz::pages::credentialImageName(const std::string& type)
{
    if (type == "snclient")
        return std::string("VZProfilePictureFacebookIcon.png");
    if (type == "twitter")
        return std::string("VZProfilePictureTwitterIcon.png");
    return std::nullopt;
}

// The returned name is what VZControllerLoader is given when an unlinked network's row is tapped.
std::optional<std::string> vz::pages::credentialControllerName(const std::string& type)
{
    if (type == "snclient")
        return std::string("FacebookAccountLogin");
    if (type == "twitter")
        return std::string("TwitterAccountLogin");
    return std::nullopt;
}

// ---------------------------------------------------------------- row

void VZProfilePictureCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, 60});
    // The picture is centred in the 60-point row: 6 above, 48 high, 6 below. The icon and the text
    // label start at the same x because onResourceChanged shows one and hides the other.
    profilePictureView = VZImageView::imageViewWithFrame({8, 6, 48, 48});
    credentialImageView = imageView({66, 15, 150, 30});
    credentialTextLabel = platform::Label::labelWithFrame({66, 19, 180, 22});
    credentialTextLabel->setBackgroundColor(platform::Color::clearColor());
    checkmark = imageView({262, 18, 24, 24});
    checkmark->setImage(VZImageLoader::loadImage("VZCheckmark.png"));
    for (platform::View* v : std::initializer_list<platform::View*>{
             profilePictureView.get(), credentialImageView.get(), credentialTextLabel.get(), checkmark.get()})
        contentView()->addSubview(v);
}

// Sets the checkmark, picture, icon or text, and accessory afresh for the given credential, so
// nothing of an earlier one stays in the row. An object of another class leaves the row as it was.
void VZProfilePictureCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto* c = dynamic_cast<VZUsersCredential*>(resource.get());
    if (!c)
        return;
    Ref<VZUser> me = VadoZidor::localUser();
    const std::string source = me ? me->profilePictureSource() : std::string();
    const bool hasOwnPicture = me && !me->profilePictureUrl().empty();
    // The source "Upload" stands for two rows, told apart by the user's picture URL. With a URL
    // the checkmark goes to the HTTP basic row, and with an empty URL to the default-icon row,
    // whose credential type is empty. With no local user the source is empty and no row is
    // checked.
    const bool current = (source == "TwitterCredential" && c->isTwitter()) ||
                         (source == "SnclientCredential" && c->isFacebook()) ||
                         (source == "Upload" && c->isHttpBasic() && hasOwnPicture) ||
                         (source == "Upload" && c->credentialType().empty() && !hasOwnPicture);
    checkmark->setHidden(!current);

    // A credential with a picture loads it over the player's default image. A typed credential
    // without one gets the unknown-picture image, and the untyped row keeps the player's default
    // as its actual picture.
    if (!c->credentialProfilePictureUrl().empty())
    {
        profilePictureView->setUseFacebookOverlay(c->isFacebook());
        profilePictureView->useLocalPlayerProfilePictureDefault();
        profilePictureView->setImageUrl(c->credentialProfilePictureUrl());
    }
    else if (!c->credentialType().empty())
    {
        profilePictureView->setUseFacebookOverlay(false);
        profilePictureView->setDefaultImage(VZImageLoader::loadImage("VZUnknownProfilePicture.png"));
    }
    else
    {
        profilePictureView->setUseFacebookOverlay(false);
        profilePictureView->useLocalPlayerProfilePictureDefault();
    }

    // Reset first, because a linked network and the default row set no accessory below. The
    // disclosure arrow marks rows whose tap opens something more: a login page or the picture
    // picker.
    setAccessoryType(platform::TableViewCellAccessoryType::None);
    if (auto icon = vz::pages::credentialImageName(c->credentialType()))
    {
        credentialImageView->setImage(VZImageLoader::loadImage(*icon));
        credentialImageView->setHidden(false);
        credentialTextLabel->setHidden(true);
        if (!c->isLinked())
            setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    }
    else if (c->isHttpBasic())
    {
        credentialTextLabel->setText("Choose your own!");
        credentialTextLabel->setHidden(false);
        credentialImageView->setHidden(true);
        setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    }
    else
    {
        credentialTextLabel->setText("Default Dedir Icon");
        credentialTextLabel->setHidden(false);
        credentialImageView->setHidden(true);
    }
}

// ---------------------------------------------------------------- picker

void VZCustomImagePickerController::show()
{
    // The presenter is kept so that hide() dismisses through the same controller, even if the root
    // has changed meanwhile. If there is none, nothing is shown and hide() does nothing.
    m_presenter = Ref<platform::ViewController>(modalPresenter());
    if (m_presenter)
        m_presenter->presentModalViewController(Ref<platform::ViewController>(this), true);
}

void VZCustomImagePickerController::hide()
{
    if (m_presenter)
        m_presenter->dismissModalViewControllerAnimated(true);
    m_presenter = nullptr;
}

// ---------------------------------------------------------------- page

VZSelectProfilePictureController::~VZSelectProfilePictureController()
{
    // The observer and the timer hold a plain pointer to this page, and the popover, picker and
    // sheet have it as their delegate. They can outlive the page if someone else retains them, so
    // each link is cut here.
    if (m_orientationToken)
        platform::NotificationCenter::defaultCenter().removeObserver(m_orientationToken);
    if (m_retry)
        m_retry->invalidate();
    if (m_popover)
        m_popover->setDelegate(nullptr);
    if (m_picker)
        m_picker->setDelegate(nullptr);
    if (m_sourceSheet)
        m_sourceSheet->setDelegate(nullptr);
}

void VZSelectProfilePictureController::viewDidLoad()
{
    setTitle("Change Profile Picture");
    VZTableSequenceControllerHelper::viewDidLoad();
    // The token is kept because the destructor needs it to remove the observer.
    m_orientationToken = platform::NotificationCenter::defaultCenter().addObserver(
        VZNSNotificationDashboardOrientationChanged, nullptr,
        [this](const platform::Notification& n) { orientationDidChange(n); });
    m_refreshButton = platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Refresh, [this](platform::BarButtonItem&) { _clickedRefresh(); });
    navigationItem()->setRightBarButtonItem(m_refreshButton);
}

void VZSelectProfilePictureController::viewDidAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidAppear(animated);
    // Set when a login page was pushed, so this runs on the way back from it. The list is
    // downloaded first, so that a newly linked network is in the table before _refreshSuccess
    // starts the full refresh.
    if (m_redownloadOnNextAppear)
    {
        m_redownloadOnNextAppear = false;
        m_refreshOnNextRedownload = true;
        _redownloadCredentials();
    }
}

Ref<VZService> VZSelectProfilePictureController::getService()
{
    return VZUsersCredentialService::sharedInstance();
}

// Loads the same credential list as _redownloadCredentials, but with the caller's callbacks, so
// this load takes no part in the refresh count.
void VZSelectProfilePictureController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    (void)VZUsersCredentialService::getProfilePictureCredentialsForLocalUser(onSuccess, onFailure);
}

// The empty credential type of the added object is what the row and the click handler test to
// recognise the default icon.
void VZSelectProfilePictureController::onBeforeResourcesProcessed(const Ref<VZPaginatedSeries>& series)
{
    // The default-icon row: no type, no picture, always last.
    if (series)
        series->addObject(platform::make<VZUsersCredential>());
}

// One mapping is enough, as the default-icon row is a VZUsersCredential too.
void VZSelectProfilePictureController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUsersCredential::resourceClassRecord(), "ProfilePicture");
}

// Stretches the header to the page's width and keeps its height. If the page sits in a frame
// wrapper, the wrapped view's width counts, since the wrapper's own may include the frame.
void VZSelectProfilePictureController::onTableHeaderCreated(platform::Object& header)
{
    auto* v = dynamic_cast<platform::View*>(&header);
    if (!v)
        return;
    platform::View* page = view();
    if (auto* wrapper = dynamic_cast<VZFramedContentWrapperView*>(page); wrapper && wrapper->wrappedView())
        page = wrapper->wrappedView();
    platform::Rect f = v->frame();
    f.size.width = page->frame().size.width;
    v->setFrame(f);
}

void VZSelectProfilePictureController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                        const platform::IndexPath& path)
{
    auto c = platform::ref_cast<VZUsersCredential>(resource);
    if (!c)
        return;
    // Remembered so that _openPicker can later point its popover at this row, after the action
    // sheet has been answered.
    m_selectedPath = path;
    // A network that is not linked yet cannot serve as the source, so its login page is opened and
    // no change is sent. The flag makes viewDidAppear reload the list on return.
    if (!c->isLinked() && (c->isFacebook() || c->isTwitter()))
    {
        m_redownloadOnNextAppear = true;
        auto name = vz::pages::credentialControllerName(c->credentialType());
        Ref<platform::ViewController> login = name ? VZControllerLoader::load(*name, nullptr) : nullptr;
        if (auto* page = dynamic_cast<VZCredentialLoginPage*>(login.get()))
            page->setAddingAdditionalCredential(true);
        if (login && navigationController())
            navigationController()->pushViewController(login, true);
        return;
    }
    // Sending no data selects the default icon. It shares the success handler with a real upload
    // and so goes through the same refresh.
    if (c->credentialType().empty())
    {
        showLoadingScreen();
        (void)VZUsersCredentialService::uploadProfilePictureLocalUser(
            std::nullopt, VZDelegate(this, &VZSelectProfilePictureController::_uploadSuccessWithIgnored),
            VZDelegate(this, &VZSelectProfilePictureController::_selectSourceFailure));
    }
    else if (c->isHttpBasic())
        _presentCustomImageActionSheet();
    else
    {
        showLoadingScreen();
        (void)VZUsersCredentialService::selectProfilePictureSourceForLocalUser(
            c->credentialType(), VZDelegate(this, &VZSelectProfilePictureController::_selectSourceSuccess, c),
            VZDelegate(this, &VZSelectProfilePictureController::_selectSourceFailure));
    }
    if (platform::TableView* table = tableView())
        table->deselectRowAtIndexPath(path, true);
}

// The tapped credential was bound into the delegate and arrives as the second argument, while the
// service's own result is not used. The local user is changed before the reload because the rows
// read it to place the checkmark.
void VZSelectProfilePictureController::_selectSourceSuccess(Ref<platform::Object>,
                                                            Ref<platform::Object> credential)
{
    auto* c = dynamic_cast<VZUsersCredential*>(credential.get());
    if (Ref<VZUser> me = VadoZidor::localUser(); me && c)
    {
        me->changeProfilePictureUrl(c->credentialProfilePictureUrl(), c->isFacebook(), c->isTwitter(),
                                    c->isHttpBasic());
        VadoZidor::setLocalUser(me);
    }
    _reloadTableData();
    hideLoadingScreen();
}

// Serves a failed source change, a failed upload and a picture that could not be turned into a
// JPEG.
void VZSelectProfilePictureController::_selectSourceFailure()
{
    hideLoadingScreen();
    problem("Something went wrong and we weren't able to save your change. Please try again later.");
}

// Waits for the upload's row alone, since the networks' pictures are not affected by an upload.
void VZSelectProfilePictureController::_uploadSuccessWithIgnored()
{
    _refreshProfilePictures(vz::pages::kRefreshUpload);
}

// ---- the picture of the player's own

void VZSelectProfilePictureController::_presentCustomImageActionSheet()
{
    // Without a camera there is nothing to choose between, so the library opens at once.
    if (!platform::ImagePickerController::isSourceTypeAvailable(platform::ImagePickerSourceType::Camera))
    {
        _openPicker(platform::ImagePickerSourceType::PhotoLibrary);
        return;
    }
    // An earlier sheet loses its delegate before it is replaced, so a late answer from it does not
    // reach this page.
    if (m_sourceSheet)
        m_sourceSheet->setDelegate(nullptr);
    m_sourceSheet = platform::ActionSheet::sheetWithTitle("", this, "Cancel", "",
                                                          {"Take Photo With Camera", "Choose From Library"});
    m_sourceSheet->setActionSheetStyle(platform::ActionSheetStyle::BlackTranslucent);
    // Falls back from the dashboard's top view to this page's window, and to the key window if the
    // page is in none.
    platform::View* in = VZDashboard::getTopLevelView();
    if (!in)
        in =
            view()->window() ? static_cast<platform::View*>(view()->window()) : platform::Window::keyWindow();
    m_sourceSheet->showInView(in);
}

// The base class receives alert answers through this method as well, so the sheet is recognised by
// identity and everything else is passed on.
void VZSelectProfilePictureController::clickedButtonAtIndex(platform::AlertBase& alert, int index)
{
    if (m_sourceSheet && &alert == m_sourceSheet.get())
    {
        // The cancel index is read before the sheet is released. Of the other buttons, index 0 is
        // the camera and index 1 the library, in the order of the titles given to the sheet.
        const int cancel = m_sourceSheet->cancelButtonIndex();
        m_sourceSheet->setDelegate(nullptr);
        m_sourceSheet = nullptr;
        if (index == cancel)
            return;
        _openPicker(index == 0 ? platform::ImagePickerSourceType::Camera
                               : platform::ImagePickerSourceType::PhotoLibrary);
        return;
    }
    VZTableSequenceControllerHelper::clickedButtonAtIndex(alert, index);
}

void VZSelectProfilePictureController::_openPicker(platform::ImagePickerSourceType source)
{
    m_picker = platform::make<VZCustomImagePickerController>();
    m_picker->setSourceType(source);
    m_picker->setAllowsEditing(true);
    m_picker->setDelegate(this);
    // On a large screen the picker goes into a popover, elsewhere it is shown as a modal.
    // _closePicker tells the two apart by whether m_popover is set.
    if (vz::ui::isLargeScreen() && platform::PopoverController::isAvailable())
    {
        m_popover = platform::PopoverController::controllerWithContentViewController(m_picker);
        m_popover->setDelegate(this);
        platform::TableView* table = tableView();
        // The table returns no cell for a row that is scrolled out of sight. The popover then
        // points at a row-sized area, 320 × 60, at the top of the page.
        auto* cell = table && m_selectedPath
                         ? dynamic_cast<VZProfilePictureCell*>(table->cellForRowAtIndexPath(*m_selectedPath))
                         : nullptr;
        if (cell)
            m_popover->presentPopoverFromRect(cell->credentialImageView->frame(), cell,
                                              platform::PopoverArrowDirectionAny, true);
        else
            m_popover->presentPopoverFromRect({0, 0, 320, 60}, view(), platform::PopoverArrowDirectionAny,
                                              true);
        return;
    }
    m_picker->show();
}

void VZSelectProfilePictureController::_closePicker()
{
    if (m_popover)
    {
        // The delegate is cleared first so that this dismissal is not reported back to the page as
        // one made by the player.
        m_popover->setDelegate(nullptr);
        m_popover->dismissPopoverAnimated(true);
        m_popover = nullptr;
    }
    else if (m_picker)
        m_picker->hide();
}

void VZSelectProfilePictureController::didFinishPickingMediaWithInfo(
    platform::ImagePickerController&, const platform::ImagePickerMediaInfo& info)
{
    // Holds the picker for the length of the call, because it is the object calling us and closing
    // drops other references to it.
    Ref<VZCustomImagePickerController> keep = m_picker;
    _closePicker();
    // Editing is allowed, so the cropped version is preferred, with the original as the fallback.
    Ref<platform::PlatformImage> picture = info.imageForKey(platform::kImagePickerControllerEditedImage);
    if (!picture)
        picture = info.imageForKey(platform::kImagePickerControllerOriginalImage);
    if (picture)
        _imageSelected(*picture);
}

void VZSelectProfilePictureController::imagePickerControllerDidCancel(platform::ImagePickerController&)
{
    Ref<VZCustomImagePickerController> keep = m_picker;
    _closePicker();
}

// The popover is already gone when this is called, so the reference is merely dropped.
void VZSelectProfilePictureController::popoverControllerDidDismissPopover(platform::PopoverController&)
{
    m_popover = nullptr;
}

// Closes an open popover on a real change of orientation, as its anchor was computed for the old
// layout. A notification that lacks either value, or has the same one twice, leaves it open.
void VZSelectProfilePictureController::orientationDidChange(const platform::Notification& n)
{
    const platform::Value* to = n.userInfo.find(VZNSNotificationInfoNewOrientation);
    const platform::Value* from = n.userInfo.find(VZNSNotificationInfoOldOrientation);
    if (!m_popover || !to || !from || to->integerValue() == from->integerValue())
        return;
    m_popover->setDelegate(nullptr);
    m_popover->dismissPopoverAnimated(true);
    m_popover = nullptr;
}

// A picture that cannot be squared or encoded ends here with an alert and no request. This matters
// because an upload without data would select the default icon.
void VZSelectProfilePictureController::_imageSelected(const platform::PlatformImage& image)
{
    Ref<platform::PlatformImage> square = vz::pages::profilePictureFromImage(image);
    std::optional<platform::Data> jpeg;
    if (square)
        jpeg = platform::imageJPEGRepresentation(*square, vz::pages::kProfilePictureJpegQuality);
    if (!jpeg)
    {
        _selectSourceFailure();
        return;
    }
    (void)VZUsersCredentialService::uploadProfilePictureLocalUser(
        jpeg, VZDelegate(this, &VZSelectProfilePictureController::_uploadSuccessWithIgnored),
        VZDelegate(this, &VZSelectProfilePictureController::_selectSourceFailure));
    showLoadingScreen();
}

// ---- refreshing

void VZSelectProfilePictureController::_clickedRefresh()
{
    _refreshProfilePictures(vz::pages::kRefreshAll);
}

// Records which credentials must change, then asks the server to update the pictures. Success
// leads to _redownloadCredentials. The button stays disabled until the refresh ends in success or
// failure, so a second one cannot be started from it meanwhile.
void VZSelectProfilePictureController::_refreshProfilePictures(int flags)
{
    m_refreshCount = 0;
    if (m_refreshButton)
        m_refreshButton->setEnabled(false);
    // Credentials left over from a failed refresh are dropped, or the new one might wait for them.
    m_facebookWaiting = m_twitterWaiting = m_httpBasicWaiting = nullptr;
    // The objects now in the table carry the old update times that _refreshSuccess compares
    // against. Networks that are not linked are passed over, as no new picture can be expected
    // from them.
    if (m_sections && !m_sections->empty() && m_sections->front()->page)
        for (const auto& o : *m_sections->front()->page)
        {
            auto c = platform::ref_cast<VZUsersCredential>(o);
            if (!c)
                continue;
            if (c->isFacebook() && c->isLinked())
                m_facebookWaiting = c;
            else if (c->isTwitter() && c->isLinked())
                m_twitterWaiting = c;
            else if (c->isHttpBasic())
                m_httpBasicWaiting = c;
        }
    // The flags are bits: kRefreshUpload is 4, and 4 & 1 and 4 & 2 are both 0, so the two networks
    // are dropped and the upload stays. kRefreshAll is 7 and drops none.
    if (!(flags & vz::pages::kRefreshFacebook))
        m_facebookWaiting = nullptr;
    if (!(flags & vz::pages::kRefreshTwitter))
        m_twitterWaiting = nullptr;
    if (!(flags & vz::pages::kRefreshUpload))
        m_httpBasicWaiting = nullptr;
    showLoadingScreen();
    (void)VZUsersCredentialService::requestProfilePictureUpdateForLocalUser(
        VZDelegate(this, &VZSelectProfilePictureController::_redownloadCredentials),
        VZDelegate(this, &VZSelectProfilePictureController::_refreshFailure));
}

// Reached from the update request, from the retry timer and from viewDidAppear after a login.
// Clearing m_retry makes isRetryPending() false while the download is under way.
void VZSelectProfilePictureController::_redownloadCredentials()
{
    m_retry = nullptr;
    ++m_refreshCount;
    (void)VZUsersCredentialService::getProfilePictureCredentialsForLocalUser(
        VZDelegate(this, &VZSelectProfilePictureController::_refreshSuccess),
        VZDelegate(this, &VZSelectProfilePictureController::_refreshFailure));
}

// Replies that leave something waiting and will be retried do not come here, so the table keeps
// its rows until the refresh is over.
void VZSelectProfilePictureController::showReply(const Ref<VZPaginatedSeries>& series)
{
    VZTableSequenceControllerHelper::_onDataLoaded(series, false);
}

// Decides after each download whether to finish, to wait and try again, or to give up.
void VZSelectProfilePictureController::_refreshSuccess(Ref<VZPaginatedSeries> series)
{
    // The first list after a login is shown before the refresh starts, because
    // _refreshProfilePictures takes its snapshot from the table. That refresh sets the count back
    // to 0, so this download is not one of the three.
    if (m_refreshOnNextRedownload)
    {
        showReply(series);
        m_refreshOnNextRedownload = false;
        _clickedRefresh();
        return;
    }
    // The results are collected in flags and applied after the loop. Clearing the waiting members
    // inside it would make the check for waiting networks below depend on the order of the rows.
    bool facebookDone = false, twitterDone = false, uploadDone = false;
    if (series)
        for (const auto& o : *series)
        {
            auto* c = dynamic_cast<VZUsersCredential*>(o.get());
            if (!c)
                continue;
            // Any difference in the update time counts as arrival, not just a later one.
            if (c->isFacebook() && m_facebookWaiting &&
                c->profilePictureUpdatedAt() != m_facebookWaiting->profilePictureUpdatedAt())
                facebookDone = true;
            if (c->isTwitter() && m_twitterWaiting &&
                c->profilePictureUpdatedAt() != m_twitterWaiting->profilePictureUpdatedAt())
                twitterDone = true;
            if (c->isHttpBasic() && m_httpBasicWaiting &&
                c->profilePictureUpdatedAt() != m_httpBasicWaiting->profilePictureUpdatedAt())
            {
                uploadDone = true;
                // True after an upload, whose flags leave no network waiting, and in a full
                // refresh with no linked network. Otherwise the local user is left alone, since
                // the player's current source may be a network.
                if (!m_facebookWaiting && !m_twitterWaiting)
                    if (Ref<VZUser> me = VadoZidor::localUser())
                    {
                        me->changeProfilePictureUrl(c->credentialProfilePictureUrl(), false, false, true);
                        VadoZidor::setLocalUser(me);
                    }
            }
        }
    // A picture that has arrived stays cleared, so later downloads wait for the remaining ones
    // alone.
    if (facebookDone)
        m_facebookWaiting = nullptr;
    if (twitterDone)
        m_twitterWaiting = nullptr;
    if (uploadDone)
        m_httpBasicWaiting = nullptr;
    // Also true on the first reply if nothing was recorded as waiting, for example when the list
    // has no HTTP basic row after an upload.
    if (!m_facebookWaiting && !m_twitterWaiting && !m_httpBasicWaiting)
    {
        hideLoadingScreen();
        if (m_refreshButton)
            m_refreshButton->setEnabled(true);
        showReply(series);
        return;
    }
    // Downloads 1 and 2 each start a 3 s timer if something is still missing. Download 3 makes the
    // count equal to the limit and falls through, after about 6 s of waiting plus the requests
    // themselves.
    if (m_refreshCount != vz::pages::kMaxPictureDownloads)
    {
        // The page stops the timer when it goes, so the timer need not keep it.
        m_retry = platform::Timer::scheduledTimer(vz::pages::kPictureDownloadInterval, false,
                                                  [this](platform::Timer&) { _redownloadCredentials(); });
        return;
    }
    // The last list is shown despite the failure, so pictures that did arrive become visible.
    showReply(series);
    _refreshFailure();
}

// Ends a refresh whose request or download failed, or whose pictures did not arrive in time. The
// button is enabled again so that the player can retry.
void VZSelectProfilePictureController::_refreshFailure()
{
    hideLoadingScreen();
    if (m_refreshButton)
        m_refreshButton->setEnabled(true);
    problem(
        "Something went wrong and we weren't able to refresh your profile pictures. Please try again later.");
}
