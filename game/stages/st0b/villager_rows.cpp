// Stage overlay 0x0b: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::Villager kVillager{0x8011AC14};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st0b

PC_R4_OVL(st0b, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st0b, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st0b, villager, st0b::kVillager)
