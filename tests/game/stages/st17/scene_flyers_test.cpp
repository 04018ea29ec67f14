// The ships and props the air battle's scenes move: set-ups by scene cue,
// their paths frame by frame over the scene frame count and the frame
// counter, their row tables and points, and the roll actor cued by the
// group-06 character.
#include <string>
#include <vector>

#include "tests/game/stages/st17/scene_cast_fixture.h"

namespace {

using namespace scene_cast;

struct Pose {
  i32 x, y, z, roll;
  bool operator==(const Pose&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pose& p) {
  return o << "(" << p.x << ", " << p.y << ", " << p.z << " roll " << p.roll << ")";
}

class SceneFlyers : public SceneCastTest {
 protected:
  void SetUp() override {
    SceneCastTest::SetUp();
    // Sine entry n is n x 1024, so s(n) >> 10 is n and >> 11 is n / 2.
    for (u32 n = 0; n < 64; ++n) ps1_store<i16>(st17::kSceneSineTable + 2 * n, c_s16(1024 * static_cast<i32>(n)));
    kit_words(0x8011AEF0, {game_fn_addr(st17::St17_init_flyby_actor), game_fn_addr(st17::St17_step_flyby_bob_and_roll),
                           game_fn_addr(st17::St17_step_flyby_bob_and_rock), game_fn_addr(st17::St17_step_flyby_right_turn),
                           game_fn_addr(st17::St17_step_flyby_right_then_back),
                           game_fn_addr(st17::St17_step_flyby_back_with_level_rotation),
                           game_fn_addr(st17::St17_step_flyby_left_exit)});
    kit_words(0x8011BF78,
              {game_fn_addr(st17::St17_init_actor_at_entry_position), game_fn_addr(st17::St17_step_entry_actor_x_by_f0C_mode),
               game_fn_addr(st17::St17_step_entry_actor_right_roll_until_30),
               game_fn_addr(st17::St17_step_entry_actor_right_then_bob),
               game_fn_addr(st17::St17_place_above_origin_and_step_negative_z)});
  }
  static Pose pose(Ps1Address r) {
    return {ps1_load<i16>(r + 0x14), ps1_load<i16>(r + 0x16), ps1_load<i16>(r + 0x18), ps1_load<i16>(r + 0x58)};
  }
  static void frame_counter(u32 f) { ps1_w16(kScratchFrameCounter, c_u16(f)); }
  // Effect slots of the joint flash kind: (owner id, joint) in slot order.
  static std::vector<std::pair<u8, u8>> joint_flashes() {
    std::vector<std::pair<u8, u8>> out;
    for (u32 i = 0; i < 64; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if (ps1_r8(e) == 1 && ps1_r8(e + 2) == 26 && ps1_r8(e + 3) == 1) out.emplace_back(ps1_r8(e + 0x0C), ps1_r8(e + 0x0D));
    }
    return out;
  }
  static bool freed(Ps1Address r) { return ps1_r8(r) == 0; }
};

// The flyby's set-up by the scene cue: its state, roll and, in cues 5 and 7,
// 24 joint flashes on its joints 0-23 (none when the effect pool is full).
TEST_F(SceneFlyers, FlybySetUpFollowsTheSceneCue) {
  struct CueCase {
    u8 cue;
    bool full_effects;
    u8 state;
    i32 roll;
    u32 flashes;
  };
  const CueCase cases[] = {{0, false, 1, 32, 0}, {5, false, 2, 0, 24}, {7, false, 3, 0, 24},
                           {10, false, 4, 64, 0}, {3, false, 1, 0, 0},  {5, true, 2, 0, 0}};
  for (const CueCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cue));
    Pool_reset_actor_pools(1);
    if (c.full_effects)
      while (func_80031618() != 0) {
      }
    const Ps1Address r = cast(false);
    scene(c.cue, 0, 0);
    st17::St17_step_flyby_actor(r);
    EXPECT_EQ(ps1_r8(r + kRecState), c.state);
    EXPECT_EQ(pose(r), (Pose{0, -8000, 0, c.roll}));
    EXPECT_EQ(ps1_r8(r) & 2, 2);
    EXPECT_EQ(ps1_load<i16>(r + 0x158), 512);
    const auto flashes = joint_flashes();
    ASSERT_EQ(flashes.size(), c.flashes);
    for (u32 j = 0; j < flashes.size(); ++j) EXPECT_EQ(flashes[j], std::make_pair(ps1_r8(r + 1), c_u8(j)));
  }
}

// Each flyby state from its set-up, frame by frame: scene frame t from 0
// with the frame counter f as given, the count byte +0x0C as the scene
// leaves it.
TEST_F(SceneFlyers, FlybyStatesMoveAlongTheirPaths) {
  kit_words(0x8011AF0C, {0x00020001, 0x00040003});  // rock table 1, 2, 3, 4
  struct PathCase {
    const char* what;
    u8 state;
    bool f_is_t;  // else f = 5
    u8 count;
    std::vector<std::pair<u32, Pose>> at;  // after frame t
  };
  const PathCase cases[] = {
      {"bob and roll", 1, false, 1, {{0, {0, -7995, 0, 0}}, {3, {0, -7980, 0, -6}}}},
      {"bob and roll, count 0", 1, false, 0, {{3, {0, -7980, 0, 0}}}},
      // y grows by t; the count is 1 from t = 10 to 24 and the rock table
      // adds 38 over those frames.
      {"bob and rock", 2, true, 0, {{9, {0, -7955, 0, 0}}, {30, {0, -7535, 0, 38}}}},
      {"right turn", 3, false, 0, {{23, {0, -8000, 0, -96}}, {55, {320, -8000, 0, 96}}, {59, {400, -8000, 0, 96}}}},
      {"right then back", 4, false, 0, {{99, {1600, -8000, 0, 0}}, {123, {1792, -8000, 0, -96}}, {125, {1792, -8000, -96, -96}}}},
      {"back, levelled", 5, false, 0, {{0, {0, -2000, -1232, 0}}, {2, {0, -2000, -1296, 0}}}},
      {"left exit", 6, false, 0,
       {{0, {0, -7995, -7000, 0}}, {109, {0, -7450, -7000, 0}}, {133, {0, -7450, -7000, 72}}, {165, {-320, -7450, -7000, -120}},
        {167, {-370, -7450, -7000, -120}}}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast(false);
    scene(1, 0, 0);
    st17::St17_step_flyby_actor(r);
    ps1_w8(r + kRecState, c.state);
    ps1_w8(r + 0x0C, c.count);
    ps1_w16(r + 0x58, 0);
    std::size_t next = 0;
    for (u32 t = 0; next < c.at.size(); ++t) {
      scene(1, 0, t);
      frame_counter(c.f_is_t ? t : 5);
      st17::St17_step_flyby_actor(r);
      if (c.at[next].first == t) EXPECT_EQ(pose(r), c.at[next++].second) << "t " << t;
    }
  }
}

// The entry ship's place and state by the scene cue.
TEST_F(SceneFlyers, EntryShipTakesItsPlaceByCue) {
  kit_words(st17::kEntryPlaces, {0xFF380064, 0x0000012C, 0xFE0C0190, 0x00000258, 0xFCE002BC, 0x00000384});
  struct CueCase {
    u8 cue;
    u8 state;
    Pose at;
    i32 yaw;
  };
  const CueCase cases[] = {{9, 2, {400, -500, 600, 0}, 0},
                           {10, 3, {700, -800, 900, 48}, 0},
                           {0, 1, {100, -200, 300, 64}, -48},
                           {4, 1, {100, -200, 300, 0}, 0}};
  for (const CueCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cue));
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast(false);
    ps1_w8(r + 0x0C, 7);
    scene(c.cue, 0, 0);
    st17::St17_step_entry_actor(r);
    EXPECT_EQ(ps1_r8(r + kRecState), c.state);
    EXPECT_EQ(pose(r), c.at);
    EXPECT_EQ(ps1_load<i16>(r + 0x56), c.yaw);
    EXPECT_EQ(ps1_r8(r + 0x0C), c.cue == 0 ? 0 : 7);
    EXPECT_EQ(ps1_load<i16>(r + 0x15A), 0xC00);
    EXPECT_EQ(ps1_load<i32>(r + 0x1C), 65536 * c.at.x);
  }
}

TEST_F(SceneFlyers, EntryShipStatesMoveAlongTheirPaths) {
  struct PathCase {
    const char* what;
    u8 state, count;
    u32 t0, frames;
    u32 f;
    Pose end;
  };
  const PathCase cases[] = {
      // ((t - 390) / -20) x 15 + 110 a frame: 110 from t = 371 to 409, 125 at 370, 95 at 410.
      {"x by mode 1, t 400-410", 1, 1, 400, 11, 0, {10 * 110 + 95, 0, 0, 0}},
      {"x by mode 1, t 370", 1, 1, 370, 1, 0, {125, 0, 0, 0}},
      {"x by mode 2", 1, 2, 0, 5, 0, {40, 0, 0, -5}},
      {"x by mode 0", 1, 0, 0, 5, 0, {0, 0, 0, 0}},
      {"right and roll", 2, 0, 0, 50, 0, {48 * 5 + 2 * 24, 0, 0, 96}},
      {"right then bob", 3, 0, 0, 141, 6, {100 * 40 + 40 * 12, 3, 0, -80}},
      {"above origin", 4, 0, 0, 3, 0, {0, -3000, -144, 0}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast(false);
    scene(3, 0, 0);
    st17::St17_step_entry_actor(r);
    put(r, 0, 0, 0);
    ps1_w8(r + kRecState, c.state);
    ps1_w8(r + 0x0C, c.count);
    ps1_w16(r + 0x58, 0);
    frame_counter(c.f);
    for (u32 i = 0; i < c.frames; ++i) {
      scene(3, 0, c.t0 + i);
      st17::St17_step_entry_actor(r);
    }
    EXPECT_EQ(pose(r), c.end);
  }
}

// The depth movers: past base + step x n they close in at 4n - 20 a frame,
// short of it they brake by 8 a frame to a stop; with n of 5 or more they go
// on at the speed they were given.
TEST_F(SceneFlyers, DepthMoversBrakeShortOfTheirDepthUnlessTheByteIsFiveOrMore) {
  struct DepthCase {
    const char* what;
    i32 (*frame)(Ps1Address);
    u8 n;
    i32 z0, speed;  // speed given after the first frame (0: none)
    std::vector<i32> z;
  };
  const DepthCase cases[] = {
      {"limit, n 0", st17::St17_step_actor_z_velocity_limit, 0, 7720, 0, {7700, 7680, 7668, 7664, 7664, 7664}},
      {"limit, n 2", st17::St17_step_actor_z_velocity_limit, 2, 10392, 0, {10380, 10368, 10364, 10364}},
      {"braking, n 2", st17::St17_step_actor_depth_braking, 2, 9592, 0, {9580, 9568, 9564, 9564}},
      {"braking, n 4", st17::St17_step_actor_depth_braking, 4, 11480, 0, {11476, 11472, 11468, 11464, 11460, 11456, 11456, 11456}},
      {"limit, n 5", st17::St17_step_actor_z_velocity_limit, 5, 7700, -30, {7700, 7670, 7640, 7610, 7580}},
      {"braking, n 9", st17::St17_step_actor_depth_braking, 9, 8000, -500, {8000, 7500, 7000, 6500}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast(false);
    ps1_w8(r + 0x0C, c.n);
    put(r, 0, 0, c.z0);
    std::vector<i32> z;
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      c.frame(r);
      if (i == 0 && c.speed != 0) ps1_store<i16>(r + 0x48, c_s16(c.speed));
      z.push_back(pos(r)[2]);
      EXPECT_EQ(ps1_load<i32>(r + 0x24), 65536 * z.back());
    }
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(ps1_r8(r) & 0x42, 0x42);
    EXPECT_EQ(keyframe(r), c.z.size() - 1) << "the clip starts on the first frame and runs";
  }
}

// The scene ship: its row table trails joints 1-9, is freed at sub-cue 1;
// the brake mode runs its speed down and drops it after frame 150.
TEST_F(SceneFlyers, SceneShipApproachesFreesItsTableAndBrakes) {
  kit_words(0x8011BDBC, {game_fn_addr(st17::St17_init_scene_actor), game_fn_addr(st17::St17_step_scene_actor_approach),
                         game_fn_addr(st17::St17_step_scene_actor_brake_and_descend)});
  const Ps1Address r = cast();
  const Ps1Address work = r + st17::kSceneShipWork;
  put(r, 0, 0, 0);
  for (u32 j = 1; j <= 9; ++j) kit_words(r + 0x180 + 8 * j, {j << 16 | 100 * j, 300 * j});
  scene(0, 0, 0);
  st17::St17_step_scene_actor(r);
  const Ps1Address table = ps1_r32(work);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ps1_r8(table + 3), 2) << "type 2";
  EXPECT_EQ(ps1_r32(table + 0xA0 + 128 * 4), work + 4 + 8 * 4) << "row r follows point r";
  for (u32 j = 1; j <= 9; ++j) EXPECT_EQ(ps1_r32(work + 4 + 8 * (j - 1)), j << 16 | 100 * j);

  auto run = [&](u8 sub, u32 from, u32 to) {
    for (u32 t = from; t <= to; ++t) {
      scene(0, sub, t);
      st17::St17_step_scene_actor(r);
    }
  };
  run(0, 1, 59);
  EXPECT_EQ(pos(r)[2], 0) << "waits for frame 60";
  run(0, 60, 69);
  EXPECT_EQ(pos(r)[2], -160) << "256 sixteenths a frame along its heading";
  run(1, 1, 1);
  EXPECT_FALSE(freed(table));
  run(1, 2, 2);
  EXPECT_TRUE(freed(table));
  run(2, 1, 5);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
  run(5, 1, 1);
  EXPECT_EQ(ps1_r8(r + kRecMode), 2);
  EXPECT_EQ(pos(r)[2], -160) << "no move while waiting";
  // 32 frames at 768 (48 units a frame).
  run(5, 2, 33);
  EXPECT_EQ(pos(r)[2], -160 - 32 * 48);
  EXPECT_EQ(ps1_r8(r + kRecState), 1);
  run(5, 34, 49);
  EXPECT_EQ(clip(r), 5) << "after 16 frames of braking";
  run(5, 50, 97);
  EXPECT_EQ(ps1_r8(r + kRecState), 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 0);
  EXPECT_EQ(ps1_load<i16>(r + 0x46), -768);
  run(5, 98, 98);
  EXPECT_EQ(clip(r), 4);
  EXPECT_EQ(ps1_r8(r + kRecState), 3);
  run(5, 99, 150);
  EXPECT_EQ(pos(r)[1], 0);
  run(5, 151, 152);
  EXPECT_EQ(pos(r)[1], -128) << "1,024 sixteenths a frame once past frame 150";
}

// MENDED: with the class-0x40 pool full the scene ship has no table, and its
// sub-cue 1 frees nothing.
TEST_F(SceneFlyers, SceneShipWithoutATableFreesNothing) {
  kit_words(0x8011BDBC, {game_fn_addr(st17::St17_init_scene_actor), game_fn_addr(st17::St17_step_scene_actor_approach)});
  const Ps1Address r = cast();
  std::vector<Ps1Address> others;
  while (const Ps1Address o = Pool_take_class40_actor()) {
    ps1_w8(o, 1);
    others.push_back(o);
  }
  scene(0, 0, 0);
  st17::St17_step_scene_actor(r);
  EXPECT_EQ(ps1_r32(r + st17::kSceneShipWork), 0u);
  for (u32 t = 1; t <= 3; ++t) {
    scene(0, 1, t);
    st17::St17_step_scene_actor(r);
  }
  EXPECT_EQ(ps1_r8(r + kRecState), 2);
  for (const Ps1Address o : others) EXPECT_FALSE(freed(o));
}

// The linked-points ship: its row table in scene slot 31, kept across area
// changes; its seven points follow it; its rock and climb away.
TEST_F(SceneFlyers, LinkedShipKeepsItsTableInSlotThirtyOneAndCarriesItsPoints) {
  for (u32 i = 0; i < 7; ++i)
    kit_words(st17::kLinkedOffsets + 8 * i, {static_cast<u32>(c_u16(-10 * static_cast<i32>(i))) << 16 | (i + 1), 100 * i});
  const Ps1Address slot31 = kSceneWorkAddr + 0x24 + 4 * 31;
  const Ps1Address r = cast();
  put(r, 1000, -2000, 3000);
  st17::St17_init_stage_actor_and_link(r);
  const Ps1Address table = ps1_r32(slot31);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ps1_r8(table + 3), 3);
  EXPECT_EQ(ps1_r8(table + 6) & 0x20, 0x20);
  EXPECT_EQ(ps1_r32(table + 0xA0 + 128 * 2), st17::kLinkedPoints + 16);
  EXPECT_EQ(clip(r), 9);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
  for (i32 i = 0; i < 7; ++i) {
    const Ps1Address p = st17::kLinkedPoints + 8 * static_cast<u32>(i);
    EXPECT_EQ((std::vector<i32>{ps1_load<i16>(p), ps1_load<i16>(p + 2), ps1_load<i16>(p + 4)}),
              (std::vector<i32>{1000 + i + 1, -2000 - 10 * i, 3000 + 100 * i}));
  }
  // Half a turn of yaw turns the offsets round.
  ps1_w16(r + 0x56, 2048);
  st17::St17_init_stage_actor_and_link(r);
  EXPECT_EQ(ps1_load<i16>(st17::kLinkedPoints + 8 * 3), 1000 - 4);
  EXPECT_EQ(ps1_load<i16>(st17::kLinkedPoints + 8 * 3 + 4), 3000 - 300);
  ps1_w16(r + 0x56, 0);

  // Mode 3 (the scene's): roll 40, then the rock by bit 3 of the frame count
  // and, at frame 90, the climb away.
  ps1_w8(r + kRecMode, 3);
  st17::St17_init_stage_actor_and_link(r);
  EXPECT_EQ(ps1_load<i16>(r + 0x58), 40);
  std::vector<i32> rolls;
  for (u32 t = 86; t <= 92; ++t) {
    scene(0, 0, t);
    st17::St17_init_stage_actor_and_link(r);
    rolls.push_back(ps1_load<i16>(r + 0x58));
  }
  // 86, 87 without bit 3: -10; 88-90 with it: +10; then (-4 + z speed) >> 4.
  EXPECT_EQ(rolls, (std::vector<i32>{30, 20, 30, 40, 50, 50 - 21, 50 - 42}));
  EXPECT_EQ(pos(r), (std::vector<i32>{1000 - 40, -2000 + 4 + 4, 3000 + 30}));
  EXPECT_EQ(ps1_load<i16>(r + 0x46), 72);
  EXPECT_EQ(ps1_load<i16>(r + 0x48), -328);
}

// MENDED: with the class-0x40 pool full the ship has no table: slot 31 stays
// empty and no enable bit is set anywhere.
TEST_F(SceneFlyers, LinkedShipWithoutATableLeavesSlotThirtyOneEmpty) {
  const Ps1Address r = cast();
  while (const Ps1Address o = Pool_take_class40_actor()) ps1_w8(o, 1);
  st17::St17_init_stage_actor_and_link(r);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + 0x24 + 4 * 31), 0u);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
}

// The roll actor follows the group-06 character's cue byte: the byte goes
// 1-4 as the character's last clip passes keyframes 3, 17, 25 and 32.
TEST_F(SceneFlyers, RollActorFollowsTheGroup06CharactersCues) {
  table(0x8011B5A4, 25);
  const Ps1Address actor = cast(), roller = cast(false);
  struct Seen {
    u8 sub;
    u32 frame;
    u8 cue_byte, mode;
    i32 roll;
  };
  const Seen seen[] = {{3, 1, 0, 1, -319},        {4, 13, 0, 1, -319},       {4, 14, 1, 2, -319},
                       {4, 15, 1, 2, -319 + 63},  {4, 28, 2, 3, -319 + 14 * 63}, {4, 29, 2, 3, 500},
                       {4, 36, 3, 4, 500},        {4, 37, 3, 4, 500 - 171},  {4, 43, 4, 5, 500 - 7 * 171},
                       {4, 44, 4, 6, 500 - 8 * 171}, {4, 45, 4, 6, 500 - 9 * 171}};
  std::size_t next = 0;
  const std::pair<u8, u32> spans[] = {{3, 50}, {4, 45}};
  for (const auto& [sub, last] : spans)
    for (u32 f = 1; f <= last; ++f) {
      scene(0, sub, f);
      st17::St17_group_06_step_scene_scripts(actor);
      st17::St17_step_scene_cued_actor_roll(roller);
      if (next < std::size(seen) && seen[next].sub == sub && seen[next].frame == f) {
        const Seen& s = seen[next++];
        SCOPED_TRACE(std::to_string(sub) + "/" + std::to_string(f));
        EXPECT_EQ(ps1_r8(st17::kRollCueByte), s.cue_byte);
        EXPECT_EQ(ps1_r8(roller + kRecMode), s.mode);
        EXPECT_EQ(ps1_load<i16>(roller + 0x58), s.roll);
      }
    }
  EXPECT_EQ(next, std::size(seen));
  EXPECT_EQ(ps1_r8(roller + kRecSubtype), 0) << "the second model from mode 5";
}

// The table roll: entries 56-67, 0-67 and 0-102 less 546, then clip 8 and,
// at its keyframe 8, the second model with a yaw-only root.
TEST_F(SceneFlyers, TableRollRunsItsThreeLapsThenChangesModel) {
  for (u32 n = 0; n < 103; ++n) ps1_store<i16>(st17::kRollTable + 2 * n, c_s16(546 + 10 * static_cast<i32>(n)));
  const Ps1Address r = cast(false);
  std::vector<i32> rolls;
  for (u32 f = 0; f < 1 + 12 + 68 + 103 - 1; ++f) {
    st17::St17_step_table_roll_actor(r);
    rolls.push_back(ps1_load<i16>(r + 0x58) / 10);
  }
  std::vector<i32> want;
  for (i32 n = 56; n <= 67; ++n) want.push_back(n);
  for (i32 n = 0; n <= 67; ++n) want.push_back(n);
  for (i32 n = 0; n <= 102; ++n) want.push_back(n);
  EXPECT_EQ(rolls, want);
  EXPECT_EQ(ps1_r8(r + kRecMode), 2);
  EXPECT_EQ(ps1_r8(r + kRecSubtype), 1);
  st17::St17_step_table_roll_actor(r);
  EXPECT_EQ(ps1_r8(r + kRecMode), 3);
  EXPECT_EQ(clip(r), 8);
  EXPECT_EQ(ps1_r8(r + 0x0D), 0);
  for (u32 f = 0; f < 12 && ps1_r8(r + kRecMode) == 3; ++f) st17::St17_step_table_roll_actor(r);
  EXPECT_EQ(ps1_r8(r + kRecMode), 4);
  EXPECT_EQ(ps1_r8(r + kRecSubtype), 0);
  EXPECT_EQ(ps1_r8(r + 0x0C), 8);
  EXPECT_EQ(keyframe(r), 0) << "clip 8 restarted";
}

// The straight movers: +x with its roll-off, +z with its turn, and -x that
// carries the record in scene slot 2 along (or nothing when the slot is
// empty).
TEST_F(SceneFlyers, StraightMoversRunTheirModes) {
  const Ps1Address px = cast(false);
  st17::St17_step_actor_positive_x_and_roll(px);
  EXPECT_EQ(clip(px), 1);
  EXPECT_EQ(ps1_load<i16>(px + 0x44), -270);
  ps1_w8(px + kRecMode, 2);
  for (int i = 0; i < 3; ++i) st17::St17_step_actor_positive_x_and_roll(px);
  EXPECT_EQ(pos(px)[0], 36);
  ps1_w8(px + kRecMode, 4);
  for (int i = 0; i < 70; ++i) st17::St17_step_actor_positive_x_and_roll(px);
  EXPECT_EQ(ps1_load<i16>(px + 0x58), -3 * 64);
  EXPECT_EQ(ps1_load<i16>(px + 0x44), -270 - 9 * 60);
  EXPECT_EQ(ps1_load<i16>(px + 0x48), -270 - 9 * 60);

  const Ps1Address pz = cast(false);
  st17::St17_step_actor_positive_z_and_roll(pz);
  ps1_w8(pz + kRecMode, 2);
  st17::St17_step_actor_positive_z_and_roll(pz);
  EXPECT_EQ(pos(pz)[0], 12) << "192 sixteenths along local z, world x at yaw 0";
  ps1_w8(pz + kRecMode, 3);
  for (int i = 0; i < 65; ++i) st17::St17_step_actor_positive_z_and_roll(pz);
  EXPECT_EQ(ps1_load<i16>(pz + 0x58), 3 * 64);
  EXPECT_EQ(ps1_load<i16>(pz + 0x44), -8 * 60);
  EXPECT_EQ(ps1_load<i16>(pz + 0x48), 192 + 16 * 60);

  const Ps1Address nx = cast(false), rider = cast(false);
  const Ps1Address slot2 = kSceneWorkAddr + 0x24 + 8;
  put(nx, 0, 0, 0);
  put(rider, 50, -10, 20);
  st17::St17_step_actor_negative_x(nx);
  st17::St17_step_actor_negative_x(nx);  // an empty slot 2 carries nothing
  EXPECT_EQ(pos(nx)[0], -5);
  ps1_w32(slot2, rider);
  for (int i = 0; i < 4; ++i) st17::St17_step_actor_negative_x(nx);
  EXPECT_EQ(pos(nx)[0], -25);
  EXPECT_EQ(ps1_load<i32>(nx + 0x1C), -25 * 65536);
  EXPECT_EQ(pos(rider), (std::vector<i32>{30, -10, 20}));

  // A contact request of type 1 at the mover's position each frame, none
  // from the -x mover.
  for (const Ps1Address r : {px, pz, nx}) {
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    if (r == px) st17::St17_step_actor_positive_x_and_roll(r);
    if (r == pz) st17::St17_step_actor_positive_z_and_roll(r);
    if (r == nx) st17::St17_step_actor_negative_x(r);
    const u32 queued = (ps1_r32(kContactQueueWriteAddr) - kContactQueueAddr) / sizeof(ContactRequest);
    ASSERT_EQ(queued, r == nx ? 0u : 1u);
    if (queued == 0) continue;
    const auto& q = ps1_rec<ContactRequest>(kContactQueueAddr);
    EXPECT_EQ(q.source, r);
    EXPECT_EQ(q.type, 1);
    EXPECT_EQ(q.part, -1);
    EXPECT_EQ(q.value, 0);
  }
}

// The descender: its two row tables over the two halves of its eighteen
// points, which follow its position, angles and scale vector; it waits for
// sub-cue 1, sinks under sub-cues 1 and 3 and stops at sub-cue 4.
TEST_F(SceneFlyers, DescenderCarriesEighteenPointsAndSinksOnItsSubCues) {
  kit_words(0x8011BED8, {game_fn_addr(st17::St17_init_scene_descender), game_fn_addr(st17::St17_tick_anim_until_scene_step_1),
                         game_fn_addr(st17::St17_step_descend_until_scene_step_4),
                         game_fn_addr(st17::St17_descender_tick_anim_pose_yxz)});
  kit_words(st17::kPointScale, {8192, 4096, 4096, 0});
  for (u32 i = 0; i < 18; ++i) kit_words(st17::kEighteenOffsets + 8 * i, {(i + 1) << 16 | (10 * i), 3 * i});
  const Ps1Address r = cast();
  put(r, 500, -600, 700);
  scene(0, 0, 0);
  st17::St17_step_state_and_transform_points(r);
  const Ps1Address points = r + st17::kEighteenPointsAt;
  for (u32 i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ps1_load<i16>(points + 8 * i), 500 + 20 * static_cast<i32>(i)) << "x scaled twice over";
    EXPECT_EQ(ps1_load<i16>(points + 8 * i + 2), -600 + static_cast<i32>(i) + 1);
    EXPECT_EQ(ps1_load<i16>(points + 8 * i + 4), 700 + 3 * static_cast<i32>(i));
  }
  // Its two tables: class-0x40 records of kind 3, type 1, after it.
  std::vector<Ps1Address> tables;
  for (u32 s = 0; s < 4; ++s) {
    const Ps1Address t = kPool40.first + kPool40.size * s;
    if (t != r && ps1_r8(t) == 1 && ps1_r8(t + 2) == 3) tables.push_back(t);
  }
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(ps1_r32(tables[0] + 0xA0), points);
  EXPECT_EQ(ps1_r32(tables[1] + 0xA0), points + 72);
  EXPECT_EQ(ps1_r8(tables[1] + 3), 1);

  auto run = [&](u8 sub, u32 frames) {
    for (u32 t = 1; t <= frames; ++t) {
      scene(0, sub, t);
      st17::St17_step_state_and_transform_points(r);
    }
  };
  run(0, 5);
  EXPECT_EQ(keyframe(r), 5) << "the clip runs until sub-cue 1";
  run(1, 100);
  EXPECT_EQ(pos(r)[1], -600 + 8 * 99);
  run(2, 10);
  EXPECT_EQ(pos(r)[1], -600 + 8 * 99);
  run(3, 40);
  EXPECT_EQ(pos(r)[1], -600 + 8 * 139);
  EXPECT_EQ(ps1_load<i16>(r + 0x54), 120) << "the pitch grows for 120 frames";
  run(4, 3);
  EXPECT_EQ(ps1_r8(r + kRecMode), 3);
  EXPECT_EQ(pos(r)[1], -600 + 8 * 139);
  ps1_w16(r + 0x54, 0);
  run(4, 1);
  EXPECT_EQ(ps1_load<i16>(points + 2), -600 + 8 * 139 + 1) << "the points follow";
}

// The simple movers: the axis mover by its byte, the clip movers, and the
// timed animation's clips at scene frames 20, 80 and 100.
TEST_F(SceneFlyers, SimpleMoversRunTheirClipsAndAxes) {
  kit_words(0x8011AEE4, {game_fn_addr(st17::St17_step_actor_axis_motion)});
  struct AxisCase {
    u8 byte;
    std::vector<i32> end;
  };
  for (const AxisCase& c : {AxisCase{1, {4, 0, 0}}, AxisCase{2, {0, 0, -24}}, AxisCase{3, {0, 0, 8}}, AxisCase{0, {0, 0, 0}}}) {
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast(false);
    ps1_w8(r + 3, 1);
    ps1_w8(r + 0x0C, c.byte);
    put(r, 0, 0, 0);
    for (int i = 0; i < 4; ++i) st17::St17_dispatch_axis_motion_phase(r);
    EXPECT_EQ(pos(r), c.end) << static_cast<int>(c.byte);
    EXPECT_EQ(clip(r), 1) << "clip by subtype";
    EXPECT_EQ(keyframe(r), 0);
  }

  Pool_reset_actor_pools(1);
  const Ps1Address clipper = cast(false), sinker = cast(false), timed = cast(false);
  put(sinker, 0, 0, 100);
  std::vector<std::pair<i32, i32>> timed_clips;
  for (u32 t = 0; t <= 101; ++t) {
    scene(0, 0, t);
    st17::St17_init_and_step_model_clip(clipper);
    st17::St17_init_and_step_model_negative_z(sinker);
    st17::St17_dispatch_timed_model_animation_phase(timed);
    if (t == 0 || t == 19 || t == 20 || t == 21 || t == 80 || t == 100 || t == 101)
      timed_clips.emplace_back(clip(timed), keyframe(timed));
  }
  EXPECT_EQ(keyframe(clipper), 39);
  EXPECT_EQ(pos(sinker)[2], 100 - 24 * 101);
  EXPECT_EQ(timed_clips, (std::vector<std::pair<i32, i32>>{{1, 0}, {1, 19}, {2, 0}, {2, 1}, {2, 0}, {3, 0}, {3, 1}}));
}

}  // namespace
