/*
 * Checks how the keyed asset loader turns store requests into streams. Each test subscribes
 * through a Recorder, moves the clock and compares the events seen with the requests the fake
 * store counted. The store answers on a later tick, so what happens inside Subscribe can be told
 * apart from what happens afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/core/Scheduler.h"
#include "tests/common/FakeAssetStore.h"

namespace td {
namespace {

struct Sprite {
    std::string name;
};
using SpritePtr = std::shared_ptr<Sprite>;

// What one subscriber saw, in order: "value", "null", "completed", "error".
template <class T>
struct Recorder {
    std::vector<T> values;
    std::vector<std::string> events;

    // The callbacks write into this recorder, so it must outlive the subscription; tests declare
    // it first.
    Subscription Watch(const Observable<T>& stream) {
        return stream.Subscribe(
            [this](const T& v) {
                values.push_back(v);
                events.push_back(IsNull(v) ? "null" : "value");
            },
            [this](std::exception_ptr) { events.push_back("error"); }, [this] { events.push_back("completed"); });
    }

private:
    static bool IsNull(const SpritePtr& v) { return v == nullptr; }
    // A list is recorded as a value even when empty; "null" is kept for a missing single asset.
    static bool IsNull(const std::vector<SpritePtr>&) { return false; }
};

class AssetLoaderTest : public testing::Test {
protected:
    AssetLoaderTest() {
        // Only d1 has a key of its own; d2 can be reached through the label alone.
        store->Add("d1", d1);
        store->AddLabel("dinosaurs", {d1, d2});
    }

    // Declared first because the store keeps a reference to it.
    FrameScheduler clock;
    SpritePtr d1 = std::make_shared<Sprite>(Sprite{"d1"});
    SpritePtr d2 = std::make_shared<Sprite>(Sprite{"d2"});
    std::shared_ptr<FakeAssetStore<Sprite>> store = std::make_shared<FakeAssetStore<Sprite>>(clock);
    KeyedAssetLoader<Sprite> loader{store};
};

TEST_F(AssetLoaderTest, NothingLoadsUntilSubscribed) {
    auto stream = loader.LoadPrefabObservable("dinosaurs", "d1");
    auto all = loader.LoadAssets("dinosaurs");
    // A full second passes, so a load merely put off to a later frame would show up in the counts
    // too.
    clock.Advance(1.0);
    EXPECT_EQ(store->LoadCount("d1"), 0);
    EXPECT_EQ(store->LoadAllCount("dinosaurs"), 0);
}

TEST_F(AssetLoaderTest, TheAssetArrivesOnALaterFrameThenTheStreamCompletes) {
    Recorder<SpritePtr> seen;
    auto subscription = seen.Watch(loader.LoadPrefabObservable("dinosaurs", "d1"));
    EXPECT_TRUE(seen.events.empty()) << "answered inside Subscribe";
    clock.Tick(1.0 / 60);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"value", "completed"}));
    ASSERT_EQ(seen.values.size(), 1u);
    EXPECT_EQ(seen.values[0], d1);
}

TEST_F(AssetLoaderTest, EverySubscriptionStartsItsOwnLoad) {
    auto stream = loader.LoadPrefabObservable("dinosaurs", "d1");
    Recorder<SpritePtr> first, second;
    auto a = first.Watch(stream);
    auto b = second.Watch(stream);
    // The stream shares nothing between subscribers: two subscriptions make two requests for the
    // same key, and each gets its own answer and completion.
    EXPECT_EQ(store->LoadCount("d1"), 2);
    clock.Tick(1.0 / 60);
    EXPECT_EQ(first.values, (std::vector<SpritePtr>{d1}));
    EXPECT_EQ(second.values, (std::vector<SpritePtr>{d1}));
    EXPECT_EQ(first.events.back(), "completed");
    EXPECT_EQ(second.events.back(), "completed");
}

TEST_F(AssetLoaderTest, TheBundleNameDoesNotChangeTheLookup) {
    // An existing label, an empty name, an asset's key and a name the store does not know all lead
    // to the same asset.
    const char* bundles[] = {"dinosaurs", "", "d1", "farm"};
    for (const char* bundle : bundles) {
        SCOPED_TRACE(std::string("bundle '") + bundle + "'");
        Recorder<SpritePtr> seen;
        auto subscription = seen.Watch(loader.LoadPrefabObservable(bundle, "d1"));
        clock.Tick(1.0 / 60);
        EXPECT_EQ(seen.values, (std::vector<SpritePtr>{d1}));
    }
    // Four bundle names give four requests, so no answer was reused from an earlier one.
    EXPECT_EQ(store->LoadCount("d1"), static_cast<int>(std::size(bundles)));
}

TEST_F(AssetLoaderTest, AMissingKeyYieldsOneNullAssetThenCompletes) {
    Recorder<SpritePtr> seen;
    auto subscription = seen.Watch(loader.LoadPrefabObservable("dinosaurs", "no_such_key"));
    clock.Advance(1.0);
    // A missing key is not an error: the subscriber must be ready for a null value.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"null", "completed"}));
}

TEST_F(AssetLoaderTest, LoadAssetsYieldsTheWholeListOnceThenCompletes) {
    Recorder<std::vector<SpritePtr>> seen;
    auto subscription = seen.Watch(loader.LoadAssets("dinosaurs"));
    EXPECT_TRUE(seen.events.empty()) << "answered inside Subscribe";
    clock.Advance(1.0);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"value", "completed"}));
    ASSERT_EQ(seen.values.size(), 1u);
    EXPECT_EQ(seen.values[0], (std::vector<SpritePtr>{d1, d2}));
    EXPECT_EQ(store->LoadAllCount("dinosaurs"), 1);
}

// A screen that closes while its pictures load must not get them afterwards.
TEST_F(AssetLoaderTest, EndingTheSubscriptionFirstAbandonsTheLoad) {
    Recorder<SpritePtr> single;
    Recorder<std::vector<SpritePtr>> list;
    auto a = single.Watch(loader.LoadPrefabObservable("dinosaurs", "d1"));
    auto b = list.Watch(loader.LoadAssets("dinosaurs"));
    // Both subscriptions end before the first tick, while the answers are still waiting in the
    // scheduler.
    a.Dispose();
    b.Dispose();
    clock.Advance(1.0);
    EXPECT_TRUE(single.events.empty());
    EXPECT_TRUE(list.events.empty());
    // Silent recorders alone could mean that answers came and were dropped. A count of zero shows
    // that the posted work never ran.
    EXPECT_EQ(store->Delivered(), 0) << "the store's request was not abandoned";
}

}  // namespace
}  // namespace td
