// The air battle's short-lived effects: the joint flash's wait by joint and
// its white screen flash, the sphere burst's two sizes, the spark emitters'
// spreads, the rising puff, the interpolated lines, the keyed prop, and the
// full-screen flash, tint and darkening tile as the soft GPU draws them.
#include <algorithm>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/stages/st17/scenes.h"
#include "tests/game/stages/st17/air_battle_fixture.h"

namespace air_battle {
namespace {

using namespace st17;

// Steps the short-lived effects by hand and checks what each call leaves behind. A test fills an
// effect slot or object record, writes the step tables, data rows and scene bytes its routine
// reads, then calls the routine once per frame. Results are read from the record's own bytes, from
// the sprites and rectangles queued that frame, or from pixels drawn out of the display table.
// Tables must be in place before the first call, and tests that read queues start a fresh frame
// before each call, so that what they read belongs to that call alone.
class BurstTest : public AirBattleTest {
 protected:
  void SetUp() override {
    AirBattleTest::SetUp();
    kit_render_setup();
    new_frame();
  }
  // A fresh frame: sprite queue, primitive area and display table.
  static void fresh_frame() {
    new_frame();
    // Relinks the eight ordering table entries as an empty chain; without it the rectangles of
    // earlier frames would still be found and drawn.
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
  }
  // The full-screen rectangles queued this frame (GP0 words after the tag).
  static std::vector<std::vector<u32>> screen_rects() {
    std::vector<std::vector<u32>> out;
    for (const KitPrim& p : kit_display_prims())
      if (p.code() == 0x62) out.push_back(p.words);
    return out;
  }
  // The picture of this frame's display table over a screen of one colour;
  // the pixel at (160, 120) with its channels.
  static u16 drawn_over(u16 background) {
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = background;
    kit_draw_display();
    EXPECT_EQ(kit_pixel(0, 0), kit_pixel(319, 239)) << "the whole screen";
    // Bit 15 is the mask bit, not colour; dropping it lets the result compare directly with rgb().
    return kit_pixel(160, 120) & 0x7FFF;
  }
  // Effect slot i of the two banks, which lie one after the other.
  static Ps1Address effect_slot(u32 i) { return kEffectBank0.first + kEffectBank0.size * i; }
  // Five bits a channel with red lowest. Nothing is clamped, so an argument above 31 would spill
  // into the next channel.
  static constexpr u16 rgb(u32 r, u32 g, u32 b) { return static_cast<u16>(r | g << 5 | b << 10); }
  static Ps1Address effect(u8 kind) {
    const Ps1Address s = func_80031618();
    EXPECT_NE(s, 0u);
    // A non-zero byte 0 marks the slot as live; the tests' loops take its return to 0 as the
    // effect having freed itself.
    ps1_w8(s, 1);
    ps1_w8(s + 2, kind);
    return s;
  }
};

// ---- joint flashes ----

TEST_F(BurstTest, JointFlashWaitsByItsJointThenFlashesWhiteAndBurnsOut) {
  kit_words(0x8011C290, {game_fn_addr(St17_init_type_1A_screen_flash), game_fn_addr(St17_wait_for_screen_flash),
                         game_fn_addr(St17_step_screen_flash), game_fn_addr(St17_step_screen_flash_frames),
                         game_fn_addr(St17_screen_flash_countdown_free)});
  // Each row has its own value, so the cell halfword tells which row was used last: row 11 reads
  // 0x0B10.
  for (u32 i = 0; i < 16; ++i) ps1_w16(0x8011C270 + 2 * i, c_u16(0x0100 * i + 0x10));  // cell row i
  // Joints 1-3's offsets (the row of joint 0 is the mode table's last entry).
  for (u32 j = 1; j < 4; ++j) {
    ps1_store<i16>(0x8011C2A0 + 4 * j, c_s16(10 * j));
    ps1_store<i16>(0x8011C2A2 + 4 * j, c_s16(-20 * j));
  }
  for (const u32 joint : {1u, 2u, 3u}) {
    SCOPED_TRACE(joint);
    Pool_reset_actor_pools(1);
    const Ps1Address owner = Pool_take_class20_actor();
    // The joint at (100, -200, 300) in its joint record, its matrix a
    // quarter turn about y; the matrix's translation is no position.
    ps1_store<i16>(owner + 0x180 + 8 * joint, 100);
    ps1_store<i16>(owner + 0x182 + 8 * joint, -200);
    ps1_store<i16>(owner + 0x184 + 8 * joint, 300);
    auto& m = ps1_rec<GteMatrix>(owner + 0x1E8 + 32 * joint);
    m = GteMatrix{};
    // 4096 is 1.0 in the GTE's fixed point. With these three entries x' = z, y' = y and z' = -x.
    // The 7000s below would show up in the placed point if the translation were added.
    m.m[0][2] = 4096;
    m.m[1][1] = 4096;
    m.m[2][0] = -4096;
    m.t[0] = 7000;
    m.t[1] = 7000;
    m.t[2] = 7000;
    const Ps1Address s = effect(26);
    // The slot names its owner by the owner's byte 1 and the joint by number; both must be set
    // before the first dispatch, which places the flash.
    ps1_w8(s + 0x0C, ps1_r8(owner + 1));
    ps1_w8(s + 0x0D, c_u8(joint));
    std::vector<u32> flash_frames, greys;
    u32 freed_at = 0;
    // The limit ends the loop if the slot is never freed; freed_at then stays 0 and the last check
    // fails. The longest wait, joint 3's, puts the first flash on frame 192.
    for (u32 f = 1; f <= 260 && freed_at == 0; ++f) {
      fresh_frame();
      St17_dispatch_screen_flash(s);
      for (const auto& w : screen_rects()) {
        flash_frames.push_back(f);
        greys.push_back(w[0] & 0xFF);
      }
      if (f == 1) {
        // The offset (10 j, 0, -20 j) turned: (-20 j, 0, -10 j).
        EXPECT_EQ(ps1_load<i16>(s + 0x1C), 100 - 20 * static_cast<i32>(joint));
        EXPECT_EQ(ps1_load<i16>(s + 0x1E), -200);
        EXPECT_EQ(ps1_load<i16>(s + 0x20), 300 - 10 * static_cast<i32>(joint));
        EXPECT_NE(ps1_r8(s + 6) & 0x20, 0) << "kept across areas";
      }
      if (ps1_r8(s) == 0) freed_at = f;
    }
    // Joints 1, 2 and 3 wait 170, 180 and 190 frames, so their first flashes fall on frames 172,
    // 182 and 192.
    const u32 wait = 160 + 10 * joint;
    ASSERT_EQ(flash_frames.size(), 4u);
    EXPECT_EQ(flash_frames.front(), 2 + wait) << "the first frame places it, then it waits";
    EXPECT_EQ(greys, (std::vector<u32>{128, 96, 64, 32}));
    EXPECT_EQ(ps1_r32(s + 0x18), 0x2E808080u) << "brightened at its second cell step";
    EXPECT_EQ(ps1_r32(s + 0x14), 0x3D480009u);
    EXPECT_EQ(ps1_r16(s + 0x22), 0x0B10) << "the last cell row";
    EXPECT_EQ(freed_at, flash_frames.back() + 22 + 2) << "eleven steps, two frames each, then its counter";
  }
}

TEST_F(BurstTest, ScreenFlashAddsItsGreyToThePicture) {
  for (const i32 level : {4, 1}) {
    fresh_frame();
    St17_draw_screen_flash(level);
    // The tile's 8-bit grey loses three bits on the 15-bit screen: level 4 is 128, which adds 16,
    // and level 1 is 32, which adds 4. The background is dark enough that no channel saturates.
    const u32 g = static_cast<u32>(32 * level) >> 3;
    EXPECT_EQ(drawn_over(rgb(2, 3, 4)), rgb(2 + g, 3 + g, 4 + g)) << level;
  }
}

TEST_F(BurstTest, FlashGroupPlacesTwoFlashesOnEachOfThreeJointsAndStartsAtFrame15) {
  const Ps1Address r = Pool_take_class20_actor();
  ps1_w8(r, 1);
  ps1_w8(r + 2, kFlyerKind);  // a kind with a model in the stage's table
  std::vector<u8> joints;
  // Running on past frame 15 also shows that the group is placed once: more calls must not add to
  // the six flashes counted below.
  for (u32 f = 0; f < 20; ++f) {
    ps1_w32(kSceneWorkAddr + 0x10, f);
    St17_step_type_1A_effect_group_setup(r);
    EXPECT_EQ(ps1_r8(r + 0x0C), f >= 15 ? 1 : 0) << f;
  }
  for (u32 i = 0; i < 64; ++i) {
    const Ps1Address s = effect_slot(i);
    if (ps1_r8(s) != 0 && ps1_r8(s + 2) == 26) {
      EXPECT_EQ(ps1_r8(s + 0x0C), ps1_r8(r + 1));
      joints.push_back(ps1_r8(s + 0x0D));
    }
  }
  EXPECT_EQ(joints, (std::vector<u8>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
  EXPECT_NE(ps1_r8(r) & 2, 0);
}

// ---- sphere bursts ----

TEST_F(BurstTest, SphereBurstInCue7IsLarger) {
  kit_words(0x8011C2B0, {game_fn_addr(St17_init_timed_sphere_effect), game_fn_addr(St17_activate_delayed_random_effect),
                         game_fn_addr(St17_step_sphere_effect_expansion), game_fn_addr(St17_step_sphere_effect_release)});
  struct Case {
    u8 cue;
    u8 size;
    u32 sprite_size;  // after the first expansion: radius 1
  };
  // The first expansion adds 31 to either size: 100 gives 131 and 50 gives 81.
  for (const Case& c : {Case{7, 100, 131}, Case{3, 50, 81}}) {
    SCOPED_TRACE(c.cue);
    Pool_reset_actor_pools(1);
    const Ps1Address owner = Pool_take_class20_actor();
    put(owner, 1000, -500, 2000);
    // The cue has to be in the scene work before the dispatches, since the slot's size byte
    // depends on it.
    ps1_w8(kSceneWorkAddr + 8, c.cue);
    const Ps1Address s = effect(30);
    ps1_w8(s + 0x0C, ps1_r8(owner + 1));
    ps1_w8(s + 0x0D, 1);  // variant 1: a crackle every time, delay 14
    u32 frames = 0;
    // Byte 8 is the slot's step. One frame sets the burst up and 14 wait, so step 2 is reached
    // after 15 calls; the limit of 40 stops a burst that never gets there.
    while (ps1_r8(s + 8) < 2 && frames < 40) {
      fresh_frame();
      St17_dispatch_timed_sphere_effect(s);
      ++frames;
    }
    EXPECT_EQ(frames, 1u + 14u);
    EXPECT_EQ(ps1_r8(s + 0x24), c.size);
    const auto sounds = kit_take_sounds();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds.back() == 164 || sounds.back() == 165);
    // The burst's place is random, so the test bounds its distance in the x-z plane, comparing
    // squares to avoid a root.
    const i32 dx = ps1_load<i16>(s + 0x1C) - 1000, dz = ps1_load<i16>(s + 0x20) - 2000;
    EXPECT_LE(dx * dx + dz * dz, 1700 * 1700) << "within its reach of the owner";
    fresh_frame();
    St17_dispatch_timed_sphere_effect(s);
    const auto sprites = kit_queued_sprites();
    ASSERT_EQ(sprites.size(), 12u);
    for (const KitSprite& k : sprites) EXPECT_EQ(k.half_size, c.sprite_size);
    u32 more = 0;
    while (ps1_r8(s) != 0 && more < 60) {
      fresh_frame();
      St17_dispatch_timed_sphere_effect(s);
      ++more;
    }
    EXPECT_EQ(more, 15u + 16u) << "its counter's 15 more frames, then the fade down from 16";
  }
}

// ---- spark emitters ----

TEST_F(BurstTest, SparkEmittersScatterExplosionsEveryFifthFrameUntilTheyEnd) {
  struct Case {
    i32 (*routine)(Ps1Address);
    u32 frames;
    i32 lo[3], hi[3];  // offsets from the point
  };
  // Each row gives the frames an emitter lives and its inclusive bounds on x, y and z. Larger y is
  // lower, so the first emitter's sparks land 769 to 1024 below the point while x and z spread to
  // either side.
  const Case cases[] = {
      {St17_emit_sparks_below, 40, {-511, 1024 - 255, -511}, {511, 1024, 511}},
      {St17_emit_sparks_negative_x, 40, {-1279, -384, -256}, {-513, 384, 256}},
      {St17_emit_sparks_positive_x, 40, {513, -384, -256}, {1279, 384, 256}},
      {St17_emit_sparks_negative_z, 50, {-511, -511, -640}, {511, 511, -385}},
  };
  const Ps1Address point = 0x801D5000;
  // Three halfwords packed into two little-endian words: x in the low half of the first, y in its
  // high half, z in the second.
  kit_words(point, {static_cast<u32>(1000 & 0xFFFF) | static_cast<u32>(2000) << 16, 3000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Pool_reset_actor_pools(1);
    const Ps1Address s = effect(40);
    ps1_w32(s + 0x44, point);
    u32 f = 0;
    while (ps1_r8(s) != 0 && f < 100) {
      c.routine(s);
      ++f;
    }
    EXPECT_EQ(f, c.frames);
    u32 n = 0;
    for (u32 i = 0; i < 64; ++i) {
      const Ps1Address e = effect_slot(i);
      // Read as one halfword, bytes 2 and 3 are 0x80 and 0x41; together with state 5 they pick out
      // the explosions from other slots.
      if (ps1_r8(e) != 5 || ps1_r16(e + 2) != 0x4180) continue;
      ++n;
      EXPECT_EQ(ps1_r8(e + 0x0D), 2);
      const i32 at[3] = {1000, 2000, 3000};
      for (u32 a = 0; a < 3; ++a) {
        const i32 d = ps1_load<i16>(e + 0x38 + 2 * a) - at[a];
        EXPECT_GE(d, c.lo[a]) << a;
        EXPECT_LE(d, c.hi[a]) << a;
      }
    }
    // Nothing here steps the explosions, so all of them are still in their slots at the end: 40
    // frames leave 8 and 50 leave 10. The pool reset keeps one case's explosions out of the next
    // count.
    EXPECT_EQ(n, c.frames / 5);
  }
}

// ---- the rising puff, the lines, the keyed prop ----

TEST_F(BurstTest, RisingPuffClimbsAndFadesForTwelveFrames) {
  for (u32 i = 0; i < 6; ++i) ps1_w16(0x8011C264 + 2 * i, c_u16(0x2000 + i));
  const Ps1Address s = effect(41);
  ps1_store<i16>(s + 0x1E, 500);
  std::vector<u16> cells;
  i32 y = 500;
  u32 f = 0;
  while (ps1_r8(s) != 0 && f < 20) {
    St17_step_twelve_frame_fade(s);
    ++f;
    // Up is negative y, so the old y less the new one is the climb. It varies from frame to frame,
    // hence a range; y is then moved on so that each frame is measured alone.
    const i32 rise = y - ps1_load<i16>(s + 0x1E);
    EXPECT_GE(rise, 6);
    EXPECT_LE(rise, 13);
    y = ps1_load<i16>(s + 0x1E);
    cells.push_back(ps1_r16(s + 0x22));
  }
  EXPECT_EQ(f, 12u);
  EXPECT_EQ(ps1_r8(s + 0x24), 96 + 2 * 12);
  // Each channel loses 8 a frame: 0x80 less 12 times 8 is 0x20, leaving 0x2E202020. No channel
  // borrows, so the top byte is unchanged.
  EXPECT_EQ(ps1_r32(s + 0x18), 0x2E808080u - 12 * 0x80808u);
  EXPECT_EQ(cells, (std::vector<u16>{0x2000, 0x2000, 0x2001, 0x2001, 0x2002, 0x2002, 0x2003, 0x2003, 0x2004, 0x2004,
                                     0x2005, 0x2005}));
}

TEST_F(BurstTest, InterpolatedLineRowShowsUntilItsTimerReaches2048) {
  // The table has 32 rows of 24 bytes. The single sprite expected below depends on the other 31
  // drawing nothing.
  for (Ps1Address r = 0x8011B0B8; r < 0x8011B3B8; r += 24) ps1_w16(r + 16, 0xFFFF);  // every row spent
  const Ps1Address row = 0x8011B0B8 + 24 * 3;
  // Start values of x, y, z and size in sixteenths, then what each gains per frame. After one
  // frame x is 176 / 16 = 11, z is 368 / 16 = 23 and the size is 80 / 16 = 5.
  const i16 v[8] = {160, 16 * 100, 320, 64, 16, -32, 48, 16};
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(row + 2 * i, v[i]);
  // The timer reads 1500, 2000 and 2500 on the three frames, so the third is past 2048 and queues
  // nothing.
  ps1_w16(row + 16, 1000);  // timer start
  ps1_w16(row + 18, 500);   // and step
  ps1_w8(row + 20, 2);
  const Ps1Address s = effect(42);
  for (u32 t = 1; t <= 3; ++t) {
    fresh_frame();
    St17_draw_interpolated_sparks(s);
    const auto sprites = kit_queued_sprites();
    if (t == 3) {
      EXPECT_TRUE(sprites.empty()) << "timer 2500";
      continue;
    }
    ASSERT_EQ(sprites.size(), 1u) << t;
    const i32 n = static_cast<i32>(t);
    EXPECT_EQ(sprites[0].x, (160 + 16 * n) / 16);
    EXPECT_EQ(sprites[0].y, (16 * 100 - 32 * n) / 16 - 6940);
    EXPECT_EQ(sprites[0].z, (320 + 48 * n) / 16);
    EXPECT_EQ(sprites[0].half_size, static_cast<u32>((64 + 16 * n) / 16));
    // The grey falls by a sixteenth of the timer: 1500 / 16 = 93 leaves 0x23 and 2000 / 16 = 125
    // leaves 3. At 2048 the loss would be 128, the whole of 0x80.
    EXPECT_EQ(sprites[0].colour, 0x2E808080u - static_cast<u32>((1000 + 500 * n) / 16) * 0x10101u);
    EXPECT_EQ(sprites[0].uv[0] & 0xFF, 32u * 2 + 32);
  }
}

TEST_F(BurstTest, KeyedPropFollowsItsRowFrameByFrame) {
  const Ps1Address row = 0x8011B3B8 + 36 * 2;
  // Laid out like the line rows, in sixteenths, but with the scale in fourth place: 512 at the
  // start, losing 256 a frame.
  const i16 v[8] = {1600, 16 * 100, -800, 512 * 16, 32, -16, 64, -256 * 16};
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(row + 2 * i, v[i]);
  // Zero angles and zero turn steps keep the rotation at identity, so the matrix diagonal holds
  // the plain scale.
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(row + 16 + 2 * i, 0), ps1_store<i16>(row + 24 + 2 * i, 0);
  ps1_w8(row + 32, 5);
  // The prop's model: kind 9, variant 5 of the stage's model table.
  const u32 n = ps1_r32(kStageModelEntryTableAddr);
  // The table starts with its row count and the 16-byte rows follow, so the old count is the index
  // of the new row.
  ps1_w32(kStageModelEntryTableAddr, n + 1);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = {0xE0, 9, 5, 0, 0x801C0800, 0, 0};
  const Ps1Address r = Pool_take_classE0_object();
  ps1_w8(r, 1);
  ps1_w8(r + 2, 9);
  // Byte 0x0C picks the keyed row, here the row 2 filled above.
  ps1_w8(r + 0x0C, 2);
  for (i32 t = 1; t <= 3; ++t) {
    St17_step_keyed_transform(r);
    SCOPED_TRACE(t);
    EXPECT_EQ(ps1_r16(r + 0x0E), t);
    EXPECT_EQ(ps1_load<i16>(r + 0x38), (1600 + 32 * t) / 16);
    EXPECT_EQ(ps1_load<i16>(r + 0x3A), (16 * 100 - 16 * t) / 16 - 6940);
    EXPECT_EQ(ps1_load<i16>(r + 0x3C), (-800 + 64 * t) / 16);
    // Scale 512 less a frame's 256, never below 0; no turn.
    const i32 scale = std::max(0, 512 - 256 * t);
    EXPECT_EQ(ps1_load<i16>(r + 0x18), scale);
    EXPECT_EQ(ps1_load<i16>(r + 0x20), scale);
    EXPECT_EQ(ps1_load<i16>(r + 0x28), scale);
  }
  EXPECT_EQ(ps1_r8(r + 3), 5);
  EXPECT_EQ(ps1_r32(r + 0x14), 0x801C0800u) << "the model of its row's subtype";
  EXPECT_EQ(ps1_r8(r) & 6, 6);
  EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
}

// ---- the tint and the darkening tile ----

TEST_F(BurstTest, TintFlickersRedOnTheFrameCountersBeat) {
  for (u32 f = 0; f < 64; ++f) {
    scratch<u16>(kScratchFrameCounter) = c_u16(f);
    fresh_frame();
    St17_draw_screen_tint();
    const auto rects = screen_rects();
    ASSERT_EQ(rects.size(), 1u);
    // Says whether the tile itself carries red. In each 32 frames it does on 0, 4, 8 and 12, then
    // on 16 and 24.
    const bool red = (f & 0x10) != 0 ? (f & 7) == 0 : (f & 3) == 0;
    EXPECT_EQ(rects[0][0], 0x62000000u | 100u << 16 | 100u << 8 | (red ? 100u : 0u)) << f;
  }
  for (const u32 f : {0u, 1u}) {
    scratch<u16>(kScratchFrameCounter) = c_u16(f);
    fresh_frame();
    St17_draw_screen_tint();
    // The tile is subtracted, and 100 >> 3 is 12. Frame 0 darkens white evenly to (19, 19, 19);
    // frame 1 has no red in the tile, so red stays at 31 and the picture turns red.
    EXPECT_EQ(drawn_over(rgb(31, 31, 31)), rgb(f == 0 ? 31 - 12 : 31, 31 - 12, 31 - 12)) << f;
  }
}

TEST_F(BurstTest, DarkeningTileDeepensTo30AndStays) {
  const Ps1Address w = kSceneWorkAddr;
  ps1_w8(w + kSceneTileLevel, 0);
  std::vector<u32> levels;
  for (u32 f = 0; f < 40; ++f) {
    fresh_frame();
    St17_draw_subtractive_fade_tile(w);
    const auto rects = screen_rects();
    ASSERT_EQ(rects.size(), 1u);
    levels.push_back(rects[0][0] & 0xFF);
  }
  // The first frame draws level 0, so the level is raised after it is drawn: frame 30 is the first
  // at 30, and the last nine hold it.
  for (u32 f = 0; f < 40; ++f) EXPECT_EQ(levels[f], std::min(f, 30u)) << f;
  // The display table still holds the loop's last frame, at level 30. 30 >> 3 is 3, so (20, 10, 5)
  // darkens to (17, 7, 2).
  EXPECT_EQ(drawn_over(rgb(20, 10, 5)), rgb(20 - 3, 10 - 3, 5 - 3));
}

}  // namespace
}  // namespace air_battle
