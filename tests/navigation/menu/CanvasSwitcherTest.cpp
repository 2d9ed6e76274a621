/*
 * Checks that one menu view shows at a time as the model's game kind changes, and that the menu's
 * world steps aside for a full-screen game. The fixture registers bare views with a real view
 * manager, Init hands them to the switcher, and a test then sets the model and reads Visible,
 * which first runs the clock past the fades.
 */
#include <gtest/gtest.h>

#include "navigation/menu/CanvasSwitcher.h"

namespace td {

namespace {

struct SwitcherFixture : ::testing::Test {
    SwitcherFixture() {
        for (auto name : {"MainMenu.Top", "MainMenu.Shadows", "MainMenu.Feed"}) {
            auto& n = canvas.CreateChild(name);
            n.AddComponent<RectTransform>();
            views.Register(name, "MainMenu", n);
        }
        // Registered under another group and shown beforehand, so its place in the expected lists
        // shows that the switcher hides only the menu's own views.
        auto& gate = canvas.CreateChild("Gate");
        gate.AddComponent<RectTransform>();
        views.Register("Gate", "Popup", gate);
        views.Show("Gate", false);
    }

    void Init(std::vector<ReadOnlyObservable<bool>> games = {}) {
        switcher.Init(model, views, std::move(games), &camera, &particles, &canvas);
    }
    // Shown views: shown to the manager and, once fades end, active.
    std::vector<std::string> Visible() {
        // A view on its way out stays active until its fade ends, so without this the check that
        // IsShown agrees with ActiveSelf could fail.
        clock.Advance(ViewManager::FadeSeconds + 0.05);
        std::vector<std::string> names;
        for (auto name : {"MainMenu.Top", "MainMenu.Shadows", "MainMenu.Feed", "Gate"}) {
            EXPECT_EQ(views.IsShown(name), views.Find(name)->ActiveSelf()) << name;
            if (views.IsShown(name)) names.push_back(name);
        }
        return names;
    }

    FrameScheduler clock;
    Tweener tweener{clock};
    ViewManager views{tweener};
    MenuModel model;
    Node world{"World"};
    Node& camera = world.CreateChild("Main Camera");
    Node& particles = world.CreateChild("Menu Particles");
    Node canvas{"Canvas"};
    CanvasSwitcher& switcher = world.AddComponent<CanvasSwitcher>();
};

using Names = std::vector<std::string>;

TEST_F(SwitcherFixture, StartsOnTheTopViewWithEveryOtherMenuViewHidden) {
    Init();
    EXPECT_EQ(Visible(), (Names{"MainMenu.Top", "Gate"}));
}

TEST_F(SwitcherFixture, SwitchingKindsHidesTheOtherMenuViews) {
    Init();
    model.GameType.Set(GameType::Feed);
    EXPECT_EQ(Visible(), (Names{"MainMenu.Feed", "Gate"}));
    model.GameType.Set(GameType::Shadows);
    EXPECT_EQ(Visible(), (Names{"MainMenu.Shadows", "Gate"}));
    model.GameType.Set(std::nullopt);
    EXPECT_EQ(Visible(), (Names{"MainMenu.Top", "Gate"}));
}

TEST_F(SwitcherFixture, SettingTheSameKindAgainChangesNothing) {
    Init();
    model.GameType.Set(GameType::Feed);
    // Called for its side effect: the first fade must be over, or the alpha and the tween count
    // below would prove nothing.
    Visible();
    model.GameType.Set(GameType::Feed);
    // A second Show would restart the fade from transparent.
    EXPECT_FLOAT_EQ(views.Find("MainMenu.Feed")->RequireComponent<CanvasGroup>().alpha, 1);
    EXPECT_EQ(tweener.ActiveCount(), 0u);
    EXPECT_EQ(Visible(), (Names{"MainMenu.Feed", "Gate"}));
}

TEST_F(SwitcherFixture, AFullScreenGameSetsTheMenuWorldAsideWhileActive) {
    ObservableValue<bool> maze{false}, memory{false};
    Init({maze, memory});
    auto menuWorldActive = [&] {
        // Both ends are worked out because "not all active" could still leave one or two of the
        // three on.
        bool all = camera.ActiveSelf() && particles.ActiveSelf() && canvas.ActiveSelf();
        bool none = !camera.ActiveSelf() && !particles.ActiveSelf() && !canvas.ActiveSelf();
        EXPECT_TRUE(all || none) << "camera, particles and canvas move together";
        return all;
    };
    EXPECT_TRUE(menuWorldActive());
    maze.Set(true);
    EXPECT_FALSE(menuWorldActive());
    maze.Set(false);
    EXPECT_TRUE(menuWorldActive());
    // The first game is inactive again by now, so this shows that the second alone is enough.
    memory.Set(true);
    EXPECT_FALSE(menuWorldActive());
}

}  // namespace
}  // namespace td
