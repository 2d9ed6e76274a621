// The zone views: the silhouette's fades, the pieces of Feed, Houses and Halves, the presenters
// of other games staying still, and the flippers.
#include <gtest/gtest.h>

#include "games/puzzle/views/BoardGeometry.h"
#include "games/puzzle/views/StandInPicture.h"
#include "tests/games/puzzle/views/PuzzleViewsTestSupport.h"

namespace td {
namespace {

using Mode = DropZoneModel::DropZoneMode;

void ExpectColor(Color actual, Color expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Zone tests mostly set a zone's mode by hand, which exercises the views without needing a correct
// answer from the round.
class ZoneViewsTest : public testing::PuzzleScreenTest {
protected:
    // Plays a game until its four zones are shown and their pictures have faded in.
    void ShowBoard(const char* set, GameType type) {
        Start(set, type);
        // The fourth zone is shown at 1.2 s. The first 0.05 s lets its picture arrive, then comes
        // the whole fade, and the last 0.05 s is a margin so no check lands on the fade's final
        // frame.
        Run(1.2 + 0.05 + DropZonePresenterBase::FadeDuration + 0.05);
    }
    // The loaded piece is the first child of the zone's feedRoot. Gives null when no piece hangs
    // there, so assert the result before using it.
    Image* PieceImage(size_t zone, const char* name) {
        Node* root = screen.zones[zone].feedRoot;
        return root->ChildCount() ? FindImage(root->Child(0), name) : nullptr;
    }
};

TEST_F(ZoneViewsTest, TheSilhouetteFadesInAndResolvesToThePicturesColour) {
    struct Case {
        const char* set;
        bool tinted;
    };
    // Runs the same fade for a set without a tint and one with a tint. The clock carries on
    // between the two, so the times below count from each Start.
    for (const Case c : {Case{"element_set_1", false}, Case{"element_set_4", true}}) {
        SCOPED_TRACE(c.set);
        Start(c.set, GameType::Shadows);
        Frame();  // the first zone's picture arrives
        Image* image = screen.zones[0].shadowImage;
        ASSERT_TRUE(image->enabled);
        EXPECT_EQ(image->color.r, 0);
        EXPECT_LT(image->color.a, 0.06f) << "it starts unseen: at most a frame into its fade";
        // About halfway through the fade: the alpha has left zero but is still clearly below its
        // final value. A silhouette that appeared at once would fail the upper bound.
        Run(0.3);
        EXPECT_GT(image->color.a, 0.2f);
        EXPECT_LT(image->color.a, DropZoneShadowPresenter::ShadowColor.a - 0.02f);
        Run(0.31);
        // The finished silhouette is black at alpha 190/255, about 0.75.
        ExpectColor(image->color, {0, 0, 0, 190.0f / 255.0f});

        // Solving recolours the same image in place: from translucent black to white, which shows
        // the picture in its own colours, or to the round's tint. The alpha climbs from about 0.75
        // to 1, so halfway it must already be above its starting value.
        screen.zones[0].model->Mode.Set(Mode::Solved);
        const Color target = c.tinted ? *colors.Color().Value() : Color::White();
        ASSERT_EQ(colors.Color().Value().has_value(), c.tinted);
        Run(0.3);
        EXPECT_GT(image->color.a, 190.0f / 255.0f);
        Run(0.31);
        ExpectColor(image->color, target);
        game.StopGame();
    }
}

TEST_F(ZoneViewsTest, PresentersOfAnotherGameOrOfNoGameIgnoreTheirZone) {
    // No game: nothing reacts to a shown zone.
    auto& zone = screen.zones[1];
    // The zone is filled by hand, with no game started, so the presenters are given a real element
    // and a real Shown and must still do nothing.
    zone.model->GameEllement.Set(std::make_shared<GameElementModel>(GameElementProviderMock::BuildCatalog()[0]));
    zone.model->Mode.Set(Mode::Shown);
    Run(0.2);
    EXPECT_FALSE(zone.shadowImage->enabled);
    EXPECT_FALSE(zone.feedRoot->ActiveSelf());
    // Load counts are checked as well as visibility, because a presenter that fetched a piece
    // without showing it would be reacting too.
    EXPECT_EQ(pieceStore->LoadCount("d1_fp") + pieceStore->LoadCount("d1_hp") + pieceStore->LoadCount("d1_halfp"), 0);

    // A Shadows game: the piece presenters stay still; only the silhouette shows.
    ShowBoard("element_set_3", GameType::Shadows);
    for (auto& z : screen.zones) {
        EXPECT_TRUE(z.shadowImage->enabled);
        EXPECT_FALSE(z.feedRoot->ActiveSelf());
        EXPECT_EQ(z.feedRoot->ChildCount(), 0u);
    }
}

TEST_F(ZoneViewsTest, FeedShowsTheFoodWithTheAnimalsSilhouetteThenTheAnimal) {
    ShowBoard("element_set_1", GameType::Feed);
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i) {
        SCOPED_TRACE(i);
        const auto& element = screen.zones[i].model->GameEllement.Value();
        // The same piece serves both states: food and silhouette while the zone is open, with the
        // solved picture present but disabled until the answer.
        Image* full = PieceImage(i, "Full");
        Image* shadow = PieceImage(i, "Shadow");
        Image* solved = PieceImage(i, "Solved");
        ASSERT_TRUE(full && shadow && solved);
        EXPECT_TRUE(screen.zones[i].feedRoot->ActiveSelf());
        EXPECT_EQ(full->sprite, Picture(element->FoodId()));
        EXPECT_EQ(shadow->sprite, Picture(element->Id())) << "the silhouette is the fed animal's";
        EXPECT_FALSE(solved->enabled);
        EXPECT_NEAR(full->color.a, 1, 0.05f);
        // The silhouette inside a piece rests at alpha 180/255, about 0.71, and not at the 190/255
        // of the Shadows game.
        EXPECT_NEAR(shadow->color.a, 180.0f / 255.0f, 0.05f);
        EXPECT_EQ(shadow->color.r, 0);
        // Drawn for the left: mirrored on the right column only.
        Node* flip = FindDescendant(screen.zones[i].feedRoot->Child(0), "FlipLeft");
        ASSERT_TRUE(flip);
        // A horizontal scale of -1 mirrors the artwork, so a right-hand zone's piece faces the
        // other way.
        EXPECT_EQ(flip->LocalScale().x, screen.zones[i].side == DropZoneSideType::Left ? 1 : -1);
    }
    screen.zones[3].model->Mode.Set(Mode::Solved);
    Run(0.65);
    EXPECT_TRUE(PieceImage(3, "Solved")->enabled);
    // The two images cross-fade: within 0.65 s the animal is opaque and its silhouette has gone to
    // alpha 0.
    EXPECT_NEAR(PieceImage(3, "Solved")->color.a, 1, 0.05f);
    EXPECT_NEAR(PieceImage(3, "Shadow")->color.a, 0, 0.05f);

    game.StopGame();
    // The piece must be gone as soon as StopGame returns, as no frame is run before this check.
    EXPECT_EQ(screen.zones[3].feedRoot->ChildCount(), 0u);
    EXPECT_FALSE(screen.zones[3].feedRoot->ActiveSelf());
}

TEST_F(ZoneViewsTest, AHalvesZoneShowsOneHalfAndTheSilhouetteThenTheWholePicture) {
    ShowBoard("element_set_2", GameType::Halves);
    for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i) {
        SCOPED_TRACE(i);
        // HalfSide names the half the zone shows; the other half is the one to be dragged, so its
        // image stays disabled.
        const bool left = screen.zones[i].model->HalfSide == HalfElementActiveSide::Left;
        Image* l = PieceImage(i, "Half_L");
        Image* r = PieceImage(i, "Half_R");
        Image* full = PieceImage(i, "Full");
        Image* shadow = PieceImage(i, "Shadow");
        ASSERT_TRUE(l && r && full && shadow);
        EXPECT_EQ(l->enabled, left);
        EXPECT_EQ(r->enabled, !left);
        EXPECT_FALSE(full->enabled);
        // The silhouette is the whole picture drawn dark, so both images must hold the same
        // sprite.
        EXPECT_EQ(shadow->sprite, full->sprite);
        EXPECT_NEAR((left ? l : r)->color.a, 1, 0.05f);
        EXPECT_NEAR(shadow->color.a, 180.0f / 255.0f, 0.05f);
        EXPECT_EQ(FindDescendant(screen.zones[i].feedRoot->Child(0), "FlipLeft"), nullptr) << "halves never mirror";
    }
    screen.zones[0].model->Mode.Set(Mode::Solved);
    // Caught midway, the whole picture is between 0.3 and 0.7 opaque, which proves a fade and not
    // a switch. The next 0.35 s finishes it.
    Run(0.3);
    Image* full = PieceImage(0, "Full");
    EXPECT_TRUE(full->enabled);
    EXPECT_GT(full->color.a, 0.3f);
    EXPECT_LT(full->color.a, 0.7f);
    Run(0.35);
    EXPECT_NEAR(full->color.a, 1, 0.05f);
    // The outgoing images are judged by alpha alone, since fading them out does not have to
    // disable them.
    for (const char* gone : {"Shadow", "Half_L", "Half_R"}) EXPECT_NEAR(PieceImage(0, gone)->color.a, 0, 0.05f) << gone;
}

TEST_F(ZoneViewsTest, TheHalvesOfTheShippedPiecesRebuildTheWholePicture) {
    // A small tree of its own, apart from the puzzle canvas, so the geometry depends only on the
    // piece file and the zone's size.
    Node parent;
    auto& canvas = parent.AddComponent<Canvas>();
    parent.AddComponent<RectTransform>();
    Node& zone = parent.CreateChild("Zone");
    zone.AddComponent<RectTransform>().sizeDelta = {PuzzleScreen::ZoneSize, PuzzleScreen::ZoneSize};
    for (const char* key : {"d4_halfp", "shape_10_halfp"}) {
        SCOPED_TRACE(key);
        auto piece = testing::ShippedPiece(key);
        ASSERT_TRUE(piece);
        Node& root = piece->Instantiate(zone, [this](const std::string& k) { return Picture(k); });
        // The layout has to run after the piece is instantiated, because the rectangles read below
        // include the new nodes.
        LayoutCanvases(parent, Screen);
        auto rectOf = [&](const char* name) {
            return ScreenRectOf(FindDescendant(root, name)->RequireComponent<RectTransform>(), canvas);
        };
        Rect l = rectOf("Half_L"), r = rectOf("Half_R"), full = rectOf("Full");
        // The halves must meet without gap or overlap and span the whole: with a full picture from
        // 0 to 100, a left half ending at 50 needs a right half from 50 to 100.
        EXPECT_FLOAT_EQ(l.x + l.w, r.x);
        EXPECT_FLOAT_EQ(l.x, full.x);
        EXPECT_FLOAT_EQ(r.x + r.w, full.x + full.w);
        EXPECT_FLOAT_EQ(l.h, full.h);
        // A piece names its pictures itself: shape_10's piece uses a half of shape_0, so the keys
        // cannot be derived from the piece's file name.
        EXPECT_EQ(FindImage(root, "Half_L")->sprite,
                  Picture(std::string(key) == "shape_10_halfp" ? "shape_0_half_l" : "d4_half_l"));
    }
}

TEST_F(ZoneViewsTest, ASolvedHousesZoneShowsTheHouseOfTheDinosaurBroughtHome) {
    ShowBoard("element_set_3", GameType::Houses);
    Image* house = PieceImage(0, "House");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->sprite, Picture(screen.zones[0].model->GameEllement.Value()->HouseId()));
    EXPECT_FALSE(PieceImage(0, "Solved")->enabled);
    EXPECT_NEAR(house->color.a, 1, 0.05f);

    // The dinosaur on offer is dropped on its own zone.
    Run(0.5);
    // Keeps its own shared pointer, so the checks after the answer still refer to the dropped
    // dinosaur even if the round moves on.
    const auto main = round.CurrentMainElement();
    const auto* zone = ZoneHolding(main);
    ASSERT_TRUE(zone);
    // Reports the drop to the round directly, without a pointer gesture, so the round judges the
    // answer and the zone is solved by the normal route.
    round.Reached(zone->model);
    Frame();
    // Exactly one child: the solved state must not leave a second piece beside the first.
    ASSERT_EQ(zone->feedRoot->ChildCount(), 1u);
    Node& piece = zone->feedRoot->Child(0);
    EXPECT_EQ(piece.Name(), main->Id() + "_hp");
    EXPECT_TRUE(FindImage(piece, "Solved")->enabled);
    EXPECT_EQ(FindImage(piece, "Solved")->sprite, Picture(main->Id()));
    EXPECT_EQ(FindDescendant(piece, "FlipLeft")->LocalScale().x, zone->side == DropZoneSideType::Left ? 1 : -1);
    EXPECT_EQ(FindDescendant(*zone->node, "StarBurst") != nullptr, true) << "a solved zone sparkles";
    Run(1.0);
    EXPECT_EQ(FindDescendant(*zone->node, "StarBurst"), nullptr) << "and the sparkle goes once played";
}

TEST_F(ZoneViewsTest, PicturesThatDoNotLoadAreDrawnAsPlainCardsSoEveryPieceCanBeSeen) {
    struct Case {
        const char* set;
        GameType type;
        const char* zoneImage;  // none: the silhouette of Shadows
    };
    const Case cases[] = {{"element_set_3", GameType::Houses, "House"}, {"element_set_1", GameType::Shadows, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Every picture corrupt: the store has nothing to give and the pieces find nothing.
        for (auto& [key, sprite] : pictures) spriteStore->Add(key, nullptr);
        // The order matters: the loop above needs the map's keys to blank the store, and only then
        // may the map be emptied. On the second pass the map is already empty and the store still
        // holds its null entries.
        pictures.clear();
        ShowBoard(c.set, c.type);
        // Gives the piece to drag time to arrive, as it is due after the zones have been laid out.
        Run(0.5);
        for (size_t i = 0; i < PuzzleScreen::ZoneCount; ++i) {
            SCOPED_TRACE(i);
            Image* zone = c.zoneImage ? PieceImage(i, c.zoneImage) : screen.zones[i].shadowImage;
            ASSERT_TRUE(zone);
            EXPECT_EQ(zone->sprite, StandInPicture());
            EXPECT_TRUE(zone->enabled);
            // Low enough for both cases: a house ends opaque and a silhouette at about 0.75.
            EXPECT_GT(zone->color.a, 0.5f) << "the zone is not empty";
        }
        EXPECT_EQ(screen.draggableImage->sprite, StandInPicture());
        EXPECT_TRUE(screen.draggableImage->enabled);
        EXPECT_GT(screen.draggableImage->color.a, 0.9f) << "the piece to drag is seen";
        game.StopGame();
    }
}

TEST(FlipperTest, FlipsByTheSideTheArtworkFacesNeverToggles) {
    Node root;
    Node& art = root.CreateChild("FlipLeft");
    Node& hidden = root.CreateChild("Hidden").CreateChild("FlipRight");
    // Switches off the parent, not the node itself, so the flipper is inactive only through its
    // ancestor and a search limited to active nodes would miss it.
    hidden.Parent()->SetActive(false);
    // The node names decide the direction: FlipLeft art is mirrored for the right side, FlipRight
    // art for the left. The returned object passes one Flip on to all of them.
    auto& all = AddPieceFlippers(root);
    auto* left = art.GetComponent<ObjectFlipper>();
    ASSERT_TRUE(left && hidden.GetComponent<ObjectFlipper>());

    struct Step {
        DropZoneSideType side;
        float artScale, hiddenScale;
    };
    // Each side comes twice in a row. A flipper that toggled would turn -1 back to 1 on the second
    // step.
    const Step steps[] = {{DropZoneSideType::Right, -1, 1},
                          {DropZoneSideType::Right, -1, 1},
                          {DropZoneSideType::Left, 1, -1},
                          {DropZoneSideType::Left, 1, -1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(ToString(s.side));
        all.Flip(s.side);
        EXPECT_EQ(art.LocalScale(), (Vec2{s.artScale, 1}));
        EXPECT_EQ(hidden.LocalScale(), (Vec2{s.hiddenScale, 1})) << "inactive flippers are reached too";
    }
    // The last step left the scale at 1 and an enabled flipper would now make it -1, so an
    // unchanged 1 shows the call was ignored.
    left->enabled = false;
    left->Flip(DropZoneSideType::Right);
    EXPECT_EQ(art.LocalScale(), (Vec2{1, 1})) << "a disabled flipper leaves the scale";
}

}  // namespace
}  // namespace td
