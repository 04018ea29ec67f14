// Stage overlay 0x1D: the troop carrier (class 0x40), which drives round its
// path of straight runs and quarter turns, stops to drop foot soldiers while
// fewer than its limit are alive, dashes when knocked and bursts when spent.
#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st1d/carrier.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
namespace {
using namespace stg::foe;

// Drives the carrier from one record: the frame routine calls a mode, the running mode applies
// damage and calls a phase, and the phases drive and drop, dash, or burst. Driving alternates
// between a straight run and a turn by stepping the state byte up and down, with the path row as
// the shared target. The drop and dash steps talk to the door parts through flag bits and wait on
// their clips. One random value is drawn per frame, before the mode runs, and serves the path, the
// drop and the bursts.
inline constexpr u32 kEvent = 0xA6, kControl = 0xA7, kTint = 0x15E, kScale = 0x158;
inline constexpr u32 kWorkFx = 0x3E0, kWork = 0x3F0;
inline constexpr u16 kNormal = 0x4210, kFlash = 0x7FFF;
inline constexpr i32 kSoundEngine = 451, kSoundDoorOpen = 452, kSoundDoorClose = 453;

u8 flags(Ps1Address r) { return b(r, kCarrierFlags); }
bool has(Ps1Address r, u8 f) { return (flags(r) & f) != 0; }
// Read as signed so that the 0xFF of an absent or wrecked part tests as negative.
i8 part_id(Ps1Address r, u32 s) { return c_s8(b(r, kCarrierParts + s)); }
u8 door(Ps1Address r) { return b(r, kCarrierDoor); }
bool own_door(Ps1Address r) { return door(r) == kOwnDoor; }
// The door is still one of the parts (a wrecked part's id is gone from both).
bool door_is_part(Ps1Address r) {
  // An absent part's id equals kOwnDoor, so this can also be true while the carrier uses its own
  // door. Test own_door first wherever the two cases differ, or door_part would look up 0xFF.
  return door(r) == b(r, kCarrierParts) || door(r) == b(r, kCarrierParts + 1);
}
Ps1Address door_part(Ps1Address r) { return carrier_record(door(r)); }
// The wait steps poll this control byte; -1 lets them move on from the current clip.
bool at_hold(Ps1Address r) { return c_s8(b(r, kControl)) == -1; }
void clip(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void tint(Ps1Address r, u16 c) { ps1_w16(r + kTint, c); }
bool random_bit(Ps1Address r) { return (uh(r, kCarrierRandom) & 1) != 0; }
u8 param(Ps1Address r, u32 n) { return ps1_r8(kind_param_row(kKindParamTable40, b(r, 2), 0) + n); }
void or_part_flags(Ps1Address part, u8 bits) { or_b(part, kPartFlags, bits); }
// The subtype-0 part's idle order taken back, when that part still stands.
void release_idle(Ps1Address r) {
  if (part_id(r, 0) >= 0) clr_b(carrier_record(b(r, kCarrierParts)), kPartFlags, kPartIdle);
}

// MENDED: with no rider (a full pool) its id is 0xFF and the carrier moves
// and poses no record in its place.
Ps1Address rider(Ps1Address r) { return b(r, kCarrierRider) == kOwnDoor ? 0 : carrier_record(b(r, kCarrierRider)); }
void rider_clip(Ps1Address r, i32 n) {
  if (const Ps1Address a = rider(r)) clip(a, n);
}

struct Counts {
  u32 small = 0, large = 0;
  u32 both() const { return small + large; }
};
// Scans the whole class 0x20 pool for live records of the two soldier kinds, so soldiers that came
// from elsewhere count towards the limit too.
Counts soldiers() {
  Counts n;
  for (u32 i = 0; i < kPool20.slots; ++i) {
    const Ps1Address a = kPool20.first + i * kPool20.size;
    if (!(b(a, 0) & 1)) continue;
    if (b(a, 2) == kKindSoldier) ++n.small;
    if (b(a, 2) == kKindSoldierLarge) ++n.large;
  }
  return n;
}

// Path rows.
Ps1Address path_row(u32 n) { return kCarrierPath + kCarrierPathRow * n; }
i16 row_x(u32 n) { return ps1_load<i16>(path_row(n)); }
i16 row_z(u32 n) { return ps1_load<i16>(path_row(n) + 2); }
u8 row_type(u32 n) { return ps1_r8(path_row(n) + 8); }
void set_row(Ps1Address r, i32 n) { set_b(r, kCarrierRow, n); }
u8 row(Ps1Address r) { return b(r, kCarrierRow); }

// Writes the whole and the 16.16 position together so the two stay in step; y is left alone.
void put_xz(Ps1Address r, i32 x, i32 z) {
  set_h(r, 0x14, x);
  set_h(r, 0x18, z);
  set_w(r, 0x1C, static_cast<u32>(c_sll(x, 16)));
  set_w(r, 0x24, static_cast<u32>(c_sll(z, 16)));
}
void set_centre(Ps1Address r, u32 n) {
  set_h(r, kCarrierCentreX, c_add(row_x(n), ps1_load<i16>(path_row(n) + 4)));
  set_h(r, kCarrierCentreZ, c_add(row_z(n), ps1_load<i16>(path_row(n) + 6)));
}
// The straight run's snap onto row n, with that row's turn centre.
void snap(Ps1Address r, u32 n) {
  set_h(r, 0x14, row_x(n));
  set_h(r, 0x18, row_z(n));
  // QUIRK: the 16.16 y takes the row's z; the turn's first arc step writes
  // all three 16.16 words again before anything reads it.
  set_w(r, 0x1C, static_cast<u32>(c_sll(row_x(n), 16)));
  set_w(r, 0x20, static_cast<u32>(c_sll(row_z(n), 16)));
  set_centre(r, n);
}
void start_turn(Ps1Address r, i32 next_row, i32 angle, i32 rider_clip_n) {
  set_row(r, next_row);
  // The turn state sits one above the run state, and the end of the turn steps back down. The row
  // set here is where the turn ends, no longer where the run ended.
  set_b(r, kRecState, b(r, kRecState) + 1);
  set_h(r, kCarrierTurnAngle, angle);
  rider_clip(r, rider_clip_n);
}

// One row of the straight run's tables: the axis and sense of the test, the
// next row as an offset, the start angle.
struct RunRow {
  bool on_x, at_least;
  i8 next;
  i16 angle;
};
// Indexed by row type. Type 0 going forward ends when x reaches the row's x or more, then turns
// from angle 0 towards the next row: from row 3 the turn ends on row 4.
constexpr RunRow kForwardRun[8] = {{true, true, 1, 0},     {true, false, 1, 2048}, {false, true, 1, 3072},
                                   {false, false, 1, 1024}, {false, true, -1, 3072}, {false, false, -1, 1024},
                                   {true, true, -1, 0},     {true, false, -1, 2048}};
constexpr RunRow kBackwardRun[8] = {{false, true, -1, 1024}, {false, false, -1, 3072}, {true, false, -1, 0},
                                    {true, true, -1, 2048},  {true, false, 1, 0},      {true, true, 1, 2048},
                                    {false, true, 1, 1024},  {false, false, 1, 3072}};

bool run_passed(Ps1Address r, const RunRow& t, u32 n) {
  const i32 at = t.on_x ? h(r, 0x14) : h(r, 0x18);
  const i32 mark = t.on_x ? row_x(n) : row_z(n);
  return t.at_least ? at >= mark : at <= mark;
}

// The special rows of the path: a branch (no snap, keep driving) or a swap
// of direction onto another row's turn.
bool forward_special(Ps1Address r, u8 type) {
  // Both outcomes of the bit are valid. When no special case applies the caller falls back to the
  // ordinary snap and turn.
  const bool bit = random_bit(r);
  // The direction must change before the next drive step, since that step picks its turn table and
  // the sign of its angle by it. Rider clip 4 is the one a backward turn starts with.
  auto swap = [&](u32 onto, i32 next, i32 angle) {
    snap(r, onto);
    set_h(r, kCarrierDirection, 1);
    start_turn(r, next, angle, 4);
  };
  switch (type) {
    // A branch changes just the target row. The state stays on the run, so the carrier drives
    // straight on until row 13's own test passes.
    case 1: if (bit) { set_row(r, 13); return true; } break;
    case 2: if (bit) { swap(8, 9, 1024); return true; } break;
    case 5: if (bit) { swap(7, 6, 3072); return true; } break;
    case 6: if (!bit) { set_row(r, 2); return true; } break;
    default: break;
  }
  return false;
}
bool backward_special(Ps1Address r, u8 type) {
  const bool bit = random_bit(r);
  auto swap = [&](u32 onto, i32 next, i32 angle) {
    snap(r, onto);
    set_h(r, kCarrierDirection, 0);
    start_turn(r, next, angle, 1);
  };
  switch (type) {
    case 1: if (bit) { swap(15, 14, 1024); return true; } break;
    case 2: if (!bit) { set_row(r, 10); return true; } break;
    case 5: if (!bit) { set_row(r, 5); return true; } break;
    case 6: if (bit) { swap(0, 1, 3072); return true; } break;
    default: break;
  }
  return false;
}

// One row of the turn's table: while the angle meets the test the turn goes
// on; at its end the yaw and the row (an offset, or a fixed row).
enum class Cmp : u8 { kLess, kAtMost, kAtLeast };
// The yaw is the exact heading written at the end of the turn. `next` is added to the row, or
// replaces it when `fixed` is set, as where the path closes on row 0 or 15.
struct TurnRow {
  Cmp cmp;
  i16 mark, yaw;
  i8 next;
  bool fixed;
};
// Forward angles rise by 4 a step. An at-least row therefore ends through the wrap: from 3072 the
// angle climbs to 4092, then becomes 0 and fails the test.
constexpr TurnRow kForwardTurn[8] = {
    {Cmp::kLess, 1024, 0, 1, false},     {Cmp::kAtMost, 3072, 2048, 0, true},  {Cmp::kAtLeast, 3072, 3072, 1, false},
    {Cmp::kLess, 2048, 1024, 1, false},  {Cmp::kAtLeast, 3072, 3072, -1, false}, {Cmp::kAtMost, 2048, 1024, -1, false},
    {Cmp::kAtMost, 1024, 0, 15, true},   {Cmp::kAtMost, 3072, 2048, -1, false}};
// Backward angles fall by 4 a step, so here the at-most and less-than rows end through the wrap:
// 1024 falls to 0, then becomes 4092 and fails the test.
constexpr TurnRow kBackwardTurn[8] = {
    {Cmp::kAtMost, 1024, 1024, -1, false}, {Cmp::kAtLeast, 2048, 3072, -1, false}, {Cmp::kAtLeast, 3072, 0, 7, true},
    {Cmp::kAtLeast, 1024, 2048, -1, false}, {Cmp::kAtLeast, 3072, 0, 1, false},     {Cmp::kAtLeast, 1024, 2048, 8, true},
    {Cmp::kLess, 1025, 1024, 1, false},     {Cmp::kAtLeast, 2048, 3072, 1, false}};

bool turn_goes_on(const TurnRow& t, i16 angle) {
  switch (t.cmp) {
    case Cmp::kLess: return angle < t.mark;
    case Cmp::kAtMost: return angle <= t.mark;
    case Cmp::kAtLeast: return angle >= t.mark;
  }
  return false;
}

// The weak volume lies between the left and right ones, at the same joint, height and forward
// offset but with no side offset. Code that treats it apart finds it by its hit word.
constexpr HitVolume kVolumes[4] = {{0, 40, -800, 0, 200, kCarrierBodyHit, 128},
                                {12, 120, -2880, 2080, 70, kCarrierLeftHit, 128},
                                {12, 120, -2880, -2080, 70, kCarrierRightHit, 128},
                                {12, 120, -2880, 0, 70, kCarrierWeakHit, 0}};

void queue_volumes(Ps1Address r) { queue_hit_volumes(r, kVolumes, {kWorkFx, kWork, kCarrierHitValue}); }
void clear_hits(Ps1Address r) {
  for (const HitVolume& v : kVolumes) set_w(r, v.hit, 0);
}
// The low 24 bits tell whether anything landed; the damage amount is the low 16 of them.
bool hit(Ps1Address r, u32 word) { return (w(r, word) & 0xFFFFFF) != 0; }
void ping_volumes(Ps1Address r, bool weak_too) {
  for (const HitVolume& v : kVolumes)
    if ((weak_too || v.hit != kCarrierWeakHit) && hit(r, v.hit)) sound(r, kSoundEnemyNoDamage);
}

void damage(Ps1Address r) {
  // While guarded no life is lost. A running flash count tints the carrier and mutes the no-damage
  // sound; otherwise each struck volume sounds it, the weak one included.
  if (has(r, kCarrierGuarded)) {
    if (b(r, kCarrierFlash) != 0) {
      set_b(r, kCarrierFlash, b(r, kCarrierFlash) - 1);
      tint(r, kFlash);
    } else {
      ping_volumes(r, true);
    }
    return;
  }
  // Only the weak volume costs life. Hits on the others alone just sound as harmless.
  const i32 d = w(r, kCarrierWeakHit) & 0xFFFF;
  if (d == 0) {
    ping_volumes(r, false);
    return;
  }
  set_h(r, kCarrierLifeBefore, h(r, kCarrierLife));
  set_h(r, kCarrierLife, c_sub(h(r, kCarrierLife), d));
  tint(r, kFlash);
  // Life of exactly 0 still stands; it must go below zero.
  if (h(r, kCarrierLife) < 0) {
    set_b(r, kCarrierPhase, 2);
    set_step(r, 0);
    // The turn's clip counter is reused as the burst countdown, as a destroyed carrier no longer
    // drives.
    set_h(r, kCarrierTurnClips, 60);
    return;
  }
  set_h(r, kCarrierKnockSum, c_add(h(r, kCarrierKnockSum), d));
  // The sum restarts from zero and loses any excess: with a threshold of 50, hits of 30 and 30
  // knock on the second, and the extra 10 is not carried over.
  if (h(r, kCarrierKnockSum) >= param(r, 9)) {
    or_b(r, kCarrierFlags, kCarrierKnocked);
    set_h(r, kCarrierKnockSum, 0);
    sound(r, kSoundEnemyKnockBack);
  } else {
    sound(r, kSoundEnemyHit);
  }
}

void drive(Ps1Address r) { stg::call({kCarrierDriveStates, 1}, state(r), r, "carrier drive-state table"); }

// A soldier dropped at the door: the large kind while it is the rarer, or as
// common and the random bit set.
void drop_soldier(Ps1Address r, const Counts& n) {
  const Ps1Address s = Pool_take_class20_actor();
  if (s == 0) return;
  // With 2 large and 3 small the next is large; with 3 and 2 it is small; at 3 and 3 the frame's
  // random bit decides.
  const bool large = n.large < n.small || (n.large == n.small && random_bit(r));
  set_b(s, 0, 1);
  // The word's low byte lands on byte 2, the kind that soldiers() counts by.
  set_w(s, 0x02, large ? 0x137 : 0x4103);
  set_w(s, 0x0C, large ? 0 : 0x10);
  const Ps1Address from = own_door(r) ? r : door_part(r);
  // Joint points start at 0x180, 8 bytes each. The carrier's own door uses joint 12; on a door
  // part, 0x1B8 is 56 bytes in, the place of joint 7.
  const Ps1Address point = own_door(r) ? r + 0x180 + 8 * 12 : from + 0x1B8;
  // Half a turn from the door's owner, so the soldier faces out of the back.
  set_yaw(s, c_add(yaw(from), 2048));
  const i32 at[3] = {h(point, 0), c_sub(h(point, 2), large ? 192 : 256), h(point, 4)};
  for (u32 a = 0; a < 3; ++a) {
    set_h(s, 0x14 + 2 * a, at[a]);
    set_w(s, 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
  }
}

}  // namespace

Ps1Address carrier_record(u8 id) { return func_80036294(id); }

void queue_hit_volumes(Ps1Address r, const HitVolume (&volumes)[4], HitVolumeWork at) {
  // The carrier's hit value fills the low bits under a fixed set of high bits, shared by the four
  // volumes.
  const u32 value = b(r, at.hit_value) | 0x4080000u;
  for (const HitVolume& v : volumes) {
    const Ps1Address j = r + 0x180 + 8 * v.joint;
    // Each centre starts at the joint, raised by lowering y, and is then moved by the forward and
    // side offsets turned to the carrier's yaw.
    const i32 centre[3] = {h(j, 0), c_sub(h(j, 2), v.raise), h(j, 4)};
    // The work area is overwritten for each volume in turn, so it holds the last centre once the
    // loop ends.
    for (u32 a = 0; a < 3; ++a) {
      set_h(r, at.work + 2 * a, centre[a]);
      set_w(r, at.work_fx + 4 * a, static_cast<u32>(c_sll(centre[a], 16)));
    }
    Position_add_rotated_offset(r + at.work, r + at.work_fx, yaw(r), v.forward, 0, v.side);
    func_800341BC(r + at.work, v.radius, 0, 0x8000, b(r, 1), r + v.hit, value, 0, v.last);
  }
}

// The effect of a burst row: flags 5, kind 0x80, subtype 0x40 at the row's
// joint plus its offset, which is kept at `offset`.
void carrier_burst(Ps1Address r, Ps1Address rows, u32 random, u32 offset) {
  const u16 rnd = uh(r, random);
  // The low three bits choose one of eight 10-byte rows, and the low two also go to the effect.
  // For 45 that is row 5, 50 bytes in, and the value 1.
  const Ps1Address row = rows + 10 * (rnd & 7);
  std::memcpy(ps1_to_host(r + offset), ps1_to_host(row + 2), 8);
  const Ps1Address fx = func_80031618();
  // With no effect slot free this burst is skipped, though the offset has already been stored.
  if (fx == 0) return;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 0x40;
  ps1_w8(fx + 0x0D, rnd & 3);
  const Ps1Address j = r + 0x180 + 8 * ps1_r8(row);
  for (u32 a = 0; a < 3; ++a) e.pos_b[a] = c_s16(c_add(h(j, 2 * a), h(r, offset + 2 * a)));
}

// ---- Frame routine and modes ----

i32 St1d_actor_and_child_run(Ps1Address r) {
  // Keeps the position as it stood before this frame's movement, so it has to come before the mode
  // call.
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 24);
  // Resets the tint each frame; the flash shows only in frames where damage() sets it again.
  tint(r, kNormal);
  set_h(r, kCarrierRandom, psyq_rand());
  stg::call({kCarrierModes, 1}, b(r, kRecMode), r, "carrier mode table");
  return 0;
}
PC_R4_OVL(st1d, St1d_actor_and_child_run, 0x8010068C)

i32 St1d_init_actor_and_child(Ps1Address r) {
  or_b(r, 0, 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  func_8002F9C4(r, 0);
  set_b(r, kRecMode, 1);
  clip(r, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 0x200);
  set_w(r, 0x78, 0);
  tint(r, kNormal);
  // Life joins the carrier's own parameter times 64 to the door part's times 128: 10 and 5 give
  // 640 + 640 = 1280.
  const i32 life = c_add(c_mul(param(r, 8), 64),
                         c_mul(ps1_r8(kind_param_row(kKindParamTable20, kKindDoorPart, 0) + 8), 128));
  for (const u32 off : {kCarrierLife, kCarrierMaxLife, kCarrierLifeBefore}) set_h(r, off, life);
  // Starts guarded. The guard comes off when the carrier's own door opens, which happens once both
  // parts are gone.
  or_b(r, kCarrierFlags, kCarrierGuarded);
  set_b(r, kCarrierParts, kOwnDoor);
  set_b(r, kCarrierParts + 1, kOwnDoor);
  set_b(r, kCarrierHitValue, param(r, 10));
  set_h(r, 0x422, 0);
  // Already at the value that means stop and drop, so the first drive phase begins with a drop.
  set_h(r, kCarrierDropTimer, 60);
  set_b(r, kCarrierLimit, 7);
  set_h(r, kCarrierSpeed, 12);
  set_b(r, kCarrierDoor, kOwnDoor);
  set_row(r, 0);
  set_h(r, kCarrierRadius, 0xA00);
  set_h(r, kCarrierTurnClips, 0);
  set_h(r, kCarrierDirection, 0);

  const Ps1Address a = Pool_take_class20_actor();
  // Stored before the pool result is tested, so an empty pool leaves a carrier with no rider.
  set_b(r, kCarrierRider, kOwnDoor);
  if (a != 0) {
    set_b(a, 0, 1);
    set_w(a, 0x02, kKindRider);
    set_yaw(a, yaw(r));
    std::memcpy(ps1_to_host(a + 0x14), ps1_to_host(r + 0x14), 6);
    std::memcpy(ps1_to_host(a + 0x1C), ps1_to_host(r + 0x1C), 12);
    // Gives the rider the carrier's id, while the carrier keeps the rider's id below; the two find
    // each other by id.
    set_w(a, 0x0C, b(r, 1));
    set_b(r, kCarrierRider, b(a, 1));
  }
  Hud_row_take(r, 0, 0, 0x51, 0x2C580048);
  clear_hits(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_init_actor_and_child, 0x80100720)

i32 St1d_step_damage_dispatch(Ps1Address r) {
  // Damage comes first so that a knock or a kill changes the phase in this same frame.
  damage(r);
  // The knocked flag may still be set when life runs out, so the destroyed phase must not be
  // overwritten by the dash.
  if (b(r, kCarrierPhase) != 2 && has(r, kCarrierKnocked)) set_b(r, kCarrierPhase, 1);
  stg::call({kCarrierPhases, 1}, b(r, kCarrierPhase), r, "carrier phase table");
  // Tested again after the phase has run. Once destroyed, the carrier stops moving its rider and
  // offering hit volumes.
  if (b(r, kCarrierPhase) != 2) {
    if (const Ps1Address a = rider(r)) {
      std::memcpy(ps1_to_host(a + 0x54), ps1_to_host(r + 0x54), 8);
      std::memcpy(ps1_to_host(a + 0x14), ps1_to_host(r + 0x14), 8);
    }
    queue_volumes(r);
    if (!has(r, kCarrierStopped) && (b(r, kEvent) & 2)) sound(r, kSoundEngine);
  }
  func_80032488(r);
  // Cleared last, after damage() has read the words, so a hit is counted once.
  clear_hits(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_step_damage_dispatch, 0x80100920)

i32 St1d_defer_class40_free_0E38(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_defer_class40_free_0E38, 0x80100E38)

// ---- Phase 0: drive and drop ----

i32 Stg_path_step_population_gate(Ps1Address r) {
  const Counts n = soldiers();
  // The timer stays at 60 through the whole drop, which keeps the steps running here instead of
  // the drive. The last step sets it back to 0.
  if (h(r, kCarrierDropTimer) == 60) {
    or_b(r, kCarrierFlags, kCarrierStopped);
    stg::call({kCarrierDropSteps, 1}, step(r), r, "carrier drop step table");
    return 0;
  }
  drive(r);
  // The limit rises from 7 to 8 when part 1 is gone, and to 9 when part 0 is gone, whatever the
  // state of part 1.
  if (part_id(r, 0) < 0) set_b(r, kCarrierLimit, 9);
  else if (part_id(r, 1) < 0) set_b(r, kCarrierLimit, 8);
  // Counts only while there is room, so at the limit the timer holds its value. The next drop
  // needs 60 such frames, not necessarily in a row.
  if (n.both() < b(r, kCarrierLimit)) set_h(r, kCarrierDropTimer, c_add(h(r, kCarrierDropTimer), 1));
  return 0;
}
PC_R4_OVL(st1d, Stg_path_step_population_gate, 0x80100E58)

i32 Stg_path_step_by_position(Ps1Address r) {
  // A stopped carrier neither moves nor tests its row, so the drop resumes the drive exactly where
  // it left off.
  if (has(r, kCarrierStopped)) return 0;
  func_8002FEA4(r, c_mul(16, h(r, kCarrierSpeed)), 0, 0);
  const i16 clips = h(r, kCarrierTurnClips);
  // The count carried over from the turn runs on from 256 to 320, then the rider returns to clip 0
  // and the count is ready for the next turn.
  if (clips == 320) {
    set_h(r, kCarrierTurnClips, 0);
    rider_clip(r, 0);
    return 0;
  }
  if (clips >= 256) set_h(r, kCarrierTurnClips, clips + 1);
  const u32 n = row(r);
  const u8 type = row_type(n) & 7;
  const bool backward = h(r, kCarrierDirection) == 1;
  if (backward) set_h(r, kCarrierYawStep, -15);
  const RunRow& t = (backward ? kBackwardRun : kForwardRun)[type];
  // Nothing changes until the row is passed. The special rows are tried before the ordinary turn
  // because they replace its snap, its row or its direction.
  if (!run_passed(r, t, n)) return 0;
  if (backward ? backward_special(r, type) : forward_special(r, type)) return 0;
  snap(r, n);
  start_turn(r, c_add(n, t.next), t.angle, backward ? 4 : 1);
  return 0;
}
PC_R4_OVL(st1d, Stg_path_step_by_position, 0x8010101C)

i32 St1d_path_step_arc(Ps1Address r) {
  const i32 step = h(r, kCarrierYawStep);
  set_yaw(r, c_add(yaw(r), step));
  const i32 a = h(r, kCarrierTurnAngle), radius = h(r, kCarrierRadius);
  // A point on the circle round the turn centre, with sines in 4096ths: radius 2560 at angle 1024
  // gives 2560 in x and 0 in z.
  const i32 x = c_add(h(r, kCarrierCentreX), c_sra(c_mul(radius, rsin(a)), 12));
  const i32 z = c_add(h(r, kCarrierCentreZ), c_sra(c_mul(radius, rcos(a)), 12));
  put_xz(r, x, z);
  // Rebuilds the 16.16 height from the whole one, so after an arc step all three 16.16 words agree
  // with the position.
  set_w(r, 0x20, static_cast<u32>(c_sll(h(r, 0x16), 16)));
  return 0;
}
PC_R4_OVL(st1d, St1d_path_step_arc, 0x80102E10)

i32 Stg_path_step_by_angle(Ps1Address r) {
  if (has(r, kCarrierStopped)) return 0;
  const bool backward = h(r, kCarrierDirection) == 1;
  // One step serves both the angle on the arc and the yaw, which keeps the carrier turning with
  // the curve. A quarter turn of 1024 takes 256 steps of 4.
  set_h(r, kCarrierYawStep, backward ? -4 : 4);
  set_h(r, kCarrierTurnAngle, c_angle(c_add(h(r, kCarrierTurnAngle), h(r, kCarrierYawStep))));
  const i16 clips = c_s16(c_add(h(r, kCarrierTurnClips), 1));
  set_h(r, kCarrierTurnClips, clips);
  if (clips == 64) rider_clip(r, backward ? 5 : 2);
  if (clips == 256) rider_clip(r, backward ? 6 : 3);
  const u32 c = row(r);
  const TurnRow& t = (backward ? kBackwardTurn : kForwardTurn)[row_type(c) & 7];
  if (turn_goes_on(t, h(r, kCarrierTurnAngle))) {
    St1d_path_step_arc(r);
    return 0;
  }
  // The last step places the carrier exactly on the row with an exact yaw, so rounding on the arc
  // does not build up from lap to lap.
  put_xz(r, row_x(c), row_z(c));
  set_yaw(r, t.yaw);
  set_row(r, t.fixed ? t.next : c_add(c, t.next));
  // Back to the straight run, now aimed at the row just chosen.
  set_b(r, kRecState, state(r) - 1);
  return 0;
}
PC_R4_OVL(st1d, Stg_path_step_by_angle, 0x80101904)

// ---- The drop's steps ----

i32 St1d_path_start_link_wait(Ps1Address r) {
  // Chooses the door for this drop: part 1 while it stands, else part 0, else the carrier's own.
  // The choice is kept for the later steps, even if the part is wrecked meanwhile.
  if (part_id(r, 0) < 0 && part_id(r, 1) < 0) {
    clip(r, 5);
    set_b(r, kCarrierDoor, kOwnDoor);
  } else {
    clip(r, 0);
    if (part_id(r, 1) >= 0) {
      set_b(r, kCarrierDoor, b(r, kCarrierParts + 1));
      or_part_flags(door_part(r), kPartOpen);
      // MENDED: the subtype-0 part's order is given only while it stands
      // (a wrecked part's id 0xFF names a prop slot).
      if (part_id(r, 0) >= 0) or_part_flags(carrier_record(b(r, kCarrierParts)), kPartIdle);
    } else {
      set_b(r, kCarrierDoor, b(r, kCarrierParts));
      or_part_flags(door_part(r), kPartOpen);
    }
  }
  set_step(r, 1);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_start_link_wait, 0x80101DFC)

i32 St1d_path_wait_link_fa7_then_advance(Ps1Address r) {
  // Waits for the opening door. The guard comes off on an event of the opening clip, before the
  // hold, so the owner of the door can be hurt while it is open.
  if (own_door(r)) {
    if (b(r, kEvent) & 4) sound(r, kSoundDoorOpen);
    if (b(r, kEvent) & 1) clr_b(r, kCarrierFlags, kCarrierGuarded);
    if (at_hold(r)) {
      clip(r, 6);
      set_step(r, 2);
    }
    return 0;
  }
  // The chosen part was wrecked while opening. Moving on lets the later steps notice the same
  // thing and wind the drop up.
  if (!door_is_part(r)) {
    set_step(r, 2);
    return 0;
  }
  const Ps1Address p = door_part(r);
  if (b(p, kEvent) & 4) sound(p, kSoundDoorOpen);
  if (b(p, kEvent) & 1) clr_b(p, kPartFlags, kPartGuarded);
  if (at_hold(p)) {
    set_b(p, kPartFlags, (b(p, kPartFlags) & 0xE7) | kPartHeld);
    set_step(r, 2);
  }
  return 0;
}
PC_R4_OVL(st1d, St1d_path_wait_link_fa7_then_advance, 0x80101F08)

i32 Stg_path_spawn_linked_actor(Ps1Address r) {
  // No door is left to drop from. A wait of 60 makes the next step pass at once.
  if (!own_door(r) && !door_is_part(r)) {
    set_step(r, step(r) + 1);
    set_h(r, kCarrierWait, 60);
    return 0;
  }
  if (!at_hold(own_door(r) ? r : door_part(r))) return 0;
  set_step(r, 3);
  const Counts n = soldiers();
  // Counted again here, because the number of soldiers can change while the door opens. At the
  // limit the door still goes through its wait and closes.
  if (n.both() < b(r, kCarrierLimit)) drop_soldier(r, n);
  set_h(r, kCarrierWait, 0);
  return 0;
}
PC_R4_OVL(st1d, Stg_path_spawn_linked_actor, 0x80102070)

i32 Stg_link_wait_step(Ps1Address r) {
  // Holds the door open for 60 calls after the drop before ordering it shut and guarded again.
  if (h(r, kCarrierWait) < 60) {
    set_h(r, kCarrierWait, c_add(h(r, kCarrierWait), 1));
    return 0;
  }
  if (own_door(r)) {
    clip(r, 7);
    or_b(r, kCarrierFlags, kCarrierGuarded);
  } else if (door_is_part(r)) {
    const Ps1Address p = door_part(r);
    set_b(p, kPartFlags, (b(p, kPartFlags) & 0xCD) | kPartClose | kPartGuarded);
  }
  set_step(r, 4);
  set_h(r, kCarrierWait, 0);
  return 0;
}
PC_R4_OVL(st1d, Stg_link_wait_step, 0x8010253C)

i32 Stg_path_step_clear_link(Ps1Address r) {
  // Shared ending for both kinds of door: the timer and step go back to 0 together, so the next
  // frame drives and the next drop starts from its first step.
  auto drive_on = [r] {
    clr_b(r, kCarrierFlags, kCarrierStopped);
    set_h(r, kCarrierDropTimer, 0);
    set_step(r, 0);
    clip(r, 1);
  };
  if (own_door(r)) {
    if (b(r, kEvent) & 8) sound(r, kSoundDoorClose);
    if (at_hold(r)) drive_on();
    return 0;
  }
  // Losing the door part during the drop marks the carrier as knocked, so the next frame goes into
  // the dash instead of driving on.
  if (!door_is_part(r)) {
    release_idle(r);
    set_step(r, 0);
    set_h(r, kCarrierDropTimer, 0);
    set_b(r, kCarrierFlags, (flags(r) & 0xBE) | kCarrierKnocked);
    return 0;
  }
  const Ps1Address p = door_part(r);
  if (b(p, kEvent) & 8) sound(p, kSoundDoorClose);
  if (!at_hold(p)) return 0;
  clr_b(p, kPartFlags, kPartClose);
  drive_on();
  // Part 0 was told to idle only when part 1 served as the door, so it is released in that case.
  if (door(r) == b(r, kCarrierParts + 1)) release_idle(r);
  return 0;
}
PC_R4_OVL(st1d, Stg_path_step_clear_link, 0x80102614)

// ---- Phase 1: the dash ----

i32 St1d_path_wait_fa7_then_anim_2(Ps1Address r) {
  if (!at_hold(r)) return 0;
  clip(r, 2);
  set_b(r, kRecSubStep, 1);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_wait_fa7_then_anim_2, 0x80102B08)

i32 St1d_path_start_anim_by_link_byte(Ps1Address r) {
  // With its own door open the carrier just shuts it and goes to the closing sub-step 4, without
  // the fast drive.
  if (own_door(r)) {
    or_b(r, kCarrierFlags, kCarrierGuarded);
    clip(r, 7);
    set_b(r, kRecSubStep, 4);
    return 0;
  }
  clip(r, 2);
  // Overwrites the part's flags instead of adding to them, which drops any open, held or close
  // order left by the interrupted drop.
  if (door_is_part(r)) set_b(door_part(r), kPartFlags, kPartDash | kPartGuarded);
  set_b(r, kRecSubStep, 2);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_start_anim_by_link_byte, 0x801027AC)

i32 St1d_path_wait_link_fa7_then_anim_3(Ps1Address r) {
  if (b(r, kEvent) & 8) sound(r, kSoundDoorClose);
  // Both the carrier's clip and the door part's must be at hold in the same call. The early
  // returns keep the doubling below from running more than once.
  if (!at_hold(r)) return 0;
  clr_b(r, kCarrierFlags, kCarrierStopped);
  const bool part = door_is_part(r);
  if (part) {
    const Ps1Address p = door_part(r);
    if (b(p, kEvent) & 8) sound(p, kSoundDoorClose);
    if (!at_hold(p)) return 0;
    clr_b(p, kPartFlags, kPartDash);
  }
  clip(r, 3);
  // 12 becomes 24; the last sub-step sets 12 again.
  set_h(r, kCarrierSpeed, c_mul(h(r, kCarrierSpeed), 2));
  set_h(r, kCarrierYawStep, c_mul(h(r, kCarrierYawStep), 2));
  set_h(r, kCarrierWait, 0);
  set_b(r, kRecSubStep, 3);
  or_b(r, kCarrierFlags, kCarrierFast);
  if (part && door(r) == b(r, kCarrierParts + 1)) release_idle(r);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_wait_link_fa7_then_anim_3, 0x80102864)

i32 St1d_path_step_90_frames_then_anim_4(Ps1Address r) {
  // Drives for 90 frames through the same states as the ordinary drive. The drop timer does not
  // count here, as that belongs to phase 0.
  if (h(r, kCarrierWait) < 90) {
    drive(r);
    set_h(r, kCarrierWait, c_add(h(r, kCarrierWait), 1));
    return 0;
  }
  clip(r, 4);
  set_b(r, kRecSubStep, 4);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_step_90_frames_then_anim_4, 0x801029F4)

i32 St1d_path_wait_fa7_then_reset(Ps1Address r) {
  if (!at_hold(r)) return 0;
  clip(r, 1);
  // Both flags must go: with the knocked one left set, the next frame would put the carrier
  // straight back into the dash.
  clr_b(r, kCarrierFlags, kCarrierKnocked | kCarrierFast);
  set_h(r, kCarrierSpeed, 12);
  // A drop cut short by the knock is not resumed; the next one starts from step 0 after a full
  // count.
  set_step(r, 0);
  set_b(r, kRecSubStep, 0);
  set_b(r, kCarrierPhase, 0);
  set_h(r, kCarrierDropTimer, 0);
  set_h(r, kCarrierYawStep, h(r, kCarrierYawStep) / 2);
  return 0;
}
PC_R4_OVL(st1d, St1d_path_wait_fa7_then_reset, 0x80102A84)

// ---- Phase 2: destroyed ----

i32 St1d_step_burst_then_fade(Ps1Address r) {
  switch (step(r)) {
    case 0: {
      const i16 left = h(r, kCarrierTurnClips);
      if (left == 0) {
        set_step(r, 1);
        break;
      }
      // A burst every fourth frame: counting down from 60, at 60, 56 and so on to 4, which makes
      // 15.
      if ((left & 3) == 0) carrier_burst(r, kCarrierBursts, kCarrierRandom, kCarrierBurstOffset);
      set_h(r, kCarrierTurnClips, left - 1);
      break;
    }
    case 1:
      Hud_row_remove_object(r);
      Fade_start_task(14);
      set_step(r, 2);
      break;
    case 2:
      if (fade_running()) break;
      // The display bit set by the set-up is cleared only once the first fade has finished, and
      // the second fade starts after that.
      clr_b(r, 0, 2);
      set_step(r, 3);
      break;
    case 3:
      Fade_start_task(6);
      set_step(r, 4);
      break;
    case 4:
      // The mode changes last, after the second fade, so the record keeps running this phase until
      // then.
      if (!fade_running()) set_b(r, kRecMode, 2);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1d, St1d_step_burst_then_fade, 0x80102B54)

// ---- Row loaders the overlay's table names ----

i32 Stg_path_load_row_and_target(Ps1Address r) {
  // Takes the row's turn centre along with its position, unlike the loader below, which sets x and
  // z alone.
  snap(r, row(r));
  return 0;
}
PC_R4_OVL(st1d, Stg_path_load_row_and_target, 0x80102D5C)

i32 Stg_path_load_row_position(Ps1Address r) {
  put_xz(r, row_x(row(r)), row_z(row(r)));
  return 0;
}
PC_R4_OVL(st1d, Stg_path_load_row_position, 0x80102EC0)

}  // namespace st1d
