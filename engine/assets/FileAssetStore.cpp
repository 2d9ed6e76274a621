/*
 * Turns keys and labels into slot numbers, queues one request per load call and completes requests
 * from a pump run by the frame scheduler. A load passes through SlotsFor or SlotsWithLabel, then
 * Enqueue and SchedulePump; Pump has Need start whatever the slots lack, asks Ready which requests
 * are settled and runs their callbacks last. Slots, requests and the kept-byte count are shared
 * without a lock, so calls belong on the scheduler's thread. A slot number is the entry's position
 * in the manifest, so the manifest must not change after construction. A sprite slot holds a
 * strong reference, counted against the byte cap, and a weak one that finds the picture again
 * while someone else holds it.
 */
#include "engine/assets/FileAssetStore.h"

#include <algorithm>

#include "engine/assets/ImageDecoder.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

AssetManifest ReadManifest(const std::string& root) {
    std::string error;
    auto manifest = AssetManifest::Load(root + "/manifest.json", error);
    if (!manifest) {
        Log::Error("Assets: can't read the manifest in '{}': {}", root, error);
        return {};
    }
    // `*manifest` is an lvalue, so without the move the whole entry list and its index would be
    // copied.
    return std::move(*manifest);
}

const char* TypeName(AssetType type) {
    switch (type) {
    case AssetType::Sprite: return "sprite";
    case AssetType::Piece: return "piece";
    case AssetType::Data: return "data file";
    }
    // The switch covers every enumerator, so this answers only a value cast from outside the enum.
    return "?";
}

}  // namespace

// `root` is copied rather than moved into the first argument: the order in which arguments are
// evaluated is unspecified, and a move could leave ReadManifest with an empty path.
FileAssetStore::FileAssetStore(std::string root, FrameScheduler& scheduler, TextureFactory textures)
    : FileAssetStore(root, ReadManifest(root), scheduler, std::move(textures)) {}

FileAssetStore::FileAssetStore(std::string root, AssetManifest manifest, FrameScheduler& scheduler,
                               TextureFactory textures)
    : _root(std::move(root)), _manifest(std::move(manifest)), _scheduler(scheduler), _textures(std::move(textures)) {
    TD_ASSERT(static_cast<bool>(_textures), "FileAssetStore needs a texture factory; pass td::MakePixelTexture");
    // Sized once and not again, so slot numbers stored in requests and references such as `Slot&
    // s` stay valid for the store's life.
    _slots.resize(_manifest.Entries().size());
}

FileAssetStore::~FileAssetStore() = default;

void FileAssetStore::SetDecodeBudget(int picturesPerFrame) {
    // With a budget of 0, Need would never decode a picture, and a request for an undecoded sprite
    // would stay queued for good.
    TD_ASSERT(picturesPerFrame >= 1, "the decode budget is pictures per frame and must be at least 1");
    _decodeBudget = picturesPerFrame;
}

// Coming calls through `_late` without a null test, hence the assert. Idle slots look at the new
// object from the next pump on; loaded and failed ones don't ask it.
void FileAssetStore::WaitFor(std::shared_ptr<const LateFiles> late) {
    TD_ASSERT(late != nullptr, "WaitFor takes the late files, or an empty LateFiles when none are coming");
    _late = std::move(late);
}

bool FileAssetStore::Coming(size_t slot) const { return _late->Coming(_manifest.Entries()[slot].file); }

// A lower cap takes effect at once. A higher one brings nothing back by itself: pictures already
// let go return when they are next asked for.
void FileAssetStore::SetKeepBytes(std::size_t bytes) {
    _keepBytes = bytes;
    Trim();
}

// Each slot counts once even when both references lead to the picture. `bytes` keeps its value
// after a picture is freed, so a slot has to be tested for life before it is added.
std::size_t FileAssetStore::LiveBytes() const {
    std::size_t bytes = 0;
    for (const Slot& s : _slots)
        if (s.sprite || !s.held.expired()) bytes += s.bytes;
    return bytes;
}

// Leaves lastAsked and the kept bytes alone, so looking a picture up here doesn't change which one
// Trim lets go first.
std::shared_ptr<Sprite> FileAssetStore::SpriteIn(size_t slot) const {
    const Slot& s = _slots[slot];
    return s.sprite ? s.sprite : s.held.lock();
}

// The ask is stamped even when the picture is gone. Null tells the caller that it must be decoded
// again.
std::shared_ptr<Sprite> FileAssetStore::Revive(size_t slot) {
    Slot& s = _slots[slot];
    s.lastAsked = ++_asks;
    if (!s.sprite) {
        s.sprite = s.held.lock();
        // Only a picture found through `held` adds its bytes; one that was still kept is already
        // in the count.
        if (s.sprite) _keptBytes += s.bytes;
    }
    return s.sprite;
}

// Lets pictures go from the oldest ask on and stops as soon as the total fits. With the default
// cap of 8 MiB and three kept 1024x1024 pictures of 4 MiB each, 12 MiB is over, so the oldest
// goes; 8 MiB is not over, so the other two stay. One picture larger than the cap is let go as
// well.
void FileAssetStore::Trim() {
    if (_keptBytes <= _keepBytes) return;
    std::vector<size_t> kept;
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].sprite) kept.push_back(i);
    std::sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return _slots[a].lastAsked < _slots[b].lastAsked; });
    for (size_t slot : kept) {
        if (_keptBytes <= _keepBytes) break;
        // Whoever still holds it keeps it alive, and the next ask finds it through `held`.
        _slots[slot].sprite.reset();
        // Subtracted even if someone else still holds the picture: `_keptBytes` counts the slots'
        // own strong references, while LiveBytes counts what is alive.
        _keptBytes -= _slots[slot].bytes;
    }
}

// insert reports true only for a new key, so the first fault of a key silences later ones,
// whatever their text.
void FileAssetStore::WarnOnce(const std::string& key, const std::string& text) {
    if (_warned.insert(key).second) Log::Warning(text);
}

// Gives one slot or none; it is a list so that keys and labels share the same request path. An
// unknown key and a wrong type both warn and give an empty list.
std::vector<size_t> FileAssetStore::SlotsFor(const std::string& key, AssetType type) {
    const AssetEntry* entry = _manifest.Find(key);
    if (!entry) {
        WarnOnce(key, fmt::format("Assets: no asset '{}'", key));
        return {};
    }
    if (entry->type != type) {
        WarnOnce(key, fmt::format("Assets: '{}' is a {}, not a {}", key, TypeName(entry->type), TypeName(type)));
        return {};
    }
    // Subtracting the start of the entry list turns the pointer into an index, so the third entry
    // gives 2. This relies on Find pointing into that same list.
    return {static_cast<size_t>(entry - _manifest.Entries().data())};
}

std::vector<size_t> FileAssetStore::SlotsWithLabel(const std::string& label, AssetType type) {
    std::vector<size_t> slots;
    for (const AssetEntry* entry : _manifest.WithLabel(label, type))
        slots.push_back(static_cast<size_t>(entry - _manifest.Entries().data()));
    // The "label:" prefix keeps a label's warning apart from that of an asset whose key is the
    // same word.
    if (slots.empty())
        WarnOnce("label:" + label, fmt::format("Assets: no {} filed under '{}'", TypeName(type), label));
    return slots;
}

// An unknown key is queued too: a request without slots counts as ready, so its callback gets
// nullptr from the pump like any other.
Subscription FileAssetStore::LoadAsync(const std::string& key, std::function<void(std::shared_ptr<Sprite>)> done) {
    auto slots = SlotsFor(key, AssetType::Sprite);
    // The slots are copied into the callback because the originals move into the request on the
    // next line. The picture is looked up only at completion, while the request's pins still hold
    // it.
    auto complete = [this, slots, done = std::move(done)] { done(slots.empty() ? nullptr : SpriteIn(slots[0])); };
    return Enqueue(std::move(slots), std::move(complete));
}

Subscription FileAssetStore::LoadAsync(const std::string& key,
                                       std::function<void(std::shared_ptr<ScenePiece>)> done) {
    auto slots = SlotsFor(key, AssetType::Piece);
    // A failed piece leaves this pointer null. On success the request's pins still hold the
    // sprites the piece names, so the callback can instantiate it right away.
    auto complete = [this, slots, done = std::move(done)] { done(slots.empty() ? nullptr : _slots[slots[0]].piece); };
    return Enqueue(std::move(slots), std::move(complete));
}

Subscription FileAssetStore::LoadAllAsync(const std::string& label,
                                          std::function<void(std::vector<std::shared_ptr<Sprite>>)> done) {
    auto slots = SlotsWithLabel(label, AssetType::Sprite);
    // Sprites that failed are left out, so the list can be shorter than the label's entries; the
    // rest keep manifest order. A label without matches gives an empty list.
    auto complete = [this, slots, done = std::move(done)] {
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (size_t slot : slots)
            if (auto sprite = SpriteIn(slot)) sprites.push_back(std::move(sprite));
        done(std::move(sprites));
    };
    return Enqueue(std::move(slots), std::move(complete));
}

Subscription FileAssetStore::LoadAllAsync(const std::string& label,
                                          std::function<void(std::vector<std::shared_ptr<ScenePiece>>)> done) {
    auto slots = SlotsWithLabel(label, AssetType::Piece);
    auto complete = [this, slots, done = std::move(done)] {
        std::vector<std::shared_ptr<ScenePiece>> pieces;
        for (size_t slot : slots)
            if (_slots[slot].piece) pieces.push_back(_slots[slot].piece);
        done(std::move(pieces));
    };
    return Enqueue(std::move(slots), std::move(complete));
}

Subscription FileAssetStore::LoadAsync(const std::string& key, std::function<void(std::shared_ptr<TextAsset>)> done) {
    auto slots = SlotsFor(key, AssetType::Data);
    auto complete = [this, slots, done = std::move(done)] { done(slots.empty() ? nullptr : _slots[slots[0]].text); };
    return Enqueue(std::move(slots), std::move(complete));
}

Subscription FileAssetStore::LoadAllAsync(const std::string& label,
                                          std::function<void(std::vector<std::shared_ptr<TextAsset>>)> done) {
    auto slots = SlotsWithLabel(label, AssetType::Data);
    auto complete = [this, slots, done = std::move(done)] {
        std::vector<std::shared_ptr<TextAsset>> texts;
        for (size_t slot : slots)
            if (_slots[slot].text) texts.push_back(_slots[slot].text);
        done(std::move(texts));
    };
    return Enqueue(std::move(slots), std::move(complete));
}

// Ids only rise and requests are appended, so the list stays in id order; Pump relies on this when
// it stops at the first newer request.
Subscription FileAssetStore::Enqueue(std::vector<size_t> slots, std::function<void()> complete) {
    auto request = std::make_shared<Request>();
    request->id = _nextRequestId++;
    request->slots = std::move(slots);
    request->complete = std::move(complete);
    _requests.push_back(request);
    SchedulePump();
    // Cancelling only marks the request, since Pump may be holding it in `ready`; the next pump
    // drops it from the list. Clearing `complete` releases what the callback captured. The weak
    // pointer makes a late cancel harmless once the request is gone.
    return Subscription([weak = std::weak_ptr<Request>(request)] {
        if (auto r = weak.lock()) {
            r->cancelled = true;
            r->complete = nullptr;
        }
    });
}

// At most one pump is outstanding, so a burst of requests shares it.
void FileAssetStore::SchedulePump(double delaySeconds) {
    if (_pumpScheduled) return;
    _pumpScheduled = true;
    _pump = delaySeconds > 0.0 ? _scheduler.Schedule(delaySeconds, [this] { Pump(); })
                               : _scheduler.Post([this] { Pump(); });
}

void FileAssetStore::Pump() {
    // Cleared before any callback runs; otherwise a load requested from a callback could not
    // schedule the next pump.
    _pumpScheduled = false;
    // Requests made by the callbacks below wait for the next frame.
    const std::uint64_t limit = _nextRequestId;
    // Dropped before Need runs, so abandoned requests use up no decode budget.
    std::erase_if(_requests, [](const std::shared_ptr<Request>& r) { return r->cancelled; });

    // Shared by all requests in queue order. With a budget of 8, a first request lacking 5
    // pictures gets them all and a second lacking 6 gets 3 now and 3 in the next pump.
    int budget = _decodeBudget;
    _progress = false;
    _waitingLate = false;
    bool newer = false;
    for (const auto& request : _requests) {
        if (request->id >= limit) {
            newer = true;
            break;
        }
        // Pinned afresh, while the old pins still hold what is already in.
        std::vector<std::shared_ptr<Sprite>> pins;
        for (size_t slot : request->slots) budget = Need(slot, budget, pins);
        request->pins = std::move(pins);
    }

    // Finished requests leave `_requests` before their callbacks run, so a callback can queue new
    // loads without disturbing the loop over `ready`.
    std::vector<std::shared_ptr<Request>> ready;
    std::erase_if(_requests, [&](const std::shared_ptr<Request>& r) {
        if (r->id >= limit || !std::all_of(r->slots.begin(), r->slots.end(), [&](size_t s) { return Ready(s); }))
            return false;
        ready.push_back(r);
        return true;
    });

    // A local copy, because `_alive` itself is gone once a callback has destroyed the store.
    std::weak_ptr<char> alive = _alive;
    for (const auto& request : ready) {
        // An earlier callback may have abandoned this request or destroyed the store.
        if (alive.expired()) return;
        if (request->cancelled) continue;
        // Moved out and marked first, so a callback that cancels its own subscription doesn't
        // destroy the function that is running.
        auto complete = std::move(request->complete);
        request->cancelled = true;
        complete();
    }
    if (alive.expired()) return;
    // Decoding may go over the cap during a pump; it is cut back here, after the callbacks could
    // take hold of their pictures.
    Trim();
    // Requests that only wait for a late download look again now and then, not every frame: a
    // still screen stays still meanwhile.
    if (!_requests.empty()) SchedulePump(_progress || newer || !ready.empty() ? 0.0 : LateRetrySeconds);
}

// Sprites still alive are pinned at no cost, and only decoding uses budget. A piece with 10
// undecoded sprites and a budget of 8 loads with 8 of them in this pump; the next pump revives
// those 8 and decodes the other 2.
int FileAssetStore::Need(size_t slot, int budget, std::vector<std::shared_ptr<Sprite>>& pins) {
    Slot& s = _slots[slot];
    const AssetEntry& entry = _manifest.Entries()[slot];
    if (entry.type == AssetType::Sprite && s.status == Status::Loaded) {
        if (auto sprite = Revive(slot)) {
            pins.push_back(std::move(sprite));
            return budget;
        }
        s.status = Status::Idle;  // freed since: decoded again
    }
    // Asked before the file is opened: a file that hasn't arrived would otherwise turn Failed, a
    // state no slot leaves.
    if (s.status == Status::Idle && Coming(slot)) {
        _waitingLate = true;
        return budget;
    }
    if (s.status == Status::Idle) {
        // Set even when the budget is used up and nothing is decoded, so the next pump comes
        // without the late-file delay.
        _progress = true;
        if (entry.type == AssetType::Piece) LoadPieceSlot(slot);
        else if (entry.type == AssetType::Data) LoadDataSlot(slot);
        else if (budget > 0) {
            LoadSpriteSlot(slot);
            if (s.sprite) pins.push_back(s.sprite);
            // A failed decode costs budget too, since it may have taken just as long.
            --budget;
        }
    }
    // Not an else branch: a piece loaded just above goes on to its sprites in the same pump. The
    // recursion ends one level down, because these slots are all sprites.
    if (entry.type == AssetType::Piece && _slots[slot].status == Status::Loaded) {
        // Copied: loading may not touch this list, but keep the loop independent of it.
        auto sprites = _slots[slot].pieceSprites;
        for (size_t sprite : sprites) budget = Need(sprite, budget, pins);
    }
    return budget;
}

// A slot without named sprites, a failed piece included, depends on its own state alone. A file
// still to come leaves its slot Idle, which keeps the request waiting.
bool FileAssetStore::Ready(size_t slot) const {
    // Known to be missing counts; a picture freed since it loaded does not.
    auto settled = [&](size_t i) {
        const Slot& s = _slots[i];
        if (s.status == Status::Idle) return false;
        return s.status == Status::Failed || _manifest.Entries()[i].type != AssetType::Sprite || SpriteIn(i) != nullptr;
    };
    const Slot& s = _slots[slot];
    return settled(slot) && std::all_of(s.pieceSprites.begin(), s.pieceSprites.end(), settled);
}

// The slot must not hold a strong reference on entry, or its bytes would be counted twice. The cap
// isn't checked here; both callers trim afterwards.
void FileAssetStore::LoadSpriteSlot(size_t slot) {
    const AssetEntry& entry = _manifest.Entries()[slot];
    Slot& s = _slots[slot];
    const std::string path = _root + "/" + entry.file;
    std::vector<std::uint8_t> bytes;
    ImageData image;
    std::string error;
    if (ReadFileBytes(path, bytes, error) && DecodeImage(bytes, image, error)) {
        // Read now, because the image is moved into the texture factory on the next line.
        const int width = image.width, height = image.height;
        auto texture = _textures(std::move(image));
        if (texture) {
            s.sprite = Sprite::FromTexture(std::move(texture), entry.key, entry.pixelsPerUnit);
            s.held = s.sprite;
            // Four bytes a pixel, so 512x256 counts as 524288. The casts come first so that the
            // product isn't computed in int.
            s.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
            s.lastAsked = ++_asks;
            _keptBytes += s.bytes;
            s.status = Status::Loaded;
            return;
        }
        error = fmt::format("no texture was made for the {}x{} picture", width, height);
    }
    s.status = Status::Failed;
    WarnOnce(entry.key, fmt::format("Assets: can't read '{}' for '{}': {}", path, entry.key, error));
}

// Reads the piece and notes which sprite slots it needs, but decodes none of them; Need does that
// within the budget.
void FileAssetStore::LoadPieceSlot(size_t slot) {
    const AssetEntry& entry = _manifest.Entries()[slot];
    const std::string path = _root + "/" + entry.file;
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::shared_ptr<ScenePiece> piece;
    if (ReadFileBytes(path, bytes, error))
        piece = ScenePiece::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    Slot& s = _slots[slot];
    if (!piece) {
        s.status = Status::Failed;
        WarnOnce(entry.key, fmt::format("Assets: can't read '{}' for '{}': {}", path, entry.key, error));
        return;
    }
    std::vector<size_t> sprites;
    // A key that is unknown or not a sprite is warned about by SlotsFor and adds no slot, so the
    // piece still loads and doesn't wait for it.
    for (const std::string& key : piece->SpriteKeys())
        for (size_t sprite : SlotsFor(key, AssetType::Sprite)) sprites.push_back(sprite);
    // SlotsFor never resizes _slots, so `s` is still good.
    s.pieceSprites = std::move(sprites);
    s.piece = std::move(piece);
    s.status = Status::Loaded;
}

// An empty file loads as an empty string, whereas an empty picture file fails in DecodeImage.
void FileAssetStore::LoadDataSlot(size_t slot) {
    const AssetEntry& entry = _manifest.Entries()[slot];
    const std::string path = _root + "/" + entry.file;
    std::vector<std::uint8_t> bytes;
    std::string error;
    Slot& s = _slots[slot];
    if (!ReadFileBytes(path, bytes, error)) {
        s.status = Status::Failed;
        WarnOnce(entry.key, fmt::format("Assets: can't read '{}' for '{}': {}", path, entry.key, error));
        return;
    }
    s.text = std::make_shared<TextAsset>(TextAsset{entry.key, std::string(bytes.begin(), bytes.end())});
    s.status = Status::Loaded;
}

// Goes around the queue and the decode budget. A failed slot isn't tried again, while a loaded one
// whose picture was freed is decoded anew. The local pointer keeps the picture alive through Trim
// even when the cap has no room for it.
std::shared_ptr<Sprite> FileAssetStore::LoadSpriteNow(const std::string& key) {
    auto slots = SlotsFor(key, AssetType::Sprite);
    if (slots.empty()) return nullptr;
    std::shared_ptr<Sprite> sprite;
    if (_slots[slots[0]].status == Status::Loaded) sprite = Revive(slots[0]);
    if (!sprite && _slots[slots[0]].status != Status::Failed) {
        LoadSpriteSlot(slots[0]);
        sprite = _slots[slots[0]].sprite;
    }
    Trim();
    return sprite;
}

// Asks the manifest directly instead of through SlotsFor, so an unknown key or a wrong type gives
// nullptr without a warning.
std::shared_ptr<Sprite> FileAssetStore::CachedSprite(const std::string& key) const {
    const AssetEntry* entry = _manifest.Find(key);
    if (!entry || entry->type != AssetType::Sprite) return nullptr;
    return SpriteIn(static_cast<size_t>(entry - _manifest.Entries().data()));
}

SpriteLookup FileAssetStore::CachedSprites() const {
    return [this](const std::string& key) { return CachedSprite(key); };
}

}  // namespace td
