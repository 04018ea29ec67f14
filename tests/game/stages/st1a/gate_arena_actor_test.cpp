// The main gate's kind-0x13 actors: the spawn the arena intro's finish makes,
// the subtype and mode frames through the overlay's word table, the scene
// routines of the intro's sub-cues with their track restarts, the duration
// scripts on two texture-row pairs and the arena foe's watch on the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/kit/render_kit.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st1a;

// Entry N of the word table is answered at this base plus 4N, so entry 79 sits at 0x8000843C.
constexpr Ps1Address kRowBase = 0x80008300;
// The track starters' tables (entry n names script base + 4n) and the scripts.
constexpr Ps1Address kTrackTableA = 0x80132B2C, kTrackTableB = 0x80132BAC;
// The two script blocks lie 0x1000 apart, so a track word alone tells which table it was loaded
// from. A2 is 0x80151008 and B5 is 0x80152014.
constexpr Ps1Address kScriptsA = 0x80151000, kScriptsB = 0x80152000;

class ArenaActorTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1A);
    rows_ = std::make_unique<KitRows>();
    // Recording routines for table entries 58 on (sub-cues), 75-82 (modes and
    // subtypes) and 173-175 (combat modes), each noting its entry.
    add<58>(), add<59>(), add<75>(), add<76>(), add<77>(), add<78>(), add<79>(), add<80>(), add<81>(), add<82>();
    add<173>(), add<174>();
    rows_->install();
    // The highest clip asked for is 21, so 22 are needed. Each has 8 frames, 0 to 7.
    std::vector<Clip> clips(22, Clip{8, {}, false});
    foe_model(0x13, clips, 0, 0x40);
    // Table B's entry 10 on is the sub-cue routines' part of the word table.
    for (u32 n = 0; n < 32; ++n) ps1_w32(kTrackTableA + 4 * n, kScriptsA + 4 * n);
    // Stopping at ten keeps the words add() stored for entries 58 and 59, which a longer loop
    // would overwrite with script addresses.
    for (u32 n = 0; n < 10; ++n) ps1_w32(kTrackTableB + 4 * n, kScriptsB + 4 * n);
  }
  // The track restarts a call made ("A5" for entry 5 of table A), each with
  // its script's cursor and hold count cleared; the track is spoiled again.
  static std::string restarts(Ps1Address track, u32 f) {
    // A script word of kScriptsB + 16 found at frame 50 gives "50:B4". Half 0 is track A, half 1
    // track B, and A is reported first when both restart on one frame.
    std::string out;
    for (u32 half = 0; half < 2; ++half) {
      const u32 word = ps1_r32(track + 4 * half);
      const Ps1Address base = half == 0 ? kScriptsA : kScriptsB;
      // The window covers 64 entries. The zero left by spoil() falls below it, so an untouched
      // track adds nothing.
      if (word < base || word >= base + 0x100) continue;
      // The 16 bits at track + 8 + 2 * half are that track's cursor and hold count together;
      // either one left over from the spoiling adds "cursor kept" and breaks the comparison.
      out += (out.empty() ? "" : " ") + std::to_string(f) + (half == 0 ? ":A" : ":B") +
             std::to_string((word - base) / 4) + (ps1_r16(track + 8 + 2 * half) == 0 ? "" : " cursor kept");
    }
    // Without this the same word would be reported again on the next frame. It also means a caller
    // must check the raw track words before calling restarts().
    spoil(track);
    return out;
  }
  // Zero script words match no table entry, and the 0xEE bytes in both cursors and hold counts
  // show whether a restart really cleared them.
  static void spoil(Ps1Address track) { kit_words(track, {0, 0, 0xEEEEEEEE}); }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  // N is a template parameter because the lambda must become a plain function pointer, which
  // cannot capture a value. Each entry so gets its own function with the number built in.
  template <u32 N>
  void add() {
    rows_->add(kRowBase + 4 * N, +[](Ps1Address r) -> i32 {
      foe_log().add("entry " + std::to_string(N) + (ps1_r8(r + 2) == 0x13 ? "" : " not the actor"));
      return 0;
    });
    ps1_w32(kKind13Routines + 4 * N, kRowBase + 4 * N);
  }
  // The spawned actor bound to its model.
  Ps1Address actor() {
    // The spawn returns 0 on success. The record is then taken to be the pool's first, so this
    // works only while that slot is free.
    EXPECT_EQ(MainGate_spawn_kind_13_actor(), 0);
    const Ps1Address r = kPool40.first;
    func_8002F9C4(r, 0);
    // The arguments are the clip and its frame, which end up at 0xAC and 0xA4.
    func_800322A8(r, 0, 0);
    return r;
  }
  static i32 hf(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u8 bf(Ps1Address r, u32 off) { return ps1_r8(r + off); }
  // The cues go by this frame count, so a test can jump to a frame without running the scene.
  static void scene_frame(u32 f) { ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record = f; }

  std::unique_ptr<KitRows> rows_;
};

TEST_F(ArenaActorTest, SpawnPlacesTheActorAtTheArenaGateOrReportsAFullPool) {
  EXPECT_EQ(MainGate_spawn_kind_13_actor(), 0);
  const Ps1Address r = kPool40.first;
  EXPECT_EQ(ps1_r8(r), 1);
  EXPECT_EQ(ps1_r8(r + 2), 0x13);
  EXPECT_EQ(ps1_r8(r + kRecSlot), 2);
  EXPECT_EQ(ps1_r8(r + 0x0F), 1);
  EXPECT_EQ(ps1_r8(r + 6) & 0x20, 0x20) << "kept across areas";
  EXPECT_EQ(pos(r), (std::vector<i32>{0, -193, 2300}));
  // The 16.16 copy of y must agree with the whole-number position, here -193 * 65536.
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x20)), -193 * 65536);
  while (Pool_take_class40_actor() != 0) {
  }
  EXPECT_EQ(MainGate_spawn_kind_13_actor(), 1);
}

// The wanted entry is a first row plus an index: 79 + subtype for the actor, 75 + mode for variant
// 0, 77 + mode for variant 1 and 173 + mode for sub 2. Subtype 3 with mode 1 gives 82, so the mode
// plays no part in the first step.
TEST_F(ArenaActorTest, FramesDispatchBySubtypeModeAndSubCue) {
  const Ps1Address r = actor();
  struct Case {
    i32 (*fn)(Ps1Address);
    u8 subtype, mode;
    const char* want;
  };
  const Case cases[] = {
      {MainGate_step_kind_13_actor, 0, 0, "entry 79"},    {MainGate_step_kind_13_actor, 3, 1, "entry 82"},
      {MainGate_step_kind_13_variant_0, 0, 0, "entry 75"}, {MainGate_step_kind_13_variant_0, 0, 1, "entry 76"},
      {MainGate_step_kind_13_variant_1, 0, 1, "entry 78"}, {MainGate_step_kind_13_sub_2_actor, 0, 1, "entry 174"},
  };
  for (const Case& c : cases) {
    foe_log() = {};
    ps1_w8(r + kRecSubtype, c.subtype);
    ps1_w8(r + kRecMode, c.mode);
    c.fn(r);
    EXPECT_EQ(foe_log().joined(), c.want);
  }
}

TEST_F(ArenaActorTest, SceneIndexedModeRunsOnlyASubCueWithARoutine) {
  const Ps1Address r = actor();
  // Sub-cue n uses entry 58 + n. A zero word at entry 61 makes sub-cue 3 one without a routine,
  // while sub-cue 1 still finds entry 59.
  ps1_w32(kKind13Routines + 4 * (58 + 3), 0);
  for (const u8 sub_cue : {3, 1}) {
    SCOPED_TRACE(int(sub_cue));
    foe_log() = {};
    ps1_w32(kShadowCountAddr, 0);
    ps1_rec<SceneWork>(kSceneWorkAddr).sub_cue = sub_cue;
    put(r, 10, -193, 2000);
    ps1_w16(r + 0x2C, 0);
    // The test lays no script, so the step shows in the hold count instead: 5 becomes 4 if the
    // scripts ran and stays 5 if the mode returned early.
    ps1_w8(r + 0x4E9, 5);  // script A's hold count
    ps1_w8(r + 0x4EB, 5);
    MainGate_step_kind_13_scene_indexed_mode(r);
    const bool runs = sub_cue == 1;
    EXPECT_EQ(foe_log().joined(), runs ? "entry 59" : "");
    EXPECT_EQ(hf(r, 0x2C), runs ? 10 : 0) << "previous position";
    EXPECT_EQ(ps1_r8(r + 0x4E9), runs ? 4 : 5) << "duration scripts";
    EXPECT_EQ(ps1_r32(kShadowCountAddr), runs ? 1u : 0u);
  }
}

TEST_F(ArenaActorTest, SubCueRoutinesRestartTheTracksAtTheirFrames) {
  struct Case {
    const char* what;
    i32 (*fn)(Ps1Address, Ps1Address);
    u8 state;
    const char* want;
  };
  // Each wanted string is frame, table and entry. "0:A2 0:B5 150:B2" means both tracks restart on
  // frame 0 and track B alone on frame 150.
  const Case cases[] = {
      {"0x01", MainGate_step_kind_13_scene_01_anim_11, 2, ""},
      {"0x02", MainGate_step_kind_13_scene_02_anims_12_13, 1, "50:B4 120:B1"},
      {"0x04", MainGate_step_kind_13_scene_04_anims_14_00, 1, "0:A2 0:B5 150:B2"},
      {"0x05", MainGate_step_kind_13_scene_05_track_cues, 1, "0:A1 0:B4 120:B1 130:B4 190:B1"},
      {"0x0E", MainGate_step_kind_13_scene_0E_track_cues, 1, "0:A1 0:B1 40:B4 110:B1 120:B4 230:B1 260:B4 380:B1"},
      {"0x10", MainGate_step_kind_13_scene_10_anim_15, 1, "0:A3 0:B3 20:B6 40:B3 60:B6 145:B3"},
  };
  const Ps1Address r = actor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    spoil(r + 0x4E0);
    // Running to 400 goes past the last cue, at 380, and shows that the frames between cues
    // restart nothing.
    for (u32 f = 0; f <= 400; ++f) {
      scene_frame(f);
      // The state is written again before each call, so a routine that moves on to its next state
      // cannot end the run of cues early.
      ps1_w8(r + kRecState, c.state);
      c.fn(r, r + 0x4E0);
      const std::string at = restarts(r + 0x4E0, f);
      log += (log.empty() || at.empty() ? "" : " ") + at;
    }
    EXPECT_EQ(log, c.want);
  }
}

TEST_F(ArenaActorTest, SubCueRoutinesStepTheirStates) {
  struct Case {
    const char* what;
    i32 (*fn)(Ps1Address, Ps1Address);
    u8 state, want_state;
    i32 want_clip;  // -1: the clip advanced a frame; -2: untouched
    const char* want_log;
  };
  // Routine names count clips in hex and want_clip in decimal: anim_11 is clip 17, anims_12_13 are
  // 18 and 19, 14 is 20 and anim_15 is 21.
  const Case cases[] = {
      {"0x01 start", MainGate_step_kind_13_scene_01_anim_11, 0, 1, 17, ""},
      {"0x01 advance once", MainGate_step_kind_13_scene_01_anim_11, 1, 2, -1, ""},
      {"0x01 frozen", MainGate_step_kind_13_scene_01_anim_11, 2, 2, -2, ""},
      {"0x01 tracks", MainGate_step_kind_13_scene_01_anim_11, 3, 4, -1, "999:A5 999:B9"},
      {"0x01 on", MainGate_step_kind_13_scene_01_anim_11, 4, 4, -1, ""},
      {"0x02 start", MainGate_step_kind_13_scene_02_anims_12_13, 0, 1, 18, "999:A1 999:B1"},
      {"0x02 turn", MainGate_step_kind_13_scene_02_anims_12_13, 2, 3, 19, ""},
      {"0x02 on", MainGate_step_kind_13_scene_02_anims_12_13, 3, 3, -1, ""},
      {"0x04 start", MainGate_step_kind_13_scene_04_anims_14_00, 0, 1, 20, ""},
      {"0x04 back", MainGate_step_kind_13_scene_04_anims_14_00, 2, 3, 0, ""},
      {"0x10 start", MainGate_step_kind_13_scene_10_anim_15, 0, 1, 21, ""},
      {"0x10 on", MainGate_step_kind_13_scene_10_anim_15, 1, 1, -1, ""},
      {"0x10 past its states", MainGate_step_kind_13_scene_10_anim_15, 2, 2, -2, ""},
      {"anim 11 tracks", MainGate_begin_actor_anim_11_tracks, 0, 1, 17, ""},
      {"anim 11 tracks once", MainGate_begin_actor_anim_11_tracks, 1, 1, -2, ""},
  };
  const Ps1Address r = actor();
  // These two scripts lie below both windows that restarts() knows, so the "anim 11 tracks" case
  // wants an empty log and has its words checked directly.
  ps1_w32(kKind13Routines + 4 * 16, 0x80150000);
  ps1_w32(kKind13Routines + 4 * 48, 0x80150100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    foe_log() = {};
    // No cue in the frame test falls on 999, so a restart seen here comes from the state and not
    // from the clock.
    scene_frame(999);
    // Clip 5 is no case's wanted clip. Starting from its frame 2 tells the outcomes apart: 5/2 is
    // untouched, 5/3 advanced, and another clip at frame 0 newly started.
    func_800322A8(r, 5, 2);
    ps1_w16(r + 0x56, 300);
    spoil(r + 0x4E0);
    ps1_w8(r + kRecState, c.state);
    c.fn(r, r + 0x4E0);
    EXPECT_EQ(ps1_r8(r + kRecState), c.want_state);
    if (c.want_clip == -2) EXPECT_EQ(std::make_pair(bf(r, 0xAC), bf(r, 0xA4)), std::make_pair(u8(5), u8(2)));
    if (c.want_clip == -1) EXPECT_EQ(std::make_pair(bf(r, 0xAC), bf(r, 0xA4)), std::make_pair(u8(5), u8(3)));
    if (c.want_clip >= 0) EXPECT_EQ(std::make_pair(bf(r, 0xAC), bf(r, 0xA4)), std::make_pair(u8(c.want_clip), u8(0)));
    EXPECT_EQ(hf(r, 0x56), std::string(c.what) == "0x02 turn" ? 0 : 300);
    const bool began = std::string(c.what) == "anim 11 tracks";
    if (began) {
      EXPECT_EQ(ps1_r32(r + 0x4E0), 0x80150000u);
      EXPECT_EQ(ps1_r32(r + 0x4E4), 0x80150100u);
      EXPECT_EQ(ps1_r32(r + 0x4E8), 0u);
    } else if (c.want_log[0] == 0) {
      // A restart with an address outside both windows would be missed by restarts(), so the raw
      // words must still be as spoil() left them. This has to come before the call below, which
      // spoils them again.
      EXPECT_EQ(ps1_r32(r + 0x4E0) | ps1_r32(r + 0x4E4), 0u) << "no script restarted";
      EXPECT_EQ(ps1_r32(r + 0x4E8), 0xEEEEEEEEu);
    }
    EXPECT_EQ(restarts(r + 0x4E0, 999), c.want_log);
  }
}

TEST_F(ArenaActorTest, VariantOneCuesRunOnlyInTheScenesFirstStep) {
  const Ps1Address r = actor();
  for (const u8 step : {1, 2}) {
    SCOPED_TRACE(int(step));
    std::string log;
    spoil(r + 0x4E0);
    ps1_w8(kSceneWorkAddr + 4, step);
    ps1_w8(kSceneWorkAddr + 6, 7);
    func_800322A8(r, 5, 0);
    // The range passes frame 230 once, so the byte at scene work + 6 can go from 7 to 8 and no
    // further.
    for (u32 f = 0; f <= 240; ++f) {
      scene_frame(f);
      MainGate_step_kind_13_variant_1_scene_cues(r);
      const std::string at = restarts(r + 0x4E0, f);
      log += (log.empty() || at.empty() ? "" : " ") + at;
    }
    EXPECT_EQ(log, step == 1 ? "70:B8 100:B7 115:B8 175:B7" : "");
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), step == 1 ? 8 : 7) << "the cue handler's step at frame 230";
    // After 241 calls the 8-frame clip rests on its last frame; wrapping round would have left it
    // on frame 1. Step 2 wants the same, so the clip runs on even where the cues do not.
    EXPECT_EQ(bf(r, 0xA4), 7) << "the clip advanced every frame";
  }
}

TEST_F(ArenaActorTest, DurationScriptsHoldAndLoopOnTheirRowPairs) {
  // A model set whose sections 0x0D-0x10 carry one triangle and one quad row
  // each: script A copies 0x0E into 0x0D, script B 0x10 into 0x0F.
  KitStage s;
  std::vector<KitSection> sections(0x11);
  for (u32 n = 0x0D; n <= 0x10; ++n) {
    sections[n].tris = {KitTri{{0, 0, 0}, {0, 0, 0}}};
    sections[n].quads = {KitQuad{{0, 0, 0, 0}, {0, 0, 0, 0}}};
  }
  const Ps1Address mesh = kit_model_set_mesh(s, sections);
  const Ps1Address r = kPool40.first;
  ps1_w32(r + 0x88, kit_model_set(s, {mesh, 0, 0}));
  // Follows the section's pointer at +4 to the first word of its row, which holds the packed u, v
  // under test.
  const auto shown = [&](u32 section) {
    return ps1_r32(ps1_r32(mesh + kModelSetSectionsAt + 20 * section + 4));
  };
  constexpr Ps1Address kScriptA = 0x80150000, kScriptB = 0x80150100;
  // Entries are pairs of cell and hold, and a hold of 2 shows its cell for three frames. Cell 5
  // takes frames 0 to 2 and cell 6 frame 3; 0x7F then goes back to the start without using a frame
  // of its own, so cell 5 is back on frame 4.
  kit_bytes(kScriptA, std::array<u8, 6>{5, 2, 6, 0, 0x7F, 0}.data(), 6);
  kit_bytes(kScriptB, std::array<u8, 4>{1, 0, 0x7E, 0}.data(), 4);
  kit_words(r + 0x4E0, {kScriptA, kScriptB, 0});
  // u, v of cell n in 62 x 58 cells, four columns, as packed words.
  const u32 cell5 = 0x3A3E3A3E, cell6 = 0x3A7C3A7C, cell1 = 0x003E003E;
  std::vector<u32> a, b;
  for (int f = 0; f < 6; ++f) {
    MainGate_step_kind_13_script_pair(r);
    a.push_back(shown(0x0D));
    b.push_back(shown(0x0F));
  }
  EXPECT_EQ(a, (std::vector<u32>{cell5, cell5, cell5, cell6, cell5, cell5})) << "hold 2, then 6, then the loop";
  EXPECT_EQ(b, (std::vector<u32>(6, cell1))) << "0x7E holds the last value";
  // Script B's cursor stays at byte 2, on the 0x7E entry, instead of running off the end of the
  // script.
  EXPECT_EQ(ps1_r8(r + 0x4EA), 2);

  // A track never started has no script to read.
  kit_words(r + 0x4E0, {0, 0, 0});
  MainGate_step_kind_13_script_pair(r);
  EXPECT_EQ(ps1_r32(r + 0x4E8), 0u);
}

TEST_F(ArenaActorTest, SubOneActorRunsItsModeThePairAndStartsAChangedClip) {
  const Ps1Address r = actor();
  // The old rows are dropped first, since assignment alone would build the new set while the old
  // one still existed.
  rows_.reset();
  rows_ = std::make_unique<KitRows>();
  // This mode routine takes three arguments: the actor, the scene work and the cursor block at
  // 0x4E0. It asks for clip 3 and leaves 2 at 0x4E2, the frame the changed clip is expected to
  // start on.
  rows_->add(kRowBase + 4 * 81, +[](Ps1Address a, Ps1Address sw, Ps1Address cur) -> i32 {
    foe_log().add(std::string("mode 0") + (sw == kSceneWorkAddr ? "" : " no scene") + (cur == a + 0x4E0 ? "" : " no cursor"));
    ps1_w8(a + 0xAC, 3);
    ps1_w16(a + 0x4E2, 2);
    return 0;
  });
  rows_->add(kRowBase + 4 * 82, +[](Ps1Address, Ps1Address, Ps1Address) -> i32 { return 0; });
  rows_->install();
  ps1_w32(kKind13Routines + 4 * 81, kRowBase + 4 * 81);
  ps1_w32(kKind13Routines + 4 * 82, kRowBase + 4 * 82);
  // Both face scripts on a script whose next entry is the cell already shown.
  constexpr Ps1Address kFace = 0x80150200;
  kit_bytes(kFace, std::array<u8, 3>{3, 4, 0x7E}.data(), 3);
  for (const u8 mode : {0, 1}) {
    SCOPED_TRACE(int(mode));
    foe_log() = {};
    ps1_w32(kShadowCountAddr, 0);
    func_800322A8(r, 5, 1);
    ps1_w8(r + kRecMode, mode);
    // The words are little-endian: 0x400 at 0x4EC puts 4 in byte 0x4ED, and 4 at 0x4F0 fills that
    // byte. Those are the cells shown, while the cursors at 0x4EE and 0x4F1 start at 0.
    kit_words(r + 0x4E4, {kFace, kFace, 0x00000400, 0x00000004});
    // This byte lies inside the last word written above, so it must be set afterwards. It is 1 in
    // the pass that must queue a shadow.
    ps1_w8(r + 0x4F2, mode);
    put(r, 40, -193, 2000);
    MainGate_step_kind_13_sub_1_actor(r);
    EXPECT_EQ(foe_log().joined(), mode == 0 ? "mode 0" : "");
    EXPECT_EQ(std::make_pair(bf(r, 0x4EE), bf(r, 0x4F1)), std::make_pair(u8(1), u8(1))) << "both face scripts stepped";
    // Both passes end on frame 2 by different ways: mode 0 starts the changed clip 3 there, and
    // mode 1 advances clip 5 from frame 1.
    EXPECT_EQ(std::make_pair(bf(r, 0xAC), bf(r, 0xA4)), mode == 0 ? std::make_pair(u8(3), u8(2)) : std::make_pair(u8(5), u8(2)));
    EXPECT_EQ(hf(r, 0x2C), 40);
    EXPECT_EQ(ps1_r32(kShadowCountAddr), mode == 1 ? 1u : 0u);
  }
}

TEST_F(ArenaActorTest, ArenaFoeWatchesForThePlayersDeathOnce) {
  struct Case {
    i32 player_life;
    u32 word;
    i16 guard;
    u32 want_word;
    u32 want_timer;
    u32 sounds;
  };
  // Life 0 already counts as dead: bit 0x200 is set, sound 489 plays and the timer becomes
  // 0x2003C, 60 in its low half and 2 in its high half. With bit 0x10000 set, only 0x200 is added.
  // A set 0x200 prevents a repeat, and a living player clears it. A guard of 2 leaves the word
  // alone either way.
  const Case cases[] = {
      {100, 0x200, 0, 0, 0, 0},                     {0, 0, 0, 0x200, 0x2003C, 1},
      {-5, 0x10000, 0, 0x10200, 0, 0},              {-5, 0x200, 0, 0x200, 0, 0},
      {-5, 0, 2, 0, 0x20000, 0},                    {100, 0x200, 2, 0x200, 0x20000, 0},
  };
  const Ps1Address r = actor();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player_life) + "/" + std::to_string(c.word) + "/" + std::to_string(c.guard));
    ps1_store<i16>(kPlayerRecordAddr + 0x6E, c_s16(c.player_life));
    ps1_w8(r + kRecMode, 0);
    ps1_w32(r + 0x440, c.word);
    // The guard is the high half of the timer word, the half that a noticed death sets to 2.
    ps1_w32(r + 0x4B8, static_cast<u32>(c.guard) << 16);
    ps1_w32(r + 0x458, 0x1234);
    // Sounds left from earlier calls are taken out first, so the check below sees this step's
    // alone.
    kit_take_sounds();
    MainGate_step_kind_13_sub_2_actor(r);
    EXPECT_EQ(ps1_r32(r + 0x440), c.want_word);
    EXPECT_EQ(ps1_r32(r + 0x4B8), c.want_timer);
    EXPECT_EQ(kit_take_sounds(), c.sounds ? std::vector<i32>{489} : std::vector<i32>{});
    // The word at 0x458 is cleared in each case, guarded ones included.
    EXPECT_EQ(ps1_r32(r + 0x458), 0u);
  }
}

}  // namespace
