#pragma once
// The maze screen's controls and presenters:
//   MazeBasketResultPopup  the results popup: shows the catch count, says it, ends the round on hiding
//   MazeExitButton         leaves the maze; usable while Playing (and after a failed level load)
//   MazeGamePresenter      shows the maze's nodes while the game is active
//   MazeEventsHook         the maze's start and stop hooks as a component
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ui.h"
#include "engine/ui/ViewManager.h"
#include "games/maze/BasketLogic.h"
#include "games/maze/MazeEvents.h"
#include "games/maze/MazeExitButtonModel.h"
#include "games/maze/MazeGame.h"

namespace td {

class MazeBasketResultPopup final : public Component {
public:
    static constexpr const char* Name = "MazeBasketResultPopup";
    static constexpr const char* Category = "MazePopups";
    static constexpr double AutoHideSeconds = 8.0;  // a child who never taps still gets the next maze

    Text* score = nullptr;
    Button* close = nullptr;
    // Says a text aloud; empty: the text is logged as what would be said.
    std::function<void(const std::string&)> speech;

    // Registers the popup's node with the views (hidden).
    void Init(const MazeGame& mazeGame, const BasketModel& basketModel, FrameScheduler& scheduler, ViewManager& views);
    // Shows the popup and binds a fresh model to it for as long as it is shown.
    void Show();
    void Hide();
    bool IsShown() const;

private:
    void Poll();

    const MazeGame* _game = nullptr;
    const BasketModel* _basket = nullptr;
    FrameScheduler* _scheduler = nullptr;
    ViewManager* _views = nullptr;
    std::unique_ptr<MazeBasketResultPopupModel> _model;
    Subscription _poll;
    Subscription _autoHide;
    Subscription _click;
};

class MazeExitButton final : public Component {
public:
    // loadFailed: the current round's level could not be loaded (see Click).
    void Init(const MazeGame& game, Button& button, ReadOnlyObservable<bool> loadFailed);
    // Interrupts the current round. A round stuck in LevelLoading after a failed load is walked
    // through its own events to Interrupted, so the game ends the usual way and the menu returns.
    void Click();
    bool Interactable() const { return _interactable.Value(); }

private:
    const MazeGame* _game = nullptr;
    std::unique_ptr<MazeExitButtonModel> _model;
    ReadOnlyObservable<bool> _loadFailed;
    ObservableValue<bool> _interactable{false};
    Subscriptions _subscriptions;
};

class MazeGamePresenter final : public Component {
public:
    void Init(ReadOnlyObservable<bool> isActive, std::vector<Node*> shown);

private:
    Subscription _active;
};

class MazeEventsHook final : public Component {
public:
    MazeEvents events;
    void Init(const ReadOnlyObservable<bool>& isActive) { events.Bind(isActive); }
};

}  // namespace td
