// The ruin gate's props: the post's tiles, swing and fall; the board tilting
// for a player ahead of it; the block's square of bursts and its flag; the
// hint lights' blink; the switches' hum, texture scroll and the gate tile
// they open together; the pickup pieces' count flags and messages.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "game/core/core.h"
#include "game/core/tile_index.h"
#include "game/render/model_core.h"
#include "game/stage/objects/tile_props.h"
#include "tests/game/stages/st0e/ruin_gate_fixture.h"

namespace {

using namespace st0e;

// 0x80 bytes a rectangle is room for 64 tile numbers, and rows 0 to 3 fill the space up to kLists.
constexpr Ps1Address kRectTiles = 0x80150000;  // i16 tile numbers of the rectangles
constexpr Ps1Address kLists = 0x80150200;      // the part lists the keys name, 0x20 apart
constexpr Ps1Address kPostModel = 0x801C6000;

// Builds the tables a tile swap goes through: a rectangle gives the tile number of a cell, the key
// table turns a key into a part list, and the prop's code puts that list into the tile's
// part_list. Tests plant 0x80150F00 there first, an address none of the keys name, so that a swap
// and its absence both show.
class GateProps : public RuinGateTest {
 protected:
  // Rectangle `row` of the sub-grid table: origin cell, size, and the tile
  // numbers at the given cells (the others 0).
  static void rect(u32 row, u8 x0, u8 z0, u8 w, u8 d, const std::vector<std::array<i32, 3>>& tiles) {
    const Ps1Address at = kRectTiles + 0x80 * row;
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * row) = {x0, z0, w, d, at};
    for (u32 i = 0; i < u32{w} * d; ++i) ps1_store<i16>(at + 2 * i, 0);
    // Row by row from the origin: in the posts' rectangle (origin 50, 55, width 9) cell (58, 57)
    // is entry 2 * 9 + 8 = 26, the last of 27. The cell isn't range-checked here, so it must lie
    // inside the rectangle.
    for (const auto& [cx, cz, tile] : tiles) ps1_store<i16>(at + 2 * ((cz - z0) * w + (cx - x0)), c_s16(tile));
  }
  // The stage's key table: each key names its own list.
  static void keys(const std::vector<u32>& ids) {
    std::vector<u32> words;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      words.push_back(ids[i]);
      words.push_back(kLists + 0x20 * static_cast<u32>(i));
    }
    // A pair of zeros ends the table, so 0 can't serve as a key.
    words.push_back(0);
    words.push_back(0);
    for (std::size_t i = 0; i < words.size(); ++i) ps1_w32(kKeyTableAddr + 4 * static_cast<u32>(i), words[i]);
  }
  // The key's place in `ids` gives its list, as keys() laid them out: the third key's is at kLists
  // + 0x40. An unknown id gives the address just past the last list and no error, so pass the same
  // ids as to keys().
  static Ps1Address list_of(const std::vector<u32>& ids, u32 id) {
    return kLists + 0x20 * static_cast<u32>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  static void model_row(u8 cls, u8 kind, u8 variant, Ps1Address model) {
    // The table's first word is its row count, with the 16-byte rows behind it; a call appends at
    // the old count.
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    ps1_w32(kStageModelEntryTableAddr, n + 1);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = {cls, kind, variant, 0, model, 0, 0};
  }
};

// ---- the post ----

class Posts : public GateProps {
 protected:
  static constexpr u32 kTileA = 5, kTileB = 6;  // under (-2816, -3328) and (-6912, -4352)
  const std::vector<u32> kKeys = {0x31802, 0x31702, 0x30802, 0x30702};
  void SetUp() override {
    GateProps::SetUp();
    // A cell is 512 units wide and cell 64 begins at 0: x -2816 is -5.5 cells, rounded down to -6,
    // and 64 - 6 = 58.
    rect(1, 50, 55, 9, 3, {{58, 57, kTileA}, {50, 55, kTileB}});
    keys(kKeys);
    tile_at(kTileA).part_list = 0x80150F00;
    tile_at(kTileB).part_list = 0x80150F00;
    // Variant 8 is what the post's byte 3 becomes once it has fallen; this row supplies the model
    // then expected at +0x88.
    model_row(0x60, kPostKind, 8, kPostModel);
  }
  static Ps1Address post(i32 yaw) {
    const Ps1Address r = object60(4, kPostKind, 1024, -1, 1024);
    // Set between creation and the first frame, because that frame already chooses the tile by the
    // yaw.
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    kit_object_frame();
    return r;
  }
  // A hit as the pair pass leaves it: its word and the source point `dz`
  // from the post (for yaw 0 its front is the -z side).
  static void strike(Ps1Address r, u32 word, i32 dz) {
    ps1_w32(r + 0xD4, word);
    ps1_store<i16>(r + 0xDC, ps1_load<i16>(r + 0x14));
    ps1_store<i16>(r + 0xDE, ps1_load<i16>(r + 0x16));
    // The sign of dz decides the outcome at yaw 0: +300 puts the source behind the post, which
    // swings, and -300 puts it in front, which fells it.
    ps1_store<i16>(r + 0xE0, c_s16(ps1_load<i16>(r + 0x18) + dz));
    ps1_w8(r + 0xE2, 1);
  }
};

// The post stands in the same place both times, so the tile can't come from its position: yaw 0
// takes tile A, a quarter turn (1024) takes tile B. The other tile must keep the list it had.
TEST_F(Posts, ItsYawPicksWhichTileTakesTheStandingList) {
  for (i32 yaw : {0, 1024}) {
    SCOPED_TRACE(yaw);
    SetUp();
    const Ps1Address r = post(yaw);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 1);
    EXPECT_EQ(tile_at(kTileA).part_list, yaw == 0 ? list_of(kKeys, 0x31802) : 0x80150F00u);
    EXPECT_EQ(tile_at(kTileB).part_list, yaw == 0 ? 0x80150F00u : list_of(kKeys, 0x31702));
  }
}

TEST_F(Posts, AHitFromBehindSwingsItAndAHitWhileSwingingRestartsTheSwingFromRest) {
  const Ps1Address r = post(0);
  strike(r, 0x08000001u, 300);
  kit_object_frame();
  ASSERT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 1);  // a side hit costs nothing
  // Gets well into the first swing, so that the restart below looks different from a swing that
  // merely goes on.
  for (int f = 0; f < 7; ++f) kit_object_frame();
  EXPECT_NE(ps1_load<i16>(r + 0x54), 0);
  EXPECT_NE(ps1_load<i16>(r + 0x4C), 6);
  strike(r, 0x08000001u, 300);
  kit_object_frame();
  // Restarted at angle 0 with speed 5; this frame's swing step then ran once.
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x4C), 4);
  EXPECT_EQ(ps1_load<i16>(r + 0x54), c_angle(-4));
  EXPECT_EQ(ps1_load<i16>(r + 0xF4), 0);
  // The swing dies down: half swings out to 10, 6, 3 and 1 from the rest
  // angle, each back at 0, and it ends at rest on the 25th step.
  std::vector<i32> peaks;
  i32 peak = 0;
  int steps = 1;
  while (ps1_r8(r + 9) == 2 && steps < 100) {
    kit_object_frame();
    ++steps;
    i32 a = ps1_load<i16>(r + 0x54);
    // Angles run from 0 to 4095, so 4086 becomes -10 before the two sides are compared.
    if (a > 2048) a -= 4096;
    if (a == 0) {
      peaks.push_back(peak);
      peak = 0;
    } else if (std::abs(a) > std::abs(peak)) {
      peak = a;
    }
  }
  // The numbers fit a speed that drops by 1 a step, with each half swing starting 1 slower. The
  // first goes -4, -7, -9, -10, -10, -9, -7, -4, 0: nine steps, peak 10. The next take 7, 5, 3 and
  // 1 steps with peaks 6, 3, 1 and 0, and 9 + 7 + 5 + 3 + 1 = 25.
  EXPECT_EQ(steps, 25);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  EXPECT_EQ(peaks, (std::vector<i32>{-10, 6, -3, 1, 0}));
}

// Byte 9 is 1 during the fall and then 0, the same as for a standing post at rest; byte 3 and the
// model tell the fallen one apart.
TEST_F(Posts, ItsLastHitFellsItOnceAndTheFallenPostIsInert) {
  struct Case {
    const char* what;
    u32 word;
  };
  for (const Case& c : {Case{"weapon hit", 0x08000001u}, Case{"push", 0x20000000u}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address r = post(0);
    // Empties the sound log, so that the single 263 counted later belongs to the fall.
    kit_take_sounds();
    strike(r, c.word, -300);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 9), 1);
    int frames = 1;
    while (ps1_r8(r + 9) == 1 && frames < 100) {
      kit_object_frame();
      ++frames;
    }
    EXPECT_EQ(ps1_r8(r + 9), 0);
    EXPECT_EQ(ps1_r8(r + 3), 8);
    EXPECT_EQ(ps1_r32(r + 0x88), kPostModel);
    EXPECT_EQ(ps1_r8(r + 0xFB), 0);
    EXPECT_EQ(ps1_load<i16>(r + 0x54), 0);
    EXPECT_EQ(tile_at(kTileA).part_list, list_of(kKeys, 0x30802));
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 263), 1);
    // Inert: no hit volumes, no second swap.
    tile_at(kTileA).part_list = 0x80150F00;
    for (int f = 0; f < 5; ++f) {
      kit_object_frame();
      EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 0u);
    }
    EXPECT_EQ(tile_at(kTileA).part_list, 0x80150F00u);
  }
}

// ---- the board ----

TEST_F(GateProps, TheBoardTiltsOverForAPlayerCloseInFrontAndSwapsItsTile) {
  // A player 500 in front tilts the board; 950 in front is too far, and 500 behind or to the side
  // doesn't count. Byte 0x0C picks the key and tile: 0 goes with 0x60302 and tile 7, 1 with
  // 0x60402 and tile 8.
  const std::vector<u32> ids = {0x60302, 0x60402};
  rect(2, 52, 46, 8, 1, {{59, 46, 7}, {52, 46, 8}});
  keys(ids);
  struct Case {
    i32 dx, dz;
    u8 spot;
    bool tilts;
  };
  // In front is toward yaw + 1024: for yaw 0 the -x side.
  for (const Case& c : {Case{-500, 0, 0, true}, Case{-500, 0, 1, true}, Case{500, 0, 0, false},
                        Case{-950, 0, 0, false}, Case{0, 500, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz << " spot " << int(c.spot));
    // This loop doesn't call SetUp, so the planted lists are put back by hand before each new
    // board.
    tile_at(7).part_list = tile_at(8).part_list = 0x80150F00;
    const Ps1Address r = object60(5, kBoardKind, 1024, -1, 1024);
    ps1_w8(r + 0x0C, c.spot);
    player_at(1024 + c.dx, -1, 1024 + c.dz, 0);
    kit_object_frame();
    EXPECT_EQ(ps1_r32(r + 0xB4), 0x2C808080u);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 9), c.tilts ? 1 : 0);
    EXPECT_EQ(tile_at(7).part_list, c.tilts && c.spot == 0 ? list_of(ids, 0x60302) : 0x80150F00u);
    EXPECT_EQ(tile_at(8).part_list, c.tilts && c.spot == 1 ? list_of(ids, 0x60402) : 0x80150F00u);
    if (!c.tilts) continue;
    // 80 a frame from 0 down to a quarter turn.
    int f = 0;
    while (ps1_r8(r + 9) == 1 && f < 40) {
      kit_object_frame();
      ++f;
    }
    // 1024 / 80 is 12.8, so the turn takes 13 steps. The last would reach 1040 and is held at the
    // quarter turn, 4096 - 1024 = 3072.
    EXPECT_EQ(f, 13);
    EXPECT_EQ(ps1_load<i16>(r + 0x58), 3072);
    EXPECT_EQ(ps1_r8(r + 9), 2);
  }
}

// ---- the block ----

TEST_F(GateProps, TheBlockCountsDownSolidThenBurstsInFourRaysAndSetsFlag60COnlyWhenMarked) {
  // The state bytes are set by hand to begin in the countdown. A count of 3 in byte 0x0D gives
  // three solid frames and the burst on the fourth. Byte 5 is the mark, and comparing the flag
  // with it covers both the set flag and the one that must stay clear.
  for (u8 marked : {1, 0}) {
    SCOPED_TRACE(int(marked));
    SetUp();
    const Ps1Address r = propE0(2, kBlockKind, 1000, -100, 1200);
    ps1_w8(r + 8, 1);
    ps1_w8(r + 9, 1);
    ps1_w8(r + 0x0D, 3);
    ps1_w8(r + 5, marked);
    kit_take_sounds();
    for (int f = 0; f < 3; ++f) {
      kit_stage_frame();
      EXPECT_EQ(effects_of("17/0"), 0u);
    }
    EXPECT_EQ(ps1_r8(r + 8), 1);
    kit_stage_frame();
    EXPECT_EQ(ps1_r8(r + 8), 2);
    EXPECT_EQ(Sce_flag_test(kFlagBlockBurst), marked);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{276}));
    std::multiset<std::string> bursts;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      // The slots lie in two banks of 32, 72 bytes each: slot 33 is entry 1 of the second bank.
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if (!(ps1_r8(e) & 1) || ps1_r8(e + 2) != 17) continue;
      const auto& s = ps1_rec<EffectSlot>(e);
      // Flag value 4 selects which of the slot's two positions to read. In the strings x and z are
      // relative to the block at (1000, 1200), while y stays absolute.
      const i16* p = (s.flags & 4) ? s.pos_b : s.pos_a;
      bursts.insert(std::to_string(ps1_r8(e + 0x0C)) + "@" + std::to_string(p[0] - 1000) + "," +
                    std::to_string(p[1]) + "," + std::to_string(p[2] - 1200));
    }
    // One line per ray, one ray for each pair of signs. x grows by 62 a burst, z only up to the
    // second: the third burst is at 186, 124. The number before the @ is the slot's byte 0x0C. A
    // multiset ignores slot order but still notices a burst made twice.
    const std::multiset<std::string> want = {
        "4@-62,-869,-62",  "5@-124,-869,-124", "6@-186,-869,-124", "6@-248,-869,-124",
        "6@62,-869,62",    "5@124,-869,124",   "4@186,-869,124",   "6@248,-869,124",
        "5@-62,-869,62",   "6@-124,-869,124",  "6@-186,-869,124",  "4@-248,-869,124",
        "6@62,-869,-62",   "4@124,-869,-124",  "5@186,-869,-124",  "4@248,-869,-124"};
    EXPECT_EQ(bursts, want);
  }
}

// ---- the stacked billboards ----

TEST_F(GateProps, StackedBillboardsTakeTheirKindRowsBytesAndTheirRoutinesSaveThePreviousPose) {
  // The row's 7 and 0x2D must turn up at +0x6E and +0x73, while the yaw stored before the init has
  // to survive it.
  params(kKindParamTable60, 0x34, 3, 7, 0x2D);
  object_model(0x60, 0x34);
  const Ps1Address r = object60(8, 0x34, 300, -1, 400);
  ps1_store<i16>(r + 0x56, 512);
  St0e_init_stacked_billboards(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r + 0x73), 0x2D);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 7);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 512);
  EXPECT_EQ(ps1_r32(r + 0xB4), 0x808080u);
  // The subtype routine runs after the previous pose is taken; the hit word
  // is cleared after it.
  kit_words(0x80110498 + 4 * 6, {kIdleRow});
  kit_words(0x80110498 + 4 * 3, {kIdleRow, kIdleRow});
  ps1_w32(r + 0xD4, 0x08000003u);
  // Both keep the position and the angles.
  put(r, 310, -1, 400);
  ps1_store<i16>(r + 0x56, 560);
  St0e_step_object_kind_save_prev_pos(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x2C), 310);
  EXPECT_EQ(ps1_load<i16>(r + 0x5E), 560);
  EXPECT_EQ(ps1_r32(r + 0xD4), 0u);
  // Fresh values, so that the second check can't pass on what the first routine saved.
  put(r, 320, -1, 400);
  ps1_store<i16>(r + 0x56, 600);
  St0e_step_object_save_prev_state(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x2C), 320);
  EXPECT_EQ(ps1_load<i16>(r + 0x5E), 600);
}

// ---- the hint lights ----

TEST_F(GateProps, AHintLightBlinksItsColourUntilItsFlagIsSetAndStaysLitWhileItHolds) {
  struct Case {
    u8 param;
    u32 flag, lit;
  };
  for (const Case& c : {Case{0, 0x605, 0x2C108010}, Case{1, 0x606, 0x2C108080}, Case{2, 0x604, 0x2C101080}}) {
    SCOPED_TRACE(int(c.param));
    SetUp();
    model_row(0xE0, kLightKind, 0, 0x801C6000);
    const Ps1Address r = propE0(3, kLightKind, 500, -1, 500);
    ps1_w8(r + 5, c.param);
    ps1_store<i16>(r + 0x2C, 0);
    kit_stage_frame();  // the init runs the first blink frame
    EXPECT_EQ(ps1_r16(r + 0x34), c.flag);
    EXPECT_EQ(ps1_load<i16>(r + 0x18), 512);  // one eighth scale
    std::vector<u32> colours = {ps1_r32(r + 0x40)};
    std::vector<int> changes;
    for (int f = 1; f <= 200; ++f) {
      kit_stage_frame();
      if (ps1_r32(r + 0x40) != colours.back()) {
        colours.push_back(ps1_r32(r + 0x40));
        changes.push_back(f);
      }
    }
    EXPECT_EQ(colours, (std::vector<u32>{c.lit, 0x2C808080, c.lit, 0x2C808080}));
    // Lit on frames 0 to 2, plain on 3 to 131, lit again on 132 to 134: a cycle of 132 frames, 3
    // of them lit. Within 200 frames the second blink shows, but not a third at 264.
    EXPECT_EQ(changes, (std::vector<int>{3, 132, 135}));
    func_8001DA8C(c.flag);
    // Longer than one cycle of 132, so a light that still blinked would turn plain and fail here.
    for (int f = 0; f < 200; ++f) {
      kit_stage_frame();
      ASSERT_EQ(ps1_r32(r + 0x40), c.lit) << f;
    }
    EXPECT_EQ(ps1_r8(r + 9), 1);
    Sce_flag_clear(c.flag);
    // The hold isn't latched: a single frame after the flag is cleared, the light is back in its
    // blinking state.
    kit_stage_frame();
    EXPECT_EQ(ps1_r8(r + 9), 0);
    EXPECT_EQ(ps1_r8(r + 0x0B), 0);
  }
}

// ---- the switches ----

class Switches : public GateProps {
 protected:
  // In each 0x400 block the mesh is at +0x80, the 16 quads of 12 bytes run from +0x100 to +0x1C0
  // and the 25 vertices of 8 bytes from +0x200 to +0x2C8. More than 21 quads would run into the
  // vertices.
  static constexpr Ps1Address kModels = 0x801C6100;  // three model sets, 0x400 apart
  static constexpr u32 kGateTile = 9;
  const std::vector<u32> kKeys = {0x71202, 0x70202};
  void SetUp() override {
    GateProps::SetUp();
    // The gate's tile under (-8448, 5376): cell (47, 74) of rectangle 0.
    rect(0, 47, 74, 1, 1, {{47, 74, kGateTile}});
    keys(kKeys);
    tile_at(kGateTile).part_list = 0x80150F00;
    // The open gate's key; after the inits each switch holds the list it names at +0x2C.
    ps1_w32(0x80110698, 0x70202);
    for (u8 s = 1; s <= 3; ++s) {
      const Ps1Address m = model(s);
      // The near mesh: section 0 with 16 quads and 25 vertices.
      const Ps1Address mesh = m + 0x80, quads = m + 0x100, verts = m + 0x200;
      ps1_w32(m + 112, mesh);
      ps1_rec<ModelSetSection>(mesh + 20) = {0, 16, 25, 0, 0, quads, 0, verts};
      // Subtype and index go into the words to keep the quads distinct. The first word's low byte
      // is u and the next one v: subtype 2's first quad is 0x22200200, so u is 0 and v is 2.
      for (u32 q = 0; q < 16; ++q) kit_words(quads + 12 * q, {0x11100100u * s + q, 0x33302200u + q, 0});
      for (u32 v = 0; v < 25; ++v) ps1_store<i16>(verts + 8 * v + 2, c_s16(-100 - static_cast<i32>(v)));
      model_row(0xE0, kSwitchKind, s, m);
    }
  }
  static Ps1Address model(u8 subtype) { return kModels + 0x400 * (subtype - 1u); }
  static Ps1Address quad(u8 subtype, u32 q) { return model(subtype) + 0x100 + 12 * q; }
  static i16 vertex(u8 subtype, u32 v) { return ps1_load<i16>(model(subtype) + 0x200 + 8 * v + 2); }
  static Ps1Address switch_at(u32 slot, u8 subtype) { return propE0(4 + slot, kSwitchKind, 600 + 300 * slot, -1, 900, subtype); }
};

TEST_F(Switches, EachHumsAndScrollsItsTextureUntilItsFlagThenAllThreeOpenTheGateTileAndAnyClearedClosesIt) {
  Ps1Address sw[3];
  for (u8 s = 1; s <= 3; ++s) sw[s - 1] = switch_at(s - 1, s);
  // Copied before the first frame, because the scroll rewrites the quads in the model itself.
  const u32 q0[3] = {ps1_r32(quad(1, 0)), ps1_r32(quad(2, 0)), ps1_r32(quad(3, 0))};
  kit_take_sounds();
  kit_stage_frame();  // the inits
  EXPECT_EQ(Sce_flag_test(0x62D), 1);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ps1_r8(sw[i] + 8), 1);
    EXPECT_EQ(ps1_r8(sw[i] + 0x0A), 16 * i);
    EXPECT_EQ(ps1_r32(sw[i] + 0x2C), list_of(kKeys, 0x70202));
  }
  kit_stage_frame();
  std::vector<i32> sounds = kit_take_sounds();
  std::sort(sounds.begin(), sounds.end());
  EXPECT_EQ(sounds, (std::vector<i32>{282, 283, 285}));
  // The hum repeats every 24 frames: heard on the first frame after the inits, silent for 23,
  // heard again on the 25th.
  for (int f = 0; f < 23; ++f) kit_stage_frame();
  EXPECT_TRUE(kit_take_sounds().empty());
  kit_stage_frame();
  EXPECT_EQ(kit_take_sounds().size(), 3u);
  // Subtype 1's u bytes moved by its offset (2 a frame from 0, 25 frames:
  // 50), its v bytes by 0; subtype 2's v bytes by -16.
  const u32 now1 = ps1_r32(quad(1, 0)), now2 = ps1_r32(quad(2, 0));
  EXPECT_EQ(now1 & 0xFF, ((q0[0] & 0xFF) + 50) & 0xFF);
  EXPECT_EQ((now1 >> 8) & 0xFF, (q0[0] >> 8) & 0xFF);
  // v starts at 2, and 2 - 16 wraps to 0xF2 within its byte, hence the masks.
  EXPECT_EQ((now2 >> 8) & 0xFF, ((q0[1] >> 8) - 16) & 0xFF);
  // Every vertex has its own rest height, -100 - v, so d is how far the waving surface has moved
  // it.
  for (u32 v = 0; v < 25; ++v) {
    const i32 d = vertex(1, v) - (-100 - static_cast<i32>(v));
    EXPECT_GE(d, -3);
    EXPECT_LE(d, 4);
  }
  EXPECT_EQ(ps1_r32(sw[0] + 0x40), 0x02808080u);

  // Made before the first flag is set, so that the tile's history begins with the planted list.
  KitScenePlay kit = play();
  kit.field("tile", [] { return tile_at(kGateTile).part_list; });
  func_8001DA8C(0x604);
  func_8001DA8C(0x605);
  kit.play(3);
  EXPECT_EQ(ps1_r32(sw[0] + 0x40), 0x02000000u);
  // Two flags out of three must not open the gate, although the first switch's colour word has
  // already changed.
  EXPECT_EQ(tile_at(kGateTile).part_list, 0x80150F00u);
  func_8001DA8C(0x606);
  kit.play(3);
  EXPECT_EQ(tile_at(kGateTile).part_list, list_of(kKeys, 0x70202));
  EXPECT_EQ(ps1_r32(sw[1] + 0x34), 1u);
  Sce_flag_clear(0x605);
  kit.play(2);
  // Closing puts in the list of key 0x71202; it doesn't bring back the address the tile began
  // with.
  EXPECT_EQ(tile_at(kGateTile).part_list, list_of(kKeys, 0x71202));
  EXPECT_EQ(ps1_r32(sw[1] + 0x34), 0u);
  func_8001DA8C(0x605);
  kit.play(2);
  // All three switches run each frame, yet the tile may change just once per transition; switches
  // that disagreed from frame to frame would show as extra entries.
  EXPECT_EQ(kit.history("tile"), (std::vector<i64>{0x80150F00, list_of(kKeys, 0x70202), list_of(kKeys, 0x71202),
                                                    list_of(kKeys, 0x70202)}));
}

TEST_F(Switches, TheirMatrixTurnsWithThePlayersSideAndALaterVisitRestoresTheSavedEntries) {
  const Ps1Address r = switch_at(0, 1);
  switch_at(2, 3);  // subtype 3 marks the save areas kept
  kit_stage_frame();
  EXPECT_EQ(Sce_flag_test(0x62D), 1);
  // Two neighbouring positions pin the border: at x -8479 the matrix entry is -4096, at -8480 it
  // is 4096, which is minus one and one in fixed point.
  for (i32 x : {-8479, -8480}) {
    player_at(x, -1, 900, 0);
    kit_stage_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x18), x >= -8479 ? -4096 : 4096) << x;
  }
  const u32 saved = ps1_r32(0x80110CF4 + 128 * 1);
  // Nine frames of scrolling move the quad away from its saved value; without that the restore
  // below would prove nothing.
  for (int f = 0; f < 9; ++f) kit_stage_frame();
  EXPECT_NE(ps1_r32(quad(1, 0)), saved);
  // Entering again with the save flag: the entries come back first.
  const Ps1Address again = switch_at(0, 1);
  kit_stage_frame();
  EXPECT_EQ(ps1_r8(again + 8), 1);
  EXPECT_EQ(ps1_r32(quad(1, 0)), saved);
  // The second init must not save again: the quads were scrolled by then, and saving them would
  // lose the original entries.
  EXPECT_EQ(ps1_r32(0x80110CF4 + 128 * 1), saved);
}

// ---- the pickup pieces ----

TEST_F(GateProps, PickupsDropToRestCountUpThroughTheirFlagsAndTheFourthShowsNoMessage) {
  KitScenePlay kit = play();
  Ps1Address p[4];
  for (u32 i = 0; i < 4; ++i) {
    p[i] = object60(6 + i, kPickupKind, 400 + 200 * static_cast<i32>(i), -300, 600, 1);
    // Gives 1, 2, 3 and then 1 again, so the fourth piece repeats the first one's flag.
    ps1_w8(p[i] + 0x0C, c_u8(1 + i % 3));
  }
  kit.play(40);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(ps1_r8(p[i] + 9), 1);
    EXPECT_EQ(ps1_load<i16>(p[i] + 0x16), -16);
    EXPECT_EQ(ps1_load<i16>(p[i] + 0x92), -16);
  }
  const u32 flags[3] = {0x52F, 0x52E, 0x530};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ps1_w32(p[i] + 0xD4, 0x4000000u);
    kit.play(4);
    EXPECT_EQ(Sce_flag_test(flags[i % 3]), 1);
    EXPECT_EQ(ps1_r8(p[i]) & 1, 0);  // released
  }
  // The first three pieces bring messages 11 to 13 and the count flags 0x609 to 0x60B. The fourth
  // finds the count full: it is released like the others but adds no message.
  EXPECT_EQ(kit.messages, (std::vector<i32>{11, 12, 13}));
  EXPECT_EQ(Sce_flag_test(0x609) + Sce_flag_test(0x60A) + Sce_flag_test(0x60B), 3);
}

}  // namespace
