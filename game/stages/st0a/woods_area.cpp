// Stage overlay 0x0A: the woods boss area. Its set-up applies the area's lock
// rows; its rows spawn their lists once, and the arena row arms the fight: a
// watcher sees the player walk in (scene 20 and the boss follow), fades the
// beaten boss's arena out (scene 21 follows) and a second watcher sees him
// walk back out and sends him to stage 7.
#include "game/stages/st0a/woods_area.h"

#include "game/stage/framework/framework.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
namespace {

u8 area_step(Ps1Address a) { return ps1_r8(a + 4); }
void set_area_step(Ps1Address a, i32 s) { ps1_w8(a + 4, c_u8(s)); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

i32 list_once(Ps1Address a, Ps1Address list) {
  if (area_step(a) != 0) return 0;
  Scene_spawn_list(list);
  set_area_step(a, 0xFF);
  return 0;
}

// A watcher of the given subtype, or false when the class-0xC0 pool is full.
bool start_watcher(u8 subtype) {
  const Ps1Address c = Pool_take_classC0_object();
  if (c == 0) return false;
  auto& h = ps1_rec<ControlRecord>(c);
  h.flags = 1;
  h.slot = 0;
  h.kind = kWatcherKind;
  h.subtype = subtype;
  return true;
}

// The watchers' step is their mode byte.
u8 step_of(Ps1Address c) { return ps1_r8(c + kRecMode); }
void set_step(Ps1Address c, i32 s) { ps1_w8(c + kRecMode, c_u8(s)); }
i32 counter(Ps1Address c) { return ps1_load<i32>(c + kWatcherCounter); }

auto& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
i16 player_x() { return player().pos[0]; }
void hold_input() { player().control_flags = c_u8(player().control_flags | 0x40); }
bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

}  // namespace

void St0a_setup_area_locks() {
  Scene_clear_spawned_actor_tracking();
  ps1_w32(kAreaWorkAddr + 4, 0);
  stg::apply_locks(kLockRows, false);
}
PC_R4_OVL(st0a, St0a_setup_area_locks, 0x801004E4)

i32 St0a_idle_area_row_0(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_area_row_0, 0x80100584)
i32 St0a_idle_area_row_2(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_area_row_2, 0x801006D4)
i32 St0a_idle_area_row_3(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_area_row_3, 0x801006DC)
i32 St0a_idle_area_row_4(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_area_row_4, 0x801006E4)
i32 St0a_idle_area_row_5(Ps1Address) { return 0; }
PC_R4_OVL(st0a, St0a_idle_area_row_5, 0x801006EC)

i32 St0a_spawn_list_set_FF_4AF4_0(Ps1Address a) { return list_once(a, 0x80114EC8); }
PC_R4_OVL(st0a, St0a_spawn_list_set_FF_4AF4_0, 0x801006F4)
i32 St0a_spawn_list_set_FF_4AF8_0(Ps1Address a) { return list_once(a, 0x80114ED0); }
PC_R4_OVL(st0a, St0a_spawn_list_set_FF_4AF8_0, 0x80100740)
i32 St0a_spawn_list_set_FF_4AFC_0(Ps1Address a) { return list_once(a, 0x80114ED8); }
PC_R4_OVL(st0a, St0a_spawn_list_set_FF_4AFC_0, 0x8010078C)
i32 St0a_spawn_list_set_FF_4B00_0(Ps1Address a) { return list_once(a, 0x80114EE0); }
PC_R4_OVL(st0a, St0a_spawn_list_set_FF_4B00_0, 0x801007D8)

i32 St0a_step_woods_entry_flags(Ps1Address a) {
  switch (area_step(a)) {
    case 0:
      if (flag(kFlagArenaEntered)) {
        set_area_step(a, 255);
        break;
      }
      Scene_spawn_list(kArenaSpawnList);
      // A full pool starts no watcher: walking in sets no flag on this visit.
      start_watcher(0);
      set_area_step(a, 1);
      break;
    case 1:
      if (!flag(kFlagArenaEntered)) break;
      Scene_start_transition(kSceneBoss);
      Scene_update_paired_slot_flags(1, 1, 1);
      set_area_step(a, 2);
      break;
    case 2:
      if (!flag(kFlagBossSceneOver)) break;
      Scene_start_transition(kSceneAfter);
      Scene_update_paired_slot_flags(1, 0, 0);
      set_area_step(a, 3);
      break;
    case 3:
      // MENDED: the console moved on to step 255 whether or not the return
      // watcher was taken; with flag 38 set no later entry makes one, so a
      // full pool here lost the way to stage 7 for good. The take is tried
      // again each frame until a record is free.
      if (start_watcher(1)) set_area_step(a, 255);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, St0a_step_woods_entry_flags, 0x8010058C)

i32 Stg_step_woods_boss_exit_cue(Ps1Address c) {
  switch (step_of(c)) {
    case 0:
      ps1_store<i32>(c + kWatcherCounter, 0);
      set_step(c, 1);
      break;
    case 1:
      if (player_x() >= kArenaEdgeX) break;
      if (Player_disable_hits_if_alive() == 0) {
        func_800319F4(c);
        break;
      }
      hold_input();
      Sound_request_mix_fade(16);
      func_8001DA8C(kFlagArenaEntered);
      set_step(c, 2);
      break;
    case 2:
      if (!flag(kFlagBossBeaten)) break;
      hold_input();
      Moji_work_stop_all();
      set_step(c, 3);
      break;
    case 3:
      Fade_start_task(14);
      Sound_request_mix_fade(16);
      set_step(c, 4);
      [[fallthrough]];
    case 4: {
      const i32 n = counter(c);
      if (c_rem(n, 5) == 0) Sound_queue_command(161, 0, 0);
      ps1_store<i32>(c + kWatcherCounter, c_add(n, 1));
      if (n == 45) set_step(c, 5);
      break;
    }
    case 5:
      if (fade_running() || mix_fade_pending()) break;
      func_8001DA8C(kFlagBossSceneOver);
      func_800319F4(c);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_boss_exit_cue, 0x80114268)

i32 Stg_step_woods_return_to_stage7(Ps1Address c) {
  switch (step_of(c)) {
    case 0:
      if (player_x() < kWayOutX) break;
      if (Player_disable_hits_if_alive() == 0) {
        func_800319F4(c);
        break;
      }
      hold_input();
      set_step(c, 1);
      break;
    case 1:
      if (func_80042238(kPlayerRecordAddr) != 1) break;
      ps1_w16(kPlayerRecordAddr + kRecMode, 3);
      set_step(c, 2);
      break;
    case 2:
      func_80053A08(0, 11);
      set_step(c, 3);
      break;
    case 3:
      if (window0_open()) break;
      Fade_start_task(10);
      set_step(c, 4);
      break;
    case 4:
      if (!fade_running()) set_step(c, 5);
      break;
    case 5: {
      func_80042314(kPlayerRecordAddr);
      auto& r = stage_change_request();
      r.x = r.y = r.z = 0;
      r.heading = 0;
      r.place_flag = 0;
      r.target_stage = 7;
      r.target_area = 5;
      r.fade_in = 0xFF;
      r.fade_out = 0xFF;
      r.mode = kRequestChange;
      func_800319F4(c);
      break;
    }
    default: break;
  }
  return 0;
}
PC_R4_OVL(st0a, Stg_step_woods_return_to_stage7, 0x801143F8)

}  // namespace st0a
