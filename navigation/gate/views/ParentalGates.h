#pragma once
// The parental gate's popup: the sum in big digits ("13 + 4 = ?"), a line asking to hold the right
// answer, four big numbered answers and a close button, over a dimmed screen. It follows
// ParentalGatesModel and forwards the presses: a finger down starts a hold (a ring of dots fills
// round the held answer), lifting it ends the hold. While shown it is the top back-button handler
// (back closes it only when the close button shows).
//
// Node names, for tests and the autoplayer:
//   <parent>/ParentalGates/Panel/Task
//   <parent>/ParentalGates/Panel/Hint
//   <parent>/ParentalGates/Panel/Answers/Answer.<0..3>   (each with a Label text and a Ring inside)
//   <parent>/ParentalGates/Panel/Close
#include <array>
#include <optional>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/scene/Input.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"
#include "navigation/gate/ParentalGatesModel.h"

namespace td {

class ParentalGates final : public Component, public IBackButtonHandler {
public:
    static constexpr const char* PopupName = "ParentalGates";
    static constexpr const char* PopupCategory = "Popup";
    static constexpr const char* TitleTerm = "ui_gate_title";
    static constexpr const char* TitleEnglish = "For grown-ups";
    static constexpr const char* HintTerm = "ui_gate_hold_hint";
    static constexpr const char* HintEnglish = "Press and hold the right answer";
    static constexpr int RingDots = 24;

    using AnswerButtons = std::array<Button*, ParentalGatesModel::AnswerCount>;

    ~ParentalGates() override;

    // The popup is registered with views under popupName. Each answer button holds a Text label
    // and may hold a "Ring" node of dots. input, when given, tells a second finger on the answers.
    void Bind(ParentalGatesModel& model, IBackButtonService& backButtons, ViewManager& views, std::string popupName,
              Text& task, const AnswerButtons& answers, Button& close, const InputRouter* input = nullptr);

    void OnBackButtonPressed() override;

    Text& Task() const { return *_task; }
    const AnswerButtons& Answers() const { return _answers; }
    Button& CloseButton() const { return *_close; }
    // The number an answer button shows; nullopt when its label is not a number.
    static std::optional<int> LabelNumber(const Button& answer);

private:
    void SetShown(bool shown);
    void ShowHold(std::optional<int> held, float progress);
    int FingersOnAnswers() const;

    ParentalGatesModel* _model = nullptr;
    IBackButtonService* _backButtons = nullptr;
    ViewManager* _views = nullptr;
    std::string _popupName;
    Text* _task = nullptr;
    AnswerButtons _answers{};
    Button* _close = nullptr;
    const InputRouter* _input = nullptr;
    bool _registered = false;
    Subscriptions _subscriptions;
};

struct ParentalGatesDeps {
    ParentalGatesModel& model;
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: English
    const InputRouter* input = nullptr;           // none: a second finger goes unnoticed
};

// Builds the popup as the last child of parent (a stretched UI node under a Canvas, shared with the
// other popups) and registers it with the view manager as ParentalGates::PopupName, hidden.
ParentalGates& BuildParentalGatesPopup(Node& parent, const ParentalGatesDeps& deps);

}  // namespace td
