// The kind-13 person: the next state each mode routine picks when a state
// finishes, the talk a selection starts, the weighted pick, the box tour's
// box test, the idle clip chain and the hits that defeat it.
#include <string>
#include <vector>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/stages/st04/north_fixture.h"

namespace {

constexpr Ps1Address kStates = 0x8010CA4C, kBoxes = 0x8010CA7C, kWeights = 0x8010CA9C;
constexpr Ps1Address kFinishRow = 0x80008200;
constexpr u32 kFlags = 0x348, kRandom = 0x34A, kBoxIndex = 0x384;

class Kind13 : public NorthTest {
 protected:
  void SetUp() override {
    NorthTest::SetUp();
    kit_math_tables();
    r_ = Pool_take_class20_actor();
    ps1_w8(r_, 1);
    ps1_w8(r_ + 2, 13);
  }
  u16 flags() const { return ps1_r16(r_ + kFlags); }
  u8 state() const { return ps1_r8(r_ + 9); }
  u8 wanted() const { return ps1_r8(r_ + 0xAC); }
  Ps1Address r_ = 0;
};

// A finished state (every state here finishes at once) gives way to the
// mode routine's next one, with step and sub-step cleared.
TEST_F(Kind13, EachModeRoutinePicksTheNextStateWhenOneFinishes) {
  KitRows rows;
  rows.add(kFinishRow, +[](Ps1Address r) { ps1_w16(r + kFlags, c_u16(ps1_r16(r + kFlags) | 1)); }, "finish");
  rows.install();
  for (u32 s = 0; s < 6; ++s) ps1_w32(kStates + 4 * s, kFinishRow);
  // Box 0's weights: r below 4 idles (3), below 9 turns with bit 6, below 14 without.
  ps1_w8(kWeights, 4);
  ps1_w8(kWeights + 1, 5);
  ps1_w8(kWeights + 2, 5);
  struct Case {
    StgRoutine* mode;
    u8 before;
    u16 random;
    u8 after;
    i32 turn_bit;  // -1: not looked at
  } cases[] = {
      {&st04::St04_step_actor_action_dispatch, 2, 0, 2, -1},
      {&st04::St04_step_actor_action_dispatch, 4, 0, 2, -1},
      {&st04::St04_step_actor_action_dispatch, 1, 0, 4, -1},
      {&st04::St04_step_actor_action_dispatch, 3, 0, 3, -1},
      {&st04::St04_step_sentinel_gate_dispatch, 1, 0, 4, -1},
      {&st04::St04_step_sentinel_gate_dispatch, 5, 0, 3, -1},
      {&st04::St04_step_sentinel_gate_dispatch, 0, 0, 0, -1},
      {&st04::St04_step_sentinel_gate_dispatch, 3, 0x13, 3, 1},
      {&st04::St04_step_sentinel_gate_dispatch, 4, 0xF4, 5, 1},
      {&st04::St04_step_sentinel_gate_dispatch, 3, 8, 5, 1},
      {&st04::St04_step_sentinel_gate_dispatch, 4, 9, 5, 0},
      {&st04::St04_step_sentinel_gate_dispatch, 3, 13, 5, 0},
      {&st04::St04_step_sentinel_gate_dispatch, 4, 14, 4, 1},  // r reaches the sum: unchanged
      {&st04::St04_step_sentinel_gate_dispatch, 3, 15, 3, 1},
      {&st04::St04_step_actor_action_dispatch_reset, 5, 0, 0, -1},
  };
  for (const Case& c : cases) {
    ps1_w8(r_ + 9, c.before);
    ps1_w8(r_ + 0x0A, 7);
    ps1_w8(r_ + 0x0B, 7);
    ps1_w16(r_ + kRandom, c.random);
    ps1_w16(r_ + kFlags, 0x40);  // bit 6 set before the pick
    ps1_w16(r_ + 0x352, 2);
    c.mode(r_);
    const std::string row = std::to_string(c.before) + " r" + std::to_string(c.random);
    EXPECT_EQ(state(), c.after) << row;
    EXPECT_EQ(ps1_r8(r_ + 0x0A), 0) << row;
    EXPECT_EQ(ps1_r8(r_ + 0x0B), 0) << row;
    EXPECT_EQ(flags() & 1, 0) << row;
    EXPECT_EQ(ps1_r16(r_ + 0x352), 1) << "the timer counts down";
    if (c.turn_bit >= 0) EXPECT_EQ((flags() >> 6) & 1, c.turn_bit) << row;
  }
}

// The player's selection of a selectable person starts its talk state.
TEST_F(Kind13, ASelectionStartsTheTalkOnlyWhenSelectable) {
  KitRows rows;
  rows.add(kFinishRow, +[](Ps1Address) {}, "idle");
  rows.install();
  for (u32 s = 0; s < 6; ++s) ps1_w32(kStates + 4 * s, kFinishRow);
  for (const bool selectable : {true, false}) {
    ps1_w8(r_ + 9, 2);
    ps1_w8(r_ + 0x0A, 1);
    ps1_w16(r_ + kFlags, selectable ? 0x10 : 0);
    player().control_flags = 0;
    ps1_w32(kPlayerRecordAddr + 0x184, r_);
    st04::St04_step_actor_action_dispatch(r_);
    EXPECT_EQ(state(), selectable ? 1 : 2) << selectable;
    EXPECT_EQ(ps1_r8(r_ + 0x0A), selectable ? 0 : 1);
    EXPECT_EQ(player().control_flags & 0x80, selectable ? 0x80 : 0);
    EXPECT_EQ(flags() & 0x10, 0);
  }
}

// The tour walks to box [index]'s centre; it arrives when x - x0 and z - z0
// lie below the width and depth, so the far edges are outside; after box 3
// comes box 0.
TEST_F(Kind13, TourBoxFarEdgesLieOutsideAndTheIndexWraps) {
  const i16 boxes[4][4] = {{400, 400, 100, 200}, {0, 0, 64, 64}, {0, 0, 64, 64}, {900, 100, 50, 50}};
  for (u32 b = 0; b < 4; ++b)
    for (u32 k = 0; k < 4; ++k) ps1_w16(kBoxes + 8 * b + 2 * k, c_u16(boxes[b][k]));
  kit_words(0x8010CA64, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
  ps1_w32(r_ + 0x78, 0x8010CA64);
  struct Case {
    u16 index;
    i32 x, z;
    bool arrives;
  } cases[] = {{0, 450, 500, true},  {0, 400, 400, true},  {0, 499, 599, true}, {0, 500, 500, false},
               {0, 450, 600, false}, {0, 399, 500, false}, {3, 949, 149, true}, {3, 950, 120, false}};
  for (const Case& c : cases) {
    ps1_w16(r_ + kBoxIndex, c.index);
    ps1_w8(r_ + 0x0A, 0);
    ps1_w16(r_ + kFlags, 0);
    st04::Stg_step_waypoint_box_tour(r_);
    EXPECT_EQ(h(r_ + 0x37C), boxes[c.index][0] + boxes[c.index][2] / 2);
    EXPECT_EQ(h(r_ + 0x380), boxes[c.index][1] + boxes[c.index][3] / 2);
    EXPECT_EQ(ps1_r16(r_ + 0x44), 49);
    ps1_w16(r_ + 0x44, 0);  // stand where placed
    const i32 at[3] = {c.x, -1, c.z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r_ + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r_ + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
      ps1_w16(r_ + 0x2C + 2 * i, c_u16(at[i]));
    }
    st04::Stg_step_waypoint_box_tour(r_);
    const std::string row = std::to_string(c.x) + "," + std::to_string(c.z);
    EXPECT_EQ(flags() & 1, c.arrives ? 1 : 0) << row;
    EXPECT_EQ(ps1_r16(r_ + kBoxIndex), c.arrives ? (c.index + 1) % 4 : c.index) << row;
  }
}

// The idle chain: clip 16 for 20 frames, clip 17 for (random AND 3) x 23
// frames, clip 23 for 20 frames; with (random AND 3) = 0 clip 17 is skipped.
TEST_F(Kind13, IdleChainSkipsClip17WhenTheRandomPicksNone) {
  for (const u16 random : {0x0004, 0x0002}) {
    ps1_w8(r_ + 0x0A, 0);
    ps1_w16(r_ + kFlags, 0);
    ps1_w16(r_ + kRandom, random);
    std::vector<std::pair<i32, i32>> clips;  // clip, frames
    for (int f = 0; f < 200 && (flags() & 1) == 0; ++f) {
      st04::St04_step_anim_chain_10_11_17(r_);
      if (clips.empty() || clips.back().first != wanted())
        clips.push_back({wanted(), 1});
      else
        ++clips.back().second;
    }
    const std::vector<std::pair<i32, i32>> want =
        random == 4 ? std::vector<std::pair<i32, i32>>{{16, 20}, {23, 21}}
                    : std::vector<std::pair<i32, i32>>{{16, 20}, {17, 46}, {23, 21}};
    EXPECT_EQ(clips, want) << random;
  }
}

TEST_F(Kind13, HitsNeedDamageAndAnAttackerAndDefeatAtZeroLife) {
  struct Case {
    u32 hit;
    i16 life_before, life_after;
    bool defeated, flashed;
  } cases[] = {
      {0x08000005, 20, 15, false, true}, {0x10000014, 20, 0, true, true},  {0x08000030, 20, -28, true, true},
      {0x00000005, 20, 20, false, false}, {0x18000000, 20, 20, false, false}, {0x04000005, 20, 20, false, false},
  };
  for (const Case& c : cases) {
    ps1_w16(r_ + 0x6E, c_u16(c.life_before));
    ps1_w16(r_ + 0xB2, 99);
    ps1_w16(r_ + 0x15E, 0x4210);
    ps1_w16(r_ + kFlags, 0x1E);
    ps1_w32(r_ + 0x35C, c.hit);
    EXPECT_EQ(st04::St04_apply_hit_damage(r_), 1);
    EXPECT_EQ(h(r_ + 0x6E), c.life_after) << std::hex << c.hit;
    EXPECT_EQ(h(r_ + 0xB2), c.flashed ? c.life_before : 99) << std::hex << c.hit;
    EXPECT_EQ(flags(), c.defeated ? 0x1C : 0x1E) << std::hex << c.hit;
    EXPECT_EQ(ps1_r16(r_ + 0x15E), c.flashed ? 0x7FFF : 0x4210) << std::hex << c.hit;
  }
}

// Played through the stage's frame routine: a touring person the player
// selects turns to him under the close camera, says its spawn message in
// window 0 and, once the window closes and the camera is back, is selectable
// again and goes on to the tour point. A talk held open past 120 frames
// starts its clip again.
TEST_F(Kind13, TheSelectedPersonTalksUnderTheCloseCameraAndGoesOn) {
  constexpr Ps1Address kList = 0x801C2000, kSubtypes = 0x8010CAA8, kModes = 0x8010CA34;
  ps1_w32(kKitKindTables + 4 * 13, kList);
  for (u32 s = 0; s < 8; ++s) ps1_w32(kList + 4 * s, game_fn_addr(st04::Stg_kind_dispatch_frame_update_d));
  kit_words(kSubtypes, {game_fn_addr(st04::St04_step_kind_13)});
  kit_words(kModes, {game_fn_addr(st04::St04_init_kind_13), game_fn_addr(st04::St04_step_actor_action_dispatch),
                     game_fn_addr(st04::St04_defer_record_3C0_free_6BCC), 0,
                     game_fn_addr(st04::St04_step_sentinel_gate_dispatch),
                     game_fn_addr(st04::St04_step_actor_action_dispatch_reset)});
  kit_words(kStates, {game_fn_addr(st04::St04_step_countdown_flag), game_fn_addr(st04::St04_step_face_player_message),
                      game_fn_addr(st04::Stg_step_waypoint_box_tour), game_fn_addr(st04::St04_step_anim_chain_10_11_17),
                      game_fn_addr(st04::Stg_step_face_tour_waypoint),
                      game_fn_addr(st04::St04_step_quarter_turn_hit_check)});
  for (u32 b = 0; b < 4; ++b) kit_words(kBoxes + 8 * b, {0x03000300u, 0x00400040u});  // (768, 768) 64 x 64
  kit_words(0x8010CA64, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
  // Kind 13's life 12 in its parameter record.
  ps1_w32(kKindParamTable20, 0x801C2100);
  ps1_w32(0x801C2100 + 4 * 13, 0x801C2200);
  ps1_w8(0x801C2200 + 8, 12);
  std::vector<KitClip> clips(24);
  for (KitClip& c : clips) {
    for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
    c.poses.assign(4, kit_pose({{0, 0, 0}}));
  }
  for (u8 f = 0; f < 4; ++f) clips[8].frames[f].hold = 100;  // the talk clip: slow keyframes
  kit_model_table(kStageModelEntryTableAddr, {{0x20, 13, 0, kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}})}});
  ps1_w8(r_ + 0x0D, 41);  // its message
  for (u32 i = 0; i < 3; ++i) {
    const i32 v = i == 1 ? -1 : 300;
    ps1_w16(r_ + 0x14 + 2 * i, c_u16(v));
    ps1_w32(r_ + 0x1C + 4 * i, static_cast<u32>(c_sll(v, 16)));
  }
  auto& p = player();
  p.pos[0] = 300, p.pos[1] = -1, p.pos[2] = 500;
  p.pos_fx[0] = c_sll(300, 16), p.pos_fx[1] = c_sll(-1, 16), p.pos_fx[2] = c_sll(500, 16);
  KitScenePlay kit(4, game_fn_addr(st04::Stg_area_handler_run));
  kit.message_frames = 150;
  area_rows(game_fn_addr(st04::Stg_flag_1FF_set), game_fn_addr(st04::Stg_area_step_mark_done));
  const Ps1Address cam = kCameraRecordAddr;
  ps1_w8(cam + 2, 0x44);
  ps1_w8(cam + 3, 0x55);
  kit.play(2);
  EXPECT_EQ(ps1_r8(r_ + 8), 1);
  EXPECT_EQ(state(), 2) << "touring";
  EXPECT_EQ(h(r_ + 0x6E), 12);
  EXPECT_EQ(flags(), 30);
  ps1_w32(kPlayerRecordAddr + 0x184, r_);
  kit.play(1);
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(player().control_flags & 0x80, 0x80);
  EXPECT_EQ(player().flags & 2, 0) << "hidden";
  EXPECT_EQ(ps1_r8(cam + 3), 0xF0);
  ASSERT_LE(kit.play_until([&] { return !kit.messages.empty(); }, 30), 30u);
  EXPECT_EQ(kit.messages, std::vector<i32>{41});
  EXPECT_EQ(wanted(), 8);
  EXPECT_EQ(ps1_r8(r_ + 0xA4), 0);
  std::vector<u8> keys;
  for (u32 f = 0; f < 121; ++f) {
    kit.play(1);
    keys.push_back(ps1_r8(r_ + 0xA4));
  }
  EXPECT_NE(keys[119], 0) << "the clip has run on";
  EXPECT_EQ(keys[120], 0) << "restarted on the 121st frame";
  ASSERT_LE(kit.play_until([&] { return state() != 1; }, 80), 80u);
  EXPECT_EQ(state(), 4) << "on to the tour point";
  EXPECT_EQ(flags() & 0x10, 0x10) << "selectable again";
  EXPECT_EQ(ps1_r8(cam + 2), 0x44);
  EXPECT_EQ(ps1_r8(cam + 3), 0x55);
  EXPECT_EQ(player().control_flags & 0x80, 0);
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
}

}  // namespace
