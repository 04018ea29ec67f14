// The main gate's thrown objects over the object kit's stage: the carried
// shot at its carrier's joint and its release toward the aim point, the
// tints, trail and burst of kind 0x33, the falling objects of kind 0x32
// (the snap to the player while they grow in, the landing, the spinning
// end), the scaled fade effect, the spinning screen sprite, the following
// prop, the screen flash (whose random index 7 reads the next mode's
// row), the row of panel sprites against a full sprite queue and the gate
// tile pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"
#include "tests/game/stages/st1a/screen_chain.h"

namespace {

using namespace st1a;

constexpr u8 kShotKind = 0x33, kFallKind = 0x32;

// Tests that loop over cases call SetUp() again inside the loop, so each case starts from a
// freshly built stage. Anything a case needs beyond the base set-up, such as another game mode or
// table rows, has to be written after that call.
class GateObjects : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    model_row(kShotKind, 0, 0x60);
    model_row(0x30, 0, 0x60);
    ps1_w8(0x80133108, 0);  // kind 0x32's model row: variant 0 of kind 0x30
    game_block().mode = 1;
  }
  // Takes a record from the pool and gives it the same place twice, in whole units and in 16.16 (y
  // -900 becomes -900 * 65536). Code that moves the fixed-point copy thus starts where the whole
  // units say. The mode is left as the pool hands it out; the tests run the set-up routine next,
  // or step the record directly.
  static Ps1Address record60(u8 kind, u8 subtype, i16 x, i16 y, i16 z) {
    const Ps1Address r = func_80031518();
    EXPECT_NE(r, 0u);
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.kind = kind;
    o.subtype = subtype;
    o.pos[0] = x, o.pos[1] = y, o.pos[2] = z;
    for (u32 a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(o.pos[a], 16);
    return r;
  }
  // The read is signed, so that speeds and heights above the ground compare as negative numbers.
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  // Collects records in slot order, taking bit 0 of the first byte as live and byte 2 as the kind.
  // The burst test pairs result i with heading offset i, so it relies on this order matching the
  // order in which the shots were taken.
  static std::vector<Ps1Address> live60(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool60.slots; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
};

TEST_F(GateObjects, TheCarriedShotRidesItsCarriersJointUntilReleasedTowardTheAimPoint) {
  const Ps1Address boss = 0x801C4000;  // the carrier's joint 15 at +0x1F8
  for (u32 i = 0; i < 3; ++i) ps1_store<i16>(boss + 0x1F8 + 2 * i, std::vector<i16>{400, -900, 1200}[i]);
  const Ps1Address s = record60(kShotKind, 0, 0, 0, 0);
  ps1_w32(s + 0xD4, boss);
  ps1_store<i16>(s + 0x44, 0);
  ps1_store<i16>(s + 0x48, 100);
  // A marker: the zero expected here after the set-up then proves that the set-up cleared the
  // word.
  ps1_w32(s + 0xC0, 0xDEADBEEF);
  St1a_init_carrier_attachment(s);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{500});
  const auto& o = ps1_rec<ObjectRecord>(s);
  EXPECT_EQ(o.mode, 1);
  EXPECT_EQ(o.sub_step, 1);
  EXPECT_EQ(o.pos[0], 400);
  EXPECT_EQ(o.pos_fx[1], -900 * 65536);
  EXPECT_EQ(o.prev_pos[2], 1200);
  EXPECT_EQ(h(s + 0xAC), 400);
  EXPECT_EQ(ps1_r32(s + 0xC0), 0u);
  EXPECT_EQ(h(s + 0xD0), 100) << "the velocity kept at +0xCC";
  EXPECT_EQ(ps1_r32(s + 0x78), 0x8013311Cu);
  EXPECT_EQ(ps1_r32(s + 0xB4), 0x02808080u);
  // The carrier moves; the glow grows 16 a frame over the first 30 frames.
  for (int f = 0; f < 40; ++f) {
    // The joint moves one unit before each step, so the last of the 40 steps reads x 400 + 39 =
    // 439 and prev_pos keeps the 438 of the step before.
    ps1_store<i16>(boss + 0x1F8, c_s16(400 + f));
    St1a_step_carried_shot(s);
  }
  EXPECT_EQ(o.pos[0], 439);
  EXPECT_EQ(o.prev_pos[0], 438);
  // Forty steps were run but growth stops with the step count at 30, so the glow stays at 480 for
  // the last ten.
  EXPECT_EQ(h(s + 0xB2), 30 * 16);
  EXPECT_EQ(o.step, 30);
  // Released: toward the aim point 3,000 units straight below the shot.
  const Ps1Address aim = 0x801C4400;
  // The aim shares the shot's final x 439 and z 1200 and lies at y 2100, which is 3000 from -900.
  // The direction therefore has a y part alone, and another x here would break the zero checks
  // below.
  ps1_store<i16>(aim, 439);
  ps1_store<i16>(aim + 2, 2100);
  ps1_store<i16>(aim + 4, 1200);
  ps1_w32(s + 0xB8, aim);
  // The release takes its speed 16 and acceleration 32 from these two halfwords.
  ps1_store<i16>(0x80133128, 16);
  ps1_store<i16>(0x8013312C, 32);
  // This byte asks for the release; the step that acts on it sets it back to 0.
  ps1_w8(s + 0x0C, 1);
  St1a_step_carried_shot(s);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{501});
  EXPECT_EQ(o.mode, 5);
  EXPECT_EQ(o.step, 0);
  EXPECT_EQ(ps1_r8(s + 0x0C), 0);
  const i16 dir = h(s + 0xCE);  // the coprocessor's unit length, within a few of 4096
  EXPECT_NEAR(dir, 4096, 8);
  EXPECT_EQ(h(s + 0xCC), 0);
  EXPECT_EQ(h(s + 0x6E), 16);
  // The expectation is built from the direction actually read, so the coprocessor's rounding does
  // not matter. With 4096 the speed is 4096 * 16 >> 4 = 4096 and the acceleration twice that,
  // 8192.
  EXPECT_EQ(o.vel[1], dir * 16 >> 4);
  EXPECT_EQ(o.vel[0], 0);
  EXPECT_EQ(o.accel[1], dir * 32 >> 4);
}

TEST_F(GateObjects, Kind33SetUpGivesTheTintsTrailAndCountUpTheirModes) {
  struct Case {
    u8 subtype, mode, step, sub_step;
  };
  // Subtypes 0xFF down to 0xFC go to modes 7 to 10. The last column is the starting value of the
  // counter at +0x0B: the trail fades down from 128 and the count-up climbs from 16.
  for (const Case& c : {Case{0xFF, 7, 0, 128}, Case{0xFE, 8, 0, 16}, Case{0xFD, 9, 0, 0}, Case{0xFC, 10, 0, 0}}) {
    const Ps1Address r = record60(kShotKind, c.subtype, 0, 0, 0);
    St1a_init_carrier_attachment(r);
    EXPECT_EQ(ps1_r8(r + 8), c.mode) << int(c.subtype);
    EXPECT_EQ(ps1_r8(r + 0x0A), c.step);
    EXPECT_EQ(ps1_r8(r + 0x0B), c.sub_step);
  }
  EXPECT_TRUE(kit_take_sounds().empty());
  // The trail shows three fading frames; the count-up ends past 239.
  const Ps1Address trail = record60(kShotKind, 0xFF, 0, 0, 0);
  St1a_init_carrier_attachment(trail);
  EXPECT_EQ(ps1_r8(trail) & 0x26, 0x26);
  std::vector<u32> colours;
  for (int f = 0; f < 4; ++f) {
    St1a_step_flash_fade_out(trail);
    colours.push_back(ps1_r32(trail + 0xB4));
  }
  // The counter drops 32 a frame from 128, giving 0x60, 0x40 and 0x20. The fourth step reaches
  // zero and ends the record without writing a colour, so 0x20 is read twice.
  EXPECT_EQ(colours, (std::vector<u32>{0x02606060, 0x02404040, 0x02202020, 0x02202020}));
  EXPECT_EQ(ps1_r8(trail) & 1, 0);
  const Ps1Address up = record60(kShotKind, 0xFE, 0, 0, 0);
  St1a_init_carrier_attachment(up);
  int frames = 0;
  // The loop ends when the step clears the live bit. After 27 steps the count is 232, still within
  // 239, and the 28th takes it past.
  while (ps1_r8(up) & 1) {
    St1a_step_kind_FE_count_up(up);
    ++frames;
  }
  EXPECT_EQ(frames, 28) << "16 + 8 x 28 = 240";
}

TEST_F(GateObjects, ABurstOnTheGroundFiresItsSpreadAtThePlayerAndFades) {
  struct Case {
    i16 y;
    u8 mode;
    u32 shots;
  };
  // Height is negative upwards, so -31 is one unit too high to fire and -30 is the first height
  // that does. Game mode 1 uses the first three heading offsets and mode 2 all five.
  for (const Case& c : {Case{-31, 1, 0}, Case{-30, 1, 3}, Case{0, 2, 5}}) {
    SCOPED_TRACE(c.y);
    // A fresh stage for each case keeps live60() from counting the shots of the case before.
    SetUp();
    // Each word holds two signed halfwords, low half first: 0x0100FF00 is -256 and then 256.
    kit_words(0x80133160, {0x0100FF00, 0x02000000, 0xFE00});  // -256, 256, 0, 512, -512
    game_block().mode = c.mode;
    // The player stands straight along +x from the burst, a heading of 1024 out of 4096 to the
    // turn. Each shot's x and z parts are the sine and cosine of 1024 plus its offset, so offset
    // 256 turns it by 22.5 degrees.
    player_at(1000, -1, 0);
    const Ps1Address b = record60(kShotKind, 0, 0, c.y, 0);
    St1a_spawn_heading_effects_and_fade(b);
    const std::vector<Ps1Address> shots = live60(kFallKind);
    ASSERT_EQ(shots.size(), c.shots);
    EXPECT_EQ(kit_take_sounds(), c.shots ? std::vector<i32>{502} : std::vector<i32>{});
    const i32 offsets[5] = {-256, 256, 0, 512, -512};
    for (u32 i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(ps1_r8(shots[i] + 3), 3);
      EXPECT_EQ(h(shots[i] + 0x16), c.y);
      EXPECT_EQ(h(shots[i] + 0x44), rsin(1024 + offsets[i]));
      EXPECT_EQ(h(shots[i] + 0x48), rcos(1024 + offsets[i]));
    }
    EXPECT_EQ(ps1_r32(b + 0xB4), 0x02808080u);
    int frames = 0;
    while (ps1_r8(b) & 1) {
      St1a_spawn_heading_effects_and_fade(b);
      ++frames;
    }
    EXPECT_EQ(frames, 16);
    // The shots themselves are not stepped here, so they all stay live and a second volley would
    // raise the count.
    EXPECT_EQ(live60(kFallKind).size(), c.shots) << "no second volley";
  }
}

TEST_F(GateObjects, AFallingObjectFollowsThePlayerOnlyWhileItGrowsIn) {
  // Subtype 1: speed 8, acceleration 4, limit 64.
  kit_words(0x801330F0, {0x00080000, 0});
  // The speed, acceleration and limit tables each hold one halfword per subtype. Subtype 1 is the
  // high half of the first word, so 0x00040000 gives it 4 and leaves subtype 0 with 0.
  kit_words(0x801330F8, {0x00040000, 0});
  kit_words(0x80133100, {0x00400000, 0});
  struct Case {
    u8 mode;
    u32 snapped_frames;
  };
  for (const Case& c : {Case{1, 8}, Case{2, 9}}) {
    SCOPED_TRACE(int(c.mode));
    SetUp();
    // Written again after SetUp(), so the rows hold whatever the reset leaves in that memory.
    kit_words(0x801330F0, {0x00080000, 0});
    kit_words(0x801330F8, {0x00040000, 0});
    kit_words(0x80133100, {0x00400000, 0});
    game_block().mode = c.mode;
    const Ps1Address r = record60(kFallKind, 1, 0, -3000, 0);
    Stg_init_scaled_motion(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(h(r + 0x46), 8);
    u32 snapped = 0;
    for (int f = 0; f < 12; ++f) {
      // The player moves every frame, so a matching x and z can only come from a snap in that same
      // frame and not from an earlier one.
      player_at(c_s16(100 + f), -1, c_s16(-50 - f));
      Stg_step_scaled_motion(r);
      if (h(r + 0x14) == 100 + f && h(r + 0x18) == -50 - f) ++snapped;
    }
    EXPECT_EQ(snapped, c.snapped_frames);
    // The scale is still short of the 4096 the landing test writes for a grown object, although
    // the snapping has already stopped after 8 or 9 frames.
    EXPECT_EQ(h(r + 0x6E), 3072);
    // Twelve accelerations give 8 + 48 = 56, just under the limit of 64, so the limit plays no
    // part here.
    EXPECT_EQ(h(r + 0x46), 8 + 12 * 4);
  }
}

TEST_F(GateObjects, AFallingObjectLandsWithItsSoundAndDustAndSpinsAway) {
  kit_words(0x801330F0, {0x00400000, 0});  // subtype 1 falls at 64
  kit_words(0x80133100, {0x00400000, 0});
  const Ps1Address r = record60(kFallKind, 1, 500, -2, 500);
  Stg_init_scaled_motion(r);
  // Writing the full scale skips the growing in, during which the object would be moved to the
  // player.
  ps1_store<i16>(r + 0x6E, 4096);
  Stg_step_scaled_motion(r);
  EXPECT_TRUE(kit_take_sounds().empty());
  EXPECT_EQ(h(r + 0x16), -1) << "64 x 1024 in 16.16 is one unit";
  // The object is put on the ground by hand and the next step lands it. The landing stores 8 at
  // +0x0A, the number of frames the spinning end then runs.
  ps1_store<i16>(r + 0x16, 0);
  Stg_step_scaled_motion(r);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{505});
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(ps1_r8(r + 0x0A), 8);
  u32 dust = 0;
  // Looks through the effect bank for live records of kind 0x1D; the landing must leave exactly
  // one.
  for (u32 i = 0; i < 32; ++i) {
    const Ps1Address s = kEffectBank0.first + kEffectBank0.size * i;
    if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == 0x1D) {
      ++dust;
      EXPECT_EQ(ps1_r8(s + 3), 2);
      EXPECT_EQ(ps1_r8(s + 0x0D), 1);
      EXPECT_EQ(ps1_r8(s + 0x0E), 1);
    }
  }
  EXPECT_EQ(dust, 1u);
  // The end: eight frames, the scale falling by 512 a frame into the colour.
  std::vector<u32> colours;
  while (ps1_r8(r) & 1) {
    St1a_step_spinning_fade(r);
    colours.push_back(ps1_r32(r + 0xB4));
  }
  ASSERT_EQ(colours.size(), 8u);
  // After one frame the scale is 4096 - 512 = 3584, and a 32nd of it is 112, or 0x70. The eighth
  // frame brings both scale and colour to 0.
  EXPECT_EQ(colours[0], 0x02707070u);
  EXPECT_EQ(colours[7], 0x02000000u);
}

TEST_F(GateObjects, TheRisingSparkEndsAboveItsCeilingAndRisesAsItFades) {
  // Subtype 0 reads the low halfword of each table, so 0xFFC0 is a signed -64; negative speeds
  // rise.
  kit_words(0x801330F0, {0xFFC0});         // subtype 0: -64
  kit_words(0x801330F8, {0xFFF0});         // -16
  kit_words(0x80133100, {0xFF80});         // limit -128
  const Ps1Address r = record60(kFallKind, 0, 0, -1990, 0);
  Stg_init_scaled_motion(r);
  // Up v / 64 a frame: y -1992, -1993, -1995, -1997, -1999, -2001, -2003; the
  // frame after y passes -2001 ends the flight.
  std::vector<i16> speeds, ys;
  while (ps1_r8(r + 8) == 1 && speeds.size() < 20) {
    Stg_step_scaled_motion(r);
    speeds.push_back(h(r + 0x46));
    ys.push_back(h(r + 0x16));
  }
  // The acceleration is added before the move, so the first speed is -64 - 16 = -80. That moves y
  // by -1.25 from -1990 to -1991.25, which reads as -1992 because the fraction rounds down.
  EXPECT_EQ(speeds, (std::vector<i16>{-80, -96, -112, -128, -128, -128, -128, -128}));
  EXPECT_EQ(ys[6], -2003);
  EXPECT_EQ(ps1_r8(r + 8), 2);
  EXPECT_EQ(ps1_r8(r + 0x0A), 8);
  const i16 y = h(r + 0xAE);
  St1a_step_spinning_fade(r);
  EXPECT_EQ(h(r + 0xAE), y - 128);
}

TEST_F(GateObjects, TheScaledFadeEffectGrowsShrinksAndFadesByItsRow) {
  struct Case {
    const char* what;
    u8 subtype;
    i16 g, a, s;
    std::vector<i16> row;
    u32 frames_to_end;
    u32 colour_at_end;
  };
  const Case cases[] = {
      // Grows to 12, then shrinks by its row's second word (4): 42 of grey at 12, 0 at 8, gone below 8.
      {"type 0", 0x00, 8, -2, 0, {8, -4, 32, 0}, 6, 0x02000000},
      // Shrinks through its length 40 to nothing: at s 4 the colour is 96 - 115 < 0.
      {"type 1", 0x01, -4, 0, 60, {40, 0, 0, 0}, 15, 0x02000000},
      // Grows while g lasts; past 10 the step counts up by 32.
      {"type 2", 0x02, 12, -2, 0, {10, 32, 0, 0}, 6, 0x02000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The low bits of the subtype choose the type and with it the table the row is read from; bit
    // 5 makes the effect rise, as the 0x23 further down shows.
    const Ps1Address e = effect(1, 0x40, c.subtype, 0, -100, 0);
    ps1_store<i16>(e + 0x44, c.g);
    ps1_store<i16>(e + 0x46, c.a);
    ps1_store<i16>(e + 0x3E, c.s);
    ps1_w8(e + 0x0D, 1);
    // The row is written 8 bytes into its type's table, the length of one row of four halfwords,
    // to go with the 1 stored at +0x0D.
    const Ps1Address row = std::vector<Ps1Address>{0x80138E80, 0x80138EA0, 0x80138EC0}[c.subtype] + 8;
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(row + 2 * i, c.row[i]);
    u32 frames = 0;
    while (ps1_r8(e + 8) == 0 && frames < 100) {
      Stg_step_scaled_fade_effect(e);
      ++frames;
    }
    // Type 1 is the easiest to follow: it loses 4 a frame from 60, so it reaches nothing in 15
    // frames. The cap of 100 keeps an effect that does not end from hanging the loop.
    EXPECT_EQ(frames, c.frames_to_end);
    EXPECT_EQ(ps1_load<i16>(e + 0x3E), 0);
    EXPECT_EQ(ps1_r32(e + 0x40), c.colour_at_end);
    EXPECT_EQ(ps1_r8(e + 0x0B), c.frames_to_end);
  }
  // Type 3 follows byte +0x0F and rises with subtype bit 5.
  const Ps1Address e = effect(1, 0x40, 0x23, 0, -100, 0);
  // For type 3 this byte is the grey itself, not a row number: 0x30 comes out as 0x02303030. The 5
  // at +0x0F is doubled into the size 10, and a 0 there ends the effect.
  ps1_w8(e + 0x0D, 0x30);
  ps1_w8(e + 0x0F, 5);
  Stg_step_scaled_fade_effect(e);
  EXPECT_EQ(ps1_load<i16>(e + 0x3E), 10);
  EXPECT_EQ(ps1_r32(e + 0x40), 0x02303030u);
  EXPECT_EQ(ps1_load<i16>(e + 0x3A), -140);
  EXPECT_EQ(ps1_load<i16>(e + 0x18), 10 * rcos(128) / 4096);
  ps1_w8(e + 0x0F, 0);
  Stg_step_scaled_fade_effect(e);
  EXPECT_EQ(ps1_r8(e + 8), 1);
}

TEST_F(GateObjects, TheSpinningSpriteDrawsItsTexturedQuadUntilItLeavesTheScreen) {
  screen_chain_clear();
  // The four bytes are u 16, v 32, width 40 and height 20. They lie one four-byte entry into the
  // table, to go with the 1 stored at +0x0C.
  kit_bytes(0x801393C0 + 4, std::vector<u8>{16, 32, 40, 20}.data(), 4);
  const Ps1Address e = effect(1, 0x40, 0, 0, 0, 0);
  ps1_w8(e + 0x0C, 1);
  ps1_store<i16>(e + 0x1C, 300);
  ps1_store<i16>(e + 0x1E, 100);
  ps1_w32(e + 0x28, 20);
  ps1_w32(e + 0x2C, 0);
  ps1_w32(e + 0x30, 64);
  Stg_step_spinning_sprite(e);
  EXPECT_EQ(ps1_load<i16>(e + 0x1C), 320);
  EXPECT_EQ(ps1_load<i16>(e + 0x1E), 104);
  EXPECT_EQ(ps1_r16(e + 0x26), 128);
  const std::vector<Ps1Address> chain = screen_chain();
  ASSERT_EQ(chain.size(), 1u);
  const Ps1Address q = chain[0];
  EXPECT_EQ(ps1_r8(q + 3), 9);
  EXPECT_EQ(ps1_r32(q + 4), 0x2C808080u);
  const i32 c = rcos(128), s = rsin(128);
  // The shift by 13 removes the 12-bit fraction of the cosine and halves the width, so the corner
  // lies up to 20 from the centre in x and 10 in y. The corners share one angle, a quarter turn
  // apart.
  EXPECT_EQ(ps1_load<i16>(q + 8), 320 + (c * 40 >> 13));
  EXPECT_EQ(ps1_load<i16>(q + 10), 104 + (s * 20 >> 13));
  EXPECT_EQ(ps1_r32(q + 0x0C), 0x3E40u << 16 | 32 << 8 | 16);
  // The right edge is u 16 + 40 = 56 and the bottom edge v 32 + 20 = 52.
  EXPECT_EQ(ps1_r32(q + 0x14), 7u << 16 | 32 << 8 | 56);
  EXPECT_EQ(ps1_r16(q + 0x1C), 52 << 8 | 16);
  EXPECT_EQ(ps1_r16(q + 0x24), 52 << 8 | 56);
  // Corner 2 (third vertex) is a three-quarter turn on.
  EXPECT_EQ(ps1_load<i16>(q + 0x18), 320 + (rcos(128 + 3072) * 40 >> 13));
  // Past x 352: mode 1 and no quad, then freed.
  for (int f = 0; f < 2; ++f) Stg_step_spinning_sprite(e);
  EXPECT_EQ(ps1_r8(e + 8), 1);
  // The chain is not cleared between steps, so it holds the quads drawn at x 320 and 340. The step
  // that reached 360 added none, and freeing the record takes one step more.
  EXPECT_EQ(screen_chain().size(), 2u);
  Stg_step_spinning_sprite(e);
  EXPECT_EQ(ps1_r8(e) & 1, 0);
}

TEST_F(GateObjects, TheFollowingPropSitsAboveItsOwnersJointOrTakesItsFixedMatrices) {
  const Ps1Address owner = Pool_take_class20_actor();
  ps1_w8(owner, 1);
  // The owner's joint matrix turns a quarter about z: (0, h, 0) goes to (-h, 0, 0).
  const i16 m[9] = {0, -4096, 0, 4096, 0, 0, 0, 0, 4096};
  for (u32 i = 0; i < 9; ++i) ps1_store<i16>(owner + 0x1E8 + 2 * i, m[i]);
  ps1_store<i16>(owner + 0x180, 100);
  ps1_store<i16>(owner + 0x182, -200);
  ps1_store<i16>(owner + 0x184, 300);
  model_row(0x40, 2, 0xE0);
  const Ps1Address p = Pool_take_classE0_object();
  ps1_w8(p, 1);
  ps1_w8(p + 2, 0x40);
  ps1_w8(p + 3, 2);
  // The prop finds its owner through the owner's byte +1, not through an address.
  ps1_w8(p + 0x0C, ps1_r8(owner + 1));
  ps1_store<i16>(p + 0x48, 500);
  // The first step only sets the prop up, with its flags, mode and colour; the place and matrix
  // come with the second.
  Stg_object_matrix_step(p);
  EXPECT_EQ(ps1_r8(p) & 6, 6);
  EXPECT_EQ(ps1_r8(p + 8), 1);
  EXPECT_EQ(ps1_r32(p + 0x40), 0x808080u);
  Stg_object_matrix_step(p);
  // The 500 at +0x48 counts four units each, so the prop sits 2000 along the joint's y axis, which
  // the quarter turn points along -x.
  EXPECT_EQ(ps1_load<i16>(p + 0x38), 100 - 2000);
  EXPECT_EQ(ps1_load<i16>(p + 0x3A), -200);
  EXPECT_EQ(ps1_load<i16>(p + 0x3C), 300);
  EXPECT_EQ(ps1_load<i16>(p + 0x1A), -4096);
  // State 3 swaps the owner's matrix for a fixed one at half scale, 2048 out of 4096.
  ps1_w8(p + 9, 3);
  Stg_object_matrix_step(p);
  EXPECT_EQ(ps1_load<i16>(p + 0x18), 2048);
  EXPECT_EQ(ps1_load<i16>(p + 0x1A), 0);
  EXPECT_EQ(ps1_load<i16>(p + 0x38), 100 - 2000) << "state 3 leaves the place";
}

TEST_F(GateObjects, TheScreenFlashDrawsTheRowByteItDrawsAndIndex7ReadsTheNextModesRow) {
  // Mode 1's row: index 0-6; the byte after it is mode 2's first.
  const u8 rows[21] = {0, 0, 0, 0, 0, 0, 0,  // mode 0
                       0, 0x85, 0, 0x30, 0, 0, 0,  // mode 1
                       0x9F, 0, 0, 0, 0, 0, 0};  // mode 2
  kit_bytes(0x8012F710, rows, 21);
  for (int draw = 0; draw < 32; ++draw) {
    screen_chain_clear();
    // The number has to be looked at before the call, because the flash draws that same number
    // itself. Index 7 is one past the seven bytes of a row.
    const u32 index = rand_ahead() & 7;
    St1a_draw_screen_flash(1);
    const u8 c = rows[7 + index];
    const std::vector<Ps1Address> chain = screen_chain();
    if (c == 0) {
      EXPECT_TRUE(chain.empty()) << index;
      continue;
    }
    ASSERT_EQ(chain.size(), 2u) << index;
    // The draw mode first, then the tile.
    EXPECT_EQ(ps1_r32(chain[0] + 4) >> 24, 0xE1u);
    // Bit 7 of the row byte chooses the blend and the low seven bits the grey. In the draw mode
    // word 79 subtracts the tile from the picture and 47 adds it, so 0x85 darkens by 5 and 0x30
    // brightens by 48.
    EXPECT_EQ(ps1_r32(chain[0] + 4) & 0x1FF, (c & 0x80) ? 79u : 47u);
    EXPECT_EQ(ps1_r32(chain[1] + 4), 0x62000000u | (c & 0x7Fu) * 0x010101u) << index;
    EXPECT_EQ(ps1_r32(chain[1] + 12), 240u << 16 | 320u);
  }
  // The draws met index 7 at least once (a fixed seed: this holds or the test is wrong).
  u32 sevens = 0;
  // Replays 32 numbers from seed 1 to show that index 7 comes up, which speaks for the loop above
  // as long as the fixture starts from the same seed.
  psyq_srand(1);
  for (int draw = 0; draw < 32; ++draw) sevens += (psyq_rand() & 7) == 7;
  EXPECT_GT(sevens, 0u);
}

TEST_F(GateObjects, ThePanelRowTakesNineSpritesOrWhatTheQueueStillHolds) {
  const Ps1Address e = effect(1, 0x40, 0, 0, -150, 0, 0x1C);
  struct Case {
    u32 queued, drawn;
  };
  // The queue holds 256 sprites, so with 250 queued there is room for 6 of the 9 and with 256 for
  // none.
  for (const Case& c : {Case{0, 9}, Case{250, 6}, Case{256, 0}}) {
    ps1_w32(kEffectSpriteCountAddr, c.queued);
    const u32 prim = scratch<u32>(kScratchPrimNext);
    St1a_draw_packet_row(e);
    EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), c.queued + c.drawn);
    EXPECT_EQ(scratch<u32>(kScratchPrimNext) - prim, 40 * c.drawn) << "nothing written for a missing sprite";
    for (u32 i = 0; i < c.drawn; ++i) {
      const auto& q = ps1_rec<EffectSpritePrimitive>(ps1_r32(kEffectSpriteQueueAddr + 4 * (c.queued + i)));
      // Nine sprites 50 apart run from x -200 to 200.
      EXPECT_EQ(q.x, -200 + 50 * static_cast<i32>(i));
      EXPECT_EQ(q.y, -150);
      EXPECT_EQ(q.colour, 0x2E202020u);
      EXPECT_EQ(q.uv0_clut, 0x3D480040u);
      EXPECT_EQ(q.z, 0x200u);
      EXPECT_EQ(q.uv1_tpage, 0x002E005Fu);
      EXPECT_EQ(q.half_size, 0x40u);
      // Together the corners cover u 64 to 95 and v 0 to 31: 8000 is 31 * 256 + 64 and 8031 is 31
      // * 256 + 95.
      EXPECT_EQ(q.uv2, 8000);
      EXPECT_EQ(q.uv3, 8031);
    }
  }
}

TEST_F(GateObjects, ATilePairOpensItsTilesWithItsFlagSetOrStandsWithItsCompanion) {
  struct Case {
    i32 (*row)(Ps1Address);
    u32 flag;
    Ps1Address points[2];
    u32 parts[2];
  };
  const Case cases[] = {
      {Stg_init_tile_pair_flag_56, 86, {0x8013363C, 0x80133664}, {0x10060100, 0x10060102}},
      {Stg_init_tile_pair_flag_5A, 90, {0x8013361C, 0x80133644}, {0x10060200, 0x10060300}},
      {Stg_init_tile_pair_flag_5B, 91, {0x80133624, 0x8013364C}, {0x10060200, 0x10060300}},
      {Stg_init_tile_pair_flag_5C, 92, {0x8013362C, 0x80133654}, {0x10060200, 0x10060300}},
  };
  model_row(0x36, 0, 0xE0);
  model_row(0x2F, 0, 0xE0);
  // Tiles 5 and 6 over cells (1, 1) and (2, 2); the stage's id table gives each part list a word.
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.tile_cell(1, 1, 5, -1, {});
  map.tile_cell(2, 2, 6, -1, {});
  // Pairs of part-list id and value, closed by a zero pair.
  kit_words(0x8013A000, {0x10060100, 0xA1, 0x10060102, 0xA2, 0x10060200, 0xB1, 0x10060300, 0xB2, 0, 0});
  const auto value_of = [](u32 id) { return func_8003AC24(id); };
  const auto part_list = [](u32 n) { return ps1_rec<MapTile>(kTileIndexAddr + 12 * n).part_list; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Each point is x, y and z as halfwords. With cells 512 wide, 0x300 = 768 falls in cell 1 and
    // 0x500 = 1280 in cell 2, on both axes.
    kit_words(c.points[0], {0x00000300, 0x0300});
    kit_words(c.points[1], {0x00000500, 0x0500});
    for (const bool open : {false, true}) {
      // Both tiles get marker lists before every pass, so the closed pass can show them untouched
      // and the open pass cannot pass on values left by the case before.
      ps1_rec<MapTile>(kTileIndexAddr + 12 * 5).part_list = 0x1111;
      ps1_rec<MapTile>(kTileIndexAddr + 12 * 6).part_list = 0x2222;
      open ? func_8001DA8C(c.flag) : Sce_flag_clear(c.flag);
      const Ps1Address p = Pool_take_classE0_object();
      ps1_w8(p, 1);
      ps1_w8(p + 2, 0x36);
      // A marker in the link to the second half: the open pass must replace it with 0 and the
      // closed pass with a real record.
      ps1_w32(p + 0x44, 0x12345678);
      c.row(p);
      const Ps1Address half = ps1_r32(p + 0x44);
      if (open) {
        EXPECT_EQ(part_list(5), value_of(c.parts[0]));
        EXPECT_EQ(part_list(6), value_of(c.parts[1]));
        EXPECT_EQ(ps1_r8(p + 8), 2);
        EXPECT_EQ(half, 0u) << "no second half";
      } else {
        EXPECT_EQ(part_list(5), 0x1111u);
        EXPECT_EQ(part_list(6), 0x2222u);
        EXPECT_EQ(ps1_r8(p) & 6, 6);
        EXPECT_EQ(ps1_r32(p + 0x08), 1u);
        // Read as bytes from +0x0C this is 0, 0, 32 and 1: the opening counter starts at 32 and
        // the see-through test is on.
        EXPECT_EQ(ps1_r32(p + 0x0C), 0x01200000u);
        EXPECT_EQ(ps1_r8(p + 2), 0x36);
        EXPECT_EQ(ps1_r32(p + 0x40), 0x808080u);
        // Its second half, linked both ways.
        ASSERT_NE(half, 0u);
        ASSERT_NE(half, 0x12345678u);
        EXPECT_EQ(ps1_r32(half + 0x44), p);
        EXPECT_EQ(ps1_r8(half + 3), 5);
        // The frees take effect at the flush, so the half and its door both go back to the pool
        // before the next pass takes a door.
        Pool_defer_classE0_free(half);
      }
      Pool_defer_classE0_free(p);
      Pool_flush_pending_frees();
    }
  }
}

}  // namespace
