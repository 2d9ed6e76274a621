#pragma once
// The keyed asset store over the assets folder: sprites (decoded pictures), scene pieces and data
// files (raw bytes), looked
// up by key in the manifest. Loads finish on a later frame through the scheduler, a few pictures a
// frame. A decoded picture lives while anyone holds it; besides, the most recently asked ones are
// kept up to a byte cap, so a screen coming back finds its pictures without decoding them again.
// One nobody holds and the cap left out is freed and decoded again when asked. Pieces and data
// files stay for the app's life. Content faults are warned about once per key and complete with
// nullptr. A file that a later download brings (LateFiles) is waited for, not failed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetManifest.h"
#include "engine/assets/KeyedAssetStore.h"
#include "engine/assets/ScenePiece.h"
#include "engine/core/LateFiles.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Graphics.h"

namespace td {

class FileAssetStore final : public IKeyedAssetStore<Sprite>,
                             public IKeyedAssetStore<ScenePiece>,
                             public IKeyedAssetStore<TextAsset> {
public:
    static constexpr int kDefaultDecodeBudget = 8;
    static constexpr std::size_t kDefaultKeepBytes = 8u << 20;

    // Reads root/manifest.json now; a missing or broken manifest is logged as an error and leaves
    // the store empty (every load then completes with nullptr).
    FileAssetStore(std::string root, FrameScheduler& scheduler, TextureFactory textures = MakePixelTexture);
    FileAssetStore(std::string root, AssetManifest manifest, FrameScheduler& scheduler,
                   TextureFactory textures = MakePixelTexture);
    ~FileAssetStore() override;
    FileAssetStore(const FileAssetStore&) = delete;
    FileAssetStore& operator=(const FileAssetStore&) = delete;

    Subscription LoadAsync(const std::string& key, std::function<void(std::shared_ptr<Sprite>)> done) override;
    Subscription LoadAllAsync(const std::string& label,
                              std::function<void(std::vector<std::shared_ptr<Sprite>>)> done) override;
    // A piece completes once every sprite it names is loaded too (or known to be missing).
    Subscription LoadAsync(const std::string& key, std::function<void(std::shared_ptr<ScenePiece>)> done) override;
    Subscription LoadAllAsync(const std::string& label,
                              std::function<void(std::vector<std::shared_ptr<ScenePiece>>)> done) override;
    // Data files are read whole, outside the picture budget.
    Subscription LoadAsync(const std::string& key, std::function<void(std::shared_ptr<TextAsset>)> done) override;
    Subscription LoadAllAsync(const std::string& label,
                              std::function<void(std::vector<std::shared_ptr<TextAsset>>)> done) override;

    // The same loads under names a generic lambda can't make ambiguous.
    Subscription LoadSprite(const std::string& key, std::function<void(std::shared_ptr<Sprite>)> done) {
        return LoadAsync(key, std::move(done));
    }
    Subscription LoadPiece(const std::string& key, std::function<void(std::shared_ptr<ScenePiece>)> done) {
        return LoadAsync(key, std::move(done));
    }
    Subscription LoadText(const std::string& key, std::function<void(std::shared_ptr<TextAsset>)> done) {
        return LoadAsync(key, std::move(done));
    }

    // For tools such as the gallery only: decodes on the spot and so stalls the frame. Game code
    // uses LoadAsync.
    std::shared_ptr<Sprite> LoadSpriteNow(const std::string& key);

    // A sprite already in the cache, or nullptr; never starts a load.
    std::shared_ptr<Sprite> CachedSprite(const std::string& key) const;
    // CachedSprite as a lookup for ScenePiece::Instantiate; valid while the store lives.
    SpriteLookup CachedSprites() const;

    // Pictures decoded per frame at most, so a burst of requests never stalls one frame.
    void SetDecodeBudget(int picturesPerFrame);
    int DecodeBudget() const { return _decodeBudget; }
    // Loads of files still coming wait for them, looked for again every LateRetrySeconds.
    static constexpr double LateRetrySeconds = 0.25;
    void WaitFor(std::shared_ptr<const LateFiles> late);
    // True while a request waits for a file still coming (the screen may show that it loads).
    bool WaitingForLateFiles() const { return _waitingLate && !_requests.empty(); }
    // Bytes of decoded pictures kept for a later ask beyond those someone holds.
    void SetKeepBytes(std::size_t bytes);
    std::size_t KeptBytes() const { return _keptBytes; }
    // Bytes of every decoded picture alive, held or kept.
    std::size_t LiveBytes() const;

    const AssetManifest& Manifest() const { return _manifest; }
    const std::string& Root() const { return _root; }
    size_t PendingRequests() const { return _requests.size(); }

private:
    enum class Status { Idle, Loaded, Failed };
    struct Slot {
        Status status = Status::Idle;
        std::shared_ptr<Sprite> sprite;  // kept: among the most recently asked, within the cap
        std::weak_ptr<Sprite> held;      // the decoded picture as long as anyone holds it
        std::size_t bytes = 0;
        std::uint64_t lastAsked = 0;
        std::shared_ptr<ScenePiece> piece;
        std::shared_ptr<TextAsset> text;
        std::vector<size_t> pieceSprites;  // slots of the sprites a loaded piece names
    };
    struct Request {
        std::uint64_t id = 0;
        std::vector<size_t> slots;
        std::function<void()> complete;
        bool cancelled = false;
        // Its pictures, so the cap cannot free one before the request completes.
        std::vector<std::shared_ptr<Sprite>> pins;
    };

    std::vector<size_t> SlotsFor(const std::string& key, AssetType type);
    std::vector<size_t> SlotsWithLabel(const std::string& label, AssetType type);
    Subscription Enqueue(std::vector<size_t> slots, std::function<void()> complete);
    void SchedulePump(double delaySeconds = 0.0);
    void Pump();
    // Starts what the slot still needs and pins its pictures to the request; returns the decode
    // budget left.
    int Need(size_t slot, int budget, std::vector<std::shared_ptr<Sprite>>& pins);
    // The slot's picture if it is alive, kept again as just asked for.
    std::shared_ptr<Sprite> Revive(size_t slot);
    std::shared_ptr<Sprite> SpriteIn(size_t slot) const;
    // Lets go of the least recently asked kept pictures until the rest fit the cap.
    void Trim();
    bool Ready(size_t slot) const;
    bool Coming(size_t slot) const;
    void LoadSpriteSlot(size_t slot);
    void LoadPieceSlot(size_t slot);
    void LoadDataSlot(size_t slot);
    void WarnOnce(const std::string& key, const std::string& text);

    std::string _root;
    AssetManifest _manifest;
    FrameScheduler& _scheduler;
    TextureFactory _textures;
    int _decodeBudget = kDefaultDecodeBudget;
    std::size_t _keepBytes = kDefaultKeepBytes;
    std::size_t _keptBytes = 0;
    std::uint64_t _asks = 0;

    std::vector<Slot> _slots;  // one per manifest entry, same order
    std::vector<std::shared_ptr<Request>> _requests;
    std::uint64_t _nextRequestId = 1;
    Subscription _pump;
    bool _pumpScheduled = false;
    std::set<std::string> _warned;
    std::shared_ptr<const LateFiles> _late = std::make_shared<const LateFiles>();
    bool _progress = false;     // this pump started a load
    bool _waitingLate = false;  // this pump met a file still coming
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

}  // namespace td
