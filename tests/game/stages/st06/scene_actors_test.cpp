// The city hall's small scene actors: the mouth flap by the trigger rows,
// the extending arm with its chain of links (a full pool's gap, a hit, the
// retraction to its start), the grounded walker's cues, the bouncer and the
// table-cue actor's face scripts by the scene's frames.
#include <array>
#include <functional>

#include "game/stage/objects/script_cursors.h"
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

constexpr Ps1Address kMouthRows = 0x801254C8;
constexpr Ps1Address kArmModes = 0x8012551C, kLinkModes = 0x8012B910;
constexpr u8 kLinkKind = 22;

class SceneActors : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    kit_math_tables();
    models();
  }
  // Stage frames until `done` holds: the frames played.
  static u32 kit_stage_frame_until(const std::function<bool()>& done, u32 limit) {
    for (u32 i = 1; i <= limit; ++i) {
      kit_stage_frame();
      if (done()) return i;
    }
    return limit + 1;
  }
  static void scene_at(u8 sub_cue, u32 frame) {
    ps1_w8(kSceneWorkAddr + 9, sub_cue);
    ps1_w32(kSceneWorkAddr + 0x10, frame);
  }
};

TEST_F(SceneActors, MouthFlapsBetweenTriggerRowsAndClosesAtTheNext) {
  // Rows: talk from (1, 10), stop at (1, 30), talk from (2, 5), end.
  const u8 rows[] = {1, 0, 10, 0, 1, 0, 30, 0, 2, 0, 5, 0, 0xFF, 0, 0, 0};
  kit_bytes(kMouthRows, rows, sizeof rows);
  const Ps1Address r = actor(100, 100);
  ps1_w8(r + 0xFC, 11);
  std::string parts;
  auto run = [&](u8 sub, u32 from, u32 to) {
    for (u32 f = from; f <= to; ++f) {
      scene_at(sub, f);
      St06_step_actor_scene_trigger(r);
      parts += ps1_r8(r + 0xFC) == 1 ? 'o' : '-';
    }
    parts += '|';
  };
  run(2, 10, 10);  // the first row's frame under another sub-cue: not met
  run(1, 8, 20);
  run(1, 29, 31);
  run(2, 4, 14);
  EXPECT_EQ(parts, "-|--oooo----ooo|o--|-oooo----oo|");
  EXPECT_EQ(ps1_r8(r + 0x0D), 3) << "three rows met, in order";
  EXPECT_EQ(ps1_r8(r + 0x0E), 1) << "talking after the third";
  scene_at(2, 5);
  St06_step_actor_scene_trigger(r);
  EXPECT_EQ(ps1_r8(r + 0x0D), 3) << "the end row stops the rows";
}

// The arm's chain: one link a frame up to 20 (a full class-0x60 pool leaves
// a gap), a hold, then the retraction one link per held frame back to the
// start; a hit cuts the extension short.
class ExtendingArm : public SceneActors {
 protected:
  void SetUp() override {
    SceneActors::SetUp();
    model_row(kLinkKind, 0, 0x60);
    kit_words(kArmModes, {game_fn_addr(Stg_init_contact_approach), game_fn_addr(Stg_step_contact_approach),
                          game_fn_addr(St06_wait_anim_then_start_path_return), game_fn_addr(Stg_step_saved_path_return),
                          game_fn_addr(St06_free_contact_actor_and_key_off_12)});
    kit_words(kLinkModes, {game_fn_addr(St06_init_child_scale_matrix), game_fn_addr(Stg_child_refresh_or_release)});
    // Class-0x20 kind 0 is the arm, class-0x60 kind 22 its links.
    for (u32 s = 0; s < 8; ++s) ps1_w32(kKitKindTables + 0xA80 + 4 * s, game_fn_addr(St06_dispatch_contact_approach));
    ps1_w32(kKitKindTables, kKitKindTables + 0xA80);
    ps1_w32(kScratchKindTable60, kKitKindTables + 0xB00);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKitKindTables + 0xB00 + 4 * k, kKitIdleActorRow);
    ps1_w32(kKitKindTables + 0xB00 + 4 * kLinkKind, game_fn_addr(St06_dispatch_child_scale_matrix));
    // The player's target point straight ahead (-z) of the arm, at its height.
    player_at(600, -600, 0);
    for (u32 a = 0; a < 3; ++a) ps1_w16(kPlayerRecordAddr + 0x3A8 + 2 * a, c_u16(std::array<i32, 3>{600, -600, -2000}[a]));
    arm_ = actor(600, 1200, 0);
    ps1_w16(arm_ + 0x16, c_u16(-600));
    ps1_w32(arm_ + 0x20, static_cast<u32>(-600 * 65536));
  }
  static u32 links_live() {
    u32 n = 0;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address l = kPool60.first + kPool60.size * i;
      if ((ps1_r8(l) & 1) && ps1_r8(l + 2) == kLinkKind) ++n;
    }
    return n;
  }
  u8 mode() const { return ps1_r8(arm_ + 8); }
  u32 mask() const { return ps1_r32(arm_ + 0x2D8); }
  Ps1Address arm_ = 0;
};

TEST_F(ExtendingArm, ExtendsTwentyLinksHoldsAndRetractsToItsStartLeavingAFullPoolsGap) {
  // Room for 14 links only: links 14-19 are gaps.
  const u32 room = 14;
  const u32 used = static_cast<u32>(__builtin_popcount(ps1_r32(kPool60.occupancy)));
  for (u32 i = used + room; i < kPool60.slots; ++i) ps1_w8(func_80031518(), 1);
  kit_stage_frame();  // init
  EXPECT_EQ(mode(), 1);
  const i16 start[3] = {h16(arm_ + 0x2C8), h16(arm_ + 0x2CA), h16(arm_ + 0x2CC)};
  EXPECT_EQ(start[2], 1200);
  EXPECT_LT(h16(arm_ + 0x48), -4000) << "pointing at the player (-z)";
  for (u32 f = 0; f < 19; ++f) kit_stage_frame();
  EXPECT_EQ(mode(), 1);
  kit_stage_frame();
  EXPECT_EQ(mode(), 2) << "held at 20 links";
  EXPECT_EQ(ps1_r8(arm_ + 0x0B), 20);
  EXPECT_EQ(mask(), (1u << room) - 1) << "no mask bit where no link was taken";
  EXPECT_EQ(links_live(), room);
  EXPECT_NEAR(h16(arm_ + 0x18), 1200 - 2000 * 4096 / 4096, 30) << "100 a link along -z";
  // The hold counts 15 frames of the clip's end, then the retraction.
  const u32 held = static_cast<u32>(kit_stage_frame_until([&] { return mode() == 3; }, 40));
  EXPECT_GE(held, 15u);
  EXPECT_EQ(ps1_r8(arm_ + 0x0B), 40);
  std::vector<u32> masks;
  for (u32 f = 0; f < 400 && mode() == 3; ++f) {
    kit_stage_frame();
    if (masks.empty() || masks.back() != mask()) masks.push_back(mask());
  }
  EXPECT_EQ(mode(), 4);
  EXPECT_EQ(masks.back(), 0u);
  for (u32 i = 1; i < masks.size(); ++i) EXPECT_EQ(masks[i] & ~masks[i - 1], 0u) << "links only go";
  EXPECT_EQ(masks.size(), room + 1) << "one link at a time, in reverse";
  for (u32 a = 0; a < 3; ++a) EXPECT_EQ(h16(arm_ + 0x14 + 2 * a), start[a]) << "back at its start, axis " << a;
  kit_stage_frame();
  EXPECT_EQ(links_live(), 0u) << "the links free themselves with their bits";
  EXPECT_EQ(ps1_r8(arm_), 0) << "the arm freed";
}

TEST_F(ExtendingArm, AHitEndsTheExtensionAndRetractsAtOnce) {
  kit_stage_frame();
  for (u32 f = 0; f < 5; ++f) kit_stage_frame();
  ps1_w32(arm_ + 0x2D0, 0x08000010);
  kit_stage_frame();
  EXPECT_EQ(mode(), 3);
  EXPECT_EQ(ps1_r8(arm_ + 0x0B), 12) << "six links, counted twice";
  EXPECT_EQ(mask(), 0x3Fu);
  kit_stage_frame_until([&] { return mode() != 3; }, 200);
  EXPECT_EQ(mode(), 4);
  EXPECT_EQ(h16(arm_ + 0x18), 1200);
}

// The arm stands at start + direction x (100 n) / 4096 while it extends and
// at start + direction x (25 k) / 2048 while it retracts, divisions that
// truncate toward zero: along (-2896, 0, -2896) that is 70, 141 and, with
// k = 3, 106 units back on x and z.
TEST_F(ExtendingArm, ItsPlacesAlongTheLineTruncateTowardItsStart) {
  kit_stage_frame();  // init
  const i16 diagonal[3] = {-2896, 0, -2896};
  for (u32 a = 0; a < 3; ++a) ps1_w16(arm_ + 0x44 + 2 * a, c_u16(diagonal[a]));
  kit_stage_frame();
  EXPECT_EQ(h16(arm_ + 0x14), 600 - 70);
  EXPECT_EQ(h16(arm_ + 0x18), 1200 - 70);
  ps1_w32(arm_ + 0x2D0, 0x08000010);
  kit_stage_frame();
  ASSERT_EQ(mode(), 3);
  EXPECT_EQ(h16(arm_ + 0x14), 600 - 141);
  EXPECT_EQ(h16(arm_ + 0x18), 1200 - 141);
  kit_stage_frame_until([&] { return ps1_r8(arm_ + 0x0B) == 3; }, 200);
  EXPECT_EQ(h16(arm_ + 0x14), 600 - 106);
  EXPECT_EQ(h16(arm_ + 0x16), -600);
  EXPECT_EQ(h16(arm_ + 0x18), 1200 - 106);
}

TEST_F(SceneActors, WalkerTalksWalksOutOnItsCueAndReleasesItself) {
  const Ps1Address r = actor(100, 100);
  St06_init_grounded_scene_actor(r);
  EXPECT_EQ(ps1_r32(r + 8), 1u);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80125458u);
  KitScenePlay::cues(0x80163E00, {{1, 0, -1, 0}, {1, 1, -1, 0}, {0xFF, 0xFF, -1, 0}});
  ps1_w32(kSceneWorkAddr + 0xA4, 0x80163E00);
  kit_take_sounds();
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(message_window(0).message, 18);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{367}));
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 9), 1) << "while the message is open";
  Moji_stop_slot(0);
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(h16(r + 0x44), 512);
  const i32 x0 = h16(r + 0x14), z0 = h16(r + 0x18);
  u32 frames = 0;
  while (ps1_r8(r + 9) == 2 && frames < 400) {
    Stg_step_scene_walk_cues(r);
    ++frames;
  }
  EXPECT_EQ(frames, 160u);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + 0xA4), 0x80163E08u) << "the cue script's next row";
  EXPECT_EQ(h16(r + 0x14), x0);
  EXPECT_EQ(h16(r + 0x18), z0 - 160 * 32) << "32 units a frame for 160 frames";
  scene_at(1, 0);
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 9), 3);
  scene_at(2, 0);
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 9), 4);
  EXPECT_EQ(message_window(0).message, 20);
  EXPECT_EQ(ps1_r32(r + 0x24), static_cast<u32>(-4977 * 65536));
  for (u32 f = 0; f < 221; ++f) Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  Stg_step_scene_walk_cues(r);
  EXPECT_EQ(ps1_r8(r + 8), 2) << "released after its 222 frames";
}

TEST_F(SceneActors, BouncerStartsInModeSixOrBouncesThreeTimes) {
  const Ps1Address b = actor(500, 500);
  ps1_w32(b + 0x0C, 0x010203FF);
  St06_init_bouncing_actor(b);
  EXPECT_EQ(ps1_r32(b + 8), 6u);
  EXPECT_EQ(ps1_r32(b + 0x0C), 0u);
  const Ps1Address r = actor(500, 800);
  ps1_w32(r + 0x0C, 0x00000001);
  St06_init_bouncing_actor(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  ps1_w16(r + 0x16, c_u16(-40));
  ps1_w32(r + 0x20, static_cast<u32>(-40 * 65536));
  kit_take_sounds();
  std::vector<u32> bounce_frames;
  for (u32 f = 0; f < 300 && ps1_r8(r + 9) != 2; ++f) {
    St06_step_actor_three_bounces(r);
    if (!kit_take_sounds().empty()) bounce_frames.push_back(f);
    if (f == 30) EXPECT_TRUE(flag(1600) && flag(81)) << "30 frames on";
  }
  EXPECT_EQ(ps1_r8(r + 9), 2);
  EXPECT_EQ(bounce_frames.size(), 3u);
  EXPECT_EQ(h16(r + 0x4E), 16) << "gravity doubled at each bounce";
}

TEST_F(SceneActors, TableCueActorLoadsItsFacePairsAtTheScenesFrames) {
  for (u32 k = 0; k < 27; ++k) {
    ps1_w32(0x801257A4 + 4 * k, 0x80167000 + 0x10 * k);
    ps1_w32(0x80125810 + 4 * k, 0x80168000 + 0x10 * k);
  }
  const Ps1Address r = actor(0, 0);
  auto pair_of = [&] { return (ps1_rec<HalfwordScriptPairCursor>(r + 0x4E0).script_a - 0x80167000) / 0x10; };
  St06_init_table_cue_actor(r);
  EXPECT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(pair_of(), 0u);
  EXPECT_EQ(ps1_rec<HalfwordScriptPairCursor>(r + 0x4E0).previous_a, -1);
  struct Step {
    u32 frame, pair;
  };
  ps1_w8(r + 0x0A, 0);
  for (const Step s : {Step{0, 2}, Step{114, 2}, Step{115, 3}, Step{119, 3}, Step{120, 4}, Step{145, 3}, Step{240, 5},
                       Step{370, 3}, Step{371, 3}}) {
    scene_at(0, s.frame);
    ps1_rec<HalfwordScriptPairCursor>(r + 0x4E0).cursor_a = 5;
    St06_step_anim_2_table_cues(r);
    EXPECT_EQ(pair_of(), s.pair) << "frame " << s.frame;
  }
  EXPECT_EQ(ps1_r8(r + 0x10C), 5);
  // The orbit: a circle round (50, -250), yaw down 16 a frame through 0.
  ps1_w8(r + 0x0A, 0);
  scene_at(0, 270);
  St06_step_scripted_actor_orbit(r);
  EXPECT_EQ(pair_of(), 19u);
  EXPECT_EQ(ps1_r16(0x8012BA98), 1056);
  for (u32 f = 0; f < 62; ++f) St06_step_scripted_actor_orbit(r);
  EXPECT_EQ(ps1_r16(r + 0x56), 0);
  St06_step_scripted_actor_orbit(r);
  EXPECT_EQ(ps1_r16(r + 0x56), 4080);
  const i32 angle = ps1_r16(0x8012BA98);
  EXPECT_EQ(h16(r + 0x14), rcos(angle) / 32 + 50);
  EXPECT_EQ(h16(r + 0x18), rsin(angle) / 32 - 250);
}

}  // namespace
}  // namespace city_hall
