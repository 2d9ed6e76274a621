/*
 * Shows the parental gate as a popup and passes touches to its model. Data flows from the model
 * through subscriptions: the question, the answer labels, the close button, visibility and hold
 * progress. Touches flow back as the number read from the pressed label, so the label text decides
 * what is answered. The model alone judges; while a hold runs, each progress change also prompts a
 * count of fingers on the answers. The builder lays out the panel, registers the popup with the
 * view manager and only then binds, since binding can already show or hide it by name.
 */
#include "navigation/gate/views/ParentalGates.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/PopupKit.h"

namespace td {

ParentalGates::~ParentalGates() {
    // The service was given a reference to this object, so it has to be withdrawn before the
    // object goes. An unbound gate has no service, and _registered is false then.
    if (_registered) _backButtons->UnRegister(*this);
}

std::optional<int> ParentalGates::LabelNumber(const Button& answer) {
    const Text* label = answer.GetNode().GetComponentInChildren<Text>();
    if (!label) return std::nullopt;
    int value = 0;
    const std::string& text = label->text;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The label must be a number from its first to its last character: 12 is read as 12, while a
    // trailing space or an empty label gives none.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void ParentalGates::Bind(ParentalGatesModel& model, IBackButtonService& backButtons, ViewManager& views,
                         std::string popupName, Text& task, const AnswerButtons& answers, Button& close,
                         const InputRouter* input) {
    for (Button* answer : answers)
        TD_ASSERT(answer && answer->GetNode().GetComponentInChildren<Text>(),
                  "give the gate four answer buttons, each with a Text label inside");
    // Ends the earlier subscriptions before the pointers their handlers use are replaced.
    _subscriptions.Clear();
    _model = &model;
    _backButtons = &backButtons;
    _views = &views;
    _popupName = std::move(popupName);
    _task = &task;
    _answers = answers;
    _close = &close;
    _input = input;

    // The task first, so the popup never shows the previous one.
    _subscriptions += model.Question().Subscribe([this](const std::string& question) { _task->text = question; });
    _subscriptions += model.Answers().Subscribe([this](const std::optional<std::vector<int>>& answers) {
        // Before the first Show there are no answers, and the labels keep their text.
        if (!answers) return;
        for (size_t i = 0; i < _answers.size() && i < answers->size(); ++i)
            _answers[i]->GetNode().GetComponentInChildren<Text>()->text = std::to_string((*answers)[i]);
    });
    _subscriptions +=
        model.IsCloseButtonVisible().Subscribe([this](bool visible) { _close->GetNode().SetActive(visible); });
    // Subscribed after the texts and the close button, so they are wired by the time the popup can
    // show.
    _subscriptions += model.IsShown().Subscribe([this](bool shown) { SetShown(shown); });
    for (Button* answer : _answers) {
        // Chained onto the button's own press tracking, which its look relies on.
        auto down = answer->onPointerDown, up = answer->onPointerUp;
        answer->onPointerDown = [this, answer, down](const PointerEventData& event) {
            if (down) down(event);
            if (auto number = LabelNumber(*answer)) _model->PressAnswer(*number);
            else Log::Warning("ParentalGates: the answer '{}' is not a number", answer->GetNode().GetPath());
        };
        answer->onPointerUp = [this, up](const PointerEventData& event) {
            if (up) up(event);
            // Lifting a finger from any answer ends the hold, whichever button it was on.
            _model->ReleaseAnswer();
        };
    }
    // The hold's progress changes every frame while a finger is down: the moment to look for a second.
    _subscriptions += model.HoldProgress().Subscribe([this](float progress) {
        ShowHold(_model->HeldAnswer().Value(), progress);
        // ExtraFinger resets the progress and so can re-enter this handler; the held answer is
        // cleared by then, which stops a second round.
        if (_model->HeldAnswer().Value() && FingersOnAnswers() > 1) _model->ExtraFinger();
    });
    _subscriptions += close.onClick.Subscribe([this] { _model->Close(); });
}

int ParentalGates::FingersOnAnswers() const {
    // Without a router no fingers are counted, and only the model's own check on a second press
    // remains.
    if (!_input) return 0;
    int fingers = 0;
    for (const Touch& touch : _input->Touches()) {
        // Lifted or cancelled touches can still be listed, and counting one would turn a quick
        // change of finger into a wrong answer.
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
        PointerHandler* hit = _input->HitTest(touch.position);
        for (Button* answer : _answers) fingers += hit == answer ? 1 : 0;
    }
    return fingers;
}

void ParentalGates::ShowHold(std::optional<int> held, float progress) {
    // The small addition keeps rounding from losing a dot, as when three dots' worth comes out as
    // 2.9999.
    const int lit = static_cast<int>(std::floor(progress * RingDots + 0.001f));
    for (Button* answer : _answers) {
        Node* ring = answer->GetNode().Find("Ring");
        if (!ring) continue;
        // The offered answers differ from one another, so at most one ring is on; with nothing
        // held, each ring is switched off.
        const bool holding = held && LabelNumber(*answer) == held;
        ring->SetActive(holding);
        if (!holding) continue;
        for (int i = 0; i < RingDots && i < static_cast<int>(ring->ChildCount()); ++i)
            if (auto* dot = ring->Children()[static_cast<size_t>(i)]->GetComponent<Image>())
                dot->color.a = i < lit ? 1.0f : 0.25f;
    }
}

void ParentalGates::SetShown(bool shown) {
    if (shown) {
        Log::Info("Showing gates");
        _views->Show(_popupName, true);
        _views->MoveToFront(_popupName);
        // Show may be called on an open gate, so the registration is remembered and made only
        // once.
        if (!_registered) _backButtons->Register(*this);
        _registered = true;
        return;
    }
    if (_registered) _backButtons->UnRegister(*this);
    _registered = false;
    _views->Hide(_popupName, true);
}

void ParentalGates::OnBackButtonPressed() {
    // Swallowed when the gate has no way out: a child must not get past it by the back key.
    if (_model->IsCloseButtonVisible().Value()) _model->Close();
}

namespace {

constexpr Vec2 PanelSize{780, 560};
constexpr float AnswerSize = 140, AnswerGap = 36;

// One colour per answer place, so four buttons never look like one long bar.
constexpr Color AnswerColors[ParentalGatesModel::AnswerCount] = {
    {0.95f, 0.45f, 0.47f, 1}, {0.98f, 0.6f, 0.18f, 1}, {0.3f, 0.7f, 0.42f, 1}, {0.32f, 0.55f, 0.93f, 1}};

Button& BuildAnswer(Node& row, size_t index, Tweener& tweener) {
    Node& node = row.CreateChild(fmt::format("Answer.{}", index));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {0, 0.5f};
    rt.pivot = {0, 0.5f};
    rt.sizeDelta = {AnswerSize, AnswerSize};
    rt.anchoredPosition = {static_cast<float>(index) * (AnswerSize + AnswerGap), 0};
    auto& button = node.AddComponent<Button>();
    auto card = PopupArt::RoundedRect(static_cast<int>(AnswerSize), static_cast<int>(AnswerSize), 32);
    Node& face = CreateStretchedChild(node, "Face");
    AddImage(face, card, PopupArt::Shade, true);
    Node& top = CreateStretchedChild(face, "Card");
    UiRect(top).sizeDelta = {0, -8};
    UiRect(top).anchoredPosition = {0, -4};  // the shade peeks out below: it reads as a key to press
    AddImage(top, card, AnswerColors[index], false);
    Node& label = CreateStretchedChild(top, "Label");
    auto& text = label.AddComponent<Text>();
    text.fontSize = 84;
    text.color = Color::White();
    text.outline = 2;
    text.outlineColor = AnswerColors[index];
    // The punch gets the face, not the node, so the ring beside it is left alone.
    node.AddComponent<PressPunch>().Bind(button, tweener, face);

    // Dots round the button, clockwise from the top; lit one by one while the answer is held.
    Node& ring = CreateStretchedChild(node, "Ring");
    // Dot centres sit 86 from the middle and their edges 93, which is 23 past the button's side
    // and more than half the gap of 36; neighbouring rings would overlap, but ShowHold shows only
    // the held one.
    constexpr float radius = AnswerSize / 2 + 16, dot = 14;
    for (int i = 0; i < ParentalGates::RingDots; ++i) {
        const float angle = 2 * 3.14159265f * static_cast<float>(i) / ParentalGates::RingDots;
        Node& d = ring.CreateChild(fmt::format("Dot.{}", i));
        auto& drt = UiRect(d);
        drt.anchorMin = drt.anchorMax = {0.5f, 0.5f};
        drt.pivot = {0.5f, 0.5f};
        drt.sizeDelta = {dot, dot};
        drt.anchoredPosition = {radius * std::sin(angle), radius * std::cos(angle)};
        AddImage(d, PopupArt::Disc(static_cast<int>(dot)), PopupArt::Ink, false);
    }
    ring.SetActive(false);
    return button;
}

}  // namespace

ParentalGates& BuildParentalGatesPopup(Node& parent, const ParentalGatesDeps& deps) {
    TD_ASSERT(CanvasOf(parent) != nullptr, "build the gate under a node with a Canvas");
    PopupFrame frame = BuildPopupFrame(parent, ParentalGates::PopupName,
                                       {PanelSize, ParentalGates::TitleTerm, ParentalGates::TitleEnglish},
                                       deps.tweener, deps.localization);
    Node& panel = *frame.panel;

    Node& well = PlaceChild(panel, "TaskWell", {540, 150}, {0, 190});
    AddImage(well, PopupArt::RoundedRect(540, 150, 36), PopupArt::Soft, false);
    // Same place as the well and created after it, so the text is drawn on top.
    Node& taskNode = PlaceChild(panel, "Task", {540, 150}, {0, 190});
    auto& task = taskNode.AddComponent<Text>();
    task.fontSize = 112;
    task.color = PopupArt::Ink;

    constexpr int count = ParentalGatesModel::AnswerCount;
    // 4 * 140 + 3 * 36 = 668, which fits the panel's 780.
    constexpr float rowWidth = count * AnswerSize + (count - 1) * AnswerGap;
    Node& hintNode = PlaceChild(panel, "Hint", {700, 44}, {0, 296});
    auto& hint = hintNode.AddComponent<Text>();
    hint.fontSize = 32;
    hint.FitWidth(24, 1);
    hint.color = PopupArt::Ink;
    hintNode.AddComponent<LocalizedLabel>().Bind(deps.localization, ParentalGates::HintTerm, ParentalGates::HintEnglish);

    Node& row = PlaceChild(panel, "Answers", {rowWidth, AnswerSize}, {0, 410});
    ParentalGates::AnswerButtons answers{};
    for (size_t i = 0; i < answers.size(); ++i) answers[i] = &BuildAnswer(row, i, deps.tweener);

    auto& gates = frame.root->AddComponent<ParentalGates>();
    // The name has to be known to the manager before Bind, whose IsShown handler shows and hides
    // the popup by it.
    deps.views.Register(ParentalGates::PopupName, ParentalGates::PopupCategory, *frame.root);
    gates.Bind(deps.model, deps.backButtons, deps.views, ParentalGates::PopupName, task, answers,
               frame.close->RequireComponent<Button>(), deps.input);
    return gates;
}

}  // namespace td
