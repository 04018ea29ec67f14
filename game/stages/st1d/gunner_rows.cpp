// Stage overlay 0x1D: the gunner's rows, bound to this overlay's family data
// block.
#include "game/stage/enemies/gunner.h"
#include "game/stages/st1d/st1d.h"

namespace st1d {
inline constexpr stg::Gunner kGunner{0x80114DC0};
i32 Stg_gunner_fire_shot(Ps1Address record, i32 kind) { return stg::Stg_gunner_fire_shot(record, kind, kGunner); }
}  // namespace st1d
PC_R4_OVL(st1d, Stg_gunner_fire_shot, PLACEHOLDER)

PC_R4_OVL_FAMILY(st1d, gunner, st1d::kGunner)
