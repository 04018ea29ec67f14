// Downtown's second hopper form on the kit's stage: its set-up by subtype,
// its three hops (a landing counts only once the flight's count has run
// out), the knock-back leap with its pickups on later leaps, the flight from
// the player that never steps down a ledge, and the first form's frame step
// under its own row.
#include "bind/st05.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 6;
constexpr u32 kSlot = 2;
constexpr Ps1Address kKindTable = 0x80130B3C, kProbe = 0x80130B60;
constexpr Ps1Address kPuffFrames = 0x80130B6C, kPuffJoints = 0x80130B70;

class HopperB : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(5);
    // The kind's table as the stage data might name it: modes, then the
    // states: idle, low hop, one-shot hop, high hop, flight, leap.
    const std::vector<i32 (*)(Ps1Address)> rows = {
        &st05::St05_init_variant_actor,       &st05::St05_hopper_b_shadow_step,
        &st05::St05_defer_record_3C0_free_C644, &st05::Stg_advance_from_state_0_clear_fAC_b,
        &st05::St05_step_low_hop,             &st05::St05_step_one_shot_hop,
        &st05::St05_step_high_hop,            &st05::St05_steer_with_ground_limit,
        &st05::St05_step_two_bounce_leap};
    for (std::size_t i = 0; i < rows.size(); ++i) ps1_w32(kKindTable + 4 * i, game_fn_addr(rows[i]));
    kit_box(kProbe, -30, 30, -30, 30, -60, 0);
    kit_bytes(kPuffFrames, std::array<u8, 4>{3, 20, 40, 60}.data(), 4);
    kit_bytes(kPuffJoints, std::array<u8, 16>{1, 2, 3, 4, 4, 3, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2}.data(), 16);
    class20_kind(kKind, game_fn_addr(&st05::Stg_run_state_clear_f35C_b));
    kind_params(kKind, {{9, 9}, {3, 10}});
    std::vector<Clip> clips(41, Clip{4});
    clips[4] = Clip{6, {}, true};  // the leap's clip loops
    foe_model(kKind, clips);
    classes_meet(2, 4);
  }
  static Ps1Address spawn(u8 subtype, i32 x, i32 y, i32 z, i32 yaw) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    put(r, x, y, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    return r;
  }
  // A record of the kind already set up, put into state `s` at step 0.
  static Ps1Address in_state(u8 s, i32 x, i32 z, i32 yaw) {
    const Ps1Address r = spawn(0, x, -1, z, yaw);
    kit_object_frame();
    ps1_w8(r + 9, s);
    ps1_w16(r + 10, 0);
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + 0x348); }
  // Object frames until the record's step byte is `s` (at most `limit`); the frames run.
  static int frames_until_step(Ps1Address r, u8 s, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 10) == s) return f;
    }
    return -1;
  }
};

Ps1Address g_target;
u32 g_hit_value;
void hit_it() {
  FoeTest::weapon_sphere(ps1_load<i16>(g_target + 0x14), ps1_load<i16>(g_target + 0x16) - 40,
                         ps1_load<i16>(g_target + 0x18) + 20, 40, g_hit_value);
}

TEST_F(HopperB, TheSubtypeChoosesTheStartAndFourOrMoreKeepsWhatTheSpawnGave) {
  struct Case {
    u8 subtype;
    u8 mode, state;  // after the spawn frame
    u8 clip;  // started by the set-up (the frame step's clip of the previous frame)
  } cases[] = {
      {0, 1, 0, 0}, {1, 1, 2, 0}, {2, 1, 3, 0}, {3, 1, 5, 33}, {4, 0, 1, 0x55}, {9, 0, 1, 0x55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.subtype));
    SetUp();
    player_at(1500, -1, 1500, 0);
    const Ps1Address r = spawn(c.subtype, 1000, -1, 1000, 0);
    ps1_w8(r + 9, 1);  // what a spawn row may leave in the state
    ps1_w8(r + 0xAC, 0x55);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), c.mode);
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    EXPECT_EQ(ps1_r8(r + 0xAD), c.clip);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 3);
    EXPECT_EQ(ps1_r32(r + 0xB0), 0x00030003u);
    EXPECT_EQ(ps1_r32(r + 0x78), kProbe);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[2], 0x200);
  }
}

TEST_F(HopperB, EachHopLandsOnlyOnceItsFlightCountHasRunOut) {
  struct Case {
    const char* what;
    u8 state;
    const char* trace;      // mode/state/step by frame
    int grounded;           // the first frame it stands on the floor still flying (0: none)
    std::vector<i32> sounds;
    u8 clip_on_ground;      // the landing's clip
    int frames;
  } cases[] = {
      // Wind-up of 3 frames, airborne on the 4th; the floor is met at count
      // 1 already (frame 10) but the landing is frame 11, at count 0; the
      // one-shot hop meets it at count 5 and lands at count 0.
      {"low hop", 1, "1:1/1/1 5:1/1/2 11:1/1/3 30:1/4/0 31:1/4/1", 10, {}, 35, 32},
      {"one-shot hop", 2, "1:1/2/1 5:1/2/2 15:1/2/3 54:1/2/4 71:1/4/0 72:1/4/1", 10, {}, 40, 73},
      // The high hop finishes in a state the frame step keeps: it hops again.
      {"high hop", 3, "1:1/3/1 5:1/3/2 20:1/3/3 39:1/3/0", 0, {216}, 35, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1800, -1, 1800, 0);
    const Ps1Address r = in_state(c.state, 700, 700, 2048);
    kit_take_sounds();
    u8 landing_clip = 0;
    int grounded = 0;
    std::string t;
    u32 last = 0xFFFFFFFF;
    for (int f = 1; f <= c.frames; ++f) {
      kit_object_frame();
      const u32 now = ps1_r8(r + 8) << 16 | ps1_r8(r + 9) << 8 | ps1_r8(r + 10);
      if (ps1_r8(r + 10) == 2 && pos(r)[1] == -1 && !grounded) grounded = f;
      if (ps1_r8(r + 10) == 3 && !landing_clip) landing_clip = ps1_r8(r + 0xAC);
      if (ps1_r8(r + 10) == 4) landing_clip = ps1_r8(r + 0xAC);
      if (now != last) {
        t += (t.empty() ? "" : " ") + std::to_string(f) + ":" + std::to_string(now >> 16) + "/" +
             std::to_string((now >> 8) & 0xFF) + "/" + std::to_string(now & 0xFF);
        last = now;
      }
    }
    EXPECT_EQ(t, c.trace);
    EXPECT_EQ(grounded, c.grounded);
    EXPECT_EQ(landing_clip, c.clip_on_ground);
    EXPECT_EQ(pos(r)[1], -1);
    EXPECT_EQ(ps1_r8(r + 0x110), 6);
    std::vector<i32> hops;
    for (i32 s : kit_take_sounds())
      if (s == 216) hops.push_back(s);
    EXPECT_EQ(hops, c.sounds);
  }
}

TEST_F(HopperB, KnockedBackItLeapsTwiceAndDropsOnTheFirstLandingOfLaterLeapsAtMostThreeTimes) {
  player_at(1500, -1, 1500, 0);
  const Ps1Address r = spawn(3, 800, -1, 800, 2048);  // subtype 3: the leap from the start
  g_target = r;
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 5);
  EXPECT_EQ(flags(r) & 0x002C, 0x0020);  // hits and knock-back off, blind
  for (int leap = 1; leap <= 5; ++leap) {
    SCOPED_TRACE(leap);
    ASSERT_GT(frames_until_step(r, 2), 0);  // the first landing
    EXPECT_EQ(drop_count(), static_cast<u32>(2 * std::clamp(leap - 1, 0, 3)));
    if (leap >= 2 && leap <= 4) EXPECT_EQ(last_drop(), pos(r));
    ASSERT_GT(frames_until_step(r, 4), 0);  // the second landing, then the rest
    EXPECT_EQ(drop_count(), static_cast<u32>(2 * std::clamp(leap - 1, 0, 3)));
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x190C);
    put(r, 1000, -1, 1000);  // back in the middle of the map for the next leap
    g_hit_value = 0x20000000;  // a kick
    run(r, 1, &hit_it);
  }
  EXPECT_EQ(ps1_load<i16>(r + 0x37C), 3);
}

TEST_F(HopperB, RestingAfterALeapItSmokesAtTheCountsOfItsTable) {
  player_at(1500, -1, 1500, 0);
  const Ps1Address r = spawn(3, 800, -1, 800, 2048);
  ASSERT_GT(frames_until_step(r, 4), 0);
  const std::size_t before = effects_but_drops().size();
  run(r, 64);
  // Four puffs (flags 3) at each of the table's four counts, at the row's joints.
  const auto fx = effects_but_drops();
  ASSERT_EQ(fx.size(), before + 16);
  EXPECT_EQ(fx.back().substr(0, 8), "131/0 f3");
}

TEST_F(HopperB, FarFromThePlayerOnlyTheLeapingFormIsFreed) {
  struct Case {
    u8 state;
    bool freed;
  } cases[] = {{1, false}, {4, false}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    SetUp();
    player_at(100, -1, 100, 0);
    const Ps1Address r = in_state(c.state, 1900, 1900, 0);
    player_at(-4000, -1, -4000, 0);  // far off: squared distance above 0x800000
    kit_object_frame();
    EXPECT_EQ((ps1_r8(r) & 1) == 0, c.freed);
  }
}

TEST_F(HopperB, FleeingItNeverStepsDownALedgeOfMoreThanSixteen) {
  // The hopper on a raised cell (floor 128 up), the player behind it; the
  // lower ground lies ahead of it.
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.terrain(1, 1, 1);
  player_at(768, -129, 600, 0);
  const Ps1Address r = in_state(4, 768, 980, 2048);
  put(r, 768, -129, 980);
  for (int f = 0; f < 40; ++f) {
    kit_object_frame();
    EXPECT_EQ(pos(r)[1], -129) << f;
    ASSERT_GE(pos(r)[2], 512);
    ASSERT_LT(pos(r)[2], 1024);
  }
  // Flat ground lets it walk away from the player.
  SetUp();
  player_at(768, -1, 600, 0);
  const Ps1Address s = in_state(4, 768, 980, 2048);
  const i32 z0 = pos(s)[2];
  run(s, 20);
  EXPECT_GT(pos(s)[2], z0 + 100);
}

TEST_F(HopperB, TheFirstFormsFrameStepRowFreesItForDistanceOnceItsDelayHasRunOut) {
  constexpr Ps1Address kFirstStates = 0x80130AB8;
  ps1_w32(kFirstStates - 12, game_fn_addr(&st05::Stg_hopper_init));
  ps1_w32(kFirstStates - 8, game_fn_addr(&st05::St05_actor_shadow_step));
  ps1_w32(kFirstStates, game_fn_addr(&st05::Stg_hopper_wait_hit));
  kit_box(kFirstStates + 0x14, -30, 30, -30, 30, -60, 0);
  class20_kind(kKind, game_fn_addr(&st05::Stg_run_state_clear_f35C));
  player_at(-4000, -1, -4000, 0);
  const Ps1Address r = spawn(0, 1000, -1, 1000, 0);
  kit_object_frame();
  ps1_store<i16>(r + 0x37E, 2);
  run(r, 2);
  EXPECT_EQ(ps1_r8(r) & 1, 1);
  run(r, 1);
  EXPECT_EQ(ps1_r8(r) & 1, 0);
}

}  // namespace
