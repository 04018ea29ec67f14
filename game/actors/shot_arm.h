// The two special weapons that strike from the player's arm: the drill of
// shot overlay 04, which turns at the muzzle while its button is held, and
// the blade of shot overlay 09, which swings with the arm and makes a flying
// blade and a flash ahead of the player.
#pragma once
#include "game/core/gamecode.h"

// Overlay 04 data.
inline constexpr Ps1Address kDrillModeTable = 0x800D8C44;
inline constexpr Ps1Address kDrillPartWord = 0x800DD600;  // u32: the drill part's record; tip offset i16 x 3 at +0x20
inline constexpr i32 kDrillStartSound = 291, kDrillEndSound = 292, kDrillHitSound = 293;
inline constexpr i32 kDrillWeapon = 4;

// Overlay 09 data.
inline constexpr Ps1Address kBladeRoutineTable = 0x800D9730;  // 3 type dispatchers, then the modes of each type
inline constexpr u32 kBladeRoutines = 10;
inline constexpr Ps1Address kBladeProbe = 0x800D96F8;
inline constexpr Ps1Address kBladeFlyingValues = 0x800D9704;  // s32 by level
inline constexpr Ps1Address kBladeFlashCells = 0x800D9724;    // u8 pairs by frame
inline constexpr Ps1Address kBladeLengths = 0x800D9758;       // s32 by level
inline constexpr Ps1Address kBladeRadii = 0x800D9778;         // s32 by level
inline constexpr Ps1Address kBladeStretch = 0x800D9798;       // s32 pairs by level
inline constexpr Ps1Address kBladeSpanRadii = 0x800D97D8;     // s32 by level
inline constexpr i32 kBladeSound = 302;
inline constexpr i32 kBladeWeapon = 9;
inline constexpr u8 kBladeFrames = 13;

// Effect types of overlay 09 (subtype byte).
enum : u8 { kBladeAttached = 0, kBladeFlying = 1, kBladeFlash = 2 };

namespace shl_04 {
i32 Shl04_initialize_follow(Ps1Address drill);
i32 Shl04_update_follow(Ps1Address drill);
i32 Shl04_register_follow_collision(Ps1Address drill);
i32 Shl04_follow_contact_nop(Ps1Address drill);
// Turns joint 4 of `player` about joint 3 by the i16 angles at `angles`.
void Shl04_update_follow_matrix(Ps1Address player, Ps1Address angles);
}  // namespace shl_04

namespace shl_09 {
i32 Shl09_dispatch_effect(Ps1Address record);
i32 Shl09_dispatch_attached_state(Ps1Address record);
i32 Shl09_dispatch_flying_state(Ps1Address record);
i32 Shl09_dispatch_transient_state(Ps1Address record);
i32 Shl09_initialize_attached_effect(Ps1Address blade);
i32 Shl09_update_attached_effect(Ps1Address blade);
i32 Shl09_initialize_flying_effect(Ps1Address record);
i32 Shl09_update_flying_effect(Ps1Address record);
i32 Shl09_fade_flying_effect(Ps1Address record);
i32 Shl09_initialize_transient_effect(Ps1Address record);
i32 Shl09_update_transient_effect(Ps1Address record);
void Shl09_update_attachment_matrix(Ps1Address blade);
void Shl09_register_forward_span(Ps1Address record);
void Shl09_register_flying_collision(Ps1Address record);
// The new record, or 0 when pool 0x10 is full.
Ps1Address Shl09_spawn_flying_child(Ps1Address blade);
Ps1Address Shl09_spawn_forward_effect(Ps1Address blade);
void Shl09_copy_attachment_position(Ps1Address record);
// `result` (i16 x 3) = a velocity of k units a frame along the player's aim.
void Shl09_calculate_forward_step(Ps1Address result, i32 k);
}  // namespace shl_09
