/*
 * A click passes the public fields' values at that moment to the stored callback, so they may
 * still change after Bind.
 */
#include "navigation/menu/StartMazeButton.h"

namespace td {

void StartMazeButton::Bind(Button& button, StartFn start) {
    _start = std::move(start);
    _click = button.onClick.Subscribe([this] { Start(); });
}

void StartMazeButton::Start() const {
    if (_start) _start(theme, shape, fromNum, toNum);
}

}  // namespace td
