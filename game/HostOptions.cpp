/*
 * Turns the argument list into a filled options structure, and holds the help text that describes
 * it. Parsing is one pass from left to right that stops at the first mistake with a message, and
 * it changes nothing outside its result and the error string. Values are checked as they are read
 * where a rule exists, while folders and the script and settings files are stored as given. The
 * location takes effect only through a separate call after parsing, which passes it on to the
 * process's location manager.
 */
#include "game/HostOptions.h"

#include "game/SceneTransitions.h"
#include "platform/location/LocationManager.h"
#include "platform/ui/Window.h"

#include <charconv>

namespace host
{

// The adjacent literals join into one constant string with static lifetime, so the caller must not
// free it. Nothing ties this text to the parser: an option, default or transition name changed
// there has to be changed here by hand.
const char* usage()
{
    return "usage: brinedash [--headless] [--frames N] [--screenshot FILE] [--device phone|tablet]\n"
           "                 [--scale 1|2] [--data-dir DIR] [--resources DIR] [--touch X,Y[,FRAME]]...\n"
           "                 [--kit-settings FILE] [--transition KIND]\n"
           "                 [--ui-script FILE] [--virtual-clock] [--location LAT,LON]\n"
           "  --screenshot FILE          write the picture at the run's end (PNG or JPEG), taken\n"
           "                             once no view slides or fades any more (at most 3 s later)\n"
           "  --touch X,Y[,FRAME]        tap at (X, Y) points on frame FRAME (default 1)\n"
           "  --touch X1,Y1>X2,Y2[,FRAME] drag from one point to the other\n"
           "  --kit-settings FILE        the social kit's product key and secret (a property list;\n"
           "                             default $XDG_CONFIG_HOME/brinedash/kit-settings.plist)\n"
           "  --transition KIND          the title menu opens its scene through this transition:\n"
           "                             fade, crossfade, rotozoom, jumpzoom, movein, slidein, shrinkgrow,\n"
           "                             flipx, flipy, flipangular, zoomflipx, zoomflipy, zoomflipangular,\n"
           "                             turnofftiles, splitcols, splitrows, fadetr, fadebl, fadeup,\n"
           "                             fadedown, pageturn, radialccw, radialcw\n"
           "  --ui-script FILE           run UI commands (tap \"Label\", type \"text\", wait 0.5,\n"
           "                             dump F.json, snapshot F.png, notice \"text\", shake,\n"
           "                             kit-notice KIND \"text\" (KIND: plain, login, high-score,\n"
           "                             failure, achievement, challenge, server), ...);\n"
           "                             tap \"Label\" also finds the game's menu items by their text.\n"
           "                             Headless (--headless, or no display): the host ends after the\n"
           "                             script's last line, or at its first failing line (exit 1).\n"
           "                             In a window: the script runs, then the window stays open until\n"
           "                             it is closed; a failing line is logged and the exit is 1.\n"
           "                             Either way --frames N ends the run at frame N, and a script\n"
           "                             that cannot be read stops the start (exit 2).\n"
           "  --virtual-clock            time moves only by the script's waits, one frame (1/60 s) at\n"
           "                             each pass of the loop, so the game draws and runs through them\n"
           "  --location LAT,LON         the device is at this place (degrees, e.g. 48.8566,2.3522)\n"
           "  (in a window, F12 writes a view-tree dump and a snapshot into the data directory, F9\n"
           "  shakes the device, and Escape leaves the Dive scene for the title menu)\n";
}

// When a single-valued option is repeated the last one wins, whereas each --touch adds to a list.
// The error string is not cleared on success, so callers should test the returned optional and not
// the string.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string& error)
{
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // The reference stays bound to the option's own element even after the index moves on to
        // its value, so messages built from it still name the option.
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves the index onto it, so that the
        // loop's own increment then steps past both. A missing or empty value is an error. A
        // leading dash is not examined, which lets a negative latitude follow --location.
        auto value = [&](std::string& out)
        {
            if (i + 1 >= args.size() || args[i + 1].empty())
            {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // The flags take no value and do not end the pass. Arguments after --help are still
        // checked, so "--help --bogus" returns nothing.
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--frames")
        {
            if (!value(v))
                return std::nullopt;
            long long n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole text must be consumed: "12x" converts to 12 but stops at the x and is
            // refused. A number too large for the type sets the error code. Zero is refused
            // because in the options it means running until quit.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1)
            {
                error = "--frames wants a whole number of at least 1, not \"" + v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        }
        else if (a == "--screenshot")
        {
            if (!value(o.screenshot))
                return std::nullopt;
            // Testing the path during parsing reports an unusable file type at the start, although
            // the picture is written only at the run's end. The option was already stored, but the
            // failing return discards the whole structure.
            if (!platform::Window::isScreenshotPathSupported(o.screenshot))
            {
                error = "--screenshot writes PNG (.png) or JPEG (.jpg, .jpeg), not \"" + o.screenshot + "\"";
                return std::nullopt;
            }
        }
        else if (a == "--device")
        {
            if (!value(v))
                return std::nullopt;
            if (v == "phone")
                o.device = DeviceFamily::Phone;
            else if (v == "tablet")
                o.device = DeviceFamily::Tablet;
            else
            {
                error = "--device is phone or tablet, not \"" + v + "\"";
                return std::nullopt;
            }
        }
        else if (a == "--scale")
        {
            if (!value(v))
                return std::nullopt;
            // The comparison is on text, so "2.0" and "02" are refused, and the conversion below
            // has just two cases left.
            if (v != "1" && v != "2")
            {
                error = "--scale is 1 or 2, not \"" + v + "\"";
                return std::nullopt;
            }
            o.scale = v == "2" ? 2 : 1;
        }
        else if (a == "--data-dir")
        {
            if (!value(o.dataDirectory))
                return std::nullopt;
        }
        else if (a == "--kit-settings")
        {
            if (!value(o.kitSettings))
                return std::nullopt;
        }
        else if (a == "--resources")
        {
            if (!value(o.resourcesDirectory))
                return std::nullopt;
        }
        else if (a == "--transition")
        {
            if (!value(v))
                return std::nullopt;
            // The transition code's own lookup decides which names are valid. An empty name cannot
            // arrive here, so an empty field keeps meaning that the option was not given.
            if (!isTransitionName(v))
            {
                error = "--transition does not know \"" + v + "\"";
                return std::nullopt;
            }
            o.transition = v;
        }
        else if (a == "--ui-script")
        {
            if (!value(o.uiScript))
                return std::nullopt;
        }
        else if (a == "--virtual-clock")
            o.virtualClock = true;
        else if (a == "--location")
        {
            if (!value(v))
                return std::nullopt;
            o.location = platform::LocationManager::parsePosition(v);
            // An empty optional also stands for an option that was not given, so a failed parse
            // must be caught here or it would pass for that.
            if (!o.location)
            {
                error = "--location wants LAT,LON in degrees (-90 to 90, -180 to 180), not \"" + v + "\"";
                return std::nullopt;
            }
        }
        else if (a == "--touch")
        {
            if (!value(v))
                return std::nullopt;
            auto t = platform::parseScriptedTouch(v);
            if (!t)
            {
                error = "--touch wants X,Y[,FRAME] or X1,Y1>X2,Y2[,FRAME], not \"" + v + "\"";
                return std::nullopt;
            }
            // Frame 0 is replaced by 1, the default stated in the usage text, so no touch is
            // stored for frame 0.
            if (t->frame == 0)
                t->frame = 1;
            // Touches keep their command-line order and are not sorted by frame.
            o.touches.push_back(*t);
        }
        else
        {
            // A bare word or an empty argument also ends here, since there are no positional
            // arguments.
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Options are not checked against each other: --virtual-clock without --ui-script, for
    // example, is accepted.
    return o;
}

// Call this after a successful parse. It sets process-wide state, so it is kept apart from
// parsing, which can then run without side effects on the location manager.
void applyLocationOption(const HostOptions& options)
{
    if (options.location)
        platform::LocationManager::scriptFixedPosition(*options.location);
}

} // namespace host
