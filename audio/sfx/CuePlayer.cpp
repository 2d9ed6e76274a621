/*
 * Turns a cue name into a one-shot: the name goes through a small alias table, the bank looks up
 * the result, and the source plays the clip if there is one.
 */
#include "audio/sfx/CuePlayer.h"

#include <array>
#include <utility>

#include "audio/sfx/SoundNames.h"
#include "engine/core/Errors.h"

namespace td {

namespace {
// The maze's views name their cues after their own events.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> CueAliases = {{
    {"maze_finish", SoundNames::MazeFinishReached},
    {"maze_bubble_pop", SoundNames::MazeBubble},
    {"maze_catch", SoundNames::BasketCatch},
}};
}  // namespace

// An unlisted cue comes back as the same view, so the result lives only as long as the caller's
// text.
std::string_view ClipForCue(std::string_view cue) {
    for (auto& [alias, clip] : CueAliases)
        if (alias == cue) return clip;
    return cue;
}

CuePlayer MakeCuePlayer(SoundBank& bank, AudioSource& source) {
    TD_ASSERT(source.Group() == AudioMixerGroup::Sfx,
              "route the cue source to AudioMixerGroup::Sfx, or the effects switch will not reach it");
    return [&bank, &source](std::string_view cue) {
        if (auto clip = bank.Get(ClipForCue(cue))) source.PlayOneShot(std::move(clip));
    };
}

}  // namespace td
