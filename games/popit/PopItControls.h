#pragma once
// What the pop-it menu button, exit button and screen presenter do, without their widgets.
#include <string>

#include "engine/core/ObservableValue.h"
#include "games/popit/PopItGame.h"

namespace td {

// Menu button; mode is its scene setting, the board type.
class StartPopitButton {
public:
    StartPopitButton(PopItGame& game, std::string mode) : _game(game), _mode(std::move(mode)) {}
    void Click() { _game.StartGame(_mode); }

private:
    PopItGame& _game;
    std::string _mode;
};

// Exits the published round, if there is one.
class PopItExitButton {
public:
    explicit PopItExitButton(const PopItGame& game) : _game(game) {}
    void Click();

private:
    const PopItGame& _game;
};

// Which pop-it objects are shown: the screen while the game is active, and the board of the round's type.
class PopItGamePresenter {
public:
    explicit PopItGamePresenter(const PopItGame& game);
    PopItGamePresenter(const PopItGamePresenter&) = delete;
    PopItGamePresenter& operator=(const PopItGamePresenter&) = delete;

    ReadOnlyObservable<bool> ModeShown() const { return _mode.AsReadOnly(); }
    ReadOnlyObservable<bool> RectShown() const { return _rect.AsReadOnly(); }
    ReadOnlyObservable<bool> HexShown() const { return _hex.AsReadOnly(); }

private:
    ObservableValue<bool> _mode{false};
    ObservableValue<bool> _rect{false};
    ObservableValue<bool> _hex{false};
    Subscription _active;
    Subscription _rounds;
    Subscription _type;  // the latest round's first board type
};

}  // namespace td
