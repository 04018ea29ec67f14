// Stage overlay 0x04: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st04/st04.h"

namespace st04 {
inline constexpr stg::Villager kVillager{0x8010C1E0};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st04

PC_R4_OVL(st04, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st04, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st04, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st04, villager, st04::kVillager)
