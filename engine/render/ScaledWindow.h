#pragma once
// A scaled copy of a picture that reaches past its target, painted from the part that shows.
// SDL's software renderer would scale the whole picture into a temporary surface first (tens of
// megabytes for a picture zoomed past the screen) and keep only what lands on the target.
#include <SDL.h>

#include <cstdint>

namespace td {

// Texels row by row, 4 bytes each (any channel order: each byte is filtered alone).
struct TexelView {
    const std::uint8_t* texels;
    int width, height, pitch;
};

// The pixels [window.x, +w) × [window.y, +h) of `source` stretched whole to dw × dh with the
// bilinear filter of SDL's software renderer, exactly as it would compute them; 4 bytes a pixel
// into `out`, outPitch bytes a row. Needs a source of at least 2 × 2 texels.
void StretchWindowLinear(TexelView source, int dw, int dh, SDL_Rect window, std::uint8_t* out, int outPitch);

// Copies src of `texture` scaled to `placed` into the current target (target × its size) as
// SDL_RenderCopy would, with the texture's blend mode and modulation, but from the visible part
// only. False, with nothing drawn, where that saves no memory or isn't SDL's linear software path.
bool CopyScaledPastTheEdges(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& placed,
                            const SDL_Rect& target);

}  // namespace td
