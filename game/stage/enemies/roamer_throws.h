// What the roamer does beyond its own body: the child it carries above its
// head and throws when it attacks or lets go when knocked about, and the
// hidden risers of the field stage that its scripts call up out of the ground
// to throw a fresh child at the player or the stage's companion at a target.
#pragma once
#include "game/stage/framework/binding.h"

// The carried child: a class-0x60 record of this kind and subtype, carried
// this far above the roamer's feet; mode 4 while carried, 0 when let go so
// that its own kind routines set it up again.
inline constexpr u8 kRoamerChildKind = 6;
inline constexpr u8 kRoamerChildSubtype = 0x80;
inline constexpr i32 kRoamerChildLift = 100;
inline constexpr u8 kRoamerChildCarried = 4;

namespace stg {

struct Roamer;

// The roamer holds a child (spawn byte 0 non-zero).
bool roamer_carrying(Ps1Address r);
// A child taken from the class-0x60 pool and carried; with the pool full the
// roamer carries nothing (spawn byte 0 cleared). The child, or 0.
Ps1Address roamer_make_child(Ps1Address r);
// The child put at (x, y - 100, z), i16 and 16.16, while one is carried.
void roamer_carry_child(Ps1Address r);
// The child let go along `heading` with its two launch values (32 and 16 for
// a carried child, 24 and 8 for a riser's throw); spawn byte 0 cleared.
void roamer_let_go_child(Ps1Address r, i32 heading, u32 first, u32 second);

i32 Stg_roamer_launch_child(Ps1Address r);
i32 Stg_roamer_clear_flag_02(Ps1Address r);
i32 Stg_roamer_rise_and_drop(Ps1Address r);
i32 Stg_roamer_throw_child(Ps1Address r);
i32 Stg_roamer_throw_companion(Ps1Address r, const Roamer& m);

}  // namespace stg
