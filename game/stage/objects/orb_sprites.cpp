/*
 * Draws an orb's trail and its ring of sparks as queued sprites, and works out the unit vector
 * from a record to the player. The ring routines walk a shared table of start frames, radii,
 * angles and heights and compare each row with the record's frame counter. Each row that ends
 * lowers the record's count of remaining sparks, which happens on one exact frame value, so the
 * counter has to advance by one between calls.
 */
#include "game/stage/objects/orb_sprites.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/effect_queue.h"

namespace stg {

namespace {

constexpr u32 kOrbTexture = 0x3D48u << 16, kOrbPage = 0x002Eu << 16;  // CLUT 0x3D48, additive page
constexpr u32 kRingGreen = 0x2E60E060;
// Three squares of 26750 sum to 2146687500, just under the signed 32-bit limit.
constexpr i32 kUnitRange = 26750;  // beyond it the normalisation would overflow

// A depth-cued sprite over the 32 x 32 cell at (u, v), or none when the
// queue is full (the writer then draws nothing; see the spark writers).
void put(i32 x, i32 y, i32 z, u32 colour, i32 half, u32 u, u32 v) {
  const Ps1Address p = Effect_take_sprite_primitive();
  if (p == 0) return;
  const u32 v1 = (v + 31) << 8;
  ps1_w32(p + 0x04, colour);
  // Both halves are cut to 16 bits first, so a negative x cannot spill into y.
  ps1_w32(p + 0x08, static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(y)) << 16);
  ps1_w32(p + 0x0C, kOrbTexture | v << 8 | u);
  ps1_w32(p + 0x10, static_cast<u32>(static_cast<i32>(c_s16(z))));
  ps1_w32(p + 0x14, kOrbPage | v << 8 | (u + 31));
  ps1_w32(p + 0x18, static_cast<u32>(half));
  ps1_w32(p + 0x1C, v1 | u);
  ps1_w32(p + kSpriteFlags, 0);
  ps1_w32(p + 0x24, v1 | (u + 31));
}

i32 along(i32 radius, i32 (*f)(i32), i32 angle) { return c_sra(c_mul(radius, f(angle)), 12); }

const OrbRingEntry& ring_entry(const OrbSprites& k, u32 i) { return ps1_rec<OrbRingEntry>(k.ring + 8 * i); }

}  // namespace

// Large differences are all divided by four together, which keeps the direction: 40000 becomes
// 10000. The result is written to the address in out, which is also returned.
i32 Stg_unit_dir_to_player(i32 out, Ps1Address record) {
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const auto& o = ps1_rec<ObjectRecord>(record);
  i32 d[3];
  bool far = false;
  for (int a = 0; a < 3; ++a) {
    d[a] = c_sub(p.pos[a], o.pos[a]);
    far = far || d[a] < -kUnitRange || d[a] > kUnitRange;
  }
  if (far)
    for (i32& c : d) c = c_sra(c, 2);
  const GteVectorLong v{d[0], d[1], d[2], 0};
  auto& w = ps1_rec<GteVectorShort>(static_cast<Ps1Address>(out));
  VectorNormalS(&v, &w);
  w.pad = 0;
  return out;
}

// Sprites shrink along the trail, from a half size of 192 at the newest point to 72 at the sixth.
i32 Stg_row_prims_emit(Ps1Address record) {
  for (u32 k = 0; k < kOrbTrailPoints; ++k) {
    const Ps1Address pt = record + kOrbTrail + 8 * k;
    put(ps1_load<i16>(pt), ps1_load<i16>(pt + 2), ps1_load<i16>(pt + 4), 0x2E80C080, 192 - 24 * static_cast<i32>(k),
        0x80, 0x20);
  }
  return 0;
}

// A row is drawn for n from 1 to 15, turning 24 angle units a frame while radius and height
// shrink. The division comes first and truncates, so radius 100 loses 6 a frame and is still 10 at
// n = 15.
i32 Stg_ring_rows_emit_expand(Ps1Address record, const OrbSprites& k) {
  const auto& o = ps1_rec<ObjectRecord>(record);
  const i32 f = c_s16(static_cast<i32>(ps1_r32(record + kOrbFrames)));
  for (u32 i = 0; i < kOrbRingEntries; ++i) {
    const OrbRingEntry& e = ring_entry(k, i);
    const i32 s = e.start, r = e.radius, h = e.height;
    if (s < f && f < s + 16) {
      const i32 n = f - s;  // 1-15
      const i32 angle = c_angle(e.angle + 24 * n);
      const i32 radius = r - n * (r / 16);
      const u32 rb = static_cast<u32>(n + 1) * 12, g = static_cast<u32>(n + 1) * 28;
      // At n = 7 the ramp gives 96 and 224, exactly the bytes of kRingGreen, so the change to the
      // constant does not show.
      const u32 colour = n <= 7 ? 0x2E000000u | rb << 16 | g << 8 | rb : kRingGreen;
      put(c_add(o.pos[0], along(radius, rsin, angle)), o.pos[1] + h - n * (h / 16),
          c_add(o.pos[2], along(radius, rcos, angle)), colour, 64, 0x40, 0x20);
    } else if (f == s + 16) {
      ps1_w8(record + kOrbRingLeft, c_u8(ps1_r8(record + kOrbRingLeft) - 1));
      ps1_w16(record + kOrbHalfSize, c_u16(ps1_r16(record + kOrbHalfSize) + 8));
    }
  }
  return 0;
}

// Each spark flies out at r/16 a frame until its start frame, then at half that speed while it
// dims. With start 8 and radius 160 it is at 80 on frame 8 and 155 on frame 23. The start frame
// thus marks where the fade begins, not when the spark appears.
i32 Stg_ring_rows_emit_fade(Ps1Address record, const OrbSprites& k) {
  const auto& o = ps1_rec<ObjectRecord>(record);
  const u32 f = ps1_r32(record + kOrbFrames);
  for (u32 i = 0; i < kOrbRingEntries; ++i) {
    const OrbRingEntry& e = ring_entry(k, i);
    const i32 s = e.start, r = e.radius, h = e.height;
    const u32 end = static_cast<u32>(s + 16);
    if (f < end) {
      i32 radius, lift;
      u32 colour;
      if (f < static_cast<u32>(s)) {
        radius = c_mul(static_cast<i32>(f), r / 16);
        lift = c_mul(static_cast<i32>(f), h / 16);
        colour = kRingGreen;
      } else {
        const i32 n = static_cast<i32>(f - static_cast<u32>(s));  // 0-15
        radius = s * (r / 16) + n * (r / 32);
        lift = s * (h / 16) + n * (h / 32);
        // Starts at 96 and 224, matching kRingGreen, and ends at 6 and 14 on the last frame.
        const u32 rb = static_cast<u32>(96 - 6 * n), g = static_cast<u32>(224 - 14 * n);
        colour = 0x2E000000u | rb << 16 | g << 8 | rb;
      }
      put(c_add(o.pos[0], along(radius, rsin, e.angle)), c_add(o.pos[1], lift),
          c_add(o.pos[2], along(radius, rcos, e.angle)), colour, 48, 0x40, 0x20);
    } else if (f == end) {
      ps1_w8(record + kOrbRingLeft, c_u8(ps1_r8(record + kOrbRingLeft) - 1));
    }
  }
  return 0;
}

i32 Stg_play_sound_144_at_pos(Ps1Address record) {
  func_8001A050(kStageHomingShotSound, record + 0x14);
  return 0;
}

}  // namespace stg
