// The epilogue of stage 0x15: scene 0x4A played from its area handler through
// its cue rows and the close's two pictures (the second with the clear time in
// window 0) to the hand-back to the title task, Start's window on the second
// picture, the scene that has no closing row, and the cue handlers' timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "game/stages/st15/st15.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/kit/text_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kAreaRows = 0x80102778, kAreaList = 0x80106000;
constexpr Ps1Address kCamera = 0x801027B8, kSpawns = 0x80102A00, kCues = 0x80102A78;
constexpr Ps1Address kClearTimeWord = 0x8008CE90;
constexpr u32 kStep = kSceneWorkAddr + 4, kCloseStep = kSceneWorkAddr + 5;

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
Ps1Address slot(u32 n) { return scene().slots[n]; }
u8 layer_bits(u32 n) { return ps1_r8(kBackdropLayersAddr + n * kBackdropLayerSize) & 3; }

class Epilogue : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x15, 0);
    kit_area_map(0);
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    // Stream 0x2001000A: group 2's file 1, entry 10.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234, 0x5678});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200, 0x80090300});
    kit_words(0x80090300 + 8 * 10, {512, 640});
    kit_words(kAreaRows, {kAreaList});
    kit_words(kAreaList, {game_fn_addr(st15::St15_start_scene_4A)});
    // Six spawns into slots 0-5; the seventh is the first cue row's bytes,
    // whose class byte (the row's duration's high byte) names no pool.
    for (u32 i = 0; i < 6; ++i) {
      auto& s = ps1_rec<SceneSpawnRecord>(kSpawns + 20 * i);
      s = {};
      s.slot = c_u8(i);
      s.kind = 3;
      s.pool_class = 0x20;
    }
    KitScenePlay::scene(0x4A, game_fn_addr(st15::St15_step_epilogue_exit));
    KitScenePlay::camera_script(kCamera);
    ps1_w32(kClearTimeWord, kClearTimeText);
    game_block().start_flags = 0x81;
    title_work().state = 9;
    title_work().sub_state = 2;
    title_work().countdown = 77;  // past the word the hand-back clears
  }
  std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0x15, game_fn_addr(st15::Stg_area_row_handler_run));
    kit->fade_frames = 4;
    kit->message_frames = 0;
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    kit->byte_field("step", kStep);
    kit->byte_field("close", kCloseStep);
    kit->byte_field("layers", kBackdropLayersAddr);  // first layer's flags
    kit->field("pictures", [] { return layer_bits(1) | layer_bits(2) << 2; });
    return kit;
  }
  // Cue rows: a cast row of `cast` frames, then the close (or the end byte).
  static void rows(i16 cast, bool close) {
    KitScenePlay::cues(
        kCues, {{0x02, 0, cast, game_fn_addr(st15::St15_cue_switch_actors_and_transition)},
                {c_u8(close ? 0x03 : 0xFF), 0, -1, game_fn_addr(st15::St15_step_timed_epilogue_transitions)}});
  }
  std::unique_ptr<KitRows> rows_;
};

// From the area handler to the title task: the scene's stream and fade in, the
// cast row's fade at its frame 850, then the first picture for 300 frames,
// the second with the clear time in window 0 until counter 1,500, and the
// hand-back with the stream stopped.
TEST_F(Epilogue, SceneRunsThroughBothPicturesToTheTitleTask) {
  kit_text_tables();
  rows(860, true);
  game_block().unk_14 = 30 * (3600 * 2 + 60 * 5 + 9);  // the clear time
  game_block().play_time = 30 * (3600 * 4 + 60 * 7 + 8);
  auto kit = play();
  ps1_w32(kReopenFlag, 0);
  u32 first_picture = 0, second_picture = 0, closing_fade = 0;
  kit->field("marks", [&] {
    const u32 f = kit->frame_number();
    if (layer_bits(1) == 3 && !first_picture) first_picture = f;
    if (layer_bits(2) == 3 && !second_picture) second_picture = f;
    if (ps1_r8(kCloseStep) == 5 && !closing_fade) closing_fade = f;
    return 0;
  });
  const u32 played = kit->play_until([] { return ps1_r32(kReopenFlag) != 0; }, 4000);
  ASSERT_LT(played, 4000u);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
  EXPECT_EQ(kit->history("close"), (std::vector<i64>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(kit->history("pictures"), (std::vector<i64>{0, 3, 12}));
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 11", "fade 2", "fade 10", "fade 2", "fade 11"}));
  EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 4.22136.512", "disc 2.0.1"}));
  // The first picture from the close's first frame after the cast row's fade
  // (4 frames), 300 frames to its fade out (4 frames), then the second: 1,500
  // frames from its first to its fade.
  EXPECT_EQ(second_picture - first_picture, 300u + 4 + 1);
  EXPECT_EQ(closing_fade - second_picture, 1500u);
  EXPECT_EQ(played - closing_fade, 5u);
  // Window 0 opened the clear-time text, its digits written: 02:05:09.
  EXPECT_EQ(message_window(0).read_pos, kClearTimeText);
  const u8 want[] = {0, 2, 0, 5, 0, 9};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(ps1_r8(kClearTimeText + 8 + i + i / 2), kKitDigit0 + want[i]) << i;
  // The hand-back: scene over, title state 0, the title task next, the
  // title-run bit cleared, the camera behind the player, all windows closed.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0u);
  EXPECT_EQ(ps1_r32(kTitleWorkAddr), 0u);
  EXPECT_EQ(title_work().countdown, 77);
  EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
  EXPECT_EQ(game_block().start_flags, 0x01u);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1u);
  EXPECT_EQ(ps1_r32(kTextStatusWord), 0u);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3u);
  // The close freed the cast.
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
}

// Start on the second picture: nothing before the counter reaches 301 (300
// frames after the picture's first), the fade at once from then on; without
// it the fade comes at counter 1,500.
TEST_F(Epilogue, StartEndsTheSecondPictureOnlyAfterItsFirst300Frames) {
  struct Case {
    u32 press_at;  // frames after the second picture's first
    u32 want;      // its closing fade's frame
  } const cases[] = {{100, 1500}, {299, 1500}, {300, 1500}, {301, 301}, {640, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press_at);
    TearDown();
    SetUp();
    rows(1, true);
    auto kit = play();
    ASSERT_LT(kit->play_until([] { return layer_bits(2) == 3; }, 1000), 1000u);
    const u32 start = kit->frame_number();
    kit->press_start(start + c.press_at);
    ASSERT_LT(kit->play_until([] { return ps1_r8(kCloseStep) == 5; }, 2000), 2000u);
    EXPECT_EQ(kit->frame_number() - start, c.want);
  }
}

// Without a closing row the scene runs out of rows and stays at step 4: the
// handler never ends it by itself.
TEST_F(Epilogue, WithoutAClosingRowTheSceneStaysAtStep4) {
  rows(20, false);
  auto kit = play();
  kit->play(600);
  EXPECT_EQ(ps1_r8(kStep), 4u);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 1u);
  EXPECT_EQ(ps1_r8(kCloseStep), 0u);
}

// The cue handlers on their rows' frames over seven slot records: state
// halfword (state, step), drawn bit, hold byte, yaw, whole-unit x and z,
// byte +0x110 after the frames named; the move within the stage they ask for.
TEST_F(Epilogue, CueHandlersActOnTheirFramesOnly) {
  struct Want {
    u32 frame, slot;
    const char* field;
    i64 value;
  };
  struct Case {
    const char* name;
    StgRoutine* handler;
    std::vector<Want> want;
    i32 area = -1;
  };
  const std::vector<Case> cases = {
      {"trio", st15::St15_cue_request_1_and_enable_actor_trio,
       {{0, 4, "drawn", 2}, {0, 2, "drawn", 2}, {0, 5, "drawn", 2}, {0, 0, "drawn", 0}}, 1},
      {"place", st15::St15_cue_place_and_enable_actors,
       {{0, 4, "drawn", 0}, {0, 5, "drawn", 0}, {0, 5, "state", 0x0701}, {0, 0, "state", 0}, {0, 0, "x", -200},
        {0, 0, "z", -100}, {0, 1, "drawn", 2}, {149, 0, "state", 0}, {150, 0, "state", 1}},
       0},
      {"reset two", st15::St15_cue_reset_two_actor_phases,
       {{0, 1, "state", 0}, {209, 3, "state", 0x707}, {210, 3, "state", 0}, {210, 3, "b110", 9}}},
      {"2 and 3", st15::St15_cue_step_first_actor_phases_2_and_3, {{0, 0, "state", 2}, {41, 0, "state", 3}}},
      {"5 to 8", st15::St15_cue_actor_phases_5_to_8,
       {{0, 0, "state", 5}, {0, 0, "yaw", 2600}, {0, 2, "drawn", 0}, {0, 3, "drawn", 2}, {70, 0, "state", 6},
        {115, 0, "state", 7}, {170, 0, "state", 8}},
       0},
      {"phase 1", st15::St15_cue_actor_phase_1_and_clear_timer_flag,
       {{0, 1, "state", 1}, {0, 1, "hold", 1}, {0, 3, "drawn", 0}, {9, 1, "hold", 1}, {10, 1, "hold", 0}}},
      {"switch", st15::St15_cue_switch_actors_and_transition,
       {{0, 0, "drawn", 0}, {0, 4, "drawn", 2}, {0, 4, "state", 0x0807}, {0, 2, "state", 0x0807}}, 1},
  };
  auto read = [](Ps1Address r, const std::string& f) -> i64 {
    if (f == "state") return ps1_r16(r + 9);
    if (f == "drawn") return ps1_r8(r) & 2;
    if (f == "hold") return ps1_r8(r + 0x0D);
    if (f == "yaw") return ps1_load<i16>(r + 0x56);
    if (f == "b110") return ps1_r8(r + 0x110);
    const i32 fx = ps1_load<i32>(r + (f == "x" ? 0x1C : 0x24));
    EXPECT_EQ(fx & 0xFFFF, 0) << "whole units";
    return fx >> 16;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 n = 0; n < 7; ++n) {
      const Ps1Address r = kPool20.first + kPool20.size * n;
      std::memset(ps1_ptr<u8>(r), 0, kPool20.size);
      ps1_w8(r, n % 2 ? 3 : 1);
      ps1_w8(r + 0x0D, 1);
      ps1_w16(r + 9, 0x0707);
      scene().slots[n] = r;
    }
    stage_change_request() = {};
    u32 last = 0;
    for (const Want& w : c.want) last = std::max(last, w.frame);
    for (u32 f = 0; f <= last + 1; ++f) {
      std::vector<std::vector<u8>> before;
      for (u32 n = 0; n < 7; ++n) before.emplace_back(ps1_ptr<u8>(slot(n)), ps1_ptr<u8>(slot(n)) + 0x120);
      scene().frames_in_record = f;
      c.handler(kSceneWorkAddr);
      bool named = false;
      for (const Want& w : c.want) {
        if (w.frame != f) continue;
        named = true;
        EXPECT_EQ(read(slot(w.slot), w.field), w.value) << "frame " << f << " slot " << w.slot << " " << w.field;
      }
      if (!named && f != 0)
        for (u32 n = 0; n < 7; ++n)
          EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(slot(n)), ps1_ptr<u8>(slot(n)) + 0x120), before[n])
              << "frame " << f << " slot " << n;
    }
    EXPECT_EQ(stage_change_request().mode, c.area < 0 ? 0u : 0xFFu);
    if (c.area >= 0) {
      EXPECT_EQ(stage_change_request().target_stage, 0x15);
      EXPECT_EQ(stage_change_request().target_area, c.area);
    }
  }
}

}  // namespace
