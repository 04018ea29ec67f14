// Props and exits of the lake, the woods sub-gate field and the boat shop:
// - the turning prop: binds its model once, runs its subtype's step (a turn
//   about z, or a diagonal slide out and back) and rebuilds its z rotation;
// - the subtype dispatcher of stages 0B and 0D;
// - the exit object: used by the player, it shows its message, may fade
//   out, sets its story flag and fills the stage-change request, or arms
//   itself for the next use;
// - the request that moves the player to another area of the stage.
#pragma once
#include "game/core/gamecode.h"

namespace TurnZ {
inline constexpr u32 kAngle = 0x0C, kOffsetX = 0x38, kOffsetY = 0x3A, kColour = 0x40;
inline constexpr i32 kTurnStep = 17;
inline constexpr i32 kSlideEnd = 100;
}  // namespace TurnZ

namespace LakeExit {
inline constexpr u32 kIndex = 0x0D, kArmed = 0x0E;
inline constexpr u32 kNone = 0x7FFFFFFF;  // a table entry that names nothing
inline constexpr i32 kFadeOut = 10;
inline constexpr i8 kNoFadeInIndex = 4;
inline constexpr u32 kWork = 0xCC;  // the block the subtype routines get
}  // namespace LakeExit

// An exit's destination record (overlay data).
struct ExitDestination {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ i16 z;
  /* 0x06 */ i16 heading;
  /* 0x08 */ u8 mode;
  /* 0x09 */ u8 stage;
  /* 0x0A */ u8 area;
  /* 0x0B */ u8 pad_0b;
};
QOR_AT(ExitDestination, heading, 0x06);
QOR_AT(ExitDestination, mode, 0x08);
QOR_AT(ExitDestination, area, 0x0A);
QOR_SIZE(ExitDestination, 12);

namespace stg {

struct TurnZProps {
  Ps1Address steps;  // the step routine by subtype
};
i32 Stg_turn_z_variant_update(Ps1Address record, const TurnZProps& k);
i32 Stg_turn_z_step(Ps1Address record);
i32 Stg_turn_z_unless_mode_0(Ps1Address record);
i32 Stg_turn_z_offset_slide_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_slide_xplus_up(Ps1Address record);
i32 Stg_turn_z_offset_return_xminus_down(Ps1Address record);
i32 Stg_turn_z_offset_return_xplus_up(Ps1Address record);
void Stg_request_entry_in_current_stage(i32 area);

struct LakeExits {
  Ps1Address variants;                                   // routine by subtype
  Ps1Address messages, flags, destinations, conditions;  // u32 by exit index
};
i32 Stg_variant_dispatch(Ps1Address record, const LakeExits& k);
i32 Stg_step_stage_exit_when_bound(Ps1Address record, const LakeExits& k);

}  // namespace stg
