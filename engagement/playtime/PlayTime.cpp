/*
 * Adds up the day's play and moves the rest state between playing, winding down and resting.
 * GameStarted opens a session, Tick feeds it time, and GameStopped moves it to the record and into
 * _recordedToday; today's total is that sum plus the open session. Changes to the limit, the
 * extras or the session end in Evaluate, which compares the total with the allowance. Extras and
 * the lift are stored in the preferences with the day they were given, so they lapse when _day
 * moves on.
 */
#include "engagement/playtime/PlayTime.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/core/Log.h"

namespace td {

int LocalDayOf(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // If the conversion fails the offset is 0 and the day is counted in UTC.
    long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
    std::int64_t shifted = unixSeconds + offset;
    // Integer division rounds towards zero, so negative times are shifted first to round down: -1
    // gives -86400 / 86400 = day -1, while 86399 gives day 0.
    return static_cast<int>((shifted >= 0 ? shifted : shifted - 86399) / 86400);
}

PlayClock SystemPlayClock() {
    return {[] {
                return static_cast<std::int64_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                        .count());
            },
            LocalDayOf};
}

namespace {
bool IsChoice(int minutes) {
    return std::find(PlayTimeModel::LimitChoices.begin(), PlayTimeModel::LimitChoices.end(), minutes) !=
           PlayTimeModel::LimitChoices.end();
}
}  // namespace

PlayTimeModel::PlayTimeModel(PlayRecordFile& record, IPreferences& preferences, PlayClock clock)
    : _record(record), _preferences(preferences), _clock(std::move(clock)) {
    int stored = _preferences.GetInt(LimitKey, 0);
    if (!IsChoice(stored)) {
        Log::Warning("PlayTime: {} = {} is not a limit the settings offer; no limit", LimitKey, stored);
        stored = 0;
    }
    _limit.Set(stored);
    // Set before the sum below, which picks the recorded sessions that started on this day.
    _day = Today();
    for (auto& s : _record.Sessions())
        if (_clock.localDay(s.start) == _day) _recordedToday += s.seconds;
    Evaluate();
}

void PlayTimeModel::GameStarted(const std::string& game, const std::string& set) {
    GameStopped();
    PlaySession s;
    s.game = game;
    s.set = set;
    s.start = s.end = _clock.now();
    _open = std::move(s);
    Evaluate();
    // Nothing should open a game under the rest screen; if something does, it closes again.
    if (_rest.Value() == Rest::Resting) {
        // The command runs while the session is still open. If its handler already calls
        // GameStopped, the call below finds no session and does nothing.
        _stopGame.Execute();
        GameStopped();
    }
}

void PlayTimeModel::RoundFinished() {
    if (!_open) return;
    ++_open->rounds;
    // The round is counted first, because EnterRest closes the session and writes it to the
    // record.
    if (_rest.Value() == Rest::WindingDown) EnterRest();
}

void PlayTimeModel::GameStopped() {
    if (!_open) return;
    PlaySession s = std::move(*_open);
    // Emptied before the seconds move to _recordedToday, or TodaySeconds would count them twice.
    // With no open session, the Evaluate below goes straight to resting when the limit is reached.
    _open.reset();
    // A clock set back during play must not give an end before the start.
    s.end = std::max(s.start, _clock.now());
    if (_clock.localDay(s.start) == _day) _recordedToday += s.seconds;
    _record.Append(s);
    Evaluate();
}

void PlayTimeModel::Tick(double seconds, bool paused) {
    int today = Today();
    if (today != _day) {
        // A new local day: yesterday's minutes, extras and lift no longer count. A game played
        // over midnight is split, so each day keeps its own part.
        std::optional<PlaySession> carried = _open;
        // GameStopped empties _open, which is why the copy is taken first; it goes on below as a
        // new session with its counts at zero.
        GameStopped();
        _day = today;
        _recordedToday = 0;
        if (carried) {
            carried->start = carried->end = _clock.now();
            carried->seconds = 0;
            carried->rounds = 0;
            _open = std::move(carried);
        }
        Evaluate();
    }
    if (_open && !paused && seconds > 0) _open->seconds += seconds;
    if (_rest.Value() == Rest::WindingDown && !paused) {
        // Paused time does not use up the grace.
        _windingFor += seconds;
        if (_windingFor >= WindDownGraceSeconds) {
            Log::Info("PlayTime: the round did not finish in {} s; resting now", WindDownGraceSeconds);
            EnterRest();
            return;
        }
    }
    Evaluate();
}

void PlayTimeModel::SetLimitMinutes(int minutes) {
    if (!IsChoice(minutes)) minutes = 0;
    _limit.Set(minutes);
    _preferences.SetInt(LimitKey, minutes);
    _preferences.Save();
    Evaluate();
}

void PlayTimeModel::SetLimitForThisRun(int minutes) {
    // Values the settings do not offer are allowed here. After such a value NextLimit finds no
    // match and starts again at 0, as it does after 60.
    _limit.Set(std::max(0, minutes));
    Evaluate();
}

void PlayTimeModel::NextLimit() {
    auto it = std::find(LimitChoices.begin(), LimitChoices.end(), _limit.Value());
    SetLimitMinutes(it == LimitChoices.end() || it + 1 == LimitChoices.end() ? LimitChoices.front() : *(it + 1));
}

void PlayTimeModel::AddTenMinutes() {
    int extra = _preferences.GetInt(ExtraDayKey, -1) == _day ? _preferences.GetInt(ExtraMinutesKey, 0) : 0;
    // Ten minutes more than now: a limit passed long ago (time on a lifted day) still gives ten.
    int playedMinutes = static_cast<int>(TodaySeconds() / 60);
    int base = std::max(_limit.Value() + extra, playedMinutes);
    _preferences.SetInt(ExtraDayKey, _day);
    // Stored relative to the limit, which TodayAllowanceMinutes adds back. With a limit of 30, no
    // extra and 50 minutes played, base is 50, the stored extra is 30 and the new allowance is 60.
    _preferences.SetInt(ExtraMinutesKey, base + ExtraMinutes - _limit.Value());
    _preferences.Save();
    Evaluate();
}

void PlayTimeModel::LiftForToday() {
    _preferences.SetInt(LiftedDayKey, _day);
    _preferences.Save();
    Evaluate();
}

double PlayTimeModel::TodaySeconds() const { return _recordedToday + (_open ? _open->seconds : 0); }

std::optional<int> PlayTimeModel::TodayAllowanceMinutes() const {
    if (_limit.Value() <= 0) return std::nullopt;
    if (_preferences.GetInt(LiftedDayKey, -1) == _day) return std::nullopt;
    int extra = _preferences.GetInt(ExtraDayKey, -1) == _day ? _preferences.GetInt(ExtraMinutesKey, 0) : 0;
    return _limit.Value() + std::max(0, extra);
}

bool PlayTimeModel::LimitReached() const {
    auto allowance = TodayAllowanceMinutes();
    // The small margin covers rounding in a sum of many frame times, which may end just under a
    // full 900 s for 15 minutes.
    return allowance && TodaySeconds() + 1e-6 >= *allowance * 60.0;
}

void PlayTimeModel::EnterRest() {
    _windingFor = 0;
    if (_rest.Value() == Rest::Resting) return;
    ++_restsShown;
    Log::Info("PlayTime: today's {} minutes are played; resting", _limit.Value());
    // Set before GameStopped, whose own Evaluate returns early once resting; otherwise it would
    // enter the rest a second time and count it twice.
    _rest.Set(Rest::Resting);
    if (_open) _stopGame.Execute();
    GameStopped();
}

void PlayTimeModel::Evaluate() {
    // Extra minutes, a lift, a higher limit or a new day all leave the rest through this branch.
    if (!LimitReached()) {
        _windingFor = 0;
        _rest.Set(Rest::Playing);
        return;
    }
    if (_rest.Value() == Rest::Resting) return;
    // An open game gets to finish its round; RoundFinished, GameStopped or the grace in Tick then
    // ends the wait.
    if (_open) {
        _rest.Set(Rest::WindingDown);
        return;
    }
    EnterRest();
}

}  // namespace td
