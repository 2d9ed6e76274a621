/*
 * Drives the menu presenter with a simulated back key and checks that a press either clears the
 * chosen game type or, when none is chosen, calls the quit callback. Key presses travel through a
 * back button service whose stack decides which handler receives them, so a second handler
 * registered above the presenter is tested too.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "navigation/menu/MenuPresenter.h"

namespace td {
namespace {

struct PresenterFixture : ::testing::Test {
    PresenterFixture() { presenter.Init(model, backButtons, [this] { ++quits; }); }

    // Declaration order matters: the service is built on the key, and the presenter reference
    // needs the node. Destruction runs in reverse, so the node goes before the model and the
    // service.
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};
    MenuModel model;
    Node node{"Menu"};
    MenuPresenter& presenter = node.AddComponent<MenuPresenter>();
    int quits = 0;
};

struct OtherHandler final : IBackButtonHandler {
    int presses = 0;
    void OnBackButtonPressed() override { ++presses; }
};

TEST_F(PresenterFixture, BackOnAKindsScreenReturnsToTheTopWithoutQuitting) {
    presenter.ToGameType(static_cast<int>(GameType::Houses));
    EXPECT_EQ(model.GameType.Value(), GameType::Houses);
    backKey.Click();
    EXPECT_EQ(model.GameType.Value(), std::nullopt);
    EXPECT_EQ(quits, 0);
}

TEST_F(PresenterFixture, BackAtTheTopLogsAndQuitsOncePerPress) {
    LogCapture log;
    backKey.Click();
    EXPECT_EQ(quits, 1);
    backKey.Click();
    EXPECT_EQ(quits, 2);
    auto lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Application quit is calling..."), 2);
}

TEST_F(PresenterFixture, StaysRegisteredOnceAtTheBottomOfTheStack) {
    presenter.Init(model, backButtons, [this] { ++quits; });  // a second Init must not stack it twice
    OtherHandler game;
    backButtons.Register(game);
    ASSERT_EQ(backButtons.Stack().size(), 2u);
    EXPECT_EQ(backButtons.Stack().front(), &presenter);

    presenter.ToGameType(static_cast<int>(GameType::Feed));
    // The game type must stay Feed here, which shows that one press reaches one handler only.
    backKey.Click();  // the game on top takes it
    EXPECT_EQ(game.presses, 1);
    EXPECT_EQ(model.GameType.Value(), GameType::Feed);

    backButtons.UnRegister(game);
    backKey.Click();
    EXPECT_EQ(model.GameType.Value(), std::nullopt);
    EXPECT_EQ(backButtons.Stack().size(), 1u);
}

}  // namespace
}  // namespace td
