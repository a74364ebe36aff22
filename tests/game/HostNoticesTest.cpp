// Each kind of the kit's notices, shown by the host's script over the game's menu at phone and
// tablet sizes and both scales: the UI dump shows the banner inside the window with every text
// whole on at most two lines and every shown picture view holding a picture; the snapshot shows
// the banner's dark strip, its white text and its icon where the dump puts them.

#include "game/HostNotices.h"
#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/Value.h"

#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace
{

using platform::Value;

// A rectangle in points, as the dump gives frames. The default, all zeros, is also what boxOf
// answers when it can't read a frame.
struct Box
{
    float x = 0, y = 0, w = 0, h = 0;
};

// Answers null both for a value that is no dictionary and for a missing key, so callers can tell
// an absent key from one that is there. The pointer leads into v and lasts no longer than it.
const Value* member(const Value& v, std::string_view key)
{
    return v.isDictionary() ? v.dictionary().find(key) : nullptr;
}

bool has(const Value& v, std::string_view key)
{
    return member(v, key) != nullptr;
}

Box boxOf(const Value& view)
{
    const Value& f = view["frame"];
    // Anything but an array of four becomes the zero box. It covers no pixels, so share answers 0
    // for it and the picture checks that need a minimum share fail.
    if (!f.isArray() || f.array().size() != 4)
        return {};
    return {float(f[0].doubleValue()), float(f[1].doubleValue()), float(f[2].doubleValue()),
            float(f[3].doubleValue())};
}

bool inside(const Box& b, const Box& outer)
{
    // Frames are floats, so a hundredth of a point is forgiven at each edge. Touching edges count
    // as inside: a box ending at 480 fits a window 480 high.
    constexpr float e = 0.01f;
    return b.x >= outer.x - e && b.y >= outer.y - e && b.x + b.w <= outer.x + outer.w + e &&
           b.y + b.h <= outer.y + outer.h + e;
}

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

// Depth first, the view itself before its subviews; the first exact match of the class name wins.
// The answer points into the dump, which has to outlive it.
const Value* findClass(const Value& view, const std::string& className)
{
    if (view["class"].stringValue() == className)
        return &view;
    if (const Value* subs = member(view, "subviews"); subs && subs->isArray())
        for (const Value& s : subs->array())
            if (const Value* found = findClass(s, className))
                return found;
    return nullptr;
}

int countBanners(const Value& view)
{
    const std::string cls = view["class"].stringValue();
    // "NotificationView" alone is 16 characters, so the name must be longer than the suffix and
    // start with VZ: VZNotificationView and VZServerNotificationView count, a bare
    // NotificationView doesn't. Hidden banners count as well, since nothing here looks at the
    // hidden flag.
    int n = cls.size() > 16 && cls.rfind("VZ", 0) == 0 && cls.ends_with("NotificationView") ? 1 : 0;
    if (const Value* subs = member(view, "subviews"); subs && subs->isArray())
        for (const Value& s : subs->array())
            n += countBanners(s);
    return n;
}

// The views that show (none of them or their holders hidden), with their frames.
void shownViews(const Value& view, std::vector<const Value*>& out)
{
    if (view["hidden"].boolValue())
        return;
    // A holder goes in before its subviews, which keeps the list in tree order. The comparison of
    // texts and the search for the first label depend on that order.
    out.push_back(&view);
    if (const Value* subs = member(view, "subviews"); subs && subs->isArray())
        for (const Value& s : subs->array())
            shownViews(s, out);
}

// Searches the list of shown views only, so a view that is in the dump but hidden gives null, just
// like one that isn't there.
const Value* shownWithTag(const std::vector<const Value*>& views, int tag)
{
    for (const Value* v : views)
        if ((*v)["tag"].integerValue() == tag)
            return v;
    return nullptr;
}

struct NoticeCase
{
    const char* kind;
    const char* text;               // what the script passes
    const char* banner;             // the banner's class
    std::vector<std::string> shows; // the texts its labels show, in tree order
    bool icon;                      // the icon at the left shows a picture
    bool status;                    // the status icon at the right shows
};

// The cases are built on the first call and keep their places afterwards; the test parameter is an
// index into them, used by the test and by the name generator alike. What is passed and what shows
// can differ: the achievement's name comes out in quotes with "25" beside it, and the server's
// text is split at each | into three labels.
const std::vector<NoticeCase>& notices()
{
    static const std::vector<NoticeCase> cases = {
        {"plain",
         "Emulated Rival is online",
         "VZNotificationView",
         {"Emulated Rival is online"},
         false,
         false},
        {"login",
         "Hi Emulated Player! You have 12 unread conversations.",
         "VZNotificationView",
         {"Hi Emulated Player! You have 12 unread conversations."},
         true,
         false},
        {"high-score",
         "New high score! Saving locally.",
         "VZNotificationView",
         {"New high score! Saving locally."},
         true,
         false},
        {"failure",
         "Welcome back, Emulated Player, you are OFFLINE",
         "VZNotificationView",
         {"Welcome back, Emulated Player, you are OFFLINE"},
         false,
         true},
        {"achievement", "Deep Diver", "VZAchievementNotificationView", {"'Deep Diver'", "25"}, true, true},
        {"challenge",
         "Emulated Rival",
         "VZChallengeNotificationView",
         {"New Challenge!", "Emulated Rival has challenged you!"},
         true,
         false},
        {"server",
         "Bea beat your score|on the Reef leaderboard|12,500",
         "VZServerNotificationView",
         {"Bea beat your score", "on the Reef leaderboard", "12,500"},
         true,
         false},
    };
    return cases;
}

struct ScreenCase
{
    const char* device;
    int scale;
    float width, height; // the window in points
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ScreenCase.
void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.device << " at scale " << c.scale;
}

// Each kind in a host of its own: no notice has to go before the next one shows.
class HostNotices : public testing::TestWithParam<std::tuple<ScreenCase, std::size_t>>
{
};

// The sum of red, green and blue, from 0 to 765, or -1 for no pixel. The limits below are on this
// sum: over 600 means more than 200 a channel on average.
int brightness(const std::uint8_t* p)
{
    return p ? p[0] + p[1] + p[2] : -1;
}

// The share of the box's pixels (in points, at the scale) that pass.
template <class Test> double share(const platform::RGBAFrame& f, const Box& b, int scale, Test test)
{
    // Both edges are scaled and cut to whole pixels, the far edge left out: y 457 and height 2 at
    // scale 2 cover rows 914 to 917. Places without a pixel count neither as passed nor in the
    // total.
    int all = 0, passed = 0;
    for (int y = int(b.y * float(scale)); y < int((b.y + b.h) * float(scale)); ++y)
        for (int x = int(b.x * float(scale)); x < int((b.x + b.w) * float(scale)); ++x)
            if (const std::uint8_t* p = f.pixel(x, y))
            {
                ++all;
                passed += test(p) ? 1 : 0;
            }
    return all ? double(passed) / all : 0;
}

TEST_P(HostNotices, EachKindShowsWholeWithItsPicturesInsideTheWindow)
{
    if (!bdtest::requireGL())
        return;
    const ScreenCase& c = std::get<0>(GetParam());
    const std::vector<NoticeCase> shown{notices().at(std::get<1>(GetParam()))};
    bdtest::TempDir dir;
    {
        // The notice slides in (0.25 s) and is looked at.
        std::ofstream script(dir.file("s.txt"));
        // The wait outlasts the slide by 0.15 s, and no wait stands between snapshot and dump, so
        // the picture can be checked against the dump's frames.
        for (const NoticeCase& n : shown)
            script << "kit-notice " << n.kind << " \"" << n.text << "\"\n"
                   << "wait 0.4\n"
                   << "snapshot " << n.kind << ".png\n"
                   << "dump " << n.kind << ".json\n";
    }
    const auto run =
        bdtest::runHostProgram({"--virtual-clock", "--device", c.device, "--scale", std::to_string(c.scale),
                                "--ui-script", dir.file("s.txt"), "--data-dir", dir.file("data")});
    const std::string& log = run.log;
    ASSERT_EQ(run.status, 0) << log;
    EXPECT_NE(log.find("brinedash: ui script finished"), std::string::npos) << log;
    // A clean exit doesn't reveal this case, so the log is searched for the line that reports it.
    EXPECT_EQ(log.find("the notice is laid out in code"), std::string::npos)
        << "an interface file is unusable\n"
        << log;
    const Box window{0, 0, c.width, c.height};
    for (const NoticeCase& n : shown)
    {
        SCOPED_TRACE(n.kind);
        std::string error;
        const std::optional<Value> dump = VZJsonCoder::decodeJsonValue(
            bdtest::readTextFile(dir.file(std::string(n.kind) + ".json")), &error);
        ASSERT_TRUE(dump) << error;
        const Value* banner = findClass((*dump)["window"], n.banner);
        ASSERT_TRUE(banner) << n.banner << " is not in the dump";
        EXPECT_EQ(countBanners((*dump)["window"]), 1) << "the notice before is gone";
        const Box frame = boxOf(*banner);
        EXPECT_TRUE(inside(frame, window)) << frame;
        // The banner fills a phone's 320 points but stops at 480 on the 768 point tablet.
        EXPECT_EQ(frame.w, std::min(c.width, 480.f));
        EXPECT_EQ(frame.h, c.width >= 768 ? 60 : 44) << "the tablet's file, or the phone's";

        // Hides the outer list of cases from here on: within the loop body, shown means the
        // banner's visible views.
        std::vector<const Value*> shown;
        shownViews(*banner, shown);
        std::vector<std::string> texts;
        for (const Value* v : shown)
        {
            const std::string cls = (*v)["class"].stringValue();
            const Box b = boxOf(*v);
            // Matters only for classes other than labels and picture views: a plain holder may
            // show if it has subviews, while one without them is reported as empty.
            const bool leaf = !has(*v, "subviews") || (*v)["subviews"].array().empty();
            if (cls == "Label")
            {
                // A label without text adds nothing to the list, so it can't upset the exact
                // comparison with the expected texts.
                if (!has(*v, "text"))
                    continue;
                texts.push_back((*v)["text"].stringValue());
                EXPECT_TRUE(inside(b, frame)) << texts.back() << " " << b;
                EXPECT_LE((*v)["lines"].integerValue(), 2) << texts.back();
                EXPECT_FALSE((*v)["cut"].boolValue()) << texts.back() << " is cut";
            }
            else if (cls == "VZImageView" || cls == "ImageView")
            {
                EXPECT_TRUE(has(*v, "image"))
                    << cls << " tag " << (*v)["tag"].integerValue() << " " << b << " shows no picture";
                // Pictures are held to the window, not to the banner's frame as the labels are, so
                // one may reach past the banner's edge.
                EXPECT_TRUE(inside(b, window)) << cls << " " << b;
            }
            else if (leaf)
                ADD_FAILURE() << "an empty " << cls << " shows";
        }
        EXPECT_EQ(texts, n.shows);
        const Value* icon = shownWithTag(shown, 3);
        // Checked both ways: a kind with an icon needs the view shown and holding a picture, and a
        // kind without one must not have that.
        EXPECT_EQ(icon && has(*icon, "image"), n.icon);
        EXPECT_EQ(shownWithTag(shown, 5) != nullptr, n.status) << "the status icon";

        // The snapshot: the dark strip across the banner, the text's white pixels in the first
        // label, the icon's colours where the icon is; the menu's blue just above.
        const platform::RGBAFrame png = bdtest::readPNG(dir.file(std::string(n.kind) + ".png"));
        // The size has to match first, because points are turned into pixels by the scale alone:
        // 320 by 480 at scale 2 must give 640 by 960.
        ASSERT_EQ(png.width, int(c.width) * c.scale);
        ASSERT_EQ(png.height, int(c.height) * c.scale);
        // Near the window's left edge, clear of the menu's items (which grow on a tablet).
        const std::uint8_t* above = png.pixel(5 * c.scale, int(frame.y - 10) * c.scale);
        ASSERT_TRUE(above);
        EXPECT_GT(int(above[2]), int(above[0]) + 60) << "the menu's blue over the banner";
        const Box middle{frame.x, frame.y + frame.h / 2 - 1, frame.w, 2};
        // Only more than half is asked for, as text and icon may cross this two point band in the
        // middle.
        EXPECT_GT(share(png, middle, c.scale, [](const std::uint8_t* p) { return brightness(p) < 200; }), 0.5)
            << "the strip is dark";
        const Value* firstLabel = nullptr;
        for (const Value* v : shown)
            if ((*v)["class"].stringValue() == "Label" && has(*v, "text"))
            {
                firstLabel = v;
                break;
            }
        ASSERT_TRUE(firstLabel);
        // Letters cover little of their label's box, so the limit is low: of 6000 pixels, more
        // than 90 must be near white.
        EXPECT_GT(share(png, boxOf(*firstLabel), c.scale,
                        [](const std::uint8_t* p) { return brightness(p) > 600; }),
                  0.015)
            << "the text is drawn";
        if (n.icon)
        {
            // Anything but the strip's near-black and the menu's blue: the icon's own colours.
            EXPECT_GT(share(png, boxOf(*icon), c.scale,
                            [](const std::uint8_t* p)
                            { return brightness(p) > 200 && !(p[2] > p[0] + 60 && p[2] > p[1] + 20); }),
                      0.1)
                << "the icon is drawn";
        }
    }
}

// Calls the function directly, without a host run. The message is compared whole, so a new kind or
// another order of the kinds changes this text too.
TEST(HostKitNotice, AnUnknownKindFailsTheLineNamingTheKinds)
{
    const auto result = host::showKitNotice("toast", "Hello");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "unknown notice kind \"toast\" (plain, login, high-score, failure, "
                              "achievement, challenge or server)");
}

// Four screens times seven kinds give 28 tests; a case added to notices() joins by itself, since
// the range ends at its size.
INSTANTIATE_TEST_SUITE_P(
    Devices, HostNotices,
    testing::Combine(testing::Values(ScreenCase{"phone", 1, 320, 480}, ScreenCase{"phone", 2, 320, 480},
                                     ScreenCase{"tablet", 1, 768, 1024}, ScreenCase{"tablet", 2, 768, 1024}),
                     testing::Range(std::size_t(0), notices().size())),
    [](const testing::TestParamInfo<std::tuple<ScreenCase, std::size_t>>& i)
    {
        const ScreenCase& c = std::get<0>(i.param);
        std::string kind = notices().at(std::get<1>(i.param)).kind;
        // GoogleTest takes only letters, digits and underscores in these names, so the hyphen
        // goes: phoneAtScale1_highscore. Names must also stay distinct once hyphens are gone.
        kind.erase(std::remove(kind.begin(), kind.end(), '-'), kind.end());
        return std::string(c.device) + "AtScale" + std::to_string(c.scale) + "_" + kind;
    });

} // namespace
