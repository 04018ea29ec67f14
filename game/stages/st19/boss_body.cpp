// Stage overlay 0x19: the mechanical boss's body.
#include "game/stages/st19/boss.h"

namespace st19 {

Ps1Address pc_hook_marker_make(Ps1Address position, i32 p1, i32 p2, i32 p3, i32 p4) {
  using Maker = i32(Ps1Address, i32, i32, i32, i32, i32);
  // Six arguments: more than a table call carries, so the entry is taken whole.
  Maker* make = game_fn_entry<Maker>(kMarkerMaker, "smoke marker maker");
  const i32 slot = make(position, c_u8(p1), c_u8(p2), c_s16(p3), p4, 0);
  return static_cast<Ps1Address>(slot);
}

}  // namespace st19
