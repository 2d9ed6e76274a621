// Pictures drawn by code come back from the cache file exactly, and a file that doesn't belong to
// this build (or is torn) is never trusted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/AtomicFile.h"
#include "engine/scene/ArtCache.h"
#include "engine/scene/ProceduralArt.h"

namespace td {
namespace {

namespace fs = std::filesystem;

class ArtCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        _dir = fs::temp_directory_path() / fmt::format("tumbledew-art-{:08x}{:08x}", random(), random());
        _path = (_dir / "cache" / "art.bin").string();
    }
    void TearDown() override {
        UseArtCache(nullptr);
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // A soft disc of a colour, counting how often it is shaded.
    std::shared_ptr<Sprite> Disc(const char* name, Color colour) {
        return DrawProceduralSprite(24, 16, name, [this, colour](float x, float y) {
            ++shaded;
            float d = std::hypot(x - 12, y - 8);
            return colour.WithAlpha(std::clamp(8 - d, 0.0f, 1.0f));
        });
    }
    static const std::vector<std::uint8_t>& PixelsOf(const Sprite& sprite) {
        return static_cast<const PixelTexture&>(*sprite.texture).Pixels();
    }

    fs::path _dir;
    std::string _path;
    int shaded = 0;
};

TEST_F(ArtCacheTest, APictureMadeInOneRunIsReadBackInTheNextWithoutShadingEveryTexel) {
    auto first = std::make_shared<ArtCache>(_path, "build 1");
    UseArtCache(first);
    auto drawn = Disc("disc", {1, 0, 0, 1});
    EXPECT_GT(shaded, 24 * 16 * 16);
    ASSERT_TRUE(first->Save());

    UseArtCache(std::make_shared<ArtCache>(_path, "build 1"));
    shaded = 0;
    auto read = Disc("disc", {1, 0, 0, 1});
    EXPECT_LE(shaded, 64) << "only the probes that make the key";
    EXPECT_EQ(PixelsOf(*read), PixelsOf(*drawn));
    EXPECT_EQ(CurrentArtCache()->Hits(), 1u);

    // The same name in another colour is another picture, not the kept one.
    auto blue = Disc("disc", {0, 0, 1, 1});
    EXPECT_NE(PixelsOf(*blue), PixelsOf(*drawn));
}

TEST_F(ArtCacheTest, AFileOfAnotherBuildOrATornOneIsIgnored) {
    auto first = std::make_shared<ArtCache>(_path, "build 1");
    UseArtCache(first);
    Disc("disc", {1, 0, 0, 1});
    ASSERT_TRUE(first->Save());
    auto whole = ReadWholeFile(_path).value();

    struct Case {
        const char* name;
        std::string version;
        std::string bytes;
    };
    const Case cases[] = {
        {"another build", "build 2", whole},
        {"torn mid-picture", "build 1", whole.substr(0, whole.size() - 100)},
        {"torn in its first line", "build 1", whole.substr(0, 10)},
        {"empty", "build 1", ""},
        {"a picture's size beyond any", "build 1", [&] {
             auto bytes = whole;
             bytes[bytes.size() - 24 * 16 * 4 - 8] = '\x7f';  // the width's low byte
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomically(_path, c.bytes));
        UseArtCache(std::make_shared<ArtCache>(_path, c.version));
        shaded = 0;
        Disc("disc", {1, 0, 0, 1});
        EXPECT_GT(shaded, 64) << "drawn afresh";
    }
}

TEST_F(ArtCacheTest, ASecondSaveAddsToTheFileAndPicturesNotAskedForAreDropped) {
    auto first = std::make_shared<ArtCache>(_path, "v");
    UseArtCache(first);
    Disc("old", {0, 1, 0, 1});
    Disc("kept", {1, 1, 0, 1});
    ASSERT_TRUE(first->Save());

    // The next run asks for one of them, saves, then makes another and saves again.
    auto second = std::make_shared<ArtCache>(_path, "v");
    UseArtCache(second);
    Disc("kept", {1, 1, 0, 1});
    Disc("early", {0, 1, 1, 1});
    ASSERT_TRUE(second->Save());
    Disc("late", {1, 0, 1, 1});
    ASSERT_TRUE(second->Save());

    UseArtCache(std::make_shared<ArtCache>(_path, "v"));
    struct Case {
        const char* name;
        Color colour;
        bool kept;
    };
    const Case cases[] = {{"kept", {1, 1, 0, 1}, true}, {"early", {0, 1, 1, 1}, true}, {"late", {1, 0, 1, 1}, true},
                          {"old", {0, 1, 0, 1}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shaded = 0;
        Disc(c.name, c.colour);
        EXPECT_EQ(shaded <= 64, c.kept) << shaded << " shades";
    }
}

// A drawn picture may leave memory while the renderer holds its copy: it comes back exactly, and
// never by shading it again, whether it was saved yet or not, and after the file is gone from disk.
TEST_F(ArtCacheTest, APictureLeftWithoutItsPixelsComesBackFromTheCacheThroughEverySave) {
    auto cache = std::make_shared<ArtCache>(_path, "v");
    UseArtCache(cache);
    auto early = Disc("early", {1, 0, 0, 1});
    auto earlyPixels = PixelsOf(*early);
    std::shared_ptr<Sprite> late;
    std::vector<std::uint8_t> latePixels;

    struct Step {
        const char* name;
        std::function<void()> before;
    };
    const Step steps[] = {
        {"not saved yet", [] {}},
        {"saved", [&] { ASSERT_TRUE(cache->Save()); }},
        {"saved again with a picture made since", [&] {
             late = Disc("late", {0, 0, 1, 1});
             latePixels = PixelsOf(*late);
             ASSERT_TRUE(cache->Save());
         }},
        {"the file deleted", [&] { fs::remove(_path); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        shaded = 0;
        for (const auto& [sprite, expected] : {std::pair{early, &earlyPixels}, std::pair{late, &latePixels}}) {
            if (!sprite) continue;
            auto& texture = static_cast<PixelTexture&>(*sprite->texture);
            texture.DropPixels();
            EXPECT_FALSE(texture.HoldsPixels());
            EXPECT_EQ(texture.Pixels(), *expected);
        }
        EXPECT_EQ(shaded, 0);
    }
}

// Pixels nothing can give back stay: a picture drawn without a cache, from a shipped read-only
// file, or written texel by texel (the scratch cover).
TEST_F(ArtCacheTest, PicturesThatCannotBeReadBackKeepTheirPixels) {
    auto writer = std::make_shared<ArtCache>(_path, "shipped");
    UseArtCache(writer);
    Disc("shipped", {1, 0, 0, 1});
    ASSERT_TRUE(writer->Save());

    struct Case {
        const char* name;
        std::shared_ptr<ArtCache> cache;
        bool drawn;
    };
    const Case cases[] = {
        {"no cache", nullptr, true},
        {"read-only", std::make_shared<ArtCache>(_path, "shipped", ArtCache::Mode::ReadOnly), true},
        {"texel by texel", std::make_shared<ArtCache>(_path, "shipped"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseArtCache(c.cache);
        std::shared_ptr<Texture> texture = c.drawn ? Disc("shipped", {1, 0, 0, 1})->texture
                                                   : std::make_shared<PixelTexture>(24, 16, 0xff0000ffu);
        auto& pixels = static_cast<PixelTexture&>(*texture);
        const auto before = pixels.Pixels();
        pixels.DropPixels();
        EXPECT_TRUE(pixels.HoldsPixels());
        EXPECT_EQ(pixels.Pixels(), before);
        if (c.cache) c.cache->Save();
        EXPECT_EQ(pixels.Pixels(), before) << "after a save";
    }
}

// The file is written on a thread of its own while the game goes on finding and drawing pictures:
// none of them is lost, whether made before the write, during it, or first asked for from the old
// file during it, and a write that fails keeps what it held for the next save.
TEST_F(ArtCacheTest, PicturesGoOnDuringABackgroundSaveAndNoneIsLost) {
    auto first = std::make_shared<ArtCache>(_path, "v");
    UseArtCache(first);
    Disc("asked before", {1, 0, 0, 1});
    Disc("asked during", {0, 1, 0, 1});
    ASSERT_TRUE(first->Save());

    struct Case {
        const char* name;
        bool writeFails;
    };
    for (const Case c : {Case{"written", false}, Case{"the write fails", true}}) {
        SCOPED_TRACE(c.name);
        const std::string madeBefore = fmt::format("made before, {}", c.name), madeDuring = fmt::format("made during, {}", c.name);
        auto cache = std::make_shared<ArtCache>(_path, "v");
        UseArtCache(cache);
        Disc("asked before", {1, 0, 0, 1});
        Disc(madeBefore.c_str(), {0, 0, 1, 1});
        // A directory where the write's temporary file goes makes it fail.
        const fs::path blocker = _path + ".tmp";
        if (c.writeFails) fs::create_directories(blocker / "inside");
        ASSERT_TRUE(cache->SaveInBackground());
        EXPECT_FALSE(cache->SaveInBackground()) << "one write at a time";

        shaded = 0;
        Disc(madeBefore.c_str(), {0, 0, 1, 1});
        Disc("asked during", {0, 1, 0, 1});
        EXPECT_LE(shaded, 2 * 64) << "found, not drawn, while the write goes on";
        Disc(madeDuring.c_str(), {1, 1, 0, 1});
        while (!cache->FinishSave()) std::this_thread::yield();

        shaded = 0;
        Disc(madeBefore.c_str(), {0, 0, 1, 1});
        EXPECT_LE(shaded, 64) << "found once the write is taken up";
        fs::remove_all(blocker);
        ASSERT_TRUE(cache->Save());

        UseArtCache(std::make_shared<ArtCache>(_path, "v"));
        for (auto [name, colour] : {std::pair{std::string("asked before"), Color{1, 0, 0, 1}}, {madeBefore, Color{0, 0, 1, 1}},
                                    {std::string("asked during"), Color{0, 1, 0, 1}}, {madeDuring, Color{1, 1, 0, 1}}}) {
            shaded = 0;
            Disc(name.c_str(), colour);
            EXPECT_LE(shaded, 64) << name << " is in the file";
        }
    }
}

// The browser reads pictures shipped with the program: what it draws anew is never gathered in
// memory for a file it will not write, and the shipped file stays as it was.
TEST_F(ArtCacheTest, AReadOnlyFileGivesItsPicturesAndNeverTakesNewOnes) {
    auto writer = std::make_shared<ArtCache>(_path, "shipped");
    UseArtCache(writer);
    auto drawn = Disc("shipped", {1, 0, 0, 1});
    ASSERT_TRUE(writer->Save());
    auto before = ReadWholeFile(_path).value();

    auto shipped = std::make_shared<ArtCache>(_path, "shipped", ArtCache::Mode::ReadOnly);
    UseArtCache(shipped);
    shaded = 0;
    auto read = Disc("shipped", {1, 0, 0, 1});
    EXPECT_LE(shaded, 64);
    EXPECT_EQ(PixelsOf(*read), PixelsOf(*drawn));
    Disc("new", {0, 1, 0, 1});
    EXPECT_EQ(shipped->Made(), 0u);
    ASSERT_TRUE(shipped->Save());
    EXPECT_EQ(ReadWholeFile(_path).value(), before);
}

// Another build's maths (the browser's) may round a shade differently in its last bit: the picture
// drawn natively is still found; a colour a step apart on screen is another picture.
TEST_F(ArtCacheTest, AShadeOffInItsLastBitFindsThePictureAndAVisibleStepDoesNot) {
    auto first = std::make_shared<ArtCache>(_path, "v");
    UseArtCache(first);
    Disc("disc", {0.3f, 0.6f, 0.9f, 1});
    ASSERT_TRUE(first->Save());

    struct Case {
        const char* name;
        float green;
        bool found;
    };
    const Case cases[] = {{"a bit above", std::nextafter(0.6f, 1.0f), true},
                          {"a bit below", std::nextafter(0.6f, 0.0f), true},
                          {"a colour step above", 0.6f + 1.0f / 255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseArtCache(std::make_shared<ArtCache>(_path, "v"));
        shaded = 0;
        Disc("disc", {0.3f, c.green, 0.9f, 1});
        EXPECT_EQ(shaded <= 64, c.found) << shaded << " shades";
    }
}

}  // namespace
}  // namespace td
