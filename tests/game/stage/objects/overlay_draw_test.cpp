// Overlay drawing: the colour wash and the woods fade over a drawn scene and
// by the primitives they link at entry 1, stage 1e's scroll sprite at entry 2
// and through the soft GPU, stage 1a's radial bands and the slot emitters'
// sprites by the world sprites they queue, and stage 0e's stacked billboards
// by their matrix and spheres.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kScenePackets = 0x80150000;  // the test's own packets, outside the primitive area

class OverlayDraw : public ObjectTest {
 protected:
  // A fresh frame: the display buffer's table cleared, the primitive area rewound.
  static void new_frame() {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w32(kEffectSpriteCountAddr, 0);
  }
  static u32 prim_used() { return scratch<u32>(kScratchPrimNext) - kKitPrimArea; }
  // The primitives hanging in one entry of the display table, in draw order.
  static std::vector<KitPrim> entry(i32 n) {
    std::vector<KitPrim> out;
    for (const KitPrim& p : kit_display_prims())
      if (p.slot == n) out.push_back(p);
    return out;
  }
  // An opaque flat rectangle of the test's scene linked at entry n.
  static void scene_rect(u32 n, u32 i, i32 x, i32 y, i32 w, i32 h, u32 bgr) {
    const Ps1Address p = kScenePackets + 16 * i;
    ps1_w32(p, 3u << 24);
    ps1_w32(p + 4, 0x60000000u | bgr);
    ps1_w32(p + 8, kit_xy(x, y));
    ps1_w32(p + 12, kit_xy(w, h));
    ot_link_after(kKitDisplayBuffer + 0x70 + 4 * n, p);
  }
  static void scene() {
    scene_rect(6, 0, 0, 0, 320, 240, 0x40C8F0);  // red 240, green 200, blue 64
    scene_rect(3, 1, 40, 30, 100, 60, 0xFF0850);
    scene_rect(0, 2, 200, 150, 50, 40, 0x202020);  // drawn after the wash
  }
  static std::vector<u16> picture() {
    std::vector<u16> p;
    for (i32 y = 0; y < 240; ++y)
      for (i32 x = 0; x < 320; ++x) p.push_back(kit_pixel(x, y));
    return p;
  }
  // The sprites queued this frame.
  static std::vector<EffectSpritePrimitive> sprites() {
    std::vector<EffectSpritePrimitive> out;
    for (u32 i = 0; i < ps1_r32(kEffectSpriteCountAddr); ++i)
      out.push_back(ps1_rec<EffectSpritePrimitive>(ps1_r32(kEffectSpriteQueueAddr + 4 * i)));
    return out;
  }
};

u32 channel(u16 px, u32 c) { return (px >> (5 * c)) & 31; }

// The wash over the scene in entries 2-7 changes every pixel by its colour
// (subtracted in mode 2, added in mode 1), leaves what entry 0 draws after it,
// and links the draw mode ahead of the rectangle at entry 1; every overlay's
// row of it does the same.
TEST_F(OverlayDraw, ColourWashBlendsOverTheSceneBelowIt) {
  new_frame();
  scene();
  kit_draw_display();
  const std::vector<u16> before = picture();
  using Wash = void (*)(i32, i32, i32, i32);
  const std::pair<const char*, Wash> rows[] = {{"st00", st00::Stg_draw_color_overlay},
                                               {"st02", st02::Stg_draw_color_overlay},
                                               {"st0b a", st0b::Stg_draw_color_overlay_a},
                                               {"st0b b", st0b::Stg_draw_color_overlay_b}};
  struct Case {
    i32 r, g, b, mode;
    u32 e1;
    std::function<u32(u32, u32)> blend;  // (scene channel, wash channel) in 5-bit units
  } const cases[] = {
      {128, 128, 128, 2, 0xE100004F, [](u32 s, u32 w) { return s > w ? s - w : 0; }},
      {8, 64, 255, 1, 0xE100002F, [](u32 s, u32 w) { return s + w > 31 ? 31 : s + w; }},
  };
  for (const auto& [name, wash] : rows)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(c.mode));
      new_frame();
      scene();
      wash(c.r, c.g, c.b, c.mode);
      EXPECT_EQ(prim_used(), 80u);
      const std::vector<KitPrim> one = entry(1);
      ASSERT_EQ(one.size(), 2u);
      EXPECT_EQ(one[0].words, (std::vector<u32>{c.e1, 0}));
      EXPECT_EQ(one[1].words, (std::vector<u32>{0x62000000u | static_cast<u32>(c.b << 16 | c.g << 8 | c.r), 0,
                                                kit_xy(320, 240)}));
      kit_draw_display();
      const u32 wash5[3] = {static_cast<u32>(c.r) >> 3, static_cast<u32>(c.g) >> 3, static_cast<u32>(c.b) >> 3};
      u32 wrong = 0;
      for (i32 y = 0; y < 240; ++y)
        for (i32 x = 0; x < 320; ++x) {
          const u16 was = before[320 * y + x];
          const bool above = x >= 200 && x < 250 && y >= 150 && y < 190;
          u16 want = was;
          if (!above) {
            want = 0;
            for (u32 ch = 0; ch < 3; ++ch)
              want = static_cast<u16>(want | c.blend(channel(was, ch), wash5[ch]) << (5 * ch));
          }
          if ((kit_pixel(x, y) & 0x7FFF) != want && wrong++ == 0)
            ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): " << std::hex << kit_pixel(x, y) << " want "
                          << want;
        }
      EXPECT_EQ(wrong, 0u);
    }
}

// The woods fade's grey (its rectangle's colour) and answer call by call.
struct Fade {
  u32 grey;
  i32 result;
  bool operator==(const Fade&) const = default;
};
Fade fade_call(i32 type) {
  const i32 result = st0a::Stg_draw_woods_scene_fade(type);
  const auto& prims = kit_display_prims();
  EXPECT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0].words[0], 0xE100004Fu) << "subtractive draw mode first";
  EXPECT_EQ(prims[1].words[0] >> 24, 0x62u);
  const u32 c = prims[1].words[0] & 0xFFFFFF;
  EXPECT_EQ(c, (c & 0xFF) * 0x010101u) << "a grey";
  return {c & 0xFF, result};
}
constexpr Ps1Address kWoodsCounter = 0x8011B604;

// A ramp started from counter 0 runs 25 calls (grey 0, 2 .. 48 up, 50 .. 2
// down), then answers done with the full or empty grey; the counter goes on
// to 255 and stays there, still answering done.
TEST_F(OverlayDraw, WoodsFadeRampsOver25CallsAndKeepsCountingTo255) {
  kit_stage(0x0A, 0);
  for (const i32 type : {0, 2}) {
    SCOPED_TRACE(type);
    ps1_w8(kWoodsCounter, 0);
    std::vector<Fade> ramp, want;
    for (u32 n = 0; n < 26; ++n) {
      new_frame();
      ramp.push_back(fade_call(type));
      want.push_back(n < 25 ? Fade{type == 0 ? 2 * n : 2 * (25 - n), 0} : Fade{type == 0 ? 50u : 0u, 1});
    }
    EXPECT_EQ(ramp, want);
    EXPECT_EQ(ps1_r8(kWoodsCounter), 26);
    for (u32 n = 26; n < 300; ++n) {
      new_frame();
      ASSERT_EQ(fade_call(type).result, 1) << n;
    }
    EXPECT_EQ(ps1_r8(kWoodsCounter), 255);
  }
}

// Holding draws grey 50 and leaves the counter; a type no script uses draws
// grey 0 whatever the primitive area held, answers 0 and leaves the counter.
TEST_F(OverlayDraw, WoodsFadeHoldsAndOtherTypesSubtractNothing) {
  kit_stage(0x0A, 0);
  for (const auto& [type, want] : {std::pair{1, Fade{50, 0}}, std::pair{3, Fade{0, 0}}, std::pair{255, Fade{0, 0}}}) {
    SCOPED_TRACE(type);
    ps1_w8(kWoodsCounter, 7);
    new_frame();
    for (u32 i = 0; i < 80; ++i) ps1_w8(kKitPrimArea + i, 0xAB);
    EXPECT_EQ(fade_call(type), want);
    EXPECT_EQ(ps1_r8(kWoodsCounter), 7);
  }
}

constexpr Ps1Address kScrollSprites = 0x80105330;

// Sprite 5 = (16, 32, 80, page 29) placed right-aligned at 144: a 64 x 16 quad
// of its texels; placement 1 stretches it over 32-287, any other over 176-303;
// sprite 0 draws nothing.
TEST_F(OverlayDraw, ScrollSpriteQuadsByPlacement) {
  kit_stage(0x1E, 0);
  const std::vector<u8> e5{16, 32, 80, kKitTexPage};
  kit_bytes(kScrollSprites + 4 * 5, e5.data(), 4);
  struct Case {
    i32 placement, left, right;
  } const cases[] = {{0, 80, 144}, {1, 32, 287}, {2, 176, 303}, {0x107, 176, 303}, {0x100, 80, 144}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    new_frame();
    st1e::Stg_draw_scroll_sprite(c.placement, 5, 100);
    EXPECT_EQ(prim_used(), 40u);
    const std::vector<KitPrim> two = entry(2);
    ASSERT_EQ(two.size(), 1u);
    const std::vector<u32>& w = two[0].words;
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[0], 0x2C808080u);
    EXPECT_EQ((std::array{w[1], w[3], w[5], w[7]}),
              (std::array{kit_xy(c.left, 100), kit_xy(c.right, 100), kit_xy(c.left, 116), kit_xy(c.right, 116)}));
    EXPECT_EQ(w[2], 0x7C00u << 16 | 32 << 8 | 16);
    EXPECT_EQ(w[4], kKitTexPage << 16 | 32 << 8 | 80);
    EXPECT_EQ(w[6] & 0xFFFF, 47u << 8 | 16);
    EXPECT_EQ(w[8] & 0xFFFF, 47u << 8 | 80);
  }
  // Through the GPU: the kit texture's index 1 in the palette at (0, 496).
  new_frame();
  vram[496 * 1024 + 1] = kKitTexel;
  st1e::Stg_draw_scroll_sprite(0, 5, 100);
  kit_draw_display();
  u32 lit = 0, outside = 0;
  for (i32 y = 0; y < 240; ++y)
    for (i32 x = 0; x < 320; ++x) {
      if (kit_pixel(x, y) != kKitTexel) continue;
      ++lit;
      if (x < 80 || x >= 144 || y < 100 || y >= 116) ++outside;
    }
  EXPECT_EQ(lit, 64u * 16);
  EXPECT_EQ(outside, 0u);
  new_frame();
  st1e::Stg_draw_scroll_sprite(1, 0, 100);
  EXPECT_EQ(prim_used(), 0u);
  EXPECT_TRUE(kit_display_prims().empty());
}

constexpr Ps1Address kBandRows = 0x80132DFC, kBandCaller = 0x80150000, kBandCentres = 0x80152000;

// A band is drawn on the 15 ages after its start age only, turning by 24 a
// frame, closing in by a sixteenth (truncated) of its radius and height a
// frame, brightening and growing; centre 2 of the caller's array.
TEST_F(OverlayDraw, RadialBandsDrawnOnTheirFifteenAges) {
  kit_stage(0x1A, 0);
  for (u32 i = 0; i < 24; ++i) ps1_rec<RadialBandRow>(kBandRows + 8 * i) = RadialBandRow{2000, 0, 0, 0};
  ps1_rec<RadialBandRow>(kBandRows + 8 * 5) = RadialBandRow{10, 170, 0xFF0, -70};
  ps1_rec<RadialBandRow>(kBandRows + 8 * 9) = RadialBandRow{20, 32, 0, 0};
  ps1_w32(kBandCaller + kRadialBandCentres, kBandCentres);
  const Ps1Address centre = kBandCentres + 2 * 268;
  ps1_store<i16>(centre + 0x14, 1000);
  ps1_store<i16>(centre + 0x16, -200);
  ps1_store<i16>(centre + 0x18, 3000);
  std::vector<u32> counts, want;
  std::vector<EffectSpritePrimitive> first, last;
  for (i32 age = 0; age <= 40; ++age) {
    new_frame();
    ps1_w8(kBandCaller + kRadialBandAges + 2, c_u8(age));
    st1a::Stg_draw_radial_bands(kBandCaller, 2);
    counts.push_back(ps1_r32(kEffectSpriteCountAddr));
    want.push_back((age > 10 && age < 26) + (age > 20 && age < 36));
    if (age == 11) first = sprites();
    if (age == 25) last = sprites();
  }
  EXPECT_EQ(counts, want);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(last.size(), 2u);
  struct Want {
    i32 angle, radius, height;
    u32 grey, half;
  } const ends[] = {{0x008, 160, -66, 0x10, 9}, {0x158 & 0xFFF, 20, -10, 0x80, 23}};
  const EffectSpritePrimitive* got[] = {&first[0], &last[0]};
  for (u32 i = 0; i < 2; ++i) {
    const EffectSpritePrimitive& q = *got[i];
    const Want& w = ends[i];
    EXPECT_EQ(q.colour, 0x2E000000u | w.grey * 0x010101u);
    EXPECT_EQ(q.x, 1000 + ((w.radius * rsin(w.angle)) >> 12));
    EXPECT_EQ(q.y, -200 + w.height);
    EXPECT_EQ(static_cast<i32>(q.z), 3000 + ((w.radius * rcos(w.angle)) >> 12));
    EXPECT_EQ(q.half_size, w.half);
    EXPECT_EQ((std::array<u32, 4>{q.uv0_clut, q.uv1_tpage, q.uv2, q.uv3}),
              (std::array<u32, 4>{0x3D482040, 0x002E205F, 0x3F40, 0x3F5F}));
    EXPECT_EQ(q.draw_flags, 0u);
  }
  // A full sprite queue: the bands are skipped.
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  ps1_w8(kBandCaller + kRadialBandAges + 2, 12);
  st1a::Stg_draw_radial_bands(kBandCaller, 2);
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
}

// One queued slot sprite as "x y z half".
std::string where(const EffectSpritePrimitive& q) {
  EXPECT_EQ(q.colour, 0x2EF0A0A0u);
  EXPECT_EQ((std::array<u32, 5>{q.uv0_clut, q.uv1_tpage, q.uv2, q.uv3, q.draw_flags}),
            (std::array<u32, 5>{0x3D484080, 0x000E409F, 0x5F80, 0x5F9F, 0}));
  return std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(static_cast<i32>(q.z)) + " " +
         std::to_string(static_cast<i32>(q.half_size));
}

class SlotDraws : public OverlayDraw {
 protected:
  Ps1Address slot_at(i16 x, i16 y, i16 z, u8 size_index) {
    const Ps1Address s = effect(1, 0x10, 0, x, y, z, 0x1C);
    ps1_w8(s + 0x0D, size_index);
    return s;
  }
  std::string draw(const std::function<i32(Ps1Address, i32, i32)>& fn, Ps1Address s, i32 angle, i32 step) {
    new_frame();
    fn(s, angle, step);
    std::string out;
    for (const EffectSpritePrimitive& q : sprites()) out += (out.empty() ? "" : " | ") + where(q);
    return out;
  }
};

// The spiral pair: radius 15 n on either side, hopping up to 40 units over
// the first 16 steps, shrinking by 2 n from the overlay's size for the slot's
// signed index; both overlays by their own size table.
TEST_F(SlotDraws, SpiralPairTurnsOutAndHops) {
  struct Overlay {
    i32 (*fn)(Ps1Address, i32, i32);
    Ps1Address sizes;
  } const overlays[] = {{st0b::Stg_draw_slot_pair_spiral, 0x8011BE38}, {st0d::Stg_draw_slot_pair_spiral, 0x801124B0}};
  for (const Overlay& o : overlays) {
    SCOPED_TRACE(o.sizes);
    ps1_w32(o.sizes + 8, 100);
    ps1_w32(o.sizes - 4, 60);
    const Ps1Address s = slot_at(500, -100, 800, 2), back = slot_at(0, 0, 0, 0xFF);
    EXPECT_EQ(draw(o.fn, s, 0, 0), "500 -100 800 100 | 500 -100 800 100");
    // Step 8: radius 120 at angles 1152 and 2944 (= -1152), the hop's top;
    // step 16 ends the hop (the sine of a half turn), and past it the height
    // stays y, though the sine turns negative.
    const auto pair = [](i32 r, i32 a1, i32 a2, i32 y, i32 half) {
      std::string out;
      for (const i32 a : {a1, a2})
        out += (out.empty() ? "" : " | ") + std::to_string(500 + ((r * rsin(a)) >> 12)) + " " + std::to_string(y) +
               " " + std::to_string(800 + ((r * rcos(a)) >> 12)) + " " + std::to_string(half);
      return out;
    };
    EXPECT_EQ(draw(o.fn, s, 0, 8), pair(120, 1152, 2944, -140, 84));
    EXPECT_EQ(draw(o.fn, s, 3072, 16), pair(240, 256, 1792, -100, 68));
    EXPECT_EQ(draw(o.fn, s, 0, 20), pair(300, 1344, 2752, -100, 60));
    EXPECT_EQ(draw(o.fn, back, 0, 0), "0 0 0 60 | 0 0 0 60") << "a negative size index reads before the table";
    func_80031988(s);
    func_80031988(back);
    Pool_flush_pending_frees();
  }
}

// The spread pair 100 units either side of the direction, moving out 30 and
// down 4 a step; the single sprite out along the direction, half size 0 at
// step 16; coordinates kept to 16 bits, products shifted arithmetically.
TEST_F(SlotDraws, SpreadPairAndSingleMoveOutAlongTheDirection) {
  const Ps1Address s = slot_at(500, -100, 800, 0);
  for (const auto fn : {st0b::Stg_draw_slot_pair_spread, st0d::Stg_draw_slot_pair_spread}) {
    EXPECT_EQ(draw(fn, s, 0, 0), "600 -100 800 128 | 400 -100 800 128");
    EXPECT_EQ(draw(fn, s, 1024, 5), "650 -80 700 108 | 650 -80 900 108");
  }
  for (const auto fn : {st0b::Stg_draw_slot_single, st0d::Stg_draw_slot_single}) {
    EXPECT_EQ(draw(fn, s, 1024, 4), "620 -84 800 48");
    EXPECT_EQ(draw(fn, s, 0, 16), "500 -36 1280 0");
    EXPECT_EQ(draw(fn, s, 0, 0x1FC), "500 -116 680 80") << "the step is a signed byte";
    // 30 x rsin(2049) is a little below 0: shifted, one unit toward -x.
    ASSERT_LT(rsin(2049), 0);
    ASSERT_GT(30 * rsin(2049), -4096);
    EXPECT_EQ(draw(fn, s, 2049, 1).substr(0, 4), "499 ");
  }
  const Ps1Address edge = slot_at(32760, 32760, 32760, 0);
  EXPECT_EQ(draw(st0b::Stg_draw_slot_single, edge, 1024, 10), "-32476 -32736 32760 24");
  EXPECT_EQ(draw(st0b::Stg_draw_slot_single, edge, 0, 10), "32760 -32736 -32476 24") << "z sign-extended from 16 bits";
}

constexpr u32 kBillboardFlagByte = kStoryFlagsAddr + 1551 / 8, kBillboardFlagBit = 0x80 >> (1551 % 8);

// The billboards turn only while story flag 1551 is set; the matrix follows
// the angles at unit scale, the draw position copies the position, and three
// spheres of radius 120 stand at z, z + 180 and z - 180; the hit word is read
// and cleared.
TEST_F(OverlayDraw, StackedBillboardsTurnOnTheFlagAndStackThreeSpheres) {
  kit_stage(0x0E, 0);
  const Ps1Address r = func_80031518();
  ASSERT_NE(r, 0u);
  auto& o = ps1_rec<ObjectRecord>(r);
  o.pos[0] = 100;
  o.pos[1] = -50;
  o.pos[2] = 400;
  o.angle[0] = 4090;
  o.angle[1] = 512;
  ps1_w8(r + 0x73, 0x12);
  ps1_w32(r + 0xD4, 0x1234);
  const auto matrix_for = [](i16 ax, i16 ay) {
    const GteVectorShort a{ax, ay, 0, 0};
    GteMatrix m{};
    RotMatrixYXZ(&a, &m);
    return std::vector<i16>(&m.m[0][0], &m.m[0][0] + 9);
  };
  const auto matrix = [&] {
    const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
    return std::vector<i16>(&m.m[0][0], &m.m[0][0] + 9);
  };
  st0e::Stg_draw_velmora_stacked_billboards(r);
  EXPECT_EQ(o.angle[0], 4090) << "flag clear: no turn";
  EXPECT_EQ(matrix(), matrix_for(4090, 512));
  const std::string group = " g" + std::to_string(o.id);  // the record's id byte
  EXPECT_EQ(spheres(), (std::vector<std::string>{"8000/120 05000012" + group, "8000/120 05000012" + group,
                                                 "8000/120 05000012" + group}));
  std::vector<i32> zs;
  for (u32 i = 0; i < 3; ++i) {
    const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * i);
    EXPECT_EQ(e.centre[0], 100);
    EXPECT_EQ(e.centre[1], -50);
    zs.push_back(e.centre[2]);
    EXPECT_EQ(e.link & 0x7FFFFF, (r + 0xD4) & 0x7FFFFF);
  }
  EXPECT_EQ(zs, (std::vector<i32>{400, 580, 220}));
  EXPECT_EQ(ps1_r32(r + 0xD4), 0u);
  EXPECT_EQ((std::array{ps1_load<i16>(r + 0xAC), ps1_load<i16>(r + 0xAE), ps1_load<i16>(r + 0xB0)}),
            (std::array<i16, 3>{100, -50, 400}));

  ps1_w8(kBillboardFlagByte, kBillboardFlagBit);
  Nearobj_state_clear();
  st0e::Stg_draw_velmora_stacked_billboards(r);
  EXPECT_EQ(o.angle[0], 24) << "30 a frame, modulo 4096";
  EXPECT_EQ(matrix(), matrix_for(24, 512));
  st0e::Stg_draw_velmora_stacked_billboards(r);
  EXPECT_EQ(o.angle[0], 54);
}

}  // namespace
