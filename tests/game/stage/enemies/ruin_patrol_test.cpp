// The ruin patrol family as the player meets it on the kit's stage: its legs,
// looks and wall turns, the probe blocked or not, the approach and lunge, the
// strike with its limb volumes, hits read a frame late, hops, knock-backs and
// the defeat; the ghost waiting unseen and dropping in; overlay 0x1D's second
// instance with its own numbers.
#include <algorithm>

#include "bind/st09.h"
#include "bind/st1d.h"
#include "tests/game/stage/enemies/foe_fixture.h"

// The 40 routine addresses of one copy's table, in table order.
#define PATROL_TABLE(ns, sfx, sfx_b, release, dispatch)                                                             \
  std::array<u32, 40> {                                                                                             \
    game_fn_addr(&ns::Stg_actor_variant_init##sfx), game_fn_addr(&ns::Stg_actor_variant_step##sfx), release,        \
        game_fn_addr(&ns::Stg_actor_variant_wait_player_near), game_fn_addr(&ns::Stg_actor_patrol_step##sfx),       \
        game_fn_addr(&ns::Stg_state_tint_step##sfx), game_fn_addr(&ns::Stg_actor_update_fade##sfx),                 \
        game_fn_addr(&ns::dispatch), game_fn_addr(&ns::Stg_actor_face_player_fadeout##sfx),                         \
        game_fn_addr(&ns::Stg_actor_hop_step##sfx), game_fn_addr(&ns::Stg_actor_knockback_step##sfx),               \
        game_fn_addr(&ns::Stg_actor_defeat_release##sfx), game_fn_addr(&ns::Stg_actor_reaction_step##sfx),          \
        game_fn_addr(&ns::Stg_actor_patrol_walk##sfx), game_fn_addr(&ns::Stg_actor_reaction_turn_quarter##sfx),     \
        game_fn_addr(&ns::Stg_actor_patrol_resume_walk##sfx), game_fn_addr(&ns::Stg_actor_patrol_look_start##sfx),  \
        game_fn_addr(&ns::Stg_actor_patrol_wait_timer##sfx_b), game_fn_addr(&ns::Stg_actor_patrol_turn_back),       \
        game_fn_addr(&ns::Stg_chase_player_timed##sfx_b), game_fn_addr(&ns::Stg_actor_approach_start##sfx),         \
        game_fn_addr(&ns::Stg_actor_approach_aim), game_fn_addr(&ns::Stg_actor_approach_chase##sfx),                \
        game_fn_addr(&ns::Stg_actor_approach_give_up), game_fn_addr(&ns::Stg_actor_approach_return_after_wait),     \
        game_fn_addr(&ns::Stg_actor_close_face_player##sfx), game_fn_addr(&ns::Stg_actor_close_wait_event##sfx_b),  \
        game_fn_addr(&ns::Stg_actor_close_ramp_up##sfx_b), game_fn_addr(&ns::Stg_actor_close_ramp_down##sfx_b),     \
        game_fn_addr(&ns::Stg_actor_close_end##sfx), game_fn_addr(&ns::Stg_actor_fade_step##sfx),                   \
        game_fn_addr(&ns::Stg_actor_face_player_fade##sfx), game_fn_addr(&ns::Stg_actor_hop_start),                 \
        game_fn_addr(&ns::Stg_actor_hop_airborne##sfx_b), game_fn_addr(&ns::Stg_actor_hop_end),                     \
        game_fn_addr(&ns::Stg_actor_reaction_begin##sfx), game_fn_addr(&ns::Stg_actor_reaction_turn_hold_tint##sfx), \
        game_fn_addr(&ns::Stg_actor_reaction_run_start), game_fn_addr(&ns::Stg_actor_reaction_run),                 \
        game_fn_addr(&ns::Stg_actor_reaction_turn_back)                                                             \
  }

namespace {

constexpr u32 kRelease = 0x80030150 - 0x10;
constexpr u32 kKind = 5;
i32 release(Ps1Address r) {
  foe_log().add("release");
  func_80031824(r);
  return 0;
}

class RuinPatrol : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.install();
    load(9, 0x8011DFFC, PATROL_TABLE(st09, , , kRelease, Stg_dispatch_state), kKind, &st09::Stg_actor_variant_run);
  }
  // A copy's routine table and collision vector as the overlay's data holds
  // them; the kind's row (3 hit points, knock-back at 30, body 10, strike 20,
  // lunge 25) and model: clip 1 a looping 16-frame walk with event 1 on frame
  // 8, clip 3 the strike (event 2 on frame 4, event 1 on frame 8, 14 frames),
  // clip 6 the hop (event 1 on frame 2), the others 12 frames.
  void load(u32 stage_no, Ps1Address table, const std::array<u32, 40>& rows, u32 kind, i32 (*frame)(Ps1Address),
            u32 model_kind = kKind) {
    stage(stage_no);
    for (u32 i = 0; i < 40; ++i) ps1_w32(table + 4 * i, rows[i]);
    kit_box(table - 12, -40, 40, -40, 40, -100, 0);
    class20_kind(kind, game_fn_addr(frame));
    kind_params(kind, {{3, 30, 10, 20, 25}});
    std::vector<Clip> clips(15, Clip{12});
    clips[1] = Clip{16, {{8, 1}}, true};
    clips[3] = Clip{14, {{4, 2}, {8, 1}}};
    clips[6] = Clip{12, {{2, 1}}};
    foe_model(model_kind, clips);
    sight_row(5, 30, 30, 16);
    classes_meet(2, 4);
  }
  Ps1Address spawn(i32 x, i32 z, i32 yaw, u8 subtype = 0, u8 kind = kKind) {
    const Ps1Address r = kit_place(kPool20, 4, 1, kind);
    put(r, x, -1, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    ps1_w8(r + 3, subtype);
    return r;
  }
  static Ps1Address patrol() { return kPool20.first + 4 * kPool20.size; }
  KitRows rows_;
};

u32 g_value;
void hit_patrol() {
  const Ps1Address r = kPool20.first + 4 * kPool20.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14), -40, ps1_load<i16>(r + 0x18) + 40, 40, g_value);
}

TEST_F(RuinPatrol, SpawnedItWalksAOneHundredTwentyFrameLegThenLooksAQuarterTurnAsideAndWalksOn) {
  player_at(300, -1, -4000, 0);  // behind it and beyond its sight range: never seen
  const Ps1Address r = spawn(300, 300, 2048);  // facing +z
  EXPECT_EQ(run(r, 1), "1:1/0/0");
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 80);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x8011DFF0u);
  EXPECT_EQ(ps1_r8(r + 0x368 + 6), 5);
  EXPECT_EQ(ps1_r8(r + 0x388 + 4 * 3 + 1), 32);  // joint scales reset
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  // The init ran one step: 119 frames of the leg are left, then the walk
  // waits for event 1 (frame 8 of the looping walk) and always looks after
  // the first leg.
  const std::string legs = run(r, 160);
  const auto look = legs.find(":1/0/3");
  ASSERT_NE(look, std::string::npos) << legs;
  const int look_frame = std::stoi(legs.substr(legs.rfind(' ', look) + 1));
  EXPECT_GE(look_frame, 120);
  EXPECT_LE(look_frame, 136);
  EXPECT_EQ(ps1_r8(r + 0x0D), 128);
  // The look: a quarter turn at 64 a frame (16 frames), 5 frames, then the walk again.
  const std::string tail = legs.substr(look);
  const i32 f1 = std::stoi(tail.substr(tail.find(' ') + 1));
  EXPECT_EQ(f1, look_frame + 1);
  EXPECT_NE(tail.find(std::to_string(look_frame + 18) + ":1/0/2"), std::string::npos) << tail;
  EXPECT_NE(tail.find(std::to_string(look_frame + 23) + ":1/0/0"), std::string::npos) << tail;
  const i32 y = ps1_load<i16>(r + 0x56);
  EXPECT_TRUE(y == 1024 || y == 3072) << y;
  EXPECT_EQ(ps1_r8(r + 0x385), 120 - (160 - look_frame - 23));
}

TEST_F(RuinPatrol, AtTheSlabsSideItTurnsRoundAt128AFrameAndWalksBack) {
  player_at(1800, -1, 300, 0);
  const Ps1Address r = spawn(256, 1400, 2048);  // facing +z, the slab from z 1536
  kit_object_frame();  // the init
  int f = 0;
  while (ps1_r8(r + 0x0A) != 5 && f < 60) {
    kit_object_frame();
    ++f;
  }
  ASSERT_EQ(ps1_r8(r + 0x0A), 5);
  EXPECT_EQ(ps1_load<i16>(r + 0x380), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 14);  // toward the smaller number
  const std::string back = run(r, 16);
  EXPECT_EQ(back, "1:1/0/5 16:1/0/0");  // 15 more turns of 128, then on the heading
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  EXPECT_EQ(ps1_r8(r + 0x384), 0);
}
u32 g_spheres;
void count_spheres() { g_spheres = ps1_r32(kNearObjectCountAddr); }

TEST_F(RuinPatrol, ItApproachesWhatItsProbeSeesFromAfarAndLungesWithItsLungeValue) {
  for (bool blocked : {true, false}) {
    SCOPED_TRACE(blocked);
    SetUp();
    player_at(700, -1, 1400, 0);  // facing -z, toward the foe
    const Ps1Address r = spawn(700, 300, 2048);
    if (blocked) {
      wall_cell(1, 1);  // between them
      EXPECT_EQ(run(r, 30), "1:1/0/0");
      continue;
    }
    const int seen = frames_until_state(r, 1);
    EXPECT_GE(seen, 9);
    EXPECT_LE(seen, 13);
    EXPECT_GT(ps1_r32(r + 0x80), 0x80000u);  // far: the approach
    // Step 0, 10 frames aiming, then the chase at 480 until within 79,999.
    kit_take_sounds();
    const int lunge = frames_until_state(r, 2);
    ASSERT_GT(lunge, 11);
    EXPECT_LE(ps1_r32(r + 0x80), 79999u);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 480);
    EXPECT_EQ(ps1_r16(r + 0xC8), 25);  // lunge value, byte 12
    EXPECT_EQ(ps1_r8(r + 0xCA) & kPatrolStrike, kPatrolStrike);
    EXPECT_EQ(ps1_r8(r + 0xAC), 4);
    const auto sounds = kit_take_sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSoundPatrolLunge), sounds.end());
    // The strike volumes ride on the lunge; at the clip's end it patrols again with a cool-down.
    run(r, 1, &count_spheres);
    EXPECT_EQ(g_spheres, 3u);
    EXPECT_EQ(frames_until_state(r, 0), 10);  // the rest of the 12-frame lunge clip
    EXPECT_EQ(ps1_r8(r + 0x386), 60);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 80);
    EXPECT_EQ(ps1_r8(r + 0xCA) & (kPatrolStrike | kPatrolTimedChase), kPatrolTimedChase);
  }
}

TEST_F(RuinPatrol, CloseAndFacingItStrikesStretchingTheLimbWhileItsStrikeVolumesAreQueued) {
  player_at(700, -1, 1300, 0);
  const Ps1Address r = spawn(700, 1000, 2048);  // 300 away: within 124,999
  EXPECT_GT(frames_until_state(r, 3), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x382), 128);
  // Facing already: the first face step starts the strike clip with the strike value.
  EXPECT_EQ(run(r, 1, &count_spheres), "1:1/3/1");
  EXPECT_EQ(ps1_r8(r + 0xAC), 3);
  EXPECT_EQ(ps1_r16(r + 0xC8), 20);
  EXPECT_EQ(g_spheres, 3u);
  EXPECT_EQ(ps1_r32(kNearObjectValuesAddr + 4), 0x05080014u);
  // Event 2 on frame 4 ramps the limb up 8 a frame until event 1 on frame 8, then back to 32.
  const std::string strike = run(r, 20);
  EXPECT_EQ(strike.substr(0, 7), "1:1/3/1");
  EXPECT_NE(strike.find(":1/3/2"), std::string::npos) << strike;
  EXPECT_NE(strike.find(":1/3/3"), std::string::npos) << strike;
  EXPECT_NE(strike.find(":1/3/4"), std::string::npos) << strike;
  // Back in the timed chase with the cool-down running, still facing the
  // player at mid range, it turns to face and strike (state 4).
  const auto chase = strike.find(":1/0/6");
  ASSERT_NE(chase, std::string::npos) << strike;
  EXPECT_NE(strike.find(":1/4/0", chase), std::string::npos) << strike;
  EXPECT_EQ(ps1_r8(r + 0x395), 32);
  EXPECT_GT(ps1_r8(r + 0x386), 0);
  EXPECT_EQ(ps1_r8(r + 0xAC), 5);
}

TEST_F(RuinPatrol, HitsReadAFrameLateWhitenItKnockItBackByBitOrByMemoryOrDefeatIt) {
  struct Case {
    const char* what;
    u32 value;
    i16 life;
    u8 state, step;
  } cases[] = {
      {"plain hit", 0x08000005, 43, 0, 0},
      {"damage memory reaches the threshold", 0x0800001E, 18, 6, 0},
      {"knock-back attack", 0x28000001, 47, 6, 0},
      {"life exactly 0", 0x08000030, 0, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1800, -1, 1800, 0);
    const Ps1Address r = spawn(700, 700, 2048);
    kit_object_frame();
    g_value = c.value;
    run(r, 1, &hit_patrol);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);  // read in the next frame
    kit_take_sounds();
    kit_object_frame();
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), c.life);
    if (c.state == 7) {
      EXPECT_EQ(ps1_r8(r + 8), 2);  // the defeat ran in the same frame
      const std::string joint0 = std::to_string(ps1_load<i16>(r + 0x180)) + ",-1," + std::to_string(ps1_load<i16>(r + 0x184));
      EXPECT_EQ(ps1_load<i16>(r + 0x184), pos(r)[2]);
      EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/64 f5 @" + joint0});
      EXPECT_EQ(foe_drops(), "drop row 0 " + joint0);
      EXPECT_EQ(ps1_r8(r) & 2, 0);
      kit_object_frame();
      EXPECT_EQ(foe_logged("release"), "release");
      EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(4), 0u);
      continue;
    }
    EXPECT_EQ(ps1_r8(r + 9), c.state);
    EXPECT_EQ(ps1_r8(r + 10), c.step);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
    EXPECT_EQ(kit_take_sounds().front(), c.state == 6 ? kSoundEnemyKnockBack : kSoundEnemyHit);
    if (c.state != 6) continue;
    // Hit from ahead: it flies back along its heading's opposite at 192 and lands, gets up and patrols.
    EXPECT_NEAR(ps1_load<i16>(r + 0x56), 2048, 2);  // the bearing to the attacker, turned half round
    EXPECT_EQ(ps1_r8(r + 0xAC), 8);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 192);
    const i32 z = pos(r)[2];
    const int back = frames_until_state(r, 0, 120);
    EXPECT_GT(back, 0);
    EXPECT_LT(pos(r)[2], z);  // away from the attacker
    EXPECT_EQ(ps1_r8(r + 0xCA), 0);
    EXPECT_EQ(ps1_r8(r + 0xAC), 1);
  }
}

TEST_F(RuinPatrol, TheGhostWaitsUnseenWithoutABodyVolumeAndDropsInInvisibleOnceThePlayerIsNear) {
  player_at(700, -1, 1900, 0);
  const Ps1Address r = spawn(700, 300, 2048, 2);
  kit_object_frame();  // the init
  EXPECT_EQ(ps1_r8(r + 8), 3);
  run(r, 1, &count_spheres);
  EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x8000);
  EXPECT_EQ(ps1_r8(r) & 2, 0);  // not drawn
  // Waiting in mode 3 it runs no per-frame logic and so queues no body volume.
  EXPECT_EQ(g_spheres, 0u);
  // The player within 0x80000 (724 units): it drops in, rising, and stays invisible.
  player_at(700, -1, 1000, 0);
  EXPECT_EQ(run(r, 1), "1:1/5/0");
  EXPECT_EQ(ps1_r8(r + 0xCA) & kPatrolRising, kPatrolRising);
  EXPECT_EQ(ps1_r8(r + 0xAC), 6);
  run(r, 1, &count_spheres);
  EXPECT_EQ(g_spheres, 1u);
  EXPECT_EQ(ps1_r32(0x800A2F48 + 8) & 0xFF000000u, u32{ps1_r8(r + 1)} << 24);
  EXPECT_EQ(ps1_r8(r) & 2, 0);
  EXPECT_EQ(ps1_r32(r + 0x354) & 0xFF, 0x80u);  // the invisible body is not pickable
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
}

TEST_F(RuinPatrol, InStage1DArea2TheWaitingFoesDropInAtOnce) {
  stage(0x1D);
  kit_stage(0x1D, 2);
  kit_area_map(2);
  load(0x1D, 0x80114CB0, PATROL_TABLE(st1d, , , kRelease, Stg_dispatch_state), kKind, &st1d::Stg_actor_variant_run);
  kit_stage(0x1D, 2);
  player_at(1900, -1, 1900, 0);
  const Ps1Address r = spawn(300, 300, 2048, 1);
  EXPECT_EQ(run(r, 2), "1:3/0/0 2:1/5/0");
}

TEST_F(RuinPatrol, Overlay1DsSecondInstanceIsBoundAsKind37RunsAsKind67AndIsLargerAndFaster) {
  struct Case {
    bool second;
    u8 kind;
    i16 scale, speed, gravity;
    u32 radius_code, vec;
  } cases[] = {{false, kKind, 256, 80, 48, 80 / 4, 0x80114CA4}, {true, 0x67, 384, 128, 96, 120 / 4, 0x80114E38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    SetUp();
    if (c.second)
      load(0x1D, 0x80114E44, PATROL_TABLE(st1d, _alt, _b, kRelease, Stg_dispatch_state_c), 0x67,
           &st1d::Stg_actor_variant_run_alt, 0x37);
    else
      load(0x1D, 0x80114CB0, PATROL_TABLE(st1d, , , kRelease, Stg_dispatch_state), kKind, &st1d::Stg_actor_variant_run);
    player_at(1800, -1, 1800, 0);
    const Ps1Address r = spawn(700, 700, 2048, 0, c.kind);
    run(r, 1, &count_spheres);
    EXPECT_EQ(ps1_r8(r + 2), c.kind);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[0], c.scale);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), c.speed);
    EXPECT_EQ(ps1_load<i16>(r + 0x4E), c.gravity);
    EXPECT_EQ(ps1_r32(r + 0x78), c.vec);
    EXPECT_EQ(g_spheres, 1u);
    EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).flags & 0x1FF, c.radius_code);
  }
}
TEST_F(RuinPatrol, TheGhostDropsInFadesInToStrikeWithItsAppearSoundAndWithdrawsFadingOut) {
  player_at(700, -1, 800, 0);  // 500 away, facing it
  const Ps1Address r = spawn(700, 300, 2048, 2);
  std::string states;
  std::vector<i32> ghost_sounds;
  bool seen_visible = false;
  for (int f = 0; f < 400; ++f) {
    kit_object_frame();
    const std::string now = std::to_string(ps1_r8(r + 9));
    if (states.empty() || states.substr(states.rfind(' ') + 1) != now) states += (states.empty() ? "" : " ") + now;
    for (i32 id : kit_take_sounds())
      if (id == kSoundGhostAppears || id == kSoundGhostVanishes) ghost_sounds.push_back(id);
    seen_visible |= (ps1_r8(r) & 2) != 0 && (ps1_rec<ActorRecord>(r).colour & 0x8000) == 0;
    if (ghost_sounds.size() >= 2) break;
  }
  // Waiting, dropped in (5), patrolling unseen (0), the attack from its fade step (3),
  // then the withdraw (8) that fades it out again.
  EXPECT_EQ(states.substr(0, 11), "0 5 0 3 8") << states;  // the init frame waits in state 0
  EXPECT_EQ(ghost_sounds, (std::vector<i32>{kSoundGhostAppears, kSoundGhostVanishes})) << states;
  EXPECT_TRUE(seen_visible);
  EXPECT_EQ(ps1_r8(r + 0x64), 0);
}

TEST_F(RuinPatrol, TwoHitsInsideTheApproachsHitWindowMakeItHopAway) {
  player_at(700, -1, 1400, 0);
  const Ps1Address r = spawn(700, 300, 2048);
  ASSERT_GT(frames_until_state(r, 1), 0);  // approaching
  g_value = 0x08000001;
  run(r, 1, &hit_patrol);
  run(r, 1, &hit_patrol);  // the first is read here: counter 1
  EXPECT_EQ(ps1_r8(r + 0x1DC), 1);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  kit_object_frame();  // the second, within the 30-frame window
  EXPECT_EQ(ps1_r8(r + 0x1DC), 2);
  EXPECT_EQ(ps1_r8(r + 9), 5);
  EXPECT_EQ(ps1_r8(r + 0xAC), 6);
  EXPECT_EQ(ps1_r8(r + 0xCA) & kPatrolRising, kPatrolRising);
}
TEST_F(RuinPatrol, DefeatedWithTheEffectPoolFullItLeavesNeitherBurstNorPickupsButIsStillFreed) {
  player_at(1800, -1, 1800, 0);
  const Ps1Address r = spawn(700, 700, 2048);
  kit_object_frame();
  ps1_w32(kEffectBank0.occupancy, 0xFFFFFFFFu);
  ps1_w32(kEffectBank1.occupancy, 0xFFFFFFFFu);
  g_value = 0x08000040;
  run(r, 1, &hit_patrol);
  EXPECT_EQ(run(r, 1), "1:2/7/0");
  EXPECT_EQ(foe_drops(), "");
  kit_object_frame();
  EXPECT_EQ(foe_logged("release"), "release");
  EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(4), 0u);
}
}  // namespace
