// Stage overlay 0x05: downtown's hover craft: it bobs in place until the
// story lets it go, then patrols its street bounds at a hover height over
// the ground ahead, banks through its turns, tilts its nose and trails
// exhaust while it chases the player, and when shot down flies on, dives and
// crashes in explosions, leaving a record behind and its pickups. Also two
// small routines of the same stretch (a 3-D distance, a walker's move mode).
#include <algorithm>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {
using namespace stg::foe;

// Each frame St05_step_phase_object_frame draws a random number, calls the routine for the
// record's mode byte, then poses the clip and gathers ground and hit results for the next frame to
// read. The routines share a work block at record offset 0x328, whose flag word carries what they
// tell each other. St05_step_phase_object_modes applies damage, bounds, tilt, turn and height,
// then calls a state routine, and moves the state on when kDone is set. Set-up must come first,
// since the later steps count on from the flags, timers and clip numbers it writes.
constexpr Ps1Address kModes = 0x801318F4, kStates = 0x80131900, kStartRows = 0x80131910;
constexpr Ps1Address kProbe = 0x80131920, kSwayTable = 0x8013192C, kBobTable = 0x800BBCF8;
constexpr Ps1Address kJointSlot1 = 0x1F800128;  // x (pitch), y, z (bank) angles of joint rotation slot 1
// The look-ahead and crash points of a frame (stack locals on the console).
constexpr Ps1Address kLocalAheadPoint = kGameLocalsAddr + 0x900;   // 8 bytes
constexpr Ps1Address kLocalAheadOffset = kGameLocalsAddr + 0x910;  // 16 bytes

constexpr u32 kWork = 0x328;
// Work block fields.
constexpr u32 kFlagsW = 0x00, kRandom = 0x02, kTimer = 0x04, kPause = 0x06, kExhaust = 0x08, kDefeatCount = 0x0A,
              kSway = 0x0C, kContactDamage = 0x10, kRise = 0x12, kSink = 0x14, kFall = 0x16, kMoveFlags = 0x18,
              kGrounded = 0x1C, kHitWord = 0x20, kSight = 0x28;

// kDone asks St05_step_phase_object_modes for the next state and is cleared there. kLeft makes the
// yaw grow and kRight makes it shrink; the two also choose the near ground probe.
constexpr u16 kDone = 0x001, kHits = 0x002, kStruck = 0x004, kInside = 0x008, kPaused = 0x010, kRight = 0x020,
              kLeft = 0x040, kChasing = 0x080, kFullTilt = 0x100, kDefeated = 0x200, kDiving = 0x400,
              kNearSound = 0x800;

constexpr u32 kFlagRelease = 1552;
constexpr i32 kSoundNear = 336, kSoundCrash = 161;
constexpr i32 kRaised = -639;  // ground above this (smaller y) raises the hover height

u16 fl(Ps1Address w) { return ps1_r16(w + kFlagsW); }
void set_fl(Ps1Address w, u32 v) { ps1_w16(w + kFlagsW, c_u16(v)); }
void or_fl(Ps1Address w, u32 bits) { set_fl(w, fl(w) | bits); }
void clr_fl(Ps1Address w, u32 bits) { set_fl(w, fl(w) & ~bits); }
i16 pitch(Ps1Address c) { return h(c, 0x54); }
i16 bank(Ps1Address c) { return h(c, 0x58); }
void set_y(Ps1Address c, i32 y) { put_on_ground(c, y); }
void forward(Ps1Address c, i32 speed) { func_8002FEA4(c, speed, 0, 0); }
void sound_at(Ps1Address c, i32 id) { func_8001A050(id, c + 0x14); }
// Entry `index` of an overlay table of (craft, work block) routines, variant 0.
void call2(Ps1Address table, u32 index, Ps1Address c, Ps1Address w, const char* what) {
  game_table_fn<i32(Ps1Address, Ps1Address)>(table, index, what)(c, w);
}
// Rounds the yaw to the nearest of four headings, with 4096 units to a turn: 511 gives 0, 512
// gives 1, and 3584 wraps round to 0.
i32 quarter(Ps1Address c) { return (c_add(yaw(c), 512) >> 10) & 3; }

// The i16 point `f` offset units ahead along `heading` into the local point.
Ps1Address point_ahead(Ps1Address c, i32 heading, i32 f) {
  Offset_rotate_y(kLocalAheadOffset, heading, f, 0, 0);
  // The rotated offset is 16.16 fixed point, so its upper half is added to the whole-unit
  // position.
  for (u32 a = 0; a < 3; ++a)
    ps1_store<i16>(kLocalAheadPoint + 2 * a,
                   c_s16(h(c, 0x14 + 2 * a) + c_sra(ps1_load<i32>(kLocalAheadOffset + 4 * a), 16)));
  ps1_store<i16>(kLocalAheadPoint + 6, 0);
  return kLocalAheadPoint;
}
i32 ground_at(Ps1Address c, Ps1Address point) { return func_80048EA4(point, kProbe, 0, b(c, 1)); }
// The heading tested is the craft's own, even when the point was taken along a turned one.
bool outside(Ps1Address c, Ps1Address point) {
  return St05_is_outside_walk_bounds(h(point, 0), h(point, 4), quarter(c)) != 0;
}
// An effect slot as a burst (flags 5, kind 0x80) at the i16 point; 0 when none is free.
Ps1Address burst(Ps1Address point, i32 subtype) { return burst_at(point, subtype); }
void smoke(Ps1Address c, Ps1Address w) {
  const Ps1Address fx = func_80031618();
  // With no effect slot free the puff is left out and the flight goes on.
  if (fx == 0) return;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = 0x0B;
  e.subtype = 3;
  ps1_w32(fx + 0x0C, 0x8140000);
  std::memcpy(e.pos_a, ps1_to_host(c + 0x14), 6);
  ps1_w8(fx + 9, c_u8(uh(w, kRandom) & 15));
}

}  // namespace

// The street is a band along large z joined to a leg running down to z -512 at x above 511. Which
// edges count depends on the heading q, so one position can be out on one heading and in on
// another: x 0, z 4000 is out for q 0, because z is below 4096, but in for q 2, which tests just
// the west and north edges there.
i32 St05_is_outside_walk_bounds(i32 x, i32 z, i32 q) {
  const bool west = x < -2120, east = x > 6656, north = z > 8372;
  bool out;
  if (x <= 511) {
    switch (q & 3) {
      case 0: out = west || z <= 4095; break;
      case 1: out = west || z < 4096 || north; break;
      case 2: out = west || north; break;
      default: out = z < 4096 || north; break;
    }
  } else if (z >= 4097) {
    switch (q & 3) {
      case 0: out = east; break;
      case 1: out = north; break;
      default: out = east || north; break;
    }
  } else {
    const bool south = z < -512;
    switch (q & 3) {
      case 0: out = east || south; break;
      case 1: out = south; break;
      case 2: out = east; break;
      default: out = east || south; break;
    }
  }
  return out ? 1 : 0;
}
PC_R4_OVL(st05, St05_is_outside_walk_bounds, PLACEHOLDER)

i32 Stg_distance_3s16(Ps1Address a, Ps1Address b2) {
  i32 sum = 0;
  for (u32 i = 0; i < 3; ++i) {
    const i32 d = c_s16(c_sub(h(a, 2 * i), h(b2, 2 * i)));
    sum = c_add(sum, c_mul(d, d));
  }
  return SquareRoot0(sum);
}
PC_R4_OVL(st05, Stg_distance_3s16, PLACEHOLDER)

i32 Stg_move_forward_and_animate(Ps1Address r) {
  func_8002FEA4(r, h(r, 0x44), 0, 0);
  // Byte 0x0D is a one-time request to start the clip in byte 0x0E; clearing it lets the clip
  // advance from the next frame on.
  if (b(r, 0x0D) != 0) {
    func_800322A8(r, b(r, 0x0E), 0);
    set_b(r, 0x0D, 0);
  } else {
    func_80032488(r);
  }
  return 0;
}
PC_R4_OVL(st05, Stg_move_forward_and_animate, PLACEHOLDER)

i32 St05_step_phase_object_frame(Ps1Address c) {
  const Ps1Address w = c + kWork;
  // Kept before the mode routine runs, so that a clip number it changes shows up as a difference
  // below and starts the new clip.
  set_b(c, 0xAD, b(c, 0xAC));
  stg::save_previous_pose(c);
  // Resets the tint before damage is applied, so the bright colour of a hit lasts one frame unless
  // another hit follows.
  ps1_rec<ActorRecord>(c).colour = 0x4210;
  ps1_w16(w + kRandom, c_u16(psyq_rand()));
  call2(kModes, b(c, kRecMode), c, w, "hover craft mode table");
  const bool changed = b(c, 0xAC) != b(c, 0xAD);
  // The hit clip and the defeat flight use the plain clip routines; the other clips leave the yaw
  // out so that the tilt can be put in before the pose is built.
  if ((fl(w) & kDefeated) || b(c, 0xAC) == 1) {
    if (changed)
      func_800322A8(c, b(c, 0xAC), 0);
    else
      func_80032488(c);
  } else {
    if (changed)
      Actor_anim_select_no_yaw_pose(c, b(c, 0xAC), 0);
    else
      Actor_anim_step_pose(c);
    ps1_store<i16>(kJointSlot1, pitch(c));
    // Bank is shown just while the nose is level. The field itself keeps changing during a chase,
    // so the roll comes back once pitch returns to exactly 0.
    ps1_store<i16>(kJointSlot1 + 4, c_s16(pitch(c) == 0 ? bank(c) : 0));
    Actor_pose_build_yaw(c);
  }
  set_w(w, kGrounded, 0);
  const u32 res = func_8004B414(c);
  set_w(w, kMoveFlags, res);
  // Grounded means that bit 0x1000 is absent and the height equals the one func_80048E6C gives.
  // The dive reads this on the following frame.
  if (!(res & 0x1000) && h(c, 0x16) == func_80048E6C(c)) set_w(w, kGrounded, 1);
  func_800341BC(c + 0x180, 192, 0, 0x8000, b(c, 1), w + kHitWord, 0x5880000 | uh(w, kContactDamage), 0x800000,
                (fl(w) & kDefeated) ? 0x80 : 0);
  // Cleared after its address has been handed over, so what St05_apply_hit_damage finds next frame
  // was written since then.
  set_w(w, kHitWord, 0);
  return 0;
}
PC_R4_OVL(st05, St05_step_phase_object_frame, PLACEHOLDER)

i32 St05_init_kind0_stage_object(Ps1Address c, Ps1Address w) {
  set_fl(w, kHits | kInside);
  set_h(w, kTimer, 0);
  set_h(w, kPause, 0);
  // A negative sway index means the craft is still levelling out; the sway table is read from 0
  // upwards.
  set_h(w, kSway, -1);
  set_h(w, kExhaust, 0);
  const auto& k = ps1_rec<KindParamRecord>(kind_param_row(kKindParamTable20, b(c, 2), 0));
  set_h(w, kContactDamage, k.family[0]);
  set_h(w, kRise, 8);
  set_h(w, kSink, 8);
  // Sixteen bytes from kMoveFlags clear the move flags, the grounded word and the hit word, and
  // stop just short of the sight block at 0x28.
  std::memset(ps1_to_host(w + kMoveFlags), 0, 16);
  Chase_init(w + kSight, 11, 0);
  or_b(c, 0, 2);
  func_8002F9C4(c, 0);
  set_h(c, 0x54, 0);
  set_h(c, 0x58, 0);
  auto& a = ps1_rec<ActorRecord>(c);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0x4210;
  // Start rows are 8 bytes long: x, y, z and yaw as i16, chosen by the signed byte 0x0C. The
  // position is stored both in whole units and in 16.16, and the two must agree.
  const Ps1Address row = kStartRows + 8 * static_cast<u32>(c_s8(b(c, 0x0C)));
  for (u32 i = 0; i < 3; ++i) {
    set_h(c, 0x14 + 2 * i, h(row, 2 * i));
    ps1_store<i32>(c + 0x1C + 4 * i, c_sll(h(row, 2 * i), 16));
  }
  set_yaw(c, h(row, 6));
  set_b(c, 0xAC, 0);
  // No clip has number 0xFF here, so clip 0 counts as changed and is started.
  set_b(c, 0xAD, 0xFF);
  set_h(c, 0x64, 0);
  set_w(c, 0x78, kProbe);
  set_b(c, kRecMode, 1);
  enter(c, 0);
  // Life is held in sixteenths of a hit point: 10 points become 160. Hits count down 0x6E, and
  // 0xB2 keeps the value from before the latest damaging hit.
  const i32 life = c_mul(k.hit_points, 16);
  set_h(c, 0x6E, life);
  set_h(c, 0xB0, life);
  set_h(c, 0xB2, life);
  return 0;
}
PC_R4_OVL(st05, St05_init_kind0_stage_object, PLACEHOLDER)

i32 St05_apply_hit_damage(Ps1Address c, Ps1Address w) {
  const u32 hit = ps1_r32(w + kHitWord);
  const i32 d = static_cast<i32>(hit & 0xFFFFFF);
  if (d == 0) {
    clr_fl(w, kStruck);
    return 0;
  }
  or_fl(w, kStruck);
  // A hit without either of these bits costs no life, yet kStruck is already set, so the hit clip
  // still plays.
  if (!(hit & 0x18000000)) {
    sound_at(c, kSoundEnemyNoDamage);
    return 0;
  }
  set_h(c, 0xB2, h(c, 0x6E));
  set_h(c, 0x6E, c_sub(h(c, 0x6E), d));
  sound_at(c, kSoundEnemyHit);
  ps1_rec<ActorRecord>(c).colour = 0x7FFF;
  // The mask drops the turn and chase flags and also kHits, so no more damage is taken. kDone then
  // brings on the defeat state in this same frame.
  if (h(c, 0x6E) <= 0) set_fl(w, (fl(w) & 0xFD1C) | kDefeated | kDone);
  return 0;
}
PC_R4_OVL(st05, St05_apply_hit_damage, PLACEHOLDER)

i32 St05_tick_timer_and_test_walk_bounds(Ps1Address c, Ps1Address w) {
  if (fl(w) & kPaused) {
    set_h(w, kPause, h(w, kPause) - 1);
    if (h(w, kPause) > 0) return 0;
    clr_fl(w, kPaused);
  }
  if ((fl(w) & kInside) && St05_is_outside_walk_bounds(h(c, 0x14), h(c, 0x18), quarter(c)) == 1)
    clr_fl(w, kInside);
  return 0;
}
PC_R4_OVL(st05, St05_tick_timer_and_test_walk_bounds, PLACEHOLDER)

i32 St05_step_turn_angle_ramp(Ps1Address c, Ps1Address w) {
  const bool hit_clip = b(c, 0xAC) == 1;
  if (hit_clip || !(fl(w) & kChasing)) {
    clr_fl(w, hit_clip ? kChasing | kFullTilt : kFullTilt);
    set_h(w, kExhaust, 0);
    if (pitch(c) > 0) set_h(c, 0x54, pitch(c) - 32);
  } else if (!(fl(w) & kFullTilt)) {
    if (pitch(c) < 512) set_h(c, 0x54, pitch(c) + 32);
    if (pitch(c) >= 512) or_fl(w, kFullTilt);
  } else {
    // At full tilt an effect pair appears on counts 0, 4, 8 and so on; losing the chase sets the
    // count back to 0.
    if ((uh(w, kExhaust) & 3) == 0) Stg_spawn_effect_pair_below(c);
    set_h(w, kExhaust, uh(w, kExhaust) + 1);
  }
  const u32 d = player_dist(c);
  // Two thresholds keep the sound from repeating at the edge: it plays once on coming near and is
  // armed again after the distance passes 0x240000.
  if (d <= 0x8FFFF) {
    if (!(fl(w) & kNearSound)) {
      or_fl(w, kNearSound);
      sound_at(c, kSoundNear);
    }
  } else if (d > 0x240000) {
    clr_fl(w, kNearSound);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_turn_angle_ramp, PLACEHOLDER)

i32 St05_turn_tilt_or_sway(Ps1Address c, Ps1Address w) {
  if (fl(w) & kLeft) {
    set_yaw(c, yaw(c) + 32);
    if (bank(c) >= -127) set_h(c, 0x58, bank(c) - 8);
    set_h(w, kSway, -1);
  } else if (fl(w) & kRight) {
    set_yaw(c, yaw(c) - 32);
    if (bank(c) < 128) set_h(c, 0x58, bank(c) + 8);
    set_h(w, kSway, -1);
  } else if (h(w, kSway) < 0) {
    // Levelling is clamped at 0 so that it cannot step over; on reaching 0 the sway begins at a
    // random entry from 0 to 3.
    if (bank(c) > 0) set_h(c, 0x58, std::max(bank(c) - 8, 0));
    if (bank(c) < 0) set_h(c, 0x58, std::min(bank(c) + 8, 0));
    if (bank(c) == 0) set_h(w, kSway, (uh(w, kRandom) >> 4) & 3);
  } else {
    const i32 i = h(w, kSway);
    set_h(c, 0x58, ps1_load<i16>(kSwayTable + 2 * static_cast<u32>(i % 36)));
    // The mask keeps the index from turning negative, which would be read as levelling out.
    set_h(w, kSway, (i + 1) & 0x7FFF);
  }
  return 0;
}
PC_R4_OVL(st05, St05_turn_tilt_or_sway, PLACEHOLDER)

i32 St05_ease_height_to_selected_level(Ps1Address c, Ps1Address w) {
  const Ps1Address p =
      (fl(w) & (kLeft | kRight)) ? point_ahead(c, c_add(yaw(c), 128), 768) : point_ahead(c, yaw(c), 6144);
  const i32 level = ground_at(c, p) < kRaised ? -1216 : -832;
  const i32 y = h(c, 0x16);
  if (y > level) {
    // The climb speeds up by 8 a frame to 24, and the clamp stops it at the level. From -832
    // towards -1216 the heights run -848, -872, -896. The speed of the other direction goes back
    // to 8.
    if (h(w, kRise) <= 23) set_h(w, kRise, h(w, kRise) + 8);
    set_h(w, kSink, 8);
    set_y(c, std::max(y - h(w, kRise), level));
  } else if (y < level) {
    if (h(w, kSink) <= 23) set_h(w, kSink, h(w, kSink) + 8);
    set_h(w, kRise, 8);
    set_y(c, std::min(y + h(w, kSink), level));
  } else {
    set_h(w, kRise, 8);
    set_h(w, kSink, 8);
    set_y(c, y);
  }
  return 0;
}
PC_R4_OVL(st05, St05_ease_height_to_selected_level, PLACEHOLDER)

i32 St05_step_phase_object_modes(Ps1Address c, Ps1Address w) {
  if (fl(w) & kHits) St05_apply_hit_damage(c, w);
  St05_tick_timer_and_test_walk_bounds(c, w);
  if (!(fl(w) & kDefeated)) {
    St05_step_turn_angle_ramp(c, w);
    St05_turn_tilt_or_sway(c, w);
    St05_ease_height_to_selected_level(c, w);
  }
  switch (b(c, 0xAC)) {
    case 0:
      if (fl(w) & kStruck) set_b(c, 0xAC, 1);
      if (fl(w) & kDiving) set_b(c, 0xAC, 2);
      break;
    case 1:
      if (clip_ended(c)) {
        if (fl(w) & kStruck)
          set_b(c, 0xAD, 0xFF);  // the hit clip again
        else
          set_b(c, 0xAC, 0);
      }
      if (fl(w) & kDiving) set_b(c, 0xAC, 2);
      break;
    case 2:
      if (clip_ended(c)) set_b(c, 0xAC, 3);
      break;
    default:
      break;
  }
  call2(kStates, state(c), c, w, "hover craft state table");
  // States 1 and 2 alternate until the craft is defeated, which leads to state 3 from any of the
  // first three. When state 3 is done the record moves to mode 2.
  if (fl(w) & kDone) {
    const bool down = (fl(w) & kDefeated) != 0;
    switch (state(c)) {
      case 0:
      case 2:
        set_b(c, kRecState, down ? 3 : 1);
        break;
      case 1:
        set_b(c, kRecState, down ? 3 : 2);
        break;
      case 3:
        set_b(c, kRecMode, 2);
        set_b(c, kRecState, 0);
        break;
      default:
        break;
    }
    // Step 0 is where the state routines set their timers, so it has to be restored on each
    // change.
    set_step(c, 0);
    set_b(c, kRecSubStep, 0);
    clr_fl(w, kDone);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_phase_object_modes, PLACEHOLDER)

i32 St05_defer_record_3C0_free_A7C8(Ps1Address c) {
  func_80031824(c);
  return 0;
}
PC_R4_OVL(st05, St05_defer_record_3C0_free_A7C8, PLACEHOLDER)

i32 Stg_obj_phase0_step(Ps1Address c, Ps1Address w) {
  if (!Sce_flag_test(kFlagRelease)) {
    const i32 bob = ps1_load<i16>(kBobTable + 2 * (uh(w, kTimer) & 63u));
    set_y(c, c_sub(c_sra(c_mul(bob, 3), 9), 1024));
    set_h(w, kTimer, h(w, kTimer) + 1);
    return 0;
  }
  set_y(c, -1024);
  set_h(w, kTimer, 0);
  or_fl(w, kDone);
  return 0;
}
PC_R4_OVL(st05, Stg_obj_phase0_step, PLACEHOLDER)

i32 Stg_obj_phase1_step(Ps1Address c, Ps1Address w) {
  if (step(c) == 0) {
    set_h(w, kTimer, static_cast<i32>(uh(w, kRandom) % 40u) + 90);
    set_step(c, 1);
  }
  if (fl(w) & kInside) {
    const bool spotted = func_8003648C(w + kSight, c) != 0;
    forward(c, 512);
    // After turning back from the edge the craft just flies on: a sighting starts no chase and the
    // timer waits until the pause is over.
    if (!(fl(w) & kPaused)) {
      if (spotted) {
        or_fl(w, kChasing);
      } else if (h(w, kTimer) < 0) {
        clr_fl(w, kChasing);
        const i32 d = func_80031BEC(c + 0x14, kPlayerPos, yaw(c), 2048);
        or_fl(w, (d <= 0 ? kRight : kLeft) | kDone);
      }
      if (!(fl(w) & kChasing)) set_h(w, kTimer, h(w, kTimer) - 1);
    }
  } else {
    Chase_reset(w + kSight);
    forward(c, 192);
    clr_fl(w, kChasing);
    or_fl(w, ((uh(w, kRandom) & 1) ? kLeft : kRight) | kDone);
  }
  return 0;
}
PC_R4_OVL(st05, Stg_obj_phase1_step, PLACEHOLDER)

i32 Stg_obj_phase2_step(Ps1Address c, Ps1Address w) {
  if (step(c) == 0) {
    set_h(w, kTimer, (uh(w, kRandom) & 31) | 64);
    set_step(c, 1);
  }
  forward(c, 192);
  if (fl(w) & kInside) {
    func_8003648C(w + kSight, c);
    if (Stg_actor_faces_player(c) != 0 || h(w, kTimer) == 0) {
      clr_fl(w, kLeft | kRight);
      or_fl(w, kDone);
    }
  } else {
    Chase_reset(w + kSight);
    if (h(w, kTimer) == 0) {
      set_h(w, kPause, 32);
      // Drops the turn flags and takes the craft as inside again without testing. The 32-frame
      // pause gives it time to fly back before the next bounds test.
      set_fl(w, (fl(w) & 0xFF86) | kDone | kInside | kPaused);
    }
  }
  set_h(w, kTimer, h(w, kTimer) - 1);
  return 0;
}
PC_R4_OVL(st05, Stg_obj_phase2_step, PLACEHOLDER)

i32 St05_phase_wander_then_rise_and_spawn(Ps1Address c, Ps1Address w) {
  set_h(w, kDefeatCount, uh(w, kDefeatCount) + 1);
  auto count_down_to_crash = [&] {
    set_h(w, kTimer, h(w, kTimer) - 1);
    if (h(w, kTimer) == 0) set_step(c, 4);
  };
  auto fall = [&] { set_y(c, h(c, 0x16) + h(w, kFall)); };
  switch (step(c)) {
    case 0:
      burst(c + 0x14, 0x41);
      sound_at(c, kSoundCrash);
      set_h(w, kTimer, 120);
      // Nothing clears kStruck any more once kHits is gone, so the hit clip repeats until kDiving
      // replaces it.
      or_fl(w, kStruck);
      set_h(w, kFall, 8);
      set_h(w, kDefeatCount, 0);
      set_step(c, outside(c, point_ahead(c, yaw(c), 15360)) ? 1 : 2);
      break;
    case 1:
      set_yaw(c, yaw(c) + 32);
      forward(c, 192);
      if (outside(c, point_ahead(c, yaw(c), 15360))) {
        count_down_to_crash();
      } else {
        or_fl(w, kInside);
        set_h(w, kTimer, 120);
        set_step(c, 2);
      }
      break;
    case 2: {
      forward(c, 256);
      const Ps1Address ahead = point_ahead(c, yaw(c), 15360);
      if (outside(c, ahead)) {
        set_yaw(c, yaw(c) + 32);
        forward(c, 192);
        count_down_to_crash();
      } else if (ground_at(c, ahead) < kRaised) {
        count_down_to_crash();
      } else {
        or_fl(w, kDiving);
        // Restarted so that the dive's frame numbers count from 1.
        set_h(w, kDefeatCount, 0);
        set_step(c, 3);
      }
      break;
    }
    case 3: {
      const i32 n = uh(w, kDefeatCount);
      // The fall quickens from 8 to 12 at frame 30 and to 16 at frame 50. From y -832 it passes
      // -191 on frame 60, just as the forward motion stops.
      if (n == 10) set_h(w, kFall, 8);
      if (n == 30) set_h(w, kFall, 12);
      if (n == 50) set_h(w, kFall, 16);
      if (n < 60) forward(c, 256);
      fall();
      if (h(c, 0x16) >= -191 || (ps1_r32(w + kMoveFlags) & 0x1000) || ps1_r32(w + kGrounded) != 0) {
        // Step 4 counts its explosions up from 0, so the timer must be 0 here; the crash countdown
        // also enters it with 0.
        set_h(w, kTimer, 0);
        set_step(c, 4);
      }
      break;
    }
    case 4: {
      fall();
      const i32 t = h(w, kTimer);
      if (t == 4) {
        clr_b(c, 0, 2);
        // At the fifth explosion frame a record takes over the craft's position and angles and is
        // then moved off by its own offset. With none free it is left out and the pickup still
        // drops.
        const Ps1Address r = Pool_take_class20_actor();
        if (r != 0) {
          ps1_w8(r, 1);
          set_b(r, 2, 0);
          set_b(r, 3, 1);
          set_b(r, 4, 1);
          std::memset(ps1_to_host(r + 8), 0, 8);
          std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(c + 0x14), 6);
          std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(c + 0x1C), 12);
          std::memcpy(ps1_to_host(r + 0x54), ps1_to_host(c + 0x54), 6);
          func_8002FEA4(r, -768, -1024, 0);
        }
        Stage_pickup_drop_first(c, c + 0x14);
      }
      if ((t & 3) == 0) {
        const Ps1Address fx = burst(c + 0x14, 0x42);
        if (fx != 0) {
          auto& e = ps1_rec<EffectSlot>(fx);
          // Scatters each burst by 0 to 63 units per axis; bursts come at t 0, 4 and 8.
          for (u32 a = 0; a < 3; ++a) e.pos_b[a] = c_s16(e.pos_b[a] + (psyq_rand() & 63));
          func_8001A050(kSoundCrash, fx + 0x38);
        } else {
          // No slot free: the explosion's sound at the craft itself.
          sound_at(c, kSoundCrash);
        }
      }
      if (t == 9)
        set_step(c, 5);
      else
        set_h(w, kTimer, t + 1);
      return 0;
    }
    case 5:
      or_fl(w, kDone);
      return 0;
    default:
      return 0;
  }
  // Steps 4 and 5 return earlier, so this leaves out just the frame in which a step has switched
  // to the crash.
  if (step(c) != 4) smoke(c, w);
  return 0;
}
PC_R4_OVL(st05, St05_phase_wander_then_rise_and_spawn, PLACEHOLDER)

}  // namespace st05
