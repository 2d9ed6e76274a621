#pragma once
// The local play record: one JSON object a line, one line a finished session, e.g.
//   {"game":"Feed","set":"element_set_1","start":1798000000,"end":1798000300,"seconds":290,"rounds":4}
// start and end are wall-clock Unix seconds; seconds is the time counted in the game (pauses left
// out), which is what the daily limit and the week chart add up. Nothing in it leaves the device.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AtomicFile.h"

namespace td {

struct PlaySession {
    std::string game;  // the game type's name, e.g. "Maze"
    std::string set;   // the set, board or maze played; may be empty
    std::int64_t start = 0;
    std::int64_t end = 0;
    double seconds = 0;
    int rounds = 0;

    bool operator==(const PlaySession&) const = default;
};

// One line, without its newline.
std::string FormatPlaySession(const PlaySession& session);
// Every well-formed line, in order; a torn or foreign line is skipped and counted in `skipped`.
std::vector<PlaySession> ParsePlayRecord(std::string_view text, int* skipped = nullptr);

// The record's file. Each finished session rewrites the file atomically with the new line at the
// end, so a kill loses at most the session being played, and a reader never sees half a line of it.
class PlayRecordFile {
public:
    // Sessions that started more than this many days before the newest are dropped on write.
    static constexpr int KeptDays = 56;
    // A hard cap on lines kept, whatever their dates (about 100 bytes each).
    static constexpr std::size_t MaxSessions = 5000;

    // Empty path: kept in memory only (a headless check without a data directory).
    explicit PlayRecordFile(std::string path);

    const std::vector<PlaySession>& Sessions() const { return _sessions; }
    // False (logged by the writer) when the file could not be written; the session stays in memory.
    bool Append(const PlaySession& session);
    void SetWriteHooks(AtomicWriteHooks hooks) { _hooks = std::move(hooks); }

private:
    void Trim();

    std::string _path;
    std::vector<PlaySession> _sessions;
    AtomicWriteHooks _hooks;
};

}  // namespace td
