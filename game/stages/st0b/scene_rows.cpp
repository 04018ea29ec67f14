// Stage overlay 0x0B: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
// Stays above kStageStart, whose initialiser names it. Stg_cue_player_run is bound to the same
// constant, so the cue player and the stage start work from one address, 0x80120314.
inline constexpr stg::PlayerCues kPlayerCues{0x80120314};
// Four addresses given by position, then the cues. Two swapped addresses would still compile, so
// check the order against stg::StageStart when editing. The set-up row and the step row below both
// take this constant and have to agree on it.
inline constexpr stg::StageStart kStageStart{0x80120214, 0x80120114, 0x80120324, 0x801200D8, kPlayerCues};
// Reaches the shared routine through Stg_init_script_pair_cursor, whose row signature has no
// parameter for it. The two tables start 0x28 bytes apart, so the first has 40 bytes before it
// meets the second.
inline constexpr stg::ScriptPairTables kScriptPairs{0x8011A520, 0x8011A548};
// The stg:: prefix matters: without it the call would name this wrapper and recurse. The wrapper
// also gives kOscillatingActor a routine of this overlay to point at.
i32 Stg_step_oscillating_actor(Ps1Address actor, Ps1Address params) { return stg::Stg_step_oscillating_actor(actor, params); }
// Passes the index on unchecked and adds this overlay's table pair as the fourth argument.
i32 Stg_init_script_pair_cursor(Ps1Address owner, Ps1Address cursor, u32 index) { return stg::Stg_init_script_pair_cursor(owner, cursor, index, kScriptPairs); }
// The wrappers from here down turn a one-argument row into a call with a fixed animation number.
// This one and its _a and _b twins have the same body, but each name has its own row below, so
// none can be merged away alone.
i32 Stg_start_animation_0(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_0_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_0_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_1(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_2(Ps1Address record) { return stg::Stg_start_animation(record, 0x02); }
i32 Stg_start_animation_3(Ps1Address record) { return stg::Stg_start_animation(record, 0x03); }
i32 Stg_start_animation_4(Ps1Address record) { return stg::Stg_start_animation(record, 0x04); }
i32 Stg_start_animation_5(Ps1Address record) { return stg::Stg_start_animation(record, 0x05); }
i32 Stg_start_animation_6(Ps1Address record) { return stg::Stg_start_animation(record, 0x06); }
i32 Stg_start_animation_7(Ps1Address record) { return stg::Stg_start_animation(record, 0x07); }
i32 Stg_start_animation_8(Ps1Address record) { return stg::Stg_start_animation(record, 0x08); }
// The suffix is hexadecimal: 10 here means 0x10, which is animation 16, not ten. The run jumps
// from 0x08 to 0x10, with no wrapper for the numbers between.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
// 0x17 is animation 23; 0x15 and 0x16 have no wrapper here.
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
// Pairs the set-up routine with the step wrapper above, so the shared frame update gets this
// overlay's two routines as pointers.
inline constexpr stg::OscillatingActor kOscillatingActor{&St0b_init_oscillating_actor, &Stg_step_oscillating_actor};
}  // namespace st0b

// Rows that name a stg:: routine bind straight to shared code, some with a constant as last
// argument. The PC_R4_OVL rows name just the overlay and the routine, so a function of exactly
// that name must exist in st0b; renaming a wrapper means renaming its row.
PC_R4_OVL_REC(st0b, Stg_spawn_effect_pair_below, PLACEHOLDER, stg::Stg_spawn_effect_pair_below)
PC_R4_OVL_REC(st0b, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL_REC(st0b, Stg_run_scene_script, 0x80100A64, stg::Stg_run_scene_script)
PC_R4_OVL_REC(st0b, Stg_scene_run_until_fade_done, 0x801024DC, stg::Stg_scene_run_until_fade_done)
PC_R4_OVL_REC(st0b, Stg_cue_player_run, PLACEHOLDER, stg::Stg_cue_player_run, st0b::kPlayerCues)
PC_R4_OVL_REC(st0b, Stg_cue_request_entry_and_spawn_fx, PLACEHOLDER, stg::Stg_cue_request_entry_and_spawn_fx)
PC_R4_OVL_REC(st0b, Stg_cue_request_entry_clear_link, PLACEHOLDER, stg::Stg_cue_request_entry_clear_link)
PC_R4_OVL_REC(st0b, Stg_cue_request_entry_place_player, PLACEHOLDER, stg::Stg_cue_request_entry_place_player)
PC_R4_OVL_REC(st0b, Stg_cue_request_entry_two_links, PLACEHOLDER, stg::Stg_cue_request_entry_two_links)
PC_R4_OVL_REC(st0b, Stg_stage_start_setup_cue_script, PLACEHOLDER, stg::Stg_stage_start_setup_cue_script, st0b::kStageStart)
PC_R4_OVL_REC(st0b, Stg_stage_start_step, PLACEHOLDER, stg::Stg_stage_start_step, st0b::kStageStart)
PC_R4_OVL_REC(st0b, Stg_follow_slot0_step, PLACEHOLDER, stg::Stg_follow_slot0_step)
PC_R4_OVL_REC(st0b, Stg_follow_slot0_jitter_step, PLACEHOLDER, stg::Stg_follow_slot0_jitter_step)
PC_R4_OVL(st0b, Stg_step_oscillating_actor, PLACEHOLDER)
PC_R4_OVL_REC(st0b, Stg_oscillating_actor_frame_update, PLACEHOLDER, stg::Stg_oscillating_actor_frame_update, st0b::kOscillatingActor)
PC_R4_OVL(st0b, Stg_init_script_pair_cursor, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_start_animation_19, PLACEHOLDER)
