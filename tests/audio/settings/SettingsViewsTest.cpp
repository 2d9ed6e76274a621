/*
 * Drives the gear button, the parental gate and the settings popup through taps, holds and back
 * presses, and checks what reaches the switches, the mixer, the analytics and the menu beneath.
 * Tests of the full path tap the gear, let the gate settle, answer it and then look for the popup.
 * Tests of the popup alone show it directly or just read its nodes. Animations and cool-downs run
 * on the rig's clock, so a test has to settle or advance it before checking anything that takes
 * time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audio/settings/views/SettingsButton.h"
#include "audio/settings/views/SettingsPopup.h"
#include "engine/localization/Localization.h"
#include "navigation/gate/views/ParentalGates.h"
#include "tests/navigation/gate/PopupTestRig.h"

namespace td::testing {
namespace {

using Lines = std::vector<std::string>;

float Level(const AudioMixer& mixer, const char* parameter) {
    // An unlikely level to start from, so a failed read cannot pass for a real one in the caller's
    // comparison.
    float decibels = 1234;
    EXPECT_TRUE(mixer.GetFloat(parameter, decibels)) << parameter;
    return decibels;
}

// The menu's corner: the gear button, the gate and the settings popup over one popup layer.
struct SettingsRig : PopupRig {
    // Sets the switches before the popup is built, so the toggles have to pick up their starting
    // state from them rather than from a later change.
    explicit SettingsRig(bool musicOn = true, bool sfxOn = true, bool speechOn = true) {
        settings.MusicOn = musicOn;
        settings.SfxOn = sfxOn;
        settings.SpeechOn = speechOn;
        gear = &BuildSettingsButton(canvasNode, {gate, analytics, views, tweener});
        gates = &BuildParentalGatesPopup(popups, {gate, views, backButtons, tweener});
        popup = BuildSettingsPopup(popups, {settings, views, backButtons, tweener});
    }

    // Rows are direct children of the panel and are found by node name, which is "Sounds" for sfx
    // and "Voice" for speech.
    Node& Row(const char* name) { return *popup.root->Find(std::string("Panel/") + name); }
    // Finds the first answer button whose being correct equals the argument. If the result is 7
    // and the labels read 3, 7 and 9, Answer(true) gives the 7 and Answer(false) the 3. Labels are
    // read at the time of the call, so the gate must already show its question. With no match the
    // test is marked failed and the first button is returned, so the caller still has a node.
    Node& Answer(bool right) {
        const auto& answers = gates->Answers();
        for (size_t i = 0; i < answers.size(); ++i)
            if ((ParentalGates::LabelNumber(*answers[i]) == gate.Result().Value()) == right)
                return answers[i]->GetNode();
        ADD_FAILURE() << "no such answer";
        return answers[0]->GetNode();
    }
    bool SettingsShown() const { return views.IsShown(SettingsPopup::Name); }
    bool GateShown() const { return views.IsShown(ParentalGates::PopupName); }

    // The order of these members matters: settings is built from preferences and mixer, and gate
    // from random, so each must be declared after what it uses. The rig's analytics come from the
    // base and exist earlier still.
    MemoryPreferences preferences;
    AudioMixer mixer;
    AudioSettings settings{preferences, mixer};
    Random random{5};
    ParentalGatesModel gate{analytics, random, GateOptions()};
    SettingsButton* gear = nullptr;
    ParentalGates* gates = nullptr;
    SettingsPopup popup;
};

TEST(SettingsPopupTest, TogglesStartFromTheSwitchesWithoutWritingBack) {
    struct Case {
        bool music, sfx, speech;
    };
    const Case cases[] = {{true, true, true}, {false, true, true}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("music {} sfx {} speech {}", c.music, c.sfx, c.speech));
        SettingsRig rig(c.music, c.sfx, c.speech);
        EXPECT_EQ(rig.popup.music->isOn.Value(), c.music);
        EXPECT_EQ(rig.popup.sfx->isOn.Value(), c.sfx);
        EXPECT_EQ(rig.popup.speech->isOn.Value(), c.speech);
        // The slash over the icon is the inverse of the switch: it is active exactly when the
        // sound is off.
        EXPECT_EQ(rig.Row("Music").Find("Icon/Slash")->ActiveSelf(), !c.music);
        EXPECT_EQ(rig.Row("Sounds").Find("Icon/Slash")->ActiveSelf(), !c.sfx);
        EXPECT_EQ(rig.Row("Voice").Find("Icon/Slash")->ActiveSelf(), !c.speech);
        // Neither setting the switches nor building the popup may store the music key, even in the
        // cases where music starts off.
        EXPECT_FALSE(rig.preferences.HasKey("settings.musicEnabled"));
    }
}

TEST(SettingsPopupTest, TappingARowFlipsItsSwitchAndTheMixerAtOnce) {
    struct Case {
        const char* row;
        // A pointer to member lets one loop body reach a different switch in each case, as in
        // rig.settings.*c.on.
        ObservableValue<bool> AudioSettings::*on;
        const char* parameter;
        float onLevel;
    };
    // Each group comes back to a level of its own, not to zero: turning music on again must give
    // -11 dB and speech 5 dB.
    const Case cases[] = {{"Music", &AudioSettings::MusicOn, "musicVolume", -11},
                          {"Sounds", &AudioSettings::SfxOn, "sfxVolume", -21},
                          {"Voice", &AudioSettings::SpeechOn, "speechVolume", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SettingsRig rig;
        rig.views.Show(SettingsPopup::Name, false);
        Node& row = rig.Row(c.row);
        rig.Tap(row);
        EXPECT_FALSE((rig.settings.*c.on).Value());
        EXPECT_FLOAT_EQ(Level(rig.mixer, c.parameter), SilenceDecibels);
        EXPECT_TRUE(row.Find("Icon/Slash")->ActiveSelf());
        EXPECT_TRUE(row.Find("Switch/Off")->ActiveSelf());
        rig.Tap(row);
        EXPECT_TRUE((rig.settings.*c.on).Value());
        EXPECT_FLOAT_EQ(Level(rig.mixer, c.parameter), c.onLevel);
        EXPECT_FALSE(row.Find("Icon/Slash")->ActiveSelf());
        // Holds only because the second tap restored the tapped switch; a row wired to a
        // neighbour's switch as well would show up here.
        EXPECT_TRUE(rig.settings.MusicOn.Value() && rig.settings.SfxOn.Value() && rig.settings.SpeechOn.Value())
            << "a tap reached another switch";
    }
}

TEST(SettingsPopupTest, ASwitchChangedElsewhereMovesItsToggle) {
    SettingsRig rig;
    rig.settings.MusicOn = false;  // a game wanting quiet, or the first load after the popup was built
    // The popup is never shown in this test, so its toggles must follow the switches even while it
    // is hidden.
    EXPECT_FALSE(rig.popup.music->isOn.Value());
    EXPECT_TRUE(rig.Row("Music").Find("Icon/Slash")->ActiveSelf());
    rig.settings.MusicOn = true;
    EXPECT_TRUE(rig.popup.music->isOn.Value());
}

TEST(SettingsPopupTest, CloseButtonAndBackKeyCloseItAndThenTheBackKeyGoesOn) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        SettingsRig rig;
        rig.views.Show(SettingsPopup::Name);
        rig.Settle();
        if (byBackKey) rig.PressBack();
        else rig.Tap(*rig.popup.root->Find("Panel/Close"));
        // Checked before Settle: the popup stops counting as shown as soon as it is told to close,
        // whereas its node is only required to be inactive once the animation has run.
        EXPECT_FALSE(rig.SettingsShown());
        // With the back key, the popup must use up the press that closes it. The press further
        // down then has to reach the menu, taking the count from 0 to 1; a popup still listening
        // after closing would swallow it.
        EXPECT_EQ(rig.menu.presses, 0);
        rig.Settle();
        EXPECT_FALSE(rig.popup.root->ActiveSelf());
        rig.PressBack();
        EXPECT_EQ(rig.menu.presses, 1);
    }
}

TEST(SettingsPopupTest, LabelsFollowTheLanguageAndFallBackToEnglish) {
    Localization localization;
    localization.AddLanguage("en", "English", "msgid \"ui_settings_music\"\nmsgstr \"Tunes\"\n");
    localization.AddLanguage("de", "Deutsch", "msgid \"ui_settings_music\"\nmsgstr \"Musik\"\n");
    PopupRig rig;
    MemoryPreferences preferences;
    AudioMixer mixer;
    AudioSettings settings(preferences, mixer);
    // The localization is passed without a language choice, which is enough for translated labels.
    SettingsPopup popup =
        BuildSettingsPopup(rig.popups, {settings, rig.views, rig.backButtons, rig.tweener, &localization});
    // Reads the text from the node on each call, so a call after a language switch sees what the
    // same, already built popup shows now.
    auto label = [&](const char* row) {
        return popup.root->Find(std::string("Panel/") + row + "/Label")->RequireComponent<Text>().text;
    };
    EXPECT_EQ(label("Music"), "Tunes");
    EXPECT_EQ(label("Sounds"), "Sounds");  // not translated yet
    localization.SetCurrentLanguage("de");
    EXPECT_EQ(label("Music"), "Musik");
    // Neither catalogue has an entry for the title, so its built-in English text stays even while
    // German is current.
    EXPECT_EQ(popup.root->Find("Panel/Title")->RequireComponent<Text>().text, "Settings");
}

TEST(SettingsButtonTest, OnlyARightAnswerAtTheGateOpensTheSettings) {
    enum class Way { Right, Wrong, CloseButton, BackKey };
    struct Case {
        const char* name;
        Way way;
        bool opens;
        // The whole event list is compared in order, so an additional or repeated event fails the
        // case too.
        Lines events;
    };
    const std::string shown = "Parent_gate_shown close_button_enabled=True";
    // Each way of not passing ends in settings_open_fail, but only a wrong answer also logs the
    // invalid code; closing the gate is not counted as an answer.
    const Case cases[] = {
        {"right answer", Way::Right, true, {shown, "Parent_gate_correct_code", "settings_open_ok"}},
        {"wrong answer", Way::Wrong, false, {shown, "Parent_gate_invalid_code", "settings_open_fail"}},
        {"close button", Way::CloseButton, false, {shown, "settings_open_fail"}},
        {"back key", Way::BackKey, false, {shown, "settings_open_fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.Tap(rig.gear->GetNode());
        rig.Settle();
        // Stops the test here if the gate did not open, since the steps below press its buttons.
        ASSERT_TRUE(rig.GateShown());
        EXPECT_TRUE(rig.gate.IsCloseButtonVisible().Value());
        EXPECT_FALSE(rig.SettingsShown());
        switch (c.way) {
            // The right answer has to be held until the gate accepts it, while a single tap on a
            // wrong one is enough to fail.
            case Way::Right: rig.HoldAnswer(rig.Answer(true)); break;
            case Way::Wrong: rig.Tap(rig.Answer(false)); break;
            case Way::CloseButton: rig.Tap(*rig.gates->GetNode().Find("Panel/Close")); break;
            case Way::BackKey: rig.PressBack(); break;
        }
        rig.Settle();
        EXPECT_EQ(rig.SettingsShown(), c.opens);
        EXPECT_FALSE(rig.GateShown());
        EXPECT_EQ(rig.analytics.events, c.events);
        // Matters most for the back key case: the gate must use that press itself and not let it
        // through to the menu.
        EXPECT_EQ(rig.menu.presses, 0);
    }
}

TEST(SettingsButtonTest, TheSettingsOpenOverTheGateAndTakeTheBackKeyFromIt) {
    SettingsRig rig;
    rig.Tap(rig.gear->GetNode());
    rig.Settle();
    rig.HoldAnswer(rig.Answer(true));
    Node& gateNode = rig.gates->GetNode();
    // Compared before settling, while the gate may still be closing: the settings must already
    // come after it among the siblings to appear on top.
    EXPECT_GT(rig.popup.root->SiblingIndex(), gateNode.SiblingIndex());
    rig.Settle();
    EXPECT_FALSE(gateNode.ActiveSelf());
    // The first back closes the settings, the next reaches the menu.
    rig.PressBack();
    EXPECT_FALSE(rig.SettingsShown());
    EXPECT_EQ(rig.menu.presses, 0);
    rig.PressBack();
    EXPECT_EQ(rig.menu.presses, 1);
}

TEST(SettingsButtonTest, AskingAgainAfterAFailureStillWorks) {
    SettingsRig rig;
    rig.Tap(rig.gear->GetNode());
    rig.Settle();
    rig.Tap(rig.Answer(false));
    rig.Settle();
    // A wrong answer locks the gear for the first cool-down, so a tap before this has passed would
    // not ask again.
    rig.clock.Advance(ParentalGatesModel::CoolDownSeconds[0]);
    rig.Tap(rig.gear->GetNode());
    rig.Settle();
    rig.HoldAnswer(rig.Answer(true));
    rig.Settle();
    EXPECT_TRUE(rig.SettingsShown());
    // Only the last event is compared, because the list still holds those of the failed first
    // attempt.
    EXPECT_EQ(rig.analytics.events.back(), "settings_open_ok");
}

// The language grid: every language by its own name; a tap chooses it and fills its button, and a
// change made elsewhere (the developer's L key) moves the fill too.
TEST(SettingsPopupTest, TheLanguageGridChoosesAndShowsTheCurrentLanguage) {
    // The plain popup rig is used because SettingsRig builds its popup without a localization or
    // language choice, and so without a grid.
    PopupRig rig;
    MemoryPreferences preferences;
    AudioMixer mixer;
    AudioSettings settings(preferences, mixer);
    Localization localization;
    localization.AddLanguage("en", "", "msgid \"ui_settings_title\"\nmsgstr \"Settings\"\n");
    localization.AddLanguage("tr", "", "msgid \"ui_settings_title\"\nmsgstr \"Ayarlar\"\n");
    localization.AddLanguage("zh", "", "msgid \"ui_settings_title\"\nmsgstr \"设置\"\n");
    LanguageChoice choice(preferences, localization);
    SettingsPopup popup =
        BuildSettingsPopup(rig.popups, {settings, rig.views, rig.backButtons, rig.tweener, &localization, &choice});
    rig.views.Show(SettingsPopup::Name, false);
    rig.Settle();

    // Describes each grid button as code, label and a mark when the label is white, the colour
    // used for the current language. Exactly one entry should carry the mark, as in "en English
    // (current)".
    auto looks = [&popup] {
        Lines seen;
        for (const auto& [code, button] : popup.languages) {
            const Text* label = button->GetNode().GetComponentInChildren<Text>();
            seen.push_back(code + " " + label->text + (label->color == Color::White() ? " (current)" : ""));
        }
        return seen;
    };
    EXPECT_EQ(looks(), (Lines{"en English (current)", "tr Türkçe", "zh 中文"}));
    rig.Tap(*popup.root->Find("Panel/Languages/zh"));
    EXPECT_EQ(looks(), (Lines{"en English", "tr Türkçe", "zh 中文 (current)"}));
    EXPECT_EQ(popup.root->Find("Panel/Title")->GetComponent<Text>()->text, "设置");
    EXPECT_EQ(preferences.GetString(LanguageChoice::Key), "zh");
    // Goes past the language choice and changes the localization directly, so the grid must be
    // following the current language and not just its own taps.
    localization.SetCurrentLanguage("tr");
    EXPECT_EQ(looks(), (Lines{"en English", "tr Türkçe (current)", "zh 中文"}));
    EXPECT_TRUE(rig.views.IsShown(SettingsPopup::Name)) << "choosing leaves the popup open";
}

}  // namespace
}  // namespace td::testing
