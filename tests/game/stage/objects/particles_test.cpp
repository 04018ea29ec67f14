// Particle emitters and bursts on the stage effect walk: the emitter warmed
// or not, its particles' life, grey and growth, the stop by mode 2, the
// emission that finds no slot; bursts' angles and draws, a piece's rise and
// fade, the quad copied into the sprite queue, and every overlay's tables.
#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st19/st19.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kPoint = 0x801CE000;  // three i16 a script hands over
constexpr u32 kIdleKind = 0x10;           // a stage kind whose routine does nothing

struct EmitterCopy {
  u32 stage;
  Ps1Address states;
  i32 (*spawn)(Ps1Address, i32, i32, i32, i32, i32);
  i32 (*run)(Ps1Address);
  i32 (*start)(Ps1Address);
  i32 (*fade)(Ps1Address);
};
const EmitterCopy kEmitterCopies[] = {
    {0x00, 0x8011CD54, st00::Stg_particle_emitter_spawn_warmed, st00::Stg_particle_emitter_run,
     st00::Stg_particle_start, st00::Stg_particle_fade_step},
    {0x02, 0x80107AB8, st02::Stg_particle_emitter_spawn_warmed, st02::Stg_particle_emitter_run,
     st02::Stg_particle_start, st02::Stg_particle_fade_step},
    {0x03, 0x801171D8, st03::Stg_particle_emitter_spawn_warmed, st03::Stg_particle_emitter_run,
     st03::Stg_particle_start, st03::Stg_particle_fade_step},
    {0x0A, 0x80116574, st0a::Stg_particle_emitter_spawn_warmed, st0a::Stg_particle_emitter_run,
     st0a::Stg_particle_start, st0a::Stg_particle_fade_step},
    {0x0B, 0x8011BC60, st0b::Stg_particle_emitter_spawn_warmed, st0b::Stg_particle_emitter_run,
     st0b::Stg_particle_start, st0b::Stg_particle_fade_step},
    {0x17, 0x8011B0AC, st17::Stg_particle_emitter_spawn_warmed, st17::Stg_particle_emitter_run,
     st17::Stg_particle_start, st17::Stg_particle_fade_step},
    {0x19, 0x801182EC, st19::Stg_particle_emitter_spawn_warmed, st19::Stg_particle_emitter_run,
     st19::Stg_particle_start, st19::Stg_particle_fade_step},
};

struct BurstCopy {
  u32 stage;
  Ps1Address sprite_rows, quad_rows, states;
  void (*radial)(i32, i32, i32, i32);
  void (*arc)(i32, i32, i32, i32, i32, i32);
  i32 (*step)(Ps1Address);
  i32 (*init)(Ps1Address);
  i32 (*rise)(Ps1Address);
  i32 (*fade)(Ps1Address);
};
const BurstCopy kBurstCopies[] = {
    {0x0B, 0x8011BD6C, 0x8011BE0C, 0x8011BE20, st0b::Stg_fx_spawn_radial_burst, st0b::Stg_fx_spawn_arc_burst,
     st0b::Stg_object_step_then_fill_packet, st0b::Stg_effect_init_lifetime, st0b::Stg_effect_rise_to_apex,
     st0b::Stg_effect_fade_step},
    {0x0E, 0x80110B3C, 0x80110BDC, 0x80110BF0, st0e::Stg_fx_spawn_radial_burst, st0e::Stg_fx_spawn_arc_burst,
     st0e::Stg_object_step_then_fill_packet, st0e::Stg_effect_init_lifetime, st0e::Stg_effect_rise_to_apex,
     st0e::Stg_effect_fade_step},
};

// The slot-free routine the stage data names for the last mode: any routine
// that frees an effect slot.
Ps1Address free_row() { return game_fn_addr(StgFx_spray_release); }

class Particles : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    emitter_on(kEmitterCopies[4]);  // stage 0B
  }
  void emitter_on(const EmitterCopy& c) {
    copy_ = &c;
    stage_effects(c.stage, {{0, game_fn_addr(c.run)}, {kIdleKind, game_fn_addr(StgFx_idle_effect_substate_1)}});
    kit_words(c.states, {game_fn_addr(c.start), game_fn_addr(c.fade), free_row()});
  }
  Ps1Address spawn(i16 x, i16 y, i16 z, i32 half, i32 growth, i32 warm, i32 rise, i32 keep = 0) {
    ps1_store<i16>(kPoint, x);
    ps1_store<i16>(kPoint + 2, y);
    ps1_store<i16>(kPoint + 4, z);
    return static_cast<Ps1Address>(copy_->spawn(kPoint, half, growth, warm, rise, keep));
  }
  // The live particles (subtype 1) in slot order.
  static std::vector<Ps1Address> particles() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (live(a) && ps1_r8(a + 2) == 0 && ps1_r8(a + 3) == kParticleSubtype) out.push_back(a);
    }
    return out;
  }
  static const ParticleSlot& p(Ps1Address a) { return ps1_rec<ParticleSlot>(a); }
  const EmitterCopy* copy_ = nullptr;
};

// Without a warm-up the first particle comes on the 8th step, five draws
// made in their order: life, x, z, texel u, the next period.
TEST_F(Particles, AnEmissionDrawsFiveNumbersInOrder) {
  const Ps1Address e = spawn(100, -50, 200, 20, 3, 0, -2, 1);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(ps1_r8(e + 6) & kKeepAcrossAreas, kKeepAcrossAreas);
  for (int f = 0; f < 7; ++f) stage_frame();
  EXPECT_TRUE(particles().empty());
  const u32 r[5] = {rand_ahead(0), rand_ahead(1), rand_ahead(2), rand_ahead(3), rand_ahead(4)};
  const u32 calls = psyq_rand_calls();
  copy_->run(e);  // the 8th step, outside the walk: the particle is not stepped yet
  EXPECT_EQ(draws_since(calls), 5u);
  const auto ps = particles();
  ASSERT_EQ(ps.size(), 1u);
  const auto& q = p(ps[0]);
  EXPECT_EQ(q.flags, 1);
  EXPECT_EQ(q.mode, 0);
  EXPECT_EQ(q.spawn[1], 64 + 2 * (r[0] & 7));
  EXPECT_EQ(q.sprite.pos[0], 100 + static_cast<i32>(r[1] & 15));
  EXPECT_EQ(q.sprite.pos[1], -50);
  EXPECT_EQ(q.sprite.pos[2], 200 + static_cast<i32>(r[2] & 15));
  EXPECT_EQ(q.sprite.cell[0], 32 * ((r[3] & 3) + 1));
  EXPECT_EQ(q.sprite.cell[1], 0);
  EXPECT_EQ(ps1_r32(ps[0] + 0x14), kParticleTexture);
  EXPECT_EQ(q.sprite.half_size, 20);
  EXPECT_EQ(q.rise, -2);
  EXPECT_EQ(q.emitter, e);
  EXPECT_EQ(q.enable & kKeepAcrossAreas, kKeepAcrossAreas);
  EXPECT_EQ(p(e).sub_step, r[4] & 3);
}

TEST_F(Particles, WarmUpPreStepsOnlyTheFirstParticle) {
  const u32 calls = psyq_rand_calls();
  const u32 life = 64 + 2 * (rand_ahead(0) & 7);
  const Ps1Address e = spawn(0, 0, 0, 10, 2, 30, -3);
  EXPECT_EQ(p(e).sprite.angle, 0) << "the warm-up is used up";
  const auto ps = particles();
  ASSERT_GE(ps.size(), 2u);
  EXPECT_EQ(draws_since(calls), 5 * ps.size());
  // The first: started and faded 30 times at once, already drawn.
  const auto& first = p(ps[0]);
  EXPECT_EQ(first.flags, 3);
  EXPECT_EQ(first.mode, 1);
  EXPECT_EQ(first.spawn[1], life - 30);
  EXPECT_EQ(first.sprite.colour, kFadeColour + (life - 30) * kGreyStep);
  EXPECT_EQ(first.sprite.half_size, 10 + 30 * 2);
  EXPECT_EQ(first.sprite.pos[1], -90);
  for (size_t i = 1; i < ps.size(); ++i) {
    EXPECT_EQ(p(ps[i]).mode, 0) << i;
    EXPECT_EQ(p(ps[i]).flags, 1) << i;
    EXPECT_EQ(p(ps[i]).sprite.pos[1], 0) << i;
  }
}

// A particle's frames: grey darkening by one level a frame, growing and
// rising; black at life 0 and freed the frame after.
TEST_F(Particles, AParticleFadesOverItsLifeThenFrees) {
  const Ps1Address e = spawn(0, 0, 0, 0x80, 1, 8, 5);  // 128 reads as -128
  const auto ps = particles();
  ASSERT_EQ(ps.size(), 1u);
  const Ps1Address q = ps[0];
  // Pre-stepped 8 times by the emission.
  const u32 life = p(q).spawn[1];
  EXPECT_EQ(p(q).sprite.half_size, -128 + 8);
  EXPECT_EQ(p(q).sprite.pos[1], 40);
  ps1_w8(e + 2, kIdleKind);  // the emitter no longer stepped: no more particles
  for (u32 f = 1; f < life; ++f) {
    stage_frame();
    EXPECT_EQ(p(q).sprite.colour, kFadeColour + (life - f) * kGreyStep) << f;
  }
  EXPECT_EQ(p(q).sprite.half_size, -128 + 8 + static_cast<i32>(life) - 1);
  stage_frame();
  EXPECT_EQ(p(q).mode, 2);
  EXPECT_EQ(p(q).sprite.colour, kFadeColour);
  EXPECT_TRUE(live(q));
  stage_frame();
  EXPECT_FALSE(live(q));
}

// Mode 2 frees the emitter on its next step; its particles end at once when
// they read mode 2 at its address, whoever now holds the slot.
TEST_F(Particles, AStopByMode2ReachesParticlesThroughTheSlotAddress) {
  const Ps1Address e = spawn(0, 0, 0, 8, 0, 8, 0);
  ASSERT_EQ(particles().size(), 1u);
  const Ps1Address q = particles()[0];
  ps1_w8(e + kRecMode, kEmitterStop);
  stage_frame();
  EXPECT_FALSE(live(e));
  // The particle saw mode 2 in the same walk: black, and freed next.
  EXPECT_EQ(p(q).mode, 2);
  EXPECT_EQ(p(q).spawn[1], 0);
  EXPECT_EQ(p(q).sprite.colour, kFadeColour);
  stage_frame();
  EXPECT_FALSE(live(q));

  // A reused slot: a record of another kind there in mode 2 ends the
  // particle; in mode 1 it does not.
  for (u8 mode : {1, 2}) {
    SetUp();
    const Ps1Address e2 = spawn(0, 0, 0, 8, 0, 8, 0);
    const Ps1Address q2 = particles().at(0);
    ps1_w8(e2 + 2, kIdleKind);
    ps1_w8(e2 + kRecMode, mode);
    stage_frame();
    EXPECT_EQ(p(q2).mode, mode == 2 ? 2 : 1) << int(mode);
  }
}

// An emission that finds the pool full leaves the counter at 8: the next
// comes 256 increments later.
TEST_F(Particles, AnEmissionWithoutASlotWaitsForTheCounterToWrap) {
  const Ps1Address e = spawn(0, 0, 0, 8, 0, 0, 0);
  ps1_w8(e + kRecSubStep, 7);
  fill_effect_pool(0);
  const u32 calls = psyq_rand_calls();
  copy_->run(e);
  EXPECT_EQ(p(e).sub_step, 8);
  EXPECT_EQ(draws_since(calls), 0u);
  Pool_reset_actor_pools(1);  // everything freed
  const Ps1Address e2 = spawn(0, 0, 0, 8, 0, 0, 0);
  ps1_w8(e2 + kRecSubStep, 8);
  ps1_w8(e2 + 2, kIdleKind);
  for (int i = 0; i < 255; ++i) copy_->run(e2);
  EXPECT_TRUE(particles().empty());
  copy_->run(e2);
  EXPECT_EQ(particles().size(), 1u);
}

TEST_F(Particles, ASpawnWithTheTableFullAnswersNull) {
  fill_effect_pool(0);
  EXPECT_EQ(spawn(0, 0, 0, 8, 0, 30, 0), 0u);
}

// Every copy reads its own overlay's state table.
TEST_F(Particles, EveryOverlaysCopyRunsItsOwnStateTable) {
  for (const EmitterCopy& c : kEmitterCopies) {
    SetUp();
    emitter_on(c);
    const Ps1Address e = spawn(0, 0, 0, 8, 1, 8, -1);
    const auto ps = particles();
    ASSERT_EQ(ps.size(), 1u) << c.stage;
    EXPECT_EQ(p(ps[0]).sprite.half_size, 16) << c.stage;
    ps1_w8(e + kRecMode, kEmitterStop);
    stage_frame();
    stage_frame();
    EXPECT_FALSE(live(ps[0])) << c.stage;
    EXPECT_FALSE(live(e)) << c.stage;
  }
}

class Bursts : public ObjectTest {
 protected:
  static constexpr u32 kRow = 2;
  void SetUp() override {
    ObjectTest::SetUp();
    on(kBurstCopies[1]);  // stage 0E
  }
  void on(const BurstCopy& c) {
    copy_ = &c;
    stage_effects(c.stage, {{kBurstKind, game_fn_addr(c.step)}});
    kit_words(c.states, {game_fn_addr(c.init), game_fn_addr(c.rise), game_fn_addr(c.fade), free_row()});
    // Row 2 of each table: speed 100, rising at -10 and slowing by 2.
    const Ps1Address s = c.sprite_rows + 16 * kRow;
    kit_words(s, {static_cast<u32>(100 | (-10 & 0xFFFF) << 16), 2u | 24u << 16, 0x3C88002Eu, 0x0000A040u});
    const Ps1Address q = c.quad_rows + 20 * kRow;
    kit_words(q, {static_cast<u32>(100 | (-10 & 0xFFFF) << 16), 2u | 24u << 16, 0x3C480010u, 0x002E101Fu,
                  0x1F1F1F00u});
    ps1_store<i16>(kPoint, 300);
    ps1_store<i16>(kPoint + 2, -40);
    ps1_store<i16>(kPoint + 4, 700);
  }
  static std::vector<Ps1Address> pieces() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (live(a) && ps1_r8(a + 2) == kBurstKind) out.push_back(a);
    }
    return out;
  }
  static const BurstSlot& b(Ps1Address a) { return ps1_rec<BurstSlot>(a); }
  static void expect_angle(Ps1Address s, i32 angle) {
    EXPECT_EQ(b(s).vel[0], c_s16(c_sra(100 * rsin(angle), 12))) << angle;
    EXPECT_EQ(b(s).vel[2], c_s16(c_sra(100 * rcos(angle), 12))) << angle;
  }
  const BurstCopy* copy_ = nullptr;
};

// Radial: one start draw, then a draw a piece; the step is a quarter turn
// for four pieces plus 0-63 a piece.
TEST_F(Bursts, RadialPiecesSpreadRoundATurn) {
  i32 angle = static_cast<i32>(rand_ahead(0) & 0xFFF);
  std::vector<i32> angles;
  for (u32 i = 0; i < 4; ++i) {
    angles.push_back(angle);
    angle += 1024 + static_cast<i32>(rand_ahead(1 + i) & 63);
  }
  const u32 calls = psyq_rand_calls();
  copy_->radial(0, kRow, 4, kPoint);
  EXPECT_EQ(draws_since(calls), 5u);
  const auto ps = pieces();
  ASSERT_EQ(ps.size(), 4u);
  for (u32 i = 0; i < 4; ++i) {
    expect_angle(ps[i], angles[i]);
    const auto& s = b(ps[i]);
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.subtype, 0);
    EXPECT_EQ(s.spawn[0], kRow);
    EXPECT_EQ(s.sprite.colour, kBurstColour);
    EXPECT_EQ(s.sprite.pos[0], 300);
    EXPECT_EQ(s.sprite.pos[1], -40);
    EXPECT_EQ(s.sprite.pos[2], 700);
    EXPECT_EQ(s.vel[1], -10);
    EXPECT_EQ(s.accel_y, 2);
    EXPECT_EQ(s.sprite.half_size, 24);
    EXPECT_EQ(ps1_r32(ps[i] + 0x14), 0x3C88002Eu);
    EXPECT_EQ(s.sprite.cell[0], 0x40);
    EXPECT_EQ(s.sprite.cell[1], 0xA0);
  }
}

// Draw counts whatever happens to the pieces: one piece still draws twice; a
// full pool spawns nothing but draws the same; a negative count draws the
// start only.
TEST_F(Bursts, RandomDrawsDoNotDependOnFreeSlots) {
  struct Case {
    i32 count;
    u32 leave, draws, spawned;
  } cases[] = {{1, 64, 2, 1}, {4, 0, 5, 0}, {4, 2, 5, 2}, {8, 64, 9, 8}, {-3, 64, 1, 0}};
  for (const Case& c : cases) {
    SetUp();
    if (c.leave < 64) fill_effect_pool(c.leave);
    const u32 calls = psyq_rand_calls();
    copy_->radial(0, kRow, c.count, kPoint);
    EXPECT_EQ(draws_since(calls), c.draws) << c.count << " " << c.leave;
    EXPECT_EQ(pieces().size(), c.spawned) << c.count << " " << c.leave;
  }
}

TEST_F(Bursts, ArcPiecesStepFromTheFirstAngleWithoutAStartDraw) {
  std::vector<i32> angles;
  i32 angle = 0;
  for (u32 i = 0; i < 4; ++i) {
    angles.push_back(angle);
    angle += 256 + static_cast<i32>(rand_ahead(i) & 63);
  }
  const u32 calls = psyq_rand_calls();
  copy_->arc(0, kRow, 4, kPoint, 0, 1024);
  EXPECT_EQ(draws_since(calls), 4u);
  const auto ps = pieces();
  ASSERT_EQ(ps.size(), 4u);
  for (u32 i = 0; i < 4; ++i) expect_angle(ps[i], angles[i]);
  // A backward arc steps by a division truncated toward zero: -1000 / 3 = -333.
  SetUp();
  const i32 first = 2000 - 333 + static_cast<i32>(rand_ahead(0) & 63);
  copy_->arc(0, kRow, 3, kPoint, 2000, 1000);
  expect_angle(pieces().at(1), first);
}

TEST_F(Bursts, ABurstOfNoPiecesStopsNamingItsSpawner) {
  for (const BurstCopy& c : kBurstCopies) {
    SetUp();
    on(c);
    EXPECT_DEATH(c.radial(0, kRow, 0, kPoint), "Stg_fx_spawn_radial_burst: a burst of 0 pieces");
    EXPECT_DEATH(c.arc(0, kRow, 0, kPoint, 0, 100), "Stg_fx_spawn_arc_burst: a burst of 0 pieces");
  }
}

// A piece rises while its y speed is negative, then fades over 16 frames
// (grey 120 down to 0) still falling, and is freed after.
TEST_F(Bursts, APieceRisesToItsApexThenFadesSixteenFrames) {
  copy_->arc(0, kRow, 1, kPoint, 0, 0);  // angle 0: x speed 0, z speed 100
  const Ps1Address s = pieces().at(0);
  stage_frame();  // start: drawn by the pool from now on
  EXPECT_EQ(b(s).flags, 3);
  EXPECT_EQ(b(s).mode, 1);
  EXPECT_EQ(b(s).fade, 16);
  const i16 ys[] = {-48, -54, -58, -60, -60};  // speeds -8, -6, -4, -2, 0
  for (u32 f = 0; f < 5; ++f) {
    stage_frame();
    EXPECT_EQ(b(s).sprite.pos[1], ys[f]) << f;
    EXPECT_EQ(b(s).sprite.pos[2], 700 + 100 * static_cast<i32>(f + 1)) << f;
  }
  EXPECT_EQ(b(s).mode, 2) << "at the apex";
  for (u32 f = 1; f <= 16; ++f) {
    stage_frame();
    const u32 g = 8 * (16 - f);
    EXPECT_EQ(b(s).sprite.colour, 0x2E000000u | g << 16 | g << 8 | g) << f;
    EXPECT_EQ(b(s).vel[1], 2 * static_cast<i32>(f)) << f;
  }
  EXPECT_EQ(b(s).mode, 3);
  EXPECT_TRUE(live(s));
  stage_frame();
  EXPECT_FALSE(live(s));

  // A start speed of 0 or more leaves the rise after one step.
  SetUp();
  ps1_store<i16>(copy_->sprite_rows + 16 * kRow + 2, 0);
  copy_->arc(0, kRow, 1, kPoint, 0, 0);
  stage_frame();
  stage_frame();
  EXPECT_EQ(b(pieces().at(0)).mode, 2);
}

// A quad piece copies its texel words into a sprite primitive every frame,
// the frame of its free included; with the queue full it draws none.
TEST_F(Bursts, AQuadPieceFillsASpritePrimitiveWordByWord) {
  copy_->arc(1, kRow, 1, kPoint, 1024, 1024);
  const Ps1Address s = pieces().at(0);
  EXPECT_EQ(b(s).quad[0], 0x3C480010u);
  EXPECT_EQ(b(s).quad[2], 0x1F1F1F00u);
  EXPECT_EQ(b(s).flags & 2, 0) << "a quad piece is not the pool's billboard";
  stage_frame();
  ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), 1u);
  const Ps1Address pr = ps1_r32(kEffectSpriteQueueAddr);
  const auto& q = ps1_rec<EffectSpritePrimitive>(pr);
  EXPECT_EQ(q.colour, kBurstColour);
  EXPECT_EQ(q.x, 300);
  EXPECT_EQ(q.y, -40);
  EXPECT_EQ(q.z, ps1_r32(s + 0x20));
  EXPECT_EQ(q.uv0_clut, 0x3C480010u);
  EXPECT_EQ(q.uv1_tpage, 0x002E101Fu);
  EXPECT_EQ(q.uv2, 0x1F00);
  EXPECT_EQ(q.uv3, 0x1F1F);
  EXPECT_EQ(q.half_size, 24u);
  EXPECT_EQ(b(s).flags & 2, 0);

  // Negative half size: zero-extended into the word.
  ps1_store<i16>(s + 0x24, -2);
  ps1_w32(pr + 0x20, 0xDEAD);
  stage_frame();
  const auto& q2 = ps1_rec<EffectSpritePrimitive>(ps1_r32(kEffectSpriteQueueAddr + 4));
  EXPECT_EQ(q2.half_size, 0xFFFEu);

  // The queue at its 256: the piece is stepped but takes nothing.
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  const u32 next = scratch<u32>(kScratchPrimNext);
  const i16 y = b(s).sprite.pos[1];
  stage_frame();
  EXPECT_NE(b(s).sprite.pos[1], y);
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), next);
}

TEST_F(Bursts, EveryOverlaysCopyReadsItsOwnRows) {
  for (const BurstCopy& c : kBurstCopies) {
    SetUp();
    on(c);
    c.radial(0, kRow, 2, kPoint);
    c.arc(1, kRow, 1, kPoint, 0, 0);
    const auto ps = pieces();
    ASSERT_EQ(ps.size(), 3u) << c.stage;
    EXPECT_EQ(ps1_r32(ps[0] + 0x14), 0x3C88002Eu) << c.stage;
    EXPECT_EQ(b(ps[2]).quad[1], 0x002E101Fu) << c.stage;
    for (int f = 0; f < 24; ++f) stage_frame();
    EXPECT_TRUE(pieces().empty()) << c.stage;
  }
}

}  // namespace

namespace {

// The effects' 4-bit page at (896, 0) all texel 1; the particles' palette
// (128, 245) and the pieces' (128, 242) give texel 1 a colour with the
// blending bit; the screen a mid grey that particles darken and pieces light.
void effect_textures() {
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 896; x < 960; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[245 * PC_VRAM_WIDTH + 129] = 0x8000 | 0x56B5;  // grey 21, blended
  vram[242 * PC_VRAM_WIDTH + 129] = 0x8000 | 0x01EF;  // dim yellow, blended
}
void grey_screen() {
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x4210;
}
void draw_effects() {
  Actor_draw_pool_48();
  Effect_draw_queued_sprites();
  grey_screen();
  kit_draw_world();
}

TEST_F(Particles, APlumeDarkensTheSceneAboveItsEmitter) {
  effect_textures();
  spawn(-40, 300, 1536, 24, 1, 30, -6);
  for (int f = 0; f < 40; ++f) stage_frame();
  draw_effects();
  EXPECT_EQ(kit_pixel(0, 0), 0x4210) << "beside the plume";
  // A column of darkening squares, narrow and darkest low down, wider and
  // fainter as they rise and grow.
  kit_expect_picture("particle_plume", 0x53ea8c1cu);
}

TEST_F(Bursts, ABurstLightsItsPiecesRoundThePoint) {
  effect_textures();
  ps1_store<i16>(kPoint, 0);
  ps1_store<i16>(kPoint + 2, 100);
  ps1_store<i16>(kPoint + 4, 1536);
  copy_->radial(0, kRow, 8, kPoint);
  copy_->arc(1, kRow, 1, kPoint, 0, 0);
  for (int f = 0; f < 4; ++f) {
    ps1_w32(kEffectSpriteCountAddr, 0);  // the frame's draw empties the queue
    stage_frame();
  }
  draw_effects();
  // Eight pieces thrown round the point, seen edge-on below the eye, and the
  // quad piece among them.
  kit_expect_picture("burst_pieces", 0x9c6a9391u);
}

}  // namespace
