/*
 * Swaps the pushes queued by an earlier run for a new set, with a comma-separated string in the
 * preferences as the link between runs. Initialize cancels what SavedIds finds there, clears the
 * key, then queues a push for each entry of DaysAhead and passes its id to Record, which reads the
 * string back, appends and rewrites it.
 */
#include "engagement/reminders/LocalRemainder.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"

namespace td {

namespace {

std::string_view Trim(std::string_view piece) {
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    return piece;
}

}  // namespace

LocalRemainder::LocalRemainder(ILocalPushService& push, IPreferences& preferences, const Localization& localization,
                               IRandom& random, NowFn now)
    : _push(push), _preferences(preferences), _localization(localization), _random(random), _now(std::move(now)) {}

std::vector<int> LocalRemainder::ParseIds(const std::string& stored) {
    std::vector<int> ids;
    std::string_view rest = stored;
    while (true) {
        const size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes the whole rest. ",,7," splits into two
        // empty pieces, "7" and another empty one, and yields just 7.
        const std::string_view piece = Trim(rest.substr(0, comma));
        if (!piece.empty()) {
            int id = 0;
            // from_chars reports success for "12x" with the value 12 and end at the 'x', so end
            // has to be compared as well.
            auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
            // The preferences file is outside input: a bad piece must not stop the other cancels.
            if (error != std::errc() || end != piece.data() + piece.size())
                Log::Warning("LocalRemainder: skipped stored id '{}': not a number", piece);
            else
                ids.push_back(id);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ids;
}

std::vector<int> LocalRemainder::SavedIds() const {
    if (!_preferences.HasKey(ScheduledKey)) return {};
    return ParseIds(_preferences.GetString(ScheduledKey));
}

void LocalRemainder::Initialize() {
    for (int id : SavedIds()) _push.CancelNotification(id);
    // Must come before the loop below: Record appends to whatever is stored, so cancelled ids
    // would otherwise stay in the list.
    _preferences.DeleteKey(ScheduledKey);

    const std::string title = _localization.Translate(HeaderTerm);
    std::vector<std::string> texts;
    for (int i = 1; i <= TextCount; ++i)
        texts.push_back(_localization.Translate(fmt::format("{}{}", TextTermPrefix, i)));

    const DateTimeOffset start = _now();
    for (int days : DaysAhead) {
        const std::string& text = texts[static_cast<size_t>(_random.Range(0, TextCount - 1))];
        Record(_push.QueuePush(title, text, start.AddDays(days)));
    }
    // Saved now, not at exit: a crash must not leave the next start cancelling stale ids.
    _preferences.Save();
}

void LocalRemainder::Record(int id) {
    // QueuePush returns 0 when the manager gave no notification; storing that would leave an id
    // that CancelNotification ignores.
    if (id <= 0) {
        Log::Warning("LocalRemainder: trying save incorrect id ='{}'", id);
        return;
    }
    std::vector<int> ids = SavedIds();
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
        Log::Warning("LocalRemainder: storage already has id={}", id);
        return;
    }
    ids.push_back(id);
    _preferences.SetString(ScheduledKey, fmt::format("{}", fmt::join(ids, ",")));
}

}  // namespace td
