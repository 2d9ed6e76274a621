/*
 * Checks the scene tree, canvas layout and pointer input by building small trees and comparing
 * what they report. The canvas tests share a fixture that owns a root node, one canvas and a
 * router; tests that need boxes put them under the canvas, then lay out the tree or send pointer
 * events and compare the callbacks. The router carries state between calls: presses, moves and
 * releases are matched by pointer id, and EndFrame closes the frame for touches and keys. The last
 * test takes screen points through a camera to sprites.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Input.h"

namespace td {
namespace {

TEST(NodeTest, PathsTransformsAndActiveFlags) {
    Node root("Scene");
    Node& board = root.CreateChild("Board");
    Node& zone = board.CreateChild("Zone 2");
    // GetPath begins with a slash and the root's own name, while Find searches below the node it
    // is called on, so the same zone is "Board/Zone 2" there.
    EXPECT_EQ(zone.GetPath(), "/Scene/Board/Zone 2");
    EXPECT_EQ(root.Find("Board/Zone 2"), &zone);
    EXPECT_EQ(root.Find("Board/Nope"), nullptr);

    board.SetLocalPosition(Vec2{10, 0});
    board.SetLocalRotation(90);
    board.SetLocalScale({2, 2});
    zone.SetLocalPosition(Vec2{1, 0});
    // Scale comes first, then rotation, then position: the zone's (1, 0) doubles to (2, 0), the
    // quarter turn makes it (0, 2), and the board's (10, 0) brings it to (10, 2).
    Vec2 w = zone.WorldPosition();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    // The board's move, turn and scale have to be undone to find the local position, here (0, 5);
    // reading the world position back checks the round trip.
    zone.SetWorldPosition({0, 0});
    EXPECT_NEAR(zone.WorldPosition().x, 0, 1e-4);
    EXPECT_NEAR(zone.WorldPosition().y, 0, 1e-4);

    struct Watch : Component {
        std::vector<bool> seen;
        void OnActiveChanged(bool active) override { seen.push_back(active); }
    };
    // The watch joins a zone that is already active and gets no call for that, so the first entry
    // comes from the first real change.
    auto& watch = zone.AddComponent<Watch>();
    zone.SetActive(false);
    board.SetActive(false);  // already inactive below: nothing new
    zone.SetActive(true);    // still hidden by the board
    board.SetActive(true);
    // Four SetActive calls give two entries, because the callback follows the state in the
    // hierarchy and not the node's own flag.
    EXPECT_EQ(watch.seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(zone.ActiveInHierarchy());
}

TEST(NodeTest, AWorldPositionAskedForBeforeAChangeFollowsEveryKindOfChange) {
    Node root("Root"), other("Other");
    other.SetLocalPosition(Vec2{100, 0});
    auto& parent = root.CreateChild("Parent");
    auto& child = parent.CreateChild("Child");
    child.SetLocalPosition(Vec2{1, 0});
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec2 expected;
    };
    // The changes add up: each row starts from the tree the row before it left, so the rows can't
    // be reordered without new numbers. In the third, the child's (1, 0) grows to (3, 0), the
    // parent's (0, 2) makes it (3, 2), and the root's quarter turn gives (-2, 3).
    const Case cases[] = {
        {"the parent moved", [&] { parent.SetLocalPosition(Vec2{0, 2}); }, {1, 2}},
        {"the root turned a quarter", [&] { root.SetLocalRotation(90); }, {-2, 1}},
        {"the parent grew", [&] { parent.SetLocalScale({3, 3}); }, {-2, 3}},
        {"the child moved", [&] { child.SetLocalPosition(Vec3{0, 1, 0}); }, {-5, 0}},
        {"the parent went under another node", [&] { other.AddChild(parent.DetachFromParent()); }, {100, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // Without this read the position would first be worked out after the change, and a kept
        // value that had gone stale would not show.
        child.WorldPosition();  // asked for (and kept) as it was
        c.apply();
        // In the last row the parent keeps its local position and scale but loses the root's turn:
        // the child's (0, 1) becomes (0, 3), then (0, 5), and the other node's (100, 0) makes it
        // (100, 5).
        EXPECT_NEAR(child.WorldPosition().x, c.expected.x, 1e-4);
        EXPECT_NEAR(child.WorldPosition().y, c.expected.y, 1e-4);
    }
}

TEST(NodeTest, LastSiblingIsDrawnOnTop) {
    Node root;
    Node& a = root.CreateChild("a");
    root.CreateChild("b");
    // The call moves a from index 0 to the end, which pushes b down to 0; child order is what
    // decides the drawing order.
    a.SetAsLastSibling();
    EXPECT_EQ(root.Child(1).Name(), "a");
    EXPECT_EQ(a.SiblingIndex(), 1);
}

// A canvas of 1280x800 on a screen of the same size: canvas pixels are screen pixels.
struct UiFixture : ::testing::Test {
    UiFixture() {
        auto& c = root.CreateChild("Canvas");
        canvas = &c.AddComponent<Canvas>();
        c.AddComponent<RectTransform>();
        router.SetScreenSize({1280, 800});
    }
    // With both anchors and the pivot at {0, 0}, the anchored position is the box's corner of
    // smallest x and y and sizeDelta is its full size, so rect reads directly as canvas pixels.
    Node& AddBox(Node& parent, const char* name, Rect rect) {
        Node& n = parent.CreateChild(name);
        auto& rt = n.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {rect.x, rect.y};
        rt.sizeDelta = {rect.w, rect.h};
        n.AddComponent<Image>();
        return n;
    }
    // Has to stay above the router, which is built from it: members are constructed in the order
    // they are declared and destroyed in reverse.
    Node root{"Scene"};
    Canvas* canvas = nullptr;
    InputRouter router{root};
};

TEST_F(UiFixture, AnchorsStretchAndGrid) {
    Node& panel = AddBox(*root.Find("Canvas"), "Panel", {0, 0, 0, 0});
    auto& rt = panel.RequireComponent<RectTransform>();
    // Anchors that differ stretch the panel over the right half of the canvas, 640 x 800. The
    // sizeDelta of -20 then shrinks it to 620 x 780, and the centred pivot splits that into 10 px
    // a side, so it starts at (650, 10).
    rt.anchorMin = {0.5f, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {-20, -20};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    auto& grid = panel.AddComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {10, 10};
    grid.columns = 2;
    // The 1 x 1 size does not last: the grid gives its children cellSize, and the third one wraps
    // to the second row.
    for (int i = 0; i < 3; ++i) AddBox(panel, "cell", {0, 0, 1, 1});
    LayoutCanvases(root, {1280, 800});
    EXPECT_EQ(rt.rect, (Rect{650, 10, 620, 780}));
    auto& third = panel.Child(2).RequireComponent<RectTransform>();
    // Two columns of 210 px centred in 620, two rows of 210 in 780.
    EXPECT_EQ(third.rect, (Rect{650 + 205, 10 + 285 + 110, 100, 100}));
}

TEST_F(UiFixture, CanvasScalesFromItsReferenceResolution) {
    // 2560 x 1600 is twice 1280 x 800, so the factor is 2 and the canvas keeps its size in its own
    // units.
    LayoutCanvases(root, {2560, 1600});
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 2);
    EXPECT_EQ(canvas->size, (Vec2{1280, 800}));
}

TEST_F(UiFixture, ACanvasInAHiddenScreenIsLaidOutOnceTheScreenShows) {
    Node& screen = root.CreateChild("Screen");
    auto& hidden = screen.CreateChild("Canvas").AddComponent<Canvas>();
    screen.Child(0).AddComponent<RectTransform>();
    screen.SetActive(false);
    LayoutCanvases(root, {2560, 1600});
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 2);
    // The zero size is the untouched default; the visible canvas was laid out in the same pass.
    EXPECT_EQ(hidden.size, Vec2{}) << "a screen not shown costs no layout";
    screen.SetActive(true);
    LayoutCanvases(root, {2560, 1600});
    EXPECT_EQ(hidden.size, (Vec2{1280, 800}));
    EXPECT_EQ(screen.Child(0).RequireComponent<RectTransform>().rect, (Rect{0, 0, 1280, 800}));
}

// The boxes overlap from (100, 100) to (200, 200), where Front wins as the later sibling. No test
// step lays out the canvas, so the router has to know the boxes' places without one.
TEST_F(UiFixture, APressGoesToTheTopmostTargetAndAClickNeedsBothEnds) {
    Node& back = AddBox(*root.Find("Canvas"), "Back", {0, 0, 400, 400});
    auto& backButton = back.AddComponent<Button>();
    Node& front = AddBox(*root.Find("Canvas"), "Front", {100, 100, 100, 100});
    auto& frontButton = front.AddComponent<Button>();
    int backClicks = 0, frontClicks = 0;
    auto a = backButton.onClick.Subscribe([&] { ++backClicks; });
    auto b = frontButton.onClick.Subscribe([&] { ++frontClicks; });

    // The counts are running totals, not clicks per tap. The third tap leaves both at 1: it is
    // pressed on Front and let go where only Back lies, so neither button has both ends.
    struct Tap {
        Vec2 down, up;
        int back, front;
    };
    const Tap taps[] = {
        {{150, 150}, {150, 150}, 0, 1},  // on top of both: the front one
        {{50, 50}, {52, 51}, 1, 1},      // only the back one
        {{150, 150}, {350, 350}, 1, 1},  // released elsewhere: no click
        {{900, 500}, {900, 500}, 1, 1},  // nothing there
    };
    for (auto& t : taps) {
        router.PointerDown(7, t.down);
        router.PointerUp(7, t.up);
        router.EndFrame();
        EXPECT_EQ(backClicks, t.back);
        EXPECT_EQ(frontClicks, t.front);
    }
    frontButton.SetInteractable(false);
    router.PointerDown(7, {150, 150});
    router.PointerUp(7, {150, 150});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);  // a disabled button still covers what is below it
}

// Finger 1 starts at x 50. At 55 it has moved 5 px and nothing begins; at 80 it has moved 30, so
// the drag begins and the same move is reported as its first drag.
TEST_F(UiFixture, ADragBeginsPastTheThresholdAndASecondFingerChangesNothing) {
    Node& piece = AddBox(*root.Find("Canvas"), "Piece", {0, 0, 200, 200});
    auto& handler = piece.AddComponent<PointerHandler>();
    std::vector<std::string> seen;
    handler.onPointerDown = [&](const PointerEventData&) { seen.push_back("down"); };
    handler.onBeginDrag = [&](const PointerEventData&) { seen.push_back("begin"); };
    handler.onDrag = [&](const PointerEventData& e) { seen.push_back("drag " + std::to_string(int(e.screenPosition.x))); };
    handler.onEndDrag = [&](const PointerEventData&) { seen.push_back("end"); };
    handler.onClick = [&](const PointerEventData&) { seen.push_back("click"); };

    router.PointerDown(1, {50, 50});
    router.PointerMove(1, {55, 50});   // under the threshold
    router.PointerDown(2, {60, 60});   // a resting thumb
    router.PointerMove(2, {160, 60});
    router.PointerMove(1, {80, 50});
    router.PointerUp(2, {160, 60});
    router.PointerMove(1, {90, 50});
    router.PointerUp(1, {90, 50});
    // Finger 2 presses the same piece and travels 100 px without leaving an entry, as the piece
    // belongs to finger 1. A release that ends a drag gives no click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin", "drag 80", "drag 90", "end"}));
    // Lifted fingers stay in the list until EndFrame, so code that polls once a frame still sees
    // them end.
    ASSERT_EQ(router.Touches().size(), 2u);
    router.EndFrame();
    EXPECT_TRUE(router.Touches().empty());
}

// A thumb holding the tablet rests on the glass (on nothing, or on a button) while another finger plays.
TEST_F(UiFixture, AFingerRestingAnywhereBlocksNoOtherFingersDragOrTap) {
    Node& piece = AddBox(*root.Find("Canvas"), "Piece", {0, 0, 200, 200});
    auto& handler = piece.AddComponent<PointerHandler>();
    std::vector<std::string> seen;
    handler.onBeginDrag = [&](const PointerEventData& e) { seen.push_back("begin " + std::to_string(e.pointerId)); };
    handler.onDrag = [&](const PointerEventData& e) { seen.push_back("drag " + std::to_string(int(e.screenPosition.x))); };
    handler.onEndDrag = [&](const PointerEventData& e) { seen.push_back("end " + std::to_string(e.pointerId)); };
    Node& home = AddBox(*root.Find("Canvas"), "Home", {600, 350, 100, 100});
    auto& homeButton = home.AddComponent<Button>();
    Node& gear = AddBox(*root.Find("Canvas"), "Gear", {900, 350, 100, 100});
    auto& gearButton = gear.AddComponent<Button>();
    int homeClicks = 0, gearClicks = 0;
    auto h = homeButton.onClick.Subscribe([&] { ++homeClicks; });
    auto g = gearButton.onClick.Subscribe([&] { ++gearClicks; });

    for (Vec2 thumb : {Vec2{1200, 700}, Vec2{950, 400}}) {  // on nothing, on another button
        SCOPED_TRACE(thumb.x);
        seen.clear();
        homeClicks = 0;
        // The thumb goes down first, so a router that followed just the first finger would miss
        // the drag and the tap after it.
        router.PointerDown(1, thumb);
        router.PointerDown(2, {50, 50});
        router.PointerMove(2, {80, 50});
        router.PointerMove(1, {thumb.x + 3, thumb.y});  // a thumb is never quite still
        router.PointerMove(2, {120, 50});
        router.PointerUp(2, {120, 50});
        router.PointerDown(3, {620, 380});
        router.PointerUp(3, {620, 380});
        EXPECT_EQ(seen, (std::vector<std::string>{"begin 2", "drag 80", "drag 120", "end 2"}));
        EXPECT_EQ(homeClicks, 1);
        // Cancelling ends the touch without a click, which matters in the second round, where the
        // thumb lies on Gear. Ending the frame then lets the next round use the same ids afresh.
        router.PointerCancel(1);
        router.EndFrame();
    }
    EXPECT_EQ(gearClicks, 0) << "a cancelled thumb on a button is no click";
    homeClicks = 0;
    // Finger 4 owns the press, so finger 5 going down and up on the same button counts for
    // nothing, and the click comes when finger 4 lifts.
    router.PointerDown(4, {630, 390});
    router.PointerDown(5, {640, 420});
    router.PointerUp(5, {640, 420});
    EXPECT_EQ(homeClicks, 0) << "a button held by one finger is not pressed by another";
    router.PointerUp(4, {630, 390});
    EXPECT_EQ(homeClicks, 1);
}

TEST_F(UiFixture, TouchPhasesForPolling) {
    router.PointerDown(3, {10, 10});
    ASSERT_EQ(router.Touches().size(), 1u);
    EXPECT_EQ(router.Touches()[0].phase, TouchPhase::Began);
    router.EndFrame();
    // A held finger that has not moved since the last EndFrame turns from Began to Stationary.
    EXPECT_EQ(router.Touches()[0].phase, TouchPhase::Stationary);
    router.PointerMove(3, {20, 10});
    EXPECT_EQ(router.Touches()[0].phase, TouchPhase::Moved);
    // The delta is the distance from the last position, (10, 10) to (20, 10).
    EXPECT_EQ(router.Touches()[0].delta, (Vec2{10, 0}));
    router.PointerCancel(3);
    EXPECT_EQ(router.Touches()[0].phase, TouchPhase::Canceled);
    router.KeyDown(Key::Back);
    EXPECT_FALSE(router.KeyReleasedThisFrame(Key::Back));
    router.KeyUp(Key::Back);
    // The release is true just for the frame in which KeyUp came; EndFrame clears it.
    EXPECT_TRUE(router.KeyReleasedThisFrame(Key::Back));
    router.EndFrame();
    EXPECT_FALSE(router.KeyReleasedThisFrame(Key::Back));
}

TEST(WorldInputTest, SpritesAreHitThroughTheCamera) {
    Node root("Scene");
    auto& cameraNode = root.CreateChild("Camera");
    cameraNode.AddComponent<Camera>().orthographicSize = 4;  // 800 px for 8 units: 100 px a unit
    auto texture = std::make_shared<PixelTexture>(100, 100);
    auto& a = root.CreateChild("A");
    a.SetLocalPosition(Vec2{-2, 0});
    auto& sa = a.AddComponent<SpriteRenderer>();
    sa.sprite = Sprite::FromTexture(texture, "a");  // 1 x 1 unit
    auto& ha = a.AddComponent<PointerHandler>();
    auto& b = root.CreateChild("B");
    b.SetLocalPosition(Vec2{-2, 0});
    auto& sb = b.AddComponent<SpriteRenderer>();
    sb.sprite = Sprite::FromTexture(texture, "b");
    sb.sortingOrder = -1;  // drawn below A though later in the tree
    b.AddComponent<PointerHandler>();
    InputRouter router(root);
    router.SetScreenSize({1280, 800});
    // World (-2, 0) is 200 px left of the screen's centre at (640, 400), so both sprites cover x
    // 390 to 490 and y 350 to 450. The sorting order decides between them before the tree order
    // does.
    EXPECT_EQ(router.HitTest({440, 400}), &ha);
    EXPECT_EQ(router.HitTest({640, 400}), nullptr);
    Camera& camera = cameraNode.RequireComponent<Camera>();
    // Screen y grows downwards and world y upwards: 300 is 100 px above the centre, which is one
    // unit up.
    Vec2 world = camera.ScreenToWorld({440, 300}, {1280, 800});
    EXPECT_NEAR(world.x, -2, 1e-4);
    EXPECT_NEAR(world.y, 1, 1e-4);
}

}  // namespace
}  // namespace td
