#pragma once
// The page audit's checks: small functions over one page as the host left it (the UI driver's
// dump, the snapshot taken with it, the host's log lines while the page was open), each giving
// the findings of one rule (contrast, nothing cut that has room, inside the frame,
// pictures, finished, a quiet log). The tour that opens the pages is HostPageAuditTest.cpp; the
// checks' own tests, on small hand-made dumps and pictures, are PageAuditTest.cpp.

#include "platform/foundation/Value.h"
#include "platform/gl/Frame.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bdaudit
{

struct Box
{
    double x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] double right() const { return x + w; }
    [[nodiscard]] double bottom() const { return y + h; }
    [[nodiscard]] bool empty() const { return w <= 0 || h <= 0; }
    [[nodiscard]] Box intersect(const Box& o) const;
    // Inside o, give or take a point (frames are rounded to 0.01 and text measures in fractions).
    [[nodiscard]] bool inside(const Box& o, double slack = 1) const;
};
std::string describe(const Box& b);

// One view of the dump as the checks see it.
struct View
{
    const platform::Value* json = nullptr;
    std::string cls;
    std::string text;
    Box frame;            // window points
    Box shown;            // the part of the frame its clipping ancestors and the window leave showing
    double alpha = 1;     // with its ancestors'
    bool visible = false; // not hidden, not transparent, something of it shows
    int parent = -1;      // index in Page::views
    int row = -1;         // the nearest ancestor that is a list row (a cell), or -1
    std::vector<int> children;
    // A short name for findings: the class and the text when it has one.
    [[nodiscard]] std::string name() const;
    [[nodiscard]] bool isCell() const;
    [[nodiscard]] bool isButton() const;
    [[nodiscard]] bool isPicture() const;
    [[nodiscard]] bool isScroller() const;
    [[nodiscard]] bool clips() const;
    [[nodiscard]] bool flag(const char* key) const; // a boolean of the dump ("cut", "spinning", …)
    [[nodiscard]] double number(const char* key, double otherwise = 0) const;
    [[nodiscard]] std::optional<Box> box(const char* key) const;
};

struct Page
{
    std::string name;
    // Shared, so that a copy of the page keeps the views' pointers into it good.
    std::shared_ptr<const platform::Value> dump;
    std::vector<View> views; // in tree order, the window first
    Box window;
    platform::RGBAFrame picture;
    double pixelsPerPoint = 1;
    std::vector<std::string> log; // the host's log lines while the page was open
};

// The page from its dump's text and its snapshot (which may be empty: the checks that need the
// pixels then say so); nothing, with the reason, when the dump cannot be read.
std::optional<Page> readPage(const std::string& name, const std::string& dumpText,
                             platform::RGBAFrame picture, std::string* error = nullptr);

struct Finding
{
    std::string check; // "contrast", "cut", "frame", "pictures", "finished", "log"
    std::string what;
};

// Contrast: every visible label, button title and text field text against the pixels under its
// text (WCAG 2: 4.5:1, 3:1 for 18 points or bold 14). Text that lies wholly under a layer the window
// shows over it while a modal is up (an alert or sheet and its dimming, a dialog, the keyboard) is
// left out: it is not for reading then.
std::vector<Finding> checkContrast(const Page& page);
// Nothing cut that has room: a cut button title, navigation title, alert text or label, except a
// list row's one-line text that has no room left in its row to grow into.
std::vector<Finding> checkCut(const Page& page);
// Inside the frame: every visible view inside the window and inside its parent (a scrolling
// parent shows a part of its content, by design); no two sibling cells or buttons overlap.
std::vector<Finding> checkFrames(const Page& page);
// Pictures: every visible picture view shows a picture; every picture the page asked for by name
// (newly: names the previous page asked for already are left to it) is there at 1x and @2x.
std::vector<Finding> checkPictures(const Page& page, const std::vector<std::string>& askedBefore,
                                   const std::function<bool(const std::string& file)>& bundleHas);
// Finished: no visible loading indicator still turning; a page whose log tells of a failed
// request shows an alert or an error page.
std::vector<Finding> checkFinished(const Page& page);
// A quiet log: no line of the kinds that show a fault.
std::vector<Finding> checkLog(const Page& page);

// The names of the pictures the dump says were asked for so far.
std::vector<std::string> askedPictures(const Page& page);

// All of them.
std::vector<Finding> auditPage(const Page& page, const std::vector<std::string>& askedBefore,
                               const std::function<bool(const std::string& file)>& bundleHas);

} // namespace bdaudit
