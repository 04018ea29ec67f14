// The limbs of the two-child arena foe: ride the owner's joint, lunge out and
// fly back on its cue, stretch in its slam, leap off or drop at its defeat.
// Owner and limb talk through the limb's status byte (+0x0E, the kChild* bits
// of arena_foe.h) and its state byte.
#pragma once
#include "game/stage/framework/binding.h"

// ChildFlags (+0xBC).
inline constexpr u16 kChildFinished = 0x01;
inline constexpr u16 kChildTakesHits = 0x02;
inline constexpr u16 kChildVolume = 0x08;
inline constexpr u16 kChildAttached = 0x10;
inline constexpr u16 kChildDetached = 0x40;

inline constexpr i32 kSoundChildHit = 160;
inline constexpr i32 kSoundChildDown = 162;
inline constexpr i32 kSoundChildGuard = 163;
inline constexpr i32 kSoundChildLunge = 197;
inline constexpr i32 kSoundChildStrike = 198;
inline constexpr i32 kSoundChildReturn = 199;

namespace stg {

// The module's ChildPartDataBlock (mode table +0x00, state table +0x0C,
// collision record +0x20) and its work areas in the overlay's memory.
struct ChildPartDataBlock {
  Ps1Address block;
  Ps1Address angles;    // 8 bytes
  Ps1Address scale;     // three i32
  Ps1Address pos_save;  // 8 bytes
  Ps1Address fx_save;   // 16 bytes
};

i32 Stg_child_actor_run(Ps1Address r, const ChildPartDataBlock& d);
i32 Stg_child_actor_init(Ps1Address r, const ChildPartDataBlock& d);
i32 Stg_child_actor_step(Ps1Address r, const ChildPartDataBlock& d);
i32 Stg_child_take_hit(Ps1Address r);
i32 Stg_jump_toward_player_step(Ps1Address r, const ChildPartDataBlock& d);
i32 Stg_child_rise_and_detach(Ps1Address r);
i32 Stg_child_stretch_y(Ps1Address r);
i32 Stg_child_dash_and_return(Ps1Address r, const ChildPartDataBlock& d);

}  // namespace stg
