// The --script format: any bytes give timed commands in order and a numbered problem per bad line.
#include <algorithm>
#include <cmath>

#include "engine/platform/Script.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const std::string_view text = fuzz::Text(data, size);
    std::vector<std::string> problems;
    const std::vector<ScriptCommand> commands = ParseScript(text, problems);
    // One more than the newlines, because the last line may have none: "a\nb" has one newline and
    // two lines, and empty text counts as one line.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    TD_FUZZ_CHECK(commands.size() + problems.size() <= lines, "at most one command or problem a line");
    for (const std::string& problem : problems) TD_FUZZ_CHECK(problem.starts_with("line "), "problems name lines");
    // Equal times pass, since only a later command with a smaller time breaks the order.
    TD_FUZZ_CHECK(std::is_sorted(commands.begin(), commands.end(),
                                 [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; }),
                  "commands run in time order");
    for (const ScriptCommand& c : commands) {
        // NaN compares false both ways and could slip through the order check, and infinity is >=
        // 0, so finiteness is tested on its own.
        TD_FUZZ_CHECK(std::isfinite(c.at) && c.at >= 0, "times are game seconds");
        // The test for at least 1 comes first, so a negative line never reaches the unsigned cast.
        TD_FUZZ_CHECK(c.line >= 1 && static_cast<size_t>(c.line) <= lines, "commands know their line");
        TD_FUZZ_CHECK(std::isfinite(c.from.x) && std::isfinite(c.from.y) && std::isfinite(c.to.x) &&
                          std::isfinite(c.to.y),
                      "points are numbers");
        TD_FUZZ_CHECK(std::isfinite(c.duration) && c.duration >= 0, "durations are game seconds");
        TD_FUZZ_CHECK(c.kind != ScriptCommand::Kind::Screenshot || !c.file.empty(), "a screenshot has a file");
    }
    return 0;
}
