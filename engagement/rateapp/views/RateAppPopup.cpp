/*
 * Builds the rate-app card and the menu's star button out of nodes and components, then ties them
 * to the model. BuildRateAppPopup makes the question, the stars and the two buttons first, because
 * the question line and the presenter bind to those parts afterwards. Each star gets its own
 * RateAppStarModel over the one shared RateAppModel, so the row is relit through the model and no
 * star knows the others. Registering the view and setting the model's opener come last, and the
 * returned handle only points into the node tree.
 */
#include "engagement/rateapp/views/RateAppPopup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/ProceduralArt.h"

namespace td {

namespace {

constexpr const char* TitleTerm = "ui_rate_title";
constexpr const char* QuestionTerm = "ui_rate_question";
constexpr const char* ThanksTerm = "ui_rate_thanks";
constexpr Vec2 PanelSize{860, 548};
constexpr float StarGap = 22;

// The question line says thank you once a rating is given, while the card fades out; the next
// opening asks again.
class RateAppQuestionLine final : public Component {
public:
    // Listens to Rated and not to Rate, so a press without stars leaves the question standing. The
    // lambdas hold the label's address, so the label has to live as long as this component.
    void Bind(RateAppModel& model, LocalizedLabel& label, const Localization* localization) {
        LocalizedLabel* line = &label;
        _subscriptions += model.Show.Subscribe(
            [line, localization] { line->Bind(localization, QuestionTerm, "How many stars would you give us?"); });
        _subscriptions += model.Rated().Subscribe(
            [line, localization] { line->Bind(localization, ThanksTerm, "Thank you for your rating!"); });
    }

private:
    Subscriptions _subscriptions;
};

// "Blink": a wave of hops across the stars, so an empty rating asks for a star without words.
void AddBlink(Animator& animator) {
    auto scaleAll = [](Node& stars, float t) {
        for (size_t i = 0; i < stars.ChildCount(); ++i) {
            Node& star = stars.Child(i);
            // Each star starts 0.15 after the one before it, and the factor 1.6 lets the fifth
            // finish just as t reaches 1: 1.6 - 4 × 0.15 = 1. At t = 0.5 the first star is at 0.8
            // of its hop and the last at 0.2. The clamp holds waiting and finished stars at a
            // scale of 1; the peak is 1.22. A sixth star would end at 0.85, still enlarged, so the
            // numbers depend on StarCount.
            const float local = std::clamp(t * 1.6f - static_cast<float>(i) * 0.15f, 0.0f, 1.0f);
            const float s = 1 + 0.22f * std::sin(local * std::numbers::pi_v<float>);
            star.SetLocalScale({s, s});
        }
    };
    // Idle writes a scale of 1 to the stars itself, which undoes whatever size a blink left them
    // at.
    animator.AddState({"Idle", 1, true, [](Node& stars, float) {
                           for (size_t i = 0; i < stars.ChildCount(); ++i) stars.Child(i).SetLocalScale({1, 1});
                       }});
    // Named by the same constant the presenter passes to SetTrigger, so the state and its trigger
    // can't drift apart.
    animator.AddState({RateAppPresenter::BlinkTrigger, RateAppPopup::BlinkSeconds, false, scaleAll});
}

}  // namespace

RateAppPopup BuildRateAppPopup(Node& parent, const RateAppPopupDeps& deps) {
    RateAppPopup popup;
    CardPopupStyle style;
    style.panelSize = PanelSize;
    style.titleTerm = TitleTerm;
    style.titleEnglish = "Do you like Tumbledew?";
    style.closeOnCorner = false;  // Cancel is the way out
    CardPopup card = BuildCardPopup(parent, RateAppModel::PopupName, style, deps.tweener, deps.localization);
    popup.root = card.root;
    Node& panel = *card.panel;

    Node& question = PlaceChild(panel, "Question", {PanelSize.x - 80, 56}, {0, 138});
    auto& questionText = question.AddComponent<Text>();
    questionText.fontSize = 36;
    questionText.bold = false;
    questionText.color = CardArt::SoftInk;
    auto& questionLabel = question.AddComponent<LocalizedLabel>();
    questionLabel.Bind(deps.localization, QuestionTerm, "How many stars would you give us?");
    popup.question = &questionText;

    // A soft well holds the stars, so they read as one row to choose from.
    const float rowWidth = RateAppModel::StarCount * RateAppPopup::StarSize + (RateAppModel::StarCount - 1) * StarGap;
    // The row is 5 × 132 + 4 × 22 = 748 px wide, so the well is 804 × 172 and leaves 56 px of the
    // card's width. A sixth star would make the row 902 px, wider than PanelSize allows.
    const Vec2 wellSize{rowWidth + 56, RateAppPopup::StarSize + 40};
    Node& well = PlaceChild(panel, "Well", wellSize, {0, 272});
    AddImage(well, PopupArt::RoundedRect(static_cast<int>(wellSize.x), static_cast<int>(wellSize.y), 36), CardArt::Well,
             false);

    // A sibling of the well at the same offset, holding nothing but the stars: the animator's
    // states scale every child of this node, so anything else put here would hop too.
    Node& stars = PlaceChild(panel, "Stars", {rowWidth, RateAppPopup::StarSize}, {0, 272});
    auto& animator = stars.AddComponent<Animator>();
    // The stars don't exist yet; the states look up the children each time they run, so this may
    // come before the loop.
    AddBlink(animator);
    animator.Bind(deps.scheduler);
    popup.stars = &animator;
    auto starPicture = StarSprite();
    for (int i = 0; i < RateAppModel::StarCount; ++i) {
        Node& star = stars.CreateChild("Star." + std::to_string(i));
        auto& rt = UiRect(star);
        rt.anchorMin = rt.anchorMax = {0, 0.5f};
        rt.pivot = {0.5f, 0.5f};
        rt.sizeDelta = {RateAppPopup::StarSize, RateAppPopup::StarSize};
        // Measured from the row's left edge to the star's centre: 66, 220, 374, 528 and 682. The
        // last star then ends at 748, the row's full width. The central pivot makes a hop grow
        // evenly to all sides.
        rt.anchoredPosition = {RateAppPopup::StarSize / 2 + i * (RateAppPopup::StarSize + StarGap), 0};
        auto& button = star.AddComponent<Button>();
        // The whole square takes the press, not just the star's points.
        AddImage(star, nullptr, Color::White().WithAlpha(0), true);
        // PressPunch is given this inner node while the blink scales the star's own node, so the
        // two work on different nodes.
        Node& face = CreateStretchedChild(star, "Face");
        Node& shade = CreateStretchedChild(face, "Shade");
        UiRect(shade).anchoredPosition = {0, 6};
        AddImage(shade, starPicture, PopupArt::Shade, false).preserveAspect = true;
        AddImage(CreateStretchedChild(face, "Unlit"), starPicture, CardArt::StarOff, false).preserveAspect = true;
        Node& lit = CreateStretchedChild(face, "Lit");
        AddImage(lit, starPicture, CardArt::Gold, false).preserveAspect = true;
        lit.SetActive(false);  // unlit until a star is chosen
        star.AddComponent<PressPunch>().Bind(button, deps.tweener, face);
        // The presenter takes ownership of the star's model and gives it i as its index, which is
        // the number the model reports when this star is pressed.
        star.AddComponent<RateAppStarButtonPresenter>().Bind(std::make_unique<RateAppStarModel>(deps.model), button,
                                                             lit, i);
        popup.starButtons[static_cast<size_t>(i)] = &button;
        popup.litImages[static_cast<size_t>(i)] = &lit;
    }

    const float buttonsY = PanelSize.y - 94;
    CardButtonStyle cancelStyle;
    cancelStyle.size = {300, CardArt::ButtonHeight};
    cancelStyle.face = CardArt::Mild;
    cancelStyle.ink = PopupArt::Ink;
    cancelStyle.term = "ui_cancel";
    cancelStyle.english = "Cancel";
    popup.cancel = &BuildCardButton(panel, "Cancel", {-180, buttonsY}, cancelStyle, deps.tweener, deps.localization);
    CardButtonStyle rateStyle;
    rateStyle.size = {300, CardArt::ButtonHeight};
    rateStyle.term = "ui_rate_button";
    rateStyle.english = "Rate";
    rateStyle.icon = starPicture;
    popup.rate = &BuildCardButton(panel, "Rate", {180, buttonsY}, rateStyle, deps.tweener, deps.localization);

    panel.AddComponent<RateAppQuestionLine>().Bind(deps.model, questionLabel, deps.localization);
    // Registering leaves the popup hidden, so the presenter bound next finds it inactive and
    // doesn't take the back key at startup.
    deps.views.Register(RateAppModel::PopupName, RateAppPopup::Category, *popup.root);
    auto& presenter = popup.root->AddComponent<RateAppPresenter>();
    presenter.Bind(deps.model, deps.backButtons, deps.views, *popup.rate, *popup.cancel, animator);
    popup.presenter = &presenter;
    ViewManager* views = &deps.views;
    // Captures the view manager itself and not deps, which may be gone once this function returns.
    // The view manager must therefore live as long as Show can fire, and building a second popup
    // for the same model replaces this opener.
    deps.model.SetPopupOpener([views](const std::string& name) { views->Show(name, true); });
    return popup;
}

RateAppButton& BuildRateAppButton(Node& parent, const RateAppButtonDeps& deps) {
    // Beside the settings gear (36 px in from the corner).
    constexpr float size = PopupArt::CornerButtonSize;
    // The offset runs left from the right edge: 36 px of margin, one button's width for the gear,
    // then a 28 px gap.
    Button& button = BuildCornerButton(parent, "RateAppButton", size, {1, 0}, {-36 - size - 28, 32}, StarSprite(),
                                       PopupArt::CornerIcon, deps.tweener);
    auto& rate = button.GetNode().AddComponent<RateAppButton>();
    rate.Bind(button, deps.model, deps.askParentalGate);
    return rate;
}

}  // namespace td
