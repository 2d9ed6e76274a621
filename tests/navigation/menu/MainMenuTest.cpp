/*
 * Builds the whole main menu from the games' own cards and checks its choices, layouts, taps,
 * pictures and balloons. MenuRig supplies a fake sprite store, a virtual clock and recorders for
 * what the cards start; Build fills the store, makes the menu and settles it. A tap goes through
 * the input router at the node's place on the screen, so a test settles between a change of view
 * and a tap on the new one. Expected choices come from fresh cards through ChoicesOf, and results
 * are read from the menu's nodes, its model or the recorders.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Input.h"
#include "engine/assets/AssetManifest.h"
#include "content/GameElementProviders.h"
#include "engine/core/Random.h"
#include "games/maze/MazeModule.h"
#include "games/memory/MemoryModule.h"
#include "games/numbers/NumbersModule.h"
#include "games/popit/PopitModule.h"
#include "games/puzzle/PuzzleModule.h"
#include "games/scratch/ScratchModule.h"
#include "tests/common/GameSignalBus.h"
#include "navigation/menu/MainMenu.h"
#include "tests/common/FakeAssetStore.h"

namespace td {
namespace {

// A menu on a 1280 × 800 reference canvas with everything it talks to.
struct MenuRig {
    MenuRig() {
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
    }

    // A sprite for each picture the menu may ask for, except the missing ones.
    void FillStore(const std::set<std::string>& missing = {}) {
        // The keys are made by pattern: farm_1 to farm_12, likewise for africa_, d and food_, then
        // digit_0 to digit_9 and shape_1 to shape_10. A picture newly used by the menu has to be
        // added here, or it counts as missing.
        std::vector<std::string> keys;
        for (auto prefix : {"farm_", "africa_", "d", "food_"})
            for (int i = 1; i <= 12; ++i) keys.push_back(fmt::format("{}{}", prefix, i));
        for (int i = 0; i <= 9; ++i) keys.push_back(fmt::format("digit_{}", i));
        for (int i = 1; i <= 10; ++i) keys.push_back(fmt::format("shape_{}", i));
        for (auto key : {"africa_1_half_l", "africa_1_half_r", "h1", "h2", "h3", "balloon_red", "balloon_blue",
                         "balloon_green", "balloon_yellow", "star", "sea_fish", "sea_crab", "forest_char_fox",
                         "forest_char_hedgehog", "parachute", "box"})
            keys.push_back(key);
        for (auto& key : keys) {
            if (missing.contains(key)) continue;
            // Kept in the map as well as in the store, so a test can ask whether an image holds
            // this very sprite.
            sprites[key] = Sprite::FromTexture(std::make_shared<PixelTexture>(4, 4), key);
            store->Add(key, sprites[key]);
        }
    }

    MainMenu& Build(Vec2 screenSize = {1280, 800}, bool settle = true) {
        // Fills the store only when no sprites were made yet, so a test that wants a picture
        // missing calls FillStore itself before Build.
        if (sprites.empty()) FillStore();
        screen = screenSize;
        input.SetScreenSize(screenSize);
        menu.emplace(BuildMainMenu(canvas, MainMenuDeps{
                                               .sprites = loader,
                                               .views = views,
                                               .tweener = tweener,
                                               .backButtons = backButtons,
                                               .quitApp = [this] { ++quits; },
                                               .games = Cards(),
                                               .screenSize = screenSize,
                                               .playCue = [this](std::string_view cue) { cues.emplace_back(cue); },
                                           }));
        if (settle) Settle();
        return *menu;
    }
    // The games' own cards, in menu order, starting into the recorders below.
    std::vector<GameCard> Cards() {
        // Copied into the puzzle cards and the scratch card, so their starts land in one list. The
        // maze, memory, pop-it and numbers cards start in their own ways and leave that list
        // alone.
        auto start = [this](const StartGameData& d) { started.push_back(d); };
        std::vector<GameCard> cards;
        for (GameType type : PuzzleKinds()) cards.push_back(PuzzleCard(type, start));
        // The scratch card reports just a set name, so the kind is added here to give the same
        // record as a puzzle.
        cards.push_back(ScratchCard([start](const std::string& set) { start({GameType::ScratchPictureDrawing, set}); }));
        cards.push_back(MazeCard([this](MazeTheme t, MazeShape sh, int from, int to) { mazes.push_back({t, sh, from, to}); }));
        cards.push_back(MemoryCard(memory));
        cards.push_back(PopitCard([this](const std::string& board) { popits.push_back(board); }));
        cards.push_back(NumbersCard([this] { ++numbersStarts; }));
        return cards;
    }
    void Settle() {
        // The clock runs before the layout, so the rectangles are worked out for the views as they
        // stand after the fades.
        clock.Advance(0.5);
        LayoutCanvases(root, screen);
    }
    Rect ScreenRect(Node& node) {
        return ScreenRectOf(node.RequireComponent<RectTransform>(), *CanvasOf(node));
    }
    // The offset is added to the node's middle in screen pixels. The clock is not moved, so
    // whatever the tap sets off has not advanced yet when this returns.
    void Tap(Node& node, Vec2 beside = {}) {
        LayoutCanvases(root, screen);
        Vec2 at = ScreenRect(node).Center() + beside;
        input.PointerDown(0, at);
        input.PointerUp(0, at);
        input.EndFrame();
    }

    // The clock comes first because the tweener and the sprite store take it when they are built.
    // Members are destroyed in reverse order, so it outlives them too.
    FrameScheduler clock;
    Tweener tweener{clock};
    ViewManager views{tweener};
    std::shared_ptr<FakeAssetStore<Sprite>> store = std::make_shared<FakeAssetStore<Sprite>>(clock);
    KeyedAssetLoader<Sprite> loader{store};
    BackButtonEditorProvider backKey;
    BackButtonService backButtons{backKey};
    Node root{"Root"};
    Node& canvas = root.CreateChild("Canvas");
    InputRouter input{root};
    Vec2 screen{1280, 800};
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    std::optional<MainMenu> menu;
    std::vector<StartGameData> started;
    std::vector<MazeChoice> mazes;
    int quits = 0;
    std::vector<std::string> cues;
    GameElementSetProviderMock catalog;
    testing::DeclaredSignalBus bus;
    Random random{7};
    MemoryGame memory{catalog, bus, clock, random};
    int numbersStarts = 0;
    std::vector<std::string> popits;
};

// What a kind's screen offers besides its options, by choice name.
std::vector<std::string> ChoicesOf(MenuRig& rig, GameType type) {
    std::vector<std::string> names;
    // Asks new cards and not the built menu, which gives the tests an expectation that doesn't
    // depend on the nodes they check. A kind with no choices gives an empty list.
    for (auto& card : rig.Cards())
        if (card.type == type)
            for (auto& choice : card.choices) names.push_back(choice.name);
    return names;
}

std::string MazeName(MazeTheme theme, MazeShape shape) { return fmt::format("Maze.{}.{}", ToString(theme), ToString(shape)); }
std::string SizeName(MemoryGameSize size) { return "Size." + std::to_string(static_cast<int>(size)); }

const GameType AllKinds[] = {GameType::Shadows, GameType::Halves, GameType::Feed,
                             GameType::Houses,  GameType::ScratchPictureDrawing, GameType::Maze,
                             GameType::Memory,  GameType::Popit, GameType::NumbersLearning};

TEST(MenuSetsTest, EachKindOffersTheSetsThatMakeSenseForIt) {
    using S = std::vector<std::string>;
    struct Case {
        GameType type;
        S sets;
    };
    const Case cases[] = {
        {GameType::Shadows, {"element_set_1", "element_set_2", "element_set_3", "element_set_4", "element_set_5"}},
        {GameType::Halves, {"element_set_1", "element_set_2", "element_set_3", "element_set_4", "element_set_5"}},
        {GameType::Feed, {"element_set_1", "element_set_2", "element_set_3"}},
        {GameType::Houses, {"element_set_3"}},
        {GameType::ScratchPictureDrawing, {"element_set_1", "element_set_2", "element_set_3"}},
        {GameType::Maze, {}},
        {GameType::Memory, {"element_set_1", "element_set_2", "element_set_3"}},
        {GameType::Popit, {}},
        {GameType::NumbersLearning, {}},
    };
    MenuRig rig;
    for (auto& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        std::vector<std::string> sets;
        // Takes the names that have the prefix at position 0, so the maze and pop-it choices,
        // named Maze. and Popit., don't count as sets.
        for (auto& name : ChoicesOf(rig, c.type))
            if (name.rfind("element_set_", 0) == 0) sets.push_back(name);
        EXPECT_EQ(sets, c.sets);
    }
}

TEST(MenuSetsTest, EveryOfferedSetHasItsButtonAndNoOtherDoes) {
    MenuRig rig;
    auto& menu = rig.Build();
    const char* allSets[] = {"element_set_1", "element_set_2", "element_set_3", "element_set_4", "element_set_5"};
    for (GameType type : AllKinds) {
        SCOPED_TRACE(ToString(type));
        auto offered = ChoicesOf(rig, type);
        for (auto* set : allSets) {
            // One flag covers both directions: an offered set must have a button, and a set that
            // is not offered must have none.
            bool expected = std::find(offered.begin(), offered.end(), set) != offered.end();
            Node* button = menu.FindChoice(type, set);
            EXPECT_EQ(button != nullptr, expected) << set;
            if (button) {
                EXPECT_EQ(button->GetPath(),
                          fmt::format("/Root/Canvas/MainMenu/MainMenu.{}/Sets/{}", ToString(type), set));
            }
        }
        ASSERT_NE(menu.FindButton(type), nullptr);
        if (type == GameType::NumbersLearning) {  // nothing to choose: no screen of its own
            EXPECT_EQ(menu.FindBackButton(type), nullptr);
            continue;
        }
        ASSERT_NE(menu.FindBackButton(type), nullptr);
        EXPECT_EQ(menu.FindBackButton(type)->Name(), "Back");
        EXPECT_EQ(menu.FindButton(type)->Parent(), &menu.Buttons());
    }
}

// Every button inside the screen minus a 4 % band, at least 120 canvas pixels a side, none overlapping.
void ExpectUsable(MenuRig& rig, const std::vector<Node*>& buttons) {
    const Vec2 s = rig.screen;
    // Leaves 4 % free on each side, hence 92 % of the width and height. On 1280 × 800 that is a
    // margin of 51.2 and 32 pixels round an area of 1177.6 × 736.
    const Rect safe{0.04f * s.x, 0.04f * s.y, 0.92f * s.x, 0.92f * s.y};
    std::vector<Rect> rects;
    for (Node* button : buttons) {
        // A failed ASSERT leaves this helper and not the calling test, so the caller still goes on
        // after a missing button.
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->GetPath());
        EXPECT_TRUE(button->ActiveInHierarchy());
        Rect r = rig.ScreenRect(*button);
        // The limit is in canvas pixels while the rectangle is in screen pixels: at a scale of
        // 0.5, a button 60 screen pixels wide counts as 120.
        float scale = CanvasOf(*button)->scaleFactor;
        EXPECT_GE(r.w / scale, 120);
        EXPECT_GE(r.h / scale, 120);
        EXPECT_TRUE(safe.Contains({r.x, r.y}) && safe.Contains({r.x + r.w, r.y + r.h}))
            << r.x << "," << r.y << " " << r.w << "x" << r.h << " on " << s.x << "x" << s.y;
        for (auto& other : rects) {
            // Two rectangles are apart when one ends before the other begins on either axis;
            // sharing an edge is allowed. Comparing with the earlier buttons alone covers each
            // pair once.
            bool apart = r.x + r.w <= other.x || other.x + other.w <= r.x || r.y + r.h <= other.y ||
                         other.y + other.h <= r.y;
            EXPECT_TRUE(apart) << "overlaps another button";
        }
        rects.push_back(r);
    }
}

TEST(MainMenuLayoutTest, EveryScreenStaysUsableFromFourByThreeToTwentyOneByNine) {
    struct Case {
        Vec2 screen;
        const char* layout;
    };
    // 16:10 is past the tablet limit of 1.4 already.
    const Case cases[] = {{{1024, 768}, "Tablet"}, {{1280, 800}, "Phone"}, {{2400, 1080}, "Phone"}};
    // Width over height picks the layout: 1024 / 768 is about 1.33 and stays under the limit,
    // while 1280 / 800 is 1.6 and 2400 / 1080 about 2.22.
    for (auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.screen.x, c.screen.y));
        MenuRig rig;
        auto& menu = rig.Build(c.screen);
        EXPECT_EQ(menu.Buttons().Parent()->Name(), c.layout);

        std::vector<Node*> top;
        for (GameType type : AllKinds) top.push_back(menu.FindButton(type));
        ExpectUsable(rig, top);

        for (GameType type : AllKinds) {
            if (type == GameType::NumbersLearning) continue;
            SCOPED_TRACE(ToString(type));
            // Opens the kind through the presenter, not by a tap, and goes from one kind straight
            // to the next. Settle then lets the old view fade out before anything is measured.
            menu.Presenter().ToGameType(static_cast<int>(type));
            rig.Settle();
            std::vector<Node*> buttons{menu.FindBackButton(type)};
            for (auto& name : ChoicesOf(rig, type)) buttons.push_back(menu.FindChoice(type, name));
            ExpectUsable(rig, buttons);
            if (type == GameType::Memory) {
                // The size toggles are smaller than cards but still a big finger's target.
                std::vector<Node*> toggles;
                for (MemoryGameSize size : AllMemoryGameSizes) toggles.push_back(menu.FindOption(type, SizeName(size)));
                for (Node* t : toggles) {
                    ASSERT_NE(t, nullptr);
                    Rect r = rig.ScreenRect(*t);
                    EXPECT_GE(r.w / CanvasOf(*t)->scaleFactor, 80) << t->GetPath();
                    for (Node* b : buttons) {
                        Rect o = rig.ScreenRect(*b);
                        EXPECT_TRUE(r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y)
                            << t->GetPath() << " overlaps " << b->GetPath();
                    }
                }
            }
        }
    }
}

TEST(MainMenuLayoutTest, AResizeMovesTheButtonsBetweenTheLayouts) {
    MenuRig rig;
    auto& menu = rig.Build({1024, 768});
    EXPECT_EQ(menu.Buttons().Parent()->Name(), "Tablet");
    menu.OnScreenSize({2400, 1080});
    EXPECT_EQ(menu.Buttons().Parent()->Name(), "Phone");
    // 1280 / 960 is about 1.33, below the limit of 1.4, so the buttons go back to the tablet
    // layout.
    menu.OnScreenSize({1280, 960});
    EXPECT_EQ(menu.Buttons().Parent()->Name(), "Tablet");
}

TEST(MainMenuInputTest, TappingAKindThenASetStartsThatGame) {
    struct Case {
        GameType type;
        const char* set;
    };
    const Case cases[] = {{GameType::Shadows, "element_set_4"},
                          {GameType::Halves, "element_set_5"},
                          {GameType::Feed, "element_set_2"},
                          {GameType::Houses, "element_set_3"},
                          {GameType::ScratchPictureDrawing, "element_set_1"}};
    MenuRig rig;
    auto& menu = rig.Build({2400, 1080});
    for (auto& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        rig.started.clear();
        rig.Tap(*menu.FindButton(c.type));
        EXPECT_EQ(menu.Model().GameType.Value(), c.type);
        // The new view has to be in and laid out before its choice is tapped, as the tap aims at
        // the node's place on the screen.
        rig.Settle();
        rig.Tap(*menu.FindChoice(c.type, c.set));
        ASSERT_EQ(rig.started.size(), 1u);
        EXPECT_EQ(rig.started[0].GameType, c.type);
        EXPECT_EQ(rig.started[0].SetName, c.set);
        rig.Settle();
        // Starting a game leaves the menu on the kind's screen, so the way back is tapped for the
        // next case to begin at the top.
        rig.Tap(*menu.FindBackButton(c.type));
        EXPECT_EQ(menu.Model().GameType.Value(), std::nullopt);
        rig.Settle();
    }
    EXPECT_EQ(rig.quits, 0);
}

TEST(MainMenuInputTest, AViewOnItsWayOutTakesNoTaps) {
    MenuRig rig;
    auto& menu = rig.Build();
    rig.Tap(*menu.FindButton(GameType::Feed));
    rig.Tap(*menu.FindButton(GameType::Houses));  // the top view is fading out
    EXPECT_EQ(menu.Model().GameType.Value(), GameType::Feed);
}

TEST(MainMenuInputTest, APressPunchesTheButtonAndSettlesBack) {
    MenuRig rig;
    auto& menu = rig.Build();
    Node& face = *menu.FindChoice(GameType::Shadows, "element_set_1");
    menu.Presenter().ToGameType(static_cast<int>(GameType::Shadows));
    rig.Settle();
    // The scale is read from the child named Face, which is the part the punch moves.
    Node& moving = *face.FindChild("Face");
    rig.Tap(face);
    rig.Tap(face);  // a quick second tap restarts the punch
    float swing = 0;
    // Samples 15 frames, a quarter of a second, and keeps the largest distance from scale 1 in
    // either direction. The upper limit below fails if the second punch adds to the first.
    for (int frame = 0; frame < 15; ++frame) {
        rig.clock.Tick(1.0 / 60);
        swing = std::max(swing, std::abs(moving.LocalScale().x - 1));
    }
    EXPECT_GT(swing, 0.03f);
    EXPECT_LE(swing, MenuButton::PunchScale.x + 1e-4f);
    rig.clock.Advance(MenuButton::PunchSeconds);
    EXPECT_EQ(moving.LocalScale(), (Vec2{1, 1}));
    EXPECT_EQ(rig.started.size(), 2u);
}

TEST(MainMenuPicturesTest, PicturesAppearOnlyOnceTheirSpritesArrive) {
    MenuRig rig;
    rig.FillStore({"h3"});  // the volcano is lost
    LogCapture log;
    // Not settled, because settling would move the clock and let the sprites arrive before the
    // images are checked as disabled.
    rig.Build({1280, 800}, false);
    auto pictures = rig.root.GetComponentsInChildren<MenuPicture>();
    ASSERT_GT(pictures.size(), 20u);
    for (auto* p : pictures) EXPECT_FALSE(p->GetNode().RequireComponent<Image>().enabled) << p->Key();

    rig.clock.Tick(1.0 / 60);
    bool sawVolcano = false;
    for (auto* p : pictures) {
        SCOPED_TRACE(p->Key());
        auto& image = p->GetNode().RequireComponent<Image>();
        // The lookup by operator[] below runs only when this is true. On a missing key it would
        // add an empty entry, and contains would then report the key as held.
        bool held = rig.sprites.contains(p->Key());
        EXPECT_EQ(image.enabled, held);
        EXPECT_EQ(image.sprite, held ? rig.sprites[p->Key()] : nullptr);
        sawVolcano |= p->Key() == "h3";
    }
    EXPECT_TRUE(sawVolcano);
    // The shadow is the same sprite, still tinted dark after it arrived.
    std::vector<Color> elephants;
    for (auto* p : pictures)
        if (p->Key() == "africa_10") elephants.push_back(p->GetNode().RequireComponent<Image>().color);
    // Tree order gives the picture itself first, in white, and then its shadow, black at 0.75
    // alpha. The whole list is compared, so a third use of africa_10 in the menu would need adding
    // here.
    EXPECT_EQ(elephants, (std::vector<Color>{Color::White(), Color{0, 0, 0, 0.75f}}));
    EXPECT_TRUE(log.Contains("Menu: the picture 'h3' is missing"));
}


// --- the maze screen ---

// The picture keys and drawn sprites on a button's card, in tree order.
struct CardArt {
    std::vector<std::string> pictures;
    std::vector<Sprite*> drawn;
};
CardArt ArtOf(Node& button) {
    CardArt art;
    // Visits the button's subtree, so both lists are in tree order and can be compared as they
    // stand. The sprites are raw pointers, valid only while something else, such as the menu's
    // images, keeps them alive.
    button.Visit([&](Node& n) {
        if (auto* p = n.GetComponent<MenuPicture>()) art.pictures.push_back(p->Key());
        if (n.Name().rfind("Drawn.", 0) == 0) art.drawn.push_back(n.RequireComponent<Image>().sprite.get());
    });
    return art;
}

TEST(MazeMenuTest, TheMazeScreenOffersEveryThemeWithEveryShapeOverLevelsThatExist) {
    std::string error;
    // Reads the real catalogue from the assets folder and not a fake, so a level missing from it
    // fails this test.
    auto manifest = AssetManifest::Load(std::string(TD_ASSETS_DIR) + "/manifest.json", error);
    ASSERT_TRUE(manifest) << error;
    MenuRig rig;
    auto& menu = rig.Build();
    auto offered = OfferedMazes();
    ASSERT_EQ(offered.size(), 4u);
    std::set<std::pair<MazeTheme, MazeShape>> pairs;
    for (auto& m : offered) {
        SCOPED_TRACE(MazeGame::AddressBase(m.theme, m.shape));
        pairs.insert({m.theme, m.shape});
        Node* button = menu.FindChoice(GameType::Maze, MazeName(m.theme, m.shape));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetPath(), fmt::format("/Root/Canvas/MainMenu/MainMenu.Maze/Sets/Maze.{}.{}",
                                                 ToString(m.theme), ToString(m.shape)));
        EXPECT_GE(m.fromNum, 1);
        EXPECT_LE(m.fromNum, m.toNum);
        // Every level the button may pick is in the catalogue, as data.
        for (int n = m.fromNum; n <= m.toNum; ++n) {
            // An entry's id is the address base, a space and the level number. The range includes
            // both ends, so fromNum and toNum are looked up too.
            auto id = fmt::format("{} {}", MazeGame::AddressBase(m.theme, m.shape), n);
            const AssetEntry* entry = manifest->Find(id);
            ASSERT_NE(entry, nullptr) << id;
            EXPECT_EQ(entry->type, AssetType::Data) << id;
        }
    }
    EXPECT_EQ(pairs.size(), 4u);
    ASSERT_NE(menu.FindButton(GameType::Maze), nullptr);
    ASSERT_NE(menu.FindBackButton(GameType::Maze), nullptr);
}

TEST(MazeMenuTest, TappingAMazeButtonStartsThatMazeOverItsRange) {
    MenuRig rig;
    auto& menu = rig.Build({2400, 1080});
    rig.Tap(*menu.FindButton(GameType::Maze));
    EXPECT_EQ(menu.Model().GameType.Value(), GameType::Maze);
    rig.Settle();
    for (auto& m : OfferedMazes()) {
        SCOPED_TRACE(MazeGame::AddressBase(m.theme, m.shape));
        rig.mazes.clear();
        rig.Tap(*menu.FindChoice(GameType::Maze, MazeName(m.theme, m.shape)));
        ASSERT_EQ(rig.mazes.size(), 1u);
        EXPECT_EQ(rig.mazes[0].theme, m.theme);
        EXPECT_EQ(rig.mazes[0].shape, m.shape);
        EXPECT_EQ(rig.mazes[0].fromNum, m.fromNum);
        EXPECT_EQ(rig.mazes[0].toNum, m.toNum);
        rig.Settle();
    }
    // Mazes start through their own callback, so the list for session games has to stay empty.
    EXPECT_TRUE(rig.started.empty());
}

TEST(MazeMenuTest, ThemesShowTheirOwnCreaturesAndShapesTheirOwnMaze) {
    MenuRig rig;
    auto& menu = rig.Build();
    auto art = [&](MazeTheme t, MazeShape s) { return ArtOf(*menu.FindChoice(GameType::Maze, MazeName(t, s))); };
    auto waterRect = art(MazeTheme::Water, MazeShape::Rect), waterCircle = art(MazeTheme::Water, MazeShape::Circle);
    auto forestRect = art(MazeTheme::Forest, MazeShape::Rect), forestCircle = art(MazeTheme::Forest, MazeShape::Circle);
    for (auto* a : {&waterRect, &waterCircle, &forestRect, &forestCircle}) {
        ASSERT_EQ(a->drawn.size(), 1u);
        ASSERT_NE(a->drawn[0], nullptr);
        EXPECT_FALSE(a->pictures.empty());
    }
    // Same theme: same creatures; other theme: none in common.
    EXPECT_EQ(waterRect.pictures, waterCircle.pictures);
    EXPECT_EQ(forestRect.pictures, forestCircle.pictures);
    for (auto& key : waterRect.pictures)
        EXPECT_EQ(std::count(forestRect.pictures.begin(), forestRect.pictures.end(), key), 0) << key;
    // Same shape: the same drawing; other shape: another one.
    EXPECT_EQ(waterRect.drawn[0]->name, forestRect.drawn[0]->name);
    // Names are compared, not pointers, so the two buttons may hold separate sprites of the same
    // drawing.
    EXPECT_EQ(waterCircle.drawn[0]->name, forestCircle.drawn[0]->name);
    EXPECT_NE(waterRect.drawn[0]->name, waterCircle.drawn[0]->name);
}

TEST(MemoryMenuTest, TheChosenSizeAndTheTappedSetStartTheBoard) {
    MenuRig rig;
    auto& menu = rig.Build();
    rig.Tap(*menu.FindButton(GameType::Memory));
    rig.Settle();
    // One toggle is on from the start, so a set tapped at once still deals a board.
    int on = 0;
    for (MemoryGameSize size : AllMemoryGameSizes) on += menu.FindOption(GameType::Memory, SizeName(size))->RequireComponent<Toggle>().isOn.Value();
    EXPECT_EQ(on, 1);

    rig.Tap(*menu.FindOption(GameType::Memory, SizeName(MemoryGameSize::Size12)));
    EXPECT_EQ(rig.memory.Size(), MemoryGameSize::Size12);
    EXPECT_TRUE(menu.FindOption(GameType::Memory, SizeName(MemoryGameSize::Size12))->RequireComponent<Toggle>().isOn.Value());
    EXPECT_FALSE(menu.FindOption(GameType::Memory, SizeName(MemoryGameSize::Size4))->RequireComponent<Toggle>().isOn.Value());
    rig.Tap(*menu.FindOption(GameType::Memory, SizeName(MemoryGameSize::Size12)));  // a second tap keeps the choice
    EXPECT_EQ(rig.memory.Size(), MemoryGameSize::Size12);

    rig.Tap(*menu.FindChoice(GameType::Memory, "element_set_2"));
    auto round = rig.memory.CurrentRound().Value();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->Cards().size(), 12u);
    // With position 0, rfind tests the prefix alone and returns 0 on a match. The africa_ prefix
    // shows that the tapped set, element_set_2, is the one that was dealt.
    EXPECT_EQ(round->Cards()[0]->ID().rfind("africa_", 0), 0u);
    EXPECT_TRUE(rig.started.empty());  // the memory game is not a session game
}

TEST(FullScreenGamesMenuTest, PopitBoardsAndTheCountingGameStartFromTheirButtons) {
    MenuRig rig;
    auto& menu = rig.Build();
    // This kind has no screen of its own, so the tap starts the game at once and the model stays
    // without a kind.
    rig.Tap(*menu.FindButton(GameType::NumbersLearning));
    EXPECT_EQ(rig.numbersStarts, 1);
    EXPECT_EQ(menu.Model().GameType.Value(), std::nullopt);

    rig.Tap(*menu.FindButton(GameType::Popit));
    rig.Settle();
    for (auto& board : OfferedPopitBoards()) {
        SCOPED_TRACE(board);
        Node* button = menu.FindChoice(GameType::Popit, "Popit." + board);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetPath(), "/Root/Canvas/MainMenu/MainMenu.Popit/Sets/Popit." + board);
        // The pop-it screen stays open after a start, so the next board can be tapped without
        // opening it again. The boards are recorded in tapping order.
        rig.Tap(*button);
    }
    EXPECT_EQ(rig.popits, (std::vector<std::string>{"rect", "hexagon"}));
}

TEST(MenuBalloonTest, ATapPopsABalloonWithASoundAndABurstAndANewOneFloatsUpLater) {
    MenuRig rig;
    auto& menu = rig.Build();
    Node* balloon = menu.Root().Find("Background/Decoration.balloon_red");
    ASSERT_NE(balloon, nullptr);
    // The same node comes back as the new balloon, so this reference stays good through the pop
    // and the return. The colour and place saved next are what it must come back to.
    auto& image = balloon->RequireComponent<Image>();
    const Color shown = image.color;
    const Vec2 rest = balloon->RequireComponent<RectTransform>().anchoredPosition;
    ASSERT_GT(shown.a, 0.5f);

    // The offset is one full width from the middle, which is half a width past the edge: for a
    // balloon 100 wide, the tap falls 50 beyond it.
    rig.Tap(*balloon, {balloon->RequireComponent<RectTransform>().rect.w, 0});
    EXPECT_FALSE(balloon->RequireComponent<MenuBalloon>().Popped()) << "a tap beside the balloon";
    EXPECT_TRUE(rig.cues.empty());

    rig.Tap(*balloon);
    EXPECT_TRUE(balloon->RequireComponent<MenuBalloon>().Popped());
    EXPECT_EQ(rig.cues, std::vector<std::string>{"balloon_pop"});
    // The node stays in the tree and just turns transparent, so the next tap lands on the same
    // place and must be ignored.
    EXPECT_EQ(image.color.a, 0) << "gone at once";
    EXPECT_NE(balloon->Parent()->FindChild("BalloonBurst"), nullptr);
    rig.Tap(*balloon);
    EXPECT_EQ(rig.cues.size(), 1u) << "nothing left there to pop";

    rig.clock.Advance(MenuBalloon::BurstSeconds + 0.1);
    EXPECT_EQ(balloon->Parent()->FindChild("BalloonBurst"), nullptr) << "the burst clears itself";

    // The waits add up from the pop, so by now the pause is over and the rise is under way. Here y
    // grows downwards, so a larger value means lower than the resting place.
    rig.clock.Advance(MenuBalloon::RespawnSeconds + MenuBalloon::RiseSeconds / 2);
    EXPECT_EQ(image.color, shown);
    EXPECT_GT(balloon->RequireComponent<RectTransform>().anchoredPosition.y, rest.y) << "still rising from below";
    // A whole rise more than covers what is left of it, after which the height must match the
    // saved one exactly.
    rig.clock.Advance(MenuBalloon::RiseSeconds);
    EXPECT_EQ(balloon->RequireComponent<RectTransform>().anchoredPosition.y, rest.y);
    rig.Tap(*balloon);
    EXPECT_EQ(rig.cues.size(), 2u) << "the new balloon pops too";
}

}  // namespace
}  // namespace td
