// A main-gate arena frame: the boss at the height of its ground quakes (the
// glow following its joints, ring dust and a spark each frame, a 16-bone
// pose built and its eighteen joint spheres queued), two beams at their full
// length of 64 (64 map tests each, their capsules queued), the arena foe
// bobbing with its four limbs on their joints, and a full effect sprite queue
// of 256 drawn. The state is put back before every frame, so
// each frame is the same. The time is the object part of the play step with
// its sphere pair pass and frees, then the sprite queue's draw.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/pickups.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

using namespace st1a;

constexpr Ps1Address kKinds40 = 0x801CC000, kKinds60 = 0x801CC400, kParams = 0x801CC800, kIdleRow = 0x80008200;
constexpr u8 kBeamKind = 0x20, kOwnerKind = 0x40;
constexpr u32 kBones = 16;
// The arena foe: its kind and its limbs', its class-0x40 kind list, its
// params (hit points 10, knock-back 50, hit values) and probe, and the stage
// data tables its states read.
constexpr u8 kFoeKind = 0x13, kLimbKind = 0x34;
constexpr Ps1Address kFoeList = 0x801CC180, kFoeRow = 0x80008210, kLimbRow = 0x80008220, kFoeProbe = 0x801CCA00;
constexpr Ps1Address kFoeStates = 0x80132DAC, kFoeProbeRows = 0x80132DE4, kFoeFlagWords = 0x80132DF0;
constexpr Ps1Address kFoeOpening = 0x80132EBC, kFoeHigh = 0x80132EC4, kFoeLow = 0x80132ECC;
constexpr Ps1Address kFoeCandidates = 0x80132EDC, kLimbStates = 0x8013917C;
constexpr u8 kFoeParams[] = {10, 50, 0x21, 0x22, 0x23, 0x24, 0x25};

i32 foe_kind(Ps1Address r) {
  if (ps1_r8(r + 8) == 0)
    Stg_foe_init_combat_actor(r);
  else
    Stg_foe_step_combat_actor(r);
  ps1_w32(r + 0x458, 0);  // the kind's frame clears the hit word after the foe read it
  return 0;
}
i32 limb_kind(Ps1Address r) {
  return ps1_r8(r + 8) == 0 ? Stg_init_owner_driven_part(r) : Stg_step_owner_driven_part(r);
}

struct Saved {
  Ps1Address at;
  u32 bytes;
};
constexpr Saved kSaved[] = {{kPool40.first, 4 * 1444},     {kPool60.first, 32 * 268}, {kEffectBank0.first, 32 * 72},
                            {kEffectBank1.first, 32 * 72}, {kHudWorkAddr, 216}};

struct ArenaFrame {
  u8 data[4 * 1444 + 32 * 268 + 64 * 72 + 216] = {};
  u32 masks[4] = {};
  u32 limbs = 0;  // of the arena foe's four
  KitRows rows;

  static Ps1Address record60(u8 kind, i16 x, i16 y, i16 z) {
    const Ps1Address r = func_80031518();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    const i16 p[3] = {x, y, z};
    for (u32 a = 0; a < 3; ++a) {
      ps1_store<i16>(r + 0x14 + 2 * a, p[a]);
      ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(p[a], 16)));
    }
    return r;
  }
  // A beam's owner whose matrix turns the beam's own pitch back: it lies along -z.
  static Ps1Address owner(i16 x, i16 z) {
    const Ps1Address o = record60(kOwnerKind, x, -100, z);
    const GteVectorShort a{-1024, 0, 0, 0};
    GteMatrix m{};
    RotMatrixYXZ(&a, &m);
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) ps1_store<i16>(o + 0x8C + 6 * i + 2 * j, m.m[i][j]);
    return o;
  }

  ArenaFrame() {
    std::memset(ps1ram, 0, sizeof ps1ram);
    std::memset(g_scratch, 0, sizeof g_scratch);
    pc_r4_install(&pc_r4_main_table);
    pc_r4_install_overlays(&pc_r4_overlay_set);
    pc_cpu_time_enable(0);
    kit_render_setup();
    kit_math_tables();
    scratch<u16>(kScratchFarLimit) = 4000;
    Pool_reset_actor_pools(1);
    kit_stage(0x1A, 0);
    kit_area_map(0);
    // Open ground of 20 x 20 cells, room for the beams' 64 steps.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 20, 20, kKitAreaCells};
    KitMap(20, 20, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain_all();
    kit_view(0, -1500, -1500, 0, 0);
    rows.add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows.add(kFoeRow, &foe_kind, "arena foe kind");
    rows.add(kLimbRow, &limb_kind, "limb kind");
    rows.install();
    psyq_srand(1);

    // Kinds: the boss (class 0x40); the beams, their owners and the boss's
    // objects (class 0x60).
    ps1_w32(kScratchKindTable40, kKinds40);
    ps1_w32(kKinds40 + 4 * kBossKind, kKinds40 + 0x100);
    ps1_w32(kKinds40 + 0x100, game_fn_addr(MainGate_step_kind_16_actor));
    ps1_w32(kScratchKindTable60, kKinds60);
    for (u32 k = 0; k < 0x60; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kKinds60 + 4 * kBeamKind, game_fn_addr(MainGate_step_owner_aimed_mover));
    ps1_w32(kKinds40 + 4 * kFoeKind, kFoeList);
    ps1_w32(kFoeList + 4 * 2, kFoeRow);
    ps1_w32(kKinds60 + 4 * kLimbKind, kLimbRow);
    ps1_w32(kKindParamTable40, kParams);
    ps1_w32(kParams + 4 * kBossKind, kParams + 0x80);
    ps1_w8(kParams + 0x80 + 8, 64);
    ps1_w32(kParams + 4 * kFoeKind, kParams + 0xC0);
    kit_bytes(kParams + 0xC0 + 8, kFoeParams, sizeof kFoeParams);
    kit_box(kFoeProbe, -64, 64, -64, 64, -100, 0);
    kit_words(kFoeProbeRows, {0, kFoeProbe, 0});
    kit_words(kFoeFlagWords, {0x01000000, 0x02000000, 0x04000000});
    kit_words(kFoeStates, {game_fn_addr(Stg_foe_step_idle_bob), game_fn_addr(Stg_foe_step_hop_attack),
                           game_fn_addr(Stg_foe_step_fade_reappear), game_fn_addr(Stg_foe_step_spinning_rings),
                           game_fn_addr(Stg_foe_step_spin_and_fade), game_fn_addr(Stg_foe_step_drop_to_ground),
                           game_fn_addr(Stg_foe_step_sequential_rings),
                           game_fn_addr(St1a_bob_one_cycle_then_set_flag_58)});
    kit_words(kLimbStates, {game_fn_addr(MainGate_step_foe_part_idle), game_fn_addr(Stg_step_part_drop_and_rise),
                            game_fn_addr(MainGate_step_foe_part_drop_and_return),
                            game_fn_addr(MainGate_move_and_reattach_foe_part)});
    // Weights that keep it bobbing: the benchmark's frame is its common one.
    for (const Ps1Address w : {kFoeOpening, kFoeHigh, kFoeLow}) kit_bytes(w, std::array<u8, 5>{1, 0, 0, 0, 0}.data(), 5);
    kit_bytes(kFoeCandidates, std::array<u8, 5>{2, 3, 4, 5, 6}.data(), 5);
    kit_words(kBossModes, {game_fn_addr(MainGate_kind_16_mode_0_init), game_fn_addr(MainGate_kind_16_mode_1_step),
                           game_fn_addr(MainGate_step_kind_16_joint_bursts)});
    kit_words(kBossStates,
              {game_fn_addr(Stg_boss_step_opening_wait), game_fn_addr(Stg_boss_step_select_attack),
               game_fn_addr(Stg_boss_step_charge_attack), game_fn_addr(Stg_boss_step_leap_attack),
               game_fn_addr(Stg_boss_step_aimed_shot_volley), game_fn_addr(Stg_boss_step_release_linked_object),
               game_fn_addr(Stg_boss_step_alternating_quakes), game_fn_addr(Stg_boss_step_enter_defeat)});
    // Its spheres on joints 0-15, their values, and the ring of the quakes.
    for (u32 i = 0; i < kBossSpheresACount + kBossSpheresBCount; ++i) {
      const Ps1Address e = i < kBossSpheresACount ? kBossSpheresA + 8 * i : kBossSpheresB + 8 * (i - 8);
      kit_bytes(e, std::array<u8, 8>{u8(4 * i), 0, 0, 0, u8(20), 0, u8(60 + 4 * i), u8(i % kBones)}.data(), 8);
    }
    for (u32 i = 0; i < 16; ++i) ps1_w32(kBossSphereValues + 4 * i, 0x4080000u | (4 + i));
    for (u32 a = 0; a < 64; ++a) {
      ps1_store<i16>(kRingX + 2 * a, c_s16(c_sra(c_mul(rsin(c_sll(static_cast<i32>(a), 6)), 600), 8)));
      ps1_store<i16>(kRingZ + 2 * a, c_s16(c_sra(c_mul(rcos(c_sll(static_cast<i32>(a), 6)), 600), 8)));
    }

    // The boss's model: sixteen jointed bones and twenty clips; the quakes'
    // charge-up clip (8) holds on its last keyframe, 49.
    std::vector<KitBone> bones(kBones);
    std::vector<std::array<i16, 3>> offsets(kBones + 1);
    for (u32 j = 1; j < kBones; ++j) {
      bones[j] = KitBone{0, u8(j - 1), u8(j)};
      offsets[j] = {i16(j & 1 ? 60 : -60), i16(-40), i16(10 * j)};
    }
    std::vector<KitClip> clips(20);
    for (u32 c = 0; c < clips.size(); ++c) {
      const u32 frames = c == 8 ? 50 : 10;
      for (u32 f = 0; f < frames; ++f) clips[c].frames.push_back(KitFrame{u8(f), 1, 0, u8(f + 1 == frames ? 0xFF : 0)});
      for (u32 f = 0; f < frames; ++f) clips[c].poses.push_back(kit_pose({{0, i16(8 * f), 0}}));
    }
    KitAnimData beam_model{};
    beam_model.model = 0x801C0800;
    const KitAnimData boss_model = kit_anim_data(clips, bones, offsets, kKitAnimData + 0x8000);
    std::vector<KitClip> foe_clips(17);
    for (KitClip& c : foe_clips) {
      for (u32 f = 0; f < 12; ++f) c.frames.push_back(KitFrame{0, 1, 0, u8(f + 1 == 12 ? 0xFF : 0)});
      c.poses = {kit_pose({{0, 0, 0}})};
    }
    const KitAnimData foe_model =
        kit_anim_data(foe_clips, {KitBone{}}, {{0, 0, 0}}, (boss_model.end + 0xFF) & ~Ps1Address{0xFF});
    kit_model_table(kStageModelEntryTableAddr, {{0x40, kBossKind, 0, boss_model},
                                                {0x40, kFoeKind, 0, foe_model},
                                                {0x60, kBeamKind, 0, beam_model}});

    // The player in the arena; the boss spawned, set up and into its quakes'
    // charge-up, at its last keyframe with the glow grown.
    FoeTestPlayer();
    const Ps1Address boss = MainGate_spawn_kind_16_hud_actor();
    frame_logic();
    ps1_store<i16>(boss + 0x56, c_s16(Bearing_between_svec(boss + 0x14, kPlayerPosAddr)));
    ps1_w8(boss + kRecState, 6);
    for (int f = 0; f < 62; ++f) {
      scratch<u16>(kScratchFrameCounter) = static_cast<u16>(f | 1);
      frame_logic();
      free_effects_of(0x1D, 0x22);
    }

    // The arena foe beside the boss, set up with its four limbs on their joints.
    {
      const Ps1Address foe = Pool_take_class40_actor();
      auto& o = ps1_rec<ObjectHeader>(foe);
      o.flags = 1;
      o.kind = kFoeKind;
      o.slot = 2;
      o.spawn[3] = 1;
      o.enable |= 0x20;
      const i16 at[3] = {1800, -97, 2600};
      for (u32 a = 0; a < 3; ++a) {
        ps1_store<i16>(foe + 0x14 + 2 * a, at[a]);
        ps1_w32(foe + 0x1C + 4 * a, static_cast<u32>(c_sll(at[a], 16)));
      }
      for (u32 j = 1; j < 16; ++j) {
        ps1_store<i16>(foe + 0x180 + 8 * j, c_s16(at[0] + 10 * static_cast<i32>(j)));
        ps1_store<i16>(foe + 0x182 + 8 * j, c_s16(-300 - static_cast<i32>(j)));
        ps1_store<i16>(foe + 0x184 + 8 * j, at[2]);
      }
      for (int f = 0; f < 3; ++f) frame_logic();
      for (u32 i = 0; i < 4; ++i) limbs += ps1_r32(foe + 0x498 + 4 * i) != 0;
    }

    // Two beams grown to their full length.
    for (const i16 x : {5000, 5600}) {
      const Ps1Address b = record60(kBeamKind, 0, 0, 0);
      ps1_w8(b + 0x0C, ps1_r8(owner(x, 9000) + 1));
      MainGate_init_owner_aimed_mover(b);
    }
    for (int f = 0; f < 9; ++f) frame_logic();

    u8* at = data;
    for (const Saved& s : kSaved) {
      std::memcpy(at, ps1_to_host(s.at), s.bytes);
      at += s.bytes;
    }
    const ObjectPool* pools[4] = {&kPool40, &kPool60, &kEffectBank0, &kEffectBank1};
    for (int i = 0; i < 4; ++i) masks[i] = ps1_r32(pools[i]->occupancy);
  }
  static void FoeTestPlayer() {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    p.pos[0] = 0, p.pos[1] = 0, p.pos[2] = 1600;
    p.pos_fx[2] = 1600 << 16;
    p.life = 100;
  }
  static void free_effects_of(u8 kind, u8 subtype) {
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind && ps1_r8(a + 3) == subtype) func_80031988(a);
    }
  }
  void restore() {
    const u8* at = data;
    for (const Saved& s : kSaved) {
      std::memcpy(ps1_to_host(s.at), at, s.bytes);
      at += s.bytes;
    }
    const ObjectPool* pools[4] = {&kPool40, &kPool60, &kEffectBank0, &kEffectBank1};
    for (int i = 0; i < 4; ++i) ps1_w32(pools[i]->occupancy, masks[i]);
    kit_sound_queue_reset();
    psyq_srand(1);
    scratch<u16>(kScratchFrameCounter) = 1;
  }
  static void steps() {
    Nearobj_state_clear();
    Hit_queues_reset();
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    kit_sound_queue_reset();
    Actor_pools_update_distances();
    Actor_step_pool_40();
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
  // The frame's effect sprites: the queue filled to its 256 and drawn.
  static void sprites() {
    for (u32 n = 0;; ++n) {
      const Ps1Address p = Effect_take_sprite_primitive();
      if (p == 0) break;
      const i32 x = static_cast<i32>(n % 16) * 120 - 900, z = 600 + static_cast<i32>(n / 16) * 90;
      ps1_w32(p + 0x04, 0x2E808080);
      ps1_w32(p + kSpriteXY, static_cast<u32>(c_u16(x)) | static_cast<u32>(c_u16(-300)) << 16);
      ps1_w32(p + 0x0C, 0x3D480000u);
      ps1_w32(p + kSpriteZ, static_cast<u32>(z));
      ps1_w32(p + 0x14, 0x002E001Fu);
      ps1_w32(p + kSpriteHalf, 24);
      ps1_w32(p + 0x1C, 0x1F00);
      ps1_w32(p + kSpriteFlags, 0);
      ps1_w32(p + 0x24, 0x1F1F);
    }
    Effect_draw_queued_sprites();
  }
  void frame() {
    restore();
    frame_logic();
    sprites();
  }
};

void BM_ArenaFrame(benchmark::State& state) {
  ArenaFrame w;
  w.restore();
  ArenaFrame::steps();
  const u32 spheres = ps1_r32(kNearObjectCountAddr);
  ArenaFrame::pairs();
  const u32 queued = ps1_r32(kEffectSpriteCountAddr);
  u32 sprites = 0;
  while (Effect_take_sprite_primitive() != 0) ++sprites;
  sprites += queued;
  for (auto _ : state) w.frame();
  state.counters["spheres"] = spheres;
  state.counters["sprites"] = sprites;
  state.counters["limbs"] = w.limbs;
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond);

// The put-back alone, to take from the frame's time.
void BM_ArenaFrameRestore(benchmark::State& state) {
  ArenaFrame w;
  for (auto _ : state) {
    w.restore();
    benchmark::DoNotOptimize(ps1_r32(kPool40.first));
  }
}
BENCHMARK(BM_ArenaFrameRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
