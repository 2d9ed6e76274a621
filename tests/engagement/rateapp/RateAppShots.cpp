// Renders the rate-app dialog offscreen over a stand-in menu, to look at.
// Usage: engagement_rateapp_shots [folder] (default /tmp/rateapp-shots); 960 × 600 PNGs.
#include <string>

#include "engagement/rateapp/views/RateAppPopup.h"
#include "tests/common/NoAnalytics.h"
#include "tests/common/OffscreenShots.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    // The folder from the command line, or the default here, is settled before anything is built;
    // without a usable renderer the run ends with exit code 1.
    testing::OffscreenShots shots(argc, argv, "/tmp/rateapp-shots", ScreenSize);
    if (!shots.Ready()) return 1;
    {
        Localization localization;
        localization.LoadDirectory(TD_LOCALIZATION_DIR);
        localization.SetDefaultLanguage("en");
        localization.SetCurrentLanguage("en");
        FrameScheduler clock;
        Tweener tweener(clock);
        ViewManager views(tweener);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons(backKey);
        testing::NoAnalytics analytics;
        EditorReviewService review;
        RateAppModel model(analytics, review);

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        testing::BuildStandInMenu(canvas);
        // Stands in for the parental gate and answers yes at once, so the button can be built
        // without a gate dialog.
        AskParentalGate passed = [] { return Observable<bool>::Return(true); };
        BuildRateAppButton(CreateStretchedChild(canvas, "Menu"), {model, passed, tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        RateAppPopup popup = BuildRateAppPopup(popups, {model, views, backButtons, clock, tweener, &localization});

        // Moves the clock on before drawing, so fades and tweens have run their course. The
        // default second is ample for a fade; a shorter settle catches one midway, as the 0.08 of
        // the rated shot does.
        auto shoot = [&](const std::string& name, double settle = 1.0) {
            clock.Advance(settle);
            shots.Shoot(root, name);
        };
        shoot("menu-rate-button.png");
        model.Show.Execute();
        shoot("rate-dialog.png");
        // Indices start at 0, so star 3 is the fourth and four stars light up.
        popup.starButtons[3]->Click();
        shoot("rate-dialog-4-stars.png");
        model.Cancel.Execute();
        // Lets the fade-out finish, so the next Show starts from a fully closed dialog.
        clock.Advance(1);
        model.Show.Execute();
        clock.Advance(1);
        model.StarWithIndexSelected(0);
        model.Rate.Execute();  // shows the thanks line while fading
        shoot("rate-dialog-rated.png", 0.08);
        clock.Advance(1);
        for (const char* language : {"de", "ru"}) {
            // The dialog was built once, in English. Switching the language before Show makes
            // these shots prove that the existing texts follow the change.
            localization.SetCurrentLanguage(language);
            model.Show.Execute();
            shoot(std::string("rate-dialog-") + language + ".png");
            model.Cancel.Execute();
            clock.Advance(1);
        }
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
    }
    return shots.ExitCode();
}
