// Stage overlay 0x11: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st11/st11.h"

namespace st11 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x8010A484, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st11

PC_R4_OVL_BIND_REC(st11, Stg_shot_init, stg::Stg_shot_init, st11::kAimedShot)
PC_R4_OVL_BIND_REC(st11, Stg_update_aimed_shot, stg::Stg_update_aimed_shot, st11::kAimedShot)
PC_R4_OVL_BIND_PLAIN(st11, Stg_near_obj_register, stg::Stg_near_obj_register)
PC_R4_OVL_BIND_PAIR(st11, Stg_shot_fx_spawn, stg::Stg_shot_fx_spawn)
