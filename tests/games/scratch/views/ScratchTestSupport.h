/*
 * Stands in for the two things scratch code takes from outside, a sprite to measure and a stream
 * of pointer events, so a test sets the sizes and pushes the events itself.
 */
#pragma once
// A picture of a given size without pixels, and a scratch input driven by hand.
#include <memory>

#include "engine/scene/Graphics.h"
#include "games/scratch/views/ScratchInputService.h"

namespace td::testing {

class SizedTexture final : public Texture {
public:
    SizedTexture(int width, int height) : _width(width), _height(height) {}
    int Width() const override { return _width; }
    int Height() const override { return _height; }

private:
    int _width, _height;
};

inline std::shared_ptr<Sprite> MakePicture(int width, int height, std::string name = "picture") {
    return Sprite::FromTexture(std::make_shared<SizedTexture>(width, height), std::move(name));
}

class HandInput final : public IScratchInputService {
public:
    Observable<Vec2> MovingObservable() override { return moving.AsObservable(); }
    Observable<Unit> ReleasedObservable() override { return released.AsObservable(); }
    // Public so that a test can push moves and releases; subscribers get them through the
    // observables above.
    Subject<Vec2> moving;
    Subject<Unit> released;
};

}  // namespace td::testing
