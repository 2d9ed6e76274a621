#pragma once
// Time played in games (not on the menu) per local calendar day, the daily limit a grown-up sets,
// and the rest that follows it: once the limit is reached the current round may finish, then the
// games close until the next local day, ten more minutes, or the limit lifted for today.
//
//   from        event                               to
//   Playing     limit reached in a game             WindingDown
//   Playing     limit reached on the menu           Resting
//   WindingDown round finished, game left, or grace Resting   (asks the game to stop)
//   any         limit no longer reached             Playing
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engagement/playtime/PlayRecord.h"
#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Preferences.h"

namespace td {

// The wall clock and the local calendar; tests pass their own.
struct PlayClock {
    std::function<std::int64_t()> now;              // Unix seconds
    std::function<int(std::int64_t)> localDay;      // days since 1970-01-01 in local time
};
PlayClock SystemPlayClock();
int LocalDayOf(std::int64_t unixSeconds);  // by the device's time zone

class PlayTimeModel {
public:
    enum class Rest { Playing, WindingDown, Resting };

    static constexpr std::array<int, 5> LimitChoices{0, 15, 30, 45, 60};  // minutes; 0: off
    static constexpr int ExtraMinutes = 10;
    // A round that never ends (a child who stopped touching) does not hold the rest off for ever.
    static constexpr double WindDownGraceSeconds = 180;

    static constexpr const char* LimitKey = "settings.dailyLimitMinutes";
    static constexpr const char* ExtraDayKey = "playtime.extraDay";
    static constexpr const char* ExtraMinutesKey = "playtime.extraMinutes";
    static constexpr const char* LiftedDayKey = "playtime.liftedDay";

    PlayTimeModel(PlayRecordFile& record, IPreferences& preferences, PlayClock clock);
    PlayTimeModel(const PlayTimeModel&) = delete;
    PlayTimeModel& operator=(const PlayTimeModel&) = delete;

    // A game opened; a session already open is closed first.
    void GameStarted(const std::string& game, const std::string& set);
    void RoundFinished();
    // The open session is written to the record; nothing happens without one.
    void GameStopped();
    // Once a frame with the frame's game time; counts only while a game is open and not paused.
    void Tick(double seconds, bool paused = false);

    ReadOnlyObservable<int> LimitMinutes() const { return _limit; }
    // Any value outside LimitChoices is taken as off.
    void SetLimitMinutes(int minutes);
    void NextLimit();
    // Any number of minutes (0: none) for this run only; the setting stays as it was.
    void SetLimitForThisRun(int minutes);  // off -> 15 -> ... -> 60 -> off
    void AddTenMinutes();
    void LiftForToday();

    ReadOnlyObservable<Rest> RestState() const { return _rest; }
    // Fired when the rest needs the open game closed; the composition stops it.
    const Command<>& StopGameRequested() const { return _stopGame; }
    int RestsShown() const { return _restsShown; }

    bool InGame() const { return _open.has_value(); }
    const std::optional<PlaySession>& OpenSession() const { return _open; }
    double TodaySeconds() const;
    // Today's allowance with extras, in minutes; none without a limit or when lifted for today.
    std::optional<int> TodayAllowanceMinutes() const;
    int Today() const { return _clock.localDay(_clock.now()); }
    const PlayClock& Clock() const { return _clock; }
    const PlayRecordFile& Record() const { return _record; }

private:
    bool LimitReached() const;
    void Evaluate();
    void EnterRest();

    PlayRecordFile& _record;
    IPreferences& _preferences;
    PlayClock _clock;
    ObservableValue<int> _limit{0};
    ObservableValue<Rest> _rest{Rest::Playing};
    Command<> _stopGame;
    std::optional<PlaySession> _open;
    int _day = 0;
    double _recordedToday = 0;  // finished sessions that started today
    double _windingFor = 0;
    int _restsShown = 0;
};

}  // namespace td
