// The two-child arena foe as the player fights it on the kit's stage: its
// set-up with a full limb pool, the arena form's entry, route and heavy hits,
// and its defeat: bursts, the sink, the limbs sent off and everything freed.
// The first fights answer the owner's cues with a stand-in that keeps the
// limbs' status byte protocol at once; the later ones run the limbs' module.
#include "game/stage/enemies/arena_foe.h"

#include <algorithm>
#include <cmath>

#include "game/stages/st09/st09.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 6, kSlot = 0;
constexpr u32 kLimb = 0x80030190;
constexpr Ps1Address kBlock = 0x8011E154;

// The limbs' protocol: a dash strikes at once and comes back when called; the
// defeat's leap or drop makes the limb gone; the stretch ends at once.
i32 limb(Ps1Address c) {
  const u8 s = ps1_r8(c + 0x0E);
  switch (ps1_r8(c + 9)) {
    case 1:
    case 2:
      ps1_w8(c + 0x0E, s | kChildGone);
      ps1_w8(c, ps1_r8(c) & ~2);
      ps1_w8(c + 9, 0);
      foe_log().add("limb gone");
      break;
    case 3: ps1_w8(c + 9, 0); break;
    case 4:
      if (!(s & kChildOut)) {
        ps1_w8(c + 0x0E, s | kChildOut | kChildStruck);
      } else if (s & kChildComeBack) {
        ps1_w8(c + 0x0E, (s & ~(kChildOut | kChildComeBack)) | kChildBack);
        ps1_w8(c + 9, 0);
      }
      break;
    default: break;
  }
  return 0;
}

Ps1Address body() { return kPool40.first + kSlot * kPool40.size; }
u32 g_hit_value;
void hit_body() {
  const Ps1Address r = body();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x180), ps1_load<i16>(r + 0x182), ps1_load<i16>(r + 0x184), 40,
                         g_hit_value);
}
std::vector<i32> only(const std::vector<i32>& ids, std::initializer_list<i32> keep) {
  std::vector<i32> out;
  for (i32 id : ids)
    if (std::find(keep.begin(), keep.end(), id) != keep.end()) out.push_back(id);
  return out;
}

}  // namespace

class ArenaFoe : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kLimb, &limb, "limb");
    rows_.install();
    stage(9);
    const Ps1Address m = kBlock;
    kit_words(m, {game_fn_addr(&st09::Stg_two_child_actor_init), game_fn_addr(&st09::Stg_two_child_actor_step_hud),
                  game_fn_addr(&st09::Stg_two_child_actor_release), 0,
                  game_fn_addr(&st09::Stg_two_child_actor_step)});
    i32 (*states[15])(Ps1Address) = {
        &st09::Stg_idle_until_contact_or_hit, &st09::Stg_approach_player_step,  &st09::Stg_charge_forward,
        &st09::Stg_timed_turn_to_player,      &st09::Stg_timed_ground_walk,     &st09::Stg_defeat_bursts_sink_release,
        &st09::Stg_ground_slam_with_children, &st09::Stg_cue_children_and_wait, &st09::Stg_walk_in_arena,
        &st09::Stg_follow_four_point_route,   &st09::Stg_turn_to_box_midpoint,  &st09::Stg_timed_spin,
        &st09::Stg_cue_children_then_midpoint, &st09::Stg_ground_slam_then_midpoint,
        &st09::Stg_wait_player_in_entry_box};
    for (u32 i = 0; i < 15; ++i) ps1_w32(m + 0x14 + 4 * i, game_fn_addr(states[i]));
    kit_box(m + 0x50, -100, 100, -100, 100, -300, 0);
    box(m + 0x60, 0, 1900, 100, 100);     // start box: a corner
    box(m + 0x6C, 0, 0, 2047, 2047);      // walk box
    for (u32 n = 0; n < 4; ++n) box(m + 0xA4 + 12 * n + 4, 900, 500, 300, 300);  // route B boxes round (1024, 612)
    box(m + 0xD8, 0, 0, 2047, 2047);      // arena box
    box(m + 0xE4, 0, 0, 10, 10);          // entry box A
    box(m + 0xF0, 900, 1200, 300, 300);   // entry box B
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(m + 0xF8 + 2 * i, 256);
    ps1_w32(kScratchKindTable40, 0x801C0080);
    ps1_w32(0x801C0080 + 4 * kKind, 0x801C0180);
    ps1_w32(0x801C0180, game_fn_addr(&st09::Stg_two_child_actor_update));
    // Row 0 (arena) and row 1 (hunting): 2 hit points (64), threshold 4 (16), sight row 3.
    kind_params(kKind, {{2, 4, 0, 0, 0, 0, 0, 3}, {2, 4, 0, 0, 0, 0, 0, 3}}, kKindParamTable40);
    foe_model(kKind, std::vector<Clip>(16, Clip{10}), 0, 0x40);
    sight_row(3, 30, 30, 16);
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLimb});
  }
  static void box(Ps1Address at, i32 x, i32 z, i32 w, i32 d) {
    for (i32 i = 0; i < 4; ++i) ps1_store<i16>(at + 2 * i, c_s16(std::array<i32, 4>{x, z, w, d}[i]));
  }
  static Ps1Address spawn(u8 subtype) {
    const Ps1Address r = kit_place(kPool40, kSlot, 1, kKind);
    put(r, 1024, -1, 100);
    ps1_w8(r + 3, subtype);
    return r;
  }
  static std::string frames(int n, void (*f)() = nullptr) { return run(body(), n, f); }
  KitRows rows_;
};

TEST_F(ArenaFoe, WithNoLimbRecordToTakeTheBodyIsFreedAndNothingIsWrittenThroughAddressZero) {
  for (u32 free_slots : {0u, 1u}) {
    SCOPED_TRACE(free_slots);
    SetUp();
    player_at(1024, -1, 1900, 0);
    ps1_w32(kPool60.occupancy, free_slots ? 0xFFFFFFFEu : 0xFFFFFFFFu);
    spawn(0);
    frames(1);
    EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
    EXPECT_EQ(ps1_r32(kPool60.occupancy), free_slots ? 0xFFFFFFFEu : 0xFFFFFFFFu);  // child 1 given back
    EXPECT_EQ(ps1_r32(0x80000000), 0u);
  }
}

// A record reused from an earlier foe keeps its clip bytes and frame words:
// the set-up starts its form's clip from frame 0 all the same.
TEST_F(ArenaFoe, TheSetUpStartsEachFormsClipOnAReusedRecord) {
  for (const auto& [subtype, clip] : {std::pair<u8, u32>{0, 1}, {1, 0}}) {
    SCOPED_TRACE(subtype);
    SetUp();
    player_at(1024, -1, 1900, 0);
    const Ps1Address r = spawn(subtype);
    func_8002F9C4(r, 0);
    const Ps1Address clips = ps1_r32(r + 0x90);
    ps1_w8(r + 0xAC, static_cast<u8>(clip));
    ps1_w32(r + 0x94, ps1_r32(clips + 4 * 5));
    ps1_w32(r + 0x98, ps1_r32(clips + 4 * 5) + 8 * 3);
    frames(1);
    EXPECT_EQ(ps1_r8(r + 0xAC), clip);
    EXPECT_EQ(ps1_r32(r + 0x94), ps1_r32(clips + 4 * clip));
  }
}

TEST_F(ArenaFoe, TheArenaFormWaitsForTheEntryBoxWalksItsRouteAndIsDefeatedWithItsLimbs) {
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  EXPECT_EQ(frames(1), "1:4/14/0");
  const Ps1Address c1 = ps1_r32(r + 0x514), c2 = ps1_r32(r + 0x518);
  EXPECT_EQ(ps1_r8(c1 + 0x0D), 2);
  EXPECT_EQ(ps1_r8(c1 + 0x0E), kChildLeapSide);
  EXPECT_EQ(ps1_r8(c2 + 0x0D), 4);
  EXPECT_EQ(ps1_r8(c2 + 0x0E), 0);
  EXPECT_EQ(ps1_r8(c1 + 0x0C), ps1_r8(r + 1));
  EXPECT_EQ(ps1_r16(r + 0x4E0), 0x1E);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
  EXPECT_EQ(frames(30), "1:4/14/1");  // the player outside both entry boxes
  // Entry box B: 512 further along z, facing +z, route table B from row 1.
  player_at(1024, -1, 1300, 0);
  EXPECT_EQ(frames(1), "1:4/9/1");
  EXPECT_EQ(pos(r)[2], 612);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 2048);
  EXPECT_EQ(ps1_r32(r + 0x520), kBlock + 0xA4);
  EXPECT_EQ(ps1_load<i16>(r + 0x51E), 1);
  EXPECT_EQ(ps1_r16(r + 0x4E0) & 4, 0);
  // A heavy hit on the route: sound 162 and no stagger. The arena form queues
  // two body volumes a frame, so the weapon's 16 counts twice.
  kit_take_sounds();
  g_hit_value = 0x08000010;
  frames(1, &hit_body);
  EXPECT_EQ(frames(1), "1:4/9/1");
  EXPECT_EQ(only(kit_take_sounds(), {160, 162}), std::vector<i32>{162});
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(ps1_r8(c1 + 0x0E) & kChildFlash, kChildFlash);
  // The route's standing turns and its last walk, then the walk in the arena.
  const std::string route = frames(140);
  EXPECT_NE(route.find(":4/9/2"), std::string::npos) << route;
  EXPECT_NE(route.find(":4/8/"), std::string::npos) << route;
  // The killing hit staggers it (hits off), and the stagger's end is the defeat.
  while (!(ps1_r16(r + 0x4E0) & 4)) frames(1);
  g_hit_value = 0x08000010;
  frames(1, &hit_body);
  kit_take_sounds();
  frames(1);
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(only(kit_take_sounds(), {160, 162}), std::vector<i32>{160});  // the threshold's 4, counted as 10
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 0);
  EXPECT_EQ(ps1_r16(r + 0x4E0) & 2, 0);
  const std::string end = frames(200);
  EXPECT_NE(end.find(":4/5/1"), std::string::npos) << end;
  EXPECT_NE(end.find(":4/5/3"), std::string::npos) << end;
  EXPECT_EQ(foe_logged("limb gone"), "limb gone limb gone");
  EXPECT_EQ(foe_drops(), "drop row 0 " + std::to_string(ps1_load<i16>(r + 0x180)) + "," +
                                    std::to_string(ps1_load<i16>(r + 0x182)) + "," +
                                    std::to_string(ps1_load<i16>(r + 0x184)));
  EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
  EXPECT_GE(effects_but_drops().size(), 5u);  // the bursts
}

TEST_F(ArenaFoe, TheHuntingFormInStage0LeavesItsEndToTheStageScript) {
  for (i32 alive : {1, 0}) {
    SCOPED_TRACE(alive);
    SetUp();
    ps1_w8(kGameStageArea, 0);
    sight_row(3, 30, 30, 0);  // it waits to be struck
    player_at(1024, -1, 1900, 0);
    PlayerRecord& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    pl.life = static_cast<i16>(alive ? 10 : -1);
    pl.no_hit = 0;
    const Ps1Address r = spawn(1);
    EXPECT_EQ(frames(1), "1:1/0/0");
    EXPECT_EQ(ps1_r8(r + 0x107), 0xFF);
    EXPECT_EQ(ps1_r8(ps1_r32(r + 0x518) + 0x0E), 1);
    EXPECT_EQ(frames(20), "1:1/0/1");
    // One hit of 64 ends its life and staggers it; at the stagger's end it stands idle.
    g_hit_value = 0x08000040;
    frames(1, &hit_body);
    frames(1);
    EXPECT_EQ(ps1_r8(r + 9), 4);
    frames(30);
    // The foe's killing hit turns the living player's hits off.
    EXPECT_EQ(pl.no_hit != 0, alive == 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x6E), alive ? 0 : 1);
    EXPECT_EQ(ps1_r16(r + 0x4E0) & 2, alive ? 0 : 2);
    if (!alive) continue;
    EXPECT_EQ(Sce_flag_test(kArenaDefeatFlag), 1);
    EXPECT_EQ(ps1_r16(r + 0x4E0) & 0x40, 0x40);
    EXPECT_EQ(ps1_r8(r + 9), 0);
    EXPECT_EQ(ps1_r8(r) & 1, 1);  // still there: its end is the stage's
  }
}

// The same fights with the limbs' own module: the owner's cues reach the real
// lunge, stretch, leap and drop, and the limbs answer through their status
// byte. Only the stage scripts' idle state and release stand in.
namespace {
constexpr Ps1Address kLimbBlock = 0x8011E2D8;
constexpr Ps1Address kLimbIdle = 0x80030194, kLimbRelease = 0x80030198;
i32 limb_idle(Ps1Address) { return 0; }
i32 limb_release(Ps1Address c) {
  foe_log().add("limb released");
  func_800318D8(c);
  return 0;
}
}  // namespace

class ArenaFoeLimbs : public ArenaFoe {
 public:
  void SetUp() override {
    ArenaFoe::SetUp();
    limb_rows_.add(kLimbIdle, &limb_idle, "limb idle");
    limb_rows_.add(kLimbRelease, &limb_release, "limb release");
    limb_rows_.install();
    kit_words(kLimbBlock, {game_fn_addr(&st09::Stg_child_actor_init), game_fn_addr(&st09::Stg_child_actor_step),
                           kLimbRelease, kLimbIdle, game_fn_addr(&st09::Stg_jump_toward_player_step),
                           game_fn_addr(&st09::Stg_child_rise_and_detach), game_fn_addr(&st09::Stg_child_stretch_y),
                           game_fn_addr(&st09::Stg_child_dash_and_return)});
    kit_box(kLimbBlock + 0x20, -40, 40, -40, 40, -100, 0);
    // The limbs' joints 2 and 4 raised off the body's root, to either side.
    const Ps1Address model = kKitAnimData + 0x100, offsets = kKitAnimData + 0x80;
    ps1_w8(model + 16 + 4 * 2 + 2, 1);
    ps1_w8(model + 16 + 4 * 4 + 2, 2);
    kit_words(offsets + 8, {0xFC00FE00u, 0, 0xFC000200u, 0});  // (-512, -1024, 0) and (512, -1024, 0)
    kit_stage_table(kScratchKindTable60, 0x801C0600,
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, game_fn_addr(&st09::Stg_child_actor_run)});
  }
  static std::string limbs(Ps1Address r) {
    std::string s;
    for (u32 off : {0x514u, 0x518u}) {
      const Ps1Address c = ps1_r32(r + off);
      s += " " + std::to_string(ps1_r8(c + 9)) + "/" + std::to_string(ps1_r8(c + 10)) + "/" +
           std::to_string(ps1_r8(c + 0x0E)) + "/" + std::to_string(ps1_r16(c + 0xBC));
    }
    return s;
  }
  KitRows limb_rows_;
};

// Runs frames until `done` holds (at most `limit`); the frames it took.
std::vector<i32> g_sounds;  // every sound the frames of frames_until queued
template <class F>
int frames_until(F done, int limit = 600) {
  for (int f = 1; f <= limit; ++f) {
    kit_object_frame();
    for (i32 id : kit_take_sounds()) g_sounds.push_back(id);
    if (done()) return f;
  }
  ADD_FAILURE() << "not reached in " << limit << " frames";
  return limit;
}

TEST_F(ArenaFoeLimbs, AtTheCueTheLimbsLungePastThePlayerStrikeAndFlyBackOntoTheirJoints) {
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  frames(1);
  player_at(1024, -1, 1300, 0);  // entry box B: the route, then the walk
  frames(120);
  player_at(2000, -1, 2000, 0);  // far off: the walk ends in the cue
  const Ps1Address c1 = ps1_r32(r + 0x514), c2 = ps1_r32(r + 0x518);
  g_sounds.clear();
  frames_until([&] { return ps1_r8(c1 + 9) == 4; });
  EXPECT_EQ(ps1_r8(r + 9), 12);
  for (Ps1Address c : {c1, c2}) {
    EXPECT_EQ(ps1_r8(c + 0x0E) & kChildOut, kChildOut);
    EXPECT_EQ(ps1_r16(c + 0xBC), 0x48);  // volume and detached: off the joint
  }
  EXPECT_EQ(only(g_sounds, {197}), (std::vector<i32>{197, 197}));
  // Ten frames of shaking, then the spring forward with the lunge's damage.
  frames_until([&] { return ps1_r8(c1 + 10) == 2; });
  EXPECT_EQ(ps1_r8(c1 + 0xC4), 32);
  bool trail = false;
  for (const std::string& e : effects_but_drops()) trail |= e.rfind("15/0 f9", 0) == 0;
  EXPECT_TRUE(trail);
  // Past the player it slows to a stop and counts as struck; the owner calls
  // it back, and it turns, flies to 64 in front of its joint, then onto it.
  frames_until([&] { return ps1_r8(c1 + 10) == 5; });
  EXPECT_EQ(ps1_r8(c1 + 0x0E) & kChildStruck, kChildStruck);
  frames_until([&] { return ps1_r8(c1 + 10) == 7; });
  // Where step 6's flight ended (before step 7's first move): the return point,
  // within the 31 units the per-frame steps lose rounding toward zero.
  const i16* j = static_cast<const i16*>(ps1_to_host(r + 0x180 + 8 * 2));
  const double yaw = ps1_load<i16>(r + 0x56) * 3.14159265358979 / 2048;
  EXPECT_NEAR(ps1_load<i16>(c1 + 0x14) - ps1_load<i16>(c1 + 0x44), j[0] - 64 * std::sin(yaw), 32);
  EXPECT_NEAR(ps1_load<i16>(c1 + 0x18) - ps1_load<i16>(c1 + 0x48), j[2] - 64 * std::cos(yaw), 32);
  frames_until([&] { return ps1_r16(c1 + 0xBC) == kChildAttached && ps1_r16(c2 + 0xBC) == kChildAttached; });
  kit_object_frame();
  EXPECT_EQ(only(g_sounds, {198, 199}), (std::vector<i32>{199, 199}));  // stopped, not struck on a wall
  for (Ps1Address c : {c1, c2}) {
    EXPECT_EQ(ps1_r8(c + 0x0E) & (kChildOut | kChildComeBack), 0);
    EXPECT_EQ(ps1_r8(c + 9), 0);
    EXPECT_EQ(ps1_r8(c) & 0x1B, 0x03);  // live and drawn again
    const i16* p = static_cast<const i16*>(ps1_to_host(c + 0x14));
    const i16* jc = static_cast<const i16*>(ps1_to_host(r + 0x180 + 8 * ps1_r8(c + 0x0D)));
    EXPECT_EQ(std::vector<i16>(p, p + 3), std::vector<i16>(jc, jc + 3));  // riding its joint
  }
}

TEST_F(ArenaFoeLimbs, InTheSlamTheLimbsStretchFor56FramesAndEndAtTheirScale) {
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  frames(1);
  player_at(1024, -1, 1300, 0);  // near: the walk ends in the slam
  const Ps1Address c1 = ps1_r32(r + 0x514);
  frames_until([&] { return ps1_r8(c1 + 9) == 3; });
  EXPECT_EQ(ps1_r8(r + 9), 13);
  std::vector<i32> ys{static_cast<i32>(ps1_r32(c1 + 0xF8))};
  int n = 1;
  while (ps1_r8(c1 + 9) == 3 && n < 100) {
    kit_object_frame();
    ys.push_back(static_cast<i32>(ps1_r32(c1 + 0xF8)));
    ++n;
  }
  EXPECT_EQ(n, 56);
  EXPECT_EQ(ys.front(), 4505);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 8192);
  EXPECT_EQ(ys[ys.size() - 2], 4097);
  EXPECT_EQ(ys.back(), 4096);
  // The matrix drawn is the joint's, scaled on y only.
  EXPECT_EQ(ps1_load<i16>(c1 + 0x8C + 2 * 4), ps1_load<i16>(r + 0x240 + 64 + 2 * 4));
}

TEST_F(ArenaFoeLimbs, AtTheDefeatTheLimbsLeapToOppositeSidesOfThePlayerVanishAndAreFreed) {
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  frames(1);
  player_at(1024, -1, 1300, 0);
  frames(1);
  const Ps1Address c[2] = {ps1_r32(r + 0x514), ps1_r32(r + 0x518)};
  // Killing hits whenever it takes them, until its defeat sends the limbs off.
  g_hit_value = 0x08000010;
  frames_until([&] {
    hit_body();
    return ps1_r8(c[0] + 9) == 1 || ps1_r8(c[0] + 9) == 2;
  });
  ASSERT_EQ(ps1_r8(c[0] + 9), 1);  // attached, the player in front: the leap
  kit_object_frame();
  i32 land[2][2];
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(ps1_r8(c[n] + 9), 1);
    land[n][0] = ps1_load<i16>(c[n] + 0x14) + 32 * ps1_load<i16>(c[n] + 0x44);
    land[n][1] = ps1_load<i16>(c[n] + 0x18) + 32 * ps1_load<i16>(c[n] + 0x48);
  }
  // 128 to either side of the player, across the line from the player.
  const auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // (The per-frame steps are rounded toward zero: the points are within a step.)
  EXPECT_NEAR((land[0][0] + land[1][0]) / 2.0, pl.pos[0], 32);
  EXPECT_NEAR((land[0][1] + land[1][1]) / 2.0, pl.pos[2], 32);
  EXPECT_NEAR(std::hypot(land[0][0] - land[1][0], land[0][1] - land[1][1]), 256, 64);
  EXPECT_GT(land[0][0], pl.pos[0]);  // child 1 to the +2048 side
  EXPECT_LT(land[1][0], pl.pos[0]);
  EXPECT_EQ(std::vector<i16>(pl.pos, pl.pos + 3), (std::vector<i16>{1024, -1, 1300}));  // the player put back
  frames_until([&] { return ps1_r32(kPool60.occupancy) == 0; });
  for (Ps1Address a : c) EXPECT_EQ(ps1_r8(a + 0x0E) & kChildGone, kChildGone);
  EXPECT_EQ(foe_logged("limb released"), "");  // the owner frees them itself
  frames_until([&] { return ps1_r32(kPool40.occupancy) == 0; });
}

TEST_F(ArenaFoeLimbs, ADroppedLimbFallsFasterEachFrameAndVanishesWhereItLands) {
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  frames(1);
  const Ps1Address c = ps1_r32(r + 0x514);
  ps1_w8(c + 9, 2);  // as the owner's defeat gives it
  ps1_w8(c + 10, 0);
  std::vector<i32> ys;
  frames_until([&] {
    ys.push_back(ps1_load<i16>(c + 0x16));
    return (ps1_r8(c + 0x0E) & kChildGone) != 0;
  });
  // Down 2, then 2 x (32 - timer) a frame, until the floor stops it.
  ASSERT_GE(ys.size(), 4u);
  EXPECT_EQ(ys[1] - ys[0], 4);
  EXPECT_EQ(ys[2] - ys[1], 6);
  EXPECT_EQ(ps1_r8(c) & 2, 0);  // hidden
  const std::string puff = "128/0 f7 @" + std::to_string(ps1_load<i16>(c + 0x14)) + "," +
                           std::to_string(ps1_load<i16>(c + 0x16)) + "," + std::to_string(ps1_load<i16>(c + 0x18));
  const std::vector<std::string> fx = effects_but_drops();
  EXPECT_NE(std::find(fx.begin(), fx.end(), puff), fx.end()) << puff;
}

TEST_F(ArenaFoeLimbs, AHitLimbLosesLifeFlashesAndLeapsOffAtZero) {
  struct Case {
    u32 hit;
    i16 life;
    i16 life_after;
    i32 sound;
    u8 state;
  };
  for (const Case& k : {Case{0x08000100, 1024, 768, 160, 0}, Case{0x08000400, 1024, 0, 162, 1},
                        Case{0x00000400, 1024, 1024, 163, 0}, Case{0x08000000, 1024, 1024, 0, 0}}) {
    SCOPED_TRACE(k.hit);
    const Ps1Address c = kit_place(kPool60, 0, 1, 10);
    ps1_w8(c, 0x25);
    ps1_w8(c + 8, 1);
    ps1_w8(c + 9, 0);
    ps1_w8(c + 10, 0);
    ps1_w32(c + 0xF0, kPlayerRecordAddr);
    ps1_w16(c + 0xBC, kChildTakesHits);
    ps1_store<i16>(c + 0x6E, k.life);
    ps1_w32(c + 0xD0, k.hit);
    kit_take_sounds();
    st09::Stg_child_actor_run(c);
    EXPECT_EQ(ps1_load<i16>(c + 0x6E), k.life_after);
    const std::vector<i32> s = only(kit_take_sounds(), {160, 162, 163});
    EXPECT_EQ(s, k.sound ? std::vector<i32>{k.sound} : std::vector<i32>{});
    EXPECT_EQ(ps1_r8(c + 9), k.state);
    EXPECT_EQ(ps1_r32(c + 0xD0), 0u);  // read once
  }
}

TEST_F(ArenaFoeLimbs, TheOverlaysOwnIdleStateKeepsTheLimbsOnTheirJoints) {
  ps1_w32(kLimbBlock + 0x0C, game_fn_addr(&st09::St09_idle_jumping_child_0));
  player_at(1024, -1, 1900, 0);
  const Ps1Address r = spawn(0);
  frames(1);
  const std::string idle = limbs(r);
  for (u32 off : {0x514u, 0x518u}) EXPECT_EQ(ps1_r8(ps1_r32(r + off) + 9), 0);
  frames(5);
  EXPECT_EQ(limbs(r), idle);
}
