// Slot emitters: an effect slot that follows its owner and, while the owner
// lasts, keeps a few spark slots cycling behind it (the spiral form: pairs
// thrown out in opposite sweeps) or in front of it (the spread form: pairs on
// both flanks; the single form: single sprites); the draw routines show them.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u8 kSlotEmitterKind = 0x15;  // the stage effect kind the spawners write
inline constexpr u32 kSlotEmitterOwner = 0x0C, kSlotEmitterVariant = 0x0D, kSlotEmitterWarmUp = 0x0F;
inline constexpr u32 kSlotEmitterSlots = 0x28;  // two bytes a spark slot: running bit, age
inline constexpr u32 kSlotEmitterSlotBytes = 32;
inline constexpr i8 kSlotEmitterWarmUpFull = 64;
inline constexpr u8 kSlotEmitterPauseStage = 0x0D;

namespace stg {

// A draw routine of the emitter's sparks: (emitter, heading, age).
using SlotDraw = i32(Ps1Address emitter, i32 heading, i32 age);

// An overlay's spiral tables (distance behind the owner and height, one i32
// per variant), its form routine table and its three draw routines.
struct SlotEmitter {
  Ps1Address distance;
  Ps1Address height;
  Ps1Address forms;
  SlotDraw* spiral;
  SlotDraw* spread;
  SlotDraw* single;
};

i32 Stg_slot_emitter_run_variant(Ps1Address emitter, const SlotEmitter& k);
i32 Stg_slot_emitter_init(Ps1Address emitter);
i32 Stg_slot_emitter_spiral_step(Ps1Address emitter, const SlotEmitter& k);
i32 Stg_slot_emitter_spread_step(Ps1Address emitter, const SlotEmitter& k);
i32 Stg_slot_emitter_single_step(Ps1Address emitter, const SlotEmitter& k);

}  // namespace stg
