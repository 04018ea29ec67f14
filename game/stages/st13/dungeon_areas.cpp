// Stage overlay 0x13: the dungeon's area handlers (the first visit's reset,
// the lock the console opens, the exit gate, spawn lists) and the phase cycle
// the stage entries drive.
#include "game/stages/st13/dungeon.h"

namespace st13 {
namespace {

// Most handlers here keep their progress in the area record's step byte, so work done on one call
// is not repeated on the next; 255 matches no case and parks a finished handler. Progress that
// must outlast the record lives in story flags, which the handlers test again on a new visit. The
// phase cycle uses no step byte at all: its state is two flags and the stage entry count.
void clear_scene_flags() {
  for (u32 n = kSceneFlagsFirst; n <= kSceneFlagsLast; ++n) Sce_flag_clear(n);
}

// A door passage asks for scene 0 while its flag stands.
bool door_scene() {
  // The flag is not cleared here, so the request is repeated on each call for as long as it
  // stands.
  if (!flag(kFlagDoorScene)) return false;
  Scene_start_transition(0);
  return true;
}

}  // namespace

i32 St13_init_area_0_counters(Ps1Address a) {
  switch (step(a)) {
    case 0:
      // The byte is cleared whenever step 0 runs, but the three words only once, guarded by their
      // flag, so later visits keep them.
      ps1_w8(kLiftByte, 0);
      if (!flag(kFlagLiftWordsSet)) {
        for (u32 i = 0; i < 3; ++i) ps1_w16(kLiftWords + 2 * i, 0);
        set_flag(kFlagLiftWordsSet);
      }
      set_step(a, 1);
      break;
    case 1:
      door_scene();
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st13, St13_init_area_0_counters, 0x801005BC)

i32 St13_enable_area_1_entry_3(Ps1Address a) {
  // A door request ends the call early and leaves the step at 0, so the lock is set up on a later
  // call.
  if (door_scene()) return 0;
  if (step(a) == 0 && !flag(kFlagConsoleOpen)) {
    Scene_update_paired_slot_flags(3, 1, 0);
    set_step(a, 255);
  }
  return 0;
}
PC_R4_OVL(st13, St13_enable_area_1_entry_3, 0x80100664)

i32 St13_step_console_exit_gate(Ps1Address a) {
  // Unlike area 1, the result is ignored, and the gate's steps go on during a door passage.
  door_scene();
  switch (step(a)) {
    case 0:
      if (flag(kFlagLeftDungeon)) {
        set_step(a, 255);
      } else {
        Scene_update_paired_slot_flags(2, 1, 0);
        set_step(a, 1);
      }
      break;
    case 1:
      if (flag(kFlagConsoleOpen)) {
        Scene_update_paired_slot_flags(2, 0, 0);
        set_step(a, 2);
      }
      break;
    case 2:
      // This flag is looked at only after the console's; if both are already set, the scene still
      // starts on the third call.
      if (flag(kFlagExitGateOpen)) {
        Scene_start_transition(kExitScene);
        set_step(a, 3);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st13, St13_step_console_exit_gate, 0x801006DC)

i32 St13_idle_area_0A_and_0D(Ps1Address) { return 0; }
PC_R4_OVL(st13, St13_idle_area_0A_and_0D, 0x80100800)

i32 St13_spawn_list_set_FF_72A4_11(Ps1Address a) {
  if (step(a) == 0) {
    Scene_spawn_list(kSpawnListFF);
    set_step(a, 255);
  }
  return 0;
}
PC_R4_OVL(st13, St13_spawn_list_set_FF_72A4_11, 0x80100808)

i32 St13_start_entry_script_and_clear_scene_flags(Ps1Address a) {
  if (step(a) == 0) {
    Scene_spawn_list(kSpawnListEntry);
    clear_scene_flags();
    set_step(a, 255);
  }
  return 0;
}
PC_R4_OVL(st13, St13_start_entry_script_and_clear_scene_flags, 0x80100854)

i32 St13_clear_scene_flags_621_to_63A(Ps1Address) {
  clear_scene_flags();
  return 0;
}
PC_R4_OVL(st13, St13_clear_scene_flags_621_to_63A, 0x80100988)

// Two story flags count the phases by stage entries (more than 10, 20, 30),
// and each phase spawns its number of the area's records.
i32 St13_step_flag_23A_23B_phase_and_spawn_records(Ps1Address) {
  // The flags form a two-bit number, A worth 1 and B worth 2. Phase 3 has no branch below and is
  // the last.
  const u32 phase = static_cast<u32>((flag(kFlagPhaseA) ? 1 : 0) + (flag(kFlagPhaseB) ? 2 : 0));
  auto& g = game_block();
  const i16 entries = static_cast<i16>(g.stage_entry_count);
  auto set_phase = [&](bool a, bool b) {
    a ? set_flag(kFlagPhaseA) : Sce_flag_clear(kFlagPhaseA);
    b ? set_flag(kFlagPhaseB) : Sce_flag_clear(kFlagPhaseB);
    g.stage_entry_count = 0;
  };
  // The phase read above is not refreshed: with phase 0 and 11 entries, flag A is set and the
  // count zeroed, but this call still spawns phase 0's number.
  if (phase == 0 && entries > 10)
    set_phase(true, false);
  else if (phase == 1 && entries > 20)
    set_phase(false, true);
  else if (phase == 2 && entries > 30)
    set_phase(true, true);
  const bool area13 = stg::area() == 13;
  // Four counts per set: phase 2 in area 13 reads byte 6.
  const u32 n = ps1_r8(kPhaseCounts + (area13 ? 4 : 0) + phase);
  const Ps1Address records = area13 ? kPhaseRecords13 : kPhaseRecords;
  // The loop takes the first n records, so a phase with a larger count adds to the same leading
  // ones; a count of 0 spawns none.
  for (u32 i = 0; i < n; ++i) Scene_spawn_preserving_slot(records + 20 * i);
  return 0;
}
PC_R4_OVL(st13, St13_step_flag_23A_23B_phase_and_spawn_records, 0x801009C8)

}  // namespace st13
