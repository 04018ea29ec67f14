// Stage overlay 0x19: the mechanical boss's turret: it rides the body's top
// joint and turns with it, throws children at the player from both arms in
// turn, fires twelve-shot volleys from the arm guns, loses its arms to hits
// and, once the body dies, falls and bursts until flag 82 is set.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// Runs the turret on top of the body. While alive it copies its position from the body's joint 0
// on each frame and runs up to three small state machines: the turn that follows the body, the
// throw that uses both arms in turn, and the gun volley. The turn and the throw both steer the
// yaw, so a busy flag lets the throw take it over and hand it back. They also share one counter,
// which the death bursts use again later. Positions and spheres are worked out after the states
// have run, and arm damage is applied at the start of the next frame.
u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i32 h(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
i32 yaw(Ps1Address r) { return h(r, 0x56); }
void add_yaw(Ps1Address r, i32 step) { wh(r, 0x56, c_angle(c_add(yaw(r), step))); }
Ps1Address joint(Ps1Address r, u32 k) { return r + 0x180 + 8 * k; }
void next_state(Ps1Address r) { wb(r, kRecState, c_add(rb(r, kRecState), 1)); }
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr Ps1Address kPlayerPosFx = kPlayerRecordAddr + 0x1C;

// Looks the body up by the id it stored here when it took this record. Callers use the result at
// once, so the body's record has to exist for as long as the turret runs.
Ps1Address body_of(Ps1Address t) { return func_80036294(rb(t, kTurretBodyId)); }
// While the bit is set, St19_update_linked_part leaves out the turning state, so only the throw
// changes the yaw.
void set_busy(Ps1Address r, bool on) {
  wb(r, kTurretFlags, on ? rb(r, kTurretFlags) | kTurretBusy : rb(r, kTurretFlags) & ~kTurretBusy);
}

// An i16 point into a 16.16 triple.
void fx_of(Ps1Address out, Ps1Address point) {
  for (u32 a = 0; a < 3; ++a) ps1_w32(out + 4 * a, static_cast<u32>(c_sll(h(point, 2 * a), 16)));
}
void fx_from_i16(Ps1Address r) { fx_of(r + 0x1C, r + 0x14); }
// `out` := a joint moved by a local offset turned by the turret's yaw.
void joint_offset(Ps1Address r, Ps1Address out, u32 k, i32 a, i32 b, i32 c) {
  fx_of(r + kTurretVector, joint(r, k));
  Position_add_rotated_offset(out, r + kTurretVector, yaw(r), a, b, c);
}
// `out` := a joint plus its matrix applied to a local point.
void joint_matrix_point(Ps1Address r, Ps1Address out, u32 k, i32 x, i32 y, i32 z) {
  const GteVectorShort p{c_s16(x), c_s16(y), c_s16(z), 0};
  GteVectorLong v{};
  ApplyMatrix(&ps1_rec<GteMatrix>(r + 0x1E8 + 32 * k), &p, &v);
  for (u32 a = 0; a < 3; ++a)
    wh(out, 2 * a, c_add(h(joint(r, k), 2 * a), a == 0 ? v.vx : a == 1 ? v.vy : v.vz));
}
// The two centres mirror each other through the sign of the last offset. They serve both as sphere
// centres and as the points where a destroyed arm smokes.
void gun_centres(Ps1Address r) {
  joint_offset(r, r + kTurretGunCentre, 1, 0, -3392, -1688);
  joint_offset(r, r + kTurretGunCentre + 8, 3, 0, -3392, 1688);
}

// The point 3072 sixteenths ahead of the body, where the turret faces.
Ps1Address body_front(Ps1Address r) {
  const Ps1Address b = body_of(r);
  // The offset is added to the 16.16 point given: a copy, not the body's own.
  for (u32 i = 0; i < 12; i += 4) ps1_w32(r + kTurretVector + i, ps1_r32(b + 0x1C + i));
  Position_add_rotated_offset(r + kTurretScratch, r + kTurretVector, yaw(b), 3072, 0, 0);
  return r + kTurretScratch;
}

void explosion(Ps1Address point, i32 size) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, 5);
  ps1_w16(e + 0x02, 0x4080);
  ps1_w8(e + 0x0D, c_u8(size));
  for (u32 a = 0; a < 6; a += 2) ps1_w16(e + 0x38 + a, ps1_r16(point + a));
}

void sphere(Ps1Address r, Ps1Address centre, i32 radius, u32 hit, u32 value, u32 last) {
  func_800341BC(centre, radius, 0, 0x8000, rb(r, 1), r + hit, value, 0, last);
}
// The five spheres on the turret and its arms report to kTurretOwnHit, which St19_step_part_damage
// does not read; only the two gun spheres lead to loss of life. gun_centres has to run first,
// because the gun spheres use its points as they are.
void register_spheres(Ps1Address r) {
  const u32 value = rb(r, 0x73) | 0x5080000u;
  const Ps1Address c = r + kTurretCentre;
  for (u32 i = 0; i < 8; i += 2) ps1_w16(c + i, ps1_r16(joint(r, 0) + i));
  wh(c, 2, c_sub(h(joint(r, 0), 2), 184));
  sphere(r, c, 280, kTurretOwnHit, value, 0x80);
  joint_offset(r, c, 1, 0, 960, 960);
  sphere(r, c, 180, kTurretOwnHit, value, 0x80);
  joint_offset(r, c, 3, 0, 960, -960);
  sphere(r, c, 180, kTurretOwnHit, value, 0x80);
  joint_matrix_point(r, c, 2, 0, 3161, 0);
  sphere(r, c, 280, kTurretOwnHit, value, 0x80);
  joint_matrix_point(r, c, 4, 0, 3161, 0);
  sphere(r, c, 280, kTurretOwnHit, value, 0x80);
  for (u32 k = 0; k < 2; ++k)
    if (h(r, kTurretArmLife + 2 * k) >= 0)
      sphere(r, r + kTurretGunCentre + 8 * k, 140, kTurretArmHit + 8 * k, value, 0);
}
void clear_hit_words(Ps1Address r) {
  for (u32 off : {kTurretOwnHit, kTurretArmHit, kTurretArmHit + 8}) ps1_w32(r + off, 0);
}
// The arm pitches are put in the scratchpad after the animation step, so that the pose build picks
// them up. The addresses are 16 bytes apart, two eight-byte entries, which matches joints 2 and 4,
// the ones that throw.
void pose(Ps1Address r) {
  Actor_anim_step_pose(r);
  ps1_w16(0x1F800138, ps1_r16(r + kTurretPitch));
  ps1_w16(0x1F800148, ps1_r16(r + kTurretPitch + 2));
  Actor_pose_build_yaw(r);
}

bool facing_player(Ps1Address r) {
  return Bearing_in_opposed_windows_vec(r + 0x1C, yaw(r), 1024, kPlayerPosFx, h(kPlayerRecordAddr, 0x56), 2048) != 0;
}

}  // namespace

// The body sets the flash byte when its weak point is hit. It is turned into the joint colour here
// and cleared at the end, so one hit whitens the turret for one frame.
i32 St19_step_actor_with_attachment_flash(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  wh(r, 0x15E, 0);
  wh(r, kTurretRand, psyq_rand());
  const i32 colour = rb(r, kTurretFlash) != 0 ? 0x7FFF : 0x4210;
  for (u32 k = 0; k < 5; ++k) wh(joint(r, k), 6, colour);
  stg::call({kTurretModes, 0}, rb(r, kRecMode), r, "boss turret mode table");
  wb(r, kTurretFlash, 0);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_with_attachment_flash, PLACEHOLDER)

i32 St19_init_part_record(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 0x42);
  wh(r, 0x54, 0);
  wh(r, 0x58, 0);
  func_8002F9C4(r, 0);
  wh(r, 0x64, 0);
  for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
  wh(r, 0x15E, 0);
  for (u32 i = 0; i < 8; ++i) wb(r, 0x70 + i, 0);
  Chase_init(r + kTurretSight, 0, -96);
  ps1_w32(r + kTurretPitch, 0);
  ps1_w32(r + 0x78, kTurretProbe);
  const Ps1Address p = kind_param_row(kKindParamTable20, kBodyKind, 0);
  wb(r, 0x73, ps1_r8(p + 10));
  // An arm's life is the parameter byte times 16, so a byte of 20 gives 320.
  wh(r, kTurretArmLife, c_mul(ps1_r8(p + 12), 16));
  wh(r, kTurretArmLife + 2, c_mul(ps1_r8(p + 12), 16));
  wb(r, kTurretVolleyState, 0);
  wb(r, kTurretVolleyState + 1, 0);
  for (u32 k = 0; k < 5; ++k) wh(joint(r, k), 6, 0x4210);
  ps1_w32(r + kTurretMarkers, 0);
  ps1_w32(r + kTurretMarkers + 4, 0);
  wb(r, kRecMode, 1);
  wb(r, 0xAC, 0);
  func_800322A8(r, 0, 0);
  // The first throw waits 2400 frames, unless a turn of the body clears the counter sooner; later
  // ones wait 300.
  wh(r, kTurretCount, 2400);
  // Starts at 2 to keep the counter just written, and stops before kTurretTurnLimit.
  for (u32 i = 2; i < 8; ++i) wb(r, kTurretCount + i, 0);
  wh(r, kTurretVolleyCount, 180);
  wb(r, kTurretThrowState, 0);
  wb(r, kTurretThrowPhase, 0);
  wb(r, kTurretFlags, 0);
  clear_hit_words(r);
  return 0;
}
PC_R4_OVL(st19, St19_init_part_record, PLACEHOLDER)

i32 St19_step_part_damage(Ps1Address r) {
  for (u32 k = 0; k < 2; ++k) {
    const Ps1Address j = joint(r, 1 + 2 * k), centre = r + kTurretGunCentre + 8 * k;
    const u32 life = kTurretArmLife + 2 * k;
    const u32 d = ps1_r32(r + kTurretArmHit + 8 * k) & 0xFFFFFF;
    if (d != 0) {
      func_8001A050(160, j);
      wh(r, life, c_sub(h(r, life), static_cast<i32>(d)));
      wh(j, 6, 0x7FFF);
    }
    if (h(r, life) >= 0) continue;
    const Ps1Address word = r + kTurretMarkers + 4 * k;
    if (const Ps1Address m = ps1_r32(word)) {
      for (u32 a = 0; a < 6; a += 2) ps1_w16(m + 0x1C + a, ps1_r16(centre + a));
    } else {
      const MarkerArgs& a = ps1_rec<MarkerArgs>(kTurretMarkerArgs);
      // The word stays 0 if no emitter was made, and then both the request and the explosion are
      // repeated on the next frame.
      ps1_w32(word, static_cast<u32>(Stg_particle_emitter_spawn_warmed(centre, a.p1, a.p2, a.p3, a.p4, 0)));
      explosion(centre, 1);
    }
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_part_damage, PLACEHOLDER)

i32 St19_update_linked_part(Ps1Address r) {
  St19_step_part_damage(r);
  func_8003648C(r + kTurretSight, r);
  const bool busy = (rb(r, kTurretFlags) & kTurretBusy) != 0;
  if (rb(r, kRecSubtype) == 0) {
    stg::call({kTurretThrowStates, 0}, rb(r, kTurretThrowState), r, "boss turret throw table");
    // The flag is read again instead of using `busy`, because the throw handler just called may
    // have taken or released the yaw.
    if ((rb(r, kTurretFlags) & kTurretBusy) == 0)
      stg::call({kTurretAliveState, 1}, rb(r, kRecState), r, "boss turret state table");
    stg::call({kTurretVolleyStates, 0}, rb(r, kTurretVolleyState), r, "boss turret volley table");
  } else if (!busy) {
    stg::call({kTurretAliveState, 1}, rb(r, kRecState), r, "boss turret state table");
  }
  const Ps1Address b = body_of(r);
  // Position comes straight from the body's top joint, so the turret itself only decides its yaw
  // and arm pitches.
  for (u32 a = 0; a < 6; a += 2) ps1_w16(r + 0x14 + a, ps1_r16(joint(b, 0) + a));
  fx_from_i16(r);
  pose(r);
  gun_centres(r);
  register_spheres(r);
  clear_hit_words(r);
  return 0;
}
PC_R4_OVL(st19, St19_update_linked_part, PLACEHOLDER)

i32 St19_step_paired_actor_parts(Ps1Address r) {
  St19_step_part_damage(r);
  stg::call({kTurretDeathStates, 1}, rb(r, kRecState), r, "boss turret death table");
  gun_centres(r);
  pose(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_paired_actor_parts, PLACEHOLDER)

i32 St19_step_linked_actor_turn(Ps1Address r) {
  const Ps1Address b = body_of(r);
  const bool signalled = (rb(r, kTurretTurnSignal) & 4) != 0;
  if (rb(r, kRecStep) == 0) {
    if (signalled) {
      wb(r, kRecStep, 1);
      // Low halfword first, this sets the turn limit to 12 and the halfword after it to 8.
      ps1_w32(r + kTurretTurnLimit, 0x0008000C);
      // QUIRK: the turn's frame counter is the throw countdown: a turn signal
      // clears what is left of it, so the next throw starts at once.
      wh(r, kTurretCount, 0);
      wb(r, kTurretRamp, 0);
    } else {
      add_yaw(r, func_80031BEC(r + 0x14, body_front(r), yaw(r), 32));
    }
    return 0;
  }
  if (rb(r, kRecStep) != 1 || !signalled) return 0;
  wh(r, kTurretCount, c_add(h(r, kTurretCount), 1));
  // A loop, not a single test, so that several table entries with the same frame number are all
  // taken, the last one winning. The ramp index stops at 4.
  while (rb(r, kTurretRamp) < 4 && h(r, kTurretCount) == h(kTurretRampFrames, 2 * rb(r, kTurretRamp))) {
    wh(r, kTurretTurnLimit, h(kTurretRampLimits, 2 * rb(r, kTurretRamp)));
    wb(r, kTurretRamp, c_add(rb(r, kTurretRamp), 1));
  }
  add_yaw(r, func_80031BEC(r + 0x14, body_front(r), yaw(r), h(r, kTurretTurnLimit)));
  // The turn ends only when both yaws are equal, and then the signal is dropped so that the next
  // one starts a new ramp.
  if (yaw(r) == yaw(b)) {
    wb(r, kTurretTurnSignal, 0);
    wb(r, kRecStep, 0);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_linked_actor_turn, PLACEHOLDER)

// ---- throws ----

namespace {
// If no record is free, kTurretHolding stays clear and the throw tries again on the next frame.
void take_child(Ps1Address r) {
  const Ps1Address c = func_80031518();
  if (c == 0) return;
  ps1_w8(c, 1);
  ps1_w8(c + 4, 0);
  ps1_w8(c + 2, 2);
  ps1_w8(c + 3, 0);
  ps1_w8(c + 0x0D, 2);
  ps1_w32(r + kTurretChild, c);
  wb(r, kTurretFlags, rb(r, kTurretFlags) | kTurretHolding);
  wb(r, kTurretLetGo, 10);
}
}  // namespace

// One cycle throws with arm 0 and then with arm 1. Phase 0 takes a child, phase 1 carries and aims
// it until it is let go. The counter stays at 0 between the two throws, so the second arm follows
// without a pause.
i32 St19_step_aim_release_child(Ps1Address r) {
  if (h(r, kTurretCount) != 0) {
    wh(r, kTurretCount, c_sub(h(r, kTurretCount), 1));
    return 0;
  }
  set_busy(r, true);
  const u32 arm = rb(r, kTurretArm) & 1;
  if (rb(r, kTurretThrowPhase) == 0) {
    // Only the first arm has to turn towards the player before taking a child; by the second throw
    // the turret has already been aimed.
    if (arm == 0) {
      add_yaw(r, func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 32));
      if (facing_player(r)) take_child(r);
    } else {
      take_child(r);
    }
  }
  if ((rb(r, kTurretFlags) & kTurretHolding) == 0) return 0;
  const Ps1Address child = ps1_r32(r + kTurretChild);
  const u32 k = arm == 0 ? 2 : 4;
  // The child is pinned to the hand on every frame, on joint 2 or 4 with the sideways offset
  // mirrored. Its 16.16 position is then brought level with it.
  joint_matrix_point(r, child + 0x14, k, arm == 0 ? -1024 : 1024, 4576, -352);
  fx_from_i16(child);
  if (rb(r, kTurretThrowPhase) == 0) {
    wb(r, kTurretThrowPhase, 1);
    return 0;
  }
  const Ps1Address j = joint(r, k);
  // Steers by the line from the arm joint to the child instead of by the turret's own yaw, so it
  // is the held child that ends up pointing at the player.
  add_yaw(r, func_80031BEC(j, kPlayerPos, Bearing_between_svec(j, child + 0x14), 32));
  const u32 pitch = kTurretPitch + 2 * arm;
  const i32 p = h(r, pitch);
  // The arm follows the player only within the upper quarter turn.
  if (p == 0 || p > 3072) wh(r, pitch, c_angle(c_add(p, Bearing_step_pitch(j, kPlayerPos, p, 32))));
  // Byte 0x0C of the child stays 0 until it is ready to be thrown; only then does the let-go
  // counter of 10 start to run.
  if (rb(child, 0x0C) == 0) return 0;
  wb(r, kTurretLetGo, c_sub(rb(r, kTurretLetGo), 1));
  if (rb(r, kTurretLetGo) != 0) return 0;
  wh(child, 0x64, Bearing_between_svec(j, child + 0x14));
  // Adding 0x80 sets the top bit as the sign of release and keeps the lower bits, so 1 becomes
  // 0x81.
  wb(child, 0x0C, c_add(rb(child, 0x0C), 0x80));
  wb(r, kTurretThrowPhase, 0);
  wb(r, kTurretFlags, rb(r, kTurretFlags) & ~kTurretHolding);
  if (arm == 0) {
    wb(r, kTurretLetGo, 10);
    wb(r, kTurretArm, 1);
  } else {
    wb(r, kTurretArm, 0);
    // After the second arm the throw state moves on to lowering the arms. The busy flag stays set
    // until St19_track_target_and_turn clears it.
    wb(r, kTurretThrowState, 1);
    wh(r, kTurretCount, 300);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_aim_release_child, PLACEHOLDER)

i32 St19_unwind_two_angles_then_mode_2(Ps1Address r) {
  for (u32 k = 0; k < 2; ++k) {
    const u32 pitch = kTurretPitch + 2 * k;
    if (h(r, pitch) > 2048) {
      wh(r, pitch, c_angle(c_add(h(r, pitch), 32)));
    } else {
      wh(r, pitch, 0);
      // The throw phase is borrowed as two done bits, one for each arm. It is cleared again below,
      // since the next throw expects phase 0.
      wb(r, kTurretThrowPhase, rb(r, kTurretThrowPhase) | (1 << k));
    }
  }
  if ((rb(r, kTurretThrowPhase) & 3) == 3) {
    wb(r, kTurretThrowState, 2);
    wb(r, kTurretThrowPhase, 0);
  }
  return 0;
}
PC_R4_OVL(st19, St19_unwind_two_angles_then_mode_2, PLACEHOLDER)

i32 St19_track_target_and_turn(Ps1Address r) {
  const i32 step = func_80031BEC(r + 0x14, body_front(r), yaw(r), 32);
  add_yaw(r, step);
  if (step == 0 && rb(body_of(r), kRecState) != 5) {
    set_busy(r, false);
    wb(r, kTurretThrowState, 0);
    wb(r, kTurretTurnSignal, 0);
    wb(r, kRecStep, 0);
  }
  return 0;
}
PC_R4_OVL(st19, St19_track_target_and_turn, PLACEHOLDER)

// ---- volleys ----

i32 St19_countdown_then_wait_player_not_below(Ps1Address r) {
  if (h(r, kTurretVolleyCount) != 0) wh(r, kTurretVolleyCount, c_sub(h(r, kTurretVolleyCount), 1));
  if (h(r, kTurretVolleyCount) != 0 || h(kPlayerPos, 2) > h(r, 0x16)) return 0;
  wb(r, kTurretFlags, rb(r, kTurretFlags) | kTurretVolley);
  wb(r, kTurretVolleyState, 1);
  wb(r, kTurretShots, 0);
  return 0;
}
PC_R4_OVL(st19, St19_countdown_then_wait_player_not_below, PLACEHOLDER)

i32 St19_step_paired_shot_volley(Ps1Address r) {
  const u32 shots = rb(r, kTurretShots);
  // The six table rows are used twice, so shot 8 takes row 2 at byte offset 16.
  const u32 n = shots < 6 ? shots : shots - 6;
  // A reload value of 5 means five waiting frames between shots, so the guns fire on every sixth
  // frame.
  if (h(r, kTurretVolleyCount) != 0) {
    wh(r, kTurretVolleyCount, c_sub(h(r, kTurretVolleyCount), 1));
    return 0;
  }
  func_8001A050(435, r + 0x14);
  const Ps1Address row = kTurretVolleyRows + 8 * n;
  const i32 o1 = h(row, 0), o2 = h(row, 2), o3 = h(row, 4), turn = h(row, 6);
  // Both arms use the same row, with the heading offset and the third position offset mirrored for
  // arm 1. An arm that cannot fire is skipped, but the shot still counts towards the twelve.
  for (const u32 arm : {1u, 0u}) {
    // QUIRK: an arm at exactly 0 life keeps its gun sphere (>= 0) but fires only above 0.
    if (h(r, kTurretArmLife + 2 * arm) <= 0) continue;
    const Ps1Address shot = func_80031518();
    if (shot == 0) continue;
    ps1_w8(shot, 3);
    ps1_w8(shot + 2, 1);
    ps1_w8(shot + 4, 0);
    ps1_w8(shot + 0x0F, 4);
    const i32 flight = arm == 1 ? c_angle(c_sub(c_sub(yaw(r), turn), 1)) : c_angle(c_add(yaw(r), turn));
    joint_offset(r, shot + 0x14, arm == 1 ? 3 : 1, o1, o2, arm == 1 ? c_neg(o3) : o3);
    fx_from_i16(shot);
    // Has to follow joint_offset, which uses kTurretVector itself.
    Offset_rotate_y(r + kTurretVector, flight, 1536, 0, 0);
    func_80030150(r + kTurretVector, r + kTurretScratch);
    wh(shot, 0x44, c_mul(h(r, kTurretScratch), 256));
    // Only x and z are taken from the direction, so the shot sets off level.
    wh(shot, 0x46, 0);
    wh(shot, 0x48, c_mul(h(r, kTurretScratch + 4), 256));
  }
  wb(r, kTurretShots, static_cast<i32>(shots + 1));
  if (shots + 1 >= 12) {
    wb(r, kTurretVolleyState, 0);
    wh(r, kTurretVolleyCount, 180);
  } else {
    wh(r, kTurretVolleyCount, 5);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_paired_shot_volley, PLACEHOLDER)

// ---- death ----

i32 St19_start_clip_01_with_sound_1B4(Ps1Address r) {
  wb(r, 0xAC, 1);
  func_800322A8(r, 1, 0);
  next_state(r);
  Sound_queue_command(436, 0, 0);
  if (rb(r, kTurretFlags) & kTurretHolding) func_800318D8(ps1_r32(r + kTurretChild));
  return 0;
}
PC_R4_OVL(st19, St19_start_clip_01_with_sound_1B4, PLACEHOLDER)

i32 St19_reset_speed_y_on_fA6_mask_01(Ps1Address r) {
  if (rb(r, 0xA6) & 1) {
    next_state(r);
    wh(r, 0x46, 0);
    wh(r, 0x4E, 64);
  }
  return 0;
}
PC_R4_OVL(st19, St19_reset_speed_y_on_fA6_mask_01, PLACEHOLDER)

i32 St19_step_actor_fall_and_impact(Ps1Address r) {
  func_8002FEA4(r, 0, h(r, 0x46), 0);
  wh(r, 0x46, c_add(h(r, 0x46), h(r, 0x4E)));
  if ((func_8004B414(r) & 0x3000) == 0) return 0;
  Sound_queue_command(437, 0, 0);
  next_state(r);
  wb(r, 0xAC, 2);
  func_800322A8(r, 2, 0);
  Camera_set_shake_from_distance(15, 2000, 5000, r + 0x14);
  // The landed turret is sunk by 288, and its 16.16 y is rewritten to match so that the two
  // positions agree.
  wh(r, 0x16, c_add(h(r, 0x16), 288));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(h(r, 0x16), 16)));
  // The counter is cleared so that the first burst comes at once.
  wh(r, kTurretCount, 0);
  return 0;
}
PC_R4_OVL(st19, St19_step_actor_fall_and_impact, PLACEHOLDER)

i32 St19_emit_point_fx_until_flag_52(Ps1Address r) {
  if (h(r, kTurretCount) != 0) {
    wh(r, kTurretCount, c_sub(h(r, kTurretCount), 1));
  } else {
    const u32 pick = static_cast<u32>(h(r, kTurretRand));
    const Ps1Address row = kTurretBurstRows + 10 * (pick & 7);
    for (u32 i = 0; i < 8; ++i) ps1_w8(r + kTurretScratch + i, ps1_r8(row + 2 + i));
    const Ps1Address j = joint(r, ps1_r8(row));
    const Ps1Address e = func_80031618();
    if (e != 0) {
      ps1_w8(e, 5);
      ps1_w16(e + 0x02, 0x4080);
      ps1_w8(e + 0x0D, c_u8(static_cast<i32>(pick & 3)));
      for (u32 a = 0; a < 3; ++a) wh(e, 0x38 + 2 * a, c_add(h(j, 2 * a), h(r, kTurretScratch + 2 * a)));
    }
    wh(r, kTurretCount, 4);
  }
  if (Sce_flag_test(kStoryFlagBossDown) != 0) next_state(r);
  return 0;
}
PC_R4_OVL(st19, St19_emit_point_fx_until_flag_52, PLACEHOLDER)

i32 St19_step_paired_part_actor_state_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_paired_part_actor_state_04_idle, PLACEHOLDER)

i32 St19_defer_record_3C0_free_4104(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st19, St19_defer_record_3C0_free_4104, PLACEHOLDER)

}  // namespace st19
