#pragma once
#include <ostream>

namespace td {

// Plays every drag-and-drop kind and the scratch picture through the models alone, on the
// virtual clock, and reports what happened. Returns false when a game failed to chain rounds.
bool RunModelSelfCheck(int roundsPerGame, std::ostream& out);

}  // namespace td
