// The flying creature on the town fixture over the kit's map (ground at -1):
// its mode table and bob table as the stage data lays them, the kind table
// naming its frame routine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/stage/town/leash.h"
#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 36;
constexpr i16 kBob[8] = {0, 3, 6, 3, 0, -3, -6, -3};

struct LeashOverlay {
  u32 stage;
  Ps1Address modes;
  StgRoutine *run, *rows[4];
};
#define LEASH(ns, stage, modes)                                                                          \
  LeashOverlay {                                                                                         \
    stage, modes, &ns::Stg_leash_obj_run,                                                                \
        {&ns::Stg_leash_obj_init, &ns::Stg_leash_obj_wander, &ns::Stg_leash_obj_release,                 \
         &ns::Stg_leash_obj_return_home}                                                                 \
  }
const LeashOverlay kOverlays[] = {
    LEASH(st03, 0x03, 0x80117178), LEASH(st05, 0x05, 0x801317DC), LEASH(st06, 0x06, 0x80125580),
    LEASH(st08, 0x08, 0x80113AFC), LEASH(st0a, 0x0A, 0x801161D8), LEASH(st0c, 0x0C, 0x8010D6B8),
    LEASH(st10, 0x10, 0x801146E8), LEASH(st12, 0x12, 0x80109394), LEASH(st1b, 0x1B, 0x8010E7C0),
};
#undef LEASH

class Leash : public TownTest {
 protected:
  // A creature of `radius` at (x, -1, z) in overlay `o`, its init run by its
  // first frame.
  Ps1Address place(const LeashOverlay& o, i32 x, i32 z, i8 radius = 0) {
    overlay(o.stage);
    for (u32 m = 0; m < 4; ++m) ps1_w32(o.modes + 4 * m, game_fn_addr(o.rows[m]));
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(o.modes + 0x10 + 2 * i, kBob[i]);
    kind_runs(kKind, o.run);
    const Ps1Address r = villager(kKind, {0, static_cast<u8>(radius), 0, 0}, x, -1, z, 1500);
    fc(0);
    frame();
    return r;
  }
  static void fc(u16 n) { ps1_w16(kScratchFrameCounter, n); }
  static i32 fx_y(Ps1Address r) { return act(r).pos_fx[1] >> 16; }
  static i16 vs(Ps1Address r) { return act(r).vel[1]; }
  static i16 left(Ps1Address r) { return ps1_load<i16>(r + kLeashWanderLeft); }
  static i16 wander_turn(Ps1Address r) { return ps1_load<i16>(r + 0x66); }
  // The clip's frame: 4-byte frames from the clip's start.
  static u32 clip_frame(Ps1Address r) { return (ps1_r32(r + 0x98) - ps1_r32(r + 0x94)) / 4; }
};

// The init in every overlay: 100 above the ground, yaw 0 whatever the spawn
// heading, home where it starts, two draws in the order the frame takes
// them; the first frame queues the shadow but skips the clip advance.
TEST_F(Leash, StartsOneHundredAboveTheGround) {
  for (const LeashOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    const u32 before = psyq_rand_calls();
    const u32 turn = rand_ahead(0), count = rand_ahead(1);
    const Ps1Address r = place(o, 1000, 1000);
    EXPECT_EQ(draws_since(before), 2u);
    EXPECT_EQ(wander_turn(r), static_cast<i32>(turn & 15) - 8);
    EXPECT_EQ(left(r), static_cast<i32>((count & 0x7E) | 1));
    EXPECT_EQ(pos(r), (std::vector<i32>{1000, -101, 1000}));
    EXPECT_EQ(fx_y(r), -101);
    EXPECT_EQ(yaw(r), 0);
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(act(r).vel[0], 16);
    EXPECT_EQ(act(r).scale[0], 384);
    EXPECT_EQ(act(r).colour, 0x4210);
    EXPECT_EQ(ps1_load<i16>(r + kLeashHome + 2), -101);
    EXPECT_EQ(kit_shadows().empty(), false);
    EXPECT_EQ(clip_frame(r), 0u);  // no clip advance in the init's frame
    EXPECT_EQ(act(r).sub_step, 1);
    fc(1);
    frame();
    const u32 one = clip_frame(r);  // one advance
    EXPECT_GT(one, 0u);
    EXPECT_EQ(pos(r)[2], 999);  // one unit a frame along yaw 0 (toward -z)
    EXPECT_EQ(pos(r)[1], -101 + kBob[1]);
    EXPECT_EQ(fx_y(r), -101);
    frame();
    EXPECT_EQ(clip_frame(r), 2 * one);
  }
}

// The band on the drawn y: below 100 above the ground it is drawn at 100
// plus the bob and climbs, above 400 drawn at 400 plus the bob and sinks; the
// 16.16 y is left where the move put it.
TEST_F(Leash, HeldInItsBandOnTheDrawnHeight) {
  const Ps1Address r = place(kOverlays[0], 1000, 1000);
  struct Case {
    i32 fx_y;
    i16 vs;
    u16 fc;
    i32 drawn, fx_after;
    i16 vs_after;
  } cases[] = {
      {-101, 160, 2, -101 + 6, -91, -16},    // sinks below the band
      {-101, 0, 5, -101 - 3, -101, 0},       // at the bottom edge: only the bob
      {-401, 0, 6, -401 - 6, -401, 0},       // at the top edge
      {-401, -16, 6, -401 - 6, -402, 16},    // climbs above it
      {-250, 16, 1, -249 + 3, -249, 16},     // inside: the bob alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fx_y);
    act(r).pos_fx[1] = c.fx_y * 65536;
    act(r).vel[1] = c.vs;
    ps1_store<i16>(r + kLeashWanderLeft, 50);
    fc(c.fc);
    frame();
    EXPECT_EQ(pos(r)[1], c.drawn);
    EXPECT_EQ(fx_y(r), c.fx_after);
    EXPECT_EQ(vs(r), c.vs_after);
  }
}

// When a wander runs out the check looks at the leash: radius 0 or negative
// starts a new wander at once (three draws in their order), a radius within
// reach sends it home, turning at most 128 a frame until within 256.
TEST_F(Leash, LeashedHomeByItsRadius) {
  struct Case {
    i8 radius;
    i32 away;  // units along +x from home
    bool home;
  } cases[] = {{0, 1000, false}, {-1, 1000, false}, {-128, 1000, false}, {2, 300, true}, {2, 255, false}, {8, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.radius} << " " << c.away);
    SetUp();
    const Ps1Address r = place(kOverlays[3], 1000, 1000, c.radius);
    act(r).pos[0] = c_s16(1000 + c.away);
    act(r).pos_fx[0] = (1000 + c.away) * 65536;
    act(r).pos_fx[1] = -250 * 65536;  // inside the band: the new vertical speed stands
    ps1_store<i16>(r + kLeashHome + 2, -250);
    ps1_store<i16>(r + kLeashWanderLeft, 1);
    frame();
    EXPECT_EQ(act(r).mode, 3);
    EXPECT_EQ(act(r).state, 0);
    const u32 before = psyq_rand_calls();
    const u32 a = rand_ahead(0), b = rand_ahead(1), t = rand_ahead(2);
    frame();
    EXPECT_EQ(ps1_load<i32>(r + kLeashDistance), c.away >> 7);
    if (!c.home) {
      EXPECT_EQ(act(r).mode, 1);
      EXPECT_EQ(draws_since(before), 3u);
      EXPECT_EQ(left(r), static_cast<i32>((a & 0x7E) | 1));
      EXPECT_EQ(vs(r), static_cast<i32>(b & 15) + 8);
      EXPECT_EQ(wander_turn(r), static_cast<i32>(t & 15) - 8);
      continue;
    }
    EXPECT_EQ(act(r).mode, 3);
    EXPECT_EQ(act(r).state, 1);
    EXPECT_EQ(draws_since(before), 0u);
    const i32 last = yaw(r);
    frame();
    EXPECT_EQ(std::abs(c_s16(c_angle(yaw(r) - last + 2048) - 2048)), 128);  // home lies a quarter turn off
    const int f = frames_until([&] { return act(r).mode == 1; });
    ASSERT_GT(f, 0);
    EXPECT_LE(ps1_load<i32>(r + kLeashDistance), 1);
  }
}

// Drifting off the map grid frees it in that frame, with no shadow; mode 2
// frees it too.
TEST_F(Leash, FreedOffTheGrid) {
  const Ps1Address r = place(kOverlays[8], 1000, 2);
  ps1_store<i16>(r + kLeashWanderLeft, 100);
  ps1_store<i16>(r + 0x66, 0);
  frames(2);
  EXPECT_EQ(pos(r)[2], 0);
  EXPECT_NE(act(r).flags, 0);
  frame();
  EXPECT_EQ(act(r).flags, 0);
  EXPECT_EQ(kit_shadows(), "");
  const Ps1Address q = place(kOverlays[8], 1000, 1000);
  act(q).mode = 2;
  frame();
  EXPECT_EQ(act(q).flags, 0);
}

}  // namespace
