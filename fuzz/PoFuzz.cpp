// PO translations: any bytes give valid UTF-8 terms and texts and numbered problems, never a throw.
#include "engine/localization/Localization.h"
#include "engine/localization/PoParser.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    const PoParseResult result = ParsePo(fuzz::Text(data, size));
    TD_FUZZ_CHECK(result.problems.size() <= PoMaxProblems + 1, "problems are capped");
    for (size_t i = 0; i < result.problems.size(); ++i) {
        const std::string& problem = result.problems[i];
        const bool last = i + 1 == result.problems.size();
        TD_FUZZ_CHECK(problem.starts_with("line ") || (last && problem.ends_with("more problems not listed")),
                      "each problem names its line");
    }
    for (const auto& [term, text] : result.entries) {
        TD_FUZZ_CHECK(!text.empty(), "an untranslated entry is left out");
        TD_FUZZ_CHECK(IsValidUtf8(term) && IsValidUtf8(text), "terms and texts are UTF-8");
    }
    TD_FUZZ_CHECK(IsValidUtf8(result.language), "the language is UTF-8");
    // The header's language becomes a folder code and a culture.
    const std::string code = Localization::LanguageFromLocale(result.language);
    (void)Localization::RegionFromLocale(result.language);
    (void)Localization::NativeName(code);
    return 0;
}
