/*
 * Plays whole mazes through the screen, the physics and the input, and checks what a child would
 * see, hear and be able to do. Each test builds a rig, starts a theme, shape and level, and lets
 * the rig's clock tick until the round reaches the wanted state. The character is then put
 * somewhere or dragged with a simulated finger. Time moves only when the clock is ticked, directly
 * or through the rig's helpers, so positions can be checked on single frames and delays compared
 * with the loader's and results' constants. The order of the round matters throughout: loading,
 * setup, playing, results, terminated.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "tests/games/maze/views/MazeViewsTestSupport.h"

namespace td::testing {
namespace {

// The first level of Water Rect has a wall along y = 0 from x = -1.075 to 3.075 and the outer
// frame at y = ±2 and x = ±3, each 0.15 thick; the character's radius is 0.4.
constexpr float WallHalf = 0.075f;
constexpr float Radius = 0.4f;
// Added to a limit when checking that nothing went through, because a solver lets touching bodies
// overlap slightly.
constexpr float Slop = 0.02f;  // the solver's contact slop, with room to spare

struct PlayingRig : MazeViewsRig {
    using MazeViewsRig::MazeViewsRig;
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The defaults pick
    // the level whose walls are described above.
    void StartPlaying(MazeTheme theme = MazeTheme::Water, MazeShape shape = MazeShape::Rect, int level = 1) {
        Start(theme, shape, level);
        ASSERT_TRUE(RunUntilState(MazeRound::State::Playing));
    }
};

// Tracks the furthest point reached on every frame, not just the final position, so a character
// that passes through the wall and is pushed back still fails.
TEST(MazeWallsTest, DraggingStraightThroughAWallLeavesTheCharacterOnItsSide) {
    struct Case {
        const char* name;
        Vec2 start;
        Vec2 direction;
        float stepPerFrame;  // how far the finger moves each frame
        float distance;      // how far the finger goes in all
        // Where the character must stop, on the axis of the direction.
        float limit;
    };
    // Where the centre stops when the disc touches the wall's lower face: 0 - 0.075 - 0.4 =
    // -0.475.
    const float belowMiddleWall = -WallHalf - Radius;
    // The same sum at the right frame: 3 - 0.075 - 0.4 = 2.525.
    const float leftOfRightFrame = 3.0f - WallHalf - Radius;
    // The speeds run from 0.03 units a frame, about a hundred small moves, to a single move of 20
    // units. That last jump is far longer than the wall is thick, so a check of the end position
    // alone would miss the wall.
    const Case cases[] = {
        {"slow, up into the middle wall", {0.5f, -1}, {0, 1}, 0.03f, 3, belowMiddleWall},
        {"brisk, up into the middle wall", {0.5f, -1}, {0, 1}, 0.4f, 4, belowMiddleWall},
        {"a fling, up into the middle wall", {0.5f, -1}, {0, 1}, 3, 9, belowMiddleWall},
        {"one frame of 20 units, up", {0.5f, -1}, {0, 1}, 20, 20, belowMiddleWall},
        {"one frame of 20 units, right into the frame", {2, -1}, {1, 0}, 20, 20, leftOfRightFrame},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingRig rig;
        rig.StartPlaying();
        rig.PlacePlayer(c.start);
        rig.BeginDragOnPlayer();
        ASSERT_TRUE(rig.screen.player->IsDragged());
        // Projects a position onto the drag direction, which has length 1, so one limit serves for
        // upward and sideways drags alike.
        auto along = [&](Vec2 p) { return p.x * c.direction.x + p.y * c.direction.y; };
        float furthest = along(rig.PlayerPosition());
        Vec2 from = rig.PlayerPosition();
        // The small addition keeps rounding in the running sum from dropping the last move. A step
        // of 3 over a distance of 9 gives three moves.
        for (float gone = c.stepPerFrame; gone <= c.distance + 1e-3f; gone += c.stepPerFrame) {
            // The target is measured from where the drag began, not from where the character is
            // now, so the finger goes on even when the wall holds the character back.
            rig.FingerMove(from + c.direction * gone);
            furthest = std::max(furthest, along(rig.PlayerPosition()));
        }
        // The finger stays down for 60 more frames, giving a character that lags behind time to
        // arrive or to be forced through.
        for (int i = 0; i < 60; ++i) {
            rig.clock.Tick(MazeViewsRig::Frame);
            furthest = std::max(furthest, along(rig.PlayerPosition()));
        }
        rig.FingerUp();
        // It went all the way to the wall and never through it, on any frame.
        EXPECT_LE(furthest, c.limit + Slop);
        // Without this lower bound a character that never moved would pass. In the upward cases it
        // must end at -0.525 or higher, while its furthest point may not exceed -0.455.
        EXPECT_GE(along(rig.PlayerPosition()), c.limit - 0.05f);
    }
}

TEST(MazeWallsTest, EveryLevelBuildsAColliderForEachWall) {
    struct Case {
        MazeTheme theme;
        MazeShape shape;
    };
    for (auto c : {Case{MazeTheme::Water, MazeShape::Rect}, Case{MazeTheme::Water, MazeShape::Circle},
                   Case{MazeTheme::Forest, MazeShape::Rect}, Case{MazeTheme::Forest, MazeShape::Circle}}) {
        SCOPED_TRACE(MazeGame::AddressBase(c.theme, c.shape));
        PlayingRig rig;
        rig.Start(c.theme, c.shape, 4);
        ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
        const MazeLevel* level = rig.screen.CurrentLevel();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->id, rig.Round()->Id());
        auto* walls = rig.screen.CurrentMaze()->GetNode().Find("Maze/Walls");
        ASSERT_NE(walls, nullptr);
        // One child node for each wall in the level data, so neither a skipped nor a doubled wall
        // goes unnoticed.
        EXPECT_EQ(walls->ChildCount(), level->walls.size());
        // Walls, the finish, the bubbles and the character.
        EXPECT_EQ(rig.screen.Physics()->BodyCount(), level->walls.size() + 1 + level->bubbles.size() + 1);
        // Each wall blocks a ray across its middle.
        for (auto& wall : level->walls) {
            Vec2 middle = (wall.from + wall.to) * 0.5f, d = wall.to - wall.from;
            // Turns the wall's direction by a quarter and scales it to length 1. A wall along (4,
            // 0) gives (0, 1), so the ray runs from 0.3 on one side of its middle to 0.3 on the
            // other.
            Vec2 normal = Vec2{-d.y, d.x} / d.Length();
            // Triggers are left out so that the ray is answered by something solid and not by an
            // area that merely reports touches.
            auto hit = rig.screen.Physics()->RayCast(middle + normal * 0.3f, middle - normal * 0.3f,
                                                    QueryFilter{.includeTriggers = false});
            ASSERT_TRUE(hit.has_value());
        }
    }
}

TEST(MazeLevelLoaderTest, ALevelArrivesThenPlaysASecondLaterWithThePlayerAtItsSpawn) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
    EXPECT_EQ(rig.State(), MazeRound::State::LevelLoading);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
    // The later delays are measured from the moment the level was placed, not from the start of
    // loading, whose length is not under test here.
    double placedAt = rig.clock.Now();
    const MazeLevel& level = *rig.screen.CurrentLevel();
    EXPECT_EQ(rig.Round()->PlayerSpawnPos.Value(), Vec3(level.spawn, 0));
    EXPECT_EQ(rig.PlayerPosition(), level.spawn);
    // The camera wears one of the level's colours.
    EXPECT_NE(std::find(level.backgroundColors.begin(), level.backgroundColors.end(), rig.screen.camera->background),
              level.backgroundColors.end());
    // Everything fades in once the results popup has faded out: nothing shows before.
    for (auto* r : rig.screen.CurrentMaze()->GetNode().GetComponentsInChildren<SpriteRenderer>())
        EXPECT_LT(r->color.a, 0.2f) << r->GetNode().GetPath();
    Node* walls = rig.screen.CurrentMaze()->maze->FindChild("Walls");
    ASSERT_NE(walls, nullptr);
    auto wallSprites = walls->GetComponentsInChildren<SpriteRenderer>();
    ASSERT_FALSE(wallSprites.empty());
    // Stops just short of the end of the delay, when the walls must still be fully transparent.
    rig.Run(MazeLevelLoader::FadeInDelaySeconds - 0.05);
    for (auto* r : wallSprites) EXPECT_EQ(r->color.a, 0) << r->GetNode().GetPath();
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    EXPECT_NEAR(rig.clock.Now() - placedAt, MazeLevelLoader::ReadySeconds, 0.05);
    // Playing may begin before the fade has finished, so a full fade's time is added before the
    // sprites are expected to be opaque.
    rig.Run(MazeLevelLoader::FadeInSeconds);
    EXPECT_FLOAT_EQ(rig.screen.player->sprite->color.a, 1);
    for (auto* r : wallSprites) EXPECT_FLOAT_EQ(r->color.a, 1) << r->GetNode().GetPath();
    // A character of the sea.
    ASSERT_NE(rig.screen.player->sprite->sprite, nullptr);
    EXPECT_EQ(rig.screen.player->sprite->sprite->name.rfind("sea_", 0), 0u) << rig.screen.player->sprite->sprite->name;
}



// Watches the sprite cache after every frame and notes when each picture first turns up, then
// demands that no two of the level's pictures share a frame.
TEST(MazeLevelLoaderTest, ALevelsPicturesAreDecodedOneAFrameSoNoFrameStalls) {
    // Decoded together, a level's pictures stall the frame the results popup hides in.
    MazeViewsRig rig;
    std::vector<std::string> pictures;
    for (const auto& entry : rig.store->Manifest().Entries())
        if (entry.type == AssetType::Sprite) pictures.push_back(entry.key);
    // Asks for every sprite in the manifest, so pictures that belong to the rest of the screen are
    // seen as well. They are filtered out later by the level's own list.
    auto cached = [&] {
        std::set<std::string> in;
        for (const auto& key : pictures)
            if (rig.store->CachedSprite(key)) in.insert(key);
        return in;
    };
    rig.Start(MazeTheme::Forest, MazeShape::Circle, 2);
    std::map<std::string, int> decodedIn;  // picture -> frame
    // Taken after the start, so whatever is already in the cache by then is not counted as decoded
    // during loading.
    std::set<std::string> before = cached();
    // The frame limit ends the loop if loading never finishes. The check after it then fails
    // instead of the test hanging.
    for (int frame = 0; frame < 600 && rig.State() == MazeRound::State::LevelLoading; ++frame) {
        rig.clock.Tick(MazeViewsRig::Frame);
        // Inserting does not replace an existing entry, so a picture keeps the first frame it was
        // seen in although it is found again on every later one.
        for (const auto& key : cached())
            if (!before.contains(key)) decodedIn.emplace(key, frame);
    }
    ASSERT_NE(rig.screen.CurrentMaze(), nullptr);
    std::map<int, int> perFrame;
    int levelPictures = 0;
    for (const auto& key : PictureKeysOf(rig.screen.CurrentMaze()->level)) {
        ASSERT_NE(rig.store->CachedSprite(key), nullptr) << key;
        if (auto it = decodedIn.find(key); it != decodedIn.end()) {
            ++levelPictures;
            // The count is raised before it is compared: the first picture of a frame gives 1 and
            // passes, a second gives 2 and fails.
            EXPECT_EQ(++perFrame[it->second], 1) << key << " decoded in frame " << it->second << " with another";
        }
    }
    // If nearly everything had been in the cache beforehand, the check above would have had
    // nothing to compare.
    EXPECT_GE(levelPictures, 3);
}

TEST(MazeFinishTest, TheFinishEndsTheMazeOnlyWhilePlaying) {
    struct Case {
        const char* name;
        MazeRound::State enterIn;
        MazeRound::State after;
    };
    // The same touch is made in two states. During setup it must be ignored without even a state
    // machine error in the log; while playing it leads to the results.
    const Case cases[] = {
        {"still setting up", MazeRound::State::LevelSetup, MazeRound::State::LevelSetup},
        {"playing", MazeRound::State::Playing, MazeRound::State::ShowingResults},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MazeViewsRig rig;
        rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
        ASSERT_TRUE(rig.RunUntilState(c.enterIn));
        rig.PlacePlayer(rig.screen.CurrentLevel()->finishCenter);
        rig.clock.Tick(MazeViewsRig::Frame);
        EXPECT_EQ(rig.State(), c.after);
        EXPECT_FALSE(log.ContainsSubstring("State machine error"));
    }
}

TEST(MazeFinishTest, TouchingTheFinishAgainDuringTheResultsChangesNothing) {
    LogCapture log;
    MazeViewsRig rig;
    rig.Start(MazeTheme::Forest, MazeShape::Circle, 2);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    Vec2 finish = rig.screen.CurrentLevel()->finishCenter;
    rig.PlacePlayer(finish);
    rig.clock.Tick(MazeViewsRig::Frame);
    ASSERT_EQ(rig.State(), MazeRound::State::ShowingResults);
    // Moves off the finish and back again, so that a fresh contact arises while the results are
    // already showing.
    rig.PlacePlayer(finish + Vec2{3, 0});
    rig.PlacePlayer(finish);
    rig.clock.Tick(MazeViewsRig::Frame);
    EXPECT_EQ(rig.State(), MazeRound::State::ShowingResults);
    EXPECT_FALSE(log.ContainsSubstring("State machine error"));
}

// A drag is accepted or refused at the moment the finger goes down. One refused during setup stays
// refused after play begins, until the finger is lifted and put down again.
TEST(MazePlayerTest, ADragBegunBeforePlayingNeverMovesTheCharacterUntilANewDrag) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
    Vec2 spawn = rig.PlayerPosition();
    rig.BeginDragOnPlayer();
    EXPECT_FALSE(rig.screen.player->IsDragged());
    // The same finger goes on after the maze has become playable.
    rig.FingerMove(spawn + Vec2{0, 0.5f}, 70);
    ASSERT_EQ(rig.State(), MazeRound::State::Playing);
    rig.FingerMove(spawn + Vec2{0, 1.2f}, 30);
    EXPECT_EQ(rig.PlayerPosition(), spawn);
    rig.FingerUp();

    rig.BeginDragOnPlayer();
    EXPECT_TRUE(rig.screen.player->IsDragged());
    rig.FingerMove(spawn + Vec2{0, 1.2f}, 30);
    // The same movement that did nothing before now carries the character along, so it was the
    // early touch that blocked it and not a wall.
    EXPECT_NEAR(rig.PlayerPosition().y, spawn.y + 1.2f, 0.05f);
    rig.FingerUp();
    EXPECT_FALSE(rig.screen.player->IsDragged());
}

TEST(MazePlayerTest, ReachingTheFinishWhileDraggingStopsTheCharacter) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    Vec2 finish = rig.screen.CurrentLevel()->finishCenter;
    // Starts to the left of the finish, so the drag to the right has to cross it.
    rig.PlacePlayer(finish + Vec2{-1.5f, 0});
    rig.BeginDragOnPlayer();
    // Far past the finish: the drag would carry it on to the right wall.
    rig.FingerMove(finish + Vec2{0.9f, 0}, 40);
    ASSERT_EQ(rig.State(), MazeRound::State::ShowingResults);
    Vec2 stopped = rig.PlayerPosition();
    rig.FingerMove(finish + Vec2{0.9f, -0.5f}, 30);
    // The finger is still down and moves to a new place, but the character must stay exactly where
    // it was when the results began.
    EXPECT_EQ(rig.PlayerPosition(), stopped);
    // Stopping short of the drag's target shows that the finish ended the movement, rather than
    // the finger having arrived.
    EXPECT_LT(stopped.x, finish.x + 0.9f - 0.05f);
}

TEST(MazePlayerTest, EachThemeBringsItsOwnCharactersFromItsFirstMaze) {
    MazeViewsRig rig;
    struct Case {
        MazeTheme theme;
        const char* prefix;
    };
    // One rig goes through all three visits. Returning to Water at the end catches characters of
    // the previous theme that were kept by mistake.
    for (auto c : {Case{MazeTheme::Water, "sea_"}, Case{MazeTheme::Forest, "forest_char_"},
                   Case{MazeTheme::Water, "sea_"}}) {
        SCOPED_TRACE(c.prefix);
        rig.Start(c.theme, MazeShape::Rect, 2);
        ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
        auto& sprite = rig.screen.player->sprite->sprite;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name.rfind(c.prefix, 0), 0u) << sprite->name;
        rig.Tap(*rig.screen.ExitButtonNode());
        // Fatal, because the next pass starts a new game on the same rig and needs this one to
        // have ended.
        ASSERT_FALSE(rig.maze.Game.IsActive().Value());
    }
}

TEST(MazeScreenTest, LeavingTheMazeRemovesTheLevelAndHidesTheScreen) {
    MazeViewsRig rig;
    // The screen is hidden before the first start too, so the checks at the end describe a return
    // to the initial state.
    EXPECT_FALSE(rig.screen.camera->GetNode().ActiveInHierarchy());
    rig.Start(MazeTheme::Forest, MazeShape::Rect, 3);
    EXPECT_TRUE(rig.screen.camera->GetNode().ActiveInHierarchy());
    EXPECT_TRUE(rig.screen.uiNode->ActiveInHierarchy());
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
    EXPECT_FALSE(rig.screen.exitButton->Interactable());  // only while Playing
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    EXPECT_TRUE(rig.screen.exitButton->Interactable());
    ASSERT_NE(rig.screen.CurrentMaze(), nullptr);

    rig.Tap(*rig.screen.ExitButtonNode());
    EXPECT_FALSE(rig.maze.Game.IsActive().Value());
    EXPECT_EQ(rig.State(), MazeRound::State::Terminated);
    EXPECT_EQ(rig.screen.CurrentMaze(), nullptr);
    EXPECT_EQ(rig.screen.loader->GetNode().FindChild("Level"), nullptr);
    // The walls, the finish and the bubbles must have taken their bodies with them. Any left
    // behind would still block or trigger in the next maze.
    EXPECT_EQ(rig.screen.Physics()->BodyCount(), 1u);  // the character alone
    EXPECT_FALSE(rig.screen.camera->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(rig.screen.uiNode->ActiveInHierarchy());
}

TEST(MazeScreenTest, TheWholeLevelLiesOnScreenAndClearOfTheHomeButton) {
    struct Case {
        MazeShape shape;
        int level;
    };
    const Case levels[] = {{MazeShape::Rect, 10}, {MazeShape::Circle, 10}, {MazeShape::Rect, 1}};
    for (Vec2 size : {Vec2{1024, 768}, Vec2{1280, 800}, Vec2{2340, 1080}}) {
        for (const Case& c : levels) {
            SCOPED_TRACE(fmt::format("{}x{}, {} {}", size.x, size.y, c.shape == MazeShape::Rect ? "rect" : "circle", c.level));
            MazeViewsRig rig;
            // Set before the start so that the level is shown on a screen that already has its
            // final size.
            rig.input.SetScreenSize(size);
            rig.Start(MazeTheme::Water, c.shape, c.level);
            ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
            // The button's rectangle comes from the canvas layout, so the layout has to be done
            // for this size before the rectangle is read below.
            LayoutCanvases(rig.root, size);
            rig.Run(MazeViewsRig::Frame);
            const Rect bounds = rig.screen.CurrentLevel()->bounds;
            // World y grows upwards and screen y downwards, so the top left corner on screen comes
            // from the upper edge of the bounds. Bounds of {-2.1, -1.1, 4.2, 2.2} give the corners
            // (-2.1, 1.1) and (2.1, -1.1).
            const Vec2 a = rig.ToScreen({bounds.x, bounds.y + bounds.h});  // top left
            const Vec2 b = rig.ToScreen({bounds.x + bounds.w, bounds.y});  // bottom right
            const Rect level{a.x, a.y, b.x - a.x, b.y - a.y};
            const Node& exit = *rig.screen.ExitButtonNode();
            const Rect home = ScreenRectOf(exit.RequireComponent<RectTransform>(), *CanvasOf(exit));
            // It is enough that the level begins right of the button or below it. Overlap on one
            // axis alone does no harm.
            const bool apart = level.x >= home.x + home.w || level.y >= home.y + home.h;
            EXPECT_TRUE(apart) << "the level's corner " << level.x << "," << level.y << " is under the button";
            EXPECT_GE(level.x, 0);
            EXPECT_GE(level.y, 0);
            EXPECT_LE(level.x + level.w, size.x);
            EXPECT_LE(level.y + level.h, size.y);
        }
    }
}

TEST(MazeBubbleTest, ABubblePopsOnceButOneWithoutAPicturePopsOnEveryTouch) {
    struct Case {
        const char* name;
        bool withPicture;
        long pops;  // sounds after two touches
    };
    const Case cases[] = {{"a bubble", true, 1}, {"no picture", false, 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MazeViewsRig rig;
        rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
        ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
        auto items = rig.screen.CurrentMaze()->info->PlayerTouchable();
        ASSERT_FALSE(items.empty());
        OnTouchPlayer& bubble = *items.front();
        // With its picture gone the item has nothing to hide, and the table then expects a pop for
        // each of the two touches instead of one in all.
        if (!c.withPicture) bubble.sprite = nullptr;
        Vec2 at = bubble.GetNode().WorldPosition();

        rig.PlacePlayer(at);
        rig.clock.Tick(MazeViewsRig::Frame);
        EXPECT_FALSE(bubble.SpriteVisible());
        EXPECT_GT(bubble.particles->system.ParticleCount(), 0);
        // The picture is checked only after a second has passed, which leaves the pop time to
        // finish.
        rig.Run(1);
        if (c.withPicture) {
            EXPECT_FALSE(bubble.sprite->enabled);
        }

        // The character has to leave the bubble first, since staying in contact would not count as
        // a second touch.
        rig.PlacePlayer(at + Vec2{0, -1.5f});
        rig.PlacePlayer(at);
        rig.clock.Tick(MazeViewsRig::Frame);
        EXPECT_EQ(std::count(rig.sounds.begin(), rig.sounds.end(), MazeSounds::BubblePop), c.pops);
    }
}

// From the finish to the popup: the maze fades, the chest glides to the centre and opens, and the
// basket, steered under the falling sparks, catches some; the popup shows that count and says it.
TEST(MazeResultsTest, TheChestOpensAtTheCentreAndTheBasketCatchesReachThePopup) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    auto& maze = *rig.screen.CurrentMaze();
    rig.PlacePlayer(maze.level.finishCenter);
    rig.clock.Tick(MazeViewsRig::Frame);
    ASSERT_EQ(rig.State(), MazeRound::State::ShowingResults);
    // The moments checked below, for the basket, the chest and the popup, are all measured from
    // this frame.
    double finishedAt = rig.clock.Now();
    EXPECT_EQ(std::count(rig.sounds.begin(), rig.sounds.end(), MazeSounds::GotFinish), 1);
    EXPECT_FALSE(rig.screen.basket->ActiveInHierarchy());

    // Runs slightly beyond the fade, so that the last step to full transparency has been made.
    rig.Run(MazeResults::FadeSeconds + 0.05);
    for (auto* r : maze.info->Decorations()) EXPECT_FLOAT_EQ(r->color.a, 0);
    for (auto* r : maze.maze->GetComponentsInChildren<SpriteRenderer>()) EXPECT_FLOAT_EQ(r->color.a, 0);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.screen.basket->ActiveInHierarchy(); }));
    EXPECT_NEAR(rig.clock.Now() - finishedAt, 1.0, 0.05);

    ASSERT_TRUE(rig.RunUntil([&] { return maze.chest->isOpened.Value(); }));
    EXPECT_NEAR(rig.clock.Now() - finishedAt, MazeResults::ChestMoveSeconds, 0.05);
    EXPECT_EQ(maze.chest->GetNode().WorldPosition(), (Vec2{0, 0}));
    EXPECT_TRUE(maze.chest->opened->enabled);
    EXPECT_FALSE(maze.chest->closed->enabled);
    ParticleView* sparks = rig.screen.Sparks();
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->system.IsEmitting());

    // A finger on the basket follows the lowest spark that is still above it.
    Node& basket = *rig.screen.basket;
    float basketY = basket.WorldPosition().y;
    rig.FingerDown(basket.WorldPosition());
    // Moves the finger a little after it goes down, so that the drag is under way before the
    // sparks are followed.
    rig.FingerMove(basket.WorldPosition() + Vec2{0.3f, 0.3f});
    std::vector<Particle> particles;
    int catchFrames = 0;
    // Counts the notifications separately from the score, so the two can be compared at the end.
    auto catches = rig.basket.Collected.Subscribe([&] { ++catchFrames; });
    // Ends when the popup appears. The limit of 20 seconds keeps a popup that never comes from
    // hanging the test.
    while (!rig.screen.popup->IsShown() && rig.clock.Now() - finishedAt < 20) {
        sparks->system.GetParticles(particles);
        // Points into the list of particles, which is refilled on each pass, so it must not be
        // kept for the next one.
        const Particle* lowest = nullptr;
        for (auto& p : particles)
            if (p.velocity.y < 0 && p.position.y > basketY && (!lowest || p.position.y < lowest->position.y))
                lowest = &p;
        // The finger is held 1 above the basket to show that its height has no effect. When no
        // falling spark is above the basket, the finger stays where it is.
        Vec2 to = lowest ? Vec2{lowest->position.x, basketY + 1} : rig.finger;
        rig.FingerMove(to);
        EXPECT_FLOAT_EQ(basket.WorldPosition().y, basketY);  // sideways only
    }
    rig.FingerUp();
    ASSERT_TRUE(rig.screen.popup->IsShown());
    EXPECT_NEAR(rig.clock.Now() - finishedAt, MazeResults::ChestMoveSeconds + MazeResults::PopupAfterOpen, 0.05);
    int caught = rig.basket.TotalScore().Value();
    EXPECT_GT(caught, 3);
    // Each notification stands for exactly one point. The catch sounds, the popup and the score
    // panel must agree with the same number.
    EXPECT_EQ(caught, catchFrames);
    EXPECT_EQ(std::count(rig.sounds.begin(), rig.sounds.end(), MazeSounds::Catch), caught);
    EXPECT_EQ(rig.screen.popup->score->text, std::to_string(caught));
    EXPECT_EQ(rig.screen.scorePanel->totalText->text, std::to_string(caught));
    rig.Run(0.6);
    // Compares the whole list, so the count must have been spoken once and nothing else said.
    EXPECT_EQ(rig.said, std::vector<std::string>{std::to_string(caught)});
}

TEST(MazeResultsTest, ClosingThePopupFinishesTheRoundAndTheNextMazeBegins) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Forest, MazeShape::Rect, 1);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    // Keeps hold of the first round, so that its end can be checked after the game has moved on to
    // another.
    auto first = rig.Round();
    rig.PlacePlayer(rig.screen.CurrentLevel()->finishCenter);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.screen.popup->IsShown(); }, 15));
    // The basket is not steered here, so the score may be zero or not. The panel must match it
    // either way.
    EXPECT_EQ(rig.screen.scorePanel->GetNode().ActiveSelf(), rig.basket.TotalScore().Value() > 0);

    rig.Tap(*rig.screen.PopupCloseButton());
    rig.clock.Tick(MazeViewsRig::Frame);  // the popup is seen hiding on the next frame
    EXPECT_EQ(first->CurrentState().Value(), MazeRound::State::Terminated);
    ASSERT_NE(rig.Round(), first);
    EXPECT_TRUE(rig.maze.Game.IsActive().Value());
    // The new round starts from zero, so catches do not carry over from the maze before.
    EXPECT_EQ(rig.basket.TotalScore().Value(), 0);
    EXPECT_FALSE(rig.screen.scorePanel->GetNode().ActiveSelf());
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
    EXPECT_FALSE(rig.screen.basket->ActiveInHierarchy());
    EXPECT_NE(rig.screen.CurrentMaze()->level.id, "");
    // The old level went when the new one came: one level, one chest.
    EXPECT_EQ(rig.screen.loader->GetNode().ChildCount(), 1u);
}

TEST(MazeResultsTest, APopupLeftAloneHidesByItselfAndStillEndsTheRound) {
    MazeViewsRig rig;
    rig.Start(MazeTheme::Water, MazeShape::Circle, 1);
    ASSERT_TRUE(rig.RunUntilState(MazeRound::State::Playing));
    auto first = rig.Round();
    rig.PlacePlayer(rig.screen.CurrentLevel()->finishCenter);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.screen.popup->IsShown(); }, 15));
    // Nobody taps the popup. Once its time is up, it must end the round just as closing it by hand
    // does.
    rig.Run(MazeBasketResultPopup::AutoHideSeconds + 0.1);
    EXPECT_EQ(first->CurrentState().Value(), MazeRound::State::Terminated);
    EXPECT_NE(rig.Round(), first);
}

// A level that cannot be loaded leaves the round in its loading state. The exit button, otherwise
// usable only during play, then has to work as the way out.
TEST(MazeLevelLoaderTest, AMissingOrBrokenLevelIsLoggedAndTheExitStillLeaves) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* logged;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "Maze: the level 'MazeLevel - Water Rect 1' is missing"},
        {"not a level", std::string("{\"walls\": 7"), "Maze: the level 'MazeLevel - Water Rect 1' is broken"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MazeViewsRig rig(true);
        // The missing case adds no file at all, while the other adds JSON that breaks off in the
        // middle.
        if (c.file) AddLevelFile(*rig.fakeLevels, "MazeLevel - Water Rect 1", *c.file);
        rig.Start(MazeTheme::Water, MazeShape::Rect, 1);
        // Allows three seconds to show that the round stays in loading and does not go on with an
        // empty maze.
        rig.Run(3);
        EXPECT_EQ(rig.State(), MazeRound::State::LevelLoading);
        EXPECT_EQ(rig.screen.CurrentMaze(), nullptr);
        EXPECT_TRUE(log.ContainsSubstring(c.logged));
        EXPECT_GE(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(rig.screen.loader->LoadFailed().Value());
        // The child is not stuck on an empty screen.
        EXPECT_TRUE(rig.screen.exitButton->Interactable());
        rig.Tap(*rig.screen.ExitButtonNode());
        EXPECT_FALSE(rig.maze.Game.IsActive().Value());
        EXPECT_EQ(rig.State(), MazeRound::State::Terminated);
        EXPECT_FALSE(log.ContainsSubstring("State machine error"));
    }
}

TEST(MazeLevelLoaderTest, ALevelWithOneBackgroundColourAlwaysGetsIt) {
    std::string error;
    // Reads a real level through a store with a clock of its own. The text is expected after one
    // tick, and the callback writes into a local variable, so that tick must come before the
    // return.
    auto text = [] {
        FrameScheduler clock;
        FileAssetStore store(TD_ASSETS_DIR, clock);
        std::string bytes;
        auto sub = store.LoadText("MazeLevel - Water Rect 2", [&](std::shared_ptr<TextAsset> t) { bytes = t->bytes; });
        clock.Tick(1.0 / 60);
        return bytes;
    }();
    auto level = ParseMazeLevel(text, error);
    ASSERT_TRUE(level) << error;
    const Color only{0.2f, 0.4f, 0.6f, 1};
    // Leaves a single colour to choose from, so whatever the random choice gives, the camera must
    // show this one.
    level->backgroundColors = {only};
    for (int run = 0; run < 4; ++run) {
        MazeViewsRig rig(true);
        // A different seed for each run, so that the result does not hang on one lucky draw.
        rig.rng.Seed(static_cast<std::uint64_t>(run));
        // The changed level is filed under its own id, so the normal start of Water Rect 2 finds
        // it in place of the original.
        AddLevelFile(*rig.fakeLevels, level->id, WriteMazeLevel(*level));
        rig.Start(MazeTheme::Water, MazeShape::Rect, 2);
        ASSERT_TRUE(rig.RunUntilState(MazeRound::State::LevelSetup));
        EXPECT_EQ(rig.screen.camera->background, only);
    }
}

}  // namespace
}  // namespace td::testing
