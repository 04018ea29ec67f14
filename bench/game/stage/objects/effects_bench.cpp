// Effect frames at their worst: stage 00's trail source (sixteen slots
// busy) beside a particle emitter and its particles, stepped by the stage
// effect walk; stage 0B's 64 quad burst pieces filling the sprite queue to
// its 256 primitives in four frames, with and without the queue's drawing.
// Time per frame, per live slot and per sprite; the game code allocates
// nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/stage/objects/objects.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st0b/st0b.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kEffectTable = 0x801CF000;
constexpr Ps1Address kPoint = 0x801CE000;

void fresh(u32 stage) {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_render_setup();
  kit_math_tables();
  scratch<u16>(kScratchFarLimit) = 4000;
  Pool_reset_actor_pools(1);
  kit_stage(stage, 0);
  ps1_w32(kScratchKindTableEffects, kEffectTable);
  psyq_srand(1);
}

u32 live_slots() {
  return static_cast<u32>(__builtin_popcount(ps1_r32(kEffectBank0.occupancy)) +
                          __builtin_popcount(ps1_r32(kEffectBank1.occupancy)));
}

void frame() {
  Effect_step_stage_pool();
  Pool_flush_pending_frees();
}

void BM_TrailSourceAndEmitterFrame(benchmark::State& state) {
  fresh(0x00);
  ps1_w32(kEffectTable + 4 * 0, game_fn_addr(st00::Stg_particle_emitter_run));
  ps1_w32(kEffectTable + 4 * kSourceFxKind, game_fn_addr(st00::StgFx_sprite_pair_source_or_fading_child_update));
  kit_words(0x8011CD54, {game_fn_addr(st00::Stg_particle_start), game_fn_addr(st00::Stg_particle_fade_step),
                         game_fn_addr(StgFx_spray_release)});
  for (u32 i = 0; i < 8; ++i) ps1_w32(0x8011CE30 + 4 * i, 0x2E000000u + 0x101010u * i);
  const Ps1Address r = func_80031518();
  ps1_w8(r + 6, 0);  // followed, not stepped
  ps1_store<i16>(r + 0x56, 300);
  ps1_store<i32>(r + 0x24, c_sll(1536, 16));
  st00::StgFx_spawn_attached(r, 330, 10, 580, 0);
  kit_words(kPoint, {0, 1536});
  st00::Stg_particle_emitter_spawn_warmed(kPoint, 16, 1, 30, -4, 0);
  for (int i = 0; i < 200; ++i) frame();  // the steady state
  const u32 slots = live_slots();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(ps1_r32(kEffectBank0.occupancy));
  }
  state.counters["live_slots"] = slots;
  state.counters["ns_per_slot"] = benchmark::Counter(static_cast<double>(state.iterations()) * slots,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrailSourceAndEmitterFrame)->Unit(benchmark::kMicrosecond);

// 64 quad pieces that rise for ever (speed -1, no fall): four walks fill the
// queue to 256; `draw` adds the queue's drawing.
void quad_pieces(benchmark::State& state, bool draw) {
  fresh(0x0B);
  ps1_w32(kEffectTable + 4 * kBurstKind, game_fn_addr(st0b::Stg_object_step_then_fill_packet));
  kit_words(0x8011BE20, {game_fn_addr(st0b::Stg_effect_init_lifetime), game_fn_addr(st0b::Stg_effect_rise_to_apex),
                         game_fn_addr(st0b::Stg_effect_fade_step), game_fn_addr(StgFx_spray_release)});
  kit_words(0x8011BE0C, {0xFFFF0004u, 0x00100000u, kKitPaletteField | 0x1F00, kKitTexPage << 16 | 0x1F1F, 0x001F1F00u});
  kit_words(kPoint, {0, 1536});
  for (u32 i = 0; i < 8; ++i) st0b::Stg_fx_spawn_radial_burst(1, 0, 8, kPoint);
  Effect_step_stage_pool();  // started: rising from now on
  // Each pass starts from the same pieces, so the sprites stay in view.
  static u8 banks[2][32 * 72];
  std::memcpy(banks[0], ps1_to_host(kEffectBank0.first), sizeof banks[0]);
  std::memcpy(banks[1], ps1_to_host(kEffectBank1.first), sizeof banks[1]);
  const u32 slots = live_slots();
  for (auto _ : state) {
    std::memcpy(ps1_to_host(kEffectBank0.first), banks[0], sizeof banks[0]);
    std::memcpy(ps1_to_host(kEffectBank1.first), banks[1], sizeof banks[1]);
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    for (int f = 0; f < 4; ++f) Effect_step_stage_pool();
    if (draw) {
      ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
      Effect_draw_queued_sprites();
    }
    benchmark::DoNotOptimize(ps1_r32(kEffectSpriteQueueAddr));
  }
  state.counters["live_slots"] = slots;
  state.counters["ns_per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEffectSpriteQueueCap,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_QuadPiecesFillTheQueue(benchmark::State& state) { quad_pieces(state, false); }
void BM_QuadPiecesFillAndDrawTheQueue(benchmark::State& state) { quad_pieces(state, true); }
BENCHMARK(BM_QuadPiecesFillTheQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadPiecesFillAndDrawTheQueue)->Unit(benchmark::kMicrosecond);

}  // namespace
