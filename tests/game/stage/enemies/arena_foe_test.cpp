// The two-child arena foe as the player fights it on the kit's stage: its
// set-up with a full limb pool, the arena form's entry, route and heavy hits,
// and its defeat: bursts, the sink, the limbs sent off and everything freed.
// The limbs' own module is not built: a stand-in answers the owner's cues as
// the limbs' status byte protocol does.
#include "game/stage/enemies/arena_foe.h"

#include <algorithm>

#include "tests/game/stage/enemies/foe_fixture.h"

#define ARENA_ROWS(ns)                                   \
  namespace ns {                                         \
  i32 Stg_two_child_actor_update(Ps1Address);            \
  i32 Stg_two_child_actor_init(Ps1Address);              \
  i32 Stg_two_child_actor_step_hud(Ps1Address);          \
  i32 Stg_two_child_actor_step(Ps1Address);              \
  i32 Stg_two_child_actor_release(Ps1Address);           \
  i32 Stg_idle_until_contact_or_hit(Ps1Address);         \
  i32 Stg_approach_player_step(Ps1Address);              \
  i32 Stg_charge_forward(Ps1Address);                    \
  i32 Stg_timed_turn_to_player(Ps1Address);              \
  i32 Stg_timed_ground_walk(Ps1Address);                 \
  i32 Stg_defeat_bursts_sink_release(Ps1Address);        \
  i32 Stg_ground_slam_with_children(Ps1Address);         \
  i32 Stg_cue_children_and_wait(Ps1Address);             \
  i32 Stg_walk_in_arena(Ps1Address);                     \
  i32 Stg_follow_four_point_route(Ps1Address);           \
  i32 Stg_turn_to_box_midpoint(Ps1Address);              \
  i32 Stg_timed_spin(Ps1Address);                        \
  i32 Stg_cue_children_then_midpoint(Ps1Address);        \
  i32 Stg_ground_slam_then_midpoint(Ps1Address);         \
  i32 Stg_wait_player_in_entry_box(Ps1Address);          \
  }
ARENA_ROWS(st09)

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
  EXPECT_EQ(foe_logged("drop"), "drop row 0 " + std::to_string(ps1_load<i16>(r + 0x180)) + "," +
                                    std::to_string(ps1_load<i16>(r + 0x182)) + "," +
                                    std::to_string(ps1_load<i16>(r + 0x184)));
  EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
  EXPECT_GE(kit_live_effects().size(), 5u);  // the bursts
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
