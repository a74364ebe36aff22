// The image picker (a picked file reaches the delegate as the original image) and the people
// picker over a fixture address book (records, multi-values, the delegate's two steps).

#include "platform/gl/Frame.h"
#include "platform/pickers/AddressBook.h"
#include "platform/pickers/ImagePickerController.h"
#include "platform/pickers/PeoplePickerNavigationController.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace
{

// The path starts from the compile-time BD_SOURCE_DIR. Making that a std::string first lets + join
// the pieces.
std::string fixture(const std::string& name)
{
    return std::string(BD_SOURCE_DIR) + "/tests/fixtures/pickers/" + name;
}

// Takes the newer call and keeps a copy of each info, so a test can inspect it after the pick has
// returned.
struct ImageReports : ImagePickerControllerDelegate
{
    std::vector<ImagePickerMediaInfo> infos;
    int cancels = 0;
    void didFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo& info) override
    {
        infos.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
};

// Knows only the older call.
struct OlderReports : ImagePickerControllerDelegate
{
    // Fills only if a delegate that leaves didFinishPickingMediaWithInfo alone is still served
    // through didFinishPickingImage.
    std::vector<Ref<PlatformImage>> images;
    void didFinishPickingImage(ImagePickerController&, const Ref<PlatformImage>& image,
                               const ImagePickerMediaInfo&) override
    {
        images.push_back(image);
    }
};

// GoogleTest builds a new fixture object for each test, so every test writes and picks its own
// picture.
struct ImagePickerTest : ::testing::Test
{
    bdtest::TempDir dir;
    std::string picture;
    void SetUp() override
    {
        // Width and height differ on purpose of the size checks: a swapped pair would give 4 by 6.
        // The buffer needs 6 * 4 pixels of 4 bytes, 96 in all.
        RGBAFrame frame;
        frame.width = 6;
        frame.height = 4;
        frame.pixels.assign(6 * 4 * 4, 0);
        // Moves one pixel, four bytes, at a time and sets red and alpha, giving an opaque dark
        // red.
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4)
        {
            frame.pixels[i] = 200;
            frame.pixels[i + 3] = 255;
        }
        picture = dir.file("picked.png");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its picture.
        ASSERT_TRUE(writePNG(frame, picture));
    }
    // The camera flag is static and would outlive the test that sets it. TearDown also runs after
    // a failed assertion, so the next test starts without a camera.
    void TearDown() override { ImagePickerController::setCameraAvailable(false); }
};

TEST_F(ImagePickerTest, APickedFileReachesTheDelegateAsTheOriginalImage)
{
    auto picker = make<ImagePickerController>();
    ImageReports reports;
    // The picker is handed a plain address, so reports has to stay alive for as long as picks are
    // made.
    picker->setDelegate(&reports);
    // The delegate is called before pickImageAtPath returns, which is why the result can be
    // checked at once.
    ASSERT_TRUE(picker->pickImageAtPath(picture));
    ASSERT_EQ(reports.infos.size(), 1u);
    // This reference points into the vector. The second pick appends to it and may move the
    // elements, so info must not be used after that.
    const auto& info = reports.infos[0];
    ASSERT_TRUE(info.originalImage);
    EXPECT_EQ(info.originalImage->size(), (Size{6, 4}));
    EXPECT_EQ(info.imageForKey(kImagePickerControllerOriginalImage), info.originalImage);
    EXPECT_FALSE(info.imageForKey(kImagePickerControllerEditedImage)) << "editing is off";
    EXPECT_EQ(info.mediaType, "public.image");

    // With editing on (under either name) the edited image is there too.
    picker->setAllowsImageEditing(true);
    // Set through one name and read through the other, which shows that both reach the same
    // setting.
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(picker->pickImageAtPath(picture));
    ASSERT_EQ(reports.infos.size(), 2u);
    EXPECT_TRUE(reports.infos[1].editedImage);

    picker->cancel();
    EXPECT_EQ(reports.cancels, 1);
}

TEST_F(ImagePickerTest, ADelegateOfTheOlderCallGetsThePictureAndNoImageIsNoPick)
{
    auto picker = make<ImagePickerController>();
    OlderReports older;
    picker->setDelegate(&older);
    ASSERT_TRUE(picker->pickImageAtPath(picture));
    ASSERT_EQ(older.images.size(), 1u);
    EXPECT_EQ(older.images[0]->size(), (Size{6, 4}));

    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the picker opens it.
    std::ofstream(dir.file("not.png")) << "no picture here";
    // The extension is not enough: the contents have to decode as an image.
    EXPECT_FALSE(picker->pickImageAtPath(dir.file("not.png")));
    EXPECT_FALSE(picker->pickImageAtPath(dir.file("missing.png")));
    // Neither failed pick may reach the delegate, so the count stays at the one good pick.
    EXPECT_EQ(older.images.size(), 1u);
}

TEST_F(ImagePickerTest, TheCameraIsThereOnlyWhenSaid)
{
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    // Expects the flag to be off at the start, which TearDown restores after each test of this
    // fixture.
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    auto picker = make<ImagePickerController>();
    ImageReports reports;
    picker->setDelegate(&reports);
    // Choosing the camera is accepted even while there is none; it is the pick that is refused.
    picker->setSourceType(ImagePickerSourceType::Camera);
    EXPECT_FALSE(picker->pickImageAtPath(picture));
    // Availability is looked up at pick time, so the same picker works now without its source
    // being set again. Only this second pick is reported, hence one info.
    ImagePickerController::setCameraAvailable(true);
    EXPECT_TRUE(picker->pickImageAtPath(picture));
    EXPECT_EQ(reports.infos.size(), 1u);
}

TEST(AddressBook, TheFixtureStoreKeepsWellFormedPeopleOnly)
{
    std::string error;
    auto book = AddressBook::addressBookWithContentsOfFile(fixture("people.plist"), &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->people().size(), 3u);
    auto ada = book->personWithRecordID(11);
    ASSERT_TRUE(ada);
    EXPECT_EQ(ABRecordGetRecordID(ada.get()), 11);
    EXPECT_EQ(ABRecordCopyValue(ada.get(), kABPersonFirstNameProperty).text, "Ada")
        << "the first of the duplicates";
    // A value comes back either as text or as a multiValue. Names use the first, while e-mail
    // addresses, of which a person may have several, use the second.
    auto emails = ABRecordCopyValue(ada.get(), kABPersonEmailProperty).multiValue;
    ASSERT_EQ(ABMultiValueGetCount(emails.get()), 2);
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(emails.get(), 1), "ada@work.example");
    EXPECT_EQ(ABMultiValueCopyLabelAtIndex(emails.get(), 1), "work");
    // An index is a position and an identifier names the entry itself. The test assumes no
    // particular number, only that the identifier leads back to index 1.
    const ABMultiValueIdentifier id = ABMultiValueGetIdentifierAtIndex(emails.get(), 1);
    EXPECT_EQ(ABMultiValueGetIndexForIdentifier(emails.get(), id), 1);
    EXPECT_EQ(ABMultiValueGetIndexForIdentifier(emails.get(), 99), -1);
    // With a count of 2 the last index is 1, so 2 is just past the end and must give an empty
    // result.
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(emails.get(), 2), std::nullopt);
    EXPECT_TRUE(ABPersonHasImageData(ada.get()));
    EXPECT_EQ(ABPersonCopyImageData(ada.get())->length(), 8u);

    auto turing = book->personWithRecordID(12);
    ASSERT_TRUE(turing);
    // A missing name is an empty optional, not an empty string, and does not keep the person out
    // of the book.
    EXPECT_FALSE(ABRecordCopyValue(turing.get(), kABPersonFirstNameProperty).text);
    EXPECT_EQ(ABRecordCopyValue(turing.get(), kABPersonLastNameProperty).text, "Turing");
    EXPECT_FALSE(ABPersonHasImageData(turing.get()));
    EXPECT_FALSE(ABRecordCopyValue(turing.get(), kABPersonEmailProperty).multiValue);
    EXPECT_FALSE(book->personWithRecordID(14));
}

TEST(AddressBook, AStoreThatIsNoListOfPeopleIsRefused)
{
    bdtest::TempDir dir;
    // Three kinds of failure are tried: XML that breaks off, a sound plist whose root is a
    // dictionary instead of an array, and a file that is never written.
    std::ofstream(dir.file("garbage.plist")) << "<plist><array><dict>";
    std::ofstream(dir.file("dict.plist"))
        << "<?xml version=\"1.0\"?><plist "
           "version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
    for (const std::string name : {"garbage.plist", "dict.plist", "missing.plist"})
    {
        // Declared inside the loop so that a message left by the previous file cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(AddressBook::addressBookWithContentsOfFile(dir.file(name), &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// Answers both delegate steps from flags that a test can change between picks, and records what
// each step was told.
struct PickerReports : PeoplePickerNavigationControllerDelegate
{
    // By default the pick goes on past the person but stops at the value, so both steps are
    // recorded and the picker's own action does not run.
    bool continueAfterPerson = true;
    bool continueAfterValue = false;
    std::vector<ABRecordID> people;
    struct Value
    {
        ABRecordID person;
        ABPropertyID property;
        ABMultiValueIdentifier identifier;
    };
    std::vector<Value> values;
    int cancels = 0;
    bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController&, ABPerson* person) override
    {
        people.push_back(ABRecordGetRecordID(person));
        return continueAfterPerson;
    }
    // Shares its name with the step above; the extra property and identifier mark this as the
    // value step.
    bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController&, ABPerson* person,
                                            ABPropertyID property, ABMultiValueIdentifier identifier) override
    {
        values.push_back({ABRecordGetRecordID(person), property, identifier});
        return continueAfterValue;
    }
    void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController&) override { ++cancels; }
};

TEST(PeoplePicker, PickingAPersonThenAValueGoesThroughBothDelegateSteps)
{
    auto book = AddressBook::addressBookWithContentsOfFile(fixture("people.plist"));
    ASSERT_TRUE(book);
    PeoplePickerNavigationController::setDefaultAddressBook(book);
    auto picker = make<PeoplePickerNavigationController>();
    // Cleared before the check below, which shows that the picker took the book when it was made.
    // It also leaves no default behind for other tests.
    PeoplePickerNavigationController::setDefaultAddressBook({});
    EXPECT_EQ(picker->addressBook(), book);
    PickerReports reports;
    picker->setPeoplePickerDelegate(&reports);
    picker->setDisplayedProperties({kABPersonEmailProperty, kABPersonPhoneProperty});

    // The last argument is an index into the e-mail addresses, but the delegate is given an
    // identifier. The pick counts as made even though the delegate then declines the default
    // action.
    ASSERT_TRUE(picker->pickPerson(11, kABPersonEmailProperty, 1));
    ASSERT_EQ(reports.values.size(), 1u);
    EXPECT_EQ(reports.values[0].person, 11);
    EXPECT_EQ(reports.values[0].property, kABPersonEmailProperty);
    // The identifier leads back to the value picked.
    auto emails = ABRecordCopyValue(book->personWithRecordID(11).get(), kABPersonEmailProperty).multiValue;
    EXPECT_EQ(ABMultiValueCopyValueAtIndex(emails.get(), ABMultiValueGetIndexForIdentifier(
                                                             emails.get(), reports.values[0].identifier)),
              "ada@work.example");
    EXPECT_EQ(picker->defaultActions(), 0) << "the delegate said NO";

    struct Case
    {
        ABRecordID person;
        ABPropertyID property;
        long index;
    };
    // No such person, a property not displayed, no such value, a property without values.
    for (const Case& c : std::vector<Case>{{99, kABPersonEmailProperty, 0},
                                           {11, kABPersonFirstNameProperty, 0},
                                           {11, kABPersonPhoneProperty, 1},
                                           {12, kABPersonEmailProperty, 0}})
        EXPECT_FALSE(picker->pickPerson(c.person, c.property, c.index)) << c.person << " " << c.property;
    // Still the one value from the first pick: the refused picks never got as far as the value
    // step.
    EXPECT_EQ(reports.values.size(), 1u);

    // The delegate stopping after the person hears nothing of the value.
    reports.continueAfterPerson = false;
    // The same pick succeeds further down, so it is the delegate's answer alone that makes it fail
    // here.
    EXPECT_FALSE(picker->pickPerson(12, kABPersonPhoneProperty, 0));
    // The person step did run, and it was this step that ended the pick.
    EXPECT_EQ(reports.people.back(), 12);
    EXPECT_EQ(reports.values.size(), 1u);
    // Going on after the value: the picker's own action.
    reports.continueAfterPerson = true;
    reports.continueAfterValue = true;
    EXPECT_TRUE(picker->pickPerson(12, kABPersonPhoneProperty, 0));
    // One action in the whole test: earlier picks were refused or stopped by the delegate at one
    // step or the other.
    EXPECT_EQ(picker->defaultActions(), 1);

    picker->cancel();
    EXPECT_EQ(reports.cancels, 1);
}

} // namespace
