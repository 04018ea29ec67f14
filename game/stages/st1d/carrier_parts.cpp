// Stage overlay 0x1D: the troop carrier's rider (kind 0x59), which rides on
// it and holds the two door parts (kind 0x48) on its joints 1 and 2; the
// parts guard the carrier, pass every point of their damage on to it, open
// and close as its doors and burst when spent.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1d/carrier.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
namespace {
using namespace stg::foe;

inline constexpr u32 kEvent = 0xA6, kControl = 0xA7, kClip = 0xAC, kClipPlaying = 0xAD;
inline constexpr u32 kTint = 0x15E, kScale = 0x158, kRoot = 0x160, kMatrices = 0x1E8;
inline constexpr u32 kLife = 0x6E, kMaxLife = 0xB0, kLifeBefore = 0xB2, kHitValue = 0x73;
inline constexpr u32 kWorkFx = 0x308, kWork = 0x318;
inline constexpr u16 kNormal = 0x4210, kFlash = 0x7FFF;

void tint(Ps1Address r, u16 c) { ps1_w16(r + kTint, c); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// The 24 bytes from 0x14 end exactly where the copy at 0x2C begins, so the ranges do not overlap
// and memcpy is allowed.
void copy_prev_position(Ps1Address r) { std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 24); }
u8 param(Ps1Address r, u32 n) { return ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + n); }
Ps1Address carrier_of(Ps1Address r) { return carrier_record(b(r, kPartCarrier)); }
Ps1Address rider_of(Ps1Address r) { return carrier_record(b(r, kPartRider)); }
u8 subtype(Ps1Address r) { return b(r, kRecSubtype); }
// The rider's matrix of joint 1 (subtype 0) or joint 2 (subtype 1).
Ps1Address rider_matrix(Ps1Address part) { return rider_of(part) + kMatrices + 32 * (1 + subtype(part)); }
// Copies the rider's 32-byte joint matrix into the part's root; subtype 1 reads kMatrices + 64,
// joint 2. It has to run before Actor_joint_pose_build, which takes that root.
void take_root(Ps1Address part) { std::memcpy(ps1_to_host(part + kRoot), ps1_to_host(rider_matrix(part)), 32); }
bool wrecked(Ps1Address r) { return state(r) == 2; }
bool at_hold(Ps1Address r) { return c_s8(b(r, kControl)) == -1; }
// A clip chosen for a part: both clip bytes and its frame 0 pose.
void part_clip(Ps1Address r, i32 c) {
  // Both bytes change together because the clip selection compares against kClipPlaying; a stale
  // value there would restart the clip at frame 0 on the next call.
  set_b(r, kClip, c);
  set_b(r, kClipPlaying, c);
  Actor_anim_select_no_yaw_pose(r, c, 0);
}

// With offsets in sixteenths, -3840 means 240 units and 2080 means 130. The side and weak volumes
// share joint 7, and only the weak one costs life.
constexpr HitVolume kVolumes[4] = {{0, 40, -800, 0, 200, kPartBodyHit, 128},
                                {7, 120, -3840, 2080, 70, kPartLeftHit, 128},
                                {7, 120, -3840, -2080, 70, kPartRightHit, 128},
                                {7, 120, -3840, 0, 70, kPartWeakHit, 0}};

void queue_volumes(Ps1Address r) { queue_hit_volumes(r, kVolumes, {kWorkFx, kWork, kHitValue}); }
void ping_volumes(Ps1Address r) {
  // The weak volume is left out since damage() judges it separately. Each other volume that was
  // hit plays its own sound, so one frame can play up to three.
  for (const HitVolume& v : kVolumes)
    if (v.hit != kPartWeakHit && (w(r, v.hit) & 0xFFFFFF) != 0) sound(r, kSoundEnemyNoDamage);
}

// Turns this frame's hit results into damage. A guarded part loses no life and only shares the
// flash that a hit on a part asked for; an open one takes the weak volume's damage from itself and
// the carrier alike.
void damage(Ps1Address r) {
  const Ps1Address c = carrier_of(r);
  if (b(r, kPartFlags) & kPartGuarded) {
    if (b(c, kCarrierFlash) != 0) {
      tint(r, kFlash);
      set_b(c, kCarrierFlash, b(c, kCarrierFlash) - 1);
    } else {
      ping_volumes(r);
    }
    return;
  }
  const i32 d = w(r, kPartWeakHit) & 0xFFFF;
  if (d == 0) {
    ping_volumes(r);
    return;
  }
  set_h(r, kLifeBefore, h(r, kLife));
  set_h(r, kLife, c_sub(h(r, kLife), d));
  set_h(c, kCarrierLifeBefore, h(c, kCarrierLife));
  set_h(c, kCarrierLife, c_sub(h(c, kCarrierLife), d));
  // Subtype 0 asks for one flash and subtype 1 for two; a guarded part uses up one each time it
  // flashes.
  set_b(c, kCarrierFlash, 1 + subtype(r));
  // Life must fall below zero: with 64 left, a hit of 64 leaves 0 and the part survives until the
  // next damaging hit.
  if (h(r, kLife) < 0) {
    set_b(r, kRecState, 2);
    set_b(r, kPartCountdown, 60);
    // Keeps the last joint matrix, because a wrecked part no longer follows the rider's joints.
    take_root(r);
    set_b(c, kCarrierParts + subtype(r), kOwnDoor);
    set_b(rider_of(r), kRiderParts + subtype(r), kOwnDoor);
  } else {
    set_h(r, kPartKnockSum, c_add(h(r, kPartKnockSum), d));
    // The sum loses 1 per step, so hits must come close together. With a threshold of 40, a hit of
    // 20 decays to 15 after five steps, and a hit of 25 then reaches 40 and knocks the carrier.
    if (h(r, kPartKnockSum) >= param(r, 9)) {
      set_h(r, kPartKnockSum, 0);
      sound(r, kSoundEnemyKnockBack);
      or_b(c, kCarrierFlags, kCarrierKnocked);
    } else {
      sound(r, kSoundEnemyHit);
    }
  }
  tint(r, kFlash);
}

}  // namespace

// ---- The rider ----

i32 Stg_object_with_children_run(Ps1Address r) {
  copy_prev_position(r);
  tint(r, kNormal);
  stg::call({kRiderModes, 1}, b(r, kRecMode), r, "rider mode table");
  return 0;
}
PC_R4_OVL(st1d, Stg_object_with_children_run, 0x8010CD64)

i32 Stg_init_object_with_children(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  func_8002F9C4(r, 0);
  set_w(r, 0x78, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 0x200);
  tint(r, kNormal);
  func_800322A8(r, 0, 0);
  for (u32 s = 0; s < 2; ++s) {
    const Ps1Address p = Pool_take_class20_actor();
    // MENDED: a part the full pool did not give counts as wrecked (id 0xFF),
    // not as id 0, which names the player's record.
    set_b(r, kRiderParts + s, kOwnDoor);
    if (p == 0) continue;
    set_b(p, 0, 1);
    set_b(p, 2, kKindDoorPart);
    set_b(p, kRecSubtype, s);
    set_b(p, kRecSlot, 0);
    set_yaw(p, yaw(r));
    set_b(p, kPartCarrier, b(r, kPartCarrier));
    set_b(p, kPartRider, b(r, 1));
    set_b(p, 0x0E, 0);
    set_b(p, 0x0F, 0);
    // Joint positions are 8 bytes apart from 0x180, so the parts start at 0x188 and 0x190, joints
    // 1 and 2.
    const Ps1Address j = r + 0x180 + 8 * (1 + s);
    for (u32 a = 0; a < 3; ++a) {
      set_h(p, 0x14 + 2 * a, h(j, 2 * a));
      set_w(p, 0x1C + 4 * a, static_cast<u32>(c_sll(h(j, 2 * a), 16)));
    }
    set_b(r, kRiderParts + s, b(p, 1));
  }
  // The carrier gets the same two ids as the rider; damage() must clear both copies when a part is
  // wrecked.
  const Ps1Address c = carrier_record(b(r, kPartCarrier));
  set_b(c, kCarrierParts, b(r, kRiderParts));
  set_b(c, kCarrierParts + 1, b(r, kRiderParts + 1));
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st1d, Stg_init_object_with_children, 0x8010CDE4)

i32 Stg_object_with_children_step(Ps1Address r) {
  const Ps1Address c = carrier_record(b(r, kPartCarrier));
  if (h(c, kCarrierLife) < 0) {
    set_b(r, kRecMode, 2);
    return 0;
  }
  if (!(b(c, kCarrierFlags) & kCarrierStopped)) func_80032488(r);
  for (u32 s = 0; s < 2; ++s) {
    // Read as signed, kOwnDoor (0xFF) becomes -1, so the test below skips an empty slot, and id 0
    // as well.
    const i8 id = c_s8(b(r, kRiderParts + s));
    if (id <= 0) continue;
    const Ps1Address p = carrier_record(c_u8(id));
    // A spent part is no longer moved, so its wreck stays where it broke off.
    if (h(p, kLife) < 0) continue;
    std::memcpy(ps1_to_host(p + 0x14), ps1_to_host(r + 0x180 + 8 * (1 + s)), 6);
  }
  return 0;
}
PC_R4_OVL(st1d, Stg_object_with_children_step, 0x8010CF78)

i32 St1d_defer_record_3C0_free_D084(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_D084, 0x8010D084)

// ---- The door parts ----

i32 Stg_linked_part_run(Ps1Address r) {
  stg::save_previous_pose(r);
  tint(r, kNormal);
  set_h(r, kPartRandom, psyq_rand());
  // Adds half a turn, 2048 of 4096, to the bearing between carrier and part.
  set_yaw(r, c_add(Bearing_between_svec(carrier_of(r) + 0x14, r + 0x14), 2048));
  stg::call({kPartModes, 0}, b(r, kRecMode), r, "door part mode table");
  // Cleared only after the mode handler has read them, so that a hit is not counted again on the
  // next run.
  for (const HitVolume& v : kVolumes) set_w(r, v.hit, 0);
  return 0;
}
PC_R4_OVL(st1d, Stg_linked_part_run, 0x8010AD08)

i32 Stg_linked_part_init(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  func_8002F9C4(r, 0);
  set_b(r, kRecMode, 1);
  set_b(r, kClip, 0);
  set_b(r, kClipPlaying, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 0x1000);
  Actor_anim_select_no_yaw_pose(r, 0, 0);
  take_root(r);
  Actor_joint_pose_build(r, r + kRoot);
  set_w(r, 0x78, 0);
  tint(r, kNormal);
  // A table value of 10 gives 640 life; even 255 gives 16320, which still fits the signed
  // halfword.
  const i32 life = c_sll(param(r, 8), 6);
  for (const u32 off : {kLife, kMaxLife, kLifeBefore}) set_h(r, off, life);
  // A part starts guarded, so hits cost no life until this flag is cleared.
  or_b(r, kPartFlags, kPartGuarded);
  set_b(r, kHitValue, param(r, 10));
  return 0;
}
PC_R4_OVL(st1d, Stg_linked_part_init, 0x8010ADCC)

i32 Stg_step_linked_part_damage(Ps1Address r) {
  // Taken before damage(), so a part wrecked in this very step still queues its volumes one last
  // time, and later steps skip both damage and volumes.
  const bool was_wrecked = wrecked(r);
  if (!was_wrecked) {
    if (h(r, kPartKnockSum) != 0) set_h(r, kPartKnockSum, h(r, kPartKnockSum) - 1);
    damage(r);
    // The state is chosen anew from the dash flag on every step before dispatch, unless damage()
    // has just set the wrecked state 2.
    if (!wrecked(r)) set_b(r, kRecState, (b(r, kPartFlags) & kPartDash) ? 1 : 0);
  }
  stg::call({kPartStates, 1}, state(r), r, "door part state table");
  Actor_anim_step_pose(r);
  if (wrecked(r)) {
    Actor_joint_pose_build(r, r + kRoot);
  } else {
    take_root(r);
    Actor_joint_pose_build(r, r + kRoot);
    // A fast carrier makes the part advance its clip twice per step, and the pose is rebuilt to
    // match the second advance.
    if (b(carrier_of(r), kCarrierFlags) & kCarrierFast) {
      Actor_anim_step_pose(r);
      Actor_joint_pose_build(r, r + kRoot);
    }
  }
  if (!was_wrecked) queue_volumes(r);
  return 0;
}
PC_R4_OVL(st1d, Stg_step_linked_part_damage, 0x8010AF10)

i32 St1d_defer_record_3C0_free_B5B4(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_defer_record_3C0_free_B5B4, 0x8010B5B4)

i32 Subcity_select_actor_clip_from_flags(Ps1Address r) {
  // A moving carrier forces clip 1. When it has stopped, the first matching flag wins, so open and
  // held together (0x18) give clip 3; with none of the four set, the current clip goes on.
  i32 c = 1;
  if (b(carrier_of(r), kCarrierFlags) & kCarrierStopped) {
    const u8 f = b(r, kPartFlags);
    if (f & kPartIdle) c = 0;
    else if (f & kPartOpen) c = 3;
    else if (f & kPartHeld) c = 4;
    else if (f & kPartClose) c = 5;
    else return 0;
  }
  if (c != b(r, kClipPlaying)) part_clip(r, c);
  return 0;
}
PC_R4_OVL(st1d, Subcity_select_actor_clip_from_flags, 0x8010B5D4)

i32 Subcity_start_actor_clip_5_unless_f0E_bit_2(Ps1Address r) {
  if (b(r, kPartFlags) & kPartIdle) {
    set_b(r, kRecState, 0);
    return 0;
  }
  part_clip(r, 5);
  set_step(r, 1);
  return 0;
}
PC_R4_OVL(st1d, Subcity_start_actor_clip_5_unless_f0E_bit_2, 0x8010B6F8)

i32 Subcity_wait_actor_fa7_then_mode_0(Ps1Address r) {
  if (at_hold(r)) enter(r, 0, 0);
  return 0;
}
PC_R4_OVL(st1d, Subcity_wait_actor_fa7_then_mode_0, 0x8010B75C)

i32 St1d_step_countdown_point_fx(Ps1Address r) {
  // Counting from 60, a burst comes at each multiple of four down to 4, fifteen in all. The call
  // that finds 0 switches to mode 2 instead.
  const u8 left = b(r, kPartCountdown);
  if (left == 0) {
    set_b(r, kRecMode, 2);
    set_b(r, kPartCountdown, 0xFF);
    return 0;
  }
  if ((left & 3) == 0) carrier_burst(r, kPartBursts, kPartRandom, kPartBurstOffset);
  set_b(r, kPartCountdown, left - 1);
  return 0;
}
PC_R4_OVL(st1d, St1d_step_countdown_point_fx, 0x8010B77C)

}  // namespace st1d
