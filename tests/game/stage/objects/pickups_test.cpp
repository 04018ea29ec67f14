#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

class PickupTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Class rows: 0 all class 0, 1 classes 0-3 by the draw, 2 no pickup
    // (class 5), 3 the money crystal of class 4.
    for (u32 i = 0; i < 16; ++i) {
      ps1_w8(kPickupClassRowsAddr + i, 0);
      ps1_w8(kPickupClassRowsAddr + 16 + i, c_u8(i & 3));
      ps1_w8(kPickupClassRowsAddr + 32 + i, 5);
      ps1_w8(kPickupClassRowsAddr + 48 + i, 4);
    }
    for (u32 n = 1; n <= 16; ++n) ps1_w16(kPickupAngleStepsAddr + 2 * n, c_u16(4096 / n));
    for (u32 k = 0; k < 5; ++k) {
      ps1_w16(kPickupSizesAddr + 2 * k, c_u16(1024 + 512 * k));
      ps1_store<i16>(kPickupSpeedsAddr + 2 * k, 10);
      ps1_w16(kPickupRisesAddr + 2 * k, c_u16(-30));
      ps1_w8(kPickupSparkleSizesAddr + k, c_u8(20 + k));
    }
    // By 4 x subtype + class: reach 30 + 2 i, a probe box resting on its
    // floor, and rewards 10 i + game mode.
    for (u32 i = 0; i < 8; ++i) {
      ps1_w16(kPickupReachAddr + 2 * i, c_u16(30 + 2 * i));
      kit_box(kPickupProbeRowsAddr + 12 * i, -8, 8, -8, 8, -16, 0);
      for (u32 mode = 0; mode < 3; ++mode) ps1_w16(kPickupRewardsAddr + 2 * (8 * mode + i), c_u16(10 * i + mode));
    }
    for (u32 f = 0; f < 4; ++f)
      for (u32 c = 0; c < 4; ++c) ps1_w16(kPickupSparkleCellsAddr + 8 * f + 2 * c, c_u16(0x1000 * f + c));
    for (u32 k = 0; k < 4; ++k)
      for (u32 j = 0; j < 32; ++j) ps1_w32(kPickupMoneyColoursAddr + 128 * k + 4 * j, k << 24 | j);
    for (u32 r = 0; r < 3; ++r) kit_words(kPickupConstColoursAddr + 8 * r, {0xA0u + r, 0xB0u + r});
    for (u32 v = 0; v < 2; ++v) model_row(0x87, v);
    game_block().mode = 1;
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.life = 40;
    p.max_life = 100;
    ps1_store<i16>(kPlayerRecord1Addr + 0x14, 1800);
    ps1_store<i16>(kPlayerRecord1Addr + 0x18, 1700);
  }
  static constexpr Ps1Address kPoint = 0x80170F00;
  static void point(i16 x, i16 y, i16 z) { kit_words(kPoint, {c_u16(x) | u32{c_u16(y)} << 16, c_u16(z)}); }
  static std::vector<Ps1Address> pickups() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x87) out.push_back(e);
    }
    return out;
  }
  static i32 heading(Ps1Address p) {
    const auto& e = ps1_rec<EffectModelSlot>(p);
    return c_angle(ratan2(e.vel[2], e.vel[0]));
  }
  // One pickup lying on the ground at (x, -1, z): money (subtype 0) or life, of a class.
  static Ps1Address lying(u8 subtype, u8 cls, i16 x, i16 z) {
    const Ps1Address s = effect(subtype ? 0x19 : 0x15, 0x87, subtype, x, -1, z);
    auto& e = ps1_rec<EffectModelSlot>(s);
    e.step = cls;
    e.size = 1024;
    e.mode = 2;
    e.sub_step = 150;
    e.accel[1] = 5;
    return s;
  }
};

// The drop contract: a record of class 0x20, 0x40, 0x60 or 0xE0 sprays the
// drop word of its kind's record n, read by value; records of other classes
// drop nothing.
TEST_F(PickupTest, DropsReadTheKindsRecordByClass) {
  constexpr Ps1Address kLists = 0x80171000, kRecords = 0x80171100;
  struct Case {
    const ObjectPool* pool;
    Ps1Address class_word;
    u32 row;
    u32 pickups;
  } cases[] = {{&kPool20, kKindParamTable20, 0, 1}, {&kPool40, kKindParamTable40, 2, 3},
               {&kPool60, kKindParamTable60, 1, 2}, {&kPoolE0, kKindParamTableE0, 0, 1},
               {&kPool10, kKindParamTable20, 0, 0}, {&kEffectBank0, kKindParamTable20, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    // Kind 6's records: record n drops n + 1 money crystals.
    ps1_w32(c.class_word, kLists);
    ps1_w32(kLists + 4 * 6, kRecords);
    for (u32 n = 0; n < 3; ++n) ps1_rec<KindParamRecord>(kRecords + 16 * n).drops = n + 1;
    const Ps1Address r = kit_place(*c.pool, 2, 1, 6);
    point(500, -100, 600);
    if (c.row == 0)
      Stage_pickup_drop_first(r, kPoint);
    else
      Stage_pickup_drop_row(r, kPoint, static_cast<i32>(c.row));
    EXPECT_EQ(pickups().size(), c.pickups) << "class " << c.pool->cls << " row " << c.row;
  }
  // The player's records drop nothing either.
  SetUp();
  Stage_pickup_drop_first(kPlayerRecordAddr, kPoint);
  EXPECT_TRUE(pickups().empty());
}

// The spray: counts capped at 16, the money ring from a random start angle
// 20 units above the point, the life ring from the opposite side at the
// point; a class byte of 5 or more frees the slot after its two draws; no
// free slot skips a pickup but not its place on the ring.
TEST_F(PickupTest, SprayRingsCountsAndDraws) {
  struct Case {
    u32 word;
    u32 free_slots;
    u32 money, life, draws;
  } cases[] = {
      {0x00000000, 64, 0, 0, 1},  {0x00000014, 64, 16, 0, 33}, {0x00020000, 64, 0, 2, 5},
      {0x01030101, 64, 1, 3, 9},  {0x00000203, 64, 0, 0, 7},   {0x00000004, 2, 2, 0, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    for (u32 k = 0; k < 5; ++k) ps1_store<i16>(kPickupSpeedsAddr + 2 * k, 400);  // for the rings' angles
    point(500, -100, 600);
    if (c.free_slots < 64) fill_effect_pool(c.free_slots);
    psyq_srand(7);
    const i32 start = psyq_rand() & 0xFFF;
    psyq_srand(7);
    const u32 before = psyq_rand_calls();
    Stage_pickup_spray(kPoint, c.word);
    const std::string what = "word " + std::to_string(c.word);
    EXPECT_EQ(psyq_rand_calls() - before, c.draws) << what;
    std::vector<Ps1Address> money, life;
    for (Ps1Address p : pickups()) (ps1_r8(p + 3) ? life : money).push_back(p);
    ASSERT_EQ(money.size(), c.money) << what;
    ASSERT_EQ(life.size(), c.life) << what;
    const u32 m = std::min(c.word & 0xFF, 16u), step = m ? 4096 / m : 0;
    for (std::size_t i = 0; i < money.size(); ++i) {
      const auto& e = ps1_rec<EffectModelSlot>(money[i]);
      EXPECT_EQ(e.flags, 0x15) << what;
      EXPECT_EQ(e.pos[1], -120) << what;
      EXPECT_EQ(e.colour, 0x02808080u) << what;
      EXPECT_EQ(e.data, kPickupMoneyRowsAddr + 20u * e.step) << what;
      EXPECT_EQ(e.matrix[0], e.size) << what;
      EXPECT_EQ(e.accel[1], 5) << what;
      if (c.free_slots == 64 && c.word == 0x14)
        EXPECT_LE(std::abs(c_angle(c_sub(heading(money[i]), c_angle(start + static_cast<i32>(step * i))) + 2048) - 2048), 24)
            << what << " crystal " << i;
    }
    for (std::size_t j = 0; j < life.size(); ++j) {
      const auto& e = ps1_rec<EffectModelSlot>(life[j]);
      EXPECT_EQ(e.flags, 0x19) << what;
      EXPECT_EQ(e.pos[1], -100) << what;
      EXPECT_EQ(e.colour, 0x02202020u) << what;
      EXPECT_EQ(e.data, kPickupConstRowsAddr) << what;
    }
    if (c.word == 0x00020000) {
      // Two life pickups, the first opposite the start angle.
      EXPECT_LE(std::abs(c_angle(c_sub(heading(life[0]), c_angle(start + 2048)) + 2048) - 2048), 24);
      EXPECT_LE(std::abs(c_angle(c_sub(heading(life[1]), c_angle(start + 4096)) + 2048) - 2048), 24);
    }
  }
}

// A money crystal's life: it flies, bounces on the floor until it meets it
// below speed 4, lies 150 frames, blinks (shown every other frame) for 30-37
// frames and is freed; it spins a sixteenth of a turn a frame throughout.
TEST_F(PickupTest, CrystalFliesSettlesLiesBlinksAndIsFreed) {
  point(600, -200, 700);
  Stage_pickup_spray(kPoint, 0x00000001);
  const Ps1Address p = pickups().at(0);
  const auto& e = ps1_rec<EffectModelSlot>(p);
  frame();
  EXPECT_EQ(e.mode, 1);
  EXPECT_EQ(e.flags, 0x17);
  EXPECT_EQ(e.sub_step, 255);
  EXPECT_EQ(e.model, model_of(0x87, 0));
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundPickupStart});
  int frames = 1;
  while (e.mode == 1 && frames < 300) {
    frame();
    ++frames;
  }
  EXPECT_EQ(e.mode, 2);
  EXPECT_EQ(e.sub_step, 150);
  EXPECT_EQ(e.vel[1], 0);
  EXPECT_EQ(e.pos[1], -1);
  const u16 yaw = ps1_r16(p + 0x0C);
  frame();
  EXPECT_EQ(ps1_r16(p + 0x0C), c_u16(yaw + 256));
  for (int f = 1; f < 150; ++f) frame();
  EXPECT_EQ(e.mode, 3);
  EXPECT_GE(e.sub_step, 30);
  EXPECT_LE(e.sub_step, 37);
  const u8 blinks = e.sub_step;
  std::string shown;
  for (int f = 0; f < blinks; ++f) {
    frame();
    shown += (e.flags & 2) ? '1' : '0';
  }
  EXPECT_EQ(shown.substr(0, 4), "0101");
  EXPECT_EQ(e.mode, 4);
  frame();
  EXPECT_FALSE(live(p));
  EXPECT_TRUE(kit_take_sounds().empty());
}

// A wall contact counts the sub-step down; the 255th applies the floor rule:
// a vertical speed of 4 or more is halved and 256 more contacts are counted,
// a smaller one settles the pickup.
TEST_F(PickupTest, TheFloorRuleAtThe255thWallContact) {
  const Ps1Address s = effect(0x17, 0x87, 0, 256, -30, 1520);
  auto& e = ps1_rec<EffectModelSlot>(s);
  e.mode = 1;
  e.sub_step = 255;
  e.size = 1024;
  const auto push = [&](i16 vy) {
    e.pos[1] = -30;
    e.pos[2] = 1520;
    e.vel[2] = 25;  // into the side of the kit map's slab at z 1536
    e.vel[1] = vy;
    e.accel[1] = 0;
    Stage_pickup_move(s);
  };
  for (int i = 1; i < 255; ++i) push(6);
  EXPECT_EQ(e.sub_step, 1);
  EXPECT_EQ(e.vel[1], 6);
  push(6);
  EXPECT_EQ(e.sub_step, 0);
  EXPECT_EQ(e.vel[1], 3);
  EXPECT_EQ(e.mode, 1);
  for (int i = 1; i < 256; ++i) push(3);
  EXPECT_EQ(e.mode, 1);
  push(3);
  EXPECT_EQ(e.mode, 2);
  EXPECT_EQ(e.sub_step, 150);
}

// A take: the player within reach (x and z within r + 50, y from r above to
// r + 150 below) in modes 0-3 is paid at once by the game mode's reward row
// (money through the money routine, life capped at the maximum); the pickup
// hops, shrinks and goes with its sound. A money crystal of class 4 reads
// life class 0's reach and reward; the second player-type record takes none.
TEST_F(PickupTest, TakesPayByTheRewardRow) {
  struct Case {
    u8 subtype, cls, mode;
    i32 dx, dy;
    u8 game_mode;
    bool second;  // the second record stands there instead
    i32 money, life;  // after
    i32 sound;        // 0: not taken
  } cases[] = {
      {0, 2, 2, 0, 0, 1, false, 21, 40, kSoundMoneyTaken},     {1, 0, 2, 0, 0, 1, false, 0, 81, kSoundLifeTaken},
      {1, 3, 2, 0, 0, 2, false, 0, 100, kSoundLifeTaken},      {0, 4, 2, 0, 0, 0, false, 40, 40, kSoundMoneyTaken},
      {0, 1, 3, 0, 0, 1, false, 11, 40, kSoundMoneyTaken},     {0, 0, 2, 80, 0, 1, false, 1, 40, kSoundMoneyTaken},
      {0, 0, 2, 81, 0, 1, false, 0, 40, 0},                    {0, 0, 2, 0, -30, 1, false, 1, 40, kSoundMoneyTaken},
      {0, 0, 2, 0, -31, 1, false, 0, 40, 0},                   {0, 0, 2, 0, 180, 1, false, 1, 40, kSoundMoneyTaken},
      {0, 0, 2, 0, 181, 1, false, 0, 40, 0},                   {0, 0, 2, 0, 0, 1, true, 0, 40, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    game_block().mode = c.game_mode;
    const Ps1Address s = lying(c.subtype, c.cls, 600, 700);
    ps1_w8(s + 0x08, c.mode);
    ps1_w8(s + 0x0B, 20);
    if (c.second) {
      ps1_store<i16>(kPlayerRecord1Addr + 0x14, 600);
      ps1_store<i16>(kPlayerRecord1Addr + 0x16, -1);
      ps1_store<i16>(kPlayerRecord1Addr + 0x18, 700);
    } else {
      player_at(600 + c.dx, -1 + c.dy, 700);
    }
    frame();
    const std::string what = "subtype " + std::to_string(c.subtype) + " class " + std::to_string(c.cls) + " dx " +
                             std::to_string(c.dx) + " dy " + std::to_string(c.dy);
    EXPECT_EQ(static_cast<i32>(game_block().money), c.money) << what;
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).life, c.life) << what;
    EXPECT_EQ(ps1_r8(s + 0x08), c.sound ? 5 : c.mode) << what;
    if (!c.sound) continue;
    int frames = 0;
    while (live(s) && frames < 30) {
      frame();
      ++frames;
    }
    EXPECT_EQ(frames, 10) << what;  // the hop: mode 5, eight rising frames, mode 7
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{c.sound}) << what;
  }
}

// A life pickup that is drawn adds its sparkle each frame in modes 0-4,
// its cells cycling 1, 2, 3, 0: a sprite over it with the sparkle's palette,
// page and half size; with the frame's sprites all taken it is skipped.
TEST_F(PickupTest, LifeSparkle) {
  const Ps1Address s = lying(1, 2, 600, 700);
  ps1_w8(s, 0x1B);
  std::string cells;
  for (int f = 0; f < 5; ++f) {
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w32(kEffectSpriteCountAddr, 0);
    frame();
    ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), 1u) << f;
    const Ps1Address p = kKitPrimArea;
    cells += std::to_string(ps1_r16(p + 0x0C) >> 12);
    const u32 f1 = ps1_r16(p + 0x0C) >> 12;
    EXPECT_EQ(ps1_r32(p + 4), 0x2C808080u);
    EXPECT_EQ(ps1_r32(p + 8), ps1_r32(s + 0x38));
    EXPECT_EQ(ps1_r32(p + 0x0C), (0x1000 * f1 | 0x3D08u << 16));
    EXPECT_EQ(ps1_r32(p + 0x10), ps1_r32(s + 0x3C));
    EXPECT_EQ(ps1_r32(p + 0x14), ((0x1000 * f1 + 1) | 0x000Eu << 16));
    EXPECT_EQ(ps1_r32(p + 0x18), 22u);
    EXPECT_EQ(ps1_r16(p + 0x1C), 0x1000 * f1 + 2);
    EXPECT_EQ(ps1_r32(p + 0x20), 0u);
    EXPECT_EQ(ps1_r16(p + 0x24), 0x1000 * f1 + 3);
  }
  EXPECT_EQ(cells, "12301");
  // A full queue: nothing taken, nothing written over the overflow.
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  frame();
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_EQ(ps1_r8(s + 0x09), 2);
  // Taken: the hop draws no sparkle.
  player_at(600, -1, 700);
  ps1_w32(kEffectSpriteCountAddr, 0);
  frame();
  EXPECT_EQ(ps1_r8(s + 0x08), 5);
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), 0u);
}

// The colour rows: refreshed by the first pickup of a frame whose frame
// count differs from the last refresh, once however many are live: money
// row k word j from table k at (frame + 10 j) AND 31, the constant rows as
// four copies of each word of their pair.
TEST_F(PickupTest, ColourRowsRefreshOnceAFrame) {
  for (u32 i = 0; i < 16; ++i) lying(i & 1, 0, c_s16(100 + 80 * i), 1400);
  ps1_w16(kScratchFrameCounter, 27);
  frame();
  EXPECT_EQ(ps1_r32(kPickupRefreshFrameAddr), 27u);
  for (u32 k = 0; k < 4; ++k)
    for (u32 j = 0; j < 5; ++j)
      EXPECT_EQ(ps1_r32(kPickupMoneyRowsAddr + 20 * k + 4 * j), k << 24 | ((27 + 10 * j) & 31)) << k << "," << j;
  for (u32 r = 0; r < 3; ++r)
    for (u32 i = 0; i < 8; ++i)
      EXPECT_EQ(ps1_r32(kPickupConstRowsAddr + 32 * r + 4 * i), (i < 4 ? 0xA0u : 0xB0u) + r) << r << "," << i;
  // The same frame again: the rows stay as they are.
  ps1_w32(kPickupMoneyColoursAddr + 4 * 27, 0xDEAD);
  frame();
  EXPECT_EQ(ps1_r32(kPickupMoneyRowsAddr), 27u);
  ps1_w16(kScratchFrameCounter, 28);
  ps1_w32(kPickupMoneyColoursAddr + 4 * 28, 0xBEEF);
  frame();
  EXPECT_EQ(ps1_r32(kPickupMoneyRowsAddr), 0xBEEFu);
}

}  // namespace
