/*
 * Builds the main menu as a node tree under a Canvas and returns a handle to it. The build lays
 * out a background, a top screen with a button for each game card, and a screen of choices for
 * each card that has them; pointers to these land in one state component on the root, which the
 * handle reads. Sizing is a separate step: OnScreenSize fits the canvas, then measures the grids
 * and sets their cells, and has to run again when the screen changes. A press runs its button's
 * action, which either starts a game or goes through the presenter.
 */
#include "navigation/menu/MainMenu.h"

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "engine/core/Log.h"
#include "engine/scene/ProceduralArt.h"
#include "engine/ui/MenuArt.h"

namespace td {

// --- the state a built menu keeps, on its root node ---

class MainMenuState final : public Component {
public:
    // One kind's screen. The node tree owns what these pointers refer to; optionsRow stays null
    // for a card without options, and OnScreenSize tests for that.
    struct KindScreen {
        Node* view = nullptr;
        Node* sets = nullptr;
        Node* back = nullptr;
        std::map<std::string, Node*, std::less<>> choices;
        std::map<std::string, Node*, std::less<>> options;
        Node* optionsRow = nullptr;
    };

    // Held by value because the presenter and the switcher, which sit on the same root node, are
    // given references to it.
    MenuModel model;
    MenuPresenter* presenter = nullptr;
    CanvasSwitcher* switcher = nullptr;
    MainMenuButtonSize* buttonSize = nullptr;
    Node* buttons = nullptr;
    std::map<GameType, Node*> topButtons;
    std::map<GameType, KindScreen> screens;
};

namespace {

constexpr const char* Bundle = "pictures";

// Edge bands: nothing a child must reach lies within 4 % of the screen's edges.
constexpr Vec2 SafeMin{0.05f, 0.06f};
constexpr Vec2 SafeMax{0.95f, 0.94f};
// Phones: keep further from the long sides, where rounded corners and notches are.
constexpr Vec2 PhoneMin{0.07f, 0.06f};
constexpr Vec2 PhoneMax{0.93f, 0.94f};

// The top screen's cards keep clear of this fraction of the width on either side.
constexpr float TopSideBand = 0.14f;

const Color ShadeColor{0.25f, 0.3f, 0.45f, 0.22f};
const Color SilhouetteColor{0, 0, 0, 0.75f};
const Color ArrowColor{0.98f, 0.55f, 0.2f, 1};

RectTransform& Ui(Node& node) { return UiRect(node); }

// The colour of a balloon picture, for the bits it bursts into.
Color BalloonTint(std::string_view key) {
    // Decided by the key's ending, so "balloon_red" gives red; yellow has no test of its own and
    // is the answer for every other key.
    if (key.ends_with("red")) return {0.93f, 0.3f, 0.3f, 1};
    if (key.ends_with("blue")) return {0.3f, 0.55f, 0.95f, 1};
    if (key.ends_with("green")) return {0.35f, 0.78f, 0.4f, 1};
    return {1.0f, 0.82f, 0.25f, 1};
}

Node& Stretched(Node& parent, std::string name) { return CreateStretchedChild(parent, std::move(name)); }

// The anchors are fractions of the parent, and a zero sizeDelta makes the rect fill them exactly:
// 0.2 to 0.8 covers the middle 60 %. With min equal to max the rect is a point, and the caller
// must set sizeDelta to give it a size, as the decorations do.
Node& Boxed(Node& parent, std::string name, Vec2 min, Vec2 max) {
    auto& node = parent.CreateChild(std::move(name));
    auto& rt = Ui(node);
    rt.anchorMin = min;
    rt.anchorMax = max;
    rt.sizeDelta = {};
    return node;
}

void AddPicture(Node& parent, const MainMenuDeps& deps, const CardPicture& spot) {
    auto& node = Boxed(parent, "Picture." + spot.key, {spot.box.x, spot.box.y},
                       {spot.box.x + spot.box.w, spot.box.y + spot.box.h});
    auto& image = AddImage(node, nullptr, spot.tint, false);
    image.preserveAspect = true;
    node.AddComponent<MenuPicture>().Load(deps.sprites, spot.key);
}

struct SharedArt {
    std::shared_ptr<Sprite> card = MenuArt::RoundedCard();
    std::shared_ptr<Sprite> arrow = MenuArt::BackArrow();
    std::shared_ptr<Sprite> cover = MenuArt::ScratchCover();
};

// A button: the node itself takes the press; its Face (shade, card, art) is what moves.
Node& MakeButton(Node& parent, std::string name, const MainMenuDeps& deps, const SharedArt& shared, Color cardColor,
                 std::function<void()> action, Node*& art) {
    auto& node = parent.CreateChild(std::move(name));
    Ui(node);
    auto& button = node.AddComponent<Button>();
    auto& face = Stretched(node, "Face");
    AddImage(face, shared.card, ShadeColor, true);
    auto& card = face.CreateChild("Card");
    auto& cardRt = Ui(card);
    // The y axis points down here, so losing 8 units and moving up by 4 keeps the top edge in
    // place: on a face 200 high the card covers 0 to 192.
    cardRt.StretchToParent();
    cardRt.sizeDelta = {0, -8};  // the shade peeks out below
    cardRt.anchoredPosition = {0, -4};
    AddImage(card, shared.card, cardColor, false);
    auto& artNode = Stretched(card, "Art");
    // Keeps the art at the card's proportions whatever cell the grid gives, so boxes written as
    // fractions land on the same spots of the picture. A caller may change the ratio afterwards,
    // as the back button does.
    auto& fitter = artNode.AddComponent<AspectRatioFitter>();
    fitter.mode = AspectRatioFitter::Mode::FitInParent;
    fitter.aspectRatio = MainMenu::CardAspect;
    art = &artNode;
    node.AddComponent<MenuButton>().Bind(button, deps.tweener, face, std::move(action));
    return node;
}

void FillArt(Node& art, const MenuCardArt& content, const MainMenuDeps& deps, const SharedArt& shared) {
    int drawnIndex = 0;
    for (auto& spot : content.drawn) {
        auto& b = spot.box;
        auto& node = Boxed(art, "Drawn." + std::to_string(drawnIndex++), {b.x, b.y}, {b.x + b.w, b.y + b.h});
        AddImage(node, spot.sprite, spot.tint, false).preserveAspect = true;
    }
    for (auto& spot : content.pictures) AddPicture(art, deps, spot);
    if (content.scratchCover) {
        auto& b = *content.scratchCover;
        auto& cover = Boxed(art, "Cover", {b.x, b.y}, {b.x + b.w, b.y + b.h});
        AddImage(cover, shared.cover, Color::White(), false);
    }
}

Node& MakeGrid(Node& parent, std::string name) {
    auto& node = Stretched(parent, std::move(name));
    // Columns and cell size are left for SizeGrid, which sets them once the canvas size is known
    // and requires this component to be present.
    auto& grid = node.AddComponent<GridLayoutGroup>();
    grid.spacing = {MainMenu::CardSpacing, MainMenu::CardSpacing};
    grid.centered = true;
    return node;
}

void BuildBackground(Node& root, const MainMenuDeps& deps) {
    auto& background = Stretched(root, "Background");
    AddImage(background, MenuArt::VerticalGradient({0.7f, 0.87f, 1.0f, 1}, {1.0f, 0.91f, 0.8f, 1}), Color::White(),
             false);
    struct Decoration {
        const char* key;
        Vec2 at;  // fraction of the screen
        float size;
    };
    // Along the edges, behind the cards and clear of the grown-ups' buttons (a pop must never open the
    // gate): colour, and the balloons pop under a finger.
    static constexpr Decoration decorations[] = {{"balloon_red", {0.035f, 0.46f}, 110},
                                                 {"balloon_yellow", {0.965f, 0.44f}, 96},
                                                 {"balloon_blue", {0.97f, 0.74f}, 104},
                                                 {"star", {0.03f, 0.86f}, 64},
                                                 {"star", {0.5f, 0.03f}, 48},
                                                 {"balloon_green", {0.25f, 0.965f}, 80}};
    for (auto& d : decorations) {
        auto& node = Boxed(background, std::string("Decoration.") + d.key, d.at, d.at);
        Ui(node).sizeDelta = {d.size, d.size};
        auto& image = AddImage(node, nullptr, Color::White().WithAlpha(0.9f), false);
        image.preserveAspect = true;
        node.AddComponent<MenuPicture>().Load(deps.sprites, d.key);
        if (std::string_view(d.key).starts_with("balloon_")) {
            image.raycastTarget = true;
            node.AddComponent<MenuBalloon>().Bind(node.AddComponent<Button>(), deps.tweener, deps.playCue);
        }
    }
}

// The rectangle a node will get from the layout pass, whatever its active state.
Rect LayoutRectOf(const Node& node) {
    // Recurses up to the Canvas and applies each RectTransform on the way back down, so the answer
    // already follows anchors and offsets changed a moment ago. A node without a RectTransform
    // passes its parent's rect through.
    if (auto* canvas = node.GetComponent<Canvas>()) return {0, 0, canvas->size.x, canvas->size.y};
    TD_ASSERT(node.Parent() != nullptr, "menu nodes live under a Canvas");
    Rect parent = LayoutRectOf(*node.Parent());
    auto* rt = node.GetComponent<RectTransform>();
    return rt ? rt->ComputeRect(parent) : parent;
}

void SizeGrid(Node& gridNode) {
    // Counts by each child's own active flag, not its parents', so the choices on a hidden screen
    // are counted too.
    int count = 0;
    for (auto& child : gridNode.Children())
        if (child->ActiveSelf() && child->GetComponent<RectTransform>()) ++count;
    Rect area = LayoutRectOf(gridNode);
    auto& grid = gridNode.RequireComponent<GridLayoutGroup>();
    auto fit = FitGrid(count, {area.w, area.h}, grid.spacing, MainMenu::CardAspect, MainMenu::MaxCardHeight);
    grid.columns = fit.columns;
    grid.cellSize = fit.cell;
}

// The size toggles sit in one row; each is as big as the row allows.
void SizeToggles(Node& row) {
    int count = 0;
    for (auto& child : row.Children())
        if (child->ActiveSelf() && child->GetComponent<RectTransform>()) ++count;
    Rect area = LayoutRectOf(row);
    auto& grid = row.RequireComponent<GridLayoutGroup>();
    // The gaps come off first and the rest is shared out: three toggles with gaps of 18 in a row
    // 636 wide get (636 - 36) / 3 = 200 each. The height follows from the aspect unless the row is
    // lower, and the final width is worked back from that height, so the shape holds.
    float w = count > 0 ? (area.w - (count - 1) * grid.spacing.x) / count : area.w;
    float h = std::min(area.h, w / MainMenu::SizeToggleAspect);
    grid.columns = std::max(1, count);
    grid.cellSize = {std::floor(h * MainMenu::SizeToggleAspect), std::floor(h)};
}

const Color ToggleOff{1, 1, 1, 0.55f};
const Color ToggleOn{1.0f, 0.86f, 0.35f, 1};

// An option toggle's look (the chosen one glows and stands out) and its effect.
class MenuOptionToggle final : public Component {
public:
    void Bind(Toggle& toggle, Image& back, std::function<void(bool)> toggled) {
        // Stored before subscribing, because the callback reads it and may run as soon as the
        // subscription is made.
        _toggled = std::move(toggled);
        Image* image = &back;
        Node* node = &GetNode();
        _isOn = toggle.isOn.Subscribe([this, image, node](bool on) {
            image->color = on ? ToggleOn : ToggleOff;
            node->SetLocalScale(on ? Vec2{1.08f, 1.08f} : Vec2{1, 1});
            if (_toggled) _toggled(on);
        });
    }

private:
    // Declared before _isOn so that it is destroyed after the subscription whose callback calls
    // it.
    std::function<void(bool)> _toggled;
    Subscription _isOn;
};

// A kind's options as one row of toggles over its choices: the chosen one glows and stands out.
void BuildOptions(Node& view, Node& sets, MainMenuState::KindScreen& screen, const std::vector<MenuOption>& options,
                  const SharedArt& shared) {
    auto& setsRt = Ui(sets);
    setsRt.anchorMin.y = MainMenu::SizesBand;
    auto& row = Boxed(view, "Sizes", SafeMin, {SafeMax.x, MainMenu::SizesBand - 0.03f});
    auto& rowRt = Ui(row);
    const float band = MainMenu::BackButtonSize + MainMenu::CardSpacing;
    // Leaves room for the back button on the left: with a band of 150 the row is 150 narrower and
    // its centre moves 75 right, so the right edge stays where the anchors put it.
    rowRt.sizeDelta = {-band, 0};
    rowRt.anchoredPosition = {band / 2, 0};
    auto& grid = row.AddComponent<GridLayoutGroup>();
    grid.spacing = {18, 18};
    screen.optionsRow = &row;
    for (auto& option : options) {
        auto& node = row.CreateChild(option.name);
        Ui(node);
        auto& toggle = node.AddComponent<Toggle>();
        toggle.group = 1;
        auto& back = AddImage(node, shared.card, ToggleOff, true);
        auto& icon = Boxed(node, "Cards", {0.08f, 0.12f}, {0.92f, 0.88f});
        AddImage(icon, option.icon, Color::White(), false).preserveAspect = true;
        // Set before MenuOptionToggle subscribes, so this assignment does not itself call
        // option.toggled. An option without an isOn callback starts switched off.
        toggle.isOn.Set(option.isOn && option.isOn());
        node.AddComponent<MenuOptionToggle>().Bind(toggle, back, option.toggled);
        screen.options[option.name] = &node;
    }
}

}  // namespace

// --- components ---

void MenuPicture::Load(const IAssetLoader<Sprite>& sprites, std::string key) {
    _key = std::move(key);
    auto& image = GetNode().RequireComponent<Image>();
    // The reset comes before the subscription: a loader that answers at once would otherwise have
    // its sprite wiped. The image stays disabled until a sprite arrives, and remains so when null
    // comes instead.
    image.enabled = false;
    image.sprite = nullptr;
    _load = sprites.LoadPrefabObservable(Bundle, _key).Subscribe([this](const std::shared_ptr<Sprite>& sprite) {
        if (!sprite) {
            Log::Error("Menu: the picture '{}' is missing", _key);
            return;
        }
        auto& target = GetNode().RequireComponent<Image>();
        target.sprite = sprite;
        target.enabled = true;
    });
}

void MenuBalloon::Bind(Button& button, Tweener& tweener, std::function<void(std::string_view)> playCue) {
    _button = &button;
    _tweener = &tweener;
    _playCue = std::move(playCue);
    _click = button.onClick.Subscribe([this] { Pop(); });
}

void MenuBalloon::Pop() {
    // Further presses are ignored from the first pop until the new balloon has finished rising,
    // which is where the flag is cleared.
    if (_popped) return;
    _popped = true;
    if (_playCue) _playCue("balloon_pop");
    Burst();
    auto& image = GetNode().RequireComponent<Image>();
    const Color shown = image.color;
    image.color = shown.WithAlpha(0);
    _button->SetInteractable(false);

    // The new balloon rises from below the screen to the old one's place, tappable once there.
    Node* node = &GetNode();
    Image* picture = &image;
    _respawn = _tweener->Delay(RespawnSeconds, [this, node, picture, shown] {
        auto& rt = Ui(*node);
        // The place to return to is read before the tween moves the node. Starting one canvas
        // height lower puts the balloon's centre at or past the bottom edge from any place on the
        // screen: on a canvas 600 high, a rest offset of 0 means a rise from 600 to 0.
        const Vec2 rest = rt.anchoredPosition;
        const float below = CanvasOf(*node) ? CanvasOf(*node)->size.y : 800.0f;
        picture->color = shown;
        _rise = _tweener->FromTo(rest + Vec2{0, below}, rest, RiseSeconds, [&rt](Vec2 p) { rt.anchoredPosition = p; })
                    .SetLink(node->Lifetime())
                    .OnComplete([this] {
                        _popped = false;
                        _button->SetInteractable(true);
                    });
    });
    _respawn.SetLink(node->Lifetime());
}

void MenuBalloon::Burst() {
    // Bits of the balloon's colour fly out and fade where it was.
    Node& burst = GetNode().Parent()->CreateChild("BalloonBurst");
    // The burst is a sibling of the balloon, not its child, so the bits do not follow when the
    // balloon is moved for its return.
    auto& rt = Ui(burst);
    const auto& at = Ui(GetNode());
    rt.anchorMin = rt.anchorMax = at.anchorMin;
    rt.anchoredPosition = at.anchoredPosition;
    rt.sizeDelta = at.sizeDelta;
    const Color tint = BalloonTint(GetNode().RequireComponent<MenuPicture>().Key());
    // Sizes follow the balloon's width: one 110 wide throws its bits 88 from the centre, each 19.8
    // across.
    const float reach = at.sizeDelta.x * 0.8f;
    for (int i = 0; i < BurstPieces; ++i) {
        Node& piece = burst.CreateChild("Piece" + std::to_string(i));
        auto& pr = Ui(piece);
        pr.sizeDelta = {at.sizeDelta.x * 0.18f, at.sizeDelta.x * 0.18f};
        auto& image = AddImage(piece, DiscSprite(), tint, false);
        // Spreads the pieces evenly round a full circle. Piece 0 flies to the right, and the last
        // stops one step short of it, so no two share a direction.
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / BurstPieces;
        const Vec2 to{reach * std::cos(angle), reach * std::sin(angle)};
        _tweener->FromTo(Vec2{}, to, BurstSeconds, [&pr](Vec2 p) { pr.anchoredPosition = p; }).SetLink(piece.Lifetime());
        _tweener->FromTo(1.0f, 0.0f, BurstSeconds, [&image](float a) { image.color.a = a; }).SetLink(piece.Lifetime());
    }
    Node* burstNode = &burst;
    // The extra 0.05 seconds give the pieces time to finish. This delay is not linked to the
    // burst's lifetime, so it has to check for itself that the node still exists.
    _tweener->Delay(BurstSeconds + 0.05f, [burstNode, life = burst.Lifetime()] {
        if (life.expired()) return;
        auto gone = burstNode->DetachFromParent();  // freed here
    });
}

void MenuButton::Bind(Button& button, Tweener& tweener, Node& face, std::function<void()> action) {
    Node* faceNode = &face;
    Tweener* clock = &tweener;
    _click = button.onClick.Subscribe([this, faceNode, clock, action = std::move(action)] {
        // A quick second tap restarts the punch from rest instead of stacking on the first.
        _punch.Kill();
        faceNode->SetLocalScale({1, 1});
        _punch = clock->Punch([faceNode] { return faceNode->LocalScale(); },
                              [faceNode](Vec2 s) { faceNode->SetLocalScale(s); }, PunchScale, PunchSeconds, 6, 1);
        _punch.SetLink(faceNode->Lifetime());
        // Runs after the punch has started, so a press that switches screens has already set its
        // feedback going. With an empty action the button only punches.
        if (action) action();
    });
}

// Tries every column count from one up and scores each by its cell height, marking ragged grids
// down. Take three square cells in 600 by 400 with gaps of 20 and a height cap that does not bite:
// one column scores 120, two give 190 but are ragged and score 167.2, three give 186.67 in a full
// row and win, so the cell is 186 by 186.
GridFit FitGrid(int count, Vec2 area, Vec2 spacing, float cellAspect, float maxCellHeight) {
    GridFit best;
    if (count <= 0 || cellAspect <= 0) return best;
    float bestHeight = -1, bestScore = -1;
    for (int columns = 1; columns <= count; ++columns) {
        // Rounds up, so 7 cells in 3 columns take 3 rows.
        int rows = (count + columns - 1) / columns;
        float width = (area.x - (columns - 1) * spacing.x) / columns;
        float height = (area.y - (rows - 1) * spacing.y) / rows;
        float h = std::min({height, width / cellAspect, maxCellHeight});
        // Full rows look calmer than a straggler: a ragged grid must win by more than a little.
        float score = count % columns == 0 ? h : h * 0.88f;
        // On a tie the fewer rows win: a wide row reads better than a tall stack.
        if (score > bestScore + 0.5f) {
            bestScore = score;
            bestHeight = h;
            best.columns = columns;
        }
    }
    // Gaps wider than the area make the heights negative; the cell then becomes zero. Rounding
    // down keeps the cells from outgrowing the area.
    bestHeight = std::max(0.0f, bestHeight);
    best.cell = {std::floor(bestHeight * cellAspect), std::floor(bestHeight)};
    return best;
}

// --- the handle ---

Node& MainMenu::Root() const { return _state->GetNode(); }
// These accessors read through to the state on the root node, so what they return is good only
// while that node lives. BuildMainMenu fills in the pointers before it creates the handle.
MenuModel& MainMenu::Model() const { return _state->model; }
MenuPresenter& MainMenu::Presenter() const { return *_state->presenter; }
CanvasSwitcher& MainMenu::Switcher() const { return *_state->switcher; }
MainMenuButtonSize& MainMenu::ButtonSize() const { return *_state->buttonSize; }
Node& MainMenu::Buttons() const { return *_state->buttons; }

Node* MainMenu::FindButton(GameType type) const {
    auto it = _state->topButtons.find(type);
    return it == _state->topButtons.end() ? nullptr : it->second;
}

Node* MainMenu::FindChoice(GameType type, std::string_view name) const {
    // Null means either that this kind has no screen of choices or that the name is not among
    // them.
    auto screen = _state->screens.find(type);
    if (screen == _state->screens.end()) return nullptr;
    auto it = screen->second.choices.find(name);
    return it == screen->second.choices.end() ? nullptr : it->second;
}

Node* MainMenu::FindOption(GameType type, std::string_view name) const {
    auto screen = _state->screens.find(type);
    if (screen == _state->screens.end()) return nullptr;
    auto it = screen->second.options.find(name);
    return it == screen->second.options.end() ? nullptr : it->second;
}

Node* MainMenu::FindBackButton(GameType type) const {
    auto screen = _state->screens.find(type);
    return screen == _state->screens.end() ? nullptr : screen->second.back;
}

void MainMenu::OnScreenSize(Vec2 screenSize) {
    auto& state = *_state;
    Canvas* canvas = CanvasOf(state.GetNode());
    TD_ASSERT(canvas != nullptr, "build the menu under a Canvas");
    // Comes first because the grid areas measured below are worked out from the canvas size.
    canvas->Fit(screenSize);
    float aspect = Camera::Aspect(screenSize);
    state.buttonSize->Apply(aspect);
    SizeGrid(*state.buttons);
    // The sets sit beside the back arrow on wide screens and below it on squarer ones.
    bool wide = aspect > MainMenuButtonSize::TabletMaxAspect;
    const float band = BackButtonSize + CardSpacing;
    for (auto& [type, screen] : state.screens) {
        auto& rt = screen.sets->RequireComponent<RectTransform>();
        // The offsets are assigned, not added to, so repeated calls do not pile up. On a wide
        // screen the left edge moves in by the band; on a squarer one the top edge moves down by
        // it. SizeGrid has to follow, since it measures the rect that results.
        rt.sizeDelta = wide ? Vec2{-band, 0} : Vec2{0, -band};
        rt.anchoredPosition = wide ? Vec2{band / 2, 0} : Vec2{0, band / 2};
        SizeGrid(*screen.sets);
        if (screen.optionsRow) SizeToggles(*screen.optionsRow);
    }
}

// --- building ---

MainMenu BuildMainMenu(Node& canvasNode, const MainMenuDeps& deps) {
    TD_ASSERT(CanvasOf(canvasNode) != nullptr, "build the menu under a node with a Canvas");
    auto& root = Stretched(canvasNode, "MainMenu");
    auto& state = root.AddComponent<MainMenuState>();
    SharedArt shared;

    BuildBackground(root, deps);
    auto& presenter = root.AddComponent<MenuPresenter>();
    state.presenter = &presenter;

    // The top-level screen.
    auto& top = Stretched(root, CanvasSwitcher::TopViewName);
    // The side columns are the grown-ups' corner buttons' (settings, rating, parents' corner).
    auto& tablet = Boxed(top, "Tablet", {TopSideBand, SafeMin.y}, {1 - TopSideBand, SafeMax.y});
    // The stricter margin wins on each side: max(0.07, 0.14) and min(0.93, 0.86) leave the phone
    // box 0.14 to 0.86 of the width, the same as the tablet's.
    auto& phone = Boxed(top, "Phone", {std::max(PhoneMin.x, TopSideBand), PhoneMin.y},
                        {std::min(PhoneMax.x, 1 - TopSideBand), PhoneMax.y});
    auto& buttons = MakeGrid(tablet, "Buttons");
    state.buttons = &buttons;
    for (const GameCard& card : deps.games) {
        Node* art = nullptr;
        GameType type = card.type;
        // A card with nothing to choose starts its game at once.
        std::function<void()> action = [&presenter, type] { presenter.ToGameType(static_cast<int>(type)); };
        if (card.choices.empty()) action = card.start;
        auto& button = MakeButton(buttons, std::string(ToString(type)), deps, shared, card.color, std::move(action), art);
        FillArt(*art, card.art, deps, shared);
        state.topButtons[type] = &button;
    }
    auto& buttonSize = top.AddComponent<MainMenuButtonSize>();
    buttonSize.tablet = &tablet;
    buttonSize.phone = &phone;
    buttonSize.buttons = &buttons;
    state.buttonSize = &buttonSize;
    deps.views.Register(CanvasSwitcher::TopViewName, CanvasSwitcher::Category, top);

    // One screen per kind: its choices and the way back.
    for (const GameCard& card : deps.games) {
        if (card.choices.empty()) continue;
        GameType type = card.type;
        auto name = CanvasSwitcher::ViewName(type);
        auto& view = Stretched(root, name);
        auto& screen = state.screens[type];
        screen.view = &view;
        auto& area = Boxed(view, "Sets", SafeMin, SafeMax);
        area.AddComponent<GridLayoutGroup>().spacing = {MainMenu::CardSpacing, MainMenu::CardSpacing};
        screen.sets = &area;
        if (!card.options.empty()) BuildOptions(view, area, screen, card.options, shared);
        for (const MenuChoice& choice : card.choices) {
            Node* art = nullptr;
            auto& button = MakeButton(area, choice.name, deps, shared, choice.color, choice.start, art);
            FillArt(*art, choice.art, deps, shared);
            screen.choices[choice.name] = &button;
        }
        Node* backArt = nullptr;
        auto& back =
            MakeButton(view, "Back", deps, shared, Color::White(), [&presenter] { presenter.Back(); }, backArt);
        auto& backRt = back.RequireComponent<RectTransform>();
        // A single anchor point and a top-left pivot hang the button from the safe corner at a
        // fixed size: on a 1000 by 600 canvas its corner is at 50, 36.
        backRt.anchorMin = backRt.anchorMax = SafeMin;
        backRt.pivot = {0, 0};
        backRt.anchoredPosition = {};
        backRt.sizeDelta = {MainMenu::BackButtonSize, MainMenu::BackButtonSize};
        backArt->RequireComponent<AspectRatioFitter>().aspectRatio = 1;  // the back card is square
        auto& arrow = Boxed(*backArt, "Arrow", {0.2f, 0.2f}, {0.8f, 0.8f});
        AddImage(arrow, shared.arrow, ArrowColor, false);
        screen.back = &back;
        deps.views.Register(name, CanvasSwitcher::Category, view);
    }

    presenter.Init(state.model, deps.backButtons, deps.quitApp);
    auto& switcher = root.AddComponent<CanvasSwitcher>();
    state.switcher = &switcher;
    MainMenu menu(state);
    // Gives the grids their first sizes; it relies on buttons, buttonSize and each screen's sets,
    // all filled in above.
    menu.OnScreenSize(deps.screenSize);
    // Comes last, because the switcher shows views by name and each has to be registered by then.
    switcher.Init(state.model, deps.views, deps.fullScreenGamesActive, deps.mainCamera, deps.menuParticles,
                  deps.masterCanvas);
    return menu;
}

}  // namespace td
