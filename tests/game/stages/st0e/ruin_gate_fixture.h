// The ruin gate (stage 0x0E) on the foe fixture: the overlay over the kit's
// area map, the kind tables of its own records (the scene actor and the
// creature of class 0x20, the nest, post, board and pickup of class 0x60, the
// block, lights and switches of class 0xE0, the zone prompt of class 0xC0)
// naming this build's rows, their routine tables laid where the overlay keeps
// them, kind parameter rows per class, clip models whose clips end on known
// frames and the seeded random source.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st0e/ruin_gate.h"
#include "game/stages/st0e/st0e.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class RuinGateTest : public FoeTest {
 public:
  static constexpr u8 kSceneActorKind = 0x2B, kNestKind = 0x30, kPostKind = 0x31, kBoardKind = 0x32,
                      kPickupKind = 0x33, kBlockKind = 0x10, kLightKind = 0x11, kSwitchKind = 0x12,
                      kPromptKind = 0x05, kSlot0Kind = 0x30, kSlot1Kind = 0x41;
  // Creature clips: 0 circle (loops), 1 swoop (ends on frame 20), 2 after the
  // swoop (loops), 3 climb (ends on frame 30), 4 fall (loops).
  static constexpr u8 kClimbFrames = 30, kSwoopFrames = 20;
  static constexpr Ps1Address kKind20 = 0x801C2000, kKind40 = 0x801C3000, kKind60 = 0x801C4000,
                              kKindE0 = 0x801C4400, kKindC0 = 0x801C4800, kParams = 0x801C5000;
  static constexpr Ps1Address kIdleRow = 0x80008010, kNoAreaRow = 0x80008020;

  void SetUp() override {
    FoeTest::SetUp();
    stage(0x0E);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kIdleRow, idle, "idle");
    rows_->add(kNoAreaRow, no_area, "no_area");
    rows_->install();
    using namespace st0e;
    ps1_store<i16>(kLiveCreatures, 0);
    // Class 0x20: every kind idles but the scene actor and the creature.
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    kind_list(kKind20, kSceneActorKind, game_fn_addr(St0e_run_velmora_scene_actor), 0x500);
    kind_list(kKind20, kCreatureKind, game_fn_addr(St0e_dispatch_spawned_child_actor_state), 0x540);
    kit_words(0x801102E0, {game_fn_addr(St0e_init_scene_actor), game_fn_addr(func_801021D4),
                           game_fn_addr(St0e_free_actor_drop_selection)});
    kit_words(0x801102F8 + 4 * 40, {game_fn_addr(St0e_init_spawned_child_actor),
                                    game_fn_addr(St0e_step_spawned_child_actor),
                                    game_fn_addr(St0e_free_spawned_child_actor)});
    kit_words(0x801103B0, {game_fn_addr(St0e_step_child_rise_to_ceiling), game_fn_addr(St0e_step_child_turn_countdown),
                           game_fn_addr(St0e_step_turn_to_player_and_move), game_fn_addr(St0e_step_velocity_actor),
                           game_fn_addr(St0e_step_child_death_fall)});
    kit_words(0x801103C4, {300 | 320u << 16, 340 | 360u << 16});
    kit_box(0x801103A4, -40, 40, -40, 40, -60, 0);
    kit_box(0x801102C8, -40, 40, -40, 40, -200, 0);
    kit_box(0x801102D4, -40, 40, -40, 40, -200, 0);
    // Class 0x40: the scene's slot-0 record idles.
    ps1_w32(kScratchKindTable40, kKind40);
    kind_list(kKind40, kSlot0Kind, kIdleRow, 0x400);
    // Class 0x60: nest, post, board and pickup.
    ps1_w32(kScratchKindTable60, kKind60);
    ps1_w32(kKind60 + 4 * kNestKind, game_fn_addr(St0e_dispatch_velmora_burst_actor));
    ps1_w32(kKind60 + 4 * kPostKind, game_fn_addr(St0e_dispatch_velmora_hit_reaction_markers));
    ps1_w32(kKind60 + 4 * kBoardKind, game_fn_addr(St0e_step_and_build_rotation));
    ps1_w32(kKind60 + 4 * kPickupKind, game_fn_addr(St0e_run_velmora_interaction_prompt));
    kit_words(0x80110508, {game_fn_addr(St0e_init_velmora_burst_actor), game_fn_addr(Stg_step_velmora_burst_actor),
                           game_fn_addr(St0e_defer_record_10C_free_8C94)});
    // Release delays 10, 12, ... 24 frames; jitter -8 .. 6.
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(0x80110514 + 2 * i, c_s16(10 + 2 * i));
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(0x80110524 + 2 * i, c_s16(-8 + 2 * static_cast<i32>(i)));
    const Ps1Address props = 0x80110498;
    kit_words(props + 4 * 15, {game_fn_addr(St0e_init_hurtable_marker_object),
                               game_fn_addr(Stg_step_velmora_hit_reaction_and_markers),
                               game_fn_addr(St0e_defer_record_10C_free_764C), game_fn_addr(St0e_idle_spinning_object_0),
                               game_fn_addr(Stg_reset_velmora_spinning_object), game_fn_addr(St0e_step_hit_swing_decay),
                               game_fn_addr(St0e_init_tilting_object), game_fn_addr(St0e_dispatch_mode_saving_rotation),
                               game_fn_addr(St0e_defer_record_10C_free_6E34),
                               game_fn_addr(St0e_wait_player_ahead_and_set_tile), game_fn_addr(St0e_step_tilt_z_to_C00),
                               game_fn_addr(St0e_idle_tile_tilt_2)});
    kit_words(0x8011052C, {game_fn_addr(St0e_init_velmora_interaction_prompt),
                           game_fn_addr(Stg_step_velmora_interaction_prompt),
                           game_fn_addr(St0e_defer_record_10C_free_9038)});
    // Class 0xE0: block, lights and switches.
    ps1_w32(kScratchKindTableE0, kKindE0);
    ps1_w32(kKindE0 + 4 * kBlockKind, game_fn_addr(St0e_dispatch_burst_object));
    ps1_w32(kKindE0 + 4 * kLightKind, game_fn_addr(St0e_dispatch_eighth_scale_actor));
    ps1_w32(kKindE0 + 4 * kSwitchKind, game_fn_addr(St0e_dispatch_flagged_model_effect_state));
    const Ps1Address table = 0x80110604;
    kit_words(table + 4 * 17, {kIdleRow, game_fn_addr(Stg_dispatch_held_burst_phase),
                               game_fn_addr(St0e_defer_classE0_free_AD84), kIdleRow,
                               game_fn_addr(Stg_spawn_burst_square_and_finish)});
    kit_words(table + 4 * 43, {game_fn_addr(St0e_init_eighth_scale_actor), game_fn_addr(St0e_step_eighth_scale_actor),
                               game_fn_addr(St0e_defer_classE0_free_BE04),
                               game_fn_addr(Stg_step_velmora_flagged_colour_pulse),
                               game_fn_addr(St0e_reset_when_flag_clear)});
    kit_words(table + 4 * 48, {game_fn_addr(Stg_init_flagged_model_effect), game_fn_addr(Stg_step_flagged_model_effect),
                               game_fn_addr(St0e_defer_classE0_free_C694)});
    // Class 0xC0: the zone prompt.
    ps1_w32(kScratchKindTableC0, kKindC0);
    ps1_w32(kKindC0 + 4 * kPromptKind, game_fn_addr(St0e_dispatch_zone_prompt));
    kit_words(0x80110C60, {game_fn_addr(St0e_init_prompt_zone_trigger), game_fn_addr(St0e_dispatch_zone_prompt_phase),
                           game_fn_addr(St0e_defer_record_24_free_E880)});
    kit_words(0x80110C6C, {game_fn_addr(St0e_select_prompt_zone), game_fn_addr(St0e_step_zone_dialogue),
                           game_fn_addr(St0e_step_zone_notice)});
    // Kind rows: the scene actor 5 hit points, the creature 2 (32) with
    // near-object flags 0x21, the nest 3 (48), the billboards' byte 10.
    params(kKindParamTable20, kSceneActorKind, 0, 5, 0);
    params(kKindParamTable20, kCreatureKind, 1, 2, 0x21);
    params(kKindParamTable60, kNestKind, 2, 3, 0);
    std::vector<Clip> clips = {Clip{10, {}, true}, Clip{kSwoopFrames}, Clip{10, {}, true}, Clip{kClimbFrames},
                               Clip{10, {}, true}};
    foe_model(kCreatureKind, clips, 0);
    foe_model(kSceneActorKind, {Clip{10, {}, true}}, 1);
    foe_model(kSlot0Kind, {Clip{10, {}, true}}, 2, 0x40);
    for (u8 k : {kNestKind, kPostKind, kBoardKind, kPickupKind}) object_model(0x60, k);
    player_at(1024, -1, 1024, 0);
  }

  static void idle(Ps1Address) {}
  static void no_area() {}
  // Kind `kind`'s routine list (16 slots, all `row`) at `table` + `at`.
  static void kind_list(Ps1Address table, u8 kind, u32 row, u32 at) {
    ps1_w32(table + 4 * kind, table + at);
    for (u32 s = 0; s < 16; ++s) ps1_w32(table + at + 4 * s, row);
  }
  // Row 0 of a kind's KindParamRecord list behind a class's table (n picks
  // the area): one money crystal, hit-point byte +8, byte +10.
  static void params(Ps1Address class_word, u8 kind, u32 n, u8 hp, u8 b10) {
    const Ps1Address table = kParams + 0x200 * (class_word == kKindParamTable60 ? 1 : 0),
                     row = kParams + 0x400 + 0x20 * n;
    ps1_w32(class_word, table);
    ps1_w32(table + 4 * kind, row);
    ps1_w32(row, 1);
    ps1_w8(row + 8, hp);
    ps1_w8(row + 10, b10);
  }
  static i16 live() { return ps1_load<i16>(st0e::kLiveCreatures); }
  // The live class-0x20 records of a kind.
  static std::vector<Ps1Address> actors(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool20.slots; ++s) {
      const Ps1Address r = kPool20.first + kPool20.size * s;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  // Every free class-0x20 slot taken by an idle record.
  static void fill_pool20() {
    while (const Ps1Address r = Pool_take_class20_actor()) {
      ps1_w8(r, 1);
      ps1_w8(r + 2, 0x50);
    }
  }
  // Effect slots live of kind/subtype "k/s" (kit_live_effects' form), counted.
  static u32 effects_of(const std::string& kind_sub) {
    u32 n = 0;
    for (const std::string& e : kit_live_effects())
      if (e.rfind(kind_sub + " ", 0) == 0) ++n;
    return n;
  }
  // A record of class 0x60 fresh in slot `slot` (its id kept) at a point.
  static Ps1Address object60(u32 slot, u8 kind, i32 x, i32 y, i32 z, u8 subtype = 0) {
    const Ps1Address at = kPool60.first + kPool60.size * slot;
    const u8 id = ps1_r8(at + 1);
    std::memset(ps1_to_host(at), 0, kPool60.size);
    ps1_w8(at + 1, id);
    const Ps1Address r = kit_place(kPool60, slot, 1, kind);
    ps1_w8(r + kRecSubtype, subtype);
    put(r, x, y, z);
    return r;
  }
  // A class-0xE0 prop fresh in slot `slot` at a point.
  static Ps1Address propE0(u32 slot, u8 kind, i32 x, i32 y, i32 z, u8 subtype = 0) {
    const Ps1Address at = kPoolE0.first + kPoolE0.size * slot;
    const u8 id = ps1_r8(at + 1);
    std::memset(ps1_to_host(at), 0, kPoolE0.size);
    ps1_w8(at + 1, id);
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kind);
    ps1_w8(r + kRecSubtype, subtype);
    ps1_store<i16>(r + 0x38, c_s16(x));
    ps1_store<i16>(r + 0x3A, c_s16(y));
    ps1_store<i16>(r + 0x3C, c_s16(z));
    return r;
  }
  // The scene kit on this stage without an area runner; fades end after 3
  // frames, mix fades are served.
  static KitScenePlay play() {
    KitScenePlay k(0x0E, kNoAreaRow);
    k.serve_mix_fades = true;
    k.fade_frames = 3;
    return k;
  }
  std::unique_ptr<KitRows> rows_;
};
