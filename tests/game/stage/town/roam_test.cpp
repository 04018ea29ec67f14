// The roaming creature and the rise-away kind on the town fixture over the
// kit's map (ground at -1). The roaming creature's frame routine is stage
// data: the tests save the previous position as it must, then call the step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/stage/town/roam.h"
#include "tests/game/stage/town/town_fixture.h"

namespace {

constexpr u8 kKind = 42;

struct RoamOverlay {
  u32 stage;
  Ps1Address modes;
  StgRoutine *step, *run, *init, *rise;
};
#define ROAM(ns, stage, modes)                                                                    \
  RoamOverlay {                                                                                   \
    stage, modes, &ns::Stg_roaming_npc_step, &ns::Stg_npc_rise_away_run, &ns::Stg_npc_rise_away_init, \
        &ns::Stg_npc_rise_away_step                                                               \
  }
const RoamOverlay kOverlays[] = {
    ROAM(st03, 0x03, 0x801170CC), ROAM(st05, 0x05, 0x8013136C), ROAM(st06, 0x06, 0x80125170),
    ROAM(st08, 0x08, 0x80113AE0), ROAM(st0a, 0x0A, 0x80116130), ROAM(st0c, 0x0C, 0x8010D654),
    ROAM(st10, 0x10, 0x80114684), ROAM(st11, 0x11, 0x8010A3FC), ROAM(st12, 0x12, 0x80109380),
    ROAM(st1b, 0x1B, 0x8010E708),
};
#undef ROAM

class Roam : public TownTest {
 protected:
  // A creature at (x, -1, z) facing -z in overlay `o`, not yet set up.
  Ps1Address place(const RoamOverlay& o, i32 x = 1000, i32 z = 1000) {
    overlay(o.stage);
    step_fn() = o.step;
    ps1_w32(o.modes, game_fn_addr(o.init));
    ps1_w32(o.modes + 4, game_fn_addr(o.rise));
    kit_words(o.modes + 8, {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});  // the set-up's probe vector
    fc(0);
    kit_sound_queue_reset();
    const Ps1Address r = villager(kKind, {0, 0, 0, 0}, x, -1, z, 0);
    act(r).mode = 0;
    return r;
  }
  // The player on +x of the creature where the distance routine gives `d`,
  // or the nearest value below it that it gives (it steps by more than 1
  // here); that value.
  static i32 player_off(Ps1Address r, i32 d) {
    i32 best = -1, best_x = 0;
    for (i32 x = d - 16; x <= d + 16; ++x) {
      player_at(act(r).pos[0] + x, act(r).pos[1], act(r).pos[2], 0);
      const i32 v = Actor_position_distance(P, r);
      if (v <= d && v > best) {
        best = v;
        best_x = x;
      }
    }
    player_at(act(r).pos[0] + best_x, act(r).pos[1], act(r).pos[2], 0);
    EXPECT_GT(best, d - 8);
    return best;
  }
  static StgRoutine*& step_fn() {
    static StgRoutine* f = nullptr;
    return f;
  }
  // One frame of the creature: its previous position saved, its step, the
  // frame's frees.
  static void step(Ps1Address r) {
    ActorRecord& a = act(r);
    std::memcpy(a.prev_pos, a.pos, 8);
    std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
    std::memcpy(a.prev_angle, a.angle, 8);
    step_fn()(r);
    Pool_flush_pending_frees();
  }
  static void fc(u16 n) { ps1_w16(kScratchFrameCounter, n); }
  // Joints 1, 2 and 3 as "shown"/"hidden" bytes: 0 or 0xFF each.
  static std::vector<u8> joints(Ps1Address r) { return {ps1_r8(r + 0xFF), ps1_r8(r + 0x103), ps1_r8(r + 0x107)}; }
  static u8 counter(Ps1Address r) { return act(r).state; }
  static i16 rate(Ps1Address r) { return ps1_load<i16>(r + 0x362); }
  static i16 vs(Ps1Address r) { return act(r).vel[1]; }
  static void set_y(Ps1Address r, i32 y) {
    act(r).pos[1] = c_s16(y);
    act(r).pos_fx[1] = c_sll(y, 16);
  }
  static const std::vector<u8> kWalkLook, kAllShown, kFlightLook;
};
const std::vector<u8> Roam::kWalkLook = {0xFF, 0xFF, 0}, Roam::kAllShown = {0, 0, 0}, Roam::kFlightLook = {0, 0, 0xFF};

// In every overlay: the set-up, one walking step, then 11 frames standing;
// the pause's end draws the new turn rate (times the frame counter) and the
// walk's length, in that order.
TEST_F(Roam, WalksThenPausesElevenFrames) {
  for (const RoamOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    player_at(1000, -1, 1800, 0);  // 800 away
    const Ps1Address r = place(o);
    step(r);
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(clip(r), 1);
    EXPECT_EQ(joints(r), kWalkLook);
    EXPECT_EQ(act(r).unk_10, 0);
    ps1_w32(r + 0x348, 0x1234);
    step(r);
    EXPECT_EQ(pos(r), (std::vector<i32>{1000, -1, 992}));  // 8 units toward -z
    EXPECT_EQ(act(r).mode, 2);
    EXPECT_EQ(ps1_r32(r + 0x348), 0u);
    for (int f = 0; f < 10; ++f) step(r);
    EXPECT_EQ(act(r).mode, 2);
    EXPECT_EQ(counter(r), 10);
    EXPECT_EQ(pos(r)[2], 992);
    fc(7);
    const u32 before = psyq_rand_calls();
    const u32 a = rand_ahead(0), b = rand_ahead(1);
    step(r);
    EXPECT_EQ(draws_since(before), 2u);
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(rate(r), static_cast<i32>((a * 7) & 0xF) * 4 - 32);
    EXPECT_EQ(counter(r), (b & 0x3F) + 1);
  }
}

// The player's distance: 600 walks (a runner goes back to walking), 599 and
// 400 run away, 399 waits to take off with the clip as it was.
TEST_F(Roam, ModeByThePlayersDistance) {
  struct Case {
    u8 mode;
    i32 d;
    u8 mode_after, clip_after;
  } cases[] = {{1, 600, 1, 7}, {2, 600, 2, 7}, {3, 600, 1, 1}, {1, 599, 3, 2}, {2, 400, 3, 2},
               {3, 400, 3, 7}, {1, 399, 4, 7}, {3, 399, 4, 7}, {6, 1000, 1, 1}};
  const Ps1Address r = place(kOverlays[0]);
  step(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.mode} << " " << c.d);
    const i32 d = player_off(r, c.d);
    if (c.d == 600 || c.d == 400) EXPECT_EQ(d, c.d);
    act(r).mode = c.mode;
    func_800322A8(r, 7, 0);
    st03::Stg_npc_pick_mode_by_distance(r);
    EXPECT_EQ(act(r).mode, c.mode_after);
    EXPECT_EQ(clip(r), c.clip_after);
  }
}

// A walk whose counter runs out pauses though the player came within 600 in
// that frame; the pause then runs away from him (turning its back on him).
TEST_F(Roam, AWalkRunningOutPausesFirst) {
  const Ps1Address r = place(kOverlays[2]);
  step(r);
  player_at(1000, -1, 1500, 0);  // 500 toward +z
  step(r);
  EXPECT_EQ(act(r).mode, 2);
  step(r);
  EXPECT_EQ(act(r).mode, 3);
  EXPECT_EQ(clip(r), 2);
  for (int f = 0; f < 3; ++f) step(r);
  EXPECT_LE(std::abs(c_s16(c_angle(yaw(r) + 2048) - 2048)), 1);  // facing -z, away from him
  EXPECT_LT(pos(r)[2], 992);
}

// Waiting within 400 it takes off on keyframe 0 or 8 only: the sound, the
// take-off clip, every joint shown; then it rises 16 a frame until the clip
// ends, and flies.
TEST_F(Roam, TakesOffOnKeyframeZeroOrEight) {
  struct Case {
    u8 keyframe;
    bool off;
  } cases[] = {{0, true}, {8, true}, {1, false}, {9, false}, {0x10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.keyframe});
    SetUp();
    player_at(1000, -1, 1300, 0);
    const Ps1Address r = place(kOverlays[4]);
    step(r);
    act(r).mode = 4;
    kit_sound_queue_reset();
    ps1_w8(r + 0xA4, c.keyframe);
    step(r);
    EXPECT_EQ(act(r).mode, c.off ? 5 : 4);
    EXPECT_EQ(kit_sound_queue_ids(), c.off ? std::vector<i32>{265} : std::vector<i32>{});
    if (!c.off) continue;
    EXPECT_EQ(clip(r), 4);
    EXPECT_EQ(joints(r), kAllShown);
    EXPECT_EQ(vs(r), -256);
    EXPECT_EQ(act(r).airborne, 1);
    EXPECT_EQ(pos(r)[1], -1);  // snapped to the ground after the take-off move
    step(r);
    EXPECT_EQ(pos(r)[1], -17);
    step(r);
    EXPECT_EQ(pos(r)[1], -33);
    ps1_w8(r + 0xA7, 0x80);
    step(r);
    EXPECT_EQ(act(r).mode, 6);
    EXPECT_EQ(clip(r), 3);
    EXPECT_EQ(joints(r), kFlightLook);
  }
}

// In flight it climbs 16 a frame while lower than 600 above the ground, sinks
// 4 while higher and holds at 600; the comparisons are unsigned, so a y of 0
// or below (under the ground here) reads as lower than every negative target
// and sinks.
TEST_F(Roam, FliesSixHundredAboveTheGround) {
  struct Case {
    i32 y;
    i16 vs;
    i32 y_after;
  } cases[] = {{-500, -256, -516}, {-601, 0, -601}, {-700, 64, -696}, {-602, 64, -598}, {-600, -256, -616},
               {40, 64, 44}};
  const Ps1Address r = place(kOverlays[6]);
  step(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    act(r).mode = 6;
    act(r).state = 1;
    set_y(r, c.y);
    step(r);
    EXPECT_EQ(vs(r), c.vs);
    if (c.y < 0) EXPECT_EQ(pos(r)[1], c.y_after);
  }
}

// The turn-about: the 61st bump frame of the whole flight sets a target
// 2000 to 2063 round and hovers round to it at the turn rate, then flies on.
TEST_F(Roam, TurnsAboutOnTheSixtyFirstBump) {
  const Ps1Address r = place(kOverlays[0]);
  step(r);
  act(r).mode = 6;
  act(r).angle[1] = 100;
  ps1_w8(r + 0x0C, 0);
  for (int n = 1; n <= 60; ++n) st03::Stg_npc_turn_back_after_hits(r, n % 2 ? 0x100 : 0x1000);
  st03::Stg_npc_turn_back_after_hits(r, 0);  // no bump: not counted
  EXPECT_EQ(ps1_r8(r + 0x0C), 60);
  EXPECT_EQ(act(r).mode, 6);
  const u32 before = psyq_rand_calls();
  const u32 a = rand_ahead();
  st03::Stg_npc_turn_back_after_hits(r, 0x400);
  EXPECT_EQ(draws_since(before), 1u);
  EXPECT_EQ(act(r).mode, 8);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0);
  const i32 target = static_cast<i32>((100 + (a & 0x3F) + 2000) & 0xFFF);
  EXPECT_EQ(ps1_load<i16>(r + 0x66), target);
  const std::vector<i32> at = pos(r);
  int frames = 0;
  while (act(r).mode == 8 && frames < 100) {
    step(r);
    ++frames;
  }
  EXPECT_EQ(yaw(r), target);
  const i32 d = target - 100, way = d <= 2047 ? d : 4096 - d;  // the short way round
  EXPECT_EQ(frames, (way + 63) / 64 + 1);  // 64 a frame, then the frame with no step
  EXPECT_EQ(pos(r), at);  // hovering in place
  ps1_w8(r + 0x0C, 0x7F);  // the count as a signed byte: 0x80 is not above 60
  st03::Stg_npc_turn_back_after_hits(r, 0x100);
  EXPECT_EQ(ps1_r8(r + 0x0C), 0x80);
  EXPECT_EQ(act(r).mode, 6);
}

// The turn-rate rule: 16 on a floor contact, the sign changed on the other
// vertical side, the rate kept for a wall; with no flags one draw times the
// frame counter, a multiple of 4 from -32 to 28.
TEST_F(Roam, TurnRateByTheMoveFlags) {
  const Ps1Address r = place(kOverlays[0]);
  step(r);
  struct Case {
    i32 flags;
    i16 rate;
  } cases[] = {{0x1000, 16}, {0x2000, -24}, {0x3000, -16}, {0x100, 24}, {0x800, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ps1_store<i16>(r + 0x362, 24);
    const u32 before = psyq_rand_calls();
    EXPECT_EQ(st03::Stg_npc_set_turn_rate(r, c.flags), c.rate);
    EXPECT_EQ(rate(r), c.rate);
    EXPECT_EQ(draws_since(before), 0u);
  }
  for (u16 n : {0, 1, 5, 0x7777}) {
    fc(n);
    const i32 want = static_cast<i32>((rand_ahead() * n) & 0xF) * 4 - 32;
    EXPECT_EQ(st03::Stg_npc_set_turn_rate(r, 0), want);
    EXPECT_EQ(rate(r), want);
  }
}

// Off the map grid it is freed in that frame and its frame ends there; the
// move-or-free routine says so.
TEST_F(Roam, FreedOffTheGrid) {
  player_at(1000, -1, 1800, 0);
  const Ps1Address r = place(kOverlays[9], 1000, 4);
  step(r);
  ps1_w32(r + 0x348, 0x1234);
  step(r);
  EXPECT_EQ(act(r).flags, 0);
  EXPECT_EQ(ps1_r32(r + 0x348), 0x1234u);
  const Ps1Address q = place(kOverlays[9], 1000, 1000);
  step(q);
  constexpr Ps1Address kOut = 0x801C0800;
  ps1_w32(kOut, 0xDEAD);
  EXPECT_EQ(st1b::Stg_npc_move_or_free(q, static_cast<i32>(kOut)), 0);
  EXPECT_EQ(ps1_r32(kOut), 0u);
  EXPECT_EQ(pos(q)[2], 992);
  act(q).pos[2] = 4;
  act(q).pos_fx[2] = 4 << 16;
  EXPECT_EQ(st1b::Stg_npc_move_or_free(q, static_cast<i32>(kOut)), 1);
  EXPECT_EQ(act(q).flags, 0);
}

// The rise-away kind in every overlay through its mode list: 80 above the
// ground with the sound, climbing 16 faster each frame.
TEST_F(Roam, RiseAwayTakesOffAtOnce) {
  for (const RoamOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    SetUp();
    const Ps1Address r = place(o);
    kind_runs(kKind, o.run);
    const u32 before = psyq_rand_calls();
    frame();
    EXPECT_EQ(draws_since(before), 1u);
    EXPECT_EQ(act(r).mode, 1);
    EXPECT_EQ(pos(r)[1], -81);
    EXPECT_EQ(vs(r), -16);
    EXPECT_EQ(clip(r), 3);
    EXPECT_EQ(joints(r), kFlightLook);
    EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>{265});
    frame();
    EXPECT_EQ(vs(r), -32);
    EXPECT_EQ(pos(r)[1], -83);
    frame();
    EXPECT_EQ(vs(r), -48);
    EXPECT_EQ(pos(r)[1], -86);
  }
}

// Freed more than 2000 above the ground yet still moving that frame; at
// exactly 2000 it stays. The test is unsigned, so a y of 0 or below the
// limit's sign reads as above it and frees the creature.
TEST_F(Roam, RiseAwayFreedAboveTwoThousand) {
  struct Case {
    i32 y;
    bool freed;
  } cases[] = {{-2002, true}, {-2001, false}, {-1500, false}, {0, true}, {30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    SetUp();
    const Ps1Address r = place(kOverlays[1]);
    kind_runs(kKind, kOverlays[1].run);
    frame();
    set_y(r, c.y);
    act(r).vel[1] = -160;
    act(r).vel[0] = 0;
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    frame();
    EXPECT_EQ(act(r).flags == 0, c.freed);
    if (c.y < 0) EXPECT_EQ(pos(r)[1], c.y - 11);  // moved by -176
  }
}

// QUIRK kept: the climb has no bound; the speed wraps at the i16 and the
// climb turns into a plunge.
TEST_F(Roam, RiseAwaySpeedWraps) {
  const Ps1Address r = place(kOverlays[0]);
  kind_runs(kKind, kOverlays[0].run);
  frame();
  act(r).vel[1] = -32760;
  frame();
  EXPECT_EQ(vs(r), 32760);
  EXPECT_EQ(act(r).mode, 1);
}

// The tip-over step: four faster down, the x angle 32 on, held at 1024.
TEST_F(Roam, TipOverStep) {
  const Ps1Address r = place(kOverlays[0]);
  step(r);
  struct Case {
    i16 x, x_after;
  } cases[] = {{0, 32}, {992, 1024}, {1000, 1024}, {2000, 1024}, {-100, -68}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    act(r).angle[0] = c.x;
    act(r).vel[1] = 10;
    const std::vector<i32> p = pos(r);
    st03::Stg_step_tilt_and_vertical_speed(r);
    EXPECT_EQ(act(r).angle[0], c.x_after);
    EXPECT_EQ(vs(r), 14);
    EXPECT_EQ(pos(r), p);
  }
}

}  // namespace
