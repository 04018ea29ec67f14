// A scene as the player sees it: a stage's spawn list places an actor, the
// scene's cue row sets it walking, and after the row the jointed-model pass
// draws it where it walked to; the picture matches the same quad drawn from
// hand-built GPU commands.
#include <string>
#include <vector>

#include "game/stages/st05/st05.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr u32 kTex = kKitPaletteField | kKitTexPage;
constexpr Ps1Address kWalker = 0x80030600, kCue = 0x80030610;
constexpr Ps1Address kTable20 = 0x80170000, kList4 = 0x80170100, kSpawns = 0x80171000;
constexpr Ps1Address kCueRows = 0x80172000, kCameraScript = 0x80172100;

// Set up on its first frame (model bound, clip 0 posed, full scale, drawn); walks 4
// units along x a frame while its state is 1; frees itself on release.
void walker(Ps1Address rec) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  switch (h.mode) {
    case 0:
      func_8002F9C4(rec, 0);
      func_800322A8(rec, 0, 0);
      for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x158 + 2 * a, 4096);
      ps1_w16(rec + 0x15E, 0x4210);
      h.flags |= 2;
      h.mode = 1;
      break;
    case 1:
      if (h.state == 1) {
        ps1_store<i32>(rec + 0x1C, c_add(ps1_load<i32>(rec + 0x1C), 4 << 16));
        func_80030150(rec + 0x1C, rec + 0x14);
      }
      func_80032488(rec);
      break;
    default: func_80031824(rec);
  }
}
// The cue row: the record in scene slot 3 walks from the row's first frame.
i32 cue_walk(Ps1Address scene) {
  if (ps1_r32(scene + 0x10) == 0) ps1_rec<ObjectHeader>(ps1_r32(scene + 0x24 + 4 * 3)).state = 1;
  return 0;
}

class ScenePicture : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    rows_.add(kWalker, &walker, "walker");
    rows_.add(kCue, &cue_walk, "cue_walk");
    rows_.install();
    Pool_reset_actor_pools(0);
    ps1_store<i16>(kScratchFarLimit, 4000);
  }
  KitRows rows_;
};

TEST_F(ScenePicture, TheSpawnedActorWalksThroughItsCueRowAndIsDrawnWhereItStopped) {
  // A 128 x 64 quad facing the eye, bound to class 0x20 kind 4 by the stage's
  // model table.
  KitStage stage;
  KitSection k;
  k.verts = {{-64, -32, 0}, {64, -32, 0}, {-64, 32, 0}, {64, 32, 0}};
  k.quads = {{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}};
  k.tex_word = kTex;
  const Ps1Address mesh = kit_model_set_mesh(stage, {k});
  const KitAnimData d = kit_anim_data({KitClip{{KitFrame{0, 0}}, {kit_pose({{0, 0, 0}})}}}, {KitBone{}}, {},
                                      kKitAnimData, {mesh, mesh, mesh});
  kit_model_table(kStageModelEntryTableAddr, {{0x20, 4, 0, d}});

  // Stage 5's list 2: the actor in scene slot 3 at (-100, 0, 1536), 1536 in
  // front of the eye.
  kit_stage(5, 0);
  kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, kList4});
  kit_words(kList4, {kWalker});
  const u8 head[8] = {3, 4, 0, 0x20, 0, 0, 0, 0};
  kit_bytes(kSpawns, head, 8);
  kit_words(kSpawns + 12, {static_cast<u16>(-100), 1536});
  kit_words(0x80130668 + 8 * 2, {1, kSpawns});
  ASSERT_EQ(st05::Stg_spawn_list_by_index(2), 1);
  const Ps1Address rec = ps1_r32(kSceneWorkAddr + 0x24 + 4 * 3);

  // One cue row of 25 frames, then the end row.
  kit_words(kCameraScript, {0xFFFFFFFF});
  const u8 row[4] = {1, 0, 25, 0}, end[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  kit_bytes(kCueRows, row, 4);
  ps1_w32(kCueRows + 4, kCue);
  kit_bytes(kCueRows + 8, end, 4);
  Scene_start_script(kCueRows, kCameraScript);
  ps1_w8(kSceneWorkAddr, 1);
  // Frame 1 sets the actor up; the row's first frame (also frame 1) starts
  // the walk, which the pool walk of frames 2 to 26 carries out.
  for (u32 f = 1; f <= 26; ++f) {
    SCOPED_TRACE(f);
    kit_stage_frame();
    st05::Stg_run_row_handler(kSceneWorkAddr);
    st05::Stg_step_camera_and_scene_scripts();
    ASSERT_EQ(ps1_load<i16>(rec + 0x14), f < 2 ? -100 : -100 + 4 * static_cast<i32>(f - 1));
    ASSERT_EQ(ps1_r8(kSceneWorkAddr + 8), f < 25 ? 1 : 0xFF) << "the row ends after 25 frames";
  }
  ASSERT_EQ(ps1_load<i16>(rec + 0x14), 0);

  // Drawn at the screen's centre: 32 x 16 pixels at 1536 in front, in the
  // normal tint (0x4210: grey 0x80 on each channel).
  Model_draw_jointed_pools();
  const auto prims = kit_world_prims();
  ASSERT_EQ(prims.size(), 1u);
  const std::vector<u32> quad{0x2C808080u,         kit_xy(160 - 16, 120 - 8), kTex & 0xFFFF0000u,
                              kit_xy(160 + 16, 120 - 8), (kKitTexPage | 0x20) << 16 | 0x1F,
                              kit_xy(160 - 16, 120 + 8), 0x1F00, kit_xy(160 + 16, 120 + 8), 0x1F1F};
  EXPECT_EQ(prims[0].words, quad);
  const u32 want = kit_reference_hash({quad});
  kit_draw_world();
  EXPECT_NE(kit_pixel(160, 120), 0);
  EXPECT_EQ(kit_pixel(160 + 20, 120), 0);
  kit_expect_picture("scene_spawned_actor", want);

  // The scene's release ends it through its kind routine.
  st05::Stg_run_queued_obj_handlers();
  kit_stage_frame();
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
}

}  // namespace
