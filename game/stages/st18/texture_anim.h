// The four-frame texture animation of stage 0x18: a control record of kind
// 0x0B that the airship take-off scene spawns.
#pragma once
#include "game/core/gamecode.h"

namespace st18 {

inline constexpr u8 kKindTextureAnim = 0x0B;
inline constexpr u32 kTextureAnimModelId = 0xC0000;  // its model slot in the stage's id table

Ps1Address Stg_spawn_type_0B(Ps1Address ignored);

}  // namespace st18
