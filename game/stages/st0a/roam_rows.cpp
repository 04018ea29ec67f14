// Stage overlay 0x0A: the roaming creature's and the rise-away kind's
// rows, bound to this overlay's mode list and talk set-up.
#include "game/stage/town/roam.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::Roam kRoam{0x80116130, &st0a::Stg_talk_npc_setup};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, roam, st0a::kRoam)
