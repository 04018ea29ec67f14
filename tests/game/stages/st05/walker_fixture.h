// Downtown's walker as the raid lays it out: stage 5 loaded over a 16 x 16-cell
// map of open ground (a wall cell and a breakable tile placed by tests), the
// walker's mode and state tables naming this build's rows, a class-0x40 kind
// running its frame routine, its KindParamRecord (life 4 x 64, stagger 5 x 4,
// contact damage 12, thresholds 2 x 64 and 1 x 64), synthetic zone tables
// (four home zones around a centre zone 1 at (4096, 4096)) with response rows
// a test may rewrite, and a 14-joint model whose clips end on their fourth
// frame (clip 16 on its sixth, clip 67 on its eighteenth).
#pragma once
#include <array>
#include <vector>

#include "game/stages/st05/walker.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class WalkerTest : public ObjectTest {
 protected:
  static constexpr u8 kKind = 0x21;
  static constexpr Ps1Address kParams = 0x801D1800;
  static constexpr i32 kZone[4][2] = {{1024, 1024}, {4096, 4096}, {7168, 1024}, {1024, 7168}};

  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(5, 0);
    map_.emplace(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    map_->terrain_all(0);
    for (u32 s = 0; s < kSequenceSlots; ++s) ps1_w8(kSequenceSlotAddr + 8 * s + 2, 0xFF);
    using namespace st05;
    kit_words(kWalkerModes, {game_fn_addr(St05_init_landing_actor), game_fn_addr(St05_step_landing_actor_states),
                             game_fn_addr(St05_defer_class40_free_B094), game_fn_addr(Stg_landing_sequence_step)});
    kit_words(kWalkerStates,
              {game_fn_addr(St05_step_landing_actor_wait), game_fn_addr(St05_step_wait_for_actor_response),
               game_fn_addr(St05_idle_downtown_attack_2), game_fn_addr(St05_step_dash_to_point_face_player),
               game_fn_addr(St05_idle_downtown_attack_4), game_fn_addr(Stg_step_targeted_jump),
               game_fn_addr(Stg_step_downtown_burst_fire), game_fn_addr(St05_step_ground_wave_states),
               game_fn_addr(Stg_run_periodic_spawn), game_fn_addr(Stg_step_spinning_attack),
               game_fn_addr(St05_step_damage_limit_reaction), game_fn_addr(Stg_step_downtown_spark_sequence)});
    stage_kind(kScratchKindTable40, kKind, game_fn_addr(St05_step_attack_actor_shadow));
    ps1_w32(kKindParamTable40, kParams);
    ps1_w32(kParams + 4 * kKind, kParams + 0x400);
    kit_bytes(kParams + 0x400, "\0\0\0\0\0\0\0\0\x04\x05\x0C\x02\x01\0\0\0", 16);
    // Home zones 0-3, then player rows west of the centre line x = 4096: 4
    // between zones 0 and 2, 14 beside zone 3; 5 east of zone 1; every other
    // row holds nothing.
    const std::array<i8, 4> rows[16] = {{0, 0, 5, 5}, {5, 5, 11, 11}, {11, 0, 16, 5}, {0, 11, 5, 16},
                                        {5, 0, 8, 5}, {11, 5, 16, 11}, {}, {}, {}, {}, {}, {}, {}, {},
                                        {5, 11, 8, 16}, {}};
    for (u32 k = 0; k < 16; ++k) kit_bytes(kWalkerZoneRects + 4 * k, rows[k].data(), 4);
    for (u32 z = 0; z < 4; ++z) zone_point(z, kZone[z][0], kZone[z][1], 24);
    responses({{9, 9, 9, 9}, {7, 7, 7, 7}, {6, 6, 6, 6}, {8, 8, 8, 8}, {6, 8, 6, 8}, {7, 6, 7, 6}});
    for (u8 k = 0; k < 12; ++k) ps1_w8(kWalkerSparkJoints + k, c_u8(1 + k));
    model();
    player(4096, 4096 + 3000);
  }

  static void zone_point(u32 z, i32 x, i32 zz, i32 weight) {
    for (const auto& [i, v] : {std::pair<u32, i32>{0, x}, {2, -1}, {4, zz}, {6, weight}})
      ps1_w16(st05::kWalkerZonePoints + 8 * z + i, c_u16(v));
  }
  static void responses(const std::vector<std::array<u8, 4>>& bands) {
    for (u32 b = 0; b < bands.size(); ++b) kit_bytes(st05::kWalkerResponses + 4 * b, bands[b].data(), 4);
  }

  // 68 clips of four frames holding their last (clip 16 six, clip 67 18),
  // 14 joints: the body 300 up, each leg's three joints stepping out and down.
  static void model() {
    std::vector<KitClip> clips(68);
    for (u32 c = 0; c < clips.size(); ++c) {
      const u8 n = c == 16 ? 6 : c == 67 ? 18 : 4;
      for (u8 f = 0; f < n; ++f) {
        clips[c].frames.push_back(KitFrame{f, 1, 0, c_u8(f + 1 < n ? 0 : 0xFF)});
        clips[c].poses.push_back(kit_pose({{0, 0, 0}}));
      }
    }
    std::vector<KitBone> bones(14);
    std::vector<std::array<i16, 3>> offsets(14);
    offsets[0] = {0, -150, 0};
    const i16 side[4][2] = {{60, 60}, {-60, 60}, {60, -60}, {-60, -60}};
    for (u8 leg = 0; leg < 4; ++leg)
      for (u8 k = 0; k < 3; ++k) {
        const u8 j = c_u8(1 + 3 * leg + k);
        bones[j] = {0, c_u8(k == 0 ? 0 : j - 1), j};
        offsets[j] = {side[leg][0], 50, side[leg][1]};
      }
    bones[13] = {0, 0, 13};
    offsets[13] = {0, -40, 80};
    const KitAnimData d = kit_anim_data(clips, bones, offsets);
    kit_model_table(kStageModelEntryTableAddr, {{0x40, kKind, 0, d}});
    kit_model_table(kAreaModelEntryTableAddr, {{0x40, kKind, 0, d}});
  }

  // The player standing at (x, -1, z) with his aim joint 200 up.
  static void player(i32 x, i32 z) {
    player_at(x, -1, z);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.joint_pos[0][0] = c_s16(x);
    p.joint_pos[0][1] = -200;
    p.joint_pos[0][2] = c_s16(z);
  }

  // A walker of `subtype` spawned at (x, z) with spawn byte `spawn`, its set-up run.
  static Ps1Address walker(i32 x, i32 z, u8 subtype = 0, u8 spawn = 0) {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kKind);
    ps1_w8(r + 3, subtype);
    ps1_w8(r + 0x0C, spawn);
    place(r, x, z);
    frame();
    return r;
  }
  static void place(Ps1Address r, i32 x, i32 z) {
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
  }
  // A walker at zone z's point facing +z, fighting (run mode, state 1 step 2).
  static Ps1Address fighting_at(u32 z) {
    const Ps1Address r = walker(kZone[z][0], kZone[z][1]);
    ps1_w16(r + 0x56, 2048);
    ps1_w16(r + 0x09, 0x0201);
    wait_state(r, 1);
    return r;
  }
  static void wait_state(Ps1Address r, u8 s, u32 limit = 1) {
    for (u32 f = 0; f < limit && state(r) != s; ++f) frame();
  }
  // One frame of the class-0x40 walk as the play step runs it, then the frees.
  static void frame() {
    ps1_w32(kNearObjectCountAddr, 0);
    ps1_w32(kShadowCountAddr, 0);
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_pools_update_distances();
    Actor_step_pool_40();
    Pool_flush_pending_frees();
  }
  // Frames until `done` holds (at most `limit`); the number run.
  template <class F>
  static u32 frames_until(F done, u32 limit) {
    u32 n = 0;
    while (!done() && n < limit) {
      frame();
      ++n;
    }
    return n;
  }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 0x0A); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  static u16 wflags(Ps1Address r) { return ps1_r16(r + st05::walker::kFlags); }
  static i32 life(Ps1Address r) { return h(r + st05::walker::kLife); }
  static void hit(Ps1Address r, u32 volume, u32 damage, u32 attacker = 0x08000000u) {
    ps1_w32(r + st05::walker::kHitWords + 16 * volume, attacker | damage);
  }
  static std::vector<Ps1Address> shots() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address s = kPool60.first + kPool60.size * i;
      if (ps1_r8(s) != 0 && ps1_r8(s + 2) == 1) out.push_back(s);
    }
    return out;
  }
  static void clear_shots() {
    for (Ps1Address s : shots()) func_800318D8(s);
    Pool_flush_pending_frees();
  }
  static void fill60() {
    while (func_80031518() != 0) {
    }
  }
  std::optional<KitMap> map_;
};
