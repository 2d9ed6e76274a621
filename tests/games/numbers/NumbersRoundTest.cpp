/*
 * Drives NumbersRoundPresenter through a round: spawn, landing, opening, answer, praise and the
 * next spawn. RoundRig joins a real game, keyboard and boxes to a scheduler moved by hand, and to
 * fakes that record speech, sounds, camera sizes and box creation. A test starts the game, lets
 * the boxes land, opens them and presses a key, in that order, because a key counts as an answer
 * just in WaitCorrectNumber, after the last box opens. Checks compare the recorded lists and times
 * with the presenter's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/GameElementProviders.h"
#include "engine/core/Log.h"
#include "games/numbers/NumbersRoundPresenter.h"
#include "tests/common/GameSignalBus.h"
#include "tests/games/numbers/NumbersTestSupport.h"

namespace td::testing {
namespace {

using RState = NumbersRoundPresenter::State;

class FakeRoundView final : public INumbersRoundView {
public:
    explicit FakeRoundView(float ratio) : Ratio(ratio) {}
    float CameraRatio() const override { return Ratio; }
    // Sizes are appended rather than overwritten, so a second call would show in the test.
    void SetCameraOrthographicSize(float size) override { CameraSizes.push_back(size); }
    void PlayWrongSound() override { ++WrongSounds; }

    float Ratio;
    std::vector<float> CameraSizes;
    int WrongSounds = 0;
};

// A presenter over the built-in catalog, ten shelves at x = 0..9 and a 1..9 keyboard, with every box recorded.
struct RoundRig {
    // Keys and Presenter are built in the body, because they need the filled key and shelf lists.
    // Shelf i stands at x = i, so a box's target x tells which shelf it went to.
    explicit RoundRig(std::uint64_t seed = 7, size_t shelfCount = 10, float ratio = 4.0f / 3.0f)
        : Rng(seed), View(ratio) {
        std::vector<NumberButtonPtr> keys;
        for (int n = 1; n <= 9; ++n) {
            auto key = std::make_shared<NumberButtonPresenter>(n);
            key->SetScaleEffectView([this, n](const PunchSettings&) { Pulses.push_back(n); });
            keys.push_back(key);
        }
        Keys = std::make_unique<Keyboard>(Clock, std::move(keys));
        std::vector<Shelf> shelves;
        for (size_t i = 0; i < shelfCount; ++i) shelves.push_back(Shelf{{static_cast<float>(i), 1.0f, 0.0f}});
        Presenter = std::make_unique<NumbersRoundPresenter>(NumbersRoundPresenter::Dependencies{
            Clock, Rng, Speech, Game, SetProvider,
            [this](const ParachuteInfo& info) {
                // Real boxes get a recording view, and the creation time is kept so tests can
                // check the spacing between them.
                auto view = std::make_shared<RecordingParachuteView>();
                auto box = std::make_shared<Parachute>(Clock, info, view);
                Made.push_back({box, view, Clock.Now()});
                return box;
            },
            [this] { Compliments.push_back(Clock.Now()); }, View, *Keys, std::move(shelves), NumbersRoundSettings{},
            [this] { Tasks.push_back({Speech.Said.size(), Made.size()}); }});
    }

    const std::vector<ParachutePtr>& Boxes() const { return Presenter->SpawnedItems(); }
    size_t Count() const { return Boxes().size(); }
    RState State() const { return Presenter->CurrentState(); }
    // Key n sits at index n - 1, so number must be 1 to 9; a 0 would wrap to a huge index.
    void Press(int number) { Keys->Keys()[static_cast<size_t>(number - 1)]->Click(); }
    // From entering SpawnParachutes to every box of the spawn resting on its shelf.
    void LetAllLand() { Clock.Advance(3.0 + Parachute::FlightSecs + 0.01); }
    void OpenAll() {
        // The loop walks a copy, so a change to the presenter's list during Touch could not break
        // it.
        for (const auto& box : std::vector<ParachutePtr>(Boxes())) box->Touch();
    }
    // One above the count is wrong and still on the keyboard, for example 5 for four boxes; nine
    // boxes have no key 10, so 1 is used.
    int WrongKey() const { return Count() == 9 ? 1 : static_cast<int>(Count()) + 1; }

    struct MadeBox {
        ParachutePtr Box;
        std::shared_ptr<RecordingParachuteView> View;
        double At;
    };

    // The order of these members matters: Speech takes Clock and Game takes Bus, so both must be
    // declared first.
    FrameScheduler Clock;
    Random Rng;
    FakeSpeech Speech{Clock};
    DeclaredSignalBus Bus;
    NumbersGame Game{Bus};
    GameElementSetProviderMock SetProvider;
    FakeRoundView View;
    std::unique_ptr<Keyboard> Keys;
    std::vector<MadeBox> Made;
    std::vector<int> Pulses;
    std::vector<double> Compliments;
    // Sizes of the two logs at the moment the task is said, which place it among utterances and
    // boxes without comparing times.
    struct TaskSaid {
        size_t SpokenBefore;  // utterances asked before it
        size_t BoxesBefore;   // boxes made before it
    };
    std::vector<TaskSaid> Tasks;
    // Declared last, so it is destroyed first, while the clock, game, view and keyboard it was
    // given still exist.
    std::unique_ptr<NumbersRoundPresenter> Presenter;
};

TEST(NumbersRound, CameraSizeFollowsTheRatio) {
    struct Case {
        float ratio;
        float size;
    };
    // The switch from 9 to 7 lies somewhere between 1.4 and 16:9; 1.4 itself still gets the large
    // size.
    const Case cases[] = {{1.0f, 9.0f}, {4.0f / 3.0f, 9.0f}, {1.4f, 9.0f}, {16.0f / 9.0f, 7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        RoundRig rig(1, 10, c.ratio);
        // The game is not run here, so the one entry shows the size is set once, during
        // construction.
        EXPECT_EQ(rig.View.CameraSizes, (std::vector<float>{c.size}));
    }
}

TEST(NumbersRound, TakesOnlyTheAnimalSets) {
    RoundRig rig;
    std::vector<std::string> ids;
    for (const auto& [id, elements] : rig.Presenter->Sets()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"element_set_1", "element_set_2", "element_set_3"}));
}

TEST(NumbersRound, EverySpawnFillsSomeShelvesOneIntervalApartWithOnePicture) {
    std::set<size_t> counts;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        RoundRig rig(seed);
        rig.Game.Run().Execute(NumberLearningGame::CalcImages);
        EXPECT_EQ(rig.State(), RState::SpawnParachutes);
        EXPECT_TRUE(rig.Made.empty()) << "the first box waits one interval";
        rig.LetAllLand();

        const size_t n = rig.Made.size();
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 9u);
        counts.insert(n);
        // A set drops duplicates, so a shelf used twice would leave fewer than n entries.
        std::set<size_t> shelves(rig.Presenter->SpawnedShelves().begin(), rig.Presenter->SpawnedShelves().end());
        EXPECT_EQ(shelves.size(), n) << "distinct shelves";
        const ParachuteInfo first = rig.Made[0].Box->Info();
        EXPECT_TRUE(first.SetId == "element_set_1" || first.SetId == "element_set_2" || first.SetId == "element_set_3");
        const auto& elements = rig.Presenter->Sets().at(first.SetId);
        EXPECT_NE(std::find(elements.begin(), elements.end(), first.ElementId), elements.end());
        for (size_t k = 0; k < n; ++k) {
            EXPECT_EQ(rig.Made[k].Box->Info().SetId, first.SetId);
            EXPECT_EQ(rig.Made[k].Box->Info().ElementId, first.ElementId);
            // Box k leaves after k + 1 intervals: the first at 0.3 s, the third at 0.9 s.
            EXPECT_NEAR(rig.Made[k].At, 0.3 * static_cast<double>(k + 1), 1e-4);
            const size_t shelf = rig.Presenter->SpawnedShelves()[k];
            // Falls 17 units onto its shelf.
            EXPECT_FLOAT_EQ(rig.Made[k].View->MoveTarget.x, static_cast<float>(shelf));
            EXPECT_FLOAT_EQ(rig.Made[k].View->MoveTarget.y, 1.0f);
        }
        EXPECT_EQ(rig.State(), RState::WaitAllOpened);
    }
    EXPECT_GT(counts.size(), 3u) << "the number of boxes varies";
}

TEST(NumbersRound, TheTaskIsSaidOnceAsEachSetOfBoxesStartsBeforeAnyOfItsCount) {
    RoundRig rig(17);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    ASSERT_EQ(rig.Tasks.size(), 1u);
    EXPECT_EQ(rig.Tasks[0].SpokenBefore, 0u);
    EXPECT_EQ(rig.Tasks[0].BoxesBefore, 0u) << "said before the first box falls";

    rig.LetAllLand();
    rig.OpenAll();
    const size_t n = rig.Count();
    rig.Press(rig.WrongKey());
    rig.Press(static_cast<int>(n));
    rig.Speech.FinishUtterance();
    rig.Clock.Advance(NumbersRoundPresenter::ComplimentDelaySecs + 0.01);
    EXPECT_EQ(rig.Tasks.size(), 1u) << "neither the wrong key nor the answer says it again";
    const size_t spoken = rig.Speech.Said.size();
    const size_t boxes = rig.Made.size();

    // The clock stood 0.21 s after the answer and now moves to 1.21 s, past the 1 s demo but short
    // of the first new box at 1.3 s.
    rig.Clock.Advance(NumbersRoundPresenter::CompletedDemoSecs);
    EXPECT_EQ(rig.State(), RState::SpawnParachutes);
    ASSERT_EQ(rig.Tasks.size(), 2u) << "the next set of boxes has it again";
    EXPECT_EQ(rig.Tasks[1].SpokenBefore, spoken) << "after the answer's count";
    EXPECT_EQ(rig.Tasks[1].BoxesBefore, boxes) << "before the new boxes";
}

TEST(NumbersRound, OneShelfGetsOneBox) {
    RoundRig rig(3, 1);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    // With one shelf the wait before the box is about 3 s, against 0.3 s with ten shelves.
    rig.Clock.Advance(2.9);
    EXPECT_TRUE(rig.Made.empty());
    rig.Clock.Advance(0.2);
    EXPECT_EQ(rig.Made.size(), 1u);
}

TEST(NumbersRound, CountFollowsTheOrderBoxesOpenAndKeysPulseOnlyAfterTheLast) {
    // The first seed that drops at least two boxes, so the order shows.
    std::unique_ptr<RoundRig> made;
    // A rig is rebuilt on the heap for each seed: its lambdas hold this, so it can't be moved. The
    // null test comes first, since no rig exists on the first pass.
    for (std::uint64_t seed = 11; !made || made->Count() < 2; ++seed) {
        made = std::make_unique<RoundRig>(seed);
        made->Game.Run().Execute(NumberLearningGame::CalcImages);
        made->LetAllLand();
    }
    RoundRig& rig = *made;
    const size_t n = rig.Count();
    std::vector<std::string> expected;
    // Open from the last put box back to the first: the count still rises.
    for (size_t i = n; i-- > 0;) {
        EXPECT_EQ(rig.State(), RState::WaitAllOpened);
        EXPECT_TRUE(rig.Pulses.empty());
        rig.Boxes()[i]->Touch();
        // For three boxes i runs 2, 1, 0 and the spoken count n - i runs 1, 2, 3.
        expected.push_back(std::to_string(n - i));
        EXPECT_EQ(rig.Speech.Texts(), expected);
    }
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);
    EXPECT_EQ(rig.Pulses, (std::vector<int>{1})) << "the pulse sequence starts when all are open";
    rig.Boxes()[0]->Touch();  // an open box says nothing more
    EXPECT_EQ(rig.Speech.Texts().size(), n);
}

TEST(NumbersRound, BoxMayOpenWhileOthersStillFall) {
    RoundRig rig(5);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    // At 2.31 s the box that left at 0.3 s is down; one that left at 0.6 s lands at 2.6 s.
    rig.Clock.Advance(0.3 + Parachute::FlightSecs + 0.01);  // the first box has landed
    ASSERT_FALSE(rig.Boxes().empty());
    rig.Boxes()[0]->Touch();
    EXPECT_EQ(rig.Speech.Texts(), (std::vector<std::string>{"1"}));
    rig.LetAllLand();
    // A lone box was opened already, so its round has moved on to the answer; with more boxes the
    // rest are still closed.
    EXPECT_EQ(rig.State(), rig.Count() == 1 ? RState::WaitCorrectNumber : RState::WaitAllOpened);
}

TEST(NumbersRound, KeysBeforeAllOpenAreNotListenedTo) {
    RoundRig rig(9);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    rig.LetAllLand();
    const int right = static_cast<int>(rig.Count());
    rig.Press(right);
    rig.Press(rig.WrongKey());
    EXPECT_EQ(rig.View.WrongSounds, 0);
    rig.OpenAll();
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);
}

TEST(NumbersRound, WrongKeyPlaysTheCueAndWaitsAgain) {
    RoundRig rig(13);
    std::vector<RoundTitle> completed;
    auto watch = rig.Game.RoundsCompleted().Subscribe([&](const RoundTitle& t) { completed.push_back(t); });
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    rig.LetAllLand();
    rig.OpenAll();
    const int wrong = rig.WrongKey();

    rig.Press(wrong);
    EXPECT_EQ(rig.View.WrongSounds, 1);
    EXPECT_EQ(rig.State(), RState::WaitCorrectNumber);
    rig.Press(wrong);
    EXPECT_EQ(rig.View.WrongSounds, 2) << "each wait takes one more number";
    EXPECT_TRUE(completed.empty());

    rig.Press(static_cast<int>(rig.Count()));
    EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    EXPECT_EQ(rig.View.WrongSounds, 2);
    EXPECT_EQ(completed, std::vector<RoundTitle>{RoundTitle::NumbersLearningBoxes});
}

TEST(NumbersRound, RightKeySpeaksTheNumberThenAComplimentAndSpawnsAgainAfterOneSecond) {
    RoundRig rig(17);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    rig.LetAllLand();
    rig.OpenAll();
    const size_t n = rig.Count();
    // The copy shares the box pointers, so the old boxes can be checked later; clearing Made makes
    // Made[0] below the first box of the next spawn.
    const auto oldBoxes = rig.Made;
    rig.Made.clear();
    const double answeredAt = rig.Clock.Now();

    rig.Press(static_cast<int>(n));

    EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    ASSERT_EQ(rig.Speech.Said.size(), n + 1);
    EXPECT_EQ(rig.Speech.Said.back().Text, std::to_string(n));
    // The answer goes through SpeakObservable, since its end is what starts the compliment delay.
    EXPECT_TRUE(rig.Speech.Said.back().Observed);
    for (const auto& old : oldBoxes) {
        EXPECT_EQ(old.View->Bursts.size(), 1u) << "an opened box bursts away";
        EXPECT_EQ(old.Box->CurrentState().Value(), Parachute::State::DisposingDemo);
    }
    EXPECT_EQ(rig.Count(), n) << "the list stays until the next spawn";

    rig.Clock.Advance(0.5);
    EXPECT_TRUE(rig.Compliments.empty()) << "the compliment waits for the count to end";
    const double countEndedAt = rig.Clock.Now();
    rig.Speech.FinishUtterance();
    // The count ended at 0.5 s, so the compliment is due at 0.7 s: 0.69 s is too early and 0.71 s
    // is past it.
    rig.Clock.Advance(0.19);
    EXPECT_TRUE(rig.Compliments.empty());
    rig.Clock.Advance(0.02);
    ASSERT_EQ(rig.Compliments.size(), 1u);
    EXPECT_NEAR(rig.Compliments[0], countEndedAt + 0.2, 1e-4);

    // The demo time runs from the answer, not from the speech or compliment: nothing at 0.99 s,
    // the next spawn by 1.01 s.
    rig.Clock.Advance(answeredAt + 0.99 - rig.Clock.Now());
    EXPECT_EQ(rig.State(), RState::RoundCompletedDemo);
    rig.Clock.Advance(0.02);
    EXPECT_EQ(rig.State(), RState::SpawnParachutes);
    EXPECT_EQ(rig.Presenter->SpeechCounter(), 1);
    EXPECT_TRUE(rig.Boxes().empty());

    rig.LetAllLand();
    ASSERT_FALSE(rig.Made.empty());
    EXPECT_NEAR(rig.Made[0].At, answeredAt + 1.0 + 0.3, 1e-3);
    rig.Boxes()[0]->Touch();
    EXPECT_EQ(rig.Speech.Said.back().Text, "1") << "the count starts again";
}

TEST(NumbersRound, LogsEveryStateItRestsIn) {
    RoundRig rig(21);
    LogCapture log;
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    rig.LetAllLand();
    rig.OpenAll();
    rig.Press(rig.WrongKey());
    rig.Press(static_cast<int>(rig.Count()));
    rig.Clock.Advance(1.01);

    std::vector<std::string> lines;
    for (const std::string& line : log.Lines())
        if (line.rfind("round state=", 0) == 0 || line.rfind("All box", 0) == 0) lines.push_back(line);
    const std::vector<std::string> expected = {
        "round state=SpawnParachutes",
        "All box landed",
        "round state=WaitAllOpened",
        "All box opened",
        "round state=WaitCorrectNumber",
        // The wrong answer bounces back at once: the nested transition completes, then the outer one.
        "round state=WaitCorrectNumber",
        "round state=WaitCorrectNumber",
        "round state=RoundCompletedDemo",
        "round state=SpawnParachutes",
    };
    EXPECT_EQ(lines, expected);
}

TEST(NumbersRound, StartedIsRefusedOutsideOffline) {
    struct Case {
        const char* name;
        RState state;
    };
    const Case cases[] = {
        {"falling", RState::SpawnParachutes},
        {"landed", RState::WaitAllOpened},
        {"answering", RState::WaitCorrectNumber},
        {"praising", RState::RoundCompletedDemo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundRig rig(23);
        rig.Game.Run().Execute(NumberLearningGame::CalcImages);
        // The steps add up: answering needs the boxes landed, and praising needs them opened as
        // well.
        if (c.state != RState::SpawnParachutes) rig.LetAllLand();
        if (c.state == RState::WaitCorrectNumber || c.state == RState::RoundCompletedDemo) rig.OpenAll();
        if (c.state == RState::RoundCompletedDemo) rig.Press(static_cast<int>(rig.Count()));
        ASSERT_EQ(rig.State(), c.state);
        const size_t made = rig.Made.size();

        LogCapture log;
        // Stop leaves the presenter in its state, so the second Run raises Started where no
        // transition accepts it; the board stays as it was while the game itself turns active.
        rig.Game.Stop();
        rig.Game.Run().Execute(NumberLearningGame::CalcImages);

        EXPECT_TRUE(log.Contains(fmt::format("Invalid transition from={0} by=Started", ToString(c.state))));
        EXPECT_EQ(rig.State(), c.state);
        EXPECT_EQ(rig.Made.size(), made);
        EXPECT_TRUE(rig.Game.IsActive().Value());
    }
}

TEST(NumbersRound, CloseButtonStopsTheGameButNotTheBoard) {
    RoundRig rig(29);
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    // No box has landed at 1 s: the first started at 0.3 s and needs 2 s.
    rig.Clock.Advance(1.0);
    rig.Presenter->Close();
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_EQ(rig.Game.CurrentRound().Value(), nullptr);
    rig.LetAllLand();
    EXPECT_EQ(rig.State(), RState::WaitAllOpened) << "falling boxes keep falling while hidden";
}

}  // namespace
}  // namespace td::testing
