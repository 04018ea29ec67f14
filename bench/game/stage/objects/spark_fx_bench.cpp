// The worst spark frame of stage 0B: five six-row sprite tables with every
// row on (240 sprites, through the class-0x20 walk), a growing orb's ring and
// trail (30), two spiral slot emitters at full warm-up (24) and 62 wandering
// sparks filling the rest of the effect pool; 294 sprites asked for, 256
// queued, the rest dropped. The state is put back before every frame, so
// each frame is the same. Times: the effect logic per frame and per queued
// sprite with its allocations; the queue's drawing; the soft GPU's raster of
// the 256 quads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/stages/st0b/st0b.h"
#include "game/stages/st13/st13.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

// Raised by the operator new at the end of the file. It is constant-initialised, so allocations
// made while other statics start up already find it valid.
std::atomic<u64> g_allocs{0};

constexpr Ps1Address kRowRoutines = 0x8011B3A8, kForms = 0x8011BE48, kSpiralModes = 0x8011BE54;
constexpr Ps1Address kEffects = 0x801CF000, kKinds20 = 0x801CE000, kPoints = 0x801CD000;
constexpr u32 kSpiralForm = 0x80030300, kWander = 0x80030310, kEndRow = 0x80030320;  // stand-ins of stage code
constexpr u32 kTables = 5;

// Picks the routine by the slot's mode byte from the table the constructor writes at kSpiralModes:
// 0 is the init, 1 the spiral step, 2 end_row, which does nothing.
i32 spiral_form(Ps1Address s) { return stg::call({kSpiralModes, 1}, ps1_r8(s + kRecMode), s, "spiral modes"); }
i32 wander(Ps1Address s) { return st13::Stg_spark_wander_step(s); }
i32 end_row(Ps1Address) { return 0; }

// A copy of one stretch of emulated RAM. The buffer fits the largest region, 16 records of 960
// bytes; a region with a larger byte count would overrun it.
struct Saved {
  Ps1Address at;
  u32 bytes;
  u8 data[16 * 960];
};

// Building it sets the scene and takes the snapshot; frame() then puts the snapshot back and runs
// the logic once. Anything a frame changes that affects the next one must be covered by restore(),
// or the frames stop being equal.
struct WorstFrame {
  KitRows rows;
  Saved saved[4] = {{kPool20.first, 16 * 960, {}},
                    {kEffectBank0.first, 32 * 72, {}},
                    {kEffectBank1.first, 32 * 72, {}},
                    {kPool60.first, 268, {}}};
  // Zero while the row tables warm up, which makes frame_logic() skip the ring and trail.
  Ps1Address orb = 0;
  // Occupancy words lie outside the saved record bytes, so they are kept apart, in the order of
  // the pools arrays in the constructor and in restore().
  u32 masks[4] = {};

  WorstFrame() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    std::memset(g_scratch, 0, sizeof g_scratch);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    rows.add(kSpiralForm, spiral_form, "spiral_form");
    rows.add(kWander, wander, "wander");
    rows.add(kEndRow, end_row, "end");
    rows.install();
    pc_cpu_time_enable(0);
    kit_render_setup();
    kit_math_tables();
    scratch<u16>(kScratchFarLimit) = 4000;
    Pool_reset_actor_pools(1);
    kit_stage(0x0B, 0);
    kit_area_map(0);
    kit_view(1000, -400, -1500, 0, 0);

    // The row tables' routines and their class-0x20 kind.
    kit_words(kRowRoutines, {game_fn_addr(st0b::Stg_spark_groups_step_by_health),
                             game_fn_addr(st0b::Stg_spark_groups_step_six), game_fn_addr(st0b::Stg_spark_groups_step),
                             game_fn_addr(st0b::Stg_spark_groups_step_six_always),
                             game_fn_addr(st0b::Stg_spark_step_rise_drift_z),
                             game_fn_addr(st0b::Stg_spark_step_rise_drift_neg_x_z),
                             game_fn_addr(st0b::Stg_spark_step_rise_drift_x_z), game_fn_addr(st0b::Stg_spark_step_rise),
                             game_fn_addr(st0b::Stg_spark_step_slow_rise),
                             game_fn_addr(st0b::Stg_spark_write_sprite_packet),
                             game_fn_addr(st0b::Stg_spark_write_aged_sprite_packet),
                             game_fn_addr(st0b::Stg_spark_write_aged_sprite_packet_early)});
    // These bytes start right after the twelve routine words (12 * 4 = 0x30) and repeat 0x00,
    // 0x20, 0x40, 0x60.
    for (u32 i = 0; i < 17; ++i) ps1_w8(kRowRoutines + 0x30 + i, c_u8(0x20 * (i % 4)));
    ps1_w32(kScratchKindTable20, kKinds20);
    // The class-0x20 entry points to a second table whose first word is the routine; the effect
    // kinds below hold their routine directly.
    ps1_w32(kKinds20 + 4 * kSpriteRowKind, kKinds20 + 0x100);
    ps1_w32(kKinds20 + 0x100, game_fn_addr(st0b::Stg_spark_class_run));
    for (u32 i = 0; i < 6; ++i) {
      ps1_store<i16>(kPoints + 8 * i, c_s16(600 + 150 * i));
      ps1_store<i16>(kPoints + 8 * i + 2, -300);
      ps1_store<i16>(kPoints + 8 * i + 4, 1000);
    }
    const Ps1Address creator = kPool60.first;
    for (u32 t = 0; t < kTables; ++t) {
      const Ps1Address r = static_cast<Ps1Address>(st0b::Stg_row_table_alloc(creator, kRowsSix, kPoints));
      ps1_w8(r + 0x0C, 7);
      ps1_w8(r + 0x0D, 7);
    }
    // Calls frame_logic() and not frame(): nothing has been saved yet, so a restore would write
    // zeros over the tables and undo the growth.
    for (int f = 0; f < 80; ++f) frame_logic();  // every row grown to eight sparks

    // The orb mid-growth: every ring entry drawing.
    orb = kPool60.first;
    ps1_w8(orb, 1);
    ps1_store<i16>(orb + 0x14, 1000);
    ps1_store<i16>(orb + 0x16, -400);
    ps1_store<i16>(orb + 0x18, 1200);
    ps1_w32(orb + kOrbFrames, 20);
    for (u32 i = 0; i < kOrbRingEntries; ++i)
      ps1_rec<OrbRingEntry>(0x8011B668 + 8 * i) = OrbRingEntry{12, 400, c_s16(170 * i), -120};
    // The trail runs back from the orb in steps of 40: 1000, 960, 920 and so on.
    for (u32 k = 0; k < kOrbTrailPoints; ++k) {
      ps1_store<i16>(orb + kOrbTrail + 8 * k, c_s16(1000 - 40 * static_cast<i32>(k)));
      ps1_store<i16>(orb + kOrbTrail + 8 * k + 2, -400);
      ps1_store<i16>(orb + kOrbTrail + 8 * k + 4, 1200);
    }

    // Two spiral emitters on a live owner, warmed up, and 62 wandering sparks.
    kit_stage_table(kScratchKindTableEffects, kEffects, {});
    ps1_w32(kEffects + 4 * kSlotEmitterKind, game_fn_addr(st0b::Stg_slot_emitter_run_variant));
    ps1_w32(kEffects + 4 * kWanderSparkKind, kWander);
    kit_words(kForms, {kSpiralForm});
    kit_words(kSpiralModes, {game_fn_addr(st0b::Stg_slot_emitter_init),
                             game_fn_addr(st0b::Stg_slot_emitter_spiral_step), kEndRow});
    kit_words(0x8011BE30, {200, 300, 64});  // distances, then the spiral's first size
    kit_words(0x8011BE40, {30, 40});
    // The owner is put by hand into the last of the 16 records, at offset 15 * 960 = 14400, so its
    // occupancy bit has to be set by hand too.
    const Ps1Address owner = kPool20.first + 15 * 960;
    ps1_w32(kPool20.occupancy, ps1_r32(kPool20.occupancy) | pool_bit(15));
    ps1_w8(owner, 1);
    ps1_store<i16>(owner + 0x14, 1100);
    ps1_store<i16>(owner + 0x16, -300);
    ps1_store<i16>(owner + 0x18, 1400);
    kit_words(0x80117644, {0x40204020, 0x40604040, 0x40A04080, 0x00004020});
    // Asks for as many slots as the pool has, so it relies on the pool being empty here.
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address s = func_80031618();
      ps1_store<i16>(s + 0x1C, c_s16(200 + 20 * i));
      ps1_store<i16>(s + 0x1E, -100);
      ps1_store<i16>(s + 0x20, c_s16(300 + 20 * i));
      if (i < 2) {
        ps1_w8(s, 1);
        ps1_w8(s + 2, kSlotEmitterKind);
        ps1_w8(s + 0x0C, ps1_r8(owner + 1));
        st0b::Stg_slot_emitter_init(s);
        // Written after the init call, so that the warm-up and the slot words stand whatever the
        // init stored.
        ps1_w8(s + kSlotEmitterWarmUp, 64);
        // The low byte is 1 and the high byte rises by 3 per slot: 0x0001, 0x0301, up to 0x0F01.
        for (u32 k = 0; k < 6; ++k) ps1_w16(s + kSlotEmitterSlots + 2 * k, c_u16(0x0001 | (3 * k) << 8));
      } else {
        auto& w = ps1_rec<WanderSpark>(s);
        w.flags = 3;
        w.kind = kWanderSparkKind;
        w.mode = 1;
        w.life = 30000;  // never ends while timed
        w.sprite.half_size = 32;
        // Spreads the headings evenly, from 128 for i = 2 to 4032 for i = 63.
        w.heading = c_s16(64 * i);
        w.base[1] = -100;
      }
    }
    // Must come last in the set-up, since every timed frame starts from exactly this state.
    for (auto& s : saved) std::memcpy(s.data, ps1_to_host(s.at), s.bytes);
    const ObjectPool* pools[4] = {&kPool20, &kEffectBank0, &kEffectBank1, &kPool60};
    for (int i = 0; i < 4; ++i) masks[i] = ps1_r32(pools[i]->occupancy);
  }
  void restore() {
    for (auto& s : saved) std::memcpy(ps1_to_host(s.at), s.data, s.bytes);
    const ObjectPool* pools[4] = {&kPool20, &kEffectBank0, &kEffectBank1, &kPool60};
    for (int i = 0; i < 4; ++i) ps1_w32(pools[i]->occupancy, masks[i]);
    // An empty queue and a rewound primitive pointer let each frame queue its sprites afresh; with
    // the old count left at 256, later frames would have all their sprites dropped. The fixed seed
    // repeats the same random numbers.
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Nearobj_state_clear();
    psyq_srand(1);
  }
  // The order decides which sprites are dropped. The row tables queue 240, the orb asks for 30 and
  // gets the last 16 places, and the emitters' 24 find the queue full: 14 + 24 = 38 dropped of
  // 294.
  void frame_logic() {
    Actor_step_pool_20();
    if (orb != 0) {
      st0b::Stg_ring_rows_emit_expand(orb);
      st0b::Stg_row_prims_emit(orb);
    }
    Effect_step_stage_pool();
    Pool_flush_pending_frees();
  }
  void frame() {
    restore();
    frame_logic();
  }
};

void BM_SparkWorstFrameLogic(benchmark::State& state) {
  WorstFrame w;
  // One frame runs before the count, so allocations made only on first use are left out.
  w.frame();
  const u64 before = g_allocs.load();
  for (int i = 0; i < 100; ++i) w.frame();
  const u64 allocs = g_allocs.load() - before;
  // Still holds the last frame's count, because only the next restore() clears it.
  const u32 queued = ps1_r32(kEffectSpriteCountAddr);
  for (auto _ : state) w.frame();
  state.counters["queued"] = queued;
  state.counters["allocs/frame"] = static_cast<double>(allocs) / 100.0;
  // The inverted rate gives seconds per sprite: 1000 frames of 256 sprites in 0.0256 s make 100
  // ns. The time includes the restore.
  state.counters["ns/sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * queued,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SparkWorstFrameLogic)->Unit(benchmark::kMicrosecond);

// The put-back alone, to take from the frame's time.
void BM_SparkWorstFrameRestore(benchmark::State& state) {
  WorstFrame w;
  for (auto _ : state) {
    w.restore();
    benchmark::DoNotOptimize(ps1_r32(kEffectBank0.first));
  }
}
BENCHMARK(BM_SparkWorstFrameRestore)->Unit(benchmark::kMicrosecond);

// The queue's drawing of the frame's 256 sprites (after the frame's logic,
// which is not timed).
void BM_SparkWorstFrameDrawQueue(benchmark::State& state) {
  WorstFrame w;
  for (auto _ : state) {
    state.PauseTiming();
    w.frame();
    // Empties the table, so that primitives linked in the previous pass are not chained again.
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    state.ResumeTiming();
    Effect_draw_queued_sprites();
    benchmark::DoNotOptimize(ps1_r32(kKitWorldOt));
  }
  // Divides by the queue's capacity, not a measured count, so the figure holds only while the
  // frame fills the queue.
  state.counters["ns/sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEffectSpriteQueueCap,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SparkWorstFrameDrawQueue)->Unit(benchmark::kMicrosecond);

// The soft GPU rasterising the world table the drawing built.
void BM_SparkWorstFrameRaster(benchmark::State& state) {
  WorstFrame w;
  kit_soft_gpu();
  for (auto _ : state) {
    state.PauseTiming();
    w.frame();
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    Effect_draw_queued_sprites();
    state.ResumeTiming();
    // ClearOTagR links each entry to the one before it, so drawing starts at the last entry.
    DrawOTag(ps1_ptr<u32>(kKitWorldOt + 4 * (kWorldOtEntries - 1)));
  }
  state.counters["ns/quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEffectSpriteQueueCap,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SparkWorstFrameRaster)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocations: every new of the process goes through here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // Relaxed order is enough because no other data depends on the count. The default array new also
  // ends up here; direct malloc calls are not counted.
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so it has to go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
