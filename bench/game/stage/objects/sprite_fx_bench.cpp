// A full effect pool of sprite effects and puffs on stage 0B's effect walk:
// 64 slots a frame, each through the overlay's kind table and a mode or
// routine table call in twin form 1 (sprite effects of the five forms,
// continuous puff emitters that find the pool full, fast puff particles).
// The pool is put back to its first frame before every frame, so nothing
// ends; time per frame and per slot, and the frame's allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/stages/st0b/st0b.h"
#include "tests/game/kit/actor_kit.h"

namespace {

std::atomic<u64> g_allocs{0};

constexpr u32 kFxKind = 0x21, kPuffKind = 0x0B;
constexpr u32 kDispatch = 0x80030200;  // the overlay's sprite effect dispatcher (a stand-in)
constexpr Ps1Address kFxModes = 0x801CE800, kEffects = 0x801CF000, kPuffTable = 0x8011BC9C;
constexpr u32 kPoolBytes = 32 * 72;

i32 dispatch(Ps1Address slot) { return stg::call({kFxModes, 1}, ps1_r8(slot + kRecMode), slot, "sprite fx modes"); }

struct FullPool {
  KitRows rows;
  u8 saved[2][kPoolBytes];
  u32 occupancy[2];
  FullPool() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    std::memset(g_scratch, 0, sizeof g_scratch);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    rows.add(kDispatch, dispatch, "sprite_fx_dispatch");
    rows.install();
    pc_cpu_time_enable(0);
    Pool_reset_actor_pools(1);
    ps1_w32(PC_R4_STAGE_WINDOW, 0x13 + 0x0B);
    kit_stage_table(kScratchKindTableEffects, kEffects, {});
    ps1_w32(kEffects + 4 * kFxKind, kDispatch);
    ps1_w32(kEffects + 4 * kPuffKind, game_fn_addr(st0b::Stg_puff_fx_step));
    kit_words(kFxModes, {game_fn_addr(st0b::Stg_sprite_fx_init), game_fn_addr(st0b::Stg_sprite_fx_fade_grow),
                         game_fn_addr(st0b::Stg_sprite_fx_brighten), game_fn_addr(st0b::Stg_sprite_fx_fade_shrink),
                         game_fn_addr(st0b::Stg_sprite_fx_fade_spread)});
    kit_words(kPuffTable, {game_fn_addr(st0b::Stg_puff_emit_short), game_fn_addr(st0b::Stg_puff_emit_long),
                           game_fn_addr(st0b::Stg_puff_emit_continuous), game_fn_addr(st0b::Stg_puff_emit_burst),
                           game_fn_addr(st0b::Stg_puff_particle_short), game_fn_addr(st0b::Stg_puff_particle_long),
                           game_fn_addr(st0b::Stg_puff_particle_fast), game_fn_addr(st0b::Stg_puff_particle_burst)});
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address s = func_80031618();
      ps1_w8(s, 1);
      ps1_store<i16>(s + 0x1C, c_s16(100 * i));
      ps1_store<i16>(s + 0x1E, -300);
      if (i < 40) {  // sprite effects, each form; init once
        ps1_w8(s + 2, kFxKind);
        ps1_w8(s + 3, c_u8(i % 5));
        st0b::Stg_sprite_fx_init(s);
      } else {
        ps1_w8(s + 2, kPuffKind);
        ps1_w8(s + 3, kPuffContinuous);
        ps1_w8(s + 0x0D, i < 48 ? 0 : kPuffParticle);
        ps1_w8(s + 0x0E, 64);
        ps1_w8(s + 0x0F, 1);
        ps1_w32(s + 0x18, kPuffColour);
      }
    }
    for (u32 b = 0; b < 2; ++b) {
      const ObjectPool& p = b ? kEffectBank1 : kEffectBank0;
      std::memcpy(saved[b], ps1_to_host(p.first), kPoolBytes);
      occupancy[b] = ps1_r32(p.occupancy);
    }
  }
  void restore() {
    for (u32 b = 0; b < 2; ++b) {
      const ObjectPool& p = b ? kEffectBank1 : kEffectBank0;
      std::memcpy(ps1_to_host(p.first), saved[b], kPoolBytes);
      ps1_w32(p.occupancy, occupancy[b]);
    }
  }
  void frame() {
    restore();
    Effect_step_stage_pool();
    Pool_flush_pending_frees();
  }
};

void BM_SpriteFxFullPoolFrame(benchmark::State& state) {
  FullPool pool;
  pool.frame();
  const u64 allocs_before = g_allocs.load();
  for (int i = 0; i < 100; ++i) pool.frame();
  const u64 frame_allocs = g_allocs.load() - allocs_before;
  for (auto _ : state) pool.frame();
  state.counters["allocs/frame"] = static_cast<double>(frame_allocs) / 100.0;
  state.counters["ns/slot"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEffectSlots,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteFxFullPoolFrame)->Unit(benchmark::kMicrosecond);

// The put-back alone, to take from the frame's time.
void BM_SpriteFxPoolRestore(benchmark::State& state) {
  FullPool pool;
  for (auto _ : state) {
    pool.restore();
    benchmark::DoNotOptimize(ps1_r32(kEffectBank0.first));
  }
}
BENCHMARK(BM_SpriteFxPoolRestore)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocations: every new of the process goes through here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
