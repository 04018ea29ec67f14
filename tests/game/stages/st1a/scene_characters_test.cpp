// The main gate's scene characters: each timeline played over the running
// scene's sub-cues and frames through the character's own frame routine,
// with what every frame wrote (state, clip and start frame, face scripts
// restarted, turns, joint parts, shadow) checked against the timeline's
// table; the intro cues driving the player's script bytes before the script
// actor shows, its steps sound, the walks, a skipped sub-cue leaving a
// timeline in its state and bare frames firing in any sub-cue.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/stages/st1a/gate_cast_fixture.h"

namespace {

using namespace st1a;
using namespace gate_cast;

// Plays scene timelines through the frame routines of four kinds of actor and compares a log of
// what changed with a written table. SetUp lays the models and fills the dispatch and script
// tables, and character() takes a record and notes its fields as a baseline. play() then sets the
// sub-cue and frame, runs the routine and adds a line when watch() reports something. Log lines
// are differences from what was last seen, so a baseline must be taken after fields are set by
// hand and before play() starts. Two of the walks are checked apart from the log, through the
// callback given to play().
constexpr Ps1Address kCastTable = 0x80132400, kScriptActorModes = 0x80132368;
constexpr Ps1Address kSubtype0Modes = 0x801C4000, kSubtype1Modes = 0x801C4010;
constexpr u8 kScriptKind = 0x30, kKind09 = 0x09, kKind0B = 0x0B, kTimedKind = 0x31;
using Span = std::array<u32, 3>;  // sub-cue, first frame, last frame

class SceneCharacters : public GateCastTest {
 protected:
  void SetUp() override {
    GateCastTest::SetUp();
    lay_model({kScriptKind, kKind09, kKind0B, kTimedKind});
    // The size reaches the highest script number expected below, B 436 of kind 0x0B. Some entries
    // in the middle hold routine addresses instead of scripts, so the kit_words calls that write
    // them have to come after this one.
    table(kCastTable, 437);
    // The timed actor's scripts hold on 0x3F.
    for (u32 n = 173; n <= 181; ++n) ps1_w8(kByteBank + kScriptStride * n + 2, 0x3F);
    // Routine addresses share the table with the scripts. Scripts 173 to 181 are the timed
    // actor's, words 182 and 183 are kind 0x09's set-up and step routines, and that kind's scripts
    // run from 254 to 283, ending just before kind 0x0B's pair of routines at 284 and 285.
    kit_words(kCastTable + 4 * 182, {game_fn_addr(MainGate_init_kind_09_actor),
                                     game_fn_addr(MainGate_step_kind_09_actor_scene_cues)});
    kit_words(kCastTable + 4 * 284, {game_fn_addr(MainGate_init_kind_0B_actor),
                                     game_fn_addr(MainGate_step_kind_0B_actor_scene_cues)});
    // The script actor is dispatched in two stages: its subtype picks one of these two tables and
    // its mode byte picks the routine within it. Entry 0 runs until the actor shows and the mode
    // becomes 1, after which entry 1 plays the timeline.
    kit_words(kScriptActorModes + 8, {kSubtype0Modes, kSubtype1Modes});
    kit_words(kSubtype0Modes, {game_fn_addr(MainGate_step_actor_intro_cues),
                               game_fn_addr(MainGate_step_actor_variant_0_scene_cues)});
    kit_words(kSubtype1Modes, {game_fn_addr(MainGate_begin_actor_anim_1A_tracks),
                               game_fn_addr(MainGate_step_actor_variant_1_scene_cues)});
  }
  // Plays the spans through `frame`, noting each frame's writes; `each`
  // runs after every frame.
  std::vector<std::string> play(Ps1Address r, i32 (*frame)(Ps1Address), const Faces& faces,
                                const std::vector<Span>& spans,
                                const std::function<void(u32, u32)>& each = nullptr) {
    std::vector<std::string> out;
    for (const auto& [sub, from, to] : spans)
      for (u32 f = from; f <= to; ++f) {
        // The order matters: the cue must be set before the routine reads it, and the faces
        // spoiled before the routine can restart them, so that a restart of the script already
        // playing shows as well.
        scene(c_u8(sub), f);
        watch_spoil(faces);
        frame(r);
        // The callback runs before the fields are compared, on the record exactly as the routine
        // left it. It is also called for frames that add nothing to the log.
        if (each) each(sub, f);
        const std::string w = watch(r, faces);
        // Frames without a change leave no line. An exact match with a table therefore also proves
        // that the routine wrote none of the watched fields on the other frames played.
        if (!w.empty()) out.push_back(std::to_string(sub) + "/" + std::to_string(f) + ": " + w);
      }
    return out;
  }
  // A character fresh from the class-0x40 pool (the work block at +0x4E0
  // lies past a class-0x20 record), its fields seen as they are.
  Ps1Address character(u8 kind, u8 subtype, const Faces& faces) {
    const Ps1Address r = cast(kind, true, subtype);
    // The first watch() result is dropped on purpose: it makes the fresh record's values the
    // baseline, so the first logged frame shows what the routine did and not what the pool or
    // cast() left there.
    watch_reset();
    watch(r, faces);
    return r;
  }
};

// The two layouts differ in their last two entries alone. Watching a character with the other
// kind's layout would look at the wrong places for those two, so the choice has to follow the
// kind.
constexpr Faces kScriptFaces{0x4E4, 0x4E8, 0x4E2, 0x4F2, 0x10, 0x12};
constexpr Faces kKind09Faces{0x4E4, 0x4E8, 0x4E2, 0x4F2, 0x0F, 0x11};

TEST_F(SceneCharacters, ScriptActorFirstDrivesThePlayersBytesThenShowsAndPlaysItsTimeline) {
  watch_position = false;
  const Ps1Address r = character(kScriptKind, 0, kScriptFaces);
  std::vector<std::string> player;
  u16 last = 0;
  const auto each = [&](u32 sub, u32 f) {
    // Both script bytes are read as one halfword, so a change in either makes an entry. The low
    // byte is printed first: 0x0B03 becomes "3,11".
    const u16 now = ps1_r16(kPlayerRecordAddr + 0x168);
    if (now != last) player.push_back(std::to_string(sub) + "/" + std::to_string(f) + ":" +
                                      std::to_string(now & 0xFF) + "," + std::to_string(now >> 8));
    last = now;
  };
  // Sub-cue 5 is played although nothing is expected from it: it shows that the actor stays hidden
  // and writes nothing between the end of the intro at 2/300 and its appearance at 8/0.
  const std::vector<std::string> log = play(
      r, MainGate_dispatch_script_actor_variant, kScriptFaces,
      {{0, 0, 2},    {1, 0, 40},   {2, 0, 300}, {5, 0, 3},   {8, 0, 1},   {9, 0, 100},  {12, 0, 1},
       {14, 0, 300}, {15, 0, 80},  {17, 0, 30}, {18, 0, 1},  {19, 0, 120}, {21, 0, 120}, {22, 0, 1},
       {23, 0, 290}, {24, 0, 1},   {25, 0, 5},  {29, 0, 5},  {32, 0, 85},  {33, 0, 3}},
      each);
  // Before it shows: scripts T 99 and T 119 (index 0 of the starters' tables), B
  // switching between T 136 (index 17) and T 119 on the intro's frames.
  EXPECT_EQ(player, (std::vector<std::string>{"0/0:3,11", "1/1:3,4", "1/35:3,11", "2/20:3,4", "2/65:3,11",
                                              "2/80:3,4", "2/135:3,11", "2/210:3,4", "2/230:3,11", "2/255:3,4",
                                              "2/300:3,11"}));
  // An entry reads sub-cue/frame and then the fields that changed. A clip or start frame that
  // stays the same is not repeated: "from 14" at 21/16 holds until 22/1 logs "from 0". The state
  // starts again at 0 on 8/0, because the intro counts its own states before the mode changes.
  const std::vector<std::string> want = {
      "0/0: state 1",
      "2/300: state 2",
      "8/0: mode 1, state 0, clip 16, A 100, B 119, shadow 1",
      "9/1: state 1",
      "9/10: B 136",
      "9/20: B 120",
      "9/60: B 136",
      "9/100: B 120",
      "12/1: A 101, B 119",
      "14/300: state 2, clip 17, A 113, B 137",
      "15/1: state 3, clip 18, A 102, B 120",
      "15/5: B 136",
      "15/20: B 120",
      "15/40: B 136",
      "15/80: B 120",
      "17/1: state 4, A 101, B 122",
      "17/10: A 114",
      "17/30: clip 20, A 103, B 123",
      "18/1: state 5, A 101, B 121, yaw 1792",
      "19/10: state 6, clip 21, A 104, B 123",
      "19/15: B 138",
      "19/30: B 121",
      "19/40: B 138",
      "19/55: B 121",
      "19/80: B 138",
      "19/120: B 121",
      "21/1: state 7, clip 22, A 101, B 121",
      "21/10: A 113, B 138",
      "21/16: state 8, from 14",
      "21/50: A 102, B 140",
      "21/70: state 9, A 116, B 141",
      "21/120: A 106, B 124",
      "22/1: state 10, clip 23, from 0, A 101, B 125",
      "23/105: state 11, B 136",
      "23/114: state 12, from 8, B 125",
      "23/120: B 136",
      "23/190: B 125",
      "23/210: B 136",
      "23/260: B 125",
      "23/280: state 13, A 107, B 142",
      "23/290: B 126",
      "24/1: state 14, clip 24, from 0, A 108, B 128, joint 4 20, joint 7 21",
      "25/5: state 15",
      "29/5: state 16, clip 25, A 109, B 129",
      "32/30: clip 26, A 117, B 143",
      "32/40: B 130",
      "32/60: B 143",
      "32/85: B 130",
  };
  EXPECT_EQ(log, want);
  EXPECT_EQ(ps1_r32(kShadowCountAddr) > 0, true) << "size 50 queued while the flag is set";
}

TEST_F(SceneCharacters, ScriptActorSecondVariantPlaysItsTimelineWalksOffAndSteps) {
  watch_position = false;
  const Ps1Address r = character(kScriptKind, 1, kScriptFaces);
  std::vector<std::string> steps;
  const auto each = [&](u32 sub, u32 f) {
    // Sounds are taken after each frame, so one is charged to the frame that made it. The keyframe
    // printed with it is read after the routine has moved the clip on, one past the keyframe that
    // set the sound off.
    for (const i32 s : kit_take_sounds())
      steps.push_back(std::to_string(sub) + "/" + std::to_string(f) + ":" + std::to_string(s) + "@" +
                      std::to_string(keyframe(r)));
  };
  // Empties the sound list, so that nothing left from the set-up is counted as a step on the first
  // frame.
  kit_take_sounds();
  const std::vector<std::string> log =
      play(r, MainGate_dispatch_script_actor_variant, kScriptFaces,
           {{4, 0, 0}, {5, 0, 1}, {6, 0, 300}, {7, 0, 1}, {8, 0, 70}, {10, 0, 90}, {11, 0, 80}, {12, 0, 3}}, each);
  const std::vector<std::string> want = {
      "4/0: mode 1, clip 26, A 110, B 131, shadow 1, joint 4 20, joint 7 21",
      "5/1: state 1, clip 27",
      "6/1: state 2, clip 28",
      "6/160: state 3, clip 29, A 118",
      "6/224: state 4, B 132",
      "6/225: state 5, clip 30",
      "6/230: A 111, B 132",
      "6/250: B 144",
      "6/275: B 132",
      "7/1: state 6, clip 31, A 101, B 123, joint 4 4, joint 7 7",
      "8/10: state 7",
      "8/50: B 138",
      "8/65: state 8, B 123",
      "8/66: state 9, clip 32",
      "10/1: state 10, clip 33, A 112, B 133",
      "10/10: A 105, B 145",
      "10/30: B 134",
      "10/60: state 11, B 145",
      "10/74: state 12, from 13, joint 7 22",
      "10/85: B 134",
      "11/1: state 13, A 101, B 135, joint 7 7",
      "11/7: state 14",
      "11/52: state 15",
      "11/53: state 16, clip 1, from 0",
      "12/1: state 17",
  };
  EXPECT_EQ(log, want);
  // The walk: 512 sixteenths a frame from state 14 on; the step sound on keyframes 3 and 11.
  EXPECT_EQ(steps, (std::vector<std::string>{"11/57:145@4", "11/65:145@12"}));
}

TEST_F(SceneCharacters, KindNineCharacterPlaysItsTimelineAndWalks) {
  watch_position = false;
  const Ps1Address r = character(kKind09, 0, kKind09Faces);
  i32 x_after_2 = 0;
  const auto each = [&](u32 sub, u32 f) {
    // Sampled on the last frame of sub-cue 2, before the later spans can add to it. Were that
    // frame not played, the value would stay 0 and the check would fail.
    if (sub == 2 && f == 718) x_after_2 = ps1_load<i16>(r + 0x14);
  };
  const std::vector<std::string> log = play(
      r, MainGate_step_kind_09_actor, kKind09Faces,
      {{0, 0, 10}, {1, 0, 290}, {2, 0, 718}, {3, 0, 1}, {4, 0, 80}, {5, 0, 1}, {6, 0, 285}, {7, 0, 1}, {8, 0, 70},
       {9, 0, 260}, {12, 0, 210}},
      each);
  // A and B lines mean that a script was started, not that its number changed: 9/250 and 9/260
  // both log A 265, and 6/1 starts the same pair as 5/1.
  const std::vector<std::string> want = {
      "0/0: mode 1, clip 1, A 254, B 267",
      "0/10: state 1",
      "1/20: clip 2, B 278",
      "1/40: B 267",
      "1/45: B 278",
      "1/65: B 267",
      "1/290: state 2, clip 3",
      "2/1: state 3, clip 4, A 260, B 268, shadow 1",
      "2/40: A 265, B 279",
      "2/60: B 268",
      "2/70: B 279",
      "2/120: B 268",
      "2/220: A 265",
      "2/350: state 4, clip 5, A 260, B 279",
      "2/365: state 5, from 14",
      "2/390: B 268",
      "2/435: state 6, A 255, B 279",
      "2/490: B 268",
      "2/550: A 262",
      "2/635: state 7, clip 6, from 0, A 255, B 269",
      "2/699: state 8",
      "2/700: state 9, clip 7, yaw 3072",
      "2/718: state 10",
      "3/1: state 11, clip 8, A 256, B 270",
      "4/10: B 280",
      "4/50: state 12",
      "4/80: B 270",
      "5/1: state 13, clip 7, A 257, B 273",
      "6/1: state 14, clip 9, A 257, B 273",
      "6/30: B 281",
      "6/55: B 273",
      "6/65: B 281",
      "6/75: B 273",
      "6/285: A 264, B 283",
      "7/1: state 15, clip 10, A 258, B 274",
      "8/20: state 16",
      "8/70: A 259, B 275",
      "9/1: state 17, clip 11, A 260, B 276",
      "9/5: A 265",
      "9/20: B 282",
      "9/40: B 276",
      "9/50: B 282",
      "9/128: B 276",
      "9/165: state 18, B 282",
      "9/243: B 276",
      "9/250: A 265",
      "9/260: A 265",
      "12/1: state 19, clip 12, A 261, B 277",
      "12/90: A 266",
      "12/185: state 20",
      "12/200: state 21, A 266",
  };
  EXPECT_EQ(log, want);
  // x + 10 from keyframe 7 of clip 6 to its end (57 frames), once on the
  // turn and on each of the 18 frames to 718.
  EXPECT_EQ(x_after_2, 760);
}

TEST_F(SceneCharacters, KindElevenCharacterPlaysItsTimelineAndWalks) {
  watch_position = false;
  const Ps1Address r = character(kKind0B, 0, kScriptFaces);
  std::vector<i32> xz;
  const auto each = [&](u32 sub, u32 f) {
    // The samples bracket the separate stretches of the walk, so a wrong speed or frame count
    // shows in the stretch it belongs to. 2/661 is the last frame before the first stretch, hence
    // the 0.
    if ((sub == 2 && (f == 661 || f == 688 || f == 718)) || (sub == 3 && f == 85) || (sub == 6 && f == 1))
      for (const u32 off : {0x14u, 0x18u}) xz.push_back(ps1_load<i16>(r + off));
  };
  const std::vector<std::string> log = play(
      r, MainGate_step_kind_0B_actor, kScriptFaces,
      {{0, 0, 20}, {1, 0, 293}, {2, 0, 718}, {3, 0, 240}, {5, 0, 1}, {6, 0, 1}, {7, 0, 95}, {12, 0, 150}}, each);
  const std::vector<std::string> want = {
      "0/0: mode 1, clip 1, A 406, B 422",
      "0/20: state 1",
      "1/1: B 423",
      "1/10: A 415, B 423",
      "1/40: A 416",
      "1/90: clip 2, A 417, B 431",
      "1/110: A 417, B 431",
      "1/150: A 415, B 423",
      "1/170: A 417, B 431",
      "1/263: A 415, B 423",
      "1/293: state 2, clip 3",
      "2/1: state 3, clip 4, shadow 1",
      "2/23: state 4, from 21",
      "2/155: state 5, A 418, B 432",
      "2/177: state 6, from 42",
      "2/180: A 415, B 423",
      "2/200: A 418, B 432",
      "2/310: A 415, B 423",
      "2/490: A 407, B 424",
      "2/500: state 7",
      "2/530: A 416",
      "2/540: A 418, B 432",
      "2/580: A 408, B 425",
      "2/590: state 8, clip 5, from 0, A 414, B 433",
      "2/622: state 9, from 31, A 409, B 425",
      "2/655: state 10, A 409, B 426",
      "2/688: state 11",
      "2/689: state 12, clip 6, from 0, yaw 3072",
      "2/718: state 13",
      "3/1: state 14, clip 11, from 20",
      "3/21: state 15, clip 7, from 0, A 418, B 432",
      "3/85: state 16, A 410, B 430",
      "3/115: state 17, clip 8",
      "3/165: A 419, B 434",
      "3/185: A 411, B 427",
      "3/200: A 419, B 434",
      "3/240: A 411, B 427",
      "5/1: state 18, clip 6, A 408, B 425",
      "6/1: state 19, clip 9, A 412, B 428",
      "7/20: state 20, A 420, B 435",
      "7/40: A 412, B 428",
      "7/60: A 420, B 435",
      "7/95: A 412, B 428",
      "12/1: state 21, clip 10, A 413, B 429",
      "12/30: state 22, A 421, B 436",
      "12/73: A 413, B 429",
      "12/100: A 421, B 436",
      "12/150: A 413, B 429",
  };
  EXPECT_EQ(log, want);
  // (x, z) at 2/661, 2/688, 2/718, 3/85 and 6/1: from keyframe 37 to the end
  // of clip 5 (27 frames) 164 sixteenths along heading 3072 though its yaw is
  // still 0; x + 10 on the turn and each frame to 718 (30); 46 sixteenths
  // along its own heading 3072 on 3/1, through state 14 and while clip 7's
  // keyframe is below 40 (61 frames); 164 on the frame before 6/1.
  EXPECT_EQ(xz, (std::vector<i32>{0, 0, 277, 0, 277 + 300, 0, 577 + 175, 0, 752 + 10, 0}));
}

TEST_F(SceneCharacters, TimedActorKeepsItsTimelineInItsModeByte) {
  const Ps1Address r = character(kTimedKind, 0, kScriptFaces);
  const std::vector<std::string> log =
      play(r, MainGate_step_scene_timed_actor, kScriptFaces, {{26, 0, 3}, {27, 0, 250}, {29, 0, 250}});
  const std::vector<std::string> want = {
      "26/0: mode 1, clip 1, A 173, B 178",
      "27/5: mode 2, B 180",
      "27/20: B 178",
      "27/30: B 180",
      "27/50: B 178",
      "27/60: A 176",
      "27/100: A 174, B 180",
      "27/215: A 173, B 178",
      "27/250: A 176",
      "29/1: mode 3, A 175, B 179",
      "29/25: mode 4, clip 2, B 181",
      "29/41: mode 5, from 15",
      "29/95: B 179",
      "29/110: A 177",
      "29/130: mode 6, B 181",
      "29/145: B 179",
      "29/160: B 181",
      "29/198: mode 7, B 179",
  };
  EXPECT_EQ(log, want);
  // The state byte stays 0 right through, since the steps of this timeline are counted as modes 1
  // to 7.
  EXPECT_EQ(ps1_r8(r + kRecState), 0);
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u) << "the timed actor queues no shadow";
}

// Triggers act on their exact sub-cue and frame: a timeline whose sub-cue a
// skip passed over stays in its state; bare frames fire in any sub-cue.
TEST_F(SceneCharacters, SkippedSubCuesLeaveATimelineWaitingAndBareFramesFireAnywhere) {
  struct Case {
    const char* what;
    u8 kind, state;
    std::vector<Span> spans;
    std::vector<std::string> want;
  };
  // Each case starts in the middle of a timeline. The first waits in state 10 for 3/1 and
  // re-enters sub-cue 3 at frame 2, which must not count as having passed frame 1. The next two
  // repeat the writes of 2/390 and of 12/73, 12/100 and 12/150 under other sub-cues. The last
  // crosses sub-cue 12's trigger frames one state beyond 22, where nothing may fire.
  const Case cases[] = {
      {"kind 0x09 waiting for 3/1, sub-cue 3 skipped", kKind09, 10, {{4, 0, 100}, {5, 0, 5}, {3, 2, 5}}, {}},
      {"kind 0x09's frame 390 in sub-cue 7", kKind09, 5, {{7, 385, 395}}, {"7/390: B 268"}},
      {"kind 0x0B's frames 73, 100, 150 in sub-cue 20", kKind0B, 22, {{20, 60, 160}},
       {"20/73: A 413, B 429", "20/100: A 421, B 436", "20/150: A 413, B 429"}},
      {"kind 0x0B past its last state", kKind0B, 23, {{12, 0, 160}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The kind 0x09 layout is passed for both kinds here, which does no harm because the baseline
    // is taken again below with the right one.
    const Ps1Address r = character(c.kind, 0, kKind09Faces);
    // Mode 1 passes over the set-up frame, which would have put the state back to the start and
    // chosen the clip and face scripts. The lines below supply what the step routine needs
    // instead.
    ps1_w8(r + kRecMode, 1);
    ps1_w8(r + kRecState, c.state);
    ps1_w32(r + 0x88, 0);
    func_8002F9C4(r, 0);
    // Both face scripts on entry 0, its cell already shown.
    kit_words(r + 0x4E4, {kByteBank, kByteBank, 0, 0});
    i32 (*frame)(Ps1Address) = c.kind == kKind09 ? MainGate_step_kind_09_actor : MainGate_step_kind_0B_actor;
    const Faces faces = c.kind == kKind09 ? kKind09Faces : kScriptFaces;
    // The baseline is renewed after the writes by hand, so that they do not turn up in the log of
    // the first frame.
    watch_reset();
    watch(r, faces);
    EXPECT_EQ(play(r, frame, faces, c.spans), c.want);
    // Holds for the bare-frame cases too: those frames restart face scripts without moving the
    // timeline on.
    EXPECT_EQ(ps1_r8(r + kRecState), c.state);
    Pool_defer_class40_free(r);
    // The free above is deferred, so it has to be flushed before the next case takes its record.
    Pool_flush_pending_frees();
  }
}

}  // namespace
