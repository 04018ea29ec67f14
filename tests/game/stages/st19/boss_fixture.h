// The mechanical boss on stage 0x19 as the fight lays it out: the overlay
// over the stage kit's area map, the body's and turret's routine tables
// naming this build's rows (the walking table a test may rewrite), class-0x20
// kinds 0x41 (body) and 0x40 (turret) with their frame routines, the body's
// KindParamRecord (life 2 x 64, hit value 0x11, muzzles 3 x 16, arms 4 x 16),
// marker arguments, and an eight-joint body model and a five-joint turret model whose joints
// all sit at the record's position, with clips of four frames whose keyframe bytes a test
// chooses (`models`); the turret's volley rows, turn ramp and burst rows, and
// class-0x60 kinds 0-2 (pieces, shots, children) that stay where they are put.
#pragma once
#include <array>
#include <map>
#include <vector>

#include "game/stage/objects/pickups.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class BossTest : public ObjectTest {
 protected:
  static constexpr u32 kBodyKind = 0x41, kTurretKind = 0x40;
  static constexpr Ps1Address kKindRows = 0x801D1000;  // class-0x20 stage kind table
  static constexpr Ps1Address kParams = 0x801D1800;    // the kind parameter table and records
  static constexpr Ps1Address kHold = 0x80008200;

  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x19, 0);
    kit_area_map(0);
    models({});
    kit_words(st19::kBodyModes, {game_fn_addr(st19::St19_init_eight_point_actor),
                                 game_fn_addr(st19::St19_update_eight_point_actor), 0,
                                 game_fn_addr(st19::St19_step_eight_point_actor_state_and_pose)});
    kit_words(st19::kBodyWeaponStates,
              {game_fn_addr(st19::St19_aim_muzzle_at_player), game_fn_addr(st19::St19_fire_muzzle)});
    walk_table({game_fn_addr(st19::St19_choose_direction), game_fn_addr(st19::St19_eight_point_state_01_wait_fA6_bit_0),
                game_fn_addr(st19::St19_walk_and_snap_to_waypoint),
                game_fn_addr(st19::St19_start_clip_05_or_04_on_fA6_bits),
                game_fn_addr(st19::St19_back_to_choose_direction_when_fA7_minus_1),
                game_fn_addr(st19::St19_step_turn_to_waypoint),
                game_fn_addr(st19::St19_wrap_state_6_to_1_when_fA7_minus_1),
                game_fn_addr(st19::St19_respawn_breakaway_pieces)});
    kit_words(st19::kBodyDeathStates,
              {game_fn_addr(st19::St19_start_clip_06_with_sound_1B4), game_fn_addr(st19::St19_step_move_reverse_heading),
               game_fn_addr(st19::St19_step_point_fx_then_flag),
               game_fn_addr(st19::St19_step_eight_point_actor_state_04_idle)});
    ps1_rec<st19::MarkerArgs>(st19::kBodyMarkerArgs) = {0x12, 0x34, 2, 5};
    // The kind parameters of classes 0x20: kind 0x41's record.
    ps1_w32(kKindParamTable20, kParams);
    ps1_w32(kParams + 4 * kBodyKind, kParams + 0x400);
    kit_bytes(kParams + 0x400, "\0\0\0\0\0\0\0\0\x02\0\x11\x03\x04\0\0\0", 16);
    // The stage's class-0x20 kinds: the body and the turret (by slot byte 0).
    ps1_w32(kScratchKindTable20, kKindRows);
    ps1_w32(kKindRows + 4 * kBodyKind, kKindRows + 0x200);
    ps1_w32(kKindRows + 0x200, game_fn_addr(st19::St19_step_actor_with_eight_brightness_updates));
    ps1_w32(kKindRows + 4 * kTurretKind, kKindRows + 0x300);
    turret_row(game_fn_addr(st19::St19_step_actor_with_attachment_flash));
    // Class-0x60 kinds 0-2 (pieces, shots, children) stay where they are put.
    ps1_w32(kScratchKindTable60, kKindRows + 0x400);
    for (u32 k = 0; k < 3; ++k) ps1_w32(kKindRows + 0x400 + 4 * k, kHold);
    hold_ = std::make_unique<KitRows>();
    hold_->add(kHold, +[](Ps1Address) -> i32 { return 0; }, "hold");
    hold_->install();
    // The turret's tables.
    kit_words(st19::kTurretModes, {game_fn_addr(st19::St19_init_part_record), game_fn_addr(st19::St19_update_linked_part),
                                   0, game_fn_addr(st19::St19_step_paired_actor_parts)});
    kit_words(st19::kTurretThrowStates,
              {game_fn_addr(st19::St19_step_aim_release_child), game_fn_addr(st19::St19_unwind_two_angles_then_mode_2),
               game_fn_addr(st19::St19_track_target_and_turn)});
    kit_words(st19::kTurretVolleyStates, {game_fn_addr(st19::St19_countdown_then_wait_player_not_below),
                                          game_fn_addr(st19::St19_step_paired_shot_volley)});
    kit_words(st19::kTurretAliveState, {game_fn_addr(st19::St19_step_linked_actor_turn)});
    kit_words(st19::kTurretDeathStates,
              {game_fn_addr(st19::St19_start_clip_01_with_sound_1B4), game_fn_addr(st19::St19_reset_speed_y_on_fA6_mask_01),
               game_fn_addr(st19::St19_step_actor_fall_and_impact), game_fn_addr(st19::St19_emit_point_fx_until_flag_52),
               game_fn_addr(st19::St19_step_paired_part_actor_state_04_idle)});
    // Volley rows k: 64 units ahead, yaw offset 16 k; turn ramp 12 -> 16, 24, 32, 40 on frames 4, 8, 12, 16.
    for (u32 k = 0; k < 6; ++k)
      kit_words(st19::kTurretVolleyRows + 8 * k, {1024, (16 * k) << 16});
    kit_words(st19::kTurretRampLimits, {16 | 24 << 16, 32 | 40 << 16});
    kit_words(st19::kTurretRampFrames, {4 | 8 << 16, 12 | 16 << 16});
    ps1_rec<st19::MarkerArgs>(st19::kTurretMarkerArgs) = {0x21, 0x43, 1, 7};
    for (u32 k = 0; k < 8; ++k) ps1_rec<st19::BurstPointRow>(st19::kTurretBurstRows + 10 * k) = {c_u8(k % 5), 0, {0, c_s16(-10 * static_cast<i32>(k)), 0}, {0, 0}};
    player_at(1000, -1, 1800);
  }
  void TearDown() override {
    hold_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> hold_;

  static void turret_row(u32 row) { ps1_w32(kKindRows + 0x300, row); }
  static void walk_table(const std::vector<u32>& rows) {
    for (u32 i = 0; i < rows.size(); ++i) ps1_w32(st19::kBodyWalkStates + 4 * i, rows[i]);
  }

  // 12 clips of four frames; clip c's keyframe bytes (+0xA6) from `cues`
  // (default 0), the last frame marking the clip's end; eight joints on the root.
  static void models(const std::map<u32, std::array<u8, 4>>& cues) {
    std::vector<KitClip> clips(12);
    for (u32 c = 0; c < clips.size(); ++c) {
      const auto it = cues.find(c);
      for (u8 f = 0; f < 4; ++f)
        clips[c].frames.push_back(KitFrame{f, 1, it == cues.end() ? u8{0} : it->second[f], c_u8(f < 3 ? 0 : 0x80)});
      clips[c].poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, std::vector<KitBone>(8), {{0, 0, 0}});
    const KitAnimData t = kit_anim_data(clips, std::vector<KitBone>(5), {{0, 0, 0}}, d.end + 0x100);
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kBodyKind, 0, d}, {0x20, kTurretKind, 0, t}});
  }

  // The body spawned at (x, z) facing `yaw`, its start run by one frame.
  static Ps1Address body(i32 x, i32 z, i32 yaw = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kBodyKind);
    const i32 at[3] = {x, -1, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    ps1_w16(r + 0x56, c_u16(yaw));
    frame();
    return r;
  }
  static Ps1Address turret_of(Ps1Address body) { return func_80036294(ps1_r8(body + 0x0C)); }
  // The class-0x60 records of a kind that are live.
  static std::vector<Ps1Address> live60_of(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address r = kPool60.first + kPool60.size * i;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  static void frame() {
    ps1_w32(kNearObjectCountAddr, 0);
    kit_stage_frame();
  }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  static void set_h(Ps1Address a, i32 v) { ps1_w16(a, c_u16(v)); }
  static Ps1Address joint(Ps1Address r, u32 k) { return r + 0x180 + 8 * k; }
  static void hit(Ps1Address r, u32 word, u32 damage) { ps1_w32(r + word, 0x38000000u | damage); }
  static u32 live60() {
    u32 n = 0;
    for (u32 i = 0; i < kPool60.slots; ++i) n += ps1_r8(kPool60.first + kPool60.size * i) != 0;
    return n;
  }
  static void fill60() {
    while (func_80031518() != 0) {
    }
  }
};
