// Stage overlay 0x19: the words the boss field's area steps, scene actors and
// scene-keyed effects share.
#pragma once
#include "game/core/gamecode.h"

namespace st19 {

// The field's area steps, scene actors and scene-keyed effects.
inline constexpr u32 kStoryFlagBossSeen = 52;
inline constexpr Ps1Address kFieldSpawnLists[9] = {0x80117188, 0x80117190, 0x80117198, 0x801171A0, 0x801171A8,
                                                   0x801171B0, 0x801171B8, 0x801171C0, 0x801171C8};
inline constexpr Ps1Address kFieldFadeLevel = 0x80098A72;    // i16, non-zero while a fade runs
inline constexpr Ps1Address kFieldMixFadeByte = 0x80098788;  // non-zero while a mix fade runs
inline constexpr Ps1Address kFieldSceneCue = 0x800C4C50;     // SceneWork +0x08
inline constexpr Ps1Address kFieldSceneCueFrames = 0x800C4C58;  // SceneWork +0x10
inline constexpr Ps1Address kFieldHomingOrbModes = 0x80118094, kFieldSpriteFxModes = 0x80118348,
                            kFieldParticleModes = 0x801182EC, kFieldSparkModes = 0x80118488,
                            kFieldTableModelModes = 0x80118494, kFieldKind3EmitterModes = 0x801184A0,
                            kFieldKind3ParticleModes = 0x801184A8;
inline constexpr Ps1Address kFieldSparkKeys = 0x8011835C, kFieldSparkPositions = 0x80118388,
                            kFieldTableModelKeys = 0x80118370, kFieldTableModelRows = 0x801183C0,
                            kFieldKind3Rows = 0x801184B0;

}  // namespace st19
