/*
 * Declares the rows, the table header and the page that together collect the contacts. The header
 * runs the picker and reports a choice through addPersonWithEmail or addPersonWithPhoneNumber; the
 * page holds the lists and draws the ticks through the selectable cell. A page is made with
 * inviteController, which takes the lists of an earlier visit, and done() hands them back.
 */
#pragma once
// The picker of address-book contacts for an invitation: the player adds people through the
// platform's people picker (a popover on a tablet, a full-screen modal on a phone), choosing one
// e-mail address or phone number for each; a person picked again keeps one row with the last value
// chosen. The list and the ticks go back to the invite-type page on "Done".

#include "kit/pages/social/VZInvitePages.h"
#include "kit/services/VZDeviceContact.h"
#include "platform/pickers/PeoplePickerNavigationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverController.h"

class VZClass;
class VZSelectContactsToInviteController;

namespace vz::pages
{
// The class record of the address-book contacts the invitation rows show.
[[nodiscard]] const VZClass* deviceContactClass();
} // namespace vz::pages

// A row with a picture, a name and one value marked by a phone or mail icon. The views are null
// until initVZTableCellHelper has run, which also sets the fixed height of 54 points that
// hasConstantHeight promises.
class VZContactCell : public VZTableCellHelper
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(const platform::Ref<platform::Object>& resource) override;

    VZPointer<VZImageView> profilePictureView;
    platform::Ref<platform::Label> nameLabel, numberOrEmail;
    platform::Ref<platform::ImageView> phoneOrEmailIcon;

    [[nodiscard]] const char* className() const override { return "VZContactCell"; }
};

// Adds a checkbox to the contact row. The tick kept here is only what the row shows; the page's
// m_selected decides it.
class VZSelectableContactCell : public VZContactCell, public vz::pages::VZCheckableCell
{
public:
    void initVZTableCellHelper(const std::string& name) override;
    void setChecked(bool checked) override;
    [[nodiscard]] bool checked() const { return m_checked; }

    platform::Ref<platform::ImageView> checkbox;

    [[nodiscard]] const char* className() const override { return "VZSelectableContactCell"; }

private:
    bool m_checked = false;
};

class VZSelectContactsToInviteHeaderController : public platform::ViewController,
                                                 public VZTableControllerHeader,
                                                 public platform::PeoplePickerNavigationControllerDelegate,
                                                 public platform::PopoverControllerDelegate
{
public:
    void loadView() override;
    void resizeView(platform::View& pageView) override;

    // Opens the people picker.
    void addContact();
    void _dismissPeoplePicker();

    // The first of two steps: true lets the picker go on from the person to their entries, where
    // the overload below receives the chosen one.
    bool shouldContinueAfterSelectingPerson(platform::PeoplePickerNavigationController&,
                                            platform::ABPerson*) override
    {
        return true;
    }
    bool shouldContinueAfterSelectingPerson(platform::PeoplePickerNavigationController& picker,
                                            platform::ABPerson* person, platform::ABPropertyID property,
                                            platform::ABMultiValueIdentifier identifier) override;
    void peoplePickerNavigationControllerDidCancel(platform::PeoplePickerNavigationController&) override;

    [[nodiscard]] platform::PeoplePickerNavigationController* peoplePicker() const { return m_picker.get(); }

    platform::Ref<platform::ImageView> addContactIcon;
    platform::Ref<platform::Label> addContactLabel;
    platform::Ref<platform::Button> addContactButton;
    // Set when the picker opens in a popover and null again after _dismissPeoplePicker, which
    // tests it before m_presenter.
    platform::Ref<platform::PopoverController> peoplePickerPopover;
    VZSelectContactsToInviteController* contactInviteController = nullptr; // the page owns this header

private:
    platform::Ref<platform::PeoplePickerNavigationController> m_picker;
    // The controller that presented the modal picker, kept so that the same one dismisses it.
    platform::Ref<platform::ViewController> m_presenter;
};

class VZSelectContactsToInviteController : public VZTableSequenceControllerHelper
{
public:
    using ObjectList = VZSelectInviteTypeController::ObjectList;

    // Returns an empty Ref when the page cannot be loaded. typePage is where done() delivers the
    // result; with an empty one, done() only pops the page.
    [[nodiscard]] static platform::Ref<VZSelectContactsToInviteController>
    inviteController(const platform::Ref<VZSelectInviteTypeController>& typePage,
                     const ObjectList& alreadyAdded, const ObjectList& alreadySelected);

    void addPersonWithPhoneNumber(std::int32_t recordId, const std::string& name,
                                  const std::optional<platform::Data>& imageData, const std::string& number);
    void addPersonWithEmail(std::int32_t recordId, const std::string& name,
                            const std::optional<platform::Data>& imageData, const std::string& email);
    void done();

    [[nodiscard]] const std::vector<platform::Ref<VZDeviceContact>>& addedContacts() const { return m_added; }
    [[nodiscard]] const std::vector<platform::Ref<VZDeviceContact>>& selectedContacts() const
    {
        return m_selected;
    }
    [[nodiscard]] VZSelectContactsToInviteHeaderController* header() const;

    void doIndexActionOnSuccess(const VZDelegate& onSuccess, const VZDelegate& onFailure) override;
    // doIndexActionOnSuccess delivers the whole list as one series and allowPagination returns
    // false, so there is no further page to fetch.
    void doIndexActionWithPage(unsigned, const VZDelegate&, const VZDelegate&) override {}
    // The list is empty until somebody is added, so that state gets neither a message nor an
    // empty-data display.
    std::string getNoDataFoundMessage() override { return {}; }
    bool shouldDisplayEmptyDataSet() override { return false; }
    std::string getDataNotLoadedYetMessage() override { return "Loading Contacts..."; }
    std::optional<std::string> getTableHeaderControllerName() override
    {
        return "SelectContactsToInviteHeader";
    }
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowPagination() override { return false; }
    void onSectionsCreated(SectionList& sections) override;
    void onTableHeaderCreated(platform::Object& header) override;
    void populateResourceMap(VZResourceControllerMap& map) override;
    void onCellWasClicked(const platform::Ref<platform::Object>& resource,
                          const platform::IndexPath& indexPathInTable) override;
    void onCellResourceChanged(VZTableCellHelper& cell,
                               const platform::Ref<platform::Object>& resource) override;
    bool canReceiveCallbacksNow() override { return true; }

private:
    // The common path of the two public add methods; email says whether value is an e-mail address
    // or a phone number.
    void addPerson(std::int32_t recordId, const std::string& name,
                   const std::optional<platform::Data>& imageData, const std::string& value, bool email);

    platform::Ref<VZSelectInviteTypeController> m_inviteTypeController;
    // Everyone added, ticked or not. addPerson searches it by recordId, so a person picked again
    // does not get a second entry.
    std::vector<platform::Ref<VZDeviceContact>> m_added;
    // The ticked contacts, in the order they were ticked. They share their objects with m_added,
    // so a value changed by addPerson shows in both lists.
    std::vector<platform::Ref<VZDeviceContact>> m_selected;
};
