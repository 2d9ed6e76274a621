#include "engine/render/KeptLayer.h"

#include <algorithm>

namespace td {

KeptLayer::~KeptLayer() { Free(); }

void KeptLayer::Free() {
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
    _count = 0;
}

KeptLayer::Plan KeptLayer::Next(const std::vector<std::uint64_t>& prefix) {
    _same.resize(prefix.size());
    for (std::size_t i = 0; i < prefix.size(); ++i)
        _same[i] = i < _before.size() && prefix[i] == _before[i] ? _same[i] + 1 : 0;
    _before = prefix;
    Plan plan;
    // A prefix stands for every item under it, so one match says the whole layer still holds.
    if (_count > 0 && _count <= prefix.size() && prefix[_count - 1] == _print) {
        plan.kept = _count;
        ++_uses;
    } else if (_count > 0) {
        // A layer dropped soon after it was made cost a copy for little: wait longer for the next.
        _hold = _uses < kShortLife ? std::min(_hold * 2, kLongestHold) : kSteadyFrames;
        _count = 0;
    }
    std::size_t stable = 0;
    while (stable < prefix.size() && _same[stable] + 1 >= _hold) ++stable;
    // Items that held still a while are likely to stay: those go into the layer.
    plan.compose = stable > plan.kept && stable >= kMinItems ? stable : plan.kept;
    return plan;
}

bool KeptLayer::BeginCompose(SDL_Renderer* renderer, Uint32 format, int w, int h) {
    if (!_texture || _w != w || _h != h || _format != format) {
        Free();
        _texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!_texture) return false;
        _w = w;
        _h = h;
        _format = format;
        // Put back over everything: the layer holds what was under its items too.
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
    }
    _previous = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, _texture) != 0) {
        Free();
        return false;
    }
    return true;
}

void KeptLayer::EndCompose(SDL_Renderer* renderer, const Plan& plan, const std::vector<std::uint64_t>& prefix) {
    SDL_SetRenderTarget(renderer, _previous);
    if (plan.kept == 0) _uses = 0;
    _count = plan.compose;
    _print = prefix[plan.compose - 1];
    PutBack(renderer);
}

void KeptLayer::PutBack(SDL_Renderer* renderer) const {
    const SDL_Rect whole{0, 0, _w, _h};
    SDL_RenderCopy(renderer, _texture, &whole, &whole);
}

void KeptLayer::Sweep(std::uint64_t frame) {
    if (_texture && frame - _lastUsedFrame > 240) Free();
}

}  // namespace td
