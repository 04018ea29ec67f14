// Stage overlay 0x05: the class-0x40 scene actors of the downtown cut scenes
// that run a chain of routines by mode, with face scripts (eyes and mouth)
// over their model's texture rows.
#pragma once
#include "game/core/gamecode.h"

namespace st05 {

inline constexpr Ps1Address kFaceActorModes = 0x80131B9C;  // routines (actor, cursor) by mode
inline constexpr Ps1Address kFaceActorClips = 0x80131BBC;  // u8 clip by mode
inline constexpr Ps1Address kEyeScripts = 0x80131C64, kMouthScripts = 0x80131C80;  // face pairs 0-6
inline constexpr Ps1Address kDustX = 0x80131C9C, kDustZ = 0x80131CA4;
inline constexpr Ps1Address kSmokeX = 0x80131CAC, kSmokeY = 0x80131CB4, kSmokeZ = 0x80131CBC;

namespace face_actor {
inline constexpr u32 kFaceCursor = 0x4E0;  // HalfwordScriptPairCursor: A the eyes, B the mouth
inline constexpr u32 kFaceCounter = 0x4F4, kFaceCounter2 = 0x4F5, kFaceCounter3 = 0x4F6;
}  // namespace face_actor

i32 St05_step_scene_actor_frame(Ps1Address r);
i32 St05_init_halfword_table_pair(Ps1Address cursor, i32 n);
i32 St05_step_halfword_table_pair(Ps1Address actor, Ps1Address cursor);
i32 St05_step_scene_actor_intro(Ps1Address r, Ps1Address cursor);
i32 St05_tab_obj_run_tables_0_and_1(Ps1Address r, Ps1Address cursor);
i32 St05_step_scene_actor_timed_tables(Ps1Address r, Ps1Address cursor);
i32 St05_step_scene_actor_turn_after_animation(Ps1Address r, Ps1Address cursor);
i32 St05_step_actor_animated_advance(Ps1Address r, Ps1Address cursor);
i32 St05_step_actor_move_with_sparkles(Ps1Address r, Ps1Address cursor);
i32 St05_step_timed_cue_animation(Ps1Address r, Ps1Address cursor);
i32 St05_step_scene_actor_exit_animation(Ps1Address r, Ps1Address cursor);
i32 St05_spawn_eight_effects(Ps1Address r);
i32 St05_spawn_eight_effects_above(Ps1Address r);
i32 St05_spawn_effect_at_fixed_y(Ps1Address r);

}  // namespace st05
