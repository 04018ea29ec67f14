/*
 * Runs two spark effects held in effect slots. For the streaks, init seeds four sparks and update
 * then waits out each delay, works out both ends of the streak from the owner's current position,
 * passes them to the overlay's line routine and moves the spark inward. A spark that arrives is
 * seeded again, so the stream has no end of its own here. For the wandering spark there is just
 * the start: it sets up the sprite and queues the first contact entry.
 */
#include "game/stage/objects/sparks.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

SparkStreakSlot& streaks(Ps1Address s) { return ps1_rec<SparkStreakSlot>(s); }

// A new direction, delay, length and distance: five draws in this order.
void seed(Spark& p, const SparkRow& row) {
  p.yaw_step = c_u8(psyq_rand() & 31);
  p.pitch_step = c_u8(psyq_rand() & 15);
  // Gives 1 to 64, never 0, so a reseeded spark sits out at least one update before its next line.
  p.delay = c_u8((psyq_rand() & 63) + 1);
  p.length = c_u8(row.base_length + (psyq_rand() & 31));
  p.speed = c_u8(row.speed);
  p.distance = c_s16(row.base_distance + (psyq_rand() & 63));
}

const SparkRow& row_of(Ps1Address s, const stg::SparkStreaks& k) {
  return ps1_rec<SparkRow>(c_add(k.rows, 8 * streaks(s).subtype));
}

// A point r out from the owner along the spark's direction, as the 64-bit
// value the line routine takes: x and y in the low word, z in the high one.
struct Point64 {
  u32 xy, z;
};
// Angles run 4096 to the full turn and rsin and rcos return 4096 for 1.0, hence the shifts by 12.
// The pitch splits r into a height and a flat radius h, which the yaw then splits into x and z.
// With r 100, pitch 1024 and yaw 0, the point lies 100 along z from the owner.
Point64 along(const i16 (&owner)[3], i32 pitch, i32 yaw, i32 r) {
  const i32 h = c_s16(c_sra(c_mul(r, rsin(pitch)), 12));
  const i32 x = c_add(owner[0], c_sra(c_mul(h, rsin(yaw)), 12));
  const i32 y = c_add(owner[1], c_sra(c_mul(r, rcos(pitch)), 12));
  const i32 z = c_add(owner[2], c_sra(c_mul(h, rcos(yaw)), 12));
  return {c_u16(x) | static_cast<u32>(c_u16(y)) << 16, c_u16(z)};
}

}  // namespace

namespace stg {

i32 Stg_fx_sparks_init(Ps1Address slot, const SparkStreaks& k) {
  auto& s = streaks(slot);
  s.spawn[1] = 0;
  ps1_w32(slot + kRecMode, 1);
  s.spawn[2] = 0;
  s.spawn[3] = 0;
  const SparkRow& row = row_of(slot, k);
  for (Spark& p : s.sparks) seed(p, row);
  return 0;
}

i32 Stg_fx_sparks_update(Ps1Address slot, const SparkStreaks& k) {
  // The id may be stale: it names whatever record holds that slot now.
  const Ps1Address owner = func_80036294(static_cast<u32>(c_s8(streaks(slot).spawn[0])));
  const i16 at[3] = {ps1_load<i16>(owner + kSparkOwnerPos), ps1_load<i16>(owner + kSparkOwnerPos + 2),
                     ps1_load<i16>(owner + kSparkOwnerPos + 4)};
  for (u32 i = 0; i < kSparksPerSlot; ++i) {
    Spark& p = streaks(slot).sparks[i];
    if (p.delay != 0) {
      p.delay = c_u8(p.delay - 1);
      continue;
    }
    const i32 pitch = p.pitch_step * 256, yaw = p.yaw_step * 128;
    const Point64 inner = along(at, pitch, yaw, p.distance);
    const Point64 outer = along(at, pitch, yaw, c_add(p.distance, p.length));
    // The ramp meets the full value without a jump: distance 24 gives 16, 23 gives 15 and 8 gives
    // 0.
    const i32 bright = p.distance >= 24 ? kSparkFullBright : (p.distance - 8) & 0xFF;
    k.line(static_cast<i32>(inner.xy), static_cast<i32>(inner.z), static_cast<i32>(outer.xy),
           static_cast<i32>(outer.z), bright);
    // QUIRK: a speed below 2 keeps dropping, through 0 round to 255.
    if ((frame_counter() & 1) && p.speed != kSparkSteadySpeed) p.speed = c_u8(p.speed - 1);
    // Moving after drawing lets the test below replace an arrived spark before its next line.
    p.distance = c_s16(c_sub(p.distance, p.speed));
    if (p.distance <= kSparkArrived) seed(p, row_of(slot, k));
  }
  return 0;
}

void Stg_fx_spark_line(i32 inner_xy, i32 inner_z, i32 outer_xy, i32 outer_z, i32 brightness) {
  // The three draws come before the primitive is asked for, so the random sequence advances
  // equally when no line is queued.
  const u32 f1 = psyq_rand() & 7, f2 = psyq_rand() & 7, f3 = psyq_rand() & 7;
  const Ps1Address p = Effect_take_line_primitive();
  if (p == 0) return;  // the frame's primitives are all taken: no line
  auto& l = ps1_rec<EffectLinePrimitive>(p);
  const u32 b = static_cast<u32>(brightness) & 0xFF;
  // The factor runs from 6 to 13, so full brightness 16 gives 96 to 208. A channel fits its byte
  // up to brightness 19 and wraps above that.
  const auto channel = [b](u32 f) { return ((f + 6) * b) & 0xFF; };
  l.second_x = c_s16(outer_xy);
  l.second_y = c_s16(c_sra(outer_xy, 16));
  l.first_colour = kSparkLineCommand | channel(f1) << 16 | channel(f2) << 8 | channel(f3);
  l.first_x = c_s16(inner_xy);
  l.first_y = c_s16(c_sra(inner_xy, 16));
  l.second_colour = kSparkLineOuterColour;
  l.first_z = c_s16(inner_z);
  l.second_z = c_s16(outer_z);
  l.draw_mode = kSparkLineDrawMode;
}

i32 Stg_fx_spark_init(Ps1Address slot, const WanderingSpark& k) {
  auto& s = ps1_rec<WanderingSparkSlot>(slot);
  s.flags |= 0x02;
  s.brightness = 128;
  ps1_w32(slot + kRecMode, 1);
  s.drift_angle = 0;
  s.frames_left = kWanderingSparkFrames;
  s.waver = c_s8(s.spawn[1]);
  const u32 r = psyq_rand();
  s.hit_word = 0;
  s.link_word = 0;
  // The sprite position is read and not set here, so it must be in the slot before this runs.
  for (int a = 0; a < 3; ++a) s.centre[a] = s.sprite.pos[a];
  s.cell = c_u8(r & 3);
  s.sprite.tpage = c_u16(kWanderingSparkTexture);
  s.sprite.clut = c_u16(kWanderingSparkTexture >> 16);
  s.sprite.colour = 0x2E000000 + 128 * 0x010101;
  const Ps1Address cell = c_add(k.cells, 2 * static_cast<i32>(r & 3));
  s.sprite.cell[0] = ps1_r8(cell);
  s.sprite.cell[1] = ps1_r8(cell + 1);
  s.sprite.half_size = kWanderingSparkHalf;
  // The address slot + 0x30 is hit_word, which is why that word is cleared before this call.
  func_800341BC(slot + 0x1C, kWanderingSparkHalf, 0, 0xA000, s.id, slot + 0x30, kWanderingSparkValue, 0, 0x80);
  return 0;
}

}  // namespace stg
