// The main gate's area handlers and its four scene controllers on stage
// 0x1A: the area rows that start each scene (and scene 0 under flag 0x7B0),
// the skip windows of the four run steps, the opening played to its end and
// skipped once seen, the arena intro skipped (pack 19 reloaded before the
// move into the arena), the title sequence waiting for its stream and
// leaving the boss in slot 31 with the gate tiles opened, the finale to its
// change of stage, and the screen tiles and red fan the cue handlers draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"
#include "tests/game/stages/st1a/screen_chain.h"


namespace {

using namespace st1a;

constexpr Ps1Address kCueRow = 0x80008200;
constexpr Ps1Address kBossParams = 0x801C7000;
// The live class-0x40 records of a kind.
std::vector<Ps1Address> live40(u8 kind) {
  std::vector<Ps1Address> out;
  for (u32 s = 0; s < kPool40.slots; ++s) {
    const Ps1Address r = kPool40.first + kPool40.size * s;
    if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind) out.push_back(r);
  }
  return out;
}
// The sub-step the stand-in cue handler holds the run step in (the cue
// handlers of the scenes move it; here the test does).
u8& cue_sub() {
  static u8 s = 0;
  return s;
}
// Counts handler calls since the last SetUp. An unchanged count over several frames shows that the
// cue script was not run in them.
u32& cue_calls() {
  static u32 n = 0;
  return n;
}
// Writes cue_sub() over the scene's sub-step byte on each call, so whatever the run step had
// stored there is lost once a cue row runs. To let a scene go on, change cue_sub(), not the byte.
i32 cue_handler(Ps1Address w) {
  ++cue_calls();
  ps1_w8(w + 5, cue_sub());
  return 0;
}

constexpr Ps1Address kAreaLists = 0x801C2000, kKind20 = 0x801C3000;
constexpr Ps1Address kArenaIntroControl = 0x801396FC, kTitleSequenceControl = 0x80139710;
constexpr u32 kStepTables[4] = {0x8012E94C, 0x8012FED8, 0x80130508, 0x80130514};
constexpr u32 kCameraScripts[5] = {0x8012EB4C, 0x8012F894, 0x8012FFB4, 0x80130010, 0x80130674};
constexpr u32 kCueLists[5] = {0x8012F580, 0x8012FE48, 0x80130000, 0x80130498, 0x80131270};
constexpr u32 kSpawns[3] = {0x8012E958, 0x8012F7A4, 0x8012FF64};

// Fixture that lays out in guest memory the tables which the area rows and scene steps read, with
// idle handlers behind the actors they make. Tests either call one row or step directly, or run
// whole frames through the player that play() builds.
class GateScenes : public ObjectTest {
 protected:
  // Runs once per test by itself, and again inside the tests that loop over cases, so it must stay
  // repeatable and put back whatever a case may change.
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    // On a repeated SetUp the new table is built before the assignment destroys the old one;
    // install() comes after both, so the rows installed last are the new ones.
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kCueRow, cue_handler, "cue_handler");
    rows_->install();
    cue_sub() = 0;
    cue_calls() = 0;
    // The boss's kind parameters: its spawn reads its hit points.
    ps1_w32(kKindParamTable40, kBossParams);
    // Two levels of lookup: the table word points at an array of pointers indexed by kind, and the
    // boss's entry points at its record 0x80 bytes on. The pointer array must therefore end before
    // offset 0x80.
    ps1_w32(kBossParams + 4 * kBossKind, kBossParams + 0x80);
    ps1_w8(kBossParams + 0x80 + 8, 64);
    // The arena foe and the boss, once the scenes make them, stand idle.
    ps1_w32(kScratchKindTable40, kBossParams + 0x100);
    // Both kinds share one list of four handler slots at +0x200, each naming the idle row. Kind
    // 0x13 has its pointer at 0x100 + 4 * 0x13 = 0x14C, well short of that list.
    for (const u32 k : {0x13u, u32{kBossKind}}) ps1_w32(kBossParams + 0x100 + 4 * k, kBossParams + 0x200);
    for (u32 slot = 0; slot < 4; ++slot) ps1_w32(kBossParams + 0x200 + 4 * slot, kKitIdleActorRow);
    auto& g = game_block();
    g.stage = 0x1A;
    g.mode = 1;
    ps1_w32(0x8012E8DC, kAreaLists);  // sub-area 0's handler list
    // Row n of the list serves area n. Only rows 0 to 2 and 15 are filled here, so a test that
    // plays frames in another area must add its row first.
    kit_words(kAreaLists, {game_fn_addr(MainGate_step_area_00_raise_pending_chapter),
                           game_fn_addr(MainGate_step_area_01_scene), game_fn_addr(MainGate_step_area_02_intro)});
    ps1_w32(kAreaLists + 4 * 15, game_fn_addr(MainGate_step_area_15_boss_progress));
    // Each of the four step tables holds a scene's setup, run and finish steps in that order. The
    // scene's step byte counts the same way: 1 while it runs, 2 once a skip sends it to the
    // finish.
    kit_words(kStepTables[0], {game_fn_addr(MainGate_setup_area_1_intro), game_fn_addr(MainGate_step_area_1_intro_input),
                               game_fn_addr(MainGate_step_area_1_player_setup)});
    kit_words(kStepTables[1], {game_fn_addr(MainGate_setup_arena_intro), game_fn_addr(MainGate_step_arena_intro_input),
                               game_fn_addr(MainGate_step_arena_start)});
    kit_words(kStepTables[2], {game_fn_addr(MainGate_begin_title_sequence), game_fn_addr(MainGate_step_title_input),
                               game_fn_addr(MainGate_step_arena_entry_setup)});
    kit_words(kStepTables[3], {game_fn_addr(MainGate_setup_finale_scene), game_fn_addr(MainGate_step_finale_input),
                               game_fn_addr(MainGate_finish_finale_scene)});
    for (const u32 c : kCameraScripts) KitScenePlay::camera_script(c);
    for (const u32 c : kCueLists) KitScenePlay::cues(c, {{0, 0, 20, kCueRow}, {1, 0, 20, kCueRow}, {0xFF, 0, -1, kCueRow}});
    // Gives slots 0, 1 and 2 the kinds 0x41, 0x42 and 0x43; the record for area 2's list below
    // takes slot 3 and kind 0x44, so no two records share a slot.
    for (u32 i = 0; i < 3; ++i) spawn_record(kSpawns[i], static_cast<u8>(i), c_u8(0x41 + i));
    spawn_record(0x8012E960 + 0x100, 3, 0x44);
    kit_words(0x8012E944, {1, 0x8012E960 + 0x100});  // area 2's list: one record
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    // The opening's tile: cell (1, 1) holds tile 5; the ids the stage's part lists answer.
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.tile_cell(1, 1, 5, -1, {});
    kit_words(0x8012F708, {0x00000300, 0x0300});
    // Pairs of an id and its answer, closed by a zero pair. The answers are small made-up values
    // that the tests look for in the tiles: 0xC1 on tile 5, 0xAA on tiles 7 and 9, 0xBB on tiles 8
    // and 10.
    kit_words(0x8013A000, {0x31500, 0xC1, 0x40A00, 0xAA, 0x40B00, 0xBB, 0, 0});
    // The title sequence's two gate rectangles (sub-grid rows 2 and 15), each over
    // x -512..511 at z 2816: tiles 7, 8 and 9, 10.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 16) = {63, 69, 2, 1, 0x801C2400};
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 120) = {63, 69, 2, 1, 0x801C2404};
    // The tile numbers are halfwords, low half first: 0x00080007 reads as 7 then 8. The second
    // rectangle starts one word later, at 0x801C2404, and reads 9 then 10.
    kit_words(0x801C2400, {0x00080007, 0x000A0009});
    // The XA tables of stream group 2: files 0 and 1 are disc files 30 and 31.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    // The finale's player script pair: both tables' first scripts show 5, 6 and hold.
    kit_words(0x801314EC, {0x801C2500});
    kit_words(0x8013154C, {0x801C2500});
    kit_words(0x80139724, {0x801C2500, 0x801C2500});
    kit_bytes(0x801C2500, std::vector<u8>{5, 6, 0x7E}.data(), 3);
    player_at(768, -1, 768);
    fade_kit::lay_tables();
  }
  // Clears the whole record before filling it, so that fields not named here are zero whatever an
  // earlier layout left at the address.
  static void spawn_record(Ps1Address at, u8 slot, u8 kind) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = kind;
    s.pool_class = 0x20;
    s.y = -1;
  }
  static void area(u8 a) { ps1_w8(kGameStageArea + 1, a); }
  // Builds a new frame player for stage 0x1A with the four scene ids tied to their dispatchers. It
  // records the discs, fades, moves and sounds asked for, and the tests compare those logs. Guest
  // memory is not reset here, so SetUp must come first.
  KitScenePlay play() {
    KitScenePlay k(0x1A, game_fn_addr(Stg_area_row_handler_run));
    k.scene(0x43, game_fn_addr(Stg_dispatch_f04));
    k.scene(0x44, game_fn_addr(Stg_dispatch_f04_b));
    k.scene(0x45, game_fn_addr(Stg_dispatch_f04_c));
    k.scene(0x46, game_fn_addr(Stg_dispatch_f04_d));
    k.serve_mix_fades = true;
    k.serve_moves = true;
    k.fade_frames = 3;
    return k;
  }
  // Stands in for the drive: the title sequence and the finale hold in a waiting sub-step until
  // the read bit is set.
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  static bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
  // Reads a byte of the scene work. The offsets used are 0 for active, 1 for the scene id, 4 for
  // the step, 5 for the sub-step and 0x0A for the control bits of scenes 0x43 and 0x46.
  static u8 sw(u32 off) { return ps1_r8(kSceneWorkAddr + off); }
  // The area row's own step byte; the rows leave it at 0xFF when they have nothing more to do.
  static u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // Tile records are 12 bytes, so tile 5 is 60 bytes into the index.
  static u32 part_list(u32 tile) { return ps1_rec<MapTile>(kTileIndexAddr + 12 * tile).part_list; }
  std::unique_ptr<KitRows> rows_;
};

// Each case calls its row exactly once with chosen flags and a chosen step, without playing
// frames, so the result is the work of that single call.
TEST_F(GateScenes, AreaRowsStartTheirScenesOnTheirFlagsAndScene0UnderFlag7B0) {
  struct Case {
    const char* what;
    i32 (*row)(Ps1Address);
    std::vector<u32> flags;
    u8 step;
    u8 step_after;
    i32 scene;  // -1: none started
  };
  // Flag 0x7B0 wins over an area's own trigger: area 1 with both 0x7B0 and 0x604 starts scene 0
  // and keeps step 1, whereas 0x604 alone starts 0x43 and ends the row at 0xFF.
  const Case cases[] = {
      {"area 0 under 7B0", MainGate_step_area_00_raise_pending_chapter, {0x7B0}, 0, 0, 0},
      {"area 1 under 7B0", MainGate_step_area_01_scene, {0x7B0, 0x604}, 1, 1, 0},
      {"area 2 under 7B0", MainGate_step_area_02_intro, {0x7B0}, 1, 1, 0},
      {"area 15 ignores 7B0", MainGate_step_area_15_boss_progress, {0x7B0}, 0, 1, -1},
      {"area 1 waits for the entrance", MainGate_step_area_01_scene, {}, 1, 1, -1},
      {"area 1 at the entrance", MainGate_step_area_01_scene, {0x604}, 1, 0xFF, 0x43},
      {"area 2 spawns and waits", MainGate_step_area_02_intro, {}, 0, 1, -1},
      {"area 2 after the intro", MainGate_step_area_02_intro, {0x57}, 0, 0xFF, -1},
      {"area 2 on flag 0x57", MainGate_step_area_02_intro, {0x57}, 1, 0xFF, 0x44},
      {"area 15, foe beaten", MainGate_step_area_15_boss_progress, {0x58}, 0, 2, -1},
      {"area 15, both beaten", MainGate_step_area_15_boss_progress, {0x58, 0x6C}, 0, 0xFF, -1},
      {"area 15 on flag 0x58", MainGate_step_area_15_boss_progress, {0x58}, 1, 0xFF, 0x45},
      {"area 15 on flag 0x6C", MainGate_step_area_15_boss_progress, {0x6C}, 2, 0xFF, 0x46},
      {"an idle area", MainGate_step_area_0B_idle, {0x7B0, 0x58, 0x6C}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the flags and the scene of the case before; a scene still active would spoil the
    // check that none was started.
    SetUp();
    for (const u32 f : c.flags) func_8001DA8C(f);
    ps1_w8(kAreaWorkAddr + 4, c.step);
    c.row(kAreaWorkAddr);
    EXPECT_EQ(area_step(), c.step_after);
    EXPECT_EQ(scene_active(), c.scene >= 0);
    if (c.scene >= 0) EXPECT_EQ(sw(1), c.scene);
  }
  // The boss's defeat also fades the music and the picture.
  SetUp();
  func_8001DA8C(0x6C);
  ps1_w8(kAreaWorkAddr + 4, 2);
  MainGate_step_area_15_boss_progress(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kMixerFadeByte), 16);
  EXPECT_EQ(fade_kit::started(), "fade 14");
  // Area 0 raises the pending chapter in sub-area 8 once flag 0x56 holds.
  for (const u8 sub : {8, 7}) {
    // Sub-area 8 goes to step 1 and waits for flag 0x56, so the flag is raised only between the
    // two calls. Sub-area 7 ends at 0xFF on the first call, and the flag then leaves the chapter
    // alone.
    SetUp();
    game_block().sub_area = sub;
    const u8 chapter = game_block().chapter;
    MainGate_step_area_00_raise_pending_chapter(kAreaWorkAddr);
    EXPECT_EQ(area_step(), sub == 8 ? 1 : 0xFF);
    func_8001DA8C(0x56);
    MainGate_step_area_00_raise_pending_chapter(kAreaWorkAddr);
    EXPECT_EQ(game_block().chapter, sub == 8 ? chapter + 1 : chapter);
  }
}

// With flag 0x35 already up the row starts no scene: it gives tile 5 its opened part list at once
// and finishes.
TEST_F(GateScenes, AfterTheOpeningTheRememberedTileIsOpenedOnEntry) {
  func_8001DA8C(0x35);
  MainGate_step_area_01_scene(kAreaWorkAddr);
  EXPECT_EQ(part_list(5), 0xC1u);
  EXPECT_EQ(area_step(), 0xFF);
  EXPECT_FALSE(scene_active());
}

// Each run step honours a pending skip only in its listed sub-steps and never
// while its stream-pending bit is set; the sub-step that counts is the one the
// frame's cue handler has moved it to.
TEST_F(GateScenes, RunStepsHonourASkipOnlyInTheirWindowsAndNotWhileTheStreamIsPending) {
  struct Scene {
    u8 id;
    i32 (*run)(Ps1Address);
    Ps1Address control;
    std::vector<u8> window;
  };
  // Scenes 0x43 and 0x46 keep their control byte inside the scene work, while 0x44 and 0x45 have
  // one at a fixed address. The last column lists the sub-steps in which a skip counts.
  const Scene scenes[] = {{0x43, MainGate_step_area_1_intro_input, kSceneWorkAddr + 0x0A, {1, 3}},
                          {0x44, MainGate_step_arena_intro_input, kArenaIntroControl, {0, 2}},
                          {0x45, MainGate_step_title_input, kTitleSequenceControl, {1, 3}},
                          {0x46, MainGate_step_finale_input, kSceneWorkAddr + 0x0A, {0, 2}}};
  for (const Scene& s : scenes) {
    for (u8 sub = 0; sub < 4; ++sub) {
      for (const bool pending : {false, true}) {
        for (const bool moved : {false, true}) {
          // For a moved case the scene begins one sub-step earlier, wrapping from 0 to 3, and the
          // cue handler brings it to sub. With scene 0x43 and sub 2 it starts in 1, inside the
          // window, yet the skip must be refused because the frame ends up in 2.
          const u8 start = moved ? (sub + 3) & 3 : sub;
          if (s.id == 0x45 && moved && start == 0) continue;  // sub-step 0 calls no cue handler
          SCOPED_TRACE(std::to_string(s.id) + " sub " + std::to_string(sub) + (pending ? " pending" : "") +
                       (moved ? " moved there" : ""));
          SetUp();
          reading(true);
          auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
          w.active = 1;
          w.scene_id = s.id;
          // Step 1 is the run step. This is the byte that sw(4) reads below, and it becomes 2 when
          // the skip is honoured.
          w.unk_04 = 1;
          ps1_w8(kSceneWorkAddr + 5, start);
          cue_sub() = sub;
          w.cursor = kCueLists[0];
          ps1_w32(kSceneCameraScriptAddr, kCameraScripts[0]);
          // Bit 0 is the latched skip and bit 7 says that the stream is still pending. Bit 1
          // starts clear, so finding it set afterwards shows that the step itself set it.
          ps1_w8(s.control, 1 | (pending ? 0x80 : 0));
          const Ps1Address held = Pool_take_class20_actor();
          ps1_w8(held, 1);
          ps1_w8(held + 6, 1);  // a record of pool mask 0x17E's classes
          s.run(kSceneWorkAddr);
          const bool window = std::find(s.window.begin(), s.window.end(), sub) != s.window.end();
          const bool honoured = window && !pending;
          EXPECT_EQ(sw(4), honoured ? 2 : 1);
          EXPECT_EQ(fade_kit::started(), honoured ? "fade 8" : "");
          // Bit 1 records a skip taken in the earlier sub-step of the window only: a skip honoured
          // in sub-step 2 ends the scene just the same but leaves the bit clear.
          if (s.id == 0x44) EXPECT_EQ((ps1_r8(s.control) & 2) != 0, honoured && sub == 0);
          if (s.id == 0x45) {
            EXPECT_EQ((ps1_r8(s.control) & 2) != 0, honoured && sub == 1);
            EXPECT_EQ((ps1_r8(held) & 1) == 0, honoured) << "the title sequence frees pool mask 0x17E";
          }
          fade_kit::clear();
        }
      }
    }
  }
}

TEST_F(GateScenes, StartInAnOpeningNeverSeenDoesNothingAndSkipsItOnceSeen) {
  for (const bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    SetUp();
    // A scene's seen flag is 0x380 plus its id, here 0x3C3. The scene raises the same flag when it
    // ends, which is checked further down for both runs.
    if (seen) func_8001DA8C(0x380 + 0x43);
    area(1);
    KitScenePlay kit = play();
    kit.byte_field("step", kSceneWorkAddr + 4);
    kit.byte_field("sub", kSceneWorkAddr + 5);
    kit.set_flag(2, 0x604);
    kit.play(8);
    ASSERT_TRUE(scene_active());
    EXPECT_EQ(sw(1), 0x43);
    EXPECT_EQ(sw(4), 1);
    EXPECT_EQ(sw(0x0A), 0x80) << "the stream has not started";
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 48);
    EXPECT_TRUE(has(kit.discs, "disc 6.188.0")) << ::testing::PrintToString(kit.discs);
    // Start while the stream is pending is only latched.
    cue_sub() = 1;
    // Start is given by absolute frame number. Eight frames have been played, so frame 10 falls in
    // the next short run, while bit 7 of the control byte is still set.
    kit.press_start(10);
    kit.play(3);
    EXPECT_EQ(sw(4), 1);
    EXPECT_EQ(sw(0x0A) & 1, seen ? 1 : 0);
    // The stream starts; the next Start (or the latched one) skips once seen.
    ps1_w8(kSceneWorkAddr + 0x0A, sw(0x0A) & 0x7F);
    kit.press_start(14);
    kit.play(3);
    EXPECT_EQ(has(kit.fades, "fade 8"), seen) << ::testing::PrintToString(kit.fades);
    if (!seen) {
      // Played to its end: sub-step 3 waits for the end row.
      cue_sub() = 3;
      kit.play_until([] { return !scene_active(); }, 200);
    } else {
      kit.play_until([] { return !scene_active(); }, 40);
    }
    ASSERT_FALSE(scene_active());
    EXPECT_EQ(Sce_flag_test(0x380 + 0x43), 1);
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, kRequestChange);
    EXPECT_EQ(r.target_stage, 0x1A);
    EXPECT_EQ(r.target_area, 1);
    EXPECT_EQ(r.z, 2048);
    EXPECT_EQ(r.heading, 2048);
    EXPECT_EQ(r.fade_in, 1);
    EXPECT_EQ(r.fade_out, 0xFF);
    // A skipped opening gives the remembered tile its opened part list.
    EXPECT_EQ(part_list(5) == 0xC1u, seen);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 2);
  }
}

TEST_F(GateScenes, ASkippedArenaIntroReloadsPack19AndWaitsForTheDiscBeforeTheArena) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    SetUp();
    // Marks the intro as seen in both runs, so that the press of Start is the only difference
    // between them.
    func_8001DA8C(0x380 + 0x44);
    area(2);
    KitScenePlay kit = play();
    kit.set_flag(3, 0x57);
    if (skip) kit.press_start(12);
    bool disc_held = false;
    u32 busy_until = 0;
    // Runs each frame and moves the queue's write pointer 16 bytes past its start, so that the
    // queue looks occupied. disc_held lets the deadline be set once only; the disc log keeps its
    // entry, and without the guard the wait would be pushed on for ever.
    kit.each_frame = [&] {
      // Once pack 19 is queued, the drive stays busy for five frames.
      if (!disc_held && std::find(kit.discs.begin(), kit.discs.end(), "disc 6.19.0") != kit.discs.end()) {
        disc_held = true;
        busy_until = kit.frame_number() + 5;
      }
      if (disc_held && kit.frame_number() < busy_until) ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr + 16);
    };
    kit.play(6);
    ASSERT_TRUE(scene_active());
    EXPECT_EQ(sw(1), 0x44);
    EXPECT_EQ(kit.moves, std::vector<u32>{2});
    EXPECT_EQ(sw(4), 1);
    // The unskipped run needs sub-step 2 to reach its end. The skipped one stays in sub-step 0,
    // which is also inside the scene's skip window.
    if (!skip) cue_sub() = 2;
    const u32 played = kit.play_until([] { return !scene_active(); }, 200);
    ASSERT_LE(played, 200u);
    EXPECT_EQ(has(kit.discs, "disc 6.19.0"), skip) << ::testing::PrintToString(kit.discs);
    if (skip) EXPECT_GE(kit.frame_number(), busy_until) << "the move waited for the disc";
    // Area 2 is the move made at the start of the intro and 15 the move into the arena; both runs
    // must make the same two, in that order.
    EXPECT_EQ(kit.moves, (std::vector<u32>{2, 15}));
    EXPECT_EQ(live40(0x13).size(), 1u) << "the arena foe";
    EXPECT_EQ(has(kit.fades, "fade 0"), skip) << ::testing::PrintToString(kit.fades);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
    EXPECT_EQ(ps1_r8(kBackdropLayersAddr), 0);
  }
}

TEST_F(GateScenes, TheTitleSequenceWaitsForItsStreamAndLeavesTheBossWithTheGateTilesOpen) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    SetUp();
    func_8001DA8C(0x58);
    func_8001DA8C(0x380 + 0x45);
    area(15);
    ps1_w8(kAreaWorkAddr + 4, 1);
    KitScenePlay kit = play();
    kit.play(6);
    ASSERT_TRUE(scene_active());
    EXPECT_EQ(sw(1), 0x45);
    EXPECT_EQ(sw(4), 1);
    EXPECT_EQ(sw(5), 0);
    EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).cursor, kCueLists[2]) << "the cue script waits for the stream";
    // Start before the stream reads is not honoured.
    const u32 calls = cue_calls();
    kit.press_start(8);
    kit.play(3);
    EXPECT_EQ(cue_calls(), calls);
    EXPECT_EQ(sw(4), 1);
    reading(true);
    kit.play(1);
    EXPECT_EQ(sw(5), 1);
    // The low byte is masked off because the script pointer may already have advanced. The fourth
    // script, 0x80130010, gives 0x80130000, while the third, 0x8012FFB4, would give 0x8012FF00 and
    // fail.
    EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr) & 0xFFFFFF00, 0x80130000u);
    if (skip) {
      // Sub-step 1 is the part of the window where a skip also sets bit 1 of the control byte,
      // which is checked below. The other run goes straight to sub-step 3 to reach its end.
      cue_sub() = 1;
      kit.press_start(kit.frame_number() + 2);
    } else {
      cue_sub() = 3;
    }
    const u32 played = kit.play_until([] { return !scene_active(); }, 200);
    ASSERT_LE(played, 200u);
    EXPECT_EQ(has(kit.fades, "fade 8"), skip);
    EXPECT_EQ(has(kit.discs, "disc 6.191.0"), skip) << ::testing::PrintToString(kit.discs);
    EXPECT_EQ(ps1_r8(kTitleSequenceControl) & 2, skip ? 2 : 0);
    // Compares the whole list, so there must be exactly one live boss and it must be the record
    // that slot 31 still names after the scene has ended.
    EXPECT_EQ(live40(kBossKind), (std::vector<Ps1Address>{ps1_rec<SceneWork>(kSceneWorkAddr).slots[31]}))
        << "the boss in slot 31";
    EXPECT_EQ(part_list(7), 0xAAu);
    EXPECT_EQ(part_list(9), 0xAAu);
    EXPECT_EQ(part_list(8), 0xBBu);
    EXPECT_EQ(part_list(10), 0xBBu);
    EXPECT_EQ(kit.moves, (std::vector<u32>{15, 15}));
    EXPECT_TRUE(std::find(kit.sounds.begin(), kit.sounds.end(), 47) != kit.sounds.end())
        << ::testing::PrintToString(kit.sounds);
  }
}

TEST_F(GateScenes, TheFinaleWaitsForTheFadesAndItsPackPlaysAndChangesToStage1B) {
  func_8001DA8C(0x58);
  area(15);
  // Step 2 is where the area row waits for flag 0x6C, which the player raises a little later to
  // start the finale.
  ps1_w8(kAreaWorkAddr + 4, 2);
  // Starts at 40 so that the 127 found at the end can only have been written during the scene.
  ps1_store<i16>(0x800AD144, 40);
  const u8 chapter = game_block().chapter;
  KitScenePlay kit = play();
  kit.byte_field("sub", kSceneWorkAddr + 5);
  kit.set_flag(2, 0x6C);
  kit.play(12);
  ASSERT_TRUE(scene_active());
  EXPECT_EQ(sw(1), 0x46);
  EXPECT_EQ(kit.mix_fades, std::vector<i32>{16});
  EXPECT_EQ(sw(5), 3) << "waiting for the stream";
  EXPECT_EQ(sw(0x0A), 0x80);
  reading(true);
  kit.play(2);
  EXPECT_EQ(sw(4), 1);
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ(p.saved_pos[0], 128);
  EXPECT_EQ(p.saved_pos[2], 1408);
  // The fixed-point copy has 16 fraction bits: 128 << 16 is 0x800000. It must agree with the
  // whole-number position checked above.
  EXPECT_EQ(p.saved_pos_fx[0], 0x800000);
  EXPECT_TRUE(has(kit.fades, "fade 6")) << ::testing::PrintToString(kit.fades);
  cue_sub() = 2;
  const u32 played = kit.play_until([] { return !scene_active(); }, 200);
  ASSERT_LE(played, 200u);
  const auto& r = stage_change_request();
  EXPECT_EQ(r.mode, kRequestChange);
  EXPECT_EQ(r.target_stage, 0x1B);
  EXPECT_EQ(r.target_area, 1);
  EXPECT_EQ(r.fade_in, 0xFF);
  EXPECT_EQ(game_block().chapter, chapter + 1);
  EXPECT_EQ(ps1_load<i16>(0x800AD144), 127);
}

TEST_F(GateScenes, TheScreenFadeRampsItsTileByTheCounterAndReportsTheRampsEnd) {
  struct Case {
    i32 type;
    u8 counter;
    u8 level;
    u32 page;
    i32 result;
    u8 counter_after;
  };
  // Type 0 darkens by twice the counter up to 50: 24 gives 48, and 25 gives 50 and reports the
  // end. Type 2 runs back as 50 minus twice the counter, so 24 gives 2 and 25 gives 0. The counter
  // stops at 255 instead of wrapping to 0, which would start the ramp again. Types 1 and 3 leave
  // it alone.
  const Case cases[] = {{0, 0, 0, 79, 0, 1},    {0, 24, 48, 79, 0, 25}, {0, 25, 50, 79, 1, 26}, {0, 255, 50, 79, 1, 255},
                        {1, 10, 50, 79, 0, 10}, {2, 0, 50, 79, 0, 1},   {2, 24, 2, 79, 0, 25},  {2, 25, 0, 79, 1, 26},
                        {3, 7, 48, 47, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.counter));
    screen_chain_clear();
    ps1_w8(0x80139734, c.counter);
    const u32 from = scratch<u32>(kScratchPrimNext);
    EXPECT_EQ(MainGate_draw_screen_fade(c.type), c.result);
    EXPECT_EQ(ps1_r8(0x80139734), c.counter_after);
    EXPECT_EQ(scratch<u32>(kScratchPrimNext) - from, 80u);
    const std::vector<Ps1Address> chain = screen_chain();
    ASSERT_EQ(chain.size(), 2u);
    // The mask keeps the draw-mode command and its low nine bits. Bits 5 and 6 choose the blend:
    // 79 is 0x4F, giving mode 2, subtractive; 47 is 0x2F, giving mode 1, additive.
    EXPECT_EQ(ps1_r32(chain[0] + 4) & 0xFF0001FFu, 0xE1000000u | c.page);
    // Command 0x62 is a semi-transparent rectangle of free size. Multiplying by 0x010101 copies
    // the level into all three colour bytes, so 48 becomes 0x303030.
    EXPECT_EQ(ps1_r32(chain[1] + 4), 0x62000000u | c.level * 0x010101u);
    EXPECT_EQ(ps1_r32(chain[1] + 12), 240u << 16 | 320u);
  }
  // The grey tile: subtractive, 16 and 12 bytes.
  screen_chain_clear();
  const u32 from = scratch<u32>(kScratchPrimNext);
  MainGate_draw_grey_screen_tile(77);
  EXPECT_EQ(scratch<u32>(kScratchPrimNext) - from, 28u);
  const std::vector<Ps1Address> chain = screen_chain();
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(ps1_r32(chain[0] + 4) & 0xFF0001FFu, 0xE1000000u | 79u);
  EXPECT_EQ(ps1_r32(chain[1] + 4), 0x62000000u | 77u * 0x010101u);
}

// A full turn is 4,096 angle units and each wedge spans 170, so 24 wedges cover 4,080 and the last
// 16 units stay open.
TEST_F(GateScenes, TheRedFanIs24AdditiveWedgesLeavingA16UnitGap) {
  screen_chain_clear();
  const i32 x = 170, y = 108, r = 1000;
  MainGate_draw_red_fan(x, y, r, 200);
  const std::vector<Ps1Address> chain = screen_chain();
  ASSERT_EQ(chain.size(), 25u);
  EXPECT_EQ(ps1_r32(chain[0] + 4) & 0xFF0001FFu, 0xE1000000u | 47u);
  // Sine and cosine are scaled so that 4,096 is 1, hence the shift by 12. At angle 0 the rim point
  // is x = 170 + 1000 = 1170 and y = 108.
  const auto rim = [&](i32 a) {
    return xy_word(x + (r * rcos(a) >> 12), y + (r * rsin(a) >> 12));
  };
  for (u32 k = 0; k < 24; ++k) {
    // The chain holds the mode word first and then the wedges in reverse: wedge 0 is chain[24] and
    // wedge 23 is chain[1].
    const Ps1Address t = chain[24 - k];
    // The tag's length is six words: three colours and three corners of a shaded triangle.
    EXPECT_EQ(ps1_r8(t + 3), 6);
    EXPECT_EQ(ps1_r32(t + 4), 0x320000C8u) << "semi-transparent, centre red 200";
    EXPECT_EQ(ps1_r32(t + 8), xy_word(x, y));
    // Both rim corners are black, which adds nothing in additive blending, so the red fades out
    // towards the edge.
    EXPECT_EQ(ps1_r32(t + 12), 0u);
    EXPECT_EQ(ps1_r32(t + 16), rim(static_cast<i32>(170 * k)));
    EXPECT_EQ(ps1_r32(t + 20), 0u);
    EXPECT_EQ(ps1_r32(t + 24), rim(static_cast<i32>(170 * k + 170)));
  }
  // The last wedge ends at 4,080, short of the first one's start.
  EXPECT_NE(ps1_r32(chain[1] + 24), ps1_r32(chain[24] + 16));
  EXPECT_EQ(ps1_r32(chain[1] + 24), rim(4080));
}

}  // namespace
