// Stage overlay 0x0B: what the lake's wave actors share with its other
// actors: the oscillating actor's set-up and the tint of a body or its parts.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/foe_fields.h"
#include "game/stage/objects/pickups.h"
#include "game/stage/framework/stage_actors.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {

// Subtype 0 a wide slow circle; others a tighter one the other way.
void St0b_init_oscillating_actor(Ps1Address r, Ps1Address params) {
  auto& a = ps1_rec<ActorRecord>(r);
  a.flags = c_u8(a.flags | 2);
  func_8002F9C4(r, 0);
  a.collision_vec = 0;
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(r + 0x158 + 2 * i, 256);
  ps1_w16(r + 0x15E, 0x4210);
  const bool tight = a.subtype != 0;
  // The spawn bytes are overwritten with fixed settings, and the parameters follow from them: 5
  // gives an amplitude of 50, 20 a period of 200, and the speeds 280 and 320 are ten times the 28
  // or 32 in spawn[0].
  a.spawn[1] = 5;
  a.spawn[2] = 20;
  a.spawn[3] = tight ? 240 : 16;
  a.spawn[0] = tight ? 28 : 32;
  auto& p = ps1_rec<OscillatorParams>(params);
  p.speed = tight ? 280 : 320;
  p.amplitude = c_s16(a.spawn[1] * 10);
  p.period = c_s16(a.spawn[2] * 10);
  p.turn = c_s8(a.spawn[3]);  // the byte read signed: 240 turns back by 16
  p.phase = 0;
  // The height on entry becomes the base, so the actor must already be in its place when this
  // runs.
  p.base = a.pos[1];
}
PC_R4_OVL(st0b, St0b_init_oscillating_actor, 0x8010AE94)

// The body's colour (subtype 0), or that of joints 0-2 with the body and
// joint 3's colour word cleared.
i32 St0b_set_actor_or_parts_tint(Ps1Address r, u32 colour) {
  // Joint colour words lie 8 bytes apart, at 0x186, 0x18E, 0x196 and 0x19E for joints 0 to 3. The
  // body's own word is at 0x15E.
  if (ps1_r8(r + kRecSubtype) != 0) {
    for (u32 j = 0; j < 3; ++j) ps1_w16(r + 0x186 + 8 * j, c_u16(static_cast<i32>(colour)));
    ps1_w16(r + 0x19E, 0);
    ps1_w16(r + 0x15E, 0);
  } else {
    ps1_w16(r + 0x15E, c_u16(static_cast<i32>(colour)));
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_set_actor_or_parts_tint, 0x8010B8D4)

}  // namespace st0b

// The lake creature (kind 0x2C): it surfaces through the water line,
// dashes and turns along the boat's route, chases the player and shoots
// (pairs of shots, or for subtype 0 a sweep that fires when it lines up),
// and sinks away, or when beaten rises, fades and leaves once the player
// is far enough.
namespace st0b {
namespace {
using namespace stg::foe;

constexpr Ps1Address kCreatureModes = 0x8011B404, kCreatureStates = 0x8011B410;
constexpr Ps1Address kSinkThresholds = 0x8011B424, kWaveTable = 0x800BBCF8;
constexpr Ps1Address kPlayerAimPoint = 0x800B5558;
constexpr Ps1Address kScratchAimAngle = 0x1F800142;

// The creature's family area at +0x308.
struct LakeActorFields {
  /* 0x00 */ u32 controller;  // the encounter controller, written by the spawner
  /* 0x04 */ u32 water_fx[3];
  /* 0x10 */ u8 pad_10[4];
  /* 0x14 */ u16 flags;
  /* 0x16 */ u16 random;
  /* 0x18 */ i16 count;  // sight frames, sweep frames
  /* 0x1A */ i16 aim;
  /* 0x1C */ i16 dash_budget;
  /* 0x1E */ i16 dash_top_speed;
  /* 0x20 */ i16 turn_kind;
  /* 0x22 */ i16 turn_frames;
  /* 0x24 */ i16 pause;  // the set-up writes it as a word, clearing the bob index
  /* 0x26 */ u16 bob;
  /* 0x28 */ i16 sink_delay;
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ i16 volume_point[4];
  /* 0x34 */ u32 hit[2];
  /* 0x3C */ SightProbe probe;
};
QOR_AT(LakeActorFields, flags, 0x14);
QOR_AT(LakeActorFields, pause, 0x24);
QOR_AT(LakeActorFields, hit, 0x34);
QOR_SIZE(LakeActorFields, 0x4C);
// Its fields as record offsets.
#define QOR_LAKE(field) (0x308 + static_cast<u32>(offsetof(LakeActorFields, field)))
// These count from the start of the record, not from the family area, so code that is handed fam
// must take 0x308 off again, as the bob step does.
constexpr u32 kFx0 = QOR_LAKE(water_fx), kFx1 = kFx0 + 4, kFx2 = kFx0 + 8, kFlags = QOR_LAKE(flags),
              kRandom = QOR_LAKE(random), kCount = QOR_LAKE(count), kAim = QOR_LAKE(aim),
              kBudget = QOR_LAKE(dash_budget), kTopSpeed = QOR_LAKE(dash_top_speed), kTurnKind = QOR_LAKE(turn_kind),
              kTurnFrames = QOR_LAKE(turn_frames), kPause = QOR_LAKE(pause), kBob = QOR_LAKE(bob),
              kSinkDelay = QOR_LAKE(sink_delay), kVolumePoint = QOR_LAKE(volume_point), kHit = QOR_LAKE(hit),
              kProbe = QOR_LAKE(probe);
#undef QOR_LAKE
constexpr u32 kSpeed = 0x44, kFallSpeed = 0x46;
// kDone is how a state step, the dash or a fatal hit asks St0b_step_lake_actor_states for a change
// of state; that function picks the next state from the other bits and then clears it. Several
// masks below are plain numbers built from these bits, so renumbering a flag means reworking them
// too.
constexpr u16 kDone = 0x1, kDamage = 0x2, kShooting = 0x4, kPaused = 0x8, kSweepUp = 0x10, kDashOn = 0x40,
              kTurnUp = 0x80, kTurns = 0x100, kDashDone = 0x200, kLeave = 0x400, kBeaten = 0x800,
              kSprayDue = 0x1000;
constexpr u32 kFarAway = 0x240000;
constexpr i32 kSoundSurface = 329, kSoundPair = 330, kSoundShot = 332, kSoundBeaten = 333, kSoundLeave = 334;

u16 fl(Ps1Address r) { return uh(r, kFlags); }
void set_fl(Ps1Address r, u32 v) { ps1_w16(r + kFlags, c_u16(v)); }
void or_fl(Ps1Address r, u32 bits) { set_fl(r, fl(r) | bits); }
void sound(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void advance(Ps1Address r, i32 speed) { func_8002FEA4(r, speed, 0, 0); }
i32 y_of(Ps1Address r) { return h(r, 0x16); }
void call2(Ps1Address table, u32 index, Ps1Address r, Ps1Address fam, const char* what) {
  game_table_fn<i32(Ps1Address, Ps1Address)>(table, index, what)(r, fam);
}
// Brings an angle on the 4096-unit circle into -2048..2047: 4090 becomes 6138, masked to 2042,
// less 2048 is -6.
i32 wrap(i32 a) { return static_cast<i32>(static_cast<u32>(c_add(a, 2048)) & 0xFFF) - 2048; }
// The difference is wrapped before it is compared, so headings either side of zero count as close:
// 4090 and 10 differ by -16, not 4080.
bool within_31(i32 a, i32 b2) { return std::abs(wrap(c_sub(a, b2))) <= 31; }

// An effect slot at a point (its second position when the flags have bit
// 2); 0 when none is free.
Ps1Address effect(u8 flags, u8 kind, u8 subtype, i32 x, i32 y, i32 z) {
  const Ps1Address e = func_80031618();
  if (e == 0) return 0;
  ps1_w8(e, flags);
  ps1_w8(e + 2, kind);
  ps1_w8(e + 3, subtype);
  // Flags 5, used for the splash and the beaten effects, put the point at 0x38; flags 1, used for
  // the dash's spray, put it at 0x1C.
  const u32 at = (flags & 4) ? 0x38 : 0x1C;
  set_h(e, at, x);
  set_h(e, at + 2, y);
  set_h(e, at + 4, z);
  return e;
}
// The height passed is 0, the water line, and not the actor's own, so the splash stays on the
// surface while the body is still below it or just leaving.
Ps1Address splash(Ps1Address r) { return effect(5, 0x10, 5, h(r, 0x14), 0, h(r, 0x18)); }
// A class-0x60 record at a point; 0 when none is free.
Ps1Address shot(u8 kind, u8 subtype, i32 x, i32 y, i32 z) {
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  ps1_w8(s, 1);
  ps1_w8(s + 2, kind);
  ps1_w8(s + 3, subtype);
  const i32 v[3] = {x, y, z};
  // Each coordinate is kept twice, as a halfword and as 16.16 fixed point, and the two must agree:
  // 100 is stored as 100 and as 0x640000.
  for (u32 a = 0; a < 3; ++a) {
    set_h(s, 0x14 + 2 * a, v[a]);
    ps1_store<i32>(s + 0x1C + 4 * a, c_sll(v[a], 16));
  }
  return s;
}
// The dash's speed once it turns: the wide turn is the faster.
i32 turn_speed(Ps1Address r) { return h(r, kTurnKind) == 1 ? 251 : 151; }
// The colour of a joint coming out of (or going under) the water.
u16 surfacing_colour(i32 y) {
  // y grows downward, so a joint at 0 or less is out of the water and takes a fixed colour.
  if (y <= 0) return 0x8210;
  // The deeper the joint, the darker, with the top five-bit channel kept at about twice the other
  // two. At y 512, b2 is 31 - 16 = 15 and half is 7, which packs to 0xBCE7.
  const i32 b2 = c_sub(31, c_sra(y, 5)), half = c_sra(b2, 1);
  return c_u16(c_sll(half, 5) | c_sll(y < 1024 ? b2 : 0, 10) | half | 0x8000);
}
u16 sinking_colour(i32 y, i32 threshold) {
  if (y <= threshold) return 0x4210;
  // Fades with depth: at y 266, d is 31 - 160 / 16 = 21 and half is 10, giving 0xD54A. From y 602
  // on, d is held at 0, leaving just the top bit.
  const i32 d = std::max(0, c_sub(31, c_div(c_sub(y, 106), 16))), half = d >> 1;
  return c_u16((d << 10) | half | (half << 5) | 0x8000);
}
void tint_joints(Ps1Address r, bool surfacing) {
  // The body's word is cleared so that the four joint colours stand alone. The dispatch sets the
  // plain tint before the mode step each frame, so this has to be repeated on each frame that
  // wants it.
  ps1_w16(r + 0x15E, 0);
  for (u32 k = 0; k < 4; ++k) {
    const i32 jy = h(r, 0x182 + 8 * k);
    // In state 4 all joints share the limit 32; other sinking takes one limit per joint from the
    // table.
    const i32 limit = surfacing ? 0 : (state(r) == 4 ? 32 : h(kSinkThresholds, 2 * k));
    ps1_w16(r + 0x186 + 8 * k, surfacing ? surfacing_colour(jy) : sinking_colour(jy, limit));
  }
}
void bob(Ps1Address r) { St0b_set_bob_height_from_counter(r, r + 0x308); }

}  // namespace

i32 St0b_set_bob_height_from_counter(Ps1Address r, Ps1Address fam) {
  // The counter runs freely and is masked to the table's 64 entries. It wraps at 65536, a multiple
  // of 64, so the wave has no jump there.
  const u32 i = ps1_r16(fam + (kBob - 0x308));
  // The entry is scaled by 5/4096 and set one unit above the water line: an entry of 4096 gives 4,
  // an entry of 0 gives -1.
  put_on_ground(r, c_sub(c_sra(c_mul(ps1_load<i16>(kWaveTable + 2 * (i & 63)), 5), 12), 1));
  ps1_w16(fam + (kBob - 0x308), c_u16(static_cast<i32>(i + 1)));
  return 0;
}
PC_R4_OVL(st0b, St0b_set_bob_height_from_counter, 0x8010BE88)

i32 St0b_step_lake_actor_dispatch(Ps1Address r) {
  const Ps1Address fam = r + 0x308;
  stg::save_previous_pose(r);
  // The clip is noted before the mode step runs, so that the comparison after it shows whether
  // that step chose another one.
  set_b(r, 0xAD, clip(r));
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  // Puts back the plain tint first; the hit flash and the water colours written during the mode
  // step then last for this frame alone.
  St0b_set_actor_or_parts_tint(r, 0x4210);
  call2(kCreatureModes, b(r, kRecMode), r, fam, "lake creature mode table");
  const bool changed = clip(r) != b(r, 0xAD);
  if (b(r, kRecSubtype) == 0 && (fl(r) & kShooting)) {
    if (changed)
      Actor_anim_select_no_yaw_pose(r, clip(r), 0);
    else
      Actor_anim_step_pose(r);
    // The aim relative to straight ahead, which is yaw + 2048. At rest the two are equal and this
    // is 4096 & 0xFFF = 0; an aim 100 units further round gives 100.
    ps1_w16(kScratchAimAngle, c_u16(c_add(c_sub(h(r, kAim), yaw(r)), 2048) & 0xFFF));
    Actor_pose_build_yaw(r);
  } else if (changed) {
    func_800322A8(r, clip(r), 0);
  } else {
    func_80032488(r);
  }
  // The hit volume 1024 ahead of it, a little above its centre.
  set_h(r, kVolumePoint, c_sub(h(r, 0x14), c_sra(c_mul(rsin(yaw(r)), 1024), 12)));
  set_h(r, kVolumePoint + 2, c_sub(h(r, 0x16), 128));
  set_h(r, kVolumePoint + 4, c_sub(h(r, 0x18), c_sra(c_mul(rcos(yaw(r)), 1024), 12)));
  set_h(r, kVolumePoint + 6, 0);
  func_800341BC(r + kVolumePoint, 256, 0, 0x8000, b(r, 1), r + kHit, 0x4880000, 0,
                (fl(r) & (kLeave | kBeaten)) ? 128 : 0);
  // The damage step has already had its chance to read this word during the mode step. Clearing it
  // keeps one hit from counting on two frames, and drops hits that came while kDamage was off.
  set_w(r, kHit, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_dispatch, 0x8010B4BC)

i32 St0b_init_actor_chase_group(Ps1Address r, Ps1Address) {
  // Four spawn bytes shape the route: p0 is the top speed in 16s, p1 the length of the dash in
  // 100s, p2 the turn bits and p3 the delay before sinking in 20s of frames. So p0 = 10 and p1 =
  // 30 mean a top speed of 160 and a budget of 3000.
  const u8 p0 = b(r, 0x0C), p1 = b(r, 0x0D), p2 = b(r, 0x0E), p3 = b(r, 0x0F);
  for (u32 off : {kFx0, kFx1, kFx2}) set_w(r, off, 0);
  // Bit 0 of p2 wins over bit 1. With neither set the route has no turn, and the wide or tight
  // choice below goes unused.
  set_fl(r, kPaused | ((p2 & 1) ? kTurnUp : (p2 & 2) ? kTurns : 0));
  set_h(r, kAim, c_add(yaw(r), 2048));
  set_h(r, kCount, 0);
  set_h(r, kBudget, p1 * 100);
  set_h(r, kTopSpeed, p0 * 16);
  const bool wide = (p2 & 4) != 0;
  set_h(r, kTurnKind, wide ? 1 : 2);
  // Frames and yaw step together fix the arc: the wide turn is 512 frames of 2 units, 1024 or a
  // quarter circle; the tight one is 256 frames of 8, 2048 or a half circle.
  set_h(r, kTurnFrames, wide ? 512 : 256);
  set_w(r, kPause, 45);  // the word write clears the bob index too
  set_h(r, kSinkDelay, p3 * 20);
  set_w(r, kHit, 0);
  set_w(r, kHit + 4, 0);
  Chase_init(r + kProbe, 10, 0);
  func_8002F9C4(r, r + kRecSubtype);
  set_h(r, 0x64, 0);
  auto& a = ps1_rec<ActorRecord>(r);
  a.scale[0] = a.scale[1] = a.scale[2] = 512;
  a.colour = 0;
  if (b(r, kRecSubtype) == 0) {
    a.colour = 0x4210;
  } else {
    for (u32 j = 0; j < 3; ++j) ps1_w16(r + 0x186 + 8 * j, 0x4210);
    ps1_w16(r + 0x19E, 0);
    if (b(r, kRecSubtype) == 1) set_b(r, 0xF8 + 4 * 3 + 3, 255);
  }
  set_b(r, 0xAC, 0);
  // No clip in use here has this number, so the dispatch sees a change on this same frame and
  // selects clip 0 instead of stepping it.
  set_b(r, 0xAD, 0xFF);
  set_w(r, kSpeed, 0);
  set_w(r, 0x78, 0);
  // Starts 256 units lower. Surfacing takes off 16 a frame, so from a spawn height of 0 it needs
  // 17 moves to pass the water line.
  put_on_ground(r, c_add(y_of(r), 256));
  const i32 life = c_mul(ps1_r8(kind_param_row(kKindParamTable20, b(r, 2), 0) + 8), 4);
  set_h(r, 0x6E, life);
  set_h(r, 0xB0, life);
  set_b(r, kRecMode, 1);
  enter(r, 0);
  return 0;
}
PC_R4_OVL(st0b, St0b_init_actor_chase_group, 0x8010B6D8)

i32 St0b_apply_hit_damage_and_flash(Ps1Address r, Ps1Address) {
  const u32 hit = w(r, kHit);
  // The low 24 bits say whether there was a hit at all. One of the two bits in 0x18000000 must
  // also be set for it to hurt; otherwise just the no-damage sound plays. The low 16 bits are the
  // amount.
  if ((hit & 0xFFFFFF) == 0) return 0;
  if ((hit & 0x18000000) == 0) {
    func_8001A050(kSoundEnemyNoDamage, r + kVolumePoint);
    return 0;
  }
  set_h(r, 0xB2, h(r, 0x6E));
  set_h(r, 0x6E, c_sub(h(r, 0x6E), static_cast<i32>(hit & 0xFFFF)));
  // The mask drops kDamage, kShooting and both sweep bits. With kDamage gone, neither this step
  // nor the dash runs again, so the creature can't be beaten twice.
  if (h(r, 0x6E) <= 0) set_fl(r, (fl(r) & 0xF7C8) | kBeaten | kDone);
  sound(r, kSoundEnemyHit);
  if (b(r, kRecSubtype) == 0) {
    // Full white, for one frame. The state step runs after this, so a state that calls tint_joints
    // paints over the flash.
    ps1_w16(r + 0x15E, 0x7FFF);
  } else {
    for (u32 j = 0; j < 3; ++j) ps1_w16(r + 0x186 + 8 * j, 0x7FFF);
    ps1_w16(r + 0x15E, 0);
    ps1_w16(r + 0x19E, 0);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_apply_hit_damage_and_flash, 0x8010BAFC)

i32 Stg_step_lake_actor_dash(Ps1Address r, Ps1Address) {
  // The dash is a small machine of its own beside the state: 0 picks the opening, 1 speeds up
  // along the straight, 2 turns, 3 brakes and 4 reports the end. It keeps its place in
  // kRecSubStep, apart from the state's step.
  const bool turns = (fl(r) & (kTurnUp | kTurns)) != 0;
  switch (b(r, kRecSubStep)) {
    case 0:
      // A straight run needs both a top speed and a budget; if either is 0, it goes right to the
      // turn, or to the end when there is none.
      if (h(r, kTopSpeed) != 0 && h(r, kBudget) != 0) {
        set_h(r, kSpeed, 8);
        or_fl(r, kSprayDue);
        set_b(r, kRecSubStep, 1);
      } else if (turns) {
        or_fl(r, kSprayDue);
        set_b(r, kRecSubStep, 2);
        set_h(r, kSpeed, turn_speed(r));
      } else {
        set_b(r, kRecSubStep, 4);
        set_h(r, kSpeed, 0);
      }
      break;
    case 1:
      set_h(r, kSpeed, std::min(c_add(h(r, kSpeed), 8), static_cast<i32>(h(r, kTopSpeed))));
      advance(r, h(r, kSpeed));
      // Each frame costs a sixteenth of the speed: at 160 that is 10, so a budget of 3000 lasts
      // about 300 frames. A top speed is at least 16 here, so each frame costs at least 1 and the
      // run does end.
      set_h(r, kBudget, c_sub(h(r, kBudget), c_sra(h(r, kSpeed), 4)));
      if (h(r, kBudget) <= 0) {
        if (turns) {
          set_b(r, kRecSubStep, 2);
          set_h(r, kSpeed, turn_speed(r));
        } else {
          set_b(r, kRecSubStep, 3);
        }
      }
      break;
    case 2:
      set_h(r, kSpeed, turn_speed(r));
      if (h(r, kTurnFrames) > 0) {
        const i32 by = h(r, kTurnKind) == 1 ? 2 : 8;
        set_yaw(r, c_add(yaw(r), (fl(r) & kTurnUp) ? by : -by));
        advance(r, h(r, kSpeed));
        set_h(r, kTurnFrames, c_sub(h(r, kTurnFrames), 1));
      } else {
        set_b(r, kRecSubStep, 3);
      }
      break;
    case 3:
      // Braking takes 16 a frame: from 151 it moves 10 more times, from 251 it moves 16 more.
      if (h(r, kSpeed) > 0) {
        advance(r, h(r, kSpeed));
        set_h(r, kSpeed, c_sub(h(r, kSpeed), 16));
      } else {
        set_b(r, kRecSubStep, 4);
      }
      break;
    case 4:
      // Turns off kDashOn so the dash isn't stepped again, and leaves kDashDone set, which sends
      // the creature on to state 3.
      set_fl(r, (fl(r) & 0xFDBE) | kDashDone | kDone);
      break;
    default:
      break;
  }
  if (fl(r) & kSprayDue) {
    for (u8 sub : {0, 2}) {
      const Ps1Address e = effect(1, 0x15, sub, h(r, 0x14), h(r, 0x16), h(r, 0x18));
      if (e == 0) continue;
      set_b(e, 0x0C, b(r, 1));
      set_b(e, 0x0D, 1);
    }
    // Cleared even if no slot was free, so a missed spray is not tried again.
    set_fl(r, fl(r) & ~kSprayDue);
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_dash, 0x8010BBA0)

i32 St0b_step_lake_actor_states(Ps1Address r, Ps1Address fam) {
  // Surfacing sets kDamage, so before that the creature neither dashes nor takes hits. Both run
  // ahead of the state step, and a kDone they set is acted on this same frame.
  if (fl(r) & kDamage) {
    if (fl(r) & kDashOn) Stg_step_lake_actor_dash(r, fam);
    St0b_apply_hit_damage_and_flash(r, fam);
  }
  // Clip 1 is the firing clip of subtype 1 and falls back to 0 when it ends. Clip 2 is the beaten
  // one, and nothing here leaves it.
  if (clip(r) == 0) {
    if (b(r, kRecSubtype) == 1 && (fl(r) & kShooting)) set_b(r, 0xAC, 1);
    if (fl(r) & kBeaten) set_b(r, 0xAC, 2);
  } else if (clip(r) == 1) {
    if (clip_ended(r)) set_b(r, 0xAC, 0);
    if (fl(r) & kBeaten) set_b(r, 0xAC, 2);
  }
  call2(kCreatureStates, state(r), r, fam, "lake creature state table");
  if (!(fl(r) & kDone)) return 0;
  const u16 f = fl(r);
  switch (state(r)) {
    case 1:
      // The order is the priority: being beaten outranks the end of the dash, which outranks a
      // shot. With none of them set the chase starts over.
      set_b(r, kRecState, (f & kBeaten) ? 4 : (f & kDashDone) ? 3 : (f & kShooting) ? 2 : 1);
      break;
    case 2:
      if (f & (kBeaten | kDashDone)) {
        set_b(r, kRecState, (f & kBeaten) ? 4 : 3);
      } else {
        // After a shot it chases again, but holds fire for 45 frames first.
        set_b(r, kRecState, 1);
        set_h(r, kPause, 45);
        or_fl(r, kPaused);
      }
      break;
    case 3:
      // Without kLeave, state 3 was cut short by a fatal hit, so the beaten state follows instead
      // of mode 2.
      if (f & kLeave)
        set_b(r, kRecMode, 2);
      else
        set_b(r, kRecState, 4);
      break;
    case 4:
      set_b(r, kRecMode, 2);
      break;
    default:
      break;
  }
  // Each state expects to start at step 0 with kDone clear; a kDone left set would force another
  // change on the next frame.
  set_step(r, 0);
  set_fl(r, fl(r) & ~kDone);
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_states, 0x8010B914)

i32 St0b_defer_record_3C0_free_CC38(Ps1Address r, Ps1Address) {
  func_80031824(r);
  return 0;
}
PC_R4_OVL(st0b, St0b_defer_record_3C0_free_CC38, 0x8010CC38)

i32 St0b_step_lake_actor_rise_through_y0(Ps1Address r, Ps1Address) {
  tint_joints(r, true);
  if (step(r) == 0) {
    or_b(r, 0, 2);
    set_w(r, kFx0, splash(r));
    sound(r, kSoundSurface);
    set_step(r, 1);
  } else {
    put_on_ground(r, c_sub(y_of(r), 16));
    if (y_of(r) < 0) {
      // From here hits count and the dash starts; until now both were off.
      or_fl(r, kDamage | kDashOn);
      // Height -1 is also what the bob gives for a table entry of 0, so the chase takes over near
      // the same level.
      put_on_ground(r, -1);
      enter(r, 1);
      ps1_w16(r + 0x15E, 0x4210);
    }
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_rise_through_y0, 0x8010BED8)

i32 St0b_step_lake_actor_chase(Ps1Address r, Ps1Address) {
  bob(r);
  if (step(r) == 0) {
    set_h(r, kCount, 0);
    set_h(r, kAim, c_add(yaw(r), 2048));
    set_step(r, 1);
  }
  if (fl(r) & kBeaten) return 0;
  if (fl(r) & kPaused) {
    // Reset on each paused frame, so sight gathered during the pause can't set off a shot the
    // moment it ends.
    Chase_reset(r + kProbe);
    const i32 left = h(r, kPause);
    set_h(r, kPause, c_sub(left, 1));
    if (left < 2) {
      set_fl(r, fl(r) & ~kPaused);
      set_h(r, kCount, 0);
    }
  } else if (b(r, kRecSubtype) != 0) {
    if (func_8003648C(r + kProbe, r) != 0) {
      // kCount counts the frames with the player in sight. On the first and then each 16th of them
      // (0, 16, 32) there is a one in four chance to fire.
      if ((uh(r, kCount) & 15) == 0 && (uh(r, kRandom) & 3) == 0) or_fl(r, kDone | kShooting);
      set_h(r, kCount, c_add(h(r, kCount), 1));
    }
  } else if (Chase_step_toward_player_with_yaw(r + kProbe, r, h(r, kAim)) != 0) {
    set_h(r, kCount, 0);
    const i32 turn = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), 2048);
    // 0x15 is kDone, kShooting and kSweepUp; 0x25 has bit 0x20 in place of kSweepUp. The sign of
    // the turn toward the player thus fixes which way the sweep goes.
    or_fl(r, turn > 0 ? 0x15 : 0x25);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_chase, 0x8010C060)

i32 St0b_step_lake_actor_pair_spawn(Ps1Address r, Ps1Address) {
  switch (step(r)) {
    case 0:
      if (b(r, 0xA4) == 9) set_step(r, 1);
      break;
    case 1:
      // The two shots head 256 units, 22.5 degrees, to either side of yaw. If no record is free
      // that shot is left out, but the sound and the step go on.
      for (i32 turn : {-256, 256}) {
        const Ps1Address s = shot(0x20, 0, h(r, 0x14), h(r, 0x16), h(r, 0x18));
        if (s != 0) set_h(s, 0x56, c_angle(c_add(yaw(r), turn)));
      }
      sound(r, kSoundPair);
      set_step(r, 2);
      break;
    case 2:
      if (clip_ended(r)) set_fl(r, (fl(r) & ~(kDone | kShooting)) | kDone);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_pair_spawn, 0x8010C264)

i32 Stg_step_lake_actor_sweeping_shot(Ps1Address r, Ps1Address) {
  // The position of joint 3, whose x, y and z start here; its y at 0x19A is the one tint_joints
  // reads.
  const Ps1Address muzzle = r + 0x198;
  // Read afresh each frame, so the sweep bit has to stay set until step 3, or the way back would
  // run in the wrong direction.
  const i32 way = (fl(r) & kSweepUp) ? 32 : -32;
  switch (step(r)) {
    case 0: {
      // Gives up after 48 frames of 32 units, 1536 or 135 degrees, and swings back without firing.
      if (h(r, kCount) >= 48) {
        set_step(r, 2);
        break;
      }
      set_h(r, kCount, c_add(h(r, kCount), 1));
      set_h(r, kAim, c_add(h(r, kAim), way));
      const i32 dx = c_sub(c_sra(ps1_load<i32>(kPlayerPosFx), 16), h(muzzle, 0));
      const i32 dz = c_sub(c_sra(ps1_load<i32>(kPlayerPosFx + 8), 16), h(muzzle, 4));
      // The window of 31 either side is wider than one step of 32, so the sweep can't jump over a
      // player who stands still.
      if (within_31(h(r, kAim), ratan2(dx, dz))) {
        set_h(r, kCount, 0);
        set_step(r, 1);
      }
      break;
    }
    case 1:
      // Fires once, on the first frame, then holds the aim until the count reaches 60.
      if (h(r, kCount) == 0) {
        const Ps1Address s = shot(0, 0, h(muzzle, 0), c_sub(h(muzzle, 2), 40), h(muzzle, 4));
        if (s != 0) {
          set_w(s, 0xB8, kPlayerAimPoint);
          const GteVectorShort angles{0, h(r, kAim), 0, 0};
          GteMatrix& m = ps1_rec<GteMatrix>(s + 0x8C);
          RotMatrixYXZ(&angles, &m);
          const GteVectorLong scale{512, 512, 512, 0};
          ScaleMatrix(&m, &scale);
        }
        sound(r, kSoundShot);
      }
      set_h(r, kCount, c_add(h(r, kCount), 1));
      if (h(r, kCount) >= 60) {
        set_h(r, kCount, 0);
        set_step(r, 2);
      }
      break;
    case 2: {
      // Worked out anew each frame because the dash may still be turning the body. Once within 31
      // the aim is snapped to it, which takes up what the steps of 32 leave over.
      const i32 ahead = c_add(yaw(r), 2048);
      if (within_31(h(r, kAim), ahead)) {
        set_h(r, kAim, ahead);
        set_step(r, 3);
      } else {
        set_h(r, kAim, c_sub(h(r, kAim), way));
      }
      break;
    }
    case 3:
      set_fl(r, (fl(r) & ~0x35) | kDone);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_sweeping_shot, 0x8010C3B0)

i32 St0b_step_lake_actor_shoot(Ps1Address r, Ps1Address fam) {
  bob(r);
  if (b(r, kRecSubtype) != 0) {
    // The sight probe is kept going during the shot, but its result is not used.
    func_8003648C(r + kProbe, r);
    St0b_step_lake_actor_pair_spawn(r, fam);
  } else {
    Chase_step_toward_player_with_yaw(r + kProbe, r, h(r, kAim));
    Stg_step_lake_actor_sweeping_shot(r, fam);
  }
  return 0;
}
PC_R4_OVL(st0b, St0b_step_lake_actor_shoot, 0x8010C1EC)

i32 Stg_step_lake_actor_rise(Ps1Address r, Ps1Address) {
  if (step(r) == 0) {
    // One word write clears both the speed and the fall speed at 0x46, so the move at the end of
    // this function changes nothing until a fall speed is set.
    set_w(r, kSpeed, 0);
    if (h(r, kSinkDelay) > 0)
      set_h(r, kSinkDelay, c_sub(h(r, kSinkDelay), 1));
    else
      set_step(r, 1);
    return 0;
  }
  if (step(r) == 1) {
    // It stays at the surface, and can still be hit, until the player is far enough; then kDamage
    // goes off and it sinks 18 a frame.
    if (player_dist(r) > kFarAway) {
      or_fl(r, kLeave);
      set_fl(r, fl(r) & ~kDamage);
      set_h(r, kFallSpeed, 18);
      set_step(r, 2);
    }
  } else {
    if (step(r) == 2) {
      set_w(r, kFx0, splash(r));
      set_step(r, 3);
    }
    // From -1 at 18 a frame it takes 34 moves to get past 600.
    if (y_of(r) > 600) or_fl(r, kDone);
  }
  tint_joints(r, false);
  put_on_ground(r, c_add(y_of(r), h(r, kFallSpeed)));
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_rise, 0x8010C69C)

i32 Stg_step_lake_actor_rise_fade(Ps1Address r, Ps1Address) {
  const u32 fx[3] = {kFx0, kFx1, kFx2};
  switch (step(r)) {
    case 0:
      set_w(r, kSpeed, 0);
      for (u32 i = 0; i < 3; ++i)
        set_w(r, fx[i], effect(5, 0x10, c_u8(2 + i), h(r, 0x14), h(r, 0x16), h(r, 0x18)));
      sound(r, kSoundBeaten);
      set_step(r, 1);
      break;
    case 1:
      if (clip_ended(r) && player_dist(r) > kFarAway) {
        sound(r, kSoundLeave);
        set_h(r, kFallSpeed, 8);
        set_step(r, 2);
      }
      break;
    case 2:
      // If the player comes near again it goes down twice as fast, and keeps that speed even if
      // the player then draws away.
      if (player_dist(r) <= kFarAway) set_h(r, kFallSpeed, 16);
      if (y_of(r) > 600) {
        set_step(r, 3);
      } else if (y_of(r) > 300) {
        // MENDED: an effect the pool had no room for left a 0 word; skip it.
        for (u32 off : fx) {
          const Ps1Address e = w(r, off);
          if (e == 0) continue;
          set_b(e, 8, 4);
          // Fades the effects with depth, from just under 128 past y 300 down to 0 at 600: at 450
          // it is 150 * 128 / 300 = 64.
          set_b(e, 0x0A, c_div(c_mul(c_sub(600, y_of(r)), 128), 300));
        }
      }
      break;
    case 3:
      for (u32 off : fx) {
        const Ps1Address e = w(r, off);
        if (e == 0) continue;  // MENDED: as above
        set_b(e, 8, 5);
        set_b(e, 9, 0);
        set_b(e, 0x0A, 16);
      }
      or_fl(r, kDone);
      break;
    default:
      break;
  }
  tint_joints(r, false);
  // Runs in each step, but the fall speed is 0 until step 1 ends, so the body holds its height
  // while the beaten clip plays out.
  put_on_ground(r, c_add(y_of(r), h(r, kFallSpeed)));
  return 0;
}
PC_R4_OVL(st0b, Stg_step_lake_actor_rise_fade, 0x8010C8C0)

}  // namespace st0b
