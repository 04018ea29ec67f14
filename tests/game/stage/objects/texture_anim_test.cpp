// Texture frame animations: the block pair's u bytes over its 64-frame cycle
// and its reset, the five-tile channels' u bytes by frame value, and both
// records' inits over the stage's model slot ids.
#include <cstdio>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kSlotA = 0x80150000, kSlotB = 0x80160000;
constexpr Ps1Address kBlockA = 0x80153000, kBlockB = 0x80153100;

class TextureAnim : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Pool_reset_actor_pools(1);
  }
  // The stage's id table: 24-bit values, as the stage data holds them.
  static void ids(std::initializer_list<std::pair<u32, u32>> rows) {
    Ps1Address a = kKeyTableAddr;
    for (auto [id, value] : rows) {
      kit_words(a, {id, value});
      a += 8;
    }
  }
  static Ps1Address record() { return Pool_take_classC0_object(); }
  static bool freed(Ps1Address r) {
    return (ps1_r32(kPoolC0.pending) & pool_bit((r - kPoolC0.first) / kPoolC0.size)) != 0;
  }
};

// --- the block pair cycle ---

struct BlockOverlay {
  u32 stage;
  Ps1Address modes, lists;
  i32 (*dispatch)(Ps1Address);
  std::vector<u32> rows;
};
std::vector<BlockOverlay> block_overlays() {
  return {{0x05, 0x80132408, 0x80137F98, st05::Stg_dispatch_block_pair_cycle,
           {game_fn_addr(st05::Stg_block_pair_cycle_init), game_fn_addr(st05::Stg_block_pair_cycle_step),
            game_fn_addr(st05::Stg_idle_block_pair_2), game_fn_addr(st05::Stg_idle_block_pair_3)}},
          {0x09, 0x8011E3AC, 0x8011E9C8, st09::Stg_dispatch_block_pair_cycle,
           {game_fn_addr(st09::Stg_block_pair_cycle_init), game_fn_addr(st09::Stg_block_pair_cycle_step),
            game_fn_addr(st09::Stg_idle_block_pair_2), game_fn_addr(st09::Stg_idle_block_pair_3)}}};
}

TEST_F(TextureAnim, BlockPairCycles64FramesAndResets) {
  for (const BlockOverlay& o : block_overlays()) {
    SCOPED_TRACE(o.stage);
    SetUp();
    kit_stage(o.stage, 0);
    for (u32 i = 0; i < o.rows.size(); ++i) ps1_w32(o.modes + 4 * i, o.rows[i]);
    ids({{0x30000, 0x00170000}, {kBlockPairSlotId, kSlotA & 0xFFFFFF}});
    kit_words(kSlotA + 0x18, {0x80151000, 0x80152000});
    ps1_w32(0x80151000 + 0x24, kBlockA);
    ps1_w32(0x80152000 + 0x24, kBlockB);
    kit_words(kBlockA, {kBlockPairResetA, kBlockPairResetB});
    kit_words(kBlockB, {0xC0BEFEBE, 0x12345678});  // not the reset pair
    const Ps1Address r = record();
    o.dispatch(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r32(o.lists), 0x80151000u);
    EXPECT_EQ(ps1_r32(o.lists + 4), 0x80152000u);
    EXPECT_EQ(ps1_r32(r + 0x1C), kBlockA);
    EXPECT_EQ(ps1_r32(r + 0x20), kBlockB);
    // Block B steps up once, then its first word passes the bound: both reset.
    o.dispatch(r);
    EXPECT_EQ(ps1_r32(kBlockB), 0xC0BFFEBFu);
    EXPECT_EQ(ps1_r32(kBlockB + 4), 0x12355679u);
    o.dispatch(r);
    EXPECT_EQ(ps1_r32(kBlockB), kBlockPairResetA);
    EXPECT_EQ(ps1_r32(kBlockB + 4), kBlockPairResetB);
    // Block A: corners 0 and 1 run u 0x80-0xBF, corners 2 and 3 0xBF-0xFE, in
    // every one of its four rows; the v bytes stay.
    for (u32 f = 3; f <= 130; ++f) {
      o.dispatch(r);
      const u8 step = static_cast<u8>(f % 64);
      for (u32 w = 0; w < 8; w += 2) {
        const u8* q = ps1_ptr<u8>(kBlockA + 4 * w);
        ASSERT_EQ((std::vector<u8>(q, q + 8)),
                  (std::vector<u8>{static_cast<u8>(0x80 + step), 0xFE, static_cast<u8>(0x80 + step), 0xC0,
                                   static_cast<u8>(0xBF + step), 0xFE, static_cast<u8>(0xBF + step), 0xC0}))
            << "frame " << f << " row " << w / 2;
      }
    }
    // Modes 2 and 3 hold.
    for (u8 m : {2, 3}) {
      ps1_w8(r + 8, m);
      const u32 before = ps1_r32(kBlockA);
      o.dispatch(r);
      EXPECT_EQ(ps1_r32(kBlockA), before);
    }
  }
}

TEST_F(TextureAnim, InitsFreeWithoutTheirModelSlot) {
  struct Case {
    const char* what;
    std::vector<std::pair<u32, u32>> table;
    i32 (*init)(Ps1Address);
  } const cases[] = {
      {"block pair", {{0x130000, 0x150000}}, st05::Stg_block_pair_cycle_init},
      {"five-tile, first slot", {{0x130200, 0x150000}}, st03::Stg_five_tile_anim_init},
      {"five-tile, second slot", {{0x130000, 0x150000}}, st13::Stg_five_tile_anim_init},
      {"stage 08", {{0x130000, 0x150000}, {0x130200, 0x150000}}, st08::Stg_five_tile_anim_init},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Ps1Address a = kKeyTableAddr;
    for (auto [id, value] : c.table) {
      kit_words(a, {id, value});
      a += 8;
    }
    const Ps1Address r = record();
    c.init(r);
    EXPECT_TRUE(freed(r));
    EXPECT_EQ(ps1_r8(r + 8), 0);
  }
}

// --- the five-tile animation ---

struct TileOverlay {
  u32 stage;
  Ps1Address lists, u_bases, rows, choice;
  i32 (*init)(Ps1Address);
  i32 (*step)(Ps1Address);
};
const TileOverlay kTileOverlays[] = {
    {0x03, 0x8011C914, 0x8011CA38, 0x8011CA4C, 0x8011CA54, st03::Stg_five_tile_anim_init, st03::Stg_five_tile_anim_step},
    {0x13, 0x80118AEC, 0x80118C10, 0x80118C24, 0x80118C2C, st13::Stg_five_tile_anim_init, st13::Stg_five_tile_anim_step},
    {0x1B, 0x80113D00, 0x80113E24, 0x80113E38, 0x80113E40, st1b::Stg_five_tile_anim_init, st1b::Stg_five_tile_anim_step},
};

// Each model slot's list 0 entry 2 names its texture row table (24-bit).
Ps1Address row_table(Ps1Address slot) { return slot + 0x4000; }
void lay_slot(Ps1Address slot) {
  ps1_w32(slot + 0x18, (slot + 0x1000) & 0xFFFFFF);
  ps1_w32(slot + 0x1000, 0);  // header: no leading words
  ps1_w32(slot + 0x1000 + 4 + 16, row_table(slot) & 0xFFFFFF);
  for (u32 row = 0; row < 8; ++row)
    for (u32 c = 0; c < 4; ++c) {
      ps1_w8(row_table(slot) + 8 * row + 2 * c, 0x55);                          // u
      ps1_w8(row_table(slot) + 8 * row + 2 * c + 1, static_cast<u8>(0x10 * row + c));  // v
    }
}
std::string u_bytes(Ps1Address slot, u32 row) {
  std::string s;
  char b[4];
  for (u32 c = 0; c < 4; ++c) {
    std::snprintf(b, sizeof b, "%02X", ps1_r8(row_table(slot) + 8 * row + 2 * c));
    s += b;
  }
  return s;
}

// Channel 0 walks frame values 1-5 and wraps to its first pair; channel 1's
// duration 0 lasts 256 frames; channel 2 holds one pair for ever on the
// second slot; channels 3 and 4 share row 6, the later one winning.
TEST_F(TextureAnim, FiveTileChannelsShowTheirColumns) {
  for (const TileOverlay& o : kTileOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    ids({{0x130000, kSlotA & 0xFFFFFF}, {0x130200, kSlotB & 0xFFFFFF}});
    lay_slot(kSlotA);
    lay_slot(kSlotB);
    const std::vector<std::vector<u8>> lists = {
        {0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 2, 0xFF, 0},
        {0, 0, 2, 0, 0xFF, 0},
        {3, 2, 0xFF, 0},
        {1, 1, 1, 3, 0xFF, 0},
        {2, 1, 2, 1, 0xFF, 0},
    };
    for (u32 i = 0; i < 5; ++i) kit_bytes(o.lists + 58 * i, lists[i].data(), lists[i].size());
    const u8 bases[20] = {0x10, 0x4F, 0xD0, 0xFF, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x20, 0x20, 0x20, 0x20, 0x30, 0x31, 0x32, 0x33};
    kit_bytes(o.u_bases, bases, sizeof bases);
    const u8 rows[5] = {1, 2, 3, 6, 6}, choice[5] = {0, 0, 1, 0, 0};
    kit_bytes(o.rows, rows, 5);
    kit_bytes(o.choice, choice, 5);
    const Ps1Address r = record();
    o.init(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_r32(r + 0x1C), kSlotA) << "24-bit ids in KSEG0";
    EXPECT_EQ(ps1_r32(r + 0x20), kSlotB);
    const u8* state = ps1_ptr<u8>(r + 0x0C);
    EXPECT_EQ((std::vector<u8>(state, state + 10)), (std::vector<u8>{0, 0, 0, 0, 0, 1, 0, 2, 1, 1}));
    std::vector<std::string> ch0, ch2, ch6;
    for (u32 f = 1; f <= 8; ++f) {
      o.step(r);
      ch0.push_back(u_bytes(kSlotA, 1));
      ch2.push_back(u_bytes(kSlotB, 3));
      ch6.push_back(u_bytes(kSlotA, 6));
      if (f == 4) ps1_w8(row_table(kSlotB) + 8 * 3, 0x99);  // rewritten when its pair runs out
    }
    EXPECT_EQ(ch0, (std::vector<std::string>{"508F103F", "90CF507F", "D00F90BF", "104FD0FF", "508F103F", "508F103F",
                                             "104FD0FF", "508F103F"}));
    EXPECT_EQ(ch2, (std::vector<std::string>{"55555555", "C1C2C3C4", "C1C2C3C4", "C1C2C3C4", "99C2C3C4",
                                             "C1C2C3C4", "C1C2C3C4", "C1C2C3C4"}));
    // Channel 3 (value 1, bases 0x20) writes on steps 1 and 4, channel 4
    // (value 2, bases 0x30-0x33) on every step after it.
    EXPECT_EQ(ch6, std::vector<std::string>(8, "B0B1B2B3"));
    EXPECT_EQ(u_bytes(kSlotA, 2), "55555555") << "channel 1 waits 256 frames";
    for (u32 f = 9; f <= 256; ++f) o.step(r);
    EXPECT_EQ(u_bytes(kSlotA, 2), "80808080");
    EXPECT_EQ(ps1_r8(row_table(kSlotA) + 8 * 1 + 1), 0x10) << "v bytes kept";
  }
}

// Stage 08's init: one slot at +0x20, the channels at +0x14 and +0x19.
TEST_F(TextureAnim, Stage08InitFillsItsOwnChannels) {
  ids({{kUptownTileSlotId, kSlotA & 0xFFFFFF}});
  for (u32 i = 0; i < 5; ++i) kit_bytes(0x80118344 + 58 * i, std::vector<u8>{0, static_cast<u8>(10 + i)}.data(), 2);
  const Ps1Address r = record();
  kit_words(r + 0x0C, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE});
  st08::Stg_five_tile_anim_init(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r32(r + 0x20), kSlotA);
  EXPECT_EQ(ps1_r16(r + 0x1E), 0xEEEE) << "no slot at +0x1C";
  const u8* state = ps1_ptr<u8>(r + 0x14);
  EXPECT_EQ((std::vector<u8>(state, state + 10)), (std::vector<u8>{0, 0, 0, 0, 0, 10, 11, 12, 13, 14}));
  EXPECT_EQ(ps1_r32(r + 0x0C), 0xEEEEEEEEu);
}

}  // namespace
