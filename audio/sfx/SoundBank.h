#pragma once
// Clips by name. The bank asks its loader once per name and keeps the answer, a missing clip
// included: an unknown name warns once and then stays silent. A clip whose file is still coming
// (a later download) is silent until it is there, then loads as any other.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/LateFiles.h"

namespace td {

// name -> clip, or nullptr when there is none.
using SoundLoader = std::function<std::shared_ptr<const AudioClip>(std::string_view name)>;
// name -> whether its file is still on its way.
using SoundComing = std::function<bool(std::string_view name)>;

class SoundBank {
public:
    explicit SoundBank(SoundLoader loader, SoundComing coming = {});
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Loads on first use; nullptr (with one warning per name) when the loader has nothing, and
    // nullptr (without one) while the clip's file is still coming.
    std::shared_ptr<const AudioClip> Get(std::string_view name);
    // Decodes ahead, so the first play does not decode inside a frame.
    void Preload(const std::vector<std::string>& names);
    // Decodes names in order on a worker thread (the loader must allow it), off the frame thread
    // and out of the start-up's way. Get waits for the clip the worker has in hand and decodes a
    // queued one itself. Where there are no threads (the browser), each decodes on first use.
    // threadEnd runs on the worker as it finishes (the decoder's per-thread state is freed there).
    // With `first`, only that many names are decoded until ResumeDecoding; the rest wait, so a
    // start-up's first frame does not share the processor with them.
    void DecodeInBackground(std::vector<std::string> names, std::function<void()> threadEnd = {},
                            std::size_t first = static_cast<std::size_t>(-1));
    void ResumeDecoding();
    // The clip if it can be had without waiting; nullopt while the worker has it queued or in hand
    // or its file is still coming.
    std::optional<std::shared_ptr<const AudioClip>> TryGet(std::string_view name);

private:
    struct Worker;
    std::shared_ptr<const AudioClip> Keep(std::string_view name, std::shared_ptr<const AudioClip> clip);

    SoundLoader _loader;
    SoundComing _coming;
    std::unique_ptr<Worker> _worker;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
};

// assets/sounds/index.json: {"format": 1, "sounds": {name: {"file", "duration", "loop", ...}}}.
struct SoundEntry {
    std::string file;
    double duration = 0.0;  // seconds
    bool loop = false;
};

class SoundIndex {
public:
    // A broken document or entry is logged and left out.
    static SoundIndex Parse(std::string_view json, std::string_view origin = "sound index");
    static SoundIndex ReadFile(const std::string& path);

    const SoundEntry* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    const std::map<std::string, SoundEntry, std::less<>>& Entries() const { return _entries; }

private:
    std::map<std::string, SoundEntry, std::less<>> _entries;
};

// The composition's loader: name -> directory/file from the index, read by loadFile (LoadClipFromFile).
// A name the index does not list gives nullptr without touching the disk.
SoundLoader MakeIndexedLoader(SoundIndex index, std::string directory,
                              std::function<std::shared_ptr<AudioClip>(const std::string& path)> loadFile);
// Whether a name's file is still coming: `folder` is the index's folder relative to the late
// files' root ("sounds").
SoundComing MakeIndexedComing(SoundIndex index, std::string folder, std::shared_ptr<const LateFiles> late);

}  // namespace td
