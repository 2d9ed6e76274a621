/*
 * Compile-time constants for clip names, grouped into two arrays so that code can walk the music
 * or the effects without listing them again. Each constant stands in exactly one of the arrays.
 * The strings are the keys themselves, so one that differs from its entry in the index compiles
 * but finds no clip. The views point at string literals, which live as long as the program, so
 * they can be stored freely.
 */
#pragma once
// The names of the clips in assets/sounds (tools/sounds/synth.py makes them; index.json lists them).
#include <array>
#include <string_view>

namespace td::SoundNames {

inline constexpr std::string_view MusicMenu = "music_menu";
inline constexpr std::string_view MusicGame = "music_game";

inline constexpr std::string_view ZoneShow = "zone_show";
inline constexpr std::string_view ZoneResolve = "zone_resolve";
inline constexpr std::string_view ElementShow = "element_show";
inline constexpr std::string_view ElementRelease = "element_release";
inline constexpr std::string_view Win = "win";
inline constexpr std::string_view ButtonClick = "button_click";
inline constexpr std::string_view CardTurn = "card_turn";
inline constexpr std::string_view CardsShowing = "cards_showing";
inline constexpr std::string_view CardsMatch = "cards_match";
inline constexpr std::string_view CardsWrong = "cards_wrong";
inline constexpr std::string_view MemoryFinish = "memory_finish";
inline constexpr std::string_view NumbersLanded = "numbers_landed";
inline constexpr std::string_view NumbersBoxOpened = "numbers_box_opened";
inline constexpr std::string_view NumbersWrongKey = "numbers_wrong_key";
inline constexpr std::string_view PopitPop = "popit_pop";
inline constexpr std::string_view PopitPushBack = "popit_push_back";
inline constexpr std::string_view PopitTurn = "popit_turn";
inline constexpr std::string_view BasketCatch = "basket_catch";
inline constexpr std::string_view MazeFinishReached = "maze_finish_reached";
inline constexpr std::string_view MazeBubble = "maze_bubble";
inline constexpr std::string_view ScratchDone = "scratch_done";
inline constexpr std::string_view BalloonPop = "balloon_pop";

inline constexpr std::array<std::string_view, 2> Music = {MusicMenu, MusicGame};

// A new effect needs its constant above, its place here and a larger size. With too small a size
// the build fails, but with too large a one the spare places become empty names without any error.
inline constexpr std::array<std::string_view, 22> Effects = {
    ZoneShow,     ZoneResolve,   ElementShow,       ElementRelease,   Win,
    ButtonClick,  CardTurn,      CardsShowing,      CardsMatch,       CardsWrong,
    MemoryFinish, NumbersLanded, NumbersBoxOpened,  NumbersWrongKey,  PopitPop,
    PopitPushBack, PopitTurn,    BasketCatch,       MazeFinishReached, MazeBubble,
    ScratchDone,  BalloonPop,
};

}  // namespace td::SoundNames
