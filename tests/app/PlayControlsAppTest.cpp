// The whole app, headless. With the child lock on, a close request (SDL's quit event, as the
// window's close button sends it) shows the gate and the app keeps running; a wrong answer keeps
// playing, the right one quits. The settings card keeps its rows and labels apart in every language.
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
    explicit App(AppOptions options, PlayClock clock = SystemPlayClock()) : host((options.headless = true, options)) {
        std::string error;
        started = host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error);
        EXPECT_TRUE(started) << error;
        if (!started) return;
        game.emplace(host, TD_ASSETS_DIR, std::move(clock));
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

// Noon of a fixed day, standing still: a record of a few minutes ago is today's at any hour the
// tests run, also just after midnight.
PlayClock NoonClock() {
    constexpr std::int64_t Day = 86400;
    constexpr std::int64_t Noon = 20619 * Day + Day / 2;
    return {[] { return Noon; }, [](std::int64_t unixSeconds) { return static_cast<int>(unixSeconds / Day); }};
}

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
        const auto now = NoonClock().now();
        ASSERT_TRUE(WriteFileAtomically(dir.File("playrecord.jsonl"),
                                        FormatPlaySession({"Feed", "element_set_1", now - 300, now - 180, 120, 3}) + "\n"));
        AppOptions options;
        options.dataDir = dir.File("");
        options.dailyLimitMinutes = 1;
        App run(options, NoonClock());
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

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
           inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

// The row a label belongs to: the nearest control around it, else the label's own box.
const Node& RowOf(const Node& label) {
    for (const Node* n = &label; n; n = n->Parent())
        if (n->GetComponent<Toggle>() || n->GetComponent<Button>()) return *n;
    return label;
}

void ForEachText(Node& node, const std::function<void(const Text&)>& visit) {
    if (!node.ActiveInHierarchy()) return;
    if (auto* text = node.GetComponent<Text>(); text && !text->text.empty()) visit(*text);
    for (size_t i = 0; i < node.ChildCount(); ++i) ForEachText(node.Child(i), visit);
}

// Every text shown under root: drawn whole, never below its floor, inside its row (the control
// around it, else its own box) and a finger's gap before a switch beside it. Returns how many.
int ExpectLabelsFit(Node& root, const Renderer& renderer, float scale) {
    int checked = 0;
    ForEachText(root, [&](const Text& text) {
        SCOPED_TRACE(text.text);
        auto drawn = renderer.Drawn(text);
        ASSERT_TRUE(drawn.has_value()) << "not drawn";
        EXPECT_FALSE(drawn->cut) << "shown whole";
        EXPECT_GE(drawn->pixelSize, text.minFontSize * scale - 1) << "never squeezed below its floor";
        const Node& row = RowOf(text.GetNode());
        EXPECT_TRUE(Inside(drawn->rect, ScreenRectOfNode(row))) << "inside " << row.Name();
        for (const char* part : {"Switch", "Mark"}) {
            if (const Node* control = row.FindChild(part)) {
                EXPECT_GE(ScreenRectOfNode(*control).x - (drawn->rect.x + drawn->rect.w), 10 * scale)
                    << text.text << " touches the " << part;
            }
        }
        ++checked;
    });
    return checked;
}

// Each of the twelve languages on a phone and a tablet: every label of the settings card is drawn
// whole inside its row and clear of its switch.
TEST(SettingsLabelsAppTest, EveryLabelLiesWholeInItsRowClearOfItsSwitchInEveryLanguage) {
    for (Vec2 size : {Vec2{2340, 1080}, Vec2{1024, 768}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        AppOptions options = OfSize(size);
        options.lang = "en";
        App run(options);
        ASSERT_TRUE(run.started);
        EngineHost& host = run.host;
        GameApp& app = *run.game;
        app.Views().Show(SettingsPopup::Name, false);
        const SettingsPopup& popup = app.SettingsView();
        ASSERT_EQ(popup.languages.size(), 12u);
        const Text* lock = popup.panel->Find("ChildLock/Label")->GetComponent<Text>();

        for (const auto& [code, button] : popup.languages) {
            SCOPED_TRACE(code);
            button->Click();
            Frames(host, 10);
            const float scale = CanvasOf(*popup.panel)->scaleFactor;
            if (code != "en") {
                EXPECT_NE(lock->text, "Child lock") << "the card speaks the language chosen";
            }
            const int checked = ExpectLabelsFit(*popup.panel, host.Render(), scale);
            EXPECT_GE(checked, 21) << "the title, three sound rows, the lock, the limit's two lines, Close, the "
                                      "grid's title and twelve languages";
            if (const char* dir = std::getenv("TD_SHOTS_DIR"))
                host.Screenshot(std::string(dir) + "/settings-" + std::to_string(options.width) + "-" + code + ".png");
        }
    }
}

// The rest screen's buttons and the week chart's words, in every language, on a phone and a tablet.
TEST(SettingsLabelsAppTest, TheRestScreenAndTheWeekChartKeepTheirWordsWholeInEveryLanguage) {
    for (Vec2 size : {Vec2{2340, 1080}, Vec2{1024, 768}}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        testing::TempDir dir;
        const auto now = NoonClock().now();
        ASSERT_TRUE(WriteFileAtomically(dir.File("playrecord.jsonl"),
                                        FormatPlaySession({"Feed", "element_set_1", now - 300, now - 180, 120, 3}) + "\n"));
        AppOptions options = OfSize(size);
        options.dataDir = dir.File("");
        options.dailyLimitMinutes = 1;
        App run(options, NoonClock());
        ASSERT_TRUE(run.started);
        GameApp& app = *run.game;
        ASSERT_TRUE(app.Resting());
        app.Play()->ShowWeek();
        for (const auto& option : app.Languages().Options()) {
            SCOPED_TRACE(option.code);
            app.Languages().Choose(option.code);
            Frames(run.host, 10);
            const RestScreen& rest = app.Play()->RestView();
            Node& week = *app.Play()->WeekView().root;
            for (Button* button : {rest.moreTime, rest.noLimitToday})
                EXPECT_EQ(ExpectLabelsFit(button->GetNode(), run.host.Render(), CanvasOf(*rest.root)->scaleFactor), 1);
            EXPECT_GE(ExpectLabelsFit(week, run.host.Render(), CanvasOf(week)->scaleFactor), 4)
                << "the title, today, the favourites and the days at least";
        }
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
