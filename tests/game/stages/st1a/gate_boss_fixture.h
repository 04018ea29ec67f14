// The main-gate boss on stage 0x1A over the foe fixture: kind 0x16's frame
// row, its mode and state tables with this build's rows, 64 hit points (a
// life of 16384, life brackets 256 apart), a five-joint model whose clips
// show keyframe n on frame n and end on known frames (joints 11 and 15 keep
// the points `joints` lays), class-0x60 kinds that stay where they are put,
// the player in the arena and the seeded psyq_rand predicted.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/enemies/foe_fixture.h"
#include "tests/game/stages/st1a/gate_boss_clips.h"

class GateBossTest : public FoeTest {
 protected:
  static constexpr Ps1Address kIdleRow = 0x80008200;
  static constexpr Ps1Address kKinds60 = 0x801C0400;
  static constexpr u8 kHitPoints = 64;
  static constexpr i32 kLife = 64 << 8;

  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1A);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    for (u32 k = 0; k <= 0x33; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTable60, kKinds60);
    using namespace st1a;
    class40_kind(kBossKind, game_fn_addr(MainGate_step_kind_16_actor));
    kind_params(kBossKind, {{kHitPoints}}, kKindParamTable40);
    kit_words(kBossModes, {game_fn_addr(MainGate_kind_16_mode_0_init), game_fn_addr(MainGate_kind_16_mode_1_step),
                           game_fn_addr(MainGate_step_kind_16_joint_bursts)});
    kit_words(kBossStates,
              {game_fn_addr(Stg_boss_step_opening_wait), game_fn_addr(Stg_boss_step_select_attack),
               game_fn_addr(Stg_boss_step_charge_attack), game_fn_addr(Stg_boss_step_leap_attack),
               game_fn_addr(Stg_boss_step_aimed_shot_volley), game_fn_addr(Stg_boss_step_release_linked_object),
               game_fn_addr(Stg_boss_step_alternating_quakes), game_fn_addr(Stg_boss_step_enter_defeat)});
    std::vector<Clip> clips;
    for (u32 c = 0; c < 20; ++c) clips.push_back(Clip{gate_boss_clip_frames(c), {}, false});
    foe_model(kBossKind, clips, 0, 0x40);
    player_at(0, 0, 1600, 0);
    player_life(100);
    ps1_w8(kPlayerRecordAddr + 0x449, 0);
    psyq_srand(1);
    seed_calls_ = psyq_rand_calls();
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }

  static void player_life(i32 life) { ps1_store<i16>(kPlayerRecordAddr + 0x6E, c_s16(life)); }
  static i32 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static i32 hf(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u8 bf(Ps1Address r, u32 off) { return ps1_r8(r + off); }

  // The boss spawned and set up (its first frame ran mode 0), joints 11 and
  // 15 at their points; in state 0 unless given another state and step.
  Ps1Address boss() {
    const Ps1Address r = st1a::MainGate_spawn_kind_16_hud_actor();
    EXPECT_NE(r, 0u);
    kit_object_frame();
    joints(r);
    kit_take_sounds();
    return r;
  }
  static void joints(Ps1Address r, i32 x11 = 200, i32 z11 = 1024, i32 x15 = -200, i32 z15 = 1024) {
    const i32 p[2][3] = {{x11, -300, z11}, {x15, -300, z15}};
    for (u32 k = 0; k < 2; ++k)
      for (u32 a = 0; a < 3; ++a) ps1_store<i16>(r + 0x180 + 8 * (k ? 15 : 11) + 2 * a, c_s16(p[k][a]));
  }
  static void enter(Ps1Address r, u8 state, u8 step = 0) {
    ps1_w8(r + kRecState, state);
    ps1_w8(r + kRecStep, step);
    ps1_w8(r + kRecSubStep, 0);
  }
  // Object frames, noting the boss's state/step after each one that changed
  // them ("frame:state/step").
  static std::string steps(Ps1Address r, int frames) {
    std::string out;
    u32 last = ps1_r8(r + 9) << 8 | ps1_r8(r + 10);
    for (int f = 1; f <= frames; ++f) {
      kit_object_frame();
      const u32 now = ps1_r8(r + 9) << 8 | ps1_r8(r + 10);
      if (now == last) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(f) + ":" + std::to_string(now >> 8) + "/" + std::to_string(now & 0xFF);
      last = now;
    }
    return out;
  }
  // Object frames until the boss's state is `state` (at most `limit`).
  static int until_state(Ps1Address r, u8 state, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 9) == state) return f;
    }
    return -1;
  }
  // The draw k places after the last one made.
  i32 rand_ahead(u32 k = 0) const {
    u32 x = 1;
    for (u32 i = 0; i <= psyq_rand_calls() - seed_calls_ + k; ++i) x = x * 1103515245u + 12345u;
    return static_cast<i32>((x >> 16) & 0x7FFF);
  }
  // The first seed from which the draws meet `want` in turn (draw i is
  // (seed stepped i + 1 times) >> 16 & 0x7FFF); the generator seeded with it.
  // The low four bits of a draw depend on the state's low 20 bits only, so
  // for tests of those bits the 2^20 seeds below are every case there is.
  template <class Pred>
  void seed_where(u32 draws, Pred want) {
    for (u32 seed = 1; seed < (1u << 20); ++seed) {
      u32 x = seed;
      u32 i = 0;
      for (; i < draws; ++i) {
        x = x * 1103515245u + 12345u;
        if (!want(i, static_cast<i32>((x >> 16) & 0x7FFF))) break;
      }
      if (i == draws) {
        psyq_srand(seed);
        return;
      }
    }
    FAIL() << "no seed found";
  }
  static std::vector<Ps1Address> records60(u8 kind, u8 subtype) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < 32; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind && ps1_r8(r + 3) == subtype) out.push_back(r);
    }
    return out;
  }
  static std::vector<Ps1Address> effects(u8 kind, u8 subtype) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind && ps1_r8(a + 3) == subtype) out.push_back(a);
    }
    return out;
  }
  static std::vector<i32> point(Ps1Address a) { return {hs(a), hs(a + 2), hs(a + 4)}; }
  static u32 count(const std::vector<i32>& ids, i32 id) {
    u32 n = 0;
    for (const i32 i : ids) n += i == id;
    return n;
  }
  static void fill_pool60() {
    while (func_80031518() != 0) {
    }
  }

  std::unique_ptr<KitRows> rows_;
  u32 seed_calls_ = 0;
};
