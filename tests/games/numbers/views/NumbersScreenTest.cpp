/*
 * Runs the numbers screen as a child uses it: taps go through an input router to the nodes under
 * the point, and the checks read the nodes, sprites, sounds and speech that result.
 * NumbersScreenRig builds the screen over a real game, presenter and box catalogue, with fake
 * speech and a fake picture store, and a shared scheduler carries the falling, pulses and delays.
 * A test runs the game, lets the boxes land, taps them open and then taps a key. The later tests
 * cover leaving and returning, layout on several screen shapes, and rounds without pictures.
 */
#include "games/numbers/views/NumbersScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/ParticleView.h"
#include "engine/scene/DrawList.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/BackKeyLeaves.h"
#include "games/numbers/views/NumbersArt.h"
#include "tests/common/FakeAssetStore.h"
#include "tests/common/GameSignalBus.h"
#include "tests/common/ScreenLayout.h"
#include "tests/games/numbers/NumbersTestSupport.h"

namespace td::testing {
namespace {

using RState = NumbersRoundPresenter::State;
using PState = Parachute::State;

// Its ratio of 1.6 gives the camera size 7, as the layout cases below show for 960 x 600.
constexpr Vec2 PhoneScreen{960, 600};
constexpr double Frame = 1.0 / 60;
// From Run to every box of a spawn resting on its shelf: the last of up to nine boxes leaves at
// 9 x 0.3 s and falls for 2 s.
constexpr double AllLandedSecs = 3.0 + Parachute::FlightSecs + 0.05;

// The whole screen over a real game, the built-in catalogue, a fake picture store and a real
// input router, on the virtual clock.
struct NumbersScreenRig {
    explicit NumbersScreenRig(std::uint64_t seed = 11, Vec2 screen = PhoneScreen, bool withPictures = true)
        : Rng(seed) {
        // The size is set before the screen is built, so whatever the build reads from the router
        // is final.
        Router.SetScreenSize(screen);
        if (withPictures) {
            Store->Add(std::string(NumbersScreen::BoxPictureKey), Picture("box"));
            // Pictures are stored under their element id and carry it as sprite name, which lets
            // tests tell by name which picture a box shows.
            for (const GameElementSetDto& set : GameElementSetProviderMock::BuildSets())
                for (const std::string& id : set.ElementIds) Store->Add(id, Picture(id));
        }
        Screen = BuildNumbersScreen(World, CanvasNode,
                                    {.scheduler = Clock,
                                     .random = Rng,
                                     .tweener = Tweens,
                                     .speech = Speech,
                                     .game = Game,
                                     .sets = Sets,
                                     .sprites = Sprites,
                                     .input = Router,
                                     .speakCompliment = [this] { ++Compliments; },
                                     .playCue = [this](std::string_view cue) { Cues.emplace_back(cue); }});
    }

    static std::shared_ptr<Sprite> Picture(const std::string& id) {
        // 16 pixels of four bytes each make the 64 bytes; the size and the buffer must agree.
        ImageData pixels{4, 4, std::vector<std::uint8_t>(64, 255)};
        return Sprite::FromTexture(MakePixelTexture(std::move(pixels)), id);
    }

    void Run() { Game.Run().Execute(NumberLearningGame::CalcImages); }
    void RunAndLand() {
        Run();
        Clock.Advance(AllLandedSecs);
    }
    NumbersRoundPresenter& Round() const { return *Screen.Presenter(); }
    RState State() const { return Round().CurrentState(); }
    // Returned by value, so a test can go on using the boxes after the presenter has emptied its
    // list.
    std::vector<ParachutePtr> Boxes() const { return Screen.Boxes(); }
    ParachuteView& ViewOf(const ParachutePtr& box) const {
        ParachuteView* view = Screen.state->ViewOf(*box);
        TD_ASSERT(view != nullptr, "the box has no view");
        return *view;
    }
    size_t Count(std::string_view cue) const { return static_cast<size_t>(std::count(Cues.begin(), Cues.end(), cue)); }
    int WrongKey() const { return Boxes().size() == 9 ? 1 : static_cast<int>(Boxes().size()) + 1; }

    // A finger down and up at a point of the screen, as a child taps.
    void TapAt(Vec2 at) {
        // Both events carry the same pointer id and point, so they form a tap and not a drag;
        // EndFrame then closes the input frame.
        Router.PointerDown(1, at);
        Router.PointerUp(1, at);
        Router.EndFrame();
    }
    void TapBox(const ParachutePtr& box) {
        const std::optional<Vec2> at = Screen.BoxOnScreen(*box);
        ASSERT_TRUE(at.has_value()) << "the box is not on screen";
        // The handler hit at that point must be the box's own, else another node would take the
        // tap. A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_EQ(Router.HitTest(*at), Screen.BoxNode(*box)->GetComponent<PointerHandler>())
            << "the tap misses the box";
        TapAt(*at);
    }
    Rect OnScreen(Node& node) {
        // Layout is run first so the rect matches the current screen size and node state.
        LayoutCanvases(Root, Router.ScreenSize());
        return ScreenRectOf(node.RequireComponent<RectTransform>(), *CanvasOf(node));
    }
    void TapUi(Node& node) {
        const Vec2 at = OnScreen(node).Center();
        ASSERT_EQ(Router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.Name();
        TapAt(at);
    }
    void PressKey(int number) {
        Node* key = Screen.KeyNode(number);
        ASSERT_NE(key, nullptr) << "no key " << number;
        TapUi(*key);
    }
    void OpenAll() {
        for (const ParachutePtr& box : Boxes()) TapBox(box);
    }
    // The pulse scales the holder inside the key, so the tests read its scale.
    Node& HolderOfKey(int number) const { return Screen.KeyNode(number)->RequireComponent<NumberKeyView>().Holder(); }

    // Declaration order matters here: the tweener, speech and picture store take Clock, and the
    // router takes Root, so these must be built first.
    FrameScheduler Clock;
    Tweener Tweens{Clock};
    Random Rng;
    FakeSpeech Speech{Clock};
    DeclaredSignalBus Bus;
    NumbersGame Game{Bus};
    GameElementSetProviderMock Sets;
    std::shared_ptr<FakeAssetStore<Sprite>> Store = std::make_shared<FakeAssetStore<Sprite>>(Clock);
    KeyedAssetLoader<Sprite> Sprites{Store};
    std::vector<std::string> Cues;
    int Compliments = 0;
    Node Root{"Root"};
    Node& World = Root.CreateChild("World");
    Node& CanvasNode = Root.CreateChild("Canvas");
    InputRouter Router{Root};
    // Last, so it is destroyed before the scheduler, game, nodes and router it was built on.
    NumbersScreen Screen;
};

TEST(NumbersScreen, HiddenUntilTheGameRuns) {
    NumbersScreenRig rig;
    EXPECT_FALSE(rig.Screen.worldNode->ActiveSelf());
    EXPECT_FALSE(rig.Screen.uiNode->ActiveSelf());
    rig.Run();
    EXPECT_TRUE(rig.Screen.worldNode->ActiveSelf());
    EXPECT_TRUE(rig.Screen.uiNode->ActiveSelf());
    EXPECT_EQ(rig.State(), RState::SpawnParachutes);
}

TEST(NumbersScreen, BoxesFallUnderSwayingCanopiesAndLandOnTheirShelvesWithAPulse) {
    NumbersScreenRig rig;
    rig.Run();
    // One frame past the first start at 0.3 s; the second box is not due until 0.6 s.
    rig.Clock.Advance(0.3 + Frame);
    ASSERT_EQ(rig.Boxes().size(), 1u);
    const ParachutePtr first = rig.Boxes()[0];
    ParachuteView& view = rig.ViewOf(first);
    // SpawnedShelves holds shelf indices in spawn order, so entry 0 is the shelf of the first box.
    const Vec3 shelf = rig.Screen.state->Shelves()[rig.Round().SpawnedShelves()[0]].SpawnPos;
    EXPECT_TRUE(view.IsPartShown(ParachutePart::Canopy));
    EXPECT_TRUE(view.IsPartShown(ParachutePart::Box));
    EXPECT_FALSE(view.IsPartShown(ParachutePart::Picture));
    EXPECT_GT(view.GetNode()->LocalPosition().y, shelf.y + 15) << "starts high above its shelf";

    float widestSway = 0;
    bool aboveUntilLanding = true;
    // The flight is stepped frame by frame because the sway has to be sampled on the way. The loop
    // ends 0.1 s before the flight time, so the box must be above its shelf in all samples.
    for (double t = 0; t < Parachute::FlightSecs - 0.1; t += Frame) {
        rig.Clock.Tick(Frame);
        widestSway = std::max(widestSway, std::abs(view.Part(ParachutePart::Canopy)->LocalRotation()));
        aboveUntilLanding = aboveUntilLanding && view.GetNode()->LocalPosition().y > shelf.y;
    }
    EXPECT_GT(widestSway, 3.0f) << "the canopy sways as it falls";
    EXPECT_TRUE(aboveUntilLanding);

    rig.Clock.Advance(0.1 + Frame);
    EXPECT_EQ(first->CurrentState().Value(), PState::BoxClosed);
    EXPECT_EQ(view.GetNode()->LocalPosition(), shelf);
    EXPECT_FALSE(view.IsPartShown(ParachutePart::Canopy));
    EXPECT_TRUE(view.IsPartShown(ParachutePart::Box));
    EXPECT_NE(view.Part(ParachutePart::Box)->LocalScale(), (Vec2{1, 1})) << "the landing pulse";
    EXPECT_EQ(rig.Count(NumbersCues::Landed), 1u);
    // Once the punch has run its time the scale must be back at exactly 1, or boxes would stay
    // misshapen.
    rig.Clock.Advance(Parachute::LandingPunch.DurationSecs);
    EXPECT_EQ(view.Part(ParachutePart::Box)->LocalScale(), (Vec2{1, 1}));

    rig.Clock.Advance(AllLandedSecs);
    const std::vector<ParachutePtr> boxes = rig.Boxes();
    EXPECT_EQ(rig.State(), RState::WaitAllOpened);
    EXPECT_EQ(rig.Screen.parachutes->ChildCount(), boxes.size());
    EXPECT_EQ(rig.Count(NumbersCues::Landed), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        ParachuteView& v = rig.ViewOf(boxes[i]);
        EXPECT_EQ(v.GetNode()->LocalPosition(), rig.Screen.state->Shelves()[rig.Round().SpawnedShelves()[i]].SpawnPos);
        EXPECT_EQ(v.BoxSprite().sprite->name, "box") << "the catalogue's box picture";
    }
    EXPECT_EQ(rig.Store->LoadCount("box"), 1) << "loaded once for the screen, not once a box";
}

TEST(NumbersScreen, TappingEachBoxOpensItToItsPictureAndTheKeysPulseAfterTheLast) {
    // Seed 5 gives at least two boxes, which the order check needs; the ASSERT below guards that.
    NumbersScreenRig rig(5);
    rig.RunAndLand();
    const std::vector<ParachutePtr> boxes = rig.Boxes();
    ASSERT_GE(boxes.size(), 2u) << "pick a seed that spawns several boxes";

    // The child opens them from the last one put down, and hears the count in that order.
    std::vector<std::string> counted;
    for (size_t k = boxes.size(); k-- > 0;) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rig.State(), RState::WaitAllOpened);
        rig.TapBox(boxes[k]);
        // After one frame the opening pulse has moved the scale off 1.
        rig.Clock.Tick(Frame);
        // size() is read before the push, so the first entry is 1 and the list matches the spoken
        // count.
        counted.push_back(std::to_string(counted.size() + 1));
        ParachuteView& view = rig.ViewOf(boxes[k]);
        EXPECT_EQ(boxes[k]->CurrentState().Value(), PState::BoxOpened);
        EXPECT_FALSE(view.IsPartShown(ParachutePart::Box));
        EXPECT_TRUE(view.IsPartShown(ParachutePart::Picture));
        ASSERT_NE(view.PictureSprite().sprite, nullptr);
        EXPECT_EQ(view.PictureSprite().sprite->name, boxes[k]->Info().ElementId);
        EXPECT_NE(view.Part(ParachutePart::Picture)->LocalScale(), (Vec2{1, 1})) << "the opening pulse";
    }
    EXPECT_EQ(rig.Speech.Texts(), counted);
    EXPECT_EQ(rig.Count(NumbersCues::BoxOpened), boxes.size());
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);

    // Key 1 pulsed at once; the last key only near the end of the second.
    const int last = static_cast<int>(rig.Screen.keys.size());
    EXPECT_NE(rig.HolderOfKey(1).LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(rig.HolderOfKey(last).LocalScale(), (Vec2{1, 1}));
    rig.Clock.Advance(0.95);
    EXPECT_NE(rig.HolderOfKey(last).LocalScale(), (Vec2{1, 1}));
}

TEST(NumbersScreen, KeysAnswerOnlyOnceAllAreOpenThenAWrongOneBuzzesAndTheRightOneClearsTheBoard) {
    NumbersScreenRig rig(5);
    rig.RunAndLand();
    const std::vector<ParachutePtr> boxes = rig.Boxes();
    const int right = static_cast<int>(boxes.size());

    // This press checks that an early answer is neither taken nor kept for later: after the last
    // box opens the state is still WaitCorrectNumber.
    rig.PressKey(right);
    EXPECT_EQ(rig.State(), RState::WaitAllOpened) << "no answer before every box is open";
    rig.OpenAll();
    ASSERT_EQ(rig.State(), RState::WaitCorrectNumber);

    rig.PressKey(rig.WrongKey());
    EXPECT_EQ(rig.Count(NumbersCues::WrongKey), 1u);
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);
    EXPECT_EQ(rig.Screen.parachutes->ChildCount(), boxes.size());

    rig.PressKey(right);
    EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    EXPECT_EQ(rig.Speech.Said.back().Text, std::to_string(right));
    // The presenter keeps its list until the next spawn, so the views can still be looked up; the
    // nodes are switched off now and leave the tree a frame later.
    for (const ParachutePtr& box : boxes) EXPECT_FALSE(rig.ViewOf(box).GetNode()->ActiveSelf()) << "hidden at once";
    rig.Clock.Tick(Frame);
    EXPECT_EQ(rig.Screen.parachutes->ChildCount(), 0u) << "removed on the next frame";
    EXPECT_EQ(rig.Screen.effects->ChildCount(), boxes.size()) << "one burst per opened box";
    // An empty burst node would pass the count above, so the particles are checked too.
    for (const auto& burst : rig.Screen.effects->Children())
        EXPECT_GT(burst->RequireComponent<ParticleView>().system.ParticleCount(), 0);

    rig.Speech.FinishUtterance();
    rig.Clock.Advance(NumbersRoundPresenter::ComplimentDelaySecs + Frame);
    EXPECT_EQ(rig.Compliments, 1);

    using Round = NumbersRoundPresenter;
    // Two frames and the compliment delay have passed since the answer. This step brings the total
    // to one frame short of CompletedDemoSecs, and the next two frames to one frame past it.
    rig.Clock.Advance(Round::CompletedDemoSecs - Round::ComplimentDelaySecs - 3 * Frame);
    EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    rig.Clock.Advance(2 * Frame);
    EXPECT_EQ(rig.State(), RState::SpawnParachutes) << "new boxes 1 s after the answer";
    EXPECT_EQ(rig.Screen.effects->ChildCount(), 0u) << "the bursts are over";
    rig.Clock.Advance(0.3 + Frame);
    ASSERT_FALSE(rig.Boxes().empty());
    EXPECT_TRUE(rig.ViewOf(rig.Boxes()[0]).IsPartShown(ParachutePart::Canopy));
}

TEST(NumbersScreen, ExitStopsTheGameAndHidesTheScreen) {
    NumbersScreenRig rig;
    rig.RunAndLand();
    rig.TapUi(*rig.Screen.ExitButtonNode());
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_EQ(rig.Game.CurrentRound().Value(), nullptr);
    EXPECT_FALSE(rig.Screen.worldNode->ActiveSelf());
    EXPECT_FALSE(rig.Screen.uiNode->ActiveSelf());
}

TEST(NumbersScreen, LeavingAndComingBackGivesAFreshBoardWhereverTheChildLeft) {
    struct Case {
        const char* name;
        RState at;
        bool openOne;  // one box opened, the rest closed
    };
    const Case cases[] = {
        {"falling", RState::SpawnParachutes, false},
        {"landed", RState::WaitAllOpened, false},
        {"part opened", RState::WaitAllOpened, true},
        {"answering", RState::WaitCorrectNumber, false},
        {"praising", RState::RoundCompletedDemo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumbersScreenRig rig(5);
        rig.Run();
        // At 1 s the first box, started at 0.3 s, is still in its 2 s fall.
        rig.Clock.Advance(c.at == RState::SpawnParachutes ? 1.0 : AllLandedSecs);
        // With seed 5 there is more than one box, so one open box leaves the state at
        // WaitAllOpened.
        if (c.openOne) rig.TapBox(rig.Boxes()[0]);
        if (c.at == RState::WaitCorrectNumber || c.at == RState::RoundCompletedDemo) rig.OpenAll();
        if (c.at == RState::RoundCompletedDemo) rig.PressKey(static_cast<int>(rig.Boxes().size()));
        ASSERT_EQ(rig.State(), c.at);
        // In the praising case bursts are already in the tree; the check below allows them to end
        // but not to grow in number.
        const size_t burstsBefore = rig.Screen.effects->ChildCount();

        rig.TapUi(*rig.Screen.ExitButtonNode());
        // Removed nodes leave the tree on the next frame, so one must pass before the children are
        // counted.
        rig.Clock.Tick(Frame);
        EXPECT_EQ(rig.State(), RState::Offline);
        EXPECT_EQ(rig.Screen.parachutes->ChildCount(), 0u) << "the old boxes are gone";
        EXPECT_LE(rig.Screen.effects->ChildCount(), burstsBefore) << "leaving bursts nothing";
        // 5 s outlast the latest start of a box, 2.7 s, so an old spawn still running would show
        // here.
        rig.Clock.Advance(5.0);
        EXPECT_EQ(rig.Screen.parachutes->ChildCount(), 0u) << "nothing falls while away";

        LogCapture log;
        // Texts from the first visit are dropped, so front() is the first number spoken in this
        // one.
        rig.Speech.Said.clear();
        rig.RunAndLand();
        // The presenter was back in Offline, where Started is accepted; from another state it
        // would log a refused transition and keep the old board.
        EXPECT_FALSE(log.ContainsSubstring("Invalid transition"));
        EXPECT_TRUE(rig.Screen.worldNode->ActiveSelf());
        const std::vector<ParachutePtr> boxes = rig.Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(rig.State(), RState::WaitAllOpened);
        EXPECT_EQ(rig.Screen.parachutes->ChildCount(), boxes.size());
        for (const ParachutePtr& box : boxes) EXPECT_EQ(box->CurrentState().Value(), PState::BoxClosed);
        rig.OpenAll();
        EXPECT_EQ(rig.Speech.Texts().front(), "1") << "the count starts again";
        rig.PressKey(static_cast<int>(boxes.size()));
        EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    }
}

TEST(NumbersScreen, BoxesAndKeysAreBigAndClearOfEachOtherOnEveryScreenShape) {
    struct Case {
        Vec2 screen;
        float cameraSize;
    };
    // Ratios up to 1.4, such as 1120 x 800, get size 9 and those from 1.6, such as 1280 x 800, get
    // 7.
    const Case cases[] = {
        {{960, 600}, 7},   {{1024, 768}, 9},  {{1120, 800}, 9},  {{1280, 800}, 7},  {{1920, 1080}, 7},
        {{2160, 1080}, 7}, {{2340, 1080}, 7}, {{2560, 1080}, 7}, {{1280, 1024}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        NumbersScreenRig rig(11, c.screen);
        rig.Run();
        EXPECT_EQ(rig.Screen.camera->orthographicSize, c.cameraSize);
        const Rect keyboard = rig.OnScreen(*rig.Screen.uiNode->FindChild("Keyboard"));
        const Rect exit = rig.OnScreen(*rig.Screen.ExitButtonNode());
        EXPECT_GE(keyboard.x, 0.0f);
        EXPECT_LE(keyboard.x + keyboard.w, c.screen.x);
        for (NumberKeyView* key : rig.Screen.keys) {
            const Rect r = rig.OnScreen(key->GetNode());
            EXPECT_GE(r.w, 78.0f);
            EXPECT_FALSE(Overlap(r, exit)) << "key " << key->GetNode().Name() << " under the home button";
        }

        const Camera& camera = *rig.Screen.camera;
        const float half = ParachuteView::BoxSize / 2;
        for (const Shelf& shelf : rig.Screen.state->Shelves()) {
            const Vec2 p = shelf.SpawnPos.XY();
            // SpawnPos is the middle of the box's bottom edge, so the box spans half a size to
            // both sides and a full size up.
            const Vec2 topLeft = camera.WorldToScreen({p.x - half, p.y + ParachuteView::BoxSize}, c.screen);
            const Vec2 bottomRight = camera.WorldToScreen({p.x + half, p.y}, c.screen);
            // World y grows upward and screen y downward, so the top edge has the smaller screen y
            // and the height comes out positive.
            const Rect box{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
            EXPECT_GE(box.w, 80.0f);
            EXPECT_GE(box.x, 0.0f);
            EXPECT_LE(box.x + box.w, c.screen.x);
            EXPECT_GE(box.y, 0.0f);
            EXPECT_LT(box.y + box.h, keyboard.y) << "a box rests above the keys";
            EXPECT_FALSE(Overlap(box, exit)) << "a box under the home button at " << p.x << ", " << p.y;
        }
    }
}

TEST(NumbersScreen, MissingPicturesFallBackAndTheRoundGoesOn) {
    NumbersScreenRig rig(5, PhoneScreen, false);
    LogCapture log;
    rig.RunAndLand();
    EXPECT_TRUE(log.ContainsSubstring("no 'box' picture"));
    const std::vector<ParachutePtr> boxes = rig.Boxes();
    // A closed box falls back to a drawn sprite, while a missing element picture leaves the opened
    // box with no sprite; neither holds up the round.
    for (const ParachutePtr& box : boxes) EXPECT_EQ(rig.ViewOf(box).BoxSprite().sprite, NumbersArt::StandInBox());
    rig.OpenAll();
    EXPECT_TRUE(log.ContainsSubstring("box picture missing: " + boxes[0]->Info().ElementId));
    EXPECT_EQ(rig.ViewOf(boxes[0]).PictureSprite().sprite, nullptr);
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);
}

// Without any picture the boxes fall back to drawn ones; the child can still leave every way.
TEST(NumbersScreen, WithoutPicturesTheHomeButtonAndTheBackKeyStillLeave) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "the back key" : "the home button");
        NumbersScreenRig rig(5, PhoneScreen, false);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons{backKey};
        Node* exit = rig.Screen.ExitButtonNode();
        // The back key is turned into a click on the exit button, so both ways run the same code.
        // The active check keeps a hidden button from being clicked.
        BackKeyLeaves leaves(backButtons, rig.Game.IsActive(), [exit] {
            if (exit->ActiveInHierarchy()) exit->RequireComponent<Button>().Click();
        });
        rig.RunAndLand();
        rig.OpenAll();
        ASSERT_TRUE(rig.Game.IsActive().Value());
        if (byBackKey) {
            backKey.Click();
        } else {
            rig.TapUi(*exit);
        }
        EXPECT_FALSE(rig.Game.IsActive().Value());
        EXPECT_FALSE(rig.Screen.uiNode->ActiveSelf());
    }
}

}  // namespace
}  // namespace td::testing
