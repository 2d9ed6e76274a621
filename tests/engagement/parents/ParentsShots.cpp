// Renders the parents' corner and the thanks popup offscreen over a stand-in menu, to look at.
// Usage: engagement_parents_shots [folder] (default /tmp/parents-shots); 960 × 600 PNGs, and the
// corner in the scripts furthest from Latin (Chinese, Ukrainian, Turkish) on a 1024 × 768 tablet.
#include <string>

#include "engagement/parents/views/ParentsCorner.h"
#include "engagement/rateapp/views/RateAppPopup.h"
#include "tests/common/NoAnalytics.h"
#include "tests/common/OffscreenShots.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};
constexpr Vec2 TabletSize{1024, 768};

// The message that is longest in the current language: the one most likely to overflow.
int LongestMessage(const Localization& localization) {
    // Starting at 1 gives the first comparison a valid term. Only a strictly longer text replaces
    // the pick, so the lower number wins a tie.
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
    // Declared outside the block below, so it outlives the scene, the views and the services, all
    // of which are gone by the time the exit code is read.
    testing::OffscreenShots shots(argc, argv, "/tmp/parents-shots", ScreenSize);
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
        RateAppModel rateApp(analytics, review);
        MemoryPreferences preferences;
        // This gate answers yes within the subscription itself, so a click on the heart opens the
        // corner with no separate step for an answer.
        AskParentalGate passed = [] { return Observable<bool>::Return(true); };
        // The tip button is only drawn in these pictures and never clicked.
        TipPagePurchaseService tips("", passed, [](const std::string&) { return Observable<bool>::Return(false); });

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        testing::BuildStandInMenu(canvas);
        // The menu's corner buttons lie under the popups' layer, as in the app.
        Node& menu = CreateStretchedChild(canvas, "Menu");
        BuildRateAppButton(menu, {rateApp, passed, tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        ParentsCorner corner = BuildParentsCornerPopup(
            popups, {analytics, passed, [](const std::string&) {}, preferences, review, tips, views, backButtons,
                     tweener, &localization});
        Button& heart = BuildParentsCornerButton(menu, {*corner.presenter, tweener});

        auto shoot = [&](const std::string& name) {
            // Lets the fades and tweens started by the last click run on before drawing; without
            // it the picture would show a popup at the start of its fade.
            clock.Advance(1.0);
            shots.Shoot(root, name);
        };
        shoot("menu-corner-buttons.png");
        heart.Click();
        shoot("parents-corner.png");
        corner.thanks->Click();
        shoot("thanks-popup.png");
        corner.thanksClose->Click();
        corner.close->Click();
        // Gives the closing fades time to run before the next language opens the same corner
        // again.
        clock.Advance(1);
        for (const char* language : {"en", "de", "fr", "ru"}) {
            localization.SetCurrentLanguage(language);
            // Opening the corner shows the stored number and then moves it on, so the number has
            // to be set again before every opening. The language must be switched first, because
            // the longest message is looked up in the current one.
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
        corner.thanksClose->Click();
        corner.close->Click();
        clock.Advance(1);
        // Declared after the scene and therefore destroyed before it, which is why the nodes are
        // detached by hand at the end of this block.
        testing::OffscreenScreen tablet(TabletSize, "tablet");
        bool saved = true;
        auto shootTablet = [&](const std::string& name) {
            clock.Advance(1.0);
            // The rects still hold the layout for the 960 × 600 screen, so the scene is laid out
            // again at the tablet's size before it is drawn.
            LayoutCanvases(root, TabletSize);
            tablet.Draw(root);
            // Save stands to the left of && so that it runs for every picture. One failure keeps
            // the flag false to the end but does not skip the pictures after it.
            saved = tablet.Save((shots.Folder() / name).string()) && saved;
        };
        for (const char* language : {"zh", "uk", "tr"}) {
            localization.SetCurrentLanguage(language);
            preferences.SetInt(ForMomsMessages::CurrentKey, LongestMessage(localization));
            heart.Click();
            shootTablet(std::string("parents-corner-tablet-") + language + ".png");
            corner.thanks->Click();
            shootTablet(std::string("thanks-popup-tablet-") + language + ".png");
            corner.thanksClose->Click();
            corner.close->Click();
            clock.Advance(1);
        }
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
        // The tablet pictures do not go through the Shoot call of the other screen, so a failed
        // save among them is turned into an exit code here.
        if (!saved) return 1;
    }
    return shots.ExitCode();
}
