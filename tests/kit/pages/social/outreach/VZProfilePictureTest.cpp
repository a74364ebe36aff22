/*
 * Drives the profile picture page against canned server replies, from choosing a source to the
 * refresh that follows. The fixture puts a player without a picture and a list of three sources in
 * place, then pushes the page and waits for its rows. Tests select rows through the page's own
 * table methods and judge the outcome by the check mark, the player's picture fields and the
 * requests the emulator logged. A refresh downloads the sources again until a stamp changes, so
 * tests steer it by changing the reply or leaving it alone. Those that count the seconds between
 * downloads run on a virtual clock.
 */
#include "OutreachTestSupport.h"

#include "kit/core/VZUser.h"
#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/social/VZProfilePicturePages.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Require.h"

using outreachtest::gPages;
using platform::Ref;

namespace
{

// Builds the reply for three sources: a linked snclient with a picture, an unlinked twitter
// without one, and the player's own picture under http_basic. The upload stamp goes into both the
// update time and the file name, so "u2" yields own-u2.jpg and a test can tell from the URL which
// reply was used.
std::string sources(const std::string& facebookStamp, const std::string& uploadStamp)
{
    return "<resources>"
           "<users_credential><credential_type>snclient</credential_type><profile_picture_url>"
           "http://127.0.0.1:9/facebook.png</profile_picture_url><profile_picture_updated_at>" +
           facebookStamp +
           "</profile_picture_updated_at><is_linked>1</is_linked></users_credential>"
           "<users_credential><credential_type>twitter</credential_type><is_linked>0</is_linked></"
           "users_credential>"
           "<users_credential><credential_type>http_basic</credential_type><profile_picture_url>"
           "http://127.0.0.1:9/own-" +
           uploadStamp + ".jpg</profile_picture_url><profile_picture_updated_at>" + uploadStamp +
           "</profile_picture_updated_at><is_linked>1</is_linked></users_credential></resources>";
}

// Opens the page on the sources stamped "f1" and "u1". The helpers below expect the rows to be
// there, which SetUp makes sure of before a test body runs.
class ProfilePicturePage : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        me = platform::make<VZUser>();
        me->setResourceId("4242");
        // An empty URL with the uploaded flag set means no picture at all, so the default icon is
        // the current choice at the start.
        me->changeProfilePictureUrl("", false, false, true);
        VadoZidor::setLocalUser(me);
        // The reply has to be in place before the push, because the page downloads its sources
        // once it is shown.
        reply("outreach-profile-pictures.xml", sources("f1", "u1"));
        page = platform::ref_cast<VZSelectProfilePictureController>(
            VZControllerLoader::load("SelectProfilePicture", nullptr));
        ASSERT_TRUE(page);
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitUntil([&] { return page->sections() && !page->sections()->empty(); }));
    }
    void TearDown() override
    {
        // The page and the player are released while the kit of the base fixture still stands.
        page = nullptr;
        me = nullptr;
        OutreachPageTest::TearDown();
    }
    // Asks the page for the cell as its table would, so each call reflects the player's picture at
    // that moment, and the row need not be on screen.
    Ref<VZProfilePictureCell> row(int i)
    {
        return platform::ref_cast<VZProfilePictureCell>(
            page->cellForRowAtIndexPath(*page->tableView(), {0, i}));
    }
    // Gives the index of the one checked row, -1 if there is none and -2 if there are several.
    // With marks on rows 0 and 2, found goes from -1 to 0 and then to -2, which no expected row
    // equals.
    int checkedRow()
    {
        int found = -1;
        for (int i = 0; i < page->numberOfRowsInSection(*page->tableView(), 0); ++i)
            if (!row(i)->checkmark->isHidden())
                found = found == -1 ? i : -2;
        return found;
    }
    // Calls the selection handler directly, without hit testing.
    void tap(int i) { page->didSelectRowAtIndexPath(*page->tableView(), {0, i}); }
    // A picture in the test's picture folder: red above, blue below, twice as tall as wide.
    std::string tallPicture()
    {
        // Opaque and at scale 1, so the file is exactly 40 by 80 pixels. The colour changes at row
        // 40, halfway down.
        platform::beginImageContext({40, 80}, true, 1);
        platform::GraphicsContext* ctx = platform::currentContext();
        ctx->setFillColorWithColor(*platform::Color::colorWithRed(1, 0, 0, 1));
        ctx->fillRect({0, 0, 40, 40});
        ctx->setFillColorWithColor(*platform::Color::colorWithRed(0, 0, 1, 1));
        ctx->fillRect({0, 40, 40, 40});
        Ref<platform::PlatformImage> image = platform::imageFromCurrentImageContext();
        platform::endImageContext();
        std::filesystem::create_directories(m_dir.file("pictures"));
        const std::string path = m_dir.file("pictures/tall.png");
        auto png = platform::imagePNGRepresentation(*image);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
        return path;
    }
    // Joins the logged uploads into one string, so a test can search it for a field and print it
    // whole when the search fails.
    std::string uploads() const
    {
        std::string all;
        for (const auto& line : loggedRequests("profile_picture/select/http_basic"))
            all += line;
        return all;
    }
    // Loading the page in SetUp already adds to this count, so tests compare it with a value taken
    // beforehand.
    int downloads() const { return requests("profile_picture", "GET"); }

    Ref<VZUser> me;
    Ref<VZSelectProfilePictureController> page;
};

TEST_F(ProfilePicturePage, TheRowsShowTheSourcesAndTheCheckMarkFollowsTheCurrentOne)
{
    EXPECT_EQ(page->title(), "Change Profile Picture");
    ASSERT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), 4) << "three sources and the default icon";
    EXPECT_FALSE(row(0)->credentialImageView->isHidden());
    EXPECT_EQ(row(1)->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator)
        << "an unlinked network";
    EXPECT_EQ(row(0)->accessoryType(), platform::TableViewCellAccessoryType::None);
    EXPECT_EQ(row(2)->credentialTextLabel->text(), "Choose your own!");
    EXPECT_EQ(row(3)->credentialTextLabel->text(), "Default Dedir Icon");

    // The network flags decide first: Twitter is checked even with an empty URL. The URL matters
    // when the picture counts as uploaded, where an empty one means the default icon in row 3 and
    // any other means the own picture in row 2.
    struct Case
    {
        std::string url;
        bool facebook, twitter, uploaded;
        int checked;
    } cases[] = {
        {"", false, false, true, 3},                           // no own picture: the default icon
        {"http://127.0.0.1:9/own.jpg", false, false, true, 2}, // an own picture
        {"http://127.0.0.1:9/fb.png", true, false, false, 0},
        {"", false, true, false, 1},
    };
    for (const Case& c : cases)
    {
        // The page is not told about the change; checkedRow asks for fresh cells, and they must
        // follow the player's current state.
        me->changeProfilePictureUrl(c.url, c.facebook, c.twitter, c.uploaded);
        EXPECT_EQ(checkedRow(), c.checked) << me->profilePictureSource() << " " << c.url;
    }
}

TEST_F(ProfilePicturePage, ALinkedNetworksPictureIsSelectedAndBecomesThePlayers)
{
    tap(0);
    ASSERT_TRUE(waitUntil([&] { return me->profilePictureSource() == "SnclientCredential"; }));
    // This is the URL that sources() lists for snclient.
    EXPECT_EQ(me->profilePictureUrl(), "http://127.0.0.1:9/facebook.png");
    EXPECT_EQ(requests("profile_picture/select/snclient", "POST"), 1);
    EXPECT_EQ(checkedRow(), 0);
}

TEST_F(ProfilePicturePage, AnUnlinkedNetworkOpensItsLoginAndComingBackRefreshesEverything)
{
    tap(1);
    // The login page is a recorder here: gPages notes the name it was opened under and the options
    // it was given.
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"TwitterAccountLogin"});
    EXPECT_TRUE(gPages.addingAdditional);
    const int before = downloads();
    (void)nav->popViewControllerAnimated(false);
    // Popping the login shows the picture page again, and that return alone must start the
    // refresh; nothing is tapped.
    ASSERT_TRUE(waitUntil([&] { return requests("profile_picture/refresh", "POST") == 1; }));
    EXPECT_GE(downloads(), before + 1) << "the sources are downloaded again, then refreshed";
    // The reply still has the old stamps, so the refresh cannot finish and must be waiting for its
    // next try.
    ASSERT_TRUE(waitUntil([&] { return page->isRetryPending(); }))
        << "the refresh's first download came back";
}

TEST_F(ProfilePicturePage, AnOwnPictureIsUploadedAsA50By50JpegFromThePictureFolder)
{
    // The stored JPEG is checked with an outside decoder, so there is nothing to test without it.
    if (!bdtest::requireTool("/usr/bin/djpeg"))
        return;
    const std::string picture = tallPicture();
    tap(2);
    EXPECT_FALSE(page->imageSourceSheet()) << "without a camera the library opens at once";
    ASSERT_TRUE(page->imagePicker());
    EXPECT_EQ(page->imagePicker()->sourceType(), platform::ImagePickerSourceType::PhotoLibrary);
    EXPECT_TRUE(page->imagePicker()->allowsEditing());
    EXPECT_EQ(nav->modalViewController(), page->imagePicker());
    // Stands for the player's choice in the library; from here the page crops, encodes and uploads
    // by itself.
    ASSERT_TRUE(page->imagePicker()->pickImageAtPath(picture));
    // The emulator writes the picture it receives to this file, so its appearance shows that the
    // upload arrived.
    const std::string stored = replies() + "/outreach-uploaded-picture.jpg";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(stored); }));
    EXPECT_FALSE(nav->modalViewController());

    // Read back by an independent decoder: 50 × 50, the picture stretched and upright.
    bdtest::ChildProcess djpeg({"/usr/bin/djpeg", "-pnm", stored});
    const std::string ppm = djpeg.readAll();
    ASSERT_EQ(djpeg.wait(), 0);
    // A binary PPM starts with its type, its size and its highest sample value, followed by three
    // bytes per pixel, row by row. The header is 13 bytes long, so pixel (2, 2) begins at 13 + (2
    // * 50 + 2) * 3 = 319.
    ASSERT_EQ(ppm.rfind("P6\n50 50\n255\n", 0), 0u) << ppm.substr(0, 20);
    const std::size_t header = std::string("P6\n50 50\n255\n").size();
    auto pixel = [&](int x, int y)
    {
        const std::size_t at = header + std::size_t(y * 50 + x) * 3;
        return std::array<int, 3>{std::uint8_t(ppm[at]), std::uint8_t(ppm[at + 1]),
                                  std::uint8_t(ppm[at + 2])};
    };
    // Squeezed from 80 rows to 50, the colour change moves from row 40 to row 25; the probes at 20
    // and 30 sit five rows either side of it. Columns 2 and 47 prove the stretching: with its
    // proportions kept, the picture would be 25 pixels wide and would not reach them. Red at the
    // top shows it is upright.
    struct Probe
    {
        int x, y;
        bool red;
    } probes[] = {{2, 2, true}, {47, 20, true}, {25, 30, false}, {2, 47, false}};
    for (const Probe& p : probes)
    {
        auto rgb = pixel(p.x, p.y);
        // JPEG is lossy, so the channels are held to wide limits and not to exactly 255 and 0.
        EXPECT_GT(p.red ? rgb[0] : rgb[2], 200) << p.x << "," << p.y;
        EXPECT_LT(p.red ? rgb[2] : rgb[0], 60) << p.x << "," << p.y;
    }
    const std::string log = uploads();
    EXPECT_NE(log.find("\"name\": \"uploaded_profile_picture\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"content_type\": \"image/jpeg\""), std::string::npos) << log;
    // The upload is followed by a refresh that waits for the own picture.
    EXPECT_TRUE(waitUntil([&] { return page->isRetryPending(); }));
    EXPECT_EQ(requests("profile_picture/refresh", "POST"), 1);
}

TEST_F(ProfilePicturePage, TheDefaultIconRowSendsNoPictureAndTheRefreshPollsAtMostThreeTimes)
{
    // Taken from the real clock before the virtual one replaces it.
    const double wallNow = platform::clock().wallTime();
    platform::ScopedVirtualClock clock;
    // Requests are signed with the wall-clock time, which the emulator checks.
    clock->setWallTime(wallNow);
    const int before = downloads();
    tap(3);
    ASSERT_TRUE(waitVirtual([&] { return page->isRetryPending(); }));
    // The field is still sent, with an empty value, which is how the request says that there is no
    // picture.
    EXPECT_NE(uploads().find("[\"uploaded_profile_picture\", \"\"]"), std::string::npos) << uploads();
    EXPECT_EQ(requests("profile_picture/refresh", "POST"), 1);
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    // The stamps never change: two more downloads, 3 s apart on the clock, then the failure.
    for (int more = 1; more <= 2; ++more)
    {
        // The first download is already done when the loop starts. Each round waits out one gap:
        // at 2.9 s nothing may happen, and 0.2 s more passes the 3 s mark, so the count goes from
        // 1 to 2 and then from 2 to 3.
        EXPECT_EQ(page->refreshCount(), more);
        // The run loop is turned once after the step, so a timer that was due too early would fire
        // here and be noticed.
        clock->advance(2.9);
        (void)platform::RunLoop::main().runMode(platform::kDefaultRunLoopMode, 0);
        EXPECT_TRUE(page->isRetryPending()) << "not before 3 s";
        EXPECT_EQ(page->refreshCount(), more);
        clock->advance(0.2);
        ASSERT_TRUE(waitVirtual([&] { return page->refreshCount() == more + 1; }));
        // After the second download another retry is scheduled; after the third the alert comes
        // instead. Either one ends the wait, so the same line serves both rounds.
        ASSERT_TRUE(waitVirtual([&] { return page->isRetryPending() || platform::AlertBase::topmost(); }));
    }
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_FALSE(page->isRetryPending());
    EXPECT_EQ(
        platform::AlertBase::topmost()->message(),
        "Something went wrong and we weren't able to refresh your profile pictures. Please try again later.");
    EXPECT_TRUE(page->refreshButton()->isEnabled());
    // One download on the tap and two in the loop.
    EXPECT_EQ(downloads(), before + 3) << "at most three downloads for one refresh";
}

TEST_F(ProfilePicturePage, ARefreshEndsWhenTheNewPictureArrives)
{
    const double wallNow = platform::clock().wallTime();
    platform::ScopedVirtualClock clock;
    clock->setWallTime(wallNow);
    // Starts the refresh that follows an upload without uploading anything, so the stamp in the
    // reply is all that decides when it ends.
    page->_refreshProfilePictures(vz::pages::kRefreshUpload);
    ASSERT_TRUE(waitVirtual([&] { return page->isRetryPending(); }));
    // Swapped while the retry is pending. Just the upload stamp moves, from "u1" to "u2"; the
    // Facebook one stays as it was.
    reply("outreach-profile-pictures.xml", sources("f1", "u2"));
    clock->advance(3.1);
    ASSERT_TRUE(waitVirtual([&] { return page->refreshButton()->isEnabled(); }));
    EXPECT_FALSE(platform::AlertBase::topmost());
    // The second download brought the new stamp, so no third one is made and no alert appears.
    EXPECT_EQ(page->refreshCount(), 2);
    EXPECT_EQ(me->profilePictureSource(), "Upload");
    EXPECT_EQ(me->profilePictureUrl(), "http://127.0.0.1:9/own-u2.jpg");
    EXPECT_EQ(checkedRow(), 2);
}

TEST_F(ProfilePicturePage, OnATabletThePickerIsAPopoverThatARealRotationCloses)
{
    // The facade's answers and the device profile are separate settings, and both are switched to
    // a tablet here.
    vz::ui::FacadeAnswers answers;
    answers.resourceBundle = [] {
        return platform::Bundle::bundleWithPath(bdtest::sourceDir() + "/assets/VZResources_Universal.bundle");
    };
    answers.isLargeScreen = [] { return true; };
    answers.isInLandscapeMode = [] { return false; };
    vz::ui::setFacadeAnswers(answers);
    platform::Device::setProfile(platform::DeviceProfile::tablet());
    // With a camera there are two places to take a picture from, so the page asks with a sheet
    // instead of opening the library at once.
    platform::ImagePickerController::setCameraAvailable(true);
    tap(2);
    ASSERT_TRUE(page->imageSourceSheet());
    EXPECT_EQ(page->imageSourceSheet()->buttonTitleAtIndex(0), "Take Photo With Camera");
    EXPECT_EQ(page->imageSourceSheet()->buttonTitleAtIndex(1), "Choose From Library");
    EXPECT_EQ(page->imageSourceSheet()->cancelButtonIndex(), 2);
    page->imageSourceSheet()->pressButtonAtIndex(0);
    ASSERT_TRUE(page->imagePickerPopoverController());
    EXPECT_TRUE(page->imagePickerPopoverController()->isPopoverVisible());
    EXPECT_EQ(page->imagePicker()->sourceType(), platform::ImagePickerSourceType::Camera);

    // Posts the dashboard's orientation notice with the new and the old value, as the page would
    // receive it when the dashboard turns.
    auto rotate = [](int to, int from)
    {
        platform::Dictionary info;
        info.set(std::string(VZNSNotificationInfoNewOrientation), platform::Value(std::int64_t(to)));
        info.set(std::string(VZNSNotificationInfoOldOrientation), platform::Value(std::int64_t(from)));
        platform::NotificationCenter::defaultCenter().postNotificationName(
            VZNSNotificationDashboardOrientationChanged, nullptr, info);
    };
    rotate(1, 1);
    EXPECT_TRUE(page->imagePickerPopoverController()) << "the same orientation leaves it open";
    // The two values differ this time, so the popover must be closed and let go.
    rotate(3, 1);
    EXPECT_FALSE(page->imagePickerPopoverController());
    // Camera and device profile are set through static functions and would carry over into later
    // tests.
    platform::ImagePickerController::setCameraAvailable(false);
    platform::Device::setProfile(platform::DeviceProfile::phone());
}

} // namespace
