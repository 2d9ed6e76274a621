/*
 * Turns finished sessions into JSON lines and back, and keeps the list in memory in step with its
 * file. The constructor loads what it can read; after that, Append adds a session, trims the list
 * and writes the whole list out again. Lines that could not be parsed are not in the list, so the
 * next successful write leaves them out of the file.
 */
#include "engagement/playtime/PlayRecord.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Log.h"

namespace td {

std::string FormatPlaySession(const PlaySession& s) {
    nlohmann::json j{{"game", s.game}, {"set", s.set},         {"start", s.start},
                     {"end", s.end},   {"seconds", s.seconds}, {"rounds", s.rounds}};
    // Invalid UTF-8 in a set name must not make the whole record unwritable.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<PlaySession> ParsePlayRecord(std::string_view text, int* skipped) {
    std::vector<PlaySession> sessions;
    int bad = 0;
    while (!text.empty()) {
        auto newline = text.find('\n');
        // Without a newline, find gives npos and substr takes all that is left, so an unterminated
        // last line is parsed too.
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (line.empty()) continue;
        // With exceptions off, broken JSON gives a discarded value; is_object is then false and
        // the line counts as bad.
        auto j = nlohmann::json::parse(line, nullptr, false);
        bool ok = j.is_object() && j.contains("game") && j["game"].is_string() && j.contains("start") &&
                  j["start"].is_number_integer() && j.contains("end") && j["end"].is_number_integer() &&
                  j.contains("seconds") && j["seconds"].is_number() && j.contains("rounds") &&
                  j["rounds"].is_number_integer();
        if (!ok) {
            ++bad;
            continue;
        }
        PlaySession s;
        s.game = j["game"].get<std::string>();
        // The set is optional: when missing or not a string it stays empty and the line is still
        // accepted.
        if (j.contains("set") && j["set"].is_string()) s.set = j["set"].get<std::string>();
        s.start = j["start"].get<std::int64_t>();
        s.end = j["end"].get<std::int64_t>();
        s.seconds = std::max(0.0, j["seconds"].get<double>());
        s.rounds = std::max(0, j["rounds"].get<int>());
        sessions.push_back(std::move(s));
    }
    if (skipped) *skipped = bad;
    return sessions;
}

PlayRecordFile::PlayRecordFile(std::string path) : _path(std::move(path)) {
    if (_path.empty()) return;
    auto text = ReadWholeFile(_path);
    if (!text) return;
    int skipped = 0;
    _sessions = ParsePlayRecord(*text, &skipped);
    if (skipped > 0) Log::Warning("PlayRecord: skipped {} unreadable lines of {}", skipped, _path);
}

void PlayRecordFile::Trim() {
    // Age is measured from the newest start, not from the clock. With a newest start of
    // 1798000000, 56 days are 4838400 s, so sessions before 1793161600 go and one exactly there
    // stays.
    std::int64_t newest = 0;
    for (auto& s : _sessions) newest = std::max(newest, s.start);
    const std::int64_t oldest = newest - std::int64_t{KeptDays} * 24 * 3600;
    std::erase_if(_sessions, [oldest](const PlaySession& s) { return s.start < oldest; });
    // New sessions go to the back, so the cap removes the earliest added first.
    if (_sessions.size() > MaxSessions)
        _sessions.erase(_sessions.begin(), _sessions.begin() + static_cast<std::ptrdiff_t>(_sessions.size() - MaxSessions));
}

bool PlayRecordFile::Append(const PlaySession& session) {
    _sessions.push_back(session);
    Trim();
    if (_path.empty()) return true;
    std::string text;
    for (auto& s : _sessions) {
        text += FormatPlaySession(s);
        text += '\n';
    }
    return WriteFileAtomically(_path, text, &_hooks);
}

}  // namespace td
