/*
 * Serves clips by name from a map that only the calling thread touches, filling it through the
 * loader or from what a background thread has decoded. A background name moves from held to queue
 * to in hand to done under the worker's mutex, and Get moves it from done into the bank's own map.
 * Names that Get finds still waiting are pulled out and decoded by the caller instead. The second
 * half parses the JSON index and builds the two callbacks the bank runs on, one that loads a clip
 * and one that tells whether its file is still coming.
 */
#include "audio/sfx/SoundBank.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"

namespace td {

// State shared between the bank and its thread; the mutex guards everything here but the thread
// handle. The condition variable serves both directions: the worker sleeps on it for names, and
// Get sleeps on it for the clip in hand.
struct SoundBank::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    std::deque<std::string> held;  // queued at ResumeDecoding
    std::string inHand;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> done;
    bool stopping = false;
#ifndef __EMSCRIPTEN__
    std::thread thread;
#endif
};

SoundBank::SoundBank(SoundLoader loader, SoundComing coming) : _loader(std::move(loader)), _coming(std::move(coming)) {
    TD_ASSERT(static_cast<bool>(_loader), "give the sound bank a loader (MakeIndexedLoader in the app)");
}

SoundBank::~SoundBank() {
    if (!_worker) return;
    {
        std::lock_guard lock(_worker->mutex);
        // Set under the lock, so the worker cannot check its condition, miss the change and then
        // sleep through the notify.
        _worker->stopping = true;
    }
    _worker->changed.notify_all();
#ifndef __EMSCRIPTEN__
    // The thread holds a raw pointer to the Worker, so it must end before the Worker is freed. A
    // clip in mid-decode is finished first; names still queued are dropped.
    if (_worker->thread.joinable()) _worker->thread.join();
#endif
}

std::shared_ptr<const AudioClip> SoundBank::Keep(std::string_view name, std::shared_ptr<const AudioClip> clip) {
    if (!clip) Log::Warning("Sound '{}' is not available; it stays silent", name);
    // A null clip is stored as well, which is what limits the warning to one per name.
    return _clips.emplace(std::string(name), std::move(clip)).first->second;
}

std::shared_ptr<const AudioClip> SoundBank::Get(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    if (_coming && _coming(name)) return nullptr;  // not kept: asked again, it may be here
    if (_worker) {
        std::unique_lock lock(_worker->mutex);
        auto& w = *_worker;
        if (auto queued = std::find(w.queue.begin(), w.queue.end(), name); queued != w.queue.end()) {
            w.queue.erase(queued);  // sooner decoded here than waited for
        } else if (auto held = std::find(w.held.begin(), w.held.end(), name); held != w.held.end()) {
            w.held.erase(held);
        } else {
            // Once the worker has taken the name, decoding it here too would be double work. A
            // name that was never queued passes straight through, finds nothing in done and goes
            // to the loader below.
            w.changed.wait(lock, [&] { return w.inHand != name; });
            if (auto done = w.done.find(name); done != w.done.end()) {
                auto clip = std::move(done->second);
                w.done.erase(done);
                // Keep touches only the bank's own map, so the worker need not be held up while it
                // logs and inserts.
                lock.unlock();
                return Keep(name, std::move(clip));
            }
        }
    }
    // Runs after the lock's scope has closed, so the worker can carry on with other names during
    // this decode.
    return Keep(name, _loader(name));
}

std::optional<std::shared_ptr<const AudioClip>> SoundBank::TryGet(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    if (_coming && _coming(name)) return std::nullopt;
    if (_worker) {
        std::lock_guard lock(_worker->mutex);
        auto& w = *_worker;
        if (w.inHand == name || std::find(w.queue.begin(), w.queue.end(), name) != w.queue.end() ||
            std::find(w.held.begin(), w.held.end(), name) != w.held.end())
            return std::nullopt;
    }
    // A name in none of the three places is either finished or was never queued. Get then collects
    // the finished clip, or decodes an unqueued one on this thread.
    return Get(name);
}

void SoundBank::Preload(const std::vector<std::string>& names) {
    for (auto& name : names) (void)Get(name);
}

void SoundBank::DecodeInBackground(std::vector<std::string> names, std::function<void()> threadEnd, std::size_t first) {
#ifdef __EMSCRIPTEN__
    (void)names;
    (void)threadEnd;
    (void)first;
#else
    TD_ASSERT(!_worker, "DecodeInBackground runs once per bank; queue every name in the one call");
    _worker = std::make_unique<Worker>();
    // With 10 names and first = 3, names 0 to 2 are queued and 3 to 9 held. The default first is
    // larger than any list, so min queues them all and holds none.
    const auto split = names.begin() + static_cast<std::ptrdiff_t>(std::min(first, names.size()));
    _worker->queue.assign(names.begin(), split);
    _worker->held.assign(split, names.end());
    _worker->thread = std::thread([w = _worker.get(), loader = _loader, threadEnd = std::move(threadEnd)] {
        std::unique_lock lock(w->mutex);
        for (;;) {
            // An empty queue with names still held means sleep until ResumeDecoding; with both
            // empty no more work can come, so the thread wakes and ends.
            w->changed.wait(lock, [w] { return w->stopping || !w->queue.empty() || w->held.empty(); });
            if (w->stopping || w->queue.empty()) break;
            w->inHand = std::move(w->queue.front());
            w->queue.pop_front();
            // The loader runs unlocked so that Get and TryGet stay responsive. Reading inHand
            // without the lock is fine because only this thread writes it.
            lock.unlock();
            auto clip = loader(w->inHand);
            lock.lock();
            // The clip is stored and inHand cleared under one lock, so a Get woken by the notify
            // finds the clip in done.
            w->done[w->inHand] = std::move(clip);
            w->inHand.clear();
            w->changed.notify_all();
        }
        lock.unlock();
        if (threadEnd) threadEnd();
    });
#endif
}

void SoundBank::ResumeDecoding() {
    if (!_worker) return;
    {
        std::lock_guard lock(_worker->mutex);
        auto& w = *_worker;
        w.queue.insert(w.queue.end(), w.held.begin(), w.held.end());
        // Emptying held also lets the worker end once the queue has drained.
        w.held.clear();
    }
    _worker->changed.notify_all();
}

SoundIndex SoundIndex::Parse(std::string_view json, std::string_view origin) {
    SoundIndex index;
    // The false turns exceptions off: malformed text yields a discarded value, tested on the next
    // line.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Error("{} is not a JSON object; no sounds", origin);
        return index;
    }
    const auto sounds = document.find("sounds");
    if (sounds == document.end() || !sounds->is_object()) {
        Log::Error("{} has no \"sounds\" object; no sounds", origin);
        return index;
    }
    for (auto& [name, value] : sounds->items()) {
        const auto file = value.is_object() ? value.find("file") : value.end();
        if (!value.is_object() || file == value.end() || !file->is_string() || file->get<std::string>().empty()) {
            Log::Error("{}: sound '{}' has no file; skipped", origin, name);
            continue;
        }
        if (!IsSafeContentPath(file->get_ref<const std::string&>())) {
            Log::Error("{}: sound '{}' names the file '{}', which could leave the sounds folder; skipped", origin, name,
                       file->get<std::string>());
            continue;
        }
        SoundEntry entry;
        entry.file = file->get<std::string>();
        // A duration or loop that is missing or of the wrong type keeps its default, and the sound
        // is still listed.
        if (auto d = value.find("duration"); d != value.end() && d->is_number()) entry.duration = d->get<double>();
        if (auto l = value.find("loop"); l != value.end() && l->is_boolean()) entry.loop = l->get<bool>();
        index._entries.emplace(name, std::move(entry));
    }
    return index;
}

SoundIndex SoundIndex::ReadFile(const std::string& path) {
    FileRead read = ReadRegularFile(path, MaxContentIndexBytes, Links::Follow);
    if (!read.Ok()) {
        Log::Error("Sound index '{}' is refused ({}); no sounds", path, read.reason);
        return {};
    }
    return Parse(read.bytes, path);
}

const SoundEntry* SoundIndex::Find(std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second;
}

std::vector<std::string> SoundIndex::Names() const {
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (auto& [name, entry] : _entries) names.push_back(name);
    return names;
}

SoundLoader MakeIndexedLoader(SoundIndex index, std::string directory,
                              std::function<std::shared_ptr<AudioClip>(const std::string& path)> loadFile) {
    TD_ASSERT(static_cast<bool>(loadFile), "pass the file reader, e.g. LoadClipFromFile");
    // "sounds" and "win.ogg" join as "sounds/win.ogg"; an empty directory stays empty, so no
    // leading slash turns the path into an absolute one.
    if (!directory.empty() && directory.back() != '/') directory += '/';
    // The lambda owns its index and directory. With background decoding it can run on two threads
    // at once, so loadFile must allow that; the index is only read.
    return [index = std::move(index), directory = std::move(directory),
            loadFile = std::move(loadFile)](std::string_view name) -> std::shared_ptr<const AudioClip> {
        const auto* entry = index.Find(name);
        if (!entry) return nullptr;
        return loadFile(directory + entry->file);
    };
}

SoundComing MakeIndexedComing(SoundIndex index, std::string folder, std::shared_ptr<const LateFiles> late) {
    TD_ASSERT(late != nullptr, "pass the late files, or an empty LateFiles when none are coming");
    // An empty function makes the bank skip the question altogether. This is decided once, when
    // the callback is made.
    if (late->Empty()) return {};
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return [index = std::move(index), folder = std::move(folder), late = std::move(late)](std::string_view name) {
        const auto* entry = index.Find(name);
        // An unlisted name counts as not coming, so the bank goes on to the loader, which answers
        // null, and the name is settled as silent.
        return entry && late->Coming(folder + entry->file);
    };
}

}  // namespace td
