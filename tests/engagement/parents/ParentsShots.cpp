// Renders the parents' corner and the thanks popup offscreen over a stand-in menu, to look at.
// Usage: engagement_parents_shots [folder] (default /tmp/parents-shots); 960 × 600 PNGs.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engagement/parents/views/ParentsCorner.h"
#include "engagement/rateapp/views/RateAppPopup.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ProceduralArt.h"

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
        rt.sizeDelta = {300, 250};
        AddImage(card, RoundedCardSprite(), colors[i], false);
    }
}

// The message that is longest in the current language: the one most likely to overflow.
int LongestMessage(const Localization& localization) {
    int longest = 1;
    for (int n = 1; n <= ForMomsMessages::Count; ++n)
        if (localization.Translate(ForMomsMessages::Term(n)).size() >
            localization.Translate(ForMomsMessages::Term(longest)).size())
            longest = n;
    return longest;
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/parents-shots";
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
        NoAnalytics analytics;
        EditorReviewService review;
        RateAppModel rateApp(analytics, review);
        MemoryPreferences preferences;
        AskParentalGate passed = [] { return Observable<bool>::Return(true); };
        TipPagePurchaseService tips("", passed, [](const std::string&) { return false; });

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        BuildStandInMenu(canvas);
        // The menu's corner buttons lie under the popups' layer, as in the app.
        Node& menu = CreateStretchedChild(canvas, "Menu");
        BuildRateAppButton(menu, {rateApp, passed, tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        ParentsCorner corner = BuildParentsCornerPopup(
            popups, {analytics, passed, [](const std::string&) {}, preferences, review, tips, views, backButtons,
                     tweener, &localization});
        Button& heart = BuildParentsCornerButton(menu, {*corner.presenter, tweener});

        auto shoot = [&](const std::string& name) {
            clock.Advance(1.0);
            LayoutCanvases(root, ScreenSize);
            renderer->Draw(root, ScreenSize);
            const std::string path = (folder / name).string();
            if (renderer->SaveScreenshot(path, ScreenSize)) Log::Info("Shots: {}", path);
            else ++failures;
        };
        shoot("menu-corner-buttons.png");
        heart.Click();
        shoot("parents-corner.png");
        corner.thanks->Click();
        shoot("thanks-popup.png");
        corner.thanksClose->Click();
        corner.close->Click();
        clock.Advance(1);
        for (const char* language : {"en", "de", "fr", "ru"}) {
            localization.SetCurrentLanguage(language);
            preferences.SetInt(ForMomsMessages::CurrentKey, LongestMessage(localization));
            heart.Click();
            shoot(std::string("parents-corner-longest-") + language + ".png");
            corner.close->Click();
            clock.Advance(1);
        }
        localization.SetCurrentLanguage("ru");
        corner.presenter->Open();
        corner.thanks->Click();
        shoot("thanks-popup-ru.png");
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
