#pragma once
// Which of SDL's renderers draws the window. Where OpenGL has no GPU behind it (a virtual or remote
// X display), Mesa's software OpenGL takes about 100 ms to open a context; SDL's own software
// renderer opens at once and draws the menu no slower.
#include <string>
#include <vector>

namespace td {

enum class RendererChoice { Accelerated, Software };

// xExtensions: the X server's extensions, empty when the window is not on X (kept accelerated).
// A driver asked for by name (SDL_RENDER_DRIVER) is left to SDL.
RendererChoice ChooseRenderer(const std::vector<std::string>& xExtensions, bool driverNamed);

}  // namespace td
