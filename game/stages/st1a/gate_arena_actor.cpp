// Stage overlay 0x1A: the class-0x40 actors of kind 0x13: the arena intro's
// main actor that stays in the arena as its foe. Its spawn, the kind's
// subtype and mode frames, the scene routines keyed to the intro's sub-cues
// with their texture-track restarts, and its two duration scripts.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st1a/gate_boss.h"
#include "game/stages/st1a/gate_cast.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
using namespace stg::foe;

namespace {

// Runs the kind-0x13 actors through nested tables: the subtype picks a routine, a mode or the
// scene's sub-cue picks the next, and that one drives the animation clip, mostly by the actor's
// state byte. Beside the clip, two byte scripts held in a track record at +0x4E0 of the actor
// choose which model rows are copied. Scene routines restart these scripts when the scene's frame
// count equals a listed cue. The scripts are stepped after the scene routine, so they read what it
// has just set up.
inline constexpr u32 kTrack = 0x4E0;  // the duration scripts' track record
inline constexpr u8 kScriptHold = 0x7E, kScriptLoop = 0x7F;

using SceneStep = i32(Ps1Address record, Ps1Address work);

u32 scene_frame() { return ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record; }
void start_clip(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
void advance(Ps1Address r) { func_80032488(r); }
void a_track(Ps1Address work, i32 n) { St1a_start_script_track_0_b(work, n); }
void b_track(Ps1Address work, i32 n) { St1a_start_script_track_1_b(work, n); }

// The track restarts a scene routine makes at frames of the cue row.
struct TrackCue {
  u32 frame;
  i8 a, b;  // entries to restart, -1 none
};
// A cue fires on its exact frame only, so a routine that is not run on that frame misses the
// restart. The whole list is scanned, so the rows need no order.
void track_cues(Ps1Address work, std::initializer_list<TrackCue> cues) {
  const u32 f = scene_frame();
  for (const TrackCue& c : cues) {
    if (c.frame != f) continue;
    if (c.a >= 0) a_track(work, c.a);
    if (c.b >= 0) b_track(work, c.b);
  }
}

}  // namespace

// A script is a list of byte pairs, value then hold count. A pair with hold 3 stays for four
// calls: one copies the rows and stores 3, three count down to 0, and the next call reads the
// following pair.
void step_track_script(Ps1Address r, Ps1Address track, u32 half, u32 rows) {
  const u32 script = half == 0 ? kTrackScript0 : kTrackScript1;
  const u32 cursor = half == 0 ? kTrackCursor0 : kTrackCursor1;
  const u32 hold = half == 0 ? kTrackHold0 : kTrackHold1;
  if (b(track, hold) != 0) {
    set_b(track, hold, b(track, hold) - 1);
    return;
  }
  const Ps1Address s = w(track, script);
  // MENDED: a script never started (word 0) is left alone; the console read
  // the kernel's low RAM as its entries.
  if (s == 0) return;
  // The wrap comes before the value is read, so the first pair shows in the same call and the loop
  // loses no frame. A script therefore needs a real pair at its start.
  if (ps1_r8(s + b(track, cursor)) == kScriptLoop) set_b(track, cursor, 0);
  const u8 value = ps1_r8(s + b(track, cursor));
  // Cursor and hold count are left as they are, so later calls stop here too and the last copied
  // rows stay until the script or cursor is changed.
  if (value == kScriptHold) return;
  Model_rows_copy_with_delta(w(r, 0x88), rows, static_cast<i32>(Math_pack_divmod_scaled(value, 62, 58, 4)));
  set_b(track, hold, ps1_r8(s + b(track, cursor) + 1));
  set_b(track, cursor, b(track, cursor) + 2);
}

i32 MainGate_spawn_kind_13_actor() {
  const Ps1Address r = Pool_take_class40_actor();
  // Returns 1 when the pool has no free record and 0 on success, the reverse of a found/not-found
  // result.
  if (r == 0) return 1;
  set_b(r, 0, 1);
  set_b(r, 2, 0x13);
  set_b(r, kRecSubtype, 0);
  set_b(r, kRecSlot, 2);
  set_b(r, 0x0F, 1);
  set_h(r, 0x56, 0);
  const i32 fx[3] = {0, c_sll(-193, 16), c_sll(2300, 16)};
  for (u32 a = 0; a < 3; ++a) set_w(r, 0x1C + 4 * a, static_cast<u32>(fx[a]));
  func_80030150(r + 0x1C, r + 0x14);
  or_b(r, 6, 0x20);
  return 0;
}
PC_R4_OVL(st1a, MainGate_spawn_kind_13_actor, 0x8011BC80)

i32 MainGate_step_kind_13_script_pair(Ps1Address r) {
  const Ps1Address t = r + kTrack;
  // Both halves share one track record but keep their own script, cursor and hold count, so one
  // can loop while the other holds.
  step_track_script(r, t, 0, 0xE000D);
  step_track_script(r, t, 1, 0x10000F);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_script_pair, 0x80117950)

i32 MainGate_step_kind_13_actor(Ps1Address r) {
  // One word table serves every dispatcher here, each with its own base: 79 for the subtype, 75,
  // 77, 81 and 173 for modes, 58 for sub-cues. The spawn's subtype 0 thus gives index 79.
  return stg::call({kKind13Routines, 0}, 79u + b(r, kRecSubtype), r, "kind-0x13 subtype routines");
}
PC_R4_OVL(st1a, MainGate_step_kind_13_actor, 0x80118404)

i32 MainGate_step_kind_13_variant_0(Ps1Address r) {
  return stg::call({kKind13Routines, 1}, 75u + b(r, kRecMode), r, "kind-0x13 variant-0 modes");
}
PC_R4_OVL(st1a, MainGate_step_kind_13_variant_0, 0x80118234)

i32 MainGate_step_kind_13_variant_1(Ps1Address r) {
  stg::call({kKind13Routines, 1}, 77u + b(r, kRecMode), r, "kind-0x13 variant-1 modes");
  MainGate_step_kind_13_script_pair(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_variant_1, 0x801183A4)

i32 MainGate_step_kind_13_scene_indexed_mode(Ps1Address r) {
  const u32 index = 58u + ps1_rec<SceneWork>(kSceneWorkAddr).sub_cue;
  // A zero word means the sub-cue has no routine. The actor then skips the whole frame, including
  // the pose save and the script steps.
  if (ps1_r32(kKind13Routines + 4 * index) == 0) return 0;
  stg::save_previous_pose(r);
  game_table_fn<SceneStep>(kKind13Routines, index, "kind-0x13 sub-cue routines")(r, r + kTrack);
  MainGate_step_kind_13_script_pair(r);
  func_8002C8CC(r, 100, 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_indexed_mode, 0x80118138)

i32 MainGate_step_kind_13_sub_1_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  // Keeps the clip number from before the mode routine. If that routine changes +0xAC, the
  // comparison below starts the new clip; otherwise the running clip advances.
  set_b(r, 0xAD, b(r, 0xAC));
  game_table_fn<i32(Ps1Address, Ps1Address, Ps1Address)>(kKind13Routines, 81u + b(r, kRecMode),
                                                          "kind-0x13 subtype-1 modes", 1)(r, kSceneWorkAddr, r + kTrack);
  St1a_step_model_row_script_pair_rows_0D_0F(r, r + kTrack);
  if (b(r, 0xAC) != b(r, 0xAD))
    func_800322A8(r, b(r, 0xAC), h(r, 0x4E2));
  else
    advance(r);
  if (b(r, 0x4F2) != 0) func_8002C8CC(r, 128, 512, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_sub_1_actor, 0x80118440)

i32 MainGate_step_kind_13_sub_2_actor(Ps1Address r) {
  stg::call({kKind13Routines, 1}, 173u + b(r, kRecMode), r, "kind-0x13 combat modes");
  // The halfword at +0x4BA is the upper half of the word at +0x4B8. Writing 0x2003C below sets
  // +0x4B8 to 60 and +0x4BA to 2, which shuts this block until the value drops again.
  if (h(r, 0x4BA) < 2) {
    const bool dead = ps1_load<i16>(kPlayerLifeAddr) <= 0;
    if (dead && (w(r, 0x440) & (0x10000 | 0x200)) == 0) {
      set_w(r, 0x4B8, 0x2003C);
      func_8001A050(489, r + 0x14);
    }
    // Bit 0x200 remembers that the player's life was already at or below 0, so the reaction above
    // runs once per death. It must be updated after that test and is cleared when life is positive
    // again.
    set_w(r, 0x440, dead ? w(r, 0x440) | 0x200 : w(r, 0x440) & ~0x200u);
  }
  set_w(r, 0x458, 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_sub_2_actor, 0x8011925C)

i32 MainGate_begin_actor_anim_11_tracks(Ps1Address r, Ps1Address work) {
  if (state(r) != 0) return 0;
  // Words 16 and 48 of the table are script addresses, not routines. With state, cursors and holds
  // at 0 this happens once, and the next script step copies the first pair of each.
  set_w(work, kTrackScript0, ps1_r32(kKind13Routines + 4 * 16));
  set_w(work, kTrackScript1, ps1_r32(kKind13Routines + 4 * 48));
  set_w(work, kTrackCursor0, 0);  // both cursors and hold counts
  start_clip(r, 17);
  set_b(r, kRecState, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_begin_actor_anim_11_tracks, 0x80117B58)

i32 MainGate_step_kind_13_scene_01_anim_11(Ps1Address r, Ps1Address work) {
  // Clip numbers in the routine names are hexadecimal: anim 11 is clip 17. The clip is started,
  // advanced once and then held in state 2; this routine never leaves that state itself, so state
  // 3 has to be set elsewhere.
  switch (state(r)) {
    case 0:
      start_clip(r, 17);
      set_b(r, kRecState, 1);
      break;
    case 1:
      advance(r);
      set_b(r, kRecState, 2);
      break;
    case 3:
      b_track(work, 9);
      a_track(work, 5);
      set_b(r, kRecState, 4);
      advance(r);
      break;
    case 4:
      advance(r);
      break;
    default:  // state 2 holds the pose
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_01_anim_11, 0x80117BCC)

i32 MainGate_step_kind_13_scene_02_anims_12_13(Ps1Address r, Ps1Address work) {
  switch (state(r)) {
    case 0:
      b_track(work, 1);
      a_track(work, 1);
      start_clip(r, 18);
      set_b(r, kRecState, 1);
      break;
    case 1:
    case 3:
      advance(r);
      break;
    case 2:
      set_h(r, 0x56, 0);
      start_clip(r, 19);
      set_b(r, kRecState, 3);
      break;
    default:
      break;
  }
  // Runs in every state, because the cues follow the scene's frame count and not the clip's
  // progress.
  track_cues(work, {{50, -1, 4}, {120, -1, 1}});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_02_anims_12_13, 0x80117C8C)

i32 MainGate_step_kind_13_scene_04_anims_14_00(Ps1Address r, Ps1Address work) {
  switch (state(r)) {
    case 0:
      start_clip(r, 20);
      set_b(r, kRecState, 1);
      break;
    case 1:
    case 3:
      advance(r);
      break;
    case 2:
      start_clip(r, 0);
      set_b(r, kRecState, 3);
      break;
    default:
      break;
  }
  track_cues(work, {{0, 2, 5}, {150, -1, 2}});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_04_anims_14_00, 0x80117D98)

i32 MainGate_step_kind_13_scene_05_track_cues(Ps1Address r, Ps1Address work) {
  advance(r);
  track_cues(work, {{0, 1, 4}, {130, -1, 4}, {120, -1, 1}, {190, -1, 1}});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_05_track_cues, 0x80117E8C)

i32 MainGate_step_kind_13_scene_0E_track_cues(Ps1Address r, Ps1Address work) {
  advance(r);
  // In time order the second track alternates: entry 1 at 0, 4 at 40, 1 at 110, 4 at 120, 1 at
  // 230, 4 at 260 and 1 at 380.
  track_cues(work, {{0, 1, 1}, {110, -1, 1}, {230, -1, 1}, {380, -1, 1}, {40, -1, 4}, {120, -1, 4}, {260, -1, 4}});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_0E_track_cues, 0x80117F2C)

i32 MainGate_step_kind_13_scene_10_anim_15(Ps1Address r, Ps1Address work) {
  if (state(r) == 0) {
    start_clip(r, 21);
    set_b(r, kRecState, 1);
  } else if (state(r) == 1) {
    advance(r);
  }
  track_cues(work, {{0, 3, 3}, {40, -1, 3}, {145, -1, 3}, {20, -1, 6}, {60, -1, 6}});
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_scene_10_anim_15, 0x8011803C)

i32 MainGate_step_kind_13_variant_1_scene_cues(Ps1Address r) {
  auto& sw = ps1_rec<SceneWork>(kSceneWorkAddr);
  if (ps1_r8(kSceneWorkAddr + 4) == 1) {
    track_cues(r + kTrack, {{70, -1, 8}, {115, -1, 8}, {100, -1, 7}, {175, -1, 7}});
    // Testing for equality makes this a single step on frame 230; a test for 230 or more would add
    // 1 on every later frame.
    if (sw.frames_in_record == 230) ps1_w8(kSceneWorkAddr + 6, c_u8(ps1_r8(kSceneWorkAddr + 6) + 1));
  }
  advance(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_13_variant_1_scene_cues, 0x801182DC)

}  // namespace st1a
