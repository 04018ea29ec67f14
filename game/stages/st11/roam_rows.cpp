// Stage overlay 0x11: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st11/st11.h"

namespace st11 {
inline constexpr stg::Roam kRoam{0x8010A3FC, &st11::Stg_talk_npc_setup};
}  // namespace st11

PC_R4_OVL_FAMILY(st11, roam, st11::kRoam)
