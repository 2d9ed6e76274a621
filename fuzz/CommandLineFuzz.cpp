// The command line and the autoplay plan it carries: the input is the arguments, NUL-separated.
// Anything is either options within their ranges or refused with a reason.
#include <algorithm>
#include <cmath>

#include "app/AutoplayPlan.h"
#include "engine/platform/CommandLine.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Checks one plan text: it is either refused with a reason or has its fields within range. A
// refusal is a normal result, so the caller can pass any text.
void CheckPlan(const std::string& text) {
    std::string error;
    const std::optional<td::AutoplayPlan> plan = td::ParseAutoplayPlan(text, error);
    if (!plan) {
        TD_FUZZ_CHECK(!error.empty(), "a refused plan says why");
        return;
    }
    const auto& games = td::AutoplayGames();
    TD_FUZZ_CHECK(std::find(games.begin(), games.end(), plan->game) != games.end(), "a known game");
    TD_FUZZ_CHECK(plan->rounds >= 1 && plan->rounds <= 100000, "rounds within range");
    // A NaN fails both comparisons, so this check rejects it without a separate isfinite.
    TD_FUZZ_CHECK(plan->mistakes >= 0 && plan->mistakes <= 1, "mistakes are a probability");
    TD_FUZZ_CHECK(plan->pops >= 1 && plan->pops <= 1000, "pops within range");
    for (const std::string& arg : plan->args) TD_FUZZ_CHECK(!arg.empty(), "no empty arguments");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    // Split returns one empty piece for empty text, so empty input is handled apart to also try a
    // command line with no arguments. The bytes "a", NUL, "b" give two arguments; past 63
    // separators the rest, NULs included, stays in the 64th.
    const std::vector<std::string> args = size == 0 ? std::vector<std::string>{}
                                                    : fuzz::Split(fuzz::Text(data, size), '\0', 64);
    AppOptions options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        TD_FUZZ_CHECK(!error.empty(), "a refused command line says why");
    } else {
        TD_FUZZ_CHECK(error.empty(), "an accepted command line has no reason");
        TD_FUZZ_CHECK(options.width >= 64 && options.width <= 8192 && options.height >= 64 && options.height <= 8192,
                      "a window size we can open");
        // An option that was not given passes; one that was must be finite as well, because
        // infinity alone would satisfy >= 0.
        TD_FUZZ_CHECK(!options.seconds || (std::isfinite(*options.seconds) && *options.seconds >= 0),
                      "seconds of game time");
        // The period and the folder are checked together: a period without a folder fails, while a
        // folder without a period is accepted.
        TD_FUZZ_CHECK(!options.screenshotEvery || (*options.screenshotEvery > 0 && !options.screenshotDir.empty()),
                      "screenshots have a period and a folder");
        TD_FUZZ_CHECK(!options.noRender || options.headless, "--no-render only headless");
        // An accepted command line may still carry a plan that its own parser refuses, so the text
        // goes through the full check, which allows either outcome.
        if (!options.autoplay.empty()) CheckPlan(options.autoplay);
    }
    // The plan's grammar on its own too, so its parser sees every argument.
    if (!args.empty()) CheckPlan(args.back());
    return 0;
}
