#pragma once
// Draws a particle system's live particles as sprites, in world space through the camera.
// It also runs the system on the frame clock for as long as the component lives.
#include <memory>

#include "engine/core/Scheduler.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/scene/DrawList.h"

namespace td {

class ParticleView final : public CustomDrawable {
public:
    ParticleSystem system;
    std::shared_ptr<Sprite> sprite;  // none: round-ish plain quads
    // Picks a sprite per particle from its random seed (balloons of several colours).
    std::vector<std::shared_ptr<Sprite>> sprites;

    explicit ParticleView(ParticleSettings settings = {}, std::uint64_t seed = 1) : system(std::move(settings), seed) {}
    void Bind(FrameScheduler& scheduler);
    void Collect(std::vector<Geometry>& out, const DrawContext& context) override;

private:
    Subscription _frames;
    std::vector<Particle> _buffer;
};

}  // namespace td
