/*
 * Drives GameModel with a fake round and a clock that moves only when a test advances it.
 * StartGame obtains the round from the factory and starts it; the round announces itself on the
 * bus, and the fixture's listener records the events the model emits. Firing RoundFinishedSignal
 * makes a running model start another round of the same game, while StopGame ends that cycle. The
 * tests check the order of events, the delayed titles, the log lines and the errors that reach the
 * caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameModel.h"
#include "engine/core/Errors.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

// A round that only announces itself, as every real round does inside StartRound.
class AnnouncingRound final : public IRoundModel {
public:
    explicit AnnouncingRound(SignalBus& bus) : _bus(bus) {}
    // Records the call before firing, so that handlers run by the signal already find this round's
    // type and models in place.
    void StartRound(GameType type, const std::vector<GameElementModelPtr>& models) override {
        starts.push_back(type);
        lastModels = models;
        _bus.Fire(RoundStartingSignal{models, nullptr});
    }
    std::vector<GameType> starts;
    std::vector<GameElementModelPtr> lastModels;

private:
    SignalBus& _bus;
};

// Hands out the same round object each time, which lets the round's list of starts build up across
// rounds. Maze is refused to give the tests an error that comes from the factory and not from the
// set lookup.
class OneRoundFactory final : public RoundModelFactory {
public:
    explicit OneRoundFactory(IRoundModel& round) : _round(round) {}
    IRoundModel& Create(GameType type) override {
        if (type == GameType::Maze) throw ArgumentOutOfRangeException("param", "Maze", "no round model");
        return _round;
    }

private:
    IRoundModel& _round;
};

class GameModelTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the listener is already subscribed when
    // Initialize is called. Clearing the list lets each test start with no earlier events in it.
    GameModelTest() {
        model.Initialize();
        events.clear();
    }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (auto& e : events) names.emplace_back(ToString(e.EventType));
        return names;
    }

    // Declaration order matters from here on: the round needs the bus, the factory needs the
    // round, and the model needs all of them. The event list precedes the listener that writes to
    // it, and destruction in reverse ends that subscription first.
    FrameScheduler clock;
    testing::DeclaredSignalBus bus;
    GameElementProviderMock elements;
    GameElementSetProviderMock sets;
    AnnouncingRound round{bus};
    OneRoundFactory factory{round};
    GameModel model{elements, sets, bus, factory, clock};
    std::vector<GameEventArgs> events;
    Subscription listener = model.GameEventsObservable().Subscribe([this](const GameEventArgs& e) { events.push_back(e); });
};

TEST_F(GameModelTest, InitializeBuildsOneSetModelPerCatalogSet) {
    ASSERT_EQ(model.SetModels().size(), 5u);
    EXPECT_EQ(model.SetModels()[3]->Id(), "element_set_4");
    EXPECT_FALSE(model.IsRunning().Value());
}

// Starting is emitted first, but the model's own handler starts the round while that event is
// still being delivered, so the later listener hears RoundStarted before it. Only Starting carries
// the set id.
TEST_F(GameModelTest, ListenersSeeRoundStartedBeforeStartingOfTheSameRound) {
    model.StartGame("element_set_4", GameType::Shadows);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"RoundStarted", "Starting"}));
    EXPECT_FALSE(events[0].ElementSetId.has_value());
    EXPECT_EQ(events[1].ElementSetId, "element_set_4");
    EXPECT_TRUE(model.IsRunning().Value());
}

TEST_F(GameModelTest, ElementModelsComeInCatalogOrderAndAreNewEveryRound) {
    model.StartGame("element_set_4", GameType::Shadows);
    // Keeping this copy holds the first round's models alive, so a new model cannot reuse an old
    // address and the pointer comparison below means something.
    auto first = round.lastModels;
    ASSERT_EQ(first.size(), 10u);
    // The set lists digit_0 last, but the catalog has it first; the models follow the catalog.
    EXPECT_EQ(first.front()->Id(), "digit_0");
    EXPECT_EQ(first.back()->Id(), "digit_9");

    bus.Fire(RoundFinishedSignal{});
    auto second = round.lastModels;
    ASSERT_EQ(second.size(), 10u);
    for (auto& a : first)
        for (auto& b : second) EXPECT_NE(a, b);
    EXPECT_EQ(round.starts, (std::vector<GameType>{GameType::Shadows, GameType::Shadows}));
}

// Only Shadows has titles that vary with the set: digits and shapes have their own, and the animal
// sets share one. The other kinds listed take their title from the game type alone.
TEST_F(GameModelTest, RoundTitleArrivesTwoSecondsAfterTheStart) {
    struct Case {
        const char* set;
        GameType type;
        RoundTitle title;
    };
    const Case cases[] = {
        {"element_set_1", GameType::Shadows, RoundTitle::ShadowsSets},
        {"element_set_2", GameType::Shadows, RoundTitle::ShadowsSets},
        {"element_set_4", GameType::Shadows, RoundTitle::ShadowsDigits},
        {"element_set_5", GameType::Shadows, RoundTitle::ShadowsShapes},
        {"element_set_2", GameType::Halves, RoundTitle::Halves},
        {"element_set_1", GameType::Feed, RoundTitle::Feed},
        {"element_set_3", GameType::Houses, RoundTitle::Houses},
        {"element_set_5", GameType::ScratchPictureDrawing, RoundTitle::ScratchPictureDrawing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        std::vector<RoundTitle> titles;
        auto s = bus.Subscribe<RoundStartedSignal>([&](const RoundStartedSignal& t) { titles.push_back(t.Title); });
        model.StartGame(c.set, c.type);
        // The two steps bracket the delay: nothing at 1.99 s, and exactly one title by 2.01 s.
        clock.Advance(1.99);
        EXPECT_TRUE(titles.empty());
        clock.Advance(0.02);
        EXPECT_EQ(titles, std::vector<RoundTitle>{c.title});
        model.StopGame();
    }
}

TEST_F(GameModelTest, StopEmitsStoppingThenFinishedAndTheTitleStillArrives) {
    std::vector<std::string> order;
    auto interrupted = bus.Subscribe<GameInterruptedSignal>([&] { order.push_back("interrupted"); });
    auto titled = bus.Subscribe<RoundStartedSignal>([&] { order.push_back("title"); });
    model.StartGame("element_set_3", GameType::Houses);
    // Drops the start events, leaving only what StopGame emits.
    events.clear();
    model.StopGame();
    // Marks the moment StopGame has returned, which shows that the interruption is signalled
    // inside the call while the title waits for the clock.
    order.push_back("stopped");
    clock.Advance(2.5);

    // Stopping is emitted first; its handler in the model emits Finished at once, so a listener
    // subscribed after the model hears Finished first, as with RoundStarted and Starting.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Finished", "Stopping"}));
    for (auto& e : events) {
        // Both events still carry the set and type of the stopped game, although the model itself
        // reports no game type afterwards.
        EXPECT_EQ(e.ElementSetId, "element_set_3");
        EXPECT_EQ(e.GameType, GameType::Houses);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"interrupted", "stopped", "title"}));
    EXPECT_FALSE(model.GameType().has_value());
    EXPECT_FALSE(model.IsRunning().Value());
}

// Once stopped, the model ignores a late RoundFinishedSignal and a second StopGame: no event is
// emitted and the round has still been started only once.
TEST_F(GameModelTest, AFinishedRoundAfterAStopStartsNothing) {
    model.StartGame("element_set_1", GameType::Feed);
    model.StopGame();
    events.clear();
    bus.Fire(RoundFinishedSignal{});
    model.StopGame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(round.starts.size(), 1u);
}

TEST_F(GameModelTest, IsRunningChangesAreLoggedOncePerChange) {
    LogCapture log;
    model.StartGame("element_set_1", GameType::Feed);
    // Moves on to a second round without leaving the running state, so "True" is still logged only
    // once.
    bus.Fire(RoundFinishedSignal{});
    model.StopGame();
    auto lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GameModel: IS Running = True"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GameModel: IS Running = False"), 1);
    EXPECT_TRUE(log.Contains("Starting game 'Feed', with set 'element_set_1'"));
    EXPECT_TRUE(log.Contains("Game starting round with set = element_set_1 and 12 elements within"));
    EXPECT_TRUE(log.Contains("GAME MODEL EVENT: ROUND STARTED"));
    EXPECT_TRUE(log.Contains("Game: round for '' restarting after round finished..."));
    EXPECT_TRUE(log.Contains("Stopping game handler"));
}

TEST_F(GameModelTest, BadStartsRaiseToTheCaller) {
    struct Case {
        const char* set;
        GameType type;
        const char* param;
    };
    // An unknown set is reported under "dataSetName". The Maze row names a valid set, so it gets
    // as far as the factory, whose exception uses "param".
    const Case cases[] = {
        {"element_set_9", GameType::Halves, "dataSetName"},
        {"element_set_9", GameType::Shadows, "dataSetName"},
        {"element_set_1", GameType::Maze, "param"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        try {
            model.StartGame(c.set, c.type);
            // Records the failure without returning, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
}

// Calls TitleFor on the class itself, so no fixture is needed. The exception's text must be the
// bare message, with the parameter name available separately.
TEST(GameModelTitleTest, UnknownKindsHaveNoTitle) {
    try {
        GameModel::TitleFor(GameType::Popit, "element_set_1");
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "GameType");
        EXPECT_STREQ(e.what(), "can't understand game mode =Popit");
    }
}

}  // namespace
}  // namespace td
