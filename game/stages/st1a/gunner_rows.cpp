// Stage overlay 0x1A: the gunner's rows, bound to this overlay's family data
// block.
#include "game/stage/enemies/gunner.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::Gunner kGunner{0x80131F14};
i32 Stg_gunner_fire_shot(Ps1Address record, i32 kind) { return stg::Stg_gunner_fire_shot(record, kind, kGunner); }
}  // namespace st1a
PC_R4_OVL(st1a, Stg_gunner_fire_shot, PLACEHOLDER)

PC_R4_OVL_FAMILY(st1a, gunner, st1a::kGunner)
