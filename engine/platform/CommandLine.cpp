/*
 * Turns the program's arguments into an AppOptions, supplies the help text and picks the default
 * data folder. ParseCommandLine walks the arguments once, left to right, writing straight into the
 * caller's options and using two strict helpers for numbers and sizes. The first problem stops the
 * walk with a reason in the error string, and rules that tie two options together are checked
 * after the walk. No state is kept between calls.
 */
#include "engine/platform/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace td {

namespace {

// Accepts a number only if strtod consumes the whole text, so "5s" fails. The range test also
// turns away negatives, infinity and NaN, since a comparison with NaN is false. `out` may be
// overwritten even when the result is false.
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && out >= 0 && out < 1e9;
}

// Splits at the first 'x': "1280x800" gives "1280" and "800". With "1280x800x2" the second part is
// "800x2", where from_chars stops at the 'x' and the end check fails.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto a = text.substr(0, x), b = text.substr(x + 1);
    auto ra = std::from_chars(a.data(), a.data() + a.size(), w);
    auto rb = std::from_chars(b.data(), b.data() + b.size(), h);
    // The error codes catch empty and overflowing numbers, the pointers catch trailing characters.
    // Both sides must lie in 64 to 8192, which also rejects the minus sign from_chars would
    // accept.
    return ra.ec == std::errc() && rb.ec == std::errc() && ra.ptr == a.data() + a.size() &&
           rb.ptr == b.data() + b.size() && w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

// Options set before a failure stay set, so the result is meaningful only on true. A repeated
// option overwrites the earlier one, and --help just sets its flag, so a bad argument after it
// still fails.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Advancing `i` here keeps the loop from reading the value as an option. The value is
            // taken as it stands, even if it starts with dashes.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--dev") o.dev = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--no-render") o.noRender = true;
        else if (a == "--child-lock") o.childLock = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--size") {
            if (!value(v)) return false;
            // The comma operator stores the message first and then makes false the returned value.
            if (!ParseSize(v, o.width, o.height)) return error = "--size wants WxH, e.g. 1280x800", false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s;
            if (!ParseDouble(v, s)) return error = "--seconds wants a number of seconds", false;
            o.seconds = s;
        } else if (a == "--screenshot-every") {
            if (!value(v)) return false;
            auto colon = v.find(':');
            double s;
            // "1:shots" splits at index 1 into S = 1 and DIR = "shots"; later colons belong to
            // DIR. The missing colon is tested first because the substr calls rely on a real
            // position. ParseDouble lets 0 through, but a zero interval would leave EngineHost's
            // next screenshot time standing still, so it is refused here.
            if (colon == std::string::npos || !ParseDouble(v.substr(0, colon), s) || s <= 0 || colon + 1 >= v.size())
                return error = "--screenshot-every wants S:DIR, e.g. 1:shots", false;
            o.screenshotEvery = s;
            o.screenshotDir = v.substr(colon + 1);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--report") {
            if (!value(o.report)) return false;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return false;
        } else if (a == "--gallery") {
            if (!value(o.gallery)) return false;
        } else if (a == "--autoplay") {
            if (!value(o.autoplay)) return false;
        } else if (a == "--daily-limit") {
            if (!value(v)) return false;
            auto r = std::from_chars(v.data(), v.data() + v.size(), o.dailyLimitMinutes);
            // 1440 is 24 * 60, a whole day. The default -1 can't be typed, which keeps "not given"
            // distinct from 0.
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.dailyLimitMinutes < 0 || o.dailyLimitMinutes > 1440)
                return error = "--daily-limit wants minutes from 0 (no limit) to 1440", false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return false;
        } else {
            error = "unknown option '" + a + "' (try --help)";
            return false;
        }
    }
    // Checked after the loop so that --no-render may come before or after --headless.
    if (o.noRender && !o.headless) {
        error = "--no-render only goes with --headless (a window always draws)";
        return false;
    }
    if (!o.audioOut.empty() && !o.headless) {
        error = "--audio-out only goes with --headless (a window plays to the sound device)";
        return false;
    }
    return true;
}

// The text is kept by hand: a new option or a changed default size has to be edited here as well
// as in the parser and AppOptions.
std::string CommandLineHelp() {
    return "tumbledew [options]\n"
           "  --headless               no window and no sound; the clock runs 1/60 s a frame as fast as it can\n"
           "  --size WxH               window or screen size (default 1280x800)\n"
           "  --seconds S              quit after S seconds of game time\n"
           "  --data-dir DIR           preferences, logs and event files\n"
           "  --lang CODE              language (en, de, fr, es, it, ru, pt, nl, pl, tr, uk, zh)\n"
           "  --dev                    development build behaviour\n"
           "  --log FILE               the log, one entry per line\n"
           "  --script FILE            timed input: at T tap X Y | drag X1 Y1 X2 Y2 DUR | down ID X Y | move ID X Y DUR |\n"
           "                           up ID | key back | screenshot F | quit\n"
           "  --screenshot-every S:DIR a PNG of the screen every S game seconds\n"
           "  --report FILE.json       figures of the run, written at exit\n"
           "  --frame-times FILE.csv   every frame's update and frame times, written at exit\n"
           "  --gallery FILE.png       a contact sheet of every picture of the catalog\n"
           "  --autoplay PLAN          let the built-in player play\n"
           "  --assets DIR             where the game's content is\n"
           "  --fullscreen             start full screen (F11 toggles)\n"
           "  --child-lock             keep the screen and the keyboard; closing asks the parental gate\n"
           "  --daily-limit M          minutes of play a day for this run (0: none), instead of the setting\n"
           "  --no-render              with --headless: step the game without drawing (soaks)\n"
           "  --audio-out FILE.wav     with --headless: the final mix of the run, written at exit\n";
}

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the path would become
    // "/tumbledew" at the file system root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tumbledew";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tumbledew";
    return "tumbledew-data";
}

}  // namespace td
