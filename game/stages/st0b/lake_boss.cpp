// Stage overlay 0x0B: the lake boss (class 0x40, kind 0x0C) and its
// companion (class 0x20, kind 0x31) that carries its core. It arrives along
// a waypoint route under water, rises while its joints appear, chases the
// boat, then fights: limb attacks that throw bursts near the player, turrets
// that sweep and fire, offset shots, and once limbs and turrets are gone a
// core that turns hittable while the boss holds out an object.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/small_spawners.h"
#include "game/stages/st0b/lake_boss.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
namespace {
using namespace stg::foe;

// Stage data.
inline constexpr Ps1Address kModes = 0x8011AAF8, kStates = 0x8011AB08, kHandlers = 0x8011AB1C;
// Set-up points the record's kSchedule at the first pair. The waypoint state moves it to the
// second pair when it starts and to the third when it ends. The set-up for the fight then points
// it back at the first.
inline constexpr Ps1Address kBurstSchedule = 0x8011AAF0;  // pairs of bytes: count, interval
inline constexpr Ps1Address kWaypoints = 0x8011AB24;      // four 8-byte rows per area
inline constexpr Ps1Address kProbeRow = 0x8011AB48;
inline constexpr Ps1Address kCompanionOffset = 0x8011AB54;  // i16 x, y, z; x 16
inline constexpr Ps1Address kArrivalStart = 0x8011AB5C, kArrivalYaw = 0x8011AB62;
// Each row is 8 bytes: the frames to wait, then up to six joint numbers to show when the wait is
// over.
inline constexpr Ps1Address kRiseSchedule = 0x8011ABA4;  // i16 frames, joints ending with 255
inline constexpr Ps1Address kTurretSteps = 0x8011ABC4;   // eight signed bytes
inline constexpr Ps1Address kMuzzleOffset = 0x8011ABCC, kHeldOffset = 0x8011ABD4, kShotOffset = 0x8011ABE4;
inline constexpr Ps1Address kFlashJoints = 0x8011ABDC;  // a byte per part
inline constexpr Ps1Address kCompanionModes = 0x8011B42C, kCompanionStates = 0x8011B438;
inline constexpr Ps1Address kCompanionAhead = 0x80120350;  // 16.16 work copy
inline constexpr Ps1Address kWaveTable = 0x800BBCF8;
inline constexpr Ps1Address kPlayerAimPoint = 0x800B5558;
inline constexpr Ps1Address kScratchTurretAngle0 = 0x1F80016A, kScratchTurretAngle1 = 0x1F800162;

// Record fields.
inline constexpr u32 kSubtype = 0x03, kLinkedId = 0x0C, kProgress = 0x0D, kMessagesOn = 0x0E;
inline constexpr u32 kSpeed = 0x44, kLife = 0x6E, kProbe = 0x78, kClipFrom = 0xA4, kEvent = 0xA6, kEnded = 0xA7;
inline constexpr u32 kClip = 0xAC, kPrevClip = 0xAD, kMaxLife = 0xB0, kJointTable = 0xF8, kScale = 0x158;
inline constexpr u32 kColour = 0x15E, kJoints = 0x180;
inline constexpr u32 kFlags = kLakeBossFlags, kRandom = 0x382, kTimer = 0x384, kWaveBursts = 0x386, kStun = 0x38A;
inline constexpr u32 kCoolDown = 0x38C, kSlotRun = 0x38E, kToggle = 0x38F, kSight = 0x3B8, kWork = 0x3C8;
inline constexpr u32 kWorkFx = 0x3D0, kFrames = 0x3E4, kBobIndex = 0x44C, kWaypoint = 0x454, kShown = 0x458;
inline constexpr u32 kBobOffset = 0x45A, kEmitCount = 0x45C, kHeldHits = 0x45E, kSchedule = 0x460;
inline constexpr u32 kAttackHit = 0x464;
// The kind routine zeroes these words after the mode routine returns. A hit therefore has to be
// recorded between that clear and the next frame's damage step, and it is counted in one frame
// only.
inline constexpr u32 kHitWords[6] = {kAttackHit, 0x418, 0x398, 0x3AC, 0x3F0, 0x404};

// As 15-bit colours, kNormal is 16 in each 5-bit channel and kFlash is 31 in each.
inline constexpr u16 kNormal = 0x4210, kFlash = 0x7FFF;
// 0x467C contains all of kPartsAlive (0x3C), so the limbs and turrets start alive after each
// set-up.
inline constexpr u16 kInitialFlags = 0x467C;
inline constexpr u16 kPartsAlive = 0x3C;  // parts 1-4
inline constexpr u32 kDamageBits = 0xFFFFFF, kWeaponBits = 0x38000000, kKnockBack = 0x20000000;
inline constexpr u32 kVolumeValue = 0x4080000, kAttackValue = 0x4000000;
// Both limits are compared with squared distances: 0x7FFFFF is passed at about 2897 units, and
// 0x20000 is reached at about 362.
inline constexpr u32 kPlayerFar = 0x7FFFFF, kEndPointNear = 0x20000;
inline constexpr i32 kChaseFrames = 1450, kSlotOfHeld = 9, kSlotOfBursts = 7, kSlotOfTurrets = 5;
inline constexpr i32 kSoundFacingLimb1 = 323, kSoundFacingLimb2 = 326, kSoundAttack1 = 338, kSoundAttack2 = 339;
inline constexpr i32 kSoundOffsetShot = 324, kSoundTurretShot = 325;

// The kind row's bytes.
enum ParamByte : u32 { kLifeByte = 8, kStunByte = 9, kLimbByte = 10, kTurretByte = 11, kDropHitsByte = 12,
                       kHeldCoolByte = 13, kAttackByte = 14 };
// The row is chosen by the record's kind byte at +2. Values are single bytes, so life and part hit
// points are multiplied by 32 by the set-up, while the stun, drop and cool-down bytes are used as
// they are.
u8 param(Ps1Address r, ParamByte n) { return ps1_r8(kind_param_row(kKindParamTable40, b(r, 2), 0) + n); }

u16 fl(Ps1Address r) { return uh(r, kFlags); }
bool has(Ps1Address r, u16 f) { return (fl(r) & f) != 0; }
void set_fl(Ps1Address r, u32 f) { ps1_w16(r + kFlags, c_u16(static_cast<i32>(fl(r) | f))); }
// The complement is taken in 32 bits, but the flags are read as an unsigned halfword, so the upper
// bits of the result are 0 before it is narrowed.
void clear_fl(Ps1Address r, u32 f) { ps1_w16(r + kFlags, c_u16(static_cast<i32>(fl(r) & ~f))); }
Ps1Address companion(Ps1Address r) { return w(r, kLakeBossCompanion); }
LakeBossPart& part(Ps1Address r, u32 p) { return ps1_rec<LakeBossPart>(r + kLakeBossParts[p]); }
LakeBossHandlerSlot& slot(Ps1Address r, u32 off) { return ps1_rec<LakeBossHandlerSlot>(r + off); }
// A joint entry is 8 bytes: i16 x, y and z, then the colour halfword at +6.
Ps1Address joint(Ps1Address r, u32 k) { return r + kJoints + 8 * k; }
void joint_colour(Ps1Address r, u32 k, u16 c) { ps1_w16(joint(r, k) + 6, c); }
// The fourth byte of a joint's 4-byte table entry holds its visibility: 255 hides it and 0 shows
// it.
void hide_joint(Ps1Address r, u32 k) { set_b(r, kJointTable + 4 * k + 3, 255); }
void show_joint(Ps1Address r, u32 k) { set_b(r, kJointTable + 4 * k + 3, 0); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void progress(Ps1Address r) { set_b(r, kProgress, b(r, kProgress) + 1); }
// One table serves two uses. Entries 0 to 4 are called by part number when that part runs out of
// hit points. From 5, 7 and 9 on come the turret, burst and held-object slots, where the slot's
// selector is added: 0 runs its init routine, which raises the selector to 1 for the frames after.
void handler(Ps1Address r, u32 entry) { stg::call({kHandlers, 0}, entry, r, "lake boss handler table"); }

// Both position forms of a record set to an i16 point.
void place(Ps1Address rec, Ps1Address point) {
  for (u32 a = 0; a < 3; ++a) {
    const i32 v = ps1_load<i16>(point + 2 * a);
    set_h(rec, 0x14 + 2 * a, v);
    // The 16.16 form is the whole value shifted left by 16, so 100 is stored as 0x640000. Both
    // forms must agree, since later moves take the two together.
    set_w(rec, 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
}
// A record's position (both forms) and yaw taken from another.
void copy_place(Ps1Address to, Ps1Address from) {
  // Only the two position forms are copied here. A caller that also needs the angles writes them
  // itself, as place_volumes does with the yaw and the fight's set-up does with all three.
  std::memcpy(ps1_to_host(to + 0x14), ps1_to_host(from + 0x14), 6);
  std::memcpy(ps1_to_host(to + 0x1C), ps1_to_host(from + 0x1C), 12);
}
// A record placed at an i16 point moved by a stage-data offset (x 16, z
// negated when asked) turned by `yaw`.
void place_offset(Ps1Address rec, Ps1Address point, Ps1Address offset, i32 yaw, bool negate_z = false) {
  // The record needs its absolute position first, because the rotated offset is added to what both
  // forms already hold.
  place(rec, point);
  const i32 z = c_mul(ps1_load<i16>(offset + 4), 16);
  Position_add_rotated_offset(rec + 0x14, rec + 0x1C, yaw, c_mul(ps1_load<i16>(offset), 16),
                              c_mul(ps1_load<i16>(offset + 2), 16), negate_z ? c_neg(z) : z);
}

// An effect slot at a point (its second position when the flags have bit 2).
Ps1Address effect(u8 flags, u8 kind, u8 subtype, i32 x, i32 y, i32 z) {
  // With no free slot the result is 0 and nothing is written, so a caller that sets more fields
  // must test it first.
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  set_b(e, 0, flags);
  set_b(e, 2, kind);
  set_b(e, kRecSubtype, subtype);
  // Flags 5 contain the 4 bit and put the point at 0x38; flags 9 do not, and put it at 0x1C.
  const u32 at = (flags & 4) ? 0x38 : 0x1C;
  set_h(e, at, x);
  set_h(e, at + 2, y);
  set_h(e, at + 4, z);
  return e;
}
// The piece a destroyed part leaves.
void part_burst(Ps1Address point) {
  const Ps1Address e = burst_at(point, 0x42);
  if (e == 0) return;
  set_b(e, 0x0C, 1);
  set_b(e, 0x0D, 2);
}
// The splash pair and radial burst at the work point.
void burst_at_work_point(Ps1Address r) {
  const i32 x = h(r, kWork), z = h(r, kWork + 4);
  for (u8 subtype = 0; subtype < 2; ++subtype) effect(5, 0x10, subtype, x, -1, z);
  Stg_fx_spawn_radial_burst(1, 0, 8, static_cast<i32>(r + kWork));
}
// The work point (both forms) at a record's position moved `ahead` along `yaw`.
void work_point_from(Ps1Address r, Ps1Address from, i32 yaw, i32 ahead) {
  // Six bytes are the three i16 values and twelve the three 16.16 values. Both are copied so that
  // the move below starts from matching forms.
  std::memcpy(ps1_to_host(r + kWork), ps1_to_host(from + 0x14), 6);
  std::memcpy(ps1_to_host(r + kWorkFx), ps1_to_host(from + 0x1C), 12);
  Position_add_rotated_offset(r + kWork, r + kWorkFx, yaw, ahead, 0, 0);
}

// The window sets how exactly the boss must face the player: callers use 32 before the core opens
// and 256 to begin or repeat an attack.
bool player_in_front(Ps1Address r, i32 window) {
  return Bearing_in_opposed_windows_svec(r + 0x14, yaw(r), window, kPlayerPos, 0, 2048) != 0;
}
bool player_far(Ps1Address r) {
  // The cast to unsigned keeps a square that has passed the signed range counting as far instead
  // of turning negative and counting as near.
  return static_cast<u32>(Math_horizontal_distance_squared(r + 0x14, kPlayerPos)) > kPlayerFar;
}
void turn_to(Ps1Address r, Ps1Address point) {
  // func_80031BEC gives a signed turn and not a heading, so its result is added to the present
  // yaw.
  set_yaw(r, c_add(yaw(r), func_80031BEC(r + 0x14, point, yaw(r), 64)));
}
void advance(Ps1Address r) { func_8002FEA4(r, h(r, kSpeed), 0, 0); }
void speed_up(Ps1Address r, i32 by, i32 below) {
  // The limit is tested before adding, so speed can end up to `by` - 1 above it. From 384 in steps
  // of 32, it reaches 768 after 12 frames and stays there.
  if (h(r, kSpeed) < below) set_h(r, kSpeed, c_add(h(r, kSpeed), by));
}
// The floor at 0 matters: the end of the waypoint route waits for the speed to be exactly 0. From
// 768 in steps of 64 that takes 12 frames.
void slow_down(Ps1Address r, i32 by) { set_h(r, kSpeed, std::max(0, c_sub(h(r, kSpeed), by))); }

// The frame head the fight and the arrival share: previous copies, colours
// back to normal, the random word and the gauge blink.
void frame_head(Ps1Address r) {
  // The previous pose and clip must be saved before the state routine runs, because pose()
  // compares the two clips to find out whether a new one was chosen this frame.
  stg::save_previous_pose(r);
  set_b(r, kPrevClip, b(r, kClip));
  // While this flag is set, colour is kept per joint; once the core's slot clears it, one colour
  // word covers the whole boss. Resetting the colours here, ahead of the damage step, limits a hit
  // flash to one frame.
  if (has(r, kLakeBossJointColours)) {
    for (u32 k = 0; k < 9; ++k) joint_colour(r, k, kNormal);
  } else {
    ps1_w16(r + kColour, kNormal);
  }
  // This writes through the companion word without a test, which is why the set-up refuses to run
  // a frame when no companion could be taken.
  ps1_w16(companion(r) + kColour, kNormal);
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  Hud_life_gauge_blink_once();
}
// The bob on the wave table's high byte; the index moves on.
void bob(Ps1Address r, i32 offset) {
  const u32 i = w(r, kBobIndex);
  // Table entries are 2 bytes and the signed byte at +1 is used. The index wraps at 64, so the bob
  // repeats every 64 frames.
  put_on_ground(r, c_add(ps1_load<i8>(kWaveTable + 2 * (i & 63) + 1), offset));
  set_w(r, kBobIndex, (i + 1) & 63);
}
void count_downs(Ps1Address r) {
  // This runs after the state and slot routines, so a cool-down of 120 set this frame is already
  // 119 when the frame ends. The stun sum also loses 1 a frame, so hits must come faster than it
  // drains to reach the limit.
  for (const u32 off : {kCoolDown, kStun})
    if (h(r, off) != 0) set_h(r, off, c_sub(h(r, off), 1));
}
// The pose; `turrets` puts the turret angles into the pose's joint angles.
void pose(Ps1Address r, bool turrets) {
  if (has(r, kLakeBossPosed)) {
    // An unchanged clip is stepped on and a changed one is started. Writing the number of the clip
    // already playing therefore does not restart it.
    if (b(r, kClip) == b(r, kPrevClip)) Actor_anim_step_pose(r);
    else Actor_anim_select_no_yaw_pose(r, b(r, kClip), 0);
    if (turrets) {
      // The angles go in after the clip has been stepped and before the pose is built; earlier or
      // later, the turrets would not show the sweep in this frame's pose.
      ps1_w16(kScratchTurretAngle0, c_u16(slot(r, kLakeBossTurretSlots[0]).value));
      ps1_w16(kScratchTurretAngle1, c_u16(slot(r, kLakeBossTurretSlots[1]).value));
    }
  } else {
    Actor_anim_unpack_pose(r);
  }
  Actor_pose_build_yaw(r);
  func_80051B68(r, 1, -1, 0);
}
void volume(Ps1Address r, u32 p, i32 size, u32 marker) {
  // Hits are recorded in the word 8 bytes into the part, the one the damage step reads as `hit`.
  // The marker is 128 for the core and 0 for limbs and turrets.
  func_800341BC(r + kLakeBossParts[p], size, 0, 0x8000, b(r, 1), r + kLakeBossParts[p] + 8, kVolumeValue, 0, marker);
}
void part_point(Ps1Address r, u32 p, u32 k, i32 dy) {
  auto& pt = part(r, p);
  pt.point[0] = h(joint(r, k), 0);
  pt.point[1] = c_s16(c_add(h(joint(r, k), 2), dy));
  pt.point[2] = h(joint(r, k), 4);
}
// Where the core rides and the parts' hit volumes.
void place_volumes(Ps1Address r) {
  const Ps1Address c = companion(r);
  // The core gets a hit volume only while active. Until then the companion has its 2 bit cleared
  // and is kept at the boss's position.
  if (has(r, kLakeBossCoreActive)) {
    or_b(c, 0, 2);
    copy_place(c, r);
    set_h(c, 0x56, yaw(r));
    // The companion must already stand at the boss's position, since the stage-data offset, times
    // 16 and turned by the boss's yaw, is added to it.
    Position_add_rotated_offset(c + 0x14, c + 0x1C, yaw(r), c_mul(h(kCompanionOffset, 0), 16),
                                c_mul(h(kCompanionOffset, 2), 16), c_mul(h(kCompanionOffset, 4), 16));
    auto& core = part(r, 0);
    core.point[0] = h(c, 0x14);
    core.point[1] = c_s16(c_sub(h(c, 0x16), 64));
    core.point[2] = h(c, 0x18);
    volume(r, 0, 96, 128);
  } else {
    clr_b(c, 0, 2);
    copy_place(c, r);
  }
  struct Limb {
    u32 part, joint;
    i32 dy, size;
  };
  // Parts 3 and 4 sit on joints 8 and 7, in that crossed order. The part-end routines and the
  // turret muzzles use the same pairing, so the three places must change together.
  for (const Limb& l : {Limb{1, 4, 0, 160}, Limb{2, 6, 0, 160}, Limb{3, 8, -64, 96}, Limb{4, 7, -64, 96}}) {
    // A destroyed part gets no volume, so it can't take up hits meant for what is left.
    if (!has(r, lake_boss_alive_bit(l.part))) continue;
    part_point(r, l.part, l.joint, l.dy);
    volume(r, l.part, l.size, 0);
  }
}
// The progress messages in window 4, each once.
void progress_messages(Ps1Address r) {
  // Nothing is shown while a text window is open. The message is not lost, because the test is
  // made again each frame until its bit is set.
  if (b(r, kMessagesOn) == 0 || (ps1_r32(kTextStatusWord) & TextStatus::kAnyOpen) != 0) return;
  const u8 n = b(r, kProgress);
  const u16 shown = uh(r, kShown);
  u16 bits = 0;
  i32 message = -1;
  if (n > 3 && !(shown & 8)) {
    // Each message also sets the bits of the earlier ones, so a skipped one never appears late. If
    // progress goes from 0 to 3 before anything was shown, the bits become 7 and only message 14
    // comes; 13 and 10 are dropped. A count of 2 has no message.
    bits = 0xF, message = 16;
    clear_fl(r, kLakeBossFightStart);
  } else if (n == 3 && !(shown & 4)) {
    bits = 7, message = 14;
  } else if (n == 1 && !(shown & 2)) {
    bits = 3, message = 10;
  } else if (n == 0 && !(shown & 1)) {
    bits = 1, message = 13;
  }
  if (message < 0) return;
  ps1_w16(r + kShown, c_u16(shown | bits));
  func_80053A08(4, message);
}
void free_boss_and_companion(Ps1Address r) {
  Pool_defer_class40_free(r);
  func_80031824(companion(r));
}

}  // namespace

// ---- The kind routine, its modes and states ----

i32 St0b_step_multipart_clear_damage(Ps1Address r) {
  // The mode byte chooses between set-up, fight, arrival and the freeing routines. The hit words
  // are cleared only after it returns, since the damage step inside it still needs them.
  stg::call({kModes, 1}, b(r, kRecMode), r, "lake boss mode table");
  for (const u32 off : kHitWords) set_w(r, off, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_multipart_clear_damage, 0x80104598)

i32 Stg_init_lake_multipart_actor(Ps1Address r) {
  // This runs once for the arrival and again for the fight, told apart by the subtype byte. It
  // therefore puts back timers, part hit points, flags and progress each time instead of relying
  // on a fresh record.
  or_b(r, 0, 2);
  or_b(r, 0x06, 0x20);  // the enable byte
  func_8002F9C4(r, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 640);
  ps1_w16(r + kColour, 0);
  for (u32 k = 0; k < 9; ++k) joint_colour(r, k, kNormal);
  ps1_w16(r + kFlags, kInitialFlags);
  ps1_w16(r + kShown, 0);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  std::memset(ps1_to_host(r + kSpeed), 0, 8);
  set_b(r, kProgress, 0);
  std::memset(ps1_to_host(r + kTimer), 0, 8);
  Chase_init(r + kSight, 0, -96);
  set_h(r, kCoolDown, 0);
  set_b(r, kSlotRun, 0);
  // Selector 0 sends each slot to its init routine on its next run, which then raises the selector
  // to the step routine.
  for (const u32 off : {kLakeBossTurretSlots[0], kLakeBossTurretSlots[1], kLakeBossBurstSlot}) slot(r, off).selector = 0;
  set_w(r, kFrames, 0);
  // The boat until a held object is taken.
  set_w(r, kLakeBossHeld, func_80036294(b(r, kLinkedId)));
  set_w(r, kBobIndex, 0);
  set_w(r, kAttackHit, 0);
  part(r, 0).hit = 0;
  set_h(r, kEmitCount, 0);
  set_w(r, kSchedule, kBurstSchedule);
  for (u32 p = 1; p <= 4; ++p) {
    part(r, p).hit = 0;
    // Parts 1 and 2 take the limb byte and parts 3 and 4 the turret byte. A byte of 10 gives 320
    // hit points, and the largest, 255, gives 8160, which fits an i16.
    part(r, p).hp = c_s16(c_mul(param(r, p <= 2 ? kLimbByte : kTurretByte), 32));
  }
  set_w(r, 0x10, 0);
  set_w(r, kProbe, kProbeRow);
  const i32 life = c_mul(param(r, kLifeByte), 32);
  set_h(r, kLife, life);
  set_h(r, kMaxLife, life);
  set_h(r, kMaxLife + 2, life);
  // The core's hit points are the boss's life. Damage is taken from part 0, and kLife is copied
  // from it after each hit on the core.
  part(r, 0).hp = part(r, 0).hp_copy = c_s16(life);
  // Subtype 0 starts the arrival in mode 3, state 1, with messages off. Any other subtype starts
  // the fight in mode 1, state 0, and keeps the clip and clip position the arrival left, so the
  // change of mode does not restart the animation.
  if (b(r, kSubtype) == 0) {
    set_b(r, kRecMode, 3);
    enter(r, 1);
    func_800322A8(r, 0, 0);
    set_b(r, kMessagesOn, 0);
  } else {
    set_b(r, kRecMode, 1);
    enter(r, 0);
    func_800322A8(r, b(r, kClip), b(r, kClipFrom));
    set_fl(r, kLakeBossFightStart);
  }
  set_h(r, kBobOffset, -1);
  // QUIRK: the fight's set-up takes a second companion; the arrival's stays
  // live, unseen, until the stage ends.
  const Ps1Address c = Pool_take_class20_actor();
  // The word must be set before the update call at the end, because the first frame already
  // colours and moves the companion.
  set_w(r, kLakeBossCompanion, c);
  if (c == 0) {
    // MENDED: without a companion no frame runs; the frame writes through the companion word, 0 here.
    Pool_defer_class40_free(r);
    return 0;
  }
  set_b(c, 0, 1);
  set_b(c, kRecSlot, 0);
  set_b(c, 2, 0x31);
  set_b(c, kRecSubtype, 0);
  copy_place(c, r);
  std::memcpy(ps1_to_host(c + 0x54), ps1_to_host(r + 0x54), 6);
  // Byte 1 of the boss, the same value its hit volumes are given, is kept in the companion.
  set_b(c, 0x0C, b(r, 1));
  // The set-up runs the first frame itself, so the boss has a pose and volumes in the frame it is
  // made.
  return Stg_update_multi_part_actor(r);
}
PC_R4_OVL(st0b, Stg_init_lake_multipart_actor, 0x801045F8)

i32 Stg_update_multi_part_actor(Ps1Address r) {
  frame_head(r);
  // Damage comes before the state and the slots, so a turret destroyed now no longer sweeps or
  // fires in this frame.
  if (has(r, kLakeBossDamageOn)) St0b_apply_multi_part_damage(r);
  // When the last limb or turret goes, the core only waits. It opens in the first frame the player
  // is within the narrow window of 32, and the held-object slot starts with it.
  if (has(r, kLakeBossCoreWaits) && player_in_front(r, 32)) {
    clear_fl(r, kLakeBossCoreWaits);
    set_fl(r, kLakeBossCoreActive);
  }
  // A steady drift of 2 a frame; with 4096 to a full turn, it alone would take 2048 frames to go
  // round.
  set_yaw(r, c_sub(yaw(r), 2));
  bob(r, -1);
  stg::call({kStates, 0}, b(r, kRecState), r, "lake boss state table");
  for (u32 s = 0; s < 2; ++s) {
    if (!has(r, lake_boss_alive_bit(3 + s))) continue;
    // The slot routines learn which turret they run for from this byte, so it must be set before
    // each call. Slot 0 belongs to part 3 and slot 1 to part 4.
    set_b(r, kSlotRun, s);
    handler(r, slot(r, kLakeBossTurretSlots[s]).selector + kSlotOfTurrets);
  }
  if (has(r, kLakeBossCoreActive)) handler(r, slot(r, kLakeBossHeldSlot).selector + kSlotOfHeld);
  if (has(r, kLakeBossBursts)) handler(r, slot(r, kLakeBossBurstSlot).selector + kSlotOfBursts);
  if (has(r, kLakeBossDone)) {
    // A finished state asks for the change through this flag. State 0 is followed by 2, and others
    // by 0, so the fight goes back and forth between these two.
    clear_fl(r, kLakeBossDone);
    enter(r, state(r) == 0 ? 2 : 0);
  }
  count_downs(r);
  pose(r, true);
  // Volumes need the joint positions the pose has just built, so they can't be placed any earlier
  // in the frame.
  if (b(r, 0) & 1) place_volumes(r);
  progress_messages(r);
  Stg_emit_lake_actor_effect(r);
  return 0;
}
PC_R4_OVL(st0b, Stg_update_multi_part_actor, 0x801048FC)

i32 St0b_free_multi_part_actor_and_child(Ps1Address r) {
  free_boss_and_companion(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_free_multi_part_actor_and_child, 0x801053B0)

i32 St0b_free_multi_part_actor_and_child_70B0(Ps1Address r) {
  free_boss_and_companion(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_free_multi_part_actor_and_child_70B0, 0x801070B0)

i32 St0b_step_bobbing_lake_actor(Ps1Address r) {
  // The arrival's frame has neither the damage step, the hit volumes nor the messages, so the boss
  // can't be hurt before the fight's set-up.
  frame_head(r);
  bob(r, h(r, kBobOffset));
  stg::call({kStates, 0}, b(r, kRecState), r, "lake boss state table");
  if (has(r, kLakeBossBursts)) handler(r, slot(r, kLakeBossBurstSlot).selector + kSlotOfBursts);
  if (has(r, kLakeBossDone)) {
    clear_fl(r, kLakeBossDone);
    // State 1 hands over to state 3. When state 3 is done, mode 0 with subtype 1 makes the next
    // frame run the set-up in its fight form.
    if (state(r) == 1) {
      enter(r, 3);
    } else if (state(r) == 3) {
      // The next frame sets the boss up again for the fight.
      set_b(r, kRecMode, 0);
      set_b(r, kSubtype, 1);
    }
    // The step must go back to 0, or the next state would skip its own first-frame set-up.
    set_step(r, 0);
  }
  count_downs(r);
  pose(r, false);
  Stg_emit_lake_actor_effect(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_bobbing_lake_actor, 0x80105118)

i32 St0b_step_multipart_actor_approach_cues(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    set_b(r, kClip, 3);
    clear_fl(r, kLakeBossBursts);
    set_fl(r, kLakeBossPosed);
  }
  const bool limb1 = has(r, lake_boss_alive_bit(1)), limb2 = has(r, lake_boss_alive_bit(2));
  // At least one limb is needed to leave this state. With both gone the flag is never set here, so
  // the boss stays and relies on its turrets, shots and core.
  if ((limb1 || limb2) && player_in_front(r, 256)) set_fl(r, kLakeBossDone);
  // The offset shots, stopped when the state began, come back only once all limbs and turrets are
  // gone.
  if (!has(r, kPartsAlive)) set_fl(r, kLakeBossBursts);
  if (limb1 && b(r, kEvent) == 1) sound(r, kSoundFacingLimb1);
  if (limb2 && b(r, kEvent) == 2) sound(r, kSoundFacingLimb2);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_multipart_actor_approach_cues, 0x80105404)

i32 Stg_waypoint_component_step(Ps1Address r) {
  const u32 area = ps1_rec<GameStateBlock>(kGameStateBlockAddr).area;
  // An area has four rows of 8 bytes, hence 32 bytes per area: area 2 would start 64 bytes into
  // the table.
  const Ps1Address rows = c_add(kWaypoints, c_mul(32, static_cast<i32>(area)));
  switch (step(r)) {
    case 0:
      set_step(r, 1);
      set_b(r, kClip, 3);
      set_h(r, kSpeed, 384);
      set_h(r, 0x4C, 64);
      set_h(r, kTimer, 0);
      set_h(r, kWaveBursts, 0);
      set_w(r, kSchedule, w(r, kSchedule) + 2);
      // The arrival starts with this large offset and step 2 takes 32 off it per frame, which is
      // the rise; the fight's own frame uses a fixed -1 instead.
      set_h(r, kBobOffset, 1119);
      clear_fl(r, kLakeBossBursts);
      set_fl(r, kLakeBossPosed);
      place(r, kArrivalStart);
      set_yaw(r, h(kArrivalYaw, 0));
      // Joint 2 is the only one of the nine left visible. The rise schedule brings the others
      // back.
      for (const u32 k : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u}) hide_joint(r, k);
      [[fallthrough]];
    case 1: {
      // In this step kTimer is the index of the waypoint being approached and not a count of
      // frames.
      const i32 n = h(r, kTimer);
      const Ps1Address wp = rows + 8 * static_cast<u32>(n);
      set_w(r, kWaypoint, wp);
      turn_to(r, wp);
      if (player_far(r)) speed_up(r, 32, 768);
      else slow_down(r, 64);
      advance(r);
      // QUIRK: the reach box runs from -512 to 511 of the waypoint.
      const i32 dx = c_sub(h(r, 0x14), h(wp, 0)), dz = c_sub(h(r, 0x18), h(wp, 4));
      if (dx >= -512 && dx < 512 && dz >= -512 && dz < 512) {
        set_h(r, kTimer, c_add(n, 1));
        const Ps1Address next = wp + 8;
        // A negative fourth word marks the next row as the end point. That row is kept in
        // kWaypoint, and kTimer changes its meaning to the frames left in the first rise row.
        if (h(next, 6) < 0) {
          set_w(r, kWaypoint, next);
          set_step(r, 2);
          set_b(r, kRecSubStep, 0);
          set_h(r, kTimer, h(kRiseSchedule, 0));
        }
      }
      // The step is tested again because kTimer may just have become a frame count that happens to
      // be 2. On the way to the third waypoint a burst comes at once and then every 64 frames.
      if (step(r) == 1 && h(r, kTimer) == 2) {
        if (h(r, kWaveBursts) == 0) St0b_spawn_burst_near_player(r);
        set_fl(r, kLakeBossBursts);
        set_h(r, kWaveBursts, (h(r, kWaveBursts) + 1) & 63);
      }
      break;
    }
    case 2: {
      const Ps1Address end = w(r, kWaypoint);
      turn_to(r, end);
      if (static_cast<u32>(Math_horizontal_distance_squared(r + 0x14, end)) < kEndPointNear) slow_down(r, 64);
      else speed_up(r, 32, 768);
      if (h(r, kSpeed) != 0) advance(r);
      const u8 row = b(r, kRecSubStep);
      if (row < 4) {
        set_h(r, kBobOffset, c_sub(h(r, kBobOffset), 32));
        // Bit 8 of the frame counter gives eight frames with bursts, then eight without.
        if ((ps1_r16(kScratchFrameCounter) & 8) == 0) Stg_spawn_lake_actor_forward_burst(r);
        set_h(r, kTimer, c_sub(h(r, kTimer), 1));
        if (h(r, kTimer) <= 0) {
          const Ps1Address at = kRiseSchedule + 8 * row;
          // Bytes 2 to 7 of the row name the joints to show; 255 ends the list early, and a full
          // list of six needs no end mark.
          for (u32 i = 2; i < 8 && ps1_r8(at + i) != 255; ++i) show_joint(r, ps1_r8(at + i));
          set_b(r, kRecSubStep, row + 1);
          set_h(r, kTimer, h(at + 8, 0));
        }
      } else if (h(r, kSpeed) == 0) {
        set_step(r, 3);
        set_fl(r, kLakeBossDone);
        set_w(r, kSchedule, w(r, kSchedule) + 2);
      }
      break;
    }
    default:
      break;
  }
  set_w(r, kFrames, w(r, kFrames) + 1);
  return 0;
}
PC_R4_OVL(st0b, Stg_waypoint_component_step, 0x801058E4)

i32 Stg_step_lake_actor_animation_attack(Ps1Address r) {
  const bool limb1 = has(r, lake_boss_alive_bit(1)), limb2 = has(r, lake_boss_alive_bit(2));
  switch (step(r)) {
    case 0:
      set_fl(r, kLakeBossPosed | kLakeBossBursts);
      set_step(r, 1);
      break;
    case 1:
      if (limb1 && limb2) {
        // With both limbs alive the clips alternate: a toggle of 0 plays clip 1 and becomes 1, so
        // the next attack plays clip 2.
        set_b(r, kClip, b(r, kToggle) + 1);
        set_b(r, kToggle, b(r, kToggle) ^ 1);
      } else {
        set_b(r, kClip, limb1 ? 1 : 2);
      }
      set_step(r, 2);
      break;
    case 2: {
      const u8 event = b(r, kEvent);
      // An event of 16 or more is the strike. Its high four bits name the joint where the effect
      // appears and its low four bits the sound cue: 0x42 would mean joint 4 and cue 2.
      if (event < 16) break;
      const Ps1Address j = joint(r, event >> 4);
      const Ps1Address e = effect(9, 0x0F, 3, h(j, 0), h(j, 2), h(j, 4));
      if (e != 0) set_b(e, 0x0C, 0);
      St0b_spawn_burst_near_player(r);
      set_step(r, 3);
      // The volume is placed at the player's own position, and only in this one frame, because the
      // step has already moved on.
      func_800341BC(kPlayerPos, 96, 0, 0x8000, b(r, 1), r + kAttackHit, param(r, kAttackByte) | kAttackValue, 0, 128);
      break;
    }
    case 3:
      // The byte is read as signed, so the clip counts as ended when its top bit is set.
      if (static_cast<i8>(b(r, kEnded)) < 0) {
        if (player_in_front(r, 256)) {
          set_step(r, 1);
          // Clip 0 is held for one frame so that pose() sees a change when step 1 chooses again.
          // With a single limb left the same clip number would otherwise come back and not
          // restart.
          set_b(r, kClip, 0);
        } else {
          set_fl(r, kLakeBossDone);
        }
      }
      break;
    default:
      break;
  }
  const u8 cue = b(r, kEvent) & 15;
  if (cue == 1) sound(r, kSoundAttack1);
  else if (cue == 2) sound(r, kSoundAttack2);
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_animation_attack, 0x8010552C)

i32 St0b_step_timed_player_chase(Ps1Address r) {
  // The first call only sets up and does not move the boss. The frame count is raised at the end
  // of each call, so the chase is done on the first call that finds it above 1450, which is 1451
  // calls after the set-up.
  if (step(r) == 0) {
    set_step(r, 1);
    set_fl(r, kLakeBossPosed);
    set_b(r, kClip, 3);
    set_h(r, kSpeed, 128);
    set_h(r, 0x4C, 32);
    set_w(r, kFrames, 0);
  } else {
    if (player_far(r)) speed_up(r, 16, 256);
    else slow_down(r, 32);
    turn_to(r, kPlayerPos);
    advance(r);
    if (static_cast<i32>(w(r, kFrames)) > kChaseFrames) {
      clear_fl(r, kLakeBossBursts);
      set_fl(r, kLakeBossDone);
    }
  }
  set_w(r, kFrames, w(r, kFrames) + 1);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_timed_player_chase, 0x80105790)

// ---- Damage and the parts' ends ----

i32 St0b_apply_multi_part_damage(Ps1Address r) {
  for (u32 p = 0; p < 5; ++p) {
    auto& pt = part(r, p);
    const u32 hit = pt.hit;
    // Parts already at 0 are passed over, so a part's end routine can't run twice.
    if (pt.hp <= 0 || (hit & kDamageBits) == 0) continue;
    // A hit without weapon bits only plays the no-damage sound: no hit points, stun or flash.
    if ((hit & kWeaponBits) == 0) {
      sound(r, kSoundEnemyNoDamage);
      continue;
    }
    i32 d = static_cast<i16>(hit & 0xFFFF);
    pt.hp = c_s16(c_sub(pt.hp, d));
    if (pt.hp <= 0) {
      pt.hp = 0;
      // The killing hit counts as a full stun's worth, whatever its real damage, so it reaches the
      // stun limit wherever stuns are allowed.
      d = param(r, kStunByte);
      clear_fl(r, lake_boss_alive_bit(p));
      // The part number is the handler table entry, so the first five entries must stay in part
      // order.
      handler(r, p);
      // With the count set to the limit, the hit added just below goes past it, and a held object
      // is dropped at once when a part is destroyed.
      set_h(r, kHeldHits, param(r, kDropHitsByte));
    }
    if (has(r, kLakeBossHolding)) {
      set_h(r, kHeldHits, c_add(h(r, kHeldHits), 1));
      // With a drop byte of 3, the third hit while holding releases the object. Clearing the flag
      // is what tells the held-object slot to go to its cool-down.
      if (uh(r, kHeldHits) >= param(r, kDropHitsByte)) {
        set_h(r, kHeldHits, 0);
        func_800318D8(w(r, kLakeBossHeld));
        clear_fl(r, kLakeBossHolding);
      }
    }
    bool stuns = false;
    if (has(r, kLakeBossStuns)) {
      set_h(r, kStun, c_add(h(r, kStun), d));
      // A knock-back weapon stuns whatever the sum is; other hits stun once the sum reaches the
      // stun byte. A stun changes the sound and empties the sum.
      stuns = (hit & kKnockBack) != 0 || h(r, kStun) >= param(r, kStunByte);
    }
    if (stuns) {
      sound(r, kSoundEnemyKnockBack);
      set_h(r, kStun, 0);
    } else {
      sound(r, kSoundEnemyHit);
    }
    if (p == 0) {
      ps1_w16(companion(r) + kColour, kFlash);
      ps1_w16(r + kColour, kFlash);
      set_h(r, kLife, part(r, 0).hp);
    } else {
      // As dead parts are passed over above, this can only be reached with no part alive by the
      // hit that destroyed the last one.
      if (!has(r, kPartsAlive)) set_fl(r, kLakeBossCoreWaits);
      const u8 k = ps1_r8(kFlashJoints + p);
      // The table gives one joint per part. A limb is made of two joints, so the one numbered just
      // below flashes as well.
      joint_colour(r, k, kFlash);
      if (p <= 2) joint_colour(r, static_cast<u32>(k - 1), kFlash);
    }
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_apply_multi_part_damage, 0x80106550)

i32 St0b_spawn_burst_at_linked_record(Ps1Address r) {
  // The burst is made at the companion, where the core rides, and the companion's 2 bit is then
  // cleared. The progress count is left alone, unlike at the end of a limb or turret.
  part_burst(companion(r) + 0x14);
  clr_b(companion(r), 0, 2);
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_burst_at_linked_record, 0x80106A70)

i32 St0b_on_part_1_destroyed(Ps1Address r) {
  // Joint 4 is also where part 1's hit volume sits, so the piece appears where the limb was hit.
  // The count raised next is what progress_messages reads.
  part_burst(joint(r, 4));
  progress(r);
  hide_joint(r, 3);
  hide_joint(r, 4);
  return 0;
}
PC_R4_OVL(st0b, St0b_on_part_1_destroyed, 0x80106838)

i32 St0b_spawn_effect_and_advance(Ps1Address r) {
  part_burst(joint(r, 6));
  progress(r);
  hide_joint(r, 5);
  hide_joint(r, 6);
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_effect_and_advance, 0x801068C8)

i32 St0b_spawn_burst_at_sub_point(Ps1Address r) {
  // A turret has one joint to hide where a limb has two.
  part_burst(joint(r, 8));
  progress(r);
  hide_joint(r, 8);
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_burst_at_sub_point, 0x80106958)

i32 St0b_on_part_4_destroyed(Ps1Address r) {
  part_burst(joint(r, 7));
  progress(r);
  hide_joint(r, 7);
  return 0;
}
PC_R4_OVL(st0b, St0b_on_part_4_destroyed, 0x801069E4)

// ---- The handler slots ----

i32 St0b_init_turret_sweep(Ps1Address r) {
  auto& s = slot(r, kLakeBossTurretSlots[b(r, kSlotRun) & 1]);
  // Raising the selector makes the next run reach the step routine; it must be 0 on entry, as the
  // set-up leaves it.
  s.selector = c_u8(s.selector + 1);
  s.value = 0;
  s.rate = 0;
  return 0;
}
PC_R4_OVL(st0b, St0b_init_turret_sweep, 0x80105DC8)

i32 St0b_step_turret_sweep_fire(Ps1Address r) {
  const u32 n = b(r, kSlotRun) & 1;
  auto& s = slot(r, kLakeBossTurretSlots[n]);
  const Ps1Address muzzle = joint(r, n == 0 ? 8 : 7);
  if (s.step == 0) {
    s.step = 1;
    // One of eight signed steps is picked by the low three bits of the frame's random word, so the
    // sign decides the direction of the sweep.
    s.rate = ps1_load<i8>(kTurretSteps + (uh(r, kRandom) & 7));
    s.cool_down = 0;
    // QUIRK: the countdown draws a fresh random number; only the angle step
    // reads the frame's random word +0x382.
    s.count = c_u8((psyq_rand() & 31) + 15);
    return 0;
  }
  if (s.cool_down != 0) s.cool_down = c_u8(s.cool_down - 1);
  if (s.count != 0) s.count = c_u8(s.count - 1);
  if (s.count != 0) return 0;
  // Adding 400 before the wrap makes one test cover both sides: the angle must stay between -400
  // and 399. From 390 a step of 12 gives 802, which is outside, so a new step and wait are drawn
  // and the angle stays at 390.
  if ((c_add(c_add(s.value, s.rate), 400) & 0xFFF) >= 800) {
    s.step = 0;
    return 0;
  }
  s.value = c_s16(c_add(s.value, s.rate) & 0xFFF);
  // The turret angle is relative to the body, so the yaw and a half turn are added to get the
  // heading in the stage.
  const i32 u = c_add(c_add(s.value, yaw(r)), 2048) & 0xFFF;
  const i32 turn = func_80031BEC(muzzle, kPlayerPos, u, 2048);
  // It fires only when the turn still needed to face the player is from -159 to -33, a range that
  // lies on one side of straight ahead.
  if (s.cool_down != 0 || turn < -159 || turn > -33) return 0;
  const Ps1Address shot = func_80031518();
  if (shot == 0) return 0;
  set_b(shot, 0, 3);
  set_b(shot, 2, 6);
  set_b(shot, kRecSubtype, 0x80);
  // The wait of 20 frames starts only after a shot was really taken from the pool. With the pool
  // full, the turret tries again on the next frame that fits.
  s.cool_down = 20;
  place_offset(shot, muzzle, kMuzzleOffset, u);
  set_w(shot, 0x64, static_cast<u32>(u));
  // Both values come from the boss's body position and not from the muzzle: at a distance of 2400
  // the first is 100.
  set_w(shot, 0x9C, static_cast<u32>(c_div(Math_horizontal_distance(r + 0x14, kPlayerPos), 24)));
  set_w(shot, 0xA0, static_cast<u32>(c_div(std::abs(c_sub(h(r, 0x16), h(kPlayerPos, 2))), 20)));
  func_8001A050(kSoundTurretShot, shot + 0x14);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_turret_sweep_fire, 0x80105DF4)

i32 St0b_init_child_spawn_bursts(Ps1Address r) {
  auto& s = slot(r, kLakeBossBurstSlot);
  s.selector = c_u8(s.selector + 1);
  s.value = 0;
  s.rate = 0;
  return 0;
}
PC_R4_OVL(st0b, St0b_init_child_spawn_bursts, 0x801060E0)

i32 St0b_step_child_spawn_bursts(Ps1Address r) {
  auto& s = slot(r, kLakeBossBurstSlot);
  switch (s.step) {
    case 0:
      s.step = 1;
      break;
    case 1:
      // Step 1 holds until the cool-down shared through the record has run out.
      if (h(r, kCoolDown) != 0) break;
      s.step = 2;
      // One is added because step 2 lowers the count before testing it. A schedule byte of 3 gives
      // 4, then shots at 3, 2 and 1, and the end at 0.
      s.count = c_u8(ps1_r8(w(r, kSchedule)) + 1);
      s.value = s.rate = ps1_r8(w(r, kSchedule) + 1);
      break;
    case 2:
      s.value = c_s16(s.value - 1);
      // The shot comes when the counter falls below 0, so an interval of 10 means a shot every 11
      // frames.
      if (s.value >= 0) break;
      s.count = c_u8(s.count - 1);
      if (s.count == 0) {
        s.step = 1;
        set_h(r, kCoolDown, 120);
      } else {
        // The lowest bit of the count, inverted, picks the side, so consecutive shots alternate: 3
        // gives side 0, 2 gives side 1.
        St0b_spawn_offset_child(r, ~s.count & 1);
      }
      s.value = s.rate;
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_child_spawn_bursts, 0x801060F8)

i32 St0b_init_lake_child_spawn(Ps1Address r) {
  auto& s = slot(r, kLakeBossHeldSlot);
  s.selector = c_u8(s.selector + 1);
  progress(r);
  ps1_w16(r + kColour, kNormal);
  s.value = 0;
  or_b(companion(r), 0, 2);
  // From here on the boss uses one colour for its whole body, so a hit on the core makes all of it
  // flash.
  clear_fl(r, kLakeBossJointColours);
  set_h(r, kHeldHits, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_lake_child_spawn, 0x80106228)

i32 Stg_step_lake_child_spawn(Ps1Address r) {
  auto& s = slot(r, kLakeBossHeldSlot);
  switch (s.step) {
    case 0:
      s.step = 1;
      break;
    case 1: {
      const i32 away = c_add(yaw(r), 2048) & 0xFFF;
      // The object is made only when the player is within a wide window around the direction
      // opposite to the boss's yaw, measured from the companion.
      if (!Bearing_in_opposed_windows_svec(companion(r) + 0x14, away, 1024, kPlayerPos, 0, 2048)) break;
      // MENDED: with the class-0x60 pool full the console went on with no
      // object, and its later frees and moves reached the boat whose address
      // the word still held; now the slot waits in this step.
      const Ps1Address o = func_80031518();
      if (o == 0) break;
      set_b(o, 0, 1);
      set_b(o, 2, 2);
      set_b(o, kRecSubtype, 0);
      set_b(o, kRecSlot, 0);
      set_b(o, 0x0D, 1);
      place_offset(o, r + 0x14, kHeldOffset, yaw(r));
      set_w(r, kLakeBossHeld, o);
      s.step = 2;
      set_fl(r, kLakeBossHolding);
      break;
    }
    case 2:
      if (has(r, kLakeBossHolding)) {
        const Ps1Address o = w(r, kLakeBossHeld);
        // A non-zero byte here ends the hold from the object's side. The byte is lowered by 128,
        // and the object is still put in place once more in this frame.
        if (b(o, 0x0C) != 0) {
          s.step = 3;
          set_b(o, 0x0C, b(o, 0x0C) - 128);
          s.rate = param(r, kHeldCoolByte);
          clear_fl(r, kLakeBossHolding);
        }
        place_offset(o, r + 0x14, kHeldOffset, yaw(r));
      } else {
        // This branch is taken when the damage step has cleared the flag. The object was already
        // given up there, so its word is not used.
        s.step = 3;
        s.rate = param(r, kHeldCoolByte);
      }
      break;
    case 3:
      // The cool-down ends when the count falls below 0, so a byte of 30 lasts 31 frames before
      // the slot starts over.
      s.rate = c_s16(s.rate - 1);
      if (s.rate < 0) {
        s.step = 0;
        set_h(r, kHeldHits, 0);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_child_spawn, 0x80106278)

// ---- Shots and bursts ----

i32 St0b_spawn_offset_child(Ps1Address r, i32 side) {
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  set_b(s, 0, 1);
  set_b(s, 2, 0);
  set_b(s, kRecSubtype, 4);
  set_w(s, 0xB8, kPlayerAimPoint);
  // Side 0 negates the offset's z, so both sides share one offset in the stage data, mirrored
  // about the boss's axis.
  place_offset(s, joint(r, 2), kShotOffset, yaw(r), side == 0);
  // With 4096 to a full turn, 3072 is three quarters of one.
  const GteVectorShort angles{3072, yaw(r), 0, 0};
  GteMatrix& m = ps1_rec<GteMatrix>(s + 0x8C);
  RotMatrixYXZ(&angles, &m);
  // A matrix scale of 4096 is 1.0, so 512 shrinks the shot to one eighth.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  sound(r, kSoundOffsetShot);
  return static_cast<i32>(s);
}
PC_R4_OVL(st0b, St0b_spawn_offset_child, 0x80106B08)

i32 St0b_spawn_burst_near_player(Ps1Address r) {
  // The reach is 4096, 6144, 8192 or 10240, drawn anew for each burst.
  const i32 reach = c_add(4096, c_mul(2048, psyq_rand() & 3));
  // The bearing runs from the player towards the boss, with 0, 32, 64 or 96 added, so the burst
  // lands on the boss's side of the player.
  const i32 angle = c_add(Bearing_between_svec(kPlayerPos, r + 0x14), c_sll(psyq_rand(), 5) & 0x60);
  work_point_from(r, kPlayerRecordAddr, angle, reach);
  for (u8 subtype = 0; subtype < 2; ++subtype) effect(5, 0x10, subtype, h(r, kWork), -1, h(r, kWork + 4));
  // The shake depends on the distance to the boss and not to the burst.
  Camera_set_shake_from_distance(16, 1024, 8192, r + 0x14);
  Stg_fx_spawn_radial_burst(1, 0, 8, static_cast<i32>(r + kWork));
  return 0;
}
PC_R4_OVL(st0b, St0b_spawn_burst_near_player, 0x80106C90)

i32 Stg_spawn_lake_actor_forward_burst(Ps1Address r) {
  // The same work point as for the burst near the player is used, but measured from the boss along
  // its own yaw; each call overwrites it.
  work_point_from(r, r, yaw(r), 4096);
  burst_at_work_point(r);
  return 0;
}
PC_R4_OVL(st0b, Stg_spawn_lake_actor_forward_burst, 0x80106F6C)

// ---- The companion ----

i32 St0b_init_lake_multipart_companion(Ps1Address c) {
  func_8002F9C4(c, 0);
  for (u32 a = 0; a < 3; ++a) set_h(c, kScale + 2 * a, 512);
  ps1_w16(c + kColour, kNormal);
  set_h(c, 0x348, 0);
  set_w(c, 0x34C, 0);
  // The move is made on a shared work copy, so the companion's own 16.16 position stays where it
  // is.
  std::memcpy(ps1_to_host(kCompanionAhead), ps1_to_host(c + 0x1C), 12);
  Position_add_rotated_offset(c + 0x354, kCompanionAhead, yaw(c), 256, 0, 0);
  std::memset(ps1_to_host(c + 0x54), 0, 6);
  set_h(c, kLife, 0);
  set_h(c, kSpeed, 0);
  set_h(c, kMaxLife, 0);
  set_w(c, kProbe, 0);
  set_w(c, 0x10, 0);
  // Mode 1 is set before the first step runs from here, so later frames go past the set-up.
  set_b(c, kRecMode, 1);
  func_800322A8(c, 0, 0);
  return St0b_step_lake_multipart_companion(c);
}
PC_R4_OVL(st0b, St0b_init_lake_multipart_companion, 0x8010CC94)

i32 St0b_step_lake_multipart_companion(Ps1Address c) {
  stg::save_previous_pose(c);
  set_b(c, kPrevClip, b(c, kClip));
  ps1_w16(c + 0x34A, c_u16(psyq_rand()));
  stg::call({kCompanionStates, 0}, b(c, kRecState), c, "lake boss companion state table");
  // Bit 0 of this word is a request to start over: it returns the companion to state 0 and is then
  // cleared, so it acts once.
  if (uh(c, 0x348) & 1) {
    set_b(c, kRecSubStep, 0);
    enter(c, 0);
    clr_uh(c, 0x348, 1);
  }
  // The comparison comes after the state routine, so a clip chosen there starts in the same frame.
  if (b(c, kClip) != b(c, kPrevClip)) func_800322A8(c, b(c, kClip), 0);
  else func_80032488(c);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_multipart_companion, 0x8010CD90)

i32 St0b_defer_record_3C0_free_CEA0(Ps1Address c) {
  func_80031824(c);
  return 0;
}
PC_R4_OVL(st0b, St0b_defer_record_3C0_free_CEA0, 0x8010CEA0)

inline constexpr stg::Pick kCompanionModePick{kRecMode, {kCompanionModes, 1}};

}  // namespace st0b

// The companion is dispatched by its mode byte. The boss's set-up gives it slot, kind and position
// only, and its first dispatched routine fills in the rest.
PC_R4_OVL_REC(st0b, St0b_dispatch_lake_multipart_companion, 0x8010CC58, stg::Stg_dispatch_state,
              st0b::kCompanionModePick)
