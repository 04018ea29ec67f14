// Downtown's small actors played as the frame step runs them: the
// support-choice actor's head following the player, the talk NPC's three
// messages by story flags, the second offset actor's pause, turn and delayed
// walk, the touch and swinging models, and the release routines that free
// their record at the frame's end.
#include <optional>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

constexpr u8 kSupportKind = 20, kNpcKind = 21, kOffsetKind = 22, kTouchKind = 3, kSwingKind = 4;
// Kind 20, for example, has its routine row at 0x80174500. A row fills eight words, 0x20 bytes, so
// the 0x40 stride keeps neighbouring kinds from overlapping.
constexpr Ps1Address kRows20 = 0x80174000;  // kind k: routines at kRows20 + 0x40 k

// 24 clips of 4 one-frame keyframes, the last holding.
std::vector<KitClip> clips() {
  // One clip is copied 24 times, so a test can tell clips apart by number alone, and a non-looping
  // clip takes four frames whichever number is started.
  KitClip c;
  for (u8 k = 0; k < 4; ++k) {
    c.frames.push_back({k, 1, 0, static_cast<u8>(k == 3 ? 0xFF : 0)});
    c.poses.push_back(kit_pose({{0, 0, 0}}));
  }
  return std::vector<KitClip>(24, c);
}

// The signed turn from angle a to angle b.
i64 turn(i64 a, i64 b) {
  // The mask brings the difference into 0 to 4095, also when b is below a, and values above half a
  // turn become negative. From 0 to 3072 gives 3072 - 4096 = -1024, a quarter turn the short way.
  // Exactly half a turn stays +2048.
  const i64 d = (b - a) & 0xFFF;
  return d > 2048 ? d - 4096 : d;
}

// Reads the requests between the queue's start and its write pointer. The per-frame hook set in
// SetUp rewinds that pointer, so after play() this holds the last frame's requests and not a
// running total.
std::vector<ContactRequest> contacts() {
  std::vector<ContactRequest> out;
  for (Ps1Address a = kContactQueueAddr; a < ps1_r32(kContactQueueWriteAddr); a += sizeof(ContactRequest))
    out.push_back(ps1_rec<ContactRequest>(a));
  return out;
}

class DowntownSmallActors : public DowntownTest {
 protected:
  // Tests that loop over cases call this again to start each case afresh, so every step here has
  // to be repeatable. The base set-up comes first because the tables below are written on top of
  // it, and emplace replaces the play object of the case before.
  void SetUp() override {
    DowntownTest::SetUp();
    using namespace st05;
    kit_words(0x801317FC, {game_fn_addr(&Stg_init_support_choice_actor),
                           game_fn_addr(&St05_update_support_choice_actor),
                           game_fn_addr(&St05_defer_record_3C0_free_6CD0)});
    kit_words(0x80131808, {game_fn_addr(&Stg_advance_from_state_0_clear_fAC_b),
                           game_fn_addr(&Stg_anim_8_on_window_flag_b),
                           game_fn_addr(&St05_step_support_choice_actor_face_player)});
    kit_words(0x80131820, {game_fn_addr(&St05_step_talk_npc_turn_and_talk)});
    kit_words(0x80131830, {game_fn_addr(&St05_init_offset_actor_b), game_fn_addr(&St05_offset_actor_frame_update_b),
                           game_fn_addr(&St05_defer_record_3C0_free_75C8)});
    kit_words(0x8013183C, {game_fn_addr(&Stg_advance_from_state_0_clear_fAC_c),
                           game_fn_addr(&St05_step_actor_pause_cycle),
                           game_fn_addr(&St05_step_actor_turn_to_scene_mark),
                           game_fn_addr(&St05_step_delayed_waypoint_walk)});
    kit_words(0x80137644, {game_fn_addr(&St05_init_scaled_model), game_fn_addr(&St05_step_queue_hit_kind_7),
                           game_fn_addr(&St05_init_scaled_model_on_signal), game_fn_addr(&func_80127AD0),
                           game_fn_addr(&St05_defer_classE0_free_7C28)});
    // Class 0x20 kinds go through kind20 because their table entry points to a row of routines.
    // The class 0xE0 entries below hold the routine's address itself.
    kind20(kSupportKind, game_fn_addr(&St05_dispatch_support_choice_actor));
    kind20(kNpcKind, game_fn_addr(&Stg_kind_dispatch_frame_update));
    kind20(kOffsetKind, game_fn_addr(&St05_dispatch_offset_actor_b));
    ps1_w32(kTableE0 + 4 * kTouchKind, game_fn_addr(&St05_dispatch_hit_kind_7_model));
    ps1_w32(kTableE0 + 4 * kSwingKind, game_fn_addr(&St05_dispatch_scaled_model_on_signal));
    const KitAnimData d = kit_anim_data(clips(), {KitBone{}}, {{0, 0, 0}});
    // The support kind is listed twice, with 0 and with 7 as third value, because the set-up test
    // writes 7 to byte 3 of its record while the other tests leave that byte as placed.
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kSupportKind, 0, d},
                                                {0x20, kSupportKind, 7, d},
                                                {0x20, kNpcKind, 0, d},
                                                {0x20, kOffsetKind, 0, d},
                                                {0xE0, kTouchKind, 0, d},
                                                {0xE0, kSwingKind, 0, d}});
    // Each window gets its own open bit and its own number, so the status word can tell the
    // windows apart.
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
    }
    player_at(0, 0);
    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 3;
    // Without this rewind the requests of earlier frames would pile up and the tests that expect
    // exactly one request would count too many.
    play_->each_frame = [] { ps1_w32(kContactQueueWriteAddr, kContactQueueAddr); };
  }
  // Builds the two-level lookup for one kind: the kind table points to a row, and all eight
  // entries of the row hold the same routine, so the dispatch ends there whichever entry it picks.
  void kind20(u8 kind, u32 routine) {
    ps1_w32(kTable20 + 4 * kind, kRows20 + 0x40 * kind);
    for (u32 s = 0; s < 8; ++s) ps1_w32(kRows20 + 0x40 * kind + 4 * s, routine);
  }
  static void player_at(i16 x, i16 z) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = x, p.pos[2] = z;
  }
  // A class-0x20 record of `kind` at (x, z) facing `yaw`, stepped once (its set-up).
  Ps1Address actor(u8 kind, i16 x, i16 z, i16 yaw, u32 slot = 0) {
    // The record is returned before any frame has run on it. Callers can therefore still write
    // spawn bytes such as +0x0C or +0x0F, and then call play(1) to run the set-up.
    const Ps1Address r = kit_place(kPool20, slot, 1, kind);
    ps1_store<i16>(r + 0x14, x);
    ps1_store<i16>(r + 0x18, z);
    // The position is kept twice, as whole units at +0x14 and +0x18 and as 16.16 values at +0x1C
    // and +0x24. Both are written so they agree before the first step; 100 is stored as 100 and as
    // 100 << 16.
    ps1_store<i32>(r + 0x1C, x << 16);
    ps1_store<i32>(r + 0x24, z << 16);
    ps1_store<i16>(r + 0x56, yaw);
    return r;
  }
  std::optional<KitScenePlay> play_;
};

TEST_F(DowntownSmallActors, SupportChoiceActorSetUpStandsWithAPointAhead) {
  // Yaw 1024 is a quarter turn, so the point ahead differs from the actor in x alone. That
  // separates it clearly from the actor's own position, which must not move.
  const Ps1Address r = actor(kSupportKind, 100, 200, 1024);  // facing -x
  ps1_w8(r + 3, 7);
  play_->play(1);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x158), 538);
  // This is the address just past the three-word state table that SetUp writes at 0x80131808:
  // 0x80131808 + 12.
  EXPECT_EQ(ps1_r32(r + 0x78), 0x80131814u);
  EXPECT_EQ(ps1_r32(r + 0xB0), 0x800080u);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 128);
  // 16 units ahead along the yaw, moved from the copy of the 16.16 position.
  EXPECT_EQ(ps1_load<i16>(r + 0x354), 100 - 16);
  EXPECT_EQ(ps1_load<i16>(r + 0x358), 200);
  EXPECT_EQ(ps1_load<i32>(0x80137F58), (100 - 16) << 16);
  EXPECT_EQ(ps1_load<i32>(r + 0x1C), 100 << 16) << "the actor itself stays";
  // It offers itself every frame, set-up's frame included.
  const auto c = contacts();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].source, r);
  EXPECT_EQ(c[0].type, 3);
  EXPECT_EQ(c[0].part, -1);
}

TEST_F(DowntownSmallActors, SupportChoiceActorTurnsOnlyItsHeadAtTheSpawnLimit) {
  // The player stands due +x of it; its yaw 0 faces -z, so the head turns a quarter turn.
  player_at(500, 0);
  const Ps1Address r = actor(kSupportKind, 0, 0, 0);
  // The halfword at +0x0C is the turn limit per frame. The value 100 does not divide the 1024-unit
  // turn evenly, so the shorter or longer last step is tested too.
  ps1_store<i16>(r + 0x0C, 100);
  play_->play(1);
  // Memory is little-endian, so one halfword store puts 2 in byte +9 and 0 in byte +0x0A. The
  // later halfword writes to +9 select a state and restart its step in the same way.
  ps1_w16(r + 9, 2);  // state 2 with step 0, as a scene writes it
  play_->field("head", [r] { return ps1_load<i16>(r + 0x352); });
  play_->play(20);
  const auto head = play_->history("head");
  ASSERT_GE(head.size(), 3u);
  // 100 a frame; the turn step takes the rest once it is below twice the limit.
  for (size_t i = 1; i + 1 < head.size(); ++i) EXPECT_EQ(turn(head[i - 1], head[i]), -100) << i;
  // The whole turn is -1024. After eight steps 224 are left, which is not below 200, so a ninth
  // step of 100 follows; the 124 then left are taken in one go.
  EXPECT_GT(turn(head[head.size() - 2], head.back()), -200);
  EXPECT_EQ(head.back(), 3072) << "it ends facing the player";
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 0) << "the body yaw never changes";
  EXPECT_EQ(ps1_load<i16>(0x1F800132), head.back()) << "the pose builder takes the head yaw";
}

TEST_F(DowntownSmallActors, SupportChoiceActorTalkingClipNeedsSpawnFlagBit1) {
  for (const u8 spawn_flags : {u8{0}, u8{2}}) {
    SCOPED_TRACE(int{spawn_flags});
    // The fixture is rebuilt so that the second spawn flag value does not start with the clip,
    // state or status bits of the first.
    SetUp();
    const Ps1Address r = actor(kSupportKind, 0, 0, 0);
    ps1_w8(r + 0x0F, spawn_flags);
    play_->play(1);
    ps1_w16(r + 9, 2);
    play_->byte_field("clip", r + 0xAC);
    play_->play(2);
    // Bit 21 of the text status word is held for three frames and then cleared. It starts the
    // talking clip, but only in the run whose spawn flags are 2.
    ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) | 1u << 21);
    play_->play(3);
    ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~(1u << 21));
    play_->play(6);  // clip 8 ends after four frames
    // The history keeps a value when it changes, not once per frame. {0, 8, 0} therefore means
    // that clip 8 ran once and gave way to clip 0, and {0} means that the clip never changed.
    EXPECT_EQ(play_->history("clip"), spawn_flags ? (std::vector<i64>{0, 8, 0}) : (std::vector<i64>{0}));
    EXPECT_EQ(ps1_r8(r + 9), 2) << "the face-player state never ends by itself";
  }
}

TEST_F(DowntownSmallActors, TalkNpcSaysTheMessageItsStoryFlagsChoose) {
  struct Case {
    const char* name;
    std::vector<u32> flags;
    i32 message;
    u8 end_step;
    bool again;  // a second selection talks again
  };
  // The flags are all set before the actor is placed. Flag 1350 is on in two cases, and the second
  // flag decides between them: 1657 leads to message 74 and 565 to message 72. With none of them
  // on the NPC says 70.
  for (const Case& c : {Case{"74", {1657, 1350}, 74, 1, true}, Case{"72", {1350, 565}, 72, 11, false},
                        Case{"70", {}, 70, 1, true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (u32 f : c.flags) flag_on(f);
    player_at(0, 400);
    const Ps1Address r = actor(kNpcKind, 0, 0, 2048);
    play_->play(1);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(ps1_load<i16>(r + 0x158), 471);
    EXPECT_EQ(ps1_r32(r + 0x10), 0x80131824u);
    EXPECT_EQ(ps1_load<i32>(r + 0x20), ps1_load<i16>(r + 0x16) << 16);
    for (u32 round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      // Storing the record's address in the player's word at +0x184 is how a test selects an
      // actor. The step goes from 1 to 2 on the next frame if the NPC accepts it.
      ps1_w32(kPlayerRecordAddr + 0x184, r);
      play_->play(1);
      // After message 72 the NPC rests in step 11, not step 1. A new selection changes nothing
      // there: the step stays 11 and the player's word still holds the record.
      if (round == 1 && !c.again) {
        EXPECT_EQ(ps1_r8(r + 8), 11) << "says nothing more";
        EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), r);
        break;
      }
      EXPECT_EQ(ps1_r8(r + 8), 2);
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, 0x40);
      const u32 f = play_->play_until([&] { return ps1_r8(r + 8) == c.end_step; }, 300);
      ASSERT_LT(f, 300u);
      EXPECT_EQ(play_->messages.back(), c.message);
      // Bit 0x40 of the player's byte +0xBD is set while the talk holds the player. It is clear
      // again when the talk ends in step 1, and still set when it ends in step 11.
      EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x40, c.end_step == 1 ? 0 : 0x40)
          << "after 72 the NPC does not give the player back";
    }
    EXPECT_EQ(play_->messages.size(), c.again ? 2u : 1u);
    if (c.message == 72) {
      // Message 72 moves the story on: it clears the two flags that chose it and sets 531. Message
      // 74 leaves 1350 on, which is why it can be said again.
      EXPECT_FALSE(flag(1350));
      EXPECT_FALSE(flag(565));
      EXPECT_TRUE(flag(531));
    } else if (c.message == 74) {
      EXPECT_TRUE(flag(1350)) << "the story step stays open";
      EXPECT_FALSE(flag(531));
    }
  }
}

TEST_F(DowntownSmallActors, TalkNpcTurnsInAboutEightFramesAndPostsOnTheFrameAfter) {
  // The turns to bearing 2048 are 2048, 1024 and -300 units, so half a turn, a quarter and a small
  // one the other way must all end on the same frame.
  for (const i16 yaw : {i16{0}, i16{1024}, i16{2048 + 300}}) {
    SCOPED_TRACE(yaw);
    SetUp();
    player_at(0, 400);  // due +z: bearing 2048
    const Ps1Address r = actor(kNpcKind, 0, 0, yaw);
    play_->play(1);
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    std::vector<i16> yaws;
    std::vector<bool> moving;
    u32 posted = 0;
    // One frame is played at a time, so yaws[i] and moving[i] belong to frame i + 1. The loop
    // stops on the first frame that shows step 3, and posted stays 0 if 40 frames pass without it.
    for (u32 f = 1; f <= 40 && posted == 0; ++f) {
      play_->play(1);
      yaws.push_back(ps1_load<i16>(r + 0x56));
      moving.push_back(func_8003A13C() != 0);
      if (ps1_r8(r + 8) == 3) posted = f;
    }
    ASSERT_NE(posted, 0u);
    // Frame 1 is the selection; the turn takes frames 2-9. The message waits
    // for a frame whose turn step is 0 with no camera move left from the
    // frame before.
    u32 turned = 0;
    while (turned < yaws.size() && yaws[turned] != yaws.back()) ++turned;
    // turned is the zero-based index of the first yaw that equals the final one, so the frame
    // number is one more.
    EXPECT_EQ(turned + 1, 9u);
    // The earliest possible frame is the one after the turn ends: turned is 8, which gives 10.
    // Index want - 2 is the frame before want, so each frame on which the camera still moved
    // pushes the expected post back by one.
    u32 want = turned + 2;
    while (want >= 2 && moving[want - 2]) ++want;
    EXPECT_EQ(posted, want);
    EXPECT_GT(posted, 10u) << "the held camera move outlasts the turn";
    EXPECT_LE(std::abs(turn(yaws.back(), 2048)), 1) << "facing the player";
    // The request names the address of the NPC's position at +0x14, not the start of its record.
    EXPECT_EQ(player_message_request().requester, r + 0x14);
    EXPECT_EQ(ps1_r8(r + 0xAC), 8) << "talking clip";
  }
}

TEST_F(DowntownSmallActors, PauseCycleRestsSeventeenToFortyEightFrames) {
  struct Case {
    u16 random;
    u32 frames;
  };
  // The rest is 17 frames plus the low five bits of the random word. 0xFFE5 has 5 in those bits,
  // so 17 + 5 = 22, which shows that the upper bits are ignored; 0 and 31 are the two ends of the
  // range.
  for (const Case& c : {Case{0, 17}, Case{31, 48}, Case{0xFFE5, 22}}) {
    SCOPED_TRACE(c.random);
    SetUp();
    const Ps1Address r = actor(kOffsetKind, 0, 0, 0);
    ps1_w8(r + 9, 1);
    ps1_w8(r + 0x0A, 1);
    // 0xFF is the mark that the last keyframe of a clip carries, so the first direct call sees a
    // finished clip, starts clip 0 and enters the rest in step 2.
    ps1_w8(r + 0xA7, 0xFF);
    ps1_w16(r + 0x36A, c.random);
    st05::St05_step_actor_pause_cycle(r);
    EXPECT_EQ(ps1_r8(r + 0xAC), 0);
    u32 n = 0;
    // The routine is called directly, so n counts calls and not played frames. The bound of 100
    // keeps a rest that does not end from hanging the test.
    while (ps1_r8(r + 0x0A) == 2 && n < 100) {
      st05::St05_step_actor_pause_cycle(r);
      ++n;
    }
    EXPECT_EQ(n, c.frames);
    EXPECT_EQ(ps1_r8(r + 0xAC), 17);
  }
}

TEST_F(DowntownSmallActors, SecondOffsetActorPausesTurnsAndEndsItsStates) {
  const Ps1Address r = actor(kOffsetKind, 0, 0, 0);
  play_->play(1);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r32(r + 0x78), 0x8013184Cu);
  EXPECT_EQ(ps1_load<i16>(r + 0x378), -16) << "the point ahead along yaw 0";
  EXPECT_EQ(ps1_load<i32>(r + 0x24), 0) << "the actor itself stays";
  // The pause cycle: clip 17, at its end clip 0 for a rest, then 17 again.
  ps1_w16(r + 9, 1);
  play_->byte_field("clip", r + 0xAC);
  // Seventy frames are enough for four clip changes even with the longest rest: 4 frames of clip
  // 17, up to 48 of rest, and 4 more of clip 17 come to 56.
  play_->play(70);
  const auto clips = play_->history("clip");
  ASSERT_GE(clips.size(), 4u);
  // The rest length varies with the random word, so only the first four entries are compared and
  // later ones may or may not be there.
  EXPECT_EQ(std::vector<i64>(clips.begin(), clips.begin() + 4), (std::vector<i64>{17, 0, 17, 0}));
  // A state routine's end bit brings it back to the idle state.
  ps1_w16(r + 0x368, 1);
  play_->play(1);
  EXPECT_EQ(ps1_r8(r + 9), 0);
  EXPECT_EQ(ps1_r16(r + 0x368), 0);
  // The turn to the scene mark: after the clip, at most 30 a frame, then idle in step 2.
  ps1_store<i16>(0x80131858, 300);
  ps1_store<i16>(0x8013185C, 0);  // due +x: bearing 3072 from yaw 0
  ps1_w16(r + 9, 2);
  play_->field("yaw", [r] { return ps1_load<i16>(r + 0x56); });
  const u32 f = play_->play_until([r] { return ps1_r8(r + 0x0A) == 2; }, 100);
  ASSERT_LT(f, 100u);
  EXPECT_EQ(ps1_r8(r + 0xAC), 16);
  const auto yaws = play_->history("yaw");
  // The turn is -1024 at 30 a frame. After 33 steps 34 units are left, which is below 60, so the
  // last step takes them whole; the first and last entries are therefore checked apart from this
  // loop.
  for (size_t i = 1; i + 1 < yaws.size(); ++i) EXPECT_EQ(turn(yaws[i - 1], yaws[i]), -30) << i;
  EXPECT_GT(turn(yaws[yaws.size() - 2], yaws.back()), -60);
  EXPECT_EQ(yaws.back(), 3072);
  play_->play(3);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 3072);
}

TEST_F(DowntownSmallActors, DelayedWalkerArrivesWithin2047AndKeepsWalkingAt2048) {
  struct Case {
    i16 dx, dz;
    bool arrives;
  };
  // The squared distances are 2045, 2048 and 2025. The first two lie on either side of the limit,
  // and the third shows that a waypoint straight along one axis follows the same rule.
  for (const Case& c : {Case{43, 14, true}, Case{32, 32, false}, Case{0, 45, true}}) {
    SCOPED_TRACE(c.dx * c.dx + c.dz * c.dz);
    SetUp();
    const Ps1Address r = actor(kOffsetKind, 0, 0, 0);
    play_->play(1);
    ps1_store<i16>(0x80131860, c.dx);
    ps1_store<i16>(0x80131864, c.dz);
    ps1_w16(r + 9, 3);
    play_->byte_field("clip", r + 0xAC);
    play_->play(18);  // clip 18, then the 17-frame delay
    EXPECT_EQ(ps1_r8(r + 0x0A), 2);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), 56);
    EXPECT_EQ(ps1_r8(r + 0xAC), 1);
    // Held in place: only the distance decides.
    ps1_store<i16>(r + 0x44, 0);
    play_->play(1);
    EXPECT_EQ(ps1_r8(r + 0x0A), c.arrives ? 3 : 2);
    EXPECT_EQ(ps1_r8(r + 0xAC), c.arrives ? 0 : 1);
    EXPECT_EQ(play_->history("clip"), c.arrives ? (std::vector<i64>{18, 1, 0}) : (std::vector<i64>{18, 1}));
  }
}

TEST_F(DowntownSmallActors, DelayedWalkerWalksToTheWaypointWithStepSounds) {
  const Ps1Address r = actor(kOffsetKind, 0, 0, 0);
  play_->play(1);
  ps1_store<i16>(0x80131860, 0);
  ps1_store<i16>(0x80131864, -300);  // straight ahead
  ps1_w16(r + 9, 3);
  // Every clip frame carries a step: sound 273 each walking frame.
  for (Ps1Address f = ps1_r32(ps1_r32(r + 0x90) + 4); f < ps1_r32(ps1_r32(r + 0x90) + 4) + 32; f += 8)
    ps1_w8(f + 2, 0x80);
  const u32 f = play_->play_until([r] { return ps1_r8(r + 0x0A) == 3; }, 200);
  ASSERT_LT(f, 200u);
  EXPECT_EQ(ps1_load<i16>(r + 0x44), 0);
  const i32 z = ps1_load<i16>(r + 0x18);
  // x does not count here because the waypoint lies straight ahead. The largest whole distance
  // that passes is 45, since 45 * 45 = 2025 and 46 * 46 = 2116, so z may end between -345 and
  // -255.
  EXPECT_LE((z + 300) * (z + 300), 2047);
  EXPECT_GT(play_->sounds.size(), 10u);
  for (i32 s : play_->sounds) EXPECT_EQ(s, 273);
}

TEST_F(DowntownSmallActors, TouchModelIsEighthScaleAndAsksForContactType7EveryFrame) {
  const Ps1Address r = kit_place(kPoolE0, 0, 1, kTouchKind);
  play_->play(1);
  EXPECT_EQ(ps1_r8(r) & 6, 6);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r32(r + 0x40), 0x808080u);
  const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  // In the matrix 4096 stands for 1.0, so 512 on the diagonal is one eighth, and the zeros
  // elsewhere mean no rotation.
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], i == j ? 512 : 0);
  for (u32 f = 0; f < 2; ++f) {
    play_->play(1);
    const auto c = contacts();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].source, r);
    EXPECT_EQ(c[0].type, 7);
    EXPECT_EQ(c[0].part, 0);
  }
}

TEST_F(DowntownSmallActors, TwoSwingingModelsShareOneAngleThroughBothSwings) {
  const Ps1Address a = kit_place(kPoolE0, 0, 1, kSwingKind), b = kit_place(kPoolE0, 1, 1, kSwingKind);
  play_->field("angle", [] { return ps1_load<i16>(0x80137FB0); });
  play_->play(3);
  EXPECT_EQ(ps1_r8(a + 8), 0) << "waits for its signal";
  // A value other than 0 is put into the shared angle first, so that the 0 read after set-up
  // proves a reset.
  ps1_store<i16>(0x80137FB0, 500);
  ps1_w8(a + 0x0F, 1);
  ps1_w8(b + 0x0F, 1);
  play_->play(1);  // both set up: each resets the angle
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), 0);
  // The set-up uses up the signal byte, so a new 1 written there later counts as a separate
  // signal.
  EXPECT_EQ(ps1_r8(a + 0x0F), 0);
  EXPECT_EQ(ps1_r32(0x80137FA0), 1024u);
  // A second signal while lowering is taken once lowering ends.
  ps1_w8(a + 0x0F, 1);
  play_->play(8);
  // Each model takes 64 off the shared angle in every frame: 8 frames * 2 models * 64 = 1024.
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), -1024) << "both lower it: twice as fast";
  // Eight of these frames finish the 16 steps of each model and bring the angle to -2048. The
  // ninth changes both states from 0 to 1.
  play_->play(9);
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), -2048);
  EXPECT_EQ(ps1_r8(a + 9), 1);
  EXPECT_EQ(ps1_r8(b + 9), 1);
  // Each draw matrix follows the shared angle: 1024 scale, rotated about X.
  for (const Ps1Address r : {a, b}) {
    const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
    EXPECT_EQ(m.m[0][0], 1024);
    // The angle -2048 is half a turn about X, so the Y term becomes -1024 while the X term keeps
    // the plain scale.
    EXPECT_EQ(m.m[1][1], -1024);
  }
  play_->play(1);
  EXPECT_EQ(ps1_r8(a + 9), 2) << "the signal given while lowering";
  // The signals are per model although the angle is shared: b has had no second signal, so it
  // stays in state 1 while a goes on.
  EXPECT_EQ(ps1_r8(b + 9), 1);
  ps1_w8(b + 0x0F, 1);
  const u32 end = play_->play_until([a, b] { return ps1_r8(a) == 0 && ps1_r8(b) == 0; }, 30);
  ASSERT_LT(end, 30u);
  // Each model raises the angle by the 1024 it took off, so the sum is back at 0 even though b
  // starts later than a.
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), 0) << "raised back by both";
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy) & (pool_bit(0) | pool_bit(1)), 0u) << "freed after mode 2";
}

TEST_F(DowntownSmallActors, OneSwingingModelLowersAQuarterTurnIn16FramesAndRaisesItIn8) {
  const Ps1Address a = kit_place(kPoolE0, 0, 1, kSwingKind);
  ps1_w8(a + 0x0F, 1);
  play_->play(1);
  const u32 down = play_->play_until([a] { return ps1_r8(a + 9) == 1; }, 40);
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), -1024);
  EXPECT_EQ(down, 17u) << "16 steps of 64, then the state changes";
  const GteMatrix& m = ps1_rec<GteMatrix>(a + 0x18);
  EXPECT_EQ(m.m[1][1], 0);
  // At a quarter turn the whole scale moves from the diagonal into the sine terms. The absolute
  // value is taken because the sign of that term is not what is checked.
  EXPECT_EQ(std::abs(m.m[1][2]), 1024);
  play_->play(5);
  EXPECT_EQ(ps1_r8(a + 9), 1) << "waits for the second signal";
  ps1_w8(a + 0x0F, 1);
  const u32 up = play_->play_until([a] { return ps1_r8(a + 8) == 2; }, 40);
  // One frame takes the signal, eight raise the angle by 128 each, which makes 1024, and one more
  // changes the mode to 2.
  EXPECT_EQ(up, 1u + 8u + 1u);
  EXPECT_EQ(ps1_load<i16>(0x80137FB0), 0);
}

// Every release routine frees its record at the frame's end: the flags byte
// is cleared at once (the rest of the frame neither steps nor draws it) and
// the slot returns when the frame's frees are flushed.
TEST_F(DowntownSmallActors, ReleaseRoutinesFreeTheirRecordAtTheFramesEnd) {
  using namespace st05;
  struct Case {
    const char* name;
    i32 (*fn)(Ps1Address);
    const ObjectPool* pool;
  };
  for (const Case& c : {Case{"6CD0", St05_defer_record_3C0_free_6CD0, &kPool20},
                        Case{"75C8", St05_defer_record_3C0_free_75C8, &kPool20},
                        Case{"EBFC", St05_defer_class40_free_EBFC, &kPool40},
                        Case{"7C28", St05_defer_classE0_free_7C28, &kPoolE0},
                        Case{"0E74", St05_defer_record_10C_free_0E74, &kPool60},
                        Case{"2C34", St05_defer_record_10C_free_2C34, &kPool60},
                        Case{"354C", St05_defer_record_10C_free_354C, &kPool60},
                        Case{"4474", St05_defer_record_10C_free_4474, &kPool60},
                        Case{"4C8C", St05_defer_record_10C_free_4C8C, &kPool60}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Slot 0 releases itself through the routine; slot 1 runs after it in
    // the same walk and finds slot 0 no longer live.
    static Ps1Address g_released;
    // This and the other statics exist because the routines below are lambdas turned into plain
    // function pointers, which cannot capture locals. They keep their values between cases, so
    // each case assigns them again.
    static std::string g_seen;
    g_released = kit_place(*c.pool, 0, 3, 9);
    const Ps1Address later = kit_place(*c.pool, 1, 3, 10);
    // Cleared so that a walk that does not reach slot 1 leaves an empty string and fails, instead
    // of passing on the "0" of the case before.
    g_seen.clear();
    KitRows rows;
    static i32 (*release)(Ps1Address);
    release = c.fn;
    rows.add(0x80030400, +[](Ps1Address r) { release(r); }, "releasing");
    rows.add(0x80030410, +[](Ps1Address) { g_seen = std::to_string(ps1_r8(g_released)); }, "looking");
    rows.install();
    // Pools 0x20 and 0x40 look up a routine through a row per kind, as in kind20. The other two
    // pools hold the routine in the kind table itself.
    const bool jointed = c.pool == &kPool20 || c.pool == &kPool40;
    const Ps1Address table = c.pool == &kPool20 ? kTable20 : c.pool == &kPool40 ? 0x80174800
                             : c.pool == &kPoolE0 ? kTableE0 : kTable60;
    // The kind table of pool 0x40 is found through a scratchpad word, so that word has to point to
    // the table as well.
    if (c.pool == &kPool40) ps1_w32(kScratchKindTable40, table);
    // The kinds 9 and 10 match the two records placed above, so slot 0 releases itself and slot 1
    // looks at it. Their rows, where used, are at 0x80174B40 and 0x80174B80.
    for (const auto& [kind, row] : {std::pair{9u, 0x80030400u}, std::pair{10u, 0x80030410u}}) {
      if (jointed) {
        ps1_w32(table + 4 * kind, 0x80174900 + 0x40 * kind);
        for (u32 s = 0; s < 8; ++s) ps1_w32(0x80174900 + 0x40 * kind + 4 * s, row);
      } else {
        ps1_w32(table + 4 * kind, row);
      }
    }
    ps1_w8(later + 4, 0);
    // All four pools are stepped in every case, so the same sequence serves whichever pool the
    // case put its records in.
    Actor_step_pool_40();
    Actor_step_pool_20();
    Actor_step_pool_60();
    Actor_step_pool_E0();
    EXPECT_EQ(ps1_r8(g_released), 0);
    EXPECT_EQ(g_seen, "0") << "later in the frame it is no longer live";
    EXPECT_NE(ps1_r32(c.pool->occupancy) & pool_bit(0), 0u) << "the slot is held until the frame's end";
    // The flush has to follow the check above: it is what clears the occupancy bit, and until then
    // the slot cannot be told from one in use by that bit.
    Pool_flush_pending_frees();
    EXPECT_EQ(ps1_r32(c.pool->occupancy) & pool_bit(0), 0u);
    // Slot 1 asked for no release, so the flush must leave its bit set.
    EXPECT_NE(ps1_r32(c.pool->occupancy) & pool_bit(1), 0u);
  }
}

}  // namespace
}  // namespace downtown
