// Spark emitters on stage 0x13: the emitter's start, its 24 sparks and its
// free, a frame without a free slot, the wandering spark's step over the
// stage kit's area map, and the release that tells (or, mended, does not
// tell) its emitter.
#include <cstring>
#include <vector>

#include "game/stage/objects/spark_emitters.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {
constexpr Ps1Address kCells = 0x80117644, kProbe = 0x80117654;
constexpr Ps1Address kEmitterRoutine = 0x80101D3C, kSparkRoutine = 0x80104B2C;  // the stage's dispatchers
constexpr u8 kEmitterKind = 0x05;
}  // namespace

namespace {

using Mode = i32 (*)(Ps1Address);

class SparkEmittersTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x13, {{kWanderSparkKind, kSparkRoutine}});
    rows_.add(kEmitterRoutine, +[](Ps1Address r) -> i32 {
      static constexpr Mode modes[3] = {st13::Stg_spark_emitter_init, st13::Stg_spark_emitter_spawn_step,
                                        st13::Stg_spark_emitter_release_when_idle};
      return modes[ps1_r8(r + kRecMode)](r);
    }, "St13_dispatch_spark_emitter");
    rows_.add(kSparkRoutine, +[](Ps1Address r) -> i32 {
      static constexpr Mode modes[3] = {st13::Stg_fx_spark_init, st13::Stg_spark_wander_step,
                                        st13::Stg_spark_release_from_emitter};
      return modes[ps1_r8(r + kRecMode)](r);
    }, "St13_dispatch_wandering_spark");
    rows_.install();
    stage_kind(kScratchKindTable60, kEmitterKind, kEmitterRoutine);
    for (u32 i = 0; i < kWanderSparkCells; ++i) {
      ps1_w8(kCells + 2 * i, c_u8(0x20 * i));
      ps1_w8(kCells + 2 * i + 1, c_u8(0x80 + i));
    }
    kit_words(kProbe, {0, 0});
    owner_ = kit_place(kPool20, 0, 1, 0x30, 0);  // not stepped: only its joint point is read
    point(owner_ + kEmitterOwnerPoint, 200, -60, 200);
    player_at(1800, -1, 1800);  // across the open ground, clear of the wall cell
  }
  static void point(Ps1Address at, i16 x, i16 y, i16 z) {
    ps1_store<i16>(at, x);
    ps1_store<i16>(at + 2, y);
    ps1_store<i16>(at + 4, z);
  }
  Ps1Address emitter(i32 x, i32 y, i32 z) const {
    const Ps1Address e = kit_place(kPool60, 0, 1, kEmitterKind);
    auto& r = ps1_rec<ObjectRecord>(e);
    r.pos_fx[0] = c_sll(x, 16) | 0x8000;
    r.pos_fx[1] = c_sll(y, 16);
    r.pos_fx[2] = c_sll(z, 16) | 0xFFFF;
    ps1_w8(e + kEmitterOwner, ps1_r8(owner_ + 1));
    return e;
  }
  // A wandering spark as its init leaves it, at a point, on texel pair 0;
  // the init's first sphere is taken off the queue, so a step's own shows.
  static Ps1Address spark(i16 x, i16 y, i16 z, u16 serial = 0) {
    const Ps1Address s = effect(3, kWanderSparkKind, 0, x, y, z, 0x1C);
    auto& w = ps1_rec<WanderSpark>(s);
    w.spawn[1] = c_u8(serial);
    st13::Stg_fx_spark_init(s);
    w.cell = 0;
    ps1_w32(kNearObjectCountAddr, 0);
    return s;
  }
  static WanderSpark& w(Ps1Address s) { return ps1_rec<WanderSpark>(s); }

  KitRows rows_;
  Ps1Address owner_ = 0;
};

TEST_F(SparkEmittersTest, EmitterStartsFacingThePlayerFromItsFixedPosition) {
  const Ps1Address e = emitter(600, -100, 700);
  player_at(600, -1, 1700);
  ps1_w8(e + kEmitterLive, 9);
  st13::Stg_spark_emitter_init(e);
  const auto& r = ps1_rec<ObjectRecord>(e);
  EXPECT_EQ(r.pos[0], 600);
  EXPECT_EQ(r.pos[1], -100);
  EXPECT_EQ(r.pos[2], 700);
  EXPECT_EQ(ps1_load<i16>(e + kEmitterDrawPos + 4), 700);
  EXPECT_EQ(r.prev_pos[2], 700);
  EXPECT_EQ(r.prev_pos_fx[0], r.pos_fx[0]);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(ps1_r8(e + kEmitterLive), 0);
  EXPECT_EQ(ps1_r8(e + kEmitterToEmit), 24);
  EXPECT_EQ(ps1_load<i32>(e + kEmitterHeading), 0);  // the player straight ahead along z
  player_at(1600, -1, 700);
  st13::Stg_spark_emitter_init(e);
  EXPECT_EQ(ps1_load<i32>(e + kEmitterHeading), 1024);
}

TEST_F(SparkEmittersTest, EmitterReleasesTwentyFourSparksAndFreesItselfWhenTheLastIsGone) {
  const Ps1Address e = emitter(200, -100, 200);
  std::vector<size_t> live;
  for (u32 f = 1; f <= 62; ++f) {
    stage_frame();
    live.push_back(kit_live_effects().size());
  }
  // Frame 1 starts it, frames 2-25 take a spark each; each wanders 36
  // frames after its init and is released on the next.
  EXPECT_EQ(live[0], 0u);
  EXPECT_EQ(live[1], 1u);
  EXPECT_EQ(live[24], 24u);
  EXPECT_EQ(live[39], 23u);  // the first went at frame 40
  EXPECT_EQ(live[61], 1u);
  EXPECT_EQ(ps1_r8(e + kRecMode), 2);
  EXPECT_EQ(ps1_r8(e + kEmitterSerial), 24);
  EXPECT_EQ(ps1_r8(e + kEmitterLive), 1);
  EXPECT_TRUE(taken(kPool60, e));
  stage_frame();
  EXPECT_TRUE(kit_live_effects().empty());
  EXPECT_FALSE(taken(kPool60, e));
}

TEST_F(SparkEmittersTest, EachSparkTakesItsEmittersIdSerialHeadingAndTheOwnersPoint) {
  const Ps1Address e = emitter(600, -100, 700);
  st13::Stg_spark_emitter_init(e);
  ps1_store<i32>(e + kEmitterHeading, 777);
  for (u32 k = 0; k < 3; ++k) st13::Stg_spark_emitter_spawn_step(e);
  // No free slot: the spark is lost, the serial still moves on.
  fill_effect_pool(0);
  st13::Stg_spark_emitter_spawn_step(e);
  EXPECT_EQ(ps1_r8(e + kEmitterSerial), 4);
  EXPECT_EQ(ps1_r8(e + kEmitterToEmit), 21);
  EXPECT_EQ(ps1_r8(e + kEmitterLive), 3);
  for (u32 k = 0; k < 3; ++k) {
    const Ps1Address s = kEffectBank0.first + kEffectBank0.size * k;
    EXPECT_EQ(w(s).flags, 1) << k;
    EXPECT_EQ(w(s).kind, kWanderSparkKind) << k;
    EXPECT_EQ(w(s).spawn[0], ps1_r8(e + 1)) << k;
    EXPECT_EQ(w(s).spawn[1], k) << k;
    EXPECT_EQ(w(s).heading, 777) << k;
    EXPECT_EQ(w(s).sprite.pos[0], 200) << k;
    EXPECT_EQ(w(s).sprite.pos[1], -60) << k;
    EXPECT_EQ(w(s).sprite.pos[2], 200) << k;
  }
}

TEST_F(SparkEmittersTest, WanderStepMovesFadesCyclesAndRegistersItsSphere) {
  // Serial 0 and 1 waver out of step: the heading's waver is the counter's.
  struct Case { u16 serial; i16 life; u8 cell; u8 bright; u32 colour; u8 next_cell; u8 mode; };
  const Case cases[] = {
      {0, 36, 0, 0x80, 0x2E808080, 1, 1}, {1, 6, 5, 0x80, 0x2E808080, 6, 1}, {0, 5, 6, 0x50, 0x2E505050, 0, 1},
      {0, 4, 6, 0x40, 0x2E404040, 0, 1},  {0, 3, 1, 0x30, 0x2E303030, 2, 1}, {0, 2, 1, 0x20, 0x2E202020, 2, 1},
      {0, 1, 1, 0x10, 0x2E101010, 2, 2},
  };
  for (const Case& c : cases) {
    Nearobj_state_clear();
    const Ps1Address s = spark(600, -100, 700, c.serial);
    w(s).heading = 512;
    w(s).life = c.life;
    w(s).cell = c.cell;
    w(s).base[1] = -100;
    w(s).hit = 0x1234;
    st13::Stg_spark_wander_step(s);
    EXPECT_EQ(w(s).brightness, c.bright) << c.life;
    EXPECT_EQ(w(s).sprite.colour, c.colour) << c.life;
    EXPECT_EQ(w(s).cell, c.next_cell) << c.life;
    EXPECT_EQ(w(s).sprite.cell[0], 0x20 * c.next_cell) << c.life;
    EXPECT_EQ(w(s).sprite.cell[1], 0x80 + c.next_cell) << c.life;
    EXPECT_EQ(w(s).sprite.half_size, 34) << c.life;
    EXPECT_EQ(w(s).waver, c.serial + 1) << c.life;
    const i32 h = (512 + (rsin((64 * (c.serial + 1)) & 0xFC0) >> 4)) & 0xFFF;
    EXPECT_EQ(w(s).sprite.pos[0], 600 + ((40 * rsin(h)) >> 12)) << c.life;
    EXPECT_EQ(w(s).sprite.pos[2], 700 + ((40 * rcos(h)) >> 12)) << c.life;
    EXPECT_EQ(w(s).bob, 32) << c.life;
    EXPECT_EQ(w(s).sprite.pos[1], -100 + ((80 * rsin(32)) >> 12)) << c.life;
    EXPECT_EQ(w(s).life, c.life - 1) << c.life;
    EXPECT_EQ(w(s).mode, c.mode) << c.life;
    EXPECT_EQ(w(s).hit, 0u) << c.life;
    EXPECT_EQ(spheres(), std::vector<std::string>{"A000/32 68000010 g" + std::to_string(w(s).id)}) << c.life;
    func_80031988(s);
    Pool_flush_pending_frees();
  }
}

TEST_F(SparkEmittersTest, WanderEndsInAWallOrOnAHitAndStaysAboveTheGround) {
  // Born inside the wall cell (3, 0): ends before it moves.
  const Ps1Address in_wall = spark(1800, -100, 200);
  st13::Stg_spark_wander_step(in_wall);
  EXPECT_EQ(w(in_wall).mode, 2);
  EXPECT_EQ(w(in_wall).sprite.pos[0], 1800);
  EXPECT_EQ(w(in_wall).life, kWanderSparkLife);
  EXPECT_TRUE(spheres().empty());
  // A hit with bit 25 ends it too.
  const Ps1Address hit = spark(600, -100, 700);
  w(hit).hit = 0x02000000;
  st13::Stg_spark_wander_step(hit);
  EXPECT_EQ(w(hit).mode, 2);
  EXPECT_EQ(w(hit).sprite.pos[0], 600);
  // A bob below the floor is lifted onto it.
  const Ps1Address low = spark(600, -2, 700);
  st13::Stg_spark_wander_step(low);
  EXPECT_EQ(w(low).mode, 1);
  EXPECT_EQ(w(low).sprite.pos[1], -1);  // the kit's open ground
}

TEST_F(SparkEmittersTest, ReleaseLowersOnlyALiveEmitterOfItsKindWithSparksLeft) {
  struct Case { const char* what; u8 flags, kind, count, want; };
  const Case cases[] = {
      {"its emitter", 1, kEmitterKind, 3, 2},
      {"a count of 0 stays 0", 1, kEmitterKind, 0, 0},
      {"the emitter is gone", 0, kEmitterKind, 3, 3},
      {"the record is another kind's now", 1, 0x06, 3, 3},
  };
  for (const Case& c : cases) {
    const Ps1Address e = emitter(600, -100, 700);
    ps1_w8(e, c.flags);
    ps1_w8(e + 2, c.kind);
    ps1_w8(e + kEmitterLive, c.count);
    const Ps1Address s = spark(600, -100, 700);
    w(s).spawn[0] = ps1_r8(e + 1);
    w(s).mode = 2;
    st13::Stg_spark_release_from_emitter(s);
    EXPECT_EQ(ps1_r8(e + kEmitterLive), c.want) << c.what;
    EXPECT_EQ(w(s).flags, 0) << c.what;
    Pool_flush_pending_frees();
    EXPECT_FALSE(taken(kEffectBank0, s)) << c.what;
  }
}

TEST_F(SparkEmittersTest, Stage1AReadsItsOwnCells) {
  kit_stage(0x1A, 0);
  kit_bytes(0x80138CDC, std::vector<u8>{0, 0, 0x11, 0x22}.data(), 4);
  kit_words(0x80138CEC, {0, 0});
  const Ps1Address s = spark(600, -100, 700);
  st1a::Stg_spark_wander_step(s);
  EXPECT_EQ(w(s).sprite.cell[0], 0x11);
  EXPECT_EQ(w(s).sprite.cell[1], 0x22);
}

}  // namespace
