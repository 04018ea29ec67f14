// Stage overlay 0x05: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st05/st05.h"

namespace st05 {
inline constexpr stg::Roam kRoam{0x8013136C, &st05::Stg_talk_npc_setup};
}  // namespace st05

PC_R4_OVL_FAMILY(st05, roam, st05::kRoam)
