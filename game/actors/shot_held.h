// The two special weapons that last while their button is held: the shield
// of shot overlay 0C, ahead of the weapon arm, which catches foes' shots and
// pushes foes, and the beam of shot overlay 0D, which grows from the arm,
// stops at walls and hits everything along it.
#pragma once
#include "game/core/gamecode.h"

// Overlay 0C data, by level.
inline constexpr Ps1Address kShieldModeTable = 0x800D90EC;
inline constexpr Ps1Address kShieldProbe = 0x800D9080;
inline constexpr Ps1Address kShieldScales = 0x800D908C;   // s32
inline constexpr Ps1Address kShieldRadii = 0x800D90AC;    // s32
inline constexpr Ps1Address kShieldWindows = 0x800D90CC;  // s32: half-width of the blocking window
inline constexpr i32 kShieldStartSound = 308, kShieldEndSound = 309;
inline constexpr i32 kShieldWeapon = 12;

// Overlay 0D data, by level.
inline constexpr Ps1Address kBeamModeTable = 0x800D92B4;
inline constexpr Ps1Address kBeamProbe = 0x800D92A8;
inline constexpr Ps1Address kBeamStepLengths = 0x800D9258;   // u8
inline constexpr Ps1Address kBeamLengthScales = 0x800D9260;  // u8
inline constexpr Ps1Address kBeamRadii = 0x800D9268;         // s32
inline constexpr Ps1Address kBeamWidths = 0x800D9288;        // s32
inline constexpr i32 kBeamStartSound = 310, kBeamEndSound = 311;
inline constexpr i32 kBeamWeapon = 13;
inline constexpr u8 kBeamMaxSteps = 64;
inline constexpr u8 kBeamSparkKind = 0x8A;

// Beam record fields past the object layout.
enum : u32 {
  kBeamSteps = 0xBD,       // u8
  kBeamLengthScale = 0xBE, // s8
  kBeamStepLength = 0xBF,  // s8, units
  kBeamRadius = 0xC0,      // s32
  kBeamHitValue = 0xC4,    // s32
  kBeamWidth = 0xC8,       // s32
  kBeamHitSlots = 0xCC,    // 8 x (hit word, marker word)
};

namespace shl {
// Overlays 0C and 0D: 1 when the special button is let go, else 1 when the
// player's weapon action has ended, else 0.
i32 Shl_test_player_effect_end();
}  // namespace shl

namespace shl_0c {
i32 Shl_initialize_player_bound_effect(Ps1Address shield);
i32 Shl_update_player_bound_effect(Ps1Address shield);
i32 Shl_test_player_effect_end();
void Shl_update_player_effect_contact(Ps1Address shield);
i32 Shl_test_nearby_record_bearing(Ps1Address shield);
}  // namespace shl_0c

namespace shl_0d {
i32 Shl_initialize_segmented_beam(Ps1Address beam);
i32 Shl_update_segmented_beam(Ps1Address beam);
i32 Shl_test_player_effect_end();
void Shl_update_beam_transform(Ps1Address beam);
void Shl_append_beam_segments(Ps1Address beam);
i32 Shl_probe_beam_path(Ps1Address beam);
i32 Shl_test_beam_contact(Ps1Address beam);
}  // namespace shl_0d
