// How a stage overlay plugs into the walkers: the installer of its six kind
// tables and the trampolines a kind's routine list uses to pick its next
// routine by one byte of the record.
#pragma once
#include "game/stage/framework/binding.h"

// The main executable's per-stage entry tables (one routine per stage number,
// the signed stage byte; called without argument, call form 0). What each
// slot holds is disc data: the overlay rows here are what an install slot,
// an area set-up slot or a frame slot names. No overlay row stands for a
// stage-start slot, and stages 0x00-0x02 have no area handler runner: a slot
// that names nothing this build resolves stops in the table trap.
inline constexpr Ps1Address kStageInstallTable = 0x8008980C;   // this installer
inline constexpr Ps1Address kStageStartTable = 0x80089714;     // once after the stage data is read
inline constexpr Ps1Address kStageAreaSetupTable = 0x80089790;  // Stg_entry_setup
inline constexpr Ps1Address kStageFrameTable = 0x80088FA8;      // the area handler runner

namespace stg {

// The six KindHandlerTables words an overlay's installer writes, and whether
// it clears the player's special weapon byte (+0x170) as well.
struct KindTables {
  Ps1Address class20, class40, class60, effects, classC0, classE0;
  bool clear_special_weapon = false;  // the object-table installer's form
};
// A trampoline's copy: the record byte it indexes and its table.
struct Pick {
  u32 byte;
  Table t;
};
// Stg_dispatch_and_queue_contact: the routine run after the selected one
// (Hit_queue_target, or a stage's own step in its place).
struct PickThen {
  Table t;
  void (*then)(Ps1Address record);
};
// Step-zero routines: the family steps of the overlay they call.
struct StepZero {
  StgRoutine* step0;
  StgRoutine* other;
};

// The previous pose (i16 position, 16.16 position and angles, each with the
// word after it) copied to +0x2C, +0x34 and +0x5C.
void save_previous_pose(Ps1Address record);

void Stg_install_kind_handlers(const KindTables& k);
void Stg_install_object_tables(const KindTables& k);

i32 Stg_dispatch_state(Ps1Address record, const Pick& p);
i32 Stg_dispatch_and_queue_contact(Ps1Address record, const PickThen& p);
i32 Stg_run_state_clear_f35C(Ps1Address record, const Table& t);
i32 Stg_run_state_clear_f48(Ps1Address record, const Table& t);
i32 Stg_kind_dispatch_frame_update(Ps1Address record, const Table& t);
i32 Stg_state_dispatch_frame_update(Ps1Address record, const Table& t);

// Mode and step routines (no overlay constants). The copies linked again
// under a second name (Stg_advance_record_state_b, Stg_advance_record_state_c,
// Stg_advance_from_state_0_clear_fAC_b, Stg_advance_from_state_0_clear_fAC_c)
// are rows bound to the same body, as are the table fillers
// Stg_step_subtype_3_idle and Stg_step_subtype_5_idle to Stg_step_subtype_idle.
// Their rows come with the overlays that name them.
i32 Stg_set_mode_1(Ps1Address record);
i32 Stg_advance_record_state(Ps1Address record);
i32 Stg_advance_from_state_0_clear_fAC(Ps1Address record);
i32 Stg_step_subtype_idle(Ps1Address record);

// The routines that bear the name Stg_dispatch_zero_or_other_state: one body
// each, named for what its step 0 does.
i32 Stg_dispatch_zero_or_other_state_call(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_hop_in_place(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_rise(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_turn(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_idle_until_hit(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_charge(Ps1Address record, const StepZero& s);
i32 Stg_dispatch_zero_or_other_state_pose(Ps1Address record, const StepZero& s);

}  // namespace stg
