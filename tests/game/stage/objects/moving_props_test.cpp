// Small moving props: the eighth-scale actor's rise, bob, collection, bounce
// and hop (stage 05), the circler (stage 0D), stage 00's tipping ruin object
// and its three puffs, the turning props' phase dispatch and the lake's
// player cue handlers (stage 0B).
#include <algorithm>
#include <cstring>
#include <string>

#include "game/stage/objects/moving_props.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u8 kKind = 0x31;
constexpr u32 kStateSet = 0, kStateRise = 1, kStateClear = 2, kStateBounce = 3, kStateCollect = 4, kStateHop = 5;

class MovingPropsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    for (u32 i = 0; i < 64; ++i) ps1_w16(0x800BBCF8 + 2 * i, c_u16(rsin(static_cast<i32>(64 * i))));  // as start-up fills it
    model_row(kKind, 0, 0x60);
  }
  static ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  // A fresh class-0x60 record (its id kept) at a point.
  static Ps1Address object(i16 x, i16 y, i16 z) {
    const Ps1Address r = kPool60.first + 3 * kPool60.size;
    const u8 id = ps1_r8(r + 1);
    std::memset(ps1_to_host(r), 0, kPool60.size);
    ps1_w8(r + 1, id);
    kit_place(kPool60, 3, 1, kKind);
    const i16 p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
      rec(r).pos[a] = rec(r).prev_pos[a] = p[a], rec(r).pos_fx[a] = rec(r).prev_pos_fx[a] = c_sll(p[a], 16);
    return r;
  }
  // Stage 05's eighth-scale actor with its mode and state tables.
  static Ps1Address floater(i16 x, i16 y, i16 z) {
    stage_effects(0x05, {});
    kit_words(0x80132184, {game_fn_addr(st05::Stg_eighth_scale_actor_init), game_fn_addr(st05::Stg_floater_mode_step),
                           game_fn_addr(st05::St05_defer_record_10C_free_2C34)});
    kit_words(0x80132190, {game_fn_addr(st05::Stg_floater_set_flag_02), game_fn_addr(st05::Stg_floater_rise_and_bob),
                           game_fn_addr(st05::Stg_floater_clear_flag_02), game_fn_addr(st05::Stg_move_hit_step),
                           game_fn_addr(st05::Stg_floater_collect), game_fn_addr(st05::Stg_floater_hop_to_floor)});
    return object(x, y, z);
  }
  static void run(Ps1Address r, u8 state, u8 step = 0) {
    rec(r).mode = 1, rec(r).state = state, rec(r).step = step;
  }
};

TEST_F(MovingPropsTest, FloaterRises120ThenBobs16) {
  const Ps1Address r = floater(500, -1, 500);
  ps1_w8(r + 0x0C, 0x0B);  // start yaw 3 eighths
  st05::Stg_eighth_scale_actor_frame_update(r);
  EXPECT_EQ(rec(r).mode, 1);
  EXPECT_EQ(rec(r).state, kStateRise);
  EXPECT_EQ(rec(r).angle[0], 1024);
  EXPECT_EQ(rec(r).angle[1], 1536);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x801321A8u);
  for (int f = 0; f < 60; ++f) st05::Stg_eighth_scale_actor_frame_update(r);
  EXPECT_EQ(rec(r).pos[1], -121);
  EXPECT_EQ(rec(r).step, 1);
  st05::Stg_eighth_scale_actor_frame_update(r);  // the countdown runs out: bob at phase 0
  EXPECT_EQ(rec(r).step, 2);
  EXPECT_EQ(h(r + 0x4E), -121);
  EXPECT_EQ(h(r + 0x46), 16);
  std::vector<i16> ys;
  for (int f = 0; f < 64; ++f) {
    st05::Stg_eighth_scale_actor_frame_update(r);
    ys.push_back(rec(r).pos[1]);
  }
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), -137);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), -105);
  EXPECT_EQ(ys[15], -105);  // phase 16
  EXPECT_EQ(ys[63], -121);  // phase 0 again
  EXPECT_EQ(rec(r).angle[0], 0);      // pitched down to 0 by 16 a frame
  EXPECT_EQ(rec(r).angle[2], 1024);   // and rolled up to a quarter turn
  EXPECT_EQ(rec(r).state, kStateRise);  // the player is far away

  // Event bit 1: a touch sphere 32 above it, the record put back.
  Nearobj_state_clear();
  ps1_store<u16>(r + 0xBC, 2);
  const i16 y = rec(r).pos[1];
  st05::Stg_eighth_scale_actor_frame_update(r);
  EXPECT_EQ(spheres(), std::vector<std::string>{"8000/32 04880000 g" + std::to_string(rec(r).id)});
  EXPECT_EQ(rec(r).pos[1], y + 1);  // the next bob, and not left 32 up
  EXPECT_EQ(rec(r).pos_fx[1], c_sll(rec(r).pos[1], 16));
}

// Each overlay's floater reads its own rows: stage 0E's mode table
// 0x801103CC, state table 0x801103D8 and probe row 0x801103F0; stage 03's
// state table 0x80117420 (its own initialiser runs the state runner).
TEST_F(MovingPropsTest, FloatersOfStages0EAnd03ReadTheirOwnTables) {
  struct Case {
    u32 stage;
    StgRoutine *frame, *init, *step, *mark;
    Ps1Address modes, states, probe;
  };
  const Case cases[] = {
      {0x0E, st0e::Stg_eighth_scale_actor_frame_update, st0e::Stg_eighth_scale_actor_init,
       st0e::Stg_floater_mode_step, st0e::Stg_floater_set_flag_02, 0x801103CC, 0x801103D8, 0x801103F0},
      {0x03, nullptr, nullptr, st03::Stg_floater_mode_step, st03::Stg_floater_set_flag_02, 0, 0x80117420, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    stage_effects(c.stage, {});
    const Ps1Address r = object(500, -1, 500);
    if (c.frame) {
      kit_words(c.modes, {game_fn_addr(c.init), game_fn_addr(c.step)});
      c.frame(r);
      EXPECT_EQ(rec(r).mode, 1);
      EXPECT_EQ(ps1_r32(r + 0x78), c.probe);
    }
    kit_words(c.states, {game_fn_addr(c.mark)});
    run(r, 0);
    ps1_w8(r, 1);
    if (c.frame)
      c.frame(r);
    else
      c.step(r);
    EXPECT_EQ(ps1_r8(r) & 2, 2) << "state 0 of its own table ran";
  }
}

TEST_F(MovingPropsTest, FloaterIsCollectedWithinReachOnce) {
  struct Case { i32 px, py, pz; bool in; };
  const Case cases[] = {
      {500, -100 + 127, 500, true},  {500, -100 - 128, 500, false}, {531, -100, 500, true},
      {532, -100, 500, false},       {522, -100, 523, true},        {523, -100, 523, false},
  };
  for (const Case& c : cases) {
    const Ps1Address r = floater(500, -100, 500);
    run(r, kStateRise, 3);
    player_at(c.px, c.py, c.pz);
    kit_take_sounds();
    st05::Stg_floater_mode_step(r);
    EXPECT_EQ(rec(r).state, c.in ? kStateCollect : kStateRise) << c.px << "," << c.py << "," << c.pz;
    EXPECT_EQ(kit_take_sounds(), c.in ? std::vector<i32>{5} : std::vector<i32>{});
  }
  // The differences are 16-bit: a player at the far world edge is next to it.
  Ps1Address r = floater(32767, -100, 500);
  run(r, kStateRise, 3);
  player_at(-32768, -100, 500);
  st05::Stg_floater_mode_step(r);
  EXPECT_EQ(rec(r).state, kStateCollect);

  // Collecting: story flag 1553 and the free once, however long it stays.
  r = floater(500, -100, 500);
  run(r, kStateRise, 2);
  player_at(500, -100, 500);
  kit_take_sounds();
  for (int f = 0; f < 3; ++f) st05::Stg_floater_mode_step(r);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{5});
  EXPECT_EQ(Sce_flag_test(kFloaterCollectedFlag), 1);
  EXPECT_EQ(rec(r).step, 1);
  Pool_flush_pending_frees();
  EXPECT_FALSE(taken(kPool60, r));
}

TEST_F(MovingPropsTest, BouncingFloaterLands33TimesThenReturnsToState0) {
  const Ps1Address r = floater(1000, -1, 1000);
  run(r, kStateBounce);
  rec(r).vel[0] = 512;
  rec(r).vel[1] = 256;
  rec(r).accel[0] = 100;
  rec(r).accel[1] = 64;
  st05::Stg_floater_mode_step(r);
  EXPECT_EQ(rec(r).vel[0], 306);  // (512 + 100) halved, the push gone
  EXPECT_EQ(rec(r).accel[0], 0);
  EXPECT_EQ(rec(r).angle[1], 1024);
  EXPECT_EQ(h(r + 0x66), 992);
  EXPECT_EQ(ps1_load<u16>(r + 0xBC), 2);
  EXPECT_EQ(rec(r).flags & 2, 2);
  for (int f = 1; f < 32; ++f) st05::Stg_floater_mode_step(r);
  EXPECT_EQ(rec(r).state, kStateBounce);  // 32 landings
  st05::Stg_floater_mode_step(r);
  EXPECT_EQ(rec(r).state, 0);
  EXPECT_EQ(rec(r).step, 0);
  EXPECT_EQ(ps1_load<u16>(r + 0xBC), 2);  // bit 0 taken, the sphere bit kept
  EXPECT_EQ(rec(r).angle[1], (1024 * 33 - 32 * 32 * 33 / 2) & 4095);
}

TEST_F(MovingPropsTest, HopRisesFiftyThenFallsToTheFloor) {
  const Ps1Address r = floater(1000, -1, 1000);
  run(r, kStateHop);
  i32 top = 0, frames = 0;
  while (rec(r).state == kStateHop && frames < 60) {
    st05::Stg_floater_mode_step(r);
    top = std::min<i32>(top, rec(r).pos[1]);
    ++frames;
  }
  EXPECT_EQ(top, -339);
  EXPECT_EQ(rec(r).state, 0);
  EXPECT_EQ(rec(r).pos[1], -1);
  EXPECT_EQ(frames, 27);
}

TEST_F(MovingPropsTest, CirclerStartsNearestMinusZAndRunsItsWay) {
  struct Case { u8 radius, speed, dir; i16 x, z, yaw, yaw16; };
  const Case cases[] = {
      {10, 64, 0, 900, 1000, 1024, 2048},     // a quarter turn: to the centre's -x side
      {10, 64, 1, 1100, 1000, 3072, 2048},    // the direction byte runs it the other way
      {10, 0xC0, 0, 1100, 1000, 1024, 0},     // a negative speed too, facing backwards
      {0, 64, 0, 1000, 1000, 1024, 2048},     // radius 0: only turns
      {0xF6, 64, 0, 1100, 1000, 1024, 2048},  // a negative radius: the mirror point
  };
  for (const Case& c : cases) {
    stage_effects(0x0D, {});
    for (int a = 0; a < 3; ++a) ps1_store<i32>(0x80100118 + 4 * a, 4096);
    const Ps1Address r = object(1000, -30, 1000);
    ps1_w8(r + 0x0D, c.radius);
    ps1_w8(r + 0x0E, c.speed);
    ps1_w8(r + 0x0F, c.dir);
    st0d::Stg_circle_around_start_point(r);
    EXPECT_EQ(rec(r).pos[0], 1000);
    EXPECT_EQ(rec(r).pos[2], 1000 - static_cast<i8>(c.radius) * 10);
    EXPECT_EQ(rec(r).angle[1], c.yaw);
    EXPECT_EQ(rec(r).mode, 1);
    for (int f = 0; f < 16; ++f) st0d::Stg_circle_around_start_point(r);
    EXPECT_EQ(rec(r).pos[0], c.x) << int(c.radius) << "/" << int(c.speed) << "/" << int(c.dir);
    EXPECT_EQ(rec(r).pos[2], c.z);
    EXPECT_EQ(rec(r).pos[1], -30);
    EXPECT_EQ(rec(r).angle[1], c.yaw16);
    EXPECT_EQ(rec(r).pos_fx[0], c_sll(c.x, 16));
  }
}

// Each overlay's circler scales its matrix by its own vector: stage 0D's at
// 0x80100118, 12's at 0x801001C4, 1B's at 0x801001D8 (the y column stays
// unturned by the yaw).
TEST_F(MovingPropsTest, CirclersOfEachStageScaleByTheirOwnVector) {
  struct Case {
    u32 stage;
    StgRoutine* step;
    Ps1Address scale;
  };
  const Case cases[] = {{0x0D, st0d::Stg_circle_around_start_point, 0x80100118},
                        {0x12, st12::Stg_circle_around_start_point, 0x801001C4},
                        {0x1B, st1b::Stg_circle_around_start_point, 0x801001D8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    stage_effects(c.stage, {});
    kit_words(c.scale, {4096, 2048, 4096});
    const Ps1Address r = object(1000, -30, 1000);
    ps1_w8(r + 0x0D, 10);
    ps1_w8(r + 0x0E, 64);
    c.step(r);
    EXPECT_EQ(ps1_rec<GteMatrix>(r + 0x8C).m[1][1], 2048);
  }
}

TEST_F(MovingPropsTest, RuinObjectTipsOverIn16FramesAndLeavesThreePuffs) {
  stage_effects(0x00, {});
  const Ps1Address r = kit_place(kPoolE0, 4, 1, 0x22);
  ps1_w8(r + kRecMode, 2);
  ps1_w8(r + kRecSubStep, 16);
  ps1_store<i32>(r + 0x30, 1024);  // falling toward -x
  ps1_store<i16>(r + 0x38, 2000);
  ps1_store<i16>(r + 0x3A, -1);
  ps1_store<i16>(r + 0x3C, 800);
  auto m11 = [&] { return h(r + 0x18 + 2 * 4); };
  std::vector<i16> tilt;
  for (int k = 16; k >= 1; --k) {
    st00::Stg_breakable_tip_over(r);
    tilt.push_back(m11());
    const i32 b = (256 - (16 - k) * (16 - k)) * 16;  // the cosine of the tilt, 4096 = upright
    EXPECT_NEAR(m11(), 512 * b / 4096, 2) << k;
    if (k > 1) EXPECT_EQ(ps1_r8(r + kRecMode), 2);
  }
  EXPECT_EQ(tilt[0], 512);  // k = 16: upright, an eighth of its size
  EXPECT_LT(tilt[15], 70);  // k = 1: a little short of lying flat
  EXPECT_EQ(ps1_load<i32>(r + 0x30), 1024);  // the direction after the matrix is kept
  EXPECT_EQ(ps1_r8(r + kRecMode), 3);
  EXPECT_EQ(ps1_r8(r + kRecSubStep), 8);
  EXPECT_EQ(kit_live_effects(), (std::vector<std::string>{"131/2 f1 @2000,-17,800", "131/2 f1 @1936,-17,800",
                                                          "131/2 f1 @1872,-17,800"}));

  // With two slots free the third puff is skipped.
  for (Ps1Address s = kEffectBank0.first; s < kEffectBank0.first + 3 * 72; s += 72) {
    ps1_w8(s, 0);
    func_80031988(s);
  }
  Pool_flush_pending_frees();
  fill_effect_pool(2);
  ps1_w8(r + kRecMode, 2);
  ps1_w8(r + kRecSubStep, 1);
  st00::Stg_breakable_tip_over(r);
  const auto live = kit_live_effects();
  EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const std::string& e) { return e.rfind("131/", 0) == 0; }), 2);
}

// The whole matrix: the heading of subtype bits 5-6 (1024 here) first, then
// the tilt t about the horizontal axis across the fall direction d = 1024,
// scaled by 512. At k = 8, cos t = 3072 and sin t = sqrt(4096^2 - 3072^2),
// 384 and 339 at the scale of 512.
TEST_F(MovingPropsTest, RuinObjectTipsAboutItsFallDirectionAfterItsHeading) {
  stage_effects(0x00, {});
  const Ps1Address r = kit_place(kPoolE0, 4, 1, 0x22);
  ps1_w8(r + kRecSubtype, 0x20);
  ps1_w8(r + kRecMode, 2);
  ps1_w8(r + kRecSubStep, 8);
  ps1_store<i32>(r + 0x30, 1024);
  st00::Stg_breakable_tip_over(r);
  const i32 want[3][3] = {{0, 339, 384}, {0, 384, -339}, {-512, 0, 0}};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_NEAR(h(r + 0x18 + 6 * i + 2 * j), want[i][j], 3) << i << "," << j;
}

TEST_F(MovingPropsTest, TurningPropsDispatchTheirPhases) {
  static std::string* g_turn_log;
  std::string calls;
  g_turn_log = &calls;
  KitRows rows;
  rows.add(0x80050000, +[](Ps1Address) -> i32 { return *g_turn_log += "slide ", 0; }, "slide");
  rows.add(0x80050010, +[](Ps1Address) -> i32 { return *g_turn_log += "return ", 0; }, "return");
  rows.install();
  // Each overlay's own phase tables: 0B's at 0x8011C40C/0x8011C41C, 0C's at 0x8010D81C/0x8010D82C.
  struct Case {
    u32 stage;
    Ps1Address plus, minus;
    StgRoutine *plus_0, *plus_2, *minus_0, *minus_2, *dispatch_plus, *dispatch_minus;
  };
  const Case cases[] = {
      {0x0B, 0x8011C40C, 0x8011C41C, st0b::Stg_idle_turn_z_offset_xplus_0, st0b::Stg_idle_turn_z_offset_xplus_2,
       st0b::Stg_idle_turn_z_offset_xminus_0, st0b::Stg_idle_turn_z_offset_xminus_2,
       st0b::Stg_dispatch_turn_z_offset_xplus_phase, st0b::Stg_dispatch_turn_z_offset_xminus_phase},
      {0x0C, 0x8010D81C, 0x8010D82C, st0c::Stg_idle_turn_z_offset_xplus_0, st0c::Stg_idle_turn_z_offset_xplus_2,
       st0c::Stg_idle_turn_z_offset_xminus_0, st0c::Stg_idle_turn_z_offset_xminus_2,
       st0c::Stg_dispatch_turn_z_offset_xplus_phase, st0c::Stg_dispatch_turn_z_offset_xminus_phase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    stage_effects(c.stage, {});
    calls.clear();
    kit_words(c.plus, {game_fn_addr(c.plus_0), 0x80050000, game_fn_addr(c.plus_2), 0x80050010});
    kit_words(c.minus, {game_fn_addr(c.minus_0), 0x80050010, game_fn_addr(c.minus_2), 0x80050000});
    const Ps1Address r = kit_place(kPoolE0, 5, 1, 0x23);
    for (u8 s = 0; s < 4; ++s) {
      ps1_w8(r + kRecState, s);
      c.dispatch_plus(r);
      c.dispatch_minus(r);
      EXPECT_EQ(ps1_r8(r + kRecState), s);  // the resting phases change nothing
    }
    EXPECT_EQ(calls, "slide return return slide ");
  }

  // The empty rows of both overlays leave the prop as it is.
  calls.clear();
  const Ps1Address r = kit_place(kPoolE0, 5, 1, 0x23);
  ps1_w8(r + kRecState, 1);
  std::vector<u8> before(80);
  std::memcpy(before.data(), ps1_to_host(r), 80);
  for (auto* idle : {st0b::Stg_idle_turn_z_mode_0, st0b::Stg_idle_turn_z_offset_xminus_2, st0c::Stg_idle_turn_z_mode_0,
                     st0c::Stg_idle_turn_z_offset_xplus_0})
    idle(r);
  EXPECT_EQ(std::memcmp(before.data(), ps1_to_host(r), 80), 0);
  EXPECT_EQ(calls, "") << "the idle rows call nothing";
}

TEST_F(MovingPropsTest, CueHandlersWalkThePlayersScriptedPosition) {
  stage_effects(0x0B, {});
  kit_words(0x80120314, {game_fn_addr(st0b::Stg_cue_player_clear_script_bytes), game_fn_addr(st0b::Stg_cue_player_idle),
                         game_fn_addr(st0b::Stg_cue_player_walk_neg_z_30_ticks),
                         game_fn_addr(st0b::Stg_cue_player_walk_pos_z)});
  const Ps1Address p = kPlayerRecordAddr;
  auto cue = [&](u8 n) {
    ps1_w8(p + 0x0C, n);
    ps1_w8(p + 0x0D, 0);
    ps1_store<i32>(p + 0x430, 1000 << 16);
  };
  auto z = [&] { return h(p + 0x43C); };  // the scripted position rounded by the cue runner

  cue(2);  // 150 units toward -z in 30 frames, then the cue ends
  st0b::Stg_cue_player_run(p);
  EXPECT_EQ(ps1_r8(p + 0x448), 13);
  EXPECT_EQ(z(), 1000);
  for (int f = 0; f < 29; ++f) st0b::Stg_cue_player_run(p);
  EXPECT_EQ(z(), 855);
  EXPECT_EQ(ps1_r8(p + 0x0C), 2);
  st0b::Stg_cue_player_run(p);
  EXPECT_EQ(z(), 850);
  EXPECT_EQ(ps1_r8(p + 0x0C), 0);
  EXPECT_EQ(ps1_r8(p + 0x0D), 0);

  cue(3);  // toward +z with no end of its own
  for (int f = 0; f < 101; ++f) st0b::Stg_cue_player_run(p);
  EXPECT_EQ(ps1_r8(p + 0x448), 12);
  EXPECT_EQ(z(), 1500);
  EXPECT_EQ(ps1_r8(p + 0x0C), 3);

  cue(0);  // clears once, in its phase 0
  ps1_store<u16>(p + 0x168, 9);
  st0b::Stg_cue_player_run(p);
  EXPECT_EQ(ps1_r8(p + 0x448), 0x80);
  EXPECT_EQ(ps1_load<u16>(p + 0x168), 0);
  ps1_store<u16>(p + 0x168, 9);
  ps1_w8(p + 0x448, 5);
  st0b::Stg_cue_player_run(p);
  EXPECT_EQ(ps1_load<u16>(p + 0x168), 9);
  EXPECT_EQ(ps1_r8(p + 0x448), 5);

  cue(1);
  st0b::Stg_cue_player_run(p);
  EXPECT_EQ(ps1_r8(p + 0x448), 0);
  EXPECT_EQ(ps1_r8(p + 0x0D), 1);
}

}  // namespace
