// Stage overlay 0x1E, the ending's cast: miniature actors (scale 512) that play
// clips, chain them by frame number, move and turn, wait on the steps the cue
// handlers raise, and queue a fixed shadow; props placed from a position
// table; an effect that moves outward along an angle; actors with the slot-5
// and slot-6 vertex schedules.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1e/st1e.h"

namespace st1e {

// The slot-5 and slot-6 trigger cursors and the trigger lists they start at.
inline constexpr stg::TriggerCursors kSlot5Cursors{0x801098F8, 0x801098FC, 0x80104CFC, 0x80104D8C};
// This pair is seeded by Stg_init_vertex_schedules_b; the slot-5 pair has its own init routine and
// is also seeded by St1e_step_vertex_schedule_actor.
inline constexpr stg::TriggerCursors kSlot6Cursors{0x80109910, 0x80109914, 0x80105164, 0x801051E8};

namespace {

// One table serves two lookups: state 2 calls entry 2, and mode 2 calls entry 7. A state of 5 or
// more would therefore reach into the movement entries.
constexpr Ps1Address kActorRoutines = 0x80104A38;  // by state; movement by mode + 5
constexpr Ps1Address kPropPositions = 0x801052EC;
constexpr i32 kShadowSize = 50, kShadowSpread = 683;
constexpr u32 kPoseState = 4;

// Record bytes of this cast.
constexpr u32 kHold = 0x0D, kSelector = 0x0E, kBound = 0x0F, kFrameAddr = 0x98;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
void mode_up(Ps1Address r) { head(r).mode = c_u8(head(r).mode + 1); }
// The number of the clip's current frame (its frame's first byte).
u8 frame_number(Ps1Address r) { return ps1_r8(ps1_r32(r + kFrameAddr)); }

// Scale 512 on each axis and the normal tint, one 64-bit store.
void scale_values(Ps1Address r) {
  // 512 is an eighth of the GTE's 1.0, which is 4096. The three halves end at 0x15D, so the tint
  // at 0x15E completes the eight bytes.
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0x4210);
}
void round_position(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }
void shadow(Ps1Address r) { func_8002C8CC(r, kShadowSize, kShadowSpread, 0); }
// The position at 0x1C is 16.16 fixed point, one word an axis (0 x, 1 y, 2 z), so a d of 0x28000
// moves the actor 2.5 units.
void add_fx(Ps1Address r, u32 axis, i32 d) {
  ps1_store<i32>(r + 0x1C + 4 * axis, c_add(ps1_load<i32>(r + 0x1C + 4 * axis), d));
}
// The step is given by the caller, since chained routines need to land on different steps after
// starting a clip.
void start(Ps1Address r, i32 clip, i32 frame, u8 step) {
  func_800322A8(r, clip, frame);
  head(r).step = step;
}

// The clip actors' every frame: position, one clip frame, the shadow while drawn.
void animate_with_shadow(Ps1Address r) {
  // The whole-number position is refreshed first, so the shadow queued below is for this frame's
  // place and not the last one's.
  round_position(r);
  func_80032488(r);
  if (rb(r, 0) & 2) shadow(r);
}

// Runs once for a prop, since it raises the mode that its caller tests. A position row is three
// halves, 6 bytes: subtype 10 reads at offset 60.
void prop_setup(Ps1Address p) {
  ps1_w8(p, rb(p, 0) | 6u);
  func_8002F9C4(p, p + kRecSubtype);
  ps1_w32(p + 0x40, 0x808080);
  const Ps1Address row = c_add(kPropPositions, c_mul(6, rb(p, kRecSubtype)));
  for (u32 i = 0; i < 3; ++i) ps1_w16(p + 0x38 + 2 * i, ps1_r16(row + 2 * i));
  mode_up(p);
}

void identity(GteMatrix& m) {
  m = {};
  for (u32 i = 0; i < 3; ++i) m.m[i][i] = 4096;
}

}  // namespace

// ---- Kind routines ----

i32 Ending_step_kind_09_effect(Ps1Address r) {
  // Setup falls through to the animation, so the actor is already placed and stepped on its first
  // frame.
  if (head(r).mode == 0) {
    stg::bind_and_scale(r);
    func_800322A8(r, 1, 0);
    head(r).mode = 1;
  }
  animate_with_shadow(r);
  return 0;
}
// These kinds behave exactly alike; a separate function for each exists because each is bound at
// its own address.
i32 Ending_step_kind_13_effect(Ps1Address r) { return Ending_step_kind_09_effect(r); }
i32 Ending_step_kind_17_effect(Ps1Address r) { return Ending_step_kind_09_effect(r); }
i32 Ending_step_kind_26_effect(Ps1Address r) { return Ending_step_kind_09_effect(r); }
i32 Ending_step_kind_34_effect(Ps1Address r) { return Ending_step_kind_09_effect(r); }
i32 Ending_step_kind_38_effect(Ps1Address r) { return Ending_step_kind_09_effect(r); }

// A state write clears the step, so every state a cue gives restarts the clip.
i32 Ending_step_kind_2D_effect(Ps1Address r) {
  if (head(r).mode == 0) {
    func_8002F9C4(r, 0);
    head(r).mode = 1;
    scale_values(r);
  }
  // State 0 plays clip 0 and any other state clip 1. Step 1 marks the clip as started, so it is
  // not restarted each frame.
  if (head(r).step == 0) start(r, head(r).state == 0 ? 0 : 1, 0, 1);
  animate_with_shadow(r);
  return 0;
}
i32 Ending_step_kind_5C_effect(Ps1Address r) { return Ending_step_kind_2D_effect(r); }

// The trigger cursors live at fixed addresses, not in the record, so a second actor starting here
// would rewind the schedule for the first.
i32 St1e_step_vertex_schedule_actor(Ps1Address r) {
  if (head(r).mode == 0) {
    stg::bind_and_scale(r);
    stg::set_trigger_cursors(kSlot5Cursors);
    head(r).mode = 1;
  }
  Stg_step_scheduled_animation(r);
  shadow(r);
  return 0;
}

i32 Ending_init_forward_actor(Ps1Address r) {
  stg::bind_and_scale(r);
  func_800322A8(r, 0, 0);
  mode_up(r);
  return 0;
}

// The mode is raised before the first step, so the routines run this same frame already see the
// new value; a mode of 0 becomes 1 and selects movement entry 6.
i32 Ending_init_entry_mode_actor(Ps1Address r) {
  mode_up(r);
  scale_values(r);
  return Ending_refresh_model_and_step_actor(r);
}

i32 Ending_refresh_model_and_step_actor(Ps1Address r) {
  // The model is bound again only when the selector differs from the one bound last. A cue can
  // therefore swap the model by writing the selector byte alone; the change shows on the next
  // step.
  if (rb(r, kSelector) != rb(r, kBound)) func_8002F9C4(r, r + kSelector);
  wb(r, kBound, rb(r, kSelector));
  return stg::call({kActorRoutines, 0}, head(r).state, r, "ending actor routine table");
}

i32 St1e_defer_record_3C0_free_1EA4(Ps1Address r) {
  func_80031824(r);
  return 0;
}

// Held: the movement still runs, the shown position and the pose wait.
i32 Ending_step_actor_pose(Ps1Address r) {
  // Movement runs before the hold test, so a held actor still gathers distance in its fixed-point
  // position and shows it in one jump when released.
  stg::call({kActorRoutines, 0}, head(r).mode + 5u, r, "ending actor routine table");
  if (rb(r, kHold) != 0) return 0;
  round_position(r);
  // State 4 steps its clip through the pose routines, which must run in this order: the pose is
  // stepped, then its matrices are built.
  if (head(r).state != kPoseState) {
    func_80032488(r);
  } else {
    Actor_anim_step_pose(r);
    Actor_pose_build_yxz(r);
  }
  return 0;
}

// ---- Movement routines ----

i32 Ending_step_actor_movement_mode_00_idle(Ps1Address) { return 0; }

i32 Ending_move_actor_forward_slow(Ps1Address r) {
  func_8002FEA4(r, 128, 0, 0);
  return 0;
}

i32 Ending_turn_and_move_actor(Ps1Address r) {
  // -0x2C71C is about -2.78 units a frame on y, with 10 added to the yaw, so a full turn of 4096
  // takes about 410 frames.
  add_fx(r, 1, -0x2C71C);
  ps1_w16(r + 0x56, c_u16(ps1_load<i16>(r + 0x56) + 10));
  return Ending_move_actor_forward_slow(r);
}

i32 Ending_step_actor_z_rotation(Ps1Address r) {
  // 284 a step is a full turn in a little over 14 steps; the sum is kept to 16 bits and may wrap.
  ps1_w16(r + 0x58, c_u16(ps1_load<i16>(r + 0x58) + 284));
  return 0;
}

// ---- State routines (steps the table leaves out wait for a cue) ----

i32 Ending_chain_actor_anim_01(Ps1Address r) {
  switch (head(r).step) {
    case 0: start(r, 1, 0, 1); break;
    case 2:
      // Step 2 is reached by a cue's step-up, but the change waits for frame 0 so that the clip
      // finishes its round first. Clip 2 then runs to frame 34 and clip 3 takes over at 35, so the
      // numbering carries on.
      if (frame_number(r) == 0) start(r, 2, 0, 3);
      break;
    case 3:
      if (frame_number(r) == 34) start(r, 3, 35, 4);
      break;
    default: break;
  }
  return 0;
}

i32 Ending_start_actor_anim_02_at_3B(Ps1Address r) {
  if (head(r).step == 0) start(r, 2, 59, 1);
  return 0;
}

i32 Ending_step_actor_anim_04(Ps1Address r) {
  if (head(r).step == 0) {
    // Clip 4 plays to frame 44, then clip 3 is entered at frame 35 through the pose selector. Step
    // 2 has no case, so nothing more happens until the state is written again.
    start(r, 4, 0, 1);
  } else if (head(r).step == 1 && frame_number(r) == 44) {
    Actor_anim_select_no_yaw_pose(r, 3, 35);
    head(r).step = 2;
  }
  return 0;
}

i32 Ending_step_actor_anim_10(Ps1Address r) {
  // Starts the clip and holds it at once. A cue raises step 1 to 2, which lets it play to frame 9
  // and holds it again; the next raise, 3 to 4, releases it for good.
  switch (head(r).step) {
    case 0:
      start(r, 16, 0, 1);
      wb(r, kHold, 1);
      break;
    case 2:
      wb(r, kHold, 0);
      if (frame_number(r) == 9) {
        head(r).step = 3;
        wb(r, kHold, 1);
      }
      break;
    case 4: wb(r, kHold, 0); break;
    default: break;
  }
  return 0;
}

i32 Ending_step_actor_anim_11(Ps1Address r) {
  // Plays to frame 9 and holds there on step 2. A cue's raise to 3 releases it, and from frame 20
  // to 61 the actor also slides along x.
  switch (head(r).step) {
    case 0:
      start(r, 17, 0, 1);
      wb(r, kHold, 0);
      break;
    case 1:
      if (frame_number(r) == 9) {
        head(r).step = 2;
        wb(r, kHold, 1);
      }
      break;
    case 3:
      wb(r, kHold, 0);
      if (frame_number(r) == 20) head(r).step = 4;
      break;
    case 4:
      // 0x28000 is 2.5 units a frame. The move comes before the frame test, so the frame that ends
      // the slide still moves.
      add_fx(r, 0, 0x28000);
      if (frame_number(r) == 61) head(r).step = 5;
      break;
    default: break;
  }
  return 0;
}

i32 Ending_step_actor_anim_12(Ps1Address r) {
  switch (head(r).step) {
    case 0:
      start(r, 18, 0, 1);
      wb(r, kHold, 0);
      break;
    case 1:
      // About 1.69 units on x and -0.62 on z a frame. Step 2 scales both by the same 25/36, so the
      // actor slows from frame 19 without changing direction.
      add_fx(r, 0, 110850);
      add_fx(r, 2, -40346);
      if (frame_number(r) == 19) head(r).step = 2;
      break;
    case 2:
      add_fx(r, 0, 76979);
      add_fx(r, 2, -28018);
      if (frame_number(r) == 29) head(r).step = 3;
      break;
    case 3:
      // Step 3 stands still until frame 49, then holds; step 4 has no case, so a cue has to raise
      // it to 5 to let the clip go on.
      if (frame_number(r) == 49) {
        wb(r, kHold, 1);
        head(r).step = 4;
      }
      break;
    case 5: wb(r, kHold, 0); break;
    default: break;
  }
  return 0;
}

i32 Ending_step_actor_anim_13(Ps1Address r) {
  // Clip 19 hands over to 20 at frame 24. Step 2 waits for a cue, and step 3 hands over to clip 21
  // at frame 11.
  switch (head(r).step) {
    case 0:
      start(r, 19, 0, 1);
      wb(r, kHold, 0);
      break;
    case 1:
      if (frame_number(r) == 24) start(r, 20, 0, 2);
      break;
    case 3:
      if (frame_number(r) == 11) start(r, 21, 0, 4);
      break;
    default: break;
  }
  return 0;
}

// ---- Props ----

i32 Ending_init_shadow_position(Ps1Address p) {
  prop_setup(p);
  return 0;
}

i32 Ending_queue_fixed_shadow(Ps1Address p) {
  if (head(p).mode == 0) prop_setup(p);
  GteMatrix& m = ps1_rec<GteMatrix>(p + 0x18);
  // The matrix has to be reset each frame because ScaleMatrix scales it in place: without the
  // reset 4096 would become 512, then 64, and the prop would shrink away.
  identity(m);
  const GteVectorLong by{512, 512, 512, 0};
  ScaleMatrix(&m, &by);
  Shadow_queue_at_ground(p + 0x38, kShadowSize, kShadowSpread, 0);
  return 0;
}

// ---- The outward-moving effect ----

i32 Stg_spawn_radial_effect_38(Ps1Address point, i32 angle, i32 step, i32 subtype) {
  // Returns the new record's address, or 0 when none is free, in which case nothing is written.
  // The point is two words, x then z, in whole units.
  const Ps1Address r = func_80031518();
  if (r == 0) return 0;
  auto& h = head(r);
  h.flags = c_u8(h.flags | 1);
  h.kind = 0x38;
  h.subtype = c_u8(subtype);
  ps1_store<i32>(r + 0xCC, ps1_load<i32>(point));
  // The centre's y is not the point's: a take clears only the header, so it
  // is written 0 here rather than left to what the record held before.
  ps1_store<i32>(r + 0xD0, 0);
  ps1_store<i32>(r + 0xD4, ps1_load<i32>(point + 4));
  ps1_w16(r + 0xDE, c_u16(angle));
  // The distance starts at 0 and grows by the step at 0xE0, which Stg_step_radial_effect adds
  // before it places the effect; the first frame shown is one step out.
  ps1_w16(r + 0xDC, 0);
  ps1_w16(r + 0xE0, c_u16(step));
  return static_cast<i32>(r);
}

i32 Stg_step_radial_effect(Ps1Address r) {
  if (head(r).mode == 0) {
    ps1_w8(r, rb(r, 0) | 6u);
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + 0xB4, 0x808080);
    head(r).mode = 1;
  }
  const i16 d = c_s16(ps1_load<i16>(r + 0xDC) + ps1_load<i16>(r + 0xE0));
  ps1_store<i16>(r + 0xDC, d);
  const i32 angle = ps1_load<i16>(r + 0xDE);
  // rsin and rcos give 4096 for 1.0, and the further 16 makes it 16.16. With d = 30 and angle 1024
  // the x offset is 30 * 4096 * 16 = 1966080, which is 30 units. Angle 0 moves along z.
  const i32 fx[3] = {c_add(c_sll(ps1_load<i32>(r + 0xCC), 16), c_mul(c_mul(d, rsin(angle)), 16)),
                     c_sll(ps1_load<i32>(r + 0xD0), 16),
                     c_add(c_sll(ps1_load<i32>(r + 0xD4), 16), c_mul(c_mul(d, rcos(angle)), 16))};
  // The position is kept twice: as fixed point at 0x1C and as whole units at 0x14. The halves are
  // then copied to 0xAC beside the matrix, so the three must be written together.
  for (u32 i = 0; i < 3; ++i) {
    ps1_store<i32>(r + 0x1C + 4 * i, fx[i]);
    ps1_store<i16>(r + 0x14 + 2 * i, c_s16(c_sra(fx[i], 16)));
  }
  ps1_w16(r + 0xAC, ps1_r16(r + 0x14));
  ps1_w16(r + 0xAE, ps1_r16(r + 0x16));
  ps1_w16(r + 0xB0, ps1_r16(r + 0x18));
  identity(ps1_rec<GteMatrix>(r + 0x8C));
  return 0;
}

i32 func_80103D34(Ps1Address) { return 0; }

}  // namespace st1e

PC_R4_OVL(st1e, Ending_step_kind_09_effect, 0x80101350)
PC_R4_OVL(st1e, Ending_step_kind_13_effect, 0x801013FC)
PC_R4_OVL(st1e, Ending_step_kind_17_effect, 0x801014A8)
PC_R4_OVL(st1e, Ending_step_kind_26_effect, 0x80101554)
PC_R4_OVL(st1e, Ending_step_kind_2D_effect, 0x80101600)
PC_R4_OVL(st1e, Ending_step_kind_34_effect, 0x801016EC)
PC_R4_OVL(st1e, Ending_step_kind_38_effect, 0x80101798)
PC_R4_OVL(st1e, Ending_step_kind_5C_effect, 0x80101844)
PC_R4_OVL(st1e, Stg_spawn_radial_effect_38, 0x80101930)
PC_R4_OVL(st1e, Stg_step_radial_effect, 0x801019C0)
PC_R4_OVL(st1e, Ending_init_forward_actor, 0x80101AF0)
PC_R4_OVL(st1e, Ending_step_actor_movement_mode_00_idle, 0x80101B54)
PC_R4_OVL(st1e, Ending_move_actor_forward_slow, 0x80101B5C)
PC_R4_OVL(st1e, Ending_turn_and_move_actor, 0x80101BAC)
PC_R4_OVL(st1e, Ending_init_entry_mode_actor, 0x80101CB8)
PC_R4_OVL(st1e, Ending_start_actor_anim_02_at_3B, 0x80101CF8)
PC_R4_OVL(st1e, Ending_step_actor_z_rotation, 0x80101E28)
PC_R4_OVL(st1e, Ending_refresh_model_and_step_actor, 0x80101E3C)
PC_R4_OVL(st1e, St1e_defer_record_3C0_free_1EA4, 0x80101EA4)
PC_R4_OVL(st1e, Ending_step_actor_pose, 0x80101EC4)
PC_R4_OVL(st1e, Ending_step_actor_anim_10, 0x801022F0)
PC_R4_OVL(st1e, Ending_step_actor_anim_11, 0x8010238C)
PC_R4_OVL(st1e, Ending_step_actor_anim_12, 0x80102468)
PC_R4_OVL(st1e, Ending_step_actor_anim_13, 0x8010258C)
PC_R4_OVL(st1e, St1e_step_vertex_schedule_actor, 0x80102708)
PC_R4_OVL(st1e, Ending_chain_actor_anim_01, 0x80102AFC)
PC_R4_OVL(st1e, Ending_step_actor_anim_04, 0x80102C04)
PC_R4_OVL(st1e, Ending_init_shadow_position, 0x80102E4C)
PC_R4_OVL(st1e, Ending_queue_fixed_shadow, 0x80102ED8)
PC_R4_OVL(st1e, func_80103D34, 0x80103D34)
PC_R4_OVL_REC(st1e, Stg_init_vertex_schedules_a, 0x8010227C, stg::Stg_init_vertex_schedules, st1e::kSlot5Cursors)
PC_R4_OVL_REC(st1e, Stg_init_vertex_schedules_b, 0x80102A88, stg::Stg_init_vertex_schedules, st1e::kSlot6Cursors)
