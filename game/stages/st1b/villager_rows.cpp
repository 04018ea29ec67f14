// Stage overlay 0x1b: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {
inline constexpr stg::Villager kVillager{0x8010DF58};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st1b

PC_R4_OVL(st1b, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st1b, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st1b, villager, st1b::kVillager)
