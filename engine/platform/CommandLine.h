#pragma once
// The command line of the game and its headless harness. These names are a contract that
// checks and scripts rely on: add options, never rename them.
#include <optional>
#include <string>
#include <vector>

namespace td {

struct AppOptions {
    bool headless = false;        // --headless: no window, no audio device, 1/60 s per frame as fast as possible
    int width = 1280;             // --size WxH
    int height = 800;
    std::optional<double> seconds;  // --seconds S: quit after S seconds of game time
    std::string dataDir;          // --data-dir DIR
    std::string lang;             // --lang CODE
    bool dev = false;             // --dev
    std::string logFile;          // --log FILE
    std::string script;           // --script FILE
    std::optional<double> screenshotEvery;  // --screenshot-every S:DIR
    std::string screenshotDir;
    std::string report;           // --report FILE.json
    std::string frameTimes;       // --frame-times FILE.csv: every frame's times, written at exit
    std::string gallery;          // --gallery FILE.png
    std::string autoplay;         // --autoplay PLAN
    std::string assetsDir;        // --assets DIR (default: found next to the program or in the source tree)
    bool fullscreen = false;      // --fullscreen
    bool childLock = false;       // --child-lock: the child lock on for this run (kiosks), whatever the setting
    int dailyLimitMinutes = -1;   // --daily-limit M: minutes of play a day (0: none); -1 keeps the setting
    bool noRender = false;        // --no-render: headless only; frames are stepped, not drawn (soaks)
    std::string audioOut;         // --audio-out FILE.wav: headless only; the final mix, written at exit
    bool help = false;            // --help
};

// False with a one-line reason for anything it does not understand.
bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::string& error);
std::string CommandLineHelp();
// $XDG_DATA_HOME/tumbledew, else ~/.local/share/tumbledew, else ./tumbledew-data.
std::string DefaultDataDir();

}  // namespace td
