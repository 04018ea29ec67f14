// The boss's smoke markers: the hook reaches the loaded overlay's warmed
// particle emitter and hands back its slot, or 0 on a full pool.
#include <gtest/gtest.h>

#include "game/stages/st19/st19.h"
#include "tests/game/stage/objects/object_fixture.h"

class BossBody : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x19, 0);
    ps1_store<i16>(kPos, 300);
    ps1_store<i16>(kPos + 2, -40);
    ps1_store<i16>(kPos + 4, -700);
  }
  static constexpr Ps1Address kPos = kGameLocalsAddr + 0x1F0;
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
};

TEST_F(BossBody, MarkerHookMakesTheOverlaysWarmedEmitter) {
  EXPECT_EQ(game_fn_addr(st19::Stg_particle_emitter_spawn_warmed), st19::kMarkerMaker);
  // p1 and p2 go on as bytes, p3 as a halfword; the marker is never kept
  // across areas.
  const Ps1Address s = st19::pc_hook_marker_make(kPos, 0x134, 0x2FF, 0x10002, -5);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(ps1_r8(s), 1);
  EXPECT_EQ(ps1_r8(s + 0x02), 0);
  EXPECT_EQ(ps1_r8(s + 0x0E), 0x34);
  EXPECT_EQ(ps1_r8(s + 0x0F), 0xFF);
  EXPECT_EQ(h(s + 0x1C), 300);
  EXPECT_EQ(h(s + 0x1E), -40);
  EXPECT_EQ(h(s + 0x20), -700);
  EXPECT_EQ(h(s + 0x26), 2);
  EXPECT_EQ(static_cast<i32>(ps1_r32(s + 0x28)), -5);
  EXPECT_EQ(ps1_r8(s + 0x06) & 0x20, 0);
}

TEST_F(BossBody, MarkerHookOnAFullPoolGivesZero) {
  fill_effect_pool(0);
  EXPECT_EQ(st19::pc_hook_marker_make(kPos, 1, 2, 0, 0), 0u);
}

TEST_F(BossBody, MarkerHookNeedsTheBossOverlayLoaded) {
  kit_stage(0, 0);
  EXPECT_DEATH(st19::pc_hook_marker_make(kPos, 1, 2, 0, 0), "0x8010E99C");
}
