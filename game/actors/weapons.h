// The player's weapons: the per-weapon tables, the slot levels and energy, the
// arm weapon's parts, the attack steps and the kick.
#pragma once
#include "game/core/gamecode.h"

// Per-weapon tables of the boot executable, indexed by weapon id.
inline constexpr Ps1Address kWeaponActionRows = 0x80089A84;       // WeaponActionRow, 12 bytes a weapon
inline constexpr Ps1Address kSpecialWeaponRoutineTable = 0x8008A08C;  // SpecialWeaponRoutineTable, 14 entries
inline constexpr Ps1Address kNormalWeaponRoutineTable = 0x8008A0C4;   // NormalWeaponRoutineTable, 2 entries
inline constexpr Ps1Address kKickRoutineTable = 0x8008A0CC;           // KickRoutineTable, by the kick's mode
// The level tables (kWeaponLevelTables, the WeaponLevelTable) and the part stats (kVarnockPartStats)
// belong to the HUD and the start menu headers.
inline constexpr u32 kSpecialWeaponIds = 14, kNormalWeaponIds = 2;
inline constexpr i32 kWeaponEnergyEndless = 0x7FFF;
inline constexpr u32 kArmPartsShownFlag = 1318;  // the third part socket counts while set
// GameStateBlock +0x83: 1 while the player rides the lake boat.
inline constexpr Ps1Address kVehicleByteAddr = 0x800C1B93;

// WeaponActionRow bytes.
enum : u32 {
  kWeaponFireKey = 0,
  kWeaponFollowKey = 1,
  kWeaponEndKey = 2,
  kWeaponHasFollowUp = 3,
  kWeaponMayMove = 4,
  kWeaponShotKind = 7,
};

// PlayerRecord fields of the weapon side.
enum : u32 {
  kPlayerWeaponMove = 0x44,      // i16, along the facing each frame
  kPlayerSustainEnd = 0x74,      // non-zero ends a sustained attack
  kPlayerBodyClipWanted = 0xAC,
  kPlayerBodyClipRunning = 0xAD,
  kPlayerUpperKey = 0x100,
  kPlayerUpperControl = 0x103,   // 0xFF while the clip holds its last frame
  kPlayerUpperClip = 0x104,
  kPlayerUpperClipRunning = 0x105,
  kPlayerHitState = 0x110,
  kPlayerTravelQuadrant = 0x112,
  kPlayerInputHeld = 0x11C,
  kPlayerNormalMask = 0x13A,
  kPlayerSpecialMask = 0x13C,
  kPlayerSpecialWeaponId = 0x170,
  kPlayerNormalWeaponId = 0x171,
  kPlayerSelectedWeapon = 0x172,
  kPlayerWeaponAction = 0x174,
  kPlayerWeaponReady = 0x175,
  kPlayerFollowUp = 0x177,
  kPlayerWeaponStep = 0x178,     // halfword: the step and the byte after it
  kPlayerKickConnected = 0x198,
  kPlayerSpecialFoot = 0x400,    // joint 11
  kPlayerNormalFoot = 0x418,     // joint 14
  kPlayerShieldRequests = 0x44C,
  kPlayerArmParts = 0x450,       // three equipped part ids
  kPlayerOwnedParts = 0x454,     // 32 part ids
  kPlayerWeaponSlots = 0x4F4,    // WeaponSlot by weapon id
};
inline constexpr u32 kOwnedParts = 32;

// Weapon action byte bits.
inline constexpr u8 kWeaponFireNormal = 0x20, kWeaponFireSpecial = 0x10, kWeaponUpperOnly = 0x04;

// Slot values: column 0-3 of the weapon's level row at the slot's level.
i32 Weapon_get_slot_hit_value(Ps1Address record, i32 weapon);
i32 Weapon_get_slot_max_charge(Ps1Address record, i32 weapon);
i32 Weapon_get_slot_range(Ps1Address record, i32 weapon);
i32 Weapon_get_attack_frame_offset(Ps1Address record, i32 weapon);

// Energy.
i32 Weapon_charge_selected_special(i32 flag);
i32 Weapon_refill_normal_row_one(Ps1Address hud_row);

// The arm weapon's (Varnock's) parts.
void Varnock_levels_rebuild();
void Varnock_sort_parts_by_stat1();
void Varnock_sort_parts_by_stat2();
void Varnock_sort_parts_by_stat3();
void Varnock_sort_parts_by_stat4();

// Attack requests and selections (the action machine's side).
i32 Weapon_dispatch_attack_request(Ps1Address record, i32 selection, i32 context, i32 may_move);
void Weapon_apply_attack_selection(Ps1Address record, i32 selection);
i32 Weapon_select_normal_attack_animation(Ps1Address record);
i32 Weapon_select_special_attack_animation(Ps1Address record);
void Weapon_dispatch_normal(Ps1Address record);
void Weapon_dispatch_special(Ps1Address record);

// One frame of an attack.
void Weapon_step_normal_attack(Ps1Address record);
void Weapon_step_special_attack(Ps1Address record);
void Weapon_step_special_lunge(Ps1Address record);
void Weapon_step_special_recoil(Ps1Address record);
void Weapon_step_sustained_special(Ps1Address record);

// The kick: a shot record whose sphere sweeps from the body to the foot.
inline constexpr i32 kKickSound = 150;
inline constexpr u8 kKickHitEffectKind = 0x84;
void Weapon_kick_dispatch(Ps1Address kick);
void Weapon_kick_init(Ps1Address kick);
void Weapon_kick_step(Ps1Address kick);
void Weapon_kick_finish(Ps1Address kick);
void Weapon_kick_queue_contact(Ps1Address kick);
Ps1Address Weapon_kick_spawn_hit_effect(Ps1Address kick);
