// The epilogue's cast and its vertex tracks: the tracks' triggers on the
// scene's cue and sub-cue frame and their steps over a model whose texture
// rows show the applied cell, the actors' set-ups, clip chains, the walk, the
// bob and the spinning actor's turned joints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/gte/geom.h"
#include "game/stages/st15/st15.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kTable12a = 0x80102BFC, kTable12b = 0x80102C20, kTable34 = 0x80102DD0;
constexpr Ps1Address kTriggers1 = 0x80102C54, kTriggers2 = 0x80102C8C, kTriggers34 = 0x80102E04;
constexpr Ps1Address kTrack1 = 0x801084F4, kTrack3 = 0x8010850C;
constexpr Ps1Address kEntries = 0x80106000, kClipData = 0x80120000;

// Each shown section's source is the next one up, its rows from small u, v.
constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | (section - 0x0E)); }
u32 packed(u32 n, u32 w, u32 h, u32 columns) {
  const u32 u = n % columns * w, v = n / columns * h;
  return v << 24 | u << 16 | v << 8 | u;
}

class EpilogueCast : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x15, 0);
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) {
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    owner_ = Pool_take_class20_actor();
    ps1_w32(owner_ + 0x88, kit_model_set(s, {mesh_, 0, 0}));
  }
  // The cell offset a shown section's triangle row carries over its source's.
  u32 shown(u32 section) const {
    const Ps1Address tri = ps1_r32(mesh_ + kModelSetSectionsAt + 20 * section + 4);
    return ps1_r32(tri) - base_uv(section + 1) * 0x10001u;
  }
  static void cue(u8 c, u8 sub, u32 frame) {
    auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
    w.cue = c;
    w.sub_cue = sub;
    w.frames_in_sub_cue = frame;
  }
  // Track entries (value, duration) from kEntries + 4 * at.
  static Ps1Address entries(u32 at, const std::vector<std::pair<u8, i16>>& e) {
    for (u32 i = 0; i < e.size(); ++i) {
      ps1_w8(kEntries + 4 * (at + i), e[i].first);
      ps1_store<i16>(kEntries + 4 * (at + i) + 2, e[i].second);
    }
    return kEntries + 4 * at;
  }
  static void triggers(Ps1Address at, const std::vector<std::array<i16, 3>>& rows) {
    for (u32 i = 0; i < rows.size(); ++i)
      for (u32 k = 0; k < 3; ++k) ps1_store<i16>(at + 6 * i + 2 * k, rows[i][k]);
    ps1_w8(at + 6 * rows.size(), 0xFF);
  }
  Ps1Address mesh_ = 0, owner_ = 0;
};

// Tracks 1 and 2: a row on the cue halfword and sub-cue frame starts its
// track from the table's entry (cell applied, count 0) and moves on; a row
// whose frame is missed waits, and the rows behind it too; each step counts
// to the entry's duration (1: the first step after the restart), a duration
// 0 rests and a negative one jumps back and applies that entry at once.
TEST_F(EpilogueCast, Tracks12StartOnTheirTriggerFramesAndStepByDuration) {
  const Ps1Address a = entries(0, {{3, 1}, {4, 2}, {5, -2}});
  const Ps1Address b = entries(8, {{7, 0}});
  kit_words(kTable12a, {0, a});
  kit_words(kTable12b, {b});
  triggers(kTriggers1, {{0x0102, 5, 1}, {0x0102, 9, 1}});
  triggers(kTriggers2, {{0x0203, 2, 0}});
  ps1_w32(kTrack1 + 0x10, kTriggers1);
  ps1_w32(kTrack1 + 0x14, kTriggers2);
  ps1_w32(kTrack1, 0);
  ps1_w32(kTrack1 + 8, 0);
  // Nothing has started before the row's frame: the tracks rest, unstepped.
  cue(2, 1, 4);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 0x10), kTriggers1);
  EXPECT_EQ(ps1_r32(kTrack1), 0u);
  // Cue 2, sub-cue 1 (halfword 0x0102), frame 5: track 1 from entry 1 of its table.
  cue(2, 1, 5);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 0x10), kTriggers1 + 6);
  // Started and stepped in that call: entry 0's duration 1 met at once.
  EXPECT_EQ(ps1_r32(kTrack1), a + 4);
  EXPECT_EQ(shown(0x0F), packed(4, 51, 55, 5));
  EXPECT_EQ(ps1_load<i16>(kTrack1 + 4), 0);
  cue(2, 1, 6);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1), a + 4) << "duration 2: one step counted";
  EXPECT_EQ(ps1_load<i16>(kTrack1 + 4), 1);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1), a + 8);
  EXPECT_EQ(shown(0x0F), packed(5, 51, 55, 5));
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1), a) << "-2: back two entries";
  EXPECT_EQ(shown(0x0F), packed(3, 51, 55, 5)) << "applied at once";
  // Track 2: its row's frame 2 has passed in sub-cue 0x0203; the row waits.
  cue(3, 2, 3);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 0x14), kTriggers2);
  cue(3, 2, 2);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 8), b);
  EXPECT_EQ(shown(0x11), packed(7, 51, 55, 5));
  for (u32 i = 0; i < 5; ++i) st15::St15_step_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 8), b) << "duration 0 rests";
  EXPECT_EQ(ps1_load<i16>(kTrack1 + 0x0C), 0);
  // Track 1's second row waits for its frame 9 of cue 0x0102.
  cue(2, 1, 9);
  st15::St15_trigger_vertex_scripts_0F_12(owner_);
  EXPECT_EQ(ps1_r32(kTrack1 + 0x10), kTriggers1 + 12);
}

// Tracks 3 and 4 follow one trigger list and one table from their actor's
// set-up: they restart together with the same entry, on rows 0x110010 and
// 0x130012 in the 42 x 64 atlas.
TEST_F(EpilogueCast, Tracks34RestartTogetherFromOneList) {
  std::vector<KitClip> clips(1);
  clips[0].frames = {KitFrame{0, 1, 0, 0x80}};
  clips[0].poses = {kit_pose({{0, 0, 0}})};
  const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kClipData);
  kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}});
  const Ps1Address r = Pool_take_class20_actor();
  ps1_w8(r, 3);
  st15::St15_init_object_vertex_schedules_10_13(r);
  EXPECT_EQ(ps1_r8(r + 8), 1u);
  EXPECT_EQ(ps1_r16(r + 0x158), 512u);
  EXPECT_EQ(ps1_r32(kTrack3 + 0x10), kTriggers34);
  EXPECT_EQ(ps1_r32(kTrack3 + 0x14), kTriggers34);
  const Ps1Address e = entries(0, {{9, 3}, {10, 0}});
  kit_words(kTable34, {0, 0, e});
  triggers(kTriggers34, {{0x0400, 12, 2}});
  ps1_w32(kTrack3, 0);
  ps1_w32(kTrack3 + 8, 0);
  cue(0, 4, 12);
  st15::St15_trigger_vertex_scripts_10_13(owner_);
  EXPECT_EQ(ps1_r32(kTrack3), e);
  EXPECT_EQ(ps1_r32(kTrack3 + 8), e);
  EXPECT_EQ(shown(0x10), packed(9, 42, 64, 6));
  EXPECT_EQ(shown(0x12), packed(9, 42, 64, 6));
  EXPECT_EQ(ps1_r32(kTrack3 + 0x10), kTriggers34 + 6);
  EXPECT_EQ(ps1_r32(kTrack3 + 0x14), kTriggers34 + 6);
  for (u32 i = 0; i < 2; ++i) st15::St15_step_vertex_scripts_10_13(owner_);
  EXPECT_EQ(ps1_r32(kTrack3), e + 4);
  EXPECT_EQ(ps1_r32(kTrack3 + 8), e + 4);
  EXPECT_EQ(shown(0x10), packed(10, 42, 64, 6));
  EXPECT_EQ(shown(0x12), packed(10, 42, 64, 6));
}

// The actors over a model of 12 clips of 40 frames numbered 0-39.
class EpilogueActors : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x15, 0);
    std::vector<KitClip> clips(12);
    for (KitClip& c : clips)
      for (u32 f = 0; f < 40; ++f) {
        c.frames.push_back(KitFrame{c_u8(f), 1, 0, c_u8(f + 1 < 40 ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kClipData);
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}});
  }
  static Ps1Address actor() {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 3);
    func_8002F9C4(r, 0);
    return r;
  }
  static u8 frame_of(Ps1Address r) { return ps1_r8(ps1_r32(r + 0x98)); }
};

// The clip chains by frame number and the 24-frame walk.
TEST_F(EpilogueActors, ChainsStartTheirSecondClipOnTheirFrameAndTheWalkLasts24Frames) {
  struct Case {
    StgRoutine* routine;
    u8 first, at, then;
  } const cases[] = {{st15::St15_chain_actor_clips_08_09, 8, 4, 9}, {st15::St15_chain_actor_clips_0A_0B, 10, 31, 11}};
  for (const Case& c : cases) {
    const Ps1Address r = actor();
    c.routine(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.first);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1u);
    func_800322A8(r, c.first, c.at - 1);
    c.routine(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.first);
    func_800322A8(r, c.first, c.at);
    c.routine(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.then);
    EXPECT_EQ(frame_of(r), 0u);
    EXPECT_EQ(ps1_r8(r + 0x0A), 2u);
  }
  for (StgRoutine* two : {st15::Stg_start_animation_2_a, st15::Stg_start_animation_2_b}) {
    const Ps1Address r = actor();
    two(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), 2u);
    EXPECT_EQ(ps1_r8(r + 0x0A), 1u);
  }
  const Ps1Address w = actor();
  ps1_w8(w + 0x0C, 77);
  st15::St15_step_clip_03_for_24_ticks(w);
  EXPECT_EQ(ps1_r8(w + 0xAC), 3u);
  EXPECT_EQ(ps1_r8(w + 0x0C), 0u);
  u32 moved = 0;
  for (u32 i = 0; i < 40; ++i) {
    const i32 z = ps1_load<i32>(w + 0x24);
    st15::St15_step_clip_03_for_24_ticks(w);
    moved += ps1_load<i32>(w + 0x24) != z;
  }
  EXPECT_EQ(moved, 24u);
  EXPECT_EQ(ps1_r8(w + 0x0A), 2u);
  EXPECT_EQ(ps1_load<i32>(w + 0x24), -24 * 26 * 4096) << "26 sixteenths a frame ahead";
}

// The bob: 10 units over 128 frames whatever the step (the counter a signed
// byte), and in step 2 a drift of 1.0 a frame down z.
TEST_F(EpilogueActors, BobbingActorsBobAndDriftInStep2) {
  for (StgRoutine* bob : {st15::St15_step_clip_00_bobbing_actor, st15::St15_step_clip_01_bobbing_actor}) {
    const Ps1Address r = actor();
    std::vector<i32> ys;
    for (u32 f = 1; f <= 192; ++f) {
      bob(r);
      if (f == 16 || f == 32 || f == 64 || f == 96 || f == 128 || f == 160) ys.push_back(ps1_load<i32>(r + 0x20));
    }
    EXPECT_EQ(ys, (std::vector<i32>{160 * 2896, 160 * 4096, 0, -160 * 4096, 0, 160 * 4096}));
    EXPECT_EQ(ps1_r8(r + 0xAC), bob == st15::St15_step_clip_00_bobbing_actor ? 0u : 1u);
    EXPECT_EQ(ps1_load<i32>(r + 0x24), 0) << "step 1 does not drift";
    ps1_w8(r + 0x0A, 2);
    for (u32 i = 0; i < 3; ++i) bob(r);
    EXPECT_EQ(ps1_load<i32>(r + 0x24), -3 << 16);
  }
}

// The set-ups: scale 512 and the normal tint (200 for the kind-0x0A actor),
// clip 0; the spinning actor's joint colours and its joints 3 and 5 turned
// about y by a spin that grows by 4 a frame.
TEST_F(EpilogueActors, SetUpsAndTheSpinningActorsTurnedJoints) {
  const Ps1Address a = Pool_take_class20_actor();
  st15::St15_init_actor_model_a(a);
  EXPECT_EQ(ps1_r8(a + 8), 1u);
  EXPECT_EQ(ps1_r16(a + 0x15C), 512u);
  EXPECT_EQ(ps1_r16(a + 0x15E), 0x4210u);
  // Kind 0x0A: entry state + 11 of its table each frame, then the clip.
  kit_words(0x80102E88 + 4 * 11, {game_fn_addr(st15::St15_step_epilogue_actor_mode_01_idle)});
  const Ps1Address k = Pool_take_class20_actor();
  ps1_store<i32>(k + 0x1C, 5 << 16);
  st15::Stg_step_kind_0a_epilogue_actor(k);
  st15::Stg_step_kind_0a_epilogue_actor(k);
  EXPECT_EQ(ps1_r16(k + 0x158), 200u);
  EXPECT_EQ(ps1_r16(k + 0x15E), 0x4210u);
  EXPECT_EQ(frame_of(k), 2u);
  EXPECT_EQ(ps1_load<i16>(k + 0x14), 5);
  // The spinning actor (its state table's entry 0 does nothing).
  kit_words(0x80102EC0, {game_fn_addr(st15::St15_step_epilogue_actor_mode_01_idle)});
  const Ps1Address s = Pool_take_class20_actor();
  ps1_w8(s, 3);
  st15::St15_step_spinning_actor(s);
  EXPECT_EQ(ps1_r16(s + 0x15E), 0u);
  for (u32 j = 0; j < 6; ++j) EXPECT_EQ(ps1_r16(s + 0x186 + 8 * j), j == 3 ? 0xC210u : 0x4210u) << j;
  EXPECT_EQ(ps1_load<i16>(s + 0x0E), 4);
  for (u32 i = 1; i < 256; ++i) st15::St15_step_spinning_actor(s);
  EXPECT_EQ(ps1_load<i16>(s + 0x0E), 1024);
  // One more frame over unit joint matrices: joints 3 and 5 come out turned
  // about y by the new spin, joint 4 as it was.
  GteMatrix unit{};
  for (u32 i = 0; i < 3; ++i) unit.m[i][i] = 4096;
  for (const u32 j : {3u, 4u, 5u}) ps1_rec<GteMatrix>(s + 0x1E8 + 32 * j) = unit;
  st15::St15_step_spinning_actor(s);
  GteMatrix turn = unit;
  RotMatrixY(1028, &turn);
  EXPECT_NE(turn.m[0][0], 4096);
  for (const u32 j : {3u, 5u})
    for (u32 row = 0; row < 3; ++row)
      for (u32 col = 0; col < 3; ++col)
        EXPECT_EQ(ps1_rec<GteMatrix>(s + 0x1E8 + 32 * j).m[row][col], turn.m[row][col]) << j << row << col;
  EXPECT_EQ(ps1_rec<GteMatrix>(s + 0x1E8 + 32 * 4).m[0][0], 4096);
}

}  // namespace
