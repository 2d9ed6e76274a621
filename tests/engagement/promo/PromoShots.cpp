// Not a test: renders the menu's Quillobard button and the offer popup offscreen over a stand-in
// menu, to look at. Usage: engagement_promo_shots [folder] (default /tmp/promo-shots); 960 × 600 PNGs.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engagement/promo/views/QuillobardButton.h"
#include "engagement/promo/views/QuillobardArt.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProceduralArt.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};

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
        rt.anchorMin = rt.anchorMax = {0.22f + 0.28f * column, 0.36f + 0.38f * row};
        rt.sizeDelta = {300, 240};
        AddImage(card, RoundedCardSprite(), colors[i], false);
    }
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/promo-shots";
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
        Localization localization;
        localization.LoadDirectory(TD_LOCALIZATION_DIR);
        localization.SetDefaultLanguage("en");
        localization.SetCurrentLanguage("en");
        FrameScheduler clock;
        Tweener tweener(clock);
        ViewManager views(tweener);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons(backKey);
        MemoryPreferences preferences;
        QuillobardViewModel model({preferences, clock, "https://store.example.org/apps/quillobard",
                                   [] { return Observable<bool>::Return(true); },
                                   [](const std::string&) { return true; }});

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        BuildStandInMenu(canvas);
        QuillobardButton& button = BuildQuillobardButton(canvas, {model, [] { return Observable<bool>::Return(true); },
                                                                  tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        BuildQuillobardOfferPopup(popups, {model, views, backButtons, tweener, &localization});

        auto shoot = [&](const char* name) {
            clock.Advance(1.0);
            LayoutCanvases(root, ScreenSize);
            renderer->Draw(root, ScreenSize);
            const std::string path = (folder / name).string();
            if (renderer->SaveScreenshot(path, ScreenSize)) Log::Info("Shots: {}", path);
            else ++failures;
        };
        model.FeatureEnabledInRemoteConfig = true;
        shoot("menu-button.png");
        button.Open();
        shoot("offer.png");
        localization.SetCurrentLanguage("de");
        shoot("offer-de.png");
        localization.SetCurrentLanguage("ru");
        shoot("offer-ru.png");
        localization.SetCurrentLanguage("it");  // the longest title
        shoot("offer-it.png");
        // The icon alone, large, to see its drawing.
        views.Hide(QuillobardOffer::ViewName, false);
        button.GetNode().SetActive(false);
        Node& big = canvas.CreateChild("BigIcon");
        UiRect(big).sizeDelta = {560, 560};
        AddImage(big, QuillobardArt::AppIcon(), Color::White(), false);
        shoot("icon.png");
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
