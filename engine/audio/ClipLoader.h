#pragma once
// Sound files to clips. WAV is read by SDL itself (no audio device needed); anything else (OGG
// Vorbis) is decoded by SDL_mixer, which decodes only once its output is open: it shares the
// SdlAudioBackend's device, or opens it (44100 Hz stereo, silent) and keeps it for later loads.
// A file that cannot be read or decoded gives nullptr and a warning. A long OGG track (music) is
// streamed: its file's bytes are kept and each voice decodes them as it plays.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace td {

enum class ClipLoad { StreamLong, Whole };

// The clip is named after the file's stem ("sfx/pop.ogg" -> "pop").
std::shared_ptr<AudioClip> LoadClipFromFile(const std::string& path, ClipLoad how = ClipLoad::StreamLong);

// Frees what the decoder keeps per thread (SDL's error text); call last on a thread that decoded.
void EndDecoderThread();

// SDL_mixer's open count, its device and the device lock its chunk calls take are process-wide and
// unguarded. The decoder worker and the output both hold this around every such call: an open or
// close between a chunk call's lock and unlock leaves the device locked, and the exit then waits
// forever for its audio thread.
std::mutex& MixerLibraryMutex();
std::shared_ptr<AudioClip> LoadClipFromMemory(std::span<const std::uint8_t> bytes, std::string name = "memory",
                                              ClipLoad how = ClipLoad::StreamLong);

}  // namespace td
