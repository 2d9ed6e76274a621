#pragma once
// Timed input for headless runs: one command per line, times in game seconds, screen pixels
// with the origin at the top left.
//   at T tap X Y
//   at T drag X1 Y1 X2 Y2 DURATION
//   at T down ID X Y                  a finger (ID 0-31) goes down and stays
//   at T move ID X Y DURATION         that finger slides to X Y
//   at T up ID                        and lifts where it is
//   at T key back
//   at T screenshot FILE.png
//   at T quit
//   at T close                        the window's close button: the app may ask first
// tap and drag are finger 0. Blank lines and lines starting with # are skipped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace td {

struct ScriptCommand {
    enum class Kind { Tap, Drag, KeyBack, Screenshot, Quit, FingerDown, FingerMove, FingerUp, Close };
    static constexpr int MaxFinger = 31;
    double at = 0;
    Kind kind = Kind::Quit;
    Vec2 from, to;
    double duration = 0;
    int finger = 0;
    std::string file;
    int line = 0;
};

// Reads what it can; every bad line is a problem with its number, never an exception.
std::vector<ScriptCommand> ParseScript(std::string_view text, std::vector<std::string>& problems);

}  // namespace td
