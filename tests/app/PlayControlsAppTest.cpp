// The whole app, headless. With the child lock on, a close request (SDL's quit event, as the
// window's close button sends it) shows the gate and the app keeps running; a wrong answer keeps
// playing, the right one quits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/GameApp.h"
#include "audio/settings/views/SettingsPopup.h"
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

AppOptions OfSize(Vec2 size) {
    AppOptions options;
    options.width = static_cast<int>(size.x);
    options.height = static_cast<int>(size.y);
    return options;
}

Rect ScreenRectOfNode(const Node& node) { return ScreenRectOf(node.RequireComponent<RectTransform>(), *CanvasOf(node)); }

// A wrong answer locks the gate for a while; the virtual clock steps past the first lock.
void PastTheCoolDown(EngineHost& host) {
    Frames(host, (ParentalGatesModel::CoolDownSeconds[0] + 1) * 60);
}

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
    PastTheCoolDown(host);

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
    PastTheCoolDown(host);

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
        PastTheCoolDown(host);

        button.Click();
        Frames(host, 5);
        app.Gate().PressedDigit(app.Gate().Result().Value());
        Frames(host, 5);
        EXPECT_FALSE(rest.root->ActiveInHierarchy());
        EXPECT_EQ(app.Play()->PlayTime().TodayAllowanceMinutes(), c.allowance);
    }
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The settings card carries the sound switches, the language grid and the lock and limit row: on a
// phone and a tablet it stays on screen and nothing lies on top of anything else.
// A balloon a child pops must never be a grown-up's button underneath.
TEST(MenuBalloonAppTest, NoBalloonLiesOnAGrownUpsButtonOnAPhoneOrATablet) {
    for (Vec2 size : {Vec2{2340, 1080}, Vec2{1024, 768}, Vec2{1280, 800}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        App run(OfSize(size));
        ASSERT_TRUE(run.started);
        GameApp& app = *run.game;
        Frames(run.host, 30);
        const auto rectOf = ScreenRectOfNode;
        const GrownUps& grownUps = *app.GrownUpServices();
        std::vector<Node*> buttons{app.SettingsButtonNode(), grownUps.RateButtonNode(), grownUps.ParentsButtonNode(),
                                   grownUps.PromoButtonNode()};
        Node* root = app.SettingsButtonNode();
        while (root->Parent()) root = root->Parent();
        std::vector<const Node*> balloons;
        std::function<void(const Node&)> collect = [&](const Node& node) {
            if (node.Name().starts_with("Decoration.balloon_")) balloons.push_back(&node);
            for (const auto& child : node.Children()) collect(*child);
        };
        collect(*root);
        ASSERT_EQ(balloons.size(), 4u);
        for (const Node* balloon : balloons)
            for (Node* button : buttons) {
                if (!button || !button->ActiveInHierarchy()) continue;
                EXPECT_FALSE(Overlap(rectOf(*balloon), rectOf(*button))) << balloon->Name() << " lies on " << button->Name();
            }
    }
}

TEST(PlaySettingsAppTest, TheSettingsCardFitsAPhoneAndATabletWithEveryRowApart) {
    for (Vec2 size : {Vec2{2340, 1080}, Vec2{1024, 768}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        App run(OfSize(size));
        ASSERT_TRUE(run.started);
        GameApp& app = *run.game;
        app.Views().Show(SettingsPopup::Name);
        Frames(run.host, 90);
        const SettingsPopup& popup = app.SettingsView();
        const auto rectOf = ScreenRectOfNode;
        const Rect panel = rectOf(*popup.panel);
        EXPECT_GE(panel.x, 0);
        EXPECT_GE(panel.y, 0);
        EXPECT_LE(panel.x + panel.w, size.x + 1);
        EXPECT_LE(panel.y + panel.h, size.y + 1);

        std::vector<std::pair<std::string, Rect>> parts;
        for (const char* name : {"Music", "Sounds", "Voice", "ChildLock", "DailyLimit", "Close"}) {
            Node* node = popup.panel->FindChild(name);
            ASSERT_NE(node, nullptr) << name;
            parts.emplace_back(name, rectOf(*node));
        }
        ASSERT_EQ(popup.languages.size(), 12u);
        for (const auto& [code, button] : popup.languages) parts.emplace_back(code, rectOf(button->GetNode()));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect& r = parts[i].second;
            EXPECT_TRUE(r.x >= panel.x && r.y >= panel.y && r.x + r.w <= panel.x + panel.w + 1 &&
                        r.y + r.h <= panel.y + panel.h + 1)
                << parts[i].first << " leaves the card";
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(r, parts[j].second)) << parts[i].first << " lies on " << parts[j].first;
        }
        if (const char* dir = std::getenv("TD_SHOTS_DIR"))
            run.host.Screenshot(std::string(dir) + "/settings-" + std::to_string(static_cast<int>(size.x)) + ".png");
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
