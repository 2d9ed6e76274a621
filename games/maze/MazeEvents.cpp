/*
 * Turns changes of an active flag into calls of the start or stop hook.
 */
#include "games/maze/MazeEvents.h"

namespace td {

void MazeEvents::Bind(const ReadOnlyObservable<bool>& isActive) {
    _binding.Dispose();
    _binding = isActive.AsObservable().Skip(1).DistinctUntilChanged().Subscribe([this](bool active) {
        const auto& hook = active ? MazeStarted : MazeStopped;
        if (hook) hook();
    });
}

}  // namespace td
