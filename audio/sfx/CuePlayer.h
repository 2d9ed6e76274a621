#pragma once
// Screens that raise sound cues by name ("card_turn", "numbers_landed", "popit_pop", ...) get this
// function: each cue is a one-shot of the clip of that name on the given effects source. An unknown
// cue warns once (through the bank) and stays silent. The bank and the source must outlive it.
#include <functional>
#include <string_view>

#include "audio/sfx/SoundBank.h"
#include "engine/audio/AudioSource.h"

namespace td {

using CuePlayer = std::function<void(std::string_view cue)>;

CuePlayer MakeCuePlayer(SoundBank& bank, AudioSource& source);

// The clip a cue plays: the cue itself, or the clip of an older cue name some screens still raise.
std::string_view ClipForCue(std::string_view cue);

}  // namespace td
