/*
 * Feeds JSON text to the piece parser and checks both outcomes: a piece that can be instantiated
 * under a scene node, or null with an error text. One nested sample serves the tree, independence
 * and truncation tests, while the refusal test brings its own texts. Pictures come from a small
 * map wrapped as a lookup function, so a test decides which keys resolve. The log capture is
 * created before instantiating, so that the warning for a missing picture can be counted.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/assets/ScenePiece.h"
#include "engine/core/Log.h"
#include "engine/scene/Ui.h"

namespace td {
namespace {

// The expectations below lean on two details: food_1 is used twice, as a sprite and as a ui image,
// and Crumb sits under an inactive parent.
const char* kNested = R"({"name":"d1_fp","children":[
    {"name":"Plate","sprite":"plate","position":[0,-0.5,2],"size":[2.5,1.2],"sortingOrder":1},
    {"name":"Food","sprite":"food_1","position":[0.5,0.25],"scale":[2,3],"rotation":45,"active":false,
     "children":[{"name":"Crumb","sprite":"lost_key","sortingOrder":-3}]},
    {"name":"Label","ui":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-10],
     "sizeDelta":[-20,80],"image":"food_1"}}]})";

struct Sprites {
    std::map<std::string, std::shared_ptr<Sprite>> byKey;
    std::vector<std::string> asked;
    // The returned function keeps a pointer to this object, so the Sprites must outlive it. A key
    // that isn't in the map gives null, which is how a missing picture is played out.
    SpriteLookup Lookup() {
        return [this](const std::string& key) {
            asked.push_back(key);
            auto it = byKey.find(key);
            return it == byKey.end() ? nullptr : it->second;
        };
    }
};

std::shared_ptr<Sprite> MakeSprite(const std::string& key) {
    return Sprite::FromTexture(std::make_shared<PixelTexture>(4, 4), key);
}

TEST(ScenePieceTest, BuildsTheNestedTreeWithItsComponents) {
    std::string error;
    auto piece = ScenePiece::Parse(kNested, error);
    ASSERT_TRUE(piece) << error;
    EXPECT_EQ(piece->Name(), "d1_fp");
    // Four references give three keys, in order of first appearance: Label's repeat of food_1 is
    // not listed again.
    EXPECT_EQ(piece->SpriteKeys(), (std::vector<std::string>{"plate", "food_1", "lost_key"}));

    Sprites sprites;
    sprites.byKey = {{"plate", MakeSprite("plate")}, {"food_1", MakeSprite("food_1")}};
    LogCapture log;
    Node scene("Scene");
    Node& root = piece->Instantiate(scene, sprites.Lookup());

    EXPECT_EQ(&root, &scene.Child(0));
    EXPECT_EQ(root.Name(), "d1_fp");
    ASSERT_EQ(root.ChildCount(), 3u);

    Node* plate = root.Find("Plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->LocalPosition().z, 2);
    auto& plateRenderer = plate->RequireComponent<SpriteRenderer>();
    EXPECT_EQ(plateRenderer.sprite, sprites.byKey["plate"]);
    ASSERT_TRUE(plateRenderer.size);
    EXPECT_FLOAT_EQ(plateRenderer.size->y, 1.2f);
    EXPECT_EQ(plateRenderer.sortingOrder, 1);

    Node* food = root.Find("Food");
    ASSERT_NE(food, nullptr);
    EXPECT_FLOAT_EQ(food->LocalPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(food->LocalPosition().y, 0.25f);
    EXPECT_FLOAT_EQ(food->LocalScale().y, 3);
    EXPECT_FLOAT_EQ(food->LocalRotation(), 45);
    EXPECT_FALSE(food->ActiveSelf());
    // Food's JSON has no "size", and the optional must stay empty rather than become a zero size.
    EXPECT_FALSE(food->RequireComponent<SpriteRenderer>().size);

    // The missing picture is warned about, and its node is still there to be placed and shown.
    Node* crumb = root.Find("Food/Crumb");
    ASSERT_NE(crumb, nullptr);
    // Crumb sets no "active" of its own; it is off because its parent Food is.
    EXPECT_FALSE(crumb->ActiveInHierarchy());
    auto& crumbRenderer = crumb->RequireComponent<SpriteRenderer>();
    EXPECT_EQ(crumbRenderer.sprite, nullptr);
    EXPECT_EQ(crumbRenderer.sortingOrder, -3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring("'lost_key'"));

    Node* label = root.Find("Label");
    ASSERT_NE(label, nullptr);
    // A node with a "ui" block shows its picture through an Image, not a SpriteRenderer.
    EXPECT_EQ(label->GetComponent<SpriteRenderer>(), nullptr);
    auto& rect = label->RequireComponent<RectTransform>();
    EXPECT_EQ(rect.anchorMin.y, 1);
    EXPECT_EQ(rect.anchorMax.x, 1);
    EXPECT_EQ(rect.pivot.y, 1);
    EXPECT_EQ(rect.anchoredPosition.y, -10);
    EXPECT_EQ(rect.sizeDelta.x, -20);
    EXPECT_EQ(label->RequireComponent<Image>().sprite, sprites.byKey["food_1"]);
}

TEST(ScenePieceTest, EachInstanceIsItsOwnTree) {
    std::string error;
    auto piece = ScenePiece::Parse(kNested, error);
    ASSERT_TRUE(piece) << error;
    // The map stays empty, so every lookup returns null; both trees must be built all the same.
    Sprites sprites;
    LogCapture log;
    Node scene;
    Node& first = piece->Instantiate(scene, sprites.Lookup());
    // The first reference is used after this call, so adding a child must leave earlier children
    // where they are.
    Node& second = piece->Instantiate(scene, sprites.Lookup());
    first.Find("Plate")->SetLocalPosition(Vec2{9, 9});
    EXPECT_FLOAT_EQ(second.Find("Plate")->LocalPosition().x, 0);
    EXPECT_EQ(scene.ChildCount(), 2u);
}

TEST(ScenePieceTest, RefusesBrokenPiecesWithAReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Wraps kMaxDepth + 1 child nodes inside the outer one, then closes them all. The brackets
    // balance, so the text is valid JSON and depth is the one reason to refuse it.
    std::string deep = R"({"name":"n")";
    for (int i = 0; i < ScenePiece::kMaxDepth + 1; ++i) deep += R"(,"children":[{"name":"n")";
    for (int i = 0; i < ScenePiece::kMaxDepth + 1; ++i) deep += "}]";
    deep += "}";
    // Also balanced, but 100,000 levels deep: the parser must come back with the type error
    // instead of exhausting the stack.
    const std::string arrays = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {"not JSON", "{name: piece}", "not valid JSON"},
        {"arrays nested very deep", arrays, "not an object"},
        {"a list", "[]", "not an object"},
        {"no name", R"({"children":[]})", "no \"name\""},
        {"name with a slash", R"({"name":"a/b"})", "no \"name\""},
        {"child without name", R"({"name":"p","children":[{"sprite":"x"}]})", "p: a node has no \"name\""},
        {"children not a list", R"({"name":"p","children":{}})", "p: \"children\" is not a list"},
        {"sprite not text", R"({"name":"p","children":[{"name":"c","sprite":3}]})", "p/c: \"sprite\""},
        {"position of one", R"({"name":"p","position":[1]})", "p: \"position\""},
        {"position as text", R"({"name":"p","position":["1","2"]})", "p: \"position\""},
        {"scale of three", R"({"name":"p","scale":[1,1,1]})", "p: \"scale\""},
        {"rotation as text", R"({"name":"p","rotation":"90"})", "p: \"rotation\""},
        {"sorting order fraction", R"({"name":"p","sortingOrder":1.5})", "p: \"sortingOrder\""},
        {"active as number", R"({"name":"p","active":1})", "p: \"active\""},
        {"ui not an object", R"({"name":"p","ui":[]})", "p: \"ui\""},
        {"ui image not text", R"({"name":"p","ui":{"image":false}})", "p: \"image\""},
        {"ui size of one", R"({"name":"p","ui":{"sizeDelta":[1]}})", "p: \"sizeDelta\""},
        {"nested too deeply", deep, "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(ScenePiece::Parse(c.text, error), nullptr);
        // Matches a substring, so messages may say more, yet a prefix such as "p/c:" still pins
        // the path of the node at fault.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ScenePieceTest, EveryCutOfAGoodPieceParsesOrFailsCleanly) {
    const std::string text = kNested;
    // Runs from empty input up to and including the full length, so the last round is the whole,
    // good piece. Each round starts with a fresh error, and exactly one of piece and error may be
    // set.
    for (size_t n = 0; n <= text.size(); ++n) {
        std::string error;
        auto piece = ScenePiece::Parse(std::string_view(text).substr(0, n), error);
        EXPECT_EQ(piece != nullptr, error.empty()) << n;
    }
}

}  // namespace
}  // namespace td
