// Every service call of the table against the service emulator: the method, the path and the
// parameters the emulator received (the raw query or form decoded by Python's own parser, the
// multipart fields by its email parser), the notice shown while it ran, and that it went signed
// with the player's access token (the emulator's routes refuse anything else).

#include "../core/RequestPathSupport.h"

#include "kit/kernel/VZCompressableData.h"
#include "kit/kernel/VZValueObject.h"
#include "kit/services/VZAbuseReporter.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZChallengeService.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZClientApplicationService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZGameDiscoveryService.h"
#include "kit/services/VZHighScoreService.h"
#include "kit/services/VZInviteService.h"
#include "kit/services/VZLeaderboardService.h"
#include "kit/services/VZPathSegment.h"
#include "kit/services/VZProfileService.h"
#include "kit/services/VZScoreQueries.h"
#include "kit/services/VZSocialNotificationService.h"
#include "kit/services/VZTimeStamp.h"
#include "kit/services/VZUserService.h"
#include "kit/services/VZUsersCredentialService.h"
#include "platform/foundation/Device.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kittest
{
namespace
{

using Call = std::function<platform::Ref<VZRequestHandle>(const VZDelegate&, const VZDelegate&)>;

// One row of the table that two tests share. The test of what is sent reads every field; the test
// with the services stopped takes just the name and the call.
struct WireCase
{
    // Names the row in failure messages. The test with the services stopped also leaves rows out
    // by this text, so a row named in its "silent" set has to be renamed in both places.
    const char* what;
    // Takes the success delegate first and the failure delegate second; rows whose service call
    // has no room for them ignore both. It is run twice by the test of what is sent, so whatever
    // objects a row needs are built inside it, anew on each run.
    Call call;
    const char* method;
    // Compared as the emulator logs it, with escapes left in place: the board id "b 1" is expected
    // as "/leaderboards/b%201/...". The path, for challenges together with the method, also
    // decides which file part the test expects.
    const char* path;
    // Compared as one string, so the order counts and a repeated name stays repeated, as with two
    // "challenge_user_ids[]" entries. Because values are already decoded, an "&" can also belong
    // to a value, as in "post[body]=Me too & more".
    const char* params; // "name=value" pairs joined by "&", in order, as decoded
    // The notice shown while it runs; "nil" for a request type that shows one when the call gives
    // none; "" for a request type that shows nothing.
    const char* notice;
    // Whether the request needs the player's approval of the kit: with the kit disabled, a request
    // that needs it is dropped, one that does not still goes. Every request is signed with the
    // access token the kit holds.
    bool requiringAuthentication = true;
};

// Puts the process-wide state in place that the expected strings of the table are built on: the
// application id, the local user, the device identifier and the running services. TearDown takes
// down the services and puts back the device profile, since these would otherwise reach tests that
// run later.
class ServicesWireTest : public RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        // The base reports a failure or a skip by returning, so without this check the services
        // would be started on a half-built fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        // A class-wide switch: compression is allowed from here until TearDown disables it again.
        VZCompressableData::setDisableCompression(false);
        // The id that shows up wherever a call falls back on this game, for example in
        // "/client_applications/app-9/forums.xml". Rows that name a game themselves use "app-3" or
        // "app 3", so a fallback cannot be mistaken for a given id.
        VadoZidor::setClientApplicationId(std::string("app-9"));
        // Kept whole, before the change, for TearDown to put back; the copy below differs from it
        // in the identifier alone.
        m_savedProfile = platform::Device::profile();
        auto profile = m_savedProfile;
        // A fixed value in place of the machine's own, since the settings and push token rows
        // expect it as "udid=test-device-id".
        profile.uniqueIdentifier = "test-device-id";
        platform::Device::setProfile(profile);
        auto local = platform::make<VZUser>();
        // Some calls swap the local user's id for "me" and others do not, and the table tells them
        // apart by this number: the profile of 4242 is asked for at "/profiles/me/", its gamer
        // score at "/profiles/4242/gamerscore". Other players in the table have ids such as 77,
        // which stay as they are.
        local->setResourceId(std::string("4242"));
        VadoZidor::setLocalUser(local);
        // A call whose service is not running sends nothing and returns no handle, so a row for a
        // further service needs its start here and its stop in shutDownServices. VZUserService,
        // VZLeaderboardService and VZTimeStampService are not started in this list; the test with
        // the services stopped ends those three by itself.
        VZCloudStorageService::initializeService();
        VZFriendsService::initializeService();
        VZHighScoreService::initializeService();
        VZChallengeService::initializeService();
        VZChallengeDefinitionService::initializeService();
        VZChatRoomDefinitionService::initializeService();
        VZChatRoomInstanceService::initializeService();
        VZChatMessageService::initializeService();
        VZForumService::initializeService();
        VZAnnouncementService::initializeService();
        VZConversationService::initializeService();
        VZSubscriptionService::initializeService();
        VZInviteService::initializeService();
        VZApplicationDescriptionService::initializeService();
        VZClientApplicationService::initializeService();
        VZGameDiscoveryService::initializeService();
        VZProfileService::initializeService();
        VZUsersCredentialService::initializeService();
        VZUserSettingService::initializeService();
        VZSocialNotificationService::initializeService();
        VZTickerService::initializeService();
        VZPushNotificationService::initializeService();
    }
    void TearDown() override
    {
        // The services go first, while what the base fixture set up is still there. In the test
        // that has already stopped them this is a second stop, so stopping a service twice has to
        // do no harm.
        shutDownServices();
        VZCompressableData::setDisableCompression(true);
        platform::Device::setProfile(m_savedProfile);
        RequestPathTest::TearDown();
    }
    // Stops the services in exactly the reverse of the order in which SetUp starts them, so a
    // service is never left running after one that was started before it has gone. Keep the two
    // lists mirrored when adding to either. It is a function of its own because a test calls it
    // too, ahead of TearDown.
    static void shutDownServices()
    {
        VZPushNotificationService::shutdownService();
        VZTickerService::shutdownService();
        VZSocialNotificationService::shutdownService();
        VZUserSettingService::shutdownService();
        VZUsersCredentialService::shutdownService();
        VZProfileService::shutdownService();
        VZGameDiscoveryService::shutdownService();
        VZClientApplicationService::shutdownService();
        VZApplicationDescriptionService::shutdownService();
        VZInviteService::shutdownService();
        VZSubscriptionService::shutdownService();
        VZConversationService::shutdownService();
        VZAnnouncementService::shutdownService();
        VZForumService::shutdownService();
        VZChatMessageService::shutdownService();
        VZChatRoomInstanceService::shutdownService();
        VZChatRoomDefinitionService::shutdownService();
        VZChallengeDefinitionService::shutdownService();
        VZChallengeService::shutdownService();
        VZHighScoreService::shutdownService();
        VZFriendsService::shutdownService();
        VZCloudStorageService::shutdownService();
    }
    platform::DeviceProfile m_savedProfile;

    // One line per logged request: "METHOD PATH STATUS|decoded parameters|files|token or key",
    // decoded by Python;
    // the parameters every request of the kit carries (client information, session, signing) are
    // left out.
    std::vector<std::string> decodedLog() const
    {
        // The script reads one JSON object per line. Multipart requests use the logged fields,
        // less those whose name ends in "_signature"; others parse the raw form or, failing that,
        // the raw query. Blank values are kept, so "with_client_application=" survives, and strict
        // parsing makes a malformed pair an error, asked for just when there is text to parse. A
        // ticker request comes out as "GET /tickers.xml 200|page=2||token", with nothing between
        // the last two bars because it has no files.
        bdtest::ChildProcess python(
            {"/usr/bin/python3", "-c",
             "import json, sys, urllib.parse\n"
             "for line in open(sys.argv[1], encoding='utf-8'):\n"
             "    e = json.loads(line)\n"
             "    if e.get('kind') == 'multipart':\n"
             "        pairs = [p for p in e.get('params', []) if not p[0].endswith('_signature')]\n"
             "    else:\n"
             "        raw = e.get('raw_form') or e.get('raw_query') or ''\n"
             "        pairs = urllib.parse.parse_qsl(raw, keep_blank_values=True, strict_parsing=bool(raw))\n"
             "    pairs = [(k, v) for k, v in pairs if not k.startswith(('info_client_', 'oauth_')) and k != "
             "'session_id']\n"
             "    files = ','.join(f['name'] + ':' + f['content_type'] for f in e.get('files', []))\n"
             "    token = 'token' if any(p[0] == 'oauth_token' for p in e.get('params', [])) else 'key'\n"
             "    print('%s %s %s|%s|%s|%s' % (e['method'], e['path'], e.get('status'),\n"
             "          '&'.join(k + '=' + v for k, v in pairs), files, token))\n",
             m_dir.file("requests.log")});
        std::vector<std::string> lines;
        // The output is read to its end before the wait, because a child writing into a full pipe
        // does not exit until somebody reads from it.
        std::string out = python.readAll();
        // A script that stopped on an error, such as a pair the strict parser rejects, shows here
        // and not just as missing lines.
        EXPECT_EQ(python.wait(), 0);
        std::size_t at = 0;
        while (at < out.size())
        {
            // With "a\nb\n" the position goes 0, 2, 4 and stops at the size, giving two lines and
            // no empty third one. If the last line has no newline, find returns npos, substr takes
            // all that is left, and the position is set to the size so that the loop ends.
            auto end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return lines;
    }
};

// Checks the escaping by itself, with neither fixture nor emulator. An id has to stay one single
// segment of the path whatever characters it holds, so separators, query and fragment marks and
// the percent sign are all turned into escapes.
TEST(VZPathSegment, EscapesEverythingThatCouldChangeThePath)
{
    // Dots are the special case: "." and ".." as a whole mean a step in the path and are escaped,
    // while the dot inside "level-3_b.~" stays. A percent sign is escaped again, "a%2Fb" to
    // "a%252Fb", so that decoding once gives back the id and not "a/b". Text outside ASCII goes
    // byte by byte: the two UTF-8 bytes C3 and A9 become "%C3%A9".
    const std::pair<const char*, const char*> cases[] = {
        {"77", "77"},     {"@me", "%40me"},       {"../x?y=1", "..%2Fx%3Fy%3D1"}, {"..", "%2E%2E"},
        {".", "%2E"},     {"a/b", "a%2Fb"},       {"a%2Fb", "a%252Fb"},           {"a#b", "a%23b"},
        {"a b", "a%20b"}, {"\xC3\xA9", "%C3%A9"}, {"level-3_b.~", "level-3_b.~"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(vz::escapedPathSegment(in), out) << in;
}

// One row per call of the services: what it sends, as the emulator receives it.
std::vector<WireCase> wireCases()
{
    // The lambdas are generic and capture nothing; turning them into a Call makes s the success
    // delegate and f the failure delegate. Rows stand side by side where calls treat a missing or
    // an empty argument differently, so a change to one fallback should break one row and leave
    // its neighbours alone.
    return {
        {"cloud key list", [](auto& s, auto& f) { return VZCloudStorageService::getIndexOnSuccess(s, f); },
         "GET", "/cloud_stores.xml", "", ""},
        {"cloud upload",
         [](auto& s, auto& f)
         { return VZCloudStorageService::uploadBlob(platform::Data::fromString("abc"), "k1", s, f); },
         "POST", "/cloud_stores", "key=k1", ""},
        {"cloud download",
         [](auto& s, auto& f) { return VZCloudStorageService::downloadBlobWithKey("k1", s, f); }, "GET",
         "/cloud_stores/k1.blob", "", ""},
        {"follow", [](auto& s, auto& f) { return VZFriendsService::makeLocalUserFollow("77", s, f); }, "POST",
         "/users/77/following.xml", "", "Followed"},
        {"stop following",
         [](auto& s, auto& f) { return VZFriendsService::makeLocalUserStopFollowing("77", s, f); }, "DELETE",
         "/users/77/following.xml", "", "Stopped Following"},
        {"remove follower",
         [](auto& s, auto& f) { return VZFriendsService::removeLocalUsersFollower("77", s, f); }, "DELETE",
         "/users/77/following.xml", "follower=yes", "Removed Follower"},
        {"followed, page, no user",
         [](auto& s, auto& f) { return VZFriendsService::getUsersFollowedByUser(std::nullopt, 3, s, f); },
         "GET", "/users.xml", "page=3&user_id=me&scope=people-of-interest", "Downloaded Friends"},
        {"followed by the local user, shorthand",
         [](auto& s, auto& f) { return VZFriendsService::getUsersFollowedByLocalUser(2, s, f); }, "GET",
         "/users.xml", "page=2&user_id=me&scope=people-of-interest", "Downloaded Friends"},
        {"followed, alphabetical",
         [](auto& s, auto& f)
         { return VZFriendsService::getAllUsersFollowedByUserAlphabetical(std::string("77"), s, f); },
         "GET", "/users.xml", "full_alphabetical_list=true&user_id=77&scope=people-of-interest",
         "Downloaded Friends"},
        {"with app, empty application id",
         [](auto& s, auto& f) { return VZFriendsService::getAllUsersWithApp("", std::nullopt, s, f); }, "GET",
         "/users.xml",
         "full_alphabetical_list=true&with_client_application=app-9&not_sectioned=yes&user_id=me&scope="
         "people-"
         "of-interest",
         "Downloaded Friends"},
        {"with app, page, no application id",
         [](auto& s, auto& f)
         { return VZFriendsService::getUsersWithAppFollowedByUser(std::nullopt, std::nullopt, 2, s, f); },
         "GET", "/users.xml", "page=2&user_id=me&scope=people-of-interest&with_client_application=app-9",
         "Downloaded Friends"},
        {"with app, page, empty application id kept",
         [](auto& s, auto& f) {
             // An empty application id is not the same as none here. The row above passes nullopt
             // and gets this game's "app-9", while the empty string is sent as it is,
             // "with_client_application=". getAllUsersWithApp, two rows up, does replace an empty
             // id with "app-9".
             return VZFriendsService::getUsersWithAppFollowedByUser(std::string(""), std::string("5"), 1, s,
                                                                    f);
         },
         "GET", "/users.xml",
         "page=1&user_id=5&scope=people-of-interest&with_client_application=", "Downloaded Friends"},
        {"followers of the local user, not followed back",
         [](auto& s, auto& f) { return VZFriendsService::getUsersFollowingLocalUser(1, true, s, f); }, "GET",
         "/users.xml", "page=1&scope=followers&im-not-following=true", "Downloaded Followers"},
        {"followers of a user",
         [](auto& s, auto& f)
         { return VZFriendsService::getUsersFollowingUser(std::string("77"), false, 2, s, f); },
         "GET", "/users.xml", "page=2&user_id=77&scope=followers", "Downloaded Followers"},
        {"following anyone",
         [](auto& s, auto& f) { return VZFriendsService::isLocalUserFollowingAnyone(s, f); }, "GET",
         "/users.xml", "page=1&per_page=1&user_id=me&scope=people-of-interest", ""},
        {"invitable friends", [](auto& s, auto& f) { return VZFriendsService::getInvitableFriends(4, s, f); },
         "GET", "/invites/new/invitable_friends", "page=4", ""},
        {"score page, short form",
         [](auto& s, auto& f) { return VZHighScoreQueries::getPage(1, "31", false, s, f); }, "GET",
         "/client_applications/@me/high_scores.xml", "leaderboard_id=31&page=1&page_size=25&uses_gc=0",
         "Downloaded High Scores"},
        {"score page, every argument, silently",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getPage(2, 10, "31", std::string("77"), true, true, 3, s, f); },
         "GET", "/client_applications/@me/high_scores.xml",
         "leaderboard_id=31&page=2&page_size=10&interval=3&friends_leaderboard=true&follower_id=me&compared_"
         "user_id=77&uses_gc=0",
         ""},
        {"score page, empty compared user and no time scope",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getPage(4, "31", std::string(""), false, true, 0, s, f); },
         "GET", "/client_applications/@me/high_scores.xml", "leaderboard_id=31&page=4&page_size=25&uses_gc=0",
         ""},
        {"page with the player",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getPageWithLoggedInUserForLeaderboard("31", s, f); },
         "GET", "/client_applications/@me/high_scores.xml", "leaderboard_id=31&near_user_id=me&page_size=25",
         "Downloaded High Scores"},
        {"page with the player, silently",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getPageWithLoggedInUserWithPageSize(5, "31", true, s, f); },
         "GET", "/client_applications/@me/high_scores.xml", "leaderboard_id=31&near_user_id=me&page_size=5",
         ""},
        {"scores around the player",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getHighScoreNearCurrentUserForLeaderboard("31", 2, 3, s, f); },
         "GET", "/client_applications/@me/high_scores.xml",
         "leaderboard_id=31&near_user_id=me&better_count=2&worse_count=3", ""},
        {"all of the player's scores",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getAllHighScoresForLoggedInUser(s, f, std::nullopt); },
         "GET", "/client_applications/@me/high_scores.xml", "across_leaderboards=true&user_id=me",
         "Downloaded High Scores"},
        {"all of the player's scores, own message",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getAllHighScoresForLoggedInUser(s, f, std::string("Your scores")); },
         "GET", "/client_applications/@me/high_scores.xml", "across_leaderboards=true&user_id=me",
         "Your scores"},
        {"scores near a place",
         [](auto& s, auto& f)
         {
             // Both coordinates are exact in binary, so they print as "1.5" and "-2.25" with no
             // rounding tail. The page precedes the board and the radius in what is sent, although
             // the radius comes first in the call. In the next row no place and a radius of 0
             // leave out "radius", "lat" and "lng" altogether.
             return VZHighScoreQueries::getHighScoresFromLocation(VZHighScoreQueries::Location{1.5, -2.25},
                                                                  10, 2, "31", std::string("friends"), s, f);
         },
         "GET", "/client_applications/@me/high_scores.xml",
         "geolocation=true&page=2&leaderboard_id=31&radius=10&lat=1.5&lng=-2.25&map_me=friends", "nil"},
        {"scores near no place, no radius",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getHighScoresFromLocation(std::nullopt, 0, 1, "31", s, f); },
         "GET", "/client_applications/@me/high_scores.xml", "geolocation=true&page=1&leaderboard_id=31",
         "nil"},
        {"score range with a 64-bit start",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getDistributedHighScoresAtPage(2, 10, 100, 9000000000LL, "31", s, f); },
         "GET", "/leaderboards/31/high_scores/range/9000000000/100/2/10.xml", "", ""},
        {"score range, negative start, escaped board id",
         [](auto& s, auto& f)
         { return VZHighScoreQueries::getDistributedHighScoresAtPage(1, 5, 50, -20, "b 1", s, f); },
         "GET", "/leaderboards/b%201/high_scores/range/-20/50/1/5.xml", "", ""},
        {"missing blob report",
         [](auto&, auto&)
         {
             // The id is all that the request needs, and it travels in the path. The call takes no
             // delegates, which is why this row is among those left out when the services are
             // stopped.
             auto score = platform::make<VZHighScore>();
             score->setResourceId(std::string("11"));
             return VZHighScoreQueries::reportMissingBlobForHighScore(score);
         },
         "POST", "/high_scores/11/invalidate_blob.xml", "", ""},
        {"send a challenge in answer to another",
         [](auto& s, auto& f)
         {
             // Every optional argument is given. The two user ids become two fields of the same
             // name, in the order of the list, and the answered challenge, 900, goes before the
             // message. The data "lvl" travels as a file part, so it is missing from the
             // parameters and is checked apart from them.
             return VZChallengeService::sendChallenge(
                 std::string("5"), "Beat 300", platform::Data::fromString("lvl"), std::string("Try this"),
                 "h1", {"77", "78"}, std::string("900"), s, f);
         },
         "POST", "/challenges.xml",
         "challenge_hidden_text=h1&challenger_id=me&challenge_description=Beat 300&challenge_definition_id=5&"
         "challenge_response_to_challenge_id=900&challenge_user_message=Try this&challenge_user_ids[]=77&"
         "challenge_user_ids[]=78",
         "Challenge Sent"},
        {"send a first challenge without a message",
         [](auto& s, auto& f)
         {
             // A missing message and a missing answered challenge leave their fields out, but the
             // empty hidden text is still sent as "challenge_hidden_text=". Missing data does not
             // drop the file part: the test expects "challenge_user_data" on each POST to
             // "/challenges.xml", this one included.
             return VZChallengeService::sendChallenge(std::string("5"), "Beat 300", std::nullopt,
                                                      std::nullopt, "", {"77"}, std::nullopt, s, f);
         },
         "POST", "/challenges.xml",
         "challenge_hidden_text=&challenger_id=me&challenge_description=Beat 300&challenge_definition_id=5&"
         "challenge_user_ids[]=77",
         "Challenge Sent"},
        {"submit a win",
         [](auto& s, auto& f)
         { return VZChallengeService::submitChallengeResult(std::string("31"), 1, "won by 3", s, f); },
         "POST", "/challenges_users/31/update.xml",
         "challenges_user[result_text]=won by 3&challenges_user[result]=win", "Submitted Challenge"},
        {"submit result 0: the text alone",
         [](auto& s, auto& f)
         { return VZChallengeService::submitChallengeResult(std::string("31"), 0, "", s, f); },
         "POST", "/challenges_users/31/update.xml", "challenges_user[result_text]=", "Submitted Challenge"},
        {"reject",
         [](auto& s, auto& f) { return VZChallengeService::rejectChallenge(std::string("31"), s, f); },
         "POST", "/challenges_users/31/update.xml", "challenges_user[ignored]=true", "Rejected Challenge"},
        {"one received challenge",
         [](auto& s, auto& f) { return VZChallengeService::getChallengeToUserWithId("31", s, f); }, "GET",
         "/challenges_users/31.xml", "", ""},
        {"pending, every argument",
         [](auto& s, auto& f)
         {
             // A game given by the caller is sent as "client_application_id". The next row, for
             // this game, expects no such parameter at all, not even "app-9", and both rows expect
             // "mark_as_viewed=true".
             return VZChallengeService::getPendingChallengesForLocalUserAndApplication(
                 std::string("app-3"), 2, std::string("77"), s, f);
         },
         "GET", "/challenges_users.xml",
         "incomplete=true&page=2&mark_as_viewed=true&client_application_id=app-3&compared_user_id=77",
         "Downloaded Challenge Information"},
        {"pending for this game",
         [](auto& s, auto& f)
         { return VZChallengeService::getPendingChallengesForLocalUserAndLocalApplication(1, s, f); },
         "GET", "/challenges_users.xml", "incomplete=true&page=1&mark_as_viewed=true",
         "Downloaded Challenge Information"},
        {"completed",
         [](auto& s, auto& f)
         { return VZChallengeService::getCompletedChallengesForLocalUserAndLocalApplication(3, s, f); },
         "GET", "/challenges_users.xml", "complete=true&page=3", "Downloaded Challenge Information"},
        {"sent",
         [](auto& s, auto& f)
         { return VZChallengeService::getSentChallengesForLocalUserAndLocalApplication(2, s, f); },
         "GET", "/challenges.xml", "page=2", "Downloaded Challenge Information"},
        {"history of a kind",
         [](auto& s, auto& f)
         {
             // The page is sent ahead of the kind of challenge, though it comes after it in the
             // call. In the next row nullopt for the application simply drops the parameter; the
             // history is not narrowed to "app-9".
             return VZChallengeService::getChallengeHistoryForType("5", std::string("app-3"), 1,
                                                                   std::string("77"), s, f);
         },
         "GET", "/challenges_users.xml",
         "history=true&page=1&challenge_definition_id=5&client_application_id=app-3&compared_user_id=77",
         "Downloading Challenge Information"},
        {"history of a kind, no application",
         [](auto& s, auto& f)
         { return VZChallengeService::getChallengeHistoryForType("5", std::nullopt, 2, s, f); },
         "GET", "/challenges_users.xml", "history=true&page=2&challenge_definition_id=5",
         "Downloading Challenge Information"},
        {"history of every kind",
         [](auto& s, auto& f) { return VZChallengeService::getChallengeHistoryAcrossAllTypes(4, s, f); },
         "GET", "/challenges_users.xml", "history=true&page=4", "Downloading Challenge Information"},
        {"who received a challenge",
         [](auto& s, auto& f)
         { return VZChallengeService::getUsersWhoReceivedChallengeWithId("900", std::nullopt, 1, s, f); },
         "GET", "/challenges_users.xml", "challenge_id=900&client_application_id=app-9&page=1", ""},
        {"users to challenge",
         [](auto& s, auto& f) { return VZChallengeService::getUsersToChallenge(std::string("77"), 1, s, f); },
         "GET", "/users.xml",
         "page=1&user_id=me&scope=people-of-interest&with_client_application=app-9&not_sectioned=yes&"
         "challenger_"
         "user_id=77",
         "Downloaded Friends"},
        {"challenge definitions",
         [](auto& s, auto& f) { return VZChallengeDefinitionService::getIndexOnSuccess(s, f); }, "GET",
         "/challenge_definitions.xml", "", ""},
        {"one challenge definition",
         [](auto& s, auto& f)
         { return VZChallengeDefinitionService::getChallengeDefinitionWithId(std::string("5"), s, f); },
         "GET", "/challenge_definitions/5.xml", "", ""},
        {"challenge definition stats",
         [](auto& s, auto& f)
         {
             // Here nullopt for the application does become "app-9", unlike in the challenge
             // history. The call passes page 2 and no page size, so "per_page=20" comes from the
             // service.
             return VZChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(
                 2, std::nullopt, std::string("77"), s, f);
         },
         "GET", "/challenge_definitions.xml",
         "challenge_definition_stats=true&per_page=20&page=2&client_application_id=app-9&compared_user_id=77",
         "Downloading Challenge Information"},
        {"chat rooms",
         [](auto& s, auto& f)
         { return VZChatRoomDefinitionService::getPage(3, true, false, true, false, s, f); },
         "GET", "/chat_room_definitions.xml",
         "include_global_rooms=true&include_application_rooms=true&include_developer_rooms=false&include_"
         "last_"
         "visited_room=false",
         "Downloaded Chat Rooms"},
        {"chat rooms, index",
         [](auto& s, auto& f) { return VZChatRoomDefinitionService::getIndexOnSuccess(s, f); }, "GET",
         "/chat_room_definitions.xml",
         "include_global_rooms=true&include_application_rooms=true&include_developer_rooms=true&include_last_"
         "visited_room=true",
         "Downloaded Chat Rooms"},
        {"room instances",
         [](auto& s, auto& f)
         {
             // The definition needs no more than its id, which is the one thing of it that is
             // sent.
             auto d = platform::make<VZChatRoomDefinition>();
             d->setResourceId(std::string("2"));
             return VZChatRoomInstanceService::getPage(4, *d, s, f);
         },
         "GET", "/chat_room_instances.xml", "chat_room_definition_id=2&page=4", "Downloaded Room Instances"},
        {"join a room",
         [](auto& s, auto& f)
         {
             // The room's id is the whole of the expected query; the flag passed as true adds no
             // parameter.
             auto room = platform::make<VZChatRoomInstance>();
             room->setResourceId(std::string("7"));
             return VZChatRoomInstanceService::attemptToJoinRoom(room, true, s, f);
         },
         "GET", "/chat_room_instances/join", "chat_room_instance_id=7", "Joined Chat Room"},
        {"forums of this game",
         [](auto& s, auto& f) { return VZForumService::getTopicsForApplication(std::string(""), s, f); },
         "GET", "/client_applications/app-9/forums.xml", "", ""},
        {"forums of another game",
         [](auto& s, auto& f) { return VZForumService::getTopicsForApplication(std::string("app 3"), s, f); },
         "GET", "/client_applications/app%203/forums.xml", "", ""},
        {"threads of a topic",
         [](auto& s, auto& f) { return VZForumService::getThreadsForTopic("10", 2, s, f); }, "GET",
         "/topics/10/discussions.xml", "page=2", ""},
        {"posts of a thread, also without the player's approval",
         [](auto& s, auto& f) { return VZForumService::getPostsForThread("300", 1, s, f); }, "GET",
         "/discussions/300/posts.xml", "page=1", "", false},
        {"reply to a thread",
         [](auto& s, auto& f) { return VZForumService::replyToThread("300", "Me too & more", s, f); }, "POST",
         "/discussions/300/posts.xml", "post[body]=Me too & more", ""},
        {"new thread",
         [](auto& s, auto& f) { return VZForumService::postNewThreadInTopic("10", "Hi", "Body text", s, f); },
         "POST", "/topics/10/discussions.xml", "discussion[subject]=Hi&discussion[body]=Body text", ""},
        {"subscribe to a thread",
         [](auto& s, auto& f) { return VZForumService::subscribeToThread("300", "10", s, f); }, "POST",
         "/discussions/300/subscribe.xml", "topic_id=10", ""},
        {"unsubscribe from a thread",
         [](auto& s, auto& f) { return VZForumService::unsubscribeFromThread("300", "10", s, f); }, "POST",
         "/discussions/300/unsubscribe.xml", "topic_id=10", ""},
        {"announcements since the last one read, also without the player's approval",
         [](auto& s, auto& f) { return VZAnnouncementService::downloadAnnouncementsOnSuccess(s, f); }, "GET",
         "/client_applications/app-9/forums/announcements.xml", "since=Tue, 13 Dec 1932 20:45:52 +0000", "",
         false},
        {"recent announcements of a game",
         [](auto& s, auto& f)
         { return VZAnnouncementService::recentAnnouncementsForApplication("app-3", s, f); },
         "GET", "/client_applications/app-3/forums/announcements.xml", "", ""},
        {"start a conversation",
         [](auto& s, auto& f) { return VZConversationService::startConversationWithUser("77", s, f); },
         "POST", "/discussions.xml", "discussion[other_user_id]=77", ""},
        {"post to a conversation",
         [](auto& s, auto& f) { return VZConversationService::postMessage("See you", "600", s, f); }, "POST",
         "/discussions/600/posts.xml", "post[body]=See you", ""},
        {"conversation history",
         [](auto& s, auto& f) { return VZConversationService::getConversationHistory("600", 2, s, f); },
         "GET", "/discussions/600/posts.xml", "page=2", ""},
        {"delete a conversation: always this game's id",
         [](auto& s, auto& f) { return VZConversationService::deleteConversation("600", s, f); }, "POST",
         "/discussions/600/delete.xml", "client_application_id=app-9", ""},
        {"subscriptions",
         [](auto& s, auto& f) { return VZSubscriptionService::getSubscriptionsPage(3, s, f); }, "GET",
         "/subscriptions.xml", "page=3", ""},
        {"an invite definition",
         [](auto& s, auto& f) { return VZInviteService::getInviteDefinition("88", s, f); }, "GET",
         "/invite_definitions/88.xml", "", ""},
        {"the primary invite definition",
         [](auto& s, auto& f) { return VZInviteService::getDefaultInviteDefinitionForApplication(s, f); },
         "GET", "/invite_definitions/primary", "", ""},
        {"received invites: the user is not sent",
         [](auto& s, auto& f)
         {
             // Somebody other than the local user 4242, so that an id slipping into the request
             // would show up as a further parameter.
             auto someone = platform::make<VZUser>();
             someone->setResourceId(std::string("77"));
             return VZInviteService::getInvitesForUser(someone, 2, s, f);
         },
         "GET", "/invites.xml", "page=2&mark_viewed=true", ""},
        {"ignore an invite", [](auto& s, auto& f) { return VZInviteService::ignoreInvite("890", s, f); },
         "PUT", "/invites/890/ignore", "", ""},
        {"send an invite to players and contacts, in order",
         [](auto& s, auto& f)
         {
             auto definition = platform::make<VZInviteDefinition>();
             definition->setResourceId(std::string("88"));
             auto player = platform::make<VZUser>();
             player->setResourceId(std::string("77"));
             auto byMail = platform::make<VZDeviceContact>();
             // An empty number counts as no number, so this contact is reached by its e-mail
             // address.
             byMail->number = std::string("");
             byMail->email = std::string("a@example.org");
             auto bySms = platform::make<VZDeviceContact>();
             bySms->number = std::string("+15550100");
             bySms->email = std::string("b@example.org");
             // With neither a number nor an address there is no way to reach this contact, and it
             // is passed over.
             auto neither = platform::make<VZDeviceContact>();
             // Mixed on purpose of order and type: the expected fields follow this list, e-mail,
             // player, then SMS, and are not grouped by kind. The contact without an address and
             // the value object, which is neither a player nor a contact, leave no trace and do
             // not stop the rest.
             std::vector<platform::Ref<platform::Object>> to{byMail, player, neither, bySms,
                                                             vz::ValueObject::with("skipped")};
             return VZInviteService::sendInvite(*definition, "Play with me!", to, s, f);
         },
         "POST", "/invites.xml",
         "key=88&invite[sender_message]=Play with "
         "me!&invite[email_receivers][]=a@example.org&invite[receivers][]="
         "77&invite[sms_receivers][]=+15550100",
         ""},
        {"abuse report on a forum thread, confirmed",
         [](auto&, auto&)
         {
             // The thread's id becomes "flaggable_id", with "Discussion" as its type.
             auto reporter = VZAbuseReporter::reportAbuseByUserForumThread(
                 "77", "300", platform::make<platform::Object>());
             // Button 0 is the confirming one, and the request's handle comes from this click;
             // creating the report gives back just the reporter, which the local variable keeps
             // alive until then.
             return reporter->actionSheetClickedButtonAtIndex(0);
         },
         "POST", "/users/77/abuse_flags.xml",
         "abuse_flag[abuse_type]=forum&abuse_flag[flaggable_id]=300&abuse_flag[flaggable_type]=Discussion",
         ""},
        {"abuse report in chat, confirmed",
         [](auto&, auto&)
         {
             // No thread is named in this form of the report, so the type "chat" is sent alone,
             // without the id and type of a flagged item.
             auto reporter = VZAbuseReporter::reportAbuseByUser("77", platform::make<platform::Object>());
             return reporter->actionSheetClickedButtonAtIndex(0);
         },
         "POST", "/users/77/abuse_flags.xml", "abuse_flag[abuse_type]=chat", ""},
        {"application description",
         [](auto& s, auto& f) { return VZApplicationDescriptionService::getShowWithId("app-3", s, f); },
         "GET", "/client_applications/app-3/application_descriptions.xml", "",
         "Downloaded Application Description"},
        {"games of the friends",
         [](auto& s, auto& f)
         { return VZClientApplicationService::getPlayedGamesForLocalUsersFriends(2, s, f); },
         "GET", "/apps.xml", "page=2&scope=people-of-interest", "Downloaded Game Information"},
        {"games of the local user by id: me in the path",
         [](auto& s, auto& f) {
             // The id 4242 is recognised as the local user: the path says "me" and nothing is
             // compared. For user 77, in the rows below, the path keeps the id and
             // "compared_to_user_id=me" is added. Passing false leaves "only_favorites" out
             // instead of sending it as false.
             return VZClientApplicationService::getPlayedGamesForUser(std::string("4242"), false, 1, 10, s,
                                                                      f);
         },
         "GET", "/profiles/me/list_games", "page=1&per_page=10", "Downloaded Game Information"},
        {"favourite games of another user",
         [](auto& s, auto& f)
         { return VZClientApplicationService::getPlayedGamesForUser(std::string("77"), true, 2, 5, s, f); },
         "GET", "/profiles/77/list_games", "page=2&per_page=5&compared_to_user_id=me&only_favorites=true",
         "Downloaded Game Information"},
        {"favourite games of another user by their own call",
         [](auto& s, auto& f)
         { return VZClientApplicationService::getFavoriteGamesForUser(std::string("77"), 2, 5, s, f); },
         "GET", "/profiles/77/list_games", "page=2&per_page=5&compared_to_user_id=me&only_favorites=true",
         "Downloaded Game Information"},
        {"all games of another user by their own call",
         [](auto& s, auto& f)
         { return VZClientApplicationService::getPlayedGamesForUser(std::string("77"), 3, 4, s, f); },
         "GET", "/profiles/77/list_games", "page=3&per_page=4&compared_to_user_id=me",
         "Downloaded Game Information"},
        {"a player's review of this game",
         [](auto& s, auto& f)
         { return VZClientApplicationService::getPlayerReviewForGame(std::nullopt, std::nullopt, s, f); },
         "GET", "/client_applications/app-9/users/4242.xml", "", "Downloading"},
        {"profile page of another game, compared",
         [](auto& s, auto& f)
         {
             // The game goes into the path and the other player into the query; neither falls back
             // on "app-9" or the local user when given.
             return VZClientApplicationService::getGameProfilePageComparisonInfo(std::string("app-3"),
                                                                                 std::string("77"), s, f);
         },
         "GET", "/apps/app-3.xml", "game_profile_page_info=true&compared_user_id=77",
         "Downloading Game Information"},
        {"profile page of another game, empty compared user",
         [](auto& s, auto& f)
         {
             // An empty compared user counts as none and its parameter is dropped, in contrast to
             // the friends call above that keeps an empty application id.
             return VZClientApplicationService::getGameProfilePageComparisonInfo(std::string("app-3"),
                                                                                 std::string(""), s, f);
         },
         "GET", "/apps/app-3.xml", "game_profile_page_info=true", "Downloading Game Information"},
        {"favourite without a review",
         [](auto& s, auto& f)
         { return VZClientApplicationService::makeGameFavorite(std::nullopt, std::nullopt, s, f); },
         "POST", "/client_applications/app-9/users/review.xml", "client_application_user[favorite]=true",
         "nil"},
        {"favourite with a review",
         [](auto& s, auto& f) {
             // A review adds its own field ahead of the favourite flag. Without one, in the row
             // before, the flag is sent alone and not beside an empty review.
             return VZClientApplicationService::makeGameFavorite(std::string("app-3"), std::string("Fun"), s,
                                                                 f);
         },
         "POST", "/client_applications/app-3/users/review.xml",
         "client_application_user[review]=Fun&client_application_user[favorite]=true", "nil"},
        {"unfavourite",
         [](auto& s, auto& f) { return VZClientApplicationService::unfavoriteGame(std::nullopt, s, f); },
         "POST", "/client_applications/app-9/users/review.xml", "client_application_user[favorite]=false",
         "nil"},
        {"remove a game from the list",
         [](auto& s, auto& f)
         { return VZClientApplicationService::removeGameFromLocalUsersList("app-3", s, f); },
         "DELETE", "/profile/games/app-3", "", ""},
        {"fan club viewed",
         [](auto&, auto&) { return VZClientApplicationService::viewedFanClub(std::nullopt); }, "GET",
         "/client_application_users/fan_club", "client_application_id=app-9", ""},
        {"discovery categories, also without the player's approval",
         [](auto& s, auto& f) { return VZGameDiscoveryService::getIndexOnSuccess(s, f); }, "GET",
         "/game_discovery_categories", "page=1&orientation=portrait&client_application_id=app-9", "", false},
        {"a named discovery page",
         [](auto& s, auto& f) { return VZGameDiscoveryService::getNowPlayingFeaturedPlacement(s, f); }, "GET",
         "/game_discovery_categories/now_playing_featured_placement.xml",
         "page=1&orientation=portrait&client_application_id=app-9", "", false},
        {"featured games", [](auto&, auto&) { return VZPlayedGame::getFeaturedGames(); }, "GET",
         "/game_discovery_categories/developers_picks.xml",
         "page=1&orientation=portrait&client_application_id=app-9", "", false},
        {"the local player's profile",
         [](auto& s, auto& f) { return VZProfileService::getProfileForUser(std::string("4242"), s, f); },
         "GET", "/profiles/me/", "", ""},
        {"another player's profile",
         [](auto& s, auto& f) { return VZProfileService::getProfileForUser(std::string("77"), s, f); }, "GET",
         "/profiles/77/", "compared_to_user_id=me", ""},
        {"gamer score by the local user's id: the id itself",
         [](auto& s, auto& f) { return VZProfileService::getGamerscoreForUser(std::string("4242"), s, f); },
         "GET", "/profiles/4242/gamerscore", "", ""},
        {"own profile viewed", [](auto&, auto&) { return VZProfileService::viewedOwnProfilePage(); }, "GET",
         "/profiles/viewed_own", "", ""},
        {"linked credentials",
         [](auto& s, auto& f) { return VZUsersCredentialService::getIndexOnSuccess(s, f, true); }, "GET",
         "/users_credentials", "only_include_linked_credentials=true&user_id=me", ""},
        {"not linked friends' credentials",
         [](auto& s, auto& f) { return VZUsersCredentialService::getIndexOnSuccess(s, f, true, false); },
         "GET", "/users_credentials",
         "only_include_not_linked_credentials=true&only_include_friends_credentials=false&user_id=me",
         "Downloaded"},
        {"import friends",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::importFriendsFromCredentialType("twitter", s, f); },
         "GET", "/users_credentials/import_friends", "credential_name=twitter&user_id=me", ""},
        {"profile picture sources",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::getProfilePictureCredentialsForLocalUser(s, f); },
         "GET", "/profile_picture", "", ""},
        {"profile picture refresh",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::requestProfilePictureUpdateForLocalUser(s, f); },
         "POST", "/profile_picture/refresh", "", ""},
        {"profile picture source, empty type",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::selectProfilePictureSourceForLocalUser("", s, f); },
         "POST", "/profile_picture/select/http_basic", "", ""},
        {"profile picture source",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::selectProfilePictureSourceForLocalUser("snclient", s, f); },
         "POST", "/profile_picture/select/snclient", "", ""},
        {"no picture to upload",
         [](auto& s, auto& f)
         { return VZUsersCredentialService::uploadProfilePictureLocalUser(std::nullopt, s, f); },
         "POST", "/profile_picture/select/http_basic", "uploaded_profile_picture=", ""},
        {"settings", [](auto& s, auto& f) { return VZUserSettingService::getIndexOnSuccess(s, f); }, "GET",
         "/users/@me/settings.xml", "udid=test-device-id", "Downloaded Settings"},
        {"one setting, escaped key",
         [](auto& s, auto& f) { return VZUserSettingService::getUserSettingWithKey("a/b", s, f); }, "GET",
         "/users/@me/settings/a%2Fb.xml", "", "Downloaded Settings"},
        {"setting by id",
         [](auto& s, auto& f) { return VZUserSettingService::setUserSettingWithId("2", true, s, f); }, "POST",
         "/users/@me/settings.xml", "user_setting[id]=2&user_setting[value]=true", "Updated Setting"},
        {"setting by key",
         [](auto& s, auto& f) { return VZUserSettingService::setUserSettingWithKey("sound", false, s, f); },
         "POST", "/users/@me/settings.xml", "user_setting[key]=sound&user_setting[value]=false",
         "Updated Setting"},
        {"newsletter state",
         [](auto& s, auto& f)
         { return VZUserSettingService::getSubscribingToDeveloperNewsLetter(std::nullopt, s, f); },
         "GET", "/client_applications/app-9/news_letter_subscription.xml", "", "Retrieving Data"},
        {"newsletter subscribe",
         [](auto& s, auto& f) {
             // Subscribing and unsubscribing share one path and send no parameters; the method
             // alone carries the choice. True gives a POST, and false, in the next row, a DELETE,
             // there with "app-9" standing in for the missing game.
             return VZUserSettingService::setSubscribeToDeveloperNewsLetter(true, std::string("app-3"), s, f);
         },
         "POST", "/client_applications/app-3/news_letter_subscription.xml", "", "Subscribing"},
        {"newsletter unsubscribe",
         [](auto& s, auto& f)
         { return VZUserSettingService::setSubscribeToDeveloperNewsLetter(false, std::nullopt, s, f); },
         "DELETE", "/client_applications/app-9/news_letter_subscription.xml", "", "Unsubscribing"},
        {"a game event to both networks",
         [](auto& s, auto& f)
         {
             // An image given by name is sent as "image_name" with the type "notification_images".
             // The text appears twice in what is expected, as "msg" and at the end of the notice.
             auto n = platform::make<VZSocialNotification>();
             (void)n->initWithTextImageNamed("Beat level 3", "trophy", std::string("https://game.example/3"));
             // Network 1 is sent as "Twitter" and network 0 as "Snclient". Adding 1 before 0 shows
             // that the order of adding is kept and the numbers are not sorted.
             n->addSendToNetwork(1);
             n->addSendToNetwork(0);
             // Added a second time, network 1 changes nothing: two "networks[]" fields are
             // expected, not three.
             n->addSendToNetwork(1);
             return VZSocialNotificationService::sendSocialNotification(*n, s, f);
         },
         "POST", "/notifications.xml",
         "msg=Beat level "
         "3&image_type=notification_images&networks[]=Twitter&networks[]=Snclient&image_name=trophy&"
         "url=https://game.example/3",
         "Published Game Event: Beat level 3"},
        {"a game event with an image id",
         [](auto& s, auto& f)
         {
             // This form names the image type itself and gives an id, so "image_id" takes the
             // place of "image_name". The empty address is still sent, as "url=", and since no
             // network was added there is no "networks[]" field.
             auto n = platform::make<VZSocialNotification>();
             (void)n->initWithText("Hi", std::string("achievement_definitions"), std::string("game_icon"),
                                   std::string(""));
             return VZSocialNotificationService::sendSocialNotification(*n, s, f);
         },
         "POST", "/notifications.xml",
         "msg=Hi&image_type=achievement_definitions&image_id=game_icon&url=", "Published Game Event: Hi"},
        {"a notification image",
         [](auto& s, auto& f)
         { return VZSocialNotificationService::getImageUrlForNotificationImageNamed("trophy", s, f); },
         "GET", "/client_applications/app-9/notification_images/show.xml", "image_name=trophy", ""},
        {"tickers", [](auto& s, auto& f) { return VZTickerService::getPage(2, s, f); }, "GET", "/tickers.xml",
         "page=2", ""},
        {"push token",
         [](auto& s, auto& f)
         {
             // The log shows "(hidden)" for the token, so the comparison covers the presence and
             // the place of "device_token" and not these six bytes.
             const unsigned char bytes[] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
             return VZPushNotificationService::setDeviceToken(platform::Data(bytes, sizeof bytes), s, f);
         },
         "POST", "/push_notification_device_tokens.xml",
         // The device's push token reaches the service; its log keeps no token.
         "apns_environment=sandbox&udid=test-device-id&device_token=(hidden)", ""},
    };
}

// Runs every row twice against the same emulator: first with the kit enabled, comparing the logged
// request and the notice, then with the kit disabled, to see whether the request is dropped. Rows
// run one after another and each waits for its own traffic to end, so that the last line of the
// log belongs to the row being checked.
TEST_F(ServicesWireTest, EachCallSendsWhatItsTableRowSays)
{
    // Signs the player in before the log is counted, so that requests made for it are part of the
    // starting figure.
    ASSERT_TRUE(authenticate());
    auto receiver = platform::make<Receiver>();
    const auto cases = wireCases();
    // How many requests the log holds so far. Every wait below is for this number plus one, so it
    // has to be brought up to date after each request that was really sent.
    std::size_t logged = loggedRequests("").size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recorded calls pile up over the rows; this marks where those of the present row
        // begin.
        const std::size_t noticesBefore = m_path->calls().size();
        auto handle = c.call(VZDelegate(receiver.get(), &Receiver::onRawLoader),
                             VZDelegate(receiver.get(), &Receiver::onLoader));
        // Without a handle nothing is on its way, and the waits below would just run out.
        ASSERT_TRUE(handle);
        // Waits for exactly one more line, so a call that sent two requests before this looked
        // would not pass for one.
        ASSERT_TRUE(waitUntil([&] { return loggedRequests("").size() == logged + 1; }));
        // A line in the log says that the request arrived, not that its answer was dealt with.
        // Waiting until nothing is pending keeps this row's callbacks and notices from running
        // into the next one.
        ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
        auto lines = decodedLog();
        logged = lines.size();
        const std::string line = lines.back();
        // The part before the first bar, such as "GET /tickers.xml 200". It is cut at its last
        // space: what stands before is compared with method and path, what follows is the status.
        const std::string head = line.substr(0, line.find('|'));
        EXPECT_EQ(head.substr(0, head.rfind(' ')), std::string(c.method) + " " + c.path) << line;
        const std::string status = head.substr(head.rfind(' ') + 1);
        // A request that is logged has not necessarily been accepted, so the status is checked as
        // well; creating calls may answer 201.
        EXPECT_TRUE(status == "200" || status == "201") << "accepted: " << line;
        // The bars are found from the left, so no parameter value in the table may contain one. In
        // "GET /tickers.xml 200|page=2||token" they stand at 20, 27 and 28: the parameters are the
        // six characters from 21, the files have length 28 - 27 - 1 = 0, and the last field starts
        // at 29.
        const auto firstBar = line.find('|');
        const auto secondBar = line.find('|', firstBar + 1);
        const auto thirdBar = line.find('|', secondBar + 1);
        EXPECT_EQ(line.substr(firstBar + 1, secondBar - firstBar - 1), c.params);
        const std::string files = line.substr(secondBar + 1, thirdBar - secondBar - 1);
        if (std::string(c.path) == "/cloud_stores")
        {
            // The whole path is compared, so the key list at "/cloud_stores.xml" and the download
            // of "/cloud_stores/k1.blob" fall through to the branch without files.
            EXPECT_EQ(files, "blob:application/octet-stream");
        }
        else if (std::string(c.path) == "/challenges.xml" && std::string(c.method) == "POST")
        {
            // The method matters here because the list of sent challenges is a GET on the same
            // path and carries no file.
            EXPECT_EQ(files, "challenge_user_data:application/octet-stream");
        }
        else
        {
            // Checked for all other rows too, so that data sent as a file where none belongs does
            // not go unnoticed.
            EXPECT_EQ(files, "") << "no file parts";
        }
        // "token" means that the request carried an "oauth_token" parameter; "key" would mean that
        // it had none. The script reads this from the logged parameters before the signing ones
        // are left out.
        EXPECT_EQ(line.substr(thirdBar + 1), "token") << line;
        auto calls = m_path->calls();
        std::vector<std::string> shown;
        // Keeps the notices among this row's calls. rfind with position 0 matches at the very
        // start alone, and the prefix is 30 characters long with its space, so substr(30) turns
        // "showBackgroundNoticeForLoader Followed" into "Followed".
        for (std::size_t i = noticesBefore; i < calls.size(); ++i)
            if (calls[i].rfind("showBackgroundNoticeForLoader ", 0) == 0)
                shown.push_back(calls[i].substr(30));
        // Looks at the first character: the empty string has its terminating zero there and means
        // that no notice is expected.
        if (*c.notice)
        {
            // Exactly one notice with exactly this text; a second showing of the same notice fails
            // as well. "nil" is compared as ordinary text.
            EXPECT_EQ(shown, std::vector<std::string>{c.notice});
        }
        else
        {
            // The message after the check is evaluated just when the check fails, so front() is
            // not reached with an empty list.
            EXPECT_TRUE(shown.empty()) << shown.front();
        }

        // The same call once more with the kit disabled. The switch is put back directly after the
        // call, ahead of any check that could leave the test, so the following rows find the kit
        // enabled.
        VadoZidor::setDisabled(true);
        auto again = c.call(VZDelegate(receiver.get(), &Receiver::onRawLoader),
                            VZDelegate(receiver.get(), &Receiver::onLoader));
        VadoZidor::setDisabled(false);
        // A dropped request has no handle. With the default of true no handle may come back; the
        // five rows that pass false, for the forum posts, the announcements and the discovery
        // pages, must still get one.
        EXPECT_EQ(static_cast<bool>(again), !c.requiringAuthentication) << "sent while the kit is disabled";
        if (again)
        {
            // A request that did go out is waited for like the first one, or it would be counted
            // as part of the next row.
            ASSERT_TRUE(waitUntil([&] { return loggedRequests("").size() == logged + 1; }));
            ASSERT_TRUE(waitUntil([&] { return VZProvider::shared()->pendingRequestCount() == 0; }));
            // When nothing was sent the count stays as it was, so a request that went out in spite
            // of its missing handle would upset the next row's count.
            logged = loggedRequests("").size();
        }
    }
}

// With its service not started a call sends nothing and tells its failure delegate so, once, at
// once, and hands back no handle.
TEST_F(ServicesWireTest, WithTheirServiceNotStartedCallsReportFailureAndSendNothing)
{
    // With the player signed in, a missing sign-in cannot be the reason for the failures that
    // follow.
    ASSERT_TRUE(authenticate());
    // Name and call are all that is needed here: nothing is sent, so there is no method, path or
    // notice to compare.
    std::vector<std::pair<std::string, Call>> calls;
    for (const auto& c : wireCases())
        calls.emplace_back(c.what, c.call);
    // Calls the table does not hold.
    const std::pair<const char*, Call> more[] = {
        {"last chat room",
         [](auto& s, auto& f) { return VZChatRoomInstanceService::loadLastRoomJoined(s, f); }},
        {"a discovery page", [](auto& s, auto& f)
         { return VZGameDiscoveryService::getDiscoveryPageNamed(std::string("top"), 2, s, f); }},
        {"an e-mail", [](auto& s, auto& f) { return VZUserService::getEmailForUser(std::nullopt, s, f); }},
        {"a location",
         [](auto& s, auto& f) { return VZUserService::setUserLocation(std::nullopt, 1.5, 2.5, true, s, f); }},
        {"players by name", [](auto& s, auto& f) { return VZUserService::findUsersByName("Ann", 1, s, f); }},
        {"players of the device",
         [](auto& s, auto& f) { return VZUserService::findUsersForLocalDevice(s, f); }},
        {"leaving the device",
         [](auto& s, auto& f) { return VZUserService::removeUserFromDevice("77", s, f); }},
        {"server time", [](auto& s, auto& f) { return VZTimeStampService::getServerTime(s, f); }},
        {"challenge data", [](auto& s, auto& f)
         { return VZChallengeService::downloadChallengeData("/challenge_data/1.blob", s, f); }},
    };
    // Nine further calls that have no row of their own above, put through the same checks as the
    // table's.
    calls.insert(calls.end(), std::begin(more), std::end(more));
    // Calls that take no delegates of the caller's: they have nobody to tell (the abuse reports go
    // through the provider itself and are sent whatever service runs).
    const std::set<std::string> silent = {"missing blob report",
                                          "abuse report on a forum thread, confirmed",
                                          "abuse report in chat, confirmed",
                                          "fan club viewed",
                                          "featured games",
                                          "own profile viewed"};

    // Stops what SetUp started; the three lines below add the services that its list leaves out.
    shutDownServices();
    // The extra calls for e-mail, location and players go to this service, so they too need it
    // stopped to fail here.
    VZUserService::shutdownService();
    VZLeaderboardService::shutdownService();
    VZTimeStampService::shutdownService();
    // Taken after the last stop and before the first call, so any growth comes from the calls
    // themselves.
    const auto logged = loggedRequests("").size();
    for (const auto& [what, call] : calls)
    {
        // Matches the row's name word for word. A row whose name changes without the set following
        // it would be run and then fail for want of a reported failure.
        if (silent.count(what))
            continue;
        SCOPED_TRACE(what);
        // A new receiver for every call, so that the count of one failure below belongs to this
        // call alone.
        auto receiver = platform::make<Receiver>();
        auto handle = call(VZDelegate(receiver.get(), &Receiver::onRawLoader),
                           VZDelegate(receiver.get(), &Receiver::onLoader));
        // There is no wait between the call and these checks: the failure has to arrive before the
        // call returns, and once, not twice.
        EXPECT_FALSE(handle);
        EXPECT_EQ(receiver->failures, 1);
        EXPECT_EQ(receiver->raws, 0);
        // The failure delegate is told without a loaded answer, which sets this case apart from a
        // request that went out and was turned down.
        EXPECT_FALSE(receiver->failed.present) << "nothing was loaded";
    }
    // Any request still on its way is given time to finish first, so that the count after it would
    // include one sent by mistake.
    ASSERT_TRUE(waitUntil([] { return VZProvider::shared()->pendingRequestCount() == 0; }));
    EXPECT_EQ(loggedRequests("").size(), logged) << "nothing was sent";
}

// Eight ids are tried on the five friends calls that take a player's id. The calls must refuse
// them by themselves: no handle, a failure reported within the call, and a log that has not grown.
TEST_F(ServicesWireTest, IdsThatWouldChangeThePathAreRefusedBeforeAnythingIsSent)
{
    ASSERT_TRUE(authenticate());
    const std::size_t logged = decodedLog().size();
    auto receiver = platform::make<Receiver>();
    VZDelegate s(receiver.get(), &Receiver::onRawLoader);
    VZDelegate f(receiver.get(), &Receiver::onLoader);
    // Being harmless in a path is not enough. "-1" and "1e3" would pass through escaping unchanged
    // and are refused all the same, as is "7 7". The others hold separators, a query, a fragment,
    // a percent sign or dots, some after a valid start such as "77".
    const char* ids[] = {"../x?y=1", "77/../1", "a%2F", "77#frag", "..", "7 7", "-1", "1e3"};
    // One receiver serves the whole loop, so its count runs on: 5 after the first id, 10 after the
    // second, 40 after all eight.
    int expected = 0;
    for (const char* id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(VZFriendsService::makeLocalUserFollow(id, s, f));
        EXPECT_FALSE(VZFriendsService::makeLocalUserStopFollowing(id, s, f));
        EXPECT_FALSE(VZFriendsService::removeLocalUsersFollower(id, s, f));
        // This call and the next send the id as the "user_id" parameter and not in the path, but
        // they keep to the same rule. The explicit string is needed because the parameter also
        // accepts having no user at all, which would mean the local one.
        EXPECT_FALSE(VZFriendsService::getUsersFollowedByUser(std::string(id), 1, s, f));
        EXPECT_FALSE(VZFriendsService::getUsersFollowingUser(std::string(id), false, 1, s, f));
        expected += 5;
        // Read without waiting, so a refusal reported later through the run loop would fail here.
        EXPECT_EQ(receiver->failures.load(), expected) << "each refusal is reported at once";
    }
    // The count from before the loop must still hold, so none of the forty calls reached the
    // emulator.
    EXPECT_EQ(decodedLog().size(), logged);
}

// Looks at the answer that the table cannot show: the call asks for a page of users and has to
// turn it into a plain yes or no for its success delegate.
TEST_F(ServicesWireTest, FollowingAnyoneAnswersYesFromAPageOfUsers)
{
    ASSERT_TRUE(authenticate());
    auto receiver = platform::make<Receiver>();
    // A target for the success callback that keeps the value it is given. It is separate from the
    // Receiver, which takes the failure.
    struct Yes : public platform::Object, public VZCallbackable
    {
        // Ready at all times, so the answer is not held back on the target's account.
        bool canReceiveCallbacksNow() override { return true; }
        void onAnswer(platform::Object* o)
        {
            // The cast yields null for an object of another type and for no object at all, and
            // both end up as -1 instead of being read as "no".
            auto* v = dynamic_cast<vz::ValueObject*>(o);
            answer = v ? (v->value().boolValue() ? 1 : 0) : -1;
        }
        // Starts at -2 for "not answered yet"; -1 is an answer of the wrong type, 0 is no and 1 is
        // yes. Atomic, so that the waiting test can read it whichever thread delivers the answer.
        std::atomic<int> answer{-2};
    };
    auto yes = platform::make<Yes>();
    // Success and failure go to different objects, so the two outcomes cannot be confused.
    ASSERT_TRUE(VZFriendsService::isLocalUserFollowingAnyone(
        VZDelegate(yes.get(), &Yes::onAnswer), VZDelegate(receiver.get(), &Receiver::onLoader)));
    // Either outcome ends the wait, so a failed request shows in the checks below without first
    // using up the time limit.
    ASSERT_TRUE(waitUntil([&] { return yes->answer.load() != -2 || receiver->failures.load() > 0; }));
    // A page with a single user is enough for a yes; the table's row for this call expects
    // "per_page=1".
    EXPECT_EQ(yes->answer.load(), 1);
    // The yes must come alone, not together with a failure for the same request.
    EXPECT_EQ(receiver->failures.load(), 0);
}

} // namespace
} // namespace kittest
