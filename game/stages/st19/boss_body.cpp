// Stage overlay 0x19: the mechanical boss's body: its start, the frame that
// walks, fires and registers its spheres, its damage and death, the walking
// states over the waypoint network and the pieces it drops.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st19/st19.h"

namespace st19 {
namespace {

// Runs the boss's walking body. The frame entry saves the last position, resets the colours and
// dispatches on the mode byte: one handler sets the record up and takes a turret, one runs the
// living frame, one plays the death. A living frame applies the damage gathered since the last
// one, moves through the walking states, aims and fires, then builds the pose and registers the
// hit spheres from the new joints. The hit words are shared state: damage is read from them at the
// start of a frame and they are cleared at its end. Mode and state bytes carry control from frame
// to frame, so handlers advance them instead of waiting.
u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i32 h(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
i32 yaw(Ps1Address r) { return h(r, 0x56); }
Ps1Address joint(Ps1Address r, u32 k) { return r + 0x180 + 8 * k; }
bool clip_ended(Ps1Address r) { return (rb(r, 0xA7) & 0x80) != 0; }
u8 key(Ps1Address r) { return rb(r, 0xA6); }
void next_state(Ps1Address r) { wb(r, kRecState, c_add(rb(r, kRecState), 1)); }
void sound_at(i32 id, Ps1Address point) { func_8001A050(id, point); }
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr Ps1Address kPlayerPosFx = kPlayerRecordAddr + 0x1C;

// Each joint entry is eight bytes, a point of three halfwords and a colour at +6, so this leaves
// the positions alone.
void joint_colours(Ps1Address r, i32 c) {
  for (u32 k = 0; k < 8; ++k) wh(joint(r, k), 6, c);
}
void set_flag_bits(Ps1Address r, u8 set, u8 clear) {
  wb(r, kBodyFlags, (rb(r, kBodyFlags) & ~clear) | set);
}
bool active(Ps1Address r) { return (rb(r, kBodyFlags) & kBodyActive) != 0; }
// One halfword write sets two bytes, low byte first: the limit becomes 0x0C (12) and the tenths
// carry beside it becomes 8.
void reset_turn_limit(Ps1Address r) { ps1_w16(r + kBodyTurnLimit, 0x080C); }
// An i16 point (three halfwords) into a 16.16 triple.
void fx_of(Ps1Address out, Ps1Address point, i32 dy) {
  ps1_w32(out, static_cast<u32>(c_sll(h(point, 0), 16)));
  ps1_w32(out + 4, static_cast<u32>(c_sll(c_add(h(point, 2), dy), 16)));
  ps1_w32(out + 8, static_cast<u32>(c_sll(h(point, 4), 16)));
}
// The record's i16 position := a point (y moved by dy), and its 16.16 one.
void place_at(Ps1Address r, Ps1Address point, i32 dy) {
  wh(r, 0x14, h(point, 0));
  wh(r, 0x16, c_add(h(point, 2), dy));
  wh(r, 0x18, h(point, 4));
  fx_of(r + 0x1C, r + 0x14, 0);
}
void fx_from_i16(Ps1Address r) { fx_of(r + 0x1C, r + 0x14, 0); }

Ps1Address marker(Ps1Address point, Ps1Address args) {
  const MarkerArgs& a = ps1_rec<MarkerArgs>(args);
  return pc_hook_marker_make(point, a.p1, a.p2, a.p3, a.p4);
}
void move_marker(Ps1Address m, Ps1Address point, i32 dy) {
  wh(m, 0x1C, h(point, 0));
  wh(m, 0x1E, c_add(h(point, 2), dy));
  wh(m, 0x20, h(point, 4));
}
// A kind-0x80 explosion effect at (x, y + dy, z) of a point.
void explosion(Ps1Address point, i32 dy, i32 size) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, 5);
  ps1_w16(e + 0x02, 0x4080);
  ps1_w8(e + 0x0D, c_u8(size));
  wh(e, 0x38, h(point, 0));
  wh(e, 0x3A, c_add(h(point, 2), dy));
  wh(e, 0x3C, h(point, 4));
}
// A kind-0x0F flash effect at a record's position.
void flash_at(Ps1Address r) {
  const Ps1Address e = func_80031618();
  if (e == 0) return;
  ps1_w8(e, 3);
  ps1_w16(e + 0x02, 0x030F);
  ps1_w8(e + 0x0C, 1);
  for (u32 i = 0; i < 6; i += 2) ps1_w16(e + 0x1C + i, ps1_r16(r + 0x14 + i));
}

void shake(Ps1Address r) { Camera_set_shake_from_distance(15, 2000, 5000, r + 0x14); }

// The hit routine gets the centre from kBodyCentre, one scratch point reused by every body sphere.
// `hit` is the offset of the word in this record where damage for the sphere is gathered.
void sphere(Ps1Address r, Ps1Address centre, i32 radius, u32 hit, u32 value, u32 last) {
  if (centre != r + kBodyCentre)
    for (u32 i = 0; i < 8; i += 2) ps1_w16(r + kBodyCentre + i, ps1_r16(centre + i));
  func_800341BC(r + kBodyCentre, radius, 0, 0x8000, rb(r, 1), r + hit, value, 0, last);
}
// Copies the whole joint entry into the scratch centre and then shifts y. Positive y is down, so a
// dy of -32 raises the sphere above its joint.
void joint_sphere(Ps1Address r, u32 k, i32 dy, i32 radius, u32 hit, u32 value, u32 last) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + kBodyCentre + i, ps1_r16(joint(r, k) + i));
  wh(r, kBodyCentre + 2, c_add(h(joint(r, k), 2), dy));
  sphere(r, r + kBodyCentre, radius, hit, value, last);
}
// The centre starts 160 below the joint and is then pushed 704 sixteenths (44 units) forward along
// the body's yaw, so the sphere swings round with the body.
void front_sphere(Ps1Address r, u32 k, u32 value) {
  fx_of(r + kBodyScratch, joint(r, k), 160);
  Position_add_rotated_offset(r + kBodyCentre, r + kBodyScratch, yaw(r), 704, 0, 0);
  sphere(r, r + kBodyCentre, 163, kBodyArmourHit, value, 0x80);
}
// Must run after the pose is built, since the centres come from the joints. Hits on joint 0 go to
// the weak-point word, the only one that costs the body life. The armour spheres share a word that
// St19_apply_body_and_part_damage does not subtract from anything. A muzzle keeps its sphere only
// while its life is above 0.
void register_spheres(Ps1Address r) {
  const u32 value = rb(r, kBodyHitValue) | 0x5080000u;
  joint_sphere(r, 0, 64, 180, kBodyWeakHit, value, 0);
  joint_sphere(r, 1, 20, 160, kBodyArmourHit, value, 0x80);
  joint_sphere(r, 2, 89, 160, kBodyArmourHit, value, 0x80);
  joint_sphere(r, 5, 89, 160, kBodyArmourHit, value, 0x80);
  front_sphere(r, 3, value);
  front_sphere(r, 6, value);
  const u32 muzzle = rb(r, kBodyHitValue) | 0x4080000u;
  // For m = 0 and 1 the expression 4 + 3 * m gives joints 4 and 7, the same pair muzzle_joint
  // returns.
  for (u32 m = 0; m < 2; ++m)
    if (h(r, kBodyMuzzleLife + 2 * m) > 0) joint_sphere(r, 4 + 3 * m, -32, 36, kBodyMuzzleHit + 8 * m, muzzle, 0);
}

// Turns keyframe bits into foot flags. Bit 1 plants a foot, which stops the walk; bit 4 lifts it
// and lets the body move again. St19_walk_and_snap_to_waypoint moves only while kBodyMoving is
// set, and it runs before this call, so a change made here takes effect on the next frame.
void footfalls(Ps1Address r) {
  u8 f = rb(r, kBodyFlags);
  const u8 k = key(r);
  const bool shake_done = ps1_r8(kCameraShakeAmount) == 0;
  if (k & 1) {
    f = static_cast<u8>(f & ~kBodyMoving);
    // kBodyFootDown latches the step, so the sound plays once however long the keyframe lasts.
    // While the foot stays down, the shake is started again each time it has run out.
    if ((f & kBodyFootDown) == 0) {
      sound_at(432, r + 0x14);
      shake(r);
    } else if (shake_done) {
      shake(r);
    }
    f |= kBodyFootDown;
  } else if (f & kBodyFootDown) {
    f = static_cast<u8>(f & ~kBodyMoving);
    if (shake_done) shake(r);
  }
  // The mask 3 drops both foot flags before kBodyMoving is set, which rearms the footfall sound
  // for the next step.
  if (k & 4) f = static_cast<u8>((f & ~3) | kBodyMoving);
  wb(r, kBodyFlags, f);
}

// Called once the damage has been applied; without it the same hit would be subtracted again on
// every later frame.
void clear_hit_words(Ps1Address r) {
  for (u32 off : {kBodyWeakHit, kBodyMuzzleHit, kBodyMuzzleHit + 8, kBodyArmourHit}) ps1_w32(r + off, 0);
}

// Byte 0xAC records the running clip. St19_step_turn_to_waypoint compares it with 0xAD, so a clip
// started by other means has to keep 0xAC up to date as well.
void start_clip(Ps1Address r, i32 clip) {
  wb(r, 0xAC, clip);
  Actor_anim_select_no_yaw_pose(r, clip, 0);
}

// Two pieces break away from joints 2 and 5, with a flash each.
void drop_pair(Ps1Address r) {
  sound_at(434, r + 0x14);
  for (const auto& [k, side] : {std::pair<u32, i32>{2, 176}, std::pair<u32, i32>{5, -176}}) {
    const Ps1Address p = func_80031518();
    if (p == 0) continue;
    ps1_w8(p, 1);
    ps1_w16(p + 0x02, 0x0500);
    ps1_w32(p + 0xB8, 0x800B5558);
    fx_of(p + 0x1C, joint(r, k), -80);
    Position_add_rotated_offset(p + 0x14, p + 0x1C, yaw(r), 2608, 0, side);
    fx_from_i16(p);
    // kBodyTarget and kBodyScratch are borrowed here for the piece's angles and scale. That works
    // because the turning and walking states call waypoint_target before they use the target
    // again.
    wh(r, kBodyTarget, c_neg(psyq_rand() & 0x3FF));
    wh(r, kBodyTarget + 2, psyq_rand() & 0xFFF);
    wh(r, kBodyTarget + 4, 0);
    // In 4.12 fixed point 0x200 is 512 / 4096, so the piece is drawn at one eighth of its model's
    // size on each axis.
    for (u32 i = 0; i < 3; ++i) ps1_w32(r + kBodyScratch + 4 * i, 0x200);
    GteMatrix& m = ps1_rec<GteMatrix>(p + 0x8C);
    // The rotation has to come first: RotMatrixYXZ writes the whole matrix and ScaleMatrix then
    // multiplies what it finds there.
    RotMatrixYXZ(&ps1_rec<GteVectorShort>(r + kBodyTarget), &m);
    ScaleMatrix(&m, &ps1_rec<GteVectorLong>(r + kBodyScratch));
    flash_at(p);
  }
}

Ps1Address waypoint(Ps1Address r) { return kBossWaypointTable + 4 * static_cast<u32>(rb(r, kBodyWaypoint)); }
// The target takes the body's own y, so the distances and bearings measured to it are level.
void waypoint_target(Ps1Address r) {
  const BossWaypoint w = ps1_rec<BossWaypoint>(waypoint(r));
  wh(r, kBodyTarget, w.x);
  wh(r, kBodyTarget + 2, h(r, 0x16));
  wh(r, kBodyTarget + 4, w.z);
}

}  // namespace

Ps1Address body_turret(Ps1Address body) {
  // MENDED: the body reached its turret through +0x0C unchecked; with no
  // turret taken at start that id names the player (0) or a stale record.
  // Only a live class-0x20 record of kind 0x40 is the turret.
  const u8 id = rb(body, kBodyTurretId);
  if (Pool_class_of_id(id) != 0x20) return 0;
  const Ps1Address t = func_80036294(id);
  if (t == 0 || (ps1_r8(t) & 1) == 0 || ps1_r8(t + 2) != 0x40) return 0;
  return t;
}

Ps1Address pc_hook_marker_make(Ps1Address position, i32 p1, i32 p2, i32 p3, i32 p4) {
  using Maker = i32(Ps1Address, i32, i32, i32, i32, i32);
  // Six arguments: more than a table call carries, so the entry is taken whole.
  Maker* make = game_fn_entry<Maker>(kMarkerMaker, "smoke marker maker");
  const i32 slot = make(position, c_u8(p1), c_u8(p2), c_s16(p3), p4, 0);
  return static_cast<Ps1Address>(slot);
}

// The colours go back to 0x4210 on every frame before the mode handler runs, so the white 0x7FFF
// set by damage lasts a single frame unless a new hit renews it. The random word drawn here is
// what the death bursts later pick their rows from.
i32 St19_step_actor_with_eight_brightness_updates(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  wh(r, 0x15E, 0);
  joint_colours(r, 0x4210);
  wh(r, kBodyRand, psyq_rand());
  return stg::call({kBodyModes, 0}, rb(r, kRecMode), r, "boss body mode table");
}
PC_R4_OVL(st19, St19_step_actor_with_eight_brightness_updates, PLACEHOLDER)

i32 St19_init_eight_point_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 0x42);
  wh(r, 0x54, 0);
  wh(r, 0x58, 0);
  func_8002F9C4(r, 0);
  wh(r, 0x64, 0);
  for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
  wh(r, 0x15E, 0);
  for (u32 i = 0; i < 8; ++i) wb(r, 0x70 + i, 0);
  ps1_w32(r + 0x78, kBodyProbe);
  Chase_init(r + kBodySight, 0, -96);
  const Ps1Address p = kind_param_row(kKindParamTable20, rb(r, 2), 0);
  wb(r, kBodyHitValue, ps1_r8(p + 10));
  // The parameter bytes are scaled up: a byte of 100 gives a body life of 6400 and a muzzle life
  // of 1600. Even 255 * 64 = 16320 still fits the signed halfword.
  const i32 life = c_mul(ps1_r8(p + 8), 64);
  for (u32 off : {kBodyLife, 0xB0u, 0xB2u}) wh(r, off, life);
  wh(r, kBodyMuzzleLife, c_mul(ps1_r8(p + 11), 16));
  wh(r, kBodyMuzzleLife + 2, c_mul(ps1_r8(p + 11), 16));
  set_flag_bits(r, kBodyActive, 0);
  // The halfword write sets the mode to 1 and clears the byte after it.
  ps1_w16(r + kRecMode, 0x0001);
  joint_colours(r, 0x4210);
  // Clip 3 is entered in both 0xAC and 0xAD, so a first turn sees them equal and carries on with
  // this clip.
  wb(r, 0xAC, 3);
  wb(r, 0xAD, 3);
  Actor_anim_select_no_yaw_pose(r, 3, 0);
  Actor_pose_build_yaw(r);
  // The two records link to each other by pool id: the body's goes to the turret's +0x0C and the
  // turret's to the body's kBodyTurretId. The word written at +0x02 sets kind 0x40 and clears the
  // three bytes after it.
  const Ps1Address t = Pool_take_class20_actor();
  if (t != 0) {
    ps1_w8(t, 1);
    ps1_w32(t + 0x02, 0x00000040);
    wh(t, 0x56, yaw(r));
    wb(t, 0x0C, rb(r, 1));
    wb(t, 0x0D, 0);
    wb(t, 0x0E, 0);
    wb(t, 0x0F, 0);
    place_at(t, joint(r, 0), 0);
    wb(r, kBodyTurretId, rb(t, 1));
  }
  wh(r, 0x354, 240);
  wh(r, 0x356, 104);
  wh(r, kBodyDropCount, 0);
  wb(r, kBodyWeaponCount, 20);
  reset_turn_limit(r);
  ps1_w32(r + kBodyMuzzleYaw, 0);
  wb(r, kBodyMuzzle, 0);
  wb(r, kBodyDeathSound, 0);
  wb(r, kBodyWaypoint, 0);
  wb(r, kBodyWeaponState, 0);
  clear_hit_words(r);
  // Twelve bytes cover both muzzle marker words and the body's smoke word that follows them; 0
  // means that no marker has been made yet.
  for (u32 i = 0; i < 12; i += 4) ps1_w32(r + kBodyMarkers + i, 0);
  Hud_row_take(r, 0, 0, 96, 0x2C786060);
  return 0;
}
PC_R4_OVL(st19, St19_init_eight_point_actor, PLACEHOLDER)

i32 St19_apply_body_and_part_damage(Ps1Address r) {
  const u32 d = ps1_r32(r + kBodyWeakHit) & 0xFFFFFF;
  if (d != 0) {
    wh(r, kBodyLife, c_sub(h(r, kBodyLife), static_cast<i32>(d)));
    if (h(r, kBodyLife) >= 0) {
      joint_colours(r, 0x7FFF);
      if (const Ps1Address t = body_turret(r)) wb(t, 0x0E, 1);
      sound_at(160, r + 0x14);
    }
  }
  if (h(r, kBodyLife) < 0) {
    // The mode test makes this happen once. Later frames still arrive here with a negative life,
    // and without the test they would restart the death sequence and its clip. The turret is put
    // in mode 3 at the same moment so that both die together.
    if (rb(r, kRecMode) != 3) {
      ps1_w16(r + kRecMode, 0x0003);
      wb(r, kRecStep, 0);
      if (const Ps1Address t = body_turret(r)) {
        ps1_w16(t + kRecMode, 0x0003);
        wb(t, kRecStep, 0);
      }
      start_clip(r, 6);
    }
    // An existing marker is moved along with joint 0; otherwise a new one is requested, on each
    // frame until the maker returns a slot.
    if (const Ps1Address m = ps1_r32(r + kBodySmoke))
      move_marker(m, joint(r, 0), 0);
    else
      ps1_w32(r + kBodySmoke, marker(joint(r, 0), kBodyMarkerArgs));
  }
  for (u32 m = 0; m < 2; ++m) {
    const Ps1Address j = joint(r, 4 + 3 * m);
    const u32 life = kBodyMuzzleLife + 2 * m;
    const u32 hit = ps1_r32(r + kBodyMuzzleHit + 8 * m) & 0xFFFFFF;
    // The life test stops a destroyed muzzle from sounding, flashing and losing more life.
    if (hit != 0 && h(r, life) >= 0) {
      sound_at(160, j);
      wh(r, life, c_sub(h(r, life), static_cast<i32>(hit)));
      wh(j, 6, 0x7FFF);
    }
    if (h(r, life) >= 0) continue;
    const Ps1Address word = r + kBodyMarkers + 4 * m;
    if (const Ps1Address mk = ps1_r32(word)) {
      move_marker(mk, j, -32);
    } else {
      // The explosion sits in the branch that requests the marker, so it repeats on each frame in
      // which the maker returned 0.
      ps1_w32(word, marker(j, kBodyMarkerArgs));
      wb(r, 0xF8 + 4 * (4 + 3 * m) + 3, 0xFF);
      explosion(j, -32, 1);
    }
  }
  return 0;
}
PC_R4_OVL(st19, St19_apply_body_and_part_damage, PLACEHOLDER)

i32 St19_damage_probed_hit_8000(Ps1Address r) {
  const u32 code = Contact_probe_actor(r);
  if (code != 0) Stage_idx_damage_hit_mask(static_cast<i32>(code), 0x8000);
  return 0;
}
PC_R4_OVL(st19, St19_damage_probed_hit_8000, PLACEHOLDER)

i32 St19_update_eight_point_actor(Ps1Address r) {
  St19_apply_body_and_part_damage(r);
  if (rb(r, kRecMode) == 3) {
    Actor_anim_step_pose(r);
    Actor_pose_build_yaw(r);
  } else {
    if (active(r)) St19_damage_probed_hit_8000(r);
    func_8003648C(r + kBodySight, r);
    stg::call({kBodyWalkStates, 1}, rb(r, kRecState), r, "boss body walking table");
    if (rb(r, kBodyMuzzle) != 0xFF && active(r))
      stg::call({kBodyWeaponStates, 1}, rb(r, kBodyWeaponState), r, "boss body weapon table");
    Actor_anim_step_pose(r);
    // The muzzle yaws go into the scratchpad between the animation step and the pose build, so
    // that the build turns the muzzles by them. The two addresses are 24 bytes apart, three
    // eight-byte entries, which matches the distance from joint 4 to joint 7.
    ps1_w16(0x1F80014A, ps1_r16(r + kBodyMuzzleYaw));
    ps1_w16(0x1F800162, ps1_r16(r + kBodyMuzzleYaw + 2));
    Actor_pose_build_yaw(r);
    register_spheres(r);
  }
  footfalls(r);
  if (rb(r, 0) & 2) func_8002C8CC(r, 300, 512, 1);
  clear_hit_words(r);
  return 0;
}
PC_R4_OVL(st19, St19_update_eight_point_actor, PLACEHOLDER)

i32 St19_step_eight_point_actor_state_and_pose(Ps1Address r) {
  St19_apply_body_and_part_damage(r);
  stg::call({kBodyDeathStates, 1}, rb(r, kRecState), r, "boss body death table");
  Actor_anim_step_pose(r);
  Actor_pose_build_yaw(r);
  clear_hit_words(r);
  return 0;
}
PC_R4_OVL(st19, St19_step_eight_point_actor_state_and_pose, PLACEHOLDER)

// ---- weapon ----

namespace {
u32 muzzle_joint(u32 m) { return m == 0 ? 4 : 7; }
// A muzzle's yaw is stored relative to the body, so its world heading is the sum of the two,
// wrapped to one turn.
i32 muzzle_heading(Ps1Address r, u32 m) { return c_angle(c_add(yaw(r), h(r, kBodyMuzzleYaw + 2 * m))); }
void fire_state(Ps1Address r) { wb(r, kBodyWeaponState, c_add(rb(r, kBodyWeaponState), 1)); }
bool player_ahead(Ps1Address from, i32 heading, i32 window) {
  return Bearing_in_opposed_windows_vec(from, heading, window, kPlayerPosFx, h(kPlayerRecordAddr, 0x56), 2048) != 0;
}
}  // namespace

// Tracks the player with the current muzzle by at most 12 angle units a frame and moves on to the
// firing state once the muzzle has settled on him. Every early return leaves the state as it is,
// so aiming resumes on the next frame.
i32 St19_aim_muzzle_at_player(Ps1Address r) {
  const u32 m = rb(r, kBodyMuzzle) & 1;
  const Ps1Address j = joint(r, muzzle_joint(m));
  const u32 life = kBodyMuzzleLife + 2 * m;
  if (const Ps1Address t = body_turret(r))
    if (h(kPlayerPos, 2) < h(t, 0x16)) return 0;
  if (!player_ahead(r + 0x1C, yaw(r), 1024)) return 0;
  // A destroyed muzzle still uses up its countdown and then enters the firing state, because
  // St19_fire_muzzle is where the turn passes to the other muzzle.
  if (h(r, life) <= 0) {
    wb(r, kBodyWeaponCount, c_sub(rb(r, kBodyWeaponCount), 1));
    if (rb(r, kBodyWeaponCount) == 0) fire_state(r);
    return 0;
  }
  const i32 step = func_80031BEC(j, kPlayerPos, muzzle_heading(r, m), 12);
  wh(r, kBodyMuzzleYaw + 2 * m, c_angle(c_add(h(r, kBodyMuzzleYaw + 2 * m), step)));
  // Gives at least 20 frames of tracking before a shot, even if the player is already in line.
  if (rb(r, kBodyWeaponCount) != 0) {
    wb(r, kBodyWeaponCount, c_sub(rb(r, kBodyWeaponCount), 1));
    return 0;
  }
  if (h(r, life) <= 0) {
    fire_state(r);
    return 0;
  }
  if (ps1_r32(r + 0x80) > 0x7FFFFF) return 0;
  fx_of(r + kBodyScratch, j, 0);
  // The first window was 1024 wide and measured from the body; this one is just 16 and measured
  // from the muzzle joint along its own heading.
  if (player_ahead(r + kBodyScratch, muzzle_heading(r, m), 16)) fire_state(r);
  return 0;
}
PC_R4_OVL(st19, St19_aim_muzzle_at_player, PLACEHOLDER)

i32 St19_fire_muzzle(Ps1Address r) {
  const u32 m = rb(r, kBodyMuzzle);
  if (m > 1) return 0;
  auto back_to_aim = [&] {
    wb(r, kBodyWeaponCount, 20);
    wb(r, kBodyWeaponState, 0);
    // The exclusive-or alternates 0 and 1.
    wb(r, kBodyMuzzle, static_cast<i32>(m ^ 1));
  };
  if (h(r, kBodyMuzzleLife + 2 * m) <= 0) {
    back_to_aim();
    return 0;
  }
  if (const Ps1Address shot = func_80031518()) {
    sound_at(433, r + 0x14);
    ps1_w8(shot, 3);
    ps1_w8(shot + 2, 1);
    ps1_w8(shot + 4, 0);
    ps1_w8(shot + 0x0F, 1);
    // place_at sets the 16.16 position that the rotated offset is then added to. The result lands
    // in the i16 position only, so fx_from_i16 has to bring the 16.16 one level with it
    // afterwards.
    place_at(shot, joint(r, muzzle_joint(m)), -32);
    Position_add_rotated_offset(shot + 0x14, shot + 0x1C, muzzle_heading(r, m), 1904, 0, 0);
    fx_from_i16(shot);
    // The player's position is copied first, so the velocity is worked out towards where he stands
    // at the moment of firing.
    for (u32 i = 0; i < 6; i += 2) ps1_w16(kPlayerRecordAddr + 0xC4 + i, ps1_r16(kPlayerPos + i));
    Effect_set_velocity_toward_point(shot, kPlayerRecordAddr + 0xC4, 98);
    flash_at(shot);
  }
  back_to_aim();
  return 0;
}
PC_R4_OVL(st19, St19_fire_muzzle, PLACEHOLDER)

// ---- walking ----

i32 St19_choose_direction(Ps1Address r) {
  if (!active(r)) return 0;
  const u32 b = static_cast<u32>(c_angle(Bearing_between_svec(r + 0x14, kPlayerPos)));
  // The quadrants are centred on the axes: 0x500 falls in 0x200 to 0x5FF and gives index 1, while
  // both 0xE80 and 0x100 give 3, the quadrant that wraps through zero.
  const u32 q = b >= 0x200 && b < 0x600 ? 1 : b >= 0x600 && b < 0xA00 ? 2 : b >= 0xA00 && b < 0xE00 ? 0 : 3;
  const Ps1Address row = kBossWaypointLinks + 4 * static_cast<u32>(rb(r, kBodyWaypoint));
  auto first_valid = [&] {
    for (u32 i = 0; i < 4; ++i)
      if (ps1_r8(row + i) != 0xFF) return ps1_r8(row + i);
    return u8{0xFF};
  };
  u8 n = ps1_r8(row + q);
  wh(r, kBodySpeed, 124);
  reset_turn_limit(r);
  if (n == 0xFF) {
    wh(r, kBodyTarget, 2);
    wh(r, kBodyTarget + 2, 9);
    wh(r, kBodyTarget + 4, 2);
    for (u32 i = 0; i < 6; i += 2) {
      ps1_w16(r + 0xC4 + i, ps1_r16(r + 0x14 + i));
      ps1_w16(kPlayerRecordAddr + 0xC4 + i, ps1_r16(kPlayerPos + i));
    }
    const u32 side = static_cast<u32>(
        Actor_probe_player_direction(r, kPlayerRecordAddr, r + kBodyTarget, r + kBodyScratch, 0x800));
    // If the link at side & 1 exists, the first valid link of the row is taken. If not, index 2 or
    // 3 is tried by bit 4, and first_valid comes last. With the row {FF, 4, FF, 2} and a side of
    // 0x10, entry 0 is closed, so entry 3 gives waypoint 2.
    if (ps1_r8(row + (side & 1)) != 0xFF) {
      n = first_valid();
    } else {
      n = ps1_r8(row + 2 + ((side >> 4) & 1));
      if (n == 0xFF) n = first_valid();
    }
  }
  set_flag_bits(r, 0, kBodyFootDown);
  wb(r, kBodyWaypoint, n);
  // The turret's St19_track_target_and_turn tests for this same state 5 and keeps hold of its own
  // turn until the body has left it.
  wb(r, kRecState, 5);
  return 0;
}
PC_R4_OVL(st19, St19_choose_direction, PLACEHOLDER)

i32 St19_step_turn_to_waypoint(Ps1Address r) {
  if (!active(r)) return 0;
  const u8 k = key(r);
  waypoint_target(r);
  const i32 step = func_80031BEC(r + 0x14, r + kBodyTarget, yaw(r), rb(r, kBodyTurnLimit));
  if ((rb(r, kBodyFlags) & kBodyTurnPaused) == 0) wh(r, 0x56, c_angle(c_add(yaw(r), step)));
  // 0xAC differs from 0xAD once a walking clip has replaced the turning one, so the clip for the
  // turn's direction starts once, not on every frame.
  if (step != 0 && rb(r, 0xAC) != rb(r, 0xAD)) {
    const i32 clip = step > 0 ? 2 : 3;
    wb(r, 0xAD, clip);
    start_clip(r, clip);
  }
  // The value 4 is the bit that St19_step_linked_actor_turn tests, so the turret begins its own
  // turn on this keyframe.
  if (k & 8)
    if (const Ps1Address t = body_turret(r)) wb(t, 0x0D, 4);
  // Spreads a rate of 12.8 over whole steps by carrying tenths. From a carry of 8 the sums are 16,
  // 14, 12, 10 and 8, giving limits of 13, 13, 13, 13 and 12.
  const i32 s = c_add(rb(r, kBodyTurnTenths), 8);
  wb(r, kBodyTurnLimit, c_add(c_div(s, 10), 12));
  wb(r, kBodyTurnTenths, c_rem(s, 10));
  if (step != 0 && clip_ended(r)) {
    set_flag_bits(r, 0, kBodyTurnPaused);
    start_clip(r, rb(r, 0xAC));
    reset_turn_limit(r);
  }
  // Keyframe bit 0x40 holds the yaw still for the rest of the clip; the restart above releases it.
  if (step != 0 && (k & 0x40)) {
    set_flag_bits(r, kBodyTurnPaused, 0);
    reset_turn_limit(r);
  }
  if (step == 0 && clip_ended(r)) {
    next_state(r);
    // kBodyFirstWalk tells the walking state that its stored distance belongs to the previous leg.
    set_flag_bits(r, kBodyFirstWalk, kBodyTurnPaused);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_turn_to_waypoint, PLACEHOLDER)

i32 St19_wrap_state_6_to_1_when_fA7_minus_1(Ps1Address r) {
  if (clip_ended(r)) wb(r, kRecState, rb(r, kRecState) == 6 ? 1 : c_add(rb(r, kRecState), 1));
  return 0;
}
PC_R4_OVL(st19, St19_wrap_state_6_to_1_when_fA7_minus_1, PLACEHOLDER)

i32 St19_eight_point_state_01_wait_fA6_bit_0(Ps1Address r) {
  if (key(r) & 1) {
    next_state(r);
    wh(r, kBodySpeed, 76);
  }
  return 0;
}
PC_R4_OVL(st19, St19_eight_point_state_01_wait_fA6_bit_0, PLACEHOLDER)

i32 St19_walk_and_snap_to_waypoint(Ps1Address r) {
  if ((rb(r, kBodyFlags) & kBodyMoving) == 0) return 0;
  func_8002FEA4(r, h(r, kBodySpeed), 0, 0);
  waypoint_target(r);
  // Seeds the distance with the current one. The small value left from the last arrival would
  // otherwise make the first step look like an overshoot.
  if (rb(r, kBodyFlags) & kBodyFirstWalk) {
    ps1_w32(r + kBodyDist, static_cast<u32>(func_800302E4(r + 0x14, r + kBodyTarget)));
    set_flag_bits(r, 0, kBodyFirstWalk);
  }
  const i32 before = static_cast<i32>(ps1_r32(r + kBodyDist));
  const i32 now = func_800302E4(r + 0x14, r + kBodyTarget);
  ps1_w32(r + kBodyDist, static_cast<u32>(now));
  if (before < now) {
    // QUIRK: only the i16 position snaps; the 16.16 one keeps the overshoot.
    const BossWaypoint w = ps1_rec<BossWaypoint>(waypoint(r));
    wh(r, 0x14, w.x);
    wh(r, 0x18, w.z);
    next_state(r);
  }
  return 0;
}
PC_R4_OVL(st19, St19_walk_and_snap_to_waypoint, PLACEHOLDER)

i32 St19_start_clip_05_or_04_on_fA6_bits(Ps1Address r) {
  const u8 k = key(r);  // the keyframe the frame began with, before a new clip
  if (k & 0x10) {
    start_clip(r, 5);
    next_state(r);
  }
  if (k & 0x20) {
    start_clip(r, 4);
    next_state(r);
  }
  return 0;
}
PC_R4_OVL(st19, St19_start_clip_05_or_04_on_fA6_bits, PLACEHOLDER)

i32 St19_back_to_choose_direction_when_fA7_minus_1(Ps1Address r) {
  if (clip_ended(r)) wb(r, kRecState, 0);
  return 0;
}
PC_R4_OVL(st19, St19_back_to_choose_direction_when_fA7_minus_1, PLACEHOLDER)

i32 St19_respawn_breakaway_pieces(Ps1Address r) {
  if (clip_ended(r)) wb(r, kRecState, 0);
  if (h(r, kBodyDropCount) != 0) {
    wh(r, kBodyDropCount, c_sub(h(r, kBodyDropCount), 1));
  } else {
    drop_pair(r);
    wh(r, kBodyDropCount, 180);
  }
  return 0;
}
PC_R4_OVL(st19, St19_respawn_breakaway_pieces, PLACEHOLDER)

i32 St19_spawn_breakaway_pieces(Ps1Address r) {
  if (!clip_ended(r)) return 0;
  next_state(r);
  // Low byte first, this sets the clip 0xAC to 1 and 0xAD to 0xFF, which matches neither turning
  // clip, so the next turn starts its clip afresh.
  ps1_w16(r + 0xAC, 0xFF01);
  Actor_anim_select_no_yaw_pose(r, 1, 0);
  drop_pair(r);
  return 0;
}
PC_R4_OVL(st19, St19_spawn_breakaway_pieces, PLACEHOLDER)

// ---- death ----

i32 St19_start_clip_06_with_sound_1B4(Ps1Address r) {
  start_clip(r, 6);
  next_state(r);
  sound_at(436, r + 0x14);
  return 0;
}
PC_R4_OVL(st19, St19_start_clip_06_with_sound_1B4, PLACEHOLDER)

i32 St19_step_move_reverse_heading(Ps1Address r) {
  if (clip_ended(r)) {
    next_state(r);
    Hud_row_remove_object(r);
    wh(r, kBodyBurstCount, 120);
    return 0;
  }
  if (key(r) & 2) wh(r, kBodySpeed, 108);
  // Backward along the yaw is the forward offset along yaw + 2048.
  func_8002FEA4(r, c_neg(h(r, kBodySpeed)), 0, 0);
  return 0;
}
PC_R4_OVL(st19, St19_step_move_reverse_heading, PLACEHOLDER)

i32 St19_step_point_fx_then_flag(Ps1Address r) {
  if (rb(r, kBodyDeathSound) == 0) {
    Sound_queue_command(437, 0, 0);
    wb(r, kBodyDeathSound, 1);
  }
  if (h(r, kBodyBurstCount) == 0) return 0;
  if ((h(r, kBodyBurstCount) & 3) == 0) {
    // The same random word serves twice: its low three bits pick one of eight rows and its low two
    // bits the size, so a row goes with a fixed size.
    const u32 pick = static_cast<u32>(h(r, kBodyRand));
    const Ps1Address row = kBodyBurstRows + 10 * (pick & 7);
    for (u32 i = 0; i < 8; ++i) ps1_w8(r + kBodyTarget + i, ps1_r8(row + 2 + i));
    const Ps1Address j = joint(r, ps1_r8(row));
    const Ps1Address e = func_80031618();
    if (e != 0) {
      ps1_w8(e, 5);
      ps1_w16(e + 0x02, 0x4080);
      ps1_w8(e + 0x0D, c_u8(static_cast<i32>(pick & 3)));
      for (u32 a = 0; a < 3; ++a) wh(e, 0x38 + 2 * a, c_add(h(j, 2 * a), h(r, kBodyTarget + 2 * a)));
    }
  }
  wh(r, kBodyBurstCount, c_sub(h(r, kBodyBurstCount), 1));
  if (h(r, kBodyBurstCount) != 0) return 0;
  // The boss counts as beaten only if this call returns nonzero. Otherwise another round of 120
  // frames begins and the test is made again. The flag set here also ends the turret's bursts.
  if (Player_disable_hits_if_alive() != 0) {
    func_8001DA8C(kStoryFlagBossDown);
    Sound_queue_command(164, 0, 0);
    next_state(r);
  } else {
    wh(r, kBodyBurstCount, 120);
  }
  return 0;
}
PC_R4_OVL(st19, St19_step_point_fx_then_flag, PLACEHOLDER)

i32 St19_step_eight_point_actor_state_04_idle(Ps1Address) { return 0; }
PC_R4_OVL(st19, St19_step_eight_point_actor_state_04_idle, PLACEHOLDER)

i32 St19_defer_record_3C0_free_5E10(Ps1Address r) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st19, St19_defer_record_3C0_free_5E10, PLACEHOLDER)

}  // namespace st19
