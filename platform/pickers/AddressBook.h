#pragma once
// The address book: people read from a store file of ours (a property list; there is no system
// address book here), with the platform's record functions over them.
//
// Store file: an array of dictionaries, one per person:
//   "RecordID"  integer > 0, unique          (required)
//   "FirstName", "LastName"  strings          (optional)
//   "Email", "Phone"  arrays of {"Label": string, "Value": string}   (optional)
//   "ImageData"  data (the picture's bytes)  (optional)
// Entries that break these rules are left out, each with a log line; the rest are kept.

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace platform
{

using ABRecordID = int;
using ABPropertyID = int;
using ABMultiValueIdentifier = int;

inline constexpr ABPropertyID kABPersonFirstNameProperty = 0;
inline constexpr ABPropertyID kABPersonLastNameProperty = 1;
inline constexpr ABPropertyID kABPersonPhoneProperty = 3;
inline constexpr ABPropertyID kABPersonEmailProperty = 4;
inline constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;

// The values of one multi-value property (addresses, numbers), each with a label and an
// identifier that stays with it.
class ABMultiValue : public Object
{
public:
    struct Entry
    {
        ABMultiValueIdentifier identifier;
        std::string label;
        std::string value;
    };
    explicit ABMultiValue(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

class ABPerson : public Object
{
public:
    ABRecordID recordID = 0;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    Ref<ABMultiValue> emails;
    Ref<ABMultiValue> phones;
    std::optional<Data> imageData;
};

class AddressBook : public Object
{
public:
    // Empty, with error set, when the file cannot be read or is not an array of people.
    static Ref<AddressBook> addressBookWithContentsOfFile(const std::string& path,
                                                          std::string* error = nullptr);

    [[nodiscard]] const std::vector<Ref<ABPerson>>& people() const { return m_people; }
    [[nodiscard]] Ref<ABPerson> personWithRecordID(ABRecordID id) const;

    AddressBook() = default;

private:
    std::vector<Ref<ABPerson>> m_people;
};

// A value read from a record: text for the name properties, a multi-value for the others.
struct ABRecordValue
{
    std::optional<std::string> text;
    Ref<ABMultiValue> multiValue;
    [[nodiscard]] bool empty() const { return !text && !multiValue; }
};

[[nodiscard]] ABRecordID ABRecordGetRecordID(const ABPerson* person);
[[nodiscard]] ABRecordValue ABRecordCopyValue(const ABPerson* person, ABPropertyID property);
[[nodiscard]] long ABMultiValueGetCount(const ABMultiValue* values);
// The index of the value with that identifier, or -1.
[[nodiscard]] long ABMultiValueGetIndexForIdentifier(const ABMultiValue* values,
                                                     ABMultiValueIdentifier identifier);
[[nodiscard]] ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValue* values, long index);
// The value at the index, or nullopt out of range.
[[nodiscard]] std::optional<std::string> ABMultiValueCopyValueAtIndex(const ABMultiValue* values, long index);
[[nodiscard]] std::optional<std::string> ABMultiValueCopyLabelAtIndex(const ABMultiValue* values, long index);
[[nodiscard]] bool ABPersonHasImageData(const ABPerson* person);
[[nodiscard]] std::optional<Data> ABPersonCopyImageData(const ABPerson* person);

} // namespace platform
