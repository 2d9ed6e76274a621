/*
 * Drives FileAssetStore over the real assets folder and over small throwaway ones, with frames
 * advanced by hand. The usual path is to ask for a load, check that nothing has arrived yet, tick
 * the FrameScheduler and then inspect the Result that the callback filled. CountingFactory shows
 * how many pictures were really decoded, and LogCapture shows which warnings were given and how
 * often. Later tests add files that appear after the load was asked for, and a cap on the pictures
 * kept while nobody holds them. Each test keeps the subscription returned by a load until the
 * answer is in, since disposing it drops the request.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "tests/engine/assets/AssetTestSupport.h"

namespace td {
namespace {

using testing_assets::TempAssets;

// Tests over this folder depend on its real contents, such as the 320 by 320 size of star and the
// 36 pictures labelled farm.
const std::string kAssets = TD_ASSETS_DIR;

// Counts the pictures turned into textures, to see the per-frame budget.
struct CountingFactory {
    // Shared, so that the function given to the store and the test look at the same number even
    // after the function object has been copied or moved.
    std::shared_ptr<int> made = std::make_shared<int>(0);
    TextureFactory Factory() const {
        return [made = made](ImageData&& image) {
            ++*made;
            return MakePixelTexture(std::move(image));
        };
    }
};

class FileAssetStoreTest : public ::testing::Test {
protected:
    // The dummy video driver lets SDL code run on a machine without a display. The last argument
    // replaces a value already set in the environment.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    // Being a fixture member, the scheduler outlives the stores that the test bodies create on top
    // of it.
    FrameScheduler scheduler;
    LogCapture log;
};

// Records how a load ended. A failed load also completes, with a null value, so called is what
// separates "finished with nothing" from "not finished yet", and calls reveals a callback that ran
// twice.
template <class T>
struct Result {
    bool called = false;
    int calls = 0;
    T value{};
    // The callback keeps a pointer to this object, so the Result must stay in place until the
    // request has completed or been disposed.
    auto Sink() {
        return [this](T v) {
            called = true;
            ++calls;
            value = std::move(v);
        };
    }
};

// Counts warnings containing the given part. Entries of other levels are ignored even if their
// text matches.
size_t WarningsWith(const LogCapture& log, const std::string& part) {
    size_t n = 0;
    for (const auto& entry : log.Entries())
        if (entry.level == LogLevel::Warning && entry.text.find(part) != std::string::npos) ++n;
    return n;
}

// Rows are packed without padding, four bytes per pixel. In a picture 320 wide, pixel (160, 160)
// starts at byte (160 * 320 + 160) * 4 = 205440.
const std::uint8_t* PixelAt(const PixelTexture& texture, int x, int y) {
    return texture.Pixels().data() + (static_cast<size_t>(y) * texture.Width() + x) * 4;
}

// Goes through the whole path with the store's default texture factory: manifest entry, file,
// decoded pixels and finished sprite. The sprite must cover the full picture and have its pivot in
// the middle.
TEST_F(FileAssetStoreTest, DecodesARealPictureIntoRgbaBytesOnALaterFrame) {
    FileAssetStore store(kAssets, scheduler);
    Result<std::shared_ptr<Sprite>> star;
    auto request = store.LoadAsync("star", star.Sink());
    EXPECT_FALSE(star.called) << "never inside the call";
    scheduler.Tick(1.0 / 60);
    ASSERT_TRUE(star.called);
    ASSERT_NE(star.value, nullptr);

    EXPECT_EQ(star.value->name, "star");
    EXPECT_FLOAT_EQ(star.value->pixelsPerUnit, 100);
    EXPECT_FLOAT_EQ(star.value->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(star.value->pivot.y, 0.5f);
    EXPECT_EQ(star.value->rect, (Rect{0, 0, 320, 320}));
    // The cast works only for textures that keep their pixels in memory, which is what the default
    // factory must produce here.
    auto* texture = dynamic_cast<PixelTexture*>(star.value->texture.get());
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->Width(), 320);
    ASSERT_EQ(texture->Height(), 320);
    ASSERT_EQ(texture->Pixels().size(), 320u * 320u * 4u);
    // The star is yellow in the middle: red high, blue low, opaque; the corners are clear.
    const std::uint8_t* centre = PixelAt(*texture, 160, 160);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[2], 120);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(PixelAt(*texture, 0, 0)[3], 0);
    EXPECT_EQ(PixelAt(*texture, 319, 319)[3], 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// The pixels are red and half-transparent green in the first row, blue and a fully transparent
// (10, 20, 30) in the second. Swapped channels or flipped rows would show up in the comparison,
// and so would colours multiplied by their alpha, because the green 255 and the hidden 10, 20, 30
// must come back unchanged.
TEST_F(FileAssetStoreTest, KeepsTheByteOrderAndRowOrderOfTheFile) {
    // A 2x2 picture with four distinct pixels, saved by SDL_image itself.
    TempAssets folder;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    const std::uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
    // Copies row by row because the surface's pitch may be larger than the 8 bytes that two pixels
    // take.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch, pixels + y * 8, 8);
    ASSERT_EQ(IMG_SavePNG(surface, (folder.Root() + "/four.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    folder.Write("manifest.json",
                 R"({"version":1,"assets":[{"key":"four","type":"sprite","file":"four.png","ppu":2}]})");

    FileAssetStore store(folder.Root(), scheduler);
    Result<std::shared_ptr<Sprite>> four;
    auto request = store.LoadAsync("four", four.Sink());
    scheduler.Tick(0.016);
    ASSERT_NE(four.value, nullptr);
    EXPECT_FLOAT_EQ(four.value->pixelsPerUnit, 2);
    auto& texture = dynamic_cast<PixelTexture&>(*four.value->texture);
    EXPECT_EQ(texture.Pixels(), std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
}

// Covers two kinds of sharing: two requests waiting at the same time and one made after the
// picture is in the cache. All three get the same object from a single decode, and the cached one
// must still wait for the next frame.
TEST_F(FileAssetStoreTest, ASecondLoadGetsTheCachedSpriteStillOnALaterFrame) {
    CountingFactory factory;
    FileAssetStore store(kAssets, scheduler, factory.Factory());
    Result<std::shared_ptr<Sprite>> first, second, third;
    auto a = store.LoadAsync("d1", first.Sink());
    auto b = store.LoadAsync("d1", second.Sink());
    scheduler.Tick(0.016);
    ASSERT_NE(first.value, nullptr);
    EXPECT_EQ(second.value, first.value);

    auto c = store.LoadAsync("d1", third.Sink());
    EXPECT_FALSE(third.called);
    scheduler.Tick(0.016);
    EXPECT_EQ(third.value, first.value);
    EXPECT_EQ(*factory.made, 1) << "decoded once";
    EXPECT_EQ(store.CachedSprite("d1"), first.value);
    EXPECT_EQ(first.calls + second.calls + third.calls, 3);
}

// Asks for one unknown key in four ways: twice as a sprite, once as a piece and once on the spot.
// Each gets an answer of nothing, but the log must hold a single warning for all of them.
TEST_F(FileAssetStoreTest, AMissingKeyCompletesWithNothingAndIsWarnedAboutOnce) {
    FileAssetStore store(kAssets, scheduler);
    Result<std::shared_ptr<Sprite>> first, second;
    Result<std::shared_ptr<ScenePiece>> piece;
    auto a = store.LoadAsync("no_such_picture", first.Sink());
    auto b = store.LoadAsync("no_such_picture", second.Sink());
    auto c = store.LoadPiece("no_such_picture", piece.Sink());
    EXPECT_FALSE(first.called || second.called || piece.called);
    scheduler.Tick(0.016);
    EXPECT_TRUE(first.called && second.called && piece.called);
    EXPECT_EQ(first.value, nullptr);
    EXPECT_EQ(second.value, nullptr);
    EXPECT_EQ(piece.value, nullptr);
    EXPECT_EQ(store.LoadSpriteNow("no_such_picture"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("Assets: no asset 'no_such_picture'"));
}

// A key that exists under another type completes with nothing, just like an unknown key. Its
// warning names both types, so the mistake can be found from the log.
TEST_F(FileAssetStoreTest, AKeyOfTheOtherTypeIsNotHandedOut) {
    FileAssetStore store(kAssets, scheduler);
    Result<std::shared_ptr<Sprite>> sprite;
    Result<std::shared_ptr<ScenePiece>> piece;
    auto a = store.LoadSprite("d1_fp", sprite.Sink());
    auto b = store.LoadPiece("d1", piece.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(sprite.called && piece.called);
    EXPECT_EQ(sprite.value, nullptr);
    EXPECT_EQ(piece.value, nullptr);
    EXPECT_EQ(WarningsWith(log, "'d1_fp' is a piece, not a sprite"), 1u);
    EXPECT_EQ(WarningsWith(log, "'d1' is a sprite, not a piece"), 1u);
}

// Tries three faults: a damaged file, an empty file and one that does not exist. Each is asked for
// twice, and the second attempt must again complete with nothing but add no second warning.
TEST_F(FileAssetStoreTest, UnreadablePicturesCompleteWithNothingAndOneWarningEach) {
    TempAssets folder;
    // The text starts with a correct PNG signature, so looking at the first bytes is not enough;
    // the decoding itself has to fail.
    folder.Write("pictures/corrupt.png", "\x89PNG\r\n\x1a\nthis is no picture at all");
    folder.Write("pictures/empty.png", "");
    folder.Copy(kAssets + "/pictures/star.png", "pictures/star.png");
    folder.Write("manifest.json", R"({"version":1,"assets":[
        {"key":"corrupt","type":"sprite","file":"pictures/corrupt.png","labels":["all"]},
        {"key":"empty","type":"sprite","file":"pictures/empty.png","labels":["all"]},
        {"key":"gone","type":"sprite","file":"pictures/gone.png","labels":["all"]},
        {"key":"star","type":"sprite","file":"pictures/star.png","labels":["all"]}]})");
    FileAssetStore store(folder.Root(), scheduler);

    for (const char* key : {"corrupt", "empty", "gone"}) {
        SCOPED_TRACE(key);
        for (int attempt = 0; attempt < 2; ++attempt) {
            Result<std::shared_ptr<Sprite>> result;
            auto request = store.LoadAsync(key, result.Sink());
            scheduler.Tick(0.016);
            EXPECT_TRUE(result.called);
            EXPECT_EQ(result.value, nullptr);
        }
        EXPECT_EQ(WarningsWith(log, fmt::format("' for '{}': ", key)), 1u);
    }
    EXPECT_TRUE(log.ContainsSubstring("Assets: can't read '" + folder.Root() + "/pictures/corrupt.png' for 'corrupt'"));

    // The good picture among them still arrives; the broken ones are left out of a label load.
    Result<std::vector<std::shared_ptr<Sprite>>> all;
    auto request = store.LoadAllAsync("all", all.Sink());
    scheduler.Tick(0.016);
    ASSERT_EQ(all.value.size(), 1u);
    EXPECT_EQ(all.value[0]->name, "star");
    // Still three: the label load met the same broken files again and stayed quiet about them.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
}

// The expected names come from pictures/index.json, not from the store's manifest, so the two
// files are checked against each other. The names are first compared as a set and then in manifest
// order.
TEST_F(FileAssetStoreTest, ALabelLoadGivesEveryPictureFiledUnderItInManifestOrder) {
    std::ifstream in(kAssets + "/pictures/index.json");
    auto index = nlohmann::json::parse(in);
    std::set<std::string> expected;
    for (const auto& picture : index["pictures"])
        for (const auto& label : picture["labels"])
            if (label == "dinosaurs") expected.insert(picture["key"].get<std::string>());
    ASSERT_EQ(expected.size(), 36u) << "12 dinosaurs and their halves";

    FileAssetStore store(kAssets, scheduler);
    Result<std::vector<std::shared_ptr<Sprite>>> dinosaurs;
    auto request = store.LoadAllAsync("dinosaurs", dinosaurs.Sink());
    EXPECT_FALSE(dinosaurs.called);
    // Needs more than one frame: 36 pictures at the default budget of 8 take five.
    scheduler.Advance(1);
    ASSERT_TRUE(dinosaurs.called);
    std::set<std::string> got;
    for (const auto& sprite : dinosaurs.value) got.insert(sprite->name);
    EXPECT_EQ(got, expected);
    // The set above would hide a picture delivered twice; comparing the sizes does not.
    ASSERT_EQ(dinosaurs.value.size(), expected.size());

    std::vector<std::string> manifestOrder, resultOrder;
    for (const auto* entry : store.Manifest().WithLabel("dinosaurs", AssetType::Sprite))
        manifestOrder.push_back(entry->key);
    for (const auto& sprite : dinosaurs.value) resultOrder.push_back(sprite->name);
    EXPECT_EQ(resultOrder, manifestOrder);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// A label that nothing is filed under still completes, with an empty list, so a caller waiting for
// it does not hang.
TEST_F(FileAssetStoreTest, AnEmptyLabelGivesAnEmptyListAndAWarning) {
    FileAssetStore store(kAssets, scheduler);
    Result<std::vector<std::shared_ptr<Sprite>>> none;
    auto request = store.LoadAllAsync("no_such_label", none.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(none.called);
    EXPECT_TRUE(none.value.empty());
    EXPECT_EQ(WarningsWith(log, "'no_such_label'"), 1u);
}

TEST_F(FileAssetStoreTest, DecodesNoMoreThanTheBudgetInOneFrame) {
    CountingFactory factory;
    FileAssetStore store(kAssets, scheduler, factory.Factory());
    EXPECT_EQ(store.DecodeBudget(), 8);
    store.SetDecodeBudget(5);
    Result<std::vector<std::shared_ptr<Sprite>>> farm;
    auto request = store.LoadAllAsync("farm", farm.Sink());  // 36 pictures
    std::vector<int> perFrame;
    // The limit of ten frames keeps the test from looping forever if the load does not complete.
    for (int frame = 0; frame < 10 && !farm.called; ++frame) {
        int before = *factory.made;
        scheduler.Tick(0.016);
        perFrame.push_back(*factory.made - before);
    }
    ASSERT_TRUE(farm.called);
    EXPECT_EQ(farm.value.size(), 36u);
    // 36 pictures at five a frame make seven full frames and one last frame with a single picture.
    // The callback must come in that same eighth frame, since the loop stops once it has been
    // called.
    EXPECT_EQ(perFrame, (std::vector<int>{5, 5, 5, 5, 5, 5, 5, 1}));
}

// With a budget of two, the first frame decodes farm_1 and farm_2 and must answer both requests at
// once, without waiting for farm_3, which follows in the next frame.
TEST_F(FileAssetStoreTest, ARequestFinishesAsSoonAsItsOwnPicturesAreIn) {
    CountingFactory factory;
    FileAssetStore store(kAssets, scheduler, factory.Factory());
    store.SetDecodeBudget(2);
    Result<std::shared_ptr<Sprite>> a, b, c;
    auto ra = store.LoadAsync("farm_1", a.Sink());
    auto rb = store.LoadAsync("farm_2", b.Sink());
    auto rc = store.LoadAsync("farm_3", c.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(a.called && b.called);
    EXPECT_FALSE(c.called);
    scheduler.Tick(0.016);
    EXPECT_TRUE(c.called);
    EXPECT_NE(c.value, nullptr);
}

// Disposing before the first tick removes both the callback and the work behind it. If the label
// request still queued its pictures, the factory would count more than the single picture of the
// request that was kept.
TEST_F(FileAssetStoreTest, AnAbandonedRequestNeverCallsBackNorDecodes) {
    CountingFactory factory;
    FileAssetStore store(kAssets, scheduler, factory.Factory());
    Result<std::shared_ptr<Sprite>> dropped, kept;
    Result<std::vector<std::shared_ptr<Sprite>>> droppedAll;
    auto r1 = store.LoadAsync("africa_1", dropped.Sink());
    auto r2 = store.LoadAllAsync("africa", droppedAll.Sink());
    auto r3 = store.LoadAsync("africa_2", kept.Sink());
    r1.Dispose();
    r2.Dispose();
    scheduler.Advance(1);
    EXPECT_FALSE(dropped.called);
    EXPECT_FALSE(droppedAll.called);
    EXPECT_TRUE(kept.called);
    EXPECT_EQ(*factory.made, 1) << "only the picture still wanted is decoded";
    // Disposed requests must not stay behind in the store's list either.
    EXPECT_EQ(store.PendingRequests(), 0u);
}

// Four pictures are decoded in the first frame. After Dispose the count must stay at four however
// long the scheduler runs, so decodes already queued for later frames go away with their request.
TEST_F(FileAssetStoreTest, ARequestAbandonedHalfwayIsDroppedWithItsRemainingDecodes) {
    CountingFactory factory;
    FileAssetStore store(kAssets, scheduler, factory.Factory());
    store.SetDecodeBudget(4);
    Result<std::vector<std::shared_ptr<Sprite>>> africa;
    auto request = store.LoadAllAsync("africa", africa.Sink());
    scheduler.Tick(0.016);
    EXPECT_EQ(*factory.made, 4);
    request.Dispose();
    scheduler.Advance(1);
    EXPECT_FALSE(africa.called);
    EXPECT_EQ(*factory.made, 4);
}

TEST_F(FileAssetStoreTest, ALoadAskedForInsideACallbackCompletesOnTheFrameAfter) {
    FileAssetStore store(kAssets, scheduler);
    Result<std::shared_ptr<Sprite>> inner;
    // Declared outside the callback so that the inner request is still held after the callback has
    // returned.
    Subscription innerRequest;
    Result<std::shared_ptr<Sprite>> outer;
    auto request = store.LoadAsync("d1", [&](std::shared_ptr<Sprite> sprite) {
        outer.Sink()(sprite);
        // Even though d1 is cached by now, the answer must wait for the next tick. Otherwise a
        // callback that keeps asking for loads could hold up the current frame.
        innerRequest = store.LoadAsync("d1", inner.Sink());  // cached, yet not inside this frame
    });
    scheduler.Tick(0.016);
    EXPECT_TRUE(outer.called);
    EXPECT_FALSE(inner.called);
    scheduler.Tick(0.016);
    EXPECT_TRUE(inner.called);
    EXPECT_EQ(inner.value, outer.value);
}

// The first callback destroys the store while the store is still handing out answers. After a
// callback returns, the store must therefore find out whether it still exists before touching its
// members, and the request for d2 must stay unanswered.
TEST_F(FileAssetStoreTest, ACallbackMayEndTheStoreItCameFrom) {
    auto store = std::make_unique<FileAssetStore>(kAssets, scheduler);
    Result<std::shared_ptr<Sprite>> second;
    auto first = store->LoadAsync("d1", [&](std::shared_ptr<Sprite>) { store.reset(); });
    auto other = store->LoadAsync("d2", second.Sink());
    scheduler.Tick(0.016);
    EXPECT_EQ(store, nullptr);
    EXPECT_FALSE(second.called);
    other.Dispose();  // the subscription outlives its store harmlessly
    scheduler.Tick(0.016);
}

// A piece is handed over only when the pictures it names are settled, including those of nested
// children. With a budget of one, treat needs two frames for food_1 and star. The unknown ghost
// gives a warning but does not hold the piece back, and broken fails in the first frame because
// its "sprite" is a number.
TEST_F(FileAssetStoreTest, APieceArrivesWithEveryPictureItNamesAlreadyLoaded) {
    TempAssets folder;
    folder.Copy(kAssets + "/pictures/food_1.png", "pictures/food_1.png");
    folder.Copy(kAssets + "/pictures/star.png", "pictures/star.png");
    folder.Write("pieces/treat.json", R"({"name":"treat","children":[
        {"name":"Food","sprite":"food_1","children":[{"name":"Shine","sprite":"star"}]},
        {"name":"Ghost","sprite":"ghost"}]})");
    folder.Write("pieces/broken.json", R"({"name":"broken","children":[{"name":"A","sprite":4}]})");
    folder.Write("manifest.json", R"({"version":1,"assets":[
        {"key":"food_1","type":"sprite","file":"pictures/food_1.png"},
        {"key":"star","type":"sprite","file":"pictures/star.png"},
        {"key":"treat","type":"piece","file":"pieces/treat.json","labels":["zones"]},
        {"key":"broken","type":"piece","file":"pieces/broken.json","labels":["zones"]}]})");
    FileAssetStore store(folder.Root(), scheduler);
    store.SetDecodeBudget(1);

    Result<std::shared_ptr<ScenePiece>> treat, broken;
    auto r1 = store.LoadPiece("treat", treat.Sink());
    auto r2 = store.LoadPiece("broken", broken.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(broken.called);
    EXPECT_EQ(broken.value, nullptr);
    EXPECT_EQ(WarningsWith(log, "for 'broken': broken/A: \"sprite\""), 1u);
    EXPECT_FALSE(treat.called) << "one picture a frame: the second is still to come";
    scheduler.Tick(0.016);
    ASSERT_TRUE(treat.called);
    ASSERT_NE(treat.value, nullptr);
    EXPECT_EQ(WarningsWith(log, "Assets: no asset 'ghost'"), 1u);

    // Drops the warnings from loading, so that the count below covers only what placing the piece
    // in the scene logs.
    log.Clear();
    Node scene;
    Node& root = treat.value->Instantiate(scene, store.CachedSprites());
    // Compares with the store's own cached sprite: the node must share that object and not get a
    // copy.
    EXPECT_EQ(root.Find("Food")->RequireComponent<SpriteRenderer>().sprite, store.CachedSprite("food_1"));
    EXPECT_NE(root.Find("Food/Shine")->RequireComponent<SpriteRenderer>().sprite, nullptr);
    EXPECT_EQ(root.Find("Ghost")->RequireComponent<SpriteRenderer>().sprite, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    Result<std::vector<std::shared_ptr<ScenePiece>>> zones;
    auto r3 = store.LoadAllAsync("zones", zones.Sink());
    scheduler.Tick(0.016);
    // The label covers treat and broken; the broken piece is left out of the list.
    ASSERT_EQ(zones.value.size(), 1u);
    EXPECT_EQ(zones.value[0], treat.value) << "pieces are cached too";
}

TEST_F(FileAssetStoreTest, ADataFileArrivesAsItsBytesOnALaterFrameAndIsCached) {
    TempAssets folder;
    // The explicit length of 24 takes in the zero byte in the middle and the literal's own closing
    // zero. Without it the string would end after the 18 bytes before the first zero.
    const std::string bytes = std::string("{\"id\": \"a level\"}\n\0tail", 24);
    folder.Write("mazes/level.json", bytes);
    folder.Write("manifest.json", R"({"version":1,"assets":[
        {"key":"a level","type":"data","file":"mazes/level.json","labels":["mazes"]},
        {"key":"gone","type":"data","file":"mazes/gone.json","labels":["mazes"]}]})");
    FileAssetStore store(folder.Root(), scheduler);
    // With a budget of one picture, both data requests below must still finish in the same frame.
    store.SetDecodeBudget(1);

    Result<std::shared_ptr<TextAsset>> first, gone, again;
    auto a = store.LoadText("a level", first.Sink());
    auto b = store.LoadText("gone", gone.Sink());
    EXPECT_FALSE(first.called || gone.called);
    scheduler.Tick(0.016);
    ASSERT_TRUE(first.called && gone.called) << "data files are not held back by the picture budget";
    ASSERT_NE(first.value, nullptr);
    EXPECT_EQ(first.value->key, "a level");
    EXPECT_EQ(first.value->bytes, bytes) << "every byte, a zero byte included";
    EXPECT_EQ(gone.value, nullptr);

    auto c = store.LoadText("a level", again.Sink());
    // Reuses the same Result, so its call count has to reach 2: the missing file is answered
    // again, but with no second warning.
    auto d = store.LoadText("gone", gone.Sink());
    EXPECT_FALSE(again.called);
    scheduler.Tick(0.016);
    EXPECT_EQ(again.value, first.value);
    EXPECT_EQ(gone.calls, 2);
    EXPECT_EQ(WarningsWith(log, "for 'gone'"), 1u);

    Result<std::vector<std::shared_ptr<TextAsset>>> mazes;
    auto e = store.LoadAllAsync("mazes", mazes.Sink());
    scheduler.Tick(0.016);
    ASSERT_EQ(mazes.value.size(), 1u) << "the missing one is left out";
    EXPECT_EQ(mazes.value[0], first.value);
}

// The browser's games' pictures, pieces and levels come in a second download after the menu.
TEST_F(FileAssetStoreTest, AFileOfALaterDownloadIsWaitedForQuietlyAndLoadsOnceItIsThere) {
    // answer: set to whether the load gave something, once it completes.
    using Load = std::function<Subscription(FileAssetStore&, const std::string& key, std::optional<bool>& answer)>;
    // One row per asset type. The same steps run for all three, with the load function hiding the
    // different result types behind a plain yes or no.
    struct Case { const char* type; const char* file; Load load; };
    const Case cases[] = {
        {"sprite", "pictures/late.png",
         [](FileAssetStore& store, const std::string& key, std::optional<bool>& answer) {
             return store.LoadSprite(key, [&answer](std::shared_ptr<Sprite> s) { answer = s != nullptr; });
         }},
        {"piece", "pieces/late.json",
         [](FileAssetStore& store, const std::string& key, std::optional<bool>& answer) {
             return store.LoadPiece(key, [&answer](std::shared_ptr<ScenePiece> p) { answer = p != nullptr; });
         }},
        {"data", "mazes/late.json",
         [](FileAssetStore& store, const std::string& key, std::optional<bool>& answer) {
             return store.LoadText(key, [&answer](std::shared_ptr<TextAsset> t) { answer = t != nullptr; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The log belongs to the fixture and would otherwise carry the warnings of the previous
        // row into this one.
        log.Clear();
        TempAssets folder;
        const std::string file = c.file;
        // Doubled braces are literal ones for fmt. Both entries point to files that do not exist
        // yet, but only the first path is going to be listed in later.txt.
        folder.Write("manifest.json", fmt::format(R"({{"version":1,"assets":[
            {{"key":"late","type":"{0}","file":"{1}"}}, {{"key":"gone","type":"{0}","file":"{1}.gone"}}]}})",
                                                  c.type, file));
        folder.Write("later.txt", file + "\n");
        FileAssetStore store(folder.Root(), scheduler);
        // Given to the store before the loads are asked for, so that a missing file on the list is
        // recognised as late and not taken for a failure.
        store.WaitFor(LateFiles::Read(folder.Root()));

        std::optional<bool> late, gone;
        auto lateRequest = c.load(store, "late", late);
        auto goneRequest = c.load(store, "gone", gone);
        scheduler.Tick(1.0 / 60);
        EXPECT_EQ(gone, std::optional<bool>(false)) << "a missing file the list does not name fails at once";
        // Lets the work of the first frame settle before the loop starts checking that nothing is
        // posted.
        scheduler.Tick(1.0 / 60);
        // Sixty frames are one second, several times the retry interval. Retries must be driven by
        // elapsed time, without posted work, while the listed file is still missing.
        for (int frame = 0; frame < 60; ++frame) {
            EXPECT_FALSE(scheduler.HasPostedWork()) << "a still screen is not woken every frame meanwhile";
            scheduler.Tick(1.0 / 60);
        }
        EXPECT_EQ(WarningsWith(log, "for 'gone'"), 1u);
        EXPECT_FALSE(late.has_value()) << "the listed one is waited for";
        EXPECT_TRUE(store.WaitingForLateFiles());
        EXPECT_EQ(WarningsWith(log, "for 'late'"), 0u);

        // The file now appears with content that its type can load: a real picture for the sprite,
        // otherwise a small JSON object that serves as a piece and as data.
        if (file.ends_with(".png")) folder.Copy(kAssets + "/pictures/star.png", file);
        else folder.Write(file, R"({"name":"late"})");
        // Twenty frames are a third of a second, so the store has to look again within that time.
        // A longer retry interval would also need a higher limit here.
        for (int frame = 0; frame < 20 && !late; ++frame) scheduler.Tick(1.0 / 60);
        EXPECT_EQ(late, std::optional<bool>(true)) << "looked for again within " << FileAssetStore::LateRetrySeconds << " s";
        EXPECT_EQ(WarningsWith(log, "for 'late'"), 0u);
        EXPECT_EQ(store.PendingRequests(), 0u);
        EXPECT_FALSE(store.WaitingForLateFiles());
    }
}

// Extends the type check to data files in both directions, and shows that an unknown key asked for
// as text is answered in the same way as for sprites.
TEST_F(FileAssetStoreTest, ADataKeyIsNoSpriteAndASpriteKeyIsNoData) {
    TempAssets folder;
    folder.Write("mazes/level.json", "{}");
    folder.Copy(kAssets + "/pictures/star.png", "pictures/star.png");
    folder.Write("manifest.json", R"({"version":1,"assets":[
        {"key":"star","type":"sprite","file":"pictures/star.png"},
        {"key":"level","type":"data","file":"mazes/level.json"}]})");
    FileAssetStore store(folder.Root(), scheduler);
    Result<std::shared_ptr<TextAsset>> text, missing;
    Result<std::shared_ptr<Sprite>> sprite;
    auto a = store.LoadText("star", text.Sink());
    auto b = store.LoadSprite("level", sprite.Sink());
    auto c = store.LoadText("no_such_level", missing.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(text.called && sprite.called && missing.called);
    EXPECT_EQ(text.value, nullptr);
    EXPECT_EQ(sprite.value, nullptr);
    EXPECT_EQ(missing.value, nullptr);
    EXPECT_EQ(WarningsWith(log, "'star' is a sprite, not a data file"), 1u);
    EXPECT_EQ(WarningsWith(log, "'level' is a data file, not a sprite"), 1u);
    EXPECT_EQ(WarningsWith(log, "no asset 'no_such_level'"), 1u);
}

// The missing manifest is logged as an error when the store is built, before any load. Loads then
// complete with nothing on the next frame, so callers need no special case for an empty store.
TEST_F(FileAssetStoreTest, AMissingManifestLeavesAnEmptyStoreThatStillAnswers) {
    TempAssets folder;
    FileAssetStore store(folder.Root(), scheduler);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    Result<std::shared_ptr<Sprite>> sprite;
    auto request = store.LoadAsync("d1", sprite.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(sprite.called);
    EXPECT_EQ(sprite.value, nullptr);
}

// The immediate load needs no tick and puts its sprite in the same cache, so a later asynchronous
// load returns the same object.
TEST_F(FileAssetStoreTest, LoadSpriteNowDecodesOnTheSpotAndSharesTheCache) {
    FileAssetStore store(kAssets, scheduler);
    auto now = store.LoadSpriteNow("h2");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->texture->Width(), 320);
    Result<std::shared_ptr<Sprite>> later;
    auto request = store.LoadAsync("h2", later.Sink());
    scheduler.Tick(0.016);
    EXPECT_EQ(later.value, now);
}

// Three copies of one picture under keys a, b, c, and a piece showing a and b: equal sizes make
// the cap countable in pictures.
struct ThreePictures {
    TempAssets folder;
    ThreePictures() {
        for (const char* key : {"a", "b", "c"}) folder.Copy(kAssets + "/pictures/star.png", std::string(key) + ".png");
        folder.Write("pair.json", R"({"name":"pair","children":[{"name":"A","sprite":"a"},{"name":"B","sprite":"b"}]})");
        folder.Write("manifest.json", R"({"version":1,"assets":[
            {"key":"a","type":"sprite","file":"a.png","labels":["all"]},
            {"key":"b","type":"sprite","file":"b.png","labels":["all"]},
            {"key":"c","type":"sprite","file":"c.png","labels":["all"]},
            {"key":"pair","type":"piece","file":"pair.json"}]})");
    }
    // Size of one decoded star picture: 320 * 320 pixels at 4 bytes, which is 409,600 bytes. Caps
    // in the tests below are multiples of it.
    static constexpr std::size_t kPictureBytes = 320u * 320u * 4u;
};

// A store over ThreePictures keeping keepBytes of pictures nobody holds, counting its decodes.
struct CappedStore {
    // The order of the members matters: the files must be written and the factory must exist
    // before the store is built from them, and the store is destroyed before the folder is
    // removed.
    ThreePictures pictures;
    CountingFactory factory;
    FileAssetStore store;
    CappedStore(FrameScheduler& scheduler, std::size_t keepBytes)
        : store(pictures.folder.Root(), scheduler, factory.Factory()) {
        store.SetKeepBytes(keepBytes);
    }
    int Decoded() const { return *factory.made; }
};

// Loads one sprite in a single frame. The local Result is gone on return, so only the returned
// pointer holds the picture, and a caller that ignores the return value leaves it held by nobody.
std::shared_ptr<Sprite> LoadNow(FileAssetStore& store, FrameScheduler& scheduler, const std::string& key) {
    Result<std::shared_ptr<Sprite>> result;
    auto request = store.LoadSprite(key, result.Sink());
    scheduler.Tick(0.016);
    EXPECT_TRUE(result.called) << key;
    return result.value;
}

// With a cap of 0 a picture lives exactly as long as someone holds it. Dropping the last pointer
// must free it at once, without waiting for a tick, and asking again must decode it again without
// treating the earlier release as a fault.
TEST_F(FileAssetStoreTest, APictureNobodyHoldsIsFreedBeyondTheCapAndDecodedAgainWhenAsked) {
    CappedStore capped(scheduler, 0);
    FileAssetStore& store = capped.store;
    auto first = LoadNow(store, scheduler, "a");
    ASSERT_NE(first, nullptr);
    // A weak pointer observes the sprite without holding it, so it can show that the sprite is
    // really gone.
    std::weak_ptr<Sprite> watch = first;
    EXPECT_EQ(store.LiveBytes(), ThreePictures::kPictureBytes);
    first.reset();
    EXPECT_TRUE(watch.expired()) << "the store kept a picture nobody holds beyond its cap";
    EXPECT_EQ(store.CachedSprite("a"), nullptr);
    EXPECT_EQ(store.LiveBytes(), 0u);

    auto again = LoadNow(store, scheduler, "a");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture->Width(), 320);
    EXPECT_EQ(capped.Decoded(), 2) << "decoded again";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    again.reset();
    EXPECT_NE(store.LoadSpriteNow("a"), nullptr) << "the on-the-spot load decodes a freed picture too";
}

// The cap applies only to pictures nobody holds, so a stays cached even at 0, while b and c are
// freed as soon as their temporary pointers end. Three decodes in all means one for each key, and
// the live bytes are those of a alone.
TEST_F(FileAssetStoreTest, AHeldPictureIsNeverFreedAndComesBackWithoutDecoding) {
    CappedStore capped(scheduler, 0);
    FileAssetStore& store = capped.store;
    auto held = LoadNow(store, scheduler, "a");
    ASSERT_NE(held, nullptr);
    EXPECT_NE(LoadNow(store, scheduler, "b"), nullptr);
    EXPECT_NE(LoadNow(store, scheduler, "c"), nullptr);

    EXPECT_EQ(store.CachedSprite("a"), held);
    EXPECT_EQ(LoadNow(store, scheduler, "a"), held);
    EXPECT_EQ(store.LoadSpriteNow("a"), held);
    EXPECT_EQ(capped.Decoded(), 3) << "the held picture was decoded once";
    EXPECT_EQ(store.LiveBytes(), ThreePictures::kPictureBytes);
}

// Room for two pictures. After a, b and a again, b is the one asked for longest ago, so loading c
// pushes out b and keeps a. Going by the time of loading would have dropped a. Asking for a then
// costs no decode, while b needs the fourth.
TEST_F(FileAssetStoreTest, TheCapKeepsTheMostRecentlyAskedPicturesNobodyHolds) {
    CappedStore capped(scheduler, 2 * ThreePictures::kPictureBytes);
    FileAssetStore& store = capped.store;
    LoadNow(store, scheduler, "a");
    LoadNow(store, scheduler, "b");
    LoadNow(store, scheduler, "a");  // asked again: now b is the oldest
    LoadNow(store, scheduler, "c");
    EXPECT_EQ(capped.Decoded(), 3);
    EXPECT_EQ(store.KeptBytes(), 2 * ThreePictures::kPictureBytes);
    EXPECT_NE(store.CachedSprite("a"), nullptr);
    EXPECT_NE(store.CachedSprite("c"), nullptr);
    EXPECT_EQ(store.CachedSprite("b"), nullptr);

    LoadNow(store, scheduler, "a");
    EXPECT_EQ(capped.Decoded(), 3) << "a kept picture comes back without decoding";
    LoadNow(store, scheduler, "b");
    EXPECT_EQ(capped.Decoded(), 4);
    // Lowering the cap must take effect inside this call, without waiting for the next load or
    // frame.
    store.SetKeepBytes(0);
    EXPECT_EQ(store.LiveBytes(), 0u) << "a smaller cap lets go at once";
}

// With a budget of one and a cap of 0, the first picture is ready two frames before the third, and
// no caller holds it in between. The request itself has to keep it alive; otherwise it would be
// decoded twice or be missing from the result.
TEST_F(FileAssetStoreTest, PicturesOfARequestStillLoadingAreNotFreedBeforeItCompletes) {
    CappedStore capped(scheduler, 0);
    FileAssetStore& store = capped.store;
    store.SetDecodeBudget(1);
    Result<std::vector<std::shared_ptr<Sprite>>> all;
    auto request = store.LoadAllAsync("all", all.Sink());
    for (int frame = 0; frame < 5 && !all.called; ++frame) scheduler.Tick(0.016);
    ASSERT_TRUE(all.called);
    ASSERT_EQ(all.value.size(), 3u);
    for (const auto& sprite : all.value) EXPECT_NE(sprite, nullptr);
    EXPECT_EQ(capped.Decoded(), 3) << "none was decoded twice";

    // A piece whose pictures were freed finds them decoded again as it arrives.
    all.value.clear();
    ASSERT_EQ(store.LiveBytes(), 0u);
    Node scene;
    // Set by the callback and also used as the signal that the piece has arrived, which ends the
    // loop below.
    Node* root = nullptr;
    auto pieceRequest = store.LoadPiece("pair", [&](std::shared_ptr<ScenePiece> piece) {
        // Inside the lambda this returns only from the callback. The test itself is stopped by the
        // later check on root.
        ASSERT_NE(piece, nullptr);
        // Placing the piece within the callback gives its sprites an owner in the scene before the
        // request lets go of them.
        root = &piece->Instantiate(scene, store.CachedSprites());
    });
    for (int frame = 0; frame < 5 && !root; ++frame) scheduler.Tick(0.016);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->Find("A")->RequireComponent<SpriteRenderer>().sprite, nullptr);
    EXPECT_NE(root->Find("B")->RequireComponent<SpriteRenderer>().sprite, nullptr);
    // Three decodes for the label load and two more for a and b, which had been freed. The picture
    // c is not part of the piece and must not be decoded again.
    EXPECT_EQ(capped.Decoded(), 5);
    EXPECT_EQ(store.LiveBytes(), 2 * ThreePictures::kPictureBytes) << "the scene holds them";
}

}  // namespace
}  // namespace td
