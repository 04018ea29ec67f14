// Downtown's hover craft on the kit's stage: its walk bounds, the bob that
// only story flag 1552 ends, the near-player sound that plays again only
// after the player was far, the patrol's turns, and the defeat: circling up
// to 120 frames over raised ground before it crashes where it is, or diving
// over open ground; the crash's explosions (sound 161 at the craft when no
// effect slot is free), the record it leaves and its pickups.
#include <cmath>

#include "bind/st05.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

constexpr u32 kKind = 7;
constexpr u32 kSlot = 1;
constexpr Ps1Address kModes = 0x801318F4, kStates = 0x80131900, kStartRows = 0x80131910;
constexpr Ps1Address kProbe = 0x80131920, kSway = 0x8013192C, kBob = 0x800BBCF8;
constexpr u32 kWork = 0x328;

class HoverCraft : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(5);
    kit_words(kModes, {game_fn_addr(&st05::St05_init_kind0_stage_object),
                       game_fn_addr(&st05::St05_step_phase_object_modes),
                       game_fn_addr(&st05::St05_defer_record_3C0_free_A7C8)});
    kit_words(kStates, {game_fn_addr(&st05::Stg_obj_phase0_step), game_fn_addr(&st05::Stg_obj_phase1_step),
                        game_fn_addr(&st05::Stg_obj_phase2_step),
                        game_fn_addr(&st05::St05_phase_wander_then_rise_and_spawn)});
    kit_box(kProbe, -30, 30, -30, 30, -30, 30);
    for (u32 i = 0; i < 36; ++i) ps1_store<i16>(kSway + 2 * i, c_s16(3 * static_cast<i32>(i) - 50));
    for (u32 i = 0; i < 64; ++i) ps1_store<i16>(kBob + 2 * i, c_s16(64 * static_cast<i32>(i)));
    class20_kind(kKind, game_fn_addr(&st05::St05_step_phase_object_frame));
    // Kind 0, the record the crash leaves, stands idle here.
    kit_words(0x801C0000, {0x801C0140});
    const u32 idle = game_fn_addr(&st05::Stg_advance_from_state_0_clear_fAC_b);
    kit_words(0x801C0140, {idle, idle});
    kind_params(kKind, {{2, 0, 9}});  // 32 hit points, contact damage 9
    foe_model(kKind, std::vector<Clip>(4, Clip{4}));
    classes_meet(2, 4);
    sight_row(11, 0, 0, 0);  // a probe that never spots the player
    big_map(0);
  }
  // A 16 x 16-cell map (0-8191 on x and z) of terrain floors `step` steps up.
  static void big_map(u32 step) {
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap map(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.terrain_all(step);
    kit_stage(5, 0);
  }
  // The craft spawned at start row 0 (x, -1216, z, yaw) and set up.
  static Ps1Address craft(i32 x, i32 z, i32 yaw) {
    const i16 row[4] = {c_s16(x), -1216, c_s16(z), c_s16(yaw)};
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(kStartRows + 2 * i, row[i]);
    const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
    kit_object_frame();
    return r;
  }
  static u16 flags(Ps1Address r) { return ps1_r16(r + kWork); }
  static i16 y(Ps1Address r) { return ps1_load<i16>(r + 0x16); }
  // The sounds queued in the last frame with their x, z: "id@x,z".
  static std::vector<std::string> placed_sounds() {
    std::vector<std::string> out;
    for (Ps1Address a = kSoundCommandQueueAddr; a < ps1_r32(kSoundCommandWritePtr); a += sizeof(SoundCommand)) {
      const auto& s = ps1_rec<SoundCommand>(a);
      if (s.kind == 1)
        out.push_back(std::to_string(s.id) + "@" + std::to_string(static_cast<i16>(s.a & 0xFFFF)) + "," +
                      std::to_string(s.b & 0xFFFF));
    }
    return out;
  }
};

Ps1Address g_hit_at;
u32 g_hit;
void hit_craft() {
  FoeTest::weapon_sphere(ps1_load<i16>(g_hit_at + 0x180), ps1_load<i16>(g_hit_at + 0x182),
                         ps1_load<i16>(g_hit_at + 0x184), 40, g_hit);
}

// The smoke puffs end as their effect kind would (the object frames do not
// step effects), so the pool keeps room for the crash.
void end_smoke() {
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
    if (ps1_r8(e) != 0 && ps1_r8(e + 2) == 0x0B) func_80031988(e);
  }
}

TEST(HoverCraftBounds, TheQuarterTheCraftFacesChoosesTheEdgesThatCount) {
  struct Case {
    i32 x, z, q, outside;
  } cases[] = {
      // West of x 512.
      {-2121, 5000, 0, 1}, {-2120, 4096, 0, 0}, {0, 4095, 0, 1}, {-3000, 5000, 3, 0}, {0, 8373, 3, 1},
      {0, 4095, 3, 1}, {0, 4095, 2, 0}, {-2121, 0, 2, 1}, {0, 8373, 1, 1}, {0, 4000, 1, 1},
      // East, north of z 4096.
      {6657, 4097, 0, 1}, {9000, 9000, 1, 1}, {9000, 8000, 1, 0}, {6657, 5000, 2, 1}, {6000, 8373, 3, 1},
      {6656, 8372, 3, 0},
      // East, south of it.
      {6657, 4096, 0, 1}, {3000, -513, 0, 1}, {9000, 0, 1, 0}, {3000, -513, 1, 1}, {3000, -600, 2, 0},
      {6657, 0, 2, 1}, {512, -513, 3, 1}, {512, -512, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(st05::St05_is_outside_walk_bounds(c.x, c.z, c.q), c.outside) << c.x << "," << c.z << " q" << c.q;
}

TEST_F(HoverCraft, SetUpTakesItsStartRowAndItsKindsParameters) {
  player_at(3000, -1, 3000, 0);
  const Ps1Address r = craft(1000, 1200, 512);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 512);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 32);
  EXPECT_EQ(ps1_load<i16>(r + 0xB0), 32);
  EXPECT_EQ(ps1_r16(r + kWork + 0x10), 9);
  EXPECT_EQ(ps1_r32(r + 0x78), kProbe);
  EXPECT_EQ(flags(r) & 0x0A, 0x0A);
}

TEST_F(HoverCraft, BeforeFlag1552ItOnlyBobsWhateverHappensAroundIt) {
  player_at(1100, -1000, 1200, 0);  // near it
  const Ps1Address r = craft(1000, 1200, 0);
  std::vector<i16> ys;
  for (int f = 0; f < 70; ++f) {
    if (f == 20) {
      g_hit_at = r;
      g_hit = 0x08000002;  // a weapon hit: 2 points
      kit_object_frame(&hit_craft);
    } else {
      kit_object_frame();
    }
    ys.push_back(y(r));
    EXPECT_EQ(ps1_r8(r + 9), 0) << f;
    EXPECT_EQ(pos(r)[0], 1000);
    EXPECT_EQ(pos(r)[2], 1200);
  }
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 30) << "hits are taken while it bobs";
  // The bob: table entry t x 3 >> 9 below -1024, t counting the frames from 0.
  for (std::size_t f = 0; f < ys.size(); ++f)
    EXPECT_EQ(ys[f], ((64 * static_cast<i32>(f % 64)) * 3 >> 9) - 1024) << f;
  func_8001DA8C(1552);
  kit_object_frame();
  EXPECT_EQ(ps1_r8(r + 9), 1) << "released, it patrols";
  EXPECT_EQ(y(r), -1024);
}

TEST_F(HoverCraft, TheNearSoundPlaysOnceAndAgainOnlyAfterThePlayerWasFar) {
  const Ps1Address r = craft(1000, 1000, 0);
  struct Step {
    i32 px;  // the player's x, on the craft's z
    bool plays;
  } steps[] = {{1500, true}, {1600, false}, {2300, false}, {1700, false}, {2600, false}, {1700, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.px);
    player_at(s.px, -1, 1000, 0);
    kit_take_sounds();
    kit_object_frame();
    bool played = false;
    for (i32 id : kit_take_sounds()) played |= id == 336;
    EXPECT_EQ(played, s.plays);
  }
  EXPECT_EQ(ps1_r8(r + 9), 0);
}

TEST_F(HoverCraft, PatrollingUnseenItTurnsWhenItsTimerRunsOutAndBanksThroughTheTurn) {
  func_8001DA8C(1552);
  player_at(1000, -1, 7000, 0);
  const Ps1Address r = craft(4000, 4000, 0);
  ps1_w16(r + kWork + 4, 0);
  const std::string trace = run(r, 200);
  // Patrol from frame 2 (released on the first), a turn once its timer ran out, patrol again.
  EXPECT_EQ(trace.substr(0, 15), "1:1/1/0 2:1/1/1") << trace;
  const std::size_t turn = trace.find(":1/2/0");
  ASSERT_NE(turn, std::string::npos) << trace;
  const int turn_at = std::stoi(trace.substr(trace.rfind(' ', turn) + 1));
  EXPECT_GE(turn_at, 90);
  EXPECT_LE(turn_at, 131);
  EXPECT_NE(trace.find(":1/1/0", turn), std::string::npos) << "facing the player, it patrols again";
}

TEST_F(HoverCraft, BankingFollowsTheTurnAndSwaysOnTheStraight) {
  func_8001DA8C(1552);
  player_at(1000, -1, 7000, 0);
  const Ps1Address r = craft(4000, 4000, 0);
  const Ps1Address w = r + kWork;
  ps1_w16(w, ps1_r16(w) | 0x40);  // turning left
  for (int f = 0; f < 20; ++f) st05::St05_turn_tilt_or_sway(r, w);
  EXPECT_EQ(ps1_load<i16>(r + 0x58), -128);
  EXPECT_EQ(c_angle(ps1_load<i16>(r + 0x56)), 20 * 32);
  ps1_w16(w, ps1_r16(w) & ~0x60);
  for (int f = 0; f < 16; ++f) st05::St05_turn_tilt_or_sway(r, w);
  EXPECT_EQ(ps1_load<i16>(r + 0x58), 0) << "back level";
  const i16 start = ps1_load<i16>(w + 0x0C);
  EXPECT_EQ(start, (ps1_r16(w + 2) >> 4) & 3);
  st05::St05_turn_tilt_or_sway(r, w);
  EXPECT_EQ(ps1_load<i16>(r + 0x58), 3 * start - 50) << "the sway table's entry";
}

TEST_F(HoverCraft, ShotDownOverRaisedGroundItCircles120FramesThenCrashesWhereItIs) {
  struct Case {
    const char* what;
    u32 ground_step;  // the terrain under it all
    bool dives;
  } cases[] = {{"over raised ground", 6, false}, {"over open ground", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    big_map(c.ground_step);
    player_at(1000, -1, 1000, 0);
    const Ps1Address r = craft(3000, 3000, 1024);
    g_hit_at = r;
    g_hit = 0x08000040;  // 64 points: more than its life
    kit_object_frame(&hit_craft);
    kit_object_frame();
    ASSERT_EQ(ps1_r8(r + 9), 3);
    EXPECT_NE(flags(r) & 0x200, 0);
    int crash = 0, dive = 0;
    for (int f = 1; f <= 400 && !crash; ++f) {
      kit_object_frame(&end_smoke);
      if (!dive && ps1_r8(r + 10) == 3) dive = f;
      if (ps1_r8(r + 10) == 4) crash = f;
    }
    if (c.dives) {
      EXPECT_GT(dive, 0);
      EXPECT_LT(crash, 120);
      EXPECT_GE(y(r), -191);
    } else {
      EXPECT_EQ(dive, 0);
      EXPECT_EQ(crash, 121) << "the timer of 120 counts down from the frame after the defeat's first";
    }
    // The crash: explosions at timer 0, 4 and 8, the record left behind at
    // timer 4 (with the pickups), then the craft is freed.
    kit_take_sounds();
    Ps1Address left = 0;
    std::vector<i32> craft_at;
    for (int f = 0; f < 12; ++f) {
      kit_object_frame(&end_smoke);
      for (u32 s = 0; s < 16 && !left; ++s) {
        const Ps1Address rec = kPool20.first + 960 * s;
        if (rec != r && (ps1_r8(rec) & 1)) {
          left = rec;
          craft_at = pos(r);
          EXPECT_EQ(ps1_r8(r) & 2, 0) << "the craft hidden";
        }
      }
    }
    EXPECT_EQ(ps1_r8(r), 0) << "freed";
    int crashes = 0;
    for (i32 id : kit_take_sounds()) crashes += id == 161;
    EXPECT_EQ(crashes, 3);
    EXPECT_EQ(drop_count(), 1u) << "row 0: one crystal";
    ASSERT_NE(left, 0u) << "a record left behind";
    EXPECT_EQ(ps1_r8(left + 2), 0);
    EXPECT_EQ(ps1_r8(left + 3), 1);
    EXPECT_EQ(pos(left)[1], craft_at[1] - 64) << "64 above the craft";
    const i32 dx = pos(left)[0] - craft_at[0], dz = pos(left)[2] - craft_at[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 48, 1) << "48 behind it";
  }
}

TEST_F(HoverCraft, WithTheEffectPoolFullTheCrashSoundsAtTheCraft) {
  big_map(0);
  player_at(1000, -1, 1000, 0);
  const Ps1Address r = craft(3000, 3000, 1024);
  ps1_w8(r + 9, 3);
  ps1_w8(r + 10, 4);
  ps1_w16(r + kWork + 4, 0);
  ps1_w16(r + kWork, ps1_r16(r + kWork) | 0x200);
  for (u32 i = 0; i < 64; ++i) func_80031618();  // every slot taken
  kit_take_sounds();
  kit_object_frame();
  EXPECT_EQ(placed_sounds(), (std::vector<std::string>{"161@" + std::to_string(pos(r)[0]) + "," +
                                                       std::to_string(pos(r)[2])}));
}

TEST_F(HoverCraft, TheWalkersMoveModeStartsAQueuedClipOrAdvancesTheCurrentOne) {
  const Ps1Address r = kit_place(kPool20, kSlot, 1, kKind);
  func_8002F9C4(r, 0);
  put(r, 1000, -1, 1000);
  ps1_store<i16>(r + 0x44, 256);  // 16 units a frame, forward along yaw 0 (-z)
  ps1_w8(r + 0x0D, 1);
  ps1_w8(r + 0x0E, 2);
  st05::Stg_move_forward_and_animate(r);
  EXPECT_EQ(ps1_r8(r + 0xAC), 2);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  EXPECT_EQ(std::abs(pos(r)[0] - 1000) + std::abs(pos(r)[2] - 1000), 16);
  const u8 keyframe = ps1_r8(r + 0xA4);
  st05::Stg_move_forward_and_animate(r);
  EXPECT_NE(ps1_r8(r + 0xA4), keyframe) << "advanced";
  const i16 a[3] = {3, -4, 12}, b[3] = {0, 0, 0};
  kit_bytes(0x801C0A00, reinterpret_cast<const u8*>(a), 6);
  kit_bytes(0x801C0A10, reinterpret_cast<const u8*>(b), 6);
  EXPECT_EQ(st05::Stg_distance_3s16(0x801C0A00, 0x801C0A10), 13);
}

TEST_F(HoverCraft, ItEasesToItsHoverLevelOverTheGroundAhead) {
  struct Case {
    const char* what;
    u32 ground_step;  // the terrain under it all (6: floor at -769, raised)
    i32 y;            // where it starts
    std::vector<i16> ys;  // after each of four frames
  } cases[] = {
      // Sinking 16, 24, then 24 a frame (the speed grows while it is 23 or less).
      {"above the open ground's level", 0, -1216, {-1200, -1176, -1152, -1128}},
      {"below it", 0, -800, {-816, -832, -832, -832}},
      {"over raised ground", 6, -1100, {-1116, -1140, -1164, -1188}},
      {"at the raised ground's level", 6, -1216, {-1216, -1216, -1216, -1216}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    big_map(c.ground_step);
    player_at(6000, -1, 6000, 0);
    const Ps1Address r = craft(3000, 3000, 0);
    put(r, 3000, c.y, 3000);
    std::vector<i16> ys;
    for (int f = 0; f < 4; ++f) {
      st05::St05_ease_height_to_selected_level(r, r + kWork);
      ys.push_back(y(r));
    }
    EXPECT_EQ(ys, c.ys);
    EXPECT_EQ(ps1_load<i32>(r + 0x20), c_sll(ys.back(), 16));
  }
}

TEST_F(HoverCraft, ChasingItTiltsItsNoseDownThenTrailsExhaustUntilItIsHit) {
  player_at(6000, -1, 6000, 0);
  const Ps1Address r = craft(3000, 3000, 0);
  const Ps1Address w = r + kWork;
  // The exhaust's class-0x60 kind 1 stands where it is put.
  kit_stage_table(kScratchKindTable60, 0x801D2000, {0, game_fn_addr(&st05::Stg_advance_from_state_0_clear_fAC_b)});
  ps1_w16(w, ps1_r16(w) | 0x80);  // chasing
  std::vector<i16> pitch;
  for (int f = 0; f < 16; ++f) {
    kit_object_frame();
    pitch.push_back(ps1_load<i16>(r + 0x54));
  }
  EXPECT_EQ(pitch.front(), 32);
  EXPECT_EQ(pitch.back(), 512);
  EXPECT_NE(ps1_r16(w) & 0x100, 0) << "full tilt";
  kit_take_sounds();
  for (int f = 0; f < 8; ++f) kit_object_frame();
  u32 exhaust = 0;
  for (u32 s = 0; s < kPool60.slots; ++s) exhaust += ps1_r8(kPool60.first + kPool60.size * s) & 1;
  EXPECT_EQ(exhaust, 4u) << "a pair on every fourth frame";
  u32 puffs = 0;
  for (i32 id : kit_take_sounds()) puffs += id == 208;
  EXPECT_EQ(puffs, 2u);
  // Hit, it stops chasing and levels its nose again.
  g_hit_at = r;
  g_hit = 0x08000001;
  kit_object_frame(&hit_craft);
  for (int f = 0; f < 3; ++f) kit_object_frame();
  EXPECT_EQ(ps1_r16(w) & 0x180, 0);
  EXPECT_LT(ps1_load<i16>(r + 0x54), 512);
}

}  // namespace
