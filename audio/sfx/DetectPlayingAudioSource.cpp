/*
 * Each trigger asks for a fresh list of sources and logs those playing at that moment.
 */
#include "audio/sfx/DetectPlayingAudioSource.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

DetectPlayingAudioSource::DetectPlayingAudioSource(Observable<Unit> trigger, SourceLister listSources)
    : _listSources(std::move(listSources)) {
    TD_ASSERT(static_cast<bool>(_listSources), "give the detector a function that lists the scene's sources");
    // Subscribed last, so that a trigger firing at once finds the lister in place.
    _trigger = trigger.Subscribe([this] { Detect(); });
}

std::size_t DetectPlayingAudioSource::Detect() const {
    std::size_t playing = 0;
    for (auto& listed : _listSources()) {
        // Entries without a source are skipped and not counted.
        if (!listed.source || !listed.source->IsPlaying()) continue;
        Log::Info("{}{}", LinePrefix, listed.path);
        ++playing;
    }
    return playing;
}

}  // namespace td
