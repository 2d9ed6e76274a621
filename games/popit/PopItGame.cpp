#include "games/popit/PopItGame.h"

#include "core/GameSignals.h"
#include "engine/core/Errors.h"

namespace td {

Observable<Unit> PopItRound::Run(const std::string& popitType) {
    _type.Set(popitType);
    return Exit.AsObservable().First();
}

PopItGame::PopItGame(ObservableValue<bool>& musicOn, SignalBus& bus) : _musicOn(musicOn), _bus(bus) {
    // Skip the initial value: only real changes of IsActive touch the music.
    _music = IsActive().AsObservable().Skip(1).Subscribe([this](bool active) {
        if (active) {
            _old = _musicOn.Value();
            _musicOn.Set(false);
        } else {
            _musicOn.Set(_old);
        }
    });
}

std::optional<RoundTitle> PopItGame::TitleFor(std::string_view popitType) {
    if (popitType == PopitModes::Rect) return RoundTitle::PopitRect;
    if (popitType == PopitModes::Hexagon) return RoundTitle::PopitHexagon;
    return std::nullopt;
}

void PopItGame::StartGame(const std::string& popitType) {
    auto round = std::make_shared<PopItRound>();
    CurrentRoundInternal.Set(round);
    const auto title = TitleFor(popitType);
    if (!title) throw ArgumentException("popitType", "not implemented type");
    _bus.Fire(RoundStartedSignal{*title});

    auto finished = round->Run(popitType);
    IsActiveInternal.Set(true);
    // Earlier rounds stay watched: whoever still holds one may end the game through its Exit.
    _runs += finished.Subscribe([] {}, {}, [this] { IsActiveInternal.Set(false); });
}

}  // namespace td
