/*
 * Joins the four drag-and-drop games to the rest of the program: menu cards, plan names, the
 * screen, the idle hint and the autoplay driver. PuzzleKinds and PuzzleSets are the lists from
 * which cards and plans are built. NextMove reads the live screen and models and finds a drag that
 * would be accepted; the hint shows that drag and the driver performs it. Build must fill the
 * screen before a hint, a chosen card or the driver uses it.
 */
#include "games/puzzle/PuzzleModule.h"

#include <algorithm>

#include "content/ElementSets.h"
#include "core/ElementSetArt.h"
#include "engine/scene/ViewUtilities.h"
#include "games/puzzle/views/DraggableElementSpeaker.h"

namespace td {

namespace {

constexpr double kDragSeconds = 0.45;

const Color SilhouetteColor{0, 0, 0, 0.75f};

Color CardColor(GameType type) {
    switch (type) {
        case GameType::Shadows: return {0.89f, 0.86f, 1.0f, 1};
        case GameType::Halves: return {0.84f, 0.96f, 0.88f, 1};
        case GameType::Feed: return {1.0f, 0.9f, 0.8f, 1};
        case GameType::Houses: return {0.84f, 0.93f, 1.0f, 1};
        default: return {1, 0.93f, 0.95f, 1};
    }
}

// Each picture tells the game without words.
MenuCardArt KindArt(GameType type) {
    switch (type) {
        case GameType::Shadows:  // an elephant and its shadow
            // The same picture twice, side by side: the first ends at 0.05 + 0.44 = 0.49 and the
            // tinted copy starts at 0.51.
            return {{{"africa_10", {0.05f, 0.16f, 0.44f, 0.68f}},
                     {"africa_10", {0.51f, 0.16f, 0.44f, 0.68f}, SilhouetteColor}}};
        case GameType::Halves:  // a lion's two halves, slightly apart
            // The left half ends at 0.18 + 0.29 = 0.47 and the right one starts at 0.53, which
            // leaves the gap.
            return {{{"africa_1_half_l", {0.18f, 0.15f, 0.29f, 0.7f}},
                     {"africa_1_half_r", {0.53f, 0.15f, 0.29f, 0.7f}}}};
        case GameType::Feed:  // a monkey and its banana
            return {{{"africa_2", {0.04f, 0.12f, 0.52f, 0.76f}}, {"food_11", {0.58f, 0.4f, 0.36f, 0.44f}}}};
        case GameType::Houses:  // a T-rex by its volcano
            return {{{"h3", {0.42f, 0.08f, 0.54f, 0.8f}}, {"d2", {0.04f, 0.24f, 0.46f, 0.66f}}}};
        default: return {};
    }
}

// The name becomes the part before the colon in each plan that PuzzlePlans lists.
std::string_view PlanName(GameType type) {
    switch (type) {
        case GameType::Shadows: return "shadows";
        case GameType::Halves: return "halves";
        case GameType::Feed: return "feed";
        case GameType::Houses: return "houses";
        default: return "";
    }
}

// Used both as the session's filter of game types and as NextMove's guard, since CheckerFactory
// throws for other types.
bool IsPuzzleKind(GameType type) {
    auto kinds = PuzzleKinds();
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

// Up the free middle first, then across: a straight line could graze another zone on the way.
std::vector<Vec2> Route(Vec2 from, Vec2 to) { return {from, {from.x, to.y}, to}; }

// The element waiting on the board, a zone it belongs to and one it does not; none until it can be dragged.
struct PuzzleMove {
    Rect element;
    Rect right;
    // Empty when no visible zone would refuse the element.
    std::optional<Rect> wrong;
};

// Gives a move only when a puzzle round has a main element, the draggable accepts a zone and its
// picture is on screen. Hints and autoplay therefore both pause between elements and while a
// picture is fading.
std::optional<PuzzleMove> NextMove(const PuzzleModule& module, const CheckerFactory& checkers) {
    const auto& models = module.Models();
    const auto& screen = module.Screen();
    auto type = models.gameModel.GameType();
    auto main = models.roundModel.CurrentMainElement();
    auto element = TappableRect(screen.DraggableNode());
    auto* image = screen.draggableImage;
    // The alpha limit sits just below 1, so a picture still fading in counts as not shown while a
    // rounding error does not matter.
    const bool shown = image && image->enabled && image->sprite && image->color.a >= 0.99f;
    if (!type || !IsPuzzleKind(*type) || !main || !element || !models.draggableElementModel.IsReady().Value() || !shown)
        return std::nullopt;
    auto checker = checkers.Create(*type);
    std::optional<Rect> right, wrong;
    for (auto& zone : screen.zones) {
        auto r = TappableRect(zone.node);
        // Solved zones stay in the search: they can still serve as the wrong target.
        if (!r || zone.model->Mode.Value() == DropZoneModel::DropZoneMode::Hidden) continue;
        if (checker->IsCorrect(*zone.model, main)) {
            // Several zones may accept the same food or house. The first is kept unless a later
            // one holds the main element itself: if zone 1 shares its food and zone 3 holds it,
            // the result is zone 3.
            if (!right || zone.model->GameEllement.Value() == main) right = r;
        } else if (!wrong) {
            wrong = r;
        }
    }
    if (!right) return std::nullopt;
    return PuzzleMove{*element, *right, wrong};
}

// Drags the element to its zone, up the free middle first; now and then to a wrong zone before.
class PuzzleDriver final : public AutoplayDriver {
public:
    PuzzleDriver(const PuzzleModule& module, const AutoplayOrder& order) : _module(module), _order(order) {}

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _module.Completed(); }
    MenuPick Pick() const override { return {{}, _order.set}; }
    const Node* ExitButton() const override { return _module.Screen().ExitButtonNode(); }
    bool ExitsAtOnce() const override { return false; }

    // Makes at most one drag per call and does nothing while no move is possible, so it can be
    // called again and again.
    void Play(AutoplayHand& hand) override {
        auto move = NextMove(_module, _checkers);
        if (!move) return;
        auto main = _module.Models().roundModel.CurrentMainElement();
        // A new main element brings back the chance of one mistake. An element that directly
        // follows itself would not count as new.
        if (main.get() != _lastMain) {
            _lastMain = main.get();
            _mistakeMade = false;
        }
        const Vec2 from = move->element.Center();
        // The roll comes last, so it is drawn only when a wrong drag is still possible. A higher
        // mistakes value means more wrong drags.
        if (!_mistakeMade && move->wrong && hand.Roll() < _order.mistakes) {
            _mistakeMade = true;
            hand.Path(Route(from, move->wrong->Center()), kDragSeconds);
            hand.Pause(kDragSeconds + 0.5);  // the element flies back
            return;
        }
        // Set on a correct try as well: if that drag has to be repeated, no deliberate mistake
        // comes in between.
        _mistakeMade = true;
        hand.Path(Route(from, move->right.Center()), kDragSeconds);
        // The pause covers the drag itself plus 0.3 seconds, 0.75 in all.
        hand.Pause(kDragSeconds + 0.3);
    }

private:
    const PuzzleModule& _module;
    AutoplayOrder _order;
    CheckerFactory _checkers;
    // Compared as an address only and never dereferenced, so it may outlive the element.
    const void* _lastMain = nullptr;
    bool _mistakeMade = false;
};

}  // namespace

// Cards, plans and the type filter all follow this list. A kind added here also needs a checker,
// sets, a plan name, a colour and card art, or it falls to their defaults, which for the checker
// means an exception.
std::vector<GameType> PuzzleKinds() { return {GameType::Shadows, GameType::Halves, GameType::Feed, GameType::Houses}; }

// The sets differ by game: Houses offers dinosaurs alone, and Feed leaves out digits and shapes.
// Any other type gets an empty list, and so a card without choices.
std::vector<std::string> PuzzleSets(GameType type) {
    using namespace ElementSets;
    switch (type) {
        case GameType::Shadows:
        case GameType::Halves: return {Farm, Africa, Dinosaurs, Digits, Shapes};
        case GameType::Feed: return {Farm, Africa, Dinosaurs};
        case GameType::Houses: return {Dinosaurs};
        default: return {};
    }
}

GameCard PuzzleCard(GameType type, std::function<void(const StartGameData&)> start) {
    GameCard card;
    card.type = type;
    card.color = CardColor(type);
    card.art = KindArt(type);
    // Each choice captures copies of the callback, the type and the set name, because the list
    // being looped over is a temporary that is gone when a choice is made.
    for (const std::string& set : PuzzleSets(type))
        card.choices.push_back({set, card.color, ElementSetArt(set), [start, type, set] { start(StartGameData{type, set}); }});
    return card;
}

std::vector<GamePlanRules> PuzzlePlans() {
    std::vector<GamePlanRules> plans;
    for (GameType type : PuzzleKinds()) {
        GamePlanRules rules{std::string(PlanName(type)), type, [](const std::vector<std::string>&) { return std::string(); }};
        // Each game and set pair gives one plan, such as "feed:" followed by the set: 5 + 5 + 3 +
        // 1 = 14 over the four games.
        for (const std::string& set : PuzzleSets(type)) rules.everyPlan.push_back(rules.name + ":" + set);
        plans.push_back(std::move(rules));
    }
    return plans;
}

// The base class is initialised before the members, so models.gameModel is read before the models
// are moved into _models.
PuzzleModule::PuzzleModule(const GameServices& services, PuzzleModels models)
    : SessionGameModule(models.gameModel, services.signalBus, IsPuzzleKind), _services(services), _models(std::move(models)) {}

void PuzzleModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Game Canvas", 1);
    PuzzleScreenDeps deps{_services.scheduler,
                          _services.tweener,
                          _services.input,
                          _services.signalBus,
                          _models.gameModel,
                          _models.roundModel,
                          _models.draggableElementModel,
                          _models.dropZoneModelFactory,
                          _models.coloredElementLogic,
                          _models.backButtonService,
                          _services.sprites,
                          _services.pieces,
                          _models.pieceSprites,
                          stage.world};
    deps.localization = &_services.localization;
    // Everything below works on the finished screen. The sound and speech hooks are optional, and
    // without them the game is built silent.
    _screen = BuildPuzzleScreen(canvas, deps);
    if (_models.bindSounds) _models.bindSounds(_screen);
    if (_screen.draggable && _models.speechTextOf)
        _screen.draggable->AddComponent<DraggableElementSpeaker>().Bind(
            _models.draggableElementModel,
            [this](const std::string& elementId) { _services.speak(_models.speechTextOf(elementId)); });
}

// The callback looks up the presenter when a card is chosen, not when it is made, so cards may be
// created before Build but not used before it.
std::vector<GameCard> PuzzleModule::Cards() {
    std::vector<GameCard> cards;
    for (GameType type : PuzzleKinds())
        cards.push_back(PuzzleCard(type, [this](const StartGameData& data) { _screen.gamePresenter->StartGameWithElementSet(data); }));
    return cards;
}

std::optional<HintGesture> PuzzleModule::IdleHint(Vec2) const {
    // No hint during the celebration after a win.
    if (_screen.winDemonstrator && _screen.winDemonstrator->Celebrating()) return std::nullopt;
    auto move = NextMove(*this, _checkers);
    if (!move) return std::nullopt;
    auto gesture = HintGesture::Drag(Route(move->element.Center(), move->right.Center()));
    // A faint copy rides along: the element itself stays where the child will pick it up.
    gesture.carried = _screen.draggableImage->sprite;
    // The copy takes the picture's own size, and the element's rectangle stands in if the picture
    // has none. The image pointer is valid here because NextMove gives no move without it.
    const auto picture = TappableRect(&_screen.draggableImage->GetNode()).value_or(move->element);
    gesture.carriedSize = {picture.w, picture.h};
    return gesture;
}

std::unique_ptr<AutoplayDriver> PuzzleModule::MakeDriver(GameType, const AutoplayOrder& order) {
    // The driver keeps a reference to this module and must not outlive it. The type argument goes
    // unused because NextMove takes the current type from the game model.
    return std::make_unique<PuzzleDriver>(*this, order);
}

}  // namespace td
