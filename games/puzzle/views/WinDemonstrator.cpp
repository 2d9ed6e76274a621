/*
 * Shows the win: on the results signal WinDemonstrator runs its effect template, which creates a
 * node with a particle view, a WinEffect and a BalloonTapHandler. The last two share one particle
 * system: WinEffect steps it and spreads new balloons along the bottom, while the tap handler
 * takes out those near a touch and calls the boom callback. Both copy the particles out, change
 * the copy and write it back. An effect node ends by its own timer or when the game is
 * interrupted, so pointers to it are paired with its lifetime.
 */
#include "games/puzzle/views/WinDemonstrator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Ui.h"
#include "games/puzzle/views/BoardGeometry.h"

namespace td {

namespace {

// Climbs to the topmost ancestor and searches from there, so a camera outside this node's own
// branch is found too.
Camera* SceneCamera(Node& node) {
    Node* top = &node;
    while (top->Parent()) top = top->Parent();
    return FindCamera(*top);
}

// A stable 0..1 from a particle's seed, for where along the bottom edge it starts.
float UnitFromSeed(std::uint32_t seed) {
    // The shifts and the multiplication mix the bits, so that seeds close together land far apart.
    // The remainder runs from 0 to 10006, so dividing by 10006 can give both 0 and 1 exactly.
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    return static_cast<float>(seed % 10007) / 10006.0f;
}

}  // namespace

// --- BalloonTapHandler ---

void BalloonTapHandler::Init(ParticleSystem& system, Camera* systemCamera, const InputRouter& input,
                             FrameScheduler& scheduler) {
    _system = &system;
    _systemCamera = systemCamera;
    _input = &input;
    _frames = scheduler.OnFrame([this](double) { Poll(); });
}

void BalloonTapHandler::Poll() {
    // Touches hold the mouse too, and a released one stays listed until the frame ends.
    const auto& touches = _input->Touches();
    if (touches.empty()) return;
    // Looked up only once a touch arrives, then kept for later frames. Without a camera the touch
    // has no effect.
    if (!_systemCamera) _systemCamera = SceneCamera(GetNode());
    if (!_systemCamera) return;
    // A negative maximum is raised to 0 first, since the cast would turn it into a huge size.
    // Reserving only ever grows the buffer.
    const auto capacity = static_cast<size_t>(std::max(0, _system->Settings().maxParticles));
    if (_buffer.capacity() != capacity) _buffer.reserve(capacity);
    // Only the first touch pops balloons; further fingers are ignored. The check runs on each
    // frame while it is listed, so a finger that slides keeps popping.
    const Vec2 tap = touches.front().position;
    _system->GetParticles(_buffer);
    if (_buffer.empty()) return;
    const Vec2 screen = _input->ScreenSize();
    _kept.clear();
    for (const auto& particle : _buffer) {
        Vec2 at = _systemCamera->WorldToScreen(particle.position.XY(), screen);
        // The test is a square around the tap, not a circle: at a radius of 100, a balloon 90
        // pixels off along both axes still pops, and one exactly 100 off does not. All balloons
        // inside it pop, not just the nearest.
        if (std::abs(at.x - tap.x) < interactionRadius && std::abs(at.y - tap.y) < interactionRadius) {
            Log::Info("Interaction occured, the particle removed");
            if (boomPrefab) boomPrefab(particle.position);
        } else {
            _kept.push_back(particle);
        }
    }
    // Written back only if something popped; otherwise the system's particles are left untouched.
    if (_kept.size() != _buffer.size()) _system->SetParticles(_kept, static_cast<int>(_kept.size()));
}

// --- WinEffect ---

ParticleSettings WinEffect::BalloonSettings() {
    ParticleSettings s;
    s.maxParticles = BalloonCount + 5;
    s.duration = EmitSeconds;
    s.looping = false;
    // 25 balloons over 3.2 s is about 7.8 a second, and the limit of 30 leaves room for five more.
    s.ratePerSecond = static_cast<float>(BalloonCount) / EmitSeconds;
    // A balloon born at 3.2 s lives until 6.5 s at the latest, which is LifetimeSeconds. The
    // slowest and shortest-lived rises 3.8 * 3.0 = 11.4 units, enough for the 10 of the screen
    // plus the 0.9 it starts below it. Changing one of these numbers means checking the others.
    s.startLifetime = {3.0f, 3.3f};  // long enough to cross the screen, short enough to end in time
    s.startSpeed = {3.8f, 4.8f};     // world units a second; the screen is 10 high
    s.startSize = {1.1f, 1.5f};
    s.shape = EmitterShape::Cone;
    s.direction = {0, 1};
    s.coneHalfAngleDegrees = 6;
    s.gravityModifier = 0;
    return s;
}

void WinEffect::Init(ParticleView& view, Camera& camera, const InputRouter& input, FrameScheduler& scheduler) {
    _view = &view;
    _camera = &camera;
    _input = &input;
    _view->system.SetSettings(BalloonSettings());
    _view->system.Play();
    _subscriptions += scheduler.OnFrame([this](double dt) { Step(dt); });
    auto life = GetNode().Lifetime();
    Node* node = &GetNode();
    // An interrupted game can destroy the node before this time, so the lifetime is checked first.
    _subscriptions += scheduler.Schedule(LifetimeSeconds, [node, life] {
        if (!life.expired()) DestroyNode(*node);
    });
}

void WinEffect::Step(double dt) {
    auto& system = _view->system;
    const Vec2 screen = _input->ScreenSize();
    // orthographicSize is half the visible height. It is read on each frame, with the screen size,
    // so the start line follows a resize or a camera move.
    const float halfHeight = _camera->orthographicSize;
    const float halfWidth = halfHeight * Camera::Aspect(screen);
    const Vec2 centre = _camera->GetNode().WorldPosition();
    // Born just under the bottom edge, then spread along it.
    const float bottom = centre.y - halfHeight - 0.9f;
    system.SetPosition(Vec3(centre.x, bottom, 0));
    system.Update(static_cast<float>(dt));
    system.GetParticles(_buffer);
    bool moved = false;
    std::unordered_set<std::uint32_t> alive;
    for (auto& p : _buffer) {
        alive.insert(p.randomSeed);
        // A seed already in _spread was moved on an earlier frame. Moving it again would push the
        // balloon further sideways on each step.
        if (_spread.contains(p.randomSeed)) continue;
        // Maps 0..1 to both sides of the centre, keeping 0.8 units from the edges: at a half width
        // of 8.8 the shift runs from -8 to 8, and 0.5 gives none.
        p.position.x += (UnitFromSeed(p.randomSeed) * 2 - 1) * (halfWidth - 0.8f);
        moved = true;
    }
    if (moved) system.SetParticles(_buffer, static_cast<int>(_buffer.size()));
    // The set is replaced, not added to, so seeds of balloons that have died or popped drop out.
    _spread = std::move(alive);
}

// --- WinDemonstrator ---

void WinDemonstrator::Init(SignalBus& signalBus, Camera* particleCamera, EffectTemplate effect) {
    _particleCamera = particleCamera;
    _effect = std::move(effect);
    _signal = signalBus.Subscribe<StartShowingRoundResultsSignal>([this] {
        // Only the screen in play celebrates: balloons under a hidden canvas are never seen.
        if (!GetNode().ActiveInHierarchy()) return;
        Camera* camera = _particleCamera ? _particleCamera : SceneCamera(GetNode());
        if (!camera) {
            Log::Warning("Win: no camera to show the balloons through");
            return;
        }
        if (!_effect) return;
        Node& effect = _effect(GetNode(), *camera);
        // Effects that ended by their own timer are dropped here, so the list does not grow from
        // win to win.
        std::erase_if(_shown, [](const auto& e) { return e.second.expired(); });
        _shown.emplace_back(&effect, effect.Lifetime());
    });
    // A round left during its win takes its balloons along; they never rise over the next game.
    _interrupted = signalBus.Subscribe<GameInterruptedSignal>([this] {
        // The list is emptied before the nodes are destroyed, and the loop runs over the old
        // contents. Expired entries are skipped, as their pointers no longer lead to a node.
        for (auto& [node, life] : std::exchange(_shown, {}))
            if (!life.expired()) DestroyNode(*node);
    });
}

WinDemonstrator::EffectTemplate WinDemonstrator::Balloons(
    const InputRouter& input, FrameScheduler& scheduler, std::shared_ptr<std::vector<std::shared_ptr<Sprite>>> sprites,
    std::function<void(Node& layer, Vec2 screen)> boom) {
    // The template is stored and run at later wins, so the input router and the scheduler must
    // outlive it.
    const InputRouter* in = &input;
    FrameScheduler* clock = &scheduler;
    return [in, clock, sprites, boom](Node& layer, Camera& camera) -> Node& {
        Node& node = layer.CreateChild("WinEffect");
        AddStretchedRect(node);
        auto& view = node.AddComponent<ParticleView>();
        view.sortingOrder = 100;
        // Read at each win, not when the template is made, so pictures loaded since then are
        // included and missing ones are left out.
        for (auto& s : *sprites)
            if (s) view.sprites.push_back(s);
        node.AddComponent<WinEffect>().Init(view, camera, *in, *clock);
        auto& taps = node.AddComponent<BalloonTapHandler>();
        taps.Init(view.system, &camera, *in, *clock);
        Camera* cam = &camera;
        Node* layerNode = &layer;
        auto layerLife = layer.Lifetime();
        // Turns the balloon's world position into a screen point for boom. The layer is held as a
        // raw pointer, so its lifetime is checked before use.
        taps.boomPrefab = [boom, cam, in, layerNode, layerLife](Vec3 world) {
            if (boom && !layerLife.expired()) boom(*layerNode, cam->WorldToScreen(world.XY(), in->ScreenSize()));
        };
        return node;
    };
}

WinDemonstrator& BuildWinDemonstrator(Node& effects, const WinEffectsDeps& deps, std::shared_ptr<StarBurstMaker> stars) {
    // Starts as four empty slots. The load callbacks and the effect template share the vector, and
    // each callback fills its own slot, so the order of arrival does not matter.
    auto balloons = std::make_shared<std::vector<std::shared_ptr<Sprite>>>(std::size(WinDemonstrator::BalloonKeys));
    for (size_t i = 0; i < balloons->size(); ++i) {
        const char* key = WinDemonstrator::BalloonKeys[i];
        auto load =
            deps.sprites.LoadPrefabObservable("", key).Subscribe([balloons, i, key](const std::shared_ptr<Sprite>& s) {
                if (!s) Log::Warning("Win: no '{}' picture", key);
                (*balloons)[i] = s;
            });
        load.Detach();  // completes once; the vector outlives it
    }
    // The effect template only borrows the maker; the owning reference goes to Keep below. If the
    // maker or the canvas is not there, the balloon pops without stars.
    std::weak_ptr<StarBurstMaker> weakStars = stars;
    Node* canvasNode = &effects;
    auto boom = [weakStars, canvasNode](Node& layer, Vec2 screenPoint) {
        const Canvas* canvas = CanvasOf(*canvasNode);
        if (auto maker = weakStars.lock(); maker && canvas)
            maker->Place(layer, {0, 0}, canvas->ScreenToCanvas(screenPoint),
                         StarBurstStyle{5, 24, 56, 90, 0.5f, {1, 1, 1, 1}});
    };
    auto& demonstrator = effects.AddComponent<WinDemonstrator>();
    demonstrator.Init(deps.signalBus, deps.camera, WinDemonstrator::Balloons(deps.input, deps.scheduler, balloons, boom));
    // The lambda holds only a weak reference, so without this the maker could be gone as soon as
    // the caller lets go of its own.
    demonstrator.Keep(std::move(stars));
    return demonstrator;
}

}  // namespace td
