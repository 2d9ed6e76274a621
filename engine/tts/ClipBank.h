#pragma once
// Speech rendered ahead of time: per language a folder <root>/<lang>/ with index.json mapping each
// text to its file ({"Cow": "5d41402abc4b.ogg", ...}). A language's index is read on first use;
// clips are decoded when first asked for and kept up to a budget of decoded bytes, past which the
// longest unasked clips nobody holds are dropped (decoded again if asked again). The folder is outside input: a broken index is
// logged and leaves that language without clips, and a file name that could leave the folder is
// refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace td {

class ClipBank {
public:
    using Loader = std::function<std::shared_ptr<AudioClip>(const std::string& path)>;

    static constexpr std::string_view IndexFileName = "index.json";

    static constexpr std::size_t DefaultBudgetBytes = 8 * 1024 * 1024;

    // loader decodes one file (nullptr when it cannot); empty: LoadClipFromFile.
    explicit ClipBank(std::filesystem::path root, Loader loader = {}, std::size_t budgetBytes = DefaultBudgetBytes);
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    // The file listed for exactly `text` in `language`. A language without an index yet is looked
    // for again on each call: the browser fetches a language's clips when it is chosen.
    std::optional<std::filesystem::path> Find(std::string_view language, std::string_view text);
    // The decoded clip, or nullptr when there is none or it does not decode (tried once per file).
    std::shared_ptr<const AudioClip> Clip(std::string_view language, std::string_view text);

    // Bytes of the decoded clips kept now.
    std::size_t DecodedBytes() const { return _decodedBytes; }

    // The file name the clip of `text` gets: a hash of its UTF-8 bytes, the same on every machine.
    static std::string FileNameFor(std::string_view text);
    // Plain names only: no folder parts, nothing hidden.
    static bool IsSafeFileName(std::string_view name);

private:
    struct Language {
        bool indexed = false;  // an index was read; until then each lookup looks again
        std::map<std::string, std::string, std::less<>> files;  // text -> file name
        struct Kept {
            std::shared_ptr<const AudioClip> clip;  // nullptr: does not decode, not retried
            std::uint64_t lastAsked = 0;
        };
        std::map<std::string, Kept, std::less<>> decoded;  // by file name
    };
    void KeepWithinBudget();

    Language& LanguageFor(std::string_view code);
    Language ReadIndex(std::string_view code) const;

    std::filesystem::path _root;
    Loader _loader;
    std::map<std::string, Language, std::less<>> _languages;
    std::size_t _budgetBytes;
    std::size_t _decodedBytes = 0;
    std::uint64_t _asks = 0;
};

}  // namespace td
