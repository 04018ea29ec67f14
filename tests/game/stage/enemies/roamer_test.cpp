// The roamer on the kit's stage by real frames: its starts by subtype,
// idling and wandering by the overlay's weights, walls and ledges, chasing or
// keeping away from the player in reach and leaping at him, hits read one
// frame late (flinches and hops away from the blow), rests that start over,
// and the defeat with its bursts, drop, bounces and flicker.
#include <algorithm>

#include "tests/game/stage/enemies/roamer_fixture.h"
#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u32 kKind = 7;
constexpr u32 kSlot = 3;
constexpr Ps1Address kChildRoutine = kRoamerChildRoutine;
constexpr u8 kContactDamage = 6;

const RoamerOverlay& kSt03 = kRoamerSt03;
const RoamerOverlay& kSt05 = kRoamerSt05;

class Roamer : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    rows_.add(kChildRoutine, &roamer_child, "roamer child");
    rows_.install();
    load(kSt03);
  }
  // The overlay in area 1 (stage 5's area 0 is the villagers'), its roamer
  // block (mode and state tables, the odd and even weight rows), the kind
  // with 3 hit points, knock-back at 10 and its leap's contact damage, a
  // model of 49 clips whose joints stand apart, and the child kind.
  void load(const RoamerOverlay& o) {
    kit_stage(o.stage, 1);
    kit_area_map(1);
    block_ = o.block;
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.block + 4 * i, game_fn_addr(o.modes[i]));
    for (u32 i = 0; i < 19; ++i) ps1_w32(o.block + 0x0C + 4 * i, game_fn_addr(o.states[i]));
    weights(true, {0, 0, 0, 0, 0, 0});
    weights(false, {16, 0, 0, 0, 0, 0});
    class20_kind(kKind, game_fn_addr(o.frame));
    params(3);
    foe_model(kKind, std::vector<Clip>(49, Clip{4}));
    for (u32 j = 1; j < 5; ++j) {  // joint j hangs 20 j above the root by offset j
      ps1_w8(kKitAnimData + 0x100 + 16 + 4 * j + 2, c_u8(j));
      kit_words(kKitAnimData + 0x80 + 8 * j, {u32(c_u16(-20 * static_cast<i32>(j))) << 16, 0});
    }
    kit_stage_table(kScratchKindTable60, 0x801C0600, {0, 0, 0, 0, 0, 0, kChildRoutine});
    classes_meet(2, 4);
  }
  static void params(u8 hit_points) { kind_params(kKind, {{hit_points, 10, kContactDamage}}); }
  void weights(bool odd, std::vector<u8> w) const { kit_bytes(block_ + (odd ? 0x58 : 0x60), w.data(), w.size()); }
  // A roamer as its spawn row leaves it (mode 0).
  static Ps1Address spawn(u8 subtype, u8 spawn0, i32 x, i32 y, i32 z, u8 spawn1 = 0) {
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0C, spawn0);
    ps1_w8(r + 0x0D, spawn1);
    put(r, x, y, z);
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + 0x348); }
  static void set_flags(Ps1Address r, u16 v) { ps1_w16(r + 0x348, v); }
  static i16 s16(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static bool shown(Ps1Address r) { return ps1_r8(r) & 2; }
  static bool live(Ps1Address) { return ps1_r32(kPool20.occupancy) & pool_bit(kSlot); }
  static i32 dist2(Ps1Address r) {
    const i32 dx = s16(r, 0x14) - s16(kPlayerRecordAddr, 0x14);
    const i32 dz = s16(r, 0x18) - s16(kPlayerRecordAddr, 0x18);
    return dx * dx + dz * dz;
  }
  static i32 bearing_to_player(Ps1Address r) { return Bearing_between_svec(r + 0x14, kPlayerRecordAddr + 0x14); }
  // Object frames until the record's step byte is `s` (at most `limit`); the frames run.
  static int frames_until_step(Ps1Address r, u8 s, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 10) == s) return f;
    }
    return -1;
  }
  Ps1Address block_ = 0;
  KitRows rows_;
};

u32 g_hit_value;
i32 g_hit_dx, g_hit_dz;
// The weapon's sphere at the roamer's body, offset by the test's dx, dz (the
// side the blow comes from).
void hit_it() {
  const Ps1Address r = kPool20.first + kSlot * kPool20.size;
  FoeTest::weapon_sphere(ps1_load<i16>(r + 0x14) + g_hit_dx, ps1_load<i16>(r + 0x16) - 40,
                         ps1_load<i16>(r + 0x18) + g_hit_dz, 40, g_hit_value);
}
void hit(u32 value, i32 dx = 0, i32 dz = 20) {
  g_hit_value = value;
  g_hit_dx = dx;
  g_hit_dz = dz;
}
u32 g_sphere_value;
i32 g_spheres;
void note_sphere() {
  g_spheres = static_cast<i32>(ps1_r32(kNearObjectCountAddr));
  g_sphere_value = g_spheres > 0 ? ps1_r32(kNearObjectValuesAddr) : 0;
}

TEST_F(Roamer, TheSubtypesHighNibbleChoosesTheStartAndTheLowNibbleStays) {
  struct Case {
    u8 subtype;
    u8 state, clip;  // after the spawn frame
    bool drawn;
    u16 flags;
    i32 yaw;     // spawn byte 0 is 0x03: heading 3 x 512
    bool snap;   // put on the ground
    u8 spawn1;   // spawn byte 1 was 5
  } cases[] = {
      {0x01, 0, 0, true, 0x000E, 1536, true, 5},     {0x12, 14, 1, true, 0x000E, 1536, true, 5},
      {0x23, 13, 12, true, 0x000E, 1536, true, 5},   {0x30, 16, 10, false, 0x0028, 1536, true, 5},
      {0x41, 15, 0, false, 0x0028, 1536, true, 0},   {0x52, 11, 37, true, 0x000E, 100, false, 5},
      {0x63, 4, 44, true, 0x000E, 1536, true, 5},  // the spawn's state kept, no clip started
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.subtype));
    SetUp();
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(c.subtype, 0x03, 600, -30, 700, 5);
    ps1_store<i16>(r + 0x56, 100);
    ps1_w8(r + 9, 4);
    ps1_w8(r + 0xAC, 44);
    ps1_w8(r + 0xAD, 44);
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(state(r), c.state);
    EXPECT_EQ(ps1_r8(r + 10), 0);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.clip);
    EXPECT_EQ(ps1_r8(r + 3), c.subtype & 0x0F);
    EXPECT_EQ(shown(r), c.drawn);
    EXPECT_EQ(flags(r), c.flags);
    EXPECT_EQ(s16(r, 0x56), c.yaw);
    EXPECT_EQ(pos(r)[1], c.snap ? -1 : -30);
    EXPECT_EQ(ps1_r8(r + 0x0C), 0);
    EXPECT_EQ(ps1_r8(r + 0x0D), c.spawn1);
    EXPECT_EQ(s16(r, 0x6E), 3);
    EXPECT_EQ(s16(r, 0xB0), 3);
    EXPECT_EQ(s16(r, 0xB2), 3);
    EXPECT_EQ(ps1_r32(r + 0x37C), 0x7FFFFFFFu);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).scale[1], 0x200);
  }
}

TEST_F(Roamer, OutOfReachAnOddTemperamentIdlesAgainAndAnEvenOneWandersByItsWeights) {
  struct Case {
    const char* what;
    u8 subtype;
    std::vector<u8> even;
    u8 state;  // after the 120 frames of the idle
    i16 turn;
  } cases[] = {
      {"odd: idles again", 1, {16, 0, 0, 0, 0, 0}, 0, 0},
      {"straight wander", 0, {16, 0, 0, 0, 0, 0}, 1, 0},
      {"curving left", 0, {0, 16, 0, 0, 0, 0}, 1, 6},
      {"curving right", 0, {0, 0, 16, 0, 0, 0}, 1, -6},
      {"spinning left", 0, {0, 0, 0, 16, 0, 0}, 4, 16},
      {"spinning right", 0, {0, 0, 0, 0, 16, 0}, 4, -16},
      {"no weight: idle", 0, {0, 0, 0, 0, 0, 16}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    weights(false, c.even);
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(c.subtype, 0x04, 1000, -1, 1000);  // facing +z
    ps1_w16(r + 0x66, 99);
    // The spawn frame, then 120 frames of idling.
    EXPECT_EQ(run(r, 121), "1:1/0/0 2:1/0/1");
    EXPECT_EQ(run(r, 1), "1:1/" + std::to_string(c.state) + "/0");
    if (c.state != 0) EXPECT_EQ(s16(r, 0x66), c.turn);
    const i32 yaw0 = s16(r, 0x56);
    const std::vector<i32> p0 = pos(r);
    run(r, 10);
    EXPECT_EQ(s16(r, 0x56), (yaw0 + 10 * c.turn) & 0xFFF);
    // Wanders cover 3 a frame; spins and idles stay put.
    const i32 moved = std::abs(pos(r)[0] - p0[0]) + std::abs(pos(r)[2] - p0[2]);
    if (c.state == 1)
      EXPECT_NEAR(moved, 30, 2);
    else
      EXPECT_EQ(moved, 0);
  }
}

TEST_F(Roamer, AWallTurnsAWalkRound) {
  // A pillar in cell (2, 1), its side at x 1112, on a floor at -1.
  KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData)
      .tile_cell(2, 1, 2, 0, {{88, 388, 100, 400, {{-200, 0, 0x02, 0}}}, {0, 512, 0, 512, {{-1, 40, 0x02, 0}}}});
  player_at(3000, -1, 3000, 0);
  // A straight run (8 a frame) along +x: pushed back at the side, it turns round.
  const Ps1Address r = spawn(0x10, 0x06, 1004, -1, 700);
  std::vector<i32> xs;
  for (int f = 0; f < 16; ++f) {
    kit_object_frame();
    xs.push_back(pos(r)[0]);
  }
  EXPECT_EQ(xs, (std::vector<i32>{1004, 1012, 1020, 1028, 1036, 1044, 1052, 1060, 1068, 1076, 1084, 1092, 1100, 1108,
                                  1112, 1104}));
  EXPECT_EQ(s16(r, 0x56), 1024);
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(state(r), 14);
}

TEST_F(Roamer, ADropOfMoreThan16UndoesTheStepAndStartsTheLedgeJump) {
  player_at(3000, -1, 3000, 0);
  // A straight run (8 a frame) along -z off the slab (top at -40, from z 1536).
  const Ps1Address r = spawn(0x10, 0x00, 256, -41, 1600);
  const std::string off = run(r, 9);
  EXPECT_EQ(off, "1:1/14/0 2:1/14/1 9:1/12/0") << off;
  EXPECT_EQ(pos(r), (std::vector<i32>{256, -40, 1544}));  // put back on the edge
  // The jump: a wind-up, a rising arc forward, the landing below, then the pick.
  const std::string jump = run(r, 80);
  EXPECT_EQ(jump.substr(0, 8), "1:1/12/1") << jump;
  EXPECT_NE(jump.find(":1/12/2"), std::string::npos) << jump;
  EXPECT_NE(jump.find(":1/12/5"), std::string::npos) << jump;
  EXPECT_NE(jump.find(":1/1/0"), std::string::npos) << jump;
  EXPECT_LT(pos(r)[2], 1536);
  EXPECT_EQ(pos(r)[1], -1);
}

TEST_F(Roamer, AStumblingLedgeLandingDropsTheCarriedChildBehindIt) {
  for (bool stumble : {false, true}) {
    SCOPED_TRACE(stumble);
    SetUp();
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x00, 0x10, 1000, -1, 1000);
    kit_object_frame();
    const Ps1Address c = ps1_r32(r + 0x380);
    ASSERT_NE(c, 0u);
    // Falling in the jump's last step, a frame above the floor.
    put(r, 1000, -3, 1000);
    ps1_store<i16>(r + 0x56, 0x300);
    ps1_w8(r + 9, 12);
    ps1_w8(r + 10, 3);
    ps1_w8(r + 0xAC, 17);
    ps1_store<i16>(r + 0x34C, 0);
    ps1_store<i16>(r + 0x44, 0);
    ps1_w16(r + 0x34A, stumble ? 0x30 : 0x31);
    st03::Stg_roamer_jump_off_ledge(r);
    EXPECT_EQ(ps1_r8(r + 10), stumble ? 4 : 5);
    EXPECT_EQ(ps1_r8(r + 0xAC), stumble ? 20 : 19);
    EXPECT_EQ(s16(r, 0x34C), stumble ? 14 : 7);
    EXPECT_EQ(ps1_r8(r + 0x110), stumble ? 7 : 0);
    EXPECT_EQ(ps1_r8(c + 8), stumble ? 0 : 4);
    EXPECT_EQ(ps1_r8(r + 0x0C), stumble ? 0 : 0x10);
    if (stumble) EXPECT_EQ(s16(c, 0x64), 0xB00);
  }
}

TEST_F(Roamer, InReachABoldRoamerChasesAndLeapsWithItsContactDamageThenChasesOn) {
  player_at(1000, -1, 1500, 2048);  // facing +z, away from the roamer
  const Ps1Address r = spawn(0x02, 0x04, 1000, -1, 1000);  // facing +z: the player ahead
  kit_object_frame();
  set_flags(r, flags(r) | kRoamerInReach);
  ps1_store<i16>(r + 0x56, 2048 - 200);  // a little off
  // The idle ends into the chase: clip 2, 8 a frame, 16 a frame of turn.
  EXPECT_EQ(frames_until_state(r, 2, 130), 121);
  const i32 d0 = dist2(r);
  run(r, 5);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
  EXPECT_EQ(ps1_r32(r + 0x37C), 0x8000u);
  EXPECT_LT(dist2(r), d0);
  EXPECT_EQ(s16(r, 0x56), 2048 - 200 + 16 * 5);
  // Close in front it leaps: the wind-up, then its sphere carries the damage.
  const int close = frames_until_state(r, 7, 100);
  ASSERT_GT(close, 0);
  EXPECT_LT(dist2(r), 0x8000);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);  // the chase's clip kept
  EXPECT_EQ(run(r, 15), "1:1/7/1");
  EXPECT_EQ(ps1_r8(r + 0xAC), 21);
  kit_object_frame(&note_sphere);
  EXPECT_EQ(ps1_r8(r + 10), 2);
  EXPECT_EQ(ps1_r8(r + 0xAC), 24);
  EXPECT_EQ(g_sphere_value, 0x04000000u | kContactDamage);
  EXPECT_LT(pos(r)[1], -1);
  // It lands, slides to a stop, recovers and chases again.
  const std::string rest = run(r, 50);
  EXPECT_NE(rest.find(":1/7/3"), std::string::npos) << rest;
  EXPECT_NE(rest.find(":1/7/4 48:1/2/0"), std::string::npos) << rest;
  EXPECT_EQ(pos(r)[1], -1);
  EXPECT_EQ(ps1_r16(r + 0x350), 0);
}

TEST_F(Roamer, ABoldRoamerWithThePlayerBehindTurnsToHimFirst) {
  player_at(1000, -1, 600, 0);
  const Ps1Address r = spawn(0x02, 0x04, 1000, -1, 1000);  // facing +z, the player behind at -z
  kit_object_frame();
  set_flags(r, flags(r) | kRoamerInReach);
  ASSERT_EQ(frames_until_state(r, 2, 130), 121);
  // The chase's first frame sees him behind: the turn at 128 a frame.
  EXPECT_EQ(run(r, 1), "1:1/5/0");
  EXPECT_EQ(s16(r, 0x66), 128);
  const std::string turn = run(r, 20);
  EXPECT_EQ(turn.substr(0, 7), "1:1/5/1") << turn;
  EXPECT_NE(turn.find(":1/2/"), std::string::npos) << turn;
  EXPECT_LE(std::abs(s16(r, 0x56) - bearing_to_player(r)), 16);
}

TEST_F(Roamer, ATimidRoamerInReachTurnsItsBackAndOnlyAttacksWhenItHappensToFaceThePlayerClose) {
  struct Case {
    const char* what;
    i32 player_z;  // the roamer at z 1000 facing +z
    i32 yaw;
    u8 after;  // the state after the keep-away's first frame
  } cases[] = {
      {"facing him inside the range", 1150, 2048, 7},
      {"facing him 40 off", 1150, 2048 + 40, 3},
      {"facing him out of range", 1400, 2048, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(1000, -1, c.player_z, 0);
    const Ps1Address r = spawn(0x00, 0x04, 1000, -1, 1000);
    kit_object_frame();
    set_flags(r, flags(r) | kRoamerInReach);
    run(r, 121);  // the idle, then the pick
    ps1_store<i16>(r + 0x56, c_s16(c.yaw));
    kit_object_frame();
    EXPECT_EQ(state(r), c.after);
    if (c.after != 3) continue;
    EXPECT_EQ(ps1_r8(r + 0xAC), 9);
    // Turning from the player's side 24 a frame, it walks away 12 a frame.
    const i32 d0 = dist2(r);
    run(r, 100);
    EXPECT_EQ(state(r), 3);
    const i32 away = Bearing_between_svec(kPlayerRecordAddr + 0x14, r + 0x14);
    EXPECT_LE(std::abs(s16(r, 0x56) - away), 24);
    EXPECT_GT(dist2(r), d0);
  }
  // Out of reach again, the keep-away ends into the idle pick.
  SetUp();
  player_at(1000, -1, 1400, 0);
  const Ps1Address r = spawn(0x00, 0x04, 1000, -1, 1000);
  kit_object_frame();
  set_flags(r, flags(r) | kRoamerInReach);
  ASSERT_EQ(frames_until_state(r, 3, 130), 121);
  set_flags(r, flags(r) & ~kRoamerInReach);
  EXPECT_EQ(run(r, 1), "1:1/1/0");
}

TEST_F(Roamer, HitsReadAFrameLateFlinchItOrHopItAwayFromTheBlowButNeverLowerItsHitPoints) {
  struct Case {
    const char* what;
    u32 value;
    i32 dz;      // the weapon's side: + in front of a roamer facing +z
    u8 after;    // the state once the hit is read
    i32 yaw;     // the yaw then
    bool white;  // the colour of the frame
  } cases[] = {
      {"a touch without weapon bits", 0x04000005, 20, 0, 2048, false},
      {"a weapon hit below the knock-back sum flinches it", 0x08000002, 20, 9, 2048, true},
      {"a knock-back attack from the front hops it back", 0x28000001, 30, 11, 2048, true},
      {"a knock-back attack from behind hops it forward", 0x28000001, -30, 10, 2048, true},
      {"damage reaching the sum knocks it back too", 0x0800000C, -30, 10, 2048, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x01, 0x04, 1000, -1, 1000);  // facing +z, idling
    run(r, 2);
    hit(c.value, 0, c.dz);
    EXPECT_EQ(run(r, 1, &hit_it), "1:1/0/1");
    kit_object_frame();
    EXPECT_EQ(state(r), c.after);
    EXPECT_NEAR(s16(r, 0x56), c.yaw, 1);  // toward the blow's point, or away from it
    EXPECT_EQ(s16(r, 0x6E), 3);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, c.white ? 0x7FFF : 0x4210);
    EXPECT_EQ(s16(r, 0x352), c.after == 9 ? 1 : 0);  // the sum falls by 1 a frame
    if (c.after == 0) continue;
    // Knock-back is off during the reaction; afterwards the roamer turns
    // (128 a frame) toward the player and resumes.
    EXPECT_EQ(flags(r) & kRoamerKnockBack, 0);
    const std::string rest = run(r, 90);
    EXPECT_NE(rest.find(":1/5/"), std::string::npos) << rest;
    EXPECT_EQ(flags(r) & kRoamerKnockBack, kRoamerKnockBack);
    EXPECT_EQ(ps1_r8(r + 0x110), 6);
    EXPECT_TRUE(shown(r));
  }
}

TEST_F(Roamer, AKnockedCarrierLetsItsChildFlyOffFirstBackwardsForTheHopBack) {
  struct Case {
    i32 dz;
    u8 hop;
    i32 turn;  // the child's heading against the yaw
  } cases[] = {{30, 11, 0x800}, {-30, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.hop));
    SetUp();
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x02, 0x14, 1000, -1, 1000);  // facing +z
    run(r, 2);
    const Ps1Address ch = ps1_r32(r + 0x380);
    ASSERT_NE(ch, 0u);
    hit(0x28000001, 0, c.dz);
    run(r, 1, &hit_it);
    EXPECT_EQ(foe_logged("child"), "");
    kit_object_frame();
    EXPECT_EQ(state(r), c.hop);
    // Let go in the hop's first frame, which already runs a wind-up frame.
    EXPECT_EQ(ps1_r8(r + 10), 1);
    EXPECT_EQ(s16(r, 0x34C), 3);
    EXPECT_EQ(ps1_r8(r + 0x0C), 0);
    kit_object_frame();
    EXPECT_EQ(foe_logged("child"), "child " + std::to_string((s16(r, 0x56) + c.turn) & 0xFFF) + " 32/16");
  }
}

TEST_F(Roamer, RestingStartsOverByTheSpawnCountUntilThePlayerComesInReach) {
  player_at(3000, -1, 3000, 0);
  Ps1Address r = spawn(0x20, 0x00, 1000, -1, 1000, 2);
  const std::string rests = run(r, 400);
  // Three rests (sit, wait, get up each), then the wander.
  std::size_t n = 0;
  for (std::size_t at = rests.find(":1/13/1"); at != std::string::npos; at = rests.find(":1/13/1", at + 1)) ++n;
  EXPECT_EQ(n, 3u) << rests;
  EXPECT_NE(rests.find(":1/1/1"), std::string::npos) << rests;
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);

  SetUp();
  player_at(3000, -1, 3000, 0);
  r = spawn(0x22, 0x00, 1000, -1, 1000, 2);
  run(r, 5);
  set_flags(r, flags(r) | kRoamerInReach);
  EXPECT_EQ(run(r, 1), "1:1/2/0");
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
}

TEST_F(Roamer, OutOfHitPointsTheFirstWeaponHitKnocksItAwayIntoTheDefeat) {
  for (const RoamerOverlay* o : {&kSt03, &kSt05}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    params(0);
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x01, 0x04, 1000, -1, 1000);
    run(r, 2);
    hit(0x08000001, 0, 30);
    run(r, 1, &hit_it);
    kit_object_frame();
    EXPECT_EQ(state(r), 11);
    EXPECT_EQ(flags(r) & (kRoamerHits | kRoamerKnockBack), 0);
    // The hop back blinks it: hidden one frame in four.
    std::string seen;
    for (int f = 0; f < 8; ++f) {
      kit_object_frame();
      seen += shown(r) ? '+' : '-';
    }
    EXPECT_EQ(seen, "++-+++-+");
    ASSERT_GT(frames_until_state(r, 8, 80), 0);
    EXPECT_EQ(ps1_r8(r + 10), 0);
    // Its first frame: six bursts at joints 0 to 5, the drop at joint 0.
    kit_take_sounds();
    kit_object_frame();
    const auto fx = effects_but_drops();
    ASSERT_EQ(fx.size(), 6u);
    for (u32 j = 0; j < 6; ++j) {
      const Ps1Address p = r + 0x180 + 8 * j;
      EXPECT_EQ(fx[j], "131/0 f3 @" + std::to_string(s16(p, 0)) + "," + std::to_string(s16(p, 2)) + "," +
                           std::to_string(s16(p, 4)));
    }
    const Ps1Address j0 = r + 0x180;
    EXPECT_EQ(foe_drops(), "drop row 0 " + std::to_string(s16(j0, 0)) + "," + std::to_string(s16(j0, 2)) + "," +
                                      std::to_string(s16(j0, 4)));
    EXPECT_EQ(flags(r) & kRoamerSphere, 0);
    EXPECT_EQ(ps1_r8(r + 0x10B), 0xFF);
    // Three bounces blinking, then 23 frames of flicker, then it is freed.
    std::string bounce;
    int frames = 0;
    while (ps1_r8(r + 10) != 3 && frames < 300) {
      kit_object_frame();
      bounce += shown(r) ? '+' : '-';
      ++frames;
    }
    ASSERT_EQ(ps1_r8(r + 10), 3) << bounce;
    EXPECT_EQ(ps1_r8(r + 11), 3);
    EXPECT_EQ(bounce.find("--"), std::string::npos) << bounce;
    EXPECT_EQ(std::count(bounce.begin(), bounce.end(), '-'), frames / 4) << bounce;
    std::string flicker;
    for (int f = 0; f < 23 && live(r); ++f) {
      kit_object_frame();
      flicker += shown(r) ? '+' : '-';
    }
    EXPECT_FALSE(live(r));
    EXPECT_EQ(flicker.size(), 23u);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{});
  }
}

TEST_F(Roamer, WithFewEffectSlotsFreeTheDefeatShowsFewerBursts) {
  for (u32 i = 0; i < 62; ++i)
    kit_place(i < 32 ? kEffectBank0 : kEffectBank1, i % 32, 0x20);  // taken, not live
  params(0);
  player_at(3000, -1, 3000, 0);
  const Ps1Address r = spawn(0x01, 0x04, 1000, -1, 1000);
  kit_object_frame();
  ps1_w8(r + 9, 8);
  kit_object_frame();
  EXPECT_EQ(effects_but_drops().size(), 2u);
  EXPECT_EQ(ps1_r8(r + 10), 1);
}

}  // namespace

namespace {

TEST_F(Roamer, AKnockBackFacesByTheBlowsSourcePointOrPushDirection) {
  struct Case {
    const char* what;
    u32 hit;
    i16 source[4];  // x, y, z and the kind word (bit 0: a point)
    i32 y;          // the roamer's y (-1 stands on the floor)
    u16 flags;
    u8 after;
    i32 yaw;
  } cases[] = {
      {"a point in front: hop back facing it", 0x28000001, {1000, -40, 1300, 1}, -1, 0x000E, 11, 2048},
      {"a point behind: hop forward away from it", 0x28000001, {1000, -40, 700, 1}, -1, 0x000E, 10, 2048},
      {"a push along the yaw: hop forward along it", 0x28000001, {0, 0, 300, 0}, -1, 0x000E, 10, 2048},
      {"a push against the yaw: hop back along it", 0x28000001, {0, 0, -300, 0}, -1, 0x000E, 11, 2048},
      {"a push half across: hop forward along it", 0x28000001, {300, 0, 300, 0}, -1, 0x000E, 10, 2560},
      {"a push more than a quarter across: hop back along it", 0x28000001, {300, 0, 0, 0}, -1, 0x000E, 11, 1024},
      {"a small hit off the ground knocks it back", 0x08000001, {1000, -40, 1300, 1}, -60, 0x000E, 11, 2048},
      {"a small hit on the ground flinches it", 0x08000001, {1000, -40, 1300, 1}, -1, 0x000E, 9, 2040},
      {"knock-back off: only the colour", 0x28000001, {1000, -40, 1300, 1}, -1, 0x0006, 0, 2040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address r = spawn(0x01, 0x04, 1000, -1, 1000);
    kit_object_frame();
    put(r, 1000, c.y, 1000);
    ps1_store<i16>(r + 0x56, 2040);
    set_flags(r, c.flags);
    ps1_w32(r + 0x35C, c.hit);
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(r + 0x364 + 2 * i, c.source[i]);
    ps1_w8(r + 11, 7);
    ps1_store<i16>(r + 0x352, 4);
    st03::Stg_roamer_check_hit(r);
    EXPECT_EQ(state(r), c.after);
    EXPECT_EQ(ps1_r8(r + 10), 0);
    EXPECT_NEAR(s16(r, 0x56), c.yaw, 1);
    EXPECT_EQ(ps1_rec<ActorRecord>(r).colour, 0x7FFF);
    const bool knocked = c.after == 10 || c.after == 11;
    EXPECT_EQ(ps1_r8(r + 11), knocked ? 0 : 7);
    EXPECT_EQ(s16(r, 0x352), knocked ? 0 : c.after == 9 ? 5 : 4);
  }
}

TEST_F(Roamer, ALeapWhoseSphereStruckLosesItsContactDamageAndItsForwardSpeed) {
  const Ps1Address r = spawn(0x02, 0x04, 1000, -1, 1000);
  kit_object_frame();
  ps1_w8(r + 9, 7);
  ps1_w8(r + 10, 1);
  ps1_store<i16>(r + 0x34C, 0);
  st03::Stg_roamer_leap_attack(r);  // the take-off: 15 forward, the contact damage
  EXPECT_EQ(ps1_r8(r + 10), 2);
  EXPECT_EQ(s16(r, 0x44), 15);
  EXPECT_EQ(ps1_r16(r + 0x350), kContactDamage);
  const i32 z0 = pos(r)[2];
  ps1_w32(r + 0x35C, 0x02000000);
  st03::Stg_roamer_leap_attack(r);
  EXPECT_EQ(ps1_r16(r + 0x350), 0);
  EXPECT_EQ(s16(r, 0x44), 0);
  EXPECT_EQ(pos(r)[2], z0);  // straight up and down from here
  EXPECT_EQ(s16(r, 0x46), (8 - 13) * 4);
}

}  // namespace

namespace {

TEST_F(Roamer, KeepingAwayItHopsForwardOneFrameIn512) {
  for (u16 draw : {0x0200, 0x0201, 0x0400, 0x0410}) {
    SCOPED_TRACE(draw);
    SetUp();
    player_at(1000, -1, 600, 0);  // behind it
    const Ps1Address r = spawn(0x00, 0x04, 1000, -1, 1000);
    kit_object_frame();
    set_flags(r, flags(r) | kRoamerInReach);
    ps1_w8(r + 9, 3);
    ps1_w8(r + 10, 1);
    ps1_w8(r + 11, 5);
    ps1_store<i16>(r + 0x44, 12);
    stg::save_previous_pose(r);
    ps1_w16(r + 0x34A, draw);
    st03::Stg_roamer_approach_player(r);
    const bool hop = (draw & 0x1FF) == 0;
    EXPECT_EQ(state(r), hop ? 10 : 3);
    EXPECT_EQ(ps1_r8(r + 11), hop ? 0 : 5);
    EXPECT_GT(pos(r)[2], 1000);  // it walked away first
  }
}

// In stage 5's area 0 the roamer lives as a villager: its first frame is the
// villager's set-up on the overlay's villager block and its idle's first step.
TEST_F(Roamer, InStage5sFirstAreaTheKindIsOnlyTheVillagersRoutine) {
  for (const RoamerOverlay* o : {&kSt03, &kSt05}) {
    SCOPED_TRACE(o->stage);
    SetUp();
    load(*o);
    kit_stage(o->stage, 0);
    kit_area_map(0);
    player_at(3000, -1, 3000, 0);
    const Ps1Address r = spawn(0x01, 0x03, 600, -30, 700);
    if (o->stage == 5) {
      TownTest::villager_block(5, 25);
      ps1_w8(r + 3, 0);  // the villager binds its model with the subtype as variant: this row has none
      kit_object_frame();
      EXPECT_EQ(ps1_r8(r + 8), 1);
      EXPECT_EQ(ps1_r32(r + 0x10), 0x80130B8Cu + 0x550);
      EXPECT_EQ(npc_work(r).flags, kNpcSelectable);
      EXPECT_EQ(ps1_r8(r + 9), 0);
      EXPECT_EQ(ps1_r8(r + 10), 1);
      EXPECT_EQ(npc_work(r).timer, 25);
      EXPECT_EQ(s16(r, 0x16), -1);  // on the ground
      EXPECT_EQ(s16(r, 0x56), 0);   // the roamer's own set-up did not run
      continue;
    }
    kit_object_frame();
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(s16(r, 0x56), 1536);
  }
}

}  // namespace
