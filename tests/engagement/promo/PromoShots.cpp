// Not a test: renders the menu's Quillobard button and the offer popup offscreen over a stand-in
// menu, to look at. Usage: engagement_promo_shots [folder] (default /tmp/promo-shots); 960 × 600 PNGs.
#include <string>

#include "engagement/promo/views/QuillobardButton.h"
#include "engagement/promo/views/QuillobardArt.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engine/scene/Ui.h"
#include "tests/common/OffscreenShots.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};

constexpr testing::StandInMenuLayout MenuLayout{0.36f, 0.38f, {300, 240}};

}  // namespace
}  // namespace td

// Builds one scene and takes the pictures in turn, each from the state the one before it left, so
// the order of the steps matters.
int main(int argc, char** argv) {
    using namespace td;
    testing::OffscreenShots shots(argc, argv, "/tmp/promo-shots", ScreenSize);
    // Without a working screen nothing else is built, and the program ends with 1.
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
        MemoryPreferences preferences;
        QuillobardViewModel model({preferences, clock, "https://store.example.org/apps/quillobard",
                                   [] { return Observable<bool>::Return(true); },
                                   [](const std::string&) { return true; }});

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        testing::BuildStandInMenu(canvas, MenuLayout);
        // The button has a gate of its own that also passes at once, so Open leads straight to the
        // offer.
        QuillobardButton& button = BuildQuillobardButton(canvas, {model, [] { return Observable<bool>::Return(true); },
                                                                  tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        // The popup is given the localization, so the language can be switched while it is open.
        BuildQuillobardOfferPopup(popups, {model, views, backButtons, tweener, &localization});

        auto shoot = [&](const char* name) {
            // A whole second passes before each picture, so that motion begun by the previous step
            // has time to finish.
            clock.Advance(1.0);
            shots.Shoot(root, name);
        };
        // Set by hand, as no remote config runs here.
        model.FeatureEnabledInRemoteConfig = true;
        shoot("menu-button.png");
        // The popup opened here stays up for all the language pictures that follow, until it is
        // hidden for the icon.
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
        // The button is switched off, and the popup hidden without animation, so that neither is
        // in the picture with the large icon.
        button.GetNode().SetActive(false);
        Node& big = canvas.CreateChild("BigIcon");
        UiRect(big).sizeDelta = {560, 560};
        AddImage(big, QuillobardArt::AppIcon(), Color::White(), false);
        shoot("icon.png");
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
    }
    return shots.ExitCode();
}
