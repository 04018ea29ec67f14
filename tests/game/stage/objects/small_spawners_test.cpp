// The small spawners: stage 02's puffs and followers on the stage effect
// walk, the kind-6 routines, the timed emitters' periods and retries, the
// generic effect in one call and the utility routines.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st07/st07.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st16/st16.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kKind7Subtypes = 0x80107B44;

class SmallFx : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x02, {{kFlightFxKind, game_fn_addr(st02::Stg_dispatch_subtype)}});
    kit_words(kKind7Subtypes, {game_fn_addr(st02::Stg_fx_fade_expand), game_fn_addr(st02::Stg_fx_fade_expand_fast),
                               game_fn_addr(st02::Stg_fx_follow_parent)});
  }
  static Ps1Address parent(i32 x, i32 y, i32 z, i16 yaw) {
    const Ps1Address r = func_80031518();
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.enable = 0;  // not stepped by the stage pools' walk
    o.pos_fx[0] = c_sll(x, 16);
    o.pos_fx[1] = c_sll(y, 16);
    o.pos_fx[2] = c_sll(z, 16);
    o.angle[1] = yaw;
    return r;
  }
  static const BillboardSprite& sprite(Ps1Address s) { return ps1_rec<BillboardSprite>(s + 0x14); }
  static const ObjectHeader& head(Ps1Address s) { return ps1_rec<ObjectHeader>(s); }
  static std::string pos(Ps1Address s) {
    const auto& b = sprite(s);
    return std::to_string(b.pos[0]) + "," + std::to_string(b.pos[1]) + "," + std::to_string(b.pos[2]);
  }
  static u32 live_count() {
    return static_cast<u32>(__builtin_popcount(ps1_r32(kEffectBank0.occupancy)) +
                            __builtin_popcount(ps1_r32(kEffectBank1.occupancy)));
  }
};

// Without a parent the puff lies at the point and draws nothing; with one
// the point gets 0-127 on x and z (x drawn first) and is turned by the
// parent's yaw (a quarter turn: x' = z, z' = -x).
TEST_F(SmallFx, PuffSpawnsAtThePointOrTurnedAroundTheParent) {
  u32 calls = psyq_rand_calls();
  const Ps1Address a = static_cast<Ps1Address>(st02::Stg_fx7_spawn(0, -100, 500, 70, 1));
  EXPECT_EQ(draws_since(calls), 0u);
  EXPECT_EQ(pos(a), "-100,500,70");
  EXPECT_EQ(head(a).flags, 1);
  EXPECT_EQ(head(a).kind, kFlightFxKind);
  EXPECT_EQ(head(a).subtype, 1);
  EXPECT_EQ(head(a).spawn[0], 7);
  const i32 rx = static_cast<i32>(rand_ahead(0) & 127), rz = static_cast<i32>(rand_ahead(1) & 127);
  calls = psyq_rand_calls();
  const Ps1Address b = static_cast<Ps1Address>(st02::Stg_fx7_spawn(parent(1000, -20, 2000, 1024), -100, 500, 70, 0));
  EXPECT_EQ(draws_since(calls), 2u);
  EXPECT_EQ(pos(b), std::to_string(1000 + 70 + rz) + ",480," + std::to_string(2000 + 100 - rx));
  fill_effect_pool(0);
  EXPECT_EQ(st02::Stg_fx7_spawn(0, 0, 0, 0, 0), 0);
}

// The ground puff starts at y -1 whatever y it was given, rising one a
// frame and growing from 70 by 6; its grey darkens a step every two frames
// and it frees itself after level 128.
TEST_F(SmallFx, TheGroundPuffStartsOnTheGroundAndFades) {
  const u32 level = ((rand_ahead(0) & 15) << 8) + 0x2F80;
  const Ps1Address s = static_cast<Ps1Address>(st02::Stg_fx7_spawn(0, 30, -900, 40, 0));
  stage_frame();
  EXPECT_EQ(pos(s), "30,-1,40");
  EXPECT_EQ(sprite(s).half_size, 70);
  EXPECT_EQ(ps1_r16(s + 0x26), level);
  EXPECT_EQ(sprite(s).colour, 0x2E000000u + (level >> 8) * 0x010101u);
  EXPECT_EQ(ps1_r32(s + 0x14), kGroundPuffTexture);
  EXPECT_EQ(head(s).flags, 3);
  stage_frame();
  EXPECT_EQ(pos(s), "30,-2,40");
  EXPECT_EQ(sprite(s).half_size, 76);
  EXPECT_EQ(ps1_r16(s + 0x26), level - 128);
  u32 frames = 2;
  while (live(s)) {
    stage_frame();
    ++frames;
  }
  // Start frame, (level - 128) / 128 frames down to 128, the frame that frees.
  EXPECT_EQ(frames, 1 + (level - 128) / 128 + 1);
  EXPECT_GE(frames - 2, 94u);
  EXPECT_LE(frames - 2, 124u);
}

TEST_F(SmallFx, TheRisingPuffReachesItsLastLevelOnTheSixtySecondFrame) {
  const u32 u = 32 * ((rand_ahead(0) & 3) + 1);
  const u32 calls = psyq_rand_calls();
  const Ps1Address s = static_cast<Ps1Address>(st02::Stg_fx7_spawn(0, 0, 200, 0, 1));
  stage_frame();
  EXPECT_EQ(draws_since(calls), 2u);
  EXPECT_EQ(sprite(s).cell[0], u);
  EXPECT_EQ(sprite(s).half_size, 24);
  EXPECT_EQ(sprite(s).pos[1], 192);
  ps1_w16(s + 0x26, 0x1F80);  // the lowest start level
  for (int f = 1; f <= 62; ++f) stage_frame();
  EXPECT_EQ(ps1_r16(s + 0x26), 128);
  EXPECT_EQ(sprite(s).colour, 0x2E000000u);
  EXPECT_TRUE(live(s));
  stage_frame();
  EXPECT_FALSE(live(s));
}

// A follower keeps to its parent's position plus its offsets until its mode
// is 2; with a parent of 0 (a failed take) it keeps its own position.
TEST_F(SmallFx, AFollowerTracksItsParentUntilMode2) {
  const Ps1Address p = parent(100, -50, 300, 0);
  const Ps1Address s = static_cast<Ps1Address>(st02::Stg_fx_follow_spawn(p, -10, 0xFFF6, 0x10014));
  EXPECT_EQ(head(s).subtype, kFollowerSubtype);
  EXPECT_EQ(head(s).enable & 0x20, 0x20);
  EXPECT_EQ(ps1_load<i32>(s + 0x30), -10) << "16-bit offsets, sign-extended";
  EXPECT_EQ(ps1_load<i32>(s + 0x34), 20);
  stage_frame();
  EXPECT_EQ(pos(s), "90,-60,320");
  EXPECT_EQ(ps1_r32(s + 0x14), kFollowerTexture);
  EXPECT_EQ(sprite(s).half_size, 100);
  ps1_rec<ObjectRecord>(p).pos_fx[0] = c_sll(700, 16);
  stage_frame();
  EXPECT_EQ(pos(s), "690,-60,320");
  ps1_w8(s + kRecMode, 2);
  stage_frame();
  EXPECT_FALSE(live(s));

  const Ps1Address orphan = static_cast<Ps1Address>(st02::Stg_fx_follow_spawn(0, 5, 5, 5));
  kit_words(orphan + 0x1C, {0x0058004D, 0x63});  // (77, 88, 99)
  stage_frame();
  stage_frame();
  EXPECT_EQ(pos(orphan), "77,88,99");
  EXPECT_EQ(head(orphan).flags, 3);
}

// Kind 6: mode 2 frees, otherwise the subtype's routine; the parent sprite
// sets itself up with its stage's texture, then steps as the attached one.
TEST_F(SmallFx, KindSixRunsItsSubtypesAndTheParentSprite) {
  struct Copy {
    u32 stage;
    Ps1Address subtypes, cells;
    i32 (*dispatch)(Ps1Address);
    i32 (*parent_sprite)(Ps1Address);
    i32 (*spawn)(Ps1Address, i32, i32, i32, i32);
    u32 texture;
  } copies[] = {{0x00, 0x8011CE50, 0x8011CE20, st00::Stg_fx6_dispatch, st00::Stg_fx_parent_sprite_update,
                 st00::StgFx_spawn_attached, 0x3C880026},
                {0x02, 0x80107B04, 0x80107AD4, st02::Stg_fx6_dispatch, st02::Stg_fx_parent_sprite_update,
                 st02::StgFx_spawn_attached, 0x3C880026},
                {0x16, 0x80103CB0, 0x80103C80, st16::Stg_fx6_dispatch, st16::Stg_fx_parent_sprite_update,
                 st16::StgFx_spawn_attached, 0x3CC80027}};
  for (const Copy& c : copies) {
    SetUp();
    stage_effects(c.stage, {{kSourceFxKind, game_fn_addr(c.dispatch)}});
    kit_words(c.subtypes, {0, game_fn_addr(c.parent_sprite)});
    kit_words(c.cells + 4, {0x00220011u});
    const Ps1Address s = static_cast<Ps1Address>(c.spawn(parent(10, 20, 30, 0), 0, 0, 0, 1));
    stage_frame();
    EXPECT_EQ(ps1_r32(s + 0x14), c.texture) << c.stage;
    EXPECT_EQ(sprite(s).colour, 0x2E808080u) << c.stage;
    EXPECT_EQ(pos(s), "10,20,30") << c.stage;
    EXPECT_EQ(sprite(s).cell[0], 0x11) << c.stage;
    EXPECT_EQ(sprite(s).half_size, 0x22) << c.stage;
    ps1_w8(s + 0x0D, 1);  // a child: the parent sprite leaves it alone
    ps1_store<i16>(s + 0x1C, -5);
    stage_frame();
    EXPECT_EQ(sprite(s).pos[0], -5) << c.stage;
    ps1_w8(s + kRecMode, 2);
    stage_frame();
    EXPECT_FALSE(live(s)) << c.stage;
  }
}

TEST_F(SmallFx, CountdownRaisesTheModeAtZero) {
  const Ps1Address s = func_80031618();
  ps1_w8(s + kRecSubStep, 2);
  st00::Stg_fx_countdown_next(s);
  EXPECT_EQ(head(s).mode, 0);
  st00::Stg_fx_countdown_next(s);
  EXPECT_EQ(head(s).mode, 1);
  EXPECT_EQ(head(s).sub_step, 0);
}

// Stage 07's emitters: one child every 8 calls (the first included), the
// count running on when the pool is full; the fading child draws z's
// jitter, then x's, then its size.
TEST_F(SmallFx, ExpandingAndFadingEmittersEveryEighthCall) {
  kit_stage(0x07, 0);
  const Ps1Address e = func_80031618();
  ps1_store<i16>(e + 0x1C, 100);
  ps1_store<i16>(e + 0x1E, -30);
  ps1_store<i16>(e + 0x20, 400);
  const u32 before = live_count();
  for (int i = 0; i < 17; ++i) st07::Stg_emit_expanding_effect(e);
  EXPECT_EQ(live_count(), before + 3);
  EXPECT_EQ(head(e).state, 17);

  SetUp();
  kit_stage(0x07, 0);
  const Ps1Address f = func_80031618();
  ps1_store<i16>(f + 0x1C, 100);
  ps1_store<i16>(f + 0x20, 400);
  const u32 rz = rand_ahead(0) & 3, rx = rand_ahead(1) & 3, rs = rand_ahead(2) & 3;
  const u32 calls = psyq_rand_calls();
  st07::Stg_emit_fading_effect(f);
  EXPECT_EQ(draws_since(calls), 3u);
  const Ps1Address c = f + 72;  // the next slot
  EXPECT_EQ(head(c).flags, 3);
  EXPECT_EQ(head(c).kind, 8);
  EXPECT_EQ(head(c).subtype, 1);
  EXPECT_EQ(head(c).spawn[1], 1);
  EXPECT_EQ(head(c).spawn[2], 32);
  EXPECT_EQ(ps1_r32(c + 0x14), 0x3D4E002Eu);
  EXPECT_EQ(sprite(c).colour, 0x2E404040u);
  EXPECT_EQ(pos(c), std::to_string(100 + rx) + ",0," + std::to_string(400 + rz));
  EXPECT_EQ(sprite(c).half_size, static_cast<i16>(18 + rs));
  fill_effect_pool(0);
  for (int i = 0; i < 8; ++i) st07::Stg_emit_fading_effect(f);
  EXPECT_EQ(head(f).state, 9) << "the count runs on without a slot";
}

// Stage 00's jittered sprites: counts 0 and 4 of five calls spawn, the mode
// rises at count 4; a full pool at a spawning count changes nothing.
TEST_F(SmallFx, JitteredSpritesSpawnEveryFourthCallAndRaiseTheMode) {
  kit_stage(0x00, 0);
  ps1_w16(0x8011CDA8, 0x1260);
  const Ps1Address e = func_80031618();
  ps1_store<i16>(e + 0x1C, 50);
  ps1_store<i16>(e + 0x1E, -200);
  ps1_w8(e + 0x0F, 1);
  const u32 before = live_count();
  const i32 jx = static_cast<i32>(rand_ahead(0) & 7) - 3, jz = static_cast<i32>(rand_ahead(1) & 7) - 3;
  for (int i = 0; i < 5; ++i) st00::Stg_emit_jittered_sprites(e);
  EXPECT_EQ(live_count(), before + 2);
  EXPECT_EQ(head(e).mode, 1);
  EXPECT_EQ(head(e).spawn[1], 1);
  const Ps1Address c = e + 72;
  EXPECT_EQ(pos(c), std::to_string(50 + jx) + ",-176," + std::to_string(jz));
  EXPECT_EQ(head(c).kind, 3);
  EXPECT_EQ(head(c).step, 1);
  EXPECT_EQ(sprite(c).cell[0], 0x60);
  EXPECT_EQ(sprite(c).half_size, 24);
  EXPECT_EQ(sprite(c).colour, 0x2C804040u);
  EXPECT_EQ(ps1_r32(c + 0x14), 0x3D080026u);

  ps1_w8(e + 9, 8);
  fill_effect_pool(0);
  st00::Stg_emit_jittered_sprites(e);
  EXPECT_EQ(head(e).state, 8);
  EXPECT_EQ(head(e).mode, 1);
  ps1_w8(e + 9, 9);
  st00::Stg_emit_jittered_sprites(e);
  EXPECT_EQ(head(e).mode, 2) << "a call past count 3 raises the mode without spawning";
}

// Stage 0B's lake actor: one effect every 16 calls; the scene pair only at
// its counter's 30; stage 10's timed effect on the first call, then every
// ninth, retried while the pool is full.
TEST_F(SmallFx, LakeAndStage10EmittersKeepTheirPeriods) {
  kit_stage(0x0B, 0);
  const Ps1Address a = Pool_take_class20_actor();
  ps1_w32(a + 0x14, 0xFFCE0190u);  // x 400, y -50
  ps1_w32(a + 0x18, 0x0009FF38u);  // z -200, then 9
  ps1_store<i16>(a + 0x45A, -1);
  const u32 before = live_count();
  for (int i = 0; i < 33; ++i) st0b::Stg_emit_lake_actor_effect(a);
  EXPECT_EQ(live_count(), before + 3);
  const Ps1Address s = kEffectBank0.first;
  EXPECT_EQ(head(s).flags, 5);
  EXPECT_EQ(head(s).kind, 0x10);
  EXPECT_EQ(head(s).spawn[0], 2);
  EXPECT_EQ(ps1_r32(s + 0x38), 0xFFFF0190u);
  EXPECT_EQ(ps1_r32(s + 0x3C), 0x0009FF38u);

  for (i32 counter : {29, 31, 30}) {
    SetUp();
    const Ps1Address scene = Pool_take_classC0_object();
    ps1_store<i32>(scene + 0x10, counter);
    const u32 n = live_count();
    st0b::Stg_emit_lake_scene_effect_pair(scene);
    EXPECT_EQ(live_count(), n + (counter == 30 ? 2 : 0)) << counter;
  }
  EXPECT_EQ(pos(kEffectBank0.first + 72), "-4200,-463,-5680");

  SetUp();
  const Ps1Address o = Pool_take_class20_actor();
  ps1_w32(o + 0x14, 0x00C80064u);  // x 100, y 200
  std::string spawned;
  for (int i = 0; i < 19; ++i) {
    const u32 n = live_count();
    st10::Stg_emit_olbar_timed_effect(o);
    spawned += live_count() > n ? '+' : '.';
  }
  EXPECT_EQ(spawned, "+........+........+");
  EXPECT_EQ(pos(kEffectBank0.first), "100,120,-40");
  EXPECT_EQ(head(kEffectBank0.first).state, 4);
  fill_effect_pool(0);
  for (int i = 0; i < 10; ++i) st10::Stg_emit_olbar_timed_effect(o);
  EXPECT_EQ(ps1_r8(o + 0x0C), 0) << "waiting for a slot";
}

TEST_F(SmallFx, GenericEffectsInOneCall) {
  constexpr Ps1Address kPoint = 0x801CE000;
  kit_words(kPoint, {0x00640032u, 0x000000C8u});
  const Ps1Address r = func_80031518();
  kit_words(r + 0x14, {0xFFF60005u, 0x00000007u});
  struct Case {
    u32 stage;
    i32 (*spawn)(Ps1Address);
    Ps1Address arg;
    const char* at;
  } cases[] = {{0x06, st06::Stg_fx_spawn_kind5_at_point, kPoint, "50,100,200"},
               {0x14, st14::Stg_fx_spawn_kind5_at_point, kPoint, "50,100,200"},
               {0x06, st06::Stg_fx_spawn_kind5_at_point_b, kPoint, "50,100,200"},
               {0x06, st06::Stg_fx_spawn_kind5_at_pos, r, "5,-10,7"},
               {0x0B, st0b::Stg_fx_spawn_kind5_at_pos, r, "5,-10,7"},
               {0x10, st10::Stg_fx_spawn_kind5_at_pos, r, "5,-10,7"},
               {0x17, st17::Stg_fx_spawn_kind5_at_pos, r, "5,-10,7"},
               {0x19, st19::Stg_fx_spawn_kind5_at_pos, r, "5,-10,7"}};
  for (const Case& c : cases) {
    kit_stage(c.stage, 0);
    const Ps1Address s = static_cast<Ps1Address>(c.spawn(c.arg));
    ASSERT_NE(s, 0u) << c.stage;
    EXPECT_EQ(ps1_r8(s), 5);
    EXPECT_EQ(ps1_r16(s + 2), kGenericEffectKindWord);
    const std::string at = std::to_string(ps1_load<i16>(s + 0x38)) + "," + std::to_string(ps1_load<i16>(s + 0x3A)) +
                           "," + std::to_string(ps1_load<i16>(s + 0x3C));
    EXPECT_EQ(at, c.at) << c.stage;
  }
  fill_effect_pool(0);
  EXPECT_EQ(st06::Stg_fx_spawn_kind5_at_pos(r), 0);
}

// The matrix from the angles, scaled by the sign-extended 16-bit scale; the
// position kept at +0xAC.
TEST_F(SmallFx, MatrixBuildScalesTheTurnedMatrix) {
  for (auto [build, stage] : {std::pair{&st06::Stg_fx_matrix_build, 0x06u}, {&st08::Stg_fx_matrix_build, 0x08u}}) {
    kit_stage(stage, 0);
    const Ps1Address r = func_80031518();
    kit_words(r + 0x14, {0x00020001u, 0x00040003u});
    ps1_store<i16>(r + 0x56, 1024);
    build(r, 0x1F800);  // -2048 in its low 16 bits: half size, mirrored
    EXPECT_EQ(ps1_r32(r + 0xAC), 0x00020001u);
    EXPECT_EQ(ps1_r32(r + 0xB0), 0x00040003u);
    const auto& m = ps1_rec<GteMatrix>(r + 0x8C);
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_EQ(m.m[1][1], -2048);
    EXPECT_EQ(std::abs(m.m[0][2]), 2048);
    EXPECT_EQ(std::abs(m.m[2][0]), 2048);
  }
}

TEST_F(SmallFx, TwoTableStepsPickByTheChildByte) {
  KitCallLog log;
  static KitCallLog* g = nullptr;
  g = &log;
  KitRows rows;
  rows.add(0x80050000, +[](Ps1Address) -> i32 { return g->add("zero"), 0; }, "zero");
  rows.add(0x80050010, +[](Ps1Address) -> i32 { return g->add("other"), 0; }, "other");
  rows.install();
  struct Copy {
    u32 stage;
    i32 (*step)(Ps1Address);
    Ps1Address zero, other;
  } copies[] = {{0x07, st07::Stg_expand_fade_fx_step, 0x80106C14, 0x80106C1C},
                {0x06, st06::Stg_jittered_quad_fx_step, 0x8012B94C, 0x8012B950}};
  for (const Copy& c : copies) {
    kit_stage(c.stage, 0);
    // Stage 06's second table is its first from entry 1 on: subtype 0.
    kit_words(c.zero, {0x80050000});
    kit_words(c.other, {0x80050010});
    const Ps1Address s = func_80031618();
    c.step(s);
    ps1_w8(s + 0x0D, 1);
    c.step(s);
  }
  EXPECT_EQ(log.joined(), "zero other zero other");
}

TEST_F(SmallFx, PositionFillMarksTheRecordsPosition) {
  for (auto [fill, stage] :
       {std::pair{&st00::Stg_fill_position_effect_19, 0x00u}, {&st06::Stg_fill_position_effect_19, 0x06u},
        {&st0b::Stg_fill_position_effect_19, 0x0Bu}, {&st14::Stg_fill_position_effect_19, 0x14u}}) {
    kit_stage(stage, 0);
    const Ps1Address r = func_80031518();
    kit_words(r + 0x14, {0x00020001u, 0xBEEF0003u});
    const Ps1Address s = func_80031618();
    fill(r, static_cast<i32>(s));
    EXPECT_EQ(ps1_r8(s), 1);
    EXPECT_EQ(ps1_r16(s + 2), 0x0019);
    EXPECT_EQ(ps1_r32(s + 0x3C), 0xBEEF0003u);
  }
}

}  // namespace
