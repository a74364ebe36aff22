/*
 * Loads people from a property list file into an address book and answers lookups on the records
 * through C-style functions. Loading has two levels of failure: an unreadable file or one that is
 * not an array yields no book and an error text, while a bad entry is logged and left out and the
 * rest still load. The ABRecord, ABPerson and ABMultiValue functions accept null pointers and
 * report absence through -1, 0, false or an empty result, so their results can be chained without
 * checks in between.
 */
#include "platform/pickers/AddressBook.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

#include <set>

namespace platform
{

namespace
{

// A multi-value from [{"Label", "Value"}...]; nullopt when the shape is wrong.
std::optional<Ref<ABMultiValue>> multiValueFrom(const Value& v)
{
    // An absent property is valid and gives an engaged optional holding an empty Ref, which
    // callers must tell apart from nullopt, the sign of a malformed one.
    if (v.isNull())
        return Ref<ABMultiValue>{};
    if (!v.isArray())
        return std::nullopt;
    std::vector<ABMultiValue::Entry> entries;
    for (std::size_t i = 0; i < v.count(); ++i)
    {
        const Value& e = v[i];
        // One malformed element rejects the whole list. The label may be missing, the value may
        // not.
        if (!e.isDictionary() || !e["Value"].isString() || !(e["Label"].isNull() || e["Label"].isString()))
            return std::nullopt;
        // The identifier is the element's position in the file's array, so the first entry has
        // identifier 0.
        entries.push_back({ABMultiValueIdentifier(i), e["Label"].string(), e["Value"].string()});
    }
    return make<ABMultiValue>(std::move(entries));
}

// Only ever clears *ok, so one flag can collect the outcome of several calls. Once it is false the
// returned text must not be used.
std::optional<std::string> optionalText(const Value& v, bool* ok)
{
    if (v.isNull())
        return std::nullopt;
    if (!v.isString())
        *ok = false;
    return v.string();
}

} // namespace

Ref<AddressBook> AddressBook::addressBookWithContentsOfFile(const std::string& path, std::string* error)
{
    // The caller may pass a null error. On success *error is left untouched, even when entries
    // were skipped.
    auto fail = [error](std::string why)
    {
        if (error)
            *error = std::move(why);
        return Ref<AddressBook>{};
    };
    const std::optional<Value> list = propertyListFromFile(path);
    if (!list)
        return fail("the address book " + path + " cannot be read as a property list");
    if (!list->isArray())
        return fail("the address book " + path + " is not a list of people");
    auto book = make<AddressBook>();
    std::set<ABRecordID> seen;
    for (std::size_t i = 0; i < list->count(); ++i)
    {
        const Value& entry = (*list)[i];
        auto skip = [&](const char* why)
        { logf("AddressBook: entry %zu of %s is left out: %s", i, path.c_str(), why); };
        if (!entry.isDictionary())
        {
            skip("not a dictionary");
            continue;
        }
        const Value& id = entry["RecordID"];
        // The range is tested before the narrowing cast below; the upper limit is 2147483647, the
        // largest signed 32-bit value. Requiring a positive id also keeps records distinct from
        // the -1 that ABRecordGetRecordID returns for no person.
        if (!id.isInteger() || id.integerValue() <= 0 || id.integerValue() > 0x7fffffff)
        {
            skip("no positive RecordID");
            continue;
        }
        // The id is claimed before the other fields are checked. If entry 0 has id 7 and a numeric
        // FirstName, and entry 1 is well formed with id 7, both are left out.
        if (!seen.insert(ABRecordID(id.integerValue())).second)
        {
            skip("its RecordID is taken");
            continue;
        }
        auto person = make<ABPerson>();
        person->recordID = ABRecordID(id.integerValue());
        bool ok = true;
        person->firstName = optionalText(entry["FirstName"], &ok);
        person->lastName = optionalText(entry["LastName"], &ok);
        auto emails = multiValueFrom(entry["Email"]);
        auto phones = multiValueFrom(entry["Phone"]);
        const Value& image = entry["ImageData"];
        // All fields are judged together before the person joins the book, so a record is added
        // whole or not at all.
        if (!ok || !emails || !phones || !(image.isNull() || image.isData()))
        {
            skip("a field of the wrong kind");
            continue;
        }
        person->emails = *emails;
        person->phones = *phones;
        if (image.isData())
            person->imageData = image.data();
        book->m_people.push_back(person);
    }
    return book;
}

Ref<ABPerson> AddressBook::personWithRecordID(ABRecordID id) const
{
    // Loading admits each RecordID once, so the first match is the only one among loaded people.
    for (const auto& p : m_people)
        if (p->recordID == id)
            return p;
    return {};
}

ABRecordID ABRecordGetRecordID(const ABPerson* person)
{
    return person ? person->recordID : -1;
}

// Text properties fill the first half of the result and multi-values the second. Both halves are
// empty for a null person, an unknown property or a property the person lacks, so the result does
// not tell these cases apart.
ABRecordValue ABRecordCopyValue(const ABPerson* person, ABPropertyID property)
{
    if (!person)
        return {};
    switch (property)
    {
    case kABPersonFirstNameProperty:
        return {person->firstName, {}};
    case kABPersonLastNameProperty:
        return {person->lastName, {}};
    case kABPersonEmailProperty:
        return {std::nullopt, person->emails};
    case kABPersonPhoneProperty:
        return {std::nullopt, person->phones};
    default:
        return {};
    }
}

long ABMultiValueGetCount(const ABMultiValue* values)
{
    return values ? long(values->entries().size()) : 0;
}

long ABMultiValueGetIndexForIdentifier(const ABMultiValue* values, ABMultiValueIdentifier identifier)
{
    if (!values)
        return -1;
    // Searches by stored identifier instead of assuming it equals the position. The -1 for "not
    // found" can go straight to the AtIndex functions, which treat it as out of range.
    for (std::size_t i = 0; i < values->entries().size(); ++i)
        if (values->entries()[i].identifier == identifier)
            return long(i);
    return -1;
}

ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValue* values, long index)
{
    // Negative indexes are turned away before the cast to the unsigned size type. Valid indexes
    // run from 0 to the count minus 1.
    if (!values || index < 0 || std::size_t(index) >= values->entries().size())
        return kABMultiValueInvalidIdentifier;
    return values->entries()[std::size_t(index)].identifier;
}

std::optional<std::string> ABMultiValueCopyValueAtIndex(const ABMultiValue* values, long index)
{
    if (!values || index < 0 || std::size_t(index) >= values->entries().size())
        return std::nullopt;
    return values->entries()[std::size_t(index)].value;
}

std::optional<std::string> ABMultiValueCopyLabelAtIndex(const ABMultiValue* values, long index)
{
    if (!values || index < 0 || std::size_t(index) >= values->entries().size())
        return std::nullopt;
    return values->entries()[std::size_t(index)].label;
}

bool ABPersonHasImageData(const ABPerson* person)
{
    // Tests for presence, not length, so image data of zero bytes still counts as an image.
    return person && person->imageData.has_value();
}

std::optional<Data> ABPersonCopyImageData(const ABPerson* person)
{
    return person ? person->imageData : std::nullopt;
}

} // namespace platform
