// Stage overlay 0x0C, the woods field with the sub-gate: the sub-gate entry
// scene (a two-message exchange, the walk into the gate, the ride down and
// the hand-off to stage 3), the per-area steps that spawn each area's lists
// once and swap a map tile, the flag-driven scenes, the area entry spawn and
// the stage's dispatch and release routines.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
namespace {

// Holds the address of the sub-gate's record, or 0. spawn_exchange writes it, and later steps read
// it through gate().
constexpr Ps1Address kSubgateWord = 0x801129A0;
// Camera and cue scripts go in pairs: the entry pair is loaded in step 0 of the scene, the ride
// pair in step 7.
constexpr Ps1Address kEntryCamera = 0x8010BF2C, kRideCamera = 0x8010BF78;
constexpr Ps1Address kEntryCues = 0x8010C078, kRideCues = 0x8010C088;
// Four 20-byte rows each. The crowd rows end at 0x8010BE8C + 80 = 0x8010BEDC, where the kept rows
// begin, so a fifth crowd row would overlap them.
constexpr Ps1Address kKeptRows = 0x8010BEDC, kCrowdRows = 0x8010BE8C;
constexpr Ps1Address kLockNumbers = 0x8010CB98, kLockStates = 0x8010CBC0;
constexpr Ps1Address kScriptedHeld = 0x800C0F96;
// Four 4-byte link words, at 0xCC to 0xDB of the sub-gate's record.
constexpr u32 kGateLinks = 0xCC;
constexpr i32 kTile413 = 413;
constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
// The value is cut to a byte, so counters kept this way wrap from 255 to 0.
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
void camera_follow() {
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}
void scripts(Ps1Address camera, Ps1Address cues) {
  ps1_w32(kSceneCameraScriptAddr, camera);
  ps1_w32(kSceneWorkAddr + 0xA4, cues);
}
// Stores the point twice, as i16 at +0x14 and as 16.16 at +0x1C, and the two must agree. For -1
// that gives 0xFFFF and 0xFFFF0000.
void place(Ps1Address r, const i32 (&at)[3]) {
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(r + 0x14 + 2 * a, c_u16(at[a]));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
  }
}
// The player's pose block at a point (16.16 and i16).
void pose_at(const i32 (&at)[3]) {
  for (u32 a = 0; a < 3; ++a) {
    ps1_w16(kPlayerRecordAddr + kPose + 2 * a, c_u16(at[a]));
    ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
  }
}

// The sub-gate the scene made, or 0 when the pool had no record for it.
Ps1Address gate() { return ps1_r32(kSubgateWord); }
// Silent when there is no sub-gate. Otherwise the sound gets the address of the i16 position that
// place() wrote.
void gate_sound(i32 id) {
  if (const Ps1Address g = gate()) func_8001A050(id, g + 0x14);
}

// One class-0x20 actor from a 20-byte actor row; 0 when the pool is full.
Ps1Address spawn_row(Ps1Address row) {
  // The record is taken before the row is read, so a full pool changes nothing. Row bytes 1, 6, 18
  // and 19 are not used.
  const Ps1Address a = Pool_take_class20_actor();
  if (a == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(a);
  h.flags = ps1_r8(row);
  h.kind = ps1_r8(row + 2);
  h.subtype = ps1_r8(row + 3);
  h.slot = ps1_r8(row + 4);
  ps1_w8(a + 5, ps1_r8(row + 5));
  // One row byte scaled by 16: a row value of 64 becomes 1024.
  ps1_w16(a + 0x56, c_u16(c_mul(ps1_r8(row + 7), 16)));
  ps1_w32(a + 0x0C, ps1_r32(row + 8));
  const i32 at[3] = {static_cast<i16>(ps1_r16(row + 12)), static_cast<i16>(ps1_r16(row + 14)),
                     static_cast<i16>(ps1_r16(row + 16))};
  place(a, at);
  return a;
}

// The exchange's set-up, once the player is held: the sub-gate and the two
// groups of four actors, the last row of each group first.
void spawn_exchange() {
  // MENDED: with no free class-0x60 record the console wrote the sub-gate's
  // fields and its actor links through whatever the take left; the scene now
  // keeps no sub-gate (its writes are skipped) and the exchange still runs.
  Ps1Address g = func_80031518();
  // Stored even when it is 0, so that gate() can't return a record left from an earlier exchange.
  ps1_w32(kSubgateWord, g);
  if (g != 0) {
    ps1_w8(g, 1);
    // One word sets bytes 2 to 5: 0x11 in byte 2 and zero in the other three.
    ps1_w32(g + 2, 0x00000011);
    ps1_w8(g + 0x0C, 1);
    place(g, {-6911, -1, 8671});
  }
  for (u32 n = 0; n < 4; ++n) {
    // Link 0 gets row 3 and link 3 gets row 0, so the links run opposite to the table.
    const Ps1Address a = spawn_row(kKeptRows + 20 * (3 - n));
    // MENDED: a row that finds no free record writes 0 into its link word;
    // the console left the word as the record's last occupant had it, and the
    // sub-gate's route actor read those bytes as links.
    if (g != 0) ps1_w32(g + kGateLinks + 4 * n, a);
  }
  // The returned addresses are dropped; the scene keeps no hold on these four actors.
  for (u32 n = 0; n < 4; ++n) spawn_row(kCrowdRows + 20 * (3 - n));
}

}  // namespace

// A step machine on w+5, with a countdown in w+6 and the exchange count in w+0x0E. The step is
// read once on entry, so the skip test at the end sees the step this call began with, even after a
// case has moved on.
i32 Stg_step_subgate_entry_scene(Ps1Address w) {
  const u8 step = sb(w, 5);
  // Counts from the step read on entry, not from the stored byte, so it must not follow another
  // write to w+5 in the same case.
  auto next = [&] { set_sb(w, 5, step + 1); };
  switch (step) {
    case 0:
      Camera_init_scene_motion(0, 0, 0);
      scripts(kEntryCamera, kEntryCues);
      ps1_w16(w + 0x0C, 0);  // the halfword only: +0x0E counts the exchanges
      // Until the call succeeds the step stays 0, and the camera and script set-up above is
      // repeated on the next call. Nothing is spawned before then.
      if (!func_80042238(kPlayerRecordAddr)) break;
      spawn_exchange();
      next();
      break;
    case 1:
      func_8002EE90(8, 1);
      next();
      break;
    case 2:
      if (window0_open()) break;
      func_80053A08(0, 6);
      next();
      break;
    case 3:
      if (window0_open()) break;
      camera_follow();
      func_80053A08(0, 9);
      next();
      break;
    case 4:
      if (window0_open()) break;
      // With the window closed, a nonzero low byte of the status word sends the scene round again;
      // zero lets it go on to the walk.
      if ((ps1_r32(kTextStatusWord) & 0xFF) != 0) {
        // The exchange starts over; the actors of the last one stay.
        set_sb(w, 0x0E, sb(w, 0x0E) + 1);
        // Back in step 0, spawn_exchange runs again and puts a new result in kSubgateWord.
        set_sb(w, 5, 0);
        break;
      }
      set_sb(w, 5, 5);
      // Sets two bytes at once: byte 8 becomes 3 and byte 9 becomes 1. Step 5 then adds one to
      // byte 9.
      ps1_w16(kPlayerRecordAddr + 8, 0x0103);
      player().control_flags |= 0x10;
      // Seeds the pose block from where the player stands, in both position formats, before step 6
      // sets the next control flag.
      for (u32 a = 0; a < 3; ++a) {
        ps1_w16(kPlayerRecordAddr + kPose + 2 * a, ps1_r16(kPlayerRecordAddr + 0x14 + 2 * a));
        ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * a, ps1_r32(kPlayerRecordAddr + 0x1C + 4 * a));
        ps1_w16(kPlayerRecordAddr + kPoseAngles + 2 * a, 0);
      }
      ps1_w8(kPlayerRecordAddr + kPoseClip, 0);
      break;
    case 5:
      ps1_w8(kPlayerRecordAddr + 9, c_u8(ps1_r8(kPlayerRecordAddr + 9) + 1));
      next();
      break;
    case 6:
      player().control_flags |= 0x20;
      // Loads the scripted input from the player's record once; it stays in force until step 7
      // clears it.
      ps1_w16(kScriptedHeld, ps1_r16(kPlayerRecordAddr + 0x124));
      next();
      break;
    case 7:
      // +0x18 is the third coordinate. The walk goes on at 7200 and ends at 7199 or below.
      if (static_cast<i16>(ps1_r16(kPlayerRecordAddr + 0x18)) > 7199) break;
      ps1_w16(kScriptedHeld, 0);
      // Adds bits 1 and 2 and keeps the rest: the 1 stored at spawn becomes 7.
      if (const Ps1Address g = gate()) ps1_w8(g, c_u8(ps1_r8(g) | 6));
      Camera_init_scene_motion(0, 0, 0);
      scripts(kRideCamera, kRideCues);
      ps1_w16(w + 0x0C, 0);  // the halfword only: +0x0E counts the exchanges
      // Set here but not counted down until step 10, so the waits on the window in steps 8 and 9
      // don't use it up.
      set_sb(w, 6, 240);
      next();
      break;
    case 8: {
      if (window0_open()) break;
      func_80053A08(0, 10);
      const i32 at[3] = {-6284, -1, 6336};
      // The record and the pose block are moved to the same point together, so neither is left at
      // the end of the walk.
      place(kPlayerRecordAddr, at);
      pose_at(at);
      ps1_w16(kPlayerRecordAddr + kPoseAngles, 1024);
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, 0);
      ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
      next();
      break;
    }
    case 9:
      if (window0_open()) break;
      if (const Ps1Address g = gate()) ps1_w8(g + 0x0C, 0);
      gate_sound(379);
      next();
      func_8001F158();
      break;
    case 10:
      // Decrements first and tests after, so from 240 the step ends on its 240th call.
      set_sb(w, 6, sb(w, 6) - 1);
      if (sb(w, 6) == 0) set_sb(w, 5, 11);
      break;
    case 11:
      gate_sound(381);
      func_80042314(kPlayerRecordAddr);
      func_8002EE90(8, 2);
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_behind_player();
      // Clears the scene's first byte, yet the script steps and the skip test below still run in
      // this call.
      ps1_w8(w, 0);
      break;
    default:
      break;
  }
  // Runs on every call, including those where a case is just waiting, so camera and cues keep
  // moving behind an open window.
  Camera_step_scene_script();
  Scene_step_script_record();
  // Skipping is refused in steps 0 and 1; from step 2 on, spawn_exchange has already run.
  if (step >= 2 && Scene_check_skip_request()) {
    gate_sound(392);
    Moji_stop_slot(0);
    camera_follow();
    // A 16-bit write: w+4 becomes 2 and w+5 goes back to 0, so what runs next starts from its own
    // first step.
    ps1_w16(w + 4, 2);
  }
  return 0;
}

// Three steps on w+5: start the fade, fill in the stage change, then confirm it. An open window 0
// holds the steps back, but the camera and script calls at the end still run.
i32 Stg_step_subgate_entry_scene_handoff(Ps1Address w) {
  if (!window0_open()) {
    switch (sb(w, 5)) {
      case 0:
        Fade_start_task(10);
        set_sb(w, 5, 1);
        break;
      case 1: {
        ps1_w8(0x800C1B89, 3);
        ps1_w8(0x800C1B8A, 1);
        auto& r = stage_change_request();
        // Fills in the whole destination, stage 3 area 1 at (-3232, -1, 1536), in one call, before
        // step 2 looks at the request.
        r.x = -3232;
        r.y = -1;
        r.z = 1536;
        r.heading = 3072;
        r.place_flag = 0;
        r.mode = 1;
        r.target_stage = 3;
        r.target_area = 1;
        r.fade_in = 2;
        r.fade_out = 0xFF;
        set_sb(w, 5, 2);
        break;
      }
      case 2:
        // Both conditions must hold: the request has reached kRequestChange and the fade word is
        // zero. Until then the step repeats without touching the request.
        if (stage_change_request().mode != kRequestChange || ps1_r16(kFadeBusyWord) != 0) break;
        stage_change_request().mode = 3;
        ps1_w8(w, 0);
        func_80042314(kPlayerRecordAddr);
        break;
      default:
        break;
    }
  }
  Camera_step_scene_script();
  Scene_step_script_record();
  return 0;
}

// Sets the end state directly, without waiting on windows or timers. The player's point and angles
// repeat those of step 8 in the entry scene, so a change there belongs here too.
i32 Stg_finish_subgate_entry_scene(Ps1Address w) {
  const i32 at[3] = {-6284, -1, 6336};
  place(kPlayerRecordAddr, at);
  pose_at(at);
  ps1_w16(kPlayerRecordAddr + kPoseAngles, 1024);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 2, 0);
  ps1_w16(kPlayerRecordAddr + kPoseAngles + 4, 0);
  // Without a sub-gate just these writes are skipped; the player is still placed and the scene
  // still closed.
  if (const Ps1Address g = gate()) {
    ps1_w8(g, c_u8(ps1_r8(g) | 6));
    ps1_w8(g + kRecState, 3);
    ps1_w8(g + 0x0C, 0);
    place(g, {-6874, -1, 5275});
    ps1_w16(g + 0x54, 0);
    ps1_w16(g + 0x56, 0);
    ps1_w16(g + 0x56, 91);
    ps1_w16(g + 0x58, 0);
    ps1_w8(g + 0xEC, 2);
    ps1_w16(g + 0x44, 320);
  }
  func_80042314(kPlayerRecordAddr);
  func_8002EE90(8, 2);
  ps1_w8(w, 0);
  return 0;
}

namespace {

// These two use w+4, whereas the sub-gate scenes above count their steps in w+5.
u8 step_of(Ps1Address w) { return ps1_r8(w + 4); }
void set_step(Ps1Address w, i32 s) { ps1_w8(w + 4, c_u8(s)); }
// Step 0 means not yet done and 255 means done. The first call spawns the list, clears tile 413 if
// asked, and marks the step; later calls return at once.
i32 list_once(Ps1Address w, Ps1Address list, bool clear_413) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(list);
  if (clear_413) Stage_idx_clear_hp(kTile413);
  set_step(w, 255);
  return 0;
}

}  // namespace

i32 St0c_spawn_area_record_and_swap_tile_node(Ps1Address w) {
  if (step_of(w) != 0) return 0;
  // Clears bit 0x20 of byte 6 if a record came back. With none, the tile swap below still happens
  // and the step is still marked done.
  if (const Ps1Address r = Scene_spawn_record(0x8010CB70)) ps1_w8(r + 6, c_u8(ps1_r8(r + 6) & ~0x20));
  // Map_cell_tile takes its point from this shared vector, so the three halfwords must be written
  // before the call.
  ps1_w16(kLocalMoveOffset, 2816);
  ps1_w16(kLocalMoveOffset + 2, 0);
  ps1_w16(kLocalMoveOffset + 4, 2304);
  Stage_idx_swap_node(Map_cell_tile(kLocalMoveOffset), 0x000E0100);
  set_step(w, 255);
  return 0;
}

// Same list as the C7B8 form below, and tile 413 is left alone.
i32 St0c_spawn_list_set_FF_C7A8_0(Ps1Address w) { return list_once(w, 0x8010CB40, false); }
i32 St0c_spawn_list_set_FF_C7B8_0(Ps1Address w) { return list_once(w, 0x8010CB40, false); }
i32 St0c_idle_area_entry_C7A8_1(Ps1Address) { return 0; }
i32 St0c_idle_area_entry_C7B8_1(Ps1Address) { return 0; }
// Forms a and b share one list; c to f have their own, spaced 8 bytes apart. All six clear tile
// 413.
i32 St0c_scene_spawn_list_once_a(Ps1Address w) { return list_once(w, 0x8010CB48, true); }
i32 St0c_scene_spawn_list_once_b(Ps1Address w) { return list_once(w, 0x8010CB48, true); }
i32 St0c_scene_spawn_list_once_c(Ps1Address w) { return list_once(w, 0x8010CB50, true); }
i32 St0c_scene_spawn_list_once_d(Ps1Address w) { return list_once(w, 0x8010CB58, true); }
i32 St0c_scene_spawn_list_once_e(Ps1Address w) { return list_once(w, 0x8010CB60, true); }
i32 St0c_scene_spawn_list_once_f(Ps1Address w) { return list_once(w, 0x8010CB68, true); }

// Step 0 asks for transition 30 unless flag 48 is already set, then moves on either way. Step 1
// waits for the flag before it clears the tile and applies the locks, so with the flag set
// beforehand that happens on the second call.
i32 Stg_step_subgate_flag_transition(Ps1Address w) {
  if (step_of(w) == 0) {
    if (!flag(48)) Scene_start_transition(30);
    set_step(w, 1);
  } else if (step_of(w) == 1 && flag(48)) {
    Stage_idx_clear_hp(kTile413);
    Scene_apply_area_lock_rows(kLockNumbers, kLockStates);
    set_step(w, 255);
  }
  return 0;
}

// Keeps no step, so the transition is requested on every call while flag 40 (0x28) is set.
i32 St0c_step_flag_28_transition(Ps1Address) {
  if (flag(40)) Scene_start_transition(24);
  return 0;
}

// The spawn needs the one-shot byte at 0, flag 539 (0x21B) set and flag 554 clear. The
// kFlagAreaSetUp call is made whether or not it happens.
i32 St0c_flag_1FF_set_with_flag_21B_spawn(Ps1Address) {
  if (ps1_r8(kAreaOneShotWord) == 0 && flag(539) && !flag(554)) Scene_spawn_preserving_slot(0x8010D874);
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}

i32 St0c_dispatch_sprite_fx(Ps1Address r) {
  // The record's mode byte picks the routine from the table at 0x8010D808.
  return stg::call({0x8010D808, 1}, ps1_r8(r + kRecMode), r, "sprite effect modes");
}

// The comma discards the call's own result, so the row returns 0. The release routine differs by
// record size, so a row must keep the one its name gives.
i32 St0c_defer_record_3C0_free_2114(Ps1Address r) { return func_80031824(r), 0; }
i32 St0c_defer_record_3C0_free_68D8(Ps1Address r) { return func_80031824(r), 0; }
i32 St0c_defer_record_3C0_free_7E64(Ps1Address r) { return func_80031824(r), 0; }
i32 St0c_defer_record_10C_free_9648(Ps1Address r) { return func_800318D8(r), 0; }
i32 St0c_defer_record_10C_free_A570(Ps1Address r) { return func_800318D8(r), 0; }
i32 St0c_defer_record_48_free_B008(Ps1Address r) { return func_80031988(r), 0; }

}  // namespace st0c

// Every function above outside the unnamed namespaces has a row here under the same name; a new
// one needs its own.
PC_R4_OVL(st0c, Stg_step_subgate_entry_scene, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_step_subgate_entry_scene_handoff, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_finish_subgate_entry_scene, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_spawn_area_record_and_swap_tile_node, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_spawn_list_set_FF_C7A8_0, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_spawn_list_set_FF_C7B8_0, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_idle_area_entry_C7A8_1, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_idle_area_entry_C7B8_1, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_a, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_b, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_c, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_d, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_e, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_scene_spawn_list_once_f, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_step_subgate_flag_transition, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_step_flag_28_transition, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_flag_1FF_set_with_flag_21B_spawn, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_dispatch_sprite_fx, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_3C0_free_2114, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_3C0_free_68D8, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_3C0_free_7E64, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_10C_free_9648, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_10C_free_A570, PLACEHOLDER)
PC_R4_OVL(st0c, St0c_defer_record_48_free_B008, PLACEHOLDER)
