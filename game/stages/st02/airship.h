// Stage overlay 0x02, the airship's departure and flight: the scene's work
// words and the cast routines the scene and its cues reach directly.
#pragma once
#include "game/stages/st02/st02.h"

namespace st02 {

// Scratch the scene's spawners hand on by address: an emitter's point, the
// tumbling prop's selector byte.
inline constexpr Ps1Address kAirshipLocals = kGameLocalsAddr + 0xE00;  // 16 bytes

// The scene's own words.
inline constexpr Ps1Address kRisingSprite = 0x8010A5D4;     // u32: the rising sprite's effect slot
inline constexpr Ps1Address kRisingSpriteY = 0x8010A5DC;    // i32 16.16
inline constexpr Ps1Address kShakeMode = 0x8010A5E0;        // u8: 0 none, 1 vertical, 2 horizontal
inline constexpr Ps1Address kOverlayOn = 0x8010A5E4;        // u8: draw the colour overlay this frame
inline constexpr Ps1Address kOverlayRed = 0x8010A5E8;       // u8
inline constexpr Ps1Address kOverlayGreen = 0x8010A5EC;     // u8
inline constexpr Ps1Address kOverlayBlue = 0x8010A5F0;      // u8
inline constexpr Ps1Address kOverlayBlend = 0x8010A5F4;     // u8

// A model bound without a selector, as the stage entry registers its records.
i32 pc_hook_stage_entry_register(Ps1Address record);

i32 St02_spawn_kind_0D_at_offset(Ps1Address record, i32 x, i32 y, i32 z);
i32 Stg_sync_linked_roll_to_anim(Ps1Address record);

}  // namespace st02
