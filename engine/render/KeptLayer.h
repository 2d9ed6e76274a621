#pragma once
// The still bottom of a frame kept as one opaque picture of the screen. In software every
// see-through picture is a blend a pixel, every frame; the items from the first one up that drew
// the same way last frame are composed once, then put back with one plain copy, and only what
// lies over them is drawn again.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace td {

class KeptLayer {
public:
    // Items from the bottom a layer must hold to be worth its copy (one is the background at most).
    static constexpr std::size_t kMinItems = 2;
    // Frames running an item must draw the same way before it goes in: by then the renderer draws
    // a scaled picture from its kept copy, as it would go on drawing it without the layer.
    static constexpr int kSteadyFrames = 4;
    // A layer put back fewer frames than this before it changed was not worth composing.
    static constexpr int kShortLife = 8;
    static constexpr int kLongestHold = 64;

    struct Plan {
        std::size_t kept = 0;     // items [0, kept) are put back from the layer
        std::size_t compose = 0;  // items [kept, compose) are drawn into it first; none when equal
        bool operator==(const Plan&) const = default;
    };

    KeptLayer() = default;
    ~KeptLayer();
    KeptLayer(const KeptLayer&) = delete;
    KeptLayer& operator=(const KeptLayer&) = delete;

    // prefix[i] fingerprints everything drawn up to item i, and the items themselves. Call once a frame.
    Plan Next(const std::vector<std::uint64_t>& prefix);
    // The layer as the render target for the plan's items; false (and nothing held) when it can't be made.
    bool BeginCompose(SDL_Renderer* renderer, Uint32 format, int w, int h);
    // Back to the screen after the plan's items, with the layer put on it.
    void EndCompose(SDL_Renderer* renderer, const Plan& plan, const std::vector<std::uint64_t>& prefix);
    // The layer's items on the screen.
    void PutBack(SDL_Renderer* renderer) const;
    // Frees the picture once it has gone unused a while (a screen with nothing still under its motion).
    void Sweep(std::uint64_t frame);
    void MarkUsed(std::uint64_t frame) { _lastUsedFrame = frame; }
    std::size_t Count() const { return _count; }

private:
    void Free();

    std::vector<std::uint64_t> _before;  // last frame's prefix
    std::vector<int> _same;              // per item, frames running its prefix has not changed, less one
    std::size_t _count = 0;              // items held; 0: nothing held
    std::uint64_t _print = 0;            // the prefix of the items held
    int _uses = 0;                       // frames the layer was put back since composed from the bottom
    int _hold = kSteadyFrames;           // frames running an item must hold still to go in
    SDL_Texture* _texture = nullptr;
    SDL_Texture* _previous = nullptr;  // the target composing interrupted
    int _w = 0, _h = 0;
    Uint32 _format = 0;
    std::uint64_t _lastUsedFrame = 0;
};

}  // namespace td
