// Stage overlay 0x17: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st17/st17.h"

namespace st17 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x8011C23C, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, aimed_shot, st17::kAimedShot)
