// Shots of the stage foes: the enemy shot kind (an aimed ball or a straight
// shot with a puff trail and an animated sprite) and the aimed-shot module that
// serves the player's second weapon and the copies stage code makes of it.
#pragma once
#include "game/stage/framework/binding.h"

// Player-record words the shots read.
inline constexpr u32 kPlayerShotHeight = 0x3EA;   // i16 the aimed enemy shots aim at
inline constexpr u32 kPlayerNormalWeapon = 0x171;
inline constexpr u32 kPlayerSlot2Rate = 0x507;    // speed choice
inline constexpr u32 kPlayerSlot2Special = 0x508;  // spread choice

// The aimed shot's sphere start, one step ahead (a console stack local).
inline constexpr Ps1Address kLocalShotAhead = kGameLocalsAddr + 0x240;  // 8 bytes

inline constexpr i32 kSoundEnemyShot = 431;
inline constexpr i32 kSoundAimedShot = 288;

namespace stg {

// The enemy shot kind: the overlay's sprite animation table (4 byte pairs).
struct EnemyShot {
  Ps1Address anim_table;
};
// The aimed-shot module: its collision vector and the routines of the same
// overlay that its start calls directly.
struct AimedShot {
  Ps1Address collision_vec;
  i32 (*fx_spawn)(Ps1Address shot, i32 n);
  StgRoutine* near_register;
};

i32 Stg_enemy_shot_init(Ps1Address shot);
i32 Stg_enemy_shot_fly_aimed(Ps1Address shot, const EnemyShot& b);
i32 Stg_enemy_shot_fly_kind1(Ps1Address shot, const EnemyShot& b);
i32 Stg_enemy_shot_release(Ps1Address shot);

i32 Stg_shot_init(Ps1Address shot, const AimedShot& b);
i32 Stg_update_aimed_shot(Ps1Address shot, const AimedShot& b);
i32 Stg_near_obj_register(Ps1Address shot);
i32 Stg_shot_fx_spawn(Ps1Address shot, i32 n);

}  // namespace stg
