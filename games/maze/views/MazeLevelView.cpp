/*
 * Builds a playable level from a parsed layout and runs it until the results popup is asked for.
 * BuildMazeLevel creates the nodes, sprites, physics bodies and components under one "Level" node,
 * whose MazeLevelRoot keeps the bodies. During play, trigger areas pop the bubbles and report the
 * finish to the round. When the round reaches ShowingResults, MazeResults fades the maze, moves
 * the chest to the centre and opens it, then calls showPopup. The components point at one another
 * with raw pointers, so the level has to be destroyed as a whole.
 */
#include "games/maze/views/MazeLevelView.h"

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "games/maze/views/MazeArt.h"

namespace td {

namespace {

// PictureKeysOf requests these keys and BuildMazeLevel looks them up, so both have to use the same
// constants.
constexpr const char* BubblePicture = "bubble";
constexpr const char* FinishPicture = "star";
constexpr float WallShadeExtra = 0.12f;  // the darker rim around each wall, in world units

struct WallLook {
    Color top, shade;
};

// Water: sandy bars with a coral rim; Forest: hedges.
WallLook WallLookOf(MazeTheme theme) {
    if (theme == MazeTheme::Forest) return {{0.42f, 0.70f, 0.30f, 1}, {0.17f, 0.40f, 0.16f, 1}};
    return {{0.97f, 0.85f, 0.62f, 1}, {0.93f, 0.49f, 0.42f, 1}};
}

SpriteRenderer& AddSprite(Node& node, std::shared_ptr<Sprite> sprite, int order, Color color = Color::White()) {
    auto& renderer = node.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.sortingOrder = order;
    renderer.color = color;
    return renderer;
}

// A bar; round ends close the wedges between the short segments of a round maze. A square maze's
// walls already overlap at the corners and look tidier square.
// `extend` lengthens square ends, so a rim wraps its wall's ends too.
void AddBar(Node& node, float length, float thickness, float extend, int order, Color color, bool roundEnds) {
    // Round bars need no extension, as their caps already add half the thickness at each end:
    // length 2 and thickness 0.3 span 2.3. A square rim with extend 0.12 spans 2.12.
    AddSprite(node, MazeArt::White(), order, color).size = Vec2{length + (roundEnds ? 0 : extend), thickness};
    if (!roundEnds) return;
    for (float end : {-length / 2, length / 2}) {
        auto& cap = node.CreateChild("Cap");
        cap.SetLocalPosition(Vec2{end, 0});
        AddSprite(cap, MazeArt::Disc(), order, color).size = Vec2{thickness, thickness};
    }
}

// A missing picture is logged and comes back as null, so the level is still built, without that
// picture. An empty lookup function is treated the same way.
std::shared_ptr<Sprite> Lookup(const MazeSprites& sprites, const std::string& key) {
    auto sprite = sprites ? sprites(key) : nullptr;
    if (!sprite) Log::Error("Maze: the picture '{}' is missing", key);
    return sprite;
}

void BuildWalls(Node& maze, MazeLevelRoot& root, const MazeLevel& layout, const MazeViewServices& services) {
    auto look = WallLookOf(layout.theme);
    auto& walls = maze.CreateChild("Walls");
    int index = 0;
    for (auto& wall : layout.walls) {
        Vec2 delta = wall.to - wall.from;
        float length = delta.Length();
        // A wall without length has no direction and one without thickness no body. The index
        // still advances, so the other names keep matching the layout: if wall 1 is left out,
        // Wall.0 is followed by Wall.2.
        if (length <= 1e-4f || wall.thickness <= 0) {
            Log::Warning("Maze: level '{}' has a degenerate wall {}; left out", layout.id, index++);
            continue;
        }
        Vec2 middle = (wall.from + wall.to) * 0.5f;
        // The node lies at the wall's middle and is turned along it. From (0, 0) to (1, 1) the
        // middle is (0.5, 0.5), the angle 45 degrees and the length about 1.41.
        float angle = std::atan2(delta.y, delta.x) * 180.0f / 3.14159265f;
        auto& node = walls.CreateChild("Wall." + std::to_string(index++));
        node.SetLocalPosition(middle);
        node.SetLocalRotation(angle);
        auto& shade = node.CreateChild("Shade");
        bool round = layout.shape == MazeShape::Circle;
        // The rim is the same bar made 0.12 thicker, so 0.06 shows on each side. WallShade has to
        // sort below Wall, or the rims would cover the tops of neighbouring walls at the joints.
        AddBar(shade, length, wall.thickness + WallShadeExtra, WallShadeExtra, MazeLayers::WallShade, look.shade, round);
        auto& top = node.CreateChild("Top");
        AddBar(top, length, wall.thickness, 0, MazeLayers::Wall, look.top, round);

        // The body takes the layout's position as it stands, while the node is placed relative to
        // its parents. Picture and collider match as long as the parents are at the origin,
        // unrotated and unscaled.
        auto body = services.physics.CreateBody(BodyType::Static, middle);
        body->SetRotationDegrees(angle);
        body->AddBox({length, wall.thickness});
        // The collider's ends are round in both maze shapes, even where the picture's ends are
        // square, which fills the gaps between walls that meet at an angle.
        for (float end : {-length / 2, length / 2}) body->AddCircle(wall.thickness / 2, {end, 0});
        body->SetUserData(std::string("wall"));
        // Handing the body to the root ties it to the level; the root's destructor destroys it.
        root.bodies.push_back(std::move(body));
    }
}

// Makes a still body that reports contact without blocking the way. The caller has to keep the
// returned pointer, which the builder does in root.bodies.
std::shared_ptr<PhysicsBody> TriggerCircle(const MazeViewServices& services, Vec2 at, float radius, std::string tag) {
    auto body = services.physics.CreateBody(BodyType::Static, at);
    ColliderOptions options;
    options.isTrigger = true;
    body->AddCircle(radius, {}, options);
    body->SetUserData(std::move(tag));
    return body;
}

ParticleSettings PopDroplets() {
    ParticleSettings s;
    s.maxParticles = 12;
    s.duration = 0.6f;
    s.looping = false;
    // No steady stream: a single burst of 10 droplets at time 0, within the limit of 12, so each
    // Play gives one pop.
    s.ratePerSecond = 0;
    s.bursts = {{0, 10}};
    s.startLifetime = {0.35f, 0.6f};
    s.startSpeed = {1.2f, 2.4f};
    s.startSize = {0.08f, 0.16f};
    s.startColor = {0.85f, 0.95f, 1, 0.9f};
    s.shape = EmitterShape::Circle;
    s.shapeRadius = 0.25f;
    s.endAlphaScale = 0;
    s.endSizeScale = 0.5f;
    return s;
}

ParticleSettings ChestSparks(const MazeChestInfo& chest) {
    // Up and out of the lid, then falling under gravity to the basket at the bottom of the view.
    ParticleSettings s;
    // At least one spark, even if the layout asks for none or for a negative number.
    int count = std::max(1, chest.sparks.count);
    s.maxParticles = count + 10;
    s.duration = 6;
    s.looping = false;
    // Spreads the count over the 6 seconds, on top of the opening burst. For 30 sparks that is 5
    // per second plus 4 at once, 34 in all, below the limit of 40.
    s.ratePerSecond = static_cast<float>(count) / s.duration;
    // The burst is capped by the count, so a chest with 2 sparks doesn't start with 4.
    s.bursts = {{0, std::min(4, count)}};
    s.startLifetime = {4.5f, 4.5f};
    s.startSpeed = {4.0f, 6.5f};
    s.startSize = {0.32f, 0.48f};
    s.startColor = chest.sparks.color;
    s.shape = EmitterShape::Cone;
    s.coneHalfAngleDegrees = 24;
    s.direction = {0, 1};
    s.gravityModifier = 0.5f;
    return s;
}

}  // namespace

// --- MazeInfo ---

std::vector<SpriteRenderer*> MazeInfo::Decorations() const {
    return decorationsRoot ? decorationsRoot->GetComponentsInChildren<SpriteRenderer>() : std::vector<SpriteRenderer*>{};
}

// Searches the tree on each call, so items that have already popped are included.
std::vector<OnTouchPlayer*> MazeInfo::PlayerTouchable() const { return GetNode().GetComponentsInChildren<OnTouchPlayer>(); }

// --- MazeChest ---

void MazeChest::Init(Tweener& tweener) {
    Tweener* clock = &tweener;
    _opened = isOpened.Subscribe([this, clock](bool open) {
        if (opened) opened->enabled = open;
        if (closed) closed->enabled = !open;
        // Closing merely swaps the pictures; the sparks and the punch belong to opening.
        if (!open) return;
        if (openParticles) openParticles->system.Play();
        Node* node = &GetNode();
        _punch.Kill();
        // The strength is 18% of the chest's scale when it opens, so big and small chests shake in
        // proportion: 0.36 at scale 2.
        _punch = clock->Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                              node->LocalScale() * 0.18f, OpenPunchSeconds, 6, 0.6f);
        _punch.SetLink(node->Lifetime());
    });
}

// --- OnTouchPlayer ---

void OnTouchPlayer::Init(const MazeViewServices& services, PhysicsBody& area) {
    _tweener = &services.tweener;
    _playSound = services.playSound;
    _enter = area.OnTriggerEnter([this](PhysicsBody&) {
        // An item whose picture has already gone does nothing; one without a picture pops every time.
        if (!sprite || SpriteVisible()) DoOnPlayerCollision(true, true);
    });
}

void OnTouchPlayer::DoOnPlayerCollision(bool sfxEnable, bool particlesEnable) {
    // Droplets that are still being emitted aren't started again by a second call.
    if (particlesEnable && particles && !particles->system.IsEmitting()) particles->system.Play();
    if (sfxEnable && !sfx.empty() && _playSound) _playSound(sfx);
    // Comes after the particles and the sound, so an item without a picture can repeat both while
    // its picture part is skipped.
    if (!sprite || _popped) return;
    // Set before the tween starts: the picture stays enabled until the pop ends, and a second
    // touch in that time would start another tween from a half-swollen scale.
    _popped = true;
    SpriteRenderer* target = sprite;
    Node* node = &sprite->GetNode();
    // Without Init there is no tweener, and the picture simply vanishes at once.
    if (!_tweener) {
        target->enabled = false;
        return;
    }
    // A quick swell and fade, then the picture is gone.
    Vec2 from = node->LocalScale();
    Color color = target->color;
    // One value drives both effects from the scale and colour captured at the start, so the steps
    // don't add up on each other. At t = 0.5 the picture is 1.2 times its size with half its
    // alpha.
    _pop = _tweener->FromTo(0.0f, 1.0f, PopSeconds, [node, target, from, color](float t) {
        node->SetLocalScale(from * (1 + 0.4f * t));
        target->color = color.WithAlpha(color.a * (1 - t));
    });
    _pop.SetLink(node->Lifetime());
    // Disabling the picture at the end makes the trigger handler ignore later touches.
    _pop.OnComplete([target] { target->enabled = false; });
}

// --- MazeFinishDetector ---

void MazeFinishDetector::Init(const MazeGame& game, PhysicsBody& area) {
    // Holds the game rather than a round, so the round is looked up at the moment of contact.
    const MazeGame* source = &game;
    _enter = area.OnTriggerEnter([source](PhysicsBody&) {
        auto round = source->CurrentRound().Value();
        // Contact in another state is ignored, so touching the finish again once the round has
        // moved on sends no second event.
        if (round && round->CurrentState().Value() == MazeRound::State::Playing)
            round->SendEvent(MazeRound::Event::FinishReached);
    });
}

// --- MazeResults ---

void MazeResults::Init(const MazeViewServices& services, std::function<void()> showPopup) {
    _services = &services;
    _showPopup = std::move(showPopup);
    // Binds to the round that is current while the level is being built, so the round has to be
    // published before BuildMazeLevel is called. Without one, the results don't run for this
    // level.
    auto round = services.game.CurrentRound().Value();
    if (!round) return;
    _state = round->CurrentState()
                 .AsObservable()
                 .Where([](MazeRound::State s) { return s == MazeRound::State::ShowingResults; })
                 .First()
                 .Subscribe([this](MazeRound::State) { Run(); });
}

void MazeResults::Run() {
    auto& services = *_services;
    if (services.playSound && !gotFinish.empty()) services.playSound(gotFinish);
    // Pops the touchable items together with their own sounds off, leaving the finish sound to be
    // heard alone.
    if (mazeInfo)
        for (auto* item : mazeInfo->PlayerTouchable()) item->DoOnPlayerCollision(false, true);

    Node* level = &GetNode();
    // A quick finish can come while the level is still fading in: that fade must not undo this one.
    if (auto* root = level->GetComponent<MazeLevelRoot>()) {
        for (auto& tween : root->fadeIn) tween.Kill();
        root->fadeIn.clear();
    }
    // The search happens when the timer fires and covers the whole level, the chest's sparks
    // included. StopParticlesAfter therefore has to run out before the chest opens, or its sparks
    // would be wiped. The timer is held by this component, so it ends with the level.
    _timers += services.scheduler.Schedule(StopParticlesAfter, [level] {
        for (auto* view : level->GetComponentsInChildren<ParticleView>()) {
            view->system.Stop();
            view->system.Clear();
        }
    });

    // Collects what should disappear: the decorations and everything under the maze node, which
    // holds the walls and the finish. The chest and the backdrop aren't in the list and stay
    // visible.
    std::vector<SpriteRenderer*> faded = mazeInfo ? mazeInfo->Decorations() : std::vector<SpriteRenderer*>{};
    if (mazeSprite)
        for (auto* r : mazeSprite->GetComponentsInChildren<SpriteRenderer>()) faded.push_back(r);
    for (auto* renderer : faded) {
        // Starts from the alpha each sprite has now, so a level caught halfway through its fade-in
        // doesn't flash to full first.
        auto tween = services.tweener.To([renderer] { return renderer->color.a; },
                                         [renderer](float a) { renderer->color.a = a; }, 0.0f, FadeSeconds);
        tween.SetLink(renderer->GetNode().Lifetime());
        _tweens.push_back(tween);
    }

    // The rest leads through the chest to the popup, so without a chest no popup is requested
    // here.
    if (!chest) return;
    Node* node = &chest->GetNode();
    float height = 0;
    if (chest->closed && chest->closed->sprite) height = chest->closed->sprite->SizeInUnits().y;
    Vec2 scale = node->LocalScale();
    // Picks the scale at which the closed picture is OpenChestHeight tall: a picture 2 units high
    // gets half that number. An unknown or zero height keeps the present scale and avoids dividing
    // by zero.
    if (height > 0) scale = Vec2{1, 1} * (OpenChestHeight / height);
    auto move = services.tweener.To([node] { return node->WorldPosition(); },
                                    [node](Vec2 p) { node->SetWorldPosition(p); }, Vec2{0, 0}, ChestMoveSeconds);
    move.SetEase(Ease::InOutSine).SetLink(node->Lifetime());
    // Growing takes as long as moving, so one completion handler, on the move, is enough to go on
    // to the opening.
    move.OnComplete([this] { OnChestArrived(); });
    _tweens.push_back(move);
    auto grow = services.tweener.To([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                                    scale, ChestMoveSeconds);
    grow.SetEase(Ease::InOutSine).SetLink(node->Lifetime());
    _tweens.push_back(grow);
}

void MazeResults::OnChestArrived() {
    // Setting the value is all it takes to open: the subscription made in MazeChest::Init swaps
    // the pictures, plays the sparks and punches the chest.
    chest->isOpened.Set(true);
    _timers += _services->scheduler.Schedule(PopupAfterOpen, [this] {
        if (_showPopup) _showPopup();
    });
}

// --- MazeLevelRoot ---

MazeLevelRoot::~MazeLevelRoot() {
    // Takes the bodies out of the physics world along with the level; otherwise unseen walls could
    // remain in the next maze. Null entries are skipped.
    for (auto& body : bodies)
        if (body) body->Destroy();
}

// --- building ---

std::vector<std::string> PictureKeysOf(const MazeLevel& layout) {
    // Lists each picture once, in order of first use, and leaves out empty keys. With bubbles,
    // chest pictures a and b and decorations a and c, the result is bubble, star, a, b, c.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    auto add = [&](const std::string& key) {
        if (!key.empty() && seen.insert(key).second) keys.push_back(key);
    };
    if (!layout.bubbles.empty()) add(BubblePicture);
    // Always needed, because it serves as the finish marker and as the chest's sparks.
    add(FinishPicture);
    add(layout.chest.closedPicture);
    add(layout.chest.openedPicture);
    for (auto& d : layout.decorations) add(d.picture);
    return keys;
}

// Creates the parts in the order they depend on one another: the root and info first, since later
// steps fill them in, and the results last, since they point at the chest, maze and info.
// References to new components are handed on as raw pointers, valid for as long as the level's
// nodes live.
MazeLevelRoot& BuildMazeLevel(Node& parent, const MazeLevel& layout, const MazeViewServices& services,
                              const MazeSprites& sprites, std::function<void()> showPopup,
                              Color background) {
    auto& level = parent.CreateChild("Level");
    auto& root = level.AddComponent<MazeLevelRoot>();
    root.level = layout;
    auto& info = level.AddComponent<MazeInfo>();
    root.info = &info;
    info.backgroundColors = layout.backgroundColors;

    // The chosen colour is set on the camera by the loader; this soft blend over it fades in with the level.
    auto& backdrop = level.CreateChild("Background");
    Color base = background;
    // Shades of the chosen colour: a channel of 0.5 becomes 0.675 at the top and 0.46 at the
    // bottom.
    AddSprite(backdrop, MazeArt::VerticalGradient(MazeArt::Lighter(base, 0.35f), MazeArt::Darker(base, 0.08f)),
              MazeLayers::Background)
        .size = Vec2{40, 12};

    auto& decorations = level.CreateChild("Decorations");
    info.decorationsRoot = &decorations;
    int index = 0;
    for (auto& d : layout.decorations) {
        auto& node = decorations.CreateChild("Decoration." + std::to_string(index++));
        node.SetLocalPosition(d.position);
        node.SetLocalRotation(d.rotation);
        node.SetLocalScale({d.scale, d.scale});
        AddSprite(node, Lookup(sprites, d.picture), d.sortingOrder);
    }

    auto& maze = level.CreateChild("Maze");
    // The finish is created under this node too, so the results fade it out together with the
    // walls.
    root.maze = &maze;
    BuildWalls(maze, root, layout, services);

    auto& finish = maze.CreateChild("Finish");
    finish.SetLocalPosition(layout.finishCenter);
    auto& glow = finish.CreateChild("Glow");
    // The glow fills the trigger circle exactly and the star takes 85% of it: radius 0.5 gives 1
    // and 0.85.
    float diameter = layout.finishRadius * 2;
    AddSprite(glow, MazeArt::Disc(), MazeLayers::Finish, {1, 0.93f, 0.45f, 0.45f}).size = Vec2{diameter, diameter};
    auto& marker = finish.CreateChild("Marker");
    AddSprite(marker, Lookup(sprites, FinishPicture), MazeLayers::Finish).size = Vec2{diameter, diameter} * 0.85f;
    auto pulse = services.tweener.To([&marker] { return marker.LocalScale(); },
                                     [&marker](Vec2 s) { marker.SetLocalScale(s); }, Vec2{1.12f, 1.12f}, 0.8f);
    // Swings between the marker's own scale and 1.12. The link is needed because the getter and
    // setter refer to the marker directly.
    pulse.SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine).SetLink(marker.Lifetime());
    auto finishBody = TriggerCircle(services, layout.finishCenter, layout.finishRadius, "finish");
    finish.AddComponent<MazeFinishDetector>().Init(services.game, *finishBody);
    // Moved last, because the move leaves finishBody empty and the detector needs the body before
    // that.
    root.bodies.push_back(std::move(finishBody));

    auto& bubbles = level.CreateChild("Bubbles");
    // Looked up once and shared by the bubbles, so a missing picture is logged once rather than
    // for each bubble. The condition matches the one in PictureKeysOf.
    auto bubbleSprite = layout.bubbles.empty() ? nullptr : Lookup(sprites, BubblePicture);
    index = 0;
    for (auto& b : layout.bubbles) {
        auto& node = bubbles.CreateChild("Bubble." + std::to_string(index++));
        node.SetLocalPosition(b.position);
        // The picture has a node of its own, beside the droplets, so the pop's swelling doesn't
        // enlarge them as well.
        auto& picture = node.CreateChild("Picture");
        auto& renderer = AddSprite(picture, bubbleSprite, MazeLayers::Bubble);
        renderer.size = Vec2{b.radius * 2, b.radius * 2};
        auto& droplets = node.CreateChild("Pop");
        // The index has already gone up by one here, so the first bubble passes 8 and the second
        // 9.
        auto& view = droplets.AddComponent<ParticleView>(PopDroplets(), 7 + index);
        view.sprite = MazeArt::Disc();
        view.sortingOrder = MazeLayers::Bubble;
        view.Bind(services.scheduler);
        auto body = TriggerCircle(services, b.position, b.radius, "bubble");
        auto& item = node.AddComponent<OnTouchPlayer>();
        item.sprite = &renderer;
        item.particles = &view;
        item.sfx = MazeSounds::BubblePop;
        item.Init(services, *body);
        root.bodies.push_back(std::move(body));
    }

    auto& chestNode = level.CreateChild("Chest");
    chestNode.SetLocalPosition(layout.chest.position);
    chestNode.SetLocalScale({layout.chest.scale, layout.chest.scale});
    auto& chest = chestNode.AddComponent<MazeChest>();
    chest.closed = &AddSprite(chestNode.CreateChild("Closed"), Lookup(sprites, layout.chest.closedPicture), MazeLayers::Chest);
    chest.opened = &AddSprite(chestNode.CreateChild("Opened"), Lookup(sprites, layout.chest.openedPicture), MazeLayers::Chest);
    auto& sparksNode = chestNode.CreateChild("Sparks");
    // This offset is scaled with the chest: at scale 2 the sparks leave 1.2 units above its
    // centre.
    sparksNode.SetLocalPosition(Vec2{0, 0.6f});
    auto& sparks = sparksNode.AddComponent<ParticleView>(ChestSparks(layout.chest), 97);
    sparks.sprite = Lookup(sprites, FinishPicture);
    sparks.sortingOrder = MazeLayers::Sparks;
    sparks.Bind(services.scheduler);
    chest.openParticles = &sparks;
    // Called once the pictures and the emitter are set, since its handler passes over those that
    // are null.
    chest.Init(services.tweener);
    root.chest = &chest;

    auto& spawn = level.CreateChild("SpawnPoint");
    spawn.SetLocalPosition(layout.spawn);
    // The loader reads this node's world position for the player's start, so it includes the
    // placement of the parents.
    info.playerSpawnPoint = &spawn;

    auto& results = level.AddComponent<MazeResults>();
    results.chest = &chest;
    results.mazeSprite = &maze;
    results.mazeInfo = &info;
    // Init looks up the current round and starts listening, so the three pointers that Run needs
    // are filled in first.
    results.Init(services, std::move(showPopup));
    root.results = &results;
    return root;
}

}  // namespace td
