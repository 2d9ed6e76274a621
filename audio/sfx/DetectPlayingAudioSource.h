#pragma once
// Development aid: on its button or the D key, logs the scene path of every audio source playing.
// This module knows no scene, so the overlay hands in the trigger and a list of the sources with
// their paths (Node::GetPath of each source's node: "/Root/Child/Source").
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Observable.h"

namespace td {

struct ListedAudioSource {
    std::string path;
    const AudioSource* source = nullptr;
};

class DetectPlayingAudioSource {
public:
    static constexpr std::string_view ButtonLabel = "DETECT WHAT IS PLAYINS";
    static constexpr std::string_view LinePrefix = "Is playinh name: ";

    using SourceLister = std::function<std::vector<ListedAudioSource>()>;

    // trigger: the button's clicks merged with the frames in which D went down.
    DetectPlayingAudioSource(Observable<Unit> trigger, SourceLister listSources);
    DetectPlayingAudioSource(const DetectPlayingAudioSource&) = delete;
    DetectPlayingAudioSource& operator=(const DetectPlayingAudioSource&) = delete;

    // Logs one line per playing source; returns how many.
    std::size_t Detect() const;

private:
    SourceLister _listSources;
    Subscription _trigger;
};

}  // namespace td
