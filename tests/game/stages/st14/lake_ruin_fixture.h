// The lake ruin's area and scenes on stage 0x14 for the scene-playback kit:
// the boss's fight tables (LakeBossTest), the area runner's row list (area 0
// and 1 the entry rows, area 2 the arena row) in area 2 of sub-area 0, the
// two scenes in the scene table with their step tables, camera scripts that
// only end and cue rows of known lengths, their spawn records (slot 0 a
// class-0x40 scene actor of kind 0x30 on 120-frame clips, slot 1 of scene 37
// an idling class-0x20 actor), the area's spawn record (the examinable
// object, class 0x60 kind 0x23) and the zone watcher's tables.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st14/lake_boss_fixture.h"

class LakeRuinTest : public LakeBossTest {
 protected:
  static constexpr u8 kSceneActorKind = 0x30, kSlot1Kind = 0x41, kObjectKind = 0x23;
  static constexpr Ps1Address kAreaLists = 0x801C2000, kKind40 = 0x801C2100, kKind60 = 0x801C2200;
  static constexpr Ps1Address kKind20 = 0x801C3000;
  static constexpr u8 kArenaArea = 2;
  // The arena's entrance: cells x -1..0, z -11 (x -512..511, z -5,632..-5,121).
  static constexpr i32 kEntrance[3] = {-100, -1, -5400};
  // Cue lengths of the two scenes' main scripts.
  static constexpr i16 kScene37Cue0 = 210, kScene37Cue1 = 40;
  static constexpr i16 kScene40Cue0 = 400, kScene40Cue1 = 20, kScene40Cue2 = 130;

  void SetUp() override {
    LakeBossTest::SetUp();
    using namespace st14;
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    // The XA tables of group 2: files 0 and 1 are disc files 30 and 31.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    auto& g = game_block();
    g.stage = 0x14;
    ps1_w8(0x800C1B61, kArenaArea);
    ps1_w8(0x800C1B62, 0);
    ps1_w32(0x80114FB8, kAreaLists);
    kit_words(kAreaLists, {game_fn_addr(St14_step_entry_0_flag_7B0_transition),
                           game_fn_addr(St14_step_entry_3_flag_7B0_transition),
                           game_fn_addr(St14_step_scenes_25_and_28)});
    kit_bytes(0x80114FF8, std::vector<u8>{0xFF, 0xF5, 2, 1}.data(), 4);  // x -1, z -11, 2 x 1 cells
    // Lock rows 3 and 5: closed at the entrance (both flags of each row),
    // open after the boss.
    kit_bytes(0x80114FFC, std::vector<u8>{3, 5, 0}.data(), 3);
    kit_bytes(0x80115064, std::vector<u8>{3, 3}.data(), 2);
    kit_bytes(0x8011506C, std::vector<u8>{0, 0}.data(), 2);
    spawn_record(0x80115074, 5, kObjectKind, 0x60, kHome[0], -1, kHome[2] + 800);
    spawn_record(0x80115094, 0, kSceneActorKind, 0x40, kHome[0], -1, kHome[2]);
    spawn_record(0x801150A8, 1, kSlot1Kind, 0x20, kHome[0] + 200, -1, kHome[2]);
    spawn_record(0x80115250, 0, kSceneActorKind, 0x40, kHome[0], 800, kHome[2] - 400);
    kit_words(0x80115088, {game_fn_addr(St14_start_scene_25), game_fn_addr(St14_run_scene_25_script),
                           game_fn_addr(St14_finish_scene_25_and_set_flag_529)});
    kit_words(0x80115244, {game_fn_addr(St14_step_scene_data_1B_load),
                           game_fn_addr(St14_step_scene_callback_until_input),
                           game_fn_addr(St14_finish_lake_scene_and_restore_player)});
    for (Ps1Address c : {0x801150BCu, 0x8011510Cu, 0x80115264u, 0x801152B4u}) KitScenePlay::camera_script(c);
    const u32 idle37 = game_fn_addr(St14_idle_scene_25_cue_01), idle40 = game_fn_addr(St14_idle_scene_1B_cue_01);
    KitScenePlay::cues(0x80115214, {{0, 0, -1, idle37}});
    KitScenePlay::cues(0x80115224, {{0, 0, kScene37Cue0, game_fn_addr(Stg_cue_linked_actor_phases_1_to_3)},
                                    {1, 0, kScene37Cue1, game_fn_addr(Stg_cue_linked_actor_phase_4)},
                                    {0xFF, 0, -1, idle37}});
    KitScenePlay::cues(0x801153E4, {{0, 0, -1, idle40}});
    KitScenePlay::cues(0x801153F4, {{0, 0, kScene40Cue0, game_fn_addr(St14_cue_00_step_linked_actor_phases)},
                                    {1, 0, kScene40Cue1, idle40},
                                    {2, 0, kScene40Cue2, game_fn_addr(St14_cue_02_step_linked_actor_phases_3_4)},
                                    {0xFF, 0, -1, idle40}});
    // Class-0x40 kinds: the boss and the scene actor.
    ps1_w32(kScratchKindTable40, kKind40);
    ps1_w32(kKind40 + 4 * kBossKind, kKind40 + 0x80);
    ps1_w32(kKind40 + 0x80, game_fn_addr(St14_dispatch_boss_combat));
    ps1_w32(kKind40 + 4 * kSceneActorKind, kKind40 + 0x84);
    ps1_w32(kKind40 + 0x84, game_fn_addr(Stg_actor_phase_update));
    kit_words(0x80115D9C, {game_fn_addr(St14_init_phase_actor_play_clip_0),
                           game_fn_addr(St14_move_up_6_while_f0E_zero),
                           game_fn_addr(St14_play_clip_1_and_count_frame_56),
                           game_fn_addr(St14_move_down_3_while_f0E_zero), game_fn_addr(St14_move_yz_by_clip_frame)});
    foe_model(kSceneActorKind, {Clip{10, {}, true}, Clip{120}}, 1, 0x40);
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    // Class 0x60: the examinable object.
    ps1_w32(kScratchKindTable60, kKind60);
    ps1_w32(kKind60 + 4 * kObjectKind, game_fn_addr(St14_actor_23_run));
    kit_words(0x80115EC0, {game_fn_addr(St14_actor_23_init_scaled_matrix),
                           game_fn_addr(St14_actor_23_wait_select_then_set_flag_635),
                           game_fn_addr(St14_step_player_scene_and_restore_control)});
    object_model(0x60, kObjectKind);
  }

  static void spawn_record(Ps1Address at, u8 slot, u8 kind, u8 cls, i32 x, i32 y, i32 z) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = kind;
    s.pool_class = cls;
    s.x = c_s16(x);
    s.y = c_s16(y);
    s.z = c_s16(z);
  }
  // The kit on this stage: its area runner, mix fades served, fades ending
  // after 3 frames, windows closing after 2.
  static KitScenePlay play() {
    KitScenePlay k(0x14, game_fn_addr(st14::Stg_area_row_handler_run));
    k.scene(37, game_fn_addr(st14::Stg_dispatch_f04));
    k.scene(40, game_fn_addr(st14::Stg_dispatch_f04_b));
    k.serve_mix_fades = true;
    k.fade_frames = 3;
    return k;
  }
  // The drive reports a stream reading (or not).
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  // The disc files of the XA streams requested, in order.
  static std::vector<u32> stream_files(const KitScenePlay& kit) {
    std::vector<u32> out;
    for (const std::string& d : kit.discs)
      if (d.rfind("disc 4.", 0) == 0) out.push_back(static_cast<u32>(std::stoul(d.substr(7))));
    return out;
  }
  static u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
  static bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
  std::unique_ptr<KitRows> rows_;
};
