// The whole app, headless: with the child lock on, a close request (SDL's quit event, as the
// window's close button sends it) shows the gate and the app keeps running; a wrong answer keeps
// playing, the right one quits.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/GameApp.h"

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

int WrongAnswer(const ParentalGatesModel& gate) {
    for (int answer : *gate.Answers().Value())
        if (answer != gate.Result().Value()) return answer;
    return gate.Result().Value() + 1;
}

TEST(ChildLockAppTest, ACloseRequestAsksTheGateAndOnlyTheRightAnswerQuits) {
    AppOptions options;
    options.headless = true;
    options.width = 1024;
    options.height = 768;
    options.childLock = true;
    EngineHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(std::string(TD_SOURCE_ASSETS_DIR) + "/fonts", error)) << error;
    GameApp app(host, TD_SOURCE_ASSETS_DIR);
    app.BuildScene();
    Frames(host, 30);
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

TEST(ChildLockAppTest, WithoutTheLockACloseRequestQuits) {
    AppOptions options;
    options.headless = true;
    EngineHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(std::string(TD_SOURCE_ASSETS_DIR) + "/fonts", error)) << error;
    GameApp app(host, TD_SOURCE_ASSETS_DIR);
    app.BuildScene();
    Frames(host, 10);
    PushClose();
    Frames(host, 5);
    EXPECT_TRUE(host.IsQuitting());
    EXPECT_FALSE(app.Gate().IsShown().Value());
}

}  // namespace
}  // namespace td
