// Stage overlay 0x0A: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/shooter.h"
#include "game/stage/enemies/turning_actor.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::EnemyShot kEnemyShot{0x80116558};
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x80116560, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, enemy_shot, st0a::kEnemyShot)
PC_R4_OVL_FAMILY(st0a, aimed_shot, st0a::kAimedShot)

namespace st0a {
inline constexpr stg::TurningModule kTurning{0x80116188, 0x80116194};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, turning_actor, st0a::kTurning)
PC_R4_OVL_FAMILY(st0a, shooter, st0a::kTurning)
