// Stage overlay 0x00: the props of the ruin's scenes drawn as one model with
// their own matrix (the hand-held piece, pieces at the slot-0 actor's joints,
// spinning, jittering, lifting, sinking, sliding, falling and texture-scrolled
// pieces), the effects they throw up, the scaling prop and the stage's own
// frame and release rows of other families.
#include "console/gte/geom.h"
#include "game/render/camera.h"
#include "game/render/model_core.h"
#include "game/stages/st00/ruin_fx.h"

namespace st00 {
namespace {

// An effect slot as a matrix prop.
struct MatrixProp {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 id;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 subtype;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 mode;
  /* 0x09 */ u8 state;  // the phase
  /* 0x0A */ u8 step;
  /* 0x0B */ u8 sub_step;
  /* 0x0C */ u8 param;    // countdown, slot index or a release request
  /* 0x0D */ u8 divider;  // frame divider
  /* 0x0E */ i8 frame;    // frame index
  /* 0x0F */ u8 unk_0f;
  /* 0x10 */ u32 unk_10;
  /* 0x14 */ u32 model;
  /* 0x18 */ GteMatrix matrix;
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u32 colour;
  /* 0x44 */ i32 work;  // 16.16; its high half is read as an integer
};
// The same slots are also reached by raw offset, as in word_0c, kScalePercent or the copy from
// +0x38, so a field that moves here would silently part from those accesses.
QOR_AT(MatrixProp, state, 0x09);
QOR_AT(MatrixProp, param, 0x0C);
QOR_AT(MatrixProp, divider, 0x0D);
QOR_AT(MatrixProp, frame, 0x0E);
QOR_AT(MatrixProp, model, 0x14);
QOR_AT(MatrixProp, matrix, 0x18);
QOR_AT(MatrixProp, pos, 0x38);
QOR_AT(MatrixProp, colour, 0x40);
QOR_AT(MatrixProp, work, 0x44);
QOR_SIZE(MatrixProp, 72);

MatrixProp& prop(Ps1Address r) { return ps1_rec<MatrixProp>(r); }
// The 32-bit word over +0x0C..+0x0F that the lift counts in.
i32 word_0c(Ps1Address r) { return ps1_load<i32>(r + 0x0C); }
// This word lies over param, divider, frame and the byte after them, so a write replaces all four.
// A sequence that counts in it cannot also use param as a countdown.
void set_word_0c(Ps1Address r, i32 v) { ps1_store<i32>(r + 0x0C, v); }

// The scaling prop (class 0xE0): the percent and its diagonal.
constexpr u32 kScaleQueued = 0x0C, kScalePercent = 0x0D, kScaleX = 0x18, kScaleZ = 0x28;
constexpr Ps1Address kScalingStates = 0x8011C94C;

constexpr Ps1Address kSpinSteps = 0x8011CA08, kAttachPhases = 0x8011CA10, kJitterSteps = 0x8011CA20,
                     kJitterPhases = 0x8011CA28, kRestSteps = 0x8011CA34, kLiftSteps = 0x8011CA3C,
                     kDescentSteps = 0x8011CA48, kMotionPhases = 0x8011CA58, kSlideSteps = 0x8011CA68,
                     kSlidePhases = 0x8011CA70, kFallSteps = 0x8011CA78, kFallPhases = 0x8011CA8C,
                     kScrollSteps = 0x8011CAA0, kScrollPhases = 0x8011CAB8, kPropSubtypes = 0x8011CAC0;
constexpr Ps1Address kWatchModes = 0x8011C88C;
constexpr Ps1Address kLiftTables = 0x8011C9FC;     // u32 by the slot-0 actor's signed byte +0x0E
constexpr Ps1Address kTextureFrames = 0x8011CA94;  // (u, v) byte pairs by the signed frame index
constexpr Ps1Address kSceneEyeY = kSceneCameraMotionAddr + 0x14;  // i32 16.16
constexpr i32 kCameraBump = 0x100000;                             // 16 units
constexpr u32 kActorJointMatrix = 0x2A0;
constexpr u32 kJointHead = 0x180, kJointHand = 0x198, kJointA = 0x1A0, kJointB = 0x1B8;
constexpr u32 kAttachedColour = 0x2808080, kPlainColour = 0x808080;
// All are 16.16 amounts per frame: the sink is 1.6 units, the lift 1.25 and the slide 2.5. The
// fall value is added to a speed, not a position, about 1.31 units more each frame.
constexpr i32 kSpinRate = 596523, kSinkRate = 104858, kLiftRate = 81920, kFallAccel = 85632, kSlideRate = 0x28000;
constexpr u32 kLiftSlot = 10;

// The scene work area keeps 32-bit record addresses from +0x24 on, so slot 10 is read at +0x4C.
// Zero means no record, and callers test for it before using the result.
Ps1Address scene_slot(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
bool odd_frame() { return (frame_counter() & 1) != 0; }
void next_step(Ps1Address r) { prop(r).step = c_u8(prop(r).step + 1); }
// The 16-bit write puts the state in the low byte and zero in the byte above it, so the new state
// starts from step 0 instead of inheriting the old step.
void set_state_step(Ps1Address record, u8 state) { ps1_w16(record + kRecState, state); }

void identity(GteMatrix& m) {
  // Clears the translation too, then sets the diagonal to 4096, which is 1.0 in the GTE's fixed
  // point.
  m = GteMatrix{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
}
// The quarter turn about x that turns a joint's frame into the piece's.
GteMatrix quarter_turn_x() {
  // Angles run 4096 to a turn, so 1024 is 90 degrees.
  GteMatrix m = {};
  const GteVectorShort angles{1024, 0, 0, 0};
  RotMatrix(&angles, &m);
  return m;
}
void scale_by_8(GteMatrix& m) {
  // ScaleMatrix takes 4096 as one, so 0x8000 is a factor of 8.
  const GteVectorLong s{0x8000, 0x8000, 0x8000, 0};
  ScaleMatrix(&m, &s);
}
i16 joint(Ps1Address actor, u32 at, u32 axis) { return ps1_load<i16>(actor + at + 2 * axis); }

// Draws a random number on each call but spawns only when it divides by six, about one call in
// six. The result is 0 either way, so callers can return it directly.
i32 dust_now(Ps1Address r) { return psyq_rand() % 6 == 0 ? St00_spawn_effect_random_x(r) : 0; }

// One of the ruin's effect sources at a point, if a slot is free.
Ps1Address take_source(u8 kind, i32 x, i32 y, i32 z) {
  // Returns 0 when the pool is full, and callers then give up quietly. The byte at +0x0F is not
  // set here: the jitter spawners write it themselves after this returns.
  const Ps1Address s = func_80031618();
  if (s == 0) return 0;
  auto& e = ruin_fx(s);
  e.flags = 1;
  e.kind = kind;
  e.kind_copy = kind;
  e.child = 0;
  e.mode = 0;
  e.pos[0] = c_s16(x);
  e.pos[1] = c_s16(y);
  e.pos[2] = c_s16(z);
  return s;
}

// The shake after a landing: 18 frames of -2 / 2, then level.
i32 shake_countdown(Ps1Address r) {
  auto& p = prop(r);
  // Expects param to be 18 on entry, as the two init routines leave it. Seventeen calls shake, and
  // the eighteenth finds 1, levels the piece and moves on. An entry value of 0 would wrap to 255
  // and shake for 256 calls.
  const u8 was = p.param;
  p.param = c_u8(was - 1);
  p.pos[1] = odd_frame() ? -2 : 2;
  if (was == 1) {
    p.pos[1] = 0;
    next_step(r);
  }
  return 0;
}

i32 camera_back(Ps1Address r) {
  // Takes back exactly the 16 units that the fall or the scroll step added. Each bump needs one
  // call of this, or the camera's height would stay shifted.
  ps1_store<i32>(kSceneEyeY, c_sub(ps1_load<i32>(kSceneEyeY), kCameraBump));
  next_step(r);
  return 0;
}

i32 idle(Ps1Address) { return 0; }

// The scaling prop's running branch.
i32 scaling_step(Ps1Address r) {
  // The state routine runs first so that the matrix shows this frame's percent. 50 percent gives
  // 204800 / 100 = 2048, half of 4096, and 10 percent gives 409. Only the x and z diagonal entries
  // are written, so the height keeps its scale.
  run_by(kScalingStates, kRecState, r, "scaling prop state table");
  const i32 scale = c_div(c_sll(static_cast<i8>(ps1_r8(r + kScalePercent)), 12), 100);
  ps1_w16(r + kScaleX, c_u16(scale));
  ps1_w16(r + kScaleZ, c_u16(scale));
  return 0;
}
void scaling_done(Ps1Address r) {
  // Both bytes are cleared together: a queued value left behind would be copied into the state
  // again by St00_scaling_object_take_queued_substate and restart the run.
  ps1_w8(r + kRecState, 0);
  ps1_w8(r + kScaleQueued, 0);
}

}  // namespace

// The product operation fills only the rotation part: the translation words
// are cleared so that the product is a pure rotation.
void pc_hook_matrix_trans_zero(GteMatrix& m) { m.t[0] = m.t[1] = m.t[2] = 0; }

i32 Stg_init_or_step_object_e(Ps1Address r) {
  // While the mode is 0 only the init is called; the state table and the matrix are not touched in
  // that call.
  if (ps1_r8(r + kRecMode) == 0) return Stg_scaling_object_init(r);
  return scaling_step(r);
}
PC_R4_OVL(st00, Stg_init_or_step_object_e, 0x80112994)
i32 St00_scaling_object_step(Ps1Address r) { return scaling_step(r); }
PC_R4_OVL(st00, St00_scaling_object_step, 0x80112B28)
i32 St00_scaling_object_take_queued_substate(Ps1Address r) {
  // The request stays queued while the scaling runs; scaling_done clears it at the end.
  ps1_w8(r + kRecState, ps1_r8(r + kScaleQueued));
  return 0;
}
PC_R4_OVL(st00, St00_scaling_object_take_queued_substate, 0x80112AB4)
// Told to shrink or grow past its end it stops at once.
i32 St00_scaling_object_step_toward_10_percent(Ps1Address r) {
  // The percent is read again after the step, so the call that goes from 11 to 10 also finishes
  // the run. From 100 that takes 90 calls, and a value already below 10 is left as it is.
  const i8 p = static_cast<i8>(ps1_r8(r + kScalePercent));
  if (p > 10) ps1_w8(r + kScalePercent, c_u8(p - 1));
  if (static_cast<i8>(ps1_r8(r + kScalePercent)) <= 10) scaling_done(r);
  return 0;
}
PC_R4_OVL(st00, St00_scaling_object_step_toward_10_percent, 0x80112AC0)
i32 St00_scaling_object_step_toward_100_percent(Ps1Address r) {
  const i8 p = static_cast<i8>(ps1_r8(r + kScalePercent));
  // Growing mirrors the shrink: 99 becomes 100 and ends in the same call.
  if (p < 100) ps1_w8(r + kScalePercent, c_u8(p + 1));
  if (static_cast<i8>(ps1_r8(r + kScalePercent)) >= 100) scaling_done(r);
  return 0;
}
PC_R4_OVL(st00, St00_scaling_object_step_toward_100_percent, 0x80112AF4)

i32 Stg_init_or_step_object_f(Ps1Address r) {
  // Mode 0 means the slot is new, and its first call only initialises it. The init raises the mode
  // to 1, so the subtype routine gets control from the following call on.
  if (prop(r).mode == 0) return St00_init_object_unit_scale(r);
  return stg::call({kPropSubtypes, 0}, prop(r).subtype, r, "matrix prop subtype table");
}
PC_R4_OVL(st00, Stg_init_or_step_object_f, 0x80112B9C)

i32 St00_init_object_unit_scale(Ps1Address r) {
  auto& p = prop(r);
  // Subtypes 0 and 10 also get bit 3. The bits are added to what is there, so the slot's in-use
  // bit survives.
  p.flags = c_u8(p.flags | (p.subtype == 0 || p.subtype == 10 ? 0xE : 6));
  if (p.subtype == 8) func_8002F9C4(r, 0);
  auto& q = prop(r);
  q.mode = c_u8(q.mode + 1);
  identity(q.matrix);
  return 0;
}
PC_R4_OVL(st00, St00_init_object_unit_scale, 0x80112BDC)

// Phase routines by the state byte, sequences by the step byte.
i32 St00_dispatch_attachment_transform_phase(Ps1Address r) {
  // A state routine may itself dispatch by the step byte, so whoever changes the state must also
  // set the step to 0, or the new sequence would start in the middle.
  return run_by(kAttachPhases, kRecState, r, "attachment phase table");
}
PC_R4_OVL(st00, St00_dispatch_attachment_transform_phase, 0x80113010)
i32 St00_dispatch_vertical_jitter_phase(Ps1Address r) {
  return run_by(kJitterPhases, kRecState, r, "vertical jitter phase table");
}
PC_R4_OVL(st00, St00_dispatch_vertical_jitter_phase, 0x80113130)
i32 St00_dispatch_matrix_motion_phase(Ps1Address r) {
  return run_by(kMotionPhases, kRecState, r, "matrix motion phase table");
}
PC_R4_OVL(st00, St00_dispatch_matrix_motion_phase, 0x801134E4)
i32 St00_dispatch_z_motion_phase(Ps1Address r) { return run_by(kSlidePhases, kRecState, r, "slide phase table"); }
PC_R4_OVL(st00, St00_dispatch_z_motion_phase, 0x801135A0)
i32 St00_dispatch_fall_land_phase(Ps1Address r) {
  return run_by(kFallPhases, kRecState, r, "fall and land phase table");
}
PC_R4_OVL(st00, St00_dispatch_fall_land_phase, 0x80113768)
i32 St00_dispatch_texture_scroll_phase(Ps1Address r) {
  return run_by(kScrollPhases, kRecState, r, "texture scroll phase table");
}
PC_R4_OVL(st00, St00_dispatch_texture_scroll_phase, 0x80113BB4)
i32 Stg_dispatch_state_l(Ps1Address r) { return run_by(kRestSteps, kRecStep, r, "resting sequence"); }
PC_R4_OVL(st00, Stg_dispatch_state_l, 0x80113280)
i32 St00_dispatch_state(Ps1Address r) { return run_by(kLiftSteps, kRecStep, r, "lifting sequence"); }
PC_R4_OVL(st00, St00_dispatch_state, 0x80113354)
i32 Stg_dispatch_state_m(Ps1Address r) { return run_by(kDescentSteps, kRecStep, r, "descent sequence"); }
PC_R4_OVL(st00, Stg_dispatch_state_m, 0x801134A8)
i32 Stg_dispatch_state_n(Ps1Address r) { return run_by(kSlideSteps, kRecStep, r, "slide sequence"); }
PC_R4_OVL(st00, Stg_dispatch_state_n, 0x80113564)
i32 Stg_dispatch_state_o(Ps1Address r) { return run_by(kFallSteps, kRecStep, r, "fall sequence"); }
PC_R4_OVL(st00, Stg_dispatch_state_o, 0x8011372C)
i32 Stg_dispatch_state_p(Ps1Address r) { return run_by(kScrollSteps, kRecStep, r, "texture scroll sequence"); }
PC_R4_OVL(st00, Stg_dispatch_state_p, 0x80113B78)

// Spinning about y: a turn in about 450 frames.
i32 St00_init_spin_angle(Ps1Address r) {
  next_step(r);
  prop(r).work = 0;
  return 0;
}
PC_R4_OVL(st00, St00_init_spin_angle, 0x80112C70)
i32 St00_step_spin_angle(Ps1Address r) {
  // The high half is the angle. When the 32-bit sum wraps it has passed 65536 angle units, sixteen
  // whole turns, so the spin does not jump.
  prop(r).work = c_add(prop(r).work, kSpinRate);
  return 0;
}
PC_R4_OVL(st00, St00_step_spin_angle, 0x80112C84)
i32 St00_step_spin_matrix_about_y(Ps1Address r) {
  run_by(kSpinSteps, kRecStep, r, "spin sequence");
  auto& p = prop(r);
  // RotMatrixY turns the matrix it is given, so it must start from identity each frame; otherwise
  // the whole angle would be added on top of the last one.
  identity(p.matrix);
  RotMatrixY(c_sra(p.work, 16), &p.matrix);
  return 0;
}
PC_R4_OVL(st00, St00_step_spin_matrix_about_y, 0x80112C9C)

// The hand-held piece follows the slot-0 actor's hand joint.
i32 St00_step_slot0_offset_attachment(Ps1Address r) {
  // Any non-zero param is a request to release the piece. It is handled before the actor is looked
  // up, so it works even when slot 0 is empty.
  if (prop(r).param != 0) {
    func_80031988(r);
    return 0;
  }
  const Ps1Address actor = scene_slot(0);
  // Without an actor the piece keeps its last matrix and position.
  if (actor == 0) return 0;
  const GteMatrix turn = quarter_turn_x();
  const GteMatrix jm = ps1_rec<GteMatrix>(actor + kActorJointMatrix);
  GteMatrix product;
  product.t[0] = product.t[1] = product.t[2] = 0x7FFFFFFF;  // whatever the locals held
  product.pad = 0;
  // The quarter turn is the right-hand factor, so it acts on the model first and the joint's
  // rotation follows. Swapping the two would turn the piece about the wrong axis.
  MulMatrix0(&jm, &turn, &product);
  pc_hook_matrix_trans_zero(product);
  auto& p = prop(r);
  p.matrix = product;
  // Only the copy in the prop is scaled. The offset below is turned by the unscaled product, so
  // its 80 and -320 stay plain units and are not multiplied by 8.
  scale_by_8(p.matrix);
  const GteVectorShort offset{80, 0, -320, 0};
  GteVectorShort turned{};
  ApplyMatrixSV(&product, &offset, &turned);
  p.pos[0] = c_s16(joint(actor, kJointHand, 0) + turned.vx);
  p.pos[1] = c_s16(joint(actor, kJointHand, 1) + turned.vy);
  p.pos[2] = c_s16(joint(actor, kJointHand, 2) + turned.vz);
  p.colour = kAttachedColour;
  return 0;
}
PC_R4_OVL(st00, St00_step_slot0_offset_attachment, 0x80112D14)

i32 St00_set_matrix_at_slot0_actor_midpoint(Ps1Address r) {
  const Ps1Address actor = scene_slot(0);
  if (actor == 0) return 0;
  const GteMatrix turn = quarter_turn_x();
  const GteMatrix jm = ps1_rec<GteMatrix>(actor + kActorJointMatrix);
  auto& p = prop(r);
  MulMatrix0(&jm, &turn, &p.matrix);
  scale_by_8(p.matrix);
  // The halfwords are added as 32-bit integers, so two large coordinates cannot wrap before the
  // halving: 101 and 104 give 205 / 2 = 102.
  for (u32 a = 0; a < 3; ++a) p.pos[a] = c_s16(c_div(joint(actor, kJointA, a) + joint(actor, kJointB, a), 2));
  p.colour = kAttachedColour;
  return 0;
}
PC_R4_OVL(st00, St00_set_matrix_at_slot0_actor_midpoint, 0x80112E80)

i32 St00_place_at_actor_point(Ps1Address r) {
  const Ps1Address actor = scene_slot(0);
  if (actor == 0) return 0;
  auto& p = prop(r);
  // Unlike the two routines above, this one takes the joint's position but not its rotation, and
  // leaves the model at its own size.
  const GteVectorShort angles{1024, 0, 0, 0};
  RotMatrix(&angles, &p.matrix);
  p.pos[0] = c_s16(joint(actor, kJointHead, 0) - 20);
  p.pos[1] = joint(actor, kJointHead, 1);
  p.pos[2] = joint(actor, kJointHead, 2);
  p.colour = kAttachedColour;
  return 0;
}
PC_R4_OVL(st00, St00_place_at_actor_point, 0x80112F70)

i32 St00_idle_vertical_jitter_phase(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_vertical_jitter_phase, 0x8011304C)
i32 St00_step_y_by_scratchpad_parity(Ps1Address r) {
  // Changes the position itself, so the moves cancel only if odd and even frames alternate;
  // running on frames of one parity would make the piece drift by 2 each time.
  prop(r).pos[1] = c_s16(prop(r).pos[1] + (odd_frame() ? 2 : -2));
  return 0;
}
PC_R4_OVL(st00, St00_step_y_by_scratchpad_parity, 0x80113054)
i32 St00_init_jitter_base_from_y(Ps1Address r) {
  next_step(r);
  // Keeps the starting height as a 16.16 base, so the jitter can be laid over it without losing
  // fractions.
  prop(r).work = c_sll(prop(r).pos[1], 16);
  return 0;
}
PC_R4_OVL(st00, St00_init_jitter_base_from_y, 0x8011308C)
i32 St00_step_sink_jitter_base(Ps1Address r) {
  // Larger y is lower, so the base sinks 1.6 units a frame and keeps its fraction.
  prop(r).work = c_add(prop(r).work, kSinkRate);
  return 0;
}
PC_R4_OVL(st00, St00_step_sink_jitter_base, 0x801130A8)
i32 St00_step_object_vertical_jitter(Ps1Address r) {
  run_by(kJitterSteps, kRecStep, r, "jitter sequence");
  auto& p = prop(r);
  // The height is rebuilt from the base each frame, so the 2 units of jitter never add up.
  p.pos[1] = c_s16(c_sra(p.work, 16) + (odd_frame() ? 2 : -2));
  return 0;
}
PC_R4_OVL(st00, St00_step_object_vertical_jitter, 0x801130C0)

i32 St00_reset_identity_matrix(Ps1Address r) {
  identity(prop(r).matrix);
  return 0;
}
PC_R4_OVL(st00, St00_reset_identity_matrix, 0x8011316C)

// Resting on the slot-0 actor: never below its joint less the lift of its
// current animation frame.
i32 St00_init_identity_matrix_at_actor_height(Ps1Address r) {
  identity(prop(r).matrix);
  next_step(r);
  // The step has already advanced by now, so with no actor the piece just keeps its height and the
  // sequence goes on.
  if (const Ps1Address actor = scene_slot(0)) prop(r).pos[1] = joint(actor, kJointB, 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_identity_matrix_at_actor_height, 0x80113194)
i32 St00_clamp_point_to_actor_height(Ps1Address r) {
  const Ps1Address actor = scene_slot(0);
  if (actor == 0) return 0;
  // Two lookups: the actor's signed byte at +0x0E chooses a table of lifts, and the first byte
  // behind its pointer at +0x98 chooses the entry.
  const Ps1Address lifts = ps1_r32(c_add(kLiftTables, 4 * static_cast<i8>(ps1_r8(actor + 0x0E))));
  const i32 lift = ps1_r8(c_add(lifts, ps1_r8(ps1_r32(actor + 0x98))));
  const i32 limit = joint(actor, kJointB, 1) - lift;
  // Smaller y is higher, so a piece above the limit is left alone. With the joint at 0 and a lift
  // of 30 the limit is -30: -40 stays, while -10 is set to -30. A piece resting exactly on the
  // limit comes through here each frame and may raise dust.
  if (prop(r).pos[1] < limit) return 0;
  prop(r).pos[1] = c_s16(limit);
  return dust_now(r);
}
PC_R4_OVL(st00, St00_clamp_point_to_actor_height, 0x801131D8)

// Lifting the record of scene slot 10 for 40 frames, to 50 units up.
i32 St00_init_rise_set_scene_obj_mode_1(Ps1Address r) {
  next_step(r);
  set_word_0c(r, 0);
  // Slot 10's record goes to state 1 as the lift begins and back to state 0 when it ends; an empty
  // slot is skipped without stopping the lift.
  if (const Ps1Address s = scene_slot(kLiftSlot)) set_state_step(s, 1);
  return 0;
}
PC_R4_OVL(st00, St00_init_rise_set_scene_obj_mode_1, 0x801132BC)
i32 St00_step_vertical_offset_to_minus_32(Ps1Address r) {
  set_word_0c(r, c_sub(word_0c(r), kLiftRate));
  // The shift rounds downward, so the first frame's -1.25 gives -2.
  prop(r).pos[1] = c_s16(c_sra(word_0c(r), 16));
  // After 40 frames the word is -0x320000, exactly -50 units and the first value below this bound;
  // after 39 it is still -48.75.
  if (word_0c(r) < -0x31FFFF) {
    next_step(r);
    if (const Ps1Address s = scene_slot(kLiftSlot)) set_state_step(s, 0);
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_vertical_offset_to_minus_32, 0x801132EC)
i32 St00_idle_scene_object_vertical_motion(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_scene_object_vertical_motion, 0x8011334C)

i32 St00_init_descent_from_y(Ps1Address r) {
  next_step(r);
  // Set here for the shake that follows the descent, which counts down from param.
  prop(r).param = 18;
  prop(r).work = c_sll(prop(r).pos[1], 16);
  return 0;
}
PC_R4_OVL(st00, St00_init_descent_from_y, 0x80113390)
i32 St00_step_descend_to_y0_with_random_fx(Ps1Address r) {
  prop(r).work = c_add(prop(r).work, kLiftRate);
  prop(r).pos[1] = c_s16(c_sra(prop(r).work, 16));
  dust_now(r);
  // Exactly 0 does not end the descent. From -50, frame 40 reaches 0 and frame 41 reaches 1, which
  // moves on; the shake then overwrites that height and finishes at 0.
  if (prop(r).pos[1] > 0) next_step(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_descend_to_y0_with_random_fx, 0x801133B4)
i32 St00_step_y_shake_countdown_a(Ps1Address r) { return shake_countdown(r); }
PC_R4_OVL(st00, St00_step_y_shake_countdown_a, 0x8011344C)
i32 St00_idle_vertical_shake_sequence(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_vertical_shake_sequence, 0x801134A0)

i32 St00_idle_z_motion_phase(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_z_motion_phase, 0x80113520)
i32 St00_init_z_motion_word(Ps1Address r) {
  next_step(r);
  prop(r).work = c_sll(prop(r).pos[2], 16);
  return 0;
}
PC_R4_OVL(st00, St00_init_z_motion_word, 0x80113528)
i32 St00_step_decrease_z_motion_word(Ps1Address r) {
  // There is no end test, so the slide goes on until something else changes the state or step.
  // From 100 the position reads 97, then 95, as the half unit is kept in the word.
  prop(r).work = c_sub(prop(r).work, kSlideRate);
  prop(r).pos[2] = c_s16(c_sra(prop(r).work, 16));
  return 0;
}
PC_R4_OVL(st00, St00_step_decrease_z_motion_word, 0x80113544)

i32 St00_idle_landing_phase(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_landing_phase, 0x801135DC)
i32 St00_init_fall_velocity(Ps1Address r) {
  next_step(r);
  prop(r).param = 18;
  // In the fall this word holds the speed, not the position as in the descent, so it starts at 0.
  prop(r).work = 0;
  return 0;
}
PC_R4_OVL(st00, St00_init_fall_velocity, 0x801135E4)
// Falls faster each frame; on reaching the floor, dust and a one-frame
// camera bump.
i32 St00_step_fall_to_y0_then_land_fx(Ps1Address r) {
  auto& p = prop(r);
  p.work = c_add(p.work, kFallAccel);
  // Only the whole part of the speed is added and the fraction stays in the speed: the first four
  // frames move 1, 2, 3 and 5 units, 11 in all.
  p.pos[1] = c_s16(p.pos[1] + c_sra(p.work, 16));
  if (p.pos[1] <= 0) {
    if ((psyq_rand() & 3) == 0) St00_spawn_fx_at_random_side(r);
    return 0;
  }
  St00_spawn_land_fx(r);
  // The step advances in the same call, so the bump is added once; camera_back removes it later.
  ps1_store<i32>(kSceneEyeY, c_add(ps1_load<i32>(kSceneEyeY), kCameraBump));
  next_step(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_fall_to_y0_then_land_fx, 0x80113600)
i32 St00_scroll_back_16_and_advance_a(Ps1Address r) { return camera_back(r); }
PC_R4_OVL(st00, St00_scroll_back_16_and_advance_a, 0x801136A4)
i32 St00_step_y_shake_countdown_b(Ps1Address r) { return shake_countdown(r); }
PC_R4_OVL(st00, St00_step_y_shake_countdown_b, 0x801136D0)
i32 St00_idle_landing_sequence(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_landing_sequence, 0x80113724)
i32 St00_reset_display_matrix(Ps1Address r) {
  auto& p = prop(r);
  // A non-zero param asks for the reset, and clearing it at the end makes the reset happen once
  // per request.
  if (p.param == 0) return 0;
  p.flags = c_u8(p.flags | 6);
  identity(p.matrix);
  p.colour = kPlainColour;
  p.param = 0;
  return 0;
}
PC_R4_OVL(st00, St00_reset_display_matrix, 0x801137A4)

i32 St00_idle_texture_scroll_phase(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_texture_scroll_phase, 0x801137FC)
i32 St00_step_reset_counters(Ps1Address r) {
  next_step(r);
  // The texture step counts in both of these, so values left from earlier use would skip or delay
  // frames.
  prop(r).divider = 0;
  prop(r).frame = 0;
  return 0;
}
PC_R4_OVL(st00, St00_step_reset_counters, 0x80113804)
// Six texture frames, one every third frame, on the two faces of the model.
i32 St00_step_model_texture_frames(Ps1Address r) {
  auto& p = prop(r);
  // Two calls only count and the third draws, so the six texture frames take 18 calls.
  if (p.divider != 2) {
    p.divider = c_u8(p.divider + 1);
    return 0;
  }
  p.divider = 0;
  const Ps1Address pair = c_add(kTextureFrames, 2 * p.frame);
  const i32 u = ps1_r8(pair), v = ps1_r8(pair + 1);
  struct Face {
    ModelRef ref;
    i32 u13, u24, v[4];
  };
  // Corners 0 and 2 share one u offset and corners 1 and 3 the other, while v is listed per
  // corner. With a base of (64, 0) the first face's corners 0 and 1 become (65, 47) and (95, 16).
  const Face faces[] = {{0x10001, 1, 31, {47, 16, 62, 1}}, {0x10000, 31, 62, {62, 1, 47, 16}}};
  for (const Face& f : faces) {
    // The coordinates are written into the model's own table, not into the prop, and nothing here
    // puts the old ones back.
    u8* e = Model_table_entry(p.model, f.ref);
    for (u32 c = 0; c < 4; ++c) {
      e[2 * c] = c_u8(u + (c % 2 == 0 ? f.u13 : f.u24));
      e[2 * c + 1] = c_u8(v + f.v[c]);
    }
  }
  auto& q = prop(r);
  q.frame = c_s8(q.frame + 1);
  // Leaves before a seventh pair would be read. The divider is cleared because the scroll step
  // counts with it next.
  if (q.frame == 6) {
    next_step(r);
    prop(r).divider = 0;
  }
  return 0;
}
PC_R4_OVL(st00, St00_step_model_texture_frames, 0x8011381C)
i32 St00_tick_scroll_and_spawn_side_effects(Ps1Address r) {
  auto& p = prop(r);
  // Six calls count up and the seventh moves on, each shifting z by -73, so the piece travels -511
  // in all. The divider must be cleared here: the two-frame move waits for exactly 2 and would run
  // far past it from 6.
  if (p.divider == 6) {
    next_step(r);
    prop(r).divider = 0;
    ps1_store<i32>(kSceneEyeY, c_add(ps1_load<i32>(kSceneEyeY), kCameraBump));
  } else {
    p.divider = c_u8(p.divider + 1);
  }
  prop(r).pos[2] = c_s16(prop(r).pos[2] - 73);
  if ((psyq_rand() & 3) == 0) St00_spawn_effect_beside_source(r);
  return 0;
}
PC_R4_OVL(st00, St00_tick_scroll_and_spawn_side_effects, 0x80113A6C)
i32 St00_scroll_back_16_and_advance_b(Ps1Address r) { return camera_back(r); }
PC_R4_OVL(st00, St00_scroll_back_16_and_advance_b, 0x80113B00)
i32 St00_step_move_z_two_frames(Ps1Address r) {
  auto& p = prop(r);
  // Two calls move the piece back by 64 units in total.
  p.pos[2] = c_s16(p.pos[2] + 32);
  p.divider = c_u8(p.divider + 1);
  if (p.divider == 2) next_step(r);
  return 0;
}
PC_R4_OVL(st00, St00_step_move_z_two_frames, 0x80113B2C)
i32 St00_idle_texture_scroll_sequence(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_texture_scroll_sequence, 0x80113B70)

i32 St00_copy_f38_from_indexed_record(Ps1Address r) {
  // Param is a signed offset from slot 7: 2 reads slot 9, and 0xFF reads slot 6.
  const Ps1Address other = scene_slot(static_cast<u32>(7 + static_cast<i8>(prop(r).param)));
  if (other == 0) return 0;
  for (u32 a = 0; a < 3; ++a) prop(r).pos[a] = ps1_load<i16>(other + 0x38 + 2 * a);
  return 0;
}
PC_R4_OVL(st00, St00_copy_f38_from_indexed_record, 0x80113BF0)
i32 St00_idle_attachment_subtype_6(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_attachment_subtype_6, 0x80113E9C)

// The effects the props throw up: dust rows on landing, jittered sprites
// beside them.
i32 St00_spawn_land_fx(Ps1Address r) {
  // The dust is put at floor height 0, not at the piece's own y, which has already passed the
  // floor when this is called.
  take_source(kDustKind, prop(r).pos[0], 0, prop(r).pos[2]);
  return 0;
}
PC_R4_OVL(st00, St00_spawn_land_fx, 0x80113C30)
i32 St00_spawn_fx_at_random_side(Ps1Address r) {
  const Ps1Address s = take_source(kJitterKind, 0, 0, 0);
  if (s == 0) return 0;
  // The result is dropped, but the call still advances the generator, so removing it would change
  // the draws that follow.
  psyq_rand();
  const auto& p = prop(r);
  auto& e = ruin_fx(s);
  e.pos[0] = c_s16(p.pos[0] + ((psyq_rand() & 1) ? 386 : -386));
  // The masked draw runs from 0 to 511, so the sprite appears between 207 units above the piece
  // and 304 below it; x and z take one of two fixed sides.
  e.pos[1] = c_s16(p.pos[1] + (psyq_rand() & 0x1FF) - 207);
  e.pos[2] = c_s16(p.pos[2] + ((psyq_rand() & 1) ? 64 : -64));
  e.unk_0f = 0;
  return 0;
}
PC_R4_OVL(st00, St00_spawn_fx_at_random_side, 0x80113C98)
i32 St00_spawn_effect_beside_source(Ps1Address r) {
  const Ps1Address s = take_source(kJitterKind, 0, 0, 0);
  if (s == 0) return 0;
  psyq_rand();
  const auto& p = prop(r);
  auto& e = ruin_fx(s);
  e.pos[0] = c_s16(p.pos[0] + ((psyq_rand() & 1) ? 128 : -128));
  // Always 32 units above the piece, with only the side along x left to chance.
  e.pos[1] = c_s16(p.pos[1] - 32);
  e.pos[2] = p.pos[2];
  e.unk_0f = 0;
  return 0;
}
PC_R4_OVL(st00, St00_spawn_effect_beside_source, 0x80113D64)
i32 St00_spawn_effect_random_x(Ps1Address r) {
  const Ps1Address s = take_source(kJitterKind, 0, 0, 0);
  if (s == 0) return 0;
  const auto& p = prop(r);
  auto& e = ruin_fx(s);
  // The spread is -127 to 128 about the piece, at its own height and depth.
  e.pos[0] = c_s16(p.pos[0] + (psyq_rand() & 0xFF) - 127);
  e.pos[1] = p.pos[1];
  e.pos[2] = p.pos[2];
  // The one spawner that writes 1 here; the two above write 0.
  e.unk_0f = 1;
  return 0;
}
PC_R4_OVL(st00, St00_spawn_effect_random_x, 0x80113E10)

// The zone spawn manager's frame routine and the releases of two families.
i32 St00_dispatch_watch(Ps1Address r) { return run_by(kWatchModes, kRecMode, r, "zone watcher mode table"); }
PC_R4_OVL(st00, St00_dispatch_watch, 0x801116DC)
i32 St00_defer_record_10C_free_0834(Ps1Address r) {
  func_800318D8(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_record_10C_free_0834, 0x80110834)
i32 St00_idle_child_actor_mode(Ps1Address r) { return idle(r); }
PC_R4_OVL(st00, St00_idle_child_actor_mode, 0x80110854)
i32 St00_defer_classE0_free_4148(Ps1Address r) {
  Pool_defer_classE0_free(r);
  return 0;
}
PC_R4_OVL(st00, St00_defer_classE0_free_4148, 0x80114148)

}  // namespace st00
