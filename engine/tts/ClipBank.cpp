/*
 * Turns a language and a text into a clip's path or its decoded audio. Both lookups go through
 * LanguageFor, which reads the language's index when needed and hands back its tables; Clip then
 * decodes through the loader and keeps the result in those tables. The byte total and the ask
 * counter span all languages, so decoding in one language can push out a clip of another. Nothing
 * here locks, so calls from several threads must be kept apart by the caller.
 */
#include "engine/tts/ClipBank.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/ClipLoader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/SafeNames.h"
#include "engine/core/Log.h"

namespace td {

namespace {

// Language codes name folders too ("en", "pt_BR"); anything else is not ours.
bool IsLanguageCode(std::string_view code) {
    // The code becomes a folder name under the root. With dots and slashes excluded, "../x" fails
    // here before a path is built from it.
    if (code.empty() || code.size() > 16) return false;
    for (char c : code)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::size_t ClipBytes(const AudioClip& clip) { return clip.Samples().size() * sizeof(std::int16_t); }

}  // namespace

ClipBank::ClipBank(std::filesystem::path root, Loader loader, std::size_t budgetBytes)
    : _root(std::move(root)),
      _loader(loader ? std::move(loader) : Loader([](const std::string& path) { return LoadClipFromFile(path); })),
      _budgetBytes(budgetBytes) {}

// Lookups take their names from the index and do not call this, so a changed constant alters the
// names of newly made clips but not the ones an index already lists.
std::string ClipBank::FileNameFor(std::string_view text) {
    // FNV-1a over the bytes, then a finaliser so short texts ("1", "2") differ in every digit; 48 bits
    // keep names short, and a clash among a few hundred texts is far off (the clip tool refuses one).
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    // Dropping the low 16 bits leaves 48, which is 12 hex digits; the padding keeps leading zeros,
    // so the name's length is constant.
    return fmt::format("{:012x}.ogg", hash >> 16);
}

bool ClipBank::IsSafeFileName(std::string_view name) {
    // A plain name in the language's folder: no folders, nothing hidden.
    return IsSafeContentPath(name) && name.find('/') == std::string_view::npos && name.front() != '.';
}

// Answers from the index alone: a path comes back even if the listed file does not exist.
std::optional<std::filesystem::path> ClipBank::Find(std::string_view language, std::string_view text) {
    auto& entry = LanguageFor(language);
    auto found = entry.files.find(text);
    if (found == entry.files.end()) return std::nullopt;
    return _root / std::string(language) / found->second;
}

std::shared_ptr<const AudioClip> ClipBank::Clip(std::string_view language, std::string_view text) {
    auto& entry = LanguageFor(language);
    auto found = entry.files.find(text);
    if (found == entry.files.end()) return nullptr;
    const std::string& file = found->second;
    // Keyed by file rather than by text, so two texts listed with the same file share one decoded
    // clip.
    if (auto done = entry.decoded.find(file); done != entry.decoded.end()) {
        done->second.lastAsked = ++_asks;
        return done->second.clip;
    }
    std::shared_ptr<const AudioClip> clip = _loader((_root / std::string(language) / file).string());
    if (!clip) Log::Warning("Speech clip '{}' for '{}' does not decode; it is spoken live", file, text);
    entry.decoded.emplace(file, Language::Kept{clip, ++_asks});  // a failure is kept too, so it is not retried every time
    if (clip) {
        // Runs after the entry is stored and while the local `clip` still holds a second
        // reference, so the new clip cannot be dropped by its own arrival. A clip larger than the
        // whole budget therefore stays at least until a later decode.
        _decodedBytes += ClipBytes(*clip);
        KeepWithinBudget();
    }
    return clip;
}

// Drops one clip per pass, searching all languages again each time. Entries with a null clip are
// passed over: they add no bytes, and erasing them would make the failed file be tried again.
void ClipBank::KeepWithinBudget() {
    while (_decodedBytes > _budgetBytes) {
        // The clip asked for longest ago that only the bank holds (one playing stays).
        std::map<std::string, Language::Kept, std::less<>>* in = nullptr;
        std::map<std::string, Language::Kept, std::less<>>::iterator oldest;
        for (auto& [code, language] : _languages)
            for (auto it = language.decoded.begin(); it != language.decoded.end(); ++it)
                if (it->second.clip && it->second.clip.use_count() == 1 && (!in || it->second.lastAsked < oldest->second.lastAsked)) {
                    in = &language.decoded;
                    oldest = it;
                }
        // What is left is in use elsewhere, so the total may stay above the budget until a later
        // decode tries again.
        if (!in) return;
        // The size must be read before the erase, which frees the clip.
        _decodedBytes -= ClipBytes(*oldest->second.clip);
        in->erase(oldest);
    }
}

// The returned reference stays valid when other languages are added, as map nodes do not move.
// Replacing the entry loses no decoded clips: without an index it has no files, so nothing was
// decoded into it and the byte total still agrees.
ClipBank::Language& ClipBank::LanguageFor(std::string_view code) {
    auto found = _languages.find(code);
    if (found != _languages.end() && found->second.indexed) return found->second;
    if (found == _languages.end()) found = _languages.emplace(std::string(code), Language{}).first;
    found->second = ReadIndex(code);
    return found->second;
}

// Only a missing index leaves `indexed` false, so that LanguageFor looks again. One that is
// refused or malformed counts as read, with no files, and is not read again by this bank.
ClipBank::Language ClipBank::ReadIndex(std::string_view code) const {
    Language language;
    if (!IsLanguageCode(code)) {
        Log::Warning("Speech clips: '{}' is not a language code; no clips for it", code);
        language.indexed = true;  // never one: not worth looking again
        return language;
    }
    const auto path = _root / std::string(code) / std::string(IndexFileName);
    FileRead read = ReadRegularFile(path.string(), MaxContentIndexBytes, Links::Follow);
    if (read.status == ReadStatus::Missing) {
        Log::Debug("Speech clips: no index at {}", path.string());
        return language;
    }
    language.indexed = true;
    if (!read.Ok()) {
        Log::Warning("Speech clips: {} is refused ({}); the language is spoken live", path.string(), read.reason);
        return language;
    }
    const auto index = nlohmann::json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
    if (index.is_discarded() || !index.is_object()) {
        Log::Warning("Speech clips: {} is not an object of text to file; the language is spoken live", path.string());
        return language;
    }
    for (const auto& [utterance, value] : index.items()) {
        // The type test must come first, since get_ref throws on a value that is not a string. A
        // refused entry is skipped and the others still load.
        if (!value.is_string() || !IsSafeFileName(value.get_ref<const std::string&>())) {
            Log::Warning("Speech clips: {} lists '{}' with the file {}, which is refused", path.string(), utterance,
                         value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            continue;
        }
        language.files.emplace(utterance, value.get<std::string>());
    }
    Log::Debug("Speech clips: {} clips for '{}'", language.files.size(), code);
    return language;
}

}  // namespace td
