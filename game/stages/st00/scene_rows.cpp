// Stage overlay 0x00: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st00/st00.h"

namespace st00 {
// Binds shared stage routines from stg to stage 0x00, adding no logic of its own. The constants
// hold this overlay's addresses and numbers, and the small functions fix one argument of a shared
// routine and return its result unchanged. The rows at the end tie each entry point either to one
// of those functions or straight to a shared routine plus its constant. Starting and stepping
// sequences both go through kSequences, so the two sides work on the same addresses.
inline constexpr stg::ZoneWatch kZoneWatch{0x8011C898, 0x801224DC, 0x630};
inline constexpr stg::Table kSceneActorSteps{0x8011C700, 1};
// Two groups of four addresses in matching order, one after the other. The first three of each
// group interleave in one small block: the first group uses 0x80122460, 0x80122464 and 0x80122470,
// the second 0x80122468, 0x8012246C and 0x80122474. Moving one group by a constant offset would
// therefore land on the other's addresses.
inline constexpr stg::Sequences kSequences{{0x80122460, 0x80122464, 0x80122470, 0x8011C2A8}, {0x80122468, 0x8012246C, 0x80122474, 0x8011C2E0}};
i32 Stg_start_animation_0(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
// Same body as Stg_start_animation_0, kept as a separate function because each name has its own
// row below.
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
// The suffix is hexadecimal like the argument: _10 passes 0x10, which is 16, not ten. The names
// jump from 8 to 10 here and from 14 to 17 further down, so they are not a continuous range.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
// Unlike the animation starters, the caller chooses the number, and index is handed on unchanged.
// Both address groups are passed; the a or b side is settled by which shared routine is called.
i32 Stg_start_sequence_a(Ps1Address record, i32 index) { return stg::Stg_start_sequence_a(record, index, kSequences); }
i32 Stg_start_sequence_b(Ps1Address record, i32 index) { return stg::Stg_start_sequence_b(record, index, kSequences); }
}  // namespace st00

// These rows sit outside the namespace, so constants need the st00:: prefix. PC_R4_OVL rows give
// only a name defined above, while PC_R4_OVL_REC rows name the stg routine and any constant it
// takes, needing no wrapper.
PC_R4_OVL_FAMILY(st00, zone_spawns, st00::kZoneWatch)
PC_R4_OVL_REC(st00, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL(st00, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_animation_19, PLACEHOLDER)
PC_R4_OVL_REC(st00, Stg_scene_actor_run_states_round_pos, PLACEHOLDER, stg::Stg_scene_actor_run_states_round_pos, st00::kSceneActorSteps)
PC_R4_OVL(st00, Stg_start_sequence_a, PLACEHOLDER)
PC_R4_OVL(st00, Stg_start_sequence_b, PLACEHOLDER)
PC_R4_OVL_REC(st00, Stg_step_sequences_ab, PLACEHOLDER, stg::Stg_step_sequences_ab, st00::kSequences)
PC_R4_OVL_REC(st00, Stg_step_sequence_triggers_ab, PLACEHOLDER, stg::Stg_step_sequence_triggers_ab, st00::kSequences)
