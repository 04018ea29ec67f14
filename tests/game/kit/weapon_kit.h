// Test kit for the player's weapons: level rows and slot levels laid out as
// the boot executable and the player record hold them.
#pragma once
#include <array>
#include <vector>

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"

// Where the kit puts a weapon's level rows unless told: 64 bytes a weapon
// (eight levels) just below the support overlay window.
inline constexpr Ps1Address kKitWeaponRowsAddr = 0x801D7C00;

// A weapon's level rows (hit value, maximum energy, range, rate offset by
// level) and the level table entry that points to them.
inline void kit_weapon_rows(i32 weapon, const std::vector<std::array<i16, 4>>& rows, Ps1Address at = 0) {
  if (at == 0) at = kKitWeaponRowsAddr + 64 * static_cast<u32>(weapon);
  ps1_w32(kWeaponLevelTables + 4 * static_cast<u32>(weapon), at);
  u32 n = 0;
  for (const auto& r : rows)
    for (i16 v : r) ps1_store<i16>(at + 2 * n++, v);
}

// A slot's five level bytes and its energy.
inline void kit_weapon_slot(Ps1Address player, i32 weapon, std::array<i8, 5> levels, i16 energy) {
  const Ps1Address s = player + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon);
  for (u32 i = 0; i < 5; ++i) ps1_store<i8>(s + i, levels[i]);
  ps1_store<i16>(s + 6, energy);
}

// Every weapon without an energy limit at all eight levels (values 0 else).
inline void kit_weapons_endless() {
  for (i32 w = 0; w < static_cast<i32>(kWeaponCount); ++w)
    kit_weapon_rows(w, std::vector<std::array<i16, 4>>(8, {0, kWeaponEnergyEndless, 0, 0}));
}
