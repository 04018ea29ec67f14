// The gate talk played with the north gate's area handler: the player
// crossing z 3584 southward starts the full talk (action 1: flag 1551) or the
// guard's warning (flag 1552); the full talk's six messages hand over through
// story flags; the gate passed or the talk skipped frees the three talkers
// and lets the area handler spawn list 28.
#include <string>
#include <vector>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/stages/st04/north_fixture.h"

namespace {

constexpr Ps1Address kTalkerList = 0x801C2000;
constexpr Ps1Address kTalkerSubtypes = 0x8010CA2C;
enum : u32 { kLead = 0, kGuard = 1, kSecond = 2 };

class GateTalk : public NorthTest {
 protected:
  void SetUp() override {
    NorthTest::SetUp();
    kit_math_tables();
    // A level 16 x 16-cell map under the gate.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap map(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    for (u32 z = 0; z < 16; ++z)
      for (u32 x = 0; x < 16; ++x) map.terrain(x, z, 0);
    // The guard group's first three records are the lead, the guard and the
    // second talker (subtypes 0-2 of one kind run by the talkers' frame
    // routine); the fourth idles.
    kit_words(kTalkerSubtypes, {game_fn_addr(st04::Stg_step_north_gate_camera),
                                game_fn_addr(st04::Stg_step_north_gate_actor),
                                game_fn_addr(st04::Stg_step_north_gate_tutorial_actor)});
    ps1_w32(kKitKindTables + 4 * kTalkerKind, kTalkerList);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kTalkerList + 4 * s, game_fn_addr(st04::Stg_kind_dispatch_frame_update_c));
    for (u32 i = 0; i < 3; ++i) {
      auto& g = ps1_rec<SceneSpawnRecord>(st04::kGuardGroup[i]);
      g.kind = kTalkerKind;
      g.subtype = c_u8(static_cast<i32>(i));
      g.x = c_s16(-3500 + 100 * static_cast<i32>(i));
      g.z = 3700;
    }
    std::vector<KitClip> clips(9);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 12; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 11 ? 0 : 0x80)});
      c.poses.assign(12, kit_pose({{0, 0, 0}}));
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, kTalkerKind, 0, d}, {0x20, kTalkerKind, 1, d}, {0x20, kTalkerKind, 2, d}});
    area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::St04_spawn_area_list_by_flags_z_trigger));
    list(2, {2, 3});
    set_flags({70});
  }
  static constexpr u8 kTalkerKind = 0x30;
  static void player_at(i32 x, i32 y, i32 z) {
    auto& p = player();
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      p.pos[i] = c_s16(at[i]);
      p.pos_fx[i] = c_sll(at[i], 16);
    }
  }
  static Ps1Address talker(u32 subtype) {
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kTalkerKind && ps1_r8(r + 3) == subtype) return r;
    }
    return 0;
  }
  static u32 talkers_live() {
    u32 n = 0;
    for (const u32 s : {kLead, kGuard, kSecond}) n += talker(s) != 0;
    return n;
  }
  // The kit with the player standing north of the gate; on frame 3 he
  // crosses to z 3583 with action `action`, and comes to a stand on frame 6.
  std::unique_ptr<KitScenePlay> cross(u32 action) {
    auto kit = std::make_unique<KitScenePlay>(4, game_fn_addr(st04::Stg_area_handler_run));
    kit->byte_field("area", kAreaOneShotWord);
    for (const u32 f : {1550u, 1551u, 1552u, 1553u, 1554u, 1555u, 1556u, 1557u, 32u, 1560u}) kit->flag_field(f);
    player_at(-3600, -1, 3700);
    kit->on_frame(3, [action] {
      player_at(-3600, -1, 3583);
      ps1_w8(kPlayerRecordAddr + 9, c_u8(static_cast<i32>(action)));
    });
    kit->on_frame(6, [] { ps1_w8(kPlayerRecordAddr + 9, 0); });
    return kit;
  }
  // The frame a field first took `value`, from the trace.
  static i32 first_frame(const std::vector<std::string>& trace, const std::string& field_value) {
    for (const std::string& row : trace)
      if (row.find(" " + field_value) != std::string::npos) return std::stoi(row);
    return -1;
  }
};

// Each message of the chain follows the flag its predecessor set once
// served: lead 72, second 73, guard 74, second 75, guard 76, lead 77; then
// the gate is passed, the three walk off and are freed, the player is given
// back and the area handler releases the gate's records for list 28.
TEST_F(GateTalk, TheFullTalkRunsItsSixMessagesByHandShakesAndFreesTheTalkers) {
  auto kit = cross(1);
  const std::vector<std::string> trace = kit->play(400);
  EXPECT_EQ(kit->messages, (std::vector<i32>{72, 73, 74, 75, 76, 77}));
  std::vector<i32> at;
  for (const std::string f : {"f1551=1", "f1553=1", "f1554=1", "f1555=1", "f1556=1", "f1557=1", "f32=1"})
    at.push_back(first_frame(trace, f));
  for (u32 i = 1; i < at.size(); ++i) EXPECT_GT(at[i], at[i - 1]) << "flag " << i;
  EXPECT_FALSE(flag(1552));
  EXPECT_FALSE(flag(1560));
  EXPECT_EQ(talkers_live(), 0u);
  EXPECT_EQ(area_step(), 255);
  EXPECT_EQ(lists_live(), std::vector<u32>{28});
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(player().mode, 3);
  EXPECT_EQ(player().state, 3) << "given back";
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(std::count(kit->sounds.begin(), kit->sounds.end(), 268) > 0, true) << "footsteps walking off";
}

// The talk skipped once the lead talks: flags 1560 and 32, window 0 closed,
// all three talkers freed on their next frame, the player given back.
TEST_F(GateTalk, SkippingTheTalkFreesTheThreeTalkers) {
  auto kit = cross(1);
  game_block().skip_any_scene = 1;
  ASSERT_LE(kit->play_until([] { return player_message_request().pending != 0; }, 60), 60u);
  EXPECT_EQ(player_message_request().message, 72);
  kit->press_start(kit->frame_number() + 1);
  kit->play(2);
  EXPECT_TRUE(flag(1560));
  EXPECT_TRUE(flag(32));
  EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::open_bit(0), 0u);
  EXPECT_EQ(talkers_live(), 0u);
  EXPECT_EQ(area_step(), 255);
  EXPECT_EQ(lists_live(), std::vector<u32>{28});
  EXPECT_EQ(player().state, 3) << "given back";
}

// Crossing with another action: the guard's warning, message 78 with the
// camera held on him and the player's pose put back north of the line, then
// 1552 cleared and 1550 set, and the area handler waits at the gate again;
// the next crossing warns again.
TEST_F(GateTalk, TheWarningRunsAgainOnEveryCrossing) {
  auto kit = cross(0);
  kit->message_frames = 3;
  ASSERT_LE(kit->play_until([] { return flag(1550); }, 120), 120u);
  EXPECT_EQ(kit->messages, std::vector<i32>{78});
  EXPECT_FALSE(flag(1552));
  EXPECT_FALSE(flag(1551));
  EXPECT_EQ(ps1_r8(talker(kGuard) + 8), 1);
  EXPECT_EQ(h(kPlayerRecordAddr + st04::kPose + 4), 3600);
  EXPECT_EQ(player().state, 3) << "given back";
  EXPECT_EQ(player().flags & 2, 2);
  // Where his pose stands: north of the line, the handler waits.
  player_at(-3600, -1, 3600);
  kit->play(10);
  EXPECT_EQ(area_step(), 10);
  EXPECT_EQ(kit->messages.size(), 1u);
  Sce_flag_clear(1550);
  kit->on_frame(kit->frame_number() + 2, [] { player_at(-3600, -1, 3583); });
  ASSERT_LE(kit->play_until([] { return flag(1550); }, 120), 120u);
  EXPECT_EQ(kit->messages, (std::vector<i32>{78, 78}));
  EXPECT_EQ(talkers_live(), 3u);
}

}  // namespace
