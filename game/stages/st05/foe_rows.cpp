// Stage overlay 0x05: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st05/st05.h"

namespace st05 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x801323F4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, aimed_shot, st05::kAimedShot)
