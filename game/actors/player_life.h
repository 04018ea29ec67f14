// Life, the HUD's invulnerability and camouflage timers, the weapon slot
// resets and the saved-position move of the player-type records.
#pragma once
#include "game/core/gamecode.h"

inline constexpr Ps1Address kInvulnerabilityTimerAddr = 0x800BBD94;  // i16, counted down by the HUD step
inline constexpr Ps1Address kCamouflageTimerAddr = 0x800BBD96;
// Life gauge bytes of the HUD work area.
inline constexpr Ps1Address kLifeGaugeFramesAddr = 0x800BBD81, kLifeGaugeStateAddr = 0x800BBD85,
                            kLifeGaugeKeepOpenAddr = 0x800BBD87;

Ps1Address Player_change_life(i32 amount, i32 index);
i32 Player_life_charge(i32 step);
void Player_refill_life();
i32 Player_disable_hits_if_alive();
i32 Player_refill_selected_weapon();
void Player_reset_weapon_slots(Ps1Address record);
i32 Player_order_swap(Ps1Address record, i32 i, i32 j);
i32 Player_get_invulnerability_timer();
void Player_set_invulnerability_timer(i32 frames);
i32 Player_get_camouflage_timer();
void Player_set_camouflage_timer(i32 frames);
void Player_move_saved_position(Ps1Address record, i32 dx, i32 dy, i32 dz);
