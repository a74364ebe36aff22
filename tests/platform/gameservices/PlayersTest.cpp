// The local player's sign-in, friends, and players looked up by id.

#include "GameServicesTestSupport.h"

#include "platform/foundation/FileLocations.h"
#include "platform/gameservices/GamePlayer.h"
#include "platform/gameservices/GamePlayerStore.h"

#include <string>
#include <vector>

using namespace platform;
using gstest::Answer;

namespace
{

// Checks who the local player is after signing in, and what the friend list and lookups by id
// return. Setting the signed-in player only prepares the script; authenticate() makes it take
// effect on the shared local player and in the store. That helper blocks until the answer has come
// and returns its error, with no value for success. The tests then compare the player object with
// the files kept by GamePlayerStore.
class PlayersTest : public gstest::GameServicesFixture
{
protected:
    std::optional<Error> authenticate()
    {
        Answer a;
        LocalGamePlayer::localPlayer()->authenticateWithCompletionHandler([&](auto e) { a.record(e); });
        EXPECT_TRUE(a.wait());
        return a.error();
    }
};

} // namespace

TEST_F(PlayersTest, AuthenticationFollowsTheScript)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> signedInAs; // none: signed out
        std::optional<GameServicesErrorCode> scriptedError;
        long expectedCode; // 0: success
    };
    // The cases cover success, nobody signed in, a failing call, a cancelled one, and an id that
    // can't serve as a file name. The last needs no scripted error, since the id itself is
    // refused.
    const std::vector<Case> cases = {
        {"signed in", "G:1001", std::nullopt, 0},
        {"signed out", std::nullopt, std::nullopt, gstest::code(GameServicesErrorCode::NotAuthenticated)},
        {"signed in but the call fails", "G:1001", GameServicesErrorCode::CommunicationsFailure,
         gstest::code(GameServicesErrorCode::CommunicationsFailure)},
        {"user cancels", "G:1001", GameServicesErrorCode::Cancelled,
         gstest::code(GameServicesErrorCode::Cancelled)},
        {"an id that is not a file name", "../../etc/passwd", std::nullopt,
         gstest::code(GameServicesErrorCode::InvalidPlayer)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The local player and the script are shared between cases, so each starts from a reset
        // and sets up its own sign-in and error.
        GameServices::shared().reset();
        if (c.signedInAs)
            GameServices::shared().setSignedInPlayer(*c.signedInAs, "Ada");
        if (c.scriptedError)
            GameServices::shared().failNextCall(GameServiceCall::Authenticate,
                                                gameServicesError(*c.scriptedError, "scripted"));
        const auto error = authenticate();
        auto local = LocalGamePlayer::localPlayer();
        EXPECT_EQ(error ? error->code : 0, c.expectedCode);
        EXPECT_EQ(local->isAuthenticated(), c.expectedCode == 0);
        // The id is dereferenced only on success, so the signed-out case never reads its empty
        // optional. After a failure both id and alias must be blank, with nothing left from an
        // earlier sign-in.
        EXPECT_EQ(local->playerID(), c.expectedCode == 0 ? *c.signedInAs : "");
        EXPECT_EQ(local->alias(), c.expectedCode == 0 ? "Ada" : "");
    }
    // The bad id never became a path: nothing was written outside the store's folder.
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(m_dir.path() + "/etc"));
    // Three cases use G:1001, yet it is listed once, and the refused id isn't listed.
    EXPECT_EQ(GamePlayerStore::allPlayerIDs(), (std::vector<std::string>{"G:1001"}));
}

TEST_F(PlayersTest, AnAliasChangedInTheScriptIsStoredAtTheNextSignIn)
{
    GameServices::shared().setSignedInPlayer("G:1", "Ada");
    ASSERT_FALSE(authenticate());
    // Same id with another alias: the second sign-in must update the existing record as well as
    // the player object.
    GameServices::shared().setSignedInPlayer("G:1", "Ada L.");
    ASSERT_FALSE(authenticate());
    EXPECT_EQ(LocalGamePlayer::localPlayer()->alias(), "Ada L.");
    EXPECT_EQ(GamePlayerStore::load("G:1")->alias, "Ada L.");
}

TEST_F(PlayersTest, FriendsLoadGivesTheStoredIdsAndKeepsThem)
{
    GameServices::shared().setSignedInPlayer("G:1", "Ada");
    GameServices::shared().addPlayer("G:2", "Bea");
    GameServices::shared().addPlayer("G:3", "Cy");
    // The ids are deliberately out of sorted order, so a load that sorted them would be noticed.
    GameServices::shared().setFriends("G:1", {"G:3", "G:2"});
    ASSERT_FALSE(authenticate());
    auto local = LocalGamePlayer::localPlayer();
    // Before the first load there is no list at all, which differs from a loaded but empty one.
    EXPECT_FALSE(local->friends());

    Answer a;
    std::optional<std::vector<std::string>> got;
    local->loadFriendsWithCompletionHandler(
        [&](auto friends, auto e)
        {
            got = friends;
            a.record(e);
        });
    ASSERT_TRUE(a.wait());
    ASSERT_FALSE(a.error());
    EXPECT_EQ(got, (std::vector<std::string>{"G:3", "G:2"}));
    EXPECT_EQ(local->friends(), got);

    // A failed load answers no list and leaves the last good one.
    GameServices::shared().failNextCall(
        GameServiceCall::LoadFriends,
        gameServicesError(GameServicesErrorCode::CommunicationsFailure, "down"));
    Answer failed;
    // Starts with a value so that an empty result afterwards can only come from the handler.
    std::optional<std::vector<std::string>> none = std::vector<std::string>{"sentinel"};
    local->loadFriendsWithCompletionHandler(
        [&](auto friends, auto e)
        {
            none = friends;
            failed.record(e);
        });
    ASSERT_TRUE(failed.wait());
    EXPECT_TRUE(failed.error());
    EXPECT_FALSE(none);
    // The object's own list is separate from the handler's argument: the handler got none, the
    // object keeps G:3 and G:2.
    EXPECT_EQ(local->friends(), got);
}

TEST_F(PlayersTest, PlayersByIdAnswerInTheOrderAskedWithoutUnknownOnes)
{
    GameServices::shared().setSignedInPlayer("G:1", "Ada");
    GameServices::shared().addPlayer("G:2", "Bea");
    GameServices::shared().addPlayer("G:3", "Cy");
    ASSERT_FALSE(authenticate());
    Answer a;
    std::vector<std::pair<std::string, std::string>> got;
    // Five ids are asked for and three answered. G:404 is unknown and ../G:2 is malformed; both
    // are left out without an error, and the rest keep their order. The local player G:1 can be
    // looked up like the others.
    GamePlayer::loadPlayersForIdentifiers({"G:3", "G:404", "../G:2", "G:1", "G:2"},
                                          [&](auto players, auto e)
                                          {
                                              for (const auto& p : players)
                                                  got.emplace_back(p->playerID(), p->alias());
                                              a.record(e);
                                          });
    ASSERT_TRUE(a.wait());
    EXPECT_FALSE(a.error());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"G:3", "Cy"}, {"G:1", "Ada"}, {"G:2", "Bea"}}));
}

TEST_F(PlayersTest, PlayerIdsThatAreFileNamesOnly)
{
    // A dot is fine inside an id but not at its start, which also rules out "..". Separators of
    // either kind, spaces and bytes outside ASCII are refused. The length limit is 128: that many
    // characters pass and 129 fail.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"G:1234567", true},
        {"player_1-a.b", true},
        {"", false},
        {".hidden", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"a b", false},
        {"\xc3\xa9", false},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
    };
    for (const auto& [id, valid] : cases)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(GamePlayerStore::isValidPlayerID(id), valid);
        // An empty path is how the store reports a refused id, so both functions must agree for
        // every case.
        EXPECT_EQ(GamePlayerStore::pathForPlayer(id).empty(), !valid);
    }
}
