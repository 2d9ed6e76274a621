/*
 * Plays the assembled memory screen from the finger's side: a tap goes through the input router to
 * a node's handler, the round changes state, and the tests read the outcome from the round and
 * from the scene nodes. Time moves when a test ticks or advances the rig's virtual clock, which
 * also brings the pictures in. Spoken texts and sound cues are collected in two lists instead of
 * being played. Each test builds its own rig, begins a round, moves the clock to the phase it
 * needs and then checks. Rects are read after a layout pass, which brings them up to date.
 */
#include "games/memory/views/MemoryScreen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "engine/scene/Input.h"
#include "tests/common/FakeAssetStore.h"
#include "tests/common/GameSignalBus.h"
#include "tests/common/ScreenLayout.h"
#include "tests/games/memory/MemoryTestSupport.h"

namespace td::testing {
namespace {

constexpr Vec2 ScreenSize{1280, 800};
// One step at 60 frames a second, about 0.0167 s. Added to a duration, it takes the clock just
// past the end of it.
constexpr float Frame = 1.0f / 60.0f;

// The whole memory screen over a real game, a fake picture store and a real input router.
struct MemoryScreenRig {
    // The order of these members matters: they are constructed from top to bottom and destroyed in
    // reverse, and many initialisers take earlier members. The clock must come before the tweener
    // and the store, the root before its canvas, and everything the screen is given before the
    // screen.
    FrameScheduler Clock;
    Tweener Tweens{Clock};
    GameElementSetProviderMock Catalog;
    DeclaredSignalBus Bus;
    Random Rng{20240613};
    MemoryGame Game{Catalog, Bus, Clock, Rng};
    std::shared_ptr<FakeAssetStore<Sprite>> Store = std::make_shared<FakeAssetStore<Sprite>>(Clock);
    KeyedAssetLoader<Sprite> Sprites{Store};
    std::vector<std::string> Said;
    std::vector<std::string> Cues;
    Node Root{"Root"};
    Node& CanvasNode = Root.CreateChild("Canvas");
    // Both callbacks capture this rig's address, so the rig has to stay where it was built; a
    // moved or copied one would still write to the old object's lists.
    MemoryScreen Screen = BuildMemoryScreen(CanvasNode, {Tweens, Game, Sprites,
                                                         [this](const std::string& text) { Said.push_back(text); },
                                                         [this](std::string_view cue) { Cues.emplace_back(cue); }});
    InputRouter Router{Root};

    MemoryScreenRig() {
        Router.SetScreenSize(ScreenSize);
        // Every picture the game can deal is registered before any round begins, so no card waits
        // for a missing one unless a test replaces the entries.
        for (const auto& [setId, ids] : Game.Sets())
            for (const std::string& id : ids) Store->Add(id, Picture(id));
    }

    // A 4 by 4 image at four bytes a pixel needs 4 * 4 * 4 = 64 bytes, hence the vector's length.
    static std::shared_ptr<Sprite> Picture(const std::string& id) {
        ImageData pixels{4, 4, std::vector<std::uint8_t>(64, 255)};
        return Sprite::FromTexture(MakePixelTexture(std::move(pixels)), id);
    }

    // Returns the round that is current at the time of the call. A test that must look at a round
    // after the game has left it keeps its own pointer from before.
    MemoryRoundPtr Round() const { return Game.CurrentRound().Value(); }
    State StateNow() const { return Round()->CurrentState().Value(); }

    // A Size4 board, its pictures delivered on the next frame.
    void Start() {
        // The round has to be started first: the tick after it is the frame on which the store
        // hands over the pictures.
        Game.StartNewRound("element_set_1", MemoryGameSize::Size4);
        Clock.Tick(Frame);
    }
    // Past the ride-in and the preview.
    void StartAndPlay() {
        Start();
        // The extra 0.1 s puts the clock clearly past the preview's end instead of right on the
        // boundary.
        Clock.Advance(MemoryRoundPresenter::RideInSeconds + MemoryGameTimes::ShowingFirstTime + 0.1);
        // A failing ASSERT returns from this helper alone, not from the test that called it, and
        // it compiles only in functions that return void.
        ASSERT_EQ(StateNow(), State::Playing);
    }

    // Looks the view up by the card itself and not by its ID, because the two cards of a pair
    // share one ID.
    CardPresenter& ViewOf(const CardPtr& card) const {
        auto it = std::find_if(Screen.cardViews.begin(), Screen.cardViews.end(),
                               [&](CardPresenter* v) { return v->GetCard() == card; });
        TD_ASSERT(it != Screen.cardViews.end(), "the card has no view");
        return **it;
    }
    // A finger down and up on the middle of the card's view, as a child taps.
    void Tap(const CardPtr& card) { TapNode(ViewOf(card).GetNode()); }
    // Lays out for ScreenSize, the size the constructor gave the router, so this helper fits rigs
    // that have kept that size. The clock does not move here: checks made right after a tap see
    // only what happens at once.
    void TapNode(Node& node) {
        LayoutCanvases(Root, ScreenSize);
        const Rect r = node.RequireComponent<RectTransform>().rect;
        // The rect is in canvas units while the router takes window pixels. With a scale factor of
        // 2, a node at x 100 and 40 wide has its middle at 120 and is pressed at 240.
        const Vec2 at = Vec2{r.x + r.w / 2, r.y + r.h / 2} * CanvasNode.RequireComponent<Canvas>().scaleFactor;
        // Proves that the node's own handler is hit, so a node covered by another one fails here
        // and not in some later, less obvious check.
        ASSERT_EQ(Router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.Name();
        Router.PointerDown(1, at);
        Router.PointerUp(1, at);
        Router.EndFrame();
    }
    // The two cards of the pair `index`, in order of first appearance on the board.
    std::pair<CardPtr, CardPtr> Pair(size_t index) const {
        // The first pass lists the distinct IDs in board order, the second collects the cards with
        // the chosen ID. For a board of cow, pig, pig, cow, index 0 gives cards 0 and 3 and index
        // 1 gives cards 1 and 2. An index past the last pair makes at() throw.
        std::vector<std::string> seen;
        for (const CardPtr& card : Round()->Cards())
            if (std::find(seen.begin(), seen.end(), card->ID()) == seen.end()) seen.push_back(card->ID());
        std::vector<CardPtr> both;
        for (const CardPtr& card : Round()->Cards())
            if (card->ID() == seen.at(index)) both.push_back(card);
        return {both.at(0), both.at(1)};
    }
};

TEST(MemoryScreenTest, BoardRidesInFromTheRightAndIsReadyAfterFiveSeconds) {
    MemoryScreenRig rig;
    rig.Start();
    const MemoryRoundPtr round = rig.Round();
    ASSERT_EQ(round->Cards().size(), 4u);
    // The screen has a fixed number of card places; a board of four fills the first four in
    // dealing order and leaves the others inactive.
    for (size_t i = 0; i < MemoryScreen::CardPlaces; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.Screen.cards[i]->ActiveSelf(), i < 4);
        if (i < 4) {
            EXPECT_EQ(rig.Screen.cardViews[i]->GetCard(), round->Cards()[i]);
        }
    }
    for (const CardPtr& card : round->Cards()) EXPECT_TRUE(card->IsContentLoaded.Value()) << card->ID();

    auto& holder = rig.Screen.cardsHolder->RequireComponent<RectTransform>();
    auto& train = rig.Screen.train->RequireComponent<Train>();
    // The holder starts more than a full screen width left of its resting x of 0, and the train
    // runs for as long as it travels.
    EXPECT_LT(holder.anchoredPosition.x, -ScreenSize.x) << "beyond the left edge";
    EXPECT_TRUE(train.IsMoving.Value());

    rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds - 0.1);
    // The pictures are already in at this point, so it is the ride that holds the round in
    // LevelSetup.
    EXPECT_EQ(round->CurrentState().Value(), State::LevelSetup);
    EXPECT_LT(holder.anchoredPosition.x, 0.0f) << "still coming from the left";
    EXPECT_TRUE(train.IsMoving.Value());

    rig.Clock.Advance(0.1 + Frame);
    EXPECT_EQ(round->CurrentState().Value(), State::ShowingCards);
    // An exact comparison: the ride must end on 0 itself, with no remainder left from the last
    // step.
    EXPECT_EQ(holder.anchoredPosition.x, 0.0f);
    EXPECT_FALSE(train.IsMoving.Value());
}

TEST(MemoryScreenTest, GridFitsEachBoardSizeInsideTheBoard) {
    const MemoryGameSize sizes[] = {MemoryGameSize::Size4, MemoryGameSize::Size12, MemoryGameSize::Size20};
    for (MemoryGameSize size : sizes) {
        SCOPED_TRACE(ToString(size));
        MemoryScreenRig rig;
        rig.Game.StartNewRound("element_set_1", size);
        rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds + Frame);
        // A fresh layout is needed here, after the ride, or the rects would not match the holder's
        // final place.
        LayoutCanvases(rig.Root, ScreenSize);
        const Rect board = rig.Screen.cardsHolder->RequireComponent<RectTransform>().rect;
        std::vector<Rect> placed;
        for (Node* card : rig.Screen.cards)
            if (card->ActiveSelf()) placed.push_back(card->RequireComponent<RectTransform>().rect);
        // The enum's numeric value is the number of cards, so Size12 must give twelve active
        // places.
        ASSERT_EQ(placed.size(), static_cast<size_t>(size));
        for (size_t i = 0; i < placed.size(); ++i) {
            const Rect& r = placed[i];
            // Half a unit of tolerance absorbs rounding in the layout.
            EXPECT_GE(r.x, board.x - 0.5f) << i;
            EXPECT_GE(r.y, board.y - 0.5f) << i;
            EXPECT_LE(r.x + r.w, board.x + board.w + 0.5f) << i;
            EXPECT_LE(r.y + r.h, board.y + board.h + 0.5f) << i;
            // Comparing with earlier cards alone checks each pair once, 190 pairs for twenty
            // cards. Touching edges count as apart: a card at x 0 and 100 wide does not overlap
            // one that starts at x 100.
            for (size_t j = 0; j < i; ++j) {
                const Rect& o = placed[j];
                const bool apart = r.x >= o.x + o.w || o.x >= r.x + r.w || r.y >= o.y + o.h || o.y >= r.y + r.h;
                EXPECT_TRUE(apart) << i << " overlaps " << j;
            }
        }
    }
}

TEST(MemoryScreenTest, EveryCardLiesOnScreenAndClearOfTheExit) {
    for (Vec2 window : ChildWindowSizes) {
        for (MemoryGameSize size : {MemoryGameSize::Size4, MemoryGameSize::Size10, MemoryGameSize::Size20}) {
            SCOPED_TRACE(fmt::format("{}x{}, {}", window.x, window.y, ToString(size)));
            MemoryScreenRig rig;
            rig.Router.SetScreenSize(window);
            LayoutCanvases(rig.Root, window);  // the window the board is built for, as each frame lays out
            rig.Game.StartNewRound("element_set_1", size);
            rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds + MemoryGameTimes::ShowingFirstTime + 0.1);
            ASSERT_EQ(rig.StateNow(), State::Playing);
            // The first layout gave the window's size to the board being built; this one gives the
            // positions after the ride.
            LayoutCanvases(rig.Root, window);
            // The button must be up before its rect is used, since a hidden one would make the
            // check for overlaps meaningless.
            ASSERT_TRUE(rig.Screen.exitButton->ActiveSelf());
            const Rect exit = OnScreen(*rig.Screen.exitButton);
            for (Node* card : rig.Screen.cards) {
                if (!card->ActiveSelf()) continue;
                const Rect r = OnScreen(*card);
                EXPECT_FALSE(Overlap(r, exit)) << card->Name() << " at " << r.x << "," << r.y;
                EXPECT_TRUE(Inside(r, window)) << card->Name() << " at " << r.x << "," << r.y << " " << r.w;
            }
        }
    }
}

// On a phone the cards and the parked engine keep 6 mm (at the assumed 400 dpi) from every edge;
// the engine stands in front, on the board's right, where it arrived from the left.
TEST(MemoryScreenTest, OnAPhoneTheBoardAndItsEngineKeepSixMillimetresFromEveryEdge) {
    const Vec2 phone{2340, 1080};
    const float edge = MemoryRoundPresenter::EdgePixels(phone);
    // 6 mm is 6 / 25.4 inch, and at 400 dots an inch that makes about 94.49 pixels.
    EXPECT_NEAR(edge, 94.5f, 0.1f);
    for (MemoryGameSize size : {MemoryGameSize::Size4, MemoryGameSize::Size12, MemoryGameSize::Size20}) {
        SCOPED_TRACE(ToString(size));
        MemoryScreenRig rig;
        rig.Router.SetScreenSize(phone);
        LayoutCanvases(rig.Root, phone);
        rig.Game.StartNewRound("element_set_1", size);
        rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds + MemoryGameTimes::ShowingFirstTime + 0.1);
        LayoutCanvases(rig.Root, phone);
        const Rect train = OnScreen(*rig.Screen.train);
        // The engine goes into the same list as the cards, so one loop holds them all to the same
        // margin.
        std::vector<Rect> parts{train};
        float cardsRight = 0;
        for (Node* card : rig.Screen.cards)
            if (card->ActiveSelf()) {
                parts.push_back(OnScreen(*card));
                // Keeps the furthest right edge of any card, whatever order the places come in.
                cardsRight = std::max(cardsRight, parts.back().x + parts.back().w);
            }
        for (const Rect& r : parts) {
            EXPECT_GE(r.x, edge - 0.5f);
            EXPECT_GE(r.y, edge - 0.5f);
            EXPECT_LE(r.x + r.w, phone.x - edge + 0.5f);
            EXPECT_LE(r.y + r.h, phone.y - edge + 0.5f);
        }
        EXPECT_GT(train.x, cardsRight) << "the engine stands right of the last column";
    }
}

TEST(MemoryScreenTest, TurnSwapsBackForPictureAtHalfTime) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    const CardPtr card = rig.Round()->Cards()[0];
    CardPresenter& view = rig.ViewOf(card);
    rig.Tap(card);
    ASSERT_TRUE(card->IsOpened.Value());

    struct Moment {
        double at;  // seconds after the tap
        bool coverShown, faceShown;
        bool halfTurned;  // the shown side is narrowed, mid-turn
    };
    // One moment before half time, one after it and one past the end: the cover narrows, the face
    // widens in its place, then the face stands at full width.
    const Moment moments[] = {
        {0.25, true, false, true},
        {0.75, false, true, true},
        {1.05, false, true, false},
    };
    double now = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        // The moments count from the tap, so the clock moves by the differences: 0.25, then 0.5,
        // then 0.3 s.
        rig.Clock.Advance(m.at - now);
        now = m.at;
        EXPECT_EQ(view.Cover().ActiveSelf(), m.coverShown);
        EXPECT_EQ(view.Face().ActiveSelf(), m.faceShown);
        Node& shown = m.coverShown ? view.Cover() : view.Face();
        if (m.halfTurned) {
            // Only a width strictly between 0 and 1 is asked for, which leaves the exact curve of
            // the turn free to change.
            EXPECT_GT(shown.LocalScale().x, 0.0f);
            EXPECT_LT(shown.LocalScale().x, 1.0f);
        } else {
            EXPECT_EQ(shown.LocalScale().x, 1.0f);
        }
    }
    EXPECT_TRUE(view.Face().FindChild("Picture")->RequireComponent<Image>().sprite != nullptr);
}

TEST(MemoryScreenTest, TappingAMatchingPairFindsAndGreysItAndSaysItsName) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    auto [first, second] = rig.Pair(0);
    rig.Tap(first);
    rig.Tap(second);
    // Checked before the clock moves: the name is spoken as the second card is tapped, and once
    // for the pair, not once for each card.
    EXPECT_EQ(rig.Said, std::vector<std::string>{"speech_" + first->ID()});
    rig.Clock.Advance(MemoryGameTimes::CardRotation + 0.1);
    for (const CardPtr& card : {first, second}) {
        SCOPED_TRACE(card->ID());
        EXPECT_TRUE(card->IsFound.Value());
        CardPresenter& view = rig.ViewOf(card);
        EXPECT_TRUE(view.Face().ActiveSelf());
        EXPECT_FALSE(view.Cover().ActiveSelf());
        // A found card stays face up; the tint on the face's own image is what marks it.
        EXPECT_EQ(view.Face().RequireComponent<Image>().color, CardPresenter::FoundTint);
    }
}

TEST(MemoryScreenTest, TappingTwoDifferentCardsTurnsThemBackAfterTheWait) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    // Taking one card from each of two pairs guarantees two different IDs.
    const CardPtr first = rig.Pair(0).first;
    const CardPtr second = rig.Pair(1).first;
    rig.Tap(first);
    rig.Tap(second);
    // Stops 0.05 s before the wait ends; the next step of 0.1 s lands 0.05 s after it, so the
    // closing is pinned between the two.
    rig.Clock.Advance(MemoryRound::WrongPairWait - 0.05);
    EXPECT_TRUE(first->IsOpened.Value());
    EXPECT_TRUE(second->IsOpened.Value());

    rig.Clock.Advance(0.1);
    EXPECT_FALSE(first->IsOpened.Value());
    EXPECT_FALSE(second->IsOpened.Value());

    // The closing turn overlaps the opening one; both cards must still end face down, full width.
    rig.Clock.Advance(MemoryGameTimes::CardRotation + 0.1);
    for (const CardPtr& card : {first, second}) {
        SCOPED_TRACE(card->ID());
        CardPresenter& view = rig.ViewOf(card);
        EXPECT_TRUE(view.Cover().ActiveSelf());
        EXPECT_FALSE(view.Face().ActiveSelf());
        EXPECT_EQ(view.Cover().LocalScale().x, 1.0f);
        EXPECT_FALSE(card->IsFound.Value());
    }
    EXPECT_TRUE(rig.Said.empty());
}

TEST(MemoryScreenTest, ResultsCheerAndFinishSixSecondsAfterTheLastPair) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    const MemoryRoundPtr round = rig.Round();
    for (size_t pair = 0; pair < 2; ++pair) {
        auto [a, b] = rig.Pair(pair);
        rig.Tap(a);
        rig.Tap(b);
        // The pause follows the first pair only. After the last pair the loop below does the
        // waiting and stops on the first frame that shows the results, so the results time is
        // measured from its beginning.
        if (pair == 0) rig.Clock.Advance(MemoryGameTimes::CardRotation + 0.1);
    }
    // The limit of 600 frames is ten seconds of virtual time; a round that never gets to its
    // results then fails the next check instead of hanging the test.
    for (int frames = 0; round->CurrentState().Value() != State::ShowingResults && frames < 600; ++frames)
        rig.Clock.Tick(Frame);
    ASSERT_EQ(round->CurrentState().Value(), State::ShowingResults);
    EXPECT_EQ(rig.Screen.results->BalloonsShown(), static_cast<size_t>(MemoryGameResults::BalloonCount));

    rig.Clock.Advance(MemoryGameResults::ResultsSeconds - 0.1);
    EXPECT_EQ(round->CurrentState().Value(), State::ShowingResults);
    EXPECT_EQ(rig.Round(), round);

    rig.Clock.Advance(0.1 + Frame);
    EXPECT_NE(round->CurrentState().Value(), State::ShowingResults);
    EXPECT_EQ(rig.Screen.results->BalloonsShown(), 0u);
    // The game deals the next board, and the views follow it.
    ASSERT_NE(rig.Round(), nullptr);
    // The old round is still held by this test, so its address cannot be reused and a different
    // pointer really means a new round.
    EXPECT_NE(rig.Round(), round);
    EXPECT_EQ(rig.Screen.cardViews[0]->GetCard(), rig.Round()->Cards()[0]);
}

TEST(MemoryScreenTest, ExitShowsOnlyInPlayAndItsFirstPressLeavesTheGame) {
    MemoryScreenRig rig;
    EXPECT_FALSE(rig.Screen.root->ActiveSelf());  // nothing shows before a game
    rig.Start();
    EXPECT_TRUE(rig.Screen.root->ActiveSelf());
    EXPECT_FALSE(rig.Screen.exitButton->ActiveSelf());  // hidden during the ride-in
    rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds + Frame);
    EXPECT_FALSE(rig.Screen.exitButton->ActiveSelf());  // and during the preview
    rig.Clock.Advance(MemoryGameTimes::ShowingFirstTime + 0.1);
    ASSERT_EQ(rig.StateNow(), State::Playing);
    EXPECT_TRUE(rig.Screen.exitButton->ActiveSelf());

    // Kept from before the tap, so that the final state of this round can be read once the game
    // has been left.
    const MemoryRoundPtr round = rig.Round();
    rig.TapNode(*rig.Screen.exitButton);
    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_FALSE(rig.Screen.root->ActiveSelf());
    EXPECT_FALSE(rig.Screen.exitButton->ActiveSelf());
}

TEST(MemoryScreenTest, ABoardWhosePictureNeverLoadsCanStillBeLeft) {
    MemoryScreenRig rig;
    // The entries are replaced before the round starts, because the store delivers on the very
    // next frame.
    for (const auto& [setId, ids] : rig.Game.Sets())
        for (const std::string& id : ids) rig.Store->Add(id, nullptr);
    rig.Start();
    // A second longer than a round with pictures needs to get through its ride and preview, yet
    // this one is still loading.
    rig.Clock.Advance(MemoryRoundPresenter::RideInSeconds + MemoryGameTimes::ShowingFirstTime + 1);
    const MemoryRoundPtr round = rig.Round();
    ASSERT_EQ(round->CurrentState().Value(), State::LevelLoading);
    // The exit is up in LevelLoading as well as in Playing, so a child is not stuck on a board
    // that cannot begin.
    ASSERT_TRUE(rig.Screen.exitButton->ActiveSelf());
    rig.TapNode(*rig.Screen.exitButton);
    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_FALSE(rig.Screen.root->ActiveSelf());
}

TEST(MemoryScreenTest, SoundsFollowTheBoardAndThePreviewTurnsSilently) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    // The cards turn for the preview too, but the ride and the preview together leave this single
    // cue and no card_turn.
    EXPECT_EQ(rig.Cues, std::vector<std::string>{"cards_showing"});

    rig.Cues.clear();
    auto [a, b] = rig.Pair(0);
    auto [c, d] = rig.Pair(1);
    rig.Tap(a);
    rig.Tap(c);  // a wrong pair: two turns, the wrong sound, two turns back
    rig.Clock.Advance(1.5);
    EXPECT_EQ(rig.Cues, (std::vector<std::string>{"card_turn", "card_turn", "cards_wrong", "card_turn", "card_turn"}));

    rig.Cues.clear();
    // The same card is tapped again, which also shows that a card turned back can be opened once
    // more.
    rig.Tap(a);
    rig.Tap(b);
    EXPECT_EQ(rig.Cues, (std::vector<std::string>{"card_turn", "card_turn", "cards_match"}));
}

TEST(MemoryScreenTest, ATappedBalloonPops) {
    MemoryScreenRig rig;
    rig.StartAndPlay();
    const MemoryRoundPtr round = rig.Round();
    for (size_t pair = 0; pair < 2; ++pair) {
        auto [a, b] = rig.Pair(pair);
        rig.Tap(a);
        rig.Tap(b);
        rig.Clock.Advance(MemoryGameTimes::CardRotation + 0.1);
    }
    ASSERT_EQ(round->CurrentState().Value(), State::ShowingResults);
    rig.Clock.Advance(1.5);  // the first balloons are up over the screen
    LayoutCanvases(rig.Root, ScreenSize);
    const Rect screen{0, 0, ScreenSize.x, ScreenSize.y};
    Node* visible = nullptr;
    for (Node* balloon : rig.Screen.results->Balloons()) {
        const Rect r = balloon->RequireComponent<RectTransform>().rect;
        // Tests the centre because that is where TapNode presses. The loop runs on, so the last
        // balloon that qualifies is the one kept.
        if (screen.Contains({r.x + r.w / 2, r.y + r.h / 2})) visible = balloon;
    }
    ASSERT_NE(visible, nullptr);
    // Drops the cues of the game so far, leaving just what the tap causes.
    rig.Cues.clear();
    rig.TapNode(*visible);
    EXPECT_EQ(rig.Cues, std::vector<std::string>{"balloon_pop"});
    EXPECT_EQ(rig.Screen.results->BalloonsShown(), static_cast<size_t>(MemoryGameResults::BalloonCount - 1));
}

}  // namespace
}  // namespace td::testing
