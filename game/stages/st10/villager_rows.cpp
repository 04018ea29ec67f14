// Stage overlay 0x10: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st10/st10.h"

namespace st10 {
inline constexpr stg::Villager kVillager{0x80113EC8};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st10

PC_R4_OVL(st10, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st10, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st10, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st10, villager, st10::kVillager)
