/*
 * Lets the player write a post and send it to Twitter, Facebook or both. Openers fill in the text,
 * picture and link through setters that load the view first, because viewDidLoad creates the text
 * row and resets the page's choices. Each appearance settles the ticks and refreshes the player's
 * credentials, from which the rows are rebuilt as connected or not. Sending gathers the ticked,
 * connected networks into one notification; a reply with status 430 starts a round of asking for
 * further rights, network by network, after which the post is sent again. Success closes the page
 * or the whole dashboard.
 */
#include "kit/pages/social/VZSendSocialNotificationController.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZXmlDocument.h"
#include "kit/netlib/oauth/OAuthAPIRequestLoader.h"
#include "kit/pages/common/VZCredentialPages.h"
#include "kit/ui/VZSocialNotificationApi.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::Ref;

namespace
{

// Whether the page closes the whole dashboard after a post instead of popping itself: one flag for
// every page of this kind, set only by the dashboard's launch.
bool gDismissDashboardWhenSent = false;

constexpr float kNetworkRowHeight = 44;
constexpr float kSubmitTextRowHeight = 110;

// Holds the wording and pictures for both states of a row, connected and not connected, so that
// _onDataLoaded can build every network row in one loop.
struct NetworkRow
{
    // Also serves as an index into the page's two-element arrays of ticks and missing rights, so
    // it has to be 0 or 1.
    int type;
    const char* connectText;
    const char* postText;
    const char* connectImage;
    const char* connectedIcon;
};

// In table order: Twitter above Facebook.
constexpr NetworkRow kNetworkRows[] = {
    {vz::pages::kNetworkTwitter, "Connect to Twitter", "Post to Twitter", "VZConnectToTwitter.png",
     "VZConnectedToTwitter.png"},
    {vz::pages::kNetworkFacebook, "Connect to Facebook", "Post to Facebook", "VZConnectToFacebook.png",
     "VZConnectedToFacebook.png"},
};

Ref<platform::ImageView> imageView(platform::Rect frame)
{
    auto v = platform::make<platform::ImageView>();
    (void)v->initWithFrame(frame);
    return v;
}

Ref<platform::Label> label(platform::Rect frame, float size)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    return l;
}

} // namespace

// ---------------------------------------------------------------- network row

void VZSendSocialNotificationCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kNetworkRowHeight});
    platform::View* content = contentView();

    // Two views of the full row size lie on top of each other, one for each connection state, and
    // setConnectedToNetwork shows one of them at a time.
    connetedView = platform::make<platform::View>();
    (void)connetedView->initWithFrame({0, 0, 320, kNetworkRowHeight});
    connectedNetworkIcon = imageView({10, 7, 30, 30});
    postToNetworkLabel = label({50, 11, 200, 22}, 16);
    sendToNetworkCheckBoxView = imageView({270, 9, 26, 26});
    connetedView->addSubview(connectedNetworkIcon.get());
    connetedView->addSubview(postToNetworkLabel.get());
    connetedView->addSubview(sendToNetworkCheckBoxView.get());

    notConnetedView = platform::make<platform::View>();
    (void)notConnetedView->initWithFrame({0, 0, 320, kNetworkRowHeight});
    connectToNetworkImage = imageView({10, 7, 30, 30});
    connectToNeworkLabel = label({50, 11, 240, 22}, 16);
    notConnetedView->addSubview(connectToNetworkImage.get());
    notConnetedView->addSubview(connectToNeworkLabel.get());

    // Both take the row's width when the table sizes the row (the check box keeps to the right).
    for (platform::View* v : {connetedView.get(), notConnetedView.get()})
        v->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    sendToNetworkCheckBoxView->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin);
    content->addSubview(connetedView.get());
    content->addSubview(notConnetedView.get());
    // Both setters skip views that do not exist yet, so they run after everything is built. The
    // row starts as not connected and unticked until createCell sets its real state.
    setConnectedToNetwork(false);
    setChecked(false);
}

void VZSendSocialNotificationCell::setChecked(bool checked)
{
    m_checked = checked;
    // Named, so that what the box shows can be read from the view (the tick is all a tap changes).
    const char* name = checked ? "VZCheckBoxSelected.png" : "VZCheckBox.png";
    if (sendToNetworkCheckBoxView)
        sendToNetworkCheckBoxView->setImage(VZImageLoader::loadImage(name), name);
}

void VZSendSocialNotificationCell::setConnectedToNetwork(bool connected)
{
    // The flag and the two hidden states change together: connected shows the check box side, not
    // connected shows the invitation to connect.
    m_connectedToNetwork = connected;
    if (connetedView)
        connetedView->setHidden(!connected);
    if (notConnetedView)
        notConnetedView->setHidden(connected);
}

// ---------------------------------------------------------------- text row

void VZSendSocialNotificationSubmitTextCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    setFrame({0, 0, 320, kSubmitTextRowHeight});
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    platform::View* content = contentView();
    gameIcon = VZImageView::imageViewWithFrame({10, 10, 50, 50});
    // Until the post's or the game's picture comes (and for a game without one), a game's icon.
    gameIcon->setDefaultImage(VZImageLoader::loadImage("VZDefaultApplicationIcon.png"));
    prePopulatedText = label({70, 8, 230, 54}, 14);
    // Zero means no limit on the number of lines, so the text wraps as far as its frame allows.
    prePopulatedText->setNumberOfLines(0);
    prePopulatedText->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // setPrepopulatedText reads this as the lower bound when it shrinks the font to fit, so a long
    // text goes from 14 down to 10 points at the smallest.
    prePopulatedText->setMinimumFontSize(10);
    prePopulatedText->setTextColor(platform::Color::whiteColor());
    message = platform::TextField::textFieldWithFrame({10, 70, 290, 31});
    message->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    message->setFont(platform::Font::systemFontOfSize(14));
    content->addSubview(gameIcon.get());
    content->addSubview(prePopulatedText.get());
    content->addSubview(message.get());
    // Called by hand because the row is built in code. It must follow the creation of the message
    // field, or the field would get neither its delegate nor its Send key.
    awakeFromNib();
}

void VZSendSocialNotificationSubmitTextCell::awakeFromNib()
{
    // A starting limit, replaced once setPrepopulatedText has worked out how much room the fixed
    // text leaves.
    maxMessageCharacters = 20;
    if (message)
    {
        // Makes the field ask this cell before each edit and when the return key is pressed.
        message->setDelegate(this);
        message->setReturnKeyType(platform::ReturnKeyType::Send);
    }
}

// Asks the service for the picture's address and returns; the answer comes through one of the two
// delegates, and either a failed or an unusable answer ends with the game's own icon.
void VZSendSocialNotificationSubmitTextCell::setSocialNotificationImageName(const std::string& name)
{
    (void)VZSocialNotificationService::getImageUrlForNotificationImageNamed(
        name, VZDelegate(this, &VZSendSocialNotificationSubmitTextCell::_imageUrlLoaded),
        VZDelegate(this, &VZSendSocialNotificationSubmitTextCell::_imageUrlFailed));
}

void VZSendSocialNotificationSubmitTextCell::_imageUrlLoaded(Ref<VZPaginatedSeries> series)
{
    // Only the first entry counts. A null or empty series, an entry of another type and an empty
    // address all lead to the game's icon.
    auto first =
        series && series->count() ? platform::ref_cast<VZImageUrl>(series->objectAtIndex(0)) : nullptr;
    if (first && !first->url.empty())
        setIconUrl(first->url);
    else
        _useGameIcon();
}

void VZSendSocialNotificationSubmitTextCell::_imageUrlFailed()
{
    _useGameIcon();
}

void VZSendSocialNotificationSubmitTextCell::_useGameIcon()
{
    // Without a profile the address is empty, which leaves the row to its default picture.
    auto info = VadoZidor::localGameProfileInfo();
    setIconUrl(info ? info->iconUrl : std::string());
}

void VZSendSocialNotificationSubmitTextCell::setDefaultImageName(const std::string& name)
{
    if (gameIcon)
        gameIcon->setDefaultImage(VZImageLoader::loadImage(name));
}

void VZSendSocialNotificationSubmitTextCell::setIconUrl(const std::string& url)
{
    if (gameIcon)
        gameIcon->setImageUrl(url);
}

bool VZSendSocialNotificationSubmitTextCell::shouldChangeCharactersInRange(platform::TextField& field,
                                                                           platform::Range range,
                                                                           const std::string& replacement)
{
    // Deleting always works; anything else only while the text it makes stays within the limit, so
    // that a long paste anywhere in the field is refused as a whole.
    if (replacement.empty())
        return true;
    // Measures the text as it would be after the edit, not the length of the insertion. With a
    // limit of 20 and 18 units in the field, replacing 3 selected units by 5 gives 20 and is
    // allowed, while replacing them by 6 gives 21 and is refused. Lengths are in UTF-16 units, as
    // in setPrepopulatedText, so many emoji count as 2.
    const std::string result = platform::replacingCharactersInRange(field.text(), range, replacement);
    return platform::utf16Length(result) <= maxMessageCharacters;
}

bool VZSendSocialNotificationSubmitTextCell::textFieldShouldReturn(platform::TextField& field)
{
    // The Send key takes the same path as the button, so with the button disabled nothing is
    // posted and the keyboard just closes. The pointer is not owning; the page clears it in its
    // destructor.
    if (sendSocialNotificationController)
        sendSocialNotificationController->send();
    field.resignFirstResponder();
    return true;
}

// ---------------------------------------------------------------- page

VZSendSocialNotificationController::VZSendSocialNotificationController()
    : VZTableControllerHelper(platform::TableViewStyle::Grouped)
{
}

// The row and the button are reference counted and may outlive the page, yet both point back to it
// without owning it. Clearing these links keeps a late key press or tap from reaching a destroyed
// page.
VZSendSocialNotificationController::~VZSendSocialNotificationController()
{
    if (m_submitTextCell)
        m_submitTextCell->sendSocialNotificationController = nullptr;
    if (m_sendButton)
        m_sendButton->setAction({});
}

void VZSendSocialNotificationController::ensureViewLoaded()
{
    // The openers set the page up right after making it: the text row must exist by then.
    if (!isViewLoaded() && !m_viewLoading)
    {
        // Guards against re-entry: a setter called while the view is still loading would otherwise
        // ask for the view again and recurse.
        m_viewLoading = true;
        (void)view();
        m_viewLoading = false;
    }
}

// Resets the page's choices as well as building its parts, so whatever changes those choices must
// run after it. This is why the setters begin with ensureViewLoaded.
void VZSendSocialNotificationController::viewDidLoad()
{
    VZTableControllerHelper::viewDidLoad();
    // The flag is shared by all pages of this kind, so a new page must not inherit the setting of
    // an earlier one.
    gDismissDashboardWhenSent = false;
    // -1 ticks both networks, 0 or 1 ticks only that network, and -2, set at the end of
    // _onDataLoaded, means that rows exist and their own ticks are to be kept.
    m_onlyCheckNetwork = -1;
    m_sendButton = platform::BarButtonItem::itemWithTitle("Send", platform::BarButtonItemStyle::Plain,
                                                          [this](platform::BarButtonItem&) { send(); });
    // Stays off until activateSendButton finds a network that is both ticked and connected.
    m_sendButton->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_sendButton);
    m_submitTextCell = platform::ref_cast<VZSendSocialNotificationSubmitTextCell>(
        loadCell("SendSocialNotificationSubmitText"));
    // The page goes on without a text row; the setters that use the row check for null.
    if (!m_submitTextCell)
    {
        platform::log("VZSendSocialNotificationController: no \"SendSocialNotificationSubmitText\" cell");
        return;
    }
    // Normal and selected backgrounds are separate views with the same picture, so selecting the
    // row does not change how it looks.
    auto normal = VZTableCellBackgroundView::defaultBackgroundView();
    auto selected = VZTableCellBackgroundView::defaultBackgroundView();
    normal->setImage(VZImageLoader::loadImage("VZLeadingCellBackground.png"));
    selected->setImage(VZImageLoader::loadImage("VZLeadingCellBackground.png"));
    m_submitTextCell->setBackgroundView(normal);
    m_submitTextCell->setSelectedBackgroundView(selected);
    m_submitTextCell->sendSocialNotificationController = this;
}

// Loads the view on demand; the result is still null when the cell could not be made.
VZSendSocialNotificationSubmitTextCell* VZSendSocialNotificationController::submitTextCell()
{
    ensureViewLoaded();
    return m_submitTextCell.get();
}

platform::BarButtonItem* VZSendSocialNotificationController::sendButton()
{
    ensureViewLoaded();
    return m_sendButton.get();
}

// Stores the fixed part of the post, fits it into its label and gives the player's own words what
// is left of the post's length. With no text the whole length is left for the message.
void VZSendSocialNotificationController::setPrepopulatedText(
    const std::optional<std::string>& text, const std::optional<std::string>& originalMessage)
{
    ensureViewLoaded();
    VZSendSocialNotificationSubmitTextCell* cell = m_submitTextCell.get();
    m_prepopulatedText.clear();
    if (text)
    {
        // Cut here because the limit below is an unsigned subtraction: the fixed part may never be
        // longer than the whole post, or the result would wrap to a huge number.
        m_prepopulatedText = platform::utf16Length(*text) > vz::pages::kMaxPrepopulatedCharacters
                                 ? platform::substringToIndex(*text, vz::pages::kMaxPrepopulatedCharacters)
                                 : *text;
        if (cell && cell->prePopulatedText)
        {
            platform::Label& shown = *cell->prePopulatedText;
            shown.setText(m_prepopulatedText);
            const platform::Font& font = *shown.font();
            // Looks for a size between the current one and the label's minimum at which the text
            // fits; an empty result leaves the font as it is.
            if (auto fitted = VZViewHelper::getFontToFitStringInSize(
                    m_prepopulatedText, shown.frame().size, font, font.pointSize(), shown.minimumFontSize()))
                shown.setFont(fitted);
        }
    }
    // A fixed text of 30 units, when not cut, leaves kMaxPostCharacters minus 30 for the message.
    // Both sides count UTF-16 units, the same measure the text row applies to edits.
    const std::size_t limit = vz::pages::kMaxPostCharacters - platform::utf16Length(m_prepopulatedText);
    if (!cell)
        return;
    cell->maxMessageCharacters = limit;
    // The message is cut to the same limit before it is set, since the row's check is there to
    // judge edits made in the field.
    if (originalMessage && cell->message)
        cell->message->setText(platform::utf16Length(*originalMessage) > limit
                                   ? platform::substringToIndex(*originalMessage, limit)
                                   : *originalMessage);
}

void VZSendSocialNotificationController::setImageType(const std::optional<std::string>& imageType,
                                                      const std::optional<std::string>& imageId,
                                                      const std::optional<std::string>& linkedUrl)
{
    ensureViewLoaded();
    auto n = platform::make<VZSocialNotification>();
    // The text is empty because _sendNow fills it in. A notification that fails to initialise is
    // dropped, and the one set before stays.
    if (n->initWithText("", imageType, imageId, linkedUrl))
        m_notification = n;
}

void VZSendSocialNotificationController::setImageName(const std::string& imageName,
                                                      const std::optional<std::string>& linkedUrl)
{
    ensureViewLoaded();
    auto n = platform::make<VZSocialNotification>();
    if (n->initWithTextImageNamed("", imageName, linkedUrl))
        m_notification = n;
    // The row looks up its picture by name on its own, whether or not the notification above could
    // be made.
    if (m_submitTextCell)
        m_submitTextCell->setSocialNotificationImageName(imageName);
}

// Has to follow setImageType or setImageName, which create the notification this address is stored
// in.
void VZSendSocialNotificationController::setImageUrl(const std::optional<std::string>& imageUrl,
                                                     const std::optional<std::string>& defaultImage)
{
    ensureViewLoaded();
    // Only a post that exists takes a picture.
    if (!m_notification)
        return;
    // An absent address is stored too and so clears an earlier one, while the row's picture
    // changes only for a value that is present.
    m_notification->imageUrl = imageUrl;
    if (!m_submitTextCell)
        return;
    if (defaultImage)
        m_submitTextCell->setDefaultImageName(*defaultImage);
    if (imageUrl)
        m_submitTextCell->setIconUrl(*imageUrl);
}

// Does not load the view itself, and viewDidLoad resets the flag, so this must be called after the
// view has loaded to have an effect.
void VZSendSocialNotificationController::setDismissDashboardWhenSent(bool dismiss)
{
    gDismissDashboardWhenSent = dismiss;
}

bool VZSendSocialNotificationController::dismissDashboardWhenSent()
{
    return gDismissDashboardWhenSent;
}

// Leaves only this network ticked on the first appearance and, if the player has no credential for
// it, opens its login once the credentials have come. Other values are ignored. The view is loaded
// first because viewDidLoad would set the choice back to -1.
void VZSendSocialNotificationController::setUseNetwork(int networkType)
{
    ensureViewLoaded();
    if (networkType == vz::pages::kNetworkFacebook || networkType == vz::pages::kNetworkTwitter)
        m_onlyCheckNetwork = networkType;
}

void VZSendSocialNotificationController::customLoader(const platform::Dictionary& params)
{
    // Tells a missing key from an empty value: the first gives no value at all, the second an
    // empty string.
    auto text = [&](const char* key) -> std::optional<std::string>
    {
        const platform::Value* v = params.find(key);
        if (!v)
            return std::nullopt;
        return v->stringValue();
    };
    setPrepopulatedText(text("text"), text("message"));
    const auto linked = text("linkedUrl");
    const auto image = text("imageName");
    // An empty link is treated like a missing one, so that no post carries a blank address.
    const auto link = linked && !linked->empty() ? linked : std::nullopt;
    // A picture name takes the link along with it; a link alone still needs a notification to
    // carry it. With neither, _sendNow makes a plain one when the post goes out.
    if (image && !image->empty())
        setImageName(*image, link);
    else if (link)
        setImageType(std::nullopt, std::nullopt, link);
    // Comes last on purpose: setPrepopulatedText has loaded the view by now, so the reset in
    // viewDidLoad can no longer undo it.
    setDismissDashboardWhenSent(true);
}

// ---- rows

VZSendSocialNotificationCell* VZSendSocialNotificationController::networkCell(int type) const
{
    // Before the first credentials arrive there are no sections, and callers get null for every
    // network.
    if (!m_sections || m_sections->empty())
        return nullptr;
    // The text row and the row shown without any connection share this section; the cast passes
    // over them.
    for (const auto& o : m_sections->front()->staticCells)
        if (auto* cell = dynamic_cast<VZSendSocialNotificationCell*>(o.get());
            cell && cell->networkType() == type)
            return cell;
    return nullptr;
}

void VZSendSocialNotificationController::viewWillAppear(bool animated)
{
    VZTableControllerHelper::viewWillAppear(animated);
    // Once rows exist their ticks are saved here, because the refresh below replaces the cells.
    // The player's choice thus survives a visit to a login page.
    if (m_onlyCheckNetwork == -2)
    {
        for (int type : {vz::pages::kNetworkFacebook, vz::pages::kNetworkTwitter})
            if (VZSendSocialNotificationCell* cell = networkCell(type))
                m_initChecked[type] = cell->checked();
    }
    else
    {
        // Traced for the first appearance: -1 ticks both, 0 ticks Facebook alone and 1 ticks
        // Twitter alone. createCell reads these values when it builds the rows.
        m_initChecked[vz::pages::kNetworkFacebook] = m_onlyCheckNetwork == -1 || m_onlyCheckNetwork == 0;
        m_initChecked[vz::pages::kNetworkTwitter] = m_onlyCheckNetwork == -1 || m_onlyCheckNetwork == 1;
    }
    _refreshData();
}

void VZSendSocialNotificationController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                                const VZDelegate& onFailure)
{
    (void)VZUsersCredentialService::getIndexOnSuccess(onSuccess, onFailure, true);
}

// Turns the credentials into rows. It first finds out which networks are connected, then builds
// the section, and last updates the button and opens a login if one was asked for.
void VZSendSocialNotificationController::_onDataLoaded(const Ref<VZPaginatedSeries>& series, bool)
{
    bool facebook = false, twitter = false;
    auto look = [&](const Ref<platform::Object>& o)
    {
        if (auto* credential = dynamic_cast<VZUsersCredential*>(o.get()))
        {
            // The flags only ever turn on, so several credentials for one network, in any order,
            // do no harm.
            facebook = facebook || credential->isFacebook();
            twitter = twitter || credential->isTwitter();
        }
    };
    // A null series counts as no credentials, so both networks appear as not connected.
    if (series)
        for (const auto& o : *series)
        {
            // A sectioned reply keeps the credentials in its first section's page.
            if (auto* section = dynamic_cast<VZTableSectionDescription*>(o.get()))
            {
                if (section->page)
                    for (const auto& c : *section->page)
                        look(c);
                break;
            }
            look(o);
        }

    std::vector<Ref<platform::Object>> rows;
    // The one text row made in viewDidLoad is used again after each reload, so words already typed
    // are kept. It is shown only when some network is connected; otherwise a notice row takes its
    // place.
    if (facebook || twitter)
        rows.push_back(m_submitTextCell);
    else if (auto notConnected = loadCell("NotConnectedToSocialNetwork"))
        rows.push_back(notConnected);
    // A row whose cell cannot be made is left out, and the other network still gets its own.
    for (const NetworkRow& r : kNetworkRows)
        if (auto cell = createCell(r.type, r.connectText, r.postText, r.connectImage, r.connectedIcon,
                                   r.type == vz::pages::kNetworkFacebook ? facebook : twitter))
            rows.push_back(cell);
    // The sections must be in place before the button is updated, because activateSendButton finds
    // the network rows through them.
    setSections(SectionList{VZTableSectionDescription::sectionWithTitleAndStaticCells("", std::move(rows))});
    _reloadTableData();
    activateSendButton();
    // For example, with Twitter asked for and only a Facebook credential present, the Twitter row
    // is ticked but not connected, Send stays off and the Twitter login opens.
    if (m_onlyCheckNetwork == vz::pages::kNetworkFacebook && !facebook)
        _openLogin(vz::pages::kNetworkFacebook);
    else if (m_onlyCheckNetwork == vz::pages::kNetworkTwitter && !twitter)
        _openLogin(vz::pages::kNetworkTwitter);
    // Keeps the login from opening again when the player comes back without signing in, and makes
    // viewWillAppear keep the rows' ticks from now on.
    m_onlyCheckNetwork = -2;
}

Ref<VZSendSocialNotificationCell> VZSendSocialNotificationController::createCell(
    int type, const std::string& connectText, const std::string& postText,
    const std::string& connectImageName, const std::string& connectedIconName, bool connected)
{
    auto cell = platform::ref_cast<VZSendSocialNotificationCell>(loadCell("SendSocialNotification"));
    if (!cell)
    {
        platform::log("VZSendSocialNotificationController: no \"SendSocialNotification\" cell");
        return {};
    }
    if (cell->connectToNeworkLabel)
        cell->connectToNeworkLabel->setText(connectText);
    if (cell->postToNetworkLabel)
        cell->postToNetworkLabel->setText(postText);
    if (cell->connectToNetworkImage)
        cell->connectToNetworkImage->setImage(
            connectImageName.empty() ? nullptr : VZImageLoader::loadImage(connectImageName));
    if (cell->connectedNetworkIcon)
        cell->connectedNetworkIcon->setImage(
            connectedIconName.empty() ? nullptr : VZImageLoader::loadImage(connectedIconName));
    // The range is checked before the type is used as an index; a type outside 0 and 1 starts
    // unticked. A tick is set even on a network that is not connected, so it already counts when
    // the player returns from the login.
    cell->setChecked(type >= 0 && type < 2 && m_initChecked[type]);
    cell->setNetworkType(type);
    cell->setConnectedToNetwork(connected);
    return cell;
}

void VZSendSocialNotificationController::configureCell(platform::TableViewCell* cell, bool asLeading,
                                                       bool asTrailing, bool asOdd)
{
    // The text row keeps its own background.
    if (cell && cell == m_submitTextCell.get())
        return;
    VZTableControllerHelper::configureCell(cell, asLeading, asTrailing, asOdd);
}

void VZSendSocialNotificationController::onCellWasClicked(const Ref<platform::Object>&,
                                                          const platform::IndexPath& path)
{
    // All rows of this page are in section 0; a path outside it, or a row beyond the end, is
    // ignored.
    if (!m_sections || m_sections->empty() || path.section != 0 || path.row < 0)
        return;
    const auto& rows = m_sections->front()->staticCells;
    if (std::size_t(path.row) >= rows.size())
        return;
    if (auto* cell = dynamic_cast<VZSendSocialNotificationCell*>(rows[std::size_t(path.row)].get()))
    {
        // A connected row switches its tick, and one not connected opens its login with the tick
        // unchanged. Tapping a row of another kind only brings the button up to date.
        if (cell->connectedToNetwork())
        {
            cell->setChecked(!cell->checked());
            if (platform::TableView* table = tableView())
                table->deselectRowAtIndexPath(path, true);
        }
        else
            _openLogin(cell->networkType());
    }
    activateSendButton();
}

void VZSendSocialNotificationController::_openLogin(int type)
{
    const char* name = type == vz::pages::kNetworkFacebook ? "FacebookAccountLogin" : "TwitterAccountLogin";
    Ref<platform::ViewController> page = VZControllerLoader::load(name, this);
    // A plain pointer to the same page, which the Ref above keeps alive until the navigation
    // controller receives it.
    auto* login = dynamic_cast<VZCredentialLoginPage*>(page.get());
    platform::NavigationController* nav = navigationController();
    if (!login || !nav)
    {
        platform::log(std::string("VZSendSocialNotificationController: cannot open \"") + name + "\"");
        return;
    }
    login->setAddingAdditionalCredential(true);
    // Brings the player back to this page after the login, where viewWillAppear fetches the
    // credentials again and the row turns to connected.
    login->setControllerToPopTo(this);
    // Posting permission is requested only for Facebook; the Twitter login is opened without it.
    if (type == vz::pages::kNetworkFacebook)
        login->setGetPostingPermission(true);
    nav->pushViewController(page, true);
}

// Send is enabled when at least one network is both ticked and connected. The same test in
// _sendNow picks the networks, so an enabled button means the post has somewhere to go.
void VZSendSocialNotificationController::activateSendButton()
{
    bool any = false;
    for (int type : {vz::pages::kNetworkFacebook, vz::pages::kNetworkTwitter})
        if (VZSendSocialNotificationCell* cell = networkCell(type))
            any = any || (cell->checked() && cell->connectedToNetwork());
    if (m_sendButton)
        m_sendButton->setEnabled(any);
}

// ---- sending

void VZSendSocialNotificationController::send()
{
    // A post started by the player begins a new round of asking for rights, unlike the repeat
    // after rights were granted, which passes false.
    _sendNow(true);
}

void VZSendSocialNotificationController::_sendNow(bool startsNewPass)
{
    ensureViewLoaded();
    // The button's state is the gate for every way of sending, the keyboard's Send key included.
    // It is switched off below for the time of the request, so a second press cannot send the post
    // twice.
    if (!m_sendButton || !m_sendButton->isEnabled())
    {
        if (m_submitTextCell && m_submitTextCell->message)
            m_submitTextCell->message->resignFirstResponder();
        return;
    }
    m_sendButton->setEnabled(false);
    // A repeat must keep the position reached in the round. If Facebook has just granted its
    // rights and the server still answers 430 for Facebook, the position is already past it, so
    // the post fails for good instead of asking again without end.
    if (startsNewPass)
    {
        // Each post the player sends may ask for posting rights again.
        _clearNeedingExtendedCredentials();
    }
    const std::string words =
        m_submitTextCell && m_submitTextCell->message ? m_submitTextCell->message->text() : std::string();
    const std::string text = m_prepopulatedText + "  " + words;
    if (m_notification)
    {
        // The notification is used again for later attempts, so the networks of the last one are
        // cleared; otherwise a network unticked since then would still get the post.
        m_notification->clearSendToNetworks();
        m_notification->text = text;
    }
    else
    {
        auto n = platform::make<VZSocialNotification>();
        if (!n->initWithText(text))
            return;
        m_notification = n;
    }
    // Reads the ticks at the moment of sending and skips a ticked network that is not connected.
    if (m_sections && !m_sections->empty())
        for (const auto& o : m_sections->front()->staticCells)
            if (auto* cell = dynamic_cast<VZSendSocialNotificationCell*>(o.get()))
                if (cell->checked() && cell->connectedToNetwork())
                    m_notification->addSendToNetwork(cell->networkType());
    (void)VZSocialNotificationService::sendSocialNotification(
        *m_notification, VZDelegate(this, &VZSendSocialNotificationController::_sendSuccess),
        VZDelegate(this, &VZSendSocialNotificationController::_sendFailure));
}

void VZSendSocialNotificationController::_sendSuccess()
{
    // Success is reported before the page closes, while the page is still in place.
    VZSocialNotificationApi::sendSuccess();
    dismiss();
}

void VZSendSocialNotificationController::dismiss()
{
    if (gDismissDashboardWhenSent)
        VadoZidor::dismissDashboard();
    else if (platform::NavigationController* nav = navigationController())
        (void)nav->popViewControllerAnimated(true);
}

void VZSendSocialNotificationController::_sendFailure(OAuthAPIRequestLoader* loader)
{
    // Stays 0 when there is no loader or no response, so a request that got no answer ends as a
    // final failure.
    int status = 0;
    VZPointer<VZXmlDocument> doc;
    if (loader)
    {
        if (const auto& response = loader->oauthResponse())
            status = response->statusCode();
        doc = VZXmlDocument::xmlDocumentWithData(loader->data());
    }
    // Only 430 leads to the requests for more rights; any other status ends the attempt.
    if (status != 430)
    {
        _sendFailedForGood();
        return;
    }
    if (doc)
    {
        // Both networks may be marked by one reply, and _getNextCredential then takes them one
        // after the other. A missing element gives no value and so never equals the expected word.
        if (doc->getElementValue("errors.SnclientCredential") ==
            std::optional<std::string>("extended_credentials"))
            m_needCredentialsForNetwork[vz::pages::kNetworkFacebook] = true;
        if (doc->getElementValue("errors.TwitterCredential") ==
            std::optional<std::string>("extended_credentials"))
            m_needCredentialsForNetwork[vz::pages::kNetworkTwitter] = true;
    }
    // A 430 that names no network still lacking rights cannot be mended here.
    if (_getNextCredential())
        _sendFailedForGood();
}

void VZSendSocialNotificationController::_sendFailedForGood()
{
    // Forgets the round, then switches Send on again if a ticked, connected network remains, since
    // _sendNow had turned it off. The player can try again with the text still in place.
    _clearNeedingExtendedCredentials();
    activateSendButton();
    VZSocialNotificationApi::sendFailure();
    auto alert = platform::AlertView::alertWithTitle(
        "Post Failed", "Your post could not be sent. Please try again.", nullptr, "OK", {});
    alert->show();
}

// Returns true when nobody is left to ask or the page for it cannot be made, and false when a page
// is now asking and one of the three callbacks will carry on.
bool VZSendSocialNotificationController::_getNextCredential()
{
    // A reference, so the position moves forward in the member itself and holds between calls.
    // With only Twitter marked it steps from Facebook to Twitter and opens the Twitter page; with
    // none marked it runs to kNoNetworkLeft.
    int& current = m_currentGettingCredentialForNetwork;
    while (current < vz::pages::kNoNetworkLeft && !m_needCredentialsForNetwork[current])
        ++current;
    if (current >= vz::pages::kNoNetworkLeft)
        return true;
    const char* name =
        current == vz::pages::kNetworkFacebook ? "FacebookExtendedCredential" : "TwitterExtendedCredential";
    Ref<platform::ViewController> page = VZControllerLoader::load(name, this);
    auto* credentials = dynamic_cast<VZExtendedCredentialController*>(page.get());
    if (!credentials)
    {
        platform::log(std::string("VZSendSocialNotificationController: cannot open \"") + name + "\"");
        // Ends the round entirely, so no later step waits for a page that never opened. After a
        // failed post the caller then reports the failure; after rights were granted it sends
        // again.
        m_needCredentialsForNetwork = {false, false};
        current = vz::pages::kNoNetworkLeft;
        return true;
    }
    // The local Ref ends with this method, so the member keeps the page alive while it asks. It is
    // set before the request starts, so that the callbacks find it there to drop.
    m_currentExtendedCredentialsController = page;
    credentials->getExtendedCredentials(
        VZDelegate(this, &VZSendSocialNotificationController::_extendedCredentialsSuccess),
        VZDelegate(this, &VZSendSocialNotificationController::_extendedCredentialsFailure),
        VZDelegate(this, &VZSendSocialNotificationController::_extendedCredentialsCancel));
    return false;
}

void VZSendSocialNotificationController::_dropCredentialsPage()
{
    m_currentExtendedCredentialsController = nullptr;
}

void VZSendSocialNotificationController::_extendedCredentialsSuccess()
{
    _dropCredentialsPage();
    const int current = m_currentGettingCredentialForNetwork;
    // Checked before indexing, because the position may equal kNoNetworkLeft, which lies past the
    // end of the array.
    if (current >= 0 && current < vz::pages::kNoNetworkLeft)
        m_needCredentialsForNetwork[current] = false;
    // The post is repeated only after every marked network has been asked. _sendNow refuses to
    // work with a disabled button, so it is switched on just before.
    if (_getNextCredential())
    {
        if (m_sendButton)
            m_sendButton->setEnabled(true);
        _sendNow(false);
    }
}

// The page stays open with its text and Send is on again. The next press starts over with
// Facebook, and no alert is shown from here.
void VZSendSocialNotificationController::_extendedCredentialsFailure()
{
    _dropCredentialsPage();
    _clearNeedingExtendedCredentials();
    if (m_sendButton)
        m_sendButton->setEnabled(true);
}

// Cancelling gives up the post: it is reported as failed and the page closes, whereas a failed
// request for rights leaves the page open.
void VZSendSocialNotificationController::_extendedCredentialsCancel()
{
    _dropCredentialsPage();
    VZSocialNotificationApi::sendFailure();
    dismiss();
}

void VZSendSocialNotificationController::_clearNeedingExtendedCredentials()
{
    m_needCredentialsForNetwork = {false, false};
    // The search for marked networks only moves upward, so a new round has to start at the first
    // one, Facebook.
    m_currentGettingCredentialForNetwork = vz::pages::kNetworkFacebook;
}
