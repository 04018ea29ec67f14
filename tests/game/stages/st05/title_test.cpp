// The title task's downtown scenes played through the scene kit: the hand-off
// scene and its cue handlers (the talking cadence, the darkening ramp), the
// loading screen's subtractive background in the soft GPU, the move within
// stage 5, and the three-phase intro played through, skipped in its walk-in
// and skipped in its streamed part.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "console/gpu/gpu.h"
#include "console/pad/pad.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Scene numbers. 896 plus the number is the story flag that marks a scene as seen, and the tests
// set it to have the skip offered.
constexpr u8 kHandOff = 60, kIntro = 61;
// The talk scene's cue rows and camera script as its set-up picks them while
// story flag 1601 is clear.
constexpr Ps1Address kCues = 0x8012E790, kCamera = 0x8012E60C;
// The two actors the set-up puts in slots 0 and 1.
constexpr Ps1Address kLinkedActors = 0x80138088;
// What the hand-off tests give the talk scene: its two actors, and its byte
// +0x0A as a cue leaves it (the set-up writes 1).
Ps1Address g_title_slot0 = 0, g_title_slot1 = 0;
// Kept as a global because the frame hook in start() captures nothing; it reads the value when its
// frame comes, so a test sets this before calling start().
u8 g_title_flags = 0;
// kRects holds two 16-byte rectangle primitives, one for each display buffer, with the colour at
// +4 to +6.
constexpr Ps1Address kRects = 0x80137DC0, kCursor = 0x80137E00;
// Packs 5-bit channels as video memory holds them, red lowest. The inputs are not masked, so each
// must stay within 0 to 31.
u16 rgb555(u32 r, u32 g, u32 b) { return static_cast<u16>(r | g << 5 | b << 10); }

class DowntownTitle : public DowntownTest {
 protected:
  // Also called by the tests themselves between the cases of a loop, so it has to put back what a
  // case changes: the globals, the tables and a newly built scene kit.
  void SetUp() override {
    DowntownTest::SetUp();
    g_title_slot0 = g_title_slot1 = 0;
    g_title_flags = 0;
    kit_stage_table(kScratchKindTable40, 0x80170400, {0, 0, 0, 0, kList4});
    // Class-0x40 actors of kind 5 only idle (the talk and loading scenes'
    // actors, which the scenes free themselves).
    kit_words(kIdleList, {kIdleRoutine});
    ps1_w32(0x80170400 + 4 * kIdleKind, kIdleList);
    play_.emplace(5, kNoAreaRoutine);
    KitScenePlay::scene(kHandOff, game_fn_addr(&st05::St05_finish_title_player_handoff));
    ps1_w32(kSceneCameraScriptAddr, KitScenePlay::camera_script(kCamera));
    KitScenePlay::camera_script(0x8012E4DC);
    // The sound driver's part: a mix fade ends 3 frames after it began.
    play_->each_frame = [this] {
      if (ps1_r8(kMixerFadeByte) == 0) fade_for_ = 0;
      else if (++fade_for_ > 3) ps1_w8(kMixerFadeByte, 0);
    };
    play_->byte_field("step", kSceneWorkAddr + 4);
  }
  // The scene record is zeroed first, so anything a test wants in it must be written after this
  // call. The two actors go in by way of the linked-actor words, which the talk scene's set-up
  // copies into slots 0 and 1.
  void start(u8 id) {
    scene() = {};
    kit_words(kLinkedActors, {g_title_slot0, g_title_slot1});
    // The set-up writes 1 to this byte as the scene begins, so the test's own value is put in two
    // frames later, when it will last.
    if (id == kHandOff) play_->on_frame(play_->frame_number() + 2, [] { ps1_w8(kSceneWorkAddr + 0x0A, g_title_flags); });
    Scene_start_transition(id);
  }
  Ps1Address actor(const ObjectPool& pool, u32 slot) { return kit_place(pool, slot, 3, kActorKind); }
  static constexpr u8 kIdleKind = 5;
  static constexpr Ps1Address kIdleList = 0x80170180;

  // Optional so that a repeated SetUp() can destroy the old kit and build a new one with empty
  // logs and no hooks.
  std::optional<KitScenePlay> play_;
  u32 fade_for_ = 0;
};

// The scene ends only once both the message window has closed and the cues or a taken skip are
// done. That is why a refused skip still takes 49 frames although its window closes on 12, against
// 16 when the skip is taken.
TEST_F(DowntownTitle, HandOffPlaysItsCuesThenPlacesThePlayerAndFreesTheActorsItDoesNotKeep) {
  // Played through, the window closes on frame 50; a skip on frame 10 (the
  // window closing on 12) is taken only with bit 0 of the scene's byte +0x0A,
  // else the cues run to their end.
  struct Case {
    // Bit 0 allows the skip. 0x10 and 0x20 tell the end of the scene to leave the actor in slot 0
    // or slot 1 alone, so 0x11 keeps only the class-0x40 actor and 0x21 only the class-0x20 one.
    u8 flags;
    bool skip, keeps40, keeps20;
    u32 stream_stops, frames;
  };
  for (const Case& c : {Case{0x00, false, false, false, 0, 55}, Case{0x11, false, true, false, 0, 55},
                        Case{0x21, false, false, true, 0, 55}, Case{0x01, true, false, false, 1, 16},
                        Case{0x00, true, false, false, 0, 49}}) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << (c.skip ? " skip" : ""));
    SetUp();
    g_title_flags = c.flags;
    g_title_slot0 = kit_place(kPool40, 0, 3, kIdleKind);
    g_title_slot1 = actor(kPool20, 3);
    // A cue row is cue number, sub-cue, length in frames and handler; the row of 0xFF, 0xFF ends
    // the list. These two handlers only pass the time, 20 frames each.
    KitScenePlay::cues(kCues, {{1, 0, 20, game_fn_addr(&st05::St05_idle_title_message_cue_1)},
                                              {2, 0, 20, game_fn_addr(&st05::St05_idle_shared_title_cue)},
                                              {0xFF, 0xFF, -1, 0}});
    flag_on(896 + kHandOff);  // seen before: the skip is offered
    if (c.skip) play_->press_start(10);
    play_->on_frame(5, [] { func_80053A08(0, 33); });
    play_->message_frames = 0;
    // The window is closed by hand, on a frame each case knows, which fixes when the closing mix
    // fade can begin.
    play_->on_frame(c.skip ? 12 : 50, [] { Moji_stop_slot(0); });
    ps1_store<i16>(kPlayerRecordAddr + 0x56, 900);
    start(kHandOff);
    const u32 f = play_->play_until([] { return scene().active == 0; }, 200);
    ASSERT_LE(f, 200u);
    EXPECT_EQ(ps1_r32(0x80137DA0), kPlayerRecordAddr);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    EXPECT_EQ(p.pos[0], 1848);
    EXPECT_EQ(p.pos[2], 4835);
    EXPECT_EQ(p.saved_pos[2], 4835);
    EXPECT_EQ(p.angle[1], 100);
    EXPECT_EQ(p.flags & 2, 2);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    EXPECT_EQ(ps1_load<i16>(st05::kCdVolumeLevel), 127);
    const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    EXPECT_EQ(cam.move_start[0], 600);
    // Angles run 0 to 4095 for a full turn, so the sum is masked; here 100 + 2012 = 2112 needs no
    // wrap.
    EXPECT_EQ(cam.move_start[1], (100 + 2012) & 0xFFF);
    EXPECT_EQ(ps1_r8(g_title_slot0) != 0, c.keeps40);
    EXPECT_EQ(ps1_r8(g_title_slot1) != 0, c.keeps20);
    // Only a skip that is taken stops the stream. The case that presses start without bit 0 must
    // log no stop.
    EXPECT_EQ(std::count(play_->discs.begin(), play_->discs.end(), "disc 2.0.1"), c.stream_stops);
    EXPECT_EQ(f, c.frames) << "the mix fade's 4 frames after the window and the cues, then 2 steps";
    EXPECT_EQ(play_->sounds.back(), 7) << "sound command 7 once the mix fade is over";
  }
}

TEST_F(DowntownTitle, TalkCadenceFlapsTheSecondValueWhileTheTalkFlagHolds) {
  // Gathered by a field callback that runs each frame and returns a constant 0: the kit's field is
  // used as a per-frame probe, not for its history.
  std::vector<std::pair<u8, u8>> cells;  // (first, second) after each frame
  play_->field("cells", [&cells] {
    cells.push_back({ps1_r8(kPlayerRecordAddr + 0x168), ps1_r8(kPlayerRecordAddr + 0x169)});
    return 0;
  });
  const u32 cadence = game_fn_addr(&st05::Stg_step_scene_actor_cues);
  g_title_slot1 = actor(kPool20, 3);
  const Ps1Address talker = actor(kPool20, 4);
  KitScenePlay::cues(kCues, {{1, 0, 1, game_fn_addr(&st05::St05_idle_shared_title_cue)},
                                            {1, 2, 130, cadence}, {2, 7, 70, cadence}, {3, 4, 3, cadence},
                                            {0xFF, 0xFF, -1, 0}});
  start(kHandOff);
  // Slot 2 is filled here and not before, because start() zeroes the scene. It must be in place
  // before the cadence handler's first frame, which writes to this actor.
  scene().slots[2] = talker;
  ASSERT_LE(play_->play_until([] { return scene().sub_cue == 2; }, 10), 10u);
  play_->play(1);  // its frame 0
  EXPECT_EQ(ps1_r8(talker + 0x0E), 1) << "the slot-2 actor's cue count";
  EXPECT_EQ(ps1_r8(talker + 0x0D), 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 129);
  // Cleared after frame 0, so index i of the list is frame i + 1 of the record.
  cells.clear();
  play_->play(129);  // frames 1-129 of the sub-cue-2 record
  std::vector<u8> second;
  for (const auto& c : cells) {
    second.push_back(c.second);
    EXPECT_EQ(c.first, 6);
  }
  // One full round of the flap, eight values of three frames each. It begins on frame 15, is cut
  // after ten frames by the pause at 25, and starts over from its first value on frame 45, not
  // from where it stopped.
  const std::vector<u8> talk = {10, 10, 10, 0, 0, 0, 6, 6, 6, 0, 0, 0, 10, 10, 10, 6, 6, 6, 10, 10, 10, 0, 0, 0};
  EXPECT_EQ(std::vector<u8>(second.begin(), second.begin() + 14), std::vector<u8>(14, 0));
  EXPECT_EQ(std::vector<u8>(second.begin() + 14, second.begin() + 24),
            std::vector<u8>(talk.begin(), talk.begin() + 10));
  EXPECT_EQ(std::vector<u8>(second.begin() + 24, second.begin() + 44), std::vector<u8>(20, 0)) << "paused at 25";
  EXPECT_EQ(std::vector<u8>(second.begin() + 44, second.begin() + 68), talk) << "from frame 45";
  EXPECT_EQ(second[123], 6) << "the pause at 125 leaves 6";
  EXPECT_EQ(second.back(), 6);
  cells.clear();
  // The record before it was played to its last frame, so here cells[0] is this record's frame 0
  // and the indices are frame numbers.
  play_->play(70);  // the sub-cue-7 record
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x448), 130);
  EXPECT_EQ(cells[0].first, 4);
  EXPECT_EQ(cells[10].second, 22) << "a flap of the second line opens wider";
  EXPECT_EQ(cells[13].second, 0);
  EXPECT_EQ(cells[16].second, 10);
  EXPECT_EQ(cells[61].second, 0);
  play_->play(1);
  EXPECT_EQ(cells.back(), (std::pair<u8, u8>{6, 6}));
}

TEST_F(DowntownTitle, DarkeningRampReaches83OnFrame25AndTheCellsCloseAfter64) {
  const Ps1Address actor0 = actor(kPool20, 3);
  // A value other than 0, so that the cue's reset of this byte can be seen.
  ps1_w8(actor0 + 9, 5);
  g_title_slot0 = actor0;
  g_title_flags = 0x10;  // keep slot 0 (a class-0x20 record here)
  KitScenePlay::cues(
      kCues, {{1, 0, 80, game_fn_addr(&st05::St05_step_title_scene_channel_ramp)}, {0xFF, 0xFF, -1, 0}});
  std::vector<u8> red;
  play_->field("red", [&red] {
    red.push_back(ps1_r8(kRects + 4));
    return 0;
  });
  start(kHandOff);
  play_->play(3);
  EXPECT_EQ(ps1_r8(actor0 + 9), 0);
  EXPECT_EQ(ps1_r8(0x80137DBC), 1);
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ(p.saved_pos[2], 7936);
  EXPECT_EQ(p.saved_angle[1], 3072);
  EXPECT_EQ(p.scripted_clip, 128);
  // The ramp has run its frame 0 by now, so red[0] is frame 1. The colour is 8 + 3 a frame: 11 on
  // frame 1 and 8 + 3 * 25 = 83 on frame 25, where it stays.
  red.clear();
  play_->play(70);
  ASSERT_EQ(red.size(), 70u);
  EXPECT_EQ(red[0], 8 + 3);
  EXPECT_EQ(red[24], 83) << "frame 25";
  EXPECT_EQ(red[69], 83);
  // The second buffer's rectangle must hold the same colour in all three channels, or the two
  // buffers would show different shades in turn.
  for (u32 c = 4; c < 7; ++c) EXPECT_EQ(ps1_r8(kRects + 16 + c), 83);
  EXPECT_EQ(p.face_cells[0], 12);
}

TEST_F(DowntownTitle, LoaderBackgroundDarkensThePictureThroughEntry1OfTheBuffersTable) {
  // Run once for each display buffer, with the rectangles in separate bands, so drawing the wrong
  // buffer's rectangle would darken the wrong rows.
  for (u32 buffer : {0u, 1u}) {
    SCOPED_TRACE(buffer);
    SetUp();
    kit_soft_gpu();
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * 1024 + x] = rgb555(20, 20, 20);
    const Ps1Address db = kDisplayBuffersAddr + sizeof(DisplayBuffer) * buffer;
    ps1_w32(kCurrentDisplayBuffer, db);
    // Links the eight entries from last to first, so the table is an empty list that can be drawn
    // before and after the primitives are added.
    ClearOTagR(static_cast<u32*>(ps1_to_host(db + 0x70)), 8);
    ps1_w8(kScratchBufferIndex, c_u8(buffer));
    ps1_w32(kScratchPrimArea, 0x80120000);
    // Each buffer's rectangle: 83 of every colour over its own band.
    for (u32 i = 0; i < 2; ++i)
      kit_words(kRects + 16 * i, {0x03000000, 0x62535353, (40u + 100 * i) << 16, 40u << 16 | 320});
    st05::St05_draw_title_loader_background_tile();
    EXPECT_EQ(ps1_r32(kScratchPrimArea), 0x80120000u + 80);
    EXPECT_EQ(ps1_r32(db + kDisplayBufferOtEntry1) & 0xFFFFFF, 0x120028u) << "the entry names the draw mode";
    // A primitive added to an entry goes in front of those already there, so the draw mode is
    // added second to be drawn first. The other way round, the rectangle would be blended with
    // whatever mode was left over.
    EXPECT_EQ(ps1_r32(0x80120028) & 0xFFFFFF, 0x120000u) << "which names the rectangle";
    // Opens the drawing area to the whole video memory, sets the offset to 0 and puts the blend
    // mode to 0, which averages. The darker band can therefore come only from the draw mode the
    // routine links in.
    const u32 env[] = {0xE1000000, 0xE3000000, 0xE4000000 | 511u << 10 | 1023u, 0xE5000000};
    gpu_soft_gp0(env, 4);
    DrawOTag(static_cast<u32*>(ps1_to_host(db + kDisplayBufferOtHead)));
    const u32 band = 40 + 100 * buffer, other = 140 - 100 * buffer;
    // The colour 83 becomes 10 in five bits (83 / 8), and 20 - 10 = 10. Averaging would have given
    // about 15, so the value tells the two modes apart.
    EXPECT_EQ(kit_vram_at(10, band), rgb555(20 - 10, 20 - 10, 20 - 10)) << "back minus front";
    // The last pixel of the 320 by 40 band; the next check, one row below, must still hold the old
    // colour.
    EXPECT_EQ(kit_vram_at(319, band + 39), rgb555(10, 10, 10));
    EXPECT_EQ(kit_vram_at(10, band + 40), rgb555(20, 20, 20));
    EXPECT_EQ(kit_vram_at(10, other), rgb555(20, 20, 20)) << "the other buffer's rectangle is not drawn";
  }
}

// The intro over the stage's data: its phase table, camera scripts and cue
// lists, the spawn records of its actors (kind 4 into slots 0, 1 and 2), the
// cursor scripts, the stream's disc tables; the player turns and walks as the
// scripted pad word tells him while he reads it (control bit 0x20), and the
// drive reads once the stream is queued.
class DowntownIntro : public DowntownTitle {
 protected:
  // The same values are stored in the player's pad-mask halfwords further down. The scene builds
  // its scripted pad word from those, and the hook below compares the word with these constants,
  // so both must agree.
  static constexpr u16 kForward = 0x4000, kTurn = 0x8000, kTurnBack = 0x2000;
  void SetUp() override {
    DowntownTitle::SetUp();
    stream_f_ = 0;
    KitScenePlay::scene(kIntro, game_fn_addr(&st05::Stg_dispatch_f04));
    // Indexed by the scene's byte +4: 0 places the player, 1 is the walk-in and the streamed part,
    // 2 the clean-up. Byte +5 counts the steps within phase 1.
    kit_words(0x8012EF08, {game_fn_addr(&st05::St05_step_scene_entry_player_setup),
                           game_fn_addr(&st05::Stg_step_intro_scene_phase),
                           game_fn_addr(&st05::St05_finish_intro_scene)});
    KitScenePlay::camera_script(0x8012EF50);
    KitScenePlay::camera_script(0x8012F154);
    KitScenePlay::cues(0x8012F144, {{1, 0, -1, game_fn_addr(&st05::St05_idle_intro_cue_0)}});
    // The counters restart on the frame the part begins, whose cue step
    // already counts: the first record's handler never sees its frame 0.
    KitScenePlay::cues(0x8012F3B8, {{0, 0, 2, game_fn_addr(&st05::St05_idle_intro_cue_0)},
                                    {1, 0, 110, game_fn_addr(&st05::St05_step_intro_cursor_cues)},
                                    {2, 0, 5, game_fn_addr(&st05::St05_release_effect_pool_and_spawn_intro_actor)},
                                    {3, 0, 5, game_fn_addr(&st05::St05_spawn_intro_actor_on_cue)},
                                    {4, 0, 5, game_fn_addr(&st05::St05_idle_intro_cue_5)},
                                    {5, 0, 5, game_fn_addr(&st05::St05_finish_intro_cursor_cues)},
                                    {0xFF, 0xFF, -1, 0}});
    // The spawn records lie 20 bytes apart, and the first byte of each names the scene slot its
    // actor goes into.
    for (const auto& [at, slot] : {std::pair{0x8012EF14u, 0}, {0x8012EF28u, 1}, {0x8012EF3Cu, 2}}) {
      const u8 row[8] = {c_u8(slot), kActorKind, 0, 0x20, 0, 0, 0, 0};
      kit_bytes(at, row, 8);
    }
    // Cursor set n: script A shows 10n + 1, then 10n + 2 held; script B 10n + 5.
    for (u32 n = 0; n < 3; ++n) {
      // 0x3FFF ends a script and holds its last value. Script B starts 8 bytes after A, so set 2
      // gives 21, 22 and 25, and a test can read from the player's cells which set is running.
      const Ps1Address a = 0x80176000 + 0x20 * n;
      kit_words(a, {(10 * n + 1) | (10 * n + 2) << 16, 0x3FFF, (10 * n + 5) | 0x3FFFu << 16});
      kit_words(0x8012F43C + 4 * n, {a});
      kit_words(0x8012F448 + 4 * n, {a + 8});
    }
    // Offset 8 is group 2 of the table. File 0 there maps to 17 and pair 12 starts at sector 100,
    // which gives the "disc 4.17.100" the tests look for.
    kit_words(kXaGroupFileTable + 8, {0x80176100});
    kit_words(0x80176100, {17});
    kit_words(kXaGroupEntryTable + 8, {0x80176110});
    kit_words(0x80176110, {0x80176120});
    kit_words(0x80176120 + 4 * 12, {100, 200});
    ps1_w16(kPlayerRecordAddr + 0x124, kForward);
    ps1_w16(kPlayerRecordAddr + 0x128, kTurn);
    ps1_w16(kPlayerRecordAddr + 0x12A, kTurnBack);
    flag_on(896 + kIntro);  // seen before: the skip is offered
    // Takes the place of the hook the base SetUp() installed, the mix-fade count included. It
    // plays the player's part, since no player routine turns the scripted pad word into movement
    // here.
    play_->each_frame = [this] {
      auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
      const u16 pad = ps1_r16(kScriptedPadWord);
      if (p.control_flags & 0x20) {
        // A turn is 128 units a frame, wrapped to 0 to 4095; turning back adds the same amount.
        if (pad == kTurn) p.angle[1] = c_s16((p.angle[1] - 128) & 0xFFF);
        if (pad == kTurnBack) p.angle[1] = c_s16((p.angle[1] + 128) & 0xFFF);
        if (pad == kForward) p.pos[0] = c_s16(p.pos[0] - 32);
      }
      // His scripted move of the walk's step 5 ends on the frame the test chose.
      if (scene().active && ps1_r8(kSceneWorkAddr + 0x0A) == 6 && scene().frames_in_record >= action_back_)
        p.state = 0;
      // Phase 1, step 3 waits for the drive. 0x20 is the drive's "reading" status bit, so setting
      // it lets the scene go on to the streamed part.
      if (ps1_r8(kSceneWorkAddr + 5) == 3 && ps1_r8(kSceneWorkAddr + 4) == 1) ps1_w8(kCdStatusByte, 0x20);
    };
    play_->field("phase", [] { return ps1_r8(kSceneWorkAddr + 4) * 10 + ps1_r8(kSceneWorkAddr + 5); });
    // A probe and not a history: it notes the cue frame counter on the first frame at step 3, with
    // 0 meaning not seen yet. SetUp() therefore has to put stream_f_ back to 0 for each case.
    play_->field("F", [this] {
      if (ps1_r8(kSceneWorkAddr + 5) == 3 && ps1_r8(kSceneWorkAddr + 4) == 1 && stream_f_ == 0)
        stream_f_ = scene().frames_in_record;
      return 0;
    });
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).angle[1] = 2048;
  }
  // An effect of a main-executable kind (0x83) and one of the stage's (5).
  static std::pair<Ps1Address, Ps1Address> effects() {
    const Ps1Address main = func_80031618(), stage = func_80031618();
    ps1_w8(main, 1), ps1_w8(main + 2, 0x83);
    ps1_w8(stage, 1), ps1_w8(stage + 2, 5);
    return {main, stage};
  }
  // The cue frame from which the player's scripted move counts as ended; 0 ends it as soon as it
  // starts. SetUp() leaves it alone, so each test sets it.
  u32 action_back_ = 0;
  u32 stream_f_ = 0;  // the cue frame counter after the frame the stream was queued
};

TEST_F(DowntownIntro, WalkInWaitsForThePlayersMoveAndTheActorsLastStepThenPlaysTheStreamedPartToItsEnd) {
  // One value on either side of the actor's last step at 260, so each of the two waits decides
  // once: 200 gives max(200, 261) + 1 = 262, and 300 gives 301.
  for (const u32 back : {200u, 300u}) {
    SCOPED_TRACE(back);
    SetUp();
    action_back_ = back;
    start(kIntro);
    const u32 f = play_->play_until([] { return scene().active == 0; }, 700);
    ASSERT_LE(f, 700u);
    ASSERT_FALSE(play_->discs.empty());
    EXPECT_EQ(play_->discs[0], "disc 4.17.100");
    // The walk sees the actor's last step (frame 260) a frame late.
    EXPECT_EQ(stream_f_, std::max(back, 261u) + 1) << "whichever comes later";
    // Tens are the phase and units the step, so 10 to 14 are the steps of phase 1 in order and 20
    // is the clean-up.
    EXPECT_EQ(play_->history("phase"), (std::vector<i64>{10, 11, 12, 13, 14, 20}));
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    EXPECT_EQ(p.state, 3) << "released: his scene mode goes back to play";
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    // The closing cue cleared the cells and moved the hopper on to its
    // release; the end freed the slot-1 actor the cues spawned.
    EXPECT_EQ(p.face_cells[0], 0);
    EXPECT_EQ(g_log.calls.size(), 1u) << g_log.joined();
    // The slot still holds the address after the actor is freed; it is the record's first byte
    // that shows it is gone.
    ASSERT_NE(scene().slots[1], 0u);
    EXPECT_EQ(ps1_r8(scene().slots[1]), 0);
    EXPECT_EQ(ps1_r8(scene().slots[0]), 0);
  }
}

// With no room for the hopper the walk-in still runs its steps to the stream.
TEST_F(DowntownIntro, WalkInGoesOnWithoutTheHopperWhenItsPoolIsFull) {
  action_back_ = 200;
  // Takes records until the pool gives 0, so the scene's own request for the hopper fails in the
  // same way.
  while (Pool_take_class20_actor() != 0) {
  }
  start(kIntro);
  ASSERT_LE(play_->play_until([] { return ps1_r8(kSceneWorkAddr + 5) == 4; }, 400), 400u);
  EXPECT_EQ(scene().slots[0], 0u);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0B), 5) << "the actor's steps ran to the last";
  EXPECT_EQ(stream_f_, 262u) << "the walk waited for frame 260 only";
  ASSERT_FALSE(play_->discs.empty());
  EXPECT_EQ(play_->discs[0], "disc 4.17.100");
}

TEST_F(DowntownIntro, ASkipInTheWalkInFreesEverythingAndStandsThePlayerAtTheEndPoint) {
  // One press early and one late in the walk, both before the player's move ends at 250 and so
  // before the stream is queued.
  for (const u32 at : {80u, 200u}) {
    SCOPED_TRACE(at);
    SetUp();
    action_back_ = 250;
    play_->press_start(at);
    // An actor the scene did not spawn, placed to show that the skip empties the whole pool and
    // not just the scene's slots.
    const Ps1Address other = actor(kPool20, 9);
    const auto [main_fx, stage_fx] = effects();
    start(kIntro);
    const u32 f = play_->play_until([] { return scene().active == 0; }, 700);
    ASSERT_LE(f, at + 3);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    EXPECT_EQ(p.pos[0], -512);
    EXPECT_EQ(p.pos[2], 6400);
    EXPECT_EQ(p.angle[1], 2368);
    EXPECT_EQ(ps1_r8(other), 0) << "every record goes";
    EXPECT_EQ(ps1_r8(main_fx), 0) << "and every effect";
    EXPECT_EQ(ps1_r8(stage_fx), 0);
    EXPECT_EQ(ps1_r8(scene().slots[0]), 0);
    EXPECT_EQ(play_->discs, (std::vector<std::string>{"disc 2.0.1"})) << "no stream, one stop";
    // This byte records where the skip came: 1 in the walk-in, 2 in the streamed part. The second
    // kind keeps the effects of main-executable kinds, as the next skip test checks.
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 1);
    EXPECT_EQ(p.state, 3) << "released: his scene mode goes back to play";
  }
}

TEST_F(DowntownIntro, ASkipInTheStreamedPartKeepsTheMainEffectsAndShowsCursorSet0) {
  action_back_ = 0;
  start(kIntro);
  ASSERT_LE(play_->play_until([] { return ps1_r8(kSceneWorkAddr + 5) == 4; }, 400), 400u);
  play_->play(30);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x168), 22) << "set 2 playing";
  // Pressed on the coming frame, counted from the kit's own frame number because the scene has
  // been running for a while.
  play_->press_start(play_->frame_number() + 1);
  // Created only now, well after the scene began, so that what happens to them is the skip's doing
  // alone.
  const auto [main_fx, stage_fx] = effects();
  play_->play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 2) << "skipped in the streamed part";
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  play_->play(1);  // phase 2's clean-up: set 0 selected and stepped once
  // Set 0 holds 1, then 2, then the hold mark, and script B starts with 5. A first cell of 2 means
  // the clean-up both selected set 0 and stepped it once; without the step it would show 1.
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x168), 2);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x169), 5);
  EXPECT_EQ(ps1_r16(kCursor + 2), 2) << "the last value kept";
  EXPECT_EQ(ps1_r8(main_fx), 1) << "the main executable's effects stay";
  EXPECT_EQ(ps1_r8(stage_fx), 0);
  play_->play(1);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x168), 0) << "the release clears the cells";
  EXPECT_EQ(play_->discs.back(), "disc 2.0.1");
}

TEST_F(DowntownTitle, TitleScriptSetUpSpawnsItsRecordAndClearsTheScenesBytes) {
  const u8 row[8] = {3, kActorKind, 0, 0x20, 0, 0, 0, 0};
  kit_bytes(0x8012E7FC, row, 8);
  // Filled with a pattern so that clearing shows. Byte +0x10, just past the range, gets 7 and has
  // to keep it, which catches a clear that runs one byte too far.
  for (u32 i = 0x0A; i <= 0x0F; ++i) ps1_w8(kSceneWorkAddr + i, 0x5A);
  ps1_w8(0x80137DF8, 1);
  ps1_w8(0x80137DBC, 1);
  ps1_w8(kSceneWorkAddr + 0x10, 7);
  st05::St05_init_title_scene_script(kSceneWorkAddr);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), 0x8012E874u);
  EXPECT_EQ(scene().cursor, 0x8012EE28u);
  ASSERT_NE(scene().slots[3], 0u);
  EXPECT_EQ(ps1_r8(scene().slots[3] + 2), kActorKind);
  for (u32 i = 0x0A; i <= 0x0F; ++i) EXPECT_EQ(ps1_r8(kSceneWorkAddr + i), 0) << i;
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x10), 7) << "the counters are the caller's";
  EXPECT_EQ(ps1_r8(0x80137DF8), 0);
  EXPECT_EQ(ps1_r8(0x80137DBC), 0);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 3) << "scene motion";
}

TEST_F(DowntownTitle, MoveWithinStage5) {
  st05::St05_set_stage_5_entry_request(3);
  const auto& r = stage_change_request();
  EXPECT_EQ(r.mode, 0xFF);
  EXPECT_EQ(r.target_stage, 5);
  EXPECT_EQ(r.target_area, 3);
  EXPECT_EQ(r.x, 1024);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.z, 7136);
  EXPECT_EQ(r.heading, 2048);
  EXPECT_EQ(r.place_flag, 0);
  EXPECT_EQ(r.fade_in, 255);
  EXPECT_EQ(r.fade_out, 255);
}

// With flag 1601 clear the set-up picks the scripts at kCamera and kCues, which is why the other
// talk tests lay their cues there without touching the flag.
TEST_F(DowntownTitle, TalkSetUpPicksItsScriptsByFlag1601AndTakesTheTwoActors) {
  for (const bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    SetUp();
    if (seen) flag_on(1601);
    kit_words(kLinkedActors, {0x80150000, 0x80150200});
    for (u32 i = 0x0A; i <= 0x0F; ++i) ps1_w8(kSceneWorkAddr + i, 0x5A);
    st05::Title_init_object_tables(kSceneWorkAddr);
    EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr), seen ? 0x8012E4DCu : 0x8012E60Cu);
    EXPECT_EQ(scene().cursor, seen ? 0x8012E740u : 0x8012E790u);
    const u8 bytes[6] = {1, 0, 0, 0, 0, 0};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A + i), bytes[i]) << i;
    EXPECT_EQ(scene().slots[0], 0x80150000u);
    EXPECT_EQ(scene().slots[1], 0x80150200u);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 3) << "scene motion";
  }
}

// Slot 0's model with the two row pairs the face cells copy: the rows
// 0x0F and 0x11 become the cell's UV delta (their sources hold 0).
constexpr Ps1Address kFaceModel = 0x80176800, kFaceMesh = 0x80176900, kFaceRows = 0x80176C00;
// Builds the chain the cell code follows: actor +0x88 to the model, model +112 to the mesh, then
// 20-byte sections from mesh +20. Sections 0x0F to 0x12 each get one row, 0x20 bytes apart.
void lay_face_model(Ps1Address actor) {
  ps1_w32(actor + 0x88, kFaceModel);
  ps1_w32(kFaceModel + 112, kFaceMesh);
  for (u32 n = 0x0F; n <= 0x12; ++n) {
    const Ps1Address sec = kFaceMesh + 20 + 20 * n;
    kit_words(sec, {1, kFaceRows + 0x20 * (n - 0x0F), 0});
  }
}
// Reads the row of section 0x0F; face_b() reads section 0x11, two rows and so 0x40 bytes further
// on.
u32 face_a() { return ps1_r32(kFaceRows); }
u32 face_b() { return ps1_r32(kFaceRows + 0x40); }
// The expected cell is packed by the game's own helper, so these tests check which atlas value was
// chosen and not the packing itself.
u32 cell(u32 v) { return Math_pack_divmod_scaled(v, 51, 55, 5); }

TEST_F(DowntownTitle, GlyphCuesStepTheirListOnTheScenesFlagsByteAsAU8Cursor) {
  // A 0 entry jumps back by the byte after it, -1 restarts at entry 0; a jump
  // back past entry 0 wraps the u8 cursor to 255 and reads on in RAM.
  struct Case {
    const char* name;
    std::vector<u16> list;
    std::vector<u32> values;  // the cells of frames 45, 46, ...
  };
  // In "jump" the 0 sits at entry 3 with a 2 after it, so the cursor goes back to entry 1 and the
  // list goes on 8, 9, 8. In "wrap" the 0 at entry 0 with a 1 after it gives 0 - 1 = 255, then
  // steps to 0 and jumps again.
  for (const Case& c : {Case{"jump", {7, 8, 9, 0, 2}, {7, 8, 9, 8, 9, 8}},
                        Case{"restart", {5, 6, 0xFFFF}, {5, 6, 5, 6, 5}},
                        Case{"wrap", {0, 1}, {33, 33, 33}}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (u32 i = 0; i < c.list.size(); ++i) ps1_w16(0x8012E468 + 2 * i, c.list[i]);
    // The wrapped cursor reads halfword 255, far past the list, so a known value is planted there;
    // the "wrap" case expects 33 on each frame.
    ps1_w16(0x8012E468 + 2 * 255, 33);
    const u8 atlas[12] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
    kit_bytes(0x8012E45C, atlas, 12);
    g_title_slot0 = kit_place(kPool40, 0, 3, kIdleKind);
    lay_face_model(g_title_slot0);
    g_title_flags = 1;
    KitScenePlay::cues(kCues, {{1, 0, 140, game_fn_addr(&st05::Title_step_glyph_cues)}, {0xFF, 0xFF, -1, 0}});
    // Keyed by frame instead of kept in order, since the cue does not begin on the kit's first
    // frame. The counter has already moved on when the field is read, hence the - 1.
    std::map<u32, std::pair<u32, u32>> seen;  // the row's frame -> the two cells after it
    play_->field("cells", [&seen] {
      if (scene().cursor == kCues) seen[scene().frames_in_record - 1] = {face_a(), face_b()};
      return 0;
    });
    start(kHandOff);
    const u8 drawn = ps1_r8(kPlayerRecordAddr) & 2;
    play_->play(3);
    ASSERT_EQ(seen.count(0), 1u);
    EXPECT_NE(ps1_r8(kPlayerRecordAddr) & 2, drawn) << "frame 0 toggles the player's drawn bit";
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A), 0) << "and the cursor starts at 0";
    play_->play(140);
    EXPECT_EQ(seen[3], std::make_pair(cell(44), cell(45)));
    EXPECT_EQ(seen[5], std::make_pair(cell(48), cell(49)));
    EXPECT_EQ(seen[15], std::make_pair(cell(50), cell(51)));
    for (u32 i = 0; i < c.values.size(); ++i) EXPECT_EQ(seen[45 + i].second, cell(c.values[i])) << 45 + i;
    // The list feeds the second cell only from frame 45 to 136; on either side it shows atlas
    // value 51, set on frame 15.
    EXPECT_EQ(seen[44].second, cell(51)) << "nothing stepped before 45";
    EXPECT_EQ(seen[137].second, cell(51));
    EXPECT_EQ(seen[136].first, cell(50)) << "the list feeds only the second rows";
    EXPECT_EQ(play_->messages, (std::vector<i32>{9}));
  }
}

TEST_F(DowntownTitle, TalkCuesPoseThePlayerOpenTheirMessagesAndReleaseTheActors) {
  g_title_slot0 = kit_place(kPool40, 0, 3, kIdleKind);
  g_title_slot1 = actor(kPool20, 3);
  lay_face_model(g_title_slot0);
  // Four atlas values are enough here: this test reads back 22 and 23 after the turn cue and 20
  // after message 8's.
  kit_bytes(0x8012E45C, std::vector<u8>{20, 21, 22, 23}.data(), 4);
  g_title_flags = 1;
  // The actor's position is set by hand because the turn cue moves it from where it stands: x has
  // to end 128 lower, in the whole-number copy and in the 16.16 one.
  ps1_store<i16>(g_title_slot0 + 0x14, 1900);
  ps1_store<i16>(g_title_slot0 + 0x18, 5000);
  KitScenePlay::cues(kCues, {{1, 0, 100, game_fn_addr(&st05::Title_step_linked_actor_modes)},
                             {2, 0, 20, game_fn_addr(&st05::Title_step_message_07_player_placement)},
                             {3, 0, 180, game_fn_addr(&st05::Title_step_player_turn_and_model_cues)},
                             {4, 0, 12, game_fn_addr(&st05::Title_step_display_actor_turn)},
                             {5, 0, 3, game_fn_addr(&st05::Title_open_message_08_and_apply_model_cues)},
                             {6, 0, 3, game_fn_addr(&st05::Title_open_message_05_and_release_actor)},
                             {0xFF, 0xFF, -1, 0}});
  play_->byte_field("mode1", g_title_slot1 + 8);
  play_->byte_field("mode0", g_title_slot0 + 8);
  start(kHandOff);
  auto& pose = ps1_rec<st05::PlayerScenePose>(st05::kPlayerScenePoseAddr);
  ASSERT_LE(play_->play_until([] { return scene().cue == 2; }, 200), 200u);
  // The history lists each new value once: 1 as placed, then 5, 9 and 6 as the linked-actor cue
  // sets them.
  EXPECT_EQ(play_->history("mode1"), (std::vector<i64>{1, 5, 9, 6})) << "frames 0, 60 and 90";
  play_->play(1);
  EXPECT_EQ(ps1_r8(g_title_slot1), 0) << "slot 1 freed";
  // The skip bit 1 plus 0x20 for slot 1, which this cue has just freed. The mark keeps the end of
  // the scene from freeing it a second time; 0x10 joins it once slot 0 goes.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A), 0x21);
  EXPECT_EQ(pose.pos_fx[2], 4987 << 16);
  EXPECT_EQ(pose.pos[0], 1836);
  EXPECT_EQ(pose.angle[1], 3072);
  EXPECT_EQ(pose.clip, 0x30);
  ASSERT_LE(play_->play_until([] { return scene().cue == 3; }, 30), 30u);
  EXPECT_EQ(pose.clip, 0x80);
  // Cue 3 has been reached but not run yet, so 31 frames play its frames 0 to 30.
  play_->play(31);  // frame 30 of the turn
  EXPECT_EQ(pose.angle[1], 2048);
  EXPECT_EQ(ps1_r8(g_title_slot0 + 0x0D), 9);
  EXPECT_EQ(ps1_r8(g_title_slot0 + 0x0E), 15);
  ASSERT_LE(play_->play_until([] { return scene().cue == 4; }, 200), 200u);
  EXPECT_EQ(face_a(), cell(22)) << "frame 172's cells";
  EXPECT_EQ(face_b(), cell(23));
  play_->play(12);
  EXPECT_EQ(ps1_load<i16>(g_title_slot0 + 0x14), 1900 - 128);
  EXPECT_EQ(ps1_load<i32>(g_title_slot0 + 0x1C), (1900 - 128) << 16);
  EXPECT_EQ(ps1_load<i16>(g_title_slot0 + 0x56), 1800) << "turned 10 frames, then set";
  // Compared with the bearing from the player to the actor's new place, so the player has to be
  // turned after the actor has moved.
  EXPECT_EQ(pose.angle[1], Bearing_between_svec(kPlayerRecordAddr + 0x14, g_title_slot0 + 0x14));
  ASSERT_LE(play_->play_until([] { return scene().cue == 6; }, 10), 10u);
  EXPECT_EQ(face_a(), cell(20));
  EXPECT_EQ(ps1_r8(g_title_slot0 + 8), 4);
  play_->play(1);
  EXPECT_EQ(ps1_r8(g_title_slot0), 0) << "slot 0 freed";
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A) & 0x30, 0x30) << "both marked freed";
  EXPECT_EQ(pose.clip, 0x81);
  EXPECT_EQ(play_->messages, (std::vector<i32>{7, 8, 5}));
}

// The loading scene over the stage's data: the first part's script (the
// player's spawn record and camera), the second part's six spawns (slot 0, 2
// and 3 actors of class 0x40, 4 to 6 of class 0x20), the shake table; the
// drive reads once the stream is queued.
class DowntownLoader : public DowntownTitle {
 protected:
  static constexpr u8 kLoader = 62;
  void SetUp() override {
    DowntownTitle::SetUp();
    KitScenePlay::scene(kLoader, game_fn_addr(&st05::Title_step_disc_loader));
    ps1_w32(0x80170400, kIdleList);  // the close's new class-0x40 actor (kind 0)
    for (const Ps1Address a : {0x8012E874u, 0x8012E8E8u, 0x8012EDE0u}) KitScenePlay::camera_script(a);
    spawn(0x8012E7FC, 1, 0x40);
    // Slots 0, 2 and 3 get class 0x40 and 4 to 6 class 0x20, which the loop below derives from the
    // slot number. Slot 1 belongs to the first part's record.
    const std::pair<Ps1Address, u8> second[] = {{0x8012E7E8, 0}, {0x8012E810, 2}, {0x8012E824, 3},
                                                {0x8012E838, 4}, {0x8012E84C, 5}, {0x8012E860, 6}};
    for (const auto& [at, slot] : second) spawn(at, slot, slot < 4 ? 0x40 : 0x20);
    kit_words(0x8012EF00, {0xFFF80008u, 0x0004FFFCu});  // 8, -8, -4, 4
    ps1_w32(0x80137DA0, kPlayerRecordAddr);
    // The stream's disc tables: group 2, file 17, entry 0 at sector 100.
    kit_words(kXaGroupFileTable + 8, {0x80176100});
    kit_words(0x80176100, {17});
    kit_words(kXaGroupEntryTable + 8, {0x80176110});
    kit_words(0x80176110, {0x80176120});
    kit_words(0x80176120, {100, 200});
    play_->fade_frames = 3;
    // Copied before the hook is replaced, so that the new hook can still run the base's mix-fade
    // count; without that the close would wait for a fade that does not end.
    const auto mixer = play_->each_frame;
    ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
    ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + 0x70)), 8);
    play_->each_frame = [this, mixer] {
      mixer();
      // The background tile takes new primitive space on each frame it is drawn, so the pointer is
      // set back to keep a long run from growing through memory.
      ps1_w32(kScratchPrimArea, 0x80120000);  // the frame's primitives start over
      if (ps1_r8(kSceneWorkAddr + 4) == 4) ps1_w8(kCdStatusByte, 0x20);
      // Fills the class-0x40 pool at step 6, sub-step 2, just as the close is about to take its
      // new actor. Filled earlier, the pool would also refuse the second part's spawns.
      if (full_pool_ && ps1_r8(kSceneWorkAddr + 4) == 6 && ps1_r8(kSceneWorkAddr + 6) == 2)
        while (Pool_take_class40_actor() != 0) {
        }
    };
    play_->byte_field("step", kSceneWorkAddr + 4);
    // Off after each SetUp(), so a test that wants the full pool sets it after calling SetUp(),
    // not before.
    full_pool_ = false;
  }
  static void spawn(Ps1Address at, u8 slot, u8 cls) {
    const u8 row[8] = {slot, cls == 0x40 ? kIdleKind : kActorKind, 0, cls, 0, 0, 0, 0};
    kit_bytes(at, row, 8);
    // Four halfwords at +12 of the spawn record: x, y, z and a zero. The y of -1 matters to the
    // arc test, where the throw waits for slot 0 to stand at that height.
    const i16 pos[4] = {1024, -1, 8000, 0};
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(at + 12 + 2 * i, pos[i]);
  }
  // Lays the first part's cue list and adds the end row itself, so callers pass only the cues;
  // second() does the same for the second part.
  void first(std::vector<KitCue> rows) {
    rows.push_back({0xFF, 0xFF, -1, 0});
    KitScenePlay::cues(0x8012EE28, rows);
  }
  void second(std::vector<KitCue> rows) {
    rows.push_back({0xFF, 0xFF, -1, 0});
    KitScenePlay::cues(0x8012EE38, rows);
  }
  static u32 fn(i32 (*f)(Ps1Address)) { return game_fn_addr(f); }
  bool full_pool_ = false;
};

TEST_F(DowntownLoader, PlayedThroughSkippedOrWithAFullPoolTheCloseLeavesThePlayerInArea1) {
  struct Case {
    const char* name;
    u32 skip_at;  // 0: none
    bool full;
    // Compared as prefixes, so a longer log entry still matches. 85 is stream 0x55, requested by
    // the first cue, 17 and 100 come from the tables above, and "disc 2.0.1" is the stop.
    std::vector<std::string> discs, fades;
  };
  for (const Case& c :
       {Case{"played", 0, false, {"disc 6.85.0", "disc 4.17.100", "disc 2.0.1"}, {}},
        Case{"skipped", 3, false, {"disc 6.85.0"}, {"fade 10", "fade 2"}},
        Case{"full pool", 0, true, {"disc 6.85.0", "disc 4.17.100", "disc 2.0.1"}, {}}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Set after SetUp(), which has just turned it off.
    full_pool_ = c.full;
    flag_on(896 + kLoader);
    if (c.skip_at) play_->press_start(c.skip_at);
    first({{1, 0, 4, fn(&st05::Title_request_stream_55)}, {2, 0, 3, fn(&st05::Title_cue_clear_player_f168_f169)}});
    second({{1, 0, 110, fn(&st05::Title_cue_three_actors_reset_then_start)},
            {2, 0, 3, fn(&st05::Title_cue_three_actors_state_2)}});
    const u32 hud = ps1_r32(kHudBarsTaken);
    // A value other than 0 in the first face cell, so that the clearing cue of the first script
    // leaves a visible change.
    ps1_w8(kPlayerRecordAddr + 0x168, 9);
    start(kLoader);
    ASSERT_LE(play_->play_until([] { return scene().active == 0; }, 400), 400u);
    EXPECT_EQ(play_->discs.size(), c.discs.size());
    for (u32 i = 0; i < c.discs.size() && i < play_->discs.size(); ++i)
      EXPECT_EQ(play_->discs[i].substr(0, c.discs[i].size()), c.discs[i]) << i;
    EXPECT_EQ(play_->fades.size(), c.fades.size());
    for (u32 i = 0; i < c.fades.size() && i < play_->fades.size(); ++i)
      EXPECT_EQ(play_->fades[i].substr(0, c.fades[i].size()), c.fades[i]) << i;
    const auto& r = stage_change_request();
    EXPECT_EQ(r.mode, 0xFF);
    EXPECT_EQ(r.target_area, 1);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    auto& pose = ps1_rec<st05::PlayerScenePose>(st05::kPlayerScenePoseAddr);
    EXPECT_EQ(pose.pos[2], 7136);
    EXPECT_EQ(pose.pos_fx[2], 7136 << 16);
    EXPECT_EQ(pose.angle[1], 2048);
    EXPECT_EQ(p.flags & 2, 2);
    EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
    EXPECT_EQ(play_->sounds.back(), 6);
    const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    EXPECT_EQ(cam.blend_weight, 0) << "the scene's own bytes, zeros";
    EXPECT_EQ(cam.blend_base, 0);
    // The count rises by one with the new actor, and a full pool leaves it as it was: the close
    // goes on without the actor and its bar.
    EXPECT_EQ(ps1_r32(kHudBarsTaken), c.full ? hud : hud + 1);
    if (!c.full) {
      // The new actor stands where the close put it.
      bool found = false;
      for (u32 i = 0; i < kPool40.slots; ++i) {
        const Ps1Address a = kPool40.first + i * kPool40.size;
        if (ps1_r8(a) == 1 && ps1_load<i16>(a + 0x18) == 8448 && ps1_r8(a + 0x0F) == 1) found = true;
      }
      EXPECT_TRUE(found);
    }
    if (c.skip_at == 0) {
      EXPECT_EQ(p.face_cells[0], 0) << "the first script's cells cue";
      EXPECT_EQ(play_->history("step"), (std::vector<i64>{1, 2, 3, 4, 5, 6}));
    } else {
      // A skip jumps from step 1 straight to the close at step 6, so the stream of the second part
      // is not queued and no stop is logged.
      EXPECT_EQ(play_->history("step"), (std::vector<i64>{1, 6}));
    }
  }
}

TEST_F(DowntownLoader, SecondPartStepsItsActorsUnderTheTintAndThrowsThePlayerOnlyFromY1) {
  first({{1, 0, 2, fn(&st05::Title_cue_clear_player_f168_f169)}});
  second({{1, 0, 110, fn(&st05::Title_cue_three_actors_reset_then_start)},
          {2, 0, 2, fn(&st05::Title_cue_request_entry_3_actors_f08_2)},
          {3, 0, 2, fn(&st05::Title_cue_actor_state_3)},
          {4, 0, 30, fn(&st05::Title_cue_sprite_f09_4)},
          {5, 0, 20, fn(&st05::Title_step_scene_player_arc)},
          {6, 0, 71, fn(&st05::Title_finish_scene_player_arc)},
          {7, 0, 3, fn(&st05::Title_place_linked_scene_actor)}});
  std::vector<i64> eye;
  // The offset is 16.16 fixed point, so the shift leaves whole units; only whether it is 0 is
  // checked later.
  play_->field("eye", [&eye] {
    eye.push_back(ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).eye_offset[1] >> 16);
    return 0;
  });
  start(kLoader);
  ASSERT_LE(play_->play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 5; }, 60), 60u);
  const Ps1Address s0 = scene().slots[0], s2 = scene().slots[2], s4 = scene().slots[4], s5 = scene().slots[5];
  ASSERT_NE(s0, 0u);
  ASSERT_NE(s5, 0u);
  EXPECT_EQ(ps1_r8(s5 + 9), 0);
  const auto& rect = ps1_rec<std::array<u8, 16>>(0x80137DC0);
  EXPECT_EQ(rect[7], 0x62) << "a semi-transparent rectangle";
  EXPECT_EQ(ps1_load<i16>(0x80137DC0 + 12), 320);
  EXPECT_EQ(ps1_load<i16>(0x80137DD0 + 14), 240);
  EXPECT_EQ(ps1_r8(0x80137DBC), 1) << "the tint on";
  EXPECT_EQ(rect[4], 64);
  EXPECT_EQ(ps1_r8(0x80137DD0 + 6), 18);
  // The second part is at its frame 0 here. 100 frames bring the first actor's start on frame 100
  // and 8 more the next on 108, so the two starts are seen apart.
  play_->play(100);
  EXPECT_EQ(ps1_r8(s5 + 0x0A), 1) << "frame 100";
  EXPECT_EQ(ps1_r8(s4 + 0x0A), 0);
  play_->play(8);
  EXPECT_EQ(ps1_r8(s4 + 0x0A), 1) << "frame 108";
  ASSERT_LE(play_->play_until([] { return scene().cue == 3; }, 10), 10u);
  EXPECT_EQ(ps1_r8(s4 + 8), 2);
  EXPECT_EQ(ps1_r8(s2 + 0x0A), 1);
  EXPECT_EQ(ps1_r8(0x80137DBC), 0);
  EXPECT_EQ(stage_change_request().target_area, 3);
  ASSERT_LE(play_->play_until([] { return scene().cue == 5; }, 40), 40u);
  EXPECT_EQ(ps1_r8(s2 + 0x0A), 3);
  EXPECT_EQ(ps1_r8(s0 + 9), 4);
  // Slot 0 leaves y -1 for the arc's first frames; the throw waits for it.
  ps1_store<i16>(s0 + 0x16, -2);
  auto& pose = ps1_rec<st05::PlayerScenePose>(st05::kPlayerScenePoseAddr);
  // Known starting values for the arc: height 0 and z 7000, so the numbers below are the movement
  // alone.
  pose.pos_fx[1] = 0;
  pose.pos[2] = 7000;
  play_->play(3);
  EXPECT_EQ(ps1_r8(s0 + 9), 6);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 7), 0) << "no arc off y -1";
  ps1_store<i16>(s0 + 0x16, -1);
  // Emptied before the frame of the throw, so entry 0 of the list is that frame and the six frames
  // after it make seven.
  eye.clear();
  play_->play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 4);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 7), 1);
  EXPECT_EQ(pose.clip, 34);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x74), 1);
  std::vector<i32> y;
  for (u32 i = 0; i < 6; ++i) {
    play_->play(1);
    y.push_back(pose.pos[1]);
  }
  // 16.16 y grows by v x 4096 a frame, v from -352 by 48.
  EXPECT_EQ(y, (std::vector<i32>{-22, -41, -57, -70, -80, -87}));
  // 4096 is a sixteenth of 65536, so each frame adds v / 16: -352 gives -22, then -304 gives -19
  // for -41, and -256 gives -16 for -57. Meanwhile z falls by 20 a frame.
  EXPECT_EQ(pose.pos[2], 7000 - 6 * 20);
  ASSERT_EQ(eye.size(), 7u);
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(eye[i] != 0, i < 5) << "the shake's frame " << i;
  ASSERT_LE(play_->play_until([] { return scene().cue == 6; }, 20), 20u);
  play_->play(1);
  // On landing the whole and the 16.16 copies of z must agree again; a mismatch would make the
  // player jump when the next movement reads the other one.
  EXPECT_EQ(pose.pos_fx[2], pose.pos[2] * 65536);
  EXPECT_EQ(pose.clip, 0);
  play_->play(70);
  EXPECT_EQ(ps1_r8(s0 + 9), 7) << "frame 70";
  ASSERT_LE(play_->play_until([] { return scene().cue == 7; }, 5), 5u);
  EXPECT_EQ(ps1_load<i16>(s2 + 0x16), -1024);
  EXPECT_EQ(ps1_load<i16>(s2 + 0x18), 8456);
  EXPECT_EQ(ps1_r8(s2 + 9), 1);
  EXPECT_EQ(ps1_r8(scene().slots[3] + 0x0F), 1);
}

TEST_F(DowntownTitle, LeavingForStage15FadesOutFirst) {
  auto& area = ps1_rec<std::array<u8, 16>>(kAreaWorkAddr);
  area.fill(0);
  // area[0] is the mode and area[4] the step within it. The 7 is there so that the return to 0 at
  // the end can be seen.
  area[0] = 7;
  // The first call only starts the fade and moves to step 1. Further calls wait there while it
  // runs, and the stage change is requested only after it has cleared, so the request's mode must
  // still be 0 in between.
  st05::Title_intro_camera_request(kAreaWorkAddr);
  EXPECT_EQ(fade_kit::started().substr(0, 7), "fade 10");
  EXPECT_EQ(area[4], 1);
  st05::Title_intro_camera_request(kAreaWorkAddr);
  EXPECT_EQ(area[4], 1) << "the fade still runs";
  EXPECT_EQ(stage_change_request().mode, 0);
  fade_kit::clear();
  st05::Title_intro_camera_request(kAreaWorkAddr);
  st05::Title_intro_camera_request(kAreaWorkAddr);
  const auto& r = stage_change_request();
  EXPECT_EQ(r.mode, 2);
  EXPECT_EQ(r.target_stage, 15);
  EXPECT_EQ(r.target_area, 1);
  EXPECT_EQ(r.x, -64);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.z, 208);
  EXPECT_EQ(r.heading, 1024);
  EXPECT_EQ(r.fade_in, 2);
  EXPECT_EQ(r.fade_out, 0xFF);
  EXPECT_EQ(area[0], 0);
}

}  // namespace
}  // namespace downtown
