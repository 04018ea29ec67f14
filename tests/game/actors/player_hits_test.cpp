// The player taking hits on a flat floor: damage after armour, the life
// gauge, the side a hit comes from, the slide, the knock-down and its landing,
// the stagger that turns quick light hits into a knock-down, and death.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr i32 kX = 1024, kZ = 1024;

class PlayerHits : public GameTest {
 protected:
  i32 ground_ = 0;
  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    kit_player_action_tables();
    KitMap map(4, 4);
    map.terrain_all(0);
    kit_player(kX, -200, kZ);
    ground_ = func_80048E6C(P);
    kit_player(kX, ground_, kZ);
    // Slides: contact on frame 2; knock-down: thrown for 12 frames; landings and
    // get-ups; the recovery's landing clips that the action step goes on to.
    kit_player_clips({kit_player_clip(32, 10, 2), kit_player_clip(33, 10, 2), kit_player_clip(34, 40),
                      kit_player_clip(35, 4), kit_player_clip(36, 4), kit_player_clip(37, 5),
                      kit_player_clip(41, 5), kit_player_clip(0, 2), kit_player_clip(42, 3),
                      kit_player_clip(43, 3), kit_player_clip(44, 3), kit_player_clip(45, 3)});
    Actor_anim_start(P, 0, 0);
    gauge().state = kHudOpen;
    kit_sound_queue_reset();
  }
  static HudRow& gauge() { return ps1_rec<HudRow>(hud_row_addr(kHudLife)); }
  static i32 life() { return ps1_load<i16>(P + kPlayerLifeAt); }
  static void set_life(i32 v) { ps1_store<i16>(P + kPlayerLifeAt, c_s16(v)); }
  static i32 stagger() { return ps1_load<i8>(P + kPlayerStaggerAt); }
  static i32 side() { return ps1_r8(P + kPlayerHitSideAt); }
  // A hit whose source point lies at (dx, dz) from the player.
  static void hit_from(u32 word, i32 dx, i32 dz) {
    PlayerRecord& p = kit_pl();
    p.hit_word = word;
    p.hit_source[0] = c_s16(kX + dx);
    p.hit_source[1] = p.pos[1];
    p.hit_source[2] = c_s16(kZ + dz);
    p.hit_source_is_point = 1;
  }
  static void frame() { Actor_mode_step(P); }
  // Frames until the record leaves the reaction actions (at most n).
  static u32 until_recovered(u32 n) {
    u32 f = 0;
    while (f < n && kit_pl().mode == 1 && (kit_pl().state == 11 || kit_pl().state == 12)) {
      frame();
      ++f;
    }
    return f;
  }
};

// Hits from behind, ahead and either side: the side, the body turn, the slide
// clip and direction, and 144 units of sliding straight away from the source.
TEST_F(PlayerHits, ASlideCarriesThePlayerAwayFromTheHit) {
  struct Case {
    i32 dx, dz, hit_side;  // yaw 0 faces -z
    i16 offset;
    u8 quadrant, param, clip;
  } cases[] = {
      {0, 300, 1, 0, 0, 1, 33},     // from behind: pushed on forward
      {0, -300, 3, 0, 0, 0, 32},    // from ahead: pushed back
      {300, 0, 2, 1024, 1, 0, 32},  // the body turns to face the hit
      {-300, 0, 4, -1024, 3, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit_side);
    SetUp();
    hit_from(10, c.dx, c.dz);
    frame();
    PlayerRecord& p = kit_pl();
    EXPECT_EQ(side(), c.hit_side);
    EXPECT_EQ(p.body_yaw_offset, c.offset);
    EXPECT_EQ(p.travel_quadrant, c.quadrant);
    EXPECT_EQ(p.sub_step, c.param);
    EXPECT_EQ(p.state, 11);
    EXPECT_EQ(p.step, 1);
    EXPECT_EQ(anim_state(P).clip, c.clip);
    EXPECT_EQ(p.face_cells[0], 1);
    EXPECT_EQ(std::abs(p.angle[1]), 128);  // a random nudge either way, not wrapped
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{151}));
    const u32 f = until_recovered(40);
    EXPECT_LT(f, 40u);
    EXPECT_EQ(p.state, 8);
    EXPECT_EQ(p.step, 6);
    EXPECT_EQ(side(), 0);
    EXPECT_EQ(p.face_cells[0], 0);
    EXPECT_EQ(p.vel[0], 0);
    const double mx = p.pos[0] - kX, mz = p.pos[2] - kZ;
    EXPECT_NEAR(std::hypot(mx, mz), 144, 1);  // 512 / 16, then 448 down to 64
    EXPECT_GT(-(mx * c.dx + mz * c.dz) / 300.0, 140);  // away from the source
    EXPECT_EQ(p.pos[1], ground_);
  }
}

TEST_F(PlayerHits, DamageAfterArmourReachesLifeOnlyThroughAnOpenGauge) {
  struct Case {
    u8 armour;
    i32 damage, life_before;
    u8 gauge_state;
    i16 invulnerable;
    i32 life_after;
    u8 gauge_after, hold_after;
  } cases[] = {
      {2, 10, 100, kHudOpen, 0, 95, kHudOpen, 0},          // armour 2 halves it
      {4, 10, 100, kHudOpen, 0, 99, kHudOpen, 0},          // armour 4: always 1
      {4, 1, 100, kHudOpen, 0, 99, kHudOpen, 0},
      {0, 20, 15, kHudOpen, 0, 0, kHudOpen, 1},            // a live player stops at 0, gauge held
      {0, 20, 0, kHudOpen, 0, -20, kHudOpen, 0},           // no lower bound after that
      {0, 20, 100, kHudClosed, 0, 100, kHudOpening, 0},    // the first hit only opens the gauge
      {0, 20, -5, kHudClosed, 0, -5, kHudOpening, 1},
      {0, 20, 100, kHudOpen, 30, 100, kHudOpen, 0},        // invulnerable: no life lost
      {0, 20, -32760, kHudOpen, 0, -32768, kHudOpen, 0},   // stops at the i16 floor
      {6, 8, 100, kHudOpen, 0, 104, kHudOpen, 0},          // armour above 4 heals (saves only)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.armour) << " " << c.damage << " on " << c.life_before);
    SetUp();
    kit_pl().armour = c.armour;
    set_life(c.life_before);
    gauge().state = c.gauge_state;
    gauge().invulnerable = c.invulnerable;
    hit_from(static_cast<u32>(c.damage), 0, -300);
    frame();
    EXPECT_EQ(life(), c.life_after);
    EXPECT_EQ(gauge().state, c.gauge_after);
    EXPECT_EQ(gauge().hold, c.hold_after);
    EXPECT_EQ(kit_pl().hit_word, 0u);
    // Every one of them reacts; life at or below 0 knocks down.
    EXPECT_EQ(kit_pl().state, c.life_after <= 0 || c.life_before <= 0 ? 12 : 11);
  }
}

// Threshold 0: quick hits of 6 stack up (18 > 16) and the third knocks down;
// frames without a hit outside the reactions take 4 off.
TEST_F(PlayerHits, QuickLightHitsStaggerIntoAKnockDown) {
  kit_pl().stagger_threshold = 0;
  for (int n = 0; n < 2; ++n) {
    hit_from(6, 0, -300);
    frame();
    EXPECT_EQ(kit_pl().state, 11);
    EXPECT_EQ(kit_pl().step, 1);  // a second hit early in the slide does not restart it
  }
  EXPECT_EQ(stagger(), 12);
  hit_from(6, 0, -300);
  frame();
  EXPECT_EQ(stagger(), 18);
  EXPECT_EQ(kit_pl().state, 12);
  EXPECT_EQ(kit_pl().step, 2);        // entered at phase 1: thrown from clip 34 frame 6
  EXPECT_EQ(anim_state(P).clip, 34);
  EXPECT_EQ(anim_state(P).keyframe, 6);
  EXPECT_EQ(life(), 100 - 18);

  // Standing again, frames without hits wear the stagger down to 0 and no lower.
  SetUp();
  ps1_store<i8>(P + kPlayerStaggerAt, 6);
  for (i32 want : {2, 0, 0}) {
    frame();
    EXPECT_EQ(stagger(), want);
  }
}

TEST_F(PlayerHits, AKnockDownFliesLandsAndGetsUpBlinking) {
  struct Case {
    u32 cue_at;  // clip 34 frame with cue 1 (~0u none)
    u8 landing, get_up;
    u8 threshold;
    i32 life_after;
  } cases[] = {
      {~0u, 35, 37, 0, 80},
      {9, 36, 41, 0, 72},  // the late landing costs 8 more with threshold 0
      {9, 36, 41, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.landing) * 10 + c.threshold);
    SetUp();
    kit_player_clips({kit_player_clip(34, 40, c.cue_at)});
    kit_pl().stagger_threshold = c.threshold;
    hit_from(kHitKnockDown | 20, 0, -300);
    frame();
    PlayerRecord& p = kit_pl();
    EXPECT_EQ(p.state, 12);
    EXPECT_EQ(p.hit_state, -1);
    EXPECT_EQ(p.airborne, 1);
    EXPECT_EQ(gauge().hold, 1);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{152}));
    // Thrown up and back: -352 then gravity 48 a frame until the floor.
    EXPECT_EQ(p.pos[1], ground_ - 352 / 16);
    // Entered at phase 0 the throw starts again from frame 6 on the next frame.
    if (p.step == 1) {
      frame();
      EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{152}));
    }
    EXPECT_EQ(p.step, 2);
    EXPECT_EQ(p.vel[1], -352);
    u32 flight = 0;
    while (p.airborne != 0 && flight < 30) {
      const i32 y = p.pos[1], vy = p.vel[1] + 48;
      frame();
      ++flight;
      if (p.airborne == 0) break;
      EXPECT_EQ(p.vel[1], vy);
      EXPECT_NEAR(p.pos[1], y + vy / 16, 1);
    }
    EXPECT_EQ(p.pos[1], ground_);
    EXPECT_LT(flight, 30u);
    EXPECT_GT(p.pos[2] - kZ, 0);  // thrown back, away from the hit ahead
    frame();  // the step after the map move landed starts the landing clip
    EXPECT_EQ(anim_state(P).clip, c.landing);
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{153}));
    EXPECT_EQ(life(), c.life_after);
    until_recovered(20);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.state, 8);
    EXPECT_EQ(p.step, 6);
    EXPECT_EQ(anim_state(P).clip, c.get_up);
    EXPECT_EQ(p.hit_state, 1);
    EXPECT_EQ(p.blink_frames, 48);
    EXPECT_EQ(p.face_cells[0], 0);
    // Hits while blinking are lost.
    hit_from(50, 0, -300);
    frame();
    EXPECT_EQ(life(), c.life_after);
  }
}

TEST_F(PlayerHits, ANegativeLifeEndsTheKnockDownInDeath) {
  set_life(15);
  hit_from(20, 0, -300);
  frame();
  EXPECT_EQ(life(), 0);
  EXPECT_EQ(gauge().hold, 1);
  EXPECT_EQ(kit_pl().state, 12);
  until_recovered(60);
  EXPECT_EQ(kit_pl().mode, 1);  // life 0 still gets up
  for (int f = 0; f < 49 && kit_pl().hit_state != 0; ++f) frame();
  hit_from(20, 0, -300);
  frame();
  EXPECT_EQ(life(), -20);
  EXPECT_EQ(kit_pl().state, 12);
  until_recovered(60);
  EXPECT_EQ(kit_pl().mode, 2);
  EXPECT_EQ(kit_pl().state, 0);
}

TEST_F(PlayerHits, TheAttackersSideTurnsTheBodyAndScenesBlockHits) {
  struct Case {
    u8 given;
    i16 offset;
    u8 quadrant, param;
  } cases[] = {{0x82, 1024, 1, 0}, {0x84, -1024, 3, 0}, {0x81, 2048, 0, 1}, {0x83, 0, 0, 0}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.given));
    SetUp();
    ps1_w8(P + kPlayerHitSideAt, c.given);
    hit_from(10, 0, 300);  // the source point is not read
    frame();
    EXPECT_EQ(kit_pl().body_yaw_offset, c.offset);
    EXPECT_EQ(kit_pl().travel_quadrant, c.quadrant);
    EXPECT_EQ(kit_pl().sub_step, c.param);
    EXPECT_EQ(side(), c.given & 0x7F);
  }
  SetUp();
  ps1_w8(kSceneWorkAddr, 1);
  hit_from(10, 0, -300);
  frame();
  EXPECT_EQ(kit_pl().state, 0);
  EXPECT_EQ(life(), 100);
}

}  // namespace
