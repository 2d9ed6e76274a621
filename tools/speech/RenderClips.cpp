// td_render_clips: renders every fixed utterance of each language to OGG Vorbis with espeak-ng, so
// the game plays those clips instead of synthesising them (and the browser build has a voice).
//
//   td_render_clips --po assets/localization --out assets/speech [--quality 0.3]
//   td_render_clips --po assets/localization --out assets/speech --check
//
// Output per language: <out>/<lang>/<hash>.ogg and index.json {"text": "<hash>.ogg"}. The same input
// gives the same bytes; files whose bytes would not change are left alone, clips no text uses any
// more are removed. --check renders nothing and exits 1 when an utterance has no clip.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/localization/Localization.h"
#include "engine/localization/PoParser.h"
#include "engine/tts/ClipBank.h"
#include "engine/tts/EspeakSynthesiser.h"
#include "tools/speech/ClipRendering.h"

namespace fs = std::filesystem;
using namespace td;

namespace {

struct Options {
    fs::path po;
    fs::path out;
    float quality = 0.3f;
    bool check = false;
};

// What one .po file contributes: the code names the output folder, and code and region together
// select the voice.
struct Language {
    std::string code;
    std::string region;  // picks among a language's voices
    fs::path source;
    std::vector<std::string> utterances;
};

// Nothing means the file could not be opened; an empty file gives an empty string, so callers can
// tell the two apart.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Writes only when the bytes differ, so a second run leaves the tree as it was.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    // A missing file counts as different and is written.
    if (auto old = ReadFile(path); old && *old == bytes) return true;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Guards the clean-up in Render, so that it deletes nothing but clips. A match is 12 hex digits
// plus ".ogg", 16 characters in all: "0123456789ab.ogg" passes, "index.json" does not. The length
// is tested first because the digit scan reads 12 characters without checking.
bool IsOurClipName(const std::string& name) {
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    return name.size() == 16 && name.ends_with(".ogg") && std::all_of(name.begin(), name.begin() + 12, hex);
}

// Turns each readable .po file into a Language. A file that can't be read or names no language is
// skipped with a warning, and parse problems are only reported. A folder that can't be opened
// gives an empty list, which main treats as an error.
std::vector<Language> ReadLanguages(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".po") files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the order of work and of messages the same
    // between runs.
    std::sort(files.begin(), files.end());
    std::vector<Language> languages;
    for (const auto& path : files) {
        auto text = ReadFile(path);
        if (!text) {
            fmt::print(stderr, "warning: cannot read {}\n", path.string());
            continue;
        }
        const PoParseResult po = ParsePo(*text);
        for (const auto& problem : po.problems) fmt::print(stderr, "warning: {}: {}\n", path.string(), problem);
        // The language given inside the file wins over the file name, which is used only when the
        // file gives none.
        const std::string code = Localization::LanguageFromLocale(po.language.empty() ? path.stem().string()
                                                                                      : po.language);
        if (code.empty()) {
            fmt::print(stderr, "warning: {} names no language; skipped\n", path.string());
            continue;
        }
        const std::string locale = po.language.empty() ? path.stem().string() : po.language;
        std::string region = Localization::RegionFromLocale(locale);
        // A bare language code carries no region, so the language's default one steers the choice
        // of voice.
        if (region.empty()) region = Localization::DefaultRegion(code);
        languages.push_back({code, region, path, FixedUtterances(po)});
    }
    return languages;
}

// The last argument makes the parser return a discarded value instead of throwing. That value is
// not an object, so a broken index reads as an empty one, just like a missing file, and Check then
// reports all utterances as missing.
nlohmann::json ReadIndex(const fs::path& path) {
    auto text = ReadFile(path);
    if (!text) return nlohmann::json::object();
    auto index = nlohmann::json::parse(*text, nullptr, false);
    return index.is_object() ? index : nlohmann::json::object();
}

// Every utterance listed, with a file that exists.
int Check(const Options& options, const std::vector<Language>& languages) {
    int missingTotal = 0;
    for (const auto& language : languages) {
        const auto folder = options.out / language.code;
        const auto index = ReadIndex(folder / std::string(ClipBank::IndexFileName));
        std::vector<std::string> missing;
        for (const auto& text : language.utterances) {
            auto entry = index.find(text);
            // The order of the tests matters: the iterator must be valid before it is
            // dereferenced, the entry must be a string before it is read as one, and the name is
            // vetted before it is joined to the folder.
            const bool ok = entry != index.end() && entry->is_string() &&
                            ClipBank::IsSafeFileName(entry->get<std::string>()) &&
                            fs::is_regular_file(folder / entry->get<std::string>());
            if (!ok) missing.push_back(text);
        }
        fmt::print("{}: {} utterances, {} without a clip\n", language.code, language.utterances.size(),
                   missing.size());
        // Long lists are cut: 23 missing texts print 20 lines and then "... and 3 more".
        for (size_t i = 0; i < missing.size() && i < 20; ++i) fmt::print("  missing: '{}'\n", missing[i]);
        if (missing.size() > 20) fmt::print("  ... and {} more\n", missing.size() - 20);
        missingTotal += static_cast<int>(missing.size());
    }
    return missingTotal == 0 ? 0 : 1;
}

// Makes the clips, index and clean-up for one language after another. A failed text or a language
// without a voice is counted and passed over, so the rest still gets rendered. Returns 2 when the
// synthesiser can't be used, 1 after any counted failure and 0 otherwise.
int Render(const Options& options, const std::vector<Language>& languages) {
    EspeakSynthesiser synthesiser;
    if (!synthesiser.IsAvailable()) {
        fmt::print(stderr, "error: espeak-ng is not available\n");
        return 2;
    }
    const auto voices = synthesiser.ListVoices();
    int failures = 0;
    for (const auto& language : languages) {
        // The same voice the game takes: Brazilian Portuguese, not Portugal's.
        const auto voice = PickVoice(voices, language.code, language.region);
        if (!voice) {
            fmt::print(stderr, "error: {}: espeak-ng has no voice for it; left to live speech\n", language.code);
            // Counts as one failure however many utterances the language has, and leaves its
            // existing folder untouched.
            ++failures;
            continue;
        }
        const auto folder = options.out / language.code;
        fs::create_directories(folder);
        // Starts empty rather than from the old index, so texts that are no longer used drop out.
        nlohmann::json index = nlohmann::json::object();
        std::map<std::string, std::string> owners;  // file name -> text, to catch a hash clash
        std::uintmax_t bytes = 0;
        double seconds = 0.0;
        for (const auto& text : language.utterances) {
            const std::string name = ClipBank::FileNameFor(text);
            // On a clash emplace keeps the first text and returns its entry, so the message can
            // show both. The second text gets no clip, as writing it would overwrite the first
            // one's. Names are recorded before synthesis, which also protects an older clip from
            // the clean-up below when its text fails in this run.
            if (auto [owner, added] = owners.emplace(name, text); !added) {
                fmt::print(stderr, "error: {}: '{}' and '{}' share the clip name {}\n", language.code, owner->second,
                           text, name);
                ++failures;
                continue;
            }
            std::string error;
            const auto pcm = synthesiser.Synthesise(text, *voice, 1.0f, 1.0f, 1.0f, error);
            if (pcm.empty()) {
                fmt::print(stderr, "error: {}: '{}': {}\n", language.code, text, error);
                ++failures;
                continue;
            }
            // Taking the serial from the name keeps it fixed for a given text, which repeatable
            // bytes depend on. The first 8 hex digits make a 32-bit number, and the mask drops its
            // top bit so that it fits a non-negative int: "ffffffff" becomes 2147483647.
            const int serial = static_cast<int>(std::stoull(name.substr(0, 8), nullptr, 16) & 0x7FFFFFFF);
            const auto ogg = EncodeOggVorbis(pcm, synthesiser.SampleRate(), options.quality, serial);
            if (ogg.empty() || !WriteIfChanged(folder / name, std::string(ogg.begin(), ogg.end()))) {
                fmt::print(stderr, "error: {}: '{}': could not encode or write {}\n", language.code, text, name);
                ++failures;
                continue;
            }
            // Reached only once the clip is in place, so the index never lists a text that failed
            // in this run.
            index[text] = name;
            bytes += ogg.size();
            // One channel, so samples divided by rate give seconds: 44100 samples at 22050 Hz are
            // 2 s.
            seconds += static_cast<double>(pcm.size()) / synthesiser.SampleRate();
        }
        // Must come after the loop above, when owners holds the names of all current utterances.
        // Files not named like a clip, the index among them, stay.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (IsOurClipName(name) && !owners.contains(name)) fs::remove(entry.path());
        }
        // The JSON object keeps its keys sorted, so equal contents give equal text and an
        // unchanged index is not rewritten.
        const std::string indexText = index.dump(2) + "\n";
        WriteIfChanged(folder / std::string(ClipBank::IndexFileName), indexText);
        bytes += indexText.size();
        fmt::print("{}: {} clips with {} ({}), {:.1f} s of speech, {:.0f} KB\n", language.code, index.size(),
                   voice->name, voice->culture, seconds, static_cast<double>(bytes) / 1024.0);
    }
    return failures == 0 ? 0 : 1;
}

// Returns the exit code for a bad command line, so that main can print the help and leave in one
// statement.
int Usage() {
    fmt::print(stderr, "usage: td_render_clips --po DIR --out DIR [--quality Q] [--check]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read the value as an option. With "--out" as the last argument there is nothing to take,
        // and main shows the usage.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "--po" || arg == "--out" || arg == "--quality") {
            auto v = value();
            if (!v) return Usage();
            if (arg == "--po") options.po = *v;
            else if (arg == "--out") options.out = *v;
            else options.quality = std::strtof(v->c_str(), nullptr);
        } else {
            return Usage();
        }
    }
    // Both folders are required with --check as well, since it compares the texts of one with the
    // clips of the other.
    if (options.po.empty() || options.out.empty()) return Usage();
    const auto languages = ReadLanguages(options.po);
    if (languages.empty()) {
        fmt::print(stderr, "error: no .po files in {}\n", options.po.string());
        return 2;
    }
    return options.check ? Check(options, languages) : Render(options, languages);
}
