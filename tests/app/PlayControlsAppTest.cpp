// The whole app, headless. With the child lock on, a close request (SDL's quit event, as the
// window's close button sends it) shows the gate and the app keeps running; a wrong answer keeps
// playing, the right one quits.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/scene/DrawList.h"
#include "engine/core/AtomicFile.h"
#include "tests/common/TempDir.h"

namespace td {
namespace {

void PushClose() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void Frames(EngineHost& host, int count) {
    for (int i = 0; i < count && host.Frame(); ++i) {
    }
}

// The whole game headless, built and a few frames in.
struct App {
    explicit App(AppOptions options) : host((options.headless = true, options)) {
        std::string error;
        started = host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error);
        EXPECT_TRUE(started) << error;
        if (!started) return;
        game.emplace(host, TD_ASSETS_DIR);
        game->BuildScene();
        Frames(host, 10);
    }
    EngineHost host;
    std::optional<GameApp> game;
    bool started = false;
};

int WrongAnswer(const ParentalGatesModel& gate) {
    for (int answer : *gate.Answers().Value())
        if (answer != gate.Result().Value()) return answer;
    return gate.Result().Value() + 1;
}

TEST(ChildLockAppTest, ACloseRequestAsksTheGateAndOnlyTheRightAnswerQuits) {
    AppOptions options;
    options.width = 1024;
    options.height = 768;
    options.childLock = true;
    App run(options);
    ASSERT_TRUE(run.started);
    EngineHost& host = run.host;
    GameApp& app = *run.game;
    ASSERT_TRUE(app.Play()->ChildLock().Enabled().Value());
    EXPECT_TRUE(host.Kiosk());

    PushClose();
    Frames(host, 30);
    EXPECT_TRUE(app.Gate().IsShown().Value()) << "the close request asks the gate";
    EXPECT_FALSE(host.IsQuitting());

    app.Gate().PressedDigit(WrongAnswer(app.Gate()));
    Frames(host, 60);
    EXPECT_FALSE(host.IsQuitting()) << "a wrong answer keeps playing";
    EXPECT_FALSE(app.Gate().IsShown().Value());

    PushClose();
    Frames(host, 30);
    ASSERT_TRUE(app.Gate().IsShown().Value());
    app.Gate().PressedDigit(app.Gate().Result().Value());
    EXPECT_FALSE(host.Frame()) << "the right answer quits";
    EXPECT_TRUE(host.IsQuitting());
}

TEST(ChildLockAppTest, TheSettingsSwitchLocksAtOnceAndUnlocksOnlyThroughTheGate) {
    AppOptions options;
    App run(options);
    ASSERT_TRUE(run.started);
    EngineHost& host = run.host;
    GameApp& app = *run.game;
    Node* row = app.SettingsView().panel->FindChild("ChildLock");
    ASSERT_NE(row, nullptr);
    auto& toggle = row->RequireComponent<Toggle>();
    auto& lock = app.Play()->ChildLock();
    ASSERT_FALSE(lock.Enabled().Value());

    toggle.onClick({});
    EXPECT_TRUE(lock.Enabled().Value());
    EXPECT_TRUE(host.Kiosk());
    EXPECT_FALSE(app.Gate().IsShown().Value());

    toggle.onClick({});
    Frames(host, 5);
    EXPECT_TRUE(app.Gate().IsShown().Value());
    EXPECT_TRUE(lock.Enabled().Value()) << "the switch waits for the gate";
    EXPECT_TRUE(toggle.isOn.Value());
    app.Gate().PressedDigit(WrongAnswer(app.Gate()));
    Frames(host, 5);
    EXPECT_TRUE(lock.Enabled().Value());

    toggle.onClick({});
    Frames(host, 5);
    app.Gate().PressedDigit(app.Gate().Result().Value());
    Frames(host, 5);
    EXPECT_FALSE(lock.Enabled().Value());
    EXPECT_FALSE(toggle.isOn.Value());
    EXPECT_FALSE(host.Kiosk());
}

// Today's record is over the limit at start: the rest screen is up over the menu, and each of its
// grown-up buttons opens the games again only through the gate.
TEST(RestScreenAppTest, TheRestHoldsUntilAGrownUpAnswersTheGate) {
    struct Case {
        const char* name;
        bool moreTime;  // else: no limit today
        std::optional<int> allowance;
    };
    for (const Case& c : {Case{"ten more minutes", true, 12}, Case{"no limit today", false, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto now = SystemPlayClock().now();
        ASSERT_TRUE(WriteFileAtomically(dir.File("playrecord.jsonl"),
                                        FormatPlaySession({"Feed", "element_set_1", now - 300, now - 180, 120, 3}) + "\n"));
        AppOptions options;
        options.dataDir = dir.File("");
        options.dailyLimitMinutes = 1;
        App run(options);
        ASSERT_TRUE(run.started);
        EngineHost& host = run.host;
        GameApp& app = *run.game;
        const RestScreen& rest = app.Play()->RestView();
        ASSERT_TRUE(rest.root->ActiveInHierarchy());
        EXPECT_TRUE(app.Resting());
        // A child's tap on the sky where the menu's first card lies opens nothing.
        Node* card = app.MenuKindButton(GameType::Shadows);
        ASSERT_NE(card, nullptr);
        const Vec2 at = ScreenRectOf(card->RequireComponent<RectTransform>(), *CanvasOf(*card)).Center();
        host.InjectTouch(EngineHost::TouchKind::Down, at);
        Frames(host, 3);
        host.InjectTouch(EngineHost::TouchKind::Up, at);
        Frames(host, 30);
        EXPECT_EQ(app.MenuKind(), std::nullopt) << "the menu under the rest took the tap";

        Button& button = c.moreTime ? *rest.moreTime : *rest.noLimitToday;
        button.Click();
        Frames(host, 5);
        ASSERT_TRUE(app.Gate().IsShown().Value());
        app.Gate().PressedDigit(WrongAnswer(app.Gate()));
        Frames(host, 5);
        EXPECT_TRUE(rest.root->ActiveInHierarchy()) << "a wrong answer keeps the rest";

        button.Click();
        Frames(host, 5);
        app.Gate().PressedDigit(app.Gate().Result().Value());
        Frames(host, 5);
        EXPECT_FALSE(rest.root->ActiveInHierarchy());
        EXPECT_EQ(app.Play()->PlayTime().TodayAllowanceMinutes(), c.allowance);
    }
}

TEST(ChildLockAppTest, WithoutTheLockACloseRequestQuits) {
    AppOptions options;
    App run(options);
    ASSERT_TRUE(run.started);
    EngineHost& host = run.host;
    GameApp& app = *run.game;
    PushClose();
    Frames(host, 5);
    EXPECT_TRUE(host.IsQuitting());
    EXPECT_FALSE(app.Gate().IsShown().Value());
}

}  // namespace
}  // namespace td
