/*
 * Drives a window from inside the process: it finds views by a query, sends them touches, text and
 * alert answers, moves the run loop's time on, and writes the view tree as JSON. Queries lay the
 * window out before they search, and an action that succeeds ends in settle(), so the next step
 * works on current frames. A tap goes through the window's own hit test and touch input, so a
 * covered view is reported instead of pressed. The record of asked pictures and the image reader
 * are static and shared by all drivers in the process.
 */
#include "platform/ui/testing/UIDriver.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/input/TouchInput.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <yajl/yajl_gen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace platform::testing
{
namespace
{

bool visibleInWindow(const View* v)
{
    for (; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01f)
            return false;
    return true;
}

// Views front to back: the last painted first.
void frontToBack(View* v, std::vector<View*>& out)
{
    // Subviews are visited in reverse and before their parent. With subviews A and B, the order is
    // B's subtree, A's subtree, then the view itself, so a search that stops at the first match
    // gets the one nearest the front.
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        frontToBack(it->get(), out);
    out.push_back(v);
}

// In painting order (back to front), for class-path indices.
void inTreeOrder(View* v, std::vector<View*>& out)
{
    // The starting view itself is left out, so each step of a class path moves down to a real
    // descendant.
    for (const auto& s : v->subviews())
    {
        out.push_back(s.get());
        inTreeOrder(s.get(), out);
    }
}

// A thin owner of a yajl generator. The calls must come in document order, with a key before each
// value in a map and each begin matched by its end. It cannot be copied, because two owners would
// free the same generator.
class Json
{
public:
    Json() : m_gen(yajl_gen_alloc(nullptr)) {}
    ~Json() { yajl_gen_free(m_gen); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // yajl has no separate call for keys: a string written where a map expects a key becomes one.
    void key(std::string_view k) { str(k); }
    void str(std::string_view s)
    {
        yajl_gen_string(m_gen, reinterpret_cast<const unsigned char*>(s.data()), s.size());
    }
    void num(double v)
    {
        // Two decimals keep tiny float differences out of the dump, so that 99.999 and 100.001
        // both come out as 100.
        double r = std::round(v * 100) / 100;
        if (r == 0)
            r = 0; // no "-0"
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", r);
        // Trim the zeros that rounding left: 12.50 → 12.5, 3.00 → 3.
        std::string s = buf;
        // The loop stops once the point is removed, so zeros of the whole part stay: 100.00 loses
        // two zeros and the point and becomes 100, not 1.
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        {
            bool dot = s.back() == '.';
            s.pop_back();
            if (dot)
                break;
        }
        yajl_gen_number(m_gen, s.data(), s.size());
    }
    void boolean(bool b) { yajl_gen_bool(m_gen, b); }
    void null() { yajl_gen_null(m_gen); }
    void beginMap() { yajl_gen_map_open(m_gen); }
    void endMap() { yajl_gen_map_close(m_gen); }
    void beginArray() { yajl_gen_array_open(m_gen); }
    void endArray() { yajl_gen_array_close(m_gen); }
    std::string text() const
    {
        const unsigned char* buf = nullptr;
        size_t len = 0;
        yajl_gen_get_buf(m_gen, &buf, &len);
        // The buffer belongs to the generator and goes away with it, so the text is copied out.
        return std::string(reinterpret_cast<const char*>(buf), len);
    }

private:
    yajl_gen m_gen;
};

// The pictures asked for by name, in the order first asked, with whether each was found.
struct AskedPictures
{
    std::mutex lock;
    std::vector<std::pair<std::string, bool>> names;
};
AskedPictures& askedPictures()
{
    static AskedPictures asked;
    return asked;
}

// Empty until setImageReader() is called, so callers test it before they call it.
std::function<std::string(const View&)>& imageReader()
{
    static std::function<std::string(const View&)> reader;
    return reader;
}

// How a label's text lays out: the lines it takes at its width and font, and whether some of it
// is cut (more lines than the label allows or holds, or one line too wide even shrunk).
struct LabelFit
{
    int lines = 0;
    bool cut = false;
};

// Measures the text again with the label's own font and wrapping. A label with no font or no text
// gives zero lines, and dumpView() then writes neither "cut" nor "lines" for it.
LabelFit labelFit(const Label& label)
{
    LabelFit fit;
    if (!label.font() || label.text().empty())
        return fit;
    const Font& font = *label.font();
    const Size box = label.bounds().size;
    if (label.numberOfLines() == 1)
    {
        float width = sizeWithFont(label.text(), font).width;
        // Assumes that the width shrinks in proportion to the font size, down to the minimum size
        // but not below 1 point. A 200-point-wide text at size 20 with a minimum of 10 counts as
        // 100 wide, so it fits a 120-point label. The min with 1 keeps a minimum above the font's
        // size from widening the text.
        if (label.adjustsFontSizeToFitWidth() && font.pointSize() > 0)
            width *= std::min(1.f, std::max(label.minimumFontSize(), 1.f) / font.pointSize());
        fit.lines = 1;
        // Half a point of tolerance, so that rounding in the measured size does not report a cut.
        fit.cut = width > box.width + 0.5f;
        return fit;
    }
    // Truncating modes are measured as word wrap, since the question is how much room the whole
    // text would need.
    const LineBreakMode wrap = label.lineBreakMode() == LineBreakMode::CharacterWrap
                                   ? LineBreakMode::CharacterWrap
                                   : LineBreakMode::WordWrap;
    // The height is practically unlimited here, so the result is what the full text needs. A
    // needed height of 54 with a line height of 18 gives 3 lines, which is cut if the label allows
    // 2 or is less than 53.5 points high.
    const Size needed = sizeWithFont(label.text(), font, Size{box.width, 1e6f}, wrap);
    fit.lines = font.lineHeight() > 0 ? int(std::lround(needed.height / font.lineHeight())) : 0;
    fit.cut =
        (label.numberOfLines() > 0 && fit.lines > label.numberOfLines()) || needed.height > box.height + 0.5f;
    return fit;
}

// What the audit reads of a text a view draws: its font's size and weight, the colour it is filled
// with now, the rectangle it takes (in the view's own coordinates), the width it would take on
// one line, and whether some of it is cut.
struct TextLook
{
    bool shown = false;
    float pointSize = 0;
    bool bold = false;
    Ref<Color> colour;
    Rect frame;
    float width = 0;
    bool cut = false;
};

bool isBold(const Font& font)
{
    return font.fontName().find("Bold") != std::string::npos ||
           font.fontName().find("bold") != std::string::npos;
}

// Leaves the cut flag unset, because dumpView() takes it from labelFit() for labels. With no font
// or no text, shown stays false and the other fields carry no meaning.
TextLook labelLook(const Label& label)
{
    TextLook look;
    if (!label.font() || label.text().empty())
        return look;
    const Font& font = *label.font();
    look.shown = true;
    look.pointSize = font.pointSize();
    look.bold = isBold(font);
    // As Label draws it: highlighted in its highlighted colour (white unless set), else its colour
    // (black unless set).
    if (label.isHighlighted())
        look.colour = label.highlightedTextColor() ? label.highlightedTextColor() : Color::whiteColor();
    else
        look.colour = label.textColor() ? label.textColor() : Color::blackColor();
    const Rect b = label.bounds();
    look.width = sizeWithFont(label.text(), font).width;
    const Rect used = label.textRectForBounds(b, label.numberOfLines());
    // One line takes its natural width and several lines take the width of the wrapped block,
    // neither wider than the label. A 60-point text in a 100-point label starts at x 20 when
    // centred and at x 40 when right-aligned.
    float width = std::min(b.size.width, label.numberOfLines() == 1 ? look.width : used.size.width);
    float x = b.origin.x;
    if (label.textAlignment() == TextAlignment::Center)
        x += (b.size.width - width) * 0.5f;
    else if (label.textAlignment() == TextAlignment::Right)
        x += b.size.width - width;
    const float height = std::min(b.size.height, used.size.height);
    // The text block is centred vertically and its offset is rounded to a whole point: 15 points
    // of text in a height of 44 start at 15, from 14.5.
    look.frame = {x, b.origin.y + std::round((b.size.height - height) * 0.5f), width, height};
    return look;
}

TextLook buttonLook(const Button& button)
{
    TextLook look;
    const std::string title = button.currentTitle();
    if (title.empty() || !button.font())
        return look;
    const Font& font = *button.font();
    look.shown = true;
    look.pointSize = font.pointSize();
    look.bold = isBold(font);
    look.colour = button.currentTitleColor() ? button.currentTitleColor() : Color::whiteColor();
    // Where Button::drawRect puts the title: centred with the image in the content insets.
    const Rect b = button.bounds();
    const EdgeInsets ci = button.contentEdgeInsets(), ti = button.titleEdgeInsets();
    const Rect content{b.origin.x + ci.left, b.origin.y + ci.top, b.size.width - ci.left - ci.right,
                       b.size.height - ci.top - ci.bottom};
    look.width = sizeWithFont(title, font).width;
    // The title is measured twice: at full length for look.width, and here as truncated to the
    // content width for the rectangle it takes up. Comparing the full width with the room left
    // beside the image tells whether it is cut.
    const Size t = sizeWithFont(title, font, content.size.width, LineBreakMode::MiddleTruncation);
    const Ref<PlatformImage> image = button.currentImage();
    const Size i = image ? image->size() : Size{};
    // Image and title are centred as one row with the image first. With a content width of 100, a
    // title of 40 and an image of 20, the row starts at 20 and the title at 40.
    float x = content.origin.x + std::floor((content.size.width - t.width - i.width) / 2) + i.width;
    const float y = content.origin.y + std::floor((content.size.height - t.height) / 2);
    // Title insets move the title without changing its size: a left inset pushes it right, and a
    // right inset pushes it left.
    look.frame = {x + ti.left - ti.right, y + ti.top - ti.bottom, t.width, t.height};
    look.cut = look.width > content.size.width - i.width + 0.5f;
    return look;
}

// Red, green and blue are written on a scale of 0 to 255 and alpha stays a fraction, so
// half-transparent red is [255, 0, 0, 0.5].
void dumpColour(Json& j, const Color& c)
{
    j.beginArray();
    j.num(std::round(c.red() * 255));
    j.num(std::round(c.green() * 255));
    j.num(std::round(c.blue() * 255));
    j.num(c.alpha());
    j.endArray();
}

void dumpRect(Json& j, Rect f)
{
    j.beginArray();
    j.num(f.origin.x);
    j.num(f.origin.y);
    j.num(f.size.width);
    j.num(f.size.height);
    j.endArray();
}

// Writes one view and then, inside its "subviews" array, each child by calling itself. Several
// keys appear only when they apply: a reader must take a missing "cut" as unknown, and a missing
// "clips", "cell" or "firstResponder" as false. The generator does not sort, so a new key has to
// be written at its alphabetical place.
void dumpView(Json& j, View& v)
{
    // Keys in sorted order.
    j.beginMap();
    if (!v.accessibilityLabel().empty())
    {
        j.key("accessibilityLabel");
        j.str(v.accessibilityLabel());
    }
    j.key("alpha");
    j.num(v.alpha());
    auto* label = dynamic_cast<Label*>(&v);
    auto* button = dynamic_cast<Button*>(&v);
    const LabelFit fit = label ? labelFit(*label) : LabelFit{};
    const TextLook look = label ? labelLook(*label) : button ? buttonLook(*button) : TextLook{};
    if (look.shown)
    {
        j.key("bold");
        j.boolean(look.bold);
    }
    // A list's row, whatever its class is called.
    if (dynamic_cast<TableViewCell*>(&v))
    {
        j.key("cell");
        j.boolean(true);
    }
    j.key("class");
    j.str(v.className());
    if (v.clipsToBounds())
    {
        j.key("clips");
        j.boolean(true);
    }
    if (label && fit.lines > 0)
    {
        j.key("cut");
        j.boolean(fit.cut);
    }
    else if (button && look.shown)
    {
        j.key("cut");
        j.boolean(look.cut);
    }
    auto* control = dynamic_cast<Control*>(&v);
    if (control)
    {
        j.key("enabled");
        j.boolean(control->isEnabled());
    }
    if (v.isFirstResponder())
    {
        j.key("firstResponder");
        j.boolean(true);
    }
    if (look.shown)
    {
        j.key("fontSize");
        j.num(look.pointSize);
    }
    // Converted to the same coordinates that tap() uses for its hit test, so a point taken from a
    // dumped frame can be passed to tapAt().
    Rect f = v.convertRectToView(v.bounds(), nullptr);
    j.key("frame");
    dumpRect(j, f);
    j.key("hidden");
    j.boolean(v.isHidden());
    if (control)
    {
        j.key("highlighted");
        j.boolean(control->isHighlighted());
    }
    // An ImageView that holds an image reports its own name. The reader is asked about every other
    // view, including an ImageView without an image, and an empty answer leaves the key out.
    if (auto* iv = dynamic_cast<ImageView*>(&v); iv && iv->image())
    {
        j.key("image");
        j.str(iv->imageName());
    }
    else if (imageReader())
    {
        if (std::string picture = imageReader()(v); !picture.empty())
        {
            j.key("image");
            j.str(picture);
        }
    }
    if (label && fit.lines > 0)
    {
        j.key("lines");
        j.num(fit.lines);
    }
    if (auto* sw = dynamic_cast<Switch*>(&v))
    {
        j.key("on");
        j.boolean(sw->isOn());
    }
    // A row that shows no selection when tapped is one the page offers for reading, not for
    // tapping (a list's last row that only tells the count).
    if (auto* cell = dynamic_cast<TableViewCell*>(&v);
        cell && cell->selectionStyle() == TableViewCellSelectionStyle::None)
    {
        j.key("selectable");
        j.boolean(false);
    }
    if (control)
    {
        j.key("selected");
        j.boolean(control->isSelected());
    }
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&v))
    {
        j.key("spinning");
        j.boolean(spinner->isAnimating());
    }
    j.key("subviews");
    j.beginArray();
    for (const auto& s : v.subviews())
        dumpView(j, *s);
    j.endArray();
    j.key("tag");
    j.num(v.tag());
    if (std::string text = v.displayedText(); !text.empty())
    {
        j.key("text");
        j.str(text);
    }
    if (look.shown)
    {
        j.key("textColor");
        dumpColour(j, look.colour ? *look.colour : *Color::blackColor());
        j.key("textFrame");
        dumpRect(j, v.convertRectToView(look.frame, nullptr));
        j.key("textWidth");
        j.num(look.width);
    }
    j.endMap();
}

// Accepts digits with an optional leading minus and nothing else: "-12" gives -12, while "", "-",
// "+5" and "5 " are refused. On refusal the output keeps its old value, which is how a path step
// keeps index 0.
bool parseInt(std::string_view s, int& out)
{
    if (s.empty() || s.size() > 10)
        return false;
    int sign = 1;
    std::size_t i = 0;
    if (s[0] == '-')
    {
        sign = -1;
        i = 1;
    }
    if (i == s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = int(v * sign);
    return true;
}

} // namespace

void UIDriver::notePictureAsked(const std::string& name, bool found)
{
    AskedPictures& asked = askedPictures();
    std::lock_guard<std::mutex> guard(asked.lock);
    for (auto& [known, seen] : asked.names)
        if (known == name)
        {
            // A name has one entry however often it is asked for, and once it has been found a
            // later miss does not undo that.
            seen = seen || found;
            return;
        }
    asked.names.emplace_back(name, found);
}

void UIDriver::forgetAskedPictures()
{
    AskedPictures& asked = askedPictures();
    std::lock_guard<std::mutex> guard(asked.lock);
    asked.names.clear();
}

void UIDriver::setImageReader(std::function<std::string(const View&)> reader)
{
    imageReader() = std::move(reader);
}

std::string UIDriver::describe(const View* v)
{
    // Failure messages pass the hit view straight in, and that may be null when nothing takes the
    // touch. A view with tag 3 and the label Save reads as its class name followed by #3 "Save";
    // tag 0 counts as no tag.
    if (!v)
        return "nothing";
    std::string d = v->className();
    if (v->tag() != 0)
        d += " #" + std::to_string(v->tag());
    if (!v->accessibilityLabel().empty())
        d += " \"" + v->accessibilityLabel() + "\"";
    else if (std::string t = v->displayedText(); !t.empty())
        d += " \"" + t + "\"";
    return d;
}

std::string UIDriver::dumpTree() const
{
    // Layout comes first, because the frames written below are read directly from the views.
    m_window.layoutIfNeeded();
    Json j;
    j.beginMap();
    j.key("alerts");
    j.beginArray();
    for (const auto& alert : AlertBase::shown())
    {
        j.beginMap();
        j.key("buttons");
        j.beginArray();
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            j.str(alert->buttonTitleAtIndex(i));
        j.endArray();
        j.key("message");
        j.str(alert->message());
        j.key("title");
        j.str(alert->title());
        j.endMap();
    }
    j.endArray();
    j.key("keyboard");
    j.boolean(Keyboard::shared().isVisible());
    j.key("named");
    j.beginArray();
    for (const NamedFrame& n : namedFrames())
    {
        j.beginMap();
        j.key("class");
        j.str(n.kind);
        j.key("enabled");
        j.boolean(n.enabled);
        j.key("frame");
        j.beginArray();
        j.num(n.frame.origin.x);
        j.num(n.frame.origin.y);
        j.num(n.frame.size.width);
        j.num(n.frame.size.height);
        j.endArray();
        j.key("name");
        j.str(n.name);
        j.endMap();
    }
    j.endArray();
    j.key("navigation");
    j.beginArray();
    if (auto* nav = dynamic_cast<NavigationController*>(m_window.rootViewController()))
        for (const auto& page : nav->viewControllers())
            j.str(page->navigationItem()->title());
    j.endArray();
    j.key("pictures");
    j.beginArray();
    {
        // The lock is held only while the names are written. dumpView() runs after it is released,
        // because it calls the image reader, and a reader that noted a picture while the lock was
        // held would block on itself: the mutex is not recursive.
        AskedPictures& asked = askedPictures();
        std::lock_guard<std::mutex> guard(asked.lock);
        for (const auto& [name, found] : asked.names)
        {
            j.beginMap();
            j.key("found");
            j.boolean(found);
            j.key("name");
            j.str(name);
            j.endMap();
        }
    }
    j.endArray();
    Application& app = Application::sharedApplication();
    j.key("statusBar");
    j.beginMap();
    j.key("hidden");
    j.boolean(app.isStatusBarHidden());
    j.key("orientation");
    j.num(app.statusBarOrientation());
    j.endMap();
    j.key("window");
    dumpView(j, m_window);
    j.endMap();
    return j.text();
}

bool UIDriver::writeDump(const std::string& path, std::string* error) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dumpTree() << '\n';
    if (!out)
    {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool UIDriver::snapshot(const std::string& path, std::string* error) const
{
    // Marks the picture as stale first, so that the screenshot shows the views as they are now.
    m_window.setNeedsCompose();
    return m_window.writeScreenshot(path, error);
}

// Tries the forms of a query in a fixed order: "#" and a number is a tag, anything with "/" or "["
// is a class path, and the rest is compared with accessibility labels and then with displayed
// texts. A tag or a path that matches nothing ends the search. A label match wins over a text
// match even when the text is nearer the front. Only visible views are returned.
View* UIDriver::find(std::string_view query) const
{
    m_window.layoutIfNeeded();
    std::vector<View*> order;
    frontToBack(&m_window, order);
    int tag = 0;
    if (query.size() > 1 && query[0] == '#' && parseInt(query.substr(1), tag))
    {
        for (View* v : order)
            if (v->tag() == tag && visibleInWindow(v))
                return v;
        return nullptr;
    }
    if (query.find('/') != std::string_view::npos || query.find('[') != std::string_view::npos)
    {
        // A class path: each step a class name with an optional index among its matches, each
        // searched among the descendants of the previous step's match.
        View* scope = &m_window;
        std::string_view rest = query;
        // Takes one step per round. For "A[2]/B", the first round finds the third visible A under
        // the window, and the second finds the first visible B below that A. The index is
        // zero-based and counts visible matches in painting order, so hiding a view shifts the
        // indices after it.
        while (!rest.empty())
        {
            std::size_t slash = rest.find('/');
            std::string_view step = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            int index = 0;
            std::string_view name = step;
            if (std::size_t open = step.find('['); open != std::string_view::npos)
            {
                if (step.back() != ']' || !parseInt(step.substr(open + 1, step.size() - open - 2), index) ||
                    index < 0)
                    return nullptr;
                name = step.substr(0, open);
            }
            std::vector<View*> all;
            inTreeOrder(scope, all);
            std::vector<View*> matches;
            for (View* v : all)
                if (name == v->className() && visibleInWindow(v))
                    matches.push_back(v);
            if (std::size_t(index) >= matches.size())
                return nullptr;
            scope = matches[std::size_t(index)];
        }
        return scope == &m_window ? nullptr : scope;
    }
    for (View* v : order)
        if (v->accessibilityLabel() == query && visibleInWindow(v))
            return v;
    for (View* v : order)
        if (v->displayedText() == query && visibleInWindow(v))
            return v;
    return nullptr;
}

bool UIDriver::spinning() const
{
    std::vector<View*> all;
    inTreeOrder(&m_window, all);
    return std::any_of(all.begin(), all.end(),
                       [](View* v)
                       {
                           auto* spinner = dynamic_cast<ActivityIndicatorView*>(v);
                           // A spinner that still animates under a hidden parent does not count,
                           // since nobody could see it.
                           return spinner && spinner->isAnimating() && visibleInWindow(v);
                       });
}

std::vector<NamedFrame> UIDriver::namedFrames() const
{
    return m_named ? m_named() : std::vector<NamedFrame>{};
}

bool UIDriver::shows(std::string_view query) const
{
    // Tells only that something matches. A view covered by another still counts as shown, although
    // tap() would refuse it.
    if (find(query))
        return true;
    const std::vector<NamedFrame> named = namedFrames();
    return std::any_of(named.begin(), named.end(), [&](const NamedFrame& n) { return n.name == query; });
}

DriverResult UIDriver::tap(std::string_view query)
{
    View* v = find(query);
    if (!v)
    {
        // Views come first, and named frames are tried only when no view matches. The first frame
        // with the name decides the result.
        for (const NamedFrame& n : namedFrames())
        {
            if (n.name != query)
                continue;
            Point p{n.frame.midX(), n.frame.midY()};
            View* hit = m_window.hitTest(p, nullptr);
            // The touch must land on the owner or on something inside it. A frame without an owner
            // skips this check and is tapped at its centre whatever lies there.
            if (n.owner && (!hit || !(hit == n.owner || hit->isDescendantOfView(n.owner))))
                return DriverResult::failure("tap \"" + std::string(query) + "\": the " + n.kind +
                                             " is under " + describe(hit) + ", which takes the touch");
            return tapAt(p);
        }
        return DriverResult::failure("tap \"" + std::string(query) + "\": no visible view matches");
    }
    // Only the centre is tested, so a view covered at its edges can still be tapped, while one
    // covered just at its centre is refused.
    Rect b = v->bounds();
    Point p = v->convertPointToView({b.midX(), b.midY()}, nullptr);
    View* hit = m_window.hitTest(p, nullptr);
    // A view that takes no touches itself (a label's text, an image) is tapped through to the
    // view that holds it, as a finger on it would be.
    const bool through = hit && !v->isUserInteractionEnabled() && v->isDescendantOfView(hit);
    // A hit on a descendant is accepted too, because a child may take the touch inside the view
    // that was asked for.
    if (!hit || !(hit == v || hit->isDescendantOfView(v) || through))
        return DriverResult::failure("tap \"" + std::string(query) + "\": " + describe(v) + " is under " +
                                     describe(hit) + ", which takes the touch");
    return tapAt(p);
}

DriverResult UIDriver::tapAt(Point p)
{
    const Rect b = m_window.bounds();
    // The right and bottom edges lie outside: in a window 320 wide, x 319.5 is accepted and 320 is
    // not. Because the test is written as a negated "inside", a NaN coordinate is refused as well.
    if (!(p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
          p.y < b.origin.y + b.size.height))
    {
        auto n = [](float v)
        {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", double(v));
            return std::string(buf);
        };
        return DriverResult::failure("tap " + n(p.x) + "," + n(p.y) + ": the point is outside the window (" +
                                     n(b.size.width) + "x" + n(b.size.height) + " points)");
    }
    // A fresh input per tap: driver taps never count up into double taps.
    TouchInput input(&m_window);
    if (!input.begin(1, p) || !input.end(1, p))
        return DriverResult::failure("the touch could not be sent");
    settle();
    return {};
}

DriverResult UIDriver::drag(Point from, Point to, int steps)
{
    TouchInput input(&m_window);
    if (!input.begin(1, from))
        return DriverResult::failure("the touch could not be sent");
    // At least one move is sent, which also keeps the division below from dividing by zero. Four
    // steps from x 0 to x 100 move to 25, 50, 75 and 100, so the last move is already at the end
    // point when the finger lifts.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        float k = float(i) / float(steps);
        input.move(1, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    }
    input.end(1, to);
    settle();
    return {};
}

DriverResult UIDriver::type(std::string_view text)
{
    View* r = m_window.firstResponder();
    if (!r)
        return DriverResult::failure("type: no view is first responder");
    if (!isValidUTF8(text))
        return DriverResult::failure("type: the text is not UTF-8");
    // One key at a time, as a person types: each character is its own insertion.
    const std::u16string units = toUTF16(text);
    for (std::size_t i = 0; i < units.size();)
    {
        // A character outside the basic plane takes two UTF-16 units, and both must go in
        // together: half a pair is not a character and has no valid UTF-8 form. An emoji is
        // therefore one insertion of two units.
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
        const std::size_t n = pair ? 2 : 1;
        r->insertText(fromUTF16(std::u16string_view(units).substr(i, n)));
        i += n;
    }
    settle();
    return {};
}

DriverResult UIDriver::clearText()
{
    auto* field = dynamic_cast<TextField*>(m_window.firstResponder());
    if (!field)
        return DriverResult::failure("clear: no text field is first responder");
    // At most one backspace per UTF-16 unit: a delegate that refuses deletions cannot loop.
    for (std::size_t keys = toUTF16(field->text()).size(); keys > 0 && !field->text().empty(); --keys)
        field->deleteBackward();
    settle();
    // Whatever is left means that the deletions were refused or undone, and the caller is told
    // instead of going on with old text in the field.
    if (!field->text().empty())
        return DriverResult::failure("clear: the field kept \"" + field->text() + "\"");
    return {};
}

bool UIDriver::firstResponderIsSecure() const
{
    auto* field = dynamic_cast<TextField*>(m_window.firstResponder());
    return field && field->isSecureTextEntry();
}

DriverResult UIDriver::pressReturn()
{
    View* r = m_window.firstResponder();
    if (!r)
        return DriverResult::failure("return: no view is first responder");
    r->returnKey();
    settle();
    return {};
}

DriverResult UIDriver::rotate(InterfaceOrientation o)
{
    Application::sharedApplication().setStatusBarOrientation(int(o));
    ViewController* root = m_window.rootViewController();
    // A root controller whose view is not loaded counts as having no root view; rotate() does not
    // load it.
    if (!root || !root->isViewLoaded())
        return DriverResult::failure("rotate: the window has no root view");
    orientView(*root->view(), m_window.bounds(), o);
    settle();
    return {};
}

DriverResult UIDriver::answerAlert(std::string_view titleOrIndex)
{
    AlertBase* alert = AlertBase::topmost();
    if (!alert)
        return DriverResult::failure("alert \"" + std::string(titleOrIndex) + "\": no alert is shown");
    int index = -1;
    // Titles are compared before the text is tried as a number, so a button titled "1" wins over
    // the button at index 1. If several buttons share a title, the last one is pressed.
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == titleOrIndex)
            index = i;
    // Only up to three plain digits reach stoi, so it can neither throw nor overflow. With the
    // buttons OK and Cancel, "1" presses Cancel and "2" fails the range check below.
    if (index < 0 && !titleOrIndex.empty() &&
        std::all_of(titleOrIndex.begin(), titleOrIndex.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        titleOrIndex.size() < 4)
        index = std::stoi(std::string(titleOrIndex));
    if (index < 0 || index >= alert->numberOfButtons())
        return DriverResult::failure("alert \"" + std::string(titleOrIndex) + "\": \"" + alert->title() +
                                     "\" has no such button");
    alert->pressButtonAtIndex(index);
    settle();
    return {};
}

DriverResult UIDriver::cancelAlertBySystem()
{
    AlertBase* alert = AlertBase::topmost();
    if (!alert)
        return DriverResult::failure("cancel: no alert is shown");
    alert->cancelBySystem();
    settle();
    return {};
}

void UIDriver::settle()
{
    m_window.layoutIfNeeded();
}

// Moves time on for the run loop and then lays the window out. With a virtual clock no real time
// needs to pass; with a real one the loop runs for the given seconds, and zero or less only lays
// out.
void UIDriver::advance(double seconds)
{
    Clock& c = platform::clock();
    RunLoop& loop = RunLoop::current();
    if (c.isVirtual())
    {
        // What is due now happens now, then time moves. A few passes each time: what fires may
        // post or schedule more that is due at once.
        for (int i = 0; i < 8; ++i)
            loop.runMode(kDefaultRunLoopMode, 0);
        // The cast relies on isVirtual(), tested above. Time jumps by the whole amount at once, so
        // timers due at different moments within it all fire after the jump; runUntil() takes
        // small steps for this reason.
        static_cast<VirtualClock&>(c).advance(seconds);
        for (int i = 0; i < 8; ++i)
            loop.runMode(kDefaultRunLoopMode, 0);
    }
    else if (seconds > 0)
        loop.runMode(kDefaultRunLoopMode, seconds);
    settle();
}

// The condition is tested before the deadline, so it is checked at least once even with a limit of
// 0, and one that becomes true in the last step still succeeds. On a timeout it returns false
// without the final layout.
bool UIDriver::runUntil(const std::function<bool()>& done, double limit)
{
    Clock& c = platform::clock();
    double end = c.now() + limit;
    while (!done())
    {
        if (c.now() >= end)
            return false;
        // Virtual time moves a sixtieth of a second per check and real time at most 0.05 seconds.
        // The min cuts the last step short, so that virtual time does not run past the limit.
        if (c.isVirtual())
            advance(std::min(1.0 / 60, end - c.now()));
        else
            RunLoop::current().runMode(kDefaultRunLoopMode, std::min(0.05, end - c.now()));
    }
    settle();
    return true;
}

} // namespace platform::testing
