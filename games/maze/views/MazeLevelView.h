#pragma once
// One maze level on screen and the components inside it:
//   MazeInfo            spawn point, background colours, decorations, touchable items
//   MazeChest           closed/opened pictures and the sparks it lets out when opened
//   OnTouchPlayer       a bubble: pops (sound, particles, sprite hidden) when something enters it
//   MazeFinishDetector  the finish area: FinishReached while the round is Playing
//   MazeResults         the results sequence: maze fades, chest glides to the centre and opens, popup
//   MazeLevelRoot       the level's own state: its layout and physics bodies (gone with the node)
//
// Node layout under the level root (names are stable, for tools and tests):
//   Level/Background, Level/Decorations/Decoration.N, Level/Maze/Walls/Wall.N, Level/Maze/Finish,
//   Level/Bubbles/Bubble.N, Level/Chest/{Closed,Opened,Sparks}, Level/SpawnPoint
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/physics/ParticleView.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Graphics.h"
#include "engine/tween/Tweener.h"
#include "games/maze/MazeGame.h"
#include "games/maze/level/MazeLevel.h"

namespace td {

// What the maze's views share; everything must outlive the screen.
struct MazeViewServices {
    FrameScheduler& scheduler;
    Tweener& tweener;
    PhysicsWorld& physics;
    IRandom& random;
    const MazeGame& game;
    // Plays a named sound cue; empty: the maze is silent.
    std::function<void(const std::string& cue)> playSound = {};
};

namespace MazeSounds {
inline constexpr const char* GotFinish = "maze_finish";
inline constexpr const char* BubblePop = "maze_bubble_pop";
inline constexpr const char* Catch = "maze_catch";
}  // namespace MazeSounds

// Sorting orders of the maze's world sprites, back to front.
namespace MazeLayers {
inline constexpr int Background = -100;
inline constexpr int WallShade = 0;
inline constexpr int Wall = 1;
inline constexpr int Finish = 2;
inline constexpr int Bubble = 3;
inline constexpr int Chest = 4;
inline constexpr int Player = 10;
inline constexpr int Basket = 12;
inline constexpr int Sparks = 14;
}  // namespace MazeLayers

class OnTouchPlayer;

class MazeInfo final : public Component {
public:
    Node* playerSpawnPoint = nullptr;
    std::vector<Color> backgroundColors;
    Node* decorationsRoot = nullptr;

    // Every sprite renderer under decorationsRoot, the root itself included.
    std::vector<SpriteRenderer*> Decorations() const;
    // Every touchable item anywhere in the level.
    std::vector<OnTouchPlayer*> PlayerTouchable() const;
};

class MazeChest final : public Component {
public:
    static constexpr float OpenPunchSeconds = 0.4f;

    SpriteRenderer* opened = nullptr;
    SpriteRenderer* closed = nullptr;
    ParticleView* openParticles = nullptr;
    // Set to true to open the chest.
    ObservableValue<bool> isOpened{false};

    void Init(Tweener& tweener);

private:
    Subscription _opened;
    Tween _punch;
};

class OnTouchPlayer final : public Component {
public:
    static constexpr float PopSeconds = 0.18f;

    ParticleView* particles = nullptr;  // optional
    SpriteRenderer* sprite = nullptr;   // optional
    std::string sfx;                    // optional

    // `area` is the item's trigger body.
    void Init(const MazeViewServices& services, PhysicsBody& area);
    void DoOnPlayerCollision(bool sfxEnable, bool particlesEnable);
    // Hidden from the moment it pops, while its little pop still plays.
    bool SpriteVisible() const { return sprite && sprite->enabled && !_popped; }

private:
    Tweener* _tweener = nullptr;
    std::function<void(const std::string&)> _playSound;
    bool _popped = false;
    Subscription _enter;
    Tween _pop;
};

class MazeFinishDetector final : public Component {
public:
    void Init(const MazeGame& game, PhysicsBody& area);

private:
    Subscription _enter;
};

class MazeResults final : public Component {
public:
    static constexpr double StopParticlesAfter = 2.0;
    static constexpr float FadeSeconds = 0.5f;
    static constexpr float ChestMoveSeconds = 3.0f;
    static constexpr double PopupAfterOpen = 10.0;
    static constexpr float OpenChestHeight = 2.4f;  // world units, once at the centre

    MazeChest* chest = nullptr;
    Node* mazeSprite = nullptr;  // walls and finish: faded with the decorations
    MazeInfo* mazeInfo = nullptr;
    std::string gotFinish = MazeSounds::GotFinish;

    // Binds to the round the game holds now (the level's own). showPopup shows the results popup.
    void Init(const MazeViewServices& services, std::function<void()> showPopup);

private:
    void Run();
    void OnChestArrived();

    const MazeViewServices* _services = nullptr;
    std::function<void()> _showPopup;
    Subscription _state;
    Subscriptions _timers;
    std::vector<Tween> _tweens;
};

class MazeLevelRoot final : public Component {
public:
    ~MazeLevelRoot() override;

    MazeLevel level;  // as parsed from its file
    MazeInfo* info = nullptr;
    MazeResults* results = nullptr;
    MazeChest* chest = nullptr;
    Node* maze = nullptr;
    std::vector<std::shared_ptr<PhysicsBody>> bodies;  // destroyed with the level
    std::vector<Tween> fadeIn;  // the level's fade-in; the results' fade-out ends it
};

// Looks a loaded picture up by key; nullptr when it is missing.
using MazeSprites = std::function<std::shared_ptr<Sprite>(const std::string& key)>;

// The picture keys a layout draws (bubble, finish marker, chest, decorations), each once.
std::vector<std::string> PictureKeysOf(const MazeLevel& layout);

// Builds the level under `parent` (walls as static box colliders, triggers for the finish and the
// bubbles) and wires its components. `parent` is expected at the world origin; `background` is the
// colour chosen for this load.
MazeLevelRoot& BuildMazeLevel(Node& parent, const MazeLevel& layout, const MazeViewServices& services,
                              const MazeSprites& sprites, std::function<void()> showPopup,
                              Color background);

}  // namespace td
