// The air battle's scene characters: each character's phases played over a
// scene timeline as (sub-cue, frame, clip, keyframe, face cells), the face
// scripts' rules read back from the model rows they write, the duration
// scripts, the halfword characters' states and the clip-only characters.
#include <string>
#include <vector>

#include "tests/game/stages/st17/scene_cast_fixture.h"

namespace {

using namespace scene_cast;

// Sub-cue `sub` run from frame `from` to `to`.
struct Span {
  u8 sub;
  u32 from, to;
};
// After frame (sub, frame): the clip and keyframe, and the entries whose
// cells faces A and B show (-1: not checked).
struct Check {
  u8 sub;
  u32 frame;
  i32 clip, key, a, b;
};
struct CharacterCase {
  const char* what;
  i32 (*frame)(Ps1Address);
  Atlas atlas;
  std::vector<Span> timeline;
  std::vector<Check> checks;
};

class SceneCast : public SceneCastTest {
 protected:
  void SetUp() override {
    SceneCastTest::SetUp();
    kit_words(0x8011B844, {game_fn_addr(st17::St17_init_multi_phase_scene_actor),
                           game_fn_addr(st17::St17_step_multi_phase_scene_actor)});
    table(0x8011B954, 9);
    table(0x8011B978, 14);
    table(0x8011B5A4, 25);
    table(0x8011B758, 13);
    table(0x8011B7F4, 4);
    table(0x8011B804, 4);
    table(0x8011BA68, 10);
    table(0x8011BA90, 11);
  }

  // Plays the timeline, checking each point as its frame ends: the faces
  // show the cells of the entries named, or (`cells`) the cells themselves.
  void play(Ps1Address r, i32 (*frame)(Ps1Address), const Atlas& atlas, const std::vector<Span>& timeline,
            const std::vector<Check>& checks, bool cells = false) {
    auto shown = [&](i32 v) { return cells || v < 0 ? v : cell_of_entry(static_cast<u32>(v)); };
    std::size_t next = 0;
    for (const Span& s : timeline)
      for (u32 f = s.from; f <= s.to; ++f) {
        scene(0, s.sub, f);
        frame(r);
        if (next < checks.size() && checks[next].sub == s.sub && checks[next].frame == f) {
          const Check& k = checks[next++];
          SCOPED_TRACE(std::to_string(s.sub) + "/" + std::to_string(f));
          if (k.clip >= 0) EXPECT_EQ(clip(r), k.clip);
          if (k.key >= 0) EXPECT_EQ(keyframe(r), k.key);
          if (cells || k.a >= 0) EXPECT_EQ(cell(atlas.shown_a, atlas), shown(k.a));
          if (cells || k.b >= 0) EXPECT_EQ(cell(atlas.shown_b, atlas), shown(k.b));
        }
      }
    EXPECT_EQ(next, checks.size()) << "checks out of timeline order";
  }
};

TEST_F(SceneCast, FrameScriptCharactersPlayTheirPhases) {
  const CharacterCase cases[] = {
      {"multi-phase",
       st17::Stg_step_scene_model_scripts_and_animation,
       k2A40,
       {{0, 1, 230}, {1, 1, 100}, {2, 1, 60}, {3, 1, 5}, {4, 1, 200}, {5, 1, 250}},
       {{0, 1, 9, 0, 6, 9},      {0, 15, 9, 14, 6, 9},   {0, 16, 9, 14, 6, 9},   {0, 20, 9, 14, 6, 1},
        {0, 40, 9, 14, 6, 11},   {0, 95, -1, 14, 6, 0},  {0, 100, 9, 14, 6, 0},  {0, 120, -1, 14, 1, 10},
        {0, 140, -1, -1, 1, 1},  {0, 150, -1, -1, 1, 10}, {0, 200, -1, -1, 1, 1}, {0, 220, 9, 14, 3, 2},
        {0, 230, 9, 24, 3, 2},   {1, 1, 10, 0, 2, 6},    {1, 40, 10, 39, 2, 6},  {1, 95, 10, 39, 2, 6},
        {1, 96, 11, 0, 0, 11},   {2, 10, 11, -1, 8, 4},  {2, 25, -1, -1, 8, 11}, {2, 48, -1, -1, 8, 4},
        {4, 1, 12, 0, 2, 12},    {4, 11, 12, 0, 2, 12},  {4, 12, 12, 0, 4, 12},  {4, 13, 12, 1, 4, 12},
        {4, 25, -1, -1, 4, 1},   {4, 55, -1, -1, 4, 12}, {4, 85, -1, -1, 2, 5},  {4, 195, -1, -1, 2, 1},
        {5, 1, 13, 0, 5, 7},     {5, 15, 13, 14, 5, 7},  {5, 16, 13, 14, 7, 13}, {5, 50, 13, 14, 5, 7},
        {5, 60, -1, -1, 5, 13},  {5, 100, -1, -1, 5, 7}, {5, 120, 13, 14, 7, 13}, {5, 138, 13, 32, 7, 13},
        {5, 139, 13, 32, 7, 13}, {5, 170, 13, 32, 5, 7}, {5, 200, 13, 32, 7, 13}, {5, 243, 13, 39, 5, 8}}},
      {"group 06 main",
       st17::St17_group_06_step_scene_scripts,
       k3337,
       {{3, 1, 50}, {4, 1, 45}, {5, 1, 40}},
       {{3, 1, 4, 0, 0, 4},
        {3, 9, 4, 0, 0, 4},
        {3, 10, 4, 0, 0, 6},
        {3, 11, 4, 1, 0, 6},
        {3, 45, 4, 35, 2, 4},
        {4, 1, 5, 0, 1, 5},
        {4, 10, 5, 0, 1, 5},
        {4, 12, 5, 2, 1, 5},
        {5, 1, -1, -1, 1, 7},
        {5, 30, -1, -1, 3, 7}}},
      {"group 06 clips",
       st17::St17_group_06_step_clips_and_cued_scripts,
       k3337,
       {{0, 1, 215}, {1, 1, 60}},
       {{0, 1, 6, 39, 21, 23},
        {0, 30, 6, 39, 21, 24},
        {0, 45, -1, -1, 21, 23},
        {0, 55, -1, -1, 21, 24},
        {0, 135, -1, -1, 22, 23},
        {0, 145, -1, -1, 22, 24},
        {0, 146, 6, 39, 22, 24},
        {0, 147, 7, 0, 22, 24},
        {0, 175, 7, 28, 22, 23},
        {0, 210, 7, 39, -1, -1},
        {0, 211, 7, 39, -1, -1},
        {0, 212, 8, 0, -1, -1},
        {1, 30, -1, -1, 22, 24},
        {1, 45, -1, -1, 22, 23},
        {1, 55, -1, -1, 22, 24}}},
      {"group 09 early",
       st17::St17_group_09_step_early_scene_scripts,
       kRows1012,
       {{3, 1, 150}, {4, 1, 75}},
       {{3, 1, 1, 0, 7, 10},
        {3, 10, 1, 0, 9, 10},
        {3, 30, 1, 20, 9, 12},
        {3, 60, -1, -1, 9, 11},
        {3, 70, -1, -1, 9, 12},
        {3, 140, -1, -1, 9, 11},
        {4, 30, -1, -1, 9, 12},
        {4, 60, -1, -1, 9, 11},
        {4, 70, -1, -1, 9, 12}}},
      {"group 09 main",
       st17::St17_group_09_step_scene_scripts,
       kRows1012,
       {{3, 1, 120}, {4, 1, 95}},
       {{3, 1, 1, 0, 1, 0},
        {3, 55, 1, 0, 3, 0},
        {3, 65, 1, 0, 3, 2},
        {3, 115, 1, 39, 3, 0},
        {4, 1, 2, 0, 1, 1},
        {4, 10, -1, -1, 1, 3},
        {4, 30, -1, -1, 1, 1},
        {4, 40, -1, -1, 1, 3},
        {4, 75, -1, -1, 1, 1},
        {4, 90, -1, -1, 3, 1}}},
      {"group 0B main",
       st17::St17_group_0B_step_scene_scripts,
       k2A40,
       {{1, 1, 95}, {2, 1, 205}, {3, 1, 65}, {4, 1, 2}},
       {{1, 1, 1, 0, 5, 5},
        {1, 31, 1, 29, 6, 5},
        {1, 50, 1, 29, 6, 10},
        {1, 90, 1, 29, 0, 6},
        {1, 95, 1, 34, 0, 6},
        {2, 1, 2, 0, 0, 0},
        {2, 10, -1, -1, 7, 7},
        {2, 60, -1, -1, 8, 8},
        {2, 130, 3, 0, 2, 2},
        {2, 150, -1, -1, 8, 8},
        {2, 200, -1, -1, 2, 2},
        {3, 1, 4, 0, 2, 2},
        {3, 60, -1, -1, 4, 4},
        {4, 1, -1, -1, 9, 9}}},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(c.what);
    lay_model();
    Pool_reset_actor_pools(1);
    play(cast(), c.frame, c.atlas, c.timeline, c.checks);
  }
}

// The frame scripts' rules, read from the rows the multi-phase character's
// first frames write (A restarts with entry 6, B with entry 9).
TEST_F(SceneCast, FrameScriptsShowEntryOneFirstAndRewriteOnlyChanges) {
  const Ps1Address a = kByteBank + 0x400, b = kByteBank + 0x420;
  const u8 held_at_zero[] = {5, 0x7E, 9};
  const u8 runs_on[] = {4, 7, 8, 0x7E};
  kit_bytes(a, held_at_zero, 3);
  kit_bytes(b, runs_on, 4);
  ps1_w32(0x8011B954 + 4 * 6, a);
  ps1_w32(0x8011B978 + 4 * 9, b);
  const Ps1Address r = cast();
  std::vector<i32> cells_a, cells_b;
  std::vector<bool> kept_a;
  for (u32 f = 1; f <= 4; ++f) {
    scene(0, 0, f);
    spoil(0x10);
    st17::Stg_step_scene_model_scripts_and_animation(r);
    kept_a.push_back(spoiled(0x10));
    cells_b.push_back(cell(0x12, k2A40));
    if (!spoiled(0x10)) cells_a.push_back(cell(0x10, k2A40));
  }
  // A: entry 1 holds, so entry 0 shows, written once (the restart's previous
  // value 0xFF makes the first one differ).
  EXPECT_EQ(cells_a, (std::vector<i32>{5}));
  EXPECT_EQ(kept_a, (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(cells_b, (std::vector<i32>{7, 8, 8, 8}));
}

// A duration script shows each value for its hold, loops on 0x7F and stops
// for good on 0x7E (group 09 timed, under no trigger frame).
TEST_F(SceneCast, DurationScriptsHoldLoopAndStop) {
  const Ps1Address a = kDurationBank + 0x400, b = kDurationBank + 0x420;
  const u8 stops[] = {3, 2, 6, 0, 0x7E, 0, 9, 0};
  const u8 loops[] = {1, 0, 2, 1, 0x7F};
  kit_bytes(a, stops, sizeof stops);
  kit_bytes(b, loops, sizeof loops);
  kit_words(0x8011B820, {a});
  kit_words(0x8011B83C, {b});
  const Ps1Address r = cast();
  const Ps1Address c = r + st17::kCastCursor;
  std::vector<i32> cells_a, cells_b;
  for (u32 f = 1; f <= 8; ++f) {
    scene(0, 0, f);
    st17::St17_group_09_step_timed_text(r);
    cells_a.push_back(cell(0x0F, kRows1012));
    cells_b.push_back(cell(0x11, kRows1012));
  }
  EXPECT_EQ(cells_a, (std::vector<i32>{3, 3, 3, 6, 6, 6, 6, 6}));
  EXPECT_EQ(cells_b, (std::vector<i32>{1, 2, 2, 1, 2, 2, 1, 2}));
  // Stopped: cursor and hold stay, nothing is written.
  spoil(0x0F);
  scene(0, 0, 9);
  st17::St17_group_09_step_timed_text(r);
  EXPECT_TRUE(spoiled(0x0F));
  EXPECT_EQ(ps1_r8(c + 4), 4);
  EXPECT_EQ(ps1_r8(c + 5), 0);
}

struct DurationCase {
  const char* what;
  i32 (*frame)(Ps1Address);
  Ps1Address table_a, table_b;
  Atlas atlas;
  std::vector<Span> timeline;
  std::vector<Check> checks;
};

// The duration characters' triggers; the group 06 mover's face moves only in
// sub-cue 6, the group 0B one's only in sub-cue 2, with its clip running in
// frames 22-61 and after 430.
TEST_F(SceneCast, DurationCharactersSwitchTheirScriptsOnTheirFrames) {
  const DurationCase cases[] = {
      {"group 06 mover",
       st17::St17_group_06_step_motion_and_timed_text,
       0x8011B618,
       0x8011B63C,
       k3337,
       {{5, 1, 240}, {6, 1, 240}},
       {{5, 1, 1, 0, -1, -1},
        {5, 45, -1, 0, -1, -1},
        {5, 240, -1, 0, -1, -1},
        {6, 1, 1, 0, 0, 0},
        {6, 45, -1, -1, 1, 0},
        {6, 53, -1, -1, 0, 0},
        {6, 65, -1, -1, 0, 2},
        {6, 150, -1, -1, 0, 0},
        {6, 160, -1, -1, 1, 0},
        {6, 168, -1, -1, 0, 0},
        {6, 218, -1, -1, 0, 1},
        {6, 230, 1, 0, 0, 0}}},
      {"group 09 timed",
       st17::St17_group_09_step_timed_text,
       0x8011B820,
       0x8011B83C,
       kRows1012,
       {{0, 1, 175}, {1, 1, 12}},
       {{0, 1, 3, 0, 0, 0},
        {0, 10, 3, 9, 0, 1},
        {0, 85, -1, -1, 1, 0},
        {0, 105, -1, -1, 1, 1},
        {0, 150, -1, -1, 1, 0},
        {0, 160, -1, -1, 1, 0},
        {1, 10, -1, -1, 1, 1}}},
      {"group 0B timed",
       st17::St17_group_0B_step_timed_text,
       0x8011BACC,
       0x8011BAEC,
       k2A40,
       {{1, 1, 30}, {2, 1, 520}},
       {{1, 30, -1, -1, -1, -1},
        {2, 1, 5, 0, 0, 0},
        {2, 20, 5, 0, 0, 1},
        {2, 22, 5, 1, 0, 1},
        {2, 61, 5, 39, 0, 1},
        {2, 75, 5, 39, 1, 0},
        {2, 105, -1, -1, 1, 1},
        {2, 165, -1, -1, 1, 0},
        {2, 180, -1, -1, 1, 1},
        {2, 270, -1, -1, 1, 0},
        {2, 300, -1, -1, 1, 1},
        {2, 380, -1, -1, 1, 0},
        {2, 410, -1, -1, 1, 0},
        {2, 430, 5, 39, 1, 1},
        {2, 431, 5, 39, 1, 1},
        {2, 500, -1, -1, 1, 0}}},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.what);
    lay_model();
    Pool_reset_actor_pools(1);
    // Entry n of each table names duration script n.
    table(c.table_a, 2, kDurationBank);
    table(c.table_b, 3, kDurationBank);
    play(cast(), c.frame, c.atlas, c.timeline, c.checks, true);
  }
}

// The group 06 mover's modes: 1 and 4 rebuild the pose where the clip
// stands, 2 sets the speed and moves at once, 3 moves along the yaw and runs
// the clip.
TEST_F(SceneCast, Group06MoverMovesOnlyInModesTwoAndThree) {
  table(0x8011B618, 2, kDurationBank);
  table(0x8011B63C, 3, kDurationBank);
  const Ps1Address r = cast();
  put(r, 100, -50, 200);
  ps1_w16(r + 0x56, 0);
  struct Step {
    u8 mode_before;
    i32 z, key;
    u8 mode_after;
  };
  // Local x at yaw 0 is world -z; 32 sixteenths are 2 units.
  const Step steps[] = {{0, 200, 0, 1}, {1, 200, 0, 1}, {2, 198, 1, 3}, {3, 196, 2, 3}, {4, 196, 2, 4}, {3, 194, 3, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.mode_before));
    ps1_w8(r + kRecMode, s.mode_before);
    scene(0, 0, 1);
    st17::St17_group_06_step_motion_and_timed_text(r);
    EXPECT_EQ(pos(r)[2], s.z);
    EXPECT_EQ(keyframe(r), s.key);
    EXPECT_EQ(ps1_r8(r + kRecMode), s.mode_after);
  }
  EXPECT_EQ(ps1_load<i16>(r + 0x48), 32);
}

// The group 0B variant: state 0 picks the state and clip by the scene cue and
// freezes the clip; it runs again only once a state routine clears +0x0D.
TEST_F(SceneCast, VariantClipStaysFrozenUntilAStateRoutineClearsIt) {
  kit_words(0x8011BAF4,
            {game_fn_addr(st17::St17_group_0B_init_scene_variant_actor),
             game_fn_addr(st17::St17_group_0B_cue_script_pairs_00_to_02),
             game_fn_addr(st17::St17_group_0B_cue_script_pair_0A),
             game_fn_addr(st17::St17_group_0B_cue_script_pairs_06_and_07),
             game_fn_addr(st17::St17_group_0B_cue_script_pairs_08_and_09),
             game_fn_addr(st17::St17_cue_timed_script_pairs_and_clips)});
  table(0x8011BC60, 26, kHalfBank);
  struct VariantCase {
    u8 cue;
    i32 z;
    u8 state;
    u32 frames;
    std::vector<i32> keys, entries;  // by scene frame from 0
    u8 hold_after;
  };
  const VariantCase cases[] = {
      // First run clears the hold; frame 20 freezes the clip again.
      {2, 0, 1, 23, {0, 1, 2, 3}, {10, 10, 10, 10}, 1},
      {4, 250, 3, 3, {0, 1, 2, 3}, {10, 16, 16, 16}, 0},
      // Frozen until frame 5.
      {8, 240, 4, 7, {0, 0, 0, 0, 0, 1, 2, 3}, {10, 18, 18, 18, 18, 19, 19, 19}, 0},
      // Held twice over; frame 185 starts clip 7 and runs it.
      {11, 0, 5, 186, {0, 0, 0}, {10, 21, 21}, 0},
      // Any other cue leaves state 0, which freezes once more every frame.
      {6, 0, 0, 3, {0, 0, 0, 0}, {10, 10, 10, 10}, 4},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cue));
    lay_model();
    Pool_reset_actor_pools(1);
    const Ps1Address r = cast();
    std::vector<i32> keys, entries;
    for (u32 f = 0; f <= c.frames; ++f) {
      scene(c.cue, 0, f);
      st17::St17_group_0B_actor_update(r);
      if (f < c.keys.size()) {
        keys.push_back(keyframe(r));
        entries.push_back(cell(0x10, k2A40));
        EXPECT_EQ(cell(0x12, k2A40), cell(0x10, k2A40));
      }
    }
    std::vector<i32> want_entries;
    for (const i32 e : c.entries) want_entries.push_back(cell_of_entry(static_cast<u32>(e)));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(entries, want_entries);
    EXPECT_EQ(ps1_r8(r + kRecState), c.state);
    EXPECT_EQ(ps1_load<i16>(r + 0x18), c.z);
    EXPECT_EQ(ps1_r8(r + 0x0D), c.hold_after);
    if (c.cue == 2) EXPECT_EQ(keyframe(r), 19) << "frozen from frame 20";
    if (c.cue == 11) EXPECT_EQ(clip(r), 7);
    if (c.cue == 11) EXPECT_EQ(keyframe(r), 2) << "clip 7 runs from frame 185";
  }
}

// The halfword-script character: rows of two tables on bare frame numbers,
// again under a later sub-cue.
TEST_F(SceneCast, PairedScriptCharacterSwitchesRowsOnItsFrames) {
  kit_words(0x8011B648, {game_fn_addr(st17::St17_init_timed_paired_script_actor),
                         game_fn_addr(st17::St17_step_timed_paired_script_cues)});
  // Table B's entry n names script n + 10, so the faces tell A from B.
  table(0x8011B700, 7, kHalfBank);
  for (u32 n = 0; n < 7; ++n) ps1_w32(0x8011B71C + 4 * n, kHalfBank + kScriptStride * (n + 10));
  const Ps1Address r = cast();
  const CharacterCase c{"paired",
                        st17::St17_timed_paired_script_actor_update,
                        k3337,
                        {{0, 0, 200}, {1, 1, 46}},
                        {{0, 0, 1, 1, 6, 16},
                         {0, 29, 1, 30, 6, 16},
                         {0, 30, 2, 1, 0, 10},
                         {0, 45, -1, -1, 1, 11},
                         {0, 95, -1, -1, 2, 12},
                         {0, 100, -1, -1, 3, 13},
                         {0, 120, 3, 1, 3, 13},
                         {0, 121, 3, 2, 3, 13},
                         {0, 140, -1, -1, 4, 14},
                         {0, 190, -1, -1, 5, 15},
                         {1, 30, 2, 1, 0, 10},
                         {1, 45, -1, -1, 1, 11}}};
  play(r, c.frame, c.atlas, c.timeline, c.checks);
}

// The clip-only characters: the gated one runs its clip only in mode 2 (the
// scene's); the other runs it on every frame after its first.
TEST_F(SceneCast, ClipOnlyCharactersRunTheirClips) {
  const Ps1Address gated = cast(), plain = cast();
  std::vector<i32> gated_keys, plain_keys;
  for (u32 f = 0; f < 6; ++f) {
    if (f == 3) ps1_w8(gated + kRecMode, 2);
    st17::St17_step_gated_clip_01_actor(gated);
    st17::St17_step_clip_00_actor(plain);
    gated_keys.push_back(keyframe(gated));
    plain_keys.push_back(keyframe(plain));
  }
  EXPECT_EQ(clip(gated), 1);
  EXPECT_EQ(clip(plain), 0);
  EXPECT_EQ(gated_keys, (std::vector<i32>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(plain_keys, (std::vector<i32>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ps1_r8(gated) & 2, 2);
}

}  // namespace
