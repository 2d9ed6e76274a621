#pragma once
// The settings popup: three big toggles (music, sounds, voice), each a whole row a parent can hit,
// showing on or off by colour, a sliding knob, a tick or a cross, and a slash over a silent icon.
// Given a language choice, a grid beside them offers every language, each by its own name, the
// current one filled in. Closed by its Close button or the back key.
//
// Node names, for tests and the autoplayer:
//   <parent>/SettingsPopup/Panel/<Music|Sounds|Voice>      (a Toggle each)
//   <parent>/SettingsPopup/Panel/Languages/<code>          (a Button each: "de", "zh")
//   <parent>/SettingsPopup/Panel/Close
#include <string>
#include <utility>
#include <vector>

#include "audio/settings/AudioSettings.h"
#include "audio/settings/LanguageChoice.h"
#include "audio/settings/views/AudioSettingsPresenter.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"

namespace td {

// How a sound toggle row looks, following its Toggle.
class SoundToggleLook final : public Component {
public:
    static constexpr float SlideSeconds = 0.15f;

    struct Parts {
        Image* disc = nullptr;  // the icon's coloured disc; grey when off
        Node* slash = nullptr;  // over the icon when off
        Text* label = nullptr;
        Image* track = nullptr;  // the switch: green when on
        Node* knob = nullptr;    // right when on, left when off
        Node* onMark = nullptr;
        Node* offMark = nullptr;
        float knobTravel = 0;  // from the track's centre to either end place
    };
    void Bind(Toggle& toggle, Tweener& tweener, Color accent, const Parts& parts);

private:
    void Apply(bool on, bool animate);

    Tweener* _tweener = nullptr;
    Color _accent;
    Parts _parts;
    Tween _slide;
    Subscription _on;
};

// One language button: a click chooses its language; filled with the accent while it is current.
class LanguageButton final : public Component {
public:
    void Bind(LanguageChoice& choice, std::string code, Button& button, Image& face, Text& label);

private:
    Subscription _current, _click;
};

struct SettingsPopupDeps {
    AudioSettings& settings;  // outlives the popup
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: English
    LanguageChoice* languages = nullptr;         // none: no language grid; outlives the popup
    int extraRows = 0;  // rows below the sound rows that others build into `panel`
};

struct SettingsPopup {
    static constexpr const char* Name = "SettingsPopup";
    static constexpr const char* Category = "Popup";

    Node* root = nullptr;
    Node* panel = nullptr;
    float extraRowsTop = 0;  // the top of the first extra row, below the panel's top
    float rowHeight = 0;     // of every row, and the pitch from one row's top to the next
    float rowPitch = 0;
    float rowsX = 0;      // the centre of the rows' column
    float rowWidth = 0;
    AudioSettingsPresenter* presenter = nullptr;
    Toggle* music = nullptr;
    Toggle* sfx = nullptr;
    Toggle* speech = nullptr;
    std::vector<std::pair<std::string, Button*>> languages;  // code and button, in the grid's order
    Button* close = nullptr;
};

// Builds the popup as the last child of parent (a stretched UI node under a Canvas, shared with the
// gate) and registers it with the view manager as SettingsPopup::Name, hidden.
SettingsPopup BuildSettingsPopup(Node& parent, const SettingsPopupDeps& deps);

}  // namespace td
