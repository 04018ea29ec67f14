// Stage overlay 0x0a: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Villager kVillager{0x80115994};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st0a

PC_R4_OVL(st0a, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st0a, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st0a, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st0a, villager, st0a::kVillager)
