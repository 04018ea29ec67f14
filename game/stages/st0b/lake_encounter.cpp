// Stage overlay 0x0B: the lake's boat encounter. One class-0xC0 controller
// places the player on the boat, arms the health bar and runs the first
// crossing (a timed wait, then waves of lake creatures and fliers released as
// the boat passes the trigger rows), the dialogue branch or the boss fight,
// and the defeat when the bar runs out.
#include "game/stages/st0b/lake_battle.h"

namespace st0b {
namespace {

using stg::foe::b;
using stg::foe::set_b;

constexpr u32 kCtlCueStep = 0x0B;  // the boss fight's music cue: 0 wait, 1 start, 2 done
constexpr u32 kCtlTrigger = 0x0C;  // trigger rows reached; the defeat's step
constexpr u32 kCtlCounter = 0x1C;  // s32 frames in the step
constexpr u8 kStateCrossing = 0, kStateCrossed = 1, kStateBranch = 2, kStateWaves = 3, kStateBoss = 4,
             kStateDefeat = 5;
constexpr u8 kModeRun = 1, kModeFree = 2;
constexpr u8 kSubAreaLake = 5, kBossArea = 3;
constexpr u32 kFlagStayedAway = 1540;

i32 counter(Ps1Address c) { return ps1_load<i32>(c + kCtlCounter); }
void set_counter(Ps1Address c, i32 n) { ps1_store<i32>(c + kCtlCounter, n); }
i32 count_up(Ps1Address c) {
  set_counter(c, c_add(counter(c), 1));
  return counter(c);
}
void next_step(Ps1Address c) { set_b(c, kRecStep, b(c, kRecStep) + 1); }
void next_trigger(Ps1Address c) { set_b(c, kCtlTrigger, b(c, kCtlTrigger) + 1); }
// State and step as one halfword.
void enter_state(Ps1Address c, u8 s) { ps1_w16(c + kRecState, s); }
void message(u32 window, i32 n) { func_80053A08(window, n); }
Ps1Address lake_boss() { return ps1_r32(kLakeBossWord); }

// MENDED: the defeat counts its steps in the trigger byte, which still held
// the rows reached; a defeat during the waves never showed its message or
// ended the game. The defeat starts from its first step.
void enter_defeat(Ps1Address c) {
  enter_state(c, kStateDefeat);
  set_b(c, kCtlTrigger, 0);
}
// The frame the bar runs out the defeat takes over.
void defeat_if_sunk(Ps1Address c) { St0b_enter_mode_5_when_health_bar_empty(c); }

// The player off the boat after a finished encounter: the flag the area
// handlers wait for, the controller freed.
void leave_boat(Ps1Address c, u32 done_flag) {
  ps1_w8(kPlayerRecordAddr, ps1_r8(kPlayerRecordAddr) & 0xFC);
  ps1_w8(player_at(kPlayerCarried), 0);
  ps1_w8(player_at(kPlayerNoHit), 0);
  ps1_w32(player_at(0x44), 0);
  ps1_w32(player_at(0x48), 0);
  func_8001DA8C(done_flag);
  set_b(c, kRecStep, 0);
  set_b(c, kRecMode, kModeFree);
}

// The screen's fade and the music's fade are both through.
bool faded_out() { return !fade_running() && !mix_fade_pending(); }

void spawn_creature(Ps1Address c, u32 n) {
  Stg_spawn_lake_encounter_actor(c, kCreatureKind, static_cast<i32>(n), kCreatureSpawnRows + 8 * n);
}
void spawn_creatures(Ps1Address c, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) spawn_creature(c, n);
}
void spawn_fliers(Ps1Address c, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n)
    Stg_spawn_lake_encounter_actor(c, kFlierKind, static_cast<i32>(n), kFlierSpawnRows + 8 * n);
}
// A flier of word n that still flies. MENDED: a 0 word (its spawn found the
// pool full) names no flier.
Ps1Address live_flier(u32 n) {
  const Ps1Address f = ps1_r32(kFlierWords + 4 * n);
  if (f == 0) return 0;
  return (ps1_r8(f) & 1) && ps1_r8(f + 2) == kFlierKind ? f : 0;
}

}  // namespace

void place_record(Ps1Address r, i32 x, i32 y, i32 z, i32 yaw) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    ps1_store<i16>(r + 0x14 + 2 * a, c_s16(v[a]));
    ps1_store<i32>(r + 0x1C + 4 * a, c_sll(v[a], 16));
  }
  ps1_store<i16>(r + 0x54, 0);
  ps1_store<i16>(r + 0x56, c_s16(yaw));
  ps1_store<i16>(r + 0x58, 0);
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

// ---- Modes ------------------------------------------------------------------

i32 St0b_dispatch_lake_boat_encounter(Ps1Address c) {
  return stg::call({kEncounterModes, 1}, b(c, kRecMode), c, "lake encounter modes");
}
PC_R4_OVL(st0b, St0b_dispatch_lake_boat_encounter, 0x801166EC)

i32 Stg_lake_step_run(Ps1Address c) {
  return stg::call({kEncounterStates, 1}, b(c, kRecState), c, "lake encounter states");
}
PC_R4_OVL(st0b, Stg_lake_step_run, 0x80116A2C)

i32 St0b_defer_record_24_free_6A68(Ps1Address c) {
  func_800319F4(c);
  return 0;
}
PC_R4_OVL(st0b, St0b_defer_record_24_free_6A68, 0x80116A68)

// ---- Set-up -----------------------------------------------------------------

i32 St0b_spawn_kind_12_actor(Ps1Address c) {
  // MENDED: a full pool leaves 0 in the boat word, not an earlier record.
  const Ps1Address boat = func_80031518();
  ps1_w32(kBoatWord, boat);
  if (boat == 0) return 0;
  set_b(boat, 0, 1);
  set_b(boat, 2, kBoatKind);
  if (b(c, kRecSubtype) == 0) {
    set_b(boat, kRecSubtype, 1);
    place_record(boat, 12800, -1, 1024, 1024);
  } else {
    set_b(boat, kRecSubtype, 2);
    set_b(boat, 6, b(boat, 6) | 0x20);
    place_record(boat, 2560, -1, -8192, 1536);
  }
  ps1_w32(boat + 0x44, 0);
  ps1_w32(boat + 0x48, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_kind_12_actor, 0x80117938)

i32 St0b_spawn_kind_C_actor(Ps1Address) {
  // MENDED: as the boat's word.
  const Ps1Address boss = Pool_take_class40_actor();
  ps1_w32(kLakeBossWord, boss);
  if (boss == 0) return 0;
  set_b(boss, 0, 1);
  set_b(boss, 2, kLakeBossKind);
  set_b(boss, kRecSubtype, 0);
  set_b(boss, kRecSlot, 1);
  for (u32 a = 0; a < 3; ++a) {
    constexpr i32 kHome[3] = {-512, -1, -5632};
    ps1_store<i16>(boss + 0x14 + 2 * a, c_s16(kHome[a]));
    ps1_store<i32>(boss + 0x1C + 4 * a, c_sll(kHome[a], 16));
  }
  ps1_store<i16>(boss + 0x56, 3072);
  if (const Ps1Address boat = ps1_r32(kBoatWord)) set_b(boss, 0x0C, b(boat, 1));
  set_b(boss, 0x0F, 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_kind_C_actor, 0x80117A74)

i32 Stg_setup_lake_boat_encounter(Ps1Address c) {
  if (flag(kFlagBossBeaten) || c_s8(ps1_r8(kGameSubArea)) != kSubAreaLake) {
    set_b(c, kRecMode, kModeFree);
    return 0;
  }
  if (ps1_r8(kSceneWorkAddr) != 0) return 0;

  ps1_store<i16>(kHealthLock, 0);
  set_b(c, 6, b(c, 6) | 0x20);
  const Ps1Address row = kind_param_row(kKindParamTable60, kBoatKind, 0);
  const i32 maximum = c_sll(ps1_r8(row + 8), 4);
  ps1_store<i16>(kBoatHealthMax, c_s16(maximum));

  u8 subtype = 0;
  if (!flag(kFlagCrossed)) {
    ps1_store<i16>(kBoatHealth, c_s16(maximum));
  } else if (flag(kFlagBossMet)) {
    subtype = 2;
    ps1_store<i16>(kBoatHealth, c_s16(maximum));
    sound(16);
  } else {
    subtype = 1;
    func_8001DA8C(kFlagBossMet);
    Fade_start_task(2);
    sound(16);
  }
  set_b(c, kRecSubtype, subtype);
  sound(256);
  Hud_row5_setup(0, 0, ps1_r8(row + 10));

  // A full pool skips the spawn and the set-up goes on; the boat's and the
  // boss's words are then 0 (see the spawns) and name no record.
  St0b_spawn_kind_12_actor(c);
  const Ps1Address boat = ps1_r32(kBoatWord);
  if (subtype != 0) St0b_spawn_kind_C_actor(c);

  const Ps1Address p = kPlayerRecordAddr;
  ps1_w8(p, ps1_r8(p) | 3);
  ps1_w8(player_at(kPlayerNoHit), 255);
  // MENDED: without a boat he is not carried (a carrier of 0 names no record).
  ps1_w8(player_at(kPlayerCarried), boat != 0 ? 1 : 0);
  ps1_w8(player_at(0x74), 0);
  ps1_w32(player_at(kPlayerCarrier), boat);
  if (subtype == 0)
    place_record(p, 12800, -610, 1024, 1024);
  else
    place_record(p, 2560, -610, -8192, 1536);

  set_counter(c, 0);
  ps1_w8(kCameraFlagByte, 1);
  ps1_w8(kOnBoatByte, 1);
  set_b(c, kRecMode, kModeRun);
  set_b(c, kCtlTrigger, 0);
  constexpr u8 kFirstState[3] = {kStateCrossing, kStateBranch, kStateBoss};
  enter_state(c, kFirstState[subtype]);
  return 0;
}
PC_R4_OVL(st0b, Stg_setup_lake_boat_encounter, 0x80116728)

// ---- Triggers and spawns ----------------------------------------------------

i32 Stg_lake_trigger_row_reached(Ps1Address c, i32 table) {
  const Ps1Address base = table == 0 ? kWaveTriggers : table == 1 ? kCueTriggers : kBossTriggers;
  const auto& row = ps1_rec<LakeTriggerRow>(base + 6 * c_s8(b(c, kCtlTrigger)));
  const i32 x = ps1_load<i16>(player_at(0x14)), z = ps1_load<i16>(player_at(0x18));
  if (row.kind == 0xFF) return 0;
  if (row.kind == 0) {
    if (x <= row.x) return 0;
  } else if (row.kind != 1) {
    if (x >= row.x) return 0;
  }
  if (row.depth == 3) return z > row.z ? 1 : 0;
  if (row.depth == 5 || row.kind == 1) return z < row.z ? 1 : 0;
  return 1;
}
PC_R4_OVL(st0b, Stg_lake_trigger_row_reached, 0x80117B14)

i32 Stg_spawn_lake_encounter_actor(Ps1Address c, i32 kind, i32 index, Ps1Address spawn_row) {
  const bool creature = kind == kCreatureKind;
  const Ps1Address word = (creature ? kCreatureWords : kFlierWords) + 4 * static_cast<u32>(index);
  // MENDED: a full pool leaves 0 in the actor's word, so the waves that free
  // or signal it later leave an earlier record alone.
  const Ps1Address r = Pool_take_class20_actor();
  ps1_w32(word, r);
  if (r == 0) return 0;
  const auto& at = ps1_rec<LakeSpawnRow>(spawn_row);
  set_b(r, 0, 1);
  place_record(r, at.x, at.y, at.z, at.yaw);
  if (creature) {
    const Ps1Address params = kCreatureParams + 8 * static_cast<u32>(index);
    set_b(r, 2, kCreatureKind);
    set_b(r, kRecSlot, 0);
    set_b(r, kRecSubtype, ps1_r8(params));
    for (u32 i = 0; i < 4; ++i) set_b(r, 0x0C + i, ps1_r8(params + 4 + i));
  } else {
    const Ps1Address params = kFlierParams + 4 * static_cast<u32>(index);
    ps1_w16(r + 2, kFlierKind);
    set_b(r, kRecSlot, 2);
    for (u32 i = 0; i < 3; ++i) set_b(r, 0x0C + i, ps1_r8(params + i));
  }
  ps1_w32(r + 0x308, c);
  return 0;
}
PC_R4_OVL(st0b, Stg_spawn_lake_encounter_actor, 0x80117C50)

i32 St0b_enter_mode_5_when_health_bar_empty(Ps1Address c) {
  if (boat_health() == 0) enter_defeat(c);
  return 0;
}
PC_R4_OVL(st0b, St0b_enter_mode_5_when_health_bar_empty, 0x80117DD8)

// ---- First crossing ---------------------------------------------------------

i32 Stg_lake_wait_encounter_cue(Ps1Address c) {
  switch (b(c, kRecStep)) {
    case 0:
      if (count_up(c) < 360) break;
      message(4, 3);
      set_counter(c, 0);
      next_step(c);
      break;
    case 1:
      if (Stg_lake_trigger_row_reached(c, 1) == 0) break;
      control_or(kControlNoInput);
      set_counter(c, 0);
      next_trigger(c);
      enter_state(c, kStateWaves);
      break;
    default: break;
  }
  defeat_if_sunk(c);
  return 0;
}
PC_R4_OVL(st0b, Stg_lake_wait_encounter_cue, 0x80117220)

i32 Stg_lake_step_spawn_waves(Ps1Address c) {
  const bool reached = Stg_lake_trigger_row_reached(c, 0) != 0;
  const u8 step = b(c, kRecStep);
  // The step's row is passed: its spawns and message, a new count.
  const auto passed = [c](i32 msg) {
    if (msg >= 0) message(4, msg);
    next_trigger(c);
    set_counter(c, 0);
    next_step(c);
  };
  switch (step) {
    case 0:
      if (count_up(c) <= 19) break;
      message(4, 1);
      set_counter(c, 0);
      next_step(c);
      break;
    case 1:
      if (!reached) break;
      spawn_creature(c, 0);
      close_window_and_stream(4, kWindow4Open);
      passed(0);
      break;
    case 2:
      if (!reached || window_open(kWindow4Open)) break;
      control_or(kControlNoInput);
      next_step(c);
      break;
    case 3:
      if (Actor_has_weapon_action(kPlayerRecordAddr) != 0) break;
      sound(257);
      message(0, 24);
      next_trigger(c);
      next_step(c);
      break;
    case 4:
      if (window_open(kWindow0Open)) break;
      control_and(static_cast<u8>(~kControlNoInput));
      sound(256);
      sound(14);
      next_step(c);
      break;
    case 5:
      if (!reached) break;
      spawn_creatures(c, 1, 3);
      passed(-1);
      break;
    case 6:
      if (!reached) break;
      spawn_creatures(c, 4, 6);
      spawn_fliers(c, 0, 3);
      passed(25);
      break;
    case 7:
      if (!reached) break;
      for (u32 n = 0; n < 4; ++n)
        if (const Ps1Address f = live_flier(n)) func_80031824(f);
      spawn_creatures(c, 7, 9);
      passed(26);
      break;
    case 8:
      if (reached) {
        spawn_fliers(c, 4, 7);
        passed(27);
        break;
      }
      // Past frame 600 the first frame with the boat beyond z 0 names the
      // way on, once (the count stops at 601 after it).
      if (counter(c) < 600) {
        count_up(c);
      } else if (counter(c) == 600 && ps1_load<i16>(player_at(0x18)) > 0) {
        message(4, 11);
        count_up(c);
      }
      break;
    case 9:
      if (!reached) break;
      spawn_creatures(c, 10, 12);
      passed(26);
      break;
    case 10:
      if (!reached) break;
      spawn_creatures(c, 13, 16);
      passed(25);
      break;
    case 11:
      if (reached) {
        spawn_creatures(c, 17, 19);
        passed(26);
        break;
      }
      if (count_up(c) == 850 && c_div(ps1_load<i16>(kBoatHealthMax), 2) < boat_health()) message(4, 12);
      break;
    case 12:
      if (!reached) break;
      spawn_creatures(c, 20, 23);
      passed(-1);
      break;
    case 13:
      if (!reached) break;
      spawn_creature(c, 24);
      passed(-1);
      break;
    case 14:
      if (!reached) break;
      spawn_creature(c, 25);
      for (u32 n = 4; n < 8; ++n)
        if (const Ps1Address f = live_flier(n)) set_b(f, 0x0F, 1);
      passed(-1);
      break;
    case 15:
      if (!reached) break;
      next_trigger(c);
      enter_state(c, kStateCrossed);
      break;
    default: break;
  }
  defeat_if_sunk(c);
  return 0;
}
PC_R4_OVL(st0b, Stg_lake_step_spawn_waves, 0x80116A88)

i32 Stg_lake_finish_spawn_waves(Ps1Address c) {
  switch (b(c, kRecStep)) {
    case 0:
      if (boat_health() <= 0) {
        enter_defeat(c);
        break;
      }
      control_or(kControlNoInput);
      ps1_store<i16>(kHealthLock, -1);
      message(0, 2);
      set_counter(c, 0);
      next_step(c);
      break;
    case 1:
      if (window_open(kWindow0Open)) break;
      sound(257);
      next_step(c);
      break;
    case 2:
      Sound_request_mix_fade(16);
      Fade_start_task(10);
      next_step(c);
      break;
    case 3:
      if (!faded_out()) break;
      Hud_row5_clear();
      next_step(c);
      break;
    case 4:
      if (!player_held()) break;
      set_player_mode(3);
      next_step(c);
      break;
    case 5: leave_boat(c, kFlagCrossed); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_lake_finish_spawn_waves, 0x801170A8)

// ---- Dialogue branch --------------------------------------------------------

i32 Stg_lake_step_encounter_branch(Ps1Address c) {
  switch (b(c, kRecStep)) {
    case 0:
      if (boat_health() <= 0) {
        enter_defeat(c);
        break;
      }
      control_or(kControlNoInput);
      ps1_store<i16>(kHealthLock, -1);
      next_step(c);
      break;
    case 1:
      if (Actor_has_weapon_action(kPlayerRecordAddr) != 0) break;
      func_8002EE90(127, 1);
      close_window_and_stream(0, kWindow0Open);
      message(0, 4);
      sound(257);
      set_counter(c, 0);
      next_step(c);
      break;
    case 2:
      if (window_open(kWindow0Open)) break;
      func_8002EE90(127, 2);
      if (flag(kFlagStayedAway)) {
        message(4, 5);
        set_b(c, kRecStep, 4);
      } else {
        message(4, 6);
        sound(256);
        set_b(c, kRecStep, 3);
      }
      break;
    case 3:
      control_and(static_cast<u8>(~kControlNoInput));
      ps1_store<i16>(kHealthLock, 0);
      enter_state(c, kStateBoss);
      break;
    case 4:
      if (window_open(kWindow4Open)) break;
      Sound_request_mix_fade(16);
      Fade_start_task(10);
      next_step(c);
      break;
    case 5:
      if (!faded_out()) break;
      Hud_row5_clear();
      next_step(c);
      break;
    case 6:
      if (!player_held()) break;
      set_player_mode(3);
      next_step(c);
      break;
    case 7: leave_boat(c, kFlagLeftLake); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_lake_step_encounter_branch, 0x80117300)

// ---- Boss fight -------------------------------------------------------------

i32 St0b_step_encounter_sound_cue(Ps1Address c) {
  switch (b(c, kCtlCueStep)) {
    case 0:
      if (count_up(c) < 60) break;
      Sound_request_mix_fade(16);
      set_b(c, kCtlCueStep, 1);
      break;
    case 1:
      if (mix_fade_pending()) break;
      sound(42);
      set_b(c, kCtlCueStep, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_encounter_sound_cue, 0x80117E2C)

i32 Stg_lake_step_hud_encounter(Ps1Address c) {
  const u8 step = b(c, kRecStep);
  switch (step) {
    case 0:
      if (c_s8(ps1_r8(kGameArea)) != kBossArea) break;
      set_b(c, kCtlTrigger, 0);
      next_step(c);
      break;
    case 1:
      if (Stg_lake_trigger_row_reached(c, 2) == 0) break;
      message(4, 7);
      next_trigger(c);
      next_step(c);
      break;
    case 2:
      if (Stg_lake_trigger_row_reached(c, 2) == 0) break;
      close_window_and_stream(4, kWindow4Open);
      message(4, 9);
      if (lake_boss() != 0) {
        Hud_row_take(lake_boss(), 0, 0, 80, 0x2C400040);
        set_b(lake_boss(), 0x0E, 1);
      }
      next_trigger(c);
      set_counter(c, 0);
      set_b(c, kCtlCueStep, 0);
      next_step(c);
      break;
    case 3:
      St0b_step_encounter_sound_cue(c);
      // MENDED: with no boss (its pool was full) there is nothing to fight:
      // the fight ends as if it were won rather than wait for ever.
      if (lake_boss() != 0 && ps1_load<i16>(lake_boss() + 0x6E) > 0) break;
      // The boss and the boat going down together is a loss.
      if (boat_health() <= 0) {
        enter_defeat(c);
        return 0;
      }
      ps1_store<i16>(kHealthLock, -1);
      close_window_and_stream(4, kWindow4Open);
      set_b(c, kCtlCueStep, 0);
      next_step(c);
      return 0;
    case 4:
      if (!player_held()) break;
      message(0, 31);
      next_step(c);
      break;
    case 5:
      if (window_open(kWindow0Open)) break;
      Sound_request_mix_fade(16);
      sound(257);
      Fade_start_task(10);
      next_step(c);
      break;
    case 6:
      if (!faded_out()) break;
      if (lake_boss() != 0) set_b(lake_boss(), kRecMode, 2);
      Hud_row5_clear();
      if (lake_boss() != 0) Hud_row_remove_object(lake_boss());
      next_step(c);
      break;
    case 7:
      if (!player_held()) break;
      set_player_mode(3);
      next_step(c);
      break;
    case 8: leave_boat(c, kFlagBossBeaten); break;
    default: break;
  }
  if (step <= 3) defeat_if_sunk(c);
  return 0;
}
PC_R4_OVL(st0b, Stg_lake_step_hud_encounter, 0x8011754C)

// ---- Defeat -----------------------------------------------------------------

i32 St0b_show_message_12_then_set_game_work_0A(Ps1Address c) {
  switch (b(c, kCtlTrigger)) {
    case 0:
      Actor_action_flags_reset(kPlayerRecordAddr);
      ps1_w8(player_at(kPlayerNoHit), 1);
      ps1_w8(player_at(0x175), 0);
      Sound_request_mix_fade(16);
      close_window_and_stream(0, kWindow0Open);
      message(0, 18);
      set_b(c, kCtlTrigger, 1);
      break;
    case 1:
      if (window_open(kWindow0Open)) break;
      sound(257);
      ps1_w8(kGameStateBlockAddr, kStateGameOverScript);
      ps1_w8(kGameStateBlockAddr + 1, 0);
      set_b(c, kRecMode, kModeFree);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_show_message_12_then_set_game_work_0A, 0x80117830)

}  // namespace st0b
