// Spark streaks on the stage effect walk: the seeding's draws, a spark
// streaming in on its owner with its brightness, line points and colours, its
// reseed on arrival, the slowing by frame parity, the full primitive queue,
// the picture its lines add; the wandering spark's start; every overlay's rows.
#include <string>
#include <vector>

#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u32 kStreakKind = 0x15;       // the stage effect kind the data gives the streaks
constexpr u32 kWanderKind = 0x13;
constexpr u32 kIdleKind = 0x10;         // the owner's: a kind whose routine does nothing
constexpr u32 kDispatch = 0x80030210;   // the overlay's dispatcher (built elsewhere)

// What the overlay's dispatcher does: its state table's entry by the mode.
Ps1Address g_states = 0;
i32 dispatch(Ps1Address slot) { return stg::call({g_states, 0}, ps1_r8(slot + kRecMode), slot, "spark states"); }

struct StreakCopy {
  u32 stage;
  Ps1Address rows, states;
  i32 (*init)(Ps1Address), (*update)(Ps1Address);
};
const StreakCopy kStreakCopies[] = {
    {0x0E, 0x80110C00, 0x80110C10, st0e::Stg_fx_sparks_init, st0e::Stg_fx_sparks_update},
    {0x14, 0x80115A64, 0x80115A74, st14::Stg_fx_sparks_init, st14::Stg_fx_sparks_update},
    {0x1A, 0x80138D08, 0x80138D18, st1a::Stg_fx_sparks_init, st1a::Stg_fx_sparks_update},
};

Ps1Address free_row() { return game_fn_addr(StgFx_spray_release); }

class Streaks : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kDispatch, &dispatch, "spark_dispatch");
    rows_.install();
    on(kStreakCopies[0]);
  }
  void on(const StreakCopy& c) {
    copy_ = &c;
    stage_effects(c.stage, {{kStreakKind, kDispatch}, {kIdleKind, game_fn_addr(StgFx_idle_effect_substate_1)}});
    g_states = c.states;
    kit_words(c.states, {game_fn_addr(c.init), game_fn_addr(c.update), free_row()});
    // Row 0: length 10 + r, speed 0x0103 (3), distance 200 + r; row 1: 40, 0x0202, 500.
    row(0, 10, 0x0103, 200);
    row(1, 40, 0x0202, 500);
  }
  void row(u32 n, u8 length, u16 speed, u16 distance) {
    const Ps1Address r = copy_->rows + 8 * n;
    ps1_w8(r, length);
    ps1_w8(r + 1, 0xEE);  // not read
    ps1_w16(r + 2, speed);
    ps1_w16(r + 4, distance);
  }
  // An owner at (x, y, z) and a streak slot of row `subtype` naming it,
  // with junk in the bytes the set-up clears.
  Ps1Address streak(u8 subtype, i16 x = 100, i16 y = -300, i16 z = 1500) {
    owner_ = effect(1, kIdleKind, 0, x, y, z);
    const Ps1Address s = effect(1, kStreakKind, subtype, 0, 0, 0, 0x1C);
    ps1_w8(s + 0x0C, ps1_r8(owner_ + 1));
    ps1_w32(s + 0x08, 0xA5A5A500);  // mode 0 with junk in state, step, sub-step
    ps1_w8(s + 0x0D, 7);
    ps1_w16(s + 0x0E, 0x0909);
    return s;
  }
  static Spark& spark(Ps1Address s, u32 i) { return ps1_rec<SparkStreakSlot>(s).sparks[i]; }
  // Every spark but `keep` waits far ahead, so it draws nothing.
  static void hold_others(Ps1Address s, u32 keep) {
    for (u32 i = 0; i < kSparksPerSlot; ++i)
      if (i != keep) spark(s, i).delay = 250;
  }
  // The lines queued since the last call.
  static std::vector<EffectLinePrimitive> lines() {
    std::vector<EffectLinePrimitive> out;
    for (Ps1Address p : take_queued_prims()) out.push_back(ps1_rec<EffectLinePrimitive>(p));
    return out;
  }
  const StreakCopy* copy_ = nullptr;
  Ps1Address owner_ = 0;
  KitRows rows_;
};

// The start seeds the four sparks in order, five draws each: yaw, pitch,
// delay, length, distance (the speed is the row's low byte, no draw).
TEST_F(Streaks, TheStartSeedsFourSparksWithFiveDrawsEach) {
  struct Case {
    u8 subtype;
    u32 length, speed, distance;
  };
  for (const Case& c : {Case{0, 10, 3, 200}, Case{1, 40, 2, 500}}) {
    SCOPED_TRACE(int(c.subtype));
    SetUp();
    const Ps1Address s = streak(c.subtype);
    const u32 calls = psyq_rand_calls();
    std::vector<u32> r;
    for (u32 k = 0; k < 20; ++k) r.push_back(rand_ahead(k));
    stage_frame();
    EXPECT_EQ(draws_since(calls), 20u);
    EXPECT_EQ(ps1_r32(s + 0x08), 1u) << "mode 1, state, step and sub-step 0";
    EXPECT_EQ(ps1_r8(s + 0x0D), 0);
    EXPECT_EQ(ps1_r16(s + 0x0E), 0);
    for (u32 i = 0; i < kSparksPerSlot; ++i) {
      SCOPED_TRACE(i);
      const Spark& p = spark(s, i);
      EXPECT_EQ(p.yaw_step, r[5 * i] & 31);
      EXPECT_EQ(p.pitch_step, r[5 * i + 1] & 15);
      EXPECT_EQ(p.delay, (r[5 * i + 2] & 63) + 1);
      EXPECT_EQ(p.length, c.length + (r[5 * i + 3] & 31));
      EXPECT_EQ(p.speed, c.speed);
      EXPECT_EQ(p.distance, static_cast<i32>(c.distance + (r[5 * i + 4] & 63)));
    }
  }
}

// A level spark (pitch step 4) along +z closes in by 1 a frame (an even
// frame count keeps its speed): brightness 16 down to distance 24, then 15
// at 23 down to 0 at 8; each line has the inner end first with its colour
// from three draws (blue the first, red the third), the outer end dark, the
// adding draw mode; arriving at 7 it is reseeded in the frame of its last line.
TEST_F(Streaks, ASparkStreamsInDimmingFromDistance24AndIsReseededOnArrival) {
  const Ps1Address s = streak(0);
  stage_frame();
  hold_others(s, 0);
  Spark& p = spark(s, 0);
  p = Spark{0, 4, 0, 10, 1, 0, 26};
  scratch<u16>(kScratchFrameCounter) = 0;
  for (i32 d = 26; d >= 8; --d) {
    SCOPED_TRACE(d);
    const u32 f[3] = {rand_ahead(0) & 7, rand_ahead(1) & 7, rand_ahead(2) & 7};
    const u32 calls = psyq_rand_calls();
    stage_frame();
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    const u32 b = d >= 24 ? 16 : static_cast<u32>(d - 8);
    const auto c = [b](u32 factor) { return (factor + 6) * b & 0xFF; };
    const u32 want = 0x52000000u | c(f[0]) << 16 | c(f[1]) << 8 | c(f[2]);
    EXPECT_EQ(l[0].first_colour, want);
    EXPECT_EQ(l[0].second_colour, 0x010101u);
    EXPECT_EQ(l[0].draw_mode, 0xE1000020u);
    EXPECT_EQ(l[0].first_x, 100);
    EXPECT_EQ(l[0].first_y, -300);
    EXPECT_EQ(l[0].first_z, 1500 + d);
    EXPECT_EQ(l[0].second_x, 100);
    EXPECT_EQ(l[0].second_y, -300);
    EXPECT_EQ(l[0].second_z, 1500 + d + 10);
    EXPECT_EQ(draws_since(calls), d == 8 ? 8u : 3u) << "the line's three, and the reseed's five on arrival";
  }
  EXPECT_GE(p.delay, 1);
  EXPECT_GE(p.distance, 200);
  EXPECT_EQ(p.speed, 3);
}

// The points turn with the spark's direction: straight down (pitch step 0)
// and level along +x (yaw step 8); a waiting spark only counts its delay.
TEST_F(Streaks, TheLinesPointsFollowItsDirectionAfterItsDelay) {
  struct Case {
    u8 yaw, pitch;
    i16 dx, dy, dz;  // the inner end's offset at distance 100
  };
  for (const Case& c :
       {Case{0, 0, 0, 100, 0}, Case{8, 4, 100, 0, 0}, Case{16, 4, 0, 0, -100}, Case{0, 8, 0, -100, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.yaw) << "/" << int(c.pitch));
    SetUp();
    const Ps1Address s = streak(0, 0, 0, 0);
    stage_frame();
    hold_others(s, 0);
    spark(s, 0) = Spark{c.yaw, c.pitch, 2, 20, 2, 0, 100};
    for (int f = 0; f < 2; ++f) {
      stage_frame();
      EXPECT_TRUE(lines().empty());
    }
    EXPECT_EQ(spark(s, 0).distance, 100) << "no motion while waiting";
    stage_frame();
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].first_x, c.dx);
    EXPECT_EQ(l[0].first_y, c.dy);
    EXPECT_EQ(l[0].first_z, c.dz);
    EXPECT_EQ(l[0].second_x, c.dx * 120 / 100);
    EXPECT_EQ(l[0].second_y, c.dy * 120 / 100);
    EXPECT_EQ(l[0].second_z, c.dz * 120 / 100);
    EXPECT_EQ(spark(s, 0).distance, 98);
  }
}

// On an odd frame count a spark slows by 1 unless its speed is 2; below 2 it
// keeps dropping, from 0 round to 255; the distance falls by the new speed.
TEST_F(Streaks, OddFramesSlowASparkDownToTwoAndBelowTwoItWraps) {
  struct Case {
    u8 speed;
    u16 counter;
    u8 want;
  };
  for (const Case& c : {Case{2, 1, 2}, Case{5, 1, 4}, Case{5, 2, 5}, Case{1, 3, 0}, Case{0, 1, 255}, Case{0, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.speed) << " at " << c.counter);
    SetUp();
    const Ps1Address s = streak(0);
    stage_frame();
    hold_others(s, 0);
    spark(s, 0) = Spark{3, 5, 0, 10, c.speed, 0, 1000};
    scratch<u16>(kScratchFrameCounter) = c.counter;
    stage_frame();
    EXPECT_EQ(spark(s, 0).speed, c.want);
    EXPECT_EQ(spark(s, 0).distance, 1000 - c.want);
  }
}

// With 256 primitives queued the line is skipped, its three draws made, and
// the spark still moves.
TEST_F(Streaks, AFullPrimitiveQueueSkipsTheLineNotTheMotion) {
  const Ps1Address s = streak(0);
  stage_frame();
  hold_others(s, 0);
  spark(s, 0) = Spark{3, 5, 0, 10, 2, 0, 100};
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  const u32 next = scratch<u32>(kScratchPrimNext);
  const u32 calls = psyq_rand_calls();
  stage_frame();
  EXPECT_EQ(draws_since(calls), 3u);
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), next);
  EXPECT_EQ(spark(s, 0).distance, 98);
}

// The picture: a level streak to the right of an owner in front of the eye
// adds its light to a grey screen, brightest at its inner end, the outer end
// dark; the rest of the screen keeps its grey.
TEST_F(Streaks, AStreakAddsItsLightToThePicture) {
  constexpr u16 kGrey = 0x4210;  // 16 in each channel
  const Ps1Address s = streak(0, 0, 0, 1536);
  stage_frame();
  hold_others(s, 0);
  spark(s, 0) = Spark{8, 4, 0, 60, 2, 0, 100};  // from x 100 (screen 185) to x 160 (screen 200)
  const u32 f[3] = {rand_ahead(0) & 7, rand_ahead(1) & 7, rand_ahead(2) & 7};
  stage_frame();
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
  Effect_draw_queued_sprites();
  kit_draw_world();
  const auto channel = [](u16 p, u32 c) { return (p >> (5 * c)) & 0x1F; };
  const u16 inner = kit_pixel(185, 120), outer = kit_pixel(199, 120);
  for (u32 c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const u32 added = (f[2 - c] + 6) * 16 >> 3;  // red takes the third factor
    EXPECT_GE(channel(inner, c), std::min<u32>(31, 16 + added) - 1) << "added, not averaged";
    EXPECT_LE(channel(outer, c), 17u);
    EXPECT_GE(channel(outer, c), 16u);
  }
  EXPECT_EQ(kit_pixel(185, 110), kGrey);
  EXPECT_EQ(kit_pixel(170, 120), kGrey) << "the line starts at its inner end";
}

// Every overlay's copy seeds from its own rows.
TEST_F(Streaks, EveryOverlaysCopyReadsItsOwnRows) {
  for (const StreakCopy& c : kStreakCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    row(1, 100, 0x0105, 700);
    const Ps1Address s = streak(1);
    stage_frame();
    for (u32 i = 0; i < kSparksPerSlot; ++i) {
      EXPECT_GE(spark(s, i).length, 100);
      EXPECT_EQ(spark(s, i).speed, 5);
      EXPECT_GE(spark(s, i).distance, 700);
    }
    stage_frame();
    EXPECT_EQ(ps1_r8(s + kRecMode), 1);
  }
}

struct WanderCopy {
  u32 stage;
  Ps1Address cells, states;
  i32 (*init)(Ps1Address);
};
const WanderCopy kWanderCopies[] = {
    {0x13, 0x80117644, 0x80117664, st13::Stg_fx_spark_init},
    {0x1A, 0x80138CDC, 0x80138CFC, st1a::Stg_fx_spark_init},
};

class WanderingSparks : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kDispatch, &dispatch, "spark_dispatch");
    rows_.install();
  }
  void on(const WanderCopy& c) {
    stage_effects(c.stage, {{kWanderKind, kDispatch}});
    g_states = c.states;
    // The drift step that follows is the other share's: an idle row here.
    kit_words(c.states, {game_fn_addr(c.init), game_fn_addr(StgFx_idle_effect_substate_1)});
    for (u32 i = 0; i < 4; ++i) ps1_w16(c.cells + 2 * i, c_u16(0x2000 | 0x40 * i));  // (u 0x40 i, v 0x20)
  }
  KitRows rows_;
};

// The start: drawn, mode 1, the sprite look, one draw choosing the texel
// pair, the drift's words, the spawn point kept as its centre, and one sphere.
TEST_F(WanderingSparks, TheStartDrawsOneNumberAndRegistersItsSphere) {
  for (const WanderCopy& c : kWanderCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    const Ps1Address s = effect(1, kWanderKind, 0, 250, -90, 640, 0x1C);
    ps1_w8(s + 0x0D, 0xF0);
    ps1_w32(s + 0x30, 0xDEADBEEF);
    ps1_w32(s + 0x08, 0x77777700);
    const u32 r = rand_ahead(0);
    const u32 calls = psyq_rand_calls();
    stage_frame();
    EXPECT_EQ(draws_since(calls), 1u);
    const auto& w = ps1_rec<WanderingSparkSlot>(s);
    EXPECT_EQ(w.flags, 3);
    EXPECT_EQ(ps1_r32(s + 0x08), 1u);
    EXPECT_EQ(w.sprite.tpage, 0x002E);
    EXPECT_EQ(w.sprite.clut, 0x3D08);
    EXPECT_EQ(w.sprite.colour, 0x2E808080u);
    EXPECT_EQ(w.sprite.half_size, 32);
    EXPECT_EQ(w.cell, r & 3);
    EXPECT_EQ(w.sprite.cell[0], 0x40 * (r & 3));
    EXPECT_EQ(w.sprite.cell[1], 0x20);
    EXPECT_EQ(w.drift_angle, 0);
    EXPECT_EQ(w.frames_left, 36);
    EXPECT_EQ(w.waver, -16) << "the serial sign-extended";
    EXPECT_EQ(w.brightness, 128);
    EXPECT_EQ(w.centre[0], 250);
    EXPECT_EQ(w.centre[1], -90);
    EXPECT_EQ(w.centre[2], 640);
    EXPECT_EQ(w.hit_word, 0u);
    EXPECT_EQ(spheres(), std::vector<std::string>{"A000/32 68000010 g" + std::to_string(w.id)});
  }
}

}  // namespace
