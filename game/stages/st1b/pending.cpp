/*
 * Provides a weak trapping body that yields to the strong definition in skeldane_actors.cpp.
 */
#include "game/stages/st1b/pending.h"

namespace st1b {
[[gnu::weak]] i32 Skeldane_init_scene_animation_tracks(Ps1Address) { GAME_PENDING(); }
}  // namespace st1b
PC_R4_OVL(st1b, Skeldane_init_scene_animation_tracks, PLACEHOLDER)
