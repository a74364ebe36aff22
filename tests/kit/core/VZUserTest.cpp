// The player record: every field read from a reply and written back in its text form, the keyed
// archive (also of archives made before the keyed names), the local-user rules and the small
// operations on the record.

#include "KitTestSupport.h"
#include "ResourceTestTypes.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace
{

// Wraps the given fields in a reply that holds one user and reads it through the kit's own path:
// XML document, then the resource series, then the record. Text that does not parse, or a series
// without exactly one resource, gives null, so callers assert the result before they use it.
platform::Ref<VZUser> readUser(const std::string& fields)
{
    // The fields go in as they are, without escaping, so a caller writes XML entities itself, as
    // the name "Zoë &amp; co" does below.
    auto doc = VZXmlDocument::xmlDocumentWithString("<?xml version=\"1.0\"?><resources><user>" + fields +
                                                    "</user></resources>");
    if (!doc)
        return nullptr;
    auto series = VZResource::resourcesFromXml(*doc, kittest::testNameMap());
    if (!series || series->count() != 1)
        return nullptr;
    return platform::ref_cast<VZUser>(series->objectAtIndex(0));
}

TEST(VZUserRecord, AReplyFillsEveryFieldAndTheWriterGivesTheTextForms)
{
    // The four flags arrive in different spellings (true, YES, 0 and 1), so one reply tests
    // several readings at once.
    auto user = readUser("<id>4242</id><name>Zoë &amp; co</name>"
                         "<profile_picture_url>http://pics/1.png</profile_picture_url>"
                         "<profile_picture_source>Upload</profile_picture_source>"
                         "<uses_facebook_profile_picture>true</uses_facebook_profile_picture>"
                         "<last_played_game_id>77</last_played_game_id>"
                         "<last_played_game_name>Brine Dash</last_played_game_name>"
                         "<gamer_score>1250</gamer_score><following_local_user>YES</following_local_user>"
                         "<followed_by_local_user>0</followed_by_local_user><online>1</online>"
                         "<lat>51.5</lat><lng>-0.125</lng>");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId(), "4242");
    EXPECT_EQ(user->name(), "Zoë & co");
    EXPECT_EQ(user->profilePictureUrl(), "http://pics/1.png");
    EXPECT_EQ(user->profilePictureSource(), "Upload");
    EXPECT_TRUE(user->usesFacebookProfilePicture());
    EXPECT_EQ(user->lastPlayedGameId(), "77");
    EXPECT_EQ(user->lastPlayedGameName(), "Brine Dash");
    EXPECT_EQ(user->gamerScore(), 1250u);
    EXPECT_TRUE(user->followsLocalUser());
    EXPECT_FALSE(user->followedByLocalUser());
    EXPECT_TRUE(user->storedOnline());
    EXPECT_DOUBLE_EQ(user->latitude(), 51.5);
    EXPECT_DOUBLE_EQ(user->longitude(), -0.125);

    // The whole text is compared, which fixes the order of the elements as well as their values.
    // The writer keeps its own forms, not those of the reply: true and YES both become 1, the
    // ampersand is escaped again, and coordinates get six decimals, so 51.5 is written as
    // 51.500000.
    EXPECT_EQ(user->toResourceArrayXml(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><user><id>4242</id>"
              "<name>Zoë &amp; co</name><profile_picture_url>http://pics/1.png</profile_picture_url>"
              "<profile_picture_source>Upload</profile_picture_source>"
              "<uses_facebook_profile_picture>1</uses_facebook_profile_picture>"
              "<last_played_game_id>77</last_played_game_id>"
              "<last_played_game_name>Brine Dash</last_played_game_name><gamer_score>1250</gamer_score>"
              "<following_local_user>1</following_local_user>"
              "<followed_by_local_user>0</followed_by_local_user><online>1</online>"
              "<lat>51.500000</lat><lng>-0.125000</lng></user></resources>");
}

TEST(VZUserRecord, TextReadingsOfTheFields)
{
    // One row holds the fields as XML and the three values expected from them: a number, a flag
    // and a coordinate.
    struct Case
    {
        const char* xml;
        std::uint32_t gamerScore;
        bool follows;
        double latitude;
    };
    // Numbers are read from the front: " 12abc" skips the space, stops at the first letter and
    // gives 12, while "x" has no number and gives 0. A flag is true for "true" and also for a
    // digit such as 9, and false for "no". Empty elements give 0, false and 0, and the record is
    // still made.
    const Case cases[] = {
        {"<gamer_score>7</gamer_score><following_local_user>true</following_local_user><lat>1.5</lat>", 7,
         true, 1.5},
        {"<gamer_score> 12abc</gamer_score><following_local_user>no</following_local_user><lat>x</lat>", 12,
         false, 0},
        // A negative text is no score: it does not wrap around to about four billion.
        {"<gamer_score>-5</gamer_score><following_local_user>9</following_local_user><lat>-90</lat>", 0, true,
         -90},
        {"<gamer_score></gamer_score><following_local_user></following_local_user><lat></lat>", 0, false, 0},
    };
    for (const auto& c : cases)
    {
        // Names the row in a failure message, since the checks below are the same for each one.
        SCOPED_TRACE(c.xml);
        auto user = readUser(std::string("<id>1</id>") + c.xml);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->gamerScore(), c.gamerScore);
        EXPECT_EQ(user->followsLocalUser(), c.follows);
        EXPECT_DOUBLE_EQ(user->latitude(), c.latitude);
    }
}

// An adjustment is held at the ends of the unsigned 32-bit range and does not wrap around.
TEST(VZUserRecord, GamerScoreAdjustmentsStayWithinItsRange)
{
    const struct
    {
        std::uint32_t start;
        int amount;
        // The last two rows leave the range. 10 - 25 would be -15 and is held at 0; UINT32_MAX - 5
        // + 10 would pass the top by 5 and is held at UINT32_MAX.
        std::uint32_t result;
    } cases[] = {{100, 25, 125}, {100, -25, 75}, {10, -25, 0}, {UINT32_MAX - 5, 10, UINT32_MAX}};
    for (const auto& c : cases)
    {
        VZUser user;
        user.setGamerScore(c.start);
        user.adjustGamerscore(c.amount);
        EXPECT_EQ(user.gamerScore(), c.result) << c.start << " + " << c.amount;
    }
}

// The three flags have a rank: Facebook, then Twitter, then an upload. The first one that is true
// names the source, so the row with all three set gives the Facebook name and the later flags
// count only when those before them are false.
TEST(VZUserRecord, ANewPictureNamesItsSource)
{
    const struct
    {
        bool facebook, twitter, uploaded;
        const char* source;
    } cases[] = {{true, true, true, "SnclientCredential"},
                 {false, true, true, "TwitterCredential"},
                 {false, false, true, "Upload"},
                 {false, false, false, ""}};
    for (const auto& c : cases)
    {
        VZUser user;
        // A source is set beforehand so that the last row proves something: with no flag true,
        // "old" has to be replaced by an empty text, not left standing beside the new picture.
        user.setProfilePictureSource("old");
        user.changeProfilePictureUrl("http://pics/new.png", c.facebook, c.twitter, c.uploaded);
        EXPECT_EQ(user.profilePictureUrl(), "http://pics/new.png");
        EXPECT_EQ(user.profilePictureSource(), c.source);
        // This field follows the Facebook flag alone, whatever the other two say.
        EXPECT_EQ(user.usesFacebookProfilePicture(), c.facebook);
    }
}

TEST(VZUserRecord, TheArchiveGivesBackEveryFieldUnderItsKeyedName)
{
    VZUser user;
    user.setResourceId("4242");
    user.setName("Zoë");
    // Only the Twitter flag is set, so this one call fills three archived fields: the URL, the
    // source "TwitterCredential" and a false Facebook flag.
    user.changeProfilePictureUrl("http://pics/1.png", false, true, false);
    user.setLastPlayedGameId("77");
    user.setLastPlayedGameName("Brine Dash");
    user.setFollowsLocalUser(true);
    user.setFollowedByLocalUser(true);
    // The largest score does not fit a signed 32-bit number, so an archive that stored it as one
    // would not give it back.
    user.setGamerScore(UINT32_MAX);
    user.setOnline(true);
    user.setLatitude(-33.8688);
    user.setLongitude(151.2093);
    const platform::Data data = user.archive();

    // The archive is first opened as a plain property list to check the key names themselves. The
    // round trip below could not do that: it would pass with any names, as long as writer and
    // reader agree, while archives already stored would no longer be readable.
    auto fields = platform::propertyListFromData(data);
    ASSERT_TRUE(fields && fields->isDictionary());
    for (const char* key :
         {"resourceId", "name", "profilePictureUrl", "profilePictureSource", "usesFacebookProfilePicture",
          "lastPlayedGameId", "lastPlayedGameName", "followsLocalUser", "followedByLocalUser", "gamerScore",
          "online", "latitude", "longitude"})
        EXPECT_TRUE(fields->dictionary().find(key)) << key;

    auto back = VZUser::unarchive(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), "4242");
    EXPECT_EQ(back->name(), "Zoë");
    EXPECT_EQ(back->profilePictureUrl(), "http://pics/1.png");
    EXPECT_EQ(back->profilePictureSource(), "TwitterCredential");
    EXPECT_FALSE(back->usesFacebookProfilePicture());
    EXPECT_EQ(back->lastPlayedGameId(), "77");
    EXPECT_EQ(back->lastPlayedGameName(), "Brine Dash");
    EXPECT_TRUE(back->followsLocalUser());
    EXPECT_TRUE(back->followedByLocalUser());
    EXPECT_EQ(back->gamerScore(), UINT32_MAX);
    EXPECT_TRUE(back->storedOnline());
    // The coordinates come back as doubles with their four decimals, compared within the few units
    // of rounding that the macro allows.
    EXPECT_DOUBLE_EQ(back->latitude(), -33.8688);
    EXPECT_DOUBLE_EQ(back->longitude(), 151.2093);
}

// The older form names its fields as the XML reply does, with "id" for "resourceId" and
// "last_played_game_name" for "lastPlayedGameName"; "name" and "online" are the same in both.
// Renaming a key on the reading side must keep both spellings working.
TEST(VZUserRecord, AnArchiveMadeBeforeTheKeyedNamesStillReads)
{
    // The dictionary is built by hand because archive() writes the newer keys. It holds only some
    // of the fields, so an archive need not be complete to be read.
    auto data = platform::dataFromPropertyList(
        platform::Value(platform::Dictionary{{"$class", std::string("VZUser")},
                                             {"id", std::string("31")},
                                             {"name", std::string("Old")},
                                             {"last_played_game_name", std::string("Brine Dash")},
                                             {"profile_picture_url", std::string("http://pics/old.png")},
                                             {"uses_facebook_profile_picture", true},
                                             {"online", true}}),
        platform::PropertyListFormat::Binary);
    ASSERT_TRUE(data);
    auto user = VZUser::unarchive(*data);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->resourceId(), "31");
    EXPECT_EQ(user->name(), "Old");
    EXPECT_EQ(user->lastPlayedGameName(), "Brine Dash");
    EXPECT_EQ(user->profilePictureUrl(), "http://pics/old.png");
    EXPECT_TRUE(user->usesFacebookProfilePicture());
    EXPECT_TRUE(user->storedOnline());

    // Another kind of archive, or no archive, is no user.
    EXPECT_FALSE(VZUser::unarchive(VZGameProfilePageInfo::defaultInfo()->archive()));
    EXPECT_FALSE(VZUser::unarchive(platform::Data::fromString("not a property list")));
}

// These tests need a started kit and a local user, while those above work on records alone.
class VZUserLocal : public kittest::KitTest
{
};

TEST_F(VZUserLocal, TheLocalUserIsTheLastLoggedInOneOrTheInvalidUser)
{
    initializeKit();
    auto me = platform::make<VZUser>();
    me->setResourceId("4242");
    me->setOnline(true);
    // Making a user local also stores its id as the last logged-in one, which the next line checks
    // before the rules are tested.
    VadoZidor::setLocalUser(me);
    ASSERT_EQ(VadoZidor::lastLoggedInUserId(), "4242");
    // The kit has to be offline here. Were it online, me->online() would be true by either rule,
    // the kit's state or the stored flag, and the check below could not tell them apart.
    ASSERT_FALSE(VadoZidor::isOnline());

    auto other = platform::make<VZUser>();
    other->setResourceId("7");
    other->setOnline(true);
    EXPECT_TRUE(me->isLocalUser());
    // The invalid user counts as local although its id is not the 4242 that was just logged in.
    EXPECT_TRUE(VZUser::invalidUser()->isLocalUser()) << "whoever is logged in";
    EXPECT_FALSE(other->isLocalUser());
    // The local user is online when the kit is, whatever its stored flag says; others by their flag.
    EXPECT_FALSE(me->online());
    EXPECT_TRUE(other->online());
}

} // namespace
