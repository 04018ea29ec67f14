// Stage overlay 0x02: its kind tables, trampolines, area set-up and area
// handlers, each a row bound to this overlay's stage data.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st02/st02.h"

namespace st02 {
namespace {

}  // namespace

// Holds no logic of its own: these constants give table addresses in the overlay, and the rows at
// the end hand them to shared stg routines. Six dispatch rows reuse one routine,
// stg::Stg_dispatch_state, and differ only in the record field and table they pass.
inline constexpr stg::KindTables kKindTables{.class20 = 0x801067A4, .class40 = 0x80106844, .class60 = 0x80106864, .effects = 0x80106868, .classC0 = 0x8010688C, .classE0 = 0x801068A8};
// This pick and the four after it select by the record's step field, each from its own table, so a
// step value has meaning only together with the row that dispatches it.
inline constexpr stg::Pick kDispatchState{kRecStep, {0x801076FC, 1}};
inline constexpr stg::Pick kDispatchStateB{kRecStep, {0x80107710, 1}};
inline constexpr stg::Pick kDispatchStateC{kRecStep, {0x80107994, 1}};
inline constexpr stg::Pick kDispatchStateD{kRecStep, {0x801079A0, 1}};
inline constexpr stg::Pick kDispatchStateE{kRecStep, {0x801079AC, 1}};
// Selects by subtype instead of step, through the same shared routine.
inline constexpr stg::Pick kDispatchSubtype{kRecSubtype, {0x80107B44, 0}};
// A bare table with no field named, unlike the picks above.
inline constexpr stg::Table kActorRunStepAndAnimate{0x80107720, 1};
inline constexpr stg::AreaSetup kAreaSetup{.backgrounds = 0x801068E0, .exits = 0x80106968, .spawns = 0x80106940, .env_records = 0x80106978, .env_index = 0x80106C18, .env_base = 0x80106A18};

}  // namespace st02

// Each constant must suit the routine named beside it.
PC_R4_OVL_VOID(st02, Stg_install_kind_handlers, PLACEHOLDER, stg::Stg_install_kind_handlers, st02::kKindTables)
PC_R4_OVL_REC(st02, Stg_dispatch_state, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchState)
PC_R4_OVL_REC(st02, Stg_dispatch_state_b, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchStateB)
PC_R4_OVL_REC(st02, Stg_dispatch_state_c, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchStateC)
PC_R4_OVL_REC(st02, Stg_dispatch_state_d, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchStateD)
PC_R4_OVL_REC(st02, Stg_dispatch_state_e, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchStateE)
PC_R4_OVL_REC(st02, Stg_dispatch_subtype, PLACEHOLDER, stg::Stg_dispatch_state, st02::kDispatchSubtype)
PC_R4_OVL_REC(st02, Stg_actor_run_step_and_animate, PLACEHOLDER, stg::Stg_actor_run_step_and_animate, st02::kActorRunStepAndAnimate)
PC_R4_OVL_VOID(st02, Stg_entry_setup, PLACEHOLDER, stg::Stg_entry_setup, st02::kAreaSetup)
