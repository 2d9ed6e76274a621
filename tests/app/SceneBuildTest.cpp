// The menu first, the rest after it: what is built before the first frame, what follows, and that
// nothing a child or the autoplayer reaches is missing when it is reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "tests/app/RunningGame.h"
#include "engine/scene/DrawList.h"

namespace td {
namespace {

namespace fs = std::filesystem;

class SceneBuildTest : public ::testing::Test {
protected:
    SceneBuildTest() : _dataDir(fs::path(::testing::TempDir()) / ("td-scene-" + std::string(Name()))) {
        fs::remove_all(_dataDir);
    }
    ~SceneBuildTest() override { fs::remove_all(_dataDir); }

    // A headless app on a fresh data directory; its scene not built yet.
    struct Game {
        explicit Game(const fs::path& dataDir) : host(HeadlessTestOptions(dataDir)) {
            std::string error;
            if (!host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error)) throw std::runtime_error(error);
            app = std::make_unique<GameApp>(host, TD_ASSETS_DIR);
        }
        void Build(GameApp::Screens screens) {
            app->BuildScene(screens);
            app->OnScreenSize(host.ScreenSize());
        }
        void Frames(int count) {
            for (int i = 0; i < count; ++i) host.Frame();
        }
        Vec2 CentreOf(Node* node) {
            return ScreenRectOf(node->RequireComponent<RectTransform>(), *CanvasOf(*node)).Center();
        }
        // The scene's nodes by path, in no particular order: what was built, wherever it went.
        std::vector<std::string> Paths() {
            std::vector<std::string> paths;
            host.Root().Visit([&paths](Node& node) { paths.push_back(node.GetPath()); });
            std::sort(paths.begin(), paths.end());
            return paths;
        }
        // The grown-ups' popups, in drawing order.
        std::vector<std::string> Popups() {
            std::vector<std::string> names;
            if (Node* layer = host.Root().Find("Popup Canvas/Popups"))
                for (auto& child : layer->Children()) names.push_back(child->Name());
            return names;
        }

        EngineHost host;
        std::unique_ptr<GameApp> app;
    };

    fs::path Data(const char* run) const { return _dataDir / run; }

private:
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    fs::path _dataDir;
};

TEST_F(SceneBuildTest, TheFirstFrameHasOnlyTheMenuAndTheSceneEndsAsAnEagerBuildMakesIt) {
    Game lazy(Data("lazy"));
    lazy.Build(GameApp::Screens::MenuFirst);
    Node& root = lazy.host.Root();
    ASSERT_NE(root.FindChild("Master Canvas"), nullptr);
    ASSERT_NE(lazy.app->SettingsButtonNode(), nullptr) << "the grown-ups' corner is part of the menu";
    lazy.Frames(1);
    EXPECT_FALSE(lazy.app->Built());
    for (const char* later : {"Game Canvas", "Popit Canvas", "Maze Canvas", "Rest Canvas"}) {
        SCOPED_TRACE(later);
        EXPECT_EQ(root.FindChild(later), nullptr) << "not built before the first frame";
    }
    for (const char* popup : {"RateApp", "ForMoms", "QuillobardOffer"}) {
        SCOPED_TRACE(popup);
        EXPECT_EQ(root.Find(std::string("Popup Canvas/Popups/") + popup), nullptr) << "the corner's popups come later";
    }
    lazy.Frames(30);
    ASSERT_TRUE(lazy.app->Built()) << "one piece a frame after the first";

    Game eager(Data("eager"));
    eager.Build(GameApp::Screens::All);
    eager.Frames(31);
    EXPECT_EQ(lazy.Paths(), eager.Paths());
    EXPECT_EQ(lazy.Popups(), eager.Popups()) << "a popup built later keeps its place among the others";
}

TEST_F(SceneBuildTest, WhatATouchAKeyOrAGamesStartOpensIsBuiltBeforeItArrives) {
    struct Case {
        const char* name;
        std::function<void(Game&)> open;
        bool startsPopit;
        bool asksTheGate = false;
    };
    // A finger's tap on a node: down in one frame, up in the next.
    auto tap = [](Game& g, Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 at = g.CentreOf(node);
        g.host.InjectTouch(EngineHost::TouchKind::Down, at, 0);
        g.Frames(1);
        g.host.InjectTouch(EngineHost::TouchKind::Up, at, 0);
    };
    // Found in the scene, not through the app, which would build the rest on asking.
    auto menuNode = [](Game& g, const char* name) {
        Node* found = nullptr;
        g.host.Root().Visit([&found, name](Node& node) {
            if (!found && node.Name() == name) found = &node;
        });
        return found;
    };
    const Case cases[] = {
        {"a finger on the pop-it card", [&](Game& g) { tap(g, g.app->MenuKindButton(GameType::Popit)); }, false},
        {"the back key", [](Game& g) { g.host.InjectBackKey(); }, false},
        // The heart opens a popup built after the first frame: the tap must still reach the gate.
        {"a finger on the grown-ups' heart", [&](Game& g) { tap(g, menuNode(g, "ParentsCornerButton")); }, false, true},
        // The autoplayer and checks may press a choice without a finger.
        {"a choice pressed from code",
         [](Game& g) { g.app->MenuChoice(GameType::Popit, "Popit.rect")->RequireComponent<Button>().Click(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game(Data("touch"));
        game.Build(GameApp::Screens::MenuFirst);
        game.Frames(1);
        ASSERT_FALSE(game.app->Built());
        c.open(game);
        game.Frames(1);
        // Far fewer frames than pieces have passed: only the touch, key or start built them.
        EXPECT_TRUE(game.app->Built());
        if (c.asksTheGate) {
            game.Frames(2);
            EXPECT_TRUE(game.app->Gate().IsShown().Value());
        }
        if (!c.startsPopit) continue;
        GameModule& popit = *game.app->ModuleOf(GameType::Popit);
        ASSERT_TRUE(popit.IsActive().Value());
        Node* home = popit.ExitButton(GameType::Popit);
        ASSERT_NE(home, nullptr) << "the game's screen is there in the frame it starts";
        EXPECT_TRUE(home->ActiveInHierarchy());
    }
}

}  // namespace
}  // namespace td
