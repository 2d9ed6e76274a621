/*
 * Drives Scene3dView from registered renderers to finished Geometry and inspects the triangles,
 * colours and statistics that come out. A shared fixture builds a node tree with one view; each
 * test adds renderers, changes them in place and draws again, so the view has to read their state
 * afresh every frame. Culling, ordering, lighting, batching and lifetimes come first. The later
 * tests hand the view a StillImages object and check which renderers are left to a kept picture,
 * and the last one checks the outline overlap test by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/mesh3d/Collider3d.h"
#include "engine/mesh3d/MeshRenderer3d.h"
#include "engine/scene/Graphics.h"
#include "tests/engine/mesh3d/Mesh3dTestUtil.h"

namespace td {
namespace {

using test::Near;

constexpr Rect Viewport{0, 0, 800, 600};
const Color Red{1, 0, 0, 1}, Blue{0, 0, 1, 1}, Green{0, 1, 0, 1};

// A square in the xy plane facing +z: two triangles.
std::shared_ptr<Mesh> MakeQuad(float size) {
    auto mesh = std::make_shared<Mesh>();
    float h = size / 2;
    // Corners run counter-clockwise from the bottom left. Texture v runs downwards while y runs
    // up, so the bottom left corner gets (0, 1).
    for (Vec2 p : {Vec2{-h, -h}, Vec2{h, -h}, Vec2{h, h}, Vec2{-h, h}})
        mesh->vertices.push_back({Vec3(p, 0), {0, 0, 1}, {p.x / size + 0.5f, 0.5f - p.y / size}});
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// Holds the scene and the last frame's output. Since the light is flat, tests can tell renderers
// apart by comparing vertex colours exactly.
class Scene3dViewTest : public testing::Test {
protected:
    Scene3dViewTest() {
        view = &root.CreateChild("View").AddComponent<Scene3dView>();
        // Flat light so that vertex colours are the material's own.
        view->lighting.intensity = 0;
        view->lighting.ambient = Color::White();
    }

    // Creates a renderer on its own child node and registers it with the view. The node tree owns
    // it, so the returned reference is good only until that node is destroyed.
    MeshRenderer3d& AddRenderer(std::string name, std::shared_ptr<const Mesh> mesh, Color color, Vec3 position = {}) {
        auto& r = root.CreateChild(std::move(name)).AddComponent<MeshRenderer3d>();
        r.mesh = std::move(mesh);
        r.color = color;
        r.transform.position = position;
        view->Add(r);
        return r;
    }

    void Draw() {
        // Cleared so that the checks see one frame, not several in a row.
        out.clear();
        view->Render(Viewport, out);
    }

    // Triangles emitted, in order, by the colour of their first vertex.
    std::vector<Color> TriangleColors() const {
        // Batches are walked in order, and triangles in order within them, so the result is the
        // painting order that the sorting tests compare against.
        std::vector<Color> colors;
        for (auto& g : out)
            for (size_t i = 0; i < g.indices.size(); i += 3) colors.push_back(g.vertices[g.indices[i]].color);
        return colors;
    }

    int CountColor(Color c) const {
        int n = 0;
        for (auto& t : TriangleColors()) n += t == c;
        return n;
    }

    Node root{"Root"};
    // Owned by the "View" node under root; a test that destroys that node must not use this
    // pointer afterwards.
    Scene3dView* view = nullptr;
    std::vector<Geometry> out;
};

TEST_F(Scene3dViewTest, BackFacesAreDroppedUnlessCullingIsOff) {
    auto& quad = AddRenderer("Quad", MakeQuad(2), Red);
    struct Case {
        const char* name;
        Vec3 euler;
        bool culling;
        int drawn;
    } cases[] = {
        {"facing the camera", {0, 0, 0}, true, 2},
        {"turned away", {0, 180, 0}, true, 0},
        {"turned away, two-sided", {0, 180, 0}, false, 2},
        {"tilted but still facing", {50, 20, 0}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quad.transform.SetEulerDegrees(c.euler);
        quad.backFaceCulling = c.culling;
        Draw();
        EXPECT_EQ(view->Stats().drawn, c.drawn);
        EXPECT_EQ(static_cast<int>(TriangleColors().size()), c.drawn);
    }
    // A mirroring scale keeps the faces that face the camera.
    quad.transform.SetEulerDegrees({});
    quad.backFaceCulling = true;
    // One negative axis reverses the winding on screen without turning the face away, so culling
    // by winding alone would drop both triangles.
    quad.transform.scale = {-1, 1, 1};
    Draw();
    EXPECT_EQ(view->Stats().drawn, 2);
}

TEST_F(Scene3dViewTest, PainterDrawsFarTrianglesFirstThenByLayer) {
    // Submitted near first, so the sort has to do the work.
    auto& nearQuad = AddRenderer("Near", MakeQuad(2), Blue, {0, 0, 2});
    auto& middle = AddRenderer("Middle", MakeQuad(2), Green, {0.5f, 0, 0});
    AddRenderer("Far", MakeQuad(2), Red, {0.2f, 0, -3});
    Draw();
    std::vector<Color> expected{Red, Red, Green, Green, Blue, Blue};
    EXPECT_EQ(TriangleColors(), expected);
    // None of the three has a texture, so the sorted triangles fit into one Geometry in spite of
    // their different renderers.
    ASSERT_EQ(out.size(), 1u);  // one untextured batch

    // A higher layer is drawn later whatever its depth (the bubbles over the plate).
    middle.sortingLayer = -1;
    nearQuad.sortingLayer = 0;
    // Renderers are listed in the order they were added, so index 2 is the far, red one. The
    // layers then put green first and red last, the reverse of what depth asks for red.
    view->Renderers()[2]->sortingLayer = 1;
    Draw();
    expected = {Green, Green, Blue, Blue, Red, Red};
    EXPECT_EQ(TriangleColors(), expected);
}

TEST_F(Scene3dViewTest, TrianglesAtOrBehindTheNearPlaneAreDropped) {
    // With the camera at z = 10 the near plane lies at z = 9.5, which the positions below are
    // chosen around.
    view->camera.nearPlane = 0.5f;
    auto& quad = AddRenderer("Quad", MakeQuad(2), Red);
    struct Case {
        const char* name;
        Vec3 position, euler;
        int drawn;
    } cases[] = {
        {"in front", {0, 0, 0}, {}, 2},
        {"behind the camera", {0, 0, 12}, {0, 180, 0}, 0},
        {"closer than the near plane", {0, 0, 9.7f}, {}, 0},
        {"crossing the near plane", {0, 0, 9}, {90, 0, 0}, 0},
        {"past the far plane", {0, 0, -200}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quad.transform.position = c.position;
        quad.transform.SetEulerDegrees(c.euler);
        // With culling off, a missing triangle can only be put down to clipping, so drawn and
        // clipped must add up to the quad's two.
        quad.backFaceCulling = false;
        Draw();
        EXPECT_EQ(view->Stats().drawn, c.drawn);
        EXPECT_EQ(view->Stats().culledClipped, 2 - c.drawn);
    }
}

TEST_F(Scene3dViewTest, VerticesLandWhereTheCameraProjectsThemInsideTheViewport) {
    view->camera.LookAt({1, 3, 8}, {0, 0, 0});
    auto& quad = AddRenderer("Quad", MakeQuad(2), Red, {0.5f, -0.2f, 0.3f});
    quad.transform.SetEulerDegrees({10, 20, 30});
    quad.backFaceCulling = false;
    Rect inset{100, 50, 640, 480};
    out.clear();
    view->Render(inset, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        Vec3 world = quad.transform.TransformPoint(quad.mesh->vertices[i].position);
        // Projection works on the rectangle's size alone; its position is added afterwards.
        // Leaving out either part would shift the picture by (100, 50) or give it the wrong
        // proportions.
        Vec2 expected = view->camera.WorldToScreen(world, {inset.w, inset.h}) + Vec2{inset.x, inset.y};
        // The output order of the vertices isn't fixed, so each projected corner is searched for
        // among all four.
        bool found = false;
        for (auto& v : out[0].vertices) found = found || Near(v.position, expected, 0.05f);
        EXPECT_TRUE(found) << "corner " << i;
    }
    // The view's ray for a touch goes back through the same rectangle.
    Vec3 centre = quad.transform.WorldPosition();
    Vec2 touch = view->camera.WorldToScreen(centre, {inset.w, inset.h}) + Vec2{inset.x, inset.y};
    // The call takes no rectangle, so it depends on the one given to the Render before it.
    Ray3d ray = view->ScreenPointToRay(touch);
    EXPECT_TRUE(Near(ray.At(Dot(centre - ray.origin, ray.direction)), centre, 1e-3f));
}

TEST_F(Scene3dViewTest, LambertLightsFacesTowardsTheLight) {
    // Replaces the fixture's flat light so that direction and intensity matter.
    view->lighting = {};
    view->lighting.direction = {0, 0, -1};
    view->lighting.intensity = 0.5f;
    view->lighting.ambient = {0.2f, 0.2f, 0.2f, 1};
    auto& quad = AddRenderer("Quad", MakeQuad(2), {1, 0.5f, 1, 0.8f});
    // Needed for the last step, where the quad shows its back and would otherwise leave nothing to
    // read.
    quad.backFaceCulling = false;
    Draw();
    ASSERT_FALSE(out.empty());
    Color lit = out[0].vertices[0].color;
    // Facing the light fully, the factor is 0.2 + 0.5 = 0.7. Red 1 gives 0.7 and green 0.5 gives
    // 0.35, while alpha passes through unlit.
    EXPECT_NEAR(lit.r, 0.7f, 1e-4f);
    EXPECT_NEAR(lit.g, 0.35f, 1e-4f);
    EXPECT_NEAR(lit.a, 0.8f, 1e-4f);
    quad.transform.SetEulerDegrees({60, 0, 0});  // cos 60 = half the light
    Draw();
    EXPECT_NEAR(out[0].vertices[0].color.r, 0.45f, 1e-4f);
    quad.transform.SetEulerDegrees({0, 180, 0});  // back to the light: ambient only
    Draw();
    // The light's share stops at zero for a face turned away; a negative share would darken it
    // below the ambient 0.2.
    EXPECT_NEAR(out[0].vertices[0].color.r, 0.2f, 1e-4f);
}

TEST_F(Scene3dViewTest, TheHighlightIsTheLightsColourWhereItGlancesTowardsTheCamera) {
    view->lighting = {};
    view->lighting.direction = {0, 0, -1};  // from behind the camera
    view->lighting.intensity = 0.5f;
    view->lighting.ambient = {0.2f, 0.2f, 0.2f, 1};
    view->lighting.specular = 0.4f;
    view->lighting.shininess = 8;
    auto& quad = AddRenderer("Quad", MakeQuad(2), Red);
    quad.backFaceCulling = false;
    struct Case {
        const char* name;
        Vec3 euler;
        // Specular 0.4 at intensity 0.5 gives a full highlight of 0.2, hence the narrow band in
        // the first row. Away from the mirror direction the shininess makes it fall off quickly,
        // and a face turned from the light gets none.
        float minGreen, maxGreen;  // a red material: green comes from the highlight alone
    } cases[] = {
        {"facing light and camera", {0, 0, 0}, 0.199f, 0.201f},
        {"turned 60 degrees away from both", {60, 0, 0}, 0, 0.01f},
        {"its back to the light", {0, 180, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quad.transform.SetEulerDegrees(c.euler);
        Draw();
        ASSERT_FALSE(out.empty());
        for (const Vertex& v : out[0].vertices) {
            EXPECT_GE(v.color.g, c.minGreen);
            EXPECT_LE(v.color.g, c.maxGreen);
            EXPECT_FLOAT_EQ(v.color.g, v.color.b);
            // A flat face in one colour, corner to corner: the rasteriser's quick fill.
            EXPECT_EQ(v.color, out[0].vertices[0].color);
        }
    }
    // A matte material shows none of it, and neither does any material under a light without one.
    quad.transform.SetEulerDegrees({});
    quad.gloss = 0;
    Draw();
    EXPECT_EQ(out[0].vertices[0].color.g, 0.0f);
    // Removing the gloss leaves the diffuse part as it was, 0.2 + 0.5.
    EXPECT_NEAR(out[0].vertices[0].color.r, 0.7f, 1e-4f);
    quad.gloss = 1;
    view->lighting.specular = 0;
    Draw();
    EXPECT_EQ(out[0].vertices[0].color.g, 0.0f);
}

// The board turned over: the front bubble goes away, the back one comes round, mirrored to the
// other side, and touches find it.
TEST_F(Scene3dViewTest, FlippedBoardShowsAndHitsTheBackBubbles) {
    auto bubbleMesh = std::make_shared<Mesh>(MakeBubbleMesh(0.5f, 0.3f, 16));
    auto& board = AddRenderer("Board", std::make_shared<Mesh>(MakeBoardMesh({})), Green);
    // Puts the plate below the bubbles' default layer, so it is painted before them whatever the
    // triangle depths say.
    board.sortingLayer = -1;
    auto& front = AddRenderer("Front", bubbleMesh, Red, {1, 0, 0.1f});
    auto& back = AddRenderer("Back", bubbleMesh, Blue, {1, 0, -0.1f});
    back.transform.SetEulerDegrees({0, 180, 0});
    // Positions and turns are now relative to the board, so one yaw on the board carries both
    // bubbles and, through their transforms, both colliders.
    front.transform.parent = back.transform.parent = &board.transform;
    front.blendWeight = 0;
    back.blendWeight = 1;  // the game mirrors the weights: up on one side is pressed on the other

    Physics3d physics;
    SphereCollider3d frontCollider, backCollider;
    // The collider points at the renderer's transform instead of copying it, so drawing and hit
    // testing can't drift apart.
    frontCollider.transform = &front.transform;
    backCollider.transform = &back.transform;
    frontCollider.radius = backCollider.radius = 0.5f;
    frontCollider.tag = 1;
    backCollider.tag = 2;
    physics.Add(frontCollider);
    physics.Add(backCollider);

    struct Case {
        const char* name;
        float boardYaw;
        Color shown, hidden;
        int tag;
        bool onTheRight;
    } cases[] = {
        {"front up", 0, Red, Blue, 1, true},
        {"turned over", 180, Blue, Red, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board.transform.SetEulerDegrees({0, c.boardYaw, 0});
        Draw();
        EXPECT_GT(CountColor(c.shown), 100);  // nearly all of its 144 triangles
        // The bubble on the far side turns its faces away and culling removes all of them; the
        // layers alone would have painted it over the plate.
        EXPECT_EQ(CountColor(c.hidden), 0);
        EXPECT_GT(CountColor(Green), 0);
        // Drawn after the plate.
        std::vector<Color> order = TriangleColors();
        EXPECT_EQ(order.front(), Green);
        EXPECT_EQ(order.back(), c.shown);

        Vec3 centre = (c.tag == 1 ? front : back).transform.WorldPosition();
        Vec2 touch = view->camera.WorldToScreen(centre, {Viewport.w, Viewport.h});
        // Both bubbles sit at local x = 1. Turning the board by 180 degrees takes that to x = -1,
        // the left half of the screen.
        EXPECT_EQ(touch.x > Viewport.w / 2, c.onTheRight);
        // The two spheres overlap, with centres only 0.2 apart in depth, so the ray meets both and
        // the nearer one has to win. This must follow Draw, which gives the view its rectangle.
        auto hit = physics.RayCast(view->ScreenPointToRay(touch));
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->tag, c.tag);
    }
}

TEST_F(Scene3dViewTest, TexturesSplitBatchesWithoutBreakingTheOrder) {
    auto texture = std::make_shared<PixelTexture>(2, 2);
    AddRenderer("Near", MakeQuad(2), Blue, {0, 0, 2}).texture = texture;
    AddRenderer("Middle", MakeQuad(2), Green, {0, 0, 0});
    AddRenderer("Far", MakeQuad(2), Red, {0, 0, -2}).texture = texture;
    Draw();
    // The far and near quads share a texture, but the untextured one is painted between them.
    // Joining the two would break the back-to-front order, so three batches are needed.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].texture, texture);
    EXPECT_EQ(out[1].texture, nullptr);
    EXPECT_EQ(out[2].texture, texture);
    for (auto& g : out) {
        // Each batch carries only the vertices it uses.
        EXPECT_EQ(g.vertices.size(), 4u);
        EXPECT_EQ(g.indices.size(), 6u);
    }
    EXPECT_EQ(view->Stats().batches, 3);
    // The near quad comes last, and its first vertex is the bottom left corner of MakeQuad.
    EXPECT_TRUE(Near(out[2].vertices[0].uv, {0, 1}, 1e-6f));
}

TEST_F(Scene3dViewTest, HiddenAndDestroyedRenderersDrawNothing) {
    AddRenderer("Kept", MakeQuad(2), Red);
    auto& hidden = AddRenderer("Hidden", MakeQuad(2), Blue, {0, 0, -1});
    // One renderer is switched off through its node and the next through its own flag. Either way
    // it stays registered but isn't counted or drawn.
    hidden.GetNode().SetActive(false);
    auto& off = AddRenderer("Off", MakeQuad(2), Green, {0, 0, -2});
    off.enabled = false;
    Draw();
    EXPECT_EQ(view->Stats().renderers, 1);
    EXPECT_EQ(TriangleColors(), (std::vector<Color>{Red, Red}));

    auto detached = root.FindChild("Hidden")->DetachFromParent();
    // Destroying the node destroys its renderer, which must leave the view's list: three become
    // two. The reference named hidden is dead from here on.
    detached.reset();
    EXPECT_EQ(view->Renderers().size(), 2u);
    Draw();
    EXPECT_EQ(view->Stats().renderers, 1);
}

TEST_F(Scene3dViewTest, ARendererDrawsItselfOnlyOutsideAView) {
    PerspectiveCamera3d camera;
    auto& r = AddRenderer("Quad", MakeQuad(2), Red);
    // This camera matters only once the renderer is on its own; while registered, the view's
    // camera is the one in use.
    r.camera = &camera;
    DrawContext context{{800, 600}, nullptr, {}, 1};
    std::vector<Geometry> own;
    r.Collect(own, context);
    EXPECT_TRUE(own.empty());  // the view draws it

    // After removal, the same Collect call has to produce the quad's six indices by itself.
    view->Remove(r);
    r.Collect(own, context);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].indices.size(), 6u);

    // The view going first leaves the renderer on its own, not dangling.
    auto& other = AddRenderer("Other", MakeQuad(2), Blue);
    // The fixture's view pointer dangles after this line, so the check goes through the renderer.
    root.FindChild("View")->DetachFromParent().reset();
    EXPECT_EQ(other.View(), nullptr);
}

TEST_F(Scene3dViewTest, CollectFillsTheCanvasRectangleOrTheScreen) {
    AddRenderer("Quad", MakeQuad(0.01f), Red);  // a dot at the origin: the viewport's centre
    struct Case {
        const char* name;
        Rect screenRect;
        Vec2 centre;
    } cases[] = {{"world space", {}, {400, 300}}, {"in a canvas", {500, 100, 200, 100}, {600, 150}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        view->Collect(out, DrawContext{{800, 600}, nullptr, c.screenRect, 0.5f});
        ASSERT_EQ(out.size(), 1u);
        // The quad is small enough for any of its corners to lie within a pixel of the centre.
        EXPECT_TRUE(Near(out[0].vertices[0].position, c.centre, 1));
        // The context's last value is an opacity that multiplies into the vertex alpha: 1 * 0.5.
        EXPECT_NEAR(out[0].vertices[0].color.a, 0.5f, 1e-5f);
    }
}

TEST_F(Scene3dViewTest, BrokenIndicesAreSkippedWithOneWarning) {
    LogCapture log;
    auto mesh = MakeQuad(2);
    // Index 9 is past the quad's four vertices. Only this third triangle may be skipped; the first
    // two still count as drawn.
    mesh->indices.insert(mesh->indices.end(), {0, 2, 9});
    AddRenderer("Broken", mesh, Red);
    Draw();
    // The second frame meets the same broken mesh and must not log again, or a running game would
    // warn on every frame.
    Draw();
    EXPECT_EQ(view->Stats().drawn, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// Holds the keys it is told to; remembers the ones it was asked about.
class FakeStills final : public StillImages {
public:
    bool Holds(std::uint64_t key) override {
        asked.push_back(key);
        return std::find(held.begin(), held.end(), key) != held.end();
    }
    std::vector<std::uint64_t> asked, held;
};

// Adds the kept picture to the base fixture. Geometry with a nonzero stillKey belongs to the
// picture, and the rest is drawn fresh.
class Scene3dStillTest : public Scene3dViewTest {
protected:
    void DrawWith(FakeStills& stills) {
        out.clear();
        // The view itself remembers what stood still between calls, so results depend on how many
        // frames were drawn before and what moved in them.
        view->Render(Viewport, out, 1, &stills);
    }
    // The still key handed over this frame (0: none), and the colours of the triangles drawn from the picture.
    std::uint64_t StillKey() const {
        for (auto& g : out)
            if (g.stillKey != 0) return g.stillKey;
        return 0;
    }
    int InPicture(Color c) const {
        int n = 0;
        for (auto& g : out)
            if (g.stillKey != 0)
                for (size_t i = 0; i < g.indices.size(); i += 3) n += g.vertices[g.indices[i]].color == c;
        return n;
    }
};

TEST_F(Scene3dStillTest, ARendererThatHeldStillGoesInThePictureAndOneThatMovesDoesNot) {
    AddRenderer("Far", MakeQuad(2), Red, {-3, 0, 0});
    auto& mover = AddRenderer("Mover", MakeQuad(2), Blue, {3, 0, 0});
    FakeStills stills;
    DrawWith(stills);
    EXPECT_EQ(StillKey(), 0u) << "a first frame has nothing that held still yet";
    for (int frame = 0; frame < 3; ++frame) {
        // Blue has to move before every draw; a frame without a change would make it count as
        // still too.
        mover.transform.position.y += 0.01f;
        DrawWith(stills);
        EXPECT_EQ(InPicture(Red), 2);
        EXPECT_EQ(InPicture(Blue), 0);
        EXPECT_EQ(CountColor(Blue), 2);
    }
    const std::uint64_t key = StillKey();
    ASSERT_NE(key, 0u);

    // Held: the key alone stands for the red quad, and only the moving one is made.
    stills.held = {key};
    mover.transform.position.y += 0.01f;
    DrawWith(stills);
    EXPECT_EQ(StillKey(), key);
    EXPECT_EQ(CountColor(Red), 0);
    EXPECT_EQ(CountColor(Blue), 2);

    // The still one moving is a new picture.
    view->Renderers()[0]->transform.position.x -= 0.5f;
    mover.transform.position.y += 0.01f;
    DrawWith(stills);
    // The first of these draws sees red in a new place. Only the second finds it where it was the
    // frame before, so only then can it go into a picture again.
    DrawWith(stills);
    EXPECT_NE(StillKey(), 0u);
    EXPECT_NE(StillKey(), key);
}

TEST_F(Scene3dStillTest, AStillRendererAMovingOneCouldSortAfterStaysOutOfThePicture) {
    struct Case {
        const char* name;
        // The still quad covers x from -1 to 1. A mover at 1.5 starts at 0.5 and overlaps it,
        // while one at 4.5 starts at 3.5 and is clear of it.
        float moverX;
        int moverLayer;
        // The picture is painted before the moving triangles, so a renderer can go into it only if
        // nothing that moves might have to be painted underneath.
        bool greenInPicture;
    };
    const Case cases[] = {
        {"overlapping, the same layer: depth decides, so it is drawn with the mover", 1.5f, 0, false},
        {"overlapping, the mover a layer below: green must come after it", 1.5f, -1, false},
        {"overlapping, the mover a layer above: drawn over the picture anyway", 1.5f, 1, true},
        {"apart", 4.5f, 0, true},
    };
    for (const auto& c : cases) {
        // The loop below keeps child 0, the view, and drops the nodes of the previous case.
        // Discarding a detached node destroys it, which also takes its renderer out of the view.
        SCOPED_TRACE(c.name);
        while (root.ChildCount() > 1) root.Child(1).DetachFromParent();
        AddRenderer("Still", MakeQuad(2), Green, {0, 0, 0});
        auto& mover = AddRenderer("Mover", MakeQuad(2), Blue, {c.moverX, 0, 0.1f});
        mover.sortingLayer = c.moverLayer;
        FakeStills stills;
        // The first frame has nothing to compare with, so it takes further frames before a still
        // renderer can enter the picture.
        for (int frame = 0; frame < 3; ++frame) {
            mover.transform.position.y += 0.01f;
            DrawWith(stills);
        }
        EXPECT_EQ(InPicture(Green), c.greenInPicture ? 2 : 0);
        // Catches a triangle lost between the picture and the fresh geometry, or drawn in both.
        EXPECT_EQ(CountColor(Green), 2) << "drawn either way";
        EXPECT_EQ(InPicture(Blue), 0);
    }
}

TEST(ScreenOutlineTest, OutlinesOverlapUnlessAGapWiderThanTheMarginPartsThem) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    // A diamond beside the square's corner: the boxes overlap, the shapes need not.
    auto diamond = [](float cx, float cy) {
        // The side facing the square runs along x + y = cx + cy - 5. For (14, 14) that is 23,
        // against 20 at the square's corner, a gap of 3 / sqrt(2) or about 2.1. For (13, 13) it is
        // 1 / sqrt(2), about 0.7, which is inside the margin of 1.5.
        return std::vector<Vec2>{{cx, cy - 5}, {cx + 5, cy}, {cx, cy + 5}, {cx - 5, cy}};
    };
    struct Case {
        const char* name;
        std::vector<Vec2> other;
        bool overlaps;
    };
    const Case cases[] = {
        {"inside", {{2, 2}, {4, 2}, {3, 4}}, true},
        {"boxes overlap, a diagonal gap of 2.1 px", diamond(14, 14), false},
        {"a diagonal gap within the margin", diamond(13, 13), true},
        {"touching the edge", diamond(15, 5), true},
        {"far away", diamond(40, 5), false},
    };
    const ScreenOutline a = ScreenOutline::Of(square);
    EXPECT_EQ(a.hull.size(), 4u) << "the inner point is not on the hull";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenOutline b = ScreenOutline::Of(c.other);
        // Asked both ways round, since the separating edge may belong to either outline and the
        // answer mustn't depend on which one is asked.
        EXPECT_EQ(a.Overlaps(b, 1.5f), c.overlaps);
        EXPECT_EQ(b.Overlaps(a, 1.5f), c.overlaps);
    }
}

}  // namespace
}  // namespace td
