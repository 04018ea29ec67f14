// Stage and area entry over the stage tables as the boot executable lays them,
// run in a task slot where the entry waits for the disc queue; the fade effect
// step; the stage's kind tables and node pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"

namespace {

// Shared by the three routines below, which append their names. joined() gives them in call order,
// so one string checks both which routines ran and in what sequence.
KitCallLog g_routines;
void setup_routine() { g_routines.add("setup"); }
void entry_routine() { g_routines.add("entry"); }
void area_routine() { g_routines.add("area"); }
// An area routine that serves the request: the mode it leaves decides step 5.
u8 g_mode_after_area;
// Adds nothing to g_routines. Its whole effect is the changed request mode, which the entry code
// sees once the routine returns.
void area_routine_serving() { stage_change_request().mode = g_mode_after_area; }
// Set after the entry call returns, so false after a frame means the entry is still waiting inside
// its task slot.
bool g_entered;
// Body of a task slot. The endless yield at the end keeps the function from returning, so a test
// that wants to run the entry again has to close the slot first.
void run_stage_entry() {
  Stage_main_step();
  g_entered = true;
  for (;;) Thread_yield_with_value(1);
}
void run_area_entry() {
  Stage_enter_selected_area();
  g_entered = true;
  for (;;) Thread_yield_with_value(1);
}

constexpr u32 kStage = 3;
constexpr Ps1Address kPacks = 0x80088000;

// Starts each test with stage 3 area 1 selected and both of its packs marked as loaded. Entry then
// has nothing to read and can be called directly; a test that wants a load changes the area or a
// loaded_ field and runs the entry in a slot, where it can wait.
class StageEntryTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    g_routines = {};
    g_entered = false;
    // Ties a console address to a host function. The stage tables below hold these addresses, so
    // both sides must agree for a routine to be reached.
    rows_.add(0x80120000, setup_routine, "setup");
    rows_.add(0x80120010, entry_routine, "entry");
    rows_.add(0x80120020, area_routine, "area");
    rows_.add(0x80120030, area_routine_serving, "area_serving");
    rows_.install();
    ps1_w32(kStageSetupTable + 4 * kStage, 0x80120000);
    ps1_w32(kStageEntryTable + 4 * kStage, 0x80120010);
    ps1_w32(kStageAreaTable + 4 * kStage, 0x80120020);
    ps1_w16(kStageReverbPresets + 2 * kStage, 6);
    ps1_w32(kStagePackLists + 4 * kStage, kPacks);
    // Halfwords with the low one first: 0x0021001E is 30 then 33. The map pack comes first, so
    // area n has its pack at halfword n + 1, and area 1 gives 34.
    kit_words(kPacks, {0x0021001E, 0x00230022});  // map pack 30, areas 33, 34, 35
    // A row is 12 bytes: the halfword count, the source and the destination.
    kit_words(kStageHalfwordRows + 12 * kStage, {3, 0x80088100, 0x800981BC});
    kit_words(0x80088100, {0x00320031, 0x00000033});
    ps1_w8(kStageChoiceSlotBytes + kStage, 0xFF);
    // Equal write and head pointers mean an empty queue.
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
    auto& b = game_block();
    b.stage = kStage;
    b.area = 1;
    b.loaded_map_pack = 30;
    b.loaded_area_pack = 34;
    Thread_init_slots();
  }
  // Runs the task slots only. A queued request stays pending until the test calls
  // Cd_request_finish, which lets a test look at the state between two reads.
  void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) Thread_slots_run();
  }
  // Entries are 16 bytes and are counted from the fixed start of the queue, not from its head
  // pointer.
  u32 queued() { return (ps1_r32(kDiscQueueWritePtr) - kDiscQueueAddr) / 16; }
  u32 queued_pack(u32 i) { return ps1_r32(kDiscQueueAddr + 16 * i + 4); }
  std::string log() { return stand_in_log().joined(); }
  KitRows rows_;
};

// Stage_main_step runs outside a task slot here, which works because packs 30 and 34 already match
// and there is no read to wait for.
TEST_F(StageEntryTest, EnteringTheLoadedStageQueuesNoPackAndResetsTheStageWork) {
  auto& b = game_block();
  b.start_flags = kStartContinue;
  // One more entry on a 16-bit count of 0xFFFF wraps to the 0 expected below.
  b.stage_entry_count = 0xFFFF;
  std::memset(b.trigger_bits, 0xAB, sizeof b.trigger_bits);
  func_8001DA8C(1600);  // a scene-local flag
  ps1_w32(kSceneWorkAddr, 0x01020301);
  Stage_main_step();
  EXPECT_EQ(g_routines.joined(), "setup entry");
  EXPECT_EQ(log(), "");
  // The scene runner is reset; a continued game keeps its scene-local flags.
  EXPECT_EQ(ps1_r32(kSceneWorkAddr), 0u);
  EXPECT_EQ(Sce_flag_test(1600), 1);
  // Preset 6 comes from the stage's halfword in the set-up; presets are 4 bytes apart.
  EXPECT_EQ(ps1_rec<SoundMixWork>(kSoundMixWorkAddr).reverb_selected, kReverbPresetsAddr + 4 * 6);
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(ps1_r16(0x800981BC), 0x31);
  EXPECT_EQ(ps1_r16(0x800981C0), 0x33);
  EXPECT_EQ(ps1_r16(0x800981C2), 0);  // three halfwords only
  EXPECT_EQ(b.stage_entry_count, 0);
  EXPECT_EQ(b.choice_setup_stage5 + b.choice_setup_stage6, 2);
  for (u8 v : b.trigger_bits) EXPECT_EQ(v, 0);

  // Stages 5, 6 and 15 keep their choice-setup bytes.
  b.stage = 15;
  b.choice_setup_stage5 = 0;
  b.choice_setup_stage6 = 0;
  // The fixture fills rows for stage 3 alone, so stage 15 needs its own. Reusing kPacks keeps 30
  // and 34 the wanted packs, so this second direct call does not wait either.
  ps1_w32(kStageSetupTable + 4 * 15, 0x80120000);
  ps1_w32(kStageEntryTable + 4 * 15, 0x80120010);
  ps1_w32(kStagePackLists + 4 * 15, kPacks);
  Stage_main_step();
  EXPECT_EQ(b.choice_setup_stage5 + b.choice_setup_stage6, 0);
}

TEST_F(StageEntryTest, ANewMapPackIsLoadedAndTheTileIndexBuiltOnceTheQueueIsIdle) {
  auto& b = game_block();
  // Only the map pack differs from the wanted one, yet pack 34 is queued again after it: a new map
  // pack brings the area pack along even when that one was marked as loaded.
  b.loaded_map_pack = 12;
  tile_at(5).attribute = 77;
  func_8001DA8C(1600);
  Thread_open_slot(0, run_stage_entry);
  frames(1);
  EXPECT_FALSE(g_entered);
  ASSERT_EQ(queued(), 2u);
  EXPECT_EQ(queued_pack(0), 30u);
  EXPECT_EQ(queued_pack(1), 34u);
  // The loaded_ fields already name the new packs while both reads are pending, so they cannot
  // serve as a sign that the data has arrived.
  EXPECT_EQ(b.loaded_map_pack, 30);
  EXPECT_EQ(b.loaded_area_pack, 34);
  EXPECT_EQ(tile_at(5).attribute, 0);  // the index is cleared first
  // Finishes one of the two requests. The entry must keep waiting until the second is done as
  // well.
  Cd_request_finish();
  frames(1);
  EXPECT_FALSE(g_entered);
  Cd_request_finish();
  frames(1);
  EXPECT_TRUE(g_entered);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(Sce_flag_test(1600), 0) << "a new stage clears the scene-local flags";
  EXPECT_EQ(g_routines.joined(), "setup entry");

  // A stage without a map pack queues none; its area pack still comes.
  stand_ins_reset();
  g_entered = false;
  // The map halfword is now 0xFFFF, which reads as -1 and means no map pack. Area 0 takes the next
  // halfword, 0x21, or pack 33.
  kit_words(kPacks, {0x0021FFFF, 0x00230022});
  b.area = 0;
  // The first entry's task is still in its yield loop and holds slot 0.
  Thread_close_slot(0);
  Thread_open_slot(0, run_stage_entry);
  frames(1);
  ASSERT_EQ(queued(), 1u);
  EXPECT_EQ(queued_pack(0), 33u);
  EXPECT_EQ(b.loaded_map_pack, -1);
}

TEST_F(StageEntryTest, AreaEntryLoadsTheAreasPackAndResetsThePerAreaWork) {
  auto& b = game_block();
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.control_flags = 0x41;
  ps1_w32(kPlayerRecordAddr + 8, 0x01020304);
  p.arming = 1;
  p.arming_special = 1;
  p.weapon_selected = 4;
  p.unk_173 = 2;
  b.tile_prop_counter = 9;
  func_8001DA8C(511);
  ps1_w16(0x1F800006, 7);
  // The two records differ in bit 0x20 of the last argument, and both must be gone after the
  // entry.
  const Ps1Address kept = kit_place(kPool20, 0, 1, 0, 0x23);
  const Ps1Address other = kit_place(kPool20, 1, 1, 0, 0x03);
  b.area = 2;  // pack 35
  kit_words(kPaletteStretches, {0, 0});
  // 0x7FFF is 31 in each of the three five-bit colour channels; the dark copy checked below holds
  // 23 in each.
  ps1_w16(kPaletteBankAddr, 0x7FFF);
  ps1_w16(kLightLevelAddr, 40);
  // Both write pointers are moved one entry past the start, so that their reset can be seen.
  ps1_w32(kContactQueueWriteAddr, kContactQueueAddr + sizeof(ContactRequest));
  ps1_w32(kHitTargetWriteAddr, kHitTargetListAddr + 4);
  ps1_w32(kDebugMenuWorkAddr, 5);  // the debug menu's root word
  ps1_w32(kMarkerMaskAddr, 0xFFFFFFFF);
  Thread_open_slot(0, run_area_entry);
  frames(1);
  EXPECT_FALSE(g_entered);
  ASSERT_EQ(queued(), 1u);
  EXPECT_EQ(queued_pack(0), 35u);
  EXPECT_EQ(b.loaded_area_pack, 35);
  Cd_request_finish();
  frames(1);
  ASSERT_TRUE(g_entered);
  // Area entry runs the stage's setup routine again before the area routine, but not the entry
  // routine.
  EXPECT_EQ(g_routines.joined(), "setup area");
  EXPECT_EQ(log(), "");
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFu);  // every marker slot free again
  EXPECT_EQ(ps1_r16(kPaletteBankAddr + kDarkCopyOffset), 23 | 23 << 5 | 23 << 10) << "the dark palettes are built";
  EXPECT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr);  // the hit queues start again
  EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr);
  EXPECT_EQ(ps1_r32(kDebugMenuWorkAddr), 0u);
  // The pools are emptied, records kept across areas too.
  EXPECT_EQ(ps1_r8(kept), 0);
  EXPECT_EQ(ps1_r8(other), 0);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
  // Bit 0x40 is cleared and bit 0x01 survives.
  EXPECT_EQ(p.control_flags, 0x01);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 8), 0u);
  // Low byte first this is 4 and then 2, the values given to weapon_selected and unk_173 above.
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x170), 0x0204);
  EXPECT_EQ(b.tile_prop_counter, 0);
  EXPECT_EQ(Sce_flag_test(511), 0);
  EXPECT_EQ(ps1_r16(0x1F800006), 3584);
  EXPECT_EQ(ps1_r16(0x1F800076), 3584);
}

TEST_F(StageEntryTest, ReenteringTheAreaOrMovingWithinTheStageLoadsNothing) {
  auto& b = game_block();
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // The same area again: no pack, the queue idle, no yield; the pools emptied.
  const Ps1Address live = kit_place(kPool20, 2, 1, 0, 0x23);
  Stage_enter_selected_area();
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(ps1_r8(live), 0);

  // A move within the stage keeps the pools and the player's flags.
  stand_ins_reset();
  stage_change_request().mode = kRequestMove;
  b.area = 2;
  p.control_flags = 0x40;
  p.arming = -1;
  ps1_w16(kPlayerRecordAddr + 0x170, 0x0505);
  const Ps1Address dropped = kit_place(kPool20, 1, 1, 0, 0x03);
  Stage_enter_selected_area();
  EXPECT_EQ(queued(), 0u);
  // The record is still in use, its first byte 1: a move empties no pool.
  EXPECT_EQ(ps1_r8(dropped), 1);
  EXPECT_EQ(p.control_flags, 0x40);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x170), 0x0505);

  // During a scene the player's flags are left alone even on a change.
  stage_change_request().mode = 0;
  // The move left pack 34 marked as loaded although area 2 wants 35. Without this line the next
  // call would queue a read and wait outside a task slot.
  b.loaded_area_pack = 35;
  ps1_rec<SceneWork>(kSceneWorkAddr).active = 1;
  p.arming = 0;
  ps1_w8(0x1F800074, 5);
  Stage_enter_selected_area();
  EXPECT_EQ(p.control_flags, 0x40);
  EXPECT_EQ(ps1_r8(0x1F800074), 5);
  // The scene protects the flags and the scratchpad byte, but not this halfword, which goes from
  // 0x0505 to 0.
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 0x170), 0);
}

TEST_F(StageEntryTest, ThePlayersFlagsFollowTheRequestModeTheAreaRoutineLeaves) {
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  ps1_w32(kStageAreaTable + 4 * kStage, 0x80120030);
  // Each pair changes the mode in the opposite direction. Code that tested the mode as it was
  // before the area routine would fail both passes.
  for (const auto& [before, after] : {std::pair<u8, u8>{0, kRequestMove}, {kRequestMove, 0}}) {
    SCOPED_TRACE(int{before});
    stage_change_request().mode = before;
    g_mode_after_area = after;
    p.control_flags = 0x41;
    ps1_w32(kPlayerRecordAddr + 0x08, 0x1234);
    Stage_enter_selected_area();
    const bool cleared = after != kRequestMove;
    EXPECT_EQ(p.control_flags, cleared ? 0x01 : 0x41);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x08), cleared ? 0u : 0x1234u);
  }
}

TEST_F(StageEntryTest, AStageTableWithoutItsRoutineIsFatal) {
  ps1_w32(kStageEntryTable + 4 * kStage, 0);
  EXPECT_DEATH(Stage_main_step(), "stage entry table: entry 3 of the table at 0x80089714 is 0");
  // 0x100 halfwords are 512 bytes, but only 256 remain between 0x801FFF00 and the end of the 2 MB
  // of main RAM.
  kit_words(kStageHalfwordRows + 12 * kStage, {0x100, 0x801FFF00, 0x80098000});
  EXPECT_DEATH(Stage_copy_halfwords(kStage), "Stage_copy_halfwords source");
}

TEST_F(StageEntryTest, KindTablesFollowTheModeByte) {
  Stage_select_kind_tables();
  EXPECT_EQ(ps1_r32(0x80098844), 0x8008EDC4u);
  EXPECT_EQ(ps1_r32(0x8009892C), 0x8008F048u);
  game_block().mode = 2;
  Stage_select_kind_tables();
  // The pointers checked all move by the same 668 bytes, so the second set of tables must keep the
  // layout of the first.
  EXPECT_EQ(ps1_r32(0x80098844), 0x8008EDC4u + 668);
  EXPECT_EQ(ps1_r32(0x8009884C), 0x8008EF64u + 668);
  EXPECT_EQ(ps1_r32(0x80098928), 0x8008EFC4u + 668);
  EXPECT_EQ(ps1_r32(0x8009892C), 0x8008F048u + 668);
}

TEST_F(StageEntryTest, NodePairsAreReadAfterTheHeaderWords) {
  const Ps1Address set = 0x80170000, list = 0x80171000;
  // Entry 2 of the set lies after six header words. The stored address has no 0x80 segment byte;
  // the reader has to supply it to reach the list.
  ps1_w32(set + 4 * (2 + 6), 0x00171000);
  // Three words, then pairs of two: pair 1 is the last two words. Their top bytes are not part of
  // the addresses; that of the second word, 0xC7, comes out as a value of its own.
  kit_words(list, {0x00000302, 0xAAAA, 0xBBBB, 0x11111111, 0x22222222, 0x5F123456, 0xC7654321});
  Stage_node_pair_read(0x80172000, set, 2, 1);
  EXPECT_EQ(ps1_r32(0x80172000), 0x302u);
  EXPECT_EQ(ps1_r32(0x80172004), 0xC7u);
  EXPECT_EQ(ps1_r32(0x80172008), 0x80123456u);
  EXPECT_EQ(ps1_r32(0x8017200C), 0x80654321u);
}

class FadeStepTest : public GameTest {
 protected:
  Ps1Address e = kEffectBank0.first;
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    kit_words(kFadeRowsA + 8, {0x0010'0040, 0x0000'0200});  // row 1: end 64, new speed 16, fade size 512
    kit_words(kFadeRowsB + 8, {400});
    kit_words(kFadeRowsC + 8, {0x0020'0300});  // limit 768, level step 32
    ps1_w8(e + 0x0D, 1);
  }
  // Writes every field a step reads or changes, with step, turn counter and colour back at 0, so
  // no case inherits from the one before.
  void fade(u8 mode, i16 scale, i16 speed, i16 accel = 0, u8 level = 0) {
    ps1_w8(e + 0x03, mode);
    ps1_w16(e + 0x3E, static_cast<u16>(scale));
    ps1_w16(e + 0x44, static_cast<u16>(speed));
    ps1_w16(e + 0x46, static_cast<u16>(accel));
    ps1_w8(e + 0x0A, level);
    ps1_w8(e + 0x08, 0);
    ps1_w8(e + 0x0B, 0);
    ps1_w32(e + 0x40, 0);
  }
  // Signed, since mode 1 can leave the scale below 0.
  i16 scale() { return static_cast<i16>(ps1_r16(e + 0x3E)); }
  u32 colour() { return ps1_r32(e + 0x40); }
  u8 step() { return ps1_r8(e + 0x08); }
};

TEST_F(FadeStepTest, ModesColourTheEffectAndEndIt) {
  // Holds the inputs of one step and what it must leave. A step of 1 marks the end of the effect;
  // a colour of 0 there means the step ended before writing one, as opposed to 0x02000000, which
  // is black.
  struct Case {
    u8 mode;
    i16 scale, speed, accel;
    u8 level;
    u32 colour;
    u8 step;
    i16 scale_after;
  };
  // The speed is added before any test or colour. In mode 2, 800 + 10 passes the limit of 768, so
  // the level rises by 32 and the grey is 128 minus it: 96 from level 0, held at 0 from level 132.
  const Case cases[] = {
      {0, 100, 8, 0, 0, 0x02808080, 0, 108},        // growing
      {0, 300, -44, 0, 0, 0x02606060, 0, 256},      // (256 - 64) x 128 / 256 = 96
      {0, 60, -10, 0, 0, 0, 1, 0},                  // below the end size: ends
      {0, 700, -10, 0, 0, 0x02808080, 0, 690},      // above the fade size
      {1, 10, -20, 0, 0, 0, 1, -10},                // at or below 0: ends
      {1, 300, -100, 0, 0, 0x02202020, 0, 200},     // 96 - (200 * 128) / 400 = 32
      {2, 800, 10, 0, 100, 0x02000000, 0, 810},     // level 132: black
      {2, 800, 10, 0, 0, 0x02606060, 0, 810},       // level 32
      {2, 800, -1, 0, 0, 0, 1, 799},
      {4, 500, -5, 0, 0, 0x023D3D3D, 0, 495},       // grey 495 / 8 = 61
      {4, 100, -5, 0, 0, 0, 1, 0},
      {5, 0, 0, 0, 3, 0x02404040, 0, 0},            // level 4: (8 - 4) * 16
      {5, 0, 0, 0, 7, 0x02000000, 1, 0},
      {6, 2100, 0, 0, 100, 0x02121212, 0, 2100},    // level 110: grey 18
      {6, 2100, 0, 0, 118, 0, 1, 0},                // level 128: ends, the colour left
      {6, 2100, 0, 0, 120, 0x02000000, 1, 0},       // level 130: black, and ends
  };
  for (const Case& c : cases) {
    fade(c.mode, c.scale, c.speed, c.accel, c.level);
    Stage_fade_step(e);
    EXPECT_EQ(colour(), c.colour) << int(c.mode) << " " << c.scale;
    EXPECT_EQ(step(), c.step) << int(c.mode) << " " << c.scale;
    EXPECT_EQ(scale(), c.scale_after) << int(c.mode) << " " << c.scale;
  }
  // Mode 0 shrinking: the row's new speed, the acceleration stopped.
  fade(0, 300, -44, 3);
  Stage_fade_step(e);
  // 16 is the upper half of row 1's first word. The step has brought the scale to 256, under the
  // fade size of 512, with a negative speed.
  EXPECT_EQ(static_cast<i16>(ps1_r16(e + 0x44)), 16);
  EXPECT_EQ(ps1_r16(e + 0x46), 0);
}

TEST_F(FadeStepTest, TheMatrixIsTheScaleTurnedByTheTurnCounter) {
  // 4088 + 8 = 4096, which is 1.0 in the matrix's fixed-point format, so the entries below show
  // the turn alone.
  fade(0, 4088, 8);
  ps1_w8(e + 0x0B, 7);
  Stage_fade_step(e);
  EXPECT_EQ(ps1_r8(e + 0x0B), 8);
  const auto& m = ps1_rec<GteMatrix>(e + 0x18);
  // 128 x 8 = 1024: a quarter turn about y.
  EXPECT_EQ(m.m[0][0], 0);
  EXPECT_EQ(m.m[1][1], 4096);
  // The absolute value leaves the direction of the turn open.
  EXPECT_EQ(std::abs(m.m[0][2]), 4096);
  EXPECT_EQ(std::abs(m.m[2][0]), 4096);
  EXPECT_EQ(m.t[0] | m.t[1] | m.t[2], 0);
}

TEST_F(FadeStepTest, AZeroScaleInTheFadeSizeEndsInTheDivideTrap) {
  // With the usual end size of 64 the effect would end before dividing. At -16, a scale of 10 - 10
  // = 0 gets past that test and becomes the divisor.
  kit_words(kFadeRowsA + 8, {0x0010'FFF0, 0x0000'0200});  // end size -16
  fade(0, 10, -10);
  EXPECT_DEATH(Stage_fade_step(e), "break 7, 0");
}

}  // namespace
