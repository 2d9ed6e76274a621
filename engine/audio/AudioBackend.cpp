/*
 * Turns elapsed frame time into a number of due frames and pulls them from the mixer core into a
 * scratch buffer, optionally keeping a copy. Update does nothing until Start has taken the core,
 * and Stop writes any recording before letting it go.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {
constexpr int DiscardFrames = 1024;
}  // namespace

void NullAudioBackend::Start(AudioMixer& mixer) {
    _core = mixer.Core();
    _discard.assign(static_cast<std::size_t>(DiscardFrames) * _core->Format().channels, 0);
    _seconds = 0.0;
    _framesMixed = 0;
}

void NullAudioBackend::Stop() {
    if (_core && !_recordTo.empty()) WriteWav(_recordTo, _core->Format(), _recorded);
    _recorded.clear();
    _core.reset();
}

void NullAudioBackend::Update(double dtSeconds) {
    // The negated comparison also rejects a NaN step.
    if (!_core || _paused || !(dtSeconds > 0.0)) return;
    _seconds += dtSeconds;
    // Frame steps like 1/60 do not add up exactly; the small slack keeps 60 of them at one whole second.
    const auto due = static_cast<std::int64_t>(std::floor(_seconds * _core->Format().sampleRate + 1e-6));
    while (_framesMixed < due) {
        // A long step is cut to the scratch buffer's size: 2500 due frames are mixed as 1024, 1024
        // and 452.
        const int n = static_cast<int>(std::min<std::int64_t>(due - _framesMixed, DiscardFrames));
        _core->Mix(_discard.data(), n);
        if (!_recordTo.empty())
            _recorded.insert(_recorded.end(), _discard.begin(), _discard.begin() + static_cast<std::ptrdiff_t>(n) * _core->Format().channels);
        _framesMixed += n;
    }
}

}  // namespace td
