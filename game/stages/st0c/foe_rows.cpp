// Stage overlay 0x0C: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/shooter.h"
#include "game/stage/enemies/turning_actor.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x8010D7C4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, aimed_shot, st0c::kAimedShot)

namespace st0c {
inline constexpr stg::TurningModule kTurning{0x8010D668, 0x8010D674};
}  // namespace st0c

PC_R4_OVL_FAMILY(st0c, turning_actor, st0c::kTurning)
PC_R4_OVL_FAMILY(st0c, shooter, st0c::kTurning)
