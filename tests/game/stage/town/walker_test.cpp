// The walker as the player meets it, frame by frame over a loaded overlay:
// its gait, its home radius, the player in its way, the knock-back, the talk
// with the real camera hold and window 0, the resting and the appearing
// variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 52;
constexpr u8 kHeld = 0x40;

class Walker : public TownTest {
 protected:
  // A walker of `subtype` at (x, -1, z) facing `yaw` with spawn bytes
  // {message, home radius, scale index}; its first frame (the init) runs.
  Ps1Address walker(i32 x, i32 z, i32 yaw, std::array<u8, 3> spawn = {21, 0, 2}, u8 subtype = 0) {
    const Ps1Address r = villager(kKind, {spawn[0], spawn[1], spawn[2], 0x5A}, x, -1, z, yaw, 0, subtype);
    step();
    return r;
  }
  // One frame, with the walker's joint 0 where the last frame's draw left it
  // (60 above its feet).
  static void step(bool talk = false, Ps1Address r = kPool20.first) {
    std::memcpy(&ps1_rec<u8>(r + 0x180), &ps1_rec<u8>(r + 0x14), 8);
    ps1_store<i16>(r + 0x182, c_s16(act(r).pos[1] - 60));
    frame(talk);
  }
  static void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  template <class F>
  static int steps_until(F done, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      step();
      if (done()) return f;
    }
    return -1;
  }
  static WalkerFields& w(Ps1Address r) { return walker_fields(r); }
  static u8 mode(Ps1Address r) { return act(r).mode; }
  static i32 home_distance(Ps1Address r) { return func_800302E4(r + 0x14, r + 0x36C); }
  static bool held() { return (player().control_flags & kHeld) != 0; }
  static bool drawn() { return (player().flags & 2) != 0; }
  static bool moving() { return func_8003A13C() != 0; }
  // "mode/state" at each change over `n` frames, counted from 1.
  static std::string modes(Ps1Address r, int n) {
    const auto now_of = [r] { return std::to_string(mode(r)) + "/" + std::to_string(state(r)); };
    std::string out, last = now_of();
    for (int f = 1; f <= n; ++f) {
      step();
      const std::string now = now_of();
      if (now != last) out += (out.empty() ? "" : " ") + std::to_string(f) + ":" + now;
      last = now;
    }
    return out;
  }
};

// Every overlay's copy sets the walker up from its own stage data; the
// subtype chooses the start: walking, resting (clip 3) or hidden until it
// appears (not solid either).
TEST_F(Walker, SetsUpFromItsOverlaysDataBySubtype) {
  struct Case {
    u8 subtype, mode, clip, flags;
    const char* contacts;
  } cases[] = {{0, 1, 1, 3, "2"}, {1, 3, 3, 3, "2"}, {2, 7, 2, 1, ""}, {9, 1, 1, 3, "2"}};
  u32 n = 0;
  for (const WalkerOverlay& o : kWalkerOverlays) {
    const Case& c = cases[n++ % 4];
    SCOPED_TRACE(o.stage * 10 + c.subtype);
    SetUp();
    walker_overlay(o.stage, kKind);
    player_at(1000, -1, 1800, 0);
    const Ps1Address r = villager(kKind, {21, 0, 2, 0x5A}, 1000, -300, 1000, 1000, 0, c.subtype);
    w(r).hit = 0x20000000;
    step();
    EXPECT_EQ(mode(r), c.mode);
    EXPECT_EQ(state(r), 0);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(act(r).sub_step, 1);  // the clip's first frame kept
    EXPECT_EQ(act(r).flags, c.flags);
    EXPECT_EQ(act(r).unk_10, static_cast<i32>(o.reach()));
    EXPECT_EQ(act(r).collision_vec, o.probe());
    EXPECT_EQ(act(r).scale[0], 640);
    EXPECT_EQ(act(r).scale[2], 640);
    EXPECT_EQ(act(r).spawn[2], 0);
    EXPECT_EQ(act(r).spawn[3], 0);
    EXPECT_EQ(act(r).colour, 0x4210);
    EXPECT_EQ(yaw(r), 0);
    EXPECT_EQ(ps1_load<i16>(r + 0x64), 64);
    EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1000}));  // on the ground
    EXPECT_EQ(act(r).pos_fx[1], -1 * 65536);
    EXPECT_EQ(std::memcmp(w(r).home, act(r).pos, 8), 0);
    EXPECT_EQ(w(r).distance, 0x7FFFFFFF);
    EXPECT_EQ(w(r).hit, 0u);
    EXPECT_EQ(contact_types(), c.contacts);
    EXPECT_EQ(w(r).marker[1], c.mode == 1 ? -31 : 0);
  }
}

// The gait changes at a distance of 300 from the player: nearer it runs
// (clip 2, speed 128, eight units a frame), from 300 on it walks (clip 1, 64,
// four units). The distance's square root goes 298, 300 here: 299 does not
// occur.
TEST_F(Walker, RunsWithinThreeHundredOfThePlayer) {
  struct Case {
    i32 at, d;
    u8 clip;
    i16 speed;
    i32 z;
  } cases[] = {{300, 298, 2, 128, 992}, {301, 300, 1, 64, 996}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    SetUp();
    walker_overlay(0x10, kKind);
    player_at(1000, -1, 1000 + c.at, 0);  // straight behind it
    const Ps1Address r = walker(1000, 1000, 0);
    const u32 calls = psyq_rand_calls();
    const i16 countdown = c_s16(rand_ahead() & 0xFF);
    step();
    EXPECT_EQ(w(r).distance, c.d);
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(clip(r), c.clip);
    EXPECT_EQ(act(r).vel[0], c.speed);
    EXPECT_EQ(act(r).pos[2], c.z);
    EXPECT_EQ(w(r).countdown, countdown - 1);
    EXPECT_EQ(draws_since(calls), 2u);  // the spell and the turn rate
  }
}

// The wavering turn rate is ((rand x FrameCounter) & 15) x 4 - 32; against
// the map it keeps its rate, 16 for a struck 0x100 or 0x400 side, negated for
// 0x200 or 0x800.
TEST_F(Walker, PicksItsTurnRateByTheCollideFlags) {
  walker_overlay(0x03, kKind);
  const Ps1Address r = walker(1000, 1000, 0);
  struct Case {
    u32 flags;
    i16 rate;
  } cases[] = {{0x100, 16}, {0x400, 16}, {0x200, -24}, {0x800, -24}, {0x300, -16}, {0x1000, 24}, {0x2000, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ps1_store<i16>(r + 0x66, 24);
    const u32 calls = psyq_rand_calls();
    st03::Stg_walker_pick_turn_rate(r, static_cast<i32>(c.flags));
    EXPECT_EQ(ps1_load<i16>(r + 0x66), c.rate);
    EXPECT_EQ(draws_since(calls), 0u);
  }
  for (u16 fc : {0, 3, 0x7777}) {
    ps1_w16(kScratchFrameCounter, fc);
    const i32 want = static_cast<i32>((rand_ahead() * fc) & 0xF) * 4 - 32;
    st03::Stg_walker_pick_turn_rate(r, 0);
    EXPECT_EQ(ps1_load<i16>(r + 0x66), want);
  }
}

// The gravity step: on a floor contact it stands on the ground; otherwise it
// falls four faster each frame and stops at the ground.
TEST_F(Walker, FallsToTheGround) {
  walker_overlay(0x13, kKind);
  const Ps1Address r = walker(1000, 1000, 0);
  struct Case {
    i16 y, vs;
    u32 flags;
    i16 y_after, vs_after;
    i32 result;
  } cases[] = {{-40, 0, 0, -36, 4, -1}, {-40, 10, 0x1000, -1, 0, 0}, {-20, 16, 0, -1, 0, 0}, {-21, 16, 0, -1, 20, -1},
               {-22, 16, 0, -2, 20, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y * 100 + c.vs);
    act(r).pos[1] = c.y;
    act(r).vel[1] = c.vs;
    EXPECT_EQ(st13::Stg_walker_fall_to_ground(r, static_cast<i32>(c.flags)), c.result);
    EXPECT_EQ(act(r).pos[1], c.y_after);
    EXPECT_EQ(act(r).vel[1], c.vs_after);
    EXPECT_EQ(act(r).pos_fx[1], c.y_after * 65536);
  }
}

// Blocked frames count up and are never reset by free ones: the 61st,
// however spread, turns it away by 2000 to 2063.
TEST_F(Walker, TheSixtyFirstBlockedFrameTurnsItAway) {
  walker_overlay(0x1B, kKind);
  const Ps1Address r = walker(1000, 1000, 0);
  act(r).angle[1] = 300;
  act(r).state = 1;
  for (int i = 0; i < 60; ++i) {
    st1b::Stg_walker_turn_back_after_hits(r, i % 2 ? 0x100 : 0x2000);
    st1b::Stg_walker_turn_back_after_hits(r, 0);
  }
  EXPECT_EQ(w(r).blocked, 60);
  EXPECT_EQ(state(r), 1);
  const i16 want = c_s16((300 + 2000 + (rand_ahead() & 0x3F)) & 0xFFF);
  st1b::Stg_walker_turn_back_after_hits(r, 0x800);
  EXPECT_EQ(state(r), 20);
  EXPECT_EQ(w(r).blocked, 0);
  EXPECT_EQ(w(r).target_yaw, want);
}

// Past (r + 1) x 128 from home it runs (clip 2, speed 128), turns for home
// at 64 a frame and runs r x 4 frames toward it; with radius 0 it never does.
TEST_F(Walker, TurnsForHomePastItsRadius) {
  for (u8 radius : {1, 3, 0}) {
    SCOPED_TRACE(int(radius));
    SetUp();
    walker_overlay(0x08, kKind);
    player_at(1000, -1, 1900, 0);
    const Ps1Address r = walker(1000, 1000, 0, {21, radius, 0});
    const i32 limit = (radius + 1) * 128;
    w(r).home[2] = c_s16(1000 + (radius ? limit - 6 : 250));
    i32 last = home_distance(r), farthest = 0;
    const int turned = steps_until([&] {
      if (state(r) == 10) return true;
      last = home_distance(r);
      farthest = std::max(farthest, last);
      return false;
    }, 200);
    if (radius == 0) {
      EXPECT_EQ(turned, -1);
      EXPECT_GT(farthest, 256);  // it strayed, and would have been turned
      continue;
    }
    ASSERT_GT(turned, 0);
    EXPECT_LT(last, limit);
    EXPECT_GE(home_distance(r), limit);
    EXPECT_EQ(clip(r), 2);
    EXPECT_EQ(act(r).vel[0], 128);
    EXPECT_EQ(w(r).countdown, radius * 4);
    const int turning = steps_until([&] { return state(r) == 11; });
    EXPECT_GT(turning, 1);
    EXPECT_EQ(std::abs(func_80031BEC(r + 0x14, r + 0x36C, yaw(r), 4096)), 0);
    const i32 before = home_distance(r);
    EXPECT_EQ(modes(r, radius * 4 + 1), std::to_string(radius * 4) + ":1/0 " + std::to_string(radius * 4 + 1) + ":1/1");
    EXPECT_NEAR(before - home_distance(r), radius * 4 * 8 + 4, 2);  // the run home, then a first walking frame
  }
}

// The player standing still within 99 in front stops it in its standing clip;
// 60 frames later it turns around by 2048 at 64 a frame and walks on. A player
// as near behind it never stops it.
TEST_F(Walker, ThePlayerInFrontStopsItUntilItTurnsAround) {
  walker_overlay(0x12, kKind);
  player_at(1000, -1, 920, 2048);
  const Ps1Address r = walker(1000, 1000, 0);
  EXPECT_EQ(modes(r, 100), "1:1/1 61:1/20 94:1/1");
  SetUp();
  walker_overlay(0x12, kKind);
  player_at(1000, -1, 920, 2048);
  const Ps1Address s = walker(1000, 1000, 0);
  step();
  EXPECT_EQ(clip(s), 0);
  EXPECT_EQ(pos(s), (std::vector<i32>{1000, -1, 1000}));
  steps(59);
  EXPECT_EQ(act(s).sub_step, 60);
  EXPECT_EQ(state(s), 1);
  EXPECT_EQ(pos(s), (std::vector<i32>{1000, -1, 1000}));
  step();
  EXPECT_EQ(state(s), 20);
  EXPECT_EQ(clip(s), 1);
  EXPECT_EQ(w(s).target_yaw, 2048);
  ASSERT_GT(steps_until([&] { return state(s) == 1; }), 0);
  EXPECT_EQ(yaw(s), 2048);
  steps(2);
  EXPECT_GT(act(s).pos[2], 1000);  // away from the player

  SetUp();
  walker_overlay(0x12, kKind);
  player_at(1000, -1, 1080, 0);
  const Ps1Address b = walker(1000, 1000, 0);
  steps(3);
  EXPECT_EQ(clip(b), 2);
  EXPECT_EQ(act(b).pos[2], 1000 - 3 * 8);
}

// A knock-back in the frame of a selection wins: it darkens by step 2 and
// slides along the player's heading, the selection left untaken; it
// starts at 512 down as well, so it is on the ground in its first sliding
// frame, and walks again when the reaction clip ends.
TEST_F(Walker, AKnockBackWinsOverASelectionAndSlides) {
  walker_overlay(0x03, kKind);
  player_at(1000, -1, 872, 2048);
  ps1_store<i16>(kFadeStepTable + 4, -40);
  ps1_store<i16>(kLightLevelAddr, 200);
  const Ps1Address r = walker(1000, 1000, 0);
  w(r).hit = 0x20000000;
  step(true);
  EXPECT_EQ(mode(r), 6);
  EXPECT_EQ(player().reach_target, r);
  EXPECT_FALSE(held());
  EXPECT_EQ(ps1_load<i16>(kLightLevelAddr), 160);
  EXPECT_EQ(w(r).hit, 0u);
  step();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(yaw(r), 2048);
  EXPECT_EQ(clip(r), 4);
  EXPECT_EQ(act(r).vel[0], 512 - 24);
  EXPECT_EQ(act(r).vel[1], 0);
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1032}));
  EXPECT_EQ(w(r).decay, 24);
  w(r).hit = 0x02000000;  // held: it stays and stands
  step();
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1032}));
  EXPECT_EQ(clip(r), 0);
  EXPECT_EQ(act(r).vel[0], 512 - 24);
  step();
  EXPECT_EQ(act(r).pos[2], 1032 + 31);  // 30.5 on
  const int slid = steps_until([&] { return mode(r) == 1; });
  EXPECT_GT(slid, 0);
  EXPECT_EQ(state(r), 0);
  EXPECT_EQ(act(r).vel[0], 0);
  EXPECT_EQ(act(r).vel[1], 0);
  EXPECT_EQ(clip(r), 0);
  EXPECT_FALSE(held());
}

// The slide goes no farther than 4096 from home (by the distance's square
// root, 4127 is the next value past it); MENDED: stopped there, it walks on
// from where it stopped (it used to jump ahead by the slide it was denied).
TEST_F(Walker, TheKnockBackStaysWithin4096OfHome) {
  walker_overlay(0x03, kKind);
  player_at(1000, -1, 1500, 2048);
  const Ps1Address r = walker(1000, 1000, 0);
  w(r).home[2] = 1000 - 4090;
  w(r).hit = 0x20000000;
  steps(3);
  EXPECT_EQ(mode(r), 6);
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1032}));
  EXPECT_EQ(home_distance(r), 4096);
  ASSERT_GT(steps_until([&] { return mode(r) == 1; }), 0);
  EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1032}));
  step();
  EXPECT_EQ(act(r).pos[2], 1032 + 4);  // one walking frame on
}

// One talk: picked with the talk button, the player hidden and held, the
// camera held on joint 0 raised by 32 facing the walker; message +0x0C in window 0 once the
// camera stands; the camera back, the player released, walking again and
// selectable again.
TEST_F(Walker, TalksWhenPickedAndWalksOn) {
  for (const WalkerOverlay& o : kWalkerOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    walker_overlay(o.stage, kKind);
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = walker(1000, 1000, 0, {21, 0, 0});
    CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    cam.pitch = 300;
    step(true);
    EXPECT_EQ(mode(r), 4);
    EXPECT_EQ(state(r), 0);
    // Held 256 away, at the bearing from the player (2049 by the arctangent)
    // turned round, and at the camera's pitch.
    EXPECT_EQ(cam.move_dest[0], 256);
    EXPECT_EQ(cam.move_dest[1], 1);
    EXPECT_EQ(cam.move_dest[2], 300);
    EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 1000}));  // it did not walk on
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_TRUE(held());
    EXPECT_FALSE(drawn());
    EXPECT_EQ(ps1_load<i32>(o.camera), 1000);
    EXPECT_EQ(ps1_load<i32>(o.camera + 4), -61 - 32);
    EXPECT_EQ(ps1_load<i32>(o.camera + 8), 1000);
    EXPECT_TRUE(moving());
    step();
    EXPECT_EQ(state(r), 1);
    EXPECT_EQ(clip(r), 0);
    const int opened = steps_until([&] { return state(r) == 2; });
    ASSERT_GT(opened, 0);
    EXPECT_FALSE(moving());
    EXPECT_TRUE(window0_open());
    EXPECT_EQ(message_window(0).message, 21);
    steps(3);
    EXPECT_EQ(state(r), 2);
    end_message();
    step();
    EXPECT_EQ(state(r), 3);
    step();
    EXPECT_EQ(state(r), 4);
    EXPECT_TRUE(moving());
    EXPECT_TRUE(held());
    ASSERT_GT(steps_until([&] { return mode(r) == 1; }), 0);
    EXPECT_FALSE(moving());
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
    step(true);
    EXPECT_EQ(mode(r), 4);
  }
}

// In stage 0x12 (the stage byte read at run time) a walker with message 0
// whose talk ends on answer 0, stale or new, vanishes: hidden, the camera
// back, the player released, story flag 568, freed. Otherwise it walks on.
TEST_F(Walker, InStage12MessageZeroAnsweredZeroVanishes) {
  struct Case {
    u32 stage;
    u8 message, answer;
    bool vanishes;
  } cases[] = {{0x12, 0, 0, true}, {0x12, 0, 1, false}, {0x12, 7, 0, false}, {0x03, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage * 100 + c.message * 10 + c.answer);
    SetUp();
    walker_overlay(c.stage == 0x12 ? 0x03 : 0x13, kKind);
    game_block().stage = static_cast<i8>(c.stage);
    player_at(1000, -1, 872, 2048);
    const Ps1Address r = walker(1000, 1000, 0, {c.message, 0, 0});
    ps1_w8(kTextStatusWord, c.answer);
    step(true);
    ASSERT_GT(steps_until([&] { return state(r) == 2; }), 0);
    end_message();
    step();
    EXPECT_EQ(state(r), c.vanishes ? 20 : 3);
    if (!c.vanishes) {
      ASSERT_GT(steps_until([&] { return mode(r) == 1; }), 0);
      EXPECT_EQ(Sce_flag_test(568), 0);
      continue;
    }
    step();
    EXPECT_EQ(state(r), 21);
    EXPECT_EQ(act(r).flags & 2, 0);
    EXPECT_EQ(contact_types(), "2");
    step();
    EXPECT_EQ(state(r), 22);
    EXPECT_TRUE(moving());
    ASSERT_GT(steps_until([&] { return (act(r).flags & 1) == 0; }), 0);
    EXPECT_FALSE(moving());
    EXPECT_FALSE(held());
    EXPECT_TRUE(drawn());
    EXPECT_EQ(Sce_flag_test(568), 1);
  }
}

// Its talk's state 0 keeps a resting clip (3) and goes on with state 1 in the
// same frame, so the talk still runs; at its end such a walker stays in its
// talk mode with the player released.
TEST_F(Walker, ATalkInTheRestingClipRunsAndStaysInTalkMode) {
  walker_overlay(0x03, kKind);
  player_at(1000, -1, 872, 2048);
  const Ps1Address r = walker(1000, 1000, 0);
  step(true);
  func_800322A8(r, 3, 0);
  ASSERT_GT(steps_until([&] { return state(r) == 2; }), 0);
  EXPECT_EQ(clip(r), 3);
  EXPECT_EQ(message_window(0).message, 21);
  end_message();
  ASSERT_GT(steps_until([&] { return state(r) == 4 && !moving(); }), 0);
  steps(5);
  EXPECT_EQ(mode(r), 4);
  EXPECT_EQ(state(r), 4);
  EXPECT_FALSE(held());
  EXPECT_TRUE(drawn());
}

// The resting walker gets up (clip 4) once the player is within 299, and
// walks when the clip ends (distances 300 and 298, as in the gait).
TEST_F(Walker, TheRestingWalkerWakesWithin299) {
  walker_overlay(0x10, kKind);
  player_at(1301, -1, 1000, 0);
  const Ps1Address r = walker(1000, 1000, 0, {21, 0, 0}, 1);
  steps(10);
  EXPECT_EQ(mode(r), 3);
  EXPECT_EQ(state(r), 0);
  EXPECT_EQ(clip(r), 3);
  EXPECT_EQ(w(r).distance, 300);
  player_at(1300, -1, 1000, 0);
  step();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(clip(r), 4);
  EXPECT_EQ(modes(r, 10), "5:1/0 6:1/1");
  EXPECT_EQ(clip(r), 2);
}

// The appearing walker waits for the player to stand idle, puts him in
// scripted mode, waits out a fade, shows up 50 above his feet running off at
// 512 with message 5 requested, and when the message ends lets him go, sets
// story flag 569 and walks.
TEST_F(Walker, TheAppearingWalkerShowsUpAtThePlayer) {
  walker_overlay(0x1B, kKind);
  player_at(700, -1, 1200, 0);
  const Ps1Address r = walker(1000, 1000, 0, {21, 0, 0}, 2);
  ps1_store<i16>(kFadeBusyWord, 1);
  step();
  EXPECT_EQ(state(r), 1);
  EXPECT_EQ(player().mode, 3);
  EXPECT_EQ(player().state, 0);
  EXPECT_EQ(ps1_r32(P + 0x0C), 0u);
  step();
  EXPECT_EQ(state(r), 2);
  EXPECT_EQ(ps1_r8(P + 0x448), 48);
  EXPECT_EQ(act(r).flags & 2, 0);
  EXPECT_EQ(contact_types(), "");
  ps1_store<i16>(kFadeBusyWord, 0);
  step();
  EXPECT_EQ(state(r), 3);
  EXPECT_EQ(act(r).flags & 2, 2);
  EXPECT_EQ(pos(r), (std::vector<i32>{700, -51, 1200}));
  EXPECT_EQ(w(r).home[1], -1);
  EXPECT_EQ(yaw(r), 0xA8C);
  EXPECT_EQ(w(r).countdown, 180);
  EXPECT_EQ(player_message_request().pending, 1);
  EXPECT_EQ(player_message_request().options, 2);
  EXPECT_EQ(player_message_request().message, 5);
  EXPECT_EQ(player_message_request().requester, r + 0x14);
  EXPECT_EQ(contact_types(), "");
  step();
  EXPECT_EQ(act(r).pos[1], -1);  // on the ground
  EXPECT_TRUE(window0_open());
  steps(200);
  EXPECT_EQ(state(r), 4);
  EXPECT_EQ(mode(r), 7);
  end_message();
  step();
  EXPECT_EQ(mode(r), 1);
  EXPECT_EQ(Sce_flag_test(569), 1);
  EXPECT_TRUE(drawn());
  EXPECT_EQ(contact_types(), "2");
}

// The kit map's tile in cell (0, 3) is a block from z 1536 on: a walker
// meeting it along +z is pushed back with flags 0x403. On its 61st blocked
// frame it starts a turn-away, unless its walking spell ends in the same
// frame: then it finishes the cycle (state 2) with the turn-away's target
// written and the count reset.
TEST_F(Walker, ATurnAwayGivesWayToTheSpellsEnd) {
  for (i16 countdown : {5, 0}) {
    SCOPED_TRACE(countdown);
    SetUp();
    walker_overlay(0x03, kKind);
    player_at(1000, -1, 900, 0);
    const Ps1Address r = walker(256, 1534, 0);
    act(r).angle[1] = 2048;
    act(r).state = 1;
    w(r).blocked = 60;
    w(r).countdown = countdown;
    const u32 calls = psyq_rand_calls();
    const i32 target = (2048 + 16 + 2000 + (rand_ahead() & 0x3F)) & 0xFFF;
    const i16 spell = c_s16((rand_ahead(1) & 0x1F) + 1);
    step();
    EXPECT_EQ(act(r).pos[2], 1516);
    EXPECT_EQ(yaw(r), 2048 + 16);  // a 0x400 side turns it by 16
    EXPECT_EQ(w(r).blocked, 0);
    EXPECT_EQ(w(r).target_yaw, target);
    if (countdown != 0) {
      EXPECT_EQ(state(r), 20);
      EXPECT_EQ(w(r).countdown, countdown - 1);
      EXPECT_EQ(draws_since(calls), 1u);
    } else {
      EXPECT_EQ(state(r), 2);
      EXPECT_EQ(w(r).countdown, spell);
      EXPECT_EQ(draws_since(calls), 2u);
    }
  }
}

// The knock-back reflects its local speeds (forward, down, sideways) by the
// struck sides: meeting the block along +z strikes a z side, which turns the
// sideways speed (0), so it keeps pressing on at its slowing forward speed
// instead of bouncing back.
TEST_F(Walker, TheKnockBackReflectsItsLocalSpeeds) {
  walker_overlay(0x03, kKind);
  player_at(256, -1, 1300, 2048);
  const Ps1Address r = walker(256, 1460, 0);
  w(r).hit = 0x20000000;
  steps(3);
  EXPECT_EQ(act(r).pos[2], 1523);  // 32 and 30.5 on
  step();
  EXPECT_EQ(act(r).pos[2], 1516);
  EXPECT_EQ(act(r).vel[0], 512 - 3 * 24);
  step();
  EXPECT_EQ(mode(r), 6);
  EXPECT_EQ(act(r).pos[2], 1516);
  EXPECT_EQ(act(r).vel[0], 512 - 4 * 24);
  EXPECT_EQ(act(r).vel[2], 0);
}

}  // namespace
