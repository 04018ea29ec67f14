// Stage overlay 0x15, the epilogue's cast: actor set-ups and kind routines,
// clip chains, a short walk, two bobbing actors, a spinning actor that turns
// two of its joints, and the four vertex tracks that animate its models'
// texture rows from scene cue and frame triggers.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stage/objects/value_scripts.h"
#include "game/stages/st15/st15.h"

namespace st15 {

// Tracks 1 and 2 (rows 0x10000F and 0x120011), and tracks 3 and 4 (rows
// 0x110010 and 0x130012), which share one track table and one trigger list.
inline constexpr stg::VertexSlot kTracks12{0x801084F4, 0x80102BFC, 0x80102C20, stg::kAtlas51x55, kCellPair0F,
                                           kCellPair11};
inline constexpr stg::VertexSlot kTracks34{0x8010850C, 0x80102DD0, 0x80102DD0, stg::kAtlas42x64};
inline constexpr stg::TriggerCursors kTracks34Cursors{0x8010851C, 0x80108520, 0x80102E04, 0x80102E04};

namespace {

constexpr stg::Table kStateTable{0x80102E88, 1};  // by state + 11

ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
u8 frame_number(Ps1Address r) { return ps1_r8(ps1_r32(r + 0x98)); }
void start(Ps1Address r, i32 clip, u8 step) {
  func_800322A8(r, clip, 0);
  head(r).step = step;
}
void scales(Ps1Address r, i32 s, u16 colour) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, c_u16(s));
  ps1_w16(r + 0x15E, colour);
}

// Step 0 starts `first`; in step 1 frame number `at` starts `then` (step 2).
void chain(Ps1Address r, i32 first, u8 at, i32 then) {
  if (head(r).step == 0) start(r, first, 1);
  else if (head(r).step == 1 && frame_number(r) == at) start(r, then, 2);
}

// A bob of 10 units over 128 frames (the counter taken as a signed byte)
// whatever the step; in step 2 the actor also drifts 1.0 a frame down z.
void bobbing(Ps1Address r, i32 clip) {
  if (head(r).step == 0) start(r, clip, 1);
  else if (head(r).step == 2) ps1_store<i32>(r + 0x24, c_sub(ps1_load<i32>(r + 0x24), 0x10000));
  const u8 c = c_u8(ps1_r8(r + 0x0C) + 1);
  ps1_w8(r + 0x0C, c);
  ps1_store<i32>(r + 0x20, c_mul(160, rsin(c_mul(32, static_cast<i8>(c)))));
}

}  // namespace

i32 St15_init_actor_model_a(Ps1Address r) {
  stg::bind_and_scale(r);
  mode_up(r);
  return 0;
}
i32 St15_init_actor_model_b(Ps1Address r) { return St15_init_actor_model_a(r); }

i32 Stg_init_and_run_object_d(Ps1Address r) {
  if (head(r).mode == 0) St15_init_actor_model_a(r);
  return Stg_actor_run_step_and_animate_b(r);
}

i32 St15_step_epilogue_actor_mode_01_idle(Ps1Address) { return 0; }

i32 Stg_step_kind_0a_epilogue_actor(Ps1Address r) {
  if (head(r).mode == 0) {
    func_8002F9C4(r, 0);
    scales(r, 200, 0x4210);
    func_800322A8(r, 0, 0);
    mode_up(r);
  }
  stg::call(kStateTable, head(r).state + 11u, r, "epilogue actor state table");
  func_80030150(r + 0x1C, r + 0x14);
  func_80032488(r);
  return 0;
}

i32 St15_init_object_vertex_schedules_10_13(Ps1Address r) {
  stg::bind_and_scale(r);
  stg::set_trigger_cursors(kTracks34Cursors);
  func_800322A8(r, 0, 0);
  mode_up(r);
  return 0;
}

i32 St15_init_spinning_actor(Ps1Address r) {
  func_8002F9C4(r, 0);
  scales(r, 512, 0);
  func_800322A8(r, 0, 0);
  mode_up(r);
  for (u32 j = 0; j < 6; ++j) ps1_w16(r + 0x186 + 8 * j, j == 3 ? 0xC210 : 0x4210);
  ps1_w16(r + 0x0E, 0);
  return 0;
}

i32 St15_step_spinning_actor(Ps1Address r) {
  if (head(r).mode == 0) St15_init_spinning_actor(r);
  Stg_actor_run_step_and_animate_c(r);
  const i16 spin = c_s16(ps1_load<i16>(r + 0x0E) + 4);
  ps1_store<i16>(r + 0x0E, spin);
  GteMatrix turn{};
  for (u32 i = 0; i < 3; ++i) turn.m[i][i] = 4096;
  RotMatrixY(spin, &turn);
  for (const u32 joint : {3u, 5u}) MulMatrix(&ps1_rec<GteMatrix>(r + 0x1E8 + 32 * joint), &turn);
  return 0;
}

// ---- State routines ----

i32 Stg_start_animation_2_a(Ps1Address r) { return stg::Stg_start_animation(r, 2); }
i32 Stg_start_animation_2_b(Ps1Address r) { return stg::Stg_start_animation(r, 2); }

i32 St15_chain_actor_clips_08_09(Ps1Address r) {
  chain(r, 8, 4, 9);
  return 0;
}

i32 St15_chain_actor_clips_0A_0B(Ps1Address r) {
  chain(r, 10, 31, 11);
  return 0;
}

// 24 frames of a walk at 26 sixteenths a frame along the yaw.
i32 St15_step_clip_03_for_24_ticks(Ps1Address r) {
  if (head(r).step == 0) {
    ps1_w8(r + 0x0C, 0);
    start(r, 3, 1);
  } else if (head(r).step == 1) {
    func_8002FEA4(r, 26, 0, 0);
    const u8 c = ps1_r8(r + 0x0C);
    ps1_w8(r + 0x0C, c_u8(c + 1));
    if (c == 23) head(r).step = 2;
  }
  return 0;
}

i32 St15_step_clip_00_bobbing_actor(Ps1Address r) {
  bobbing(r, 0);
  return 0;
}

i32 St15_step_clip_01_bobbing_actor(Ps1Address r) {
  bobbing(r, 1);
  return 0;
}

}  // namespace st15

PC_R4_OVL_REC(st15, St15_step_vertex_scripts_0F_12, 0x80100D80, stg::Stg_step_vertex_scripts, st15::kTracks12)
PC_R4_OVL_REC(st15, St15_trigger_vertex_scripts_0F_12, 0x80100EA8, stg::Stg_trigger_vertex_scripts, st15::kTracks12)
PC_R4_OVL(st15, Stg_start_animation_2_a, 0x801010B0)
PC_R4_OVL_REC(st15, St15_step_vertex_scripts_10_13, 0x801012B4, stg::Stg_step_vertex_scripts, st15::kTracks34)
PC_R4_OVL_REC(st15, St15_trigger_vertex_scripts_10_13, 0x801013DC, stg::Stg_trigger_vertex_scripts, st15::kTracks34)
PC_R4_OVL(st15, St15_init_object_vertex_schedules_10_13, 0x80101524)
PC_R4_OVL(st15, Stg_start_animation_2_b, 0x801015EC)
PC_R4_OVL(st15, St15_step_clip_03_for_24_ticks, 0x80101638)
PC_R4_OVL(st15, St15_chain_actor_clips_08_09, 0x80101814)
PC_R4_OVL(st15, St15_chain_actor_clips_0A_0B, 0x80101898)
PC_R4_OVL(st15, St15_init_actor_model_a, 0x801019D0)
PC_R4_OVL(st15, St15_step_epilogue_actor_mode_01_idle, 0x80101B8C)
PC_R4_OVL(st15, Stg_step_kind_0a_epilogue_actor, 0x80101B94)
PC_R4_OVL(st15, St15_init_actor_model_b, 0x80101C40)
PC_R4_OVL(st15, St15_step_clip_01_bobbing_actor, 0x80101C90)
PC_R4_OVL(st15, Stg_init_and_run_object_d, 0x80101DB4)
PC_R4_OVL(st15, St15_init_spinning_actor, 0x80101DF8)
PC_R4_OVL(st15, St15_step_clip_00_bobbing_actor, 0x80101E80)
PC_R4_OVL(st15, St15_step_spinning_actor, 0x80101FA4)
