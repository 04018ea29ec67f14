// The downtown characters whose faces swap texture rows, played through the
// scene kit: the watching character's reaction (only while its face index is
// not 1, never without a watched record), its two-shot talk, scripted phases
// and curve walk; the talking actor's timelines and its mouth, which moves
// every third frame through at most six list entries.
#include <optional>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

constexpr u8 kWatcherKind = 9, kWatchedKind = 42, kActorKind40 = 5;
constexpr Ps1Address kRoutines20 = 0x80174000, kIdle20 = 0x80174100, kTable40 = 0x80174200, kRoutines40 = 0x80174300;
constexpr Ps1Address kFaceMesh = 0x80176900, kFaceRows = 0x80176C00;
constexpr Ps1Address kMouthLists = 0x80175000;
constexpr u32 kLength = 3;
// Face rows: face 0 shows eye 3 and mouth 7, face 1 eye 5 and mouth 9.
constexpr i8 kFaces[2][2] = {{3, 7}, {5, 9}};

u32 cell(i32 v) { return Math_pack_divmod_scaled(static_cast<u32>(v), 51, 55, 5); }
u32 eye_cell() { return ps1_r32(kFaceRows); }
u32 mouth_cell() { return ps1_r32(kFaceRows + 0x40); }
i16 face_index() { return ps1_load<i16>(0x8013807C); }

// Sections 0x0F-0x12 of a mesh with one row each; the shown sections (0x0F,
// 0x11) then hold the atlas offset of their frame (the sources hold 0).
void lay_face_mesh() {
  for (u32 n = 0x0F; n <= 0x12; ++n) kit_words(kFaceMesh + 20 + 20 * n, {1, kFaceRows + 0x20 * (n - 0x0F), 0});
}

// 24 clips of 12 one-frame keyframes (keyframe k on frame k), the last holding.
std::vector<KitClip> clips() {
  KitClip c;
  for (u8 k = 0; k < 12; ++k) {
    c.frames.push_back({k, 1, 0, static_cast<u8>(k == 11 ? 0xFF : 0)});
    c.poses.push_back(kit_pose({{0, 0, 0}}));
  }
  return std::vector<KitClip>(24, c);
}

class DowntownTalkers : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    using namespace st05;
    kit_words(0x80131A5C, {game_fn_addr(&St05_init_kind9_scene_actor), game_fn_addr(&St05_step_kind9_animation),
                           game_fn_addr(&St05_step_kind9_animation_rows),
                           game_fn_addr(&Stg_step_downtown_spark_trail),
                           game_fn_addr(&St05_start_animation_2_once)});
    // Phase p plays clip p + 2 for kLength frames.
    for (u32 p = 0; p < 18; ++p) kit_words(0x80131A70 + 8 * p, {p + 2, kLength});
    for (u32 f = 0; f < 2; ++f) kit_bytes(0x80131B00 + 2 * f, reinterpret_cast<const u8*>(kFaces[f]), 2);
    ps1_w32(kTable20 + 4 * kWatcherKind, kRoutines20);
    ps1_w32(kTable20 + 4 * kWatchedKind, kIdle20);
    for (u32 s = 0; s < 8; ++s) {
      ps1_w32(kRoutines20 + 4 * s, game_fn_addr(&St05_update_kind9_scene_actor));
      ps1_w32(kIdle20 + 4 * s, kIdleRoutine);
      ps1_w32(kRoutines40 + 4 * s, game_fn_addr(&Stg_step_animation_block));
    }
    kit_stage_table(kScratchKindTable40, kTable40, {});
    ps1_w32(kTable40 + 4 * kActorKind40, kRoutines40);
    kit_words(0x80131B10, {game_fn_addr(&Stg_init_animation_block), game_fn_addr(&St05_update_animation_block_actor),
                           game_fn_addr(&St05_defer_class40_free_EBFC)});
    kit_words(0x80131B1C, {game_fn_addr(&Stg_step_actor_anim_timeline), game_fn_addr(&Stg_step_animation_state)});
    // The five lists of the timelines: list n holds 10n + 20, 10n + 21, ...
    for (u32 n = 0; n < 5; ++n) {
      const Ps1Address list = kMouthLists + 0x20 * n;
      ps1_w32(0x80131B84 + 4 * n, list);
      for (u32 i = 0; i < 8; ++i) ps1_store<i16>(list + 2 * i, static_cast<i16>(10 * n + 20 + i));
    }
    lay_face_mesh();
    const KitAnimData d = kit_anim_data(clips(), {KitBone{}}, {{0, 0, 0}}, kKitAnimData, {kFaceMesh, 0, 0});
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, kWatcherKind, 0, d}, {0x40, kActorKind40, 0, d}});
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = 0, p.pos[2] = 600;
    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 4;
  }

  // The watched record (class 0x20, kind 42) in slot `slot`, then the watcher.
  Ps1Address watched(u32 slot) {
    const Ps1Address w = kit_place(kPool20, slot, 3, kWatchedKind);
    ps1_w8(w + 8, 1);
    for (u32 i = 0; i < 3; ++i) ps1_store<i16>(w + 0x180 + 2 * i, static_cast<i16>(100 + i));
    return w;
  }
  Ps1Address watcher() {
    rec_ = kit_place(kPool20, 4, 1, kWatcherKind);
    ps1_w8(rec_ + 0x0C, 0x10);  // yaw 256
    for (u32 i = 0; i < 3; ++i) ps1_store<i16>(rec_ + 0x180 + 2 * i, static_cast<i16>(40 * i));
    play_->byte_field("phase", rec_ + 0x0D);
    play_->field("face", [] { return face_index(); });
    play_->play(1);
    return rec_;
  }
  Ps1Address talker(u8 state, u8 step) {
    rec_ = kit_place(kPool40, 0, 1, kActorKind40);
    ps1_w8(rec_ + 9, state);
    ps1_w8(rec_ + 0x0A, step);
    play_->field("mouth", [this] { return ps1_load<i16>(rec_ + 0x510); });
    play_->field("eye", [this] { return ps1_load<i16>(rec_ + 0x50C); });
    play_->field("talk", [this] { return (ps1_r16(rec_ + 0x500) >> 2) & 1; });
    play_->byte_field("clip", rec_ + 0xAC);
    return rec_;
  }
  Ps1Address rec_ = 0;
  std::optional<KitScenePlay> play_;
};

TEST_F(DowntownTalkers, WatcherTakesTheLastLiveWatchedRecordOrNone) {
  struct Case {
    const char* name;
    bool first, second;  // live kind-42 records in slots 1 and 2
    u32 expect_slot;     // 0: none
  };
  for (const Case& c : {Case{"two", true, true, 2}, Case{"one", true, false, 1}, Case{"none", false, false, 0}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Ps1Address w1 = 0, w2 = 0;
    if (c.first) w1 = watched(1);
    if (c.second) w2 = watched(2);
    // A freed record of the kind in a later slot is not live.
    const Ps1Address dead = kit_place(kPool20, 3, 0, kWatchedKind);
    ps1_w8(dead + 8, 2);
    const Ps1Address r = watcher();
    const Ps1Address want = c.expect_slot == 2 ? w2 : c.expect_slot == 1 ? w1 : 0;
    EXPECT_EQ(ps1_r32(r + 0x520), want);
    EXPECT_EQ(ps1_r32(0x80138088), r);
    EXPECT_EQ(ps1_load<i16>(r + 0x56), 256);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    // The watched record enters mode 2: only a watcher that holds one reacts.
    if (w1) ps1_w8(w1 + 8, 2);
    if (w2) ps1_w8(w2 + 8, 2);
    play_->play(5);
    const std::vector<i64> phases = play_->history("phase");
    if (want != 0) {
      EXPECT_EQ(phases, (std::vector<i64>{0, 1, 3}));
    } else {
      EXPECT_EQ(phases, (std::vector<i64>{0, 1, 2}));
      EXPECT_EQ(face_index(), 0);
    }
  }
}

TEST_F(DowntownTalkers, WatcherReactsOnlyWhileItsFaceIndexIsNot1) {
  const Ps1Address w = watched(1);
  watcher();
  ps1_w8(w + 8, 2);  // and it stays in mode 2
  play_->play(12);
  // Phase 0 ends on the first idle frame; the reaction follows, and once
  // phase 4's end sets face 0 again it reacts again.
  EXPECT_EQ(play_->history("phase"), (std::vector<i64>{0, 1, 3, 4, 5, 3}));
  EXPECT_EQ(play_->history("face"), (std::vector<i64>{0, 1, 0, 1}));
  EXPECT_EQ(eye_cell(), cell(kFaces[1][0]));
  EXPECT_EQ(mouth_cell(), cell(kFaces[1][1]));
  EXPECT_EQ(ps1_r8(rec_ + 0xAC), 3 + 2) << "phase 3's clip";
}

TEST_F(DowntownTalkers, WatcherCopiesTheFaceOfItsIndexEveryFrame) {
  watcher();
  for (const i16 f : {i16{0}, i16{1}}) {
    SCOPED_TRACE(f);
    ps1_store<i16>(0x8013807C, f);
    ps1_w32(kFaceRows, 0);
    ps1_w32(kFaceRows + 0x40, 0);
    play_->play(1);
    EXPECT_EQ(eye_cell(), cell(kFaces[f][0]));
    EXPECT_EQ(mouth_cell(), cell(kFaces[f][1]));
  }
}

// Without a companion in the area (its word 0) the second message is said
// with the camera still on the character.
TEST_F(DowntownTalkers, SelectedWatcherTalksThenShowsTheCompanionAndGivesThePlayerBack) {
  for (const bool with_companion : {true, false}) {
    SCOPED_TRACE(with_companion);
    SetUp();
    const Ps1Address companion = watched(1);
    ps1_w32(st05::kCompanionAddr, with_companion ? companion : 0);
    watcher();
    ps1_w32(kPlayerRecordAddr + 0x184, rec_);
    std::vector<std::array<i32, 4>> moves;
    play_->field("move", [&moves] {
      const auto& c = ps1_rec<CameraRecord>(kCameraRecordAddr);
      moves.push_back({c.move_dest_point[0], c.move_dest_point[1], c.move_dest[1], c.move_dest[2]});
      return static_cast<i64>(c.move_dest_point[0]) << 32 | static_cast<u32>(c.move_dest[1]);
    });
    play_->byte_field("step", rec_ + 0x0A);
    play_->play(1);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x20, 0x20);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 0) << "hidden for the shots";
    const u32 f = play_->play_until([this] { return ps1_r8(rec_ + 9) == 0; }, 400);
    ASSERT_LT(f, 400u);
    EXPECT_EQ(play_->messages, (std::vector<i32>{1, 11}));
    EXPECT_EQ(play_->history("step"), (std::vector<i64>{1, 2, 3, 4, 5}));
    // The holds: its own joint 0 raised by 16 at yaw 3072, then the companion's at yaw 1024, pitch 256.
    bool own = false, other = false;
    const i32 jx = ps1_load<i16>(rec_ + 0x180), jy = ps1_load<i16>(rec_ + 0x182);
    for (const auto& m : moves) {
      own |= m[0] == jx && m[1] == jy + 16 && m[2] == 3072;
      other |= m[0] == 100 && m[1] == 101 && m[2] == 1024 && m[3] == 256;
    }
    EXPECT_TRUE(own);
    EXPECT_EQ(other, with_companion);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x20, 0);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 2);
    EXPECT_EQ(scene().active, 0);
    EXPECT_EQ(scene().scene_id, 0);
  }
}

TEST_F(DowntownTalkers, ScriptedPhasesRunToTheEndAndTurnTheShadowOn) {
  watcher();
  ps1_w8(rec_ + 8, 2);
  ps1_w8(rec_ + 0x0D, 9);
  ps1_w8(rec_ + 0x0E, 0);
  play_->byte_field("clip", rec_ + 0xAC);
  std::vector<std::string> shadows;
  play_->each_frame = [] { ps1_w32(kShadowCountAddr, 0); };
  play_->field("shadow", [&shadows] {
    shadows.push_back(kit_shadows());
    return shadows.back().empty() ? 0 : 1;
  });
  play_->play(9 * (kLength + 1));
  EXPECT_EQ(play_->history("phase"), (std::vector<i64>{0, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  // Phases 10, 11, 12, 14 and 16 start their clip; 13, 15 and 17 keep the one before.
  EXPECT_EQ(play_->history("clip"), (std::vector<i64>{2, 12, 13, 14, 16, 18}));
  EXPECT_EQ(ps1_r32(rec_ + 0x524), 1u);
  EXPECT_EQ(play_->history("shadow"), (std::vector<i64>{0, 1}));
  EXPECT_NE(shadows.back().find(" 32/"), std::string::npos) << shadows.back();
}

TEST_F(DowntownTalkers, CurveWalkTurnsAfter60FramesLeavingDustAndStopsInPhase4) {
  watcher();
  ps1_w8(rec_ + 8, 3);
  ps1_w8(rec_ + 0x0D, 0);
  ps1_w8(rec_ + 0x0F, 0);
  ps1_store<i16>(rec_ + 0x56, 0);
  const i32 z0 = ps1_load<i16>(rec_ + 0x18);
  play_->play(1);
  EXPECT_EQ(ps1_r8(rec_ + 0xAC), 6);
  EXPECT_EQ(ps1_r8(rec_ + 0xA4), 4) << "clip 6 from keyframe 4";
  const auto dust = kit_live_effects();
  ASSERT_EQ(dust.size(), 1u);
  i32 x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(dust[0].c_str(), "131/0 f1 @%d,%d,%d", &x, &y, &z), 3) << dust[0];
  EXPECT_LE(std::abs(x - ps1_load<i16>(rec_ + 0x14)), 32);
  EXPECT_LE(std::abs(y - ps1_load<i16>(rec_ + 0x16)), 16);
  EXPECT_LE(std::abs(z - ps1_load<i16>(rec_ + 0x18)), 32);
  // 358 sixteenths a frame along yaw 0 (-z).
  EXPECT_NEAR(ps1_load<i32>(rec_ + 0x24), (z0 << 16) - 358 * 4096, 1 << 16);
  play_->play(60);
  EXPECT_EQ(ps1_r8(rec_ + 0x0D), 2);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), 0) << "straight for 60 frames";
  play_->play(60);
  EXPECT_EQ(ps1_r8(rec_ + 0x0D), 4);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), 4096 - 60 * 16);
  // Sound 274 on the frames that show keyframes 4 and 10 (the clip holds on 11).
  EXPECT_EQ(play_->sounds, (std::vector<i32>{274, 274}));
  const i32 zx = ps1_load<i32>(rec_ + 0x1C), zz = ps1_load<i32>(rec_ + 0x24);
  play_->play(5);
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x1C), zx);
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x24), zz);
}

TEST_F(DowntownTalkers, StartAnimation2OnceStartsItOnlyOnce) {
  watcher();
  ps1_w8(rec_ + 8, 4);
  ps1_w8(rec_ + 0x0F, 0);
  play_->play(1);
  EXPECT_EQ(ps1_r8(rec_ + 0xAC), 2);
  EXPECT_EQ(ps1_r8(rec_ + 0x0F), 1);
  ps1_w8(rec_ + 0xAC, 7);
  play_->play(1);
  EXPECT_EQ(ps1_r8(rec_ + 0xAC), 7);
}

TEST_F(DowntownTalkers, MouthMovesEveryThirdFrameThroughAtMostSixEntries) {
  talker(0, 0);
  play_->play(1);  // set-up: step 0 starts with list 0x80131B90 (the fourth: 50, 51, ...)
  EXPECT_EQ(ps1_r8(rec_ + 8), 1);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x50C), 7);
  EXPECT_EQ(eye_cell(), cell(7));
  EXPECT_EQ(mouth_cell(), cell(12));
  std::vector<std::pair<u32, i16>> changes;
  i16 last = ps1_load<i16>(rec_ + 0x510);
  for (u32 t = 1; t <= 215; ++t) {
    play_->play(1);
    const i16 m = ps1_load<i16>(rec_ + 0x510);
    if (m != last) changes.push_back({t, m});
    last = m;
  }
  // On from counter 10: the mouth steps every third frame through entries 0-5
  // (the counter wraps at 16, so entry 5 shows one frame); off at 210 shows 12.
  ASSERT_GE(changes.size(), 8u);
  const std::vector<std::pair<u32, i16>> head(changes.begin(), changes.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::pair<u32, i16>>{
                      {10, 50}, {13, 51}, {16, 52}, {19, 53}, {22, 54}, {25, 55}, {26, 50}, {29, 51}}));
  for (const auto& c : changes) EXPECT_TRUE(c.second < 56 || c.second == 12) << c.first << ": " << c.second;
  EXPECT_EQ(changes.back(), (std::pair<u32, i16>{210, 12}));
  EXPECT_EQ(mouth_cell(), cell(12));
  EXPECT_EQ(ps1_r16(rec_ + 0x500) & 4, 0);
}

TEST_F(DowntownTalkers, TalkingActorTimelinesSwitchClipsEyesAndSteps) {
  struct Case {
    const char* name;
    u8 state, step;
    bool pending;  // the step arrives through +0x0D/+0x0E after set-up
    u32 frames;
    std::vector<i64> eyes, clips;
    u8 section;  // joint 4's section byte at the end (0: untouched)
  };
  for (const Case& c : {
           Case{"timeline 2", 0, 2, false, 230, {1, 2, 3, 2}, {1}, 0},
           Case{"timeline 4", 0, 4, false, 120, {6, 7}, {2, 3}, 0},
           Case{"state 5", 1, 5, true, 190, {7, 9, 10, 9, 10, 9}, {4, 6}, 19},
           Case{"state 8", 1, 8, true, 220, {7, 11, 7}, {4, 8, 9, 10}, 0},
       }) {
    SCOPED_TRACE(c.name);
    SetUp();
    talker(c.state, c.pending ? 0 : c.step);
    play_->play(1);
    if (c.pending) {
      ps1_w8(rec_ + 0x0D, 1);
      ps1_w8(rec_ + 0x0E, c.step);
    }
    play_->play(c.frames);
    EXPECT_EQ(play_->history("eye"), c.eyes);
    EXPECT_EQ(play_->history("clip"), c.clips);
    EXPECT_EQ(ps1_r8(rec_ + 0x0A), c.step);
    if (c.section != 0) EXPECT_EQ(ps1_r8(rec_ + 0x108), c.section);
    EXPECT_EQ(eye_cell(), cell(static_cast<i32>(c.eyes.back())));
  }
}

TEST_F(DowntownTalkers, TalkingActorColourAlternatesOnlyInState0) {
  for (const u8 state : {u8{0}, u8{1}}) {
    SCOPED_TRACE(int{state});
    SetUp();
    talker(state, 2);
    play_->play(1);  // set-up leaves colour word 0
    for (const u16 f : {u16{7}, u16{8}}) {
      ps1_w16(kScratchFrameCounter, f);
      play_->play(1);
      const u16 want = state != 0 ? 0x4210 : (f & 1) ? 0x3126 : 0x3547;
      EXPECT_EQ(ps1_r16(rec_ + 0x15E), want) << f;
    }
  }
}

TEST_F(DowntownTalkers, TalkingActorReleaseFreesItAtTheFrameEnd) {
  talker(0, 0);
  play_->play(2);
  ps1_w8(rec_ + 8, 2);
  st05::Stg_step_animation_block(rec_);
  EXPECT_EQ(ps1_r8(rec_), 0) << "neither stepped nor drawn for the rest of the frame";
  EXPECT_NE(ps1_r32(kPool40.occupancy) & pool_bit(0), 0u) << "the slot returns at the frame's end";
  Pool_flush_pending_frees();
  EXPECT_EQ(ps1_r32(kPool40.occupancy) & pool_bit(0), 0u);
}

}  // namespace
}  // namespace downtown
