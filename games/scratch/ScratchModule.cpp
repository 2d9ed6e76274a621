/*
 * Plugs the scratch-picture game into the menu, the plans and the autoplayer. A card's choice
 * starts the game on the GameModel with the chosen set; Build creates the screen that is then
 * played on. The driver reads the module's screen and state to rub the picture, so Build has to
 * come before it plays.
 */
#include "games/scratch/ScratchModule.h"

#include "content/ElementSets.h"
#include "core/ElementSetArt.h"

namespace td {

namespace {

const Color ScratchColor{1.0f, 0.96f, 0.8f, 1};

// Rubs the picture in rows from top to bottom; now and then lifts too early, as a child does.
class ScratchDriver final : public AutoplayDriver {
public:
    ScratchDriver(const ScratchModule& module, const AutoplayOrder& order) : _module(module), _order(order) {}

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _module.Completed(); }
    MenuPick Pick() const override { return {{}, _order.set}; }
    const Node* ExitButton() const override { return _module.ExitButton(GameType::ScratchPictureDrawing); }
    bool ExitsAtOnce() const override { return false; }

    void Play(AutoplayHand& hand) override {
        const auto& screen = _module.Screen();
        auto picture = hand.Tappable(screen.picture);
        // Nothing is done while the picture cannot be tapped or its image is switched off; a later
        // call can try again.
        if (!picture || !(screen.image && screen.image->enabled)) return;
        bool early = hand.Roll() < _order.mistakes;
        std::vector<Vec2> points;
        // The loop includes the last row, so this makes 10 strokes, or 3 when lifting early.
        const int rows = early ? 2 : 9;
        for (int row = 0; row <= rows; ++row) {
            // Each stroke runs through the middle of a tenth of the height: row 0 at 5%, row 2 at
            // 25%, row 9 at 95%.
            float y = picture->y + picture->h * (static_cast<float>(row) + 0.5f) / 10.0f;
            bool leftToRight = row % 2 == 0;
            // The direction alternates, so the end of one row lies straight above the start of the
            // next. Both ends reach 10 beyond the picture so that its edges are rubbed too.
            points.push_back({leftToRight ? picture->x - 10 : picture->x + picture->w + 10, y});
            points.push_back({leftToRight ? picture->x + picture->w + 10 : picture->x - 10, y});
        }
        hand.Path(points, early ? 0.6 : 3.0);
        // Half a second more than the path takes: 1.1 s or 3.5 s.
        hand.Pause((early ? 0.6 : 3.0) + 0.5);
    }

private:
    const ScratchModule& _module;
    AutoplayOrder _order;
};

}  // namespace

std::vector<std::string> ScratchSets() { return {ElementSets::Farm, ElementSets::Africa, ElementSets::Dinosaurs}; }

GameCard ScratchCard(std::function<void(const std::string& set)> start) {
    GameCard card;
    card.type = GameType::ScratchPictureDrawing;
    card.color = ScratchColor;
    // A lion half under a scratched cover.
    card.art.pictures.push_back({"africa_1", {0.2f, 0.1f, 0.6f, 0.8f}});
    // The picture spans 0.2 to 0.8 across the card, and the cover 0.5 to 0.8, which is its right
    // half.
    card.art.scratchCover = Rect{0.5f, 0.14f, 0.3f, 0.72f};
    // The callback copies both start and set, since set refers into a temporary list that is gone
    // after the loop.
    for (const std::string& set : ScratchSets())
        card.choices.push_back({set, ScratchColor, ElementSetArt(set), [start, set] { start(set); }});
    return card;
}

std::vector<GamePlanRules> ScratchPlans() {
    GamePlanRules rules{"scratch", GameType::ScratchPictureDrawing, [](const std::vector<std::string>&) { return std::string(); }};
    for (const std::string& set : ScratchSets()) rules.everyPlan.push_back("scratch:" + set);
    return {rules};
}

ScratchModule::ScratchModule(const GameServices& services, ScratchModels models)
    : SessionGameModule(models.gameModel, services.signalBus,
                        [](GameType type) { return type == GameType::ScratchPictureDrawing; }),
      _services(services),
      _models(std::move(models)),
      _input(std::make_unique<ScratchInputAnyService>(services.input, services.scheduler)) {}

void ScratchModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Scratch Canvas", 2);
    _screen = BuildScratchScreen(canvas, {_services.scheduler, _services.tweener, *_input, _services.signalBus,
                                          _models.roundModel, _models.gameModel, _services.sprites,
                                          _services.speakCompliment});
    // Both builders are optional, and each runs only if the screen has the part it attaches to.
    if (_models.buildExitButton && _screen.controls) _exit = _models.buildExitButton(*_screen.controls);
    if (_models.buildWinEffect && _screen.effects) _models.buildWinEffect(*_screen.effects);
}

std::vector<GameCard> ScratchModule::Cards() {
    // The card's callback keeps this pointer, so the game model must outlive the cards.
    GameModel* model = &_models.gameModel;
    return {ScratchCard([model](const std::string& set) { model->StartGame(set, GameType::ScratchPictureDrawing); })};
}

std::unique_ptr<AutoplayDriver> ScratchModule::MakeDriver(GameType, const AutoplayOrder& order) {
    // The driver keeps a reference to this module and must not outlive it.
    return std::make_unique<ScratchDriver>(*this, order);
}

}  // namespace td
