// Stage overlay 0x0d: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::Villager kVillager{0x8010DC88};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st0d

PC_R4_OVL(st0d, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st0d, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st0d, villager, st0d::kVillager)
