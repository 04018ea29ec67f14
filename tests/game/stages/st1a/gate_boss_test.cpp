// The main-gate boss: its spawn and set-up, the damage pass with its life
// brackets, the attack choice and its thrice rule, the arena's octagons and
// circle, each attack's steps over the real frame, the hit spheres and the
// defeat's bursts up to the finale's story flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/stages/st1a/gate_boss_fixture.h"

namespace {

using namespace st1a;

// Drives the boss record in emulated console memory in two ways: by calling one routine on a
// prepared record, or by running whole object frames and comparing a trace such as "8:3/3", which
// reads frame 8, state 3, step 3. Most tests take a record from boss(), force a state and step
// with enter(), then read fields, sounds and spawned objects back. Random outcomes are pinned by
// reading coming draws with rand_ahead() or picking a seed with seed_where(), and this must happen
// before the frame that uses them. Taking the sounds empties their list, so each check covers what
// played since the last one.
constexpr u32 kShake = kCameraRecordAddr + 7;

// The boss facing the player where he stands.
void face_player(Ps1Address r) { ps1_store<i16>(r + 0x56, c_s16(Bearing_between_svec(r + 0x14, kPlayerPosAddr))); }

TEST_F(GateBossTest, SpawnTakesABarAndHoldsTheBlinkUnlessThePoolIsFull) {
  const Ps1Address r = MainGate_spawn_kind_16_hud_actor();
  ASSERT_NE(r, 0u);
  EXPECT_EQ(bf(r, 0), 1);
  EXPECT_EQ(bf(r, 2), kBossKind);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -51, 1024}));
  EXPECT_EQ(point(r + 0x2C), (std::vector<i32>{0, -51, 1024}));
  // The position is kept twice: whole units from 0x14 and 16.16 fixed point from 0x1C, where 0x24
  // is z. Both copies have to agree from the start.
  EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x24)), 1024 << 16);
  EXPECT_EQ(bf(r, 6) & 0x20, 0x20);
  EXPECT_EQ(hf(r, kBossLife), kLife);
  EXPECT_EQ(hf(r, kBossMaxLife), kLife);
  EXPECT_EQ(hf(r, kBossLifeBefore), kLife);
  const HudRow& bar = ps1_rec<HudWork>(kHudWorkAddr).rows[kHudFirstBar];
  EXPECT_EQ(bar.owner, r);
  EXPECT_EQ(bar.mode, 0x81);
  EXPECT_EQ(bar.colour, 0x806468u);
  EXPECT_EQ(ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife].mode, 2);

}

TEST_F(GateBossTest, SpawnOnAFullPoolTakesNoBarAndNoBlinkHold) {
  // Empties the pool by taking records until it returns 0, so that the spawn below has none to
  // get.
  while (Pool_take_class40_actor() != 0) {
  }
  // Another owner holds the first bar row beforehand. If the failed spawn cleared the rows or took
  // one, this row or the next would show it.
  Hud_row_take(0x80101000, 0, 0, 0x81, 0x123456);
  EXPECT_EQ(MainGate_spawn_kind_16_hud_actor(), 0u);
  EXPECT_EQ(ps1_rec<HudWork>(kHudWorkAddr).rows[kHudFirstBar].owner, 0x80101000u) << "rows not cleared";
  EXPECT_EQ(ps1_rec<HudWork>(kHudWorkAddr).rows[kHudFirstBar + 1].owner, 0u);
  EXPECT_EQ(ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife].mode, 0);
}

TEST_F(GateBossTest, SetUpZeroesTheWorkAreaAndReadsTheHardFlagOnce) {
  for (const u8 game_mode : {1, 2}) {
    SCOPED_TRACE(game_mode);
    Pool_reset_actor_pools(1);
    game_block().mode = game_mode;
    const Ps1Address r = MainGate_spawn_kind_16_hud_actor();
    // Filling the area with a pattern proves that set-up writes the zeros itself, and that they
    // are not left over from a fresh record.
    for (u32 o = 0x440; o < 0x524; o += 4) ps1_w32(r + o, 0xA5A5A5A5);
    kit_object_frame();
    EXPECT_EQ(bf(r, kRecMode), 1);
    EXPECT_EQ(bf(r, 0) & 0x42, 0x42);
    EXPECT_EQ(ps1_r32(r + kBossHard), game_mode > 1 ? 1u : 0u);
    for (u32 o = 0x440; o < 0x520; o += 4) EXPECT_EQ(ps1_r32(r + o), 0u) << std::hex << o;
    EXPECT_EQ(hf(r, 0x158), 512);
    EXPECT_EQ(ps1_r16(r + kBossTint), 0x4210);
    // Switching the game mode after set-up must not reach the boss: the hard flag was settled on
    // its first frame and later frames leave it alone.
    game_block().mode = game_mode > 1 ? 1 : 2;
    kit_object_frame();
    EXPECT_EQ(ps1_r32(r + kBossHard), game_mode > 1 ? 1u : 0u);
  }
}

// The damage pass on a boss in state 4 with the given life, hit slots and
// player life.
struct HitCase {
  const char* what;
  i32 life;
  std::vector<std::pair<u32, u32>> slots;  // slot, hit word
  i32 player_life;
  i32 want_life;
  u8 want_state;
  i32 want_request;
  u8 want_no_hit;
  u16 want_tint;
  std::vector<i32> want_sounds;  // 0: 506 or 507 by the next draw
};

TEST_F(GateBossTest, DamagePassTakesTheFirstHitAndDefeatsOnlyBelowTheDamage) {
  const HitCase cases[] = {
      {"no hit", 16000, {}, 100, 16000, 4, 0, 0, 0x4210, {}},
      {"one hit", 16000, {{3, 0x38000000 | 700}}, 100, 15300, 4, 0, 0, 0x7FFF, {160}},
      {"only the first non-zero slot", 16000, {{2, 0x38000000}, {5, 500}, {9, 4000}}, 100, 15500, 4, 0, 0, 0x7FFF,
       {160}},
      {"damage equal to life", 900, {{0, 900}}, 100, 0, 4, 0, 0, 0x7FFF, {160, 516}},
      {"damage above life", 900, {{17, 901}}, 100, 0, 7, -1, 1, 0x1234, {516}},
      {"player already dead", 900, {{17, 5000}}, -1, 0, 4, 0, 0, 0x1234, {516}},
      {"player at life 0 still defeats", 900, {{1, 5000}}, 0, 0, 7, -1, 1, 0x1234, {516}},
  };
  for (const HitCase& c : cases) {
    // Two rules are easy to miss in the cases. The slot taken is the first whose damage part is
    // non-zero: slot 2 holds only high bits, so slot 5 takes 500 from 16000, leaves 15500, and
    // slot 9 is dropped. Defeat needs damage above the life: 900 from 900 leaves 0 with the boss
    // still in state 4, while 901 moves it to state 7.
    SCOPED_TRACE(c.what);
    const Ps1Address r = boss();
    ps1_w8(r + kRecState, 4);
    ps1_w8(r + kRecStep, 3);
    // A marker no path writes. It survives only where the pass leaves the tint alone, which is on
    // a hit larger than the life, even when the player is dead and no defeat follows.
    ps1_w16(r + kBossTint, 0x1234);
    ps1_store<i16>(r + kBossLife, c_s16(c.life));
    player_life(c.player_life);
    ps1_w8(kPlayerRecordAddr + 0x449, 0);
    // Each slot is 8 bytes, a hit word and a second word. The 0x55 in the second shows that
    // clearing the slots touches the hit word only.
    for (u32 i = 0; i < kBossHitSlots; ++i) ps1_w32(r + kBossHits + 8 * i + 4, 0x55);
    for (auto [slot, word] : c.slots) ps1_w32(r + kBossHits + 8 * slot, word);
    Stg_boss_apply_hit_damage(r);
    EXPECT_EQ(hf(r, kBossLife), c.want_life);
    EXPECT_EQ(hf(r, kBossLifeBefore), c.life);
    EXPECT_EQ(bf(r, kRecState), c.want_state);
    // The step goes back to 0 only with the move to state 7; an ordinary hit must not disturb the
    // attack under way.
    EXPECT_EQ(bf(r, kRecStep), c.want_state == 7 ? 0 : 3);
    EXPECT_EQ(hf(r, kBossClipRequest), c.want_request);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), c.want_no_hit);
    EXPECT_EQ(ps1_r16(r + kBossTint), c.want_tint);
    EXPECT_EQ(kit_take_sounds(), c.want_sounds);
    for (u32 i = 0; i < kBossHitSlots; ++i) {
      EXPECT_EQ(ps1_r32(r + kBossHits + 8 * i), 0u) << i;
      EXPECT_EQ(ps1_r32(r + kBossHits + 8 * i + 4), 0x55u) << i;
    }
    Pool_reset_actor_pools(1);
  }
}

TEST_F(GateBossTest, EachBracketSpeaksOnceAndOnlyForTheLifeItFallsIn) {
  // Brackets are 256 apart with 64 hit points: 6c = 1536 ... 57c = 14592.
  const Ps1Address r = boss();
  // Puts the damage in slot 0, runs one pass and returns that hit's sounds alone. The life carries
  // over from call to call, starting at 16384, so the order of the calls below matters.
  const auto hit = [&](i32 damage) {
    ps1_w32(r + kBossHits, static_cast<u32>(damage));
    Stg_boss_apply_hit_damage(r);
    return kit_take_sounds();
  };
  EXPECT_EQ(hit(1000), (std::vector<i32>{160})) << "15384 is above 57c";
  // Read before the hit, since the pass itself uses up this draw to pick between the two voices.
  i32 draw = rand_ahead();
  EXPECT_EQ(hit(800), (std::vector<i32>{160, (draw & 1) ? 506 : 507})) << "14584: 57c";
  EXPECT_EQ(ps1_r32(r + kBossVoices), 0x400u);
  EXPECT_EQ(hit(8), (std::vector<i32>{160})) << "still 57c: spoken";
  EXPECT_EQ(hit(10500), (std::vector<i32>{160, 515})) << "4076 falls past seven brackets into 16c";
  // Bit 2 joins bit 10. The brackets jumped over, bits 3 to 9, stay clear and silent: only the
  // bracket the life ends up in is marked.
  EXPECT_EQ(ps1_r32(r + kBossVoices), 0x404u);
  EXPECT_EQ(hit(1000), (std::vector<i32>{160})) << "3076: still 16c";
  draw = rand_ahead();
  EXPECT_EQ(hit(100), (std::vector<i32>{160, (draw & 1) ? 506 : 507})) << "2976: 12c";
  EXPECT_EQ(hit(2000), (std::vector<i32>{160, 516})) << "976: 6c";
  EXPECT_EQ(hit(5), (std::vector<i32>{160})) << "6c: spoken";
  // Bits 0, 1 and 2 are the 6c, 12c and 16c brackets, and bit 10 is 57c.
  EXPECT_EQ(ps1_r32(r + kBossVoices), 0x407u);
}

TEST_F(GateBossTest, ChoiceFollowsThePhaseTablesAndTheLifeTest) {
  struct Case {
    u16 phase;
    u32 bits;
    i32 life;
    u8 want_state;
    u16 want_phase;
  };
  const Case cases[] = {
      {0, 0x0, kLife, 2, 1},         {0, 0x8, kLife, 3, 1},         {0, 0x7, kLife / 2 - 1, 2, 2},
      {0, 0xF, kLife / 2, 3, 1},     {1, 0, kLife, 2, 1},           {1, 1, kLife / 2 - 1, 2, 2},
      {1, 2, kLife, 3, 1},           {1, 3, kLife, 4, 0},           {1, 8, kLife, 4, 0},
      {1, 9, kLife, 5, 0},           {1, 15, kLife, 5, 0},          {2, 0, kLife / 2 - 1, 2, 2},
      {2, 2, kLife, 2, 1},           {2, 3, kLife, 4, 0},           {2, 7, kLife, 4, 0},
      {2, 8, kLife, 5, 0},           {2, 9, kLife, 5, 0},           {2, 10, kLife, 6, 0},
      {2, 15, kLife, 6, 0},
  };
  const Ps1Address r = boss();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.phase) + "/" + std::to_string(c.bits));
    // In phase 0 only bit 3 of the draw decides, between attacks 2 and 3; in phases 1 and 2 the
    // low four bits do. The seed search therefore compares just those bits.
    const u32 mask = c.phase == 0 ? 8 : 15;
    seed_where(1, [&](u32, i32 v) { return static_cast<u32>(v & mask) == (c.bits & mask); });
    // Step 5 here and sub-step 9 below are non-zero on purpose, so that the choice is seen to
    // reset both for the new attack.
    enter(r, 1, 5);
    ps1_w8(r + kRecSubStep, 9);
    ps1_w16(r + kBossPhase, c.phase);
    // The history holds the latest attack first. Both leading entries are 7, which no draw gives,
    // so the thrice rule cannot ask for a second draw and the count below is exactly one.
    kit_bytes(r + kBossChosen, std::array<u8, 4>{7, 7, 6, 5}.data(), 4);
    ps1_store<i16>(r + kBossLife, c_s16(c.life));
    const u32 calls = psyq_rand_calls();
    Stg_boss_step_select_attack(r);
    EXPECT_EQ(psyq_rand_calls() - calls, 1u);
    EXPECT_EQ(bf(r, kRecState), c.want_state);
    EXPECT_EQ(bf(r, kBossChosen), c.want_state);
    EXPECT_EQ(bf(r, kRecStep), 0);
    EXPECT_EQ(bf(r, kRecSubStep), 0);
    // Attacks 4, 5 and 6 send the phase back to 0. Attack 2 leads to phase 1, or to phase 2 below
    // half life: 8191 gives 2, while the case at exactly 8192 still gives 1.
    EXPECT_EQ(ps1_r16(r + kBossPhase), c.want_phase);
    // The old entries move along by one, so 7, 7, 6, 5 becomes the new attack, 7, 7, 6 and the
    // oldest falls out.
    EXPECT_EQ(bf(r, 0x4E1), 7);
    EXPECT_EQ(bf(r, 0x4E2), 7);
    EXPECT_EQ(bf(r, 0x4E3), 6);
  }
}

TEST_F(GateBossTest, AThirdAttackInARowIsDrawnAgainUpToSixteenDraws) {
  const Ps1Address r = boss();
  // Attack 5 chosen twice before: draws of 9-15 in phase 1 repeat it.
  const auto run = [&](u32 repeats, bool then_other) {
    // Looks for a seed whose first draws all repeat attack 5 and whose next one, 0 or 1 in the low
    // bits, gives attack 2.
    seed_where(repeats + (then_other ? 1 : 0), [&](u32 i, i32 v) {
      const bool five = (v & 15) >= 9;
      return i < repeats ? five : (v & 15) <= 1;
    });
    enter(r, 1);
    ps1_w16(r + kBossPhase, 1);
    kit_bytes(r + kBossChosen, std::array<u8, 4>{5, 5, 2, 0}.data(), 4);
    const u32 calls = psyq_rand_calls();
    Stg_boss_step_select_attack(r);
    return psyq_rand_calls() - calls;
  };
  // Three refused fives and the accepted draw make four.
  EXPECT_EQ(run(3, true), 4u);
  EXPECT_EQ(bf(r, kRecState), 2);
  EXPECT_EQ(bf(r, kBossChosen), 2);
  // Attack 2 at full life leaves phase 1; an accepted attack 5 would have left 0.
  EXPECT_EQ(ps1_r16(r + kBossPhase), 1);
  // The longest run of one attack the generator can give is 15 draws (every
  // state of the bits that decide them searched): the 16th then differs.
  EXPECT_EQ(run(15, true), 16u);
  EXPECT_EQ(bf(r, kRecState), 2);
  EXPECT_EQ(ps1_r16(r + kBossPhase), 1);

  // Any other phase chooses nothing: the history still moves on.
  enter(r, 1);
  ps1_w16(r + kBossPhase, 3);
  kit_bytes(r + kBossChosen, std::array<u8, 4>{4, 3, 2, 0}.data(), 4);
  const u32 calls = psyq_rand_calls();
  Stg_boss_step_select_attack(r);
  EXPECT_EQ(psyq_rand_calls(), calls);
  EXPECT_EQ(bf(r, kRecState), 1);
  EXPECT_EQ(bf(r, 0x4E1), 4);
  EXPECT_EQ(bf(r, 0x4E3), 2);
}

TEST_F(GateBossTest, OctagonBoxesAreInclusiveAndDiagonalsStrict) {
  struct Case {
    i32 x, z, inner, outer;
  };
  const Case cases[] = {
      {0, 1024, 1, 1},     {1335, 1024, 1, 1},  {1336, 1024, 0, 1},  {-1335, 1024, 1, 1}, {-1336, 1024, 0, 1},
      {0, -311, 1, 1},     {0, -312, 0, 1},     {0, 2359, 1, 1},     {0, 2360, 0, 1},     {1435, 1024, 0, 1},
      {1436, 1024, 0, 0},  {0, -411, 0, 1},     {0, -412, 0, 0},     {0, 2459, 0, 1},     {0, 2460, 0, 0},
      {1000, 2300, 1, 1},  {1000, 2301, 0, 1},  {-1000, 2301, 0, 1}, {1000, -253, 0, 1},  {-1000, -252, 1, 1},
      {1100, 2342, 0, 1},  {1100, 2343, 0, 0},  {-1100, -294, 0, 1}, {-1100, -295, 0, 0},
  };
  constexpr Ps1Address kPoint = 0x801C0600;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    // A point is packed as on the console: x in the low half of the first word, y (-50) in the
    // high half, z in the second word. The cases show the shape about z 1024: the inner box
    // reaches 1335 each way, and its diagonal lets |x| + |z - 1024| be 2276 but not 2277. For the
    // outer one these are 1435, 2418 and 2419.
    kit_words(kPoint, {c_u16(c.x) | 0xFFCEu << 16, c_u16(c.z)});
    EXPECT_EQ(St1a_pos_in_octagon_inner(kPoint), c.inner);
    EXPECT_EQ(St1a_pos_in_octagon_outer(kPoint), c.outer);
  }
  // The circle's edge is outside it: 540 and 720 from the centre give exactly 900 squared and
  // fail, while 539 and 720 pass.
  for (const auto& [x, z, in] : {std::array<i32, 3>{899, 1024, 1}, {900, 1024, 0}, {0, 124, 0}, {0, 125, 1},
                                 {540, 1744, 0}, {539, 1744, 1}}) {
    kit_words(kPoint, {c_u16(x), c_u16(z)});
    EXPECT_EQ(MainGate_pos_in_circle_900_at_z_400(kPoint), in) << x << "," << z;
  }
}

TEST_F(GateBossTest, HeightClampsStopAtTheirBounds) {
  const Ps1Address r = boss();
  struct Case {
    i32 (*fn)(Ps1Address, i32);
    i32 y, dy, want_y, want;
  };
  const Case cases[] = {
      {MainGate_add_height_clamp_at_minus_33, -40, -10, -50, 0}, {MainGate_add_height_clamp_at_minus_33, -40, -11, -51, 1},
      {MainGate_add_height_clamp_at_minus_33, -51, -30, -51, 1}, {MainGate_add_height_clamp_at_minus_1, -20, 18, -2, 0},
      {MainGate_add_height_clamp_at_minus_1, -20, 19, -1, 1},    {MainGate_add_height_clamp_at_minus_1, -20, 40, -1, 1},
  };
  // The result is 1 as soon as the bound is reached, not only when it is passed: -40 - 11 lands on
  // -51 and reports 1. The 33 in the name is hexadecimal, hence 51.
  for (const Case& c : cases) {
    put(r, 30, c.y, 1100);
    EXPECT_EQ(c.fn(r, c.dy), c.want) << c.y << "+" << c.dy;
    EXPECT_EQ(hf(r, 0x16), c.want_y);
    // The fixed-point height must be rewritten with the whole one, or the two copies of the
    // position would drift apart; x stays as it was.
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x20)), c.want_y * 65536);
    EXPECT_EQ(static_cast<i32>(ps1_r32(r + 0x1C)), 30 * 65536);
  }
}

TEST_F(GateBossTest, OpeningWaitTintsTheScreenAndHandsOverAfterThirtyFrames) {
  const Ps1Address r = boss();
  EXPECT_EQ(bf(r, kRecState), 0);
  // The choice on frame 32 is made in phase 0, where bit 3 of the draw picks attack 3 over 2.
  const std::string want = "1:0/1 31:1/0 32:" + std::to_string((rand_ahead() & 8) ? 3 : 2) + "/0";
  EXPECT_EQ(steps(r, 32), want);
  const std::vector<Ps1Address> tints = records60(0x33, 0xFC);
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(point(tints[0] + 0x14), (std::vector<i32>{0, 16, 16}));
  EXPECT_EQ(hs(tints[0] + 0x1A), 0x0500);
  EXPECT_EQ(bf(tints[0], kRecSubStep), 30);
}

TEST_F(GateBossTest, ChargeTurnsRunsOutOfTheInnerOctagonAndBacksIntoTheCircle) {
  const Ps1Address r = boss();
  player_at(0, 0, 3000, 0);
  face_player(r);
  // The counter stays at 1 through all the frames, so every dust comes from the joint used on odd
  // frames, at x 200.
  scratch<u16>(kScratchFrameCounter) = 1;
  enter(r, 2);
  // The charge uses two draws: the first decides the extra voice 508, one time in four, and the
  // second the next attack, which is why the trace below looks one draw further ahead.
  const i32 draw = rand_ahead();
  const std::string want_steps =
      "1:2/1 2:2/2 10:2/3 18:2/4 39:2/5 40:2/6 48:2/7 63:2/8 64:1/0 65:" + std::to_string((rand_ahead(1) & 8) ? 3 : 2) + "/0";
  EXPECT_EQ(steps(r, 65), want_steps);
  std::vector<i32> want = {491, 492, 493};
  if ((draw & 3) == 0) want.insert(want.begin(), 508);
  EXPECT_EQ(kit_take_sounds(), want);
  // The run ends at 2368, which is 1024 + 21 x 64, the first such stop beyond the inner octagon's
  // edge at 2359. Backing off by 30 a frame, 14 frames reach 1948, still outside the circle, and
  // the 15th reaches 1918, inside its limit of 1924.
  EXPECT_EQ(hf(r, 0x18), 2368 - 15 * 30);
  EXPECT_EQ(hf(r, 0x16), -51);
  const std::vector<Ps1Address> dust = effects(0x1D, 0x22);
  EXPECT_EQ(dust.size(), 21u) << "one a run frame";
  for (const Ps1Address e : dust) {
    EXPECT_EQ(hs(e + 0x38), 200) << "joint 11 on odd frames";
    EXPECT_EQ(hs(e + 0x3A), -31);
    EXPECT_EQ(bf(e, 0x0D), 0);
    EXPECT_EQ(bf(e, 0x0E), 1);
  }
  EXPECT_EQ(hf(r, kBossVolumeSet), 0);
}

TEST_F(GateBossTest, TwoLandingsOutsideTheCircleMakeAThirdLeapToTheCentre) {
  const Ps1Address r = boss();
  player_at(1300, 0, 1024, 0);
  face_player(r);
  // The eye is placed at the landing point because the shake depends on the distance to it.
  scratch<i16>(kScratchEye) = 1300;
  scratch<i16>(kScratchEye + 2) = 0;
  scratch<i16>(kScratchEye + 4) = 1024;
  enter(r, 3);
  const i32 draw = rand_ahead();
  std::vector<i32> ys;
  std::vector<i32> xs;
  // The first 20 frames are turning and wind-up; only the flight from frame 21 on is recorded.
  for (int f = 1; f <= 40; ++f) {
    kit_object_frame();
    if (f >= 21) ys.push_back(hf(r, 0x16)), xs.push_back(hf(r, 0x14));
  }
  // The first flight: 20 frames from the centre to the player.
  ASSERT_EQ(ys.size(), 20u);
  EXPECT_EQ(ys[9], -701);
  EXPECT_EQ(ys[19], -1);
  EXPECT_EQ(xs[9], 650);
  EXPECT_EQ(xs[19], 1300);
  // Height is negative upward. The boss climbs for ten frames to -701 and comes down through the
  // same heights, so frames equally far from the top must match.
  for (u32 n = 1; n < 10; ++n) {
    EXPECT_LT(ys[n], ys[n - 1]) << n;
    EXPECT_EQ(ys[n - 1], ys[18 - (n - 1)]) << n;
  }
  EXPECT_EQ(bf(r, kRecStep), 5);
  EXPECT_EQ(hf(r, kBossLeaps), 1);
  EXPECT_GT(ps1_r8(kShake), 0) << "landing shake";
  // The count starts again after the 40 frames already run. The voice draw is spent by then, so
  // the next draw is the one for the choice. The player still stands 1300 from the centre, beyond
  // the circle's 900, so the second landing fails as well.
  const std::string want_steps =
      "8:3/3 29:3/6 37:3/3 58:3/4 68:3/15 69:1/0 70:" + std::to_string((rand_ahead() & 8) ? 3 : 2) + "/0";
  EXPECT_EQ(steps(r, 70), want_steps);
  EXPECT_EQ(hf(r, kBossLeaps), 3);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -51, 1024}));
  std::vector<i32> want = {494, 495, 494, 495, 494, 496};
  if ((draw & 3) == 0) want.insert(want.begin(), 512);
  EXPECT_EQ(kit_take_sounds(), want);
  EXPECT_EQ(records60(0x33, 0xFF).size(), 10u) << "a trail each frame until the boss stands";
}

TEST_F(GateBossTest, ALandingInsideTheCircleEndsTheLeap) {
  const Ps1Address r = boss();
  // At 576 from the centre the landing is inside the circle, and one leap is enough.
  player_at(0, 0, 1600, 0);
  face_player(r);
  enter(r, 3);
  EXPECT_EQ(until_state(r, 1), 51);
  EXPECT_EQ(hf(r, kBossLeaps), 1);
  EXPECT_EQ(point(r + 0x14), (std::vector<i32>{0, -51, 1600}));
}

TEST_F(GateBossTest, LeapLandsOnThePlayerOrAHundredTowardTheCentre) {
  const std::array<i32, 6> cases[] = {
      {1300, 0, 1024, 1300, 0, 1024}, {1435, 0, 1024, 1435, 0, 1024}, {1436, 0, 1024, 1336, 0, 1024},
      {2000, 0, 1024, 1900, 0, 1024}, {0, 0, 3000, 0, 0, 2900},       {-1600, 0, 1024, -1500, 0, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[2]));
    const Ps1Address r = boss();
    player_at(c[0], c[1], c[2], 0);
    // Starting at step 3 skips the wind-up: a single frame works out the target.
    enter(r, 3, 3);
    kit_object_frame();
    // The coprocessor's normal is about 4096 long: 100 units, give or take one.
    for (u32 a = 0; a < 3; ++a) EXPECT_NEAR(hs(r + kBossTarget + 2 * a), c[3 + a], 1) << a;
    // A player inside the outer octagon is the target as he stands, with no normalising, so no
    // tolerance is allowed here. At x 1436 he is outside, and the target moves to 1336.
    if (c[0] == c[3] && c[2] == c[5]) EXPECT_EQ(point(r + kBossTarget), (std::vector<i32>{c[3], c[4], c[5]}));
    Pool_reset_actor_pools(1);
  }
}

TEST_F(GateBossTest, VolleyFiresOnTheEvenKeyframesTwoToTen) {
  const Ps1Address r = boss();
  face_player(r);
  enter(r, 4);
  EXPECT_EQ(steps(r, 33), "1:4/1 2:4/2 10:4/3 24:4/4 32:4/5 33:1/0");
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{497, 511, 498, 499}));
  const std::vector<Ps1Address> shots = records60(0x32, 3);
  // Keyframes 2, 4, 6, 8 and 10 give five shots. Each still stands at its starting point when they
  // are read, so one position fits them all.
  ASSERT_EQ(shots.size(), 5u);
  for (const Ps1Address s : shots) {
    EXPECT_EQ(point(s + 0x14), (std::vector<i32>{200, -2, 1024}));
    // Toward joint 11, normalised by the geometry coprocessor to about 4096.
    EXPECT_NEAR(hs(s + 0x44), 4096, 2);
    EXPECT_EQ(hs(s + 0x46), 0);
    EXPECT_EQ(hs(s + 0x48), 0);
  }
}

TEST_F(GateBossTest, ReleaseLetsItsObjectGoAtKeyframeNine) {
  // With the pool full no object can be made. The pointer then stays 0, and the attack has to run
  // through the same steps and sound without touching it.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    const Ps1Address r = boss();
    face_player(r);
    if (full) fill_pool60();
    enter(r, 5);
    EXPECT_EQ(steps(r, 10), "1:5/1 2:5/2 10:5/3");
    const std::vector<Ps1Address> held = records60(0x33, 1);
    ASSERT_EQ(held.size(), full ? 0u : 1u);
    EXPECT_EQ(ps1_r32(r + kBossReleased), full ? 0u : held[0]);
    if (!full) {
      EXPECT_EQ(ps1_r32(held[0] + 0xB8), kPlayerAimPointAddr);
      EXPECT_EQ(ps1_r32(held[0] + 0xD4), r);
    }
    // Runs up to frame 19, the last on which the object must still be held; frame 20 shows
    // keyframe 9.
    for (int f = 11; f <= 19; ++f) kit_object_frame();
    if (!full) EXPECT_EQ(bf(held[0], 0x0C), 0);
    kit_object_frame();
    if (!full) EXPECT_EQ(bf(held[0], 0x0C), 1) << "keyframe 9";
    EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{509}));
    EXPECT_EQ(steps(r, 3), "2:5/4 3:1/0");
    Pool_reset_actor_pools(1);
  }
}

TEST_F(GateBossTest, QuakesChargeOnTheRingAndStompSwayingBetweenTheFeet) {
  // Ring entries: x offset a, z offset -2a after the shift by 4.
  for (u32 a = 0; a < 64; ++a) {
    ps1_store<i16>(kRingX + 2 * a, c_s16(16 * static_cast<i32>(a)));
    ps1_store<i16>(kRingZ + 2 * a, c_s16(-32 * static_cast<i32>(a)));
  }
  const Ps1Address r = boss();
  ps1_w32(r + kBossHard, 1);
  joints(r, 200, 1024, -200, 1024);
  face_player(r);
  const i32 facing = hf(r, 0x56);
  scratch<i16>(kScratchEye) = -200;
  scratch<i16>(kScratchEye + 2) = -300;
  scratch<i16>(kScratchEye + 4) = 1024;
  ps1_store<i16>(r + 0x180 + 8 * 11, 9000);  // joint 11 beyond the shake's far limit
  enter(r, 6);
  kit_object_frame();
  kit_object_frame();
  const std::vector<Ps1Address> glows = effects(0x1D, 3);
  ASSERT_EQ(glows.size(), 1u);
  const Ps1Address glow = glows[0];
  EXPECT_EQ(ps1_r32(r + kBossGlow), glow);
  // The glow hangs midway between joints 11 and 15: (9000 - 200) / 2 = 4400.
  EXPECT_EQ(point(glow + 0x38), (std::vector<i32>{4400, -300, 1024}));
  EXPECT_EQ(bf(glow, 0x0D), 128);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{510, 503}));

  // The charge-up: two dusts a frame on the ring, 21 entries apart.
  const i32 a = rand_ahead(0) & 63, y1 = rand_ahead(1) & 63, y2 = rand_ahead(2) & 63;
  kit_object_frame();
  std::vector<Ps1Address> dust = effects(0x1D, 0x22);
  ASSERT_EQ(dust.size(), 2u);
  EXPECT_EQ(point(dust[0] + 0x38), (std::vector<i32>{a, -31 - y1, 1024 - 2 * a}));
  const i32 b = (a + 21) & 63;
  EXPECT_EQ(point(dust[1] + 0x38), (std::vector<i32>{b, -31 - y2, 1024 - 2 * b}));
  EXPECT_EQ(bf(dust[0], 0x0D), 3);
  std::vector<i32> sounds;
  std::vector<u32> bursts_at;
  u32 sparks = 0;
  for (int f = 4; f <= 105; ++f) {
    // Old dust is freed before each frame, as two a frame over some hundred frames would pile up
    // in the effect pool.
    for (const Ps1Address e : effects(0x1D, 0x22)) func_80031988(e);
    // Sparks depend on the parity of this counter, so it follows f by hand. Keyframe 43 falls on
    // frame 46, and the odd frames from 47 to 93 are the 24 counted below.
    scratch<u16>(kScratchFrameCounter) = static_cast<u16>(f);
    const std::size_t before = effects(0x80, 6).size();
    kit_object_frame();
    if (effects(0x80, 6).size() > before) bursts_at.push_back(hf(r, kBossChargeUp));
    for (const i32 s : kit_take_sounds()) sounds.push_back(s);
    if (f == 52) EXPECT_EQ(bf(glow, 0x0F), 71) << "keyframes 43-49 grow it by 10 a frame";
    if (f == 93) {
      EXPECT_EQ(bf(glow, 0x0F), 220);
      EXPECT_EQ(point(glow + 0x38), (std::vector<i32>{4400, -400, 1024}));
      sparks = static_cast<u32>(records60(0x32, 0).size());
      for (const Ps1Address o : records60(0x32, 0)) func_800318D8(o);
    }
  }
  EXPECT_EQ(bursts_at, (std::vector<u32>{49, 80})) << "keyframe 48, then the hard mode's at 80";
  EXPECT_EQ(sparks, 24u) << "odd frames from keyframe 43 on";
  EXPECT_EQ(sounds, (std::vector<i32>{504, 524}));
  EXPECT_EQ(records60(0x33, 0xFC).size(), 2u);
  EXPECT_EQ(ps1_r8(glow), 0) << "freed at keyframe 8";
  EXPECT_EQ(ps1_r32(r + kBossGlow), 0u);
  EXPECT_EQ(bf(r, kRecStep), 4);
  EXPECT_EQ(records60(0x32, 1).size(), 1u);

  // The stomps: -64 steps shake at joint 15 (next to the eye), +64 ones at joint 11.
  std::string trace;
  for (int f = 106; f <= 194; ++f) {
    // Cleared before each frame so that an "s" in the trace means a shake raised on that very
    // frame.
    ps1_w8(kShake, 0);
    const u8 s = bf(r, kRecStep);
    kit_object_frame();
    // Frames on which the step changes are left out, as is step 10, the pause between the two
    // series. The yaw is the starting facing plus or minus 64, not a sum that grows with each
    // stomp.
    if (s >= 4 && s <= 14 && s != 10 && bf(r, kRecStep) == s) {
      const bool left = s == 4 || s == 6 || s == 8 || s == 11 || s == 13;
      EXPECT_EQ(hf(r, 0x56), facing + (left ? -64 : 64)) << "step " << int(s);
    }
    if (bf(r, kRecStep) != s)
      trace += std::to_string(f) + ":" + std::to_string(bf(r, kRecStep)) + "/" + std::to_string(bf(r, kBossClip)) +
               (ps1_r8(kShake) ? "s " : " ");
  }
  EXPECT_EQ(trace,
            "113:5/12s 121:6/11 129:7/12s 137:8/11 145:9/12s 153:10/11 154:11/11 161:12/12s 169:13/11 177:14/12s "
            "185:15/14 193:16/0 194:0/0 ");
  // Steps 4 to 9 and 11 to 14 make ten stomps. Nine of them leave an object, and the one from the
  // charge-up brings the count to ten.
  EXPECT_EQ(records60(0x32, 1).size(), 10u) << "one after the charge-up and one a stomp but the last";
}

TEST_F(GateBossTest, JointSpheresTurnTheirOffsetsAndCarryTheSetsValues) {
  // Each value word carries its own index in the low byte, so a queued sphere tells which word it
  // was given.
  for (u32 i = 0; i < 16; ++i) ps1_w32(kBossSphereValues + 4 * i, 0x4080000u | (0x10 + i));
  for (u32 i = 0; i < kBossSpheresACount; ++i)
    kit_bytes(kBossSpheresA + 8 * i, std::array<u8, 8>{u8(10 * i), 0, 0, 0, 0, 0, u8(40 + 4 * i), 11}.data(), 8);
  for (u32 j = 0; j < kBossSpheresBCount; ++j)
    kit_bytes(kBossSpheresB + 8 * j, std::array<u8, 8>{0, 0, 0, 0, u8(j), 0, 80, 15}.data(), 8);
  const Ps1Address r = boss();
  // Joint 11 turned a quarter about y: x offsets go to -z. Joint 15 unturned.
  GteMatrix q{};
  // 4096 stands for 1.0 in these matrices, so an x offset of 10 turns into -10 in z.
  q.m[0][2] = 4096;
  q.m[1][1] = 4096;
  q.m[2][0] = -4096;
  ps1_rec<GteMatrix>(r + 0x240 + 32 * 11) = q;
  GteMatrix one{};
  one.m[0][0] = one.m[1][1] = one.m[2][2] = 4096;
  ps1_rec<GteMatrix>(r + 0x240 + 32 * 15) = one;
  for (const auto& [hard, set] : {std::pair<u32, i32>{0, 0}, {1, 2}}) {
    SCOPED_TRACE(hard);
    // The queue is emptied for each pass, or the second would add its spheres after the first 18.
    Nearobj_state_clear();
    ps1_w32(r + kBossHard, hard);
    ps1_store<i16>(r + kBossVolumeSet, c_s16(set));
    MainGate_queue_kind_16_joint_near_objects(r);
    ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 18u);
    for (u32 n = 0; n < 18; ++n) {
      const NearObjectEntry& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * n);
      const bool a = n < 8;
      const u32 i = a ? n : n - 8;
      const std::vector<i32> want = a ? std::vector<i32>{200, -300, 1024 - 10 * static_cast<i32>(i)}
                                      : std::vector<i32>{-200, -300, 1024 + static_cast<i32>(i)};
      EXPECT_EQ((std::vector<i32>{e.centre[0], e.centre[1], e.centre[2]}), want) << n;
      // The radius is queued divided by 4: 40 becomes 10 and 80 becomes 20.
      EXPECT_EQ(e.flags & 0x1FF, (a ? 40 + 4 * i : 80) / 4) << n;
      EXPECT_EQ(e.flags & 0xE000, 0x8000) << n;
      EXPECT_EQ(e.link >> 24, bf(r, 1)) << n;
      // Sphere n points at hit slot n, the same slots the damage pass reads. This link is what
      // brings a hit on a sphere back to the boss's life.
      EXPECT_EQ(e.link & 0x7FFFFF, (r + kBossHits + 8 * n) & 0x7FFFFF) << n;
      // The index is four per difficulty plus the set, with the second group 8 further on: hard
      // with set 2 gives 0x16 for joint 11 and 0x1E for joint 15.
      EXPECT_EQ(ps1_r32(kNearObjectValuesAddr + 4 * n) & 0xFF, (a ? 0x10 : 0x18) + 4 * hard + set) << n;
      EXPECT_EQ(ps1_r32(r + kBossHits + 8 * n + 4) & 0xFF, a ? 0u : 128u) << n;
    }
  }
}

TEST_F(GateBossTest, DefeatBurstsFromTheJointsAndSetsTheFinaleFlagAtTheEightiethFrame) {
  const Ps1Address r = boss();
  enter(r, 3, 4);
  // One point above the full life, because damage equal to it would leave the boss standing at 0.
  ps1_w32(r + kBossHits + 8 * 6, static_cast<u32>(kLife + 1));
  kit_object_frame();
  EXPECT_EQ(ps1_r32(r + kRecMode), 2u) << "mode 2 with state, step and sub-step 0, the same frame";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 1);
  EXPECT_EQ(hf(r, kBossLife), 0);
  kit_take_sounds();
  // Switched on by hand so that the next frame can be seen to turn it off.
  ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife].mode = 2;

  kit_object_frame();
  EXPECT_EQ(bf(r, kRecState), 1);
  EXPECT_EQ(bf(r, kRecSubStep), 90);
  const std::vector<Ps1Address> tints = records60(0x33, 0xFC);
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(point(tints[0] + 0x14), (std::vector<i32>{200, 200, 200}));
  EXPECT_EQ(hs(tints[0] + 0x1A), 7);
  EXPECT_EQ(bf(tints[0], kRecSubStep), 0x20);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{524}));
  EXPECT_EQ(ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife].mode, 0);

  std::vector<i32> offs;
  // Nine draws cover the three bursts of the first frame, an x, y and z offset each from -128 to
  // 127. Later frames are not compared by position.
  for (u32 k = 0; k < 9; ++k) offs.push_back((rand_ahead(k) & 255) - 128);
  for (int f = 1; f <= 90; ++f) {
    // Each frame serves three joints in turn, 0 to 2, then 3 to 5 and so on, so five frames cover
    // joints 0 to 14 before starting over.
    const i32 c = (f - 1) % 5;
    // Last frame's bursts are freed first, so that the three found afterwards belong to this
    // frame.
    for (const Ps1Address e : effects(0x80, 2)) func_80031988(e);
    kit_object_frame();
    if (f == 1 || f == 2) {
      const std::vector<Ps1Address> b = effects(0x80, 2);
      ASSERT_EQ(b.size(), 3u) << "the last frame's were freed";
      for (u32 k = 0; k < 3 && f == 1; ++k) {
        const Ps1Address j = r + 0x180 + 8 * static_cast<u32>(3 * c + static_cast<i32>(k));
        EXPECT_EQ(point(b[k] + 0x38),
                  (std::vector<i32>{hs(j) + offs[3 * k], hs(j + 2) + offs[3 * k + 1], hs(j + 4) + offs[3 * k + 2]}))
            << k;
      }
    }
    EXPECT_EQ(hf(r, kBossBurstCount), f % 5);
    // The flag rises ten frames before the state moves on at frame 90, and must stay set from then
    // on.
    EXPECT_EQ(Sce_flag_test(kStoryFlagBossDown) != 0, f >= 80) << f;
    EXPECT_EQ(bf(r, kRecState), f == 90 ? 2 : 1) << f;
  }
  EXPECT_EQ(steps(r, 8), "1:3/0 2:4/0 3:5/0 4:6/0 5:7/0 6:8/0");
}

}  // namespace
