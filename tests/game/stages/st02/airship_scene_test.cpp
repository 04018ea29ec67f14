// The airship's departure on stage 2: the scene picked by story flag 0x600 at
// entry and played on its stream to the request for stage 3 with flags 0x600
// and 0 cleared, played out and skipped; the skip's window; the camera shake
// by mode; sparks on the global frame counter; the stream stop's value when
// the overlay is drawn; and the cue handlers' timelines on the backdrop
// layers, the overlay and the slot records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st02/airship.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kSceneFlagRows = 0x80106C28, kCamera = 0x80106C30, kSpawns = 0x80107328, kCues = 0x8010738C;
constexpr Ps1Address kShakeTable = 0x801074B4, kEyeX = 0x800BC7D0, kEyeY = 0x800BC7D4;
constexpr Ps1Address kIdleControlRow = 0x80008010;
constexpr u32 kScene = 0x2F;
constexpr u32 kStep = kSceneWorkAddr + 4;

void idle_control(Ps1Address) {}

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
Ps1Address slot(u32 n) { return scene().slots[n]; }
Ps1Address layer(u32 k) { return kBackdropLayersAddr + 56 * k; }
i32 fx(Ps1Address a) { return ps1_load<i32>(a); }

// Live effect slots of stage kind 7 and `subtype` (1: sparks, 2: the follower).
u32 kind7(u8 subtype) {
  u32 n = 0;
  for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
    for (u32 i = 0; i < b->slots; ++i) {
      const Ps1Address s = b->first + b->size * i;
      if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == 7 && ps1_r8(s + 3) == subtype) ++n;
    }
  return n;
}

class Airship : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x02, 0);
    kit_area_map(0);
    kit_math_tables();
    game_block().state = kStatePlay;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kIdleControlRow, idle_control, "idle_control");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    stage_kind(kScratchKindTableC0, 6, kIdleControlRow);
    stage_kind(kScratchKindTableC0, 4, kIdleControlRow);
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    // Stream 0x20000004: group 2's file 0, entry 4.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200});
    kit_words(0x80090200 + 8 * 4, {256, 384});
    // Flag 0x601 would pick scene 0x2E; flag 0x600 (set at entry) picks 0x2F.
    kit_bytes(kSceneFlagRows, std::vector<u8>{0x01, 0x06, 0x2E, 0, 0x00, 0x06, kScene, 0, 0xFF, 0xFF, 0, 0}.data(), 12);
    for (u32 i = 0; i < 5; ++i) {
      auto& s = ps1_rec<SceneSpawnRecord>(kSpawns + 20 * i);
      s = {};
      s.slot = c_u8(i);
      s.kind = 3;
      s.pool_class = 0x20;
    }
    kit_words(kShakeTable, {1u | 2u << 16, 3u | 4u << 16, 7u | 9u << 16});
    // The particles the warmed emitters give off, by mode (the flight-motion
    // table's particle entries).
    kit_words(0x80107AB8, {game_fn_addr(st02::Stg_particle_start), game_fn_addr(st02::Stg_particle_fade_step),
                           game_fn_addr(st02::St02_defer_record_48_free_4244)});
    KitScenePlay::scene(kScene, game_fn_addr(st02::Stg_scene_step_start));
    KitScenePlay::camera_script(kCamera);
    func_8001DA8C(0);
  }

  // The kit over stage 2's per-frame handler: fades of 4 frames, the drive
  // reading, the frame counter running 5 ahead of the kit's frame.
  std::unique_ptr<KitScenePlay> play() {
    auto kit = std::make_unique<KitScenePlay>(0x02, game_fn_addr(st02::St02_start_transition_by_scene_flag));
    kit->fade_frames = 4;
    KitScenePlay* k = kit.get();
    kit->each_frame = [k] {
      ClearOTagR(ps1_rec<DisplayBuffer>(kDisplayBuffersAddr).ot, 8);
      ps1_w32(kScratchPrimArea, 0x80180000);
      ps1_w16(kScratchFrameCounter, c_u16(k->frame_number() + 5));
    };
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    kit->byte_field("step", kStep);
    kit->byte_field("active", kSceneWorkAddr);
    return kit;
  }
  // The stream stop's value: word 3 of the control request the finishing
  // frame queued (the kit empties the queue's pointer, not its slots).
  static u32 stop_value() {
    const auto& r = ps1_rec<DiscRequest>(kDiscQueueAddr);
    EXPECT_EQ(r.type, 2u);
    return r.word3;
  }
  static void expect_stage_3_request() {
    const StageChangeRequest& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestChange);
    EXPECT_EQ(r.target_stage, 3);
    EXPECT_EQ(r.target_area, 1);
    EXPECT_EQ(r.fade_in, 2);
    EXPECT_EQ(r.fade_out, 0xFF);
    EXPECT_EQ(r.place_flag, 0);
    EXPECT_EQ(r.x | r.y | r.z | r.heading, 0);
    EXPECT_EQ(Sce_flag_test(0x600), 0);
    EXPECT_EQ(Sce_flag_test(0), 0);
    EXPECT_EQ(scene().active, 0);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 1, 1u);
  }
  std::unique_ptr<KitRows> rows_;
};

// Played out: the entry sets flag 0x600, which picks the scene; the stream,
// a 20-frame wait and the fade in; the cast and the kept records made; the
// rows run to their end, the fade out, and in the frame the fade is over the
// request for stage 3 with the flags cleared and the stream stopped with
// 0xFFFFFF because the last row left the overlay on.
TEST_F(Airship, PlayedFromTheEntryFlagToStage3) {
  KitScenePlay::cues(kCues, {{0x01, 0, 6, game_fn_addr(st02::Stg_step_opening_actor_cues)},
                             {0x02, 0, 6, game_fn_addr(st02::Stg_scene_enable_actor_with_fill)},
                             {0xFF, 0, -1, game_fn_addr(st02::St02_idle_flight_cue_20)}});
  auto kit = play();
  const u32 played = kit->play_until([] { return scene().active == 0 && scene().scene_id == kScene; }, 400);
  ASSERT_LT(played, 400u);
  EXPECT_EQ(kit->history("step"), (std::vector<i64>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
  ASSERT_EQ(kit->discs.size(), 2u);
  EXPECT_EQ(kit->discs[0].substr(0, 7), "disc 4.");
  EXPECT_EQ(kit->discs[1], "disc 2.0.1");
  EXPECT_EQ(stop_value(), 0xFFFFFFu);
  expect_stage_3_request();
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 1u);
  // The cast: five slot records, the rising sprite (kind 1 at 80, 64), the
  // kind-6 record and kinds 4 with subtypes 10-13, all kept across areas.
  for (u32 n = 0; n < 5; ++n) EXPECT_NE(slot(n), 0u) << n;
  const Ps1Address sprite = ps1_r32(st02::kRisingSprite);
  ASSERT_NE(sprite, 0u);
  EXPECT_EQ(ps1_r8(sprite + 2), 1u);
  EXPECT_EQ(ps1_r16(sprite + 0x1C), 80u);
  EXPECT_EQ(ps1_r16(sprite + 0x0C), 0x0101u);
  std::vector<u32> kinds;
  for (u32 i = 0; i < 5; ++i) {
    const Ps1Address c = kPoolC0.first + kPoolC0.size * i;
    EXPECT_EQ(ps1_r8(c + 6) & 0x20, 0x20u);
    kinds.push_back(ps1_r8(c + 2) << 8 | ps1_r8(c + 3));
  }
  EXPECT_EQ(kinds, (std::vector<u32>{0x600, 0x40A, 0x40B, 0x40C, 0x40D}));
  // The opening row turned layer 2 on and the others off; the overlay is on.
  EXPECT_EQ(ps1_r8(layer(2)), 3u);
  EXPECT_EQ(ps1_r8(layer(0)) | ps1_r8(layer(1)), 0u);
  EXPECT_EQ(ps1_r8(st02::kOverlayOn), 1u);
  EXPECT_EQ(ps1_r8(st02::kOverlayBlend), 2u);
}

// A skip is taken only at step 5 and only with no fade running: a press in
// the stream's wait and one while the fade in runs change nothing; the next
// one fades with type 10 and the scene ends on stage 3's request, here with
// the overlay off so the stream stop carries 0.
TEST_F(Airship, SkippedOnlyAtStep5WithNoFadeRunning) {
  KitScenePlay::cues(kCues, {{0x01, 0, 2, game_fn_addr(st02::St02_idle_flight_cue_4)},
                             {0x02, 0, 2000, game_fn_addr(st02::St02_activate_flight_scene_links)}});
  func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + kScene);
  auto kit = play();
  u32 fade_in = 0;
  kit->field("fade", [&] {
    if (!fade_in && ps1_r8(kStep) == 5) fade_in = kit->frame_number();
    return fade_work().level != 0;
  });
  ASSERT_LT(kit->play_until([] { return ps1_r8(kStep) == 3; }, 50), 50u);
  kit->press_start(kit->frame_number() + 2);  // in the wait
  ASSERT_LT(kit->play_until([] { return ps1_r8(kStep) == 5; }, 50), 50u);
  ASSERT_NE(fade_work().level, 0) << "the fade in runs";
  kit->press_start(kit->frame_number() + 1);
  kit->play(2);
  EXPECT_EQ(ps1_r8(kStep), 5u) << "a press during the fade in is ignored";
  kit->play(10);
  EXPECT_EQ(ps1_r8(kStep), 5u);
  EXPECT_EQ(fade_work().level, 0);
  kit->press_start(kit->frame_number() + 1);
  kit->play(1);
  EXPECT_EQ(ps1_r8(kStep), 6u);
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2", "fade 10"}));
  ASSERT_LT(kit->play_until([] { return scene().active == 0; }, 20), 20u);
  EXPECT_EQ(stop_value(), 0u);
  expect_stage_3_request();
}

// Without the skip flag a press at step 5 does nothing; the rows run on.
TEST_F(Airship, NoSkipWhereTheSceneMayNotBeSkipped) {
  KitScenePlay::cues(kCues, {{0x01, 0, 2000, game_fn_addr(st02::St02_idle_flight_cue_4)}});
  auto kit = play();
  ASSERT_LT(kit->play_until([] { return ps1_r8(kStep) == 5 && fade_work().level == 0; }, 80), 80u);
  kit->press_start(kit->frame_number() + 1);
  kit->play(5);
  EXPECT_EQ(ps1_r8(kStep), 5u);
  EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 2"}));
}

// The shake by mode, on the frame counter: mode 1 moves the eye's vertical
// offset through entries 0-3, mode 2 the horizontal through entries 4-5 (the
// vertical keeps its last value), mode 0 clears the vertical only.
TEST_F(Airship, ShakeModeZeroClearsOnlyTheVerticalOffset) {
  KitScenePlay::cues(kCues, {{0x01, 0, 10, game_fn_addr(st02::St02_cue_entry_1_linked_actors)},
                             {0x02, 0, 50, game_fn_addr(st02::St02_step_flight_scene_layers)},
                             {0x03, 0, 2000, game_fn_addr(st02::Stg_step_scene_paired_sweep)}});
  auto kit = play();
  std::vector<std::string> seen;
  kit->field("eye", [&] {
    const std::string s = std::to_string(ps1_r8(st02::kShakeMode)) + ":" + std::to_string(fx(kEyeX) >> 16) + "," +
                          std::to_string(fx(kEyeY) >> 16);
    if (seen.empty() || seen.back() != s) seen.push_back(s);
    return 0;
  });
  ASSERT_LT(kit->play_until([] { return scene().cue == 3; }, 200), 200u);
  kit->play(3);
  // Mode 1 for the first row (and 40 frames of the second), entries 0-3 by
  // the frame counter; mode 2 alternates x between 7 and 9, y stays at the
  // last mode-1 value; mode 0: y 0, x kept.
  ASSERT_GE(seen.size(), 6u);
  const std::string last_one = seen[seen.size() - 2];
  EXPECT_EQ(seen.back().substr(0, 2), "0:");
  const std::string mode2 = [&] {
    for (const std::string& s : seen)
      if (s[0] == '2') return s;
    return std::string();
  }();
  ASSERT_FALSE(mode2.empty());
  const i32 y_in_mode2 = std::stoi(mode2.substr(mode2.find(',') + 1));
  EXPECT_TRUE(y_in_mode2 >= 1 && y_in_mode2 <= 4) << mode2;
  for (const std::string& s : seen)
    if (s[0] == '2') EXPECT_EQ(std::stoi(s.substr(s.find(',') + 1)), y_in_mode2) << s;
  const std::string& end = seen.back();
  EXPECT_EQ(std::stoi(end.substr(end.find(',') + 1)), 0);
  const i32 x_end = std::stoi(end.substr(2, end.find(',') - 2));
  EXPECT_TRUE(x_end == 7 || x_end == 9) << end;
  EXPECT_EQ(last_one[0], '2');
  EXPECT_EQ(last_one.substr(2, last_one.find(',') - 2), std::to_string(x_end)) << "x kept from mode 2";
}

// Sparks come on frames whose global frame counter ends in binary 111, not by
// the row's own frame count; the row's first frame also makes the follower.
TEST_F(Airship, SparksFollowTheGlobalFrameCounter) {
  KitScenePlay::cues(kCues, {{0x01, 0, 2000, game_fn_addr(st02::Stg_step_scene_start_fx7)}});
  auto kit = play();
  std::vector<u32> row_frames, counters;
  u32 before = 0;
  kit->field("sparks", [&] {
    const u32 n = kind7(1);
    if (n > before) {
      row_frames.push_back(scene().frames_in_record);
      counters.push_back(ps1_r16(kScratchFrameCounter));
    }
    before = n;
    return n;
  });
  ASSERT_LT(kit->play_until([] { return ps1_r8(kStep) == 5; }, 80), 80u);
  kit->play(40);
  ASSERT_GE(counters.size(), 4u);
  for (const u32 c : counters) EXPECT_EQ(c & 7, 7u) << c;
  for (u32 i = 1; i < counters.size(); ++i) EXPECT_EQ(counters[i] - counters[i - 1], 8u);
  EXPECT_NE(row_frames[0] & 7, 7u) << "the row's count is another phase";
  EXPECT_EQ(kind7(2), 1u) << "one follower";
}

// The cue handlers' own timelines, each row alone over five slot records:
// what their frames write to the layers, the overlay words and the records.
TEST_F(Airship, CueHandlersActOnTheirFrames) {
  struct Want {
    u32 frame;
    const char* what;
    i64 value;
  };
  struct Case {
    const char* name;
    StgRoutine* handler;
    std::vector<Want> want;
    i32 area = -1;
  };
  const std::vector<Case> cases = {
      {"opening", st02::Stg_step_opening_actor_cues,
       {{0, "layer2", 3}, {0, "overlay", 96}, {0, "layer0", 0}, {190, "s3.state", 0x0707},
        {191, "s3.state", 2}, {191, "s3.z", 1616}, {191, "s3.drawn", 2}, {349, "on", 0}, {349, "s3.colour", 0x1884},
        {349, "sprite.0d", 0}}},
      {"phase", st02::Stg_scene_phase_step,
       {{0, "layer0.y", 240 * 65536 - 87381}, {0, "overlay", 0}, {0, "sprite.0d", 1}, {0, "s3.state", 6},
        {90, "overlay", 48}, {179, "overlay", 95}, {179, "layer1.y", 240 * 65536 - 180 * 87381},
        {179, "sprite.y", (-250 * 65536 + 180 * 87381) >> 16}, {180, "layer1.y", 240 * 65536 - 180 * 87381}}},
      {"link", st02::Stg_scene_link_flags_init,
       {{0, "on", 0}, {0, "layer10", 3}, {0, "layer10.vy", 256}, {0, "layer10.semi", 1}, {0, "layer7.vy", 128},
        {0, "follow", 1}}},
      {"setup3", st02::Stg_setup_flight_scene_3,
       {{0, "layer0.vx", -80}, {0, "s3.drawn", 0}, {0, "s4.drawn", 2}, {0, "layer7", 0}},
       1},
      {"modes5and3", st02::St02_step_flight_actor_modes_5_and_3,
       {{0, "s0.state", 5}, {0, "s0.hold", 1}, {0, "s1.state", 3}, {78, "s0.hold", 1}, {79, "s0.hold", 0}}},
      {"scene7", st02::St02_flight_scene_7_place_actors,
       {{0, "s0.x", -2480}, {0, "s1.state", 6}, {0, "s1.hold0c", 1}, {199, "s1.hold0c", 1}, {200, "s1.hold0c", 0}},
       1},
      {"effect", st02::Stg_scene_effect_step, {{0, "layer6.vy", -518}, {10, "layer6.vy", -512 - 66}}, 0},
      {"ramp", st02::St02_step_flight_reset_and_effect_ramp,
       {{0, "layer6.vx", -1024}, {114, "layer6.vx", -1024}, {115, "layer6.vx", -1013}, {116, "layer6.vy", 66}}},
      {"sweep", st02::Stg_step_scene_paired_sweep,
       {{0, "layer4.vx", -3723}, {0, "layer5.vy", 254}, {21, "layer4.vy", 22 * 254}, {22, "layer5.vx", 3723},
        {43, "layer4.vy", 22 * 254}, {44, "layer4.vy", 0}, {44, "layer5.vx", 0}, {0, "layer4.x", 320 * 65536}},
       0},
      {"layers", st02::St02_step_flight_scene_layers,
       {{0, "layer8.y", 174 * 65536}, {0, "layer9.vy", 16}, {39, "shake", 0}, {40, "shake", 2}}},
      {"fill", st02::Stg_scene_start_actor_with_fill,
       {{0, "s2.yaw", 304}, {0, "s2.z", 2048}, {0, "emitters", 3}, {5, "overlay", 32}, {5, "blend", 2}},
       1},
      {"pair", st02::Stg_scene_pair_start, {{0, "s1.drawn", 0}, {0, "emitters", 2}}, 3},
  };
  const auto read = [](const std::string& w) -> i64 {
    if (w.rfind("layer", 0) == 0) {
      const u32 k = std::stoul(w.substr(5));
      const Ps1Address l = layer(k);
      const std::string f = w.find('.') == std::string::npos ? "" : w.substr(w.find('.') + 1);
      if (f.empty()) return ps1_r8(l);
      if (f == "x") return fx(l + 4);
      if (f == "y") return fx(l + 8);
      if (f == "vx") return ps1_load<i16>(l + 0x20);
      if (f == "vy") return ps1_load<i16>(l + 0x22);
      return ps1_r8(l + 0x30);
    }
    if (w[0] == 's' && w[1] >= '0' && w[1] <= '4') {
      const Ps1Address r = slot(w[1] - '0');
      const std::string f = w.substr(3);
      if (f == "state") return ps1_r16(r + 9);
      if (f == "drawn") return ps1_r8(r) & 2;
      if (f == "hold") return ps1_r8(r + 0x0D);
      if (f == "hold0c") return ps1_r8(r + 0x0C);
      if (f == "colour") return ps1_r16(r + 0x15E);
      if (f == "yaw") return ps1_load<i16>(r + 0x56);
      return fx(r + 0x1C + 4 * (f == "x" ? 0 : f == "y" ? 1 : 2)) >> 16;
    }
    const Ps1Address sprite = ps1_r32(st02::kRisingSprite);
    if (w == "sprite.0d") return ps1_r8(sprite + 0x0D);
    if (w == "sprite.y") return ps1_load<i16>(sprite + 0x1E);
    if (w == "overlay") return ps1_r8(st02::kOverlayRed);
    if (w == "blend") return ps1_r8(st02::kOverlayBlend);
    if (w == "on") return ps1_r8(st02::kOverlayOn);
    if (w == "shake") return ps1_r8(st02::kShakeMode);
    if (w == "follow") return kind7(2);
      u32 n = 0;  // "emitters": live emitters (kind 0, subtype 0; their particles have another)
    for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
      for (u32 i = 0; i < b->slots; ++i) {
        const Ps1Address e = b->first + b->size * i;
        if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0 && ps1_r8(e + 3) == 0) ++n;
      }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    func_8002EE90(0x40, 0x80);
    Pool_flush_pending_frees();
    for (u32 n = 0; n < 5; ++n) {
      const Ps1Address r = kPool20.first + kPool20.size * n;
      std::memset(ps1_ptr<u8>(r), 0, kPool20.size);
      ps1_w8(r, 3);
      ps1_w16(r + 9, 0x0707);
      ps1_w8(r + 0x0D, 1);
      ps1_w8(r + 0x0C, 1);
      scene().slots[n] = r;
    }
    const Ps1Address sprite = kEffectBank1.first + kEffectBank1.size * 31;
    std::memset(ps1_ptr<u8>(sprite), 0, kEffectBank1.size);
    ps1_w8(sprite + 0x0D, 9);
    ps1_w32(st02::kRisingSprite, sprite);
    std::memset(ps1_ptr<u8>(kBackdropLayersAddr), 0, 56 * 11);
    for (const Ps1Address a : {st02::kOverlayOn, st02::kOverlayRed, st02::kShakeMode}) ps1_w8(a, 0);
    stage_change_request() = {};
    u32 last = 0;
    for (const Want& w : c.want) last = std::max(last, w.frame);
    for (u32 f = 0; f <= last; ++f) {
      scene().frames_in_record = f;
      c.handler(kSceneWorkAddr);
      for (const Want& w : c.want)
        if (w.frame == f) EXPECT_EQ(read(w.what), w.value) << "frame " << f << " " << w.what;
    }
    if (c.area >= 0) {
      EXPECT_EQ(stage_change_request().mode, kRequestMove);
      EXPECT_EQ(stage_change_request().target_stage, 2);
      EXPECT_EQ(stage_change_request().target_area, c.area);
    } else {
      EXPECT_EQ(stage_change_request().mode, 0u) << "no move";
    }
  }
}

// The overlay the scene draws while its flag is on, through the soft GPU over
// a grey picture (16 in each channel): the rising row's frame 90 adds grey 48
// (blend 1, 6 in five bits); the filled row's (32, 32, 32) in blend 2 takes
// 4 away.
TEST_F(Airship, TheOverlayBrightensOrDarkensThePicture) {
  struct Case {
    StgRoutine* row;
    u32 frame;
    u16 want;
  } const cases[] = {{st02::Stg_scene_phase_step, 90, 22}, {st02::Stg_scene_enable_actor_with_fill, 5, 12}};
  kit_soft_gpu();
  for (const Case& c : cases) {
    KitScenePlay::cues(kCues, {{0x01, 0, 1000, game_fn_addr(c.row)}});
    SceneWork& w = scene();
    w.active = 1;
    w.scene_id = kScene;
    w.cue = 1;
    w.cursor = kCues;
    w.frames_in_record = c.frame;
    ps1_w8(kStep, 5);
    ps1_w32(kSceneCameraScriptAddr, kCamera);
    auto& ot = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr).ot;
    ClearOTagR(ot, 8);
    ps1_w32(kScratchPrimArea, 0x80180000);
    st02::Stg_scene_step_start(kSceneWorkAddr);
    EXPECT_EQ(ps1_r8(kStep), 5u);
    u16* vram = gpu_soft_vram();
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = 16 | 16 << 5 | 16 << 10;
    const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
    gpu_soft_gp0(env, 3);
    DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
    const u16 grey = static_cast<u16>(c.want | c.want << 5 | c.want << 10);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {160u, 120u}, {319u, 239u}})
      EXPECT_EQ(kit_vram_at(x, y), grey) << x << "," << y;
    EXPECT_EQ(kit_vram_at(320, 100), 0u) << "the overlay covers 320 x 240";
  }
}

}  // namespace
