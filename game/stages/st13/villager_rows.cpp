// Stage overlay 0x13: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::Villager kVillager{0x80117CAC};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st13

PC_R4_OVL(st13, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st13, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st13, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st13, villager, st13::kVillager)
