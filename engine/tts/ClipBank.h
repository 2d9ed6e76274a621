#pragma once
// Speech rendered ahead of time: per language a folder <root>/<lang>/ with index.json mapping each
// text to its file ({"Cow": "5d41402abc4b.ogg", ...}). A language's index is read on first use;
// clips are decoded when first asked for and kept. The folder is outside input: a broken index is
// logged and leaves that language without clips, and a file name that could leave the folder is
// refused.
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

    // loader decodes one file (nullptr when it cannot); empty: LoadClipFromFile.
    explicit ClipBank(std::filesystem::path root, Loader loader = {});
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    // The file listed for exactly `text` in `language`. A language without an index yet is looked
    // for again on each call: the browser fetches a language's clips when it is chosen.
    std::optional<std::filesystem::path> Find(std::string_view language, std::string_view text);
    // The decoded clip, or nullptr when there is none or it does not decode (tried once per file).
    std::shared_ptr<const AudioClip> Clip(std::string_view language, std::string_view text);

    // The file name the clip of `text` gets: a hash of its UTF-8 bytes, the same on every machine.
    static std::string FileNameFor(std::string_view text);
    // Plain names only: no folder parts, nothing hidden.
    static bool IsSafeFileName(std::string_view name);

private:
    struct Language {
        bool indexed = false;  // an index was read; until then each lookup looks again
        std::map<std::string, std::string, std::less<>> files;  // text -> file name
        std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> decoded;  // by file name
    };

    Language& LanguageFor(std::string_view code);
    Language ReadIndex(std::string_view code) const;

    std::filesystem::path _root;
    Loader _loader;
    std::map<std::string, Language, std::less<>> _languages;
};

}  // namespace td
