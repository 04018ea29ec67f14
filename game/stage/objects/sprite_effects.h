// Billboard sprite effects of the stage overlays: the five-form sprite effect
// kind (a burst that grows and fades, a flash that brightens, marks that
// shrink, a ring that spreads) and the falling sprite drop of class 0x60 that
// hurts what it touches, may damage map tiles and leaves an end effect.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// The sprite effect's modes, in the order of the kind's routine table.
inline constexpr u8 kSpriteFxInit = 0, kSpriteFxFadeGrow = 1, kSpriteFxBrighten = 2, kSpriteFxFadeShrink = 3,
                    kSpriteFxFadeSpread = 4;

// A sprite drop's fields past the object record's motion block: the
// billboard draw part at +0x88 and the hit word it queues, with the marker
// word after it.
inline constexpr u32 kDropSprite = 0x88;
inline constexpr u32 kDropHitWord = 0xBC;
inline constexpr u32 kDropDamage = 0x0E;
inline constexpr u32 kDropFlags = 0x0F;
// Drop flags (spawn parameter +0x0F).
inline constexpr u8 kDropAnimated = 0x01, kDropSmall = 0x02, kDropKeepsTiles = 0x04, kDropCellsB = 0x08,
                    kDropStrong = 0x10, kDropShortLife = 0x20;
// Hit word bit that ends a drop (the other side's value carried it).
inline constexpr u32 kDropHitEnds = 0x02000000;
inline constexpr u8 kDropModeInit = 0, kDropModeFall = 1, kDropModeEnd = 2;

namespace stg {

// An overlay's constant block of the drop: cell tables A and B (six u, v
// pairs each), then the mode routine table (init, fall, end).
struct SpriteDrop {
  Ps1Address block;
  constexpr Ps1Address cells_a() const { return block; }
  constexpr Ps1Address cells_b() const { return block + 12; }
  constexpr Ps1Address modes() const { return block + 24; }
};

i32 Stg_sprite_fx_init(Ps1Address slot);
i32 Stg_sprite_fx_fade_grow(Ps1Address slot);
i32 Stg_sprite_fx_brighten(Ps1Address slot);
i32 Stg_sprite_fx_fade_shrink(Ps1Address slot);
i32 Stg_sprite_fx_fade_spread(Ps1Address slot);

i32 Stg_sprite_drop_run(Ps1Address record, const SpriteDrop& k);
i32 Stg_sprite_drop_init(Ps1Address record, const SpriteDrop& k);
i32 Stg_sprite_drop_step(Ps1Address record, const SpriteDrop& k);
i32 Stg_sprite_drop_end(Ps1Address record);
i32 Stg_sprite_drop_set_end_fx_kind7(Ps1Address record, i32 slot);
i32 Stg_sprite_drop_set_end_fx_kind3(Ps1Address record, i32 slot);

}  // namespace stg
