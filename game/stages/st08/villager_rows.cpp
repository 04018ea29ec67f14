// Stage overlay 0x08: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st08/st08.h"

namespace st08 {
inline constexpr stg::Villager kVillager{0x80113318};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st08

PC_R4_OVL(st08, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st08, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st08, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st08, villager, st08::kVillager, skip(Stg_idle_run))
PC_R4_OVL_REC(st08, Stg_dispatch_state, PLACEHOLDER, stg::Stg_idle_run, st08::kVillager)
