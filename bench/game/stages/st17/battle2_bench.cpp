// The worst frame of the air battle's second battle: the multi-part boss
// in flight with its twelve hit points registered and sixteen points placed,
// its type-0 row table with all three groups on (72 glow sparks stepped and
// queued), its six-row sprite table, twelve drones in flight and the
// carrier's hull. The state is put back before every frame, so each frame is
// the same. The time is the object part of the play step with its sphere
// pair pass and frees.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/pickups.h"
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st17/air_battle.h"
#include "game/stages/st17/st17.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

using namespace st17;

constexpr Ps1Address kKinds40 = 0x801CC000, kKinds20 = 0x801CC400, kKinds60 = 0x801CC800, kParams = 0x801CCC00;
constexpr u8 kBossKind = 18, kRowsKind = 3, kDroneKind = 7, kCarrierKind = 10;
constexpr u32 kDrones = 12, kBones = 12;  // the joint matrices end at its work area

struct Saved {
  Ps1Address at;
  u32 bytes;
};
constexpr Saved kSaved[] = {{kPool40.first, 4 * 1444},      {kPool20.first, 16 * 960},
                            {kPool60.first, 32 * 268},      {kEffectBank0.first, 32 * 72},
                            {kEffectBank1.first, 32 * 72},  {0x8011BE00, 0x100}};

struct WorstFrame {
  u8 data[4 * 1444 + 16 * 960 + 32 * 268 + 64 * 72 + 0x100] = {};
  u32 masks[5] = {};
  Ps1Address boss = 0;

  // Kind k's routine list (one entry, or entry `slot` of a class-0x20
  // list, which is picked by the record's slot byte).
  static void kind(Ps1Address table, u8 k, u32 routine, u32 slot = 0) {
    const Ps1Address list = table + 0x80 + 8 * k;
    ps1_w32(table + 4 * k, list);
    ps1_w32(list + 4 * slot, routine);
  }

  WorstFrame() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    std::memset(g_scratch, 0, sizeof g_scratch);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    pc_cpu_time_enable(0);
    kit_render_setup();
    kit_math_tables();
    scratch<u16>(kScratchFarLimit) = 4000;
    Pool_reset_actor_pools(1);
    kit_stage(0x17, 0);
    kit_area_map(0);
    kit_view(0, -3000, -2000, 0, 0);
    psyq_srand(1);

    // Kinds: the boss and its row table (class 0x40), the carrier and the
    // sprite tables (class 0x20), the drones (class 0x60).
    ps1_w32(kScratchKindTable40, kKinds40);
    ps1_w32(kScratchKindTable20, kKinds20);
    ps1_w32(kScratchKindTable60, kKinds60);
    kind(kKinds40, kBossKind, game_fn_addr(St17_group_12_dispatch_f03_variant));
    kind(kKinds40, kRowsKind, game_fn_addr(St17_effect_rows_run));
    kind(kKinds20, kSpriteRowKind, game_fn_addr(st17::Stg_spark_class_run));
    kind(kKinds20, kCarrierKind, game_fn_addr(St17_step_type_0A_sub_1_actor), 1);
    kit_words(kCarrierTable + 4 * 29, {game_fn_addr(St17_init_row_table), game_fn_addr(St17_step_row_table_hits)});
    ps1_w32(kKinds60 + 4 * kDroneKind, game_fn_addr(St17_run_kind_07_drift_state));

    // The boss's routine and motion tables and stage data.
    kit_words(0x8011BE00, {0, game_fn_addr(St17_step_point_actor_state_and_clip),
                           game_fn_addr(St17_init_point_life_and_attachments),
                           game_fn_addr(St17_step_point_motion_phases), game_fn_addr(St17_step_timed_path_to_left_offset)});
    // Its flight: the opening path in every state (its own work is the same in
    // each; the drones are the bench's).
    const u32 path = game_fn_addr(St17_step_timed_depth_and_height_path);
    kit_words(0x8011BE14, {path, path, path, path, path, path, path, path, path, path, path});
    for (u32 j = 0; j < 16; ++j)
      kit_words(0x8011BE40 + 8 * j, {c_u16(200 * j - 1500) | u32(c_u16(-40 * i32(j))) << 16, c_u16(100 * j) | 400u << 16});
    ps1_w32(kKindParamTable40, kParams);
    ps1_w32(kParams + 4 * kBossKind, kParams + 0x80);
    kit_bytes(kParams + 0x80 + 8, std::array<u8, 6>{20, 9, 12, 12, 8, 4}.data(), 6);
    // The row tables' steps, sparks and writers.
    kit_words(0x8011B4F8 + 4, {game_fn_addr(St17_step_selected_effect_rows), game_fn_addr(St17_step_kind_1_effect_rows),
                               game_fn_addr(St17_step_kind_2_effect_rows), game_fn_addr(St17_step_kind_3_effect_rows)});
    kit_words(0x8011B50C, {game_fn_addr(St17_step_slow_growing_glow_spark), game_fn_addr(St17_step_glow_spark_rise_neg_x),
                           game_fn_addr(St17_step_glow_spark_rise_pos_x), game_fn_addr(St17_step_drifting_glow_spark),
                           game_fn_addr(St17_step_retiring_glow_spark), game_fn_addr(St17_step_fast_growing_glow_spark)});
    kit_words(0x8011B524, {game_fn_addr(Stg_spark_write_sprite_packet_B524),
                           game_fn_addr(Stg_spark_write_aged_sprite_packet_B524_slot1),
                           game_fn_addr(St17_spark_write_aged_sprite_packet_early),
                           game_fn_addr(Stg_spark_write_aged_sprite_packet_B524_slot3)});
    kit_words(0x8011AF14, {game_fn_addr(st17::Stg_spark_groups_step_by_health), game_fn_addr(st17::Stg_spark_groups_step_six),
                           game_fn_addr(st17::Stg_spark_groups_step), game_fn_addr(st17::Stg_spark_groups_step_six_always)});
    kit_words(0x8011AF14 + stg::kSparkMotionsAt,
              {game_fn_addr(st17::Stg_spark_step_rise_drift_z), game_fn_addr(st17::Stg_spark_step_rise_drift_neg_x_z),
               game_fn_addr(st17::Stg_spark_step_rise_drift_x_z), game_fn_addr(st17::Stg_spark_step_rise),
               game_fn_addr(st17::Stg_spark_step_slow_rise)});
    kit_words(0x8011AF14 + stg::kSparkWritersAt, {game_fn_addr(st17::Stg_spark_write_sprite_packet_AF38),
                                             game_fn_addr(st17::Stg_spark_write_aged_sprite_packet_AF38),
                                             game_fn_addr(st17::Stg_spark_write_aged_sprite_packet_early)});
    // The drones' tables.
    kit_words(0x8011C1F8, {game_fn_addr(St17_init_random_drift_motion), game_fn_addr(St17_step_kind_07_drift_motion),
                           game_fn_addr(St17_finish_kind_07_drift_motion)});
    kit_words(0x8011C204, {game_fn_addr(St17_step_actor_linear_drift), game_fn_addr(St17_step_actor_random_drift),
                           game_fn_addr(St17_step_target_drift)});

    // The boss's model: twelve jointed bones.
    std::vector<KitBone> bones(kBones);
    std::vector<std::array<i16, 3>> offsets(kBones + 1);
    for (u32 j = 1; j < kBones; ++j) {
      bones[j] = KitBone{0, 0, u8(j)};
      offsets[j] = {i16(100 * j), i16(-20 * j), i16(50 * j)};
    }
    KitClip clip;
    for (u32 f = 0; f < 30; ++f) clip.frames.push_back(KitFrame{0, 1, 0, u8(f + 1 == 30 ? 0x80 : 0)});
    clip.poses = {kit_pose({{0, 0, 0}})};
    kit_model_table(kAreaModelEntryTableAddr,
                    {{0x40, kBossKind, 0, kit_anim_data({clip}, bones, offsets, kKitAnimData + 0x8000)},
                     {0x20, kCarrierKind, 0, kit_anim_data({clip}, {KitBone{}}, {{0, 0, 0}}, kKitAnimData + 0xA000)}});

    // The carrier under the player, with its hull standing.
    const Ps1Address carrier = Pool_take_class20_actor();
    ps1_w8(carrier, 1);
    ps1_w8(carrier + 2, kCarrierKind);
    ps1_w8(carrier + 4, 1);
    ps1_store<i16>(kHullHealth, 400);
    ps1_store<i16>(kHullHealthMax, 400);

    // The boss, started, with all three row groups on and every row grown to
    // eight sparks.
    boss = Pool_take_class40_actor();
    ps1_w8(boss, 1);
    ps1_w8(boss + 2, kBossKind);
    ps1_w8(boss + 3, 1);
    ps1_store<i16>(boss + 0x16, -3072);
    ps1_store<i16>(boss + 0x18, 6144);
    ps1_w32(boss + 0x20, static_cast<u32>(-3072 * 65536));
    ps1_w32(boss + 0x24, static_cast<u32>(6144 * 65536));
    frame_logic();
    ps1_w8(ps1_r32(boss + 0x3C0 + 0x0C) + 0x0C, 7);
    for (int f = 0; f < 80; ++f) frame_logic();

    // Twelve drones in flight: sideways ones both ways and homing ones.
    for (u32 n = 0; n < kDrones; ++n) {
      const Ps1Address d = func_80031518();
      ps1_w8(d, 1);
      ps1_w8(d + 2, kDroneKind);
      ps1_w8(d + 3, c_u8(n % 3));
      ps1_w8(d + 0x0C, c_u8(n % 3 == 2 ? n % 8 : n & 1));
      ps1_w8(d + 0x0F, 9);
      ps1_store<i16>(d + 0x14, c_s16(300 + 130 * static_cast<i32>(n)));
      ps1_store<i16>(d + 0x16, -2500);
      ps1_store<i16>(d + 0x18, 1000);
      if (n % 3 == 2) ps1_w32(d + 0xCC, 0x800B5558);
    }
    for (int f = 0; f < 2; ++f) frame_logic();  // started and flying, well inside the area

    u8* at = data;
    for (const Saved& s : kSaved) {
      std::memcpy(at, ps1_to_host(s.at), s.bytes);
      at += s.bytes;
    }
    const ObjectPool* pools[5] = {&kPool40, &kPool20, &kPool60, &kEffectBank0, &kEffectBank1};
    for (int i = 0; i < 5; ++i) masks[i] = ps1_r32(pools[i]->occupancy);
  }
  void restore() {
    const u8* at = data;
    for (const Saved& s : kSaved) {
      std::memcpy(ps1_to_host(s.at), at, s.bytes);
      at += s.bytes;
    }
    const ObjectPool* pools[5] = {&kPool40, &kPool20, &kPool60, &kEffectBank0, &kEffectBank1};
    for (int i = 0; i < 5; ++i) ps1_w32(pools[i]->occupancy, masks[i]);
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    kit_sound_queue_reset();
    psyq_srand(1);
  }
  static void steps() {
    Nearobj_state_clear();
    Hit_queues_reset();
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    kit_sound_queue_reset();
    Actor_pools_update_distances();
    Actor_step_pool_40();
    Actor_step_pool_20();
    Actor_step_pool_60();
  }
  static void pairs() {
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
  }
  static void frame_logic() {
    steps();
    pairs();
  }
  void frame() {
    restore();
    frame_logic();
  }
};

void BM_Battle2WorstFrame(benchmark::State& state) {
  WorstFrame w;
  w.restore();
  WorstFrame::steps();
  const u32 spheres = ps1_r32(kNearObjectCountAddr), sprites = ps1_r32(kEffectSpriteCountAddr);
  WorstFrame::pairs();
  const u32 drones = static_cast<u32>(__builtin_popcount(ps1_r32(kPool60.occupancy)));
  for (auto _ : state) w.frame();
  state.counters["sprites"] = sprites;
  state.counters["spheres"] = spheres;
  state.counters["drones"] = drones;
}
BENCHMARK(BM_Battle2WorstFrame)->Unit(benchmark::kMicrosecond);

// The put-back alone, to take from the frame's time.
void BM_Battle2WorstFrameRestore(benchmark::State& state) {
  WorstFrame w;
  for (auto _ : state) {
    w.restore();
    benchmark::DoNotOptimize(ps1_r32(kPool40.first));
  }
}
BENCHMARK(BM_Battle2WorstFrameRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
