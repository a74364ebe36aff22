/*
 * Plays a person's choice in the people picker: one call names a person, a property and a value
 * index, and the delegate is asked first about the person, then about the value. Every lookup runs
 * before the first question, so a bad choice never reaches the delegate. A mutex guards the
 * default book that new pickers start with.
 */
#include "platform/pickers/PeoplePickerNavigationController.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>

namespace platform
{

namespace
{
std::mutex g_mutex;
Ref<AddressBook> g_book;
} // namespace

void PeoplePickerNavigationController::setDefaultAddressBook(Ref<AddressBook> book)
{
    std::lock_guard lock(g_mutex);
    g_book = std::move(book);
}

Ref<AddressBook> PeoplePickerNavigationController::defaultAddressBook()
{
    std::lock_guard lock(g_mutex);
    return g_book;
}

// Takes the default book as it is now; a later setDefaultAddressBook does not reach this picker.
PeoplePickerNavigationController::PeoplePickerNavigationController() : m_book(defaultAddressBook()) {}

bool PeoplePickerNavigationController::pickPerson(ABRecordID id, ABPropertyID property, long valueIndex)
{
    Ref<ABPerson> person = m_book ? m_book->personWithRecordID(id) : Ref<ABPerson>{};
    if (!person)
    {
        logf("PeoplePickerNavigationController: no person %d in the address book", id);
        return false;
    }
    // An empty list sets no limit, so the search is skipped.
    if (!m_displayed.empty() &&
        std::find(m_displayed.begin(), m_displayed.end(), property) == m_displayed.end())
    {
        logf("PeoplePickerNavigationController: property %d is not displayed", property);
        return false;
    }
    const ABRecordValue value = ABRecordCopyValue(person.get(), property);
    const ABMultiValueIdentifier identifier =
        ABMultiValueGetIdentifierAtIndex(value.multiValue.get(), valueIndex);
    if (identifier == kABMultiValueInvalidIdentifier)
    {
        logf("PeoplePickerNavigationController: person %d has no value %ld of property %d", id, valueIndex,
             property);
        return false;
    }
    // Either delegate call may release the picker, and m_defaultActions is touched after them.
    Ref<PeoplePickerNavigationController> keep = retainIfOwned(this);
    if (m_delegate && !m_delegate->shouldContinueAfterSelectingPerson(*this, person.get()))
        return false;
    // No delegate counts as YES. A NO here skips the count, yet the pick still returns true.
    if (!m_delegate ||
        m_delegate->shouldContinueAfterSelectingPerson(*this, person.get(), property, identifier))
        ++m_defaultActions;
    return true;
}

void PeoplePickerNavigationController::cancel()
{
    Ref<PeoplePickerNavigationController> keep = retainIfOwned(this);
    if (m_delegate)
        m_delegate->peoplePickerNavigationControllerDidCancel(*this);
}

} // namespace platform
