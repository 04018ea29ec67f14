// Stage overlay 0x07, the cast of its scenes: scene actors that play a clip
// and walk short paths, animated actors run by state tables, the actors whose
// texture rows follow vertex tracks started from scene cues, the actor whose
// byte scripts change with the cue, the clip starters of their state tables
// and the transform props.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st07/st07.h"

namespace st07 {

// Tracks 1 and 2 (rows 0x10000F and 0x120011) and tracks 3 and 4 (rows
// 0x110010 and 0x130012), each pair with its cursors, counters and trigger
// cursors in one block.
inline constexpr stg::VertexSlot kTracks12{0x80108C10, 0x80106720, 0x801067F4, stg::kAtlas51x55, kCellPair0F,
                                           kCellPair11};
// This slot leaves out the cell pairs that tracks 1 and 2 supply, so those members keep their
// defaults. Its first address is 0x18 past that of kTracks12, and the init routines write trigger
// cursors at block + 0x10 and + 0x14, so the two blocks sit back to back without overlapping.
inline constexpr stg::VertexSlot kTracks34{0x80108C28, 0x80106A38, 0x80106AC8, stg::kAtlas42x64};

namespace {

constexpr Ps1Address kBehaviours = 0x8010663C;  // scene actor behaviour by spawn byte +0x0C
// The tables down to kTransformStates are indexed by the state byte. The mode tables, written
// inline in the dispatchers below, are indexed by the mode byte, one level above.
constexpr stg::Table kOptionalStates{0x801066A0, 1};
// The matching mode table starts at 0x801066D8, four bytes on, which leaves room for a single
// 32-bit entry here. kAnimatedStatesB is in the same position, with its mode table at 0x801066E8.
constexpr stg::Table kAnimatedStates{0x801066D4, 1};
constexpr stg::Table kAnimatedStatesB{0x801066E4, 1};
constexpr stg::Table kScheduledStates{0x801068E8, 1};
constexpr stg::Table kScheduledStatesAlt{0x80106BCC, 1};
constexpr stg::Table kTransformStates{0x80106C08, 1};
// The base is only an origin for indexing: word 2 already falls on kScheduledStates at 0x801068E8.
// The scripted actor uses words 25 to 30, at 0x80106944 to 0x80106958.
constexpr Ps1Address kByteScripts = 0x801068E0;  // word n: byte script n
// The trigger lists of the vertex tracks: sub-area 6's, then the others'.
constexpr Ps1Address kTriggers1Six = 0x8010687C, kTriggers2Six = 0x801068AC;
constexpr Ps1Address kTriggers1 = 0x8010682C, kTriggers2 = 0x80106844;
constexpr Ps1Address kTriggers34Six = 0x80106B7C, kTriggers3 = 0x80106B0C, kTriggers4 = 0x80106B20;
constexpr u8 kSubAreaSix = 6;
// The byte at +0x0C depends on the actor kind. It is a hold flag for the clip here, the behaviour
// index for scene actors, and the low byte of an angle for the transform props.
constexpr u32 kHold = 0x0C;
// The script block lives inside the actor record. reset_scripts writes up to block + 0x0D, so the
// record must reach at least 0x4EE bytes.
constexpr u32 kScriptBlock = 0x4E0;

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
void drawn(Ps1Address r) { head(r).flags = c_u8(head(r).flags | 2); }
bool held(Ps1Address r) { return ps1_r8(r + kHold) != 0; }
u32 row_frames() { return ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record; }

// Scale 0x200 on each axis and the normal tint, as one 64-bit store.
void standard_setup(Ps1Address r) { ps1_store<u64>(r + 0x158, 0x4210020002000200ull); }
// Height is stored twice, as a whole halfword at +0x16 and as a 16.16 word at +0x20, and both must
// be set together. With y 100 and a returned offset of -20, the halfword becomes 80 and the word
// 0x00500000, its fraction cleared.
void ground_setup(Ps1Address r) {
  const i16 y = c_s16(ps1_load<i16>(r + 0x16) + func_80048E6C(r));
  ps1_store<i16>(r + 0x16, y);
  ps1_store<i32>(r + 0x20, c_sll(y, 16));
}
void round_position(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }
void shadow(Ps1Address r, i32 size) { func_8002C8CC(r, size, 512, 0); }
void bind(Ps1Address r) { func_8002F9C4(r, 0); }

// A behaviour's clip: started on its first call (state byte 0 to 1), then
// advanced; returns whether the clip had started before this call.
bool clip_step(Ps1Address r) {
  // Spawn byte +0x0D chooses the clip. The starting call does not advance it, so the first frame
  // of the clip is kept for that call. The state byte must be 0 on entry for the clip to start at
  // all, which Stg_init_scene_actor ensures.
  if (head(r).state == 0) {
    func_800322A8(r, ps1_r8(r + 0x0D), 0);
    head(r).state = 1;
    return false;
  }
  func_80032488(r);
  return true;
}

// Adds to both copies of one coordinate: the halfword at +0x14 + 2 * axis and the 16.16 word at
// +0x1C + 4 * axis. Neither amount is derived from the other, so callers pass a matching pair:
// -234881 is about -3.58 units and goes with -3, and 103809 is about 1.58 and goes with 1.
void move_fixed(Ps1Address r, u32 axis, i32 units, i32 fixed) {
  ps1_store<i16>(r + 0x14 + 2 * axis, c_s16(ps1_load<i16>(r + 0x14 + 2 * axis) + units));
  ps1_store<i32>(r + 0x1C + 4 * axis, c_add(ps1_load<i32>(r + 0x1C + 4 * axis), fixed));
}
constexpr u32 kX = 0, kZ = 2;

// The animated actors' frame: state routine, rounding, the clip advanced
// (unless held, where the family tests the hold byte).
void animated_frame(Ps1Address r, const stg::Table& states, bool hold_test) {
  // The state byte is read before the routine runs, so a state change made inside it selects a new
  // routine on the next frame. A clip started by the routine is already advanced once below,
  // unless the hold applies.
  stg::call(states, head(r).state, r, "stage 7 actor state table");
  round_position(r);
  if (!hold_test || !held(r)) func_80032488(r);
}

// Raises the mode but leaves the state and step bytes alone. Each caller goes straight on to its
// step routine, so the state table already runs on the frame of the init.
void animated_init(Ps1Address r) {
  bind(r);
  func_800322A8(r, 0, 0);
  mode_up(r);
  standard_setup(r);
}

bool sub_area_six() { return static_cast<u8>(game_block().sub_area) == kSubAreaSix; }

// The vertex-track actors' frame: state routine, rounding, the clip advanced
// unless held, then their tracks' triggers and steps.
void scheduled_frame(Ps1Address r, const stg::Table& states, const stg::VertexSlot& v) {
  // A hold stops only the clip. The state routine, the rounding and the vertex tracks keep
  // running, so the textures go on changing on a held actor.
  stg::call(states, head(r).state, r, "stage 7 track actor state table");
  round_position(r);
  if (!held(r)) func_80032488(r);
  stg::Stg_trigger_vertex_scripts(r, v);
}

// A byte-script reset: scripts a and b of the overlay's table, cursors and
// values 0 and the previous values 0xFF, so the next step applies both.
void reset_scripts(Ps1Address cursor, u32 a, u32 b) {
  // The block holds two script pointers, then three bytes for each script: 0x08 to 0x0A for script
  // a and 0x0B to 0x0D for script b. The 0xFF goes in the middle byte of each group.
  ps1_w32(cursor + 0x00, ps1_r32(kByteScripts + 4 * a));
  ps1_w32(cursor + 0x04, ps1_r32(kByteScripts + 4 * b));
  for (const u32 half : {0x08u, 0x0Bu}) {
    ps1_w8(cursor + half, 0);
    ps1_w8(cursor + half + 1, 0xFF);
    ps1_w8(cursor + half + 2, 0);
  }
}

// The step byte is the latch that lets a state routine be called every frame and start its clip
// once. Whoever changes the state must clear step, or the new state's clip will not start. A
// negative byte_100 leaves +0x100 untouched.
i32 clip_start_with(Ps1Address r, i32 clip, i32 byte_110, i32 byte_100) {
  if (head(r).step != 0) return 0;
  func_800322A8(r, clip, 0);
  head(r).step = 1;
  ps1_w8(r + 0x110, c_u8(byte_110));
  if (byte_100 >= 0) ps1_w8(r + 0x100, c_u8(byte_100));
  return 0;
}

}  // namespace

// ---- Scene actors ----

i32 Stg_init_scene_actor(Ps1Address r) {
  drawn(r);
  ps1_store<i16>(r + 0x54, 0);
  ps1_store<i16>(r + 0x58, 0);
  bind(r);
  ps1_w32(r + 0x78, 0);
  // Spawn byte +0x0E equal to 1 gives double the usual scale, and Stg_step_scaled_actor_radius
  // later reads that scale back to size the shadow. Byte +0x0F separately chooses the tint
  // halfword, the top 16 bits of what standard_setup stores in one go.
  const u16 scale = ps1_r8(r + 0x0E) == 1 ? 0x400 : 0x200;
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, scale);
  ps1_w16(r + 0x15E, ps1_r8(r + 0x0F) == 1 ? 0x318C : 0x4210);
  head(r).state = 0;
  ground_setup(r);
  return 0;
}

i32 Stg_dispatch_scene_actor(Ps1Address r) {
  if (head(r).mode == 0) {
    Stg_init_scene_actor(r);
    head(r).mode = 1;
  }
  // The pose is saved after the init and before the behaviour moves the actor. On the first call
  // the saved pose is therefore the grounded spawn position, and on later calls it is the position
  // before this frame's motion.
  stg::save_previous_pose(r);
  // The behaviour index is the signed spawn byte, unbounded as the console read it.
  const u32 index = static_cast<u32>(static_cast<i32>(c_s8(ps1_r8(r + 0x0C))));
  // Sign extension matters for bytes from 0x80 up: 0xFF becomes index 0xFFFFFFFF, not 255.
  return stg::call({kBehaviours, 0}, index, r, "stage 7 scene actor behaviour");
}

i32 Stg_step_selected_animation(Ps1Address r) {
  clip_step(r);
  return 0;
}

i32 Stg_step_scaled_actor_radius(Ps1Address r) {
  clip_step(r);
  shadow(r, ps1_r16(r + 0x158) == 0x400 ? 80 : 40);
  return 0;
}

i32 Stg_step_actor_motion_40(Ps1Address r) {
  clip_step(r);
  // The number in the routine's name is hexadecimal: 0x40 is the 64 passed here, and 0x80 is the
  // 128 of the next routine. The motion also applies on the call that starts the clip.
  func_8002FEA4(r, 64, 0, 0);
  shadow(r, 40);
  return 0;
}

i32 Stg_step_actor_motion_80(Ps1Address r) {
  clip_step(r);
  func_8002FEA4(r, 128, 0, 0);
  shadow(r, 40);
  return 0;
}

i32 Stg_step_delayed_actor_motion(Ps1Address r) {
  clip_step(r);
  // The delay counts frames of the current scene record, not frames since the actor appeared, so
  // an actor spawned late in the record moves sooner. Motion starts at frame 76.
  if (row_frames() > 75) func_8002FEA4(r, 256, 0, 0);
  shadow(r, 80);
  return 0;
}

i32 Stg_step_scene_actor_path(Ps1Address r) {
  clip_step(r);
  const u32 f = row_frames();
  // The path has two legs timed by the scene record: along -z below frame 20, then diagonally
  // towards +x and -z below frame 40. From frame 40 the actor stays put and only its clip and
  // shadow go on. Positions are accumulated, so the end point depends on one call per frame.
  if (f < 20) {
    move_fixed(r, kZ, -3, -234881);
  } else if (f < 40) {
    move_fixed(r, kX, 1, 103809);
    move_fixed(r, kZ, -1, -103809);
  }
  shadow(r, 40);
  return 0;
}

i32 Stg_step_large_actor_path(Ps1Address r) {
  clip_step(r);
  const u32 f = row_frames();
  // The legs are the reverse of the path above: diagonal first, towards -x and -z, then straight
  // along -z at the slower rate.
  if (f < 20) {
    move_fixed(r, kX, -3, -234881);
    move_fixed(r, kZ, -3, -234881);
  } else if (f < 40) {
    move_fixed(r, kZ, -1, -103809);
  }
  shadow(r, 80);
  return 0;
}

i32 Stg_step_scene_actor_animation(Ps1Address r) {
  const u32 f = row_frames();
  // The first call only starts the spawn clip, even if the record is already in the moving range.
  if (head(r).state == 0) {
    clip_step(r);
  } else {
    // Motion covers frames 81 to 138 and carries on through the clip change at 125. That change
    // tests for equality and replaces the advance for the frame, so clip 19 starts unadvanced. If
    // the counter never shows 125 here, the spawn clip simply continues.
    if (f > 80 && f <= 138) func_8002FEA4(r, 128, 0, 0);
    if (f == 125)
      func_800322A8(r, 19, 0);
    else
      func_80032488(r);
  }
  shadow(r, 40);
  return 0;
}

// ---- Animated actors ----

i32 Stg_step_optional_actor_animation(Ps1Address r) {
  // Of the three families that share animated_frame, this is the one that respects the hold byte.
  animated_frame(r, kOptionalStates, true);
  return 0;
}

i32 Stg_init_animated_actor(Ps1Address r) {
  animated_init(r);
  return Stg_step_optional_actor_animation(r);
}

// Two routines of this name on the disc; this overlay's copy runs the first
// animated actor's state table without a hold test.
i32 Stg_step_actor_animation(Ps1Address r) {
  animated_frame(r, kAnimatedStates, false);
  return 0;
}

i32 Stg_step_actor_animation_b(Ps1Address r) {
  animated_frame(r, kAnimatedStatesB, false);
  return 0;
}

// The letters are offset between init and step: init b continues into Stg_step_actor_animation,
// and init c into Stg_step_actor_animation_b.
i32 Stg_init_animated_actor_b(Ps1Address r) {
  animated_init(r);
  return Stg_step_actor_animation(r);
}

i32 Stg_init_animated_actor_c(Ps1Address r) {
  animated_init(r);
  return Stg_step_actor_animation_b(r);
}

// The mode byte chooses the routine here, and the state byte is used only inside the step routine.
// As the init raises mode by one, the next frame's dispatch moves on to the following table entry.
i32 St07_dispatch_optional_animated_actor(Ps1Address r) {
  return stg::call({0x801066C4, 1}, head(r).mode, r, "stage 7 animated actor mode table");
}
i32 St07_dispatch_animated_actor(Ps1Address r) {
  return stg::call({0x801066D8, 1}, head(r).mode, r, "stage 7 animated actor mode table");
}
i32 St07_dispatch_animated_actor_b(Ps1Address r) {
  return stg::call({0x801066E8, 1}, head(r).mode, r, "stage 7 animated actor mode table");
}

i32 Stg_step_actor_motion_snapshot(Ps1Address r) {
  // No state table is involved: the mode byte alone separates setup from playback. The setup call
  // saves no previous pose, and later calls save it before the clip advances.
  if (head(r).mode == 0) {
    drawn(r);
    bind(r);
    standard_setup(r);
    func_800322A8(r, 0, 0);
    head(r).mode = 1;
  } else {
    stg::save_previous_pose(r);
    func_80032488(r);
  }
  return 0;
}

namespace {
// Adds ground placement and a shadow to the snapshot routine's scheme. The height offset is
// applied in the setup branch alone, since ground_setup adds to the current y and would move the
// actor again on each repeat. The shadow is issued on both branches.
void grounded_clip_actor(Ps1Address r, i32 clip) {
  if (head(r).mode == 0) {
    drawn(r);
    bind(r);
    ps1_w32(r + 0x78, 0);
    standard_setup(r);
    ground_setup(r);
    func_800322A8(r, clip, 0);
    head(r).mode = 1;
  } else {
    stg::save_previous_pose(r);
    func_80032488(r);
  }
  shadow(r, 48);
}
}  // namespace

i32 St07_step_actor_anim_0(Ps1Address r) {
  grounded_clip_actor(r, 0);
  return 0;
}
i32 St07_step_actor_anim_13(Ps1Address r) {
  // The 13 in the routine's name is hexadecimal, hence clip 19.
  grounded_clip_actor(r, 19);
  return 0;
}

// ---- Vertex-track actors ----

i32 Stg_step_scheduled_actor(Ps1Address r) {
  scheduled_frame(r, kScheduledStates, kTracks12);
  return 0;
}
i32 Stg_step_scheduled_actor_alt(Ps1Address r) {
  scheduled_frame(r, kScheduledStatesAlt, kTracks34);
  return 0;
}

i32 St07_init_scheduled_actor(Ps1Address r) {
  bind(r);
  func_800322A8(r, 0, 0);
  standard_setup(r);
  const bool six = sub_area_six();
  // The trigger cursors live in the overlay's fixed block, not in the actor record, so
  // initialising another actor of this kind rewinds the triggers for both. They must be set before
  // the final call, which already runs the triggers on this frame.
  ps1_w32(kTracks12.block + 0x10, six ? kTriggers1Six : kTriggers1);
  ps1_w32(kTracks12.block + 0x14, six ? kTriggers2Six : kTriggers2);
  mode_up(r);
  return Stg_step_scheduled_actor(r);
}

i32 St07_init_scheduled_actor_alt(Ps1Address r) {
  bind(r);
  func_800322A8(r, 0, 0);
  standard_setup(r);
  const bool six = sub_area_six();
  // In sub-area 6 tracks 3 and 4 start on the same list, each with its own cursor. Elsewhere each
  // track has its own list.
  ps1_w32(kTracks34.block + 0x10, six ? kTriggers34Six : kTriggers3);
  ps1_w32(kTracks34.block + 0x14, six ? kTriggers34Six : kTriggers4);
  mode_up(r);
  return Stg_step_scheduled_actor_alt(r);
}

i32 St07_dispatch_scheduled_actor(Ps1Address r) {
  return stg::call({0x80106908, 1}, head(r).mode, r, "stage 7 track actor mode table");
}
i32 St07_dispatch_scheduled_actor_alt(Ps1Address r) {
  return stg::call({0x80106BFC, 1}, head(r).mode, r, "stage 7 track actor mode table");
}

// ---- The scripted actor ----

i32 Stg_reset_byte_scripts(Ps1Address, Ps1Address cursor, i32 index) {
  // Scripts go in pairs three words apart: index 0 gives 25 and 28, index 1 gives 26 and 29, index
  // 2 gives 27 and 30. Stg_step_scripted_actor uses these same three pairs.
  reset_scripts(cursor, c_add(25, index), c_add(28, index));
  return 0;
}

i32 Stg_step_scripted_actor(Ps1Address r) {
  const Ps1Address block = r + kScriptBlock;
  if (head(r).mode == 0) {
    drawn(r);
    bind(r);
    ps1_w32(r + 0x78, 0);
    standard_setup(r);
    ground_setup(r);
    func_800322A8(r, 0, 0);
    reset_scripts(block, 25, 28);
    head(r).mode = 1;
  } else {
    stg::save_previous_pose(r);
    const SceneWork& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    // During cue 4 the script pair changes at exact frames. In sub-cue 1 it is 27 and 30 at frame
    // 10, then back to 25 and 28 at frame 90; in sub-cue 2 it is 27 and 30 at frame 1, then 26 and
    // 29 at frame 50. At most one condition holds per call, and between them the current pair
    // keeps running. The scripts are stepped after this block, so a new pair takes effect on the
    // same frame.
    if (w.cue == 4) {
      const u32 f = w.frames_in_record;
      if (w.sub_cue == 1 && f == 10) reset_scripts(block, 27, 30);
      if (w.sub_cue == 1 && f == 90) reset_scripts(block, 25, 28);
      if (w.sub_cue == 2 && f == 1) reset_scripts(block, 27, 30);
      if (w.sub_cue == 2 && f == 50) reset_scripts(block, 26, 29);
    }
    func_80032488(r);
  }
  Stg_step_byte_scripts(r, block);
  return 0;
}

// ---- Clip starters of the state tables ----

i32 Stg_start_anim_2(Ps1Address r) { return clip_start_with(r, 2, 9, 12); }
// The -1 keeps whatever +0x100 holds, where the clip 2 starter writes 12 there. Both set +0x110 to
// 9.
i32 Stg_start_anim_3(Ps1Address r) { return clip_start_with(r, 3, 9, -1); }
// Starters with equal bodies stay separate because each name is registered at its own overlay
// address at the end of the file.
i32 Stg_start_animation_0_c(Ps1Address r) { return stg::Stg_start_animation(r, 0); }
i32 Stg_start_animation_0_d(Ps1Address r) { return stg::Stg_start_animation(r, 0); }
i32 Stg_start_animation_0_e(Ps1Address r) { return stg::Stg_start_animation(r, 0); }
i32 Stg_start_animation_1_c(Ps1Address r) { return stg::Stg_start_animation(r, 1); }
i32 Stg_start_animation_1_d(Ps1Address r) { return stg::Stg_start_animation(r, 1); }
i32 Stg_start_animation_1_e(Ps1Address r) { return stg::Stg_start_animation(r, 1); }
i32 Stg_start_animation_2_scheduled(Ps1Address r) { return stg::Stg_start_animation(r, 2); }
i32 Stg_start_animation_2_scheduled_alt_slot2(Ps1Address r) { return stg::Stg_start_animation(r, 2); }
i32 Stg_start_animation_2_scheduled_alt_slot7(Ps1Address r) { return stg::Stg_start_animation(r, 2); }
i32 Stg_start_animation_3_scheduled(Ps1Address r) { return stg::Stg_start_animation(r, 3); }
i32 Stg_start_animation_3_scheduled_alt_slot3(Ps1Address r) { return stg::Stg_start_animation(r, 3); }
i32 Stg_start_animation_3_scheduled_alt_slot8(Ps1Address r) { return stg::Stg_start_animation(r, 3); }
i32 Stg_start_animation_4_scheduled(Ps1Address r) { return stg::Stg_start_animation(r, 4); }
i32 Stg_start_animation_4_scheduled_alt_slot4(Ps1Address r) { return stg::Stg_start_animation(r, 4); }
i32 Stg_start_animation_4_scheduled_alt_slot9(Ps1Address r) { return stg::Stg_start_animation(r, 4); }
i32 Stg_start_animation_5_scheduled(Ps1Address r) { return stg::Stg_start_animation(r, 5); }
i32 Stg_start_animation_5_scheduled_alt_slot5(Ps1Address r) { return stg::Stg_start_animation(r, 5); }
i32 Stg_start_animation_5_scheduled_alt_slot10(Ps1Address r) { return stg::Stg_start_animation(r, 5); }
i32 Stg_start_animation_6_scheduled(Ps1Address r) { return stg::Stg_start_animation(r, 6); }
i32 Stg_start_animation_6_scheduled_alt(Ps1Address r) { return stg::Stg_start_animation(r, 6); }

// ---- Releases ----

i32 St07_defer_record_3C0_free_2A90(Ps1Address r) {
  // The optional animated actor is released through a different call from the class 40 records
  // below, so the two kinds of release are not interchangeable.
  func_80031824(r);
  return 0;
}
// The suffix of each release routine is the low four digits of its overlay address, which keeps
// the identical bodies apart.
i32 St07_defer_class40_free_2D28(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
i32 St07_defer_class40_free_30DC(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
i32 St07_defer_class40_free_37F0(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
i32 St07_defer_class40_free_4394(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}

// ---- Transform props ----

i32 St07_step_static_transform(Ps1Address) { return 0; }

i32 St07_step_spinning_transform(Ps1Address r) {
  // Each angle is wrapped to 16 bits before packing, so an overflow in the low one never carries
  // into the high one: 0xFFF8 + 24 gives 0x0010. With 4096 units to a turn, the first angle turns
  // fully in about 171 calls and the second in about 205.
  const u32 a = c_u16(ps1_r16(r + 0x0C) + 24), b = c_u16(ps1_r16(r + 0x0E) + 20);
  ps1_w32(r + 0x0C, b << 16 | a);
  return 0;
}

i32 Stg_step_swaying_transform(Ps1Address r) {
  auto& h = head(r);
  // The step byte runs a four-part cycle: swing up, pause, swing down, pause. The angle at +0x44
  // goes between -192 and 192 in steps of 64, about 17 degrees each way, so a full cycle takes 6 +
  // 5 + 6 + 5 = 22 calls.
  const Ps1Address counter = r + kRecSubStep, angle = r + 0x44;
  auto swing = [&](i32 by) { ps1_store<i16>(angle, c_s16(ps1_load<i16>(angle) + by)); };
  switch (h.step) {
    case 0:
      // Sets the halfword at +0x0C to 0 and the one at +0x0E to 0x0C00, three quarters of a turn.
      // The swing then starts at 64, two calls short of its upper limit.
      ps1_w32(r + 0x0C, 0x0C000000);
      ps1_store<i16>(angle, 64);
      h.step = 1;
      break;
    case 1:
      swing(64);
      if (ps1_load<i16>(angle) > 191) {
        h.step = 2;
        ps1_w8(counter, 5);
      }
      break;
    case 2:
    case 4: {
      // Both pauses share this case. The counter is decremented before the test, so a 5 set at the
      // end of a swing lasts five calls; the step then goes from 2 to 3 or from 4 to 1.
      const u8 left = c_u8(ps1_r8(counter) - 1);
      ps1_w8(counter, left);
      if (left == 0) h.step = h.step == 2 ? 3 : 1;
      break;
    }
    case 3:
      swing(-64);
      if (ps1_load<i16>(angle) < -191) {
        h.step = 4;
        ps1_w8(counter, 5);
      }
      break;
    default: break;
  }
  // QUIRK: x and y move as one 32-bit add, so an x that crosses from -1 to 0
  // carries into y, as on the console.
  ps1_w32(r + 0x38, ps1_r32(r + 0x38) + 0x00010005u);
  // The low halfword gains 5 per call, so from 0 it passes 384 on the 77th call. State 0 then
  // takes over on the next call, while step keeps its value.
  if (ps1_load<i16>(r + 0x38) > 384) h.state = 0;
  return 0;
}

i32 Stg_step_scaled_transform(Ps1Address r) {
  auto& h = head(r);
  // The setup call skips the state table, yet still builds the matrix below, so the prop has a
  // valid transform on its first frame.
  if (h.mode == 0) {
    h.flags = c_u8(h.flags | 6);
    ps1_w8(kLocalEffectModel, 0);
    func_8002F9C4(r, kLocalEffectModel);
    h.mode = 1;
    ps1_w32(r + 0x0C, 0x0C000000);
    ps1_w32(r + 0x10, 0);
    ps1_w32(r + 0x40, 0x00808080);
    ps1_w32(r + 0x44, 0);
  } else {
    stg::call(kTransformStates, h.state, r, "stage 7 transform state table");
  }
  // The matrix is rebuilt from identity on every call, so rounding errors do not build up; the
  // angles at +0x0C, +0x0E and +0x44 are the lasting rotation state.
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  m = GteMatrix{};
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 4096;
  // With 4096 as 1.0, 512 scales to one eighth and 256 to one sixteenth. The state is read after
  // the table call, so a change made there shows in this frame's size.
  const i32 s = head(r).state == 2 ? 256 : 512;
  const GteVectorLong scale{s, s, s};
  ScaleMatrix(&m, &scale);
  const GteVectorShort angles{ps1_load<i16>(r + 0x0C), ps1_load<i16>(r + 0x0E), ps1_load<i16>(r + 0x44), 0};
  GteMatrix turn{};
  RotMatrix(&angles, &turn);
  // The product goes back into the record's matrix. The scale is the same on all axes, so the
  // rotation adds no skew.
  MulMatrix(&m, &turn);
  return 0;
}

}  // namespace st07

// Rows follow ascending overlay addresses. The vertex-track rows bind shared stg routines
// directly, with the track slot as the bound argument, so they need no wrapper function in this
// namespace.
PC_R4_OVL(st07, Stg_dispatch_scene_actor, 0x8010205C)
PC_R4_OVL(st07, Stg_init_scene_actor, 0x8010212C)
PC_R4_OVL(st07, Stg_step_selected_animation, 0x801021DC)
PC_R4_OVL(st07, Stg_step_scaled_actor_radius, 0x80102238)
PC_R4_OVL(st07, Stg_step_scene_actor_path, 0x801022B8)
PC_R4_OVL(st07, Stg_step_actor_motion_80, 0x8010239C)
PC_R4_OVL(st07, Stg_step_large_actor_path, 0x8010241C)
PC_R4_OVL(st07, Stg_step_delayed_actor_motion, 0x80102500)
PC_R4_OVL(st07, Stg_step_scene_actor_animation, 0x80102590)
PC_R4_OVL(st07, Stg_step_actor_motion_40, 0x80102678)
PC_R4_OVL(st07, Stg_init_animated_actor, 0x801026F8)
PC_R4_OVL(st07, Stg_start_anim_2, 0x801027F8)
PC_R4_OVL(st07, Stg_start_anim_3, 0x80102854)
PC_R4_OVL(st07, Stg_step_optional_actor_animation, 0x80102A24)
PC_R4_OVL(st07, St07_defer_record_3C0_free_2A90, 0x80102A90)
PC_R4_OVL(st07, St07_dispatch_optional_animated_actor, 0x80102AB0)
PC_R4_OVL(st07, Stg_step_actor_motion_snapshot, 0x80102B28)
PC_R4_OVL(st07, Stg_init_animated_actor_b, 0x80102C18)
PC_R4_OVL(st07, Stg_step_actor_animation, 0x80102CCC)
PC_R4_OVL(st07, St07_defer_class40_free_2D28, 0x80102D28)
PC_R4_OVL(st07, St07_dispatch_animated_actor, 0x80102D48)
PC_R4_OVL(st07, St07_step_actor_anim_13, 0x80102D84)
PC_R4_OVL(st07, St07_step_actor_anim_0, 0x80102EA8)
PC_R4_OVL(st07, Stg_init_animated_actor_c, 0x80102FCC)
PC_R4_OVL(st07, Stg_start_animation_0_c, 0x80103034)
PC_R4_OVL(st07, Stg_step_actor_animation_b, 0x80103080)
PC_R4_OVL(st07, St07_defer_class40_free_30DC, 0x801030DC)
PC_R4_OVL(st07, St07_dispatch_animated_actor_b, 0x801030FC)
PC_R4_OVL_REC(st07, St07_step_vertex_scripts_0F_12, 0x801031F0, stg::Stg_step_vertex_scripts, st07::kTracks12)
PC_R4_OVL_REC(st07, St07_trigger_vertex_scripts_0F_12, 0x80103318, stg::Stg_trigger_vertex_scripts, st07::kTracks12)
PC_R4_OVL(st07, St07_init_scheduled_actor, 0x80103460)
PC_R4_OVL(st07, Stg_start_animation_0_d, 0x8010351C)
PC_R4_OVL(st07, Stg_start_animation_1_c, 0x801035B4)
PC_R4_OVL(st07, Stg_start_animation_2_scheduled, 0x80103600)
PC_R4_OVL(st07, Stg_start_animation_3_scheduled, 0x8010364C)
PC_R4_OVL(st07, Stg_start_animation_4_scheduled, 0x80103698)
PC_R4_OVL(st07, Stg_start_animation_5_scheduled, 0x801036E4)
PC_R4_OVL(st07, Stg_start_animation_6_scheduled, 0x80103730)
PC_R4_OVL(st07, Stg_step_scheduled_actor, 0x8010377C)
PC_R4_OVL(st07, St07_defer_class40_free_37F0, 0x801037F0)
PC_R4_OVL(st07, St07_dispatch_scheduled_actor, 0x80103810)
PC_R4_OVL(st07, Stg_step_scripted_actor, 0x8010384C)
PC_R4_OVL(st07, Stg_reset_byte_scripts, 0x80103A24)
PC_R4_OVL_REC(st07, St07_step_vertex_scripts_10_13, 0x80103C6C, stg::Stg_step_vertex_scripts, st07::kTracks34)
PC_R4_OVL_REC(st07, St07_trigger_vertex_scripts_10_13, 0x80103D94, stg::Stg_trigger_vertex_scripts, st07::kTracks34)
PC_R4_OVL(st07, St07_init_scheduled_actor_alt, 0x80103EDC)
PC_R4_OVL(st07, Stg_start_animation_0_e, 0x80103F90)
PC_R4_OVL(st07, Stg_start_animation_1_d, 0x80103FDC)
PC_R4_OVL(st07, Stg_start_animation_2_scheduled_alt_slot2, 0x80104028)
PC_R4_OVL(st07, Stg_start_animation_3_scheduled_alt_slot3, 0x80104074)
PC_R4_OVL(st07, Stg_start_animation_4_scheduled_alt_slot4, 0x801040C0)
PC_R4_OVL(st07, Stg_start_animation_5_scheduled_alt_slot5, 0x8010410C)
PC_R4_OVL(st07, Stg_start_animation_1_e, 0x80104158)
PC_R4_OVL(st07, Stg_start_animation_2_scheduled_alt_slot7, 0x801041A4)
PC_R4_OVL(st07, Stg_start_animation_3_scheduled_alt_slot8, 0x801041F0)
PC_R4_OVL(st07, Stg_start_animation_4_scheduled_alt_slot9, 0x8010423C)
PC_R4_OVL(st07, Stg_start_animation_5_scheduled_alt_slot10, 0x80104288)
PC_R4_OVL(st07, Stg_start_animation_6_scheduled_alt, 0x801042D4)
PC_R4_OVL(st07, Stg_step_scheduled_actor_alt, 0x80104320)
PC_R4_OVL(st07, St07_defer_class40_free_4394, 0x80104394)
PC_R4_OVL(st07, St07_dispatch_scheduled_actor_alt, 0x801043B4)
PC_R4_OVL(st07, St07_step_static_transform, 0x801043F0)
PC_R4_OVL(st07, Stg_step_swaying_transform, 0x801043F8)
PC_R4_OVL(st07, St07_step_spinning_transform, 0x80104520)
PC_R4_OVL(st07, Stg_step_scaled_transform, 0x8010453C)
