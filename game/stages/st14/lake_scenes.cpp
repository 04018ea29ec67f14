// Stage overlay 0x14: the lake ruin's area rows (the door scene kept running
// while story flag 1968 holds, the arena closed at its entrance and opened
// when the boss is beaten), the two streamed scenes (37, which ends on story
// flag 1321, and 40, the boss's entrance, which ends by creating the boss),
// their cue handlers and the scene actor both scenes move.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st14/lake_ruin.h"
#include "game/stages/st14/st14.h"

namespace st14 {
namespace {

// Steps the lake ruin from its door scene through the arena entrance to the beaten boss, keeping
// its place in one step byte of the area work. The row starts scenes 37 and 40; a scene then runs
// on the scene work through load, run and finish. During the run, cue handlers set the state and
// two bytes (0x0D, 0x0E) of the actor in cue slot 0, and the actor functions at the end react to
// them. The finish of scene 40 creates the boss.
constexpr Ps1Address kArenaBox = 0x80114FF8, kLockRows = 0x80114FFC, kLocksClosing = 0x80115064,
                     kLocksOpening = 0x8011506C, kAreaSpawn = 0x80115074;
constexpr Ps1Address kScene40Spawn = 0x80115250;
constexpr Ps1Address kScene40Cameras[2] = {0x80115264, 0x801152B4}, kScene40Cues[2] = {0x801153E4, 0x801153F4};
constexpr Ps1Address kEntryClearedByte = 0x800C1CA4;
constexpr u32 kScene40Stream = 0x2000001B;
constexpr u32 kFlagDoorScene = 1968, kFlagBossScene = 39, kFlagArenaEntered = 65;
constexpr u32 kScenePools = 0x56;

// AreaWork's step byte.
u8 area_step(Ps1Address a) { return ps1_r8(a + 4); }
void set_area_step(Ps1Address a, i32 s) { ps1_w8(a + 4, c_u8(s)); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

// SceneWork bytes of these scenes.
constexpr u32 kStep = 0x04, kSub = 0x05, kFlags = 0x0A;
u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
void to_step(Ps1Address w, i32 s) {
  set_sb(w, kStep, s);
  set_sb(w, kSub, 0);
}
// Remembers a skip request in bit 0 while the loading substeps, which do not end early, are
// running. The other bits stay, so 0x80 becomes 0x81.
void note_skip(Ps1Address w) {
  if (Scene_check_skip_request() != 0) set_sb(w, kFlags, sb(w, kFlags) | 1);
}
bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
void scripts() {
  Camera_step_scene_script();
  Scene_step_script_record();
}
bool player_held() { return func_80042238(kPlayerRecordAddr) != 0; }
void player_away() { stg::player_flags(0, 3); }
void player_back() {
  func_80042314(kPlayerRecordAddr);
  stg::player_flags(3, 0);
}
void follow_player() {
  Fog_first_setup();
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
}
void free_actor_slot0(Ps1Address w) {
  if (const Ps1Address r = stg::cue_slot(w, 0)) Pool_defer_class40_free(r);
}
void stop_stream() { Cd_enqueue_2(0, 1, 0); }
bool scene_running() { return ps1_r8(kSceneWorkAddr) != 0; }

}  // namespace

// ---- area rows ----

i32 St14_test_player_in_cell_box(Ps1Address box) {
  // An arithmetic shift by 9 gives cells of 512 units and rounds down below zero too: position -1
  // is in cell -1, not 0.
  const i32 cx = c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x14), 9), cz = c_sra(ps1_load<i16>(kPlayerRecordAddr + 0x18), 9);
  // The box bytes are signed first x and z cells, then unsigned width and depth. The u16 cast lets
  // one compare check both edges: with first cell -3 and width 4, cell 0 gives 3 and is inside,
  // while cell -4 gives -1, which wraps to 65535 and is outside. A width or depth of 0 matches
  // nothing.
  return c_u16(c_sub(cx, c_s8(ps1_r8(box)))) < ps1_r8(box + 2) && c_u16(c_sub(cz, c_s8(ps1_r8(box + 1)))) < ps1_r8(box + 3)
             ? 1
             : 0;
}
PC_R4_OVL(st14, St14_test_player_in_cell_box, 0x801006DC)

namespace {
i32 entry_row(Ps1Address a) {
  // The first call just clears the byte, so the door flag is looked at from the second call on,
  // and the transition is then requested in each call while it holds.
  if (area_step(a) == 0) {
    ps1_w8(kEntryClearedByte, 0);
    set_area_step(a, 1);
    return 0;
  }
  if (area_step(a) == 1 && flag(kFlagDoorScene)) Scene_start_transition(0);
  return 0;
}
}  // namespace

i32 St14_step_entry_0_flag_7B0_transition(Ps1Address a) { return entry_row(a); }
PC_R4_OVL(st14, St14_step_entry_0_flag_7B0_transition, 0x80100448)
i32 St14_step_entry_3_flag_7B0_transition(Ps1Address a) { return entry_row(a); }
PC_R4_OVL(st14, St14_step_entry_3_flag_7B0_transition, 0x80100514)

i32 St14_step_scenes_25_and_28(Ps1Address a) {
  // The door scene goes before the arena steps: while its flag holds, the step byte stays put, and
  // the sequence later resumes where it was.
  if (flag(kFlagDoorScene)) {
    Scene_start_transition(0);
    return 0;
  }
  switch (area_step(a)) {
    case 0:
      if (flag(kFlagBossBeaten)) {
        set_area_step(a, 255);
        break;
      }
      Scene_spawn_record(kAreaSpawn);
      set_area_step(a, 1);
      break;
    case 1:
      if (!flag(kFlagBossScene)) break;
      Scene_start_transition(37);
      set_area_step(a, 2);
      break;
    case 2:
      if (St14_test_player_in_cell_box(kArenaBox) == 0) break;
      func_8001DA8C(kFlagArenaEntered);
      Scene_start_transition(40);
      Scene_apply_area_lock_rows(kLockRows, kLocksClosing);
      set_area_step(a, 3);
      break;
    case 3:
      if (flag(kFlagBossBeaten)) {
        func_80053A08(4, 16);
        Scene_apply_area_lock_rows(kLockRows, kLocksOpening);
        set_area_step(a, 255);
        break;
      }
      // MENDED: the entrance scene creates the boss in the frame it frees
      // its own actor, whose slot returns only at the frame's end; with the
      // pool otherwise full the boss never came and the arena stayed locked.
      // The take is tried again each frame until the boss exists.
      if (!scene_running() && lake_boss() == 0) St14_spawn_scene_hud_actor();
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_scenes_25_and_28, 0x80100580)

// ---- scene 37 ----

i32 St14_idle_scene_25_cue_01(Ps1Address) { return 0; }
PC_R4_OVL(st14, St14_idle_scene_25_cue_01, 0x80100C94)

// ---- scene 40 ----

i32 St14_step_scene_data_1B_load(Ps1Address w) {
  note_skip(w);
  switch (sb(w, kSub)) {
    case 0:
      if (!player_held()) break;
      // Overwrites the whole byte, so a skip noted while waiting for the player is dropped; one
      // noted in a later call survives as 0x81.
      set_sb(w, kFlags, 0x80);
      Sound_request_mix_fade(16);
      set_sb(w, kSub, 1);
      break;
    case 1:
      if (mix_fade_pending()) break;
      player_away();
      func_8002EE90(0x10, 0x80);
      func_8002EE90(kScenePools, 5);
      func_8002EE90(0x28, 0x80);
      Camera_init_scene_motion(0, 0, 0);
      ps1_w32(w + 0x0C, 0);
      Scene_start_script(kScene40Cues[0], kScene40Cameras[0]);
      Scene_spawn_record(kScene40Spawn);
      set_sb(w, kSub, 2);
      break;
    case 2:
      if (fade_running()) break;
      Cd_enqueue_4_id(kScene40Stream);
      set_sb(w, kSub, 3);
      break;
    case 3:
      // Waits for reading to start rather than to finish, so the second script does not begin
      // before the drive is at work.
      if (Cd_is_reading() != 0) set_sb(w, kSub, 4);
      break;
    case 4:
      if (fade_running()) break;
      Scene_reset_script_counters();
      Scene_start_script(kScene40Cues[1], kScene40Cameras[1]);
      // Drops 0x80 and keeps the skip bit: 0x81 becomes 1 and 0x80 becomes 0. The run step
      // compares the whole byte with 1, so a leftover 0x80 would hide the remembered skip.
      set_sb(w, kFlags, sb(w, kFlags) & 1);
      to_step(w, 1);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_step_scene_data_1B_load, 0x80100D00)

i32 St14_step_scene_callback_until_input(Ps1Address w) {
  // Starts true so that 0xFF in byte 0x08 ends the scene without calling a cue handler. Otherwise
  // the handler is called first, and then a new or a remembered skip can end the scene.
  bool end = true;
  if (sb(w, 0x08) != 0xFF) {
    stg::call_cue_handler(w);
    end = Scene_check_skip_request() != 0 || sb(w, kFlags) == 1;
  }
  if (end) to_step(w, 2);
  scripts();
  return 0;
}
PC_R4_OVL(st14, St14_step_scene_callback_until_input, 0x80100EF0)

i32 St14_finish_lake_scene_and_restore_player(Ps1Address w) {
  stop_stream();
  func_8002EE90(kScenePools, 10);
  free_actor_slot0(w);
  // Despite its name, this call creates the boss; step 3 of the area row covers the case where it
  // finds no slot.
  St14_spawn_scene_hud_actor();
  player_back();
  follow_player();
  Sound_queue_command(40, 0, 0);
  set_sb(w, 0x00, 0);
  return 0;
}
PC_R4_OVL(st14, St14_finish_lake_scene_and_restore_player, 0x80100F7C)

i32 St14_cue_00_step_linked_actor_phases(Ps1Address w) {
  switch (stg::cue_frame(w)) {
    case 235:
      // Both bytes are zeroed along with the state change, because the gated movers act while 0x0E
      // is 0 and the actor's init raises it.
      stg::slot_state(w, 0, 1);
      stg::slot_byte(w, 0, 0x0D, 0);
      stg::slot_byte(w, 0, 0x0E, 0);
      break;
    case 335:
      if (const Ps1Address r = stg::cue_slot(w, 0)) {
        // Raises 0x0E from 0 to 1, which halts a mover gated on it without a state change; that
        // follows 20 frames later, at 355.
        ps1_w8(r + 0x0D, c_u8(ps1_r8(r + 0x0D) + 1));
        ps1_w8(r + 0x0E, c_u8(ps1_r8(r + 0x0E) + 1));
      }
      break;
    case 355: stg::slot_state(w, 0, 2); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_cue_00_step_linked_actor_phases, 0x80101024)

i32 St14_idle_scene_1B_cue_01(Ps1Address) { return 0; }
PC_R4_OVL(st14, St14_idle_scene_1B_cue_01, 0x801010A0)

i32 St14_cue_02_step_linked_actor_phases_3_4(Ps1Address w) {
  switch (stg::cue_frame(w)) {
    case 0:
      stg::slot_state(w, 0, 3);
      stg::slot_byte(w, 0, 0x0E, 0);
      break;
    case 100:
      stg::slot_state(w, 0, 4);
      stg::slot_byte(w, 0, 0x0D, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st14, St14_cue_02_step_linked_actor_phases_3_4, 0x801010A8)

// ---- the scene actor ----

namespace {
void move_y(Ps1Address r, i32 d) { ps1_store<i16>(r + 0x16, c_s16(c_add(ps1_load<i16>(r + 0x16), d))); }
void move_z(Ps1Address r, i32 d) { ps1_store<i16>(r + 0x18, c_s16(c_add(ps1_load<i16>(r + 0x18), d))); }
void add_byte(Ps1Address r, u32 off, i32 d) { ps1_w8(r + off, c_u8(ps1_r8(r + off) + d)); }
}  // namespace

// The step byte guards the body, so later calls with it set do nothing. The body leaves 0x0D and
// 0x0E raised by one, so a mover gated on 0x0E holds still until a cue zeroes it.
i32 St14_init_phase_actor_play_clip_0(Ps1Address r) {
  if (ps1_r8(r + kRecStep) != 0) return 0;
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, r + kRecSubtype);
  auto& a = ps1_rec<BigActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  ps1_store<i16>(r + 0x56, 2048);
  func_800322A8(r, 0, 0);
  add_byte(r, 0x0D, 1);
  add_byte(r, 0x0E, 1);
  ps1_w8(r + kRecStep, 1);
  return 0;
}
PC_R4_OVL(st14, St14_init_phase_actor_play_clip_0, 0x8010E800)

i32 St14_move_up_6_while_f0E_zero(Ps1Address r) {
  // Y grows downward, so -6 raises the actor; ten calls lift it by 60.
  if (ps1_r8(r + 0x0E) == 0) move_y(r, -6);
  return 0;
}
PC_R4_OVL(st14, St14_move_up_6_while_f0E_zero, 0x8010E8A0)

i32 St14_play_clip_1_and_count_frame_56(Ps1Address r) {
  if (ps1_r8(r + kRecStep) == 0) {
    func_800322A8(r, 1, 0);
    ps1_w8(r + 0x0D, 0);
    ps1_w8(r + kRecStep, 1);
  }
  if (ps1_r8(r + 0xA4) == 86) add_byte(r, 0x0D, 1);
  return 0;
}
PC_R4_OVL(st14, St14_play_clip_1_and_count_frame_56, 0x8010E8C8)

i32 St14_move_down_3_while_f0E_zero(Ps1Address r) {
  if (ps1_r8(r + 0x0E) == 0) move_y(r, 3);
  return 0;
}
PC_R4_OVL(st14, St14_move_down_3_while_f0E_zero, 0x8010E934)

i32 St14_move_yz_by_clip_frame(Ps1Address r) {
  const u8 f = ps1_r8(r + 0xA4);
  // At one call per clip frame, 94 to 102 is nine calls, moving y by -9 and z by +99, and 103 to
  // 110 is eight, moving y by -8 and z by -128. Past 110 the actor stays where it is.
  if (f <= 93) {
    move_y(r, 5);
    move_z(r, 11);
  } else if (f <= 102) {
    move_y(r, -1);
    move_z(r, 11);
  } else if (f <= 110) {
    move_y(r, -1);
    move_z(r, -16);
  }
  return 0;
}
PC_R4_OVL(st14, St14_move_yz_by_clip_frame, 0x8010E95C)

}  // namespace st14

namespace st14 {
// Scene 37 has no step code of its own here: this record feeds the shared streamed-scene steps
// bound below. Their names count in hex, 25 for scene 37 and 529 for flag 1321.
inline constexpr stg::StreamedScene kScene37{.spawns = {0x80115094, 0x801150A8},
                                             .cameras = {0x801150BC, 0x8011510C},
                                             .cues = {0x80115214, 0x80115224},
                                             .stream = 0x2001000C,
                                             .end_fade = 10,
                                             .seen_flag = 1321,
                                             .darkening = 14};
}  // namespace st14
PC_R4_OVL_REC(st14, St14_start_scene_25, 0x80100784, stg::Stg_streamed_scene_setup, st14::kScene37)
PC_R4_OVL_REC(st14, St14_run_scene_25_script, 0x8010098C, stg::Stg_streamed_scene_run, st14::kScene37)
PC_R4_OVL_REC(st14, St14_finish_scene_25_and_set_flag_529, 0x80100A54, stg::Stg_streamed_scene_finish, st14::kScene37)
