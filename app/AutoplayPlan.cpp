#include "app/AutoplayPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace td {

namespace {
std::vector<std::string> Split(std::string_view text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(by, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}
}  // namespace

const std::vector<std::string>& AutoplayGames() {
    static const std::vector<std::string> games = {"shadows", "halves", "feed", "houses", "scratch",
                                                   "maze",    "memory", "numbers", "popit", "grownups", "all",
                                                   "settings", "rate", "parents", "crosspromo"};
    return games;
}

std::optional<AutoplayPlan> ParseAutoplayPlan(std::string_view text, std::string& error) {
    AutoplayPlan plan;
    plan.text = std::string(text);
    auto parts = Split(text, ',');
    auto head = Split(parts[0], ':');
    plan.game = head[0];
    if (std::find(AutoplayGames().begin(), AutoplayGames().end(), plan.game) == AutoplayGames().end()) {
        error = "unknown game '" + plan.game +
                "' in the autoplay plan (shadows, halves, feed, houses, scratch, maze, memory, numbers, popit, grownups, all, "
                "settings, rate, parents, crosspromo)";
        return std::nullopt;
    }
    for (size_t i = 1; i < head.size(); ++i) {
        if (head[i].empty()) {
            error = "an empty argument in the autoplay plan";
            return std::nullopt;
        }
        plan.args.push_back(head[i]);
    }
    if (plan.game == "maze") {
        // maze:THEME:SHAPE[:FROM-TO]
        bool ok = plan.args.size() >= 2 && plan.args.size() <= 3 && (plan.args[0] == "water" || plan.args[0] == "forest") &&
                  (plan.args[1] == "rect" || plan.args[1] == "circle");
        if (ok && plan.args.size() == 3) {
            auto dash = plan.args[2].find('-');
            int from = 0, to = 0;
            const std::string& range = plan.args[2];
            ok = dash != std::string::npos &&
                 std::from_chars(range.data(), range.data() + dash, from).ptr == range.data() + dash &&
                 std::from_chars(range.data() + dash + 1, range.data() + range.size(), to).ptr ==
                     range.data() + range.size() &&
                 from >= 1 && from <= to;
        }
        if (!ok) {
            error = "a maze plan is maze:THEME:SHAPE[:FROM-TO] with THEME water|forest and SHAPE rect|circle";
            return std::nullopt;
        }
    }
    if (plan.game == "memory") {
        // memory:SET:SIZE, SIZE a board's card count
        static const int sizes[] = {4, 6, 8, 10, 12, 16, 20};
        int cards = 0;
        bool ok = plan.args.size() == 2;
        if (ok) {
            const std::string& n = plan.args[1];
            ok = std::from_chars(n.data(), n.data() + n.size(), cards).ptr == n.data() + n.size() &&
                 std::find(std::begin(sizes), std::end(sizes), cards) != std::end(sizes);
        }
        if (!ok) {
            error = "a memory plan is memory:SET:SIZE with SIZE one of 4, 6, 8, 10, 12, 16, 20";
            return std::nullopt;
        }
    }
    if ((plan.game == "all" || plan.game == "grownups") && !plan.args.empty()) {
        error = "'" + plan.game + "' takes no arguments";
        return std::nullopt;
    }
    if (plan.game == "settings" || plan.game == "parents" || plan.game == "crosspromo") {
        if (!plan.args.empty() && (plan.args.size() > 1 || plan.args[0] != "wrong")) {
            error = "a grown-up plan is " + plan.game + "[:wrong]";
            return std::nullopt;
        }
    }
    if (plan.game == "rate") {
        // rate:STARS[:wrong]
        int stars = 0;
        bool ok = !plan.args.empty() && plan.args.size() <= 2 && (plan.args.size() == 1 || plan.args[1] == "wrong");
        if (ok) {
            const std::string& n = plan.args[0];
            ok = std::from_chars(n.data(), n.data() + n.size(), stars).ptr == n.data() + n.size() && stars >= 1 && stars <= 5;
        }
        if (!ok) {
            error = "a rating plan is rate:STARS[:wrong] with STARS 1 to 5";
            return std::nullopt;
        }
    }
    if (plan.game == "numbers" && !plan.args.empty()) {
        error = "a numbers plan takes no arguments: numbers[,rounds=N][,mistakes=P]";
        return std::nullopt;
    }
    if (plan.game == "popit" && (plan.args.size() != 1 || (plan.args[0] != "rect" && plan.args[0] != "hexagon"))) {
        error = "a pop-it plan is popit:rect|hexagon[,pops=N]";
        return std::nullopt;
    }
    // The toy has no rounds of its own: one round is one go at it.
    if (plan.game == "popit") plan.rounds = 1;
    for (size_t i = 1; i < parts.size(); ++i) {
        auto eq = parts[i].find('=');
        std::string key = parts[i].substr(0, eq), value = eq == std::string::npos ? "" : parts[i].substr(eq + 1);
        if (key == "rounds") {
            int n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 100000) {
                error = "rounds wants a whole number from 1";
                return std::nullopt;
            }
            plan.rounds = n;
        } else if (key == "mistakes") {
            char* end = nullptr;
            double p = std::strtod(value.c_str(), &end);
            if (value.empty() || end != value.c_str() + value.size() || !(p >= 0 && p <= 1)) {
                error = "mistakes wants a probability from 0 to 1";
                return std::nullopt;
            }
            plan.mistakes = p;
        } else if (key == "pops") {
            int n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > 1000) {
                error = "pops wants a whole number from 1";
                return std::nullopt;
            }
            plan.pops = n;
        } else {
            error = "unknown key '" + key + "' in the autoplay plan (rounds, mistakes, pops)";
            return std::nullopt;
        }
    }
    return plan;
}

}  // namespace td
