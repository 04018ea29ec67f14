// Stage overlay 0x1a: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::Villager kVillager{0x80131634};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st1a

PC_R4_OVL(st1a, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st1a, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st1a, villager, st1a::kVillager)
