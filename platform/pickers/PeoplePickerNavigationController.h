#pragma once
// The people picker over an address book. The driver (a test, or a person's script) picks a person,
// then one value of one of the displayed properties; the delegate decides at each step whether the
// picker goes on, as the platform's does.

#include "platform/pickers/AddressBook.h"
#include "platform/ui/ViewController.h"

#include <vector>

namespace platform
{

class PeoplePickerNavigationController;

class PeoplePickerNavigationControllerDelegate
{
public:
    virtual ~PeoplePickerNavigationControllerDelegate() = default;
    // YES: the picker goes on to the person's details.
    virtual bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController& picker,
                                                    ABPerson* person)
    {
        return true;
    }
    // YES: the picker performs its own action for the value (none here: it is only recorded).
    virtual bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController& picker,
                                                    ABPerson* person, ABPropertyID property,
                                                    ABMultiValueIdentifier identifier)
    {
        return true;
    }
    virtual void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController& picker) {}
};

class PeoplePickerNavigationController : public ViewController
{
public:
    // The book the picker shows (the process's, set by the host or a test).
    static void setDefaultAddressBook(Ref<AddressBook> book);
    [[nodiscard]] static Ref<AddressBook> defaultAddressBook();

    PeoplePickerNavigationController();

    // Not retained.
    void setPeoplePickerDelegate(PeoplePickerNavigationControllerDelegate* delegate)
    {
        m_delegate = delegate;
    }
    [[nodiscard]] PeoplePickerNavigationControllerDelegate* peoplePickerDelegate() const
    {
        return m_delegate;
    }
    // The properties shown in a person's details, in order; empty: all of them.
    void setDisplayedProperties(std::vector<ABPropertyID> properties) { m_displayed = std::move(properties); }
    [[nodiscard]] const std::vector<ABPropertyID>& displayedProperties() const { return m_displayed; }
    [[nodiscard]] const Ref<AddressBook>& addressBook() const { return m_book; }
    void setAddressBook(Ref<AddressBook> book) { m_book = std::move(book); }

    // --- the driver ---
    // Picks the person, then the value at valueIndex of the property. False when there is no such
    // person, the property is not displayed or has no such value (the delegate hears nothing of the
    // value then), or the delegate stopped after the person.
    bool pickPerson(ABRecordID person, ABPropertyID property, long valueIndex);
    void cancel();
    // How many times the picker performed its own action for a value (the delegate said YES).
    [[nodiscard]] int defaultActions() const { return m_defaultActions; }

private:
    PeoplePickerNavigationControllerDelegate* m_delegate = nullptr;
    std::vector<ABPropertyID> m_displayed;
    Ref<AddressBook> m_book;
    int m_defaultActions = 0;
};

} // namespace platform
