// Stage overlay 0x06: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st06/st06.h"

namespace st06 {
inline constexpr stg::Villager kVillager{0x8012499C};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st06

PC_R4_OVL(st06, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st06, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st06, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st06, villager, st06::kVillager)
