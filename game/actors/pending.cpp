#include "game/actors/pending.h"

// Player
[[gnu::weak]] void Player_stage_reset(i32) { GAME_PENDING(); }
PC_R4_FN(Player_stage_reset, PLACEHOLDER)
[[gnu::weak]] void Player_place_at_spawn(Ps1Address, Ps1Address, i32) { GAME_PENDING(); }
PC_R4_FN(Player_place_at_spawn, PLACEHOLDER)
[[gnu::weak]] void Player_resume_sounds(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Player_resume_sounds, PLACEHOLDER)
[[gnu::weak]] i32 Player_refill_selected_weapon() { GAME_PENDING(); }
PC_R4_FN(Player_refill_selected_weapon, PLACEHOLDER)
// Pool walkers, effects, contacts and drawing

// Hit and near-object queues
// Memory blocks
[[gnu::weak]] i32 func_800176DC(Ps1Address, Ps1Address, i32) { GAME_PENDING(); }
PC_R4_FN(func_800176DC, 0x800176DC)
// Player held for scenes
[[gnu::weak]] i32 func_80042238(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(func_80042238, 0x80042238)
[[gnu::weak]] void func_80042314(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(func_80042314, 0x80042314)
// Near-object spheres
// Player timers
[[gnu::weak]] i32 Player_get_camouflage_timer() { GAME_PENDING(); }
PC_R4_FN(Player_get_camouflage_timer, PLACEHOLDER)
