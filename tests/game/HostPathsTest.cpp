// The players' paths written as data (tests/game/paths/*.path, see HostPath.h), each run against an
// emulator of its own; the reading of such a file, whose mistakes are told with their line; and
// each kind of check on a small run of its own, where it holds and where it bites.

#include "game/DataDirectory.h"
#include "kit/kernel/VZJsonCoder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/gl/Frame.h"
#include "platform/security/Keychain.h"
#include "tests/game/HostPath.h"
#include "tests/game/HostSession.h"
#include "tests/support/PNGReader.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{

// BD_SOURCE_DIR is a macro given from outside this code, so the paths are read from the source
// tree, whatever folder the tests are started in.
std::string pathsFolder()
{
    return std::string(BD_SOURCE_DIR) + "/tests/game/paths";
}

// Gives the stems, to which the parameterised test adds ".path" again. The order in which a
// directory iterator gives its entries is unspecified, so the names are sorted to keep the order
// of the tests the same from machine to machine. The iterator made without an error code throws
// when the folder is missing.
std::vector<std::string> pathNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pathsFolder()))
        if (entry.path().extension() == ".path")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The emulator's log lines that came during a run (from the first after `since` on) whose path holds
// the text.
std::vector<std::string> requestsOfTheRun(const bdtest::HostSession& session, std::size_t since,
                                          const std::string& path)
{
    // The empty text asks the session for its lines unfiltered. The first `since` of them have to
    // be cut off by their position in the whole log, so the filter on the path can only come after
    // that; the other way round, `since` would count the wrong lines.
    auto lines = session.requests("");
    // The clamp keeps the range valid when the log holds fewer lines than `since`: then all of
    // them go and the result is empty, where an end past the last line would be undefined
    // behaviour.
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(since, lines.size())));
    std::erase_if(lines, [&](const std::string& line) { return line.find(path) == std::string::npos; });
    return lines;
}

// The texts a text joins with the separator.
std::vector<std::string> parts(const std::string& text, const std::string& separator)
{
    // There is at least one part: a text without the separator comes back whole, and an empty text
    // gives one empty part. Separators next to each other, or at an end, give empty parts as well,
    // which the callers then search for like the others.
    std::vector<std::string> found;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        found.push_back(text.substr(from, at - from));
    found.push_back(text.substr(from));
    return found;
}

// Whether a request line holds each of the texts joined with " && " (and lacks those led by "!").
bool holds(const std::string& line, const std::string& text)
{
    // With "\"POST\" && !user_id" a line must hold "POST" in its quotes and must not hold user_id.
    // The parts are independent of each other, so their order in the line does not matter.
    for (const std::string& part : parts(text, " && "))
    {
        // A lone "!" is too short to be a negation and is searched for as it stands.
        const bool lacking = part.size() > 1 && part[0] == '!';
        // One comparison serves both kinds: the part fails the line when it is found though it
        // should be lacking, or not found though it should be there.
        if ((line.find(lacking ? part.substr(1) : part) != std::string::npos) == lacking)
            return false;
    }
    return true;
}

// The text with "{port}" replaced by the emulator's port and "{session}/" by the session's folder.
std::string withSession(const std::string& text, const bdtest::HostSession& session)
{
    std::string out = text;
    // The search may begin at the front again each time, because the digits put in cannot form
    // another "{port}"; 6 is the length of that placeholder.
    for (std::size_t at; (at = out.find("{port}")) != std::string::npos;)
        out.replace(at, 6, std::to_string(session.port()));
    const std::string folder = session.file("");
    // The search goes on behind the folder just put in, so the folder's own text is not looked at
    // again. The 10 characters replaced include the slash, so the folder that file("") gives has
    // to end in one for the path to stay whole.
    for (std::size_t at = 0; (at = out.find("{session}/", at)) != std::string::npos; at += folder.size())
        out.replace(at, 10, folder);
    return out;
}

// The text with "{port}" and "{session}/" replaced, and each "{file NAME}" by the run's file NAME, its last
// line end left out.
std::string expanded(const std::string& text, const bdtest::HostSession& session,
                     const bdtest::HostSession::Run& run)
{
    // Port and folder go in before the files' contents, so a "{port}" that stands in a file of the
    // run is compared as written and not replaced.
    std::string out = withSession(text, session);
    for (std::size_t at; (at = out.find("{file ")) != std::string::npos;)
    {
        // A "{file " that is not closed stays in the text as it is, and ends the loop, which would
        // otherwise find the same place for ever.
        const std::size_t end = out.find('}', at);
        if (end == std::string::npos)
            break;
        const std::string name = out.substr(at + 6, end - at - 6);
        std::string content = run.read(name);
        // Only one line end goes: a DeviceIdentifier of "D-1" and a newline can then stand in the
        // middle of a JSON text, as in {"udid": "D-1"}. Further line ends would stay and count as
        // content.
        if (content.ends_with('\n'))
            content.pop_back();
        // A check that names a text the run did not write says so, instead of holding for "".
        if (content.empty())
            ADD_FAILURE() << "the run wrote no " << name;
        // The failure above is not fatal, so the empty text is put in all the same and the check
        // goes on. For a "lacks" check that failure can be the only one, since the text with the
        // gap in it may well be missing from the file looked at.
        out.replace(at, end - at + 1, content);
    }
    return out;
}

// A file's path: in the session's folder when its name starts with "{session}/", else the run's.
std::string pathOf(const std::string& name, const bdtest::HostSession& session,
                   const bdtest::HostSession::Run& run)
{
    // Only a leading "{session}/" counts here. The names of files do not go through withSession,
    // so a placeholder further inside a name would be taken literally.
    const std::string prefix = "{session}/";
    return name.starts_with(prefix) ? session.file(name.substr(prefix.size())) : run.file(name);
}

std::string lower(std::string text)
{
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can have for bytes above 127. Such bytes may occur in a log.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Whether the texts joined with " >> " come in the text one after the other.
bool inOrder(const std::string& text, const std::string& texts)
{
    // The search for a text begins behind the end of the text before it, so the texts may not
    // overlap, and one named twice has to occur twice: "starting >> starting" does not hold on a
    // log with a single "starting".
    std::size_t at = 0;
    for (const std::string& part : parts(texts, " >> "))
    {
        at = text.find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
    }
    return true;
}

// The same for request lines: each text held by a line after the one that held the text before.
bool inOrder(const std::vector<std::string>& lines, const std::string& texts)
{
    // Taking the first line that fits is enough, since it leaves the most lines for the texts
    // after it. `next` then steps over that line, so one line cannot serve two texts:
    // "/session.xml >> /session.xml" needs two requests.
    std::size_t next = 0;
    for (const std::string& part : parts(texts, " >> "))
    {
        while (next < lines.size() && !holds(lines[next], part))
            ++next;
        if (next == lines.size())
            return false;
        ++next;
    }
    return true;
}

// Null stands both for a value that is no dictionary and for a key it lacks, so the callers can
// tell a missing member from one that is there but empty or false. The pointer leads into the
// dictionary and lasts no longer than the dump it came from.
const platform::Value* member(const platform::Value& v, std::string_view key)
{
    return v.isDictionary() ? v.dictionary().find(key) : nullptr;
}

// A view the path of a view's check found, and the view it was found below.
struct Found
{
    // Both pointers lead into the decoded dump, which has to outlive them and stay unchanged.
    const platform::Value* view;
    // Null only for the window itself, where the search starts. After one step it is set: to the
    // view the step started from, or for ".." to the view that was left. Insets and the "inside"
    // check are measured against it.
    const platform::Value* below;
};

const std::vector<platform::Value>& subviewsOf(const platform::Value& view)
{
    // The function gives a reference, so a view without an array of subviews needs an empty list
    // that outlives the call.
    static const std::vector<platform::Value> none;
    const platform::Value* subviews = member(view, "subviews");
    return subviews && subviews->isArray() ? subviews->array() : none;
}

// Looks at the view alone and not at the views that hold it; below() takes care of those by not
// going down into a view that is not shown. A view without an alpha counts as opaque.
bool shown(const platform::Value& view)
{
    const platform::Value* alpha = member(view, "alpha");
    return !view["hidden"].boolValue() && (!alpha || alpha->doubleValue() > 0);
}

// A stream's default form has six significant digits and no trailing zeros, so 304.0 becomes "304"
// and 40.5 stays "40.5". Views are therefore compared at that precision, and not to the last bit
// of the double.
std::string written(double n)
{
    std::ostringstream out;
    out << n;
    return out.str();
}

// A view's edge (x, y, width, height, right, bottom; inset-left, -top, -right, -bottom: how far inside
// `below` it is) or other member as the path writes it: a number, true or false, or the text
// itself; "(none)" when the view lacks it.
std::string valueOf(const platform::Value& view, const std::string& key, const platform::Value* below)
{
    // A frame that is missing, or that has not exactly four entries, gives no box. The edges below
    // then come out as "(none)" and do not pass for a view at 0,0.
    auto box = [](const platform::Value& v) -> std::optional<std::array<double, 4>>
    {
        const platform::Value& f = v["frame"];
        if (!f.isArray() || f.array().size() != 4)
            return std::nullopt;
        return std::array<double, 4>{f[0].doubleValue(), f[1].doubleValue(), f[2].doubleValue(),
                                     f[3].doubleValue()};
    };
    const auto b = box(view);
    const std::map<std::string, int> edges = {{"x", 0},      {"y", 1},     {"width", 2},
                                              {"height", 3}, {"right", 4}, {"bottom", 5}};
    if (const auto edge = edges.find(key); edge != edges.end())
    {
        if (!b)
            return "(none)";
        const auto& [x, y, w, h] = *b;
        // The order has to match the indexes in `edges`. Right and bottom are worked out: a switch
        // with the frame [253,10,51,31] has its right edge at 253 + 51 = 304 and its bottom at 10
        // + 31 = 41.
        const double values[] = {x, y, w, h, x + w, y + h};
        return written(values[edge->second]);
    }
    if (key.starts_with("inset-"))
    {
        const auto outer = below ? box(*below) : std::nullopt;
        if (!b || !outer)
            return "(none)";
        // Both frames are taken to be in the same coordinates, so plain differences do. A picture
        // at [272,442,4,4] below a label at [270,440,40.5,20] is 2 inside on the left and at the
        // top, 310.5 - 276 = 34.5 on the right and 460 - 446 = 14 at the bottom. A view that
        // sticks out gives a negative number.
        const auto& [x, y, w, h] = *b;
        const auto& [ox, oy, ow, oh] = *outer;
        const std::string side = key.substr(6);
        return written(side == "left"    ? x - ox
                       : side == "top"   ? y - oy
                       : side == "right" ? (ox + ow) - (x + w)
                                         : (oy + oh) - (y + h));
    }
    // Edges come first, so a member of the dump that is itself named "x" or "width" is not reached
    // here: those names are always worked out from the frame.
    const platform::Value* v = member(view, key);
    if (!v)
        return "(none)";
    if (v->isString())
        return v->stringValue();
    if (v->isBoolean())
        return v->boolValue() ? "true" : "false";
    // What is neither text nor true or false is read as a number, so "lines":2 is written "2".
    return written(v->doubleValue());
}

// Whether a value the path gives is the view's: the same number (or one the bound takes: ">600",
// "<=30"), or the same text.
bool sameValue(const std::string& shown, const std::string& given)
{
    // At most two signs are taken as the bound, so ">=40.5" splits into ">=" and 40.5, while a
    // plain "304" has an empty bound.
    std::size_t at = 0;
    while (at < given.size() && at < 2 && (given[at] == '<' || given[at] == '>' || given[at] == '='))
        ++at;
    const std::string bound = given.substr(0, at);
    char* end = nullptr;
    const double n = std::strtod(given.c_str() + at, &end);
    char* shownEnd = nullptr;
    const double m = std::strtod(shown.c_str(), &shownEnd);
    // Both sides have to be numbers to their last character. strtod stops at the first character
    // it cannot use, so "3px" would otherwise pass for 3. The two emptiness checks matter because
    // strtod on an empty text also stops at its end.
    const bool numbers = at < given.size() && end == given.c_str() + given.size() && !shown.empty() &&
                         shownEnd == shown.c_str() + shown.size();
    // Texts are compared whole, and a bound on a text does not hold. That covers a view that lacks
    // the member: "(none)" fails a check such as ">0", but a path may ask for "(none)" itself.
    if (!numbers)
        return bound.empty() && shown == given;
    // Without a bound the numbers are compared by value, so "2.0" in a path fits a shown "2".
    return bound == ">"    ? m > n
           : bound == "<"  ? m < n
           : bound == ">=" ? m >= n
           : bound == "<=" ? m <= n
                           : m == n;
}

// Whether a view is what the step of a path asks: of that class, showing that text or title (one
// that starts so when it ends in "*"), or with that member.
bool isStep(const platform::Value& view, const std::string& step)
{
    if (step.starts_with('"'))
    {
        const bool start = step.ends_with("*\"");
        // The opening quote is skipped, and the closing one is cut off together with the star if
        // there is one. "Send*" with its quotes has 7 characters, so 7 - 3 = 4 are left: Send.
        const std::string wanted = step.substr(1, step.size() - (start ? 3 : 2));
        auto matches = [&](const std::string& text)
        { return start ? text.starts_with(wanted) : text == wanted; };
        return matches(view["text"].stringValue()) || matches(view["title"].stringValue());
    }
    // The split is at the first "=", so "lines=>1" is the member lines with the bound ">1", which
    // a view of 2 lines meets. The member has to be there, so "(none)" cannot select the views
    // that lack it. An edge worked out from the frame is no step either, unless the dump has a
    // member of that name.
    if (const std::size_t is = step.find('='); is != std::string::npos)
        return member(view, step.substr(0, is)) &&
               sameValue(valueOf(view, step.substr(0, is), nullptr), step.substr(is + 1));
    return view["class"].stringValue() == step;
}

// The views below `view`, depth first, that are the step (every shown one for "*").
void below(const platform::Value& view, const std::string& step, std::vector<Found>& out,
           const platform::Value& from)
{
    // `from` is handed down unchanged, so a view found three levels down is still measured against
    // the view the step started from, not against its direct holder. The order of the results is
    // that of the dump, and the values in a path are given in this order.
    for (const platform::Value& v : subviewsOf(view))
    {
        // The whole branch is left out, since what a hidden view holds is not seen either. This
        // goes for "*" alone: a step that names a view also finds a hidden one, so its frame can
        // still be checked.
        if (step == "*" && !shown(v))
            continue;
        if (step == "*" || isStep(v, step))
            out.push_back({&v, &from});
        // The search goes on below a view that fitted, so a label inside a label is found as well,
        // after the outer one.
        below(v, step, out, from);
    }
}

// The dump has no links upwards, so this maps each view's address to the view that holds it, for
// the ".." step. The window gets no entry, which is why a ".." from it finds nothing.
void holders(const platform::Value& view, std::map<const platform::Value*, const platform::Value*>& out)
{
    for (const platform::Value& v : subviewsOf(view))
    {
        out[&v] = &view;
        holders(v, out);
    }
}

// The views a view's path finds in the window.
std::vector<Found> findViews(const platform::Value& window, const std::string& which)
{
    std::map<const platform::Value*, const platform::Value*> holderOf;
    holders(window, holderOf);
    // The search starts at the window but looks below it, so the first step does not find the
    // window itself; a ".." from one of its direct subviews does.
    std::vector<Found> found = {{&window, nullptr}};
    for (const std::string& step : bdtest::viewSteps(which))
    {
        // Each step is applied to all the views of the step before. Nothing is made unique: two
        // pictures in one label give that label twice after "ImageView/..", and a check of its
        // edges then needs two values.
        std::vector<Found> next;
        for (const Found& f : found)
        {
            if (step != "..")
                below(*f.view, step, next, *f.view);
            else if (const auto holder = holderOf.find(f.view); holder != holderOf.end())
                next.push_back({holder->second, f.view});
        }
        found = next;
    }
    return found;
}

// Whether the view's frame lies within the box (half a point to spare), or is it.
bool inBox(const platform::Value& view, const std::array<double, 4>& box, bool exactly)
{
    const platform::Value& f = view["frame"];
    if (!f.isArray() || f.array().size() != 4)
        return false;
    const double x = f[0].doubleValue(), y = f[1].doubleValue(), w = f[2].doubleValue(),
                 h = f[3].doubleValue();
    // "at" asks for the very numbers, without the half point that "within" allows.
    if (exactly)
        return x == box[0] && y == box[1] && w == box[2] && h == box[3];
    constexpr double e = 0.5;
    // A switch at y 60 with height 31 ends at 91. A box from y 10 with height 80.6 ends at 90.6,
    // with the half point at 91.1, and takes it; with height 80 the limit is 90.5 and it does not.
    return x >= box[0] - e && y >= box[1] - e && x + w <= box[0] + box[2] + e && y + h <= box[1] + box[3] + e;
}

// A check of the path, on the finished run; the run's requests are those logged after `since`.
void expect(const bdtest::HostPath::Check& c, const bdtest::HostSession& session,
            const bdtest::HostSession::Run& run, std::size_t since)
{
    using S = bdtest::HostPath::Check::Subject;
    using T = bdtest::HostPath::Check::Test;
    SCOPED_TRACE("the path's line " + std::to_string(c.line));
    // Placeholders are replaced in the text looked for, not in the name of what is looked at. A
    // "{file NAME}" that the run did not write is reported here, before the check itself is made.
    const std::string what = expanded(c.text, session, run);
    if (c.subject == S::Picture)
    {
        const platform::RGBAFrame frame = bdtest::readPNG(run.file(c.what));
        // A picture that cannot be read comes back as an empty frame. Stopping here gives one
        // clear failure in place of two about its size.
        ASSERT_FALSE(frame.empty()) << c.what;
        // The whole screen of the run's device, in pixels at its scale, when no size is given.
        const bool tablet = run.device == "tablet";
        const std::size_t scale = std::size_t(run.scale);
        // The check "screen" leaves both numbers 0, and the size follows from the run: a phone at
        // scale 2 gives 640 by 960, a tablet at scale 1 gives 768 by 1024. So the same check can
        // serve a run on another device.
        const std::size_t width = c.number ? c.number : (tablet ? 768 : 320) * scale;
        const std::size_t height = c.height ? c.height : (tablet ? 1024 : 480) * scale;
        EXPECT_EQ(std::size_t(frame.width), width) << c.what;
        EXPECT_EQ(std::size_t(frame.height), height) << c.what;
        return;
    }
    if (c.subject == S::Keychain)
    {
        // The kit's items are internet passwords, each named by its account.
        std::vector<platform::KeychainItem> items;
        const std::string keychain = host::keychainPath(run.file("data"));
        // A keychain that cannot be searched is a failure for "not-in-log" too. Without this the
        // list would be empty, and that check would hold without having compared anything.
        ASSERT_EQ(platform::Keychain(keychain).findAll(
                      platform::Dictionary{
                          {platform::keychain::kClass, platform::keychain::kClassInternetPassword}},
                      &items),
                  platform::KeychainStatus::Success)
            << keychain;
        if (c.test == T::Has)
        {
            // The account must be the whole name: an item oauth_token_access does not answer for
            // oauth_token_access_secret.
            EXPECT_TRUE(
                std::any_of(items.begin(), items.end(),
                            [&](const platform::KeychainItem& item)
                            { return item.attributes[platform::keychain::kAccount].string() == c.text; }))
                << "no item of " << c.text << " in " << keychain;
            return;
        }
        // A value too short to be a secret of its own (a flag, a number) may show by chance.
        for (const auto& item : items)
        {
            const std::string value = item.value.toString();
            // The limit is on the bytes of the value: "4242" is passed over, while a value of
            // exactly 8 characters is looked for.
            if (value.size() >= 8)
            {
                // The comparison is on the position found, and the message gives the account, so
                // this failure does not repeat the value itself in the test's output.
                EXPECT_EQ(run.log.find(value), std::string::npos)
                    << "the log shows the value of "
                    << item.attributes[platform::keychain::kAccount].string();
            }
        }
        return;
    }
    if (c.subject == S::View)
    {
        std::string error;
        // The views found below point into this dump, so it has to stay alive until the end of the
        // block.
        const auto dump = VZJsonCoder::decodeJsonValue(run.read(c.what), &error);
        ASSERT_TRUE(dump) << c.what << ": " << error;
        const auto views = findViews((*dump)["window"], what);
        using T = bdtest::HostPath::Check::Test;
        if (c.test == T::Edges)
        {
            std::vector<std::string> shownValues;
            for (const Found& f : views)
                shownValues.push_back(valueOf(*f.view, c.key, f.below));
            // The number of views, their order and their values all have to fit: two switches need
            // "right 304 304", and "right 304" alone fails. The sizes are compared first because
            // std::equal in this form reads as many values from the second list as the first one
            // has. It hands over the shown value first, as sameValue expects.
            const bool same = shownValues.size() == c.values.size() &&
                              std::equal(shownValues.begin(), shownValues.end(), c.values.begin(), sameValue);
            std::string seen;
            for (const std::string& value : shownValues)
                seen += " " + value;
            EXPECT_TRUE(same) << "the " << c.key << " of " << what << " in " << c.what << " is" << seen;
            return;
        }
        // Without this the loop below would have nothing to look at, and a check on a view that is
        // not in the dump would hold. The edges above need no such line, since an empty list
        // cannot equal the values given.
        ASSERT_FALSE(views.empty()) << "no " << what << " in " << c.what;
        for (const Found& f : views)
        {
            // For "inside" the box is the frame of the view the last step started from, and stays
            // all zeros if that view has no frame. For "at" and "within" it is the path's four
            // numbers; the parser refuses fewer than four, and bounds such as ">4", so they can be
            // read here without another look.
            std::array<double, 4> box{};
            if (c.test == T::Inside)
            {
                const platform::Value& o = (*f.below)["frame"];
                if (o.isArray() && o.array().size() == 4)
                    box = {o[0].doubleValue(), o[1].doubleValue(), o[2].doubleValue(), o[3].doubleValue()};
            }
            else
                for (std::size_t i = 0; i < 4; ++i)
                    box[i] = std::strtod(c.values[i].c_str(), nullptr);
            EXPECT_TRUE(inBox(*f.view, box, c.test == T::At))
                << (*f.view)["class"].stringValue() << " " << written((*f.view)["frame"][0].doubleValue())
                << "," << written((*f.view)["frame"][1].doubleValue()) << " "
                << written((*f.view)["frame"][2].doubleValue()) << "x"
                << written((*f.view)["frame"][3].doubleValue()) << " of " << what << " in " << c.what
                << " is " << (c.test == T::At ? "not at " : "not within ") << written(box[0]) << ","
                << written(box[1]) << " " << written(box[2]) << "x" << written(box[3]);
        }
        return;
    }
    if (c.subject == S::Requests)
    {
        const auto lines = requestsOfTheRun(session, since, c.what);
        // Gathered for the failure messages, so that a failed count or order shows which requests
        // there were.
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        // "count" counts the lines of the path asked for; "having" counts those among them that
        // also meet the text. Both want the exact number, so "having 0" says that no such request
        // was made.
        switch (c.test)
        {
        case T::Some:
            EXPECT_FALSE(lines.empty()) << c.what;
            break;
        case T::Count:
            EXPECT_EQ(lines.size(), c.number) << c.what << "\n" << all;
            break;
        case T::SomeHas:
            // One and the same line has to meet all the parts. A "POST" in one request and the
            // parameter in another are not enough.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return holds(line, what); }))
                << c.what << " with " << what << "\n"
                << all;
            break;
        case T::Having:
            EXPECT_EQ(std::size_t(std::count_if(lines.begin(), lines.end(),
                                                [&](const std::string& line) { return holds(line, what); })),
                      c.number)
                << c.what << " with " << what << "\n"
                << all;
            break;
        case T::InOrder:
            EXPECT_TRUE(inOrder(lines, what)) << c.what << ": " << what << "\n" << all;
            break;
        // The checks on each line are left: each-has, each-lacks and each-count. They make no
        // claim that there is a line, and hold when no request fits the path; "some" or "count"
        // asks for that. For each-lacks, a text of several parts fails only on a line that meets
        // all of them.
        default:
            for (const std::string& line : lines)
            {
                if (c.test == T::EachHas)
                    EXPECT_TRUE(holds(line, what)) << what << "\n" << line;
                else if (c.test == T::EachLacks)
                    EXPECT_FALSE(holds(line, what)) << what << "\n" << line;
                else
                    EXPECT_EQ(bdtest::occurrences(line, what), c.number) << line;
            }
        }
        return;
    }
    // Only a file has a path. The parser refuses "mode", "entry" and "is" for the log, so the
    // blocks that follow do not meet an empty path.
    const std::string path = c.subject == S::File ? pathOf(c.what, session, run) : std::string();
    if (c.test == T::Mode)
    {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << "no " << c.what;
        // st_mode also holds the type of the file; the mask leaves the permission bits with the
        // set-id and sticky bits. The path's number was read as octal, so 0600 is compared as 384,
        // and the message is in octal again to match what the path says.
        EXPECT_EQ(std::size_t(st.st_mode & 07777), c.number)
            << c.what << " is " << std::oct << (st.st_mode & 07777);
        return;
    }
    if (c.test == T::Entry)
    {
        // An entry is looked up in the property list as read, not searched for in its text, so the
        // check does not depend on how the list is written. A file in another format, such as
        // JSON, fails here.
        const auto list = platform::dictionaryWithContentsOfFile(path);
        ASSERT_TRUE(list) << c.what << " is no property list";
        const platform::Value* entry = list->find(c.key);
        ASSERT_TRUE(entry) << c.what << " has no " << c.key;
        EXPECT_EQ(entry->stringValue(), what) << c.key << " in " << c.what;
        return;
    }
    const std::string text = c.subject == S::Log ? run.log : bdtest::readTextFile(path);
    if (c.subject == S::File)
    {
        // A missing file and an empty one both fail here. Otherwise "lacks" would hold for a file
        // that the script did not write. The log has no such check, so an empty log meets "lacks".
        ASSERT_FALSE(text.empty()) << "the script wrote no " << c.what;
    }
    // "is" compares the whole text, apart from one line end at its close, so the beginning of a
    // file's content is not enough. The last branch is the count of a text's occurrences.
    if (c.test == T::Has)
        EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
    else if (c.test == T::Lacks)
        EXPECT_EQ(text.find(what), std::string::npos) << what << "\n" << text;
    else if (c.test == T::LacksAnyCase)
    {
        // Each line that holds one of the texts, in any case.
        std::istringstream lines(text);
        // Going line by line lets a failure name the very line and the mark it holds, and tells
        // all of them at once. Both sides are put in lower case, so the marks may be written in
        // any case. An empty mark is found in each line, so a stray " | " makes the check fail.
        for (std::string line; std::getline(lines, line);)
            for (const std::string& part : parts(what, " | "))
                EXPECT_EQ(lower(line).find(lower(part)), std::string::npos) << part << ": " << line;
    }
    else if (c.test == T::Is)
        EXPECT_EQ(text.ends_with('\n') ? text.substr(0, text.size() - 1) : text, what);
    else if (c.test == T::InOrder)
        EXPECT_TRUE(inOrder(text, what)) << what << "\n" << text;
    else
        EXPECT_EQ(bdtest::occurrences(text, what), c.number) << what << "\n" << text;
}

// The parameter is the name of a path file without its extension, so each file is a test of its
// own with a session of its own.
class HostPaths : public ::testing::TestWithParam<std::string>
{
};

// Reads the path, starts its emulator, sets the replies and the approval, then does the runs in
// their order. The ASSERTs stand directly in the test body, so one that fails ends the whole path:
// later runs may build on what the earlier ones left in the session.
TEST_P(HostPaths, TheRunShowsWhatThePathExpects)
{
    // Where the tools are missing, the test ends without a failure and counts as passed, not as
    // skipped.
    if (!bdtest::HostSession::toolsPresent())
        return;
    const std::string file = pathsFolder() + "/" + GetParam() + ".path";
    std::string error;
    const auto path = bdtest::parseHostPath(bdtest::readTextFile(file), error);
    ASSERT_TRUE(path) << file << ": " << error;
    bdtest::HostSession session;
    // An emulator option may name a file in the session's folder.
    std::vector<std::string> options = path->emulatorOptions;
    for (std::string& option : options)
        if (option.starts_with("{session}/"))
            option = session.file(option.substr(10));
    ASSERT_TRUE(session.startEmulator(path->replyFixtures, options));
    for (const auto& [name, text] : path->replies)
        session.reply(name, text);
    session.setApproved(path->approved);
    // The runs one after the other, each checked before the next starts.
    std::map<std::string, bdtest::HostSession::Run> done;
    for (const auto& r : path->runs)
    {
        SCOPED_TRACE(r.name.empty() ? std::string("the path's run") : "the run " + r.name);
        // The restart comes before the requests are counted and before the settings are read, so
        // lines logged until then are not the run's, and the settings put back later are those of
        // the emulator now running.
        if (r.restartEmulator)
        {
            ASSERT_TRUE(session.restartEmulator(*r.restartEmulator));
        }
        // The run's kit settings, the emulator's own put back after it.
        const std::string settingsFile = session.file("config/brinedash/kit-settings.plist");
        const std::string settings = bdtest::readTextFile(settingsFile);
        if (!r.kitSettings.empty())
        {
            auto changed = platform::dictionaryWithContentsOfFile(settingsFile);
            ASSERT_TRUE(changed) << settingsFile;
            // A setting without a value takes the key out of the file, which is not the same as
            // setting it to an empty text. The placeholders are replaced only now, because the
            // port and the folder are not known when the path is read.
            for (const auto& [key, value] : r.kitSettings)
            {
                if (value)
                    changed->set(key, withSession(*value, session));
                else
                    changed->remove(key);
            }
            ASSERT_TRUE(platform::writeToFile(*changed, settingsFile));
        }
        // The length of the whole log before the run. The checks leave out that many lines, so
        // each run answers for its own requests although all runs share one log.
        const std::size_t since = session.requests("").size();
        // `done` has the earlier run, because the parser refuses "again" with a name that has not
        // come before, and a run that fails ends the test. A run again passes neither device nor
        // scale: it keeps those of the run it follows.
        const auto run = r.again.empty() ? session.runHost(r.script, r.device, r.scale, r.hostOptions)
                                         : session.runHostAgain(done.at(r.again), r.script, r.hostOptions);
        // Put back as the exact text read before, and ahead of the checks, so a check that reads
        // this file sees the emulator's own settings and the next run starts from them. The stream
        // is a temporary, so the file is written and closed at the end of this statement.
        if (!r.kitSettings.empty())
            std::ofstream(settingsFile) << settings;
        ASSERT_EQ(run.status, 0) << run.log;
        for (const auto& check : r.checks)
            expect(check, session, run, since);
        // The copies are made after the checks, also when some of these failed, so the pictures of
        // a failed run can be looked at. A relative name puts the copy in the folder the test was
        // started in, and a copy from an earlier time is overwritten.
        for (const auto& [name, copy] : r.kept)
        {
            // With an error code the copy reports a missing file as an ordinary failure; without
            // one it would throw and end the test.
            std::error_code error;
            std::filesystem::copy_file(run.file(name), copy,
                                       std::filesystem::copy_options::overwrite_existing, error);
            EXPECT_FALSE(error) << name << " is not kept as " << copy << ": " << error.message();
        }
        // Kept under the run's name for a later "again"; the single run of a path without "run"
        // lines has the empty name.
        done[r.name] = run;
    }
}

// The folder is read when the tests are registered at the start of the program, so a new path file
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Paths, HostPaths, ::testing::ValuesIn(pathNames()),
                         [](const ::testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and wants each one once. So two path files may not differ in
                             // "-" and "_" alone.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// One path with each statement a single run can have, in the order a path gives them. Ten lines
// follow the script but only nine checks come out, because "keep" is not a check and goes to a
// list of its own.
TEST(HostPathFile, EveryStatementIsRead)
{
    std::string error;
    const auto path = bdtest::parseHostPath("# a comment\n"
                                            "emulator --fresh-devices --presence-port 0\n"
                                            "reply-fixture profile.xml profile-other.xml\n"
                                            "reply settings.xml <errors><error>not now</error></errors>\n"
                                            "not-approved\n"
                                            "device tablet 2\n"
                                            "host-options --location 10,20\n"
                                            "script\n"
                                            "tap \"Dashboard\"\n"
                                            "@to-dashboard\n"
                                            "end\n"
                                            "keep shown.png Path-shown.png\n"
                                            "log has brinedash: ui script finished\n"
                                            "log count 2 the \"x\"\n"
                                            "file shown.json lacks \"text\":\"GameProfile\"\n"
                                            "picture shown.png 768 1024\n"
                                            "requests \"/invites.xml\" count 1\n"
                                            "requests / each-lacks \"status\": 404\n"
                                            "requests /images/ some\n"
                                            "requests /high_scores.xml some-has [\"geolocation\", \"true\"]\n"
                                            "requests /invites.xml each-count 1 [\"invite[receivers][]\"\n",
                                            error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->emulatorOptions, (std::vector<std::string>{"--fresh-devices", "--presence-port", "0"}));
    EXPECT_EQ(path->replyFixtures.at("profile.xml"), "profile-other.xml");
    EXPECT_EQ(path->replies.at("settings.xml"), "<errors><error>not now</error></errors>");
    EXPECT_FALSE(path->approved);
    ASSERT_EQ(path->runs.size(), 1u);
    const auto& run = path->runs[0];
    EXPECT_EQ(run.name, "");
    EXPECT_EQ(run.again, "");
    EXPECT_FALSE(run.restartEmulator);
    EXPECT_EQ(run.device, "tablet");
    EXPECT_EQ(run.scale, 2);
    EXPECT_EQ(run.hostOptions, "--location 10,20");
    // A line led by "@" stands for a piece of script that the session supplies. It is put in when
    // the path is read, so the run holds the full script.
    EXPECT_EQ(run.script, "tap \"Dashboard\"\n" + bdtest::HostSession::toDashboard());
    ASSERT_EQ(run.checks.size(), 9u);
    using S = bdtest::HostPath::Check::Subject;
    using T = bdtest::HostPath::Check::Test;
    const auto& c = run.checks;
    EXPECT_TRUE(c[0].subject == S::Log && c[0].test == T::Has &&
                c[0].text == "brinedash: ui script finished");
    EXPECT_TRUE(c[1].test == T::Count && c[1].number == 2 && c[1].text == "the \"x\"");
    EXPECT_TRUE(c[2].subject == S::File && c[2].what == "shown.json" && c[2].test == T::Lacks &&
                c[2].text == "\"text\":\"GameProfile\"");
    EXPECT_TRUE(c[3].subject == S::Picture && c[3].number == 768 && c[3].height == 1024);
    // The quotes stay part of the text. As the log lines are JSON, "/invites.xml" in its quotes
    // fits that path alone, and not a longer one that contains it.
    EXPECT_TRUE(c[4].subject == S::Requests && c[4].what == "\"/invites.xml\"" && c[4].test == T::Count &&
                c[4].number == 1);
    EXPECT_TRUE(c[5].test == T::EachLacks && c[5].text == "\"status\": 404");
    EXPECT_TRUE(c[6].test == T::Some && c[6].what == "/images/");
    EXPECT_TRUE(c[7].test == T::SomeHas && c[7].text == "[\"geolocation\", \"true\"]");
    EXPECT_TRUE(c[8].test == T::EachCount && c[8].number == 1 && c[8].text == "[\"invite[receivers][]\"");
    // The comment line counts as well: the numbers are those of the file as an editor shows it, so
    // a failure can be found there.
    EXPECT_EQ(c[8].line, 21);
    EXPECT_EQ(run.kept, (std::vector<std::pair<std::string, std::string>>{{"shown.png", "Path-shown.png"}}));
}

TEST(HostPathFile, TheChecksOfFilesViewsAndOrdersAreRead)
{
    std::string error;
    const auto path = bdtest::parseHostPath("script\nend\n"
                                            "file data/Library/Keychains mode 0700\n"
                                            "file {session}/accounts.json is {\"id\": \"5001\"}\n"
                                            "log in-order player 5001 >> player 4242\n"
                                            "log lacks-any-case not logged in\n"
                                            "view shown.json \"Use VadoZidor\" width 512 512.5\n"
                                            "view shown.json VZTabBar x 64\n"
                                            "requests /bootstrap.xml having 1 \"POST\" && !user_id\n",
                                            error);
    ASSERT_TRUE(path) << error;
    using S = bdtest::HostPath::Check::Subject;
    using T = bdtest::HostPath::Check::Test;
    const auto& c = path->runs.at(0).checks;
    ASSERT_EQ(c.size(), 7u);
    // The digits are read as octal, so 0700 means read, write and search for the owner alone, the
    // same number as the literal here.
    EXPECT_TRUE(c[0].subject == S::File && c[0].test == T::Mode && c[0].number == 0700 &&
                c[0].what == "data/Library/Keychains");
    // The placeholder is still in the name after reading. The parser knows no session, so pathOf
    // puts the folder in when the check is made.
    EXPECT_TRUE(c[1].test == T::Is && c[1].what == "{session}/accounts.json" &&
                c[1].text == "{\"id\": \"5001\"}");
    // The joined texts stay one text here; they are split at " >> " only when the check is made.
    EXPECT_TRUE(c[2].subject == S::Log && c[2].test == T::InOrder &&
                c[2].text == "player 5001 >> player 4242");
    EXPECT_TRUE(c[3].test == T::LacksAnyCase && c[3].text == "not logged in");
    EXPECT_TRUE(c[4].subject == S::View && c[4].test == T::Edges && c[4].what == "shown.json" &&
                c[4].text == "\"Use VadoZidor\"" && c[4].key == "width");
    EXPECT_EQ(c[4].values, (std::vector<std::string>{"512", "512.5"}));
    EXPECT_TRUE(c[5].text == "VZTabBar" && c[5].key == "x" && c[5].values == std::vector<std::string>{"64"});
    EXPECT_TRUE(c[6].subject == S::Requests && c[6].test == T::Having && c[6].number == 1 &&
                c[6].text == "\"POST\" && !user_id");
    EXPECT_EQ(c[6].line, 9);
}

TEST(HostPathFile, SeveralRunsAreReadEachWithItsOwnStatements)
{
    std::string error;
    const auto path = bdtest::parseHostPath("emulator --presence-port 0\n"
                                            "run ann\n"
                                            "script\n"
                                            "@to-dashboard\n"
                                            "end\n"
                                            "log has player 4242\n"
                                            "run bob\n"
                                            "device tablet 2\n"
                                            "host-options --location 1,2\n"
                                            "script\n"
                                            "end\n"
                                            "run ann-later again ann\n"
                                            "restart-emulator --reset\n"
                                            "script\n"
                                            "@to-dashboard-again\n"
                                            "dump a.json\n"
                                            "end\n"
                                            "requests / each-lacks token_rejected\n"
                                            "file a.json has x\n"
                                            "run bob-later again bob\n"
                                            "restart-emulator\n"
                                            "script\n"
                                            "end\n",
                                            error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->emulatorOptions, (std::vector<std::string>{"--presence-port", "0"}));
    ASSERT_EQ(path->runs.size(), 4u);
    const auto& r = path->runs;
    EXPECT_EQ(r[0].name, "ann");
    EXPECT_EQ(r[0].line, 2);
    EXPECT_EQ(r[0].again, "");
    EXPECT_EQ(r[0].script, bdtest::HostSession::toDashboard());
    ASSERT_EQ(r[0].checks.size(), 1u);
    EXPECT_EQ(r[0].checks[0].text, "player 4242");
    EXPECT_EQ(r[1].name, "bob");
    EXPECT_EQ(r[1].device, "tablet");
    EXPECT_EQ(r[1].scale, 2);
    EXPECT_EQ(r[1].hostOptions, "--location 1,2");
    EXPECT_EQ(r[1].script, "");
    // The check that stands before "run bob" belongs to ann. A statement goes to the run whose
    // "run" line came last.
    EXPECT_TRUE(r[1].checks.empty());
    EXPECT_EQ(r[0].hostOptions, "") << "a run's options are its own";
    EXPECT_EQ(r[2].name, "ann-later");
    EXPECT_EQ(r[2].again, "ann");
    // The run again names no device and ann named none, so this is the default.
    EXPECT_EQ(r[2].device, "phone");
    ASSERT_TRUE(r[2].restartEmulator);
    EXPECT_EQ(*r[2].restartEmulator, (std::vector<std::string>{"--reset"}));
    EXPECT_EQ(r[2].script, bdtest::HostSession::toDashboardAgain() + "dump a.json\n");
    ASSERT_EQ(r[2].checks.size(), 2u);
    EXPECT_EQ(r[2].checks[0].line, 18);
    EXPECT_EQ(r[2].checks[1].what, "a.json");
    EXPECT_EQ(r[3].again, "bob");
    ASSERT_TRUE(r[3].restartEmulator);
    // A restart without options is an empty list, which is not the same as no restart at all; the
    // test of the paths tells them apart by whether the optional is set.
    EXPECT_TRUE(r[3].restartEmulator->empty());
    EXPECT_FALSE(r[1].restartEmulator);
}

// The failures a check of a path reports on the run (none when it holds).
int failuresOf(const std::string& line, const bdtest::HostSession& session,
               const bdtest::HostSession::Run& run)
{
    std::string error;
    const auto path = bdtest::parseHostPath("script\nend\n" + line + "\n", error);
    if (!path || path->runs[0].checks.size() != 1)
    {
        ADD_FAILURE() << line << ": " << error;
        return -1;
    }
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The 1 is the number of log lines taken to be from before the run, so the first line of
        // the session's request log is left out.
        expect(path->runs[0].checks[0], session, run, 1);
    }
    return results.size();
}

// Each check on a small run of its own (a log, a dump, a file of the session, the emulator's
// request lines): it holds where the run shows what it says, and reports a failure where not.
TEST(HostPathFile, EachCheckHoldsOnWhatItSaysAndBitesOnTheRest)
{
    bdtest::HostSession session;
    bdtest::HostSession::Run run;
    run.folder = session.file("run");
    std::filesystem::create_directories(run.folder + "/data");
    // The log has the two players in a fixed order, a "Warning" in mixed case and the session's
    // port, one thing for each kind of check on a log.
    run.log = "brinedash: starting\nbrinedash: the kit logged in player 5001\n"
              "brinedash: the kit logged in player 4242\nOAuth: a Warning of its own\n"
              "port " +
              std::to_string(session.port()) + "\n";
    // Written with a line end on purpose: the check that puts this file into a JSON text holds
    // only if the line end is dropped.
    std::ofstream(run.file("data/DeviceIdentifier")) << "D-1\n";
    std::ofstream(session.file("accounts.json")) << "{\"udid\": \"D-1\"}";
    std::ofstream(run.file("key")) << "k";
    ASSERT_TRUE(platform::writeToFile(
        platform::Dictionary{{"server-url", "https://127.0.0.1:" + std::to_string(session.port()) + "/"},
                             {"extra-ca-file", session.file("ca/ca.pem")}},
        session.file("kit.plist")));
    // Without further options the permissions are replaced, not added to, so the file has mode
    // 0600 whatever the umask of the machine is.
    std::filesystem::permissions(run.file("key"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Two switches and a label, the second switch below the label in the dump's order, beside a
    // label and two pictures (one hidden) that the label holds.
    std::ofstream(run.file("a.json"))
        << "{\"window\":{\"class\":\"Window\",\"frame\":[0,0,320,480],\"subviews\":["
           "{\"class\":\"Switch\",\"frame\":[253,10,51,31]},"
           "{\"class\":\"Label\",\"cut\":false,\"lines\":2,\"text\":\"Send it\",\"frame\":[270,440,40.5,20],"
           "\"subviews\":[{\"class\":\"Label\",\"text\":\"Sent by D-1\",\"frame\":[0,1,2,3]},"
           "{\"class\":\"Switch\",\"frame\":[253,60,51,31]},"
           "{\"class\":\"ImageView\",\"image\":\"VZDot.png\",\"frame\":[272,442,4,4]},"
           "{\"class\":\"ImageView\",\"hidden\":true,\"image\":\"VZBadge.png\",\"frame\":[0,0,999,999]}]}]}}";
    // The first line is of an earlier run; the run's own follow.
    std::ofstream(session.file("requests.log"))
        << "{\"method\": \"GET\", \"path\": \"/session.xml\", \"status\": 200}\n"
           "{\"method\": \"POST\", \"params\": [[\"udid\", \"D-1\"], [\"create_new_account\", \"true\"]], "
           "\"path\": \"/bootstrap.xml\", \"status\": 200}\n"
           "{\"method\": \"POST\", \"params\": [[\"udid\", \"D-1\"]], \"path\": \"/session.xml\", "
           "\"status\": 200}\n"
           "{\"method\": \"POST\", \"params\": [[\"udid\", \"D-1\"]], \"path\": \"/bootstrap.xml\", "
           "\"status\": 200}\n";
    struct Case
    {
        std::string line;
        // True when the check is to report no failure, false when it has to report at least one.
        bool holds;
    };
    // Most kinds of check stand here with a case that holds and one close by that does not, so an
    // inverted or too generous comparison shows. A new kind of check should get both. Some cases
    // fail for want of something to look at, such as a file that is gone or a Button the dump
    // lacks: a check must not hold on nothing.
    const Case cases[] = {
        {"log in-order player 5001 >> player 4242", true},
        {"log in-order player 4242 >> player 5001", false},
        {"log in-order starting >> starting", false},
        {"log lacks-any-case traceback", true},
        {"log lacks-any-case WARNING", false},
        {"log lacks-any-case traceback | exception | damaged", true},
        {"log lacks-any-case traceback | warning", false},
        {"log lacks-any-case  | ", false},
        {"file {session}/accounts.json is {\"udid\": \"{file data/DeviceIdentifier}\"}", true},
        {"file {session}/accounts.json is {\"udid\": \"D-2\"}", false},
        {"file {session}/accounts.json is {\"udid\"", false},
        {"file {session}/accounts.json lacks {\"udid\": \"{file data/Gone}\"}", false},
        {"file {session}/kit.plist entry server-url https://127.0.0.1:{port}/", true},
        {"file {session}/kit.plist entry server-url https://127.0.0.1:{port}", false},
        {"file {session}/kit.plist entry extra-ca-file {session}/ca/ca.pem", true},
        {"file {session}/kit.plist entry extra-ca-file {session}/ca/other.pem", false},
        {"file {session}/kit.plist entry product-key x", false},
        {"file {session}/accounts.json entry udid D-1", false},
        {"file key mode 0600", true},
        {"file key mode 0644", false},
        {"file gone mode 0600", false},
        {"view a.json Switch right 304 304", true},
        {"view a.json Switch right 304", false},
        {"view a.json Switch y 10 60", true},
        {"view a.json Switch bottom 41 91", true},
        {"view a.json \"Send it\" width 40.5", true},
        {"view a.json \"Send it\" x 271", false},
        {"view a.json Button x 1", false},
        {"view a.json Switch at 253 10 51 31", false},
        {"view a.json Switch x 253 253", true},
        {"view a.json Switch within 253 10 51 81", true},
        {"view a.json Switch within 253 10 51 80.6", true},
        {"view a.json Switch within 253 10 51 80", false},
        {"view a.json Switch inside", true},
        {"view a.json \"Send it\"/Switch inside", false},
        {"view a.json \"Send it\"/image=VZDot.png inside", true},
        {"view a.json \"Send it\"/image=VZDot.png at 272 442 4 4", true},
        {"view a.json \"Send it\"/image=VZDot.png at 272 442 4 5", false},
        {"view a.json \"Send it\"/* within 0 0 320 480", true},
        {"view a.json \"Send it\"/* x 0 253 272", true},
        {"view a.json \"Send it\"/image=VZBadge.png width 999", true},
        {"view a.json image=VZDot.png/.. class Label", true},
        {"view a.json image=VZDot.png/../.. class Window", true},
        {"view a.json image=VZDot.png/../../.. class Window", false},
        {"view a.json image=VZDot.png inset-left 272", true},
        {"view a.json \"Send it\"/image=VZDot.png inset-left 2", true},
        {"view a.json \"Send it\"/image=VZDot.png inset-top 2", true},
        {"view a.json \"Send it\"/image=VZDot.png inset-right <35", true},
        {"view a.json \"Send it\"/image=VZDot.png inset-right >35", false},
        {"view a.json \"Send it\"/image=VZDot.png inset-bottom 14", true},
        {"view a.json \"Send it\" width >=40.5", true},
        {"view a.json \"Send it\" width >40.5", false},
        {"view a.json \"Send it\" width <=40.5", true},
        {"view a.json \"Send it\" width <40.5", false},
        {"view a.json Button at 0 0 1 1", false},
        {"view a.json Button inside", false},
        {"view a.json lines=2 class Label", true},
        {"view a.json lines=>1 class Label", true},
        {"view a.json lines=>2 class Label", false},
        {"view a.json \"Send*\" cut false", true},
        {"view a.json \"Send*\" cut true", false},
        {"view a.json \"Send*\" lines 2", true},
        {"view a.json \"Send*\" lines 2.0", true},
        {"view a.json \"Send*\" lines 3", false},
        {"view a.json \"Send it*\" class Label", true},
        {"view a.json \"Send i\" class Label", false},
        {"view a.json \"Send\" class Label", false},
        {"view a.json Switch cut false false", false},
        {"view a.json \"Sent by {file data/DeviceIdentifier}\" y 1", true},
        {"log has port {port}", true},
        {"log has port 0{port}", false},
        {"requests /bootstrap.xml count 2", true},
        {"requests /session.xml count 1", true},
        {"requests /bootstrap.xml each-has [\"udid\", \"{file data/DeviceIdentifier}\"]", true},
        {"requests /bootstrap.xml each-has \"POST\" && [\"udid\", \"D-2\"]", false},
        {"requests /bootstrap.xml some-has [\"udid\", \"D-1\"] && !create_new_account", true},
        {"requests /session.xml some-has \"GET\"", false},
        {"requests /bootstrap.xml each-lacks !create_new_account", false},
        {"requests /bootstrap.xml having 1 create_new_account", true},
        {"requests /bootstrap.xml having 2 create_new_account", false},
        {"requests / having 2 \"POST\" && !create_new_account", true},
        {"requests / in-order create_new_account >> /session.xml >> /bootstrap.xml && !create", true},
        {"requests / in-order /session.xml >> create_new_account", false},
        {"requests / in-order /bootstrap.xml >> /bootstrap.xml", true},
        {"requests / in-order /session.xml >> /session.xml", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failuresOf(c.line, session, run) == 0, c.holds) << c.line;

    // The keychain of the run's data folder, and a log that shows one of its values.
    platform::Keychain keychain(host::keychainPath(run.file("data")));
    // The folder has to exist before the first item is added, as the keychain's file lies below
    // the run's data folder.
    std::filesystem::create_directories(run.file("data/Library/Keychains"));
    // Two items on either side of the limit of 8 characters: the value "4242" stands in the log as
    // a player's number and must not count, the other has 11 characters and must.
    for (const char* account : {"oauth_token_access", "short"})
        ASSERT_EQ(
            keychain.add(
                platform::Dictionary{{platform::keychain::kClass, platform::keychain::kClassInternetPassword},
                                     {platform::keychain::kAccount, std::string(account)}},
                platform::Data::fromString(account == std::string("short") ? "4242" : "T0KEN-V4LUE")),
            platform::KeychainStatus::Success);
    EXPECT_EQ(failuresOf("keychain has oauth_token_access", session, run), 0);
    EXPECT_GT(failuresOf("keychain has oauth_token_access_secret", session, run), 0);
    EXPECT_EQ(failuresOf("keychain not-in-log", session, run), 0) << "a short value may show";
    // A copy of the run with one more log line. The keychain is found through the folder, which
    // the copy shares, so only the log differs.
    auto telling = run;
    telling.log += "signed with T0KEN-V4LUE\n";
    EXPECT_GT(failuresOf("keychain not-in-log", session, telling), 0);
    auto noKeychain = run;
    noKeychain.folder = session.file("elsewhere");
    EXPECT_GT(failuresOf("keychain has oauth_token_access", session, noKeychain), 0);

    // A snapshot of the whole screen of a phone at scale 1, and the same run as if at scale 2.
    platform::RGBAFrame shot;
    shot.width = 320;
    shot.height = 480;
    // Four bytes for each pixel, 320 * 480 * 4 = 614400 in all; the picture has to be well formed
    // for its size to be read back.
    shot.pixels.assign(std::size_t(shot.width) * std::size_t(shot.height) * 4, 0xff);
    ASSERT_TRUE(platform::writePNG(shot, run.file("shot.png")));
    EXPECT_EQ(failuresOf("picture shot.png screen", session, run), 0);
    EXPECT_EQ(failuresOf("picture shot.png 320 480", session, run), 0);
    EXPECT_GT(failuresOf("picture shot.png 320 481", session, run), 0);
    EXPECT_GT(failuresOf("picture gone.png screen", session, run), 0);
    // The file stays the same and only the run's scale changes. "screen" now asks for 640 by 960,
    // so the same picture no longer fits.
    auto sharper = run;
    sharper.scale = 2;
    EXPECT_GT(failuresOf("picture shot.png screen", session, sharper), 0);
    auto tablet = run;
    tablet.device = "tablet";
    EXPECT_GT(failuresOf("picture shot.png screen", session, tablet), 0);
}

TEST(HostPathFile, ARunLikeAnEarlierOneTakesItsDeviceOptionsScriptAndChecks)
{
    std::string error;
    const auto path = bdtest::parseHostPath("run first\n"
                                            "script\n"
                                            "end\n"
                                            "run phone\n"
                                            "restart-emulator --reset\n"
                                            "host-options --location 1,2\n"
                                            "script\n"
                                            "dump shown.json\n"
                                            "end\n"
                                            "picture shown.png screen\n"
                                            "run tablet like phone\n"
                                            "device tablet 2\n"
                                            "log has tablet\n"
                                            "run phone-again like phone\n",
                                            error);
    ASSERT_TRUE(path) << error;
    ASSERT_EQ(path->runs.size(), 4u);
    // The first run is left out, so r[0] is "phone". It is there because the emulator may restart
    // only before a later run, and this test needs a run with a restart to be copied.
    const auto r = std::vector<bdtest::HostPath::Run>(path->runs.begin() + 1, path->runs.end());
    EXPECT_TRUE(r[0].restartEmulator);
    EXPECT_FALSE(r[1].restartEmulator) << "the emulator restarts before the run that says so alone";
    EXPECT_EQ(r[1].name, "tablet");
    EXPECT_EQ(r[1].again, "");
    EXPECT_EQ(r[1].line, 11);
    EXPECT_EQ(r[1].device, "tablet");
    EXPECT_EQ(r[1].scale, 2);
    EXPECT_EQ(r[1].hostOptions, "--location 1,2");
    EXPECT_EQ(r[1].script, "dump shown.json\n");
    ASSERT_EQ(r[1].checks.size(), 2u);
    // The two zeros are copied as they are, so the check asks for the size of the tablet's own
    // screen at scale 2, which is 1536 by 2048, and not for the phone's.
    EXPECT_TRUE(r[1].checks[0].subject == bdtest::HostPath::Check::Subject::Picture &&
                r[1].checks[0].number == 0 && r[1].checks[0].height == 0);
    EXPECT_EQ(r[1].checks[1].text, "tablet");
    // The later run has a copy of the checks: what is added to the tablet's list must not show up
    // in the phone's.
    EXPECT_EQ(r[0].checks.size(), 1u) << "the checks that follow are the later run's alone";
    EXPECT_EQ(r[2].device, "phone");
    // This run names "phone", not the run just before it, so the tablet's device and its
    // additional check do not come along.
    EXPECT_EQ(r[2].checks.size(), 1u);
}

TEST(HostPathFile, ARunsKitSettingsAreItsOwn)
{
    std::string error;
    const auto path = bdtest::parseHostPath("run a\n"
                                            "kit-setting server-url https://127.0.0.1:{port}\n"
                                            "kit-setting extra-ca-file\n"
                                            "script\n"
                                            "end\n"
                                            "run b like a\n"
                                            "kit-setting product-secret no\n",
                                            error);
    ASSERT_TRUE(path) << error;
    using Setting = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(path->runs.at(0).kitSettings, (std::vector<Setting>{{"server-url", "https://127.0.0.1:{port}"},
                                                                  {"extra-ca-file", std::nullopt}}));
    EXPECT_EQ(path->runs.at(1).kitSettings, (std::vector<Setting>{{"product-secret", "no"}}))
        << "a run like another has kit settings of its own";
}

// The first starts' error marks (the check that their logs show no error line) catch each line
// that earlier starts logged, and none of a start's own lines.
TEST(HostPathFile, TheFirstStartsErrorMarksCatchTheLinesSeenOnEarlierStarts)
{
    std::string error;
    // Reads the path file itself, not a copy of its marks, so a change of the marks there is
    // tested here. The file has to keep its name and a lacks-any-case check in each of its runs.
    const auto path = bdtest::parseHostPath(
        bdtest::readTextFile(pathsFolder() + "/first-and-second-start-log-no-error.path"), error);
    ASSERT_TRUE(path) << error;
    using T = bdtest::HostPath::Check::Test;
    for (const auto& r : path->runs)
    {
        SCOPED_TRACE(r.name);
        const auto marks =
            std::find_if(r.checks.begin(), r.checks.end(),
                         [](const bdtest::HostPath::Check& c) { return c.test == T::LacksAnyCase; });
        ASSERT_NE(marks, r.checks.end());
        // The marks are put back into a statement as the path has it, so that failuresOf reads and
        // splits them as in the real run.
        const std::string line = "log lacks-any-case " + marks->text;
        bdtest::HostSession session;
        bdtest::HostSession::Run run;
        // Each line stands alone in a log of its own, so a mark that catches one of them cannot
        // hide that another one goes through.
        for (const char* seen : {"OAuthAPI: the keychain did not store the item \"oauth_consumer_key\"",
                                 "SQL error: no such table: unlocked_achievements",
                                 "SQL error: UNIQUE constraint failed: table_versions.name",
                                 "VadoZidor: log-in failed: the server 127.0.0.1:9 cannot be reached",
                                 "Traceback (most recent call last):"})
        {
            run.log = std::string("brinedash: starting\n") + seen + "\n";
            EXPECT_GT(failuresOf(line, session, run), 0) << seen;
        }
        // The other side: ordinary lines of a good start, one of which speaks of being logged in.
        // A mark that is too wide, such as a plain "logged in", would fail here.
        run.log = "brinedash: starting\n"
                  "Using VadoZidor version 3072011 (2.9.1). https://127.0.0.1:8800/\n"
                  "brinedash: the kit logged in player 4242\n"
                  "brinedash: ui script finished\n";
        EXPECT_EQ(failuresOf(line, session, run), 0);
    }
}

// A message is "line N: ", the rule that was broken and then the statement itself. Only a path
// with no script at all has no line to point to.
TEST(HostPathFile, AMistakeIsToldWithItsLine)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    // Most mistakes are told at their own line. Something left out is told where it should have
    // begun: a script without "end" at its "script" line, and a run without a script at its "run"
    // line, even if the reader notices it only at the next run or at the end of the text.
    const Case cases[] = {
        {"", "the path has no script"},
        {"script\ntap \"OK\"\n", "line 1: the script has no \"end\""},
        {"script\nend\nscript\nend\n", "line 3: a second script: script"},
        {"script\nend\nwait 1\n", "line 3: no such statement: wait 1"},
        {"device watch 1\nscript\nend\n",
         "line 1: a device is phone or tablet, then the scale 1 or 2: device watch 1"},
        {"device phone 3\nscript\nend\n",
         "line 1: a device is phone or tablet, then the scale 1 or 2: device phone 3"},
        {"reply only-a-name\nscript\nend\n", "line 1: a reply needs a name and its text: reply only-a-name"},
        {"script\nend\nlog shows x\n", "line 3: no such check \"shows\": log shows x"},
        {"script\nend\nlog has\n", "line 3: the check needs its text: log has"},
        {"script\nend\nlog count x y\n", "line 3: a count needs its number: log count x y"},
        {"script\nend\nfile a.json count 2\n",
         "line 3: a count needs the text it counts: file a.json count 2"},
        {"script\nend\nrequests / count 2 x\n",
         "line 3: the count of requests counts lines, not a text: requests / count 2 x"},
        {"script\nend\nrequests / some x\n", "line 3: \"some\" takes no text: requests / some x"},
        {"script\nend\npicture a.png 320\n",
         "line 3: a picture's check is its width and height, or \"screen\": picture a.png 320"},
        {"run a\nscript\nend\nrun b again a\nscript\nend\nrun c like b\n",
         "line 7: a run like another is like a run on a device of its own: run c like b"},
        {"run a\nscript\nend\nrun b like c\n", "line 4: no earlier run named c: run b like c"},
        {"run a\nscript\nend\nrun b like a\nscript\nend\n", "line 5: a second script: script"},
        {"script\nend\nfile a.json\n", "line 3: a check needs what it looks at and how: file a.json"},
        {"script\nend\nrun b\nscript\nend\n",
         "line 3: a path of several runs starts each with a \"run\" line: run b"},
        {"run a\nscript\nend\nrun a\nscript\nend\n", "line 4: a second run named a: run a"},
        {"run a\nscript\nend\nrun b again c\nscript\nend\n", "line 4: no earlier run named c: run b again c"},
        {"run a again a\nscript\nend\n", "line 1: no earlier run named a: run a again a"},
        {"run\nscript\nend\n",
         "line 1: a run is \"run NAME\", \"run NAME again EARLIER\" or \"run NAME like EARLIER\": run"},
        {"run a b\nscript\nend\n",
         "line 1: a run is \"run NAME\", \"run NAME again EARLIER\" or \"run NAME like EARLIER\": run a b"},
        {"run a\nrun b\nscript\nend\n", "line 1: the run has no script"},
        {"run a\nscript\nend\nrun b\n", "line 4: the run has no script"},
        {"run a\nscript\nend\nreply x.xml y\n",
         "line 4: the path's own statements come before its first run: reply x.xml y"},
        {"run a\nrestart-emulator\nscript\nend\n",
         "line 2: the emulator restarts before a later run only: restart-emulator"},
        {"restart-emulator\nscript\nend\n",
         "line 1: the emulator restarts before a later run only: restart-emulator"},
        {"run a\nscript\nend\nrun b again a\nrestart-emulator\nrestart-emulator\nscript\nend\n",
         "line 6: a second restart of the emulator: restart-emulator"},
        {"run a\nscript\nend\nrun b again a\ndevice tablet 1\nscript\nend\n",
         "line 5: a run again is on its earlier run's device: device tablet 1"},
        {"script\nend\nkeychain lacks x\n",
         "line 3: a keychain's check is \"has ACCOUNT\" or \"not-in-log\": keychain lacks x"},
        {"script\nend\nkeychain has\n",
         "line 3: a keychain's check is \"has ACCOUNT\" or \"not-in-log\": keychain has"},
        {"script\nend\nview a.json Switch at 1 2 3\n",
         "line 3: a view's check is a dump, which views, an edge or member and its values: view a.json "
         "Switch at 1 2 "
         "3"},
        {"script\nend\nview a.json Switch within 1 2 3 >4\n",
         "line 3: a view's check is a dump, which views, an edge or member and its values: view a.json "
         "Switch within 1 "
         "2 3 >4"},
        {"script\nend\nview a.json Switch inside 3\n",
         "line 3: a view's check is a dump, which views, an edge or member and its values: view a.json "
         "Switch inside "
         "3"},
        {"script\nend\nview a.json Switch/ x 1\n", "line 3: a view's check is a dump, which views, an edge "
                                                   "or member and its values: view a.json Switch/ x 1"},
        {"script\nend\nview a.json \"\" x 1\n", "line 3: a view's check is a dump, which views, an edge or "
                                                "member and its values: view a.json \"\" x 1"},
        {"script\nend\nview a.json Switch width =4\n",
         "line 3: a view's check is a dump, which views, an edge or member and its values: view a.json "
         "Switch width "
         "=4"},
        {"script\nend\nkeep shown.png\n",
         "line 3: a file kept is its name and the name of its copy: keep shown.png"},
        {"script\nend\nkeep shown.png ../shown.png\n",
         "line 3: a file kept is its name and the name of its copy: keep shown.png ../shown.png"},
        {"kit-setting\nscript\nend\n", "line 1: a kit setting needs its key: kit-setting"},
        {"script\nend\nlog is x\n", "line 3: \"is\" is a check of a file: log is x"},
        {"script\nend\nlog entry a b\n", "line 3: \"entry\" is a check of a file: log entry a b"},
        {"script\nend\nfile a entry k\n", "line 3: an entry needs its key and its text: file a entry k"},
        {"script\nend\nlog mode 0600\n", "line 3: \"mode\" is a check of a file: log mode 0600"},
        {"script\nend\nfile a mode 0900\n", "line 3: a mode is its octal digits: file a mode 0900"},
        {"script\nend\nfile a mode 6\n", "line 3: a mode is its octal digits: file a mode 6"},
        {"script\nend\nlog in-order one\n",
         "line 3: an order needs two texts or more, each after \" >> \": log in-order one"},
        {"script\nend\nrequests / having x\n", "line 3: a count needs its number: requests / having x"},
        {"script\nend\nrequests / having 2\n",
         "line 3: a count needs the text it counts: requests / having 2"},
        {"script\nend\nrequests / lacks-any-case x\n",
         "line 3: no such check \"lacks-any-case\": requests / lacks-any-case x"},
        {"script\nend\nview a.json Switch\n", "line 3: a view's check is a dump, which views, an edge or "
                                              "member and its values: view a.json Switch"},
        {"script\nend\nview a.json Switch frame 3\n",
         "line 3: a view's check is a dump, which views, an edge or member and its values: view a.json "
         "Switch frame 3"},
        {"script\nend\nview a.json Switch x\n", "line 3: a view's check is a dump, which views, an edge or "
                                                "member and its values: view a.json Switch x"},
        {"script\nend\nview a.json Switch x 3px\n", "line 3: a view's check is a dump, which views, an edge "
                                                    "or member and its values: view a.json Switch x 3px"},
        {"script\nend\nview a.json \"Send x 3\n", "line 3: a view's check is a dump, which views, an edge or "
                                                  "member and its values: view a.json \"Send x 3"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(bdtest::parseHostPath(c.text, error)) << c.text;
        // The whole message is compared, wording and line number alike, so a change of wording in
        // the parser needs the same change in these cases.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
