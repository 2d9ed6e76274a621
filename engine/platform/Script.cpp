/*
 * Turns script text into a list of timed commands sorted by time. ParseScript splits the text into
 * lines and words, and the third word picks a branch that checks the word count before it reads
 * arguments through Number, Coordinate or Finger. A command joins the list only once its branch
 * has accepted it; otherwise a message with the line number goes into problems and reading carries
 * on with the next line.
 */
#include "engine/platform/Script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace td {

namespace {

// Takes a word only if strtod uses all of it and the result is finite: 1e3 passes, while 12px, nan
// and 1e999, which overflows to infinity, do not. out may be changed even when the answer is
// false.
bool Number(const std::string& word, double& out) {
    if (word.empty() || word.size() > 32) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

// Points are floats from here on; a number past their range would become an infinite tap.
bool Coordinate(const std::string& word, float& out) {
    double value = 0;
    if (!Number(word, value) || std::abs(value) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(value);
    return true;
}

bool Finger(const std::string& word, int& out) {
    double value = 0;
    // Whole numbers pass in any spelling: 2.0 gives finger 2, while 1.5 and 32 are refused. The
    // range is checked before the cast, so the value fits an int.
    if (!Number(word, value) || value < 0 || value > ScriptCommand::MaxFinger || value != std::floor(value)) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, std::vector<std::string>& problems) {
    std::vector<ScriptCommand> commands;
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the text.
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // A # counts only at the start of the first word: "at 1 tap 5 5 # x" has seven words, so
        // tap refuses it.
        if (words.empty() || words[0][0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto bad = [&](const char* why) { problems.push_back(fmt::format("line {}: {}", lineNo, why)); };
        ScriptCommand c;
        c.line = lineNo;
        // The size test comes first, so words[1] here and words[2] in the branches below exist.
        if (words.size() < 3 || words[0] != "at" || !Number(words[1], c.at) || c.at < 0) {
            bad("expected 'at T <command>'");
        } else if (words[2] == "tap") {
            float x, y;
            if (words.size() != 5 || !Coordinate(words[3], x) || !Coordinate(words[4], y)) bad("tap wants X Y");
            else {
                c.kind = ScriptCommand::Kind::Tap;
                c.from = c.to = {x, y};
                commands.push_back(c);
            }
        } else if (words[2] == "drag") {
            float v[4];
            double duration = 0;
            bool ok = words.size() == 8;
            // Words 3 to 6 are the two points and word 7 the duration; a wrong word count keeps
            // the loop from indexing past the end.
            for (int i = 0; ok && i < 4; ++i) ok = Coordinate(words[3 + static_cast<size_t>(i)], v[i]);
            if (!ok || !Number(words[7], duration) || duration < 0) bad("drag wants X1 Y1 X2 Y2 DURATION");
            else {
                c.kind = ScriptCommand::Kind::Drag;
                c.from = {v[0], v[1]};
                c.to = {v[2], v[3]};
                c.duration = duration;
                commands.push_back(c);
            }
        } else if (words[2] == "down" || words[2] == "move") {
            bool move = words[2] == "move";
            float x, y;
            double duration = 0;
            // Only move has a seventh word, so the duration is read only for it; down keeps 0.
            bool ok = words.size() == (move ? 7u : 6u) && Finger(words[3], c.finger) && Coordinate(words[4], x) &&
                      Coordinate(words[5], y) && (!move || (Number(words[6], duration) && duration >= 0));
            if (!ok) bad(move ? "move wants ID X Y DURATION (ID 0-31)" : "down wants ID X Y (ID 0-31)");
            else {
                c.kind = move ? ScriptCommand::Kind::FingerMove : ScriptCommand::Kind::FingerDown;
                // The parser knows only a move's target; the start is the finger's place when the
                // command's time comes, so from is just a copy here.
                c.from = c.to = {x, y};
                c.duration = duration;
                commands.push_back(c);
            }
        } else if (words[2] == "up") {
            if (words.size() != 4 || !Finger(words[3], c.finger)) bad("up wants ID (0-31)");
            else {
                c.kind = ScriptCommand::Kind::FingerUp;
                commands.push_back(c);
            }
        } else if (words[2] == "key") {
            if (words.size() != 4 || words[3] != "back") bad("key wants 'back'");
            else {
                c.kind = ScriptCommand::Kind::KeyBack;
                commands.push_back(c);
            }
        } else if (words[2] == "screenshot") {
            if (words.size() != 4) bad("screenshot wants one FILE.png");
            else {
                c.kind = ScriptCommand::Kind::Screenshot;
                c.file = words[3];
                commands.push_back(c);
            }
        } else if (words[2] == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            commands.push_back(c);
        } else if (words[2] == "close") {
            c.kind = ScriptCommand::Kind::Close;
            commands.push_back(c);
        } else {
            bad("unknown command");
        }
        if (end == text.size()) break;
    }
    // Lines may come in any time order. The sort is stable, so a down and an up of one finger at
    // the same time keep their order in the file; Number has refused nan, which would break the
    // comparison.
    std::stable_sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return commands;
}

}  // namespace td
