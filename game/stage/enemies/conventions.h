// What the enemy families of the stage overlays share: the kind parameter
// rows of the stage data, the state-flags bit, the hit and
// defeat sounds, and the small wrappers several overlays link as a kind's
// frame or state routine.
#pragma once
#include "game/stage/framework/binding.h"
#include "game/stage/objects/pickups.h"

// EnemyStateFlags bit 0: the current state has finished.
inline constexpr u16 kEnemyStateDone = 0x0001;

// StageHealthBar value and the trigger lock word the stage trigger test reads.
inline constexpr Ps1Address kStageHealthBarValue = 0x800C1B6C;
inline constexpr Ps1Address kTriggerLockWord = 0x800C1C84;

// Shared hit and defeat sounds.
inline constexpr i32 kSoundEnemyHit = 160;
inline constexpr i32 kSoundEnemyDefeat = 161;
inline constexpr i32 kSoundEnemyKnockBack = 162;
inline constexpr i32 kSoundEnemyNoDamage = 163;

// The kinds' parameter records (KindParamRecord) and their class tables
// are the dropped pickups' (game/stage/objects/pickups.h).
// Row `row` of the KindParamRecord list of a kind, through the class's table.
Ps1Address kind_param_row(Ps1Address class_table_word, u32 kind, u32 row);

namespace stg {

i32 Stg_actor_slot_run(Ps1Address record, const Table& t);
i32 Stg_actor_run_step_and_animate(Ps1Address record, const Table& t);
i32 Stg_actor_run_state_queue_shadow(Ps1Address record, const Table& t);
i32 Stg_actor_phase_update(Ps1Address record, const Table& t);
i32 Stg_take_top_classE0_slot_and_free(Ps1Address record);
i32 Stg_actor_release(Ps1Address record);
i32 Stg_actor_move_forward_fast(Ps1Address record);
i32 Stg_health_bar_lock_if_alive(Ps1Address record);

}  // namespace stg
