// The heavy ruin foe as the player fights it on the kit's stage under a
// ceiling: hanging, it looks about and drops on the player passing below,
// jumps back up and chases along the ceiling firing bursts; heavy hits knock
// it down or stagger it, a knock-back hit in mid-air destroys it, and on
// stage 0x00 it walks back into its room.
#include "bind/st00.h"
#include "bind/st13.h"
#include "game/stage/enemies/heavy_foe.h"

#include <algorithm>

#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 3;
constexpr u32 kSlot = 2;
constexpr u32 kRelease = 0x80030150, kShot = 0x80030160;
constexpr i32 kCeiling = -767 + 200;  // raise 2 over the floor, less the box's head

i32 release(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
// The shots fly as enemy shots; here each notes itself and goes.
i32 shot(Ps1Address r) {
  foe_log().add("shot");
  func_800318D8(r);
  return 0;
}

struct HeavyOverlay {
  u32 stage;
  Ps1Address block;
  i32 (*frame)(Ps1Address), (*init)(Ps1Address), (*step)(Ps1Address);
  i32 (*states[12])(Ps1Address);
};
#define HEAVY_OVERLAY(ns, stage, block)                                                                          \
  HeavyOverlay {                                                                                                  \
    stage, block, &ns::Stg_actor4e0_frame_update, &ns::Stg_actor4e0_init, &ns::Stg_actor4e0_step, {            \
      &ns::Stg_actor4e0_wait_for_flag, &ns::Stg_actor4e0_look_around, &ns::Stg_actor4e0_wander,                   \
          &ns::Stg_actor4e0_chase_player, &ns::Stg_actor4e0_drop_and_land, &ns::Stg_actor4e0_jump_up_and_land,    \
          &ns::Stg_actor4e0_hit_stagger, &ns::Stg_actor4e0_hit_knock_up, &ns::Stg_actor4e0_hit_bounce,            \
          &ns::Stg_actor4e0_turn_to_player, &ns::Stg_actor4e0_hop_to_player, &ns::Stg_actor4e0_return_to_area     \
    }                                                                                                             \
  }
const HeavyOverlay kSt13 = HEAVY_OVERLAY(st13, 0x13, 0x801185D0);
const HeavyOverlay kSt00 = HEAVY_OVERLAY(st00, 0x00, 0x8011C178);

Ps1Address foe() { return kPool40.first + kSlot * kPool40.size; }
u32 g_hit_value;
void hit_it() {
  const Ps1Address r = foe();
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x180), ps1_load<i16>(r + 0x182), ps1_load<i16>(r + 0x184), 40,
                         g_hit_value);
}
std::vector<i32> sounds_of(const std::vector<i32>& ids, std::initializer_list<i32> keep) {
  std::vector<i32> out;
  for (i32 id : ids)
    if (std::find(keep.begin(), keep.end(), id) != keep.end()) out.push_back(id);
  return out;
}

}  // namespace

class HeavyFoe : public FoeTest {
 public:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kRelease, &release, "release");
    rows_.add(kShot, &shot, "shot");
    rows_.install();
    load(kSt13);
  }
  // The overlay's HeavyFoeDataBlock, the kind's list and parameter rows (row
  // 1: 4 hit points (64), knock-back 2 (32), drop contact 24, bursts of 2
  // shots, sight row 5); the whole area roofed 768 above the floor; clips of
  // 10 frames.
  void load(const HeavyOverlay& o) {
    stage(o.stage);
    KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain_all(0);
    for (u32 z = 0; z < 4; ++z)
      for (u32 x = 0; x < 4; ++x) KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain(x, z, 0, 2);
    const Ps1Address m = o.block;
    kit_words(m, {game_fn_addr(o.init), game_fn_addr(o.step), kRelease});
    for (u32 i = 0; i < 12; ++i) ps1_w32(m + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    kit_box(m + 0x3C, -60, 60, -60, 60, -200, 0);
    kit_words(m + 0x48, {0x00000000, 0x08000800});  // roaming: the whole area
    kit_words(m + 0x50, {0x02000200, 0x04000400});  // home: (512, 512) 1,024 square
    kit_words(m + 0x58, {0x10000000});             // wander weights: always look about again
    ps1_w32(kScratchKindTable40, 0x801C0080);
    ps1_w32(0x801C0080 + 4 * kKind, 0x801C0180);
    ps1_w32(0x801C0180, game_fn_addr(o.frame));
    kind_params(kKind, {{}, {4, 2, 24, 1, 0, 0, 0, 5}}, kKindParamTable40);
    foe_model(kKind, std::vector<Clip>(20, Clip{10}), 0, 0x40);
    sight_row(5, 30, 30, 1);  // sees within 1,024 units
    classes_meet(2, 4);
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, kShot});
  }
  // A foe as its spawn row leaves it: subtype, drop row 1, story flag 0x300.
  static Ps1Address spawn(i32 x, i32 z, u8 subtype) {
    const Ps1Address r = kit_place(kPool40, kSlot, 1, kKind);
    put(r, x, -1, z);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0D, 1);
    ps1_w16(r + 0x1A, 0x300);
    return r;
  }
  static std::string frames(int n, void (*f)() = nullptr) { return run(foe(), n, f); }
  static u16 flags() { return ps1_r16(foe() + 0x4E0); }
  KitRows rows_;
};

TEST_F(HeavyFoe, HangingItLooksAboutDropsOnThePlayerBelowJumpsBackAndChasesFiringBursts) {
  player_at(300, -1, 1800, 0);
  const Ps1Address r = spawn(1000, 1000, 0x80);
  EXPECT_EQ(frames(1), "1:1/1/0");
  EXPECT_EQ(pos(r)[1], kCeiling);
  EXPECT_EQ(ps1_load<i16>(r + 0x51E), kCeiling);
  EXPECT_EQ(flags(), 0x2E);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
  EXPECT_EQ(ps1_r16(r + 0x51C), 0x300);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x801185D0u + 0x3C);
  // Looking about: four looks and more, then (unseen, weights) again.
  const std::string looks = frames(120);
  EXPECT_EQ(looks.substr(0, 7), "1:1/1/1");
  EXPECT_NE(looks.find(":1/1/2"), std::string::npos) << looks;
  EXPECT_EQ(pos(r)[1], kCeiling);
  // The player passes below: it drops, the drop's body hurts.
  player_at(1100, -1, 1000, 0);
  EXPECT_EQ(frames(1), "1:1/4/0");
  kit_take_sounds();
  // A 20-frame crouch, the fall to the floor, 28 frames there, then (seen) the
  // jump back up and the chase along the ceiling.
  const std::string drop = frames(130);
  EXPECT_EQ(drop.substr(0, 70), "1:1/4/1 22:1/4/2 29:1/4/3 33:1/4/4 58:1/5/0 59:1/5/1 69:1/5/2 74:1/5/3") << drop;
  EXPECT_NE(drop.find(":1/5/0"), std::string::npos) << drop;
  EXPECT_NE(drop.find(":1/3/1"), std::string::npos) << drop;
  EXPECT_EQ(pos(r)[1], kCeiling);
  EXPECT_EQ(sounds_of(kit_take_sounds(), {kSoundHeavyFloor, kSoundHeavyTakeOff, kSoundHeavyCeiling}),
            (std::vector<i32>{kSoundHeavyFloor, kSoundHeavyTakeOff, kSoundHeavyCeiling}));
  // A burst is two shots 30 frames apart, then a 120-frame pause.
  foe_log().calls.clear();
  std::vector<int> at;
  for (int f = 1; f <= 200; ++f) {
    player_at(pos(r)[0] + 700, -1, pos(r)[2], 0);  // seen, beyond the drop range
    frames(1);
    if (foe_logged("shot") != "") {
      at.push_back(f);
      foe_log().calls.clear();
    }
    if (ps1_r8(r + 9) != 3) break;
  }
  ASSERT_GE(at.size(), 3u);
  EXPECT_EQ(at[1] - at[0] == 30 || at[2] - at[1] == 30, true);
  EXPECT_EQ(at[1] - at[0] == 120 || at[2] - at[1] == 120, true);
}

// The player passing below on the frame a look or a wander begins: the foe
// drops with the clip that ran at the frame's start.
TEST_F(HeavyFoe, ADropAsALookOrAWanderBeginsKeepsTheRunningClip) {
  for (const bool look : {false, true}) {
    SCOPED_TRACE(look);
    SetUp();
    kit_words(kSt13.block + 0x58, {0x00000010});  // wander weights: always wander
    player_at(300, -1, 1800, 0);
    const Ps1Address r = spawn(1000, 1000, 0x80);
    for (int f = 0; f < 400 && ps1_r8(r + 9) != 2; ++f) frames(1);
    ASSERT_EQ(ps1_r8(r + 9), 2);
    if (look) {
      kit_words(kSt13.block + 0x58, {0x10000000});  // always look about
      for (int f = 0; f < 200 && ps1_r8(r + 9) != 1; ++f) frames(1);
      ASSERT_EQ(ps1_r8(r + 9), 1);
    }
    EXPECT_EQ(ps1_r8(r + 0xAC), look ? 3 : 1);  // the wander's clip, or the look's
    player_at(pos(r)[0] + 50, -1, pos(r)[2], 0);
    frames(1);
    EXPECT_EQ(ps1_r8(r + 9), 4);
    EXPECT_EQ(ps1_r8(r + 0xAC), look ? 3 : 1);
  }
}

TEST_F(HeavyFoe, AKnockBackAtTheCeilingKnocksItDownAndTheFatalHitEndsItAfterItsReaction) {
  player_at(1000, -1, 300, 0);  // ahead of it: seen, too far for a drop
  const Ps1Address r = spawn(1000, 1000, 0x80);
  // Its looks over, it sees the player and chases along the ceiling.
  ASSERT_GT(frames_until_state(r, 3), 0);
  frames(1);
  kit_take_sounds();
  // 16 (of a threshold of 32) only sounds; after two frames of decay 18 more knock it down.
  g_hit_value = 0x08000010;
  frames(1, &hit_it);
  frames(1);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 48);
  EXPECT_EQ(ps1_rec<BigActorRecord>(r).colour, 0x7FFF);
  g_hit_value = 0x08000012;
  frames(1, &hit_it);
  EXPECT_EQ(frames(1), "1:1/7/1");
  EXPECT_EQ(ps1_load<i16>(r + 0x4EA), 0);
  EXPECT_EQ(sounds_of(kit_take_sounds(), {160, 162}), (std::vector<i32>{160, 162}));
  // Falls, lands, gets up, then jumps back up (state 5).
  const std::string down = frames(80);
  EXPECT_NE(down.find(":1/7/2"), std::string::npos) << down;
  EXPECT_NE(down.find(":1/7/4"), std::string::npos) << down;
  EXPECT_NE(down.find(":1/5/0"), std::string::npos) << down;
  // The fatal hit on the floor, waiting to jump: a stagger, then the defeat.
  while (ps1_r8(r + 9) == 5 && ps1_r8(r + 10) == 1 && ps1_load<i16>(r + 0x16) != -1) frames(1);
  ps1_w16(r + 9, 0);  // back in its floor wait, on the ground
  put(r, 1000, -1, 1000);
  g_hit_value = 0x08000040;
  frames(1, &hit_it);
  EXPECT_EQ(frames(1), "1:1/6/1");
  EXPECT_EQ(flags() & (kHeavyHits | kHeavyKnockBack), 0);
  kit_take_sounds();
  const std::string end = frames(40);
  EXPECT_EQ(ps1_r8(r), 0) << end;  // freed
  EXPECT_EQ(foe_drops(), "drop row 1 1000,-1,1000");
  EXPECT_EQ(effects_but_drops(), std::vector<std::string>{"128/64 f5 @1000,-1,1000"});
  EXPECT_EQ(sounds_of(kit_take_sounds(), {161}), std::vector<i32>{161});
  EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
}

TEST_F(HeavyFoe, AKnockBackHitInMidAirDestroysItWhateverItsLife) {
  for (u32 state : {4u, 5u}) {
    SCOPED_TRACE(state);
    SetUp();
    player_at(1000, -1, 1000, 0);
    const Ps1Address r = spawn(1000, 1000, 0x80);
    frames(1);
    if (state == 5) {
      put(r, 1000, -1, 1000);
      ps1_w16(r + 9, 5);
    }
    // Struck as the flight begins, read in its second frame, between floor and ceiling.
    while (ps1_r8(r + 10) != 2) frames(1);
    g_hit_value = 0x08000020;  // the whole threshold: a knock-back, life to spare
    frames(1, &hit_it);
    ASSERT_GT(pos(r)[1], kCeiling);
    ASSERT_LT(pos(r)[1], -1);
    kit_take_sounds();
    frames(1);
    EXPECT_EQ(ps1_r8(r), 0);
    EXPECT_EQ(foe_drops().substr(0, 10), "drop row 1");
    EXPECT_EQ(sounds_of(kit_take_sounds(), {161, 162}), (std::vector<i32>{162, 161}));
    EXPECT_EQ(effects_but_drops().size(), 1u);
    frames(1);
    EXPECT_EQ(ps1_r32(kPool40.occupancy), 0u);
  }
}

TEST_F(HeavyFoe, OnTheFloorItWaitsForItsStoryFlagThenHopsAtThePlayer) {
  sight_row(5, 30, 30, 0);  // unseen: only the distance wakes it
  player_at(1000, -1, 1300, 0);
  const Ps1Address r = spawn(1000, 1000, 0x01);  // floor foe, waits for its flag
  EXPECT_EQ(frames(1), "1:1/0/0");
  EXPECT_EQ(pos(r)[1], -1);
  g_hit_value = 0x08000010;
  frames(2, &hit_it);
  EXPECT_EQ(frames(60), "1:1/0/1");  // no hit taken, no wait counted
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 64);
  func_8001DA8C(0x300);
  kit_take_sounds();
  // 16 frames of wait, then the player within 495 units: a hop toward him.
  const std::string hop = frames(60);
  EXPECT_EQ(hop.substr(0, 16), "1:1/0/1 16:1/10/") << hop;
  EXPECT_NE(hop.find(":1/10/1"), std::string::npos) << hop;
  EXPECT_NE(hop.find(":1/10/2"), std::string::npos) << hop;
  EXPECT_EQ(sounds_of(kit_take_sounds(), {kSoundHeavyTakeOff, kSoundHeavyFloor}),
            (std::vector<i32>{kSoundHeavyTakeOff, kSoundHeavyFloor}));
}

TEST_F(HeavyFoe, OnStage0ItWalksBackIntoItsRoomWhenItStrays) {
  load(kSt00);
  kit_words(0x8011C178 + 0x48, {0x01000100, 0x06000600});  // roaming: 256..1791
  player_at(1000, -1, 1900, 0);
  const Ps1Address r = spawn(100, 1000, 0x80);  // outside
  frames(1);
  EXPECT_EQ(frames(1), "1:1/11/1");
  EXPECT_EQ(flags() & kHeavyGoingHome, kHeavyGoingHome);
  EXPECT_EQ(ps1_load<i16>(0x80122458), 1024);
  EXPECT_EQ(ps1_load<i16>(0x8012245C), 1024);
  const std::string home = frames(120);
  EXPECT_NE(home.find(":1/11/2"), std::string::npos) << home;
  EXPECT_NE(home.find(":1/1/"), std::string::npos) << home;
  EXPECT_GE(pos(r)[0], 512);
  EXPECT_EQ(flags() & kHeavyGoingHome, 0);
}
