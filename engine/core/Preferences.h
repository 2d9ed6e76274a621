#pragma once
// The persistent key-value store: integers and strings under exact keys such as
// "settings.sfxEnabled". Booleans are kept as the integers 1 and 0.
//
// File layout (text, one entry per line, each line ending in '\n'):
//   tumbledew-preferences 1
//   i settings.sfxEnabled 1
//   s tumbledew.formoms.current Forest walk
//   end 2
// Entries are sorted by key; a string entry with an empty value is written as "s key". In keys
// and values a backslash is doubled, newline, tab and CR become \n \t \r and other control bytes
// \xHH; keys also escape spaces and values a trailing space. Bytes from 0x80 up are written as
// they are, so UTF-8 stays readable. The footer's count catches a file cut short.
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/AtomicFile.h"

namespace td {

using PreferenceValue = std::variant<int, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

// Reads the file layout above. Returns false with a short reason in `error` (and `out` empty) on
// anything it does not accept. Safe on any input bytes.
bool ParsePreferences(std::string_view text, PreferenceMap& out, std::string& error);

// The file text for `entries`; ParsePreferences reads it back exactly.
std::string FormatPreferences(const PreferenceMap& entries);

class IPreferences {
public:
    virtual ~IPreferences() = default;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;  // a string under key gives the default
    virtual void SetInt(std::string_view key, int value) = 0;
    // An int under key gives the default.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void Save() = 0;  // persists pending changes; does nothing when nothing changed

    bool GetBool(std::string_view key, bool defaultValue) const;  // any non-zero int is true
    void SetBool(std::string_view key, bool value);                // stored as 1 or 0
};

// Keeps everything in memory; for tests and for the browser when storage is unavailable.
class MemoryPreferences final : public IPreferences {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void Save() override {}

private:
    PreferenceMap _entries;
};

// Backed by one file, read at construction and rewritten whole by Save. A file that cannot be
// read is renamed to path + ".corrupt" (or ".corrupt.1", ...) and the store starts empty; if it
// cannot be moved aside, Save will not write over it until it can.
class FilePreferences final : public IPreferences {
public:
    explicit FilePreferences(std::string path);

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void Save() override;  // on failure stays dirty so the next Save tries again

    bool IsDirty() const { return _dirty; }
    const std::string& Path() const { return _path; }
    void SetWriteHooks(AtomicWriteHooks hooks) { _hooks = std::move(hooks); }

private:
    void Load();

    std::string _path;
    PreferenceMap _entries;
    AtomicWriteHooks _hooks;
    bool _dirty = false;
    bool _badFileInPlace = false;  // an unreadable file we could not move aside is still at _path
};

}  // namespace td
