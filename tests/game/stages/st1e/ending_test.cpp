// The ending of stage 0x1E: scene 0x4C played from its area handler through its
// cue rows and the credits' scroll list to the request for the epilogue, the
// cue handlers' timeline on the scene's slot records, and the close's waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kAreaRows = 0x8010440C, kAreaList = 0x80106000;
constexpr Ps1Address kCamera = 0x8010444C, kSpawns = 0x8010487C, kCues = 0x8010496C;
constexpr Ps1Address kListRows = 0x8010563C, kListModes = 0x801058DC;
constexpr Ps1Address kCdVolume = 0x800AD146;
constexpr Ps1Address kIdleControlRow = 0x80008010;
constexpr u32 kStep = kSceneWorkAddr + 4, kCloseStep = kSceneWorkAddr + 5;

void idle_control(Ps1Address) {}

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
Ps1Address slot(u32 n) { return scene().slots[n]; }

class Ending : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x1E, {{0x22, game_fn_addr(st1e::St1e_dispatch_sprite_scroll)}});
    kit_area_map(0);
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kIdleControlRow, idle_control, "idle_control");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    stage_kind(kScratchKindTableC0, 6, kIdleControlRow);
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    // Streams 0x2000001D and 0x20010000: group 2's files 0 and 1.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234, 0x5678});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200, 0x80090300});
    kit_words(0x80090200 + 8 * 0x1D, {256, 384});
    kit_words(0x80090300, {512, 640});
    // Area 0's handler; the twelve spawns put idle actors into slots 0-11.
    kit_words(kAreaRows, {kAreaList});
    kit_words(kAreaList, {game_fn_addr(st1e::Ending_start_scene)});
    for (u32 i = 0; i < 12; ++i) {
      auto& s = ps1_rec<SceneSpawnRecord>(kSpawns + 20 * i);
      s = {};
      s.slot = c_u8(i);
      s.kind = 3;
      s.pool_class = 0x20;
    }
    KitScenePlay::scene(0x4C, game_fn_addr(st1e::Stg_step_scene_controller));
    KitScenePlay::camera_script(kCamera);
    kit_words(kListModes, {game_fn_addr(st1e::Stg_init_sprite_scroll), game_fn_addr(st1e::Stg_scroll_sprite_list),
                           game_fn_addr(st1e::Stg_finish_sprite_scroll)});
  }

  // The kit over stage 0x1E's area runner: fades of 4 frames, mix fades
  // served, the drive reading, the stage effects stepped each frame.
  std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0x1E, game_fn_addr(st1e::Stg_area_row_handler_run));
    kit->fade_frames = 4;
    kit->serve_mix_fades = true;
    kit->each_frame = [] {
      ClearOTagR(ps1_rec<DisplayBuffer>(kDisplayBuffersAddr).ot, 8);
      ps1_w32(kScratchPrimArea, 0x80180000);
      Effect_step_stage_pool();
    };
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    kit->byte_field("step", kStep);
    kit->byte_field("close", kCloseStep);
    kit->byte_field("active", kSceneWorkAddr);
    kit->byte_field("request", kStageChangeRequestAddr + 0x14);
    return kit;
  }
  // The credits' rows: row i has `empty(i)` empty lines.
  static u32 list_rows(u32 (*empty)(u32)) {
    u32 frames = 0;
    for (u32 i = 0; i < 165; ++i) {
      kit_bytes(kListRows + 4 * i, std::vector<u8>{c_u8(1 + i % 3), 0, 0, c_u8(empty(i))}.data(), 4);
      frames += 18 * (empty(i) + 1);
    }
    return frames;
  }
  std::unique_ptr<KitRows> rows_;
};

// From the area handler to the epilogue's request: the scene's stream and fade
// in, two cue rows, the close with its pack, the credits' stream under the
// scroll list for 18 frames a row and an empty line, the audio faded out and
// the stage change asked for in the frame that the close raises the step.
TEST_F(Ending, SceneRunsThroughTheCreditsToTheEpilogue) {
  const u32 list_frames = list_rows([](u32 i) { return i % 4 == 0 ? 2u : 0u; });
  EXPECT_EQ(list_frames, 18u * 165 + 18 * 2 * 42);
  KitScenePlay::cues(kCues, {{0x07, 0, 20, game_fn_addr(st1e::Ending_cue_07_place_actor)},
                             {0x13, 0, 10, game_fn_addr(st1e::Ending_cue_13_set_actor_flags)},
                             {0x1C, 0, -1, game_fn_addr(st1e::Ending_step_script_close)}});
  auto kit = play();
  u32 list_made = 0, list_gone = 0, step_5 = 0, request = 0;
  kit->field("list", [&] {
    const bool live = (ps1_r32(kEffectBank0.occupancy) | ps1_r32(kEffectBank1.occupancy)) != 0;
    if (live && !list_made) list_made = kit->frame_number();
    if (!live && list_made && !list_gone) list_gone = kit->frame_number();
    if (ps1_r8(kStep) == 5 && !step_5) step_5 = kit->frame_number();
    if (stage_change_request().mode == 2 && !request) request = kit->frame_number();
    return live;
  });
  const u32 played = kit->play_until([] { return ps1_r8(kSceneWorkAddr) == 0 && scene().scene_id == 0x4C; }, 5000);
  ASSERT_LT(played, 5000u);
  kit->play(3);

  // The player is idle at once; step 3 sets up and goes on to 4 in its frame.
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
  // The list's finish raises the close to 5 before the scene's frame runs it.
  EXPECT_EQ(kit->history("close"), (std::vector<i64>{0, 1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 11", "fade 2", "fade 11"}));
  EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 4.4660.256", "disc 6.203.256", "disc 4.22136.512",
                                                  "disc 2.0.1"}));
  EXPECT_EQ(kit->mix_fades, (std::vector<i32>{0x40}));
  // The list made in the close's step 3 lives one frame for its init, then
  // the scroll's frames, and frees itself as it finishes.
  EXPECT_EQ(list_gone - list_made, list_frames + 2);
  EXPECT_EQ(step_5, request);
  EXPECT_EQ(step_5, played);
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.target_stage, 0x15);
  EXPECT_EQ(r.target_area, 0);
  EXPECT_EQ(r.fade_in, 0xFF);
  EXPECT_EQ(r.fade_out, 0xFF);
  EXPECT_EQ(r.place_flag, 0);
  EXPECT_EQ(Sce_flag_test(896 + 0x4C), 1);
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 1u) << "the area's entry word keeps the scene from starting again";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3u) << "released: live and drawn again";
  EXPECT_EQ(ps1_load<i16>(kCdVolume), 127);
  EXPECT_EQ(ps1_r8(kSoundFadeStep), 4u);
  EXPECT_EQ(ps1_r8(kBackdropLayersAddr) & 3, 0u);
  // The kept control record, and the cue rows' work on the cast.
  EXPECT_EQ(ps1_r32(kPoolC0.occupancy), pool_bit(0));
  EXPECT_EQ(ps1_r8(kPoolC0.first + 2), 6u);
  EXPECT_EQ(ps1_r8(kPoolC0.first + 6) & 0x20, 0x20u);
  EXPECT_EQ(ps1_r8(slot(0)) & 2, 0u) << "hidden by the close";
  EXPECT_EQ(ps1_r16(slot(0) + 9), 4u);
  EXPECT_EQ(ps1_load<i32>(slot(0) + 0x24), 1616 << 16);
  for (const u32 n : {4u, 5u, 6u, 7u, 9u, 10u}) EXPECT_EQ(ps1_r8(slot(n)) & 2, 2u) << n;
  for (const u32 n : {1u, 2u, 8u}) EXPECT_EQ(ps1_r8(slot(n)) & 2, 0u) << n;
}

// Without the close the scene ends as its rows do: the handler's own fade once
// the cursor meets the end row and no fade runs; the same frame it finishes
// when that fade is over.
TEST_F(Ending, RowsThatEndBeforeACloseFadeAndFinish) {
  KitScenePlay::cues(kCues, {{0x07, 0, 12, game_fn_addr(st1e::Ending_cue_07_place_actor)},
                             {0xFF, 0, -1, game_fn_addr(st1e::Ending_step_script_close)}});
  auto kit = play();
  const auto trace = kit->play(80);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
  EXPECT_EQ(kit->history("close"), (std::vector<i64>{0})) << "the end row's handler is not called";
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 11"}));
  EXPECT_EQ(stage_change_request().mode, 2u);
  EXPECT_EQ(stage_change_request().target_stage, 0x15);
}

// The close without a free effect slot waits in step 3, a frame at a time,
// and goes on once a slot is free.
TEST_F(Ending, TheCloseWaitsForAFreeSlotForItsList) {
  list_rows([](u32) { return 0u; });
  KitScenePlay::cues(kCues, {{0x07, 0, 20, game_fn_addr(st1e::Ending_cue_07_place_actor)},
                             {0x1C, 0, -1, game_fn_addr(st1e::Ending_step_script_close)}});
  auto kit = play();
  fill_effect_pool(0);
  for (u32 i = 0; i < 32; ++i)  // main kinds, which the stage effect step leaves alone
    for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1}) ps1_w8(b->first + b->size * i + 2, 0x80);
  ASSERT_LT(kit->play_until([] { return ps1_r8(kCloseStep) == 3; }, 200), 200u);
  kit->play(40);
  EXPECT_EQ(ps1_r8(kCloseStep), 3u);
  EXPECT_EQ(kit->fades.back(), "fade 11") << "no fade in before the list";
  func_80031988(kEffectBank1.first);
  Pool_flush_pending_frees();
  kit->play(1);
  EXPECT_EQ(ps1_r8(kCloseStep), 4u);
  EXPECT_EQ(ps1_r8(kEffectBank1.first + 2), 0x22u);
  EXPECT_EQ(kit->fades.back(), "fade 2");
}

// The cue handlers on their rows' frames: each row is played alone from frame
// 0 to one past its last timed frame over twelve slot records, and the
// records' state halfword (state, step), drawn bit, hold byte and position
// are read after the frames the table names; the frames between change
// nothing.
TEST_F(Ending, CueHandlersActOnTheirFramesOnly) {
  struct Want {
    u32 frame, slot;
    const char* field;
    i64 value;
  };
  struct Case {
    const char* name;
    StgRoutine* handler;
    std::vector<Want> want;
    i32 area = -1;  // the move within the stage asked for
    bool hidden = false;  // the records start hidden, so a row's "shown" is seen
  };
  const std::vector<Case> cases = {
      {"07", st1e::Ending_cue_07_place_actor,
       {{0, 0, "state", 4}, {0, 0, "drawn", 2}, {0, 0, "z", 1616}, {0, 1, "drawn", 0}, {0, 2, "drawn", 0}}, 3},
      {"08", st1e::Ending_cue_08_set_actor_modes,
       {{0, 1, "drawn", 2}, {0, 3, "state", 2}, {185, 2, "state", 0}, {186, 2, "state", 0x100}}, 1},
      {"09", st1e::Ending_cue_09_set_actor_modes, {{0, 2, "state", 1}, {0, 3, "state", 2}}},
      {"0A", st1e::Ending_cue_0A_set_actor_modes, {{0, 2, "state", 2}, {0, 3, "state", 0}}},
      {"0B", st1e::Ending_cue_0B_advance_actor, {{0, 2, "drawn", 0}, {0, 1, "state", 0x0807}}},
      {"0C", st1e::Ending_cue_0C_set_modes_and_advance_actor,
       {{0, 2, "state", 0}, {0, 3, "state", 2}, {139, 2, "state", 0}, {140, 2, "state", 0x100}}},
      {"0D", st1e::Ending_cue_0D_advance_actor, {{0, 1, "state", 0x0807}, {0, 2, "drawn", 0}}},
      {"0E", st1e::Ending_cue_0E_set_modes_and_advance_actor,
       {{0, 2, "state", 1}, {0, 1, "state", 1}, {189, 1, "state", 1}, {190, 1, "state", 0x101}}},
      {"0F", st1e::Ending_cue_0F_place_actor,
       {{0, 1, "x", -115}, {0, 1, "z", -283}, {0, 1, "state", 2}, {0, 1, "yaw", 3300}}},
      {"10", st1e::Ending_cue_10_set_actor_modes,
       {{0, 2, "state", 1}, {0, 3, "state", 2}, {34, 1, "state", 0x0707}, {35, 1, "state", 0x0807}}},
      {"11", st1e::Ending_cue_11_set_actor_modes, {{0, 2, "state", 3}, {0, 3, "state", 1}}},
      {"13", st1e::Ending_cue_13_set_actor_flags,
       {{0, 4, "drawn", 2}, {0, 7, "drawn", 2}, {0, 8, "drawn", 0}, {0, 9, "drawn", 2}, {0, 10, "drawn", 2}},
       -1, true},
      {"14", st1e::Ending_cue_14_start_actor_pair,
       {{0, 8, "x", -3000}, {0, 8, "yaw", 2048}, {0, 11, "drawn", 2}, {209, 8, "state", 0x707}, {210, 8, "state", 1},
        {210, 11, "state", 1}}},
      {"16", st1e::Ending_cue_16_set_actor_modes,
       {{0, 1, "state", 3}, {0, 1, "y", -92}, {0, 0, "drawn", 0}, {0, 11, "drawn", 0}, {0, 3, "drawn", 2},
        {120, 1, "state", 0x303}},
       1},
      {"15", st1e::Ending_cue_15_reposition_actors,
       {{0, 8, "yaw", 1200}, {0, 8, "x", -3620}, {0, 0, "x", -1000}, {0, 0, "y", -6000}, {0, 0, "z", -11000},
        {0, 0, "state", 2}, {0, 0, "yaw", 3850}, {88, 0, "state", 2}, {89, 0, "state", 0}}},
      {"17", st1e::Ending_cue_17_set_actor_modes, {{0, 2, "state", 4}, {0, 3, "state", 2}}},
      {"18", st1e::Ending_cue_18_place_actor, {{0, 1, "state", 4}, {0, 1, "x", -71}, {0, 1, "y", -97}}},
      {"19", st1e::Ending_cue_19_toggle_actor_motion,
       {{0, 2, "state", 5}, {0, 2, "hold", 1}, {59, 3, "hold", 1}, {60, 2, "hold", 0}, {60, 3, "hold", 0},
        {84, 3, "hold", 0}, {85, 3, "hold", 1}, {103, 3, "hold", 0}, {103, 2, "hold", 1}, {105, 2, "hold", 0},
        {113, 3, "state", 0x04}, {113, 3, "selector", 0}}},
      {"reset", st1e::Stg_reset_linked_records,
       {{0, 0, "scale", 32}, {0, 0, "x", -300}, {0, 0, "y", -400}, {0, 0, "state", 3}, {0, 0, "yaw", 3500},
        {0, 2, "drawn", 0}},
       5},
      {"1B", st1e::Ending_cue_1B_set_actor_pose,
       {{0, 0, "scale", 512}, {0, 0, "y", -350}, {0, 0, "z", 4000}, {0, 0, "state", 2}, {0, 0, "yaw", 0}}, 3},
  };
  auto read = [](Ps1Address r, const std::string& f) -> i64 {
    if (f == "state") return ps1_r16(r + 9);
    if (f == "drawn") return ps1_r8(r) & 2;
    if (f == "hold") return ps1_r8(r + 0x0D);
    if (f == "selector") return ps1_r8(r + 0x0E);
    if (f == "yaw") return ps1_load<i16>(r + 0x56);
    if (f == "scale") return ps1_load<i16>(r + 0x158) + ps1_load<i16>(r + 0x15C) - ps1_load<i16>(r + 0x15A);
    const u32 axis = f == "x" ? 0 : f == "y" ? 1 : 2;
    const i32 fx = ps1_load<i32>(r + 0x1C + 4 * axis);
    EXPECT_EQ(fx & 0xFFFF, 0) << "whole units";
    return fx >> 16;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 n = 0; n < 12; ++n) {
      const Ps1Address r = kPool20.first + kPool20.size * n;
      std::memset(ps1_ptr<u8>(r), 0, kPool20.size);
      ps1_w8(r, c.hidden ? 1 : 3);
      ps1_w8(r + 0x0D, 1);
      ps1_w8(r + 0x0E, 9);
      ps1_w16(r + 9, 0x0707);
      scene().slots[n] = r;
    }
    stage_change_request() = {};
    u32 last = 0;
    for (const Want& w : c.want) last = std::max(last, w.frame);
    std::vector<std::vector<u8>> before;
    for (u32 f = 0; f <= last + 1; ++f) {
      for (u32 n = 0; n < 12; ++n) before.emplace_back(ps1_ptr<u8>(slot(n)), ps1_ptr<u8>(slot(n)) + 0x160);
      scene().frames_in_record = f;
      c.handler(kSceneWorkAddr);
      bool named = false;
      for (const Want& w : c.want) {
        if (w.frame != f) continue;
        named = true;
        EXPECT_EQ(read(slot(w.slot), w.field), w.value) << "frame " << f << " slot " << w.slot << " " << w.field;
      }
      if (!named && f != 0)
        for (u32 n = 0; n < 12; ++n)
          EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(slot(n)), ps1_ptr<u8>(slot(n)) + 0x160), before[before.size() - 12 + n])
              << "frame " << f << " slot " << n;
    }
    EXPECT_EQ(stage_change_request().mode, c.area < 0 ? 0u : 0xFFu);
    if (c.area >= 0) {
      EXPECT_EQ(stage_change_request().target_stage, 0x1E);
      EXPECT_EQ(stage_change_request().target_area, c.area);
      EXPECT_EQ(stage_change_request().fade_out, 0xFF);
    }
  }
}

// Cue 0x12 takes eleven props, one per subtype, kept across areas (a full
// pool skips what it cannot take); at frame 189 every class-0xE0 record goes,
// the one that was there before too.
TEST_F(Ending, Cue12TakesElevenPropsAndFreesEveryPropAtFrame189) {
  for (u32 n = 0; n < 4; ++n) {
    const Ps1Address r = KitScenePlay::slot_record(n, 3);
    ASSERT_NE(r, 0u);
  }
  scene().slots[3] = 0;  // an empty slot word is skipped
  const Ps1Address earlier = Pool_take_classE0_object();
  ps1_w8(earlier, 1);
  for (u32 i = 0; i < 32 - 1 - 9; ++i) ps1_w8(Pool_take_classE0_object(), 1);
  scene().frames_in_record = 0;
  st1e::Ending_cue_12_spawn_effects(kSceneWorkAddr);
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0xFFFFFFFFu) << "nine taken, two skipped";
  std::vector<u32> subtypes;
  for (u32 i = 22; i < 32; ++i) {
    const Ps1Address p = kPoolE0.first + kPoolE0.size * i;
    if (ps1_r8(p + 2) != 0x2A) continue;
    EXPECT_EQ(ps1_r8(p), 1u);
    EXPECT_EQ(ps1_r8(p + 6), 0x23u);
    subtypes.push_back(ps1_r8(p + 3));
  }
  EXPECT_EQ(subtypes, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ps1_load<i32>(slot(0) + 0x1C), -5000 << 16);
  EXPECT_EQ(ps1_r16(slot(0) + 9), 1u);
  scene().frames_in_record = 188;
  st1e::Ending_cue_12_spawn_effects(kSceneWorkAddr);
  Pool_flush_pending_frees();
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0xFFFFFFFFu);
  scene().frames_in_record = 189;
  st1e::Ending_cue_12_spawn_effects(kSceneWorkAddr);
  Pool_flush_pending_frees();
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0u);
  EXPECT_EQ(ps1_r16(slot(0) + 9), 0u);
}

}  // namespace
