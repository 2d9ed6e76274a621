#pragma once
// The pieces of the clip tool that are worth testing on their own: which texts get a clip, and the
// OGG Vorbis encoding of a rendered utterance.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/localization/PoParser.h"

namespace td {

// Texts said the same way every time, so worth rendering ahead: every "speech_*", "compliment_kid_*",
// "complement_*", "goodbye_*" and "task_*" translation, and the numbers "0" to "100". Sorted, each once.
std::vector<std::string> FixedUtterances(const PoParseResult& po);

// Mono 16-bit PCM to an OGG Vorbis file at `quality` (-0.1 .. 1). The same input and serial give
// the same bytes. Empty when the encoder refuses the settings.
std::vector<std::uint8_t> EncodeOggVorbis(std::span<const std::int16_t> samples, int sampleRate, float quality,
                                          int serial);

}  // namespace td
