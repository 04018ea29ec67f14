// Stage overlay 0x0C: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st0c/st0c.h"

namespace st0c {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x8010D7C4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st0c

PC_R4_OVL_BIND_REC(st0c, Stg_shot_init, stg::Stg_shot_init, st0c::kAimedShot)
PC_R4_OVL_BIND_REC(st0c, Stg_update_aimed_shot, stg::Stg_update_aimed_shot, st0c::kAimedShot)
PC_R4_OVL_BIND_PLAIN(st0c, Stg_near_obj_register, stg::Stg_near_obj_register)
PC_R4_OVL_BIND_PAIR(st0c, Stg_shot_fx_spawn, stg::Stg_shot_fx_spawn)
