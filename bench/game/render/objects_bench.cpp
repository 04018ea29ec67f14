// The object renderers: time per jointed model (twenty of them with their
// joints, through the pool walk) and per effect primitive (sprites and lines
// through the queue drawing).
#include <benchmark/benchmark.h>

#include <cstring>

#include "console/gpu/libgpu.h"
#include "tests/game/kit/jointed_kit.h"

namespace {

// Each benchmark starts here, so nothing a previous one left in RAM or scratch reaches it. The
// clears must come first: they would wipe out what the kit setup writes.
void fresh() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_cpu_time_enable(0);
  kit_render_setup();
  kit_math_tables();
  // The models below are laid at z 1200 to 1360, well under this limit.
  scratch<u16>(kScratchFarLimit) = 4000;
}

// Rewinds the primitive area and empties the ordering table. Without it each iteration would add
// its primitives after the last one's, until the area overran.
void reset_frame() {
  scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
}

// A box section: 6 quads, 4 triangles to a centre vertex, 9 vertices.
KitSection box_section(i16 h) {
  KitSection k;
  const i16 m = static_cast<i16>(-h);
  // Bit 0 of a corner's index picks +x, bit 1 +y and bit 2 +z, so 5 is (h, -h, h). Index 8 is the
  // centre.
  k.verts = {{m, m, m}, {h, m, m}, {m, h, m}, {h, h, m}, {m, m, h}, {h, m, h}, {m, h, h}, {h, h, h}, {0, 0, 0}};
  k.quads = {{{0, 0x1F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}, {{0, 0x1F, 0x1F00, 0x1F1F}, {5, 4, 7, 6}},
             {{0, 0x1F, 0x1F00, 0x1F1F}, {4, 0, 6, 2}}, {{0, 0x1F, 0x1F00, 0x1F1F}, {1, 5, 3, 7}},
             {{0, 0x1F, 0x1F00, 0x1F1F}, {4, 5, 0, 1}}, {{0, 0x1F, 0x1F00, 0x1F1F}, {2, 3, 6, 7}}};
  // The triangles join the four edges of the -z face to the centre.
  k.tris = {{{0, 0x1F, 0x1F00}, {0, 1, 8}}, {{0, 0x1F, 0x1F00}, {1, 3, 8}}, {{0, 0x1F, 0x1F00}, {3, 2, 8}},
            {{0, 0x1F, 0x1F00}, {2, 0, 8}}};
  k.tex_word = kKitPaletteField | kKitTexPage;
  return k;
}

// Twenty jointed models (4 big records of 20 joints, 16 records of 13 joints)
// spread across the view, each joint a box section under a turned matrix.
void BM_JointedModels(benchmark::State& state) {
  fresh();
  KitStage s;
  std::vector<KitSection> sections;
  for (u32 i = 0; i < 4; ++i) sections.push_back(box_section(static_cast<i16>(12 + 4 * i)));
  const Ps1Address mesh = kit_model_set_mesh(s, sections);
  // One mesh fills all three entries, so the faces are the same whichever is drawn.
  const Ps1Address set = kit_model_set(s, {mesh, mesh, mesh});
  u32 joints = 0;
  for (u32 r = 0; r < 20; ++r) {
    const bool big = r < 4;
    const i16 ox = static_cast<i16>(-800 + 80 * static_cast<i32>(r)), oz = static_cast<i16>(1200 + 40 * (r % 5));
    std::vector<KitJoint> js;
    const u32 n = big ? 20 : 13;
    for (u32 k = 0; k < n; ++k) {
      KitJoint j;
      j.section = static_cast<u8>(k % 4);
      j.pos = {static_cast<i16>(ox + 10 * static_cast<i32>(k % 3)), static_cast<i16>(-200 + 30 * static_cast<i32>(k)), oz};
      GteVectorShort a{static_cast<i16>(100 * k), static_cast<i16>(300 * k), 0, 0};
      RotMatrix(&a, &j.m);
      j.colour = k % 2 ? 0x3DEF : 0;
      js.push_back(j);
    }
    joints += n;
    // Records 0-3 take slots 0-3 of one pool and records 4-19 slots 0-15 of the other: 4 x 20 + 16
    // x 13 = 288 joints in all.
    kit_jointed(big ? kPool40 : kPool20, big ? r : r - 4, set, {ox, 0, oz}, r % 3 ? 0x2D6B : 0, js);
  }
  for (auto _ : state) {
    reset_frame();
    Model_draw_jointed_pools();
  }
  // Counts the last iteration's faces only, as each reset empties the table.
  state.counters["faces_drawn"] = static_cast<double>(kit_world_prims().size());
  // Twenty models per iteration, as a rate over the elapsed time and then inverted, gives time per
  // model.
  state.counters["ns_per_model"] =
      benchmark::Counter(20.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_joint"] =
      benchmark::Counter(static_cast<double>(joints), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JointedModels);

// A full queue: 192 sprites and 64 lines taken and drawn each frame.
void BM_EffectPrimitives(benchmark::State& state) {
  fresh();
  // Taking and filling the queue entries is timed along with the drawing.
  for (auto _ : state) {
    reset_frame();
    for (u32 i = 0; i < kEffectSpriteQueueCap; ++i) {
      u32* w;
      const i32 x = -600 + static_cast<i32>(i % 24) * 50, y = -300 + static_cast<i32>(i / 24) * 50;
      // Every fourth entry is a line, giving 64 of 256.
      if (i % 4 == 3) {
        w = prim_words(Effect_take_line_primitive());
        w[0] = xy_word(x + 20, y + 10);
        w[1] = 0x52104080u;
        w[2] = xy_word(x, y);
        w[3] = 0x010101u;
        w[4] = 1500u | 1520u << 16;
        w[6] = 0xE1000020u;
      } else {
        w = prim_words(Effect_take_sprite_primitive());
        w[1] = 0x2C808080u;
        w[2] = xy_word(x, y);
        w[3] = kKitPaletteField;
        w[4] = 1500u + i;
        w[5] = kKitTexPage << 16 | 0x1F;
        w[6] = 16;
        w[7] = 0x1F00;
        // Odd entries that reach this branch have i % 4 == 1, so 64 of the 192 sprites carry the
        // flag.
        w[8] = i % 2 ? kSpriteNoDepthCue : 0;
        w[9] = 0x1F1F;
      }
    }
    Effect_draw_queued_sprites();
  }
  state.counters["linked"] = static_cast<double>(kit_world_prims().size());
  state.counters["ns_per_primitive"] = benchmark::Counter(
      static_cast<double>(kEffectSpriteQueueCap), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EffectPrimitives);

}  // namespace

