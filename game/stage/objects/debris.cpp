/*
 * Throws a ring of small pieces and moves each one through its modes, alongside motion helpers
 * that are open to other effects. The spray fills a pool slot from data tables; the class stored
 * in the step byte then selects the piece's size, speed, rise, contact row and reach. A piece
 * tumbles and bounces until it comes to rest and is counted out, or until a player record is in
 * reach, which sends it into a short shrinking hop that ends with a sound. The mode routines are
 * reached through a table, so the mode numbers written here must agree with its order.
 */
#include "game/stage/objects/debris.h"

#include <algorithm>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/main_effects.h"

namespace {

EffectModelSlot& piece(Ps1Address s) { return ps1_rec<EffectModelSlot>(s); }
// The four spawn bytes hold the two running angles, yaw first, so a piece has no other use for
// them.
u16& yaw_of(EffectModelSlot& e) { return *reinterpret_cast<u16*>(&e.spawn[0]); }
u16& pitch_of(EffectModelSlot& e) { return *reinterpret_cast<u16*>(&e.spawn[2]); }

// The piece type from a random byte by the weights' cumulative thresholds,
// byte 3 first.
u32 piece_type(u32 r, u32 weights) {
  // Weights 0x40402000 give the limits 64, 128, 160 and 160: 100 picks type 1, 200 passes them all
  // and is type 4. A zero weight is never picked, and weights that add up to 256 or more leave no
  // type 4.
  u32 limit = 0;
  for (u32 type = 0; type < 4; ++type) {
    limit += (weights >> (8 * (3 - type))) & 0xFF;
    if (r < limit) return type;
  }
  return 4;
}

constexpr u32 kPieceColours[4] = {0x00606060, 0x00008080, 0x00000020, 0x00200000};

}  // namespace

void effect_turned_scale(Ps1Address s, i32 x, i32 y, i32 z, i32 yaw) {
  auto& m = ps1_rec<GteMatrix>(s + offsetof(EffectModelSlot, matrix));
  // Cleared on each call, so scales do not pile up from step to step; the translation is left
  // alone.
  for (auto& row : m.m)
    for (i16& v : row) v = 0;
  m.m[0][0] = c_s16(x);
  m.m[1][1] = c_s16(y);
  m.m[2][2] = c_s16(z);
  RotMatrixY(yaw, &m);
}

void effect_tumble(Ps1Address s) {
  const i32 r = psyq_rand();
  auto& e = piece(s);
  // One random number turns both angles, pitch by 128 to 255 and yaw by 64 to 127. The 16-bit wrap
  // does no harm, as 65536 is a whole number of 4096-unit turns.
  pitch_of(e) = c_u16(pitch_of(e) + (r & 127) + 128);
  yaw_of(e) = c_u16(yaw_of(e) + (r & 63) + 64);
  const GteVectorShort angles{c_s16(pitch_of(e)), c_s16(yaw_of(e)), 0, 0};
  auto& m = ps1_rec<GteMatrix>(s + offsetof(EffectModelSlot, matrix));
  // Builds the rotation afresh, which lets the scale be applied again at each step.
  RotMatrix(&angles, &m);
  const GteVectorLong scale{e.size, e.size, e.size, 0};
  ScaleMatrix(&m, &scale);
}

bool effect_in_reach(Ps1Address record, Ps1Address s, i32 r) {
  const auto& e = piece(s);
  const i32 dx = c_sub(ps1_load<i16>(record + 0x14), e.pos[0]);
  const i32 dy = c_sub(ps1_load<i16>(record + 0x16), e.pos[1]);
  const i32 dz = c_sub(ps1_load<i16>(record + 0x18), e.pos[2]);
  const i32 side = c_add(r, 50);
  // A box, not a sphere, and uneven in height: with r = 20 the piece may be 70 to each side, 170
  // above the record's position but just 20 below it.
  return dx >= -side && dx <= side && dz >= -side && dz <= side && dy >= -r && dy <= c_add(r, 150);
}

void effect_fly_step(Ps1Address s, Ps1Address old) {
  auto& e = piece(s);
  // Saved before the move, because the contact test needs both ends of the step.
  effect_copy_position(old, s + offsetof(EffectModelSlot, pos));
  for (u32 a = 0; a < 3; ++a) {
    e.vel[a] = c_s16(e.vel[a] + e.accel[a]);
    e.pos[a] = c_s16(e.pos[a] + e.vel[a]);
  }
}

void effect_throw(Ps1Address s, i32 angle, i32 h, i32 speed, i32 rise) {
  auto& e = piece(s);
  yaw_of(e) = c_u16(h & 0xFFF);
  pitch_of(e) = c_u16(h >> 4);
  // The low two bits add 0 to 3 to both speeds. With speed 20, d = 2 and angle 1024 the piece goes
  // 22 along z and 0 along x.
  const i32 d = h & 3;
  const i32 v = c_add(speed, d);
  e.vel[0] = c_s16(c_sra(c_mul(rcos(angle), v), 12));
  // The caller passes the rise as an unsigned halfword; the cast gives back its sign, so 0xFFE0 is
  // -32, upwards.
  e.vel[1] = c_s16(c_add(static_cast<i16>(rise), d));
  e.vel[2] = c_s16(c_sra(c_mul(rsin(angle), v), 12));
  e.accel[0] = 0;
  e.accel[1] = 5;
  e.accel[2] = 0;
}

bool effect_hop_rise(Ps1Address s, i32 shrink) {
  auto& e = piece(s);
  effect_turned_scale(s, e.size / 2, e.size, e.size / 2, 384);
  e.vel[1] = c_s16(e.vel[1] + e.accel[1]);
  e.pos[1] = c_s16(e.pos[1] + e.vel[1]);
  e.size = c_s16(e.size - shrink);
  // True at the top of the hop: from -40 with 5 added a step, the speed is 0 after eight steps and
  // 140 units.
  return e.vel[1] >= 0;
}

i32 StgFx_spray(Ps1Address position, i32 count, u32 weights, i32 table) {
  // The unsigned cast turns a negative count into a huge one, so it is cut to the maximum as well.
  const u32 n = std::min(static_cast<u32>(count), kSprayMost);
  const u32 row = std::min(static_cast<u32>(table), kSprayClassRowLast);
  const i32 step = ps1_r16(kSprayAngleStepsAddr + 2 * n);
  i32 angle = psyq_rand() & 0xFFF;
  for (u32 i = 0; i < n; ++i, angle = c_add(angle, step)) {
    const Ps1Address s = func_80031618();
    // The angle still advances, which leaves a gap in the ring; the returned count includes the
    // piece.
    if (s == 0) continue;  // a full pool: this piece is not thrown
    auto& e = piece(s);
    e.flags = 0x05;
    ps1_w16(s + 0x02, 0x0086);
    const u32 type = piece_type(static_cast<u32>(psyq_rand() & 0xFF), weights);
    if (type == 4) e.subtype = 1;
    e.state = c_u8(type);
    e.data = kSprayColourBlocksAddr + 48 * type;
    effect_copy_position(s + offsetof(EffectModelSlot, pos), position);
    // One random number picks the class, the starting angles and the extra speed, so these are
    // tied together.
    const i32 h = psyq_rand();
    const u32 k = ps1_r8(kSprayClassRowsAddr + 16 * row + static_cast<u32>(h & 15));
    e.step = c_u8(k);
    e.size = static_cast<i16>(ps1_r16(kSpraySizesAddr + 2 * k));
    effect_throw(s, angle, h, static_cast<i16>(ps1_r16(kSpraySpeedsAddr + 2 * k)), ps1_r16(kSprayRisesAddr + 2 * k));
    e.colour = kPieceColours[psyq_rand() & 3];
  }
  return static_cast<i32>(n);
}
PC_R4_FN(StgFx_spray, 0x80045CE8)

void StgFx_dispatch_spray(Ps1Address slot) { effect_run_mode(slot, kSprayModeTableAddr, "spray mode table"); }
PC_R4_FN(StgFx_dispatch_spray, 0x8004569C)

void StgFx_spray_start(Ps1Address s) {
  if (psyq_rand() & 1) piece(s).flags = c_u8(piece(s).flags | 0x02);
  func_8002F9C4(s, s + offsetof(EffectModelSlot, subtype));
  piece(s).mode = 1;
  func_8001A050(kSoundSprayStart, s + offsetof(EffectModelSlot, pos));
  effect_tumble(s);
  // Comes last because it may replace mode 1 with mode 5.
  StgFx_spray_test_reach(s);
}
PC_R4_FN(StgFx_spray_start, 0x800456D8)

void StgFx_spray_move(Ps1Address s) {
  effect_fly_step(s, kLocalEffectOldPos);
  effect_tumble(s);
  const Ps1Address at = s + offsetof(EffectModelSlot, pos);
  const u32 hit = Contact_move_effect(at, kLocalEffectOldPos, 1, kSprayProbeRowsAddr + 12 * piece(s).step);
  if (hit != 0) {
    auto& e = piece(s);
    if (hit & kMoveYLess) {
      e.size = c_s16(e.size >> 1);
      // Tested while the speed still points down, before the reflection below. Landing at 20
      // leaves 10 to bounce with; under 4 the piece comes to rest.
      if (e.vel[1] >= 4) {
        e.vel[1] = c_s16(e.vel[1] >> 1);
      } else {
        e.mode = 2;
        e.vel[1] = 0;
        // A count of 1 runs out at the first countdown call.
        e.sub_step = 1;
        effect_turned_scale(s, e.size, e.size, e.size, yaw_of(e));
      }
    }
    Contact_reflect_speed(s + offsetof(EffectModelSlot, vel), hit);
  }
  StgFx_spray_test_reach(s);
}
PC_R4_FN(StgFx_spray_move, 0x80045750)

void StgFx_countdown_skip(Ps1Address s) {
  auto& e = piece(s);
  // The count must be at least 1 on entry; 0 would wrap to 255 and take 256 calls.
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step == 0) e.mode = c_u8(e.mode + 2);
}
PC_R4_FN(StgFx_countdown_skip, 0x80045918)

void StgFx_countdown_next(Ps1Address s) {
  auto& e = piece(s);
  e.sub_step = c_u8(e.sub_step - 1);
  if (e.sub_step == 0) e.mode = c_u8(e.mode + 1);
}
PC_R4_FN(StgFx_countdown_next, 0x8004594C)

void StgFx_spray_release(Ps1Address s) { func_80031988(s); }
PC_R4_FN(StgFx_spray_release, 0x80045980)

void StgFx_spray_start_hop(Ps1Address s) {
  auto& e = piece(s);
  e.vel[1] = -40;
  e.accel[1] = 5;
  e.mode = 6;
}
PC_R4_FN(StgFx_spray_start_hop, 0x800459A0)

void StgFx_spray_hop(Ps1Address s) {
  // An eighth of the class's table size a step, so a piece still at full size has shrunk to about
  // nothing when the eight-step rise ends.
  if (effect_hop_rise(s, ps1_r16(kSpraySizesAddr + 2 * piece(s).step) >> 3)) piece(s).mode = 7;
}
PC_R4_FN(StgFx_spray_hop, 0x800459C0)

void StgFx_spray_finish(Ps1Address s) {
  // The sound reads the position in the slot, so it is started before the slot is given back.
  func_8001A050(kSoundSprayGone, s + offsetof(EffectModelSlot, pos));
  func_80031988(s);
}
PC_R4_FN(StgFx_spray_finish, 0x80045A7C)

void StgFx_spray_tumble(Ps1Address s) { effect_tumble(s); }
PC_R4_FN(StgFx_spray_tumble, 0x80045AB4)

void StgFx_spray_test_reach(Ps1Address s) {
  // Taken from the class, not the current size: a piece halved by bounces keeps its reach.
  const i32 r = ps1_r16(kSprayReachAddr + 2 * piece(s).step);
  // Both records every time: a piece within reach of both is taken once.
  for (Ps1Address record : {kPlayerRecordAddr, kPlayerRecord1Addr})
    if (effect_in_reach(record, s, r)) piece(s).mode = 5;
}
PC_R4_FN(StgFx_spray_test_reach, 0x80045BC8)
