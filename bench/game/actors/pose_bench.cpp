// Per-frame animation and shadow work: one jointed record's clip step, pose
// unpack and 24-joint build, and the draw of a full shadow queue (64 quads,
// five projections each).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

void fresh() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_render_setup();
  kit_math_tables();
  scratch<u16>(kScratchFarLimit) = 4000;
}

// A class-0x40 record of 24 joints (each hanging from the one before it,
// with its own offset and angles), a clip of eight one-frame keyframes of
// arbitrary angles, per-joint scales on.
Ps1Address big_actor() {
  std::mt19937 rng(0xB0DE);
  std::vector<std::array<u8, 128>> poses;
  for (u32 k = 0; k < 8; ++k) {
    std::vector<std::array<i16, 3>> e(25);
    for (auto& a : e)
      for (auto& v : a) v = static_cast<i16>(rng() & 0xFFF);
    poses.push_back(kit_pose(e));
  }
  std::vector<KitFrame> frames;
  for (u8 k = 0; k < 8; ++k) frames.push_back(KitFrame{k, 1, 0, static_cast<u8>(k == 7 ? 0x80 : 0)});
  std::vector<KitBone> bones(24);
  std::vector<std::array<i16, 3>> offsets(24);
  for (u32 j = 1; j < 24; ++j) {
    bones[j] = KitBone{0, static_cast<u8>(j - 1), static_cast<u8>(j)};
    offsets[j] = {static_cast<i16>(j * 3), static_cast<i16>(-40), static_cast<i16>(j)};
  }
  const Ps1Address rec = kit_place(kPool40, 0, 3, 1);
  ps1_w8(rec + 1, 0x40);
  for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x158 + 2 * a, 4096);
  Actor_reset_24_joint_scales(rec);
  kit_anim(rec, {KitClip{frames, poses}}, bones, offsets);
  func_800322A8(rec, 0, 0);
  return rec;
}

void BM_JointedRecordPose(benchmark::State& state) {
  fresh();
  const Ps1Address rec = big_actor();
  for (auto _ : state) {
    func_80032488(rec);
    benchmark::DoNotOptimize(ps1_r32(rec + 0x180));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("ns per record (clip step, unpack, 24 joints)");
}
BENCHMARK(BM_JointedRecordPose);

void BM_ShadowQueueDraw(benchmark::State& state) {
  fresh();
  kit_view(0, -1536, 0, 0, -1024);
  std::mt19937 rng(0x5AD0);
  ShadowEntry queue[kShadowEntries];
  for (ShadowEntry& e : queue)
    e = ShadowEntry{static_cast<i16>(static_cast<i32>(rng() % 1200) - 600), 0,
                    static_cast<i16>(static_cast<i32>(rng() % 900) - 450), c_u16(8 << 12 | (rng() & 0xFFF)),
                    c_u16(32 + rng() % 200), static_cast<i16>(rng() % 500)};
  for (auto _ : state) {
    std::memcpy(ps1_to_host(kShadowQueueAddr), queue, sizeof queue);
    ps1_w32(kShadowCountAddr, kShadowEntries);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Shadow_draw_queue();
    benchmark::DoNotOptimize(scratch<u32>(kScratchPrimNext));
  }
  state.SetItemsProcessed(state.iterations() * kShadowEntries);
  state.SetLabel("ns per shadow");
}
BENCHMARK(BM_ShadowQueueDraw);

}  // namespace
