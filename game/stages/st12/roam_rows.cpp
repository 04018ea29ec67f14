// Stage overlay 0x12: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st12/st12.h"

namespace st12 {
inline constexpr stg::Roam kRoam{0x80109380, &st12::Stg_talk_npc_setup};
}  // namespace st12

PC_R4_OVL_FAMILY(st12, roam, st12::kRoam)
