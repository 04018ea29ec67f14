// Stage overlay 0x17: the air battle's multi-part boss (class 0x40, kind 18,
// subtype 1): twelve hit points over four main parts and six small ones that
// grow back, eleven scripted motion states chosen from the flags its damage
// sets, drones launched from its parts, a shielded core for the last phase,
// messages about its condition, and the drift away once the core is gone.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st17/st17.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::h;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::set_w;
using stg::foe::w;

using BossStep = i32(Ps1Address record, Ps1Address work);

inline constexpr Ps1Address kRoutineTable = 0x8011BE00;  // by subtype, then 2 + mode
inline constexpr Ps1Address kMotionTable = 0x8011BE14;   // by motion state
// Sixteen points are placed, but only the first twelve are registered for hits; the radius is read
// at that registration.
inline constexpr Ps1Address kPointRows = 0x8011BE40;     // 16 x (i16 x, y, z, radius)
inline constexpr Ps1Address kLaunchOffset = 0x8011BEC0;  // i16 x, y, z
inline constexpr Ps1Address kShieldOffset = 0x8011BEC8;  // i16 x, y, z
inline constexpr Ps1Address kMessages = 0x8011BED0;      // 7 x s8
inline constexpr Ps1Address kSine64 = kSinTable;
inline constexpr Ps1Address kPlayerAimPoint = 0x800B5558;

// Record fields.
inline constexpr u32 kKindByte = 0x02, kBeaten = 0x0C, kVel = 0x44, kAcc = 0x4C, kLife = 0x6E, kProbe = 0x78;
// kClip is the clip wanted, kClipPlaying the one wanted when the frame began; a difference between
// them starts a new clip.
inline constexpr u32 kClip = 0xAC, kClipPlaying = 0xAD, kMaxLife = 0xB0, kLifeBefore = 0xB2;
inline constexpr u32 kJointTable = 0xF8, kScale = 0x158, kJointColours = 0x186;
// Work area fields (record + 0x3C0).
inline constexpr u32 kShieldA = 0x04, kShieldB = 0x08, kKindEffect = 0x0C, kRowTable = 0x10;
inline constexpr u32 kFlags = 0x14, kRandom = 0x16, kCounter = 0x18, kBobCounter = 0x1A, kBase = 0x1C;
inline constexpr u32 kDroneHitBase = 0x1E, kPulse = 0x1F, kPoints = 0x20, kLives = 0xA0, kFullLives = 0xB8;
// The arrays lie end to end: 16 points of 8 bytes from 0x20 reach 0xA0, two runs of 12 halfwords
// reach 0xB8 and 0xD0, 12 hit entries of 8 bytes reach 0x130, and 12 marks reach 0x13C. Raising a
// count means moving what follows.
inline constexpr u32 kHits = 0xD0, kMarks = 0x130, kRuns7 = 0x13C, kRuns9 = 0x13D, kRuns8 = 0x13E;
inline constexpr u32 kMessageNow = 0x13F, kPending = 0x140, kShown = 0x141, kFrames = 0x142, kDrones = 0x144;
inline constexpr u32 kSight = 0x148;

// kPhaseDone and the three exits last until the phase step has used them. kMainDown, kCoreOpen and
// kCoreGone stay set once raised.
inline constexpr u16 kPhaseDone = 0x01, kTakesHits = 0x02, kSnap = 0x04, kExit8 = 0x08, kExit10 = 0x10,
                     kExit20 = 0x20, kMainDown = 0x40, kCoreOpen = 0x80, kCoreGone = 0x100;
inline constexpr u32 kHitPoints = 12, kPointCount = 16, kCorePoint = 9;
// A mark is also a timer. Shot off is 0, debris made is 1, and a small part then counts up from 1
// until it reaches 0xFF, which is alive again.
inline constexpr u8 kAlive = 0xFF, kShotOff = 0, kDebrisDone = 1;
inline constexpr u16 kColourNormal = 0x4210, kColourHit = 0x7FFF;
inline constexpr u32 kCountingHits = 0x18000000;
inline constexpr u8 kAllMessages = 0x7F;

inline constexpr i32 kSoundPing = 155, kSoundHit = 160, kSoundPartOff = 161;
inline constexpr i32 kSoundRowDrone = 417, kSoundPartDrone = 418;

u16 flags(Ps1Address wk) { return stg::foe::uh(wk, kFlags); }
// Given several bits, this is true when at least one of them is set.
bool flag(Ps1Address wk, u16 f) { return (flags(wk) & f) != 0; }
void set_flags(Ps1Address wk, u16 f) { stg::foe::or_uh(wk, kFlags, f); }
void clear_flags(Ps1Address wk, u16 f) { stg::foe::clr_uh(wk, kFlags, f); }
u8 mark(Ps1Address wk, u32 i) { return b(wk, kMarks + i); }
void set_mark(Ps1Address wk, u32 i, i32 v) { set_b(wk, kMarks + i, v); }
i32 life(Ps1Address wk, u32 i) { return h(wk, kLives + 2 * i); }
void set_life(Ps1Address wk, u32 i, i32 v) { set_h(wk, kLives + 2 * i, v); }
Ps1Address point(Ps1Address wk, u32 i) { return wk + kPoints + 8 * i; }
// A message can be pended repeatedly without harm, since the bit is merely set again and shown
// messages are filtered out when one is chosen.
void pend(Ps1Address wk, u32 n) { stg::foe::or_b(wk, kPending, 1u << n); }
void sound_at(Ps1Address wk, u32 i, i32 id) { func_8001A050(id, point(wk, i)); }
i32 counter(Ps1Address wk) { return h(wk, kCounter); }
void set_counter(Ps1Address wk, i32 v) { set_h(wk, kCounter, v); }
void set_acc(Ps1Address r, u32 axis, i32 v) { set_h(r, kAcc + 2 * axis, v); }
void clear_acc(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) set_acc(r, a, 0);
}
enum Axis : u32 { kX = 0, kY = 1, kZ = 2 };

// A position is kept twice, as halfwords at 0x14 and as words at 0x1C with the value in the upper
// half; 200 is stored as 0x00C8 and 0x00C80000. Both must be written together.
void place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 a = 0; a < 3; ++a) {
    set_h(r, 0x14 + 2 * a, v[a]);
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(v[a], 16)));
  }
}
void set_y(Ps1Address r, i32 y) {
  set_h(r, 0x16, y);
  set_w(r, 0x20, static_cast<u32>(c_sll(y, 16)));
}
// Velocity += acceleration, position += velocity.
void fly(Ps1Address r) {
  // The new velocity is used in the same frame. The schedules set accelerations after flying, so 1
  // set at frame 0 and cleared at frame 16 is added 16 times and leaves a velocity change of 16.
  for (u32 a = 0; a < 3; ++a) {
    const i32 v = c_add(h(r, kVel + 2 * a), h(r, kAcc + 2 * a));
    set_h(r, kVel + 2 * a, v);
    const i32 p = c_add(h(r, 0x14 + 2 * a), v);
    set_h(r, 0x14 + 2 * a, p);
    set_w(r, 0x1C + 4 * a, static_cast<u32>(c_sll(p, 16)));
  }
}
// A snap asked for this frame puts the boss on the routine's fixed point.
void snap_to(Ps1Address r, Ps1Address wk, i32 x, i32 y, i32 z) {
  // The request is used up here, so one kSnap moves the boss once.
  if (!flag(wk, kSnap)) return;
  place(r, x, y, z);
  clear_flags(wk, kSnap);
}
// The first frame of a motion state: its counter and accelerations cleared.
bool motion_start(Ps1Address r, Ps1Address wk) {
  // Velocity is not cleared, so a state begins with whatever speed the one before it left; the
  // schedules are balanced to hand over at rest.
  if (stg::foe::step(r) != 0) return false;
  set_counter(wk, 0);
  clear_acc(r);
  stg::foe::set_step(r, 1);
  return true;
}
// The frame number of the state's schedule; the counter moves on.
i32 tick(Ps1Address wk) {
  // The old value is returned, so the first call after a reset gives frame 0.
  const i32 c = counter(wk);
  set_counter(wk, c_add(c, 1));
  return c;
}
// A state's end: phase done, on its fixed point.
void end_phase(Ps1Address r, Ps1Address wk, i32 x, i32 y, i32 z) {
  // The snap is asked for and used at once, removing any rounding or drift from the flown path,
  // while kPhaseDone stays for St17_step_point_motion_phases to read.
  set_flags(wk, kPhaseDone | kSnap);
  snap_to(r, wk, x, y, z);
}
// The mask wraps the count to 64 entries, so 64 reads entry 0 again.
i32 sine64(i32 n) { return ps1_load<i16>(kSine64 + 2 * (static_cast<u32>(n) & 63)); }

// The bit a part keeps in the kind effect or the sprite-row table while it is
// shot off.
void part_bit(Ps1Address wk, u32 i, bool on) {
  Ps1Address at = 0;
  u32 bit = 0;
  // Part 2 uses bit 0 of the kind effect's byte. Parts 3 to 5 use bits 0 to 2 of byte 0x0C in the
  // row table, and parts 6 to 8 the same bits of byte 0x0D: part 7 gives (7 - 3) % 3, bit 1 of
  // 0x0D. For other indices the address stays 0 and nothing is written.
  if (i == 2) {
    at = w(wk, kKindEffect) ? w(wk, kKindEffect) + 0x0C : 0;
  } else if (i >= 3 && i <= 8) {
    at = w(wk, kRowTable) ? w(wk, kRowTable) + (i <= 5 ? 0x0C : 0x0D) : 0;
    bit = (i - 3) % 3;
  }
  // MENDED: the kind effect and the row table are 0 when their pools were
  // full; the console set the bits through those words.
  if (at == 0) return;
  if (on) stg::foe::or_b(at, 0, 1u << bit);
  else stg::foe::clr_b(at, 0, 1u << bit);
}
void kind_effect_bit(Ps1Address wk, u32 bit) {
  // MENDED: as part_bit, only into a kind effect that was made.
  if (w(wk, kKindEffect) != 0) stg::foe::or_b(w(wk, kKindEffect), 0x0C, 1u << bit);
}
// The fourth byte of a joint's entry hides it when 0xFF and shows it when 0.
void joint_shown(Ps1Address r, u32 j, bool shown) { set_b(r, kJointTable + 4 * j + 3, shown ? 0 : 0xFF); }

// The offsets are added without any rotation, so the points follow the boss's position only.
void place_points(Ps1Address r, Ps1Address wk) {
  for (u32 j = 0; j < kPointCount; ++j)
    for (u32 a = 0; a < 3; ++a)
      ps1_store<i16>(point(wk, j) + 2 * a, c_s16(c_add(h(r, 0x14 + 2 * a), ps1_load<i16>(kPointRows + 8 * j + 2 * a))));
}
// The shared life of a pair of points (0 and 10, 1 and 11) takes the pair's
// damage at once.
void pair_damage(Ps1Address r, Ps1Address wk, u32 first, u32 second, i32 damage, u32 effect_bit) {
  // Both points hold the same life, and the caller has already summed the hits on the two, so it
  // is subtracted once and written back to both. At zero both marks go off together, which stops
  // either point from counting further hits.
  i32 left = c_sub(life(wk, first), damage);
  if (left <= 0) {
    left = 0;
    set_mark(wk, first, kShotOff);
    set_mark(wk, second, kShotOff);
    kind_effect_bit(wk, effect_bit);
  }
  set_life(wk, first, left);
  set_life(wk, second, left);
  sound_at(wk, second, kSoundHit);
  St17_set_point_brightness(r, static_cast<i32>(first), kColourHit);
}
// Hover: the height on the bob; with the main parts down the hover ends on
// every multiple of 64 frames.
bool hover_frame(Ps1Address r, Ps1Address wk, i32 c) {
  set_y(r, c_add(h(wk, kBase), c_sra(sine64(c), 6)));
  // At a multiple of 64 the table index is 0, so the hover ends at the same place in its bob each
  // time. A true return makes the caller skip its launches for that frame.
  if (flag(wk, kMainDown) && (c & 63) == 0) {
    set_flags(wk, kPhaseDone);
    return true;
  }
  return false;
}
void hover_start(Ps1Address r, Ps1Address wk, u32 runs) {
  // The height at entry becomes the centre of the bob, and the drone count restarts so that it
  // covers this hover alone.
  set_h(wk, kBase, h(r, 0x16));
  set_b(wk, runs, b(wk, runs) + 1);
  set_w(wk, kDrones, 0);
}
Ps1Address drone_record(Ps1Address wk, i32 subtype, i32 direction, i32 variant) {
  // Callers must handle 0, returned when no record could be had. The position is left for them to
  // fill in.
  const Ps1Address d = func_80031518();
  if (d == 0) return 0;
  set_b(d, 0, 1);
  set_b(d, kKindByte, 7);
  set_b(d, kRecSlot, 0);
  set_b(d, kRecSubtype, subtype);
  set_b(d, 0x0C, direction);
  set_b(d, 0x0D, variant);
  set_b(d, 0x0E, 1);
  set_b(d, 0x0F, b(wk, kDroneHitBase));
  return d;
}
// The word is zeroed after the free, so a second call for the same shield does nothing.
void free_shield(Ps1Address wk, u32 off) {
  // MENDED: a shield word of 0 (none made, or forgotten) is not freed.
  if (w(wk, off) != 0) func_800318D8(w(wk, off));
  set_w(wk, off, 0);
}

}  // namespace

// The subtype picks the first-level routine, and the work area is passed on as the part of the
// record from 0x3C0.
i32 St17_group_12_dispatch_f03_variant(Ps1Address r) {
  return game_table_fn<BossStep>(kRoutineTable, b(r, kRecSubtype), "parts boss routine table", 0)(r, r + 0x3C0);
}
PC_R4_OVL(st17, St17_group_12_dispatch_f03_variant, 0x8010C6A0)

i32 St17_step_point_actor_state_and_clip(Ps1Address r, Ps1Address wk) {
  // The position and the halfwords at 0x54 are copied aside before the mode routine runs, so the
  // copies hold last frame's values once the boss has moved.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  set_b(r, kClipPlaying, b(r, kClip));
  // One random number serves every choice of the frame; the users take different bits of it, such
  // as bit 0 for a drone's subtype and bits 5 to 7 for the rare exit.
  set_h(wk, kRandom, psyq_rand());
  // Colours go back to normal before the mode routine, so a hit flash set inside it lasts a single
  // frame unless the part is hit again.
  St17_set_point_brightness_part_0(r, kColourNormal);
  game_table_fn<BossStep>(kRoutineTable, 2u + b(r, kRecMode), "parts boss mode table", 1)(r, wk);
  // A changed clip starts from 0, an unchanged one is advanced. The set-up stores 255 as the
  // playing clip, which makes clip 0 start in that same frame.
  if (b(r, kClip) != b(r, kClipPlaying)) func_800322A8(r, b(r, kClip), 0);
  else func_80032488(r);
  set_h(wk, kFrames, h(wk, kFrames) + 1);
  return 0;
}
PC_R4_OVL(st17, St17_step_point_actor_state_and_clip, 0x8010C880)

i32 St17_init_point_life_and_attachments(Ps1Address r, Ps1Address wk) {
  set_b(r, 0, b(r, 0) | 0x42);
  Table_lookup_entry_alt(r, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kScale + 2 * a, 0xC00);
  ps1_w16(r + kScale + 6, 0);
  const Ps1Address row = kind_param_row(kKindParamTable40, b(r, kKindByte), 0);
  // Lives are row bytes times 16, so a byte of 5 gives 80. The paired points read the same byte,
  // and the small parts 3 to 8 share byte 13.
  const auto full = [row](u32 i) {
    const u32 byte = i == 0 || i == 10 ? 10 : i == 1 || i == 11 ? 11 : i == 2 ? 12 : i == kCorePoint ? 8 : 13;
    return c_mul(ps1_r8(row + byte), 16);
  };
  for (u32 i = 0; i < kHitPoints; ++i) {
    set_life(wk, i, full(i));
    set_h(wk, kFullLives + 2 * i, full(i));
    set_w(wk, kHits + 8 * i, 0);
    set_w(wk, kHits + 8 * i + 4, 0);
    set_mark(wk, i, kAlive);
    ps1_w16(r + kJointColours + 8 * i, kColourNormal);
  }
  // The boss's life counts each pair once, plus part 2 and the core. The small parts are left out,
  // so shooting them off does not lower it. The damage step repeats this sum.
  const i32 total = c_add(c_add(full(0), full(1)), c_add(full(2), full(kCorePoint)));
  set_h(r, kLife, total);
  set_h(r, kMaxLife, total);
  // The points are filled in before the two allocations below, which are handed the addresses of
  // points 0 and 3.
  place_points(r, wk);
  set_b(wk, kDroneHitBase, ps1_r8(row + 9));
  set_w(wk, kKindEffect, static_cast<u32>(St17_alloc_kind_effect(r, 0, static_cast<i32>(point(wk, 0)))));
  set_w(wk, kRowTable, static_cast<u32>(Stg_row_table_alloc(r, 1, static_cast<i32>(point(wk, 3)))));
  set_b(wk, kPulse, 0);
  // This is a plain store, not a set, so the other flags start clear.
  ps1_w16(wk + kFlags, kTakesHits);
  for (const u32 off : {kCounter, kBobCounter, kBase, kFrames}) set_h(wk, off, 0);
  set_w(wk, kShieldA, 0);
  set_w(wk, kShieldB, 0);
  set_w(wk, kDrones, 0);
  // The three run counts and the three message bytes are cleared as one run from 0x13C to 0x141,
  // so they have to stay adjacent.
  for (u32 off = kRuns7; off <= kShown; ++off) set_b(wk, off, 0);
  set_b(r, kRecSubStep, 0);
  Chase_init(wk + kSight, 0, 0);
  set_b(r, kBeaten, 0);
  for (u32 a = 0; a < 3; ++a) {
    set_h(r, kVel + 2 * a, 0);
    set_acc(r, a, 0);
  }
  set_w(r, kProbe, 0);
  set_b(r, kClip, 0);
  set_b(r, kClipPlaying, 255);
  set_b(r, kRecMode, 1);
  return 0;
}
PC_R4_OVL(st17, St17_init_point_life_and_attachments, 0x8010C994)

i32 St17_step_point_motion_phases(Ps1Address r, Ps1Address wk) {
  // The frame's order matters: damage recorded since the last refresh is applied first, then
  // debris and regrowth, then motion, and at the end the points are moved and registered again at
  // the boss's new place.
  if (flag(wk, kTakesHits)) St17_step_point_timers(r, wk);
  Stg_update_attachment_spawns(r, wk);
  const u8 state = b(r, kRecState);
  game_table_fn<BossStep>(kMotionTable, state, "parts boss motion table", 1)(r, wk);
  if (flag(wk, kPhaseDone)) {
    // With the main parts down the exits are overridden and the states lead to 10: state 7 goes to
    // 2, and 2 goes to 10. Otherwise kExit8 leads through state 3 or 5 to hover 7, kExit10 through
    // 1 or 6 to hover 8, and kExit20 through 2 or 4 to hover 9.
    const bool down = flag(wk, kMainDown);
    i32 next = state;
    switch (state) {
      case 0: next = 9; break;
      case 1: case 6: next = down ? 4 : 8; break;
      case 2: case 4: next = down ? 10 : 9; break;
      case 3: case 5: next = down ? 2 : 7; break;
      case 7: next = down || flag(wk, kExit20) ? 2 : flag(wk, kExit10) ? 1 : 7; break;
      case 8: next = down || flag(wk, kExit20) ? 4 : flag(wk, kExit8) ? 3 : 8; break;
      case 9: next = down ? 10 : flag(wk, kExit8) ? 5 : flag(wk, kExit10) ? 6 : 9; break;
      // State 10 ends here: the mode becomes 2, and the state number restarts at 0 for that mode's
      // own use.
      default: next = -1; break;
    }
    if (next < 0) {
      set_b(r, kRecMode, 2);
      stg::foe::enter(r, 0);
    } else {
      stg::foe::enter(r, next);
    }
    clear_flags(wk, kPhaseDone | kExit8 | kExit10 | kExit20);
  }
  if (flag(wk, kTakesHits)) St17_refresh_actor_point_positions_and_links(r, wk);
  St17_step_pending_point_messages(r, wk);
  // The pulse runs over the even numbers 0 to 30 and wraps, one round in 16 frames.
  set_b(wk, kPulse, (b(wk, kPulse) + 2) & 31);
  return 0;
}
PC_R4_OVL(st17, St17_step_point_motion_phases, 0x8010CC54)

i32 St17_step_timed_path_to_left_offset(Ps1Address r, Ps1Address wk) {
  // In this mode the state byte serves as the routine's own progress: 0 sets up, 1 runs the
  // schedule, and 2 just keeps flying at the speed reached.
  if (stg::foe::state(r) == 0) {
    set_counter(wk, 0);
    clear_acc(r);
    set_b(r, kRecState, 1);
  }
  fly(r);
  if (stg::foe::state(r) == 1) {
    switch (tick(wk)) {
      case 0: set_acc(r, kX, -1); set_acc(r, kY, -1); break;
      case 16: set_acc(r, kX, 0); set_acc(r, kY, 0); set_b(r, kBeaten, 1); break;
      case 48: set_acc(r, kY, 1); break;
      case 64: set_acc(r, kY, 0); break;
      // The depth acceleration stays on from frame 136 to 508, so the z velocity changes by -372
      // in all, far more than the 16 of the other moves.
      case 136: set_acc(r, kZ, -1); break;
      case 508: clear_acc(r); set_b(r, kRecState, 2); break;
      default: break;
    }
  }
  snap_to(r, wk, -4096, -1024, 1024);
  return 0;
}
PC_R4_OVL(st17, St17_step_timed_path_to_left_offset, 0x8010CE88)

i32 St17_step_timed_depth_and_height_path(Ps1Address r, Ps1Address wk) {
  motion_start(r, wk);
  fly(r);
  i32 c = tick(wk);
  // Step 1 ends at frame 208 and the second schedule starts within the same call. Setting c to 0
  // runs its frame 0 now, and setting the counter to 1 makes the next call its frame 1.
  if (stg::foe::step(r) == 1 && c == 208) {
    // The snap to the upper point is also the height path's frame 0.
    set_flags(wk, kSnap);
    snap_to(r, wk, 0, -6656, -1536);
    stg::foe::set_step(r, 2);
    set_counter(wk, 1);
    c = 0;
  }
  if (stg::foe::step(r) == 1) {
    switch (c) {
      case 0: set_acc(r, kZ, -1); break;
      case 16: set_acc(r, kZ, 0); break;
      case 192: set_acc(r, kZ, 1); break;
      default: break;
    }
  } else {
    switch (c) {
      case 0: set_acc(r, kZ, 1); break;
      case 16: set_acc(r, kZ, 0); break;
      case 256: set_acc(r, kY, 1); break;
      case 272: set_acc(r, kY, 0); break;
      // These accelerations last 16 frames and cancel the speeds built up from frames 0 and 256.
      // They are still set when the state ends; the next state's motion_start clears them before
      // flying.
      case 480: set_acc(r, kY, -1); set_acc(r, kZ, -1); break;
      case 496:
        end_phase(r, wk, 0, -3072, 6144);
        pend(wk, 0);
        break;
      default: break;
    }
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_timed_depth_and_height_path, 0x8010D04C)

// States 1 and 3: the same path, mirrored in x.
i32 St17_step_mirrored_actor_path(Ps1Address r, Ps1Address wk) {
  motion_start(r, wk);
  fly(r);
  const i32 m = stg::foe::state(r) == 3 ? -1 : 1;
  switch (tick(wk)) {
    case 0: set_acc(r, kY, -1); break;
    case 16: set_acc(r, kY, 0); break;
    case 116: set_acc(r, kX, m); break;
    case 132: set_acc(r, kX, 0); break;
    // The acceleration runs on for 32 frames, to 396, and so turns the height velocity from -16 to
    // 16; the one from 744 to 760 brings it back to 0. The counter does not restart at the snap in
    // between.
    case 364: set_acc(r, kY, 1); break;
    case 380:
      if (stg::foe::step(r) == 1) {
        set_flags(wk, kSnap);
        snap_to(r, wk, 0, -6656, h(r, 0x18));
        stg::foe::set_step(r, 2);
      }
      break;
    case 396: set_acc(r, kY, 0); break;
    case 628: set_acc(r, kX, -m); break;
    case 644: set_acc(r, kX, 0); break;
    case 744: set_acc(r, kY, -1); break;
    // State 1 ends at x 4096, where hover 8 follows, and state 3 at -4096, where hover 7 follows,
    // as long as the main parts stand.
    case 760: end_phase(r, wk, c_mul(4096, m), -832, h(r, 0x18)); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_mirrored_actor_path, 0x8010D2CC)

// States 2, 4, 5 and 6: one schedule runner; the acceleration routine of the
// state pair sets the accelerations by frame.
i32 St17_step_paired_motion_path(Ps1Address r, Ps1Address wk) {
  motion_start(r, wk);
  fly(r);
  const u8 state = stg::foe::state(r);
  const i32 c = tick(wk);
  if (state == 2 || state == 4) St17_step_path_2_4_acceleration(r, c);
  else St17_step_outer_path_acceleration(r, c);
  // The four states share this length. State 5 ends where state 3 does in x and height, state 6
  // where state 1 does, and states 2 and 4 at the central point that state 0 also ends on.
  if (c == 444) {
    if (state == 5) end_phase(r, wk, -4096, -832, 1536);
    else if (state == 6) end_phase(r, wk, 4096, -832, 1536);
    else end_phase(r, wk, 0, -3072, 6144);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_paired_motion_path, 0x8010D534)

i32 St17_step_path_2_4_acceleration(Ps1Address r, i32 c) {
  // State 4 mirrors state 2 in x; the height and depth parts are the same for both.
  const i32 m = stg::foe::state(r) == 4 ? -1 : 1;
  switch (c) {
    case 0: set_acc(r, kZ, 1); break;
    case 16: set_acc(r, kZ, 0); break;
    case 172: set_acc(r, kX, m); break;
    case 188: set_acc(r, kX, 0); break;
    case 288: set_acc(r, kY, -1); set_acc(r, kZ, -1); break;
    case 304: set_acc(r, kY, 0); set_acc(r, kZ, 0); break;
    // Both are left on until the runner ends the state at 444, 16 frames later, which brings the x
    // and height velocities back to 0.
    case 428: set_acc(r, kY, 1); set_acc(r, kX, -m); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_path_2_4_acceleration, 0x8010E7F8)

i32 St17_step_outer_path_acceleration(Ps1Address r, i32 c) {
  // State 6 moves toward positive x and state 5 toward negative x, with the same height and depth
  // changes.
  const i32 m = stg::foe::state(r) == 6 ? 1 : -1;
  switch (c) {
    case 0: set_acc(r, kY, 1); set_acc(r, kX, m); break;
    case 16: set_acc(r, kX, 0); set_acc(r, kY, 0); break;
    case 140: set_acc(r, kY, -1); set_acc(r, kZ, -1); break;
    case 156: set_acc(r, kY, 0); set_acc(r, kZ, 0); break;
    case 256: set_acc(r, kX, -m); break;
    case 272: set_acc(r, kX, 0); break;
    case 428: set_acc(r, kZ, 1); break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_outer_path_acceleration, 0x8010E924)

// States 7 and 9: hovers that launch drones from the lower parts.
i32 St17_step_timed_effect_bob(Ps1Address r, Ps1Address wk) {
  const u8 state = stg::foe::state(r);
  if (motion_start(r, wk)) hover_start(r, wk, state == 7 ? kRuns7 : kRuns9);
  fly(r);
  const i32 c = tick(wk);
  if (hover_frame(r, wk, c)) return 0;
  // Two rounds of three launches, 20 frames apart within a round and 96 between rounds. The
  // numbers 0 to 2 stand for parts 6 to 8 in these states.
  switch (c) {
    case 20: case 116: St17_spawn_kind_07_at_selected_point(r, 0); break;
    case 40: case 136: St17_spawn_kind_07_at_selected_point(r, 1); break;
    case 60: case 156: St17_spawn_kind_07_at_selected_point(r, 2); break;
    case 192:
      // Message 2 waits for a hover in which at least one drone came out; with the lower parts
      // gone or no record free the count stays 0.
      if (w(wk, kDrones) != 0) pend(wk, 2);
      St17_choose_effect_cycle_flags(r, wk);
      set_counter(wk, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_timed_effect_bob, 0x8010D6EC)

// State 8: a hover that sends a row of homing drones, one every 24 frames.
i32 St17_step_effect_bob_in_24_tick_intervals(Ps1Address r, Ps1Address wk) {
  if (motion_start(r, wk)) hover_start(r, wk, kRuns8);
  fly(r);
  const i32 c = tick(wk);
  if (hover_frame(r, wk, c)) return 0;
  // Frames 0, 24 and so on up to 168 give row slots 0 to 7, eight launches; the limit keeps 192
  // and 216 from adding more.
  if (c < 192 && c % 24 == 0) St17_spawn_kind_07_effect_in_row_slot(r, c / 24);
  if (c == 256) {
    St17_choose_effect_cycle_flags(r, wk);
    set_counter(wk, 0);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_effect_bob_in_24_tick_intervals, 0x8010D908)

i32 St17_step_bobbing_linked_effects(Ps1Address r, Ps1Address wk) {
  if (stg::foe::step(r) == 0) {
    set_counter(wk, 0);
    // The bob has its own counter because the schedule counter is reset for the approach and for
    // the wait in step 4.
    set_h(wk, kBobCounter, 0);
    // MENDED: the x acceleration too: states 2 and 4 hand over with one, which
    // kept would drift the boss some 176 units a frame.
    clear_acc(r);
    stg::foe::set_step(r, 1);
  }
  fly(r);
  switch (stg::foe::step(r)) {
    case 1:
      // The approach returns before the bob code, which would otherwise overwrite the height being
      // flown.
      St17_step_linked_effect_approach(r, wk);
      return 0;
    case 2:
      pend(wk, 6);
      St17_spawn_mirrored_linked_effects(r, wk);
      stg::foe::set_step(r, 3);
      break;
    case 3: {
      // MENDED: a shield word of 0 (its pool was full) is not read.
      const Ps1Address a = w(wk, kShieldA), bb = w(wk, kShieldB);
      // A nonzero byte 0x0C in either shield starts the replacement of both.
      if ((a != 0 && b(a, 0x0C) != 0) || (bb != 0 && b(bb, 0x0C) != 0)) {
        set_counter(wk, 0);
        stg::foe::set_step(r, 4);
      }
      break;
    }
    case 4: {
      const i32 c = tick(wk);
      if (c == 0) {
        // Both shields get bit 0x80 and their words are then zeroed, so the bob loop below no
        // longer moves them. After the count reaches 90, step 2 makes a new pair.
        for (const u32 off : {kShieldA, kShieldB}) {
          if (w(wk, off) != 0) stg::foe::or_b(w(wk, off), 0x0C, 0x80);
          set_w(wk, off, 0);
        }
      } else if (c == 90) {
        stg::foe::set_step(r, 2);
      }
      break;
    }
    default: break;
  }
  // The bob, with the shields following in height.
  const i32 bob = h(wk, kBobCounter);
  set_h(wk, kBobCounter, c_add(bob, 1));
  set_y(r, c_add(-512, c_sra(sine64(bob), 6)));
  for (const u32 off : {kShieldA, kShieldB}) {
    const Ps1Address s = w(wk, off);
    if (s == 0) continue;
    // Only the height follows the boss; x and z stay as they were set at the spawn.
    const i32 y = c_add(h(r, 0x16), ps1_load<i16>(kShieldOffset + 2));
    set_h(s, 0x16, y);
    set_w(s, 0x20, static_cast<u32>(c_sll(y, 16)));
  }
  // Like the hovers, this ends on a multiple of 64 of the bob, so the core may have been gone for
  // up to 63 frames before the shields are freed and the phase ends.
  if (flag(wk, kCoreGone) && (bob & 63) == 0) {
    free_shield(wk, kShieldA);
    free_shield(wk, kShieldB);
    set_flags(wk, kPhaseDone);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_bobbing_linked_effects, 0x8010DA94)

i32 St17_step_linked_effect_approach(Ps1Address r, Ps1Address wk) {
  // From the central point the schedule arrives exactly on the snap: the height moves 136 while
  // speeding up, 144 frames at 16 and 120 while slowing, 2560 in all, from -3072 to -512. Depth
  // gains 512, from 6144 to 6656.
  switch (tick(wk)) {
    case 0: pend(wk, 5); set_acc(r, kY, 1); set_acc(r, kZ, 1); break;
    case 16: set_acc(r, kY, 0); set_acc(r, kZ, 0); break;
    case 32: set_acc(r, kZ, -1); break;
    case 48: set_acc(r, kZ, 0); break;
    case 160: set_acc(r, kY, -1); break;
    case 176:
      // The core takes damage only from this moment; before it, hits there just ping.
      set_flags(wk, kCoreOpen | kSnap);
      stg::foe::set_step(r, 2);
      clear_acc(r);
      set_h(wk, kBase, -512);
      snap_to(r, wk, 0, -512, 6656);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_linked_effect_approach, 0x8010EA58)

i32 St17_step_point_timers(Ps1Address r, Ps1Address wk) {
  i32 first_pair = 0, second_pair = 0, core = 0;
  for (u32 i = 0; i < kHitPoints; ++i) {
    const u32 hit = w(wk, kHits + 8 * i);
    if (hit == 0) continue;
    // The low 24 bits of a hit word are the damage, and the bits above tell its kind.
    const i32 damage = static_cast<i32>(hit & 0xFFFFFF);
    // Hits on a part that is off or still growing back, or hits with neither counting bit, make
    // the ping and cost no life.
    if (mark(wk, i) != kAlive || (hit & kCountingHits) == 0) {
      sound_at(wk, i, kSoundPing);
      continue;
    }
    // Damage to the pairs and the core is only summed in the loop, so that two points hit in one
    // frame are settled together and the core can be checked against kCoreOpen once.
    if (i == 0 || i == 10) {
      first_pair = c_add(first_pair, damage);
    } else if (i == 1 || i == 11) {
      second_pair = c_add(second_pair, damage);
    } else if (i == kCorePoint) {
      core = c_add(core, damage);
    } else {
      const i32 left = c_sub(life(wk, i), damage);
      if (left > 0) {
        set_life(wk, i, left);
      } else {
        set_life(wk, i, 0);
        set_mark(wk, i, kShotOff);
        part_bit(wk, i, true);
      }
      sound_at(wk, i, kSoundHit);
      St17_set_point_brightness(r, static_cast<i32>(i), kColourHit);
    }
  }
  if (first_pair != 0) pair_damage(r, wk, 0, 10, first_pair, 1);
  if (second_pair != 0) pair_damage(r, wk, 1, 11, second_pair, 2);
  if (core != 0) {
    if (flag(wk, kCoreOpen)) {
      i32 left = c_sub(life(wk, kCorePoint), core);
      if (left <= 0) {
        left = 0;
        set_mark(wk, kCorePoint, kShotOff);
        stg::foe::or_b(wk, kShown, 0x70);  // the messages not yet shown are dropped
        set_flags(wk, kCoreGone);
      }
      set_life(wk, kCorePoint, left);
      St17_set_point_brightness(r, kCorePoint, kColourHit);
      sound_at(wk, kCorePoint, kSoundHit);
    } else {
      sound_at(wk, kCorePoint, kSoundPing);
    }
  }
  set_h(r, kLifeBefore, h(r, kLife));
  set_h(r, kLife, c_add(c_add(life(wk, 0), life(wk, kCorePoint)), c_add(life(wk, 1), life(wk, 2))));
  // Applies when message 0 has been shown and message 1 has not: the first loss of life pends
  // message 1 and marks message 2 as shown, which drops it.
  if ((b(wk, kShown) & 3) == 1 && h(r, kLife) != h(r, kLifeBefore)) {
    pend(wk, 1);
    stg::foe::or_b(wk, kShown, 1u << 2);
  }
  // The marks reach kDebrisDone in the attachment step, which runs after this one, so the flag
  // goes up in the frame after the last main part is lost.
  if (!flag(wk, kMainDown) && mark(wk, 0) == kDebrisDone && mark(wk, 1) == kDebrisDone && mark(wk, 2) == kDebrisDone) {
    // Messages 0 to 3 are marked as shown so that they no longer come up once the main parts are
    // gone.
    stg::foe::or_b(wk, kShown, 0x0F);
    set_flags(wk, kMainDown);
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_point_timers, 0x8010DD10)

i32 Stg_update_attachment_spawns(Ps1Address r, Ps1Address wk) {
  static constexpr u8 kDebrisSubtype[4] = {2, 3, 1, 4};  // points 0, 1, 2 and the core
  // The loop ends at the core, so points 10 and 11 make no debris of their own; their partners 0
  // and 1 do it for the pair.
  for (u32 i = 0; i <= kCorePoint; ++i) {
    if (mark(wk, i) != kShotOff) continue;
    if (i <= 2 || i == kCorePoint) {
      const Ps1Address e = func_80031618();
      if (e != 0) {
        set_b(e, 0, 1);
        set_b(e, kRecSlot, 0);
        set_b(e, kKindByte, 0x14);
        set_b(e, kRecSubtype, kDebrisSubtype[i == kCorePoint ? 3 : i]);
        set_b(e, 0x0E, 0);
        // The debris gets the address of the point, not a copy of its position.
        set_w(e, 0x44, point(wk, i));
      }
    } else {
      const Ps1Address e = stg::foe::burst_at(point(wk, i), 0x41);
      if (e != 0) set_b(e, 0x0D, 1);
      // Part i is drawn by joint i + 1, here and when it grows back.
      joint_shown(r, i + 1, false);
      sound_at(wk, i, kSoundPartOff);
    }
    // The mark moves on even if no record was free, so the debris is tried once and then given up.
    set_mark(wk, i, kDebrisDone);
  }
  u32 down = 0;
  for (u32 i = 0; i <= 2; ++i) down += mark(wk, i) == kDebrisDone;
  const u8 shown = b(wk, kShown);
  if (down == 3 && !(shown & (1u << 4))) pend(wk, 4);
  if (down == 1 && !(shown & (1u << 3))) pend(wk, 3);
  // Growth counts on odd frames only: from 1 to 0xFF is 254 steps, or about 508 frames. Only then
  // do the joint, the full life and the sprite bit come back, and the part can be hit again.
  if (h(wk, kFrames) & 1) {
    for (u32 i = 3; i <= 8; ++i) {
      if (mark(wk, i) == kAlive) continue;
      set_mark(wk, i, mark(wk, i) + 1);
      if (mark(wk, i) != kAlive) continue;
      joint_shown(r, i + 1, true);
      set_life(wk, i, h(wk, kFullLives + 2 * i));
      part_bit(wk, i, false);
    }
  }
  return 0;
}
PC_R4_OVL(st17, Stg_update_attachment_spawns, 0x8010E164)

i32 St17_refresh_actor_point_positions_and_links(Ps1Address r, Ps1Address wk) {
  place_points(r, wk);
  for (u32 i = 0; i < kHitPoints; ++i) {
    const Ps1Address hit = wk + kHits + 8 * i;
    // The hit word is cleared before its address is registered, so what the damage step finds next
    // frame was recorded after this refresh.
    ps1_w32(hit, 0);
    func_800341BC(point(wk, i), ps1_load<i16>(kPointRows + 8 * i + 6), 0, 0x8000, b(r, 1), hit, 0x4880000, 0, 0x80);
  }
  if (b(r, 0) & 3) func_80051B68(r, 1, -1, 0);
  return 0;
}
PC_R4_OVL(st17, St17_refresh_actor_point_positions_and_links, 0x8010E514)

i32 St17_step_pending_point_messages(Ps1Address r, Ps1Address wk) {
  const bool window_open = (ps1_r32(kTextStatusWord) & TextStatus::open_bit(4)) != 0;
  const u8 shown = b(wk, kShown);
  // Sub-step 0 chooses a message, 1 waits for window 4 to be free and puts it up, 2 waits for the
  // window to close, and 3 has no work left.
  switch (b(r, kRecSubStep)) {
    case 0: {
      if ((shown & kAllMessages) == kAllMessages) {
        set_b(r, kRecSubStep, 3);
        break;
      }
      const u32 waiting = b(wk, kPending) & ~shown & kAllMessages;
      if (waiting == 0) break;
      // The lowest waiting number goes first: pending 0x0C with 0x04 already shown leaves 0x08, so
      // message 3 is chosen.
      u32 n = 0;
      while (!(waiting & (1u << n))) ++n;
      set_b(wk, kMessageNow, n);
      set_b(r, kRecSubStep, 1);
      break;
    }
    case 1: {
      const u32 n = b(wk, kMessageNow);
      if (!window_open) {
        func_80053A08(4, ps1_load<i8>(kMessages + n));
        stg::foe::or_b(wk, kShown, 1u << n);
        set_b(r, kRecSubStep, 2);
      } else if (shown & (1u << n)) {
        // Dropped while it waited: the window's message and stream go.
        Moji_stop_slot(4);
        set_b(r, kRecSubStep, 0);
      }
      break;
    }
    case 2:
      if (!window_open) set_b(r, kRecSubStep, 0);
      break;
    default: break;
  }
  return 0;
}
PC_R4_OVL(st17, St17_step_pending_point_messages, 0x8010E660)

// Joints 1-3 stand for the main parts 0-2; with a part gone and the boss
// still alive its joint pulses.
i32 St17_set_point_brightness_part_0(Ps1Address r, i32 colour) {
  const Ps1Address wk = r + 0x3C0;
  const u32 p = b(wk, kPulse);
  // Only the low five bits change: the value climbs from 0x4210 at 0 to 0x421E at 14, reaches
  // 0x421F at 16 and falls to 0x4211 at 30.
  const u16 pulse = c_u16(p < 16 ? 0x4210 + p : 0x422F - p);
  for (u32 j = 0; j < kHitPoints; ++j) {
    const bool gone = j >= 1 && j <= 3 && life(wk, j - 1) <= 0 && h(r, kLife) > 0;
    ps1_w16(r + kJointColours + 8 * j, gone ? pulse : c_u16(colour));
  }
  return 0;
}
PC_R4_OVL(st17, St17_set_point_brightness_part_0, PLACEHOLDER)

i32 St17_set_point_brightness(Ps1Address r, i32 n, i32 colour) {
  if (n == 12) return St17_set_point_brightness_part_0(r, colour);
  // A hit on the core colours every joint in the table; a hit on another part colours only the
  // joint one above its number.
  if (n == static_cast<i32>(kCorePoint)) {
    for (u32 j = 0; j < kHitPoints; ++j) ps1_w16(r + kJointColours + 8 * j, c_u16(colour));
  } else {
    ps1_w16(r + kJointColours + 8 * static_cast<u32>(c_add(n, 1)), c_u16(colour));
  }
  return 0;
}
PC_R4_OVL(st17, St17_set_point_brightness, 0x8010EBC0)

i32 St17_choose_effect_cycle_flags(Ps1Address r, Ps1Address wk) {
  // Three bits are tested, so one value in eight takes the rare exit. In state 7 with one run of 8
  // and two of 9, the usual exit is kExit20 and the rare one kExit10.
  const bool rare = ((h(wk, kRandom) >> 5) & 7) == 0;
  const u8 runs7 = b(wk, kRuns7), runs8 = b(wk, kRuns8), runs9 = b(wk, kRuns9);
  u16 exit = 0;
  switch (stg::foe::state(r)) {
    case 7: exit = runs8 < runs9 ? (rare ? kExit10 : kExit20) : (rare ? kExit20 : kExit10); break;
    case 8: exit = runs8 < runs7 ? (rare ? kExit8 : kExit20) : (rare ? kExit20 : kExit8); break;
    case 9: exit = runs7 > runs9 ? (rare ? kExit8 : kExit10) : (rare ? kExit10 : kExit8); break;
    default: break;
  }
  // The phase step reads these flags right after the motion routine returns, so the state changes
  // in this same frame.
  set_flags(wk, kPhaseDone | exit);
  return 0;
}
PC_R4_OVL(st17, St17_choose_effect_cycle_flags, 0x8010ECD4)

i32 St17_spawn_kind_07_at_selected_point(Ps1Address r, i32 k) {
  const Ps1Address wk = r + 0x3C0;
  const bool row_state = stg::foe::state(r) == 8;
  const u32 part = static_cast<u32>(c_add(k, row_state ? 3 : 6));
  if (part >= kHitPoints || mark(wk, part) != kAlive) return 0;
  const i32 rnd = h(wk, kRandom);
  // Random 0x53 gives subtype 1 from its lowest bit and variant 2, since 0x53 >> 4 is 5 and 5 % 3
  // is 2.
  const Ps1Address d = drone_record(wk, rnd & 1, row_state ? 0 : 1, c_rem(c_sra(rnd, 4), 3));
  if (d == 0) return 0;
  place(d, ps1_load<i16>(point(wk, part)), ps1_load<i16>(point(wk, part) + 2), ps1_load<i16>(point(wk, part) + 4));
  const Ps1Address e = func_80031618();
  // The launch effect is optional; without a record for it the drone still flies, sounds and
  // counts.
  if (e != 0) {
    set_b(e, 0, 1);
    set_b(e, kRecSlot, 0);
    set_b(e, kKindByte, 0x14);
    std::memcpy(ps1_to_host(e + 0x1C), ps1_to_host(point(wk, part)), 6);
  }
  func_8001A050(kSoundPartDrone, point(wk, part));
  set_w(wk, kDrones, w(wk, kDrones) + 1);
  return static_cast<i32>(d);
}
PC_R4_OVL(st17, St17_spawn_kind_07_at_selected_point, 0x8010EE0C)

i32 St17_spawn_kind_07_effect_in_row_slot(Ps1Address r, i32 n) {
  const Ps1Address wk = r + 0x3C0;
  const Ps1Address d = drone_record(wk, 2, n, c_sra(h(wk, kRandom), 2) & 1);
  if (d == 0) return 0;
  set_w(d, 0xCC, kPlayerAimPoint);
  const auto at = [r](u32 a) { return c_add(h(r, 0x14 + 2 * a), ps1_load<i16>(kLaunchOffset + 2 * a)); };
  // The x offset repeats after four slots: slots 1 and 5 both start 200 to the side of the launch
  // point, and 3 and 7 start 600.
  place(d, c_add(at(0), c_mul(c_rem(n, 4), 200)), at(1), at(2));
  func_8001A050(kSoundRowDrone, d + 0x14);
  return static_cast<i32>(d);
}
PC_R4_OVL(st17, St17_spawn_kind_07_effect_in_row_slot, 0x8010EFC8)

i32 St17_spawn_mirrored_linked_effects(Ps1Address r, Ps1Address wk) {
  const i32 dx = ps1_load<i16>(kShieldOffset), dy = ps1_load<i16>(kShieldOffset + 2), dz = ps1_load<i16>(kShieldOffset + 4);
  for (const u32 off : {kShieldA, kShieldB}) {
    const Ps1Address s = func_80031518();
    // The word is stored even when it is 0, which overwrites any earlier shield; the users of the
    // two words test for 0.
    set_w(wk, off, s);
    if (s == 0) continue;
    set_b(s, 0, 1);
    set_b(s, kKindByte, 2);
    set_b(s, kRecSlot, 0);
    // Shield A stands on the negative x side and B on the positive, at equal distance from the
    // boss.
    const i32 x = off == kShieldA ? c_sub(h(r, 0x14), dx) : c_add(h(r, 0x14), dx);
    place(s, x, c_add(h(r, 0x16), dy), c_add(h(r, 0x18), dz));
  }
  return 0;
}
PC_R4_OVL(st17, St17_spawn_mirrored_linked_effects, 0x8010F0D8)

}  // namespace st17
