// The homing orb's sprites on stage 0x0B: the ring sparks spiralling in and
// growing the orb, flying out while it bursts, the trail, the aim vector and
// the homing shot's sound (and its stage-06 copy).
#include <cmath>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st0b/st0b.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kRing = 0x8011B668;
constexpr Ps1Address kOrb = 0x8009CF88;  // the first class-0x60 record
constexpr Ps1Address kOut = 0x801C0000;

class OrbSpritesTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x0B, 0);
    auto& o = ps1_rec<ObjectRecord>(kOrb);
    o.pos[0] = 1000;
    o.pos[1] = -300;
    o.pos[2] = 2000;
  }
  static void entry(u32 i, i16 start, i16 radius, i16 angle, i16 height) {
    ps1_rec<OrbRingEntry>(kRing + 8 * i) = OrbRingEntry{start, radius, angle, height};
  }
  static void frames(u32 f) { ps1_w32(kOrb + kOrbFrames, f); }
  static std::vector<KitSprite> expand() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    st0b::Stg_ring_rows_emit_expand(kOrb);
    return kit_queued_sprites();
  }
  static std::vector<KitSprite> fade() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    st0b::Stg_ring_rows_emit_fade(kOrb);
    return kit_queued_sprites();
  }
  static KitSprite ring_sprite(u32 colour, i32 x, i32 y, i32 z, u32 half) {
    return KitSprite{colour, c_s16(x), c_s16(y), z, 0x3D48, 0x002E, {0x2040, 0x205F, 0x3F40, 0x3F5F}, half, 0};
  }
};

TEST_F(OrbSpritesTest, EachRingSparkSpiralsInForFifteenFramesAndGrowsTheOrbWhenItEnds) {
  for (u32 i = 0; i < kOrbRingEntries; ++i) entry(i, c_s16(2 * i), 320, c_s16(170 * i), -96);
  ps1_w8(kOrb + kOrbRingLeft, 24);
  ps1_w16(kOrb + kOrbHalfSize, 40);
  std::vector<u32> drawn(kOrbRingEntries, 0);
  for (u32 f = 0; f <= 2 * 23 + 16; ++f) {
    frames(f);
    const size_t n = expand().size();
    for (u32 i = 0; i < kOrbRingEntries; ++i)
      if (f > 2 * i && f < 2 * i + 16) ++drawn[i];
    size_t want = 0;
    for (u32 i = 0; i < kOrbRingEntries; ++i) want += (f > 2 * i && f < 2 * i + 16) ? 1 : 0;
    EXPECT_EQ(n, want) << f;
  }
  EXPECT_EQ(drawn, std::vector<u32>(kOrbRingEntries, 15));
  EXPECT_EQ(ps1_r8(kOrb + kOrbRingLeft), 0);
  EXPECT_EQ(ps1_r16(kOrb + kOrbHalfSize), 40 + 192);
}

TEST_F(OrbSpritesTest, RingSparkPositionsAndColoursWhileGrowing) {
  // One entry at a time: angle turns 24 a frame, radius and height close in
  // by sixteenths truncated towards zero, colour brightens to green.
  struct Case { i16 start, radius, angle, height; u32 f; u32 colour; i32 radius_now, angle_now, lift; };
  const Case cases[] = {
      {10, 320, 0, -96, 11, 0x2E183818, 300, 24, -90},      // k 1: (2 x 12, 2 x 28)
      {10, 320, 1000, -96, 17, 0x2E60E060, 180, 1168, -54},         // k 7
      {10, 320, 4090, -96, 18, 0x2E60E060, 160, (4090 + 192) & 0xFFF, -48},  // k 8, past a turn
      {10, -40, 0, 40, 25, 0x2E60E060, -40 + 30, 360, 40 - 30},     // k 15; -40 / 16 = -2
      {-5, 320, 0, 0, 0, 0x2E48A848, 320 - 5 * 20, 120, 0},         // a start before frame 0
  };
  for (const Case& c : cases) {
    entry(0, c.start, c.radius, c.angle, c.height);
    for (u32 i = 1; i < kOrbRingEntries; ++i) entry(i, 1000, 0, 0, 0);
    frames(c.f);
    const auto s = expand();
    ASSERT_EQ(s.size(), 1u) << c.f;
    const i32 x = 1000 + ((c.radius_now * rsin(c.angle_now)) >> 12);
    const i32 z = 2000 + ((c.radius_now * rcos(c.angle_now)) >> 12);
    EXPECT_EQ(s[0], ring_sprite(c.colour, x, -300 + c.lift, z, 64)) << c.f;
  }
}

TEST_F(OrbSpritesTest, BurstingSparksFlyOutAndFade) {
  struct Case { const char* what; i16 start; u32 f; bool drawn; u32 colour; i32 radius, lift; bool ends; };
  const Case cases[] = {
      {"before its start: full colour, moving out", 8, 5, true, 0x2E60E060, 5 * 20, 5 * -6, false},
      {"its start", 8, 8, true, 0x2E60E060, 8 * 20, 8 * -6, false},
      {"k 5: half speed, fading", 8, 13, true, 0x2E429A42, 8 * 20 + 5 * 10, 8 * -6 + 5 * -3, false},
      {"k 15", 8, 23, true, 0x2E060E06, 8 * 20 + 15 * 10, 8 * -6 + 15 * -3, false},
      {"ended", 8, 24, false, 0, 0, 0, true},
      {"long gone", 8, 40, false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    entry(0, c.start, 320, 700, -96);
    for (u32 i = 1; i < kOrbRingEntries; ++i) entry(i, 1000, 0, 0, 0);
    ps1_w8(kOrb + kOrbRingLeft, 24);
    frames(c.f);
    const auto s = fade();
    EXPECT_EQ(ps1_r8(kOrb + kOrbRingLeft), c.ends ? 23 : 24) << c.what;
    // The far entries (start 1000) are still ahead: each draws at the centre.
    ASSERT_EQ(s.size(), (c.drawn ? 1u : 0u) + 23u) << c.what;
    EXPECT_EQ(s[1], ring_sprite(0x2E60E060, 1000, -300, 2000, 48)) << c.what;
    if (!c.drawn) continue;
    const i32 x = 1000 + ((c.radius * rsin(700)) >> 12), z = 2000 + ((c.radius * rcos(700)) >> 12);
    EXPECT_EQ(s[0], ring_sprite(c.colour, x, -300 + c.lift, z, 48)) << c.what;
  }
}

TEST_F(OrbSpritesTest, TrailDrawsSixShrinkingSpritesAtItsPoints) {
  for (u32 k = 0; k < kOrbTrailPoints; ++k) {
    ps1_store<i16>(kOrb + kOrbTrail + 8 * k, c_s16(100 * k));
    ps1_store<i16>(kOrb + kOrbTrail + 8 * k + 2, c_s16(-50 - static_cast<i32>(k)));
    ps1_store<i16>(kOrb + kOrbTrail + 8 * k + 4, c_s16(-3000 + static_cast<i32>(k)));
  }
  st0b::Stg_row_prims_emit(kOrb);
  const auto s = kit_queued_sprites();
  ASSERT_EQ(s.size(), 6u);
  for (u32 k = 0; k < 6; ++k) {
    const KitSprite want{0x2E80C080, c_s16(100 * k), c_s16(-50 - static_cast<i32>(k)), -3000 + static_cast<i32>(k),
                         0x3D48, 0x002E, {0x2080, 0x209F, 0x3F80, 0x3F9F}, 192 - 24 * k, 0};
    EXPECT_EQ(s[k], want) << k;
  }
}

// On screen: the newest trail point straight ahead, its cell's texels and
// CLUT laid where the sprite's page and CLUT words name them, added to the
// black screen; the older points lie too near to be drawn.
TEST_F(OrbSpritesTest, TrailSpriteIsDrawnAdditivelyFromItsCell) {
  for (u32 v = 0x20; v < 0x40; ++v)
    for (u32 u = 0x80; u < 0xA0; u += 4) vram[(v << 10) + 896 + u / 4] = 0x1111;  // 4-bit page 14: index 1
  vram[(245u << 10) + 128 + 1] = 0x0010;  // CLUT 0x3D48, entry 1: red 16
  for (u32 k = 0; k < kOrbTrailPoints; ++k) ps1_store<i16>(kOrb + kOrbTrail + 8 * k + 4, k == 0 ? 1536 : 100);
  st0b::Stg_row_prims_emit(kOrb);
  Effect_draw_queued_sprites();
  kit_draw_world();
  // Half size 192 at depth 1536 is 48 pixels either side of the centre.
  for (const auto& [x, y] : {std::pair{160, 120}, std::pair{113, 73}, std::pair{206, 166}})
    EXPECT_EQ(kit_pixel(x, y) & 0x7FFF, 0x0010) << x << "," << y;
  for (const auto& [x, y] : {std::pair{110, 120}, std::pair{210, 120}, std::pair{160, 70}})
    EXPECT_EQ(kit_pixel(x, y) & 0x7FFF, 0) << x << "," << y;
}

TEST_F(OrbSpritesTest, UnitVectorPointsAtThePlayer) {
  struct Case { i32 dx, dy, dz; };
  const Case cases[] = {{30000, 0, 0}, {0, 0, -30000}, {0, 27000, 0}, {300, -400, 0}, {-1200, 500, 900}};
  for (const Case& c : cases) {
    player_at(1000 + c.dx, -300 + c.dy, 2000 + c.dz);
    ps1_w32(kOut + 4, 0xFFFFFFFF);
    st0b::Stg_unit_dir_to_player(static_cast<i32>(kOut), kOrb);
    const i32 v[3] = {ps1_load<i16>(kOut), ps1_load<i16>(kOut + 2), ps1_load<i16>(kOut + 4)};
    EXPECT_EQ(ps1_r16(kOut + 6), 0) << c.dx;
    // The library normalises from its tables: within a few parts in a thousand.
    const double len = std::sqrt(double(c.dx) * c.dx + double(c.dy) * c.dy + double(c.dz) * c.dz);
    const i32 d[3] = {c.dx, c.dy, c.dz};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(v[a], 4096.0 * d[a] / len, 16.0) << c.dx << " axis " << a;
  }
}

TEST_F(OrbSpritesTest, HomingShotSoundIsQueuedAtTheRecord) {
  for (auto* sound : {st0b::Stg_play_sound_144_at_pos, st06::Stg_play_sound_144_at_pos}) {
    kit_sound_queue_reset();
    sound(kOrb);
    ASSERT_EQ(kit_sound_queue_ids(), std::vector<i32>{324});
    const auto& q = ps1_rec<SoundCommand>(kSoundCommandQueueAddr);
    EXPECT_EQ(q.kind, 1);
  }
}

}  // namespace
