// Stage overlay 0x10, the plateau: its area layer (entry locks, spawn-once
// rows, intro handlers that place story records by flags), the first-visit
// scene (99) with its player cue routine, the watcher's message scene, the
// scaled actor that trails effects, the effect spawners and the stage's
// release routines.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st10/st10.h"

namespace st10 {
namespace {

// Runs the plateau: area steps that spawn record lists once, scene 99, a scaled actor with its
// effects, and small release routines. State lives in bytes at fixed offsets of emulated PS1
// records, so each routine does one step per call and returns 0 while it waits. On the first entry
// the area step starts scene 99. The scene controller then sets up camera and cue data and drives
// the cue handler, the player's cue sequence and the scripts until they end or are skipped. The
// controller and the player sequence keep separate step bytes but share the scene slot word and
// bit 2 of the player's flags.
constexpr Ps1Address kLockNumbers = 0x80110094;
constexpr Ps1Address kSceneCamera = 0x80110174, kSceneCues = 0x801101C8;
constexpr Ps1Address kFirstRecord = 0x801101A0, kSecondRecord = 0x801101B4;
constexpr Ps1Address kScaledModes = 0x801148CC;
// The pose is held twice: 32-bit words at kPoseFx with the whole units in the upper half, and
// plain 16-bit units at kPose. Write both together, or they disagree.
constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;
constexpr u32 kPlayerStep = 0x0D;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 step_of(Ps1Address w) { return ps1_r8(w + 4); }
void set_step(Ps1Address w, i32 s) { ps1_w8(w + 4, c_u8(s)); }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
// Address of the scene's first record; 0 means the slot is empty, so callers test it before use.
Ps1Address scene_slot0() { return ps1_r32(kSceneWorkAddr + 0x24); }
// A spawned record that does not stay across areas (enable bit 5 off).
void not_kept(Ps1Address r) {
  if (r != 0) ps1_w8(r + 6, c_u8(ps1_r8(r + 6) & ~0x20));
}
// Setting the area flag is the common last act of the intro handlers, whether or not they spawned
// anything.
i32 intro_done() {
  func_8001DA8C(kFlagAreaSetUp);
  return 0;
}
// The step byte is the only guard against spawning twice, so done must be nonzero: with 0 the list
// would spawn again on the next call.
i32 list_once(Ps1Address w, Ps1Address list, i32 done) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(list);
  set_step(w, done);
  return 0;
}
// The scaled actor's matrix: the angles' rotation scaled by 512 on each axis.
void scaled_matrix(Ps1Address r, bool yxz) {
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  const auto& angles = ps1_rec<GteVectorShort>(r + 0x54);
  if (yxz)
    RotMatrixYXZ(&angles, &m);
  else
    RotMatrix(&angles, &m);
  // In GTE fixed point 4096 is 1.0, so 512 shrinks the model to one eighth. The rotation calls
  // overwrite the matrix, so scaling has to come after them.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
}
void keep_position(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0xAC + i, ps1_r16(r + 0x14 + i));
}

}  // namespace

// ---- Area layer ----
void Stg_reset_tracking_and_set_olbar_entry_flags() {
  // The zero left here is what lets the flag 539 spawn below happen on this visit.
  ps1_w32(kAreaOneShotWord, 0);
  stg::apply_locks(kLockNumbers, true);
}

i32 St10_flag_1FF_set_with_flag_21B_spawn(Ps1Address) {
  if (ps1_r8(kAreaOneShotWord) == 0 && flag(539) && !flag(553)) Scene_spawn_preserving_slot(0x801149C0);
  return intro_done();
}

i32 Stg_spawn_olbar_flag_1E_records(Ps1Address) {
  // No one-shot test here: every call with flag 30 set goes through all three records.
  if (flag(30))
    for (const Ps1Address r : {0x801100FCu, 0x80110110u, 0x80110124u}) Scene_spawn_preserving_slot(r);
  return intro_done();
}

i32 Stg_flag_1FF_set_areas_2_3(Ps1Address) { return intro_done(); }
i32 Stg_flag_1FF_set_areas_4_5(Ps1Address) { return intro_done(); }

// The plateau's first entry plays scene 99 (flag 72 keeps it to once); later
// entries place its second record themselves.
i32 Stg_setup_olbar_entry_flag_48(Ps1Address w) {
  if (step_of(w) != 0) return 0;
  Scene_spawn_list(0x8011004C);
  if (flag(72)) {
    not_kept(Scene_spawn_record(kSecondRecord));
  } else {
    Scene_start_transition(99);
    // Set as the scene starts, not when it ends, so a skipped scene still counts as seen.
    func_8001DA8C(72);
  }
  set_step(w, 1);
  return 0;
}

i32 St10_spawn_list_0054_once(Ps1Address w) { return list_once(w, 0x80110054, 1); }
i32 St10_spawn_list_005C_once(Ps1Address w) { return list_once(w, 0x8011005C, 1); }
i32 St10_spawn_list_0084_once(Ps1Address w) { return list_once(w, 0x80110084, 1); }
// These lists mark the step byte with 255 instead of 1; to list_once either value simply means
// done.
i32 St10_spawn_list_set_FF_F98C_0(Ps1Address w) { return list_once(w, 0x80110064, 255); }
i32 St10_spawn_list_set_FF_F98C_4(Ps1Address w) { return list_once(w, 0x8011008C, 255); }
i32 St10_spawn_list_set_FF_F9A4_0(Ps1Address w) { return list_once(w, 0x8011006C, 255); }
i32 St10_spawn_list_set_FF_F9BC_0(Ps1Address w) { return list_once(w, 0x80110074, 255); }
i32 St10_spawn_list_set_FF_F9D4_0(Ps1Address w) { return list_once(w, 0x8011007C, 255); }
i32 St10_idle_olbar_area_entry(Ps1Address) { return 0; }
i32 St10_idle_olbar_area_entry_b(Ps1Address) { return 0; }

// ---- Scene 99 ----
i32 Stg_init_olbar_scene_controller(Ps1Address) {
  Camera_init_scene_motion(0, 0, 0);
  ps1_w32(kSceneCameraScriptAddr, kSceneCamera);
  // The controller reads this pointer back at work offset 0xA4 to find its cue handler, so it must
  // be stored before step 1 first runs.
  ps1_w32(kSceneWorkAddr + 0xA4, kSceneCues);
  not_kept(Scene_spawn_record(kFirstRecord));
  not_kept(Scene_spawn_record(kSecondRecord));
  ps1_w32(kPlayerRecordAddr + 0x0C, 0);
  ps1_w16(kPlayerRecordAddr + 0x08, 0x0003);
  return 0;
}

// Steps: 0 waits for the player, 1 plays, 2 is the closing frame, 10 cleans up after a skip and 11
// hands control back. A natural end goes 1, 2, 11; a skip goes 1, 10, 11.
i32 St10_step_olbar_scene_controller(Ps1Address w) {
  u8 step = ps1_r8(w + 4);
  if (step == 0) {
    // Nothing has been set up yet, so a refusal just leaves step 0 to try again on the next call.
    if (!func_80042238(kPlayerRecordAddr)) return 0;
    Stg_init_olbar_scene_controller(w);
    Camera_step_scene_script();
    ps1_w8(w + 4, 1);
    return 0;
  }
  if (step == 1) {
    // A skip in the frame the cue script ends wins.
    if (ps1_r8(w + 8) == 0xFF) step = 2;
    if (Scene_check_skip_request()) step = 10;
    ps1_w8(w + 4, step);
    // The skip clean-up waits for the next call, so no cue, camera or script work runs in this
    // one.
    if (step == 10) return 0;
  }
  if (step >= 1 && step <= 9) {
    const Ps1Address rec = ps1_r32(w + 0xA4);
    // The handler address is the second word of the cue record. A cue byte of 0xFF marks the end
    // of the script, and then no handler is called, though the player, camera and script still get
    // their last pass.
    if (ps1_r8(w + 8) != 0xFF) game_fn<void(Ps1Address)>(ps1_r32(rec + 4), "scene cue handler")(w);
    Stg_cue_player_run(kPlayerRecordAddr);
    Camera_step_scene_script();
    Scene_step_script_record();
    if (step == 2) ps1_w8(w + 4, 11);
    return 0;
  }
  if (step == 10) {
    Moji_stop_slot(0);
    Cd_enqueue_2(0, 1, 0);
    ps1_w8(kCameraModeByte, 1);
    Camera_reset_to_player();
    // A skip may come before the player sequence has turned this record into an effect, so it is
    // released here.
    if (const Ps1Address r = scene_slot0()) func_800318D8(r);
    ps1_w8(w + 4, 11);
  } else if (step == 11) {
    func_80042314(kPlayerRecordAddr);
    // Gives back the bit that step 0 of the player sequence cleared.
    player().flags |= 2;
    ps1_w8(kCameraModeByte, 1);
    Camera_reset_behind_player();
    ps1_w8(w, 0);
  }
  return 0;
}

// The player's part of scene 99: placed, three messages, then the first
// scene record turned into an effect.
i32 Stg_step_olbar_player_cue_sequence(Ps1Address p) {
  // Odd steps up to 5 open messages 6, 7 and 8, and the even steps after them wait for window 0 to
  // close. The step byte is read afresh on each use, and a call advances it by one at most.
  auto step = [&] { return ps1_r8(p + kPlayerStep); };
  auto next = [&] { ps1_w8(p + kPlayerStep, c_u8(step() + 1)); };
  const Ps1Address first = scene_slot0();
  switch (step()) {
    case 0: {
      player().flags = static_cast<u8>(player().flags & ~2);
      const i32 at[3] = {-8716, -513, -5552};
      for (u32 a = 0; a < 3; ++a) {
        ps1_w16(p + kPose + 2 * a, c_u16(at[a]));
        // Example for y: -513 is stored as 0xFDFF in the pose and as 0xFDFF0000 here.
        ps1_w32(p + kPoseFx + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
      }
      ps1_w16(p + kPoseAngles, 0);
      // A full turn is 4096, so this faces the player half a turn round.
      ps1_w16(p + kPoseAngles + 2, 2048);
      ps1_w16(p + kPoseAngles + 4, 0);
      ps1_w8(p + kPoseClip, 48);
      ps1_w32(p + 0x184, 0);
      next();
      break;
    }
    case 1:
      if (ps1_r16(kFadeBusyWord) != 0) break;
      func_80053A08(0, 6);
      next();
      break;
    case 3:
      func_80053A08(0, 7);
      next();
      break;
    case 5:
      func_80053A08(0, 8);
      next();
      break;
    case 2:
    case 4:
    case 6:
      if (!window0_open()) next();
      break;
    case 7: {
      if (first == 0) {  // MENDED: a slot word of 0 names no record: no effect, no free
        next();
        break;
      }
      const Ps1Address e = func_80031618();
      if (e == 0) break;  // a full effect pool: again next frame
      ps1_w8(e, 5);
      ps1_w16(e + 2, 0x4180);
      ps1_w16(e + 0x38, ps1_r16(first + 0x14));
      // Subtracted as a signed value, then cut to 16 bits: a y of 40 becomes -60, stored as
      // 0xFFC4.
      ps1_w16(e + 0x3A, c_u16(c_sub(static_cast<i16>(ps1_r16(first + 0x16)), 100)));
      ps1_w16(e + 0x3C, ps1_r16(first + 0x18));
      // Freed only after its position has been copied into the effect.
      func_800318D8(first);
      next();
      break;
    }
    case 8:
      // Moves on to step 9, which has no case, so later calls do nothing.
      next();
      func_8001F158();
      break;
    default:
      break;
  }
  return 0;
}

i32 St10_idle_olbar_scene_cue(Ps1Address) { return 0; }

// ---- The scaled actor ----
i32 Stg_snapshot_olbar_actor_motion(Ps1Address r) {
  // The snapshot is taken before the mode routine runs, so 0x2C, 0x34 and 0x5C hold the values
  // from before this frame's changes.
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  return stg::call({kScaledModes, 0}, ps1_r8(r + kRecMode), r, "scaled actor modes");
}

i32 Stg_init_olbar_scaled_actor(Ps1Address r) {
  // Only the y angle at 0x56 keeps its spawned value. With x and z at zero, both rotation orders
  // give the same matrix, so the plain one serves below.
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  ps1_w16(r + 0x64, 64);
  for (u32 i = 0; i < 6; ++i) ps1_w8(r + 0x44 + i, 0);
  ps1_w32(r + 0x78, 0);
  keep_position(r);
  scaled_matrix(r, false);
  ps1_w32(r + 0xB4, 0x808080);
  func_8002F9C4(r, r + kRecSubtype);
  // Mode 1 with its inner steps at zero makes the next dispatch start the next mode from its
  // beginning.
  ps1_w8(r + kRecMode, 1);
  ps1_w8(r + kRecState, 0);
  ps1_w8(r + kRecStep, 0);
  ps1_w8(r + kRecSubStep, 0);
  return 0;
}

i32 Stg_step_olbar_scaled_actor_and_effect(Ps1Address r) {
  Stg_emit_olbar_timed_effect(r);
  // Position copy and matrix are rebuilt each frame before the calls that follow, so they match
  // the current position and angles.
  keep_position(r);
  scaled_matrix(r, true);
  func_80051B68(r, 1, -1, 0);
  // kLocalMoveOffset is shared scratch space: fill all three coordinates right before the call
  // that takes it.
  ps1_w16(kLocalMoveOffset, ps1_r16(r + 0x14));
  ps1_w16(kLocalMoveOffset + 2, c_u16(c_sub(static_cast<i16>(ps1_r16(r + 0x16)), 80)));
  ps1_w16(kLocalMoveOffset + 4, ps1_r16(r + 0x18));
  func_800341BC(kLocalMoveOffset, 128, 0, 0x8000, ps1_r8(r + 1), r + 0xBC, 0x08880000, 0, 128);
  ps1_w32(r + 0xBC, 0);
  return 0;
}

// ---- Effect spawners ----
namespace {
// Returns 0 when no effect record is free; the request is then dropped, not retried.
Ps1Address kind5_effect_at(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, 5);
  ps1_w16(e + 2, 0x4280);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(e + 0x38 + i, ps1_r16(r + 0x14 + i));
  return e;
}
}  // namespace
// Both entry points hand back the effect's address, or 0 if none was made.
i32 St10_spawn_kind5_effect_at_pos_A380(Ps1Address r) { return static_cast<i32>(kind5_effect_at(r)); }
i32 St10_spawn_kind5_effect_at_pos_A3A0(Ps1Address r) { return static_cast<i32>(kind5_effect_at(r)); }

// ---- Dispatch and release ----
i32 St10_dispatch_sprite_fx(Ps1Address r) {
  return stg::call({0x80114A80, 1}, ps1_r8(r + kRecMode), r, "sprite effect modes");
}
// The comma runs the release call and then yields 0 as the routine's result.
i32 St10_defer_record_3C0_free_5068(Ps1Address r) { return func_80031824(r), 0; }
i32 St10_defer_record_3C0_free_65FC(Ps1Address r) { return func_80031824(r), 0; }
i32 St10_defer_record_3C0_free_7B88(Ps1Address r) { return func_80031824(r), 0; }
i32 St10_defer_record_3C0_free_8C48(Ps1Address r) { return func_80031824(r), 0; }

}  // namespace st10

// The routines above each need a row here under the exact same name; the file-local helpers have
// none.
PC_R4_OVL(st10, Stg_reset_tracking_and_set_olbar_entry_flags, PLACEHOLDER)
PC_R4_OVL(st10, St10_flag_1FF_set_with_flag_21B_spawn, PLACEHOLDER)
PC_R4_OVL(st10, Stg_spawn_olbar_flag_1E_records, PLACEHOLDER)
PC_R4_OVL(st10, Stg_flag_1FF_set_areas_2_3, PLACEHOLDER)
PC_R4_OVL(st10, Stg_flag_1FF_set_areas_4_5, PLACEHOLDER)
PC_R4_OVL(st10, Stg_setup_olbar_entry_flag_48, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_0054_once, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_005C_once, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_0084_once, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_set_FF_F98C_0, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_set_FF_F98C_4, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_set_FF_F9A4_0, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_set_FF_F9BC_0, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_list_set_FF_F9D4_0, PLACEHOLDER)
PC_R4_OVL(st10, St10_idle_olbar_area_entry, PLACEHOLDER)
PC_R4_OVL(st10, St10_idle_olbar_area_entry_b, PLACEHOLDER)
PC_R4_OVL(st10, Stg_init_olbar_scene_controller, PLACEHOLDER)
PC_R4_OVL(st10, St10_step_olbar_scene_controller, PLACEHOLDER)
PC_R4_OVL(st10, Stg_step_olbar_player_cue_sequence, PLACEHOLDER)
PC_R4_OVL(st10, St10_idle_olbar_scene_cue, PLACEHOLDER)
PC_R4_OVL(st10, Stg_snapshot_olbar_actor_motion, PLACEHOLDER)
PC_R4_OVL(st10, Stg_init_olbar_scaled_actor, PLACEHOLDER)
PC_R4_OVL(st10, Stg_step_olbar_scaled_actor_and_effect, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_kind5_effect_at_pos_A380, PLACEHOLDER)
PC_R4_OVL(st10, St10_spawn_kind5_effect_at_pos_A3A0, PLACEHOLDER)
PC_R4_OVL(st10, St10_dispatch_sprite_fx, PLACEHOLDER)
PC_R4_OVL(st10, St10_defer_record_3C0_free_5068, PLACEHOLDER)
PC_R4_OVL(st10, St10_defer_record_3C0_free_65FC, PLACEHOLDER)
PC_R4_OVL(st10, St10_defer_record_3C0_free_7B88, PLACEHOLDER)
PC_R4_OVL(st10, St10_defer_record_3C0_free_8C48, PLACEHOLDER)
