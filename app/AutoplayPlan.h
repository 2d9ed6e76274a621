#pragma once
// The autoplayer's plan: GAME[:ARG]...[,rounds=N][,mistakes=P][,pops=N], e.g. "feed:element_set_2,rounds=3",
// "memory:element_set_1:12", "numbers,rounds=3", "popit:hexagon,pops=8", and the grown-ups' visits
// "settings[:wrong]", "rate:STARS[:wrong]", "parents[:wrong]", "crosspromo[:wrong]" (see GrownUpFlow.h).
// The grammar is a contract that checks rely on: add games and keys, never rename them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

struct AutoplayPlan {
    std::string text;
    std::string game;               // shadows | halves | feed | houses | scratch | maze | memory | numbers | popit
                                    // | grownups | all | settings | rate | parents | crosspromo
    std::vector<std::string> args;  // e.g. the element set id
    int rounds = 3;
    double mistakes = 0;
    int pops = 6;  // pop-it: bubbles pushed through, then pushed back from the other side
};

// nullopt with a one-line reason for anything it does not understand.
std::optional<AutoplayPlan> ParseAutoplayPlan(std::string_view text, std::string& error);
const std::vector<std::string>& AutoplayGames();

}  // namespace td
