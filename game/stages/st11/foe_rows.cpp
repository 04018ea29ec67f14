// Stage overlay 0x11: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/shooter.h"
#include "game/stage/enemies/turning_actor.h"
#include "game/stages/st11/st11.h"

namespace st11 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x8010A484, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, aimed_shot, st11::kAimedShot)

namespace st11 {
inline constexpr stg::TurningModule kTurning{0x8010A410, 0x8010A41C};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, turning_actor, st11::kTurning)
PC_R4_OVL_FAMILY(st11, shooter, st11::kTurning)
