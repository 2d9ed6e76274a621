// Not a test: renders the parental gate and the settings popup offscreen over a stand-in menu, to
// look at. Usage: audio_settings_shots [folder] (default /tmp/settings-shots); 960 × 600 PNGs, and
// the popup with its language grid on a 1024 × 768 tablet and a 2340 × 1080 phone.
#include <fmt/format.h>

#include <string>

#include "audio/settings/views/SettingsButton.h"
#include "audio/settings/views/SettingsPopup.h"
#include "navigation/gate/views/ParentalGates.h"
#include "tests/common/NoAnalytics.h"
#include "tests/common/OffscreenShots.h"

namespace td {
namespace {

constexpr Vec2 ScreenSize{960, 600};

constexpr testing::StandInMenuLayout MenuLayout{0.33f, 0.4f, {300, 250}};

// Declared ahead because main calls it; the definition further down sits in the same unnamed
// namespace, so both name one function.
void WideSettingsShots(testing::OffscreenShots& shots, AudioSettings& settings, IBackButtonService& backButtons,
                       Tweener& tweener, FrameScheduler& clock);

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    using namespace td;
    testing::OffscreenShots shots(argc, argv, "/tmp/settings-shots", ScreenSize);
    if (!shots.Ready()) return 1;
    {
        // Declared before everything that is given a reference to it, so it is destroyed last.
        FrameScheduler clock;
        Tweener tweener(clock);
        ViewManager views(tweener);
        BackButtonEditorProvider backKey;
        BackButtonService backButtons(backKey);
        testing::NoAnalytics analytics;
        Random random(4);
        // The fixed seed gives the same question and answers on each run. The gate takes its time
        // from the frame clock, microseconds divided down to milliseconds, so holds and cool-downs
        // pass only when the clock is advanced here.
        ParentalGatesModel gate(analytics, random, {&clock, nullptr, [&clock] { return clock.NowMicros() / 1000; }});
        MemoryPreferences preferences;
        AudioMixer mixer;
        AudioSettings settings(preferences, mixer);
        settings.Initialize();

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        testing::BuildStandInMenu(canvas, MenuLayout);
        SettingsButton& gear = BuildSettingsButton(canvas, {gate, analytics, views, tweener});
        Node& popups = CreateStretchedChild(canvas, "Popups");
        BuildParentalGatesPopup(popups, {gate, views, backButtons, tweener});
        BuildSettingsPopup(popups, {settings, views, backButtons, tweener});

        auto shoot = [&](const char* name) {
            // Gives running animations a simulated second to play out before the picture is drawn.
            clock.Advance(1.0);
            shots.Shoot(root, name);
        };
        shoot("menu-gear.png");
        gear.Open();
        // Starts holding the right answer. The picture below is drawn without the shoot helper,
        // whose extra second would carry the hold past its halfway point.
        gate.PressAnswer(gate.Result().Value());
        clock.Advance(ParentalGatesModel::HoldSeconds / 2);  // the ring half full
        shots.Shoot(root, "gate.png");
        // Letting go before the hold is complete leaves the gate unanswered, so the wrong answers
        // that follow can still fail it.
        gate.ReleaseAnswer();
        for (int answer : *gate.Answers().Value())
            if (answer != gate.Result().Value()) gate.PressAnswer(answer);
        shoot("menu-gear-locked.png");
        // Waits out the first cool-down; until then the gear stays locked and Open would not bring
        // up the gate.
        clock.Advance(ParentalGatesModel::CoolDownSeconds[0]);
        gear.Open();
        clock.Advance(1.0);
        gate.PressedDigit(gate.Result().Value());
        // Set before the shot, so its second of simulated time also covers the switch's movement.
        settings.SfxOn = false;  // one row off, so both looks are in the picture
        shoot("settings.png");
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();  // before the renderer
        WideSettingsShots(shots, settings, backButtons, tweener, clock);
    }
    return shots.ExitCode();
}

namespace td {
namespace {

// The popup with its language grid, in a few languages, on a tablet and a phone.
void WideSettingsShots(testing::OffscreenShots& shots, AudioSettings& settings, IBackButtonService& backButtons,
                       Tweener& tweener, FrameScheduler& clock) {
    {
        // A separate view manager keeps this popup apart from the one main built and showed under
        // the same name.
        ViewManager views(tweener);
        Localization localization;
        localization.LoadDirectory(TD_LOCALIZATION_DIR);
        localization.SetDefaultLanguage("en");
        localization.SetCurrentLanguage("en");
        // Choose writes the language to the preferences at once, so an in-memory store keeps these
        // picks out of any real settings.
        MemoryPreferences preferences;
        LanguageChoice languages(preferences, localization);

        Node root("Scene");
        Node& canvas = root.CreateChild("Canvas");
        canvas.AddComponent<Canvas>();
        UiRect(canvas);
        testing::BuildStandInMenu(canvas, MenuLayout);
        Node& popups = CreateStretchedChild(canvas, "Popups");
        // Handing over the localization and the language choice is what adds the language grid;
        // main leaves both out, so its popup has none.
        BuildSettingsPopup(popups, {settings, views, backButtons, tweener, &localization, &languages});
        views.Show(SettingsPopup::Name, false);
        // The settings are shared with main, which left SfxOn false, so two rows are off in these
        // pictures.
        settings.MusicOn = false;
        struct Screen {
            const char* name;
            Vec2 size;
        };
        // Two screens times five languages give ten pictures, with names such as
        // settings-tablet-en.png. The popup is built once and only laid out again.
        for (const Screen screen : {Screen{"tablet", {1024, 768}}, Screen{"phone", {2340, 1080}}}) {
            testing::OffscreenScreen offscreen(screen.size, screen.name);
            for (const char* language : {"en", "zh", "uk", "tr", "pt"}) {
                languages.Choose(language);
                clock.Advance(1.0);
                // Each language changes the label texts and each screen the size, so the layout
                // has to be redone before drawing or the picture would show the previous one's
                // positions.
                LayoutCanvases(root, screen.size);
                offscreen.Draw(root);
                offscreen.Save((shots.Folder() / fmt::format("settings-{}-{}.png", screen.name, language)).string());
            }
        }
        while (root.ChildCount() > 0) root.Child(0).DetachFromParent();
    }
}

}  // namespace
}  // namespace td
