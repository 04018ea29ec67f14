// Stage overlay 0x19: the boss fight's streamed scenes: the opening scene's
// three phases (hold the player and start the stream, run the cue script,
// then load the arena and spawn the body), the cue handlers that slide the
// player and restart the scene actors, the closing cues with their in-stage
// moves and camera jitter, and the spawns of the body and the kind-0x1F pairs.
#include "game/render/render.h"
#include "game/stages/st19/scenes.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// Phase handlers switch on this step byte: a step that must wait breaks out without changing it,
// so the same case is tried again on the next call.
u8 step(Ps1Address w) { return rb(w, kSceneStep); }
void set_step(Ps1Address w, i32 s) { wb(w, kSceneStep, s); }
void next_step(Ps1Address w) { set_step(w, step(w) + 1); }
// The step goes back to 0 together with the phase change because the phases share one step byte;
// without that, the next handler would start in the middle of its switch.
void next_phase(Ps1Address w) {
  wb(w, kScenePhase, rb(w, kScenePhase) + 1);
  set_step(w, 0);
}
// Called after a phase's switch, so a script started in one of its steps is already stepped in the
// same call.
void run_scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}
// The bit is only ever or'ed in here, so a request seen in a single frame of a long wait is still
// there when a later step masks the flags.
void mark_skip(Ps1Address w) {
  if (Scene_check_skip_request() != 0) wb(w, kSceneFlags, rb(w, kSceneFlags) | kSceneSkip);
}
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
void clear_arena_tiles() {
  // Two runs of three neighbouring indices, ten apart. Both the end of the opening and the closing
  // stream scene clear them just before they spawn their actors.
  for (const i32 t : {27, 28, 29, 37, 38, 39}) Stage_idx_clear_hp(t);
}

// The script pair of the player's texture cells.
void pair(u32 n) { Stg_select_script_pair(n); }
// Handlers that select pairs call this last, so a pair chosen in this frame is also advanced in
// this frame.
void advance_pair() { Stg_script_pair_advance_player(kPlayerRecordAddr); }
void footstep() { func_8001A050(144, kPlayerRecordAddr + kPose); }

// The scene camera's jitter: this frame's entry of the table, shifted.
void jitter(u32 shift) {
  // The low two bits of the frame counter pick one of four halfwords: counter 6 gives entry 2, at
  // byte offset 4. Each step of the shift doubles the swing, so 17 shakes twice as hard as 16 and
  // 15 half as hard. The word is overwritten, not added to, so the offset never builds up.
  const i32 e = rh(kFightJitterTable, 2 * (ps1_r16(kScratchFrameCounter) & 3));
  ps1_w32(kSceneCameraJitter, static_cast<u32>(c_sll(e, shift)));
}

// Slots 2 and 3 act as a couple and get the same number; only the third closing phase later
// restarts slot 2 alone.
void two_slots(i32 s) {
  slot_restart(2, s);
  slot_restart(3, s);
}

}  // namespace

// ---- spawns ----

Ps1Address St19_spawn_kind_41_actor() {
  const Ps1Address r = Pool_take_class20_actor();
  // With no record to take, nothing is written and 0 goes back to the caller.
  if (r == 0) return 0;
  wb(r, 0, 1);
  wb(r, 2, kBodyKind);
  wb(r, kRecSubtype, 0);
  wb(r, kRecSlot, 0);
  ps1_w32(r + 0x0C, 0);
  // The body stands on the line z = -2460 that the opening's last phase also uses for the player,
  // who is put at x = -3300, so the two are 2300 units apart.
  const i32 at[3] = {-1000, -1, -2460};
  for (u32 a = 0; a < 3; ++a) set_actor_at(r, a, at[a]);
  // This is the yaw. The player's heading there is 3072, which differs by 2048, half of the
  // 4096-unit turn, so the two face each other along x.
  wh(r, 0x56, 1024);
  return r;
}
PC_R4_OVL(st19, St19_spawn_kind_41_actor, PLACEHOLDER)

i32 St19_spawn_kind_1F_pair(i32 p) {
  // Both records get the same subtype p and differ only in i, which goes to +0x0C and to the
  // state: p = 1 gives two records of subtype 1 in states 0 and 1. If one cannot be taken, the
  // other is still tried.
  for (u32 i = 0; i < 2; ++i) {
    const Ps1Address e = func_80031618();
    if (e != 0) {
      wb(e, 0, 1);
      wb(e, 2, 0x1F);
      wb(e, kRecSubtype, p);
      wb(e, 0x0C, static_cast<i32>(i));
      wb(e, 0x0D, 0);
      wb(e, 0x0E, 0);
      wb(e, 0x0F, 1);
      wb(e, kRecState, static_cast<i32>(i));
      wb(e, kRecStep, 0);
    }
    // Written even when e is 0, so a failed take leaves an empty slot and not the address of an
    // earlier pair. Each call replaces both slots, which therefore hold the latest pair only.
    ps1_w32(kFightPairSlots + 4 * i, e);
  }
  return 0;
}
PC_R4_OVL(st19, St19_spawn_kind_1F_pair, PLACEHOLDER)

i32 St19_load_stage_request(i32 row, i32 area) {
  // This only fills in the shared request and waits for nothing, so the closing cues call it once,
  // at frame 0.
  auto& r = stage_change_request();
  // Rows are 8 bytes apart, so row 2 starts at +16. The row supplies position and heading, while
  // the area is passed separately: the closing cues use rows 0, 1 and 2 with areas 0, 1 and 0.
  const auto& e = ps1_rec<FightEntryRow>(kFightEntryRows + 8 * static_cast<u32>(row));
  r.place_flag = 0;
  r.mode = kRequestMove;
  r.target_stage = 0x19;
  r.target_area = c_u8(area);
  r.fade_in = 0xFF;
  r.fade_out = 0xFF;
  r.x = e.x;
  r.y = e.y;
  r.z = e.z;
  r.heading = e.heading;
  return 0;
}
PC_R4_OVL(st19, St19_load_stage_request, PLACEHOLDER)

// ---- the opening scene's phases ----

i32 St19_start_cd_scene(Ps1Address w) {
  // The skip check and the scripts after the switch run on every call, including those where a
  // step is still waiting.
  switch (step(w)) {
    case 0:
      func_8002EE90(126, 128);
      Sound_key_off_voices_15_to_23();
      Camera_init_scene_motion(0, 0, 0);
      // A plain store, so flags left from before, a skip among them, are dropped at the start. The
      // value 0x80 stays set until step 3 masks it off.
      wb(w, kSceneFlags, 0x80);
      for (u32 i = 0x0B; i <= 0x0D; ++i) wb(w, i, 0);
      wh(w, kSceneHalf0E, 0);
      Scene_start_script(kFightCuesFirst, kFightCameraFirst);
      Scene_spawn_record(kFightSpawnPairA);
      Scene_spawn_record(kFightSpawnPairB);
      next_step(w);
      break;
    case 1: {
      // As long as this returns 0 the step repeats, and none of the player's fields below are
      // touched.
      if (func_80042238(kPlayerRecordAddr) == 0) break;
      for (u32 a = 0; a < 3; ++a) set_pose(a, 0);
      set_pose_angles(0, 0, 0);
      pose_clip(48);
      // One halfword store sets two bytes: on the little-endian PS1, +0x08 becomes 3 and +0x09
      // becomes 1.
      wh(kPlayerRecordAddr, 0x08, 0x0103);
      auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      p.flags = static_cast<u8>(p.flags & ~2);
      wb(kPlayerRecordAddr, kPlayerControlFlags, rb(kPlayerRecordAddr, kPlayerControlFlags) | 0x10);
      wb(kPlayerRecordAddr, 0x74, 0);
      wb(kPlayerRecordAddr, 0x76, 0);
      pair(0);
      next_step(w);
      break;
    }
    case 2:
      // The stream is queued only once no fade is running.
      if (fade_running()) break;
      Cd_enqueue_4_id(kFightStreamFirst);
      next_step(w);
      break;
    case 3:
      // The main cue script starts only when the drive reports that it is reading, because its
      // handlers act on fixed frame numbers. Started in step 2, the cues would run ahead of the
      // stream by however long the drive takes.
      if (Cd_is_reading() == 0) break;
      Scene_reset_script_counters();
      Scene_start_script(kFightCuesMain, kFightCameraMain);
      // 0x80 becomes 0 and 0x81 becomes 1. The skip check after the switch still runs in this
      // call, so a request in this very frame is carried into the next phase too.
      wb(w, kSceneFlags, rb(w, kSceneFlags) & 3);
      next_phase(w);
      wh(w, kSceneOwnStep, 0);
      break;
    default:
      break;
  }
  mark_skip(w);
  run_scripts();
  return 0;
}
PC_R4_OVL(st19, St19_start_cd_scene, PLACEHOLDER)

// +0x0A reads 1 here only when a skip was marked in the first phase (the
// phase's 0x80 masked with 3): the cue script then ends at once.
i32 St19_run_scene_script(Ps1Address w) {
  // The byte is read again after the handler, so an end marker of 0xFF that appears during the
  // handler ends the phase in this same call.
  if (rb(w, 0x08) != 0xFF) Stg_run_row_handler(w);
  if (rb(w, 0x08) == 0xFF || Scene_check_skip_request() != 0 || rb(w, kSceneFlags) == 1) {
    // The next phase's step 0 waits for this fade before it stops the stream.
    Fade_start_task(10);
    next_phase(w);
  }
  run_scripts();
  return 0;
}
PC_R4_OVL(st19, St19_run_scene_script, PLACEHOLDER)

i32 St19_finish_cd_scene_and_request_entry(Ps1Address w) {
  // Read afresh on each call. When the counter is nonzero, steps 2 and 3 neither queue the pack
  // nor wait for it; St19_step_phase_05_cd_scene queues the same pack and then raises this
  // counter.
  const bool pack_loaded = rb(w, kSceneCounter) != 0;
  switch (step(w)) {
    case 0:
      // The stream is kept going until the fade begun by the phase before has finished.
      if (fade_running()) break;
      stop_stream();
      func_8002EE90(126, 128);
      next_step(w);
      break;
    case 1:
      func_80042314(kPlayerRecordAddr);
      wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 3);
      wb(kPlayerRecordAddr, 0x76, 0);
      next_step(w);
      break;
    case 2:
      if (!pack_loaded) Cd_enqueue_6(kFightPack);
      next_step(w);
      break;
    case 3:
      // Holds the scene until the queued pack is in, so the move and the body's spawn come after
      // the load. When no pack was queued the step passes at once.
      if (!pack_loaded && Cd_is_busy() != 0) break;
      next_step(w);
      break;
    case 4: {
      Fog_first_setup();
      ps1_w8(kCameraModeByte, 1);
      Camera_reset_to_player();
      // The same move as St19_load_stage_request makes, but with fixed numbers in place of a table
      // row. The body is left for the next step, one call after the request.
      auto& r = stage_change_request();
      r.x = -3300;
      r.y = -1;
      r.z = -2460;
      r.heading = 3072;
      r.place_flag = 0;
      r.mode = kRequestMove;
      r.target_stage = 0x19;
      r.target_area = 0;
      r.fade_in = 0xFF;
      r.fade_out = 0xFF;
      next_step(w);
      break;
    }
    case 5:
      clear_arena_tiles();
      St19_spawn_kind_41_actor();
      Sound_queue_command(38, 0, 0);
      Fade_start_task(2);
      // This step does not advance the step byte, so clearing the record's first byte is what ends
      // the scene; a further call would spawn a second body.
      wb(w, 0, 0);
      break;
    default:
      break;
  }
  // Scripts are stepped here only if a flag is left over, such as the 1 of a skip marked in the
  // first phase. With flags 0 they stand still during the load.
  if (rb(w, kSceneFlags) != 0) run_scripts();
  return 0;
}
PC_R4_OVL(st19, St19_finish_cd_scene_and_request_entry, PLACEHOLDER)

// ---- the opening scene's cue handlers (t: frames in the cue record) ----

i32 St19_phase_00_cue_00_slide_player(Ps1Address w) {
  // The player slides 3 units in x per frame, except at frame 235, which puts him at a new place
  // instead of moving him. From x = -447 he is at -417 ten frames later.
  const u32 t = cue_frame(w);
  if (t == 235) {
    wb(kPlayerRecordAddr, 0, rb(kPlayerRecordAddr, 0) | 2);
    pose_clip(128);
    set_pose(0, -447);
    set_pose(1, 0);
    set_pose(2, 100);
    set_pose_angles(0, 3072, 0);
  } else {
    move_pose(0, 3);
  }
  // Footsteps belong to the second stretch only and fall on multiples of 16: frames 240, 256, 272
  // and so on.
  if (t > 235 && t % 16 == 0) footstep();
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_00_slide_player, PLACEHOLDER)

i32 St19_phase_00_cue_01_slide_player(Ps1Address w) {
  const u32 t = cue_frame(w);
  // Frame 0 places the player and does not move him; after that he gains 4 units a frame, so frame
  // 100 finds him at -846 + 400 = -446.
  if (t == 0) {
    pair(1);
    set_pose(0, -846);
  }
  if (t == 20 || t == 70) pair(2);
  if (t == 60) pair(3);
  if (t == 90) pair(4);
  if (t != 0) move_pose(0, 4);
  // Frame 0 also satisfies this test, so a footstep sounds as the cue begins.
  if (t % 16 == 0) footstep();
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_01_slide_player, PLACEHOLDER)

i32 St19_step_phase_00_cue_02_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_phase_00_cue_02_idle, PLACEHOLDER)

i32 St19_phase_00_cue_03_set_player_script(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    pose_clip(129);
    set_pose(0, -200);
    pair(5);
  }
  if (t == 2 || t == 8) footstep();
  if (t == 10) pair(6);
  if (t == 40) pair(7);
  // Back to the pair of frame 0, after pairs 6 and 7 have had their turn.
  if (t == 58) pair(5);
  if (t == 110) {
    pose_clip(130);
    pair(8);
  }
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_03_set_player_script, PLACEHOLDER)

i32 St19_phase_00_cue_04_start_linked_actors(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    two_slots(1);
    pair(9);
  }
  // Slot 0 gets its actor only here, and the restart must follow the spawn to have an actor to act
  // on. The later cues that restart slot 0 rely on this spawn.
  if (t == 58) {
    Scene_spawn_record(kFightSpawnSlot0);
    slot_restart(0, 0);
  }
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_04_start_linked_actors, PLACEHOLDER)

i32 St19_phase_00_cue_05_set_saved_y_and_restart_actor(Ps1Address w) {
  // No pair is selected or advanced in this cue, so the player's texture scripts stand still while
  // it lasts.
  if (cue_frame(w) == 0) {
    set_pose(1, -5);
    slot_restart(0, 2);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_05_set_saved_y_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_06_select_player_script_0A(Ps1Address w) {
  if (cue_frame(w) == 0) {
    pose_clip(131);
    pair(10);
  }
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_06_select_player_script_0A, PLACEHOLDER)

i32 St19_phase_00_cue_07_restart_actor_and_select_scripts_0A_to_0C(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_restart(0, 3);
    pair(10);
  }
  if (t == 10) {
    pose_clip(132);
    pair(11);
  }
  if (t == 20) pair(12);
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_07_restart_actor_and_select_scripts_0A_to_0C, PLACEHOLDER)

i32 St19_phase_00_cue_08_set_saved_x_and_restart_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    set_pose(0, -300);
    slot_restart(0, 4);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_08_set_saved_x_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_09_set_saved_x_and_select_script_0E(Ps1Address w) {
  if (cue_frame(w) == 0) {
    set_pose(0, -180);
    pair(14);
  }
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_09_set_saved_x_and_select_script_0E, PLACEHOLDER)

i32 St19_phase_00_cue_0A_select_player_scripts(Ps1Address w) {
  const u32 t = cue_frame(w);
  // Nothing changes before frame 5: frames 0 to 4 go on with the pose, clip and pair that were
  // already set, and advance_pair keeps that pair moving.
  if (t == 5) {
    set_pose(1, -7);
    pose_clip(133);
    pair(15);
    slot_restart(0, 5);
  }
  if (t == 10) pair(16);
  if (t == 92) pair(17);
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0A_select_player_scripts, PLACEHOLDER)

i32 St19_phase_00_cue_0B_set_saved_x_and_restart_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    set_pose(0, -300);
    slot_restart(0, 6);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0B_set_saved_x_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_0C_set_saved_x_and_restart_actor(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    set_pose(0, -180);
    pose_clip(134);
    pair(17);
    slot_restart(0, 7);
  }
  if (t == 20) pair(18);
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0C_set_saved_x_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_0D_set_saved_x_and_restart_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    set_pose(0, -300);
    slot_restart(0, 8);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0D_set_saved_x_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_0E_set_saved_z_and_spawn_actor(Ps1Address w) {
  // The slot 1 actor lives inside this cue: it is spawned at frame 0 and given back at frame 610.
  const u32 t = cue_frame(w);
  if (t == 0) {
    pose_clip(132);
    set_pose(2, 300);
    slot_restart(0, 9);
    Scene_spawn_record(kFightSpawnSlot1);
  }
  if (t == 610) {
    // An empty slot reads as 0 and is passed over, so a spawn that got no record does no harm
    // here.
    if (const Ps1Address r = slot_record(1)) Pool_defer_class40_free(r);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0E_set_saved_z_and_spawn_actor, PLACEHOLDER)

i32 St19_phase_00_cue_0F_set_saved_xz_and_restart_actor(Ps1Address w) {
  if (cue_frame(w) == 0) {
    set_pose(0, -240);
    set_pose(2, 100);
    pair(0);
    slot_restart(0, 10);
  }
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_0F_set_saved_xz_and_restart_actor, PLACEHOLDER)

i32 St19_phase_00_cue_10_restart_actor_modes_0B_and_0C(Ps1Address w) {
  // The slot 0 actor goes through two stages in one cue, number 11 for the first 130 frames and
  // number 12 from then on.
  const u32 t = cue_frame(w);
  if (t == 0) slot_restart(0, 11);
  if (t == 130) slot_restart(0, 12);
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_10_restart_actor_modes_0B_and_0C, PLACEHOLDER)

i32 St19_phase_00_cue_11_select_player_scripts(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    pose_clip(135);
    pair(20);
  }
  if (t == 24) pair(25);
  if (t == 74 || t == 100) pair(21);
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_11_select_player_scripts, PLACEHOLDER)

i32 St19_phase_00_cue_12_set_linked_actor_state_0D(Ps1Address w) {
  if (cue_frame(w) == 0) slot_restart(0, 13);
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_12_set_linked_actor_state_0D, PLACEHOLDER)

i32 St19_phase_00_cue_13_spawn_opposed_effects(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) two_slots(2);
  if (t == 10) {
    // Two effects at the same x and y, one on each side of z = 0. If no record is free for the
    // first, the loop still tries the second.
    for (const i32 z : {29, -32}) {
      const Ps1Address e = func_80031618();
      if (e == 0) continue;
      wb(e, 0, 1);
      wb(e, 2, 5);
      wb(e, 0x0E, 2);
      wb(e, 0x0C, 5);
      wh(e, 0x1C, 450);
      wh(e, 0x1E, -622);
      wh(e, 0x20, z);
    }
  }
  // The equality makes the counter rise once only. It then switches on the jitter below, so the
  // shaking starts in frame 60 itself and not before.
  if (t == 60) wb(w, kSceneCounter, rb(w, kSceneCounter) + 1);
  if (rb(w, kSceneCounter) != 0) jitter(16);
  return 0;
}
PC_R4_OVL(st19, St19_phase_00_cue_13_spawn_opposed_effects, PLACEHOLDER)

// ---- the closing cues ----

i32 St19_step_phase_01_clear_actor_bits_and_request_stage(Ps1Address w) {
  // Slots 2 and 3 are hidden but keep their records; the third closing phase shows them again and
  // restarts them.
  if (cue_frame(w) == 0) {
    slot_shown(2, false);
    slot_shown(3, false);
    St19_load_stage_request(0, 0);
  }
  jitter(17);
  return 0;
}
PC_R4_OVL(st19, St19_step_phase_01_clear_actor_bits_and_request_stage, PLACEHOLDER)

i32 St19_step_phase_02_stage_request(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    pose_clip(137);
    pair(22);
    St19_load_stage_request(1, 1);
  }
  if (t == 10) pair(23);
  if (t == 50) pose_clip(136);
  // Frame 50 only changes the clip. The movement begins at frame 51, so by frame 60 z has grown by
  // 10 times 3, or 30.
  if (t > 50) move_pose(2, 3);
  jitter(16);
  advance_pair();
  return 0;
}
PC_R4_OVL(st19, St19_step_phase_02_stage_request, PLACEHOLDER)

i32 St19_step_phase_03_linked_actor_cues(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    slot_shown(2, true);
    slot_shown(3, true);
    two_slots(1);
  }
  // The couple parts here: slot 2 goes on to number 3 while slot 3 stays with number 1.
  if (t == 60) slot_restart(2, 3);
  jitter(17);
  return 0;
}
PC_R4_OVL(st19, St19_step_phase_03_linked_actor_cues, PLACEHOLDER)

i32 St19_step_phase_04_stage_request(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    // Either slot may be empty, so each record is checked before it is handed over.
    for (const u32 n : {2u, 3u})
      if (const Ps1Address r = slot_record(n)) func_80031824(r);
    pose_clip(1);
    set_pose(2, -3330);
    St19_load_stage_request(2, 0);
  }
  if (t == 80) pose_clip(48);
  // Step 0 of the next closing phase waits for this fade.
  if (t == 85) Fade_start_task(14);
  jitter(17);
  // A one in eight chance per frame. The order of the test matters: a random number is drawn only
  // after frame 80, so earlier frames leave the generator's sequence alone.
  if (t > 80 && (psyq_rand() & 7) == 0) Sound_queue_command(161, 0, 0);
  // Frame 0 already moves, right after the placing, so frames 0 to 99 make 100 moves of 24: z runs
  // from -3330 to -930.
  if (t < 100) move_pose(2, 24);
  return 0;
}
PC_R4_OVL(st19, St19_step_phase_04_stage_request, PLACEHOLDER)

i32 St19_step_phase_05_cd_scene(Ps1Address w) {
  switch (step(w)) {
    case 0:
      // The old stream is stopped only after the fade begun in the phase before, and before the
      // pack is queued on the same drive.
      if (fade_running()) break;
      stop_stream();
      func_8002EE90(94, 128);
      wb(w, kSceneFlags, 0x80);
      Cd_enqueue_6(kFightPack);
      next_step(w);
      break;
    case 1:
      // The closing stream waits until the pack is in, and step 2 then waits until the drive
      // really reads before the actors are set up.
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(kFightStreamClosing);
      // Keeps the counter nonzero for the last cue, which jitters only while it is and clears it
      // at frame 70.
      wb(w, kSceneCounter, rb(w, kSceneCounter) + 1);
      next_step(w);
      break;
    case 2:
      if (Cd_is_reading() == 0) break;
      Scene_spawn_record(kFightSpawnPairA);
      Scene_spawn_record(kFightSpawnPairB);
      set_pose(0, -3000);
      set_pose(2, -2560);
      // Only the middle angle, the yaw, is written; the other two keep their values.
      wh(kPlayerRecordAddr, kPoseAngles + 2, 3072);
      clear_arena_tiles();
      St19_spawn_kind_1F_pair(0);
      Fade_start_task(6);
      next_step(w);
      break;
    case 3:
      if (fade_running()) break;
      // Ends the loading state but keeps a skip marked while waiting: 0x81 becomes 1 and 0x80
      // becomes 0.
      wb(w, kSceneFlags, rb(w, kSceneFlags) & 1);
      ps1_w32(w + 0x10, 0);
      set_step(w, 4);
      break;
    case 4:
      // This tests for one exact frame, so step 4 must already be current when the cue reaches
      // frame 140.
      if (cue_frame(w) != 140) break;
      func_8001F158();
      func_8002EE90(96, 128);
      set_step(w, 0);
      break;
    default:
      break;
  }
  jitter(16);
  mark_skip(w);
  return 0;
}
PC_R4_OVL(st19, St19_step_phase_05_cd_scene, PLACEHOLDER)

i32 St19_phase_05_cue_01_spawn_pair_and_restart_actors(Ps1Address w) {
  // Acts at frame 1, not at frame 0 as most cues do. The new pair has subtype 1 and takes over the
  // slots of the pair spawned with subtype 0.
  if (cue_frame(w) == 1) {
    St19_spawn_kind_1F_pair(1);
    two_slots(5);
  }
  jitter(17);
  return 0;
}
PC_R4_OVL(st19, St19_phase_05_cue_01_spawn_pair_and_restart_actors, PLACEHOLDER)

i32 St19_phase_05_cue_02_spawn_pair_and_end_selector(Ps1Address w) {
  const u32 t = cue_frame(w);
  if (t == 0) {
    func_8002EE90(96, 128);
    St19_spawn_kind_1F_pair(2);
  }
  if (t == 70) {
    wb(w, kSceneCounter, 0);
    // jitter() leaves its last offset in this word, so it has to be zeroed when the shaking ends
    // or the camera would stay displaced.
    ps1_w32(kSceneCameraJitter, 0);
  } else if (rb(w, kSceneCounter) != 0) {
    jitter(15);
  }
  return 0;
}
PC_R4_OVL(st19, St19_phase_05_cue_02_spawn_pair_and_end_selector, PLACEHOLDER)

}  // namespace st19
