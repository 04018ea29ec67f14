// The airship take-off scene: its cue rows dispatched through the function
// tables on four laid-out actors, the colour ramp, the stage-0x18 spawner
// reached through the overlay's table, and the whole scene on the frame loop
// with an XA stream on a written disc.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st18/st18.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/pack_builder.h"

namespace {

constexpr Ps1Address kRow = 0x80150000;  // the cue row being run
constexpr u32 kJoints[] = {1, 3, 4, 6, 7, 15, 16, 17, 18, 19};
constexpr u32 kBytes[] = {0x0D, 0x0E, 0x10B, 0x117, 0x143, 0x147, 0x14B, 0x14F};

// Every field the rows write, of the four actors, the request and the overlay.
std::vector<std::pair<std::string, i32>> fields() {
  std::vector<std::pair<std::string, i32>> out;
  for (u32 n = 0; n < 4; ++n) {
    const Ps1Address a = kPool20.first + kPool20.size * n;
    const std::string s = "s" + std::to_string(n) + ".";
    out.push_back({s + "flags", ps1_r8(a)});
    out.push_back({s + "state", rec_load<u16>(ps1_to_host(a), 0x09)});
    out.push_back({s + "x", static_cast<i32>(ps1_r32(a + 0x1C)) >> 16});
    out.push_back({s + "y", static_cast<i32>(ps1_r32(a + 0x20)) >> 16});
    out.push_back({s + "z", static_cast<i32>(ps1_r32(a + 0x24)) >> 16});
    out.push_back({s + "yaw", ps1_r16(a + 0x56)});
    for (u32 off : kBytes) {
      char k[16];
      std::snprintf(k, sizeof k, "b%X", off);
      out.push_back({s + k, ps1_r8(a + off)});
    }
    for (u32 j : kJoints) out.push_back({s + "j" + std::to_string(j), ps1_r16(a + 0x186 + 8 * j)});
  }
  const StageChangeRequest& r = stage_change_request();
  out.push_back({"cut", r.mode == kRequestMove ? r.target_area : -1});
  for (u32 off : {kTakeoffOverlayOn, kTakeoffRed, kTakeoffGreen, kTakeoffBlue, kTakeoffRate}) {
    char k[16];
    std::snprintf(k, sizeof k, "ov%X", off);
    out.push_back({k, static_cast<i32>(ps1_r32(kSceneWorkAddr + off))});
  }
  return out;
}

class TakeoffRows : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
  }
  // The four actors with every field the rows write at a value no row writes.
  static void baseline(u8 flags) {
    std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
    SceneWork& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    for (u32 n = 0; n < 4; ++n) {
      const Ps1Address a = kit_place(kPool20, n, flags);
      w.slots[n] = a;
      rec_store<u16>(ps1_to_host(a), 0x09, 0x7777);
      for (u32 off : {0x1Cu, 0x20u, 0x24u}) ps1_w32(a + off, 0x00070000);
      ps1_w16(a + 0x56, 0x777);
      for (u32 off : kBytes) ps1_w8(a + off, 0x77);
      for (u32 j : kJoints) ps1_w16(a + 0x186 + 8 * j, 0x1084);
    }
    kit_words(kSceneWorkAddr + kTakeoffOverlayOn, {1, 0x77, 0x77, 0x77, 0});
  }
  // Runs the row naming `handler` at `frame` through the cue-row dispatch; the fields it changed.
  static std::string run_row(void (*handler)(Ps1Address), u32 frame, u32 counter = 0) {
    SceneWork& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    kit_words(kRow, {0x01F40001, game_fn_addr(handler)});
    w.cursor = kRow;
    w.cue = 1;
    w.frames_in_record = frame;
    w.unk_0c = counter;
    const auto before = fields();
    Scene_run_takeoff_handler(kSceneWorkAddr);
    const auto after = fields();
    std::string d;
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i].second != before[i].second)
        d += (d.empty() ? "" : " ") + after[i].first + "=" + std::to_string(after[i].second);
    return d;
  }
};

TEST_F(TakeoffRows, EachRowPosesTheActorsOnItsFrames) {
  const std::string j8 = std::to_string(8 | 8 << 5 | 8 << 10), j11 = std::to_string(11 | 11 << 5 | 11 << 10);
  struct Case {
    void (*row)(Ps1Address);
    u32 frame;
    u8 flags;
    std::string changed;
  } cases[] = {
      {Scene_prepare_takeoff_entry_0, 0, 5, "s0.flags=7 s0.state=0 cut=0"},
      {Scene_prepare_takeoff_entry_0, 1, 5, ""},
      {Scene_prepare_takeoff_entry_1, 0, 5, "s1.flags=7 s1.state=11 s1.x=-440 s1.z=-400 s2.flags=7 s2.state=0 s3.flags=7 cut=1"},
      {Scene_prepare_takeoff_entry_1, 0, 7, "s0.flags=5 s1.state=11 s1.x=-440 s1.z=-400 s2.state=0 cut=1"},
      {Scene_step_takeoff_row_02, 0, 5, "s2.flags=7 s2.state=1 s2.x=-350 s2.yaw=2048"},
      {Scene_step_takeoff_row_03, 0, 5, "s1.flags=7 s1.state=1 s1.x=-420 s1.z=-200 s1.yaw=3072"},
      {Scene_step_takeoff_row_03, 62, 5, "s1.state=2"},
      {Scene_step_takeoff_row_03, 82, 5, "s1.z=-190 s1.b14B=255 s1.b14F=255"},
      {Scene_step_takeoff_row_03, 121, 5, "s1.state=3"},
      {Scene_step_takeoff_row_03, 210, 5,
       "s1.state=4 s1.b10B=255 s1.b117=255 s1.b143=0 s1.b147=0 s1.j1=" + j8 + " s1.j3=" + j11 + " s1.j4=" + j8 +
           " s1.j6=" + j11 + " s1.j7=" + j8 + " s1.j15=" + j8 + " s1.j16=" + j8 + " s1.j17=" + j8 + " s1.j18=" + j8 +
           " s1.j19=" + j8},
      {Scene_step_takeoff_row_03, 100, 5, ""},
      {Scene_step_takeoff_row_06, 0, 5, "s2.state=1 s3.bE=128 ov64=0"},
      {Scene_step_takeoff_row_07, 0, 5, "s1.state=12 s1.x=-420 s1.yaw=0 s2.state=2 s2.x=-308 s2.z=-380"},
      {Scene_step_takeoff_row_07, 17, 5, "s2.state=0 s2.yaw=0"},
      {Scene_step_takeoff_row_08, 0, 5, "s1.state=6 s1.x=-200 s1.z=-200 s1.yaw=0 s1.bD=1"},
      {Scene_step_takeoff_row_08, 60, 5, "s1.bD=0"},
      {Scene_step_takeoff_row_08, 102, 5, "s2.state=3 s2.yaw=2048"},
      {Scene_step_takeoff_row_09, 0, 5, "s2.state=4 s2.yaw=2048"},
      {Scene_step_takeoff_row_0B, 0, 5, "s2.state=5"},
      {Scene_step_takeoff_row_0C, 0, 5, "s1.state=7"},
      {Scene_step_takeoff_row_0D, 0, 7, "s0.state=1 s1.flags=5 s2.flags=5 cut=0"},
      {Scene_step_takeoff_row_0F, 0, 7, "s0.state=1 s1.flags=5 s2.flags=5 cut=0"},
      {Scene_step_takeoff_row_0E, 0, 5, "s1.flags=7 s2.flags=7 s2.state=6 cut=1"},
      {Scene_step_takeoff_row_10, 0, 7, "s0.flags=4 s1.state=8 cut=1"},
      {Scene_step_takeoff_row_11, 0, 4, "s0.flags=7 cut=0"},
      {Scene_step_takeoff_row_12, 0, 5, "s0.state=" + std::to_string(0x0277)},  // the step byte +0x0A
      {Scene_step_takeoff_row_13, 0, 5, "s1.flags=7 s1.state=9 s1.x=-225 s1.y=-5 s1.z=-400 s1.yaw=1024 s2.flags=7 cut=1"},
      {Scene_step_takeoff_row_13, 50, 5, "s1.flags=7 s1.state=10"},
      {Scene_step_takeoff_row_14, 0, 5, "s2.state=7"},
      {Scene_step_color_ramp, 0, 5,
       "s1.flags=7 s1.state=5 s1.x=-423 s1.z=-195 s1.b10B=0 s1.b117=0 s1.b143=255 s1.b147=255 s2.flags=7 cut=1 "
       "ov68=0 ov6C=0 ov70=0 ov74=2"},
      {Scene_step_color_ramp, 57, 5, "s1.bD=1"},
      {Scene_step_color_ramp, 87, 5, "s1.bD=0"},
      {Scene_step_color_ramp, 56, 5, ""},
      {Scene_idle_takeoff_hook, 0, 5, ""},
  };
  for (const Case& c : cases) {
    baseline(c.flags);
    EXPECT_EQ(run_row(c.row, c.frame), c.changed) << pc_r4_name(game_fn_addr(c.row)) << " @" << c.frame;
  }
  // The third entry tests the start-delay counter, not its frame: it cuts on every frame of its row.
  baseline(7);
  EXPECT_EQ(run_row(Scene_prepare_takeoff_entry_2, 33), "s1.flags=5 s2.flags=5 cut=2");
  baseline(7);
  EXPECT_EQ(run_row(Scene_prepare_takeoff_entry_2, 0, 1), "");
  // A spawn that found its pool full leaves its slot word 0: the rows pass over it.
  baseline(5);
  ps1_rec<SceneWork>(kSceneWorkAddr).slots[2] = 0;
  EXPECT_EQ(run_row(Scene_step_takeoff_row_02, 0), "");
  EXPECT_EQ(run_row(Scene_step_takeoff_row_0E, 0), "s1.flags=7 cut=1");
  // The cut is a move within stage 0x18 without fades or placing.
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.target_stage, 0x18);
  EXPECT_EQ(r.x + r.y + r.z + r.heading + r.place_flag, 0);
  EXPECT_EQ(r.fade_in, 0xFF);
  EXPECT_EQ(r.fade_out, 0xFF);
  EXPECT_EQ(Scene_set_takeoff_request(2), 0);
}

TEST_F(TakeoffRows, TheRampBrightensTheJointsAndTheOverlayReachesFullOnItsTwentyNinthFrame) {
  baseline(5);
  const Ps1Address s1 = kPool20.first + kPool20.size;
  ps1_w16(s1 + 0x186 + 8 * 3, 0x4210);  // already (16, 16, 16): it stays
  std::vector<u32> red(131);
  for (u32 f = 0; f <= 130; ++f) {
    run_row(Scene_step_color_ramp, f);
    red[f] = ps1_r32(kSceneWorkAddr + kTakeoffRed);
  }
  EXPECT_EQ(ps1_r16(s1 + 0x186 + 8 * 1), 0x1084 + 7 * 0x421) << "frames 14 to 20";
  EXPECT_EQ(ps1_r16(s1 + 0x186 + 8 * 3), 0x4210);
  EXPECT_EQ(ps1_r16(s1 + 0x186 + 8 * 19), 0x1084 + 7 * 0x421);
  EXPECT_EQ(ps1_r16(s1 + 0x186 + 8 * 2), 0) << "joint 2 is not one of the ramp's";
  EXPECT_EQ(red[89], 0u);
  EXPECT_EQ(red[90], 9u);
  EXPECT_EQ(red[117], 9u * 28);
  EXPECT_EQ(red[118], 255u);
  EXPECT_EQ(red[130], 255u);
  EXPECT_EQ(ps1_r32(kSceneWorkAddr + kTakeoffBlue), 255u);
  EXPECT_EQ(Scene_step_joint_color(s1, 3), 0x4210);
  EXPECT_EQ(Scene_step_joint_color(s1, 1), 0x1084 + 8 * 0x421);
}

TEST_F(TakeoffRows, TheColourOverlayIsARectangleAndItsDrawModeInFrontOfEntryOne) {
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr + 144);
  ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 144 + 0x70)), 8);
  ps1_w32(kScratchPrimArea, 0x80120000);
  Scene_draw_color_overlay(10, 20, 30, 2);
  EXPECT_EQ(ps1_r32(kScratchPrimArea), 0x80120050u);
  EXPECT_EQ(ps1_r32(0x80120004), 0x621E140Au);
  EXPECT_EQ(ps1_r32(0x8012000C), 240u << 16 | 320u);
  EXPECT_EQ(ps1_r32(0x8012002C), 0xE1000000u | 0x4F) << "rate 2 and page 15, dither and display drawing off";
  // Drawn first: the draw mode, then the rectangle.
  EXPECT_EQ(ps1_r32(kDisplayBuffersAddr + 144 + kDisplayBufferOtEntry1) & 0xFFFFFF, 0x120028u);
  EXPECT_EQ(ps1_r32(0x80120028) & 0xFFFFFF, 0x120000u);
}

TEST_F(TakeoffRows, TheTenthFrameOfItsRowSpawnsStage18sTextureAnimationThroughTheOverlaysTable) {
  kit_words(PC_R4_STAGE_WINDOW, {0x13 + 0x18});  // stage 0x18's overlay is loaded
  kit_words(kStageIdTableAddr, {0xC0000, 0x80160000});
  kit_place(kPoolC0, 0, 1);
  run_row(Scene_make_takeoff_pool_slot, 9);
  EXPECT_EQ(ps1_r32(kPoolC0.occupancy), pool_bit(0));
  run_row(Scene_make_takeoff_pool_slot, 10);
  const Ps1Address rec = kPoolC0.first + kPoolC0.size;
  EXPECT_EQ(ps1_r32(kPoolC0.occupancy), pool_bit(0) | pool_bit(1));
  EXPECT_EQ(ps1_r8(rec), 1);
  EXPECT_EQ(ps1_r8(rec + 2), st18::kKindTextureAnim);
  EXPECT_EQ(ps1_r32(rec + 0x0C), 0u);
  EXPECT_EQ(ps1_r32(rec + 0x1C), 0x80160000u);
  // With every control record taken it makes none and answers 0.
  for (u32 i = 2; i < 16; ++i) kit_place(kPoolC0, i, 1);
  EXPECT_EQ(pc_hook_st18_pool_slot_make(kSceneWorkAddr), 0u);
  // Another stage's overlay has no routine there.
  kit_words(PC_R4_STAGE_WINDOW, {0x13 + 0x17});
  EXPECT_DEATH(pc_hook_st18_pool_slot_make(kSceneWorkAddr), "0x80101D94 is not a function entry of overlay st17");
}

// The whole scene as scene 48 on the frame loop, with its XA stream on the disc.
struct Seen {
  u8 step, active;
  i16 fade_level;
  u8 fade_mode;
};
std::vector<Seen> g_seen;  // after pass n, at index n - 1
void note_scene(PcPassInfo info) {
  if (info.pass < 2) return;
  g_seen.push_back({ps1_r8(kSceneWorkAddr + kSceneStep), ps1_r8(kSceneWorkAddr), fade_work().level, fade_work().mode});
}

class TakeoffScene : public fade_kit::FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    stand_ins_reset();
    g_seen.clear();
    make_disc({"--xa", file_arg("SHIP", disc_game::pattern(80 * 2304, 3), ",channel=1"), "--sectors", "400"});
    kit_words(DiscFileTable::kAddr + 12 * 31, {static_cast<u32>(files.at("SHIP").lba), files.at("SHIP").size, 0});
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {0, 31});
    kit_words(0x80090100, {0, 0x80090200});
    kit_words(0x80090200 + 8 * 11, {0x01000002, 60});
    kit_words(kSceneRoutineTable + 4 * 48, {game_fn_addr(Scene_step_skeldane_takeoff)});
    kit_words(kTakeoffCameraScript, {0xFFFFFFFF});  // the camera script only ends its frame
    // Four actors, the first row poses one, the second spawns the texture animation, then the end.
    for (u32 n = 0; n < 4; ++n)
      kit_words(kTakeoffSpawns + 20 * n, {n | (n + 1) << 8 | 0x20u << 24, 0, 0, static_cast<u32>(-100 * n) & 0xFFFF, 0});
    kit_words(kTakeoffCueScript, {0x00030001, game_fn_addr(Scene_prepare_takeoff_entry_0), 0x000C0002,
                                  game_fn_addr(Scene_make_takeoff_pool_slot), 0xFFFF00FF,
                                  game_fn_addr(Scene_idle_takeoff_hook)});
    kit_words(PC_R4_STAGE_WINDOW, {0x13 + 0x18});
    kit_words(kStageIdTableAddr, {0xC0000, 0x80160000});
    game_block().stage = 0x18;
    ps1_w8(kPlayerRecordAddr, 3);
    ps1_w8(kPlayerRecordAddr + 8, 1);  // in play, standing: the hold is done at once
    func_8001DA8C(740);
  }
  void run_scene(u32 passes, std::function<void(u32)> also = nullptr) {
    run(
        passes,
        [also](u32 pass) {
          if (pass == 1) Scene_start_transition(48);
          if (also) also(pass);
          Scene_step_transition();
        },
        note_scene);
  }
  // The first pass after which the scene's step is s.
  static u32 first(u8 s) {
    for (u32 n = 1; n <= g_seen.size(); ++n)
      if (g_seen[n - 1].step == s) return n;
    return 0;
  }
};

TEST_F(TakeoffScene, ItPlaysItsStreamFadesInRunsItsRowsThenFadesOutAndMovesThePlayerToTheAirship) {
  run_scene(150);
  ASSERT_EQ(g_seen.size(), 150u);
  // Held and hidden at once, the stream queued; the delay starts once the drive reads.
  EXPECT_EQ(first(1), 1u);
  EXPECT_EQ(ps1_r32(kCdStreamId), kTakeoffXaStream);
  const u32 reading = first(2);
  ASSERT_GT(reading, 1u);
  ASSERT_LT(reading, 40u);
  // 30 frames later the fade-in starts; the script starts on the next pass.
  EXPECT_EQ(first(3), reading + 30);
  EXPECT_EQ(g_seen[reading + 29].fade_level, 1);
  EXPECT_EQ(first(4), reading + 31);
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).mode, 3) << "the scene camera";
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), kTakeoffCameraScript);
  // The four spawned actors fill their scene slots.
  for (u32 n = 0; n < 4; ++n) {
    const Ps1Address a = kPool20.first + kPool20.size * n;
    EXPECT_EQ(ps1_r32(kSceneWorkAddr + 0x24 + 4 * n), a) << n;
    EXPECT_EQ(ps1_r8(a + 2), n + 1) << n;
  }
  EXPECT_EQ(ps1_r8(kPool20.first + 1), 0) << "the first row's pose: state 0";
  // The second row's tenth frame spawned the overlay's record.
  EXPECT_EQ(ps1_r8(kPoolC0.first + 2), st18::kKindTextureAnim);
  // The script ends after 15 rows' frames, the fade-in after 11: the fade-out
  // starts at the end row, and once it is over the scene hands over.
  const u32 out = first(5);
  EXPECT_EQ(out, reading + 31 + 15);
  EXPECT_EQ(g_seen[out - 1].fade_level, -1);
  u32 ended = 0;
  for (u32 n = out; n <= g_seen.size() && !ended; ++n)
    if (!g_seen[n - 1].active) ended = n;
  EXPECT_EQ(ended, out + 11);
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.mode, kRequestChange);
  EXPECT_EQ(r.target_stage, 0x1B);
  EXPECT_EQ(r.target_area, 6);
  EXPECT_EQ(r.x, -64);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.z, 192);
  EXPECT_EQ(r.heading, 2048);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(r.fade_out, 0xFF);
  EXPECT_EQ(r.place_flag, 0);
  // Released: live and drawn again, his control flags only the released bit.
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr), 3);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD), 0x08);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 0);
  EXPECT_EQ(Sce_flag_test(747), 1);
  EXPECT_EQ(Sce_flag_test(740), 0);
  EXPECT_EQ(Sce_flag_test(85), 1);
  EXPECT_EQ(Sce_flag_test(896 + 48), 1);
  EXPECT_EQ(game_block().chapter, 1);
  EXPECT_EQ(ps1_r8(kCdLastOp), 1) << "the stream stopped by the control request";
}

TEST_F(TakeoffScene, ASkipDuringTheFadeInIsNotTakenButOneAfterItFadesOut) {
  // The cue script's second row lasts 200 frames: only the skip can end it early.
  kit_words(kTakeoffCueScript + 8, {0x00C80002});
  game_block().skip_any_scene = 1;
  u32 fade_in_over = 0;
  run_scene(90, [&](u32 pass) {
    const u8 step = ps1_r8(kSceneWorkAddr + kSceneStep);
    if (step == 4 && !fade_in_over && fade_work().level == 1) pc_pad_set_mask(0x0008);  // pressed during the fade
    if (step == 4 && fade_work().level == 0 && !fade_in_over) {
      fade_in_over = pass;
      pc_pad_set_mask(0);
    }
    if (fade_in_over && pass == fade_in_over + 3) pc_pad_set_mask(0x0008);
    if (fade_in_over && pass == fade_in_over + 4) pc_pad_set_mask(0);
  });
  pc_pad_set_mask(0);
  ASSERT_GT(fade_in_over, 0u);
  const u32 out = first(5);
  EXPECT_EQ(out, fade_in_over + 4) << "the press after the fade is taken on the next pass";
}

}  // namespace
