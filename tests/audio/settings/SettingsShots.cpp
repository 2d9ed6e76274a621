// Not a test: renders the parental gate and the settings popup offscreen over a stand-in menu, to
// look at. Usage: audio_settings_shots [folder] (default /tmp/settings-shots); 960 × 600 PNGs.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/settings/views/SettingsButton.h"
#include "audio/settings/views/SettingsPopup.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProceduralArt.h"
#include "navigation/gate/views/ParentalGates.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};

class NoAnalytics final : public IAnalyticsService {
public:
    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string&) override {}
    void TrackEvent(const std::string&, const AnalyticsParameters*) override {}
    void SetUserId(const std::string&) override {}
};

// The menu's colours and a grid of cards, so the dim layer has something to dim.
void BuildStandInMenu(Node& canvas) {
    AddImage(CreateStretchedChild(canvas, "Background"),
             VerticalGradientSprite({0.7f, 0.87f, 1.0f, 1}, {1.0f, 0.91f, 0.8f, 1}, "shots_gradient"), Color::White(),
             false);
    const Color colors[] = {{0.89f, 0.86f, 1.0f, 1}, {0.84f, 0.96f, 0.88f, 1}, {1.0f, 0.9f, 0.8f, 1},
                            {0.84f, 0.93f, 1.0f, 1}, {1.0f, 0.96f, 0.8f, 1}, {0.78f, 0.92f, 0.98f, 1}};
    for (int i = 0; i < 6; ++i) {
        Node& card = canvas.CreateChild("Card");
        auto& rt = UiRect(card);
        const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        rt.anchorMin = rt.anchorMax = {0.22f + 0.28f * column, 0.33f + 0.4f * row};
        rt.sizeDelta = {300, 250};
        AddImage(card, RoundedCardSprite(), colors[i], false);
    }
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/settings-shots";
    std::filesystem::create_directories(folder);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Log::Error("Shots: no video: {}", SDL_GetError());
        return 1;
    }
    const int width = static_cast<int>(ScreenSize.x), height = static_cast<int>(ScreenSize.y);
    SDL_Window* window = SDL_CreateWindow("shots", 0, 0, width, height, 0);
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    int failures = 0;
    {
        auto renderer = std::make_unique<Renderer>(sdl, TD_FONTS_DIR);
        FrameScheduler clock;
        Tweener tweener(clock);
        ViewManager views(tweener);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons(backKey);
        NoAnalytics analytics;
        Random random(4);
        ParentalGatesModel gate(analytics, random);
        MemoryPreferences preferences;
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        settings.Initialize();

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        BuildStandInMenu(canvas);
        SettingsButton& gear = BuildSettingsButton(canvas, {gate, analytics, views, tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        ParentalGates& gates = BuildParentalGatesPopup(popups, {gate, views, backButtons, tweener});
        BuildSettingsPopup(popups, {settings, views, backButtons, tweener});

        auto shoot = [&](const char* name) {
            clock.Advance(1.0);
            LayoutCanvases(root, ScreenSize);
            renderer->Draw(root, ScreenSize);
            const std::string path = (folder / name).string();
            if (renderer->SaveScreenshot(path, ScreenSize)) Log::Info("Shots: {}", path);
            else ++failures;
        };
        shoot("menu-gear.png");
        gear.Open();
        shoot("gate.png");
        for (Button* answer : gates.Answers())
            if (ParentalGates::LabelNumber(*answer) == gate.Result().Value()) answer->Click();
        settings.SfxOn = false;  // one row off, so both looks are in the picture
        shoot("settings.png");
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
