// The whole game, headless: a grown-up picks another language in the settings popup and the texts
// on screen and the very next utterance follow at once, with no restart.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApp.h"
#include "audio/speech/SpeechHelper.h"
#include "engine/scene/Ui.h"

namespace td {
namespace {

// Null when no entry has this code, so the caller asserts on the result before it uses the node.
Node* Button(const SettingsPopup& popup, const std::string& code) {
    for (const auto& [language, button] : popup.languages)
        if (language == code) return &button->GetNode();
    return nullptr;
}

// A missing node or a node without a Text gives a placeholder naming the path, so a wrong path
// fails the comparison with a readable message instead of a null dereference.
std::string TextAt(const SettingsPopup& popup, const std::string& path) {
    Node* node = popup.root->Find(path);
    auto* text = node ? node->GetComponent<Text>() : nullptr;
    return text ? text->text : "(no text at " + path + ")";
}

TEST(LanguageSwitchTest, ATapInTheSettingsSwitchesTheTextsAndTheNextUtterance) {
    AppOptions options;
    options.headless = true;
    options.width = 1024;
    options.height = 768;
    // Starting in a fixed language makes the later "nl" a real change and gives the title check a
    // known "Settings".
    options.lang = "en";
    EngineHost host(options);
    std::string error;
    ASSERT_TRUE(host.Start(std::string(TD_ASSETS_DIR) + "/fonts", error)) << error;
    // Built on the host and declared after it, so it is destroyed first.
    GameApp app(host, TD_ASSETS_DIR);
    app.BuildScene();
    app.OnScreenSize(host.ScreenSize());
    app.Views().Show(SettingsPopup::Name, false);
    for (int i = 0; i < 30; ++i) host.Frame();

    const SettingsPopup& popup = app.SettingsView();
    ASSERT_EQ(popup.languages.size(), 12u);
    EXPECT_EQ(TextAt(popup, "Panel/Title"), "Settings");
    Node* dutch = Button(popup, "nl");
    ASSERT_NE(dutch, nullptr);
    EXPECT_EQ(dutch->GetComponentInChildren<Text>()->text, "Nederlands");

    // A finger on the button, through the same event queue as a real one.
    const Vec2 at = ScreenRectOf(dutch->RequireComponent<RectTransform>(), *CanvasOf(*dutch)).Center();
    // Down and up each get their own frame, so the press is handled before the release arrives.
    host.InjectTouch(EngineHost::TouchKind::Down, at);
    host.Frame();
    host.InjectTouch(EngineHost::TouchKind::Up, at);
    host.Frame();

    EXPECT_EQ(app.Scope().localization.CurrentLanguage().Value(), "nl");
    EXPECT_EQ(TextAt(popup, "Panel/Title"), "Instellingen");
    EXPECT_EQ(TextAt(popup, "Panel/Music/Label"), "Muziek");
    EXPECT_EQ(TextAt(popup, "Panel/LanguageLabel"), "Taal");
    EXPECT_EQ(TextAt(popup, "Panel/Close/Face/Pill/Label"), "Sluiten");
    EXPECT_EQ(app.Preferences().GetString(LanguageChoice::Key), "nl");

    // Plain auto takes a copy, so these counts stay as they were before Speak.
    const auto before = app.Voice().Spoken();
    app.Scope().speech->Speak(SpeechHelper::ElementIdToSpeechText(app.Scope().localization, "farm_4"));
    const auto& after = app.Voice().Spoken();
    EXPECT_EQ(after.live, before.live);
    // The language may have no entry yet, which counts as 0: the expected value is then 0 + 1 = 1,
    // and with 3 earlier clips it is 4.
    EXPECT_EQ(after.clips.at("nl"), (before.clips.count("nl") ? before.clips.at("nl") : 0) + 1)
        << "'de koe' from the Dutch clips";
}

}  // namespace
}  // namespace td
