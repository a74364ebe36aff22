/*
 * Lets the player build a list of people to invite and hands it back to the invite-type page. The
 * table header opens the people picker, turns the chosen entry into a record id, name, picture and
 * value, and passes them to the page, which merges them into m_added and ticks them in m_selected.
 * Rows are served from m_added, while the tick on a row is worked out from m_selected whenever the
 * row gets its contact. done() sends both lists back and then pops the page.
 */
#include "kit/pages/social/VZContactPages.h"

#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZImageCache.h"
#include "kit/ui/VZUIContext.h"
#include "platform/graphics/PlatformImage.h"
#include "platform/pickers/AddressBook.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::Ref;

// Looks the class up by name, defining it under the base resource class when the registry has no
// entry yet. The result is kept in a function static, so later calls return the same pointer
// without another lookup.
const VZClass* vz::pages::deviceContactClass()
{
    static const VZClass* cls = []
    {
        auto& registry = vz::ClassRegistry::shared();
        if (const VZClass* known = registry.named("VZDeviceContact"))
            return known;
        return static_cast<const VZClass*>(
            registry.define<VZDeviceContact>("VZDeviceContact", VZResource::resourceClass()));
    }();
    return cls;
}

namespace
{

Ref<platform::Label> rowLabel(platform::Rect frame, float size, bool bold)
{
    auto l = platform::Label::labelWithFrame(frame);
    l->setFont(bold ? platform::Font::boldSystemFontOfSize(size) : platform::Font::systemFontOfSize(size));
    l->setBackgroundColor(platform::Color::clearColor());
    return l;
}

Ref<platform::ImageView> imageView(platform::Rect frame)
{
    auto v = platform::make<platform::ImageView>();
    (void)v->initWithFrame(frame);
    return v;
}

// "First Last", one of them alone, or else the value the player picked.
std::string displayNameOf(const platform::ABPerson* person, const std::string& value)
{
    // A name the record lacks becomes an empty string, so the tests below treat a missing name and
    // a blank one alike.
    auto text = [&](platform::ABPropertyID p) -> std::string
    { return platform::ABRecordCopyValue(person, p).text.value_or(""); };
    const std::string first = text(platform::kABPersonFirstNameProperty);
    const std::string last = text(platform::kABPersonLastNameProperty);
    if (!first.empty() && !last.empty())
        return first + " " + last;
    if (!first.empty())
        return first;
    if (!last.empty())
        return last;
    return value;
}

} // namespace

// ---------------------------------------------------------------- rows

void VZContactCell::initVZTableCellHelper(const std::string& name)
{
    VZTableCellHelper::initVZTableCellHelper(name);
    // The row is 54 points high: the picture takes 40, with 7 above and below. Text starts at 55,
    // 8 points past the picture's right edge at 47. The value label ends at 73 + 200 = 273, which
    // leaves room for the checkbox that the selectable cell puts at 280.
    setFrame({0, 0, 320, 54});
    profilePictureView = VZImageView::imageViewWithFrame({7, 7, 40, 40});
    nameLabel = rowLabel({55, 6, 220, 22}, 16, true);
    phoneOrEmailIcon = imageView({55, 31, 14, 14});
    numberOrEmail = rowLabel({73, 29, 200, 18}, 13, false);
    for (platform::View* v : std::initializer_list<platform::View*>{
             profilePictureView.get(), nameLabel.get(), phoneOrEmailIcon.get(), numberOrEmail.get()})
        contentView()->addSubview(v);
}

void VZContactCell::onResourceChanged(const Ref<platform::Object>& resource)
{
    auto* contact = dynamic_cast<VZDeviceContact*>(resource.get());
    if (!contact)
        return;
    if (nameLabel)
        nameLabel->setText(contact->name.value_or(""));
    // A number wins over an e-mail address. addPerson leaves just one of the two set, so for
    // contacts added on this page the order of the tests makes no difference.
    if (contact->number)
    {
        numberOrEmail->setText(*contact->number);
        phoneOrEmailIcon->setImage(VZImageLoader::loadImage("VZSelectInviteContactPhoneSmall.png"));
    }
    else if (contact->email)
    {
        numberOrEmail->setText(*contact->email);
        phoneOrEmailIcon->setImage(VZImageLoader::loadImage("VZSelectInviteContactMailSmall.png"));
    }
    if (!profilePictureView)
        return;
    // One of the two pictures is chosen each time, so a reused row does not keep the face of the
    // contact it showed before.
    if (contact->imageData)
        profilePictureView->setDefaultImage(platform::PlatformImage::imageWithData(*contact->imageData));
    else
        profilePictureView->useOtherPlayerProfilePictureDefault();
}

void VZSelectableContactCell::initVZTableCellHelper(const std::string& name)
{
    VZContactCell::initVZTableCellHelper(name);
    checkbox = imageView({280, 14, 26, 26});
    contentView()->addSubview(checkbox.get());
    // Must follow the creation of the checkbox, because setChecked skips the image when there is
    // no view. The row starts unticked until onCellResourceChanged sets the real state.
    setChecked(false);
}

void VZSelectableContactCell::setChecked(bool checked)
{
    m_checked = checked;
    if (checkbox)
        checkbox->setImage(VZImageLoader::loadImage(checked ? "VZCheckBoxSelected.png" : "VZCheckBox.png"));
}

// ---------------------------------------------------------------- header and people picker

void VZSelectContactsToInviteHeaderController::loadView()
{
    auto v = platform::View::viewWithFrame({0, 0, 320, 64});
    v->setBackgroundColor(platform::Color::clearColor());
    addContactIcon = imageView({10, 10, 40, 40});
    addContactIcon->setImage(VZImageLoader::loadImage("VZSelectInviteTypePhone.png"));
    addContactLabel = rowLabel({60, 19, 200, 22}, 16, true);
    addContactLabel->setText("Add a Contact");
    // The header stands on the pages' dark grey backdrop.
    addContactLabel->setTextColor(platform::Color::whiteColor());
    addContactLabel->setShadowColor(platform::Color::colorWithWhite(0, 0.5f));
    addContactLabel->setShadowOffset({0, 1});
    addContactButton = platform::Button::buttonWithType(platform::ButtonType::ContactAdd);
    addContactButton->setFrame({270, 15, 30, 30});
    addContactButton->setAccessibilityLabel("Add a Contact");
    addContactButton->addTarget(
        this, [this](platform::Control&, platform::Event*) { addContact(); },
        platform::ControlEventTouchUpInside);
    v->addSubview(addContactIcon.get());
    v->addSubview(addContactLabel.get());
    v->addSubview(addContactButton.get());
    setView(v);
}

// Fits the header to the page's width and to the bottom of its label. The label from loadView has
// y 19 and height 22, so its bottom is at 41 and the header becomes 41 + 20 = 61 points high
// instead of the initial 64.
void VZSelectContactsToInviteHeaderController::resizeView(platform::View& pageView)
{
    platform::View* v = view();
    if (!v || !addContactLabel)
        return;
    const platform::Rect f = addContactLabel->frame();
    // The label's frame is in its parent's coordinates, so the bottom edge is converted to the
    // header view's before it is used as a height.
    platform::View* parent = addContactLabel->superview() ? addContactLabel->superview() : v;
    const float bottom = parent->convertPointToView({f.origin.x, f.origin.y + f.size.height}, v).y;
    v->setFrame({0, 0, pageView.bounds().size.width, bottom + 20});
    v->layoutIfNeeded();
}

// Builds a new picker for each tap and shows it in one of two ways. Whether peoplePickerPopover or
// m_presenter ends up set tells _dismissPeoplePicker how to close it.
void VZSelectContactsToInviteHeaderController::addContact()
{
    m_picker = platform::make<platform::PeoplePickerNavigationController>();
    m_picker->setPeoplePickerDelegate(this);
    // Limits the picker to these two kinds of entry, which is why the selection callback can take
    // whatever is not an e-mail address as a phone number.
    m_picker->setDisplayedProperties({platform::kABPersonEmailProperty, platform::kABPersonPhoneProperty});
    if (vz::ui::isLargeScreen() && platform::PopoverController::isAvailable())
    {
        peoplePickerPopover = platform::PopoverController::controllerWithContentViewController(m_picker);
        peoplePickerPopover->setDelegate(this);
        // The add button is a direct subview of view(), so its frame is already in the coordinates
        // the popover is given.
        peoplePickerPopover->presentPopoverFromRect(addContactButton ? addContactButton->frame()
                                                                     : platform::Rect{},
                                                    view(), platform::PopoverArrowDirectionAny, true);
        return;
    }
    // Over the kit's root controller; a page shown outside the dashboard presents from its own
    // navigation.
    m_presenter = Ref<platform::ViewController>(
        dynamic_cast<platform::ViewController*>(VadoZidor::getRootController()));
    // The cast gives null when there is no root controller or it is not a view controller. If the
    // page has no navigation controller either, the picker is not presented.
    if (!m_presenter && contactInviteController)
        m_presenter = Ref<platform::ViewController>(contactInviteController->navigationController());
    if (m_presenter)
        m_presenter->presentModalViewController(m_picker, true);
}

// Closes the picker the way it was opened and then forgets that way, so a second call finds both
// fields null and does nothing. m_picker stays set until addContact replaces it.
void VZSelectContactsToInviteHeaderController::_dismissPeoplePicker()
{
    if (peoplePickerPopover)
    {
        // The delegate is cleared first, so this dismissal is not reported back to the header.
        peoplePickerPopover->setDelegate(nullptr);
        peoplePickerPopover->dismissPopoverAnimated(true);
        peoplePickerPopover = nullptr;
    }
    else if (m_presenter)
    {
        m_presenter->dismissModalViewControllerAnimated(true);
        m_presenter = nullptr;
    }
}

// Takes the one entry the player chose for a person. The picker closes before anything is checked,
// so it goes away even when the choice yields no value. Every path returns false, which tells the
// picker not to carry out its own default action for the entry, such as starting a call.
bool VZSelectContactsToInviteHeaderController::shouldContinueAfterSelectingPerson(
    platform::PeoplePickerNavigationController&, platform::ABPerson* person, platform::ABPropertyID property,
    platform::ABMultiValueIdentifier identifier)
{
    Ref<platform::PeoplePickerNavigationController> keep = m_picker;
    _dismissPeoplePicker();
    if (!person)
        return false;
    const platform::ABRecordID id = platform::ABRecordGetRecordID(person);
    platform::ABRecordValue values = platform::ABRecordCopyValue(person, property);
    // The identifier names the entry, but copying a value needs its position, so it is first
    // turned into an index among this property's values.
    const long index = platform::ABMultiValueGetIndexForIdentifier(values.multiValue.get(), identifier);
    const std::optional<std::string> value =
        platform::ABMultiValueCopyValueAtIndex(values.multiValue.get(), index);
    if (!value)
        return false;
    std::optional<platform::Data> picture;
    if (platform::ABPersonHasImageData(person))
        picture = platform::ABPersonCopyImageData(person);
    const std::string name = displayNameOf(person, *value);
    if (contactInviteController)
    {
        if (property == platform::kABPersonEmailProperty)
            contactInviteController->addPersonWithEmail(id, name, picture, *value);
        else
            contactInviteController->addPersonWithPhoneNumber(id, name, picture, *value);
    }
    return false;
}

void VZSelectContactsToInviteHeaderController::peoplePickerNavigationControllerDidCancel(
    platform::PeoplePickerNavigationController&)
{
    // Cancelling only closes the picker; the lists on the page stay as they are.
    _dismissPeoplePicker();
}

// ---------------------------------------------------------------- page

Ref<VZSelectContactsToInviteController>
VZSelectContactsToInviteController::inviteController(const Ref<VZSelectInviteTypeController>& typePage,
                                                     const ObjectList& alreadyAdded,
                                                     const ObjectList& alreadySelected)
{
    // If the named page cannot be loaded as this type, the cast is empty and the caller gets an
    // empty Ref to check for.
    auto page = platform::ref_cast<VZSelectContactsToInviteController>(
        VZControllerLoader::load("SelectContactsToInvite", nullptr));
    if (!page)
        return {};
    page->setTitle("Invite Contacts");
    page->m_inviteTypeController = typePage;
    // The button belongs to the page's own navigation item, so its action captures a plain
    // pointer; a Ref there would make the page keep itself alive.
    VZSelectContactsToInviteController* raw = page.get();
    page->navigationItem()->setRightBarButtonItem(platform::BarButtonItem::itemWithTitle(
        "Done", platform::BarButtonItemStyle::Plain, [raw](platform::BarButtonItem&) { raw->done(); }));
    // Without a back button the bar offers only "Done", so leaving by it goes through done() and
    // the choices are handed over.
    page->navigationItem()->setHidesBackButton(true);
    // Entries that are not device contacts are skipped. Ticks are matched by comparing Refs, so a
    // contact must be the same object in both lists for its row to show as ticked.
    for (const auto& o : alreadyAdded)
        if (auto c = platform::ref_cast<VZDeviceContact>(o))
            page->m_added.push_back(c);
    for (const auto& o : alreadySelected)
        if (auto c = platform::ref_cast<VZDeviceContact>(o))
            page->m_selected.push_back(c);
    return page;
}

VZSelectContactsToInviteHeaderController* VZSelectContactsToInviteController::header() const
{
    return dynamic_cast<VZSelectContactsToInviteHeaderController*>(tableHeaderController());
}

void VZSelectContactsToInviteController::addPersonWithPhoneNumber(
    std::int32_t recordId, const std::string& name, const std::optional<platform::Data>& imageData,
    const std::string& number)
{
    addPerson(recordId, name, imageData, number, false);
}

void VZSelectContactsToInviteController::addPersonWithEmail(std::int32_t recordId, const std::string& name,
                                                            const std::optional<platform::Data>& imageData,
                                                            const std::string& email)
{
    addPerson(recordId, name, imageData, email, true);
}

// Finds the contact by recordId or creates it, sets its value and ticks it. If record 7 is picked
// by phone and later by e-mail, m_added still holds one entry for it, now with email set and
// number cleared. Name and picture stay those of the first pick.
void VZSelectContactsToInviteController::addPerson(std::int32_t recordId, const std::string& name,
                                                   const std::optional<platform::Data>& imageData,
                                                   const std::string& value, bool email)
{
    // One row per person: picking them again changes the value they are invited by.
    Ref<VZDeviceContact> contact;
    for (const auto& c : m_added)
        if (c->recordId == recordId)
        {
            contact = c;
            break;
        }
    if (!contact)
    {
        contact = platform::make<VZDeviceContact>();
        contact->recordId = recordId;
        contact->name = name;
        contact->imageData = imageData;
        m_added.push_back(contact);
    }
    // Setting one clears the other. The cell looks at number first, so an old number left in place
    // would hide a newly chosen e-mail address.
    contact->number = email ? std::nullopt : std::optional<std::string>(value);
    contact->email = email ? std::optional<std::string>(value) : std::nullopt;
    // Picking someone again also ticks a row the player had unticked. The search keeps each
    // contact in the list once, as onCellWasClicked erases a single entry when it unticks.
    if (std::find(m_selected.begin(), m_selected.end(), contact) == m_selected.end())
        m_selected.push_back(contact);
    _refreshData();
}

void VZSelectContactsToInviteController::done()
{
    if (m_inviteTypeController)
    {
        m_inviteTypeController->updateSelectedType(vz::pages::kInviteContacts,
                                                   ObjectList(m_selected.begin(), m_selected.end()));
        // Unticked people are handed back too, so they can come in again through alreadyAdded and
        // keep their rows.
        m_inviteTypeController->setAddedContacts(ObjectList(m_added.begin(), m_added.end()));
    }
    // The pop comes last, because it ends the navigation stack's hold on this page and the lists
    // above are members of it.
    if (platform::NavigationController* nav = navigationController())
        (void)nav->popViewControllerAnimated(true);
}

// Answers at once from memory, so the failure delegate is not used. Rows come in the order in
// which people were first added.
void VZSelectContactsToInviteController::doIndexActionOnSuccess(const VZDelegate& onSuccess,
                                                                const VZDelegate&)
{
    onSuccess.invoke(VZPaginatedSeries::paginatedSeriesFromArray(ObjectList(m_added.begin(), m_added.end())));
}

void VZSelectContactsToInviteController::onSectionsCreated(SectionList& sections)
{
    if (!sections.empty())
        sections.front()->title = "Contacts To Invite";
}

// The header knows its page only through this pointer. While it is null, a picked person is
// dropped and the picker has no fallback presenter.
void VZSelectContactsToInviteController::onTableHeaderCreated(platform::Object& object)
{
    if (auto* h = dynamic_cast<VZSelectContactsToInviteHeaderController*>(&object))
        h->contactInviteController = this;
}

void VZSelectContactsToInviteController::populateResourceMap(VZResourceControllerMap& map)
{
    // The cell behind this name has to be a VZSelectableContactCell for ticks to show: the two
    // methods below cast to that type and leave other cells alone.
    map.addResource(vz::pages::deviceContactClass(), "SelectableContact");
}

// Flips the contact's membership in m_selected, which is what counts; the cell only mirrors it.
// The cell is null when the row is not on screen, and the list still changes then.
void VZSelectContactsToInviteController::onCellWasClicked(const Ref<platform::Object>& resource,
                                                          const platform::IndexPath& path)
{
    auto contact = platform::ref_cast<VZDeviceContact>(resource);
    if (!contact)
        return;
    platform::TableView* table = tableView();
    auto* cell = table ? dynamic_cast<VZSelectableContactCell*>(table->cellForRowAtIndexPath(path)) : nullptr;
    auto at = std::find(m_selected.begin(), m_selected.end(), contact);
    if (at == m_selected.end())
    {
        if (cell)
            cell->setChecked(true);
        m_selected.push_back(contact);
    }
    else
    {
        if (cell)
            cell->setChecked(false);
        m_selected.erase(at);
    }
    if (table)
        table->deselectRowAtIndexPath(path, true);
}

// Table cells are reused while scrolling, so the tick is set or cleared each time a cell gets a
// contact. Otherwise a row could show the tick of the contact that had the cell before.
void VZSelectContactsToInviteController::onCellResourceChanged(VZTableCellHelper& cell,
                                                               const Ref<platform::Object>& resource)
{
    auto* selectable = dynamic_cast<VZSelectableContactCell*>(&cell);
    auto contact = platform::ref_cast<VZDeviceContact>(resource);
    if (selectable && contact)
        selectable->setChecked(std::find(m_selected.begin(), m_selected.end(), contact) != m_selected.end());
}
