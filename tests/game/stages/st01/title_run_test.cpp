// The self-playing title run of stage 1: the area handler and scene 0x47 played
// frame by frame to the hand-back to the title task, its cue handler's layer
// timeline, the drifting sprite actor and the title picture's strips drawn
// through the soft GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st01/st01.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

u16 rgb555(u32 r, u32 g, u32 b) { return static_cast<u16>(r | g << 5 | b << 10); }
u16 masked(u16 c) { return static_cast<u16>(0x8000 | c); }

namespace {

constexpr Ps1Address kAreaTable = 0x80100F08, kSpawn = 0x80100F1C, kCamera = 0x80100F30, kCues = 0x80100F7C;
constexpr Ps1Address kSpriteStates = 0x80100F8C, kPictureModes = 0x80101094;

BackdropLayer& layer(u32 n) { return ps1_rec<BackdropLayer>(kBackdropLayersAddr + n * kBackdropLayerSize); }

class TitleRun : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(1, 0, 0);
    kit_area_map(0);
    game_block().state = kStatePlay;
  }
  // The scene's data as the overlay holds it: area 0's handler, scene 0x47's
  // routine, one cue row of `rows` frames and its end, an idle actor for slot 0.
  std::unique_ptr<KitScenePlay> play_scene(i16 rows) {
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    auto kit = std::make_unique<KitScenePlay>(1, game_fn_addr(st01::Stg_title_run_entry));
    kit_words(kAreaTable, {game_fn_addr(st01::Stg_title_start_sound)});
    // Stream 0x2000001E: group 2, file 0, entry 30 (file word 0x1234, sectors 256 to 384).
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(0x80090000, {0x1234});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090100, {0x80090200});
    kit_words(0x80090200 + 4 * 60, {256, 384});
    KitScenePlay::scene(0x47, game_fn_addr(st01::St01_step_scene_47));
    std::vector<KitCue> cues;
    if (rows > 0) cues.push_back({1, 0, rows, game_fn_addr(st01::Title_step_intro_sprite_cues)});
    // The end row names one of the stage's empty entries: a list that is only
    // its end is still called once, before the script has read its cue.
    cues.push_back({0xFF, 0, -1, game_fn_addr(st01::St01_idle_title_entry_1)});
    KitScenePlay::cues(kCues, cues);
    KitScenePlay::camera_script(kCamera);
    auto& s = ps1_rec<SceneSpawnRecord>(kSpawn);
    s = {};
    s.slot = 0;
    s.kind = 3;
    s.pool_class = 0x20;
    kit->fade_frames = 4;
    kit->byte_field("area", kAreaWorkAddr + 4);
    kit->byte_field("step", kSceneWorkAddr + 4);
    kit->byte_field("active", kSceneWorkAddr);
    kit->field("slot 0 live", [] {
      const Ps1Address r = ps1_rec<SceneWork>(kSceneWorkAddr).slots[0];
      return r != 0 && taken(kPool20, r) ? 1 : 0;
    });
    game_block().start_flags = 0x81;
    title_work().state = 6;
    title_work().sub_state = 3;
    ps1_w8(kDisplayHold, 1);
    return kit;
  }
  std::unique_ptr<KitRows> rows_;
};

// The scene played from the area handler to the hand-back, ending as its rows
// end, on a skip, or at once on a cue list that is only its end byte.
TEST_F(TitleRun, SceneRunsFromTheAreaHandlerToTheTitleTask) {
  struct Case {
    const char* name;
    i16 rows;
    u32 start_on;  // 0: no skip
    bool skippable;
  } const cases[] = {
      {"rows end", 30, 0, false},
      {"start pressed", 200, 25, true},
      {"start not allowed", 40, 25, false},
      {"only the end byte", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto kit = play_scene(c.rows);
    if (c.skippable) game_block().skip_any_scene = 1;
    if (c.start_on) kit->press_start(c.start_on);
    kit->on_frame(8, [] { ps1_w8(kCdStatusByte, PC_CD_STAT_READ); });
    ps1_w32(kReopenFlag, 0);
    const u32 frames = kit->play_until([] { return ps1_r32(kReopenFlag) != 0; }, 400);
    ASSERT_LT(frames, 400u);
    // The area handler waits for its fade, then starts the scene and lets the display go.
    EXPECT_EQ(kit->history("area"), (std::vector<i64>{1, 2}));
    EXPECT_EQ(ps1_r8(kDisplayHold), 0u);
    // Held player, stream, reading, countdown, set-up, run, closing fade.
    EXPECT_EQ(kit->history("step"), (std::vector<i64>{0, 1, 2, 3, 4, 5, 10}));
    EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0u);
    EXPECT_EQ(title_work().state, 7u);
    EXPECT_EQ(title_work().sub_state, 0u);
    EXPECT_EQ(game_block().start_flags, 0x01u);
    EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Title_run_task));
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1u);
    EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr) & 0xFFFF0000u, kCamera & 0xFFFF0000u);
    // The area's fade in, the scene's fade in and its closing fade; the stream
    // (group 2's file 0, entry 30), then its stop.
    EXPECT_EQ(kit->fades, (std::vector<std::string>{"fade 8", "fade 2", "fade 10"}));
    EXPECT_EQ(kit->discs, (std::vector<std::string>{"disc 4.4660.256", "disc 2.0.1"}));
    // The spawned record lived in slot 0 and the close freed it.
    EXPECT_EQ(kit->history("slot 0 live"), (std::vector<i64>{0, 1, 0}));
  }
}

// The step that closes the scene, counted from the frame that sets it up (its
// row's first frame): as the rows end, on Start where skipping is allowed,
// never on Start pressed while the opening fade runs or where skipping is
// barred, and for a list that is only its end byte once the fade is over.
TEST_F(TitleRun, ClosingFadeStartsOnTheFrameTheRowsEndOrStartIsPressed) {
  struct Case {
    i16 rows;
    u32 start_after;  // 0: Start is not pressed
    bool skippable;
    u32 want;
  } const cases[] = {{30, 0, false, 30}, {200, 7, true, 7}, {40, 2, true, 40}, {40, 7, false, 40},
                     {0, 0, false, 5}};  // the fades of this kit last 4 frames
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, Start after " << c.start_after);
    TearDown();
    SetUp();
    auto kit = play_scene(c.rows);
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    if (c.skippable) game_block().skip_any_scene = 1;
    auto step_is = [](u32 n) { return [n] { return ps1_r8(kSceneWorkAddr + 4) == n; }; };
    ASSERT_LT(kit->play_until(step_is(5), 100), 100u);
    if (c.start_after) kit->press_start(kit->frame_number() + c.start_after);
    EXPECT_EQ(kit->play_until(step_is(10), 300), c.want);
  }
}

// The cue handler: layer 0 hidden at 130 on the row's first frame, shown at
// frame 2,200, then slid left a pixel every third frame to -11.
TEST_F(TitleRun, CueHandlerHidesThenSlidesLayerZero) {
  const Ps1Address w = kSceneWorkAddr;
  const Ps1Address actor = Pool_take_class20_actor();
  ps1_rec<SceneWork>(w).slots[0] = actor;
  layer(0).flags = 3;
  layer(1).speed_x = 100;
  layer(2).speed_x = -4;
  std::vector<std::pair<u32, i32>> seen;
  for (u32 f = 0; f <= 2800; ++f) {
    ps1_rec<SceneWork>(w).frames_in_record = f;
    st01::Title_step_intro_sprite_cues(w);
    if (f == 0) {
      EXPECT_EQ(layer(0).flags, 1u);
      EXPECT_EQ(layer(1).speed_x, 84);
      EXPECT_EQ(layer(2).speed_x, -60);
      EXPECT_EQ(ps1_r16(actor + 9), 1u) << "state 1, step 0";
    }
    if (f == 2200) EXPECT_EQ(layer(0).flags, 3u);
    if (seen.empty() || seen.back().second != layer(0).int_x) seen.push_back({f, layer(0).int_x});
  }
  ASSERT_EQ(seen.size(), 142u);
  EXPECT_EQ(seen.front(), (std::pair<u32, i32>{0, 130}));
  EXPECT_EQ(seen[1], (std::pair<u32, i32>{2203, 129}));
  EXPECT_EQ(seen.back(), (std::pair<u32, i32>{2623, -11}));
  EXPECT_EQ(ps1_r8(w + 6), 1u);
  // An empty slot 0 (its spawn found the pool full) is left alone.
  ps1_rec<SceneWork>(w).slots[0] = 0;
  ps1_rec<SceneWork>(w).frames_in_record = 0;
  st01::Title_step_intro_sprite_cues(w);
  EXPECT_EQ(ps1_r32(0x80000008), 0u);
}

// The sprite actor through its kind routine: set-up, the slide down and left
// until below line 219, the run off the left past -289, 30 frames, freed.
TEST_F(TitleRun, SpriteActorSlidesThenFreesItself) {
  std::vector<KitClip> clips(1);
  clips[0].frames.push_back(KitFrame{0, 1, 0, 0x80});
  clips[0].poses = {kit_pose({{0, 0, 0}})};
  const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
  kit_model_table(kStageModelEntryTableAddr, {{0x20, 3, 0, d}});
  kit_words(kSpriteStates, {game_fn_addr(st01::St01_idle_title_sprite_0), game_fn_addr(st01::Stg_title_sprite_slide)});
  const Ps1Address a = Pool_take_class20_actor();
  ps1_w8(a, 1);
  ps1_w8(a + 2, 3);
  ps1_w16(a + 0x14, static_cast<u16>(-280));
  ps1_w16(a + 0x16, 218);
  st01::Stg_title_sprite_update(a);  // mode 0, state 0: set up, idle
  EXPECT_EQ(ps1_r8(a + 8), 1u);
  EXPECT_EQ(ps1_r8(a) & 2, 2u);
  EXPECT_EQ(ps1_r16(a + 0x56), 0x400u);
  const u16 scale[4] = {0x20, 0x20, 0x20, 0x4210};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(ps1_r16(a + 0x158 + 2 * i), scale[i]);
  ps1_w8(a + 9, 1);
  struct Row {
    u32 frame;
    i32 x, y;
    u32 step;
  };
  std::vector<Row> got;
  u32 freed = 0;
  for (u32 f = 1; f <= 100 && freed == 0; ++f) {
    st01::Stg_title_sprite_update(a);
    Pool_flush_pending_frees();
    if (!taken(kPool20, a)) freed = f;
    const Row r{f, static_cast<i16>(ps1_r16(a + 0x14)), static_cast<i16>(ps1_r16(a + 0x16)), ps1_r8(a + 0x0A)};
    if (got.empty() || got.back().x != r.x || got.back().y != r.y || got.back().step != r.step) got.push_back(r);
  }
  // Step 1: x every 4th frame, y every 5th; at y 220 step 2, then x every 4th
  // frame until -290; then 30 frames.
  const std::vector<Row> want = {{1, -280, 218, 1},  {5, -281, 218, 1},  {6, -281, 219, 1},
                                 {9, -282, 219, 1},  {11, -282, 220, 2}, {13, -283, 220, 2},
                                 {17, -284, 220, 2}, {21, -285, 220, 2}, {25, -286, 220, 2},
                                 {29, -287, 220, 2}, {33, -288, 220, 2}, {37, -289, 220, 2},
                                 {41, -290, 220, 3}};
  ASSERT_EQ(got.size(), want.size());
  for (u32 i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].frame, want[i].frame) << i;
    EXPECT_EQ(got[i].x, want[i].x) << i;
    EXPECT_EQ(got[i].y, want[i].y) << i;
    EXPECT_EQ(got[i].step, want[i].step) << i;
  }
  EXPECT_EQ(freed, 71u);
}

// The title picture: which rows of the picture each frame draws, and the
// strips themselves through the soft GPU: the bands' grey ramps added onto
// what is below, one line tall, 255 pixels wide.
TEST_F(TitleRun, PictureDrawsItsRowsBetweenTheBandsAndFreesItselfPastRow1023) {
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  kit_words(kPictureModes, {game_fn_addr(st01::Stg_title_picture_init), game_fn_addr(st01::Stg_title_picture_scroll)});
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w8(r, 1);
  auto strips = [&] {
    std::vector<std::pair<i32, i32>> out;  // (line, row)
    // The entry's chain up to the next entry of the table.
    const u32 ot = kDisplayBuffersAddr & 0xFFFFFF;
    for (u32 t = ps1_r32(kDisplayBuffersAddr + kDisplayBufferOtEntry2) & 0xFFFFFF; t < ot || t >= ot + 0x90;
         t = ps1_r32(0x80000000 | t) & 0xFFFFFF) {
      const Ps1Address p = 0x80000000 | t;
      const u32 page = ps1_r16(p + 0x16) & 0x1F;
      out.push_back({static_cast<i16>(ps1_r16(p + 0x0A)), static_cast<i32>((page - 21) << 8 | ps1_r8(p + 0x0D))});
    }
    return out;
  };
  auto frame = [&] {
    ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
    ps1_w32(kScratchPrimArea, 0x80120000);
    st01::St01_dispatch_title_picture(r);
    return strips();
  };
  EXPECT_TRUE(frame().empty()) << "init draws nothing";
  EXPECT_EQ(static_cast<i16>(ps1_r16(r + 0x1A)), -190);
  // A row every third frame; nothing until row 0 reaches the last band line.
  u32 frames = 0;
  for (; static_cast<i16>(ps1_r16(r + 0x1A)) < -175; ++frames) EXPECT_TRUE(frame().empty());
  EXPECT_EQ(frames, 45u);
  const auto first = frame();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (std::pair<i32, i32>{207, 0}));
  ps1_w16(r + 0x1A, 500);
  auto mid = frame();
  ASSERT_EQ(mid.size(), 176u);
  std::sort(mid.begin(), mid.end());
  for (u32 k = 0; k < 176; ++k) EXPECT_EQ(mid[k], (std::pair<i32, i32>(32 + k, 500 + k))) << k;
  ps1_w16(r + 0x1A, 1023);
  ps1_w8(r + 0x0B, 0);
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(frame(), (std::vector<std::pair<i32, i32>>{{32, 1023}}));
  EXPECT_EQ(ps1_r8(r), 1u);
  frame();
  EXPECT_EQ(static_cast<i16>(ps1_r16(r + 0x1A)), 1024);
  Pool_flush_pending_frees();
  EXPECT_FALSE(taken(kPoolC0, r)) << "freed on the frame that makes the first row 1024";

  // Through the soft GPU: the picture's first 176 rows over a grey screen,
  // every texel colour 1 (semi-transparent), added at the strip's grey.
  kit_soft_gpu();
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = rgb555(4, 4, 4);
  for (u32 y = 256; y < 512; ++y)
    for (u32 x = 320; x < 384; ++x) vram[y * 1024 + x] = 0x1111;
  vram[496 * 1024 + 1] = masked(rgb555(16, 8, 2));
  const Ps1Address q = Pool_take_classC0_object();
  ps1_w8(q, 1);
  ps1_w8(q + 8, 1);
  ps1_w16(q + 0x1A, 0);
  ps1_w8(q + 0x0B, 0);
  ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
  ps1_w32(kScratchPrimArea, 0x80120000);
  st01::St01_dispatch_title_picture(q);
  const u32 env[] = {0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
  gpu_soft_gp0(env, 3);
  DrawOTag(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + kDisplayBufferOtHead)));
  struct Px {
    u32 x, y;
    u16 want;
  } const px[] = {
      {100, 31, rgb555(4, 4, 4)},  // above the picture; the strips keep the texels' mask bit
      {100, 32, masked(rgb555(4, 4, 4))},    // the band's first line adds nothing
      {100, 40, masked(rgb555(12, 8, 5))},   // grey 64: half the texel
      {100, 100, masked(rgb555(20, 12, 6))}, // the body at full strength
      {32, 100, masked(rgb555(20, 12, 6))}, {286, 100, masked(rgb555(20, 12, 6))},
      {31, 100, rgb555(4, 4, 4)},    {287, 100, rgb555(4, 4, 4)},
      {100, 207, masked(rgb555(5, 4, 4))},   // grey 8
      {100, 208, rgb555(4, 4, 4)},   // below the picture
  };
  for (const Px& p : px) EXPECT_EQ(kit_vram_at(p.x, p.y), p.want) << p.x << "," << p.y;
}

}  // namespace
