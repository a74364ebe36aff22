/*
 * Turns a JSON dump of a page's view tree and its snapshot into a flat list of views, then runs
 * rule checks over that list and gathers their findings as text. readPage parses the dump and walk
 * fills Page::views parents first, so a view's index is greater than its parent's and a later
 * layer has a higher index than the one it covers. The checks read the finished Page and share no
 * other state, so each can run alone. readPage leaves Page::log empty: the caller must fill it
 * before checkFinished and checkLog can find anything in it.
 */
#include "tests/game/PageAudit.h"

#include "kit/kernel/VZJsonCoder.h"
#include "tests/support/Contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace bdaudit
{

using platform::Value;

// The overlap of the two boxes, with negative sizes clamped to zero. [0,0,50,50] and [30,10,40,20]
// give left 30, top 10, right 50, bottom 30, so [30,10,20,20]. Boxes that miss each other on one
// axis may keep a positive size on the other, which is why empty() tests for either side being
// zero.
Box Box::intersect(const Box& o) const
{
    const double l = std::max(x, o.x), t = std::max(y, o.y);
    const double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.0, r - l), std::max(0.0, b - t)};
}

// The slack widens o on all four sides. With a slack of 1, a right edge at 101 still counts as
// inside a box that ends at 100, and one at 101.5 does not.
bool Box::inside(const Box& o, double slack) const
{
    return x >= o.x - slack && y >= o.y - slack && right() <= o.right() + slack &&
           bottom() <= o.bottom() + slack;
}

std::string describe(const Box& b)
{
    char text[128];
    std::snprintf(text, sizeof text, "[%g, %g, %g, %g]", b.x, b.y, b.w, b.h);
    return text;
}

namespace
{

// Null for a value that is no dictionary, so callers can chain lookups without testing the type
// first. The pointer leads into v and is good only as long as v lives.
const Value* member(const Value& v, const char* key)
{
    return v.isDictionary() ? v.dictionary().find(key) : nullptr;
}

// Takes a null pointer so that the result of member can be passed straight in. Anything but an
// array of exactly four entries gives nothing, and the caller chooses the fallback.
std::optional<Box> boxOf(const Value* v)
{
    if (!v || !v->isArray() || v->array().size() != 4)
        return std::nullopt;
    const auto& a = v->array();
    return Box{a[0].doubleValue(), a[1].doubleValue(), a[2].doubleValue(), a[3].doubleValue()};
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps findings to one readable line: 40 characters pass unchanged, while 41 become the first 37
// and three dots, which is 40 again.
std::string shortText(const std::string& text)
{
    return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

std::string ratio(double r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f:1", r);
    return text;
}

std::string colour(const bdtest::RGB& c)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", int(std::lround(c.r)), int(std::lround(c.g)),
                  int(std::lround(c.b)));
    return text;
}

// Adds one view and then its subtree, depth first. The clip, alpha, visibility and row come down
// from the parent as arguments, so a view's final values are known when it is stored. Alpha
// multiplies on the way: a view at 0.5 inside another at 0.5 is stored with 0.25. The json
// pointers lead into the value being walked, which must therefore stay where it is.
void walk(Page& page, const Value& json, int parent, Box clip, double alpha, bool parentVisible, int row)
{
    View v;
    v.json = &json;
    v.cls = json["class"].stringValue();
    if (const Value* t = member(json, "text"))
        v.text = t->stringValue();
    v.frame = boxOf(member(json, "frame")).value_or(Box{});
    v.alpha = alpha * (member(json, "alpha") ? json["alpha"].doubleValue() : 1.0);
    // The clip has not yet been narrowed by this view's own frame; that happens below and concerns
    // its subviews only.
    v.shown = v.frame.intersect(clip);
    const bool hidden = member(json, "hidden") && json["hidden"].boolValue();
    v.visible = parentVisible && !hidden && v.alpha >= 0.01 && !v.shown.empty();
    v.parent = parent;
    v.row = row;
    // Links between views are indices because page.views grows during the recursion, and growth
    // may move its elements. The local v is a copy, so it can still be used after the push.
    const int index = int(page.views.size());
    page.views.push_back(v);
    if (parent >= 0)
        page.views[std::size_t(parent)].children.push_back(index);
    const Box inner = v.clips() ? clip.intersect(v.frame) : clip;
    // A cell starts a new row for its subviews but keeps the outer row for itself, so a view's row
    // is the nearest cell above it and not the view itself.
    const int rowOfChildren = v.isCell() ? index : row;
    // Hidden and transparent views hide their subviews; a zero-sized view does not.
    const bool childrenMayShow = parentVisible && !hidden && v.alpha >= 0.01;
    if (const Value* subs = member(json, "subviews"); subs && subs->isArray())
        for (const Value& s : subs->array())
            walk(page, s, index, inner, v.alpha, childrenMayShow, rowOfChildren);
}

// Climbs the parent links and starts above the view, so a view is not its own ancestor. The climb
// ends because the window's parent is -1.
bool isAncestor(const Page& page, int ancestor, int view)
{
    for (int at = page.views[std::size_t(view)].parent; at >= 0; at = page.views[std::size_t(at)].parent)
        if (at == ancestor)
            return true;
    return false;
}

// The loading screen over a page while its data comes is judged as a whole (checkFinished says it
// still shows, which comes and goes with the machine's load): its own parts are not the page's.
bool insideLoadingScreen(const Page& page, int view)
{
    for (int at = page.views[std::size_t(view)].parent; at >= 0; at = page.views[std::size_t(at)].parent)
        if (page.views[std::size_t(at)].cls == "VZLoadingView")
            return true;
    return false;
}

// Stops before index 0: the window's own clipping does not count, or a window marked as clipping
// would excuse every view that leaves it.
bool clippedByAncestor(const Page& page, int view)
{
    for (int at = page.views[std::size_t(view)].parent; at > 0; at = page.views[std::size_t(at)].parent)
        if (page.views[std::size_t(at)].clips())
            return true;
    return false;
}

// The fourth entry is the alpha and defaults to 1 for a colour of three. The alpha is written only
// when a colour is returned, so the caller should give its variable a value beforehand.
std::optional<bdtest::RGB> rgbOf(const Value* v, double* alpha)
{
    if (!v || !v->isArray() || v->array().size() < 3)
        return std::nullopt;
    const auto& a = v->array();
    if (alpha)
        *alpha = a.size() > 3 ? a[3].doubleValue() : 1.0;
    return bdtest::RGB{a[0].doubleValue(), a[1].doubleValue(), a[2].doubleValue()};
}

} // namespace

std::string View::name() const
{
    return text.empty() ? cls : cls + " \"" + shortText(text) + "\"";
}

bool View::isCell() const
{
    // The dump marks every list row; a hand-made dump may name its rows by class alone.
    return flag("cell") || endsWith(cls, "Cell");
}

bool View::isButton() const
{
    return endsWith(cls, "Button");
}

bool View::isPicture() const
{
    return cls == "ImageView" || cls == "VZImageView";
}

bool View::isScroller() const
{
    return cls == "ScrollView" || cls == "TableView" || cls == "VZTableView" || cls == "TextView" ||
           cls == "MapView";
}

bool View::clips() const
{
    return flag("clips");
}

bool View::flag(const char* key) const
{
    const Value* v = json ? member(*json, key) : nullptr;
    return v && v->boolValue();
}

// Falls back both when the key is missing and when its value is not a number. Callers rely on this
// for "lines", which counts as 1 when the dump leaves it out.
double View::number(const char* key, double otherwise) const
{
    const Value* v = json ? member(*json, key) : nullptr;
    return v && v->isNumber() ? v->doubleValue() : otherwise;
}

std::optional<Box> View::box(const char* key) const
{
    return json ? boxOf(member(*json, key)) : std::nullopt;
}

std::optional<Page> readPage(const std::string& name, const std::string& dumpText,
                             platform::RGBAFrame picture, std::string* error)
{
    std::string why;
    std::optional<Value> dump = VZJsonCoder::decodeJsonValue(dumpText, &why);
    // Two refusals share this branch: text that does not parse, reported with the decoder's
    // reason, and JSON that parses but holds no window. The error string is written only here, so
    // it keeps its old content on success.
    if (!dump || !dump->isDictionary() || !member(*dump, "window"))
    {
        if (error)
            *error = dump ? std::string("the dump has no window") : "the dump cannot be read: " + why;
        return std::nullopt;
    }
    Page page;
    page.name = name;
    // The dump moves into its shared home before the walk, since the views keep pointers into it.
    // Walking the local value first would leave them pointing at a value that ends with this
    // function.
    page.dump = std::make_shared<const Value>(std::move(*dump));
    page.picture = std::move(picture);
    const Value& window = (*page.dump)["window"];
    page.window = boxOf(member(window, "frame")).value_or(Box{});
    // A snapshot 200 pixels wide over a window of 100 points gives 2 pixels per point. Without a
    // picture, or with a window of no width, the scale stays at 1 and nothing is divided by zero.
    if (!page.picture.empty() && page.window.w > 0)
        page.pixelsPerPoint = double(page.picture.width) / page.window.w;
    walk(page, window, -1, page.window, 1.0, true, -1);
    return page;
}

namespace
{
// The window's own subview that holds view i (its layer: the page, a dialog, an alert, the keyboard).
int layerOf(const Page& page, int i)
{
    // Climbs until the parent is the window at index 0. For the window itself the loop does not
    // run and the answer is 0.
    int at = i;
    while (at > 0 && page.views[std::size_t(at)].parent > 0)
        at = page.views[std::size_t(at)].parent;
    return at;
}

bool isModal(const View& v)
{
    return v.cls == "AlertView" || v.cls == "ActionSheet" || v.cls == "KeyboardView" ||
           endsWith(v.cls, "Dialog");
}

// Whether the area of view i lies wholly under a layer the window shows over it while a modal is up
// (an alert or a sheet with the dimming behind it, a dialog, the keyboard), or partly under a dialog:
// such text is not for reading until the modal goes, and its pixels are (partly) the modal's.
bool underAModal(const Page& page, int i, const Box& area)
{
    if (page.views.empty())
        return false;
    // Layers with a higher index lie above the view's own. The first loop asks whether a visible
    // one of them is modal, the second whether any of them covers the area. The two may be
    // different layers: an alert in the middle of the window may miss the text, while the plain
    // dimming view behind the alert covers it all.
    const int own = layerOf(page, i);
    const std::vector<int>& layers = page.views[0].children;
    bool modal = false;
    for (int l : layers)
        modal =
            modal || (l > own && page.views[std::size_t(l)].visible && isModal(page.views[std::size_t(l)]));
    if (!modal)
        return false;
    for (int l : layers)
    {
        const View& layer = page.views[std::size_t(l)];
        if (l <= own || !layer.visible)
            continue;
        // No slack here: text that reaches even slightly past the covering layer is still judged,
        // unless that layer is a dialog, for which any overlap is enough.
        if (area.inside(layer.frame, 0) ||
            (endsWith(layer.cls, "Dialog") && !area.intersect(layer.frame).empty()))
            return true;
    }
    return false;
}
} // namespace

std::vector<Finding> checkContrast(const Page& page)
{
    std::vector<Finding> found;
    if (page.picture.empty())
        return {{"contrast", "no snapshot to read the colours from"}};
    for (std::size_t i = 0; i < page.views.size(); ++i)
    {
        const View& v = page.views[i];
        if (!v.visible || v.text.empty())
            continue;
        const std::optional<Box> textFrame = v.box("textFrame");
        double inkAlpha = 1;
        const std::optional<bdtest::RGB> ink = rgbOf(member(*v.json, "textColor"), &inkAlpha);
        if (!textFrame || !ink)
            continue;
        // Only the part that shows has its pixels in the snapshot, so text scrolled half out of a
        // list is judged by its visible half.
        const Box area = textFrame->intersect(v.shown);
        if (area.w < 1 || area.h < 1 || underAModal(page, int(i), area))
            continue;
        const double k = page.pixelsPerPoint;
        // Edges round inwards, so that no pixel partly outside the text's area is read. At 2
        // pixels per point, a left edge at 10.25 becomes 21 (from 20.5) and a right edge at 60.25
        // becomes 120 (from 120.5).
        const bdtest::PixelBox pixels{int(std::ceil(area.x * k)), int(std::ceil(area.y * k)),
                                      int(std::floor(area.right() * k)) - int(std::ceil(area.x * k)),
                                      int(std::floor(area.bottom() * k)) - int(std::ceil(area.y * k))};
        const double alpha = inkAlpha * v.alpha;
        std::optional<bdtest::RGB> behind = bdtest::backgroundBehindText(page.picture, pixels, *ink);
        if (!behind)
            continue;
        bdtest::RGB drawn = *ink;
        if (alpha < 0.99)
        {
            // A see-through text shows as its colour over what is behind it.
            drawn = bdtest::blend(*ink, alpha, *behind);
            // The first reading looked for the full ink, but see-through text is drawn in the
            // blended colour. The background is read again with that colour as the ink, and the
            // blend is then redone over the new background.
            behind = bdtest::backgroundBehindText(page.picture, pixels, drawn);
            drawn = bdtest::blend(*ink, alpha, *behind);
        }
        const double size = v.number("fontSize");
        const bool bold = v.flag("bold");
        const double needed = bdtest::requiredContrast(size, bold);
        const double got = bdtest::contrastRatio(drawn, *behind);
        // The small term keeps a ratio that equals the limit from failing by floating-point
        // rounding. The comparison uses the unrounded ratio, so 4.497 is a finding although it
        // prints as 4.50:1.
        if (got + 1e-9 < needed)
            found.push_back({"contrast", v.name() + " is " + ratio(got) + ", needs " + ratio(needed) + " (" +
                                             colour(drawn) + " on " + colour(*behind) + ", " +
                                             std::to_string(int(size)) + " pt" + (bold ? " bold" : "") +
                                             ")"});
    }
    return found;
}

std::vector<Finding> checkCut(const Page& page)
{
    std::vector<Finding> found;
    for (std::size_t i = 0; i < page.views.size(); ++i)
    {
        const View& v = page.views[i];
        if (!v.visible || !v.flag("cut"))
            continue;
        const double needs = v.number("textWidth");
        if (v.row >= 0 && v.cls == "Label" && v.number("lines", 1) <= 1)
        {
            // A row's one-line text may end in an ellipsis when the row has no room for more: the
            // room ends at the row's edge or at the first view after the text's start beside it.
            const View& row = page.views[std::size_t(v.row)];
            double limit = row.frame.right();
            for (std::size_t j = 0; j < page.views.size(); ++j)
            {
                const View& o = page.views[j];
                // Ancestors hold the text and descendants move with it, so neither is an obstacle.
                // Views of other rows and views with no real width take no room from it either.
                if (j == i || !o.visible || o.row != v.row || isAncestor(page, int(j), int(i)) ||
                    isAncestor(page, int(i), int(j)) || o.frame.w < 1)
                    continue;
                // Beside means sharing more than about a point of height: a view from 20 to 40 is
                // not beside a label from 0 to 20. Only a view that starts at least a point to the
                // right of the label's start can lower the limit.
                const bool beside = o.frame.y < v.frame.bottom() - 1 && o.frame.bottom() > v.frame.y + 1;
                if (beside && o.frame.x >= v.frame.x + 1)
                    limit = std::min(limit, o.frame.x);
            }
            // A label at 10 that needs 70 would end at 80. In a row that ends at 100 that is a
            // finding; with a neighbour at 60 the limit is 60.5 and the ellipsis is accepted.
            if (v.frame.x + needs <= limit + 0.5)
                found.push_back({"cut", v.name() + " is cut to " + std::to_string(int(v.frame.w)) +
                                            " points though its row has room for the " +
                                            std::to_string(int(std::ceil(needs))) + " it needs"});
            continue;
        }
        found.push_back(
            {"cut", v.name() + " is cut (" +
                        (v.number("lines", 1) > 1
                             ? std::to_string(int(v.number("lines"))) + " lines in " + describe(v.frame)
                             : std::to_string(int(std::ceil(needs))) + " points wide in " +
                                   std::to_string(int(v.frame.w))) +
                        ")"});
    }
    return found;
}

std::vector<Finding> checkFrames(const Page& page)
{
    std::vector<Finding> found;
    std::set<int> outside;
    for (std::size_t i = 1; i < page.views.size(); ++i)
    {
        const View& v = page.views[i];
        if (!v.visible || insideLoadingScreen(page, int(i)))
            continue;
        // Inside the window (a clipped view shows only its part inside its clipping parent, which
        // is itself checked).
        if (!clippedByAncestor(page, int(i)) && !v.frame.inside(page.window))
        {
            // Recorded even when it is not reported, so that silence passes down the whole
            // subtree. This needs parents to come before their children in page.views.
            outside.insert(int(i));
            if (!outside.count(v.parent))
                found.push_back({"frame", v.name() + " " + describe(v.frame) + " is outside the window " +
                                              describe(page.window)});
        }
        // Inside its parent, unless the parent scrolls (its content is bigger than it, by design)
        // or is the window.
        if (v.parent > 0)
        {
            const View& p = page.views[std::size_t(v.parent)];
            // A view already known to be outside the window is not reported a second time against
            // its parent.
            if (!p.isScroller() && !v.frame.inside(p.frame) && !outside.count(int(i)))
                found.push_back({"frame", v.name() + " " + describe(v.frame) +
                                              (p.clips() ? " is cut off by " : " sticks out of ") + p.name() +
                                              " " + describe(p.frame)});
        }
    }
    // No two sibling cells or buttons overlap.
    for (const View& p : page.views)
        for (std::size_t a = 0; a < p.children.size(); ++a)
            for (std::size_t b = a + 1; b < p.children.size(); ++b)
            {
                const View& x = page.views[std::size_t(p.children[a])];
                const View& y = page.views[std::size_t(p.children[b])];
                if (!x.visible || !y.visible)
                    continue;
                const bool same = (x.isCell() && y.isCell()) || (x.isButton() && y.isButton());
                const Box both = x.frame.intersect(y.frame);
                // Overlaps of up to a point in either direction are let through, so neighbours
                // with rounded frames may touch.
                if (same && both.w > 1 && both.h > 1)
                    found.push_back({"frame", x.name() + " " + describe(x.frame) + " and " + y.name() + " " +
                                                  describe(y.frame) + " overlap"});
            }
    return found;
}

std::vector<std::string> askedPictures(const Page& page)
{
    std::vector<std::string> names;
    if (const Value* list = member(*page.dump, "pictures"); list && list->isArray())
        for (const Value& p : list->array())
            names.push_back(p["name"].stringValue());
    return names;
}

std::vector<Finding> checkPictures(const Page& page, const std::vector<std::string>& askedBefore,
                                   const std::function<bool(const std::string& file)>& bundleHas)
{
    std::vector<Finding> found;
    for (std::size_t i = 0; i < page.views.size(); ++i)
        if (const View& v = page.views[i]; v.visible && v.isPicture() && v.frame.w >= 1 && v.frame.h >= 1 &&
                                           !member(*v.json, "image") && !insideLoadingScreen(page, int(i)))
            found.push_back(
                {"pictures", v.name() + " " + describe(v.frame) +
                                 (v.parent >= 0 ? " in " + page.views[std::size_t(v.parent)].cls : "") +
                                 " shows no picture"});
    if (const Value* list = member(*page.dump, "pictures"); list && list->isArray())
        for (const Value& p : list->array())
        {
            const std::string name = p["name"].stringValue();
            if (std::find(askedBefore.begin(), askedBefore.end(), name) != askedBefore.end())
                continue;
            const auto dot = name.rfind('.');
            const std::string twin =
                dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
            const bool one = bundleHas(name), two = bundleHas(twin);
            // Absence at both scales is tested first, so a picture that is missing altogether
            // gives one finding and not one for each scale.
            if (!p["found"].boolValue() || (!one && !two))
                found.push_back({"pictures", "the page asks for " + name + ", which is not in the bundle"});
            else if (!one)
                found.push_back({"pictures", name + " is in the bundle at @2x only"});
            else if (!two)
                found.push_back({"pictures", name + " has no @2x in the bundle"});
        }
    return found;
}

namespace
{
// A load of the log that failed: "ui script: request GET URL: 404" or "…: failed: reason". Pictures
// fail quietly (a picture view keeps its default), so only the service's own requests count.
bool failedServiceRequest(const std::string& line, std::string& what)
{
    const std::string mark = "ui script: request ";
    const auto at = line.find(mark);
    if (at == std::string::npos)
        return false;
    // For a line that ends in "news.xml: 404", what becomes the method, address and status, and
    // the last ": " stands before the 404. The colon inside an address is followed by a slash or a
    // port, so it does not match. A failure's reason may hold ": " itself, which is why failures
    // are recognised by ": failed: " instead. The content of what counts only when the function
    // returns true.
    what = line.substr(at + mark.size());
    const auto colon = what.rfind(": ");
    if (colon == std::string::npos)
        return false;
    const bool failed = what.find(": failed: ") != std::string::npos;
    const int status = failed ? 0 : std::atoi(what.c_str() + colon + 2);
    if (!failed && status < 400)
        return false;
    // The text up to the first ": " still begins with the method, which does no harm because only
    // its ending is compared.
    std::string url = what.substr(0, what.find(": "));
    for (const char* picture : {".png", ".jpg", ".jpeg", ".gif"})
        if (endsWith(url, picture))
            return false;
    return true;
}

bool showsAlertOrErrorPage(const Page& page)
{
    if (const Value* alerts = member(*page.dump, "alerts");
        alerts && alerts->isArray() && !alerts->array().empty())
        return true;
    for (const View& v : page.views)
        if (v.visible && (v.cls == "AlertView" || v.text.find("Oops!") != std::string::npos ||
                          v.text.find("try your request again") != std::string::npos ||
                          v.text.find("must be online") != std::string::npos))
            return true;
    return false;
}
} // namespace

std::vector<Finding> checkFinished(const Page& page)
{
    std::vector<Finding> found;
    for (const View& v : page.views)
    {
        if (!v.visible)
            continue;
        // The else gives one finding for a loading screen that is itself marked as spinning.
        if (v.flag("spinning"))
            found.push_back({"finished", "a loading indicator " + describe(v.frame) + " still turns"});
        else if (v.cls == "VZLoadingView")
            found.push_back({"finished", "the loading screen still shows"});
    }
    std::vector<std::string> failed;
    for (const std::string& line : page.log)
        if (std::string what; failedServiceRequest(line, what))
            failed.push_back(what);
    // One alert or error page answers for all failed requests. Without one, each failed request is
    // its own finding.
    if (!failed.empty() && !showsAlertOrErrorPage(page))
        for (const std::string& f : failed)
            found.push_back({"finished", "request " + f + ", and the page shows no alert or error page"});
    return found;
}

std::vector<Finding> checkLog(const Page& page)
{
    static const char* const faults[] = {"received unknown key", "no cell named", "isn't an VZTableViewCell",
                                         "push refused",
                                         // A request to a host that does not exist.
                                         "A server with the specified hostname could not be found"};
    std::vector<Finding> found;
    std::set<std::string> seen;
    // The line goes into the set only after a fault has matched, and insert reports whether it was
    // new. A line that repeats, or that matches two faults, is therefore reported once.
    for (const std::string& line : page.log)
        for (const char* fault : faults)
            if (line.find(fault) != std::string::npos && seen.insert(line).second)
                found.push_back({"log", line});
    return found;
}

std::vector<Finding> auditPage(const Page& page, const std::vector<std::string>& askedBefore,
                               const std::function<bool(const std::string& file)>& bundleHas)
{
    std::vector<Finding> all;
    // A braced list is evaluated from left to right, so the findings come in this order on every
    // run.
    for (auto&& part : {checkContrast(page), checkCut(page), checkFrames(page),
                        checkPictures(page, askedBefore, bundleHas), checkFinished(page), checkLog(page)})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace bdaudit
