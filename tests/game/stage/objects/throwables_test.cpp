// Throwables as the player meets them: handed off by a thrower, thrown over
// the kit's map through the class-0x60 walk, bounced, rested, blinked and
// burst, knocked back by the player's hit, and sunk in stage 0x0B's water.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using Row = i32 (*)(Ps1Address);
struct Ovl {
  u32 stage;
  Ps1Address frames;
  Row run;
  Row states[5];
};
#define THROWABLE_OVL(ns, stage, frames)                                                              \
  Ovl {                                                                                             \
    stage, frames, &ns::Stg_throwable_run, {                                                        \
      &ns::Stg_throwable_launch, &ns::Stg_throwable_fly, &ns::Stg_throwable_break,                  \
          &ns::Stg_step_launched_object_blink_out, &ns::Stg_throwable_draw_still                    \
    }                                                                                               \
  }
const Ovl kOverlays[] = {
    THROWABLE_OVL(st00, 0x00, 0x8011C81C), THROWABLE_OVL(st05, 0x05, 0x80132140),
    THROWABLE_OVL(st06, 0x06, 0x8012B690), THROWABLE_OVL(st09, 0x09, 0x8011E278),
    THROWABLE_OVL(st0a, 0x0A, 0x80116500), THROWABLE_OVL(st0b, 0x0B, 0x8011B728),
    THROWABLE_OVL(st13, 0x13, 0x8011754C), THROWABLE_OVL(st14, 0x14, 0x80115E30),
};

constexpr u8 kKind = 3;
constexpr Ps1Address kKinds60 = 0x801C0700;

class ThrowTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    load(kOverlays[0]);
  }
  // The overlay loaded with its frame tables (frame n: u 0x10 n, v 0x40 + n;
  // the second table u 0x80 + 0x10 n, v 0xC0 + n) and its state table.
  static void load(const Ovl& o) {
    kit_stage(o.stage, 0);
    for (u32 n = 0; n < 6; ++n) {
      kit_words(o.frames + 4 * n, {0x10 * n | (0x40 + n) << 16});
      kit_words(o.frames + 0x18 + 4 * n, {(0x80 + 0x10 * n) | (0xC0 + n) << 16});
    }
    for (u32 m = 0; m < 5; ++m) ps1_w32(o.frames + 0x30 + 4 * m, game_fn_addr(o.states[m]));
    kit_stage_table(kScratchKindTable60, kKinds60, {0, 0, 0, game_fn_addr(o.run)});
  }
  static ThrowableRecord& t(Ps1Address r) { return ps1_rec<ThrowableRecord>(r); }
  // A record as a thrower takes it: passive, held (mode 4) at a point.
  static Ps1Address held(i32 x, i32 y, i32 z, u8 subtype = 1) {
    const Ps1Address r = func_80031518();
    std::memset(ps1_to_host(r + 0x14), 0, sizeof(ThrowableRecord) - 0x14);  // as a fresh pool leaves it
    auto& o = t(r);
    o.flags = 1;
    o.kind = kKind;
    o.subtype = subtype;
    o.mode = 4;
    hold_at(r, x, y, z);
    return r;
  }
  static void hold_at(Ps1Address r, i32 x, i32 y, i32 z) {
    const i32 v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) t(r).pos_fx[a] = c_sll(v[a], 16);
  }
  static void throw_it(Ps1Address r, i16 direction, i32 speed, i32 lift) {
    auto& o = t(r);
    o.subtype = static_cast<u8>(o.subtype & ~1u);
    o.direction = direction;
    o.speed = speed;
    o.lift = lift;
    o.mode = 0;
  }
  static std::vector<i32> pos(Ps1Address r) { return {t(r).pos[0], t(r).pos[1], t(r).pos[2]}; }
  static std::vector<i32> vel(Ps1Address r) { return {t(r).vel[0], t(r).vel[1], t(r).vel[2]}; }
  static u32 hit_targets() { return (ps1_r32(kHitTargetWriteAddr) - kHitTargetListAddr) / 4; }
  // One frame of the object part of the play step; the hit-target list
  // starts empty, as the last frame's contact pass leaves it.
  static void step(void (*before_pairs)() = nullptr) {
    ps1_w32(kHitTargetWriteAddr, kHitTargetListAddr);
    kit_object_frame(before_pairs);
  }
};

// What a frame's pair pass sees: the spheres queued and the hit targets listed.
std::vector<std::string> g_spheres;
u32 g_targets;
void note_queues() {
  g_spheres = ObjectTest::spheres();
  g_targets = (ps1_r32(kHitTargetWriteAddr) - kHitTargetListAddr) / 4;
}

TEST_F(ThrowTest, AThrowerHandsItOffItArcsBouncesRestsBlinksThirtyFramesAndBursts) {
  // Held: the thrower moves it; it is drawn where it is held, and takes no part in hits.
  const Ps1Address r = held(1000, -300, 1400);
  for (i32 f = 0; f < 2; ++f) {
    hold_at(r, 1000 + 10 * f, -300, 1400);
    step(note_queues);
    EXPECT_EQ(t(r).mode, 4);
    EXPECT_EQ(pos(r), (std::vector<i32>{1000 + 10 * f, -300, 1400}));
    EXPECT_EQ(t(r).prev_pos[0], 1000 + 10 * f);
    EXPECT_EQ(t(r).spawn[3], 0);  // the frame index stands
    EXPECT_EQ(t(r).flags, 3);
    EXPECT_EQ(ps1_r32(r + 0x88), kThrowableSprite);
    EXPECT_EQ(t(r).sprite.colour, kThrowableGrey);
    EXPECT_EQ(t(r).sprite.pos[1], -316);
    EXPECT_TRUE(g_spheres.empty());
    EXPECT_EQ(g_targets, 0u);
    EXPECT_EQ(kit_shadows(), std::to_string(1000 + 10 * f) + ",-1,1400 60/512/0 299");
  }
  // Thrown: direction 0 (toward -z), speed 2 (-cos x 2 / 16 = 2 units a frame), lift 6.
  throw_it(r, 0, 2, 6);
  step(note_queues);
  EXPECT_EQ(t(r).mode, 1);
  EXPECT_EQ(vel(r), (std::vector<i32>{0, -1536, -512}));
  EXPECT_EQ(t(r).prev_pos[2], 1408);  // the first sweep starts four frames back
  EXPECT_EQ(t(r).speed, 0);
  EXPECT_EQ(t(r).airborne, 1);
  EXPECT_EQ(g_spheres, std::vector<std::string>{"8000/32 08000000 g" + std::to_string(t(r).id)});
  EXPECT_EQ(g_targets, 1u);

  // The flight: four ground contacts; each bounce keeps 160/256 of the
  // vertical speed it struck with and half the horizontal; the last is at
  // 0xA00 or less and stops it.
  struct Contact {
    i32 frame;
    std::vector<i32> vel;
    u8 mode;
  };
  const Contact want[] = {{20, {0, -5440, -256}, 1},  // struck at 8192 + 512
                          {41, {0, -3320, -128}, 1},   // struck at 4800 + 512
                          {54, {0, -2085, -64}, 1},    // 2824 + 512
                          {62, {0, 0, 0}, 3}};         // 1499 + 512: at rest
  std::vector<Contact> got;
  i32 frame = 1;
  for (; frame <= 62; ++frame) {
    const u8 index = t(r).spawn[3];
    step(note_queues);
    ASSERT_EQ(g_spheres.size(), 1u);
    // The state reads the cell before the frame index moves on.
    EXPECT_EQ(t(r).sprite.cell[0], 0x10 * index);
    EXPECT_EQ(t(r).sprite.cell[1], 0x40 + index);
    EXPECT_EQ(t(r).spawn[3], (index + 1) % 6);
    const auto sounds = kit_take_sounds();
    if (!sounds.empty()) {
      EXPECT_EQ(sounds, std::vector<i32>{kSoundThrowableHit});
      got.push_back({frame, vel(r), t(r).mode});
    }
  }
  ASSERT_EQ(got.size(), 4u);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].frame, want[i].frame);
    EXPECT_EQ(got[i].vel, want[i].vel);
    EXPECT_EQ(got[i].mode, want[i].mode);
  }
  EXPECT_EQ(t(r).accel[1], 0);
  EXPECT_EQ(t(r).pos[1], -1);
  // Each contact left an impact copy of the draw block (at its hit-volume point).
  const auto copies = kit_live_effects();
  ASSERT_EQ(copies.size(), 4u);
  for (const auto& c : copies) EXPECT_EQ(c.substr(0, 9), "131/0 f1 ");
  const std::vector<i32> rest = pos(r);

  // Thirty frames of blinking: every second frame for fifteen, then every frame.
  std::string blink;
  for (i32 f = 0; f < 30; ++f) {
    step();
    blink += t(r).sprite.colour == kThrowableLit ? '#' : '.';
  }
  EXPECT_EQ(blink, ".##..##..##..##.#.#.#.#.#.#.#.");
  EXPECT_EQ(t(r).flags & 1, 1);
  step();
  EXPECT_EQ(t(r).flags, 0);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
  EXPECT_EQ(kit_live_effects().back(),
            "128/66 f5 @" + std::to_string(rest[0]) + ",-1," + std::to_string(rest[2]));
  EXPECT_TRUE(kit_take_sounds().empty());
}

// The player's hit (a sphere of class 1 handing 0x20000000) knocks it back
// the way he faces; it is his from then on: its sphere, the bits that break
// it and its burst change.
void attacker(u32 value) {
  static constexpr Ps1Address kAttackerHit = 0x801C0800;
  ps1_w32(kAttackerHit, 0);
  ps1_w32(kAttackerHit + 4, 0);
  const Ps1Address at = kGameLocalsAddr + 0x700;
  const Ps1Address r = kPool60.first;  // the throwable: slot 0
  for (u32 a = 0; a < 4; ++a) ps1_w16(at + 2 * a, ps1_r16(r + 0x90 + 2 * a));
  func_800341BC(at, 32, 0, 0x2000, 0x7F, kAttackerHit, value, 0, 0);
}
u32 g_attack;
void attack() { attacker(g_attack); }

TEST_F(ThrowTest, AKnockBackSendsItTheWayThePlayerFacesAndSwapsItsSphereBreakBitsAndBurst) {
  struct Case {
    bool knocked;
    u32 bits;  // what then hits it
    bool breaks;
    const char* burst;
  } cases[] = {
      {false, 0x08000000, true, "128/66"}, {false, 0x02000000, true, "128/66"},
      {false, 0x04000000, false, ""},      {true, 0x04000000, true, "128/2"},
      {true, 0x10000000, true, "128/2"},   {true, 0x02000000, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.knocked) + " " + std::to_string(c.bits));
    SetUp();
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 1);  // its two classes meet the player's class 1
    ps1_w8(kClassMatrixAddr + 2, 0x80 >> 1);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1] = 1024;  // facing -x
    const Ps1Address r = held(1000, -300, 1000);
    ASSERT_EQ(r, kPool60.first);
    step();
    throw_it(r, 0, 2, 0);
    step();
    step();
    if (c.knocked) {
      g_attack = 0x20000000;
      step(attack);
      step(note_queues);  // reads the knock-back
      EXPECT_EQ(t(r).step, 1);
      EXPECT_EQ(vel(r), (std::vector<i32>{-8192, -4096 + 512, 0}));
      EXPECT_EQ(g_spheres.at(0).substr(0, 4), "4000");
      EXPECT_EQ(t(r).mode, 1);
    }
    g_attack = c.bits;
    step(attack);
    kit_take_sounds();
    const std::vector<i32> before = pos(r);
    step();
    EXPECT_EQ(t(r).flags == 0, c.breaks);
    if (c.breaks) EXPECT_EQ(kit_live_effects().back().substr(0, std::string(c.burst).size() + 3),
                            std::string(c.burst) + " f5");
    if (!c.breaks) EXPECT_NE(pos(r), before);  // flies on
  }
}

TEST_F(ThrowTest, AtTheFlightLimitItBlinksInTheAirAndAKnockBackDoesNotRestartTheCount) {
  ps1_w8(kClassMatrixAddr + 4, 0x80 >> 1);
  ps1_w8(kClassMatrixAddr + 2, 0x80 >> 1);
  const Ps1Address r = held(1000, -13000, 1000);
  step();
  throw_it(r, 0, 0, 0);
  step();
  for (i32 f = 1; f <= 150; ++f) step();
  EXPECT_EQ(t(r).mode, 1);
  EXPECT_EQ(t(r).spawn[0], 150);
  step();  // the 151st flight frame
  EXPECT_EQ(t(r).mode, 3);
  EXPECT_EQ(t(r).spawn[1], 0);
  EXPECT_LT(t(r).pos[1], -500);  // in mid-air
  // It keeps falling and bounces while it blinks.
  kit_take_sounds();
  i32 bounces = 0;
  for (i32 f = 0; f < 20; ++f) {
    step();
    bounces += static_cast<i32>(kit_take_sounds().size());
  }
  EXPECT_EQ(t(r).mode, 3);
  EXPECT_EQ(bounces, 1);
  EXPECT_EQ(t(r).spawn[1], 20);
  // A knock-back sends it flying with gravity; the next flight frame blinks again, afresh.
  g_attack = 0x20000000;
  step(attack);
  step();
  EXPECT_EQ(t(r).mode, 1);
  EXPECT_EQ(t(r).accel[1], 0x200);
  EXPECT_EQ(t(r).spawn[1], 22);  // it blinked on in the frames of the hit and of its reading
  step();
  EXPECT_EQ(t(r).mode, 3);
  EXPECT_EQ(t(r).spawn[1], 0);
  EXPECT_EQ(t(r).spawn[0], 150);
}

TEST_F(ThrowTest, APassiveObjectIgnoresHitsAndAnActiveOneBurstsOnItsHitResultUnlessItBlinks) {
  struct Case {
    u8 subtype, mode;
    bool breaks;
  } cases[] = {{1, 1, false}, {0, 1, true}, {0, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype * 10 + c.mode);
    SetUp();
    const Ps1Address r = held(1000, -300, 1000);
    step();
    throw_it(r, 0, 2, 0);
    t(r).subtype = c.subtype;
    step();
    t(r).mode = c.mode;
    t(r).spawn[3] = 2;
    t(r).hit_result = 5;  // what the contact pass writes
    step(note_queues);
    EXPECT_EQ(t(r).flags == 0, c.breaks);
    if (c.breaks) continue;
    EXPECT_EQ(t(r).hit_result, 0);
    EXPECT_EQ(t(r).spawn[3], c.subtype ? 2 : 3);
    EXPECT_EQ(g_spheres.size(), c.subtype ? 0u : 1u);
    EXPECT_EQ(g_targets, c.subtype ? 0u : 1u);
  }
  // A passive object's frame index is only brought back from 6.
  const Ps1Address r = held(1000, -300, 1000);
  t(r).spawn[3] = 6;
  step();
  EXPECT_EQ(t(r).spawn[3], 0);
}

TEST_F(ThrowTest, BrokenByOtherCodeItBurstsAtItsTruncatedPositionAndStillCastsItsShadow) {
  const Ps1Address r = held(1000, -300, 1000);
  step();
  throw_it(r, 0, 2, 0);
  step();
  t(r).mode = 2;
  t(r).pos_fx[0] = 0x03E8C000;  // 1000.75
  step(note_queues);
  EXPECT_EQ(t(r).flags, 0);
  EXPECT_EQ(t(r).pos[0], 1000);
  EXPECT_EQ(t(r).sprite.pos[1], t(r).pos[1]);  // no lift
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"128/66 f5 @1000," + std::to_string(t(r).pos[1]) + "," +
                                                         std::to_string(t(r).pos[2])});
  EXPECT_EQ(g_targets, 0u);
  EXPECT_EQ(kit_shadows(), "1000,-1," + std::to_string(t(r).pos[2]) + " 60/512/0 " + std::to_string(-1 - t(r).pos[1]));
}

TEST_F(ThrowTest, InStage0BItSinksAtHeightMinusOneAndAnyOtherContactThereIsSilent) {
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.terrain(2, 2, 1);  // a cell raised to -129: dry ground
  struct Case {
    u32 stage;
    i32 x, z;
    std::vector<i32> sounds;
    const char* fx;
    bool freed;
  } cases[] = {
      {0x0B, 1000, 1000, {kSoundThrowableSinks}, "25/0 f1", true},
      {0x0B, 1250, 1250, {kSoundThrowableHit}, "131/0 f1", false},
      {0x09, 1000, 1000, {kSoundThrowableHit}, "131/0 f1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage * 10000 + c.x);
    load(kOverlays[c.stage == 0x0B ? 5 : 3]);
    for (u32 i = 0; i < kEffectSlots; ++i) ps1_w8((i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32), 0);
    const Ps1Address r = held(c.x, -400, c.z);
    step();
    throw_it(r, 0, 0, 0);
    kit_take_sounds();
    std::vector<i32> sounds;
    for (i32 f = 0; f < 40 && sounds.empty(); ++f) {
      step();
      sounds = kit_take_sounds();
    }
    EXPECT_EQ(sounds, c.sounds);
    ASSERT_EQ(kit_live_effects().size(), 1u);
    const std::string fx = kit_live_effects()[0];
    EXPECT_EQ(fx.substr(0, std::string(c.fx).size()), c.fx);
    if (c.freed) {  // the splash stands where it sank
      const Ps1Address s = kEffectBank0.first;
      EXPECT_EQ(ps1_rec<EffectSlot>(s).pos_b[0], c.x);
      EXPECT_EQ(ps1_rec<EffectSlot>(s).pos_b[1], -1);
    }
    EXPECT_EQ(t(r).flags == 0, c.freed);
    if (t(r).flags) func_800318D8(r);
    Pool_flush_pending_frees();
  }
  // Moving along the water's surface into the slab: the impact copy, no
  // sound, and it turns back; in stage 0x09 the same contact sounds.
  for (u32 stage : {0x0Bu, 0x09u}) {
    SCOPED_TRACE(stage);
    load(kOverlays[stage == 0x0B ? 5 : 3]);
    for (u32 i = 0; i < kEffectSlots; ++i) ps1_w8((i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32), 0);
    const Ps1Address r = held(300, -1, 1490, 0);
    step();
    t(r).mode = 3;
    t(r).vel[2] = 0x1000;
    kit_take_sounds();
    for (i32 f = 0; f < 3; ++f) step();
    EXPECT_EQ(t(r).flags & 1, 1);
    EXPECT_EQ(t(r).vel[2], -0x1000);
    EXPECT_EQ(kit_live_effects().size(), 1u);
    EXPECT_EQ(kit_take_sounds(), stage == 0x0B ? std::vector<i32>{} : std::vector<i32>{kSoundThrowableHit});
    func_800318D8(r);
    Pool_flush_pending_frees();
  }
}

TEST_F(ThrowTest, EveryOverlayThrowsThroughItsOwnFrameAndStateTables) {
  for (const Ovl& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    for (u8 second : {u8{0}, u8{0x80}}) {
      SetUp();
      load(o);
      const Ps1Address r = held(1000, -300, 1000, static_cast<u8>(1 | second));
      step();
      throw_it(r, 1024, 4, 2);  // toward -x
      step(note_queues);
      EXPECT_EQ(t(r).mode, 1);
      EXPECT_EQ(vel(r), (std::vector<i32>{-1024, -512, 0}));
      EXPECT_EQ(t(r).sprite.cell[0], second ? 0x80 : 0x00);
      EXPECT_EQ(t(r).sprite.cell[1], second ? 0xC0 : 0x40);
      step();
      EXPECT_EQ(t(r).sprite.cell[0], second ? 0x90 : 0x10);
      EXPECT_EQ(pos(r), (std::vector<i32>{996, -300 - 2 + 2, 1000}));
    }
  }
}

}  // namespace
