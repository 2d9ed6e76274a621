#pragma once
// A maze button of the menu: each click starts the maze game on its theme, shape and level range.
#include <cstdint>
#include <functional>

#include "engine/scene/Ui.h"
#include "games/maze/MazeTypes.h"

namespace td {

class StartMazeButton final : public Component {
public:
    using StartFn = std::function<void(MazeTheme theme, MazeShape shape, std::int32_t fromNum, std::int32_t toNum)>;

    MazeTheme theme = MazeTheme::Water;
    MazeShape shape = MazeShape::Rect;
    std::int32_t fromNum = 1;
    std::int32_t toNum = 1;

    // start is typically MazeGame::StartNewRound; an empty one makes the button do nothing.
    void Bind(Button& button, StartFn start);
    // What a click does.
    void Start() const;

private:
    StartFn _start;
    Subscription _click;
};

}  // namespace td
