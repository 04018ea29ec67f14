// Stage overlay 0x1A: the cue handlers of the title sequence (scene 0x45).
// The scene's set moves between areas 2 and 11 with in-stage moves while its
// cast (kept across areas) stays; the player is posed through the scene pose
// block with his byte-script pair stepped each frame, the moving record of
// slot 0 is given its speeds, and two floor tiles slide apart and back. The
// intro-effect row lights three emitters and spins particles around the
// player; the transition row sparks along slot 0's joints, fades out, clears
// the set and reloads the arena's pack and stream.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

using stg::cue_frame;
using stg::cue_slot;

inline constexpr u32 kCueStep = 0x06;
// Scratch points handed to the map query.
inline constexpr Ps1Address kTilePointA = kGameLocalsAddr + 0x410, kTilePointB = kGameLocalsAddr + 0x418;
// The point handed to the emitter spawns.
inline constexpr Ps1Address kEmitterPoint = kGameLocalsAddr + 0x420;
// SceneWork +0x0A: the transition row's countdown.
inline constexpr u32 kCountdown = 0x0A;

u8 cue_step(Ps1Address w) { return ps1_r8(w + kCueStep); }
void set_cue_step(Ps1Address w, u8 s) { ps1_w8(w + kCueStep, s); }

void pair(u32 a, u32 b) {
  Stg_sequence_pair_select_second_9714(b);
  Stg_sequence_pair_select_first_9714(a);
}
// In-stage moves: to an area's origin, or to area 2 where the player is posed.
void move_to(i32 area) { MainGate_set_stage1A_entry_request_at(area, 0, 0, 0, 0); }
void move_to_pose(i32 z) { MainGate_set_stage1A_entry_request_at(2, 0, -193, z, 2048); }

// Slot n's record at (x, y, z) in both forms; its angles stay.
void place(Ps1Address w, u32 n, i32 x, i32 y, i32 z) {
  const Ps1Address a = cue_slot(w, n);
  if (a == 0) return;
  const i32 at[3] = {x, y, z};
  for (u32 k = 0; k < 3; ++k) {
    ps1_store<i16>(a + 0x14 + 2 * k, c_s16(at[k]));
    ps1_store<i32>(a + 0x1C + 4 * k, c_sll(at[k], 16));
  }
}
void forward(Ps1Address w, i32 v) { stg::slot_half(w, 0, 0x44, v); }
void vertical(Ps1Address w, i32 v) { stg::slot_half(w, 0, 0x46, v); }

PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
// The player posed at (0, -193, z) facing 2048, shown, scripted and free of
// the ground and of anything carrying him.
void pose_player(i32 z, u8 clip) {
  auto& p = player();
  const i32 at[3] = {0, -193, z};
  for (u32 k = 0; k < 3; ++k) {
    p.saved_pos[k] = c_s16(at[k]);
    p.saved_pos_fx[k] = c_sll(at[k], 16);
  }
  p.saved_angle[0] = 0;
  p.saved_angle[1] = 2048;
  p.saved_angle[2] = 0;
  p.scripted_clip = clip;
  ps1_w16(kPlayerRecordAddr + 0x08, 0x0103);
  stg::player_flags(3, 0);
  p.control_flags = c_u8(p.control_flags | 0x10);
  p.airborne = 0;
  p.carried = 0;
}

// The sliding pair: the tiles under (-249, -1, -18) and (249, -1, -18).
void slide_tiles(i32 first, i32 second) {
  const std::pair<Ps1Address, i32> tiles[2] = {{kTilePointA, -249}, {kTilePointB, 249}};
  const i32 by[2] = {first, second};
  for (u32 k = 0; k < 2; ++k) {
    const Ps1Address pt = tiles[k].first;
    ps1_store<i16>(pt, c_s16(tiles[k].second));
    ps1_store<i16>(pt + 2, -1);
    ps1_store<i16>(pt + 4, -18);
    const Ps1Address t = tile_addr(c_u16(Map_cell_tile(pt)));
    ps1_w16(t, c_u16(ps1_r16(t) + by[k]));
  }
}

// Sub-step and cue-step both one up.
void next_steps(Ps1Address w) {
  ps1_w8(w + 0x05, c_u8(ps1_r8(w + 0x05) + 1));
  set_cue_step(w, c_u8(cue_step(w) + 1));
}

// A warmed emitter at (x, y, z) into slot n (0 when no effect slot was free).
void emitter(Ps1Address w, u32 n, i32 x, i32 z, i32 size, i32 growth, i32 keep, i32 drift) {
  const i32 at[3] = {x, -193, z};
  for (u32 k = 0; k < 3; ++k) ps1_store<i16>(kEmitterPoint + 2 * k, c_s16(at[k]));
  ps1_rec<SceneWork>(w).slots[n] =
      static_cast<Ps1Address>(MainGate_spawn_warmed_particle_emitter(kEmitterPoint, size, growth, 20, -3, keep, drift));
}

// Every fourth frame a spark at one of slot 0's fourteen joints in turn.
void joint_spark(Ps1Address w) {
  const u16 frame = ps1_r16(kScratchFrameCounter);
  if ((frame & 3) != 0) return;
  const Ps1Address owner = cue_slot(w, 0);
  if (owner == 0) return;
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, 5);
  ps1_w8(e + 2, 0x80);
  ps1_w8(e + kRecSubtype, 2);
  ps1_w8(e + 0x0C, 0);
  ps1_w8(e + 0x0D, 3);
  ps1_w8(e + 0x0E, 0);
  const Ps1Address joint = owner + 0x180 + 8u * ((frame / 4u) % 14u);
  for (u32 k = 0; k < 3; ++k) ps1_w16(e + 0x38 + 2 * k, ps1_r16(joint + 2 * k));
}

bool fade_level_zero() { return ps1_load<i16>(kFadeBusyWord) == 0; }

}  // namespace

i32 Stg_intro_effect_step(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      pose_player(1500, 128);
      pair(0, 0);
      emitter(w, 31, 150, 1500, 10, 1, 1, 1);
      emitter(w, 30, 0, 2200, 4, 2, 1, 0);
      emitter(w, 29, -150, 2400, 10, 1, 1, 0);
      set_cue_step(w, 1);
      break;
    case 1:
      stg::player_flags(0, 1);
      set_cue_step(w, 2);
      break;
    case 2:
      if (!fade_level_zero()) break;
      Stg_sequence_pair_select_first_9714(4);
      ps1_w8(kTitleSequenceControl, ps1_r8(kTitleSequenceControl) & 0x7F);
      next_steps(w);
      break;
    default: break;
  }
  Stg_sequence_pair_step_player_b();
  const u32 f = cue_frame(w);
  if (f == 30) MainGate_spawn_spinning_particle(0, 80, 0, 15, 128, 3);
  if (f == 40) MainGate_spawn_spinning_particle(0, 40, 3, 20, 96, 4);
  if (f == 45) {
    MainGate_spawn_spinning_particle(0, 80, 2, 20, 128, 4);
    MainGate_spawn_spinning_particle(0, 50, 1, 20, 128, 6);
  }
  if (f == 65) MainGate_spawn_spinning_particle(0, 50, 1, 20, 128, 6);
  // MENDED: slot 31 is 0 when no effect slot was free for its emitter; the
  // console raised and freed whatever lay at address 0.
  if (const Ps1Address e = cue_slot(w, 31)) {
    if (f >= 31 && f <= 89) ps1_w8(e + 0x0D, c_u8(ps1_r8(e + 0x0D) + 1));
    if (f == 90) func_80031988(e);
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_intro_effect_step, 0x80103ECC)

i32 Stg_transition_step(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      if (cue_frame(w) > 200) joint_spark(w);
      break;
    case 1:
      Fade_start_task(15);
      ps1_w8(kTitleSequenceControl, ps1_r8(kTitleSequenceControl) | 0x80);
      set_cue_step(w, 2);
      break;
    case 2:
      if (!fade_level_zero()) {
        if (cue_frame(w) > 200) joint_spark(w);
        break;
      }
      if (const Ps1Address a = cue_slot(w, 0)) Pool_defer_class40_free(a);
      func_8002EE90(96, 128);
      ps1_w8(w + kCountdown, 60);
      set_cue_step(w, 3);
      break;
    case 3:
      ps1_w8(w + kCountdown, c_u8(ps1_r8(w + kCountdown) - 1));
      if (ps1_r8(w + kCountdown) == 0) set_cue_step(w, 4);
      break;
    case 4:
      Cd_enqueue_6(191);
      next_steps(w);
      break;
    case 5:
      if (Cd_is_busy() != 0) break;
      Cd_enqueue_4_id(0x20010022);
      set_cue_step(w, 6);
      break;
    case 6:
      if (Cd_is_reading() == 0) break;
      Fade_start_task(7);
      func_8001F158();
      set_cue_step(w, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, Stg_transition_step, 0x80103CB8)

i32 MainGate_title_cue_02_start_player_tracks(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    set_cue_step(w, 0);
    stg::player_flags(1, 0);
    pair(1, 4);
  }
  if (f == 15) Stg_sequence_pair_select_second_9714(1);
  Stg_sequence_pair_step_player_b();
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_02_start_player_tracks, 0x80104238)

i32 MainGate_title_cue_03_step_effect_pair(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    move_to(2);
    Scene_spawn_record(0x8012FF78);
  } else if (f < 64) {
    for (const u32 n : {30u, 29u})
      if (const Ps1Address e = cue_slot(w, n)) ps1_w8(e + 0x0D, c_u8(ps1_r8(e + 0x0D) + 1));
  } else if (f == 64) {
    for (const u32 n : {30u, 29u})
      if (const Ps1Address e = cue_slot(w, n)) func_80031988(e);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_03_step_effect_pair, 0x801042B0)

i32 MainGate_step_title_cue_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st1a, MainGate_step_title_cue_04_idle, 0x80104370)

i32 MainGate_title_cue_05_start_actor_motion(Ps1Address w) {
  if (cue_frame(w) != 0) return 0;
  move_to(11);
  stg::player_flags(0, 2);
  Scene_spawn_record(0x8012FF8C);
  place(w, 0, 0, -100, -200);
  vertical(w, -24);
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_05_start_actor_motion, 0x80104378)

i32 MainGate_step_camera_entry(Ps1Address w) {
  const u32 f = cue_frame(w);
  switch (cue_step(w)) {
    case 0:
      stg::slot_shown(w, 1, false);
      stg::slot_shown(w, 0, false);
      vertical(w, 0);
      move_to_pose(1920);
      pose_player(1920, 129);
      pair(2, 2);
      set_cue_step(w, 1);
      break;
    case 1: {
      auto& p = player();
      p.saved_pos[2] = c_s16(p.saved_pos[2] + 10);
      p.saved_pos_fx[2] = c_add(p.saved_pos_fx[2], 10 << 16);
      p.control_flags = c_u8(p.control_flags | 0x10);
      if (f == 16) p.scripted_clip = 130;
      if (f == 28) set_cue_step(w, 2);
      break;
    }
    case 2:
      if (f == 40) Stg_sequence_pair_select_first_9714(5);
      break;
    default: break;
  }
  Stg_sequence_pair_step_player_b();
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_camera_entry, 0x8010441C)

i32 MainGate_title_cue_07_step_actor_motion(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    set_cue_step(w, 0);
    move_to(11);
    stg::player_flags(0, 2);
    stg::slot_shown(w, 1, true);
    stg::slot_shown(w, 0, true);
    place(w, 0, 0, -300, -150);
    forward(w, 0);
    vertical(w, -24);
  } else if (f == 80) {
    vertical(w, 0);
  } else if (f == 110) {
    forward(w, -24);
    vertical(w, 0);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_07_step_actor_motion, 0x80104630)

i32 MainGate_title_cue_08_place_actor(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    stg::slot_shown(w, 0, true);
    for (const u32 off : {0xFBu, 0x103u, 0x107u}) stg::slot_byte(w, 0, off, 255);
    place(w, 0, 0, -400, -80);
    forward(w, 0);
    vertical(w, 4);
  } else if (f == 30) {
    vertical(w, 0);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_08_place_actor, 0x80104740)

// The tiles part 2 units a frame each from frame 1 to frame 149.
i32 MainGate_title_cue_09_shift_tiles(Ps1Address w) {
  switch (cue_step(w)) {
    case 0:
      if (const Ps1Address prop = cue_slot(w, 1)) Pool_defer_classE0_free(prop);
      if (const Ps1Address actor = cue_slot(w, 0)) func_80031824(actor);
      Scene_spawn_record(0x8012FFA0);
      set_cue_step(w, 1);
      break;
    case 1:
      if (cue_frame(w) < 150) slide_tiles(-2, 2);
      else set_cue_step(w, 2);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_09_shift_tiles, 0x801047D0)

i32 MainGate_title_cue_0A_set_actor_motion(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) set_cue_step(w, 0);
  if (f == 150) {
    forward(w, 80);
    stg::slot_half(w, 0, 0x0C, 0x1501);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_0A_set_actor_motion, 0x801048F8)

i32 MainGate_cue_0B_place_player_and_camera(Ps1Address w) {
  const u32 f = cue_frame(w);
  if (f == 0) {
    stg::slot_shown(w, 0, false);
    move_to_pose(2200);
    pose_player(2200, 131);
    pair(3, 3);
  }
  if (f == 60) Stg_sequence_pair_select_first_9714(6);
  Stg_sequence_pair_step_player_b();
  MainGate_draw_grey_screen_tile(80);
  return 0;
}
PC_R4_OVL(st1a, MainGate_cue_0B_place_player_and_camera, 0x8010493C)

// The tiles slide back 3 units a frame each for as long as the row lasts.
i32 MainGate_title_cue_0C_place_actor_and_shift_tiles(Ps1Address w) {
  if (cue_frame(w) == 0) {
    move_to(11);
    stg::slot_shown(w, 0, true);
    stg::slot_half(w, 0, 0x0C, 0x1401);
    place(w, 0, 0, -1, -350);
    forward(w, 0);
  }
  slide_tiles(3, -3);
  return 0;
}
PC_R4_OVL(st1a, MainGate_title_cue_0C_place_actor_and_shift_tiles, 0x80104A80)

}  // namespace st1a
