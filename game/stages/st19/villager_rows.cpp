// Stage overlay 0x19: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st19/st19.h"

namespace st19 {
inline constexpr stg::Villager kVillager{0x80117238};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st19

PC_R4_OVL(st19, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st19, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st19, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st19, villager, st19::kVillager)
