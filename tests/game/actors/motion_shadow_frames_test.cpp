// A scripted object over frames: its motion script moves it, its kind step
// queues its shadow, and the draw pass draws the shadow where it now is.
#include <gtest/gtest.h>

#include "console/gpu/libgpu.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

constexpr Ps1Address kScripts = 0x80170000, kScript = 0x80170100;

class MotionShadowFrames : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    kit_sine_table();
    KitMap map(4, 4);
    for (u32 x = 0; x < 4; ++x)
      for (u32 z = 0; z < 4; ++z) map.terrain(x, z, 0);  // the floor at y -1
    kit_view(1024, -1537, 1024, 0, -1024);  // 1,536 above the floor, looking down
    scratch<u16>(kScratchFarLimit) = 4000;
    kit_words(kMotionModeTableAddr, {game_fn_addr(Motion_init_object), game_fn_addr(Motion_step_object),
                                     game_fn_addr(Motion_release_object)});
    const KitAnimData d = kit_anim_data({KitClip{{KitFrame{0, 1, 0, 0x80}}, {kit_pose({})}}}, {KitBone{}}, {});
    kit_model_table(kStageModelEntryTableAddr, {KitModelRow{0x20, 4, 0, d}});
    rec = kit_place(kPool20, 0, 1, 4);
    ps1_w8(rec + 1, 0x20);
    ps1_w32(kMotionScriptTablesAddr, kScripts);
    kit_words(kScripts, {kScript});
  }
  Ps1Address rec = 0;
};

TEST_F(MotionShadowFrames, TheShadowFollowsTheScriptedObject) {
  // World axes; at (1000, -100, 1024) turned 512; x speed 64 sixteenths (4 a
  // frame) for 10 frames, then it stops and rises 1 a frame.
  const i16 script[] = {5, 0, 16, 1, 1000, -100, 1024, 12, 512, 6, 64, 0, 10, 6, 0, 8, -16, 0, 100};
  for (u32 i = 0; i < sizeof script / 2; ++i) ps1_w16(kScript + 2 * i, static_cast<u16>(script[i]));
  for (u32 frame = 1; frame <= 14; ++frame) {
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    Motion_dispatch_object(rec);
    // The kind routine's shadow under the drawn record, then the frame's draw pass.
    if (ps1_r8(rec) & 2) func_8002C8CC(rec, 256, 512, 0);
    Actor_draw_all();
    const i32 x = frame <= 10 ? 1000 + 4 * static_cast<i32>(frame) : 1040;
    const i32 height = frame <= 10 ? 99 : 99 + static_cast<i32>(frame - 10);
    const auto prims = kit_world_prims();
    ASSERT_EQ(prims.size(), 1u) << frame;
    EXPECT_EQ(prims[0].words[0], 0x2E000000u | static_cast<u32>((576 - height) >> 2) * 0x010101u) << frame;
    // The diamond's corner toward +z is at the top of the screen.
    EXPECT_EQ(prims[0].words[1], kit_xy(160 + (x - 1024) / 4, 120 - 64)) << frame;
    EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u) << frame;
  }
}

}  // namespace
