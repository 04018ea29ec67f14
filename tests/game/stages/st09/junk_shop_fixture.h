// The junk-shop ruin (stage 0x09) on the foe fixture: a 48 x 24-cell map of
// open floor (the husband's walk-off point lies at cell 44, 19), the area
// row list of area 0, the husband's spawn record (slot 0, kind 19, message
// base 40) with a kind routine that runs his three modes and his state table,
// the burrowing creature's kind (0x30) with its mode and state tables, kind
// parameters, sink and rise rows and wander weights, and models whose clips
// loop over 16 frames.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st09/junk_shop.h"
#include "game/stages/st09/st09.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class JunkShopTest : public FoeTest {
 protected:
  static constexpr u8 kHusbandKind = st09::kNotAMonsterKind, kBurrowerKind = 0x30, kMessageBase = 40;
  static constexpr Ps1Address kKind20 = 0x801C3000, kHusbandModes = 0x801C3800, kAreaList = 0x801C3810;
  static constexpr Ps1Address kIdleCue = 0x80008010;
  // Where the husband waits: cells 42-45, 18-20 are his box.
  static constexpr i32 kHusbandAt[3] = {22089, -1, 9890};

  void SetUp() override {
    FoeTest::SetUp();
    using namespace st09;
    kit_stage(9, 0);
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 48, 24, kKitAreaCells};
    map_.reset();
    rows_.reset();
    map_ = std::make_unique<KitMap>(48, 24, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map_->terrain_all(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kIdleCue, idle_cue, "idle_cue");
    rows_->add(kHusbandRow, husband_kind, "husband_kind");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    ps1_w32(kKind20 + 4 * kHusbandKind, kKind20 + 0x500);
    ps1_w32(kKind20 + 0x500, kHusbandRow);
    ps1_w32(kKind20 + 4 * kBurrowerKind, kKind20 + 0x520);
    ps1_w32(kKind20 + 0x520, game_fn_addr(St09_step_ground_offset_actor));
    kit_words(kHusbandModes, {game_fn_addr(St09_init_group_actor), game_fn_addr(St09_three_mode_actor_run),
                              game_fn_addr(St09_defer_record_3C0_free_8098)});
    kit_words(kHusbandStates, {game_fn_addr(Stg_step_husband_area_dialogue),
                               game_fn_addr(Stg_step_husband_dialogue_cue),
                               game_fn_addr(Stg_step_husband_scene_approach)});
    kit_words(kBurrowerModes, {game_fn_addr(St09_init_ground_offset_actor), game_fn_addr(St09_mode_actor_run),
                               game_fn_addr(St09_defer_record_3C0_free_5D20)});
    kit_words(kBurrowerStates,
              {game_fn_addr(St09_step_actor_sink_below_ground), game_fn_addr(St09_step_actor_rise_and_face_player),
               game_fn_addr(St09_step_actor_advance_and_rebound), game_fn_addr(St09_hit_pause_4_frames),
               game_fn_addr(St09_step_actor_impact_lunge), game_fn_addr(St09_chase_player_then_spawn_fx),
               game_fn_addr(Stg_step_actor_hop), game_fn_addr(St09_step_chase_player_hop_at_drop),
               game_fn_addr(St09_spawn_fx_and_finish), game_fn_addr(Stg_turn_toward_player)});
    // Sink: the scale flattens and the body drops 4, 3, 2, 1 units a row.
    kit_bytes(kSinkScales, std::vector<u8>{0x00, 0x08, 0x00, 0x0A, 0x00, 0x0C, 0x00, 0x0E}.data(), 8);
    kit_bytes(kSinkSteps, std::vector<u8>{4, 3, 2, 1}.data(), 4);
    kit_bytes(kRiseScales, std::vector<u8>{0x00, 0x10, 0x00, 0x0E, 0x00, 0x0C, 0x00, 0x0A}.data(), 8);
    kit_bytes(kRiseSteps, std::vector<u8>{0xFF, 0xFE, 0xFD, 0xFC}.data(), 4);
    weights({4, 4, 4, 4});
    // 30 hit points, knock-back at 12; no sight row.
    kind_params(kBurrowerKind, {{30, 12, 0, 0, 0, 0, 0, 0}});
    std::vector<Clip> clips(22, Clip{16, {}, true});
    foe_model(kHusbandKind, clips, 0);
    foe_model(kBurrowerKind, clips, 1);
    // The husband's spawn record and the area row.
    auto& s = ps1_rec<SceneSpawnRecord>(kHusbandSpawn);
    s = {};
    s.slot = 0;
    s.kind = kHusbandKind;
    s.pool_class = 0x20;
    s.parameter = kMessageBase;
    s.x = kHusbandAt[0];
    s.y = kHusbandAt[1];
    s.z = kHusbandAt[2];
    kit_bytes(kHusbandBox, std::vector<u8>{42, 18, 4, 3}.data(), 4);
    ps1_w32(0x8011DD20, kAreaList);
    ps1_w32(kAreaList, game_fn_addr(St09_step_flag_transition));
    KitScenePlay::cues(kScene23Cues, {{0, 0, -1, kIdleCue}});
    KitScenePlay::camera_script(kScene23Camera);
    game_block().stage = 9;
  }

  static void weights(const std::vector<u8>& w) { kit_bytes(st09::kWanderWeights, w.data(), w.size()); }
  // The kit on this stage, scene 23 in its table, windows closing after 2
  // frames.
  static KitScenePlay play() {
    KitScenePlay k(9, game_fn_addr(st09::Stg_area_row_handler_run));
    k.scene(23, game_fn_addr(st09::Stg_step_junk_shop_husband_scene));
    return k;
  }
  static Ps1Address husband() { return ps1_r32(st09::kSlotRecords); }
  static u16 flags_of(Ps1Address r) { return ps1_r16(r + 0x348); }
  static bool live(Ps1Address r) { return (ps1_r32(kPool20.occupancy) & (0x80000000u >> ((r - kPool20.first) / kPool20.size))) != 0; }
  // A burrowing creature of group g fresh from the pool, set up where it
  // stands (buried, state 1).
  static Ps1Address burrower(i32 x, i32 z, i8 g = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kBurrowerKind);
    ps1_w8(r + 0x0D, static_cast<u8>(g));
    put(r, x, -1, z);
    st09::St09_step_ground_offset_actor(r);
    return r;
  }

  std::unique_ptr<KitMap> map_;

 private:
  static constexpr Ps1Address kHusbandRow = 0x80008020;
  static void idle_cue(Ps1Address) {}
  static i32 husband_kind(Ps1Address r) { return stg::call({kHusbandModes, 1}, ps1_r8(r + 8), r, "husband modes"); }
  std::unique_ptr<KitRows> rows_;
};
