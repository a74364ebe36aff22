/*
 * Runs the flow in which a player picks people, edits an invitation message, sends it and sees a
 * confirmation. The offer page loads the offer and keeps one list of chosen people per source; the
 * friends picker edits its own copy and hands it back through updateSelectedType on Done. advance
 * then joins the lists and gives the compose page the people, the offer and a closure that leaves
 * the flow, before pushing it. After a successful send that closure passes on to the confirmation
 * page, so both later pages leave by the same route. Server answers arrive through delegate
 * methods, which take the loading screens down again.
 */
#include "kit/pages/social/VZInvitePages.h"

#include "kit/pages/common/VZFullScreenImportFriendsMessage.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/kernel/VZReachability.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/pages/social/VZContactPages.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZFriendsService.h"
#include "kit/ui/VZDashboard.h"
#include "kit/ui/VZFramedNavigationController.h"
#include "kit/ui/VZRootController.h"
#include "kit/ui/VZViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::Ref;

namespace
{

void alert(const std::string& title, const std::string& message)
{
    // There is one button and no delegate, so pressing it runs no page code; callers do their own
    // clean-up around this call instead of waiting for the press.
    platform::AlertView::alertWithTitle(title, message, nullptr, "OK", {})->show();
}

// Puts name in place of the first %@ only. With "Invite Friends to play %@" the marker is found at
// position 23 and its two characters are replaced. A format without a marker comes back unchanged,
// and a marker inside name is not expanded again.
std::string withName(const std::string& format, const std::string& name)
{
    std::string out = format;
    if (const auto at = out.find("%@"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

// A list with nobody in it is empty, so that the page's empty page shows instead of a bare title.
void dropEmptySections(VZTableControllerHelper::SectionList& sections)
{
    // A section goes if it is null, or if it has neither paged rows nor static cells. One with no
    // page but two static cells stays, so sections built from fixed rows survive this.
    std::erase_if(sections, [](const Ref<VZTableSectionDescription>& s)
                  { return !s || ((!s->page || s->page->count() == 0) && s->staticCells.empty()); });
}

std::string displayName()
{
    // Callers put this straight into sentences, so a missing display name is turned into a plain
    // string here and they need not test an optional.
    return VadoZidor::applicationDisplayName().value_or("");
}

// The invitation icon dressed the same way on the offer's header and on the confirmation.
void dressInviteIcon(VZImageView* icon, platform::ImageView* frame)
{
    // The first 21 columns and 19 rows of the picture keep their size when it is stretched, so the
    // frame's corners are not distorted. The image is tested first because loading it may have
    // given nothing.
    if (frame && frame->image())
        frame->setImage(frame->image()->stretchableImageWithLeftCapWidth(21, 19));
    if (!icon)
        return;
    icon->setUnframed(true);
    // This picture stands in until an offer's own icon address is set, and remains when the offer
    // has none.
    icon->setDefaultImage(VZImageLoader::loadImage("VZDefaultInviteIcon.png"));
    icon->setShouldScaleImageToFillRect(false);
}

// Zero lines means no limit, so with word wrapping the text fills the height of its frame. A
// caller that wants a single line has to set the line count and break mode again, as the compose
// header's title does.
Ref<platform::Label> plainLabel(platform::Rect frame, float size, bool bold = false)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(bold ? platform::Font::boldSystemFontOfSize(size) : platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    l->setNumberOfLines(0);
    l->setLineBreakMode(platform::LineBreakMode::WordWrap);
    return l;
}

// The bottom edge of view in header's coordinates.
float bottomIn(platform::View& header, platform::View& view)
{
    // A frame is expressed in its superview's coordinates, so the bottom point is converted from
    // there. A view without a superview is taken to be placed in the header directly.
    platform::Rect f = view.frame();
    platform::View* parent = view.superview() ? view.superview() : &header;
    const platform::Point p = parent->convertPointToView({f.origin.x, f.origin.y + f.size.height}, &header);
    return p.y;
}

// Makes the header as wide as the page and just high enough for bottomView plus a margin. The
// offer's label starts at 10 and is 60 high, so its bottom is 70 and with an extra of 10 the
// header becomes 80 points high. Without a bottomView the height is the margin alone.
void sizeHeader(platform::View& header, platform::View& pageView, platform::View* bottomView, float extra)
{
    const float bottom = bottomView ? bottomIn(header, *bottomView) : 0;
    header.setFrame({0, 0, pageView.bounds().size.width, bottom + extra});
    header.layoutIfNeeded();
}

} // namespace

// ---------------------------------------------------------------- offer header

void VZSelectInviteTypeHeaderController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 90});
    v->setBackgroundColor(platform::Color::clearColor());
    inviteIconFrame = platform::make<platform::ImageView>();
    (void)inviteIconFrame->initWithFrame({8, 8, 66, 66});
    inviteIconFrame->setImage(VZImageLoader::loadImage("VZInviteIconFrame.png"));
    inviteIcon = VZImageView::imageViewWithFrame({13, 13, 56, 56});
    // White and bold over the pages' grey backdrop, as wide as the header leaves it.
    enticeLabel = plainLabel({84, 10, 226, 60}, 14, true);
    enticeLabel->setTextColor(platform::Color::whiteColor());
    // The label starts at 84 and is 226 wide, which leaves 10 points at the right of the 320-point
    // header. Flexible width keeps that margin: on a 480-point page the label grows to 386.
    enticeLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    v->addSubview(inviteIconFrame.get());
    v->addSubview(inviteIcon.get());
    v->addSubview(enticeLabel.get());
    setView(v);
    // The views are made in code here, so the dressing step is called by hand. It has to follow
    // their creation, because it skips views that are still null.
    awakeFromNib();
}

void VZSelectInviteTypeHeaderController::awakeFromNib()
{
    dressInviteIcon(inviteIcon.get(), inviteIconFrame.get());
}

void VZSelectInviteTypeHeaderController::resizeView(platform::View& pageView)
{
    if (platform::View* v = view())
        sizeHeader(*v, pageView, enticeLabel.get(), 10);
}

// ---------------------------------------------------------------- source row

void VZSelectInviteTypeCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // Sized before the labels are added, since changing the row's width afterwards would also
    // stretch the flexible labels away from the widths given below.
    setFrame({0, 0, 320, 54});
    iconView = platform::make<platform::ImageView>();
    (void)iconView->initWithFrame({10, 7, 40, 40});
    titleLabel = plainLabel({60, 6, 230, 22}, 17, true);
    amountSelectedLabel = plainLabel({60, 28, 230, 18}, 13);
    // They end where the row's content ends, before the disclosure arrow.
    titleLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    amountSelectedLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    contentView()->addSubview(iconView.get());
    contentView()->addSubview(titleLabel.get());
    contentView()->addSubview(amountSelectedLabel.get());
    setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
}

// ---------------------------------------------------------------- offer page

Ref<VZSelectInviteTypeController> VZSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(
    const std::optional<std::string>& inviteId)
{
    // A failed load and a page of another class both end as null here, so callers must test the
    // result before opening the page.
    auto page = platform::ref_cast<VZSelectInviteTypeController>(
        VZControllerLoader::load("SelectInviteType", nullptr));
    if (!page)
        return {};
    // An empty identifier counts as none. m_inviteId then stays unset and viewWillAppear asks for
    // the application's default offer.
    if (inviteId && !inviteId->empty())
        page->m_inviteId = inviteId;
    return page;
}

void VZSelectInviteTypeController::viewDidLoad()
{
    VZTableStaticControllerHelper::viewDidLoad();
    // Also when the dashboard makes the page by name.
    setTitle("Invite");
    // The button belongs to this page's own navigation item, so its action holds a bare pointer; a
    // counted reference would make the page keep itself alive.
    navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Invite", platform::BarButtonItemStyle::Plain, [this](platform::BarButtonItem&) { advance(); }));
}

// The second way to name an offer, for a page opened with parameters instead of through the
// factory method. A missing or empty inviteId leaves the current choice as it is.
void VZSelectInviteTypeController::customLoader(const platform::Dictionary& params)
{
    if (const platform::Value* id = params.find("inviteId"); id && !id->stringValue().empty())
        m_inviteId = id->stringValue();
}

// Presents the page through the dashboard, and its Cancel closes the whole dashboard. The left
// button set here has a second use: advance takes it as the way out of the entire flow.
void VZSelectInviteTypeController::openAsModal()
{
    navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Cancel,
        [](platform::BarButtonItem&) { VadoZidor::dismissDashboard(); }));
    auto nav =
        VZFramedNavigationController::controllerWithRootViewController(Ref<platform::ViewController>(this));
    VZDashboard::presentRootControllerWithModal(nav);
}

// Differs from openAsModal in how far Cancel goes: the page is presented on the root controller,
// and only that modal is dismissed. If the root is not a view controller, nothing is presented.
void VZSelectInviteTypeController::openAsModalInDashboard()
{
    navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::itemWithSystemItem(
        platform::BarButtonSystemItem::Cancel,
        [](platform::BarButtonItem&)
        {
            if (auto* root = dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()))
                root->dismissModalViewControllerAnimated(true);
        }));
    auto nav =
        VZFramedNavigationController::controllerWithRootViewController(Ref<platform::ViewController>(this));
    if (auto* root = dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()))
        root->presentModalViewController(nav, true);
}

// type is used as an index into m_cells, so it must be kInviteKitFriends or kInviteContacts.
// Returns null when the cell cannot be loaded, and the caller then leaves the row out.
Ref<VZSelectInviteTypeCell>
VZSelectInviteTypeController::createCell(int type, const std::string& title, const std::string& icon,
                                         std::function<void(VZSelectInviteTypeController&)> action)
{
    auto cell = platform::ref_cast<VZSelectInviteTypeCell>(loadCell("SelectInviteType"));
    if (!cell)
    {
        platform::log("VZSelectInviteTypeController: no \"SelectInviteType\" cell");
        return {};
    }
    if (cell->titleLabel)
        cell->titleLabel->setText(title);
    cell->createControllerSelector = std::move(action);
    if (cell->iconView)
        cell->iconView->setImage(icon.empty() ? nullptr : VZImageLoader::loadImage(icon));
    updateCell(cell.get(), 0);
    // Remembered by type so that updateSelectedType can find the row whose count has to change.
    m_cells[std::size_t(type)] = cell.get();
    return cell;
}

void VZSelectInviteTypeController::updateCell(VZSelectInviteTypeCell* cell, std::size_t count)
{
    if (cell && cell->amountSelectedLabel)
        cell->amountSelectedLabel->setText(std::to_string(count) + " Friends Selected");
}

std::optional<VZTableControllerHelper::SectionList>
VZSelectInviteTypeController::buildTableSectionDescriptions()
{
    // A row whose cell failed to load is skipped and the others move up. This does not mix up the
    // actions, because each cell carries its own: if the friends row is missing, row 0 is the
    // contacts row and still opens the contacts.
    std::vector<Ref<platform::Object>> rows;
    if (auto c = createCell(vz::pages::kInviteKitFriends, "Dedir Friends", "VZSelectInviteTypeLeaf.png",
                            [](VZSelectInviteTypeController& p) { p.inviteVadoZidorFriends(); }))
        rows.push_back(c);
    if (auto c = createCell(vz::pages::kInviteContacts, "Contacts", "VZSelectInviteTypePhone.png",
                            [](VZSelectInviteTypeController& p) { p.inviteContacts(); }))
        rows.push_back(c);
    return SectionList{VZTableSectionDescription::sectionWithTitleAndStaticCells("Select Friends To Invite",
                                                                                 std::move(rows))};
}

Ref<platform::View> VZSelectInviteTypeController::viewForHeaderInSection(platform::TableView&, int section)
{
    Ref<platform::View> header = createPlainTableSectionHeader(std::size_t(section));
    // section arrives as a signed int, so it is tested for being negative before the cast; as an
    // unsigned value a negative number would turn into a huge index.
    if (m_sections && section >= 0 && std::size_t(section) < m_sections->size())
        (*m_sections)[std::size_t(section)]->headerView = header;
    return header;
}

void VZSelectInviteTypeController::onTableHeaderCreated(platform::Object& header)
{
    m_header = dynamic_cast<VZSelectInviteTypeHeaderController*>(&header);
    // Asking for the view makes loadView run, which creates the label and the icon. Without that
    // the pointers would still be null here and the text would not be set.
    if (m_header)
    {
        (void)m_header->view();
        if (m_header->enticeLabel)
            m_header->enticeLabel->setText("");
    }
}

// The offer is requested on every appearance, so also when the player returns from a picker. The
// loading screen stays up until one of the two delegates answers.
void VZSelectInviteTypeController::viewWillAppear(bool animated)
{
    VZTableStaticControllerHelper::viewWillAppear(animated);
    showLoadingScreen();
    m_loadingOffer = true;
    const VZDelegate ok(this, &VZSelectInviteTypeController::_definitionLoaded);
    const VZDelegate failed(this, &VZSelectInviteTypeController::_definitionFailed);
    if (m_inviteId)
        (void)VZInviteService::getInviteDefinition(*m_inviteId, ok, failed);
    else
        (void)VZInviteService::getDefaultInviteDefinitionForApplication(ok, failed);
}

void VZSelectInviteTypeController::_definitionLoaded(Ref<VZPaginatedSeries> series)
{
    m_loadingOffer = false;
    // Only the first object of the answer counts. An empty series, or an object of another class,
    // takes the failure path, which leaves any m_definition from an earlier appearance in place.
    auto first = series && series->count() ? platform::ref_cast<VZInviteDefinition>(series->objectAtIndex(0))
                                           : nullptr;
    if (!first)
    {
        _definitionFailed();
        return;
    }
    hideLoadingScreen();
    m_definition = first;
    // The offer has been stored before this test, so advance can pass it on even when the table
    // has no header to show it in.
    if (m_header)
    {
        if (!first->inviteIconURL.empty() && m_header->inviteIcon)
            m_header->inviteIcon->setImageUrl(first->inviteIconURL);
        if (m_header->enticeLabel)
            m_header->enticeLabel->setText(first->senderIncentiveText);
    }
}

// The page stays usable without an offer: people can still be chosen, and the compose page creates
// an empty definition when it was given none.
void VZSelectInviteTypeController::_definitionFailed()
{
    m_loadingOffer = false;
    hideLoadingScreen();
}

void VZSelectInviteTypeController::onCellWasClicked(const Ref<platform::Object>&,
                                                    const platform::IndexPath& path)
{
    // The row is checked for being negative before it is compared as an unsigned number in the
    // next test. Anything outside the single section is ignored.
    if (!m_sections || m_sections->empty() || path.section != 0 || path.row < 0)
        return;
    const auto& rows = m_sections->front()->staticCells;
    if (std::size_t(path.row) >= rows.size())
        return;
    if (auto* cell = dynamic_cast<VZSelectInviteTypeCell*>(rows[std::size_t(path.row)].get());
        cell && cell->createControllerSelector)
        cell->createControllerSelector(*this);
    // Deselected after the action has run, so the row is not left highlighted when the player
    // comes back from the picker.
    if (platform::TableView* table = tableView())
        table->deselectRowAtIndexPath(path, true);
}

// Replaces the whole list for one source, so an empty selection clears what was chosen before. The
// type is checked first because it indexes both arrays. A list of three people makes the row read
// "3 Friends Selected".
void VZSelectInviteTypeController::updateSelectedType(int type, const ObjectList& selection)
{
    if (type != vz::pages::kInviteKitFriends && type != vz::pages::kInviteContacts)
        return;
    m_selected[std::size_t(type)] = selection;
    updateCell(m_cells[std::size_t(type)], selection.size());
}

const VZSelectInviteTypeController::ObjectList&
VZSelectInviteTypeController::getSelectedListForType(int type) const
{
    // The method returns a reference, so an unknown type needs an object that outlives the call;
    // this shared empty list serves for that.
    static const ObjectList none;
    if (type != vz::pages::kInviteKitFriends && type != vz::pages::kInviteContacts)
        return none;
    return m_selected[std::size_t(type)];
}

void VZSelectInviteTypeController::inviteVadoZidorFriends()
{
    // The current choice goes along so that the picker opens with those friends already checked.
    auto picker = VZSelectFriendsToInviteController::inviteController(
        Ref<VZSelectInviteTypeController>(this), m_selected[vz::pages::kInviteKitFriends]);
    if (picker && navigationController())
        navigationController()->pushViewController(picker, true);
}

void VZSelectInviteTypeController::inviteContacts()
{
    auto picker = VZSelectContactsToInviteController::inviteController(
        Ref<VZSelectInviteTypeController>(this), m_addedContacts, m_selected[vz::pages::kInviteContacts]);
    if (picker && navigationController())
        navigationController()->pushViewController(picker, true);
}

void VZSelectInviteTypeController::advance()
{
    const ObjectList& friends = m_selected[vz::pages::kInviteKitFriends];
    const ObjectList& contacts = m_selected[vz::pages::kInviteContacts];
    if (friends.empty() && contacts.empty())
    {
        alert("No Friends Selected", "You must select at least one friend to invite.");
        return;
    }
    // Friends come first and contacts after them, and the compose page receives them in this
    // order: two friends and three contacts give five entries, the contacts from index 2 on.
    ObjectList invitees = friends;
    invitees.insert(invitees.end(), contacts.begin(), contacts.end());
    auto compose =
        platform::ref_cast<VZInviteFriendsController>(VZControllerLoader::load("InviteFriends", nullptr));
    platform::NavigationController* nav = navigationController();
    if (!compose || !nav)
        return;
    // Both are set before the push, because the compose page reads the people when it builds its
    // list and the offer when its header is created. m_definition may be null if no offer has
    // arrived; the compose page copes with that.
    compose->setSelectedUsers(std::move(invitees));
    compose->setDefinition(m_definition);

    // Leaving the flow: the modal's own cancel, else back to the page before this one, else the root.
    // The navigation is the leaving page's own, so nothing here keeps the navigation alive.
    VZInviteFriendsController::CloseInvocation close;
    // A left button means that the page was opened as a modal, so leaving runs the same action as
    // pressing Cancel. The closure holds the button by reference, which keeps it available for
    // later pages.
    if (platform::BarButtonItem* left = navigationItem()->leftBarButtonItem())
    {
        Ref<platform::BarButtonItem> item(left);
        close = [item](platform::ViewController&) { item->sendAction(); };
    }
    else
    {
        const auto& stack = nav->viewControllers();
        auto here = std::find(stack.begin(), stack.end(), Ref<platform::ViewController>(this));
        // Being the first page on the stack means there is nothing to go back to, and the closure
        // then pops to the root.
        if (here != stack.end() && here != stack.begin())
        {
            // Only compared with the pages on the stack, never followed.
            const platform::ViewController* previous = (here - 1)->get();
            // With a stack of home, profile and offer, previous is profile. From the confirmation
            // the stack also holds the compose and confirmation pages, and one pop to profile
            // removes all three pages of the flow. If profile has left the stack by then, the
            // search finds nothing and the root is shown.
            close = [previous](platform::ViewController& from)
            {
                // The navigation is looked up through the page that is leaving, at the time it
                // leaves, and a page that is in no navigation does nothing.
                platform::NavigationController* n = from.navigationController();
                if (!n)
                    return;
                for (const auto& p : n->viewControllers())
                    if (p.get() == previous)
                    {
                        (void)n->popToViewController(p.get(), true);
                        return;
                    }
                (void)n->popToRootViewControllerAnimated(true);
            };
        }
        else
            close = [](platform::ViewController& from)
            {
                if (platform::NavigationController* n = from.navigationController())
                    (void)n->popToRootViewControllerAnimated(true);
            };
    }
    compose->setCloseInvocation(std::move(close));
    nav->pushViewController(compose, true);
}

// ---------------------------------------------------------------- friends picker

VZSelectFriendsToInviteController::~VZSelectFriendsToInviteController()
{
    // The timer's callback holds a bare pointer to this page, so a timer still running after this
    // would call into a destroyed object.
    if (m_stallTimer)
        m_stallTimer->invalidate();
}

Ref<VZSelectFriendsToInviteController> VZSelectFriendsToInviteController::inviteController(
    const Ref<VZSelectInviteTypeController>& typePage,
    const VZSelectInviteTypeController::ObjectList& alreadySelected)
{
    auto page = platform::ref_cast<VZSelectFriendsToInviteController>(
        VZControllerLoader::load("SelectFriendsToInvite", nullptr));
    if (!page)
        return {};
    page->setTitle("Invite Friends");
    page->m_inviteTypeController = typePage;
    // The Done button is owned by the page's own navigation item; a counted reference in its
    // action would form a cycle and the page would not be freed.
    VZSelectFriendsToInviteController* raw = page.get();
    page->navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Done", platform::BarButtonItemStyle::Plain, [raw](platform::BarButtonItem&) { raw->done(); }));
    // With the back button hidden, the player leaves through Done, which is where the selection is
    // handed to the offer page.
    page->navigationItem()->setHidesBackButton(true);
    // The offer page keeps its lists as plain objects, so each entry is cast back and anything
    // that is not a VZUser is left out.
    for (const auto& o : alreadySelected)
        if (auto u = platform::ref_cast<VZUser>(o))
            page->m_selectedUsers.push_back(u);
    return page;
}

void VZSelectFriendsToInviteController::done()
{
    if (m_inviteTypeController)
    {
        // The list is sent even when it is empty, so unchecking everybody also resets the offer
        // page's count. It is sent before the pop, so the offer page is up to date when it
        // reappears.
        VZSelectInviteTypeController::ObjectList list(m_selectedUsers.begin(), m_selectedUsers.end());
        m_inviteTypeController->updateSelectedType(vz::pages::kInviteKitFriends, list);
    }
    if (platform::NavigationController* nav = navigationController())
        (void)nav->popViewControllerAnimated(true);
}

Ref<VZService> VZSelectFriendsToInviteController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZSelectFriendsToInviteController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "SelectableUser");
}

void VZSelectFriendsToInviteController::onSectionsCreated(SectionList& sections)
{
    // Empty sections go first, so the title lands on a section that has rows, and front() is
    // reached only when one is left.
    dropEmptySections(sections);
    if (!sections.empty())
        sections.front()->title = "Friends To Invite";
}

// Compares user ids and not pointers, because a reload may bring new objects for the same people.
// Returns the position in m_selectedUsers, or kUserNotSelected.
int VZSelectFriendsToInviteController::_userIsAtSelectedIndex(const VZUser& user) const
{
    for (std::size_t i = 0; i < m_selectedUsers.size(); ++i)
        if (m_selectedUsers[i]->userId() == user.userId())
            return int(i);
    return kUserNotSelected;
}

// Flips one user's membership and keeps the visible check mark in step. With A, B and C selected,
// choosing B finds index 1 and leaves A and C; choosing B again appends it, giving A, C, B. A user
// without a row in the list is ignored.
void VZSelectFriendsToInviteController::toggleSelectionOfUser(const Ref<VZUser>& user)
{
    if (!user)
        return;
    auto path = getFirstIndexPathForResource(*user);
    if (!path)
        return;
    platform::TableView* table = tableView();
    // The table may have no cell for a row that is off screen. The selection still changes then,
    // and the mark is drawn when onCellResourceChanged runs for that row.
    auto* cell =
        table ? dynamic_cast<vz::pages::VZCheckableCell*>(table->cellForRowAtIndexPath(*path)) : nullptr;
    auto resource = platform::ref_cast<VZUser>(getResourceAtIndexPath(*path));
    if (!resource)
        return;
    const int at = _userIsAtSelectedIndex(*resource);
    if (at == kUserNotSelected)
    {
        if (cell)
            cell->setChecked(true);
        m_selectedUsers.push_back(resource);
    }
    else
    {
        if (cell)
            cell->setChecked(false);
        m_selectedUsers.erase(m_selectedUsers.begin() + at);
    }
    if (table)
        table->deselectRowAtIndexPath(*path, true);
}

void VZSelectFriendsToInviteController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                         const platform::IndexPath&)
{
    if (auto user = platform::ref_cast<VZUser>(resource))
        toggleSelectionOfUser(user);
}

void VZSelectFriendsToInviteController::onCellResourceChanged(VZTableCellHelper& cell,
                                                              const Ref<platform::Object>& resource)
{
    auto* checkable = dynamic_cast<vz::pages::VZCheckableCell*>(&cell);
    auto* user = dynamic_cast<VZUser*>(resource.get());
    // Sets the mark in both directions, since a reused cell may still show the state of the user
    // it displayed before.
    if (checkable && user)
        checkable->setChecked(_userIsAtSelectedIndex(*user) != kUserNotSelected);
}

Ref<platform::ViewController> VZSelectFriendsToInviteController::getNoDataFoundViewController()
{
    auto page = platform::ref_cast<VZFullScreenImportFriendsMessage>(
        VZControllerLoader::load("HeaderedFullscreenImportFriendsMessage", nullptr));
    if (!page)
        return page;
    page->owner = this;
    // The text is replaced only when the player is known to follow somebody; otherwise the page
    // keeps the message it was loaded with. The flag comes from the answer handled in
    // localUserFollowingAnyone.
    if (m_followingAnyone)
        page->messageLabel()->setText(withName(
            "All of your friends have %@. You can make more friends by importing them from Facebook or "
            "Twitter or find friends by their VadoZidor name.",
            displayName()));
    return page;
}

void VZSelectFriendsToInviteController::viewWillAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillAppear(animated);
    showLoadingScreen();
}

void VZSelectFriendsToInviteController::viewDidAppear(bool animated)
{
    VZTableSequenceControllerHelper::viewDidAppear(animated);
    // Raised before the request is sent, so that the loading screen stays up until this answer
    // arrives, even if the friends list is finished sooner.
    m_anyFriendsDownloadOutstanding = true;
    (void)VZFriendsService::isLocalUserFollowingAnyone(
        VZDelegate(this, &VZSelectFriendsToInviteController::localUserFollowingAnyone),
        VZDelegate(this, &VZSelectFriendsToInviteController::localUserFollowingAnyoneFail));
}

void VZSelectFriendsToInviteController::viewWillDisappear(bool animated)
{
    VZTableSequenceControllerHelper::viewWillDisappear(animated);
    // A page that is off screen no longer waits for its downloads; flags left raised would make
    // hideLoadingScreen refuse to act.
    m_friendsDownloadOutstanding = false;
    m_anyFriendsDownloadOutstanding = false;
    if (m_stallTimer)
    {
        m_stallTimer->invalidate();
        m_stallTimer = nullptr;
    }
}

void VZSelectFriendsToInviteController::localUserFollowingAnyone(Ref<platform::Object> answer)
{
    // Lowered before hideLoadingScreen is called, because that method returns early while either
    // flag is up.
    m_anyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
    auto* value = dynamic_cast<vz::ValueObject*>(answer.get());
    // An answer that is not a ValueObject counts as following nobody. The value is stored before
    // refresh, so an empty page made afterwards chooses its message by the new answer.
    m_followingAnyone = value && value->value().boolValue();
    refresh();
}

// No refresh follows a failure, and m_followingAnyone keeps the value it had.
void VZSelectFriendsToInviteController::localUserFollowingAnyoneFail()
{
    m_anyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
}

// Refreshes at once until the first page has been requested through doIndexActionOnSuccess, which
// raises m_stallNextRefresh. While that flag is up, a refresh waits kStallSeconds behind the
// loading screen.
void VZSelectFriendsToInviteController::refresh()
{
    if (!m_stallNextRefresh)
    {
        _refreshData();
        return;
    }
    showLoadingScreen();
    // A second refresh during the wait cancels the first timer and starts the time again, so the
    // two lead to one reload and not to two.
    if (m_stallTimer)
        m_stallTimer->invalidate();
    // The page stops the timer when it goes, so the timer need not keep it.
    m_stallTimer =
        platform::Timer::scheduledTimer(kStallSeconds, false, [this](platform::Timer& t) { stallEnded(t); });
}

void VZSelectFriendsToInviteController::stallEnded(platform::Timer&)
{
    // The timer does not repeat and has done its work, so it is forgotten before the reload; a
    // refresh that follows then starts with no old timer to stop.
    m_stallTimer = nullptr;
    _refreshData();
}

void VZSelectFriendsToInviteController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                               const VZDelegate& onFailure)
{
    // Pages are counted from 1, so the plain index action is a request for page 1.
    doIndexActionWithPage(1, onSuccess, onFailure);
    m_stallNextRefresh = true;
}

void VZSelectFriendsToInviteController::doIndexActionWithPage(unsigned page, const VZDelegate& onSuccess,
                                                              const VZDelegate& onFailure)
{
    // Raised for every page requested, including later ones, and lowered when the data arrives in
    // _onDataLoadedWrapperIsIncremental.
    m_friendsDownloadOutstanding = true;
    (void)VZFriendsService::getInvitableFriends(int(page), onSuccess, onFailure);
}

void VZSelectFriendsToInviteController::_onDataLoadedWrapperIsIncremental(
    const Ref<VZPaginatedSeries>& series, bool isIncremental)
{
    // Lowered before the base class handles the data, so that a call to hideLoadingScreen made
    // from there is not turned away by this flag.
    m_friendsDownloadOutstanding = false;
    VZTableSequenceControllerHelper::_onDataLoadedWrapperIsIncremental(series, isIncremental);
}

void VZSelectFriendsToInviteController::hideLoadingScreen()
{
    // Two downloads share one loading screen. If the friends arrive first, the other flag is still
    // up and the call does nothing; localUserFollowingAnyone then lowers that flag and its own
    // call takes the screen down.
    if (m_friendsDownloadOutstanding || m_anyFriendsDownloadOutstanding)
        return;
    VZTableSequenceControllerHelper::hideLoadingScreen();
}

// ---------------------------------------------------------------- compose header

void VZInviteFriendsHeaderController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 140});
    v->setBackgroundColor(platform::Color::clearColor());
    titleLabel = plainLabel({10, 8, 300, 24}, 16, true);
    titleLabel->setTextColor(platform::Color::whiteColor());
    // The text ends at 38 + 90 = 128, so resizeView, with its margin of 10, makes the header 138
    // points high.
    inviteText = platform::TextView::textViewWithFrame({10, 38, 300, 90});
    // As wide as the list the header heads; one line, a long game name shrinking it a little.
    titleLabel->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    titleLabel->setNumberOfLines(1);
    titleLabel->setLineBreakMode(platform::LineBreakMode::TailTruncation);
    titleLabel->setAdjustsFontSizeToFitWidth(true);
    titleLabel->setMinimumFontSize(12);
    inviteText->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    v->addSubview(titleLabel.get());
    v->addSubview(inviteText.get());
    setView(v);
    awakeFromNib();
}

void VZInviteFriendsHeaderController::awakeFromNib()
{
    if (!inviteText)
        return;
    inviteText->setFont(platform::Font::systemFontOfSize(11.0f));
    inviteText->setTextColor(platform::Color::colorWithRed(0.349f, 0.349f, 0.349f, 1.0f));
    inviteText->setTextViewDelegate(this);
    // The text counts as the suggested one until the player finishes an edit that changes it;
    // textViewDidBeginEditing relies on this at the first tap.
    inviteTextHasDefaultText = true;
}

void VZInviteFriendsHeaderController::resizeView(platform::View& pageView)
{
    if (platform::View* v = view())
        sizeHeader(*v, pageView, inviteText.get(), 10);
}

void VZInviteFriendsHeaderController::textViewDidBeginEditing(platform::TextView& view)
{
    // Only text that the player has not changed is replaced when editing starts. A message typed
    // earlier stays, so it can be edited further.
    if (inviteTextHasDefaultText)
        view.setText("");
}

// Decides whether the message is the player's own. Typing "Hi" lowers the flag and keeps the text;
// deleting it later brings the suggested message back and raises the flag again. Typing exactly
// the suggested words also counts as the default.
void VZInviteFriendsHeaderController::textViewDidEndEditing(platform::TextView& view)
{
    // Without a compose page or an offer the suggestion is an empty string, so an emptied message
    // then stays empty.
    const std::string suggested = inviteFriendsController && inviteFriendsController->definition()
                                      ? inviteFriendsController->definition()->suggestedSenderMessage
                                      : std::string();
    if (view.text().empty() || view.text() == suggested)
    {
        inviteTextHasDefaultText = true;
        view.setText(suggested);
    }
    else
        inviteTextHasDefaultText = false;
}

// ---------------------------------------------------------------- compose page

void VZInviteFriendsController::viewDidLoad()
{
    VZTableSequenceControllerHelper::viewDidLoad();
    setTitle("Compose Invite");
    // Kept in a member because inviteFriends disables it while a send is under way and
    // inviteFailure enables it again.
    m_sendButton = platform::BarButtonItem::itemWithTitle(
        "Send", platform::BarButtonItemStyle::Plain, [this](platform::BarButtonItem&) { inviteFriends(); });
    navigationItem()->setRightBarButtonItem(m_sendButton);
}

// Null when the table has no header yet or one of another class, so callers must test it.
VZInviteFriendsHeaderController* VZInviteFriendsController::header() const
{
    return dynamic_cast<VZInviteFriendsHeaderController*>(tableHeaderController());
}

void VZInviteFriendsController::onTableHeaderCreated(platform::Object& object)
{
    auto* h = dynamic_cast<VZInviteFriendsHeaderController*>(&object);
    if (!h)
        return;
    (void)h->view();
    // The header's editing returns an emptied message to the offer's suggested one.
    h->inviteFriendsController = this;
    // This runs once the header exists, so the offer has to be set before the page is shown;
    // advance does that before its push. Without an offer the message starts empty.
    if (h->inviteText)
        h->inviteText->setText(m_definition ? m_definition->suggestedSenderMessage : std::string());
    if (h->titleLabel)
        h->titleLabel->setText(withName("Invite Friends to play %@", displayName()));
}

Ref<VZService> VZInviteFriendsController::getService()
{
    return VZFriendsService::sharedInstance();
}

void VZInviteFriendsController::populateResourceMap(VZResourceControllerMap& map)
{
    map.addResource(VZUser::resourceClassRecord(), "User");
    map.addResource(vz::pages::deviceContactClass(), "Contact");
}

// Makes no request: the people were chosen on earlier pages, so they are wrapped in one section,
// the section in a series, and the success delegate is called before this method returns. The
// failure delegate has no use here.
void VZInviteFriendsController::doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate&)
{
    auto section = VZTableSectionDescription::sectionWithTitle(
        "Selected Friends", VZPaginatedSeries::paginatedSeriesFromArray(m_selectedUsers));
    onSuccess.invoke(VZPaginatedSeries::paginatedSeriesWithObject(section));
}

void VZInviteFriendsController::onSectionsCreated(SectionList& sections)
{
    // With nobody selected the section made in doIndexActionOnSuccess has no rows and is removed
    // here, which lets the empty page appear.
    dropEmptySections(sections);
}

Ref<platform::ViewController> VZInviteFriendsController::getNoDataFoundViewController()
{
    auto page = platform::ref_cast<VZFullScreenImportFriendsMessage>(
        VZControllerLoader::load("FullscreenImportFriendsMessage", nullptr));
    if (page)
        page->owner = this;
    return page;
}

std::string VZInviteFriendsController::getNoDataFoundMessage()
{
    return withName("All of your friends have %@.  Make some more!", displayName());
}

// Checks for people and then for a connection before anything on the page changes, so an early
// return leaves the Send button enabled and no loading screen up.
void VZInviteFriendsController::inviteFriends()
{
    if (m_selectedUsers.empty())
    {
        showNoFriendsSelectedMessage();
        return;
    }
    VZReachability* reachability = VZReachability::Instance();
    // A missing reachability object is treated like a missing connection.
    if (!reachability || !reachability->isGameServerReachable())
    {
        showNoConnectionMessage();
        return;
    }
    // Disabled before the request goes out, so a second press cannot send the same invitation
    // twice while the first is pending.
    if (m_sendButton)
        m_sendButton->setEnabled(false);
    showLoadingScreen();
    VZInviteFriendsHeaderController* h = header();
    // The text is read from the view at the moment of sending, so an edit that has not ended yet
    // is included. Without a header the message is empty.
    const std::string message = h && h->inviteText ? h->inviteText->text() : std::string();
    // sendInvite is given an object and not a pointer, so an empty definition is created when no
    // offer was loaded.
    auto definition = m_definition ? m_definition : platform::make<VZInviteDefinition>();
    (void)VZInviteService::sendInvite(*definition, message, m_selectedUsers,
                                      VZDelegate(this, &VZInviteFriendsController::inviteSuccess),
                                      VZDelegate(this, &VZInviteFriendsController::inviteFailure));
}

void VZInviteFriendsController::inviteSuccess()
{
    hideLoadingScreen();
    auto done =
        platform::ref_cast<VZInviteCompleteController>(VZControllerLoader::load("InviteComplete", nullptr));
    if (!done)
        return;
    (void)done->view();
    // The icon, labels and button exist only after loadView, which the view request just above
    // triggers; before it these pointers would be null.
    if (m_definition && done->inviteIcon)
        done->inviteIcon->setImageUrl(m_definition->inviteIconURL);
    // One person gives the singular texts and two or more the plural ones.
    const bool one = m_selectedUsers.size() < 2;
    if (done->messageLabel)
        done->messageLabel->setText(one ? "Your invitation was sent!" : "Your invitations were sent!");
    if (done->messageTitleLabel)
        done->messageTitleLabel->setText(one ? "Invitation Sent" : "Invitations Sent");
    done->setTitle("Sending Invite");
    if (done->continueButton)
        done->continueButton->setTitleForAllStates("OK");
    if (m_closeInvocation)
    {
        // The confirmation runs it from itself, and owns this call.
        VZInviteCompleteController* from = done.get();
        // The closure is copied, so the confirmation does not depend on this page staying alive.
        // It is given the confirmation page itself, because that is the page whose navigation has
        // to be popped. The bare pointer avoids a page that owns a reference to itself.
        CloseInvocation close = m_closeInvocation;
        done->continueInvocation = [from, close] { close(*from); };
    }
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(done, true);
}

void VZInviteFriendsController::inviteFailure()
{
    // Turned on again so that the player can retry; the selected people and the message are still
    // in place.
    if (m_sendButton)
        m_sendButton->setEnabled(true);
    showSubmitFailedMessage();
    hideLoadingScreen();
}

void VZInviteFriendsController::cancel()
{
    // Leaves by the same route as the confirmation page, but starting from this page. Nothing
    // happens when no closure was set.
    if (m_closeInvocation)
        m_closeInvocation(*this);
}

void VZInviteFriendsController::showSubmitFailedMessage()
{
    alert("An error occurred", "Your invite was not submitted. Please try again.");
}

void VZInviteFriendsController::showNoConnectionMessage()
{
    alert("No internet connection", "You must have an internet connection to invite friends.");
}

void VZInviteFriendsController::showNoFriendsSelectedMessage()
{
    alert("No Friends Selected", "You must select at least one friend to invite.");
}

// ---------------------------------------------------------------- confirmation

void VZInviteCompleteController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 416});
    inviteIconFrame = platform::make<platform::ImageView>();
    (void)inviteIconFrame->initWithFrame({127, 20, 66, 66});
    inviteIconFrame->setImage(VZImageLoader::loadImage("VZInviteIconFrame.png"));
    // The icon lies 5 points inside its frame on every side: 132 against 127 across, 25 against 20
    // down, and 56 points wide in a frame of 66.
    inviteIcon = VZImageView::imageViewWithFrame({132, 25, 56, 56});
    messageTitleLabel = plainLabel({20, 100, 280, 28}, 20, true);
    messageTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    messageTitleLabel->setTextColor(platform::Color::whiteColor());
    messageLabel = plainLabel({20, 132, 280, 44}, 15);
    messageLabel->setTextColor(platform::Color::whiteColor());
    messageLabel->setTextAlignment(platform::TextAlignment::Center);
    continueButton = VZDefaultButton::greenButton({20, 190, 280, 44});
    continueButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { clickedContinue(); },
        platform::ControlEventTouchUpInside);
    // Subviews added later are drawn on top, so the icon has to come after its frame.
    for (platform::View* sub : std::initializer_list<platform::View*>{
             inviteIconFrame.get(), inviteIcon.get(), messageTitleLabel.get(), messageLabel.get(),
             continueButton.get()})
        v->addSubview(sub);
    setView(v);
    // Called by hand because the page is built in code, and last, since the icon and its frame
    // must exist before they can be dressed.
    awakeFromNib();
}

void VZInviteCompleteController::awakeFromNib()
{
    dressInviteIcon(inviteIcon.get(), inviteIconFrame.get());
}
