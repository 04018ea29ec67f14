// The lobbed special weapons: the bouncing bomb (shot overlay 05), the
// ballistic shell (0A) and the thrown mine (0B). Their routines are rows of
// the overlay loaded in the shot window.
#pragma once
#include "game/actors/shots.h"

// Overlay data of the three overlays.
inline constexpr Ps1Address kBombLevelRows = 0x80089C6C;     // i16 x 4 by level: damage, -, launch speed, -
inline constexpr Ps1Address kBombModeTable = 0x800D95EC;
inline constexpr Ps1Address kBombProbe = 0x800D95B0;
inline constexpr Ps1Address kBombFrameCells = 0x800D95BC;    // u32 pair by animation frame
inline constexpr Ps1Address kBombDistanceWord = 0x800D9600;
inline constexpr Ps1Address kShellProbe = 0x800D8F04;
inline constexpr Ps1Address kShellRadii = 0x800D8F10;        // u16 by hit level
inline constexpr Ps1Address kShellSprites = 0x800D8F20;      // u32 by hit level
inline constexpr Ps1Address kShellFrameCells = 0x800D8F40;   // byte pairs by frame AND 7
inline constexpr Ps1Address kMineProbe = 0x800D8F7C;
inline constexpr Ps1Address kMineEndSizes = 0x800D8F98;      // bytes by hit level

// Work fields of the mine.
inline constexpr u32 kMineTimer = 0xCC, kMineLevel = 0xD0, kMineHitValue = 0xD4;

// Sounds.
inline constexpr i32 kBombSound = 295, kBombBounceSound = 297, kBombSplashSound = 258;
inline constexpr i32 kShellSound = 303, kShellBurstSound = 304;
inline constexpr i32 kMineSound = 306, kMineBlinkSound = 307;

namespace shl_05 {
i32 Shl05_dispatch_and_register_shot(Ps1Address bomb);
i32 Shl05_initialize_shot(Ps1Address bomb);
i32 Shl05_update_flying_shot(Ps1Address bomb);
i32 Shl05_release_shot(Ps1Address bomb);
i32 Shl05_update_landed_shot(Ps1Address bomb);
i32 Shl05_refresh_shot_display(Ps1Address bomb);
// 1 when the bomb came to rest on a floor.
i32 Shl05_resolve_shot_contact(Ps1Address bomb);
i32 Shl05_fill_impact_effect(Ps1Address bomb, Ps1Address slot);
i32 Shl05_update_distance_value(Ps1Address bomb);
i32 Shl05_distance_3s16(Ps1Address a, Ps1Address b);
}  // namespace shl_05

namespace shl_0a {
i32 Shl_initialize_ballistic_shell(Ps1Address shell);
i32 Shl_update_ballistic_shell(Ps1Address shell);
i32 Shl_spawn_shell_burst(Ps1Address shell);
i32 Shl_update_shell_contact(Ps1Address shell);
}  // namespace shl_0a

namespace shl_0b {
i32 Shl_initialize_timed_effect(Ps1Address mine);
i32 Shl_update_airborne_effect(Ps1Address mine);
i32 Shl_update_grounded_effect(Ps1Address mine);
i32 Shl_update_timed_effect(Ps1Address mine);
i32 Shl_update_effect_contact(Ps1Address mine, i32 cls);
// The ending effect's slot, or 0 when none is free.
Ps1Address Shl_spawn_ending_effect(Ps1Address mine);
}  // namespace shl_0b
