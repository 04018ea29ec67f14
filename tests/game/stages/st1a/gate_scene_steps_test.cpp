// The main gate's shared scene rows and scripted actors on stage 0x1A: the
// title sequence's intro-effect and transition rows, the finale's closing
// row with its move into area 2 (the cast kept), the walk through the gate
// into the arena by the player's facing, the slot-1 character synced to the
// title sequence, the track starters, the vertex-row steppers, the kind's
// small set-up steps and the table prop.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/stages/st1a/gate_boss.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st1a/gate_cast_fixture.h"

namespace {

using namespace st1a;
using namespace gate_cast;

// Table A of each pair ends where its table B begins: 0x8012FF50 - 0x8012FF0C is 0x44 bytes, or 17
// words, and 0x8013154C - 0x801314EC is 0x60 bytes, or 24 words. The filling loop in SetUp depends
// on these lengths.
constexpr Ps1Address kTitleA = 0x8012FF0C, kTitleB = 0x8012FF50, kFinaleA = 0x801314EC, kFinaleB = 0x8013154C;
// The player's byte scripts: script n shows n and holds.
constexpr Ps1Address kPlayerScripts = 0x80158000;

// The result is in bank and slot order, not in the order the effects were made, so a test that
// compares a list of them relies on slots being handed out upward. Bit 0 of byte 0 marks a live
// record; kind and subtype are bytes 2 and 3.
std::vector<Ps1Address> live_effects(u8 kind, u8 subtype) {
  std::vector<Ps1Address> out;
  for (const ObjectPool& bank : {kEffectBank0, kEffectBank1})
    for (u32 i = 0; i < bank.slots; ++i) {
      const Ps1Address e = bank.first + bank.size * i;
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == kind && ps1_r8(e + 3) == subtype) out.push_back(e);
    }
  return out;
}
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
// Reads the saved position and yaw, not the live pos and angle that the gate-walk test moves by
// hand.
std::string pose_of_player() {
  const auto& p = player();
  return std::to_string(p.saved_pos[0]) + "," + std::to_string(p.saved_pos[1]) + "," + std::to_string(p.saved_pos[2]) +
         " " + std::to_string(p.saved_angle[1]) + " clip " + std::to_string(p.scripted_clip);
}
// The two bytes shown by the player's script pair, table A's first. With the tables laid by SetUp
// the second reads 32 higher than its entry number, so "4/32" means entry 4 of A and entry 0 of B.
std::string cells() {
  return std::to_string(ps1_r8(kPlayerRecordAddr + 0x168)) + "/" + std::to_string(ps1_r8(kPlayerRecordAddr + 0x169));
}

class SceneSteps : public GateCastTest {
 protected:
  void SetUp() override {
    // Each script is two bytes, its value and then 0x7E, hence the stride of 2. The highest value
    // needed is entry 23 of a B table, 23 + 32 = 55, which the 64 scripts cover.
    GateCastTest::SetUp();
    // The pairs' tables: table A's entry n shows n, table B's n + 32.
    for (u32 n = 0; n < 64; ++n) kit_bytes(kPlayerScripts + 2 * n, std::array<u8, 2>{c_u8(n), 0x7E}.data(), 2);
    // (Title table A has 17 entries before table B.)
    for (u32 n = 0; n < 24; ++n)
      for (const Ps1Address t : {kTitleA, kFinaleA, kTitleB, kFinaleB})
        if (t != kTitleA || n < 17) ps1_w32(t + 4 * n, kPlayerScripts + 2 * (t == kTitleB || t == kFinaleB ? n + 32 : n));
    player_at(0, -1, 0, 0);
  }
  static SceneWork& work() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  // Byte 6 of the scene work moves within a row, while byte 5 is the outer step; the traces print
  // them together as "step 5th.6th".
  static u8 cue_step() { return ps1_r8(kSceneWorkAddr + 6); }
};

// Calls the row's step directly for frames 0 to 95 and logs only what changes, so the expected
// list is the whole schedule: an extra, missing or late change on any frame breaks the comparison.
TEST_F(SceneSteps, IntroEffectRowPosesThePlayerAndRunsItsEmittersAndParticlesOnTheirFrames) {
  ps1_w8(kTitleSequenceControl, 0x80);
  ps1_w8(kSceneWorkAddr + 5, 1);
  std::vector<std::string> trace;
  std::string last;
  u32 spinning = 0;
  for (u32 f = 0; f <= 95; ++f) {
    scene(9, f);
    // The fade counts as busy for frames 0 to 2. The row waits at cue-step 2 meanwhile, and the
    // change to step 2.3, with cells 4/32 and the control byte cleared, shows on frame 3, the
    // first with the word at 0.
    ps1_store<i16>(kFadeBusyWord, f < 3 ? 1 : 0);
    Stg_intro_effect_step(kSceneWorkAddr);
    const u32 now = static_cast<u32>(live_effects(0x21, 2).size());
    // The difference is unsigned and the log expects growth only: a drop in the count would wrap
    // to a huge number and fail the comparison.
    if (now != spinning) trace.push_back(std::to_string(f) + ": spinning +" + std::to_string(now - spinning));
    spinning = now;
    if (f == 0) {
      EXPECT_EQ(pose_of_player(), "0,-193,1500 2048 clip 128");
      EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
      EXPECT_EQ(player().control_flags & 0x10, 0x10);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr), 3);
      EXPECT_EQ(cells(), "0/32") << "pair 0/0 stepped";
      const std::pair<u32, std::array<i16, 3>> emitters[] = {
          {31, {150, -193, 1500}}, {30, {0, -193, 2200}}, {29, {-150, -193, 2400}}};
      for (const auto& [slot, at] : emitters) {
        // The row keeps its emitters in the scene work's slots 29 to 31, so they can be found
        // again by slot on later frames.
        const Ps1Address e = work().slots[slot];
        ASSERT_NE(e, 0u) << slot;
        EXPECT_EQ(ps1_r8(e + 2), 0x21);
        EXPECT_EQ(ps1_r8(e + 3), 0);
        EXPECT_EQ((std::array<i16, 3>{ps1_load<i16>(e + 0x1C), ps1_load<i16>(e + 0x1E), ps1_load<i16>(e + 0x20)}), at)
            << slot;
      }
      EXPECT_EQ(ps1_r8(work().slots[31] + 0x0E), 10);
      EXPECT_EQ(ps1_r8(work().slots[30] + 0x0E), 4);
    }
    const std::string row = "step " + std::to_string(ps1_r8(kSceneWorkAddr + 5)) + "." + std::to_string(cue_step()) +
                            " player " + std::to_string(ps1_r8(kPlayerRecordAddr)) + " cells " + cells() + " control " +
                            std::to_string(ps1_r8(kTitleSequenceControl));
    // A row is logged only when it differs from the last one, after any spinning entry of the same
    // frame.
    if (row != last) trace.push_back(std::to_string(f) + ": " + row);
    last = row;
  }
  const std::vector<std::string> want = {
      "0: step 1.1 player 3 cells 0/32 control 128", "1: step 1.2 player 2 cells 0/32 control 128",
      "3: step 2.3 player 2 cells 4/32 control 0",   "30: spinning +1",
      "40: spinning +1",                            "45: spinning +2",
      "65: spinning +1"};
  EXPECT_EQ(trace, want);
}

// Runs the same 91 frames twice, once with the emitters made and once with the pool exhausted, to
// show that the row reaches cue-step 3 either way and that an empty slot 31 is passed over.
TEST_F(SceneSteps, IntroEffectSlotThirtyOneCountsUpAndIsFreedAtFrameNinetyOrSkippedWhenEmpty) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "no free effect slot" : "emitters made");
    // Clearing the whole scene work puts the step bytes and the slot words back to 0, so the
    // second pass starts the row afresh and does not see the first pass's emitters.
    work() = {};
    if (full)
      while (const Ps1Address e = func_80031618()) ps1_w8(e, 1);
    u8 at30 = 0;
    for (u32 f = 0; f <= 90; ++f) {
      scene(9, f);
      Stg_intro_effect_step(kSceneWorkAddr);
      const Ps1Address e = work().slots[31];
      // With no emitter the slot word is 0, so the pass must stop here before the checks below
      // read through it.
      if (full) {
        EXPECT_EQ(e, 0u);
        continue;
      }
      if (f == 30) at30 = ps1_r8(e + 0x0D);
      // One count a frame: from frame 30 to frame 89 is 59 steps. The cast lets the expected byte
      // wrap as the counter itself would.
      if (f == 89) EXPECT_EQ(ps1_r8(e + 0x0D), c_u8(at30 + 59));
      if (f == 89) EXPECT_EQ(ps1_r8(e) & 1, 1);
      if (f == 90) EXPECT_EQ(ps1_r8(e), 0) << "freed";
    }
    EXPECT_EQ(cue_step(), 3) << "the row goes on";
  }
}

TEST_F(SceneSteps, TransitionRowSparksOnSlotZerosJointsFadesClearsTheSetAndReloads) {
  const Ps1Address a = cast(0x13, true);
  // Fourteen joint records of 8 bytes. The first word packs x in its low half and y in its high
  // half, 0xFF9C being -100, so joint 9 reads as 900,-100 and the x of a spark tells which joint
  // it came from.
  for (u32 j = 0; j < 14; ++j) kit_words(a + 0x180 + 8 * j, {static_cast<u32>(100 * j) | 0xFF9Cu << 16, 7});
  work().slots[0] = a;
  // Cue-step 0 sparks only after frame 200, every fourth FrameCounter.
  for (u32 f = 199; f <= 208; ++f) {
    scene(0x26, f);
    ps1_w16(kScratchFrameCounter, c_u16(f + 1));
    Stg_transition_step(kSceneWorkAddr);
  }
  std::vector<std::string> sparks;
  for (const Ps1Address e : live_effects(0x80, 2))
    sparks.push_back(std::to_string(ps1_load<i16>(e + 0x38)) + "," + std::to_string(ps1_load<i16>(e + 0x3A)) + " " +
                     std::to_string(ps1_r8(e)) + " " + std::to_string(ps1_r8(e + 0x0D)));
  EXPECT_EQ(sparks, (std::vector<std::string>{"900,-100 5 3", "1000,-100 5 3"})) << "FrameCounter 204 and 208: joints 9 and 10";

  // Then the fade, the set cleared, the countdown, the pack and the stream.
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  // Write and head pointers both at the start of the queue make it empty, so every request listed
  // in the trace was queued by this row.
  ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
  // Offset 8 is entry 2 of each table of words. The request logged as "disc 4.31" carries 31, the
  // second word of the list laid at 0x80090000.
  kit_words(kXaGroupFileTable + 8, {0x80090000});
  kit_words(kXaGroupEntryTable + 8, {0x80090100});
  kit_words(0x80090000, {30, 31});
  kit_words(0x80090100, {0x80090200, 0x80090200});
  // Two rows, so that the end of the transition can be seen as the cursor moving on: the trace's
  // sub-cue goes from 38 (0x26) to 39 (0x27) on frame 75.
  KitScenePlay::cues(0x80008400, {{0, 0x26, 400, 0}, {0, 0x27, 400, 0}});
  work().cursor = 0x80008400;
  fade_kit::lay_tables();
  fade_kit::clear();
  // Starts at cue-step 1, past the sparking step 0 already covered above. The two sparks made
  // there are still live, which is why the trace begins with "sparks 2".
  ps1_w8(kSceneWorkAddr + 6, 1);
  ps1_w8(kSceneWorkAddr + 5, 1);
  std::vector<std::string> trace;
  std::string last;
  // The row waits on outside events, and the loop supplies each one on a chosen frame: the fade
  // ends at 5, the disc queue drains at 70 and the drive reports reading at 75. The step must
  // react on that same frame, and the gaps between show that it waits.
  for (u32 f = 0; f <= 80; ++f) {
    scene(0x26, 300 + f);
    ps1_w16(kScratchFrameCounter, c_u16(f));
    if (f == 5) fade_kit::clear();
    if (f == 70) ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    if (f == 75) ps1_w8(kCdStatusByte, PC_CD_STAT_READ);
    // Counted before the step, so that only sparks made by this call are logged; the count falling
    // to 0 at frame 5 shows in the row text instead.
    const size_t sparks = live_effects(0x80, 2).size();
    Stg_transition_step(kSceneWorkAddr);
    const u8 count = ps1_r8(kSceneWorkAddr + 0x0A);
    // Counts from 2 to 59 print as "-", otherwise each frame of the countdown would add a line. It
    // is 60 on frame 5, so 1 falls on frame 64 and 0 on frame 65.
    std::string row = "step " + std::to_string(ps1_r8(kSceneWorkAddr + 5)) + "." + std::to_string(cue_step()) +
                      " count " + (count == 60 || count <= 1 ? std::to_string(count) : "-") + " control " +
                      std::to_string(ps1_r8(kTitleSequenceControl)) + " " + fade_kit::started() + " sub-cue " +
                      std::to_string(ps1_rec<SceneCueRecord>(work().cursor).sub_cue) + " slot 0 " +
                      std::to_string(ps1_r8(a) & 1) + " sparks " + std::to_string(live_effects(0x80, 2).size());
    // Lists what lies between the start of the queue and the write pointer, so putting the pointer
    // back at frame 70 removes the type 6 request and the next one is listed alone.
    for (Ps1Address q = kDiscQueueAddr; q < ps1_r32(kDiscQueueWritePtr); q += sizeof(DiscRequest))
      row += " disc " + std::to_string(ps1_rec<DiscRequest>(q).type) + "." + std::to_string(ps1_rec<DiscRequest>(q).word1);
    if (live_effects(0x80, 2).size() > sparks) trace.push_back(std::to_string(f) + ": spark");
    if (row != last) trace.push_back(std::to_string(f) + ": " + row);
    last = row;
  }
  // The stale slot word still names the freed record's joints (kept as the
  // console kept it): cue-step 0 sparks there again.
  const std::vector<std::string> want = {
      "0: step 1.2 count 0 control 128 fade 15 sub-cue 38 slot 0 1 sparks 2",
      "4: spark",
      "4: step 1.2 count 0 control 128 fade 15 sub-cue 38 slot 0 1 sparks 3",
      "5: step 1.3 count 60 control 128  sub-cue 38 slot 0 0 sparks 0",
      "6: step 1.3 count - control 128  sub-cue 38 slot 0 0 sparks 0",
      "64: step 1.3 count 1 control 128  sub-cue 38 slot 0 0 sparks 0",
      "65: step 1.4 count 0 control 128  sub-cue 38 slot 0 0 sparks 0",
      "66: step 2.5 count 0 control 128  sub-cue 38 slot 0 0 sparks 0 disc 6.191",
      "70: step 2.6 count 0 control 128  sub-cue 38 slot 0 0 sparks 0 disc 4.31",
      "75: step 2.0 count 0 control 128 fade 7 sub-cue 39 slot 0 0 sparks 0 disc 4.31",
      "76: spark",
      "76: step 2.0 count 0 control 128 fade 7 sub-cue 39 slot 0 0 sparks 1 disc 4.31",
      "80: spark",
      "80: step 2.0 count 0 control 128 fade 7 sub-cue 39 slot 0 0 sparks 2 disc 4.31"};
  EXPECT_EQ(trace, want);
}

// The finale's closing row played through the finale's run step: the player
// posed and his pair frame by frame, slot 0 placed at the gate, and the move
// into area 2 that keeps the records with enable bit 5.
TEST_F(SceneSteps, FinaleClosingRowPosesThePairsAndMovesIntoArea2WithTheCastKept) {
  constexpr Ps1Address kRows = 0x80131270, kCamera = 0x80130674, kKind20 = 0x801C3000;
  kit_words(0x80130514, {game_fn_addr(MainGate_setup_finale_scene), game_fn_addr(MainGate_step_finale_input),
                         game_fn_addr(MainGate_finish_finale_scene)});
  KitScenePlay k(0x1A, game_fn_addr(Stg_area_row_handler_run));
  KitRows rows;
  rows.add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
  rows.install();
  kit_idle_class20_kinds(kScratchKindTable20, kKind20);
  k.scene(0x46, game_fn_addr(Stg_dispatch_f04_d));
  // Lets the kit carry out the requested move, which the checks on the kept and freed cast records
  // at the end depend on.
  k.serve_moves = true;
  // A single row of 400 frames and then the 0xFF end record with a frame count of -1. Playing 400
  // frames runs the row to its end, where the move is asked for.
  KitScenePlay::cues(kRows, {{0, 0x1C, 400, game_fn_addr(Stg_cutscene_player_track_step)}, {0xFF, 0, -1, 0}});
  ps1_w32(kSceneCameraScriptAddr, KitScenePlay::camera_script(kCamera));
  std::vector<Ps1Address> cast;
  for (u32 n = 0; n < 3; ++n) cast.push_back(KitScenePlay::slot_record(n, c_u8(0x30 + n)));
  // Bit 5 goes on the records of slots 0 and 1 only. Slot 2 is left without it as the
  // counter-example that the move must free.
  for (const u32 n : {0u, 1u}) ps1_w8(cast[n] + 6, ps1_r8(cast[n] + 6) | 0x20);
  auto& w = work();
  // The scene is placed already under way, with its active byte, its id, its phase byte and its
  // cursor written by hand, so frame 1 of the trace belongs to the closing row.
  w.active = 1;
  w.scene_id = 0x46;
  ps1_w8(kSceneWorkAddr + 4, 1);
  w.cursor = kRows;
  // A trace line names only the fields that changed on that frame. Field b shows its table entry
  // plus 32, so b=39 is entry 7 and b=49 is entry 17.
  k.field("a", [] { return ps1_r8(kPlayerRecordAddr + 0x168); });
  k.field("b", [] { return ps1_r8(kPlayerRecordAddr + 0x169); });
  k.field("clip", [] { return player().scripted_clip; });
  const std::vector<std::string> trace = k.play(400);
  EXPECT_EQ(k.moves, (std::vector<u32>{2}));
  EXPECT_EQ(stage_change_request().target_stage, 0x17) << "kept, though a move does not read it";
  std::vector<std::string> want = {"1: a=6 b=39 clip=128", "71: a=19", "251: clip=139", "255: a=7", "261: a=8",
                                   "293: b=49",           "316: b=39", "331: a=20 b=49", "346: b=39", "361: b=49",
                                   "391: b=39"};
  EXPECT_EQ(trace, want);
  EXPECT_EQ(pose_of_player(), "128,-193,1600 0 clip 139");
  EXPECT_EQ(ps1_r8(cast[0]) & 3, 3) << "slot 0 shown";
  // Same x and y as the player's closing pose and 1600 - 1472 = 128 units from him in z.
  EXPECT_EQ((std::array<i16, 4>{ps1_load<i16>(cast[0] + 0x14), ps1_load<i16>(cast[0] + 0x16),
                                ps1_load<i16>(cast[0] + 0x18), ps1_load<i16>(cast[0] + 0x56)}),
            (std::array<i16, 4>{128, -193, 1472, 2048}));
  EXPECT_EQ(ps1_r8(cast[1]) & 3, 1) << "slot 1 kept and hidden";
  EXPECT_EQ(ps1_r8(cast[2]), 0) << "slot 2 had no enable bit 5";
}

// The walk through the gate by the player's facing: a turn on the side's
// pad mask until he faces past 2048, or none at exactly 2048; then the walk
// in to z 768, the gate shut behind him and flag 87 once the mix fade ends.
TEST_F(SceneSteps, GateWalkTurnsThePlayerByHisFacingAndWalksHimIn) {
  // The wanted text is a log in order of happening, with "xN" after an entry that repeats N times
  // in a row. Turning 64 a frame from 1000 needs 17 turns, as 16 reach only 2024 and 17 reach
  // 2088; from 3000 it needs 15, as 14 reach 2104 and 15 reach 2040. The walk is 49 steps of 16,
  // and 49 x 16 = 784 is the first value past 768.
  struct Case {
    i16 yaw;
    const char* want;
  };
  const Case cases[] = {
      {1000, "s261 s389 parts 161/162 state 6 turn+ x17 face mix16 walk x49 parts 177/178 flag"},
      {2048, "s261 s389 parts 161/162 state 8 mix16 walk x49 parts 177/178 flag"},
      {3000, "s261 s389 parts 161/162 state 7 turn- x15 face mix16 walk x49 parts 177/178 flag"},
  };
  constexpr Ps1Address kParts = 0x8013A000;
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
  map.tile_cell(0, 0, 3, -1, {});
  map.tile_cell(1, 0, 4, -1, {});
  kit_words(0x801336A8, {0x00000100, 0x0100, 0x00000300, 0x0100});
  // The part numbers in the log come from this list: 161 and 162 are its 0xA1 and 0xA2, set on
  // opening, and 177 and 178 are its 0xB1 and 0xB2, set once he has walked in.
  kit_words(kParts, {0x10060400, 0xA1, 0x10060500, 0xA2, 0x60400, 0xB1, 0x60500, 0xB2, 0, 0});
  auto& p = player();
  // This halfword and the two set per case at 0x128 and 0x12A are the pad masks for walking on,
  // turning down in yaw and turning up in yaw. They differ so that the pad word alone tells the
  // loop below which one the step pressed.
  ps1_w16(kPlayerRecordAddr + 0x124, 0x1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    // Each case ends with flag 87 set, and a walk begun with it set finishes at once, so it must
    // be cleared first.
    Sce_flag_clear(87);
    p.mode = 1;
    p.state = 0;
    p.control_flags = 0;
    player_at(0, -1, 0, c.yaw);
    ps1_w16(kPlayerRecordAddr + 0x128, 0x2000);
    ps1_w16(kPlayerRecordAddr + 0x12A, 0x8000);
    const Ps1Address r = Pool_take_classE0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 0x0E, 33);
    // Drops sounds left from earlier so that the log starts with this walk's own.
    kit_take_sounds();
    std::string log, last;
    u32 run = 0;
    // Run-length log: a repeat only raises the count, and the count is written when a different
    // entry arrives. A run still open at the end is closed after the loop.
    const auto note = [&](const std::string& s) {
      if (s == last) {
        ++run;
        return;
      }
      if (run > 0) log += " x" + std::to_string(run + 1);
      run = 0;
      log += (log.empty() ? "" : " ") + s;
      last = s;
    };
    // Ends at state 255; the limit of 200 frames keeps a walk that never finishes from hanging the
    // test.
    for (u32 f = 0; f < 200 && ps1_r8(r + kRecState) != 255; ++f) {
      // Bits 0 and 5 are set together so that the later check can show bit 5 being taken while bit
      // 0 is left alone.
      if (f == 1) ps1_w32(kTriggerBitWordAddr, 0x21);
      // Ends the mix fade by hand. Even the longest case, 17 turns and 49 walking frames, is
      // through well before frame 150, so the flag is seen to wait for the fade and not for the
      // walk.
      if (f == 150) ps1_w8(kMixerFadeByte, 0);
      const u8 before = ps1_r8(r + kRecState);
      const auto parts = [] {
        return std::to_string(ps1_rec<MapTile>(tile_addr(3)).part_list) + "/" +
               std::to_string(ps1_rec<MapTile>(tile_addr(4)).part_list);
      };
      // Taken before the step so that a change of either tile's part list is logged on the very
      // frame it happens.
      const std::string tiles = parts();
      Stg_step_maingate_intro(r);
      for (const i32 snd : kit_take_sounds()) note("s" + std::to_string(snd));
      if (parts() != tiles) note("parts " + parts());
      if (before == 5 && ps1_r8(r + kRecState) != 5) note("state " + std::to_string(ps1_r8(r + kRecState)));
      // The state taken before the step limits this entry to the frame that starts the fade;
      // without that test it would repeat for as long as the byte stays at 16.
      if (ps1_r8(kMixerFadeByte) == 16 && before < 9) note("mix16");
      // Only the gate's step runs here, so the loop plays the player's part: it reads the pad word
      // the step wrote and turns or moves him by it. That changes the yaw and z the step sees on
      // the next call.
      const u16 pad = ps1_r16(0x800C0F96);
      if (pad == 0x8000) {
        p.angle[1] = c_s16(p.angle[1] + 64);
        note("turn+");
      } else if (pad == 0x2000) {
        p.angle[1] = c_s16(p.angle[1] - 64);
        note("turn-");
      } else if (pad == 0x1000) {
        p.pos[2] = c_s16(p.pos[2] + 16);
        note("walk");
      }
      // Leaving a turning state, 6 or 7, for 8 or later. His live yaw has overshot to 2088 or 2040
      // by then, and the saved yaw must be exactly 2048. A player who starts at 2048 skips both
      // states, so his log has no "face".
      if (before != 8 && ps1_r8(r + kRecState) >= 8 && before >= 6 && before <= 7) {
        note("face");
        EXPECT_EQ(p.saved_angle[1], 2048);
        EXPECT_EQ(p.control_flags & 0x30, 0x30);
      }
      if (Sce_flag_test(87) && ps1_r8(r + kRecState) == 255) note("flag");
      if (f == 0) EXPECT_EQ(before, 0);
    }
    if (run > 0) log += " x" + std::to_string(run + 1);
    EXPECT_EQ(log, c.want);
    EXPECT_EQ(ps1_r32(kTriggerBitWordAddr), 1u) << "bit 5 taken";
    EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8) & 0xFF, 3) << "held in mode 3";
    // Once flag 87 is set the walk is done before it starts.
    ps1_w8(r + kRecState, 0);
    Stg_step_maingate_intro(r);
    EXPECT_EQ(ps1_r8(r + kRecState), 255);
    // Returns the record, so that each case takes a fresh one whose state begins at 0.
    Pool_defer_classE0_free(r);
    Pool_flush_pending_frees();
  }
}

// The slot-1 character of the title sequence, set up and played through the
// kind's subtype-1 frame: what each sub-cue and frame of its timeline writes.
class SyncedCharacter : public SceneSteps {
 protected:
  void SetUp() override {
    SceneSteps::SetUp();
    lay_model({0x13});
    // Entries 81 to 83 are the set-up, the acting step and the idle step. Entries 147 to 172 are
    // script pointers spaced by a fixed stride, which lets entry_of turn a pointer found in the
    // record back into its number.
    kit_words(kKind13Routines + 4 * 81, {game_fn_addr(Stg_scene_synced_actor_init), game_fn_addr(Stg_step_scene_synced_actor),
                                         game_fn_addr(Stg_step_scene_synced_actor_state_02_idle)});
    for (u32 n = 147; n <= 172; ++n) ps1_w32(kKind13Routines + 4 * n, kByteBank + kScriptStride * n);
  }
  // The first two offsets hold the pointers logged as scripts A and B.
  static constexpr Faces kFaces{0x4E4, 0x4E8, 0x4E2, 0x4F2, 0x0D, 0x0F};
  // Runs the first frame, which does the set-up, and throws away what the watch reports for it.
  // Later logs then hold only what the timeline writes.
  Ps1Address character(u8 subtype) {
    const Ps1Address r = cast(0x13, true, subtype);
    watch_reset();
    watch_spoil(kFaces);
    MainGate_step_kind_13_sub_1_actor(r);
    watch(r, kFaces);
    return r;
  }
  // Plays sub-cues (sub, first frame, last frame) and notes each frame's writes.
  std::vector<std::string> play(Ps1Address r, const std::vector<std::array<u32, 3>>& spans,
                                const std::function<void(u32, u32)>& each = nullptr) {
    std::vector<std::string> out;
    for (const auto& [sub, from, to] : spans)
      for (u32 f = from; f <= to; ++f) {
        scene(c_u8(sub), f);
        watch_spoil(kFaces);
        MainGate_step_kind_13_sub_1_actor(r);
        if (each) each(sub, f);
        const std::string w = watch(r, kFaces);
        if (!w.empty()) out.push_back(std::to_string(sub) + "/" + std::to_string(f) + ": " + w);
      }
    return out;
  }
};

TEST_F(SyncedCharacter, SetUpGivesTheActingCharacterItsDimTintAndAStandingFigureItsShadow) {
  for (const u8 subtype : {0, 1}) {
    SCOPED_TRACE(int(subtype));
    const Ps1Address r = character(subtype);
    EXPECT_EQ(ps1_r8(r) & 2, 2);
    EXPECT_NE(ps1_r32(r + 0x88), 0u) << "model bound";
    // Five bits a channel: 0x421 is 1 in each of the three and 0x4210 is 16 in each, so the acting
    // character starts at the dim end of the ramp that the timeline test follows.
    EXPECT_EQ(ps1_r16(r + 0x15E), subtype == 0 ? 0x421 : 0x4210);
    EXPECT_EQ(clip(r), subtype == 0 ? 1 : 0);
    EXPECT_EQ(ps1_r8(r + 0x4F2), subtype == 0 ? 0 : 1);
    EXPECT_EQ(ps1_r8(r + 8), subtype == 0 ? 1 : 2);
    EXPECT_EQ(entry_of(ps1_r32(r + 0x4E4)), 147);
    EXPECT_EQ(entry_of(ps1_r32(r + 0x4E8)), 158);
    for (u32 a = 0; a < 3; ++a) EXPECT_EQ(ps1_r16(r + 0x158 + 2 * a), 512);
    // The standing figure's mode does nothing: its clip plays on.
    const std::vector<std::string> log = play(r, {{13, 1, 3}});
    if (subtype == 1) EXPECT_EQ(log, std::vector<std::string>{});
    // Three frames advance the clip by three keyframes although the log stays empty.
    if (subtype == 1) EXPECT_EQ(keyframe(r), 3);
    Pool_defer_class40_free(r);
    Pool_flush_pending_frees();
  }
}

TEST_F(SyncedCharacter, TimelineWritesOnItsSubCuesAndFrames) {
  const Ps1Address r = character(0);
  std::vector<std::string> tints;
  // Samples the tint on both sides of its steps. It rises by 1 in each channel every 8 frames from
  // 6/60: frame 68 gives 1 + 8 / 8 = 2 (2114), frame 179 gives 1 + 119 / 8 = 15 (15855) and frame
  // 180 gives 16 (16912).
  const auto each = [&](u32 sub, u32 f) {
    if (sub == 6 && (f == 61 || f == 68 || f == 179 || f == 180))
      tints.push_back(std::to_string(f) + ":" + std::to_string(ps1_r16(r + 0x15E)));
    if (sub == 6 && f == 100) EXPECT_EQ(keyframe(r), 0) << "the pose held";
  };
  const std::vector<std::string> log =
      play(r,
           {{5, 0, 3},     {6, 0, 181},  {8, 0, 30},   {10, 0, 10},  {11, 0, 30},  {12, 0, 80}, {13, 0, 430},
            {15, 0, 1},    {16, 0, 360}, {18, 0, 220}, {20, 0, 560}, {21, 0, 1},   {22, 0, 200}, {23, 0, 1},
            {24, 0, 10},   {25, 0, 1},   {30, 0, 470}, {31, 0, 80},  {33, 0, 1},   {34, 0, 5}},
           each);
  EXPECT_EQ(tints, (std::vector<std::string>{"61:1057", "68:2114", "179:15855", "180:16912"}));
  const std::vector<std::string> want = {
      "6/60: state 1",
      "6/180: state 2",
      "8/30: A 155",
      "10/10: state 3, A 156, B 167",
      "11/30: state 4, clip 2",
      "12/1: z -256, shadow 1",
      "12/63: state 5, clip 3",
      "13/1: state 6, clip 4",
      "13/30: A 157, B 168",   "13/105: A 148, B 159", "13/125: A 157, B 168", "13/192: A 148, B 159",
      "13/210: A 157, B 168",  "13/235: A 148, B 159", "13/260: A 157, B 168", "13/333: A 148, B 159",
      "13/365: A 150, B 169",  "13/380: B 170",        "13/430: B 161",
      "15/1: A 151, B 162",
      "16/1: state 7, A 150, B 163",
      "16/10: B 170",          "16/35: B 163",         "16/80: A 152, B 170",  "16/100: B 161",
      "16/130: A 152, B 170",  "16/180: B 161",        "16/200: A 153, B 170", "16/290: B 164",
      "16/300: state 8, clip 5",
      "16/320: A 151, B 171",  "16/360: B 165",
      "18/1: state 9, clip 4, A 151, B 162, yaw 256",
      "18/30: B 171",          "18/120: clip 6",       "18/220: B 162",
      "20/1: state 10, A 148, B 159",
      "20/20: A 151, B 168",   "20/135: A 148, B 159", "20/159: A 151, B 168", "20/254: A 148, B 159",
      "20/278: A 151, B 168",  "20/420: A 148, B 159", "20/425: clip 7, A 154", "20/430: B 171",
      "20/535: B 162",         "20/560: B 171",
      "21/1: state 11, clip 4, A 151, B 166, yaw 1024",
      "22/10: B 172",          "22/40: B 166",         "22/60: B 172",         "22/105: B 166",
      "22/120: B 172",         "22/190: B 166",        "22/200: B 172",
      "23/1: state 12, clip 8, A 148, B 159, yaw 0",
      "24/10: state 13",
      "25/1: state 14, clip 9",
      "30/30: A 157, B 168",   "30/60: A 148, B 159",  "30/90: A 157, B 168",  "30/220: A 148, B 159",
      "30/250: A 157, B 168",  "30/400: A 148, B 159", "30/410: A 157, B 168", "30/470: A 148, B 159",
      "31/10: state 15, A 157, B 168",
      "31/20: A 148, B 159",
      "31/50: state 16, from 39",
      "33/1: state 17, shadow 0",
  };
  EXPECT_EQ(log, want);
  EXPECT_EQ(keyframe(r), 39) << "the last clip held at its frame 39";
}

TEST_F(SyncedCharacter, OnlyAFrameControlOfExactlyMinusOneEndsStateFour) {
  const Ps1Address r = character(0);
  // 0x80 and 0xFE are negative as signed bytes too, so a test for "below zero" in place of "equal
  // to -1" would fail here.
  for (const u8 control : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
    SCOPED_TRACE(int(control));
    ps1_w8(r + 9, 4);
    ps1_w8(r + 0xA7, control);
    // Sub-cue 12, frame 5 lies between the timed writes at 12/1 and 12/63, so only the control
    // byte can move the state.
    scene(12, 5);
    // Called directly and not through the subtype-1 frame, so the step reads the control byte just
    // as written above.
    Stg_step_scene_synced_actor(r, kSceneWorkAddr, r + 0x4E0);
    EXPECT_EQ(ps1_r8(r + 9), control == 0xFF ? 5 : 4);
  }
}

// Track starters: one script of a track record from its table, its cursor
// and hold count cleared, the other script untouched.
TEST_F(SceneSteps, TrackStartersSetOneScriptFromTheirTable) {
  struct Case {
    const char* what;
    void (*fn)(Ps1Address, i32);
    Ps1Address table;
    // Which script of the pair the function starts: 0 for the pointer at +0 with bytes 8 and 9, 1
    // for the pointer at +4 with bytes 10 and 11.
    u32 half;
  };
  const Case cases[] = {{"0 a", St1a_start_script_track_0_a, 0x80132164, 0},
                        {"1 a", St1a_start_script_track_1_a, 0x801321B8, 1},
                        {"0 b", St1a_start_script_track_0_b, 0x80132B2C, 0},
                        {"1 b", St1a_start_script_track_1_b, 0x80132BAC, 1}};
  constexpr Ps1Address kTrack = 0x80160000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ps1_w32(c.table + 4 * 3, 0x80170000 + c.half);
    // Distinct fill values make a write to the wrong half visible. Words are little-endian, so
    // clearing bytes 8 and 9 turns 0x05050505 into 0x05050000, and clearing bytes 10 and 11 turns
    // it into 0x00000505.
    kit_words(kTrack, {0x11111111, 0x22222222, 0x05050505});
    c.fn(kTrack, 3);
    EXPECT_EQ(ps1_r32(kTrack + 4 * c.half), 0x80170000 + c.half);
    EXPECT_EQ(ps1_r32(kTrack + 4 * (1 - c.half)), c.half == 0 ? 0x22222222u : 0x11111111u);
    EXPECT_EQ(ps1_r32(kTrack + 8), c.half == 0 ? 0x05050000u : 0x00000505u);
  }
}

// The vertex-row steppers: a changed value copies its section pair with the
// value's cell; an unchanged one copies nothing.
TEST_F(SceneSteps, VertexRowSteppersCopyChangedCellsIntoTheirSections) {
  lay_model({0x13});
  const Ps1Address r = cast(0x13);
  func_8002F9C4(r, 0);
  struct Case {
    const char* what;
    void (*fn)(Ps1Address, Ps1Address);
    // The cells where the two scripts' values must appear. For the one-script stepper the second
    // is a cell that must stay untouched.
    u32 shown_a, shown_b;
    Atlas atlas;
    bool single;
  };
  const Case cases[] = {{"rows 04 06", St1a_step_model_row_script_pair_rows_04_06, 0x04, 0x06, k62x58, false},
                        {"rows 0D 0F", St1a_step_model_row_script_pair_rows_0D_0F, 0x0D, 0x0F, k62x58, false},
                        {"text", Stg_text_advance_cursor, 0x07, 0x0F, k45x60, true}};
  constexpr u32 kBlock = 0x348;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Overwrites the target cells first, so that a cell found intact afterwards proves a copy was
    // made and one still spoiled proves that none was.
    for (const u32 n : {c.shown_a, c.shown_b}) spoil(n);
    // Restarted scripts (value 0, previous 0xFF, cursor 0) of bank entries 9 and 5.
    if (c.single)
      kit_words(r + kBlock, {0, kByteBank + kScriptStride * 9, 0x0000FF00});
    else
      kit_words(r + kBlock, {0, kByteBank + kScriptStride * 9, kByteBank + kScriptStride * 5, 0x0000FF00, 0x000000FF});
    c.fn(r, r + kBlock);
    EXPECT_EQ(cell(c.shown_a, c.atlas), 9);
    if (!c.single) EXPECT_EQ(cell(c.shown_b, c.atlas), 5);
    if (c.single) EXPECT_TRUE(spoiled(0x0F)) << "one script only";
    for (const u32 n : {c.shown_a, c.shown_b}) spoil(n);
    c.fn(r, r + kBlock);
    EXPECT_TRUE(spoiled(c.shown_a)) << "the value held: nothing copied";
    if (!c.single) EXPECT_TRUE(spoiled(c.shown_b));
  }
}

TEST_F(SceneSteps, KindThirteenSetUpsBindScaleAndStartTheirTracks) {
  lay_model({0x13});
  KitRows rows;
  // Logs the offset of the track it is handed; the expected 1248 is 0x4E0, the block cleared
  // below. The unary plus turns the lambda into a plain function pointer.
  rows.add(0x80008500, +[](Ps1Address r, Ps1Address track) -> i32 {
    foe_log().add("sub-cue routine " + std::to_string(track - r));
    return 0;
  });
  rows.install();
  // The scene is set to sub-cue 3, so the routine called is entry 58 + 3 of the kind's table. Only
  // the "owner" set-up is expected to call it.
  ps1_w32(kKind13Routines + 4 * (58 + 3), 0x80008500);
  scene(3, 0);
  // Every entry gets its own value, so the pointers found later name their entries: 0x80170004 is
  // entry 4 of the first table and 0x80171007 entry 7 of the second.
  for (u32 n = 0; n < 8; ++n) {
    ps1_w32(0x80132B2C + 4 * n, 0x80170000 + n);
    ps1_w32(0x80132BAC + 4 * n, 0x80171000 + n);
  }
  const Ps1Address r = cast(0x13, true);
  for (const auto& [name, fn] : std::vector<std::pair<std::string, i32 (*)(Ps1Address)>>{
           {"eighth", St1a_init_record_eighth_scale},
           {"owner", St1a_actor_init_with_owner},
           {"owner states", St1a_init_actor_owner_states}}) {
    SCOPED_TRACE(name);
    foe_log() = {};
    // Starts from the opposite of the wanted result: 0x4E8 and 0x78 are nonzero so that clearing
    // them shows, and 0x88 is 0 so that binding a model shows. Mode 4 makes it visible which
    // set-ups advance it to 5.
    kit_words(r + 0x4E0, {0, 0, 0xEEEEEEEE});
    ps1_w8(r, 1);
    ps1_w8(r + 8, 4);
    ps1_w32(r + 0x78, 0x1234);
    ps1_w32(r + 0x88, 0);
    fn(r);
    EXPECT_EQ(ps1_r8(r) & 2, 2);
    EXPECT_NE(ps1_r32(r + 0x88), 0u);
    EXPECT_EQ(ps1_r32(r + 0x78), 0u);
    EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210);
    // 512 / 4096 is one eighth, with 4096 as 1.0.
    EXPECT_EQ(ps1_r16(r + 0x158), 512);
    EXPECT_EQ(ps1_r8(r + 8), name == "eighth" ? 4 : 5);
    EXPECT_EQ(foe_log().joined(), name == "owner" ? "sub-cue routine 1248" : "");
    if (name == "owner states") {
      EXPECT_EQ(ps1_r32(r + 0x4E0), 0x80170004u);
      EXPECT_EQ(ps1_r32(r + 0x4E4), 0x80171007u);
      EXPECT_EQ(ps1_r32(r + 0x4E8), 0u);
      EXPECT_EQ(std::make_pair(ps1_r8(r + 0xAC), keyframe(r)), std::make_pair(u8{22}, u8{0}));
    }
  }
  // Sets keyframe 5 by hand; a single animation step must then give 6.
  func_800322A8(r, 3, 5);
  St1a_step_actor_animation_801C(r);
  EXPECT_EQ(keyframe(r), 6);
}

// The table prop: its row's model and shadow; row 4 walks out 2 units a
// frame for 64 frames, then stands.
TEST_F(SceneSteps, TablePropTakesItsRowsModelAndRowFourWalksOut) {
  lay_model({0x13});
  // Five rows of 3 bytes: model kind, model variant and shadow size. Only rows 0 and 4 are filled,
  // with sizes 40 and 56, and these two differ in variant and shadow so that reading the wrong row
  // shows.
  kit_bytes(0x80131EFC, std::array<u8, 15>{0x13, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13, 1, 56}.data(), 15);
  for (const u8 row : {0, 4}) {
    SCOPED_TRACE(int(row));
    const Ps1Address r = cast(0x20);
    ps1_w8(r + 0x0C, row);
    put(r, 100, -1, 200);
    // Nonzero beforehand, so that the first step is seen to clear both words.
    ps1_w32(r + 0x64, 9);
    ps1_w32(r + 0x44, 9);
    St1a_step_table_object(r);
    EXPECT_EQ(ps1_r8(r + 2), 0x49);
    EXPECT_EQ(ps1_r8(r + 3), row == 0 ? 0 : 1);
    EXPECT_NE(ps1_r32(r + 0x88), 0u);
    EXPECT_EQ(ps1_r32(r + 0x64) | ps1_r32(r + 0x44), 0u);
    // The z coordinate in 16.16 fixed point, 200 being the whole part.
    EXPECT_EQ(ps1_load<i32>(r + 0x34 + 8), 200 << 16);
    EXPECT_EQ(ps1_r8(r + 8), row == 4 ? 2 : 1);
    u32 frames = 0;
    // Mode 2 is the walk. Row 0 goes straight to mode 1 and never enters the loop, so its frame
    // count stays 0 and its z stays 200. The limit of 100 stops a walk that does not end.
    while (ps1_r8(r + 8) == 2 && frames < 100) {
      // The count is put back before each step, so the search below finds only a shadow queued on
      // this frame.
      ps1_w32(kShadowCountAddr, 0);
      St1a_step_table_object(r);
      ++frames;
      EXPECT_NE(kit_shadows().find(" 56/"), std::string::npos);
    }
    EXPECT_EQ(frames, row == 4 ? 64u : 0u);
    // 64 frames of 2 units is 128, so row 4 stops at z 200 - 128 = 72.
    EXPECT_EQ(ps1_load<i16>(r + 0x18), row == 4 ? 200 - 128 : 200) << "2 units a frame ahead (yaw 0 faces -z)";
    ps1_w32(kShadowCountAddr, 0);
    St1a_step_table_object(r);
    EXPECT_NE(kit_shadows().find(row == 4 ? " 56/" : " 40/"), std::string::npos);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

}  // namespace
