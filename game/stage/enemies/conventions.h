// What the enemy families of the stage overlays share: the kind parameter
// rows and drop rows of the stage data, the state-flags bit, the hit and
// defeat sounds, and the small wrappers several overlays link as a kind's
// frame or state routine.
#pragma once
#include "game/stage/framework/binding.h"

// EnemyStateFlags bit 0: the current state has finished.
inline constexpr u16 kEnemyStateDone = 0x0001;

// The per-class tables of KindParamRecord lists (console words holding the
// address of a table of u32 addresses by kind).
inline constexpr Ps1Address kKindParamTable20 = 0x80098844;
inline constexpr Ps1Address kKindParamTable40 = 0x8009884C;
inline constexpr Ps1Address kKindParamTable60 = 0x80098928;
inline constexpr Ps1Address kKindParamTableE0 = 0x8009892C;

// StageHealthBar value and the trigger lock word the stage trigger test reads.
inline constexpr Ps1Address kStageHealthBarValue = 0x800C1B6C;
inline constexpr Ps1Address kTriggerLockWord = 0x800C1C84;

// Shared hit and defeat sounds.
inline constexpr i32 kSoundEnemyHit = 160;
inline constexpr i32 kSoundEnemyDefeat = 161;
inline constexpr i32 kSoundEnemyKnockBack = 162;
inline constexpr i32 kSoundEnemyNoDamage = 163;

// A kind's 16-byte parameter row.
struct KindParamRecord {
  /* 0x00 */ u32 drops;  // PickupDropRow array
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 hit_points;
  /* 0x09 */ u8 knock_back;
  /* 0x0A */ u8 family[5];
  /* 0x0F */ u8 sight_row;
};
QOR_AT(KindParamRecord, drops, 0x00);
QOR_AT(KindParamRecord, hit_points, 0x08);
QOR_AT(KindParamRecord, knock_back, 0x09);
QOR_AT(KindParamRecord, family, 0x0A);
QOR_AT(KindParamRecord, sight_row, 0x0F);
QOR_SIZE(KindParamRecord, 16);

// A drop row: word 0 names the pickup descriptor.
struct PickupDropRow {
  /* 0x00 */ u32 descriptor;
  /* 0x04 */ u8 pad_04[12];
};
QOR_AT(PickupDropRow, descriptor, 0x00);
QOR_SIZE(PickupDropRow, 16);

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
