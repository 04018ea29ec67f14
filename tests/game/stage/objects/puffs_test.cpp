// Puff emitters and particles: each form's draws in their order against the
// seeded generator, the emitters' ends, pauses and wrap, the particles'
// drift, growth and fade frame by frame, a full pool, and every overlay's
// routine table on the stage effect walk.
#include <algorithm>
#include <string>
#include <vector>

#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st19/st19.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u32 kPuffKind = 0x0B;

struct PuffCopy {
  u32 stage;
  Ps1Address table;
  i32 (*step)(Ps1Address);
  i32 (*rows[8])(Ps1Address);
};
#define PUFF_COPY(n, at)                                                                                      \
  PuffCopy {                                                                                                  \
    0x##n, at, st##n::Stg_puff_fx_step, {                                                                     \
      st##n::Stg_puff_emit_short, st##n::Stg_puff_emit_long, st##n::Stg_puff_emit_continuous,                 \
          st##n::Stg_puff_emit_burst, st##n::Stg_puff_particle_short, st##n::Stg_puff_particle_long,          \
          st##n::Stg_puff_particle_fast, st##n::Stg_puff_particle_burst                                       \
    }                                                                                                         \
  }
const PuffCopy kPuffCopies[] = {PUFF_COPY(05, 0x80137AB0), PUFF_COPY(06, 0x8012B92C), PUFF_COPY(08, 0x80118054),
                                PUFF_COPY(0b, 0x8011BC9C), PUFF_COPY(10, 0x80114A60), PUFF_COPY(19, 0x80118328)};

class Puffs : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    on(kPuffCopies[0]);
  }
  void on(const PuffCopy& c) {
    copy_ = &c;
    stage_effects(c.stage, {{kPuffKind, game_fn_addr(c.step)}});
    for (u32 i = 0; i < 8; ++i) ps1_w32(c.table + 4 * i, game_fn_addr(c.rows[i]));
  }
  // An emitter as a spawner makes it.
  static Ps1Address emitter(u8 type, u8 state, i8 base_life = 0, i8 run = 0) {
    const Ps1Address s = effect(1, kPuffKind, type, 1000, -300, 1200, 0x1C);
    ps1_w8(s + 0x09, state);
    ps1_w8(s + 0x0C, 0x5A);
    ps1_w8(s + 0x0E, static_cast<u8>(base_life));
    ps1_w8(s + 0x0F, static_cast<u8>(run));
    return s;
  }
  // A particle as its emitter makes it.
  static Ps1Address particle(u8 type, i8 life, i8 rise = 0) {
    const Ps1Address s = effect(3, kPuffKind, type, 500, -100, 600, 0x1C);
    ps1_w8(s + 0x0D, kPuffParticle);
    ps1_w8(s + 0x0E, static_cast<u8>(life));
    ps1_w8(s + 0x0F, static_cast<u8>(rise));
    auto& e = ps1_rec<EffectSpriteSlot>(s);
    e.sprite.colour = kPuffColour;
    e.sprite.cell[0] = 0x20;
    e.sprite.half_size = 10;
    return s;
  }
  static const EffectSpriteSlot& p(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s); }
  static i8 life(Ps1Address s) { return static_cast<i8>(ps1_r8(s + 0x0E)); }
  // The live particles in slot order.
  static std::vector<Ps1Address> particles() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (live(a) && ps1_r8(a + 0x0D) == kPuffParticle) out.push_back(a);
    }
    return out;
  }
  // Burns draws until the generator's next `k`-th draw gives `want` under `mask`.
  static void rand_until(u32 k, u32 mask, u32 want) {
    for (u32 i = 0; i < 64 && (rand_ahead(k) & mask) != want; ++i) psyq_rand();
    ASSERT_EQ(rand_ahead(k) & mask, want);
  }
  const PuffCopy* copy_ = nullptr;
};

// One emitting step of each form from state 0: the draws in their order
// (life, positions, half size, then the state's advance) and what they give.
TEST_F(Puffs, EachEmitterDrawsInItsOrder) {
  struct Want {
    i32 life, x, y, z, half, state;
    i8 rise;
  };
  struct Case {
    u8 type;
    i8 base_life, run;
    u32 draws;
    Want (*want)(const u32* r);
  };
  const Case cases[] = {
      {kPuffShort, 0, 0, 2,
       [](const u32* r) { return Want{8, 1000, -300, 1200, 1 + i32(r[0] & 1), i32(r[1] & 1), 0}; }},
      {kPuffLong, 0, 0, 5,
       [](const u32* r) {
         return Want{16, 1000 + i32(r[1] & 3), -300 + i32(r[2] & 3), 1200 + i32(r[0] & 3), 2 + i32(r[3] & 1),
                     i32(r[4] & 3), 0};
       }},
      {kPuffContinuous, 0, 1, 5,
       [](const u32* r) {
         return Want{64 - i32(r[0] & 15), 1000 - i32(r[1] & 127), -300, 1200 - i32(r[2] & 127),
                     220 + i32(r[3] & 63), i32(r[4] & 3), 1};
       }},
      {kPuffBurst, 10, -3, 5,
       [](const u32* r) {
         return Want{10 - i32(r[0] & 15), 1000 - i32(r[1] & 63), -300, 1200 - i32(r[2] & 63), 160 + i32(r[3] & 31),
                     i32(r[4] & 1), -3};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    SetUp();
    psyq_rand();  // a little way into the sequence
    const Ps1Address e = emitter(c.type, 0, c.base_life, c.run);
    u32 r[5];
    for (u32 i = 0; i < 5; ++i) r[i] = rand_ahead(i);
    const Want w = c.want(r);
    const u32 calls = psyq_rand_calls();
    copy_->step(e);  // outside the walk: the particle is not stepped yet
    EXPECT_EQ(draws_since(calls), c.draws);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 1u);
    const auto& q = p(ps[0]);
    EXPECT_EQ(q.flags, 3);
    EXPECT_EQ(q.kind, kPuffKind);
    EXPECT_EQ(q.subtype, c.type);
    EXPECT_EQ(q.spawn[0], 0x5A);
    EXPECT_EQ(life(ps[0]), w.life);
    EXPECT_EQ(static_cast<i8>(q.spawn[3]), w.rise);
    EXPECT_EQ(q.sprite.tpage, kPuffTpage);
    EXPECT_EQ(q.sprite.clut, kPuffClut);
    EXPECT_EQ(q.sprite.colour, kPuffColour);
    EXPECT_EQ(q.sprite.cell[0] | q.sprite.cell[1] << 8, kPuffCell);
    EXPECT_EQ(q.sprite.pos[0], w.x);
    EXPECT_EQ(q.sprite.pos[1], w.y);
    EXPECT_EQ(q.sprite.pos[2], w.z);
    EXPECT_EQ(q.sprite.half_size, w.half);
    EXPECT_EQ(p(e).state, w.state);
    EXPECT_TRUE(live(e));
  }
}

// Off-period steps draw only the advance; ended emitters are freed without
// a draw; a continuous emitter switched off does nothing, and its state
// wraps at 256 once it runs again.
TEST_F(Puffs, EmittersEndPauseAndWrap) {
  struct Case {
    u8 type, state;
    i8 run;
    u32 draws;
    bool freed;
  };
  const Case cases[] = {
      {kPuffShort, 1, 0, 1, false},  {kPuffShort, 6, 0, 1, false},  {kPuffShort, 7, 0, 0, true},
      {kPuffBurst, 7, 0, 0, true},   {kPuffLong, 47, 0, 1, false},  {kPuffLong, 48, 0, 0, true},
      {kPuffLong, 17, 0, 1, false},  {kPuffContinuous, 3, 1, 1, false},
      {kPuffContinuous, 0, 0, 0, false}, {kPuffContinuous, 0, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " state " << int(c.state) << " run " << int(c.run));
    SetUp();
    const Ps1Address e = emitter(c.type, c.state, 10, c.run);
    const u32 adv = rand_ahead(0) & (c.type == kPuffLong || c.type == kPuffContinuous ? 3 : 1);
    const u32 calls = psyq_rand_calls();
    stage_frame();
    EXPECT_EQ(draws_since(calls), c.draws);
    EXPECT_EQ(live(e), !c.freed);
    EXPECT_TRUE(particles().empty());
    if (!c.freed) EXPECT_EQ(p(e).state, c.state + (c.draws ? adv : 0));
  }
  SetUp();
  const Ps1Address e = emitter(kPuffContinuous, 0xFF, 0, 0);
  stage_frame();
  EXPECT_EQ(p(e).state, 0xFF);
  ps1_w8(e + 0x0F, 1);  // the owner switches it on
  rand_until(0, 3, 3);
  stage_frame();
  EXPECT_EQ(p(e).state, 2) << "255 + 3 wraps";
}

// An advance of 0 lets an emitter emit on consecutive frames; a long one
// started between its periods emits only when its state lands on 16 or 32.
TEST_F(Puffs, AnEmitterMayEmitOnConsecutiveFrames) {
  const Ps1Address e = emitter(kPuffShort, 0);
  rand_until(1, 1, 0);  // the first step's advance
  copy_->step(e);
  rand_until(1, 1, 1);
  copy_->step(e);
  EXPECT_EQ(particles().size(), 2u);
  EXPECT_EQ(p(e).state, 1);

  SetUp();
  const Ps1Address l = emitter(kPuffLong, 14);
  rand_until(0, 3, 3);  // 14 + 3 = 17 steps over 16
  copy_->step(l);
  EXPECT_EQ(p(l).state, 17);
  EXPECT_TRUE(particles().empty());
  ps1_w8(l + 0x09, 15);
  rand_until(0, 3, 1);  // 15 + 1 lands on 16
  copy_->step(l);
  EXPECT_TRUE(particles().empty());
  const u32 adv = rand_ahead(4) & 3;  // after the emission's four draws
  copy_->step(l);
  EXPECT_EQ(particles().size(), 1u);
  EXPECT_EQ(p(l).state, 16 + adv);
}

// With every slot taken the emitter still advances (one draw) and makes nothing.
TEST_F(Puffs, AFullPoolMakesNoParticleAndTheEmitterGoesOn) {
  const Ps1Address e = emitter(kPuffBurst, 0, 10, 1);
  fill_effect_pool(0);
  const u32 adv = rand_ahead(0) & 1;
  const u32 calls = psyq_rand_calls();
  copy_->step(e);
  EXPECT_EQ(draws_since(calls), 1u);
  EXPECT_EQ(p(e).state, adv);
  EXPECT_TRUE(particles().empty());
}

// The short and long particles frame by frame: three draws a step (x, z,
// y), the u byte's steps by life, growth on even lives, the fade, the free.
TEST_F(Puffs, DriftingParticlesFrameByFrame) {
  struct Case {
    u8 type;
    i8 life;
    std::vector<u32> us;  // the u byte after each step
    u32 colour;
  };
  const Case cases[] = {
      {kPuffShort, 8, {0x20, 0x20, 0x40, 0x40, 0x40, 0x60, 0x60, 0x60}, 0x2E303030},
      {kPuffLong, 16, {0x20, 0x20, 0x20, 0x20, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60},
       0x2E202020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    SetUp();
    const Ps1Address s = particle(c.type, c.life);
    i32 x = 500, y = -100, z = 600, half = 10;
    std::vector<u32> us;
    for (i32 l = c.life; l > 0; --l) {
      const u32 rx = rand_ahead(0), rz = rand_ahead(1), ry = rand_ahead(2);
      const u32 calls = psyq_rand_calls();
      stage_frame();
      ASSERT_EQ(draws_since(calls), 3u);
      x += rx & 1;
      z += rz & 1;
      y -= (l & 1 ? 1 : 2) + i32(ry & 1);
      if (!(l & 1)) ++half;
      EXPECT_EQ(p(s).sprite.pos[0], x);
      EXPECT_EQ(p(s).sprite.pos[1], y);
      EXPECT_EQ(p(s).sprite.pos[2], z);
      EXPECT_EQ(p(s).sprite.half_size, half);
      EXPECT_EQ(life(s), l - 1);
      us.push_back(p(s).sprite.cell[0]);
    }
    EXPECT_EQ(us, c.us);
    EXPECT_EQ(p(s).sprite.colour, c.colour);
    const u32 calls = psyq_rand_calls();
    stage_frame();
    EXPECT_FALSE(live(s));
    EXPECT_EQ(draws_since(calls), 0u);
  }
}

// Fast and burst particles: rise, spread to negative x and z, growth by 2
// and a fade of 0x010101 that reaches black at life 64 and stays black
// (the command byte intact) for longer lives; a life of 0 or less is freed
// on the first step without moving.
TEST_F(Puffs, FastAndBurstParticlesRiseAndFadeToBlack) {
  struct Case {
    u8 type;
    i8 life, rise;
    u32 colour;
  };
  const Case cases[] = {
      {kPuffContinuous, 64, 1, 0x2E000000}, {kPuffContinuous, 20, 1, 0x2E2C2C2C},
      {kPuffBurst, 70, -3, 0x2E000000},     {kPuffBurst, 127, 5, 0x2E000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " life " << int(c.life));
    SetUp();
    const Ps1Address s = particle(c.type, c.life, c.rise);
    const u32 spread = c.type == kPuffContinuous ? 7 : 3;
    const i32 rise = c.type == kPuffContinuous ? 10 : c.rise;
    i32 x = 500, y = -100, z = 600;
    for (i32 l = c.life; l > 0; --l) {
      const u32 rx = rand_ahead(0), rz = rand_ahead(1), ry = rand_ahead(2);
      stage_frame();
      x -= rx & spread;
      z -= rz & spread;
      y -= rise + i32(ry & spread);
      ASSERT_EQ(p(s).sprite.pos[0], c_s16(x)) << l;
      ASSERT_EQ(p(s).sprite.pos[1], c_s16(y)) << l;
      ASSERT_EQ(p(s).sprite.pos[2], c_s16(z)) << l;
      ASSERT_EQ(p(s).sprite.half_size, 10 + 2 * (c.life - l + 1)) << l;
    }
    EXPECT_EQ(p(s).sprite.colour, c.colour);
    stage_frame();
    EXPECT_FALSE(live(s));
  }
  for (i8 l : {0, -5}) {
    SetUp();
    const Ps1Address s = particle(kPuffBurst, l, 4);
    const u32 calls = psyq_rand_calls();
    stage_frame();
    EXPECT_FALSE(live(s));
    EXPECT_EQ(draws_since(calls), 0u);
    EXPECT_EQ(p(s).sprite.pos[1], -100);
  }
}

// Through the walk: a short emitter's whole life leaves its particles to
// fade out, every slot freed at the end; each overlay's table is read.
TEST_F(Puffs, EveryOverlayRunsAShortPuffToItsEnd) {
  for (const PuffCopy& c : kPuffCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    const Ps1Address e = emitter(kPuffShort, 0);
    u32 most = 0, f = 0;
    for (; f < 40 && !kit_live_effects().empty(); ++f) {
      stage_frame();
      most = std::max<u32>(most, static_cast<u32>(particles().size()));
    }
    EXPECT_FALSE(live(e));
    EXPECT_TRUE(kit_live_effects().empty());
    EXPECT_GE(most, 2u) << "states 0 and 4 emit at least";
    EXPECT_LT(f, 40u);
  }
}

// What the picture shows: a particle subtracts its texels, scaled by its
// colour, from the picture under it; one that has faded to black (a burst
// particle of life 70 included) leaves the picture as it was.
TEST_F(Puffs, AFadedParticleSubtractsNothingFromThePicture) {
  constexpr u16 kGrey = 0x4210;  // 16 in each channel
  // The puff texture: page 0x004E (4-bit, x 896, y 0), the cell from u 0x20
  // all index 1; the palette 0x3D48 (x 128, y 245) whose entry 1 is
  // semi-transparent white.
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 904; x < 912; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[245 * PC_VRAM_WIDTH + 128 + 1] = 0xFFFF;
  struct Case {
    i8 life;
    u32 steps;
  };
  for (const Case& c : {Case{20, 0}, Case{20, 10}, Case{64, 64}, Case{70, 70}}) {
    SCOPED_TRACE(testing::Message() << int(c.life) << " after " << c.steps);
    const Ps1Address s = particle(kPuffBurst, c.life, 0);
    for (u32 f = 0; f < c.steps; ++f) st05::Stg_puff_particle_burst(s);
    auto& e = ps1_rec<EffectSpriteSlot>(s);
    for (int a = 0; a < 3; ++a) e.sprite.pos[a] = 0;
    e.sprite.pos[2] = 1536;
    e.sprite.half_size = 64;
    e.sprite.tpage = kPuffTpage;
    e.sprite.clut = kPuffClut;
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
    Actor_draw_pool_48();
    kit_draw_world();
    const u16 centre = kit_pixel(160, 120) & 0x7FFF;
    if (c.steps < 64)
      EXPECT_LT(centre & 0x1F, 16) << "darkened by the subtraction";
    else
      EXPECT_EQ(centre, kGrey);
    EXPECT_EQ(kit_pixel(20, 20) & 0x7FFF, kGrey) << "outside the quad";
    SetUp();
    for (u32 y = 0; y < 32; ++y)
      for (u32 x = 904; x < 912; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
    vram[245 * PC_VRAM_WIDTH + 128 + 1] = 0xFFFF;
  }
}

}  // namespace
