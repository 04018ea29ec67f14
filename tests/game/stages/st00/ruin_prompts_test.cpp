// The opening ruin's prompts and flagged objects: the entry operations over
// the map grid (each prompt's message, hold, clip and flag, the clip rows
// queued every frame, flag 0x622, the pose prompt's 90 frames, the delayed
// prompt, the area-clear dialog, the shared start delay), the switch plate
// and barrier with its tile word, and the breakables' hit records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/stages/st00/ruin_fixture.h"

namespace {

using OpRoutine = i32(Ps1Address, Ps1Address);
constexpr Ps1Address kOps = 0x8011CB24, kAreaLists = 0x8011CC9C, kRows = 0x8011D400;
constexpr u32 kWindow0 = 1u << 27;
constexpr u8 kHeldBit = 0x40;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
u8 control() { return ps1_r8(kPlayerRecordAddr + 0xBD); }
void close_window() { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~kWindow0); }

class RuinPrompts : public RuinTest {
 protected:
  void SetUp() override {
    RuinTest::SetUp();
    ps1_w32(kTextStatusWord, 0);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
    // Voice clips n (group 0, file 0, entry n) seek to sector 1000 + n of file 3.
    kit_words(kXaGroupFileTable, {0x80090400});
    kit_words(0x80090400, {3});
    kit_words(kXaGroupEntryTable, {0x80090500});
    kit_words(0x80090500, {0x80090600});
    for (u32 n = 0; n < 32; ++n) kit_words(0x80090600 + 8 * n, {1000 + n, 0});
    fade_kit::lay_tables();
    // The controller's flags byte starts clear here, to see the bit 0 the
    // operations set (run by its kind, it is live).
    c = Pool_take_classE0_object();
    ps1_w8(c, 0);
    ps1_w8(c + 8, 1);
    kit_words(kAreaLists, {kRows});
    foe = actor(0x30);
    player_at(2 * 512 + 100, -193, 2 * 512 + 100);
  }
  // The area's list: one row per operation (box origin cell (1, 1), 2 x 2 cells).
  void rows(std::initializer_list<OpRoutine*> ops, i8 message = 7) {
    u32 i = 0;
    for (OpRoutine* op : ops) {
      ps1_w32(kOps + 4 * i, game_fn_addr(op));
      const Ps1Address r = kRows + 16 * i;
      kit_words(r, {u32{i} | u32{c_u8(message)} << 8 | 1u << 16 | 1u << 24, 2u | 2u << 16, 0, 0});
      ++i;
    }
    ps1_w8(kRows + 16 * i, 0xFF);
  }
  u8 state(u32 row = 0) { return ps1_r8(kRows + 16 * row + 8); }
  void frame() { st00::St00_run_entry_op_list(c); }
  // The clips queued (sector - 1000 of the seek requests), the queue emptied.
  static std::vector<u32> take_clips() {
    std::vector<u32> out;
    for (Ps1Address a = kDiscQueueAddr; a < ps1_r32(kDiscQueueWritePtr); a += 16)
      if (ps1_r32(a) == 7) out.push_back(ps1_r32(a + 8) - 1000);
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    return out;
  }
  bool held() { return (ps1_r8(foe + 6) & 1) == 0; }
  Ps1Address c = 0, foe = 0;
};

// Each prompt: inside its box it opens its message (+1 where its test says)
// with its hold, control bit and controller bit; while the window is open
// nothing more; once it closes, its clip, its flag and everything undone; it
// stays done. With flag 0x622 set none opens.
TEST_F(RuinPrompts, EachPromptOpensInItsBoxAndEndsWithItsClipAndFlag) {
  using namespace st00;
  const struct {
    const char* name;
    OpRoutine* op;
    u32 own;
    std::vector<u32> clips;
    bool hold, control, controller;
    i32 message = 7;
    std::function<void()> before = nullptr;
  } cases[] = {
      {"0x610", St00_step_scene_flag_610_prompt, 0x610, {5}, true, true, true},
      {"0x612", St00_step_scene_flag_612_prompt, 0x612, {6}, false, false, false},
      {"0x613", St00_step_scene_flag_613_prompt, 0x613, {}, false, false, false},
      {"0x616", St00_step_scene_flag_616_prompt, 0x616, {14}, true, true, true},
      {"0x617", St00_step_scene_flag_617_prompt, 0x617, {7}, true, true, true},
      {"0x614 facing", St00_step_scene_flag_614_prompt, 0x614, {}, true, true, true, 7,
       [] { ps1_w16(kPlayerRecordAddr + 0x56, 1000); }},
      {"0x614 turned", St00_step_scene_flag_614_prompt, 0x614, {}, true, true, true, 8,
       [] { ps1_w16(kPlayerRecordAddr + 0x56, 1536); }},
      {"0x61B", St00_step_scene_flag_61B_prompt, 0x61B, {}, true, true, true},
      {"0x61C", St00_step_scene_flag_61C_prompt, 0x61C, {}, true, true, true, 8},
      {"0x61C after 0x61B", St00_step_scene_flag_61C_prompt, 0x61C, {}, true, true, true, 7,
       [] { func_8001DA8C(0x61B); }},
      {"0x61E", St00_step_scene_flag_61E_prompt, 0x61E, {}, true, true, true},
      {"0x619", St00_step_scene_flag_619_prompt, 0x619, {}, false, true, false},
  };
  for (const bool off : {false, true}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (off ? " with 0x622" : ""));
      SetUp();
      rows({k.op});
      if (k.before) k.before();
      if (off) func_8001DA8C(0x622);
      frame();
      if (off) {
        EXPECT_EQ(state(), 0);
        EXPECT_EQ(ps1_r32(kTextStatusWord) & kWindow0, 0u);
        continue;
      }
      EXPECT_EQ(state(), 1);
      EXPECT_NE(ps1_r32(kTextStatusWord) & kWindow0, 0u);
      EXPECT_EQ(message_window(0).message, k.message);
      EXPECT_EQ(held(), k.hold);
      EXPECT_EQ(control() & kHeldBit, k.control ? kHeldBit : 0);
      EXPECT_EQ(ps1_r8(c) & 1, k.controller ? 1 : 0);
      if (k.own == 0x619) EXPECT_TRUE(flag(0x618) && flag(0x60B));
      frame();
      EXPECT_FALSE(flag(k.own));
      close_window();
      frame();
      EXPECT_TRUE(flag(k.own));
      EXPECT_EQ(take_clips(), k.clips);
      EXPECT_FALSE(held());
      EXPECT_EQ(control() & kHeldBit, 0);
      EXPECT_EQ(ps1_r8(c) & 1, k.controller ? 1 : 0);
      EXPECT_EQ(flag(0x622), k.own == 0x61E);
      frame();
      EXPECT_EQ(ps1_r32(kTextStatusWord) & kWindow0, 0u);
    }
  }
}

// Run by the class-0xE0 walker, the controller stays live after a prompt
// closes, so the area's next prompt still opens when the player reaches it.
TEST_F(RuinPrompts, ControllerStaysLiveForTheAreasNextPrompt) {
  using namespace st00;
  constexpr u8 kKind = 0x21;
  table(0x8011CB18, {St00_init_entry_op_lists, St00_run_entry_op_list, St00_defer_classE0_free_45D4});
  kit_words(0x8011C99C, {kRows, 0xFFFFFFFF});
  stage_kind(kScratchKindTableE0, kKind, game_fn_addr(St00_dispatch_entry_op_state));
  ps1_w8(c, 1);
  ps1_w8(c + 2, kKind);
  ps1_w8(c + 8, 0);
  rows({St00_step_scene_flag_610_prompt, St00_step_scene_flag_616_prompt});
  ps1_w8(kRows + 16 + 2, 5);  // the second box at cells (5, 1)
  Actor_step_pool_E0();       // mode 0: the lists reset
  Actor_step_pool_E0();
  EXPECT_EQ(state(0), 1);
  close_window();
  Actor_step_pool_E0();
  EXPECT_TRUE(flag(0x610));
  player_at(5 * 512 + 100, -193, 2 * 512 + 100);
  Actor_step_pool_E0();
  EXPECT_EQ(state(1), 1);
  EXPECT_EQ(message_window(0).message, 7);
  close_window();
  Actor_step_pool_E0();
  EXPECT_TRUE(flag(0x616));
}

// Once both breakables have broken, the 0x61B prompt does nothing and the
// 0x61C prompt no longer opens.
TEST_F(RuinPrompts, BreakablesDoneSilenceTheirPrompts) {
  func_8001DA8C(0x608);
  func_8001DA8C(0x609);
  rows({st00::St00_step_scene_flag_61B_prompt, st00::St00_step_scene_flag_61C_prompt});
  frame();
  EXPECT_EQ(state(0), 0);
  EXPECT_EQ(state(1), 0);
  EXPECT_EQ(ps1_r32(kTextStatusWord) & kWindow0, 0u);
}

// The clip rows queue their clip on every frame inside the box until their
// flag is set (0x610 by its prompt), flag 0x622 or not; outside, nothing.
TEST_F(RuinPrompts, ClipRowsQueueTheirClipEveryFrameUntilTheirFlag) {
  func_8001DA8C(0x622);
  rows({st00::St00_step_scene_flag_610_stream_cue, st00::St00_step_scene_flag_615_stream_cue});
  for (u32 i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(take_clips(), (std::vector<u32>{0, 10}));
  }
  func_8001DA8C(0x610);
  frame();
  EXPECT_EQ(take_clips(), (std::vector<u32>{10}));
  player_at(5000, -1, 5000);
  frame();
  EXPECT_TRUE(take_clips().empty());
}

// The pose prompt opens on the frame after 90 frames in a row inside its box
// at y exactly -193; a frame at another height restarts the count.
TEST_F(RuinPrompts, PosePromptNeedsNinetyFramesInARowAtItsHeight) {
  const struct {
    const char* name;
    u32 break_at;  // 0: none
    u32 opens;
  } cases[] = {{"still", 0, 91}, {"moved on frame 50", 50, 50 + 91}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    rows({st00::St00_step_scene_flag_618_pose_prompt});
    u32 opened = 0;
    for (u32 f = 1; f <= 200 && !opened; ++f) {
      ps1_w16(kPlayerRecordAddr + 0x16, c_u16(f == k.break_at ? -192 : -193));
      frame();
      if (state() == 1) opened = f;
    }
    EXPECT_EQ(opened, k.opens);
  }
}

// The delayed prompt: flag 0x620 is cleared on every frame of its first
// state, set or not; with it set inside the box the world holds and 61
// frames later the message opens with the main effects held too; closing
// sets 0x621. Flag 0x622 does not stop it.
TEST_F(RuinPrompts, DelayedPromptWaitsItsCountThenOpens) {
  func_8001DA8C(0x622);
  rows({st00::St00_step_scene_flag_621_delayed_prompt});
  player_at(5000, -1, 5000);
  func_8001DA8C(0x620);
  frame();
  EXPECT_FALSE(flag(0x620));
  EXPECT_EQ(state(), 0);
  player_at(2 * 512 + 100, -1, 2 * 512 + 100);
  frame();
  EXPECT_EQ(state(), 0);
  func_8001DA8C(0x620);
  frame();
  EXPECT_EQ(state(), 1);
  EXPECT_TRUE(held());
  EXPECT_EQ(control() & kHeldBit, kHeldBit);
  EXPECT_EQ(ps1_r8(c) & 1, 0);  // this prompt leaves the controller's flags alone
  u32 frames = 0;
  while (state() == 1 && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_EQ(frames, 61u);
  EXPECT_EQ(message_window(0).message, 7);
  close_window();
  frame();
  EXPECT_TRUE(flag(0x621));
  EXPECT_EQ(control() & kHeldBit, 0);
}

// The area-clear dialog: after the plate (0x607) inside its box it sets 0x615
// and opens its message; it waits while a live class-0x20 record stands in
// the box, then opens the next message and sets 0x61F. With 0x622 it runs
// without messages.
TEST_F(RuinPrompts, AreaClearDialogWaitsForTheBoxToBeClear) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "with 0x622" : "prompts on");
    SetUp();
    rows({st00::Stg_step_area_clear_dialog});
    if (off) func_8001DA8C(0x622);
    ps1_store<i16>(foe + 0x14, 1 * 512 + 10);
    ps1_store<i16>(foe + 0x18, 2 * 512 + 10);
    frame();
    EXPECT_EQ(state(), 0);
    func_8001DA8C(0x607);
    frame();
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(flag(0x615));
    EXPECT_EQ((ps1_r32(kTextStatusWord) & kWindow0) != 0, !off);
    close_window();
    for (u32 i = 0; i < 3; ++i) frame();
    EXPECT_EQ(state(), 1);
    ps1_w8(foe, 0);  // defeated
    frame();
    EXPECT_EQ(state(), 2);
    EXPECT_TRUE(flag(0x61F));
    if (!off) EXPECT_EQ(message_window(0).message, 8);
    close_window();
    frame();
    EXPECT_EQ(state(), 3);
  }
}

// The disc cue's start delay is one count for every row of the operation.
TEST_F(RuinPrompts, DiscCueDelayIsSharedByItsRows) {
  rows({st00::St00_step_script_disc_cue, st00::St00_step_script_disc_cue});
  u32 frames = 0;
  while (state(0) == 1 || state(0) == 0) {
    frame();
    if (++frames > 100) break;
  }
  // Two rows count the one word: its 61st count is the first row's on frame
  // 31, so the second row goes on in that frame and the first on the next.
  EXPECT_EQ(frames, 32u);
  EXPECT_EQ(state(0), 2);
  EXPECT_EQ(state(1), 2);
  EXPECT_EQ(ps1_r32(0x8011CCE0), 61u);
  EXPECT_EQ(control() & kHeldBit, kHeldBit);
}

class RuinSwitches : public RuinTest {
 protected:
  void SetUp() override {
    RuinTest::SetUp();
    table(0x8011CCE4,
          {st00::St00_init_object_unless_flag_607, st00::St00_wait_flag_607_swap_idx_node,
           st00::St00_step_grow_y_scale_then_shake, st00::St00_wait_flag_61F_set_flag_60A,
           st00::St00_step_shrink_y_scale_then_free, st00::St00_wait_player_near_set_flag_607,
           st00::St00_step_shrink_y_scale_to_zero, st00::St00_idle_flag_607_object_state,
           st00::St00_defer_classE0_free_5E50});
    kit_words(0x8013A000, {0x40500, 0xBEEF0000, 0, 0});
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = ModelEntryRow{0xE0, 0x31, 0, 0, 0x80170000, 0, 0};
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 20) = ModelEntryRow{0xE0, 0x31, 1, 0, 0x80170000, 0, 0};
    ps1_w32(kStageModelEntryTableAddr, 2);
  }
  static Ps1Address prop(u8 subtype, i16 x, i16 y, i16 z) {
    const Ps1Address p = Pool_take_classE0_object();
    ps1_w8(p, 1);
    ps1_w8(p + 2, 0x31);
    ps1_w8(p + 3, subtype);
    ps1_store<i16>(p + 0x38, x);
    ps1_store<i16>(p + 0x3A, y);
    ps1_store<i16>(p + 0x3C, z);
    return p;
  }
  static void step(Ps1Address p) { st00::St00_dispatch_flag_607_object_state(p); }
};

// A barrier made while 0x607 is set frees itself; otherwise the plate must
// be stepped on: then the barrier swaps its
// tile's word, rises over 8 frames and shakes the camera; at 0x61F it sets
// 0x60A and sinks over 64 frames, giving the tile word back on the frame its
// count was 17 and freeing itself (voice 15 keyed off) on the last.
TEST_F(RuinSwitches, PlateRaisesTheBarrierWhichSinksAtTheDialogsEnd) {
  func_8001DA8C(0x607);
  const Ps1Address early = prop(0, 256, -1, 3 * 512 + 256);
  step(early);
  EXPECT_EQ(ps1_r8(early), 0);  // freed at once
  EXPECT_TRUE(flag(0x607));
  // A visit where the plate has not been stepped on.
  Sce_flag_clear(0x607);
  const Ps1Address barrier = prop(0, 256, -1, 3 * 512 + 256), plate = prop(1, 1000, -1, 1000);
  step(barrier);
  EXPECT_EQ(ps1_r8(barrier) & 6, 6);
  step(plate);
  EXPECT_EQ(ps1_r8(barrier + 8), 1);
  EXPECT_EQ(ps1_r8(plate + 8), 5);
  const Ps1Address word = kTileIndexAddr + 12 * ps1_r32(barrier + 0x44) + 8;
  const u32 before = ps1_r32(word);
  EXPECT_EQ(ps1_r32(barrier + 0x2C), before);
  EXPECT_EQ(ps1_r32(barrier + 0x30), 0xBEEF0000u);
  // The plate: within 60 in x and z and the height window.
  player_at(1061, -1, 1000);
  step(plate);
  EXPECT_FALSE(flag(0x607));
  player_at(1060, -1, 1000);
  kit_take_sounds();
  step(plate);
  EXPECT_TRUE(flag(0x607));
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{286}));
  for (u32 i = 0; i < 16; ++i) step(plate);
  EXPECT_EQ(ps1_r8(plate + 8), 7);
  EXPECT_EQ(ps1_load<i16>(plate + 0x20), 0);
  step(barrier);
  EXPECT_EQ(ps1_r32(word), 0xBEEF0000u);
  std::vector<i16> scales;
  for (u32 i = 0; i < 8; ++i) {
    step(barrier);
    scales.push_back(ps1_load<i16>(barrier + 0x20));
  }
  EXPECT_EQ(scales, (std::vector<i16>{512, 1024, 1536, 2048, 2560, 3072, 3584, 4096}));
  EXPECT_EQ(ps1_r8(barrier + 8), 3);
  step(barrier);
  EXPECT_EQ(ps1_r8(barrier + 8), 3);
  func_8001DA8C(0x61F);
  step(barrier);
  EXPECT_TRUE(flag(0x60A));
  u32 given_back = 0, frames = 0;
  while (ps1_r8(barrier) != 0 && frames < 100) {
    const u8 count = ps1_r8(barrier + 0x0B);
    step(barrier);
    ++frames;
    if (!given_back && ps1_r32(word) == before) given_back = count;
  }
  EXPECT_EQ(given_back, 17u);
  EXPECT_EQ(frames, 64u);
}

class RuinBreakables : public RuinTest {
 protected:
  void SetUp() override {
    RuinTest::SetUp();
    table(0x8011CD2C, {st00::Stg_init_flagged_ruin_object, st00::Stg_step_breakable_ruin_hit,
                       st00::St00_idle_flag_607_object_state});
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = ModelEntryRow{0xE0, 0x32, 0, 0, 0x80170000, 0, 0};
    ps1_w32(kStageModelEntryTableAddr, 1);
    b = Pool_take_classE0_object();
    ps1_w8(b, 1);
    ps1_w8(b + 2, 0x32);
    ps1_w8(b + 3, 0x01);  // the second breakable: flag 0x609, hit record 1
    ps1_store<i16>(b + 0x38, 1000);
    ps1_store<i16>(b + 0x3A, -1);
    ps1_store<i16>(b + 0x3C, 1200);
    st00::St00_dispatch_flagged_ruin_object_state(b);
  }
  void hit(u32 word) { ps1_w32(0x80122630, word); }
  void frame() {
    ps1_w32(kNearObjectCountAddr, 0);
    st00::St00_dispatch_flagged_ruin_object_state(b);
  }
  Ps1Address b = 0;
};

// A breakable takes damage through its hit record until the damage exceeds
// its life (100), or breaks at once when the word has bit 29: then its flag,
// sound 162 and the next mode. Every frame it is in the near-object queue
// 40 above its position with its hit record as the target.
TEST_F(RuinBreakables, HitRecordsWearItDownOrBreakItAtOnce) {
  EXPECT_EQ(ps1_r8(b + 8), 1);
  EXPECT_EQ(ps1_r8(b + 0x0A), 100);
  EXPECT_EQ(ps1_load<i16>(b + 0x3A), -33);
  const struct {
    const char* name;
    std::vector<u32> hits;
    bool broken;
    u8 life;
  } cases[] = {
      {"worn", {40, 40}, false, 20},
      {"worn out", {40, 40, 21}, true, 20},
      {"life equal", {100}, false, 0},
      {"bit 29", {0x20000001}, true, 100},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    std::vector<i32> sounds;
    for (const u32 w : k.hits) {
      hit(w);
      kit_take_sounds();
      frame();
      for (const i32 s : kit_take_sounds()) sounds.push_back(s);
      EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
      EXPECT_EQ(ps1_load<i16>(kNearObjectQueueAddr + 2), -73);
    }
    EXPECT_EQ(flag(0x609), k.broken);
    EXPECT_FALSE(flag(0x608));
    EXPECT_EQ(ps1_r8(b + 8), k.broken ? 2 : 1);
    EXPECT_EQ(ps1_r8(b + 0x0A), k.life);
    EXPECT_EQ(sounds.back(), k.broken ? 162 : 160);
  }
}

// Examined (the player's target word names it), it sets 0x60E and can no
// longer be examined; once 0x61D is set the same happens without the flag.
TEST_F(RuinBreakables, ExaminingItSetsTheFlagOfItsPrompt) {
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told ? "after 0x61D" : "first time");
    SetUp();
    if (told) func_8001DA8C(0x61D);
    ps1_w32(kPlayerRecordAddr + 0x184, b);
    frame();
    EXPECT_EQ(flag(0x60E), !told);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
    EXPECT_EQ(ps1_r32(b + 0x10), 0u);
  }
}

// After its fall a breakable drops a piece (flags 5: its point at +0x38)
// behind its yaw by rsin and rcos x 25 / 1024, truncated, and goes to mode 9;
// with no free effect slot it still goes on.
TEST_F(RuinBreakables, FallenOneDropsItsPieceBehindItsYaw) {
  const struct {
    i16 yaw;
    i16 x, z;
  } cases[] = {{0, 1000, 1100}, {1024, 900, 1200}, {2048, 1000, 1300}, {2560, 1070, 1270}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.yaw);
    TearDown();
    SetUp();
    ps1_store<i16>(b + 0x30, k.yaw);
    st00::St00_spawn_kind5_fx_behind_heading(b);
    EXPECT_EQ(ps1_r8(b + 8), 9u);
    const Ps1Address e = kEffectBank0.first;
    EXPECT_EQ(ps1_r8(e), 5u);
    EXPECT_EQ(ps1_r8(e + 2), 0x80u);
    EXPECT_EQ(ps1_r8(e + 3), 0x82u);
    EXPECT_EQ(ps1_load<i16>(e + 0x38), k.x);
    EXPECT_EQ(ps1_load<i16>(e + 0x3A), -33);
    EXPECT_EQ(ps1_load<i16>(e + 0x3C), k.z);
  }
  TearDown();
  SetUp();
  fill_effects();
  st00::St00_spawn_kind5_fx_behind_heading(b);
  EXPECT_EQ(ps1_r8(b + 8), 9u);
}

// A breakable whose flag is already set frees itself at once.
TEST_F(RuinBreakables, BrokenOneFreesItselfAtItsSetUp) {
  func_8001DA8C(0x609);
  const Ps1Address again = Pool_take_classE0_object();
  ps1_w8(again, 1);
  ps1_w8(again + 2, 0x32);
  ps1_w8(again + 3, 0x01);
  st00::St00_dispatch_flagged_ruin_object_state(again);
  EXPECT_EQ(ps1_r8(again), 0);
}

}  // namespace
