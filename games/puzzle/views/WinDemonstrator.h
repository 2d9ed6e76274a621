#pragma once
// The win effect after the fourth right answer: balloons of four colours rise from the bottom of
// the screen, and a tap pops those under the finger with a little burst of stars.
//
// The balloons are a particle system simulated in world units and projected through the world
// camera. Their drawable sits on a layer of the game canvas: everything in world space is drawn
// before any canvas, so under the board's own background it would never be seen.
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "content/AssetLoader.h"
#include "core/GameSignals.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SignalBus.h"
#include "engine/physics/ParticleView.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Input.h"
#include "games/puzzle/views/StarBurst.h"

namespace td {

// Pops the particles a touch lands on.
class BalloonTapHandler final : public Component {
public:
    static constexpr float DefaultInteractionRadius = 100;

    float interactionRadius = DefaultInteractionRadius;  // screen pixels, along x and along y
    // Placed where a balloon pops, at its world position.
    std::function<void(Vec3 worldPosition)> boomPrefab;

    // systemCamera may be null: then the camera found in the scene when the first frame runs.
    void Init(ParticleSystem& system, Camera* systemCamera, const InputRouter& input, FrameScheduler& scheduler);

    Camera* SystemCamera() const { return _systemCamera; }
    void SetSystemCamera(Camera* camera) { _systemCamera = camera; }

    // One frame's check; Init runs it every frame.
    void Poll();

private:
    ParticleSystem* _system = nullptr;
    Camera* _systemCamera = nullptr;
    const InputRouter* _input = nullptr;
    std::vector<Particle> _buffer;
    std::vector<Particle> _kept;
    Subscription _frames;
};

// One copy of the win effect: runs its balloons for a few seconds, then removes its node.
class WinEffect final : public Component {
public:
    static constexpr int BalloonCount = 25;
    static constexpr float EmitSeconds = 3.2f;
    static constexpr float LifetimeSeconds = 6.5f;  // the copy's node goes then

    void Init(ParticleView& view, Camera& camera, const InputRouter& input, FrameScheduler& scheduler);
    static ParticleSettings BalloonSettings();

private:
    void Step(double dt);

    ParticleView* _view = nullptr;
    Camera* _camera = nullptr;
    const InputRouter* _input = nullptr;
    std::unordered_set<std::uint32_t> _spread;
    std::vector<Particle> _buffer;
    Subscriptions _subscriptions;
};

class WinDemonstrator final : public Component {
public:
    static constexpr const char* BalloonKeys[4] = {"balloon_red", "balloon_blue", "balloon_green", "balloon_yellow"};

    // Places one copy of the win effect under the layer, given the camera; returns its node.
    using EffectTemplate = std::function<Node&(Node& layer, Camera& camera)>;

    // particleCamera: the world camera the balloons are seen through (null: looked up in the
    // scene at each win).
    void Init(SignalBus& signalBus, Camera* particleCamera, EffectTemplate effect);

    Camera* ParticleCamera() const { return _particleCamera; }
    // Something the effect template refers to and this component keeps alive (the star bursts).
    void Keep(std::shared_ptr<void> kept) { _kept = std::move(kept); }

    // The standard effect: balloons from `sprites` and a star burst where one pops.
    static EffectTemplate Balloons(const InputRouter& input, FrameScheduler& scheduler,
                                   std::shared_ptr<std::vector<std::shared_ptr<Sprite>>> sprites,
                                   std::function<void(Node& layer, Vec2 screen)> boom);

private:
    Camera* _particleCamera = nullptr;
    EffectTemplate _effect;
    std::shared_ptr<void> _kept;
    std::vector<std::pair<Node*, std::weak_ptr<void>>> _shown;  // the effects still running
    Subscription _signal;
    Subscription _interrupted;
};

struct WinEffectsDeps {
    SignalBus& signalBus;
    const InputRouter& input;
    FrameScheduler& scheduler;
    IAssetLoader<Sprite>& sprites;
    Camera* camera = nullptr;  // null: the scene's camera at each win
};

// The standard win on a screen's effects layer (a stretched node of a canvas, above the play and
// below the home button): the balloon pictures are loaded here, and a popped balloon bursts
// into white stars made by `stars`.
WinDemonstrator& BuildWinDemonstrator(Node& effects, const WinEffectsDeps& deps, std::shared_ptr<StarBurstMaker> stars);

}  // namespace td
