// Stage overlay 0x05: the villager family's rows, bound to this overlay's
// VillagerTables block.
#include "game/stage/town/villager.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Villager kVillager{0x80130B8C};

// The kind rules take the kind.
i32 Stg_near_stand_anim(i32 kind) { return stg::Stg_near_stand_anim(kind); }
i32 Stg_near_walk_anim(i32 kind) { return stg::Stg_near_walk_anim(kind); }
i32 Stg_near_action_anim(i32 kind) { return stg::Stg_near_action_anim(kind); }
}  // namespace st05

PC_R4_OVL(st05, Stg_near_stand_anim, PLACEHOLDER)
PC_R4_OVL(st05, Stg_near_walk_anim, PLACEHOLDER)
PC_R4_OVL(st05, Stg_near_action_anim, PLACEHOLDER)
PC_R4_OVL_FAMILY(st05, villager, st05::kVillager)
