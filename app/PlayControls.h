#pragma once
// The grown-ups' controls over play, composed: the play record and daily limit with the rest
// screen, the child lock with its hold on closing, full screen and the keyboard, and the week
// chart in the parents' corner. Watches the games from outside; no game knows about it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/GameModel.h"
#include "engagement/playtime/ChildLock.h"
#include "engagement/playtime/PlayTime.h"
#include "engagement/playtime/views/RestScreen.h"
#include "engagement/playtime/views/WeekChart.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/EngineHost.h"
#include "core/GameModule.h"
#include "navigation/gate/ParentalGatesModel.h"

namespace td {

// A full-screen game's room and the name its sessions are recorded under.
struct PlayedRoom {
    std::string name;
    GameModule* module;
};

// The games whose time counts: the session games of the board, and the rooms of their own.
struct PlayedGames {
    GameModel& board;  // the drag-and-drop games and the scratch picture
    SignalBus& bus;
    std::vector<PlayedRoom> rooms;
};

struct PlayControlsDeps {
    EngineHost& host;
    std::optional<std::filesystem::path> dataDir;  // none: the record stays in memory
    IPreferences& preferences;
    ParentalGatesModel& gate;
    AudioMixer& mixer;
    std::function<void(const std::string& term)> sayTerm;
    PlayClock clock = SystemPlayClock();  // what "today" is for the daily limit and the week
};

struct PlayViewsDeps {
    Node& popups;               // the grown-ups' popup layer
    Node& restCanvas;           // a canvas above the games, below the popups
    Node* settingsPanel;        // where the two settings rows go, or none
    float settingsRowsTop;      // the top of their row, below the panel's top
    float settingsRowHeight;
    float settingsRowsX;        // the centre of the rows' column
    float settingsRowWidth;     // the two half rows share it
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization;
    std::function<std::shared_ptr<Sprite>(const std::string& game)> pictureFor;
};

class PlayControls {
public:
    static constexpr double MusicFadeSeconds = 20;
    static constexpr int SettingsRows = 1;  // the row the settings popup keeps for the lock and the limit

    PlayControls(PlayControlsDeps deps, PlayedGames games);
    PlayControls(const PlayControls&) = delete;
    PlayControls& operator=(const PlayControls&) = delete;
    ~PlayControls();

    void BuildViews(const PlayViewsDeps& deps);
    // Opens the week chart (the parents' corner's chart button, behind the gate already).
    void ShowWeek();
    // The chart's button on the parents' corner's card, top left (the corner is behind the gate).
    void AddWeekButton(Node& popups);

    PlayTimeModel& PlayTime() { return *_playTime; }
    ChildLockModel& ChildLock() { return *_childLock; }
    const RestScreen& RestView() const { return _rest; }
    const WeekChart& WeekView() const { return _week; }

private:
    void Frame(double dt);
    // The game open now, as "Game" and its set; empty when none is.
    std::pair<std::string, std::string> OpenGame() const;
    void StopOpenGame();
    void ApplyLock(bool on);
    void FadeMusic(double dt);

    PlayControlsDeps _deps;
    PlayedGames _games;
    std::unique_ptr<PlayRecordFile> _record;
    std::unique_ptr<PlayTimeModel> _playTime;
    std::unique_ptr<ChildLockModel> _childLock;
    ViewManager* _views = nullptr;
    Tweener* _tweener = nullptr;
    RestScreen _rest;
    WeekChart _week;
    std::string _boardSet;
    std::pair<std::string, std::string> _open;
    bool _stopPending = false;
    std::optional<float> _musicBefore;  // the music group's volume before a rest faded it
    double _fadeElapsed = 0;
    Subscription _fullscreenAnswer;
    Subscriptions _subscriptions;
};

}  // namespace td
