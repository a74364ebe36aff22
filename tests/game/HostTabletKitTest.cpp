// On a tablet the kit's dashboard is a frame of its own over the dimmed game: 640 x 480 points in a
// 646 x 486 shadow, across the middle of the 768 x 1024 screen (its centre 491 points down, where
// the root controller keeps it while no keyboard shows). The set-up sheets fill that frame, the tab
// bar and the banner span its width, and list rows lay their labels out for the row they are in.

#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/Value.h"
#include "tests/game/HostSession.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using platform::Value;

// A view's rectangle in points, with y running down, so bottom() is the larger y. The default is
// an empty box at the origin, which boxOf also returns for a view without a usable frame.
struct Box
{
    float x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] float right() const { return x + w; }
    [[nodiscard]] float bottom() const { return y + h; }
};

// Lets failed checks print a box as [x, y, w, h], both in the messages below and in EXPECT_EQ's
// own report.
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

// Exact comparison, with no tolerance: EXPECT_EQ on boxes demands the very numbers, while inside()
// forgives half a point.
bool operator==(const Box& a, const Box& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The dashboard's shadow and the frame inside it, in window points.
const Box kShadow{61, 248, 646, 486};
// The shadow shows 3 points on every side: 61 + 3 = 64, 248 + 3 = 251, 646 - 6 = 640 and 486 - 6 =
// 480. The right edge is therefore at 704 and the bottom at 731.
const Box kFrame{64, 251, 640, 480};

// Null means that the key is absent or that v is no dictionary, so callers can tell a missing
// entry from a zero or empty one. The pointer leads into v and lives no longer than it.
const Value* member(const Value& v, std::string_view key)
{
    return v.isDictionary() ? v.dictionary().find(key) : nullptr;
}

// Reads the dump's "frame" array as x, y, width, height. The tests compare the frames of views at
// different depths directly, which relies on the dump giving them all in window points rather than
// relative to the parent.
Box boxOf(const Value& view)
{
    const Value& f = view["frame"];
    // A missing or malformed frame becomes the empty box at the origin. That lies outside both
    // kFrame and kShadow, so a check against either of them fails instead of passing by accident.
    if (!f.isArray() || f.array().size() != 4)
        return {};
    return {float(f[0].doubleValue()), float(f[1].doubleValue()), float(f[2].doubleValue()),
            float(f[3].doubleValue())};
}

bool inside(const Box& b, const Box& outer)
{
    // Half a point of slack on each edge absorbs fractional layout: against kFrame a left edge of
    // 63.5 still passes, 63 does not.
    constexpr float e = 0.5f;
    return b.x >= outer.x - e && b.y >= outer.y - e && b.right() <= outer.right() + e &&
           b.bottom() <= outer.bottom() + e;
}

// Looks at this view's own flags only; a hidden ancestor is not noticed here. An entry without
// "alpha" counts as opaque.
bool shown(const Value& view)
{
    const Value* alpha = member(view, "alpha");
    return !view["hidden"].boolValue() && (!alpha || alpha->doubleValue() > 0);
}

const std::vector<Value>& subviews(const Value& view)
{
    // The function returns a reference, so the empty list must outlive the call; a local one would
    // dangle.
    static const std::vector<Value> none;
    const Value* s = member(view, "subviews");
    return s && s->isArray() ? s->array() : none;
}

// The first view (depth first) for which the test holds, and its parent.
template <class Test> const Value* find(const Value& view, const Test& test, const Value** parent = nullptr)
{
    // Only views below the given one are tested, never the view itself. Hidden views are searched
    // too, so a match does not prove that anything is on the screen.
    for (const Value& child : subviews(view))
    {
        if (test(child))
        {
            // Written only on a match, so a caller's pointer keeps its starting value when nothing
            // is found. The view here is the direct parent of the match, however deep the
            // recursion has gone.
            if (parent)
                *parent = &view;
            return &child;
        }
        if (const Value* found = find(child, test, parent))
            return found;
    }
    return nullptr;
}

const Value* withClass(const Value& root, const std::string& cls)
{
    return find(root, [&](const Value& v) { return v["class"].stringValue() == cls; });
}

// Accepts either key, because a label's words are listed under "text" and a button's may be under
// "title". The whole string has to match, so "Use VadoZidor" does not find "Don't Use VadoZidor".
const Value* withText(const Value& root, const std::string& text)
{
    return find(root, [&](const Value& v)
                { return v["text"].stringValue() == text || v["title"].stringValue() == text; });
}

// Every shown view below the given one, with its box.
void shownBelow(const Value& view, std::vector<std::pair<std::string, Box>>& out)
{
    // A view that is not shown is skipped with its whole subtree, since its children cannot be
    // seen either, whatever their own flags say.
    for (const Value& child : subviews(view))
        if (shown(child))
        {
            // The name serves only the failure message: the class followed by whichever of text,
            // title and image the view has.
            std::string name = child["class"].stringValue();
            for (const char* key : {"text", "title", "image"})
                if (const Value* v = member(child, key); v && v->isString())
                    name += " " + v->stringValue();
            out.emplace_back(name, boxOf(child));
            shownBelow(child, out);
        }
}

// Returns the "window" entry of a dump the script wrote. Keep the result in a variable for as long
// as pointers from find() are used, because they lead into it.
Value readDump(const bdtest::HostSession::Run& run, const std::string& name)
{
    std::string error;
    auto dump = VZJsonCoder::decodeJsonValue(run.read(name), &error);
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value. After a failure the caller gets an empty Value, in which the searches find
    // nothing.
    EXPECT_TRUE(dump) << name << ": " << error << "\n" << run.log;
    return dump ? (*dump)["window"] : Value();
}

// The dashboard's container: the view holding the shadow picture.
const Value* dashboardContainer(const Value& window, Box* shadow)
{
    // Stays null when no view carries the picture, and the callers assert on that.
    const Value* container = nullptr;
    const Value* picture = find(
        window, [](const Value& v) { return v["image"].stringValue() == "VZDashboardShadow.png"; },
        &container);
    if (picture && shadow)
        *shadow = boxOf(*picture);
    return container;
}

TEST(HostTabletKit, TheApprovalSheetFillsTheDashboardsFrameAcrossTheMiddleOfTheScreen)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    // Must come before the run: the unapproved state is what brings up the sheet with the two
    // buttons.
    session.setApproved(false);
    const auto run = session.runHost("waitfor \"Use VadoZidor\" 30\nwait 1\ndump approval.json\n", "tablet");
    ASSERT_EQ(run.status, 0) << run.log;
    const Value window = readDump(run, "approval.json");
    Box shadow;
    const Value* container = dashboardContainer(window, &shadow);
    ASSERT_TRUE(container) << "no dashboard shadow";
    // The container and the picture in it are checked separately, since a container of the right
    // size could still hold a shadow stretched or placed wrongly.
    EXPECT_EQ(boxOf(*container), kShadow);
    EXPECT_EQ(shadow, kShadow);

    // Nothing of the sheet lies outside the dashboard.
    std::vector<std::pair<std::string, Box>> views;
    shownBelow(*container, views);
    // Without this an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(views.empty());
    for (const auto& [name, box] : views)
        EXPECT_TRUE(inside(box, kShadow)) << name << " " << box << " is outside " << kShadow;
    // The buttons span the frame, inside it.
    for (const char* title : {"Use VadoZidor", "Don't Use VadoZidor"})
    {
        const Value* button = withText(*container, title);
        ASSERT_TRUE(button) << title;
        const Box b = boxOf(*button);
        EXPECT_TRUE(inside(b, kFrame)) << title << " " << b;
        // More than 512 of the frame's 640 points, which a button laid out for a 320-point phone
        // cannot reach.
        EXPECT_GT(b.w, kFrame.w * 0.8f) << title << " " << b;
    }
}

TEST(HostTabletKit, TheTabBarBannerAndListRowsSpanTheDashboardsFrame)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    // One run gives both dumps: game.json is taken before Leaderboards is tapped, board.json once
    // the score has appeared and the views have had 0.6 seconds to settle.
    const auto run = session.runHost(bdtest::HostSession::toDashboard() + "dump game.json\n"
                                                                          "tap \"Leaderboards\"\n"
                                                                          "waitfor \"Deepest Dive\" 30\n"
                                                                          "tap \"Deepest Dive\"\n"
                                                                          "waitfor \"Nine billion\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "dump board.json\n",
                                     "tablet");
    ASSERT_EQ(run.status, 0) << run.log;

    const Value game = readDump(run, "game.json");
    const Value* container = dashboardContainer(game, nullptr);
    ASSERT_TRUE(container);
    EXPECT_EQ(boxOf(*container), kShadow);
    for (const char* cls : {"VZTabBar", "VZBannerFrame", "VZTickerView"})
    {
        const Value* view = withClass(*container, cls);
        ASSERT_TRUE(view) << cls;
        const Box b = boxOf(*view);
        // Position and width across must match exactly, since inside() alone would accept a
        // narrower bar. The height and the place down the frame are left free.
        EXPECT_EQ(b.x, kFrame.x) << cls << " " << b;
        EXPECT_EQ(b.w, kFrame.w) << cls << " " << b;
        EXPECT_TRUE(inside(b, kFrame)) << cls << " " << b;
    }

    // A score row: the score stands at the row's right end, as on a phone, not where a phone's
    // row would end.
    const Value board = readDump(run, "board.json");
    const Value* row = nullptr;
    const Value* score =
        find(board, [](const Value& v) { return v["text"].stringValue() == "Nine billion"; });
    ASSERT_TRUE(score) << run.read("board.json");
    // The row is the cell that contains this very label. Comparing addresses works because both
    // searches walk the same board value, and it cannot pick another row with an equal text.
    row = find(board,
               [&](const Value& v)
               {
                   return v["class"].stringValue() == "VZHighScoreCell" &&
                          find(v, [&](const Value& c) { return &c == score; });
               });
    ASSERT_TRUE(row);
    const Box r = boxOf(*row), s = boxOf(*score);
    EXPECT_TRUE(inside(r, kFrame)) << r;
    EXPECT_GT(r.w, 600) << r;
    EXPECT_TRUE(inside(s, r)) << s << " in " << r;
    // In a row from 64 to 704 the score has to end beyond 644. Laid out for a phone's 320 points,
    // it would end by 384 and fail.
    EXPECT_GT(s.right(), r.right() - 60) << s << " in " << r;
}

// Friends' rows keep their scores, the inbox's and the conversation rows their badges at the row's
// end, and a conversation's message box spans the frame, standing on its bottom edge with Send at its
// right end.
TEST(HostTabletKit, RowsAndTheMessageBoxKeepToTheFramesEdges)
{
    if (!bdtest::HostSession::toolsPresent())
        return;
    bdtest::HostSession session;
    ASSERT_TRUE(session.startEmulator());
    // A single walk through the screens writes four dumps, each to its own file, so they can be
    // read below in any order. Each waitfor names a text of the screen just opened, and the pause
    // after it lets the views come to rest before the next dump or tap.
    const auto run = session.runHost(bdtest::HostSession::toDashboard() + "tap \"DuDodoz\"\n"
                                                                          "waitfor \"Message Center\" 30\n"
                                                                          "tap \"My Friends\"\n"
                                                                          "waitfor \"Alpha Player\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "dump friends.json\n"
                                                                          "tap \"Back\"\n"
                                                                          "waitfor \"Message Center\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "tap \"Message Center\"\n"
                                                                          "waitfor \"IM Conversations\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "dump inbox.json\n"
                                                                          "tap \"IM Conversations\"\n"
                                                                          "waitfor \"Second Player\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "dump conversations.json\n"
                                                                          "tap \"Second Player\"\n"
                                                                          "waitfor \"Send\" 30\n"
                                                                          "wait 0.6\n"
                                                                          "dump conversation.json\n",
                                     "tablet");
    ASSERT_EQ(run.status, 0) << run.log;

    const Value inbox = readDump(run, "inbox.json");
    const Value* title = withText(inbox, "IM Conversations");
    const Value* row = nullptr;
    ASSERT_TRUE(title);
    // Climbs from the label to its cell: find() gives only the direct parent, and the label may
    // sit deeper inside the cell.
    row = find(inbox,
               [&](const Value& v)
               {
                   return v["class"].stringValue() == "VZInboxTopLevelCell" &&
                          find(v, [&](const Value& c) { return &c == title; });
               });
    ASSERT_TRUE(row) << run.read("inbox.json");
    const Value* badge = withClass(*row, "VZBadgeView");
    ASSERT_TRUE(badge);
    const Box r = boxOf(*row), b = boxOf(*badge);
    EXPECT_TRUE(inside(b, r)) << b << " in " << r;
    // The badge's right edge must come within 80 points of the row's end, so beyond 624 in a row
    // that ends at 704.
    EXPECT_GT(b.right(), r.right() - 80) << b << " in " << r;

    // A friend's row: the gamer score at the row's end.
    const Value friends = readDump(run, "friends.json");
    const Value* alpha = withText(friends, "Alpha Player");
    ASSERT_TRUE(alpha);
    const Value* friendRow = find(friends,
                                  [&](const Value& v) {
                                      return v["class"].stringValue() == "VZUserCell" &&
                                             find(v, [&](const Value& c) { return &c == alpha; });
                                  });
    ASSERT_TRUE(friendRow) << run.read("friends.json");
    // Searched within this friend's row only, since other rows may show the same picture.
    const Value* points =
        find(*friendRow, [](const Value& v) { return v["image"].stringValue() == "VZDedirPointsWhite.png"; });
    ASSERT_TRUE(points);
    const Box fr = boxOf(*friendRow), p = boxOf(*points);
    EXPECT_TRUE(inside(p, fr)) << p << " in " << fr;
    EXPECT_GT(p.right(), fr.right() - 30) << p << " in " << fr;

    // So do the conversation rows.
    const Value conversations = readDump(run, "conversations.json");
    const Value* name = withText(conversations, "Second Player");
    ASSERT_TRUE(name);
    const Value* conversationRow = find(conversations,
                                        [&](const Value& v) {
                                            return v["class"].stringValue() == "VZInboxCell" &&
                                                   find(v, [&](const Value& c) { return &c == name; });
                                        });
    ASSERT_TRUE(conversationRow) << run.read("conversations.json");
    // Looked up inside the row found by the player's name, so that a badge elsewhere in the dump
    // cannot stand in for this one.
    const Value* unread = withClass(*conversationRow, "VZBadgeView");
    ASSERT_TRUE(unread);
    const Box cr = boxOf(*conversationRow), u = boxOf(*unread);
    EXPECT_TRUE(inside(u, cr)) << u << " in " << cr;
    EXPECT_GT(u.right(), cr.right() - 80) << u << " in " << cr;

    const Value conversation = readDump(run, "conversation.json");
    const Value* box = nullptr;
    // The direct parent of the Send label is taken as the message box, so a further view wrapped
    // around the label would change what is measured below.
    const Value* send = find(
        conversation, [](const Value& v) { return v["text"].stringValue() == "Send"; }, &box);
    ASSERT_TRUE(send && box) << run.read("conversation.json");
    const Box s = boxOf(*send), bar = boxOf(*box);
    EXPECT_TRUE(inside(bar, kFrame)) << bar;
    EXPECT_EQ(bar.w, kFrame.w) << bar;
    // The box must end exactly at 731, the frame's bottom edge; inside() alone would let it float
    // higher up.
    EXPECT_EQ(bar.bottom(), kFrame.bottom()) << bar;
    // Send has to end beyond 684, within 20 points of the frame's right edge at 704.
    EXPECT_GT(s.right(), kFrame.right() - 20) << s;
    const Value* field = withClass(*box, "TextView");
    ASSERT_TRUE(field);
    const Box f = boxOf(*field);
    EXPECT_TRUE(inside(f, kFrame)) << f;
    // The text field takes more than 448 of the 640 points, so it has to widen with the frame
    // rather than keep a phone's width.
    EXPECT_GT(f.w, kFrame.w * 0.7f) << f;
}

} // namespace
