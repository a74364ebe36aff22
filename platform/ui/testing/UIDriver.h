#pragma once
// Drives a window's view tree the way a person would, for tests and for the host's --ui-script:
// finds views by accessibility label, text, "#tag" or class path ("NavigationBar/Button[1]"),
// taps their centres through TouchInput (so hit testing is real), types into the first
// responder, rotates the interface, advances the virtual clock, dumps the tree as JSON and writes
// snapshots of the composed picture.

#include "platform/foundation/Geometry.h"
#include "platform/ui/Orientation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class View;
class Window;
} // namespace platform

namespace platform::testing
{

struct DriverResult
{
    bool ok = true;
    std::string message; // what went wrong
    explicit operator bool() const { return ok; }
    static DriverResult failure(std::string m) { return {false, std::move(m)}; }
};

// Something a view draws itself rather than holding as a subview (a button of a game scene in a
// GL view, say), named so that a script can tap it: its name, its kind, whether it reacts, its
// frame in window points and the view that draws it (which must take the touch).
struct NamedFrame
{
    std::string name;
    std::string kind;
    bool enabled = true;
    Rect frame;
    View* owner = nullptr;
};
// The named frames shown now, front to back.
using NamedFrameProvider = std::function<std::vector<NamedFrame>()>;

class UIDriver
{
public:
    explicit UIDriver(Window& window) : m_window(window) {}

    // The view tree as JSON: per view "class", "frame" ([x, y, w, h] in window points), "hidden",
    // "alpha", "tag", "text", "image", "accessibilityLabel", "enabled", "highlighted",
    // "selected", "on", "firstResponder", "subviews", "clips" (only when the view clips its
    // subviews to its bounds), "spinning" (an activity indicator's, whether it turns); at the top
    // "window", "alerts", "keyboard", "statusBar", "navigation", "named" (the provider's named
    // frames, each "class", "enabled", "frame" and "name") and "pictures" (each picture asked for
    // by name so far, "name" and "found"); a label with text also has "lines" (the lines its text
    // takes at its width and font) and "cut" (some of the text does not show). A label with text
    // and a button with a title have "fontSize", "bold", "textColor" ([r, g, b] in 0..255 and
    // alpha in 0..1, the colour the text is filled with now), "textFrame" (the rectangle the text
    // is drawn in, window points), "textWidth" (its width on one line) and, for the button, "cut"
    // (the title does not fit its content width). Keys sorted, numbers rounded to 0.01.
    [[nodiscard]] std::string dumpTree() const;
    // Records that a picture was asked for by name (found or not), for the dump's "pictures".
    // Process-wide and thread-safe.
    static void notePictureAsked(const std::string& name, bool found);
    static void forgetAskedPictures();
    // Names the picture of views that draw one themselves (not image views) for the dump's
    // "image"; the reader answers "" for a view without one. Process-wide; empty: none.
    static void setImageReader(std::function<std::string(const View&)> reader);
    bool writeDump(const std::string& path, std::string* error = nullptr) const;
    bool snapshot(const std::string& path, std::string* error = nullptr) const;

    // The topmost visible view matching the query, or nullptr.
    [[nodiscard]] View* find(std::string_view query) const;
    // Taps the centre of the match, or of the first named frame of that name when no view matches;
    // fails when nothing matches or another view takes the touch (a match that takes no touches,
    // such as a label, is tapped through to the view holding it).
    DriverResult tap(std::string_view query);
    // Fails, naming the point, when the point lies outside the window.
    DriverResult tapAt(Point windowPoint);

    // Whether a visible activity indicator turns, or the program has work under way (what settle
    // waits out).
    [[nodiscard]] bool busy() const { return spinning() || loading(); }
    [[nodiscard]] bool spinning() const;
    [[nodiscard]] bool loading() const { return m_loading && m_loading(); }
    [[nodiscard]] bool tellsLoading() const { return bool(m_loading); }
    // What tells of the program's work under way (loads in flight, say); nothing by default.
    void setLoadingProvider(std::function<bool()> provider) { m_loading = std::move(provider); }
    // Whether a visible view or a named frame matches the query (what waitfor waits for).
    [[nodiscard]] bool shows(std::string_view query) const;
    // Where named frames come from (nothing by default).
    void setNamedFrameProvider(NamedFrameProvider provider) { m_named = std::move(provider); }
    [[nodiscard]] std::vector<NamedFrame> namedFrames() const;
    // Presses at from, moves in steps to to, lifts there.
    DriverResult drag(Point from, Point to, int steps = 4);
    DriverResult type(std::string_view text);
    // Empties the text field that is first responder one backspace at a time, as a person would
    // (its delegate sees each deletion); fails when no text field is first responder or the field
    // keeps text.
    DriverResult clearText();
    // Whether the first responder is a text field with secure entry (a password field), whose
    // typed text the script does not echo in its log.
    [[nodiscard]] bool firstResponderIsSecure() const;
    DriverResult pressReturn();
    // Turns the root controller's view (and the status bar state) to the orientation.
    DriverResult rotate(InterfaceOrientation o);
    // Presses a button of the topmost alert or sheet, by its title or its index.
    DriverResult answerAlert(std::string_view titleOrIndex);
    // The system cancels the topmost alert or sheet.
    DriverResult cancelAlertBySystem();

    // Runs what is due now, advances the virtual clock (or, with the real clock, runs the loop for
    // that long), then runs the main run loop until nothing more is due.
    void advance(double seconds);
    // Runs the run loop until done() holds or limit seconds of clock time passed.
    bool runUntil(const std::function<bool()>& done, double limit);

    [[nodiscard]] Window& window() const { return m_window; }
    // A short description of a view for messages: class, tag, text or label.
    [[nodiscard]] static std::string describe(const View* view);

private:
    void settle();
    Window& m_window;
    NamedFrameProvider m_named;
    std::function<bool()> m_loading;
};

} // namespace platform::testing
