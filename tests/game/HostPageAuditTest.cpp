// The page audit: a player logged in against the service emulator, every page of the
// kit opened (by taps where a player reaches it, else by name, as a game opens the dashboard at a
// page) at one screen kind per test (phone and tablet, scale 1 and 2, so that they run side by
// side), each page let settle on the virtual clock, then checked from its dump and snapshot by
// the checks of PageAudit.h. Prints the findings per page and a table of them per check, keeps the
// dumps, snapshots and findings in the build folder (page-audit/<kind>/), and fails on any finding
// not excused below.
//
//     ctest --preset dev -R HostPageAudit --output-on-failure
//
// To add a page: a line in kTour (how a player reaches it), or its class in kNotPages (why it is no
// page of its own). To excuse a finding: a line in kExcuses saying what the page does on purpose.
//
// Findings not mended yet stand in page-audit-open.txt beside this file, one a line ("<kind>
// <page> <check>: <what>", numbers in the text written as #, "*" for any kind or any page): they
// are reported as open and do not fail the run; any other finding does, once a second run of the same
// part has found it too (a finding that comes and goes with the machine's load shows in one run
// only; the second run is kept in page-audit/<kind>-again/). The list only shrinks: a listed
// finding that no longer shows is reported as mended, for its line to go. BD_PAGE_AUDIT_WRITE_OPEN=1 writes
// the findings of a run to page-audit-open.<kind>.txt in the build folder, to make the list from.

#include "HostSession.h"
#include "PageAudit.h"

#include "tests/support/PNGReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One page of the tour: what the findings call it, the page class it shows, and the script lines
// that reach it from the dashboard's Now Playing tab at its root (taps, as a player goes; a tap
// that finds nothing to tap is a finding of its own, "reach").
struct TourPage
{
    const char* name;
    const char* controller;
    const char* steps;
};

// Taps: "go X" taps the view showing X and waits for the page it opens.
const TourPage kTour[] = {
    // Now Playing: the game's page and what it leads to.
    {"Now Playing", "VZGameProfileController", ""},
    {"Leaderboards", "VZLeaderboardController", "go Leaderboards\n"},
    {"High scores", "VZHighScoreController", "go Leaderboards\ngo \"Deepest Dive\"\n"},
    {"High scores map", "VZMappingController",
     "go Leaderboards\ngo \"Deepest Dive\"\ngo NavigationBar/Button[1]\n"},
    {"Achievements", "VZAchievementListController", "go Achievements\n"},
    {"Challenges", "VZChallengeListController", "go Challenges\n"},
    {"Challenge history", "VZChallengeListController", "go Challenges\ngo History\n"},
    {"A challenge", "VZChallengeDetailController", "go Challenges\ngo \"Reef Sprint\"\n"},
    {"Forums", "VZForumTopicListController", "go Forums\n"},
    // A topic's threads and a thread's posts (the forums' warning, shown once, answered first).
    {"Forum topic", "VZForumThreadListController", "go Forums\ntry alert 0\ngo General\n"},
    {"Forum thread", "VZForumThreadViewController",
     "go Forums\ntry alert 0\ngo General\ngo \"Level 3 is hard\"\n"},
    {"Fan Club", "VZFanClubController", "go \"Fan Club\"\n"},
    {"Announcements", "VZAnnouncementBrowserController", "go \"Fan Club\"\ngo \"Developer Announcements\"\n"},
    {"An announcement", "VZAnnouncementDetailController",
     "go \"Fan Club\"\ngo \"Developer Announcements\"\ngo \"New level\"\n"},
    {"Invite a friend", "VZSelectInviteTypeController", "go \"Fan Club\"\ngo \"Invite a Friend to Play\"\n"},
    {"Invite friends", "VZSelectFriendsToInviteController",
     "go \"Fan Club\"\ngo \"Invite a Friend to Play\"\ngo \"Dedir Friends\"\n"},
    {"Who's Playing", "VZWhosPlayingController", "go \"Who's Playing\"\n"},
    // DuDodoz: the player's own tab.
    {"DuDodoz", "VZDuDodozController", "dashboard DuDodoz\n"},
    {"My Friends", "VZFriendsController", "dashboard DuDodoz\ngo \"My Friends\"\n"},
    {"Message Center", "VZInboxTopLevelController", "dashboard DuDodoz\ngo \"Message Center\"\n"},
    {"Invitations", "VZInvitationsController", "dashboard DuDodoz\ngo \"Message Center\"\ngo Invitations\n"},
    {"An invitation", "VZViewInviteController",
     "dashboard DuDodoz\ngo \"Message Center\"\ngo Invitations\ngo \"Emulated Game\"\n"},
    {"Starred Forum Posts", "VZInboxSubscribedForumThreadsController",
     "dashboard DuDodoz\ngo \"Message Center\"\ngo \"Starred Forum Posts\"\n"},
    {"IM Conversations", "VZInboxIMConversationsController",
     "dashboard DuDodoz\ngo \"Message Center\"\ngo \"IM Conversations\"\n"},
    {"A conversation", "VZConversationController",
     "dashboard DuDodoz\ngo \"Message Center\"\ngo \"IM Conversations\"\ngo \"Second Player\"\n"},
    {"My Games", "VZPlayedGameController", "dashboard DuDodoz\ngo \"My Games\"\n"},
    {"Settings", "VZUserSettingController", "dashboard DuDodoz\ngo Settings\n"},
    {"Help", "VZHelpController", "dashboard DuDodoz\ngo Help\n"},
    // Games: discovery.
    {"Games", "VZGameDiscoveryController", "dashboard GameDiscovery\n"},
    // A news row and a game row of Games: the news item's page and the game's description.
    {"A news item", "VZGameDiscoveryNewsItemController", "dashboard GameDiscovery\ngo New\n"},
    {"A game's description", "VZApplicationDescriptionController",
     "dashboard GameDiscovery\ngo \"Other Game\"\n"},
    {"A game of My Games", "VZApplicationDescriptionController",
     "dashboard DuDodoz\ngo \"My Games\"\ngo \"Other Game\"\n"},
};

// Pages a player reaches only from what the emulator's data does not hold, or from a game's call:
// opened by name on the Now Playing tab, as a game opens the dashboard at a page. The pages that
// change the session (log-in, account set-up, a new bootstrap) come last.
const char* const kByName[] = {
    "AnnouncementBrowser",
    "AnnouncementDetail",
    "ApplicationDescription",
    "ChallengeDetail",
    "ChangeEmail",
    "ChangeName",
    "ChangePassword",
    "ChatRoom",
    "Conversation",
    "DeadEndError",
    "EmptyDataSet",
    "EnableVadoZidorInDashboard",
    "FavoriteThisGame",
    "FeaturedGames",
    "FindUser",
    "ForumThreadList",
    "ForumThreadView",
    "FriendPicker",
    "FullscreenImportFriendsMessage",
    "GameCenterIntegration",
    "GameDiscoveryNewsItem",
    "GameProfileWithNavBar",
    "ImportFriends",
    "InboxIMConversations",
    "InboxSubscribedForumThreads",
    "Invitations",
    "InviteComplete",
    "InviteFriends",
    "InviteNotification",
    "LinkSocialNetworks",
    "MustBeOnlineError",
    "NewsLetter",
    "PostNewMessage",
    "Profile",
    "SelectAchievementToShare",
    "SelectChatRoomDefinition",
    "SelectChatRoomInstance",
    "SelectContactsToInvite",
    "SelectProfilePicture",
    "SendChallenge",
    "SendSocialNotification",
    "ServerMaintenanceNotice",
    "ShareLocation",
    "ShowMessageAndReturn",
    "ViewInvite",
    "WebApproval",
    "HttpCredentialsCreate",
    "RemoveCredential",
    // The account pages, which sign in or out.
    "FacebookAccountLogin",
    "FacebookExtendedCredential",
    "TwitterAccountLogin",
    "TwitterExtendedCredential",
    "SelectAccountType",
    "UseNewOrOldAccount",
    "VadoZidorAccountLogin",
    "ExistingAccount",
    "ExistingAccountMultiple",
    "NewAccount",
    "ResetPassword",
    "UserDedirApproval",
    "RemoveDeviceFromAccount",
    "DoBootstrap",
};

// Controller classes that are no page of their own, and why: they are audited inside the page
// that shows them.
const std::map<std::string, const char*> kNotPages = {
    {"VZChallengeDetailHeaderController", "the header of the challenge page"},
    {"VZCompletedChallengeHeaderController", "the header of a completed challenge's page"},
    {"VZFindUserHeaderController", "the search field over the find-a-player page"},
    {"VZFriendsHeaderController", "the header of My Friends"},
    {"VZInviteFriendsHeaderController", "the header of the invite page"},
    {"VZPlainTableHeaderController", "a list's plain header"},
    {"VZSelectContactsToInviteHeaderController", "the header of the contacts page"},
    {"VZSelectInviteTypeHeaderController", "the header of the invitation type page"},
    {"VZSendChallengeHeaderController", "the header of the send-a-challenge page"},
    {"VZTabbedPageHeaderController", "the header of a tab's page"},
    {"VZChatRoomMessageBoxController", "the input bar of a chat room"},
    {"VZConversationMessageBoxController", "the input bar of a conversation"},
    {"VZFramedNavigationController", "the navigation frame every page is shown in"},
    {"VZRootController", "the dashboard's root over the game"},
    {"VZTabbedDashboardController", "the tab bar the tabs' pages are shown in"},
    {"VZTabbedDashboardPageController", "the frame of each tab's page"},
    {"VZLoadingController", "the loading screen every page shows while its data comes"},
};

// The content frame of a framed page on a large screen: a plain view as wide as its clipping
// holder, whose bottom runs exactly 7 points past the holder's ("View [x, y, w, h] is cut off by
// View [x, y2, w, h2]" with y + h = y2 + h2 + 7).
bool contentFrameSevenPointsPastTheBottom(const std::string& what)
{
    static const std::regex pattern(R"(^View \[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\] is cut off by )"
                                    R"(View \[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\]$)");
    std::smatch m;
    if (!std::regex_match(what, m, pattern))
        return false;
    auto n = [&m](int i) { return std::stod(m[i]); };
    return n(1) == n(5) && n(3) == n(7) && std::abs((n(2) + n(4)) - (n(6) + n(8)) - 7) < 0.01;
}

// The picture of a featured game's or a linked image's row on a large screen: as wide as its row
// and 4 points higher ("VZImageView [x, y, w, h] sticks out of <row> [x, y + 4, w, h2]").
bool rowPictureFourPointsUp(const std::string& what)
{
    static const std::regex pattern(
        R"(^VZImageView \[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\] sticks out of )"
        R"((VZFeaturedGameCell|VZGameDiscoveryImageHyperlinkCell) )"
        R"(\[([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\]$)");
    std::smatch m;
    if (!std::regex_match(what, m, pattern))
        return false;
    auto n = [&m](int i) { return std::stod(m[i]); };
    return n(1) == n(6) && n(3) == n(8) && std::abs(n(7) - n(2) - 4) < 0.01 && n(4) <= n(9) + 0.01;
}

// A finding a page may have because it does so on purpose: the page (a prefix of its name; "" for
// every page), the check, a piece of the finding's text (or a test of the whole text), and what
// the page does on purpose.
struct Excuse
{
    const char* page;
    const char* check;
    const char* contains;
    const char* because;
    bool (*matches)(const std::string& what) = nullptr; // instead of contains, when set
};
const std::vector<Excuse> kExcuses = {
    {"", "frame", "VZBadgeView",
     "a badge sits over the top corner of the tab or button it counts, past its edge"},
    {"", "frame", "VZBannerFrame",
     "a page that shows no banner keeps the banner tucked under the navigation bar, above the page's frame"},
    {"", "frame", "sticks out of VZImageView",
     "a picture of a player or a game wears its frame around it, past its edges"},
    {"", "frame", "sticks out of VZSegmentedView",
     "the segmented control's row reaches 1 point past its left edge and 3 past its right (its paddings "
     "-1 and -3); its segments' art keeps those columns clear, so what shows stays inside"},
    {"", "frame", "",
     "on a large screen the framed page's content frame runs 7 points past its holder's bottom, out of "
     "sight: the framed navigation's layout adds 7 to its height there",
     contentFrameSevenPointsPastTheBottom},
    {"Profile", "buttons", "VZPlayerBannerCell",
     "a profile's banner says whose profile it is: a tap on it does nothing (only the local player's own "
     "picture in it opens the picture page)"},
    {"", "frame", "",
     "on a large screen the picture of a featured game's row and of a linked image's row sits 4 points "
     "above the row, over the frame's edge above it, as the rows lay it out there",
     rowPictureFourPointsUp},
    {"A conversation", "buttons", "Button \"Send\"",
     "Send with nothing typed sends nothing: it only puts the keyboard away (none is up on arrival)"},
    {"A conversation", "buttons", "VZConversationCell",
     "a conversation's message is there to be read: a tap on it does nothing (only its author's picture "
     "opens the author's profile)"},
    {"A conversation", "buttons", "VZOnlineStatusCell",
     "a conversation's presence line says whether the other player is online: a tap on it does nothing"},
    {"Settings", "buttons", "VZUserSettingCell",
     "a setting's row holds its switch, which is the control; only the rows that lead to a page open one"},
};

std::string quoted(const std::string& query)
{
    return query.find(' ') == std::string::npos && query.find('"') == std::string::npos ? query
                                                                                        : "\"" + query + "\"";
}

// The script lines of a page's steps: "go X" taps X (if it is there) and lets the page settle.
std::string expand(const std::string& steps)
{
    std::istringstream in(steps);
    std::string out;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("go ", 0) == 0)
            out += "try tap " + line.substr(3) + "\nsettle 10\n";
        else if (line.rfind("dashboard ", 0) == 0)
            out += "dashboard " + quoted(line.substr(10)) + "\nsettle 10\n";
        else if (!line.empty())
            out += line + "\n";
    }
    return out;
}

struct Visit
{
    std::string name;
    std::string controller;
    std::string steps; // the script lines that reach it from the Now Playing tab's root
    std::string file;  // "pNN", the dump's and snapshot's name
    int firstLine = 0; // of its steps in the script
    int dumpLine = 0;
};

struct Tour
{
    std::string script;
    std::vector<Visit> visits;
};

// Under a sanitizer the host runs several times slower: the audit then tours the pages a player
// reaches by taps (the normal build tours them all and taps every button).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Back to the Now Playing tab at its root, alerts answered.
const char* const kBackToNowPlaying = "try alert 0\ntry alert 0\ndashboard GameProfile\nsettle 10\n";
// The same on a new dashboard: what a tap left over the old one (a picker, the photo library, a
// full-screen page of the account set-up) goes with it instead of taking the taps that follow.
const char* const kOnANewDashboard =
    "try alert 0\ntry alert 0\nclose-dashboard\nsettle 10\ndashboard GameProfile\nsettle 10\n";

// Pages that a player or the game reaches by a way of its own, which the tour on new dashboards
// takes instead of opening them by name: what a page's buttons do can depend on how it was
// reached. The page, how it is reached (for the findings) and the script lines of the way.
struct OwnWay
{
    const char* page;
    const char* how;
    const char* steps;
};
const OwnWay kOwnWays[] = {
    // The game opens the send-challenge page over itself (the dashboard closed) for one of its
    // challenge definitions (the emulator's "Speed run").
    {"SendChallenge", "from the game",
     "close-dashboard\nsettle 10\nsend-challenge 7 \"Beat my 40 m dive\"\nsettle 10\n"},
    // The kit's own log-in and the new-account page, as a player switching accounts reaches them
    // (the game's switch-user page, then "Use another account"): their Cancel and Accept go back
    // to that page's flow.
    {"VadoZidorAccountLogin", "switching accounts",
     "dashboard DuDodoz/UseNewOrOldAccount\ngo \"Use another account\"\n"},
    {"NewAccount", "switching accounts",
     "dashboard DuDodoz/UseNewOrOldAccount\ngo \"Use another account\"\ngo \"Create a new account\"\n"},
};

// The tour: each page reached after the reset. A tour on new dashboards reaches the pages of
// kOwnWays their own way (what such a way leaves over the dashboard goes with it), else by name.
Tour makeTour(bool byName = !kSanitized, bool onNewDashboards = false)
{
    Tour t;
    // The log-in, the link page closed, the dashboard opened on the game's page.
    t.script = "step 0.25\n" + bdtest::HostSession::toDashboard() + "settle 10\n";
    auto lines = [&t] { return int(std::count(t.script.begin(), t.script.end(), '\n')); };
    auto add = [&](const std::string& name, const std::string& controller, const std::string& steps)
    {
        Visit v;
        v.name = name;
        v.controller = controller;
        char file[16];
        std::snprintf(file, sizeof file, "p%02d", int(t.visits.size()) + 1);
        v.file = file;
        t.script += onNewDashboards ? kOnANewDashboard : kBackToNowPlaying;
        v.firstLine = lines() + 1;
        v.steps = expand(steps);
        // Each step settles (the first page has none: its tab settled above), until the page's
        // loads have ended and no indicator turns (a web page's load, which the host does not
        // count as one of its loads, is waited for in real time while its indicator turns); then
        // the clock runs on for what a page's last reply starts: a page pushed with its data at
        // hand shows the loading overlay and takes it down again in a chain of slides (the push,
        // the overlay's appearance, its disappearance) that outlasts the settling's half second.
        t.script += v.steps + (v.steps.empty() ? "" : "wait 1.5\n");
        t.script += "dump " + v.file + ".json\n";
        v.dumpLine = lines();
        t.script += "snapshot " + v.file + ".png\n";
        t.visits.push_back(v);
    };
    for (const TourPage& p : kTour)
        add(p.name, p.controller, p.steps);
    for (const char* name : kByName)
    {
        if (!byName)
            continue;
        const OwnWay* way = nullptr;
        for (const OwnWay& w : kOwnWays)
            if (onNewDashboards && std::string(w.page) == name)
                way = &w;
        if (way)
            add(std::string(name) + " (" + way->how + ")", std::string("VZ") + name + "Controller",
                way->steps);
        else
            add(std::string(name) + " (by name)", std::string("VZ") + name + "Controller",
                "dashboard " + std::string(name) + "\n");
    }
    return t;
}

// The log lines of the script's lines from..to (each command's own line comes after what it
// caused).
std::vector<std::string> logOf(const std::vector<std::string>& log, int from, int to)
{
    std::vector<std::string> out;
    const std::regex marker(R"(^ui script: line (\d+): )");
    int last = 0;
    for (const std::string& line : log)
    {
        std::smatch m;
        const bool isMarker = std::regex_search(line, m, marker);
        if (last >= from - 1 && last < to)
            out.push_back(line);
        if (isMarker)
            last = std::stoi(m[1]);
    }
    return out;
}

// A finding's line of the open list: numbers (positions, sizes, ratios) written as #, so that the
// line names the fault rather than this run's figures.
std::string openLine(const std::string& kind, const std::string& page, const bdaudit::Finding& f)
{
    std::string what;
    bool inNumber = false;
    for (char c : f.what)
    {
        const bool digit = (c >= '0' && c <= '9') || (inNumber && c == '.');
        if (digit && !inNumber)
            what += '#';
        inNumber = digit;
        if (!digit)
            what += c;
    }
    return kind + " " + page + " " + f.check + ": " + what;
}

// The open list (page-audit-open.txt): findings known and not mended yet.
const std::set<std::string>& openFindings()
{
    static const std::set<std::string> lines = []
    {
        std::set<std::string> out;
        std::ifstream in(bdtest::sourceDir() + "/tests/game/page-audit-open.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                out.insert(line);
        return out;
    }();
    return lines;
}

// Whether the open list holds the line: as it is, or through a line for any kind ("* <page>
// <check>: <what>") or for any kind and page ("* * <check>: <what>"), for findings that come and
// go with the machine's load (a loading screen still up when a slow reply is late).
bool listedAsOpen(const std::string& line)
{
    if (openFindings().count(line))
        return true;
    const std::string afterKind = line.substr(line.find(' ') + 1);
    for (const std::string& open : openFindings())
    {
        if (open.rfind("* * ", 0) == 0)
        {
            const std::string tail = " " + open.substr(4);
            if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
        else if (open.rfind("* ", 0) == 0 && open.substr(2) == afterKind)
            return true;
    }
    return false;
}

// Reports the open findings seen and the listed ones of the kind that no longer show; writes the
// run's lines when asked to. Answers how many findings are neither excused nor listed.
int sortOpen(const std::string& kind, const std::vector<std::string>& seen, std::ostream& report,
             std::set<std::string>& freshLines)
{
    std::set<std::string> seenSet(seen.begin(), seen.end());
    int fresh = 0;
    for (const std::string& line : seenSet)
        if (!listedAsOpen(line))
        {
            ++fresh;
            freshLines.insert(line);
            report << "  NEW (not in page-audit-open.txt): " << line << "\n";
        }
    for (const std::string& line : openFindings())
        if (line.rfind(kind + " ", 0) == 0 && !seenSet.count(line))
            report << "  mended (its line in page-audit-open.txt can go): " << line << "\n";
    if (std::getenv("BD_PAGE_AUDIT_WRITE_OPEN"))
    {
        std::ofstream out(std::string(BD_BINARY_DIR) + "/page-audit-open." + kind + ".txt");
        for (const std::string& line : seenSet)
            out << line << "\n";
    }
    return fresh;
}

bool excused(const std::string& page, const bdaudit::Finding& f)
{
    for (const Excuse& e : kExcuses)
        if (f.check == e.check && (!*e.page || page.find(e.page) == 0) &&
            (e.matches ? e.matches(f.what) : f.what.find(e.contains) != std::string::npos))
            return true;
    return false;
}

// The virtual clock, and a place for the device (the high scores' map shows the scores near it).
const char* const kHostOptions = "--virtual-clock --location 10,20";

struct ScreenKind
{
    const char* device;
    int scale;
};

// Runs a part of the audit (its findings kept in page-audit/<name>) and, when it finds what the open
// list does not hold, once more (kept in page-audit/<name>-again): a finding that comes and goes
// with the machine's load (a reply late, a page caught while it loads) shows in one run only, so
// only what both runs find fails the test.
void runOnceOrTwice(
    const std::string& name,
    const std::function<void(const std::string& keptName, std::set<std::string>& fresh)>& once)
{
    std::set<std::string> fresh;
    once(name, fresh);
    if (::testing::Test::HasFatalFailure() || fresh.empty())
        return;
    std::printf("%s: %zu new finding(s); the same run again, to tell them from the machine's load\n",
                name.c_str(), fresh.size());
    std::set<std::string> again;
    once(name + "-again", again);
    if (::testing::Test::HasFatalFailure())
        return;
    std::ostringstream both;
    int inBoth = 0;
    for (const std::string& line : fresh)
        if (again.count(line))
        {
            ++inBoth;
            both << "  " << line << "\n";
        }
        else
            std::printf("  came and went (not in the second run): %s\n", line.c_str());
    EXPECT_EQ(inBoth, 0) << name << ": findings that are not on the open list, in both runs (above, and in "
                         << BD_BINARY_DIR << "/page-audit/" << name << "/findings.txt):\n"
                         << both.str();
}

void auditOnce(const ScreenKind& kind, const std::string& keptName, std::set<std::string>& freshLines)
{
    const std::string label = std::string(kind.device) + "@" + std::to_string(kind.scale) + "x";
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    const Tour tour = makeTour();
    const auto run = session.runHost(tour.script, kind.device, kind.scale, kHostOptions);
    ASSERT_NE(run.log.find("brinedash: ui script finished"), std::string::npos) << run.log;

    // Kept for a look: the dumps, snapshots, log and findings.
    const std::string kept = std::string(BD_BINARY_DIR) + "/page-audit/" + keptName;
    std::error_code ec;
    std::filesystem::remove_all(kept, ec);
    std::filesystem::create_directories(kept, ec);
    std::ofstream(kept + "/log.txt") << run.log;
    std::ofstream(kept + "/script.txt") << tour.script;

    std::vector<std::string> log;
    {
        std::istringstream in(run.log);
        for (std::string line; std::getline(in, line);)
            log.push_back(line);
    }
    const std::string bundle = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle/";
    const auto bundleHas = [&bundle](const std::string& file)
    { return std::filesystem::exists(bundle + file); };

    const std::vector<std::string> checks = {"reach",    "contrast", "cut", "frame",
                                             "pictures", "finished", "log"};
    std::map<std::string, std::map<std::string, int>> table; // page -> check -> findings
    std::ostringstream report;
    int total = 0, excusedCount = 0;
    std::vector<std::string> seenLines;
    std::vector<std::string> askedBefore;
    for (const Visit& v : tour.visits)
    {
        std::filesystem::copy_file(run.file(v.file + ".json"), kept + "/" + v.file + ".json",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::copy_file(run.file(v.file + ".png"), kept + "/" + v.file + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::vector<bdaudit::Finding> findings;
        const std::vector<std::string> pageLog = logOf(log, v.firstLine, v.dumpLine);
        // (A step that answers an alert in case a page warns, as the forums warn once in the
        // process, is no way of reaching the page: the alert need not be there.)
        for (const std::string& line : pageLog)
            if (line.find("tried and failed") != std::string::npos &&
                line.find("tried and failed: alert ") == std::string::npos)
                findings.push_back({"reach", "not reached: " + line.substr(line.find("failed: ") + 8)});
        std::string error;
        auto page = bdaudit::readPage(v.name, run.read(v.file + ".json"),
                                      bdtest::readPNG(run.file(v.file + ".png")), &error);
        if (!page)
            findings.push_back({"reach", "no dump: " + error});
        else if (findings.empty())
        {
            page->log = pageLog;
            auto more = bdaudit::auditPage(*page, askedBefore, bundleHas);
            findings.insert(findings.end(), more.begin(), more.end());
            askedBefore = bdaudit::askedPictures(*page);
        }
        std::vector<std::string> lines;
        for (const bdaudit::Finding& f : findings)
        {
            const bool pardoned = excused(v.name, f);
            (pardoned ? excusedCount : total) += 1;
            if (!pardoned)
            {
                ++table[v.name][f.check];
                seenLines.push_back(openLine(label, v.name, f));
            }
            lines.push_back(std::string(pardoned ? "  (excused) " : "  ") + f.check + ": " + f.what);
        }
        report << v.file << " " << v.name << " [" << v.controller
               << "]: " << (lines.empty() ? "no findings" : std::to_string(lines.size()) + " finding(s)")
               << "\n";
        for (const std::string& l : lines)
            report << l << "\n";
    }

    // The summary: findings per page and check.
    std::ostringstream summary;
    summary << "\nPage audit " << label << ": " << total << " finding(s) on " << table.size() << " of "
            << tour.visits.size() << " pages"
            << (excusedCount ? ", " + std::to_string(excusedCount) + " excused" : "") << "\n";
    char row[256];
    std::snprintf(row, sizeof row, "%-40s", "page");
    summary << row;
    for (const std::string& c : checks)
    {
        std::snprintf(row, sizeof row, " %8s", c.c_str());
        summary << row;
    }
    summary << "\n";
    std::map<std::string, int> perCheck;
    for (const Visit& v : tour.visits)
    {
        auto it = table.find(v.name);
        if (it == table.end())
            continue;
        std::snprintf(row, sizeof row, "%-40s", v.name.substr(0, 40).c_str());
        summary << row;
        for (const std::string& c : checks)
        {
            const int n = it->second.count(c) ? it->second.at(c) : 0;
            perCheck[c] += n;
            std::snprintf(row, sizeof row, " %8s", n ? std::to_string(n).c_str() : ".");
            summary << row;
        }
        summary << "\n";
    }
    std::snprintf(row, sizeof row, "%-40s", "all pages");
    summary << row;
    for (const std::string& c : checks)
    {
        std::snprintf(row, sizeof row, " %8d", perCheck[c]);
        summary << row;
    }
    summary << "\n(kept in " << kept << ")\n";
    const int fresh = sortOpen(label, seenLines, summary, freshLines);
    summary << "Open findings (listed in page-audit-open.txt): " << total - fresh << "; new: " << fresh
            << "\n";
    std::ofstream(kept + "/findings.txt") << report.str() << summary.str();
    std::printf("%s%s", report.str().c_str(), summary.str().c_str());
    std::fflush(stdout);
}

void audit(const ScreenKind& kind)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    runOnceOrTwice(std::string(kind.device) + "@" + std::to_string(kind.scale) + "x",
                   [&kind](const std::string& keptName, std::set<std::string>& fresh)
                   { auditOnce(kind, keptName, fresh); });
}

// --- Buttons: every visible, enabled button and row of every page does something when tapped.
// Each page is reached on a new dashboard (the one before closed as a game closes it), so that
// what a tap left on screen takes no later tap, and the pages of kOwnWays the way a player or the
// game reaches them.

// What a tap may change: the pages shown, the alerts, the keyboard, and the views on screen (their
// class, text, place, state and picture), leaving out the ticker that scrolls by itself and the loading
// indicators that turn.
std::string screenSignature(const bdaudit::Page& page)
{
    std::ostringstream out;
    const platform::Value& dump = *page.dump;
    for (const char* key : {"navigation", "alerts", "keyboard"})
        if (const platform::Value* v = dump.isDictionary() ? dump.dictionary().find(key) : nullptr)
            out << key << "=" << (v->isArray() ? std::to_string(v->array().size()) : "") << ";";
    if (const platform::Value* nav = dump.dictionary().find("navigation"); nav && nav->isArray())
        for (const platform::Value& title : nav->array())
            out << title.stringValue() << "/";
    if (const platform::Value* alerts = dump.dictionary().find("alerts"); alerts && alerts->isArray())
        for (const platform::Value& a : alerts->array())
            out << "alert:" << a["title"].stringValue() << a["message"].stringValue() << ";";
    for (std::size_t i = 0; i < page.views.size(); ++i)
    {
        const bdaudit::View& v = page.views[i];
        bool ticker = v.frame.y < 24 && v.frame.bottom() <= 24.5;
        for (int at = v.parent; at >= 0 && !ticker; at = page.views[std::size_t(at)].parent)
            ticker = page.views[std::size_t(at)].cls == "VZTickerView";
        if (!v.visible || ticker || v.cls == "ActivityIndicatorView")
            continue;
        char frame[96];
        std::snprintf(frame, sizeof frame, "%.0f,%.0f,%.0f,%.0f", v.frame.x, v.frame.y, v.frame.w, v.frame.h);
        // The picture a view shows counts too: a tick box that is ticked changes only its picture.
        const platform::Value* image = v.json->dictionary().find("image");
        out << v.cls << "|" << v.text << "|" << frame << "|" << v.flag("selected") << v.flag("on")
            << v.flag("firstResponder") << "|" << (image ? image->stringValue() : std::string()) << "\n";
    }
    return out.str();
}

struct Target
{
    std::string what; // for the finding: the view's name and frame
    bdaudit::Box shown;
    std::string text; // a button's title: tapped by it, wherever the page puts the button this time
};

// The page's visible, enabled buttons and rows, outside the dashboard's frame (its tab bar, which
// the tour itself goes through, and the strip over the page with the ticker and Close).
std::vector<Target> targetsOf(const bdaudit::Page& page)
{
    std::vector<Target> targets;
    for (std::size_t i = 1; i < page.views.size(); ++i)
    {
        const bdaudit::View& v = page.views[i];
        // Every list row is tried, whatever its class (the dump marks rows).
        if (!v.visible || !(v.isButton() || v.isCell()) || v.shown.w < 4 || v.shown.h < 4)
            continue;
        if (const platform::Value* enabled = v.json->dictionary().find("enabled");
            enabled && !enabled->boolValue())
            continue;
        // A row that shows no selection when tapped is there to be read (a list's last row that
        // tells the count, a row holding a text field).
        if (v.isCell() && v.json->dictionary().find("selectable"))
            continue;
        // An alert's or a sheet's buttons are the alert's, which the tap run answers before it taps.
        bool chrome = v.shown.bottom() <= 24.5;
        for (int at = v.parent; at >= 0 && !chrome; at = page.views[std::size_t(at)].parent)
        {
            const std::string& cls = page.views[std::size_t(at)].cls;
            chrome = cls == "VZTabBar" || cls == "VZTickerView" || cls == "AlertView" || cls == "ActionSheet";
        }
        if (chrome)
            continue;
        targets.push_back({v.name() + " " + bdaudit::describe(v.frame), v.shown, v.isButton() ? v.text : ""});
    }
    return targets;
}

// The pages are shared among a few tests (shard of shards, by their place on the tour), which
// run side by side.
void buttonsOnce(int shard, int shards, const std::string& keptName, std::set<std::string>& freshLines)
{
    const std::string label = "buttons-" + std::to_string(shard + 1) + "-of-" + std::to_string(shards);
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    // Each page on a new dashboard, in the tour and in the taps alike, so that a page lies the
    // same in both.
    const Tour tour = makeTour(!kSanitized, true);
    // First the tour, for the buttons each page shows.
    const auto pages = session.runHost(tour.script, "phone", 1, kHostOptions);
    ASSERT_NE(pages.log.find("brinedash: ui script finished"), std::string::npos) << pages.log;

    // Then, for each button: the page reached again, an alert it shows on arrival answered (a page
    // warns once in the process, as the forums do, and the player closes the warning first), a dump
    // before, the tap at the button's middle, a dump after.
    struct Tap
    {
        std::string page, what, file;
        int from = 0, to = 0; // the script's lines from the dump before to the dump after
        bool endsSession = false;
    };
    std::vector<Tap> taps;
    std::string script = "step 0.25\n" + bdtest::HostSession::toDashboard() + "settle 10\n";
    auto lines = [&script] { return int(std::count(script.begin(), script.end(), '\n')); };
    std::set<std::string> tried; // a button on many pages (Back, say) is tried on the first
    // The buttons to try, those that end the player's session or start the kit's first pages again
    // (Settings' Logout, the game page's Enable VadoZidor, the approval page's refusal, which turns
    // the kit off) last: after one the kit shows its first page over the dashboard, and the pages
    // after it would be tried under that page.
    const auto endsSession = [](const std::string& title)
    { return title == "Logout" || title == "Enable VadoZidor" || title == "Don't Use VadoZidor"; };
    std::vector<std::pair<const Visit*, Target>> toTry, sessionEnders;
    for (std::size_t i = std::size_t(shard); i < tour.visits.size(); i += std::size_t(shards))
    {
        const Visit& v = tour.visits[i];
        auto page = bdaudit::readPage(v.name, pages.read(v.file + ".json"), {});
        if (!page)
            continue;
        for (const Target& t : targetsOf(*page))
            if (tried.insert(t.what).second)
                (endsSession(t.text) ? sessionEnders : toTry).emplace_back(&v, t);
    }
    const std::size_t sessionEndersFrom = toTry.size();
    toTry.insert(toTry.end(), sessionEnders.begin(), sessionEnders.end());
    for (std::size_t k = 0; k < toTry.size(); ++k)
    {
        const auto& [visit, t] = toTry[k];
        const std::string& steps = visit->steps;
        Tap tap{visit->name, t.what, "b" + std::to_string(taps.size() + 1)};
        tap.endsSession = k >= sessionEndersFrom;
        script += kOnANewDashboard + steps + "settle 10\n";
        script += "try alert 0\nsettle 10\n";
        script += "dump " + tap.file + "-a.json\n";
        tap.from = lines();
        // A page opened again may lie a little differently (a bar shown or not after the pages
        // before it): a button with a title is tapped by its title, the rest at their place.
        char at[64];
        std::snprintf(at, sizeof at, "try tap %.1f,%.1f\n", t.shown.x + t.shown.w / 2,
                      t.shown.y + t.shown.h / 2);
        // (A title the driver would read as a place, a tag or a class path is tapped at its place.)
        const bool byTitle =
            !t.text.empty() && t.text.find_first_of("\n\"/[,") == std::string::npos && t.text[0] != '#';
        script += byTitle ? "try tap " + quoted(t.text) + "\n" : std::string(at);
        script += "settle 10\nwait 0.5\ndump " + tap.file + "-b.json\n";
        tap.to = lines();
        taps.push_back(tap);
    }
    const auto run = session.runHost(script, "phone", 1, kHostOptions);
    ASSERT_NE(run.log.find("brinedash: ui script finished"), std::string::npos) << run.log;
    std::vector<std::string> log;
    {
        std::istringstream in(run.log);
        for (std::string line; std::getline(in, line);)
            log.push_back(line);
    }
    const std::string kept = std::string(BD_BINARY_DIR) + "/page-audit/" + keptName;
    std::error_code ec;
    std::filesystem::remove_all(kept, ec);
    std::filesystem::create_directories(kept, ec);
    std::ofstream(kept + "/script.txt") << script;
    std::ofstream(kept + "/log.txt") << run.log;
    // And the dumps before and after each tap, for a look at what a tap left on screen.
    for (const Tap& t : taps)
        for (const char* when : {"-a.json", "-b.json"})
            std::filesystem::copy_file(run.file(t.file + when), kept + "/" + t.file + when,
                                       std::filesystem::copy_options::overwrite_existing, ec);

    std::ostringstream report;
    std::map<std::string, int> deadPerPage;
    std::vector<std::string> seenLines;
    int dead = 0;
    for (const Tap& t : taps)
    {
        auto before = bdaudit::readPage(t.page, run.read(t.file + "-a.json"), {});
        auto after = bdaudit::readPage(t.page, run.read(t.file + "-b.json"), {});
        if (!before || !after)
            continue; // the page was not reached: the audit of pages says so
        bool requested = false, missing = false;
        for (const std::string& line : logOf(log, t.from + 1, t.to))
        {
            requested = requested || (line.find("ui script: request ") != std::string::npos &&
                                      line.find("://127.0.0.1:") != std::string::npos);
            missing = missing || line.find("no visible view matches") != std::string::npos ||
                      line.find("which takes the touch") != std::string::npos;
        }
        if (requested || screenSignature(*before) != screenSignature(*after))
            continue;
        // A session that an account page's button ended before leaves no Logout to tap, and the
        // kit's first pages that one started cover the game page's Enable: neither can be judged.
        if (t.endsSession && missing)
            continue;
        const bdaudit::Finding f{"buttons", t.what + " does nothing when tapped"};
        if (excused(t.page, f))
            continue;
        ++dead;
        ++deadPerPage[t.page];
        seenLines.push_back(openLine(label, t.page, f));
        report << "  " << t.page << ": buttons: " << t.what
               << " does nothing when tapped (no page, alert, request or change on screen)\n";
    }
    std::ostringstream summary;
    summary << "\nButtons at phone@1x (" << label << "): " << taps.size() << " tapped, " << dead
            << " dead on " << deadPerPage.size() << " pages\n";
    for (const Visit& v : tour.visits)
        if (deadPerPage.count(v.name))
        {
            char row[128];
            std::snprintf(row, sizeof row, "%-40s %4d\n", v.name.substr(0, 40).c_str(), deadPerPage[v.name]);
            summary << row;
        }
    summary << "(kept in " << kept << ")\n";
    const int fresh = sortOpen(label, seenLines, summary, freshLines);
    summary << "Open dead buttons (listed in page-audit-open.txt): " << dead - fresh << "; new: " << fresh
            << "\n";
    std::ofstream(kept + "/findings.txt") << report.str() << summary.str();
    std::printf("%s%s", report.str().c_str(), summary.str().c_str());
    std::fflush(stdout);
}

void buttons(int shard, int shards)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    if (kSanitized)
    {
        std::printf("the buttons are tried in the normal build, not under a sanitizer\n");
        return;
    }
    runOnceOrTwice("buttons-" + std::to_string(shard + 1) + "-of-" + std::to_string(shards),
                   [shard, shards](const std::string& keptName, std::set<std::string>& fresh)
                   { buttonsOnce(shard, shards, keptName, fresh); });
}

TEST(HostPageAudit, EveryButtonDoesSomethingAtPhoneScale1Part1)
{
    buttons(0, 3);
}

TEST(HostPageAudit, EveryButtonDoesSomethingAtPhoneScale1Part2)
{
    buttons(1, 3);
}

TEST(HostPageAudit, EveryButtonDoesSomethingAtPhoneScale1Part3)
{
    buttons(2, 3);
}

TEST(HostPageAudit, PhoneAtScale1)
{
    audit({"phone", 1});
}

TEST(HostPageAudit, PhoneAtScale2)
{
    audit({"phone", 2});
}

TEST(HostPageAudit, TabletAtScale1)
{
    audit({"tablet", 1});
}

TEST(HostPageAudit, TabletAtScale2)
{
    audit({"tablet", 2});
}

// Every page class the controller loader knows (each "VZ…Controller" the kit's sources register)
// is on the tour, or said to be no page of its own and why.
TEST(HostPageAudit, EveryPageClassOfTheKitIsOnTheTour)
{
    std::set<std::string> registered;
    const std::regex define(R"rx(define<[A-Za-z_:]+>\("(VZ[A-Za-z]+Controller)")rx");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bdtest::sourceDir() + "/kit"))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = bdtest::readTextFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), define), end; it != end; ++it)
            registered.insert((*it)[1]);
    }
    ASSERT_GT(registered.size(), 50u) << "the kit's page classes were not found";
    std::set<std::string> toured;
    for (const Visit& v : makeTour(true).visits)
        toured.insert(v.controller);
    for (const std::string& c : registered)
        EXPECT_TRUE(toured.count(c) || kNotPages.count(c)) << c << " is neither on the tour nor in kNotPages";
    for (const std::string& c : toured)
        EXPECT_TRUE(registered.count(c)) << c << " is on the tour but the kit registers no such class";
    for (const auto& [c, why] : kNotPages)
        EXPECT_TRUE(registered.count(c)) << c << " (" << why << ") is no longer registered";
}

} // namespace
