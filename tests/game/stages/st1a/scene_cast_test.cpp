// The main gate's smaller cast: the blinking actor's eyes on the scene's
// frames, the kind-0x30 bystanders by subtype (the idle toggle, the one move
// at 17/1), the two-script actor's timeline and its closing burst, the posed
// kind-0x5A object, the track actor by sub-cue (bob, moves, track restarts,
// a sub-cue without a routine, duration scripts that stop on 0x7E) and the
// talking actor's states with its single face script and shadow modes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/game/stages/st1a/gate_cast_fixture.h"

namespace {

using namespace st1a;
using namespace gate_cast;

constexpr u8 kCastKind = 0x30;
constexpr Ps1Address kBystanderTable = 0x80131D74, kTwoScriptTable = 0x80131F80, kBurstOffsets = 0x80132130;
constexpr Ps1Address kTrackTableA = 0x80132164, kTrackTableB = 0x801321B8, kTrackCues = 0x801321D0;
constexpr Ps1Address kCastModes = 0x801321F8, kTalkScripts = 0x8013231C;
using Span = std::array<u32, 3>;

// Runs an actor's frame routine over chosen stretches of the scene and turns what changes in its
// record into lines of text. A test lays the tables the routine reads, casts a record with actor,
// plays the spans and compares the lines with the wanted timeline.
class SceneCast : public GateCastTest {
 protected:
  void SetUp() override {
    GateCastTest::SetUp();
    lay_model({kCastKind});
  }
  // Plays the spans in their order on one record, so state carries over from one to the next. Each
  // span is a sub-cue with its first and last frame, both included: {5, 0, 10} is 11 frames. The
  // result has a line only for frames on which watch reports something, such as "5/10: mode 3".
  std::vector<std::string> play(Ps1Address r, i32 (*frame)(Ps1Address), const Faces& faces,
                                const std::vector<Span>& spans,
                                const std::function<void(u32, u32)>& each = nullptr) {
    std::vector<std::string> out;
    for (const auto& [sub, from, to] : spans)
      for (u32 f = from; f <= to; ++f) {
        scene(c_u8(sub), f);
        ps1_w16(kScratchFrameCounter, c_u16(f));
        // Has to come before the frame: the script fields are spoiled so that a restart is noticed
        // even when it names the script already running, as B 98 at 10/1 after B 98 at 9/430 in
        // the two-script timeline.
        watch_spoil(faces);
        frame(r);
        if (each) each(sub, f);
        const std::string w = watch(r, faces);
        if (!w.empty()) out.push_back(std::to_string(sub) + "/" + std::to_string(f) + ": " + w);
      }
    return out;
  }
  // A record as a spawn leaves it: the bytes a record before it left cleared.
  Ps1Address actor(u8 subtype, const Faces& faces) {
    const Ps1Address r = cast(kCastKind, false, subtype);
    // The first 16 bytes stay, the kind byte at 2 among them; the rest of the 960-byte record is
    // cleared.
    std::memset(static_cast<u8*>(ps1_to_host(r)) + 0x10, 0, 960 - 0x10);
    watch_reset();
    // The result is dropped: this call takes the state before the first frame as the baseline, so
    // the log starts with what that frame changes.
    watch(r, faces);
    return r;
  }
};

// For actors without face scripts: both script offsets are zero, and only the offset of the state
// field is given.
constexpr Faces kNoFaces{0, 0, 0x348, 0, 0, 0};

TEST_F(SceneCast, BlinkingActorBlinksOnItsFramesOfSubCue14) {
  watch_position = false;
  const Ps1Address r = actor(0, kNoFaces);
  std::vector<std::string> flags;
  u32 toggles = 0;
  u8 last_part = 0;
  i16 seen = -1;
  const auto each = [&](u32 sub, u32 f) {
    const i16 flag = ps1_load<i16>(r + 0x34A);
    if (flag != seen) flags.push_back(std::to_string(sub) + "/" + std::to_string(f) + ":" + std::to_string(flag));
    seen = flag;
    // Joints lie four bytes apart from 0xF8, so this is the part byte of joint 7. With the flag
    // clear it must be 7 on every frame; with the flag set its changes are counted.
    const u8 part = ps1_r8(r + 0xF8 + 28);
    if (flag && part != last_part) ++toggles;
    if (!flag) EXPECT_EQ(part, 7) << sub << "/" << f;
    last_part = part;
  };
  const std::vector<std::string> log = play(r, MainGate_step_scene_14_actor, kNoFaces, {{13, 0, 2}, {14, 0, 900}, {15, 0, 2}}, each);
  EXPECT_EQ(flags, (std::vector<std::string>{"13/0:1", "14/30:0", "14/60:1", "14/70:0", "14/80:1", "14/110:0", "14/125:1",
                                             "14/168:0", "14/185:1", "14/355:0", "14/390:1", "14/648:0", "14/690:1",
                                             "14/800:0", "14/820:1", "14/898:0"}));
  // Going by the list above, the flag is set on 732 of the frames played, so a change on every
  // fourth count makes about 183; the bound leaves room.
  EXPECT_GT(toggles, 100u) << "every fourth count while the flag is set";
  EXPECT_EQ(log.back(), "15/0: mode 2");
  EXPECT_EQ(log.front(), "13/0: mode 1, clip 1, joint 7 7");
}

// The bystanders through the kind-0x30 frame: each subtype's mode byte
// timeline; subtype 0 moves 40 units once at 17/1.
TEST_F(SceneCast, BystandersFollowTheirSubtypesTimelines) {
  // Ten words by subtype: five step routines, with subtypes 0 and 1 sharing one, then five kinds.
  // They end at 0x80131DF0, where the next table begins.
  kit_words(kBystanderTable + 4 * 21,
            {game_fn_addr(MainGate_step_actor_kinds_00_01), game_fn_addr(MainGate_step_actor_kinds_00_01),
             game_fn_addr(MainGate_step_actor_kind_02), game_fn_addr(MainGate_step_actor_kind_03),
             game_fn_addr(MainGate_step_actor_kind_04), kCastKind, kCastKind, kCastKind, kCastKind, kCastKind});
  // Halfwords packed two to a word, low half first: 4, 5, 6, 7, 8, the clip each subtype starts
  // with in the timelines below.
  kit_words(0x80131DF0, {0x00050004, 0x00070006, 0x00000008});
  kit_words(0x80131DFC, {40, 41, 42, 43, 44});
  struct Case {
    u8 subtype;
    std::vector<Span> spans;
    std::vector<std::string> want;
  };
  // Subtype 0 gets sub-cue 17 twice, yet the wanted list has its move once: the second pass, with
  // state 1 already set, must leave no line.
  const Case cases[] = {
      {0, {{16, 0, 1}, {17, 0, 2}, {18, 0, 1}, {17, 0, 2}}, {"16/0: mode 1, clip 4", "17/1: state 1, yaw 1024, x -40"}},
      {1, {{16, 0, 1}, {17, 0, 2}}, {"16/0: mode 1, clip 5", "17/1: state 1, yaw 2048"}},
      {2, {{4, 0, 0}, {5, 0, 10}, {6, 0, 1}, {16, 0, 1}}, {"4/0: mode 1, clip 6, joint 1 12", "5/1: mode 2", "5/10: mode 3", "6/1: mode 4", "16/1: mode 5, clip 25"}},
      {3, {{6, 0, 5}, {7, 0, 1}, {19, 0, 5}}, {"6/0: mode 1, clip 7", "6/5: mode 2", "7/1: mode 3, clip 20", "19/5: mode 4, joint 1 15"}},
      {4, {{27, 0, 230}, {29, 0, 205}, {30, 0, 70}},
       {"27/0: mode 1, clip 8", "27/150: mode 2", "27/230: clip 19", "29/1: mode 3, clip 0", "29/205: mode 4, clip 8",
        "30/63: mode 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.subtype));
    const Ps1Address r = actor(c.subtype, kNoFaces);
    ps1_w32(kShadowCountAddr, 0);
    EXPECT_EQ(play(r, MainGate_step_scene_actor_kind_table, kNoFaces, c.spans), c.want);
    EXPECT_EQ(ps1_r8(r + 2), kCastKind) << "the kind byte put back after the binding";
    EXPECT_NE(kit_shadows().find(" " + std::to_string(40 + c.subtype) + "/"), std::string::npos);
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The idle toggle: joint 1 flips between 11 and 1 on every fourth count of a
// run of 30-61 frames, then waits 15-30 frames.
TEST_F(SceneCast, IdleToggleRunsAndWaitsByTheRandomSource) {
  const Ps1Address r = cast(kCastKind);
  ps1_w8(r + 0xF8 + 4, 12);
  // A wait of 0 means the actor is in a run, whose length is kept at 0x0E. The first run is fixed
  // at 30 here, while later lengths are random.
  ps1_w8(r + 0x0D, 0);
  ps1_w16(r + 0x0E, 30);
  std::string runs;
  u32 flips = 0, frames = 0;
  for (u32 f = 0; f < 400; ++f) {
    const u8 part = ps1_r8(r + 0xFC);
    const i8 wait = c_s8(ps1_r8(r + 0x0D));
    MainGate_step_actor_idle_toggle(r);
    if (ps1_r8(r + 0xFC) != part) {
      ++flips;
      EXPECT_TRUE(ps1_r8(r + 0xFC) == 11 || ps1_r8(r + 0xFC) == 1);
    }
    // The wait going from 0 to a positive count marks the end of a run. Thirty calls have been
    // counted when the first wait appears, on the 31st, which gives the "30 " checked at the end.
    if (wait == 0 && c_s8(ps1_r8(r + 0x0D)) > 0) {
      EXPECT_GE(c_s8(ps1_r8(r + 0x0D)), 15);
      EXPECT_LE(c_s8(ps1_r8(r + 0x0D)), 30);
      runs += std::to_string(frames) + " ";
      frames = 0;
    }
    if (wait == 1) {
      EXPECT_GE(c_s8(ps1_r8(r + 0x0E)), 30);
      EXPECT_LE(c_s8(ps1_r8(r + 0x0E)), 61);
    }
    if (wait <= 0) ++frames;
  }
  EXPECT_EQ(runs.substr(0, 3), "30 ") << "the first run of 30 frames, then the wait set";
  EXPECT_GT(flips, 20u);
}

TEST_F(SceneCast, TwoScriptActorPlaysItsTimelineAndBurstsAtItsEnd) {
  watch_position = false;
  // The table starts with the routines for modes 0 and 1. The script pointers sit in the same
  // table from entry 93, so the numbers after A and B in the log are table entries.
  kit_words(kTwoScriptTable, {game_fn_addr(MainGate_init_two_cursor_scene_actor),
                              game_fn_addr(MainGate_cue_two_cursor_scene_actor)});
  for (u32 n = 93; n <= 107; ++n) ps1_w32(kTwoScriptTable + 4 * n, kByteBank + kScriptStride * n);
  // Eight bytes per burst: x in the low half of the first word, y in the high half, z in the
  // second word. For k = 3 this is 30, -3 and 15, so the actor at 100,-50,200 gives 130,-53,215.
  // For k = 0 the high half shifts out of 32 bits and leaves y 0.
  for (u32 k = 0; k < 5; ++k) kit_words(kBurstOffsets + 8 * k, {(10 * k) | (0xFFFFu - k + 1) << 16, 5 * k});
  constexpr Faces faces{0x34C, 0x350, 0x34A, 0x35A, 0x04, 0x06};
  const Ps1Address r = actor(0, faces);
  put(r, 100, -50, 200);
  std::vector<std::string> bursts;
  const auto each = [&](u32 sub, u32 f) {
    // Looks through both effect banks, so a burst is found whichever one it was taken from; a
    // first byte of 5 with 0x80 in byte 2 picks the bursts out.
    for (const ObjectPool& bank : {kEffectBank0, kEffectBank1})
      for (u32 i = 0; i < bank.slots; ++i) {
        const Ps1Address e = bank.first + bank.size * i;
        if (ps1_r8(e) != 5 || ps1_r8(e + 2) != 0x80) continue;
        bursts.push_back(std::to_string(sub) + "/" + std::to_string(f) + " " + std::to_string(ps1_r8(e + 3)) + " " +
                         std::to_string(ps1_load<i16>(e + 0x38)) + "," + std::to_string(ps1_load<i16>(e + 0x3A)) +
                         "," + std::to_string(ps1_load<i16>(e + 0x3C)) + " " + std::to_string(ps1_r8(e + 0x0D)));
        // Clearing the first byte once the burst is logged keeps it from being logged again on the
        // next frame.
        ps1_w8(e, 0);
      }
  };
  const std::vector<std::string> log = play(r, MainGate_step_two_cursor_scene_actor, faces,
                                            {{1, 0, 0}, {2, 0, 385}, {7, 0, 403}, {9, 0, 430}, {10, 0, 289}, {11, 0, 50}}, each);
  const std::vector<std::string> want = {
      "1/0: mode 1, A 93, B 97, shadow 1",
      "2/20: state 1, clip 1",
      "2/34: B 102", "2/110: B 97", "2/122: B 102", "2/200: B 97", "2/240: B 102", "2/270: clip 2", "2/295: B 97",
      "2/320: B 102", "2/385: B 97",
      "7/1: state 2, B 103",
      "7/74: B 101", "7/103: B 103", "7/195: B 101", "7/213: B 103", "7/273: B 101", "7/293: B 103", "7/403: B 101",
      "9/1: state 3, clip 3, B 98",
      "9/10: B 104", "9/48: B 98", "9/65: B 104", "9/90: B 98", "9/120: B 104", "9/190: B 98", "9/210: B 105",
      "9/225: B 98", "9/250: B 105", "9/305: B 98", "9/318: B 106", "9/370: B 98", "9/390: B 106", "9/430: B 98",
      "10/1: state 4, B 98",
      "10/17: B 107", "10/45: B 98", "10/60: B 107", "10/150: B 98",
      "10/170: state 5, B 107",
      "10/248: B 98", "10/280: B 107",
      "10/289: state 6, A 94, B 100",
      "11/40: shadow 0",
      "11/45: state 7",
  };
  EXPECT_EQ(log, want);
  // One burst every five frames, each at the actor's place plus the next offset. The last comes at
  // 11/45, after the actor is hidden at 11/40, so hiding must not end the bursts.
  EXPECT_EQ(bursts, (std::vector<std::string>{"11/25 65 100,-50,200 3", "11/30 65 110,-51,205 3", "11/35 65 120,-52,210 3",
                                              "11/40 65 130,-53,215 3", "11/45 65 140,-54,220 3"}));
  EXPECT_EQ(ps1_r8(r) & 2, 0) << "hidden at 11/40";
}

TEST_F(SceneCast, PosedObjectHoldsItsFirstPoseAndHandsItsAngleZToTheBuild) {
  const Ps1Address r = cast(kCastKind);
  put(r, 64, -10, 32);
  // Values that must be gone afterwards: the word at 0x44 and the angle at 0x56 have to end up
  // zero, while the angle at 0x58 is passed on.
  ps1_w32(r + 0x44, 0x12345678);
  ps1_w16(r + 0x56, 700);
  for (u32 f = 0; f < 5; ++f) {
    ps1_w16(r + 0x58, c_u16(100 + f));
    MainGate_step_object_kind_5a(r);
    EXPECT_EQ(ps1_r16(0x1F80012C), 100 + f);
  }
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(keyframe(r), 0) << "the clip never advanced";
  EXPECT_EQ(ps1_r32(r + 0x44), 0u);
  EXPECT_EQ(ps1_r16(r + 0x56), 0);
  // The position at 0x34 is in 16.16 fixed point, z being its third word.
  EXPECT_EQ(ps1_load<i32>(r + 0x34 + 8), 32 << 16);
}

// The track actor by sub-cue: its routine table names sub-cues 3, 4, 5, 7
// and 8; other sub-cues leave the whole record as it is.
class TrackActor : public SceneCast {
 protected:
  void SetUp() override {
    SceneCast::SetUp();
    kit_words(kCastModes, {game_fn_addr(MainGate_init_actor_track_dispatch), game_fn_addr(MainGate_dispatch_actor_track_cue)});
    // Filled from sub-cue 3 on; the zero in fourth place is sub-cue 6, which has no routine.
    kit_words(kTrackCues + 4 * 3,
              {game_fn_addr(MainGate_cue_03_select_actor_tracks), game_fn_addr(MainGate_cue_04_switch_track_actor_pose),
               game_fn_addr(MainGate_cue_05_step_track_actor_height), 0,
               game_fn_addr(MainGate_cue_07_step_track_actor_motion), game_fn_addr(MainGate_cue_08_step_track_actor_motion)});
    for (u32 n = 0; n < 2; ++n) ps1_w32(kTrackTableA + 4 * n, kDurationBank + kScriptStride * n);
    // The B scripts start at bank entry 6, clear of the two A scripts, so an address tells which
    // table it came from; the restart log takes the 6 off again.
    for (u32 n = 0; n < 6; ++n) ps1_w32(kTrackTableB + 4 * n, kDurationBank + kScriptStride * (n + 6));
  }
};

TEST_F(TrackActor, SubCueRoutinesBobMoveAndRestartTheTracks) {
  const Ps1Address r = cast(kCastKind);
  // Speeds in sixteenths of a unit per frame: 48 for the moves of sub-cues 7 and 8, -32 for the
  // height in sub-cue 5.
  ps1_w16(r + 0x44, 48);
  ps1_w16(r + 0x46, -32);
  std::vector<std::string> restarts;
  i32 low = 0, high = -1000;
  const auto run = [&](u8 sub, u32 from, u32 to) {
    for (u32 f = from; f <= to; ++f) {
      scene(sub, f);
      ps1_w16(kScratchFrameCounter, c_u16(f));
      // Spoiled each frame: a restart names its script and shows its first
      // entry (cursor 2, hold 2) the same frame.
      kit_words(r + 0x348, {0, 0, 0xEEEEEEEE});
      MainGate_step_actor_tracks(r);
      for (u32 half = 0; half < 2; ++half) {
        // A half that was not restarted still holds the zero written before the step, which
        // entry_of has to turn into a negative number.
        const i32 e = entry_of(ps1_r32(r + 0x348 + 4 * half), kDurationBank);
        if (e >= 0)
          restarts.push_back(std::to_string(sub) + "/" + std::to_string(f) + (half ? " B" : " A") +
                             std::to_string(half ? e - 6 : e) +
                             (ps1_r16(r + 0x350 + 2 * half) == 0x0202 ? "" : " not from its first entry"));
      }
      if (sub == 3 || sub == 4) {
        low = std::min<i32>(low, ps1_load<i16>(r + 0x16));
        high = std::max<i32>(high, ps1_load<i16>(r + 0x16));
        EXPECT_EQ(ps1_load<i16>(r + 0x16), ps1_load<i32>(r + 0x20) >> 16);
      }
    }
  };
  run(3, 0, 200);
  EXPECT_EQ(ps1_r8(r + 8), 1) << "set up on the first frame, then mode 1";
  EXPECT_NE(ps1_r32(r + 0x88), 0u);
  run(4, 0, 320);
  EXPECT_EQ(std::make_pair(low, high), std::make_pair(-303, -295)) << "-299 +- 4";
  const i32 y = ps1_load<i16>(r + 0x16), x = ps1_load<i16>(r + 0x14), z = ps1_load<i16>(r + 0x18);
  run(5, 0, 16);
  EXPECT_EQ(ps1_load<i16>(r + 0x16) - y, -34) << "17 frames of -32 sixteenths";
  EXPECT_EQ(std::make_pair(ps1_load<i16>(r + 0x14) - x, ps1_load<i16>(r + 0x18) - z), std::make_pair(0, 0));
  run(7, 0, 15);
  run(8, 0, 15);
  // Sixteen frames in each of the two sub-cues make 32, and 32 * 48 / 16 = 96. The start was taken
  // before sub-cue 5, which the check above shows left z alone.
  EXPECT_EQ(ps1_load<i16>(r + 0x18) - z, -96) << "32 frames of 48 sixteenths ahead (yaw 0 faces -z)";
  EXPECT_EQ(restarts, (std::vector<std::string>{"3/1 A0", "3/1 B0", "3/60 B4", "3/170 B0", "4/1 A0", "4/1 B4", "4/50 B0",
                                                "4/60 B4", "4/140 B0", "4/150 B4", "4/210 B0", "4/220 B4", "4/290 B0",
                                                "4/320 B4", "5/1 A1", "5/1 B5", "7/1 A1", "7/1 B1"}));
}

TEST_F(TrackActor, SubCueWithoutARoutineLeavesTheActorUntouchedAndOx7EStopsAScriptForGood) {
  const Ps1Address r = cast(kCastKind);
  scene(3, 1);
  MainGate_step_actor_tracks(r);
  func_800322A8(r, 2, 5);
  // Script A shows its two cells and stops; script B stops at once.
  constexpr Ps1Address kStops = 0x80156000;
  // Two bytes per entry, and B starts at byte 4 of the same list. A therefore meets 0x7E with its
  // cursor at 4 and B at 0, the two values checked at the end.
  kit_bytes(kStops, std::array<u8, 8>{3, 1, 4, 0, 0x7E, 9, 0x7F, 0}.data(), 8);
  kit_words(r + 0x348, {kStops, kStops + 4, 0});
  std::vector<u8> before(960);
  // Five frames let script A run to its stop before the snapshot; taken earlier, the copy would
  // differ by a moving cursor.
  for (u32 f = 0; f < 5; ++f) {
    scene(6, f);
    ps1_w16(kScratchFrameCounter, c_u16(f));
    MainGate_step_actor_tracks(r);
  }
  // Sub-cue 6 has no routine: the clip, pose and previous pose stay.
  std::memcpy(before.data(), ps1_to_host(r), 960);
  for (u32 f = 5; f < 40; ++f) {
    scene(6, f);
    ps1_w16(kScratchFrameCounter, c_u16(f));
    MainGate_step_actor_tracks(r);
    EXPECT_EQ(std::memcmp(before.data(), ps1_to_host(r), 960), 0) << "frame " << f;
  }
  EXPECT_EQ(keyframe(r), 5);
  EXPECT_EQ(std::make_pair(ps1_r8(r + 0x350), ps1_r8(r + 0x352)), std::make_pair(u8{4}, u8{0})) << "both at their 0x7E";
}

TEST_F(SceneCast, TalkingActorPlaysItsStatesWithItsFaceScriptAndShadows) {
  watch_position = false;
  // This actor's table follows the track actor's two words, which is why it starts 8 bytes on: the
  // set-up routine, the run routine, then eight routines for states 0 to 7.
  kit_words(kCastModes + 8, {game_fn_addr(MainGate_init_scripted_text_actor), game_fn_addr(MainGate_step_actor_cue_run),
                             game_fn_addr(MainGate_step_actor_cue_00), game_fn_addr(MainGate_step_actor_cue_01),
                             game_fn_addr(MainGate_step_actor_cue_02), game_fn_addr(MainGate_step_actor_cue_03),
                             game_fn_addr(MainGate_step_actor_cue_04), game_fn_addr(MainGate_step_actor_cue_05),
                             game_fn_addr(MainGate_step_actor_cue_06), game_fn_addr(MainGate_step_actor_cue_07_idle)});
  table(kTalkScripts, 17);
  // This actor has a single script, so both script offsets name 0x34C and the log has only A.
  constexpr Faces faces{0x34C, 0x34C, 0x34A, 0x353, 0x07, 0};
  const Ps1Address r = actor(0, faces);
  std::vector<std::string> shadows;
  const auto each = [&](u32 sub, u32 f) {
    // One frame from each shadow mode in the log: 24/5 in mode 1, 32/5 in mode 2 and 32/80 in mode
    // 0, after the change at 32/71.
    if ((sub == 24 && f == 5) || (sub == 32 && (f == 5 || f == 80)))
      shadows.push_back(std::to_string(sub) + "/" + std::to_string(f) + " " + kit_shadows());
    // Zeroed after reading, so that each text holds the shadows of one frame only.
    ps1_w32(kShadowCountAddr, 0);
    if (sub == 33 && f == 1) EXPECT_EQ(ps1_r16(r + 0x158), 409);
  };
  const std::vector<std::string> log =
      play(r, MainGate_step_scripted_text_actor, faces,
           {{20, 0, 0}, {21, 0, 230}, {23, 0, 275}, {24, 0, 610}, {26, 0, 70}, {31, 0, 1}, {32, 0, 80}, {33, 0, 170}, {34, 0, 2}},
           each);
  const std::vector<std::string> want = {
      "20/0: mode 1, clip 1, A 1, shadow 1",
      "21/10: A 9", "21/60: A 8", "21/110: A 1", "21/160: A 8", "21/230: A 9",
      "23/1: state 1, A 2",
      "23/20: A 11", "23/50: A 10", "23/60: A 2", "23/70: A 10", "23/115: A 2", "23/140: A 10", "23/210: A 2",
      "23/220: A 10", "23/258: A 2", "23/275: A 11",
      "24/1: state 2, A 1",
      "24/50: A 8", "24/110: A 1", "24/125: A 8", "24/130: A 1", "24/160: A 8", "24/202: A 1", "24/230: A 8",
      "24/272: A 1", "24/290: A 8", "24/340: A 1", "24/370: A 8", "24/390: A 1", "24/415: A 8", "24/465: A 1",
      "24/610: clip 2, A 12",
      "26/1: state 3, clip 3, A 3",
      "26/65: A 4",
      "31/1: state 4, A 2",
      "32/1: state 5, clip 6, A 2, shadow 2",
      "32/10: A 16", "32/30: A 2",
      "32/71: shadow 0",
      "33/1: state 6, A 5",
      "33/63: clip 7",
      "33/77: from 13",
      "33/80: A 14", "33/125: A 5", "33/140: A 15",
      "34/1: state 7",
  };
  EXPECT_EQ(log, want);
  ASSERT_EQ(shadows.size(), 3u);
  EXPECT_NE(shadows[0].find(" 36/"), std::string::npos) << shadows[0];
  EXPECT_NE(shadows[1].find(",-112 36/"), std::string::npos) << "at the ground 112 units towards -z: " << shadows[1];
  EXPECT_EQ(shadows[2], "32/80 ") << "shadow mode 0";
}

}  // namespace
