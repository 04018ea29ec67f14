// The frame walkers: every live pooled record is stepped once a frame through
// the routine of its kind, and every drawn one through its draw routine.
#pragma once
#include "game/actors/pools.h"

// A kind routine, as the kind tables name it: called with the record.
using KindRoutine = void(Ps1Address record);
// A draw routine of the DrawRoutineTable: the record's draw part and its flags byte (signed).
using DrawRoutine = void(Ps1Address part, i32 flags);

// KindHandlerTables of the main executable (disc data): one routine per kind.
// The class-0x10 table also serves class-0x60 kinds 0x80 and up.
inline constexpr Ps1Address kMainKindTableAddr = 0x80089820;
inline constexpr Ps1Address kMainEffectKindTableAddr = 0x80089858;
// Scratchpad words the stage overlay fills with its tables.
inline constexpr Ps1Address kScratchKindTable20 = 0x1F800058;  // [kind] -> KindRoutineTable [slot]
inline constexpr Ps1Address kScratchKindTable40 = 0x1F80005C;  // [kind] -> KindRoutineTable [slot]
inline constexpr Ps1Address kScratchKindTable60 = 0x1F800060;  // kinds below 0x80
inline constexpr Ps1Address kScratchKindTableEffects = 0x1F800064;  // kinds below 0x80
inline constexpr Ps1Address kScratchKindTableC0 = 0x1F800068;
inline constexpr Ps1Address kScratchKindTableE0 = 0x1F80006C;

// DrawRoutineTable: eight routines by draw method (flags bits 2-4).
inline constexpr Ps1Address kDrawRoutineTableAddr = 0x800898D0;
// Its entry 7 overlaps the player's mesh-part lists at 0x800898EC.
inline constexpr u32 kDrawMethodNotARoutine = 7;
// WorldDrawSuspend: non-zero while another screen owns the picture.
inline constexpr Ps1Address kWorldDrawSuspendAddr = 0x80098824;
// The players' local ordering tables, 2,048 bytes per display buffer.
inline constexpr Ps1Address kPlayerLocalOt0Addr = 0x8009BF88;
inline constexpr Ps1Address kPlayerLocalOt1Addr = 0x8009AE48;
inline constexpr Ps1Address kScratchDisplayBuffer = 0x1F800000;
// DrawTimingWords: line-counter differences of the draw steps.
inline constexpr Ps1Address kDrawTimeStartAddr = 0x800D9BE4;
inline constexpr Ps1Address kDrawTimePools10CAddr = 0x800D9BF0;
inline constexpr Ps1Address kDrawTimeEffectsAddr = 0x800D9BF4;
inline constexpr Ps1Address kDrawTimePropsAddr = 0x800D9BF8;
inline constexpr Ps1Address kDrawTimeShadowsAddr = 0x800D9BEC;
inline constexpr Ps1Address kDrawTimeSpritesAddr = 0x800D9BE8;

void Actor_step_pool_C0();
void Actor_step_pool_40();
void Actor_step_pool_20();
void Actor_step_pool_60();
void Actor_step_pool_E0();
void Actor_step_pool_10();
void Effect_step_stage_pool();
void Effect_step_main_pool();
void Actor_pools_update_distances();
void Actor_draw_all();
void Actor_draw_pools_10C();
void Actor_draw_pool_48();
void Actor_draw_pool_50();
