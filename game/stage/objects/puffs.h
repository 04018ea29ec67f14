// Puffs: an emitter effect slot that, for a while or while its owner keeps it
// on, spawns grey billboard particles drawn with subtractive blending; they
// drift, rise, grow and fade, then free themselves. Four emitter forms and
// their particle forms share one stage effect kind.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// Types (+0x03): each emitter form with its particle form.
inline constexpr u8 kPuffShort = 0, kPuffLong = 1, kPuffContinuous = 2, kPuffBurst = 3;
// +0x0D: 0 an emitter, 1 a particle.
inline constexpr u8 kPuffParticle = 1;
// A particle's look when it is made.
inline constexpr u16 kPuffTpage = 0x004E, kPuffClut = 0x3D48, kPuffCell = 0x0020;
inline constexpr u32 kPuffColour = 0x2E404040;

namespace stg {

// An overlay's routine table of the kind: the emitters by type at entries
// 0-3, the particles by type at 4-7.
struct Puff {
  Ps1Address table;
};

i32 Stg_puff_fx_step(Ps1Address slot, const Puff& k);
i32 Stg_puff_emit_short(Ps1Address slot);
i32 Stg_puff_emit_long(Ps1Address slot);
i32 Stg_puff_emit_continuous(Ps1Address slot);
i32 Stg_puff_emit_burst(Ps1Address slot);
i32 Stg_puff_particle_short(Ps1Address slot);
i32 Stg_puff_particle_long(Ps1Address slot);
i32 Stg_puff_particle_fast(Ps1Address slot);
i32 Stg_puff_particle_burst(Ps1Address slot);

}  // namespace stg
