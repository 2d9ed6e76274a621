#pragma once
// Hooks run when the maze game starts and stops. The value IsActive holds when they bind is not
// an event: only later changes invoke a hook. An unset hook is skipped.
#include <functional>

#include "engine/core/ObservableValue.h"

namespace td {

class MazeEvents {
public:
    MazeEvents() = default;
    MazeEvents(const MazeEvents&) = delete;
    MazeEvents& operator=(const MazeEvents&) = delete;

    // Read when a change arrives, so they may be set before or after Bind.
    std::function<void()> MazeStarted;
    std::function<void()> MazeStopped;

    // Follows `isActive` from now on; binding again drops the previous stream.
    void Bind(const ReadOnlyObservable<bool>& isActive);
    void Unbind() { _binding.Dispose(); }

private:
    Subscription _binding;
};

}  // namespace td
