// Battle 1's formation flyers on stage 0x17, flown by the stage frames
// through the overlay's tables against a battle controller whose bytes the
// tests set: the entry by frames and its skip, the spiral and its snaps, the
// pair weave of a group of two or one, the velocity scripts, the shot pairs,
// the hits and the crash that reports a flyer gone, and the roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/stages/st17/air_battle_fixture.h"

namespace air_battle {
namespace {

constexpr u32 kWork = 0x308;
constexpr u32 kHitShot = 0x08000000;

class FormationTest : public AirBattleTest {
 protected:
  void SetUp() override {
    AirBattleTest::SetUp();
    ctl_ = Pool_take_classC0_object();
    ps1_w8(ctl_, 1);  // kind 0: stands still, its bytes are the test's
    st17::St17_spawn_air_battle_formation(ctl_);
  }
  static Ps1Address fl(u32 i) { return st17::flyer(i); }
  static Ps1Address work(Ps1Address f) { return f + kWork; }
  static i32 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static u16 flags(Ps1Address f) { return ps1_r16(work(f) + 4); }
  static std::vector<i32> at(Ps1Address f) { return pos(f); }
  static u8 sub(Ps1Address f) { return ps1_r8(f + 0x0B); }
  static u8 step(Ps1Address f) { return ps1_r8(f + 0x0A); }
  void ctl_state(u8 s) const { ps1_w8(ctl_ + 9, s); }
  // Frames until `done` holds (at most `limit`); the frames run.
  static int frames_until(const std::function<bool()>& done, int limit) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (done()) return f;
    }
    return -1;
  }
  // A flyer brought to the start of its spiral (the entry done).
  void to_spiral() {
    ctl_state(2);
    ASSERT_GT(frames_until([] { return sub(fl(0)) == 8; }, 400), 0);
    ctl_state(3);
    ASSERT_GT(frames_until([] { return step(fl(4)) == 1; }, 600), 0);
  }
  Ps1Address ctl_ = 0;
};

TEST_F(FormationTest, WedgeSpawnAndInit) {
  const std::vector<std::vector<i32>> wedge = {
      {0, -2176, 8192}, {-512, -2176, 8960}, {512, -2176, 8960}, {-1024, -2176, 9728}, {1024, -2176, 9728}};
  frame();
  for (u32 i = 0; i < st17::kFlyers; ++i) {
    SCOPED_TRACE(i);
    const Ps1Address f = fl(i);
    EXPECT_EQ(at(f), wedge[i]);
    EXPECT_EQ((std::vector<u8>{ps1_r8(f + 2), ps1_r8(f + 4), ps1_r8(f + 0x0C), ps1_r8(f + 0x0D), ps1_r8(f + 0x0E)}),
              (std::vector<u8>{50, 3, u8(i), u8(i), 5}));
    EXPECT_EQ(ps1_r32(work(f)), ctl_);
    EXPECT_EQ(ps1_r8(f + 8), 1);
    EXPECT_EQ(hs(f + 0x6E), kFlyerLifeByte * 16);
    EXPECT_EQ(hs(f + 0xB0), kFlyerLifeByte * 16);
    EXPECT_EQ(ps1_r16(work(f) + 8), 7);
    EXPECT_EQ(ps1_r32(f + 0x78), st17::kFlyerProbeRow);
    EXPECT_EQ(ps1_r8(f) & 2, 2);
  }
}

// The entry: waiting for the lead-in, the run in, the climb one by one, the
// wait for the fight, the spread to the spiral's axis and the staggered
// start; with the lead-in skipped they stand in their places at once.
TEST_F(FormationTest, EntryByFramesAndSkipped) {
  struct Case {
    bool skip;
  };
  for (const Case k : {Case{false}, Case{true}}) {
    SCOPED_TRACE(k.skip);
    SetUp();
    frame();  // init
    frame();
    EXPECT_EQ(sub(fl(0)), 1) << "waits for the lead-in";
    ctl_state(2);
    std::vector<std::string> trace(st17::kFlyers);
    std::vector<u8> last(st17::kFlyers, 1);
    std::vector<std::vector<i32>> at_fight(st17::kFlyers), spread(st17::kFlyers);
    for (int f = 1; f <= 700; ++f) {
      if (k.skip && f == 20) ps1_w8(ctl_ + 0x0E, 1);
      if (k.skip && f == 30) ps1_w8(ctl_ + 0x0E, 2);
      if (f == 400) ctl_state(3);
      frame();
      for (u32 i = 0; i < st17::kFlyers; ++i) {
        const u8 s = step(fl(i)) * 16 + sub(fl(i));
        if (s == 9 && last[i] == 8) at_fight[i] = at(fl(i));
        if (s == 10 && last[i] == 9) spread[i] = at(fl(i));
        if (s != last[i]) trace[i] += " " + std::to_string(f) + ":" + std::to_string(s);
        last[i] = s;
      }
    }
    const std::vector<i32> hold_z = {2048, 2560, 2560, 3072, 3072}, wedge_x = {0, -512, 512, -1024, 1024},
                           spread_z = {2048, 2560, 3072, 3584, 4096};
    for (u32 i = 0; i < st17::kFlyers; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(at_fight[i], (std::vector<i32>{wedge_x[i], -2048, hold_z[i]}));
      EXPECT_EQ(spread[i], (std::vector<i32>{0, -1536, spread_z[i]})) << "on the spiral's axis";
      EXPECT_NE(flags(fl(i)) & 0x02, 0) << "takes hits from the spread's end";
    }
    if (!k.skip) {
      EXPECT_EQ(trace, (std::vector<std::string>{
                           " 1:2 97:3 98:4 226:5 243:8 400:9 529:10 530:11 531:16 532:17",
                           " 1:2 97:3 106:4 234:5 243:8 400:9 529:10 530:11 595:16 596:17",
                           " 1:2 97:3 106:4 234:5 243:8 400:9 529:10 530:11 659:16 660:17",
                           " 1:2 97:3 114:4 242:5 243:8 400:9 529:10 530:11",
                           " 1:2 97:3 114:4 242:5 243:8 400:9 529:10 530:11"}));
    } else {
      EXPECT_EQ(trace[0], " 1:2 20:6 30:7 31:8 400:9 529:10 530:11 531:16 532:17");
    }
  }
}


// Only a shot's class bits cost life, and only while the flyer takes hits;
// life exactly 0 brings it down.
TEST_F(FormationTest, HitsByWordAndFlag) {
  struct Case {
    const char* name;
    bool takes_hits;
    u32 word;
    i32 life;
    std::vector<i32> sounds;
    u16 colour;
    bool hit_flag;
    u8 state;  // 1: falling
  };
  const i32 full = kFlyerLifeByte * 16;
  const std::vector<Case> cases = {
      {"entry: no hits", false, kHitShot | 10, full, {}, 0x4210, false, 0},
      {"shot", true, kHitShot | 10, full - 10, {160}, 0x7FFF, true, 0},
      {"weapon bit 0x10000000", true, 0x10000000 | 5, full - 5, {160}, 0x7FFF, true, 0},
      {"touch pings", true, 0x00000010, full, {163}, 0x4210, true, 0},
      {"one life left", true, kHitShot | u32(full - 1), 1, {160}, 0x7FFF, true, 0},
      {"life exactly 0", true, kHitShot | u32(full), 0, {160}, 0x7FFF, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    const Ps1Address f = fl(0);
    frame();
    ps1_w16(work(f) + 4, k.takes_hits ? 0x02 | 0x08 : 0);
    ps1_w32(work(f) + 0x28, k.word);
    kit_take_sounds();
    frame();
    EXPECT_EQ(hs(f + 0x6E), k.life);
    EXPECT_EQ(kit_take_sounds(), k.sounds);
    EXPECT_EQ(ps1_r16(f + 0x15E), k.colour);
    EXPECT_EQ((flags(f) & 0x04) != 0, k.hit_flag);
    EXPECT_EQ(ps1_r8(f + 9), k.state);
    if (k.state == 1) {
      EXPECT_EQ(flags(f) & 0x1B, 0x10) << "destroyed; no longer taking hits or firing";
    }
    EXPECT_EQ(ps1_r8(f + 0xAC), k.hit_flag ? 1 : 0) << "the hit clip";
  }
}

// A downed flyer far out falls at once, one near the carrier first slides
// sideways; both burst, reach the sea line and report their bit.
TEST_F(FormationTest, CrashReportsTheFlyerGone) {
  struct Case {
    i32 z;
    u32 bursts;
  };
  for (const Case k : {Case{8192, 1}, Case{500, 2}}) {
    SCOPED_TRACE(k.z);
    SetUp();
    const Ps1Address f = fl(3);
    frame();
    put(f, -300, -1536, k.z);
    ps1_w16(work(f) + 4, 0x02);
    ps1_w32(work(f) + 0x28, kHitShot | 0xFF);
    const int frames = frames_until([&] { return (ps1_r8(f) & 1) == 0; }, 400);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(ps1_r8(ctl_ + st17::kCtlMask), 1 << 3);
    u32 bursts = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x80 && ps1_r8(e + 3) == 0x41) ++bursts;
    }
    EXPECT_EQ(bursts, k.bursts);
    EXPECT_GE(hs(f + 0x16), -127);
  }
}

// Two wing shots along the heading with their glow sprites; sound 208 at
// the second shot, or at the flyer when the pool had no second record.
TEST_F(FormationTest, ShotPairAndItsSound) {
  struct Case {
    u32 free60;
    u32 shots;
    i32 sound_x;
  };
  for (const Case k : {Case{32, 2, 100 - 68}, Case{1, 1, 100}, Case{0, 0, 100}}) {
    SCOPED_TRACE(k.free60);
    SetUp();
    for (u32 i = 0; i < 32 - k.free60; ++i) ps1_w8(func_80031518(), 0);
    const Ps1Address f = fl(0);
    frame();
    put(f, 100, -1500, 3000);
    new_frame();
    kit_sound_queue_reset();
    st17::St17_spawn_air_battle_part_effect_pair(f, work(f));
    std::vector<std::vector<i32>> shots;
    for (u32 i = 0; i < 32; ++i) {
      const Ps1Address r = kPool60.first + 268 * i;
      if (ps1_r8(r) == 3 && ps1_r8(r + 2) == 1 && ps1_r8(r + 0x0F) == 52)
        shots.push_back({hs(r + 0x14), hs(r + 0x16), hs(r + 0x18), hs(r + 0x44), hs(r + 0x46), hs(r + 0x48)});
    }
    const std::vector<std::vector<i32>> both = {{168, -1292, 2800, 0, 0, -96 * 256}, {32, -1292, 2800, 0, 0, -96 * 256}};
    EXPECT_EQ(shots, std::vector<std::vector<i32>>(both.begin(), both.begin() + k.shots));
    const std::vector<KitSprite> sprites = kit_queued_sprites();
    ASSERT_EQ(sprites.size(), k.shots);
    for (u32 i = 0; i < k.shots; ++i) {
      const KitSprite& q = sprites[i];
      EXPECT_EQ((std::vector<i32>{q.x, q.y, q.z}), (std::vector<i32>(both[i].begin(), both[i].begin() + 3)));
      EXPECT_EQ(q.colour, 0x2C808080u);
      EXPECT_EQ((std::vector<u32>{q.clut, q.tpage, q.uv[0], q.uv[1], q.uv[2], q.uv[3], q.half_size, q.flags}),
                (std::vector<u32>{0x3D08, 0x000E, 0x40C0, 0x40DF, 0x5FC0, 0x5FDF, 64, 8}));
    }
    EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>{208});
    EXPECT_EQ(static_cast<i16>(ps1_r32(kSoundCommandQueueAddr + 4)), k.sound_x);
  }
}

// A shot gets its velocity halfwords and nothing more of the motion block:
// the words after them (+0x4A..+0x4F) keep what the pool left there.
TEST_F(FormationTest, AShotGetsOnlyItsVelocity) {
  const Ps1Address f = fl(0);
  frame();
  put(f, 100, -1500, 3000);
  for (u32 i = 0; i < 32; ++i)
    for (u32 b = 0x4A; b < 0x50; b += 2) ps1_w16(kPool60.first + 268 * i + b, 0x5A5A);
  new_frame();
  st17::St17_spawn_air_battle_part_effect_pair(f, work(f));
  u32 shots = 0;
  for (u32 i = 0; i < 32; ++i) {
    const Ps1Address r = kPool60.first + 268 * i;
    if (ps1_r8(r) != 3 || ps1_r8(r + 2) != 1) continue;
    ++shots;
    for (u32 b = 0x4A; b < 0x50; b += 2) EXPECT_EQ(ps1_r16(r + b), 0x5A5A) << "shot " << i << " +" << b;
  }
  EXPECT_EQ(shots, 2u);
}

// Firing sends a pair every fourth frame; the hit clip stops it.
TEST_F(FormationTest, FiringCadence) {
  const Ps1Address f = fl(0);
  frame();
  ps1_w8(f + 0x0A, 1);  // the spiral, which leaves the firing flag alone
  ps1_w16(work(f) + 4, 0x08);
  const auto live_shots = [] {
    u32 n = 0;
    for (u32 i = 0; i < 32; ++i) n += ps1_r8(kPool60.first + 268 * i) == 3;
    return n;
  };
  std::vector<u32> counts;
  for (int i = 0; i < 9; ++i) {
    frame();
    counts.push_back(live_shots());
  }
  EXPECT_EQ(counts, (std::vector<u32>{2, 2, 2, 2, 4, 4, 4, 4, 6}));
  ps1_w16(work(f) + 4, 0x08 | 0x02);
  ps1_w32(work(f) + 0x28, 0x00000001);  // a touch: the hit clip
  frame();
  EXPECT_EQ(flags(f) & 0x08, 0);
  EXPECT_EQ(ps1_r16(work(f) + 0x0A), 0);
}

// The spiral: back on its axis behind the carrier at frame 160, ahead at 320;
// then again, or into the pair weave once regrouped into a group below 3.
TEST_F(FormationTest, SpiralSnapsAndItsEnd) {
  struct Case {
    u8 size, regrouped;
    u8 step_after;
  };
  for (const Case k : {Case{5, 0, 1}, Case{2, 1, 2}, Case{1, 1, 2}, Case{2, 0, 1}}) {
    SCOPED_TRACE(std::to_string(k.size) + "/" + std::to_string(k.regrouped));
    SetUp();
    to_spiral();
    const Ps1Address f = fl(4);  // the last to start its spiral
    ASSERT_EQ(step(f), 1);
    ps1_w8(f + 0x0E, k.size);
    ps1_w8(f + 0x0F, k.regrouped);
    std::vector<std::string> snaps;
    i32 radius_peak = 0;
    for (int n = 0; n < 400 && step(f) == 1 && snaps.size() < 2; ++n) {
      frame();
      radius_peak = std::max(radius_peak, std::abs(static_cast<i32>(hs(work(f) + 0x1A))));
      const i32 fc = hs(work(f) + 0x0E);
      if (fc == 161 || fc == 321)
        snaps.push_back(std::to_string(fc) + ":" + std::to_string(hs(f + 0x14)) + "," + std::to_string(hs(f + 0x16)) +
                        "," + std::to_string(hs(f + 0x18)));
    }
    EXPECT_EQ(radius_peak, 1280);
    EXPECT_EQ(snaps, (std::vector<std::string>{"161:0,-1536,-2048", "321:0,-1536,2048"}));
    EXPECT_EQ(step(f), k.step_after);
    if (k.step_after == 1) {
      frame();
      EXPECT_EQ(hs(work(f) + 0x0E), 0) << "the spiral starts again";
      EXPECT_EQ(sub(f), 1);
    }
  }
}

// The pair weave: a partner waits at sub-step 2 until the controller's count
// of the group is through; a flyer left alone does not wait. Slot 0 swings
// to -x, the other to +x.
TEST_F(FormationTest, PairWeaveWaitsForItsPartner) {
  frame();
  for (u32 i = 0; i < 2; ++i) {
    const Ps1Address f = fl(i);
    ps1_w8(f + 0x0A, 2);
    ps1_w8(f + 0x0B, 0);
    ps1_w8(f + 0x0D, c_u8(i));
    put(f, 0, -1536, 2048);
  }
  for (u32 i = 2; i < st17::kFlyers; ++i) ps1_w8(fl(i), 0);
  ps1_w8(ctl_ + 0x0F, 2);
  ps1_w8(fl(1), 0);  // the partner starts 30 frames late
  std::vector<std::string> trace(2);
  std::vector<u8> last(2, 2 * 16);
  for (int f = 1; f <= 200; ++f) {
    if (f == 31) ps1_w8(fl(1), 1);
    frame();
    for (u32 i = 0; i < 2; ++i) {
      const u8 s = step(fl(i)) * 16 + sub(fl(i));
      if (s != last[i]) trace[i] += " " + std::to_string(f) + ":" + std::to_string(s);
      last[i] = s;
    }
    if (f == 60) EXPECT_LT(hs(fl(0) + 0x14), 0) << "slot 0 swings to -x";
    if (f == 90) EXPECT_GT(hs(fl(1) + 0x14), 0) << "slot 1 swings to +x";
  }
  // step x 16 + sub-step: the first waits at sub-step 2 from frame 66 until
  // its partner is through at 96; both weave on together.
  EXPECT_EQ(trace[0], " 1:33 66:34 97:35 138:36 139:48 140:49");
  EXPECT_EQ(trace[1], " 31:33 96:34 97:35 138:36 139:48 140:49");
  EXPECT_EQ(c_s8(ps1_r8(ctl_ + 0x0F)), 0);

  // Alone (the count 0): it goes on at once.
  SetUp();
  frame();
  const Ps1Address f = fl(0);
  ps1_w8(f + 0x0A, 2);
  ps1_w8(ctl_ + 0x0F, 0);
  ASSERT_GT(frames_until([&] { return sub(f) == 2; }, 100), 0);
  frame();
  EXPECT_EQ(sub(f), 3);
  EXPECT_EQ(c_s8(ps1_r8(ctl_ + 0x0F)), -1);
}

// The two scripts' accelerations and firing by frame, on either side of the
// carrier (sx = 1 for x < 0), run from their first frame to their end.
TEST_F(FormationTest, VelocityScriptsByFrame) {
  struct Case {
    u8 script;
    i32 x;
    std::string trace;
  };
  const Case cases[] = {
      {0, -100,
       "0:0,0,-4,0 21:0,0,0,0 48:0,0,4,1 49:4,0,4,1 65:0,0,4,1 73:4,0,4,1 89:0,0,4,1 90:0,1,0,0 106:0,0,0,0 "
       "117:0,0,-4,0 122:0,-1,-4,0 138:end"},
      {0, 0,
       "0:0,0,-4,0 21:0,0,0,0 48:0,0,4,1 49:-4,0,4,1 65:0,0,4,1 73:4,0,4,1 89:0,0,4,1 90:0,-1,0,0 106:0,0,0,0 "
       "117:0,0,-4,0 122:0,1,-4,0 138:end"},
      {1, 100,
       "0:0,0,-3,0 32:0,0,0,0 37:0,0,3,1 49:-4,0,3,1 65:0,0,3,1 73:-4,0,3,1 89:0,0,3,1 90:0,-1,3,1 101:0,-1,0,0 "
       "106:0,0,-3,0 122:0,1,-3,0 138:end"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.script) + " x " + std::to_string(k.x));
    const Ps1Address f = fl(0), w = work(f);
    put(f, k.x, -1536, 0);
    for (u32 off = 0x0E; off < 0x18; off += 2) ps1_store<i16>(w + off, 0);
    ps1_w16(w + 4, 0);
    std::string trace, last = "0,0,0,0";
    for (int n = 0; n < 200; ++n) {
      const i32 done = k.script == 0 ? st17::St17_run_part_velocity_script_0(f, w) : st17::St17_run_part_velocity_script_1(f, w);
      if (done) {
        trace += std::to_string(n) + ":end";
        break;
      }
      const std::string now = std::to_string(hs(w + 0x12)) + "," + std::to_string(hs(w + 0x14)) + "," +
                              std::to_string(hs(w + 0x16)) + "," + std::to_string((ps1_r16(w + 4) >> 3) & 1);
      if (now != last) trace += std::to_string(n) + ":" + now + " ";
      last = now;
    }
    EXPECT_EQ(trace, k.trace);
  }
}

// Level flight: the roll banks with the sideways velocity, comes back to 0
// and then wobbles through the roll table from a start by slot.
TEST_F(FormationTest, RollBanksAndWobbles) {
  for (const u8 slot : {u8{0}, u8{1}}) {
    SCOPED_TRACE(slot);
    SetUp();
    const Ps1Address f = fl(0);
    ps1_w8(f + 0x0D, slot);
    frame();
    std::vector<i32> rolls;
    for (int i = 0; i < 25; ++i) {
      ps1_store<i16>(f + 0x44, -3);
      frame();
    }
    EXPECT_EQ(hs(f + 0x58), -96);
    for (int i = 0; i < 13; ++i) {
      ps1_store<i16>(f + 0x44, 0);
      frame();
      rolls.push_back(hs(f + 0x58));
    }
    EXPECT_EQ(rolls, (std::vector<i32>{-88, -80, -72, -64, -56, -48, -40, -32, -24, -16, -8, 0, 0}));
    const i32 rnd = ps1_r16(work(f) + 6);  // the draw of the frame the wobble began
    const i32 start = slot == 0 ? (rnd & 0x30) >> 4 : 18 + ((rnd >> 6) & 3);
    EXPECT_EQ(hs(work(f) + 0x0C), start);
    frame();
    EXPECT_EQ(hs(f + 0x58), 4 * start - 70);
    EXPECT_EQ(hs(work(f) + 0x0C), start + 1);
    ps1_store<i16>(f + 0x44, 2);
    frame();
    EXPECT_EQ(hs(f + 0x58), 4 * start - 62);
    EXPECT_EQ(hs(work(f) + 0x0C), -1);
  }
}

// The near-pass sound once as the flyer sweeps close, again only after it
// has been far.
TEST_F(FormationTest, NearPassSound) {
  to_spiral();
  const Ps1Address f = fl(0);
  std::vector<std::string> heard;
  for (const u32 d : {0x240001u, 0x8FFFFu, 0x10000u, 0x240000u, 0x100000u, 0x240001u, 0x50000u}) {
    ps1_w32(f + 0x80, d);
    for (u32 i = 1; i < st17::kFlyers; ++i) ps1_w32(fl(i) + 0x80, 0x400000);
    kit_take_sounds();
    frame();
    const std::vector<i32> s = kit_take_sounds();
    heard.push_back(std::count(s.begin(), s.end(), 336) ? "336" : "-");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"-", "336", "-", "-", "-", "-", "336"}));
}
}  // namespace
}  // namespace air_battle
