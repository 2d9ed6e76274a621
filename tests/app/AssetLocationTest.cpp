/*
 * Checks which content folder FindAssetsDir picks for a given program directory. The cases lay out
 * folders under a scratch prefix and compare the answer: share/tumbledew next to bin comes first,
 * then bin/assets, and a folder counts only with a manifest.json in it. With neither present, the
 * share path is still returned.
 */
#include "app/AssetLocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace td {
namespace {

namespace fs = std::filesystem;

// A scratch prefix: bin/ for the program, and whatever content folders a case lays out.
class AssetLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so the cases do not share a folder; the
        // removal clears what an aborted run left behind.
        _root = fs::temp_directory_path() /
                ("td-assets-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_root);
        fs::create_directories(_root / "bin");
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path Content(const std::string& dir, bool withManifest = true) {
        fs::create_directories(_root / dir);
        if (withManifest) std::ofstream(_root / dir / "manifest.json") << "{}";
        // Resolving symlinks here lets the expected path match a resolved answer even where the
        // temp directory is itself a link. The folder must already exist for this.
        return fs::canonical(_root / dir);
    }

    fs::path _root;
};

TEST_F(AssetLocationTest, AnInstalledProgramFindsItsPrefixsShare) {
    auto share = Content("share/tumbledew");
    EXPECT_EQ(FindAssetsDir(_root / "bin"), share);
}

TEST_F(AssetLocationTest, ABuildTreeFindsTheLinkBesideItsProgram) {
    auto sources = Content("src/assets");
    // The expected answer is the link's target, not bin/assets itself.
    fs::create_directory_symlink(sources, _root / "bin" / "assets");
    EXPECT_EQ(FindAssetsDir(_root / "bin"), sources);
}

TEST_F(AssetLocationTest, TheInstalledContentWinsOverAStrayFolderBeside) {
    auto share = Content("share/tumbledew");
    Content("bin/assets");
    EXPECT_EQ(FindAssetsDir(_root / "bin"), share);
}

TEST_F(AssetLocationTest, AFolderWithoutAManifestIsNotContent) {
    Content("share/tumbledew", false);
    auto beside = Content("bin/assets");
    EXPECT_EQ(FindAssetsDir(_root / "bin"), beside);
}

TEST_F(AssetLocationTest, NothingFoundNamesWhereAnInstallWouldPutIt) {
    // There is no folder to resolve here, so the expected path is only normalised as text.
    EXPECT_EQ(FindAssetsDir(_root / "bin"), (_root / "share" / "tumbledew").lexically_normal());
}

}  // namespace
}  // namespace td
