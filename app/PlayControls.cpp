/*
 * Watches the games from outside and turns what it sees into play sessions, a daily limit and a
 * held window. The constructor wires the models to the host, the games and the signal bus; after
 * that Frame drives the work, comparing the open game with the last one seen, passing time to the
 * play time model, carrying out a pending stop and fading the music. Requests to stop only set a
 * flag, which Frame acts on. BuildViews has to run before ShowWeek or AddWeekButton can have an
 * effect, since it supplies the view manager and the tweener they use.
 */
#include "app/PlayControls.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "audio/settings/views/SettingsArt.h"
#include "engagement/playtime/views/PlayArt.h"
#include "engine/ui/PopupKit.h"

namespace td {

namespace {
// The level the music group sinks to in a rest, on the mixer's own scale.
constexpr float Silent = -80;
constexpr float HalfRowGap = 16;
}  // namespace

PlayControls::PlayControls(PlayControlsDeps deps, PlayedGames games) : _deps(std::move(deps)), _games(std::move(games)) {
    _record = std::make_unique<PlayRecordFile>(_deps.dataDir ? (*_deps.dataDir / "playrecord.jsonl").string() : "");
    _playTime = std::make_unique<PlayTimeModel>(*_record, _deps.preferences, _deps.clock);
    // A negative option leaves the model's limit alone. Zero is passed on too: the settings row
    // shows it as no limit.
    if (int minutes = _deps.host.Options().dailyLimitMinutes; minutes >= 0) _playTime->SetLimitForThisRun(minutes);
    ParentalGatesModel* gate = &_deps.gate;
    _childLock = std::make_unique<ChildLockModel>(_deps.preferences, [gate] { return gate->Show(true); },
                                                  _deps.host.Options().childLock);
    _subscriptions += _childLock->Enabled().Subscribe([this](bool on) { ApplyLock(on); });
    _subscriptions += _childLock->QuitApproved().Subscribe([this] { _deps.host.Quit(); });
    _deps.host.SetCloseHandler([this] { _childLock->RequestClose(); });
    // Out of full screen on purpose: a grown-up may stay out; anyone else is taken back in.
    _deps.host.SetFullscreenLeftHandler([this, gate] {
        // One member holds the wait for an answer, so leaving full screen again replaces the
        // earlier wait. The lock is read when the answer comes, not when the window left full
        // screen.
        _fullscreenAnswer = gate->Show(true).Subscribe([this](bool right) {
            if (!right && _childLock->Enabled().Value()) _deps.host.SetKiosk(true);
        });
    });

    _subscriptions += _games.board.GameEventsObservable().Subscribe([this](const GameEventArgs& e) {
        // Events without a set leave the last one standing, so OpenGame can still name it later in
        // the game.
        if (e.ElementSetId) _boardSet = *e.ElementSetId;
    });
    _subscriptions += _games.bus.Subscribe<RoundFinishedSignal>([this] { _playTime->RoundFinished(); });
    // Modules that finish on the bus are already counted by the signal above; subscribing to them
    // here as well would count their rounds twice.
    for (auto& room : _games.rooms)
        if (!room.module->FinishesOnBus())
            _subscriptions += room.module->RoundsCompleted().Subscribe([this](const RoundTitle&) { _playTime->RoundFinished(); });
    // The games are not left from inside the model's notification. A request raised during Tick is
    // still handled in the same frame, because Frame looks at the flag after it.
    _subscriptions += _playTime->StopGameRequested().Subscribe([this] { _stopPending = true; });
    _subscriptions += _deps.host.Scheduler().OnFrame([this](double dt) { Frame(dt); });
}

// Both handlers capture this object and the host lives on, so they are cleared before the members
// go.
PlayControls::~PlayControls() {
    _deps.host.SetCloseHandler({});
    _deps.host.SetFullscreenLeftHandler({});
    // A session open at exit is kept: the window closed mid-game still counts.
    _playTime->GameStopped();
}

std::pair<std::string, std::string> PlayControls::OpenGame() const {
    // The board is asked first, then the rooms in their listed order, and the first active one
    // wins. A running board without a game type falls through to the rooms.
    if (_games.board.IsRunning().Value())
        if (auto type = _games.board.GameType()) return {std::string(ToString(*type)), _boardSet};
    for (const auto& room : _games.rooms)
        if (room.module->IsActive().Value()) return {room.name, room.module->OpenChoice()};
    return {};
}

void PlayControls::Frame(double dt) {
    auto open = OpenGame();
    // The set is part of the comparison, so the same game with another set ends one session and
    // starts a new one. The old session is closed before the new one opens.
    if (open != _open) {
        if (!_open.first.empty()) _playTime->GameStopped();
        _open = open;
        if (!open.first.empty()) _playTime->GameStarted(open.first, open.second);
    }
    // Ticking comes after the switch, so the model already knows which game is open when it gets
    // this frame's time.
    _playTime->Tick(dt, _deps.host.Paused().Value());
    if (_stopPending) StopOpenGame();
    FadeMusic(dt);
}

// Each game is left the way its own home button leaves it; one that can't be left in this frame
// (a maze still loading its next level) is tried again in the next.
void PlayControls::StopOpenGame() {
    if (_games.board.IsRunning().Value()) _games.board.StopGame();
    for (const auto& room : _games.rooms)
        if (room.module->IsActive().Value()) room.module->Leave();
    // The flag stays up while anything is still open, which is what brings the next frame back
    // here.
    _stopPending = OpenGame().first.size() > 0;
}

void PlayControls::FadeMusic(double dt) {
    const bool resting = _playTime->RestState().Value() == PlayTimeModel::Rest::Resting;
    if (resting) {
        // A held volume marks a fade under way. It is taken once, at the first resting frame;
        // reading it again later would take a faded level for the original.
        if (!_musicBefore) {
            _musicBefore = _deps.mixer.GroupVolume(AudioMixerGroup::Music);
            _fadeElapsed = 0;
        }
        _fadeElapsed = std::min(MusicFadeSeconds, _fadeElapsed + dt);
        const float t = static_cast<float>(_fadeElapsed / MusicFadeSeconds);
        // The fade is linear on the mixer's scale: from 0, after 10 of the 20 seconds, t is 0.5
        // and the level is -40. Once the time is capped, t stays 1 and the level stays at Silent.
        _deps.mixer.SetGroupVolume(AudioMixerGroup::Music, *_musicBefore + (Silent - *_musicBefore) * t);
    } else if (_musicBefore) {
        // The end of the rest restores the volume in one step, and the reset lets the next rest
        // take a fresh starting level.
        _deps.mixer.SetGroupVolume(AudioMixerGroup::Music, *_musicBefore);
        _musicBefore.reset();
    }
}

void PlayControls::ApplyLock(bool on) {
    // Unlocked from the start: the window stays as the command line made it.
    if (!on && !_deps.host.Kiosk()) return;
    _deps.host.SetKiosk(on);
}

void PlayControls::ShowWeek() {
    if (_views) _views->Show(WeekChart::Name);
}

void PlayControls::AddWeekButton(Node& popups) {
    Node* corner = popups.FindChild("ForMoms");
    Node* panel = corner ? corner->FindChild("Panel") : nullptr;
    // The card is found by its node names, so the button is left out quietly if the popup is not
    // built yet or BuildViews has not run. Each successful call adds another button, so one call
    // is enough.
    if (!panel || !_tweener) return;
    Button& button = BuildCornerButton(*panel, "Week", PopupArt::CloseSize, {0, 0}, {24 + PopupArt::CloseSize / 2, 24 + PopupArt::CloseSize / 2},
                                       PlayArt::WeekBars(), Color{0.45f, 0.38f, 0.85f, 1}, *_tweener);
    _subscriptions += button.onClick.Subscribe([this] { ShowWeek(); });
}

// Keeps the addresses of the view manager and the tweener, which must outlive this object's use of
// them. Without a settings panel the rest screen and the week chart are still built, and only the
// two rows are left out.
void PlayControls::BuildViews(const PlayViewsDeps& deps) {
    _views = &deps.views;
    _tweener = &deps.tweener;
    ParentalGatesModel* gate = &_deps.gate;
    auto askGate = [gate] { return gate->Show(true); };
    RestScreenDeps rest{*_playTime, askGate, deps.tweener, deps.localization, [this] { _deps.sayTerm("goodbye_rest"); }};
    _rest = BuildRestScreen(deps.restCanvas, rest);
    _week = BuildWeekChartPopup(deps.popups, {*_playTime, deps.views, deps.backButtons, deps.tweener, deps.localization,
                                              deps.pictureFor});
    if (!deps.settingsPanel) return;

    // Two half rows side by side: the child lock's switch and the limit's choice.
    const Vec2 halfRow{(deps.settingsRowWidth - HalfRowGap) / 2, deps.settingsRowHeight};
    // With a row width of 616 centred on 0, each half is 300 wide and the centres fall at -158 and
    // 158, which leaves the 16 of the gap between -8 and 8.
    const float leftX = deps.settingsRowsX - halfRow.x / 2 - HalfRowGap / 2;
    const float rightX = deps.settingsRowsX + halfRow.x / 2 + HalfRowGap / 2;
    Node& lockRow = PlaceChild(*deps.settingsPanel, "ChildLock", halfRow,
                               Vec2{leftX, deps.settingsRowsTop + halfRow.y / 2});
    AddImage(lockRow, PopupArt::RoundedRect(static_cast<int>(halfRow.x), static_cast<int>(halfRow.y), 30),
             PopupArt::Soft, true);
    auto& lockToggle = lockRow.AddComponent<Toggle>();
    // From the row's left edge to a finger's gap before the switch.
    const float lockLabelWidth = halfRow.x - 16 - 90 - 14;
    // In a row 300 wide the label is 180 wide and runs from 16 to 196. The mark reaches 90 in from
    // the right edge, so it starts at 210, 14 after the label.
    Node& lockLabel = CreateAnchoredChild(lockRow, "Label", {lockLabelWidth, halfRow.y}, {0, 0.5f},
                                          {16 + lockLabelWidth / 2, 0});
    auto& lockText = lockLabel.AddComponent<Text>();
    lockText.fontSize = 34;
    lockText.FitWidth(22);
    lockText.align = TextAlign::Left;
    lockLabel.AddComponent<LocalizedLabel>().Bind(deps.localization, "ui_child_lock", "Child lock");
    Node& mark = CreateAnchoredChild(lockRow, "Mark", {72, 72}, {1, 0.5f}, {-54, 0});
    Image* disc = &AddImage(mark, PopupArt::Disc(72), Color::White(), false);
    Node& tick = CreateStretchedChild(mark, "On");
    UiRect(tick).sizeDelta = {-24, -24};
    AddImage(tick, SettingsArt::Check(), Color::White(), false);
    Node& cross = CreateStretchedChild(mark, "Off");
    UiRect(cross).sizeDelta = {-28, -28};
    AddImage(cross, PopupArt::Cross(), Color::White(), false);
    ChildLockModel* lock = _childLock.get();
    // The look of the row comes from the model's state alone, whoever changed it.
    _subscriptions += lock->Enabled().Subscribe([&lockToggle, disc, &tick, &cross](bool on) {
        lockToggle.isOn.Set(on);
        disc->color = on ? Color{0.3f, 0.74f, 0.42f, 1} : Color{0.72f, 0.72f, 0.77f, 1};
        tick.SetActive(on);
        cross.SetActive(!on);
    });
    // The switch asks the model; the row follows what the model decides (off waits for the gate).
    _subscriptions += lockToggle.isOn.AsObservable().Skip(1).Subscribe([lock, &lockToggle](bool on) {
        // A tap that disagrees with the model is first put back, then passed on as a request. With
        // the lock on, a tap shows on again until the model turns off and the subscription above
        // moves the switch. The comparison also keeps changes that came from the model from
        // becoming new requests.
        if (on != lock->Enabled().Value()) {
            lockToggle.isOn.Set(lock->Enabled().Value());
            lock->RequestSet(on);
        }
    });

    Node& limitRow = PlaceChild(*deps.settingsPanel, "DailyLimit", halfRow,
                                Vec2{rightX, deps.settingsRowsTop + halfRow.y / 2});
    AddImage(limitRow, PopupArt::RoundedRect(static_cast<int>(halfRow.x), static_cast<int>(halfRow.y), 30),
             PopupArt::Soft, true);
    auto& limitButton = limitRow.AddComponent<Button>();
    Node& clock = CreateAnchoredChild(limitRow, "Icon", {72, 72}, {0, 0.5f}, {18 + 36, 0});
    AddImage(clock, PopupArt::Disc(72), Color{0.98f, 0.58f, 0.2f, 1}, false);
    Node& hands = CreateStretchedChild(clock, "Picture");
    UiRect(hands).sizeDelta = {-22, -22};
    AddImage(hands, PlayArt::Clock(), Color::White(), false);
    // The icon covers 18 to 90 from the left, so the text starts at 100 and stops 16 before the
    // right edge: 184 wide in a row of 300.
    const float textWidth = halfRow.x - 100 - 16;
    Node& caption = CreateAnchoredChild(limitRow, "Caption", {textWidth, 34}, {0, 0.5f}, {100 + textWidth / 2, -22});
    auto& captionText = caption.AddComponent<Text>();
    captionText.fontSize = 26;
    captionText.FitWidth(20, 1);
    captionText.align = TextAlign::Left;
    caption.AddComponent<LocalizedLabel>().Bind(deps.localization, "ui_daily_limit", "A day");
    Node& value = CreateAnchoredChild(limitRow, "Value", {textWidth, 44}, {0, 0.5f}, {100 + textWidth / 2, 16});
    auto& valueText = value.AddComponent<Text>();
    valueText.fontSize = 34;
    valueText.FitWidth(20, 1);
    valueText.align = TextAlign::Left;
    Text* valuePtr = &valueText;
    const Localization* localization = deps.localization;
    PlayTimeModel* model = _playTime.get();
    auto show = [valuePtr, localization, model] {
        auto tr = [localization](const char* term, const char* english) {
            // The English text stands in when there is no localization or the term has no
            // translation.
            return localization && localization->HasTranslation(term) ? localization->Translate(term) : std::string(english);
        };
        const int minutes = model->LimitMinutes().Value();
        // A limit of 0 reads "no limit" and 45 reads "45 min" in English.
        valuePtr->text = minutes == 0 ? tr("ui_limit_off", "no limit") : std::to_string(minutes) + " " + tr("ui_minutes", "min");
    };
    _subscriptions += _playTime->LimitMinutes().Subscribe([show](int) { show(); });
    // The value is composed text without a LocalizedLabel, so a change of language has to write it
    // again.
    if (localization) _subscriptions += localization->CurrentLanguage().Subscribe([show](const std::string&) { show(); });
    PlayTimeModel* playTime = _playTime.get();
    // The button only moves the model on; the text follows through the limit's subscription.
    _subscriptions += limitButton.onClick.Subscribe([playTime] { playTime->NextLimit(); });
    limitRow.AddComponent<PressPunch>().Bind(limitButton, deps.tweener, limitRow);
}

}  // namespace td
