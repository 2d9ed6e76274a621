#include "games/popit/PopItControls.h"

namespace td {

void PopItExitButton::Click() {
    // A copy: exiting changes what the game publishes while the round is still in use.
    PopItRoundPtr round = _game.CurrentRound().Value();
    if (round) round->Exit.Execute();
}

PopItGamePresenter::PopItGamePresenter(const PopItGame& game) {
    _active = game.IsActive().Subscribe([this](bool active) { _mode.Set(active); });
    _rounds = game.CurrentRound().Subscribe([this](const PopItRoundPtr& round) {
        if (!round) return;
        _type = round->PopitType()
                    .AsObservable()
                    .Where([](const std::string& type) { return !type.empty(); })
                    .First()
                    .Subscribe([this](const std::string& type) {
                        _rect.Set(type == PopitModes::Rect);
                        _hex.Set(type == PopitModes::Hexagon);
                    });
    });
}

}  // namespace td
