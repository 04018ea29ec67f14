// Stage overlay 0x10: the rows of its foe families, each bound to this
// overlay's stage data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stages/st10/st10.h"

namespace st10 {
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);
i32 Stg_near_obj_register(Ps1Address shot);
inline constexpr stg::AimedShot kAimedShot{0x801148D4, &Stg_shot_fx_spawn, &Stg_near_obj_register};
}  // namespace st10

PC_R4_OVL_BIND_REC(st10, Stg_shot_init, stg::Stg_shot_init, st10::kAimedShot)
PC_R4_OVL_BIND_REC(st10, Stg_update_aimed_shot, stg::Stg_update_aimed_shot, st10::kAimedShot)
PC_R4_OVL_BIND_PLAIN(st10, Stg_near_obj_register, stg::Stg_near_obj_register)
PC_R4_OVL_BIND_PAIR(st10, Stg_shot_fx_spawn, stg::Stg_shot_fx_spawn)
