/*
 * Checks how the scratch input services turn pointer events into moves and releases. A case is a
 * list of frames, each holding the pointer steps that arrive in it; Run plays them through a real
 * router into a fresh service and compares the collected moves and the number of lifts. The
 * services poll on the scheduler's tick, so they see the state at the end of a frame's input and
 * not each event. Rows shared by the two finger services are played against both, and the editor
 * mock has its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "games/scratch/views/ScratchInputService.h"

namespace td {
namespace {

// The router counts y from the top and the services from the bottom, so an expected y is 600 minus
// the y of the step: 25 becomes 575.
constexpr Vec2 Screen{800, 600};
constexpr int Mouse = -1;
constexpr float Picture = 400;  // the followed area: left of this x

// A Cancel carries no position; the rows leave it empty and Play does not pass it on.
struct Step {
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;
    Vec2 position;  // router coordinates: top-left origin
};
using Frame = std::vector<Step>;

// The moves are compared in order and exactly, so a missing, repeated or extra one fails the row.
struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<Vec2> moves;  // bottom-left origin
    int releases;
    std::vector<Frame> before = {};  // input before the streams are subscribed
};

using MakeService = std::function<std::unique_ptr<IScratchInputService>(InputRouter&, FrameScheduler&)>;

template <class T>
MakeService Make() {
    // Returns a recipe, not a service: each Run builds its own, so no followed pointer is left
    // over from the case before.
    return [](InputRouter& router, FrameScheduler& clock) { return std::make_unique<T>(router, clock); };
}

// A real router and scheduler, stepped as the platform does: input, the frame's update, EndFrame.
// Each case starts with no pointer down.
class ScratchInputTest : public ::testing::Test {
protected:
    void Run(const MakeService& make, const Case& c) {
        SCOPED_TRACE(c.name);
        Node root;
        InputRouter router(root);
        router.SetScreenSize(Screen);
        FrameScheduler clock;
        auto service = make(router, clock);
        IScratchInputService& input = *service;
        // Only x is looked at, so it makes no difference here which way y runs.
        input.FollowOnlyPressesIn([](Vec2 p) { return p.x < Picture; });
        std::vector<Vec2> moves;
        int releases = 0;
        // These frames must come before the subscriptions below: the rows that use them need a
        // finger that was already down when the run began.
        for (const auto& frame : c.before) Play(router, clock, frame);
        auto m = input.MovingObservable().Subscribe([&](Vec2 p) { moves.push_back(p); });
        auto r = input.ReleasedObservable().Subscribe([&] { ++releases; });
        for (const auto& frame : c.frames) Play(router, clock, frame);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(releases, c.releases);
    }
    static void Play(InputRouter& router, FrameScheduler& clock, const Frame& frame) {
        // All steps of a frame are given before the single tick, so a press and a lift in one
        // frame still have to come out as a release.
        for (const auto& step : frame) {
            switch (step.kind) {
                case Step::Down: router.PointerDown(step.id, step.position); break;
                case Step::Move: router.PointerMove(step.id, step.position); break;
                case Step::Up: router.PointerUp(step.id, step.position); break;
                case Step::Cancel: router.PointerCancel(step.id); break;
            }
        }
        clock.Tick(1.0 / 60);
        router.EndFrame();
    }
};

// Rows shared by the finger services: the mobile one and the one the app binds.
std::vector<Case> FingerCases() {
    // The frame of the press gives no move, even if the finger moved in it, and a frame without
    // movement gives none either. One finger leads at a time: a second one's moves and lift are
    // ignored until the first has gone, and then its next move counts. A finger that was down
    // before the subscriptions never leads, so its lift is no release, but a new press after it
    // does lead.
    return {
        {"a fresh finger emits nothing", {{{Step::Down, 1, {10, 20}}}, {}, {}}, {}, 0},
        {"moves give the flipped position once a frame",
         {{{Step::Down, 1, {10, 20}}}, {{Step::Move, 1, {15, 25}}}, {{Step::Move, 1, {30, 40}}}, {}},
         {{15, 575}, {30, 560}},
         0},
        {"a press moved in its own frame is still fresh",
         {{{Step::Down, 1, {10, 20}}, {Step::Move, 1, {12, 20}}}, {}},
         {},
         0},
        {"a lift releases once",
         {{{Step::Down, 1, {10, 20}}}, {{Step::Move, 1, {50, 60}}}, {{Step::Up, 1, {50, 60}}}, {}, {}},
         {{50, 540}},
         1},
        {"a tap without moving still releases", {{{Step::Down, 1, {10, 20}}, {Step::Up, 1, {10, 20}}}, {}}, {}, 1},
        {"a cancelled finger is no release",
         {{{Step::Down, 1, {10, 20}}}, {{Step::Move, 1, {50, 60}}}, {{Step::Cancel, 1, {}}}, {}},
         {{50, 540}},
         0},
        {"a second finger is ignored",
         {{{Step::Down, 1, {10, 20}}, {Step::Down, 2, {100, 100}}},
          {{Step::Move, 2, {110, 110}}},
          {{Step::Up, 2, {110, 110}}},
          {{Step::Move, 1, {20, 30}}}},
         {{20, 570}},
         0},
        {"after the first finger goes the next one leads",
         {{{Step::Down, 1, {10, 20}}, {Step::Down, 2, {100, 100}}},
          {{Step::Up, 1, {10, 20}}},
          {{Step::Move, 2, {120, 100}}}},
         {{120, 500}},
         1},
        {"the finger that opened the game lifts after the run began: no release",
         {{{Step::Up, 1, {10, 20}}}, {}},
         {},
         0,
         {{{Step::Down, 1, {10, 20}}}}},
        {"a finger down before the run never leads, even when it moves",
         {{{Step::Move, 1, {30, 20}}}, {{Step::Up, 1, {30, 20}}}, {{Step::Down, 1, {50, 60}}}, {{Step::Move, 1, {60, 60}}}},
         {{60, 540}},
         0,
         {{{Step::Down, 1, {10, 20}}}}},
    };
}

TEST_F(ScratchInputTest, MobileServiceFollowsTheFirstFingersPhases) {
    auto input = Make<ScratchInputMobileService>();
    for (const auto& c : FingerCases()) Run(input, c);
    // The mouse arrives under the id -1, and this service must pass over it even when no finger is
    // down.
    Run(input, {"the mouse is not a finger",
                {{{Step::Down, Mouse, {10, 20}}}, {{Step::Move, Mouse, {50, 60}}}, {{Step::Up, Mouse, {50, 60}}}},
                {},
                0});
}

TEST_F(ScratchInputTest, AnyServiceTreatsTheMouseLikeAFinger) {
    auto input = Make<ScratchInputAnyService>();
    for (const auto& c : FingerCases()) Run(input, c);
    Run(input, {"the mouse scratches and lifts",
                {{{Step::Down, Mouse, {10, 20}}}, {{Step::Move, Mouse, {50, 60}}}, {{Step::Up, Mouse, {50, 60}}}, {}},
                {{50, 540}},
                1});
    // Both pointers move in the same frame, but the mouse was pressed first, so only its position
    // comes out, as (11, 600 - 20).
    Run(input, {"the first pointer leads, whichever kind",
                {{{Step::Down, Mouse, {10, 20}}, {Step::Down, 3, {200, 200}}},
                 {{Step::Move, 3, {210, 200}}, {Step::Move, Mouse, {11, 20}}}},
                {{11, 580}},
                0});
}

// The thumb is pressed first but at x = 600, outside the followed area below 400, so the finger at
// x = 100 leads and its lift is the one release. The place of the press decides: sliding to x =
// 200 later does not make the thumb a leader.
TEST_F(ScratchInputTest, AnyServiceFollowsTheFirstPressOnThePictureNotAThumbBesideIt) {
    auto input = Make<ScratchInputAnyService>();
    Run(input, {"a thumb rests beside the picture while a finger scratches",
                {{{Step::Down, 1, {600, 300}}, {Step::Down, 2, {100, 100}}},
                 {{Step::Move, 1, {605, 300}}, {Step::Move, 2, {110, 100}}},
                 {{Step::Up, 2, {110, 100}}},
                 {{Step::Move, 1, {200, 300}}}},  // slid onto the picture, still not pressed there
                {{110, 500}},
                1});
}

// Unlike the finger services, the mock gives a move in the frame of the press and in frames
// without movement. Four held frames therefore give four moves, with the position repeated in the
// empty ones, and the frame of the lift adds only the release.
TEST_F(ScratchInputTest, EditorMockMovesEveryFrameTheButtonIsHeld) {
    auto input = Make<ScratchInputEditorMock>();
    const Case cases[] = {
        {"held still, it still scratches",
         {{{Step::Down, Mouse, {10, 20}}}, {}, {{Step::Move, Mouse, {40, 50}}}, {}, {{Step::Up, Mouse, {40, 50}}}, {}},
         {{10, 580}, {10, 580}, {40, 550}, {40, 550}},
         1},
        {"a cancelled drag is no release",
         {{{Step::Down, Mouse, {10, 20}}}, {{Step::Cancel, Mouse, {}}}, {}},
         {{10, 580}},
         0},
        {"fingers are not the mouse",
         {{{Step::Down, 1, {10, 20}}}, {{Step::Move, 1, {40, 50}}}, {{Step::Up, 1, {40, 50}}}},
         {},
         0},
    };
    for (const auto& c : cases) Run(input, c);
}

// Steps the frames by hand, because Run keeps its subscriptions to the end. The first tick sees a
// fresh press and gives nothing, the second gives the one move, and the third comes after Dispose,
// where a service still polling would raise the count to 2.
TEST(ScratchInputPollTest, PollingEndsWithTheSubscription) {
    Node root;
    InputRouter router(root);
    FrameScheduler clock;
    ScratchInputMobileService input(router, clock);
    int moves = 0;
    auto m = input.MovingObservable().Subscribe([&] { ++moves; });
    router.PointerDown(1, {10, 10});
    clock.Tick(0.016);
    router.EndFrame();
    router.PointerMove(1, {20, 10});
    clock.Tick(0.016);
    router.EndFrame();
    m.Dispose();
    router.PointerMove(1, {30, 10});
    clock.Tick(0.016);
    EXPECT_EQ(moves, 1);
}

}  // namespace
}  // namespace td
