// Stage overlay 0x0F: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st0f/st0f.h"

namespace st0f {
namespace {

// The area set-up's own steps after the map grid.
void entry_tail() {
  stg::set_weapons(0);
}

// The area set-up's own last steps.
void entry_after() {
  stg::apply_locks(0x801058F8, true);
  stg::clear_one_shot_word();
}

}  // namespace

inline constexpr stg::KindTables kKindTables{.class20 = 0x80104840, .class40 = 0x801049C0, .class60 = 0x801049DC, .effects = 0x80104A24, .classC0 = 0x80104A28, .classE0 = 0x80104A2C, .clear_special_weapon = true};
inline constexpr stg::Table kKindDispatchFrameUpdate{0x8010612C, 1};
inline constexpr stg::Table kStateDispatchFrameUpdate{0x801060F4, 1};
inline constexpr Ps1Address kLockList = 0x801058F8;
inline constexpr stg::AreaSetup kAreaSetup{.exits = 0x80104C54, .spawns = 0x80104B24, .env_records = 0x80104C64, .env_index = 0x80104D14, .env_base = 0x80104D04, .tail = &entry_tail, .after = &entry_after};
inline constexpr stg::AreaHandlers kAreaHandlers{.rows = 0x80104DE4, .one_shot = 0x80104E24, .row_form = 2};

}  // namespace st0f

// The stage's own installer, of the shared form.
PC_R4_OVL_VOID(st0f, St0f_install_scratchpad_tables, PLACEHOLDER, stg::Stg_install_object_tables, st0f::kKindTables)
PC_R4_OVL_REC(st0f, Stg_kind_dispatch_frame_update, PLACEHOLDER, stg::Stg_kind_dispatch_frame_update, st0f::kKindDispatchFrameUpdate)
PC_R4_OVL_REC(st0f, Stg_state_dispatch_frame_update, PLACEHOLDER, stg::Stg_state_dispatch_frame_update, st0f::kStateDispatchFrameUpdate)
PC_R4_OVL_REC(st0f, Stg_flag_1FF_set, PLACEHOLDER, stg::Stg_flag_1FF_set)
PC_R4_OVL_REC(st0f, Stg_entry_finish_tracking_and_flags, PLACEHOLDER, stg::Stg_entry_finish_tracking_and_flags, st0f::kLockList)
PC_R4_OVL_VOID(st0f, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st0f::kAreaSetup)
PC_R4_OVL_VOID(st0f, Stg_area_handler_run, PLACEHOLDER, stg::Stg_area_handler_run, st0f::kAreaHandlers)
