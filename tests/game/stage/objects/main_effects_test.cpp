#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/stage/objects/object_fixture.h"

namespace {

class MainEffectsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Growth row r, entry e: speed 100 r + 10 e, acceleration -(r + e)
    // (the fade state's rows follow row 6).
    for (u32 r = 0; r < 7; ++r)
      for (u32 e = 0; e < 4; ++e) {
        ps1_store<i16>(kEffectGrowthRowsAddr + 16 * r + 4 * e, c_s16(100 * r + 10 * e));
        ps1_store<i16>(kEffectGrowthRowsAddr + 16 * r + 4 * e + 2, c_s16(-static_cast<i32>(r + e)));
      }
    // Model-table kinds by the group byte: 1 another kind's, 0 and 2 the effect's own.
    kit_words(kEffectModelKindBytesAddr, {0x80 | 0x88u << 8 | 0x80u << 16});
    for (u32 v = 0; v < 7; ++v) model_row(0x80, v);
    model_row(0x88, 1);
    ps1_w8(kEffectDamageBytesAddr, 0x22);
  }
  static std::string str(const std::vector<i32>& v) {
    std::string s;
    for (i32 x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
  }
  static std::string str(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " | ") + x;
    return s;
  }
};

// The generic effect's start by subtype: growth row and entry, model variant
// (by the height above the floor for the plain subtypes), sounds, the
// blast's camera shake and its two extra effects (which the pool walk, still
// in its pass, starts in the same frame: two start sounds).
TEST_F(MainEffectsTest, GenericEffectStartBySubtype) {
  struct Case {
    u8 sub, entry, group;
    i16 y;
    u8 want_sub, want_flags;
    Ps1Address want_model;
    i16 want_speed, want_accel;
    const char* sounds;
    u8 shake;
    const char* effects;
  } cases[] = {
      {0xFE, 1, 0, -100, 0xC2, 0x07, model_of(0x80, 0), 210, -3, "", 0, "128/194 f7 @256,-100,256"},
      {0x24, 0, 0, -100, 0x24, 0x07, model_of(0x80, 2), 400, -4, "164 161 161", 30,
       "128/36 f7 @256,-100,256 | 128/5 f7 @256,-100,256 | 128/6 f71 @256,-100,256"},
      {0x00, 2, 0, -31, 0x00, 0x07, model_of(0x80, 1), 20, -2, "161", 0, "128/0 f7 @256,-31,256"},
      {0x00, 0, 0, -30, 0x00, 0x07, model_of(0x80, 0), 0, 0, "161", 0, "128/0 f7 @256,-30,256"},
      {0x05, 0, 0, -100, 0x05, 0x07, model_of(0x80, 5), 500, -5, "161", 0, "128/5 f7 @256,-100,256"},
      {0x41, 0, 1, -100, 0x41, 0x87, model_of(0x88, 1), 100, -1, "161", 0, "128/65 f135 @256,-100,256"},
      {0xA3, 3, 0, -100, 0xA3, 0x07, model_of(0x80, 0), 330, -6, "161", 0, "128/163 f7 @256,-100,256"},
  };
  for (const Case& c : cases) {
    SetUp();
    const Ps1Address s = effect(0x05, 0x80, c.sub, 256, c.y, 256);
    ps1_w8(s + 0x0D, c.entry);
    ps1_w8(s + 0x0E, c.group);
    frame();
    const auto& e = ps1_rec<EffectModelSlot>(s);
    const std::string what = "subtype " + std::to_string(c.sub) + " at y " + std::to_string(c.y);
    EXPECT_EQ(e.subtype, c.want_sub) << what;
    EXPECT_EQ(e.kind, 0x80) << what;
    EXPECT_EQ(e.flags, c.want_flags) << what;
    EXPECT_EQ(e.model, c.want_model) << what;
    EXPECT_EQ(ps1_load<i16>(s + 0x44), c.want_speed) << what;
    EXPECT_EQ(ps1_load<i16>(s + 0x46), c.want_accel) << what;
    EXPECT_EQ(e.mode, 1) << what;
    EXPECT_EQ(e.colour, 0x02808080u) << what;
    EXPECT_EQ(str(kit_take_sounds()), c.sounds) << what;
    EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, c.shake) << what;
    EXPECT_EQ(str(kit_live_effects()), c.effects) << what;
  }

  // With one slot left only the first extra effect appears; the blast goes on.
  SetUp();
  const Ps1Address s = effect(0x05, 0x80, 0x20, 256, -100, 256);
  fill_effect_pool(1);
  frame();
  u32 extras = 0;
  for (const std::string& fx : kit_live_effects()) extras += fx.rfind("128/5 ", 0) == 0 ? 1 : fx.rfind("128/6 ", 0) == 0 ? 10 : 0;
  EXPECT_EQ(extras, 1u);
  EXPECT_EQ(ps1_r8(s + 0x08), 1u);
}

// Each frame of a generic effect: its near-object sphere (radius half the
// size) by the group byte and subtype, or subtype 6's direct hit on a player
// standing within that radius.
TEST_F(MainEffectsTest, GenericEffectSpheresAndDirectHit) {
  struct Case {
    u8 sub, group, direct;
    i32 player_dx;  // the player's x distance from the effect
    u8 airborne;
    const char* spheres;
    u32 hit_word;  // the player's hit word after the frame (it starts at 0x02000010)
  } cases[] = {
      {0x00, 1, 0, 600, 0, "4000/100 10000022 g128", 0x02000010},
      {0x40, 0, 0, 600, 0, "A000/100 10000022 g128", 0x02000010},
      {0x00, 0, 0, 600, 0, "C000/100 10000022 g128", 0x02000010},
      {0x06, 0, 0, 600, 0, "C000/100 31000000 g128", 0x02000010},
      {0x06, 2, 0, 600, 0, "", 0x02000010},
      {0x06, 0, 3, 100, 0, "", 0x13000050},
      {0x06, 0, 3, 101, 0, "", 0x02000010},
      {0x06, 0, 2, 0, 0, "", 0x13000040},
      {0x06, 0, 1, 60, 0, "", 0x13000030},
      {0x06, 0, 1, 60, 1, "", 0x02000010},
  };
  for (const Case& c : cases) {
    SetUp();
    const Ps1Address s = effect(0x05, 0x80, c.sub, 512, -200, 512);
    ps1_w8(s + 0x0E, c.group);
    ps1_w8(s + 0x0F, c.direct);
    player_at(512 + c.player_dx, -200, 512);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.hit_word = 0x02000010;
    p.airborne = c.airborne;
    frame();
    // Held at size 200 by the idle state.
    ps1_w8(s + 0x09, 1);
    ps1_store<i16>(s + 0x3E, 200);
    ps1_w32(kNearObjectCountAddr, 0);
    frame();
    const std::string what = "subtype " + std::to_string(c.sub) + " group " + std::to_string(c.group) + " direct " +
                             std::to_string(c.direct) + " dx " + std::to_string(c.player_dx);
    EXPECT_EQ(str(spheres()), c.spheres) << what;
    EXPECT_EQ(p.hit_word, c.hit_word) << what;
  }
}

// The fade state grows the effect until it ends it; mode 2 frees the slot.
TEST_F(MainEffectsTest, GenericEffectEndsThroughItsFade) {
  const Ps1Address s = effect(0x05, 0x80, 0x05, 256, -100, 256);
  i32 frames = 0, biggest = 0;
  while (live(s) && frames < 200) {
    frame();
    ++frames;
    biggest = std::max<i32>(biggest, ps1_load<i16>(s + 0x3E));
  }
  EXPECT_FALSE(live(s));
  EXPECT_GT(biggest, 1000);
  EXPECT_LT(frames, 200);
}

// The growing model: about 2.85 times its starting matrix in 16 frames while
// its colour falls to black, then freed with its flags cleared.
TEST_F(MainEffectsTest, GrowingModelGrowsFadesAndEnds) {
  model_row(0x81, 0);
  const Ps1Address block = 0x80175000;
  ps1_w32(model_of(0x81, 0) + 0x70, block);
  ps1_w32(block + 0x10, 0x12345678);
  const Ps1Address s = effect(0x01, 0x81, 0, 300, -50, 300);
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(s + 0x18 + 8 * i, 4096);
  frame();
  const auto& e = ps1_rec<EffectModelSlot>(s);
  EXPECT_EQ(e.flags, 0x03);
  EXPECT_EQ(e.model, model_of(0x81, 0));
  EXPECT_EQ(e.data, 0x12345678u);
  for (int f = 1; f <= 16; ++f) {
    EXPECT_EQ(e.mode, 1) << f;
    frame();
    EXPECT_EQ(e.colour, 0x02808080u - 0x080808u * static_cast<u32>(f)) << f;
  }
  EXPECT_EQ(e.mode, 2);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_GT(e.matrix[4 * i], 11500) << i;
    EXPECT_LT(e.matrix[4 * i], 11700) << i;
  }
  EXPECT_EQ(e.matrix[1], 0);
  frame();
  EXPECT_FALSE(live(s));
}

// The animated and scaled sprites: six cells with their durations, the size
// by the frames lived at each change (the scaled sprite's in sixteenths of
// its scale byte, 12 for subtype 0), the start sound when asked, then freed.
TEST_F(MainEffectsTest, AnimatedAndScaledSpritesRunTheirCells) {
  const auto lay = [] {
    const u8 durations[6] = {2, 1, 1, 1, 1, 1};
    for (Ps1Address t : {kAnimatedSpriteDurationsAddr, kScaledSpriteDurationsAddr}) kit_bytes(t, durations, 6);
    for (u32 f = 0; f < 6; ++f) {
      ps1_w16(kAnimatedSpriteCellsAddr + 2 * f, c_u16(0x2000 | 16 * f));
      ps1_w16(kScaledSpriteCellsAddr + 2 * f, c_u16(0x4000 | 16 * f));
    }
    // Eight sizes each: the mode tables follow.
    for (u32 i = 0; i < 8; ++i) {
      ps1_w8(kAnimatedSpriteSizesAddr + i, c_u8(16 + 16 * i));
      ps1_w8(kScaledSpriteSizesAddr + i, c_u8(32 + 16 * i));
    }
  };
  struct Case {
    u8 kind, sub, param;
    const char* trace;  // per frame: frame number/u/v/size
    const char* sounds;
    u32 colour;
  } cases[] = {
      {0x82, 0, 1, "0/0/32/16 0/0/32/16 1/16/32/48 2/32/32/64 3/48/32/80 4/64/32/96 5/80/32/112 gone", "155",
       0x2E808080},
      {0x82, 2, 0, "0/0/32/16 0/0/32/16 1/16/32/48 2/32/32/64 3/48/32/80 4/64/32/96 5/80/32/112 gone", "",
       0x2E808080},
      {0x84, 0, 0, "0/0/64/24 0/0/64/24 1/16/64/48 2/32/64/60 3/48/64/72 4/64/64/84 5/80/64/96 gone", "",
       0x2E208080},
      {0x84, 1, 0xF8, "0/0/64/-16 0/0/64/-16 1/16/64/-32 2/32/64/-40 3/48/64/-48 4/64/64/-56 5/80/64/-64 gone", "",
       0x2E208080},
  };
  for (const Case& c : cases) {
    SetUp();
    lay();
    const Ps1Address s = effect(0x01, c.kind, c.sub, 100, -60, 400, 0x1C);
    ps1_w8(s + 0x0C, c.param);
    std::string trace;
    for (int f = 0; f < 8; ++f) {
      frame();
      const auto& e = ps1_rec<EffectSpriteSlot>(s);
      if (f == 0) {
        EXPECT_EQ(e.flags, 0x23) << c.kind;
        EXPECT_EQ(e.sprite.colour, c.colour);
        EXPECT_EQ(e.sprite.tpage, 0x002E);
        EXPECT_EQ(e.sprite.clut, 0x3D48);
        EXPECT_LT(e.sprite.angle, 64);
        EXPECT_EQ(ps1_r8(s + 0x0C), c.kind == 0x84 && c.sub == 0 ? 12u : c.param);
      }
      trace += (trace.empty() ? "" : " ") + (live(s) ? std::to_string(e.step) + "/" + std::to_string(e.sprite.cell[0]) +
                                                          "/" + std::to_string(e.sprite.cell[1]) + "/" +
                                                          std::to_string(e.sprite.half_size)
                                                    : std::string("gone"));
      if (!live(s)) break;
    }
    EXPECT_EQ(trace, c.trace) << "kind " << +c.kind << " subtype " << +c.sub;
    EXPECT_EQ(str(kit_take_sounds()), c.sounds);
  }
}

// The three-phase puff: its start size by subtype (3 and the others run as
// subtype 0), each phase's change and duration from the subtype's row, the
// cell stepping 0x20 on, a final wait, then freed with its flags cleared.
TEST_F(MainEffectsTest, PuffSpriteRunsItsPhases) {
  const u8 rows[12] = {2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1};
  struct Case {
    u8 sub;
    const char* trace;  // per frame: mode/y/size/red/u
  } cases[] = {
      {3, "1/-100/128/64/32 1/-101/129/60/32 2/-102/130/56/64 3/-103/131/52/96 4/-105/132/48/128 4/-105/132/48/128 "
          "gone"},
      {7, "1/-100/13/64/32 1/-101/14/60/32 2/-102/15/56/64 3/-103/16/52/96 4/-105/17/48/128 4/-105/17/48/128 gone"},
      {1, "1/-100/32/64/32 2/-100/31/60/64 3/-100/30/56/96 4/-100/29/52/128 gone"},
      {2, "1/-100/64/64/32 2/-105/70/68/64 2/-110/68/64/64 3/-115/66/60/96 4/-120/64/56/128 gone"},
  };
  for (const Case& c : cases) {
    SetUp();
    kit_bytes(kPuffDurationsAddr, rows, sizeof rows);
    const Ps1Address s = effect(0x01, 0x83, c.sub, 100, -100, 400, 0x1C);
    std::string trace;
    for (int f = 0; f < 12; ++f) {
      frame();
      const auto& e = ps1_rec<EffectSpriteSlot>(s);
      if (f == 0) {
        EXPECT_EQ(e.flags, 0x03);
        EXPECT_EQ(e.enable & 0x20, 0x20);
        EXPECT_EQ(e.subtype, c.sub == 1 || c.sub == 2 ? c.sub : 0);
      }
      trace += (trace.empty() ? "" : " ") +
               (live(s) ? std::to_string(e.mode) + "/" + std::to_string(e.sprite.pos[1]) + "/" +
                              std::to_string(e.sprite.half_size) + "/" + std::to_string(e.sprite.colour & 0xFF) + "/" +
                              std::to_string(e.sprite.cell[0])
                        : std::string("gone"));
      if (!live(s)) break;
    }
    EXPECT_EQ(trace, c.trace) << "subtype " << +c.sub;
  }
}

class ShotEffectTest : public MainEffectsTest {
 protected:
  void SetUp() override {
    MainEffectsTest::SetUp();
    // Row 0 takes the launch route, row 1 the cell sequence.
    ps1_rec<ShotEffectRow>(kShotEffectRowsAddr) = ShotEffectRow{0x1234002E, 0x2E405060, 0x10, 0x20, 24, 1};
    ps1_rec<ShotEffectRow>(kShotEffectRowsAddr + 12) = ShotEffectRow{0x3D48002D, 0x2E808080, 0x30, 0x40, 40, 5};
    kit_words(kShotSequenceCellsAddr, {0x00600040, 0x00610050, 0x00620070});
  }
};

// A row whose route starts at mode 1 with no launch angle disappears on its
// second frame; the large form takes size 64 and backs the position off by
// its velocity before the launch; the flight lasts 17 frames of mode 3.
TEST_F(ShotEffectTest, LaunchRouteAndFlight) {
  Ps1Address s = effect(0x01, 0x85, 0, 100, -300, 400, 0x1C);
  ps1_w32(s + 0x40, 0xFFFF);
  frame();
  auto* e = &ps1_rec<EffectSpriteSlot>(s);
  EXPECT_EQ(e->mode, 1);
  EXPECT_EQ(e->sprite.half_size, 24);
  EXPECT_EQ(e->sprite.tpage, 0x002E);
  EXPECT_EQ(e->sprite.clut, 0x1234);
  EXPECT_EQ(e->sprite.colour, 0x2E405060u);
  EXPECT_EQ(e->flags, 0x23);
  frame();
  EXPECT_FALSE(live(s));

  SetUp();
  s = effect(0x01, 0x85, 16, 1000, -1300, 400, 0x1C);  // high above the floor
  e = &ps1_rec<EffectSpriteSlot>(s);
  e->vel[0] = 600;
  e->vel[1] = -100;
  e->vel[2] = -257;
  e->launch_angle = 1024;
  frame();
  EXPECT_EQ(e->subtype, 0);
  EXPECT_EQ(e->sprite.half_size, 64);
  frame();
  EXPECT_EQ(e->mode, 2);
  EXPECT_EQ(e->sprite.pos[0], 998);
  EXPECT_EQ(e->sprite.pos[1], -1300);
  EXPECT_EQ(e->sprite.pos[2], 401);
  EXPECT_EQ(e->sprite.half_size, 32);
  EXPECT_EQ(e->sprite.cell[0], 0xA0);
  EXPECT_EQ(e->sprite.cell[1], 0x40);
  frame();
  EXPECT_EQ(e->mode, 3);
  EXPECT_EQ(e->step, 16);
  EXPECT_EQ(e->vel[0], -8);  // -sin(a quarter turn) >> 9
  EXPECT_EQ(e->vel[2], 0);
  EXPECT_GE(e->vel[1], -20);
  EXPECT_LE(e->vel[1], -17);
  EXPECT_EQ(e->accel[1], 5);
  const i16 vy = e->vel[1];
  frame();
  EXPECT_EQ(e->sprite.colour, 0x2E808080u);
  EXPECT_EQ(e->sprite.pos[0], 990);
  EXPECT_EQ(e->sprite.pos[1], -1300 + vy + 5);
  int flying = 1;
  while (e->mode == 3 && flying < 40) {
    frame();
    ++flying;
  }
  EXPECT_EQ(flying, 17);
  EXPECT_EQ(e->sprite.colour, 0x2E000000u);
  frame();
  EXPECT_FALSE(live(s));
}

// A flight into the wall cell ends on the frame its position is blocked.
TEST_F(ShotEffectTest, BlockedFlightEnds) {
  const Ps1Address s = effect(0x01, 0x85, 0, 1500, -40, 256, 0x1C);
  auto& e = ps1_rec<EffectSpriteSlot>(s);
  e.launch_angle = 3072;  // toward +x
  int frames = 0;
  while (live(s) && frames < 20) {
    frame();
    ++frames;
  }
  EXPECT_FALSE(live(s));
  EXPECT_LT(frames, 12);
  EXPECT_GE(e.sprite.pos[0], 1536);
}

// A sequence row: one cell a frame from the sequence table, the sound on the
// first, then mode 4 frees it.
TEST_F(ShotEffectTest, SequenceCells) {
  const Ps1Address s = effect(0x01, 0x85, 1, 100, -300, 400, 0x1C);
  const auto& e = ps1_rec<EffectSpriteSlot>(s);
  std::string trace;
  for (int f = 0; f < 6 && live(s); ++f) {
    frame();
    trace += live(s) ? " " + std::to_string(e.mode) + ":" + std::to_string(e.sprite.cell[0]) + "," +
                           std::to_string(e.sprite.cell[1])
                     : " gone";
  }
  EXPECT_EQ(trace, " 5:48,64 6:64,96 7:80,97 4:112,98 gone");
  EXPECT_EQ(str(kit_take_sounds()), "289");
}

// A subtype still past the sixteen rows after the large form's subtraction
// takes size 64 and reads row 21, twelve bytes a row from the table's start.
TEST_F(ShotEffectTest, SubtypePastTheRowsReadsTheDataThatFollows) {
  ps1_rec<ShotEffectRow>(kShotEffectRowsAddr + 12 * 21) = ShotEffectRow{0x3D08000E, 0x2E203040, 0x11, 0x22, 8, 5};
  const Ps1Address s = effect(0x01, 0x85, 0x25, 100, -300, 400, 0x1C);
  frame();
  const auto& e = ps1_rec<EffectSpriteSlot>(s);
  EXPECT_EQ(e.subtype, 21);
  EXPECT_EQ(e.sprite.half_size, 64);
  EXPECT_EQ(e.sprite.tpage, 0x000E);
  EXPECT_EQ(e.sprite.clut, 0x3D08);
  EXPECT_EQ(e.sprite.colour, 0x2E203040u);
  EXPECT_EQ(e.sprite.cell[0], 0x11);
  EXPECT_EQ(e.sprite.cell[1], 0x22);
  EXPECT_EQ(e.mode, 5);
}

}  // namespace
