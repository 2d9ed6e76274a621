#pragma once
// Loading of sprites and scene pieces by key. The loader is cold and stateless: every
// subscription starts its own load; the result arrives on a later frame; a key the store does
// not hold completes with an empty (null) asset.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/KeyedAssetStore.h"
#include "engine/core/Observable.h"

namespace td {

template <class T>
class IAssetLoader {
public:
    virtual ~IAssetLoader() = default;
    // bundleName is informative only: lookups are by key alone.
    virtual Observable<std::shared_ptr<T>> LoadPrefabObservable(const std::string& bundleName,
                                                                const std::string& assetName) const = 0;
    virtual Observable<std::vector<std::shared_ptr<T>>> LoadAssets(const std::string& bundle) const = 0;
};

template <class T>
class KeyedAssetLoader final : public IAssetLoader<T> {
public:
    explicit KeyedAssetLoader(std::shared_ptr<IKeyedAssetStore<T>> store) : _store(std::move(store)) {}

    Observable<std::shared_ptr<T>> LoadPrefabObservable(const std::string& /*bundleName*/,
                                                        const std::string& assetName) const override {
        std::weak_ptr<IKeyedAssetStore<T>> weak = _store;
        return Observable<std::shared_ptr<T>>([weak, assetName](const SinkPtr<std::shared_ptr<T>>& sink) {
            auto store = weak.lock();
            if (!store) {
                sink->Completed();
                return;
            }
            sink->SetUpstream(store->LoadAsync(assetName, [sink](std::shared_ptr<T> asset) {
                sink->Next(asset);
                sink->Completed();
            }));
        });
    }

    Observable<std::vector<std::shared_ptr<T>>> LoadAssets(const std::string& bundle) const override {
        using List = std::vector<std::shared_ptr<T>>;
        std::weak_ptr<IKeyedAssetStore<T>> weak = _store;
        return Observable<List>([weak, bundle](const SinkPtr<List>& sink) {
            auto store = weak.lock();
            if (!store) {
                sink->Completed();
                return;
            }
            sink->SetUpstream(store->LoadAllAsync(bundle, [sink](List assets) {
                sink->Next(assets);
                sink->Completed();
            }));
        });
    }

private:
    std::shared_ptr<IKeyedAssetStore<T>> _store;
};

}  // namespace td
