// Stage overlay 0x1c: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st1c/st1c.h"

namespace st1c {
inline constexpr stg::Villager kVillager{0x80103CCC};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st1c

PC_R4_OVL(st1c, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st1c, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st1c, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st1c, villager, st1c::kVillager)
