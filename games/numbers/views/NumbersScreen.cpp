/*
 * Builds the counting game's world and UI and owns the round that runs on them. BuildNumbersScreen
 * creates the state component before the key row, which needs its key models, and calls Init last,
 * when the nodes exist. NewBoard then makes a presenter, which gets its boxes through MakeBox;
 * _made links boxes to their views by weak pointers, so lookups keep neither alive. When the game
 * stops being active the nodes are hidden and a board that has been played is replaced with a
 * fresh one.
 */
#include "games/numbers/views/NumbersScreen.h"

#include <algorithm>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/ProceduralArt.h"
#include "engine/ui/HomeButton.h"
#include "games/numbers/views/NumbersArt.h"

namespace td {

namespace {


SpriteRenderer& AddWorldSprite(Node& parent, std::string name, std::shared_ptr<Sprite> sprite, Vec2 at, Vec2 size,
                               int order, Color color = Color::White()) {
    auto& node = parent.CreateChild(std::move(name));
    node.SetLocalPosition(at);
    auto& renderer = node.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.size = size;
    renderer.sortingOrder = order;
    renderer.color = color;
    return renderer;
}

void BuildBackdrop(Node& world) {
    auto& backdrop = world.CreateChild("Backdrop");
    // Wider and taller than any view the camera sizes give, so no edge ever shows.
    AddWorldSprite(backdrop, "Sky", NumbersArt::Sky(), {0, 1}, {80, 24}, NumbersArt::Layer::Sky);
    AddWorldSprite(backdrop, "Halo", DiscSprite(), {8.8f, 5.2f}, {3.4f, 3.4f}, NumbersArt::Layer::Sun,
                   {1, 0.95f, 0.6f, 0.35f});
    AddWorldSprite(backdrop, "Sun", DiscSprite(), {8.8f, 5.2f}, {2.2f, 2.2f}, NumbersArt::Layer::Sun,
                   {1, 0.86f, 0.3f, 1});
    struct Puff {
        Vec2 at;
        float width;
    };
    const Puff clouds[] = {{{-6.5f, 5.4f}, 4.6f}, {{2.2f, 6.1f}, 3.6f}, {{13.0f, 3.6f}, 4.0f}, {{-14.0f, 3.2f}, 3.8f},
                           {{-1.5f, 8.2f}, 3.0f}};
    // Half as high as wide, like the 256 by 128 cloud drawing, so it isn't distorted.
    for (const Puff& c : clouds)
        AddWorldSprite(backdrop, "Cloud", NumbersArt::Cloud(), c.at, {c.width, c.width / 2}, NumbersArt::Layer::Clouds);
    // The drawing's pivot is on its top edge, so the hills hang from y -2.6 down to -10.6.
    AddWorldSprite(backdrop, "Hills", NumbersArt::Hills(), {0, -2.6f}, {46, 8}, NumbersArt::Layer::Hills);
}

std::vector<Shelf> BuildShelves(Node& world) {
    constexpr float PlankHeight = 0.45f;
    constexpr float Overhang = 0.5f;
    auto& shelves = world.CreateChild("Shelves");
    // Distance from the middle to the outermost place: three places 4 apart would give 4, with
    // centres at -4, 0 and 4.
    const float half = (NumbersScreen::ShelvesPerRow - 1) * NumbersScreen::ShelfSpacing / 2;
    std::vector<Shelf> places;
    for (int row = 0; row < NumbersScreen::ShelfRows; ++row) {
        const float y = NumbersScreen::RowY[row];
        auto& plankRow = shelves.CreateChild("Row" + std::to_string(row));
        // Reaches half a box beyond the outer places' centres, plus the overhang on both sides.
        const float width = 2 * half + ParachuteView::BoxSize + 2 * Overhang;
        // The plank's pivot is on its top edge, so y is the surface itself, the same height the
        // places below are given.
        AddWorldSprite(plankRow, "Plank", NumbersArt::Plank(), {0, y}, {width, PlankHeight},
                       NumbersArt::Layer::Shelves);
        // The brackets start 0.05 above the plank's lower edge and are drawn one layer behind it,
        // which hides the joint.
        for (float x : {-half, 0.0f, half})
            AddWorldSprite(plankRow, "Bracket", NumbersArt::Bracket(), {x, y - PlankHeight + 0.05f}, {0.55f, 0.75f},
                           NumbersArt::Layer::Shelves - 1);
        // Places are stored row by row and left to right; the presenter receives them in this
        // order.
        for (int i = 0; i < NumbersScreen::ShelvesPerRow; ++i)
            places.push_back(Shelf{{-half + static_cast<float>(i) * NumbersScreen::ShelfSpacing, y, 0}});
    }
    return places;
}

Button& BuildExit(Node& ui) {
    return *BuildHomeButton(ui, "Exit", {{0, 0}, {0, 0}, {36, 36}, NumbersScreen::ExitButtonSize}).button;
}

}  // namespace

// --- NumbersScreenState ---

NumbersScreenState::NumbersScreenState(const NumbersScreenDeps& deps, size_t shelfCount) : _deps(deps) {
    // One key fewer than shelves, but at least one: six shelves give keys 1 to 5. The count is
    // cast before the subtraction, since an unsigned 0 - 1 would wrap to a huge number.
    const int keys = std::max(1, static_cast<int>(shelfCount) - 1);
    for (int n = 1; n <= keys; ++n) _keys.push_back(std::make_shared<NumberButtonPresenter>(n));
    _keyboard = std::make_unique<Keyboard>(deps.scheduler, _keys);
}

NumbersScreenState::~NumbersScreenState() {
    // The boxes' views use the services and the box art: they go first.
    _active.Dispose();
    _presenter.reset();
    _made.clear();
}

void NumbersScreenState::Init(Parts parts) {
    TD_ASSERT(parts.camera && parts.parachutes && parts.effects, "NumbersScreenState::Init needs its camera and nodes");
    _parts = std::move(parts);
    _roundView = std::make_unique<NumbersRoundView>(*_parts.camera, _deps.input, _deps.playCue);
    // Views get the observable and not a sprite, so a picture that loads after a box was made can
    // still reach it.
    _services = std::make_unique<ParachuteViewServices>(ParachuteViewServices{
        _deps.scheduler, _deps.tweener, _deps.sprites, _deps.playCue, _boxArt.AsReadOnly(), *_parts.effects});
    // A failed load leaves _boxArt unset, and the boxes keep the drawing made in code.
    _boxArtLoad = _deps.sprites.LoadPrefabObservable("numbers", std::string(NumbersScreen::BoxPictureKey))
                      .Subscribe([this](const std::shared_ptr<Sprite>& sprite) {
                          if (!sprite) {
                              Log::Warning("Numbers: no '{}' picture; boxes are drawn in code",
                                           NumbersScreen::BoxPictureKey);
                              return;
                          }
                          _boxArt.Set(sprite);
                      });
    // Needs _roundView and _services, which the presenter and its boxes use, and must come before
    // the subscription below, whose handler reads _presenter.
    NewBoard();
    _active = _deps.game.IsActive().Subscribe([this](bool active) {
        for (Node* node : _parts.shown)
            if (node) node->SetActive(active);
        // This may run inside the presenter's own Close (the exit button): Close touches nothing after
        // stopping the game, so the presenter may go here.
        if (!active && _presenter->CurrentState() != NumbersRoundPresenter::State::Offline) NewBoard();
    });
}

void NumbersScreenState::BindExit(Button& button) {
    // The presenter is looked up at the time of the click, because NewBoard replaces it during the
    // screen's life.
    _exit = button.onClick.Subscribe([this] { Presenter().Close(); });
}

NumbersRoundPresenter& NumbersScreenState::Presenter() const {
    TD_ASSERT(_presenter != nullptr, "call NumbersScreenState::Init (BuildNumbersScreen does) before using the round");
    return *_presenter;
}

// Entries of dead boxes lock to null and can't match. The bare pointer returned is good while the
// box lives, since the box shares ownership of its view.
ParachuteView* NumbersScreenState::ViewOf(const Parachute& box) const {
    for (const Made& made : _made)
        if (auto shown = made.box.lock(); shown.get() == &box) return made.view.lock().get();
    return nullptr;
}

void NumbersScreenState::NewBoard() {
    // The old boxes leave with their presenter, quietly: no burst for a board nobody sees.
    _presenter.reset();
    _made.clear();
    // The explicit reset above matters: plain assignment would construct the new presenter while
    // the old one was still attached to the same keyboard and round view.
    _presenter = std::make_unique<NumbersRoundPresenter>(NumbersRoundPresenter::Dependencies{
        _deps.scheduler, _deps.random, _deps.speech, _deps.game, _deps.sets,
        [this](const ParachuteInfo& info) { return MakeBox(info); }, _deps.speakCompliment, *_roundView, *_keyboard,
        _parts.shelves, _deps.settings, _deps.speakTask});
}

ParachutePtr NumbersScreenState::MakeBox(const ParachuteInfo& info) {
    // Clears out entries of boxes that are gone, so the list doesn't grow from round to round.
    std::erase_if(_made, [](const Made& made) { return made.box.expired(); });
    auto view = std::make_shared<ParachuteView>(*_parts.parachutes, *_services, info);
    // The box's constructor already calls the view to hide its art, so the view has to accept
    // calls before BindBox has run.
    auto box = std::make_shared<Parachute>(_deps.scheduler, info, view);
    view->BindBox(box);
    _made.push_back({box, view});
    return box;
}

// --- NumbersScreen ---

std::vector<ParachutePtr> NumbersScreen::Boxes() const {
    return state ? state->Presenter().SpawnedItems() : std::vector<ParachutePtr>{};
}

Node* NumbersScreen::BoxNode(const Parachute& box) const {
    ParachuteView* view = state ? state->ViewOf(box) : nullptr;
    return view ? view->GetNode() : nullptr;
}

// Gives nothing when the box has no view, its node is inactive, or the camera or input is not set,
// so callers don't aim at a box that isn't shown.
std::optional<Vec2> NumbersScreen::BoxOnScreen(const Parachute& box) const {
    ParachuteView* view = state ? state->ViewOf(box) : nullptr;
    Node* node = view ? view->GetNode() : nullptr;
    if (!node || !node->ActiveInHierarchy() || !camera || !input) return std::nullopt;
    return camera->WorldToScreen(view->BoxCentre(), input->ScreenSize());
}

// Looks up by the number on the key, not by its place in the row; null if no key has that number.
Node* NumbersScreen::KeyNode(int number) const {
    for (NumberKeyView* key : keys)
        if (key->Key()->NumberValue() == number) return &key->GetNode();
    return nullptr;
}

// The returned struct holds plain pointers to nodes owned by the scene and to the input service,
// so both must outlive its use.
NumbersScreen BuildNumbersScreen(Node& worldRoot, Node& canvasNode, const NumbersScreenDeps& deps) {
    NumbersScreen screen;
    screen.input = &deps.input;
    auto& world = worldRoot.CreateChild("NumbersScreen");
    screen.worldNode = &world;

    auto& cameraNode = world.CreateChild("NumbersCamera");
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.background = {0.82f, 0.94f, 1.0f, 1};
    screen.camera = &camera;

    BuildBackdrop(world);
    std::vector<Shelf> shelves = BuildShelves(world);
    screen.parachutes = &world.CreateChild("Parachutes");
    screen.effects = &world.CreateChild("Effects");

    auto& state = world.AddComponent<NumbersScreenState>(deps, shelves.size());
    screen.state = &state;

    // A canvas is added only if CanvasOf finds none, so a node that already has one isn't given a
    // second.
    if (!CanvasOf(canvasNode)) canvasNode.AddComponent<Canvas>();
    UiRect(canvasNode);
    auto& ui = CreateStretchedChild(canvasNode, "NumbersUi");
    screen.uiNode = &ui;
    screen.keys = BuildNumberKeyRow(ui, deps.tweener, state.KeyModels());
    Button& exit = BuildExit(ui);
    screen.exitButtonNode = &exit.GetNode();
    state.BindExit(exit);

    // Comes last because it creates the first board. The shelves can be moved now that their count
    // has been used, and the world and UI nodes passed here are shown and hidden together.
    state.Init({&camera, screen.parachutes, screen.effects, std::move(shelves), {&world, &ui}});
    return screen;
}

}  // namespace td
