// A full class-0x20 pool of wandering villagers on the town fixture's
// overlay: each frame a villager runs its mode, state and step dispatches, a
// ground height, a clip advance, a shadow and a contact request.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/game/stage/town/town_fixture.h"

namespace {

std::atomic<u64> g_allocs{0};

struct Town : TownTest {
  Town() {
    SetUp();
    pc_cpu_time_enable(0);
    overlay(3, 30);
    // Walks, stands, circles and turns, one pick in four each.
    for (u32 i = 0; i < 16; ++i) ps1_w8(block() + 0x6F0 + i, c_u8(i & 3));
    for (u32 s = 0; s < kPool20.slots; ++s)
      villager(5, {0, 0x03, 20, 20}, 200 + 110 * static_cast<i32>(s), -1, 400 + 90 * static_cast<i32>(s % 5),
               static_cast<i32>(256 * s), s);
    player_at(1000, -1, 1900, 0);
    frame_of_pool();
  }
  ~Town() override { TearDown(); }
  void TestBody() override {}
  // The villagers' part of the frame: the distances, the pool walk, the
  // queues emptied as the frame's later passes leave them.
  static void frame_of_pool() {
    ps1_w32(kShadowCountAddr, 0);
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_pools_update_distances();
    Actor_step_pool_20();
  }
};

void BM_WanderingVillagers(benchmark::State& state) {
  Town town;
  const u64 allocs_before = g_allocs.load();
  for (int i = 0; i < 100; ++i) Town::frame_of_pool();
  const u64 frame_allocs = g_allocs.load() - allocs_before;
  for (auto _ : state) Town::frame_of_pool();
  u32 away = 0;  // the villagers were stepped: they wandered off their home points
  for (u32 s = 0; s < kPool20.slots; ++s) {
    const Ps1Address r = kPool20.first + kPool20.size * s;
    away += Town::state(r) == 3 && (Town::pos(r)[0] != npc_work(r).home[0] || Town::pos(r)[2] != npc_work(r).home[2]);
  }
  state.counters["wandered"] = away;
  state.counters["villagers"] = kPool20.slots;
  state.counters["allocs/frame"] = static_cast<double>(frame_allocs) / 100.0;
  state.counters["ns/villager"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPool20.slots,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WanderingVillagers);

// A full class-0x20 pool of one other family on stage 0x10's overlay: walker
// NPCs (kind 52: gait by the player's distance, wavering turns, ground
// height, contacts) or flying creatures (kind 36: wander, bob, the way
// home from 128 away),
// spread over the kit's map, the player beside them.
enum class Kin { kWalkers, kFlyers };
struct Pool : TownTest {
  explicit Pool(Kin kin) {
    SetUp();
    pc_cpu_time_enable(0);
    const u8 kind = kin == Kin::kWalkers ? 52 : 36;
    if (kin == Kin::kWalkers) {
      walker_overlay(0x10, kind);
    } else {
      overlay(0x10, 30);
      constexpr Ps1Address kModes = 0x801146E8;
      kit_words(kModes, {game_fn_addr(&st10::Stg_leash_obj_init), game_fn_addr(&st10::Stg_leash_obj_wander),
                         game_fn_addr(&st10::Stg_leash_obj_release), game_fn_addr(&st10::Stg_leash_obj_return_home)});
      const i16 bob[8] = {0, 3, 6, 3, 0, -3, -6, -3};
      for (u32 i = 0; i < 8; ++i) ps1_store<i16>(kModes + 0x10 + 2 * i, bob[i]);
      kind_runs(kind, &st10::Stg_leash_obj_run);
    }
    const std::array<u8, 4> spawn = kin == Kin::kWalkers ? std::array<u8, 4>{0, 0, 2, 0x5A} : std::array<u8, 4>{0, 1, 0, 0};
    for (u32 s = 0; s < kPool20.slots; ++s) villager(kind, spawn, x_of(s), -1, z_of(s), static_cast<i32>(256 * s), s);
    player_at(1000, -1, 1900, 0);
    Town::frame_of_pool();
  }
  ~Pool() override { TearDown(); }
  // Where record s starts: rows of four over the middle of the map.
  static i32 x_of(u32 s) { return 600 + 250 * static_cast<i32>(s % 4); }
  static i32 z_of(u32 s) { return 600 + 250 * static_cast<i32>(s / 4); }
  void TestBody() override {}
};

void pool_frames(benchmark::State& state, Kin kin) {
  Pool pool(kin);
  const u64 allocs_before = g_allocs.load();
  for (int i = 0; i < 100; ++i) Town::frame_of_pool();
  const u64 frame_allocs = g_allocs.load() - allocs_before;
  for (auto _ : state) Town::frame_of_pool();
  u32 moved = 0, live = 0;  // they were stepped: off their start points, and still there
  for (u32 s = 0; s < kPool20.slots; ++s) {
    const Ps1Address r = kPool20.first + kPool20.size * s;
    moved += Pool::pos(r)[0] != Pool::x_of(s) || Pool::pos(r)[2] != Pool::z_of(s);
    live += Pool::act(r).flags != 0;
  }
  state.counters["moved"] = moved;
  state.counters["live"] = live;
  state.counters["allocs/frame"] = static_cast<double>(frame_allocs) / 100.0;
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPool20.slots,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_TownWalkers(benchmark::State& state) { pool_frames(state, Kin::kWalkers); }
void BM_TownFlyers(benchmark::State& state) { pool_frames(state, Kin::kFlyers); }
BENCHMARK(BM_TownWalkers);
BENCHMARK(BM_TownFlyers);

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
