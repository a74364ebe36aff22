// Two players, each a host with a data folder of its own (so each is a device account of its own),
// against one emulator: the first finds the second by name and adds them as a friend, the second
// sees the request among their pending friends and accepts it, the first sends a message that the
// second's inbox shows, and a line the second says in a chat room reaches the first in that room.

#include "tests/game/HostSession.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds the fragment to look for in a screen dump, with the closing quote as part of it, so a
// search matches a whole text and not just its beginning: shows("Emulated Player") gives
// "text":"Emulated Player" and is not found in "text":"Emulated Player 2". That difference keeps
// the two players apart in the checks below. The search is literal, so the dump must have no space
// after the colon.
std::string shows(const std::string& text)
{
    // The text goes in as it is, without JSON escaping, so pass only texts free of quotes and
    // backslashes.
    return "\"text\":\"" + text + "\"";
}

// A later start of a host: the login notice, then the dashboard from the menu.
const std::string kToDashboardAgain = "waitfor VZNotificationView[0] 30\n"
                                      "wait 1\n"
                                      "tap \"Dashboard\"\n"
                                      "waitfor \"Leaderboards\" 30\n"
                                      "wait 0.6\n";
// Starts from the dashboard, so it has to follow kToDashboardAgain in a script. Nearly every tap
// comes after a waitfor on its label and a short wait. It ends with a plain wait after the tap on
// "Lobby", not a waitfor, so the steps added to it must do their own waiting for what they expect
// in the room.
const std::string kToChatRoom = "tap \"Forums\"\n"
                                "waitfor \"Ok\" 10\n"
                                "alert \"Ok\"\n"
                                "waitfor \"Chat Rooms\" 10\n"
                                "wait 0.6\n"
                                "tap \"Chat Rooms\"\n"
                                "waitfor \"Lobby\" 10\n"
                                "wait 0.6\n"
                                "tap \"Lobby\"\n"
                                "wait 3\n";

// The runs build on each other and their order matters: Bob can accept only once Ann has asked,
// Ann writes in the conversation that Bob's accepting run opened, and Ann reads the room after Bob
// has spoken. Each run returns its status and log before the next one begins, so whatever one
// player leaves for the other has to outlast the run that made it. ASSERT guards the steps that
// later runs need, while EXPECT lets the test go on to the next check.
TEST(HostPlayers, TwoPlayersFindEachOtherBecomeFriendsAndExchangeAMessageAndAChatLine)
{
    // Without the tools the body returns before a session exists, and GoogleTest counts the test
    // as passed, not as skipped.
    if (!bdtest::HostSession::toolsPresent())
        return;
    // One session serves the whole test, since both players have to meet on the same emulator.
    bdtest::HostSession session;
    // With presence, each device without an account gets one of its own.
    ASSERT_TRUE(session.startEmulator({}, {"--presence-port", "0"}));
    // The result is kept for more than its status and log: handing it to runHostAgain later is
    // what makes that run a further start of Ann's host.
    const auto ann = session.runHost(bdtest::HostSession::toDashboard());
    ASSERT_EQ(ann.status, 0) << ann.log;
    // Ann has to be the first to log in. The scripts rely on the order, as the first player
    // appears as "Emulated Player" and the second as "Emulated Player 2".
    ASSERT_NE(ann.log.find("brinedash: the kit logged in player 4242"), std::string::npos) << ann.log;
    const auto bob = session.runHost(bdtest::HostSession::toDashboard());
    ASSERT_EQ(bob.status, 0) << bob.log;
    // A different number from Ann's shows that the second host got an account of its own; with a
    // shared one there would be nobody to befriend.
    ASSERT_NE(bob.log.find("brinedash: the kit logged in player 4243"), std::string::npos) << bob.log;

    // Ann finds Bob by his name and adds him.
    const auto request = session.runHostAgain(ann, kToDashboardAgain + "tap \"DuDodoz\"\n"
                                                                       "waitfor \"My Friends\" 10\n"
                                                                       "wait 0.6\n"
                                                                       "tap \"My Friends\"\n"
                                                                       "waitfor \"Pending\" 10\n"
                                                                       "wait 0.6\n"
                                                                       "wait 0.6\n"
                                                                       "tap \"+\"\n"
                                                                       "waitfor \"Find by Name\" 10\n"
                                                                       "wait 0.6\n"
                                                                       "tap \"Find by Name\"\n"
                                                                       "waitfor \"Find User\" 10\n"
                                                                       "wait 1\n"
                                                                       "tap 160,98\n"
                                                                       "type \"Emulated Player 2\"\n"
                                                                       "return\n"
                                                                       "waitfor \"Last played \" 10\n"
                                                                       "dump found.json\n"
                                                                       "tap 160,135\n"
                                                                       "waitfor \"Add Friend\" 10\n"
                                                                       "tap \"Add Friend\"\n"
                                                                       "waitfor \"Remove Friend\" 10\n");
    // The script's last step waits for "Remove Friend" where "Add Friend" was tapped, the sign on
    // Ann's side that the request went in.
    ASSERT_EQ(request.status, 0) << request.log;
    // The dump was taken after the search result came up and before the tap that opens it, so it
    // holds the list and not Bob's profile.
    EXPECT_NE(request.read("found.json").find(shows("Emulated Player 2")), std::string::npos);

    // Bob sees Ann's request among his pending friends, accepts it and opens a conversation.
    const auto accept = session.runHostAgain(bob, kToDashboardAgain + "tap \"DuDodoz\"\n"
                                                                      "waitfor \"My Friends\" 10\n"
                                                                      "wait 0.6\n"
                                                                      "tap \"My Friends\"\n"
                                                                      "waitfor \"Pending\" 10\n"
                                                                      "wait 0.6\n"
                                                                      "tap \"Pending\"\n"
                                                                      "waitfor \"Emulated Player\" 10\n"
                                                                      "dump pending.json\n"
                                                                      "tap 160,125\n"
                                                                      "waitfor \"Add Friend\" 10\n"
                                                                      "tap \"Add Friend\"\n"
                                                                      "waitfor \"Remove Friend\" 10\n"
                                                                      "wait 1\n"
                                                                      "tap \"Send Message\"\n"
                                                                      "waitfor \"Send\" 10\n"
                                                                      "dump conversation.json\n");
    // The streamed values are evaluated only when the assertion fails, so the conversation dump is
    // read here just to explain a failure.
    ASSERT_EQ(accept.status, 0) << accept.log << accept.read("conversation.json");
    // Dumped before Bob taps "Add Friend", so the name is there because of Ann's request. The
    // exact match means Bob's own name, "Emulated Player 2", could not satisfy it.
    EXPECT_NE(accept.read("pending.json").find(shows("Emulated Player")), std::string::npos);
    // Here npos is the wanted result, unlike in the other searches. The bare sentence is searched
    // for without shows, so it would be found inside a longer text too.
    EXPECT_EQ(accept.read("conversation.json").find("An error occurred while initiating your IM."),
              std::string::npos);

    // Ann writes in their conversation from her inbox.
    const auto message = session.runHostAgain(ann, kToDashboardAgain + "tap \"DuDodoz\"\n"
                                                                       "waitfor \"Message Center\" 10\n"
                                                                       "wait 0.6\n"
                                                                       "tap \"Message Center\"\n"
                                                                       "waitfor \"IM Conversations\" 10\n"
                                                                       "wait 0.6\n"
                                                                       "tap \"IM Conversations\"\n"
                                                                       "waitfor \"Emulated Player 2\" 10\n"
                                                                       "tap \"Emulated Player 2\"\n"
                                                                       "waitfor \"Send\" 10\n"
                                                                       "wait 1\n"
                                                                       "tap 128,458\n"
                                                                       "type \"Rematch tonight?\"\n"
                                                                       "tap \"Send\"\n"
                                                                       "waitfor \"Rematch tonight?\" 10\n");
    // Ann picks the conversation by Bob's name from her list and starts none herself, which is why
    // Bob's run had to open it first.
    ASSERT_EQ(message.status, 0) << message.log;

    // Bob's inbox shows it.
    const auto reply = session.runHostAgain(bob, kToDashboardAgain + "tap \"DuDodoz\"\n"
                                                                     "waitfor \"Message Center\" 10\n"
                                                                     "wait 0.6\n"
                                                                     "tap \"Message Center\"\n"
                                                                     "waitfor \"IM Conversations\" 10\n"
                                                                     "wait 0.6\n"
                                                                     "tap \"IM Conversations\"\n"
                                                                     "waitfor \"Rematch tonight?\" 10\n"
                                                                     "dump inbox.json\n");
    // The script stops at the list of conversations: the message text has to show up there,
    // without the conversation being opened.
    ASSERT_EQ(reply.status, 0) << reply.log;
    const std::string inbox = reply.read("inbox.json");
    // The script has already waited for the message text, so what is left to check is that it
    // stands under Ann's name.
    EXPECT_NE(inbox.find(shows("Emulated Player")), std::string::npos) << inbox;

    // Bob says a line in the lobby, which comes back to him from the room.
    const auto said = session.runHostAgain(bob, kToDashboardAgain + kToChatRoom +
                                                    "tap 141,458\n"
                                                    "type \"See you in the lobby\"\n"
                                                    "return\n"
                                                    "waitfor \"See you in the lobby\" 15\n");
    // There is no dump in this run, so its status is the only check.
    ASSERT_EQ(said.status, 0) << said.log;

    // Ann, in the same room, gets Bob's line under his name.
    const auto chat = session.runHostAgain(ann, kToDashboardAgain + kToChatRoom +
                                                    "waitfor \"See you in the lobby\" 15\n"
                                                    "dump room.json\n");
    // Ann types nothing, so the line she waits for can only be Bob's. His run is over by then, so
    // the room has to give her a line said before she came in.
    ASSERT_EQ(chat.status, 0) << chat.log;
    const std::string room = chat.read("room.json");
    // The wait in the script covers the line itself; this covers who said it.
    EXPECT_NE(room.find(shows("Emulated Player 2")), std::string::npos) << room;
}

} // namespace
