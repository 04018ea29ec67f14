// Stage overlay 0x12: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::Villager kVillager{0x80108BE4};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st12

PC_R4_OVL(st12, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st12, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st12, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st12, villager, st12::kVillager)
