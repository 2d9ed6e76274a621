/*
 * Connects the maze's popup, exit button and node visibility to the state of the game. The popup's
 * Hide only asks the view manager to hide it; a poll once a frame notices that it has gone and
 * tells the popup's model, which is made anew by each Show. The exit button joins two conditions,
 * the model's and a failed load, into one observable that drives the button, and Click picks the
 * way out.
 */
#include "games/maze/views/MazeControls.h"

#include "engine/core/Log.h"

namespace td {

// --- MazeBasketResultPopup ---

void MazeBasketResultPopup::Init(const MazeGame& mazeGame, const BasketModel& basketModel, FrameScheduler& scheduler,
                                 ViewManager& views) {
    _game = &mazeGame;
    _basket = &basketModel;
    _scheduler = &scheduler;
    _views = &views;
    views.Register(Name, Category, GetNode());
    if (close) _click = close->onClick.Subscribe([this] { Hide(); });
}

void MazeBasketResultPopup::Show() {
    // With no speech set, a logging function stands in, so the model gets something to call either
    // way.
    auto speak = speech ? speech : [](const std::string& text) { Log::Info("Maze: would say '{}'", text); };
    _model = std::make_unique<MazeBasketResultPopupModel>(*_game, *_basket, *_scheduler, speak);
    if (score) score->text = _model->ScoreText();
    _views->Show(Name);
    // Polling starts after the view is shown, since Poll takes a hidden popup as the end of the
    // round.
    _poll = _scheduler->OnFrame([this](double) { Poll(); });
    _autoHide = _scheduler->Schedule(AutoHideSeconds, [this] { Hide(); });
}

void MazeBasketResultPopup::Hide() {
    if (IsShown()) _views->Hide(Name);
}

bool MazeBasketResultPopup::IsShown() const { return _views && _views->IsShown(Name); }

void MazeBasketResultPopup::Poll() {
    // Checked once a frame, so any way of hiding it (its button, the timer, the back key) ends the round.
    if (!_model || IsShown()) return;
    // The model is moved out and both subscriptions are dropped before OnHidingStarted. If that
    // call leads to another Show, the new model and timers aren't wiped afterwards, and a later
    // poll finds no model to end twice.
    auto model = std::move(_model);
    _poll.Dispose();
    _autoHide.Dispose();
    model->OnHidingStarted();
}

// --- MazeExitButton ---

void MazeExitButton::Init(const MazeGame& game, Button& button, ReadOnlyObservable<bool> loadFailed) {
    _game = &game;
    _loadFailed = std::move(loadFailed);
    _subscriptions.Clear();
    _model = std::make_unique<MazeExitButtonModel>(game);
    // Either source can change alone, so both subscriptions recompute the whole condition from
    // current values.
    auto update = [this] { _interactable.Set(_model->Interactable().Value() || _loadFailed.Value()); };
    _subscriptions += _model->Interactable().Subscribe([update](bool) { update(); });
    _subscriptions += _loadFailed.Subscribe([update](bool) { update(); });
    Button* target = &button;
    // Never faded: a pale home button looks broken to a child; it only ignores taps between rounds.
    _subscriptions += _interactable.Subscribe([target](bool on) { target->SetInteractable(on); });
    _subscriptions += button.onClick.Subscribe([this] { Click(); });
}

void MazeExitButton::Click() {
    using State = MazeRound::State;
    using Event = MazeRound::Event;
    auto round = _game->CurrentRound().Value();
    // The state is tested along with the flag: once the round has left LevelLoading, a flag that
    // is still true sends the tap to the model instead. The local shared pointer keeps the round
    // alive through all three events, even if one makes the game replace it.
    if (round && _loadFailed.Value() && round->CurrentState().Value() == State::LevelLoading) {
        Log::Warning("Maze: leaving round '{}' whose level could not be loaded", round->Id());
        for (Event e : {Event::LevelLoaded, Event::LevelIsReady, Event::Interrupted}) round->SendEvent(e);
        return;
    }
    _model->Click();
}

// --- MazeGamePresenter ---

void MazeGamePresenter::Init(ReadOnlyObservable<bool> isActive, std::vector<Node*> shown) {
    // The node list is copied into the handler, so the nodes have to live as long as this
    // subscription. Null entries are skipped.
    _active = isActive.Subscribe([shown](bool active) {
        for (Node* node : shown)
            if (node) node->SetActive(active);
    });
}

}  // namespace td
