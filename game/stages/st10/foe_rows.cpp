// Stage overlay 0x10: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/shooter.h"
#include "game/stage/enemies/turning_actor.h"
#include "game/stages/st10/st10.h"

namespace st10 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x801148D4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, aimed_shot, st10::kAimedShot)

namespace st10 {
inline constexpr stg::TurningModule kTurning{0x80114698, 0x801146A4};
}  // namespace st10

PC_R4_OVL_FAMILY(st10, turning_actor, st10::kTurning)
PC_R4_OVL_FAMILY(st10, shooter, st10::kTurning)
