/*
 * Parses a plan's text into an AutoplayPlan, or gives a reason and stops at the first error. The
 * text is cut at commas: the first part is the game with its colon-separated arguments, the others
 * are key=value settings. Game names and their argument checks come from the registry's rules,
 * while the grown-ups' plans are checked here. The head is settled before the settings are read,
 * so a setting can override a default that the game's rules imply.
 */
#include "app/AutoplayPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "app/GameRegistry.h"

namespace td {

namespace {
// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. The
// result therefore has at least one element, which is why the parser may read element 0 untested.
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
    // Built once, on the first call. Later calls return the same vector, so begin() and end()
    // taken from separate calls, as the parser does, belong together.
    static const std::vector<std::string> games = [] {
        std::vector<std::string> names;
        for (auto& rules : RegisteredPlans()) names.push_back(rules.name);
        for (auto name : {"grownups", "all", "settings", "rate", "parents", "crosspromo"}) names.push_back(name);
        return names;
    }();
    return games;
}

std::optional<AutoplayPlan> ParseAutoplayPlan(std::string_view text, std::string& error) {
    AutoplayPlan plan;
    plan.text = std::string(text);
    auto parts = Split(text, ',');
    auto head = Split(parts[0], ':');
    plan.game = head[0];
    if (std::find(AutoplayGames().begin(), AutoplayGames().end(), plan.game) == AutoplayGames().end()) {
        std::string names;
        for (auto& name : AutoplayGames()) names += (names.empty() ? "" : ", ") + name;
        error = "unknown game '" + plan.game + "' in the autoplay plan (" + names + ")";
        return std::nullopt;
    }
    // Starts at 1 because head[0] is the game's name. A trailing colon, as in "feed:", leaves an
    // empty piece and is refused here, before the game's own check sees it.
    for (size_t i = 1; i < head.size(); ++i) {
        if (head[i].empty()) {
            error = "an empty argument in the autoplay plan";
            return std::nullopt;
        }
        plan.args.push_back(head[i]);
    }
    // Stays empty for a name the registry does not hold, so each use below tests it first.
    std::optional<GamePlanRules> rules;
    for (auto& r : RegisteredPlans())
        if (r.name == plan.game) rules = r;
    if (rules && rules->check) {
        // The check answers with the reason for a refusal; an empty string means the arguments are
        // accepted.
        error = rules->check(plan.args);
        if (!error.empty()) return std::nullopt;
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
            // The parse must consume the whole argument, so "5x" fails. Text without a number, or
            // a number too large for an int, leaves stars at 0, and the range test refuses it.
            ok = std::from_chars(n.data(), n.data() + n.size(), stars).ptr == n.data() + n.size() && stars >= 1 && stars <= 5;
        }
        if (!ok) {
            error = "a rating plan is rate:STARS[:wrong] with STARS 1 to 5";
            return std::nullopt;
        }
    }
    // A toy has no rounds of its own: one round is one go at it.
    if (rules && rules->oneRoundPerGo) plan.rounds = 1;
    // A key given twice keeps its last value, and rounds=N given here replaces the single round
    // set above for a toy.
    for (size_t i = 1; i < parts.size(); ++i) {
        auto eq = parts[i].find('=');
        // Cuts at the first '=' only: "rounds=3=4" has the value "3=4", which fails as a number.
        // Without an '=' the whole part is the key and the value is empty, which no known key
        // accepts.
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
            // The range is tested as a negated "inside" because strtod accepts "nan": comparisons
            // with it are false, so this form refuses it where "p < 0 || p > 1" would let it
            // through.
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
