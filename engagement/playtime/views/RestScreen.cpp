/*
 * Builds the rest screen once, hidden, and lets a component on its root show and hide it as the
 * model's rest state changes. The two buttons never touch the screen themselves: a right answer at
 * the gate changes the model, the model leaves the rest, and the presenter then hides the screen.
 * The drifting letters are started again each time the screen comes up.
 */
#include "engagement/playtime/views/RestScreen.h"

#include "engagement/playtime/views/PlayArt.h"
#include "engine/scene/ProceduralArt.h"
#include "engine/ui/PopupKit.h"

namespace td {

namespace {

constexpr Vec2 GrownUpButtonSize{300, 90};

// Shows the screen while the model rests and runs the gentle part once per rest.
class RestPresenter final : public Component {
public:
    void Bind(const RestScreenDeps& deps, Node& screen, std::vector<Node*> drifting) {
        _tweener = &deps.tweener;
        _drifting = std::move(drifting);
        _subscription = deps.playTime.RestState().Subscribe(
            [this, &screen, onRest = deps.onRest](PlayTimeModel::Rest rest) {
                bool resting = rest == PlayTimeModel::Rest::Resting;
                // Acts only when visibility has to change, so a move from playing to winding down
                // does nothing and onRest runs once per showing.
                if (resting == screen.ActiveSelf()) return;
                screen.SetActive(resting);
                if (!resting) return;
                Drift();
                if (onRest) onRest();
            });
    }

private:
    void Drift() {
        // Drops the tweens of the previous rest before new ones are made for the same letters.
        _tweens.clear();
        float delay = 0;
        for (Node* z : _drifting) {
            auto* rt = &z->RequireComponent<RectTransform>();
            Vec2 from = rt->anchoredPosition;
            auto tween = _tweener->FromTo(from, from + Vec2{30, -70}, 3.0f, [rt](Vec2 v) { rt->anchoredPosition = v; });
            // Each letter starts 0.7 s after the one before (0, 0.7, 1.4), so they do not move in
            // step; the endless yoyo brings each back the way it came.
            tween.SetDelay(delay).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
            // The setter holds a raw pointer to the letter's RectTransform, so the tween is tied
            // to the letter's lifetime.
            tween.SetLink(z->Lifetime());
            _tweens.push_back(std::move(tween));
            delay += 0.7f;
        }
    }

    Tweener* _tweener = nullptr;
    std::vector<Node*> _drifting;
    std::vector<Tween> _tweens;
    Subscription _subscription;
};

Button& GrownUpButton(Node& parent, std::string name, Vec2 offset, const char* term, const char* english,
                      const RestScreenDeps& deps) {
    Node& node = CreateAnchoredChild(parent, std::move(name), GrownUpButtonSize, {0.5f, 1}, offset);
    // A corner radius of 45 is half the height of 90, which makes both ends full half circles.
    AddImage(node, PopupArt::RoundedRect(static_cast<int>(GrownUpButtonSize.x), static_cast<int>(GrownUpButtonSize.y), 45),
             Color{1, 1, 1, 0.16f}, true);
    Node& label = CreateStretchedChild(node, "Label");
    // Relative to the stretched parent: 45 narrower and 8 lower, so the label is 255 by 82.
    UiRect(label).sizeDelta = {-GrownUpButtonSize.y / 2, -8};  // clear of the round ends
    auto& text = label.AddComponent<Text>();
    text.fontSize = 30;
    text.FitWidth(22);
    text.color = Color{0.86f, 0.86f, 1, 0.85f};
    label.AddComponent<LocalizedLabel>().Bind(deps.localization, term, english);
    auto& button = node.AddComponent<Button>();
    node.AddComponent<PressPunch>().Bind(button, deps.tweener, node);
    return button;
}

}  // namespace

RestScreen BuildRestScreen(Node& parent, const RestScreenDeps& deps) {
    RestScreen screen;
    Node& root = CreateStretchedChild(parent, RestScreen::Name);
    screen.root = &root;
    // The sky takes every touch, so nothing underneath reacts.
    AddImage(root, VerticalGradientSprite({0.1f, 0.12f, 0.3f, 1}, {0.24f, 0.2f, 0.46f, 1}, "rest_sky"), Color::White(), true);

    Node& moon = CreateAnchoredChild(root, "Moon", {150, 150}, {0.8f, 0.2f}, {});
    AddImage(moon, PlayArt::Moon(), Color{1, 0.94f, 0.7f, 1}, false);
    const Vec2 stars[] = {{0.12f, 0.14f}, {0.3f, 0.26f}, {0.55f, 0.1f}, {0.68f, 0.32f}, {0.92f, 0.42f}, {0.2f, 0.45f}};
    int i = 0;
    for (Vec2 at : stars) {
        Node& star = CreateAnchoredChild(root, "Star." + std::to_string(i++), {34, 34}, at, {});
        AddImage(star, StarSprite(), Color{1, 1, 0.85f, 0.7f}, false);
    }

    Node& bear = CreateAnchoredChild(root, "Bear", {440, 344}, {0.5f, 0.47f}, {});
    auto& art = AddImage(bear, PlayArt::SleepyBear(), Color::White(), false);
    // The node's 440 by 344 is only nearly the art's 512 by 400 shape; this keeps the bear from
    // being stretched.
    art.preserveAspect = true;
    std::vector<Node*> drifting;
    const float sizes[] = {40, 54, 70};
    for (int z = 0; z < 3; ++z) {
        // Each letter sits further right and higher than the last, at (150, -140), (190, -195) and
        // (230, -250), and is larger.
        Node& letter = CreateAnchoredChild(root, "Z." + std::to_string(z), {80, 80}, {0.5f, 0.47f},
                              {150.0f + 40.0f * static_cast<float>(z), -140.0f - 55.0f * static_cast<float>(z)});
        auto& text = letter.AddComponent<Text>();
        text.text = "z";
        text.fontSize = sizes[z];
        text.color = Color{0.9f, 0.9f, 1, 0.8f};
        drifting.push_back(&letter);
    }

    // The buttons are 340 apart and 300 wide, which leaves a gap of 40 between them.
    screen.moreTime = &GrownUpButton(root, "MoreTime", {-170, -70}, "ui_rest_more", "Ten more minutes", deps);
    screen.noLimitToday = &GrownUpButton(root, "NoLimitToday", {170, -70}, "ui_rest_lift", "No limit today", deps);
    // The click handlers outlive this call, so they capture the model's address and a copy of the
    // gate function rather than deps itself. The model must live as long as the buttons can be
    // pressed.
    PlayTimeModel* model = &deps.playTime;
    auto ask = deps.askGate;
    screen.moreTime->onClick.Subscribe([model, ask] {
        // Detach lets the subscription last beyond this statement, as the answer may come later. A
        // wrong answer changes nothing and the screen stays.
        ask().Subscribe([model](bool right) {
            if (right) model->AddTenMinutes();
        }).Detach();
    }).Detach();
    screen.noLimitToday->onClick.Subscribe([model, ask] {
        ask().Subscribe([model](bool right) {
            if (right) model->LiftForToday();
        }).Detach();
    }).Detach();

    // Hidden before Bind, because the presenter compares the rest state with the root's active
    // flag to decide whether to act.
    root.SetActive(false);
    root.AddComponent<RestPresenter>().Bind(deps, root, drifting);
    return screen;
}

}  // namespace td
