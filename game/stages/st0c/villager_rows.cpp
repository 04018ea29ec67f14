// Stage overlay 0x0c: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
inline constexpr stg::Villager kVillager{0x8010CEB8};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st0c

PC_R4_OVL(st0c, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st0c, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st0c, villager, st0c::kVillager)
