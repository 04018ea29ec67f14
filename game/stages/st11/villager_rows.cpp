// Stage overlay 0x11: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::Villager kVillager{0x80109C60};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st11

PC_R4_OVL(st11, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st11, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st11, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st11, villager, st11::kVillager)
