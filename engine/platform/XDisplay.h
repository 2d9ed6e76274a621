#pragma once
// What the X server behind a window offers; kept apart because X's headers define common words.
#include <SDL.h>

#include <string>
#include <vector>

namespace td {

// The extensions of the window's X server; empty when the window is not on X.
std::vector<std::string> XExtensionsOf(SDL_Window* window);

}  // namespace td
