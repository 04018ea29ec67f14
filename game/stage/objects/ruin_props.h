// Props and gadgets of the ruin stages 0E, 13 and 14:
// - the tip-over prop: falls a quarter turn about z when the player comes
//   close in front of it, swapping its map tile to the fallen collision once,
//   as the fall starts;
// - the spinning prop: turns about y with a companion of its kind (subtype 1)
//   and, for subtype 0, seven effect slots named in a table the stage shares;
// - the switch gate's frame routine, the gate that asks a question and
//   shrinks away on the first answer, and the lift's stage-change request;
// - the heading offset that the chest and the launcher place their sphere by.
#pragma once
#include "game/core/gamecode.h"

namespace TipOver {
inline constexpr u8 kStanding = 0, kFalling = 1, kFallen = 2;
inline constexpr i32 kReach = 900;     // the player must be nearer than this
inline constexpr i32 kWindow = 256;    // of 4096, about the prop's front
inline constexpr i32 kFallStep = 0x50, kFallenZ = 0xC00;
inline constexpr i32 kSound = 373;
inline constexpr u32 kTileRow = 2;     // the stage sub-grid rectangle of the tile spots
inline constexpr u32 kFallenKey0 = 0x60302, kFallenKey1 = 0x60402;
}  // namespace TipOver

namespace Spinner {
inline constexpr u32 kEffects = 7;
inline constexpr u8 kEffectKind = 0x18;
inline constexpr i32 kTurnStep = 32;  // a turn in 128 frames
inline constexpr u32 kColour = 0x02808080, kCompanionColour = 0x2C808080;
inline constexpr u32 kCompanion = 0x48, kAngle = 0x4C, kCompanionCount = 0x0D;
}  // namespace Spinner

namespace RuinGate {
inline constexpr u32 kHeight = 0x2C, kHitWord = 0x30, kLink = 0x48;
inline constexpr i32 kShrinkStep = 64;
inline constexpr i32 kQuestion = 9, kSoundShrink = 378, kSoundLift = 377;
inline constexpr i32 kFadeOpen = 8;
inline constexpr Ps1Address kLiftBranchByte = 0x800C1B8B;  // the game state block's +0x7B
}  // namespace RuinGate

// Locals of these routines (three i16 each).
inline constexpr Ps1Address kLocalTileSpot = kGameLocalsAddr + 0xA40;
inline constexpr Ps1Address kLocalGateCentre = kGameLocalsAddr + 0xA48;
inline constexpr Ps1Address kLocalPropFixed = kGameLocalsAddr + 0xA50;  // 12 bytes: three s32

namespace stg {

struct TipOverProp {
  Ps1Address modes;   // init, the state run, release
  Ps1Address states;  // standing, falling, fallen
};
i32 Stg_player_contact_frame_update(Ps1Address record, const TipOverProp& k);
i32 Stg_player_contact_state_run(Ps1Address record, const TipOverProp& k);
i32 Stg_player_contact(Ps1Address record);
i32 Stg_player_contact_tip_over(Ps1Address record);
i32 Stg_player_contact_idle_after_tip_over(Ps1Address record);
i32 Stg_player_contact_release(Ps1Address record);

struct SpinProp {
  Ps1Address scale;    // three s32 (4096 = 1.0)
  Ps1Address effects;  // seven effect-slot addresses, shared by the stage's spinning props
};
i32 Stg_spin_object_init(Ps1Address record, const SpinProp& k);
i32 Stg_spin_object_turn_step(Ps1Address record, const SpinProp& k);
i32 Stg_spin_object_release(Ps1Address record, const SpinProp& k);

// (x, y, -z) turned about y by the angle, as three i16 at out; returns out.
i32 Stg_turn_offset_by_heading(Ps1Address out, i32 angle, i32 z, i32 y, i32 x);

struct SwitchGate {
  Ps1Address modes;  // set-up, wait and shrink, release
};
i32 Stg_switch_gate_frame_update(Ps1Address record, const SwitchGate& k);
i32 Stg_scene_flag_wait_and_shrink(Ps1Address record);
i32 Stg_set_camera_by_stage(Ps1Address record);

}  // namespace stg
