// Stage overlay 0x03: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st03/st03.h"

namespace st03 {
inline constexpr stg::Villager kVillager{0x801168CC};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st03

PC_R4_OVL(st03, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st03, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st03, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st03, villager, st03::kVillager)
