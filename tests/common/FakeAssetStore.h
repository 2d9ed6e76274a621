#pragma once
// A keyed asset store for tests. Like a real one it never answers inside the request: each
// request completes at the start of the next FrameScheduler::Tick.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/core/Scheduler.h"

namespace td {

template <class T>
class FakeAssetStore final : public IKeyedAssetStore<T> {
public:
    using AssetPtr = std::shared_ptr<T>;
    using List = std::vector<AssetPtr>;

    explicit FakeAssetStore(FrameScheduler& scheduler) : _scheduler(scheduler) {}

    void Add(const std::string& key, AssetPtr asset) { _assets[key] = std::move(asset); }
    void AddLabel(const std::string& label, List assets) { _labels[label] = std::move(assets); }

    // Requests made for the key (or label), answered or not.
    int LoadCount(const std::string& key) const { return CountOf(_loads, key); }
    int LoadAllCount(const std::string& label) const { return CountOf(_loadAlls, label); }
    // Answers actually handed back; an abandoned request is never answered.
    int Delivered() const { return *_delivered; }

    Subscription LoadAsync(const std::string& key, std::function<void(AssetPtr)> done) override {
        ++_loads[key];
        auto found = _assets.find(key);
        AssetPtr asset = found == _assets.end() ? nullptr : found->second;
        return _scheduler.Post([done = std::move(done), asset, delivered = _delivered] {
            ++*delivered;
            done(asset);
        });
    }

    Subscription LoadAllAsync(const std::string& label, std::function<void(List)> done) override {
        ++_loadAlls[label];
        auto found = _labels.find(label);
        List assets = found == _labels.end() ? List{} : found->second;
        return _scheduler.Post([done = std::move(done), assets, delivered = _delivered] {
            ++*delivered;
            done(assets);
        });
    }

private:
    static int CountOf(const std::map<std::string, int>& counts, const std::string& key) {
        auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    }

    FrameScheduler& _scheduler;
    std::map<std::string, AssetPtr> _assets;
    std::map<std::string, List> _labels;
    std::map<std::string, int> _loads;
    std::map<std::string, int> _loadAlls;
    // Shared with posted work, which may run after the store is gone.
    std::shared_ptr<int> _delivered = std::make_shared<int>(0);
};

}  // namespace td
