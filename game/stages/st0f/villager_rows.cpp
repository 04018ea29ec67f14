// Stage overlay 0x0f: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st0f/st0f.h"

namespace st0f {
inline constexpr stg::Villager kVillager{0x80105960};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st0f

PC_R4_OVL(st0f, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st0f, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st0f, villager, st0f::kVillager)
