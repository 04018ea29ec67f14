// The two costliest loops of a play frame: the sphere pair pass over a full
// near-object queue, and the contact pass of every target against every
// solid request.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kHitWords = 0x80130000;  // 16 bytes an owner

void fresh_ram() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_math_tables();
  Pool_reset_actor_pools(1);
  Nearobj_state_clear();
  // The player far from everything: the target picks pass every sphere over.
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[0] = -30000;
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[2] = -30000;
}

// A queue laid out once and put back before every pass.
struct SphereScene {
  u8 queue[64 * 12];
  u8 values[64 * 4];
  u32 count = 0;
  u32 pairs = 0;  // pairs whose classes meet and whose owners differ
  void save(u8 matrix_row_all) {
    for (u32 r = 0; r < 8; ++r) ps1_w8(kClassMatrixAddr + r, matrix_row_all);
    count = ps1_r32(kNearObjectCountAddr);
    std::memcpy(queue, ps1_to_host(kNearObjectQueueAddr), sizeof queue);
    std::memcpy(values, ps1_to_host(kNearObjectValuesAddr), sizeof values);
    pairs = 0;
    for (u32 i = 0; i < count;) {
      const u32 ie = (ps1_r16(kNearObjectQueueAddr + 12 * i + 6) >> 9 & 3) ? i + 1 : i;
      for (u32 j = ie + 1; j < count;) {
        const u32 gi = ps1_r8(kNearObjectQueueAddr + 12 * i + 11), gj = ps1_r8(kNearObjectQueueAddr + 12 * j + 11);
        const u32 ci = ps1_r16(kNearObjectQueueAddr + 12 * i + 6) >> 13, cj = ps1_r16(kNearObjectQueueAddr + 12 * j + 6) >> 13;
        if (gi != gj && (ps1_r8(kClassMatrixAddr + ci) & (0x80u >> cj))) ++pairs;
        j += (ps1_r16(kNearObjectQueueAddr + 12 * j + 6) >> 9 & 3) ? 2 : 1;
      }
      i = ie + 1;
    }
  }
  void restore() const {
    std::memcpy(ps1_to_host(kNearObjectQueueAddr), queue, sizeof queue);
    std::memcpy(ps1_to_host(kNearObjectValuesAddr), values, sizeof values);
    ps1_w32(kNearObjectCountAddr, count);
    std::memset(ps1_to_host(kHitWords), 0, 64 * 16);
  }
};

Ps1Address point(u32 n, i32 x, i32 y, i32 z) {
  const Ps1Address a = 0x80131000 + 8 * n;
  ps1_rec<GteVectorShort>(a) = {c_s16(x), c_s16(y), c_s16(z), 0};
  return a;
}

// 32 moving spheres sampled every eighth (81 sample pairs a pair at most),
// starting in one cluster so that every pair passes the quick reject, and
// flying apart in all directions: most pairs meet at no sample.
void dense_sweeps(SphereScene& s) {
  fresh_ram();
  std::mt19937 rng(7);
  std::uniform_int_distribution<i32> off(-400, 400), dir(-1, 1);
  for (u32 n = 0; n < 32; ++n) {
    const i32 x = off(rng), y = off(rng), z = off(rng);
    const i32 r = 4 * (60 + static_cast<i32>(n % 4));
    Nearobj_append_pair(point(2 * n, x, y, z), r, point(2 * n + 1, x + 1800 * dir(rng), y + 1800 * dir(rng), z + 1800 * dir(rng)),
                        8, 3 << 9, (n & 7) << 13, n + 1, kHitWords + 16 * n, 0x08000001, 0, 0);
  }
  s.save(0xFF);
}

// 64 plain spheres over a room: 2,016 pairs of one sample each.
void plain_room(SphereScene& s, u8 matrix) {
  fresh_ram();
  std::mt19937 rng(11);
  std::uniform_int_distribution<i32> pos(-1500, 1500), rad(8, 120);
  for (u32 n = 0; n < 64; ++n)
    func_800341BC(point(n, pos(rng), pos(rng) / 4, pos(rng)), rad(rng), 0, (n & 7) << 13, static_cast<i32>(n + 1),
                  kHitWords + 16 * n, 0x04000001, 0, 0);
  s.save(matrix);
}

void run_pairs(benchmark::State& state, const SphereScene& s) {
  for (auto _ : state) {
    s.restore();
    Nearobj_collide_pairs();
  }
  state.counters["pairs"] = s.pairs;
  state.counters["ns/pair"] = benchmark::Counter(static_cast<double>(state.iterations()) * s.pairs,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PairPassDenseSweeps(benchmark::State& state) {
  SphereScene s;
  dense_sweeps(s);
  run_pairs(state, s);
}
BENCHMARK(BM_PairPassDenseSweeps);

void BM_PairPassPlainRoom(benchmark::State& state) {
  SphereScene s;
  plain_room(s, 0xFF);
  run_pairs(state, s);
}
BENCHMARK(BM_PairPassPlainRoom);

// The same room with a play class matrix: foes meet the player's classes only.
void BM_PairPassPlainRoomPlayMatrix(benchmark::State& state) {
  SphereScene s;
  plain_room(s, 0x30);
  run_pairs(state, s);
}
BENCHMARK(BM_PairPassPlainRoomPlayMatrix);

// Contacts: 64 targets (pools 0x10, 0x60 and the crates of pool 0x20)
// against 64 solid requests of 16 crates: every pair tested, many pushed.
struct ContactScene {
  std::unique_ptr<KitMap> map;
  u32 targets = 0, requests = 0;
  u8 requests_image[64 * 12];
  Ps1Address target_list[64];
  u8 heads[64][0xC4];  // each target's fields up to its carrier word, as laid out
};

constexpr Ps1Address kModel = 0x80132000, kGroups = 0x80132010, kParts = 0x80132040, kBodyBox = 0x80132080;

void place(Ps1Address rec, i32 x, i32 y, i32 z, i32 dx) {
  auto& r = ps1_rec<ObjectRecord>(rec);
  const i32 p[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    const i32 q = p[a] - (a == 0 ? dx : 0);
    r.pos[a] = c_s16(p[a]);
    r.pos_fx[a] = p[a] << 16;
    r.prev_pos[a] = c_s16(q);
    r.prev_pos_fx[a] = q << 16;
  }
}

void contact_scene(ContactScene& c) {
  fresh_ram();
  c.map = std::make_unique<KitMap>(4, 4);
  Hit_queues_reset();
  kit_box(kBodyBox, -20, 20, -20, 20, -60, 0);
  ps1_w32(kModel, kGroups);
  ps1_rec<MapPartGroup>(kGroups) = {-100, 100, -100, 100, kParts, 1};
  ps1_rec<MapPartGroup>(kGroups + 16) = {0, 0, 0, 0, 0, 0};
  ps1_rec<MapPart>(kParts) = {-100, 0, 1, 0};
  std::mt19937 rng(5);
  std::uniform_int_distribution<i32> jitter(-140, 140);
  auto grid = [](u32 k, i32 axis) { return 300 + 300 * static_cast<i32>(axis == 0 ? k % 4 : k / 4); };
  Ps1Address crates[16];
  for (u32 n = 0; n < 16; ++n) {
    crates[n] = kit_place(kPool20, n, 1);
    ps1_rec<ActorRecord>(crates[n]).model = kModel;
    ps1_rec<ObjectRecord>(crates[n]).collision_vec = kBodyBox;
    place(crates[n], grid(n, 0), 0, grid(n, 2), 0);
  }
  for (u32 r = 0; r < 64; ++r) func_80051B68(crates[r % 16], (r & 1) ? 2 : 0, -1, 0);
  for (u32 t = 0; t < 64; ++t) {
    Ps1Address rec;
    if (t < 48) {
      rec = t < 16 ? kit_place(kPool10, t, 1) : kit_place(kPool60, t - 16, 1);
      ps1_rec<ObjectRecord>(rec).collision_vec = kBodyBox;
      place(rec, grid(t % 16, 0) + jitter(rng), 0, grid(t % 16, 2) + jitter(rng), 12);
    } else {
      rec = crates[t - 48];
    }
    c.target_list[t] = rec;
    std::memcpy(c.heads[t], ps1_to_host(rec), 0xC4);
  }
  c.targets = 64;
  c.requests = 64;
  std::memcpy(c.requests_image, ps1_to_host(kContactQueueAddr), sizeof c.requests_image);
}

void BM_ContactPassCrates(benchmark::State& state) {
  ContactScene c;
  contact_scene(c);
  for (auto _ : state) {
    for (u32 t = 0; t < c.targets; ++t) std::memcpy(ps1_to_host(c.target_list[t]), c.heads[t], 0xC4);
    std::memcpy(ps1_to_host(kContactQueueAddr), c.requests_image, sizeof c.requests_image);
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr + 12 * c.requests);
    for (u32 t = 0; t < c.targets; ++t) Hit_queue_target(c.target_list[t]);
    Contact_run_queue();
  }
  const double contacts = static_cast<double>(c.targets) * c.requests;
  state.counters["contacts"] = contacts;
  state.counters["ns/contact"] = benchmark::Counter(static_cast<double>(state.iterations()) * contacts,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContactPassCrates);

}  // namespace
