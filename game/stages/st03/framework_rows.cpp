// Stage overlay 0x03: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st03/st03.h"

namespace st03 {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  const i32 a = stg::area();
  if (stg::sub_area() != 0) {
    if (a == 1) {
      stg::place_kind17(3, 1);
      stg::set_weapons(1);
    } else {
      stg::set_weapons(a == 0 || a == 2 ? 1 : 0);
    }
  } else if (a == 1) {
    if (Sce_flag_test(26)) {
      stg::place_kind17(3, 1);
      stg::set_weapons(1);
    } else if (!Sce_flag_test(3)) {
      stg::set_weapons(0);
      ps1_w8(kPlayerRecordAddr, c_u8(ps1_r8(kPlayerRecordAddr) | 3));
    }
  } else {
    stg::set_weapons(a == 0 || a == 2 ? Sce_flag_test(26) : 0);
  }
}

// The area set-up's own last steps.
void entry_after() {
  Stg_setup_area_locks();
}

}  // namespace

// This overlay's flag-phase step (a row below), run by its one-shot handlers.
i32 Stg_advance_flags_23A_23B_by_timer_and_spawn(Ps1Address record);

inline constexpr stg::KindTables kKindTables{.class20 = 0x80114350, .class40 = 0x801144E4, .class60 = 0x801144E8, .effects = 0x80114568, .classC0 = 0x8011458C, .classE0 = 0x801145E0};
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x8011734C, 0}};
inline constexpr stg::Pick kDispatchF04{kRecSlot, {0x80115370, 1}};
inline constexpr stg::Pick kDispatchF04B{kRecSlot, {0x801166A8, 1}};
inline constexpr stg::Pick kDispatchF04C{kRecSlot, {0x801166B4, 1}};
inline constexpr stg::Table kStateDispatchFrameUpdate{0x80117168, 1};
inline constexpr stg::Table kActorSlotRun{0x801170C4, 0};
inline constexpr stg::FlagPhase kFlagPhase{&st03::Stg_advance_flags_23A_23B_by_timer_and_spawn, 0x801151DC};
inline constexpr stg::SpawnLists kSpawnLists{&st03::Stg_spawn_list_by_index};
inline constexpr stg::PhaseSpawns kPhaseSpawns{0x80115364, 0x801151C8};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x801146C4, .exits = 0x80114B7C, .spawns = 0x80114918, .env_records = 0x80114BA0, .env_index = 0x80114F08, .env_base = 0x80114D08, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x801150E4, .one_shot = 0x80115124, .row_form = 0};

}  // namespace st03

PC_R4_OVL_VOID(st03, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st03::kKindTables)
PC_R4_OVL_REC(st03, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st03::kDispatchSubtype)
PC_R4_OVL_REC(st03, Stg_dispatch_f04, PLACEHOLDER, stg::Stg_dispatch_state, st03::kDispatchF04)
PC_R4_OVL_REC(st03, Stg_dispatch_f04_b, PLACEHOLDER, stg::Stg_dispatch_state, st03::kDispatchF04B)
PC_R4_OVL_REC(st03, Stg_dispatch_f04_c, PLACEHOLDER, stg::Stg_dispatch_state, st03::kDispatchF04C)
PC_R4_OVL_REC(st03, Stg_state_dispatch_frame_update, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st03::kStateDispatchFrameUpdate)
PC_R4_OVL_REC(st03, Stg_actor_slot_run, PLACEHOLDER, stg::Stg_actor_slot_run, st03::kActorSlotRun)
PC_R4_OVL_REC(st03, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st03, Stg_flag_1FF_set_with_flag_238_spawn, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flag_238_spawn, st03::kFlagPhase)
PC_R4_OVL_REC(st03, Stg_flag_1FF_set_with_flag_239_step, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flag_239_step, st03::kFlagPhase)
PC_R4_OVL_REC(st03, Stg_flag_1FF_set_with_flags_7E2_7E8_slot_1, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flags_7E2_7E8)
PC_R4_OVL_REC(st03, Stg_flag_1FF_set_with_flags_7E2_7E8_slot_2, PLACEHOLDER, stg::Stg_flag_1FF_set_with_flags_7E2_7E8)
PC_R4_OVL_REC(st03, Stg_area_spawn_list_18_once, PLACEHOLDER, stg::Stg_area_spawn_list_18_once, st03::kSpawnLists)
PC_R4_OVL_REC(st03, Stg_area_spawn_list_20_once, PLACEHOLDER, stg::Stg_area_spawn_list_20_once, st03::kSpawnLists)
PC_R4_OVL_REC(st03, Stg_advance_flags_23A_23B_by_timer_and_spawn, PLACEHOLDER, stg::Stg_advance_flags_23A_23B_by_timer_and_spawn, st03::kPhaseSpawns)
PC_R4_OVL_VOID(st03, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st03::kAreaSetup)
PC_R4_OVL_VOID(st03, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st03::kAreaHandlers)
